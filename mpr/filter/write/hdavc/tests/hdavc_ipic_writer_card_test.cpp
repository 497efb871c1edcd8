// The menu-picture writer on a FAT32 card through a scripted menu database, the case
// playing the page multiplexer at the writer's plugs: a page's graphics stream goes into the
// packets after its picture, around the PSI packets there, and the page into the menu file;
// a small graphics buffer leaves the room; a failed graphics stream closes the file and
// drops the page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fs/fsys/tests/fsys_fixture.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/dfs/dfs_global.h"
#include "mpr/dfs/fs_exclusive.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "mpr/filter/write/hdavc/tests/hdavc_db_card.h"
#include "mpr/filter/write/base/plain_movie_writer_filter.h"
#include "mpr/filter/write/hdavc/hdavc_ipic_writer_filter.h"
#include "mpr/filter/write/hdavc/hdavc_writer_mcmd.h"

namespace hdavc_ipic_writer_card_test {

// Four bytes of arrival stamp and a 188-byte transport packet.
constexpr UInt32 kPacket = 192;
constexpr int kWait = 20000;
std::string MenuFile(UInt32 n) { return "\\MENU" + std::to_string(n) + ".MTS"; }

// What the scripted database answers and what it was asked. The fixture owns it, and a case
// changes the answers between commands.
struct MenuScript {
    dfs_If* dfs = nullptr;
    UInt32 handle = 0;
    UInt32 leastBuf = 0x2000;
    UInt32 graphicsAnswer = 0;
    std::vector<UInt8> list;
    std::vector<UInt32> pagesAsked;
    UInt32 pagesAdded = 0, opens = 0, closes = 0;
};
// The factory gets nothing but a type, so the sequences reach the case's script through this
// pointer. It must be set before the database starts and stay set until the database has ended.
MenuScript* g_menu = nullptr;

// Stands in for the database's own operations. It answers the writer from the script and counts
// the calls, so a case can check both the file and the requests.
class MenuSequence : public hdAvcIfo_Sequence {
public:
    explicit MenuSequence(UInt32 type) : hdAvcIfo_Sequence(type) {}
    UInt32 GetMenuRecInformation(void* record) override {
        auto* info = static_cast<hdAvcIfo_MenuRecInformation*>(record);
        *info = hdAvcIfo_MenuRecInformation{};
        info->pmtPid = 0x0100;
        info->videoPid = 0x1011;
        info->igPid = 0x1400;
        info->resolutionH = 1920;
        info->resolutionV = 1080;
        info->maxEpPacketCnt = 1024;
        info->maxGraphicsPacketCnt = 32;
        // Read from the script at each call, so a changed leastBuf reaches the writer when the
        // information is asked again.
        info->leastGraphicsBufSize = g_menu->leastBuf;
        return 0;
    }
    // Gives every page the same times. The arrival time counts at 27 MHz, 300 times the 90 kHz
    // clock of the others: 81000 * 300 is 24300000, which is 0.9 seconds in both.
    UInt32 GetMenuRecPictureTime(UInt32, void* record) override {
        *static_cast<hdAvcIfo_MenuPictureTime*>(record) = hdAvcIfo_MenuPictureTime{90000, 90000, 81000, 0, 81000 * 300};
        return 0;
    }
    UInt32 GetMenuGraphicsStream(UInt32 page, void* buffer) override {
        // Noted before the answer is chosen, so a request that fails is listed too.
        g_menu->pagesAsked.push_back(page);
        // Limits the copy to the size announced as leastGraphicsBufSize, which is the room the
        // caller was told to provide.
        const size_t n = g_menu->list.size() < g_menu->leastBuf ? g_menu->list.size() : g_menu->leastBuf;
        if (g_menu->graphicsAnswer == 0) std::memcpy(buffer, g_menu->list.data(), n);
        return g_menu->graphicsAnswer;
    }
    // The handle is also kept in the script, because CloseMenuRecFile closes that one and ignores
    // its argument. One menu file can therefore be open at a time.
    UInt32 OpenMenuRecFile(UInt32* handle) override {
        // A file of its own each time.
        const std::string name = MenuFile(g_menu->opens++);
        const UInt32 rc = g_menu->dfs->Open(name.c_str(), dfs::omCreate | dfs::omTruncate, &g_menu->handle);
        *handle = g_menu->handle;
        return rc;
    }
    UInt32 CloseMenuRecFile(UInt32) override {
        ++g_menu->closes;
        return g_menu->dfs->Close(g_menu->handle);
    }
    UInt32 AddMenuPageInfo(const void*, UInt32 count) override {
        g_menu->pagesAdded += count;
        return 0;
    }
    UInt32 SetMenuRecAttribute(const hdAvcIfo_MenuRecAttribute*) override { return 0; }
};

hdAvcIfo_dummySequence* make_sequence(UInt32 type) { return new MenuSequence(type); }

// A packet as the multiplexer left it: its arrival stamp is its number, the PID given.
void page_packet(UInt8* p, UInt32 number, UInt16 pid) {
    // Stored in the machine's own byte order; the case reads the stamp back the same way.
    std::memcpy(p, &number, 4);
    p[4] = 0x47;
    p[5] = static_cast<UInt8>(pid >> 8);
    p[6] = static_cast<UInt8>(pid);
    p[7] = 0x10;
    // The filling differs from packet to packet, so a packet written to the wrong place is noticed
    // by the comparison.
    std::memset(p + 8, static_cast<int>(number & 0xFF), 184);
}

// Puts the writer between the scripted database and three output plugs that the case fills itself.
// A case prepares the script, gives READY, hands over a page, gives RUN and then STOP.
class HdAvcIpicWriterCard : public hdavctest::DbCardTest {
protected:
    void SetUp() override {
        g_menu = &m_script;
        StartDb("hdavc-ipic-writer-card", make_sequence);
        // A fatal assertion leaves StartDb only, not SetUp, so without this test the set-up would
        // go on with no card.
        if (HasFatalFailure()) return;
        m_script.dfs = mp_dfs;
        mp_ring = static_cast<UInt8*>(std::aligned_alloc(4096, kRingBytes));
        // The size given is 100 bytes over the four units allocated, a remainder that makes no
        // whole unit. The database is passed as the address of the fixture's pointer, so the
        // fixture must outlive the writer.
        HdAvcIpicWriterFilter::InitParam init{mp_ring, kRingBytes + 100, 0, 4, 4, mp_dfs, 0, &mp_api};
        mp_writer = new HdAvcIpicWriterFilter(22, &init);
        mp_writer->SetCallback(0, &MovieWriterEvents::Receive, &m_events);
        ASSERT_EQ(mp_writer->ConnectHdAvcTsInputPlug(&m_ts), 0u);
        ASSERT_EQ(mp_writer->ConnectEpInfoInputPlug(&m_ep), 0u);
        ASSERT_EQ(mp_writer->ConnectRuvInfoInputPlug(&m_ruv), 0u);
    }
    // The writer goes first, since it was given the ring, the card's client and the database. The
    // script pointer is cleared after EndDb because the sequence's methods read it, and the card
    // is torn down last. After a failed set-up the null pointers pass through harmlessly.
    void TearDown() override {
        delete mp_writer;
        EndDb();
        std::free(mp_ring);
        g_menu = nullptr;
        dfstest::CardTest::TearDown();
    }
    // Sends a command and returns the result code its event carries. A refused command has its
    // event too, so refusals are tested the same way.
    UInt32 Command(UInt32 command) {
        // Counted before the command is sent, as the event may arrive before Control returns. With
        // two RUN events already received, it waits for three and reads the one at index 2.
        const UInt32 before = m_events.Count(command);
        mp_writer->Control(command);
        EXPECT_TRUE(m_events.WaitFor(command, before + 1, kWait)) << std::hex << command;
        return m_events.Get(command, before).word0;
    }
    // One page of `packets` packets as the multiplexer hands it: its picture ends at packet
    // `roomAt`; packet `psiAt` (0: none) is a PAT.
    void Page(UInt32 packets, UInt32 roomAt, UInt32 psiAt) {
        BaseList list(2);
        ASSERT_EQ(m_ts.GetWritePointer(&list), 0u);
        void* area = nullptr;
        UInt32 size = 0;
        ASSERT_EQ(list.Get(0, &area, &size), 0u);
        // The whole page is written into the first area of the list, so that one must hold it
        // without a break.
        ASSERT_GE(size, packets * kPacket);
        auto* top = static_cast<UInt8*>(area);
        // The second condition keeps packet 0 a null packet when psiAt is 0; without it, "none"
        // would make packet 0 a PAT.
        for (UInt32 i = 0; i < packets; ++i) page_packet(top + i * kPacket, i, i == psiAt && psiAt != 0 ? 0x0000 : 0x1FFF);
        BaseList eps(2), ruvs(2);
        ASSERT_EQ(m_ep.GetWritePointer(&eps), 0u);
        ASSERT_EQ(eps.Get(0, &area, &size), 0u);
        auto* ep = static_cast<pub_MuxDmx::RecEpInfo*>(area);
        *ep = pub_MuxDmx::RecEpInfo{};
        // The record counts in packets, while ruvSize below counts in bytes: 64 packets are 12288
        // bytes.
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
        ASSERT_EQ(m_ts.SetWriteSize(packets * kPacket), 0u);  // as the multiplexer: after the records
    }
    // Has no range check, so a case tests the file's size before it reads through the pointer.
    static const UInt8* Packet(const std::string& file, UInt32 n) {
        return reinterpret_cast<const UInt8*>(file.data()) + n * kPacket;
    }
    // Builds the packet again and compares all 192 bytes, stamp included. The size is tested
    // first, so a file that is too short gives false instead of a read past its end.
    static bool Untouched(const std::string& file, UInt32 n, UInt16 pid = 0x1FFF) {
        UInt8 expected[kPacket];
        page_packet(expected, n, pid);
        return file.size() >= (n + 1) * kPacket && std::memcmp(Packet(file, n), expected, kPacket) == 0;
    }

