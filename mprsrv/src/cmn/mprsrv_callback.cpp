#include "mprsrv/src/cmn/mprsrv_callback.h"

#include <atomic>
#include <cstring>

#include "app/core/cmn.h"
#include "app/extif/extif.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/cmn/mprsrv_mprctrl.h"
#include "mprsrv/src/cmn/mprsrv_srv.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/play/mprsrv_playlist.h"
#include "mprsrv/src/play/mprsrv_playparam.h"
#include "mprsrv/src/rec/mprsrv_rec.h"
#include "platform/bytes/byte_order.h"
#include "platform/sys/sys.h"

namespace {

const char kCbFile[] = "src/cmn/api_mprsrv.c";

constexpr uint32_t kCoreCmdFirst = 0x40000001, kCoreCmdLast = 0x40000017;
constexpr uint32_t kCoreEvtFirst = 0x40008001, kCoreEvtLast = 0x40008013;
constexpr uint32_t kMgrCmdFirst = 0x41000001, kMgrCmdLast = 0x41000012;
constexpr uint32_t kMgrEvtFirst = 0x41008001, kMgrEvtLast = 0x41008002;

constexpr uint32_t kEvtInternalRecStop = 0x40008004;
constexpr uint32_t kEvtMovieRecRemain = 0x40008006;
constexpr uint32_t kEvtStreamWriteComplete = 0x40008008;
constexpr uint32_t kEvtPbTime = 0x4000800A;
constexpr uint32_t kEvtChgStreamAttr = 0x4000800C;
constexpr uint32_t kEvtChgEntryId = 0x4000800B;
constexpr uint32_t kEvtInternalPbStop = 0x4000800D;
constexpr uint32_t kEvtFormatProgress = 0x40008003;
constexpr uint32_t kEvtRecCreateContent = 0x40008007;
constexpr uint32_t kEvtAriDataSet = 0x4000800E;
constexpr uint32_t kEvtContentDeleted = 0x40008011;
constexpr uint32_t kEvtContentProtected = 0x40008012;
constexpr uint32_t kEvtRepairAviProgress = 0x40008013;
constexpr uint32_t kEvtRecTime = 0x40008005;
constexpr int32_t kSemRemainQuery = 157;
constexpr uint32_t kEvtRecoveryStart = 0x41008001;
constexpr uint32_t kEvtRecoveryComplete = 0x41008002;
constexpr uint32_t kRecoveryRlFactor = 0x08000000;
// The camera information record: its valid flag, the recording date (10 bytes), then the
// maker information whose first byte gives the code of 0x800C.
constexpr uint32_t kAriRecDateOffset = 4;
constexpr uint32_t kAriMnfiOffset = 14;

constexpr uint32_t kAsyncInternalStopError = 0x8;
constexpr uint32_t kAsyncInternalStop = 0x200;

std::atomic<uint32_t> s_internal_stop{0};
std::atomic<MprsrvAvchdProgressSink> s_avchd_progress{nullptr};
std::atomic<MprsrvRemainQuery> s_remain_query{nullptr};
// Under semaphore 157: a remaining-time query is out, and the last remaining time reported.
bool s_remain_latch = false;
uint64_t s_remain_reported = ~0ull;

void remain_latch_clear() {
    CMN_WaiSem(kSemRemainQuery);
    s_remain_latch = false;
    CMN_SigSem(kSemRemainQuery);
}

// {frames a second × 100, frames recorded}: the seconds recorded go to the application; while
// an MP4 file is recorded each report also asks the file server how much room is left, one
// query at a time.
void rec_time(uint32_t framePerSecX100, uint32_t frames) {
    uint32_t seconds =
        framePerSecX100 == 0 ? 0 : static_cast<uint32_t>(static_cast<uint64_t>(frames) * 100 / framePerSecX100);
    if (mprsrv_RecIsAvchd()) {
        mprsrv_ExecAppCb(0x8003, &seconds, sizeof seconds);
        return;
    }
    CMN_WaiSem(kSemRemainQuery);
    if (!s_remain_latch) {
        s_remain_latch = true;
        mprsrv_ExecAppCb(0x8003, &seconds, sizeof seconds);
        MprsrvRemainQuery query = s_remain_query.load();
        // A query not sent leaves the latch clear, so the next report asks again.
        if (query == nullptr || query() != 0) s_remain_latch = false;
    }
    CMN_SigSem(kSemRemainQuery);
}

void avchd_progress(uint32_t current, uint32_t total) {
    MprsrvAvchdProgressSink sink = s_avchd_progress.load();
    if (sink != nullptr) sink(current, total);
}

uint32_t cb_word(const void* data, uint32_t size, uint32_t index) { return ByteOrder_WordLE32(data, size, index); }

// Milliseconds of a frame count at f/100 frames a second, without overflow of t * 1000.
uint32_t cb_frames_to_ms(uint32_t frames, uint32_t framePerSecX100) {
    if (framePerSecX100 == 0) return 0;
    uint64_t scaled = static_cast<uint64_t>(frames) * 100;
    return static_cast<uint32_t>((scaled / framePerSecX100) * 1000 + (scaled % framePerSecX100) * 1000 / framePerSecX100);
}

// The kind of message a core notification becomes (0: none) and its id.
uint32_t cb_event_handler(uint32_t* eventId, const void* data, uint32_t size) {
    switch (*eventId) {
    case kEvtInternalRecStop: {
        uint32_t result = cb_word(data, size, 0);
        s_internal_stop.store(1);
        uint8_t bytes[7] = {};
        std::memcpy(bytes, &result, 4);
        CMN_BlogEventDataArgs(0x90, 0x8E10000C, bytes);
        *eventId = result != 0 ? kAsyncInternalStopError : kAsyncInternalStop;
        return MPRSRV_KIND_ASYNC;
    }
    case kEvtMovieRecRemain: {
        uint32_t remain = cb_word(data, size, 0);
        mprsrv_ExecAppCb(0x8004, &remain, sizeof remain);
        return 0;
    }
    case kEvtFormatProgress: {
        // {result, format time}: the media core's share of the format's progress.
        uint32_t time = cb_word(data, size, 1);
        MPRSRV_MEDIA_DB_SetFormatProgress(time == 0 ? 0 : time - 1);
        return 0;
    }
    case kEvtRecCreateContent: {
        if (data == nullptr || size < MPRSRV_REC_REGIST_SIZE) return 0;
        mprsrv_SetRecRegistData(static_cast<const uint8_t*>(data));
        return 0;
    }
    case kEvtStreamWriteComplete: {
        // Kept before the post: a recording stop that asks after this sees the stream written.
        uint32_t result = cb_word(data, size, 0);
        mprsrv_SetRecWriteState(MPRSRV_REC_WRITE_DONE);
        mprsrv_SetRecErrorFlagFromResult(result);
        remain_latch_clear();
        uint8_t bytes[7] = {};
        std::memcpy(bytes, &result, 4);
        CMN_BlogEventDataArgs(0x90, 0x8E100001, bytes);
        return MPRSRV_KIND_COMPLETION;
    }
    case kEvtPbTime: {
        uint32_t f = cb_word(data, size, 0);
        const uint32_t times[2] = {cb_frames_to_ms(cb_word(data, size, 1), f), cb_frames_to_ms(cb_word(data, size, 2), f)};
        mprsrv_ExecAppCb(0x8008, times, sizeof times);
        return 0;
    }
    case kEvtChgEntryId: {
        // A continuous playback went on to the next entry: it becomes the current content in
        // recording order, and the application hears its position and protect state.
        if (g_mprsrvPlaySeqParam.bContinuousFlag == 0) return 0;
        const MPR::EntryId entry{cb_word(data, size, 0), cb_word(data, size, 1), cb_word(data, size, 2)};
        const uint32_t protectInfo = cb_word(data, size, 3);
        uint32_t contentId = 0;
        uint32_t result = mprsrv_PlayListAvi().getContentIdFromEntryId(g_mprsrvMprCtrlParam.mmgrId, 1, &entry, &contentId);
        if (result != 0) {
            mprsrv_ErrRecord(kCbFile, "Evt_ChgEntryId", uint32_t(mprsrv_ConvAviResult(result)), __LINE__);
            return 0;
        }
        if (int32_t r = mprsrv_SetCurrentRecOrder(contentId); r != 0) {
            mprsrv_ErrRecord(kCbFile, "Evt_ChgEntryId", uint32_t(r), __LINE__);
            return 0;
        }
        MprsrvCurrentInfo current{};
        mprsrv_GetCurrentInfo(g_mprsrvMprCtrlParam.mmgrId, &current);
        const uint32_t words[2] = {current.contSeqNoInDate, protectInfo};
        mprsrv_ExecAppCb(0x8009, words, sizeof words);
        return 0;
    }
    case kEvtChgStreamAttr: {
        uint32_t words[7] = {};
        for (uint32_t i = 0; i < 7; ++i) words[i] = cb_word(data, size, i);
        mprsrv_ExecAppCb(0x800A, words, sizeof words);
        return 0;
    }
    case kEvtInternalPbStop: {
        uint32_t result = mprsrv_ConvErrCd(2, cb_word(data, size, 0));
        uint8_t bytes[7] = {};
        std::memcpy(bytes, &result, 4);
        CMN_BlogEventDataArgs(0x90, 0x8E10000D, bytes);
        mprsrv_ExecAppCb(0x800B, &result, sizeof result);
        return 0;
    }
    case kEvtAriDataSet: {
        if (cb_word(data, size, 0) == 0 || size <= kAriMnfiOffset) return 0;
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        // The maker byte's code: 0 -> 2, 1 -> 1, 2 -> 0, 3-7 as they are, any other 255.
        uint8_t maker = bytes[kAriMnfiOffset];
        uint32_t code = maker == 0 ? 2u : maker == 1 ? 1u : maker == 2 ? 0u : maker <= 7 ? maker : 255u;
        uint8_t record[16] = {};
        std::memcpy(record, bytes + kAriRecDateOffset, 10);
        std::memcpy(record + 12, &code, sizeof code);
        mprsrv_ExecAppCb(0x800C, record, sizeof record);
        return 0;
    }
    case kEvtContentDeleted:
        // {result, current, total}: only a batch that goes on counts.
        if (cb_word(data, size, 0) == 0) avchd_progress(cb_word(data, size, 1), cb_word(data, size, 2));
        return 0;
    case kEvtContentProtected: avchd_progress(cb_word(data, size, 0), cb_word(data, size, 1)); return 0;
    case kEvtRecTime: rec_time(cb_word(data, size, 0), cb_word(data, size, 1)); return 0;
    case kEvtRepairAviProgress:
        // {progress, repair type}: the progress of the repair phase now running.
        if (data != nullptr && size >= 4) MPRSRV_MEDIA_DB_SetRepairProgress(cb_word(data, size, 0));
        return 0;
    case kEvtRecoveryStart: {
        MPRSRV_ChangeReleaseLock(kRecoveryRlFactor, 1);
        MPRSRV_MEDIA_DB_SetRecoveryStatus(1);
        const uint8_t bytes[7] = {};
        CMN_BlogEventDataArgs(0x90, 0x8E100005, bytes);
        const uint32_t zero = 0;
        mprsrv_ExecAppCb(0x8011, &zero, sizeof zero);
        return 0;
    }
    case kEvtRecoveryComplete: {
        uint32_t result = cb_word(data, size, 0);
        MPRSRV_MEDIA_DB_SetRecoveryStatus(result != 0 ? 3 : 2);
        uint8_t bytes[7] = {};
        std::memcpy(bytes, &result, 4);
        CMN_BlogEventDataArgs(0x90, 0x8E100006, bytes);
        return MPRSRV_KIND_COMPLETION;
    }
    default: return 0;  // handled by the parts that keep their state, or nothing to do
    }
}

// The last completion record longer than a message, held for the server task. Only one
// such query is out at a time (the chart step that asked waits for it).
struct LongRecord {
    uint32_t id;
    uint32_t size;
    uint8_t bytes[MPRSRV_MPR_RECORD_MAX];
};
sys::Mutex s_long_mutex;
LongRecord s_long_record = {};

void long_record_hold(uint32_t id, const void* data, uint32_t size) {
    s_long_mutex.lock();
    s_long_record.id = id;
    s_long_record.size = size;
    std::memcpy(s_long_record.bytes, data, size);
    s_long_mutex.unlock();
}

}  // namespace

