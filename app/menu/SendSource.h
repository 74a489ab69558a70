/*
 * Separates the send screen from the Outbox: the panel talks to an abstract source, and
 * `OutboxSource` answers it from the running Outbox. Data is pulled rather than pushed, since
 * `changed` carries no arguments and merely says that the getters should be read again. There is
 * one such callback, so assigning it replaces the listener before.
 */
#pragma once

#include "app/send/Outgoing.h"
#include "app/send/Pasteboard.h"
#include "app/send/Shipment.h"
#include "kit/parcels/SendTarget.h"
#include "kit/people/PersonLabel.h"

#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace plivok {

// Naming the class is enough for a reference; the source file includes the full definition.
class Outbox;

/// What the send screen shows of the Outbox and asks of it. Main thread.
class SendSource {
public:
    // Lets a source be destroyed through this interface.
    virtual ~SendSource() = default;

    // A reference, not a snapshot: a caller that needs the items beyond the next change has to
    // copy them.
    [[nodiscard]] virtual const std::vector<Outgoing>& draft() const = 0;
    [[nodiscard]] virtual bool preparing() const = 0;
    [[nodiscard]] virtual bool packing() const = 0;
    /// 0 to 1 while packing.
    [[nodiscard]] virtual double packProgress() const = 0;
    // Nothing at all when there is no notice, which is not the same as an empty text.
    [[nodiscard]] virtual std::optional<QString> notice() const = 0;
    /// Newest first.
    [[nodiscard]] virtual const std::vector<Shipment>& shipments() const = 0;
    // The three target lists come by value, unlike the draft and the shipments, so the caller owns
    // what it gets.
    [[nodiscard]] virtual std::vector<SendTarget> ownTargets() const = 0;
    [[nodiscard]] virtual std::vector<SendTarget> peopleTargets() const = 0;
    [[nodiscard]] virtual std::vector<SendTarget> agentTargets() const = 0;
    [[nodiscard]] virtual std::optional<PersonLabel> personLabel(const SendTarget& target) const = 0;
    [[nodiscard]] virtual QString phaseText(const Shipment& shipment) const = 0;

    // The requests return nothing; their outcome is seen through `changed` and the getters.
    virtual void send(const SendTarget& to) = 0;
    virtual void retry(const Shipment& shipment) = 0;
    virtual void remove(const Shipment& shipment) = 0;
    /// True when something was taken.
    virtual bool take(const Pasteboard& board) = 0;
    // Taken by value so that a caller done with its list can move it in.
    virtual bool take(std::vector<std::filesystem::path> files) = 0;
    /// Stops a preparation and lets the draft and the notice go.
    virtual void discard() = 0;

    /// Called after any value above may have changed.
    std::function<void()> changed;
};

/// The send screen's view of the running Outbox.
class OutboxSource final : public QObject, public SendSource {
    Q_OBJECT

public:
    // Subscribes at once, so `outbox` has to be fully built by then.
    explicit OutboxSource(Outbox& outbox);

    [[nodiscard]] const std::vector<Outgoing>& draft() const override;
    [[nodiscard]] bool preparing() const override;
    [[nodiscard]] bool packing() const override;
    [[nodiscard]] double packProgress() const override;
    [[nodiscard]] std::optional<QString> notice() const override;
    [[nodiscard]] const std::vector<Shipment>& shipments() const override;
    [[nodiscard]] std::vector<SendTarget> ownTargets() const override;
    [[nodiscard]] std::vector<SendTarget> peopleTargets() const override;
    [[nodiscard]] std::vector<SendTarget> agentTargets() const override;
    [[nodiscard]] std::optional<PersonLabel> personLabel(const SendTarget& target) const override;
    [[nodiscard]] QString phaseText(const Shipment& shipment) const override;

    void send(const SendTarget& to) override;
    void retry(const Shipment& shipment) override;
    void remove(const Shipment& shipment) override;
    bool take(const Pasteboard& board) override;
    bool take(std::vector<std::filesystem::path> files) override;
    void discard() override;

private:
    // Not owned; the Outbox has to outlive this object.
    Outbox& outbox_;
};

} // namespace plivok
