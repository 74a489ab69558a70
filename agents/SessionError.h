#pragma once

#include "kit/model/CodeAgent.h"

#include <QString>

#include <exception>
#include <stdexcept>

namespace plivok {

/// Why a coding session did not start. Its message is what the phone shows.
class SessionError : public std::runtime_error {
public:
    enum class Case {
        notInstalled,  ///< the tool's executable is not on this computer
        untrusted,     ///< the tool was never allowed to work in the folder
        refused,       ///< the tool reported an error of its own: `detail`
        missingFolder, ///< the folder is gone, or the tool could not enter it
        failed,        ///< the tool ran, but no session came up
        unfitPrompt,   ///< the prompt cannot be one argument: too long, or it holds NUL
    };

    SessionError(Case which, CodeAgent agent = CodeAgent::claude, QString detail = {});

    [[nodiscard]] Case which() const { return which_; }
    [[nodiscard]] CodeAgent agent() const { return agent_; }
    [[nodiscard]] const QString& detail() const { return detail_; }

    /// The text for the phone and the notice. A refusal quotes the tool's own words and is not translated.
    [[nodiscard]] QString message() const;

    /// The message of a SessionError; for any other failure the words of `failed`.
    [[nodiscard]] static QString messageOf(const std::exception_ptr& failure);

private:
    Case which_;
    CodeAgent agent_;
    QString detail_;
};

} // namespace plivok
