// Image reads end to end: pictures made by cjpeg and exiftool on a card image, read by the
// file server into the image cache's blocks through the get-image request, given back with
// free image memory; damaged files, a card pulled during a read, eviction by use count and
// the read-ahead of the objects around the current one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/core/cmn.h"
#include "cmake/test_main.h"
#include "fs/dfm/dfm.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "fs/file_ctrl/file_img.h"
#include "fs/file_ctrl/file_img_engine.h"
#include "fs/file_ctrl/file_img_parse.h"
#include "fs/file_ctrl/tests/file_srv_fixture.h"
#include "fs/file_ctrl/tests/stl_fixture.h"
#include "sim/testcmd/testcmd.h"

using namespace filetest;
using stlfix::Bytes;

namespace {

constexpr uint32_t MiB = 0x100000;
constexpr uint32_t kSmallSize = 0x1000;

uint32_t sd_object(uint32_t file) { return FILE_CTRL_OBJ_DRIVE1 | (100u << FILE_CTRL_OBJ_FOLDER_SHIFT) | file; }

// Takes what the file server told the event manager; true when it holds the complete-mount
// (0x7004) of `drive`.
bool took_complete_mount(uint8_t drive) {
    bool seen = false;
    for (auto [code, data] : events()) seen |= code == 0x7004 && data == drive;
    return seen;
}
std::string dcf_path(uint32_t file) {
    char name[40];
    std::snprintf(name, sizeof name, "DCIM/100VXDCF/DSC%05u.JPG", file);
    return name;
}

bool tools() { return stlfix::have_tool("cjpeg") && stlfix::have_tool("exiftool"); }

// The first image followed by a screennail that an MPF APP2 (after the APP0 and APP1
// segments) names as the primary's large thumbnail.
Bytes with_screennail(const Bytes& first, const Bytes& screennail) {
    size_t at = 2;
    while (at + 4 <= first.size() && first[at] == 0xff && (first[at + 1] == 0xe0 || first[at + 1] == 0xe1)) {
        at += 2 + (size_t(first[at + 2]) << 8 | first[at + 3]);
    }
    Bytes head(first.begin(), first.begin() + long(at));
    Bytes rest(first.begin() + long(at), first.end());
    uint32_t mp_header = uint32_t(at + 8);
    uint32_t second = 0;
    Bytes out;
    for (int pass = 0; pass < 2; ++pass) {
        Bytes app2 = stlfix::segment(
            0xffe2, stlfix::mpf_payload(false, {{0x20030000, uint32_t(second), 0, 0, 0},
                                                {0x40010001, uint32_t(screennail.size()), second - mp_header, 0, 0}}));
        out = stlfix::cat({head, app2, rest});
        second = uint32_t(out.size());
    }
    out.insert(out.end(), screennail.begin(), screennail.end());
    return out;
}

// A picture as a camera leaves it: Exif with maker and model, a 160 x 120 thumbnail, and
// (when asked) a 640 x 480 screennail.
Bytes make_camera_file(const std::string& name, int width, int height, bool screennail, int quality) {
    Bytes main = stlfix::make_jpeg(name, width, height, quality);
    if (main.empty()) return main;
    std::string path = stlfix::temp_dir() + "/" + name + ".jpg";
    stlfix::write_file(path, main);
    if (stlfix::make_jpeg(name + "-thumb", 160, 120, 75).empty()) return {};
    if (stlfix::run("exiftool -q -overwrite_original -Make=Maker -Model='Cam X1' '-ThumbnailImage<=" +
                    stlfix::temp_dir() + "/" + name + "-thumb.jpg' '" + path + "'") != 0) {
        return {};
    }
    Bytes file = stlfix::read_file(path);
    if (!screennail) return file;
    Bytes scn = stlfix::make_jpeg(name + "-scn", 640, 480, 80);
    return scn.empty() ? Bytes{} : with_screennail(file, scn);
}

// The same, made once per build folder: its bytes hang on the size, the screennail and the
// quality alone (`name` names the scratch files), and cjpeg's and exiftool's runs took much of
// the cases' time.
Bytes camera_file(const std::string& name, int width, int height, bool screennail, int quality = 90) {
    const std::string key = "file_read_test camera_file " + std::to_string(width) + "x" + std::to_string(height) +
                            (screennail ? " screennail" : "") + " quality " + std::to_string(quality);
    const std::string made = camera_test_made(key, ".jpg", [&](const std::string& out) {
        const Bytes file = make_camera_file(name, width, height, screennail, quality);
        if (file.empty()) return false;
        stlfix::write_file(out, file);
        return true;
    });
    return made.empty() ? Bytes{} : stlfix::read_file(made);
}

// The bytes of a BLOCK area: `size` bytes from `offset` in its first block on.
Bytes area_bytes(const uint32_t* slots, uint32_t offset, uint32_t size) {
    Bytes out;
    uint32_t at = offset;
    for (uint32_t i = 0; out.size() < size && slots[i] != 0; ++i, at = 0) {
        uint32_t take = std::min<uint32_t>(MiB - at, size - uint32_t(out.size()));
        const uint8_t* p = file_img_HostPtr(slots[i]) + at;
        out.insert(out.end(), p, p + take);
    }
    return out;
}

// Holds the file server's task inside an answer's callback until the case opens it: the
// requests posted meanwhile wait in its mailbox, and once open it takes them one after the
// other, each before any answer that the file manager posts back for them.
struct ServerGate {
    static inline sys::Mutex mutex;
    static inline sys::CondVar cond;
    static inline bool held = false;
    static inline bool open = false;
    static void callback(const void*) {
        mutex.lock();
        held = true;
        cond.broadcast();
        while (!open) cond.wait(mutex);
        mutex.unlock();
    }
    // Posts a request that the task answers at once (no picture is cached for the object),
    // in the callback, and returns once the task is held there.
    static bool hold() {
        mutex.lock();
        held = open = false;
        mutex.unlock();
        FileCtrlFreeImageReq req{sd_object(99), callback};
        uint32_t id = 0;
        if (FILE_CTRL_FreeImageMemory(&req, &id) != 0) return false;
        int64_t deadline = sys::monotonic_ns() + 30 * sys::kNsPerSec;
        mutex.lock();
        while (!held && cond.wait_until_monotonic(mutex, deadline)) {
        }
        bool was_held = held;
        open = !held;  // a task that comes to the callback late goes on at once
        mutex.unlock();
        return was_held;
    }
    static void release() {
        mutex.lock();
        open = true;
        cond.broadcast();
        mutex.unlock();
    }
};

// The image answers in the order they came (written by the file server's task only).
struct ImageAnswers {
    static constexpr int kMax = 8;
    static inline FileCtrlImageDone got[kMax]{};
    static inline std::atomic<int> count{0};
    static void callback(const void* r) {
        int n = count.load();
        if (n < kMax) got[n] = *static_cast<const FileCtrlImageDone*>(r);
        count.store(n + 1);
    }
    // The answer of request `id`, or one that says none came.
    static FileCtrlImageDone of(uint32_t id) {
        for (int i = 0; i < count.load() && i < kMax; ++i)
            if (got[i].id == id) return got[i];
        return FileCtrlImageDone{nullptr, id, 0xDEAD};
    }
};

class ImageRead : public FileSrvRig {
protected:
    // The cache started with `smalls` header blocks and `blocks` 1 MiB blocks of the shared
    // area (its first MiB holds the header blocks).
    void start_cache(uint32_t smalls = 16, uint32_t blocks = 15) {
        CmnCnfData area{};
        CMN_GetConfData(CNF_AV_DATAFLOW, &area);
        ASSERT_GE(area.size, (blocks + 1) * MiB);
        int before = Done<FileCtrlDone>::count.load();
        FileCtrlCallbackReq start{Done<FileCtrlDone>::callback};
        uint32_t id = 0;
        ASSERT_EQ(FILE_CTRL_StartCache(&start, &id), 0);
        ASSERT_TRUE(wait_count(Done<FileCtrlDone>::count, before + 1));
        ASSERT_EQ(Done<FileCtrlDone>::record.result, 0u);
        small_list_.clear();
        block_list_.clear();
        for (uint32_t i = 0; i < smalls; ++i) small_list_.push_back(file_img_HostWord(area.logical + i * kSmallSize));
        for (uint32_t i = 0; i < blocks; ++i) block_list_.push_back(file_img_HostWord(area.logical + (i + 1) * MiB));
        for (auto [list, kind] : {std::pair{&small_list_, uint8_t(1)}, std::pair{&block_list_, uint8_t(0)}}) {
            FileCtrlCacheMemoryReq add{list->data(), uint8_t(list->size()), kind, Done<FileCtrlDone>::callback};
            before = Done<FileCtrlDone>::count.load();
            ASSERT_EQ(FILE_CTRL_AddCacheMemory(&add, &id), 0);
            ASSERT_TRUE(wait_count(Done<FileCtrlDone>::count, before + 1));
            ASSERT_EQ(Done<FileCtrlDone>::record.result, 0u);
        }
    }
    FileCtrlImageDone get(uint32_t object, uint32_t parts) {
        int before = Done<FileCtrlImageDone>::count.load();
        FileCtrlGetImageReq req{object, parts, Done<FileCtrlImageDone>::callback};
        uint32_t id = 0;
        if (FILE_CTRL_GetImage(&req, &id) != 0 || !wait_count(Done<FileCtrlImageDone>::count, before + 1)) {
            return FileCtrlImageDone{nullptr, 0, 0xDEAD};
        }
        return Done<FileCtrlImageDone>::record;
    }
    uint32_t release(uint32_t object) {
        int before = Done<FileCtrlDone>::count.load();
        FileCtrlFreeImageReq req{object, Done<FileCtrlDone>::callback};
        uint32_t id = 0;
        if (FILE_CTRL_FreeImageMemory(&req, &id) != 0 || !wait_count(Done<FileCtrlDone>::count, before + 1)) return 0xDEAD;
        return Done<FileCtrlDone>::record.result;
    }
    // The SD card goes and comes back (a media change): waits until the server has mounted
    // it again and its media sequence is over.
    void change_sd_medium() {
        FileCtrlDetectMediaReq gone{1, 0, 0};
        FileCtrlDetectMediaReq back{1, 1, 0};
        uint32_t id = 0;
        took_complete_mount(1);  // the boot's
        ASSERT_EQ(FILE_CTRL_DetectMedia(&gone, &id), 0);
        ASSERT_EQ(FILE_CTRL_DetectMedia(&back, &id), 0);
        // The card's going marks the change already: the remount has ended once its
        // complete-mount is told, and only then are pictures of the card read again.
        ASSERT_TRUE(wait_until_ms([] { return took_complete_mount(1); })) << "the card was mounted again";
        ASSERT_TRUE(file_img_IsRestartPending()) << "the remount changed the medium";
        ASSERT_TRUE(settled());
    }
    // What the file server's task holds; read between requests only.
    uint8_t use_count(uint32_t object) {
        uint8_t n = 0xEE;
        file_img_GetUseCount(object, &n);
        return n;
    }
    std::vector<uint32_t> small_list_;
    std::vector<uint32_t> block_list_;
};

TEST_F(ImageRead, ACameraPictureComesIntoTheCacheWithItsThumbnailScreennailAndPrimary) {
    FILE_REQUIRE_MTOOLS();
    if (!tools()) GTEST_SKIP() << "cjpeg and exiftool are needed (scripts/setup.sh)";
    Bytes file = camera_file("cam", 1024, 768, true);
    ASSERT_FALSE(file.empty());
    boot("img-read", CardKind::Sd, {{dcf_path(1), file}});
    if (HasFatalFailure()) return;
    start_cache();
    if (HasFatalFailure()) return;

    FileCtrlImageDone done = get(sd_object(1), FILE_IMG_THM | FILE_IMG_SCN | FILE_IMG_PRI);
    ASSERT_EQ(done.result, 0u);
    ASSERT_NE(done.header, nullptr);
    const CacheHeader& h = *done.header;
    EXPECT_EQ(h.sblk_type, FILE_IMG_SBLK_IN_USE);
    EXPECT_EQ(h.dcf_obj_no, sd_object(1));
    EXPECT_EQ(h.cache_type, FILE_IMG_THM | FILE_IMG_SCN | FILE_IMG_PRI);
    EXPECT_EQ(std::memcmp(h.parse_data.make, "Maker", 6), 0);
    EXPECT_EQ(h.parse_data.pri_img.width, 1024);
    EXPECT_EQ(h.parse_data.scn_img.width, 640);
    EXPECT_EQ(h.parse_data.scn_img.height, 480);
    // The thumbnail lies in the header block, the screennail and primary in their blocks.
    const STL_ImgInfo& thm = h.parse_data.thm_img;
    ASSERT_GT(thm.size, 0u);
    ASSERT_LE(thm.offset + thm.size, h.header.size);
    const uint8_t* held = file_img_HostPtr(h.header.addr_host);
    EXPECT_EQ(Bytes(file.begin() + thm.offset, file.begin() + thm.offset + thm.size),
              Bytes(held + thm.offset, held + thm.offset + thm.size));
    Bytes scn(file.begin() + h.parse_data.scn_img.offset, file.end());
    EXPECT_EQ(h.screen.size, scn.size());
    EXPECT_EQ(area_bytes(h.screen.blk_list_host, h.screen.offset, h.screen.size), scn);
    EXPECT_EQ(h.primary.size, file.size());
    EXPECT_EQ(area_bytes(h.primary.blk_list_host, h.primary.offset, h.primary.size), file);
    EXPECT_EQ(use_count(sd_object(1)), 1);

    // A second ask is answered from the cache and adds a hold; two frees take both back.
    uint32_t free_before = file_img_CountEntries(FILE_IMG_LIST_MEMORY);
    FileCtrlImageDone again = get(sd_object(1), FILE_IMG_THM);
    EXPECT_EQ(again.result, 0u);
    EXPECT_EQ(again.header, done.header);
    EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_MEMORY), free_before) << "nothing read again";
    EXPECT_EQ(use_count(sd_object(1)), 2);
    EXPECT_EQ(release(sd_object(1)), 0u);
    EXPECT_EQ(release(sd_object(1)), 0u);
    EXPECT_EQ(use_count(sd_object(1)), 0);
    EXPECT_EQ(release(sd_object(2)), uint32_t(FILE_IMG_RES_ABSENT)) << "nothing cached for another object";

    // Several holds back at once; a count of 0 or no part asked is refused at the entry.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(get(sd_object(1), FILE_IMG_SCN).result, 0u);
    EXPECT_EQ(use_count(sd_object(1)), 3);
    uint32_t id = 0;
    FileCtrlFreeImageMultiReq none{sd_object(1), 0, Done<FileCtrlDone>::callback};
    EXPECT_EQ(FILE_CTRL_FreeImageMemoryMulti(&none, &id), int32_t(FILE_CTRL_ERR_PARAM));
    FileCtrlGetImageReq nothing{sd_object(1), 0x40, Done<FileCtrlImageDone>::callback};
    EXPECT_EQ(FILE_CTRL_GetImage(&nothing, &id), int32_t(FILE_CTRL_ERR_PARAM));
    int before = Done<FileCtrlDone>::count.load();
    FileCtrlFreeImageMultiReq three{sd_object(1), 3, Done<FileCtrlDone>::callback};
    ASSERT_EQ(FILE_CTRL_FreeImageMemoryMulti(&three, &id), 0);
    ASSERT_TRUE(wait_count(Done<FileCtrlDone>::count, before + 1));
    EXPECT_EQ(Done<FileCtrlDone>::record.result, 0u);
    EXPECT_EQ(use_count(sd_object(1)), 0);
}

