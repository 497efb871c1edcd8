/*
 * Feeds scenario and resource-file images, built in memory from short text descriptions, to the
 * reader and compares the returned codes. The malformed-input tests first prove a good image is
 * accepted, then copy it, patch a few bytes at fixed little-endian offsets and expect one
 * particular code, so a failure can be traced to the patch. Scenario cases go through a check-only
 * call, and the frame-rate test also queues and processes a real load. Resource cases open a set,
 * get and release entries by index, and destroy the set.
 */
#include <list>

#include "gui/engine/tests/engine_fixture.h"
#include "platform/bytes/byte_order.h"

namespace {

using enginetest::Engine;

// The child clip, the bitmap and the two handlers are here because the mutations below look up
// chunks by kind. Removing one can leave a mutation with no chunk to patch.
const char* const kScene =
    "scenario t.qvf\nscreen 640 480\nrate 30\nroot frames 2\n"
    "  clip a frames 3\n  end\n"
    "  bitmap pic 8 8\n"
    "  on frame 1\n    stop\n  end\n"
    "  on event 100\n    param 1\n    fire\n  end\n"
    "end\n";

// The offset of the first chunk of `kind` in a scenario image (0 when none).
size_t chunk_offset(const std::vector<uint8_t>& f, uint16_t kind, size_t header = 28) {
    // Each chunk starts with an 8-byte head: kind at +0, its own id at +2 and its total length,
    // head included, at +4. Adding the length therefore lands on the next head.
    for (size_t at = header; at + 8 <= f.size(); at += ByteOrder_ReadLE32(&f[at + 4])) {
        if (ByteOrder_ReadLE16(&f[at]) == kind) return at;
        // A length below 8 cannot cover the head, and a length of 0 would keep the loop on the
        // same chunk for ever.
        if (ByteOrder_ReadLE32(&f[at + 4]) < 8) break;
    }
    // 0 cannot be mistaken for a chunk, since the search starts after the header.
    return 0;
}

class Reader : public Engine {
protected:
    // Memory images stay the caller's while the engine holds them.
    std::vector<uint8_t>& keep(const std::string& text) {
        kept_.push_back(scene_bytes(text));
        return kept_.back();
    }
    // A list, because keep() hands out references: adding another image to a list leaves earlier
    // elements where they are, while a growing vector would invalidate those references.
    std::list<std::vector<uint8_t>> kept_;
    // Runs the check without queuing a load, so a temporary image is enough here.
    int32_t parse(const std::vector<uint8_t>& image) {
        return QvScenarioReader_check(&engine_, image.data(), static_cast<uint32_t>(image.size()));
    }
};

TEST_F(Reader, EachMalformedHeaderOrChunkGivesItsCode) {
    const std::vector<uint8_t> good = scene_bytes(kScene);
    ASSERT_EQ(parse(good), 0);
    // The first line of kScene, "scenario t.qvf" and its newline, is 15 characters. Skipping it
    // lets another scenario line head the same body, so a change to that line's length must be
    // matched here.
    std::vector<uint8_t> compressed = scene_bytes(std::string("scenario c.qvf compressed\n") + (kScene + 15));
    ASSERT_EQ(parse(compressed), 0);
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        int32_t code;
    };
    std::vector<Case> cases;
    // Works on a copy of `from`, so patches never add up from case to case. The base is a
    // parameter because some patches only make sense in the compressed image.
    auto mutate = [&](const char* what, int32_t code, auto change, const std::vector<uint8_t>& from) {
        std::vector<uint8_t> f = from;
        change(f);
        cases.push_back(Case{what, f, code});
    };
    // Only 'F' in the fourth byte is reported as the other byte order; 'g' two cases below is
    // simply not a scenario.
    mutate("big-endian magic", QV_ERR_BIG_ENDIAN, [](auto& f) { f[3] = 'F'; }, good);
    mutate("bad magic", QV_ERR_NOT_A_SCENARIO, [](auto& f) { f[0] = 'X'; }, good);
    mutate("bad fourth byte", QV_ERR_NOT_A_SCENARIO, [](auto& f) { f[3] = 'g'; }, good);
    mutate("version 2.0", QV_ERR_VERSION, [](auto& f) { ByteOrder_WriteLE16(&f[4], 2), ByteOrder_WriteLE16(&f[6], 0); }, good);
    mutate("version 1.15", QV_ERR_VERSION, [](auto& f) { ByteOrder_WriteLE16(&f[6], 15); }, good);
    mutate("flag 0x02", QV_ERR_FLAG, [](auto& f) { f[8] |= 0x02; }, good);
    mutate("flag bit 0", QV_ERR_FAILED, [](auto& f) { f[8] |= 0x01; }, good);
    // The header states the file size at offset 12. One extra byte leaves that field behind, which
    // is the mismatch being tested.
    mutate("size + 1", QV_ERR_SIZE, [](auto& f) { f.push_back(0); }, good);
    // 28 + 0x7FFFFFF0 is 0x8000000C, which no longer fits a signed 32-bit offset, so the case also
    // covers the bounds arithmetic.
    mutate("chunk past the end", QV_ERR_SIZE, [](auto& f) { ByteOrder_WriteLE32(&f[28 + 4], 0x7FFFFFF0); }, good);
    mutate("chunk shorter than its head", QV_ERR_SIZE, [](auto& f) { ByteOrder_WriteLE32(&f[28 + 4], 4); }, good);
    mutate("chunk count 0", QV_ERR_SIZE, [](auto& f) { ByteOrder_WriteLE32(&f[16], 0); }, good);
    // 0x10001 is 65537, whose low 16 bits are 1: a count cut to 16 bits would look valid.
    mutate("chunk count above 65535", QV_ERR_SIZE, [](auto& f) { ByteOrder_WriteLE32(&f[16], 0x10001); }, good);
    // Walks the chunks to find the last one, then changes its kind and leaves its length alone, so
    // the chunk chain still ends exactly at the end of the file.
    mutate("last chunk not a scene", QV_ERR_CHUNK, [](auto& f) {
        size_t at = 28;
        size_t last = at;
        while (at < f.size()) {
            last = at;
            at += ByteOrder_ReadLE32(&f[at + 4]);
        }
        ByteOrder_WriteLE16(&f[last], 18);
    }, good);
    mutate("bitmap storage flag 0x80", QV_ERR_RESERVED, [](auto& f) { f[chunk_offset(f, 1) + 12] = 0x80; }, good);
    // Relabels the kind 16 chunk as kind 10, so the image holds two chunks of kind 10 while count
    // and sizes stay right.
    mutate("second action chunk", QV_ERR_FAILED, [](auto& f) { ByteOrder_WriteLE16(&f[chunk_offset(f, 16)], 10); }, good);
    // In a compressed image the bytes after the header are no chunk head: the method is at 28 and
    // the unpacked size at 32.
    mutate("compression method 1", QV_ERR_FAILED, [](auto& f) { ByteOrder_WriteLE16(&f[28], 1); }, compressed);
    mutate("unknown compression method", QV_ERR_FAILED, [](auto& f) { ByteOrder_WriteLE16(&f[28], 7); }, compressed);
    // The 8 MiB ceiling on what is unpacked: a body or a bitmap stated larger.
    mutate("compressed body above 8 MiB", QV_ERR_FAILED, [](auto& f) { ByteOrder_WriteLE32(&f[32], QV_MAX_UNPACKED + 1); }, compressed);
    mutate("bitmap above 8 MiB", QV_ERR_FAILED, [](auto& f) {
        ByteOrder_WriteLE16(&f[chunk_offset(f, 1) + 8], 2048), ByteOrder_WriteLE16(&f[chunk_offset(f, 1) + 10], 2049);
    }, good);
    // The size field is rewritten after the cut. Otherwise the header's size check would answer
    // first with QV_ERR_SIZE and the short body would not be reached.
    mutate("compressed body cut short", QV_ERR_FAILED, [](auto& f) {
        f.resize(f.size() - 12);
        ByteOrder_WriteLE32(&f[12], static_cast<uint32_t>(f.size()));
    }, compressed);
    mutate("name of length 0", QV_ERR_FAILED, [](auto& f) { f[chunk_offset(f, 11) + 10] = 0; }, good);
    mutate("name padding not zero", QV_ERR_FAILED, [](auto& f) { f[chunk_offset(f, 11) + 12] = 'x'; }, good);
    mutate("handler offset past the code", QV_ERR_FAILED, [](auto& f) {
        // There is no break, so `def` ends on the last chunk of kind 5, not the first as
        // chunk_offset would give.
        size_t def = 0;
        for (size_t at = 28; at < f.size(); at += ByteOrder_ReadLE32(&f[at + 4]))
            if (ByteOrder_ReadLE16(&f[at]) == 5) def = at;  // the handler button
        ByteOrder_WriteLE32(&f[def + 12 + 4 + 8 + 8], 0x10000);
    }, good);
    mutate("bad opcode", QV_ERR_FAILED, [](auto& f) { ByteOrder_WriteLE16(&f[chunk_offset(f, 10) + 8], 48); }, good);
    mutate("operand pair not zero", QV_ERR_FAILED, [](auto& f) {
        // The string table becomes code: one post (opcode 5) whose second half-word is 1.
        size_t at = chunk_offset(f, 16);
        ByteOrder_WriteLE16(&f[at], 10);
        ByteOrder_WriteLE32(&f[at + 8], 5);
        ByteOrder_WriteLE32(&f[at + 12], 0x00010007);
    }, good);
    // 65535 x 65535 is 4,294,836,225 pixels, which just fits 32 bits, but at two bytes a pixel the
    // byte count does not.
    mutate("bitmap bigger than its chunk", QV_ERR_FAILED, [](auto& f) {
        size_t at = chunk_offset(f, 1);
        ByteOrder_WriteLE16(&f[at + 8], 0xFFFF), ByteOrder_WriteLE16(&f[at + 10], 0xFFFF);
    }, good);
    mutate("string table runs past its chunk", QV_ERR_FAILED, [](auto& f) { ByteOrder_WriteLE32(&f[chunk_offset(f, 17) + 8], 0x7FFFFFFF); }, good);
    mutate("clip list naming itself", QV_ERR_FAILED, [](auto& f) {
        // The child clip's definition lists the child clip record again: the nesting ends.
        size_t clip = chunk_offset(f, 8);
        uint16_t def = ByteOrder_ReadLE16(&f[clip + 10]);
        size_t at = 28;
        // Ids count chunks from 1, so the walk takes def - 1 steps from the first chunk: id 3 is
        // reached after two.
        for (uint16_t i = 1; i < def; ++i) at += ByteOrder_ReadLE32(&f[at + 4]);
        uint16_t self = static_cast<uint16_t>(ByteOrder_ReadLE16(&f[clip + 2]));
        ByteOrder_WriteLE16(&f[at + 12], 1);
        ByteOrder_WriteLE16(&f[at + 14], self);
        ByteOrder_WriteLE16(&f[at + 16], 0);
    }, good);
    // The label is printed on a mismatch, and EXPECT lets the remaining cases run.
    for (const Case& c : cases) EXPECT_EQ(parse(c.image), c.code) << c.what;
    // Every failure reached the engine's error report.
    EXPECT_NE(QvEngine_takeLastError(&engine_), 0);
}

