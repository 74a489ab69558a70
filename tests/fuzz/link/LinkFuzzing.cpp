/*
 * Feeds one input to the decoders of length prefixes, item headers, requests and replies. A
 * WireError while decoding is an ordinary refusal and ends that check quietly. What a decoder
 * accepts is encoded and decoded again and must come out the same, or the process aborts.
 */
#include "tests/fuzz/link/LinkFuzzing.h"

#include "base/X25519.h"
#include "kit/link/Wire.h"
#include "kit/model/FileNames.h"

#include <cstdlib>

namespace plivok::fuzz {

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

const X25519::PrivateKey& macKey()
{
    static const auto key = X25519::PrivateKey::fromRaw(QByteArray(32, 'm'));
    return key;
}

void header(QByteArrayView input)
{
    ItemHeader item;
    try {
        item = Wire::decodeHeader(input);
    } catch (const WireError&) {
        return;
    }
    const QString name = FileNames::safe(item.name);
    require(!name.isEmpty() && !name.contains(u'/') && !name.startsWith(u'.'));
    // The limit counts UTF-8 bytes, not characters: a name of 100 "ł" takes 200.
    require(name.toUtf8().size() <= FileNames::maxBytes);
    try {
        const QByteArray framed = Wire::header(item);
        // The four-byte prefix counts only what follows it: a frame of 104 bytes must announce
        // 100.
        require(Wire::headerLength(framed.first(4)) == framed.size() - 4);
        require(Wire::decodeHeader(framed.sliced(4)) == item);
    } catch (const WireError& error) {
        // A header that was read may still be too large once written again; no other WireError is
        // accepted here.
        require(error.which() == WireError::Case::headerTooLarge);
    }
}

void request(QByteArrayView input)
{
    PlivRequest request;
    try {
        request = Wire::decodeRequest(input);
    } catch (const WireError&) {
        return;
    }
    require(Wire::decodeRequest(Json::encode(request)) == request);
    (void)request.agentKind();
    const QByteArray peer(32, 'p');
    (void)request.hasValidSyncProof(macKey(), "pairing");
    (void)request.hasValidAccountProof(macKey(), "pairing");
    (void)request.hasValidSessionProof(macKey(), peer, "pairing");
}

void reply(QByteArrayView input)
{
    PlivResponse response;
    try {
        response = Wire::decodeReply(input);
    } catch (const WireError&) {
        return;
    }
    // An unknown tool reads as none and is written as nothing, which reads back as the default tool, so
    // a reply is compared by what it writes.
    const QByteArray written = Json::encode(response);
    require(Json::encode(Wire::decodeReply(written)) == written);
    (void)response.agentList();
}

} // namespace

void linkWire(QByteArrayView input)
{
    // first(4) and sliced(4) need at least four bytes, so shorter input skips the prefix checks.
    if (input.size() >= 4) {
        try {
            (void)Wire::headerLength(input.first(4));
        } catch (const WireError&) {
        }
        try {
            (void)Wire::replyLength(input.first(4));
        } catch (const WireError&) {
        }
        header(input.sliced(4));
    }
    // The header is read from the first byte too, so input without a prefix also reaches the
    // decoder: ten bytes are tried as six, then as ten.
    header(input);
    request(input);
    reply(input);
}

} // namespace plivok::fuzz
