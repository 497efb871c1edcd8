// The index player's cases on a card: contents recorded into the card's AVCHD database (each
// a stream file of all-intra H.264 pictures, one PES packet an entry point, registered as the
// recorder leaves it), the database loaded as the medium's, the payload, codec and stream
// cache the index player needs on the simulated machine.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "flashbackup/backupmgr/tests/manager_on_flash.h"
#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/DB/hdavc_index_maker_priv.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/codec/codec_drv.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "mpr/filter/read/cache/stream_cache.h"
#include "mpr/memlib/mem_info.h"
#include "platform/hw/hw.h"
#include "tools/avchd/avchd_recording.h"
#include "tools/avchd/tests/ts_builder.h"

namespace indexcard {

using avchd_ts::Bytes;
using avchd_ts::TsBuilder;
constexpr UInt32 kEntryPoints = 4;
constexpr UInt32 kPayloadPhys = 0x16000000;

// A content's pictures: all-intra H.264 of `size` with access unit delimiters, one access unit
// (an IDR with its parameter sets) per entry point.
inline std::vector<Bytes> PicturesOf(const std::string& dir, const char* source, const char* size) {
    const std::string path = dir + "/pictures.264";
    const std::string command = std::string("ffmpeg -v error -y -f lavfi -i ") + source + "=size=" + size +
                                ":rate=30000/1001 -frames:v " + std::to_string(kEntryPoints) +
                                " -c:v libx264 -preset ultrafast -pix_fmt yuv420p"
                                " -x264-params keyint=1:aud=1:repeat-headers=1 " + path;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    Bytes all;
    if (f != nullptr) {
        UInt8 buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) all.insert(all.end(), buffer, buffer + n);
        std::fclose(f);
    }
    std::remove(path.c_str());
    std::vector<Bytes> units;
    const UInt8 aud[] = {0, 0, 0, 1, 9};
    for (size_t at = 0; at + 5 <= all.size();) {
        size_t next = at + 5;
        while (next + 5 <= all.size() && std::memcmp(&all[next], aud, 5) != 0) ++next;
        if (next + 5 > all.size()) next = all.size();
        units.emplace_back(all.begin() + static_cast<long>(at), all.begin() + static_cast<long>(next));
        at = next;
    }
    EXPECT_EQ(units.size(), kEntryPoints) << command;
    return units;
}

// A content's stream: each entry point one video PES packet of its picture, a second apart
// from 10 s; a damaged one has an adaptation field as long as the packet in each unit's first.
struct Content {
    Bytes stream;
    std::vector<avchd::EntryPoint> points;
};
inline Content StreamOf(const std::vector<Bytes>& pictures, bool damaged) {
    Content c;
    TsBuilder ts;
    for (UInt32 n = 0; n < pictures.size(); ++n) {
        const UInt64 pts = 900000 + n * 90000ULL;
        const UInt32 spn = ts.Spn();
        ts.Pes(0x1011, 0xE0, pts + 3003, pts, pictures[n]);
        if (damaged) {
            UInt8* first = &ts.bytes[spn * 192];
            first[7] = static_cast<UInt8>(0x30 | (first[7] & 0x0F));
            first[8] = 184;
        }
        c.points.push_back({pts, spn, ts.Spn() - spn});
        ts.Packet(0x1FFF, false, Bytes(184, 0xFF));
    }
    c.stream = ts.bytes;
    return c;
}

