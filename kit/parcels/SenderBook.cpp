/*
 * Sorts the keys of devices, agents and people into origins and held keys, and answers from those
 * two collections alone once built or loaded. SenderLookup makes the judgement in the constructor;
 * later calls only search by the key's base64 text, so a change in the people store shows only in
 * a newly built book.
 */
#include "kit/parcels/SenderBook.h"

#include "base/Json.h"
#include "base/PrivateFile.h"
#include "kit/people/People.h"
#include "kit/people/SenderLookup.h"

namespace plivok {

namespace {

QString textOf(QByteArrayView key)
{
    return QString::fromLatin1(key.toByteArray().toBase64());
}

// The stored form of the book. The held list is optional: when it is absent, load leaves the set
// empty.
struct BookFile {
    std::map<QString, ParcelFrom> origins;
    std::optional<std::vector<QString>> held;
    static auto json()
    {
        return Json::fields(Json::field("origins", &BookFile::origins), Json::field("held", &BookFile::held));
    }
};

} // namespace

SenderBook::SenderBook(std::span<const DeviceCard> devices, const People& people, std::span<const AgentEntry> agents,
                       WallTime now)
{
    std::vector<Key32> candidates;
    for (const DeviceCard& card : devices)
        candidates.push_back(card.pub);
    for (const AgentEntry& agent : agents)
        candidates.push_back(agent.pub);
    for (const Person& person : people.list) {
        for (const Key32& key : person.devicePubs())
            candidates.push_back(key);
        // Cards still pending on a pin are judged too, so that their keys can be found in the
        // book.
        if (person.pin)
            for (const DeviceCard& card : person.pin->pendingCards)
                candidates.push_back(card.pub);
    }
    // A key listed twice does no harm: it gets the same judgement, and both collections keep one
    // entry per key.
    for (const Key32& key : candidates) {
        const QString text = textOf(bytesOf(key));
        switch (SenderLookup::trust(key, devices, people, agents)) {
        case SenderTrust::unknown:
            break;
        case SenderTrust::held:
            held.insert(text);
            break;
        case SenderTrust::known:
        case SenderTrust::agent:
            // A key for which the lookup gives no origin is left out, and trust then answers
            // unknown for it.
            if (const auto from = SenderLookup::from(key, devices, people, agents, now))
                origins.insert_or_assign(text, *from);
            break;
        }
    }
}

std::optional<ParcelFrom> SenderBook::origin(QByteArrayView key) const
{
    const auto found = origins.find(textOf(key));
    return found == origins.end() ? std::nullopt : std::optional{found->second};
}

SenderTrust SenderBook::trust(QByteArrayView key) const
{
    const QString text = textOf(key);
    // The trust level is not stored for these keys but read back from the kind of origin: agent
    // for an agent, known for any other.
    if (const auto found = origins.find(text); found != origins.end())
        return found->second.which() == ParcelFrom::Case::agent ? SenderTrust::agent : SenderTrust::known;
    return held.contains(text) ? SenderTrust::held : SenderTrust::unknown;
}

std::optional<SenderBook> SenderBook::load(const std::filesystem::path& file)
{
    const auto bytes = PrivateFile::read(file);
    if (!bytes)
        return std::nullopt;
    try {
        BookFile read = Json::decode<BookFile>(*bytes);
        SenderBook book;
        book.origins = std::move(read.origins);
        if (read.held)
            book.held = {read.held->begin(), read.held->end()};
        return book;
    } catch (const JsonError&) {
        // Content that does not decode gives the same answer as a file that could not be read.
        return std::nullopt;
    }
}

void SenderBook::save(const std::filesystem::path& file) const
{
    const BookFile written{origins, std::vector<QString>(held.begin(), held.end())};
    PrivateFile::write(Json::encode(written), file);
}

} // namespace plivok
