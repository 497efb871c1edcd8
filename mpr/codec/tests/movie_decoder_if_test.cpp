// The movie decoder interface over the simulated codec: its tables and rings as the
// producers see them, the first PI's ready event, entering with the picture size, starting
// and its failures, and the bounded wait for the picture-size completion.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mpr/codec/movie_decoder_if.h"
#include "mpr/codec/tests/codec_rig.h"

namespace movie_decoder_if_test {

using codectest::kAreaPhys;
// The control slots and the program information use the same count, since each slot has its entry.
constexpr UInt32 kPiCount = 8;
constexpr UInt32 kInfoCount = 8;
constexpr UInt32 kEsSize = 4096;  // the codec's part, without the BIF buffer

// `result` and `next` are the first two words of the payload. For a ready event, `next` is the
// command the owner should send.
struct Seen {
    UInt32 event, result, next;
    size_t startsSent = 0;  // for a run's completion: the codec's start commands sent by then
};

size_t starts_sent() {
    size_t n = 0;
    for (const auto& c : sim::avcodec_commands()) n += c.request == avcodec::kDecStart ? 1 : 0;
    return n;
}

// The filter's owner: every event with its payload.
class Owner : public codectest::EventLog<Seen> {
public:
    static Int32 Callback(unsigned long, unsigned long event, void* param, unsigned long, bool, void* context) {
        auto* self = static_cast<Owner*>(context);
        // Two words are copied whatever size is reported, so the payload must be at least eight
        // bytes long.
        UInt32 words[2];
        std::memcpy(words, param, sizeof words);
        // (a run's completion comes on the caller's thread, never inside the codec's lock)
        const size_t starts = event == MovieDecoderIf::CB_RUN ? starts_sent() : 0;
        self->Add({static_cast<UInt32>(event), words[0], words[1], starts});
        return 0;
    }
};

// The codec's engine is off here, so the cases play the codec themselves: they write its read
// indexes and counters into the status area and raise its interrupts by hand.
class DecoderTest : public codectest::CodecRig {
protected:
    void SetUp() override {
        StartCodec("movie-decoder");
        m_decoder = new MovieDecoderIf();
        m_decoder->SetCallback(1, &Owner::Callback, &m_owner);
        m_decoder->SetMoviePlayEtcCallback(&codectest::record_etc, &m_etc);
        MovieDecoderMemInfo info{};
        info.videoPi = Area(0x0000, kPiCount);
        info.videoInfo = Area(0x1000, kInfoCount);
        // The next area starts 0x2000 bytes further on, so the 4096-byte ring leaves 4096 bytes
        // for the BIF buffer; a larger one would run into the audio table.
        info.videoEs = Area(0x2000, kEsSize + MovieDecoderIf::kBifSize);
        info.audioPi = Area(0x4000, kPiCount);
        info.audioInfo = Area(0x5000, kInfoCount);
        info.audioEs = Area(0x6000, 0);
        info.hostStatus = Area(0x7000, sizeof(MovieDecoderHostStatus));
        info.decStatus = Area(0x8000, sizeof(MovieDecoderStatus));
        info.videoCtrl = Area(0x9000, kPiCount);
        m_decoder->InitMemory(info);
        m_decoder->SetEnterParameters(0x10, 0x80, 0x81);
        m_decoder->InitTable();
        m_videoPi.Connect(m_decoder->GetVideoPiInputPlug());
        m_videoInfo.Connect(m_decoder->GetVideoInfoInputPlug());
        m_videoEs.Connect(m_decoder->GetVideoEsInputPlug());
    }
    void TearDown() override {
        // The decoder goes first, as EndCodec() closes the driver it works on.
        delete m_decoder;
        EndCodec();
    }
    MovieDecoderStatus* CodecStatus() { return reinterpret_cast<MovieDecoderStatus*>(m_base + 0x8000); }
    // The host's side of the indexes, as the interface publishes them to the codec.
    MovieDecoderHostStatus* Host() { return reinterpret_cast<MovieDecoderHostStatus*>(m_base + 0x7000); }
    // Writes one video PI through the plug with the given type, size and frame rate.
    void WritePi(UInt8 type, UInt32 h, UInt32 v, UInt32 scale = 30000, UInt32 duration = 1001) {
        BaseList list(4);
        ASSERT_EQ(m_videoPi.GetWritePointer(&list), 0u);
        ASSERT_GT(list.GetNum(), 0u);
        void* pointer = nullptr;
        UInt32 size = 0;
        list.Get(0, &pointer, &size);
        auto* slot = static_cast<VideoCtrlEntry*>(pointer);
        VideoPiEntry* entry = m_decoder->GetVideoPiEntry(slot);
        ASSERT_NE(entry, nullptr);
        entry->type = type;
        entry->timeScale = scale;
        entry->frameDuration = duration;
        slot->hSize = h;
        slot->vSize = v;
        slot->flags = 0;
        // The first one written after InitTable() raises IND_READY inside this call, so a case can
        // look at the events without waiting.
        m_videoPi.SetWriteNum(1);
    }

