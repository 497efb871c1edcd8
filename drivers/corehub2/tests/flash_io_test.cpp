// The internal flash through its nodes: block and character writes and reads, the
// node ioctls, bad input.
#include <cstring>

#include "drivers/corehub2/tests/flash_fixture.h"

namespace flash_test {
namespace {

using FlashNodes = Flash;

TEST_F(FlashNodes, BlockNodeWritesReadBackAndUnmappedBlocksReadErased) {
    int fd = open_node("/dev/nflasha0");
    std::vector<uint8_t> out(3 * 128 * 1024 + 1536);
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
    ASSERT_EQ(posix::lseek(fd, 5 * 512, SEEK_SET), 5 * 512);
    ASSERT_EQ(posix::write(fd, out.data(), out.size()), static_cast<ssize_t>(out.size()));
    std::vector<uint8_t> in(out.size());
    ASSERT_EQ(posix::lseek(fd, 5 * 512, SEEK_SET), 5 * 512);
    ASSERT_EQ(posix::read(fd, in.data(), in.size()), static_cast<ssize_t>(in.size()));
    EXPECT_EQ(in, out);
    for (auto& l : klib::printk_lines()) if (l[1] < '6') std::fprintf(stderr, "K %s", l.c_str());

    std::vector<uint8_t> far(4096, 0);
    ASSERT_EQ(posix::lseek(fd, 100 * 128 * 1024, SEEK_SET), 100 * 128 * 1024);
    ASSERT_EQ(posix::read(fd, far.data(), far.size()), 4096);
    EXPECT_EQ(far, std::vector<uint8_t>(4096, 0xFF));
    posix::close(fd);
}

}  // namespace
}  // namespace flash_test
