// The HDMI output through /dev/hdmi with avlink_drv loaded: the state chart from power on
// through hot plug, EDID, receiver sense and the settings to TMDS on, and back; the
// notifications each client gets; the device's records and errors.
#include <fcntl.h>
#include <poll.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "drivers/avlink/avlink.h"
#include "drivers/avlink/hdmi_core_status.h"
#include "drivers/avlink/tests/avlink_fixture.h"
#include "platform/klib/miscdevice.h"
#include "platform/posix/posix.h"
#include "sim/hdmi/edid_gen.h"

namespace chart_test {
using namespace avlink_test;

struct Note {
    int kind, result, value;
    bool operator==(const Note& o) const { return kind == o.kind && result == o.result && value == o.value; }
};
std::ostream& operator<<(std::ostream& os, const Note& n) {
    return os << "{" << n.kind << ", " << n.result << ", " << n.value << "}";
}

class HdmiOutput : public Bus {
protected:
    void start_avlink() override {
        ASSERT_EQ(klib::insmod(KLIB_MODULE(avlink_drv)), 0);
        fd_ = open_client(0xFFFFFFFFu);
        ASSERT_GE(fd_, 0);
    }
    void stop_avlink() override {
        for (int fd : fds_) posix::close(fd);
        EXPECT_EQ(klib::rmmod("avlink_drv"), 0);
    }
    int open_client(uint32_t mask) {
        int fd = posix::open("/dev/hdmi", O_RDWR);
        if (fd < 0) return fd;
        fds_.push_back(fd);
        EXPECT_EQ(record_ioctl(fd, 1, &mask), 0);
        return fd;
    }
    static int record_ioctl(int fd, unsigned n, const void* record) {
        const void* word = record;
        return posix::ioctl(fd, HDMI_IOC(n), &word) < 0 ? -errno : 0;
    }
    static int value_ioctl(int fd, unsigned n, uint32_t value) {
        return posix::ioctl(fd, HDMI_IOC(n), &value) < 0 ? -errno : 0;
    }
    // Every record queued for the client, oldest first.
    static std::vector<Note> drain(int fd) {
        std::vector<Note> out;
        Shdmi_read_data r;
        while (posix::read(fd, &r, sizeof r) == 12) out.push_back({r.kind, r.result, r.value});
        return out;
    }
    // Reads records until one of `kind` arrives (or `ms` of machine time pass); all read
    // ones are kept in seen_.
    bool wait_kind(int fd, int kind, int value, int64_t ms = 3000) {
        int64_t deadline = sys::monotonic_ns() + ms * kMs;
        while (sys::monotonic_ns() < deadline) {
            pollfd p{fd, POLLIN, 0};
            posix::poll(&p, 1, 50);
            bool found = false;
            for (const Note& n : drain(fd)) {
                seen_.push_back(n);
                found = found || (n.kind == kind && n.value == value);
            }
            if (found) return true;
        }
        return false;
    }
    Note last_of(int kind) const {
        for (auto it = seen_.rbegin(); it != seen_.rend(); ++it)
            if (it->kind == kind) return *it;
        return {-1, -1, -1};
    }
    bool saw(int kind, int value) const {
        for (const Note& n : seen_)
            if (n.kind == kind && n.value == value) return true;
        return false;
    }
    static std::vector<uint8_t> sink_edid() {
        sim::hdmi::EdidLayout layout;
        layout.timings = {sim::hdmi::timing_1080i60()};
        sim::hdmi::CeaBlock cea;
        cea.vics = {5, 4, 3, 20, 19, 18};
        cea.physical_address = 0x1000;
        layout.cea = {cea};
        return sim::hdmi::make_edid(layout);
    }
    // Power on, plug, EDID and receiver sense: the chart rests in the setting wait.
    void to_setting_wait() {
        ASSERT_EQ(value_ioctl(fd_, 3, 1), 0);
        ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_POWER, 1));
        sim::hdmi::sink_plug(sink_edid());
        ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_MONITOR, 0x1000));
        sim::hdmi::sink_rsen(true);
        ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_RSEN, 1));
    }
    // Power on and a sink plugged whose EDID never arrives: the chart rests in the EDID
    // analysis with its task waiting; what was heard is forgotten.
    void to_edid_read() {
        ASSERT_EQ(value_ioctl(fd_, 3, 1), 0);
        ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_POWER, 1));
        sim::hdmi::sink_ddc_answers(false);
        sim::hdmi::sink_plug(sink_edid());
        sys::sleep_ns(400 * kMs);
        hdmi_core_chart chart;
        hdmi_core_get_state_chart_data(&chart);
        ASSERT_EQ(chart.current, HDMI_ST_EDID_ANALYZE);
        ASSERT_EQ(chart.task_id[HDMI_CAT_REQUEST], HDMI_TASK_ANALYZE_EDID);
        seen_.clear();
    }
    int set_reso(int fd, hdmi_reso_data reso) { return record_ioctl(fd, 5, &reso); }

    int fd_ = -1;
    std::vector<int> fds_;
    std::vector<Note> seen_;
};