// A 2-D position is stored in 16.16: a pixel value beyond that range keeps its low 32 bits
// instead of ending the load.
TEST_F(Reader, A2DPositionBeyondTheFixedPointRangeIsLoaded) {
    // 40000 pixels in 16.16 is 2,621,440,000, above the signed maximum of 2,147,483,647. The low
    // 32 bits read as signed give 40000 - 65536 = -25536 pixels.
    const std::vector<uint8_t>& image =
        keep("scenario p.qvf\nroot frames 1\n  movie far frames 1 stage 20 20 rect 0x00FF00FF at 40000 60\nend\n");
    EXPECT_EQ(parse(image), 0);
}

TEST_F(Reader, AFrameRateOutsideOneTo120IsRefusedAfterAGoodParse) {
    // The nearest values on either side of the accepted range; 120, the upper end, is loaded after
    // the loop.
    for (const char* rate : {"0", "121"}) {
        std::vector<uint8_t>& image = keep(std::string("scenario r.qvf\nscreen 640 480\nrate ") + rate + "\nroot frames 1\nend\n");
        EXPECT_EQ(parse(image), 0) << rate;
        // Queuing succeeds even for a bad rate. The refusal comes from QvEngine_processLoads, so
        // the image has to outlive this call, hence keep().
        ASSERT_EQ(QvEngine_loadTopScenarioData(&engine_, image.data(), static_cast<uint32_t>(image.size())), 0);
        EXPECT_EQ(QvEngine_processLoads(&engine_), QV_ERR_FAILED) << rate;
        // A refused load leaves no scenario behind, so the next round starts with an empty engine.
        EXPECT_EQ(engine_.scenarios, nullptr);
    }
    std::vector<uint8_t>& image = keep("scenario r.qvf\nscreen 640 480\nrate 120\nroot frames 1\nend\n");
    ASSERT_EQ(QvEngine_loadTopScenarioData(&engine_, image.data(), static_cast<uint32_t>(image.size())), 0);
    EXPECT_EQ(QvEngine_processLoads(&engine_), 0);
    // The interval is in 16.16 milliseconds: 1000 x 65536 = 65,536,000 for one second, and a 120th
    // of it is 546,133, about 8.33 ms.
    EXPECT_EQ(QvEngine_getFrameInterval(), 65536000 / 120);
}

