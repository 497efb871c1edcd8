// The accessor's divides over an editor it holds and a flash-information object kept in
// memory: an AVCHD clip divided with the slots' difference-dubbing positions written back
// (the reported half with the caller's data, an unreported slot untouched), an M2PS movie
// whose half file is missing, an M2PS movie divided in front of a part, the mark numbers of
// a clip's halves, and the divides refused for missing arguments, outside the editor's mode
// and without the flash information.
#include <cstring>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"
#include "flashbackup/flashinfo/cs_flash_records.h"

namespace acsr_api_divide_test {

class AviAcsrDivideApi : public AviContentCase {
protected:
    void SetUp() override {
        AviContentCase::SetUp();
        for (uint8_t s : {1, 2, 3}) clip_.push_back(add(2, 5, s, "", 180000));
        mpls_ = add(0, 7, 1);
        for (qmf_AviEntryId c : clip_) ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index(), mpls_, c), 0u);
        ASSERT_EQ(avi_cache_AppendMplsEntry(editor_->values.pEntryCache, mpls_, 1, 3), 0u);
        owner_.HoldEditorForCases(editor_);
        owner_.HoldFlashIfForCases(&flash_);
    }
    void TearDown() override {
        owner_.HoldFlashIfForCases(nullptr);
        owner_.HoldEditorForCases(nullptr);
        avi_man_CloseAviFiles(editor_->head.pAviFileMan);
        editor_->values.modifyState = AVI_MODIFY_COMPLETE;
        AviContentCase::TearDown();
    }
    // A slot's AVCHD half naming the clip as its position.
    void remember(uint32_t slot, qmf_AviEntryId clip) {
        DifferenceDubbingInfo info{};
        ASSERT_EQ(avi_sdk_GetLastMovieFileName(&owner_, reinterpret_cast<char*>(info.AviFileId)), 0u);
        DifferenceInfo& h = info.avcHdDifferenceInfo;
        h.executesDifferenceDubbing = 1;
        h.isDubbingDivided = 1;
        h.entryIndex = clip;
        uint32_t high = 0, low = 0, created = 0;
        ASSERT_EQ(avi_sdk_GetContentId(&owner_, clip, &high, &low), 0u);
        ASSERT_EQ(avi_sdk_GetContentCreationTime(&owner_, clip, &created), 0u);
        ASSERT_EQ(avi_sdk_GetContentDuration(&owner_, clip, &h.duration), 0u);
        h.RecOrder = uint64_t{high} << 32 | low;
        avi_DateTime d{};
        avi_lib_SecToDateTime(created, 0, &d);
        std::memcpy(&h.ContentCreateTime, &d, sizeof d);
        std::memset(h.DubbingStartPoint, 0x11, sizeof h.DubbingStartPoint);
        ASSERT_EQ(flash_.UpdateDifferenceDubbingInfo(slot, &info), 0u);
    }
    static avi_AvchdHalf half(uint32_t item, uint32_t ms) {
        avi_AvchdHalf h{};
        h.mark = {0, item};
        h.dateTime = {540, 2009, 3, 5, 12, 0, 2};
        h.durationMs = ms;
        return h;
    }
    qmf_AviEntryId mpls() const { return mpls_; }
    CS_AviFlashIf flash_;
    std::vector<qmf_AviEntryId> clip_;
    qmf_AviEntryId mpls_ = 0;
};