TEST_F(ImageRead, APictureWithoutThumbnailOrScreennailStillGivesItsPrimary) {
    FILE_REQUIRE_MTOOLS();
    if (!tools()) GTEST_SKIP() << "cjpeg and exiftool are needed (scripts/setup.sh)";
    Bytes plain = stlfix::make_jpeg("plain", 800, 600);
    ASSERT_FALSE(plain.empty());
    boot("img-plain", CardKind::Sd, {{dcf_path(1), plain}});
    if (HasFatalFailure()) return;
    start_cache();
    if (HasFatalFailure()) return;
    EXPECT_EQ(get(sd_object(1), FILE_IMG_SCN).result, uint32_t(FILE_IMG_ERR_NO_SCN));
    FileCtrlImageDone done = get(sd_object(1), FILE_IMG_PRI);
    ASSERT_EQ(done.result, 0u);
    EXPECT_EQ(area_bytes(done.header->primary.blk_list_host, 0, done.header->primary.size), plain);
    EXPECT_EQ(done.header->cache_type & FILE_IMG_SCN, 0);
}

TEST_F(ImageRead, ADamagedPictureAnswersItsErrorLeavesNothingAndTheNextOneReads) {
    FILE_REQUIRE_MTOOLS();
    if (!tools()) GTEST_SKIP() << "cjpeg and exiftool are needed (scripts/setup.sh)";
    Bytes good = camera_file("good", 640, 480, false);
    ASSERT_FALSE(good.empty());
    Bytes no_soi = good;
    no_soi[1] = 0x00;
    Bytes cut(good.begin(), good.begin() + 40);  // inside the Exif segment
    Bytes empty_ifd = good;
    // The Exif TIFF header's IFD 0 offset pointed far past the file.
    for (size_t i = 0; i + 8 < empty_ifd.size(); ++i) {
        if (std::memcmp(&empty_ifd[i], "Exif\0\0", 6) == 0) {
            size_t tiff = i + 6;
            bool le = empty_ifd[tiff] == 'I';
            uint32_t far = 0x7ffffff0;
            for (int b = 0; b < 4; ++b) empty_ifd[tiff + 4 + size_t(b)] = uint8_t(le ? far >> (8 * b) : far >> (8 * (3 - b)));
            break;
        }
    }
    Bytes huge = good;
    huge.resize(good.size() + 29 * MiB, 0);  // a primary past the largest read
    boot("img-bad", CardKind::Sd,
         {{dcf_path(1), no_soi}, {dcf_path(2), cut}, {dcf_path(3), empty_ifd}, {dcf_path(4), good},
          {dcf_path(5), 0u}, {dcf_path(6), huge}});
    if (HasFatalFailure()) return;
    start_cache();
    if (HasFatalFailure()) return;
    uint32_t blocks = file_img_CountEntries(FILE_IMG_LIST_MEMORY);
    uint32_t smalls = file_img_CountEntries(FILE_IMG_LIST_SMALL);
    struct Case {
        uint32_t file;
        uint32_t result;
    };
    // An empty file (a still whose write a cut left with nothing) is no object at all: the
    // folder's scan removed it.
    const Case cases[] = {{1, FILE_IMG_ERR_PARSE}, {2, FILE_IMG_ERR_PARSE}, {3, FILE_IMG_ERR_PARSE},
                          {5, FILE_CTRL_ERR_UNSUPPORTED}, {6, FILE_IMG_ERR_TOO_LARGE}};
    for (const Case& c : cases) {
        FileCtrlImageDone bad = get(sd_object(c.file), FILE_IMG_THM | FILE_IMG_PRI);
        EXPECT_EQ(bad.result, c.result) << c.file;
        EXPECT_EQ(bad.header, nullptr) << c.file;
        EXPECT_EQ(file_img_FindCache(sd_object(c.file)), nullptr) << c.file;
        EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_MEMORY), blocks) << c.file;
        EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_SMALL), smalls) << c.file;
    }
    // The over-large picture still shows its thumbnail.
    EXPECT_EQ(get(sd_object(6), FILE_IMG_THM).result, 0u);
    FileCtrlImageDone next = get(sd_object(4), FILE_IMG_THM | FILE_IMG_PRI);
    ASSERT_EQ(next.result, 0u);
    EXPECT_EQ(area_bytes(next.header->primary.blk_list_host, 0, next.header->primary.size), good);
}

TEST_F(ImageRead, ACardPulledDuringAReadEndsItAndTheCachesGo) {
    FILE_REQUIRE_MTOOLS();
    if (!tools()) GTEST_SKIP() << "cjpeg and exiftool are needed (scripts/setup.sh)";
    Bytes small = camera_file("small", 320, 240, false);
    Bytes large = camera_file("large", 3000, 2000, false, 98);
    ASSERT_FALSE(small.empty());
    ASSERT_FALSE(large.empty());
    ASSERT_GT(large.size(), 2 * MiB);
    boot("img-pull", CardKind::Sd, {{dcf_path(1), small}, {dcf_path(2), large}});
    if (HasFatalFailure()) return;
    start_cache();
    if (HasFatalFailure()) return;
    ASSERT_EQ(get(sd_object(1), FILE_IMG_PRI).result, 0u);
    EXPECT_EQ(release(sd_object(1)), 0u);
    ASSERT_EQ(get(sd_object(2), FILE_IMG_THM).result, 0u);
    // The card goes in the middle of the primary's transfer.
    sim::cardslot_remove_after(CardKind::Sd, 3);
    FileCtrlImageDone pulled = get(sd_object(2), FILE_IMG_PRI);
    EXPECT_EQ(pulled.result, FILE_CTRL_RES_DRIVE1 | FILE_CTRL_ERR_NO_MEDIA);
    EXPECT_EQ(pulled.header, nullptr);
    ASSERT_TRUE(wait_until_ms([] { return !file_img_IsMounted(1); }));
    ASSERT_TRUE(settled());
    // The failed part went back at once; the next request finds the old medium's idle
    // caches gone, the held thumbnail kept until it is given back, and gone at the request
    // after that.
    EXPECT_EQ(get(sd_object(1), FILE_IMG_THM).result & 0xFFFF, uint32_t(FILE_CTRL_ERR_NO_MEDIA));
    EXPECT_EQ(file_img_FindCache(sd_object(1)), nullptr);
    EXPECT_NE(file_img_FindCache(sd_object(2)), nullptr);
    EXPECT_EQ(release(sd_object(2)), 0u);
    EXPECT_EQ(get(sd_object(1), FILE_IMG_THM).result & 0xFFFF, uint32_t(FILE_CTRL_ERR_NO_MEDIA));
    EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_CACHE), 0u);
    EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_MEMORY), block_list_.size());
    EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_SMALL), small_list_.size());
}

