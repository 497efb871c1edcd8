// The codec driver interface over the simulated "/dev/avcodec": blocks as the device reads
// them, completions routed to owners with converted codes, missing owners and illegal
// factors, the send log's data copies, and clearing an owner while it is being called.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mpr/codec/codec_device.h"
#include "mpr/codec/codec_drv.h"
#include "mpr/codec/codec_mon_lib.h"
#include "mpr/memlib/mem_info.h"
#include "platform/hw/hw.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/avcodec/avcodec.h"
#include "sim/testkit/testkit.h"

namespace codec_drv_test {

constexpr UInt32 kPayloadPhys = 0x16000000;
constexpr UInt32 kPayloadSize = 4096;
constexpr int64_t kMs = 1000 * 1000;

// Records what the completion thread hands over; the test waits on machine time.
class RecordingOwner : public CodecDrvOwner {
public:
    struct Event {
        UInt32 factor, result;
    };
    void CodecEvent(UInt32 factor, UInt32 result) override {
        m_mutex.lock();
        m_events.push_back({factor, result});
        m_cond.broadcast();
        m_mutex.unlock();
    }
    // Waits for the n-th event (1-based); false when it did not come within a second.
    bool WaitFor(size_t n) {
        int64_t deadline = sys::monotonic_ns() + 1000 * kMs;
        m_mutex.lock();
        while (m_events.size() < n && m_cond.wait_until_monotonic(m_mutex, deadline)) {
        }
        bool ok = m_events.size() >= n;
        m_mutex.unlock();
        return ok;
    }
    std::vector<Event> Events() {
        m_mutex.lock();
        std::vector<Event> copy = m_events;
        m_mutex.unlock();
        return copy;
    }

private:
    sys::Mutex m_mutex;
    sys::CondVar m_cond;
    std::vector<Event> m_events;
};

class CodecDrvTest : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("codec-drv");
        MemInfo::m_fixedArea[7] = MemAreaInfo{hw::ram_ptr(kPayloadPhys, kPayloadSize), kPayloadPhys, kPayloadSize, 0,
                                              0};
        MemInfo::m_fixedArea[7].offset = static_cast<Int64>(reinterpret_cast<uintptr_t>(MemInfo::m_fixedArea[7].logical)) -
                                         kPayloadPhys;
    }
    void TearDown() override {
        CodecDrv::Close();
        MemInfo::m_fixedArea[7] = MemAreaInfo{};
    }
    void OpenWithDecoder() {
        CodecDrv::Open();
        ASSERT_EQ(CodecDrv::GetErrCd(), 0u);
        CodecDrv::SetMovieDecoderOwner(&m_decoder);
    }
    // Raises a decoder notice behind what was queued and waits until the decoder has it:
    // everything queued before has been handled then.
    void Drain() {
        size_t n = m_decoder.Events().size() + 1;
        sim::avcodec_raise(codec::HIDE_TO_SHOW);
        ASSERT_TRUE(m_decoder.WaitFor(n));
    }

    sys::AttachThread m_attached;
    RecordingOwner m_decoder;
};

