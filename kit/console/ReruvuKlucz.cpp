#include "kit/console/ReruvuKlucz.h"

#include "base/AesGcm.h"
#include "base/Await.h"
#include "base/CryptoError.h"
#include "base/Json.h"
#include "base/Pbkdf2.h"
#include "base/Random.h"
#include "base/SecretWipe.h"
#include "base/Sha256.h"
#include "base/Strings.h"
#include "kit/console/OperatorPrompt.h"
#include "kit/console/TpmChip.h"
#include "platform/Keychain.h"
#include "platform/SecretStore.h"

#include <unistd.h>

namespace plivok {

namespace {

using Case = KluczBlad::Case;

constexpr std::uint32_t passphraseRounds = 600'000;
constexpr qsizetype saltSize = 16;
constexpr qsizetype sealedSize = AesGcm::nonceSize + P256::privateKeySize + AesGcm::tagSize;

constexpr QStringView kindTpm = u"tpm";
constexpr QStringView kindSoftware = u"programowy";

// The stored item: which backend holds the key, its public key, and what that backend needs.
struct StoredKey {
    QString rodzaj;
    QByteArray pub;
    QByteArray blob;

    static auto json()
    {
        return Json::fields(Json::field("rodzaj", &StoredKey::rodzaj),
                            Json::field("pub", &StoredKey::pub, Json::base64url(P256::publicKeySize)),
                            Json::field("blob", &StoredKey::blob));
    }
};

QByteArray digestOf(QByteArrayView message)
{
    const auto digest = Sha256::hash(message);
    return {reinterpret_cast<const char*>(digest.data()), qsizetype(digest.size())};
}

// A PIN of any length becomes an authorisation value of the size the chip takes. It stands for the PIN,
// so it is wiped as the PIN is.
SecretBytes authorisationOf(const SecretBytes& pin)
{
    auto digest = Sha256::hash(pin.view());
    SecretBytes value(QByteArrayView(digest.data(), qsizetype(digest.size())));
    wipeSecret(digest.data(), digest.size());
    return value;
}

SecretBytes passphraseKey(const SecretBytes& passphrase, QByteArrayView salt)
{
    return Pbkdf2::sha256(passphrase.view(), salt, passphraseRounds, AesGcm::keySize);
}

QThreadPool* workerOf(const ReruvuKlucz::Environment& environment)
{
    return environment.worker ? environment.worker : QThreadPool::globalInstance();
}

// Reads the item, telling a store that cannot answer from one that has nothing.
Task<std::optional<QByteArray>> readStored(ReruvuKlucz::Environment environment)
{
    try {
        co_return co_await offThread([&store = environment.store] { return store.load(ReruvuKlucz::item.toString()); },
                                     workerOf(environment));
    } catch (const KeychainError&) {
        throw KluczBlad(Case::nieczytelny);
    }
}

// Work on the pool is copied; the secret itself is not, and goes when the last copy does.
std::shared_ptr<const SecretBytes> shared(SecretBytes secret)
{
    return std::make_shared<const SecretBytes>(std::move(secret));
}

Task<SecretBytes> askFor(OperatorPrompt& prompt, OperatorPrompt::Ask what, QString reason)
{
    auto secret = co_await prompt.ask(what, std::move(reason));
    if (!secret)
        throw KluczBlad(Case::odmowa);
    co_return std::move(*secret);
}

// Asks once for the secret of each signature, then signs off the main thread with what the operator typed.
class PromptedKey final : public OperatorKey {
public:
    using Work = std::function<P256::Signature(const SecretBytes& secret, const QByteArray& message)>;

    PromptedKey(OperatorPrompt& prompt, OperatorPrompt::Ask ask, Work work)
        : prompt_(prompt), ask_(ask), work_(std::move(work))
    {
    }