TEST_F(AviAcsrDivideApi, AvchdSlots) {
    remember(0, clip_[1]);
    const CS_AviEntryPos at{1, 2};
    const avi_AvchdHalf first = half(1, 800), second = half(2, 1200);
    const uint32_t split[2] = {0, 72000}, kinds[2] = {1, 0};
    uint8_t data[128];
    std::memset(data, 0x22, 64);
    std::memset(data + 64, 0x33, 64);
    CS_AviEntryPos p1{9, 9}, p2{9, 9};
    ASSERT_EQ(owner_.DivideAVCHDContent(&at, &first, &second, split, kinds, data, &p1, &p2), 0u);
    EXPECT_EQ(p1.contentNo, 2u);
    EXPECT_EQ(p2.contentNo, 3u);
    qmf_AviEntryId copy = 0;
    uint32_t count = 0;
    const avi_ContentPosition behind{1, 3};
    ASSERT_EQ(avi_edit_GetContentAt(editor_, 2, 0, &behind, &copy, &count), 0u);
    DifferenceDubbingInfo slot0{}, slot1{};
    ASSERT_EQ(flash_.GetDifferenceDubbingInfo(0, &slot0), 0u);
    ASSERT_EQ(flash_.GetDifferenceDubbingInfo(1, &slot1), 0u);
    const DifferenceInfo& h = slot0.avcHdDifferenceInfo;
    EXPECT_EQ(h.entryIndex, copy) << "the watched clip's position moves to the second half";
    EXPECT_EQ(h.isDubbingDivided, 1u);
    EXPECT_EQ(h.DubbingStartPoint[0], 0x22u) << "the caller's data of slot 0";
    EXPECT_EQ(h.duration, 1200u * 90000 / 1000);
    EXPECT_EQ(h.ContentCreateTime.hour, 12u);
    EXPECT_EQ(slot0.m2psDifferenceInfo.entryIndex, 0u) << "the other kind's half untouched";
    EXPECT_EQ(slot1.avcHdDifferenceInfo.entryIndex, 0u) << "a slot that watched nothing is not written";
    EXPECT_EQ(slot1.avcHdDifferenceInfo.DubbingStartPoint[0], 0u);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_FLUSH);
}

TEST_F(AviAcsrDivideApi, Refusals) {
    const CS_AviEntryPos at{1, 2};
    const avi_AvchdHalf first = half(1, 800), second = half(2, 1200);
    const CS_AviM2psDividePart part{};
    const uint32_t split[2] = {0, 72000}, kinds[2] = {2, 2};
    const uint8_t data[128] = {};
    CS_AviEntryPos p1{}, p2{};
    EXPECT_EQ(owner_.DivideAVCHDContent(&at, &first, nullptr, split, kinds, data, &p1, &p2), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(owner_.DivideM2PSContent(&at, 0, "/x", &part, nullptr, &part, 0, split, 0, kinds, data, &p1, &p2,
                                       nullptr, nullptr),
              INT_ERCD_INVALID_PARAM);
    // The half's file must be on the medium.
    EXPECT_EQ(owner_.DivideM2PSContent(&at, 0, "/mnt/card/MP_ROOT/100MNV01/M2U09999.MPG", &part,
                                       "/mnt/card/MP_ROOT/100MNV01/M2U09998.MPG", &part, 0, split, 0, kinds, data,
                                       &p1, &p2, nullptr, nullptr),
              INT_ERCD_INVALID_PARAM);
    owner_.HoldFlashIfForCases(nullptr);
    EXPECT_EQ(owner_.DivideAVCHDContent(&at, &first, &second, split, kinds, data, &p1, &p2), INT_ERCD_INTERNAL);
    owner_.HoldEditorForCases(nullptr);
    EXPECT_EQ(owner_.DivideAVCHDContent(&at, &first, &second, split, kinds, data, &p1, &p2), INT_ERCD_SEQUENCE);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE) << "nothing divided";
}

