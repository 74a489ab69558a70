/*
 * Delivers log lines either to a captured sink or to standard error, with one mutex guarding both
 * the choice of sink and the delivery.
 */
#include "base/Log.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>

namespace plivok {

namespace {

// Built on first call, so logging works even while other static objects are still being
// constructed.
std::mutex& sinkLock()
{
    static std::mutex lock;
    return lock;
}

Log::Sink& currentSink()
{
    static Log::Sink sink;
    return sink;
}

} // namespace

Log::Capture::Capture(Sink sink)
{
    const std::lock_guard hold(sinkLock());
    previous_ = std::exchange(currentSink(), std::move(sink));
}

Log::Capture::~Capture()
{
    const std::lock_guard hold(sinkLock());
    currentSink() = std::move(previous_);
}

bool Log::enabled(Level level)
{
    // Read once, at the first line logged; changing the variable later has no effect.
    static const bool verbose = qEnvironmentVariableIsSet("PLIVOK_DEBUG");
    return level != Level::debug || verbose;
}

void Log::put(Level level, const QString& message) const
{
    const auto category = QString::fromUtf8(category_.data(), qsizetype(category_.size()));
    const std::lock_guard hold(sinkLock());
    // The sink runs with the lock held, and the mutex is not recursive, so a sink must not log or
    // create or end a Capture.
    if (const auto& sink = currentSink()) {
        sink(level, category, message);
        return;
    }
    QString line = message;
    line.replace(u'\n', u' ');
    // The message goes in last, so a "%1" inside it stays untouched.
    const QByteArray text = QStringLiteral("<%1>%2: %3\n").arg(int(level)).arg(category, line).toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
}

QString describe(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
        return QStringLiteral("brak błędu");
    } catch (const std::system_error& failure) {
        return QString::fromUtf8(failure.code().message().c_str());
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return QStringLiteral("nieznany błąd");
    }
}

} // namespace plivok
