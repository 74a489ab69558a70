/*
 * Parses a packet in one forward pass into a flat vector of elements, which refer to each other by
 * index and to the text by offsets and views. Reader::read looks at each '<' to choose between
 * instruction, comment, CDATA, end tag and start tag, and keeps the indices of the open elements
 * on a stack. startTag and endTag maintain the scope map from prefix to its stack of declarations,
 * and bind resolves names against it while the scope is current. The first violation returns false
 * up the chain, and nothing is rolled back, so the elements mean something only after read has
 * returned true.
 */
#include "kit/media/XMPReader.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace plivok::XMPFilter::detail {

namespace {

constexpr std::string_view bom = "\xEF\xBB\xBF";
constexpr std::string_view packetId = "W5M0MpCehiHzreSzNTczkc9d";
constexpr std::size_t deepest = 64; // XMP structures nest a few levels; nothing real comes near this

bool space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Empty text is blank, and a NUL byte counts as blank too, so zero fill around the root does not
// make read fail.
bool blank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return space(c) || c == '\0'; });
}

// Takes an unsigned char because plain char may be signed, and the test for 0x80 and above would
// then miss the bytes of multi-byte UTF-8 characters.
bool nameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}
// The colon is let through here so that name() can take the whole qualified name in one run and
// split it afterwards.
bool nameChar(unsigned char c)
{
    return nameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
}