TEST_F(HdmiOutput, FromPowerOnToOutputtingAndBack) {
    hdmi_monitor_status status{};
    EXPECT_EQ(record_ioctl(fd_, 2, &status), -EAGAIN);  // nothing analysed yet

    ASSERT_EQ(value_ioctl(fd_, 3, 1), 0);
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_POWER, 1));
    EXPECT_TRUE(std::find(seen_.begin(), seen_.end(), Note{HDMI_KIND_POWER, 0, 1}) != seen_.end());
    EXPECT_EQ(record_ioctl(fd_, 2, &status), -EAGAIN);  // waiting for the hot plug

    sim::hdmi::sink_plug(sink_edid());
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_MONITOR, 0x1000));
    ASSERT_EQ(record_ioctl(fd_, 2, &status), 0);
    EXPECT_EQ(status.physical_address, 0x1000);
    EXPECT_EQ(status.sink_kind, 1);
    EXPECT_NE(status.formats60 & (1u << HDMI_FMT_1080I), 0u);
    EXPECT_EQ(value_ioctl(fd_, 4, 1), -EIO);  // TMDS waits for the receiver sense

    sim::hdmi::sink_rsen(true);
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_RSEN, 1));

    ASSERT_EQ(set_reso(fd_, {2, 1, 0, 0, 0}), 0);  // 1080i 60 Hz, the sink's colour and kind
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_RESO, 9));
    EXPECT_EQ(last_of(HDMI_KIND_RESO).result, 0);
    Shdmi_audio_data audio{0, 0, 0};
    ASSERT_EQ(record_ioctl(fd_, 8, &audio), 0);
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_AUDIO, 1));

    ASSERT_EQ(value_ioctl(fd_, 4, 1), 0);
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_TMDS, 1));
    EXPECT_EQ(last_of(HDMI_KIND_TMDS).result, 0);
    // What the sink sees: the link on, VIC 5 in the AVI InfoFrame, the 48 kHz clock of 74.176 MHz.
    EXPECT_EQ(sim::hdmi::reg(0x723C) & 0x3F, 5);
    uint32_t n = uint32_t(sim::hdmi::reg(0x7201) & 0xF) << 16 | sim::hdmi::reg(0x7202) << 8 | sim::hdmi::reg(0x7203);
    EXPECT_EQ(n, 11648u);
    EXPECT_EQ(sim::hdmi::reg(0x72A1) & 0x3C, 0x00);  // TMDS drivers out of power down
    EXPECT_EQ(set_reso(fd_, {2, 1, 0, 0, 0}), -EIO);  // no resolution change while outputting

    seen_.clear();
    ASSERT_EQ(value_ioctl(fd_, 3, 0), 0);
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_POWER, 0));
    wait_kind(fd_, -1, 0, 300);
    EXPECT_TRUE(saw(HDMI_KIND_TMDS, 0));
    EXPECT_TRUE(saw(HDMI_KIND_RESO, 0));
    EXPECT_TRUE(saw(HDMI_KIND_RSEN, 0));
    EXPECT_EQ(sim::hdmi::reg(0x72D6) & 0x01, 0x01);  // back in power save
    EXPECT_EQ(record_ioctl(fd_, 2, &status), -EAGAIN);
}

