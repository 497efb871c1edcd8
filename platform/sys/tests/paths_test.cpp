/*
 * Checks that product paths map to host paths beneath a set root.
 */
#include <gtest/gtest.h>

#include "platform/sys/sys.h"

TEST(SandboxPaths, ProductPathsResolveUnderTheRoot) {
    sys::set_root("/tmp/cam-root/");
    EXPECT_EQ(sys::host_path("/boot/dsc/PIGALOG.BIN"), "/tmp/cam-root/boot/dsc/PIGALOG.BIN");
    EXPECT_EQ(sys::host_path("tmp/test_fifo"), "/tmp/cam-root/tmp/test_fifo");
    // The second ".." climbs above the root, so the result is empty.
    EXPECT_EQ(sys::host_path("/boot/../../etc/passwd"), "");
}
