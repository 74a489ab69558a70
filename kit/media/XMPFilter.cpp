#include "kit/media/XMPFilter.h"

#include "kit/media/XMPReader.h"

#include <QString>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plivok::XMPFilter {

namespace {

using detail::Attribute;
using detail::Element;
using detail::metaUri;
using detail::rdfUri;
using detail::Reader;
using detail::xmlUri;

constexpr std::array<Namespace, 11> kept{{
    {"http://ns.adobe.com/hdr-gain-map/1.0/", "hdrgm"},
    {"http://ns.apple.com/HDRGainMap/1.0/", "HDRGainMap"},
    {"http://ns.apple.com/pixeldatainfo/1.0/", "apdi"},
    {"http://ns.apple.com/depthData/1.0/", "depthData"},
    {"http://ns.apple.com/depthBlurEffect/1.0/", "depthBlurEffect"},
    {"http://ns.apple.com/semanticSegmentationMatte/1.0/", "semanticSegmentationMatte"},
    {"http://ns.apple.com/portraitEffectsMatte/1.0/", "portraitEffectsMatte"},
    {"http://ns.apple.com/portraitLightingEffect/2.0/", "portraitLightingEffect"},
    {"http://ns.apple.com/HDRToneMap/1.0/", "HDRToneMap"},
    {"http://ns.google.com/photos/1.0/container/", "Container"},
    {"http://ns.google.com/photos/1.0/container/item/", "Item"},
}};

constexpr std::string_view head = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                                  "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
constexpr std::string_view tail = "<?xpacket end=\"w\"?>";

const Namespace* keptNamespace(std::string_view uri)
{
    for (const auto& space : kept)
        if (space.uri == uri)
            return &space;
    return nullptr;
}

/// One property that stays: an attribute of a description, or a whole property element.
struct Property {
    const Namespace* space = nullptr;
    std::string_view local;
    const Attribute* attribute = nullptr;
    int element = -1;
};

bool isRdf(const Element& element, std::string_view local)
{
    return element.local == local && element.uri == rdfUri;
}

void qualified(std::string& out, std::string_view prefix, std::string_view local)
{
    if (!prefix.empty()) {
        out += prefix;
        out += ':';
    }
    out += local;
}

void declare(std::string& out, std::string_view prefix, std::string_view uri, char quote = '"')
{
    out += prefix.empty() ? " xmlns=" : " xmlns:" + std::string(prefix) + "=";
    out += quote;
    out += uri;
    out += quote;
}

// The declarations a copied property element needs so that its prefixes mean what they meant in the source:
// those its elements and attributes take from outside it, unless the rebuilt description binds them alike.
std::string declarationsFor(const Reader& reader, int root, const std::vector<Namespace>& context)
{
    const auto& elements = reader.elements();
    std::vector<std::pair<std::string_view, std::string_view>> needed;
    const auto need = [&](std::string_view prefix, std::string_view uri, int declaredAt) {
        if (declaredAt < 0 || declaredAt >= root)
            return;
        const bool same = std::any_of(context.begin(), context.end(), [&](const Namespace& bound) {
            return bound.prefix == prefix && bound.uri == uri;
        });
        if (!same)
            needed.emplace_back(prefix, uri);
    };
    for (int at = root; at <= elements[std::size_t(root)].last; ++at) {
        const auto& element = elements[std::size_t(at)];
        need(element.prefix, element.uri, element.declaredAt);
        for (const auto& attribute : element.attributes)
            need(attribute.prefix, attribute.uri, attribute.declaredAt);
    }
    // A prefix means one namespace throughout the copy: nothing inside it binds one taken from outside.
    std::ranges::sort(needed);
    const auto [from, to] = std::ranges::unique(needed);
    needed.erase(from, to);
    std::string declarations;
    for (const auto& [prefix, uri] : needed)
        declare(declarations, prefix, uri);
    return declarations;
}

// A kept property element as a serializer would write it: its names, the declarations it uses, its
// attributes and values, and nothing else the source held between them.
void copyElement(const Reader& reader, int index, std::string& out, std::string_view more)
{
    const auto& element = reader.elements()[std::size_t(index)];
    out += '<';
    qualified(out, element.prefix, element.local);
    for (const auto& declaration : element.declarations)
        if (declaration.used)
            declare(out, declaration.prefix, declaration.uri, declaration.quote);
    out += more;
    for (const auto& attribute : element.attributes) {
        out += ' ';
        qualified(out, attribute.prefix, attribute.local);
        out += '=';
        out += attribute.quote;
        out += attribute.value;
        out += attribute.quote;
    }
    if (element.selfClosed) {
        out += "/>";
        return;
    }
    out += '>';
    if (!element.children.empty()) {
        for (const int child : element.children)
            copyElement(reader, child, out, {});
    } else {
        // Its text, CDATA and references as written, without the comments and instructions among them.
        const auto& skipped = reader.skipped();
        auto from = element.contentBegin;
        for (auto at = std::ranges::lower_bound(skipped, from, {}, &std::pair<std::size_t, std::size_t>::first);
             at != skipped.end() && at->first < element.contentEnd; ++at) {
            out += reader.text().substr(from, at->first - from);
            from = at->second;
        }
        out += reader.text().substr(from, element.contentEnd - from);
    }
    out += "</";
    qualified(out, element.prefix, element.local);
    out += '>';
}

std::string rebuild(const Reader& reader, const std::vector<Property>& properties)
{
    std::vector<Namespace> context{{metaUri, "x"}, {rdfUri, "rdf"}};
    for (const auto& property : properties)
        if (std::none_of(context.begin(), context.end(),
                         [&](const Namespace& bound) { return bound.uri == property.space->uri; }))
            context.push_back(*property.space);

    std::string out = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"";
    out.reserve(reader.text().size() + 256); // nothing but what it keeps, and a few declarations
    out += rdfUri;
    out += "\"><rdf:Description rdf:about=\"\"";
    for (std::size_t i = 2; i < context.size(); ++i)
        declare(out, context[i].prefix, context[i].uri);
    for (const auto& property : properties) {
        if (!property.attribute)
            continue;
        const auto quote = property.attribute->quote;
        out += " " + std::string(property.space->prefix) + ":" + std::string(property.local) + "=" + quote;
        out += property.attribute->value;
        out += quote;
    }
    out += '>';
    const auto open = out.size();
    for (const auto& property : properties)
        if (!property.attribute)
            copyElement(reader, property.element, out, declarationsFor(reader, property.element, context));
    if (out.size() == open) {
        out.pop_back();
        out += "/>";
    } else {
        out += "</rdf:Description>";
    }
    out += "</rdf:RDF></x:xmpmeta>";
    out += tail;
    return out;
}

/// Setting a property twice keeps the later value, in the place of the first. Each is looked up once in a
/// table of twice their number, whose entries hold a part of the name's hash beside its place.
void keepLastOfEach(std::vector<Property>& properties)
{
    const std::size_t size = std::bit_ceil(2 * properties.size());
    std::vector<std::uint64_t> table(size); // hash << 32 | place + 1; 0 when free
    std::vector<bool> gone(properties.size());
    for (std::size_t i = 0; i < properties.size(); ++i) {
        const auto& property = properties[i];
        const auto hash = std::hash<std::string_view>{}(property.local) ^ std::size_t(property.space - kept.data());
        const auto tag = std::uint64_t(std::uint32_t(hash >> 32 ^ hash)) << 32;
        auto slot = hash & (size - 1);
        for (;; slot = (slot + 1) & (size - 1)) {
            const auto entry = table[slot];
            if (entry == 0) {
                table[slot] = tag | (i + 1);
                break;
            }
            const auto place = std::size_t(entry & 0xFFFFFFFFu) - 1;
            if ((entry & ~std::uint64_t(0xFFFFFFFFu)) == tag && properties[place].space == property.space
                && properties[place].local == property.local) {
                properties[place] = property;
                gone[i] = true;
                break;
            }
        }
    }
    std::size_t left = 0;
    for (std::size_t i = 0; i < properties.size(); ++i)
        if (!gone[i])
            properties[left++] = properties[i];
    properties.resize(left);
}

bool knownUri(std::string_view uri)
{
    return uri == rdfUri || uri == metaUri || uri == xmlUri || uri == imageLibraryNamespace || keptNamespace(uri);
}

/// Whether a packet holds nothing but the wrapper (the packet's marks, `x:xmpmeta` and `rdf:RDF` with no
/// more than the tool's name), descriptions about nothing, whitespace and the properties considered; a
/// name in a comment, an instruction, loose text, an unused declaration or another element would
/// otherwise leave with a packet kept byte for byte.
bool onlyWrapperAndProperties(const Reader& reader, const std::vector<int>& descriptions,
                              const std::vector<Property>& remembered)
{
    if (reader.extra())
        return false;
    const auto& elements = reader.elements();
    const auto& root = elements.front();
    if (root.uri == metaUri) {
        if (root.text || root.children.size() != 1)
            return false;
        for (const auto& attribute : root.attributes)
            if (attribute.uri != metaUri || attribute.local != "xmptk")
                return false;
    }
    for (const int description : descriptions) {
        const auto& element = elements[std::size_t(description)];
        const auto& rdf = elements[std::size_t(element.parent)];
        if (element.text || rdf.text || !rdf.attributes.empty())
            return false;
        for (const auto& attribute : element.attributes)
            if (attribute.uri == xmlUri
                || (attribute.uri == rdfUri && (attribute.local != "about" || !attribute.value.empty())))
                return false;
    }
    // Loose text beside the elements of a kept structure is no value of it.
    for (const auto& property : remembered)
        if (!property.attribute)
            for (int at = property.element; at <= elements[std::size_t(property.element)].last; ++at)
                if (elements[std::size_t(at)].text && !elements[std::size_t(at)].children.empty())
                    return false;
    for (const auto& element : elements)
        for (const auto& declaration : element.declarations)
            if (!declaration.used && !knownUri(declaration.uri))
                return false;
    return true;
}

bool white(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/// Rewrites a text in place, front to back: what it keeps is moved down over what it drops, so it must never
/// look behind where it has read.
class InPlace {
public:
    explicit InPlace(std::string& text) : text_(text) {}
    ~InPlace()
    {
        keep(text_.size());
        text_.resize(written_);
    }
    InPlace(const InPlace&) = delete;
    InPlace& operator=(const InPlace&) = delete;

    std::size_t read() const { return read_; }
    /// Keeps the text up to `to`.
    void keep(std::size_t to)
    {
        if (written_ != read_)
            std::memmove(text_.data() + written_, text_.data() + read_, to - read_);
        written_ += to - read_;
        read_ = to;
    }
    /// Drops the text up to `to`.
    void drop(std::size_t to) { read_ = to; }
    void put(char c) { text_[written_++] = c; }

private:
    std::string& text_;
    std::size_t written_ = 0, read_ = 0;
};

// The three replacements `>\s+<` to `><`, `\s+x:xmptk="[^"]*"` to nothing and `\s+(xmlns:[A-Za-z]+=)` to
// one blank before the declaration, each over the whole text in turn, written out so that a long run of
// whitespace costs its length once and not once per character of it. `\s` is ASCII whitespace, as in a
// pattern without Unicode properties. Invalid UTF-8 is first replaced, and the whole trimmed as text is.
void compactInPlace(std::string& text)
{
    if (!QByteArrayView(text.data(), qsizetype(text.size())).isValidUtf8()) {
        const QByteArray repaired = QString::fromUtf8(text.data(), qsizetype(text.size())).toUtf8();
        text.assign(repaired.constData(), std::size_t(repaired.size()));
    }
    // The whitespace that ends at `at`, reaching no further back than where the rewrite has read.
    const auto runBefore = [&](const InPlace& edit, std::size_t at) {
        auto from = at;
        while (from > edit.read() && white(text[from - 1]))
            --from;
        return from;
    };
    {
        InPlace edit(text);
        for (auto at = text.find('>'); at != std::string::npos; at = text.find('>', at + 1)) {
            auto end = at + 1;
            while (end < text.size() && white(text[end]))
                ++end;
            if (end > at + 1 && end < text.size() && text[end] == '<') {
                edit.keep(at + 1);
                edit.drop(end);
            }
        }
    }
    {
        constexpr std::string_view tool = "x:xmptk=\"";
        InPlace edit(text);
        for (auto at = text.find(tool); at != std::string::npos; at = text.find(tool, at + 1)) {
            const auto from = runBefore(edit, at);
            const auto close = text.find('"', at + tool.size());
            if (close == std::string::npos)
                break;
            if (from < at) {
                edit.keep(from);
                edit.drop(close + 1);
                at = close;
            }
        }
    }
    {
        constexpr std::string_view prefix = "xmlns:";
        InPlace edit(text);
        for (auto at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
            auto after = at + prefix.size();
            while (after < text.size() && std::isalpha(static_cast<unsigned char>(text[after])))
                ++after;
            const auto from = runBefore(edit, at);
            if (from < at && after > at + prefix.size() && after < text.size() && text[after] == '=') {
                edit.keep(from);
                edit.put(' ');
                edit.drop(at);
            }
        }
    }
    // What starts and ends in a plain character needs no decoding to be trimmed.
    const auto plain = [](char c) { return static_cast<unsigned char>(c) < 0x80 && !white(c); };
    if (text.empty() || !plain(text.front()) || !plain(text.back())) {
        const QByteArray trimmed = QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed().toUtf8();
        text.assign(trimmed.constData(), std::size_t(trimmed.size()));
    }
}

} // namespace

std::span<const Namespace> keptNamespaces()
{
    return kept;
}

Outcome filter(ByteView packet)
{
    const std::string_view text{reinterpret_cast<const char*>(packet.data()), packet.size()};
    Reader reader{text};
    if (packet.empty() || !reader.read())
        return {Outcome::Kind::removed, {}};
    const auto& elements = reader.elements();
    std::vector<int> rdfs;
    if (isRdf(elements[0], "RDF")) {
        rdfs.push_back(0);
    } else if (elements[0].uri == metaUri) {
        for (const int child : elements[0].children)
            if (isRdf(elements[std::size_t(child)], "RDF"))
                rdfs.push_back(child);
    }
    if (rdfs.empty())
        return {Outcome::Kind::removed, {}};

    std::vector<Property> remembered;
    std::vector<int> descriptions;
    int discarded = 0;
    bool bookkeeping = false; // properties of the image library's own, which go in a rebuilt packet
    const auto consider = [&](std::string_view uri, std::string_view local, const Attribute* attribute, int element) {
        if (uri == imageLibraryNamespace) {
            bookkeeping = true;
            return;
        }
        const auto* space = keptNamespace(uri);
        if (!space) {
            ++discarded;
            return;
        }
        remembered.push_back({space, local, attribute, element});
    };
    for (const int rdf : rdfs) {
        for (const int node : elements[std::size_t(rdf)].children) {
            const auto& description = elements[std::size_t(node)];
            if (!isRdf(description, "Description")) {
                ++discarded; // a typed node: nothing kept lives there
                continue;
            }
            descriptions.push_back(node);
            for (const auto& attribute : description.attributes) {
                if (attribute.uri == xmlUri
                    || (attribute.uri == rdfUri
                        && (attribute.local == "about" || attribute.local == "ID" || attribute.local == "nodeID")))
                    continue;
                consider(attribute.uri, attribute.local, &attribute, -1);
            }
            for (const int child : description.children)
                consider(elements[std::size_t(child)].uri, elements[std::size_t(child)].local, nullptr, child);
        }
    }
    if (remembered.empty())
        return {Outcome::Kind::removed, {}};
    keepLastOfEach(remembered);
    if (discarded == 0 && !bookkeeping && onlyWrapperAndProperties(reader, descriptions, remembered))
        return {Outcome::Kind::unchanged, {}};
    auto rebuilt = rebuild(reader, remembered);
    compactInPlace(rebuilt);
    return {Outcome::Kind::rewritten, QByteArray(rebuilt.data(), qsizetype(rebuilt.size()))};
}

std::optional<QByteArray> filterKeepingLength(ByteView packet)
{
    const auto length = Bytes::size(packet);
    auto outcome = filter(packet);
    if (outcome.kind == Outcome::Kind::unchanged)
        return std::nullopt;
    if (outcome.kind == Outcome::Kind::rewritten && outcome.bytes.size() <= length) {
        outcome.bytes.append(QByteArray(qsizetype(length - outcome.bytes.size()), ' '));
        return outcome.bytes;
    }
    return emptyPacket(length);
}

QByteArray compact(ByteView serialized)
{
    std::string text(reinterpret_cast<const char*>(serialized.data()), serialized.size());
    compactInPlace(text);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QByteArray emptyPacket(std::int64_t length)
{
    const auto fixed = std::int64_t(head.size() + tail.size());
    if (length < fixed)
        return QByteArray(qsizetype(std::max<std::int64_t>(length, 0)), ' ');
    QByteArray packet(head.data(), qsizetype(head.size()));
    packet.append(QByteArray(qsizetype(length - fixed), ' '));
    packet.append(tail.data(), qsizetype(tail.size()));
    return packet;
}

} // namespace plivok::XMPFilter
