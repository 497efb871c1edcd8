#include <fcntl.h>

#include <cstdlib>
#include <cstring>

#include "app/sys/sys_dbg.h"
#include "app/sys/sys_hwdefs.h"
#include "app/sys/sys_info.h"
#include "app/sys/sys_io.h"
#include "app/sys/sys_led.h"
#include "app/sys/tests/sys_task_fixture.h"
#include "drivers/corehub2/corehub2.h"
#include "platform/bkup/bkup.h"
#include "platform/hw/hw.h"
#include "platform/klib/host.h"
#include "platform/posix/posix.h"

namespace {

// The lens area is mapped once a start: each machine's end gives it back, so that the next
// machine's reads map the area its companion names.
[[maybe_unused]] const bool s_lens_end_registered = [] {
    testkit::at_machine_end(sys_LensAreaEnd);
    return true;
}();

class Hardware : public ::testing::Test {
protected:
    void SetUp() override {
        systest::start_machine("sysio");
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
    }
    sys::AttachThread attach_;
};

// The access LED is corehub2_drv's: GPIO port 0 pin 4, lit in mode 0x11; its count of
// switch-on requests not yet switched off shows in /proc/driver/led.
bool led_lit() { return sim::gpio_pin(0, 4).mode == 0x11; }

int led_on_count() {
    int fd = posix::open("/proc/driver/led", O_RDWR);
    if (fd < 0) return -1;
    posix::write(fd, "0\n", 2);
    char text[256] = {};
    posix::read(fd, text, sizeof text - 1);
    posix::close(fd);
    const char* at = std::strstr(text, "ONOFF:");
    return at != nullptr ? std::atoi(at + 6) : -1;
}

TEST_F(Hardware, TheAccessLedIsLitWhileAnyFactorIsSet) {
    klib::set_console_loglevel(0);
    ASSERT_EQ(klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0"), 0);
    SYS_LED_Init();
    EXPECT_FALSE(led_lit());
    struct Step {
        uint32_t bits;
        uint32_t on;
        bool lit;
        int on_count;  // a repeated switch-on request would count twice
        uint32_t factors;
    } steps[] = {
        {1, 1, true, 1, 1},   {64, 1, true, 1, 65}, {1, 0, true, 1, 64},
        {64, 0, false, 0, 0}, {8, 0, false, 0, 0},  // clearing a factor never set: no request
    };
    for (const Step& s : steps) {
        SYS_LED_AccessSet(s.bits, s.on);
        EXPECT_EQ(led_lit(), s.lit) << s.bits << "/" << s.on;
        EXPECT_EQ(led_on_count(), s.on_count) << s.bits << "/" << s.on;
        EXPECT_EQ(SYS_LED_GetAccessFactors(), s.factors);
    }
    SYS_LED_AccessOn();
    EXPECT_TRUE(led_lit());
    SYS_LED_AccessOff();
    EXPECT_FALSE(led_lit());
    EXPECT_EQ(klib::rmmod("corehub2_drv"), 0);
}

TEST_F(Hardware, SoftwareInterruptsGpioAndResetReachTheirRegisters) {
    std::vector<uint32_t> heard;
    sim::soft_int_listen([&](uint32_t v) { heard.push_back(v); });
    SYS_Int_Set(SYS_SOFTINT_SIC_TAKEN);
    const char* int_cmd[] = {"int", "0x1F7"};
    sys_dbg_Dispatch(2, int_cmd);  // the menu sends the low 8 bits
    EXPECT_EQ(heard, (std::vector<uint32_t>{0x200F8, 0xF7}));

    const char* gpio_cmd[] = {"gpio", "0x10", "1"};
    ::testing::internal::CaptureStdout();
    sys_dbg_Dispatch(3, gpio_cmd);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "tcmd_gpio 0x10, 1");
    EXPECT_EQ(sim::gpio_outputs(), 0x10u);
    SYS_GPIO_Write(0x3, 1);
    SYS_GPIO_Write(0x10, 0);
    SYS_GPIO_Write(0x1, 7);  // any level but 1 drives low
    EXPECT_EQ(sim::gpio_outputs(), 0x2u);
    sim::gpio_set_inputs(0x24);
    EXPECT_EQ(SYS_GPIO_Read(0x4), 1);
    EXPECT_EQ(SYS_GPIO_Read(0x3), 0);

    uint32_t reset_value = 0xFFFFFFFFu;
    int resets = 0;
    sim::set_reset_hook([&](uint32_t v) {
        reset_value = v;
        resets++;
    });
    SYS_Reset();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(reset_value, 0u);
}

TEST_F(Hardware, AMissingRegisterPageIsPrintedAndTriedAgain) {
    // A machine whose reset block is absent: the write has nowhere to go.
    hw::unmap_registers(SYS_RESET_PHYS);
    ::testing::internal::CaptureStdout();
    SYS_Reset();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "mmap failed @ SYS_Reset\n");
}

class StartInfo : public Hardware {
protected:
    void set_bytes(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
        CmnCnfData area{};
        CMN_GetConfData(CNF_DD_COMM_DATA, &area);
        ASSERT_NE(area.logical, nullptr);
        const uint8_t bytes[4] = {b0, b1, b2, b3};
        std::memcpy(area.logical, bytes, sizeof bytes);
    }
};