// A format empties the card under the cached pictures: the old pictures are not served
// again, and their blocks come back.
TEST_F(ImageRead, AFormatDropsTheCachedPicturesOfTheCard) {
    FILE_REQUIRE_MTOOLS();
    if (!tools()) GTEST_SKIP() << "cjpeg and exiftool are needed (scripts/setup.sh)";
    Bytes first = camera_file("fmt1", 640, 480, false);
    Bytes second = camera_file("fmt2", 640, 480, false);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    boot("img-format", CardKind::Sd, {{dcf_path(1), first}, {dcf_path(2), second}});
    if (HasFatalFailure()) return;
    start_cache();
    if (HasFatalFailure()) return;
    for (uint32_t file : {1u, 2u}) {
        ASSERT_EQ(get(sd_object(file), FILE_IMG_THM | FILE_IMG_PRI).result, 0u) << file;
        EXPECT_EQ(release(sd_object(file)), 0u) << file;
    }
    ASSERT_NE(file_img_FindCache(sd_object(1)), nullptr);

    int before = Done<FileCtrlDone>::count.load();
    FileCtrlDriveReq format{1, Done<FileCtrlDone>::callback};
    uint32_t id = 0;
    ASSERT_EQ(FILE_CTRL_FormatMedia(&format, &id), 0);
    ASSERT_TRUE(wait_count(Done<FileCtrlDone>::count, before + 1));
    ASSERT_EQ(Done<FileCtrlDone>::record.id, id);
    ASSERT_EQ(Done<FileCtrlDone>::record.result, 0u);
    ASSERT_TRUE(settled());

    EXPECT_EQ(file_img_FindCache(sd_object(1)), nullptr);
    EXPECT_EQ(file_img_FindCache(sd_object(2)), nullptr);
    FileCtrlImageDone again = get(sd_object(1), FILE_IMG_THM);
    EXPECT_NE(again.result, 0u) << "the formatted card has no picture 1";
    EXPECT_EQ(again.header, nullptr);
    EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_CACHE), 0u);
    EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_MEMORY), block_list_.size());
    EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_SMALL), small_list_.size());
}

TEST_F(ImageRead, ACancelledScreennailReadFreesTheScreennailAndKeepsTheThumbnail) {
    FILE_REQUIRE_MTOOLS();
    if (!tools()) GTEST_SKIP() << "cjpeg and exiftool are needed (scripts/setup.sh)";
    Bytes cam = camera_file("cam", 1024, 768, true);
    Bytes large = camera_file("large", 3000, 2000, false, 98);
    ASSERT_FALSE(cam.empty());
    ASSERT_FALSE(large.empty());
    boot("img-cancel", CardKind::Sd, {{dcf_path(1), cam}, {dcf_path(2), large}});
    if (HasFatalFailure()) return;
    start_cache();
    if (HasFatalFailure()) return;
    ASSERT_EQ(get(sd_object(1), FILE_IMG_THM).result, 0u);
    ASSERT_EQ(get(sd_object(2), FILE_IMG_THM).result, 0u);
    uint32_t free_blocks = file_img_CountEntries(FILE_IMG_LIST_MEMORY);
    // The file server's task is held while both reads and the cancel are posted, so that
    // the cancel reaches it before the screennail's read can have ended: the screennail's
    // read waits in the file manager behind the large primary's (or is still on its way
    // there) when the cancel comes. Whether the file manager answers the cancelled read
    // before or after the primary depends on whether it had begun the primary by then.
    ImageAnswers::count = 0;
    ASSERT_TRUE(ServerGate::hold());
    FileCtrlGetImageReq primary{sd_object(2), FILE_IMG_PRI, ImageAnswers::callback};
    FileCtrlGetImageReq screennail{sd_object(1), FILE_IMG_SCN, ImageAnswers::callback};
    uint32_t first = 0, second = 0;
    int32_t posted_primary = FILE_CTRL_GetImage(&primary, &first);
    int32_t posted_screennail = FILE_CTRL_GetImage(&screennail, &second);
    int32_t posted_cancel = FILE_CTRL_CancelOperate(second);
    ServerGate::release();
    ASSERT_EQ(posted_primary, 0);
    ASSERT_EQ(posted_screennail, 0);
    ASSERT_EQ(posted_cancel, 0);
    ASSERT_TRUE(wait_count(ImageAnswers::count, 2));
    ASSERT_TRUE(wait_until_ms([] { return file_ctrl_UsedCount() == 0; }));
    EXPECT_EQ(ImageAnswers::count.load(), 2) << "one answer each";
    FileCtrlImageDone cancelled = ImageAnswers::of(second);
    EXPECT_EQ(cancelled.result, uint32_t(FILE_CTRL_ERR_CANCEL));
    EXPECT_EQ(cancelled.header, nullptr);
    FileCtrlImageDone read = ImageAnswers::of(first);
    ASSERT_EQ(read.result, 0u);
    ASSERT_NE(read.header, nullptr);
    EXPECT_EQ(read.header->dcf_obj_no, sd_object(2));
    EXPECT_EQ(area_bytes(read.header->primary.blk_list_host, 0, read.header->primary.size), large)
        << "the primary read whole beside the cancel";
    CacheEntry* e = file_img_FindCache(sd_object(1));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->header->cache_type, FILE_IMG_THM);
    EXPECT_EQ(e->header->screen.blk_list_host[0], 0u);
    EXPECT_EQ(e->UseCount, 1) << "the thumbnail's hold only";
    EXPECT_EQ(e->ReadUseCnt, 0);
    EXPECT_EQ(use_count(sd_object(2)), 2) << "the thumbnail's hold and the primary's";
    uint32_t primary_blocks = (uint32_t(large.size()) + MiB - 1) / MiB;
    EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_MEMORY), free_blocks - primary_blocks) << "the screennail's block went back";
    // Asked again, the screennail reads.
    FileCtrlImageDone again = get(sd_object(1), FILE_IMG_SCN);
    ASSERT_EQ(again.result, 0u);
    Bytes scn(cam.begin() + again.header->parse_data.scn_img.offset, cam.end());
    EXPECT_EQ(area_bytes(again.header->screen.blk_list_host, again.header->screen.offset, again.header->screen.size), scn);
}

TEST_F(ImageRead, AReadThatOutlivesItsCacheTouchesNothingOfTheNextOne) {
    FILE_REQUIRE_MTOOLS();
    if (!tools()) GTEST_SKIP() << "cjpeg and exiftool are needed (scripts/setup.sh)";
    Bytes large = camera_file("large", 3000, 2000, false, 98);
    ASSERT_FALSE(large.empty());
    boot("img-restart", CardKind::Sd, {{dcf_path(1), large}, {dcf_path(2), large}});
    if (HasFatalFailure()) return;
    start_cache();
    if (HasFatalFailure()) return;
    // The second picture's reads wait in the file manager behind the first one's primary.
    int before = Done<FileCtrlImageDone>::count.load();
    FileCtrlGetImageReq one{sd_object(1), FILE_IMG_THM | FILE_IMG_PRI, Done<FileCtrlImageDone>::callback};
    FileCtrlGetImageReq two{sd_object(2), FILE_IMG_THM | FILE_IMG_PRI, Done<FileCtrlImageDone>::callback};
    uint32_t id_one = 0, id_two = 0;
    ASSERT_EQ(FILE_CTRL_GetImage(&one, &id_one), 0);
    ASSERT_EQ(FILE_CTRL_GetImage(&two, &id_two), 0);
    // The cache ends and starts again with the same memory while they run.
    FileCtrlCallbackReq end{Done<FileCtrlDone>::callback};
    uint32_t end_id = 0;
    int ended = Done<FileCtrlDone>::count.load();
    ASSERT_EQ(FILE_CTRL_EndCache(&end, &end_id), 0);
    ASSERT_TRUE(wait_count(Done<FileCtrlDone>::count, ended + 1));
    start_cache();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(wait_count(Done<FileCtrlImageDone>::count, before + 2));
    EXPECT_EQ(Done<FileCtrlImageDone>::record.id, id_two);
    EXPECT_EQ(Done<FileCtrlImageDone>::record.result, uint32_t(FILE_IMG_RES_NO_MEMORY));
    EXPECT_EQ(Done<FileCtrlImageDone>::record.header, nullptr);
    ASSERT_TRUE(wait_until_ms([] { return file_ctrl_UsedCount() == 0; }));
    EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_CACHE), 0u);
    EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_MEMORY), block_list_.size());
    EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_SMALL), small_list_.size());
    FileCtrlImageDone fresh = get(sd_object(2), FILE_IMG_PRI);
    ASSERT_EQ(fresh.result, 0u);
    EXPECT_EQ(area_bytes(fresh.header->primary.blk_list_host, 0, fresh.header->primary.size), large);
}

