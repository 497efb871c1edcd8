// The accessor's attribute queries of one content over an editor holding a still whose file is
// on the medium, a still whose file is missing, an M2PS movie of three member files and an
// AVCHD clip: the records, the paths, the DCF names, the play-thumbnail record of each kind,
// the durations with their consistency, and the refusals.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace acsr_api_content_attributes_test {

// SetUp fills the index and the medium and hands the editor over last, so the cases start in the
// editor's mode. Positions count from 1 within one category: the movie of day 5 and the clip of
// day 6 are both {1,1} in their own categories, and the stills of day 5 are {1,1} and {1,2}.
class AviAcsrContentAttributesApi : public AviContentCase {
protected:
    void SetUp() override {
        AviContentCase::SetUp();
        // The editor looks for files under this prefix, the same directory in which still() makes
        // them; a different prefix would turn the present still into a missing one.
        std::strcpy(editor_->head.prefix, kMedium);
        put("AVF_INFO/AVIN0001.INT", 3 * 12288, "2009-03-05 00:00:00");
        still_ = still(5, 1, "101VXDCF/DSC00001.JPG", 700, true);
        missing_ = still(5, 2, "101VXDCF/DSC00002.JPG", 800, false);
        // The duration is given in 90 kHz ticks: 180000 / 90 gives the 2000 ms that the queries
        // are expected to return.
        movie_ = add(1, 5, 3, "100PNV01/MOV00001.MOD", 180000);
        // The three member files are only entered in the index. None is made on the medium, which
        // is why the movie's consistency state is 2 further down.
        scenes(movie_, 3);
        // 270000 ticks make 3000 ms. The clip is added without a file name, so its path comes out
        // empty.
        clip_ = add(2, 6, 1, "", 270000);
        const qmf_AviEntryId mpls = add(0, 7, 1, "101VXDCF/DSC00009.JPG");
        // The clip is tied to the entry just added, which is then entered in the editor's cache as
        // well. Both steps are asserted, as the clip queries build on them.
        ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index(), mpls, clip_), 0u);
        ASSERT_EQ(avi_cache_AppendMplsEntry(editor_->values.pEntryCache, mpls, 1, 1), 0u);
        owner_.HoldEditorForCases(editor_);
    }
    void TearDown() override {
        owner_.HoldEditorForCases(nullptr);
        // The files are closed before their directory is removed, since some hosts do not delete a
        // file that is still open.
        avi_man_CloseAviFiles(editor_->head.pAviFileMan);
        std::error_code ec;
        // The overload with an error code does not throw, so a failed removal cannot keep the base
        // class's TearDown from running.
        std::filesystem::remove_all(sys::host_path(kMedium), ec);
        AviContentCase::TearDown();
    }
    // The size goes into the index in either case, but the file is made only if asked for. That
    // gives the queries two sources that can disagree: 800 in the index and nothing on the medium
    // for the second still.
    qmf_AviEntryId still(uint8_t day, uint8_t second, const std::string& name, uint32_t size, bool onMedium) {
        const qmf_AviEntryId content = add(0, day, second, name.c_str());
        EXPECT_EQ(qmf_AviApi_SetContentDuration(index(), content, 0, size), 0u);  // the size the index records
        if (onMedium) {
            const std::string file = sys::host_path(std::string(kMedium) + "/DCIM/" + name, true);
            std::ofstream(file).close();
            // Resizing gives the empty file its length without writing contents; the case compares
            // sizes only.
            std::filesystem::resize_file(file, size);
        }
        return content;
    }
    // The accessor's path of a file id {root, name}, as the queries should give it.
    std::string PathOf(uint8_t root, const char* name) {
        // Byte 0 is the root and the name follows from byte 1. "101VXDCF/DSC00001.JPG" has exactly
        // the 21 characters copied, and the array's zero start leaves byte 22 as its terminator.
        uint8_t id[23] = {root};
        std::strncpy(reinterpret_cast<char*>(id + 1), name, 21);
        char buffer[96] = {};
        EXPECT_EQ(owner_.FileIdToAccessPath(id, sizeof buffer, buffer), 0u);
        // The whole 96 bytes are returned, not just the text, so a comparison with a path buffer
        // of the same size also checks that the rest is zero.
        return std::string(buffer, sizeof buffer);
    }
    // Takes the size and so keeps zero bytes; building the string from the pointer alone would
    // stop at the first one.
    static std::string Text(const char* buffer, size_t size) { return std::string(buffer, size); }
    static constexpr const char* kMedium = "/aviattrs";
    qmf_AviEntryId still_ = 0, missing_ = 0, movie_ = 0, clip_ = 0;
};

