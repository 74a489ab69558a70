/*
 * Checks how XMPFilter sorts an XMP packet: left unchanged when all of it may stay, rewritten when
 * only part may, removed when nothing may or it cannot be read as sound XML. Sample packets are
 * put together from a shared wrapper and description fragments, then filtered, and rewrites are
 * filtered again to show that the result is stable. Further tests cover the variant that must keep
 * the byte length, and hide a name in many places of a packet, both on its own and inside a JPEG
 * that is then cleaned.
 */
#include "kit/media/XMPFilter.h"
#include "kit/media/CleanJPEG.h"

#include "tests/kit/media/MediaFixtures.h"
#include "tests/support/TempHome.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace plivok;
using Kind = XMPFilter::Outcome::Kind;

namespace {

// Wraps the description in a complete packet; outer becomes extra attributes on rdf:RDF. The run
// of 200 spaces stands in for the usual padding, and the in-place test finds and resizes exactly
// that run.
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
// The directory fragment uses the prefixes c and i without binding them, so it is well-formed only
// in a packet that gets these declarations as outer.
const QByteArray containerSpaces = "xmlns:c=\"http://ns.google.com/photos/1.0/container/\" "
                                   "xmlns:i=\"http://ns.google.com/photos/1.0/container/item/\"";

} // namespace

