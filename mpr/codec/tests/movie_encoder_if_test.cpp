// The movie encoder interface over the simulated codec: the start block from the run
// parameters, the face set and its limits, access units read in place from the rings,
// face counts, and the bounded face-set wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "mpr/codec/movie_encoder_if.h"
#include "mpr/codec/tests/codec_rig.h"
#include "mpr/filter/face_info_queue.h"

namespace movie_encoder_if_test {

using codectest::kAreaPhys;
// Small on purpose, so the ring test can reach the end of the stream ring with two access units:
// 904 + 200 bytes pass 1000.
constexpr UInt32 kInfoCount = 8;
constexpr UInt32 kEsSize = 1000;

// One callback as received. The payload is a copy, so a test can inspect it after the callback has
// returned.
struct Seen {
    UInt32 event;
    std::vector<UInt8> payload;
};

class Owner : public codectest::EventLog<Seen> {
public:
    // The context is the Owner given to SetCallback in SetUp, which is how a static function finds
    // the log to add to. The payload is taken as size raw bytes.
    static Int32 Callback(unsigned long, unsigned long event, void* param, unsigned long size, bool, void* context) {
        auto* self = static_cast<Owner*>(context);
        const auto* bytes = static_cast<const UInt8*>(param);
        self->Add({static_cast<UInt32>(event), std::vector<UInt8>(bytes, bytes + size)});
        return 0;
    }
    // Reads the result code from the first four payload bytes, so the event must carry at least
    // that many. The memcpy avoids any demand on the vector's alignment.
    UInt32 Result(const Seen& s) {
        UInt32 r = 0;
        std::memcpy(&r, s.payload.data(), 4);
        return r;
    }
};

class EncoderTest : public codectest::CodecRig {
protected:
    // The codec is started before the encoder exists. The areas are fixed offsets in the rig's
    // memory, and the tests reach the same memory through m_base plus the offset, so an offset
    // changed here must change in CodecStatus, HostStatus and the tests too.
    void SetUp() override {
        StartCodec("movie-encoder");
        m_encoder = new MovieEncoderIf();
        m_encoder->SetCallback(1, &Owner::Callback, &m_owner);
        m_encoder->SetMovieRecEtcCallback(&codectest::record_etc, &m_etc);
        MovieEncoderEnterParam enter{};
        enter.videoInfo = Area(0x0000, kInfoCount);
        enter.videoEs = Area(0x1000, kEsSize);
        enter.audioInfo = Area(0x2000, kInfoCount);
        // A size of zero gives the encoder no audio stream ring; the ring test ends by checking
        // that the audio plug then lists nothing.
        enter.audioEs = Area(0x3000, 0);
        enter.hostStatus = Area(0x4000, 1024);
        enter.encStatus = Area(0x5000, sizeof(MovieEncoderStatus));
        m_encoder->SetEnterParameters(enter);
        m_run.videoCodec = 3;
        m_run.hSize = 1920;
        m_run.vSize = 1080;
        m_run.displayHSize = 1920;
        m_run.audioCodec = 3;
        m_run.audioChannels = 2;
        m_run.pictureQuality = 16;
        m_videoInfo.Connect(m_encoder->GetVideoInfoOutputPlug());
        m_videoEs.Connect(m_encoder->GetVideoEsOutputPlug());
        m_audioEs.Connect(m_encoder->GetAudioEsOutputPlug());
    }
    // Undoes SetUp in reverse: the encoder goes while the codec is still up.
    void TearDown() override {
        delete m_encoder;
        EndCodec();
    }
    // The area the codec reports into. The ring test writes it by hand to play the codec's part.
    MovieEncoderStatus* CodecStatus() { return reinterpret_cast<MovieEncoderStatus*>(m_base + 0x5000); }
    MovieEncoderHostStatus* HostStatus() { return reinterpret_cast<MovieEncoderHostStatus*>(m_base + 0x4000); }
    // Runs the encoder with the current m_run and returns the start block it sent. The last block
    // is taken because a test may call this several times and the earlier starts stay in the list.
    // If nothing was sent, the check fails and a zeroed block comes back, so the caller's
    // comparisons do not read an empty vector.
    avcodec::EncStartBlock Start() {
        m_encoder->SetRunParam(m_run);
        m_encoder->InitTable();
        EXPECT_EQ(m_encoder->Control(MovieEncoderIf::CMD_RUN), 0u);
        avcodec::EncStartBlock b{};
        std::vector<sim::AvcodecCommand> sent = Sent(avcodec::kEncStart);
        EXPECT_FALSE(sent.empty());
        if (!sent.empty()) std::memcpy(&b, sent.back().block.data(), sizeof b);
        return b;
    }
    // Turns face recording on with the given limits. dataSize is the room for the faces
    // themselves, which the encoder weighs against the limits when the run starts.
    void FaceParam(UInt16 app, UInt16 avcon, UInt16 perFrame, UInt32 dataSize) {
        MovieEncoderFaceParam f{};
        f.faceRec = 1;
        f.maxFaceNumApp = app;
        f.maxFaceNumAvcon = avcon;
        f.maxFaceNum1Frame = perFrame;
        f.faceStatus = Area(0x6000, 64);
        f.faceData = Area(0x7000, dataSize);
        m_encoder->SetFaceParam(f);
    }

