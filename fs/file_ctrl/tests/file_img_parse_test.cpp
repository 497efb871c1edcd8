// The image file engine's read ranges and header parses, over real files (cjpeg and
// exiftool) and over a table of damaged and truncated ones: whatever a file claims, every
// range left in the parse record lies inside the file, and a thumbnail inside the bytes held.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>

#include "fs/file_ctrl/file_img_parse.h"
#include "fs/file_ctrl/tests/stl_fixture.h"
#include "platform/bkup/bkup.h"
#include "platform/hw/hw.h"
#include "sim/testkit/testkit.h"

using namespace stlfix;

namespace {

constexpr uint32_t MiB = 0x100000;

// One image memory block below 4 GiB, as the shared RAM gives them.
class Block {
public:
    // The mapping must lie below 4 GiB because the cache header keeps the block's address as a
    // 32-bit word. A failed mapping leaves null, which SetUp checks.
    Block() {
        void* p = ::mmap(nullptr, MiB, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | hw::kMapBelow4G, -1, 0);
        data_ = p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
    }
    ~Block() {
        if (data_ != nullptr) ::munmap(data_, MiB);
    }
    // A copy would unmap the same memory a second time.
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    uint8_t* data() const { return data_; }

private:
    uint8_t* data_;
};

// Loads the first bytes of `file` into the header block as a header read would.
void load_header(CacheHeader* h, const Block& block, const Bytes& file) {
    *h = CacheHeader{};
    h->sblk_type = FILE_IMG_SBLK_IN_USE;
    // At most FILE_IMG_HEADER_READ bytes are loaded; a shorter file gives its own length, which
    // the parser must then take as its limit.
    uint32_t n = file.size() < FILE_IMG_HEADER_READ ? static_cast<uint32_t>(file.size()) : FILE_IMG_HEADER_READ;
    // The whole block is cleared, so a truncated file cannot be parsed with the help of bytes left
    // by the one before it.
    std::memset(block.data(), 0, MiB);
    // An empty vector may give a null pointer, which memcpy must not be handed even for zero
    // bytes.
    if (n != 0) std::memcpy(block.data(), file.data(), n);
    h->header.addr_host = file_img_HostWord(block.data());
    h->header.size = n;
}

// A size of 0 means there is no such image, so its offset does not matter. The sum is made in 64
// bits: offset 0xfffff000 with size 0x2000 would wrap to 0x1000 in 32 bits and look as if it
// fitted.
bool inside(const STL_ImgInfo& img, uint64_t limit) { return img.size == 0 || img.offset + uint64_t(img.size) <= limit; }

// Returns no bytes when a tool fails, which callers check before they parse. An Exif block is
// written in both cases, with or without a thumbnail in it.
Bytes camera_file(int width, int height, bool thumbnail) {
    Bytes main = make_jpeg("main", width, height);
    if (main.empty()) return main;
    std::string path = temp_dir() + "/played.jpg";
    write_file(path, main);
    std::string thumb_option;
    if (thumbnail) {
        // Called for the thumb.jpg it leaves in the temporary directory, which exiftool reads
        // below; the returned bytes just tell whether it worked.
        if (make_jpeg("thumb", 160, 120, 75).empty()) return {};
        thumb_option = " '-ThumbnailImage<=" + temp_dir() + "/thumb.jpg'";
    }
    // With #= exiftool takes the orientation as the number 6 rather than as text. The thumbnail
    // option is in quotes, or the shell would take its < for a redirection.
    if (run("exiftool -q -overwrite_original -Make=Maker -Model='Cam X1' -Orientation#=6" + thumb_option + " '" +
            path + "'") != 0) {
        return {};
    }
    return read_file(path);
}

class FileImgParse : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("file-img-parse");
        // The block is mapped in a member's constructor, where a fatal assertion cannot be used,
        // so the mapping is checked here before a test touches it.
        ASSERT_NE(block.data(), nullptr);
    }
    Block block;
    CacheHeader h{};
};

