#include "base/Task.h"

#include "base/Await.h"
#include "base/Log.h"

#include <openssl/crypto.h>

namespace plivok {

Task<void> Scope::guard(Task<void> inner, ErrorHandler onError)
{
    try {
        co_await std::move(inner);
    } catch (...) {
        if (onError) {
            onError(std::current_exception());
        } else {
            static const Log log{"zadania"};
            log.error("zadanie skończyło się błędem: %1", describe(std::current_exception()));
        }
    }
}

namespace detail {

ThreadStateRelease::~ThreadStateRelease()
{
    OPENSSL_thread_stop();
}

QObject* homeOf(QThread* thread)
{
    // One object per thread, created on that thread and gone with it.
    thread_local std::unique_ptr<QObject> home;
    if (thread == QThread::currentThread()) {
        if (!home)
            home = std::make_unique<QObject>();
        return home.get();
    }
    return nullptr;
}

} // namespace detail

} // namespace plivok
