// The reconstructor object: its types, creation refusals, the modes it enters once, and the
// gate every step passes (null, mode, type, state, family).
#include <gtest/gtest.h>

#include "avindex/lib/avi_host_port.h"
#include "avindex/lib/tests/avi_test_files.h"

namespace reconstructor_test {

class AviReconstructor : public AviHeapCase {
protected:
    void SetUp() override {
        AviHeapCase::SetUp();
        file_ = open_new("prop");
        ASSERT_EQ(qmf_AviApi_NewAVIndex(&index_), 0u);
        const qmf_AviCreateParams params{8192, 2, 266, 1, 1000, 500, 0};
        ASSERT_EQ(qmf_AviApi_CreatePropFile(index_, file_, reinterpret_cast<const uint8_t*>("AVIN0001.INP"), &params,
                                            kQmfAviNoUserCode, 256, 32, &section_, &area_, 1, 0),
                  0u);
    }
    void TearDown() override {
        qmf_AviApi_DeleteAVIndex(index_);
        AviHeapCase::TearDown();
    }
    const qmf_AviSectionConfig section_{16384, 8};
    const qmf_AviAreaConfig area_{64 * 1024, 4, 4};
    qmf_AviFile* file_ = nullptr;
    qmf_AviIndex* index_ = nullptr;
};

TEST_F(AviReconstructor, EachTypeIsAFamilyAndVariantAndABadCreationLeavesNoObject) {
    const uint32_t kinds[] = {kQmfAviRcstAvchd, kQmfAviRcstAvchd, kQmfAviRcstMovies,
                              kQmfAviRcstMovies, kQmfAviRcstStills, kQmfAviRcstStills};
    for (uint32_t type = 0; type <= 5; ++type) {
        qmf_AviRcst* r = nullptr;
        ASSERT_EQ(qmf_AviRcst_New(1, 0xC0000000u, '/', "/mnt/card", type, &r), 0u) << type;
        uint32_t got = 9, state = 0;
        EXPECT_EQ(qmf_AviRcst_GetType(r, &got), 0u);
        EXPECT_EQ(got, type);
        EXPECT_EQ(qmf_AviRcst_GetState(r, &state), 0u);
        EXPECT_EQ(state, 0x10000000u);
        // Only the object's own family is named by a kind argument.
        for (uint32_t kind : {1u, 2u, 3u})
            EXPECT_EQ(qmf_AviRcst_SetTimeZone(r, kind, 60), kind == kinds[type] ? 0u : QMF_AVI_ERR_BAD_ARGUMENT);
        EXPECT_EQ(qmf_AviRcst_Delete(r), 0u);
    }
    qmf_AviRcst* r = reinterpret_cast<qmf_AviRcst*>(&r);
    EXPECT_EQ(qmf_AviRcst_New(1, 0, '/', "/mnt/card", 6, &r), QMF_AVI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(qmf_AviRcst_New(1, 0, '/', nullptr, 0, &r), QMF_AVI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(qmf_AviRcst_New(1, 0, '/', "/mnt/card", 0, nullptr), QMF_AVI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(r, reinterpret_cast<qmf_AviRcst*>(&r));
    for (uint32_t n : {1u, 2u, 3u}) {
        qmf_avi_HostHeap_FailNth(n);
        r = reinterpret_cast<qmf_AviRcst*>(&r);
        EXPECT_EQ(qmf_AviRcst_New(1, 0, '/', "/mnt/card", 3, &r), QMF_AVI_ERR_NO_MEMORY) << n;
        EXPECT_EQ(r, reinterpret_cast<qmf_AviRcst*>(&r)) << n;
    }
    qmf_avi_HostHeap_FailNth(0);
    EXPECT_EQ(qmf_AviRcst_Delete(nullptr), 0u);
}

TEST_F(AviReconstructor, TheGateRefusesAWrongOrderAndChangesNothing) {
    qmf_AviRcst* avchd = nullptr;
    qmf_AviRcst* stills = nullptr;
    ASSERT_EQ(qmf_AviRcst_New(1, 0, '/', "/mnt/card", 0, &avchd), 0u);
    ASSERT_EQ(qmf_AviRcst_New(1, 0, '/', "/mnt/card", 5, &stills), 0u);
    uint32_t n = 0, valid = 0, size = 0, state = 0;
    // Before check mode only the mode change, the zone and the deletion are taken.
    EXPECT_EQ(qmf_AviRcst_BeginIndexListing(avchd, 3, &n), QMF_AVI_ERR_STATE);
    EXPECT_EQ(qmf_AviRcst_TransitToConsistencyMode(stills, index_), QMF_AVI_ERR_STATE);
    ASSERT_EQ(qmf_AviRcst_TransitToCheckMode(avchd, index_), 0u);
    ASSERT_EQ(qmf_AviRcst_TransitToCheckMode(stills, index_), 0u);
    EXPECT_EQ(qmf_AviRcst_TransitToCheckMode(avchd, index_), QMF_AVI_ERR_STATE);

    struct Step {
        const char* name;
        uint32_t avchdResult, stillsResult;
        uint32_t (*call)(qmf_AviRcst*, uint32_t kind);
    } steps[] = {
        {"listing of the other family", QMF_AVI_ERR_BAD_ARGUMENT, QMF_AVI_ERR_BAD_ARGUMENT,
         [](qmf_AviRcst* r, uint32_t kind) {
             uint32_t total = 0;
             return qmf_AviRcst_BeginIndexListing(r, kind == 3 ? 2 : 3, &total);
         }},
        {"listing not begun", QMF_AVI_ERR_STATE, QMF_AVI_ERR_STATE,
         [](qmf_AviRcst* r, uint32_t) { return qmf_AviRcst_EndIndexListing(r); }},
        {"scan of a play-list family", QMF_AVI_ERR_STATE, QMF_AVI_ERR_STATE,
         [](qmf_AviRcst* r, uint32_t kind) { return qmf_AviRcst_BeginMediumScan(r, kind); }},
        {"comparison not complete", QMF_AVI_ERR_STATE, QMF_AVI_ERR_STATE,
         [](qmf_AviRcst* r, uint32_t kind) {
             uint32_t valid = 0, size = 0;
             return qmf_AviRcst_EstimateRepairSize(r, kind, 1, 0, 1, 1, &valid, &size);
         }},
        {"consistency mode of a check-only object", QMF_AVI_ERR_STATE, QMF_AVI_ERR_STATE,
         [](qmf_AviRcst* r, uint32_t) { return qmf_AviRcst_TransitToConsistencyMode(r, nullptr); }},
        {"a repair step in check mode", QMF_AVI_ERR_STATE, QMF_AVI_ERR_STATE,
         [](qmf_AviRcst* r, uint32_t kind) {
             uint32_t remaining = 0;
             return qmf_AviRcst_BeginDeletion(r, kind, &remaining);
         }},
        {"the listing itself, not built", QMF_AVI_ERR_INTERNAL, QMF_AVI_ERR_INTERNAL,
         [](qmf_AviRcst* r, uint32_t kind) {
             uint32_t total = 0;
             return qmf_AviRcst_BeginIndexListing(r, kind, &total);
         }},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.call(avchd, 3), s.avchdResult) << s.name;
        EXPECT_EQ(s.call(stills, 2), s.stillsResult) << s.name;
        for (qmf_AviRcst* r : {avchd, stills}) {
            EXPECT_EQ(qmf_AviRcst_GetState(r, &state), 0u);
            EXPECT_EQ(state, 0x10000000u) << s.name;
        }
    }
    EXPECT_EQ(qmf_AviRcst_EstimateRepairSize(nullptr, 3, 1, 0, 1, 1, &valid, &size), QMF_AVI_ERR_NULL_OBJECT);
    EXPECT_EQ(qmf_AviRcst_EndRegistration(nullptr), QMF_AVI_ERR_NULL_OBJECT);
    EXPECT_EQ(qmf_AviRcst_Delete(avchd), 0u);
    EXPECT_EQ(qmf_AviRcst_Delete(stills), 0u);
}

}  // namespace reconstructor_test