TEST_F(HdmiOutput, UnplugDuringTheEdidReadGoesBackToTheHotPlugWait) {
    to_edid_read();
    if (HasFatalFailure()) return;
    hdmi_core_chart chart;
    sim::hdmi::sink_unplug();
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_ERROR, 1));  // the hot plug lost
    EXPECT_EQ(last_of(HDMI_KIND_ERROR), (Note{HDMI_KIND_ERROR, 1, 1}));
    wait_kind(fd_, -1, 0, 500);
    for (const Note& n : seen_) EXPECT_FALSE(n.kind == HDMI_KIND_ERROR && n.value < 0) << n;  // none for the stopped task
    hdmi_core_get_state_chart_data(&chart);
    EXPECT_EQ(chart.current, HDMI_ST_HPD_DETECT_WAIT);
    EXPECT_EQ(chart.task_id[HDMI_CAT_DETECT], HDMI_TASK_DETECT_HPD);
    EXPECT_EQ(chart.task_id[HDMI_CAT_REQUEST], 0);

    // TMDS in the hot-plug wait: on refused, off told to the caller alone.
    int other = open_client(0xFFFFFFFFu);
    ASSERT_GE(other, 0);
    EXPECT_EQ(value_ioctl(fd_, 4, 1), -EIO);
    EXPECT_EQ(value_ioctl(fd_, 4, 0), 0);
    EXPECT_EQ(drain(fd_), (std::vector<Note>{{HDMI_KIND_TMDS, 0, 0}}));
    EXPECT_TRUE(drain(other).empty());
    hdmi_monitor_status status{};
    EXPECT_EQ(record_ioctl(fd_, 2, &status), -EAGAIN);
}

TEST_F(HdmiOutput, TwoClientsOfTheResolution) {
    int other = open_client(1u << HDMI_KIND_RESO);
    ASSERT_GE(other, 0);
    int quiet = open_client(0);  // still gets its own requests' results
    ASSERT_GE(quiet, 0);
    to_setting_wait();
    drain(other);
    ASSERT_EQ(set_reso(fd_, {2, 1, 0, 1, 1}), 0);
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_RESO, 9));
    EXPECT_EQ(drain(other), (std::vector<Note>{{HDMI_KIND_RESO, 0, 9}}));
    ASSERT_EQ(set_reso(fd_, {2, 1, 0, 1, 1}), 0);  // the same again: only the requester hears
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_RESO, 9));
    wait_kind(fd_, -1, 0, 200);
    EXPECT_TRUE(drain(other).empty());

    ASSERT_EQ(set_reso(quiet, {3, 1, 0, 1, 1}), 0);  // 720p 60 Hz
    ASSERT_TRUE(wait_kind(quiet, HDMI_KIND_RESO, 11));
    EXPECT_EQ(drain(other), (std::vector<Note>{{HDMI_KIND_RESO, 0, 11}}));

    // Arguments out of range, and the content past the CN table.
    EXPECT_EQ(set_reso(fd_, {5, 0, 0, 0, 0}), -EINVAL);
    EXPECT_EQ(set_reso(fd_, {0, 2, 0, 0, 0}), -EINVAL);
    EXPECT_EQ(value_ioctl(fd_, 11, 5), -EINVAL);
    EXPECT_EQ(value_ioctl(fd_, 3, 2), -EINVAL);
}

TEST_F(HdmiOutput, TheBaseGenerationRefuses1080p) {
    sim::hdmi::install(0x00);
    to_setting_wait();
    ASSERT_EQ(set_reso(fd_, {4, 1, 0, 1, 1}), 0);
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_RESO, 13));
    EXPECT_EQ(last_of(HDMI_KIND_RESO).result, -EINVAL);
    ASSERT_EQ(set_reso(fd_, {2, 1, 0, 1, 1}), 0);  // 1080i still goes
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_RESO, 9));
    EXPECT_EQ(last_of(HDMI_KIND_RESO).result, 0);
}

TEST_F(HdmiOutput, ASettingWhoseTaskCannotStartAfterAnotherIsAnsweredWithTheError) {
    to_setting_wait();
    seen_.clear();
    // The 3D mode waits behind the running resolution task; its task refuses mode 5.
    ASSERT_EQ(set_reso(fd_, {2, 1, 0, 1, 1}), 0);
    ASSERT_EQ(value_ioctl(fd_, 12, 5), 0);
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_DIMENSION, 5));
    EXPECT_EQ(last_of(HDMI_KIND_DIMENSION).result, -EINVAL);
    EXPECT_TRUE(saw(HDMI_KIND_ERROR, -EINVAL));
    EXPECT_EQ(last_of(HDMI_KIND_RESO), (Note{HDMI_KIND_RESO, 0, 9}));
    hdmi_core_chart chart;
    hdmi_core_get_state_chart_data(&chart);
    EXPECT_EQ(chart.slots[HDMI_SLOT_DIMENSION], nullptr);
    // The requests after it go on as usual.
    ASSERT_EQ(value_ioctl(fd_, 12, 8), 0);
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_DIMENSION, 8));
    EXPECT_EQ(last_of(HDMI_KIND_DIMENSION).result, 0);
}

