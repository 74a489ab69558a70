#pragma once

#include "base/Clock.h"
#include "base/Task.h"
#include "capsules/AskNote.h"
#include "capsules/AskPost.h"
#include "kit/identity/DeviceCard.h"
#include "kit/link/PlivService.h"
#include "kit/parcels/ReceivedParcel.h"

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace plivok {

/// This computer's one open request to a phone for a photo, a video, a file or a text: sent as a
/// parcel, followed until it is answered, refused, fails or runs out, then shown a moment longer and
/// removed. A new request replaces the open one. Nothing survives a restart. Main thread.
class MacLinka final : public QObject {
    Q_OBJECT
public:
    enum class Phase : std::uint8_t { sending, waiting, answered, declined, falling, failed, gone };

    /// The open request as the menu shows it.
    struct Tag {
        AskNote note;
        /// The asked device's key; answers are matched against the sender of parcels.
        QByteArray phone;
        QString phoneName;
        UnixTime sent;
        UnixTime deadline;
        /// The request parcel's share, once it is posted.
        std::optional<QString> share;
        Phase phase = Phase::sending;
        /// Shown in place of the request's text on a refused or failed tag.
        std::optional<QString> notice;

        friend bool operator==(const Tag&, const Tag&) = default;
    };

    /// How long a refused or failed tag stays before it goes.
    static constexpr Duration noticeTime = std::chrono::milliseconds{4000};
    /// How long a tag takes to leave.
    static constexpr Duration leaveTime = std::chrono::milliseconds{450};

    /// `scratch` holds the request files while they are sent.
    MacLinka(AskPost& post, Clock& clock, std::filesystem::path scratch, QObject* parent = nullptr);
    ~MacLinka() override;

    [[nodiscard]] const std::optional<Tag>& tag() const { return tag_; }

    /// Asks the device; does nothing while parcels cannot be sent.
    void ask(AskWant want, const DeviceCard& phone);
    /// Closes the open request with `phase` and lets its tag go; a tag already leaving stays as it is.
    void settle(Phase phase);
    /// Takes what answers or refuses the open request out of a received parcel; the items that land.
    [[nodiscard]] std::vector<ReceivedParcel::Item> take(const std::vector<ReceivedParcel::Item>& items,
                                                         const QByteArray& from);
    /// Something came from a phone: a request still open counts as answered.
    void markAnswered();

    /// The owner's phones and tablets that accept requests and can be sent parcels, in their order.
    [[nodiscard]] static std::vector<DeviceCard> askablePhones(const std::vector<DeviceCard>& cards);
    /// The request's words for what it asks.
    [[nodiscard]] static QString label(AskWant want);

signals:
    void tagChanged();

private:
    Task<void> post(AskNote note, DeviceCard phone, std::optional<RelayAccount> account);
    Task<void> watchDeadline(UnixTime deadline);
    Task<void> leave(Phase phase, QString id);
    void setTag(std::optional<Tag> tag);
    void armDeadline();
    [[nodiscard]] UnixTime now() const { return UnixTime::from(clock_.now()); }

    AskPost& post_;
    Clock& clock_;
    std::filesystem::path scratch_;
    std::optional<Tag> tag_;
    TaskRef timer_;
    Scope scope_;
};

/// The form of this computer for its service record: a laptop when it has a battery of its own. Worked
/// out once.
[[nodiscard]] MacForm thisMacForm();

} // namespace plivok
