// A PC reads the pictures of a mounted card through the responder: the start folder's JPEG
// images as handles, their ObjectInfo, the files byte for byte as mtools reads them, the
// Exif thumbnails, and parts of a file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connect/ptp/pfw_alloc.h"
#include "connect/ptp/ptp_dsc.h"
#include "connect/ptp/tests/ptp_host_case.h"
#include "fs/dfm/tests/dfm_card_fixture.h"
#include "fs/file_ctrl/tests/stl_fixture.h"
#include "fs/fmgr/tests/fmgr_fixture.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "sim/testkit/testkit.h"

namespace ptp_dsc_card_test {

using namespace ptp_host_case;
using stlfix::Bytes;

// A JPEG whose Exif IFD 1 names a thumbnail at `thumb_at` (from the TIFF header) of
// `thumb.size()` bytes; the thumbnail sits right behind the TIFF structure unless `thumb_at`
// is given, and `fill` bytes of picture data follow the baseline header.
Bytes exif_jpeg(const Bytes& thumb, uint32_t fill, uint32_t seed, uint32_t thumb_at = 0) {
    auto tiff_with = [&](uint32_t at) {
        stlfix::Ifd ifd0{{stlfix::short_tag(0x0112, {1})}, {}, 1};
        stlfix::Ifd ifd1{{stlfix::fixed_tag(0x0201, 4, 1, at), stlfix::fixed_tag(0x0202, 4, 1, uint32_t(thumb.size())),
                          stlfix::short_tag(0x0103, {6})},
                         {}, -1};
        return stlfix::build_tiff(true, {ifd0, ifd1});
    };
    Bytes tiff = tiff_with(0);
    tiff = tiff_with(thumb_at != 0 ? thumb_at : uint32_t(tiff.size()));
    if (thumb_at == 0) tiff.insert(tiff.end(), thumb.begin(), thumb.end());
    Bytes body(fill);
    for (uint32_t i = 0; i < fill; ++i) body[i] = uint8_t((i * 7 + seed) % 251);
    return stlfix::cat({stlfix::soi(), stlfix::exif_app1(tiff), stlfix::baseline_tail(640, 480), body, {0xff, 0xd9}});
}

// The size of a part of a data phase: half the transport's buffer.
constexpr uint32_t kHalf = PTPT_BUFFER_SIZE / 2;

Bytes plain_bytes(uint32_t size, uint32_t seed) {
    Bytes b(size);
    for (uint32_t i = 0; i < size; ++i) b[i] = uint8_t((i * 13 + seed) % 253);
    if (size >= 2) b[0] = 0xff, b[1] = 0xd8;
    return b;
}

class PtpDscCard : public PtpHostCase<dfmtest::DfmCard> {
protected:
    void TearDown() override {
        if (started_) {
            ptp_dsc_ClearStorages();
            EXPECT_EQ(ptp_dsc_Stop(), 0);
        }
        dfmtest::DfmCard::TearDown();
    }
    // The card in the slot, the DCF file manager started, the responder with a session and
    // storage 0 added.
    void connect() {
        loopback_wire();
        int context = 0;
        ASSERT_EQ(ptp_dsc_Start(&context), 0);
        started_ = true;
        ASSERT_TRUE(wait_state(7));
        ready();
        ASSERT_EQ(transact(0x1002, {1}), 0x2001);
        ptp_dsc_SelectDrive(0);
        ptp_dsc_SetTopFolder(100);
        uint32_t number = 0;
        ASSERT_EQ(PTP_SendEvent(0x4004, 1, &number), 0);
        std::vector<uint8_t> e;
        ASSERT_TRUE(ptpt_host_read_event(e, 5000));
        EXPECT_EQ(code_of(e), 0x4004);
    }
    std::vector<uint32_t> handles() {
        std::vector<uint8_t> d;
        EXPECT_EQ(transact(0x1007, {0xFFFFFFFF, 0}, &d), 0x2001);
        std::vector<uint32_t> out;
        if (d.size() < 16) return out;
        const uint8_t* at = d.data() + 12;
        uint32_t n = pfw_get32(&at);
        for (uint32_t i = 0; i < n && 16 + 4 * (i + 1) <= d.size(); ++i) out.push_back(pfw_get32(&at));
        return out;
    }
    // The payload of a data phase (its container header checked and taken off).
    static Bytes payload(const std::vector<uint8_t>& d) {
        if (d.size() < 12) return {};
        const uint8_t* at = d.data();
        EXPECT_EQ(pfw_get32(&at), d.size());
        return Bytes(d.begin() + 12, d.end());
    }
    bool started_ = false;
};

TEST_F(PtpDscCard, APcListsTheStartFoldersJpegsAndReadsThemByteForByte) {
    DFM_REQUIRE_MTOOLS();
    Bytes scan(2800);
    for (size_t i = 0; i < scan.size(); ++i) scan[i] = uint8_t(i % 200);
    const Bytes thumb = stlfix::cat({stlfix::soi(), stlfix::baseline_tail(160, 120), scan, {0xff, 0xd9}});
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"A:/DCIM/100VXDCF/DSC00001.JPG", exif_jpeg(thumb, kHalf + 150000, 1)},  // several parts
        {"A:/DCIM/100VXDCF/DSC00002.JPG", plain_bytes(kHalf - 12, 2)},  // one full part, then an empty one
        {"A:/DCIM/100VXDCF/DSC00003.JPG", exif_jpeg(thumb, 80000, 3, 70000)},  // thumbnail past the read head
        {"A:/DCIM/100VXDCF/DSC00004.JPG", plain_bytes(1, 4)},
        {"A:/DCIM/100VXDCF/DSC00005.QRW", plain_bytes(500, 5)},
        {"A:/DCIM/101VXDCF/DSC00006.JPG", plain_bytes(700, 6)},
    };
    std::vector<dfmtest::CardFile> names;
    for (const auto& f : files) names.push_back({f.first.substr(3), 1});
    boot("ptp-card", names);
    for (const auto& f : files) ASSERT_EQ(fmgrtest::put_file(f.first.c_str(), f.second), FMGR_OK) << f.first;
    ASSERT_EQ(start_dfm(100).result, DFM_ERR_OK);
    connect();

    std::vector<uint32_t> out;
    ASSERT_EQ(transact(0x1006, {0xFFFFFFFF}, nullptr, &out), 0x2001);
    EXPECT_EQ(out, std::vector<uint32_t>{4});
    const std::vector<uint32_t> listed = handles();
    ASSERT_EQ(listed, (std::vector<uint32_t>{0x00190001, 0x00190002, 0x00190003, 0x00190004}));

    for (uint32_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string name = files[i].first.substr(files[i].first.rfind('/') + 1);
        std::vector<uint8_t> d;
        ASSERT_EQ(transact(0x1008, {listed[i]}, &d), 0x2001);
        Bytes info = payload(d);
        ASSERT_GE(info.size(), 52u);
        const uint8_t* at = info.data();
        EXPECT_EQ(pfw_get32(&at), 0x00010001u);
        EXPECT_EQ(pfw_get16(&at), 0x3801);
        EXPECT_EQ(pfw_get16(&at), 0);
        EXPECT_EQ(pfw_get32(&at), files[i].second.size());
        EXPECT_EQ(pfw_get16(&at), 0x3808);
        EXPECT_EQ(pfw_get32(&at), i == 0 ? thumb.size() : 0u);
        at = info.data() + 52;
        EXPECT_EQ(read_string(&at), name);
        EXPECT_EQ(read_string(&at).size(), 15u);  // the capture date, "YYYYMMDDThhmmss"
        d.clear();
        ASSERT_EQ(transact(0x1009, {listed[i]}, &d), 0x2001);
        const std::string card = card_text(files[i].first.substr(3));
        EXPECT_EQ(payload(d), Bytes(card.begin(), card.end())) << name;
    }

    std::vector<uint8_t> d;
    ASSERT_EQ(transact(0x100A, {listed[0]}, &d), 0x2001);
    EXPECT_EQ(payload(d), thumb);
    // As exiftool takes it out of the card's file.
    if (fsystest::tool_available("exiftool")) {
        const std::string copy = testkit::root() + "/thumb-of.jpg";
        std::string out;
        ASSERT_EQ(fsystest::run(fsystest::mtools(image_) + "mcopy -n x:/DCIM/100VXDCF/DSC00001.JPG " + copy, &out), 0)
            << out;
        ASSERT_EQ(fsystest::run("exiftool -b -ThumbnailImage " + copy + " > " + copy + ".thm 2>/dev/null"), 0);
        const Bytes taken = stlfix::read_file(copy + ".thm");
        EXPECT_EQ(payload(d), taken);
    }
    EXPECT_EQ(transact(0x100A, {listed[1]}), 0x2010);  // no Exif
    EXPECT_EQ(transact(0x100A, {listed[2]}), 0x2010);  // stated past the bytes read
}

