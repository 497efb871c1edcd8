// The power and TMDS tasks on the bus: what the transmitter holds after each, for both
// device generations, with the product name the SPD InfoFrame carries.
#include <cstring>

#include "drivers/avlink/hdmi_core.h"
#include "drivers/avlink/tests/avlink_fixture.h"

namespace avlink_test {
namespace {

// Runs the HDMI task bodies directly on the simulated bus and reads back the transmitter's
// registers. A test fills the global Ghdmi_data, then run() hands its address to a body and waits
// for the result. That result comes through the task's callback, which captures nothing and so
// finds the fixture's results through this pointer. Registers keep their values from one run to
// the next within a test, so the order of the runs matters.
Results* g_power_results;

class PowerTasks : public Bus {
protected:
    void SetUp() override {
        Bus::SetUp();
        g_power_results = &results_;
        // Ghdmi_data outlives the fixture, so settings left by one test would reach the next.
        // Tests also rely on the zeroes, such as audio.mute being 0 at the first TMDS on.
        std::memset(&Ghdmi_data, 0, sizeof Ghdmi_data);
        ASSERT_EQ(hdmi_tx_init_connection(&task_.conn), 0);
        task_.conn.owner = &task_;
        task_.callback = [](int, int result, int, int) { g_power_results->add(result); };
    }
    void TearDown() override {
        // The callback uses g_power_results without a check, so the pointer stays set until the
        // connection is released.
        hdmi_tx_release_connection(&task_.conn);
        g_power_results = nullptr;
        Bus::TearDown();
    }
    // Returns a body's own non-zero code at once, without waiting for a callback. Otherwise it
    // returns the newest callback result, or 1000 when none arrives within 2000 ms.
    int run(int (*body)(hdmi_tx_connection*, void*)) {
        // Counted before the body starts, so a result delivered while the body is still running is
        // not missed.
        size_t before = results_.size();
        int rc = body(&task_.conn, &Ghdmi_data);
        if (rc != 0) return rc;
        if (!results_.wait(before + 1, 2000)) return 1000;
        return results_.values.back();
    }
    static void set_device_status(uint8_t source, const char* name) {
        std::memset(Ghdmi_data.device_status, 0, sizeof Ghdmi_data.device_status);
        Ghdmi_data.device_status[0] = source;
        // The name follows the source byte. The bound stops the copy at byte HDMI_DEVICE_STATUS -
        // 2, so the zero from memset still ends a name that is cut.
        std::strncpy(reinterpret_cast<char*>(Ghdmi_data.device_status + 1), name, HDMI_DEVICE_STATUS - 2);
    }
    // Keeps zero bytes, so the string is 16 long whatever the name, and an expected value must
    // include the padding.
    static std::string product() {
        std::string s;
        for (int i = 0; i < 16; ++i) s += char(sim::hdmi::reg(uint16_t(0x700C + i)));
        return s;
    }