TEST_F(ImageRead, HeldPicturesStayAndTheIdleOneFarthestAwayGivesItsBlocks) {
    FILE_REQUIRE_MTOOLS();
    if (!tools()) GTEST_SKIP() << "cjpeg and exiftool are needed (scripts/setup.sh)";
    std::vector<SeedFile> files;
    std::vector<Bytes> pictures;
    for (uint32_t i = 1; i <= 4; ++i) {
        pictures.push_back(camera_file("p" + std::to_string(i), 640, 480, false));
        ASSERT_FALSE(pictures.back().empty());
        files.push_back({dcf_path(i), pictures.back()});
    }
    boot("img-evict", CardKind::Sd, files);
    if (HasFatalFailure()) return;
    // Room for three pictures: each needs a header block and a primary block.
    start_cache(16, 6);
    if (HasFatalFailure()) return;
    for (uint32_t i = 1; i <= 3; ++i) ASSERT_EQ(get(sd_object(i), FILE_IMG_PRI).result, 0u) << i;
    EXPECT_EQ(get(sd_object(4), FILE_IMG_PRI).result, uint32_t(FILE_IMG_RES_NO_MEMORY)) << "every cache is held";
    EXPECT_NE(file_img_FindCache(sd_object(1)), nullptr);
    EXPECT_EQ(file_img_FindCache(sd_object(4)), nullptr);
    EXPECT_EQ(release(sd_object(2)), 0u);
    FileCtrlImageDone fourth = get(sd_object(4), FILE_IMG_PRI);
    ASSERT_EQ(fourth.result, 0u);
    EXPECT_EQ(area_bytes(fourth.header->primary.blk_list_host, 0, fourth.header->primary.size), pictures[3]);
    EXPECT_EQ(file_img_FindCache(sd_object(2)), nullptr) << "the idle one gave its blocks";
    EXPECT_NE(file_img_FindCache(sd_object(1)), nullptr);
    EXPECT_NE(file_img_FindCache(sd_object(3)), nullptr);
}

// A picture handed to a client across a media change (the card seen going and coming back
// while the companion decodes it): the old medium's idle caches go at the next read, the
// held one keeps its header and blocks until it is given back, and only then goes.
TEST_F(ImageRead, APictureHeldAcrossAMediaChangeKeepsItsBlocksUntilItIsGivenBack) {
    FILE_REQUIRE_MTOOLS();
    if (!tools()) GTEST_SKIP() << "cjpeg and exiftool are needed (scripts/setup.sh)";
    std::vector<SeedFile> files;
    std::vector<Bytes> pictures;
    for (uint32_t i = 1; i <= 3; ++i) {
        pictures.push_back(camera_file("m" + std::to_string(i), 640, 480, false));
        ASSERT_FALSE(pictures.back().empty());
        files.push_back({dcf_path(i), pictures.back()});
    }
    boot("img-held-change", CardKind::Sd, files);
    if (HasFatalFailure()) return;
    start_cache();
    if (HasFatalFailure()) return;
    FileCtrlImageDone held = get(sd_object(1), FILE_IMG_THM | FILE_IMG_PRI);
    ASSERT_EQ(held.result, 0u);
    ASSERT_NE(held.header, nullptr);
    ASSERT_EQ(get(sd_object(3), FILE_IMG_THM).result, 0u);
    EXPECT_EQ(release(sd_object(3)), 0u);
    CacheHeader* h = held.header;
    const CacheHeader before = *h;
    Bytes head(pictures[0].begin(), pictures[0].begin() + long(std::min<size_t>(pictures[0].size(), h->header.size)));

    change_sd_medium();
    if (HasFatalFailure()) return;

    // The next picture reads while the first one is still held.
    FileCtrlImageDone next = get(sd_object(2), FILE_IMG_THM | FILE_IMG_PRI);
    ASSERT_EQ(next.result, 0u);
    ASSERT_NE(next.header, nullptr);
    EXPECT_EQ(area_bytes(next.header->primary.blk_list_host, 0, next.header->primary.size), pictures[1]);
    EXPECT_NE(next.header, h) << "the held header was not given to another picture";
    EXPECT_EQ(file_img_FindCache(sd_object(3)), nullptr) << "the old medium's idle cache went";
    ASSERT_NE(file_img_FindCache(sd_object(1)), nullptr) << "the held cache stays";
    EXPECT_EQ(use_count(sd_object(1)), 1);
    EXPECT_EQ(h->sblk_type, 512u);
    EXPECT_EQ(h->dcf_obj_no, sd_object(1));
    EXPECT_EQ(h->cache_type, before.cache_type);
    EXPECT_EQ(h->header.addr_host, before.header.addr_host);
    EXPECT_EQ(std::memcmp(h->primary.blk_list_host, before.primary.blk_list_host, sizeof before.primary.blk_list_host), 0);
    EXPECT_EQ(area_bytes(h->primary.blk_list_host, 0, h->primary.size), pictures[0]) << "the held primary intact";
    const uint32_t header_block[] = {h->header.addr_host, 0};
    EXPECT_EQ(area_bytes(header_block, 0, uint32_t(head.size())), head) << "the held header block intact";
    for (uint32_t i = 0; next.header->primary.blk_list_host[i] != 0; ++i) {
        for (uint32_t j = 0; before.primary.blk_list_host[j] != 0; ++j)
            EXPECT_NE(next.header->primary.blk_list_host[i], before.primary.blk_list_host[j]) << i << " " << j;
        EXPECT_NE(next.header->primary.blk_list_host[i], before.header.addr_host) << i;
    }

    // Given back, the old medium's picture goes at the next read.
    EXPECT_EQ(release(sd_object(1)), 0u);
    EXPECT_EQ(release(sd_object(2)), 0u);
    ASSERT_EQ(get(sd_object(2), FILE_IMG_THM).result, 0u);
    EXPECT_EQ(file_img_FindCache(sd_object(1)), nullptr);
    EXPECT_FALSE(file_img_IsRestartPending());
    EXPECT_EQ(release(sd_object(2)), 0u);
}

// The pictures held across a media change are the old medium's: a read of the same object
// number on the medium now in the slot is not answered with them - not when its file is
// another one by now, not when the new medium has no file of that number, and not for a
// movie's thumbnail - and once given back each object reads from the card as it is.
TEST_F(ImageRead, APictureHeldAcrossAMediaChangeIsNotServedForTheNewMediumsObject) {
    FILE_REQUIRE_MTOOLS();
    if (!tools()) GTEST_SKIP() << "cjpeg and exiftool are needed (scripts/setup.sh)";
    Bytes old_picture = camera_file("o1", 640, 480, false);
    Bytes new_picture = camera_file("n1", 320, 240, false, 70);
    Bytes old_thm = stlfix::make_jpeg("o-thm", 160, 120, 75);
    Bytes new_thm = stlfix::make_jpeg("n-thm", 160, 120, 40);
    for (const Bytes* b : {&old_picture, &new_picture, &old_thm, &new_thm}) ASSERT_FALSE(b->empty());
    const char* kMovieThm = "MP_ROOT/100ANV01/MAH00001.THM";
    boot("img-held-other", CardKind::Sd,
         {{dcf_path(1), old_picture}, {dcf_path(2), old_picture}, {"MP_ROOT/100ANV01/MAH00001.MP4", 4096},
          {kMovieThm, old_thm}});
    if (HasFatalFailure()) return;
    start_cache();
    if (HasFatalFailure()) return;
    const uint32_t movie = FILE_CTRL_OBJ_MOVIE | sd_object(1);
    auto ask = [](uint32_t object, uint32_t parts, bool thumbnail) {
        int before = Done<FileCtrlImageDone>::count.load();
        FileCtrlGetImageReq req{object, parts, Done<FileCtrlImageDone>::callback};
        uint32_t id = 0;
        int32_t posted = thumbnail ? FILE_CTRL_GetMp4ThmImage(&req, &id) : FILE_CTRL_GetImage(&req, &id);
        if (posted != 0 || !wait_count(Done<FileCtrlImageDone>::count, before + 1)) return FileCtrlImageDone{nullptr, 0, 0xDEAD};
        return Done<FileCtrlImageDone>::record;
    };
    struct Held {
        const char* what;
        uint32_t object;
        uint32_t parts;
        bool thumbnail;      // asked as a movie's thumbnail
        const Bytes* after;  // its primary on the new medium, or none
    };
    const Held held[] = {
        {"a picture replaced by another", sd_object(1), FILE_IMG_THM | FILE_IMG_PRI, false, &new_picture},
        {"a picture whose file is gone", sd_object(2), FILE_IMG_THM | FILE_IMG_PRI, false, nullptr},
        {"a movie's thumbnail replaced by another", movie, FILE_IMG_PRI, true, &new_thm},
    };
    for (const Held& h : held) {
        FileCtrlImageDone got = ask(h.object, h.parts, h.thumbnail);
        ASSERT_EQ(got.result, 0u) << h.what;
        ASSERT_NE(got.header, nullptr) << h.what;
    }
    // A kept shot that lies on no medium, held as well: no media change makes it another.
    constexpr uint32_t kKept = (3u << FILE_CTRL_OBJ_FOLDER_SHIFT) | 1;
    CacheHeader* kept = nullptr;
    ASSERT_EQ(file_img_NewCacheHeader(&kept, kKept, false), 0u);
    file_img_MarkThm(kept);
    ASSERT_EQ(file_img_RegisterCache(kKept, kept), 0u);
    ASSERT_EQ(ask(kKept, FILE_IMG_THM, false).header, kept);

    // The card is changed for one whose first picture and movie thumbnail are others and
    // which has no second picture.
    std::string out;
    for (auto [bytes, card_path] : {std::pair{&new_picture, dcf_path(1)}, std::pair{&new_thm, std::string(kMovieThm)}}) {
        std::string host = image_ + ".new";
        std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
        ASSERT_EQ(fsystest::run(fsystest::mtools(image_) + "mcopy -o " + host + " x:/" + card_path, &out), 0) << out;
        std::filesystem::remove(host);
    }
    ASSERT_EQ(fsystest::run(fsystest::mtools(image_) + "mdel x:/" + dcf_path(2), &out), 0) << out;
    change_sd_medium();
    if (HasFatalFailure()) return;

    for (const Held& h : held) {
        FileCtrlImageDone again = ask(h.object, h.parts, h.thumbnail);
        EXPECT_NE(again.result, 0u) << h.what << ": the old medium's picture is no answer";
        EXPECT_NE(again.result, 0xDEADu) << h.what << ": answered";
        // Not available while it is held, rather than the busy answer (16) a reader asks
        // again: the client that holds the old picture may be the one waiting for this read.
        EXPECT_EQ(again.result, FILE_CTRL_ERR_UNSUPPORTED) << h.what;
        EXPECT_EQ(again.header, nullptr) << h.what;
        EXPECT_EQ(use_count(h.object), 1) << h.what << ": the client's hold is as it was";
        const CacheEntry* e = file_img_FindCache(h.object);
        ASSERT_NE(e, nullptr) << h.what;
        EXPECT_EQ(e->ReadUseCnt, 0) << h.what;
    }
    FileCtrlImageDone still_kept = ask(kKept, FILE_IMG_THM, false);
    EXPECT_EQ(still_kept.result, 0u) << "the kept shot is still itself";
    EXPECT_EQ(still_kept.header, kept);
    EXPECT_EQ(use_count(kKept), 2);
    for (const Held& h : held) EXPECT_EQ(release(h.object), 0u) << h.what;
    EXPECT_EQ(release(kKept), 0u);
    EXPECT_EQ(release(kKept), 0u);
    for (const Held& h : held) {
        FileCtrlImageDone fresh = ask(h.object, h.parts, h.thumbnail);
        if (h.after == nullptr) {
            EXPECT_NE(fresh.result, 0u) << h.what;
            EXPECT_EQ(fresh.header, nullptr) << h.what;
            continue;
        }
        ASSERT_EQ(fresh.result, 0u) << h.what;
        ASSERT_NE(fresh.header, nullptr) << h.what;
        EXPECT_EQ(area_bytes(fresh.header->primary.blk_list_host, 0, fresh.header->primary.size), *h.after) << h.what;
        EXPECT_EQ(release(h.object), 0u) << h.what;
    }
    EXPECT_FALSE(file_img_IsRestartPending());
}