TEST_F(FileImgParse, ACameraLikeFileGivesItsPicturesAndTheirRanges) {
    if (!have_tool("cjpeg") || !have_tool("exiftool")) GTEST_SKIP() << "cjpeg and exiftool are needed";
    Bytes file = camera_file(1024, 768, true);
    ASSERT_FALSE(file.empty());
    load_header(&h, block, file);
    // Starts at 9, so the 1 expected below must come from the parse.
    uint8_t thm_in_header = 9;
    ASSERT_EQ(file_img_ParseHeaderForReadGeneral(&h, FILE_IMG_TYPE_JPEG, file.size(), &thm_in_header), FILE_IMG_OK);
    EXPECT_EQ(thm_in_header, 1);
    const STL_ParseData& pd = h.parse_data;
    EXPECT_EQ(pd.pri_img.width, 1024);
    EXPECT_EQ(pd.pri_img.height, 768);
    EXPECT_EQ(pd.pri_img.orien, 6);
    EXPECT_EQ(pd.pri_img.size, file.size()) << "the primary of a JPEG is the whole file";
    EXPECT_EQ(pd.thm_img.width, 160);
    EXPECT_EQ(pd.thm_img.height, 120);
    // An assertion that ends the test, because the next lines index the block at this offset. The
    // limit is the bytes held, not the file's size.
    ASSERT_TRUE(inside(pd.thm_img, h.header.size));
    // FF D8 opens every JPEG stream, so the offset points at the thumbnail itself and not at the
    // Exif data around it.
    EXPECT_EQ(block.data()[pd.thm_img.offset], 0xff);
    EXPECT_EQ(block.data()[pd.thm_img.offset + 1], 0xd8);
    // Six bytes, so the terminating zero is compared too.
    EXPECT_EQ(std::memcmp(h.parse_data.make, "Maker", 6), 0);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&h) + 984, h.parse_data.make) << "maker at block offset 984";

    FileImgReadParam param{};
    EXPECT_EQ(file_img_ReadGeneral_SetReadParam(&h, FILE_IMG_TYPE_JPEG, FILE_IMG_JOB_PRI, file.size(), &param),
              FILE_IMG_OK);
    EXPECT_EQ(param.offset, 0u);
    EXPECT_EQ(param.size, file.size());
    EXPECT_EQ(param.blocks, 1u);
    // The slots point into the cache header's own list, so the read fills in the primary's blocks
    // there directly.
    EXPECT_EQ(param.slots, h.primary.blk_list_host);
    EXPECT_EQ(file_img_ReadGeneral_SetReadParam(&h, FILE_IMG_TYPE_JPEG, FILE_IMG_JOB_SCN, file.size(), &param),
              FILE_IMG_ERR_NO_SCN);
    // The thumbnail came with the header, so asking for a separate read of it is an error although
    // the file has one.
    EXPECT_EQ(file_img_ReadGeneral_SetReadParam(&h, FILE_IMG_TYPE_JPEG, FILE_IMG_JOB_THM, file.size(), &param),
              FILE_IMG_ERR_NO_THM);
    EXPECT_EQ(file_img_ReadGeneral_SetReadParam(&h, FILE_IMG_TYPE_JPEG, FILE_IMG_JOB_PRI_R, file.size(), &param),
              FILE_IMG_ERR_PARAM);
}

TEST_F(FileImgParse, AFileWithoutAThumbnailStillHasItsPrimary) {
    if (!have_tool("cjpeg") || !have_tool("exiftool")) GTEST_SKIP() << "cjpeg and exiftool are needed";
    Bytes file = camera_file(640, 400, false);
    ASSERT_FALSE(file.empty());
    load_header(&h, block, file);
    ASSERT_EQ(file_img_HeaderParse(&h, FILE_IMG_TYPE_JPEG, file.size()), FILE_IMG_OK);
    // No thumbnail is not a parse error: the call succeeds and a size of 0 says that there is
    // none.
    EXPECT_EQ(h.parse_data.thm_img.size, 0u);
    EXPECT_EQ(h.parse_data.thm_img.width, 0);
    EXPECT_EQ(h.parse_data.pri_img.width, 640);
    FileImgReadParam param{};
    EXPECT_EQ(file_img_ReadParams(FILE_IMG_PART_PRI, FILE_IMG_TYPE_JPEG, &h.parse_data, file.size(), &param), 0u);
    EXPECT_EQ(param.size, file.size());
}

