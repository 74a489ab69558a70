#pragma once

#include <QObject>

#include <memory>

class QQmlEngine;
class QJSEngine;

namespace plivok {

class Clock;
class PreviewSource;

/// What the shared controls need from the application, held by one QML engine: the clock that times
/// their waits, where thumbnails come from, and whether motion is reduced. Give it before the first
/// component loads; controls created without it wait on the machine's clock and show no pictures.
class UiEnvironment : public QObject {
    Q_OBJECT

public:
    struct Services {
        Clock* clock = nullptr; ///< outlives the engine
        std::shared_ptr<PreviewSource> previews;
        bool reduceMotion = false;
    };

    /// Readies `engine` for `import Plivok.Ui` and gives it `services`.
    static void install(QQmlEngine& engine, Services services);
    /// The services of the engine that runs `object`'s QML, or of `engine`.
    static UiEnvironment& of(QJSEngine* engine);
    static UiEnvironment& of(const QObject* object);

    [[nodiscard]] Clock& clock() const;
    [[nodiscard]] const std::shared_ptr<PreviewSource>& previews() const { return services_.previews; }
    [[nodiscard]] bool reduceMotion() const { return services_.reduceMotion; }

private:
    explicit UiEnvironment(QObject* parent);
    ~UiEnvironment() override;

    Services services_;
    std::unique_ptr<Clock> ownClock_;
};

} // namespace plivok