    MovieEncoderIf* m_encoder = nullptr;
    Owner m_owner;
    MovieEncoderRunParam m_run{};
    EncodeVideoInfoInputPlug m_videoInfo;
    VideoEsInputPlug m_videoEs;
    AudioEsInputPlug m_audioEs;
};

TEST_F(EncoderTest, TheStartBlockCarriesQualityRateAndAspectCodes) {
    struct Case {
        UInt32 quality, codec;
        UInt8 avcSet;
        UInt32 tv, aspectInfo;
        UInt8 code, rate, aspect;
    };
    // Quality 18 with codec 3 gives 0x12, but the same quality with codec 1 gives 2; quality 30
    // with codec 3 gives 0x12 or 2 depending on avcSet. The rate follows tv alone (0 gives 3, 1
    // gives 2), and aspectInfo 0, 1, 2, 3 map to 2, 3, 1, 0.
    const Case cases[] = {{18, 3, 1, 0, 0, 0x12, 3, 2}, {18, 1, 1, 1, 1, 2, 2, 3},  {30, 3, 1, 0, 2, 0x12, 3, 1},
                          {30, 3, 0, 1, 3, 2, 2, 0},     {23, 4, 1, 0, 0, 0x17, 3, 2}, {16, 3, 0, 0, 0, 0, 3, 2}};
    for (const Case& c : cases) {
        m_run.pictureQuality = c.quality;
        m_run.videoCodec = c.codec;
        m_run.avcQualitySet = c.avcSet;
        m_run.tvSystem = c.tv;
        m_run.aspectRatioInfo = c.aspectInfo;
        avcodec::EncStartBlock b = Start();
        EXPECT_EQ(b.quality, c.code) << c.quality << " " << c.codec;
        EXPECT_EQ(b.frameRate, c.rate);
        EXPECT_EQ(b.aspectRatio, c.aspect);
        EXPECT_EQ(b.tvSystem, c.tv);
        // The first time stamp is one frame's duration; the next-frame command further down sends
        // the same 3600 for tvSystem 1.
        EXPECT_EQ(b.videoStartPts, c.tv == 0 ? 3003u : 3600u);
        EXPECT_EQ(b.one, 1);
        EXPECT_EQ(b.audioNotStereo, 0);
        EXPECT_EQ(b.videoEsAddr, kAreaPhys + 0x1000);
    }
    // With the encoder's debug trace on, the start names its aspect code and display width.
    CodecMonLib::m_debugFlag[CodecMonLib::kMovieEncoder] = 1;
    CodecMonLib::m_filterFlag[CodecMonLib::kFilterDebug] = true;
    m_run.displayHSize = 1440;
    testing::internal::CaptureStdout();
    Start();
    std::string traced = testing::internal::GetCapturedStdout();
    // The flags are static, so left on they would add trace lines to the output of later tests in
    // the same process.
    CodecMonLib::m_debugFlag[CodecMonLib::kMovieEncoder] = 0;
    CodecMonLib::m_filterFlag[CodecMonLib::kFilterDebug] = false;
    // Code 2 belongs to aspectRatioInfo 0, which the last row of the table left in m_run.
    EXPECT_NE(traced.find("aspect_ratio_information = 2\r\ndisplay_horizontal_size = 1440\r\n"), std::string::npos)
        << traced;
    // A next-frame command takes its duration from the run parameters set last, without a new run.
    m_run.tvSystem = 1;
    m_encoder->SetRunParam(m_run);
    ASSERT_EQ(m_encoder->Control(MovieEncoderIf::CMD_NEXT_FRAME), 0u);
    avcodec::EncNextFrameBlock frame;
    std::memcpy(&frame, Sent(avcodec::kEncNextFrame).back().block.data(), sizeof frame);
    EXPECT_EQ(frame.frameDuration, 3600u);
    // A command number the encoder does not take is answered with its own code, one below the
    // 0x1600EEFF of a failed run.
    EXPECT_EQ(m_encoder->Control(4), 0x1600EEFEu);
}

TEST_F(EncoderTest, FaceLimitsAndATooSmallFaceArea) {
    // The face area is an exact fit: 111 faces of 20 bytes each need 2220 bytes.
    FaceParam(8, 150, 20, 2220);
    m_encoder->SetRunParam(m_run);
    m_encoder->InitTable();
    ASSERT_EQ(m_encoder->Control(MovieEncoderIf::CMD_RUN), 0u);
    ASSERT_EQ(Sent(avcodec::kEncFaceSet).size(), 1u);
    avcodec::EncFaceSetBlock b;
    std::memcpy(&b, Sent(avcodec::kEncFaceSet)[0].block.data(), sizeof b);
    // The 20 faces per frame asked for are cut to 12, and below, the 150 asked for in
    // maxFaceNumAvcon read back as 100: GetFaceParam gives the limited value, not the requested
    // one.
    EXPECT_EQ(b.perFrameMax, 12);
    EXPECT_EQ(b.total, 111);
    EXPECT_EQ(b.faceDataSize, 2220u);
    EXPECT_EQ(b.faceStatusAddr, kAreaPhys + 0x6000);
    EXPECT_EQ(m_encoder->GetFaceParam().maxFaceNumAvcon, 100);
    EXPECT_EQ(Sent(avcodec::kEncStart).size(), 1u);
    // Without this wait the first run's CB_RUN could arrive after the second run's failure and be
    // the last event checked below.
    ASSERT_TRUE(m_owner.WaitFor(MovieEncoderIf::CB_RUN));  // the start's completion

    // One byte short of 111 faces. The run must fail before it sends anything, and the owner
    // learns the code through CB_RUN as well as from the return value. No wait follows, so the
    // event has to be in the log when Control returns.
    FaceParam(8, 150, 20, 2219);
    EXPECT_EQ(m_encoder->Control(MovieEncoderIf::CMD_RUN), 0x1600EEFFu);
    EXPECT_EQ(Sent(avcodec::kEncFaceSet).size(), 1u);  // nothing was sent
    std::vector<Seen> events = m_owner.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().event, MovieEncoderIf::CB_RUN);
    EXPECT_EQ(m_owner.Result(events.back()), 0x1600EEFFu);
}

