// EDID parsing: generated EDIDs fed block by block as the DDC buffer delivers them, the
// monitor status checked against what edid-decode reads in the same bytes, and damaged
// EDIDs that must give their errors and never a read past the record.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "drivers/avlink/hdmi_edid.h"
#include "platform/klib/host.h"
#include "sim/hdmi/edid_gen.h"

namespace {

using sim::hdmi::CeaBlock;
using sim::hdmi::EdidLayout;

// Feeds the blocks the parser asks for, 16 bytes at a time; the parser's last result.
int feed(const std::vector<uint8_t>& edid, std::vector<uint32_t>* blocks_read = nullptr) {
    // Starts each feed from a fresh record, so one test can feed several EDIDs in turn without the
    // earlier one showing in the later result.
    hdmi_core_edid_data_init();
    // An EDID can have at most 256 blocks, a base and 255 extensions, so 260 rounds are enough for
    // any chain that ends. Running out returns 1000, which no caller accepts, so a parser that
    // keeps asking fails the test instead of hanging it.
    for (int n = 0; n < 260; ++n) {
        uint32_t block = hdmi_core_edid_next_block();
        if (blocks_read != nullptr) blocks_read->push_back(block);
        // A block past the end of the vector is fed as 128 zeros. The parser can therefore ask for
        // an extension that was announced but never generated without the test reading outside the
        // vector.
        std::vector<uint8_t> bytes(128, 0);
        if ((block + 1) * 128 <= edid.size()) bytes.assign(edid.begin() + long(block * 128), edid.begin() + long(block * 128 + 128));
        int fill = 0;
        // Eight copies of 16 bytes fill one block. Only the last return is kept: it is the running
        // fill count, and it must reach 128 in each round, so the count has to start again for
        // every block.
        for (int i = 0; i < 128; i += 16) fill = hdmi_core_copyFIFO(bytes.data() + i, 16);
        EXPECT_EQ(fill, 128);
        int rc = hdmi_core_edid_parser();
        // -EAGAIN means the parser took this block and wants another. Any other value, 0 included,
        // ends the feed and is the result.
        if (rc != -EAGAIN) return rc;
    }
    return 1000;
}

hdmi_monitor_status status() {
    hdmi_monitor_status s{};
    EXPECT_EQ(hdmi_core_edid_get_status(&s), 0);
    return s;
}

// ---- what edid-decode reads ----------------------------------------------------------------------------

struct Decoded {
    uint32_t formats60 = 0, formats50 = 0;
    bool hdmi = false, maker = false, ac3 = false, present3d = false, ycbcr422 = false;
    bool xvycc601 = false, xvycc709 = false, sycc601 = false, adobe_ycc601 = false, adobe_rgb = false;
    // Stays 0xFFFF when the tool prints no address, the same value the parser reports for a sink
    // without one, so the two compare equal.
    uint16_t physical_address = 0xFFFF;
    uint32_t content_types = 0;
};

// "1920x1080i  60.000000 Hz" -> the format bit of the camera's formats, rate 60 or 50.
void add_mode(Decoded& d, const std::string& line) {
    std::istringstream in(line);
    std::string mode;
    double hz = 0;
    in >> mode >> hz;
    // The open windows absorb fractional rates: 59.94 counts as 60. A rate such as 24 gives 0,
    // which matches no row, so the mode is ignored.
    int rate = hz > 58 && hz < 62 ? 60 : hz > 48 && hz < 52 ? 50 : 0;
    struct Row {
        const char* mode;
        int rate;
        int bit;
    };
    // The 576-line modes at 50 Hz share the bits of the 480-line modes at 60 Hz. The rate decides
    // which of the two masks gets the bit, so 720x576 at 50 sets HDMI_FMT_480P in formats50.
    const Row rows[] = {
        {"1440x480i", 60, HDMI_FMT_480I}, {"720x480", 60, HDMI_FMT_480P},  {"1920x1080i", 60, HDMI_FMT_1080I},
        {"1280x720", 60, HDMI_FMT_720P},  {"1920x1080", 60, HDMI_FMT_1080P}, {"1440x576i", 50, HDMI_FMT_480I},
        {"720x576", 50, HDMI_FMT_480P},   {"1920x1080i", 50, HDMI_FMT_1080I}, {"1280x720", 50, HDMI_FMT_720P},
        {"1920x1080", 50, HDMI_FMT_1080P},
    };
    for (const Row& r : rows) {
        if (mode != r.mode || rate != r.rate) continue;
        (rate == 60 ? d.formats60 : d.formats50) |= 1u << r.bit;
    }
}

// Gives the tests an independent reading: the bytes go to a file, the edid-decode program prints
// them as text, and the lines are matched by their opening words. The tool must be on the PATH.
Decoded edid_decode(const std::vector<uint8_t>& edid) {
    const char* tmp = std::getenv("TMPDIR");
    // The process id in the name keeps test processes running side by side from overwriting each
    // other's file.
    std::string path = std::string(tmp != nullptr ? tmp : "/tmp") + "/edid-" + std::to_string(::getpid()) + ".bin";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the command below opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(edid.data()), long(edid.size()));
    std::string cmd = "edid-decode " + path + " 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    Decoded d;
    std::string section;
    bool audio_ac3 = false;
    char buf[512];
    while (p != nullptr && std::fgets(buf, sizeof buf, p) != nullptr) {
        std::string line(buf);
        // Indentation is dropped, so nesting can't be seen from the line itself; the section
        // variable remembers which heading the line stands under.
        size_t first = line.find_first_not_of(' ');
        std::string t = first == std::string::npos ? "" : line.substr(first);
        if (!t.empty() && t.back() == '\n') t.pop_back();
        // Only these headings change the section. Several exist just to end the one before, so
        // that lines below them are not counted as its entries.
        if (t.rfind("Video Data Block:", 0) == 0 || t.rfind("Colorimetry Data Block:", 0) == 0 ||
            t.rfind("Supported Content Types:", 0) == 0 || t.rfind("Audio Data Block:", 0) == 0 ||
            t.rfind("Standard Timings:", 0) == 0 || t.rfind("Vendor-Specific", 0) == 0 ||
            t.rfind("Detailed Timing Descriptors:", 0) == 0 || t.rfind("Established", 0) == 0) {
            section = t;
        }
        if (t.rfind("Manufacturer: QRU", 0) == 0) d.maker = true;
        if (t.rfind("Supports YCbCr 4:2:2", 0) == 0) d.ycbcr422 = true;
        if (t.rfind("Vendor-Specific Data Block (HDMI)", 0) == 0) d.hdmi = true;
        if (t.rfind("Source physical address: ", 0) == 0) {
            unsigned a, b, c, e;
            if (std::sscanf(t.c_str() + 25, "%u.%u.%u.%u", &a, &b, &c, &e) == 4) d.physical_address = uint16_t(a << 12 | b << 8 | c << 4 | e);
        }
        if (t == "3D present") d.present3d = true;
        // The mode starts after the first colon. If there were no colon, npos + 1 would wrap to 0
        // and the whole line would be passed on.
        if (section.rfind("Video Data Block:", 0) == 0 && t.rfind("VIC", 0) == 0) add_mode(d, t.substr(t.find(':') + 1));
        if (t.rfind("DTD", 0) == 0) add_mode(d, t.substr(t.find(':') + 1));
        if (section.rfind("Standard Timings:", 0) == 0 && t.rfind("DMT", 0) == 0 && t.find("16:9") != std::string::npos)
            add_mode(d, t.substr(t.find(':') + 1));
        if (section.rfind("Audio Data Block:", 0) == 0) {
            if (t == "AC-3:") audio_ac3 = true;
            else if (t.back() == ':') audio_ac3 = false;
            // The channel count belongs to the audio format named last, so it counts only while
            // the AC-3 entry is open, and only from six channels up.
            if (audio_ac3 && t.rfind("Max channels: ", 0) == 0 && std::atoi(t.c_str() + 14) >= 6) d.ac3 = true;
        }
        if (section.rfind("Colorimetry Data Block:", 0) == 0) {
            if (t == "xvYCC601") d.xvycc601 = true;
            if (t == "xvYCC709") d.xvycc709 = true;
            if (t == "sYCC601") d.sycc601 = true;
            if (t == "opYCC601") d.adobe_ycc601 = true;
            if (t == "opRGB") d.adobe_rgb = true;
        }
        if (section.rfind("Supported Content Types:", 0) == 0) {
            if (t == "Graphics") d.content_types |= 1;
            if (t == "Photo") d.content_types |= 2;
            if (t == "Cinema") d.content_types |= 4;
            if (t == "Game") d.content_types |= 8;
        }
    }
    // Fails the test when the pipe could not be opened or the tool exits with an error, as the
    // shell does when the tool is not installed. Otherwise an empty Decoded could pass for a real
    // reading.
    EXPECT_EQ(p != nullptr ? ::pclose(p) : -1, 0) << "edid-decode failed";
    std::remove(path.c_str());
    return d;
}

