// The MP4 movie-record filter manager's parameters: geometry, codecs, sampling frequency,
// write alignment and the error conversions.

#include <gtest/gtest.h>

#include <memory>

#include "mpr/core/feature/tests/fea_mmgr_double.h"
#include "mpr/recorder/mrec_flt_mgr.h"

namespace {

class AlignedMMgr : public featest::CountingMMgr {
public:
    UInt32 alignmentKib = 1024;
    bool alignmentValid = true;
    UInt32 device = 3;
    UInt32 GetDeviceType() override { return device; }
    void GetWriteAlignmentSize(UInt32* kib, bool* valid) override {
        *kib = alignmentKib;
        *valid = alignmentValid;
    }
};

// A medium whose manager does not tell its recording type.
class SilentMMgr : public AlignedMMgr {
public:
    MMgrGlobal::ErrCd GetCodecType(UInt32*) override { return MMgrGlobal::ER_DISABLED; }
};

// What the AVCHD graph's creator makes, as far as the factory can tell.
class AvchdStandIn : public MRecFltMgr {
public:
    AvchdStandIn(FeaMMgr* mmgr, const MemAreaInfo* table) : MRecFltMgr(mmgr, table, 0) {}
    bool CreateFilters() override { return false; }
    void SetWriteAttribute() override {}
    void SetEncParam() override {}
    UInt32 ClassifyError(UInt32 code) override { return code; }
};
MRecFltMgr* avchd_stand_in(FeaMMgr* mmgr, const MemAreaInfo* table) { return new AvchdStandIn(mmgr, table); }

TEST(Mp4RecordGraph, TheRecordingTypeChoosesTheManager) {
    AlignedMMgr mmgr;
    for (UInt32 type : {1u, 2u, 5u, 7u, 0xFFFFFFFFu}) {
        mmgr.recCodec = type;
        EXPECT_EQ(MRecFltMgr::Create(&mmgr, nullptr), nullptr) << type;
    }
    for (UInt32 type : {3u, 4u}) {
        mmgr.recCodec = type;
        std::unique_ptr<MRecFltMgr> made(MRecFltMgr::Create(&mmgr, nullptr));
        EXPECT_NE(dynamic_cast<Mp4DscMRecFltMgr*>(made.get()), nullptr) << type;
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetKind(), 0u);
        // Nothing to hand over before the filters are made.
        BaseFilter* writer = reinterpret_cast<BaseFilter*>(1);
        BaseFilter* mux = writer;
        MovieRecEtc* etc = reinterpret_cast<MovieRecEtc*>(1);
        made->GetFilters(&writer, &mux, &etc);
        EXPECT_EQ(writer, nullptr);
        EXPECT_EQ(mux, nullptr);
        EXPECT_EQ(etc, nullptr);
    }
    // AVCHD: the AVCHD graph's creator, none while it is not there.
    mmgr.recCodec = 0;
    EXPECT_EQ(MRecFltMgr::Create(&mmgr, nullptr), nullptr);
    MRecFltMgr::mp_createAvchd = avchd_stand_in;
    std::unique_ptr<MRecFltMgr> avchd(MRecFltMgr::Create(&mmgr, nullptr));
    MRecFltMgr::mp_createAvchd = nullptr;
    EXPECT_NE(dynamic_cast<AvchdStandIn*>(avchd.get()), nullptr);
    EXPECT_EQ(MRecFltMgr::Create(nullptr, nullptr), nullptr);
    SilentMMgr silent;
    for (UInt32 type : {0u, 3u}) {
        silent.recCodec = type;
        EXPECT_EQ(MRecFltMgr::Create(&silent, nullptr), nullptr) << "a manager that does not answer";
    }
}