uint32_t mprsrv_TakeLongCompletion(uint32_t id, void* out, uint32_t max) {
    s_long_mutex.lock();
    uint32_t copied = 0;
    if (s_long_record.size != 0 && s_long_record.id == id) {
        copied = s_long_record.size < max ? s_long_record.size : max;
        std::memcpy(out, s_long_record.bytes, copied);
        s_long_record = LongRecord{};
    }
    s_long_mutex.unlock();
    return copied;
}

uint32_t MPRSRV_MprCallback(uint32_t, uint32_t eventId, void* data, uint32_t size) {
    uint32_t kind = 0;
    uint32_t id = eventId;
    if ((eventId >= kCoreEvtFirst && eventId <= kCoreEvtLast) || (eventId >= kMgrEvtFirst && eventId <= kMgrEvtLast)) {
        kind = cb_event_handler(&id, data, size);
    } else if ((eventId >= kCoreCmdFirst && eventId <= kCoreCmdLast) ||
               (eventId >= kMgrCmdFirst && eventId <= kMgrCmdLast)) {
        kind = MPRSRV_KIND_COMPLETION;
    }
    if (kind == 0) return 0;
    MprsrvMessage message{};
    message.moduleId = MPRSRV_MODULE_SELF;
    message.category = MPRSRV_CTG_DEFAULT;
    message.kind = kind;
    message.id = id;
    // No record of the core is longer than the callback buffer; one that were keeps its
    // front, since the waiting step must still hear of its end.
    if (size > MPRSRV_MPR_RECORD_MAX) {
        mprsrv_ErrRecord(kCbFile, "MPRSRV_MprCallback", size, 1);
        size = MPRSRV_MPR_RECORD_MAX;
    }
    if (kind == MPRSRV_KIND_COMPLETION && size != 0) {
        if (data == nullptr) {
            mprsrv_Log(0, "    Callback has Null!");
        } else {
            // The message carries the record's front and its whole size; a longer record (a
            // content's detail) is held whole until the server task takes it.
            std::memcpy(message.param, data, size < MPRSRV_PARAM_MAX ? size : MPRSRV_PARAM_MAX);
            message.paramSize = size;
            if (size > MPRSRV_PARAM_MAX) long_record_hold(eventId, data, size);
        }
    }
    if (CMN_SndMbf(MPRSRV_MBF, &message, sizeof message) != 0) mprsrv_ErrRecord(kCbFile, "MPRSRV_MprCallback", 0, 2);
    return 0;
}

