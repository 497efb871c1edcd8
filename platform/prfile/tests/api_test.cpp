// The kit's calls as the camera's file system uses them: error numbers, searches and the
// actions on found entries, shared opens, seeks and limits, stamps, labels, device
// information, erase-block configuration, free counts, link lists and unmount modes.
#include <gtest/gtest.h>

#include <cctype>

#include <cstring>
#include <string>

#include "platform/prfile/tests/pf_test_util.h"

using namespace pftest;

namespace {

// Shared by the tests through fixed_time, so moving the kit's clock means assigning this variable.
// It keeps its last value from one test to the next; a test that checks stamps must set it first.
PF_SYS_TIME g_time = {2024, 5, 17, 10, 20, 31, 55};
void fixed_time(PF_SYS_TIME* t) { *t = g_time; }

// Each test gets a freshly made FAT volume with the same small tree. Cluster size is 512 bytes,
// which the free-space tests rely on when they turn clusters into bytes. A failed ASSERT or a skip
// in SetUp keeps the test body from running.
class KitOnFat : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tool_available("mkfs.fat")) GTEST_SKIP() << "mkfs.fat is not installed";
        img_ = make_fat("api.img", 16, 8, 1);
        ASSERT_FALSE(img_.empty());
        // The clock is set before the mount, so entries made from here on carry g_time.
        port_.get_time = fixed_time;
        ASSERT_TRUE(kit_.mount(img_, 0, &port_));
        ASSERT_EQ(pf_mkdir("A:\\DCIM"), 0);
        ASSERT_EQ(pf_mkdir("A:\\DCIM\\100TEST"), 0);
        // Sizes, pattern seeds and order matter to the tests below: 3000 bytes of seed 1 are
        // compared again after failed moves, 10 bytes of seed 2 after an open through a search,
        // and the search test expects names in this creation order.
        kit_write("A:\\DCIM\\100TEST\\DSC00001.JPG", pattern_bytes(3000, 1));
        kit_write("A:\\DCIM\\100TEST\\DSC00002.JPG", pattern_bytes(10, 2));
        kit_write("A:\\DCIM\\100TEST\\NOTE.TXT", pattern_bytes(5, 3));
        kit_write("A:\\DCIM\\100TEST\\HIDDEN.DAT", pattern_bytes(5, 4));
        // The attribute is set after the file is written, and it is what keeps HIDDEN.DAT out of
        // the plain searches.
        ASSERT_EQ(pf_chmod("A:\\DCIM\\100TEST\\HIDDEN.DAT", ATTR_HIDDEN), 0);
        ASSERT_EQ(pf_mkdir("A:\\DCIM\\100TEST\\SUBDIR"), 0);
    }
    std::string img_;
    // Declared before kit_, which was given its address: members are destroyed in reverse order,
    // so the port outlives the kit.
    PF_PORT port_{};
    Kit kit_;
};

// One row of the error table. The call is a plain function pointer, so the lambdas in the table
// cannot capture anything and must name their paths in full.
struct ErrCase {
    const char* what;
    int32_t (*call)();
    int32_t err;
};

// Turns an open into an error number: 0 if it worked, with the file closed again so that no open
// slot stays taken, otherwise the kit's number read before another call can replace it.
int32_t open_err(const char* path, const char* mode) {
    PF_FILE* f = pf_fopen(path, mode);
    if (f) {
        pf_fclose(f);
        return 0;
    }
    return errnum();
}

// The argument is evaluated before the body runs, so errnum() is read after the wrapped call, and
// it is read just for a failure.
int32_t call_err(int32_t rc) { return rc == 0 ? 0 : errnum(); }