TEST(Mp4RecordGraph, TheDefinitionGivesThePicture) {
    struct Row {
        UInt32 definition, visual, picture, x, y;
    };
    const Row rows[] = {
        {3, 2, 1, 640, 480}, {4, 0, 1, 1280, 720}, {5, 0, 1, 1440, 1080}, {6, 0, 1, 1920, 1080},
        {7, 0, 0, 1440, 1080}, {8, 0, 0, 1920, 1080}, {99, 0, 1, 1440, 1080},
    };
    AlignedMMgr mmgr;
    mmgr.recCodec = 3;
    for (const Row& row : rows) {
        Mp4DscMRecFltMgr manager(&mmgr, nullptr);
        MovieRecParam param{};
        param.definition = row.definition;
        param.aspect = 0;
        manager.Setup(&param, nullptr);
        EXPECT_EQ(manager.GetVisualType(), row.visual) << row.definition;
        EXPECT_EQ(manager.GetPictureType(), row.picture) << row.definition;
        EXPECT_EQ(manager.GetHorizontal(), row.x) << row.definition;
        EXPECT_EQ(manager.GetVertical(), row.y) << row.definition;
        manager.SetWriteAttribute();
        EXPECT_EQ(manager.GetWriteAttribute().aspectRatio, 0u) << "the aspect as requested";
        EXPECT_EQ(manager.GetWriteAttribute().resolutionX, row.x);
    }
}

TEST(Mp4RecordGraph, CodecsAndSamplingFollowTheBlock) {
    struct Row {
        UInt32 codec, audioType, videoType, freq;
    };
    const Row rows[] = {{3, 3, 3, 48000}, {4, 2, 2, 24000}, {9, 0, 3, 48000}, {3, 2, 3, 24000}};
    AlignedMMgr mmgr;
    for (const Row& row : rows) {
        mmgr.recCodec = row.codec;
        Mp4DscMRecFltMgr manager(&mmgr, nullptr);
        MovieRecParam param{};
        param.audioType = row.audioType;
        param.recMode = 18;
        manager.Setup(&param, nullptr);
        manager.SetWriteAttribute();
        manager.SetEncParam();
        EXPECT_EQ(manager.GetVideoType(), row.videoType) << row.codec;
        EXPECT_EQ(manager.GetWriteAttribute().audioSamplingFreq, row.freq);
        EXPECT_EQ(manager.GetMuxParam().audioSamplingFreq, row.freq) << "the writer and the multiplexer agree";
        EXPECT_EQ(manager.GetMuxParam().recMode, 18u);
    }
}

TEST(Mp4RecordGraph, TheWritePathTakesTheMediumsAlignment) {
    AlignedMMgr mmgr;
    mmgr.recCodec = 3;
    MovieRecParam param{};
    MemAreaInfo table[16] = {};
    table[10].size = 0x123000;
    struct Row {
        UInt32 device, kib;
        bool valid;
        UInt32 alignment, buffer;
    };
    const Row rows[] = {
        {3, 1024, true, 0x100000, 0x400000},  // a card: the card's stream buffer
        {3, 4096, true, 0x400000, 0x400000},
        {2, 0, false, 0x100000, 0x123000},    // no alignment reported: 1 MiB
        {1, 0xFFFFFFFF, true, 0x100000, 0x123000},  // a size that cannot be in bytes
    };
    for (const Row& row : rows) {
        mmgr.device = row.device;
        mmgr.alignmentKib = row.kib;
        mmgr.alignmentValid = row.valid;
        Mp4DscMRecFltMgr manager(&mmgr, table);
        manager.Setup(&param, nullptr);
        EXPECT_EQ(manager.GetWriteParam().alignment, row.alignment) << row.device << " " << row.kib;
        EXPECT_EQ(manager.GetWriteParam().streamBufferSize, row.buffer) << row.device;
        EXPECT_EQ(manager.GetWriteParam().kind, 2u);
    }
}

TEST(Mp4RecordGraph, MultiplexerAndFilterErrorsAreConverted) {
    AlignedMMgr mmgr;
    Mp4DscMRecFltMgr manager(&mmgr, nullptr);
    EXPECT_EQ(manager.ConvertMuxError(0x61000014), 0x1C000035u);
    EXPECT_EQ(manager.ConvertMuxError(0x61000015), 0x1C00000Fu);
    EXPECT_EQ(manager.ClassifyError(0x5900102E), 6u);
    EXPECT_EQ(manager.ClassifyError(0x59001030), 6u);
    EXPECT_EQ(manager.ClassifyError(0x59001031), 8u);
    EXPECT_FALSE(manager.CreateFilters());
}

}  // namespace
