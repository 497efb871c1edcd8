// The menu-picture writer on a FAT32 card over the medium's own database, the case playing
// the page multiplexer at the writer's plugs: a finalization with a menu of two pages, each
// page's graphics stream the database builds put into the room after its picture, the pages
// registered and the finished menu's stream left on the card.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "flashbackup/backupmgr/tests/manager_on_flash.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "ifo/hdavc/IF/hdavc_menu.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mpr/dfs/dfs_global.h"
#include "mpr/dfs/fs_exclusive.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "mpr/filter/write/base/plain_movie_writer_filter.h"
#include "mpr/filter/write/hdavc/hdavc_ipic_writer_filter.h"
#include "mpr/filter/write/hdavc/tests/hdavc_db_card.h"

namespace hdavc_ipic_writer_menu_card_test {

constexpr UInt32 kPacket = 192;
constexpr int kWait = 20000;

UInt32 le32(const UInt8* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<UInt32>(p[3]) << 24; }

class HdAvcIpicWriterMenuCard : public hdavctest::DbCardTest {
protected:
    void SetUp() override {
        StartCard("hdavc-ipic-writer-menu-card", 32, 64);
        mp_dfs = MountedClient();
        ASSERT_NE(mp_dfs, nullptr);
        ASSERT_EQ(FsExclusive::SetDfsInstance(mp_dfs), 0u);
        m_backup.Start({{16, 3}}, {{4, 3}});  // the journal's sector, as the camera's media manager makes it
        if (HasFatalFailure()) return;
        // The database's own operations.
        hdAvcIfo_If::Init();
        hdAvcIfo_If::mp_makeSequence = nullptr;
        mp_api = new hdAvcIfo_If(nullptr, 2);
        ASSERT_EQ(mp_api->Load(mp_dfs, 1, 2), 0u);
        mp_ring = static_cast<UInt8*>(std::aligned_alloc(4096, kRingBytes));
        HdAvcIpicWriterFilter::InitParam init{mp_ring, kRingBytes, 0, 4, 4, mp_dfs, 0, &mp_api};
        mp_writer = new HdAvcIpicWriterFilter(22, &init);
        mp_writer->SetCallback(0, &MovieWriterEvents::Receive, &m_events);
        ASSERT_EQ(mp_writer->ConnectHdAvcTsInputPlug(&m_ts), 0u);
        ASSERT_EQ(mp_writer->ConnectEpInfoInputPlug(&m_ep), 0u);
        ASSERT_EQ(mp_writer->ConnectRuvInfoInputPlug(&m_ruv), 0u);
    }
    void TearDown() override {
        delete mp_writer;
        EndDb();
        std::free(mp_ring);
        m_backup.Stop();
        dfstest::CardTest::TearDown();
    }
    UInt32 Command(UInt32 command) {
        const UInt32 before = m_events.Count(command);
        mp_writer->Control(command);
        EXPECT_TRUE(m_events.WaitFor(command, before + 1, kWait)) << std::hex << command;
        return m_events.Get(command, before).word0;
    }
    // Recordings of one-second units, one chapter each.
    void Record(UInt32 chapters) {
        for (UInt32 c = 0; c < chapters; ++c) {
            ASSERT_EQ(mp_api->MovieRecReady(), 0u);
            UInt32 handle = 0;
            ASSERT_EQ(mp_api->OpenRecFile(0, &handle), 0u);
            std::string bytes(kPacket * 50, static_cast<char>(0xff));
            for (UInt32 p = 0; p < 50; ++p) bytes[p * kPacket + 4] = 0x47;
            UInt32 written = 0;
            ASSERT_EQ(mp_dfs->Write(handle, bytes.data(), static_cast<UInt32>(bytes.size()), &written), 0u);
            const hdAvcIfo_EpRecord ep{45000, 90000, 45000, 50, 10};
            ASSERT_EQ(mp_api->AddEPInfo(&ep, 1, 1, nullptr, nullptr, 0), 0u);
            ASSERT_EQ(mp_api->CloseRecFile(1, 1), 0u);
        }
    }
    // One page of `packets` null packets as the multiplexer hands it, its picture ending at
    // packet `roomAt`, its times those the database gave.
    void Page(UInt32 packets, UInt32 roomAt, const HdAvcIpicWriterFilter::PictureTime& time) {
        BaseList list(2);
        ASSERT_EQ(m_ts.GetWritePointer(&list), 0u);
        void* area = nullptr;
        UInt32 size = 0;
        ASSERT_EQ(list.Get(0, &area, &size), 0u);
        ASSERT_GE(size, packets * kPacket);
        auto* top = static_cast<UInt8*>(area);
        for (UInt32 i = 0; i < packets; ++i) {
            UInt8* p = top + i * kPacket;
            std::memset(p, 0xff, kPacket);
            std::memcpy(p, &i, 4);
            p[4] = 0x47;
            p[5] = 0x1f;
            p[6] = 0xff;
            p[7] = 0x10;
        }
        BaseList eps(2), ruvs(2);
        ASSERT_EQ(m_ep.GetWritePointer(&eps), 0u);
        ASSERT_EQ(eps.Get(0, &area, &size), 0u);
        auto* ep = static_cast<pub_MuxDmx::RecEpInfo*>(area);
        *ep = pub_MuxDmx::RecEpInfo{};
        ep->startPtm = time.videoPts31_0 / 2;
        ep->endPtm = time.videoPts31_0 / 2 + 1501;
        ep->intraPtm = time.videoPts31_0 / 2;
        ep->size = packets;
        ep->firstRefEndAddressOffset = roomAt;
        ASSERT_EQ(m_ep.SetWriteSize(1), 0u);
        ASSERT_EQ(m_ruv.GetWritePointer(&ruvs), 0u);
        ASSERT_EQ(ruvs.Get(0, &area, &size), 0u);
        auto* ruv = static_cast<RuvTable::RuvInfo*>(area);
        *ruv = RuvTable::RuvInfo{};
        ruv->firstRuv = ruv->lastRuv = 1;
        ruv->epuNum = 1;
        ruv->ruvSize = packets * kPacket;
        ASSERT_EQ(m_ruv.SetWriteSize(1), 0u);
        ASSERT_EQ(m_ts.SetWriteSize(packets * kPacket), 0u);
    }