// The card's AVCHD database with its contents, on a machine with the card in its VX slot and
// a mounted client (`dfs`): the backup manager on the flash, the database loaded, a scratch
// folder; the console's lines kept back and shown only for a failing case.
class Card {
public:
    void Start(dfs_If* client) {
        dfs = client;
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/indexcard-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        dir = buffer.data();
        if (!InsList::HasInstanceList(hdavc::kInsListKind)) InsList::AddInstanceList(hdavc::kInsListKind);
        m_backup.Start({{16, 3}}, {{4, 3}});
        m_started = true;
        testing::internal::CaptureStdout();
        m_capturing = true;
        database = new hdAvcIfo_If(nullptr, 2);
        ASSERT_EQ(database->Load(dfs, 1, 2), 0u);
    }
    void Stop(bool failed) {
        delete database;
        database = nullptr;
        if (m_capturing) {
            const std::string printed = testing::internal::GetCapturedStdout();
            if (failed) std::fputs(printed.c_str(), stdout);
            m_capturing = false;
        }
        if (m_started) m_backup.Stop();
        m_started = false;
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
        dir.clear();
    }
    // A content recorded on the card: a chapter of the latest title, or of a new one.
    void Record(const Content& c, bool newTitle) {
        hdAvcIfo* front = database->GetSequence()->GetLib()->GetHdAvcIfo();
        if (!mb_dirs) { ASSERT_EQ(front->GetTools()->CreateBdmvDirs(), 0u); }
        mb_dirs = true;
        const char* what = "";
        char clip[6] = {};
        const UInt32 rc = avchd::RecordClip(
            *front->GetDB(), 2, c.points,
            [&c](hdAvcIfo_File& file, const char* name, UInt64* length) {
                UInt32 r = file.Open(name, 2, 0);
                if (r == 0) r = file.Write(c.stream.data(), static_cast<UInt32>(c.stream.size()));
                const UInt32 closed = file.Close();
                *length = c.stream.size();
                return r != 0 ? r : closed;
            },
            newTitle, clip, &what);
        ASSERT_EQ(rc, 0u) << what;
        // Written out, as at a recording's end: a new title is begun only after it.
        ASSERT_EQ(database->ChkAndUpdateFlash(), 0u);
    }
    // The title's pictures (its video attributes: format and size codes), written out.
    void SetTitlePictures(UInt32 position, UInt8 videoFormat, UInt8 sizeCode) {
        hdAvcIfo_DB& db = *database->GetSequence()->GetLib()->GetHdAvcIfo()->GetDB();
        hdAvcIfo_IndexMakerPriv& maker = *db.GetIndex()->GetExtData()->GetMakerPriv();
        IndexVideoAttr attr{};
        ASSERT_EQ(maker.GetVideoAttr(position, &attr), 0u);
        attr.videoFormat = videoFormat;
        attr.sizeCode = sizeCode;
        ASSERT_EQ(maker.SetVideoAttr(position, &attr), 0u);
        db.GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        ASSERT_EQ(database->ChkAndUpdateFlash(), 0u);
    }

    dfs_If* dfs = nullptr;
    hdAvcIfo_If* database = nullptr;
    std::string dir;

private:
    backuptest::ManagerOnFlash m_backup;
    bool m_started = false;
    bool m_capturing = false;
    bool mb_dirs = false;
};

// The stream cache as the feature core gives it the index player (its memory table's entry 11).
inline void SetCache(const MemAreaInfo& cache) {
    ASSERT_EQ(StreamCache::Init(), 0u);
    ASSERT_EQ(StreamCache::SetArea(cache.logical, cache.size), 0u);
}

// The cases' fixture: a machine of its own with the card, the payload area and the codec.
class IndexCard : public dfstest::CardTest {
protected:
    void StartIndexCard(const char* name) {
        StartCard(name, 32, 64);
        auto* payload = static_cast<UInt8*>(hw::ram_ptr(kPayloadPhys, 4096));
        MemInfo::m_fixedArea[7] = MemAreaInfo{payload, kPayloadPhys, 4096, 0,
                                              static_cast<Int64>(reinterpret_cast<uintptr_t>(payload)) - kPayloadPhys};
        CodecDrv::Open();
        ASSERT_NO_FATAL_FAILURE(m_card.Start(MountedClient()));
        dfs = m_card.dfs;
        database = m_card.database;
        m_dir = m_card.dir;
    }
    void SetCache(const MemAreaInfo& cache) { indexcard::SetCache(cache); }
    void TearDown() override {
        if (StreamCache::IsSetArea()) StreamCache::UnsetArea();
        m_card.Stop(HasFailure());
        database = nullptr;
        CodecDrv::Close();
        MemInfo::m_fixedArea[7] = MemAreaInfo{};
        CardTest::TearDown();
    }
    void Record(const Content& c, bool newTitle) { m_card.Record(c, newTitle); }
    void SetTitlePictures(UInt32 position, UInt8 videoFormat, UInt8 sizeCode) {
        m_card.SetTitlePictures(position, videoFormat, sizeCode);
    }

    dfs_If* dfs = nullptr;
    hdAvcIfo_If* database = nullptr;
    std::string m_dir;

private:
    Card m_card;
};

}  // namespace indexcard
