#pragma once

#include "app/hub/Arrival.h"
#include "base/Task.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/DeviceIdentity.h"
#include "kit/identity/ParcelFrom.h"
#include "kit/identity/SignedPersonCard.h"
#include "kit/link/PlivRequest.h"
#include "kit/link/PlivResponse.h"
#include "kit/link/ReceivedItem.h"
#include "kit/model/CapsuleCommand.h"
#include "kit/model/CapsuleTerm.h"
#include "kit/model/NameGift.h"
#include "kit/model/PlivSession.h"
#include "kit/model/ProjectFolder.h"
#include "kit/model/RelayAccount.h"
#include "kit/parcels/ReceivedParcel.h"

#include <QString>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// What the Station plugs into: the relay side, the desktop, and the features that arrive later. Each is
// optional where the Station says so; without it the Station answers that the thing is not available.

namespace plivok {

struct IncomingNow;

/// The relay side of the hub, as the Station sees it. Main thread.
class RelaySide {
public:
    /// The Station's placing step for parcels: lands the parcel or throws, so that it stays on the relay.
    /// `resumed` is when an earlier placing of the same parcel began that never ended, because the
    /// program stopped in the middle: what that one already landed counts as landed and is not landed
    /// again.
    using Place = std::function<Task<void>(ReceivedParcel parcel, ParcelFrom from, QString label,
                                           std::optional<WallTime> resumed)>;

    virtual ~RelaySide() = default;

    /// This computer's device key; nothing until it is loaded or made.
    [[nodiscard]] virtual const DeviceIdentity* identity() const = 0;
    /// This computer's own card as it goes to the owner's phones, with the owner's sender proof when
    /// there is an owner; nothing without an identity.
    [[nodiscard]] virtual std::optional<DeviceCard> cardForPhones() const = 0;
    /// True when the keychain is ready and there is no usable relay account.
    [[nodiscard]] virtual bool wantsAccount() const = 0;
    /// A relay account for one of the owner's phones, or nothing.
    virtual Task<std::optional<RelayAccount>> mintAccount(QString deviceID, DeviceKind kind) = 0;
    /// Takes an account the phone handed over; the complete reply.
    virtual Task<PlivResponse> adopt(std::optional<RelayAccount> account) = 0;
    /// The owner's signed card when the owner's identity was taken over from the phone now.
    virtual Task<std::optional<SignedPersonCard>> adoptPerson(std::optional<QByteArray> person,
                                                              std::optional<QByteArray> personKey,
                                                              std::optional<SignedPersonCard> personCard) = 0;
    /// The owner's signed card when the @name handed over was taken for `provenKey`.
    virtual Task<std::optional<SignedPersonCard>> adoptName(std::optional<NameGift> gift,
                                                            std::optional<QByteArray> provenKey) = 0;
    /// Whether the owner's identity is still awaited; nothing without a person keeper.
    virtual Task<std::optional<bool>> waitingForIdentity() = 0;
    /// The name-server keys under which @name proofs count.
    [[nodiscard]] virtual std::vector<QByteArray> trustedNameKeys() const = 0;
    /// The menu's row for the first arriving parcel whose sender is known.
    [[nodiscard]] virtual std::optional<IncomingNow> incomingRow() const = 0;
    /// Brings the people list up to date from the shared store.
    virtual void reloadPeople() = 0;
    /// What the Station hands the relay side, which keeps it until it goes. Any call may be empty.
    struct StationCalls {
        Place place;
        /// The cards of the owner's confirmed phones.
        std::function<std::vector<DeviceCard>()> ownCards;
        /// Whenever the arriving parcels change.
        std::function<void()> incomingChanged;
        /// A parcel from someone the owner knows could not be opened: it was damaged.
        std::function<void()> damaged;
        /// A parcel from someone the owner knows could not be received yet and is tried again later;
        /// the headline that says why.
        std::function<void(const QString&)> stuck;
    };
    virtual void attach(StationCalls calls) = 0;
};

/// Items held until the owner is back. `keep(ReceivedItem, ...)` runs on the listener's thread.
class CapsuleKeeper {
public:
    virtual ~CapsuleKeeper() = default;
    /// True when it kept the file.
    virtual bool keep(const ReceivedItem& item, const CapsuleTerm& term) = 0;
    /// Throws when it cannot keep the parcel.
    virtual void keep(const ReceivedParcel& parcel) = 0;
    [[nodiscard]] virtual PlivResponse answer(const std::optional<CapsuleCommand>& command) = 0;
    /// The Station's call for the items of a capsule that fell due.
    std::function<void(std::vector<std::pair<ItemHeader, std::filesystem::path>>)> onDue;
};

/// This computer's current request to a phone.
class PhoneRequests {
public:
    virtual ~PhoneRequests() = default;
    /// Settles the request when the parcel answers or refuses it; the items that are to land.
    virtual std::vector<ReceivedParcel::Item> take(const ReceivedParcel& parcel) = 0;
    /// An item came over the local link: a request still waiting counts as answered.
    virtual void markAnswered() = 0;
};

/// Coding sessions started from the phone.
class AgentSessions {
public:
    virtual ~AgentSessions() = default;
    /// Both read the coding tools' own files off the main thread, in work that owns what it reads: the
    /// sessions may go before it ends.
    [[nodiscard]] virtual Task<std::vector<ProjectFolder>> projectFolders() = 0;
    [[nodiscard]] virtual Task<std::vector<CodeAgent>> installedAgents() = 0;
    virtual Task<PlivResponse> startSession(PlivRequest request, std::vector<std::filesystem::path> attachments,
                                            QString prompt, QString folder, CodeAgent agent,
                                            std::vector<ProjectFolder> offered) = 0;
    virtual Task<PlivResponse> handOver(PlivRequest request, std::vector<std::filesystem::path> attachments) = 0;