    static constexpr UInt32 kRingBytes = 4 * HdAvcIpicWriterFilter::kRingUnit;
    backuptest::ManagerOnFlash m_backup;
    UInt8* mp_ring = nullptr;
    HdAvcIpicWriterFilter* mp_writer = nullptr;
    MovieWriterEvents m_events;
    HdAvcTsOutputPlug m_ts;
    EpInfoOutputPlug m_ep;
    RuvInfoOutputPlug m_ruv;
};

// Seven chapters make two pages. The writer asks the database for the menu's attribute,
// information and each page's times, opens the menu stream at READY, puts each page's
// graphics into the packets after its picture at RUN and registers the page; after STOP the
// finalization ends with both pages in the menu's clip and the stream on the card.
TEST_F(HdAvcIpicWriterMenuCard, TheDatabasesMenuPagesGoThroughTheWriterIntoTheFinishedMenu) {
    ASSERT_EQ(mp_api->Format(mp_dfs), 0u);
    Record(7);
    if (HasFatalFailure()) return;
    ASSERT_EQ(mp_api->Flush(1), 0u);
    const HdAvcIpicWriterFilter::MenuRecAttribute attribute{0, 0, 1, 1, 1};
    ASSERT_EQ(mp_writer->SetMenuRecAttribute(&attribute), 0u);
    HdAvcIpicWriterFilter::MenuRecInfo info{};
    ASSERT_EQ(mp_writer->GetMenuRecInformation(&info), 0u);
    EXPECT_EQ(info.igPid, 0x1400);
    hdAvcIfo_MenuRecInformation database{};
    ASSERT_EQ(mp_api->GetMenuRecInformation(&database), 0u);
    const UInt32 unit = database.maxEpPacketCnt;
    ASSERT_EQ(unit, 1024u);
    EXPECT_NE(Command(HdAvcIpicWriterFilter::CMD_READY), 0u) << "no finalization begun";
    EXPECT_EQ(mp_writer->GetMode(), HdAvcIpicWriterFilter::MODE_STOP);
    ASSERT_EQ(mp_api->BeginFinalize(), 0u);
    ASSERT_EQ(Command(HdAvcIpicWriterFilter::CMD_READY), 0u);
    constexpr UInt32 kRoom = 10;
    std::vector<std::vector<UInt8>> streams;
    for (UInt32 page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        HdAvcIpicWriterFilter::PictureTime time{};
        ASSERT_EQ(mp_writer->GetMenuRecPictureTime(page, &time), 0u);
        std::vector<UInt8> stream(database.leastGraphicsBufSize);
        ASSERT_EQ(mp_api->GetMenuGraphicsStream(page, stream.data()), 0u);
        streams.push_back(stream);
        Page(unit, kRoom, time);
        if (HasFatalFailure()) return;
        ASSERT_EQ(Command(HdAvcIpicWriterFilter::CMD_RUN), 0u);
        hdAvcIfo_MenuProgressInformation progress{};
        ASSERT_EQ(mp_api->GetMenuProgressInformation(&progress), 0u);
        EXPECT_EQ(progress.completedPages, page);
        EXPECT_EQ(progress.totalPages, 2u);
    }
    ASSERT_EQ(Command(HdAvcIpicWriterFilter::CMD_STOP), 0u);
    UInt32 step = 0, cancelled = 0;
    ASSERT_EQ(mp_api->GetCurrentFinalizeStep(&step, &cancelled), 0u);
    EXPECT_EQ(step, 4u) << "the pages done";
    std::vector<UInt8> work(256 * 1024);
    ASSERT_EQ(mp_api->EndFinalize(work.data(), static_cast<UInt32>(work.size())), 0u);
    ASSERT_EQ(mp_api->Flush(1), 0u);

    const std::string file = dfstest::ReadCardFile(mp_dfs, "\\AVCHD\\BDMV\\STREAM\\00007.MTS");
    ASSERT_EQ(file.size(), 2u * unit * kPacket);
    for (UInt32 page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        const UInt8* top = reinterpret_cast<const UInt8*>(file.data()) + page * unit * kPacket;
        // The first PES packet, the page's composition, from the room's first packet on.
        const std::vector<UInt8>& stream = streams[page];
        const UInt32 offset = le32(&stream[20]), length = le32(&stream[24]);
        ASSERT_GT(length, 184u);
        const UInt8* first = top + kRoom * kPacket;
        EXPECT_EQ(first[4], 0x47);
        EXPECT_EQ(first[5], 0x40 | 0x14) << "IG's PID, a payload start";
        EXPECT_EQ(first[6], 0x00);
        EXPECT_EQ(first[7] & 0x30, 0x10) << "no adaptation field";
        EXPECT_EQ(std::memcmp(first + 8, &stream[offset], 184), 0);
        EXPECT_EQ(first[8 + 19], 0x18) << "the composition segment";
        for (UInt32 n = 0; n < kRoom; ++n) EXPECT_EQ(top[n * kPacket + 5], 0x1f) << "the picture's packets stay " << n;
    }
}

}  // namespace hdavc_ipic_writer_menu_card_test
