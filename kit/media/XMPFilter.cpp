#include "kit/media/XMPFilter.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace plivok::XMPFilter {

namespace {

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

constexpr std::string_view rdfUri = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr std::string_view metaUri = "adobe:ns:meta/";
constexpr std::string_view xmlUri = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view head = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                                  "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
constexpr std::string_view tail = "<?xpacket end=\"w\"?>";
constexpr std::size_t deepest = 64; // XMP structures nest a few levels; nothing real comes near this

const Namespace* keptNamespace(std::string_view uri)
{
    for (const auto& space : kept)
        if (space.uri == uri)
            return &space;
    return nullptr;
}

struct Attribute {
    std::string_view prefix;
    std::string_view local;
    std::string_view value; // raw, as written between the quotes
    char quote = '"';
};

struct Element {
    std::string_view prefix;
    std::string_view local;
    std::size_t begin = 0;   // the '<' of the start tag
    std::size_t nameEnd = 0; // just after the name in the start tag
    std::size_t end = 0;     // just after the end tag
    int parent = -1;
    std::vector<Attribute> attributes;
    std::vector<Attribute> declarations; // prefix "" is the default namespace
    std::vector<int> children;
};

/// Well-formed XML or nothing. Refuses document types, unknown entities and deep nesting.
class Reader {
public:
    explicit Reader(std::string_view text) : s_(text) {}

    bool read()
    {
        if (s_.starts_with("\xEF\xBB\xBF"))
            pos_ = 3;
        std::vector<int> open;
        bool rootSeen = false;
        while (pos_ < s_.size()) {
            if (s_[pos_] != '<') {
                const auto next = std::min(s_.find('<', pos_), s_.size());
                const auto text = s_.substr(pos_, next - pos_);
                if (open.empty() ? !blank(text) : !validText(text))
                    return false;
                pos_ = next;
                continue;
            }
            if (skip("<?", "?>") || skip("<!--", "-->"))
                continue;
            if (s_.substr(pos_).starts_with("<![CDATA[")) {
                if (open.empty() || !skip("<![CDATA[", "]]>"))
                    return false;
                continue;
            }
            if (s_.substr(pos_).starts_with("<!"))
                return false; // a document type, and with it entities: never
            if (s_.substr(pos_).starts_with("</")) {
                if (open.empty() || !endTag(elements_[std::size_t(open.back())]))
                    return false;
                open.pop_back();
                continue;
            }
            if (open.empty() && rootSeen)
                return false;
            if (open.size() >= deepest)
                return false;
            bool empty = false;
            const int index = startTag(open.empty() ? -1 : open.back(), empty);
            if (index < 0)
                return false;
            rootSeen = true;
            if (!empty)
                open.push_back(index);
        }
        return !broken_ && rootSeen && open.empty() && resolveAll();
    }

    const std::vector<Element>& elements() const { return elements_; }
    std::string_view text() const { return s_; }

    /// The namespace bound to `prefix` in the scope of element `index` (including its own declarations).
    std::optional<std::string_view> resolve(int index, std::string_view prefix, int stopAt = -1) const
    {
        if (prefix == "xml")
            return xmlUri;
        for (int at = index; at >= 0 && at != stopAt; at = elements_[std::size_t(at)].parent)
            for (const auto& declaration : elements_[std::size_t(at)].declarations)
                if (declaration.prefix == prefix)
                    return declaration.value;
        return std::nullopt;
    }

    std::string_view uriOf(int index) const
    {
        const auto& element = elements_[std::size_t(index)];
        return resolve(index, element.prefix).value_or(std::string_view{});
    }

    std::string_view uriOf(int index, const Attribute& attribute) const
    {
        if (attribute.prefix.empty())
            return {};
        return resolve(index, attribute.prefix).value_or(std::string_view{});
    }

private:
    static bool blank(std::string_view text)
    {
        return std::all_of(text.begin(), text.end(),
                           [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; });
    }

    static bool nameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
    static bool nameChar(unsigned char c)
    {
        return nameStart(c) || std::isdigit(c) || c == '-' || c == '.' || c == ':';
    }
    static bool space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    static bool validText(std::string_view text)
    {
        for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
            const auto end = text.find(';', at);
            if (end == std::string_view::npos)
                return false;
            const auto name = text.substr(at + 1, end - at - 1);
            if (name == "lt" || name == "gt" || name == "amp" || name == "quot" || name == "apos")
                continue;
            if (name.size() >= 2 && name[0] == '#') {
                const bool hex = name[1] == 'x';
                const auto digits = name.substr(hex ? 2 : 1);
                if (!digits.empty() && digits.size() <= 8
                    && std::all_of(digits.begin(), digits.end(),
                                   [hex](unsigned char c) { return hex ? std::isxdigit(c) : std::isdigit(c); }))
                    continue;
            }
            return false;
        }
        return true;
    }

