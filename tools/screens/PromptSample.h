#pragma once

#include "app/console/window/lock/ConsolePrompt.h"
#include "base/Task.h"

#include <QObject>
#include <QVariantMap>

namespace plivok::screens {

/// The console's prompt with one ask open, for the pictures. Members of `state`:
///
///   rodzaj   "pin" (the default), "newPin", "passphrase", "newPassphrase", "newPassphraseChipRefused" or
///            "newPassphraseChipSilent" (a new passphrase where the chip refuses to make keys, or does not
///            answer)
///   rozne    true when a new secret was typed differently twice
class PromptSample : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap state READ state WRITE setState)
    Q_PROPERTY(plivok::ConsolePrompt* pytanie READ pytanie CONSTANT)

public:
    explicit PromptSample(QObject* parent = nullptr);
    ~PromptSample() override;

    [[nodiscard]] QVariantMap state() const { return state_; }
    void setState(const QVariantMap& state);
    [[nodiscard]] ConsolePrompt* pytanie() { return &prompt_; }

    /// Makes the type known to QML as Plivok.Screens' PromptSample.
    static void registerType();

private:
    QVariantMap state_;
    ConsolePrompt prompt_{nullptr};
    Scope asks_;
};

} // namespace plivok::screens