// Checks that each '&' starts a reference that is accepted, without expanding it: the text stays
// raw. "&amp;" and "&#x1F;" pass, while "&nbsp;", "&#;" and a '&' with no later ';' fail.
bool validText(std::string_view text)
{
    for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
        const auto end = text.find(';', at);
        if (end == std::string_view::npos)
            return false;
        const auto name = text.substr(at + 1, end - at - 1);
        if (name == "lt" || name == "gt" || name == "amp" || name == "quot" || name == "apos")
            continue;
        if (name.size() >= 2 && name[0] == '#') {
            // For "#x1F" the digits are "1F" and are tested as hexadecimal; for "#31" they are
            // "31" and are tested as decimal.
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

/// The pseudo-attributes of an instruction's body after its target, in order, or none when they are
/// not written as such.
std::optional<std::vector<std::pair<std::string_view, std::string_view>>> pseudoAttributes(std::string_view body,
                                                                                           std::string_view target)
{
    // A blank must follow the target, so neither "xpacket" alone nor a longer word that begins
    // with it matches.
    if (!body.starts_with(target) || body.size() == target.size() || !space(body[target.size()]))
        return std::nullopt;
    std::vector<std::pair<std::string_view, std::string_view>> found;
    std::size_t at = target.size();
    while (true) {
        while (at < body.size() && space(body[at]))
            ++at;
        if (at == body.size())
            return found;
        // The key is everything up to '=', and the quote must come straight after it. With the
        // body xpacket end="w" the result is the single pair end, w.
        const auto equals = body.find('=', at);
        if (equals == std::string_view::npos || equals + 1 >= body.size()
            || (body[equals + 1] != '"' && body[equals + 1] != '\''))
            return std::nullopt;
        const auto close = body.find(body[equals + 1], equals + 2);
        if (close == std::string_view::npos)
            return std::nullopt;
        found.emplace_back(body.substr(at, equals - at), body.substr(equals + 2, close - equals - 2));
        at = close + 1;
        // Two pairs written without a blank between them make the whole body unreadable.
        if (at < body.size() && !space(body[at]))
            return std::nullopt;
    }
}

// Accepts exactly two pairs, begin before id; another order or a third pair means that the
// instruction is not the opening mark, and read then reports it through extra_.
bool packetBegin(std::string_view body)
{
    const auto found = pseudoAttributes(body, "xpacket");
    return found && found->size() == 2 && (*found)[0].first == "begin"
           && ((*found)[0].second.empty() || (*found)[0].second == bom) && (*found)[1].first == "id"
           && (*found)[1].second == packetId;
}

bool packetEnd(std::string_view body)
{
    const auto found = pseudoAttributes(body, "xpacket");
    return found && found->size() == 1 && (*found)[0].first == "end"
           && ((*found)[0].second == "w" || (*found)[0].second == "r");
}

} // namespace

// Runs once per Reader, since it resets none of its state on entry.
bool Reader::read()
{
    if (s_.starts_with(bom))
        pos_ = bom.size();
    // Each element has a '<' of its own; most have two.
    elements_.reserve(std::size_t(std::count(s_.begin(), s_.end(), '<')) / 2 + 1);
    // Holds indices, not pointers, because elements_ may move its contents when it grows.
    std::vector<int> open;
    bool rootSeen = false;
    bool beginSeen = false;
    while (pos_ < s_.size()) {
        if (s_[pos_] != '<') {
            const auto next = std::min(s_.find('<', pos_), s_.size());
            const auto text = s_.substr(pos_, next - pos_);
            // Outside the root blanks alone are allowed; inside an element the text may be
            // anything whose references are valid.
            if (open.empty() ? !blank(text) : !validText(text))
                return false;
            if (!open.empty()) {
                auto& element = elements_[std::size_t(open.back())];
                // Text comes in pieces between child tags, so the flag is accumulated: one piece
                // that is not blank sets it for good.
                element.text = element.text || !blank(text);
            }
            pos_ = next;
            continue;
        }
        const char after = pos_ + 1 < s_.size() ? s_[pos_ + 1] : '\0';
        if (after == '?') {
            const auto start = pos_;
            if (!skip("<?", "?>"))
                return false;
            // Cuts off the two characters of "<?" and the two of "?>": for "<?a?>" five characters
            // were passed, and the body is the one left.
            const auto body = s_.substr(start + 2, pos_ - start - 4);
            // Only the packet's opening mark before the root and its closing mark after it belong.
            const bool mark = open.empty() && (rootSeen ? packetEnd(body) : !beginSeen && packetBegin(body));
            beginSeen = beginSeen || (!rootSeen && mark);
            extra_ = extra_ || !mark;
            if (!open.empty())
                skipped_.emplace_back(start, pos_);
            continue;
        }
        if (after == '!' && starts("<!--")) {
            const auto start = pos_;
            if (!skip("<!--", "-->"))
                return false;
            extra_ = true;
            if (!open.empty())
                skipped_.emplace_back(start, pos_);
            continue;
        }
        if (after == '!' && starts("<![CDATA[")) {
            if (open.empty() || !skip("<![CDATA[", "]]>"))
                return false;
            // Set without looking at the content, so even an empty CDATA section counts as text.
            elements_[std::size_t(open.back())].text = true;
            continue;
        }
        if (after == '!')
            return false; // a document type, and with it entities: never
        if (after == '/') {
            if (open.empty() || !endTag(open.back()))
                return false;
            open.pop_back();
            continue;
        }
        // A second root element is refused.
        if (open.empty() && rootSeen)
            return false;
        // With 64 elements open, one more is refused even if it closes itself.
        if (open.size() >= deepest)
            return false;
        const int index = startTag(open.empty() ? -1 : open.back());
        if (index < 0)
            return false;
        rootSeen = true;
        // A self-closed element was already closed by startTag and gets no end tag, so it must not
        // go on the stack.
        if (!elements_[std::size_t(index)].selfClosed)
            open.push_back(index);
    }
    // Fails for text without a root and for elements still open at the end.
    return rootSeen && open.empty();
}

bool Reader::skip(std::string_view open, std::string_view close)
{
    // The search begins after the opening, so the two cannot share characters: "<!-->" is not a
    // complete comment.
    const auto end = s_.find(close, pos_ + open.size());
    if (end == std::string_view::npos)
        return false;
    pos_ = end + close.size();
    return true;
}

void Reader::skipSpace()
{
    while (pos_ < s_.size() && space(s_[pos_]))
        ++pos_;
}

bool Reader::name(std::string_view& prefix, std::string_view& local)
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
    // Refuses ":a", "a:" and "a:b:c", so a name has at most one prefix and no empty half.
    return !prefix.empty() && !local.empty() && local.find(':') == std::string_view::npos;
}