TEST_F(AviAcsrContentAttributesApi, StillRecordsPathsAndNames) {
    const CS_AviEntryPos first{1, 1}, second{1, 2};
    avi_DcfAttributeRecord record{};
    // The pattern makes a field that was never written differ from the zeros expected below.
    std::memset(&record, 0x5A, sizeof record);
    char path[96];
    uint32_t state = 9, readOnly = 9;
    ASSERT_EQ(owner_.GetDCFContentAttribute(&first, sizeof path, 1, path, &record, &state, &readOnly), 0u);
    EXPECT_EQ(Text(path, sizeof path), PathOf(2, "101VXDCF/DSC00001.JPG"));
    EXPECT_EQ(state, 0u) << path;
    EXPECT_EQ(readOnly, 0u);
    EXPECT_EQ(record.size, 700u);
    // This comes from the file check, while record.size above comes from the index. They agree
    // here because still() used 700 for both.
    EXPECT_EQ(record.sizeOnMedium, 700u) << "the file check's size";
    EXPECT_EQ(record.created.hour, 12u);
    EXPECT_EQ(record.created.td, 540);
    EXPECT_EQ(record.stampA.hour, 11u) << "the file's creation";
    EXPECT_EQ(record.stampB.hour, 10u) << "the file's modification";
    EXPECT_EQ(record.profileWords[0], 0u);
    EXPECT_EQ(record.profileWords[3], 0u) << "no profile: the words 0";
    avi_NameRecord name{};
    // The editor is asked directly for the name record the accessor does not hand out. Its root
    // kind 2 is the root that PathOf was given above.
    ASSERT_EQ(avi_edit_GetDcfContentAttribute(editor_, 0, reinterpret_cast<const avi_ContentPosition*>(&first), 0,
                                              &name, &record, nullptr, nullptr),
              0u);
    EXPECT_EQ(name.rootKind, 2u);
    EXPECT_EQ(std::string(name.relativeName), "101VXDCF/DSC00001.JPG");

    ASSERT_EQ(owner_.GetDCFContentAttribute(&second, sizeof path, 1, path, &record, &state, &readOnly), 0u);
    EXPECT_EQ(state, 2u) << "the file is missing";
    // The record is reused, so the zero must have been written by this call; the index size of 800
    // is still delivered for a missing file.
    EXPECT_EQ(record.sizeOnMedium, 0u);
    EXPECT_EQ(record.size, 800u);

    // The buffers hold exactly 8 and 12 characters and get no terminating zero, so the strings
    // below are built by length.
    char folder[8], file[12];
    std::memset(folder, 'x', sizeof folder);
    std::memset(file, 'x', sizeof file);
    // With the check argument 0 both state pointers may be null, and the medium is not asked, so
    // the size on it reads 0 although the file is there.
    ASSERT_EQ(owner_.GetDCFContentAttributeAndName(&first, sizeof path, 0, path, folder, file, &record, nullptr,
                                                   nullptr),
              0u);
    EXPECT_EQ(std::string(folder, 8), "101VXDCF");
    EXPECT_EQ(std::string(file, 12), "DSC00001.JPG");
    EXPECT_EQ(Text(path, sizeof path), PathOf(2, "101VXDCF/DSC00001.JPG"));
    EXPECT_EQ(record.sizeOnMedium, 0u) << "no check asked";

    // a path buffer too small: the conversion's refusal, an empty text
    char small[8];
    EXPECT_EQ(owner_.GetDCFContentAttribute(&first, sizeof small, 0, small, &record, nullptr, nullptr),
              INT_ERCD_INVALID_PARAM);
    // The buffer had no starting value, so the call itself must have written the zero in spite of
    // refusing.
    EXPECT_EQ(small[0], '\0');
    // The day has two stills, so the third position is the first one past the end.
    const CS_AviEntryPos past{1, 3};
    EXPECT_NE(owner_.GetDCFContentAttribute(&past, sizeof path, 0, path, &record, nullptr, nullptr), 0u);
}

