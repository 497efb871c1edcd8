// The CEC side through /dev/cec with avlink_drv loaded, on a line with the simulated TV:
// the logical address taken, One Touch Play, the TV's answers and silences, Feature Abort,
// the remote keys, the send time-out, and the frames as the pin analyser reads them.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "drivers/avlink/avlink.h"
#include "drivers/avlink/cec.h"
#include "drivers/avlink/tests/avlink_fixture.h"
#include "platform/posix/posix.h"

namespace cec_test {
using namespace avlink_test;

// Runs the CEC driver end to end: requests go in through /dev/cec, frames come out on a simulated
// line, and notes come back as three-integer records. The fixture loads the module, opens and
// subscribes one file, and collects what it reads in seen_, where wait_note searches forward from
// checked_ and last looks back from the end. A test marks the line, acts, waits for a note or lets
// virtual time pass, then compares the frames sent since the mark. Most begin with online, which
// takes a logical address.
struct Note {
    int code, first, second;
    bool operator==(const Note& o) const { return code == o.code && first == o.first && second == o.second; }
};
// Lets failed comparisons print a note's three numbers; it has to stand in the namespace of Note
// for the test library to find it.
std::ostream& operator<<(std::ostream& os, const Note& n) { return os << "{" << n.code << ", " << n.first << ", " << n.second << "}"; }
using Bytes = std::vector<uint8_t>;

// Replaces the base fixture's bare host and executor layers with the whole avlink_drv module, on
// top of the same bus.
class CecLine : public Bus {
protected:
    void start_avlink() override {
        ASSERT_EQ(klib::insmod(KLIB_MODULE(avlink_drv)), 0);
        fd_ = posix::open("/dev/cec", O_RDWR);
        ASSERT_GE(fd_, 0);
        // All subscription bits set, so this file hears every kind of note. A client that connects
        // with 0 hears the results of its own requests and no keys or addresses.
        uint32_t all = 0xFFFFFFFFu;
        ASSERT_EQ(record_ioctl(CEC_IOC_CONNECT, &all), 0);
    }
    void stop_avlink() override {
        // fd_ is -1 when the open failed or a test closed it. The file is closed before the module
        // is removed.
        if (fd_ >= 0) {
            // No case here drives the controller into an internal fault.
            drain();
            for (const Note& n : seen_) EXPECT_NE(n.code, CEC_NOTE_FAULT) << n;
            posix::close(fd_);
        }
        EXPECT_EQ(klib::rmmod("avlink_drv"), 0);
    }
    int record_ioctl(unsigned cmd, const void* record) {
        // These requests take the address of a word that itself holds the record's address, hence
        // the extra level; value_ioctl passes the address of the value directly.
        const void* word = record;
        return posix::ioctl(fd_, cmd, &word) < 0 ? -errno : 0;
    }
    int value_ioctl(unsigned cmd, uint32_t value) { return posix::ioctl(fd_, cmd, &value) < 0 ? -errno : 0; }
    int send(const Bytes& frame) {
        cec_frame_record r{};
        // The length is the full size while at most 16 bytes are copied, so the copy stays inside
        // the record for a longer frame.
        r.length = uint8_t(frame.size());
        if (!frame.empty()) std::memcpy(r.frame, frame.data(), std::min<size_t>(frame.size(), 16));
        return record_ioctl(CEC_IOC_SEND, &r);
    }
    void drain() {
        int r[3];
        while (posix::read(fd_, r, sizeof r) == 12) seen_.push_back({r[0], r[1], r[2]});
    }
    // Matches the code and second but not first, which carries the result; tests check that
    // through last. A match uses up all earlier notes too, so notes have to be awaited in the
    // order they arrive: waiting for the later of two makes the earlier one unfindable.
    bool wait_note(int code, int second, int64_t ms = 3000) {
        int64_t deadline = sys::monotonic_ns() + ms * kMs;
        for (;;) {
            drain();
            for (size_t i = checked_; i < seen_.size(); ++i)
                if (seen_[i].code == code && seen_[i].second == second) {
                    checked_ = i + 1;
                    return true;
                }
            // Checked after the search, so notes that came in during the last poll are still
            // looked at before giving up.
            if (sys::monotonic_ns() >= deadline) return false;
            pollfd p{fd_, POLLIN, 0};
            posix::poll(&p, 1, 20);
        }
    }
    // Searches everything seen, including notes before checked_, so it tells about the latest wait
    // only when no newer note of that code has been drained.
    Note last(int code) {
        for (auto it = seen_.rbegin(); it != seen_.rend(); ++it)
            if (it->code == code) return *it;
        return {-1, -1, -1};
    }
    // Frames the camera put on the line since `from`.
    static std::vector<Bytes> sent(size_t from = 0) {
        std::vector<Bytes> out;
        // from counts the TV's frames as well, which is why marks come from line_mark and not from
        // the size of an earlier result.
        auto frames = sim::hdmi::cec_frames();
        for (size_t i = from; i < frames.size(); ++i)
            if (!frames[i].from_tv) out.push_back(frames[i].bytes);
        return out;
    }
    static size_t line_mark() { return sim::hdmi::cec_frames().size(); }
    // Power on and the sink's status word {1, 0, 1.0.0.0}: the address is taken.
    void online(int expect_address = 4) {
        ASSERT_EQ(value_ioctl(CEC_IOC_POWER, 1), 0);
        ASSERT_TRUE(wait_note(CEC_NOTE_POWER, 1));
        // The low half says the sink is there and the high half is its physical address: 0x1000
        // shifted by 16 gives 0x10000001, for 1.0.0.0.
        ASSERT_EQ(value_ioctl(CEC_IOC_STATUS, 1u | 0x1000u << 16), 0);
        if (expect_address != 15) {
            ASSERT_TRUE(wait_note(CEC_NOTE_LGC_ADDR, expect_address));
        }
        // Leaves time for the address report to finish, so a mark taken afterwards does not count
        // it: five bytes take 4.5 + 5 * 24 = 124.5 ms.
        sys::sleep_ns(300 * kMs);
    }
    std::string analyze(const std::string& trace) {
        // Error output is folded in, so a missing or failing tool shows up in the text that the
        // expectations print.
        std::string cmd = "cec-ctl --analyze-pin " + trace + " 2>&1";
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return out;
        char buf[512];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
        return out;
    }
    std::string trace_text() {
        // mkstemp writes the chosen name into this array, so it cannot be a string literal. The
        // descriptor is closed at once because the trace is written by path.
        char path[] = "/tmp/cec_trace_XXXXXX";
        int fd = mkstemp(path);
        if (fd < 0) return "";
        close(fd);
        EXPECT_TRUE(sim::hdmi::cec_trace(path));
        std::string out = analyze(path);
        std::remove(path);
        return out;
    }

