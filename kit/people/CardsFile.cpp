/*
 * Reads card lists in two passes, a strict decode of the whole array and, if that throws, a second
 * one that drops the entries that fail. Loading therefore yields an empty list at worst, while
 * saving reports failure by throwing.
 */
#include "kit/people/CardsFile.h"

#include "base/Json.h"
#include "base/PrivateFile.h"

namespace plivok {

std::vector<DeviceCard> CardsFile::load(const std::filesystem::path& file)
{
    const auto bytes = PrivateFile::read(file);
    return bytes ? decode(*bytes) : std::vector<DeviceCard>{};
}

std::vector<DeviceCard> CardsFile::decode(QByteArrayView bytes)
{
    try {
        return Json::decode<std::vector<DeviceCard>>(bytes);
    } catch (const JsonError&) {
    }
    // Not every card read: take those that do.
    try {
        const Json::Options options;
        const Json::Value value = Json::parse(bytes, options);
        Json::Reader reader{options};
        if (!value.is_array())
            return {};
        // With three cards of which the second is broken, the strict pass throws and this one
        // returns the first and third.
        return Json::skippingBad<DeviceCard>().read(value, reader);
    } catch (const JsonError&) {
        return {};
    }
}

void CardsFile::save(std::span<const DeviceCard> cards, const std::filesystem::path& file)
{
    // Encoding comes first, so a JsonError leaves the file on disk untouched.
    const QByteArray bytes = Json::encode(std::vector<DeviceCard>(cards.begin(), cards.end()));
    try {
        PrivateFile::write(bytes, file);
    } catch (const PrivateFileError&) {
        throw CardsFileError{CardsFileError::Case::write};
    }
}

} // namespace plivok
