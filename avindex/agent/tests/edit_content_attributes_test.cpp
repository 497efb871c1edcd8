// The editor's playback answers on contents registered through the editor: the stream
// attributes of M2PS movies with profiles of several pictures and without a profile, the
// scene after a part, an AVCHD clip's mark and the next clip's, a still's path and
// judgement, a movie's part count, the attribute records of parts, and the refusals.
#include <cstring>
#include <string>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace edit_content_attributes_test {

class AviEditAttrs : public AviContentCase {
protected:
    void TearDown() override {
        avi_man_CloseAviFiles(editor_->head.pAviFileMan);
        editor_->values.modifyState = AVI_MODIFY_COMPLETE;
        AviContentCase::TearDown();
    }
    uint16_t profile(uint32_t picture, uint32_t ratio, uint32_t flags) {
        avi_Profile p{};
        p.videoTag = 0x4D503256;  // 'MP2V'
        const uint32_t video[8] = {0x48, flags, 9000, 9000, 0x001DF853, 0x001DF853, picture, ratio};
        std::memcpy(p.video, video, sizeof video);
        p.audioTag = 0x44414333;
        const uint32_t audio[6] = {0, 0, 0, 0, 48000, 2};
        std::memcpy(p.audio, audio, sizeof audio);
        uint16_t id = 0;
        EXPECT_EQ(avi_edit_FindOrAddProfile(editor_, &p, &id), 0u);
        return id;
    }
    struct Stream {
        uint32_t result;
        char path[128];
        uint64_t size;
        avi_ProfileSummary summary;
        avi_StreamAttr stream;
        qmf_AviEntryId entry;
        qmf_AviEntryId seamless[2];
    };
    Stream stream(avi_ContentPosition at, uint32_t part = 0) {
        Stream s{};
        s.result = avi_edit_GetStreamAttributes(editor_, 0, &at, part, sizeof s.path, s.path, &s.size, &s.summary,
                                                &s.stream, &s.entry, s.seamless);
        return s;
    }
};

TEST_F(AviEditAttrs, StreamOfProfiles) {
    struct {
        uint32_t picture, ratio, flags;
        uint32_t aspect, video;
    } cases[] = {
        {1920u << 16 | 1080, 0x00010001, 0, 1, 1},  // square pixels of a 16:9 picture
        {640u << 16 | 480, 0x00010001, 0x8, 0, 0},  // square pixels of a 4:3 picture, interlaced
        {720u << 16 | 480, 0x000A000B, 0x1000, 0, 0},  // a 4:3 ratio, flags not known
        {720u << 16 | 480, 0x0028000B, 0, 1, 1},
    };
    uint8_t second = 1;
    for (const auto& c : cases) {
        const uint16_t id = profile(c.picture, c.ratio, c.flags);
        add(1, 5, second++, "100MNV01/M2U00001.MPG", 180000, id);
        const Stream s = stream({1, second - 1u});
        ASSERT_EQ(s.result, 0u) << c.picture;
        EXPECT_EQ(s.stream.width, c.picture >> 16);
        EXPECT_EQ(s.stream.height, c.picture & 0xFFFF);
        EXPECT_EQ(s.stream.aspectFlag, c.aspect) << std::hex << c.picture << " " << c.ratio;
        EXPECT_EQ(s.stream.videoFlag, c.video) << std::hex << c.flags;
        EXPECT_EQ(s.stream.audioCodec, 0u);
        EXPECT_EQ(s.stream.rate48k, 1u);
        EXPECT_EQ(s.stream.channels, 2u);
        EXPECT_EQ(s.stream.firstFile, 1u);
        EXPECT_NE(s.stream.framePeriod, 0u);
        EXPECT_EQ(s.summary.pictureSize, c.picture);
        EXPECT_EQ(s.summary.pixelAspectRatio, c.ratio);
        EXPECT_EQ(s.summary.storedDuration, 180000u);
        EXPECT_EQ(s.size, 0x100000200ull);
        EXPECT_EQ(std::string(s.path), "/mnt/card/MP_ROOT/100MNV01/M2U00001.MPG");
    }
}