TEST_F(ImageRead, AStereoMpoGivesItsSecondImageAfterTheHeaderAndTheSecondThumbnail) {
    FILE_REQUIRE_MTOOLS();
    if (!tools()) GTEST_SKIP() << "cjpeg and exiftool are needed (scripts/setup.sh)";
    Bytes left = stlfix::make_jpeg("left", 640, 480);
    Bytes right = stlfix::make_jpeg("right", 640, 480, 80);
    ASSERT_FALSE(left.empty());
    ASSERT_FALSE(right.empty());
    stlfix::Mpo mpo = stlfix::build_mpo(left, right, 0x20020002, 0x00020002);
    boot("img-mpo", CardKind::Sd, {{"DCIM/100VXDCF/DSC00001.MPO", mpo.file}});
    if (HasFatalFailure()) return;
    start_cache();
    if (HasFatalFailure()) return;
    FileCtrlImageDone done = get(sd_object(1), FILE_IMG_THM | FILE_IMG_PRI_R);
    ASSERT_EQ(done.result, 0u);
    const CacheHeader& h = *done.header;
    EXPECT_EQ(h.cache_type, FILE_IMG_THM | FILE_IMG_THM_R | FILE_IMG_PRI_R);
    EXPECT_EQ(h.parse_data.pri_img_mp[0].offset, mpo.second);
    EXPECT_EQ(h.parse_data.pri_img_mp[0].width, 640);
    Bytes second(mpo.file.begin() + mpo.second, mpo.file.end());
    EXPECT_EQ(area_bytes(h.primary_r.blk_list_host, h.primary_r.offset, h.primary_r.size), second);
    // The second image's thumbnail read borrowed a block and gave it back.
    EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_MEMORY), block_list_.size() - 1 - (second.size() + MiB - 1) / MiB)
        << "header and second primary only";
    // The first image's primary is what is still missing: only it is read now.
    FileCtrlImageDone first = get(sd_object(1), FILE_IMG_PRI);
    ASSERT_EQ(first.result, 0u);
    EXPECT_EQ(first.header, done.header);
    EXPECT_EQ(area_bytes(h.primary.blk_list_host, 0, h.primary.size), Bytes(mpo.file.begin(), mpo.file.begin() + mpo.second));
    EXPECT_EQ(use_count(sd_object(1)), 2);
}

class ReadAhead : public ImageRead {
protected:
    void boot_five() {
        std::vector<SeedFile> files;
        for (uint32_t i = 1; i <= 5; ++i) {
            Bytes p = camera_file("a" + std::to_string(i), 480, 320, false);
            ASSERT_FALSE(p.empty());
            files.push_back({dcf_path(i), p});
        }
        boot("img-ahead", CardKind::Sd, files);
        if (HasFatalFailure()) return;
        start_cache();
    }
    uint32_t ahead(int32_t (*call)(const FileCtrlCacheAheadReq*, uint32_t*), uint32_t value) {
        int before = Done<FileCtrlDone>::count.load();
        FileCtrlCacheAheadReq req{value, Done<FileCtrlDone>::callback};
        uint32_t id = 0;
        if (call(&req, &id) != 0 || !wait_count(Done<FileCtrlDone>::count, before + 1)) return 0xDEAD;
        return Done<FileCtrlDone>::record.result;
    }
    uint32_t current() {
        uint32_t object = 0;
        FILE_CTRL_GetCurrentObjectID(1, &object);
        return object;
    }
    // Makes file `file` of the folder the current object.
    void play(uint32_t file) {
        int32_t step = int32_t(file) - int32_t(current() & FILE_CTRL_OBJ_FILE_MASK);
        if (step == 0) return;
        int before = Done<FileCtrlObjectDone>::count.load();
        FileCtrlStepReq req{step, Done<FileCtrlObjectDone>::callback};
        uint32_t id = 0;
        ASSERT_EQ(FILE_CTRL_AssignPlayObject(&req, &id), 0);
        ASSERT_TRUE(wait_count(Done<FileCtrlObjectDone>::count, before + 1));
        ASSERT_EQ(current(), sd_object(file));
    }
    // Read-ahead starts right after the answer that set it off: a moment for it to begin.
    bool ahead_over() {
        sys::sleep_ns(100 * 1000000ll);
        return wait_until_ms([] { return file_ctrl_GetSubStatus() == FILE_SUB_IDLE && file_img_ReadAheadId() == 0; });
    }
};

TEST_F(ReadAhead, TheObjectsAroundTheCurrentOneAreReadWithoutHolds) {
    FILE_REQUIRE_MTOOLS();
    if (!tools()) GTEST_SKIP() << "cjpeg and exiftool are needed (scripts/setup.sh)";
    boot_five();
    if (HasFatalFailure()) return;
    EXPECT_EQ(ahead(FILE_CTRL_SetCacheAheadType, 3), uint32_t(FILE_CTRL_ERR_PARAM));
    EXPECT_EQ(ahead(FILE_CTRL_SetCacheAheadType, FILE_IMG_THM), 0u);
    EXPECT_EQ(ahead(FILE_CTRL_SetCacheAhead, 1), 0u);
    play(3);
    if (HasFatalFailure()) return;
    uint32_t cur = current();
    ASSERT_EQ(get(cur, FILE_IMG_THM).result, 0u);
    ASSERT_TRUE(ahead_over());
    // The five objects from two before the current one.
    for (uint32_t i = 1; i <= 5; ++i) {
        CacheEntry* e = file_img_FindCache(sd_object(i));
        ASSERT_NE(e, nullptr) << i;
        EXPECT_EQ(e->header->cache_type & FILE_IMG_THM, FILE_IMG_THM) << i;
        EXPECT_EQ(e->UseCount, sd_object(i) == cur ? 1 : 0) << i;
        EXPECT_EQ(e->ReadUseCnt, 0) << i;
    }
}

TEST_F(ReadAhead, NearestFirstAndNothingNearerIsPushedOutForAFartherOne) {
    FILE_REQUIRE_MTOOLS();
    if (!tools()) GTEST_SKIP() << "cjpeg and exiftool are needed (scripts/setup.sh)";
    std::vector<SeedFile> files;
    for (uint32_t i = 1; i <= 5; ++i) {
        Bytes p = camera_file("n" + std::to_string(i), 480, 320, false);
        ASSERT_FALSE(p.empty());
        files.push_back({dcf_path(i), p});
    }
    boot("img-ahead-near", CardKind::Sd, files);
    if (HasFatalFailure()) return;
    // Header blocks for three pictures.
    start_cache(16, 3);
    if (HasFatalFailure()) return;
    EXPECT_EQ(ahead(FILE_CTRL_SetCacheAheadType, FILE_IMG_THM), 0u);
    EXPECT_EQ(ahead(FILE_CTRL_SetCacheAhead, 1), 0u);
    play(3);
    if (HasFatalFailure()) return;
    ASSERT_EQ(get(sd_object(3), FILE_IMG_THM).result, 0u);
    ASSERT_TRUE(ahead_over());
    // Both neighbours came first; the next ones, two away, found nothing farther to evict.
    for (uint32_t i : {2u, 3u, 4u}) EXPECT_NE(file_img_FindCache(sd_object(i)), nullptr) << i;
    for (uint32_t i : {1u, 5u}) EXPECT_EQ(file_img_FindCache(sd_object(i)), nullptr) << i;
    EXPECT_EQ(use_count(sd_object(3)), 1);
    EXPECT_EQ(use_count(sd_object(2)), 0);
}

TEST_F(ReadAhead, SwitchedOffNothingButTheAskedPictureIsRead) {
    FILE_REQUIRE_MTOOLS();
    if (!tools()) GTEST_SKIP() << "cjpeg and exiftool are needed (scripts/setup.sh)";
    boot_five();
    if (HasFatalFailure()) return;
    EXPECT_EQ(ahead(FILE_CTRL_SetCacheAhead, 0), 0u);
    uint32_t cur = current();
    ASSERT_EQ(get(cur, FILE_IMG_THM).result, 0u);
    ASSERT_TRUE(ahead_over());
    EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_CACHE), 1u);
}

TEST_F(ReadAhead, AClientRequestDuringReadAheadIsAnsweredAfterIt) {
    FILE_REQUIRE_MTOOLS();
    if (!tools()) GTEST_SKIP() << "cjpeg and exiftool are needed (scripts/setup.sh)";
    boot_five();
    if (HasFatalFailure()) return;
    EXPECT_EQ(ahead(FILE_CTRL_SetCacheAhead, 1), 0u);
    EXPECT_EQ(ahead(FILE_CTRL_SetCacheAheadType, FILE_IMG_PRI), 0u);
    uint32_t cur = current();
    ASSERT_EQ(get(cur, FILE_IMG_THM).result, 0u);
    // At once, while read-ahead runs: every one of these is answered.
    uint32_t other = cur == sd_object(1) ? sd_object(5) : sd_object(1);
    FileCtrlImageDone done = get(other, FILE_IMG_THM | FILE_IMG_PRI);
    EXPECT_EQ(done.result, 0u);
    ASSERT_TRUE(ahead_over());
    EXPECT_EQ(use_count(other), 1);
    EXPECT_EQ(release(other), 0u);
    EXPECT_EQ(release(cur), 0u);
}

}  // namespace