    Results results_;
    hdmi_core_task task_{};
};

TEST_F(PowerTasks, PowerOnProgramsTheUpperGenerationAndTheSpdInfoFrame) {
    set_device_status(0x05, "Camera");
    ASSERT_EQ(run(hdmi_core_task_power_on), 0);
    EXPECT_EQ(hdmi_core_device_id, HDMI_DEVICE_UPPER);
    EXPECT_EQ(sim::hdmi::reg(0x72A2), 0xB0);
    EXPECT_EQ(sim::hdmi::reg(0x72E6), 0xFD);
    EXPECT_EQ(sim::hdmi::reg(0x72E4), 0x68);  // 7:3 = 0xD over the power-on 0x28
    EXPECT_EQ(sim::hdmi::reg(0x72A1), 0x3C);  // out of power save
    EXPECT_EQ(sim::hdmi::reg(0x72D6), 0x80);
    EXPECT_EQ(sim::hdmi::reg(0x7000), 0x83);
    EXPECT_EQ(sim::hdmi::reg(0x7001), 0x01);
    EXPECT_EQ(sim::hdmi::reg(0x7002), 0x19);
    EXPECT_EQ(product(), std::string("Camera") + std::string(10, '\0'));
    EXPECT_EQ(sim::hdmi::reg(0x701C), 0x05);
}

TEST_F(PowerTasks, TheBaseGenerationGetsItsOwnSettingsAndALongNameIsCut) {
    sim::hdmi::install(0x00);
    set_device_status(0x01, "A Twenty Char Name..");
    ASSERT_EQ(run(hdmi_core_task_power_on), 0);
    EXPECT_EQ(hdmi_core_device_id, 0x00);
    EXPECT_EQ(sim::hdmi::reg(0x72A2), 0x94);
    EXPECT_EQ(sim::hdmi::reg(0x72BA), 0x10);
    EXPECT_EQ(product(), "A Twenty Char Na");
    // The connection stays the same while the device behind it changes, so this power-on must
    // identify the device again instead of keeping 0x00.
    sim::hdmi::install(0x81);
    ASSERT_EQ(run(hdmi_core_task_power_on), 0);
    EXPECT_EQ(hdmi_core_device_id, HDMI_DEVICE_UPPER);  // 0x81 counts as 0x80
    sim::i2c::detach(0x39);
    EXPECT_EQ(run(hdmi_core_task_power_on), -ENODEV);  // the identification cannot be read
}

TEST_F(PowerTasks, TmdsOnEnablesThePacketsAndAudioUnlessMutedAndPowerOffUnplugs) {
    EXPECT_EQ(add_exec_list[0], nullptr);
    EXPECT_EQ(add_exec_list[2], &hdmi_core_task_power_on);
    EXPECT_EQ(add_exec_list[15], &hdmi_core_task_observe_rsen);
    ASSERT_EQ(run(add_exec_list[2]), 0);
    ASSERT_EQ(run(hdmi_core_task_tmds_on), 0);
    EXPECT_EQ(sim::hdmi::reg(0x7240) & 0xC0, 0xC0);  // SPD InfoFrame, AV mute cleared
    EXPECT_EQ(sim::hdmi::reg(0x7244) & 0x78, 0x78);
    EXPECT_EQ(sim::hdmi::reg(0x724B) & 0xC0, 0x80);
    // Power-on alone leaves 0x3C here. TMDS on clears these four bits, and power-off sets them
    // again together with bit 6, giving 0x7C.
    EXPECT_EQ(sim::hdmi::reg(0x72A1) & 0x3C, 0x00);

    // Switching off first clears the audio bits of the unmuted run; otherwise the muted run below
    // could pass or fail on leftovers.
    ASSERT_EQ(run(hdmi_core_task_tmds_off), 0);
    EXPECT_EQ(sim::hdmi::reg(0x7244) & 0x78, 0x00);
    EXPECT_EQ(sim::hdmi::reg(0x7240) & 0xC4, 0x00);
    Ghdmi_data.audio.mute = 1;
    ASSERT_EQ(run(hdmi_core_task_tmds_on), 0);
    EXPECT_EQ(sim::hdmi::reg(0x7244) & 0x78, 0x10);  // only 7244[4]

    ASSERT_EQ(run(hdmi_core_task_power_off), 0);
    EXPECT_EQ(sim::hdmi::reg(0x7294), 0x00);
    EXPECT_EQ(sim::hdmi::reg(0x7241) & 0x40, 0x40);
    EXPECT_EQ(sim::hdmi::reg(0x72D6) & 0x01, 0x01);
    EXPECT_EQ(sim::hdmi::reg(0x72A1) & 0x7C, 0x7C);
}

}  // namespace
}  // namespace avlink_test

