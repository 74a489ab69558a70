#pragma once

#include "app/menu/PlivArea.h"
#include "app/menu/SendSource.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace plivok {

/// The send screen as QML draws it, read afresh from the Outbox on every change: what is about to go
/// or the last notice, the recipients, the shipments under way. Its only state is the Outbox's. The
/// rules of what shows are C++ here; QML lays them out. Main thread.
class SendPanel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the shell makes the send panel")

    /// "notice", "draft" or "" for an empty first block.
    Q_PROPERTY(QString block READ block NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    /// {preparing, packing, progress, title, detail, elideEnd, tiles: [{file, kind, link}]}.
    Q_PROPERTY(QVariantMap draft READ draft NOTIFY changed)
    /// This computer can send at all: it has a sender and a card that receives.
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    /// [{id, symbol, title, mark, receives}]: own devices, then people, then agents.
    Q_PROPERTY(QVariantList targets READ targets NOTIFY changed)
    /// [{id, tile, title, recipient, failure, status, tone, received, failed, removable}], newest first.
    Q_PROPERTY(QVariantList shipments READ shipments NOTIFY changed)
    /// Whether "W drodze" heads the shipments.
    Q_PROPERTY(bool caption READ caption NOTIFY changed)
    /// The back row's title on this screen.
    Q_PROPERTY(QString title READ title NOTIFY changed)
    /// Where a drop over the open menu goes.
    Q_PROPERTY(plivok::DropDestination* drop READ dropTarget CONSTANT)

public:
    /// What the panel asks of the desktop and of the menu around it.
    struct Parts {
        SendSource& source;
        /// A sender is set up and this computer's card names a server, a mailbox and a post.
        std::function<bool()> canSend;
        /// Asks the owner for files and folders; called back with them, empty when cancelled.
        std::function<void(std::function<void(std::vector<std::filesystem::path>)>)> chooseFiles;
        /// Brings the menu up on the send screen.
        std::function<void()> reveal;
    };

    explicit SendPanel(Parts parts, QObject* parent = nullptr);
    ~SendPanel() override;

    enum class Block { none, notice, draft };
    /// A notice shows only while there is no draft and nothing is being prepared.
    [[nodiscard]] static Block blockFor(bool notice, bool draftEmpty, bool preparing);
    [[nodiscard]] static QString titleFor(bool notice, bool draftEmpty, bool preparing);
    /// The colour of a shipment's status: "quiet" while under way, "done" once received, "failed".
    [[nodiscard]] static QString toneOf(const Shipment& shipment);
    /// A title of one text is cut at its end, any other in its middle.
    [[nodiscard]] static bool elidesAtEnd(const std::vector<Outgoing>& items);
    [[nodiscard]] static QVariantMap tile(const Outgoing& item);

    [[nodiscard]] QString block() const;
    [[nodiscard]] QString notice() const;
    [[nodiscard]] QVariantMap draft() const;
    [[nodiscard]] bool canSend() const;
    [[nodiscard]] QVariantList targets() const;
    [[nodiscard]] QVariantList shipments() const;
    [[nodiscard]] bool caption() const;
    [[nodiscard]] QString title() const;

    Q_INVOKABLE void send(const QString& targetId);
    Q_INVOKABLE void retry(const QString& shipmentId);
    Q_INVOKABLE void remove(const QString& shipmentId);
    /// The header's send button: the file panel, then the chosen files to the Outbox.
    Q_INVOKABLE void chooseFiles();

    /// Leaving the screen: what was being prepared stops, and the draft and the notice go.
    void leave();
    /// Files from the file panel: true when the Outbox took them, and the screen then shows.
    bool takeFiles(std::vector<std::filesystem::path> files);
    /// What the drop area over the menu hands over.
    [[nodiscard]] DropDestination* dropTarget() const;
    /// The Postbox changed in a way the screen shows.
    void refresh() { emit changed(); }

signals:
    void changed();

private:
    class Drop;

    [[nodiscard]] std::optional<Shipment> shipment(const QString& id) const;

    SendSource& source_;
    std::function<bool()> canSend_;
    std::function<void(std::function<void(std::vector<std::filesystem::path>)>)> chooseFiles_;
    std::function<void()> reveal_;
    std::unique_ptr<Drop> drop_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace plivok
