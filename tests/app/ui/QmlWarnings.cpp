/*
 * Collects Qt's warnings and worse through a message handler, and turns those seen during a test
 * into a failure of that test. The listener empties the list at each start and reads it at each
 * end.
 */
#include "tests/app/ui/QmlWarnings.h"

#include <QMutex>
#include <QtGlobal>

namespace plivok::test {

namespace {

// Guards `seen`, as Qt may call the handler from several threads.
QMutex lock;
QStringList seen;
QtMessageHandler previous = nullptr;

void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        QMutexLocker hold{&lock};
        seen.append(message);
    }
    if (previous)
        previous(type, context, message);
}

} // namespace

void QmlWarnings::watch()
{
    // Meant to be called once: a second call would store record as its own predecessor, and it
    // would call itself without end.
    previous = qInstallMessageHandler(record);
}

QStringList QmlWarnings::take()
{
    QMutexLocker hold{&lock};
    return std::exchange(seen, {});
}

void QmlWarnings::Listener::OnTestStart(const ::testing::TestInfo&)
{
    // Discards messages from between tests, which would otherwise be blamed on this one.
    take();
}

void QmlWarnings::Listener::OnTestEnd(const ::testing::TestInfo&)
{
    const auto warnings = take();
    if (!warnings.isEmpty())
        ADD_FAILURE() << "Qt warned: " << warnings.join(QStringLiteral("\n")).toStdString();
}

} // namespace plivok::test
