/*
 * Builds the items to send, with the header's size measured from the same source the body comes
 * from.
 */
#include "kit/link/OutgoingItem.h"

#include "base/FileStamp.h"

namespace plivok {

OutgoingItem OutgoingItem::file(const std::filesystem::path& path, std::optional<QString> name, ItemKind kind)
{
    // Only the size is read now; the contents are not loaded, so even a very large file costs no
    // memory here.
    const auto size = FileStamp::ofRegularFile(path).size;
    QString shown = name ? *name : QString::fromStdString(path.filename().string());
    return OutgoingItem{ItemHeader{std::move(shown), kind, std::uint64_t(size), std::nullopt, std::nullopt},
                        File{path}};
}

OutgoingItem OutgoingItem::text(const QString& text, QString name)
{
    QByteArray bytes = text.toUtf8();
    const auto size = std::uint64_t(bytes.size());
    return OutgoingItem{ItemHeader{std::move(name), ItemKind::text, size, std::nullopt, std::nullopt},
                        std::move(bytes)};
}

OutgoingItem OutgoingItem::asAttachment() const
{
    OutgoingItem copy = *this;
    copy.header.attachment = true;
    return copy;
}

} // namespace plivok