TEST_F(HdmiOutput, ASettingPostedWhileTheChartWalksRunsOnceItArrives) {
    to_setting_wait();
    ASSERT_EQ(set_reso(fd_, {2, 1, 0, 1, 1}), 0);
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_RESO, 9));
    ASSERT_EQ(value_ioctl(fd_, 4, 1), 0);
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_TMDS, 1));
    // TMDS off walks back to the setting wait; a resolution asked for on the way waits for
    // the walk's end, then is programmed.
    ASSERT_EQ(value_ioctl(fd_, 4, 0), 0);
    hdmi_core_chart chart{};
    for (int i = 0; i < 200; i++) {
        hdmi_core_get_state_chart_data(&chart);
        if (chart.final_state == HDMI_ST_OUTPUT_SETTING_WAIT) break;
        sys::sleep_ns(kMs / 4);
    }
    ASSERT_EQ(chart.final_state, HDMI_ST_OUTPUT_SETTING_WAIT);
    ASSERT_EQ(chart.transing, 1);
    ASSERT_EQ(set_reso(fd_, {3, 1, 0, 1, 1}), 0);  // 720p 60 Hz
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_TMDS, 0));
    EXPECT_TRUE(wait_kind(fd_, HDMI_KIND_RESO, 11));
    EXPECT_EQ(last_of(HDMI_KIND_RESO).result, 0);
    EXPECT_EQ(sim::hdmi::reg(0x723C) & 0x3F, 4);
}

// Power off while the EDID is read: the EDID task is stopped, the power-off walk runs and
// its request is answered, and the chart rests in power off with no request left behind.
TEST_F(HdmiOutput, PowerOffDuringTheEdidReadIsAnswered) {
    to_edid_read();
    if (HasFatalFailure()) return;
    hdmi_core_chart chart;
    ASSERT_EQ(value_ioctl(fd_, 3, 0), 0);
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_POWER, 0));
    EXPECT_EQ(last_of(HDMI_KIND_POWER).result, 0);
    wait_kind(fd_, -1, 0, 500);
    hdmi_core_get_state_chart_data(&chart);
    EXPECT_EQ(chart.current, HDMI_ST_POWER_OFF);
    EXPECT_EQ(chart.final_state, HDMI_ST_POWER_OFF);
    EXPECT_EQ(chart.vector, nullptr);
    EXPECT_EQ(chart.task_id[HDMI_CAT_REQUEST], 0);
    for (int slot = 0; slot < HDMI_SLOTS; slot++) EXPECT_EQ(chart.slots[slot], nullptr) << slot;
    EXPECT_EQ(sim::hdmi::reg(0x72D6) & 0x01, 0x01);  // back in power save
}

TEST_F(HdmiOutput, ASettingWhoseTaskAnEarlierRequestStopsIsStillAnswered) {
    to_setting_wait();
    // TMDS off in the setting wait stops the running resolution task; it runs again.
    ASSERT_EQ(set_reso(fd_, {2, 1, 0, 1, 1}), 0);
    ASSERT_EQ(value_ioctl(fd_, 4, 0), 0);
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_RESO, 9));
    EXPECT_EQ(last_of(HDMI_KIND_RESO).result, 0);
    EXPECT_EQ(sim::hdmi::reg(0x723C) & 0x3F, 5);
    // Power off stops it for good: it is cancelled.
    seen_.clear();
    ASSERT_EQ(set_reso(fd_, {3, 1, 0, 1, 1}), 0);
    ASSERT_EQ(value_ioctl(fd_, 3, 0), 0);
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_POWER, 0));
    wait_kind(fd_, -1, 0, 500);
    EXPECT_TRUE(std::find(seen_.begin(), seen_.end(), Note{HDMI_KIND_RESO, -EIO, 11}) != seen_.end());
    EXPECT_EQ(last_of(HDMI_KIND_POWER).result, 0);
}

