#pragma once

#include "base/Json.h"
#include "kit/identity/DeviceKind.h"

#include <QString>

#include <optional>

namespace plivok {

/// Who a received parcel is from: one of the owner's devices, a person, a paired agent, or a web link
/// with the name its sender signed with.
class ParcelFrom {
public:
    enum class Case { device, person, agent, link };

    [[nodiscard]] static ParcelFrom device(DeviceKind kind) { return {Case::device, kind, {}, {}}; }
    [[nodiscard]] static ParcelFrom person(QString name) { return {Case::person, {}, std::move(name), {}}; }
    [[nodiscard]] static ParcelFrom agent(QString name) { return {Case::agent, {}, std::move(name), {}}; }
    [[nodiscard]] static ParcelFrom link(std::optional<QString> signer)
    {
        return {Case::link, {}, {}, std::move(signer)};
    }

    [[nodiscard]] Case which() const { return which_; }
    [[nodiscard]] bool isLink() const { return which_ == Case::link; }
    /// The kind of an own device.
    [[nodiscard]] DeviceKind kind() const { return kind_.value_or(DeviceKind::mac); }
    /// The name of a person or an agent.
    [[nodiscard]] const QString& name() const { return name_; }
    /// The name a link's sender signed with, if any.
    [[nodiscard]] const std::optional<QString>& signer() const { return signer_; }

    friend bool operator==(const ParcelFrom&, const ParcelFrom&) = default;

private:
    ParcelFrom(Case which, std::optional<DeviceKind> kind, QString name, std::optional<QString> signer)
        : which_(which), kind_(kind), name_(std::move(name)), signer_(std::move(signer))
    {
    }

    Case which_;
    std::optional<DeviceKind> kind_;
    QString name_;
    std::optional<QString> signer_;
};

/// One member named after the case, holding the payload: {"device":{"kind":"mac"}}, {"link":{}}.
template <>
struct Json::Codec<ParcelFrom> {
    static ParcelFrom read(const Value& value, Reader& reader);
    static Value write(const ParcelFrom& from, const Writer& writer);
};

} // namespace plivok
