// The dispatchers of the events the media core and the media managers send back: each
// event's converter turns the core's record into the application's, traces it, and the
// router writes the event's record and calls the application's registered callback. Every
// record is built in local storage on the calling (core) thread; nothing is queued.
#include <cstddef>
#include <cstring>

#include "mpr/mprif/mpr_if.h"
#include "mpr/mprif/mpr_if_frame.h"
#include "mpr/mprif/mpr_if_records.h"

namespace {

enum RecordKind : UInt8 {
    kRecNone,        // no event record
    kRecPlain,       // an event or completion record without data
    kRecFirstWord,   // an event or completion record carrying the record's first word
};

// How an event is converted: `words` records that both sides lay out alike (a result word
// first when `hasResult`), or one of the special converters.
enum Converter : UInt8 {
    kConvWords,
    kConvSelfCheck,
    kConvChgEntryId,
    kConvXvycc,
    kConvGps,
    kConvCamInfo,
    kConvRepairProgress,
    kConvRestoreStatus,
    kConvMp4Info,
    kConvMediaInfo,
    kConvMovieMediaInfo,
    kConvMp4Detail,
    kConvAvcHdDetail,
    kConvRecCreate,
};

struct EventRow {
    UInt32 id;
    Converter converter;
    UInt32 size;  // the application's record size (0: none)
    bool hasResult;
    RecordKind record;
    const char* const* labels;  // labels of the words after the result (or of all words)
};

const char* const kLabelsFormatProgress[] = {" formatTime = ", nullptr};
const char* const kLabelsRecTime[] = {" framePerSecX100  = ", " recTimeInContent = ", nullptr};
const char* const kLabelsRecRemain[] = {" movieRecRemain = ", nullptr};
const char* const kLabelsPbTime[] = {" framePerSecX100   = ", " pbTimeInContent   = ", " durationOfContent = ", nullptr};
const char* const kLabelsStreamAttr[] = {" audioType  = ", " audioCh    = ", " videoType  = ", " aspectInfo = ",
                                         " xSize      = ", " ySize      = ", " recQuality = ", nullptr};
const char* const kLabelsDeleted[] = {" current = ", " total   = ", nullptr};
const char* const kLabelsFormatTime[] = {" formatTime = ", nullptr};
const char* const kLabelsInh[] = {" formatInh    = ", " aviRepairInh = ", nullptr};
const char* const kLabelsAttr[] = {" protectInfo = ", nullptr};
const char* const kLabelsRepair[] = {" aviRepairTime = ", nullptr};
const char* const kLabelsNone[] = {nullptr};

const EventRow kCoreEvents[] = {
    {MprId::kEvtIssueSelfCheckCode, kConvSelfCheck, 4, false, kRecFirstWord, kLabelsNone},
    {MprId::kEvtClearSelfCheckCode, kConvSelfCheck, 4, false, kRecFirstWord, kLabelsNone},
    {MprId::kEvtFormatProgress, kConvWords, 8, true, kRecNone, kLabelsFormatProgress},
    {MprId::kEvtInternalRecStop, kConvWords, 4, true, kRecFirstWord, kLabelsNone},
    {MprId::kEvtRecTime, kConvWords, 8, false, kRecNone, kLabelsRecTime},
    {MprId::kEvtMovieRecRemain, kConvWords, 4, false, kRecNone, kLabelsRecRemain},
    {MprId::kEvtRecCreateContent, kConvRecCreate, 24, false, kRecPlain, kLabelsNone},
    {MprId::kEvtStreamWriteComplete, kConvWords, 4, true, kRecFirstWord, kLabelsNone},
    {MprId::kEvtPbPresentationStart, kConvWords, 0, false, kRecPlain, kLabelsNone},
    {MprId::kEvtPbTime, kConvWords, 12, false, kRecNone, kLabelsPbTime},
    {MprId::kEvtChgEntryId, kConvChgEntryId, 16, false, kRecPlain, kLabelsNone},
    {MprId::kEvtChgStreamAttr, kConvWords, 28, false, kRecPlain, kLabelsStreamAttr},
    {MprId::kEvtInternalPbStop, kConvWords, 4, true, kRecFirstWord, kLabelsNone},
    {MprId::kEvtAriDataSet, kConvCamInfo, sizeof(ContentCamInfo), false, kRecNone, kLabelsNone},
    {MprId::kEvtXvyccInfo, kConvXvycc, 16, false, kRecNone, kLabelsNone},
    {MprId::kEvtGpsInfo, kConvGps, 164, false, kRecNone, kLabelsNone},
    {MprId::kEvtContentDeleted, kConvWords, 12, true, kRecFirstWord, kLabelsDeleted},
    {MprId::kEvtContentProtected, kConvWords, 8, false, kRecPlain, kLabelsDeleted},
    {MprId::kEvtRepairAviProgress, kConvRepairProgress, 8, false, kRecPlain, kLabelsNone},
};

const EventRow kMMgrEvents[] = {
    {MprId::kMount, kConvWords, 4, true, kRecFirstWord, kLabelsNone},
    {MprId::kUnmount, kConvWords, 4, true, kRecFirstWord, kLabelsNone},
    {MprId::kLoad, kConvWords, 4, true, kRecFirstWord, kLabelsNone},
    {MprId::kUnload, kConvWords, 4, true, kRecFirstWord, kLabelsNone},
    {MprId::kNotifyPullOutMedia, kConvWords, 0, false, kRecPlain, kLabelsNone},
    {MprId::kGetRestoreStatus, kConvRestoreStatus, 8, true, kRecFirstWord, kLabelsNone},
    {MprId::kDisposeRestoreStatus, kConvWords, 4, true, kRecFirstWord, kLabelsNone},
    {MprId::kGetMp4ContentInfo, kConvMp4Info, sizeof(MprEvtMp4ContentInfo), true, kRecFirstWord, kLabelsNone},
    {MprId::kGetFormatTime, kConvWords, 8, true, kRecFirstWord, kLabelsFormatTime},
    {MprId::kGetMovieRemain, kConvWords, 84, true, kRecFirstWord, kLabelsNone},
    {MprId::kGetInhInfo, kConvWords, 12, true, kRecFirstWord, kLabelsInh},
    {MprId::kGetMovieInhInfo, kConvWords, 100, true, kRecFirstWord, kLabelsNone},
    {MprId::kGetMediaInfo, kConvMediaInfo, 36, true, kRecFirstWord, kLabelsNone},
    {MprId::kGetMovieMediaInfo, kConvMovieMediaInfo, 16, true, kRecFirstWord, kLabelsNone},
    {MprId::kGetMovieAttributeInfo, kConvWords, 8, true, kRecFirstWord, kLabelsAttr},
    {MprId::kGetRepairInfo, kConvWords, 8, true, kRecFirstWord, kLabelsRepair},
    {MprId::kGetMp4ContentDetailInfo, kConvMp4Detail, 108, true, kRecFirstWord, kLabelsNone},
    {MprId::kGetAvcHdContentDetailInfo, kConvAvcHdDetail, sizeof(MprEvtAvcHdContentDetailInfo), true, kRecFirstWord,
     kLabelsNone},
    {MprId::kEvtRecoveryStart, kConvWords, 0, false, kRecPlain, kLabelsNone},
    {MprId::kEvtRecoveryComplete, kConvWords, 4, true, kRecFirstWord, kLabelsNone},
};

// The size of the core's record a converter reads.
UInt32 core_size_of(const EventRow& row) {
    switch (row.converter) {
    case kConvSelfCheck: return 4;
    case kConvChgEntryId: return sizeof(MPR::EvtChgEntryIdRec);
    case kConvXvycc: return sizeof(MPR::EvtXvyccInfoRec);
    case kConvGps: return sizeof(MPR::EvtGpsInfoRec);
    case kConvCamInfo: return sizeof(MPR::ContentCamInfo);
    case kConvRepairProgress: return 8;
    // The result and the flag byte: the managers deliver no padding after it.
    case kConvRestoreStatus: return offsetof(MPR::RestoreStatusRec, bNeedRestore) + sizeof(UInt8);
    case kConvMp4Info: return sizeof(MPR::Mp4ContentInfoRec);
    case kConvMediaInfo: return sizeof(MPR::MediaInfoRec);
    case kConvMovieMediaInfo: return sizeof(MPR::MovieMediaInfoRec);
    case kConvMp4Detail: return sizeof(MPR::Mp4ContentDetailInfoRec);
    case kConvAvcHdDetail: return sizeof(MPR::AvcHdContentDetailInfoRec);
    case kConvRecCreate: return 24;
    case kConvWords: return row.size;
    }
    return row.size;
}

template <size_t N>
const EventRow* find_event(const EventRow (&table)[N], UInt32 id) {
    for (const EventRow& row : table) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

template <typename T>
T read_core(const void* data) {
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// The application's record, in local storage (the largest is 224 bytes).
union AppRecord {
    UInt32 words[64];
    MprEvtMp4ContentInfo mp4;
    MprEvtAvcHdContentDetailInfo avcHd;
    ContentCamInfo cam;
};

void trace_words(const MonCtrl* ch, const EventRow& row, const UInt32* words) {
    UInt32 first = row.hasResult ? 1 : 0;
    for (UInt32 i = 0; row.labels[i] != nullptr && (first + i) * 4 < row.size; ++i) {
        CWrapPutDecParam(ch, row.labels[i], words[first + i]);
    }
}

// Converts the core's record; false when the record is shorter than the converter reads.
bool convert(const EventRow& row, const void* data, UInt32 size, AppRecord* app) {
    std::memset(app, 0, sizeof *app);
    UInt32 need = core_size_of(row);
    if (need > 0 && (data == nullptr || size < need)) return false;
    const MonCtrl* dbg = MprIfFrame::Dbg();
    switch (row.converter) {
    case kConvWords:
        if (need > 0) std::memcpy(app->words, data, need);
        if (row.hasResult) app->words[0] = ConvErrCdToMovEr(app->words[0]);
        break;
    case kConvSelfCheck:
        app->words[0] = ConvFromMprSelfCheckType(read_core<UInt32>(data));
        break;
    case kConvRecCreate: std::memcpy(app->words, data, 24); break;
    case kConvChgEntryId: {
        MPR::EvtChgEntryIdRec core = read_core<MPR::EvtChgEntryIdRec>(data);
        app->words[0] = core.entryId.entryType;
        app->words[1] = core.entryId.groupId;
        app->words[2] = core.entryId.contentId;
        app->words[3] = core.protectInfo;
        break;
    }
    case kConvXvycc: {
        MPR::EvtXvyccInfoRec core = read_core<MPR::EvtXvyccInfoRec>(data);
        app->words[0] = ConvFromMprBool(core.bDataValid);
        std::memcpy(&app->words[1], core.xvyccData, sizeof core.xvyccData);
        break;
    }
    case kConvGps: {
        MPR::EvtGpsInfoRec core = read_core<MPR::EvtGpsInfoRec>(data);
        app->words[0] = ConvFromMprBool(core.bDataValid);
        GpsInfo gps;
        mprif_gps_from_core(core.gpsInfo, &gps);
        std::memcpy(&app->words[1], &gps, sizeof gps);
        break;
    }
    case kConvCamInfo: mprif_cam_from_core(read_core<MPR::ContentCamInfo>(data), &app->cam); break;
    case kConvRepairProgress: {
        app->words[0] = read_core<UInt32>(data);
        app->words[1] = ConvFromMprRepairType(read_core<UInt32>(static_cast<const UInt8*>(data) + 4));
        break;
    }
    case kConvRestoreStatus: {
        MPR::RestoreStatusRec core{};
        std::memcpy(&core, data, offsetof(MPR::RestoreStatusRec, bNeedRestore) + sizeof(UInt8));
        app->words[0] = ConvErrCdToMovEr(core.result);
        app->words[1] = ConvFromMprBool(core.bNeedRestore);
        break;
    }
    case kConvMp4Info: {
        MPR::Mp4ContentInfoRec core = read_core<MPR::Mp4ContentInfoRec>(data);
        MprEvtMp4ContentInfo& out = app->mp4;
        out.result = ConvErrCdToMovEr(core.result);
        out.tvSystem = core.tvSystem;
        out.xSize = core.xSize;
        out.ySize = core.ySize;
        out.scanMode = core.scanMode;
        out.recQuality = core.recQuality;
        out.audioType = core.audioType;
        out.audioCh = core.audioCh;
        out.videoType = core.videoType;
        out.aspectInfo = core.aspectInfo;
        out.duration = core.duration;
        out.bIsModTimeValid = ConvFromMprBool(core.bIsModTimeValid);
        out.bIsTdValid = ConvFromMprBool(core.bIsTdValid);
        out.modificationTime = core.modificationTime;
        break;
    }
    case kConvMediaInfo: {
        MPR::MediaInfoRec core = read_core<MPR::MediaInfoRec>(data);
        app->words[0] = ConvErrCdToMovEr(core.result);
        MMgrMediaInfo info = {ConvFromMprBool(core.isMounted), ConvFromMprMediaType(core.mediaType),
                              ConvFromMprBool(core.isAVIndexLoaded), core.accessType,
                              ConvFromMprNeedSalvage(core.needSalvage), core.needRestore,
                              ConvFromMprNeedRepairAvi(core.needRepairAvi), core.protectType};
        std::memcpy(&app->words[1], &info, sizeof info);
        break;
    }
    case kConvMovieMediaInfo: {
        MPR::MovieMediaInfoRec core = read_core<MPR::MovieMediaInfoRec>(data);
        app->words[0] = ConvErrCdToMovEr(core.result);
        app->words[1] = ConvFromMprBool(core.isContentLoaded);
        app->words[2] = core.needRepairContent;
        app->words[3] = core.tvSystem;
        break;
    }
    case kConvMp4Detail: {
        MPR::Mp4ContentDetailInfoRec core = read_core<MPR::Mp4ContentDetailInfoRec>(data);
        app->words[0] = ConvErrCdToMovEr(core.result);
        Mp4ContentInfo info;
        mprif_mp4_from_core(core.info, &info);
        std::memcpy(&app->words[1], &info, sizeof info);
        break;
    }
    case kConvAvcHdDetail: {
        MPR::AvcHdContentDetailInfoRec core = read_core<MPR::AvcHdContentDetailInfoRec>(data);
        MprEvtAvcHdContentDetailInfo& out = app->avcHd;
        out.result = ConvErrCdToMovEr(core.result);
        out.bIsContentInfoValid = ConvFromMprBool(core.bIsContentInfoValid);
        out.mainSizeX = core.mainSizeX;
        out.mainSizeY = core.mainSizeY;
        out.contAspect = core.contAspect;
        out.protectInfo = core.protectInfo;
        out.aviContentCreDate = core.aviContentCreDate;
        out.aviContentModDate = core.aviContentModDate;
        out.audioType = core.audioType;
        out.audioCh = core.audioCh;
        out.quality = core.quality;
        out.durationOfContent = core.durationOfContent;
        out.bIsGpsDataValid = ConvFromMprBool(core.bIsGpsDataValid);
        mprif_gps_from_core(core.gpsInfo, &out.gpsInfo);
        break;
    }
    }
    (void)dbg;
    return true;
}

// The trace of a converted event: a failed result on the error channel alone, else the
// event and its fields on the debug channel; the self-check events always on the error one.
void trace_event(const EventRow& row, const AppRecord& app) {
    const MonCtrl* dbg = MprIfFrame::Dbg();
    const MonCtrl* err = MprIfFrame::Err();
    if (row.converter == kConvSelfCheck) {
        CWrapPutCallback(err, row.id);
        CWrapPutHexParam(err, " selfCheckType = ", app.words[0]);
        return;
    }
    if (row.hasResult && app.words[0] != 0) {
        CWrapPutCallback(err, row.id);
        CWrapPutMovErr(err, app.words[0]);
        return;
    }
    CWrapPutCallback(dbg, row.id);
    switch (row.converter) {
    case kConvWords: trace_words(dbg, row, app.words); break;
    case kConvRecCreate: {
        ContentTime times[2];
        std::memcpy(times, app.words, sizeof times);
        mprif_put_time(dbg, " creationTime     = ", times[0]);
        mprif_put_time(dbg, " modificationTime = ", times[1]);
        break;
    }
    case kConvChgEntryId:
        CWrapPutHexParam(dbg, " entryType   = ", app.words[0]);
        CWrapPutHexParam(dbg, " groupId     = ", app.words[1]);
        CWrapPutHexParam(dbg, " contentId   = ", app.words[2]);
        CWrapPutHexParam(dbg, " protectInfo = ", app.words[3]);
        break;
    case kConvXvycc:
        CWrapPutBoolParam(dbg, " bDataValid = ", app.words[0]);
        CWrapPutBytesParam(dbg, " xvyccData  = ", reinterpret_cast<const UInt8*>(&app.words[1]), 10);
        break;
    case kConvGps: {
        CWrapPutBoolParam(dbg, " bDataValid = ", app.words[0]);
        GpsInfo gps;
        std::memcpy(&gps, &app.words[1], sizeof gps);
        mprif_put_gps(dbg, " gpsInfo.", gps);
        break;
    }
    case kConvCamInfo:
        CWrapPutBoolParam(dbg, " bDataValid = ", app.cam.bDataValid);
        mprif_put_time(dbg, " recDate    = ", app.cam.recDate);
        CWrapPutBytesParam(dbg, " mnfiHiData = ", app.cam.mnfiHiData, 16);
        break;
    case kConvRepairProgress:
        CWrapPutDecParam(dbg, " progress   = ", app.words[0]);
        CWrapPutHexParam(dbg, " repairType = ", app.words[1]);
        break;
    case kConvRestoreStatus: CWrapPutBoolParam(dbg, " bNeedRestore = ", app.words[1]); break;
    case kConvMp4Info:
        CWrapPutDecParam(dbg, " xSize      = ", app.mp4.xSize);
        CWrapPutDecParam(dbg, " ySize      = ", app.mp4.ySize);
        CWrapPutHexParam(dbg, " recQuality = ", app.mp4.recQuality);
        CWrapPutHexParam(dbg, " videoType  = ", app.mp4.videoType);
        CWrapPutDecParam(dbg, " duration   = ", app.mp4.duration);
        mprif_put_time(dbg, " modificationTime = ", app.mp4.modificationTime);
        break;
    case kConvMediaInfo:
        CWrapPutBoolParam(dbg, " isMounted       = ", app.words[1]);
        CWrapPutHexParam(dbg, " mediaType       = ", app.words[2]);
        CWrapPutBoolParam(dbg, " isAVIndexLoaded = ", app.words[3]);
        CWrapPutHexParam(dbg, " accessType      = ", app.words[4]);
        CWrapPutHexParam(dbg, " needSalvage     = ", app.words[5]);
        CWrapPutHexParam(dbg, " needRestore     = ", app.words[6]);
        CWrapPutHexParam(dbg, " needRepairAvi   = ", app.words[7]);
        CWrapPutHexParam(dbg, " protectType     = ", app.words[8]);
        break;
    case kConvMovieMediaInfo:
        CWrapPutBoolParam(dbg, " isContentLoaded   = ", app.words[1]);
        CWrapPutHexParam(dbg, " needRepairContent = ", app.words[2]);
        CWrapPutHexParam(dbg, " tvSystem          = ", app.words[3]);
        break;
    case kConvMp4Detail: {
        Mp4ContentInfo info;
        std::memcpy(&info, &app.words[1], sizeof info);
        mprif_put_mp4(dbg, " mp4ContentInfo.", info);
        break;
    }
    case kConvAvcHdDetail:
        CWrapPutBoolParam(dbg, " bIsContentInfoValid = ", app.avcHd.bIsContentInfoValid);
        CWrapPutDecParam(dbg, " mainSizeX = ", app.avcHd.mainSizeX);
        CWrapPutDecParam(dbg, " mainSizeY = ", app.avcHd.mainSizeY);
        CWrapPutDecParam(dbg, " durationOfContent = ", app.avcHd.durationOfContent);
        break;
    case kConvSelfCheck: break;  // traced above
    }
}

void write_record(const EventRow& row, bool completion, const AppRecord& app) {
    if (row.record == kRecNone) return;
    bool withData = row.record == kRecFirstWord;
    if (completion) {
        if (withData) CWrapLogCompletionData(row.id, app.words[0]);
        else CWrapLogCompletion(row.id);
    } else {
        if (withData) CWrapLogEventData(row.id, app.words[0]);
        else CWrapLogEvent(row.id);
    }
}

// An id outside the tables, or a record shorter than its converter reads: dropped.
UInt32 drop_unknown(const char* text, UInt32 code, UInt32 eventId) {
    CWrapPutError(MprIfFrame::Err(), text, true);
    CWrapPutHexParam(MprIfFrame::Err(), " eventId = ", eventId);
    CWrapLogErrorData(code, eventId >> 16, eventId & 0xFFFF);
    return 0;
}

const EventRow kCoreCompletion = {0, kConvWords, 4, true, kRecFirstWord, kLabelsNone};

}  // namespace

UInt32 MprIfCallbackfunc(UInt32, UInt32 eventId, void* data, UInt32 size, void*) {
    EventRow row;
    bool completion = eventId >= MprId::kSalvage && eventId <= MprId::kCmdLast;
    if (completion) {
        row = kCoreCompletion;
        row.id = eventId;
    } else {
        const EventRow* found = find_event(kCoreEvents, eventId);
        if (found == nullptr) return drop_unknown("MprIf Callback Unknown", 0, eventId);
        row = *found;
    }
    AppRecord app;
    if (!convert(row, data, size, &app)) return drop_unknown("MprIf Callback Unknown", 0, eventId);
    trace_event(row, app);
    write_record(row, completion, app);
    MprIfCoreCallback callback = mprif_get_core_callback();
    if (callback.funcAddr == nullptr) {
        CWrapPutError(MprIfFrame::Err(), "MprIf Callback FunkAddr Null", true);
        CWrapLogError(2, 0);
        return 0;
    }
    return callback.funcAddr(callback.tgtId, eventId, row.size != 0 ? &app : nullptr, row.size, callback.p_this);
}

UInt32 MMgrIfCallbackfunc(UInt32 slot, UInt32 eventId, void* data, UInt32 size, void*) {
    const EventRow* found = find_event(kMMgrEvents, eventId);
    if (found == nullptr) return drop_unknown("MMgrIf Callback Unknown", 1, eventId);
    AppRecord app;
    if (!convert(*found, data, size, &app)) return drop_unknown("MMgrIf Callback Unknown", 1, eventId);
    trace_event(*found, app);
    write_record(*found, eventId <= MprId::kMMgrCmdLast, app);
    if (slot >= kMprIfMMgrSlots) {
        CWrapPutError(MprIfFrame::Err(), "MMgrIf Callback MMgrListId Over", true);
        CWrapLogErrorData(3, slot, 0);
        return 0;
    }
    MprIfMMgrSlot entry = mprif_get_slot(slot);
    if (entry.mmgrId == 0 || entry.funcAddr == nullptr) {
        CWrapPutError(MprIfFrame::Err(), "MMgrIf Callback FunkAddr Null or MMgrId 0", true);
        CWrapLogErrorData(4, slot, 0);
        return 0;
    }
    return entry.funcAddr(entry.tgtId, eventId, found->size != 0 ? &app : nullptr, found->size, entry.p_this);
}
