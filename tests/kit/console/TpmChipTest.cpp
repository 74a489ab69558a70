#include "kit/console/TpmChip.h"

#include <tss2/tss2_rc.h>
#include <tss2/tss2_tpm2_types.h>

#include <gtest/gtest.h>

#include <vector>

namespace plivok {
namespace {

using std::chrono::milliseconds;

TEST(TpmChip, OnlyABusyChipIsAskedAgain)
{
    const std::pair<std::uint32_t, bool> cases[] = {
        {TPM2_RC_RETRY, true},
        {TPM2_RC_TESTING, true},
        {TPM2_RC_YIELDED, true},
        {TSS2_RESMGR_TPM_RC_LAYER | TPM2_RC_RETRY, true}, // passed on by a resource manager
        {TPM2_RC_SUCCESS, false},
        {TPM2_RC_LOCKOUT, false},                           // a warning, but the owner's to lift
        {TPM2_RC_AUTH_FAIL | TPM2_RC_S | TPM2_RC_1, false}, // a refusal, naming its session
        {TPM2_RC_VALUE | TPM2_RC_P | TPM2_RC_2, false},     // a refusal, naming its parameter
        {TPM2_RC_RETRY | 0x400, false},                     // the maker's own code, with the same number
        {TSS2_SYS_RC_LAYER | TPM2_RC_RETRY, false},         // the stack's code, not the chip's
        {TSS2_TCTI_RC_LAYER | TSS2_BASE_RC_IO_ERROR, false},
    };
    for (const auto& [rc, again] : cases)
        EXPECT_EQ(TpmChip::passing(rc), again) << std::hex << rc;
}

TEST(TpmChip, ABusyChipIsAskedAgainAfterShortWaitsAndAtLastTakenAsNotAnswering)
{
    const auto run = [](std::vector<std::uint32_t> answers, std::vector<milliseconds>& waits, int& sent) {
        sent = 0;
        waits.clear();
        return TpmChip::answer([&] { return answers[std::min(std::size_t(sent++), answers.size() - 1)]; },
                               [&](milliseconds wait) { waits.push_back(wait); });
    };
    std::vector<milliseconds> waits;
    int sent = 0;

    EXPECT_EQ(run({TPM2_RC_RETRY, TPM2_RC_TESTING, TPM2_RC_SUCCESS}, waits, sent), TPM2_RC_SUCCESS);
    EXPECT_EQ(sent, 3);
    ASSERT_EQ(waits.size(), 2U);
    EXPECT_LT(waits[0], waits[1]);

    // A chip that stays busy is given up on soon, and its last word is what comes back.
    EXPECT_EQ(run({TPM2_RC_YIELDED}, waits, sent), TPM2_RC_YIELDED);
    EXPECT_GT(sent, 2);
    EXPECT_LE(sent, 8);
    milliseconds total{};
    for (const auto wait : waits)
        total += wait;
    EXPECT_LE(total, milliseconds(2000));

    // A refusal is the chip's answer the first time.
    EXPECT_EQ(run({TPM2_RC_HIERARCHY | TPM2_RC_1, TPM2_RC_SUCCESS}, waits, sent), TPM2_RC_HIERARCHY | TPM2_RC_1);
    EXPECT_EQ(sent, 1);
    EXPECT_TRUE(waits.empty());
}

} // namespace
} // namespace plivok
