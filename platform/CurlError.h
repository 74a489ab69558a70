#pragma once

#include "platform/HttpError.h"

#include <curl/curl.h>

namespace plivok {

/// The error for one of libcurl's result codes, with `detail` (libcurl's error buffer) as its text, or
/// libcurl's description of the code when the buffer is empty.
[[nodiscard]] HttpError curlError(CURLcode code, const char* detail);

} // namespace plivok
