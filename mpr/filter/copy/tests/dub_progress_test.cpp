// The dubbing progress account: both parts reported to the registered receiver as they
// grow, the file-write bytes against the total, the metadata part against the other time,
// a second receiver refused, and the totals that stay across a new start.
#include <gtest/gtest.h>

#include <vector>

#include "mpr/filter/copy/dub_progress.h"

namespace {

struct Reports {
    std::vector<DubProgress::DubProgData> data;
    std::vector<unsigned long> events, sizes;
    Int32 answer = 1;
    void* owner = nullptr;
    unsigned long userId = 0;
    static Int32 Receive(unsigned long userId, unsigned long event, void* param, unsigned long size, bool sync,
                         void* owner) {
        auto* self = static_cast<Reports*>(owner);
        self->userId = userId;
        self->events.push_back(event);
        self->sizes.push_back(size);
        self->data.push_back(*static_cast<DubProgress::DubProgData*>(param));
        EXPECT_FALSE(sync);
        return self->answer;
    }
    std::vector<UInt32> File() const {
        std::vector<UInt32> out;
        for (const auto& d : data) out.push_back(d.fileWritePart);
        return out;
    }
};

}  // namespace

TEST(DubProgressAccount, EachShareIsReportedWhenItGrowsAndNeverAgainAtTheSameValue) {
    DubProgress::Init();
    Reports reports;
    int tag = 0;
    ASSERT_EQ(DubProgress::SetCallBackFunc(&tag, &Reports::Receive, &reports), 0u);
    Reports second;
    EXPECT_EQ(DubProgress::SetCallBackFunc(nullptr, &Reports::Receive, &second), 0u) << "refused, still 0";

    DubProgress::SetTotalInfo(3, 8000, 0);
    DubProgress::AddFileWriteSize(1);
    DubProgress::AddFileWriteSize(1);
    DubProgress::AddFileWriteSize(1);
    DubProgress::CompleteFileWrite();  // at 100 already: nothing
    DubProgress::AddFileWriteSize(5);  // past the total: still 100, not reported
    EXPECT_EQ(reports.File(), (std::vector<UInt32>{33, 66, 100}));
    EXPECT_TRUE(second.data.empty()) << "the first receiver is kept";
    EXPECT_EQ(reports.events, (std::vector<unsigned long>{1, 1, 1}));
    EXPECT_EQ(reports.sizes, (std::vector<unsigned long>{8, 8, 8}));
    EXPECT_EQ(reports.userId, reinterpret_cast<unsigned long>(&tag));
    EXPECT_EQ(reports.data.back().metadataPart, 0u);
    EXPECT_EQ(DubProgress::GetWrittenBytes(), 8u);

    // With no other time the metadata part never moves.
    DubProgress::AddOtherTime(10);
    EXPECT_EQ(DubProgress::GetOtherPercent(), 0u);
    EXPECT_EQ(reports.data.size(), 3u);

    // A new start of the progress: the totals stay, both parts from 0; a receiver that
    // refuses a report costs only its warning.
    DubProgress::SetTotalInfo(1000, 8000, 400);
    DubProgress::ClearProgress();
    reports.data.clear();
    reports.answer = 0;
    DubProgress::AddOtherTime(100);
    DubProgress::AddFileWriteSize(500);
    DubProgress::CompleteOtherTime();
    DubProgress::CompleteFileWrite();
    ASSERT_EQ(reports.data.size(), 4u);
    EXPECT_EQ(reports.data[0].metadataPart, 25u);
    EXPECT_EQ(reports.data[0].fileWritePart, 0u);
    EXPECT_EQ(reports.data[1].fileWritePart, 50u);
    EXPECT_EQ(reports.data[1].metadataPart, 25u);
    EXPECT_EQ(reports.data[2].metadataPart, 100u);
    EXPECT_EQ(reports.data[3].fileWritePart, 100u);
    EXPECT_EQ(DubProgress::GetTotalTime(), 1400u);

    // Without a receiver the reports are dropped; the parts still count.
    DubProgress::ClearCallBackFunc();
    DubProgress::ClearProgress();
    reports.data.clear();
    DubProgress::AddFileWriteSize(250);
    EXPECT_TRUE(reports.data.empty());
    EXPECT_EQ(DubProgress::GetPercent(), 25u);
    ASSERT_EQ(DubProgress::SetCallBackFunc(nullptr, &Reports::Receive, &second), 0u) << "free again";
    DubProgress::AddFileWriteSize(250);
    ASSERT_EQ(second.data.size(), 1u);
    EXPECT_EQ(second.data[0].fileWritePart, 50u);

    // A file copy whose total is 0 reports nothing.
    DubProgress::Init();
    DubProgress::AddFileWriteSize(10);
    DubProgress::CompleteFileWrite();
    EXPECT_EQ(DubProgress::GetPercent(), 0u);
}