// The writer reads the current face record over the face plug and keeps its faces for the
// content's registration: the record it gets is the framework's, pointing at the faces
// where this processor sees them.
TEST_F(EncoderTest, TheFaceRecordPointsTheReaderAtTheFacesItCounts) {
    // No run is started: the face plug works from the areas given in SetFaceParam alone.
    FaceParam(8, 100, 10, 2220);
    FaceStatusAreaInfo status{};
    std::memcpy(status.faceVersion, "FD-ENGINE 1.0", 13);
    status.totalFaceNum = 2;
    status.totalFaceNumMax = 111;
    std::memcpy(m_base + 0x6000, &status, sizeof status);
    // Forty bytes are two faces of 20, each byte with its own value, so the last byte of the
    // second face is 0x40 + 39 = 0x67.
    for (UInt32 i = 0; i < 40; ++i) m_base[0x7000 + i] = static_cast<UInt8>(0x40 + i);
    FaceInfoInputPlug writer;
    ASSERT_EQ(writer.Connect(m_encoder->GetFaceInfoOutputPlug()), 0u);
    BaseList list(1);
    ASSERT_EQ(writer.GetReadPointer(&list), 0u);
    ASSERT_EQ(list.GetNum(), 1u);
    void* item = nullptr;
    UInt32 size = 0;
    ASSERT_EQ(list.Get(0, &item, &size), 0u);
    ASSERT_EQ(size, sizeof(FaceInfoRecord)) << "one record of the framework's type";
    FaceInfoRecord record{};
    std::memcpy(&record, item, sizeof record);
    EXPECT_EQ(record.status.totalFaceNum, 2u);
    EXPECT_EQ(std::memcmp(record.status.faceVersion, "FD-ENGINE 1.0", 13), 0);
    EXPECT_EQ(static_cast<void*>(record.faceData), static_cast<void*>(m_base + 0x7000));
    FaceInfoQueue queue(2, 111);
    ASSERT_EQ(queue.Enqueue(&record), 0u);
    // Wiping the area shows that Enqueue copied the faces. Had the queue kept only the pointer,
    // the byte checked below would read 0.
    std::memset(m_base + 0x7000, 0, 40);
    FaceInfoRecord kept{};
    ASSERT_EQ(queue.GetData(&kept), 0u);
    EXPECT_EQ(kept.faceData[1].bytes[19], 0x40 + 39) << "the faces were read where they lie";
    EXPECT_EQ(writer.SetReadSize(1), 0u);

    // A count beyond the face data area names only the faces the area holds.
    status.totalFaceNum = 60000;
    // 60000 faces would span 1,200,000 bytes; the record's count is cut to 2220 / 20 = 111, so a
    // reader that trusts it stays inside the area.
    std::memcpy(m_base + 0x6000, &status, sizeof status);
    ASSERT_EQ(writer.GetReadPointer(&list), 0u);
    ASSERT_EQ(list.Get(0, &item, &size), 0u);
    std::memcpy(&record, item, sizeof record);
    EXPECT_EQ(record.status.totalFaceNum, 2220u / 20);

    // Without detection the record is cleared and points nowhere.
    MovieEncoderFaceParam off{};
    // The plug stays connected, and its next read already follows the new face parameters.
    m_encoder->SetFaceParam(off);
    ASSERT_EQ(writer.GetReadPointer(&list), 0u);
    ASSERT_EQ(list.Get(0, &item, &size), 0u);
    std::memcpy(&record, item, sizeof record);
    EXPECT_EQ(record.status.totalFaceNum, 0u);
    EXPECT_EQ(record.faceData, nullptr);
}