TEST_F(AviAcsrContentAttributesApi, MovieRecordAndMembers) {
    const CS_AviEntryPos first{1, 1};
    avi_M2psAttributeRecord record{};
    std::memset(&record, 0x5A, sizeof record);
    char path[96];
    uint8_t hasMembers = 9, readOnly = 9;
    uint32_t members = 9, state = 9;
    // The leading 0 asks for contents by date; a 1 there asks for play-list items, as the last
    // call of this case and the play-list case do.
    ASSERT_EQ(owner_.GetM2PSContentAttribute(0, &first, sizeof path, 1, path, &record, &hasMembers, &members, &state,
                                             &readOnly),
              0u);
    EXPECT_EQ(hasMembers, 1u);
    EXPECT_EQ(members, 3u);
    EXPECT_EQ(state, 2u) << "the member files are not on the medium";
    EXPECT_EQ(record.duration, 2000u) << "180000 ticks";
    // The size does not fit in 32 bits, so a record or copy that cut it down would show 0x200
    // here.
    EXPECT_EQ(record.size, 0x100000200ull);
    EXPECT_EQ(record.created.second, 3u);
    EXPECT_EQ(record.profileWords[0], 0u);
    // Without a profile a movie has 3 in this word, whereas a still has 0 there.
    EXPECT_EQ(record.profileWords[3], 3u) << "the aspect not known";
    EXPECT_EQ(record.timeBaseWords[0], 0u);
    EXPECT_EQ(record.scanFlag, 0u);
    EXPECT_EQ(record.videoFlagKind, 2u);
    EXPECT_EQ(Text(path, sizeof path), PathOf(1, "100PNV01/MOV00001.MOD"));

    // the members' records from the second on; member 0 and a start past them refused
    avi_NameRecord names[4] = {};
    avi_M2psAttributeRecord records[4] = {};
    uint32_t delivered = 9;
    // The start is counted from 1. Beginning at 2 with room for 4, the list delivers the two
    // members that are left and still reports the total of 3.
    ASSERT_EQ(avi_edit_GetM2psAttributeList(editor_, 0, reinterpret_cast<const avi_ContentPosition*>(&first), 2, 4,
                                            names, records, &delivered, &members),
              0u);
    EXPECT_EQ(delivered, 2u);
    EXPECT_EQ(members, 3u);
    // 101 seconds are 1 minute and 41 seconds, hence the 41; the next scene follows one second
    // later.
    EXPECT_EQ(records[0].created.second, 41u) << "the second scene, made at 101 s";
    EXPECT_EQ(records[1].created.second, 42u);
    // With three members the valid starts are 1 to 3, so these are the values just outside on
    // either side.
    for (uint32_t start : {0u, 4u})
        EXPECT_EQ(avi_edit_GetM2psAttributeList(editor_, 0, reinterpret_cast<const avi_ContentPosition*>(&first),
                                                start, 4, names, records, &delivered, &members),
                  4119u)
            << start;

    // The fixture makes no play lists, so the same position that is valid by date finds nothing.
    EXPECT_NE(owner_.GetM2PSContentAttribute(1, &first, sizeof path, 0, path, &record, &hasMembers, &members,
                                             nullptr, nullptr),
              0u)
        << "no play lists";
}

