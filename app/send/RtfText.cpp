/*
 * Extracts the plain text and the PNG and JPEG pictures from RTF in a single pass. A stack of
 * groups mirrors the braces, and each control word changes the group on top. Text bytes collect in
 * `legacy` and are decoded only when the code page changes, a Unicode character comes or the input
 * ends, which keeps the output in document order. Input that breaks off inside a group still
 * yields its text, but not a picture whose group was left open.
 */
#include "app/send/RtfText.h"

#include <QStringDecoder>

#include <optional>

namespace plivok {

namespace {

/// Groups whose content is no text of the document.
bool isHidden(QByteArrayView word)
{
    static const QByteArrayView hidden[] = {"fonttbl",   "colortbl",     "stylesheet", "info",     "listtable",
                                            "header",    "footer",       "pict",       "object",   "themedata",
                                            "datastore", "latentstyles", "generator",  "xmlnstbl", "nonshppict"};
    for (const auto& name : hidden)
        if (word == name)
            return true;
    return false;
}

// The state between one pair of braces. A nested group starts as a copy of its parent, and closing
// it brings the parent's settings back.
struct Group {
    bool hidden = false;
    int skipAfterUnicode = 1;
    bool picture = false;
    /// Inside the copy of a picture kept for readers that cannot show the first.
    bool alternative = false;
    QString pictureType;
    QByteArray hex;
};

// The value of a hex digit in either case, or -1 for any other character, which callers use as the
// test.
int hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<RtfText> RtfText::read(QByteArrayView rtf)
{
    if (!rtf.startsWith("{\\rtf"))
        return std::nullopt;
    RtfText out;
    QByteArray legacy; // bytes of the document's code page, decoded at each change to Unicode
    QStringDecoder decoder("windows-1252");
    // Has to run before anything is added to out.text directly, or the waiting bytes would land
    // after it.
    const auto flush = [&] {
        if (!legacy.isEmpty())
            out.text += decoder.decode(legacy);
        legacy.clear();
    };
    std::vector<Group> stack{Group{}};
    int skip = 0;
    // A character of the text, unless it is one of those that stand in for the last Unicode character.
    const auto put = [&](const Group& group, char c) {
        if (group.hidden)
            return;
        if (skip > 0) {
            --skip;
            return;
        }
        legacy.append(c);
    };
    qsizetype i = 0;
    const qsizetype n = rtf.size();
    while (i < n && !stack.empty()) {
        const char c = rtf[i];
        Group& group = stack.back();
        if (c == '{') {
            stack.push_back(group);
            stack.back().picture = false;
            stack.back().pictureType.clear();
            stack.back().hex.clear();
            ++i;
            continue;
        }
        if (c == '}') {
            // Only a picture marked as PNG or JPEG has a type, so other formats are dropped here.
            // `hex` holds nothing but hex digits, and the bound k + 1 leaves out an odd last one.
            if (group.picture && !group.pictureType.isEmpty()) {
                QByteArray bytes;
                bytes.reserve(group.hex.size() / 2);
                for (qsizetype k = 0; k + 1 < group.hex.size(); k += 2)
                    bytes.append(char(hex(group.hex[k]) * 16 + hex(group.hex[k + 1])));
                if (!bytes.isEmpty())
                    out.pictures.emplace_back(bytes, group.pictureType);
            }
            stack.pop_back();
            ++i;
            continue;
        }
        if (c == '\\') {
            ++i;
            if (i >= n)
                break;
            const char next = rtf[i];
            if (next == '\\' || next == '{' || next == '}') {
                put(group, next);
                ++i;
                continue;
            }
            if (next == '\'') {
                if (i + 2 < n && hex(rtf[i + 1]) >= 0 && hex(rtf[i + 2]) >= 0)
                    put(group, char(hex(rtf[i + 1]) * 16 + hex(rtf[i + 2])));
                i += 3;
                continue;
            }
            // "\*" marks a destination that a reader may ignore, so its text is left out. A
            // "\pict" nested inside is still collected, because `hidden` does not stop pictures.
            if (next == '*') {
                group.hidden = true;
                ++i;
                continue;
            }
            qsizetype start = i;
            while (i < n && ((rtf[i] >= 'a' && rtf[i] <= 'z') || (rtf[i] >= 'A' && rtf[i] <= 'Z')))
                ++i;
            const QByteArrayView word = rtf.sliced(start, i - start);
            std::optional<int> number;
            if (i < n && (rtf[i] == '-' || (rtf[i] >= '0' && rtf[i] <= '9'))) {
                const qsizetype from = i++;
                while (i < n && rtf[i] >= '0' && rtf[i] <= '9')
                    ++i;
                number = rtf.sliced(from, i - from).toInt();
            }
            // One space after a control word only ends it and is not text; a second one would be.
            if (i < n && rtf[i] == ' ')
                ++i;
            if (word.isEmpty()) {
                ++i; // a control symbol such as "\~" or "\-"
                continue;
            }
            // The flag reaches the nested groups through the copy at "{", so a "\pict" in there is
            // not collected and the same picture does not come out twice.
            if (word == "nonshppict") {
                group.alternative = true;
                group.hidden = true;
            } else if (word == "pict") {
                group.picture = !group.alternative;
                group.hidden = true;
            } else if (word == "pngblip" && group.picture) {
                group.pictureType = QStringLiteral("png");
            } else if (word == "jpegblip" && group.picture) {
                group.pictureType = QStringLiteral("jpg");
            } else if (isHidden(word)) {
                group.hidden = true;
            } else if (word == "ansicpg" && number) {
                // The code page of the "\'" escapes that follow, such as 1250 for Polish.
                flush();
                QStringDecoder named(QByteArray("windows-") + QByteArray::number(*number));
                if (named.isValid())
                    decoder = std::move(named);
            } else if (word == "uc" && number) {
                group.skipAfterUnicode = *number;
            } else if (word == "u" && number) {
                if (!group.hidden) {
                    flush();
                    const int value = *number < 0 ? *number + 65536 : *number;
                    out.text += QChar(char16_t(value));
                    skip = group.skipAfterUnicode;
                }
            } else if (!group.hidden && (word == "par" || word == "line" || word == "sect" || word == "row")) {
                // Breaks and tabs join the waiting bytes instead of out.text, so they stay in
                // place among the characters around them.
                legacy.append('\n');
            } else if (!group.hidden && (word == "tab" || word == "cell")) {
                legacy.append('\t');
            }
            continue;
        }
        // Line breaks in the source only wrap it; those of the text come from words such as
        // "\par".
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (group.picture) {
            if (hex(c) >= 0)
                group.hex.append(c);
        } else {
            put(group, c);
        }
        ++i;
    }
    flush();
    return out;
}

} // namespace plivok