    MovieDecoderIf* m_decoder = nullptr;
    Owner m_owner;
    DecodeVideoPiOutputPlug m_videoPi;
    DecodeVideoInfoOutputPlug m_videoInfo;
    VideoEsOutputPlug m_videoEs;
};

TEST_F(DecoderTest, TablesHoldOneEntryLessThanTheirSizeAndRingsWrapInTwoSpans) {
    BaseList list(32);
    m_videoInfo.GetWritePointer(&list);
    EXPECT_EQ(list.GetNum(), kInfoCount - 1);
    void* first = nullptr;
    UInt32 size = 0;
    list.Get(0, &first, &size);
    // The write index names the entry written last. It starts at 0, so the first free entry is
    // number 1.
    EXPECT_EQ(first, m_base + 0x1000 + sizeof(CodecInfoEntry));  // entry 1 comes first
    m_videoEs.GetWritePointer(&list);
    ASSERT_EQ(list.GetNum(), 1u);
    list.Get(0, &first, &size);
    EXPECT_EQ(first, m_base + 0x2000);
    // One byte stays free, 4095 of 4096, so that a full ring differs from an empty one.
    EXPECT_EQ(size, kEsSize - 1);
    BaseList small(1);
    m_videoEs.GetWritePointer(&small);
    EXPECT_EQ(small.GetNum(), 0u);  // no room for two pieces: nothing offered

    // Start, so the codec's status area counts; then 3000 bytes in one unit, consumed.
    MovieDecoderRunParam run{0, 0, 0, 0, 0, 1, 0};
    m_decoder->SetRunParam(run, 0);
    // Before a run the interface does not take the codec's status area into account, so an index
    // written there earlier would have no effect.
    ASSERT_EQ(m_decoder->Control(MovieDecoderIf::CMD_RUN), 0u);
    // The run's completion went out before the codec was started (the codec may show a
    // picture at once, and the owner takes none before the run).
    ASSERT_FALSE(m_owner.Events().empty());
    EXPECT_EQ(m_owner.Events().back().event, MovieDecoderIf::CB_RUN);
    EXPECT_EQ(m_owner.Events().back().startsSent, 0u);
    EXPECT_EQ(starts_sent(), 1u);
    m_videoInfo.GetWritePointer(&list);
    void* entry = nullptr;
    list.Get(0, &entry, &size);
    ASSERT_NE(entry, nullptr) << "the run offers room in the information table";
    auto* info = static_cast<CodecInfoEntry*>(entry);
    info->type = kInfoStream;
    info->length = 3000;
    m_videoInfo.SetWriteNum(1);
    m_videoEs.SetWriteNum(3000);
    // Standing in for the codec: reading entry 1 also frees the 3000 bytes that entry describes,
    // with no separate read index for the ring.
    CodecStatus()->videoInfoRead = 1;
    m_videoEs.GetWritePointer(&list);
    // Writing goes on at byte 3000, so the room is 4096 - 3000 = 1096 bytes to the end and 2999
    // from the start, together the 4095 a ring can hold.
    ASSERT_EQ(list.GetNum(), 2u);
    void* second = nullptr;
    UInt32 secondSize = 0;
    list.Get(0, &first, &size);
    list.Get(1, &second, &secondSize);
    EXPECT_EQ(first, m_base + 0x2000 + 3000);
    EXPECT_EQ(size, kEsSize - 3000);  // up to the buffer's last byte
    EXPECT_EQ(second, m_base + 0x2000);
    EXPECT_EQ(secondSize, 2999u);

    // A producer claiming more than it was offered moves the indexes only as far as the
    // room goes: nothing the codec has not read is overwritten.
    m_videoInfo.SetWriteNum(kInfoCount + 3);
    // Eleven entries are claimed and seven are free: (1 + 7) % 8 = 0.
    EXPECT_EQ(Host()->videoInfoWrite, 0u);  // one behind the codec's read index 1
    m_videoInfo.GetWritePointer(&list);
    EXPECT_EQ(list.GetNum(), 0u);
    // Of the 8192 bytes claimed 4095 are taken, which puts the write position at (3000 + 4095) %
    // 4096 = 2999, one behind the read position.
    m_videoEs.SetWriteNum(kEsSize * 2);
    m_videoEs.GetWritePointer(&list);
    EXPECT_EQ(list.GetNum(), 0u);  // full, not wrapped back to empty
}

TEST_F(DecoderTest, TheDebugTraceNamesEachPlugCallbackOnlyWithBothSwitches) {
    BaseList list(32);
    struct Case {
        UInt8 own;
        bool debug;
        bool traced;
    };
    // Both switches on give the trace; either one alone gives none.
    for (const Case& c : {Case{1, true, true}, Case{1, false, false}, Case{0, true, false}}) {
        CodecMonLib::m_debugFlag[CodecMonLib::kMovieDecoder] = c.own;
        CodecMonLib::m_filterFlag[CodecMonLib::kFilterDebug] = c.debug;
        testing::internal::CaptureStdout();
        m_videoInfo.GetWritePointer(&list);
        // 300 is 0x12C, the number the trace shows in hexadecimal.
        m_videoEs.SetWriteNum(300);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("[MDecI/F][Debug] GetVideoInfoWritePointer()\r\n") != std::string::npos, c.traced) << out;
        EXPECT_EQ(out.find("[MDecI/F][Debug] SetVideoEsWriteSize( 0000012Ch )\r\n") != std::string::npos, c.traced)
            << out;
        if (!c.traced) { EXPECT_EQ(out.find("[Debug]"), std::string::npos) << out; }
    }
    // The switches are static and would otherwise carry over into later cases.
    CodecMonLib::m_debugFlag[CodecMonLib::kMovieDecoder] = 0;
    CodecMonLib::m_filterFlag[CodecMonLib::kFilterDebug] = false;
}

