// A finalization's menu clip and a menu page's composition on a FAT card, through the
// library's API: the menu clip's application type by the library's parameter, its streams,
// EP map stream and maker data, its journal record as the replay reads it back; every field
// of a page's interactive composition segment and the stamps of its PES packet.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "flashbackup/backupmgr/tests/manager_on_flash.h"
#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_param.h"
#include "ifo/hdavc/DB/hdavc_clip_ext_data.h"
#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "ifo/hdavc/DB/hdavc_clpi_maker_priv.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/IF/hdavc_menu.h"
#include "ifo/hdavc/IF/hdavc_restore.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "tools/avchd/avchd_recording.h"
#include "flashbackup/backuplib/backup_lib.h"

namespace finalize_card_test {

constexpr UInt32 kMenuClipSlot = 1001;
constexpr UInt32 kOperationItem = 0x101a800;

UInt32 le32(const UInt8* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<UInt32>(p[3]) << 24; }
UInt32 be16(const UInt8* p) { return static_cast<UInt32>(p[0] << 8 | p[1]); }
// A PES header's five-byte time stamp.
UInt64 pes_stamp(const UInt8* p) {
    return (UInt64{p[0]} >> 1 & 7) << 30 | UInt64{p[1]} << 22 | (UInt64{p[2]} >> 1) << 15 | UInt64{p[3]} << 7 | p[4] >> 1;
}

class HdavcFinalizeCard : public dfstest::CardTest {
protected:
    void SetUp() override {
        StartCard("hdavc-finalize", 32, 64);
        dfs = MountedClient();
        if (!InsList::HasInstanceList(hdavc::kInsListKind)) InsList::AddInstanceList(hdavc::kInsListKind);
        m_backup.Start({{16, 3}}, {{4, 3}});  // the journal's sector, as the camera's media manager makes it
        testing::internal::CaptureStdout();
    }
    void TearDown() override {
        const UInt8 clear = 0;
        BackupLib::SetEepData(kOperationItem, 1, &clear);
        api.reset();
        const std::string out = testing::internal::GetCapturedStdout();
        if (HasFailure()) std::fputs(out.substr(out.size() > 20000 ? out.size() - 20000 : 0).c_str(), stderr);
        m_backup.Stop();
        CardTest::TearDown();
    }
    // A card of `chapters` recordings of three seconds, written out, so that the journal's
    // sector starts with the set's base data; then the menu's attribute.
    void Recorded(UInt32 chapters) {
        api.reset(new hdAvcIfo_If(nullptr, 2));
        ASSERT_EQ(api->Load(dfs, 1, 2), 0u);
        ASSERT_EQ(Front()->GetTools()->CreateBdmvDirs(), 0u);
        for (UInt32 k = 0; k < chapters; ++k) {
            std::vector<avchd::EntryPoint> points;
            for (UInt32 e = 0; e <= 3; ++e) points.push_back({900000 + e * 90000ULL, e * 100, 0x800});
            char clip[6] = {};
            const char* what = "";
            ASSERT_EQ(avchd::RecordClip(*Front()->GetDB(), 2, points, avchd::FillerStream(400), false, clip, &what), 0u)
                << what;
        }
        ASSERT_EQ(api->ChkAndUpdateFlash(), 0u);
        const hdAvcIfo_MenuRecAttribute attribute{0, 1, 1, 1};
        ASSERT_EQ(api->SetMenuRecAttribute(&attribute), 0u);
    }
    hdAvcIfo* Front() { return api->GetSequence()->GetLib()->GetHdAvcIfo(); }
    // The payloads of the medium's journal records of `id`, in order.
    std::vector<std::vector<UInt8>> Records(UInt8 wanted) {
        std::vector<std::vector<UInt8>> out;
        hdAvcIfo_File& file = *Front()->GetDB()->GetFile();
        UInt8 id = 0;
        UInt32 length = 0;
        const UInt8* payload = nullptr;
        for (UInt32 r = file.ReadPackBegin(&id, &length, &payload); r == 0; r = file.ReadPackNext(&id, &length, &payload))
            if (id == wanted) out.emplace_back(payload, payload + length);
        file.ReadPackEnd();
        return out;
    }

    dfs_If* dfs = nullptr;
    backuptest::ManagerOnFlash m_backup;
    std::unique_ptr<hdAvcIfo_If> api;
};

// The clip's program streams as bytes, to compare with what the journal holds.
std::vector<UInt8> stream_bytes(const hdAvcIfo_Clpi& clip, UInt32 kind) {
    ProgramStream stream;
    std::memset(&stream, 0, sizeof stream);
    EXPECT_EQ(clip.GetStream(kind, 0, &stream), 0u) << kind;
    const auto* p = reinterpret_cast<const UInt8*>(&stream);
    return std::vector<UInt8>(p, p + sizeof stream);
}

}  // namespace finalize_card_test

using namespace finalize_card_test;

