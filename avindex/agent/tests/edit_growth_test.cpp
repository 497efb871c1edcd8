// The editor's estimate of the index files' growth on a sandbox index: the three files of
// the case's folder at chosen sizes, the figures the index's block area and thumbnail file
// give for a number of contents, a file already long enough, a missing file, the gate.
#include <filesystem>
#include <string>

#include "avindex/agent/tests/avi_content_case.h"

namespace edit_growth_test {

class AviEditGrowth : public AviContentCase {
protected:
    void SetUp() override {
        AviContentCase::SetUp();
        sizeFiles(512, 512, 0);
    }
    void sizeFiles(uint64_t orig, uint64_t bkup, uint64_t thumb) {
        put("AVF_INFO/AVIN0001.INP", orig, "2009-03-05 00:00:00");
        put("AVF_INFO/AVIN0001.BNP", bkup, "2009-03-05 00:00:00");
        put("AVF_INFO/AVIN0001.INT", thumb, "2009-03-05 00:00:00");
    }
    // What the index itself says the property files need for n contents' data: their
    // length, or 0 when no block is wanted.
    uint64_t propLength(uint32_t n) {
        const uint32_t request[2] = {n * 512 + 3600, 1};
        uint32_t blocks = 0, base = 0, blockSize = 0, blockCount = 0;
        EXPECT_EQ(qmf_AviApi_GetPropExtendCount(index(), 1, request, &blocks), 0u);
        if (blocks == 0) return 0;
        EXPECT_EQ(avi_sdk_GetPropFileBaseSize(&owner_, &base), 0u);
        EXPECT_EQ(qmf_AviApi_GetEntryAreaBlockSize(index(), &blockSize), 0u);
        EXPECT_EQ(qmf_AviApi_GetEntryAreaBlockCount(index(), &blockCount), 0u);
        return base + uint64_t{blockSize} * (blocks + blockCount);
    }
    // Whether the SDK's block-area and thumbnail-file queries under the estimate are built.
    bool queriesBuilt() {
        uint32_t size = 0;
        return avi_sdk_GetPropBlockSize(&owner_, &size) != AVI_SDK_ERR_INTERNAL;
    }
    // Whether the index answers how many blocks a request wants; until it does, the estimate
    // answers what the SDK makes of its refusal, its outputs cleared.
    bool extendCountBuilt() {
        const uint32_t request[2] = {3600, 1};
        uint32_t blocks = 0;
        return qmf_AviApi_GetPropExtendCount(index(), 1, request, &blocks) != QMF_AVI_ERR_INTERNAL;
    }
    void expectNotBuilt(uint32_t r, uint32_t orig, uint32_t bkup, uint32_t thumb) {
        const uint32_t request[2] = {3600, 1};
        uint32_t blocks = 0;
        EXPECT_EQ(r, avi_sdk_GetPropExtendCount(&owner_, 1, request, &blocks));
        EXPECT_NE(r, 0u);
        EXPECT_EQ(orig + bkup + thumb, 0u);
    }
};

TEST_F(AviEditGrowth, NoFurtherBlockGivesNoPropertyGrowthWhateverTheSizes) {
    if (!extendCountBuilt()) {
        uint32_t orig = 9, bkup = 9, thumb = 9;
        expectNotBuilt(avi_edit_GetFileGrowth(editor_, 1, &orig, &bkup, &thumb), orig, bkup, thumb);
        return;
    }
    ASSERT_EQ(propLength(1), 0u) << "the case's block area has room for one content";
    for (uint64_t size : {uint64_t{0}, uint64_t{512}, uint64_t{1} << 33}) {
        sizeFiles(size, size, 0);
        uint32_t orig = 9, bkup = 9, thumb = 9;
        const uint32_t r = avi_edit_GetFileGrowth(editor_, 1, &orig, &bkup, &thumb);
        uint32_t slots = 0;
        const uint32_t request[2] = {2, 1};
        ASSERT_EQ(qmf_AviApi_GetThumbnailExtendCount(index(), editor_->values.thumbFileNo, 1, request, &slots), 0u);
        if (slots != 0 && !queriesBuilt()) {
            EXPECT_EQ(r, AVI_SDK_ERR_INTERNAL) << "the thumbnail file's queries answer as not built";
            continue;
        }
        ASSERT_EQ(r, 0u) << size;
        EXPECT_EQ(orig, 0u) << size;
        EXPECT_EQ(bkup, 0u) << size;
        if (slots == 0) { EXPECT_EQ(thumb, 0u); }
    }
}

TEST_F(AviEditGrowth, ManyContentsGrowEachShortPropertyFileToTheRequiredLength) {
    const uint32_t n = 100000;
    if (!extendCountBuilt()) {
        uint32_t orig = 9, bkup = 9, thumb = 9;
        expectNotBuilt(avi_edit_GetFileGrowthFor(editor_, 1, n, &orig, &bkup, &thumb), orig, bkup, thumb);
        return;
    }
    const uint64_t required = propLength(n);
    ASSERT_GT(required, 1000000u) << "so many contents want further blocks";
    struct {
        uint64_t orig, bkup;
    } cases[] = {{512, 512}, {512, required}, {required + 1, 4096}, {uint64_t{1} << 32, required - 1}};
    for (const auto& c : cases) {
        sizeFiles(c.orig, c.bkup, 0);
        uint32_t orig = 9, bkup = 9, thumb = 9;
        const uint32_t r = avi_edit_GetFileGrowthFor(editor_, 1, n, &orig, &bkup, &thumb);
        if (!queriesBuilt()) {
            EXPECT_EQ(r, AVI_SDK_ERR_INTERNAL) << "the block area's queries answer as not built";
            EXPECT_EQ(orig, 0u);
            continue;
        }
        ASSERT_EQ(r, 0u) << c.orig << " " << c.bkup;
        EXPECT_EQ(orig, c.orig < required && (c.orig >> 32) == 0 ? required - c.orig : 0u) << c.orig;
        EXPECT_EQ(bkup, c.bkup < required ? required - c.bkup : 0u) << c.bkup;
    }
    // the property data's count given apart: the thumbnails' count alone wants no block
    uint32_t orig = 9, bkup = 9, thumb = 9;
    const uint32_t r = avi_edit_GetFileGrowthFor(editor_, 1, 1, &orig, &bkup, &thumb);
    if (queriesBuilt() || r == 0) {
        ASSERT_EQ(r, 0u);
        EXPECT_EQ(orig, 0u);
        EXPECT_EQ(bkup, 0u);
    }
}

TEST_F(AviEditGrowth, AMissingFileFailsAndTheGateAndArgumentsAreChecked) {
    for (const char* name : {"AVIN0001.INP", "AVIN0001.BNP", "AVIN0001.INT"}) {
        sizeFiles(512, 512, 0);
        std::filesystem::remove(sys::host_path(folder_ + "/AVF_INFO/" + name));
        uint32_t orig = 9, bkup = 9, thumb = 9;
        EXPECT_EQ(avi_edit_GetFileGrowth(editor_, 1, &orig, &bkup, &thumb), 4114u) << name;
        EXPECT_EQ(orig + bkup + thumb, 0u) << name << ": the outputs cleared";
        EXPECT_EQ(avi_edit_GetFileGrowthAlt(editor_, 1, &orig, &bkup, &thumb), 4114u) << name;
    }
    sizeFiles(512, 512, 0);
    uint32_t orig = 0, bkup = 0, thumb = 0;
    avi_edit_SetState(editor_, 1);
    EXPECT_EQ(avi_edit_GetFileGrowth(editor_, 1, &orig, &bkup, &thumb), 4102u) << "only while idle";
    EXPECT_EQ(avi_edit_GetFileGrowthFor(editor_, 1, 0, &orig, &bkup, &thumb), 4102u);
    avi_edit_SetState(editor_, 0);
    EXPECT_EQ(avi_edit_GetFileGrowth(editor_, 1, nullptr, &bkup, &thumb), 4119u);
    EXPECT_EQ(avi_edit_GetFileGrowthAlt(nullptr, 1, &orig, &bkup, &thumb), 4105u);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE) << "nothing changed";
}

}  // namespace edit_growth_test
