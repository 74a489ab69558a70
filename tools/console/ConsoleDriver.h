#pragma once

#include "base/Json.h"
#include "base/Task.h"
#include "kit/console/Reruvu.h"

#include <QString>

#include <functional>

namespace plivok {

/// Drives the console model with commands of one line each and writes every change of the model as one
/// JSON line: {"zmiana": field, "wartosc": value}. Each command ends with {"koniec": command}, once the
/// work it started is over, or {"blad": text, "koniec": command}.
class ConsoleDriver {
public:
    using Out = std::function<void(const Json::Value&)>;

    ConsoleDriver(Reruvu& model, Clock& clock, Out out);

    /// Runs one command line.
    [[nodiscard]] Task<void> run(QString line);

private:
    void watch();
    [[nodiscard]] Task<void> execute(const QString& command, const QString& rest);
    [[nodiscard]] Task<void> settle();
    [[nodiscard]] const RwPolecenie& pending(const QString& id) const;

    Reruvu& model_;
    Clock& clock_;
    Out out_;
};

} // namespace plivok