TEST_F(PtpDscCard, RangesOfAFileBadHandlesAndAPulledCard) {
    DFM_REQUIRE_MTOOLS();
    // Ranges within one part, and across parts (read ahead after the first).
    const uint32_t size = 2 * kHalf + 100000;
    const Bytes file = plain_bytes(size, 9);
    boot("ptp-card-partial", {{"DCIM/100VXDCF/DSC00165.JPG", 1}, {"DCIM/100VXDCF/DSC00167.JPG", 0}});
    ASSERT_EQ(fmgrtest::put_file("A:/DCIM/100VXDCF/DSC00165.JPG", file), FMGR_OK);
    ASSERT_EQ(start_dfm(100).result, DFM_ERR_OK);
    connect();
    const uint32_t h = ptp_dsc_EncodeHandle(0, 100, 165);
    struct Part {
        uint32_t offset, most, expect;
    };
    for (const Part& p : {Part{0, 10, 10}, Part{size - 10, 0xFFFFFFFF, 10}, Part{40000, 50000, 50000},
                          Part{40000, kHalf + 50000, kHalf + 50000}, Part{1, 0xFFFFFFFF, size - 1}}) {
        SCOPED_TRACE(p.offset);
        std::vector<uint8_t> d;
        std::vector<uint32_t> out;
        ASSERT_EQ(transact(0x101B, {h, p.offset, p.most}, &d, &out), 0x2001);
        EXPECT_EQ(out, std::vector<uint32_t>{p.expect});
        EXPECT_EQ(payload(d), Bytes(file.begin() + p.offset, file.begin() + p.offset + p.expect));
    }
    EXPECT_EQ(transact(0x101B, {h, size, 10}), 0x201D);
    // An empty still file (what a still's write cut off leaves) is no object: the folder's
    // scan removed it, and its handle names nothing.
    const uint32_t empty = ptp_dsc_EncodeHandle(0, 100, 167);
    EXPECT_NE(transact(0x1008, {empty}), 0x2001);
    EXPECT_NE(transact(0x1009, {empty}), 0x2001);
    EXPECT_NE(transact(0x101B, {empty, 0, 10}), 0x2001);
    for (uint32_t bad : {0u, 0xFFFFFFFFu, ptp_dsc_EncodeHandle(0, 100, 166), ptp_dsc_EncodeHandle(0, 101, 165),
                         ptp_dsc_EncodeHandle(1, 100, 165)}) {
        SCOPED_TRACE(bad);
        EXPECT_NE(transact(0x1008, {bad}), 0x2001);
        EXPECT_NE(transact(0x1009, {bad}), 0x2001);
    }
    EXPECT_EQ(transact(0x1006, {0x00030001}), 0x2008);
    EXPECT_EQ(transact(0x1006, {0xFFFFFFFF, 0x3000}), 0x200B);
    // The card goes: its storage with it, and the objects.
    uint32_t number = 0;
    ASSERT_EQ(PTP_SendEvent(0x4005, 1, &number), 0);
    std::vector<uint8_t> e;
    ASSERT_TRUE(ptpt_host_read_event(e, 5000));
    const uint8_t* at = e.data() + 12;
    EXPECT_EQ(code_of(e), 0x4005);
    EXPECT_EQ(pfw_get32(&at), 0x00010001u);
    EXPECT_EQ(transact(0x1008, {h}), 0x2013);
    EXPECT_EQ(transact(0x1007, {0xFFFFFFFF}), 0x2013);
}

}  // namespace ptp_dsc_card_test
