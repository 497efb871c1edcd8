// Histograms, and the AV processor's YUV plane: paint and display requests, the YUV
// layout, black-and-white caution, the magnifier, peaking and the display adjustments.
#include <atomic>
#include <cstring>

#include "app/core/cmn.h"
#include "app/capture/rec_shoot.h"
#include "app/extif/extif_ops.h"
#include "app/ui/draw_osd.h"
#include "gui/base/qv_arena.h"

namespace {

// ---- histogram -----------------------------------------------------------------------------------

constexpr uint32_t kBins = 128;
struct HistBuffer {
    uint16_t* pixels = nullptr;
    uint32_t bytes;
};
HistBuffer s_hist[4] = {{nullptr, 23040}, {nullptr, 18944}, {nullptr, 18944}, {nullptr, 18944}};  // A, B, C, D

struct HistObject {
    uint32_t id;
    uint32_t buffer;
    uint32_t rows;
};
constexpr HistObject kHistObjects[] = {{768, 3, 74}, {769, 2, 74}, {770, 1, 74}, {771, 0, 74}, {17429, 0, 90}};

const HistObject* hist_object(uint32_t id) {
    for (const HistObject& h : kHistObjects)
        if (h.id == id) return &h;
    return nullptr;
}

// ---- YUV completions ------------------------------------------------------------------------------

enum Slot { kPaint, kCaution, kMfc, kPeaking, kSlots };
std::atomic<DrawOsdYuvCallback> s_slots[kSlots];

uint32_t answer_of(void* data) {
    uint8_t first = 0;
    if (data != nullptr) std::memcpy(&first, data, 1);
    return first;
}

int32_t forward_answer(Slot slot, uint32_t answer, uint32_t a, uint32_t b) {
    DrawOsdYuvCallback cb = s_slots[slot].load();
    uint32_t status = answer != 0 ? 1 : 0;
    if (cb == nullptr || cb(&status, 0, a, b) != 0) return 10;
    return 0;
}

int32_t paint_done(void* data, uint32_t, ExtifCmdDesc*) { return forward_answer(kPaint, answer_of(data), 0, 0); }
// The display requests (the plain ones and the fades) share one command, whose answers come in
// the order of the requests: a fade is answered when it has run, and a display request sent
// meanwhile cuts it short, its answer after the fade's. Their callbacks wait here in that
// order (sent from the application task, answered in the receiving task).
constexpr uint32_t kDispQueue = 8;
std::atomic<DrawOsdYuvCallback> s_disp_queue[kDispQueue];
std::atomic<uint32_t> s_disp_sent{0}, s_disp_answered{0};

int32_t disp_done(void* data, uint32_t, ExtifCmdDesc*) {
    uint32_t answered = s_disp_answered.load();
    if (answered == s_disp_sent.load()) return 10;  // no request waits for it
    DrawOsdYuvCallback cb = s_disp_queue[answered % kDispQueue].load();
    s_disp_answered.store(answered + 1);
    uint32_t status = answer_of(data) != 0 ? 1 : 0;
    if (cb == nullptr || cb(&status, 0, 0, 0) != 0) return 10;
    return 0;
}
int32_t caution_done(void* data, uint32_t, ExtifCmdDesc*) { return forward_answer(kCaution, answer_of(data), 0, 0); }
int32_t mfc_done(void* data, uint32_t, ExtifCmdDesc*) {
    ExtifMfcZoomCmp r{};
    if (data != nullptr) std::memcpy(&r, data, sizeof r);
    DrawOsdYuvCallback cb = s_slots[kMfc].load();
    if (cb == nullptr) return 10;
    uint32_t status = r.error != 0 ? 1 : 0;
    uint32_t a = r.error != 0 ? r.error : r.value_c;
    uint32_t b = static_cast<uint32_t>(r.value_a) | static_cast<uint32_t>(r.value_b) << 16;
    return cb(&status, 0, a, b) != 0 ? 10 : 0;
}
int32_t peaking_done(void* data, uint32_t, ExtifCmdDesc*) { return draw_yuv_SetPeaking_cb(answer_of(data), 0, 0, 0); }

int32_t send_disp(DrawOsdYuvCallback callback, uint8_t f1, uint8_t f2, uint8_t f3, uint8_t f4) {
    uint32_t sent = s_disp_sent.load();
    // A request whose answers stopped coming gives its place up to the newest.
    if (sent - s_disp_answered.load() >= kDispQueue) s_disp_answered.store(sent - kDispQueue + 1);
    s_disp_queue[sent % kDispQueue].store(callback);
    s_disp_sent.store(sent + 1);
    ExtifDispYuvReq r{};
    r.param[0] = f1;
    r.param[1] = f2;
    r.param[2] = f3;
    r.param[3] = f4;
    r.callback = disp_done;
    if (EXTIF_DRAW_DispYuv(&r) == 0) return 0;
    s_disp_sent.store(sent);  // not sent: no answer comes for it
    return 1;
}

// The fade is a display request of its own kind (f2 3) with the fade kind in f3, bit 7 of
// it when the plane holds no picture.
constexpr uint8_t kFadeRequest = 3;
constexpr uint8_t kFadeNoPicture = 0x80;

// ---- peaking queue ---------------------------------------------------------------------------------

constexpr int32_t kPeakingSem = 35;
constexpr uint8_t kReset = 3;
DrawOsdPeaking s_queue[3];
uint8_t s_current = 0, s_next = 0;

uint32_t pending(uint8_t c, uint8_t n) {
    if (c == n) return 0;
    if (c == kReset) return n == 0 ? 1 : n == 1 ? 2 : 0;
    return n > c ? static_cast<uint32_t>(n - c) : static_cast<uint32_t>(3 - c + n);
}

uint8_t advance(uint8_t i) { return i >= 2 ? 0 : static_cast<uint8_t>(i + 1); }

bool same(const DrawOsdPeaking& a, const DrawOsdPeaking& b) {
    if (a.p[1] != b.p[1]) return false;
    return a.p[1] != 1 || (a.colour == b.colour && a.p[2] == b.p[2]);
}

// Sends the setting of a slot; under the queue's lock. 0 when it went out.
int32_t send_peaking(const DrawOsdPeaking& s) {
    ExtifCb8Req r{};
    r.data[0] = s.p[0];
    r.data[1] = s.p[1];
    r.data[2] = s.p[2];
    if (s.colour == 0x80000000u) {
        r.data[3] = s.p[3];
        r.data[4] = s.p[4];
        r.data[5] = s.p[5];
    } else {
        r.data[3] = static_cast<uint8_t>(s.colour);
        r.data[4] = static_cast<uint8_t>(s.colour >> 8);
        r.data[5] = static_cast<uint8_t>(s.colour >> 16);
    }
    r.data[6] = s.p[6];
    r.callback = peaking_done;
    s_slots[kPeaking].store(s.callback);
    return EXTIF_DRAW_SetPeaking(&r);
}

int32_t display_adjust(uint32_t index, uint32_t count, int32_t (*fn)(uint32_t)) {
    if (index >= count) return 1;
    uint32_t mapped = index == count - 1 ? 0xFFFFFFFFu : index;
    return fn(mapped) == 0 ? 0 : 1;
}

}  // namespace

