// The recording screen's direct adjustments: exposure compensation in thirds of a stop, the
// AF point among the 15 points, the flexible-spot frame on its 17 x 11 grid with its sensor
// coordinates, and the magnified view's position, level and timer.
#include <array>
#include <atomic>
#include <cstring>

#include "app/capture/rec_expo.h"
#include "app/capture/rec_shoot.h"
#include "app/core/app/app.h"
#include "app/core/app/app_status.h"
#include "app/core/cmn.h"
#include "app/core/app_log.h"
#include "app/stg/stg.h"
#include "app/sys/sys_timer.h"
#include "app/ui/draw_osd.h"
#include "app/ui/rec/rec.h"

namespace {

constexpr uint32_t kSettingExpComp = 2;
constexpr uint32_t kSettingFocusFrame = 27;
constexpr uint32_t kSettingAfMfDisp = 19;
constexpr uint32_t kSettingAfArea = 20;
constexpr uint32_t kSettingAspect = 107;
constexpr uint32_t kSettingMfAssist = 217;
constexpr uint32_t kSettingFlexSpot = 219;
constexpr uint32_t kSettingAfMethod = 245;
constexpr uint32_t kSettingPhaseAfArea = 283;

constexpr uint8_t kExpCompLow = 0x50, kExpCompHigh = 0xB0, kExpCompStep = 8;
constexpr uint8_t kNoMove = 187;
constexpr uint8_t kFlexColumns = 17, kFlexRows = 11;
constexpr uint8_t kZoomXMax = 32, kZoomYMax = 20;
constexpr uint8_t kAspectWide = 8;  // the aspect whose magnified view keeps off the top and bottom rows
constexpr uint16_t kAppEventZoomTimer = 43;

// Neighbours of each AF point: up, down, right, left, dial plus, dial minus (187: no move).
constexpr uint8_t kAfNeighbours[15][6] = {
    {12, 13, 14, 15, 14, 15},          {kNoMove, 12, 5, 9, 5, 9}, {13, kNoMove, 6, 10, 6, 10}, {5, 6, 7, 14, 7, 14},
    {2, 4, 7, 12, 12, 2},              {4, 3, 7, 13, 9, 3},       {5, 6, kNoMove, 4, 13, 4},  {9, 10, 15, 11, 15, 11},
    {2, 8, 12, 11, 2, 6},              {8, 3, 13, 11, 3, 13},     {9, 10, 8, kNoMove, 8, 12}, {2, 1, 5, 9, 11, 5},
    {1, 3, 6, 10, 10, 7},              {12, 13, 4, 1, 4, 1},      {12, 13, 1, 8, 1, 8},
};

bool read(uint32_t id, uint8_t* value) { return STG_GetValue(0, id, value) == STG_OK; }
uint8_t read_or(uint32_t id, uint8_t fallback) {
    uint8_t value = fallback;
    return read(id, &value) ? value : fallback;
}
void write(uint32_t id, uint8_t value) { evth_Stg_SetValue(id, value); }

struct ZoomState {
    uint8_t x = 16, y = 10, level = 0;
};
ZoomState s_zoom;
std::atomic<uint8_t> s_zoom_timer{0};  // the running timer's number + 1, 0 none

int32_t zoom_timer_up(uint8_t number) {
    if (s_zoom_timer.load() != static_cast<uint8_t>(number + 1)) return 0;
    s_zoom_timer.store(0);
    return APP_PostEvent(APP_SRC_APP, kAppEventZoomTimer, nullptr, 0) == 0 ? 0 : 1;
}

bool aspect_wide() { return read_or(kSettingAspect, 0) == kAspectWide; }
uint8_t zoom_top() { return aspect_wide() ? 1 : 0; }
uint8_t zoom_bottom() { return aspect_wide() ? kZoomYMax - 1 : kZoomYMax; }

}  // namespace

// ---- exposure compensation ------------------------------------------------------------------------

int32_t app_Rec_ExpCompStepUp() {
    uint8_t v = 0;
    if (!read(kSettingExpComp, &v) || v == kExpCompHigh) return 0;
    if (v < kExpCompLow || v > kExpCompHigh || (v - kExpCompLow) % kExpCompStep != 0) return 0;
    write(kSettingExpComp, static_cast<uint8_t>(v + kExpCompStep));
    return 1;
}

int32_t app_Rec_ExpCompStepDown() {
    uint8_t v = 0;
    if (!read(kSettingExpComp, &v) || v == kExpCompLow) return 0;
    if (v < kExpCompLow || v > kExpCompHigh || (v - kExpCompLow) % kExpCompStep != 0) return 0;
    write(kSettingExpComp, static_cast<uint8_t>(v - kExpCompStep));
    return 1;
}

