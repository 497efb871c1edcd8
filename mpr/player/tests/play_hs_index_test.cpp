// Index playback of contents recorded on a card's AVCHD database: the playback object driven
// event by event (its filters, the AVCHD index reader and demultiplexer, exist and take the
// commands, their own answers are dropped and the test hands in the callbacks), and a whole
// index playback through the index player over the simulated codec.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "mpr/codec/codec_device.h"
#include "mpr/codec/codec_drv.h"
#include "mpr/codec/movie_decoder_if.h"
#include "mpr/filter/demux/hdavc/hdavc_index_demultiplex_filter.h"
#include "mpr/memlib/mem_info.h"
#include "mpr/player/index_player.h"
#include "mpr/player/play_hs_index.h"
#include "mpr/player/player_mcmd.h"
#include "mpr/player/tests/index_card.h"
#include "platform/hw/hw.h"
#include "platform/sys/sys.h"
#include "sim/avcodec/avcodec.h"
#include "sim/testkit/testkit.h"

namespace play_hs_index_test {

using indexcard::kPayloadPhys;
constexpr UInt32 kAreaPhys = 0x18000000;
constexpr UInt32 kAreaSize = 0x01000000;
constexpr UInt32 kBase = 0x10000000;

using Seq = PlayHSIndex;
using indexcard::Bytes;
using indexcard::PicturesOf;
using indexcard::StreamOf;

struct Note {
    UInt32 id, code;
};

// The areas of an index player in simulated RAM.
struct Memory {
    MemAreaInfo table[IndexPlayer::kMemoryTableNum] = {};
    Memory() {
        auto* base = static_cast<UInt8*>(hw::ram_ptr(kAreaPhys, kAreaSize));
        const Int64 offset = static_cast<Int64>(reinterpret_cast<uintptr_t>(base)) - kAreaPhys;
        UInt32 used = 0;
        auto area = [&](UInt32 entry, UInt32 bytes) {
            table[entry] = MemAreaInfo{base + used, kAreaPhys + used, bytes, 0, offset};
            used += (bytes + 4095u) & ~4095u;
        };
        area(0, 4u << 20);
        area(1, 24 * sizeof(VideoPiEntry));
        area(2, 24 * sizeof(CodecInfoEntry));
        area(4, 128 * sizeof(AudioPiEntry));
        area(5, 128 * sizeof(CodecInfoEntry));
        area(6, 24 * sizeof(VideoCtrlEntry));
        area(11, 1u << 20);
        area(15, 0x100400);  // the DMA link lists: an entry a source packet of a large I picture
        area(22, sizeof(MovieDecoderHostStatus));
        area(23, sizeof(MovieDecoderStatus));
    }
};

// The playback object alone over the card's database: commands and callbacks by hand; the
// notifications kept. Title 1 holds two chapters, title 2 one of another picture size (1280 x
// 720); a list of n contents takes title 1's chapters in turn.
class IndexMachine : public indexcard::IndexCard {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartIndexCard("index-machine"));
        m_memory = std::make_unique<Memory>();  // in this machine's RAM
        ASSERT_NO_FATAL_FAILURE(SetCache(m_memory->table[11]));
        const std::vector<Bytes> pictures = PicturesOf(m_dir, "testsrc2", "320x240");
        ASSERT_FALSE(pictures.empty());
        ASSERT_NO_FATAL_FAILURE(Record(StreamOf(pictures, false), false));  // title 1, chapter 1
        ASSERT_NO_FATAL_FAILURE(Record(StreamOf(pictures, false), false));  // title 1, chapter 2
        ASSERT_NO_FATAL_FAILURE(Record(StreamOf(pictures, false), true));   // title 2, chapter 1
        ASSERT_NO_FATAL_FAILURE(SetTitlePictures(1, 5, 3));               // title 2: 1280 x 720
        m_seq = new Seq(this, &IndexMachine::FilterCallback, kBase, 0xF0000000);
        m_seq->SetSequenceCallback(&IndexMachine::SequenceCallback, this);
        m_seq->SetMediaInstance(nullptr, dfs, nullptr);
        m_seq->SetHdAvcIfo(database);
        m_seq->SetMemoryTable(m_memory->table);
        Command(Seq::CMD_ENTER_PB_STANDBY);
        Decoder(3, 0);  // the enter's answer
        EXPECT_EQ(m_seq->GetState(), Seq::STATE_IDLE);
        m_notes.clear();
    }
    void TearDown() override {
        delete m_seq;
        m_seq = nullptr;
        IndexCard::TearDown();
    }
    // The filters' own answers are dropped: the test speaks for them. The reader's and the
    // demultiplexer's own are counted: they work on their own threads, so the test hands in a
    // good answer of theirs only after the filter gave it itself (each PictureSizeOf then finds
    // the database free, as it does behind a real read end; no run, stop or restart is sent
    // while the demultiplexer still moves the reader's stream areas). A demultiplexer's end and
    // its error are one count: either ends its transfer, and the test may hand in the other.
    static UInt32 Key(UInt32 owner, UInt32 type) {
        if (owner == Seq::kOwnerDemux && type == 7) type = 6;
        return owner << 16 | type;
    }
    static UInt32 FilterCallback(UInt32 owner, UInt32 type, const void*, UInt32, bool, void* user) {
        auto* self = static_cast<IndexMachine*>(user);
        if (owner == kBase + Seq::kOwnerReader || owner == kBase + Seq::kOwnerDemux) {
            std::lock_guard<sys::Mutex> hold(self->m_ownLock);
            ++self->m_own[Key(owner - kBase, type)];
        }
        return 1;
    }
    // The filter's own answer of `type` has come as often as the test has handed it in.
    bool Gave(UInt32 owner, UInt32 type) {
        const UInt32 key = Key(owner, type);
        const UInt32 n = ++m_handed[key];
        for (int i = 0; i < 5000; ++i) {
            {
                std::lock_guard<sys::Mutex> hold(m_ownLock);
                if (m_own[key] >= n) return true;
            }
            sys::sleep_ns(1000000);
        }
        return false;
    }
    static UInt32 SequenceCallback(UInt32 id, void* data, UInt32 size, UInt32, void* user) {
        auto* self = static_cast<IndexMachine*>(user);
        UInt32 code = 0;
        if (data != nullptr && size >= 4) std::memcpy(&code, data, 4);
        self->m_notes.push_back({id, code});
        if (id == 3) {
            EXPECT_EQ(size, 100u);
        }
        return 0;
    }
    void Command(UInt32 id) { m_seq->TakeEvent(false, id, 0, 0, nullptr, 0); }
    void Callback(UInt32 owner, UInt32 type, UInt32 code, UInt32 w1 = 0, UInt32 w2 = 0) {
        UInt32 data[3] = {code, w1, w2};
        m_seq->TakeEvent(true, 0, kBase + owner, type, data, sizeof data);
    }
    void Reader(UInt32 type, UInt32 code) {
        if (code == 0) {
            EXPECT_TRUE(Gave(Seq::kOwnerReader, type)) << "the reader's own answer 0x" << std::hex << type;
        }
        Callback(Seq::kOwnerReader, type, code);
    }
    void ReadEnd() { Reader(0x2002, 0); }
    // A good answer after the demultiplexer's own; an error in place of its end of the content
    // after that end (its transfer is over, as it is behind a real error).
    void Demux(UInt32 type, UInt32 code) {
        if (code == 0 || type == 7) {
            EXPECT_TRUE(Gave(Seq::kOwnerDemux, type)) << "the demultiplexer's own answer " << type;
        }
        Callback(Seq::kOwnerDemux, type, code);
    }
    void Decoder(UInt32 type, UInt32 code, UInt32 next = 0) { Callback(Seq::kOwnerDecoder, type, code, next); }
    void Flush() { Callback(Seq::kOwnerEtc, 6, 0); }

    void Start(UInt32 n) {
        std::vector<MPR::EntryId> entries(n, MPR::EntryId{});
        for (UInt32 i = 0; i < n; ++i) {
            entries[i].groupId = 1;
            entries[i].contentId = 1 + i % 2;
        }
        Start(entries);
    }
    void Start(const std::vector<MPR::EntryId>& entries) {
        m_list.assign(entries.size(), IndexPlayer::IndexPbStartParam{});
        for (size_t i = 0; i < entries.size(); ++i) {
            m_list[i].entryId = entries[i];
            m_list[i].btimeOffset = 1;
        }
        m_seq->SetIndexPbStartParam(m_list.data(), static_cast<UInt32>(m_list.size()), nullptr);
        Command(Seq::CMD_INDEX_PB_START);
    }
    // Ready and Run of the reader: the run starts.
    void Begin() {
        Reader(0x1001, 0);
        Reader(0x1003, 0);
        ASSERT_EQ(m_seq->GetStateSub(), Seq::STATE_SUB_RUNNING);
    }
    // One content read (after the first, its pause and pause-release first).
    void Read(bool first) {
        if (!first) {
            Reader(0x1005, 0);
            Reader(0x1006, 0);
        }
        ReadEnd();
    }
    // The three stop answers.
    void Stopped() {
        Reader(0x1004, 0);
        Demux(5, 0);
        Decoder(12, 0);
    }
    // Contents first..last (all read, demultiplexed, decoded and flushed in step).
    void PlayInStep(UInt32 first, UInt32 last) {
        for (UInt32 k = first; k <= last; ++k) {
            Read(k == first);
            Demux(4, 0);
            Demux(6, 0);
            if (k == first) {
                Decoder(4, 0);
                Decoder(14, 0);  // displayed
            } else {
                Decoder(7, 0);   // next thumbnail
                Decoder(17, 0);  // its PI consumed
            }
            Flush();
        }
    }
    std::vector<Note> Notes(UInt32 id) const {
        std::vector<Note> v;
        for (const Note& n : m_notes)
            if (n.id == id) v.push_back(n);
        return v;
    }
    std::vector<UInt32> Codes() const {
        std::vector<UInt32> v;
        for (const Note& n : m_notes) v.push_back(n.id == 3 ? n.code : 0xE0000000u | n.code);
        return v;
    }
    static UInt32 End(UInt32 code) { return 0xE0000000u | code; }

    std::unique_ptr<Memory> m_memory;
    Seq* m_seq = nullptr;
    std::vector<Note> m_notes;
    std::vector<IndexPlayer::IndexPbStartParam> m_list;
    sys::Mutex m_ownLock;
    std::map<UInt32, UInt32> m_own, m_handed;  // the filters' answers by Key: their own, handed in
};

