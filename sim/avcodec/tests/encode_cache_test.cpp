// The encoder's kept units: a stream of the same settings and pictures finds each step's units
// kept, byte for byte; a picture or a setting that differs finds nothing from there on; a
// file of the folder cut short gives the steps it holds whole; a held picture comes back as
// it went in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sim/avcodec/encode_cache.h"

namespace {

using sim::movie_engine::CodedUnit;
using sim::movie_engine::EncodeCache;
using sim::movie_engine::HeldPicture;
using sim::movie_engine::PicturePlanes;

// A picture of `width` x `height`: rows that repeat (a test card's) or each its own.
struct Picture {
    std::vector<uint8_t> planes[3];
    int width, height;
    int64_t pts;
    Picture(int w, int h, int64_t t, uint8_t seed, bool rows_repeat) : width(w), height(h), pts(t) {
        for (int p = 0; p < 3; ++p) {
            const int pw = p == 0 ? w : (w + 1) / 2, ph = p == 0 ? h : (h + 1) / 2;
            planes[p].resize(static_cast<size_t>(pw * ph));
            for (int y = 0; y < ph; ++y)
                for (int x = 0; x < pw; ++x)
                    planes[p][static_cast<size_t>(y * pw + x)] =
                        static_cast<uint8_t>(seed + x * 3 + p * 7 + (rows_repeat ? (y > ph / 2) * 50 : y * 11));
        }
    }
    PicturePlanes view() const {
        PicturePlanes v;
        for (int p = 0; p < 3; ++p) {
            v.data[p] = planes[p].data();
            v.stride[p] = p == 0 ? width : (width + 1) / 2;
        }
        v.width = width;
        v.height = height;
        v.pts = pts;
        return v;
    }
};

// What a stand-in encoder gives for step `n`: a unit or two whose bytes name the step.
std::vector<CodedUnit> units_of(int n) {
    std::vector<CodedUnit> out(static_cast<size_t>(1 + n % 2));
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].bytes.assign(static_cast<size_t>(10 + n), static_cast<uint8_t>(n * 5 + static_cast<int>(i)));
        out[i].flags = n == 0;
        out[i].pict = 1 + n % 3;
        out[i].pts = n;
        out[i].dts = n - 1;
    }
    return out;
}

class EncodeCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("camera-test-encode-cache-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // One stream: its pictures (seed of each), then its end (none for a stream cut before it,
    // which is not closed either). Each step not found is given the stand-in's units; the
    // steps found are checked against the stand-in's. Answers which steps were found (the end
    // the last).
    std::vector<bool> stream(const std::string& settings, const std::vector<uint8_t>& seeds, bool ends = true) {
        EncodeCache cache;
        EXPECT_TRUE(cache.open(folder_.string(), settings));
        std::vector<bool> found;
        for (size_t n = 0; n < seeds.size() + (ends ? 1 : 0); ++n) {
            if (n < seeds.size()) {
                const Picture p(64, 36, static_cast<int64_t>(n), seeds[n], true);
                cache.step(HeldPicture(p.view()));
            } else {
                cache.step_end();
            }
            const int name = step_name(seeds, n);
            const std::vector<CodedUnit>* kept = cache.find();
            found.push_back(kept != nullptr);
            if (kept != nullptr) {
                EXPECT_EQ(*kept, units_of(name)) << "step " << n;
            } else {
                cache.keep(units_of(name));
            }
        }
        if (ends) cache.close();
        return found;
    }
    // The step's units stand for everything before it, so they are named by the seeds so far.
    static int step_name(const std::vector<uint8_t>& seeds, size_t n) {
        int name = 0;
        for (size_t i = 0; i < n && i < seeds.size(); ++i) name = name * 7 + seeds[i];
        return (name + static_cast<int>(n)) % 200;
    }

    std::filesystem::path folder_;
};