TEST_F(AviAcsrContentAttributesApi, PlayThumbnailRecords) {
    // One row per kind of record. The filter is a file name compared with the content's own: the
    // second still is asked for with the first one's name and gets match 0, while a null filter
    // gives match 1. A null pathTail stands for an expected empty path.
    struct Case {
        uint32_t category;
        CS_AviEntryPos position;
        const char* filter;
        uint32_t status, mark, fileKind, length, duration;
        uint8_t match;
        const char* pathTail;
    } cases[] = {
        {0, {1, 1}, nullptr, 0, 0, 0, 700, 0, 1, "101VXDCF/DSC00001.JPG"},
        {0, {1, 2}, "101VXDCF/DSC00001.JPG", 2, 0, 0, 800, 0, 0, "101VXDCF/DSC00002.JPG"},
        {1, {1, 1}, "", 2, 0, 1, 0, 2000, 1, ""},
        {2, {1, 1}, nullptr, 0, 1, 1, 0, 3000, 1, nullptr},
    };
    for (const Case& c : cases) {
        uint32_t status = 9, mark = 9, words[3] = {9, 9, 9};
        uint8_t match = 9;
        char path[96];
        CS_AviPlayThumbnailInfo record{};
        std::memset(&record, 0x5A, sizeof record);
        ASSERT_EQ(owner_.GetPlayThumbnailInfo(c.category, 0, &c.position, c.filter, &status, &mark, sizeof path, path,
                                              &match, words, &record),
                  0u)
            << c.category;
        EXPECT_EQ(status, c.status) << c.category;
        EXPECT_EQ(mark, c.mark) << c.category;
        EXPECT_EQ(match, c.match) << c.category;
        // The duration is the middle of the three words and is 0 for stills.
        EXPECT_EQ(words[1], c.duration) << c.category;
        EXPECT_EQ(record.found, 1u);
        EXPECT_EQ(record.thumbnailWidth, 160u);
        EXPECT_EQ(record.thumbnailHeight, 120u);
        EXPECT_EQ(record.reserved[0], 0u);
        EXPECT_EQ(record.fileKind, c.fileKind) << c.category;
        EXPECT_EQ(record.thumbnailMode, 1u) << "no thumbnail in the index";
        EXPECT_EQ(record.length, c.length) << c.category;
        // These stand in for a missing profile. The next case gives a movie an AC-3 profile, and
        // the first of these values then becomes 0 instead of 8.
        EXPECT_EQ(record.stream[0], 8u) << "no profile: the defaults";
        EXPECT_EQ(record.stream[4], 2u);
        EXPECT_EQ(record.stream[5], 6u);
        EXPECT_EQ(record.stream[12], 3u);
        if (c.pathTail == nullptr) {
            EXPECT_EQ(path[0], '\0') << "an AVCHD clip has no file";
        } else if (c.category == 0) {
            EXPECT_EQ(Text(path, sizeof path), PathOf(2, c.pathTail));
            // The record's path field may be of another size than the path buffer, so only as many
            // bytes as it holds are compared.
            EXPECT_EQ(Text(record.accessPath, sizeof record.accessPath), Text(path, sizeof record.accessPath))
                << "the path again in the record";
            EXPECT_EQ(record.created.hour, 12u);
        } else {
            EXPECT_EQ(record.accessPath[0], '\0') << "a movie's record has no path";
            EXPECT_EQ(record.created.year, 0u);
        }
        // Checked outside the branches: a movie's record has no path and no creation date, yet it
        // does carry the file's modification time.
        EXPECT_EQ(record.stampB.hour, c.category == 2 ? 0u : 10u)
            << "the stamps in every record (a clip has no file times)";
    }
}