TEST_F(IndexMachine, AListPlaysInStepAndEndsWithZero) {
    Start(3);
    Begin();
    PlayInStep(1, 3);
    EXPECT_EQ(m_seq->GetStateSub(), Seq::STATE_SUB_WAIT_STOP) << "drained: the three stops are sent";
    Stopped();
    EXPECT_EQ(Codes(), (std::vector<UInt32>{0, 0, 0, End(0)}));
    EXPECT_EQ(m_seq->GetState(), Seq::STATE_IDLE);
}

// A content chosen by its face: at its read end the reader's face information is asked for
// and printed on the information channel (this card's recordings carry none: all zero).
TEST_F(IndexMachine, AContentChosenByFacePrintsTheFaceInformationAtItsReadEnd) {
    m_list.assign(1, IndexPlayer::IndexPbStartParam{});
    m_list[0].entryId.groupId = 1;
    m_list[0].entryId.contentId = 1;
    m_list[0].btimeOffset = 0;
    m_list[0].faceId = 1;
    m_seq->SetIndexPbStartParam(m_list.data(), 1, nullptr);
    Command(Seq::CMD_INDEX_PB_START);
    Callback(Seq::kOwnerReader, 0x1001, 0);
    Callback(Seq::kOwnerReader, 0x1003, 0);
    ASSERT_EQ(m_seq->GetStateSub(), Seq::STATE_SUB_RUNNING);
    sys::sleep_ns(int64_t{200} * 1000 * 1000);  // the reader is done with its own answers
    const bool saved = PlayerMcmd::InfMsgFlag;
    PlayerMcmd::InfMsgFlag = true;
    // The card keeps the console's lines back: its capture is taken over for the read end and
    // then handed back with all it had.
    std::fflush(stdout);
    const std::string before = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    Callback(Seq::kOwnerReader, 0x2002, 0);
    std::fflush(stdout);
    const std::string said = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    std::fputs((before + said).c_str(), stdout);
    PlayerMcmd::InfMsgFlag = saved;
    EXPECT_NE(said.find("[PlayHSIndex] : pHdAvcReader->GetFaceInfo\r\n[PlayHSIndex] : caoInfo\r\n"
                        "[PlayHSIndex] :   - fbasic_info\r\n[PlayHSIndex] :     - y [0]\r\n"
                        "[PlayHSIndex] :     - x [0]\r\n[PlayHSIndex] :     - height [0]\r\n"
                        "[PlayHSIndex] :     - width [0]\r\n[PlayHSIndex] : resolutionH [0]\r\n"
                        "[PlayHSIndex] : resolutionV [0]\r\n"),
              std::string::npos)
        << said;
    Demux(4, 0);
    // This card's recordings carry no face: the reader's own Ready failed and it read nothing,
    // so the demultiplexer has no end of its own to give.
    Callback(Seq::kOwnerDemux, 6, 0);
    Decoder(4, 0);
    Decoder(14, 0);
    Flush();
    Stopped();
    ASSERT_FALSE(m_notes.empty());
    EXPECT_EQ(m_notes.back().id, 2u) << "the playback ends";
}