TEST_F(EncoderTest, ALostFaceSetCompletionEndsTheRunWithAnInternalError) {
    FaceParam(8, 10, 4, 4096);
    m_encoder->SetRunParam(m_run);
    m_encoder->InitTable();
    // The drop hits one face set only, which is why the second run at the end succeeds.
    sim::avcodec_fault_drop(avcodec::kEncFaceSet);
    testing::internal::CaptureStdout();
    // The start is sent only once the face set has completed. With no completion the wait runs
    // out, Control returns the internal error and no start goes to the codec.
    EXPECT_EQ(m_encoder->Control(MovieEncoderIf::CMD_RUN), 0x1600EEFFu);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[MEncI/F][Debug] Error!!\r\n"), std::string::npos);
    EXPECT_TRUE(Sent(avcodec::kEncStart).empty());
    EXPECT_EQ(m_encoder->Control(MovieEncoderIf::CMD_RUN), 0u);  // the next run goes on
}

// Holds the completion thread in a decoder callback until it is let go.
class HeldOwner : public CodecDrvOwner {
public:
    // The flags change under the mutex and are tested again after each wake-up, so neither an
    // early Release nor a spurious wake-up does harm. m_release stays set, so events after the
    // release pass straight through.
    void CodecEvent(UInt32, UInt32) override {
        m_mutex.lock();
        m_entered = true;
        m_cond.broadcast();
        while (!m_release) m_cond.wait(m_mutex);
        m_mutex.unlock();
    }
    void WaitEntered() {
        m_mutex.lock();
        while (!m_entered) m_cond.wait(m_mutex);
        m_mutex.unlock();
    }
    void Release() {
        m_mutex.lock();
        m_release = true;
        m_cond.broadcast();
        m_mutex.unlock();
    }
    sys::Mutex m_mutex;
    sys::CondVar m_cond;
    bool m_entered = false;
    bool m_release = false;
};