// The finalization's begin makes the menu clip in slot 1001 under the lowest free clip
// number: the page pictures' AVC stream and the graphics stream, the EP map on the pictures'
// PID, the model name with the device suffix; its journal record holds exactly those streams
// and the replay of the journal makes the same clip again. With bit 2 of the library's
// operation parameter the clip is of application type 2.
TEST_F(HdavcFinalizeCard, TheMenuClipTakesItsTypeStreamsMakerDataAndJournalRecord) {
    ASSERT_NO_FATAL_FAILURE(Recorded(2));
    ASSERT_EQ(api->BeginFinalize(), 0u);
    hdAvcIfo_DB& db = *Front()->GetDB();
    ASSERT_TRUE(db.IsClipInfoExist(kMenuClipSlot));
    hdAvcIfo_Clpi& clip = *db.GetClipInfo(kMenuClipSlot);
    EXPECT_EQ(std::string(clip.GetName(), 5), "00002") << "the lowest free clip number";
    EXPECT_EQ(clip.GetApplicationType(), 1u) << "the parameter's bit clear";
    ProgramStream video{}, ig{};
    ASSERT_EQ(clip.GetStream(1, 0, &video), 0u);
    EXPECT_EQ(video.codingType, 0x1bu);
    EXPECT_EQ(video.pid, 0x1011u);
    EXPECT_EQ(video.videoFormat, 4u) << "1080i";
    EXPECT_EQ(video.frameRate, 4u) << "29.97 on a 60 Hz camera";
    EXPECT_EQ(video.aspectRatio, 3u) << "16:9";
    ASSERT_EQ(clip.GetStream(4, 0, &ig), 0u);
    EXPECT_EQ(ig.codingType, 0x91u);
    EXPECT_EQ(ig.pid, 0x1400u);
    EXPECT_EQ(std::string(ig.language, 3), "und");
    CpiRecord cpi{};
    ASSERT_EQ(clip.GetCpi(&cpi), 0u);
    EXPECT_EQ(cpi.numberOfStreamPidEntries, 1u);
    EXPECT_EQ(cpi.streamPid, 0x1011u);
    EXPECT_EQ(cpi.epStreamType, 1u);
    char product[16], expected[16];
    ASSERT_EQ(clip.GetExtData()->GetMakerPriv()->GetProductName(product), 0u);
    hdAvcIfo_DB::ProductNameFor(Front()->GetConfig(), expected);
    EXPECT_EQ(std::memcmp(product, expected, 16), 0) << std::string(product, 16);
    EXPECT_NE(product[0], 0) << "the model name";
    EXPECT_EQ(clip.GetStatus()->GetStatus(), hdAvcIfo_Status::kUpdated);

    const std::vector<std::vector<UInt8>> records = Records(Backup::ID_CREATE_MENU_CLIPINFO);
    ASSERT_EQ(records.size(), 1u);
    const std::vector<UInt8>& record = records[0];
    ASSERT_EQ(record.size(), 38u);
    EXPECT_EQ(std::vector<UInt8>(record.begin(), record.begin() + 14), stream_bytes(clip, 1)) << "the video record";
    EXPECT_EQ(std::vector<UInt8>(record.begin() + 14, record.begin() + 28), stream_bytes(clip, 4)) << "the IG record";
    EXPECT_EQ(record[28] | record[29] << 8, 0x1011) << "the EP map's stream";
    EXPECT_EQ(record[30], 1u);
    for (UInt32 i = 31; i < 38; ++i) EXPECT_EQ(record[i], 0u) << i;

    // The replay rebuilds the set from the journal: the menu clip comes back the same.
    const std::vector<UInt8> videoBytes = stream_bytes(clip, 1), igBytes = stream_bytes(clip, 4);
    ASSERT_EQ(Front()->GetRestore()->FlashReload(), 0u);
    ASSERT_TRUE(db.IsClipInfoExist(kMenuClipSlot));
    hdAvcIfo_Clpi& replayed = *db.GetClipInfo(kMenuClipSlot);
    EXPECT_EQ(std::string(replayed.GetName(), 5), "00002");
    EXPECT_EQ(stream_bytes(replayed, 1), videoBytes);
    EXPECT_EQ(stream_bytes(replayed, 4), igBytes);

    // Bit 2 of the operation parameter: type 2 for the next menu clip.
    const UInt8 type2 = 0x04;
    ASSERT_EQ(BackupLib::SetEepData(kOperationItem, 1, &type2), 0u);
    EXPECT_TRUE(hdAvcIfo_Param::IsMenuAppType2());
    ASSERT_EQ(Front()->GetMenu()->CreateMenuClipInfo(), 0u);
    ASSERT_TRUE(db.IsClipInfoExist(kMenuClipSlot));
    EXPECT_EQ(db.GetClipInfo(kMenuClipSlot)->GetApplicationType(), 2u);
    EXPECT_EQ(Records(Backup::ID_CREATE_MENU_CLIPINFO).size(), 2u) << "journalled again";
}