    int fd_ = -1;
    std::vector<Note> seen_;
    // Index of the first note in seen_ that wait_note has not used up. Tests set it to
    // seen_.size() to ignore notes already collected, though not those still waiting in the
    // driver.
    size_t checked_ = 0;
};

// A poll is a lone header byte with the same initiator and destination: 0x44 asks whether anyone
// holds 4. Silence means it is free, and the broadcast from 4 then announces it.
TEST_F(CecLine, TheFirstFreePlaybackAddressIsTakenAndReported) {
    online(4);
    auto frames = sent();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0], (Bytes{0x44}));                          // poll of 4: nobody answers
    EXPECT_EQ(frames[1], (Bytes{0x4F, 0x84, 0x10, 0x00, 0x04}));  // 1.0.0.0, playback device
    std::string text = trace_text();
    EXPECT_NE(text.find("REPORT_PHYSICAL_ADDR"), std::string::npos) << text;
    EXPECT_NE(text.find("1.0.0.0"), std::string::npos) << text;
    EXPECT_NE(text.find("Playback"), std::string::npos) << text;
    cec_chart_data chart;
    cec_core_get_chart(&chart);
    // The state with an address: the chart both sends and receives. Without an address it stops at
    // CEC_ST_LINE_CONTROL_RECV.
    EXPECT_EQ(chart.current, CEC_ST_LINE_CONTROL_FULL);
}

TEST_F(CecLine, TakenAddressesAreSkippedAndWithAllTakenOnlyReceiving) {
    // Addresses 4 and 8 answer their polls, so the search goes on to 11, the last of the three
    // playback addresses.
    sim::hdmi::cec_holders({4, 8});
    online(11);
    auto frames = sent();
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[0], (Bytes{0x44}));
    EXPECT_EQ(frames[1], (Bytes{0x88}));
    EXPECT_EQ(frames[2], (Bytes{0xBB}));
    EXPECT_EQ(frames[3], (Bytes{0xBF, 0x84, 0x10, 0x00, 0x04}));

    ASSERT_EQ(value_ioctl(CEC_IOC_POWER, 0), 0);
    ASSERT_TRUE(wait_note(CEC_NOTE_POWER, 0));
    sim::hdmi::cec_holders({4, 8, 11});
    size_t mark = line_mark();
    ASSERT_EQ(value_ioctl(CEC_IOC_POWER, 1), 0);
    ASSERT_TRUE(wait_note(CEC_NOTE_POWER, 1));
    ASSERT_EQ(value_ioctl(CEC_IOC_STATUS, 1u | 0x2000u << 16), 0);
    // There is no address note to wait for when all three are taken, so a fixed time covers the
    // polls, each 28.5 ms long.
    sys::sleep_ns(600 * kMs);
    // From 11, the last one used: 11, 4, 8, then none.
    std::vector<Bytes> polls;
    for (const Bytes& b : sent(mark))
        if (b.size() == 1) polls.push_back(b);
    // Nobody is left to answer with silence, so each candidate is asked once and the search ends.
    EXPECT_EQ(polls, (std::vector<Bytes>{{0xBB}, {0x44}, {0x88}}));
    cec_chart_data chart;
    cec_core_get_chart(&chart);
    EXPECT_EQ(chart.current, CEC_ST_LINE_CONTROL_RECV);
    EXPECT_EQ(cec_core_get_logical_address(), 15);
    EXPECT_EQ(send({0xF0, 0x36}), -EIO);  // nothing can be sent without an address
}

TEST_F(CecLine, ALineWhosePollsAlwaysBreakGivesNoAddressAndLetsPowerOffThrough) {
    // Far more breaks than the test can use up, so no poll gets through.
    sim::hdmi::cec_send_errors(1000000);
    size_t mark = line_mark();
    online(15);
    // Much longer than six polls need, so a search that kept starting over would show as extra
    // frames.
    sys::sleep_ns(2000 * kMs);
    // Each candidate is polled once more after a break, then given up.
    std::vector<Bytes> polls;
    for (const Bytes& b : sent(mark))
        if (b.size() == 1) polls.push_back(b);
    EXPECT_EQ(polls, (std::vector<Bytes>{{0x44}, {0x44}, {0x88}, {0x88}, {0xBB}, {0xBB}}));
    cec_chart_data chart;
    cec_core_get_chart(&chart);
    EXPECT_EQ(chart.current, CEC_ST_LINE_CONTROL_RECV);
    EXPECT_EQ(cec_core_get_logical_address(), 15);
    // The power-off must still finish and be reported although nothing could be sent on the line.
    ASSERT_EQ(value_ioctl(CEC_IOC_POWER, 0), 0);
    EXPECT_TRUE(wait_note(CEC_NOTE_POWER, 0));
    sim::hdmi::cec_send_errors(0);
}

TEST_F(CecLine, TwoReadersOfOneFileGetEveryRecordOnce) {
    // A status word while powered off: its code-3 record for the caller, nothing else.
    const int records = 5000;
    // Builds a long queue before the readers start, so that both threads find work at the same
    // time.
    for (int i = 0; i < records; i++) ASSERT_EQ(value_ioctl(CEC_IOC_STATUS, 0), 0);
    // A copy that fails leaves the record where it was.
    EXPECT_EQ(posix::read(fd_, reinterpret_cast<void*>(16), 12), -1);
    EXPECT_EQ(errno, EINVAL);
    std::atomic<int> read_total{0};
    auto reader = [&] {
        int r[3];
        while (posix::read(fd_, r, sizeof r) == 12) read_total++;
    };
    std::thread a(reader), b(reader);
    a.join();
    b.join();
    // A record handed out twice would raise the total and a lost one would lower it; the failed
    // read above must not have used one up either.
    EXPECT_EQ(read_total.load(), records);
}