// Frees the completion thread after 100 ms, time enough for the run on the test's thread to send
// its face set and start waiting. The delay has to stay shorter than the run's own wait, or that
// run would fail.
void* release_later(void* argument) {
    sys::sleep_ns(100 * 1000 * 1000);
    static_cast<HeldOwner*>(argument)->Release();
    return nullptr;
}

TEST_F(EncoderTest, AFaceSetCompletionAfterTheWaitGaveUpIsNotTakenForTheNextRun) {
    FaceParam(8, 10, 4, 4096);
    m_encoder->SetRunParam(m_run);
    m_encoder->InitTable();
    sim::avcodec_fault_drop(avcodec::kEncFaceSet);
    testing::internal::CaptureStdout();
    EXPECT_EQ(m_encoder->Control(MovieEncoderIf::CMD_RUN), 0x1600EEFFu);
    sim::avcodec_raise(codec::ENC_FACE_SET_COMPLETE);  // the lost one, late
    // The next face set's own completion waits behind a busy callback: the run must wait
    // for it, not take the late one.
    HeldOwner held;
    CodecDrv::SetMovieDecoderOwner(&held);
    sim::avcodec_raise(codec::VIDEO_PI_CONSUMED);
    // Only once the callback has been entered is the completion thread surely occupied; before
    // that, the second run's completion could still slip past it.
    held.WaitEntered();
    sys::ThreadHandle releaser = nullptr;
    ASSERT_EQ(sys::thread_create(&releaser, sys::ThreadAttr{}, release_later, &held), 0);
    EXPECT_EQ(m_encoder->Control(MovieEncoderIf::CMD_RUN), 0u);
    // The releaser uses held, which lives on this stack, so it must end first. The owner is then
    // cleared so that no later event reaches a destroyed object.
    sys::thread_join(releaser);
    CodecDrv::ClearMovieDecoderOwner();
    // Ends the capture and drops the text; GoogleTest allows one stdout capture at a time, so an
    // open one would stop the next test that captures.
    testing::internal::GetCapturedStdout();
    // Two runs but one start: the first run gave up before sending its own.
    EXPECT_EQ(Sent(avcodec::kEncStart).size(), 1u);
}

