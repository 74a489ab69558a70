#pragma once

#include "kit/link/TransferStats.h"

namespace plivok {

/// The log line of one finished connection of the listener: what it carried and how fast, or that its
/// cipher was refused.
namespace TransferLog {

void write(const TransferStats& stats);

} // namespace TransferLog

} // namespace plivok