TEST_F(AviAcsrContentAttributesApi, ProfileValuesInTheRecords) {
    // an M2PS movie of a progressive 1440 x 1080 profile with AC-3 stereo sound
    avi_Profile p{};
    p.videoTag = 0x4D503256;  // 'MP2V'
    // The seventh word packs the picture size, width in the upper half and height in the lower:
    // 1440 << 16 | 1080 is 0x05A00438. The record must deliver the two numbers apart again.
    const uint32_t video[8] = {0x48, 0x8 | 0x100000, 9000, 9000, 0x001DF853, 0x001DF853, 1440u << 16 | 1080, 0x00040003};
    std::memcpy(p.video, video, sizeof video);
    p.audioTag = 0x44414333;  // 'DAC3'
    // The last two words are the sampling rate and the number of channels; the 2 comes back as
    // stream[1].
    const uint32_t audio[6] = {0, 0, 0, 0, 48000, 2};
    std::memcpy(p.audio, audio, sizeof audio);
    uint16_t id = 0;
    // The id links the profile to the movie, so the profile has to be entered before the movie is
    // added.
    ASSERT_EQ(avi_edit_FindOrAddProfile(editor_, &p, &id), 0u);
    const qmf_AviEntryId movie = add(1, 8, 1, "100PNV01/MOV00002.MOD", 90000, id);
    uint8_t hasChildren = 0;
    uint32_t children = 0;
    avi_ContentFileName file{};
    avi_ContentInfo info{};
    // The editor's own view of the movie supplies the expected aspect and frame duration, so the
    // case checks that the accessor's record agrees with it and does not repeat the decoding here.
    ASSERT_EQ(avi_edit_GetContentInfo(editor_, movie, &hasChildren, &children, &file, &info), 0u);
    // If the profile were not recognised, the comparisons with info below would prove nothing.
    ASSERT_EQ(info.profileValid, 1u);

    // Movies exist on day 5 and now on day 8, so this is the first one of the second day. The
    // clip's day 6 does not count, being of another category.
    const CS_AviEntryPos at{2, 1};
    avi_M2psAttributeRecord record{};
    char path[96];
    uint8_t hasMembers = 9;
    uint32_t members = 9;
    ASSERT_EQ(owner_.GetM2PSContentAttribute(0, &at, sizeof path, 0, path, &record, &hasMembers, &members, nullptr,
                                             nullptr),
              0u);
    // No scenes were added to this movie, so it is a single file; the file kind of 0 at the end
    // says the same.
    EXPECT_EQ(hasMembers, 0u);
    EXPECT_EQ(record.profileWords[0], 1u) << "the aspect known";
    EXPECT_EQ(record.profileWords[1], 1440u);
    EXPECT_EQ(record.profileWords[2], 1080u);
    EXPECT_EQ(record.profileWords[3], info.aspect);
    EXPECT_EQ(record.timeBaseWords[0], info.frameDurationValid);
    EXPECT_EQ(record.timeBaseWords[1], info.frameDuration);
    EXPECT_EQ(record.videoPresent, 1u) << "flag 0x8 without 0x1000";
    EXPECT_EQ(record.scanFlag, 0u) << "0x8 set";
    EXPECT_EQ(record.videoFlagKind, 2u) << "only an AVCHD profile has a scan code";

    uint32_t status = 9, mark = 9, words[3] = {};
    uint8_t match = 9;
    CS_AviPlayThumbnailInfo play{};
    ASSERT_EQ(owner_.GetPlayThumbnailInfo(1, 0, &at, nullptr, &status, &mark, sizeof path, path, &match, words, &play),
              0u);
    EXPECT_EQ(play.stream[0], 0u) << "AC-3";
    EXPECT_EQ(play.stream[1], 2u) << "two channels";
    EXPECT_EQ(play.stream[2], 1u);
    EXPECT_EQ(play.stream[3], 0u);
    EXPECT_EQ(play.stream[4], 2u);
    EXPECT_EQ(play.stream[9], 1u);
    EXPECT_EQ(play.stream[10], 1440u);
    EXPECT_EQ(play.stream[11], 1080u);
    EXPECT_EQ(play.stream[12], info.aspect);
    // 90000 ticks at 90 kHz are one second.
    EXPECT_EQ(words[1], 1000u) << "the duration";
    EXPECT_EQ(play.fileKind, 0u) << "one file";
}

TEST_F(AviAcsrContentAttributesApi, PlayListItems) {
    // One list with one movie. Positions now mean list and item, so {1,1} is this movie and {1,2}
    // lies past the end.
    playLists(1, {{movie_}});
    const CS_AviEntryPos item{1, 1};
    uint32_t status = 9, mark = 9, words[3] = {};
    uint8_t match = 9;
    // Starts with a character so that the empty path expected below must have been written.
    char path[96] = {'x'};
    CS_AviPlayThumbnailInfo play{};
    ASSERT_EQ(owner_.GetPlayThumbnailInfo(1, 1, &item, nullptr, &status, &mark, sizeof path, path, &match, words,
                                          &play),
              0u);
    EXPECT_EQ(path[0], '\0') << "named by its first member, a scene without a file name";
    EXPECT_EQ(words[1], 2000u) << "the listed movie's duration";
    EXPECT_EQ(play.fileKind, 1u) << "a movie of member files";
    EXPECT_EQ(status, 2u);
    uint32_t state = 9, duration = 9;
    ASSERT_EQ(owner_.GetContentDuration(1, 1, &item, 0, nullptr, &duration), 0u);
    EXPECT_EQ(duration, 2000u);
    avi_M2psAttributeRecord record{};
    uint8_t hasMembers = 0, readOnly = 9;
    uint32_t members = 0;
    ASSERT_EQ(owner_.GetM2PSContentAttribute(1, &item, sizeof path, 1, path, &record, &hasMembers, &members, &state,
                                             &readOnly),
              0u);
    EXPECT_EQ(members, 3u);
    // The same item gives a different path here than in the thumbnail query: this record names the
    // movie's own file, the other its first member, which has no name.
    EXPECT_EQ(Text(path, sizeof path), PathOf(1, "100PNV01/MOV00001.MOD"));
    const CS_AviEntryPos past{1, 2};
    EXPECT_NE(owner_.GetContentDuration(1, 1, &past, 0, nullptr, &duration), 0u) << "one item only";
}