    static constexpr UInt32 kRingBytes = 4 * HdAvcIpicWriterFilter::kRingUnit;
    MenuScript m_script;
    UInt8* mp_ring = nullptr;
    HdAvcIpicWriterFilter* mp_writer = nullptr;
    MovieWriterEvents m_events;
    HdAvcTsOutputPlug m_ts;
    EpInfoOutputPlug m_ep;
    RuvInfoOutputPlug m_ruv;
};

// Graphics PES packets of 184, 183 and 400 bytes after a picture ending at packet 10, a PAT
// at packet 12: one packet without adaptation field, one with a field of length 0, the PAT
// passed over, then three packets with the last one's field of 151 bytes; counter 0 to 4.
TEST_F(HdAvcIpicWriterCard, APagesGraphicsFillItsRoomAroundThePsiAndThePageIsWritten) {
    // The refusal must come before any work on the card, which the count of opened files shows.
    EXPECT_EQ(Command(HdAvcIpicWriterFilter::CMD_RUN), 0x6c000103u) << "not while stopped";
    EXPECT_EQ(m_script.opens, 0u);
    HdAvcIpicWriterFilter::MenuRecInfo info{};
    ASSERT_EQ(mp_writer->GetMenuRecInformation(&info), 0u);
    EXPECT_EQ(info.igPid, 0x1400);
    EXPECT_EQ(info.displayH, 1920);
    EXPECT_EQ(info.aspect, 1u);
    HdAvcIpicWriterFilter::PictureTime time{};
    // The page number given here is the one the writer asks graphics for at RUN, hence the 5 in
    // pagesAsked below.
    ASSERT_EQ(mp_writer->GetMenuRecPictureTime(5, &time), 0u);
    EXPECT_EQ(time.videoPts31_0, 90000u);
    EXPECT_EQ(time.scrBase31_0, 81000u);
    EXPECT_EQ(time.arrival, 81000u * 300);
    m_script.list = hdavctest::pes_list({184, 183, 400}, 16);
    ASSERT_EQ(Command(HdAvcIpicWriterFilter::CMD_READY), 0u);
    EXPECT_EQ(m_script.opens, 1u);
    Page(64, 10, 12);
    ASSERT_EQ(Command(HdAvcIpicWriterFilter::CMD_RUN), 0u);
    EXPECT_EQ(mp_writer->GetMode(), HdAvcIpicWriterFilter::MODE_WAIT);
    EXPECT_EQ(m_script.pagesAsked, std::vector<UInt32>{5});
    EXPECT_EQ(m_script.pagesAdded, 1u);
    ASSERT_EQ(Command(HdAvcIpicWriterFilter::CMD_STOP), 0u);
    EXPECT_EQ(m_script.closes, 1u);

    const std::string file = dfstest::ReadCardFile(mp_dfs, MenuFile(0).c_str());
    ASSERT_EQ(file.size(), 64u * kPacket);
    for (UInt32 n = 0; n < 10; ++n) EXPECT_TRUE(Untouched(file, n)) << n;
    EXPECT_TRUE(Untouched(file, 12, 0x0000)) << "the PAT stays";
    // Each row names the list entry its payload comes from, the offset in that entry and the byte
    // count. A packet has 184 bytes after its header, so 400 bytes split into 184, 184 and 32. The
    // last packet then fills 152 bytes with one length byte and a field of 151.
    const struct {
        UInt32 packet;
        bool start;
        UInt8 control;
        int adaptation;  // -1: none
        UInt32 entry, from, bytes;
    } rows[] = {{10, true, 0x10, -1, 0, 0, 184},  {11, true, 0x30, 0, 1, 0, 183},   {13, true, 0x10, -1, 2, 0, 184},
                {14, false, 0x10, -1, 2, 184, 184}, {15, false, 0x30, 151, 2, 368, 32}};
    UInt8 counter = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.packet);
        const UInt8* p = Packet(file, r.packet);
        UInt32 stamp = 0;
        std::memcpy(&stamp, p, 4);
        EXPECT_EQ(stamp, r.packet) << "the arrival stamp stays";
        EXPECT_EQ(p[4], 0x47);
        // 0x14 is the high byte of PID 0x1400, and 0x40 marks the packet in which a PES packet
        // starts.
        EXPECT_EQ(p[5], (r.start ? 0x40 : 0) | 0x14);
        EXPECT_EQ(p[6], 0x00);
        EXPECT_EQ(p[7], r.control | counter++);
        // The counter advances per graphics packet, not per position: packet 13 carries 2, since
        // the PAT before it has another PID and doesn't count.
        if (r.adaptation >= 0) {
            EXPECT_EQ(p[8], r.adaptation);
            // A field of length 0 has no flags byte, so there the next byte already belongs to the
            // payload.
            if (r.adaptation > 0) { EXPECT_EQ(p[9], 0x00); }
        }
        // The payload ends with the packet, whatever comes before it. The 32 bytes of packet 15
        // start at 160, after 8 bytes of stamp and header, the length byte and 151 field bytes.
        const UInt8* payload = p + 192 - r.bytes;
        for (UInt32 i = 0; i < r.bytes; ++i)
            ASSERT_EQ(payload[i], static_cast<UInt8>(r.entry * 16 + r.from + i + 1)) << i;
    }
    // Five packets were enough for the graphics; the rest of the room keeps its null packets.
    for (UInt32 n = 16; n < 64; ++n) EXPECT_TRUE(Untouched(file, n)) << n;
}

