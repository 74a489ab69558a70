#pragma once

#include "kit/console/Reruvu.h"

namespace plivok {

// The decisions about a report of a parcel sent by code, each a command card ready for the window to
// complete, sign and send. A builder only fills the card; it sends nothing. Main thread.

/// A report about a child: its sender's reason is fixed, and the block's wording changes.
[[nodiscard]] bool rwIsChildReport(const RwZgloszenia::Grupa& g);
/// What a decision about the group starts its reason with: "zgłoszenie Z-24840: oszustwo albo wirus".
[[nodiscard]] QString rwCodeReasonPrompt(const RwZgloszenia::Grupa& g);
/// A count of devices with its noun: "2 urządzenia".
[[nodiscard]] QString rwDeviceCount(std::int64_t count);
/// What a block of the sender takes in, who hears of it, and what the sender will see.
[[nodiscard]] QString rwBlockScope(const RwZgloszenia::Grupa& g);

/// Lifts the block on the sender's account.
[[nodiscard]] ReruvuKarta rwUnblockAccountCard(const RwZgloszenia::Grupa& g, const RwZgloszenia::Grupa::Konto& konto);
/// Has the server copy the parcel as evidence before it lapses.
[[nodiscard]] ReruvuKarta rwKeepEvidenceCard(const RwZgloszenia::Grupa& g);
/// Keeps the evidence 90 days longer.
[[nodiscard]] ReruvuKarta rwExtendEvidenceCard(const RwZgloszenia::Grupa& g);
/// Deletes the evidence; a second key must agree.
[[nodiscard]] ReruvuKarta rwDeleteEvidenceCard(const RwZgloszenia::Grupa& g);
/// Answers one appeal, on the receipt it came from.
[[nodiscard]] ReruvuKarta rwDecideAppealCard(const RwZgloszenia::Grupa& g,
                                             const RwZgloszenia::Grupa::Odwolanie& appeal);
/// Blocks the sender's account for 30 days and then closes the group; `dla` is the reason the sender is
/// shown, except for a report about a child, whose sender only hears of a breach of the terms.
[[nodiscard]] ReruvuKarta rwBlockSenderCard(const RwZgloszenia::Grupa& g, const QString& dla);
/// Stops the reported parcel from being fetched, leaving the group open.
[[nodiscard]] ReruvuKarta rwHoldCodeCard(const RwZgloszenia::Grupa& g);
/// Closes the group with a decision for every reporter's receipt.
[[nodiscard]] ReruvuKarta rwCloseCodeReportCard(const RwZgloszenia::Grupa& g);

} // namespace plivok
