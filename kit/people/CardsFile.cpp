#include "kit/people/CardsFile.h"

#include "base/Json.h"

#include <QFile>
#include <QSaveFile>

namespace plivok {

std::vector<DeviceCard> CardsFile::load(const std::filesystem::path& file)
{
    QFile input{QString::fromStdString(file.string())};
    if (!input.open(QIODevice::ReadOnly))
        return {};
    return decode(input.readAll());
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
        return Json::skippingBad<DeviceCard>().read(value, reader);
    } catch (const JsonError&) {
        return {};
    }
}

void CardsFile::save(std::span<const DeviceCard> cards, const std::filesystem::path& file)
{
    std::filesystem::create_directories(file.parent_path());
    const QByteArray bytes = Json::encode(std::vector<DeviceCard>(cards.begin(), cards.end()));
    QSaveFile output{QString::fromStdString(file.string())};
    if (!output.open(QIODevice::WriteOnly) || output.write(bytes) != bytes.size() || !output.commit())
        throw CardsFileError{CardsFileError::Case::write};
}

} // namespace plivok