// Damaged copies of a real file: bytes flipped, cut short, zeroed, the thumbnail's offset
// and length rewritten to point past the data. None may crash or leave a range outside.
TEST_F(FileImgParse, DamagedAndTruncatedFilesNeverLeaveARangeOutside) {
    if (!have_tool("cjpeg") || !have_tool("exiftool")) GTEST_SKIP() << "cjpeg and exiftool are needed";
    Bytes good = camera_file(800, 600, true);
    ASSERT_FALSE(good.empty());
    // The undamaged file is parsed first to learn where its thumbnail starts. Cuts and changed
    // bytes are then aimed at the headers in front of it.
    load_header(&h, block, good);
    ASSERT_EQ(file_img_HeaderParse(&h, FILE_IMG_TYPE_JPEG, good.size()), FILE_IMG_OK);
    const uint32_t thm_offset = h.parse_data.thm_img.offset;
    ASSERT_GT(thm_offset, 0u);

    std::vector<Bytes> files;
    // The cuts fall within the first markers, inside the headers, right at the thumbnail, ten
    // bytes into it, and in the picture data. The first one is an empty file.
    for (size_t cut : {size_t(0), size_t(1), size_t(2), size_t(4), size_t(12), size_t(20), size_t(64), size_t(200),
                       size_t(thm_offset), size_t(thm_offset + 10), good.size() / 2, good.size() - 1}) {
        files.emplace_back(good.begin(), good.begin() + static_cast<long>(std::min(cut, good.size())));
    }
    // A fixed seed gives the same 300 files on each run, so a failure can be repeated.
    uint32_t seed = 12345;
    for (int i = 0; i < 300; ++i) {
        Bytes f = good;
        // One to eight bytes are changed: file 0 gets one, file 7 eight, file 8 one again.
        for (int k = 0; k < 1 + i % 8; ++k) {
            seed = seed * 1103515245u + 12345u;
            // The low bits of such a generator repeat quickly, so they are shifted out. Positions
            // stay within the headers and the first 64 bytes of the thumbnail, where a change can
            // mislead the parser.
            size_t at = (seed >> 8) % std::min<size_t>(f.size(), thm_offset + 64);
            f[at] = static_cast<uint8_t>(seed >> 3);
        }
        files.push_back(f);
    }
    // Every 32-bit word of the Exif block set to huge values, one at a time.
    for (size_t at = 12; at + 4 < thm_offset; at += 2) {
        Bytes f = good;
        // Read as big-endian this is 0xfffffff0, as little-endian 0xf0ffffff. Both are huge, and
        // added to an offset in 32 bits they can wrap around to a small number.
        f[at] = 0xff;
        f[at + 1] = 0xff;
        f[at + 2] = 0xff;
        f[at + 3] = 0xf0;
        files.push_back(f);
    }
    int parsed = 0;
    for (const Bytes& f : files) {
        load_header(&h, block, f);
        uint8_t thm_in_header = 0;
        for (uint16_t type : {FILE_IMG_TYPE_JPEG, FILE_IMG_TYPE_RAW, FILE_IMG_TYPE_MPO}) {
            // The record and the type bits are cleared for each type. With the THM bit left set,
            // the header would count as parsed already and the bytes would not be looked at again.
            h.parse_data = STL_ParseData{};
            h.cache_type = 0;
            uint32_t ret = file_img_ParseHeaderForReadGeneral(&h, type, static_cast<uint32_t>(f.size()), &thm_in_header);
            ASSERT_TRUE(ret == FILE_IMG_OK || ret == FILE_IMG_ERR_PARSE) << ret;
            if (ret != FILE_IMG_OK) continue;
            ++parsed;
            const STL_ParseData& pd = h.parse_data;
            EXPECT_TRUE(inside(pd.pri_img, f.size()));
            EXPECT_TRUE(inside(pd.scn_img, f.size()));
            // The thumbnail is used from the header block, so its limit is what was loaded there;
            // the other images are limited by the file.
            EXPECT_TRUE(inside(pd.thm_img, h.header.size));
            EXPECT_TRUE(inside(pd.pri_img_mp[0], f.size()));
            for (uint8_t job : {FILE_IMG_JOB_THM, FILE_IMG_JOB_SCN, FILE_IMG_JOB_PRI, FILE_IMG_JOB_THM_R,
                                FILE_IMG_JOB_SCN_R, FILE_IMG_JOB_PRI_R}) {
                FileImgReadParam p{};
                uint32_t r = file_img_ReadGeneral_SetReadParam(&h, type, job, static_cast<uint32_t>(f.size()), &p);
                // A separate thumbnail read has a fixed length of 0x50000 and may run past the end
                // of a short file, so for those jobs just the offset is checked below.
                if (r == FILE_IMG_OK && job != FILE_IMG_JOB_THM && job != FILE_IMG_JOB_THM_R) {
                    EXPECT_LE(uint64_t(p.offset) + p.size, f.size());
                }
                if (r == FILE_IMG_OK) {
                    EXPECT_LT(p.offset, f.size());
                }
            }
        }
    }
    // Files that fail to parse skip the range checks, so without this the test could pass having
    // checked none.
    EXPECT_GT(parsed, 0) << "some damaged copies still parse";
}