// ---- AF point and flexible spot ---------------------------------------------------------------------

int32_t app_Rec_MoveFocusFrame(int32_t direction) {
    if (direction < 0 || direction > 5) return 1;
    uint8_t point = 0;
    if (!read(kSettingFocusFrame, &point)) return 1;
    if (point < 1 || point > 15) {
        write(kSettingFocusFrame, 1);
        return 0;
    }
    // 187 in the table is no move: the point stays where it is, and 187 is never stored.
    uint8_t next = kAfNeighbours[point - 1][direction];
    if (next != kNoMove) write(kSettingFocusFrame, next);
    return 0;
}

int32_t app_Rec_FlexSpotPosition(uint8_t index, uint16_t* x, uint16_t* y) {
    if (index < 1 || index > kFlexColumns * kFlexRows || x == nullptr || y == nullptr) return 1;
    uint32_t column = (index - 1u) % kFlexColumns;
    uint32_t row = (index - 1u) / kFlexColumns;
    *x = static_cast<uint16_t>((column * 60 + 120) * 1279 / 1200);
    *y = static_cast<uint16_t>((row * 57 + 115) * 1279 / 800);
    return 0;
}

int32_t app_Rec_SendFlexSpotPosition() {
    uint8_t index = 0;
    uint16_t x = 0, y = 0;
    if (!read(kSettingFlexSpot, &index) || app_Rec_FlexSpotPosition(index, &x, &y) != 0) return 1;
    return REC_CAM_SendParam75(x, y) == 0 ? 0 : 1;
}

namespace {

// One grid step of the flexible spot; nothing at the grid's edge or for an unreadable index.
int32_t flex_move(int32_t columns, int32_t rows) {
    uint8_t index = 0;
    if (!read(kSettingFlexSpot, &index) || index < 1 || index > kFlexColumns * kFlexRows) return 1;
    int32_t column = (index - 1) % kFlexColumns + columns;
    int32_t row = (index - 1) / kFlexColumns + rows;
    if (column < 0 || column >= kFlexColumns || row < 0 || row >= kFlexRows) return 0;
    write(kSettingFlexSpot, static_cast<uint8_t>(row * kFlexColumns + column + 1));
    return app_Rec_SendFlexSpotPosition();
}

}  // namespace

int32_t app_Rec_FlexSpotUp() { return flex_move(0, -1); }
int32_t app_Rec_FlexSpotDown() { return flex_move(0, 1); }
int32_t app_Rec_FlexSpotLeft() { return flex_move(-1, 0); }
int32_t app_Rec_FlexSpotRight() { return flex_move(1, 0); }

int32_t app_Rec_IsFlexSpotAdjustable() {
    if (read_or(kSettingAfMfDisp, 17) == 32) return 0;
    if (read_or(kSettingAfMethod, 0) == 1) return read_or(kSettingPhaseAfArea, 0) == 3 ? 1 : 0;
    return read_or(kSettingAfArea, 0) == 4 ? 1 : 0;
}

// ---- magnified view -----------------------------------------------------------------------------------

void app_Rec_ZoomPosReset() { s_zoom = ZoomState{}; }

namespace {

// The companion's AF position (sensor coordinates 0..1279 on both axes, as the flexible spot's
// conversion gives them) to the magnified view's window: rows {index, low, high} whose range
// holds the value, ended by an index '!'. Each window position takes the coordinates nearer
// to it than to its neighbours, the two ends everything beyond.
struct ZoomRange {
    uint8_t index;
    uint16_t low, high;
};
constexpr uint8_t kZoomRangeEnd = '!';
constexpr uint16_t zoom_x_centre(uint32_t i) { return static_cast<uint16_t>((30 * i + 120) * 1279 / 1200); }
constexpr uint16_t zoom_y_centre(uint32_t j) { return static_cast<uint16_t>((57 * j / 2 + 115) * 1279 / 800); }
template <uint32_t N, uint16_t (*Centre)(uint32_t)>
constexpr std::array<ZoomRange, N + 1> make_zoom_ranges() {
    std::array<ZoomRange, N + 1> rows{};
    for (uint32_t i = 0; i < N; ++i) {
        uint16_t low = i == 0 ? 0 : static_cast<uint16_t>((Centre(i - 1) + Centre(i)) / 2 + 1);
        uint16_t high = i + 1 == N ? 0xFFFF : static_cast<uint16_t>((Centre(i) + Centre(i + 1)) / 2);
        rows[i] = ZoomRange{static_cast<uint8_t>(i), low, high};
    }
    rows[N] = ZoomRange{kZoomRangeEnd, 0, 0};
    return rows;
}
constexpr auto kZoomXRanges = make_zoom_ranges<kZoomXMax + 1, zoom_x_centre>();
constexpr auto kZoomYRanges = make_zoom_ranges<kZoomYMax + 1, zoom_y_centre>();

template <size_t N>
bool zoom_index(const std::array<ZoomRange, N>& rows, uint16_t value, uint8_t* index) {
    for (const ZoomRange& r : rows) {
        if (r.index == kZoomRangeEnd) break;
        if (value >= r.low && value <= r.high) {
            *index = r.index;
            return true;
        }
    }
    return false;
}

}  // namespace