// The note's second field is the number of the request, 0 for One Touch Play, and its first field
// is the result.
TEST_F(CecLine, OneTouchPlayAndATvInStandbyWokenUp) {
    online(4);
    size_t mark = line_mark();
    ASSERT_EQ(value_ioctl(CEC_IOC_REQUEST, 0), 0);
    ASSERT_TRUE(wait_note(CEC_NOTE_SENT, 0));
    EXPECT_EQ(last(CEC_NOTE_SENT).first, 0);
    EXPECT_EQ(sent(mark), (std::vector<Bytes>{{0x40, 0x0D}, {0x4F, 0x82, 0x10, 0x00}, {0x40, 0x8E, 0x00}, {0x40, 0x8F}}));
    // Looked up directly, because the wait for the sent note may already have passed over this
    // one.
    EXPECT_TRUE(std::find(seen_.begin(), seen_.end(), Note{CEC_NOTE_ACTIVE, 0, 1}) != seen_.end());
    std::string text = trace_text();
    for (const char* name : {"TEXT_VIEW_ON", "ACTIVE_SOURCE", "MENU_STATUS", "GIVE_DEVICE_POWER_STATUS"})
        EXPECT_NE(text.find(name), std::string::npos) << name;

    // In standby: the request fails, and the camera wakes the TV with the power key.
    sim::hdmi::tv_power(1);
    mark = line_mark();
    ASSERT_EQ(value_ioctl(CEC_IOC_REQUEST, 0), 0);
    ASSERT_TRUE(wait_note(CEC_NOTE_SENT, 0));
    EXPECT_EQ(last(CEC_NOTE_SENT).first, -EIO);
    sys::sleep_ns(6000 * kMs);  // the TV takes three seconds to come on; asked every second
    auto frames = sent(mark);
    // The user control message with the power key, 0x40, marks where the wake-up begins. Counting
    // from there leaves out the power question of the failed request itself.
    auto at = std::find(frames.begin(), frames.end(), Bytes{0x40, 0x44, 0x40});
    ASSERT_NE(at, frames.end());
    int asks = int(std::count(at, frames.end(), Bytes{0x40, 0x8F}));
    // One question a second against a wake time of three seconds gives three or four, with one
    // more allowed for timing.
    EXPECT_GE(asks, 3);
    EXPECT_LE(asks, 5);
    EXPECT_EQ(frames.back(), (Bytes{0x40, 0x8E, 0x00}));  // ends with the menu status
}

TEST_F(CecLine, AWakeUpIsAskedTwentyTimesBeforeItGivesUp) {
    online(4);
    sim::hdmi::tv_power(1);
    // A minute is longer than twenty questions a second apart, so the limit on the questions ends
    // the sequence and not the TV coming on.
    sim::hdmi::tv_wake_time(60000);  // it keeps saying "standby to on"
    size_t mark = line_mark();
    ASSERT_EQ(value_ioctl(CEC_IOC_REQUEST, 0), 0);
    ASSERT_TRUE(wait_note(CEC_NOTE_SENT, 0));
    EXPECT_EQ(last(CEC_NOTE_SENT).first, -EIO);
    // The driver starts this sequence itself and reports its end under the number 3, apart from
    // the request's own note above.
    ASSERT_TRUE(wait_note(CEC_NOTE_SENT, 3, 30000));  // the core's Wake-up TV sequence ends
    EXPECT_EQ(last(CEC_NOTE_SENT).first, -EIO);
    auto frames = sent(mark);
    auto at = std::find(frames.begin(), frames.end(), Bytes{0x40, 0x44, 0x40});
    ASSERT_NE(at, frames.end());
    EXPECT_EQ(std::count(at, frames.end(), Bytes{0x40, 0x8F}), 20);
}

TEST_F(CecLine, ATvThatNeverAnswersIsAskedFiveTimesASecondApart) {
    online(4);
    // The TV stays on the line but sends no replies, so the question is repeated until its five
    // tries are used.
    sim::hdmi::tv_answers(false);
    size_t mark = line_mark();
    ASSERT_EQ(value_ioctl(CEC_IOC_REQUEST, 0), 0);
    // Five waits of a second do not fit the default limit of 3000 ms.
    ASSERT_TRUE(wait_note(CEC_NOTE_SENT, 0, 8000));
    EXPECT_EQ(last(CEC_NOTE_SENT).first, -EIO);
    std::vector<int64_t> asks;
    auto frames = sim::hdmi::cec_frames();
    // Walks the raw frames instead of using sent, because the start times are needed.
    for (size_t i = mark; i < frames.size(); ++i)
        if (frames[i].bytes == Bytes{0x40, 0x8F}) asks.push_back(frames[i].start);
    ASSERT_EQ(asks.size(), 5u);
    for (size_t i = 1; i < asks.size(); ++i) {
        EXPECT_GE(asks[i] - asks[i - 1], 750 * kMs);
        EXPECT_LE(asks[i] - asks[i - 1], 1250 * kMs);
    }
}

TEST_F(CecLine, UnknownOpcodesGetFeatureAbortOnlyWhenDirectedFromADevice) {
    online(4);
    size_t mark = line_mark();
    // Header 0x04 goes from the TV, 0, to the camera, 4. The reply carries the refused opcode and
    // the reason 0, unrecognised opcode.
    sim::hdmi::tv_send({0x04, 0xAB});
    sys::sleep_ns(200 * kMs);
    EXPECT_EQ(sent(mark), (std::vector<Bytes>{{0x40, 0x00, 0xAB, 0x00}}));
    mark = line_mark();
    // Initiator 15 is no address that a reply could go to, and a broadcast is not answered with an
    // abort, so both frames pass in silence.
    sim::hdmi::tv_send({0xF4, 0xAB});
    sim::hdmi::tv_send({0x0F, 0xAB});
    sys::sleep_ns(200 * kMs);
    EXPECT_TRUE(sent(mark).empty());
    // Known requests are answered.
    sim::hdmi::tv_send({0x04, 0x8F});
    sys::sleep_ns(200 * kMs);
    // The mark of the silent part still holds, so this also shows that no late abort went out. The
    // operand 0 means "on".
    EXPECT_EQ(sent(mark), (std::vector<Bytes>{{0x40, 0x90, 0x00}}));
}