// Page 1 of a two-page menu, its composition read byte by byte: the segment's descriptors
// (1920 x 1080 at the TV system's frame-rate byte, composition 0 as an epoch start, one
// segment), the stream model, no time-outs, one page of id 0 and version 0 without a
// user-operation mask, effects or animation, no default buttons, palette 0, twelve buttons
// each its own overlap group with no numeric value, no sounds and one object a state; the
// PES packet stamped at the picture's time and 15,359 ticks before it.
TEST_F(HdavcFinalizeCard, EachFieldOfAPagesCompositionIsFilled) {
    ASSERT_NO_FATAL_FAILURE(Recorded(7));
    ASSERT_EQ(api->BeginFinalize(), 0u);
    hdAvcIfo_Config& config = *Front()->GetConfig();
    const UInt8 tvSystem = config.GetTvSystem();
    struct Case {
        UInt8 tvSystem;
        UInt8 rateByte;
        UInt32 base;  // the page picture's PTS
    } cases[] = {{0, 0x40, 72000 + 3003}, {1, 0x30, 72000 + 3600}};
    std::vector<UInt8> graphics(1 << 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tvSystem));
        config.SetTvSystem(c.tvSystem);
        ASSERT_EQ(api->GetMenuGraphicsStream(1, graphics.data()), 0u);
        const UInt8* pes = graphics.data() + le32(&graphics[20]);
        ASSERT_EQ(le32(&graphics[20]), 188u);
        const UInt32 pesLength = le32(&graphics[24]);
        EXPECT_EQ(pes[3], 0xbdu);
        EXPECT_EQ(pes[6], 0x85u);
        EXPECT_EQ(pes[7], 0xc0u) << "PTS and DTS";
        EXPECT_EQ(pes[8], 10u);
        EXPECT_EQ(pes[9] >> 4, 3) << "a PTS before a DTS";
        EXPECT_EQ(pes[14] >> 4, 1);
        EXPECT_EQ(pes_stamp(pes + 9), c.base);
        EXPECT_EQ(pes_stamp(pes + 14), c.base - 15359);
        const UInt8* ics = pes + 19;
        EXPECT_EQ(ics[0], 0x18u);
        EXPECT_EQ(be16(ics + 1) + 3 + 19, pesLength) << "the segment fills the packet";
        EXPECT_EQ(be16(ics + 3), 1920u);
        EXPECT_EQ(be16(ics + 5), 1080u);
        EXPECT_EQ(ics[7], c.rateByte);
        EXPECT_EQ(be16(ics + 8), 0u) << "composition number";
        EXPECT_EQ(ics[10], 0x80u) << "epoch start";
        EXPECT_EQ(ics[11], 0xc0u) << "first and last in sequence";
        const UInt32 dataLength = static_cast<UInt32>(ics[12] << 16 | ics[13] << 8 | ics[14]);
        EXPECT_EQ(dataLength + 12, be16(ics + 1));
        EXPECT_EQ(ics[15], 0u) << "stream and user-interface model";
        for (UInt32 i = 16; i < 29; ++i) EXPECT_EQ(ics[i], 0u) << "time-outs " << i;
        EXPECT_EQ(ics[29], 1u) << "one page";
        const UInt8* page = ics + 30;
        EXPECT_EQ(page[0], 0u) << "page id";
        EXPECT_EQ(page[1], 0u) << "page version";
        for (UInt32 i = 2; i < 15; ++i) EXPECT_EQ(page[i], 0u) << "mask, effects, animation " << i;
        EXPECT_EQ(be16(page + 15), 0xffffu) << "default selected";
        EXPECT_EQ(be16(page + 17), 0xffffu) << "default activated";
        EXPECT_EQ(page[19], 0u) << "palette";
        ASSERT_EQ(page[20], 12u) << "six thumbnails and six other buttons";
        const UInt8* p = page + 21;
        const UInt32 ids[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        for (UInt32 b = 0; b < 12; ++b) {
            SCOPED_TRACE(b);
            EXPECT_EQ(be16(p), ids[b]) << "the group's default valid button";
            EXPECT_EQ(p[2], 1u) << "one button a group";
            EXPECT_EQ(be16(p + 3), ids[b]);
            EXPECT_EQ(be16(p + 5), 0xffffu) << "no numeric select value";
            EXPECT_EQ(p[7], b == 3 || b == 4 ? 0x80u : 0u) << "auto action";
            MenuButtonDesc layout{};
            ASSERT_EQ(Front()->GetMenu()->GetMenuButtonInfo(ids[b], &layout), 0u);
            EXPECT_EQ(be16(p + 8), layout.x);
            EXPECT_EQ(be16(p + 10), layout.y);
            EXPECT_EQ(be16(p + 20), be16(p + 22)) << "normal: one object";
            EXPECT_EQ(p[24], 0u);
            EXPECT_EQ(p[25], 0xffu) << "no selected sound";
            EXPECT_EQ(be16(p + 26), be16(p + 28));
            EXPECT_EQ(p[30], 0u);
            EXPECT_EQ(p[31], 0xffu) << "no activated sound";
            EXPECT_EQ(be16(p + 32), be16(p + 34));
            const UInt32 commands = be16(p + 36);
            EXPECT_LE(commands, 5u);
            p += 38 + 12 * commands;
        }
        EXPECT_EQ(static_cast<UInt32>(p - ics), be16(ics + 1) + 3u) << "nothing after the last button";
    }
    config.SetTvSystem(tvSystem);
}