void app_Rec_ZoomPosInit() {
    if (read_or(kSettingAfMfDisp, 0) == 48) {
        uint8_t index = 0;
        uint16_t af[2] = {};
        uint8_t x = 0, y = 0;
        if (read_or(kSettingAfArea, 0) == 4 && read(kSettingFlexSpot, &index) && index >= 1 &&
            index <= kFlexColumns * kFlexRows) {
            s_zoom.x = static_cast<uint8_t>(2 * ((index - 1) % kFlexColumns));
            s_zoom.y = static_cast<uint8_t>(2 * ((index - 1) / kFlexColumns));
        } else if (read_or(kSettingAfArea, 0) == 1 && REC_CAM_GetInfo158(af) == 0 && zoom_index(kZoomXRanges, af[0], &x) &&
                   zoom_index(kZoomYRanges, af[1], &y)) {
            // The wide AF area: the window starts where the companion reports the AF position.
            s_zoom.x = x;
            s_zoom.y = y;
        } else {
            s_zoom.x = 16;
            s_zoom.y = 10;
        }
    }
    if (aspect_wide()) {
        if (s_zoom.y == 0) s_zoom.y = 1;
        if (s_zoom.y > kZoomYMax - 1) s_zoom.y = kZoomYMax - 1;
    }
}

void app_Rec_ZoomPosUp() {
    if (s_zoom.y > zoom_top()) --s_zoom.y;
}
void app_Rec_ZoomPosDown() {
    if (s_zoom.y < zoom_bottom()) ++s_zoom.y;
}
void app_Rec_ZoomPosLeft() {
    if (s_zoom.x > 0) --s_zoom.x;
}
void app_Rec_ZoomPosRight() {
    if (s_zoom.x < kZoomXMax) ++s_zoom.x;
}

uint8_t app_Rec_ZoomEdgeFlags() {
    uint8_t flags = 0;
    if (s_zoom.x == 0) flags |= REC_ZOOM_EDGE_LEFT;
    if (s_zoom.x == kZoomXMax) flags |= REC_ZOOM_EDGE_RIGHT;
    if (s_zoom.y == zoom_top()) flags |= REC_ZOOM_EDGE_TOP;
    if (s_zoom.y == zoom_bottom()) flags |= REC_ZOOM_EDGE_BOTTOM;
    return flags;
}

void app_Rec_GetZoomPos(uint8_t* x, uint8_t* y, uint8_t* level) {
    if (x != nullptr) *x = s_zoom.x;
    if (y != nullptr) *y = s_zoom.y;
    if (level != nullptr) *level = s_zoom.level;
}
void app_Rec_SetZoomPos(uint8_t x, uint8_t y) {
    s_zoom.x = x > kZoomXMax ? kZoomXMax : x;
    s_zoom.y = y > kZoomYMax ? kZoomYMax : y;
}
void app_Rec_SetZoomLevel(uint8_t level) { s_zoom.level = level > 3 ? 0 : level; }

uint8_t app_Rec_ZoomLevelCycle() {
    s_zoom.level = s_zoom.level == 2 ? 3 : s_zoom.level == 1 ? 1 : 2;
    return s_zoom.level;
}
uint8_t app_Rec_ZoomLevelCycleAll() {
    s_zoom.level = static_cast<uint8_t>((s_zoom.level + 1) % 4);
    return s_zoom.level;
}

int32_t app_Rec_ZoomTimerPeriod() {
    uint8_t assist = read_or(kSettingMfAssist, 0);
    if (assist == 18) return 0;
    return assist == 17 ? 5000 : 2000;
}