// The line as a follower and an initiator sees it: the camera acknowledges the frames sent
// to its logical address and no other device's, and starts each frame of its own only
// after the signal free time: 5 bit periods after another initiator's frame, 7 after a
// frame of its own, 3 before the retry of a frame that broke off.
TEST_F(CecLine, TheCameraAcknowledgesItsOwnAddressAndKeepsTheSignalFreeTime) {
    online(4);
    const size_t mark = line_mark();
    sim::hdmi::tv_send({0x04, 0x8F});  // Give Device Power Status
    sys::sleep_ns(300 * kMs);
    sim::hdmi::tv_send({0x08, 0x8F});  // to another playback device
    sys::sleep_ns(300 * kMs);
    // Sets aside the notes collected so far, so the two waits below are met by the two sends that
    // follow.
    checked_ = seen_.size();
    ASSERT_EQ(send({0x40, 0x0D}), 0);
    ASSERT_EQ(send({0x4F, 0x82, 0x10, 0x00}), 0);
    ASSERT_TRUE(wait_note(CEC_NOTE_SENT, 0));
    ASSERT_TRUE(wait_note(CEC_NOTE_SENT, 0));
    // Breaks the next frame off once; the driver's retry then puts the same bytes on the line
    // again.
    sim::hdmi::cec_send_errors(1);
    ASSERT_EQ(send({0x40, 0x0D}), 0);
    ASSERT_TRUE(wait_note(CEC_NOTE_SENT, 0));
    EXPECT_EQ(last(CEC_NOTE_SENT).first, 0);

    const auto frames = sim::hdmi::cec_frames();
    // A frame is 4.5 ms of start bit and ten bits of 2.4 ms for each byte, so three bytes end 76.5
    // ms after the start.
    auto end_of = [](const sim::hdmi::LineFrame& f) { return f.start + 4500000 + int64_t(f.bytes.size()) * 24000000; };
    constexpr double kBitMs = 2.4;
    int tv_frames = 0, own_frames = 0;
    for (size_t i = mark; i < frames.size(); ++i) {
        const sim::hdmi::LineFrame& f = frames[i];
        if (f.from_tv) {
            ++tv_frames;
            // The low half of the header is the destination: 0x04 must be acknowledged, 0x08 must
            // not.
            EXPECT_EQ(f.acked, (f.bytes[0] & 0x0F) == 4) << "header " << int(f.bytes[0]);
            continue;
        }
        ++own_frames;
        // The frames of online lie before the mark, so there is a predecessor even for the first
        // one looked at.
        const sim::hdmi::LineFrame& before = frames[i - 1];
        const double free_periods = double(f.start - end_of(before)) / kMs / kBitMs;
        // A retry is known by the same bytes following an own frame that got no acknowledge. The
        // two sends of 40 0D are not mistaken for one, as another frame lies between them.
        const bool retry = !before.from_tv && before.bytes == f.bytes && !before.acked;
        const double least = retry ? 3 : before.from_tv ? 5 : 7;
        EXPECT_GE(free_periods, least) << "frame " << i - mark << " header " << int(f.bytes[0]);
    }
    EXPECT_EQ(tv_frames, 2);
    EXPECT_EQ(sent(mark), (std::vector<Bytes>{{0x40, 0x90, 0x00}, {0x40, 0x0D}, {0x4F, 0x82, 0x10, 0x00}, {0x40, 0x0D},
                                             {0x40, 0x0D}}));
    // The answer to the TV, the two queued frames, the one that broke off and its retry.
    EXPECT_EQ(own_frames, 5);

    // As the pin analyser reads the line: the acknowledge bits of the TV's two frames.
    if (std::system("command -v cec-ctl >/dev/null 2>&1") != 0) return;
    const std::string text = trace_text();
    EXPECT_NE(text.find("rx 0x04 ACK: TV to Playback Device 1"), std::string::npos) << text;
    EXPECT_NE(text.find("rx 0x08 NACK: TV to Playback Device 2"), std::string::npos) << text;
}

TEST_F(CecLine, AHeldKeyRepeatsThenTimesOutThenIsReleased) {
    online(4);
    ASSERT_EQ(value_ioctl(CEC_IOC_KEY_INTERVAL, 100), 0);
    checked_ = seen_.size();
    int64_t t0 = sys::monotonic_ns();
    // Presses 400 ms apart stay within the time-out of about 550 ms, so the driver takes all three
    // as one held key.
    for (int i = 0; i < 3; ++i) {
        sim::hdmi::tv_send({0x04, 0x44, 0x44});
        sys::sleep_ns(400 * kMs);
    }
    // The controller has a frame once it has ended on the line: 4.5 ms of start bit and
    // 24 ms a byte.
    int64_t last_press = t0 + 800 * kMs + 76500 * kMs / 1000;
    // Counted from the end of the last press, the time-out comes first and the release about as
    // long after it; waiting in the other order would pass over the time-out.
    ASSERT_TRUE(wait_note(CEC_NOTE_KEY_TIMEOUT, 0x44));
    int64_t timed_out = sys::monotonic_ns();
    ASSERT_TRUE(wait_note(CEC_NOTE_KEY_RELEASED, 0x44));
    int64_t released = sys::monotonic_ns();
    int pressed = 0, repeats = 0;
    for (const Note& n : seen_) {
        pressed += n.code == CEC_NOTE_KEY_PRESSED;
        repeats += n.code == CEC_NOTE_KEY_REPEAT;
    }
    // The two later press messages must not count as new presses.
    EXPECT_EQ(pressed, 1);
    // The key is held for about 1.3 s at an interval of 100 ms, so the bound leaves room for
    // slower repeats.
    EXPECT_GE(repeats, 8);
    EXPECT_NEAR(double(timed_out - last_press) / kMs, 550, 60);
    EXPECT_NEAR(double(released - timed_out) / kMs, 550, 60);
}

TEST_F(CecLine, AnUnansweredLongFrameFailsAfterItsChecksAndBadRecordsAreRefused) {
    online(4);
    EXPECT_EQ(send({}), -EINVAL);
    // Built by hand to give a length one over the frame limit.
    cec_frame_record big{};
    big.length = 17;
    EXPECT_EQ(record_ioctl(CEC_IOC_SEND, &big), -EINVAL);

    // With the line held the 16-byte frame cannot complete, and the failure has to come from the
    // driver's own checks, about 1.9 s after the send.
    sim::hdmi::cec_hold(true);
    Bytes frame(16, 0x11);
    frame[0] = 0x40;
    int64_t t0 = sys::monotonic_ns();
    checked_ = seen_.size();
    ASSERT_EQ(send(frame), 0);
    ASSERT_TRUE(wait_note(CEC_NOTE_SENT, 0, 5000));
    EXPECT_EQ(last(CEC_NOTE_SENT).first, -EIO);
    EXPECT_NEAR(double(sys::monotonic_ns() - t0) / kMs, 1900, 150);

    // Reads and the device status record.
    char small[8];
    // Eight bytes cannot hold a record of twelve.
    EXPECT_EQ(posix::read(fd_, small, sizeof small), -1);
    EXPECT_EQ(errno, EMSGSIZE);
    char status[40] = {};
    // A short status record is refused whole, while the full 40 bytes are taken.
    EXPECT_EQ(posix::write(fd_, status, 27), -1);
    EXPECT_EQ(errno, EMSGSIZE);
    EXPECT_EQ(posix::write(fd_, status, sizeof status), 40);
    cec_register_record reg{1, 0x7828, 0, 0};
    ASSERT_EQ(record_ioctl(CEC_IOC_REGISTER, &reg), 0);
    // The low half of this register holds the logical address, 4 since online.
    EXPECT_EQ(reg.value & 0x0F, 4);
}

