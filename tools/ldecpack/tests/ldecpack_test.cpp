// What ldecpack packs, the decompressor unpacks through /dev/ldec; a file that is not
// packed is refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "drivers/corehub2/corehub2.h"
#include "drivers/corehub2/ldec.h"
#include "platform/klib/host.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/onenand/onenand.h"
#include "sim/testkit/testkit.h"

namespace {

// Gives the tool's exit status, or -1 when it did not exit normally, so a crash matches none of
// the expected codes. The arguments go through the shell unquoted, so paths in them must hold no
// spaces.
int run(const std::string& args) {
    int status = std::system((std::string(LDECPACK_PATH) + " " + args + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Ldecpack, PackedFilesUnpackThroughTheEngine) {
    testkit::fresh_machine("ldecpack");
    sys::AttachThread attach;
    klib::set_console_loglevel(0);
    sim::onenand::Config flash;
    flash.density = 2;
    sim::onenand::install(flash);
    ASSERT_EQ(klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0"), 0);

    std::string dir = testkit::root();
    std::string plain_path = dir + "/scene.bin";
    std::string packed_path = dir + "/scene.bin.z";
    std::string plain;
    // The 17 labels repeat every 143 bytes, 25232 bytes in all, so the packed file must stay under
    // 6308.
    for (int i = 0; i < 3000; ++i) plain += "layer " + std::to_string(i % 17) + ";";
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the tool reads it.
    std::ofstream(plain_path, std::ios::binary) << plain;
    ASSERT_EQ(run(plain_path + " " + packed_path), 0);
    std::ifstream packed_in(packed_path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string packed((std::istreambuf_iterator<char>(packed_in)), std::istreambuf_iterator<char>());
    EXPECT_LT(packed.size(), plain.size() / 4);

    std::vector<char> out(plain.size());
    int fd = posix::open("/dev/ldec", O_RDWR);
    ASSERT_GE(fd, 0);
    ldec_arg a{packed.data(), int32_t(packed.size()), out.data(), int32_t(out.size())};
    ASSERT_EQ(posix::ioctl(fd, LDEC_IOC_DECOMPRESS, &a), 0);
    EXPECT_EQ(std::string(out.data(), out.size()), plain);
    posix::close(fd);

    EXPECT_EQ(run("-d " + packed_path + " " + dir + "/back.bin"), 0);
    // Plain text does not inflate to a stream end, so unpack fails before OUT is opened.
    EXPECT_EQ(run("-d " + plain_path + " " + dir + "/bad.bin"), 1);
    EXPECT_EQ(run(dir + "/missing " + dir + "/x"), 1);
    // Without arguments argc is 1, which is a usage error, not a refused file.
    EXPECT_EQ(run(""), 2);
    EXPECT_EQ(klib::rmmod("corehub2_drv"), 0);
}

}  // namespace
