/*
 * Converts bytes to base64 text and back, in the URL-safe and the standard alphabet. One encoder
 * and one digit decoder serve all the public functions, which differ in alphabet, in how they
 * treat padding and in whether they refuse stray trailing bits. Padding is stripped or refused
 * before a digit becomes output, and malformed text gives an empty optional.
 */
#include "base/Base64Url.h"

#include <array>

namespace plivok::Base64Url {
namespace {

constexpr char urlAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr char standardAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

enum class Alphabet { url, standard, either };

// Takes the whole UTF-16 unit, so a character beyond ASCII cannot be cut down to a valid digit.
// Answers 0 to 63, or -1 for a character outside the alphabet.
int sextet(char16_t c, Alphabet alphabet)
{
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    // With Alphabet::either both flags are true, so one text may even mix the two alphabets.
    const bool url = alphabet != Alphabet::standard;
    const bool standard = alphabet != Alphabet::url;
    if ((url && c == u'-') || (standard && c == u'+'))
        return 62;
    if ((url && c == u'_') || (standard && c == u'/'))
        return 63;
    return -1;
}

QString encodeWith(const std::uint8_t* data, std::size_t size, const char* alphabet, bool pad)
{
    QString out;
    // Room for whole groups of four: 4 bytes reserve 8 characters, though without padding only 6
    // are written.
    out.reserve(qsizetype((size + 2) / 3) * 4);
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        // Three bytes make 24 bits, cut into four sextets from the top: 77, 97, 110 give 19, 22,
        // 5, 46, which is "TWFu".
        const std::uint32_t n = (std::uint32_t(data[i]) << 16) | (std::uint32_t(data[i + 1]) << 8) | data[i + 2];
        out += QChar(alphabet[(n >> 18) & 63]);
        out += QChar(alphabet[(n >> 12) & 63]);
        out += QChar(alphabet[(n >> 6) & 63]);
        out += QChar(alphabet[n & 63]);
    }
    const std::size_t rest = size - i;
    // One byte left needs two characters, the second ending in four zero bits: 0xFF gives sextets
    // 63 and 48, "_w" in the URL-safe alphabet.
    if (rest == 1) {
        const std::uint32_t n = std::uint32_t(data[i]) << 16;
        out += QChar(alphabet[(n >> 18) & 63]);
        out += QChar(alphabet[(n >> 12) & 63]);
        if (pad)
            out += QStringLiteral("==");
    } else if (rest == 2) {
        // Two bytes left are 16 bits in three characters, so the last one ends in two zero bits.
        const std::uint32_t n = (std::uint32_t(data[i]) << 16) | (std::uint32_t(data[i + 1]) << 8);
        out += QChar(alphabet[(n >> 18) & 63]);
        out += QChar(alphabet[(n >> 12) & 63]);
        out += QChar(alphabet[(n >> 6) & 63]);
        if (pad)
            out += QChar(u'=');
    }
    return out;
}

struct Decoded {
    QByteArray bytes;
    bool cleanTail = true; // the unused bits of the last character were zero
};

/// Decodes characters of the alphabet alone (no padding). A length that leaves one character over
/// cannot come from any byte string.
std::optional<Decoded> decodeDigits(QStringView text, Alphabet alphabet)
{
    // A single leftover character carries 6 bits, less than a byte.
    if (text.size() % 4 == 1)
        return std::nullopt;
    Decoded out;
    out.bytes.reserve(text.size() * 3 / 4);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const QChar c : text) {
        const int v = sextet(c.unicode(), alphabet);
        if (v < 0)
            return std::nullopt;
        // Old bits shift out at the top of the unsigned buffer without harm, as only the lowest 12
        // at most are still needed.
        buffer = (buffer << 6) | std::uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.bytes.append(char((buffer >> bits) & 0xFF));
        }
    }
    // Looks at the bits that filled no byte. "_w" leaves 0000 and is clean; "_x" yields the same
    // byte 0xFF but leaves 0001.
    out.cleanTail = (buffer & ((1u << bits) - 1)) == 0;
    return out;
}

} // namespace

QString encode(QByteArrayView bytes)
{
    return encodeWith(reinterpret_cast<const std::uint8_t*>(bytes.data()), std::size_t(bytes.size()), urlAlphabet,
                      false);
}

QString encode(std::span<const std::uint8_t> bytes)
{
    return encodeWith(bytes.data(), bytes.size(), urlAlphabet, false);
}

std::optional<QByteArray> decode(QStringView text)
{
    // Padding needs no test of its own here: "=" is not a digit, so decodeDigits refuses it.
    auto decoded = decodeDigits(text, Alphabet::url);
    if (!decoded || !decoded->cleanTail)
        return std::nullopt;
    return std::move(decoded->bytes);
}

std::optional<QByteArray> decode(QStringView text, qsizetype count)
{
    auto bytes = decode(text);
    if (!bytes || bytes->size() != count)
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> decodeLenient(QStringView text)
{
    // As if "=" were appended up to a multiple of four and the result read as standard base64.
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u'=')
        --end;
    // The gap counts the padding given and the padding implied. "_w", "_w=" and "_w==" all give 2
    // and pass; "_w===" rounds up to 8, gives 6 and is refused.
    const qsizetype padded = (text.size() + 3) / 4 * 4;
    if (padded - end > 2)
        return std::nullopt;
    auto decoded = decodeDigits(text.first(end), Alphabet::either);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded->bytes);
}

// Says nothing about length: "A" has no foreign character, yet decode refuses it. "=" counts as
// foreign.
bool hasForeignCharacter(QStringView text)
{
    for (const QChar c : text)
        if (sextet(c.unicode(), Alphabet::url) < 0)
            return true;
    return false;
}

QString encodeStandard(QByteArrayView bytes)
{
    return encodeWith(reinterpret_cast<const std::uint8_t*>(bytes.data()), std::size_t(bytes.size()), standardAlphabet,
                      true);
}

std::optional<QByteArray> decodeStandard(QStringView text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u'=')
        --end;
    // A final group holds at least two digits, so "A===" is refused. Empty text passes and gives
    // empty bytes.
    if (text.size() - end > 2)
        return std::nullopt;
    // The tail bits are not examined here, unlike in the strict URL-safe reader.
    auto decoded = decodeDigits(text.first(end), Alphabet::standard);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded->bytes);
}

} // namespace plivok::Base64Url
