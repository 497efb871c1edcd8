// The AVCHD writer's operations for the filter manager, by state, and its readiness
// without a write attribute; the whole graph on a card is avchd rec's case.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "mpr/filter/write/hdavc/hdavc_writer_filter.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace hdavc_writer_filter_test {

class HdAvcWriter : public ::testing::Test {
protected:
    // On the machine's clock, as the program's other cases: a writer made by a thread the
    // virtual clock does not know would wait for its threads' start for ever.
    void SetUp() override {
        testkit::fresh_machine("hdavc-writer");
        mp_ring = static_cast<UInt8*>(std::aligned_alloc(4096, 1u << 16));
        HdAvcWriterFilter::HdAvcWriterInitParam init{};
        init.base.streamBufferTopAddress = mp_ring;
        init.base.streamBufferSize = 1u << 16;
        init.base.streamBufferAlignmentSize = 4096;
        init.base.blockSizeOfWriting = 4096;
        init.base.alignmentSizeOfWriting = 4096;
        init.epuNumInRuv = 128;
        init.database = &mp_database;
        mp_writer = new HdAvcWriterFilter(&init, 15);
    }
    void TearDown() override {
        delete mp_writer;
        std::free(mp_ring);
    }
    sys::AttachThread attached;
    UInt8* mp_ring = nullptr;
    hdAvcIfo_If* mp_database = nullptr;
    HdAvcWriterFilter* mp_writer = nullptr;
};

TEST_F(HdAvcWriter, TheAttributeIsTakenWhenStoppedAndReadinessNeedsIt) {
    ASSERT_EQ(mp_writer->GetState(), BaseMovieWriterFilter::MODE_STOP);
    HdAvcWriterFilter::RecParam param{};
    param.videoPid = 0x4242;
    EXPECT_EQ(mp_writer->GetRecParam(&param), 0x5a000002u) << "outside MODE_READY";
    EXPECT_EQ(param.videoPid, 0x4242u) << "the output stays untouched";
    bool enable = true;
    EXPECT_EQ(mp_writer->IsEnableReady(&enable), 0x5a000003u);
    EXPECT_FALSE(enable);
    HdAvcWriterFilter::WriteAttribute attribute{};
    attribute.recMode = 16;
    attribute.audioChannelNum = 2;
    attribute.pgType = 5;
    EXPECT_EQ(mp_writer->SetWriteAttribute(&attribute), 0u);
    EXPECT_TRUE(mp_writer->IsWriteAttributeSet());
    EXPECT_EQ(mp_writer->GetWriteAttribute().recMode, 16u);
    // Without a medium's database the readiness fails on its first query, with the
    // writer's own code.
    EXPECT_EQ(mp_writer->IsEnableReady(&enable), 0x5a000109u);
    EXPECT_FALSE(enable);
    // Ready lowers the attribute flag whatever it answers: every recording sets its own.
    EXPECT_NE(mp_writer->Ready(), 0u);
    EXPECT_FALSE(mp_writer->IsWriteAttributeSet());
    EXPECT_EQ(mp_writer->IsEnableReady(&enable), 0x5a000003u);
}

TEST_F(HdAvcWriter, ContentInfoOfAFileEndAsksNoDatabaseAndTheRuvWriteCountIsOne) {
    BaseMovieWriterFilter::ContentInfo info{};
    std::memset(info.data, 0x5a, sizeof info.data);
    EXPECT_EQ(mp_writer->GetContentInfo(BaseMovieWriterFilter::CONTENT_DIVIDE, &info), 0u) << "no database is there";
    EXPECT_EQ(info.kind, 1u);
    for (UInt8 b : info.data) EXPECT_EQ(b, 0u);
    EXPECT_EQ(HdAvcWriterFilter::SetRuvInfoWriteSize(2, mp_writer), 0x5a00000du);
    bool close = false;
    EXPECT_EQ(mp_writer->IsNeedClose(&close), 0u);
    EXPECT_TRUE(close);
}

}  // namespace hdavc_writer_filter_test
