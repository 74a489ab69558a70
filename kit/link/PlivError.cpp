/*
 * Builds the text of a link error from its case and, when there is one, the detail.
 */
#include "kit/link/PlivError.h"

namespace plivok {

namespace {

const char* nameOf(PlivError::Case which)
{
    switch (which) {
    case PlivError::Case::connectionFailed:
        return "connection failed";
    case PlivError::Case::timeout:
        return "timeout";
    case PlivError::Case::cancelled:
        return "cancelled";
    case PlivError::Case::rejected:
        return "rejected";
    case PlivError::Case::sourceChanged:
        return "source changed";
    }
    return "?";
}

} // namespace

PlivError::PlivError(Case which, QString detail) : which_(which), detail_(std::move(detail))
{
    // Built here because what() is noexcept and returns a pointer into this string, for example
    // "timeout" alone.
    what_ = nameOf(which_);
    if (!detail_.isEmpty())
        what_ += ": " + detail_.toStdString();
}

} // namespace plivok
