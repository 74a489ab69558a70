#pragma once

// Qt first: its code generator reads the standard library's concepts only after Qt's own headers.
#include <QObject>

#include "app/send/FolderPacker.h"
#include "app/send/Intake.h"
#include "app/send/OutboxPostbox.h"
#include "app/send/OutboxTargets.h"
#include "app/send/Outgoing.h"
#include "app/send/Pasteboard.h"
#include "app/send/PngMaker.h"
#include "app/send/ScriptHost.h"
#include "app/send/Shipping.h"
#include "app/send/Staging.h"
#include "base/Clock.h"
#include "base/Task.h"

#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace plivok {

/// The one send queue. What is let go onto the icon or the open menu, pasted into it or picked in the
/// file panel becomes the draft; slow preparations (packing folders, promised files, notes, pictures to
/// convert) run while `preparing` says so, and a newer intake supersedes them. Sending the draft to a
/// recipient makes a shipment. Every field is observable through its signal, which fires only when the
/// value changed. Main thread; it knows no view.
class Outbox final : public QObject {
    Q_OBJECT

public:
    struct Parts {
        OutboxPostbox& postbox;
        Clock& clock;
        /// The program's private scratch folder: the staging root "Upuszczone" lives in it.
        std::filesystem::path under;
        /// Asks the notes application for notes; without one, dragged notes cannot be read.
        ScriptHost* scripts = nullptr;
        PngMaker png;
        Shipping::JpegMaker jpeg;
    };

    explicit Outbox(Parts parts);
    ~Outbox() override;

    // ---- State
    [[nodiscard]] const std::vector<Outgoing>& draft() const { return draft_; }
    [[nodiscard]] bool preparing() const { return preparing_; }
    [[nodiscard]] bool packing() const { return packing_; }
    /// The share of the folders packed, 0 to 1, while packing.
    [[nodiscard]] double packProgress() const { return packProgress_; }
    [[nodiscard]] const std::optional<QString>& notice() const { return notice_; }
    [[nodiscard]] const std::vector<Shipment>& shipments() const { return shipping_.list(); }
    [[nodiscard]] bool visible() const { return visible_; }
    [[nodiscard]] const Staging& staging() const { return staging_; }

    // ---- Intake
    /// True when something was taken or a preparation began, or when what was given holds nothing but
    /// what is not a file, which empties the draft and leaves a notice saying so; false leaves everything
    /// as it was.
    bool take(const Pasteboard& board);
    /// Files and folders; folders are packed into `folder`, else into a new staging folder.
    bool take(std::vector<std::filesystem::path> files,
              const std::optional<std::filesystem::path>& folder = std::nullopt);
    /// The new draft, of the items that are texts or existing plain files; false when none is.
    bool add(std::vector<Outgoing> items);
    /// Stops what is being prepared; its result, when it comes, changes nothing.
    void cancelPreparation();
    /// The folder being packed gives up; nothing else changes, since only the quit asks for it.
    void stopPacking();
    /// Going back from the send screen: the draft and the notice go too.
    void discard();
    void setNotice(std::optional<QString> notice);

    // ---- Recipients
    [[nodiscard]] std::vector<SendTarget> ownTargets() const { return targets_.own(); }
    [[nodiscard]] std::vector<SendTarget> peopleTargets() const { return targets_.people(); }
    [[nodiscard]] std::vector<SendTarget> agentTargets() const { return targets_.agents(); }
    [[nodiscard]] std::optional<PersonLabel> personLabel(const SendTarget& target) const
    {
        return targets_.personLabel(target);
    }
    [[nodiscard]] bool isWaiting(const SendTarget& target) const { return targets_.isWaiting(target); }

    // ---- Shipments
    /// Sends the draft; nothing happens for an empty draft, a card that cannot receive or a person who
    /// has not agreed yet.
    void send(const SendTarget& to);
    void retry(const Shipment& shipment) { shipping_.retry(shipment); }
    void remove(const Shipment& shipment) { shipping_.remove(shipment); }
    [[nodiscard]] QString phaseText(const Shipment& shipment) const { return shipping_.phaseText(shipment); }
    void uploadFailed(const QString& share) { shipping_.uploadFailed(share); }
    /// The relay side's upload figures moved; the shipments' texts may read differently.
    void noteUploadProgress() { emit shipmentsChanged(); }

    /// The menu is shown: while it is, the relay is asked about the shipments.
    void setVisible(bool visible);
    [[nodiscard]] bool watching() const { return shipping_.watching(); }

signals:
    void draftChanged();
    void preparingChanged();
    void packingChanged();
    void packProgressChanged();
    void noticeChanged();
    void shipmentsChanged();
    void visibleChanged();

private:
    void setDraft(std::vector<Outgoing> draft);
    void setPreparing(bool preparing, bool packing);
    void beginPreparing(const std::filesystem::path& folder);
    void tidyStaging();
    void failPreparation(const char* logLine, const QString& notice);
    Task<void> packFolders(std::vector<std::filesystem::path> kept, std::vector<std::filesystem::path> folders,
                           std::filesystem::path into, std::int64_t generation);
    Task<void> receivePromises(std::vector<std::shared_ptr<FilePromise>> promises, std::filesystem::path into,
                               std::int64_t generation);
    Task<void> exportNotes(int count, std::filesystem::path into, std::int64_t generation);
    Task<void> writePictures(std::vector<ContentFiles::Picture> pictures, std::filesystem::path into,
                             std::int64_t generation);

    OutboxPostbox& postbox_;
    Clock& clock_;
    ScriptHost* scripts_;
    PngMaker png_;
    Staging staging_;
    OutboxTargets targets_;
    Shipping shipping_;

    std::vector<Outgoing> draft_;
    bool preparing_ = false;
    bool packing_ = false;
    double packProgress_ = 0;
    std::optional<QString> notice_;
    bool visible_ = false;
    std::optional<std::filesystem::path> preparingFolder_;
    std::int64_t preparation_ = 0;
    std::shared_ptr<FolderPacker> packer_;
    /// What the relay side's hook holds: empty once the Outbox is gone.
    std::shared_ptr<Outbox*> self_;
    Scope scope_;
};

} // namespace plivok