namespace {

// The console's answer to one "testcmd filesrv" line.
class DebugMenu : public ReadAhead {
protected:
    void serve() { start_test_fifo_task(); }
    // What the command printed.
    std::string send(const std::string& args) {
        std::fflush(stdout);
        ::testing::internal::CaptureStdout();
        std::string answer = sim::testcmd_send(sys::host_path("/tmp/test_fifo"), "filesrv", args);
        sys::sleep_ns(20 * 1000000ll);
        std::fflush(stdout);
        std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(answer, "") << args;
        return out;
    }
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST_F(DebugMenu, AheadChoosesTheKindAndTheCacheDumpsShowWhatIsHeld) {
    FILE_REQUIRE_MTOOLS();
    if (!tools()) GTEST_SKIP() << "cjpeg and exiftool are needed (scripts/setup.sh)";
    boot_five();
    if (HasFatalFailure()) return;
    play(3);
    if (HasFatalFailure()) return;
    serve();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(has(send("zz"), "ahead               : Ahead\n"));
    // Read-ahead starts off and for screennails: the console switches it on for thumbnails.
    send("ahead,thm");
    send("ahead,enable");
    uint32_t cur = current();
    ASSERT_EQ(get(cur, FILE_IMG_THM).result, 0u);
    ASSERT_TRUE(ahead_over());
    for (uint32_t i = 1; i <= 5; ++i) {
        CacheEntry* e = file_img_FindCache(sd_object(i));
        ASSERT_NE(e, nullptr) << i;
        EXPECT_EQ(e->header->cache_type, FILE_IMG_THM) << i;
    }

    std::string counts = send("cache,chk");
    EXPECT_TRUE(has(counts, "small memory block = 11\n")) << counts;
    EXPECT_TRUE(has(counts, "cache memory block = 5\n")) << counts;

    std::string table = send("cache,ls");
    EXPECT_TRUE(has(table, "No. Address     ObjectNo.   UseCount    ReadUseCnt  Cache Types\r\n")) << table;
    const CacheEntry* first = file_img_FindCache(sd_object(1));
    char line[96];
    std::snprintf(line, sizeof line, "  0 0x%08X  100-0001    %-11u 0           THM\r\n",
                  unsigned(file_img_HostWord(first->header)), unsigned(first->UseCount));
    EXPECT_TRUE(has(table, line)) << table;

    std::string one = send("cache,ls,0");
    EXPECT_TRUE(has(one, "- Cache Header {\n")) << one;
    EXPECT_TRUE(has(one, "( 100-0001 )\n")) << one;
    EXPECT_TRUE(has(one, "- parse_data {\n")) << one;
    std::snprintf(line, sizeof line, "  size           = 0x%08x", unsigned(first->header->header.size));
    EXPECT_TRUE(has(one, line)) << one;

    std::string keys = send("cache,key,cache");
    EXPECT_TRUE(has(keys, "--cache list--\n0x08190001 / 1 100 0001 \n")) << keys;
    EXPECT_TRUE(has(keys, "( ALL )\n5\n")) << keys;

    // Thumbnails only: each cache holds its header block and nothing else.
    std::string blocks = send("cache,cachemem");
    std::snprintf(line, sizeof line, "--memory list--\n( HEADER )\n0x%08X\n( SCN )\n( PRI )\n",
                  unsigned(first->header->header.addr_host));
    EXPECT_TRUE(has(blocks, line)) << blocks;
    EXPECT_TRUE(has(blocks, "( ALL )\n5\n")) << blocks;
    std::string smalls = send("cache,cachesmem");
    std::snprintf(line, sizeof line, "--small memory list--\n0x%08X\n", unsigned(file_img_HostWord(first->header)));
    EXPECT_TRUE(has(smalls, line)) << smalls;
    EXPECT_TRUE(has(smalls, "( ALL )\n0\n")) << smalls;

    // Switched off again, a picture asked for is read alone.
    send("ahead,disable");
    EXPECT_EQ(release(cur), 0u);
    EXPECT_EQ(use_count(cur), 0);
    EXPECT_TRUE(has(send("cache,ls,9"), "no cache 9\r\n"));
}


// The commands with fixed objects reach folder 100's files 1 to 3 of drive 0: protection
// through a list and drive-wide, rotation of a read image, a print order, the folder deleted.
TEST_F(DebugMenu, TheFixedObjectCommandsServeFolder100OfDriveZero) {
    FILE_REQUIRE_MTOOLS();
    if (!tools()) GTEST_SKIP() << "cjpeg and exiftool are needed (scripts/setup.sh)";
    std::vector<SeedFile> files;
    for (uint32_t i = 1; i <= 3; ++i) files.push_back({dcf_path(i), camera_file("f" + std::to_string(i), 320, 240, false)});
    boot("dbg-fixed", CardKind::Vx, files);
    if (HasFatalFailure()) return;
    start_cache();
    serve();
    if (HasFatalFailure()) return;
    auto protect = [](uint16_t file) {
        DfmObjectId o{100, file, 0};
        uint8_t p = 9;
        DFM_ObjGetObjectProtect(&o, &p);
        return p;
    };

    std::string help = send("zz");
    size_t rows = 0;
    for (size_t at = help.find("*** Help ***\n"); at != std::string::npos && (at = help.find(": ", at)) != std::string::npos; at += 2)
        ++rows;
    EXPECT_EQ(rows, 53u) << help;
    for (const char* row : {"attr                : Set Attribute\n", "delete              : Delete Image\n",
                            "dpof                : Set Dpof\n", "getmp4thm           : Get Mp4 Thumbnail\n",
                            "recmp4thm           : Rec Mp4 Thumbnail\n", "rotate              : Set Rotate\n"})
        EXPECT_TRUE(has(help, row)) << row;

    std::string listed = send("attr,0,1");
    for (const char* step : {"file_ctrl_ListOperation(0x04190001) ret = 0x00000000", "(0x04190003) ret = 0x00000000",
                             "\n Start AttributeCB\n   ret = 0x00000000"})
        EXPECT_TRUE(has(listed, step)) << listed;
    for (uint16_t f = 1; f <= 3; ++f) EXPECT_EQ(protect(f), 1) << f;
    EXPECT_TRUE(has(send("attr,1,0"), "\n Start AttributeCB\n   ret = 0x00000000"));
    for (uint16_t f = 1; f <= 3; ++f) EXPECT_EQ(protect(f), 0) << f;

    // Turning right is rotation 2; an image never read cannot turn (14).
    std::string unread = send("rotate,1");
    EXPECT_TRUE(has(unread, "\n DebugRotate mode1 = 2")) << unread;
    EXPECT_TRUE(has(unread, "\n Start RotateCB\n   ret = 0x0000000e")) << unread;
    send("read,pri,100,1");
    EXPECT_TRUE(has(send("rotate,1"), "\n Start RotateCB\n   ret = 0x00000000"));
    send("read,freeall,100,1");

    std::string added = send("dpof,9,1");
    EXPECT_TRUE(has(added, "DFM_DpofListOperation(1) ret = 0x001d0000, jobs = 1")) << added;
    EXPECT_TRUE(has(send("dpof,1"), "\n Start DpofCB\n   ret = 0x00000000"));
    std::string out;
    ASSERT_EQ(fsystest::run(fsystest::mtools(image_) + "mtype x:/MISC/AUTPRINT.MRK", &out), 0) << out;
    EXPECT_TRUE(has(out, "100VXDCF/DSC00001.JPG")) << out;

    // The console's print-order list outlives the camera's start: the job goes again.
    std::string removed = send("dpof,9,2");
    EXPECT_TRUE(has(removed, "DFM_DpofListOperation(2) ret = 0x001d0000, jobs = 0")) << removed;

    std::string deleted = send("delete,2,100");
    EXPECT_TRUE(has(deleted, "\n Start DeleteCB\n   ret = 0x00000000")) << deleted;
    ASSERT_NE(fsystest::run(fsystest::mtools(image_) + "mdir -b x:/DCIM/100VXDCF/DSC00001.JPG", &out), 0) << out;
}

}  // namespace

namespace {

// Answers of get-image in the order they come.
struct MediaTimeAnswers {
    static inline FileCtrlImageDone record[4]{};
    static inline std::atomic<int> count{0};
    static void callback(const void* r) {
        int at = count.load();
        if (at < 4) record[at] = *static_cast<const FileCtrlImageDone*>(r);
        count.fetch_add(1);
    }
};

TEST_F(ImageRead, WhileTheMediaAreProcessedOnlyWhatNoMediumHoldsIsServedAndOnlyFromTheCache) {
    FILE_REQUIRE_MTOOLS();
    if (!tools()) GTEST_SKIP() << "cjpeg and exiftool are needed (scripts/setup.sh)";
    Bytes file = camera_file("media", 640, 480, false);
    ASSERT_FALSE(file.empty());
    boot("img-media", CardKind::Sd, {{dcf_path(1), file}});
    if (HasFatalFailure()) return;
    start_cache();
    if (HasFatalFailure()) return;
    ASSERT_EQ(get(sd_object(1), FILE_IMG_THM).result, 0u);
    EXPECT_EQ(release(sd_object(1)), 0u);
    // A cache of an object that lies on no medium, as the server's idle task could leave it.
    constexpr uint32_t kNoMedium = (100u << FILE_CTRL_OBJ_FOLDER_SHIFT) | 9;
    CacheHeader* held = nullptr;
    ASSERT_EQ(file_img_NewCacheHeader(&held, kNoMedium, false), 0u);
    file_img_MarkThm(held);
    ASSERT_EQ(file_img_RegisterCache(kNoMedium, held), 0u);

    // The card seen going and coming back; the reads come while the server remounts it.
    FileCtrlDetectMediaReq gone{1, 0, 0};
    FileCtrlDetectMediaReq back{1, 1, 0};
    const FileCtrlGetImageReq asks[] = {
        {kNoMedium, FILE_IMG_THM, MediaTimeAnswers::callback},   // held: served
        {kNoMedium, FILE_IMG_PRI, MediaTimeAnswers::callback},   // not held: no read now
        {sd_object(1), FILE_IMG_THM, MediaTimeAnswers::callback},  // on the card, though cached
    };
    uint32_t id = 0;
    MediaTimeAnswers::count = 0;
    ASSERT_EQ(FILE_CTRL_DetectMedia(&gone, &id), 0);
    ASSERT_EQ(FILE_CTRL_DetectMedia(&back, &id), 0);
    for (const FileCtrlGetImageReq& a : asks) ASSERT_EQ(FILE_CTRL_GetImage(&a, &id), 0);
    ASSERT_TRUE(wait_count(MediaTimeAnswers::count, 3));
    EXPECT_TRUE(settled());
    EXPECT_EQ(MediaTimeAnswers::record[0].result, 0u);
    EXPECT_EQ(MediaTimeAnswers::record[0].header, held);
    EXPECT_EQ(MediaTimeAnswers::record[1].result, FILE_CTRL_ERR_UNSUPPORTED);
    EXPECT_EQ(MediaTimeAnswers::record[1].header, nullptr);
    EXPECT_EQ(MediaTimeAnswers::record[2].result, FILE_CTRL_ERR_UNSUPPORTED);
    EXPECT_EQ(MediaTimeAnswers::record[2].header, nullptr);
    // The one answer served holds the object; the refused ones leave no hold and no work.
    EXPECT_EQ(use_count(kNoMedium), 1);
    const CacheEntry* e = file_img_FindCache(kNoMedium);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ReadUseCnt, 0);
    EXPECT_EQ(held->cache_type, FILE_IMG_THM) << "nothing was read into it";
    EXPECT_EQ(release(kNoMedium), 0u);
}

// A kept shot that no card holds (its number has no drive bits) has no file: outside media
// processing too, a cache of it answers for what it holds, and what it does not hold is
// refused without a read and without a hold.
TEST_F(ImageRead, AnObjectOnNoMediumIsServedFromItsCacheAndRefusedWithoutIt) {
    FILE_REQUIRE_MTOOLS();
    boot("img-kept", CardKind::Sd, {});
    if (HasFatalFailure()) return;
    start_cache();
    if (HasFatalFailure()) return;
    constexpr uint32_t kKept = (3u << FILE_CTRL_OBJ_FOLDER_SHIFT) | 1;
    constexpr uint32_t kOther = (3u << FILE_CTRL_OBJ_FOLDER_SHIFT) | 2;
    // The first read after the mount takes the caches of the media change away.
    EXPECT_NE(get(kKept, FILE_IMG_THM).result, 0u) << "nothing cached yet";
    CacheHeader* held = nullptr;
    ASSERT_EQ(file_img_NewCacheHeader(&held, kKept, false), 0u);
    file_img_MarkThm(held);
    ASSERT_EQ(file_img_RegisterCache(kKept, held), 0u);

    FileCtrlImageDone served = get(kKept, FILE_IMG_THM);
    EXPECT_EQ(served.result, 0u);
    EXPECT_EQ(served.header, held);
    EXPECT_EQ(use_count(kKept), 1);
    for (auto [object, parts] : {std::pair{kKept, uint32_t(FILE_IMG_PRI)}, std::pair{kKept, uint32_t(FILE_IMG_THM | FILE_IMG_SCN)},
                                 std::pair{kOther, uint32_t(FILE_IMG_THM)}}) {
        FileCtrlImageDone refused = get(object, parts);
        EXPECT_NE(refused.result, 0u) << std::hex << object << " parts " << parts;
        EXPECT_NE(refused.result, 0xDEADu) << "answered";
        EXPECT_EQ(refused.header, nullptr);
    }
    EXPECT_TRUE(settled());
    EXPECT_EQ(use_count(kKept), 1) << "the refusals leave no hold";
    const CacheEntry* e = file_img_FindCache(kKept);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ReadUseCnt, 0);
    EXPECT_EQ(held->cache_type, FILE_IMG_THM) << "nothing was read into it";
    EXPECT_EQ(release(kKept), 0u);
}