TEST_F(HdmiOutput, TmdsOffWhileTheLinkIsSwitchedOnEndsOffAndAnswersBoth) {
    to_setting_wait();
    ASSERT_EQ(set_reso(fd_, {2, 1, 0, 1, 1}), 0);
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_RESO, 9));
    seen_.clear();
    ASSERT_EQ(value_ioctl(fd_, 4, 1), 0);
    hdmi_core_chart chart{};
    for (int i = 0; i < 400 && chart.task_id[HDMI_CAT_REQUEST] != 5 /* TMDS_LINK_ON */; i++) {
        sys::sleep_ns(kMs / 4);
        hdmi_core_get_state_chart_data(&chart);
    }
    ASSERT_EQ(chart.task_id[HDMI_CAT_REQUEST], 5 /* TMDS_LINK_ON */);
    ASSERT_EQ(value_ioctl(fd_, 4, 0), 0);  // while the link is being switched on
    wait_kind(fd_, -1, 0, 1500);
    // The switch-on overtaken ends with -EIO; the last TMDS value stays off.
    EXPECT_EQ(seen_, (std::vector<Note>{{HDMI_KIND_TMDS, 0, 0}, {HDMI_KIND_TMDS, -EIO, 1}}));
    EXPECT_EQ(Ghdmi_data.last[HDMI_KIND_TMDS], 0);
    hdmi_core_get_state_chart_data(&chart);
    EXPECT_EQ(chart.current, HDMI_ST_OUTPUT_SETTING_WAIT);
    EXPECT_EQ(chart.final_state, HDMI_ST_OUTPUT_SETTING_WAIT);
    EXPECT_EQ(chart.task_id[HDMI_CAT_REQUEST], 0);
    for (int slot = 0; slot < HDMI_SLOTS; slot++) EXPECT_EQ(chart.slots[slot], nullptr) << slot;
    EXPECT_EQ(sim::hdmi::reg(0x72A1) & 0x3C, 0x3C);  // TMDS drivers powered down
}

TEST_F(HdmiOutput, ReceiverSenseLostWhileOutputtingAndASettingBeforeThePlug) {
    ASSERT_EQ(value_ioctl(fd_, 3, 1), 0);
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_POWER, 1));
    // A setting before there is anything to program completes at once, and is used later.
    Shdmi_audio_data audio{0, 0, 1};
    ASSERT_EQ(record_ioctl(fd_, 8, &audio), 0);
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_AUDIO, 2));
    EXPECT_EQ(last_of(HDMI_KIND_AUDIO).result, 0);
    sim::hdmi::sink_plug(sink_edid());
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_MONITOR, 0x1000));
    sim::hdmi::sink_rsen(true);
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_RSEN, 1));
    ASSERT_EQ(set_reso(fd_, {2, 1, 0, 1, 1}), 0);
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_RESO, 9));
    ASSERT_EQ(value_ioctl(fd_, 4, 1), 0);
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_TMDS, 1));
    EXPECT_EQ(sim::hdmi::reg(0x7215) >> 4, 3);  // 32 kHz from the early setting

    seen_.clear();
    sim::hdmi::sink_rsen(false);
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_ERROR, 2));
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_TMDS, 0));
    hdmi_core_chart chart;
    wait_kind(fd_, -1, 0, 300);
    hdmi_core_get_state_chart_data(&chart);
    EXPECT_EQ(chart.current, HDMI_ST_RSEN_DETECT_WAIT);
    sim::hdmi::sink_rsen(true);
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_RSEN, 1));
    ASSERT_EQ(value_ioctl(fd_, 4, 1), 0);
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_TMDS, 1));
}

