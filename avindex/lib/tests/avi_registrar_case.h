// Test helper: an index in a file of the sandbox with a registrar attached, and UTC times as
// seconds since 1972, for the cases of the registrar and the reconstructor.
#pragma once

#include "avindex/lib/tests/avi_test_files.h"

// Seconds since 1972 of a UTC date and time.
inline uint32_t avi_utc(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute) {
    qmf_AviDateTime d{year, month, day, hour, minute, 0};
    uint32_t s = 0;
    EXPECT_EQ(qmf_avi_DateToSecondsStrict(&d, &s), 0u);
    return s;
}

// Room for the categories' 512 and 256 initial blocks; the case's folder for a medium.
class AviRegistrarCase : public AviFolderCase {
protected:
    void SetUp() override {
        AviFolderCase::SetUp();
        file_ = open_new("prop");
        ASSERT_EQ(qmf_AviApi_NewAVIndex(&index_), 0u);
        const qmf_AviCreateParams params{8192, 2, 266, 1, 1000, 4000, 0};
        ASSERT_EQ(qmf_AviApi_CreatePropFile(index_, file_, reinterpret_cast<const uint8_t*>("AVIN0001.INP"), &params,
                                            kQmfAviNoUserCode, 256, 1600, &section_, &area_, 1, 0),
                  0u);
        ASSERT_EQ(qmf_AviRcstRegistrar_New(owner_, flags_, &reg_), 0u);
        ASSERT_EQ(qmf_AviRcstRegistrar_Attach(reg_, index_), 0u);
    }
    void TearDown() override {
        qmf_AviRcstRegistrar_Delete(reg_);
        qmf_AviApi_DeleteAVIndex(index_);
        AviFolderCase::TearDown();
    }
    uint16_t owner_ = 1;
    uint32_t flags_ = 0;
    const qmf_AviSectionConfig section_{16384, 8};
    const qmf_AviAreaConfig area_{64 * 1024, 4, 4};
    qmf_AviFile* file_ = nullptr;
    qmf_AviIndex* index_ = nullptr;
    qmf_AviRcstRegistrar* reg_ = nullptr;
};