int32_t app_Rec_StartZoomTimer() {
    int32_t period = app_Rec_ZoomTimerPeriod();
    if (period == 0) return 1;
    uint8_t running = s_zoom_timer.exchange(0);
    if (running != 0) SYS_TIMER_Stop(static_cast<uint8_t>(running - 1));
    SysTimerSetting timer{1, static_cast<uint32_t>(period)};
    uint8_t number = 0;
    uint8_t rc = SYS_TIMER_Start(&timer, zoom_timer_up, &number);
    if (rc != 0) {
        APP_LogInf(APP_LOG_MODULE_OTHE, 144, 0, rc, "app_SetTimer error");
        return 1;
    }
    s_zoom_timer.store(static_cast<uint8_t>(number + 1));
    return 0;
}

// ---- the magnified view's window and rate requests ------------------------------------------------

namespace {

constexpr uint16_t kAppEventZoomRateDone = 35, kAppEventZoomWindowDone = 36;
constexpr uint32_t kBkupZoomTableSet = 0x1130300;

// The display position of a window step: 33 columns over the image's 1280 pixels and 21 rows
// over its 800 (the second set, for the other image format, over 1280 x 720); with the wide
// aspect the outer rows are fixed so that the window keeps off the masked bands.
uint16_t zoom_display_x(uint8_t x) { return static_cast<uint16_t>(x * 1279u / kZoomXMax); }
uint16_t zoom_display_y(uint8_t y) {
    uint32_t height = CMN_BkupRead(kBkupZoomTableSet) != 0 ? 719u : 799u;
    if (aspect_wide()) {
        if (y <= 1) return static_cast<uint16_t>(height / 10);
        if (y >= kZoomYMax - 1) return static_cast<uint16_t>(height - height / 10);
    }
    return static_cast<uint16_t>(y * height / kZoomYMax);
}

// The completions run in the companion link's task: they only post, {x, y, rate, result}.
void zoom_post(uint16_t event, uint32_t* status, uint32_t b) {
    uint8_t payload[6] = {};
    uint16_t x = static_cast<uint16_t>(b & 0xFFFF), y = static_cast<uint16_t>(b >> 16);
    std::memcpy(payload, &x, 2);
    std::memcpy(payload + 2, &y, 2);
    payload[4] = s_zoom.level;
    payload[5] = status != nullptr && *status != 0 ? 1 : 0;
    if (APP_PostEvent(APP_SRC_APP, event, payload, sizeof payload) != 0) {
        APP_LogInf(APP_LOG_MODULE_OTHE, 144, 0, event, "zoom_post error");
    }
}
int32_t zoom_window_done(uint32_t* status, uint32_t, uint32_t, uint32_t b) {
    zoom_post(kAppEventZoomWindowDone, status, b);
    return 0;
}
int32_t zoom_rate_done(uint32_t* status, uint32_t, uint32_t, uint32_t b) {
    zoom_post(kAppEventZoomRateDone, status, b);
    return 0;
}

// Levels 0 and 1 show the whole picture (rate 0), 2 and 3 magnify (rates 1 and 2).
uint8_t zoom_rate(uint8_t level) { return level <= 1 ? 0 : static_cast<uint8_t>(level - 1); }

ZoomWindowSent s_last_window;

}  // namespace

int32_t app_Rec_ZoomSendWindow(int32_t ending) {
    DrawOsdMfcReq request{};
    request.callback = zoom_window_done;
    request.x = zoom_display_x(s_zoom.x);
    request.y = zoom_display_y(s_zoom.y);
    request.rate = ending != 0 ? 0 : zoom_rate(s_zoom.level);
    s_last_window = {request.x, request.y, request.rate, static_cast<uint8_t>(ending == 0 && s_zoom.level <= 1)};
    if (ending == 0 && s_zoom.level <= 1) return DRAW_OSD_MfcZoomRate(&request, 1) == 0 ? 0 : 1;
    return DRAW_OSD_MfcZoomWindow(&request) == 0 ? 0 : 1;
}

int32_t app_Rec_ZoomSendRate() {
    if (s_zoom.level < 2) return 1;
    DrawOsdMfcReq request{};
    request.callback = zoom_rate_done;
    request.x = zoom_display_x(s_zoom.x);
    request.y = zoom_display_y(s_zoom.y);
    request.rate = zoom_rate(s_zoom.level);
    s_last_window = {request.x, request.y, request.rate, 0};
    return DRAW_OSD_MfcZoomRate(&request, 0) == 0 ? 0 : 1;
}

ZoomWindowSent app_Rec_LastZoomWindow() { return s_last_window; }
