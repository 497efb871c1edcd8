// The HDMI bridge over the transmitter and CEC modules and the HDMI driver on the simulated
// cable: a sink plugged and seen, the video output switched on, the TV's keys and standby,
// the shutdown with CEC on, the format answers, and the device trace of single calls.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <map>
#include <vector>

#include "connect/hdmi/hdmi_cec.h"
#include "connect/hdmi/hdmi_tx.h"
#include "connect/hdmibrg/hdmi_bridge.h"
#include "drivers/avlink/avlink.h"
#include "drivers/avlink/cec_internal.h"
#include "drivers/avlink/tests/avlink_fixture.h"
#include "sim/hdmi/edid_gen.h"
#include "sim/testkit/testkit.h"

namespace hdmi_bridge_test {
using namespace avlink_test;

struct Notice {
    int kind;  // 77 detection, 78 standby, 79 keys
    uint32_t w0, w3;
    bool operator==(const Notice& o) const { return kind == o.kind && w0 == o.w0 && w3 == o.w3; }
};
std::ostream& operator<<(std::ostream& os, const Notice& n) {
    return os << "{" << n.kind << ", 0x" << std::hex << n.w0 << ", 0x" << n.w3 << std::dec << "}";
}

// EXTIF as the AV processor would hear it.
struct Extif : Bridge::extif_mgr {
    std::vector<Notice> notices;
    sys::Mutex lock;
    int32_t detect(uint32_t flag) override { return add({77, flag, 0}); }
    int32_t standby() override { return add({78, 0, 0}); }
    int32_t remote(const uint32_t* w) override { return add({79, w[0] & 0x1FFFF, w[3] & 0x3A800}); }
    int32_t add(Notice n) {
        lock.lock();
        notices.push_back(n);
        lock.unlock();
        return 0;
    }
    std::vector<Notice> all() {
        lock.lock();
        auto copy = notices;
        lock.unlock();
        return copy;
    }
    bool wait_for(Notice n, int64_t ms = 3000) {
        int64_t deadline = sys::monotonic_ns() + ms * kMs;
        while (sys::monotonic_ns() < deadline) {
            for (const Notice& seen : all())
                if (seen == n) return true;
            sys::sleep_ns(10 * kMs);
        }
        return false;
    }
};

struct Backup : Bridge::backup_mgr {
    std::map<int, uint32_t> items{{0, 0xFFFF}, {1, 15}, {2, 0}};
    sys::Mutex lock;
    uint32_t get(int i) {
        lock.lock();
        uint32_t v = items[i];
        lock.unlock();
        return v;
    }
    void put(int i, uint32_t v) {
        lock.lock();
        items[i] = v;
        lock.unlock();
    }
    uint16_t read_physical_address() override { return uint16_t(get(0)); }
    uint8_t read_logical_address() override { return uint8_t(get(1)); }
    int32_t write_physical_address(uint16_t a) override { return put(0, a), 0; }
    int32_t write_logical_address(uint8_t a) override { return put(1, a), 0; }
    uint16_t read_polling_cycle() override { return uint16_t(get(2)); }
};

// Completions the bridge calls back, with their result words.
std::vector<uint32_t> g_done;
sys::Mutex g_done_lock;
int32_t completion(const uint8_t* result) {
    uint32_t word = 0;
    std::memcpy(&word, result, sizeof word);
    g_done_lock.lock();
    g_done.push_back(word);
    g_done_lock.unlock();
    return 0;
}
std::vector<uint32_t> done() {
    g_done_lock.lock();
    auto copy = g_done;
    g_done_lock.unlock();
    return copy;
}
bool wait_done(size_t count, int64_t ms = 3000) {
    int64_t deadline = sys::monotonic_ns() + ms * kMs;
    while (done().size() < count && sys::monotonic_ns() < deadline) sys::sleep_ns(10 * kMs);
    return done().size() >= count;
}

std::vector<uint8_t> edid(std::vector<uint8_t> vics, std::vector<sim::hdmi::Timing> timings) {
    sim::hdmi::EdidLayout layout;
    layout.timings = std::move(timings);
    sim::hdmi::CeaBlock cea;
    cea.vics = std::move(vics);
    cea.physical_address = 0x1000;
    layout.cea = {cea};
    return sim::hdmi::make_edid(layout);
}

class HdmiBridge : public Bus {
protected:
    void SetUp() override {
        testkit::fresh_machine(::testing::UnitTest::GetInstance()->current_test_info()->name());
        g_done.clear();
        Bus::SetUp();
        Bridge::install_helpers(&extif_, &backup_);
    }
    void TearDown() override {
        HDMI_BRIDGE_Stop();
        Bridge::install_helpers(nullptr, nullptr);
        Bus::TearDown();
    }
    void start_avlink() override { ASSERT_EQ(klib::insmod(KLIB_MODULE(avlink_drv)), 0); }
    void stop_avlink() override { EXPECT_EQ(klib::rmmod("avlink_drv"), 0); }