TEST_F(IndexMachine, AnEmptyListAndAStartOutsideIdleAreRefused) {
    Start(0);
    EXPECT_EQ(Codes(), (std::vector<UInt32>{End(0x1C000015)}));
    EXPECT_EQ(m_seq->GetState(), Seq::STATE_IDLE);
    m_notes.clear();
    Start(2);
    Begin();
    Start(1);  // during the playback
    EXPECT_EQ(Codes(), (std::vector<UInt32>{End(0x1C000010)}));
    EXPECT_EQ(m_seq->GetStateSub(), Seq::STATE_SUB_RUNNING) << "the running playback is not disturbed";
    m_notes.clear();
    PlayInStep(1, 2);
    Stopped();
    EXPECT_EQ(Codes(), (std::vector<UInt32>{0, 0, End(0)}));
    // A callback of a foreign owner: event 1, only logged.
    UInt32 data[1] = {0};
    m_seq->TakeEvent(true, 0, 0x20000001, 0x1001, data, 4);
    EXPECT_EQ(m_seq->GetState(), Seq::STATE_IDLE);
    EXPECT_EQ(m_notes.size(), 3u);
}

TEST_F(IndexMachine, CancelsEndWithTheCancelCode) {
    // While waiting for the Ready, the Ready good: the reader is cancelled, nothing reported.
    Start(3);
    m_seq->SetCancelFlag(true);
    Command(Seq::CMD_CANCEL_INDEX_PB_START);
    Reader(0x1001, 0);
    EXPECT_EQ(m_seq->GetStateSub(), Seq::STATE_SUB_WAIT_STOP);
    Reader(0x1002, 0);
    EXPECT_EQ(Codes(), (std::vector<UInt32>{End(0x1C000004)}));
    // The Ready failed with contents left: that content with its error, then the end. The
    // failure is handed in after the reader's own Ready, as a reader's failed Ready comes
    // when its Ready is over: a reader still at the Ready holds the content's attribute, and
    // the next start's is refused ("SetReadAttribute() is rejected"), so that its run reads
    // nothing and the demultiplexer never reaches the content's end.
    m_notes.clear();
    m_seq->ClearCancelFlag();
    Start(3);
    m_seq->SetCancelFlag(true);
    EXPECT_TRUE(Gave(Seq::kOwnerReader, 0x1001)) << "the reader's own Ready";
    Callback(Seq::kOwnerReader, 0x1001, 0x12345678);
    EXPECT_EQ(Codes(), (std::vector<UInt32>{0x1C00001A, End(0x1C000004)}));
    // While running: the lines are stopped, the run drains and stops.
    m_notes.clear();
    m_seq->ClearCancelFlag();
    Start(3);
    Begin();
    Read(true);
    m_seq->SetCancelFlag(true);
    Command(Seq::CMD_CANCEL_INDEX_PB_START);
    EXPECT_EQ(m_seq->GetStateSub(), Seq::STATE_SUB_RUNNING_CANCEL);
    Demux(4, 0);
    Reader(0x1005, 0);  // the pause it had asked for
    Demux(6, 0);
    EXPECT_EQ(m_seq->GetStateSub(), Seq::STATE_SUB_WAIT_STOP);
    Stopped();
    EXPECT_EQ(Codes(), (std::vector<UInt32>{End(0x1C000004)}));
    EXPECT_EQ(m_seq->GetState(), Seq::STATE_IDLE);
}

