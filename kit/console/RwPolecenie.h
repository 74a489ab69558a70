#pragma once

#include "kit/console/RwHash.h"
#include "kit/console/RwInteger.h"

#include "base/UnixTime.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

namespace plivok {

/// A two-key command as the server reports it, identified by `id`.
struct RwPolecenie {
    /// One signature on the command.
    struct Podpis {
        QString kluczId;
        QString imie;
        UnixTime at;

        static auto json()
        {
            return Json::fields(Json::field("kluczId", &Podpis::kluczId), Json::field("imie", &Podpis::imie),
                                Json::field("at", &Podpis::at));
        }

        friend bool operator==(const Podpis&, const Podpis&) = default;
        friend std::size_t qHash(const Podpis& item, std::size_t seed = 0) { return rwHash(item, seed); }
    };

    /// Goes into the paths that co-sign or reject the command and into the approval line for the server's
    /// terminal, so only ids that are safe in both are used there (`isSafeId`): the waiting list leaves out
    /// a row whose id is not, and the card shows no approval line for one.
    QString id;
    /// A moderation command's name, such as "usun_konto" or "zmien_role".
    QString rodzaj;
    /// What the command does, in words: a waiting command's title and the second key's signing prompt.
    QString opis;
    /// "wykonane", "czeka" or "przekazane"; any other value means the server refused it.
    QString stan;
    /// The author's reason.
    QString powod;
    /// The content as its author signed it, base64url with or without padding.
    QString tresc;
    QString autor;
    std::vector<Podpis> podpisy;
    /// Signatures needed.
    std::int64_t wymaga = 0;
    UnixTime utworzone;
    /// When it lapses if it still lacks signatures.
    UnixTime wygasa;
    /// Approved at the server's terminal instead of by a second console key.
    bool zatwierdzoneSsh = false;

    /// Non-empty, and nothing but ASCII letters, digits, "-" and "_".
    [[nodiscard]] static bool isSafeId(QStringView id);

    /// A waiting command as the list of them reads it: a row whose id fails the check does not read.
    struct Czekajace {
        [[nodiscard]] RwPolecenie read(const Json::Value& value, Json::Reader& reader) const;
        [[nodiscard]] Json::Value write(const RwPolecenie& polecenie, const Json::Writer& writer) const;
    };

    static auto json()
    {
        return Json::fields(
            Json::field("id", &RwPolecenie::id), Json::field("rodzaj", &RwPolecenie::rodzaj),
            Json::field("opis", &RwPolecenie::opis), Json::field("stan", &RwPolecenie::stan),
            Json::field("powod", &RwPolecenie::powod), Json::field("tresc", &RwPolecenie::tresc),
            Json::field("autor", &RwPolecenie::autor), Json::field("podpisy", &RwPolecenie::podpisy),
            Json::field("wymaga", &RwPolecenie::wymaga, rwInteger), Json::field("utworzone", &RwPolecenie::utworzone),
            Json::field("wygasa", &RwPolecenie::wygasa), Json::field("zatwierdzoneSsh", &RwPolecenie::zatwierdzoneSsh));
    }

    friend bool operator==(const RwPolecenie&, const RwPolecenie&) = default;
    friend std::size_t qHash(const RwPolecenie& item, std::size_t seed = 0) { return rwHash(item, seed); }
};

} // namespace plivok