uint32_t mprsrv_GetInternalStopFlag() { return s_internal_stop.load(); }
void mprsrv_ClearInternalStopFlag() { s_internal_stop.store(0); }
void mprsrv_SetAvchdProgressSink(MprsrvAvchdProgressSink sink) { s_avchd_progress.store(sink); }
void mprsrv_SetRemainQuery(MprsrvRemainQuery query) { s_remain_query.store(query); }

void mprsrv_RemainQueryDone(bool ok, uint64_t seconds) {
    CMN_WaiSem(kSemRemainQuery);
    s_remain_latch = false;
    CMN_SigSem(kSemRemainQuery);
    if (!ok) return;
    CMN_WaiSem(kSemRemainQuery);
    bool changed = seconds != s_remain_reported;
    s_remain_reported = seconds;
    CMN_SigSem(kSemRemainQuery);
    // The application hears the estimate's first word.
    const uint32_t remain = static_cast<uint32_t>(seconds);
    if (changed) mprsrv_ExecAppCb(0x8004, &remain, sizeof remain);
}

void mprsrv_RemainQueryInit() {
    CMN_WaiSem(kSemRemainQuery);
    s_remain_latch = false;
    s_remain_reported = ~0ull;
    CMN_SigSem(kSemRemainQuery);
}

bool mprsrv_RemainQueryPending() {
    CMN_WaiSem(kSemRemainQuery);
    bool pending = s_remain_latch;
    CMN_SigSem(kSemRemainQuery);
    return pending;
}

namespace {

constexpr uint32_t kCompanionKindMovieStill = 88;
constexpr uint16_t kCbIdMovieStill = 15;

int32_t movie_still_notified(void* data, uint32_t, ExtifCmdDesc*) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const uint32_t record[2] = {0, bytes != nullptr && bytes[0] == 1 ? 1u : 0u};
    mprsrv_ExecAppCb(kCbIdMovieStill, record, sizeof record);
    return 0;
}

}  // namespace

void mprsrv_RegisterCompanionNotify() {
    const ExtifEventReg reg{MPRSRV_MODULE_SELF, kCompanionKindMovieStill, movie_still_notified};
    EXTIF_SetEventCallback(&reg);
}