TEST_F(CodecDrvTest, BlocksReachTheDeviceAsLaidOut) {
    OpenWithDecoder();
    DecPicSizeParam size{1920, 1080, 1, 4};
    ASSERT_EQ(CodecDrv::DecSetPicSize(&size), 0u);

    DecOpenParam open{};
    open.videoEsAddr = 0x16100000;
    open.videoEsSize = 0x200000;
    open.videoPiAddr = 0x16300000;
    open.videoPiCount = 64;
    open.hostStatusAddr = 0x16310000;
    open.decoderStatusAddr = 0x16311000;
    open.vmuteY = 0x10;
    open.vmuteCr = 0x80;
    open.vmuteCb = 0x81;
    ASSERT_EQ(CodecDrv::DecOpen(&open), 0u);

    // The two index words are given by role; the block has the codec's write index at 40.
    StillBufConfigParam still{};
    still.bufferKind = 2;
    still.infoTableCount = 8;
    still.codecWriteIndexAddr = 0x16400000;
    still.hostReadIndexAddr = 0x16400004;
    ASSERT_EQ(CodecDrv::StillBufConfig(&still), 0u);
    UInt8 stop = 0x5A;
    ASSERT_EQ(CodecDrv::DecStop(&stop), 0u);

    std::vector<sim::AvcodecCommand> sent = sim::avcodec_commands();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].request, avcodec::kDecSetPicSize);
    EXPECT_EQ(sent[0].block, (std::vector<uint8_t>{0x80, 0x07, 0x38, 0x04, 1, 4}));

    ASSERT_EQ(sent[1].block.size(), sizeof(avcodec::DecOpenBlock));
    avcodec::DecOpenBlock b;
    std::memcpy(&b, sent[1].block.data(), sizeof b);
    EXPECT_EQ(b.videoPiAddr, 0x16300000u);
    EXPECT_EQ(b.videoPiCount, 64u);
    EXPECT_EQ(b.hostStatusAddr, 0x16310000u);
    EXPECT_EQ(b.decoderStatusAddr, 0x16311000u);
    EXPECT_EQ(b.vmuteY, 0x10);
    EXPECT_EQ(b.vmuteCb, 0x81);  // the device takes Y, Cb, Cr
    EXPECT_EQ(b.vmuteCr, 0x80);

    ASSERT_EQ(sent[2].block.size(), 52u);
    EXPECT_EQ(sent[2].bufferKind, 2);
    EXPECT_EQ(std::memcmp(sent[2].block.data(), "0200", 4), 0);
    UInt32 word40 = 0, word44 = 0;
    std::memcpy(&word40, sent[2].block.data() + 40, 4);
    std::memcpy(&word44, sent[2].block.data() + 44, 4);
    EXPECT_EQ(word40, 0x16400000u);
    EXPECT_EQ(word44, 0x16400004u);

    // A command without a block sends length 0 (the larger block stays in the area).
    EXPECT_TRUE(sent[3].block.empty());
    EXPECT_EQ(static_cast<const UInt8*>(MemInfo::m_fixedArea[7].logical)[0], 0x30);

    // The send log keeps three copies: the oldest entry with one has lost it.
    const CodecLog* log = CodecDrv::GetSendLog();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->GetEntry(0)->dataSlot, -1);
    EXPECT_GE(log->GetEntry(3)->dataSlot, 0);
    EXPECT_EQ(log->GetSlot(static_cast<UInt32>(log->GetEntry(3)->dataSlot))->data[0], 0x5A);
    EXPECT_EQ(log->GetSlot(static_cast<UInt32>(log->GetEntry(3)->dataSlot))->length, 1u);
    // The console shows each copy with the monitor's hex dumper, addresses from the copy's start.
    testing::internal::CaptureStdout();
    log->Print();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("*** Codec Log [ ipcm Send ] ***"), std::string::npos) << printed;
    EXPECT_NE(printed.find("\r\n00000000 : 5A    "), std::string::npos) << printed;
}

TEST_F(CodecDrvTest, CompletionsReachTheOwnerWithConvertedCodes) {
    OpenWithDecoder();
    struct Case {
        UInt32 raw, expected;
    };
    const Case cases[] = {{0, 0}, {0xF1000002, 0x1600F102}, {0xF1000005, 0x50000002}, {0xF3000001, 0x1600F301}};
    DecOpenParam open{};
    size_t n = 0;
    for (const Case& c : cases) {
        sim::avcodec_fault_status(avcodec::kDecOpen, c.raw);
        ASSERT_EQ(CodecDrv::DecOpen(&open), 0u);
        ASSERT_TRUE(m_decoder.WaitFor(++n));
        RecordingOwner::Event e = m_decoder.Events().back();
        EXPECT_EQ(e.factor, codec::DEC_OPEN_COMPLETE);
        EXPECT_EQ(e.result, c.expected) << std::hex << c.raw;
    }
    // A completion that never comes leaves nothing queued and nothing handed over.
    sim::avcodec_fault_drop(avcodec::kDecClose);
    UInt32 scratch = 0;
    ASSERT_EQ(CodecDrv::DecClose(&scratch), 0u);
    Drain();
    EXPECT_EQ(m_decoder.Events().size(), n + 1);
    EXPECT_EQ(m_decoder.Events().back().factor, codec::HIDE_TO_SHOW);
}

