// The settled rows of the wrappers answer without an engine, with null arguments too.
#include "avindex/sdk/avi_sdk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include "avindex/acsr/avi_acsr.h"

// Nearly every pointer here is null, so these wrappers must look at the owner before they touch
// any other argument. One that wrote its result or read its input first would crash instead of
// answering 0x8004.
TEST(AviSdkUnowned, TheSettledRowsAnswerInternalFailureAndTheGrowthCheckClearsItsOutputs) {
    EXPECT_EQ(avi_sdk_GetBytePairList(nullptr, 0, 1, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_AddBytePair(nullptr, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_GetEntryTag141Range(nullptr, 1, 0, 4, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_GetPairedEntries(nullptr, 1, nullptr, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_InsertType12Entry(nullptr, 1, 0, 0, 0, 0, 0, 0, 0, 0x7FFF, 1, nullptr), 0x8004u)
        << "built: without an engine there is no index";
    EXPECT_EQ(avi_sdk_GetPropExtendCount(nullptr, 0, nullptr, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_ExtendPropFile(nullptr, 1, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_GetEntryByteList(nullptr, 1, 0, 1, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_ExtendIndexFiles(nullptr, 0, 1, nullptr, 1, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_ExtendIndexFilesWithThumbFile(nullptr, nullptr, 0, 0, 1, nullptr, 1, nullptr), 0x8004u);
    // Start at 9, so the zeros expected below must be stored by the failing call. A caller may
    // thus read the three results without having set them.
    uint32_t kind = 9, blocks = 9, slots = 9;
    EXPECT_EQ(avi_sdk_CheckIndexFileGrowth(nullptr, 0, 1, 1, 1, 100, 0, nullptr, 0, nullptr, &kind, &blocks, &slots),
              0x8004u);
    EXPECT_EQ(kind, 0u);
    EXPECT_EQ(blocks, 0u);
    EXPECT_EQ(slots, 0u);
    // The same call without places for its results: the clearing has to skip null pointers.
    EXPECT_EQ(avi_sdk_CheckIndexFileGrowth(nullptr, 0, 1, 1, 1, 100, 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr),
              0x8004u);
    // Neither call returns anything to check; with a null owner they only have to come back.
    avi_sdk_Lock(nullptr);
    avi_sdk_Unlock(nullptr);
}

TEST(AviSdkUnowned, TheWrappersOfPlainValuesAnswerInternalFailure) {
    EXPECT_EQ(avi_sdk_SetEntryItem6(nullptr, 1, 0, 0), 0x8004u) << "built";
    // A version of 0 is not one the table accepts and the base time is null, but the answer is
    // still the one for the owner, which is therefore checked first.
    EXPECT_EQ(avi_sdk_SetSubEntryTableBInfo(nullptr, 1, 0, 0, 0, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_NewEntry(nullptr, 1, 0, 0, 0, 0, 0, 0, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_NewMpls(nullptr, 1, 0, 0, nullptr, 0, 0, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_GetContentExtFlags(nullptr, 1, 0, 0, nullptr, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_GetContentPositionC(nullptr, 0, 0, 0, nullptr, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_InitAVIndex(nullptr, nullptr, nullptr, 0, 0, 0, 0, nullptr, 0, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_CalcRateValue(nullptr, 32, nullptr), 0x8004u) << "built: the index object first";
    EXPECT_EQ(avi_sdk_CalcTimeA(nullptr, 0, 0, 0, nullptr, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_CalcTimeB(nullptr, 0, 0, 0, 0, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_LinkEntry(nullptr, 1, 0, nullptr, 2), 0x8004u) << "built";
    // This wrapper clears its result on failure as well, here with a null date besides the null
    // owner.
    uint8_t found = 9;
    EXPECT_EQ(avi_sdk_FindDateEntryEx(nullptr, 1, nullptr, 0, &found), 0x8004u) << "built";
    EXPECT_EQ(found, 0u) << "a call that fails finds nothing";
    // The three arithmetic helpers work on their arguments alone, so they succeed with a null
    // owner. The null result pointers must be tolerated too.
    EXPECT_EQ(avi_sdk_AddUInt64(nullptr, 0, 1, 0, 1, nullptr, nullptr), 0u) << "built: no index object needed";
    EXPECT_EQ(avi_sdk_MulUInt32(nullptr, 2, 3, nullptr, nullptr), 0u) << "built";
    EXPECT_EQ(avi_sdk_CompareUInt64(nullptr, 0, 1, 0, 2, nullptr), 0u) << "built";
}

// Every wrapper runs the frame: without an engine it answers 0x8004, and its failure is
// logged under a function code no other wrapper has (0x817E is FindDateEntry's, no longer
// the merge step's; the divisions keep off 0x8112-0x8115, which the table of wrappers
// gives to play-list range operations).
TEST(AviSdkUnowned, EveryWrapperWithoutAnEngineAnswers8004UnderItsOwnCode) {
    // Unlike in the tests above, the owner is a real object, only with no engine attached, so the
    // wrappers have to check for the engine and not just for a null pointer.
    CS_AviAcsr owner;
    const uint8_t date[10] = {};
    uint32_t a = 0;
    uint8_t found = 9;
    qmf_AviEntryId entry = 0, file = 0;
    qmf_AviMergeState state{};
    qmf_AviMergeStep step{};
    // Pairs a wrapper's function code with a call of it. The lambdas capture the locals above by
    // reference, so they may only run while this test's scope is alive, as the loop below does.
    struct Call {
        uint32_t code;
        std::function<uint32_t()> call;
    } calls[] = {
        {0x817E, [&] { return avi_sdk_FindDateEntry(&owner, date, 1, &found); }},
        {0x817D, [&] { return avi_sdk_FindDateEntryEx(&owner, 1, date, 1, &found); }},
        {0x8164, [&] { return avi_sdk_MergeNext(&owner, &state, &step, &a); }},
        {0x811E, [&] { return avi_sdk_DivideContent(&owner, 1, 0, 0, 0, 0, 0, nullptr, nullptr, &entry); }},
        {0x8122, [&] { return avi_sdk_DivideKind18Entry(&owner, 1, 0, 0, 0, 0, nullptr, nullptr, &entry); }},
        {0x8126, [&] { return avi_sdk_DivideContentFile(&owner, 1, 0, 0, 0, 0, 0, 0, nullptr, nullptr, &entry, &file); }},
        {0x812A, [&] { return avi_sdk_DivideContentAtFile(&owner, 1, 0, 0, 0, &entry); }},
        {0x8168, [&] { return avi_sdk_LinkEntry(&owner, 1, 0, nullptr, 2); }},
        {0x8118, [&] { return avi_sdk_CalcRateValue(&owner, 32, &a); }},
        {0x8008, [&] { return avi_sdk_CreateExtFile(&owner, nullptr, "AVIN0001.INE", 0, 512, nullptr, nullptr); }},
        {0x800E, [&] { return avi_sdk_OpenExtFile(&owner, "AVIN0001.INE", nullptr); }},
        {0x800F, [&] { return avi_sdk_ReadExtFile(&owner, nullptr); }},
        {0x800B, [&] { return avi_sdk_ReloadPropFile(&owner, nullptr); }},
    };
    // Collects the codes met so far; insert reports false in its second member for a code that is
    // already there, which catches two rows sharing one.
    std::set<uint32_t> seen;
    for (const Call& c : calls) {
        ::testing::internal::CaptureStdout();
        // The failure line goes to standard output, so the capture wraps exactly this one call. It
        // is ended before any expectation runs, which keeps test output out of the text and each
        // line with its own wrapper.
        const uint32_t r = c.call();
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(r, 0x8004u) << std::hex << c.code;
        char expected[64];
        // For 0x817E this gives a text ending in [0x0000817E], 42 characters in all, which fits
        // the 64-byte buffer. Only this part is searched for, so the log line may carry more
        // around it.
        std::snprintf(expected, sizeof expected, "AV Index SDK::Unknown Function[0x%08X]", c.code);
        EXPECT_NE(printed.find(expected), std::string::npos) << printed;
        EXPECT_TRUE(seen.insert(c.code).second) << std::hex << c.code;
    }
    // Failing wrappers do not all treat their results alike: this one leaves the value as it was,
    // while the date searches set theirs to 0. Callers cannot rely on one rule for both.
    int16_t value = 7;
    EXPECT_EQ(avi_sdk_GetPropFileValue(&owner, &value), 0x8004u);
    EXPECT_EQ(value, 7) << "untouched by a failing call";
    EXPECT_EQ(found, 0u) << "a call that fails finds nothing";
}