namespace avlink_test {
namespace {

class ResolutionTask : public PowerTasks {};

TEST_F(ResolutionTask, Format1080i60ReachesTheSinkAsVic5WithItsAudioClock) {
    ASSERT_EQ(run(hdmi_core_task_power_on), 0);
    Ghdmi_data.reso = hdmi_reso_data{2, 1, 0, 1, 1};
    ASSERT_EQ(run(hdmi_core_task_reso), 0);
    EXPECT_EQ(sim::hdmi::reg(0x723C) & 0x3F, 5);
    // N is 20 bits wide, its top four in the low nibble of 0x7201. 11648 is 0x2D80, so the three
    // registers contribute 0x0, 0x2D and 0x80.
    uint32_t n = uint32_t(sim::hdmi::reg(0x7201) & 0xF) << 16 | sim::hdmi::reg(0x7202) << 8 | sim::hdmi::reg(0x7203);
    EXPECT_EQ(n, 11648u);
    EXPECT_EQ(sim::hdmi::reg(0x7215) >> 4, 2);          // 48 kHz
    EXPECT_EQ(sim::hdmi::reg(0x7256) >> 6, 2);          // BT.709
    EXPECT_EQ((sim::hdmi::reg(0x7255) >> 5) & 3, 1);    // YCbCr 4:2:2
    EXPECT_EQ(sim::hdmi::reg(0x7298) & 0xF0, 0xA0);     // the 74.25 MHz gear
}

TEST_F(ResolutionTask, EverySettingGetsItsCodeAndClockAnd1080pOnTheBaseDeviceIsRefused) {
    struct Case {
        hdmi_reso_data reso;
        uint32_t frequency;
        uint8_t code;
        uint32_t n;
    };
    // Frequency 0 is 48 kHz and 1 is 32 kHz. The 60 Hz codes 4 and 16 run at clocks divided by
    // 1.001, hence N of 11648 and 5824; the 50 Hz codes take the plain 6144 or 4096.
    const Case cases[] = {
        {{0, 0, 0, 0, 0}, 0, 6, 6144},   {{0, 1, 1, 0, 0}, 1, 22, 4096}, {{1, 0, 1, 2, 1}, 0, 17, 6144},
        {{3, 0, 1, 1, 2}, 0, 19, 6144},  {{3, 0, 0, 1, 1}, 1, 4, 11648}, {{4, 0, 0, 1, 1}, 0, 16, 5824},
        {{4, 1, 1, 2, 1}, 1, 31, 4096},
    };
    ASSERT_EQ(run(hdmi_core_task_power_on), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        Ghdmi_data.reso = c.reso;
        Ghdmi_data.audio.frequency = c.frequency;
        ASSERT_EQ(run(hdmi_core_task_reso), 0);
        EXPECT_EQ(sim::hdmi::reg(0x723C) & 0x3F, c.code);
        uint32_t n = uint32_t(sim::hdmi::reg(0x7201) & 0xF) << 16 | sim::hdmi::reg(0x7202) << 8 | sim::hdmi::reg(0x7203);
        EXPECT_EQ(n, c.n);
    }
    // One past the highest format the cases use, so even the upper generation refuses it.
    Ghdmi_data.reso = hdmi_reso_data{5, 0, 0, 1, 1};
    EXPECT_EQ(run(hdmi_core_task_reso), -EINVAL);

    sim::hdmi::install(0x00);
    ASSERT_EQ(run(hdmi_core_task_power_on), 0);
    Ghdmi_data.reso = hdmi_reso_data{4, 0, 0, 1, 1};
    EXPECT_EQ(run(hdmi_core_task_reso), -EINVAL);
    // Power-off leaves this same bit set. The refusal does not block the connection: format 3 is
    // accepted right after it.
    EXPECT_EQ(sim::hdmi::reg(0x7241) & 0x40, 0x40);
    Ghdmi_data.reso = hdmi_reso_data{3, 0, 0, 1, 1};
    EXPECT_EQ(run(hdmi_core_task_reso), 0);
}

}  // namespace
}  // namespace avlink_test