class EdidParser : public ::testing::Test {
protected:
    // Clears the log before each test, so printed() finds only messages from the test that is
    // running.
    void SetUp() override {
        klib::set_console_loglevel(0);
        klib::printk_clear();
    }
    static bool printed(const std::string& text) {
        for (const std::string& line : klib::printk_lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(EdidParser, TheMonitorStatusAgreesWithEdidDecodeForEveryGeneratedSink) {
    int index = 0;
    for (uint32_t n = 0; n < 24; ++n) {
        // Names the sink in every failure below; the number is also the argument to varied_sink(),
        // so one failing layout can be rebuilt alone.
        SCOPED_TRACE("sink " + std::to_string(index++));
        EdidLayout layout = sim::hdmi::varied_sink(n);
        std::vector<uint8_t> edid = sim::hdmi::make_edid(layout);
        ASSERT_EQ(feed(edid), 0);
        hdmi_monitor_status s = status();
        Decoded d = edid_decode(edid);
        EXPECT_EQ(s.formats60, d.formats60);
        EXPECT_EQ(s.formats50, d.formats50);
        // sink_kind is 1 for a sink with the HDMI vendor block and 2 without, and dvi must always
        // say the opposite of HDMI.
        EXPECT_EQ(s.sink_kind, d.hdmi ? 1 : 2);
        EXPECT_EQ(s.dvi, d.hdmi ? 0 : 1);
        EXPECT_EQ(s.maker, d.maker);
        EXPECT_EQ(s.ac3, d.ac3);
        EXPECT_EQ(s.present3d, d.present3d);
        EXPECT_EQ(s.colour_space, d.ycbcr422 ? 1 : 2);
        EXPECT_EQ(s.xvycc601 != 0, d.xvycc601);
        EXPECT_EQ(s.xvycc709 != 0, d.xvycc709);
        EXPECT_EQ(s.sycc601, d.sycc601);
        EXPECT_EQ(s.adobe_ycc601, d.adobe_ycc601);
        EXPECT_EQ(s.adobe_rgb, d.adobe_rgb);
        EXPECT_EQ(s.physical_address, d.physical_address);
        EXPECT_EQ(s.content_types, d.content_types);
    }
}

TEST_F(EdidParser, ABaseBlockAloneIsADviSinkWithItsTimings) {
    EdidLayout layout;
    // The first byte is width / 8 - 31: 0xD1 is 209, and (209 + 31) * 8 = 1920; 0x3B is 59, giving
    // 720. The second byte holds the aspect in its top two bits and the rate above 60 in the rest,
    // here zero.
    layout.standard = {{0xD1, 0xC0}, {0x3B, 0x40}};  // 1920 16:9, 720 4:3
    layout.timings = {sim::hdmi::timing_720p50()};
    ASSERT_EQ(feed(sim::hdmi::make_edid(layout)), 0);
    hdmi_monitor_status s = status();
    EXPECT_EQ(s.dvi, 1);
    EXPECT_EQ(s.sink_kind, 2);
    EXPECT_EQ(s.colour_space, 2);
    EXPECT_EQ(s.formats60, 1u << HDMI_FMT_1080P | 1u << HDMI_FMT_480P);
    EXPECT_EQ(s.formats50, 1u << HDMI_FMT_720P);
    EXPECT_EQ(s.physical_address, 0xFFFF);
}

TEST_F(EdidParser, ABlockSummingToOneIsRefusedWithItsMessage) {
    std::vector<uint8_t> edid = sim::hdmi::make_edid(EdidLayout{});
    // Makes the block sum to 1 instead of 0; the bracketed number in the expected message is that
    // remainder.
    sim::hdmi::set_checksum(edid, 0, 1);
    EXPECT_EQ(feed(edid), -EINVAL);
    EXPECT_TRUE(printed("hdmi_core_chkSUM() : ERR[1]"));
    // The defaults until a read succeeds.
    hdmi_core_edid_data_init();
    // After the reset the record claims HDMI and YCbCr with no address, unlike a base block that
    // was really parsed, which reads as DVI.
    hdmi_core_edid_info info{};
    ASSERT_EQ(hdmi_core_edid_get_data(&info), 0);
    EXPECT_EQ(info.hdmi, 1);
    EXPECT_EQ(info.ycbcr, 1);
    EXPECT_EQ(info.physical_address, 0xFFFF);
    EXPECT_EQ(hdmi_core_edid_get_status(nullptr), -EINVAL);
    EXPECT_EQ(hdmi_core_edid_get_data(nullptr), -EINVAL);

    std::vector<uint8_t> bad_header = sim::hdmi::make_edid(EdidLayout{});
    bad_header[1] = 0x00;
    // The sum is made right again after the header byte is spoiled, so the refusal can only come
    // from the header check.
    sim::hdmi::set_checksum(bad_header, 0);
    EXPECT_EQ(feed(bad_header), -EINVAL);
    EXPECT_TRUE(printed("Error decEdid13 Header"));
}

TEST_F(EdidParser, OnlyTheMakersIdSetsTheMakerFlag) {
    // The two near misses differ from QRU in one letter each, the last and the first, so a
    // comparison of only part of the id would be caught.
    for (const char* maker : {"QRU", "QRV", "PRU"}) {
        EdidLayout layout;
        layout.maker = maker;
        ASSERT_EQ(feed(sim::hdmi::make_edid(layout)), 0);
        EXPECT_EQ(status().maker, std::string(maker) == "QRU") << maker;
    }
    EdidLayout ours;
    ours.maker = "QRU";
    std::vector<uint8_t> edid = sim::hdmi::make_edid(ours);
    // Each letter takes five bits, A being 1: Q 17, R 18, U 21. 17 << 10 | 18 << 5 | 21 is 0x4655,
    // stored high byte first.
    EXPECT_EQ(edid[8], 0x46);
    EXPECT_EQ(edid[9], 0x55);
}

TEST_F(EdidParser, ARevisionTwoBlockIsDviWithItsTimingsDecoded) {
    EdidLayout layout;
    CeaBlock c;
    c.revision = 2;
    // Codes 16 and 31 are 1080p at 60 and 50 Hz. Neither may show in the masks below, which proves
    // the data blocks were skipped.
    c.vics = {16, 31};
    c.timings = {sim::hdmi::timing_1080i60()};
    layout.cea = {c};
    ASSERT_EQ(feed(sim::hdmi::make_edid(layout)), 0);
    hdmi_monitor_status s = status();
    EXPECT_EQ(s.formats60, 1u << HDMI_FMT_1080I);  // the detailed timing, not the codes
    EXPECT_EQ(s.formats50, 0u);
    EXPECT_EQ(s.physical_address, 0xFFFF);  // the vendor block went unread
    EXPECT_EQ(s.dvi, 1);
    EXPECT_EQ(s.sink_kind, 2);
}

TEST_F(EdidParser, SixteenCodesAreKeptAndEveryCodeSetsItsFormat) {
    EdidLayout layout;
    CeaBlock c;
    for (int i = 0; i < 16; ++i) c.vics.push_back(1);  // 640x480: no format of the camera's
    // These are entries 17 to 20, beyond the 16 the record keeps. Their formats must still appear,
    // so the masks have to be filled as codes are read, not from the stored list.
    c.vics.insert(c.vics.end(), {5, 20, 16, 31});
    layout.cea = {c};
    ASSERT_EQ(feed(sim::hdmi::make_edid(layout)), 0);
    hdmi_core_edid_info info{};
    ASSERT_EQ(hdmi_core_edid_get_data(&info), 0);
    EXPECT_EQ(info.code_count, 16);
    EXPECT_EQ(info.codes[15].code, 1);
    hdmi_monitor_status s = status();
    EXPECT_EQ(s.formats60, 1u << HDMI_FMT_1080I | 1u << HDMI_FMT_1080P);
    EXPECT_EQ(s.formats50, 1u << HDMI_FMT_1080I | 1u << HDMI_FMT_1080P);
}

TEST_F(EdidParser, ThreeDStructuresReachTheFormatsTheyNameByEntry) {
    EdidLayout layout;
    CeaBlock c;
    // Entries 0 to 3 are 1080i60, 720p60, 1080p60 and 1080p50; the mask and the entries below
    // refer to these positions, not to the codes.
    c.vics = {5, 4, 16, 31};
    c.video_present = true;
    c.present3d = true;
    c.latency_fields = 4;
    c.multi3d = 2;
    // Bits 0, 6 and 8 are set: 0x001 + 0x040 + 0x100 = 0x141.
    c.structure_all = 0x0141;  // frame packing, top-and-bottom, side-by-side (half)
    c.mask3d = 0x0003;         // for entries 0 and 1 only
    // The high nibble is the position and the low nibble the structure. 0x28 is entry 2, structure
    // 8, and structures from 8 up carry a further byte, 0x10, with the detail in its high nibble.
    // 0x36 has no such byte. A parser that missed this would take 0x10 for an entry of its own.
    c.entries3d = {0x28, 0x10, 0x36};  // entry 2 side-by-side (half) detail 1; entry 3 structure 6
    layout.cea = {c};
    ASSERT_EQ(feed(sim::hdmi::make_edid(layout)), 0);
    hdmi_monitor_status s = status();
    EXPECT_EQ(s.present3d, 1);
    EXPECT_EQ(s.mask3d60[HDMI_FMT_1080I], 0x0141);
    EXPECT_EQ(s.mask3d60[HDMI_FMT_720P], 0x0141);
    // 1 << 8 from the entry's own structure, and 1 << 6 for 1080p50 below; neither position is in
    // mask3d, so the common structures must not be added.
    EXPECT_EQ(s.mask3d60[HDMI_FMT_1080P], 0x0100);
    EXPECT_EQ(s.mask3d50[HDMI_FMT_1080P], 0x0040);
    hdmi_core_edid_info info{};
    ASSERT_EQ(hdmi_core_edid_get_data(&info), 0);
    EXPECT_EQ(info.codes[2].detail, 1);
}

TEST_F(EdidParser, ABlockMapListingTwoCeaBlocksReadsBoth) {
    EdidLayout layout;
    layout.block_map = true;
    CeaBlock first;
    first.vics = {4};
    // Only the second block carries a vendor block, so the address and the HDMI kind below show
    // that it was read too.
    first.vendor = false;
    CeaBlock second;
    second.vics = {19};
    second.physical_address = 0x2100;
    layout.cea = {first, second};
    std::vector<uint32_t> blocks;
    ASSERT_EQ(feed(sim::hdmi::make_edid(layout), &blocks), 0);
    // The map sits in block 1, which moves the two CEA blocks to 2 and 3.
    EXPECT_EQ(blocks, (std::vector<uint32_t>{0, 1, 2, 3}));
    hdmi_monitor_status s = status();
    EXPECT_EQ(s.formats60, 1u << HDMI_FMT_720P);
    EXPECT_EQ(s.formats50, 1u << HDMI_FMT_720P);
    EXPECT_EQ(s.physical_address, 0x2100);
    EXPECT_EQ(s.sink_kind, 1);
}

TEST_F(EdidParser, DamagedBlocksStayInsideTheRecord) {
    // Random extension bytes behind a good base block, with the checksums right: whatever
    // lengths and offsets they claim, the parse ends (AddressSanitizer watches the reads).
    std::mt19937 random(6363);
    // The generator has a fixed seed, so a failing round repeats with the same bytes.
    for (int n = 0; n < 300; ++n) {
        EdidLayout layout;
        layout.cea = {CeaBlock{}};
        std::vector<uint8_t> edid = sim::hdmi::make_edid(layout);
        // Stops at 254, because byte 255 is the extension's checksum, set below.
        for (size_t i = 128; i < 255; ++i) edid[i] = uint8_t(random());
        // Every third round the extension is tagged as a block map, otherwise as a CEA block, so
        // both decoding paths meet random contents.
        edid[128] = n % 3 == 0 ? 0xF0 : 0x02;
        edid[129] = uint8_t(3 + n % 2);
        // Byte 126 announces the number of extensions. A random count makes the parser ask for
        // blocks beyond the two present, which feed() supplies as zeros.
        if (n % 5 == 0) edid[126] = uint8_t(random());
        sim::hdmi::set_checksum(edid, 0);
        sim::hdmi::set_checksum(edid, 1);
        int rc = feed(edid);
        // An error is as good as success here; what must not happen is 1000, a parse that never
        // ends.
        EXPECT_TRUE(rc == 0 || rc == -1 || rc == -EINVAL) << rc;
        (void)status();
    }
    // The FIFO copy holds to its block and to lengths of 1..128.
    hdmi_core_edid_data_init();
    uint8_t bytes[128] = {};
    EXPECT_EQ(hdmi_core_copyFIFO(bytes, 100), 100);
    // Only 28 of these 100 bytes fit. The count stops at 128 and stays there through the calls
    // below.
    EXPECT_EQ(hdmi_core_copyFIFO(bytes, 100), 128);
    EXPECT_EQ(hdmi_core_copyFIFO(bytes, 16), 128);
    EXPECT_EQ(hdmi_core_copyFIFO(bytes, 0), 128);
    EXPECT_EQ(hdmi_core_copyFIFO(bytes, 129), 128);
}

}  // namespace
