// The movie-record filter managers' parameters. MP4: geometry, codecs, sampling frequency,
// write alignment and the error conversions. AVCHD: the manager of codec 0, the thumbnail
// slot of each recording, its error classes.

#include <gtest/gtest.h>

#include <memory>

#include "mpr/core/feature/tests/fea_mmgr_double.h"
#include "mpr/filter/mux/hdavc/mdv_if.h"
#include "mpr/recorder/avchd_mrec_flt_mgr.h"
#include "mpr/recorder/avi_thm_info.h"
#include "mpr/recorder/mrec_flt_mgr.h"

namespace {

// A manager double whose device type, write alignment and alignment validity are plain fields, so
// a test can change them between two filter managers built over the same object. The filter
// managers read them through the overridden calls.
class AlignedMMgr : public featest::CountingMMgr {
public:
    // In KiB, while the write parameter is in bytes: 1024 here comes out as an alignment of
    // 0x100000.
    UInt32 alignmentKib = 1024;
    bool alignmentValid = true;
    UInt32 device = 3;
    UInt32 GetDeviceType() override { return device; }
    // Size and validity are handed out separately, so a test can pair a size of 0 with false, or
    // an impossible size with true.
    void GetWriteAlignmentSize(UInt32* kib, bool* valid) override {
        *kib = alignmentKib;
        *valid = alignmentValid;
    }
};

// A medium whose manager does not tell its recording type.
class SilentMMgr : public AlignedMMgr {
public:
    // The output stays unwritten and only the error code tells the caller so; a value set in
    // recCodec is never seen through this class.
    MMgrGlobal::ErrCd GetCodecType(UInt32*) override { return MMgrGlobal::ER_DISABLED; }
};

TEST(Mp4RecordGraph, TheRecordingTypeChoosesTheManager) {
    AlignedMMgr mmgr;
    for (UInt32 type : {1u, 2u, 5u, 7u, 0xFFFFFFFFu}) {
        mmgr.recCodec = type;
        EXPECT_EQ(MRecFltMgr::Create(&mmgr, nullptr), nullptr) << type;
    }
    for (UInt32 type : {3u, 4u}) {
        mmgr.recCodec = type;
        // The caller owns what Create returns. The cast below accepts a null pointer, so it is the
        // ASSERT_NE after it that keeps GetKind from being called on nothing.
        std::unique_ptr<MRecFltMgr> made(MRecFltMgr::Create(&mmgr, nullptr));
        EXPECT_NE(dynamic_cast<Mp4DscMRecFltMgr*>(made.get()), nullptr) << type;
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetKind(), 0u);
        // Nothing to hand over before the filters are made.
        BaseFilter* writer = reinterpret_cast<BaseFilter*>(1);
        BaseFilter* mux = writer;
        MovieRecEtc* etc = reinterpret_cast<MovieRecEtc*>(1);
        // The three pointers go in non-null and are never followed. Finding them null afterwards
        // proves that GetFilters writes every output, even when it has no filter to give.
        made->GetFilters(&writer, &mux, &etc);
        EXPECT_EQ(writer, nullptr);
        EXPECT_EQ(mux, nullptr);
        EXPECT_EQ(etc, nullptr);
    }
    EXPECT_EQ(MRecFltMgr::Create(nullptr, nullptr), nullptr);
    mmgr.recCodec = 0;
    std::unique_ptr<MRecFltMgr> avchd(MRecFltMgr::Create(&mmgr, nullptr));
    EXPECT_NE(dynamic_cast<AvchdMRecFltMgr*>(avchd.get()), nullptr) << "codec 0 records AVCHD";
    SilentMMgr silent;
    // Both types get a manager from a double that answers, so the null result here can only come
    // from the failed codec query.
    for (UInt32 type : {0u, 3u}) {
        silent.recCodec = type;
        EXPECT_EQ(MRecFltMgr::Create(&silent, nullptr), nullptr) << "a manager that does not answer";
    }
}

TEST(Mp4RecordGraph, TheDefinitionGivesThePicture) {
    struct Row {
        UInt32 definition, visual, picture, x, y;
    };
    // Definitions 7 and 8 repeat the sizes of 5 and 6 and differ in the picture type alone. The
    // unknown 99 is not refused: it gets the values of definition 5, 1440 x 1080.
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
        // The getters above already answer after Setup; the write attribute is filled by this
        // separate call, which has to come before it is read.
        manager.SetWriteAttribute();
        EXPECT_EQ(manager.GetWriteAttribute().aspectRatio, 0u) << "the aspect as requested";
        EXPECT_EQ(manager.GetWriteAttribute().resolutionX, row.x);
    }
}