TEST_F(CecLine, TheHistoryKeepsTheLastSixteenFrames) {
    online(4);
    // The last byte numbers the frames, though only the final record is compared below.
    for (int i = 0; i < 20; ++i) sim::hdmi::tv_send({0x04, 0x9E, uint8_t(i)});  // CEC version reports
    // Twenty frames of 76.5 ms, each answered with a Feature Abort of 100.5 ms, with the
    // line's free times between them.
    sys::sleep_ns(6000 * kMs);
    int proc = posix::open("/proc/driver/cec", O_RDWR);
    ASSERT_GE(proc, 0);
    // The selection and the reads use the same open file, and the text is read in pieces until a
    // read returns nothing more.
    EXPECT_EQ(posix::write(proc, "history\n", 8), 8);
    std::string text;
    char buf[1024];
    ssize_t n;
    while ((n = posix::read(proc, buf, sizeof buf)) > 0) text.append(buf, size_t(n));
    posix::close(proc);
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> records;
    while (std::getline(lines, line))
        if (line.size() > 2 && (line[1] == 'R' || line[1] == 'S')) records.push_back(line);
    // Forty frames went over the line in this test alone, so the older ones must have been pushed
    // out.
    ASSERT_EQ(records.size(), 16u) << text;
    EXPECT_EQ(records.back().substr(0, 6), " S 00 ");
}

// Frames of other devices, in an order that makes the camera active source half-way: what
// each gets on the line and the notification it leaves (code -1: none expected).
TEST_F(CecLine, ReceivedRequestsAreAnsweredByTheirRowsAndTheActiveSource) {
    online(4);
    // One received frame with the frames expected back, in order, and the note to wait for.
    struct Case {
        const char* what;
        Bytes in;
        std::vector<Bytes> out;
        Note note;
    };
    const Bytes active_source{0x4F, 0x82, 0x10, 0x00}, menu_on{0x40, 0x8E, 0x00};
    // The rows share one driver state, so their order matters. Deck control is aborted with reason
    // 1, not in the correct mode, until the stream path row makes the camera active source; the
    // same opcode then gives a note. Reason 4, refused, answers operands that are not known.
    const Case cases[] = {
        {"give physical address", {0x04, 0x83}, {{0x4F, 0x84, 0x10, 0x00, 0x04}}, {-1, 0, 0}},
        {"menu request", {0x04, 0x8D, 0x01}, {menu_on}, {-1, 0, 0}},
        {"osd name while none is set", {0x04, 0x46}, {{0x40, 0x00, 0x46, 0x00}}, {-1, 0, 0}},
        {"deck control while not active", {0x04, 0x42, 0x01}, {{0x40, 0x00, 0x42, 0x01}}, {-1, 0, 0}},
        {"deck control without its mode", {0x04, 0x42}, {}, {-1, 0, 0}},
        {"power status asked by broadcast", {0x0F, 0x8F}, {}, {-1, 0, 0}},
        {"active source asked directly", {0x04, 0x85}, {}, {-1, 0, 0}},
        {"active source asked while another is", {0x0F, 0x85}, {}, {-1, 0, 0}},
        {"menu request from an unregistered device", {0xF4, 0x8D, 0x01}, {}, {-1, 0, 0}},
        {"stream path to the camera", {0x0F, 0x86, 0x10, 0x00}, {active_source, menu_on}, {CEC_NOTE_ACTIVE, 0, 1}},
        {"deck control", {0x04, 0x42, 0x02}, {}, {CEC_NOTE_DECK, 0, 2}},
        {"deck control of an unknown mode", {0x04, 0x42, 0x07}, {{0x40, 0x00, 0x42, 0x04}}, {-1, 0, 0}},
        {"play", {0x04, 0x41, 0x25}, {}, {CEC_NOTE_PLAY, 0, 0x25}},
        {"play of an unknown mode", {0x04, 0x41, 0x20}, {{0x40, 0x00, 0x41, 0x04}}, {-1, 0, 0}},
        {"active source asked", {0x0F, 0x85}, {active_source, menu_on}, {-1, 0, 0}},
        {"routing change onto the camera", {0x0F, 0x80, 0x00, 0x00, 0x10, 0x00}, {}, {-1, 0, 0}},
        {"routing change away", {0x0F, 0x80, 0x10, 0x00, 0x20, 0x00}, {}, {CEC_NOTE_ACTIVE, 0, 0}},
        {"stream path elsewhere", {0x0F, 0x86, 0x20, 0x00}, {}, {-1, 0, 0}},
        {"standby", {0x04, 0x36}, {}, {CEC_NOTE_STANDBY, 0, 0}},
        {"feature abort of the abort message", {0x04, 0x00, 0xFF, 0x04}, {}, {-1, 0, 0}},
    };
    // Starts at neither possible answer, so the 0 expected next has to come from the driver.
    uint32_t flag = 7;
    ASSERT_EQ(posix::ioctl(fd_, CEC_IOC_GET_ABORT, &flag), 0);
    EXPECT_EQ(flag, 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        size_t mark = line_mark();
        checked_ = seen_.size();
        sim::hdmi::tv_send(c.in);
        if (c.note.code >= 0) { EXPECT_TRUE(wait_note(c.note.code, c.note.second, 500)); }
        // Waits out the replies of every row, and gives an unwanted reply the time to show up
        // where none is expected.
        sys::sleep_ns(300 * kMs);
        EXPECT_EQ(sent(mark), c.out);
    }
    ASSERT_EQ(posix::ioctl(fd_, CEC_IOC_GET_ABORT, &flag), 0);
    // Set by the last row, the Feature Abort that the TV sent about the abort message.
    EXPECT_EQ(flag, 1u);

    // With a name the camera answers with it.
    cec_device_status status{};
    status.phys_addr = 0x1000;
    status.lgc_addr = 4;
    // Fifteen characters with no terminator: "DSC-CAMERA-LONG" loses its last letter to the forced
    // 0, leaving 14, which with header and opcode fill the 16 bytes of a frame.
    std::memcpy(status.osd_name, "DSC-CAMERA-LONGER", 15);  // the fifteenth byte is forced to 0
    ASSERT_EQ(posix::write(fd_, &status, sizeof status), ssize_t(sizeof status));
    size_t mark = line_mark();
    sim::hdmi::tv_send({0x04, 0x46});
    sys::sleep_ns(300 * kMs);
    Bytes name{0x40, 0x47};
    for (char ch : std::string("DSC-CAMERA-LON")) name.push_back(uint8_t(ch));
    EXPECT_EQ(sent(mark), (std::vector<Bytes>{name}));
}