// ---- rotation of pictures that were read ------------------------------------------------------

// A camera picture with orientation tags in both IFDs, its Exif in the byte order asked.
Bytes oriented_file(const std::string& name, bool little_endian) {
    Bytes main = stlfix::make_jpeg(name, 320, 240, 85);
    if (main.empty() || stlfix::make_jpeg(name + "-thumb", 160, 120, 75).empty()) return {};
    std::string path = stlfix::temp_dir() + "/" + name + ".jpg";
    stlfix::write_file(path, main);
    std::string order = little_endian ? "II" : "MM";
    if (stlfix::run("exiftool -q -overwrite_original -ExifByteOrder=" + order +
                    " -Make=Maker -IFD0:Orientation#=1 -IFD1:Orientation#=1 '-ThumbnailImage<=" + stlfix::temp_dir() +
                    "/" + name + "-thumb.jpg' '" + path + "'") != 0) {
        return {};
    }
    return stlfix::read_file(path);
}

// A QRW file: a bare little-endian TIFF with an orientation tag, padded to 4 KiB.
Bytes qrw_file() {
    stlfix::Ifd ifd0;
    ifd0.tags = {stlfix::ascii_tag(0x010f, "Maker"), stlfix::short_tag(0x0112, {1})};
    Bytes raw = stlfix::build_tiff(true, {ifd0});
    raw.resize(0x1000, 0x5A);
    return raw;
}

// The positions where two byte strings differ.
std::vector<size_t> differences(const Bytes& a, const Bytes& b) {
    std::vector<size_t> at;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) at.push_back(i);
    return at;
}

class ImageRotate : public ImageRead {
protected:
    // Sectors of the card image as the host reads it.
    std::vector<uint8_t> card_sectors(uint32_t first, uint32_t count) {
        std::vector<uint8_t> out(size_t(count) * 512);
        FILE* f = std::fopen(image_.c_str(), "rb");
        if (f == nullptr) return {};
        bool ok = std::fseek(f, long(first) * 512, SEEK_SET) == 0 && std::fread(out.data(), 1, out.size(), f) == out.size();
        std::fclose(f);
        return ok ? out : std::vector<uint8_t>{};
    }
    uint32_t rotate(uint32_t object, uint32_t rotation) {
        int before = Done<FileCtrlDone>::count.load();
        FileCtrlRotationReq req{object, rotation, Done<FileCtrlDone>::callback};
        uint32_t id = 0;
        if (FILE_CTRL_UpdateImageRotation(&req, &id) != 0 || !wait_count(Done<FileCtrlDone>::count, before + 1)) {
            return 0xDEAD;
        }
        EXPECT_EQ(Done<FileCtrlDone>::record.id, id);
        return Done<FileCtrlDone>::record.result;
    }
    std::string orientations(const std::string& card_path) {
        Bytes file = card_file(card_path);
        std::string host = stlfix::temp_dir() + "/orient.jpg";
        stlfix::write_file(host, file);
        return stlfix::exiftool_json(host, "-IFD0:Orientation -IFD1:Orientation -n");
    }
};

TEST_F(ImageRotate, TheOrientationTagsChangeInTheExifByteOrderAndNoOtherByte) {
    FILE_REQUIRE_MTOOLS();
    if (!tools()) GTEST_SKIP() << "cjpeg and exiftool are needed (scripts/setup.sh)";
    Bytes big = oriented_file("rot-mm", false);
    Bytes little = oriented_file("rot-ii", true);
    ASSERT_FALSE(big.empty());
    ASSERT_FALSE(little.empty());
    boot("img-rotate", CardKind::Sd, {{dcf_path(1), big}, {dcf_path(2), little}, {dcf_path(3), big}});
    if (HasFatalFailure()) return;
    start_cache();
    if (HasFatalFailure()) return;
    EXPECT_EQ(rotate(sd_object(1), 2), 14u) << "never read: no header to take the offsets from";
    ASSERT_EQ(get(sd_object(1), FILE_IMG_THM).result, 0u);
    ASSERT_EQ(get(sd_object(2), FILE_IMG_THM).result, 0u);

    EXPECT_EQ(rotate(sd_object(1), 2), 0u);
    Bytes after = card_file(dcf_path(1));
    ASSERT_EQ(after.size(), big.size());
    std::vector<size_t> changed = differences(big, after);
    ASSERT_EQ(changed.size(), 2u) << "one byte of each of the two tags";
    for (size_t at : changed) {
        EXPECT_EQ(after[at - 1], 0x00) << at;
        EXPECT_EQ(after[at], 0x06) << at;
    }
    EXPECT_EQ(rotate(sd_object(2), 2), 0u);
    Bytes after_ii = card_file(dcf_path(2));
    changed = differences(little, after_ii);
    ASSERT_EQ(changed.size(), 2u);
    for (size_t at : changed) {
        EXPECT_EQ(after_ii[at], 0x06) << at;
        EXPECT_EQ(after_ii[at + 1], 0x00) << at;
    }

    struct Case {
        uint32_t rotation;
        const char* orientation;
    };
    for (Case c : {Case{8, "8"}, Case{4, "3"}, Case{0, "1"}, Case{0x102, "6"}}) {
        EXPECT_EQ(rotate(sd_object(1), c.rotation), 0u) << c.rotation;
        std::string json = orientations(dcf_path(1));
        EXPECT_EQ(stlfix::json_value(json, "Orientation"), c.orientation) << c.rotation << json;
    }
    EXPECT_EQ(card_file(dcf_path(3)), big) << "another object stays as it was";
}

TEST_F(ImageRotate, AProtectedPictureIsRotatedAndEndsReadOnlyWithItsRawFile) {
    FILE_REQUIRE_MTOOLS();
    if (!tools()) GTEST_SKIP() << "cjpeg and exiftool are needed (scripts/setup.sh)";
    Bytes big = oriented_file("rot-ro", false);
    ASSERT_FALSE(big.empty());
    Bytes raw = qrw_file();
    boot("img-rotate-ro", CardKind::Sd,
         {read_only({dcf_path(1), big}), {"DCIM/100VXDCF/DSC00001.QRW", raw}, {"DCIM/100VXDCF/DSC00002.QRW", raw}});
    if (HasFatalFailure()) return;
    start_cache();
    if (HasFatalFailure()) return;
    ASSERT_EQ(get(sd_object(1), FILE_IMG_THM).result, 0u);
    EXPECT_EQ(rotate(sd_object(1), 8), 0u);
    EXPECT_NE(attributes(dcf_path(1)).find('R'), std::string::npos) << "read-only again";
    std::vector<size_t> changed = differences(big, card_file(dcf_path(1)));
    EXPECT_EQ(changed.size(), 2u);
    Bytes raw_after = card_file("DCIM/100VXDCF/DSC00001.QRW");
    changed = differences(raw, raw_after);
    ASSERT_EQ(changed.size(), 1u) << "the raw file's one tag, in its own (little-endian) order";
    EXPECT_EQ(raw_after[changed[0]], 8);

    // A write that fails after the attribute was cleared still ends read-only, and the
    // picture keeps its bytes.
    Bytes before = card_file(dcf_path(1));
    std::vector<uint8_t> boot = card_sectors(0, 1);
    ASSERT_EQ(boot.size(), 512u);
    uint32_t fat = uint32_t(boot[22] | boot[23] << 8);
    uint32_t data_start = uint32_t(boot[14] | boot[15] << 8) + boot[16] * fat + uint32_t(boot[17] | boot[18] << 8) * 32 / 512;
    sim::cardslot_fail(CardKind::Sd, true, data_start, 0x1000000, false, false);
    EXPECT_NE(rotate(sd_object(1), 2), 0u);
    sim::cardslot_clear_faults(CardKind::Sd);
    EXPECT_NE(attributes(dcf_path(1)).find('R'), std::string::npos) << "protected again after the failure";
    EXPECT_EQ(card_file(dcf_path(1)), before);

    // A raw-only object is rotated through its own cached header.
    FileCtrlImageDone raw_read = get(sd_object(2), FILE_IMG_THM);
    if (raw_read.header == nullptr) GTEST_SKIP() << "the raw-only object was not read: " << raw_read.result;
    EXPECT_EQ(rotate(sd_object(2), 2), 0u);
    raw_after = card_file("DCIM/100VXDCF/DSC00002.QRW");
    changed = differences(raw, raw_after);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(raw_after[changed[0]], 6);
}

}  // namespace

