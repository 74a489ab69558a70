/*
 * Looks file types up in one constexpr table by identifier, MIME type or extension, and answers
 * whether a type descends from another. Each lookup scans the rows from the top and returns a
 * pointer to the first match, so row order decides between rows that would both match. Those
 * pointers refer to the table itself, stay valid for the whole run and must not be freed.
 * forExtension() also asks conformsTo(), which climbs the blank-separated parent names by
 * resolving each through forId(). The table is constant, so concurrent lookups need no locking.
 */
#include "kit/media/FileType.h"

#include <array>

namespace plivok {

namespace {

// Parents come before their children nowhere in particular; conformance follows the parent links.
constexpr std::array table{
    FileType{"public.item", "", "", "", ""},
    FileType{"public.data", "application/octet-stream", "", "public.item", ""},
    FileType{"public.content", "", "", "", ""},
    FileType{"public.archive", "", "", "public.data", ""},
    FileType{"public.text", "text/plain", "", "public.data public.content", ""},
    FileType{"public.plain-text", "text/plain", "txt", "public.text", "text"},
    FileType{"public.utf8-plain-text", "text/plain", "", "public.plain-text", ""},
    FileType{"net.daringfireball.markdown", "text/markdown", "md", "public.plain-text", "markdown"},
    FileType{"public.comma-separated-values-text", "text/csv", "csv", "public.text", ""},
    FileType{"public.json", "application/json", "json", "public.text", ""},
    FileType{"public.html", "text/html", "html", "public.text", "htm"},
    FileType{"public.xml", "application/xml", "xml", "public.text", ""},
    FileType{"public.vcard", "text/vcard", "vcf", "public.text", "vcard"},
    FileType{"public.calendar-event", "text/calendar", "ics", "public.text", ""},
    FileType{"com.adobe.pdf", "application/pdf", "pdf", "public.data public.content", ""},
    FileType{"public.zip-archive", "application/zip", "zip", "public.archive", ""},
    FileType{"org.gnu.gnu-zip-archive", "application/gzip", "gz", "public.archive", "gzip"},
    FileType{"org.7-zip.7-zip-archive", "application/x-7z-compressed", "7z", "public.archive", ""},
    FileType{"com.rarlab.rar-archive", "application/vnd.rar", "rar", "public.archive", ""},
    FileType{"public.bzip2-archive", "application/x-bzip2", "bz2", "public.archive", ""},
    FileType{"org.tukaani.xz-archive", "application/x-xz", "xz", "public.archive", ""},
    FileType{"public.tar-archive", "application/x-tar", "tar", "public.archive", ""},

    FileType{"public.image", "", "", "public.data public.content", ""},
    FileType{"public.jpeg", "image/jpeg", "jpeg", "public.image", "jpg jpe jfif"},
    FileType{"public.png", "image/png", "png", "public.image", ""},
    FileType{"com.compuserve.gif", "image/gif", "gif", "public.image", ""},
    FileType{"org.webmproject.webp", "image/webp", "webp", "public.image", ""},
    FileType{"public.tiff", "image/tiff", "tiff", "public.image", "tif"},
    FileType{"com.microsoft.bmp", "image/bmp", "bmp", "public.image", ""},
    FileType{"public.heif", "image/heif", "heif", "public.image", "hif"},
    FileType{"public.heic", "image/heic", "heic", "public.heif", ""},
    FileType{"public.avif", "image/avif", "avif", "public.image", ""},
    FileType{"public.svg-image", "image/svg+xml", "svg", "public.image", "svgz"},
    FileType{"com.adobe.encapsulated-postscript", "application/postscript", "eps", "public.image", "epsf epsi"},
    FileType{"com.adobe.illustrator.ai-image", "application/illustrator", "ai", "public.image", ""},
    FileType{"com.adobe.photoshop-image", "image/vnd.adobe.photoshop", "psd", "public.image", "psb"},
    FileType{"public.jpeg-2000", "image/jp2", "jp2", "public.image", "j2k j2c jpc jpf jpx jpm mj2"},
    FileType{"org.jpeg.jpeg-ls", "image/jls", "jls", "public.image", ""},
    FileType{"public.jpeg-xl", "image/jxl", "jxl", "public.image", ""},
    FileType{"com.microsoft.jpeg-xr", "image/jxr", "jxr", "public.image", "wdp hdp"},
    FileType{"com.truevision.tga-image", "image/x-tga", "tga", "public.image", "icb vda vst tpic"},
    FileType{"com.microsoft.ico", "image/vnd.microsoft.icon", "ico", "public.image", "cur"},
    FileType{"public.pbm", "image/x-portable-bitmap", "pbm", "public.image", ""},
    FileType{"public.pgm", "image/x-portable-graymap", "pgm", "public.image", ""},
    FileType{"public.ppm", "image/x-portable-pixmap", "ppm", "public.image", "pnm pam pfm"},
    FileType{"com.zsoft.pcx", "image/vnd.zbrush.pcx", "pcx", "public.image", ""},
    FileType{"com.ilm.openexr-image", "image/x-exr", "exr", "public.image", ""},
    FileType{"org.smpte.dpx-image", "image/x-dpx", "dpx", "public.image", ""},
    FileType{"com.sgi.sgi-image", "image/x-sgi", "sgi", "public.image", "rgb rgba bw"},
    FileType{"public.radiance-hdr-image", "image/vnd.radiance", "hdr", "public.image", "rgbe"},
    FileType{"gov.nasa.fits-image", "image/fits", "fits", "public.image", "fit fts"},
    FileType{"org.x.xwd-image", "image/x-xwindowdump", "xwd", "public.image", ""},
    FileType{"org.x.xpm-image", "image/x-xpixmap", "xpm", "public.image", ""},
    FileType{"org.x.xbm-image", "image/x-xbitmap", "xbm", "public.image", ""},
    // MIFF, VIFF and IRCAM files also go by names that everyday files of other programs bear (.mif, .xv,
    // .sf); under those names only their bytes tell them.
    FileType{"com.kodak.cineon-image", "image/cineon", "cin", "public.image", ""},
    FileType{"public.miff-image", "image/miff", "miff", "public.image", ""},
    FileType{"public.viff-image", "image/x-viff", "viff", "public.image", ""},
    FileType{"public.camera-raw-image", "", "", "public.image", ""},
    FileType{"com.adobe.raw-image", "image/x-adobe-dng", "dng", "public.camera-raw-image", ""},
    FileType{"com.canon.cr2-raw-image", "image/x-canon-cr2", "cr2", "public.camera-raw-image", ""},
    FileType{"com.canon.cr3-raw-image", "image/x-canon-cr3", "cr3", "public.camera-raw-image", ""},
    FileType{"com.nikon.raw-image", "image/x-nikon-nef", "nef", "public.camera-raw-image", "nrw"},
    FileType{"com.sony.arw-raw-image", "image/x-sony-arw", "arw", "public.camera-raw-image", "sr2 srf"},
    FileType{"com.olympus.raw-image", "image/x-olympus-orf", "orf", "public.camera-raw-image", ""},
    FileType{"com.fuji.raw-image", "image/x-fuji-raf", "raf", "public.camera-raw-image", ""},
    FileType{"com.panasonic.rw2-raw-image", "image/x-panasonic-rw2", "rw2", "public.camera-raw-image", ""},
    FileType{"com.pentax.raw-image", "image/x-pentax-pef", "pef", "public.camera-raw-image", ""},
    FileType{"com.samsung.raw-image", "image/x-samsung-srw", "srw", "public.camera-raw-image", ""},
    FileType{"com.hasselblad.3fr-raw-image", "image/x-hasselblad-3fr", "3fr", "public.camera-raw-image", "fff"},
    FileType{"com.phaseone.raw-image", "image/x-phaseone-iiq", "iiq", "public.camera-raw-image", ""},
    FileType{"com.leafamerica.raw-image", "image/x-leaf-mos", "mos", "public.camera-raw-image", ""},
    FileType{"com.epson.raw-image", "image/x-epson-erf", "erf", "public.camera-raw-image", ""},
    FileType{"com.kodak.raw-image", "image/x-kodak-dcr", "dcr", "public.camera-raw-image", "kdc k25 dcs"},
    FileType{"com.mamiya.raw-image", "image/x-mamiya-mef", "mef", "public.camera-raw-image", ""},
    FileType{"com.leica.raw-image", "image/x-leica-rwl", "rwl", "public.camera-raw-image", ""},
    FileType{"com.konicaminolta.raw-image", "image/x-minolta-mrw", "mrw", "public.camera-raw-image", ""},
    FileType{"com.sigma.raw-image", "image/x-sigma-x3f", "x3f", "public.camera-raw-image", ""},

    FileType{"public.audiovisual-content", "", "", "public.data public.content", ""},
    FileType{"public.movie", "", "", "public.audiovisual-content", ""},
    FileType{"public.video", "", "", "public.movie", ""},
    FileType{"com.apple.quicktime-movie", "video/quicktime", "mov", "public.movie", "qt"},
    FileType{"public.mpeg-4", "video/mp4", "mp4", "public.movie", "mp4v"},
    FileType{"com.apple.m4v-video", "video/x-m4v", "m4v", "public.mpeg-4", ""},
    FileType{"public.3gpp", "video/3gpp", "3gp", "public.movie", "3gpp"},
    FileType{"public.avi", "video/avi", "avi", "public.movie", ""},
    FileType{"org.matroska.mkv", "video/x-matroska", "mkv", "public.movie", ""},
    FileType{"org.webmproject.webm", "video/webm", "webm", "public.movie", ""},
    FileType{"public.mpeg-2-transport-stream", "video/mp2t", "ts", "public.movie", "mts m2ts"},
    FileType{"org.xiph.ogg-video", "video/ogg", "ogv", "public.movie", ""},
    FileType{"com.adobe.flash.video", "video/x-flv", "flv", "public.movie", ""},
    FileType{"public.mpeg", "video/mpeg", "mpg", "public.movie", "mpeg mpe m2p vob m1v m2v mpv"},
    FileType{"com.microsoft.advanced-systems-format", "video/x-ms-asf", "asf", "public.movie", ""},
    FileType{"com.microsoft.windows-media-wmv", "video/x-ms-wmv", "wmv", "public.movie", ""},
    FileType{"com.real.realmedia", "application/vnd.rn-realmedia", "rm", "public.movie", ""},
    FileType{"com.real.realmedia-vbr", "application/vnd.rn-realmedia-vbr", "rmvb", "public.movie", ""},
    FileType{"org.smpte.mxf", "application/mxf", "mxf", "public.movie", ""},
    FileType{"org.nut.nut-video", "video/x-nut", "nut", "public.movie", ""},
    FileType{"org.libsdl.smjpeg-video", "video/x-smjpeg", "smjpeg", "public.movie", ""},
    FileType{"public.dv-movie", "video/x-dv", "dv", "public.movie", "dif"},
    FileType{"com.microsoft.wtv-video", "video/x-ms-wtv", "wtv", "public.movie", ""},
    FileType{"org.ser.ser-video", "video/x-ser", "ser", "public.movie", ""},

    FileType{"public.audio", "", "", "public.audiovisual-content", ""},
    FileType{"public.mp3", "audio/mpeg", "mp3", "public.audio", ""},
    FileType{"org.xiph.flac", "audio/flac", "flac", "public.audio", ""},
    FileType{"public.mpeg-4-audio", "audio/mp4", "mp4a", "public.audio", ""},
    FileType{"com.apple.m4a-audio", "audio/x-m4a", "m4a", "public.mpeg-4-audio", ""},
    FileType{"public.aac-audio", "audio/aac", "aac", "public.audio", "adts"},
    FileType{"com.microsoft.waveform-audio", "audio/vnd.wave", "wav", "public.audio", "wave"},
    FileType{"public.aiff-audio", "audio/aiff", "aiff", "public.audio", "aif"},
    FileType{"public.aifc-audio", "audio/x-aiff", "aifc", "public.audio", ""},
    FileType{"com.apple.coreaudio-format", "audio/x-caf", "caf", "public.audio", ""},
    FileType{"org.xiph.ogg-audio", "audio/ogg", "ogg", "public.audio", "oga"},
    FileType{"org.xiph.opus", "audio/opus", "opus", "public.audio", ""},
    FileType{"org.matroska.mka", "audio/x-matroska", "mka", "public.audio", ""},
    FileType{"com.microsoft.windows-media-wma", "audio/x-ms-wma", "wma", "public.audio", ""},
    FileType{"com.wavpack.wavpack-audio", "audio/x-wavpack", "wv", "public.audio", "wvp"},
    FileType{"com.monkeysaudio.ape-audio", "audio/x-ape", "ape", "public.audio", ""},
    FileType{"net.musepack.musepack-audio", "audio/x-musepack", "mpc", "public.audio", "mpp mp+"},
    FileType{"com.real.realaudio", "audio/vnd.rn-realaudio", "ra", "public.audio", ""},
    FileType{"com.true-audio.tta-audio", "audio/x-tta", "tta", "public.audio", ""},
    FileType{"public.ulaw-audio", "audio/basic", "au", "public.audio", "snd"},
    FileType{"com.sony.dsf-audio", "audio/x-dsf", "dsf", "public.audio", ""},
    FileType{"com.philips.dsdiff-audio", "audio/x-dff", "dff", "public.audio", ""},
    FileType{"public.ac3-audio", "audio/ac3", "ac3", "public.audio", ""},
    FileType{"com.dts.dts-audio", "audio/vnd.dts", "dts", "public.audio", ""},
    FileType{"com.tak.tak-audio", "audio/x-tak", "tak", "public.audio", ""},
    FileType{"org.optimfrog.ofr-audio", "audio/x-optimfrog", "ofr", "public.audio", "ofs"},
    FileType{"public.enhanced-ac3-audio", "audio/eac3", "eac3", "public.audio", "ec3"},
    FileType{"com.ea.8svx-audio", "audio/x-8svx", "8svx", "public.audio", "svx"},
    FileType{"net.sourceforge.sox-audio", "audio/x-sox", "sox", "public.audio", ""},
    FileType{"public.mod-audio", "audio/x-mod", "mod", "public.audio", ""},
    FileType{"public.xm-audio", "audio/x-xm", "xm", "public.audio", ""},
    FileType{"public.it-audio", "audio/x-it", "it", "public.audio", ""},
    FileType{"public.s3m-audio", "audio/x-s3m", "s3m", "public.audio", ""},
    FileType{"com.creative.voc-audio", "audio/x-voc", "voc", "public.audio", ""},
    FileType{"gov.nist.sphere-audio", "audio/x-nist-sphere", "sph", "public.audio", "nist"},
    FileType{"public.spc-audio", "audio/x-spc", "spc", "public.audio", ""},
    FileType{"public.nsf-audio", "audio/x-nsf", "nsf", "public.audio", "nsfe"},
    FileType{"public.vgm-audio", "audio/x-vgm", "vgm", "public.audio", "vgz"},
    FileType{"public.gbs-audio", "audio/x-gbs", "gbs", "public.audio", ""},
    FileType{"com.sony.wave64-audio", "audio/x-w64", "w64", "public.audio", ""},
    FileType{"public.ircam-audio", "audio/x-ircam", "ircam", "public.audio", ""},
    FileType{"public.gsm-audio", "audio/x-gsm", "gsm", "public.audio", ""},
    FileType{"com.yamaha.smaf-audio", "application/vnd.smaf", "mmf", "public.audio", ""},
};

// Tells whether word is one whole item of a blank-separated list. Pieces are compared in full, so
// "jp" does not match "jpg", and a word that itself contains a blank never matches. Case counts:
// the table's extension lists are lower case, and forExtension() lowers its input first. An empty
// list gives false, whatever the word.
bool listed(std::string_view list, std::string_view word)
{
    while (!list.empty()) {
        const auto blank = list.find(' ');
        // With no blank left, find() returns npos and substr(0, npos) is the whole rest, so the
        // last item needs no separate case. Looking for "jfif" in "jpg jpe jfif" compares "jpg",
        // then "jpe", then "jfif".
        if (list.substr(0, blank) == word)
            return true;
        // Leaving here is required: npos + 1 wraps to 0, so remove_prefix() would drop nothing and
        // the loop would never end.
        if (blank == std::string_view::npos)
            break;
        list.remove_prefix(blank + 1);
    }
    return false;
}

} // namespace

// Finds a row by its exact, case-sensitive identifier. Abstract rows such as "public.image" are
// found too, unlike in the lookups by MIME type and extension, and conformsTo() depends on that to
// climb through them. An identifier should occur in one row only, since a second row with it could
// not be reached here.
const FileType* FileType::forId(std::string_view id)
{
    for (const auto& type : table)
        if (type.id == id)
            return &type;
    return nullptr;
}

// The MIME type must match to the letter: "IMAGE/PNG" and "text/plain; charset=utf-8" find
// nothing, so parameters and upper case have to be gone before the call.
const FileType* FileType::forMime(std::string_view mime)
{
    // Rows without an extension are passed over, which settles shared MIME types: "public.text"
    // and "public.utf8-plain-text" also carry "text/plain", but the answer is "public.plain-text",
    // the one with "txt". For the same reason "application/octet-stream" gives nullptr, as
    // "public.data" has no extension.
    for (const auto& type : table)
        if (!type.extension.empty() && type.mime == mime)
            return &type;
    return nullptr;
}

// Takes the extension without its dot: ".jpg" finds nothing, while "JPG" finds "public.jpeg".
// Preferred and further extensions count alike, row by row, so a new row that repeats an extension
// used higher up is not reached by it unless the earlier row fails the conformance test.
const FileType* FileType::forExtension(QStringView extension)
{
    // An empty extension names no type, and returning early spares the conversion and the scan.
    if (extension.isEmpty())
        return nullptr;
    // The view below only refers to these bytes, so the lowered text needs a named variable that
    // lives until the scan is over; a view of a temporary would dangle.
    const QByteArray lower = extension.toString().toLower().toUtf8();
    const std::string_view wanted{lower.constData(), size_t(lower.size())};
    // The emptiness test keeps abstract rows out. "tif" differs from the preferred "tiff" but is
    // listed among the others of that row, so it matches. The conformance test climbs the parents
    // and therefore comes last, running only for a row whose extension already matched; a row that
    // fails it does not stop the scan.
    for (const auto& type : table)
        if (!type.extension.empty() && (type.extension == wanted || listed(type.others, wanted))
            && type.conformsTo(types::data))
            return &type;
    return nullptr;
}

// Walks the ancestors depth first, calling itself on each direct parent: "public.heic" reaches
// "public.data" by way of "public.heif" and "public.image". The parent links must form no loop, or
// the recursion might not end, so new rows have to keep to that. A row with several parents
// conforms to the ancestors of each; "public.json" is both "public.data" and "public.content"
// through "public.text".
bool FileType::conformsTo(std::string_view other) const
{
    // Makes a type conform to itself, and is also where a successful climb ends: the nested call
    // on the wanted ancestor returns true here.
    if (id == other)
        return true;
    // Only this copy of the view is shortened; the row in the table stays as it is.
    std::string_view list = parents;
    while (!list.empty()) {
        // Splits like listed(), but each piece is resolved to a row instead of compared. In
        // "public.data public.content" the blank is at 11, so the first piece is "public.data",
        // and 12 characters are removed to reach the second.
        const auto blank = list.find(' ');
        // A parent name without a row is passed over just like a parent that does not lead to
        // other, so a mistyped parent silently cuts off that branch. Success on one branch is
        // enough, and the remaining parents are then not looked at.
        if (const FileType* parent = forId(list.substr(0, blank)); parent && parent->conformsTo(other))
            return true;
        if (blank == std::string_view::npos)
            break;
        list.remove_prefix(blank + 1);
    }
    // Reached at a root such as "public.item", whose parents are empty, and when no branch led to
    // other.
    return false;
}

} // namespace plivok
