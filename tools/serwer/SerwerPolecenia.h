#pragma once

#include "base/Ed25519.h"
#include "tools/serwer/SerwerStan.h"

#include <functional>
#include <optional>
#include <string>

namespace plivok {

/// The console's moderation commands as the stand-in server keeps them in its state: a command is
/// signed by its author's operator key over "reruvu v1 polecenie\n" and its content, and is done at once,
/// or waits for a second key (a co-signature or the approval at the server's terminal), or is passed on
/// while the relay service does not answer.
namespace SerwerPolecenia {

using Doc = SerwerStan::Doc;

/// What the server answers: the command's record, or a refusal {"blad": …}.
struct Outcome {
    int status = 200;
    Doc body;
};

/// Everything a command needs besides the state.
struct Context {
    const Ed25519::PrivateKey& key; ///< signs the audit entries
    double now = 0;
    std::string relay;      ///< the relay service's name, which a command's content must name
    bool relayDown = false; ///< commands for the relay service are passed on, not done
    /// The relay account of this name, as the look-up answers it; none when there is none.
    std::function<std::optional<Doc>(const std::string& konto)> account;
};

[[nodiscard]] Outcome post(Doc& state, const Context& context, const Doc& author, const std::string& tresc,
                           const std::string& podpis);
[[nodiscard]] Outcome cosign(Doc& state, const Context& context, const Doc& signer, const std::string& id,
                             const std::string& podpis);
[[nodiscard]] Outcome reject(Doc& state, const Context& context, const Doc& signer, const std::string& id);
/// The approval at the server's terminal. The command's state afterwards, or why not.
[[nodiscard]] Outcome approve(Doc& state, const Context& context, const std::string& id);

/// Carries out the commands that were passed on while the relay service did not answer, once it does.
void retry(Doc& state, const Context& context);

/// The commands that wait for a second key, as GET /v1/polecenia answers them.
[[nodiscard]] Doc pending(Doc& state, double now);

/// True for ids that the server makes: letters, digits, "-" and "_", beginning with a letter.
[[nodiscard]] bool isCommandId(const std::string& id);

} // namespace SerwerPolecenia

} // namespace plivok
