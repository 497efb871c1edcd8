// The AVCHD stream writer on a FAT32 card over the medium's own database and its flash
// journal, the case playing the multiplexer at the writer's plugs: what each recording unit
// ended with goes with its entry points to the database, which keeps the last one in its
// journal and in the chapter's clip, and the next recording through the writer starts from
// it and joins the first seamlessly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "flashbackup/backupmgr/tests/manager_on_flash.h"
#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_mpls.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "mpr/core/remcap/dsc_mp4_remcap.h"
#include "mpr/dfs/fs_exclusive.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "mpr/filter/write/base/plain_movie_writer_filter.h"
#include "mpr/filter/write/hdavc/hdavc_writer_filter.h"
#include "mpr/filter/write/hdavc/tests/hdavc_db_card.h"
#include "mpr/filter/write/hdavc/tests/hdavc_writer_on_card.h"

namespace hdavc_writer_seamless_card_test {

constexpr UInt32 kPacket = hdavctest::kSourcePacket;
constexpr UInt32 kUnitPackets = 64;
constexpr UInt32 kRoomAt = 10;  // packets from a unit's start to its graphics room
constexpr int kWait = 20000;

// The end values the multiplexer gives a recording unit: each field its own value; bit 32 of
// the video end PTS and DTS set in unit 2 (the first recording's last), of the audio end PTS
// and the SCR base in the others, beside bits that mean nothing.
RuvTable::RuvInfo unit_end(UInt32 unit) {
    RuvTable::RuvInfo r{};
    r.videoInputBufferValue = 0x1000 + unit;
    r.audioInputBufferValue = 0x2000 + unit;
    r.targetVbrBufferValue = 0x3000 + unit;
    r.guaranteedVbrBufferValue = 0x4000 + unit;
    r.videoEndPts31_0 = 0x50000000 + unit;
    r.audioEndPts31_0 = 0x60000000 + unit;
    r.videoEndDts31_0 = 0x70000000 + unit;
    r.endScrBase31_0 = 0x80000000 + unit;
    r.endScrExtension = 100 + unit;
    r.bits = unit == 2 ? 0xf5 : 0xfa;
    return r;
}

// A null source packet the multiplexer would have left, its arrival stamp its index.
void null_packet(UInt8* p, UInt32 index) {
    std::memset(p, 0xff, kPacket);
    std::memcpy(p, &index, 4);
    p[4] = 0x47;
    p[5] = 0x1f;
    p[6] = 0xff;
    p[7] = 0x10;
}

class HdAvcWriterSeamlessCard : public hdavctest::DbCardTest {
protected:
    void SetUp() override {
        StartCard("hdavc-writer-seamless-card", 32, 64);
        mp_dfs = MountedClient();
        ASSERT_NE(mp_dfs, nullptr);
        ASSERT_EQ(FsExclusive::SetDfsInstance(mp_dfs), 0u);
        m_backup.Start({{16, 3}}, {{4, 3}});  // the journal's sector, as the camera's media manager makes it
        if (HasFatalFailure()) return;
        hdAvcIfo_If::Init();
        hdAvcIfo_If::mp_makeSequence = nullptr;  // the database's own operations
        mp_api = new hdAvcIfo_If(nullptr, 2);
        ASSERT_EQ(mp_api->Load(mp_dfs, 1, 2), 0u);
        mp_ring = static_cast<UInt8*>(std::aligned_alloc(4096, kRingBytes));
        mp_writer = hdavctest::make_writer(mp_ring, kRingBytes, mp_dfs, m_remcap.GetRemcapIfForWriterInstance(), &mp_api);
        mp_writer->SetCallback(0, &MovieWriterEvents::Receive, &m_events);
    }
    void TearDown() override {
        delete mp_writer;
        EndDb();
        std::free(mp_ring);
        m_backup.Stop();
        dfstest::CardTest::TearDown();
    }
    hdAvcIfo* Front() { return mp_api->GetSequence()->GetLib()->GetHdAvcIfo(); }
    UInt32 Command(UInt32 command) {
        const UInt32 before = m_events.Count(command);
        mp_writer->Control(command);
        EXPECT_TRUE(m_events.WaitFor(command, before + 1, kWait)) << std::hex << command;
        return m_events.Get(command, before).word0;
    }
    // The writer made ready for a recording: the recording parameter the database gave it.
    HdAvcWriterFilter::RecParam Ready() {
        HdAvcWriterFilter::WriteAttribute attribute{};
        attribute.recMode = 17;
        attribute.audioChannelNum = 2;
        attribute.aspectRatio = 1;
        attribute.pgType = 1;
        EXPECT_EQ(mp_writer->SetWriteAttribute(&attribute), 0u);
        EXPECT_EQ(Command(BaseMovieWriterFilter::CMD_READY), 0u);
        HdAvcWriterFilter::RecParam param{};
        EXPECT_EQ(mp_writer->GetRecParam(&param), 0u);
        return param;
    }
    // One recording of `units` recording units of one entry-point unit each, unit k (counted
    // over the case's recordings) ending with unit_end(k); true once it is written and
    // registered.
    bool Record(UInt32 units) {
        EXPECT_EQ(Command(BaseMovieWriterFilter::CMD_RUN), 0u);
        const UInt32 ends = m_events.Count(BaseMovieWriterFilter::EVT_WRITE_END_LAST_RECORDING_UNIT);
        const UInt32 registered = m_events.Count(BaseMovieWriterFilter::EVT_REGIST_END_CONTENT_INFO);
        for (UInt32 u = 0; u < units; ++u, ++m_unit) {
            pub_MuxDmx::RecEpInfo ep{};
            // Half a second a unit (45 kHz), the recordings one after the other.
            ep.startPtm = 45000 + 22500 * m_unit;
            ep.endPtm = ep.startPtm + 22500;
            ep.intraPtm = ep.startPtm;
            ep.firstRefEndAddressOffset = kRoomAt;
            ep.startPts31_0 = 2 * ep.startPtm;
            RuvTable::RuvInfo ruv = unit_end(m_unit);
            ruv.firstRuv = u == 0;
            ruv.lastRuv = u + 1 == units;
            if (!hdavctest::feed_unit(mp_writer, kUnitPackets, null_packet, ep, ruv)) return false;
        }
        mp_writer->Control(BaseMovieWriterFilter::CMD_STOP);
        return m_events.WaitFor(BaseMovieWriterFilter::EVT_WRITE_END_LAST_RECORDING_UNIT, ends + 1, kWait) &&
               m_events.WaitFor(BaseMovieWriterFilter::EVT_REGIST_END_CONTENT_INFO, registered + 1, kWait);
    }

