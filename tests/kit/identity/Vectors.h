#pragma once

#include "base/Base64Url.h"
#include "base/Ed25519.h"
#include "base/X25519.h"
#include "kit/identity/KeyBytes.h"
#include "kit/identity/PersonIdentity.h"

#include <QByteArray>
#include <QString>

// Values computed outside this code base with Python's `cryptography` package and its standard library
// (json.dumps with sorted keys and compact separators, hashlib, hmac), from the fixed keys below.
namespace plivok::vectors {

inline QByteArray filled(char byte)
{
    return QByteArray(32, byte);
}

inline QByteArray counting(int first)
{
    QByteArray bytes;
    for (int i = 0; i < 32; ++i)
        bytes.append(char(first + i));
    return bytes;
}

inline QByteArray b64(const char* text)
{
    return *Base64Url::decode(QString::fromLatin1(text));
}

inline Key32 key(const char* text)
{
    return *key32(b64(text));
}

/// Ed25519 seed 0x01, 0x02, ..., 0x20; born 1600000000.
inline PersonIdentity person()
{
    return {Ed25519::PrivateKey::fromSeed(counting(1)), 1'600'000'000};
}
inline constexpr const char* personKey = "ebVWLo_mVPlAeLES6KmLp5AfhTrmlb7X4OORC60ElmQ";

/// X25519 key of 32 bytes 0x40: the phone.
inline X25519::PrivateKey phone()
{
    return X25519::PrivateKey::fromRaw(filled(0x40));
}
inline constexpr const char* phoneKey = "17XoHTNuV4sTuNcG6C0GHjA4yWvOZs3PUNVmuW3buhA";
inline constexpr const char* phoneID = "gLRrqhF_0c0";

/// X25519 key of 32 bytes 0x50: the computer.
inline X25519::PrivateKey computer()
{
    return X25519::PrivateKey::fromRaw(filled(0x50));
}
inline constexpr const char* computerKey = "7zi0q9FLCpGcvmg59hhbl9MmB77jWcbFPBLMdZeGfVk";

inline constexpr const char* box = "AbCdEfGhIjKlMnOpQrStUv";
inline constexpr const char* server = "https://relay.example/pl";

/// The person's card listing the phone, canonical, and its signature.
inline constexpr const char* cardJson =
    R"({"at":1700000000,"born":1600000000,"devices":[{"box":"AbCdEfGhIjKlMnOpQrStUv","kind":"iphone",)"
    R"("pub":"17XoHTNuV4sTuNcG6C0GHjA4yWvOZs3PUNVmuW3buhA","server":"https://relay.example/pl"}],)"
    R"("handle":"zofia","main":"17XoHTNuV4sTuNcG6C0GHjA4yWvOZs3PUNVmuW3buhA","name":"Zofia Ł.",)"
    R"("person":"ebVWLo_mVPlAeLES6KmLp5AfhTrmlb7X4OORC60ElmQ","seq":3,"v":1})";
inline constexpr const char* cardSig =
    "DG03lfqXrgq0DSpGPQq6mDMpBsPeNXCdj5LkkS0TjOa8BHoU22pSRcyzda3BaIZ2_SsZx31WfCIKiL9Dg-ubCQ";

/// The short-form proof of the person for the phone at the server and box above.
inline constexpr const char* shortForm =
    "ebVWLo_mVPlAeLES6KmLp5AfhTrmlb7X4OORC60ElmQAAAAAX14QALgYERK0k2dwRBOkiPJ0QiT6Fj8WYVwCeOzd4k6Tom9jXMxc"
    "GL8RAaJdED2YG-8iRRSLslCdZRlZOdElrcjGMg8";

/// A directory key (Ed25519 seed of 32 bytes 0x07) and its proof of "zofia" for the person, expiring
/// at 1800000000.
inline constexpr const char* directoryKey = "6kpsY-KcUgq-9VB7Ey7F-ZVHdq6-vnuSQh7qaRRG0iw";
inline constexpr const char* nameProof =
    "AAAAAGtJ0gBLkp00a8-ck05A8DvH40dx0uj-rkTnTCfl7RnGG4ScL7lX1iA1iFObMnoNM_xFW1Cw5BwOWBDjmjXTCnacfhME";
inline constexpr std::int64_t nameProofExpiry = 1'800'000'000;

/// A former person key (Ed25519 seed of 32 bytes 0x09) and its signature of the move to the person.
inline constexpr const char* formerKey = "_RckOFqgx1tk-3jNYC-h2ZH96_drE8WO1wLqyDXp9hg";
inline constexpr const char* moveSig =
    "Mrnd418Uk-Nl8dx3dZ2EB7Y60FC5fO-IOkRbiscSOFXzqxA-4AqUm6qb9fS70q21XcGFpjxPC8CaWaaqNDrpBg";

inline const QByteArray pairingKey{"pairing-key-0123456789"};

} // namespace plivok::vectors
