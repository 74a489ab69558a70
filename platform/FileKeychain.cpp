#include "platform/FileKeychain.h"

#include "base/PrivateFile.h"
#include "platform/Folders.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace plivok {

namespace fs = std::filesystem;

namespace {

bool keptAsIs(char c, bool first)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
           || (c == '.' && !first);
}

KeychainError failure(int code, const std::string& what)
{
    const auto reason = code == EACCES || code == EPERM ? KeychainError::Case::denied : KeychainError::Case::io;
    return KeychainError(reason, what + ": " + std::generic_category().message(code));
}

bool groupGiven(const std::optional<QString>& group)
{
    return group && !group->isEmpty();
}

} // namespace

FileKeychain::FileKeychain(fs::path root) : root_(std::move(root)) {}

std::string FileKeychain::escape(const QString& name)
{
    if (name.isEmpty())
        return "%"; // no file may be called "", and "%" alone is no escape
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string escaped;
    const auto bytes = name.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (keptAsIs(c, i == 0)) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += hex[(unsigned char)c >> 4];
            escaped += hex[(unsigned char)c & 15];
        }
    }
    return escaped;
}

std::optional<QString> FileKeychain::unescape(const std::string& fileName)
{
    if (fileName == "%")
        return QString();
    QByteArray bytes;
    for (std::size_t i = 0; i < fileName.size(); ++i) {
        if (fileName[i] != '%') {
            bytes += fileName[i];
            continue;
        }
        if (i + 2 >= fileName.size())
            return std::nullopt;
        bool ok = false;
        const auto value = QByteArray(fileName.data() + i + 1, 2).toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        bytes += char(value);
        i += 2;
    }
    auto name = QString::fromUtf8(bytes);
    if (escape(name) != fileName)
        return std::nullopt; // one name, one file: anything else was not made here
    return name;
}

fs::path FileKeychain::folderOf(const QString& service, const std::optional<QString>& group) const
{
    return root_ / (groupGiven(group) ? escape(service) + "@" + escape(*group) : escape(service));
}

std::optional<QByteArray> FileKeychain::find(const KeychainItem& item) const
{
    const auto path = folderOf(item.service, item.group) / escape(item.account);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        throw failure(errno, "cannot open a secret file");
    }
    QByteArray value;
    struct stat about{};
    int code = 0;
    if (::fstat(fd, &about) != 0)
        code = errno;
    else if (!S_ISREG(about.st_mode))
        code = EISDIR;
    char buffer[4096];
    while (code == 0) {
        const auto got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got > 0)
            value.append(buffer, qsizetype(got));
        else if (errno != EINTR)
            code = errno;
    }
    ::close(fd);
    if (code != 0)
        throw failure(code, "cannot read a secret file");
    return value;
}

void FileKeychain::store(const KeychainItem& item, const QByteArray& value)
{
    try {
        const auto folder = Folders::ensurePrivate(folderOf(item.service, item.group));
        PrivateFile::write(value, folder / escape(item.account));
    } catch (const FolderError& error) {
        throw KeychainError(KeychainError::Case::io, error.what());
    } catch (const PrivateFileError& error) {
        throw failure(error.code() ? error.code() : EIO, "cannot write a secret file");
    }
}

void FileKeychain::erase(const KeychainItem& item)
{
    const auto path = folderOf(item.service, item.group) / escape(item.account);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR)
        throw failure(errno, "cannot remove a secret file");
}

std::vector<QString> FileKeychain::accounts(const QString& service, const std::optional<QString>& group) const
{
    std::vector<QString> found;
    std::error_code error;
    fs::directory_iterator entries(folderOf(service, group), error);
    if (error == std::errc::no_such_file_or_directory)
        return found;
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        if (!entries->is_regular_file(error))
            continue;
        // Half-written ".part" files do not unescape: a name never starts with a dot.
        if (auto account = unescape(entries->path().filename().string()))
            found.push_back(std::move(*account));
    }
    if (error)
        throw failure(error.value(), "cannot list the secret files");
    return found;
}

} // namespace plivok