    Task<P256::Signature> sign(QByteArray message, QString reason) override
    {
        const auto secret = shared(co_await askFor(prompt_, ask_, std::move(reason)));
        co_return co_await offThread(
            [work = work_, secret, message = std::move(message)] { return work(*secret, message); });
    }

private:
    OperatorPrompt& prompt_;
    OperatorPrompt::Ask ask_;
    Work work_;
};

std::shared_ptr<OperatorKey> chipKey(OperatorPrompt& prompt, QByteArray tcti, TpmChip::Stack stack, QByteArray blob)
{
    return std::make_shared<PromptedKey>(prompt, OperatorPrompt::Ask::pin,
                                         [tcti = std::move(tcti), stack = std::move(stack),
                                          blob = std::move(blob)](const SecretBytes& pin, const QByteArray& message) {
                                             return TpmChip::sign(tcti, blob, authorisationOf(pin).view(),
                                                                  digestOf(message), stack);
                                         });
}

// What a key made now is kept in: the chip, or software because the chip refuses keys or does not answer.
enum class Maker { chip, noChip, chipRefused, chipSilent };

std::shared_ptr<OperatorKey> softwareKey(OperatorPrompt& prompt, QByteArray pub, QByteArray blob)
{
    return std::make_shared<PromptedKey>(
        prompt, OperatorPrompt::Ask::passphrase,
        [pub = std::move(pub), blob = std::move(blob)](const SecretBytes& passphrase, const QByteArray& message) {
            // The scalar is opened straight into bytes that are wiped when they go.
            SecretBytes scalar(P256::privateKeySize);
            try {
                AesGcm cipher(passphraseKey(passphrase, blob.first(saltSize)).view());
                const auto sealed = blob.sliced(saltSize);
                cipher.open(sealed.first(AesGcm::nonceSize), sealed.sliced(AesGcm::nonceSize), pub, scalar.span());
            } catch (const CryptoError&) {
                throw KluczBlad(Case::zlySekret); // a wrong passphrase opens nothing
            }
            return P256::PrivateKey::fromRaw(scalar.view()).sign(message);
        });
}

QByteArray bytesOf(const P256::PublicKey& key)
{
    return {reinterpret_cast<const char*>(key.data()), qsizetype(key.size())};
}

} // namespace

const char* KluczBlad::name(Case which) noexcept
{
    switch (which) {
    case Case::brakSecureEnclave:
        return "brakSecureEnclave";
    case Case::odmowa:
        return "odmowa";
    case Case::uszkodzony:
        return "uszkodzony";
    case Case::uniewazniony:
        return "uniewazniony";
    case Case::nieczytelny:
        return "nieczytelny";
    case Case::zlySekret:
        return "zlySekret";
    case Case::zablokowany:
        return "zablokowany";
    case Case::zapisany:
        return "zapisany";
    case Case::niePasuje:
        return "niePasuje";
    case Case::wycofany:
        return "wycofany";
    }
    return "unknown";
}

ReruvuKlucz::ReruvuKlucz(QByteArray pub, QByteArray blob, bool programowy, std::shared_ptr<OperatorKey> signer)
    : pub_(std::move(pub)), blob_(std::move(blob)), programowy_(programowy), signer_(std::move(signer))
{
}

std::optional<QByteArray> ReruvuKlucz::tpmDevice()
{
    if (::access("/dev/tpmrm0", R_OK | W_OK) != 0)
        return std::nullopt;
    return QByteArray("device:/dev/tpmrm0");
}

Task<std::optional<ReruvuKlucz>> ReruvuKlucz::load(Environment environment)
{
    co_return co_await loadFrom(environment, co_await readStored(environment));
}

Task<std::optional<ReruvuKlucz>> ReruvuKlucz::loadFrom(Environment environment, std::optional<QByteArray> bytes)
{
    if (!bytes)
        co_return std::nullopt;
    // From here on a key is stored: one that does not load is still no absent key, for it may be the
    // one the server knows.
    StoredKey stored;
    try {
        stored = Json::decode<StoredKey>(*bytes);
    } catch (const JsonError&) {
        throw KluczBlad(Case::niePasuje); // a damaged item
    }
    if (!P256::isValidPublicKey(stored.pub))
        throw KluczBlad(Case::niePasuje);
    if (stored.rodzaj == kindSoftware) {
        if (stored.blob.size() != saltSize + sealedSize)
            throw KluczBlad(Case::niePasuje);
        co_return ReruvuKlucz(stored.pub, stored.blob, true, softwareKey(environment.prompt, stored.pub, stored.blob));
    }
    if (stored.rodzaj != kindTpm)
        throw KluczBlad(Case::niePasuje);
    // The key lives in a chip that is not there now: say so, and leave the key for when it is back.
    if (!environment.tpm)
        throw KluczBlad(Case::brakSecureEnclave);
    const auto pub = co_await offThread([tcti = *environment.tpm, stack = environment.stack, blob = stored.blob] {
        return TpmChip::load(tcti, blob, stack);
    });
    if (pub != stored.pub)
        throw KluczBlad(Case::niePasuje); // a cleared or another chip, or a blob that is not this key's
    co_return ReruvuKlucz(stored.pub, stored.blob, false,
                          chipKey(environment.prompt, *environment.tpm, environment.stack, stored.blob));
}

Task<ReruvuKlucz> ReruvuKlucz::create(Environment environment)
{
    // The stored key may be the only one the server knows, and one that cannot be read may be it too:
    // a new key is made only where nothing is stored.
    if (co_await readStored(environment))
        throw KluczBlad(Case::zapisany);
    co_return co_await makeAndStore(environment, [](Environment environment) -> Task<void> {
        if (co_await readStored(environment))
            throw KluczBlad(Case::zapisany); // one was stored while this one was made
    });
}

Task<ReruvuKlucz> ReruvuKlucz::replace(Environment environment, std::optional<QByteArray> forgotten)
{
    // Never over a usable key other than the one whose secret is forgotten, nor where the store cannot say
    // what it holds. A key whose chip is away or refuses it may come back, but the operator has chosen the
    // new one over waiting for it. A forgotten secret gives up that key alone: any other stored in its
    // place, even one that does not load, was never shown to the operator as lost.
    const auto lost = co_await readStored(environment);
    const auto loads = co_await loadsNow(environment, lost);
    if (forgotten ? loads != forgotten : loads.has_value())
        throw KluczBlad(Case::zapisany);
    // The operator gave up what they were shown; only that may be written over. A key that loads again
    // by now, or another one stored meanwhile, stays as it is.
    const bool loadedWhenGivenUp = loads.has_value();
    co_return co_await makeAndStore(environment, [lost, loadedWhenGivenUp](Environment environment) -> Task<void> {
        const auto now = co_await readStored(environment);
        if (now != lost || (!loadedWhenGivenUp && co_await loadsNow(environment, now)))
            throw KluczBlad(Case::zapisany);
    });
}

Task<std::optional<QByteArray>> ReruvuKlucz::loadsNow(Environment environment, std::optional<QByteArray> stored)
{
    try {
        if (auto key = co_await loadFrom(environment, std::move(stored)))
            co_return key->pub();
    } catch (const KluczBlad& error) {
        if (error.which() != Case::niePasuje && error.which() != Case::brakSecureEnclave
            && error.which() != Case::uszkodzony)
            throw;
    }
    co_return std::nullopt;
}

Task<ReruvuKlucz> ReruvuKlucz::makeAndStore(Environment environment, std::function<Task<void>(Environment)> mayWrite)
{
    StoredKey stored;
    std::shared_ptr<OperatorKey> signer;
    const QString reason = tx("utworzyć klucz Reruvu");
    // A chip that answers but will not make keys (its owner locked, no room), or that does not answer at
    // all (not there after all, its software missing), leaves the software key.
    auto maker = Maker::noChip;
    if (environment.tpm) {
        try {
            const bool makes = co_await offThread(
                [tcti = *environment.tpm, stack = environment.stack] { return TpmChip::makesKeys(tcti, stack); });
            maker = makes ? Maker::chip : Maker::chipRefused;
        } catch (const KluczBlad& error) {
            if (error.which() != Case::brakSecureEnclave)
                throw;
            maker = Maker::chipSilent;
        }
    }
    if (maker == Maker::chip) {
        const auto pin = shared(co_await askFor(environment.prompt, OperatorPrompt::Ask::newPin, reason));
        auto made = co_await offThread([tcti = *environment.tpm, stack = environment.stack, pin] {
            return TpmChip::create(tcti, authorisationOf(*pin).view(), stack);
        });
        stored = {kindTpm.toString(), made.pub, made.blob};
        signer = chipKey(environment.prompt, *environment.tpm, environment.stack, made.blob);
    } else {
        // A chip that is there but refuses or is silent is said to be: the operator may want to set it
        // right first.
        const auto ask = maker == Maker::chipRefused  ? OperatorPrompt::Ask::newPassphraseChipRefused
                         : maker == Maker::chipSilent ? OperatorPrompt::Ask::newPassphraseChipSilent
                                                      : OperatorPrompt::Ask::newPassphrase;
        const auto passphrase = shared(co_await askFor(environment.prompt, ask, reason));
        auto [pub, blob] = co_await offThread([passphrase] {
            const auto key = P256::PrivateKey::generate();
            const auto pub = bytesOf(key.publicKey());
            const auto salt = Random::bytes(saltSize);
            AesGcm cipher(passphraseKey(*passphrase, salt).view());
            const auto scalar = key.raw();
            return std::pair{pub, salt + cipher.sealCombined(Random::bytes(AesGcm::nonceSize), scalar.view(), pub)};
        });
        stored = {kindSoftware.toString(), pub, blob};
        signer = softwareKey(environment.prompt, pub, blob);
    }
    // The prompt may have waited for long: what is stored is read again just before it is written over.
    co_await mayWrite(environment);
    co_await offThread([&store = environment.store,
                        record = Json::encode(stored)] { store.write(record, ReruvuKlucz::item.toString()); },
                       workerOf(environment));
    co_return ReruvuKlucz(stored.pub, stored.blob, stored.rodzaj == kindSoftware, std::move(signer));
}

Task<P256::Signature> ReruvuKlucz::sign(QByteArray message, QString reason) const
{
    // The task holds the backend itself, so it may outlive this object.
    return [](std::shared_ptr<OperatorKey> signer, QByteArray message, QString reason) -> Task<P256::Signature> {
        co_return co_await signer->sign(std::move(message), std::move(reason));
    }(signer_, std::move(message), std::move(reason));
}

} // namespace plivok