TEST_F(HdmiOutput, DeviceRecordsAndErrors) {
    char small[11];
    EXPECT_EQ(posix::read(fd_, small, sizeof small), -1);
    EXPECT_EQ(errno, EMSGSIZE);
    char record[12];
    EXPECT_EQ(posix::read(fd_, record, sizeof record), -1);
    EXPECT_EQ(errno, EAGAIN);
    pollfd p{fd_, POLLIN, 0};
    EXPECT_EQ(posix::poll(&p, 1, 0), 0);

    // The device status: 18 bytes taken of what is written, the name's last byte forced to 0.
    char status[40];
    std::memset(status, 'x', sizeof status);
    status[0] = 0x05;
    EXPECT_EQ(posix::write(fd_, status, 17), -1);
    EXPECT_EQ(errno, EMSGSIZE);
    EXPECT_EQ(posix::write(fd_, status, sizeof status), 40);
    EXPECT_EQ(Ghdmi_data.device_status[0], 0x05);
    EXPECT_EQ(Ghdmi_data.device_status[16], 'x');
    EXPECT_EQ(Ghdmi_data.device_status[17], 0);

    EXPECT_EQ(posix::ioctl(fd_, 0xC0044813u, nullptr), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(value_ioctl(fd_, 10, 2), -EINVAL);
    EXPECT_EQ(value_ioctl(fd_, 10, 1), 0);

    // Register access: the record is 12 + count bytes; its data come back in place.
    struct {
        uint32_t direction, address, count;
        uint8_t data[2];
    } access{1, 0x7242, 1, {0, 0xEE}};
    ASSERT_EQ(record_ioctl(fd_, 9, &access), 0);
    EXPECT_EQ(access.data[0], sim::hdmi::reg(0x7242));
    EXPECT_EQ(access.data[1], 0xEE);  // past the record: untouched
    access = {0, 0x72C9, 1, {0x07, 0}};
    ASSERT_EQ(record_ioctl(fd_, 9, &access), 0);
    EXPECT_EQ(sim::hdmi::reg(0x72C9), 0x07);
    access = {1, 0x7242, 17, {0, 0}};
    EXPECT_EQ(record_ioctl(fd_, 9, &access), -EINVAL);
    access = {2, 0x7242, 1, {0, 0}};
    EXPECT_EQ(record_ioctl(fd_, 9, &access), -EINVAL);

    // Three queued records come out oldest first.
    ASSERT_EQ(value_ioctl(fd_, 11, 2), 0);
    ASSERT_EQ(value_ioctl(fd_, 7, 0x109), 0);
    ASSERT_EQ(value_ioctl(fd_, 12, 8), 0);
    sys::sleep_ns(200 * kMs);
    EXPECT_EQ(drain(fd_), (std::vector<Note>{{HDMI_KIND_CONTENT, 0, 2}, {HDMI_KIND_SRCDEV, 0, 9}, {HDMI_KIND_DIMENSION, 0, 8}}));
}

TEST_F(HdmiOutput, TwoReadersOfOneFileGetEveryRecordOnce) {
    // TMDS off where it is not accepted, at its last value: a record for the caller alone.
    const int records = 20000;
    for (int i = 0; i < records; i++) ASSERT_EQ(value_ioctl(fd_, 4, 0), 0);
    // A copy that fails leaves the record where it was.
    EXPECT_EQ(posix::read(fd_, reinterpret_cast<void*>(16), 12), -1);
    EXPECT_EQ(errno, EINVAL);
    std::atomic<int> read_total{0};
    auto reader = [&] {
        Shdmi_read_data r;
        while (posix::read(fd_, &r, sizeof r) == 12) read_total++;
    };
    std::thread a(reader), b(reader);
    a.join();
    b.join();
    EXPECT_EQ(read_total.load(), records);
}

TEST_F(HdmiOutput, TheLastReleaseEndsTheChartAndTheNextOpenStartsInPowerOff) {
    to_setting_wait();
    for (int fd : fds_) posix::close(fd);
    fds_.clear();
    fd_ = open_client(0xFFFFFFFFu);
    ASSERT_GE(fd_, 0);
    hdmi_core_chart chart;
    hdmi_core_get_state_chart_data(&chart);
    EXPECT_EQ(chart.current, HDMI_ST_POWER_OFF);
    EXPECT_EQ(chart.final_state, HDMI_ST_POWER_OFF);
    ASSERT_EQ(value_ioctl(fd_, 3, 1), 0);
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_MONITOR, 0x1000));  // the sink is still there
}

std::string read_proc(const char* path) {
    std::string text;
    int fd = posix::open(path, O_RDWR);
    if (fd < 0) return text;
    char buf[1000];
    ssize_t n;
    while ((n = posix::read(fd, buf, sizeof buf)) > 0) text.append(buf, size_t(n));
    posix::close(fd);
    return text;
}