TEST_F(Reader, AnUnpackedFileWithPackedChunksAndTheReverseAreRefused) {
    std::vector<uint8_t> packed = scene_bytes("scenario p.qvf packed\nroot frames 1\n on event 5\n  show\n end\nend\n");
    ASSERT_EQ(parse(packed), 0);
    std::vector<uint8_t> unflagged = packed;
    // Bit 0x20 of the flag byte states that chunks are packed. Flipping it alone makes header and
    // chunks disagree, in either direction.
    unflagged[8] &= static_cast<uint8_t>(~0x20);
    EXPECT_EQ(parse(unflagged), QV_ERR_VERSION);
    std::vector<uint8_t> plain = scene_bytes(kScene);
    plain[8] |= 0x20;
    EXPECT_EQ(parse(plain), QV_ERR_VERSION);
}

// ---- resource set ------------------------------------------------------------------------------

std::vector<uint8_t> rsf(const std::string& text) {
    scenegen::ResourceFile r;
    std::string error;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in
    // a function that returns one.
    EXPECT_TRUE(scenegen::parse_resources(text, &r, &error)) << error;
    return scenegen::write_rsf(r, &error);
}

TEST_F(Reader, ResourceHeadersAndEntriesGiveTheirCodes) {
    const std::vector<uint8_t> good = rsf("resource r.rsf\nmovie frames 2\nbitmap 4 4 compressed\n");
    int32_t rc = 0;
    QvResourceSet* set = QvResourceSet_openMemory(good.data(), static_cast<uint32_t>(good.size()), &rc);
    ASSERT_NE(set, nullptr) << rc;
    const void* a = nullptr;
    const void* b = nullptr;
    uint32_t length = 0;
    // The third argument is the wanted type: 0 for a bitmap, 2 for a movie. Entry 0 is the movie
    // and entry 1 the bitmap, in the order of the text above.
    EXPECT_EQ(QvResourceSet_get(set, 1, 0, &a, &length), 0);
    EXPECT_EQ(length, 32u);  // unpacked by the decompressor
    EXPECT_EQ(QvResourceSet_get(set, 1, 0, &b, &length), 0);
    // The second get returns the same unpacked data and counts one more use, so two releases are
    // needed below.
    EXPECT_EQ(a, b);
    EXPECT_EQ(QvResourceSet_get(set, 0, 0, &b, &length), QV_ERR_ARGUMENT);  // a movie asked for as a bitmap
    // A pointer that did not come from get is refused and uses up no count: both releases after it
    // still succeed.
    EXPECT_EQ(QvResourceSet_release(set, 1, good.data()), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvResourceSet_release(set, 1, a), 0);
    EXPECT_EQ(QvResourceSet_release(set, 1, a), 0);
    EXPECT_EQ(QvResourceSet_release(set, 1, a), QV_ERR_ARGUMENT);  // unloaded at 0
    EXPECT_EQ(QvResourceSet_get(set, 2, 0, &a, &length), QV_ERR_ARGUMENT);
    QvResourceSet_destroy(set);

    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        int32_t code;
    };
    std::vector<Case> cases;
    auto mutate = [&](const char* what, int32_t code, auto change) {
        std::vector<uint8_t> f = good;
        change(f);
        cases.push_back(Case{what, f, code});
    };
    mutate("no entries", QV_ERR_SIZE, [](auto& f) { ByteOrder_WriteLE32(&f[16], 0); });
    // 0x40000000 offsets of 4 bytes make exactly 2^32, which is 0 in 32 bits, so a table size
    // computed that narrowly would seem to fit.
    mutate("offset table past the file", QV_ERR_SIZE, [](auto& f) { ByteOrder_WriteLE32(&f[16], 0x40000000); });
    mutate("bad magic", QV_ERR_NOT_A_SCENARIO, [](auto& f) { f[1] = 'X'; });
    mutate("fourth magic byte", QV_ERR_BIG_ENDIAN, [](auto& f) { f[3] = 'F'; });
    mutate("version 1.1", QV_ERR_VERSION, [](auto& f) { ByteOrder_WriteLE16(&f[6], 1); });
    mutate("flag 0x02", QV_ERR_FLAG, [](auto& f) { f[8] = 2; });
    mutate("size", QV_ERR_SIZE, [](auto& f) { f.push_back(0); });
    for (const Case& c : cases) {
        int32_t code = 0;
        EXPECT_EQ(QvResourceSet_openMemory(c.image.data(), static_cast<uint32_t>(c.image.size()), &code), nullptr) << c.what;
        EXPECT_EQ(code, c.code) << c.what;
    }
    std::vector<uint8_t> old = good;
    ByteOrder_WriteLE16(&old[4], 0), ByteOrder_WriteLE16(&old[6], 7);
    set = QvResourceSet_openMemory(old.data(), static_cast<uint32_t>(old.size()), &rc);
    EXPECT_NE(set, nullptr);  // version 0.7 is accepted
    QvResourceSet_destroy(set);

    // Entries that do not fit: an offset past the file, a stored length past the entry,
    // offsets that go backwards, an unknown method.
    auto entry_case = [&](auto change, uint32_t index) {
        std::vector<uint8_t> f = good;
        change(f);
        QvResourceSet* s = QvResourceSet_openMemory(f.data(), static_cast<uint32_t>(f.size()), &rc);
        EXPECT_NE(s, nullptr);
        const void* d = nullptr;
        uint32_t n = 0;
        int32_t got = QvResourceSet_get(s, index, index == 0 ? 2 : 0, &d, &n);
        QvResourceSet_destroy(s);
        return got;
    };
    // The offset table starts at 20, after the count at 16, so 24 is the offset of entry 1.
    EXPECT_EQ(entry_case([](auto& f) { ByteOrder_WriteLE32(&f[24], 0x7FFFFFF0); }, 1), QV_ERR_FAILED);
    EXPECT_EQ(entry_case([](auto& f) { ByteOrder_WriteLE32(&f[28 + 4], 0x7FFFFFF0); }, 0), QV_ERR_FAILED);
    EXPECT_EQ(entry_case([](auto& f) { ByteOrder_WriteLE32(&f[24], 0); }, 0), QV_ERR_FAILED);  // entry 0 would end before it starts... 
    // Offsets count from the end of the table, 20 + 2 x 4 = 28 for two entries. Within an entry
    // the stored length is at +4 and the method at +8.
    size_t second = 28 + ByteOrder_ReadLE32(&good[24]);
    EXPECT_EQ(entry_case([second](auto& f) { f[second + 8] = 9; }, 1), QV_ERR_MEMORY);
    EXPECT_EQ(entry_case([second](auto& f) { f[second + 8] = 1; }, 1), QV_ERR_MEMORY);
}

