#include "Exchange.h"

#include "base/Base64Url.h"
#include "base/Hkdf.h"
#include "base/HmacSha256.h"
#include "kit/exchange/FoundCircles.h"
#include "kit/exchange/Nearby.h"
#include "kit/exchange/NearbyCard.h"
#include "kit/exchange/NearbyHabits.h"
#include "kit/exchange/NearbyTag.h"

#include <gtest/gtest.h>

using namespace plivok;
using namespace plivok::test;

namespace {

/// A card whose share link is exactly `length` bytes long, by the length of its name.
DeviceCard cardOfLinkLength(qsizetype length)
{
    // A link in base64 gains 4 characters for 3 bytes of JSON, so some lengths are never hit. The
    // caller asks for 20 more than a one-letter name gives: 15 more letters, a name of 16.
    DeviceCard card = device(5, u"a"_s, 'O');
    for (int name = 1; name <= DeviceCard::maxNameLength; ++name) {
        card.name = QString(name, u'a');
        if (card.shareURL().size() == length)
            return card;
    }
    // A fatal gtest assertion needs a void function, so this only records the failure, and the
    // caller goes on with the last card tried.
    ADD_FAILURE() << "no name gives a link of " << length;
    return card;
}

} // namespace

TEST(NearbyCard, CutsTheLinkInto200BytePieces)
{
    const DeviceCard card = cardOfLinkLength(device(5, u"a"_s, 'O').shareURL().size() + 20);
    const QByteArray link = card.shareURL().toUtf8();
    const TxtRecord record = NearbyCard::record(card);
    QByteArray joined;
    // The pieces are numbered from c0 and the first missing number ends the walk, so a lost piece
    // shows up in the comparison of `joined` with the link.
    for (int i = 0; record.contains(QStringLiteral("c%1").arg(i)); ++i) {
        const QByteArray& piece = record.at(QStringLiteral("c%1").arg(i));
        // Only the last piece may be shorter: a link of 450 bytes would give 200, 200 and 50.
        EXPECT_EQ(piece.size(), std::min<qsizetype>(200, link.size() - qsizetype{200} * i));
        joined += piece;
    }
    EXPECT_EQ(joined, link);
    EXPECT_EQ(record.at(u"v"_s), "1");
    // Compared with the pasted share link and not with `card`, because a share link leaves out the
    // seed, the proof and `asks`.
    EXPECT_EQ(NearbyCard::card(record), DeviceCard::fromPasted(card.shareURL()));
}

TEST(NearbyCard, ReadsOnlyWholeRecordsOfItsKind)
{
    const DeviceCard card = device(5, u"Ola"_s, 'O');
    TxtRecord gap = NearbyCard::record(card);
    const QByteArray link = card.shareURL().toUtf8();
    // The two pieces together hold the whole link, but with c1 absent the reader must not skip on
    // to c2.
    gap = {{u"v"_s, "1"}, {u"c0"_s, link.left(10)}, {u"c2"_s, link.mid(10)}};
    TxtRecord joined = {{u"v"_s, "1"}, {u"c0"_s, link.left(10)}, {u"c1"_s, link.mid(10)}};
    TxtRecord wrongVersion = NearbyCard::record(card);
    wrongVersion[u"v"_s] = "2";
    TxtRecord noVersion = NearbyCard::record(card);
    noVersion.erase(u"v"_s);
    // Each record is refused for one reason. The card in "no mailbox" is made without the letter
    // that gives `device` its box, so nothing could be sent to it.
    const std::pair<const char*, TxtRecord> refused[] = {
        {"a gap", gap},
        {"version 2", wrongVersion},
        {"no version", noVersion},
        {"no mailbox", NearbyCard::record(device(6, u"Ewa"_s))},
        {"empty", {}},
    };
    for (const auto& [what, record] : refused)
        EXPECT_FALSE(NearbyCard::card(record)) << what;
    // The first piece here has 10 bytes, so the reader goes by the numbers of the pieces and does
    // not insist on 200 bytes.
    EXPECT_EQ(NearbyCard::card(joined)->pub, card.pub);
}

TEST(NearbyCard, MergesRepeatsAndDropsConflictingKeys)
{
    const DeviceCard ola = device(5, u"Ola"_s, 'O');
    DeviceCard olaRenamed = ola;
    olaRenamed.name = u"Ola K."_s;
    DeviceCard olaElsewhere = ola;
    olaElsewhere.box = box('X');
    const DeviceCard ewa = device(6, u"Ewa"_s, 'E');
    // The same key with the same box is one device: the later card wins but takes the place of the
    // first, so the order of the list stays steady.
    EXPECT_EQ(NearbyCard::unique({ola, ewa, olaRenamed}), (std::vector{olaRenamed, ewa}));
    // The same key with two different boxes is a contradiction. Neither card is kept, since
    // nothing tells which box is the right one.
    EXPECT_EQ(NearbyCard::unique({ola, ewa, olaElsewhere}), std::vector{ewa});
}

