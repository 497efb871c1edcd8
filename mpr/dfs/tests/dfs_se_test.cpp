// "DFS SE" on a started media core with a FAT card: an entry set from the console makes
// one read of a file fail after its wait, the malformed SET lines print the usage, and
// VIEW shows the table.
#include <gtest/gtest.h>

#include <vector>

#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/dfs/tests/dfs_console_fixture.h"

namespace dfs_se_test {

class DfsSe : public dfstest::ConsoleCardTest {
protected:
    const char* MachineName() const override { return "dfs-se"; }
    // The error table is static, so it is cleared before the base class tears down; an armed entry
    // would otherwise reach into the next test.
    void TearDown() override {
        dfs_Debug::ResetSimulateError();
        dfstest::ConsoleCardTest::TearDown();
    }
};

// The file is closed even when the write failed, and the write's error wins over that of the
// close.
UInt32 put_file(dfs_If& dfs, const char* path, UInt32 size) {
    UInt32 h = 0;
    UInt32 rc = dfs.Open(path, 0x46, &h);
    if (rc != 0) return rc;
    std::vector<char> data(size, 'd');
    UInt32 done = 0;
    rc = dfs.Write(h, data.data(), size, &done);
    UInt32 closed = dfs.Close(h, 0);
    return rc != 0 ? rc : closed;
}

// Returns the first failing code of open, seek and read, which lets one helper show an error
// injected at any of these steps. The handle is closed after a failed seek or read too, since an
// open file would make the final unmount fail.
UInt32 read_at(dfs_If& dfs, UInt32 position, UInt32 length, const char* path = "\\DATA.BIN") {
    UInt32 h = 0;
    UInt32 rc = dfs.Open(path, 1, &h);
    if (rc != 0) return rc;
    std::vector<char> buffer(length);
    UInt32 done = 0;
    UInt64 at = 0;
    rc = dfs.Seek(h, 0, position, &at);
    if (rc == 0) rc = dfs.Read(h, buffer.data(), length, &done);
    dfs.Close(h, 0);
    return rc;
}

TEST_F(DfsSe, AReadCoveringTheOffsetWaitsAndFailsOnce) {
    dfs_If dfs("/dev/vx", 4, 100);
    ASSERT_EQ(dfs.Mount(dfs_If::kAnyBackEnd, nullptr), 0u);
    ASSERT_EQ(put_file(dfs, "\\DATA.BIN", 16384), 0u);
    ASSERT_EQ(put_file(dfs, "\\OTHER.BIN", 4096), 0u);
    std::string view = Run("DFS SE VIEW");
    EXPECT_NE(view.find(" Simulate Error Enable : false\r\n"), std::string::npos) << view;
    size_t off = 0, rows = 0;
    // Each match moves the search on by one character, so the same row is not found twice. All ten
    // entries, 0 to 9, start switched off.
    while ((off = view.find("| OFF   | ?? | Unknown       |           |          |              |", off)) !=
           std::string::npos) {
        ++rows;
        ++off;
    }
    EXPECT_EQ(rows, 10u) << view;

    // The device is chosen before SET, and the entry then shows drive A: in the view.
    EXPECT_NE(Run("DFS SE CHDRV /dev/vx").find("Success!"), std::string::npos);
    std::string set = Run("DFS SE SET 3 READ RERR 2 DATA.BIN 4096");
    EXPECT_NE(set.find("Success!"), std::string::npos) << set;
    // VIEW prints the numbers in hexadecimal although SET takes them in decimal: offset 4096 shows
    // as 00001000.
    view = Run("DFS SE VIEW");
    EXPECT_NE(view.find("  03 | ON    | A: | Read          | Read Err  | 00000002 | DATA.BIN     | 00001000"),
              std::string::npos)
        << view;

    // This read covers bytes 8192 to 12287 and misses offset 4096; the next covers 0 to 8191 and
    // hits it.
    EXPECT_EQ(read_at(dfs, 8192, 4096), 0u) << "a range without the offset reads";
    int64_t before = sys::monotonic_ns();
    EXPECT_EQ(read_at(dfs, 0, 8192), 0x0EF0000Eu);
    EXPECT_GE(sys::monotonic_ns() - before, 2LL * 1000 * 1000 * 1000) << "it waited its two seconds";
    EXPECT_EQ(read_at(dfs, 0, 8192), 0u) << "it fired once";

    // The same helper now stops at its open, and the second call gets through because an open
    // entry also fires once.
    Run("DFS SE SET 4 OPEN NG 0 DATA.BIN");
    EXPECT_EQ(read_at(dfs, 0, 512), 0x0E800002u) << "the open fails";
    EXPECT_EQ(read_at(dfs, 0, 512), 0u);

    // A read entry left armed (the SE device changed before its read ended, so the end
    // of the read did not disarm it) never fires in another function's operation.
    Run("DFS SE SET 5 READ RERR 0 DATA.BIN");
    Run("DFS SE CHDRV /dev/other");
    // The entry names DATA.BIN, so reading another file neither fails nor uses the entry up.
    EXPECT_EQ(read_at(dfs, 0, 512, "\\OTHER.BIN"), 0u);
    UInt32 h = 0;
    EXPECT_EQ(dfs.Open("\\DATA.BIN", 1, &h), 0u) << "the open is not the read";
    EXPECT_EQ(dfs.Close(h, 0), 0u);
    // The entry was set without an offset, and a read that starts at 4000 still trips it.
    EXPECT_EQ(read_at(dfs, 4000, 512), 0x0EF0000Eu) << "the read it was set for";
    dfs.Unmount(0);
}

TEST_F(DfsSe, MalformedSetLinesPrintTheUsage) {
    // One mistake per line: entry 10 is past the last one, 9; the file is missing; the name has
    // nine characters before the dot; SEEK is no function the command takes; BAD is no error word.
    for (const char* line : {"DFS SE SET 10 READ RERR 0 DATA.BIN", "DFS SE SET 1 OPEN NG 0",
                             "DFS SE SET 1 OPEN NG 0 ABCDEFGHI.JKL", "DFS SE SET 1 SEEK NG 0 A",
                             "DFS SE SET 1 OPEN BAD 0 A"}) {
        std::string out = Run(line);
        EXPECT_NE(out.find("SET <NO> <FUNC> <ERROR> <TIMEOUT(DEC)> <FILE> [<OFFSET(DEC)>]"), std::string::npos)
            << line << "\n" << out;
        EXPECT_NE(out.find("  UNRV : ER_UNRECOGNIZED_VOLUME"), std::string::npos) << out;
    }
    EXPECT_EQ(dfs_Debug::m_enableSimulateError, 0u) << "nothing changed";
    EXPECT_NE(Run("DFS SE SET 9 MOUNT HW 0 X.BIN").find("Success!"), std::string::npos);
    std::string view = Run("DFS SE VIEW");
    EXPECT_NE(view.find("  09 | ON    | ?? | Mount         | Hardware  | 00000000 |              | 00000000"),
              std::string::npos)
        << view;
    // VALID changes only the switch: after OFF and ON the function and the error are still there.
    Run("DFS SE VALID 9 OFF");
    EXPECT_NE(Run("DFS SE VIEW").find("  09 | OFF   | ??"), std::string::npos);
    Run("DFS SE VALID 9 ON");
    EXPECT_NE(Run("DFS SE VIEW").find("  09 | ON    | ?? | Mount         | Hardware "), std::string::npos);
    EXPECT_NE(Run("DFS SE VALID 12 ON").find("VALID <NO> <ON/OFF>"), std::string::npos);
    Run("DFS SE INIT");
    EXPECT_NE(Run("DFS SE VIEW").find(" Current Device : /dev/hard"), std::string::npos);
}

}  // namespace dfs_se_test