// An M2PS movie of three parts divided in front of its second part: the first half keeps
// part 1, the new content behind it takes the other two; parts 1 and 4 are refused.
TEST_F(AviAcsrDivideApi, M2psAtAScene) {
    const qmf_AviEntryId m = add(1, 6, 1, "100MNV01/M2U00001.MPG", 900000);
    scenes(m, 3);
    const CS_AviEntryPos at{1, 1};
    CS_AviEntryPos p1{9, 9}, p2{9, 9};
    uint32_t point = 9, moved = 9;
    for (uint32_t part : {1u, 4u}) {
        EXPECT_EQ(owner_.AddM2PSPlayListItem(&at, part, &p1, &p2, &point, &moved), INT_ERCD_INVALID_PARAM) << part;
        EXPECT_EQ(p2.contentNo, 0u) << "the outputs cleared";
        EXPECT_EQ(point, 0u);
        EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE) << "nothing divided";
    }
    EXPECT_EQ(owner_.AddM2PSPlayListItem(&at, 2, nullptr, &p2, &point, &moved), INT_ERCD_INVALID_PARAM);
    ASSERT_EQ(owner_.AddM2PSPlayListItem(&at, 2, &p1, &p2, &point, &moved), 0u);
    EXPECT_EQ(p1.listNo, 1u);
    EXPECT_EQ(p1.contentNo, 1u);
    EXPECT_EQ(p2.listNo, 1u);
    EXPECT_EQ(p2.contentNo, 2u);
    EXPECT_EQ(point, 1u);
    EXPECT_EQ(moved, 2u);
    qmf_AviEntryId copy = 0;
    uint32_t count = 0, parts = 0;
    const avi_ContentPosition behind{1, 2};
    ASSERT_EQ(avi_edit_GetContentAt(editor_, 1, 0, &behind, &copy, &count), 0u);
    ASSERT_EQ(avi_sdk_GetChildEntryCount(&owner_, copy, &parts), 0u);
    EXPECT_EQ(parts, 2u);
    ASSERT_EQ(avi_sdk_GetChildEntryCount(&owner_, m, &parts), 0u);
    EXPECT_EQ(parts, 1u);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_FLUSH);
    // The optional outputs may be left out: the second half divided again at its last part.
    ASSERT_EQ(owner_.AddM2PSPlayListItem(&p2, 2, &p1, &p2, nullptr, nullptr), 0u);
    EXPECT_EQ(p2.contentNo, 3u);
}

// The mark numbers of the halves of the second clip of the MPLS entry (no marks in front of
// it): its own place and the next, nothing changed; positions that are not the clip's are
// refused.
TEST_F(AviAcsrDivideApi, AvchdMarks) {
    const CS_AviEntryPos at{1, 2};
    const avi_MarkPosition marks[2] = {{0, 1}, {0, 2}};
    uint32_t mark = 9, next = 9;
    CS_AviEntryPos p1{9, 9}, p2{9, 9};
    ASSERT_EQ(owner_.AddAVCHDPlayListItem(&at, 0, marks, &mark, &next, &p1, &p2), 0u);
    EXPECT_EQ(mark, 2u);
    EXPECT_EQ(next, 3u);
    EXPECT_EQ(p1.contentNo, 2u);
    EXPECT_EQ(p2.contentNo, 3u);
    ASSERT_EQ(owner_.AddAVCHDPlayListItem(&at, 0, marks, &mark, &next, nullptr, nullptr), 0u);
    EXPECT_EQ(mark, 2u);
    const avi_MarkPosition wrong[2] = {{0, 2}, {0, 3}};
    EXPECT_EQ(owner_.AddAVCHDPlayListItem(&at, 0, wrong, &mark, &next, &p1, &p2), INT_ERCD_NOT_SUPPORTED);
    EXPECT_EQ(mark, 0u) << "the outputs cleared";
    EXPECT_EQ(p1.contentNo, 0u);
    EXPECT_EQ(owner_.AddAVCHDPlayListItem(&at, 0, nullptr, &mark, &next, &p1, &p2), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE) << "nothing changed";
    uint32_t n = 0;
    ASSERT_EQ(avi_sdk_GetReferenceDstEntryCount(&owner_, mpls(), &n), 0u);
    EXPECT_EQ(n, 3u);
    owner_.HoldEditorForCases(nullptr);
    EXPECT_EQ(owner_.AddAVCHDPlayListItem(&at, 0, marks, &mark, &next, &p1, &p2), INT_ERCD_SEQUENCE);
    EXPECT_EQ(owner_.AddM2PSPlayListItem(&at, 2, &p1, &p2, nullptr, nullptr), INT_ERCD_SEQUENCE);
}

}  // namespace acsr_api_divide_test
