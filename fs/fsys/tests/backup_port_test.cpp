// The backup-store glue, the porting layer and the media-mount entry points.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include "fs/fsys/fsys_dep.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "platform/bkup/bkup.h"
#include "platform/sys/sys.h"

using namespace fsystest;

namespace {

TEST(BackupGlue, SetsAreBigEndianItemsInHostOrder) {
    machine("fsys-backup");
    ASSERT_EQ(Bkup_write(0x02022100, 0x12), 0);
    ASSERT_EQ(Bkup_write(0x02022200, 0x34), 0);
    uint8_t buf[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    ASSERT_EQ(fsysDepBackup_Read(234, buf, 4), 2);
    uint32_t v;
    std::memcpy(&v, buf, 4);
    EXPECT_EQ(v, 0x1234u);
    uint32_t w = 0x5678;
    ASSERT_EQ(fsysDepBackup_Write(234, &w, 4), 2);
    EXPECT_EQ(w, 0x5678u) << "the caller's value is unchanged";
    EXPECT_EQ(Bkup_read(0x02022100), 0x56);
    EXPECT_EQ(Bkup_read(0x02022200), 0x78);
    for (int32_t set : {0, 242, 224, 31, -1}) EXPECT_EQ(fsysDepBackup_Read(set, buf, 4), -2) << set;
    uint8_t one = 0;
    EXPECT_EQ(fsysDepBackup_Write(38, &one, 1), -1);
    EXPECT_EQ(fsysDepBackup_Flush(225), 0);
}

// Whether the store's file was written since the last call: each call dates the file back
// to 1970, and any rewrite (a new file renamed over it, or the same file written) dates it
// to now. Inode numbers would not do: a replaced file may get its predecessor's number.
bool store_written() {
    std::string path = sys::host_path("/nv/bkup.txt");
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return false;
    bool written = st.st_mtime > 86400;
    timespec times[2] = {{86400, 0}, {86400, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    return written;
}

// The boot information is stored after every change of a volume; the store replaces its
// file at each item written, so storing the image it already holds must leave the file be.
TEST(BackupGlue, BootInformationIsStoredOnlyWhenItChanges) {
    machine("fsys-bootinfo");
    FsysDepDevice row{};
    row.index = 1;
    FsysDrive drive{};
    drive.row = &row;
    FsysBootValues v{};
    v.has_geometry = true;
    v.geometry.total_clusters = 131037;
    v.geometry.bytes_per_sector = 512;
    v.geometry.sectors_per_cluster = 64;
    v.block_size = 4u << 20;
    v.block_start = 8192;
    v.partition = 1;
    ASSERT_EQ(fsysDep_SetBootInfo(&drive, &v), 0);
    ASSERT_TRUE(store_written());
    ASSERT_EQ(fsysDep_SetBootInfo(&drive, &v), 0);
    EXPECT_FALSE(store_written()) << "the same image was written again";

    FsysBootValues out{};
    ASSERT_EQ(fsysDep_GetBootInfo(&drive, 0, &out), 1);
    EXPECT_EQ(out.block_start, 8192u);
    EXPECT_EQ(out.geometry.total_clusters, 131037u);

    v.block_start = 16384;
    ASSERT_EQ(fsysDep_SetBootInfo(&drive, &v), 0);
    EXPECT_TRUE(store_written()) << "a changed image must be stored";
    ASSERT_EQ(fsysDep_GetBootInfo(&drive, 0, &out), 1);
    EXPECT_EQ(out.block_start, 16384u);

    // Cleared (no geometry) and back: each change stored, the check word kept right.
    ASSERT_EQ(fsysDep_SetBootInfo(&drive, nullptr), 0);
    EXPECT_EQ(fsysDep_GetBootInfo(&drive, 0, &out), 0);
    ASSERT_EQ(fsysDep_SetBootInfo(&drive, &v), 0);
    ASSERT_EQ(fsysDep_GetBootInfo(&drive, 0, &out), 1);
    EXPECT_EQ(out.block_start, 16384u);
}

uint32_t s_received = 0;
int32_t s_pipe = 0;
void* receiver(void*) {
    fsysPort_PipeReceive(s_pipe, &s_received);
    return nullptr;
}

TEST(PortingLayer, PipesSemaphoresAndTasks) {
    machine("fsys-port");
    sys::AttachThread attach;
    s_received = 0;
    int32_t ids[10];
    for (int i = 0; i < 10; ++i) ASSERT_EQ(ids[i] = fsysPort_PipeCreate(), i + 1);
    EXPECT_EQ(fsysPort_PipeCreate(), -1);
    EXPECT_EQ(fsysPort_PipeDelete(0), -18);
    EXPECT_EQ(fsysPort_PipeDelete(11), -18);
    for (int i = 1; i < 10; ++i) EXPECT_EQ(fsysPort_PipeDelete(ids[i]), 0);
    s_pipe = ids[0];
    FsysPortTaskDesc desc{1, nullptr, receiver};
    int32_t slot = fsysPort_TaskCreate(&desc);
    ASSERT_GE(slot, 1);
    sys::sleep_ns(10 * 1000 * 1000);
    EXPECT_EQ(s_received, 0u) << "a receive before any send waits";
    EXPECT_EQ(fsysPort_PipeSend(s_pipe, 0xCAFEF00D), 0);
    for (int i = 0; i < 100 && s_received == 0; ++i) sys::sleep_ns(1000 * 1000);
    EXPECT_EQ(s_received, 0xCAFEF00Du);
    int32_t id = -1;
    EXPECT_EQ(fsysPort_TaskGetId(&id), 0);
    EXPECT_EQ(id, 0) << "the main thread is recorded in slot 0";
    EXPECT_EQ(fsysPort_TaskGetId(nullptr), -1);
    EXPECT_EQ(fsysPort_TaskDelete(10), -17);
    EXPECT_EQ(fsysPort_TaskWake(9), -18);
    uint32_t sd[2] = {0, 1};
    int32_t sem = fsysPort_SemCreate(sd);
    ASSERT_GT(sem, 0);
    EXPECT_EQ(fsysPort_SemWait(sem), 0);
    EXPECT_EQ(fsysPort_SemPost(sem), 0);
    EXPECT_EQ(fsysPort_SemDelete(sem), 0);
    EXPECT_EQ(fsysPort_SemWait(sem), -18);
    EXPECT_EQ(fsysPort_Unsupported(), -9);
    // The pipes live in the process: the last one goes too, so that the next case has all ten.
    EXPECT_EQ(fsysPort_PipeDelete(s_pipe), 0);
}

TEST(MediaMountEntries, UnknownNamesAnswerTheFailureCodes) {
    EXPECT_EQ(fsys_MountDispatch("/dev/hard"), 0x1FF);
    EXPECT_EQ(fsys_UnmountDispatch("/dev/hard"), 0x2FF);
}

}  // namespace
