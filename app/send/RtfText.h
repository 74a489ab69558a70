#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace plivok {

/// What rich text copied as RTF holds: its words and its embedded pictures. Only what the send intake
/// needs is read; formatting is passed over.
struct RtfText {
    QString text;
    /// Pictures in document order, with their file extension ("png" or "jpg"); others are skipped.
    std::vector<std::pair<QByteArray, QString>> pictures;

    /// Nothing readable (not RTF) gives nothing.
    [[nodiscard]] static std::optional<RtfText> read(QByteArrayView rtf);
};

} // namespace plivok