TEST_F(AviEditAttrs, StreamWithoutProfile) {
    add(1, 5, 1, "100MNV01/M2U00001.MPG", 180000);
    const Stream s = stream({1, 1});
    ASSERT_EQ(s.result, 0u);
    EXPECT_EQ(s.stream.durationTicks, 2000u * 90) << "the stored duration in ms x 90";
    EXPECT_EQ(s.stream.framePeriod, 0u);
    EXPECT_EQ(s.stream.width, 0u);
    EXPECT_EQ(s.summary.pictureSize, 0u);
    EXPECT_EQ(s.stream.firstFile, 1u);
    EXPECT_NE(s.entry, 0u);
    // Another kind's position, or none there.
    EXPECT_NE(stream({1, 2}).result, 0u);
    EXPECT_EQ(avi_edit_GetStreamAttributes(nullptr, 0, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr),
              AVI_ERR_NULL_HANDLE);
}

TEST_F(AviEditAttrs, DividedPortionsAndTheNextScene) {
    const qmf_AviEntryId m = add(1, 5, 1, "100MNV01/M2U00001.MPG", 180000);
    const std::vector<qmf_AviEntryId> parts = scenes(m, 3);
    const avi_ContentPosition at{1, 1};
    uint32_t count = 9, state = 9;
    ASSERT_EQ(avi_edit_GetM2psPartCount(editor_, 0, &at, &count, &state), 0u);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(state, 2u) << "no files on the medium";
    Stream s{};
    uint8_t exists = 9;
    avi_ContentPosition next{};
    qmf_AviEntryId nextEntry = 0;
    uint32_t scene = 9;
    ASSERT_EQ(avi_edit_GetStreamAttributesAndNext(editor_, &at, 2, sizeof s.path, s.path, &s.size, &s.summary,
                                                  &s.stream, &s.entry, s.seamless, &exists, &next, &nextEntry, &scene),
              0u);
    EXPECT_EQ(s.entry, parts[1]);
    EXPECT_EQ(s.stream.firstFile, 0u) << "part 2";
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(nextEntry, parts[2]);
    EXPECT_EQ(scene, 3u);
    // The parts' attribute records: only the last part is the last.
    put("AVF_INFO/AVIN0001.INT", 4096, "2009-03-05 00:00:00");
    for (uint32_t p : {1u, 2u, 3u}) {
        avi_ContentAttribute a{};
        avi_ProfileRecord profileRecord{};
        avi_ThumbnailInfo thumbnail{};
        avi_MarkHeaderInfo header{};
        ASSERT_EQ(avi_edit_GetContentAttribute(editor_, 0, 1, &at, p, nullptr, &a, &profileRecord, &thumbnail, &header),
                  0u)
            << p;
        EXPECT_EQ(a.entry, parts[p - 1]);
        EXPECT_EQ(a.lastPart, p == 3 ? 1u : 0u) << p;
        EXPECT_EQ(thumbnail.exists, 0u);
        EXPECT_EQ(a.markCount, 0u);
    }
    avi_ContentAttribute a{};
    avi_ProfileRecord profileRecord{};
    avi_ThumbnailInfo thumbnail{};
    avi_MarkHeaderInfo header{};
    EXPECT_EQ(avi_edit_GetContentAttribute(editor_, 0, 0, &at, 0, nullptr, &a, &profileRecord, &thumbnail, &header),
              AVI_ERR_RANGE)
        << "a still has no attribute record here";
    EXPECT_EQ(avi_edit_GetContentAttribute(editor_, 0, 1, &at, 4, nullptr, &a, &profileRecord, &thumbnail, &header),
              AVI_ERR_INTERNAL)
        << "past the parts";
}

