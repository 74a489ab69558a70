#include "app/welcome/CardRules.h"

#include "app/ui/UiEnvironment.h"
#include "app/welcome/WelcomeTexts.h"
#include "base/RawValue.h"

#include <QQmlEngine>

namespace plivok {

namespace {

constexpr Spring throwBackSpring{0.35, 0.7, 0};
constexpr Spring answerSpring{0.25, 0.85, 0};
constexpr Spring fallSpring{0.5, 0.66, 0};

WelcomeTexts::Install install(const QString& replaces, bool downgrade)
{
    return {.replaces = replaces.isEmpty() ? std::nullopt : std::optional{replaces}, .downgrade = downgrade};
}

} // namespace

CardRules::CardRules(bool reduceMotion, QObject* parent)
    : QObject(parent),
      throwBack_(new SpringSpec(throwBackSpring, reduceMotion, this)),
      answer_(new SpringSpec(answerSpring, reduceMotion, this)),
      fall_(new SpringSpec(fallSpring, reduceMotion, this))
{
}

CardRules* CardRules::create(QQmlEngine* engine, QJSEngine*)
{
    return new CardRules(UiEnvironment::of(engine).reduceMotion());
}

QString CardRules::installButton(const QString& replaces, bool downgrade) const
{
    return WelcomeTexts::installButton(install(replaces, downgrade));
}

QString CardRules::installStatus(const QString& replaces, bool downgrade) const
{
    return WelcomeTexts::installStatus(install(replaces, downgrade));
}

QString CardRules::arrivalText(const QString& kind, bool outsideDownloads) const
{
    return WelcomeTexts::arrivalText(fromRawText<ItemKind>(kind).value_or(ItemKind::file), outsideDownloads);
}

QString CardRules::throwTitle() const
{
    return WelcomeTexts::throwTitle();
}

QString CardRules::pasteTitle() const
{
    return WelcomeTexts::pasteTitle();
}

double CardRules::follow(double translation) const
{
    return translation < 0 ? translation : 0.15 * translation;
}

double CardRules::predictedEnd(double translation, double velocity) const
{
    // A flick coasts on as under the usual scrolling deceleration: half a second's worth of its speed.
    return translation + 0.5 * velocity;
}

bool CardRules::throws(double translation, double predictedEnd) const
{
    return translation < -90 || predictedEnd < -240;
}

} // namespace plivok