TEST_F(DecoderTest, ATerminateFirstPiIsReadyWithAnInvalidParameter) {
    WritePi(kPiTerminate, 1920, 1080);
    std::vector<Seen> events = m_owner.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, MovieDecoderIf::IND_READY);
    // The event still comes and still names the enter as the next step; the refusal is in the
    // result alone.
    EXPECT_EQ(events[0].result, 0x1600EEFDu);
    EXPECT_EQ(events[0].next, MovieDecoderIf::CMD_ENTER);
    EXPECT_EQ(m_decoder->Control(99), 0x1600EEFEu);
    EXPECT_EQ(m_owner.Events().size(), 1u);  // an unknown command raises nothing
}

TEST_F(DecoderTest, EnterBeforeAnyPiThenRunOrExitByPictureSize) {
    ASSERT_EQ(m_decoder->Control(MovieDecoderIf::CMD_ENTER), 0u);
    std::vector<sim::AvcodecCommand> size = Sent(avcodec::kDecSetPicSize);
    ASSERT_EQ(size.size(), 1u);
    // Sizes are stored low byte first: 0x0780 is 1920 and 0x0438 is 1080, used here although no
    // program information has come. The last byte is the frame rate code, 3 for 30000/1001.
    EXPECT_EQ(size[0].block, (std::vector<uint8_t>{0x80, 0x07, 0x38, 0x04, 0, 3}));
    // The open is sent after the size has completed, so its command is looked at once the enter is
    // over.
    ASSERT_TRUE(m_owner.WaitFor(MovieDecoderIf::CB_ENTER));
    ASSERT_EQ(Sent(avcodec::kDecOpen).size(), 1u);
    avcodec::DecOpenBlock open;
    std::memcpy(&open, Sent(avcodec::kDecOpen)[0].block.data(), sizeof open);
    // The codec gets physical addresses, though the areas were given as logical ones with an
    // offset.
    EXPECT_EQ(open.videoEsAddr, kAreaPhys + 0x2000);
    EXPECT_EQ(open.videoEsSize, kEsSize);
    EXPECT_EQ(open.bifAddr, kAreaPhys + 0x2000 + kEsSize);
    EXPECT_EQ(open.videoPiCount, kPiCount);
    EXPECT_EQ(open.vmuteCb, 0x80);

    WritePi(kPiVideoAvc, 1920, 1080);  // same size as entered: run
    // Setting up the tables makes the next program information a first one again, so it raises its
    // own ready event.
    m_decoder->InitTable();
    WritePi(kPiVideoAvc, 1920, 1080);
    m_decoder->InitTable();
    WritePi(kPiVideoAvc, 1440, 1080);  // another size: close and enter again
    std::vector<UInt32> next;
    for (const Seen& s : m_owner.Events()) {
        if (s.event == MovieDecoderIf::IND_READY) next.push_back(s.next);
    }
    EXPECT_EQ(next, (std::vector<UInt32>{MovieDecoderIf::CMD_RUN, MovieDecoderIf::CMD_RUN, MovieDecoderIf::CMD_EXIT}));
}

