/*
 * Supplies files that change or mislead while other code reads them. fileChanges pairs a name with
 * a function that alters a regular file in place or by a rename, copyChangingHalfway runs such a
 * function between reading the two halves of a file, and notFiles lays out paths that are no
 * regular files. The first two work on whole files held in memory.
 */
#include "tests/support/FileChanges.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace plivok::test {

namespace fs = std::filesystem;

namespace {

std::string contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const fs::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Flushed here because the stream's destructor would drop a write error.
    if (!out.flush())
        throw std::runtime_error("cannot write " + file.string());
}

} // namespace

const std::vector<FileChange>& fileChanges()
{
    static const std::vector<FileChange> changes{
        {"grows", [](const fs::path& file) { write(file, contents(file) + std::string(70'000, 'g')); }},
        // At its own size, a moment later: the clock of file times may not tick between two writes.
        {"is rewritten",
         [](const fs::path& file) {
             const auto at = fs::last_write_time(file);
             write(file, std::string(contents(file).size(), 'z'));
             // Set from the time read before the write, so it differs from that one for certain
             // while the size stays equal.
             fs::last_write_time(file, at + std::chrono::seconds(1));
         }},
        {"is replaced",
         [](const fs::path& file) {
             const fs::path other = file.string() + ".new";
             write(other, std::string(contents(file).size(), 'r'));
             // The rename puts a different inode under the name; writing in place would have kept
             // the old one.
             fs::rename(other, file);
         }},
    };
    return changes;
}

void copyChangingHalfway(const fs::path& from, const fs::path& to, const std::function<void(const fs::path&)>& change)
{
    const std::string before = contents(from);
    const std::size_t half = before.size() / 2;
    change(from);
    const std::string after = contents(from);
    // With 10 bytes before and 70010 after, 5 old bytes and the 70005 from offset 5 are joined. If
    // only 3 bytes are left after the change, the copy is the 5 old ones alone, since substr
    // throws for an offset past the end.
    write(to, before.substr(0, half) + (after.size() > half ? after.substr(half) : std::string()));
}

std::vector<std::pair<const char*, fs::path>> notFiles(const fs::path& folder)
{
    const fs::path pipe = folder / "pipe";
    // mkfifo fails on an existing name, as create_symlink does, so the folder must not hold these
    // three names yet. Nothing is opened here: opening a pipe would wait for its other end.
    if (::mkfifo(pipe.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make a pipe");
    fs::create_symlink("/dev/zero", folder / "zeros");
    fs::create_symlink("/dev/ptmx", folder / "terminal");
    return {{"a pipe", pipe},
            {"a link to an endless device", folder / "zeros"},
            {"a link to a terminal", folder / "terminal"}};
}

} // namespace plivok::test