TEST(Nearby, MatchesFoundCardsWithThePeopleList)
{
    const Someone owner;
    const Someone kasia;
    const DeviceCard own = ownCard();
    const DeviceCard phone = device(2, u"Telefon"_s, 'P');
    const DeviceCard ownerTablet = owner.shortProof(device(3, u"Tablet"_s, 'T'));
    const DeviceCard kasiaPhone = kasia.shortProof(device(4, u"Kasia"_s, 'K'));
    const DeviceCard kasiaTablet = kasia.shortProof(device(5, u"Kasia"_s, 'L'));
    const DeviceCard ola = device(6, u"Ola"_s, 'O');
    const DeviceCard noBox = device(7, u"Ewa"_s);
    People list;
    list.list = {entry(ola, Person::State::waiting)};

    // Seven cards leave two. `own` goes by its key, `phone` as a listed device, `ownerTablet` by
    // its proof from the owner's key, `noBox` for want of a mailbox, and `kasiaTablet` because
    // `kasiaPhone` already stands for the same person.
    const auto found = Nearby::people({own, phone, ownerTablet, kasiaPhone, noBox, kasiaTablet, ola}, own.pub,
                                      owner.key(), std::vector{phone}, now, keys(), list);
    // Fatal on purpose: the lines below index into `found`.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].card, kasiaPhone);
    EXPECT_EQ(found[0].state.which, NearbyPerson::State::Case::stranger);
    // `ola` has no proof and is matched through her entry in `list`, which is where the state
    // `waiting` comes from.
    EXPECT_EQ(found[1].card, ola);
    EXPECT_EQ(found[1].state.which, NearbyPerson::State::Case::waiting);
}

TEST(FoundCircles, ALookalikeWarningIsCoveredByEitherKindForItsName)
{
    using W = Person::Warning;
    struct Case {
        std::optional<W> stored;
        W seen;
        bool matches;
    };
    // The relation is not symmetric. A stored lookalike covers both kinds of warning for the same
    // name, while a stored notSamePerson covers only an equal one: "ania2" in place of "ania" is
    // already a new warning.
    const Case cases[] = {
        {std::nullopt, W::lookalike(u"Ania"_s), false},
        {W::lookalike(u"Ania"_s), W::lookalike(u"Ania"_s), true},
        {W::lookalike(u"Ania"_s), W::notSamePerson(u"ania"_s, u"Ania"_s), true},
        {W::lookalike(u"Ania"_s), W::lookalike(u"Ola"_s), false},
        {W::notSamePerson(u"ania"_s, u"Ania"_s), W::lookalike(u"Ania"_s), false},
        {W::notSamePerson(u"ania"_s, u"Ania"_s), W::notSamePerson(u"ania"_s, u"Ania"_s), true},
        {W::notSamePerson(u"ania"_s, u"Ania"_s), W::notSamePerson(u"ania2"_s, u"Ania"_s), false},
    };
    for (const auto& [stored, seen, matches] : cases)
        EXPECT_EQ(FoundCircles::matchesSeenWarning(stored, seen), matches) << seen.name.toStdString();
}

TEST(FoundCircles, MergesByIdentity)
{
    const Someone kasia;
    const FoundPerson phone{kasia.shortProof(device(4, u"Kasia"_s, 'K')), {}};
    const FoundPerson tablet{kasia.shortProof(device(5, u"Kasia"_s, 'L')), {}};
    const FoundPerson ola{device(6, u"Ola"_s, 'O'), {}};
    // The two cards have different device keys, so only the proofs tie them together; `tablet`
    // replaces `phone` and the person is not listed twice.
    EXPECT_EQ(FoundCircles::merging({ola, phone}, tablet, keys(), now), (std::vector{ola, tablet}));
    EXPECT_EQ(FoundCircles::merging({ola}, tablet, keys(), now), (std::vector{ola, tablet}));
}

