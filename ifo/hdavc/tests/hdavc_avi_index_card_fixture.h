// The card-index fixture of the AV-index sequence: a FAT card with its own AV index (the
// still-camera API on its index files, the index's journal on the internal flash), the AVCHD
// database loaded over it, with or without the backup manager's journal of the database.
// Its helpers bring the index into the states the sequence meets: chapters the index lacks,
// chapters registered into it by the database's repair, a recording told to it, a power cut
// after a number of card writes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "avindex/dscapi/avi_dsc_acsr.h"
#include "avindex/dscapi/avi_dsc_api.h"
#include "avindex/dscapi/tests/dsc_avchd_steps.h"
#include "avindex/port/avi_dsc_mon.h"
#include "flashbackup/backupmgr/tests/manager_on_flash.h"
#include "flashbackup/engine/tests/flash_machine.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/CMN/hdavc_mcmd.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "mpr/utils/mon_lib.h"
#include "sim/cardslot/cardslot.h"
#include "sim/testkit/testkit.h"
#include "tools/avchd/avchd_recording.h"

namespace hdavctest {

// The database's progress reports of an operation: event, done and total of each.
struct AviProgress {
    std::vector<UInt32> events, executed, totals;
};

inline void avi_progress(unsigned long userData, unsigned long eventId, void* param, unsigned long size, void*) {
    auto* progress = reinterpret_cast<AviProgress*>(userData);
    ASSERT_EQ(size, 12u);
    const UInt32* record = static_cast<const UInt32*>(param);
    progress->events.push_back(static_cast<UInt32>(eventId));
    progress->executed.push_back(record[1]);
    progress->totals.push_back(record[2]);
}

class HdavcAviIndexCard : public dfstest::CardTest {
protected:
    using EntryId = pub_EntryId::EntryId;
    using Seq = hdAvcIfo_AVISequence;
    using Api = avi_DscApi;