    static bool wait_state(uint32_t Bridge::States::*field, uint32_t value, int64_t ms = 3000) {
        int64_t deadline = sys::monotonic_ns() + ms * kMs;
        while (sys::monotonic_ns() < deadline) {
            if (Bridge::states().*field == value) return true;
            sys::sleep_ns(10 * kMs);
        }
        return Bridge::states().*field == value;
    }
    // CEC on, a 1080i sink plugged and sensed: detection 1, the addresses kept.
    void plugged_and_ready(std::vector<uint8_t> sink) {
        const HdmiBridgeStart start{1, 0};
        ASSERT_EQ(HDMI_BRIDGE_Start(&start), 0);
        EXPECT_EQ(HDMI_BRIDGE_Start(&start), 1);  // running already
        ASSERT_TRUE(extif_.wait_for({77, 0, 0}));   // the polling thread's first report
        ASSERT_TRUE(wait_state(&Bridge::States::cec, 2));
        sim::hdmi::sink_plug(sink);
        sim::hdmi::sink_rsen(true);
        ASSERT_TRUE(extif_.wait_for({77, 1, 0}));
        ASSERT_TRUE(wait_state(&Bridge::States::output, 2));
        int64_t deadline = sys::monotonic_ns() + 3000 * kMs;
        while (backup_.get(1) != 4 && sys::monotonic_ns() < deadline) sys::sleep_ns(20 * kMs);
    }