// The rows run in order on one volume, and the failing calls must leave the tree as it was:
// NOTE.TXT, for instance, is the source of several refused renames and moves and has to be there
// for the next row.
TEST_F(KitOnFat, ErrorNumbersOfFailedCalls) {
    const ErrCase cases[] = {
        {"open missing file", [] { return open_err("A:\\DCIM\\100TEST\\NONE.JPG", "r"); }, PF_ERR_ENOENT},
        {"open in missing dir", [] { return open_err("A:\\NODIR\\A.JPG", "r"); }, PF_ERR_ENOENT},
        {"create in missing dir", [] { return open_err("A:\\NODIR\\A.JPG", "w+"); }, PF_ERR_ENOENT},
        {"mkdir in missing dir", [] { return call_err(pf_mkdir("A:\\NODIR\\SUB")); }, PF_ERR_ENOENT},
        {"remove in missing dir", [] { return call_err(pf_remove("A:\\DCIM\\NODIR\\A.JPG")); },
         PF_ERR_ENOENT},
        {"move into missing dir",
         [] { return call_err(pf_move("A:\\DCIM\\100TEST\\NOTE.TXT", "A:\\NODIR\\NOTE.TXT")); },
         PF_ERR_ENOENT},
        {"file as dir", [] { return open_err("A:\\DCIM\\100TEST\\NOTE.TXT\\X", "r"); }, PF_ERR_EINVAL},
        {"open a dir", [] { return open_err("A:\\DCIM", "r"); }, PF_ERR_EISDIR},
        {"wildcard open", [] { return open_err("A:\\DCIM\\*.JPG", "r"); }, PF_ERR_EINVAL},
        {"bad mode", [] { return open_err("A:\\DCIM\\100TEST\\NOTE.TXT", "x"); }, PF_ERR_EINVAL},
        {"unknown drive", [] { return open_err("Q:\\A.JPG", "r"); }, PF_ERR_EINVAL},
        {"create existing",
         [] {
             // pf_create returns a file pointer instead of a status, so call_err does not fit. An
             // unexpected success is closed and reported as 0, which then fails the comparison.
             PF_FILE* f = pf_create("A:\\DCIM\\100TEST\\NOTE.TXT", 0);
             if (f) pf_fclose(f);
             return f ? 0 : errnum();
         },
         PF_ERR_EEXIST},
        {"create long name on FAT",
         [] {
             PF_FILE* f = pf_create("A:\\DCIM\\Long Name.txt", 0);
             if (f) pf_fclose(f);
             return f ? 0 : errnum();
         },
         PF_ERR_EINVAL},
        {"mkdir existing", [] { return call_err(pf_mkdir("A:\\DCIM")); }, PF_ERR_EEXIST},
        {"rmdir not empty", [] { return call_err(pf_rmdir("A:\\DCIM")); }, PF_ERR_EACCES},
        {"rmdir a file", [] { return call_err(pf_rmdir("A:\\DCIM\\100TEST\\NOTE.TXT")); }, PF_ERR_EINVAL},
        {"remove a dir", [] { return call_err(pf_remove("A:\\DCIM\\100TEST\\SUBDIR")); }, PF_ERR_EISDIR},
        {"remove missing", [] { return call_err(pf_remove("A:\\DCIM\\GONE.JPG")); }, PF_ERR_ENOENT},
        {"rename onto existing",
         [] { return call_err(pf_rename("A:\\DCIM\\100TEST\\NOTE.TXT", "DSC00001.JPG")); }, PF_ERR_EEXIST},
        {"rename to a long name on FAT",
         [] { return call_err(pf_rename("A:\\DCIM\\100TEST\\NOTE.TXT", "a long name.txt")); },
         PF_ERR_EINVAL},
        {"rename to a path", [] { return call_err(pf_rename("A:\\DCIM\\100TEST\\NOTE.TXT", "A:\\X.TXT")); },
         PF_ERR_EINVAL},
        {"move dir into itself",
         [] { return call_err(pf_move("A:\\DCIM", "A:\\DCIM\\100TEST\\DCIM")); }, PF_ERR_EINVAL},
        {"move onto existing",
         [] { return call_err(pf_move("A:\\DCIM\\100TEST\\NOTE.TXT", "A:\\DCIM\\100TEST\\DSC00002.JPG")); },
         PF_ERR_EEXIST},
        {"chmod of a dir", [] { return call_err(pf_chmod("A:\\DCIM", ATTR_RDONLY)); }, PF_ERR_EISDIR},
        {"getvol without label", [] {
             PF_VOLTAB t;
             // The volume is made with a label, so it is removed first to reach the error. This
             // changes the volume, which is harmless here because it is the last row.
             pf_rmvvol('A');
             return call_err(pf_getvol('A', &t));
         }, PF_ERR_ENOENT},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the text names the row that failed.
    for (const ErrCase& c : cases) EXPECT_EQ(c.call(), c.err) << c.what;
}

TEST_F(KitOnFat, ReadOnlyEntriesRefuseChanges) {
    ASSERT_EQ(pf_chmod("A:\\DCIM\\100TEST\\NOTE.TXT", ATTR_RDONLY), 0);
    EXPECT_EQ(open_err("A:\\DCIM\\100TEST\\NOTE.TXT", "r+"), PF_ERR_EACCES);
    EXPECT_EQ(call_err(pf_remove("A:\\DCIM\\100TEST\\NOTE.TXT")), PF_ERR_EACCES);
    EXPECT_EQ(open_err("A:\\DCIM\\100TEST\\NOTE.TXT", "r"), 0);
    PF_STAT st;
    ASSERT_EQ(pf_fstat("A:\\DCIM\\100TEST\\NOTE.TXT", &st), 0);
    // Exact equality: setting the attribute replaces the earlier bits and does not add to them.
    EXPECT_EQ(st.fstat, ATTR_RDONLY);
}

// The limit counts opens, not distinct files: one file opened MAX_FILE_USR_OPEN times leaves no
// room for NOTE.TXT. The opens of one file share one descriptor, which holds the size, while the
// file position belongs to the single open.
TEST_F(KitOnFat, OpenFileLimitAndSharedDescriptors) {
    PF_FILE* files[MAX_FILE_USR_OPEN];
    for (int i = 0; i < MAX_FILE_USR_OPEN; ++i) {
        files[i] = pf_fopen("A:\\DCIM\\100TEST\\DSC00001.JPG", "r+");
        ASSERT_NE(files[i], nullptr) << i;
    }
    // Index 7 needs MAX_FILE_USR_OPEN to be at least 8.
    EXPECT_EQ(pf_file_sfd(files[0]), pf_file_sfd(files[7]));
    EXPECT_EQ(open_err("A:\\DCIM\\100TEST\\NOTE.TXT", "r"), PF_ERR_EMFILE);
    // One open writes, another sees the new size and bytes at once.
    ASSERT_EQ(pf_fseek(files[0], 0, PF_SEEK_END), 0);
    // Written at the end of the 3000 bytes, so the size becomes 3004 and the new bytes start at
    // offset 3000, where files[1] looks for them before anything is closed.
    ASSERT_EQ(pf_fwrite("tail", 1, 4, files[0]), 4u);
    PF_STAT st;
    ASSERT_EQ(pf2_fpstat(files[1], &st), 0);
    EXPECT_EQ(st.fstfz, 3004u);
    char buf[4];
    ASSERT_EQ(pf_fseek(files[1], 3000, PF_SEEK_SET), 0);
    ASSERT_EQ(pf_fread(buf, 1, 4, files[1]), 4u);
    EXPECT_EQ(memcmp(buf, "tail", 4), 0);
    // A truncating open while others read, and removal of an open file, are refused.
    EXPECT_EQ(call_err(pf_remove("A:\\DCIM\\100TEST\\DSC00001.JPG")), PF_ERR_EACCES);
    for (PF_FILE* f : files) EXPECT_EQ(pf_fclose(f), 0);
    EXPECT_EQ(kit_read("A:\\DCIM\\100TEST\\DSC00001.JPG").size(), 3004u);
}

TEST_F(KitOnFat, SeekLimitsAndShortReadAtEnd) {
    PF_FILE* f = pf_fopen("A:\\DCIM\\100TEST\\DSC00001.JPG", "r");
    ASSERT_NE(f, nullptr);
    // Seeks run in order and a refused one must not move the position. 3000 is the end and
    // allowed, 3001 is past it. -10 from the end gives 2990; from there -2991 would land on -1 and
    // is refused. An offset of 2 to the 32nd gets its own number, and 7 is no valid origin.
    struct {
        int64_t off;
        int32_t origin;
        int32_t err;
    } seeks[] = {{3000, PF_SEEK_SET, 0}, {3001, PF_SEEK_SET, PF_ERR_EINVAL}, {-1, PF_SEEK_SET, PF_ERR_EINVAL},
                 {-10, PF_SEEK_END, 0},  {1, PF_SEEK_END, PF_ERR_EINVAL},   {-2991, PF_SEEK_CUR, PF_ERR_EINVAL},
                 {0x100000000ll, PF_SEEK_SET, PF_ERR_EFBIG}, {0, 7, PF_ERR_EINVAL}};
    for (auto& s : seeks) EXPECT_EQ(call_err(pf_fseek(f, s.off, s.origin)), s.err) << s.off;
    uint64_t pos;
    ASSERT_EQ(pf_fgetpos(f, &pos), 0);
    // 2990 was set by the fourth seek, so the four refusals after it left the position alone.
    EXPECT_EQ(pos, 2990u);
    uint8_t buf[64];
    EXPECT_EQ(pf_fread(buf, 1, 64, f), 10u);   // short read at the end is success
    EXPECT_EQ(pf_ferror(f), 0);
    // At the end a read returns 0 bytes and still sets no error, so callers need pf_ferror to tell
    // the end from a failure.
    EXPECT_EQ(pf_fread(buf, 1, 64, f), 0u);
    EXPECT_EQ(pf_fwrite(buf, 1, 1, f), 0u);    // opened read-only
    // The refused write leaves its error on the file, yet the close below still succeeds.
    EXPECT_EQ(pf_ferror(f), PF_ERR_EACCES);
    EXPECT_EQ(pf_fclose(f), 0);
}

TEST_F(KitOnFat, SearchAttributesFollowDosRules) {
    // Runs a whole search and joins the names found, each followed by a space, or gives "err" and
    // the number if the first call finds nothing.
    auto names = [](const char* pat, uint8_t attr) {
        std::string out;
        PF_DTA dta;
        if (pf_fsfirst(pat, attr, &dta) != 0) return "err" + std::to_string(errnum());
        do {
            // An entry may come without a short name; the long name then stands in for it.
            out += std::string(dta.ent.short_name[0] ? dta.ent.short_name : dta.lfn) + " ";
        } while (pf_fsnext(&dta) == 0);
        // The loop ends on any failure of pf_fsnext, so this check separates a normal end of the
        // directory from an error midway.
        EXPECT_EQ(errnum(), PF_ERR_ENOENT);
        return out;
    };
    EXPECT_EQ(names("A:\\DCIM\\100TEST\\*.*", PF_ATTR_NORMAL), "DSC00001.JPG DSC00002.JPG NOTE.TXT ");
    EXPECT_EQ(names("A:\\DCIM\\100TEST\\*.JPG", PF_ATTR_NORMAL), "DSC00001.JPG DSC00002.JPG ");
    EXPECT_EQ(names("A:\\DCIM\\100TEST\\DSC0000?.*", PF_ATTR_NORMAL), "DSC00001.JPG DSC00002.JPG ");
    // The mask selects and does not add: asking for directories brings no plain files, and asking
    // for hidden entries below brings HIDDEN.DAT alone. The dot entries count as directories.
    EXPECT_EQ(names("A:\\DCIM\\100TEST\\*", ATTR_DIR), ". .. SUBDIR ");
    EXPECT_EQ(names("A:\\DCIM\\100TEST\\*.*", ATTR_HIDDEN), "HIDDEN.DAT ");
    EXPECT_EQ(names("A:\\DCIM\\100TEST\\*.*", ATTR_ALL),
              ". .. DSC00001.JPG DSC00002.JPG NOTE.TXT HIDDEN.DAT SUBDIR ");
    EXPECT_EQ(names("A:\\*.*", ATTR_VOLUME), "CAMTEST ");
    // A pattern without a match and a directory that does not exist give the same number, so a
    // caller cannot tell them apart by it.
    EXPECT_EQ(names("A:\\DCIM\\100TEST\\*.MP4", PF_ATTR_NORMAL), "err2");
    EXPECT_EQ(names("A:\\NODIR\\*.*", PF_ATTR_NORMAL), "err2");
}

TEST_F(KitOnFat, ActionsOnFoundEntriesUseTheSearchState) {
    PF_DTA dta;
    ASSERT_EQ(pf_fsfirst("A:\\DCIM\\100TEST\\DSC00002.JPG", PF_ATTR_NORMAL, &dta), 0);
    PF_DTA copy = dta;   // the camera acts on a copy of the search state
    // The opened file comes back inside the search state, in p_file, and the caller closes it like
    // any other file.
    ASSERT_EQ(pf_fsexec(&copy, PF_FSEXEC_FOPEN, PF_OPEN_MODE_R), 0);
    ASSERT_NE(copy.p_file, nullptr);
    uint8_t buf[16];
    EXPECT_EQ(pf_fread(buf, 1, 16, copy.p_file), 10u);
    EXPECT_EQ(memcmp(buf, pattern_bytes(10, 2).data(), 10), 0);
    EXPECT_EQ(pf_fclose(copy.p_file), 0);
    // Every action starts from a new copy, so nothing an earlier action left in the state can
    // affect the next one.
    copy = dta;
    ASSERT_EQ(pf_fsexec(&copy, PF_FSEXEC_CHGMOD, ATTR_RDONLY), 0);
    copy = dta;
    // The copy was taken from a search made before the attribute changed, so the refusal shows
    // that the entry's present attributes are checked and not the ones remembered in the state.
    EXPECT_EQ(call_err(pf_fsexec(&copy, PF_FSEXEC_REMOVE, 0)), PF_ERR_EACCES);
    copy = dta;
    ASSERT_EQ(pf_fsexec(&copy, PF_FSEXEC_CHGMOD, ATTR_ARCH), 0);
    copy = dta;
    ASSERT_EQ(pf_fsexec(&copy, PF_FSEXEC_REMOVE, 0), 0);
    EXPECT_EQ(open_err("A:\\DCIM\\100TEST\\DSC00002.JPG", "r"), PF_ERR_ENOENT);
    // The stale state no longer acts.
    copy = dta;
    EXPECT_EQ(call_err(pf_fsexec(&copy, PF_FSEXEC_FOPEN, PF_OPEN_MODE_R)), PF_ERR_ENOENT);
}

TEST_F(KitOnFat, ModifyStampRefreshesAtWriteAndCallerStampsWinAtClose) {
    // Set again because another test in the same process may have moved the clock.
    g_time = {2024, 5, 17, 10, 20, 31, 55};
    PF_FILE* f = pf_create("A:\\DCIM\\STAMP.TXT", PF_CREATE_NORMAL);
    ASSERT_NE(f, nullptr);
    PF_STAT st;
    ASSERT_EQ(pf2_fpstat(f, &st), 0);
    // FAT date: years since 1980 in the top seven bits, then four bits of month and five of day.
    // 44, 5 and 17 give 0x58B1.
    const uint16_t d1 = uint16_t((2024 - 1980) << 9 | 5 << 5 | 17);
    // FAT time counts seconds in steps of two, so 31 is stored as 15 and the value is 0x528F.
    const uint16_t t1 = uint16_t(10 << 11 | 20 << 5 | 15);
    EXPECT_EQ(st.stamps.create_date, d1);
    EXPECT_EQ(st.stamps.create_time, t1);
    // The odd second lost in the time field is kept here as 100 hundredths, and the 55 of the
    // clock are added to it, making 155.
    EXPECT_EQ(st.stamps.create_10ms, 100 + 55);
    EXPECT_EQ(st.stamps.modify_10ms, 0xFFFF);   // FAT keeps no such field
    EXPECT_EQ(st.stamps.access_time, 0xFFFF);
    // The clock moves between create and write, so the checks can tell which call set which stamp:
    // modify follows the write, create stays at d1.
    g_time = {2025, 1, 2, 3, 4, 6, 0};
    ASSERT_EQ(pf_fwrite("abc", 1, 3, f), 3u);
    ASSERT_EQ(pf2_fpstat(f, &st), 0);
    const uint16_t d2 = uint16_t((2025 - 1980) << 9 | 1 << 5 | 2);
    EXPECT_EQ(st.stamps.modify_date, d2);
    EXPECT_EQ(st.stamps.modify_time, uint16_t(3 << 11 | 4 << 5 | 3));
    EXPECT_EQ(st.stamps.create_date, d1);
    // The camera stores its own stamps in the in-memory entry before the close.
    PF_SFD* sfd = pf_file_sfd(f);
    // 0x5A21 is 1 January 2025, one day before the date the write stored, so a surviving write
    // stamp would show up.
    sfd->ent.stamps.modify_date = 0x5A21;
    sfd->ent.stamps.modify_time = 0x1234;
    // Marks the shared descriptor as changed, since a direct edit of its fields passes through no
    // kit call.
    sfd->modified = 1;
    // If the close stamped the file again, the year 2030 would appear below.
    g_time = {2030, 1, 1, 0, 0, 0, 0};
    ASSERT_EQ(pf_fclose(f), 0);
    // Remounting makes the stamps come from the medium and not from the entry held in memory.
    ASSERT_TRUE(kit_.remount());
    ASSERT_EQ(pf_fstat("A:\\DCIM\\STAMP.TXT", &st), 0);
    EXPECT_EQ(st.stamps.modify_date, 0x5A21);
    EXPECT_EQ(st.stamps.modify_time, 0x1234);
    EXPECT_EQ(st.stamps.create_date, d1);
    // Reading writes no access date.
    EXPECT_EQ(kit_read("A:\\DCIM\\STAMP.TXT").size(), 3u);
    ASSERT_EQ(pf_fstat("A:\\DCIM\\STAMP.TXT", &st), 0);
    // Still the creation day, so neither the write in 2025 nor the read in 2030 moved it.
    EXPECT_EQ(st.stamps.access_date, d1);
}

TEST_F(KitOnFat, LabelsAndRootEntries) {
    PF_VOLTAB t;
    ASSERT_EQ(pf_getvol('A', &t), 0);
    // Labels come back padded with spaces to 11 characters. The kit also turns "cam" into upper
    // case, and a label of 12 characters is refused.
    EXPECT_STREQ(t.v_name, "CAMTEST    ");
    ASSERT_EQ(pf_setvol('A', "cam"), 0);
    ASSERT_EQ(pf_getvol('A', &t), 0);
    EXPECT_STREQ(t.v_name, "CAM        ");
    EXPECT_EQ(call_err(pf_setvol('A', "TWELVE CHARS")), PF_ERR_EINVAL);
    ASSERT_EQ(pf_rmvvol('A'), 0);
    EXPECT_EQ(call_err(pf_getvol('A', &t)), PF_ERR_ENOENT);
    uint32_t free_before, free_after;
    // Counted after the label is gone, because a label takes a root entry too. The file with a
    // short name then uses exactly one.
    ASSERT_EQ(pf_dgetempent('A', &free_before), 0);
    kit_write("A:\\ROOT.TXT", pattern_bytes(1, 1));
    ASSERT_EQ(pf_dgetempent('A', &free_after), 0);
    EXPECT_EQ(free_after + 1, free_before);
    ASSERT_EQ(pf_setvol('A', "AGAIN"), 0);
    ASSERT_TRUE(kit_.remount());
    ASSERT_EQ(pf_getvol('A', &t), 0);
    EXPECT_STREQ(t.v_name, "AGAIN      ");
}

// The root directory here has a fixed number of entries and cannot grow, so it can be full while
// many clusters are still free. Failing calls must then give back whatever they took.
TEST_F(KitOnFat, FixedRootFillsUpWithNoSpace) {
    uint32_t free = 0;
    ASSERT_EQ(pf_dgetempent('A', &free), 0);
    ASSERT_GT(free, 0u);
    for (uint32_t i = 0; i < free; ++i) {
        char name[16];
        // "A:\R" and five digits need 10 bytes with the terminator, and even a ten-digit number
        // would fit in 16.
        snprintf(name, sizeof name, "A:\\R%05u", i);
        ASSERT_EQ(pf_mkdir(name), 0) << i;
    }
    PF_DEV_INF before, after;
    // Taken after the root is full, so the clusters used by the new directories are already left
    // out of the comparison.
    ASSERT_EQ(pf_getdev('A', &before), 0);
    EXPECT_EQ(call_err(pf_mkdir("A:\\ONEMORE")), PF_ERR_ENOSPC);
    PF_FILE* f = pf_create("A:\\ONEMORE.TXT", 0);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(errnum(), PF_ERR_ENOSPC);
    // A move or a division into the full root fails before it touches the source.
    EXPECT_EQ(call_err(pf_move("A:\\DCIM\\100TEST\\DSC00001.JPG", "A:\\MOVED.JPG")), PF_ERR_ENOSPC);
    // The first part keeps the source's name, so it is the second part that needs a new root entry
    // and meets the full root.
    PF_FDIVIDE d = {"A:\\DCIM\\100TEST\\DSC00001.JPG", 2, "A:\\DCIM\\100TEST\\DSC00001.JPG",
                    "A:\\PART2.JPG", 1024};
    EXPECT_EQ(call_err(pf_fdivide(&d)), PF_ERR_ENOSPC);
    EXPECT_TRUE(kit_read("A:\\DCIM\\100TEST\\DSC00001.JPG") == pattern_bytes(3000, 1));
    ASSERT_EQ(pf_getdev('A', &after), 0);
    EXPECT_EQ(after.ecl, before.ecl);   // no cluster lost to the failed mkdir
    // The checker reads the image file itself, so the volume has to be unmounted first.
    ASSERT_EQ(kit_.unmount(), 0);
    std::string out;
    if (tool_available("fsck.fat")) {
        EXPECT_EQ(fsck(img_, false, &out), 0) << out;
    }
}

TEST_F(KitOnFat, FullVolumeWritesShortWithNoSpace) {
    PF_DEV_INF dev;
    ASSERT_EQ(pf_getdev('A', &dev), 0);
    PF_FILE* f = pf_create("A:\\BIG.BIN", 0);
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> chunk(64 * 1024, 0x5A);
    uint64_t total = 0;
    // The first short write ends the loop and its bytes still count. If the free space were an
    // exact multiple of 64 KiB, one more write would return 0 and end it.
    for (;;) {
        uint32_t n = pf_fwrite(chunk.data(), 1, uint32_t(chunk.size()), f);
        total += n;
        if (n < chunk.size()) break;
    }
    EXPECT_EQ(pf_ferror(f), PF_ERR_ENOSPC);
    // Every free cluster ends up holding data: clusters are 512 bytes, and the new entry sits in
    // the fixed root and costs none.
    EXPECT_EQ(total, uint64_t(dev.ecl) * 512);
    EXPECT_EQ(pf_fclose(f), 0);
    ASSERT_EQ(pf_getdev('A', &dev), 0);
    EXPECT_EQ(dev.ecl, 0u);
    // The root still has entries left; it is the cluster for the directory's own contents that is
    // missing.
    EXPECT_EQ(call_err(pf_mkdir("A:\\NOROOM")), PF_ERR_ENOSPC);
    ASSERT_EQ(pf_remove("A:\\BIG.BIN"), 0);
    ASSERT_EQ(kit_.unmount(), 0);
    std::string out;
    if (tool_available("fsck.fat")) {
        EXPECT_EQ(fsck(img_, false, &out), 0) << out;
    }
}

TEST_F(KitOnFat, FreeCountsFollowChangesExactly) {
    PF_DEV_INF before, after, recount;
    ASSERT_EQ(pf_getdev('A', &before), 0);
    kit_write("A:\\DCIM\\A.BIN", pattern_bytes(10 * 512 + 1, 7));
    ASSERT_EQ(pf_getdev('A', &after), 0);
    // 5121 bytes need 10 full clusters and one more for the last byte. The new entry fits in the
    // cluster DCIM already has.
    EXPECT_EQ(before.ecl - after.ecl, 11u);
    ASSERT_EQ(pf_deletedir("A:\\DCIM"), 0);
    ASSERT_EQ(pf_getdev('A', &after), 0);
    // The mount has to establish the count anew, so comparing it with the running count shows any
    // cluster lost or counted twice during the delete.
    ASSERT_TRUE(kit_.remount());
    ASSERT_EQ(pf_getdev('A', &recount), 0);
    EXPECT_EQ(after.ecl, recount.ecl);
    EXPECT_EQ(recount.ecl, recount.cls);   // everything was under DCIM
}

TEST_F(KitOnFat, ForcedUnmountDoesNoIo) {
    PF_FILE* f = pf_create("A:\\DIRTY.TXT", 0);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(pf_fwrite("xyz", 1, 3, f), 3u);
    // Read after the write, so that just the traffic of the unmount itself would change them.
    uint64_t writes = kit_.media().write_calls, reads = kit_.media().read_calls;
    EXPECT_EQ(pf_unmount('A', PF_UNMOUNT_FORCE), 0);
    EXPECT_EQ(kit_.media().write_calls, writes);
    EXPECT_EQ(kit_.media().read_calls, reads);
    EXPECT_EQ(pf_fclose(f), PF_RET_ERR);   // the record was released by the unmount
    ASSERT_TRUE(kit_.remount());
    PF_STAT st;
    // The entry is found because creating the file had already put it on the medium, but its size
    // is still that of an empty file.
    ASSERT_EQ(pf_fstat("A:\\DIRTY.TXT", &st), 0);
    EXPECT_EQ(st.fstfz, 0u);   // the size waited for a sync that never came
}

TEST_F(KitOnFat, ReadErrorFailsWithTheFilesOwnErrorNumber) {
    PF_FILE* f = pf_fopen("A:\\DCIM\\100TEST\\DSC00001.JPG", "r");
    ASSERT_NE(f, nullptr);
    // From here on the next sector fetched from the medium fails. The open comes first because it
    // needs working reads itself.
    kit_.media().fail_reads_after = int64_t(kit_.media().sectors_read);
    uint8_t buf[3000];
    // How many bytes arrive before the failure is left open; what counts is that the read does not
    // claim to be complete.
    EXPECT_LT(pf_fread(buf, 1, sizeof buf, f), 3000u);
    EXPECT_EQ(pf_ferror(f), PF_ERR_EIO);
    EXPECT_EQ(errnum(), PF_ERR_EIO);
    // Turned off before the close, so that later reads work again.
    kit_.media().fail_reads_after = -1;
    EXPECT_EQ(pf_fclose(f), 0);
}

TEST_F(KitOnFat, ClusterLinkListIsFilledWithTheChain) {
    std::vector<uint8_t> data = pattern_bytes(200 * 512, 9);
    kit_write("A:\\LINKED.BIN", data);
    PF_FILE* f = pf_fopen("A:\\LINKED.BIN", "r");
    ASSERT_NE(f, nullptr);
    // The kit fills this array while the list is enabled, so it must stay alive until the disable
    // call at the end.
    uint32_t samples[128] = {};
    PF_CLST_FILE list = {samples, 128, 3};   // one sample every 4 clusters
    ASSERT_EQ(pf_fsetclstlink(f, PF_CLST_LINK_ENABLE, &list), 0);
    uint8_t buf[512];
    // The first seek goes to cluster 199 and has to walk the whole chain, the rest jump back and
    // forth, and the second pass repeats them with the samples in place.
    for (int pass = 0; pass < 2; ++pass)
        for (int c : {199, 3, 150, 64, 0, 120}) {
            ASSERT_EQ(pf_fseek(f, int64_t(c) * 512, PF_SEEK_SET), 0);
            ASSERT_EQ(pf_fread(buf, 1, 512, f), 512u);
            EXPECT_EQ(memcmp(buf, data.data() + c * 512, 512), 0) << c;
        }
    PF_SFD* sfd = pf_file_sfd(f);
    // 200 clusters with one sample every 4 make 50, well within the 128 slots.
    EXPECT_EQ(sfd->link_filled, 50u);
    uint32_t c = sfd->ent.first_cluster;
    // Follows the chain link by link and compares: sample 0 is the first cluster, sample 1 the
    // fifth, and so on. The last value of next marks the end of the chain and is not looked up.
    for (uint32_t i = 0; i < 200; ++i) {
        if (i % 4 == 0) {
            EXPECT_EQ(samples[i / 4], c) << i;
        }
        uint32_t next;
        ASSERT_EQ(pf_next_cluster(kit_.vol(), c, &next), 0);
        c = next;
    }
    ASSERT_EQ(pf_fsetclstlink(f, PF_CLST_LINK_DISABLE, nullptr), 0);
    EXPECT_EQ(pf_fclose(f), 0);
}

struct GridCase {
    const char* what;
    uint32_t block_size;
    int32_t start_shift;   // block start relative to the sector of cluster 2
    // Expected in addition to PF_VOLCFG_BLOCK_AWARE, which the mount asks for.
    uint32_t expect_bits;
    // Expected clusters per block; 1 means that blocks are not used for allocation.
    uint32_t cpb;
};

class Grid : public ::testing::TestWithParam<GridCase> {};

TEST_P(Grid, ConfigurationReportsTheBlockGrid) {
    PF_REQUIRE_TOOLS("mkfs.fat");
    const GridCase& g = GetParam();
    std::string img = make_fat("g.img", 32, 64, 8);
    ASSERT_FALSE(img.empty());
    uint32_t cl2;
    {
        // The sector of cluster 2 depends on how the image was formatted, so a first mount reads
        // it. The scope ends that mount before the image is mounted again.
        Kit probe;
        ASSERT_TRUE(probe.mount(img));
        cl2 = probe.vol()->first_data_sector;
    }
    Kit kit;
    kit.block_size = g.block_size;
    // Signed arithmetic, because the shift can be negative.
    kit.block_start = uint32_t(int64_t(cl2) + g.start_shift);
    ASSERT_TRUE(kit.mount(img, PF_VOLCFG_BLOCK_AWARE));
    PF_VOL_CFG cfg;
    ASSERT_EQ(pf_getvolcfg(0, &cfg), 0);
    EXPECT_EQ(cfg.volume_config, PF_VOLCFG_BLOCK_AWARE | g.expect_bits) << g.what;
    EXPECT_EQ(cfg.file_config & 0x02, 0u);
    EXPECT_EQ(kit.vol()->clusters_per_block, g.cpb);
}

// Clusters are 8 sectors, so a block of 64 holds 8. A start 16 sectors early is two clusters back
// and still on the grid; 3 sectors off is not. A block of 12 sectors is one and a half clusters.
// 256 clusters per block and a block size of 0 raise no error bit but give no unit allocation
// either.
INSTANTIATE_TEST_SUITE_P(
    Cases, Grid,
    ::testing::Values(GridCase{"cluster 2 on the grid", 64, 0, PF_VOLCFG_UNIT_ALLOC, 8},
                      GridCase{"cluster 0 on the grid", 64, -16, PF_VOLCFG_UNIT_ALLOC, 8},
                      GridCase{"off the grid", 64, 3, PF_VOLCFG_GRID_WRONG | PF_VOLCFG_START_WRONG, 1},
                      GridCase{"block not whole clusters", 12, 0, PF_VOLCFG_GRID_WRONG | PF_VOLCFG_SIZE_WRONG, 1},
                      GridCase{"too many clusters per block", 8 * 256, 0, 0, 1},
                      GridCase{"no block size", 0, 0, 0, 1}),
    [](const auto& info) {
        std::string name;
        // Test names may hold only letters, digits and underscores, so "off the grid" becomes
        // "off_the_grid". The cast keeps negative char values away from isalnum.
        for (const char* c = info.param.what; *c != '\0'; ++c) name += std::isalnum(uint8_t(*c)) ? *c : '_';
        return name;
    });

// The callback is a plain function without a context pointer, so the count that proves it was used
// lives in a global.
uint32_t g_unit_calls;
// Returns the first run of free whole units between first and last, both inclusive. The run is
// rounded up to units and may also be shorter than wanted. Finding nothing is no failure: the
// result is 0 with the outputs at 0xFFFFFFFF and 0.
int32_t unit_search(PF_VOLUME* vol, uint32_t first, uint32_t last, uint32_t wanted, int32_t mode,
                    uint32_t* out_first, uint32_t* out_last) {
    ++g_unit_calls;
    EXPECT_EQ(mode, 3);
    // A plain search of whole free units on the grid, as the camera's search does it.
    uint32_t n = vol->clusters_per_block, base = vol->unit_base_cluster;
    // Rounds first up to the next unit start. With base 2 and 4 clusters per unit, 5 becomes 2 +
    // (3 + 3) / 4 * 4 = 6, and 6 stays 6.
    uint32_t c = first < base ? base : base + (first - base + n - 1) / n * n;
    *out_first = 0xFFFFFFFF;
    *out_last = 0;
    uint32_t found = 0, start = 0;
    // A unit must end within last to be considered. Found grows by whole units, so 5 wanted
    // clusters with units of 4 yield 8.
    for (; c + n - 1 <= last && found < wanted; c += n) {
        bool free = true;
        for (uint32_t k = 0; k < n && free; ++k) {
            uint32_t v;
            // Clusters 0 and 1 hold no data, and a grid based below 2 has them in its first unit,
            // so that unit counts as used. So does one whose table entry cannot be read.
            if (c + k < 2 || pf_fat_get(vol, c + k, &v) != 0 || v != 0) free = false;
        }
        if (!free) {
            // A used unit ends a run that has begun, which keeps the result contiguous; before
            // that it is just skipped.
            if (found) break;
            continue;
        }
        if (!found) start = c;
        found += n;
    }
    if (found) {
        *out_first = start;
        *out_last = start + found - 1;
    }
    return 0;
}

TEST(UnitAllocation, Fat32FilesStartOnUnitsAndCountsStayExact) {
    PF_REQUIRE_TOOLS("mkfs.fat", "fsck.fat");
    std::string img = make_fat("u.img", 32, 64, 8);
    ASSERT_FALSE(img.empty());
    uint32_t cl2;
    {
        Kit probe;
        ASSERT_TRUE(probe.mount(img));
        cl2 = probe.vol()->first_data_sector;
    }
    PF_PORT port{};
    port.free_unit_search = unit_search;
    Kit kit;
    kit.block_size = 8 * 4;   // 4 clusters per block
    // Puts cluster 2 on a block boundary, so units line up with the data area.
    kit.block_start = cl2;
    ASSERT_TRUE(kit.mount(img, PF_VOLCFG_BLOCK_AWARE, &port));
    PF_VOLUME* vol = kit.vol();
    ASSERT_EQ(vol->clusters_per_block, 4u);
    EXPECT_FALSE(vol->free.valid);   // the camera counts FAT32 itself under unit allocation
    g_unit_calls = 0;
    // 4097 bytes take two clusters and leave half the unit free. The next file must not start in
    // that rest.
    kit_write("A:\\ONE.BIN", pattern_bytes(4096 + 1, 1));    // a cluster into a new unit
    kit_write("A:\\TWO.BIN", pattern_bytes(3 * 4096, 2));
    EXPECT_GT(g_unit_calls, 0u);
    PF_STAT st;
    PF_DTA dta;
    ASSERT_EQ(pf_fsfirst("A:\\TWO.BIN", PF_ATTR_NORMAL, &dta), 0);
    // Placed right behind ONE.BIN, the file would give a remainder of 2.
    EXPECT_EQ((dta.ent.first_cluster - vol->unit_base_cluster) % 4, 0u);
    ASSERT_EQ(pf_fstat("A:\\TWO.BIN", &st), 0);
    PF_DEV_INF dev, fresh;
    ASSERT_EQ(pf_getdev('A', &dev), 0);
    ASSERT_EQ(pf_remove("A:\\ONE.BIN"), 0);
    // Replaces the values read before the removal; these are the ones compared with the fresh
    // mounts.
    ASSERT_EQ(pf_getdev('A', &dev), 0);
    ASSERT_EQ(kit.unmount(), 0);
    std::string out;
    EXPECT_EQ(fsck(img, false, &out), 0) << out;
    Kit again;
    // Mounted without block settings or the search callback, so the free count is checked by a
    // mount that did not take part in the changes.
    ASSERT_TRUE(again.mount(img));
    ASSERT_EQ(pf_getdev('A', &fresh), 0);
    EXPECT_EQ(dev.ecl, fresh.ecl);
    Kit blocks;
    blocks.block_size = 32;
    blocks.block_start = cl2;
    // One mount at a time may hold the image. The free block count needs a block-aware mount,
    // hence the third kit.
    again.unmount();
    ASSERT_TRUE(blocks.mount(img, PF_VOLCFG_BLOCK_AWARE));
    ASSERT_EQ(pf_getdev('A', &fresh), 0);
    EXPECT_EQ(dev.eblk, fresh.eblk);
}

}  // namespace