TEST_F(StartInfo, FieldsOfTheStartBytes) {
    struct Case {
        uint8_t b[4];
        int32_t boot, err, vgrip, bclock, hotcold, mediasel, state, flag3;
    } cases[] = {
        {{0x00, 0x00, 0, 0}, 0, 0, 0, 0, 0, 0, 0, 0},
        {{0xE7, 0x04, 9, 1}, 3, 1, 1, 1, 1, 1, 9, 1},
        {{0x02, 0x00, 0, 2}, 2, 0, 0, 0, 0, 0, 0, 0},
        {{0x20, 0x00, 255, 0}, 0, 0, 1, 0, 0, 0, 255, 0},
    };
    for (const Case& c : cases) {
        set_bytes(c.b[0], c.b[1], c.b[2], c.b[3]);
        EXPECT_EQ(SYS_GetStartFactor(), c.boot);
        EXPECT_EQ(SYS_IsErrReboot(), c.err);
        EXPECT_EQ(SYS_IsVGrip(), c.vgrip);
        EXPECT_EQ(SYS_IsBcLock(), c.bclock);
        EXPECT_EQ(SYS_GetHotCold(), c.hotcold);
        EXPECT_EQ(SYS_GetMediaSel(), c.mediasel);
        EXPECT_EQ(SYS_GetSystemState(), c.state);
        EXPECT_EQ(SYS_IsConfFlag3(), c.flag3);
    }
}

TEST_F(StartInfo, WakeChecksMarkAndAnswer) {
    struct Case {
        uint8_t wake_byte;
        int32_t cf, vx;
        std::vector<std::string> marks;  // CF check, then VX check
    } cases[] = {
        {0x82, 1, 0, {"av wake", "cf removed", "av wake", "vx not removed"}},
        {0x80, 0, 0, {"av wake", "cf not removed", "av wake", "vx not removed"}},
        {0x01, 1, 1, {"av no wake", "cf not removed", "av no wake", "vx removed"}},
    };
    for (const Case& c : cases) {
        set_bytes(0, c.wake_byte, 0, 0);
        size_t from = posix::sched_clock_marks().size();
        EXPECT_EQ(SYS_WakeCheckCfRemoved(), c.cf);
        EXPECT_EQ(SYS_WakeCheckVxRemoved(), c.vx);
        auto marks = posix::sched_clock_marks();
        EXPECT_EQ(std::vector<std::string>(marks.begin() + long(from), marks.end()), c.marks);
    }
}

TEST_F(Hardware, IdentityAndFirmwareVersions) {
    // A model name item without a terminating 0 still gives a terminated text.
    char name[16];
    std::memset(name, 'X', sizeof name);
    SYS_GetModelName(name);
    EXPECT_EQ(name[15], '\0');
    EXPECT_LE(std::strlen(name), 15u);

    char maker[5] = {1, 1, 1, 1, 1};
    SYS_GetMakerName(maker);
    EXPECT_STREQ(maker, "Qiru");
    EXPECT_EQ(SYS_GetSysCode(), 1);

    SYS_SetFirmVersion(2, 5);
    uint8_t major = 0, minor = 0;
    EXPECT_EQ(SYS_GetFirmVersion(&major, &minor), 0);
    EXPECT_EQ(major, 2);
    EXPECT_EQ(minor, 5);
    EXPECT_EQ(SYS_CheckHook1(), 0);
    EXPECT_EQ(SYS_CheckHook2(), 0);
}

TEST_F(Hardware, LensInformationIsReadFromTheCompanionsArea) {
    CmnCnfData sic{};
    CMN_GetConfData(CNF_SIC, &sic);
    ASSERT_NE(sic.logical, nullptr);
    const uint8_t info[16] = {0x03, 0x01, 0xA1, 0xA2, 0xA4, 0xA3, 0x16, 0x17, 0x18, 0x19};
    std::memcpy(sic.logical + 128, info, sizeof info);
    SysLensInfo lens{};
    ASSERT_EQ(sys_ReadLensInfo(&lens), 0);
    EXPECT_EQ(lens.major, 1u);
    EXPECT_EQ(lens.minor, 3u);
    EXPECT_EQ(lens.model, 0xA1A2A3A4u);
    EXPECT_EQ(lens.region, 0x19181716u);
    uint8_t major = 9, minor = 9;
    EXPECT_EQ(SYS_GetLensFirmVersion(&major, &minor), 0);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 3);
    ::testing::internal::CaptureStdout();
    const char* cmd[] = {"lens_info"};
    sys_dbg_Dispatch(1, cmd);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "major = 0x1, minor = 0x3, model = 0xA1A2A3A4, region = 0x19181716\n");
}

TEST(LensInformation, AnAreaTooSmallToHoldItIsNotRead) {
    testkit::fresh_machine("lens-small");
    // The companion says the area is 100 bytes: the information at byte 128 lies outside.
    hw::phys_wr32(0x100000CC, 100);
    SysLensInfo lens{};
    EXPECT_EQ(sys_ReadLensInfo(&lens), -1);
    uint8_t major = 9, minor = 9;
    EXPECT_EQ(SYS_GetLensFirmVersion(&major, &minor), 0);
    EXPECT_EQ(major, 0);
    EXPECT_EQ(minor, 0);
}

}  // namespace
