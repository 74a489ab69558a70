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

namespace {

/// One per thread, made on that thread and gone with it; its way home closes before the object goes.
struct ThreadHome {
    std::unique_ptr<QObject> object = std::make_unique<QObject>();
    std::shared_ptr<Home> way = std::make_shared<Home>(object.get());

    ThreadHome() = default;
    ThreadHome(const ThreadHome&) = delete;
    ThreadHome& operator=(const ThreadHome&) = delete;
    ~ThreadHome() { way->close(); }
};

ThreadHome& threadHome()
{
    thread_local ThreadHome home;
    return home;
}

} // namespace

QObject* homeOf(QThread* thread)
{
    return thread == QThread::currentThread() ? threadHome().object.get() : nullptr;
}

std::shared_ptr<Home> wayHome()
{
    return threadHome().way;
}

} // namespace detail

} // namespace plivok