int32_t DRAW_OSD_DrawHistogram(const DrawOsdHistReq* request) {
    for (HistBuffer& b : s_hist)
        if (b.pixels == nullptr) b.pixels = static_cast<uint16_t*>(qvMalloc(b.bytes));
    if (request == nullptr || request->root == nullptr || request->marker != 0x80) return 1;
    const HistObject* h = hist_object(request->object_id);
    if (h == nullptr) return 1;
    HistBuffer& buffer = s_hist[h->buffer];
    // Without its bitmap the histogram cannot be drawn; the next call tries again.
    if (buffer.pixels == nullptr) return 1;
    std::memset(buffer.pixels, 0, buffer.bytes);
    uint32_t rows = h->rows;
    QvEngineObject* object = DRAW_OSD_FindObject(request->root, request->target_id != 0 ? request->target_id : request->object_id);
    if (object == nullptr) return 1;
    QvEngineObjectEntity_prepareAncestors(object);
    QvEngineObjectEntity_prepareTree(object);
    if (request->values != nullptr) {
        bool doubled = request->object_id == 17429;
        auto bin = [&](uint32_t i) -> uint16_t {
            return doubled ? static_cast<uint16_t>(request->values[i] * 2u) : request->values[i];
        };
        uint32_t s = 1024;
        if (request->object_id >= 768 && request->object_id <= 770) {
            uint32_t base = request->scale == 0 ? 1024 : request->scale;
            s = base >= 1024 ? 1024 : 1048576u / base;
        } else {
            uint32_t m = 0;
            bool large = false;
            for (uint32_t i = 0; i < kBins; ++i) {
                m = bin(i) > m ? bin(i) : m;
                large = large || bin(i) >= 1024;
            }
            s = large || m == 0 ? 1024 : 1048576u / m;
        }
        for (uint32_t i = 0; i < kBins; ++i) {
            uint32_t v = static_cast<uint16_t>((bin(i) * s + 1023u) / 1024u);
            if (v > 1024) v = 1024;
            uint32_t r = v * rows / 1024;
            for (uint32_t y = rows - r; y < rows; ++y) buffer.pixels[y * kBins + i] = request->colour;
        }
    }
    return QvEngineObjectEntity_setBitmapPixels(object, nullptr, buffer.pixels, kBins, rows, 13, 2) == 0 ? 0 : 1;
}