TEST_F(CecLine, InactiveSourceNeedsTheActiveSourceAndDeactivatesTheMenu) {
    online(4);
    size_t mark = line_mark();
    ASSERT_EQ(value_ioctl(CEC_IOC_REQUEST, 1), 0);
    ASSERT_TRUE(wait_note(CEC_NOTE_SENT, 1));
    // Before the camera is active source the request ends at once with -EAGAIN.
    EXPECT_EQ(last(CEC_NOTE_SENT).first, -EAGAIN);
    sim::hdmi::tv_send({0x0F, 0x86, 0x10, 0x00});
    ASSERT_TRUE(wait_note(CEC_NOTE_ACTIVE, 1));
    // Lets the replies to the stream path finish, so they stay in front of the new mark.
    sys::sleep_ns(300 * kMs);
    mark = line_mark();
    ASSERT_EQ(value_ioctl(CEC_IOC_REQUEST, 1), 0);
    // Awaited before the sent note because it arrives first.
    ASSERT_TRUE(wait_note(CEC_NOTE_ACTIVE, 0));
    ASSERT_TRUE(wait_note(CEC_NOTE_SENT, 1));
    EXPECT_EQ(last(CEC_NOTE_SENT).first, 0);
    // The menu status "deactivated" comes before Inactive Source, which carries the camera's
    // physical address.
    EXPECT_EQ(sent(mark), (std::vector<Bytes>{{0x40, 0x8E, 0x01}, {0x40, 0x9D, 0x10, 0x00}}));
    // Not active any more: the TV's menu request hears "deactivated".
    mark = line_mark();
    sim::hdmi::tv_send({0x04, 0x8D, 0x01});
    sys::sleep_ns(300 * kMs);
    EXPECT_EQ(sent(mark), (std::vector<Bytes>{{0x40, 0x8E, 0x01}}));
}

TEST_F(CecLine, AnotherKeyReleasesTheFirstAndOnlyListedKeysFromDevicesCount) {
    online(4);
    checked_ = seen_.size();
    size_t from = seen_.size();
    sim::hdmi::tv_send({0x04, 0x44, 0x01});
    ASSERT_TRUE(wait_note(CEC_NOTE_KEY_PRESSED, 0x01));
    sim::hdmi::tv_send({0x04, 0x44, 0x02});
    ASSERT_TRUE(wait_note(CEC_NOTE_KEY_PRESSED, 0x02));
    sim::hdmi::tv_send({0x04, 0x45});
    // The release message names no key; the note has to give the one still held.
    ASSERT_TRUE(wait_note(CEC_NOTE_KEY_RELEASED, 0x02));
    sim::hdmi::tv_send({0x04, 0x44, 0x40});  // the power key is not one the camera takes
    sim::hdmi::tv_send({0xF4, 0x44, 0x01});  // nor keys of an unregistered device
    // Longer than the time-out and the following release together, so a key wrongly taken, or the
    // first key's timer still running, would leave notes behind.
    sys::sleep_ns(1500 * kMs);
    drain();
    std::vector<Note> keys;
    for (size_t i = from; i < seen_.size(); ++i)
        if (seen_[i].code >= CEC_NOTE_KEY_PRESSED && seen_[i].code <= CEC_NOTE_KEY_TIMEOUT) keys.push_back(seen_[i]);
    // The second press releases the first key before it reports its own.
    EXPECT_EQ(keys, (std::vector<Note>{{CEC_NOTE_KEY_PRESSED, 0, 0x01},
                                       {CEC_NOTE_KEY_RELEASED, 0, 0x01},
                                       {CEC_NOTE_KEY_PRESSED, 0, 0x02},
                                       {CEC_NOTE_KEY_RELEASED, 0, 0x02}}));
}

TEST_F(CecLine, RawFramesNeedAnAddressOfTheirOwnAndABrokenSendIsTriedOnceMore) {
    // While the sink's address is being updated the camera has no logical address yet.
    ASSERT_EQ(value_ioctl(CEC_IOC_POWER, 1), 0);
    ASSERT_TRUE(wait_note(CEC_NOTE_POWER, 1));
    ASSERT_EQ(value_ioctl(CEC_IOC_STATUS, 2u), 0);
    sys::sleep_ns(200 * kMs);
    size_t mark = line_mark();
    // Taken into the queue and failed later through a note, unlike a send in the receive-only
    // state, which the ioctl itself refuses.
    ASSERT_EQ(send({0xF0, 0x0D}), 0);
    ASSERT_TRUE(wait_note(CEC_NOTE_SENT, 0));
    EXPECT_EQ(last(CEC_NOTE_SENT).first, -EIO);
    EXPECT_TRUE(sent(mark).empty());

    ASSERT_EQ(value_ioctl(CEC_IOC_STATUS, 1u | 0x1000u << 16), 0);
    ASSERT_TRUE(wait_note(CEC_NOTE_LGC_ADDR, 4));
    sys::sleep_ns(300 * kMs);
    // breaks is the number of sends the line cuts off before it lets one through.
    struct Case {
        const char* what;
        int breaks;
        Bytes frame;
        int result;
        std::vector<Bytes> line;
    };
    // Initiator 15 is replaced by the camera's own address: F0 goes out as 40. A broken frame is
    // tried once more, so two breaks fail after two frames, while a frame that simply gets no
    // acknowledge is not repeated.
    const Case cases[] = {
        {"initiator 15 is the own address", 0, {0xF0, 0x0D}, 0, {{0x40, 0x0D}}},
        {"another device's initiator", 0, {0x50, 0x0D}, -EIO, {}},
        {"one break, then acknowledged", 1, {0x40, 0x0D}, 0, {{0x40, 0x0D}, {0x40, 0x0D}}},
        {"two breaks", 2, {0x40, 0x0D}, -EIO, {{0x40, 0x0D}, {0x40, 0x0D}}},
        {"unanswered by an absent device", 0, {0x45, 0x0D}, -EIO, {{0x45, 0x0D}}},
    };
    // Refused for want of memory (the work item, then the entry): nothing of it goes out later.
    mark = line_mark();
    checked_ = seen_.size();
    // Only this thread's allocations: the core's own threads allocate too, at any moment.
    klib::fail_this_threads_allocations_after(0, 1);
    EXPECT_EQ(send({0x40, 0x04}), -ENOMEM);
    klib::fail_this_threads_allocations_after(1, 1);
    EXPECT_EQ(send({0x40, 0x04}), -ENOMEM);
    // Turns the failures off before the table below runs, which needs its allocations to succeed.
    klib::fail_this_threads_allocations_after(0, 0);
    sys::sleep_ns(300 * kMs);
    EXPECT_TRUE(sent(mark).empty());
    // A refused send leaves no note either, as the caller already has the error.
    EXPECT_FALSE(wait_note(CEC_NOTE_SENT, 0, 100));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::hdmi::cec_send_errors(c.breaks);
        mark = line_mark();
        // Drops notes of the row before, since each row waits for the same code and number.
        checked_ = seen_.size();
        ASSERT_EQ(send(c.frame), 0);
        ASSERT_TRUE(wait_note(CEC_NOTE_SENT, 0));
        EXPECT_EQ(last(CEC_NOTE_SENT).first, c.result);
        EXPECT_EQ(sent(mark), c.line);
    }
}

