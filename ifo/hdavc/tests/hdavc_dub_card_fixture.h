// The dubbing cases' machine: the source card in the VX slot with recorded chapters, the
// destination a hard disk (a FAT image in the SD slot; each kind of medium has a journal of
// its own in the backup store), and the helpers that record onto the source and read the
// destination back with bd_info and fsck.fat.
#pragma once

#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "flashbackup/backupmgr/tests/manager_on_flash.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/IF/hdavc_dubbing.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "mpr/filter/copy/dub_table.h"
#include "sim/cardslot/cardslot.h"
#include "tools/avchd/avchd_recording.h"

namespace hdavc_dub_card_test {

constexpr UInt32 kDubWrongState = 0xa0100006;
constexpr UInt32 kDubBadArgument = 0xa0810001;
constexpr UInt32 kDubInconsistent = 0xa0800001;
constexpr UInt32 kDubCancelled = 0xa0f30001;
constexpr UInt32 kDubTooEarly = 0xa0f30002;
constexpr UInt16 kVideoPid = 0x1011;

// Source packet n: its 4-byte arrival header holds n; every `step`-th packet (an entry
// point) starts a video PES packet with the PTS of entry point n / step (90 kHz, a second
// apart from 900,000), the others have PID 0 (PAT) when n is a multiple of 5, else the video
// PID, and a payload of n's low byte.
inline std::string dub_packets(UInt32 count, UInt32 step = 100) {
    std::string data(192 * size_t{count}, '\0');
    for (UInt32 n = 0; n < count; ++n) {
        char* p = &data[192 * size_t{n}];
        std::memcpy(p, &n, 4);
        const bool entry = n % step == 0;
        const UInt16 pid = !entry && n % 5 == 0 ? 0 : kVideoPid;
        p[4] = 0x47;
        p[5] = static_cast<char>((entry ? 0x40 : 0) | pid >> 8);
        p[6] = static_cast<char>(pid & 0xff);
        p[7] = 0x10;
        std::memset(p + 8, static_cast<int>(n & 0xff), 184);
        if (entry) {
            const UInt64 pts = 900000 + UInt64{n / step} * 90000;
            const UInt8 pes[14] = {0, 0, 1, 0xe0, 0, 0, 0x80, 0x80, 5,
                                   static_cast<UInt8>(0x21 | (pts >> 29 & 0x0e)), static_cast<UInt8>(pts >> 22),
                                   static_cast<UInt8>(0x01 | (pts >> 14 & 0xfe)), static_cast<UInt8>(pts >> 7),
                                   static_cast<UInt8>(0x01 | (pts << 1 & 0xfe))};
            std::memcpy(p + 8, pes, sizeof pes);
        }
    }
    return data;
}

inline UInt16 dub_pid(const std::string& data, UInt32 n) {
    return static_cast<UInt16>((static_cast<UInt8>(data[192 * size_t{n} + 5]) & 0x1f) << 8 |
                               static_cast<UInt8>(data[192 * size_t{n} + 6]));
}

class HdavcDubCard : public dfstest::CardTest {
protected:
    // The camera records onto its card and dubs onto a hard disk, which the SD card image
    // stands in for: each kind of medium keeps its journal under its own media id.
    static constexpr UInt32 kCard = 2;
    static constexpr UInt32 kHardDisk = 1;