    bool skip(std::string_view open, std::string_view close)
    {
        if (!s_.substr(pos_).starts_with(open))
            return false;
        const auto end = s_.find(close, pos_ + open.size());
        if (end == std::string_view::npos) {
            pos_ = s_.size();
            broken_ = true;
            return true;
        }
        pos_ = end + close.size();
        return true;
    }

    void skipSpace()
    {
        while (pos_ < s_.size() && space(s_[pos_]))
            ++pos_;
    }

    bool name(std::string_view& prefix, std::string_view& local)
    {
        const auto start = pos_;
        if (pos_ >= s_.size() || !nameStart(static_cast<unsigned char>(s_[pos_])))
            return false;
        while (pos_ < s_.size() && nameChar(static_cast<unsigned char>(s_[pos_])))
            ++pos_;
        const auto whole = s_.substr(start, pos_ - start);
        const auto colon = whole.find(':');
        if (colon == std::string_view::npos) {
            prefix = {};
            local = whole;
            return true;
        }
        prefix = whole.substr(0, colon);
        local = whole.substr(colon + 1);
        return !prefix.empty() && !local.empty() && local.find(':') == std::string_view::npos;
    }

    int startTag(int parent, bool& empty)
    {
        Element element;
        element.begin = pos_;
        element.parent = parent;
        ++pos_;
        if (!name(element.prefix, element.local))
            return -1;
        element.nameEnd = pos_;
        while (true) {
            const auto before = pos_;
            skipSpace();
            if (pos_ >= s_.size())
                return -1;
            if (s_.substr(pos_).starts_with("/>")) {
                pos_ += 2;
                empty = true;
                element.end = pos_;
                break;
            }
            if (s_[pos_] == '>') {
                ++pos_;
                break;
            }
            if (pos_ == before)
                return -1; // attributes are separated by blanks
            Attribute attribute;
            if (!name(attribute.prefix, attribute.local))
                return -1;
            skipSpace();
            if (pos_ >= s_.size() || s_[pos_] != '=')
                return -1;
            ++pos_;
            skipSpace();
            if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\''))
                return -1;
            attribute.quote = s_[pos_];
            const auto close = s_.find(attribute.quote, pos_ + 1);
            if (close == std::string_view::npos)
                return -1;
            attribute.value = s_.substr(pos_ + 1, close - pos_ - 1);
            if (attribute.value.find('<') != std::string_view::npos || !validText(attribute.value))
                return -1;
            pos_ = close + 1;
            if (attribute.prefix.empty() && attribute.local == "xmlns")
                element.declarations.push_back({{}, {}, attribute.value, attribute.quote});
            else if (attribute.prefix == "xmlns")
                element.declarations.push_back({attribute.local, {}, attribute.value, attribute.quote});
            else
                element.attributes.push_back(attribute);
        }
        const int index = int(elements_.size());
        if (parent >= 0)
            elements_[std::size_t(parent)].children.push_back(index);
        elements_.push_back(std::move(element));
        return index;
    }

    bool endTag(Element& element)
    {
        pos_ += 2;
        std::string_view prefix, local;
        if (!name(prefix, local) || prefix != element.prefix || local != element.local)
            return false;
        skipSpace();
        if (pos_ >= s_.size() || s_[pos_] != '>')
            return false;
        ++pos_;
        element.end = pos_;
        return true;
    }

    // Every prefix in use must be bound; an unbound one makes the packet unreadable.
    bool resolveAll() const
    {
        for (int i = 0; i < int(elements_.size()); ++i) {
            const auto& element = elements_[std::size_t(i)];
            if (!element.prefix.empty() && !resolve(i, element.prefix))
                return false;
            for (const auto& attribute : element.attributes)
                if (!attribute.prefix.empty() && !resolve(i, attribute.prefix))
                    return false;
        }
        return true;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    bool broken_ = false;
    std::vector<Element> elements_;
};

/// One property that stays: an attribute of a description, or a whole property element.
struct Property {
    const Namespace* space = nullptr;
    std::string_view local;
    const Attribute* attribute = nullptr;
    int element = -1;
};

bool isRdf(const Reader& reader, int index, std::string_view local)
{
    return reader.elements()[std::size_t(index)].local == local && reader.uriOf(index) == rdfUri;
}

// The declarations a copied property element needs so that its prefixes mean what they meant in the source.
std::string declarationsFor(const Reader& reader, int root, const std::vector<Namespace>& context)
{
    const auto& elements = reader.elements();
    const int outside = elements[std::size_t(root)].parent;
    std::vector<std::string_view> needed;
    std::vector<int> pending{root};
    while (!pending.empty()) {
        const int at = pending.back();
        pending.pop_back();
        const auto& element = elements[std::size_t(at)];
        std::vector<std::string_view> prefixes{element.prefix};
        for (const auto& attribute : element.attributes)
            if (!attribute.prefix.empty())
                prefixes.push_back(attribute.prefix);
        for (const auto prefix : prefixes)
            if (prefix != "xml" && !reader.resolve(at, prefix, outside)
                && std::find(needed.begin(), needed.end(), prefix) == needed.end())
                needed.push_back(prefix);
        pending.insert(pending.end(), element.children.begin(), element.children.end());
    }
    std::string declarations;
    for (const auto prefix : needed) {
        const auto uri = reader.resolve(outside, prefix);
        if (!uri)
            continue; // an unprefixed element with no default namespace anywhere
        const bool same = std::any_of(context.begin(), context.end(), [&](const Namespace& bound) {
            return bound.prefix == prefix && bound.uri == *uri;
        });
        if (same)
            continue;
        declarations += prefix.empty() ? " xmlns=\"" : " xmlns:" + std::string(prefix) + "=\"";
        declarations += *uri;
        declarations += '"';
    }
    return declarations;
}