bool Reader::bind(std::string_view prefix, bool element, std::string_view& uri, int& declaredAt)
{
    uri = {};
    declaredAt = -1;
    if (prefix == "xml") {
        uri = xmlUri;
        return true;
    }
    if (prefix.empty() && !element)
        return true;
    // Names in a row mostly share their prefix, and the scope changes only at declarations.
    if (!cached_ || cachedPrefix_ != prefix || cachedVersion_ != version_) {
        const auto found = scope_.find(prefix);
        cached_ = found != scope_.end() && !found->second.empty() ? &found->second.back() : nullptr;
        cachedPrefix_ = prefix;
        cachedVersion_ = version_;
        if (!cached_)
            return prefix.empty();
    }
    const auto [at, which] = *cached_;
    auto& declaration = elements_[std::size_t(at)].declarations[std::size_t(which)];
    declaration.used = true;
    uri = declaration.uri;
    declaredAt = at;
    return true;
}

int Reader::startTag(int parent)
{
    Element element;
    element.begin = pos_;
    element.parent = parent;
    ++pos_;
    if (!name(element.prefix, element.local))
        return -1;
    while (true) {
        const auto before = pos_;
        skipSpace();
        if (pos_ >= s_.size())
            return -1;
        if (starts("/>")) {
            pos_ += 2;
            element.selfClosed = true;
            element.end = pos_;
            break;
        }
        if (s_[pos_] == '>') {
            ++pos_;
            element.contentBegin = pos_;
            break;
        }
        // No blank was skipped since the previous attribute, as in a="1"b="2".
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
        // The value runs to the same quote that opened it, so it may hold the other quote or a '>'
        // without ending the tag.
        const auto close = s_.find(attribute.quote, pos_ + 1);
        if (close == std::string_view::npos)
            return -1;
        attribute.value = s_.substr(pos_ + 1, close - pos_ - 1);
        if (attribute.value.find('<') != std::string_view::npos || !validText(attribute.value))
            return -1;
        pos_ = close + 1;
        if (attribute.prefix.empty() && attribute.local == "xmlns")
            element.declarations.push_back({{}, attribute.value, attribute.quote});
        else if (attribute.prefix == "xmlns")
            element.declarations.push_back({attribute.local, attribute.value, attribute.quote});
        else
            element.attributes.push_back(attribute);
    }
    // The index that the element will have once it is pushed; its declarations enter the scope
    // under it beforehand.
    const int index = int(elements_.size());
    for (std::size_t i = 0; i < element.declarations.size(); ++i) {
        auto& bound = scope_[element.declarations[i].prefix];
        // The innermost declaration of this prefix already belongs to this element. One from an
        // ancestor has a smaller index and is merely shadowed until close pops the new one.
        if (!bound.empty() && bound.back().first == index)
            return -1; // one prefix declared twice on one element
        bound.emplace_back(index, int(i));
        ++version_;
    }
    // The push must come before bind, which looks declarations up through elements_, often in this
    // very element. Binding also waits until the whole tag is read, because a prefix may be used
    // ahead of its declaration, as in <a:b xmlns:a="u">.
    elements_.push_back(std::move(element));
    auto& added = elements_.back();
    if (!bind(added.prefix, true, added.uri, added.declaredAt))
        return -1;
    for (auto& attribute : added.attributes)
        if (!bind(attribute.prefix, false, attribute.uri, attribute.declaredAt))
            return -1;
    if (parent >= 0)
        elements_[std::size_t(parent)].children.push_back(index);
    if (added.selfClosed)
        close(index);
    return index;
}

bool Reader::endTag(int index)
{
    // Still at the '<' of the end tag, so the content excludes the tag itself.
    elements_[std::size_t(index)].contentEnd = pos_;
    pos_ += 2;
    std::string_view prefix, local;
    auto& element = elements_[std::size_t(index)];
    // Compares the names as written: another prefix bound to the same namespace does not close the
    // element.
    if (!name(prefix, local) || prefix != element.prefix || local != element.local)
        return false;
    skipSpace();
    if (pos_ >= s_.size() || s_[pos_] != '>')
        return false;
    ++pos_;
    element.end = pos_;
    close(index);
    return true;
}

void Reader::close(int index)
{
    auto& element = elements_[std::size_t(index)];
    // Elements are numbered in the order of their start tags, so the newest one is the last
    // descendant. If 2 holds just 3, it closes with last = 3; an element without children gets its
    // own index.
    element.last = int(elements_.size()) - 1;
    for (const auto& declaration : element.declarations) {
        scope_[declaration.prefix].pop_back();
        ++version_;
    }
}

} // namespace plivok::XMPFilter::detail