TEST(Mp4RecordGraph, CodecsAndSamplingFollowTheBlock) {
    struct Row {
        UInt32 codec, audioType, videoType, freq;
    };
    // The video type follows the codec and the frequency follows audioType, independently. Codec 3
    // appears with audioType 3 and 2, giving 48000 and 24000 with the same video type 3. The
    // unlisted values, codec 9 and audioType 0, end up at 3 and 48000.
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
    // Only the size is filled in, because no filter is created here. It differs from the card's
    // 0x400000, so the expected buffer shows which source was used.
    table[10].size = 0x123000;
    struct Row {
        UInt32 device, kib;
        bool valid;
        UInt32 alignment, buffer;
    };
    // The KiB figure is multiplied by 1024: 4096 gives 0x400000. 0xFFFFFFFF would overflow 32
    // bits, so it falls back to 0x100000 although it is reported as valid. Device 3 gets a
    // 0x400000 buffer whatever the table says; devices 2 and 1 take the size of table entry 10.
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
    // The classes go by single codes: 0x59001030 is class 6 and the very next code is class 8.
    EXPECT_EQ(manager.ClassifyError(0x5900102E), 6u);
    EXPECT_EQ(manager.ClassifyError(0x59001030), 6u);
    EXPECT_EQ(manager.ClassifyError(0x59001031), 8u);
    EXPECT_FALSE(manager.CreateFilters());
}

// Each recording of a media with thumbnails gets the ring's next slot for the writer; a media
// without gets none. A DVD-type medium is told apart.
TEST(AvchdRecordGraph, EachRecordingGetsTheRingsNextSlotWhenTheMediaRecordsThumbnails) {
    AlignedMMgr mmgr;
    MovieRecParam param{};
    param.audioChannels = 2;
    param.subTitleData = 1;
    param.xvYccWriterEnable = 1;
    AviThmInfo ring(3);
    AvchdMRecFltMgr manager(&mmgr, nullptr, &ring, 0x80000000u);
    manager.Setup(&param, nullptr);
    UInt8* slots[4] = {};
    for (UInt8*& slot : slots) {
        // Each call takes a new slot from the ring, so it belongs once to each recording; a
        // repeated call would use up a slot. With three slots, the fourth call returns the first
        // one's address.
        manager.SetWriteAttribute();
        slot = static_cast<UInt8*>(manager.GetWriteAttribute().p_aviThumbnail);
        ASSERT_NE(slot, nullptr);
    }
    EXPECT_NE(slots[0], slots[1]);
    EXPECT_NE(slots[1], slots[2]);
    EXPECT_EQ(slots[3], slots[0]) << "a ring of three";
    const HdAvcWriterFilter::WriteAttribute& a = manager.GetWriteAttribute();
    EXPECT_EQ(a.videoType, 4u);
    EXPECT_EQ(a.pictureType, 1u) << "progressive, as the codec codes";
    EXPECT_EQ(a.audioChannelNum, 2u);
    EXPECT_EQ(a.pgType, 1u) << "the subtitle byte";
    EXPECT_EQ(a.b_xvYccEnable, 1u);

    AvchdMRecFltMgr without(&mmgr, nullptr, nullptr, 0x80000000u);
    without.Setup(&param, nullptr);
    without.SetWriteAttribute();
    EXPECT_EQ(without.GetWriteAttribute().p_aviThumbnail, nullptr);
    EXPECT_FALSE(without.IsDvdDevice());
    // The device type is changed before a new manager is built, so the check holds whether the
    // type is read at construction or at the call.
    mmgr.device = 1;
    EXPECT_TRUE(AvchdMRecFltMgr(&mmgr, nullptr, nullptr, 0).IsDvdDevice());
}

TEST(AvchdRecordGraph, WriterErrorsAreClassified) {
    AlignedMMgr mmgr;
    AvchdMRecFltMgr manager(&mmgr, nullptr, nullptr, 0x80000000u);
    // Neighbouring codes can differ: 0x5A000103 is class 6 and 0x5A000104 class 8, while
    // 0x5A000111 is 6 and 0x5A000110 is 8. A foreign code such as 0x12345678 also gives 8.
    const UInt32 rows[][2] = {{0x5A000004, 2}, {0x5A000101, 6}, {0x5A000102, 6}, {0x5A000103, 6}, {0x5A000104, 8},
                              {0x5A000111, 6}, {0x5A000110, 8}, {0x12345678, 8}};
    for (const auto& row : rows) EXPECT_EQ(manager.ClassifyError(row[0]), row[1]) << std::hex << row[0];
    EXPECT_EQ(manager.ConvertMuxError(0x62000024), 0x1C00000Fu) << "the base's conversion";
    EXPECT_FALSE(manager.CreateFilters()) << "no encoder, no client, no database";
    manager.SetEncParam();  // without a writer: nothing handed over
    EXPECT_EQ(manager.GetEncParam().videoCodec, 0u);
}