namespace {

uint32_t sd_movie(uint32_t file) {
    return FILE_CTRL_OBJ_MOVIE | FILE_CTRL_OBJ_DRIVE1 | (100u << FILE_CTRL_OBJ_FOLDER_SHIFT) | file;
}

}  // namespace

// Request 42: an MP4 movie's thumbnail file beside it is read as a picture; asked again it
// comes from the cache, given back it goes; a movie without a thumbnail file answers a failure and leaves no
// cache behind; a still's number is refused at once.
TEST_F(ImageRead, AMoviesThumbnailFileIsReadAsAPictureOfItsOwn) {
    FILE_REQUIRE_MTOOLS();
    if (!tools()) GTEST_SKIP() << "cjpeg and exiftool are needed (scripts/setup.sh)";
    Bytes thm = stlfix::make_jpeg("movie-thm", 160, 120, 75);
    ASSERT_FALSE(thm.empty());
    boot("img-movie-thm", CardKind::Sd,
         {{"MP_ROOT/100ANV01/MAH00001.MP4", 4096}, {"MP_ROOT/100ANV01/MAH00001.THM", thm},
          {"MP_ROOT/100ANV01/MAH00002.MP4", 4096}});
    if (HasFatalFailure()) return;
    start_cache();
    if (HasFatalFailure()) return;
    auto get_thm = [](uint32_t object, uint32_t parts) {
        int before = Done<FileCtrlImageDone>::count.load();
        FileCtrlGetImageReq req{object, parts, Done<FileCtrlImageDone>::callback};
        uint32_t id = 0;
        if (FILE_CTRL_GetMp4ThmImage(&req, &id) != 0 || !wait_count(Done<FileCtrlImageDone>::count, before + 1)) {
            return FileCtrlImageDone{nullptr, 0, 0xDEAD};
        }
        return Done<FileCtrlImageDone>::record;
    };
    FileCtrlImageDone done = get_thm(sd_movie(1), FILE_IMG_PRI);
    ASSERT_EQ(done.result, 0u);
    ASSERT_NE(done.header, nullptr);
    EXPECT_EQ(area_bytes(done.header->primary.blk_list_host, 0, done.header->primary.size), thm);
    EXPECT_EQ(use_count(sd_movie(1)), 1);
    FileCtrlImageDone again = get_thm(sd_movie(1), FILE_IMG_PRI);
    EXPECT_EQ(again.result, 0u);
    EXPECT_EQ(again.header, done.header) << "from the cache";
    EXPECT_EQ(release(sd_movie(1)), 0u);
    EXPECT_EQ(file_img_FindCache(sd_movie(1)), nullptr) << "a movie's thumbnail is not kept once given back";

    FileCtrlImageDone none = get_thm(sd_movie(2), FILE_IMG_PRI);
    EXPECT_NE(none.result, 0u);
    EXPECT_EQ(none.header, nullptr);
    EXPECT_EQ(file_img_FindCache(sd_movie(2)), nullptr) << "nothing cached";
    FileCtrlGetImageReq still{sd_object(1), FILE_IMG_PRI, Done<FileCtrlImageDone>::callback};
    uint32_t id = 0;
    EXPECT_EQ(FILE_CTRL_GetMp4ThmImage(&still, &id), int32_t(FILE_CTRL_ERR_PARAM));
}

namespace avchd_thm_test {

// The AV index of the test: contents by {folder, file} and their thumbnails, or a result.
struct AviContent {
    uint16_t folder, file;
    uint32_t content;
    uint32_t id_result;     // the content-id answer
    Bytes thumbnail;
    uint32_t data_result;   // the thumbnail answer
    uint32_t claimed = 0;   // a length the index claims instead of the data's
};
std::vector<AviContent> s_index;
std::vector<bool> s_sem_held;  // semaphore 158 taken by the caller at each call
uint32_t s_handle_seen = 0;

uint32_t stand_in_content_id(uint32_t handle, uint16_t folder, uint16_t file, uint32_t* content) {
    s_handle_seen = handle;
    s_sem_held.push_back(CMN_PolSem(158) != 0);
    for (const AviContent& c : s_index)
        if (c.folder == folder && c.file == file) {
            *content = c.content;
            return c.id_result;
        }
    return 16386;  // no such entry
}
uint32_t stand_in_thumbnail(uint32_t, uint32_t content, uint32_t size, uint8_t* buffer, uint32_t* length) {
    s_sem_held.push_back(CMN_PolSem(158) != 0);
    for (const AviContent& c : s_index) {
        if (c.content != content) continue;
        if (c.data_result != 0) return c.data_result;
        size_t n = std::min<size_t>(c.thumbnail.size(), size);
        std::memcpy(buffer, c.thumbnail.data(), n);
        *length = c.claimed != 0 ? c.claimed : uint32_t(n);
        return 0;
    }
    return 2;
}
const FileCtrlAviIndex kStandIn = {stand_in_content_id, stand_in_thumbnail, nullptr, nullptr};

uint32_t avchd(uint16_t file) { return 0x20000000u | FILE_CTRL_OBJ_DRIVE1 | (101u << FILE_CTRL_OBJ_FOLDER_SHIFT) | file; }

}  // namespace avchd_thm_test

// An AVCHD movie's thumbnail comes from the AV index under its semaphore, as the object's
// thumbnail and primary; every refusal of the index answers its result with nothing cached
// and every block given back.
TEST_F(ImageRead, AnAvchdThumbnailComesFromTheAvIndexAsThumbnailAndPrimary) {
    using namespace avchd_thm_test;
    if (!tools()) GTEST_SKIP() << "cjpeg and exiftool are needed (scripts/setup.sh)";
    Bytes jpeg = camera_file("avchd-thm", 320, 240, false, 80);
    ASSERT_FALSE(jpeg.empty());
    boot("img-avchd-thm", CardKind::Sd, {{"DCIM/100VXDCF/DSC00001.JPG"}});
    if (HasFatalFailure()) return;
    start_cache();
    if (HasFatalFailure()) return;
    auto get_avchd = [](uint32_t object, uint32_t handle = 7) {
        int before = Done<FileCtrlImageDone>::count.load();
        FileCtrlAvcHdThmReq req{object, handle, Done<FileCtrlImageDone>::callback};
        uint32_t id = 0;
        if (FILE_CTRL_GetAvcHdThmImage(&req, &id) != 0 || !wait_count(Done<FileCtrlImageDone>::count, before + 1)) {
            return FileCtrlImageDone{nullptr, 0, 0xDEAD};
        }
        EXPECT_EQ(Done<FileCtrlImageDone>::record.id, id);
        return Done<FileCtrlImageDone>::record;
    };
    FILE_CTRL_SetAviIndex(nullptr);
    s_sem_held.clear();  // the stand-in's records start with the case
    s_handle_seen = 0;
    uint32_t free_blocks = file_img_CountEntries(FILE_IMG_LIST_MEMORY);
    EXPECT_EQ(get_avchd(avchd(1)).result, 2u) << "no AV index";
    Bytes garbage(5000, 0x5A);
    s_index = {{101, 1, 0x1001, 0, jpeg, 0},       {101, 2, 0x1002, 4, {}, 0},      {101, 3, 0x1003, 12, {}, 0},
               {101, 4, 0x1004, 0, {}, 15},        {101, 5, 0x1005, 0, garbage, 0}, {101, 6, 0x1006, 0, jpeg, 0, 0x60000},
               {101, 7, 0x1007, 9, {}, 0},         {101, 8, 0x1008, 0, {}, 13}};
    FILE_CTRL_SetAviIndex(&kStandIn);

    FileCtrlImageDone done = get_avchd(avchd(1));
    ASSERT_EQ(done.result, 0u);
    ASSERT_NE(done.header, nullptr);
    const CacheHeader& h = *done.header;
    EXPECT_EQ(s_handle_seen, 7u) << "the medium's AV index";
    EXPECT_EQ(s_sem_held, (std::vector<bool>{true, true})) << "both calls under semaphore 158";
    EXPECT_EQ(CMN_PolSem(158), 0) << "and given back after them";
    CMN_SigSem(158);
    EXPECT_EQ(h.cache_type & (FILE_IMG_THM | FILE_IMG_PRI), FILE_IMG_THM | FILE_IMG_PRI);
    EXPECT_EQ(Bytes(file_img_HostPtr(h.header.addr_host), file_img_HostPtr(h.header.addr_host) + h.header.size), jpeg);
    EXPECT_EQ(area_bytes(h.primary.blk_list_host, h.primary.offset, h.primary.size), jpeg);
    EXPECT_EQ(h.parse_data.pri_img.size, jpeg.size());
    EXPECT_EQ(use_count(avchd(1)), 1);
    EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_MEMORY), free_blocks - 2);
    FileCtrlImageDone again = get_avchd(avchd(1));
    EXPECT_EQ(again.header, done.header) << "from the cache";
    EXPECT_EQ(use_count(avchd(1)), 2);
    EXPECT_EQ(s_sem_held.size(), 2u) << "the index not asked again";
    // A movie's thumbnail goes at the first free, whatever holds remain.
    EXPECT_EQ(release(avchd(1)), 0u);
    EXPECT_EQ(file_img_FindCache(avchd(1)), nullptr) << "a movie's thumbnail is not kept once given back";
    EXPECT_EQ(release(avchd(1)), uint32_t(FILE_IMG_RES_ABSENT));
    EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_MEMORY), free_blocks);

    const struct {
        uint16_t file;
        uint32_t result;
    } refusals[] = {{2, 3}, {3, 9}, {4, 5}, {5, 20}, {6, 20}, {7, 10}, {8, 9}, {9, 2}};
    for (const auto& r : refusals) {
        FileCtrlImageDone d = get_avchd(avchd(r.file));
        EXPECT_EQ(d.result, r.result) << r.file;
        EXPECT_EQ(d.header, nullptr) << r.file;
        EXPECT_EQ(file_img_FindCache(avchd(r.file)), nullptr) << r.file;
        EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_MEMORY), free_blocks) << "blocks given back, " << r.file;
    }
    EXPECT_EQ(FILE_CTRL_GetAvcHdThmImage(nullptr, nullptr), 3);
    FILE_CTRL_SetAviIndex(nullptr);
}