TEST(XMPFilter, KeepsOnlyPropertiesThatDescribeThePicture)
{
    // The kind follows from the mix. The gain map alone stays unchanged, beside something unwanted
    // it is rewritten, and a packet with nothing to keep is removed. The ImageIO mark counts as
    // unwanted too. From "not XML" on, the packets are refused as a whole, even those that hold a
    // gain map.
    const std::tuple<const char*, QByteArray, Kind> cases[] = {
        {"gain map alone", packet(gainMap), Kind::unchanged},
        {"gain map and the camera", packet(gainMap + creator), Kind::rewritten},
        {"camera alone", packet(creator), Kind::removed},
        {"bookkeeping alone", packet(imageLibrary), Kind::removed},
        {"bookkeeping beside a gain map", packet(imageLibrary + gainMap), Kind::rewritten},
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
    // One source keeps plain attributes, the other a nested structure whose namespaces are bound
    // further out, so the rewrite has to carry those bindings along.
    for (const auto& [source, outer] :
         {std::pair{gainMap + creator, QByteArray()}, std::pair{directory + creator, containerSpaces}}) {
        const auto outcome = XMPFilter::filter(view(packet(source, outer)));
        ASSERT_EQ(outcome.kind, Kind::rewritten);
        const auto text = QString::fromUtf8(outcome.bytes);
        EXPECT_FALSE(text.contains("CreatorTool") || text.contains("Label") || text.contains("xmptk"))
            << text.toStdString();
        // This also covers the padding, which sits between the closing xmpmeta tag and the
        // packet's end mark.
        EXPECT_FALSE(text.contains(QRegularExpression(">\\s+<"))) << text.toStdString();
        // Filtering must settle after one pass: its own output holds nothing more to drop.
        EXPECT_EQ(XMPFilter::filter(view(outcome.bytes)).kind, Kind::unchanged) << "the rewrite reads again";

        // What another reader makes of it: the kept values, under their own namespaces.
        const auto folder = test::freshFolder("xmp");
        test::writeFile(folder / "a.xmp", outcome.bytes);
        const auto found = test::tags(folder / "a.xmp");
        EXPECT_FALSE(test::hasAnyTag(found, {"CreatorTool", "Label"}));
        // An empty outer marks the gain-map source; the other branch is the directory, read with
        // -struct so that its nesting is kept.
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
    // Swaps the 200 spaces for as many as the wanted length needs. A 900-byte packet padded to
    // 2000 gets 200 + 2000 - 900 = 1300 spaces. It relies on the run occurring once, and on the
    // length leaving room for the rest of the packet.
    const auto padded = [](QByteArray bytes, qsizetype length) {
        return bytes.replace(QByteArray(200, ' '), QByteArray(200 + length - bytes.size(), ' '));
    };
    // No value means that nothing has to be changed, which is different from an empty packet.
    EXPECT_EQ(XMPFilter::filterKeepingLength(view(padded(packet(gainMap), 2000))), std::nullopt);
    const auto rewritten = XMPFilter::filterKeepingLength(view(padded(packet(gainMap + creator), 2000)));
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(rewritten->size(), 2000);
    EXPECT_EQ(XMPFilter::filter(view(*rewritten)).kind, Kind::unchanged);
    // Cut to 100 bytes the packet is no longer sound XML, and 100 is too short even for an empty
    // packet, so spaces fill the place.
    EXPECT_EQ(XMPFilter::filterKeepingLength(view(packet(creator).left(100))), QByteArray(100, ' '));
    // Here nothing may stay either, but 2000 bytes have room for a well-formed empty packet,
    // padded to the same length.
    const auto empty = XMPFilter::filterKeepingLength(view(padded(packet(creator), 2000)));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 2000);
    EXPECT_EQ(XMPFilter::filter(view(*empty)).kind, Kind::removed) << "an empty packet keeps nothing";
}

TEST(XMPFilter, EmptyPacketsHaveTheAskedLength)
{
    const QByteArray head = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
    // The end mark takes 19 bytes, so 90 + 19 = 109 is the shortest empty packet. At 112 the three
    // spare bytes become spaces before the end mark; at 108 it no longer fits and only spaces
    // remain.
    ASSERT_EQ(head.size(), 90);
    EXPECT_EQ(XMPFilter::emptyPacket(109), head + "<?xpacket end=\"w\"?>");
    EXPECT_EQ(XMPFilter::emptyPacket(112), head + "   <?xpacket end=\"w\"?>");
    EXPECT_EQ(XMPFilter::emptyPacket(108), QByteArray(108, ' '));
}

TEST(XMPFilter, DeepNestingIsRefusedNotFollowed)
{
    QByteArray deep;
    // The 10000 elements are never closed either, so removal is the only possible answer. What the
    // depth adds is that the filter has to return at all, without using up the stack.
    for (int i = 0; i < 10000; ++i)
        deep += "<rdf:Bag>";
    EXPECT_EQ(XMPFilter::filter(view(packet("<rdf:Description>" + deep))).kind, Kind::removed);
}

// Each packet holds one gain-map property and a name hidden one more way. Kept byte for byte or rebuilt,
// neither the filtered packet nor a JPEG cleaned with it carries the name, and the gain map stays.
TEST(XMPFilter, ANameHiddenAnywhereInThePacketNeverLeaves)
{
    // Left open on purpose: each form below closes the tag in its own way, after adding attributes
    // or content. The version attribute is the property that must survive in every form.
    const QByteArray open = "<rdf:Description rdf:about=\"\" xmlns:hdrgm=\"http://ns.adobe.com/hdr-gain-map/1.0/\""
                            " hdrgm:Version=\"1.0\"";
    const QByteArray dc = " xmlns:dc=\"http://purl.org/dc/elements/1.1/\"";
    // Places text just outside rdf:RDF but still within x:xmpmeta. The search for the opening tag
    // does not hit the closing one, which has a slash after the bracket.
    const auto around = [](const QByteArray& before, const QByteArray& after) {
        return packet(gainMap).replace("<rdf:RDF", before + "<rdf:RDF").replace("</rdf:RDF>", "</rdf:RDF>" + after);
    };
    const std::pair<const char*, QByteArray> forms[] = {
        {"a comment in the description", packet(open + "><!-- Jan Kowalski --></rdf:Description>")},
        {"an instruction", packet(open + "><?note Jan Kowalski?></rdf:Description>")},
        {"text between the elements", packet(open
                                             + ">Jan Kowalski<hdrgm:GainMapMax>2.5</hdrgm:GainMapMax>"
                                               "</rdf:Description>")},
        {"an element outside rdf:RDF", around({}, "<dc:creator" + dc + ">Jan Kowalski</dc:creator>")},
        {"a comment outside the root", "<!-- Jan Kowalski -->" + packet(gainMap)},
        {"the packet's mark", packet(gainMap).replace("W5M0MpCehiHzreSzNTczkc9d", "Jan Kowalski")},
        {"an unused declaration", packet(open + " xmlns:jan=\"urn:Jan Kowalski\"/>")},
        {"what the description is about",
         packet(QByteArray(open).replace("about=\"\"", "about=\"Jan Kowalski\"") + "/>")},
        {"an attribute of the wrapper", packet(gainMap, dc.mid(1) + " dc:creator=\"Jan Kowalski\"")},
        {"loose text in a kept structure",
         packet(open
                + "><hdrgm:Table rdf:parseType=\"Resource\">Jan Kowalski<hdrgm:Row>1</hdrgm:Row>"
                  "</hdrgm:Table></rdf:Description>")},
        {"a comment in a kept value",
         packet(open + "><hdrgm:GainMapMax>2.5<!-- Jan Kowalski --></hdrgm:GainMapMax></rdf:Description>")},
        {"bookkeeping", packet(open + " xmlns:iio=\"http://ns.apple.com/ImageIO/1.0/\" iio:Owner=\"Jan Kowalski\"/>")},
        {"a second description", packet(gainMap + "<rdf:Description" + dc
                                        + "><dc:creator>Jan Kowalski</dc:creator>"
                                          "</rdf:Description>")},
        {"a kept prefix for another namespace",
         packet(open
                + "><hdrgm:Owner xmlns:hdrgm=\"http://purl.org/dc/elements/1.1/\">Jan Kowalski</hdrgm:Owner>"
                  "</rdf:Description>")},
        {"CDATA", packet(open + dc + "><dc:creator><![CDATA[Jan Kowalski]]></dc:creator></rdf:Description>")},
        {"a default namespace", packet(open
                                       + "><creator xmlns=\"http://purl.org/dc/elements/1.1/\">Jan Kowalski</creator>"
                                         "</rdf:Description>")},
    };
    const auto folder = test::freshFolder("xmp-forms");
    const auto photo = folder / "a.jpg";
    test::tool("convert", {"-size", "16x16", "xc:gray", QString::fromStdString(photo)});
    const auto plain = test::readFile(photo);
    for (const auto& [form, bytes] : forms) {
        const auto outcome = XMPFilter::filter(view(bytes));
        // A removed packet would pass the search for the name without proving anything, so every
        // form must keep its gain map.
        ASSERT_NE(outcome.kind, Kind::removed) << form;
        // For an unchanged packet the input itself is what stays in the picture, so an answer of
        // unchanged for a packet with the name in it fails below.
        const auto left = outcome.kind == Kind::unchanged ? bytes : outcome.bytes;
        EXPECT_FALSE(left.contains("Kowalski")) << form << ": " << left.toStdString();
        EXPECT_TRUE(left.contains("hdrgm:Version=\"1.0\"")) << form << ": " << left.toStdString();
        if (outcome.kind == Kind::rewritten)
            EXPECT_EQ(XMPFilter::filter(view(outcome.bytes)).kind, Kind::unchanged) << form << ": the rebuild is whole";

        // The identifier is 28 characters and a zero byte that belongs to it; the explicit 29
        // keeps that zero.
        const auto payload = QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + bytes;
        QByteArray segment("\xFF\xE1");
        // A JPEG segment's length is big-endian and includes its own two bytes but not the marker:
        // a payload of 1000 bytes is written as 1002, or 03 EA.
        segment.append(char((payload.size() + 2) >> 8)).append(char(payload.size() + 2));
        // The first two bytes are the start-of-image marker, and the new segment goes straight
        // after them. Each form is spliced into the same plain photo, so nothing carries over from
        // the form before.
        test::writeFile(folder / "tagged.jpg", plain.left(2) + segment + payload + plain.mid(2));
        const auto out = test::cleaned(folder / "tagged.jpg", CleanJPEG::clean);
        const auto cleaned = test::readFile(out);
        EXPECT_FALSE(cleaned.contains("Kowalski")) << form;
        EXPECT_TRUE(cleaned.contains("hdrgm:Version")) << form;
        std::filesystem::remove(out);
    }
}