TEST_F(EncodeCacheTest, AStreamFindsTheUnitsOfEveryStepItSharesWithOneBefore) {
    const std::vector<uint8_t> first = {1, 2, 3, 4};
    struct Row {
        const char* what;
        std::string settings;
        std::vector<uint8_t> seeds;
        std::vector<bool> found;
    } rows[] = {
        {"the same stream again", "crf=18", first, {true, true, true, true, true}},
        {"a picture that differs: nothing from there on", "crf=18", {1, 2, 9, 4}, {true, true, false, false, false}},
        {"a longer stream: its end is another step", "crf=18", {1, 2, 3, 4, 5}, {true, true, true, true, false, false}},
        {"a shorter one: its end follows another step", "crf=18", {1, 2, 3}, {true, true, true, false}},
        {"other settings: nothing", "crf=19", first, {false, false, false, false, false}},
    };
    EXPECT_EQ(stream("crf=18", first), std::vector<bool>(5, false)) << "an empty folder";
    for (const Row& row : rows) EXPECT_EQ(stream(row.settings, row.seeds), row.found) << row.what;
    // The longer stream's steps are kept now too.
    EXPECT_EQ(stream("crf=18", {1, 2, 3, 4, 5}), std::vector<bool>(6, true));
}

// A stream whose new units come to more than the bound keeps none of them and looks nothing up
// from there on; one at the bound keeps them all.
TEST_F(EncodeCacheTest, AStreamOverTheBoundKeepsNothing) {
    // The file's mark, two steps' keys and counts, two units' heads, the last unit's bytes.
    const size_t header = 8 + 2 * 20 + 2 * 28 + units_of(3)[0].bytes.size();
    struct Row {
        const char* what;
        size_t bytes;  // the first step's unit
        bool kept;
    } rows[] = {
        {"at the bound", EncodeCache::kMostKeptBytes - header, true},
        {"a byte over it", EncodeCache::kMostKeptBytes - header + 1, false},
        {"far over it", 3 * EncodeCache::kMostKeptBytes, false},
    };
    for (const Row& row : rows) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        const std::string settings = "crf=20 " + std::to_string(row.bytes);
        for (int run = 0; run < 2; ++run) {
            EncodeCache cache;
            ASSERT_TRUE(cache.open(folder_.string(), settings));
            const Picture p(64, 36, 0, 1, true);
            cache.step(HeldPicture(p.view()));
            std::vector<CodedUnit> big(1);
            big[0].bytes.assign(row.bytes, 0x5A);
            const std::vector<CodedUnit>* kept = cache.find();
            if (kept == nullptr) cache.keep(big);
            else EXPECT_EQ(*kept, big) << row.what;
            cache.step_end();
            const std::vector<CodedUnit> last(1, units_of(3)[0]);
            kept = cache.find();
            if (kept == nullptr) cache.keep(last);
            else EXPECT_EQ(*kept, last) << row.what;
            EXPECT_EQ(cache.found(), run == 1 && row.kept ? 2 : 0) << row.what << ", run " << run;
            EXPECT_EQ(cache.enabled(), row.kept) << row.what << ", run " << run;
            cache.close();
        }
    }
}

// A stream that is never closed (the camera's power cut while it records) has kept each step
// as the encoder gave it: the same pictures cut at the same one find every step, a longer
// stream finds the ones it shares, and a stream still open lends its steps to another
// recording at the same time.
TEST_F(EncodeCacheTest, AStreamThatIsNeverClosedKeepsEveryStepItWasGiven) {
    const std::vector<uint8_t> cut = {1, 2, 3, 4};
    EXPECT_EQ(stream("crf=18", cut, false), std::vector<bool>(4, false)) << "an empty folder";
    EXPECT_EQ(stream("crf=18", cut, false), std::vector<bool>(4, true)) << "cut at the same picture again";
    EXPECT_EQ(stream("crf=18", {1, 2, 3, 4, 5}), (std::vector<bool>{true, true, true, true, false, false}))
        << "a longer stream that ends";

    // Open while another cache reads the folder: its steps so far are there.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    EncodeCache open;
    ASSERT_TRUE(open.open(folder_.string(), "crf=21"));
    for (size_t n = 0; n < 3; ++n) {
        const Picture p(64, 36, static_cast<int64_t>(n), cut[n], true);
        open.step(HeldPicture(p.view()));
        ASSERT_EQ(open.find(), nullptr);
        open.keep(units_of(step_name(cut, n)));
    }
    EXPECT_EQ(stream("crf=21", cut, false), (std::vector<bool>{true, true, true, false}));
    open.close();
}

