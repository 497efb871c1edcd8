// The accessor's methods over the editor's AVCHD clip queries, on clips of two days held by
// two MPLS entries: mark numbers, the next and previous clip, a clip's attribute record and
// the mark of a new clip, the editor's refusals converted, and the methods refused by the
// gate and for missing arguments.
#include <cstring>
#include <functional>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace acsr_api_attributes_test {

class AviAcsrAttributesApi : public AviContentCase {
protected:
    void SetUp() override {
        AviContentCase::SetUp();
        for (uint8_t s : {1, 2, 3}) clip_.push_back(add(2, 5, s, "", s == 2 ? 180000 : 90000));
        for (uint8_t s : {1, 2}) clip_.push_back(add(2, 6, s));
        const qmf_AviEntryId a = add(0, 7, 1), b = add(0, 7, 2);
        for (size_t i = 0; i < clip_.size(); ++i)
            ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index(), i < 3 ? a : b, clip_[i]), 0u);
        ASSERT_EQ(avi_cache_AppendMplsEntry(editor_->values.pEntryCache, a, 1, 3), 0u);
        ASSERT_EQ(avi_cache_AppendMplsEntry(editor_->values.pEntryCache, b, 2, 2), 0u);
        owner_.HoldEditorForCases(editor_);
    }
    void TearDown() override {
        owner_.HoldEditorForCases(nullptr);
        avi_man_CloseAviFiles(editor_->head.pAviFileMan);
        AviContentCase::TearDown();
    }
    std::vector<qmf_AviEntryId> clip_;
};

TEST_F(AviAcsrAttributesApi, MarksAndWalks) {
    const CS_AviEntryPos second{1, 2}, last{1, 3}, first{1, 1};
    uint32_t mark = 9, duration = 9;
    ASSERT_EQ(owner_.GetAVCHDMarkNumber(0, &second, &mark, &duration), 0u);
    EXPECT_EQ(mark, 2u);
    EXPECT_EQ(duration, 2000u);
    uint8_t exists = 9;
    CS_AviEntryPos to{9, 9};
    ASSERT_EQ(owner_.GetNextMprEntryId(0, &last, &exists, &mark, &to, &duration), 0u);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(to.listNo, 2u);
    EXPECT_EQ(to.contentNo, 1u);
    EXPECT_EQ(mark, 4u);
    ASSERT_EQ(owner_.GetPrevMprEntryId(0, &first, &exists, &mark, &to, &duration), 0u);
    EXPECT_EQ(exists, 0u) << "nothing before the first clip";
    EXPECT_EQ(to.listNo, 0u);
    ASSERT_EQ(owner_.GetPrevMprEntryId(0, &last, &exists, &mark, &to, &duration), 0u);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(to.contentNo, 2u);
    EXPECT_EQ(mark, 2u);
    // The mark of a new clip: behind MPLS entry 1's three, or not in front of them.
    ASSERT_EQ(owner_.GetProfileEntry(0, 3, &mark), 0u);
    EXPECT_EQ(mark, 4u);
    EXPECT_EQ(owner_.GetProfileEntry(0, 1, &mark), CS_AviToIntErrCd(AVI_ERR_RANGE));
    EXPECT_EQ(mark, 0u);
    // A clip past the folder's: the editor's refusal converted.
    const CS_AviEntryPos past{1, 4};
    EXPECT_NE(owner_.GetAVCHDMarkNumber(0, &past, &mark, &duration), 0u);
    EXPECT_EQ(mark, 0u);
}

TEST_F(AviAcsrAttributesApi, AttributeRecord) {
    const CS_AviEntryPos second{1, 2};
    uint8_t record[56];
    std::memset(record, 0x5A, sizeof record);
    uint32_t mark = 9;
    ASSERT_EQ(owner_.GetAVCHDContentAttribute(0, &second, &mark, record), 0u);
    EXPECT_EQ(mark, 2u);
    avi_AvchdAttribute a{};
    std::memcpy(&a, record, sizeof a);
    EXPECT_EQ(record[24], 1u) << "the aspect byte: a clip without profile is a full HD one";
    EXPECT_EQ(a.summary.width, 1920u);
    EXPECT_EQ(a.summary.height, 1080u);
    EXPECT_EQ(a.summary.durationMs, 2000u);
    EXPECT_EQ(a.scanCode, 2u);
    EXPECT_EQ(a.reserved, 0u) << "the whole record cleared";
}

TEST_F(AviAcsrAttributesApi, ThumbnailByPosition) {
    put("AVF_INFO/AVIN0001.INT", 3 * 12288, "2009-03-05 00:00:00");
    const CS_AviEntryPos first{1, 1};
    uint8_t exists = 9, complete = 9, buffer[64] = {};
    uint32_t size = 9, width = 9, height = 9;
    // Without a buffer only the width and height come back.
    ASSERT_EQ(owner_.GetBasicThumbnailData(0, 0, &first, 0, &exists, &size, &complete, nullptr, &width, &height), 0u);
    EXPECT_EQ(exists, 0u);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(complete, 0u);
    EXPECT_EQ(width, 160u);
    EXPECT_EQ(height, 120u);
    EXPECT_EQ(owner_.GetBasicThumbnailData(2, 0, &first, sizeof buffer, nullptr, &size, &complete, buffer, &width,
                                           &height),
              INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(owner_.GetBasicThumbnailData(7, 0, &first, sizeof buffer, &exists, &size, &complete, buffer, &width,
                                           &height),
              CS_AviToIntErrCd(AVI_ERR_RANGE))
        << "no such kind";
}

TEST_F(AviAcsrAttributesApi, Refusals) {
    const CS_AviEntryPos at{1, 1};
    uint32_t mark = 0, duration = 0;
    uint8_t exists = 0, record[56] = {};
    CS_AviEntryPos to{};
    const std::vector<std::function<uint32_t()>> missing = {
        [&] { return owner_.GetAVCHDMarkNumber(0, nullptr, &mark, &duration); },
        [&] { return owner_.GetAVCHDMarkNumber(1, &at, &mark, nullptr); },
        [&] { return owner_.GetNextMprEntryId(0, &at, nullptr, &mark, &to, &duration); },
        [&] { return owner_.GetPrevMprEntryId(1, &at, &exists, &mark, nullptr, &duration); },
        [&] { return owner_.GetAVCHDContentAttribute(0, &at, &mark, nullptr); },
        [&] { return owner_.GetProfileEntry(0, 0, nullptr); },
    };
    for (size_t i = 0; i < missing.size(); ++i) EXPECT_EQ(missing[i](), INT_ERCD_INVALID_PARAM) << i;
    owner_.HoldEditorForCases(nullptr);
    mark = 0xA5A5A5A5;
    EXPECT_EQ(owner_.GetAVCHDMarkNumber(0, &at, &mark, &duration), INT_ERCD_SEQUENCE);
    EXPECT_EQ(owner_.GetNextMprEntryId(1, &at, &exists, &mark, &to, &duration), INT_ERCD_SEQUENCE);
    EXPECT_EQ(owner_.GetAVCHDContentAttribute(1, &at, &mark, record), INT_ERCD_SEQUENCE);
    EXPECT_EQ(owner_.GetProfileEntry(0, 3, &mark), INT_ERCD_SEQUENCE);
    EXPECT_EQ(mark, 0xA5A5A5A5u) << "nothing touched outside the editor's mode";
}

}  // namespace acsr_api_attributes_test