TEST_F(CodecDrvTest, MissingOwnersAreReportedTenTimesAndIllegalFactorsLogged) {
    OpenWithDecoder();
    testing::internal::CaptureStdout();
    // Encoder-group factors with no encoder owner: reported, and no result is fetched.
    for (int i = 0; i < 6; ++i) sim::avcodec_raise(codec::ENC_OPEN_COMPLETE, 0);
    // Factor 7 with no handler: its result is fetched all the same.
    for (int i = 0; i < 6; ++i) sim::avcodec_raise(codec::STILL_RESIZE_ENCODE_COMPLETE, 0);
    sim::avcodec_raise(20);
    sim::avcodec_raise(54);
    Drain();
    std::string out = testing::internal::GetCapturedStdout();
    size_t reports = 0;
    for (size_t at = out.find("CallBack Function not registered"); at != std::string::npos;
         at = out.find("CallBack Function not registered", at + 1)) {
        ++reports;
    }
    EXPECT_EQ(reports, 10u);
    EXPECT_EQ(CodecDrv::GetNoCallbackReports(), 10);
    EXPECT_EQ(sim::avcodec_fetch_count(avcodec::kEncoderResult), 0u);
    EXPECT_EQ(sim::avcodec_fetch_count(avcodec::kStillResult), 6u);
    size_t illegal = 0;
    for (size_t at = out.find("Codec illegal event !!"); at != std::string::npos;
         at = out.find("Codec illegal event !!", at + 1)) {
        ++illegal;
    }
    EXPECT_EQ(illegal, 2u);
}

// The still-resize handler of the media-core library: what it was handed.
sys::Mutex s_resizeMutex;
std::vector<RecordingOwner::Event> s_resized;
void record_resize(UInt32 factor, UInt32 result) {
    s_resizeMutex.lock();
    s_resized.push_back({factor, result});
    s_resizeMutex.unlock();
}

TEST_F(CodecDrvTest, TheResizeHandlerGetsTheConvertedCode) {
    OpenWithDecoder();
    s_resized.clear();
    CodecDrv::SetIntHandler(&record_resize);
    const UInt32 raw[] = {0, 0xF2000001, 0xF1000005};
    testing::internal::CaptureStdout();
    for (UInt32 word : raw) sim::avcodec_raise(codec::STILL_RESIZE_ENCODE_COMPLETE, word);
    Drain();
    std::string out = testing::internal::GetCapturedStdout();
    CodecDrv::ClearIntHandler();
    s_resizeMutex.lock();
    std::vector<RecordingOwner::Event> got = s_resized;
    s_resizeMutex.unlock();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].result, 0u);
    EXPECT_EQ(got[1].result, codec::E_AVCON_STILL_CODEC_EMERGENCY);
    EXPECT_EQ(got[2].result, codec::E_INTERNAL);
    for (const RecordingOwner::Event& e : got) EXPECT_EQ(e.factor, codec::STILL_RESIZE_ENCODE_COMPLETE);
    // A failed completion is announced whatever the trace settings, as every other is.
    size_t errors = 0;
    for (size_t at = out.find("Still Resize Encode complete error!!"); at != std::string::npos;
         at = out.find("Still Resize Encode complete error!!", at + 1)) {
        ++errors;
    }
    EXPECT_EQ(errors, 2u) << out;
}

