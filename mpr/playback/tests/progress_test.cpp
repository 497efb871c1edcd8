// The progress relay between a medium operation's reporters and its one client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mpr/playback/progress.h"

namespace {

struct Client {
    static UInt32 Callback(UInt32 type, const UInt32* data, UInt32 count, void* user) {
        auto* self = static_cast<Client*>(user);
        self->type = type;
        self->tables.emplace_back(data, data + count);
        return 7;
    }
    UInt32 type = 99;
    std::vector<std::vector<UInt32>> tables;
};

TEST(ProgressRelay, AFormatReportsItsThreeStepTableOnlyWhenAStepGrows) {
    Progress::Init();
    Client client;
    ASSERT_EQ(Progress::SetCallBackFunc(Progress::kFormat, &Client::Callback, &client), 0u);
    EXPECT_EQ(Progress::SetProgress(1, 40), 7u);
    EXPECT_EQ(Progress::SetProgress(1, 40), 0u);  // unchanged: nothing called
    EXPECT_EQ(Progress::SetProgress(1, 30), 0u);  // never back
    EXPECT_EQ(Progress::SetProgress(0, 101), 0u);
    Progress::m_msgWarn.SetEnable(true);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Progress::SetProgress(7, 50), 0u);  // a finalising step
    EXPECT_EQ(Progress::SetProgress(0, 101), 0u);
    // A second client is refused while the first is registered.
    Client other;
    EXPECT_EQ(Progress::SetCallBackFunc(Progress::kUnfinalize, &Client::Callback, &other), 1u);
    EXPECT_EQ(Progress::ClearCallBackFunc(Progress::kFinalize), 1u);  // not the registered kind
    EXPECT_EQ(Progress::SetProgress(2, 100), 7u);
    Progress::Print();
    std::string said = testing::internal::GetCapturedStdout();
    Progress::m_msgWarn.SetEnable(false);
    EXPECT_NE(said.find("[PROGRESS]Warnning : stepID is not correct! - SetProgress Failed."), std::string::npos)
        << said;
    EXPECT_NE(said.find("[PROGRESS]Warnning : progress is over 100%! - SetProgress Failed."), std::string::npos);
    EXPECT_NE(said.find("[PROGRESS]Error : CallBackFunc has already set!"), std::string::npos);
    EXPECT_NE(said.find("[PROGRESS]Error : eventType is wrong! - Failed to ClearCallBackFunc!"), std::string::npos);
    EXPECT_NE(said.find("Progress Status\r\nProgress[0] 0 %\r\nProgress[1] 40 %\r\nProgress[2] 100 %\r\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(client.type, 0u);
    EXPECT_EQ(client.tables, (std::vector<std::vector<UInt32>>{{0, 40, 0}, {0, 40, 100}}));
    EXPECT_TRUE(other.tables.empty());
    EXPECT_EQ(Progress::ClearCallBackFunc(Progress::kFormat), 0u);
    EXPECT_EQ(Progress::SetProgress(1, 90), 0u);  // nobody registered
}

TEST(ProgressRelay, EachKindMapsItsStepsIntoItsOwnTable) {
    Progress::Init();
    struct Case {
        Progress::SPEventType type;
        UInt32 step;
        std::vector<UInt32> table;
    } cases[] = {
        {Progress::kFinalize, 6, {0, 0, 0, 10, 0}},
        {Progress::kFinalize2, 6, {0, 10, 0, 0, 0}},  // the database step first in the second order
        {Progress::kFinalize2, 4, {0, 0, 10, 0, 0}},
        {Progress::kFinalize, 7, {0, 0, 0, 0, 10}},
        {Progress::kUnfinalize, 9, {0, 10}},
    };
    for (const Case& c : cases) {
        Client client;
        ASSERT_EQ(Progress::SetCallBackFunc(c.type, &Client::Callback, &client), 0u);
        EXPECT_EQ(Progress::SetProgress(c.step, 10), 7u);
        EXPECT_EQ(Progress::SetProgress(1, 10), 0u);  // a format step: refused for these kinds
        ASSERT_EQ(client.tables.size(), 1u);
        EXPECT_EQ(client.tables[0], c.table) << c.type << " step " << c.step;
        EXPECT_EQ(Progress::ClearCallBackFunc(c.type), 0u);
    }
}

}  // namespace