namespace avlink_test {
namespace {

class SettingTasks : public PowerTasks {
protected:
    void SetUp() override {
        PowerTasks::SetUp();
        ASSERT_EQ(run(hdmi_core_task_power_on), 0);
    }
    static uint32_t audio_n() {
        return uint32_t(sim::hdmi::reg(0x7201) & 0xF) << 16 | sim::hdmi::reg(0x7202) << 8 | sim::hdmi::reg(0x7203);
    }
};

TEST_F(SettingTasks, AudioWithoutAResolutionChangesOnlyMuteAndModeThenTheClockFollows) {
    Ghdmi_data.audio = Shdmi_audio_data{0, 1, 0};
    ASSERT_EQ(run(hdmi_core_task_audio), 0);
    EXPECT_EQ(sim::hdmi::reg(0x720A) & 0x10, 0x10);  // AC-3
    EXPECT_EQ(sim::hdmi::reg(0x7273) & 0x07, 0);
    EXPECT_EQ(audio_n(), 0u);

    Ghdmi_data.reso = hdmi_reso_data{2, 1, 0, 1, 1};
    // Set by hand to stand for an earlier resolution and TMDS on. With the zeroes from SetUp the
    // first audio run left N at 0; this one writes it.
    Ghdmi_data.last[HDMI_KIND_RESO] = 9;
    Ghdmi_data.last[HDMI_KIND_TMDS] = 1;
    Ghdmi_data.audio = Shdmi_audio_data{0, 0, 1};
    ASSERT_EQ(run(hdmi_core_task_audio), 0);
    EXPECT_EQ(audio_n(), 11648u);
    EXPECT_EQ(sim::hdmi::reg(0x7215) >> 4, 3);  // 32 kHz
    EXPECT_EQ(sim::hdmi::reg(0x7244) & 0x68, 0x68);  // audio on again with TMDS on
}

TEST_F(SettingTasks, ContentAndThreeDModesOutsideTheirTablesAreRefused) {
    Ghdmi_data.content = 5;
    EXPECT_EQ(run(hdmi_core_task_content), -EINVAL);
    Ghdmi_data.content = 2;  // photo
    ASSERT_EQ(run(hdmi_core_task_content), 0);
    // The setting's number is not the value sent: content 2 goes out as 1 in bits 5:4.
    EXPECT_EQ(sim::hdmi::reg(0x7259) & 0x30, 0x10);
    EXPECT_EQ(sim::hdmi::reg(0x7257) & 0x80, 0x80);
    Ghdmi_data.dimension = 7;
    EXPECT_EQ(run(hdmi_core_task_dimension), -EINVAL);
}

TEST_F(SettingTasks, ThreeDWhileTmdsIsOffWaitsForTheNextTmdsOnWithItsPacketWritten) {
    // last[HDMI_KIND_TMDS] is still 0 here, so the task writes the packet but leaves its enable
    // bit to the TMDS on below.
    Ghdmi_data.dimension = HDMI_3D_SIDE_BY_SIDE;
    ASSERT_EQ(run(hdmi_core_task_dimension), 0);
    EXPECT_EQ(sim::hdmi::reg(0x7240) & 0x01, 0);  // not sent yet
    // The fourth byte is the checksum that brings the sum to 0 modulo 256: the other nine add up
    // to 0x157, and 0xA9 more gives 0x200. A change to another byte must change it too.
    const uint8_t packet[10] = {0x81, 0x01, 0x06, 0xA9, 0x03, 0x0C, 0x00, 0x40, 0x80, 0x00};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(sim::hdmi::reg(uint16_t(0x70C0 + i)), packet[i]) << i;
    ASSERT_EQ(run(hdmi_core_task_tmds_on), 0);
    EXPECT_EQ(sim::hdmi::reg(0x7240) & 0x01, 0x01);  // with the packet enables

    // With TMDS marked as on, the task changes the enable bit itself, and no further TMDS on is
    // needed.
    Ghdmi_data.last[HDMI_KIND_TMDS] = 1;
    Ghdmi_data.dimension = HDMI_3D_OFF;
    ASSERT_EQ(run(hdmi_core_task_dimension), 0);
    EXPECT_EQ(sim::hdmi::reg(0x7240) & 0x01, 0);
}

TEST_F(SettingTasks, XvyccOnWithRgbWritesTheOffTablesAndTheSourceDeviceReachesTheSpd) {
    Ghdmi_data.last[HDMI_KIND_RESO] = 9;
    Ghdmi_data.reso = hdmi_reso_data{2, 1, 0, 2, 1};
    Ghdmi_data.xvycc.on = 1;
    ASSERT_EQ(run(hdmi_core_task_xvycc), 0);
    EXPECT_EQ(sim::hdmi::reg(0x7256) >> 6, 2);
    EXPECT_EQ(sim::hdmi::reg(0x70A0), 0x00);  // no gamut packet
    // Only the colour space changes while xvycc.on stays 1, so the move from 2 to 3 and the gamut
    // packet both come from leaving RGB.
    Ghdmi_data.reso.colour_space = 1;
    // Distinct non-zero bytes show where each one lands: gamut[27] is 28 and sits at 0x70BE, which
    // is 0x70A0 plus three header bytes plus 27.
    for (int i = 0; i < 28; ++i) Ghdmi_data.xvycc.gamut[i] = uint8_t(i + 1);
    ASSERT_EQ(run(hdmi_core_task_xvycc), 0);
    EXPECT_EQ(sim::hdmi::reg(0x7256) >> 6, 3);
    EXPECT_EQ(sim::hdmi::reg(0x70A0), 0x0A);
    EXPECT_EQ(sim::hdmi::reg(0x70BE), 28);

    Ghdmi_data.device_status[0] = 0x09;
    // No TMDS on runs in this test, so the SPD enable bit checked below has to be set without one.
    Ghdmi_data.last[HDMI_KIND_TMDS] = 1;
    ASSERT_EQ(run(hdmi_core_task_srcdev), 0);
    EXPECT_EQ(sim::hdmi::reg(0x701C), 0x09);
    EXPECT_EQ(sim::hdmi::reg(0x7240) & 0x40, 0x40);
}

}  // namespace
}  // namespace avlink_test