// From the writer's recording parameter: the encoder's fast-recording word from the two
// request bytes, the movie thumbnail only with a thumbnail ring, the writer's picture size
// and seamless start; the multiplexer's alignment, and the division aligned only when the
// recording divides.
TEST(AvchdRecordGraph, TheEncoderAndMultiplexerParametersFollowTheRequestAndTheWriter) {
    AlignedMMgr mmgr;
    AviThmInfo ring(3);
    // The two widths differ on purpose: 1440 must arrive as hSize and 1920 as displayHSize, so
    // swapped fields would show.
    HdAvcWriterFilter::RecParam w{};
    w.resolutionH = 1440;
    w.resolutionV = 1080;
    w.resolutionH2 = 1920;
    w.b_isSeamlessRec = 1;
    w.videoStartPts31_0 = 0x1234;
    w.videoPid = 0x1011;
    struct Row {
        UInt8 fastEnable, fastAudio;
        bool ring;
        UInt32 tuning;
        UInt32 fast, syncStill, divideAlignment;
    };
    // fastAudio counts only when fastEnable is set: 0 and 1 give 0, 1 and 0 give 1, 1 and 1 give
    // 2. The tuning word comes out unchanged as divideSize, and a zero there also makes the
    // division alignment zero.
    const Row rows[] = {{0, 0, false, 0, 0, 0, 0},
                        {0, 1, true, 0x80000000u, 0, 1, 0x18000},
                        {1, 0, true, 0, 1, 1, 0},
                        {1, 1, false, 0x40000000u, 2, 0, 0x18000}};
    for (const Row& r : rows) {
        MovieRecParam param{};
        param.recMode = 17;
        param.fastRecEnable = r.fastEnable;
        param.fastRecAudio = r.fastAudio;
        AvchdMRecFltMgr manager(&mmgr, nullptr, r.ring ? &ring : nullptr, r.tuning);
        manager.Setup(&param, nullptr);
        // This overload takes the writer's parameter directly, so no filter has to exist. It fills
        // both the encoder's and the multiplexer's parameters.
        manager.SetEncParam(w);
        const MovieEncoderRunParam& run = manager.GetEncParam();
        EXPECT_EQ(run.fastRecording, r.fast) << int(r.fastEnable) << int(r.fastAudio);
        EXPECT_EQ(run.syncStill, r.syncStill) << r.ring;
        EXPECT_EQ(run.videoCodec, 4u);
        EXPECT_EQ(run.hSize, 1440u);
        EXPECT_EQ(run.displayHSize, 1920u);
        EXPECT_EQ(run.pictureQuality, 17u);
        EXPECT_EQ(run.seamless, 1u);
        EXPECT_EQ(run.videoStartPts, 0x1234u);
        const MultiplexMuxParam& x = manager.GetMuxParam();
        EXPECT_EQ(x.videoPid, 0x1011u);
        EXPECT_EQ(x.alignmentByteNum, 0x18000u);
        EXPECT_EQ(x.divideSize, r.tuning);
        EXPECT_EQ(x.divideAlignmentSize, r.divideAlignment);
    }
}

// The encoder's hand-over: the builder writes its MD pack parameters at byte 8 of the host
// status (with the maker data the manager gave it) and keeps the GPS record at byte 236; a
// host status without room for the four areas stays untouched.
TEST(AvchdRecordGraph, TheMdvHandOverFillsTheHostStatusAreas) {
    MdvIf mdv(1);
    UInt8 mnfi[16];
    for (UInt32 i = 0; i < 16; ++i) mnfi[i] = static_cast<UInt8>(0xA0 + i);
    // The maker data has to be set before the hand-over, which copies from it: its first byte,
    // 0xA0, is expected back as hiData.
    mdv.SetMnfi(mnfi);
    alignas(8) UInt8 host[1024] = {};
    AvchdMRecFltMgr::RecordMdv(&mdv, false, 17, host, sizeof host, false);
    const auto* rec = reinterpret_cast<const MdvRecParam*>(host + 8);
    EXPECT_EQ(rec->hiData, 0xA0u);
    EXPECT_EQ(rec->mdPackVersion, MdvIf::kMdPackVersion);
    EXPECT_EQ(rec->totalPackNum, MdvIf::kTotalPackNum);
    EXPECT_EQ(rec->recMode, 3u) << "SP";
    EXPECT_EQ(host[0], 0u) << "the encoder's own words stay";

    // 600 bytes would hold the first areas, yet nothing at all may be written: the room is checked
    // for all four before any is filled.
    alignas(8) UInt8 small[600] = {};
    AvchdMRecFltMgr::RecordMdv(&mdv, false, 17, small, sizeof small, false);
    for (UInt8 b : small) ASSERT_EQ(b, 0u);
    AvchdMRecFltMgr::RecordMdv(nullptr, false, 17, host, sizeof host, false);  // no builder: nothing
}

}  // namespace