    void SetUp() override {
        // The index's monitor starts with each machine, so its trace switches are listed
        // with this machine's console (a console a case before started cleared the list).
        testkit::at_machine_end(AviDscMon::End);
        StartCard("hdavc-avi-index", 32, 64);
        dfs = MountedClient();
        if (!InsList::HasInstanceList(hdavc::kInsListKind)) InsList::AddInstanceList(hdavc::kInsListKind);
        if (Journalled()) {
            m_backup.Start({{16, 3}}, {{4, 3}});
        } else {
            ASSERT_NO_FATAL_FAILURE(m_flash.add());
        }
        testing::internal::CaptureStdout();
        // The card's API on its index files, as the card's media manager makes it; a new
        // index formatted.
        const DscInitParam p = dsc_avchd_steps::CardIndexParam();
        ASSERT_EQ(avi->Init(&p), Api::ER_OK);
        if (avi->FlashLoad() != Api::ER_OK) {
            ASSERT_EQ(avi->DiskLoad(), Api::ER_OK);
        }
        ASSERT_EQ(avi->UnloadForFormat(0), Api::ER_OK);
        ASSERT_EQ(avi->Format(), Api::ER_OK);
        ASSERT_EQ(avi->GetAviState(), 1u);
    }
    void TearDown() override {
        api.reset();
        avi->UnloadForUnmount();
        // What a failed case printed (its failures too) is shown.
        const std::string printed = m_printed + testing::internal::GetCapturedStdout();
        if (HasFailure()) std::fputs(printed.c_str(), stderr);
        if (Journalled()) m_backup.Stop();
        else m_flash.remove();
        CardTest::TearDown();
    }
    // The database's journal needs the backup manager, which this machine does not run: the
    // flash load refuses (0xa0100003) and the medium is read from its files, as the media
    // manager's disc load does; that load runs the play-list check against the index.
    void Load() {
        api.reset();
        api.reset(new hdAvcIfo_If(avi.get(), 2));
        ASSERT_EQ(api->SetTvSystemOfDevice(1), 0u);
        ASSERT_EQ(api->SetVirtualVideoResolution(1), 0u);
        ASSERT_EQ(api->Load(dfs, 0, 2), 0xa0100003u) << "no journal";
        ASSERT_EQ(api->Load(dfs, 1, 2), 0u);
    }
    // Whether the machine runs the backup manager, so that the database keeps its journal
    // on the flash beside the index's.
    virtual bool Journalled() const { return false; }
    // With the backup manager: the first load reads the card's files and starts the
    // database's journal with their base data, as the media manager's disc load does; every
    // load then replays the journal.
    void LoadJournalled() {
        api.reset();
        auto create = [&] {
            api.reset(new hdAvcIfo_If(avi.get(), 2));
            ASSERT_EQ(api->SetTvSystemOfDevice(1), 0u);
            ASSERT_EQ(api->SetVirtualVideoResolution(1), 0u);
        };
        if (!m_journalStarted) {
            ASSERT_NO_FATAL_FAILURE(create());
            ASSERT_EQ(api->Load(dfs, 1, 2), 0u);
            ASSERT_EQ(BackupMgr::InitBackupData(BackupMgr::kModeAvcHd, 3), 0u);
            m_journalStarted = true;
            api.reset();
        }
        ASSERT_NO_FATAL_FAILURE(create());
        ASSERT_EQ(api->Load(dfs, 0, 2), 0u);
    }
    Seq* Sequence() { return dynamic_cast<Seq*>(api->GetSequence()); }
    hdAvcIfo* Front() { return api->GetSequence()->GetLib()->GetHdAvcIfo(); }
    // Chapters recorded through the database alone: the index is not told of them.
    void Record(UInt32 count) {
        hdAvcIfo_DB& db = *Front()->GetDB();
        ASSERT_EQ(Front()->GetTools()->CreateBdmvDirs(), 0u);
        for (UInt32 k = 0; k < count; ++k) {
            std::vector<avchd::EntryPoint> points;
            for (UInt32 e = 0; e <= 3; ++e) points.push_back({900000 + e * 90000ULL, e * 100, 0x800});
            char clip[6] = {};
            const char* what = "";
            UInt32 rc = avchd::RecordClip(db, 2, points, avchd::FillerStream(400), false, clip, &what);
            ASSERT_EQ(rc, 0u) << what;
        }
        // Without the backup manager no journal is written.
        api->ChkAndUpdateFlash();
    }
    // Chapters recorded through the database alone, then registered into the index by the
    // database's repair at the next load.
    void RepairIntoIndex(UInt32 chapters) {
        ASSERT_NO_FATAL_FAILURE(LoadAny());
        ASSERT_NO_FATAL_FAILURE(Record(chapters));
        // Nothing vouches for the database: a load from the card's files checks it; the
        // journalled load takes the index's word, here that the two disagree.
        ASSERT_EQ(avi->SetAvcHdState(Journalled() ? 1 : 2), Api::ER_OK);
        ASSERT_NO_FATAL_FAILURE(LoadAny());
        ASSERT_EQ(api->BeginRepair(0, nullptr), 0u);
        api->ExecRepair();
        UInt32 toRegister = 0;
        ASSERT_EQ(api->GetNeedRegisterCount(&toRegister), 0u);
        for (UInt32 i = 0; i < toRegister; ++i) {
            EntryId entry{};
            ASSERT_EQ(api->GetNextRegisterContent(&entry), 0u);
            ASSERT_EQ(api->SetThumbnailPBAttribute(&entry, 0), 0u);
            ASSERT_EQ(api->RegisterContent(static_cast<const void*>("thumbnail")), 0u);
        }
        ASSERT_EQ(api->EndRepair(), 0u);
        ASSERT_EQ(IndexedAvcHdContents(), chapters);
    }
    // A recording through the database on the index: the index told of its start, the
    // file written (100 packets, two entry-point units of a second each), closed and the
    // database written to the card; the clip's record as the database hands it over.
    // Recorded at the clock's time, or at the date-time given.
    void RecordOnIndex(Seq::ContentRecorded* created, const hdAvcIfo_RecDateTime* at = nullptr) {
        // 1440 x 1080 interlaced HQ with 2-channel AC-3 in 16:9, a profile of the index's set.
        const hdAvcIfo_RecAttribute attribute{16, 0, 0, 2, 1, 0};
        ASSERT_EQ(api->SetRecAttribute(&attribute), 0u);
        ASSERT_EQ(api->MovieRecReady(), 0u);
        UInt32 handle = 0;
        ASSERT_EQ(api->OpenRecFile(0, &handle), 0u);
        std::string packets(192 * 100, static_cast<char>(0xff));
        for (size_t p = 0; p < 100; ++p) packets[p * 192 + 4] = 0x47;
        UInt32 written = 0;
        ASSERT_EQ(dfs->Write(handle, packets.data(), static_cast<UInt32>(packets.size()), &written), 0u);
        const hdAvcIfo_EpRecord units[2] = {{45000, 90000, 45000, 50, 10}, {90000, 135000, 90000, 50, 10}};
        ASSERT_EQ(api->AddEPInfo(units, 2, 1, at, nullptr, 0), 0u);
        ASSERT_EQ(api->CloseRecFile(1, 1), 0u);
        api->ChkAndUpdateFlash();
        ASSERT_EQ(api->GetContentRecorded(created), 0u);
    }
    // An extension block of the registration: its length word, then bytes of its own.
    static std::vector<UInt8> Extension() {
        std::vector<UInt8> block(64, 0x5A);
        const UInt32 length = static_cast<UInt32>(block.size());
        std::memcpy(block.data(), &length, sizeof length);
        return block;
    }
    // The power goes: the card stores nothing more, and the camera starts again with a new
    // API on what the card and the flash kept.
    // The cut itself (ArmCut): the card stores nothing from its N-th write on, and the flash
    // keeps what it held at that moment.
    static sim::onenand::Snapshot& CutFlash() {
        static sim::onenand::Snapshot contents;
        return contents;
    }
    void ArmCut(int writes) {
        CutFlash().reset();
        backuptest::ManagerOnFlash::CutContents().reset();
        if (Journalled()) sim::cardslot_crash_after(sim::CardKind::Vx, writes, &backuptest::ManagerOnFlash::CutFlash);
        else sim::cardslot_crash_after(sim::CardKind::Vx, writes, [] { CutFlash() = sim::onenand::snapshot(); });
    }
    void PowerCutAndRestart() {
        api.reset();  // what they write on the way is not stored
        avi.reset();
        sim::cardslot_crash_after(sim::CardKind::Vx, -1);
        if (Journalled()) {
            ASSERT_NO_FATAL_FAILURE(m_backup.PowerCycle());
        } else {
            ASSERT_NO_FATAL_FAILURE(RestartFlash());
        }
        avi = std::make_unique<Api>();
        const DscInitParam p = dsc_avchd_steps::CardIndexParam();
        ASSERT_EQ(avi->Init(&p), Api::ER_OK);
        if (avi->FlashLoad() != Api::ER_OK) avi->DiskLoad();
    }
    void RestartFlash() {
        FlashLib::Abandon();
        ASSERT_EQ(klib::rmmod("corehub2_drv"), 0);
        m_flash.loaded = false;
        if (CutFlash()) sim::onenand::restore(CutFlash());
        CutFlash().reset();
        sim::onenand::power_cycle();
        ASSERT_EQ(fbtest::load_flash_driver(), 0);
        m_flash.loaded = true;
        ASSERT_EQ(FlashLib::Init(), 0u);
    }
    uint32_t Status() {
        const std::vector<uint8_t> stat = fsystest::read_file("A:\\AVF_INFO\\STAT0000.BIN");
        return stat.size() == 20 ? static_cast<uint32_t>(stat[4] | stat[5] << 8 | stat[6] << 16 | stat[7] << 24)
                                 : 0xFFFFFFFFu;
    }
    // The AVCHD contents of the index in memory (no recording in progress).
    uint32_t LoadedAvcHdContents() {
        uint32_t count = 0xFFFFFFFF;
        EXPECT_EQ(avi->GetContentCount(2, 0, &count), Api::ER_OK);
        return count;
    }
    uint32_t IndexedAvcHdContents() {
        uint32_t contents = 0xFFFFFFFF, playlist = 0;
        EXPECT_EQ(avi->GetAvcHdContentCountForRepair(&contents, &playlist), Api::ER_OK);
        return contents;
    }

