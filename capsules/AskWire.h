#pragma once

#include "capsules/AskNote.h"
#include "kit/model/ShareSource.h"

#include <QByteArray>

#include <filesystem>
#include <optional>
#include <variant>

namespace plivok {

/// The one small JSON file that carries a request or its answer inside a parcel.
namespace AskWire {

inline constexpr qsizetype maxBytes = 4096;
inline constexpr std::int64_t defaultTTL = 300;
inline constexpr const char* questionFile = "pytanie.json";
inline constexpr const char* answerFile = "odpowiedz.json";

using Message = std::variant<AskNote, AskReply>;

/// Compact, with sorted keys and a version; empty when it cannot be written.
[[nodiscard]] QByteArray encode(const Message& message);
/// Nothing for anything that is not one well-formed message of at most maxBytes; never says why.
[[nodiscard]] std::optional<Message> decode(QByteArrayView bytes);
/// Writes the message's file into `folder`, made when missing, and describes it for sending. Throws
/// the file system's error.
[[nodiscard]] ShareSource write(const Message& message, const std::filesystem::path& folder);

[[nodiscard]] inline bool isID(QStringView text)
{
    return isBase64URLID(text);
}

} // namespace AskWire

} // namespace plivok
