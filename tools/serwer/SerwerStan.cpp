/*
 * Keeps a server's key and its JSON state in one folder and changes the state one whole file at a
 * time. The constructor loads or makes the key, and with() then locks the folder, reads stan.json,
 * runs the caller's change and writes the result if it differs. The static helpers work on the
 * state that such a change is given, so what they do to it reaches the disk when with() returns.
 * enrolOwner shows the pattern: it checks, adds the operator and logs it within one with().
 */
#include "tools/serwer/SerwerStan.h"

#include "base/Base64Url.h"
#include "base/P256.h"
#include "base/PrivateFile.h"
#include "kit/console/ReruvuLog.h"
#include "kit/console/ReruvuSigning.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <stdexcept>

namespace plivok {

namespace {

/// The folder's lock, held while the state is read, changed and written.
class FolderLock {
public:
    // The folder must exist already, since the lock file is made inside it. Each FolderLock opens
    // the file anew and flock belongs to that opening, so two threads of one process shut each
    // other out just as two processes do.
    explicit FolderLock(const std::filesystem::path& folder)
        : fd_(::open((folder / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0)
            throw std::runtime_error("stand-in console server: the state folder cannot be locked");
    }
    ~FolderLock()
    {
        // Closing the descriptor also gives up the lock, so no separate unlock is needed.
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor twice and drop the lock while the other object still
    // counts on it.
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

Ed25519::PrivateKey keyOf(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    // Held over both the read and the write: of two processes that start on an empty folder, the
    // second waits and then reads the key that the first one made.
    const FolderLock hold(folder);
    const auto file = folder / "klucz";
    if (const auto stored = PrivateFile::read(file)) {
        const auto seed = Base64Url::decode(QString::fromLatin1(stored->trimmed()), 32);
        // A damaged key stops the start instead of being replaced, because a new key would no
        // longer match the signatures already in the audit log.
        if (!seed)
            throw std::runtime_error("stand-in console server: the key in the state folder is damaged");
        return Ed25519::PrivateKey::fromSeed(*seed);
    }
    auto made = Ed25519::PrivateKey::generate();
    const auto seed = made.seed();
    // Only the seed is stored, as fromSeed rebuilds the key from it; the newline is taken off
    // again by trimmed() on the next read.
    PrivateFile::write(Base64Url::encode(seed.view()).toLatin1() + '\n', file);
    return made;
}

std::string text(const QString& value)
{
    return value.toStdString();
}

} // namespace

// folder_ is declared before key_ and is therefore set when keyOf reads it; swapping the two
// members would break this.
SerwerStan::SerwerStan(std::filesystem::path folder) : folder_(std::move(folder)), key_(keyOf(folder_)) {}

void SerwerStan::with(const std::function<void(Doc& state)>& change)
{
    // The lock stays until the function returns. A change that calls with() on the same folder
    // would wait for itself forever, and one that throws leaves the file as it was.
    const FolderLock hold(folder_);
    const auto file = folder_ / "stan.json";
    Doc state = Doc::object();
    if (const auto stored = PrivateFile::read(file)) {
        state = Doc::parse(stored->toStdString(), nullptr, false);
        if (state.is_discarded() || !state.is_object())
            throw std::runtime_error("stand-in console server: stan.json is damaged");
    }
    // Missing parts are filled in before the first dump is taken, so callers can index these lists
    // without checking, and a run that changes nothing writes no file.
    for (const char* list : {"operatorzy", "sesje", "dziennik", "polecenia"})
        if (!state.contains(list))
            state[list] = Doc::array();
    if (!state.contains("drzwi"))
        state["drzwi"] = false;
    const auto before = state.dump();
    change(state);
    const auto after = state.dump(1);
    // The comparison uses the compact dump on both sides; `after` is indented and would differ
    // from `before` even without a change.
    if (state.dump() != before)
        PrivateFile::write(QByteArray::fromStdString(after), file);
}

SerwerStan::Doc SerwerStan::rights(const std::string& role)
{
    // Who sees which screen; "tak" also unlocks the screen's commands.
    static const std::vector<std::pair<const char*, std::vector<std::pair<const char*, const char*>>>> table = {
        {"teraz", {{"wlasciciel", "tak"}, {"administrator", "tak"}, {"moderator", "tak"}, {"obserwator", "tak"}}},
        {"ruch", {{"wlasciciel", "tak"}, {"administrator", "tak"}, {"moderator", "tak"}, {"obserwator", "tak"}}},
        {"maszyna", {{"wlasciciel", "tak"}, {"administrator", "tak"}, {"obserwator", "tak"}}},
        {"konta", {{"wlasciciel", "tak"}, {"administrator", "tak"}}},
        {"nazwy", {{"wlasciciel", "tak"}, {"administrator", "tak"}, {"moderator", "tak"}}},
        {"zgloszenia", {{"wlasciciel", "tak"}, {"administrator", "tak"}, {"moderator", "tak"}}},
        {"naduzycia",
         {{"wlasciciel", "tak"}, {"administrator", "tak"}, {"moderator", "tak"}, {"obserwator", "liczby"}}},
        {"dziennik", {{"wlasciciel", "tak"}, {"administrator", "tak"}, {"moderator", "wlasne"}}},
        {"zespol", {{"wlasciciel", "tak"}}},
    };
    // A screen that does not list the role is left out, and an unknown role gets {}. For
    // "obserwator" the result has teraz, ruch and maszyna with "tak" and naduzycia with "liczby".
    Doc result = Doc::object();
    for (const auto& [screen, roles] : table)
        for (const auto& [who, level] : roles)
            if (role == who)
                result[screen] = level;
    return result;
}

SerwerStan::Doc* SerwerStan::operatorWithId(Doc& state, const std::string& keyId)
{
    // The pointer leads into the state's own array: it must not be used after an operator is added
    // or removed, or after the change has ended. Revoked entries are skipped.
    for (auto& person : state["operatorzy"])
        if (person["klucz_id"] == keyId && !person.contains("odwolano"))
            return &person;
    return nullptr;
}

void SerwerStan::log(Doc& state, const Ed25519::PrivateKey& key, double at, const std::string& who,
                     const std::string& name, const std::string& kind, const std::string& textOfEntry)
{
    auto& entries = state["dziennik"];
    // Numbers go on from the last entry, so entries must stay in order and may be added at the end
    // only. The first gets 1 and, having none before it, links to 64 zeros.
    const std::int64_t n = entries.empty() ? 1 : entries.back()["n"].get<std::int64_t>() + 1;
    const std::string previous = entries.empty() ? std::string(64, '0') : entries.back()["skrot"].get<std::string>();
    const Doc content = {{"n", n}, {"at", at}, {"kto", who}, {"imie", name}, {"rodzaj", kind}, {"tekst", textOfEntry}};
    // The very text that is hashed is stored as "tresc", so the hash can be checked without
    // relying on how JSON is laid out when written again.
    const auto tresc = QString::fromStdString(content.dump());
    const auto skrot = reruvuLogHash(QString::fromStdString(previous), tresc);
    const auto signature = key.sign(reruvuEntryStatement(skrot));
    entries.push_back({{"n", n},
                       {"tresc", text(tresc)},
                       {"poprzedni", previous},
                       {"skrot", text(skrot)},
                       {"podpis_serwera", text(Base64Url::encode(std::span<const std::uint8_t>(signature)))}});
}

std::optional<std::string> SerwerStan::enrolOwner(const std::string& keyText, const std::string& name,
                                                  const std::string& device, double at)
{
    const auto pub = consoleKey(keyText);
    if (!pub)
        return "this is no console key";
    if (name.empty() || device.empty())
        return "a name and a device are needed";
    std::optional<std::string> refusal;
    with([&](Doc& state) {
        const auto id = text(reruvuKeyId(*pub));
        // Revoked operators count here too, unlike in operatorWithId: a key that was withdrawn
        // cannot be enrolled again. Returning early leaves the state untouched, so nothing is
        // written.
        for (const auto& person : state["operatorzy"])
            if (person["klucz_id"] == id) {
                refusal = "the key " + id + " is already known";
                return;
            }
        // The key is encoded again from its bytes, so padded and unpadded spellings of it are
        // stored alike.
        state["operatorzy"].push_back({{"klucz", text(Base64Url::encode(*pub))},
                                       {"klucz_id", id},
                                       {"imie", name},
                                       {"rola", "wlasciciel"},
                                       {"urzadzenie", device},
                                       {"dodano", at},
                                       {"dodal", "terminal serwera"}});
        // Logged within the same change, so the operator and the entry reach the file in one
        // write.
        log(state, key_, at, "serwer", "terminal serwera", "serwer", "Klucz właściciela " + id + " dodany.");
    });
    return refusal;
}

std::optional<QByteArray> consoleKey(const std::string& text)
{
    const auto bytes = Base64Url::decodeLenient(QString::fromStdString(text).trimmed());
    // The size is checked before the point, so text that decodes well but has another length is
    // refused first.
    if (!bytes || bytes->size() != P256::publicKeySize || !P256::isValidPublicKey(*bytes))
        return std::nullopt;
    return bytes;
}

} // namespace plivok
