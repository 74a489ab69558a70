#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <set>

namespace plivok {

class DirectUploader;

/// What the send queue sees of outgoing uploads: the furthest progress and the last failure of each
/// upload until it is settled. Reports take effect on a later turn of the event loop than the uploader's
/// own call, so no hook ever runs inside the uploader, and a report still on its way when an upload is
/// settled changes nothing. Main thread.
class UploadWatch {
public:
    /// Called after a report changed what is shown.
    std::function<void()> changed;
    /// Called after each failure was recorded, with the upload's id.
    std::function<void(const QString& id)> failed;

    /// Takes the uploader's reports. Reports still on their way when the watch goes are dropped.
    void watch(DirectUploader& uploader);

    /// Progress never moves backwards.
    void progressed(const QString& id, double fraction);
    void failure(const QString& id, const QString& reason);
    /// Ends the bookkeeping of an upload for good.
    void settle(const QString& id);

    [[nodiscard]] const std::map<QString, double>& progress() const { return progress_; }
    [[nodiscard]] const std::map<QString, QString>& failures() const { return failures_; }

private:
    std::map<QString, double> progress_;
    std::map<QString, QString> failures_;
    std::set<QString> settled_;
    QObject home_;
};

} // namespace plivok
