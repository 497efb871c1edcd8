// Corrupt and hostile files: each gets its result (2, 1, 8193, 8195, or 3 where the fragment
// code would take over), the movie is released, and nothing is read outside its box.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>

#include "cmake/test_main.h"
#include "mp4lib/testfile/mp4_read_everything.h"
#include "mp4lib/testfile/mp4_test_util.h"

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace bad_input_test {

namespace {

using Bytes = std::vector<UInt8>;

// Reads big-endian, as box fields are stored, and does no bounds check: at + 3 must lie inside the
// bytes.
UInt32 get32(const Bytes& b, size_t at) {
    return (UInt32{b[at]} << 24) | (UInt32{b[at + 1]} << 16) | (UInt32{b[at + 2]} << 8) | b[at + 3];
}
// Overwrites four bytes in place, so the offsets of everything else stay valid; 19 is stored as 00
// 00 00 13.
void put32(Bytes* b, size_t at, UInt32 v) {
    for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<UInt8>(v >> (24 - 8 * i));
}
void put16(Bytes* b, size_t at, UInt16 v) {
    (*b)[at] = static_cast<UInt8>(v >> 8);
    (*b)[at + 1] = static_cast<UInt8>(v);
}
void append32(Bytes* b, UInt32 v) {
    for (int i = 0; i < 4; ++i) b->push_back(static_cast<UInt8>(v >> (24 - 8 * i)));
}
// The size field counts its own eight header bytes, so an empty payload gives a box of size 8.
// Four characters are taken from type, without the terminating zero.
Bytes box(const char* type, const Bytes& payload) {
    Bytes b;
    append32(&b, static_cast<UInt32>(8 + payload.size()));
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Bytes after a box's header that come before its children.
size_t child_skip(const std::string& type) {
    // For stsd and dref these are the version and flags and the entry count, for the two sample
    // entries their fixed fields, and for uuid the 16-byte extended type. The entry inside an stsd
    // at offset 100 is thus looked for at 116.
    if (type == "stsd" || type == "dref") return 8;
    if (type == "avc1") return 78;
    if (type == "mp4a") return 28;
    if (type == "uuid") return 16;
    return 0;
}

// The offset of the box at `path` ("moov/trak#1/mdia"; #n picks the n-th of that type).
size_t find_box(const Bytes& b, const std::string& path) {
    // The range start to end shrinks to the children of each box found, so a later step cannot
    // match a box outside its parent.
    size_t start = 0, end = b.size();
    size_t found = std::string::npos;
    std::string rest = path;
    while (!rest.empty()) {
        std::string step = rest.substr(0, rest.find('/'));
        rest = rest.find('/') == std::string::npos ? "" : rest.substr(rest.find('/') + 1);
        // Counting starts at 0: "trak" and "trak#0" are the first track, "trak#1" the second.
        int wanted = 0;
        if (step.find('#') != std::string::npos) {
            wanted = std::stoi(step.substr(step.find('#') + 1));
            step = step.substr(0, step.find('#'));
        }
        found = std::string::npos;
        for (size_t at = start; at + 8 <= end;) {
            UInt32 size = get32(b, at);
            // A size below the header's eight bytes ends the search; a size of 0 would otherwise
            // keep the walk on the same spot for good.
            if (size < 8) break;
            // The count goes down only when the type matches, because && skips its right side
            // otherwise.
            if (std::string(b.begin() + at + 4, b.begin() + at + 8) == step && wanted-- == 0) {
                found = at;
                break;
            }
            at += size;
        }
        if (found == std::string::npos) return found;
        start = found + 8 + child_skip(step);
        end = found + get32(b, found);
    }
    return found;
}

// A camera file of 100 frames in layout 1 with a meta-sample box and a structured item.
Bytes camera_file() {
    // Declared before the handle is made and read after the movie is deleted, so the adapter
    // outlives the movie that points to it.
    Mp4TestFile file;
    qmf_Handle* handle = nullptr;
    mp4_ApCm_NewMovie(&handle);
    mp4_ApCm_SetFileDes(handle, &file);
    mp4test::CameraTracks tracks;
    // EXPECT and not ASSERT here, since a gtest ASSERT returns without a value and this function
    // has to return bytes.
    EXPECT_EQ(mp4test::build_camera_movie(handle, &tracks), 0u);
    const qmf_DateTime when{0, 0, 0, 1, 1, 2012};
    qmf_Mtsm* mtsm = nullptr;
    EXPECT_EQ(mp4_ApRc_CreateMetaSampleBox(handle, &when, &when, &mtsm), 0u);
    qmf_MetaItem* item = nullptr;
    EXPECT_EQ(mp4_ApRc_AddMetaDataItem(handle, 0xA01, mp4test::kUnd, 0x0101, 7, &item), 0u);
    EXPECT_EQ(mp4_ApRc_AddMdstEntry(item, mtsm, 1, 2, 3), 0u);
    UInt64 header = 0;
    mp4_ApRc_GetFileHeaderSize(handle, &header);
    // Samples start eight bytes past the file header, which leaves room for the media box's
    // header. The byte count returned is what the layout and the final write work from.
    UInt64 bytes = mp4test::add_camera_samples(tracks, 100, header + 8);
    UInt64 moov = 0, media = 0;
    EXPECT_EQ(mp4_ApRc_GetAtomPosition(handle, 1, bytes, &moov, &media), 0u);
    EXPECT_EQ(mp4_ApRc_WriteMovieRes(handle, 0, moov, media, bytes, &when, &when), 0u);
    mp4_ApCm_DeleteMovie(handle);
    return file.Bytes();
}

struct Outcome {
    UInt32 m_result;
    UInt32 m_status;
    bool m_movieKept;
};

// header chooses between the two readers: mask matters only to the header scan, style only to the
// full read. The movie is deleted after a failed read as well.
Outcome read_bytes(const Bytes& bytes, bool header, UInt32 style = 1, UInt32 mask = 0x1F) {
    Mp4TestFile file;
    file.Assign(bytes);
    // Makes the adapter refuse seeks past the end, so a size or offset that leads outside the
    // bytes shows up as an error.
    file.SetReadMode(true);
    qmf_Handle* handle = nullptr;
    mp4_ApCm_NewMovie(&handle);
    mp4_ApCm_SetFileDes(handle, &file);
    Outcome out{0, 0, false};
    out.m_result = header ? mp4_ApPs_ReadMovieInfo(handle, mask, &out.m_status)
                          : mp4_ApPs_ReadMovieResForEdit(handle, &out.m_status, style);
    // Has to be noted before the deletion below, which ends the handle's life.
    out.m_movieKept = handle->mp_movie != nullptr;
    mp4_ApCm_DeleteMovie(handle);
    return out;
}

const std::string kVideoStbl = "moov/trak#0/mdia/minf/stbl";

// m_change edits a private copy of the camera file; a status bit of 0 leaves the status unchecked.
struct Case {
    const char* mp_name;
    std::function<void(Bytes*)> m_change;
    UInt32 m_result;
    UInt32 m_statusBit = 0;   // a read-status bit the reader must report
};

// The untouched file must read without error both ways first, so that a failure further down comes
// from the one change made. Offsets are looked up once in the original and hold for the copies,
// because the edits overwrite bytes in place or cut off the end.
TEST(BadInput, EachCorruptionGetsItsResult) {
    const Bytes camera = camera_file();
    ASSERT_EQ(read_bytes(camera, false).m_result, 0u);
    ASSERT_EQ(read_bytes(camera, true).m_result, 0u);
    auto at = [&](const std::string& path) {
        size_t offset = find_box(camera, path);
        EXPECT_NE(offset, std::string::npos) << path;
        return offset;
    };
    // Inside these tables the entry count lies at +12 and the first entry at +16, after the box
    // header and the version and flags. An stts entry is a sample count at +16 and a duration at
    // +20; an stsc entry is 12 bytes with its description at +24, so +28 is the second entry's
    // first chunk.
    const size_t stts = at(kVideoStbl + "/stts"), stsc = at(kVideoStbl + "/stsc"), stsz = at(kVideoStbl + "/stsz");
    const size_t stss = at(kVideoStbl + "/stss"), avc1 = at(kVideoStbl + "/stsd/avc1");
    const size_t avcC = at(kVideoStbl + "/stsd/avc1/avcC"), esds = at("moov/trak#1/mdia/minf/stbl/stsd/mp4a/esds");
    const size_t mdhd = at("moov/trak#0/mdia/mdhd"), mvhd = at("moov/mvhd"), hdlr = at("moov/trak#0/mdia/hdlr");
    const size_t tkhd = at("moov/trak#0/tkhd"), moov = at("moov");
    // A uuid box's children begin 24 bytes in: 8 of header and 16 of extended type. The second
    // child is reached by adding the first one's size.
    const size_t usmt = at("moov/uuid"), mtsm = usmt + 24 + get32(camera, usmt + 24);
    // Skips the header and 32 bytes of fields, then two children by their sizes, to land on the
    // third. The type checks below stop the test if the layout ever differs, before a change is
    // written to the wrong place.
    const size_t mdst = mtsm + 8 + 32 + get32(camera, mtsm + 40) + get32(camera, mtsm + 40 + get32(camera, mtsm + 40));
    ASSERT_EQ(std::string(camera.begin() + mdst + 4, camera.begin() + mdst + 8), "MDST");
    const size_t mtdt = usmt + 24;
    ASSERT_EQ(std::string(camera.begin() + mtdt + 4, camera.begin() + mtdt + 8), "MTDT");

    // Several values sit just over a limit. An stsz needs 20 bytes up to its sample count, so 19
    // is one short; an hdlr's fixed part ends at 32, leaving no name byte. The avcC size 8 + 6 + 2
    // + 9 ends after the 9-byte sequence parameter set, right before the picture set count. Two
    // samples of duration 0x7FFFFFFF still fit 2^32 - 1, three do not. Changing one byte of the
    // uuid makes it a foreign type, which is skipped without an error.
    const Case cases[] = {
        {"a 19-byte stsz", [&](Bytes* b) { put32(b, stsz, 19); }, QMF_ERCD_BOXSIZE},
        {"an stts count beyond its box", [&](Bytes* b) { put32(b, stts + 12, 1000); }, QMF_ERCD_FORMAT},
        {"stts covering one sample more than stsz", [&](Bytes* b) { put32(b, stts + 16, get32(*b, stts + 16) + 1); },
         QMF_ERCD_FORMAT},
        {"stsc naming a second description", [&](Bytes* b) { put32(b, stsc + 24, 2); }, QMF_ERCD_FORMAT},
        {"stsc not starting at chunk 1", [&](Bytes* b) { put32(b, stsc + 16, 2); }, QMF_ERCD_FORMAT},
        {"stsc past the last chunk", [&](Bytes* b) { put32(b, stsc + 28, 9999); }, QMF_ERCD_FORMAT},
        {"sync samples not rising",
         [&](Bytes* b) {
             // Both entries are read before either is written. Sync pictures fall on every 15th
             // frame, so the table starts 1, 16 and becomes 16, 1.
             UInt32 a = get32(*b, stss + 16), c = get32(*b, stss + 20);
             put32(b, stss + 16, c);
             put32(b, stss + 20, a);
         },
         QMF_ERCD_FORMAT},
        {"durations past 2^32 - 1", [&](Bytes* b) { put32(b, stts + 20, 0x7FFFFFFF); }, QMF_ERCD_FORMAT},
        {"a media time scale of 0", [&](Bytes* b) { put32(b, mdhd + 20, 0); }, QMF_ERCD_FORMAT},
        {"a movie time scale of 0", [&](Bytes* b) { put32(b, mvhd + 20, 0); }, QMF_ERCD_FORMAT},
        {"an hdlr without a name byte", [&](Bytes* b) { put32(b, hdlr, 32); }, QMF_ERCD_BOXSIZE},
        {"a 12-byte sample entry", [&](Bytes* b) { put32(b, avc1, 12); }, QMF_ERCD_BOXSIZE},
        {"a parameter set longer than its avcC", [&](Bytes* b) { put16(b, avcC + 14, 0xFFFF); }, QMF_ERCD_BOXSIZE},
        {"an avcC without its picture set count", [&](Bytes* b) { put32(b, avcC, 8 + 6 + 2 + 9); },
         QMF_ERCD_BOXSIZE},
        {"an esds larger than its entry", [&](Bytes* b) { put32(b, esds, 0x7FFFFFFF); }, QMF_ERCD_FORMAT},
        {"a track child of size 0", [&](Bytes* b) { put32(b, tkhd, 0); }, QMF_ERCD_FORMAT},
        {"a version 1 track header (skipped)", [&](Bytes* b) { (*b)[tkhd + 8] = 1; }, 0, QMF_RDST_SKIPPED},
        {"a truncated movie box", [&](Bytes* b) { b->resize(moov + get32(*b, moov) / 2); }, QMF_ERCD_FORMAT},
        {"an MDST count whose entry bytes wrap", [&](Bytes* b) { put32(b, mdst + 12, 0x0CCCCCCD); },
         QMF_ERCD_BOXSIZE},
        {"a structured item whose entry bytes wrap", [&](Bytes* b) { put32(b, mtdt + 10 + 10 + 8, 0x15555556); },
         QMF_ERCD_FORMAT},
        {"a foreign uuid in moov (skipped)", [&](Bytes* b) { (*b)[usmt + 8 + 4] ^= 0xFF; }, 0, QMF_RDST_SKIPPED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mp_name);
        Bytes bytes = camera;
        c.m_change(&bytes);
        Outcome out = read_bytes(bytes, false);
        EXPECT_EQ(out.m_result, c.m_result) << std::hex << out.m_status;
        // A movie must be kept exactly when the read succeeds, which includes the cases where a
        // box was merely skipped.
        EXPECT_EQ(out.m_movieKept, c.m_result == 0);
        if (c.m_statusBit != 0) {
            EXPECT_NE(out.m_status & c.m_statusBit, 0u) << std::hex << out.m_status;
        }
    }
    // The header scan has to refuse the zero time scale too, not only the full read.
    Bytes zeroScale = camera;
    put32(&zeroScale, mvhd + 20, 0);
    EXPECT_EQ(read_bytes(zeroScale, true).m_result, QMF_ERCD_FORMAT);
}

TEST(BadInput, TopLevelOddities) {
    const Bytes ftyp = box("ftyp", {'V', 'X', 'N', 'V', 0, 0, 0, 0});
    const Bytes mvhd = box("mvhd", Bytes(100, 0));
    Bytes mvhdScaled = mvhd;
    // The time scale lies at +20, after the header, the version and flags and two 32-bit times.
    // Left at zero it would be a format error by itself and hide what the cases test.
    put32(&mvhdScaled, 20, 90000);
    const Bytes moov = box("moov", mvhdScaled);
    // The box size matches its 280,016 bytes, so the number of brands is the only thing left to
    // refuse.
    Bytes manyBrands = box("ftyp", Bytes(8 + 4 * 70000, 0));
    // 28 bytes of box and two more, with the size set to 30: the brand list is then 14 bytes long,
    // not a multiple of four.
    Bytes odd = cat({box("ftyp", Bytes(8 + 12, 0)), Bytes(2, 0)});
    put32(&odd, 0, 30);
    Bytes lici = box("uuid", cat({Bytes{'L', 'I', 'C', 'I'}, Bytes(qmf_privateUuidTail, qmf_privateUuidTail + 12), Bytes(7, 0)}));
    Bytes mfroFar = cat({Bytes(8, 0), Bytes{'m', 'f', 'r', 'o'}, Bytes(4, 0), Bytes{0xFF, 0xFF, 0xFF, 0x00}});
    put32(&mfroFar, 0, 16);
    // m_header picks the header scan, for which m_style has no effect. The expected status tells
    // apart cases that share a result: three different bits go with QMF_ERCD_FORMAT in the header
    // and full reads below.
    struct TopCase {
        const char* mp_name;
        Bytes m_bytes;
        bool m_header;
        UInt32 m_style;
        UInt32 m_result;
        UInt32 m_statusBit;
    };
    // The small sizes each miss a minimum: a box of size 5 cannot hold its own header, and a uuid
    // of 20 bytes cannot hold the 24 of header and extended type. A movie followed by fragments
    // still succeeds and only sets a status bit.
    const TopCase cases[] = {
        {"one free box", box("free", {}), false, 1, 0, 0},
        {"a box of size 0 after moov", cat({ftyp, moov, Bytes(8, 0)}), false, 1, 0, 0},
        {"an unknown box (skipped)", cat({ftyp, box("junk", Bytes(4, 1)), moov}), false, 1, 0, QMF_RDST_SKIPPED},
        {"two movie boxes", cat({ftyp, moov, moov}), false, 1, QMF_ERCD_FORMAT, QMF_RDST_DUPLICATE},
        {"a 30-byte ftyp", cat({odd, moov}), true, 0, QMF_ERCD_FORMAT, QMF_RDST_SIZE},
        {"70000 brands", manyBrands, true, 0, QMF_ERCD_FORMAT, QMF_RDST_COUNT},
        {"a 31-byte LICI", cat({ftyp, lici}), true, 0, QMF_ERCD_BOXSIZE, QMF_RDST_MALFORMED},
        {"a 20-byte uuid", cat({ftyp, box("uuid", Bytes(12, 0))}), false, 1, QMF_ERCD_BOXSIZE, QMF_RDST_MALFORMED},
        {"a box size of 5", cat({ftyp, Bytes{0, 0, 0, 5, 'a', 'b', 'c', 'd'}}), false, 1, QMF_ERCD_FORMAT, QMF_RDST_SIZE},
        // Fragments are left to the tracks' fragment windows: the read notes them.
        {"a fragment, style 1", cat({ftyp, moov, box("moof", {})}), false, 1, 0, QMF_RDST_FRAGMENTS},
        {"a fragment, style 2", cat({ftyp, moov, box("moof", {})}), false, 2, 0, QMF_RDST_FRAGMENTS},
        {"an mfro outside the file, style 3", cat({ftyp, moov, box("moof", {}), mfroFar}), false, 3, 0,
         QMF_RDST_FRAGMENTS},
        {"a movie extends box", cat({ftyp, box("moov", cat({mvhdScaled, box("mvex", {})}))}), false, 1, 0, 0},
    };
    for (const TopCase& c : cases) {
        SCOPED_TRACE(c.mp_name);
        Outcome out = read_bytes(c.m_bytes, c.m_header, c.m_style);
        EXPECT_EQ(out.m_result, c.m_result) << std::hex << out.m_status;
        if (c.m_statusBit != 0) {
            EXPECT_NE(out.m_status & c.m_statusBit, 0u) << std::hex << out.m_status;
        }
        EXPECT_EQ(out.m_movieKept, c.m_result == 0);
    }
}

// A second copy of a box allowed once is a duplicate, in the full read (the random access
// index, read when the option asks for it) as in the header scan (the movie box, PROF).
TEST(BadInput, ASecondIndexOrHeaderItemIsADuplicate) {
    const Bytes ftyp = box("ftyp", {'V', 'X', 'N', 'V', 0, 0, 0, 0});
    Bytes mvhd = box("mvhd", Bytes(100, 0));
    put32(&mvhd, 20, 90000);
    const Bytes moov = box("moov", mvhd);
    Bytes mfro = box("mfro", Bytes(8, 0));
    // The last field of mfro gives the length of the whole index: 8 bytes of mfra header and 16 of
    // mfro make 24.
    put32(&mfro, 12, 24);
    const Bytes mfra = box("mfra", mfro);
    auto read_indexed = [](const Bytes& bytes, UInt32* status) {
        Mp4TestFile file;
        file.Assign(bytes);
        file.SetReadMode(true);
        qmf_Handle* handle = nullptr;
        mp4_ApCm_NewMovie(&handle);
        mp4_ApCm_SetFileDes(handle, &file);
        // Set before the read, which consults it; without the option the same index box would be
        // skipped.
        mp4_ApCm_SetReadOption(handle, 0, 1);
        UInt32 r = mp4_ApPs_ReadMovieResForEdit(handle, status, 1);
        mp4_ApCm_DeleteMovie(handle);
        return r;
    };
    UInt32 status = 0;
    EXPECT_EQ(read_indexed(cat({ftyp, moov, mfra}), &status), 0u);
    EXPECT_NE(status & QMF_RDST_FRAGINDEX, 0u) << std::hex << status;
    // The bit must be clear here, so that finding it after the next read shows that the second
    // index set it.
    EXPECT_EQ(status & QMF_RDST_DUPLICATE, 0u) << std::hex << status;
    EXPECT_EQ(read_indexed(cat({ftyp, moov, mfra, mfra}), &status), QMF_ERCD_FORMAT);
    EXPECT_NE(status & QMF_RDST_DUPLICATE, 0u) << std::hex << status;

    // The header scan asking for everything walks on to the end (for LICI) and meets them.
    Outcome once = read_bytes(cat({ftyp, moov}), true);
    EXPECT_EQ(once.m_result, 0u) << std::hex << once.m_status;
    Outcome twice = read_bytes(cat({ftyp, moov, moov}), true);
    EXPECT_EQ(twice.m_result, QMF_ERCD_FORMAT);
    EXPECT_NE(twice.m_status & QMF_RDST_DUPLICATE, 0u) << std::hex << twice.m_status;
    // The same bytes with two movie boxes pass under this narrower mask, because the scan stops
    // before it meets the second.
    EXPECT_EQ(read_bytes(cat({ftyp, moov, moov}), true, 1, 0x04).m_result, 0u) << "done at the first";

    const Bytes camera = camera_file();
    size_t prof = std::string::npos;
    // Walks the top-level boxes and compares eight bytes at once, the type and the first four of
    // the extended type. The size test inside the loop ends the walk before a size of 0 could
    // repeat it.
    for (size_t at = 0; at + 12 <= camera.size(); at += get32(camera, at)) {
        if (std::string(camera.begin() + at + 4, camera.begin() + at + 12) == "uuidPROF") prof = at;
        if (get32(camera, at) < 8) break;
    }
    ASSERT_NE(prof, std::string::npos);
    Bytes twoProfiles = camera;
    // Copies from the original, not from twoProfiles, since a vector must not insert a range of
    // itself. Everything behind the copy moves, but only the header scan reads these bytes.
    twoProfiles.insert(twoProfiles.begin() + prof, camera.begin() + prof, camera.begin() + prof + get32(camera, prof));
    EXPECT_EQ(read_bytes(camera, true).m_result, 0u);
    Outcome profiles = read_bytes(twoProfiles, true);
    EXPECT_EQ(profiles.m_result, QMF_ERCD_FORMAT);
    EXPECT_NE(profiles.m_status & QMF_RDST_DUPLICATE, 0u) << std::hex << profiles.m_status;
}

TEST(BadInput, MoreTracksThanTheCountCanHoldAreRefused) {
    Bytes mvhd = box("mvhd", Bytes(100, 0));
    // A valid time scale, so that the refusal can only come from the tracks; the limit bit below
    // separates it from other format errors.
    put32(&mvhd, 20, 90000);
    Bytes moovPayload = mvhd;
    const Bytes trak = box("trak", {});
    for (UInt32 i = 0; i < QMF_MAX_TRACKS + 1; ++i) moovPayload.insert(moovPayload.end(), trak.begin(), trak.end());
    Outcome out = read_bytes(box("moov", moovPayload), false);
    EXPECT_EQ(out.m_result, QMF_ERCD_FORMAT);
    EXPECT_NE(out.m_status & QMF_RDST_LIMIT, 0u);
}

// Each foreign box takes 24 bytes, so the file has 16 + 480,000 and the last box starts at
// 479,992, which is the file size less 24. A box listed twice would raise the count, and one
// missed would lower it.
TEST(BadInput, ForeignUuidBoxesAreListedOnceEachInOnePass) {
    Bytes file = box("ftyp", {'V', 'X', 'N', 'V', 0, 0, 0, 0});
    const Bytes foreign = box("uuid", Bytes(16, 0x11));
    for (int i = 0; i < 20000; ++i) file.insert(file.end(), foreign.begin(), foreign.end());
    Mp4TestFile source;
    source.Assign(file);
    qmf_Handle* handle = nullptr;
    mp4_ApCm_NewMovie(&handle);
    mp4_ApCm_SetFileDes(handle, &source);
    UInt32 status = 0;
    ASSERT_EQ(mp4_ApPs_ReadMovieResForEdit(handle, &status, 0), 0u);
    EXPECT_EQ(handle->mp_movie->m_foreignCount, 20000u);
    EXPECT_EQ(handle->mp_movie->mp_foreignLast->m_position, file.size() - 24);
    mp4_ApCm_DeleteMovie(handle);
}

}  // namespace

namespace {

// The playback read keeps its tables on demand; a broken random access index is a format
// error; writing fragments is not built and answers that the movie is not in that state.
// The fuzz target's seeds and the inputs it once stopped on (a run announcing more samples
// than its file has bytes hung the playback read): every read ends, on the machine's clock
// well within the case's time.
TEST(FuzzInputs, EveryInputTheTargetStoppedOnEnds) {
    const std::filesystem::path folder = camera_test_built(MP4_FUZZ_CORPUS);
    UInt32 seen = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(item.path(), std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), {});
        // The steady clock is not moved by changes to the system time. The limit is compared after
        // the read returns, and as an EXPECT, so the remaining inputs still run when one is too
        // slow.
        const auto start = std::chrono::steady_clock::now();
        Mp4ReadEverything(data.data(), data.size());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << item.path();
        ++seen;
    }
    // Keeps an empty or half-filled folder from passing without having tested anything.
    EXPECT_GE(seen, 4u);
}

TEST(FuzzInputs, ARunOfMoreSamplesThanItsFileHasBytesIsRefused) {
    std::ifstream in(camera_test_built(MP4_FUZZ_CORPUS) + "/stop_trun_count_beyond_file.mp4", std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(data.empty());
    Mp4TestFile file;
    file.Assign(data.data(), data.size());
    file.SetReadMode(true);
    qmf_Handle* handle = nullptr;
    ASSERT_EQ(mp4_ApCm_NewMovie(&handle), 0u);
    mp4_ApCm_SetFileDes(handle, &file);
    UInt32 status = 0;
    // Opening succeeds although the run is bad: the fragment is examined only when a sample is
    // asked for.
    ASSERT_EQ(mp4_ApPs_ReadMovieRes(handle, &status, 3), 0u);
    qmf_Track* track = nullptr;
    ASSERT_EQ(mp4_ApPs_GetTrack(handle, 1, &track), 0u);
    qmf_SampleInfo info{};
    EXPECT_EQ(mp4_ApPs_GetSampleInfo(track, 1, 1, &info), QMF_ERCD_FORMAT) << "the fragment is refused whole";
    UInt32 number = 0, sync = 0, offset = 0;
    // Asked again by time after the failure by number: the fragment must be refused once more, not
    // answered from what the first try left behind.
    EXPECT_EQ(mp4_ApPs_GetSampleAtTime(track, 1, &number, 1, &sync, &offset), QMF_ERCD_FORMAT);
    EXPECT_EQ(track->m_tables.m_stsz.m_sampleCount, 0u) << "no half fragment held";
    mp4_ApCm_DeleteMovie(handle);
}

// Three movies in turn, each deleted before the handle is used for the next: a playback read, a
// read with a broken index, and fragment calls on a movie that never started fragments.
TEST(HandOvers, AnswerNotSupported) {
    const Bytes camera = camera_file();
    Mp4TestFile file;
    file.Assign(camera);
    qmf_Handle* handle = nullptr;
    mp4_ApCm_NewMovie(&handle);
    mp4_ApCm_SetFileDes(handle, &file);
    UInt32 status = 0;
    EXPECT_EQ(mp4_ApPs_ReadMovieRes(handle, &status, 3), 0u);
    EXPECT_NE(handle->mp_movie, nullptr);
    EXPECT_EQ(handle->mp_readContext->mp_modeRecord->m_currentMode, 2);
    mp4_ApCm_DeleteMovie(handle);

    Bytes withIndex = cat({camera, box("mfra", Bytes(8, 0))});
    file.Assign(withIndex);
    mp4_ApCm_NewMovie(&handle);
    mp4_ApCm_SetFileDes(handle, &file);
    mp4_ApCm_SetReadOption(handle, 0, 1);
    // An index box of eight zero bytes holds no box: a format error, and no movie is kept.
    EXPECT_EQ(mp4_ApPs_ReadMovieResForEdit(handle, &status, 1), QMF_ERCD_FORMAT);
    EXPECT_NE(status & QMF_RDST_SIZE, 0u);
    EXPECT_EQ(handle->mp_movie, nullptr);
    mp4_ApCm_DeleteMovie(handle);
    // The same bytes read without error here, which ties the failure above to the option and not
    // to the file.
    EXPECT_EQ(read_bytes(withIndex, false).m_result, 0u);  // without the option: skipped

    mp4_ApCm_NewMovie(&handle);
    mp4_ApCm_SetFileDes(handle, &file);
    // Creates a plain movie without StartFragment, so both calls below must be refused for the
    // state the movie is in.
    ASSERT_EQ(mp4_ApRc_CreateMovieRes(handle, 0, mp4test::kVxnv, 0, 0, 0, 0, 90000), 0u);
    EXPECT_EQ(mp4_ApRc_WriteFragmentedMovieRes(handle, 0, 0, 1, nullptr, nullptr), QMF_ERCD_INVALID_TIMING);
    EXPECT_EQ(mp4_ApRc_SetChunkOffset(handle, nullptr, nullptr, 0, 0), QMF_ERCD_INVALID_TIMING);
    mp4_ApCm_DeleteMovie(handle);
}

}  // namespace

}  // namespace bad_input_test
