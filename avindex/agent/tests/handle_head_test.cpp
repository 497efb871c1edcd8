// The handles' common head: filled as a creator fills it, and laid out as the repairer,
// which the SDK's wrappers reach through the same fields, lays out its own.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_handle_head.h"
#include "avindex/lib/tests/avi_test_files.h"
#include "avindex/agent/avi_repairer.h"
#include "avindex/sdk/avi_sdk.h"

namespace handle_head_test {

// The repairer begins with the head, field for field, and keeps the values after it.
static_assert(offsetof(avi_AVIndexRepairer, owner) == offsetof(avi_HandleHead, owner));
static_assert(offsetof(avi_AVIndexRepairer, fileState) == offsetof(avi_HandleHead, pFileState));
static_assert(offsetof(avi_AVIndexRepairer, setDef) == offsetof(avi_HandleHead, setDef));
static_assert(offsetof(avi_AVIndexRepairer, contentSupport) == offsetof(avi_HandleHead, contSupport));
static_assert(offsetof(avi_AVIndexRepairer, prefix) == offsetof(avi_HandleHead, prefix));
static_assert(offsetof(avi_AVIndexRepairer, separator) == offsetof(avi_HandleHead, separator));
static_assert(offsetof(avi_AVIndexRepairer, index) == offsetof(avi_HandleHead, aviHandle));
static_assert(offsetof(avi_AVIndexRepairer, reconstructor) == offsetof(avi_HandleHead, rcstHandle));
static_assert(offsetof(avi_AVIndexRepairer, mediumInfo) == offsetof(avi_HandleHead, mediumInfo));
static_assert(offsetof(avi_AVIndexRepairer, status) == offsetof(avi_HandleHead, pAviStatus));
static_assert(offsetof(avi_AVIndexRepairer, fileManager) == offsetof(avi_HandleHead, pAviFileMan));
static_assert(offsetof(avi_AVIndexRepairer, defaultTimeZone) == sizeof(avi_HandleHead) +
                                                                     offsetof(avi_HandleValues, defaultTzOffset));
static_assert(offsetof(avi_AVIndexRepairer, entryCache) == sizeof(avi_HandleHead) +
                                                                offsetof(avi_HandleValues, pEntryCache));
static_assert(offsetof(avi_AVIndexRepairer, modificationTime) == sizeof(avi_HandleHead) +
                                                                      offsetof(avi_HandleValues, modifyTime));

TEST(AviHandleHead, TheCreatorFillsTheHeadAndClearsEveryIndexValue) {
    const uint8_t support[6] = {1, 0, 1, 0, 0, 1};
    struct {
        const char* prefix;
        uint32_t result;
    } cases[] = {
        {"", 0}, {"/mnt/card", 0}, {"123456789012345", 0},  // 15 characters fit with the terminator
        {"1234567890123456", AVI_ERR_INTERNAL},           // 16 do not
    };
    for (const auto& c : cases) {
        avi_HandleHead head;
        avi_HandleValues values;
        std::memset(&head, 0xA5, sizeof head);
        std::memset(&values, 0xA5, sizeof values);
        auto* owner = reinterpret_cast<CS_AviAcsr*>(&head);
        auto* state = reinterpret_cast<CS_AviFileState*>(&values);
        uint32_t r = avi_head_Init(&head, &values, owner, state, nullptr, support, c.prefix, '/');
        EXPECT_EQ(r, c.result) << c.prefix;
        if (r != 0) {
            EXPECT_EQ(head.separator, static_cast<char>(0xA5)) << "untouched";
            continue;
        }
        EXPECT_EQ(head.owner, owner);
        EXPECT_EQ(head.pFileState, state);
        EXPECT_EQ(std::memcmp(head.contSupport, support, 6), 0);
        EXPECT_EQ(std::string(head.prefix), c.prefix);
        EXPECT_EQ(head.separator, '/');
        EXPECT_EQ(head.aviHandle, nullptr) << "no index open";
        EXPECT_EQ(head.rcstHandle, nullptr);
        EXPECT_EQ(head.mediumInfo, nullptr);
        EXPECT_EQ(head.pAviStatus, nullptr);
        EXPECT_EQ(head.pAviFileMan, nullptr);
        EXPECT_EQ(values.defaultTzOffset, 0);
        EXPECT_EQ(values.defaultValue, 0u);
        EXPECT_EQ(values.thumbFileNo, 0u);
        EXPECT_EQ(values.pEntryCache, nullptr);
        EXPECT_EQ(values.modifyState, AVI_MODIFY_COMPLETE);
        EXPECT_EQ(values.modifyTimeSet, 0u);
        EXPECT_EQ(values.modifyTime, 0u);
    }
    avi_HandleHead head{};
    EXPECT_EQ(avi_head_Init(nullptr, nullptr, nullptr, nullptr, nullptr, support, "", '/'), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_head_Init(&head, nullptr, nullptr, nullptr, nullptr, nullptr, "", '/'), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_head_Init(&head, nullptr, nullptr, nullptr, nullptr, support, nullptr, '\\'), 0u);
    EXPECT_EQ(head.prefix[0], '\0');
    EXPECT_STREQ(avi_head_ModifyStateStr(0), "Modify Complete");
    EXPECT_STREQ(avi_head_ModifyStateStr(1), "Need Flush");
    EXPECT_STREQ(avi_head_ModifyStateStr(2), "Need Backup");
    EXPECT_STREQ(avi_head_ModifyStateStr(7), "Need Backup");
}

// An agent is its head for the SDK's wrappers: they store a new index object in it, find it
// there, and pop the pending errors of the head's file manager's files.
class AviHandleHeadSdk : public AviFolderCase {
protected:
    void TearDown() override {
        avi_sdk_SetEngines(&owner_, nullptr);
        avi_man_DeleteAviFileManager(&owner_, &head_.pAviFileMan);
        avi_medium_DeleteMediumInfo(&owner_, &head_.mediumInfo);
        AviFolderCase::TearDown();
    }
    CS_AviAcsr owner_;
    CS_AviFileState state_;
    avi_HandleHead head_{};
};

TEST_F(AviHandleHeadSdk, TheWrappersReachTheAgentsIndexAndFilesThroughItsHead) {
    const uint8_t support[6] = {1, 1, 1, 1, 1, 1};
    ASSERT_EQ(avi_head_Init(&head_, nullptr, &owner_, &state_, nullptr, support, "/card", '/'), 0u);
    ASSERT_EQ(avi_medium_NewMediumInfo(&owner_, &head_.mediumInfo, nullptr, AVI_MEDIUM_WRITABLE), 0u);
    ASSERT_EQ(avi_man_NewAviFileManager(&owner_, head_.mediumInfo, &state_, nullptr, folder_.c_str(), '/',
                                        "AVIN0001.INP", "AVIN0001.BNP", "AVIN0001.INT", &head_.pAviFileMan),
              0u);
    head_.state = 3;
    auto* agent = reinterpret_cast<avi_AVIndexAgent*>(&head_);
    EXPECT_EQ(avi_agent_GetAviHandle(agent), nullptr) << "no index open";
    EXPECT_EQ(avi_agent_GetCurState(agent), 3u);
    EXPECT_EQ(avi_agent_GetAviFileMan(agent), head_.pAviFileMan);
    EXPECT_EQ(avi_agent_GetOrigPropHandle(agent), avi_man_GetOrigPropHandle(head_.pAviFileMan));
    EXPECT_EQ(avi_agent_GetRcstHandleAddr(agent), reinterpret_cast<void**>(&head_.rcstHandle));

    avi_SdkEngines engines;
    engines.agent = agent;
    ASSERT_EQ(avi_sdk_SetEngines(&owner_, &engines), 0u);
    EXPECT_EQ(GetAviHandle(&owner_), nullptr) << "the library reaches no index object";
    ASSERT_EQ(avi_sdk_NewAVIndex(&owner_), 0u);
    ASSERT_NE(head_.aviHandle, nullptr) << "the new object lands in the head";
    EXPECT_EQ(GetAviHandle(&owner_), head_.aviHandle);
    EXPECT_EQ(avi_agent_GetAviHandle(agent), head_.aviHandle);
    EXPECT_EQ(GetAviHandleAddr(&owner_), &head_.aviHandle);
    EXPECT_EQ(GetRcstHandle(&owner_), nullptr);
    EXPECT_EQ(avi_sdk_GetFileManager(&owner_), head_.pAviFileMan);

    // a failed transfer on the backup leaves its error pending; the frame finds it there
    qmf_avi_SetAviIOError(avi_man_GetBkupPropHandle(head_.pAviFileMan), 0x2005);
    uint32_t code = 0;
    avi_sdk_ConvertError(&owner_, 2, &code);
    EXPECT_EQ(code, 0x2005u);
    EXPECT_EQ(qmf_avi_PopAviIOError(avi_man_GetBkupPropHandle(head_.pAviFileMan)), 0u) << "popped";

    EXPECT_EQ(avi_sdk_DeleteAVIndex(&owner_), 0u);
    head_.aviHandle = nullptr;
    EXPECT_EQ(avi_agent_GetAviFileMan(nullptr), nullptr);
    EXPECT_EQ(avi_agent_GetAviHandleAddr(nullptr), nullptr);
    EXPECT_EQ(avi_agent_GetCurState(nullptr), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_agent_GetOrigPropHandle(nullptr), nullptr);
}

}  // namespace handle_head_test
