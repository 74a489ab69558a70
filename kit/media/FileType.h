#pragma once

#include <QString>

#include <string_view>

namespace plivok {

/// One entry of our own fixed table of file types. The table, not the host's MIME database, decides
/// what a name or a sniffed file is, so that nothing installed on the machine changes what may be sent.
struct FileType {
    std::string_view id;        ///< a reverse-domain identifier, such as "public.jpeg"
    std::string_view mime;      ///< preferred MIME type; empty for abstract types
    std::string_view extension; ///< preferred file-name extension; empty for abstract types
    std::string_view parents;   ///< identifiers of the direct parents, separated by blanks
    std::string_view others;    ///< further extensions that name this type, separated by blanks

    /// The type of a file-name extension (compared without regard to case), among types that conform to
    /// "public.data"; nullptr when the table has none.
    [[nodiscard]] static const FileType* forExtension(QStringView extension);
    [[nodiscard]] static const FileType* forId(std::string_view id);
    /// The type whose preferred MIME type this is.
    [[nodiscard]] static const FileType* forMime(std::string_view mime);

    /// True when this type is `other` or descends from it.
    [[nodiscard]] bool conformsTo(std::string_view other) const;
    [[nodiscard]] bool operator==(const FileType& other) const { return id == other.id; }

    [[nodiscard]] QString mimeText() const { return QString::fromLatin1(mime.data(), qsizetype(mime.size())); }
    [[nodiscard]] QString extensionText() const
    {
        return QString::fromLatin1(extension.data(), qsizetype(extension.size()));
    }
};

/// Identifiers of the types that the media routes test for.
namespace types {
inline constexpr std::string_view data = "public.data";
inline constexpr std::string_view image = "public.image";
inline constexpr std::string_view jpeg = "public.jpeg";
inline constexpr std::string_view png = "public.png";
inline constexpr std::string_view gif = "com.compuserve.gif";
inline constexpr std::string_view webp = "org.webmproject.webp";
inline constexpr std::string_view tiff = "public.tiff";
inline constexpr std::string_view jpegXL = "public.jpeg-xl";
inline constexpr std::string_view heif = "public.heif";
inline constexpr std::string_view heic = "public.heic";
inline constexpr std::string_view rawImage = "public.camera-raw-image";
inline constexpr std::string_view svg = "public.svg-image";
inline constexpr std::string_view eps = "com.adobe.encapsulated-postscript";
inline constexpr std::string_view movie = "public.movie";
inline constexpr std::string_view quickTime = "com.apple.quicktime-movie";
inline constexpr std::string_view mpeg4 = "public.mpeg-4";
inline constexpr std::string_view audio = "public.audio";
inline constexpr std::string_view mp3 = "public.mp3";
inline constexpr std::string_view flac = "org.xiph.flac";
inline constexpr std::string_view m4a = "com.apple.m4a-audio";
inline constexpr std::string_view wav = "com.microsoft.waveform-audio";
inline constexpr std::string_view aiff = "public.aiff-audio";
inline constexpr std::string_view caf = "com.apple.coreaudio-format";
inline constexpr std::string_view aac = "public.aac-audio";
inline constexpr std::string_view oggAudio = "org.xiph.ogg-audio";
inline constexpr std::string_view opus = "org.xiph.opus";
} // namespace types

} // namespace plivok