TEST_F(FileImgParse, AHeaderThatIsNotHeldIsAParseError) {
    uint8_t flag = 0;
    // The header is still all zero here, so no block address is set.
    EXPECT_EQ(file_img_ParseHeaderForReadGeneral(&h, FILE_IMG_TYPE_JPEG, 1000, &flag), FILE_IMG_ERR_PARSE);
    h.header.addr_host = file_img_HostWord(block.data());
    h.header.size = 0;
    EXPECT_EQ(file_img_HeaderParse(&h, FILE_IMG_TYPE_JPEG, 1000), FILE_IMG_ERR_PARSE);
    // More than the one 1 MiB block can hold; the parser must refuse the claimed size instead of
    // reading on past the block.
    h.header.size = 2 * MiB;
    EXPECT_EQ(file_img_HeaderParse(&h, FILE_IMG_TYPE_JPEG, 1000), FILE_IMG_ERR_PARSE);
    // The size is still the bad one, so the success that follows shows that the type bit is tested
    // before the block is looked at.
    h.cache_type = FILE_IMG_THM;
    EXPECT_EQ(file_img_HeaderParse(&h, FILE_IMG_TYPE_JPEG, 1000), FILE_IMG_OK) << "a cached header is not parsed again";
    EXPECT_EQ(file_img_ParseScnForReadGeneral(&h, FILE_IMG_SCN), FILE_IMG_ERR_PARSE) << "no screen block";
    EXPECT_EQ(file_img_ParseScnForReadGeneral(&h, FILE_IMG_PRI), FILE_IMG_ERR_PARAM);
    EXPECT_EQ(file_img_ParseThmForReadGeneral(&h, FILE_IMG_SCN, block.data(), 10, 10), FILE_IMG_ERR_PARAM);
    EXPECT_EQ(file_img_ParseThmForReadGeneral(&h, FILE_IMG_THM, nullptr, 10, 10), FILE_IMG_ERR_PARSE);
}

// The ranges the file claims go in, followed by the expected result code and the offset, size and
// number of blocks of the read.
struct RangeCase {
    const char* what;
    uint16_t type;
    uint8_t job;
    uint32_t scn_offset, scn_size, pri_offset, pri_size, file_size;
    uint32_t result, offset, size, blocks;
};

// Blocks are 1 MiB and rounded up, so 4 MiB and a byte needs 5. A RAW screennail is read from the
// start of the file: 0x30000 before it plus its own 0x20000 gives 0x50000.
const RangeCase kRanges[] = {
    {"header", 1, FILE_IMG_JOB_HEADER, 0, 0, 0, 0, 100, 0, 0, 0x50000, 1},
    {"screennail", 1, FILE_IMG_JOB_SCN, 0x30000, 0x20000, 0, 100, 0x60000, 0, 0x30000, 0x20000, 1},
    {"RAW screennail with all before it", 4, FILE_IMG_JOB_SCN, 0x30000, 0x20000, 0, 100, 0x60000, 0, 0, 0x50000, 1},
    {"no screennail", 1, FILE_IMG_JOB_SCN, 0, 0, 0, 100, 0x60000, 21, 0, 0, 0},
    {"screennail past the end of the file", 1, FILE_IMG_JOB_SCN, 0x50000, 0x20000, 0, 100, 0x60000, 20, 0, 0, 0},
    {"screennail wrapping around", 1, FILE_IMG_JOB_SCN, 0xfffff000, 0x2000, 0, 100, 0x60000, 20, 0, 0, 0},
    {"screennail of five blocks", 1, FILE_IMG_JOB_SCN, 16, 4 * MiB + 1, 0, 100, 8 * MiB, 2, 16, 4 * MiB + 1, 5},
    {"primary of exactly 1 MiB", 1, FILE_IMG_JOB_PRI, 0, 0, 0, MiB, MiB, 0, 0, MiB, 1},
    {"primary of 1 MiB and a byte", 1, FILE_IMG_JOB_PRI, 0, 0, 0, MiB + 1, MiB + 1, 0, 0, MiB + 1, 2},
    {"no primary", 1, FILE_IMG_JOB_PRI, 0, 0, 0, 0, 100, 22, 0, 0, 0},
    {"primary above the 28 MiB read limit", 1, FILE_IMG_JOB_PRI, 0, 0, 0, 28 * MiB + 1, 30 * MiB, 25, 0, 28 * MiB + 1, 29},
    {"primary past the file", 1, FILE_IMG_JOB_PRI, 0, 0, 10, 100, 100, 20, 0, 0, 0},
    {"JPEG has no separate thumbnail read", 1, FILE_IMG_JOB_THM, 0, 0, 0, 100, 100, 23, 0, 0, 0},
    {"MPO first image at 0: thumbnail with the header", 128, FILE_IMG_JOB_THM, 0, 0, 0, 100, 100, 23, 0, 0, 0},
    {"MPO first image later", 128, FILE_IMG_JOB_THM, 0, 0, 0x200, 100, 0x1000, 0, 0x200, 0x50000, 1},
    {"MPO first image past the file", 128, FILE_IMG_JOB_THM, 0, 0, 0x2000, 100, 0x1000, 20, 0, 0, 0},
    {"second image of a JPEG", 1, FILE_IMG_JOB_SCN_R, 0, 0, 0, 100, 100, 3, 0, 0, 0},
    {"unknown job", 1, 0x80, 0, 0, 0, 100, 100, 3, 0, 0, 0},
    {"unknown type", 16, FILE_IMG_JOB_PRI, 0, 0, 0, 100, 100, 3, 0, 0, 0},
};