    Extif extif_;
    Backup backup_;
};

TEST_F(HdmiBridge, APluggedSinkIsSeenItsOutputGoesOnAndTheTvsKeysAndStandbyReachTheAvProcessor) {
    plugged_and_ready(edid({5, 4, 3}, {sim::hdmi::timing_1080i60()}));
    EXPECT_EQ(backup_.get(0), 0x1000u);  // the sink's physical address
    EXPECT_EQ(backup_.get(1), 4u);       // the first free playback address

    HdmiBridgeFormat format{};
    EXPECT_EQ(HDMI_BRIDGE_GetVideoFormat(&format), 0);
    EXPECT_EQ(format.format, 12u);  // 1080i of the 60-Hz system
    EXPECT_EQ(format.mode, 2u);

    const HdmiBridgeFormat signal{12, 2};
    const HdmiBridgeSignalReq set{&signal, completion};
    ASSERT_EQ(HDMI_BRIDGE_SetHdmiSignal(&set), 0);
    const HdmiBridgeMuteReq unmute{2, completion};
    ASSERT_EQ(HDMI_BRIDGE_ReqMute(&unmute), 0);
    ASSERT_TRUE(wait_done(2));
    EXPECT_EQ(done(), (std::vector<uint32_t>{0, 0}));
    EXPECT_TRUE(wait_state(&Bridge::States::output, 4));
    EXPECT_EQ(Hdmi::tx::output_mode(), 3u);

    // A key held, then released; Deck Control; the TV's standby.
    sim::hdmi::tv_send({0x04, 0x44, 0x01});
    ASSERT_TRUE(extif_.wait_for({79, 0x8000, 0}));
    sim::hdmi::tv_send({0x04, 0x45});
    ASSERT_TRUE(extif_.wait_for({79, 0, 0}));
    ASSERT_EQ(HDMI_BRIDGE_StartOneTouchPlay(), 0);  // the TV takes deck commands from the active source
    sys::sleep_ns(1000 * kMs);
    sim::hdmi::tv_send({0x04, 0x42, 0x01});  // Deck Control: Skip Forward
    ASSERT_TRUE(extif_.wait_for({79, 0, 0x20000}));
    sim::hdmi::tv_send({0x0F, 0x36});
    ASSERT_TRUE(extif_.wait_for({78, 0, 0}));
    int keys = 0;
    for (const Notice& n : extif_.all()) keys += n.kind == 79 ? 1 : 0;
    EXPECT_EQ(keys, 3);  // a press, its release, the deck's word

    // Shutdown with CEC on: Inactive Source on the line, both powers off, one completion.
    const size_t mark = sim::hdmi::cec_frames().size();
    const HdmiBridgeCompletion shut = completion;
    ASSERT_EQ(HDMI_BRIDGE_ReqShutdown(&shut), 0);
    ASSERT_TRUE(wait_done(3));
    sys::sleep_ns(500 * kMs);
    EXPECT_EQ(done().size(), 3u);
    EXPECT_EQ(done().back(), 0u);
    EXPECT_EQ(Bridge::states().power, 8u);
    EXPECT_EQ(Bridge::states().cec, 1u);
    bool inactive = false;
    auto frames = sim::hdmi::cec_frames();
    for (size_t i = mark; i < frames.size(); ++i)
        inactive = inactive || (!frames[i].from_tv && frames[i].bytes.size() == 4 && frames[i].bytes[1] == 0x9D);
    EXPECT_TRUE(inactive);

    EXPECT_EQ(HDMI_BRIDGE_Stop(), 0);
    EXPECT_EQ(HDMI_BRIDGE_Stop(), 1);
    const HdmiBridgeMuteReq late{2, completion};
    EXPECT_EQ(HDMI_BRIDGE_ReqMute(&late), 1);  // nothing runs
}

// A remote key the bridge has no bit for: the driver passes only the keys of its own table,
// so Right-Up (0x05) on the line comes to nothing; a key notification with such a code (here
// raised as the driver's key model raises its own) is sent as word 0 = 0 and held until the
// release, which the line then brings. A repeat while held sends nothing.
TEST_F(HdmiBridge, AKeyWithoutABitIsSentAsAnEmptyWordAndHeldUntilItsRelease) {
    plugged_and_ready(edid({5, 4, 3}, {sim::hdmi::timing_1080i60()}));
    auto count = [this](int kind) {
        int c = 0;
        for (const Notice& seen : extif_.all()) c += seen.kind == kind ? 1 : 0;
        return c;
    };
    // Frames are taken in order: the standby after the press shows the press was taken.
    sim::hdmi::tv_send({0x04, 0x44, 0x05});
    sim::hdmi::tv_send({0x0F, 0x36});
    ASSERT_TRUE(extif_.wait_for({78, 0, 0}));
    EXPECT_EQ(count(79), 0) << "the driver drops a key outside its table";

    cec_core_on_received(CEC_NOTE_KEY_PRESSED, 0, 0x05);
    ASSERT_TRUE(extif_.wait_for({79, 0, 0}));
    cec_core_on_received(CEC_NOTE_KEY_REPEAT, 0, 0x05);
    sim::hdmi::tv_send({0x0F, 0x36});
    int64_t until = sys::monotonic_ns() + 3000 * kMs;
    while (count(78) < 2 && sys::monotonic_ns() < until) sys::sleep_ns(10 * kMs);
    ASSERT_EQ(count(78), 2);
    EXPECT_EQ(count(79), 1) << "the key held: its repeat sends nothing";

    sim::hdmi::tv_send({0x04, 0x45});  // the release, through the driver's key model
    until = sys::monotonic_ns() + 3000 * kMs;
    while (count(79) < 2 && sys::monotonic_ns() < until) sys::sleep_ns(10 * kMs);
    ASSERT_EQ(count(79), 2);
    EXPECT_EQ(extif_.all().back(), (Notice{79, 0, 0}));
    // Released: the next key is sent with its bit.
    sim::hdmi::tv_send({0x04, 0x44, 0x01});
    ASSERT_TRUE(extif_.wait_for({79, 0x8000, 0}));
    sim::hdmi::tv_send({0x04, 0x45});
    until = sys::monotonic_ns() + 3000 * kMs;
    while (count(79) < 4 && sys::monotonic_ns() < until) sys::sleep_ns(10 * kMs);
    EXPECT_EQ(count(79), 4);
}

TEST_F(HdmiBridge, MuteRequestsWithoutASinkAndTheFormatAnswers) {
    const HdmiBridgeStart start{2, 2};  // CEC off, the 50-Hz formats only
    ASSERT_EQ(HDMI_BRIDGE_Start(&start), 0);
    ASSERT_TRUE(extif_.wait_for({77, 0, 0}));
    const HdmiBridgeMuteReq unmute{2, completion}, mute{1, completion};
    ASSERT_EQ(HDMI_BRIDGE_ReqMute(&unmute), 0);
    ASSERT_EQ(HDMI_BRIDGE_ReqMute(&mute), 0);
    ASSERT_TRUE(wait_done(2));
    EXPECT_EQ(done(), (std::vector<uint32_t>{1, 0}));  // output state 1: unmute fails, mute is done

    // A 576p-only sink under the 50-Hz restriction.
    sim::hdmi::sink_plug(edid({17}, {sim::hdmi::timing_576p50()}));
    sim::hdmi::sink_rsen(true);
    ASSERT_TRUE(extif_.wait_for({77, 1, 0}));
    HdmiBridgeFormat format{};
    HDMI_BRIDGE_GetVideoFormat(&format);
    EXPECT_EQ(format.format, 14u);
    EXPECT_EQ(format.mode, 1u);
    uint32_t dimension = 7;
    EXPECT_EQ(HDMI_BRIDGE_Get3dSupport(&dimension), 0);
    EXPECT_EQ(dimension, 0u);

    // The host's format command 3 overrides whatever the sink says.
    HDMI_BRIDGE_ChangeVideoFormat(nullptr, 38, 0x81A0, 0, 3);
    HDMI_BRIDGE_ChangeVideoFormat(&format, 38, 0x81A0, 0, 4);  // not for us
    int64_t deadline = sys::monotonic_ns() + 2000 * kMs;
    do {
        HDMI_BRIDGE_GetVideoFormat(&format);
        if (format.format == 10) break;
        sys::sleep_ns(20 * kMs);
    } while (sys::monotonic_ns() < deadline);
    EXPECT_EQ(format.format, 10u);
    EXPECT_EQ(format.mode, 1u);

    // Audio mute goes and comes back.
    const HdmiBridgeMuteReq audio{1, completion};
    ASSERT_EQ(HDMI_BRIDGE_ReqAudioMute(&audio), 0);
    ASSERT_TRUE(wait_done(3));
    EXPECT_EQ(done()[2], 0u);
    EXPECT_TRUE(wait_state(&Bridge::States::audio, 3));

    // A sink pulled: detection 0.
    sim::hdmi::sink_unplug();
    auto zeros = [this] {
        int n = 0;
        for (const Notice& seen : extif_.all()) n += seen == Notice{77, 0, 0} ? 1 : 0;
        return n;
    };
    int64_t until = sys::monotonic_ns() + 3000 * kMs;
    while (zeros() < 2 && sys::monotonic_ns() < until) sys::sleep_ns(20 * kMs);
    EXPECT_EQ(zeros(), 2);
    EXPECT_TRUE(wait_state(&Bridge::States::power, 1));

    // The settings store's HDMI-control changes: on (16), then off (1) again.
    uint8_t change[16] = {};
    change[12] = 16;
    EXPECT_EQ(HDMI_BRIDGE_NotifyCtrlHdmiSetting(change), 0);
    EXPECT_TRUE(wait_state(&Bridge::States::cec, 2));
    change[12] = 1;
    EXPECT_EQ(HDMI_BRIDGE_NotifyCtrlHdmiSetting(change), 0);
    EXPECT_TRUE(wait_state(&Bridge::States::cec, 1));
    EXPECT_EQ(HDMI_BRIDGE_NotifyCtrlHdmiSetting(nullptr), -1);

    // No CEC: a shutdown ends with the transmitter's power alone.
    const HdmiBridgeCompletion shut = completion;
    ASSERT_EQ(HDMI_BRIDGE_ReqShutdown(&shut), 0);
    ASSERT_TRUE(wait_done(4)) << Bridge::states().power << " " << Bridge::states().output << " "
                               << Bridge::states().cec;
    EXPECT_EQ(Bridge::states().power, 8u);
}

// ---- single calls of the transmitter and CEC modules, as the device trace records them -----------

using Records = std::vector<std::vector<uint8_t>>;
Records trace_records() {
    Records out;
    for (const auto& r : testkit::blog("/dev/blog_hdmi")) out.push_back(r.bytes);
    return out;
}
// First records of device-trace entries of `kind` on `channel` (operation in the low bits).
std::vector<std::vector<uint8_t>> entries(const Records& records, uint32_t channel, uint32_t kind) {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& r : records)
        if ((r[0] & 0x80) != 0 && ((r[0] >> 4) & 7) == kind && (r[1] & 1) == channel) out.push_back(r);
    return out;
}

