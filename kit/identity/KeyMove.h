#pragma once

#include "base/Clock.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <vector>

namespace plivok {

/// The store where earlier builds kept their secrets. Both calls may throw; reading an item that
/// needs the owner's consent throws KeyMove::Refusal instead of asking.
class OldKeychain {
public:
    virtual ~OldKeychain() = default;
    [[nodiscard]] virtual std::vector<QString> accounts() const = 0;
    [[nodiscard]] virtual std::optional<QByteArray> read(const QString& account) const = 0;
};

/// Copies the former store's secrets into this device's secret store once. Former items are never
/// changed; an item already present in the new store keeps its value; nothing is written unless every
/// former item could be read, and the marker is written only when everything was copied, so a failed
/// run is simply tried again at the next start.
class KeyMove {
public:
    static constexpr auto markerKey = "przeniesione.z-pliku";
    static constexpr auto formerBundle = "pl.vesmarick.mac";

    /// A former item could be read only with the owner's consent.
    class Refusal : public std::exception {
    public:
        explicit Refusal(std::int32_t status) noexcept : status_(status) {}
        [[nodiscard]] std::int32_t status() const noexcept { return status_; }
        [[nodiscard]] const char* what() const noexcept override { return "the former store would ask"; }
        friend bool operator==(const Refusal& a, const Refusal& b) { return a.status_ == b.status_; }

    private:
        std::int32_t status_;
    };

    struct Outcome {
        enum class Case { moved, failed, alreadyMoved };
        Case which = Case::moved;
        int count = 0;
        QString reason;

        [[nodiscard]] static Outcome moved(int count) { return {Case::moved, count, {}}; }
        [[nodiscard]] static Outcome failed(QString reason) { return {Case::failed, 0, std::move(reason)}; }
        [[nodiscard]] static Outcome alreadyMoved() { return {Case::alreadyMoved, 0, {}}; }
        [[nodiscard]] bool settled() const { return which != Case::failed; }
        friend bool operator==(const Outcome&, const Outcome&) = default;
    };

    /// True only for the former build's own identifier.
    [[nodiscard]] static bool shouldMove(const std::optional<QString>& bundleIdentifier);
    /// The reason shown for a failure.
    [[nodiscard]] static QString describe(const std::exception& error);
    /// Date and time to whole seconds in UTC: "2025-06-15T12:00:00Z".
    [[nodiscard]] static QString isoText(WallTime now);

    /// Never throws: every failure is an outcome. `Store` is this device's secret store.
    template <class Store>
    [[nodiscard]] static Outcome run(const OldKeychain& former, Store& store, WallTime now)
    {
        const QString marker = QString::fromLatin1(markerKey);
        try {
            if (store.load(marker))
                return Outcome::alreadyMoved();
        } catch (const std::exception& error) {
            return Outcome::failed(QStringLiteral("znacznik: ") + describe(error));
        }
        std::vector<std::pair<QString, QByteArray>> items;
        try {
            for (const QString& account : former.accounts()) {
                if (account == marker)
                    continue;
                if (auto bytes = former.read(account))
                    items.emplace_back(account, std::move(*bytes));
            }
        } catch (const std::exception& error) {
            return Outcome::failed(QStringLiteral("stary pęk: ") + describe(error));
        }
        int count = 0;
        try {
            for (const auto& [account, bytes] : items) {
                if (store.load(account))
                    continue;
                store.write(bytes, account);
                if (store.load(account) != bytes)
                    return Outcome::failed(QStringLiteral("nowy pęk oddał co innego"));
                ++count;
            }
            store.write(isoText(now).toUtf8(), marker);
        } catch (const std::exception& error) {
            return Outcome::failed(QStringLiteral("nowy pęk: ") + describe(error));
        }
        return Outcome::moved(count);
    }

    /// Records the move as done without moving anything; false when the store failed.
    template <class Store>
    static bool markDone(Store& store, WallTime now)
    {
        const QString marker = QString::fromLatin1(markerKey);
        try {
            if (!store.load(marker))
                store.write(isoText(now).toUtf8(), marker);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
};

/// Takes over the settings of the former build's own domain once, under a new identifier.
class FormerDefaults {
public:
    static constexpr auto markerKey = "przejeteUstawienia";
    static constexpr auto formerDomainName = "pl.vesmarick.mac";
    static constexpr auto worthKey = "macID";

    /// The former domain, when this build runs under another identifier.
    [[nodiscard]] static std::optional<QString> formerDomain(const std::optional<QString>& bundleIdentifier);

    /// Copies every former setting when there is something worth taking and it was not taken before.
    /// `Defaults` is the settings store (contains, setValue, setText).
    template <class Defaults>
    static bool takeOver(const std::optional<std::map<QString, nlohmann::json>>& former, Defaults& into, WallTime now)
    {
        const QString marker = QString::fromLatin1(markerKey);
        if (into.contains(marker))
            return false;
        if (!former || former->empty() || !former->contains(QString::fromLatin1(worthKey)))
            return false;
        for (const auto& [key, value] : *former)
            into.setValue(key, value);
        into.setText(marker, KeyMove::isoText(now));
        return true;
    }
};

} // namespace plivok