void DRAW_OSD_DropHistogramBitmaps() {
    for (HistBuffer& b : s_hist) b.pixels = nullptr;
}

const uint16_t* DRAW_OSD_HistogramPixels(uint32_t object_id, uint32_t* rows) {
    const HistObject* h = hist_object(object_id);
    if (h == nullptr) return nullptr;
    if (rows != nullptr) *rows = h->rows;
    return s_hist[h->buffer].pixels;
}

int32_t DRAW_OSD_PaintYuv(const DrawOsdPaintReq* request) {
    if (request == nullptr || request->callback == nullptr || (request->mode == 1 && request->source == nullptr) ||
        request->plane < 1 || request->plane > 3 || request->mode > 1)
        return 1;
    uint8_t record[29] = {};
    record[0] = request->keep != 1 ? 1 : 0;
    record[1] = request->plane == 1 ? 8 : request->plane == 2 ? 9 : 7;
    const DrawOsdYuvRect full{0, 0, 640, 480, 640, 480};
    const DrawOsdYuvRect& src = request->mode == 1 ? *request->source : full;
    const DrawOsdYuvRect& dst = request->mode == 1 && request->destination != nullptr ? *request->destination : full;
    auto put_rect = [&](size_t at, const DrawOsdYuvRect& r) {
        const uint16_t v[6] = {r.full_width, r.full_height, r.x, r.y, r.width, r.height};
        std::memcpy(record + at, v, sizeof v);
    };
    put_rect(2, src);
    put_rect(14, dst);
    record[26] = static_cast<uint8_t>(request->colour);
    record[27] = static_cast<uint8_t>(request->colour >> 8);
    record[28] = static_cast<uint8_t>(request->colour >> 16);
    s_slots[kPaint].store(request->callback);
    void* header = EXTIF_DRAW_InitCacheHeader(EXTIF_DRAW_GetCacheHeader(), record);
    ExtifPaintYuvReq send{header, {4096, 0}, paint_done};
    return EXTIF_DRAW_PaintYuv(&send) == 0 ? 0 : 1;
}