TEST_F(CecLine, TheTvIsMissedOnlyAfterTwoPollsInARow) {
    online(4);
    // A cycle other than 0 makes the camera poll the TV every 500 ms and report when its presence
    // changes.
    ASSERT_EQ(value_ioctl(CEC_IOC_CYCLE_TIME, 500), 0);
    ASSERT_TRUE(wait_note(CEC_NOTE_TV, 1, 1000));
    int64_t gone = sys::monotonic_ns();
    sim::hdmi::tv_present(false);
    ASSERT_TRUE(wait_note(CEC_NOTE_TV, 0, 2000));
    int64_t noticed = sys::monotonic_ns();
    std::vector<int64_t> polls;
    for (const sim::hdmi::LineFrame& f : sim::hdmi::cec_frames())
        if (!f.from_tv && f.bytes == Bytes{0x40} && f.start >= gone && f.start <= noticed) polls.push_back(f.start);
    // The first unanswered poll must not be reported; the second, one cycle later, is the one that
    // counts the TV as gone.
    ASSERT_EQ(polls.size(), 2u);
    EXPECT_NEAR(double(polls[1] - polls[0]) / kMs, 500, 60);
    sim::hdmi::tv_present(true);
    ASSERT_TRUE(wait_note(CEC_NOTE_TV, 1, 1000));
    // Polling stops at a cycle of 0.
    ASSERT_EQ(value_ioctl(CEC_IOC_CYCLE_TIME, 0), 0);
    // Lets a poll already under way end before the mark; the 1500 ms after it would have held
    // three more cycles.
    sys::sleep_ns(100 * kMs);
    size_t mark = line_mark();
    sys::sleep_ns(1500 * kMs);
    EXPECT_TRUE(sent(mark).empty());
}

TEST_F(CecLine, PowerProgramsTheControllerAndTheAddressRegistersFollowTheChart) {
    using sim::hdmi::reg;
    ASSERT_EQ(value_ioctl(CEC_IOC_POWER, 1), 0);
    ASSERT_TRUE(wait_note(CEC_NOTE_POWER, 1));
    EXPECT_EQ(reg(0x7295), 0x3C);
    EXPECT_EQ(reg(0x782A) & 0x03, 1);
    EXPECT_EQ(reg(0x782C) & 0x01, 0);
    EXPECT_EQ(reg(0x7812), 0x13);
    EXPECT_EQ(reg(0x7813), 0x57);
    EXPECT_EQ(reg(0x7829), 0x0F);
    EXPECT_EQ(reg(0x7827) & 0x04, 0x04);
    const uint8_t timing[][2] = {{0x2D, 0x0D}, {0x34, 0xD7}, {0x40, 0xC2}, {0x48, 0x8C}, {0x4A, 0x00}, {0x4B, 0xBB}};
    // The first number of each pair is an offset on page 0x78: 0x2D is checked at 0x782D.
    for (const auto& t : timing) EXPECT_EQ(reg(uint16_t(0x7800 | t[0])), t[1]) << std::hex << int(t[0]);
    // No address yet: the filter is off and the chart only receives.
    sys::sleep_ns(200 * kMs);
    // 15 stands for no address and goes with filter bits of 0; the checks after the status word
    // show both change together.
    EXPECT_EQ(reg(0x7828) & 0x0F, 15);
    EXPECT_EQ(reg(0x7827) & 0x70, 0x00);

    ASSERT_EQ(value_ioctl(CEC_IOC_STATUS, 1u | 0x1000u << 16), 0);
    ASSERT_TRUE(wait_note(CEC_NOTE_LGC_ADDR, 4));
    EXPECT_EQ(reg(0x7828) & 0x0F, 4);
    EXPECT_EQ(reg(0x7827) & 0x70, 0x10);

    // A client's address: written with the filter, then reported from it.
    sys::sleep_ns(300 * kMs);
    size_t mark = line_mark();
    ASSERT_EQ(value_ioctl(CEC_IOC_LGC_ADDR, 8), 0);
    ASSERT_TRUE(wait_note(CEC_NOTE_LGC_ADDR, 8));
    sys::sleep_ns(300 * kMs);
    EXPECT_EQ(reg(0x7828) & 0x0F, 8);
    EXPECT_EQ(reg(0x7827) & 0x70, 0x10);
    // The driver reports the physical address again from the new logical one, with 8 as initiator.
    EXPECT_EQ(sent(mark), (std::vector<Bytes>{{0x8F, 0x84, 0x10, 0x00, 0x04}}));
    cec_chart_data chart;
    cec_core_get_chart(&chart);
    EXPECT_EQ(chart.current, CEC_ST_LINE_CONTROL_FULL);

    ASSERT_EQ(value_ioctl(CEC_IOC_POWER, 0), 0);
    ASSERT_TRUE(wait_note(CEC_NOTE_POWER, 0));
    EXPECT_EQ(reg(0x7295), 0x00);
    EXPECT_EQ(reg(0x782A) & 0x03, 0);
}