// A fatal Ready (0x6B00000B converts to 0x1C000033): each remaining content with 0x1C00001A,
// then the end with 0x1C000033; thirty-two contents and the end fit in one event.
// The codec refusing the decoder's close or open gives no completion: the exit or enter is
// answered at once with the refusal, and the object stays where it was.
TEST_F(IndexMachine, ADecoderExitOrEnterTheCodecRefusesIsAnsweredAtOnce) {
    sim::avcodec_fault_refuse(avcodec::kDecClose);
    Command(Seq::CMD_EXIT_PB_STANDBY);
    EXPECT_EQ(Codes(), (std::vector<UInt32>{End(0x1C00001A)}));
    EXPECT_EQ(m_seq->GetState(), Seq::STATE_IDLE) << "the decoder is still entered";
    m_notes.clear();
    Command(Seq::CMD_EXIT_PB_STANDBY);
    Decoder(13, 0);
    EXPECT_EQ(m_seq->GetState(), Seq::STATE_INIT);

    m_notes.clear();
    sim::avcodec_fault_refuse(avcodec::kDecOpen);
    Command(Seq::CMD_ENTER_PB_STANDBY);
    EXPECT_EQ(Codes(), (std::vector<UInt32>{End(0x1C00001A)}));
    EXPECT_EQ(m_seq->GetState(), Seq::STATE_INIT);
    Decoder(3, 0);  // an enter answer nobody waits for any more
    EXPECT_EQ(m_seq->GetState(), Seq::STATE_INIT);
    EXPECT_EQ(m_notes.size(), 1u);
    m_notes.clear();
    Command(Seq::CMD_ENTER_PB_STANDBY);
    Decoder(3, 0);
    EXPECT_EQ(Codes(), (std::vector<UInt32>{End(0)}));
    EXPECT_EQ(m_seq->GetState(), Seq::STATE_IDLE);
}

