/*
 * Pins the JSON form of a parcel's sender, which is one of four cases: a device, a person, an
 * agent or a link. The case is the only known key of the outer object, and its payload is an
 * object inside. Encoding must match byte for byte, while decoding tolerates unknown extra keys
 * but not a missing or a second case.
 */
#include "kit/identity/ParcelFrom.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(ParcelFrom, JsonForm)
{
    const std::pair<ParcelFrom, const char*> cases[] = {
        {ParcelFrom::device(DeviceKind::mac), R"({"device":{"kind":"mac"}})"},
        {ParcelFrom::person(u"Ola"_s), R"({"person":{"name":"Ola"}})"},
        {ParcelFrom::agent(u"Robot"_s), R"({"agent":{"name":"Robot"}})"},
        {ParcelFrom::link(u"Jan"_s), R"({"link":{"signed":"Jan"}})"},
        {ParcelFrom::link(std::nullopt), R"({"link":{}})"},
    };
    for (const auto& [from, json] : cases) {
        EXPECT_EQ(Json::encode(from), QByteArray(json));
        EXPECT_EQ(Json::decode<ParcelFrom>(json), from) << json;
    }
    EXPECT_EQ(Json::decode<ParcelFrom>(R"({"device":{"kind":"mac"},"later":1})"), ParcelFrom::device(DeviceKind::mac));
    // A null reads like an absent key, although writing leaves the key out.
    EXPECT_EQ(Json::decode<ParcelFrom>(R"({"link":{"signed":null}})"), ParcelFrom::link(std::nullopt));
}

TEST(ParcelFrom, ExactlyOneCase)
{
    // The rows fail in turn for no case, two cases, a missing kind, an unknown kind, a missing
    // name and a payload that is no object.
    for (const char* json : {"{}", R"({"person":{"name":"a"},"agent":{"name":"b"}})", R"({"device":{}})",
                             R"({"device":{"kind":"watch"}})", R"({"person":{}})", R"({"person":"Ola"})"})
        EXPECT_THROW((void)Json::decode<ParcelFrom>(json), JsonError) << json;
}

TEST(ParcelFrom, EqualityNeedsTheSameCaseAndPayload)
{
    EXPECT_NE(ParcelFrom::person(u"Ola"_s), ParcelFrom::agent(u"Ola"_s));
    // An unsigned link differs from one signed with empty text, so the two must not be merged.
    EXPECT_NE(ParcelFrom::link(std::nullopt), ParcelFrom::link(u""_s));
    EXPECT_EQ(ParcelFrom::link(std::nullopt), ParcelFrom::link(std::nullopt));
    EXPECT_TRUE(ParcelFrom::link(std::nullopt).isLink());
}

} // namespace
} // namespace plivok