TEST(NearbyTag, OneSeedGivesEightTagsThatOnlyItsHolderRecognises)
{
    const QString seed = post(9);
    const QByteArray nonce = QByteArray::fromHex("0001020304050607");
    int decoys = 0;
    // Counts its calls and fills each answer with a new byte, 0xF1 for the first up to 0xF7 for
    // the seventh, so no two decoys are alike.
    const auto random = [&](qsizetype count) {
        ++decoys;
        return QByteArray(count, char(0xF0 + decoys));
    };
    const TxtRecord record = NearbyTag::record(nonce, std::vector{seed}, std::nullopt, filled(1), random);
    // One seed gives one real tag and seven decoys fill the rest, so the record does not show how
    // many seeds there are.
    EXPECT_EQ(decoys, 7);
    // Eight tags of 4 bytes are 32 bytes, which is 43 characters of unpadded base64url.
    EXPECT_EQ(record.at(u"t0"_s).size(), 43);
    EXPECT_FALSE(record.contains(u"t1"_s));
    EXPECT_FALSE(record.contains(u"o"_s));
    EXPECT_EQ(record.at(u"n"_s), "AAECAwQFBgc");

    // The tag, worked out here from the rule: HMAC of the nonce under HKDF(seed, "plivok v1 obok").
    const auto key = Hkdf::derive(*Base64Url::decode(seed, 32), {}, QByteArrayView("plivok v1 obok"), 32);
    const auto code = HmacSha256::code(key.view(), nonce);
    const QByteArray tags = *Base64Url::decode(QString::fromLatin1(record.at(u"t0"_s)));
    // Only the first 4 bytes of the code are sent. The test looks for them anywhere, as the place
    // of the real tag among the decoys is not part of the rule.
    EXPECT_TRUE(tags.contains(QByteArray(reinterpret_cast<const char*>(code.data()), 4)));

    const std::vector<NearbyTag::Known> known{{u"other"_s, post(10)}, {u"kasia"_s, seed}};
    // The seed that fits is second in `known`, so the answer must carry the id paired with that
    // seed and not simply the first one.
    EXPECT_EQ(NearbyTag::match(record, known, std::nullopt, {}, std::nullopt),
              (NearbyTag::Match{NearbyTag::Match::Case::person, u"kasia"_s}));
    TxtRecord later = record;
    // The tags still fit, so it is the version alone that turns the record away.
    later[u"v"_s] = "2";
    EXPECT_FALSE(NearbyTag::match(later, known, std::nullopt, {}, std::nullopt));
    EXPECT_FALSE(NearbyTag::match(record, std::vector<NearbyTag::Known>{{u"other"_s, post(10)}}, std::nullopt, {},
                                  std::nullopt));
}

TEST(NearbyTag, TheOwnersOtherDevicesKnowEachOther)
{
    const std::optional<SecretBytes> ownKey{NearbyTag::ownKey(QByteArray(32, 'k'))};
    const DeviceCard mac = ownCard();
    const DeviceCard phone = device(2, u"Telefon"_s, 'P');
    const auto none = [](qsizetype count) { return QByteArray(count, '\0'); };
    const TxtRecord record = NearbyTag::record(NearbyTag::makeNonce(), {}, ownKey, mac.pub, none);
    // Without seeds there is no t0 at all, not even one made of decoys.
    EXPECT_EQ(record.size(), 3u); // v, n, o
    const std::vector devices{mac, phone};
    // The last argument is the reader's own key. The phone holds the same `ownKey` and finds which
    // listed device made the value in o.
    EXPECT_EQ(NearbyTag::match(record, {}, ownKey, devices, phone.pub),
              (NearbyTag::Match{NearbyTag::Match::Case::device, mac.id}));
    // Read by the mac itself, the record fits only the mac, and that match is left out so a device
    // does not discover itself.
    EXPECT_FALSE(NearbyTag::match(record, {}, ownKey, devices, mac.pub)); // its own record
}

TEST(NearbyHabits, KeepsTheOftenMetAndForgetsTheLeastMet)
{
    NearbyHabits habits;
    // Fills the table to its limit of 64 ids, id00 to id63, each met once.
    for (int i = 0; i < 64; ++i)
        habits.note(QStringLiteral("id%1").arg(i, 2, 10, QChar(u'0')));
    habits.note(u"id05"_s);
    // The 65th id pushes one out. id05 has been met twice and stays; id00 goes from among those
    // met once, and the newcomer is kept although its count is also 1.
    habits.note(u"new"_s);
    EXPECT_EQ(habits.counts.size(), 64u);
    EXPECT_FALSE(habits.counts.contains(u"id00"_s));
    EXPECT_TRUE(habits.counts.contains(u"new"_s));
    // Most met first: id05 with 2, id01 with 1, then an id that was never noted.
    EXPECT_EQ(habits.order({u"id01"_s, u"nobody"_s, u"id05"_s}), (std::vector{u"id05"_s, u"id01"_s, u"nobody"_s}));
}
