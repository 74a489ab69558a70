#pragma once

#include "kit/console/OperatorPrompt.h"

namespace plivok {

/// Answers each prompt with the next line read from a file descriptor: the operator's PIN or passphrase,
/// never taken from the command line. The end of the input is a cancel.
class FdPrompt final : public OperatorPrompt {
public:
    explicit FdPrompt(int fd) : fd_(fd) {}

    Task<std::optional<SecretBytes>> ask(Ask what, QString reason) override;

private:
    int fd_;
};

} // namespace plivok