void select_proc(const char* path, const std::string& word) {
    int fd = posix::open(path, O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(posix::write(fd, word.data(), word.size()), ssize_t(word.size()));
    posix::close(fd);
}

TEST_F(HdmiOutput, TheProcDumpShowsTheChartAndTheSinksEdid) {
    to_setting_wait();
    select_proc("/proc/driver/hdmi", "data\n");
    std::string text = read_proc("/proc/driver/hdmi");
    EXPECT_NE(text.find(" current status  [SETTING_WAIT]\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" task category [DETECT]  task [OBSERVE_RSEN] state[EXECUTE]\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" PhysicalAddr     = 0x1000\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" RSEN             = RSEN_ENABLE\n"), std::string::npos) << text;

    select_proc("/proc/driver/hdmi", "ed\n");  // the first count - 1 characters: "edid"
    text = read_proc("/proc/driver/hdmi");
    EXPECT_NE(text.find("Source Physical Address(A.B.C.D) = 1.0.0.0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Number of Extension Blocks = 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Check-sum              : OK\n"), std::string::npos) << text;

    select_proc("/proc/driver/hdmi", "edidreg\n");
    text = read_proc("/proc/driver/hdmi");
    EXPECT_NE(text.find("\n 00| 00 FF FF FF FF FF FF 00"), std::string::npos) << text;
    EXPECT_NE(text.find("\n F0|"), std::string::npos) << text;  // both blocks, one page

    // Without a sink the direct read gives up instead of waiting for ever.
    sim::hdmi::sink_unplug();
    select_proc("/proc/driver/hdmi", "edid\n");
    int64_t t0 = sys::monotonic_ns();
    text = read_proc("/proc/driver/hdmi");
    EXPECT_LT(sys::monotonic_ns() - t0, 5000 * kMs);
    EXPECT_NE(text.find("Number of Extension Blocks = 0\n"), std::string::npos) << text;
    select_proc("/proc/driver/hdmi", "xyz\n");  // no keyword: the selection stays
    text = read_proc("/proc/driver/hdmi");
    EXPECT_NE(text.find("Monitor Information"), std::string::npos) << text;
    int fd = posix::open("/proc/driver/hdmi", O_RDWR);
    EXPECT_EQ(posix::write(fd, "", 0), 0);
    posix::close(fd);
}

TEST_F(HdmiOutput, TheEdidDumpDecodesColoursTimingsCodesAudioAnd3DAndTheRegisterDumpRestoresItsHold) {
    sim::hdmi::EdidLayout layout;
    layout.timings = {sim::hdmi::timing_1080i60()};
    sim::hdmi::CeaBlock cea;
    cea.vics = {5 | 0x80, 4, 16, 99};
    cea.audio = {{0x09, 0x07, 0x07}, {0x15, 0x07, 0x50}};  // LPCM 2ch 32-48 kHz, AC-3 6ch
    cea.content_types = 0x03;
    cea.latency_fields = 2;
    cea.video_present = true;
    cea.present3d = true;
    cea.multi3d = 1;
    cea.structure_all = 0x0001;      // frame packing for every code
    cea.hdmi_vics = {1};
    cea.entries3d = {0x08, 0x10};    // code 0: side-by-side half, sub-sampling detail 1
    layout.cea = {cea};
    ASSERT_EQ(value_ioctl(fd_, 3, 1), 0);
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_POWER, 1));
    sim::hdmi::sink_plug(sim::hdmi::make_edid(layout));
    ASSERT_TRUE(wait_kind(fd_, HDMI_KIND_MONITOR, 0x1000));

    select_proc("/proc/driver/hdmi", "edid\n");
    std::string text = read_proc("/proc/driver/hdmi");
    for (const char* line : {
             // Chromaticity as edid-decode gives it (0.6396, 0.3300, ...), to three places.
             "\n--- Color Characteristics ---\n", "Red     X = 0.640  Y = 0.330\n", "Green   X = 0.300  Y = 0.600\n",
             "Blue    X = 0.150  Y = 0.060\n", "White   X = 0.313  Y = 0.329\n",
             "\n********** Establish Timings *********\n", " 720*400  @70Hz (VGA)   : OFF\n",
             " 640*480  @60Hz (VGA)   : ON\n", " 800*600  @60Hz (VESA)  : ON\n", "1024*768  @60Hz (VESA)  : ON\n",
             "1152*870  @75Hz (MAC2)  : OFF\n     Reserved        \n",
             "No 0  1920*1080i 60Hz 16:9 Native\n", "No 1  1280* 720p 60Hz 16:9 \n", "No 2  1920*1080p 60Hz 16:9 \n",
             "No3 Reserved for the Future\n",
             "Audio Coding Type    : LPCM\nAudio Channel Count  : 2ch\nSampling Frequency   : 32kHz\n"
             "Sampling Frequency   : 44.1KHz(CD)\nSampling Frequency   : 48KHz\n",
             "Audio Coding Type    : AC-3\nAudio Channel Count  : 6ch\n",
             "Content Type : Graphics = Y\nContent Type : Photo    = Y\nContent Type : Cinema   = N\n",
             "3D Present : Yes\n", "\n---- VIC in Vendor Specific Data Block ----\nNo 0  3840*2160p 30Hz\n",
             "\n---- 3D Structure Format ----\nNo 0  1920*1080i 60Hz 16:9 Native\n    - Frame packing\n",
             "No3 Reserved for the Future\n    - Frame packing\n",
             "    - Side-by-Side (Half): Horizontal sub-sampling\n        Odd/Left picture, Odd/Right picture\n",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n---\n" << text;

    // The register dump holds the packet buffers' update (7244[0]) while it reads device
    // 0x70 and gives the register its shadow's value back.
    uint8_t before = sim::hdmi::reg(0x7244);
    select_proc("/proc/driver/hdmi", "reg\n");
    text = read_proc("/proc/driver/hdmi");
    size_t at = 0;
    for (const char* device : {"\nDevice Address [0x72]\n", "\nDevice Address [0x70]\n", "\nDevice Address [0x7E]\n",
                               "\nDevice Address [0x7C]\n"}) {
        size_t found = text.find(device, at);
        ASSERT_NE(found, std::string::npos) << device;
        at = found + 1;
    }
    EXPECT_NE(text.find("   | 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n"), std::string::npos);
    EXPECT_EQ(sim::hdmi::reg(0x7244), before);
}

TEST_F(HdmiOutput, AFailingLoadStepUnwindsTheStepsBeforeIt) {
    for (int fd : fds_) posix::close(fd);
    fds_.clear();
    ASSERT_EQ(klib::rmmod("avlink_drv"), 0);
    for (const char* entry : {"driver/hdmi", "driver/cec", "driver/hpd"}) {
        klib::fail_proc_creation(entry);
        EXPECT_EQ(klib::insmod(KLIB_MODULE(avlink_drv)), -EACCES) << entry;
        klib::fail_proc_creation("");
        EXPECT_FALSE(klib::module_loaded("avlink_drv"));
        EXPECT_FALSE(posix::has_node("/dev/hdmi")) << entry;
        EXPECT_FALSE(posix::has_node("/dev/cec")) << entry;
        EXPECT_LT(posix::open("/proc/driver/hdmi", O_RDONLY), 0) << entry;
    }
    // The last step, the hot-plug device, finds its minor taken: steps 6 to 0 are undone.
    static const file_operations none = {};
    static qirumisc_dev squatter = {QIRUMISC_CHAR, 29, "/dev/squatter", &none, nullptr};
    ASSERT_EQ(qirumisc_register(&squatter), 0);
    EXPECT_EQ(klib::insmod(KLIB_MODULE(avlink_drv)), -EBUSY);
    qirumisc_deregister(&squatter);
    EXPECT_FALSE(posix::has_node("/dev/hdmi"));
    EXPECT_LT(posix::open("/proc/driver/hpd", O_RDONLY), 0);
    EXPECT_LT(posix::open("/proc/driver/cec", O_RDONLY), 0);
    ASSERT_EQ(klib::insmod(KLIB_MODULE(avlink_drv)), 0);
    for (const char* node : {"/dev/hdmi", "/dev/cec", "/dev/hpd"}) EXPECT_TRUE(posix::has_node(node)) << node;
    fd_ = open_client(0xFFFFFFFFu);
    ASSERT_GE(fd_, 0);
}

}  // namespace chart_test
