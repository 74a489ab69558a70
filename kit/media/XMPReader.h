#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// The XML reader under the XMP filter, for the filter's own files alone. It accepts only XML the filter can
// judge safely, and records where each element lies in the text, so that kept properties can be copied from
// the source as written.
namespace plivok::XMPFilter::detail {

inline constexpr std::string_view rdfUri = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
inline constexpr std::string_view metaUri = "adobe:ns:meta/";
inline constexpr std::string_view xmlUri = "http://www.w3.org/XML/1998/namespace";

struct Declaration {
    std::string_view prefix; // "" is the default namespace
    std::string_view uri;
    char quote = '"';
    bool used = false; // some element or attribute in its scope takes its prefix
};

struct Attribute {
    std::string_view prefix;
    std::string_view local;
    std::string_view value; // raw, as written between the quotes
    char quote = '"';
    std::string_view uri; // empty for an attribute without a prefix
    int declaredAt = -1;  // the element whose declaration binds the prefix, or -1
};

struct Element {
    std::string_view prefix;
    std::string_view local;
    std::size_t begin = 0; // the '<' of the start tag
    std::size_t end = 0;   // just after the end tag
    int parent = -1;
    int last = -1; // the last element inside it; its descendants are the indices between
    bool selfClosed = false;
    bool text = false; // holds text that is not blank, or a CDATA section, beside its elements
    std::string_view uri;
    int declaredAt = -1;
    std::vector<Attribute> attributes;
    std::vector<Declaration> declarations;
    std::vector<int> children;
    std::size_t contentBegin = 0; // just after its start tag
    std::size_t contentEnd = 0;   // at its end tag
};

/// Well-formed XML or nothing. Refuses document types, unknown entities, unbound prefixes and deep nesting.
/// Every name is bound to its namespace as it is read, so the whole reading is one pass. Notes whether the
/// document holds anything an XMP packet's wrapper does not: a comment, a processing instruction other than
/// the packet's own marks.
class Reader {
public:
    explicit Reader(std::string_view text) : s_(text) {}

    bool read();

    const std::vector<Element>& elements() const { return elements_; }
    std::string_view text() const { return s_; }
    /// Something besides elements, text and the packet's marks: a comment or another instruction.
    bool extra() const { return extra_; }
    /// Comments and instructions inside the root, in order.
    const std::vector<std::pair<std::size_t, std::size_t>>& skipped() const { return skipped_; }

private:
    bool starts(std::string_view what) const { return s_.substr(pos_).starts_with(what); }

    // False when the close never comes.
    bool skip(std::string_view open, std::string_view close);
    void skipSpace();
    bool name(std::string_view& prefix, std::string_view& local);
    /// Binds a prefix as the scope stands now; false when it is unbound. No prefix means the default
    /// namespace for an element and no namespace for an attribute.
    bool bind(std::string_view prefix, bool element, std::string_view& uri, int& declaredAt);
    int startTag(int parent);
    bool endTag(int index);
    // The element's declarations go out of scope.
    void close(int index);

    std::string_view s_;
    std::size_t pos_ = 0;
    bool extra_ = false;
    std::vector<Element> elements_;
    std::vector<std::pair<std::size_t, std::size_t>> skipped_;
    // The binding found last, valid while no declaration came or went.
    const std::pair<int, int>* cached_ = nullptr;
    std::string_view cachedPrefix_;
    std::uint64_t version_ = 0, cachedVersion_ = 0;
    std::unordered_map<std::string_view, std::vector<std::pair<int, int>>> scope_;
};

} // namespace plivok::XMPFilter::detail
