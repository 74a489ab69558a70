#include "kit/console/TpmChip.h"

#include "base/SecretWipe.h"
#include "kit/console/OperatorKey.h"
#include "platform/SharedLibrary.h"

#include <tss2/tss2_esys.h>
#include <tss2/tss2_mu.h>
#include <tss2/tss2_rc.h>
#include <tss2/tss2_tctildr.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace plivok::TpmChip {

namespace {

using Case = KluczBlad::Case;

/// The TPM software stack, opened when the console first talks to the chip rather than at every start
/// of the program. Each library stays open with the process once opened.
struct Tss {
    decltype(&::Esys_Free) Esys_Free;
    decltype(&::Esys_Initialize) Esys_Initialize;
    decltype(&::Esys_Finalize) Esys_Finalize;
    decltype(&::Esys_FlushContext) Esys_FlushContext;
    decltype(&::Esys_Load) Esys_Load;
    decltype(&::Esys_ReadPublic) Esys_ReadPublic;
    decltype(&::Esys_CreatePrimary) Esys_CreatePrimary;
    decltype(&::Esys_Create) Esys_Create;
    decltype(&::Esys_TR_SetAuth) Esys_TR_SetAuth;
    decltype(&::Esys_Sign) Esys_Sign;
    decltype(&::Tss2_TctiLdr_Initialize) Tss2_TctiLdr_Initialize;
    decltype(&::Tss2_TctiLdr_Finalize) Tss2_TctiLdr_Finalize;
    decltype(&::Tss2_MU_TPM2B_PUBLIC_Unmarshal) Tss2_MU_TPM2B_PUBLIC_Unmarshal;
    decltype(&::Tss2_MU_TPM2B_PRIVATE_Unmarshal) Tss2_MU_TPM2B_PRIVATE_Unmarshal;
    decltype(&::Tss2_MU_TPM2B_PUBLIC_Marshal) Tss2_MU_TPM2B_PUBLIC_Marshal;
    decltype(&::Tss2_MU_TPM2B_PRIVATE_Marshal) Tss2_MU_TPM2B_PRIVATE_Marshal;
};

Tss openStack(const Stack& stack)
{
    const auto open = [&stack](const char* soname) {
        if (stack.folder.empty())
            return SharedLibrary{soname};
        return SharedLibrary{(stack.folder / soname).c_str()};
    };
    const SharedLibrary esys = open("libtss2-esys.so.0");
    const SharedLibrary loader = open("libtss2-tctildr.so.0");
    const SharedLibrary marshal = open("libtss2-mu.so.0");
    Tss bound{};
    esys.bind(bound.Esys_Free, "Esys_Free");
    esys.bind(bound.Esys_Initialize, "Esys_Initialize");
    esys.bind(bound.Esys_Finalize, "Esys_Finalize");
    esys.bind(bound.Esys_FlushContext, "Esys_FlushContext");
    esys.bind(bound.Esys_Load, "Esys_Load");
    esys.bind(bound.Esys_ReadPublic, "Esys_ReadPublic");
    esys.bind(bound.Esys_CreatePrimary, "Esys_CreatePrimary");
    esys.bind(bound.Esys_Create, "Esys_Create");
    esys.bind(bound.Esys_TR_SetAuth, "Esys_TR_SetAuth");
    esys.bind(bound.Esys_Sign, "Esys_Sign");
    loader.bind(bound.Tss2_TctiLdr_Initialize, "Tss2_TctiLdr_Initialize");
    loader.bind(bound.Tss2_TctiLdr_Finalize, "Tss2_TctiLdr_Finalize");
    marshal.bind(bound.Tss2_MU_TPM2B_PUBLIC_Unmarshal, "Tss2_MU_TPM2B_PUBLIC_Unmarshal");
    marshal.bind(bound.Tss2_MU_TPM2B_PRIVATE_Unmarshal, "Tss2_MU_TPM2B_PRIVATE_Unmarshal");
    marshal.bind(bound.Tss2_MU_TPM2B_PUBLIC_Marshal, "Tss2_MU_TPM2B_PUBLIC_Marshal");
    marshal.bind(bound.Tss2_MU_TPM2B_PRIVATE_Marshal, "Tss2_MU_TPM2B_PRIVATE_Marshal");
    return bound;
}

/// Throws brakSecureEnclave when the stack is not installed there: without it there is no chip to use.
/// A stack that did not open is looked for again at the next call.
const Tss& tss(const Stack& stack)
{
    static std::mutex guard;
    static std::map<std::filesystem::path, Tss> opened;
    const std::lock_guard hold(guard);
    if (const auto found = opened.find(stack.folder); found != opened.end())
        return found->second;
    try {
        return opened.emplace(stack.folder, openStack(stack)).first->second;
    } catch (const LibraryError&) {
        throw KluczBlad(Case::brakSecureEnclave);
    }
}

template <class T>
struct EsysFree {
    const Tss* tss = nullptr;
    void operator()(T* p) const noexcept { tss->Esys_Free(p); }
};
template <class T>
using Owned = std::unique_ptr<T, EsysFree<T>>;

// The error without the bits that say which handle, session or parameter it concerns.
TSS2_RC baseCode(TSS2_RC rc)
{
    if ((rc & TSS2_RC_LAYER_MASK) != TSS2_TPM_RC_LAYER)
        return rc;
    if (rc & TPM2_RC_FMT1)
        return rc & (TPM2_RC_FMT1 | 0x3F);
    return rc & 0xFFF;
}

// Why the chip would not sign: a wrong authorisation is the operator's to retry, a lockout is not.
Case signingRefusal(TSS2_RC rc)
{
    const auto code = baseCode(rc);
    if (code == TPM2_RC_AUTH_FAIL || code == TPM2_RC_BAD_AUTH)
        return Case::zlySekret;
    if (code == TPM2_RC_LOCKOUT)
        return Case::zablokowany;
    return Case::uszkodzony;
}

// The chip's own answer, from the chip or passed on unchanged by a resource manager.
bool fromChip(TSS2_RC rc)
{
    const auto layer = rc & TSS2_RC_LAYER_MASK;
    return layer == TSS2_TPM_RC_LAYER || layer == TSS2_RESMGR_TPM_RC_LAYER;
}

// A refusal by the chip itself: an answer that is neither success nor merely a busy chip.
bool refusedByChip(TSS2_RC rc)
{
    return fromChip(rc) && !passing(rc);
}

// One conversation with the chip, with the owner's storage key made for it.
class Session {
public:
    Session(const QByteArray& tcti, const Stack& stack) : tss_(plivok::TpmChip::tss(stack))
    {
        if (tss_.Tss2_TctiLdr_Initialize(tcti.constData(), &tcti_) != TSS2_RC_SUCCESS)
            throw KluczBlad(Case::brakSecureEnclave);
        if (tss_.Esys_Initialize(&esys_, tcti_, nullptr) != TSS2_RC_SUCCESS) {
            tss_.Tss2_TctiLdr_Finalize(&tcti_);
            throw KluczBlad(Case::brakSecureEnclave);
        }
        makeStorageKey();
    }
    ~Session()
    {
        for (const ESYS_TR handle : {key_, storage_})
            if (handle != ESYS_TR_NONE)
                tss_.Esys_FlushContext(esys_, handle);
        tss_.Esys_Finalize(&esys_);
        tss_.Tss2_TctiLdr_Finalize(&tcti_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    [[nodiscard]] const Tss& tss() const { return tss_; }
    [[nodiscard]] ESYS_CONTEXT* esys() const { return esys_; }
    [[nodiscard]] ESYS_TR storage() const { return storage_; }

    // False when the chip refuses the blob: it was wrapped by another chip or before a clear, or damaged.
    bool loadKey(QByteArrayView blob)
    {
        TPM2B_PUBLIC publicArea{};
        TPM2B_PRIVATE privateArea{};
        std::size_t offset = 0;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(blob.data());
        const auto size = std::size_t(blob.size());
        if (tss_.Tss2_MU_TPM2B_PUBLIC_Unmarshal(bytes, size, &offset, &publicArea) != TSS2_RC_SUCCESS
            || tss_.Tss2_MU_TPM2B_PRIVATE_Unmarshal(bytes, size, &offset, &privateArea) != TSS2_RC_SUCCESS
            || offset != size)
            return false;
        if (publicArea.publicArea.type != TPM2_ALG_ECC)
            return false;
        const auto rc = answer([&] {
            return tss_.Esys_Load(esys_, storage_, ESYS_TR_PASSWORD, ESYS_TR_NONE, ESYS_TR_NONE, &privateArea,
                                  &publicArea, &key_);
        });
        if (rc == TSS2_RC_SUCCESS)
            return true;
        // Only the chip's refusal of the blob itself means the key is gone. A busy or failing chip, or a
        // broken conversation, says nothing about the key, which must then stay where it is.
        if ((rc & TSS2_RC_LAYER_MASK) == TSS2_TPM_RC_LAYER && (rc & TPM2_RC_FMT1) != 0)
            return false;
        throw KluczBlad(Case::brakSecureEnclave);
    }

    [[nodiscard]] QByteArray loadedPublicKey() const
    {
        TPM2B_PUBLIC* out = nullptr;
        if (tss_.Esys_ReadPublic(esys_, key_, ESYS_TR_NONE, ESYS_TR_NONE, ESYS_TR_NONE, &out, nullptr, nullptr)
            != TSS2_RC_SUCCESS)
            throw KluczBlad(Case::uszkodzony);
        const Owned<TPM2B_PUBLIC> hold(out, {&tss_});
        return uncompressed(*out);
    }

    [[nodiscard]] ESYS_TR key() const { return key_; }

    static QByteArray uncompressed(const TPM2B_PUBLIC& area)
    {
        const auto& point = area.publicArea.unique.ecc;
        if (point.x.size > 32 || point.y.size > 32)
            throw KluczBlad(Case::uszkodzony);
        QByteArray out(65, '\0');
        out[0] = 0x04;
        // Coordinates come without leading zeros; the uncompressed form is fixed-width.
        std::memcpy(out.data() + 1 + (32 - point.x.size), point.x.buffer, point.x.size);
        std::memcpy(out.data() + 33 + (32 - point.y.size), point.y.buffer, point.y.size);
        return out;
    }

private:
    void makeStorageKey()
    {
        TPM2B_SENSITIVE_CREATE sensitive{};
        TPM2B_PUBLIC templ{};
        auto& area = templ.publicArea;
        area.type = TPM2_ALG_ECC;
        area.nameAlg = TPM2_ALG_SHA256;
        area.objectAttributes = TPMA_OBJECT_RESTRICTED | TPMA_OBJECT_DECRYPT | TPMA_OBJECT_FIXEDTPM
                                | TPMA_OBJECT_FIXEDPARENT | TPMA_OBJECT_SENSITIVEDATAORIGIN | TPMA_OBJECT_USERWITHAUTH
                                | TPMA_OBJECT_NODA;
        area.parameters.eccDetail.symmetric.algorithm = TPM2_ALG_AES;
        area.parameters.eccDetail.symmetric.keyBits.aes = 128;
        area.parameters.eccDetail.symmetric.mode.aes = TPM2_ALG_CFB;
        area.parameters.eccDetail.scheme.scheme = TPM2_ALG_NULL;
        area.parameters.eccDetail.curveID = TPM2_ECC_NIST_P256;
        area.parameters.eccDetail.kdf.scheme = TPM2_ALG_NULL;
        TPM2B_DATA outside{};
        TPML_PCR_SELECTION pcrs{};
        const auto rc = answer([&] {
            return tss_.Esys_CreatePrimary(esys_, ESYS_TR_RH_OWNER, ESYS_TR_PASSWORD, ESYS_TR_NONE, ESYS_TR_NONE,
                                           &sensitive, &templ, &outside, &pcrs, &storage_, nullptr, nullptr, nullptr,
                                           nullptr);
        });
        if (rc != TSS2_RC_SUCCESS) {
            tss_.Esys_Finalize(&esys_);
            tss_.Tss2_TctiLdr_Finalize(&tcti_);
            // The chip's own refusal (an owner with a password of its own, a lockout, no room) means it makes
            // no keys; a chip that could not be reached, or is still busy, may well make them later.
            throw KluczBlad(refusedByChip(rc) ? Case::uszkodzony : Case::brakSecureEnclave);
        }
    }

    const Tss& tss_;
    TSS2_TCTI_CONTEXT* tcti_ = nullptr;
    ESYS_CONTEXT* esys_ = nullptr;
    ESYS_TR storage_ = ESYS_TR_NONE;
    ESYS_TR key_ = ESYS_TR_NONE;
};

template <class Sized>
void fill(Sized& target, QByteArrayView bytes)
{
    if (std::size_t(bytes.size()) > sizeof(target.buffer))
        throw KluczBlad(Case::uszkodzony);
    target.size = static_cast<decltype(target.size)>(bytes.size());
    std::memcpy(target.buffer, bytes.data(), std::size_t(bytes.size()));
}

} // namespace

bool passing(std::uint32_t rc)
{
    if (!fromChip(rc))
        return false;
    const auto code = baseCode(rc & ~TSS2_RC_LAYER_MASK);
    return code == TPM2_RC_RETRY || code == TPM2_RC_TESTING || code == TPM2_RC_YIELDED;
}

std::uint32_t answer(const std::function<std::uint32_t()>& command,
                     const std::function<void(std::chrono::milliseconds)>& pause)
{
    // The stack sends such a command again at once a few times itself; a chip that is testing itself or
    // busy with another program's work needs a little longer than that.
    constexpr int attempts = 5;
    auto wait = std::chrono::milliseconds(50);
    auto rc = command();
    for (int attempt = 1; attempt < attempts && passing(rc); ++attempt, wait *= 2) {
        if (pause)
            pause(wait);
        else
            std::this_thread::sleep_for(wait);
        rc = command();
    }
    return rc;
}

bool makesKeys(const QByteArray& tcti, const Stack& stack)
{
    try {
        const Session session(tcti, stack);
        return true;
    } catch (const KluczBlad& error) {
        if (error.which() == Case::uszkodzony)
            return false;
        throw;
    }
}

Made create(const QByteArray& tcti, QByteArrayView authorisation, const Stack& stack)
{
    Session session(tcti, stack);
    TPM2B_SENSITIVE_CREATE sensitive{};
    fill(sensitive.sensitive.userAuth, authorisation);
    TPM2B_PUBLIC templ{};
    auto& area = templ.publicArea;
    area.type = TPM2_ALG_ECC;
    area.nameAlg = TPM2_ALG_SHA256;
    // Signs arbitrary digests, made inside the chip, never duplicated to another.
    area.objectAttributes = TPMA_OBJECT_SIGN_ENCRYPT | TPMA_OBJECT_FIXEDTPM | TPMA_OBJECT_FIXEDPARENT
                            | TPMA_OBJECT_SENSITIVEDATAORIGIN | TPMA_OBJECT_USERWITHAUTH;
    area.parameters.eccDetail.symmetric.algorithm = TPM2_ALG_NULL;
    area.parameters.eccDetail.scheme.scheme = TPM2_ALG_ECDSA;
    area.parameters.eccDetail.scheme.details.ecdsa.hashAlg = TPM2_ALG_SHA256;
    area.parameters.eccDetail.curveID = TPM2_ECC_NIST_P256;
    area.parameters.eccDetail.kdf.scheme = TPM2_ALG_NULL;
    TPM2B_DATA outside{};
    TPML_PCR_SELECTION pcrs{};
    TPM2B_PRIVATE* outPrivate = nullptr;
    TPM2B_PUBLIC* outPublic = nullptr;
    const auto rc = answer([&] {
        return session.tss().Esys_Create(session.esys(), session.storage(), ESYS_TR_PASSWORD, ESYS_TR_NONE,
                                         ESYS_TR_NONE, &sensitive, &templ, &outside, &pcrs, &outPrivate, &outPublic,
                                         nullptr, nullptr, nullptr);
    });
    wipeSecret(&sensitive, sizeof sensitive);
    const Owned<TPM2B_PRIVATE> holdPrivate(outPrivate, {&session.tss()});
    const Owned<TPM2B_PUBLIC> holdPublic(outPublic, {&session.tss()});
    if (rc != TSS2_RC_SUCCESS)
        throw KluczBlad(passing(rc) ? Case::brakSecureEnclave : Case::uszkodzony);

    QByteArray blob(sizeof(TPM2B_PUBLIC) + sizeof(TPM2B_PRIVATE), '\0');
    std::size_t offset = 0;
    auto* out = reinterpret_cast<std::uint8_t*>(blob.data());
    if (session.tss().Tss2_MU_TPM2B_PUBLIC_Marshal(outPublic, out, std::size_t(blob.size()), &offset) != TSS2_RC_SUCCESS
        || session.tss().Tss2_MU_TPM2B_PRIVATE_Marshal(outPrivate, out, std::size_t(blob.size()), &offset)
               != TSS2_RC_SUCCESS)
        throw KluczBlad(Case::uszkodzony);
    blob.truncate(qsizetype(offset));
    return {Session::uncompressed(*outPublic), blob};
}

std::optional<QByteArray> load(const QByteArray& tcti, QByteArrayView blob, const Stack& stack)
{
    Session session(tcti, stack);
    if (!session.loadKey(blob))
        return std::nullopt;
    return session.loadedPublicKey();
}

P256::Signature sign(const QByteArray& tcti, QByteArrayView blob, QByteArrayView authorisation, QByteArrayView digest,
                     const Stack& stack)
{
    Session session(tcti, stack);
    if (!session.loadKey(blob))
        throw KluczBlad(Case::uniewazniony);
    TPM2B_AUTH auth{};
    fill(auth, authorisation);
    const auto set = session.tss().Esys_TR_SetAuth(session.esys(), session.key(), &auth);
    wipeSecret(&auth, sizeof auth);
    if (set != TSS2_RC_SUCCESS)
        throw KluczBlad(Case::uszkodzony);

    TPM2B_DIGEST toSign{};
    fill(toSign, digest);
    TPMT_SIG_SCHEME scheme{};
    scheme.scheme = TPM2_ALG_ECDSA;
    scheme.details.ecdsa.hashAlg = TPM2_ALG_SHA256;
    // The digest was made outside the chip, which an unrestricted key accepts without a ticket.
    TPMT_TK_HASHCHECK ticket{};
    ticket.tag = TPM2_ST_HASHCHECK;
    ticket.hierarchy = TPM2_RH_NULL;
    TPMT_SIGNATURE* signature = nullptr;
    const auto rc = answer([&] {
        return session.tss().Esys_Sign(session.esys(), session.key(), ESYS_TR_PASSWORD, ESYS_TR_NONE, ESYS_TR_NONE,
                                       &toSign, &scheme, &ticket, &signature);
    });
    const Owned<TPMT_SIGNATURE> hold(signature, {&session.tss()});
    if (rc != TSS2_RC_SUCCESS)
        throw KluczBlad(passing(rc) ? Case::brakSecureEnclave : signingRefusal(rc));
    const auto& r = signature->signature.ecdsa.signatureR;
    const auto& s = signature->signature.ecdsa.signatureS;
    if (signature->sigAlg != TPM2_ALG_ECDSA || r.size > 32 || s.size > 32)
        throw KluczBlad(Case::uszkodzony);
    P256::Signature raw{};
    std::memcpy(raw.data() + (32 - r.size), r.buffer, r.size);
    std::memcpy(raw.data() + 32 + (32 - s.size), s.buffer, s.size);
    return raw;
}

} // namespace plivok::TpmChip