    /// A Claude Code background run as the tool lists it.
    struct Run {
        /// Absent when the run has no live process.
        std::optional<std::int64_t> pid;
        /// "idle" while it waits for input.
        std::optional<QString> status;
    };
    /// The run with this background id; nothing when the tool lists none or cannot be asked.
    virtual Task<std::optional<Run>> claudeRun(QString backgroundID) = 0;
    /// Stops the session's background run and waits a little for it to end. True only when the tool
    /// was seen to have let it go.
    virtual Task<bool> stopRun(PlivSession session) = 0;
    /// Follows the live sessions, reading and changing them through the Station, until none is left.
    /// Cancelled at any wait when the Station starts a new watch.
    virtual Task<void> watch() = 0;
};

/// The desktop's own handlers for links, files and folders, and what it says of its applications.
/// Main thread.
class DesktopHandlers {
public:
    virtual ~DesktopHandlers() = default;
    /// Hands the link to the handler of its scheme. With `raise` false the handler is asked to stay
    /// behind the owner's work, where the desktop lets a program ask that. False when nothing took it.
    virtual Task<bool> openLink(QUrl link, bool raise) = 0;
    /// Opens a folder in the file manager. False when nothing took it.
    virtual Task<bool> openFolder(std::filesystem::path folder) = 0;
    /// Shows a file or folder selected in the folder that holds it. False when nothing took it.
    virtual Task<bool> reveal(std::filesystem::path item) = 0;
    /// The desktop entry id of the application whose window is in front; nothing when none is known.
    [[nodiscard]] virtual std::optional<QString> frontmostApp() const = 0;
    /// The desktop entry id of the application that opens links of this scheme; nothing when none.
    [[nodiscard]] virtual std::optional<QString> handlerOf(const QString& scheme) const = 0;
};

/// Starting this program when the owner logs in.
class LoginStart {
public:
    virtual ~LoginStart() = default;
    [[nodiscard]] virtual bool enabled() const = 0;
    /// Throws when the entry cannot be written.
    virtual void enable() = 0;
    /// Throws when the entry cannot be removed.
    virtual void disable() = 0;
    /// The folder in which this session keeps what starts at login.
    [[nodiscard]] virtual std::filesystem::path folder() const = 0;
};

/// The card exchange as the Station uses it for card links. Main thread.
class CardExchangeSide {
public:
    virtual ~CardExchangeSide() = default;
    /// Why the card cannot be added; nothing when it can.
    [[nodiscard]] virtual std::optional<QString> problemWith(const DeviceCard& card) const = 0;
    /// The line shown on the people screen.
    virtual void setMessage(QString message) = 0;
    /// Adds the card's person and reports the outcome on the people screen itself.
    virtual Task<void> addCard(DeviceCard card) = 0;
};

/// The desktop's clipboard.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    /// Replaces the clipboard by these arrivals, one entry each.
    virtual void write(std::span<const Arrival> arrivals) = 0;
    /// Replaces the clipboard by a text marked as concealed, which clipboard histories leave out.
    virtual void writeConcealed(const QString& text) = 0;
};

/// A question to the owner before pairing or people change.
struct Confirmation {
    QString message;
    QString detail;
    QString confirm;
    QString cancel;
};

class Confirmations {
public:
    virtual ~Confirmations() = default;
    /// True only for the confirming answer.
    virtual Task<bool> ask(Confirmation question) = 0;
    /// Something the owner has to know and mend, with one button that closes it; nothing waits for it.
    virtual void tell(QString message, QString detail) = 0;
    /// The system's short sound for something that did not work.
    virtual void beep() = 0;
};

/// Brings the menu up on one of its screens.
class Revealer {
public:
    enum class Screen { tabs, devices, send, people };
    virtual ~Revealer() = default;
    virtual void reveal(Screen screen) = 0;
};

} // namespace plivok
