/*
 * Builds the QML singleton: create() reads the engine's motion setting once, and the constructor
 * passes it to every spring.
 */
#include "app/ui/PaperLook.h"

#include "app/ui/UiEnvironment.h"

#include <QQmlEngine>

namespace plivok {

PaperLook::PaperLook(bool reduceMotion, QObject* parent)
    : QObject(parent),
      reduceMotion_(reduceMotion),
      menuSpring_(new SpringSpec(look::menuSpring, reduceMotion, this)),
      settle_(new SpringSpec(look::settle, reduceMotion, this)),
      deckSpring_(new SpringSpec(look::deckSpring, reduceMotion, this)),
      pop_(new SpringSpec(look::pop, reduceMotion, this)),
      press_(new SpringSpec(look::press, reduceMotion, this)),
      armed_(new SpringSpec(look::armed, reduceMotion, this)),
      digits_(new SpringSpec(look::digits, reduceMotion, this))
{
}

PaperLook* PaperLook::create(QQmlEngine* engine, QJSEngine*)
{
    // No parent is given, because the QML engine takes ownership of the singleton its factory
    // returns.
    return new PaperLook(UiEnvironment::of(engine).reduceMotion());
}

QVariantList PaperLook::deckColours()
{
    // Each colour is wrapped in a QVariant, in the order of look::deck, so index 0 stays the
    // nearest layer.
    QVariantList colours;
    for (const auto& colour : look::deck)
        colours.append(colour.qColor());
    return colours;
}

} // namespace plivok