// A decoder stop the codec refuses gives no stop answer: the run ends on the reader's and
// the demultiplexer's.
TEST_F(IndexMachine, ADecoderStopTheCodecRefusesIsNotWaitedFor) {
    Start(3);
    Begin();
    sim::avcodec_fault_refuse(avcodec::kDecStop);
    PlayInStep(1, 3);
    ASSERT_EQ(m_seq->GetStateSub(), Seq::STATE_SUB_WAIT_STOP);
    Reader(0x1004, 0);
    Demux(5, 0);
    EXPECT_EQ(Codes(), (std::vector<UInt32>{0, 0, 0, End(0)}));
    EXPECT_EQ(m_seq->GetState(), Seq::STATE_IDLE);
    // The codec's decoder still runs after the refusal: stopped here, so that the next case
    // finds it as every case leaves it.
    ASSERT_NE(MovieDecoderIf::GetInstance(), nullptr);
    EXPECT_EQ(MovieDecoderIf::GetInstance()->Control(MovieDecoderIf::CMD_STOP), 0u);
}

TEST_F(IndexMachine, AFatalReadyReportsEveryContentLeftThenTheFatalCode) {
    Start(3);
    Reader(0x1001, 0x6B00000B);
    EXPECT_EQ(Codes(), (std::vector<UInt32>{0x1C00001A, 0x1C00001A, 0x1C00001A, End(0x1C000033)}));
    m_notes.clear();
    Start(32);
    Reader(0x1001, 0x85000002);
    ASSERT_EQ(m_notes.size(), 33u);
    EXPECT_EQ(m_notes.back().id, 2u);
    EXPECT_EQ(m_notes.back().code, 0x1C000033u);
    EXPECT_EQ(m_seq->GetState(), Seq::STATE_IDLE);
}

// The fourth of ten fails in its demultiplexing: the three before it and it are reported,
// the run stops and a new one starts with the fifth; after the tenth the end is 0.
TEST_F(IndexMachine, AFailingContentIsReportedAndTheListRestartsBehindIt) {
    Start(10);
    Begin();
    PlayInStep(1, 3);
    Read(false);
    Demux(4, 0);
    Demux(7, 0x5B000002);  // demux error of the fourth: 0x1C00000F
    Reader(0x1005, 0);
    EXPECT_EQ(m_seq->GetStateSub(), Seq::STATE_SUB_WAIT_STOP_ERROR);
    Stopped();
    EXPECT_EQ(Codes(), (std::vector<UInt32>{0, 0, 0, 0x1C00000F}));
    EXPECT_EQ(m_seq->GetStateSub(), Seq::STATE_SUB_WAIT_READY) << "restarted behind the failed content";
    EXPECT_EQ(m_seq->GetReadPointer(), 4u);
    Begin();
    PlayInStep(5, 10);
    Stopped();
    ASSERT_EQ(m_notes.size(), 11u);
    for (UInt32 i = 4; i < 10; ++i) EXPECT_EQ(m_notes[i].code, 0u) << i;
    EXPECT_EQ(m_notes[10].id, 2u);
    EXPECT_EQ(m_notes[10].code, 0u);
}

TEST_F(IndexMachine, TheLastContentFailingEndsWithThePlaybackFailure) {
    Start(2);
    Begin();
    PlayInStep(1, 1);
    Read(false);
    Demux(4, 0);
    Demux(6, 0);
    Decoder(16, 0x16001001);  // the decoder fails on the second
    Stopped();
    EXPECT_EQ(Codes(), (std::vector<UInt32>{0, 0x1C00001A, End(0x1C00001A)}));
    EXPECT_EQ(m_seq->GetState(), Seq::STATE_IDLE);
}

// The demultiplexer finds the third's stream damaged (an adaptation field as long as the
// packet): that content fails with the playback failure, the run restarts with the fourth.
TEST_F(IndexMachine, ADamagedStreamOnTheThirdOfFiveRestartsFromTheFourth) {
    Start(5);
    Begin();
    PlayInStep(1, 2);
    Read(false);
    Demux(4, 0);
    Demux(7, HdAvcIndexDemultiplexFilter::ER_ADAPTATION_FIELD);
    Reader(0x1005, 0);
    Stopped();
    EXPECT_EQ(Codes(), (std::vector<UInt32>{0, 0, 0x1C00001A}));
    Begin();
    PlayInStep(4, 5);
    Stopped();
    EXPECT_EQ(Codes(), (std::vector<UInt32>{0, 0, 0x1C00001A, 0, 0, End(0)}));
}

