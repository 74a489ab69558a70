#include "kit/media/XMPFilter.h"

#include "tests/kit/media/MediaFixtures.h"
#include "tests/support/TempHome.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace plivok;
using Kind = XMPFilter::Outcome::Kind;

namespace {

QByteArray packet(const QByteArray& description, const QByteArray& outer = {})
{
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Camera Core 1.0\">\n"
           " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
           + outer + ">\n" + description + "\n </rdf:RDF>\n</x:xmpmeta>\n" + QByteArray(200, ' ')
           + "\n<?xpacket end=\"w\"?>";
}

const QByteArray gainMap = "  <rdf:Description rdf:about=\"\" xmlns:hdrgm=\"http://ns.adobe.com/hdr-gain-map/1.0/\""
                           " hdrgm:Version=\"1.0\" hdrgm:GainMapMax=\"2.5\"/>";
const QByteArray creator = "  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\""
                           " xmp:CreatorTool=\"Phone 15\"><xmp:Label>home</xmp:Label></rdf:Description>";
const QByteArray imageLibrary = "  <rdf:Description rdf:about=\"\" xmlns:iio=\"http://ns.apple.com/ImageIO/1.0/\""
                                " iio:hasXMP=\"True\"/>";
// A container directory whose prefixes are bound on rdf:RDF, far from the property, and not the usual ones.
const QByteArray directory =
    "  <rdf:Description rdf:about=\"\"><c:Directory><rdf:Seq><rdf:li rdf:parseType=\"Resource\">"
    "<c:Item i:Mime=\"image/jpeg\" i:Semantic=\"Primary\"/></rdf:li><rdf:li rdf:parseType=\"Resource\">"
    "<c:Item i:Mime=\"image/jpeg\" i:Semantic=\"GainMap\" i:Length=\"4096\"/></rdf:li></rdf:Seq></c:Directory>"
    "</rdf:Description>";
const QByteArray containerSpaces = "xmlns:c=\"http://ns.google.com/photos/1.0/container/\" "
                                   "xmlns:i=\"http://ns.google.com/photos/1.0/container/item/\"";

} // namespace

TEST(XMPFilter, KeepsOnlyPropertiesThatDescribeThePicture)
{
    const std::tuple<const char*, QByteArray, Kind> cases[] = {
        {"gain map alone", packet(gainMap), Kind::unchanged},
        {"gain map and the camera", packet(gainMap + creator), Kind::rewritten},
        {"camera alone", packet(creator), Kind::removed},
        {"bookkeeping alone", packet(imageLibrary), Kind::removed},
        {"bookkeeping beside a gain map", packet(imageLibrary + gainMap), Kind::unchanged},
        {"directory beside the camera", packet(directory + creator, containerSpaces), Kind::rewritten},
        {"empty", QByteArray(), Kind::removed},
        {"not XML", "GIF89a and so on", Kind::removed},
        {"two roots", packet(gainMap) + "<x/>", Kind::removed},
        {"unbound prefix", packet("<rdf:Description hdrgm:Version=\"1\"/>"), Kind::removed},
        {"unclosed", packet(gainMap).replace("</rdf:RDF>", ""), Kind::removed},
        {"document type", "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>" + packet(gainMap), Kind::removed},
        {"unknown entity", packet(gainMap).replace("2.5", "&e;"), Kind::removed},
    };
    for (const auto& [name, bytes, kind] : cases)
        EXPECT_EQ(XMPFilter::filter(view(bytes)).kind, kind) << name;
}

TEST(XMPFilter, RewriteIsCompactAndKeepsItsMeaning)
{
    for (const auto& [source, outer] :
         {std::pair{gainMap + creator, QByteArray()}, std::pair{directory + creator, containerSpaces}}) {
        const auto outcome = XMPFilter::filter(view(packet(source, outer)));
        ASSERT_EQ(outcome.kind, Kind::rewritten);
        const auto text = QString::fromUtf8(outcome.bytes);
        EXPECT_FALSE(text.contains("CreatorTool") || text.contains("Label") || text.contains("xmptk"))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QRegularExpression(">\\s+<"))) << text.toStdString();
        EXPECT_EQ(XMPFilter::filter(view(outcome.bytes)).kind, Kind::unchanged) << "the rewrite reads again";

        // What another reader makes of it: the kept values, under their own namespaces.
        const auto folder = test::freshFolder("xmp");
        test::writeFile(folder / "a.xmp", outcome.bytes);
        const auto found = test::tags(folder / "a.xmp");
        EXPECT_FALSE(test::hasAnyTag(found, {"CreatorTool", "Label"}));
        if (outer.isEmpty()) {
            EXPECT_TRUE(text.contains("hdrgm:Version=\"1.0\"") && text.contains("hdrgm:GainMapMax=\"2.5\""))
                << text.toStdString();
        } else {
            const auto values = test::tool("exiftool", {"-j", "-struct", QString::fromStdString(folder / "a.xmp")});
            EXPECT_TRUE(values.contains("GainMap") && values.contains("4096")) << values.toStdString();
        }
    }
}

TEST(XMPFilter, InPlaceRewritesKeepTheLength)
{
    const auto padded = [](QByteArray bytes, qsizetype length) {
        return bytes.replace(QByteArray(200, ' '), QByteArray(200 + length - bytes.size(), ' '));
    };
    EXPECT_EQ(XMPFilter::filterKeepingLength(view(padded(packet(gainMap), 2000))), std::nullopt);
    const auto rewritten = XMPFilter::filterKeepingLength(view(padded(packet(gainMap + creator), 2000)));
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(rewritten->size(), 2000);
    EXPECT_EQ(XMPFilter::filter(view(*rewritten)).kind, Kind::unchanged);
    EXPECT_EQ(XMPFilter::filterKeepingLength(view(packet(creator).left(100))), QByteArray(100, ' '));
    const auto empty = XMPFilter::filterKeepingLength(view(padded(packet(creator), 2000)));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 2000);
    EXPECT_EQ(XMPFilter::filter(view(*empty)).kind, Kind::removed) << "an empty packet keeps nothing";
}

TEST(XMPFilter, EmptyPacketsHaveTheAskedLength)
{
    const QByteArray head = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
    ASSERT_EQ(head.size(), 90);
    EXPECT_EQ(XMPFilter::emptyPacket(109), head + "<?xpacket end=\"w\"?>");
    EXPECT_EQ(XMPFilter::emptyPacket(112), head + "   <?xpacket end=\"w\"?>");
    EXPECT_EQ(XMPFilter::emptyPacket(108), QByteArray(108, ' '));
}

TEST(XMPFilter, DeepNestingIsRefusedNotFollowed)
{
    QByteArray deep;
    for (int i = 0; i < 10000; ++i)
        deep += "<rdf:Bag>";
    EXPECT_EQ(XMPFilter::filter(view(packet("<rdf:Description>" + deep))).kind, Kind::removed);
}