int32_t DRAW_OSD_DispYuv(const DrawOsdDispYuvReq* request, uint32_t on) {
    if (request == nullptr) return 1;
    return send_disp(request->callback, request->mode != 1 ? 1 : 0, 0, 0, on == 1 ? 1 : 0);
}
int32_t DRAW_OSD_DispYuvDefault(const DrawOsdDispYuvReq* request) { return DRAW_OSD_DispYuv(request, 0); }
int32_t DRAW_OSD_DispYuvEx(const DrawOsdDispYuvReq* request) {
    if (request == nullptr) return 1;
    bool one = request->mode == 1;
    return send_disp(request->callback, one ? 0 : 1, one ? 1 : 2, 1, request->on == 1 ? 1 : 0);
}
int32_t DRAW_OSD_DispYuvClear(const DrawOsdDispYuvReq* request) {
    if (request == nullptr) return 1;
    return send_disp(request->callback, 0, 0, 0, 0);
}
int32_t DRAW_OSD_DispYuvCancel() { return EXTIF_DRAW_DispYuvCancel() == 0 ? 0 : 1; }

int32_t DRAW_OSD_FadeYuv(const DrawOsdFadeReq* request) {
    if (request == nullptr || (request->kind != DRAW_OSD_FADE_IN && request->kind != DRAW_OSD_FADE_OUT)) return 1;
    uint8_t kind = static_cast<uint8_t>(request->kind) | (request->no_picture != 0 ? kFadeNoPicture : 0);
    return send_disp(request->callback, 1, kFadeRequest, kind, request->kind == DRAW_OSD_FADE_IN ? 1 : 0);
}

int32_t DRAW_OSD_SetBwCaution(const DrawOsdCautionReq* request) {
    if (request == nullptr) return 1;
    s_slots[kCaution].store(request->callback);
    ExtifBodyReq r{};
    const uint8_t body[] = {request->a, request->b, 252, 3, 13, 248, 20};
    std::memcpy(r.body, body, sizeof body);
    r.head.callback = caution_done;
    return EXTIF_DRAW_SetBwCaution(&r) == 0 ? 0 : 1;
}

// The magnifier's commands go through capture control, which answers them in its own task and,
// for a rate change with `flag` set, announces the focus area again once the answer came.
int32_t DRAW_OSD_MfcZoomRate(const DrawOsdMfcReq* request, uint32_t flag) {
    if (request == nullptr) return 1;
    s_slots[kMfc].store(request->callback);
    ExtifBodyReq r{};
    std::memcpy(r.body, &request->x, 2);
    std::memcpy(r.body + 2, &request->y, 2);
    r.body[4] = request->rate;
    r.head.callback = mfc_done;
    return REC_CAM_ReqMfcZoomRateChange(&r, flag != 0 ? 1 : 0) == 0 ? 0 : 1;
}

int32_t DRAW_OSD_MfcZoomWindow(const DrawOsdMfcReq* request) {
    if (request == nullptr) return 1;
    s_slots[kMfc].store(request->callback);
    ExtifBodyReq r{};
    std::memcpy(r.body, &request->x, 2);
    std::memcpy(r.body + 2, &request->y, 2);
    r.head.callback = mfc_done;
    return REC_CAM_ReqMfcZoomWindowMove(&r) == 0 ? 0 : 1;
}

int32_t DRAW_OSD_MfcGetImageSize(uint16_t* out) {
    if (out == nullptr) return 1;
    return EXTIF_DRAW_MfcGetImageSize(out) == 0 ? 0 : 1;
}

int32_t DRAW_OSD_YuvLayoutSet(uint8_t flag) {
    uint8_t on = flag != 0 ? 1 : 0;
    return EXTIF_DRAW_YuvLayoutSet(&on) == 0 ? 0 : 1;
}