QByteArray rebuild(const Reader& reader, const std::vector<Property>& properties)
{
    std::vector<Namespace> context{{metaUri, "x"}, {rdfUri, "rdf"}};
    for (const auto& property : properties)
        if (std::none_of(context.begin(), context.end(),
                         [&](const Namespace& bound) { return bound.uri == property.space->uri; }))
            context.push_back(*property.space);

    std::string out = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"";
    out += rdfUri;
    out += "\"><rdf:Description rdf:about=\"\"";
    for (std::size_t i = 2; i < context.size(); ++i)
        out += " xmlns:" + std::string(context[i].prefix) + "=\"" + std::string(context[i].uri) + "\"";
    for (const auto& property : properties) {
        if (!property.attribute)
            continue;
        const auto quote = property.attribute->quote;
        out += " " + std::string(property.space->prefix) + ":" + std::string(property.local) + "=" + quote;
        out += property.attribute->value;
        out += quote;
    }
    std::string children;
    for (const auto& property : properties) {
        if (property.attribute)
            continue;
        const auto& element = reader.elements()[std::size_t(property.element)];
        const auto text = reader.text();
        children += text.substr(element.begin, element.nameEnd - element.begin);
        children += declarationsFor(reader, property.element, context);
        children += text.substr(element.nameEnd, element.end - element.nameEnd);
    }
    if (children.empty())
        out += "/>";
    else
        out += ">" + children + "</rdf:Description>";
    out += "</rdf:RDF></x:xmpmeta>";
    out += tail;
    return QByteArray(out.data(), qsizetype(out.size()));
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
    int rdf = -1;
    if (isRdf(reader, 0, "RDF")) {
        rdf = 0;
    } else if (reader.uriOf(0) == metaUri) {
        for (const int child : elements[0].children)
            if (isRdf(reader, child, "RDF")) {
                rdf = child;
                break;
            }
    }
    if (rdf < 0)
        return {Outcome::Kind::removed, {}};

    std::vector<Property> remembered;
    int discarded = 0;
    const auto consider = [&](std::string_view uri, std::string_view local, const Attribute* attribute, int element) {
        if (uri == imageLibraryNamespace)
            return;
        const auto* space = keptNamespace(uri);
        if (!space) {
            ++discarded;
            return;
        }
        const Property property{space, local, attribute, element};
        // Setting a property twice keeps the later value.
        const auto same = std::find_if(remembered.begin(), remembered.end(), [&](const Property& other) {
            return other.space == space && other.local == local;
        });
        if (same != remembered.end())
            *same = property;
        else
            remembered.push_back(property);
    };
    for (const int node : elements[std::size_t(rdf)].children) {
        if (!isRdf(reader, node, "Description")) {
            ++discarded; // a typed node: nothing kept lives there
            continue;
        }
        for (const auto& attribute : elements[std::size_t(node)].attributes) {
            const auto uri = reader.uriOf(node, attribute);
            if (uri == xmlUri
                || (uri == rdfUri
                    && (attribute.local == "about" || attribute.local == "ID" || attribute.local == "nodeID")))
                continue;
            consider(uri, attribute.local, &attribute, -1);
        }
        for (const int child : elements[std::size_t(node)].children)
            consider(reader.uriOf(child), elements[std::size_t(child)].local, nullptr, child);
    }
    if (remembered.empty())
        return {Outcome::Kind::removed, {}};
    if (discarded == 0)
        return {Outcome::Kind::unchanged, {}};
    return {Outcome::Kind::rewritten, compact(view(rebuild(reader, remembered)))};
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
    static const QRegularExpression betweenTags{QStringLiteral(">\\s+<")};
    static const QRegularExpression toolName{QStringLiteral("\\s+x:xmptk=\"[^\"]*\"")};
    static const QRegularExpression declaration{QStringLiteral("\\s+(xmlns:[A-Za-z]+=)")};
    auto text = QString::fromUtf8(reinterpret_cast<const char*>(serialized.data()), qsizetype(serialized.size()));
    text.replace(betweenTags, QStringLiteral("><"));
    text.replace(toolName, QString());
    text.replace(declaration, QStringLiteral(" \\1"));
    return text.trimmed().toUtf8();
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