TEST_F(EncodeCacheTest, WithoutAFolderNothingIsKeptOrFound) {
    EncodeCache cache;
    EXPECT_FALSE(cache.open("", "crf=18"));
    EXPECT_FALSE(cache.enabled());
    cache.step_end();
    cache.keep(units_of(1));
    EXPECT_EQ(cache.find(), nullptr);
    cache.close();
    EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

TEST_F(EncodeCacheTest, AFileCutShortGivesTheStepsItHoldsWhole) {
    stream("crf=18", {1, 2, 3, 4});
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder_))
        if (e.is_regular_file()) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".units");
    const uintmax_t size = std::filesystem::file_size(files[0]);
    // After the file's mark (8 bytes), step 0 takes 20 + (28 + 10) bytes and step 1 20 + (28 + 12).
    struct Row {
        uintmax_t size;
        std::vector<bool> found;
    } rows[] = {
        {size - 1, {true, true, true, true, false}},
        {8 + 58 + 60 + 3, {true, true, false, false, false}},
        {4, {false, false, false, false, false}},
    };
    const std::filesystem::path saved = folder_.parent_path() / (folder_.filename().string() + ".saved");
    std::filesystem::copy_file(files[0], saved, std::filesystem::copy_options::overwrite_existing);
    for (const Row& row : rows) {
        std::filesystem::copy_file(saved, files[0], std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(files[0], row.size);
        EncodeCache cache;
        ASSERT_TRUE(cache.open(folder_.string(), "crf=18"));
        std::vector<bool> found;
        for (int n = 0; n <= 4; ++n) {
            if (n < 4) {
                const Picture p(64, 36, n, static_cast<uint8_t>(n + 1), true);
                cache.step(HeldPicture(p.view()));
            } else {
                cache.step_end();
            }
            found.push_back(cache.find() != nullptr);
        }
        EXPECT_EQ(found, row.found) << "cut to " << row.size << " bytes";
    }
    std::filesystem::remove(saved);
}

TEST_F(EncodeCacheTest, AHeldPictureComesBackAsItWentIn) {
    struct Row {
        int width, height;
        bool rows_repeat;
    } rows[] = {{64, 36, true}, {64, 36, false}, {33, 17, true}, {2, 2, false}, {1920, 1080, true}};
    for (const Row& row : rows) {
        const Picture p(row.width, row.height, 7, 40, row.rows_repeat);
        const HeldPicture held(p.view());
        EXPECT_EQ(held.pts(), 7);
        if (row.rows_repeat) {
            EXPECT_LT(held.bytes(), p.planes[0].size()) << "a repeated row is held once";
        }
        // Into planes with a wider stride than the picture's.
        std::vector<uint8_t> out[3];
        uint8_t* data[3];
        int stride[3];
        for (int q = 0; q < 3; ++q) {
            const int w = q == 0 ? row.width : (row.width + 1) / 2, h = q == 0 ? row.height : (row.height + 1) / 2;
            stride[q] = w + 16;
            out[q].assign(static_cast<size_t>(stride[q] * h), 0xEE);
            data[q] = out[q].data();
        }
        held.fill(data, stride);
        for (int q = 0; q < 3; ++q) {
            const int w = q == 0 ? row.width : (row.width + 1) / 2, h = q == 0 ? row.height : (row.height + 1) / 2;
            for (int y = 0; y < h; ++y) {
                ASSERT_EQ(0, std::memcmp(out[q].data() + y * stride[q], p.planes[q].data() + y * w, static_cast<size_t>(w)))
                    << row.width << "x" << row.height << " plane " << q << " row " << y;
                EXPECT_EQ(out[q][static_cast<size_t>(y * stride[q] + w)], 0xEE) << "nothing past the row";
            }
        }
    }
}

}  // namespace