// A playback whose caller places the pictures itself: it is told each picture before it is
// decoded next, and each failed content with the start's option words.
class HookedSeq : public Seq {
public:
    using Seq::Seq;
    std::vector<UInt32> requested;  // content ids
    std::vector<std::vector<UInt32>> failed;  // {content id, error, option words}

protected:
    UInt32 OnThumbnailDecodeRequest(const ThumbInfo& e) override {
        requested.push_back(e.param.entryId.contentId);
        return 0;
    }
    UInt32 OnThumbnailError(const ThumbInfo& e, const UInt32* option) override {
        failed.push_back({e.param.entryId.contentId, e.errStat, option[0], option[1]});
        return 0;
    }
};

TEST_F(IndexMachine, TheHooksSeeEachNextPictureAndEachFailedContent) {
    delete m_seq;
    auto* hooked = new HookedSeq(this, &IndexMachine::FilterCallback, kBase, 0xF0000000);
    m_seq = hooked;
    m_seq->SetSequenceCallback(&IndexMachine::SequenceCallback, this);
    m_seq->SetMediaInstance(nullptr, dfs, nullptr);
    m_seq->SetHdAvcIfo(database);
    m_seq->SetMemoryTable(m_memory->table);
    Command(Seq::CMD_ENTER_PB_STANDBY);
    Decoder(3, 0);
    m_notes.clear();
    std::vector<MPR::EntryId> entries(4, MPR::EntryId{});
    for (UInt32 i = 0; i < 4; ++i) {
        entries[i].groupId = 1;
        entries[i].contentId = 1 + i % 2;
    }
    m_list.assign(entries.size(), IndexPlayer::IndexPbStartParam{});
    for (size_t i = 0; i < entries.size(); ++i) {
        m_list[i].entryId = entries[i];
        m_list[i].btimeOffset = 1;
    }
    const UInt32 option[2] = {7, 9};
    m_seq->SetIndexPbStartParam(m_list.data(), static_cast<UInt32>(m_list.size()), option);
    Command(Seq::CMD_INDEX_PB_START);
    Begin();
    PlayInStep(1, 2);
    EXPECT_EQ(hooked->requested, std::vector<UInt32>{2}) << "the first picture runs, the second is asked for";
    EXPECT_TRUE(hooked->failed.empty());
    Read(false);
    Demux(4, 0);
    Demux(7, HdAvcIndexDemultiplexFilter::ER_ADAPTATION_FIELD);
    Reader(0x1005, 0);
    Stopped();
    ASSERT_EQ(hooked->failed.size(), 1u);
    EXPECT_EQ(hooked->failed[0], (std::vector<UInt32>{1, 0x1C00001A, 7, 9})) << "the third content, with the words";
    Begin();
    PlayInStep(4, 4);
    Stopped();
    EXPECT_EQ(Codes(), (std::vector<UInt32>{0, 0, 0x1C00001A, 0, End(0)}));
    EXPECT_EQ(hooked->failed.size(), 1u) << "good contents are not reported to the hook";
}

// DISPLAYED before the first DemuxEnd waits for it; a second content demultiplexed before the
// first is shown gets its next thumbnail at the display; thumbnails done out of order are
// issued in order.
TEST_F(IndexMachine, EarlyDisplaysAreHeldAndThumbnailsAreIssuedInOrder) {
    Start(3);
    Begin();
    Read(true);
    Demux(4, 0);
    Decoder(14, 0);  // before the DemuxEnd
    EXPECT_TRUE(m_notes.empty());
    Demux(6, 0);     // the held display is taken now: the flush goes out
    Read(false);
    Demux(6, 0);
    Read(false);
    Demux(6, 0);
    Decoder(7, 0);   // second shown
    Decoder(17, 0);
    Decoder(7, 0);   // third shown
    Decoder(17, 0);
    EXPECT_TRUE(m_notes.empty()) << "nothing flushed yet";
    Flush();
    EXPECT_EQ(Codes(), (std::vector<UInt32>{0}));
    Flush();
    Flush();
    EXPECT_EQ(Codes(), (std::vector<UInt32>{0, 0, 0}));
    Stopped();
    EXPECT_EQ(Codes(), (std::vector<UInt32>{0, 0, 0, End(0)}));

    // The second fails at its read while the first is still being decoded: its report waits
    // for the first.
    m_notes.clear();
    Start(2);
    Begin();
    Read(true);
    Demux(4, 0);
    Reader(0x1005, 0);
    Reader(0x1006, 0);
    Reader(0x2001, 0x6B000004);  // the second's read fails: complete, but behind the first
    EXPECT_TRUE(m_notes.empty());
    Demux(6, 0);
    Decoder(4, 0);
    Decoder(14, 0);
    Flush();
    EXPECT_EQ(Codes(), (std::vector<UInt32>{0, 0x1C00001A}));
    Stopped();
    EXPECT_EQ(Codes(), (std::vector<UInt32>{0, 0x1C00001A, End(0x1C00001A)}));
}

