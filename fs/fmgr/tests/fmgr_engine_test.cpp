// The file manager's engine: the order in which queued requests run, cancel and eject of
// queued file requests, full request lists, and the progress of a running format. The
// task is kept busy by a mount, whose power waits last over a second of simulated time.
#include <string>
#include <vector>

#include "fs/fmgr/tests/fmgr_fixture.h"
#include "fs/fsys/fsys.h"

using namespace fmgrtest;
using namespace fsystest;

namespace {

constexpr int64_t kMs = 1000000;

// prepare() leaves the card in its slot but unmounted, so that busy_mount() has real mounting work
// to post and a test can queue requests behind it.
class Engine : public FmgrRig {
protected:
    // A mounted card with a few files, then unmounted: the next mount keeps the task busy.
    void prepare(const char* name) {
        // The ASSERT macros return from this function alone, so it has to stay void, and a failure
        // here is recorded without ending the calling test.
        start(name);
        fat_image("vx.img", 16, 32);
        insert_card(CardKind::Vx, "vx.img");
        ASSERT_EQ(mount().result, FMGR_OK);
        FmgrMkdirParam md{"A:\\DIR", nullptr, nullptr};
        ASSERT_EQ(Fmgr_Mkdir(&md, nullptr), FMGR_OK);
        ASSERT_EQ(put_file("A:\\DIR\\F.TXT", pattern(100, 1)), FMGR_OK);
        ASSERT_EQ(put_file("A:\\R.TXT", data_), FMGR_OK);
        ASSERT_EQ(unmount().result, FMGR_OK);
    }
    // Posts a mount that runs for a while; answers its id.
    uint32_t busy_mount() {
        // Drops the record of prepare()'s unmount, so that the counts given to wait_dones() start
        // with this mount.
        clear_dones();
        FmgrMountParam mp{1, 1, tagged("mount")};
        uint32_t id = 0;
        EXPECT_EQ(Fmgr_Mount(&mp, &id), FMGR_OK);
        // Gives the task time to take up the mount; without the pause it could still be waiting in
        // the queue when the caller's requests arrive.
        sys::sleep_ns(50 * kMs);
        return id;
    }
    std::vector<std::string> order() {
        std::vector<std::string> tags;
        for (const Done& d : dones()) tags.push_back(d.tag);
        return tags;
    }
    std::vector<uint8_t> data_ = pattern(4000, 5);
    std::vector<uint8_t> got_ = std::vector<uint8_t>(4000);
    FmgrBlock read_block_{nullptr, 4000, 0};
};

// Runs during the synchronous remove, so its record marks that request's place among the
// asynchronous completions. A:\DIR holds one file, and one "sync" is expected.
int32_t sync_progress(const char*, uint8_t, void*) {
    record_tag("sync");
    return 0;
}

// The null id pointer makes the call synchronous: it blocks until the task has served it, so it
// needs a thread apart from the one that waits for the completions.
void* sync_remove_all(void*) {
    FmgrRemoveAllParam ra{"A:\\DIR\\*.*", sync_progress, nullptr};
    uint32_t count = 0;
    Fmgr_RemoveAll(&ra, &count, nullptr);
    return nullptr;
}

// The requests are posted in the reverse of the expected order: write-file, read-file, stat, then
// the synchronous remove. Serving them first come, first served would fail the comparison.
TEST_F(Engine, SynchronousThenAsynchronousThenReadFileThenWriteFileRequestsRun) {
    prepare("fmgr-order");
    busy_mount();
    read_block_.buffer = got_.data();
    FmgrBlock wb{data_.data(), 4000, 0};
    FmgrFileReq w{"A:\\W.TXT", &wb, 1, 1, 0, nullptr, 6, tagged_file("writefile")};
    FmgrFileReq r{"A:\\R.TXT", &read_block_, 1, 1, 0, nullptr, 1, tagged_file("readfile")};
    FmgrStatus st{};
    FmgrStatParam sp{"A:\\R.TXT", &st, tagged("stat")};
    uint32_t id = 0;
    ASSERT_EQ(Fmgr_WriteFileReq(&w, &id), FMGR_OK);
    ASSERT_EQ(Fmgr_ReadFileReq(&r, &id), FMGR_OK);
    ASSERT_EQ(Fmgr_Stat(&sp, &id), FMGR_OK);
    sys::ThreadHandle t = nullptr;
    ASSERT_EQ(sys::thread_create(&t, {}, sync_remove_all, nullptr), 0);
    ASSERT_TRUE(wait_dones(5));
    // The "sync" record is made inside Fmgr_RemoveAll, so five records do not yet mean that the
    // thread has returned.
    sys::thread_join(t);
    std::vector<std::string> expect = {"mount", "sync", "stat", "readfile", "writefile"};
    EXPECT_EQ(order(), expect);
    for (const Done& d : dones()) {
        if (d.tag == "readfile") {
            EXPECT_EQ(d.file.result, FMGR_OK);
        }
        if (d.tag == "writefile") {
            EXPECT_EQ(d.file.result, FMGR_OK);
        }
    }
    EXPECT_EQ(got_, data_);
    EXPECT_EQ(st.size, 4000u);
}

TEST_F(Engine, EjectCancelsQueuedFileRequestsFirstAndCancelOfAWriteFileTouchesNoFile) {
    prepare("fmgr-eject");
    // The file requests reach their lists when the mount ends; a format then keeps the task
    // busy while they wait there.
    sim::cardslot_format_timing(CardKind::Vx, 1000, 0, 0);
    busy_mount();
    read_block_.buffer = got_.data();
    FmgrFileReq r1{"A:\\R.TXT", &read_block_, 1, 1, 0, nullptr, 1, tagged_file("read1")};
    FmgrFileReq r2{"A:\\R.TXT", &read_block_, 1, 1, 0, nullptr, 1, tagged_file("read2")};
    FmgrBlock wb{data_.data(), 4000, 0};
    FmgrFileReq w{"A:\\NEVER.TXT", &wb, 1, 1, 0, nullptr, 6, tagged_file("write")};
    uint32_t id1 = 0, id2 = 0, idw = 0, idf = 0, ide = 0;
    ASSERT_EQ(Fmgr_ReadFileReq(&r1, &id1), FMGR_OK);
    ASSERT_EQ(Fmgr_ReadFileReq(&r2, &id2), FMGR_OK);
    ASSERT_EQ(Fmgr_WriteFileReq(&w, &idw), FMGR_OK);
    FmgrFormatParam fp{1, 0, tagged("format")};
    ASSERT_EQ(Fmgr_Format(&fp, &idf), FMGR_OK);
    // One record means that the mount has ended; the pause after it lets the format start and the
    // file requests settle in their lists before the cancel.
    ASSERT_TRUE(wait_dones(1));
    sys::sleep_ns(200 * kMs);
    Fmgr_CancelFileReq(idw);
    FmgrEjectParam ep{1, tagged("eject")};
    ASSERT_EQ(Fmgr_Eject(&ep, &ide), FMGR_OK);
    ASSERT_TRUE(wait_dones(6, 20000));
    // Nothing is reported at the moment of the cancel: the write's completion is expected after
    // the format and behind both reads, and the eject's own comes last.
    std::vector<std::string> expect = {"mount", "format", "read1", "read2", "write", "eject"};
    EXPECT_EQ(order(), expect);
    for (const Done& d : dones()) {
        // File requests fill Done::file and the others Done::result; the member not filled stays
        // value-initialised, so checking the wrong one proves nothing.
        if (d.tag == "read1" || d.tag == "read2" || d.tag == "write") {
            EXPECT_EQ(d.file.result, FMGR_ERR_CANCELLED) << d.tag;
        }
        if (d.tag == "eject" || d.tag == "format") {
            EXPECT_EQ(d.result.result, FMGR_OK) << d.tag;
        }
    }
    // Starts at 1 so that the 0 expected below has to come from the call.
    uint32_t state = 1;
    char letter = 1;
    Fmgr_GetDriveState(1, &state, &letter);
    EXPECT_EQ(state, 0u);
    ASSERT_EQ(mount().result, FMGR_OK);
    FmgrStatus st{};
    FmgrStatParam sp{"A:\\NEVER.TXT", &st, nullptr};
    EXPECT_NE(Fmgr_Stat(&sp, nullptr), FMGR_OK) << "a cancelled write-file that would open its path made no file";
}

TEST_F(Engine, AFullListAnswers1E0015ThroughTheCallbackAndLosesNoRequest) {
    prepare("fmgr-full");
    busy_mount();
    FmgrStatus st{};
    const char* tags[] = {"s1", "s2", "s3", "s4", "s5", "s6"};
    for (const char* tag : tags) {
        FmgrStatParam sp{"A:\\R.TXT", &st, tagged(tag)};
        uint32_t id = 0;
        ASSERT_EQ(Fmgr_Stat(&sp, &id), FMGR_OK);
    }
    // The mount and six stats: a request dropped without a callback would make this wait run out.
    ASSERT_TRUE(wait_dones(7));
    int refused = 0, served = 0;
    for (const Done& d : dones()) {
        if (d.tag == "mount") continue;
        if (d.result.result == FMGR_ERR_INTERNAL) ++refused;
        if (d.result.result == FMGR_OK) ++served;
    }
    // The posting call accepted all six, so the refusal shows up in a completion. Which of the six
    // is refused is left open.
    EXPECT_EQ(served, 5);
    EXPECT_EQ(refused, 1);
}

TEST_F(Engine, AQueuedFormatReportsItsProgress) {
    prepare("fmgr-progress");
    // Put through cardglue_FormatPercent(), a total of 20000 with 12345 done gives 12345 / (20000
    // / 100) = 12345 / 200 = 61, the progress expected below.
    sim::cardslot_format_timing(CardKind::Vx, 800, 20000, 12345);
    // prepare() ends with the unmount's record; left in place, it would satisfy wait_dones(1) at
    // once and be taken for the format's as dones()[0].
    clear_dones();
    FmgrFormatParam fp{1, 0, tagged("format")};
    uint32_t id = 0;
    ASSERT_EQ(Fmgr_Format(&fp, &id), FMGR_OK);
    sys::sleep_ns(1500 * kMs);
    FmgrFormatProgress pr{};
    Fmgr_GetFormatProgress(id, &pr);
    EXPECT_EQ(pr.id, id);
    EXPECT_EQ(pr.progress, 61u);
    // This id belongs to no request. pr still holds the values of the call before, so the zeros
    // show that they are overwritten.
    Fmgr_GetFormatProgress(id + 1000, &pr);
    EXPECT_EQ(pr.id, 0u);
    EXPECT_EQ(pr.progress, 0u);
    ASSERT_TRUE(wait_dones(1, 20000));
    EXPECT_EQ(dones()[0].result.result, FMGR_OK);
    uint32_t state = 0;
    char letter = 0;
    Fmgr_GetDriveState(1, &state, &letter);
    // The card was unmounted before the format, so this shows the drive in use again. Without it
    // the empty read_back() below would prove little, as a failed open gives an empty vector too.
    EXPECT_EQ(state, 1u);
    EXPECT_EQ(read_back("A:\\R.TXT").size(), 0u) << "the format emptied the card";
}

}  // namespace