struct Heard : Hdmi::tx::listener_type {
    std::vector<Hdmi::event_data> events;
    std::vector<int> oks;
    void notify(int ok, const Hdmi::event_data* e) override {
        events.push_back(*e);
        oks.push_back(ok);
    }
};

// A thread of the event-loop module on which the transmitter's calls run, as on the bridge.
class HdmiModules : public HdmiBridge {
protected:
    void SetUp() override {
        HdmiBridge::SetUp();
        ASSERT_EQ(sthread_init(), 0);
    }
    void TearDown() override {
        sthread_fini();
        HdmiBridge::TearDown();
    }
    // Runs `fn` on a fresh event-loop thread and serves its loop for `ms`.
    static void on_loop(void (*fn)(), int64_t ms = 1000) {
        static void (*s_fn)() = nullptr;
        static int64_t s_ms = 0;
        s_fn = fn;
        s_ms = ms;
        sthread* t = nullptr;
        ASSERT_EQ(sthread_create(&t, [](void*) {
                      sthread_mark_running(sthread_current());
                      s_fn();
                      int64_t end = sys::monotonic_ns() + s_ms * kMs;
                      while (sys::monotonic_ns() < end) sthread_run_once(20);
                  }, STHREAD_JOINABLE, nullptr, "bridge"),
                  0);
        sthread_join(t);
    }
};