// A medium whose playback type has no graph: the start ends at once with 0x1C000003 and the
// object is idle again (it would otherwise wait for a Ready that never comes).
TEST_F(IndexMachine, AStartWithoutAGraphEndsAtOnce) {
    m_seq->SetPbAppType(7);
    Start(2);
    EXPECT_EQ(Codes(), (std::vector<UInt32>{End(0x1C000003)}));
    EXPECT_EQ(m_seq->GetState(), Seq::STATE_IDLE);
}

// A content of a title of another picture size (the database's) ends the run before it; the
// next run's first PI makes the decoder ask for a new enter, which comes before the decoder's
// run.
TEST_F(IndexMachine, AnotherPictureSizeEntersTheDecoderAgain) {
    Start({{0, 1, 1}, {0, 2, 1}});
    Begin();
    ReadEnd();
    Demux(4, 0);
    Reader(0x1005, 0);
    Reader(0x1006, 0);
    ReadEnd();  // title 2's size: reading ends before it
    Demux(6, 0);
    Decoder(4, 0);
    Decoder(14, 0);
    Flush();
    Stopped();
    EXPECT_EQ(Codes(), (std::vector<UInt32>{0})) << "the run ended; the second is not reported yet";
    EXPECT_EQ(m_seq->GetStateSub(), Seq::STATE_SUB_WAIT_READY);
    Begin();
    ReadEnd();
    Decoder(19, 0, MovieDecoderIf::CMD_EXIT);  // the first PI: another size
    Demux(4, 0);
    Demux(6, 0);
    const UInt32 exits = m_seq->GetDecoderExitCount();
    Decoder(13, 0);  // exited
    EXPECT_EQ(m_seq->GetDecoderExitCount(), exits + 1);
    Decoder(3, 0);   // entered again
    Decoder(4, 0);
    Decoder(14, 0);
    Flush();
    Stopped();
    EXPECT_EQ(Codes(), (std::vector<UInt32>{0, 0, End(0)}));
}

// ---- through the index player on the simulated codec, from a card's AVCHD database ------------

class IndexPlayback : public indexcard::IndexCard {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartIndexCard("index-playback"));
        m_memory = std::make_unique<Memory>();  // in this machine's RAM
        ASSERT_NO_FATAL_FAILURE(SetCache(m_memory->table[11]));
    }
    static UInt32 Heard(UInt32, UInt32 id, void* data, UInt32 size, void* self) {
        auto* t = static_cast<IndexPlayback*>(self);
        Note n{id, 0};
        if (data != nullptr && size >= 4) std::memcpy(&n.code, data, 4);
        std::lock_guard<sys::Mutex> hold(t->m_lock);
        t->m_notes.push_back(n);
        if (id == 3 && size >= sizeof(PlayHSIndex::MovieThumbnailDecodedInfo)) {
            PlayHSIndex::MovieThumbnailDecodedInfo info{};
            std::memcpy(&info, data, sizeof info);
            t->m_sizes.push_back({static_cast<UInt32>(info.xSize), static_cast<UInt32>(info.ySize)});
        }
        return 0;
    }
    bool WaitFor(UInt32 id) {
        for (int i = 0; i < 20000; ++i) {
            {
                std::lock_guard<sys::Mutex> hold(m_lock);
                for (const Note& n : m_notes)
                    if (n.id == id) return true;
            }
            sys::sleep_ns(1000000);
        }
        return false;
    }

    std::unique_ptr<Memory> m_memory;
    sys::Mutex m_lock;
    std::vector<Note> m_notes;
    std::vector<std::pair<UInt32, UInt32>> m_sizes;
};