// With message printing on, the menu recording information, each page's picture time, the
// page's graphics room and its PES data list are shown; the information asked without a
// record for the caller is still kept for the pages.
TEST_F(HdAvcIpicWriterCard, MessagePrintingShowsTheInformationTheTimeAndThePesDataList) {
    m_script.list = hdavctest::pes_list({184, 100}, 16);
    // The switch is static and shared by the whole test program, so its value is put back for the
    // cases that follow.
    const bool msg = HdAvcWriterMcmd::m_monFlagMsg;
    HdAvcWriterMcmd::m_monFlagMsg = true;
    ::testing::internal::CaptureStdout();
    // From here to the end of the capture the results are just collected. A fatal assertion in
    // between would leave the case with the output still captured and the switch still on.
    const UInt32 information = mp_writer->GetMenuRecInformation(nullptr);
    HdAvcIpicWriterFilter::PictureTime time{};
    const UInt32 pictureTime = mp_writer->GetMenuRecPictureTime(3, &time);
    const UInt32 ready = Command(HdAvcIpicWriterFilter::CMD_READY);
    Page(32, 8, 0);
    const UInt32 run = Command(HdAvcIpicWriterFilter::CMD_RUN);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    HdAvcWriterMcmd::m_monFlagMsg = msg;
    EXPECT_EQ(information, 0u);
    EXPECT_EQ(pictureTime, 0u);
    EXPECT_EQ(ready, 0u);
    EXPECT_EQ(run, 0u);
    for (const char* line :
         {"-- menuRecInfo --------------------------\r\n", "igPid                : 0x1400\r\n",
          "leastGraphicsBufSize : 8192\r\n", "-- recPictureTime -----------------------\r\n",
          "videoPts     : 90000\r\n", "-- MultiplexGraphicsStreamPacket --------\r\n", "menuPageNum            : 3\r\n",
          "m_leastGraphicsBufSize : 8192\r\n", "-- pesDataInfo --------------------------\r\n", "pesDataCount : 2\r\n",
          " size : 184\r\n", " size : 100\r\n"})
        EXPECT_NE(printed.find(line), std::string::npos) << line;
    // The request itself proves that the size was kept: with a size under 28 the writer wouldn't
    // have asked, as the next case shows.
    EXPECT_EQ(m_script.pagesAsked, std::vector<UInt32>{3}) << "the graphics buffer size kept";
    ASSERT_EQ(Command(HdAvcIpicWriterFilter::CMD_STOP), 0u);
    const std::string file = dfstest::ReadCardFile(mp_dfs, MenuFile(0).c_str());
    ASSERT_EQ(file.size(), 32u * kPacket);
    EXPECT_EQ(file[8 * kPacket + 5], 0x40 | 0x14) << "the graphics stream in the room, on its PID";
}