Heard g_heard;

TEST_F(HdmiModules, OutputOffSendsOnlyTmdsOffAndDisconnectWritesTheComplementMask) {
    g_heard.events.clear();
    g_heard.oks.clear();
    on_loop([] {
        Hdmi::Shdmi_write_data status{6, "Camera", 0};
        ASSERT_EQ(Hdmi::tx::open(status), 1);
        ASSERT_EQ(Hdmi::tx::connect(&g_heard), 1);
        EXPECT_EQ(Hdmi::tx::connect(&g_heard), 1);  // connected already
        EXPECT_EQ(Hdmi::tx::set_output(0, &g_heard), 1);
        EXPECT_EQ(Hdmi::tx::set_output(0, &g_heard), 0);  // the slot is busy
        EXPECT_EQ(Hdmi::tx::set_3d(8), 1);                 // output off: stored, nothing sent
        EXPECT_EQ(Hdmi::cec::open(Hdmi::cec_device_status{}), 1);
        uint8_t message[17] = {0x40, 0x04};
        EXPECT_EQ(Hdmi::cec::send_message(message, 17), 0);
        EXPECT_EQ(Hdmi::cec::set_power(1, nullptr), 1);
        EXPECT_EQ(Hdmi::cec::get_power_status(), 1u);  // before the driver answered
    });
    ASSERT_EQ(g_heard.events.size(), 1u);
    EXPECT_EQ(g_heard.events[0].kind, 14u);
    EXPECT_EQ(g_heard.events[0].value, 0u);
    on_loop([] {
        EXPECT_EQ(Hdmi::tx::disconnect(&g_heard), 1);
        Hdmi::cec::close();
        EXPECT_EQ(Hdmi::tx::close(), 1);
    }, 100);

    const Records r = trace_records();
    // The transmitter's ioctls of requests: TMDS (4) once, nothing of the 3D mode (12).
    int tmds = 0, dimension = 0, sends = 0;
    for (const auto& e : entries(r, 0, Hdmi::TRACE_ISSUED)) {
        tmds += (e[0] & 0xF) == 4 ? 1 : 0;
        dimension += (e[0] & 0xF) == 12 ? 1 : 0;
    }
    for (const auto& e : entries(r, 1, Hdmi::TRACE_ISSUED)) sends += (e[0] & 0xF) == 5 ? 1 : 0;
    EXPECT_EQ(tmds, 1);
    EXPECT_EQ(dimension, 0);
    EXPECT_EQ(sends, 0);  // 17 bytes: nothing issued
    // Connect ioctls (operation 1): mask 7, then its complement.
    std::vector<std::vector<uint8_t>> masks;
    for (const auto& e : entries(r, 0, Hdmi::TRACE_ISSUED))
        if ((e[0] & 0xF) == 1) masks.push_back({e[2], e[3], e[4], e[5]});
    ASSERT_EQ(masks.size(), 2u);
    EXPECT_EQ(masks[0], (std::vector<uint8_t>{7, 0, 0, 0}));
    EXPECT_EQ(masks[1], (std::vector<uint8_t>{0xF8, 0xFF, 0xFF, 0xFF}));
}

}  // namespace hdmi_bridge_test