// Three contents of the card, the third in a title of another picture size, and in a second
// list a content whose stream is damaged in place of the second: every content in list order,
// the picture sizes the titles' attributes, the decoder left and entered again for the third;
// the good thumbnail's picture in its 160 x 120 area; the damaged one fails alone.
TEST_F(IndexPlayback, ContentsArePlayedInListOrderOnTheSimulatedCodec) {
    const std::vector<Bytes> a = PicturesOf(m_dir, "testsrc2", "1440x1080");
    const std::vector<Bytes> b = PicturesOf(m_dir, "mandelbrot", "1440x1080");
    const std::vector<Bytes> c = PicturesOf(m_dir, "testsrc", "1280x720");
    ASSERT_FALSE(a.empty() || b.empty() || c.empty());
    ASSERT_NO_FATAL_FAILURE(Record(StreamOf(a, false), false));  // title 1, chapter 1
    ASSERT_NO_FATAL_FAILURE(Record(StreamOf(b, false), false));  // title 1, chapter 2
    ASSERT_NO_FATAL_FAILURE(Record(StreamOf(c, false), true));   // title 2, chapter 1
    ASSERT_NO_FATAL_FAILURE(Record(StreamOf(c, true), false));   // title 2, chapter 2: damaged
    ASSERT_NO_FATAL_FAILURE(SetTitlePictures(1, 5, 3));  // title 2: 1280 x 720
    const pub_EntryId::EntryId third{0, 2, 1};
    UInt16 width = 0, height = 0;
    ASSERT_EQ(database->GetChapterVideoResolution(&third, &width, &height), 0u);
    ASSERT_EQ(width, 1280);
    {
        IndexPlayerIf face;
        face.SetCallback(IndexPlayerIf::kUserValue, &IndexPlayback::Heard, this);
        face.SetMMgrInfo(0, nullptr, 3);
        face.SetMediaInstance(dfs, nullptr);
        face.SetHdAvcIfo(database);
        face.SetMemoryTable(m_memory->table);
        ASSERT_EQ(face.EnterPbStandby(), 0u);
        ASSERT_TRUE(WaitFor(0));
        const MPR::EntryId e[3] = {{0, 1, 1}, {0, 1, 2}, {0, 2, 1}};
        const UInt64 offsets[3] = {90000 + 1000, 0, 0};  // the first from its second entry point
        constexpr UInt32 kArea = 0x17000000;
        std::memset(hw::ram_ptr(kArea, PlayHSIndex::kAreaBytes), 0, PlayHSIndex::kAreaBytes);
        const IndexPlayer::AreaInfo areas[3] = {{kArea, 160, 120}, {0, 0, 0}, {0, 0, 0}};
        ASSERT_EQ(face.SetIndexPbStartParamListForTimeOffsetOnMemory(e, offsets, areas, 3, nullptr), 0u);
        const UInt32 shownBefore = sim::avcodec_shown().pictures;
        ASSERT_EQ(face.IndexPbStart(), 0u);
        ASSERT_TRUE(WaitFor(2));
        EXPECT_EQ(sim::avcodec_shown().pictures - shownBefore, 3u) << "one picture a content";
        PlayHSIndex* seq = face.Player().GetIndexSequence();
        ASSERT_NE(seq->GetReader(), nullptr) << "the medium's database: the AVCHD index reader";
        // Entered first for 1920 x 1080 (no picture known yet): left and entered again for the
        // first content's size, then for the third's.
        EXPECT_EQ(seq->GetDecoderExitCount(), 2u);
        EXPECT_EQ(seq->GetDecoderEnterCount(), 3u);
        const UInt8* area = static_cast<const UInt8*>(hw::ram_ptr(kArea, PlayHSIndex::kAreaBytes));
        EXPECT_NE(std::count(area, area + PlayHSIndex::kAreaBytes, 0), PlayHSIndex::kAreaBytes)
            << "the good thumbnail's picture is in its area";

        const MPR::EntryId damaged[3] = {{0, 1, 1}, {0, 2, 2}, {0, 2, 1}};
        ASSERT_EQ(face.SetIndexPbStartParamListForTimeOffsetOnMemory(damaged, offsets, areas, 3, nullptr), 0u);
        {
            std::lock_guard<sys::Mutex> hold(m_lock);
            m_notes.clear();
        }
        ASSERT_EQ(face.IndexPbStart(), 0u);
        ASSERT_TRUE(WaitFor(2));
        ASSERT_EQ(face.ExitPbStandby(), 0u);
        ASSERT_TRUE(WaitFor(1));
    }
    std::vector<std::pair<UInt32, UInt32>> got;
    for (const Note& n : m_notes) got.push_back({n.id, n.code});
    const std::vector<std::pair<UInt32, UInt32>> expected = {{3, 0}, {3, 0x1C00001A}, {3, 0}, {2, 0}, {1, 0}};
    EXPECT_EQ(got, expected);
    ASSERT_GE(m_sizes.size(), 3u);
    EXPECT_EQ(m_sizes[0], (std::pair<UInt32, UInt32>{1440, 1080}));
    EXPECT_EQ(m_sizes[1], (std::pair<UInt32, UInt32>{1440, 1080}));
    EXPECT_EQ(m_sizes[2], (std::pair<UInt32, UInt32>{1280, 720}));
}

}  // namespace play_hs_index_test