int32_t DRAW_OSD_SetPeaking(const DrawOsdPeaking* setting) {
    if (setting == nullptr) return 1;
    CMN_WaiSem(kPeakingSem);
    uint32_t k = pending(s_current, s_next);
    if (k == 0) {
        bool reset = s_current == kReset && s_next == kReset;
        if (reset || !same(*setting, s_queue[s_current])) {
            uint8_t before = s_next;
            s_next = s_next == kReset ? 0 : advance(s_next);
            s_queue[s_next] = *setting;
            // A setting that did not go out is answered by no acknowledgement: it stays in
            // its slot but is not outstanding, so that the next setting is sent at once.
            if (send_peaking(s_queue[s_next]) != 0) s_next = before;
        }
    } else if (k == 1) {
        if (!same(*setting, s_queue[s_next])) {
            s_next = advance(s_next);
            s_queue[s_next] = *setting;
        }
    } else if (!same(*setting, s_queue[s_next])) {
        // One outstanding and one waiting: the newest replaces the waiting one, so that the
        // next acknowledgement sends it.
        s_queue[s_next] = *setting;
    }
    CMN_SigSem(kPeakingSem);
    return 1;
}

int32_t draw_yuv_SetPeaking_cb(uint32_t answer, uint32_t, uint32_t a, uint32_t b) {
    int32_t result = forward_answer(kPeaking, answer, a, b);
    CMN_WaiSem(kPeakingSem);
    // An answer while nothing is outstanding is that of a command sent before the queue was
    // reset (or one answered twice): the queue stays as it is, a reset one reset.
    if (pending(s_current, s_next) != 0) {
        s_current = s_current == kReset ? 0 : advance(s_current);
        // The waiting setting, when it cannot go out, no longer waits: the next one is sent.
        if (pending(s_current, s_next) != 0 && send_peaking(s_queue[s_next]) != 0) s_next = s_current;
    }
    CMN_SigSem(kPeakingSem);
    return result;
}

int32_t DRAW_OSD_ResetPeaking() {
    CMN_WaiSem(kPeakingSem);
    s_current = s_next = kReset;
    CMN_SigSem(kPeakingSem);
    return 1;
}

int32_t DRAW_OSD_DisplayAdjustA(uint32_t index) { return display_adjust(index, 27, EXTIF_DRAW_DispCtrl2); }
int32_t DRAW_OSD_DisplayAdjustB(uint32_t index) { return display_adjust(index, 40, EXTIF_DRAW_DispCtrl3); }
int32_t DRAW_OSD_DisplayAdjustD(uint32_t index) { return display_adjust(index, 13, EXTIF_DRAW_DispCtrl5); }
int32_t DRAW_OSD_DisplayAdjustE(uint32_t index) { return display_adjust(index, 28, EXTIF_DRAW_DispCtrl6); }
int32_t DRAW_OSD_DisplayAdjustC(uint32_t first, uint32_t second, uint32_t third) {
    if (first > 14 || second > 21 || third > 39) return 1;
    uint32_t a = first == 14 ? 0xFFFFFFFFu : first;
    uint32_t b = second == 20 ? 0x7FFFFFFFu : second == 21 ? 0xFFFFFFFFu : second;
    return EXTIF_DRAW_DispCtrl4(a, b, third) == 0 ? 0 : 1;
}
int32_t DRAW_OSD_DisplayAdjustF() { return EXTIF_DRAW_DispCtrl7() == 0 ? 0 : 1; }
int32_t DRAW_OSD_DisplayAdjustH() { return EXTIF_DRAW_DispCtrl8() == 0 ? 0 : 1; }
int32_t DRAW_OSD_DisplayAdjustG(uint32_t word) {
    uint32_t high = (word >> 4) & 0xF, low = word & 0xF;
    uint32_t value;
    if (high == 0xE) value = 13;
    else if (high == 0xF) value = 15;
    else if (low <= 9) value = low;
    else return 1;
    if ((word & 0x20000000u) != 0) value += 0x80;
    return EXTIF_DRAW_Port4(value, 1) == 0 ? 0 : 1;
}
