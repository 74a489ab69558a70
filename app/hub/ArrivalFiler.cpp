/*
 * Moves received files out of staging into the owner's folder without replacing what is there.
 * Both forms of file go through moveInto, which picks a free name and moves again if that name is
 * taken meanwhile. They differ on failure: the single-item form falls back from folder to folder
 * and finally to the staged file, while the parcel form undoes its moves and throws. alreadyFiled
 * serves only the parcel form, when a filing is repeated.
 */
#include "app/hub/ArrivalFiler.h"

#include "app/hub/Quarantine.h"
#include "base/Log.h"
#include "base/PrivateFile.h"
#include "kit/model/FileNames.h"

#include <QFile>

namespace plivok {

namespace {

constexpr Log log{"rzut"};

// However many others race for the same names, a free one is found long before this.
constexpr int attempts = 1000;

} // namespace

namespace {

bool sameBytes(const std::filesystem::path& a, const std::filesystem::path& b)
{
    // The status is that of the entry itself, so a symbolic link under the name does not count as
    // the same file, even if it points at equal bytes.
    std::error_code error;
    const auto kind = std::filesystem::symlink_status(b, error).type();
    if (error || kind != std::filesystem::file_type::regular)
        return false;
    // Comparing sizes first spares reading both files when they cannot match.
    const auto size = std::filesystem::file_size(a, error);
    if (error || std::filesystem::file_size(b, error) != size || error)
        return false;
    QFile one(QString::fromStdString(a.string()));
    QFile two(QString::fromStdString(b.string()));
    if (!one.open(QIODevice::ReadOnly) || !two.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 chunk = 1 << 20;
    // The files are compared in pieces of 1 MiB, so large ones are not held in memory whole. An
    // empty piece before the end means a failed read and counts as different. Two empty files skip
    // the loop and are equal.
    while (!one.atEnd()) {
        const QByteArray left = one.read(chunk);
        if (left.isEmpty() || left != two.read(chunk))
            return false;
    }
    // The second file must end here too, in case it grew after the sizes were compared.
    return two.atEnd();
}

} // namespace

std::optional<std::filesystem::path> ArrivalFiler::alreadyFiled(const std::filesystem::path& staged, QStringView name,
                                                                const std::filesystem::path& folder)
{
    std::optional<std::filesystem::path> same;
    // The walk stops at the first free name, or at the first that holds the same bytes.
    static_cast<void>(FileNames::unique(name, folder, [&](const std::filesystem::path& candidate) {
        // The answer tells the walk whether the name is taken, and false ends it. If "name" holds
        // other bytes and "name 2" the same ones, the first gives true, the second sets same and
        // stops. The status does not follow links, so a dangling link still counts as a taken
        // name.
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, error)))
            return false;
        if (sameBytes(staged, candidate)) {
            same = candidate;
            return false;
        }
        return true;
    }));
    return same;
}

std::filesystem::path ArrivalFiler::moveInto(const std::filesystem::path& from, QStringView name,
                                             const std::filesystem::path& folder)
{
    // The count starts at 0, so a name lost to others is retried 1000 times and the next loss is
    // thrown. Any other error is thrown at once, since another name would not help.
    for (int attempt = 0;; ++attempt) {
        const auto target = FileNames::unique(name, folder);
        try {
            PrivateFile::publishNoReplace(from, target);
            return target;
        } catch (const PrivateFileError& error) {
            // Another arrival took the name between the look and the move: try the next one.
            if (error.reason() != PrivateFileError::Case::exists || attempt == attempts)
                throw;
        }
    }
}

Arrival ArrivalFiler::file(const ReceivedItem& item, const std::filesystem::path& folder,
                           const std::filesystem::path& fallback, WallTime now)
{
    if (!item.file)
        return Arrival::inlineText(item.text.value_or(QString{}), now);
    const auto& staged = *item.file;
    for (const auto* place : {&folder, &fallback}) {
        try {
            // A failure here is swallowed because the move below then fails as well, and its error
            // is the one that gets logged.
            std::filesystem::create_directories(*place);
        } catch (const std::exception&) {
        }
        try {
            const auto landed = moveInto(staged, item.header.name, *place);
            std::error_code ignored;
            // This remove is not recursive: the staging folder goes only if the file was the last
            // thing in it.
            std::filesystem::remove(staged.parent_path(), ignored);
            Quarantine::mark(landed);
            return Arrival::file(landed, item.header.kind, now);
        } catch (const std::exception& error) {
            log.warning("plik nie trafił do folderu: %1", QString::fromUtf8(error.what()));
        }
    }
    Quarantine::mark(staged);
    Arrival arrival = Arrival::file(staged, item.header.kind, now);
    // Arrival::file took the name from the staged path, so the name the sender gave is put back.
    arrival.name = item.header.name;
    return arrival;
}

std::vector<Arrival> ArrivalFiler::file(std::span<const ReceivedParcel::Item> items,
                                        const std::filesystem::path& folder, WallTime now, bool again)
{
    std::error_code made;
    // The folder is made before any item is touched, so this failure has nothing to undo.
    std::filesystem::create_directories(folder, made);
    if (made)
        throw FilingError(FilingError::Case::folder, made.message());

    std::vector<Arrival> arrivals;
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> moved; // landed, came from
    auto undo = [&moved] {
        // One file that cannot be put back is logged and the rest are still tried. Nothing is
        // thrown from here, so the caller gets the FilingError that led to the undo.
        for (const auto& [landed, origin] : moved) {
            try {
                PrivateFile::publishNoReplace(landed, origin);
            } catch (const std::exception& error) {
                log.error("pliku paczki nie da się cofnąć: %1", QString::fromUtf8(error.what()));
            }
        }
    };
    for (const auto& item : items) {
        if (item.kind == ItemKind::text) {
            // A text is only read, so its file stays where it is and undo has nothing to do for
            // it.
            QFile in(QString::fromStdString(item.url.string()));
            if (!in.open(QIODevice::ReadOnly)) {
                undo();
                throw FilingError(FilingError::Case::read, in.errorString().toStdString());
            }
            arrivals.push_back(Arrival::inlineText(QString::fromUtf8(in.readAll()), now));
            continue;
        }
        // This check has to come before the move. Otherwise a file that landed before the
        // interruption would be filed a second time under a numbered name.
        if (again) {
            if (const auto filed = alreadyFiled(item.url, FileNames::safe(item.name), folder)) {
                std::error_code ignored;
                std::filesystem::remove(item.url, ignored);
                arrivals.push_back(Arrival::file(*filed, item.kind, now));
                continue;
            }
        }
        try {
            const auto landed = moveInto(item.url, FileNames::safe(item.name), folder);
            // Recorded before the marking, so that a file whose marking throws is moved back as
            // well.
            moved.emplace_back(landed, item.url);
            Quarantine::mark(landed);
            arrivals.push_back(Arrival::file(landed, item.kind, now));
        } catch (const std::exception& error) {
            undo();
            throw FilingError(FilingError::Case::move, error.what());
        }
    }
    return arrivals;
}

} // namespace plivok