TEST_F(EncoderTest, AccessUnitsAreReadInPlaceAndWrapInTwoSpans) {
    avcodec::EncStartBlock b = Start();
    (void)b;
    ASSERT_TRUE(m_owner.WaitFor(MovieEncoderIf::CB_RUN));
    auto* infos = reinterpret_cast<EncVideoInfoEntry*>(m_base);
    // The third field is the padding and the fifth the stream bytes, so this unit takes 904 bytes
    // and the next one begins at 904.
    infos[1] = EncVideoInfoEntry{0, 0, 4, 0, 900, {}};  // 900 bytes and 4 of padding
    infos[2] = EncVideoInfoEntry{5, 0, 0, 0, 0, {}};    // no stream bytes
    infos[3] = EncVideoInfoEntry{6, 0, 0, 0, 200, {}};  // runs past the end of the ring
    // The index names the last entry written. With the read index still at 0, entries 1 to 3 are
    // pending and slot 0 is not among them.
    CodecStatus()->videoInfoWrite = 3;
    BaseList list(8);
    m_videoInfo.GetReadPointer(&list);
    EXPECT_EQ(list.GetNum(), 3u);
    // Three spans, though not one per unit: the first unit gives one, the empty unit none, and the
    // last two. From 904 it has 96 bytes to the end of the ring and the remaining 104 at its
    // start.
    m_videoEs.GetReadPointer(&list);
    ASSERT_EQ(list.GetNum(), 3u);
    void* p = nullptr;
    UInt32 size = 0;
    list.Get(0, &p, &size);
    EXPECT_EQ(p, m_base + 0x1000);
    EXPECT_EQ(size, 900u);
    list.Get(1, &p, &size);
    EXPECT_EQ(p, m_base + 0x1000 + 904);
    EXPECT_EQ(size, kEsSize - 904);  // up to the buffer's last byte
    list.Get(2, &p, &size);
    EXPECT_EQ(p, m_base + 0x1000);
    EXPECT_EQ(size, 200 - (kEsSize - 904));
    // Consuming an info entry also moves the stream position past that unit, so the stream plug
    // needs no call of its own. The new read index is placed in the host status area.
    m_videoInfo.SetReadNum(1);
    EXPECT_EQ(HostStatus()->videoInfoRead, 1u);
    m_videoEs.GetReadPointer(&list);
    ASSERT_EQ(list.GetNum(), 2u);
    list.Get(0, &p, &size);
    EXPECT_EQ(p, m_base + 0x1000 + 904);  // the read position took the padding too
    m_videoInfo.SetReadNum(50);  // more than is pending: only what the codec wrote
    EXPECT_EQ(HostStatus()->videoInfoRead, 3u);
    m_audioEs.GetReadPointer(&list);
    EXPECT_EQ(list.GetNum(), 0u);  // no audio ring
}

TEST_F(EncoderTest, CompletionsPostTheirFactorsAndFaceCountsAreReportedClamped) {
    m_encoder->InitTable();
    ASSERT_EQ(m_encoder->Control(MovieEncoderIf::CMD_NEXT_FRAME), 0u);
    ASSERT_TRUE(m_owner.WaitFor(MovieEncoderIf::CB_NEXT_FRAME));
    EXPECT_TRUE(m_etc.Get().empty());  // a frame's completion is not the end of the recording
    ASSERT_EQ(m_encoder->Control(MovieEncoderIf::CMD_STOP), 0u);
    ASSERT_TRUE(m_owner.WaitFor(MovieEncoderIf::CB_STOP));
    // The completion may come before the command's own factor: their order is the threads'.
    std::vector<UInt32> factors = m_etc.Get();
    std::sort(factors.begin(), factors.end());
    // Listed in ascending numeric order to match the sort, not in the order the events happen.
    EXPECT_EQ(factors, (std::vector<UInt32>{MovieEncoderIf::EVENT_FACTOR_ENCODER_STOP_COMPLETED,
                                            MovieEncoderIf::EVENT_FACTOR_ENCODER_STOP_ACCEPTED}));

    FaceParam(5, 10, 4, 4096);
    auto* status = reinterpret_cast<FaceStatusAreaInfo*>(m_base + 0x6000);
    // With the limit at 5, the first 3 is reported and its repeat is not; 9 is reported as 5, and
    // the 2 after it gives no event.
    const UInt16 counts[] = {3, 3, 9, 2};
    for (UInt16 n : counts) {
        status->totalFaceNum = n;
        // Calling the handler directly, on the test's thread, has each count read before the loop
        // overwrites it, and lets the log be checked without a wait.
        m_encoder->OnCodecEvent(codec::FACE_NUM_UPDATE, 0);
    }
    std::vector<UInt16> reported;
    for (const Seen& s : m_owner.Events()) {
        if (s.event != MovieEncoderIf::IND_FACE_INFO) continue;
        FaceStatusAreaInfo info;
        std::memcpy(&info, s.payload.data(), sizeof info);
        reported.push_back(info.totalFaceNum);
        // The test writes only the count into the area, so this maximum is filled in by the
        // encoder from the limit of 5.
        EXPECT_EQ(info.totalFaceNumMax, 5);
    }
    EXPECT_EQ(reported, (std::vector<UInt16>{3, 5}));  // 9 clamped; at the maximum no more

    testing::internal::CaptureStdout();
    m_encoder->OnCodecEvent(99, 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Get illegal event !!  eventfactor = 99"), std::string::npos);
}

}  // namespace movie_encoder_if_test