TEST_F(CodecDrvTest, OpenHandsTheDriverDebugSwitchToTheDevicesMonitor) {
    OpenWithDecoder();
    EXPECT_EQ(sim::avcodec_monitor(), 0) << "the driver's debug trace is off: the monitor too";
    CodecDrv::Close();
    const UInt8 driverFlag = CodecMonLib::m_debugFlag[CodecMonLib::kDriver];
    const bool debugFilter = CodecMonLib::m_filterFlag[CodecMonLib::kFilterDebug];
    CodecMonLib::m_debugFlag[CodecMonLib::kDriver] = 1;
    CodecMonLib::m_filterFlag[CodecMonLib::kFilterDebug] = true;
    testing::internal::CaptureStdout();
    CodecDrv::Open();
    testing::internal::GetCapturedStdout();
    CodecMonLib::m_debugFlag[CodecMonLib::kDriver] = driverFlag;
    CodecMonLib::m_filterFlag[CodecMonLib::kFilterDebug] = debugFilter;
    EXPECT_EQ(CodecDrv::GetErrCd(), 0u);
    EXPECT_EQ(sim::avcodec_monitor(), 1);
}

TEST_F(CodecDrvTest, AFailedOpenMakesEveryCommandReturnTwo) {
    posix::unregister_node("/dev/avcodec");
    CodecDrv::Open();
    EXPECT_EQ(CodecDrv::GetErrCd(), 2u);
    DecPicSizeParam size{1920, 1080, 0, 0};
    EXPECT_EQ(CodecDrv::DecSetPicSize(&size), 2u);
    UInt8 scratch = 0;
    EXPECT_EQ(CodecDrv::EncStop(&scratch), 2u);
    EXPECT_EQ(CodecDrv::GetSendLog(), nullptr);  // nothing was made, nothing logged
    EXPECT_TRUE(sim::avcodec_commands().empty());
}

// An owner whose callback stays busy until the test lets it go.
class SlowOwner : public CodecDrvOwner {
public:
    void CodecEvent(UInt32, UInt32) override {
        m_mutex.lock();
        m_inCallback = true;
        m_cond.broadcast();
        while (!m_release) m_cond.wait(m_mutex);
        m_inCallback = false;
        m_mutex.unlock();
    }
    sys::Mutex m_mutex;
    sys::CondVar m_cond;
    bool m_inCallback = false;
    bool m_release = false;
};

struct ClearRun {
    bool done = false;
};

void* clear_decoder(void* argument) {
    CodecDrv::ClearMovieDecoderOwner();
    static_cast<ClearRun*>(argument)->done = true;
    return nullptr;
}

TEST_F(CodecDrvTest, ClearingAnOwnerWaitsForItsCallbackToReturn) {
    CodecDrv::Open();
    auto* owner = new SlowOwner();
    CodecDrv::SetMovieDecoderOwner(owner);
    sim::avcodec_raise(codec::VIDEO_PI_CONSUMED);
    owner->m_mutex.lock();
    while (!owner->m_inCallback) owner->m_cond.wait(owner->m_mutex);
    owner->m_mutex.unlock();

    ClearRun run;
    sys::ThreadHandle thread = nullptr;
    ASSERT_EQ(sys::thread_create(&thread, sys::ThreadAttr{}, clear_decoder, &run), 0);
    sys::sleep_ns(200 * kMs);
    EXPECT_FALSE(run.done);  // the callback still runs: the owner may not go yet
    owner->m_mutex.lock();
    owner->m_release = true;
    owner->m_cond.broadcast();
    owner->m_mutex.unlock();
    sys::thread_join(thread);
    EXPECT_TRUE(run.done);
    delete owner;  // safe now: nothing is being handed to it
    sim::avcodec_raise(codec::VIDEO_PI_CONSUMED);
    sys::sleep_ns(50 * kMs);
}

}  // namespace codec_drv_test