    void SetUp() override {
        StartCard("hdavc-dub", 32, 64);
        dfs = MountedClient();
        m_second = fsystest::fat_image("sd.img", 32, 64);
        fsystest::insert(sim::CardKind::Sd, "sd.img");
        second.reset(new dfs_If("/dev/mmca", dfs::kVX, 100));
        ASSERT_EQ(second->Mount(dfs_If::kAnyBackEnd, nullptr), 0u);
        if (!InsList::HasInstanceList(hdavc::kInsListKind)) InsList::AddInstanceList(hdavc::kInsListKind);
        m_backup.Start({{16, 3}, {16, 2}}, {{4, 3}, {4, 2}});
    }
    void TearDown() override {
        api.reset();
        m_backup.Stop();
        if (second) second->Unmount(0);
        second.reset();
        CardTest::TearDown();
    }
    // The source card from its journal, or the destination read from its files as a medium of
    // its kind, as the camera loads a medium it has not been recording to.
    void Load(dfs_If* medium = nullptr) {
        if (api) { ASSERT_EQ(api->Unload(0), 0u); }
        m_kind = medium != nullptr ? kHardDisk : kCard;
        api.reset(new hdAvcIfo_If(nullptr, m_kind));
        ASSERT_EQ(api->SetTvSystemOfDevice(1), 0u);
        ASSERT_EQ(api->Load(medium != nullptr ? medium : dfs, 1, 2), 0u);
    }
    hdAvcIfo* Front() { return api->GetSequence()->GetLib()->GetHdAvcIfo(); }
    // The library's log from record `from` on holds an error of `code`.
    static bool LoggedError(UInt32 from, UInt32 code) {
        UInt8 record[hdAvcIfo_Log::kRecordSize] = {};
        for (UInt32 n = from; hdAvcIfo_Log::GetLog(n, record) != 0; ++n) {
            const UInt32 logged = UInt32{record[8]} << 24 | UInt32{record[9]} << 16 | UInt32{record[10]} << 8 | record[11];
            if (record[4] == hdAvcIfo_Log::kKindError && logged == code) return true;
        }
        return false;
    }
    hdAvcIfo_Dubbing& Dubbing() { return *Front()->GetDubbing(); }
    // `count` recordings of `packets` packets with an entry point every `step` packets, written.
    void Record(UInt32 count, UInt32 packets = 400, UInt32 step = 100, bool newTitle = true) {
        hdAvcIfo_DB& db = *Front()->GetDB();
        ASSERT_EQ(Front()->GetTools()->CreateBdmvDirs(), 0u);
        for (UInt32 k = 0; k < count; ++k) {
            std::vector<avchd::EntryPoint> points;
            for (UInt32 e = 0; e * step < packets; ++e) points.push_back({900000 + e * 90000ULL, e * step, 0x800});
            char clip[6] = {};
            const char* what = "";
            UInt32 rc = avchd::RecordClip(
                db, m_kind, points,
                [packets](hdAvcIfo_File& file, const char* name, UInt64* length) {
                    const std::string data = dub_packets(packets);
                    UInt32 r = file.Open(name, 2, 0);
                    if (r == 0) r = file.Write(data.data(), static_cast<UInt32>(data.size()));
                    UInt32 closed = file.Close();
                    *length = data.size();
                    return r != 0 ? r : closed;
                },
                newTitle, clip, &what);
            ASSERT_EQ(rc, 0u) << what;
            ASSERT_EQ(api->ChkAndUpdateFlash(), 0u) << "each title written before the next begins";
        }
    }
    // The destination card's database tree copied off it under the long names, for bd_info;
    // empty when it cannot be read.
    std::string BdInfoSecond(std::string* out, std::vector<std::string> playLists = {"00000", "00001"},
                             std::vector<std::string> clips = {"00000", "00001"}) {
        const std::string dir = fsystest::media("sd-tree");
        std::string bdmv = Front()->GetFile()->GetBdmvPath();
        for (char& c : bdmv) c = c == '\\' ? '/' : c;
        const std::string from = fsystest::mtools(m_second) + "mcopy -n x:" + bdmv + "/";
        const std::string to = dir + "/BDMV/";
        std::string copy = "rm -rf '" + dir + "' && mkdir -p '" + to + "PLAYLIST' '" + to + "CLIPINF' '" + to +
                           "STREAM' && " + from + "INDEX.BDM '" + to + "index.bdmv' && " + from + "MOVIEOBJ.BDM '" +
                           to + "MovieObject.bdmv'";
        for (const std::string& n : playLists)
            copy += " && " + from + "PLAYLIST/" + n + ".MPL '" + to + "PLAYLIST/" + n + ".mpls'";
        for (const std::string& n : clips)
            copy += " && " + from + "CLIPINF/" + n + ".CPI '" + to + "CLIPINF/" + n + ".clpi' && " + from +
                    "STREAM/" + n + ".MTS '" + to + "STREAM/" + n + ".m2ts'";
        second->Unmount(0);
        int rc = fsystest::run("(" + copy + ")", out);
        if (rc == 0) rc = fsystest::run("bd_info '" + dir + "'", out);
        EXPECT_EQ(second->Mount(dfs_If::kAnyBackEnd, nullptr), 0u);
        fsystest::run("rm -rf '" + dir + "'", nullptr);
        return rc == 0 ? dir : std::string();
    }
    std::string FsckSecond() {
        second->Unmount(0);
        std::string out;
        const int rc = fsystest::fsck(m_second, false, &out);
        EXPECT_EQ(second->Mount(dfs_If::kAnyBackEnd, nullptr), 0u);
        return rc == 0 ? std::string() : out;
    }

    dfs_If* dfs = nullptr;
    std::unique_ptr<dfs_If> second;
    std::unique_ptr<hdAvcIfo_If> api;
    std::string m_second;
    UInt32 m_kind = kCard;
    // The destination's paths: a file object named as its configuration names it.
    hdAvcIfo_File m_hardDisk{kHardDisk};
    hdAvcIfo_Config m_hardDiskConfig{&m_hardDisk, kHardDisk};
    backuptest::ManagerOnFlash m_backup;
};

}  // namespace hdavc_dub_card_test
