#include "app/ui/UiEnvironment.h"

#include "app/ui/Texts.h"
#include "base/Clock.h"

#include <QQmlEngine>

void qml_register_types_Plivok_Ui();

namespace plivok {

namespace {
constexpr auto environmentName = "plivokUiEnvironment";
}

UiEnvironment::UiEnvironment(QObject* parent) : QObject(parent)
{
    setObjectName(QString::fromLatin1(environmentName));
}

UiEnvironment::~UiEnvironment() = default;

void UiEnvironment::install(QQmlEngine& engine, Services services)
{
    // The module lives in a static library, so nothing else would pull its registrations in.
    static const bool registered = [] {
        qml_register_types_Plivok_Ui();
        return true;
    }();
    (void)registered;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    auto& environment = of(&engine);
    environment.services_ = std::move(services);
    // A global `tx`, so that QML looks texts up the way C++ does and the tables' check finds the keys.
    auto* texts = new Texts(&environment);
    QJSEngine::setObjectOwnership(texts, QJSEngine::CppOwnership);
    const auto make = engine.evaluate(QStringLiteral("(function (texts) { return function (key, ...args) { "
                                                     "return texts.lookup(key, args) } })"));
    engine.globalObject().setProperty(QStringLiteral("tx"), make.call({engine.newQObject(texts)}));
}

UiEnvironment& UiEnvironment::of(QJSEngine* engine)
{
    if (!engine) {
        // A control outside any engine still needs a clock; it gets one of its own.
        static thread_local UiEnvironment loose{nullptr};
        return loose;
    }
    if (auto* found =
            engine->findChild<UiEnvironment*>(QString::fromLatin1(environmentName), Qt::FindDirectChildrenOnly))
        return *found;
    return *new UiEnvironment(engine);
}

UiEnvironment& UiEnvironment::of(const QObject* object)
{
    return of(object ? qjsEngine(object) : nullptr);
}

Clock& UiEnvironment::clock() const
{
    if (services_.clock)
        return *services_.clock;
    auto& self = const_cast<UiEnvironment&>(*this);
    if (!self.ownClock_)
        self.ownClock_ = std::make_unique<SystemClock>();
    return *self.ownClock_;
}

} // namespace plivok