// A graphics buffer under 28 bytes leaves the room as the multiplexer left it; a graphics
// stream the database cannot give fails the run with the writer's code, closes the file and
// drops the page.
TEST_F(HdAvcIpicWriterCard, ASmallGraphicsBufferLeavesTheRoomAndAFailedStreamClosesTheFile) {
    // One byte under the limit. It is set before GetMenuRecInformation, through which the writer
    // learns the size.
    m_script.leastBuf = 27;
    m_script.list = hdavctest::pes_list({100}, 16);
    HdAvcIpicWriterFilter::MenuRecInfo info{};
    ASSERT_EQ(mp_writer->GetMenuRecInformation(&info), 0u);
    HdAvcIpicWriterFilter::PictureTime time{};
    ASSERT_EQ(mp_writer->GetMenuRecPictureTime(0, &time), 0u);
    ASSERT_EQ(Command(HdAvcIpicWriterFilter::CMD_READY), 0u);
    Page(32, 8, 0);
    ASSERT_EQ(Command(HdAvcIpicWriterFilter::CMD_RUN), 0u);
    EXPECT_TRUE(m_script.pagesAsked.empty()) << "no graphics asked";
    ASSERT_EQ(Command(HdAvcIpicWriterFilter::CMD_STOP), 0u);
    std::string file = dfstest::ReadCardFile(mp_dfs, MenuFile(0).c_str());
    ASSERT_EQ(file.size(), 32u * kPacket);
    for (UInt32 n = 0; n < 32; ++n) EXPECT_TRUE(Untouched(file, n)) << n;

    // The new size counts only once the information is asked again below. With the old 27 the
    // writer would skip the graphics, and the failing answer would never be reached.
    m_script.leastBuf = 0x2000;
    m_script.graphicsAnswer = 0xa0400001;
    ASSERT_EQ(mp_writer->GetMenuRecInformation(&info), 0u);
    ASSERT_EQ(mp_writer->GetMenuRecPictureTime(1, &time), 0u);
    ASSERT_EQ(Command(HdAvcIpicWriterFilter::CMD_READY), 0u);
    Page(32, 8, 0);
    // The writer reports a code of its own, not the database's 0xa0400001.
    EXPECT_EQ(Command(HdAvcIpicWriterFilter::CMD_RUN), 0x6c000402u);
    EXPECT_EQ(mp_writer->GetMode(), HdAvcIpicWriterFilter::MODE_STOP);
    EXPECT_EQ(m_script.closes, 2u) << "the file closed";
    // The one page counted is the first of this case, which was written without graphics.
    EXPECT_EQ(m_script.pagesAdded, 1u) << "the failed page is not registered";
    const std::string failed = dfstest::ReadCardFile(mp_dfs, MenuFile(1).c_str());
    EXPECT_TRUE(failed.empty() || failed == "<missing>") << "nothing written";
    // The failed run has already stopped the writer, so STOP is refused with the same code as a
    // RUN while stopped.
    EXPECT_EQ(Command(HdAvcIpicWriterFilter::CMD_STOP), 0x6c000103u);
    // The ring was emptied: a new page goes in from its start.
    m_script.graphicsAnswer = 0;
    ASSERT_EQ(Command(HdAvcIpicWriterFilter::CMD_READY), 0u);
    // Length and room differ from the failed page's 32 and 8, so anything left over from it would
    // show in the file's size or in the place of the graphics.
    Page(16, 4, 0);
    ASSERT_EQ(Command(HdAvcIpicWriterFilter::CMD_RUN), 0u);
    // The refusal changes nothing: the STOP that follows still succeeds and the page is in the
    // file.
    ASSERT_EQ(Command(HdAvcIpicWriterFilter::CMD_CANCEL), 0x6c000103u) << "only while ready";
    ASSERT_EQ(Command(HdAvcIpicWriterFilter::CMD_STOP), 0u);
    file = dfstest::ReadCardFile(mp_dfs, MenuFile(2).c_str());
    ASSERT_EQ(file.size(), 16u * kPacket);
    EXPECT_EQ(Packet(file, 4)[5], 0x40 | 0x14) << "the graphics at the new page's room";
    // An unknown command has a code of its own, apart from 0x6c000103 for a command given in the
    // wrong mode.
    EXPECT_EQ(Command(9), 0x6c000102u);
}

}  // namespace hdavc_ipic_writer_card_test
