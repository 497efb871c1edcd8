// The key-scan handler through its entry: maps in, notifications, key records and event
// records out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "app/extif/extif_haif.h"
#include "app/extif/extif_ops.h"
#include "app/extif/tests/extif_fixture.h"
#include "app/sys/sys_haif.h"
#include "app/sys/sys_tasks.h"
#include "app/sys/sys_timer.h"
#include "platform/posix/sched_clock.h"
#include "platform/bkup/bkup.h"

namespace {

struct Notice {
    uint32_t cmd_id;
    std::vector<uint8_t> record;
};
std::mutex g_mutex;
std::vector<Notice> g_notices;

int32_t record_notice(void* data, uint32_t, ExtifCmdDesc* desc) {
    std::lock_guard<std::mutex> guard(g_mutex);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    g_notices.push_back({desc->cmd_id, std::vector<uint8_t>(bytes, bytes + 16)});
    if (desc->cmd_id == EXTIF_CMD_ID_HOST_COMM_END) SYS_HAIF_Hold(0);  // as the event manager does
    return 0;
}

class KeyScan : public ExtifMachine {
protected:
    void SetUp() override {
        ExtifMachine::SetUp();
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
        // The key-scan task does not run here: the event hold counts from none, as that task's
        // start (or a resume) leaves it, whatever batches a case before left held.
        ASSERT_EQ(SYS_Resume(), 0);
        // The release-lock task takes the event hold's factor.
        sys::ThreadHandle h;
        ASSERT_EQ(sys::thread_create(&h, {}, [](void*) -> void* {
            tsk_sys_rl();
            return nullptr;
        }, nullptr), 0);
        uint32_t ids[EXTIF_HAIF_BIT_NUM];
        uint32_t count = extif_haif_GetNotifyIds(ids, EXTIF_HAIF_BIT_NUM);
        ASSERT_EQ(count, 62u);
        for (uint32_t i = 0; i < count; ++i) extif_SetCallback(ids[i], record_notice);
        std::lock_guard<std::mutex> guard(g_mutex);
        g_notices.clear();
    }
    // Re-initialises with a key layout variant; all keys released (low-active bits 1).
    void start(uint32_t variant) {
        ASSERT_EQ(CMN_BkupWrite(EXTIF_HAIF_VARIANT_ITEM, variant), 0);
        extif_haif_Init();
        std::memset(map_, 0xFF, sizeof map_);
        std::memset(map_ + 42, 0, sizeof map_ - 42);  // sensors quiet
        map_[0] = 1;
        map_[22] = 0;
        map_[32] = 0xF0;  // mode-dial position 0
    }
    std::vector<uint32_t> scan() {
        {
            std::lock_guard<std::mutex> guard(g_mutex);
            g_notices.clear();
        }
        EXPECT_EQ(extif_haif_Scan(map_), 0);
        return ids();
    }
    static std::vector<uint32_t> ids() {
        std::lock_guard<std::mutex> guard(g_mutex);
        std::vector<uint32_t> out;
        for (const Notice& n : g_notices) out.push_back(n.cmd_id);
        return out;
    }
    static std::vector<uint8_t> record_of(uint32_t cmd_id) {
        std::lock_guard<std::mutex> guard(g_mutex);
        for (const Notice& n : g_notices) {
            if (n.cmd_id == cmd_id) return n.record;
        }
        return {};
    }
    // Key records {number, value} written since the last call.
    std::vector<std::pair<uint16_t, uint16_t>> new_keys() {
        std::vector<posix::BlogRecord> log = testkit::blog("/dev/blog_key");
        std::vector<std::pair<uint16_t, uint16_t>> keys;
        for (size_t i = keys_seen_; i < log.size(); ++i) {
            const std::vector<uint8_t>& b = log[i].bytes;
            if (b.size() < 4) continue;
            keys.emplace_back(static_cast<uint16_t>(b[0] | (b[1] << 8)), static_cast<uint16_t>(b[2] | (b[3] << 8)));
        }
        keys_seen_ = log.size();
        return keys;
    }
    // First map, second map, and a third identical map that delivers nothing.
    void settle_maps() {
        scan();
        scan();
        ASSERT_EQ(extif_haif_GetScanState(), 2u);
        ASSERT_EQ(scan(), std::vector<uint32_t>{});
        new_keys();
    }

