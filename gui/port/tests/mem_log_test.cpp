// The memory map, the engine log and the screen dump.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "gui/port/tests/port_fixture.h"
#include "platform/sys/sys.h"

namespace porttest {
namespace {

TEST_F(Port, RegionsMapFromTheMemoryMapAndAreLogged) {
    MemParams p = regions();
    ASSERT_EQ(MEM_Initialize(&p), 0);
    EXPECT_TRUE(testkit::maps_ram(MEM_OnScrAddr(), kFrameBuffer, kFrameBufferSize));
    // Compared as byte pointers, since uint16_t pointers would give half the distance: 640 * 480 *
    // 2 = 614400.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(MEM_OffScrAddr()) - reinterpret_cast<uint8_t*>(MEM_OnScrAddr()), 614400);
    EXPECT_TRUE(testkit::maps_ram(MEM_UserAddr(), kUser, kUserSize));
    EXPECT_EQ(MEM_UserSize(), kUserSize);
    // The log begins with the frame buffer's lines, each in 28-byte records.
    std::vector<posix::BlogRecord> records = testkit::blog("/dev/blog_tavrin");
    ASSERT_FALSE(records.empty());
    for (const posix::BlogRecord& r : records) EXPECT_EQ(r.bytes.size(), 28u);
    // Text starts behind the flag byte. Reading it as a C string works because these 21 characters
    // leave zero bytes in the record; a full 27 would have no terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(records[0].bytes.data() + 1)), "MEM0001I: framebuffer");
    std::vector<std::string> m = log_messages();
    // Must hold before the fixed indexes below are used. Each region logs four messages, so the
    // user region's heading is at index 4; the numbers are hexadecimal.
    ASSERT_GE(m.size(), 8u);
    EXPECT_EQ(m[1], " physical address : [10400000]");
    EXPECT_EQ(m[2], " size             : [800000]");
    EXPECT_EQ(m[4], "MEM0002I: userspace");
    EXPECT_EQ(MEM_Terminate(), 0);
    EXPECT_FALSE(MEM_IsMapped());
}

TEST_F(Port, AddressesConvertWithinTheirRegionIncludingItsEnd) {
    MemParams p = regions();
    ASSERT_EQ(MEM_Initialize(&p), 0);
    auto* fb = reinterpret_cast<uint8_t*>(MEM_OnScrAddr());
    auto* user = static_cast<uint8_t*>(MEM_UserAddr());
    EXPECT_EQ(MEM_Log2Phy(fb), kFrameBuffer);
    // The address just behind the last byte still converts, so a caller can translate the end of a
    // range as well as its start.
    EXPECT_EQ(MEM_Log2Phy(fb + kFrameBufferSize), kFrameBuffer + kFrameBufferSize);
    EXPECT_EQ(MEM_Log2Phy(user + 100), kUser + 100);
    EXPECT_EQ(MEM_Phy2Log(kFrameBuffer + 614400), MEM_OffScrAddr());
    EXPECT_EQ(MEM_Phy2Log(kUser + kUserSize), user + kUserSize);
    // Past both regions: 0 with the conversion's error line.
    EXPECT_EQ(MEM_Log2Phy(user + kUserSize + 1), 0u);
    EXPECT_TRUE(logged("MEM0004E: failed to convert log 2 phy"));
    EXPECT_EQ(MEM_Phy2Log(0x20000000), nullptr);
    EXPECT_TRUE(logged("MEM0005E: failed to convert phy 2 log"));
}

TEST_F(Port, AFrameBufferThatCannotBeMappedFailsWhileTheUserRegionMaps) {
    MemParams p{0x08000000, 0x1000, kUser, kUserSize};  // below the RAM
    // The result is 1 although the user region did map: one failure does not stop the other
    // mapping, and MEM_IsMapped asks for both.
    EXPECT_EQ(MEM_Initialize(&p), 1);
    EXPECT_TRUE(logged("MEM0007E: mmap failed"));
    EXPECT_TRUE(logged("MEM0001E: failed to initialize framebuffer"));
    EXPECT_TRUE(testkit::maps_ram(MEM_UserAddr(), kUser, kUserSize));
    EXPECT_FALSE(MEM_IsMapped());
    // The region that mapped is given back, and the next initialisation maps both.
    EXPECT_EQ(MEM_Terminate(), 0);
    MemParams both = regions();
    EXPECT_EQ(MEM_Initialize(&both), 0);
    EXPECT_TRUE(MEM_IsMapped());
}

using PortDeathTest = Port;

TEST_F(PortDeathTest, ANullBlockAndUnmappedAccessorsStopTheProgram) {
    // EXPECT_DEATH runs the call in a child process and matches the text against its error output,
    // so the test's own process goes on with its state unchanged.
    EXPECT_DEATH(MEM_Initialize(nullptr), "NULL != params");
    EXPECT_DEATH(MEM_OffScrAddr(), "mem: assertion failed: 0");
    MemParams p = regions();
    ASSERT_EQ(MEM_Initialize(&p), 0);
    // The first mapping is valid here; it is the repeated call that must stop.
    EXPECT_DEATH(MEM_Initialize(&p), "mem: assertion failed: 0");
}

// ---- engine log ----------------------------------------------------------------------------------

TEST_F(Port, AMessageBecomesRecordsOfTwentySevenCharacters) {
    BLOG_Open();
    // 27 characters fill one record exactly, and 28 are the shortest text that needs a second.
    std::string a27(27, 'a'), b28(28, 'b');
    // The result counts characters of the message, not bytes written, which would be 28 here.
    EXPECT_EQ(BLOG_Printf("%s", a27.c_str()), 27);
    EXPECT_EQ(BLOG_Printf("%s", b28.c_str()), 28);
    EXPECT_EQ(BLOG_Printf("%s", ""), 0);
    std::vector<posix::BlogRecord> r = testkit::blog("/dev/blog_tavrin");
    ASSERT_EQ(r.size(), 3u);  // the empty message writes none
    EXPECT_EQ(r[0].bytes[0], 0);
    EXPECT_EQ(std::string(r[0].bytes.begin() + 1, r[0].bytes.end()), a27);  // no terminator
    EXPECT_EQ(r[1].bytes[0], 0);
    EXPECT_EQ(r[2].bytes[0], 1);
    EXPECT_EQ(r[2].bytes[1], 'b');
    // The second record holds the flag, one 'b' and 26 zero bytes, 28 in all.
    EXPECT_EQ(std::count(r[2].bytes.begin() + 2, r[2].bytes.end(), 0), 26);
    // Longer text is cut to 255 characters: ten records.
    std::string big(400, 'x');
    EXPECT_EQ(BLOG_Printf("%s", big.c_str()), 255);
    // 255 characters at 27 a record need ten, the last holding 12; with the three from before that
    // makes 13.
    EXPECT_EQ(testkit::blog("/dev/blog_tavrin").size(), 13u);
    EXPECT_EQ(BLOG_Close(), 0);
}

TEST_F(Port, AClosedLogRefusesAtItsSemaphore) {
    ::testing::internal::CaptureStdout();
    // This test never opens the log, so the message fails at the semaphore and no record is
    // written.
    EXPECT_EQ(BLOG_Printf("lost"), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "semphore error\n");
    EXPECT_TRUE(testkit::blog("/dev/blog_tavrin").empty());
}

// ---- screen dump ----------------------------------------------------------------------------------

TEST_F(Port, TheDumpFileIsAPpmOfTheScreenInTheSandbox) {
    MemParams p = regions();
    ASSERT_EQ(MEM_Initialize(&p), 0);
    uint16_t* on = MEM_OnScrAddr();
    // The first and last pixels get different colours, so a wrong start, order or length shows in
    // the file.
    on[0] = 0xF80F;
    on[640 * 480 - 1] = 0x1234;
    PORT_DumpOnScreen("/tmp/screen.ppm");
    std::ifstream in(sys::host_path("/tmp/screen.ppm"), std::ios::binary);
    ASSERT_TRUE(in) << "the dump lands in the sandbox";
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string header = "P6\n640 480\n255\n";
    // Three bytes a pixel: 640 * 480 * 3 = 921600. The size is asserted first because the checks
    // below index up to the last byte.
    ASSERT_EQ(bytes.size(), header.size() + 921600);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(header.size())), header);
    const uint8_t* data = bytes.data() + header.size();
    // 0xF80F becomes 240, 128, 0; its opacity nibble is not written to the file.
    EXPECT_EQ(data[0], 240);  // nibble x 16
    EXPECT_EQ(data[1], 128);
    EXPECT_EQ(data[2], 0);
    // The last pixel, 0x1234, starts three bytes before the end and loses its opacity 4 in the
    // same way.
    EXPECT_EQ(data[921597], 0x10);
    EXPECT_EQ(data[921598], 0x20);
    EXPECT_EQ(data[921599], 0x30);
    // A path outside the sandbox's reach writes nothing.
    PORT_DumpOffScreen("/../escape.ppm");
    // Looks in the directory above the sandbox root, where the ".." would have led.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(sys::root()).parent_path() / "escape.ppm"));
}

TEST_F(Port, TheConsoleDumpPrintsTenValuesALine) {
    MemParams p = regions();
    ASSERT_EQ(MEM_Initialize(&p), 0);
    MEM_OffScrAddr()[0] = 0xabcd;
    ::testing::internal::CaptureStdout();
    PORT_DumpOffScreen("console");
    std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], '\n');  // the dump starts with an empty line
    // 307200 pixels at ten a line give 30720 line ends, plus the one at the start.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 30721);
    // Starts at 1 to skip that first line end; each value is four lower-case hexadecimal digits
    // and a space, with zeros kept.
    EXPECT_EQ(out.substr(1, 10), "abcd 0000 ");
}

}  // namespace
}  // namespace porttest
