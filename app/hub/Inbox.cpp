/*
 * Holds the received items in memory and writes the whole list to its file after a change. add()
 * and forget() raise a change counter and start saveLoop() unless one is running; the loop writes
 * a copy of the list and goes round again until the number it has saved catches up. flushed()
 * waits on the same counter. Only the encoding and the file write leave the main thread, and they
 * work on copies, so the members need no lock.
 */
#include "app/hub/Inbox.h"

#include "base/Log.h"
#include "base/PrivateFile.h"
#include "platform/Settings.h"

#include <QDateTime>

namespace plivok {

namespace {

constexpr Log log{"sync"};

std::optional<std::vector<Arrival>> decodeList(const QByteArray& bytes)
{
    try {
        return Json::decode<std::vector<Arrival>>(bytes);
    } catch (const JsonError& error) {
        log.error("lista odebranych nie daje się odczytać (%1)", QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

} // namespace

Inbox::Inbox(std::filesystem::path file, Settings& settings) : file_(std::move(file)), settings_(settings) {}

void Inbox::load()
{
    std::optional<QByteArray> bytes = PrivateFile::read(file_);
    if (const auto former = settings_.text(formerKey)) {
        if (bytes) {
            // A file that is already there wins over the former entry, which is then only a
            // leftover.
            settings_.remove(formerKey);
        } else {
            try {
                PrivateFile::write(former->toUtf8(), file_);
                // Removed only after the write has succeeded: an end of the program between the
                // two leaves both, and the next start keeps the file.
                settings_.remove(formerKey);
            } catch (const std::exception&) {
                // Tried again at the next start; the entry stays meanwhile.
            }
            // Used even when the write failed, so the items show in this run as well.
            bytes = former->toUtf8();
        }
    }
    if (!bytes)
        return;
    auto list = decodeList(*bytes);
    if (!list) {
        const auto when = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        auto aside = file_;
        aside += (QStringLiteral(".unreadable-") + when).toStdString();
        std::error_code ignored;
        // With an error code the rename does not throw; items_ stays empty whether or not it
        // worked.
        std::filesystem::rename(file_, aside, ignored);
        return;
    }
    std::error_code error;
    // An arrival without a url has no file that could be gone, so it stays.
    std::erase_if(*list,
                  [&](const Arrival& arrival) { return arrival.url && !std::filesystem::exists(*arrival.url, error); });
    if (list->size() > capacity)
        list->resize(capacity);
    // changes_ is not raised, so loading causes no save and flushed() ends at once afterwards.
    items_ = std::move(*list);
}

void Inbox::add(Arrival arrival)
{
    items_.insert(items_.begin(), std::move(arrival));
    if (items_.size() > capacity)
        items_.resize(capacity);
    if (changed)
        changed();
    saveSoon();
}

void Inbox::forget(const QUuid& id)
{
    const auto removed = std::erase_if(items_, [&](const Arrival& arrival) { return arrival.id == id; });
    if (removed == 0)
        return;
    if (changed)
        changed();
    saveSoon();
}

Task<void> Inbox::flushed()
{
    if (savedUpTo_ >= changes_)
        co_return;
    if (!saving_) {
        // The last save failed and nothing changed since: this wait is what tries again.
        saving_ = true;
        scope_.spawn(saveLoop());
    }
    // The waiter notes the count as it is now, so changes made later do not lengthen its wait.
    auto waiter = std::make_shared<Waiter>(Waiter{changes_, {}});
    co_await suspend<void>([this, waiter](Completion<void> done) {
        waiter->done = std::move(done);
        waiters_.push_back(waiter);
    });
}

void Inbox::saveSoon()
{
    // Raised before the test: a loop already running sees the higher count in its condition and
    // makes another round.
    ++changes_;
    if (!saving_) {
        saving_ = true;
        scope_.spawn(saveLoop());
    }
}

Task<void> Inbox::saveLoop()
{
    while (savedUpTo_ < changes_) {
        // Taken together with the copy of the list. Changes made during the write raise changes_
        // but not this number, so they are not taken for saved.
        const std::uint64_t carried = changes_;
        std::exception_ptr failure;
        try {
            // Encoding goes along off the main thread: in a burst of arrivals it would be most of the
            // main thread's work.
            co_await offThread([items = items_, file = file_] { PrivateFile::write(Json::encode(items), file); });
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            const int code = [&] {
                try {
                    std::rethrow_exception(failure);
                } catch (const PrivateFileError& error) {
                    return error.code();
                } catch (...) {
                    return 0;
                }
            }();
            log.error("lista odebranych: zapis nie wyszedł (%1)", code);
        } else {
            savedUpTo_ = carried;
        }
        // Taken out whole, because the loop below may push waiters back into waiters_ while it
        // goes through them.
        auto due = std::exchange(waiters_, {});
        // If this save carried change 3 and a waiter came after change 4, it goes back and is
        // resolved by the next round, which carries at least 4.
        for (auto& waiter : due) {
            // After a failure nobody waits for a later try that may never come: each hears of it now.
            if (waiter->change > carried && !failure)
                waiters_.push_back(waiter);
            else if (failure)
                waiter->done.fail(failure);
            else
                waiter->done.succeed();
        }
        if (failure) {
            // The list in memory stays right; the next change tries again.
            break;
        }
    }
    // Nothing suspends between the last test of the loop's condition and this line, so a change is
    // either seen by the loop or finds saving_ false and starts a new one.
    saving_ = false;
}

} // namespace plivok