    uint8_t map_[EXTIF_HAIF_MAP_SIZE] = {};
    size_t keys_seen_ = 0;
};

constexpr uint32_t kStart = EXTIF_CMD_ID_HOST_COMM_START;
constexpr uint32_t kEnd = EXTIF_CMD_ID_HOST_COMM_END;

TEST_F(KeyScan, TheFirstMapSendsTheInitialSetAndRecordsEveryKey) {
    start(1);
    std::vector<uint32_t> first = scan();
    EXPECT_EQ(first, (std::vector<uint32_t>{kStart, EXTIF_CMD_ID_DETECT_MAIN_SW, EXTIF_CMD_ID_DETECT_SW_KEY,
                                            EXTIF_CMD_ID_DETECT_NEW_NORMAL_SW, EXTIF_CMD_ID_DETECT_CURSOR_KEY,
                                            EXTIF_CMD_ID_DETECT_CAPT_KEY, 165, 166, kEnd}));
    EXPECT_EQ(extif_haif_GetScanState(), 1u);
    bool marked = false;
    for (const posix::BlogRecord& r : testkit::blog("/dev/blog_event")) {
        const std::vector<uint8_t>& b = r.bytes;
        if (b.size() >= 7 && (b[1] | (b[2] << 8)) == EXTIF_HAIF_BLOG_ID &&
            (uint32_t{b[3]} | uint32_t{b[4]} << 8 | uint32_t{b[5]} << 16 | uint32_t{b[6]} << 24) == 0x83100001) {
            marked = true;
        }
    }
    EXPECT_TRUE(marked);
    // The main switch (on), then every entry of the four arrays: 11 + 4 + 6 + 18, none
    // pressed; the mode dial's position 0 has no mode (255), the switch at 120.2 and the
    // flash at 33.1 read on.
    std::vector<std::pair<uint16_t, uint16_t>> keys = new_keys();
    EXPECT_EQ(keys.size(), 40u);
    for (const auto& [number, value] : keys) {
        EXPECT_EQ(value, number == 50 ? 255 : number == 52 || number == 71 ? 1 : 0) << number;
    }
    EXPECT_EQ(extif_haif_Scan(nullptr), EXTIF_ERR_NOT_SUPPORTED);
}

TEST_F(KeyScan, OnlyTheModeDialMovedGivesTheSwitchKeysAndTheirChangedEntry) {
    start(1);
    settle_maps();
    map_[32] = 0xF3;  // position 3: mode 5
    EXPECT_EQ(scan(), (std::vector<uint32_t>{kStart, EXTIF_CMD_ID_DETECT_SW_KEY, kEnd}));
    std::vector<uint8_t> r = record_of(EXTIF_CMD_ID_DETECT_SW_KEY);
    ASSERT_EQ(r.size(), 16u);
    EXPECT_EQ(r[2], 5);
    EXPECT_EQ(new_keys(), (std::vector<std::pair<uint16_t, uint16_t>>{{50, 5}}));
}

// Each key of a variant: the notification it raises and its key record when pressed and
// released.
TEST_F(KeyScan, APressedKeyIsNotifiedAndRecordedByItsVariantsLayout) {
    struct Case {
        uint32_t variant;
        uint32_t byte, bit;
        uint32_t cmd_id;
        uint16_t key;
    } cases[] = {
        {1, 33, 6, EXTIF_CMD_ID_DETECT_CAPT_KEY, 65},    // S1
        {0, 31, 1, EXTIF_CMD_ID_DETECT_NEW_NORMAL_SW, 16},  // play
        {2, 35, 6, EXTIF_CMD_ID_DETECT_NEW_NORMAL_SW, 25},
        {0, 29, 2, EXTIF_CMD_ID_DETECT_CURSOR_KEY, 33},  // down
        {1, 28, 6, EXTIF_CMD_ID_DETECT_CURSOR_KEY, 34},  // right
        {2, 33, 4, EXTIF_CMD_ID_DETECT_SW_KEY, 49},
        {2, 35, 5, EXTIF_CMD_ID_DETECT_CAPT_KEY, 77},    // VG_S1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        start(c.variant);
        settle_maps();
        map_[c.byte] ^= static_cast<uint8_t>(1u << c.bit);
        EXPECT_EQ(scan(), (std::vector<uint32_t>{kStart, c.cmd_id, kEnd}));
        std::vector<uint8_t> r = record_of(c.cmd_id);
        ASSERT_EQ(r.size(), 16u);
        EXPECT_EQ(r[c.key % 16], 1);
        map_[c.byte] ^= static_cast<uint8_t>(1u << c.bit);
        EXPECT_EQ(scan(), (std::vector<uint32_t>{kStart, c.cmd_id, kEnd}));
        EXPECT_EQ(new_keys(), (std::vector<std::pair<uint16_t, uint16_t>>{{c.key, 1}, {c.key, 0}}));
    }
}

// The shut-off resets the key scan after it has stopped the backup store, so the model's
// key layout cannot be read then: the layout read at the start stays, and the keys of the
// wake-up are decoded (they were all lost: no key reached the screens after a power cycle).
TEST_F(KeyScan, AResetWhileTheBackupStoreIsStoppedKeepsTheKeyLayout) {
    start(0);
    settle_maps();
    ASSERT_EQ(Bkup_stop(), 0);
    EXPECT_EQ(EXTIF_SYS_Reset(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    EXPECT_EQ(extif_haif_GetScanState(), 0u);
    settle_maps();
    map_[31] ^= 1u << 1;  // play
    EXPECT_EQ(scan(), (std::vector<uint32_t>{kStart, EXTIF_CMD_ID_DETECT_NEW_NORMAL_SW, kEnd}));
    EXPECT_EQ(new_keys(), (std::vector<std::pair<uint16_t, uint16_t>>{{16, 1}}));
}

// The companion's end-of-capture acknowledgement is a flag it raises for one map.
TEST_F(KeyScan, TheEndOfCaptureFlagGivesTheHostAcknowledgementWhileSet) {
    start(1);
    settle_maps();
    map_[EXTIF_HAIF_END_CAPT_BYTE] |= 1u << EXTIF_HAIF_END_CAPT_BIT;
    EXPECT_EQ(scan(), (std::vector<uint32_t>{kStart, EXTIF_CMD_ID_END_CAPT_HOST_COMM, kEnd}));
    EXPECT_EQ(record_of(EXTIF_CMD_ID_END_CAPT_HOST_COMM), std::vector<uint8_t>(16, 0));
    map_[EXTIF_HAIF_END_CAPT_BYTE] &= static_cast<uint8_t>(~(1u << EXTIF_HAIF_END_CAPT_BIT));
    EXPECT_EQ(scan(), std::vector<uint32_t>{});
}

TEST_F(KeyScan, BatteryLevelsAreReportedWithinZeroToAHundred) {
    struct Case {
        uint8_t raw, reported;
    } cases[] = {{255, 0}, {150, 100}, {100, 100}, {42, 42}, {0, 0}};
    start(1);
    settle_maps();
    for (const Case& c : cases) {
        map_[59] = c.raw;
        map_[61] = static_cast<uint8_t>(c.raw ^ 1);  // always a change
        scan();
        std::vector<uint8_t> r = record_of(EXTIF_CMD_ID_BATT_GRIP_INFO);
        ASSERT_EQ(r.size(), 16u) << int(c.raw);
        EXPECT_EQ(r[7], c.reported) << int(c.raw);
    }
}

TEST_F(KeyScan, TheKeyLockSilencesSwitchesButNotCaptureKeys) {
    start(1);
    settle_maps();
    ASSERT_EQ(CMN_BkupWrite(EXTIF_HAIF_KEYLOCK_ITEM, 1), 0);
    struct Case {
        uint32_t byte, bit;
        std::vector<uint32_t> delivered;
    } cases[] = {
        {31, 1, {}},                                             // normal switch
        {28, 3, {}},                                             // cursor key
        {31, 2, {}},                                             // switch key
        {38, 0, {}},                                             // eye sensor
        {33, 6, {kStart, EXTIF_CMD_ID_DETECT_CAPT_KEY, kEnd}},   // capture key
        {33, 0, {kStart, EXTIF_CMD_ID_DETECT_MAIN_SW, kEnd}},    // main switch
        {46, 1, {kStart, EXTIF_CMD_ID_FL_CHARGE_INFO, kEnd}},    // flash charge
        {120, 0, {kStart, EXTIF_CMD_ID_LENS_INFO, kEnd}},        // lens
    };
    for (const Case& c : cases) {
        map_[c.byte] ^= static_cast<uint8_t>(1u << c.bit);
        EXPECT_EQ(scan(), c.delivered) << c.byte << "." << c.bit;
    }
}

// The key decoders fail with 9 and fill no key array: their notifications still go out,
// with empty records, and no key records are written.
TEST_F(KeyScan, AnUnknownVariantStopsOnlyTheKeyDecoders) {
    start(3);
    EXPECT_EQ(scan(), (std::vector<uint32_t>{kStart, EXTIF_CMD_ID_DETECT_MAIN_SW, EXTIF_CMD_ID_DETECT_SW_KEY,
                                            EXTIF_CMD_ID_DETECT_NEW_NORMAL_SW, EXTIF_CMD_ID_DETECT_CURSOR_KEY,
                                            EXTIF_CMD_ID_DETECT_CAPT_KEY, 165, 166, kEnd}));
    EXPECT_EQ(record_of(EXTIF_CMD_ID_DETECT_SW_KEY), std::vector<uint8_t>(16, 0));
    EXPECT_EQ(record_of(EXTIF_CMD_ID_DETECT_CAPT_KEY), std::vector<uint8_t>(16, 0));
    EXPECT_EQ(new_keys(), (std::vector<std::pair<uint16_t, uint16_t>>{{0, 0}}));  // the main switch only
    scan();
    map_[33] ^= 0x41;  // S1 and the main switch
    EXPECT_EQ(scan(), (std::vector<uint32_t>{kStart, EXTIF_CMD_ID_DETECT_MAIN_SW, kEnd}));
    EXPECT_EQ(new_keys(), (std::vector<std::pair<uint16_t, uint16_t>>{{0, 1}}));
}

// A value out of range makes its decoder fail with 10; the notification is delivered all
// the same, with the value 0.
TEST_F(KeyScan, ADecoderOutOfRangeStillDeliversItsNotification) {
    start(1);
    settle_maps();
    map_[77] = 0x40;  // external flash equipment 4: out of range
    EXPECT_EQ(scan(), (std::vector<uint32_t>{kStart, EXTIF_CMD_ID_EXT_FL_DETECT_INFO, kEnd}));
    EXPECT_EQ(record_of(EXTIF_CMD_ID_EXT_FL_DETECT_INFO), std::vector<uint8_t>(16, 0));
    map_[77] = 0x13;  // flash state 3: out of range, equipment 1 in range
    EXPECT_EQ(scan(), (std::vector<uint32_t>{kStart, EXTIF_CMD_ID_EXT_FL_DETECT_INFO, EXTIF_CMD_ID_FL_FLASH_INFO,
                                            kEnd}));
    EXPECT_EQ(record_of(EXTIF_CMD_ID_EXT_FL_DETECT_INFO)[0], 1);
    EXPECT_EQ(record_of(EXTIF_CMD_ID_FL_FLASH_INFO)[0], 0);
}

// Both brightness classes leave "not classified" with the second map, which reports them;
// an identical third map reports nothing, a later move of a class is reported again.
TEST_F(KeyScan, TheFirstClassOfEachBrightnessIsReported) {
    const struct {
        uint32_t id;
        int32_t value;
    } items[] = {{0x112000, 1},   {0x1118b00, 1},  {0x112100, 128},  // illuminance: raw value as it is
                 {0x1118200, 50}, {0x1118300, 100}, {0x1118400, 150},
                 {0x1118f00, 40}, {0x1119000, 90},  {0x1119100, 140},
                 {0x112200, 2},   {0x111db00, 1},   {0x112300, 128},  // cc_ave_bv: half the raw value
                 {0x111d200, 50}, {0x111d300, 100}, {0x111d400, 150}};
    for (const auto& i : items) ASSERT_EQ(CMN_BkupWrite(i.id, i.value), 0);
    start(1);
    map_[62] = 120;   // illuminance class 2
    map_[368] = 120;  // cc_ave_bv 60: class 1
    scan();
    std::vector<uint32_t> second = scan();
    EXPECT_NE(std::find(second.begin(), second.end(), EXTIF_CMD_ID_ILLUMINANCE_INFO), second.end());
    EXPECT_NE(std::find(second.begin(), second.end(), EXTIF_CMD_ID_CCAVEBV_INFO), second.end());
    EXPECT_EQ(record_of(EXTIF_CMD_ID_ILLUMINANCE_INFO)[0], 6 + 2);
    EXPECT_EQ(record_of(EXTIF_CMD_ID_ILLUMINANCE_INFO)[1], 120);
    EXPECT_EQ(record_of(EXTIF_CMD_ID_CCAVEBV_INFO)[0], 1);
    EXPECT_EQ(scan(), std::vector<uint32_t>{});
    map_[62] = 151;  // above the third threshold: class 3
    EXPECT_EQ(scan(), (std::vector<uint32_t>{kStart, EXTIF_CMD_ID_ILLUMINANCE_INFO, kEnd}));
    EXPECT_EQ(record_of(EXTIF_CMD_ID_ILLUMINANCE_INFO)[0], 6 + 3);
}

// The visit stops at the unsubscribed notification, but the batch still ends: its end goes
// out, so whoever routes it releases the batch's event hold.
TEST_F(KeyScan, AnUnsubscribedNotificationEndsTheBatch) {
    start(1);
    settle_maps();
    extif_SetCallback(EXTIF_CMD_ID_DETECT_DC_JACK, nullptr);
    map_[34] ^= 0x20;  // DC jack
    map_[33] ^= 0x40;  // S1
    EXPECT_EQ(extif_haif_Scan(map_), EXTIF_ERR_NO_CALLBACK);
    EXPECT_EQ(ids(), (std::vector<uint32_t>{kStart, kEnd}));
    EXPECT_EQ(SYS_HAIF_GetHoldCount(), 0);
}

int32_t refuse_notice(void* data, uint32_t reserved, ExtifCmdDesc* desc) {
    record_notice(data, reserved, desc);
    return EXTIF_ERR_NOT_SUPPORTED;  // the receiver could not take it
}

// A batch whose end cannot be delivered gives back the hold it took itself: the release
// lock does not stay set and the next batch runs.
TEST_F(KeyScan, ABatchWhoseEndFailsStillReleasesItsHold) {
    start(1);
    settle_maps();
    extif_SetCallback(EXTIF_CMD_ID_DETECT_CAPT_KEY, refuse_notice);
    extif_SetCallback(kEnd, nullptr);
    map_[33] ^= 0x40;  // S1
    EXPECT_EQ(extif_haif_Scan(map_), EXTIF_ERR_NOT_SUPPORTED);
    EXPECT_EQ(ids(), (std::vector<uint32_t>{kStart, EXTIF_CMD_ID_DETECT_CAPT_KEY}));
    EXPECT_EQ(SYS_HAIF_GetHoldCount(), 0);
    extif_SetCallback(EXTIF_CMD_ID_DETECT_CAPT_KEY, record_notice);
    extif_SetCallback(kEnd, record_notice);
    map_[33] ^= 0x40;
    EXPECT_EQ(scan(), (std::vector<uint32_t>{kStart, EXTIF_CMD_ID_DETECT_CAPT_KEY, kEnd}));
    EXPECT_EQ(SYS_HAIF_GetHoldCount(), 0);
}

TEST_F(KeyScan, TheSnapshotKeepsTheTemperatures) {
    start(1);
    map_[359] = 0x34;
    map_[360] = 0x02;
    map_[361] = 0x10;
    map_[362] = 0x01;
    scan();
    uint16_t temps[2] = {};
    ASSERT_EQ(extif_haif_GetTemps(temps), 0);
    EXPECT_EQ(temps[0], 0x0234);
    EXPECT_EQ(temps[1], 0x0110);
    EXPECT_EQ(extif_haif_GetTemps(nullptr), EXTIF_ERR_NOT_SUPPORTED);
}

TEST(Thermistor, RawValuesAtAndAboveThePoleHaveNoTemperature) {
    struct Case {
        uint16_t raw;
        double celsius;
    } cases[] = {{300, 75.229}, {512, 46.252}, {1023, -80.053}};
    for (const Case& c : cases) EXPECT_NEAR(extif_haif_Thermistor(c.raw), c.celsius, 0.01) << c.raw;
    for (uint16_t raw : {uint16_t{0}, uint16_t{1024}, uint16_t{1025}, uint16_t{4000}, uint16_t{65535}}) {
        EXPECT_EQ(extif_haif_Thermistor(raw), EXTIF_HAIF_TEMP_NONE) << raw;
    }
}

}  // namespace

namespace {

// The thermal state bits of byte 23 as classified for change bit 58 (no temperature limits
// stored: the limits read 0 and never apply).
TEST_F(KeyScan, ThermalStateBitsGiveTheirThermalType) {
    struct Case {
        uint8_t byte23;
        uint32_t type;
    } cases[] = {{0x01, 0}, {0x02, 1}, {0x04, 1}, {0x10, 4}, {0x40, 4}, {0x03, 1}};
    for (const Case& c : cases) {
        start(1);
        settle_maps();
        map_[23] = c.byte23;
        EXPECT_EQ(scan(), (std::vector<uint32_t>{kStart, EXTIF_CMD_ID_RECV_THERMAL_DATA, kEnd})) << int(c.byte23);
        std::vector<uint8_t> r = record_of(EXTIF_CMD_ID_RECV_THERMAL_DATA);
        ASSERT_EQ(r.size(), 16u);
        uint32_t type;
        std::memcpy(&type, r.data(), sizeof type);
        EXPECT_EQ(type, c.type) << int(c.byte23);
        EXPECT_EQ(extif_haif_GetThermalType(), c.type);
    }
    // A warning that clears again is normal again; types 0 to 3 are not classified further.
    start(1);
    settle_maps();
    map_[23] = 0x10;
    scan();
    map_[23] = 0x00;
    EXPECT_EQ(scan(), (std::vector<uint32_t>{kStart, EXTIF_CMD_ID_RECV_THERMAL_DATA, kEnd}));
    EXPECT_EQ(extif_haif_GetThermalType(), 6);
    map_[23] = 0x01;
    scan();
    map_[23] = 0x00;
    EXPECT_EQ(scan(), std::vector<uint32_t>{});
    EXPECT_EQ(extif_haif_GetThermalType(), 0);
}

// The heating estimate of the thermal poll: the imager's rise over the lowest estimated base
// temperature is compared with the two limits, a warning first and then the shut-down type.
TEST_F(KeyScan, ThePollEstimatesTheImagersHeatingAndGivesItsTimerBack) {
    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, {}, [](void*) -> void* {
        tsk_sys_timer_mgr();
        return nullptr;
    }, nullptr), 0);
    ASSERT_GE(posix::sched_clock_wait("tsk_sys_timer_mgr", 0, sys::monotonic_ns() + 5'000'000'000LL), 0);
    timespec settle{0, 100'000'000};
    posix::nanosleep(&settle, nullptr);  // the timer task has set its table up

    const struct {
        uint32_t id;
        int32_t value;
    } items[] = {{0x111bf00, 1},                     // poll every second
                 {0x111b600, 100},                   // the whole rise is the imager's own
                 {0x111b300, 0x00}, {0x111b200, 0x02},  // limit: raw 512, about 46 degrees
                 {0x111be00, 0xbc}, {0x111bd00, 0x02},  // warning: raw 700, about 25 degrees
                 {0x111c000, 10000}};
    for (const auto& i : items) ASSERT_EQ(CMN_BkupWrite(i.id, i.value), 0);
    auto imager = [&](uint16_t raw) {
        map_[359] = static_cast<uint8_t>(raw);
        map_[360] = static_cast<uint8_t>(raw >> 8);
    };
    start(1);
    map_[23] = 0;  // no thermal state bits
    imager(900);  // about -4 degrees
    settle_maps();

    // Before a poll has run a warm imager is not estimated.
    ASSERT_EQ(extif_thermal_Control(0), 0);
    imager(600);  // about 36 degrees
    EXPECT_EQ(scan(), std::vector<uint32_t>{});
    EXPECT_EQ(extif_haif_GetThermalType(), 6);
    // The poll finds the rise of about 40 degrees over the start: a warning of its own.
    ASSERT_TRUE(ipcm_test::wait_until([] {
        std::vector<uint32_t> seen = ids();
        return std::find(seen.begin(), seen.end(), EXTIF_CMD_ID_RECV_THERMAL_DATA) != seen.end();
    }));
    EXPECT_EQ(extif_haif_GetThermalType(), 4);
    imager(300);  // about 75 degrees: past the limit
    EXPECT_EQ(scan(), (std::vector<uint32_t>{kStart, EXTIF_CMD_ID_RECV_THERMAL_DATA, kEnd}));
    EXPECT_EQ(extif_haif_GetThermalType(), 8);

    // Start and stop alternate without using up the 32 timers.
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(extif_thermal_Control(1), 0) << i;
        ASSERT_EQ(extif_thermal_Control(0), 0) << i;
    }
    EXPECT_EQ(extif_thermal_Control(1), 0);
    EXPECT_EQ(extif_thermal_Control(2), EXTIF_ERR_NOT_SUPPORTED);
}

}  // namespace