TEST_F(AviAcsrContentAttributesApi, DurationsAndRefusals) {
    const CS_AviEntryPos first{1, 1};
    uint32_t state = 9, duration = 9;
    // With the check argument 1 the state is delivered along with the duration, and missing files
    // do not keep the duration back.
    ASSERT_EQ(owner_.GetContentDuration(1, 0, &first, 1, &state, &duration), 0u);
    EXPECT_EQ(duration, 2000u);
    EXPECT_EQ(state, 2u) << "the movie's member files are missing";
    ASSERT_EQ(owner_.GetContentDuration(2, 0, &first, 0, nullptr, &duration), 0u);
    EXPECT_EQ(duration, 3000u);
    EXPECT_EQ(owner_.GetContentDuration(0, 0, &first, 0, nullptr, &duration), CS_AviToIntErrCd(AVI_ERR_RANGE))
        << "movies only";
    // The refusal clears the output, which still held the clip's 3000.
    EXPECT_EQ(duration, 0u);

    char path[64];
    uint8_t byte = 0;
    uint32_t word = 0, words[3] = {};
    avi_DcfAttributeRecord dcf{};
    avi_M2psAttributeRecord m2ps{};
    CS_AviPlayThumbnailInfo play{};
    // One required pointer is null per entry. The state pointers count as required only when the
    // check is asked for, as in the second and third entries; the fourth passes path as its file
    // buffer merely to have something non-null.
    const std::vector<std::function<uint32_t()>> missing = {
        [&] { return owner_.GetContentDuration(1, 0, nullptr, 0, nullptr, &duration); },
        [&] { return owner_.GetContentDuration(1, 0, &first, 1, nullptr, &duration); },
        [&] { return owner_.GetDCFContentAttribute(&first, sizeof path, 1, path, &dcf, &word, nullptr); },
        [&] { return owner_.GetDCFContentAttributeAndName(&first, sizeof path, 0, path, nullptr, path, &dcf, nullptr,
                                                          nullptr); },
        [&] { return owner_.GetM2PSContentAttribute(0, &first, sizeof path, 0, path, &m2ps, nullptr, &word, nullptr,
                                                    nullptr); },
        [&] { return owner_.GetPlayThumbnailInfo(0, 0, &first, nullptr, &word, &word, sizeof path, path, &byte, words,
                                                 nullptr); },
    };
    for (size_t i = 0; i < missing.size(); ++i) EXPECT_EQ(missing[i](), INT_ERCD_INVALID_PARAM) << i;
    // an editor's refusal leaves the status word at 3
    uint32_t status = 0;
    const CS_AviEntryPos past{1, 9};
    EXPECT_NE(owner_.GetPlayThumbnailInfo(0, 0, &past, nullptr, &status, &word, sizeof path, path, &byte, words,
                                          &play),
              0u);
    // The word was 0 before, so the 3 must come from the refused call. A caller cannot take it for
    // the 0 or 2 of a query that succeeded.
    EXPECT_EQ(status, 3u);
    EXPECT_NE(owner_.GetPlayThumbnailInfo(0, 1, &first, nullptr, &status, &word, sizeof path, path, &byte, words,
                                          &play),
              0u)
        << "no play lists of stills";
    // Taking the editor away moves the accessor out of its mode; TearDown does it once more.
    owner_.HoldEditorForCases(nullptr);
    // A refusal by the editor set the duration to 0 above. The pattern tells that apart from the
    // gate, which has to return before it clears anything.
    duration = 0xA5A5A5A5;
    EXPECT_EQ(owner_.GetContentDuration(1, 0, &first, 0, nullptr, &duration), INT_ERCD_SEQUENCE);
    EXPECT_EQ(owner_.GetPlayThumbnailInfo(0, 0, &first, nullptr, &status, &word, sizeof path, path, &byte, words,
                                          &play),
              INT_ERCD_SEQUENCE);
    EXPECT_EQ(duration, 0xA5A5A5A5u) << "nothing touched outside the editor's mode";
}

}  // namespace acsr_api_content_attributes_test
