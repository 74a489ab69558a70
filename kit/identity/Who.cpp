/*
 * Builds the statements by which a person key vouches for a device or for a move to a new key, and
 * carries the resulting proofs to and from JSON. A proof takes one of two forms, a signed card
 * with its signature or a compact short form, and the reader refuses a mixture of them. Reading
 * checks shape and size only; no signature is verified here. Whoever verifies one must rebuild
 * exactly the bytes that the statement functions produce.
 */
#include "kit/identity/Who.h"

#include "kit/identity/CardJson.h"
#include "kit/identity/Handle.h"
#include "kit/identity/PersonIdentity.h"
#include "kit/identity/SigningLabel.h"

namespace plivok {

// The former key signs, not the new one: only its holder can say where the person went. The new
// key is signed but not stored in the result, so a verifier has to supply it.
Who::Moved Who::Moved::make(const PersonIdentity& from, const Key32& to)
{
    const Key32 old = from.publicKey();
    return {bytesOf(old).toByteArray(), from.signature(SigningLabel::moved, statement(bytesOf(old), bytesOf(to)))};
}

QByteArray Who::Moved::statement(QByteArrayView old, QByteArrayView to)
{
    QByteArray bytes = old.toByteArray();
    bytes.append(to);
    return bytes;
}

// The keys and the birth value have fixed widths and need no separator. The zero byte parts the
// two texts of free length, so server "a" with box "bc" differs from server "ab" with box "c". It
// is written even when both are absent, and an absent text gives the same bytes as an empty one.
QByteArray Who::deviceStatement(QByteArrayView person, std::int64_t born, QByteArrayView pub,
                                const std::optional<UrlText>& server, const std::optional<QString>& box)
{
    QByteArray statement = person.toByteArray();
    appendBigEndian(statement, born);
    statement.append(pub);
    if (server)
        statement.append(server->text().toUtf8());
    statement.append('\0');
    if (box)
        statement.append(box->toUtf8());
    return statement;
}

// The short form is 32 bytes of person key, 8 of birth value and 64 of signature, 104 in all. The
// device key, server and box are signed but not included, so a verifier must take them from
// elsewhere, unchanged.
Who Who::make(const PersonIdentity& person, const Key32& pub, const std::optional<UrlText>& server,
              const std::optional<QString>& box, std::optional<QString> handle, std::optional<QByteArray> proof)
{
    const Key32 key = person.publicKey();
    QByteArray form = bytesOf(key).toByteArray();
    appendBigEndian(form, person.born());
    form.append(person.signature(SigningLabel::device,
                                 deviceStatement(bytesOf(key), person.born(), bytesOf(pub), server, box)));
    Who who;
    who.shortForm = std::move(form);
    who.handle = std::move(handle);
    who.proof = std::move(proof);
    return who;
}

Who Who::full(QByteArray card, QByteArray sig, std::optional<QByteArray> proof, std::optional<Moved> moved)
{
    Who who;
    who.card = std::move(card);
    who.sig = std::move(sig);
    who.proof = std::move(proof);
    who.moved = std::move(moved);
    return who;
}

Who::Moved Json::Codec<Who::Moved>::read(const Value& value, Reader& reader)
{
    if (!value.is_object())
        reader.fail(JsonError::Case::wrongType, QStringLiteral("expected an object"));
    const QString old = CardJson::text(CardJson::required(value, "old", reader), reader);
    const QString sig = CardJson::text(CardJson::required(value, "sig", reader), reader);
    return {CardJson::strictBytes(old, 32, reader), CardJson::strictBytes(sig, 64, reader)};
}

Json::Value Json::Codec<Who::Moved>::write(const Who::Moved& moved, const Writer&)
{
    Value object = Value::object();
    object["old"] = Base64Url::encode(moved.old).toStdString();
    object["sig"] = Base64Url::encode(moved.sig).toStdString();
    return object;
}

Who Json::Codec<Who>::read(const Value& value, Reader& reader)
{
    using CardJson::member;
    if (!value.is_object())
        reader.fail(JsonError::Case::wrongType, QStringLiteral("expected an object"));
    Who who;
    if (const Value* proof = member(value, "proof"))
        who.proof = CardJson::strictBytes(CardJson::text(*proof, reader), 72, reader);

    if (const Value* card = member(value, "card")) {
        // Members of the short form beside a card make it unclear which form is meant, so the
        // whole proof is refused.
        if (CardJson::contains(value, "s") || CardJson::contains(value, "handle"))
            CardJson::refuse(reader);
        // The card stays as the decoded bytes, since the signature covers bytes and not parsed
        // content. The code below relies on refuse() not returning, as it reads the decoded value
        // at once.
        const auto bytes = Base64Url::decode(CardJson::text(*card, reader));
        if (!bytes || bytes->size() > Who::maxCardBytes)
            CardJson::refuse(reader);
        who.card = *bytes;
        who.sig = CardJson::strictBytes(CardJson::text(CardJson::required(value, "sig", reader), reader), 64, reader);
        if (const Value* moved = member(value, "moved"))
            who.moved = Codec<Who::Moved>::read(*moved, reader);
        return who;
    }

    if (CardJson::contains(value, "sig") || CardJson::contains(value, "moved"))
        CardJson::refuse(reader);
    who.shortForm =
        CardJson::strictBytes(CardJson::text(CardJson::required(value, "s", reader), reader), Who::shortSize, reader);
    // A handle that is not in normal form is dropped, and the proof is still read without it. A
    // handle that is not text goes to the reader as an error.
    if (const Value* handle = member(value, "handle")) {
        const QString text = CardJson::text(*handle, reader);
        if (Handle::isNormal(text))
            who.handle = text;
    }
    return who;
}

Json::Value Json::Codec<Who>::write(const Who& who, const Writer& writer)
{
    Value object = Value::object();
    // The full form wins when both are set. A card without its signature is not written, because
    // read() would refuse it.
    if (who.card && who.sig) {
        object["card"] = Base64Url::encode(*who.card).toStdString();
        object["sig"] = Base64Url::encode(*who.sig).toStdString();
        if (who.moved)
            object["moved"] = Codec<Who::Moved>::write(*who.moved, writer);
    } else if (who.shortForm) {
        object["s"] = Base64Url::encode(*who.shortForm).toStdString();
        if (who.handle)
            object["handle"] = who.handle->toStdString();
    }
    if (who.proof)
        object["proof"] = Base64Url::encode(*who.proof).toStdString();
    return object;
}

} // namespace plivok