TEST_F(AviEditAttrs, AtMost100Marks) {
    const qmf_AviEntryId m = add(1, 5, 1, "100MNV01/M2U00001.MPG", 180000);
    put("AVF_INFO/AVIN0001.INT", 4096, "2009-03-05 00:00:00");
    std::vector<avi_MarkRecord> records(250);
    for (uint32_t i = 0; i < records.size(); ++i) records[i].timeLow = 1000 * (i + 1);
    const uint8_t data[16] = {1, 2, 3};
    ASSERT_EQ(avi_edit_AddMarks(editor_, m, 100, 7, 0x55, data, 250, records.data()), 0u);
    std::vector<avi_MarkRecord> marks(101);
    marks[100].timeLow = 0xDEAD;
    avi_ContentAttribute a{};
    avi_ProfileRecord profileRecord{};
    avi_ThumbnailInfo thumbnail{};
    avi_MarkHeaderInfo header{};
    const avi_ContentPosition at{1, 1};
    ASSERT_EQ(avi_edit_GetContentAttribute(editor_, 0, 1, &at, 0, marks.data(), &a, &profileRecord, &thumbnail,
                                           &header),
              0u);
    EXPECT_EQ(a.markCount, 250u);
    EXPECT_EQ(marks[0].timeLow, 1000u);
    EXPECT_EQ(marks[99].timeLow, 100000u);
    EXPECT_EQ(marks[100].timeLow, 0xDEADu) << "no more than 100 records read";
    EXPECT_EQ(header.value16, 0x55u);
    EXPECT_EQ(header.data[2], 3u);
}

TEST_F(AviEditAttrs, ClipsAndStills) {
    std::vector<qmf_AviEntryId> clips;
    for (uint8_t s : {1, 2}) clips.push_back(add(2, 5, s));
    clips.push_back(add(2, 6, 1));
    const qmf_AviEntryId mpls = add(0, 7, 1);
    for (qmf_AviEntryId c : clips) ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index(), mpls, c), 0u);
    ASSERT_EQ(avi_cache_AppendMplsEntry(editor_->values.pEntryCache, mpls, 1, 3), 0u);
    struct {
        avi_ContentPosition at;
        uint32_t mark;
        uint8_t exists;
        avi_ContentPosition next;
        uint32_t nextMark;
    } cases[] = {{{1, 1}, 1, 1, {1, 2}, 2}, {{1, 2}, 2, 1, {2, 1}, 3}, {{2, 1}, 3, 0, {0, 0}, 0}};
    for (const auto& c : cases) {
        uint32_t mark = 9, nextMark = 9;
        uint8_t exists = 9;
        avi_ContentPosition next{9, 9};
        ASSERT_EQ(avi_edit_GetNextAvchdContent(editor_, &c.at, &mark, &exists, &next, &nextMark), 0u);
        EXPECT_EQ(mark, c.mark);
        EXPECT_EQ(exists, c.exists);
        EXPECT_EQ(next.dateNumber, c.next.dateNumber);
        EXPECT_EQ(next.contentNumber, c.next.contentNumber);
        EXPECT_EQ(nextMark, c.nextMark);
    }
    const avi_ContentPosition still{1, 1};
    char path[128];
    uint32_t state = 9;
    uint8_t readOnly = 9;
    ASSERT_EQ(avi_edit_GetDcfContentPath(editor_, &still, sizeof path, path, &state, &readOnly), 0u);
    EXPECT_EQ(std::string(path), "/mnt/card/DCIM/100MSDCF/DSC00001.JPG");
    EXPECT_EQ(state, 2u) << "the still's file is not on the medium";
    EXPECT_EQ(avi_edit_GetDcfContentPath(editor_, &still, 8, path, &state, &readOnly), AVI_ERR_BUFFER_SMALL);
}

}  // namespace edit_content_attributes_test