TEST_F(CecLine, TheChartFollowsPowerAndStatusAndAQuietClientHearsOnlyItsOwn) {
    int quiet = posix::open("/dev/cec", O_RDWR);
    ASSERT_GE(quiet, 0);
    uint32_t none = 0;
    const void* word = &none;
    // Subscribes to nothing, so what this second file reads are the results of its own requests.
    ASSERT_EQ(posix::ioctl(quiet, CEC_IOC_CONNECT, &word), 0);
    // Empties the second file's queue on each call, so every check covers what came since the one
    // before.
    auto quiet_notes = [&] {
        std::vector<Note> out;
        int r[3];
        while (posix::read(quiet, r, sizeof r) == 12) out.push_back({r[0], r[1], r[2]});
        return out;
    };
    auto state = [] {
        cec_chart_data chart;
        cec_core_get_chart(&chart);
        return chart.current;
    };

    // Powered off, an address request ends at once and changes nothing.
    uint32_t eight = 8;
    ASSERT_EQ(posix::ioctl(quiet, CEC_IOC_LGC_ADDR, &eight), 0);
    sys::sleep_ns(100 * kMs);
    // The result is 0 and names the address asked for, but the chart stays off: ending without
    // error does not mean it was taken.
    EXPECT_EQ(quiet_notes(), (std::vector<Note>{{CEC_NOTE_LGC_ADDR, 0, 8}}));
    EXPECT_EQ(state(), CEC_ST_POWER_OFF);

    // Two power ons: the first gives way to the second, which ends once the chart settles;
    // without a status word it settles receiving only, with no address to tell.
    checked_ = seen_.size();
    ASSERT_EQ(value_ioctl(CEC_IOC_POWER, 1), 0);
    uint32_t on = 1;
    ASSERT_EQ(posix::ioctl(quiet, CEC_IOC_POWER, &on), 0);
    sys::sleep_ns(300 * kMs);
    drain();
    // Both files asked for the same state; the first request is ended with -EIO when the second
    // replaces it.
    EXPECT_EQ(last(CEC_NOTE_POWER), (Note{CEC_NOTE_POWER, -EIO, 1}));
    EXPECT_EQ(quiet_notes(), (std::vector<Note>{{CEC_NOTE_POWER, 0, 1}}));
    EXPECT_EQ(state(), CEC_ST_LINE_CONTROL_RECV);
    for (size_t i = checked_; i < seen_.size(); ++i) EXPECT_NE(seen_[i].code, CEC_NOTE_LGC_ADDR) << seen_[i];

    // The sink's address being updated: the chart waits for it, then takes an address.
    ASSERT_EQ(value_ioctl(CEC_IOC_STATUS, 2u), 0);
    sys::sleep_ns(200 * kMs);
    EXPECT_EQ(state(), CEC_ST_WAIT_UPDATE_PHY_ADDR);
    ASSERT_EQ(value_ioctl(CEC_IOC_STATUS, 1u | 0x1000u << 16), 0);
    ASSERT_TRUE(wait_note(CEC_NOTE_LGC_ADDR, 4));
    sys::sleep_ns(300 * kMs);
    EXPECT_EQ(state(), CEC_ST_LINE_CONTROL_FULL);

    // Keys and the address went to subscribers only.
    sim::hdmi::tv_send({0x04, 0x44, 0x01});
    ASSERT_TRUE(wait_note(CEC_NOTE_KEY_PRESSED, 0x01));
    // Covers everything since the second power on, so the address note must have passed this file
    // by as well.
    EXPECT_TRUE(quiet_notes().empty());
    posix::close(quiet);
}

TEST_F(CecLine, TheProcEntryShowsWhatItsSelectionNames) {
    online(4);
    sim::hdmi::tv_send({0x04, 0x8F});  // answered: one frame each way
    sys::sleep_ns(300 * kMs);
    // Closes the file after writing; the selection belongs to the driver, not to the open file,
    // and is still in force when read_all opens a new one.
    auto select = [](const std::string& word) {
        int fd = posix::open("/proc/driver/cec", O_RDWR);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(posix::write(fd, word.data(), word.size()), ssize_t(word.size()));
        posix::close(fd);
    };
    auto read_all = [] {
        std::string text;
        int fd = posix::open("/proc/driver/cec", O_RDONLY);
        if (fd < 0) return text;
        // Smaller than the full text, so one snapshot has to hold together over several reads.
        char buf[700];
        ssize_t n;
        while ((n = posix::read(fd, buf, sizeof buf)) > 0) text.append(buf, size_t(n));
        posix::close(fd);
        return text;
    };
    // Each string stands in one section alone, so finding or missing it tells which sections were
    // printed.
    const std::string chart = "********** State Chart Information", history = "------+-----", regs = "Device Address [0x78]";

    select("reg\n");
    std::string text = read_all();
    EXPECT_NE(text.find(regs), std::string::npos) << text;
    EXPECT_NE(text.find("CEC REG INT_EN : [0x3C]"), std::string::npos) << text;
    EXPECT_EQ(text.find(chart), std::string::npos);
    EXPECT_EQ(text.find(history), std::string::npos);
    select("xyz\n");  // no name starts so: the selection stays
    EXPECT_EQ(read_all(), text);  // and each read builds its own snapshot

    // The start of a name is enough: "da" selects data.
    select("da\n");
    text = read_all();
    for (const char* line : {" current status  [LINE_CONTROL_FULL]\n", " Physical Address       = 0x1000\n",
                             " Logical Address        = 0x4\n", " hpd                    = HI\n",
                             " <Feature Abort>[Abort] = not received\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    EXPECT_EQ(text.find(regs), std::string::npos);

    select("\n");  // a line feed alone: everything, in the order data, history, registers
    text = read_all();
    size_t at_chart = text.find(chart), at_history = text.find(history), at_regs = text.find(regs);
    ASSERT_NE(at_chart, std::string::npos);
    ASSERT_NE(at_history, std::string::npos);
    ASSERT_NE(at_regs, std::string::npos);
    EXPECT_LT(at_chart, at_history);
    EXPECT_LT(at_history, at_regs);
    // The question received and the answer sent, with the record's second column giving the header
    // byte of a received frame and 00 for a sent one.
    EXPECT_NE(text.find(" R 04 | 04 8F\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" S 00 | 40 90 00\n"), std::string::npos) << text;
}

TEST_F(CecLine, AnAllocationFailingAtAnyStepOfTheFirstOpenLeavesTheCoreClean) {
    // Ends the core so that the next open builds it from nothing, which is the path under test.
    posix::close(fd_);  // the last client: the core ends
    // If an assertion below fails, the fixture's cleanup finds no file to drain or close.
    fd_ = -1;
    for (int pass = 0; pass < 8; ++pass) {
        SCOPED_TRACE(pass);
        // Pass 0 fails the first allocation, pass 1 the second, and so on. Either result of this
        // open is accepted, because a later pass may lie beyond its last allocation.
        klib::fail_allocations_after(pass, 1);
        int fd = posix::open("/dev/cec", O_RDWR);
        // Disarmed before the next open, so a failure that was not used up cannot hit it.
        klib::fail_next_allocations(0);
        if (fd >= 0) posix::close(fd);
        fd = posix::open("/dev/cec", O_RDWR);  // and then it opens as ever
        ASSERT_GE(fd, 0);
        posix::close(fd);
    }
    // Gives the fixture's cleanup an open file again for its last drain and close.
    fd_ = posix::open("/dev/cec", O_RDWR);
    ASSERT_GE(fd_, 0);
}

}  // namespace cec_test