TEST_F(DecoderTest, FrameRatesPickTheirCodeOrRefuseTheEnter) {
    struct Case {
        UInt32 scale, duration;
        int code;  // -1: refused
    };
    // A rate must match exactly: 30/1 is refused although 30000/1001 is close to it, and a
    // duration of 0 is refused as well.
    const Case cases[] = {{60000, 1001, 5}, {24000, 1001, 0}, {50, 1, 4}, {30000, 1001, 3}, {25, 1, 2}, {30, 1, -1},
                          {30000, 0, -1}};
    // The log is never emptied here, so each round waits for one more completion than the round
    // before.
    size_t enters = 0;
    for (const Case& c : cases) {
        m_decoder->InitTable();
        // The list of sent commands grows through the whole case, so each round compares with the
        // counts at its start.
        size_t sent = Sent(avcodec::kDecSetPicSize).size();
        size_t opened = Sent(avcodec::kDecOpen).size();
        WritePi(kPiVideoAvc, 1920, 1080, c.scale, c.duration);
        UInt32 r = m_decoder->Control(MovieDecoderIf::CMD_ENTER);
        if (c.code < 0) {
            EXPECT_EQ(r, 0x1600EEFDu) << c.scale << "/" << c.duration;
            EXPECT_EQ(Sent(avcodec::kDecSetPicSize).size(), sent);
            EXPECT_EQ(Sent(avcodec::kDecOpen).size(), opened);  // nothing opened
            // A refused enter completes too, with the same error as the return value, so an owner
            // waiting for the event is not left hanging.
            ASSERT_TRUE(m_owner.WaitFor(MovieDecoderIf::CB_ENTER, ++enters));
            EXPECT_EQ(m_owner.Events().back().event, MovieDecoderIf::CB_ENTER);
            EXPECT_EQ(m_owner.Events().back().result, 0x1600EEFDu);
        } else {
            // Waits for the open to finish before the next round sets the tables up again.
            ASSERT_TRUE(m_owner.WaitFor(MovieDecoderIf::CB_ENTER, ++enters));  // the open's completion
            EXPECT_EQ(r, 0u) << c.scale << "/" << c.duration;
            ASSERT_EQ(Sent(avcodec::kDecSetPicSize).size(), sent + 1);
            EXPECT_EQ(Sent(avcodec::kDecSetPicSize).back().block[5], c.code) << c.scale << "/" << c.duration;
        }
    }
}

TEST_F(DecoderTest, ARefusedFrameRateStillShowsThePictureSizeRecord) {
    CodecMonLib::m_filterFlag[CodecMonLib::kFilterCommand] = true;
    WritePi(kPiVideoAvc, 1440, 1080, 30, 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(m_decoder->Control(MovieDecoderIf::CMD_ENTER), 0x1600EEFDu);
    std::string out = testing::internal::GetCapturedStdout();
    CodecMonLib::m_filterFlag[CodecMonLib::kFilterCommand] = false;
    EXPECT_NE(out.find("*** Movie Decoder Set Pic Size Parameters ***"), std::string::npos) << out;
    // 0x5A0 is 1440. The record is printed before the rate is checked, yet no command goes out.
    EXPECT_NE(out.find("+ hSize         : 000005A0"), std::string::npos) << out;
    EXPECT_TRUE(Sent(avcodec::kDecSetPicSize).empty());
}

TEST_F(DecoderTest, ARefusedStartIsARunFollowedByADecodeError) {
    sim::avcodec_fault_refuse(avcodec::kDecStart);
    MovieDecoderRunParam run{0, 0, 0, 0, 0, 1, 0};
    m_decoder->SetRunParam(run, 0);
    // The return value carries the refusal, but the run event reports success: it went out before
    // the start command was sent. The decode error that follows tells the owner.
    EXPECT_EQ(m_decoder->Control(MovieDecoderIf::CMD_RUN), 0x1600EEF0u);
    std::vector<Seen> events = m_owner.Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, MovieDecoderIf::CB_RUN);
    EXPECT_EQ(events[0].result, 0u);
    EXPECT_EQ(events[1].event, MovieDecoderIf::IND_DECODE_ERROR);
    EXPECT_EQ(events[1].result, 0x1600EEF0u);
    EXPECT_EQ(m_etc.Get(), (std::vector<UInt32>{MovieDecoderIf::EVENT_FACTOR_DECODER_START_ACCEPTED}));
    CodecStatus()->videoFrameCounter = 42;  // the codec's area is read from now on
    EXPECT_EQ(m_decoder->GetVideoFrameCounter(), 42u);
}