TEST_F(FileImgParse, ReadRangesFollowTheTypeAndTheJob) {
    for (const RangeCase& c : kRanges) {
        SCOPED_TRACE(c.what);
        bkup_host_force_read(0x1040500, 0, 4);  // the default limit, 28 MiB
        // A fresh header for each row, so that no range or type bit carries over from the one
        // before.
        h = CacheHeader{};
        h.parse_data.scn_img.offset = c.scn_offset;
        h.parse_data.scn_img.size = c.scn_size;
        h.parse_data.pri_img.offset = c.pri_offset;
        h.parse_data.pri_img.size = c.pri_size;
        FileImgReadParam p{};
        EXPECT_EQ(file_img_ReadGeneral_SetReadParam(&h, c.type, c.job, c.file_size, &p), c.result);
        // Codes 2 and 25 come from checking a range already worked out, so its numbers are
        // compared as well. The other errors end the row here.
        if (c.result != 0 && c.result != 2 && c.result != 25) continue;
        EXPECT_EQ(p.offset, c.offset);
        EXPECT_EQ(p.size, c.size);
        EXPECT_EQ(p.blocks, c.blocks);
    }
}

TEST_F(FileImgParse, TheLargestReadStopsAt29MiBWhateverTheSetting) {
    bkup_host_force_read(0x1040500, 0, 1);
    EXPECT_EQ(file_img_MaxReadSize(), 28 * MiB) << "the setting's 0";
    // The setting counts in steps of 2 MiB: 13 gives 26 MiB, while 100 would give 200 MiB and is
    // held at 29.
    bkup_host_force_read(0x1040500, 13, 1);
    EXPECT_EQ(file_img_MaxReadSize(), 26 * MiB);
    bkup_host_force_read(0x1040500, 100, 8);
    EXPECT_EQ(file_img_MaxReadSize(), 29 * MiB);
    EXPECT_EQ(file_img_CheckReadSize(29 * MiB, 29, 32), 0u);
    // 30 blocks would fit into the 32 slots, so this refusal is about the size. The next call is
    // the reverse: a small size, but 3 blocks for 2 slots.
    EXPECT_EQ(file_img_CheckReadSize(29 * MiB + 1, 30, 32), 25u) << "more than the companion can be given";
    EXPECT_EQ(file_img_CheckReadSize(3 * MiB, 3, 2), 2u);
}

TEST(FileImgType, KindsGiveTheObjectType) {
    // The kinds are bits and several may be set. 0x80 wins over 0x01, and 0x01 wins over 0x04, so
    // 0x05 is a JPEG. With no bit set the answer is the thumbnail type.
    EXPECT_EQ(file_img_TypeFromKinds(0x81), FILE_IMG_TYPE_MPO);
    EXPECT_EQ(file_img_TypeFromKinds(0x05), FILE_IMG_TYPE_JPEG) << "a JPEG beside a RAW is read as the JPEG";
    EXPECT_EQ(file_img_TypeFromKinds(0x04), FILE_IMG_TYPE_RAW);
    EXPECT_EQ(file_img_TypeFromKinds(0x08), FILE_IMG_TYPE_OTHER);
    EXPECT_EQ(file_img_TypeFromKinds(0x02), FILE_IMG_TYPE_THM);
    EXPECT_EQ(file_img_TypeFromKinds(0x00), FILE_IMG_TYPE_THM);
}

}  // namespace