    static constexpr UInt32 kRingBytes = 1u << 20;
    backuptest::ManagerOnFlash m_backup;
    UInt8* mp_ring = nullptr;
    DscMp4Remcap m_remcap;
    HdAvcWriterFilter* mp_writer = nullptr;
    MovieWriterEvents m_events;
    UInt32 m_unit = 0;
};

TEST_F(HdAvcWriterSeamlessCard, TheLastUnitsEndValuesReachTheJournalAndTheClipAndTheNextRecordingJoinsThem) {
    const HdAvcWriterFilter::RecParam first = Ready();
    EXPECT_EQ(first.b_isSeamlessRec, 0u) << "nothing recorded before";
    ASSERT_TRUE(Record(3));
    EXPECT_EQ(m_events.Count(BaseMovieWriterFilter::EVT_ERROR), 0u);

    // The journal keeps the last unit's values, bit 32 of the four stamps alone of its bits.
    const RuvTable::RuvInfo end = unit_end(2);
    Backup::SeamlessInfo kept{};
    ASSERT_TRUE(Front()->GetBackup()->GetSeamlessInfo(&kept)) << "the next recording may join";
    EXPECT_EQ(kept.vBuf, end.videoInputBufferValue);
    EXPECT_EQ(kept.aBuf, end.audioInputBufferValue);
    EXPECT_EQ(kept.tgtVbr, end.targetVbrBufferValue);
    EXPECT_EQ(kept.grtVbr, end.guaranteedVbrBufferValue);
    EXPECT_EQ(kept.vEndPts, end.videoEndPts31_0);
    EXPECT_EQ(kept.aEndPts, end.audioEndPts31_0);
    EXPECT_EQ(kept.vEndDts, end.videoEndDts31_0);
    EXPECT_EQ(kept.scrBase, end.endScrBase31_0);
    EXPECT_EQ(kept.scrExt, end.endScrExtension);
    EXPECT_EQ(kept.validBits, 0x5u);

    // The chapter's clip: the seamless join allowed, with the same values.
    hdAvcIfo_DB& db = *Front()->GetDB();
    ASSERT_TRUE(db.IsClipInfoExist(0));
    SeamlessInfo clip{};
    ASSERT_EQ(db.GetClipInfo(0)->GetSeamlessInfo(&clip), 1u);
    EXPECT_EQ(clip.vInputBufValue, end.videoInputBufferValue);
    EXPECT_EQ(clip.aInputBufValue, end.audioInputBufferValue);
    EXPECT_EQ(clip.targetVbrBuffer, end.targetVbrBufferValue);
    EXPECT_EQ(clip.guarVbrBuffer, end.guaranteedVbrBufferValue);
    EXPECT_EQ(clip.vEndPts31_0, end.videoEndPts31_0);
    EXPECT_EQ(clip.endScrBase31_0, end.endScrBase31_0);
    EXPECT_EQ(clip.endScrExtension, end.endScrExtension);
    EXPECT_EQ(clip.flags, 0x1u) << "bit 32 of the video end PTS, not of the SCR base";

    // The next recording starts from them and its play item joins the first seamlessly.
    const HdAvcWriterFilter::RecParam next = Ready();
    EXPECT_EQ(next.b_isSeamlessRec, 1u);
    EXPECT_EQ(next.videoInputBufferValue, end.videoInputBufferValue);
    EXPECT_EQ(next.targetVbrBufferValue, end.targetVbrBufferValue);
    EXPECT_EQ(next.guaranteedVbrBufferValue, end.guaranteedVbrBufferValue);
    EXPECT_EQ(next.startScrExtension, end.endScrExtension);
    ASSERT_TRUE(Record(2));
    EXPECT_EQ(m_events.Count(BaseMovieWriterFilter::EVT_ERROR), 0u);
    ASSERT_TRUE(db.IsPlayListExist(0));
    hdAvcIfo_Mpls& pl = *db.GetPlayList(0);
    ASSERT_EQ(pl.GetPlayItemCount(), 2u) << "both recordings in one title";
    PlayItemDesc joined{};
    ASSERT_EQ(pl.GetPlayItemGI(1, &joined), 0u);
    EXPECT_EQ(joined.connectionCondition, 5);
    kept = Backup::SeamlessInfo{};
    ASSERT_TRUE(Front()->GetBackup()->GetSeamlessInfo(&kept));
    EXPECT_EQ(kept.vEndPts, unit_end(4).videoEndPts31_0);
    EXPECT_EQ(kept.validBits, 0xau);
    std::string fsck;
    EXPECT_EQ(fsystest::fsck(m_image, false, &fsck), 0) << fsck;
}

}  // namespace hdavc_writer_seamless_card_test