TEST_F(DecoderTest, ALostPictureSizeCompletionEndsTheEnterWithAnInternalError) {
    // The command is taken but its completion never comes. One command is affected, so the second
    // enter below gets through.
    sim::avcodec_fault_drop(avcodec::kDecSetPicSize);
    testing::internal::CaptureStdout();
    // The wait for the completion happens inside this call and is bounded, so it comes back with
    // the error instead of blocking.
    EXPECT_EQ(m_decoder->Control(MovieDecoderIf::CMD_ENTER), 0x1600EEFFu);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Wait Event Error!!"), std::string::npos);
    EXPECT_TRUE(Sent(avcodec::kDecOpen).empty());
    ASSERT_FALSE(m_owner.Events().empty());
    EXPECT_EQ(m_owner.Events().back().event, MovieDecoderIf::CB_ENTER);
    EXPECT_EQ(m_owner.Events().back().result, 0x1600EEFFu);
    // The next enter works again.
    EXPECT_EQ(m_decoder->Control(MovieDecoderIf::CMD_ENTER), 0u);
    EXPECT_TRUE(m_owner.WaitFor(MovieDecoderIf::CB_ENTER));
}

TEST_F(DecoderTest, APictureSizeCompletionAfterTheWaitGaveUpIsNotTakenForTheNextEnter) {
    sim::avcodec_fault_drop(avcodec::kDecSetPicSize);
    testing::internal::CaptureStdout();
    EXPECT_EQ(m_decoder->Control(MovieDecoderIf::CMD_ENTER), 0x1600EEFFu);
    sim::avcodec_raise(codec::DEC_SET_PIC_SIZE_COMPLETE);  // the lost one, late
    // Serves as a marker: interrupts are handled in order, so once the stream end arrives the late
    // completion has been dealt with.
    sim::avcodec_raise(codec::STREAM_END);
    ASSERT_TRUE(m_owner.WaitFor(MovieDecoderIf::IND_STREAM_END));  // handled by now
    // With this completion lost as well, a zero result could only come from the late one having
    // been kept, and an open would then have been sent.
    sim::avcodec_fault_drop(avcodec::kDecSetPicSize);
    EXPECT_EQ(m_decoder->Control(MovieDecoderIf::CMD_ENTER), 0x1600EEFFu) << "its own completion never came";
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Sent(avcodec::kDecOpen).empty());
}

TEST_F(DecoderTest, CompletionErrorsAreMappedAndHideToShowRaisesOnce) {
    sim::avcodec_fault_status(avcodec::kDecStop, 0xF0000000);
    UInt32 r = m_decoder->Control(MovieDecoderIf::CMD_STOP);
    // The command itself was accepted; the codec's error status arrives with the completion,
    // mapped to the interface's own code.
    EXPECT_EQ(r, 0u);
    ASSERT_TRUE(m_owner.WaitFor(MovieDecoderIf::CB_STOP));
    EXPECT_EQ(m_owner.Events().back().result, MovieDecoderIf::ER_MOVIE_DECODER_HW_ERROR);
    sim::avcodec_raise(codec::HIDE_TO_SHOW);
    // The second showing raises no further event for the owner, but its factor is still reported,
    // hence one event and two factors below.
    sim::avcodec_raise(codec::HIDE_TO_SHOW);
    sim::avcodec_raise(codec::STREAM_END);
    // Raised last, so its arrival means both showings have been handled and the counts are final.
    ASSERT_TRUE(m_owner.WaitFor(MovieDecoderIf::IND_STREAM_END));
    size_t displayed = 0;
    for (const Seen& s : m_owner.Events()) displayed += s.event == MovieDecoderIf::IND_DISPLAYED ? 1 : 0;
    EXPECT_EQ(displayed, 1u);
    size_t factorOne = 0;
    for (UInt32 f : m_etc.Get()) factorOne += f == MovieDecoderIf::EVENT_FACTOR_DECODER_DISPLAYED ? 1 : 0;
    EXPECT_EQ(factorOne, 2u);
}

}  // namespace movie_decoder_if_test