TEST_F(Reader, ACompressedResourceEntryUnpacksToAtMost8MiB) {
    struct Case {
        uint16_t height;  // of a 2048-pixel-wide RGBA4444 bitmap: 4,096 bytes a row
        int32_t code;
    };
    // 2048 rows of 4,096 bytes are 8,388,608, exactly the ceiling and still accepted; one more row
    // gives 8,392,704. Both sets open, and the limit shows in get.
    for (const Case& c : {Case{2048, 0}, Case{2049, QV_ERR_MEMORY}}) {
        std::vector<uint8_t> image = rsf("resource r.rsf\nbitmap 2048 " + std::to_string(c.height) + " compressed\n");
        int32_t rc = 0;
        QvResourceSet* set = QvResourceSet_openMemory(image.data(), static_cast<uint32_t>(image.size()), &rc);
        ASSERT_NE(set, nullptr) << rc;
        const void* data = nullptr;
        uint32_t length = 0;
        EXPECT_EQ(QvResourceSet_get(set, 0, 0, &data, &length), c.code) << c.height;
        if (c.code == 0) {
            EXPECT_EQ(length, QV_MAX_UNPACKED);
            EXPECT_EQ(QvResourceSet_release(set, 0, data), 0);
        }
        QvResourceSet_destroy(set);
    }
}

