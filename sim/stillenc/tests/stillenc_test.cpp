/*
 * Checks the still encoder by building JPEG files in memory and examining them three ways: a
 * marker walk over the raw bytes, the camera's own Exif parser, and outside command-line tools.
 * Most cases start from one fixed record, so the values expected later are the ones set there.
 * Files reach the tools through a scratch folder, and the tools' answers come back as captured
 * text. A missing tool skips the outside-reader case, while the large-picture case only drops its
 * djpeg step.
 */
#include "sim/stillenc/stillenc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fs/file_ctrl/stl_parse.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A folder of this process's own under $TMPDIR, removed however the test ends.
class Scratch {
public:
    Scratch() {
        // The process id keeps test programs running side by side apart. Two of these objects
        // alive in one process would share the folder, and the first destroyed would empty it for
        // the other.
        dir_ = (std::filesystem::temp_directory_path() / ("camera-stillenc-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(dir_);
    }
    ~Scratch() {
        std::error_code ignored;
        // The error_code overload reports failure without throwing a filesystem error out of the
        // destructor.
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
};

bool have_tool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0; }

// Captures standard output only, so a command whose complaints matter must redirect with 2>&1. The
// exit status is dropped, and a pipe that cannot be opened gives an empty string, so callers judge
// by the text. Appending by count keeps zero bytes in binary output.
std::string run_output(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

void write_file(const std::string& path, const Bytes& bytes) {
    // The stream closes when the function returns, so the bytes are flushed before a tool opens
    // the file.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The parser and exiftool cases compare against these literals: a change to the size, make, model,
// date or ISO must be matched there.
sim::stillenc::StillInfo shot() {
    sim::stillenc::StillInfo info;
    info.width = 640;
    info.height = 480;
    info.make = "MAKER";
    info.model = "DSC-CAMERA";
    info.software = "1.00";
    info.date = {2026, 12, 15, 14, 3, 7};
    info.exposure_num = 1;
    info.exposure_den = 250;
    info.fnumber_tenths = 80;
    info.iso = 400;
    info.bias_thirds = -1;
    return info;
}

// Markers of one JPEG from SOI through the first SOS, counted.
struct MarkerCount {
    int app0 = 0, app1 = 0, dqt = 0, dht = 0, sof0 = 0, other_sof = 0;
    // Stays 0 if the walk meets no marker.
    uint8_t first = 0;  // the marker right after SOI
};

MarkerCount count_markers(const Bytes& jpeg, size_t start = 0) {
    MarkerCount c;
    // Starts past the two SOI bytes, which carry no length field.
    size_t i = start + 2;
    // Four readable bytes are needed: the FF, the marker code and the two-byte length.
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF) {
        uint8_t m = jpeg[i + 1];
        if (c.first == 0) c.first = m;
        // Entropy-coded data follows the SOS segment and has no segment lengths to step by, so the
        // walk ends here.
        if (m == 0xDA) break;
        if (m == 0xE0) c.app0++;
        if (m == 0xE1) c.app1++;
        if (m == 0xDB) c.dqt++;
        if (m == 0xC4) c.dht++;
        if (m == 0xC0) c.sof0++;
        // C4 (DHT), C8 (reserved) and CC (arithmetic conditioning) lie inside the SOF range but
        // are not frame headers. Without the exclusions, every Huffman table would count as a
        // non-baseline frame.
        if (m >= 0xC1 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) c.other_sof++;
        // The big-endian length counts its own two bytes but not the marker's. A length of 00 43
        // is 67, so the step is 69. Stepping over APP1 whole also keeps the tables of the
        // thumbnail inside it out of the counts.
        i += 2 + ((static_cast<size_t>(jpeg[i + 2]) << 8) | jpeg[i + 3]);
    }
    return c;
}

// The camera's file as a whole: SOI, the Exif segment first, one DQT, one baseline SOF and
// one DHT before the scan, EOI last.
void expect_camera_file_layout(const Bytes& jpeg) {
    // Guards the indexing from the end below. A fatal assertion leaves only this helper, so
    // callers check the size themselves before indexing further.
    ASSERT_GT(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);
    MarkerCount c = count_markers(jpeg);
    EXPECT_EQ(c.first, 0xE1);
    EXPECT_EQ(c.app0, 0);
    EXPECT_EQ(c.app1, 1);
    EXPECT_EQ(c.dqt, 1);
    EXPECT_EQ(c.dht, 1);
    EXPECT_EQ(c.sof0, 1);
    EXPECT_EQ(c.other_sof, 0);
}

TEST(StillEncoder, WritesOneTableSegmentOfEachKindAndExifFirst) {
    Bytes jpeg = sim::stillenc::encode_still(shot());
    ASSERT_GT(jpeg.size(), 1000u);
    expect_camera_file_layout(jpeg);
    // With SOI in bytes 0-1 and the APP1 marker in 2-3, the segment's length is in bytes 4-5.
    size_t app1_length = (static_cast<size_t>(jpeg[4]) << 8) | jpeg[5];
    EXPECT_LE(app1_length, sim::stillenc::kApp1Limit);

    Bytes thumb = sim::stillenc::encode_plain(160, 120, 3, 75);
    MarkerCount t = count_markers(thumb);
    EXPECT_EQ(t.dqt, 1);
    EXPECT_EQ(t.dht, 1);
    EXPECT_EQ(t.sof0, 1);
    EXPECT_EQ(t.app0, 0);
}

TEST(StillEncoder, RefusesSizesOutOfRange) {
    sim::stillenc::StillInfo info = shot();
    info.width = 8;
    EXPECT_TRUE(sim::stillenc::encode_still(info).empty());
    // The width goes back in range so that the height alone can cause the second refusal.
    info.width = 640;
    info.height = 100000;
    EXPECT_TRUE(sim::stillenc::encode_still(info).empty());
}

TEST(StillEncoder, CameraParserReadsItsRecordBack) {
    Bytes jpeg = sim::stillenc::encode_still(shot());
    // The header carries a pointer into the vector, which must stay alive and unresized through
    // the parse.
    STL_HeaderBlock header{0, 0, jpeg.data(), static_cast<uint32_t>(jpeg.size())};
    STL_ParseData pd{};
    STL_ResetParseData(&pd);
    ASSERT_EQ(STL_IFDParser(&header, &pd, EXIF_PARSE_NORMAL), STL_PARSE_OK);
    for (uint32_t bit : {STL_OK_SOI, STL_OK_APP1, STL_OK_DQT, STL_OK_DHT, STL_OK_SOF0, STL_OK_SOS, STL_OK_IFD0,
                         STL_OK_IFD1, STL_OK_EXIF, STL_OK_INTEROP}) {
        EXPECT_NE(pd.ok_flg & bit, 0u) << std::hex << bit;
    }
    EXPECT_STREQ(reinterpret_cast<const char*>(pd.make), "MAKER");
    EXPECT_STREQ(reinterpret_cast<const char*>(pd.model), "DSC-CAMERA");
    EXPECT_STREQ(reinterpret_cast<const char*>(pd.date_time_original), "2026:12:15 14:03:07");
    EXPECT_EQ(pd.pri_img.width, 640);
    EXPECT_EQ(pd.pri_img.height, 480);
    EXPECT_EQ(pd.thm_img.width, 160);
    EXPECT_EQ(pd.thm_img.height, 120);
    EXPECT_EQ(pd.pixel_x_dimension, 640u);
    EXPECT_EQ(pd.iso_speed, 400);
}

TEST(StillEncoder, OutsideReadersAcceptIt) {
    for (const char* tool : {"exiftool", "djpeg", "jpeginfo"}) {
        // Runs before the scratch folder is made; one missing tool skips the whole case.
        if (!have_tool(tool)) GTEST_SKIP() << tool << " is missing (scripts/setup.sh installs it)";
    }
    Scratch scratch;
    std::string file = scratch.path("DSC00001.JPG");
    write_file(file, sim::stillenc::encode_still(shot()));

    std::string validate = run_output("exiftool -validate -warning -a '" + file + "' 2>&1");
    EXPECT_NE(validate.find("Validate                        : OK"), std::string::npos) << validate;
    EXPECT_EQ(validate.find("Warning"), std::string::npos) << validate;

    std::string fields = run_output("exiftool -s -s -s -Make -Model -Orientation# -ExifVersion -FlashpixVersion "
                                    "-ColorSpace# -InteropIndex# -DateTimeOriginal -ExifImageWidth -YCbCrPositioning# '" +
                                    file + "'");
    // Three -s options print bare values, one a line in the order asked, and a # suffix gives the
    // raw number instead of its description. A tag that is absent prints no line, so the
    // comparison catches that too.
    EXPECT_EQ(fields, "MAKER\nDSC-CAMERA\n1\n0230\n0100\n1\nR98\n2026:12:15 14:03:07\n640\n2\n");

    EXPECT_EQ(std::system(("djpeg '" + file + "' > /dev/null 2>&1").c_str()), 0);
    EXPECT_EQ(std::system(("jpeginfo -c '" + file + "' > /dev/null 2>&1").c_str()), 0);
    std::string thumb = run_output("exiftool -b -ThumbnailImage '" + file + "' | djpeg -pnm | head -c 20");
    // rfind from position 0 can match only at the start, making this a prefix test; the bytes
    // after the PNM size line are ignored.
    EXPECT_EQ(thumb.rfind("P6\n160 120\n", 0), 0u) << thumb;
}

// The sensor's picture through the encoder: a picture of noise, whose stream outgrows the
// memory the encoder first takes for it (half a byte a pixel), and a smooth one kept within a
// size limit, each a whole file the camera's parser and djpeg read back at its size.
TEST(StillEncoder, EncodesTheSensorsPictureWhole) {
    struct Case {
        const char* name;
        bool noise;
        int quality;
        uint32_t size_limit;
    };
    const Case cases[] = {{"noise", true, 95, 0}, {"smooth within a limit", false, 90, 60000}};
    const uint32_t width = 1024, height = 768;
    const bool have_djpeg = have_tool("djpeg");
    Scratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::stillenc::StillInfo info = shot();
        info.width = width;
        info.height = height;
        info.quality = c.quality;
        info.size_limit = c.size_limit;
        const bool noise = c.noise;
        info.picture = [noise](uint32_t w, uint32_t h, bool, uint8_t* rgb) {
            // Seeded inside the callback, so repeated calls for one size paint the same picture
            // and the stream is repeatable.
            uint32_t state = 12345;
            for (size_t i = 0; i < size_t{w} * h * 3; ++i) {
                // Unsigned arithmetic wraps modulo 2^32. The top byte is taken below because the
                // low bits of such a generator repeat after short periods.
                state = state * 1103515245u + 12345u;
                // Three bytes share each pixel: at width 1024, i = 3075 is pixel 1025, giving x =
                // 1, y = 1.
                const size_t x = i / 3 % w, y = i / 3 / w;
                // The ramp is equal in all three channels, hence grey. At x = 512, y = 384 it is
                // (127 + 127) / 2 = 127, and the far corner reaches 254, so the cast loses
                // nothing.
                rgb[i] = noise ? static_cast<uint8_t>(state >> 24) : static_cast<uint8_t>((x * 255 / w + y * 255 / h) / 2);
            }
            return true;
        };
        Bytes jpeg = sim::stillenc::encode_still(info);
        ASSERT_GT(jpeg.size(), 1000u);
        if (noise) {
            EXPECT_GT(jpeg.size(), size_t{width} * height);  // twice what was first taken
        }
        if (c.size_limit != 0) {
            EXPECT_LE(jpeg.size(), c.size_limit);
        }
        expect_camera_file_layout(jpeg);
        STL_HeaderBlock header{0, 0, jpeg.data(), static_cast<uint32_t>(jpeg.size())};
        STL_ParseData pd{};
        STL_ResetParseData(&pd);
        ASSERT_EQ(STL_IFDParser(&header, &pd, EXIF_PARSE_NORMAL), STL_PARSE_OK);
        EXPECT_EQ(pd.pri_img.width, width);
        EXPECT_EQ(pd.pri_img.height, height);
        if (!have_djpeg) continue;
        const std::string file = scratch.path("shot.jpg");
        write_file(file, jpeg);
        // The expected header is exactly 12 bytes. Merging stderr in means a djpeg warning printed
        // ahead of the picture also fails the comparison.
        EXPECT_EQ(run_output("djpeg -pnm '" + file + "' 2>&1 | head -c 12"), "P6\n1024 768\n");
    }
}

}  // namespace