    // The load the machine makes: with the backup manager the journalled one, else from the
    // card's files (which runs the play-list check).
    void LoadAny() {
        if (Journalled()) {
            ASSERT_NO_FATAL_FAILURE(LoadJournalled());
        } else {
            ASSERT_NO_FATAL_FAILURE(Load());
        }
    }
    // The database's progress reports from now on.
    void WatchProgress() {
        ASSERT_EQ(api->SetCallback(avi_progress, reinterpret_cast<unsigned long>(&progress), nullptr), 0u);
    }
    // The still-camera API's operations `work` calls, in order, as its monitor traces them.
    std::vector<std::string> ApiCalls(const std::function<void()>& work) {
        MonLib::SetFilterFlag("AVI", "MSG", 1);
        m_printed += testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        work();
        const std::string out = testing::internal::GetCapturedStdout();
        m_printed += out;
        testing::internal::CaptureStdout();
        MonLib::SetFilterFlag("AVI", "MSG", 0);
        std::vector<std::string> calls;
        const std::string tag = "[DSC IF] ", start = " : START";
        for (size_t at = out.find(tag); at != std::string::npos; at = out.find(tag, at + 1)) {
            const size_t end = out.find(start, at);
            const size_t line = out.find('\n', at);
            if (end != std::string::npos && end < line) calls.push_back(out.substr(at + tag.size(), end - at - tag.size()));
        }
        return calls;
    }
    static size_t Count(const std::vector<std::string>& calls, const std::string& name) {
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), name));
    }
    // The calls from the first one named `from`.
    static std::vector<std::string> From(const std::vector<std::string>& calls, const std::string& from) {
        return std::vector<std::string>(std::find(calls.begin(), calls.end(), from), calls.end());
    }
    // A line of the database's console, what it printed.
    std::string Console(const std::string& line) {
        std::vector<std::string> words;
        for (size_t at = 0; at < line.size();) {
            size_t end = line.find(' ', at);
            if (end == std::string::npos) end = line.size();
            if (end > at) words.push_back(line.substr(at, end - at));
            at = end + 1;
        }
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        m_printed += testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        hdAvcIfo_Mcmd::ExecCmdHdAvc(static_cast<long>(argv.size()), argv.data());
        std::string out = testing::internal::GetCapturedStdout();
        m_printed += out;
        testing::internal::CaptureStdout();
        return out;
    }

    dfs_If* dfs = nullptr;
    AviProgress progress;
    // What the case printed (the API's traces and the console's lines too), shown when it failed.
    std::string m_printed;
    fbtest::BackupFlash m_flash;
    backuptest::ManagerOnFlash m_backup;
    bool m_journalStarted = false;
    std::unique_ptr<Api> avi = std::make_unique<Api>();
    std::unique_ptr<hdAvcIfo_If> api;
};

}  // namespace hdavctest