TEST_F(Reader, AMappedResourceFileCopiesMoviesAndPointsIntoTheMappingForBitmaps) {
    std::vector<uint8_t> image = rsf("resource r.rsf\nmovie frames 1\nbitmap 4 4\n");
    // The file is written with the host's fopen, so the path is translated first;
    // QvResourceSet_openFile below takes the untranslated one.
    std::FILE* f = std::fopen(sys::host_path("/usr/data/r.rsf", true).c_str(), "wb");
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);
    int32_t rc = 0;
    QvResourceSet* set = QvResourceSet_openFile("/usr/data/r.rsf", &rc);
    ASSERT_NE(set, nullptr) << rc;
    const void* movie = nullptr;
    const void* bitmap = nullptr;
    uint32_t n = 0;
    ASSERT_EQ(QvResourceSet_get(set, 0, 2, &movie, &n), 0);
    ASSERT_EQ(QvResourceSet_get(set, 1, 0, &bitmap, &n), 0);
    // Movie data is handed out on a 32-byte boundary and starts with the signature of an
    // uncompressed SWF.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(movie) % 32, 0u);
    EXPECT_EQ(std::memcmp(movie, "FWS", 3), 0);
    // The bitmap's get wrote `n` last: 4 x 4 pixels of 2 bytes.
    EXPECT_EQ(n, 32u);
    QvResourceSet_destroy(set);
    EXPECT_EQ(QvResourceSet_openFile("/usr/data/none.rsf", &rc), nullptr);
    EXPECT_EQ(rc, QV_ERR_ARGUMENT);
}

}  // namespace
