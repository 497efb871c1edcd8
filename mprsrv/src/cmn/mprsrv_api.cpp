#include "mprsrv/src/cmn/mprsrv_api.h"

#include <cstdio>
#include <cstring>

#include "app/core/cmn.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/cmn/mprsrv_srv.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/play/mprsrv_clist.h"

namespace {

constexpr const char* kApiFile = "src/cmn/api_mprsrv.c";
constexpr int32_t kNullParam = 5;
constexpr int32_t kMediaNotifySem = 156;

// Request ids (final modes).
constexpr uint32_t kPlayNutrl = 0x7404001;
constexpr uint32_t kPlayPbStby = 0x7404002;
constexpr uint32_t kPlayMpb = 0x7404005;
constexpr uint32_t kPlayMpbPause = 0x7404008;
constexpr uint32_t kPlayMpbNext = 0x7404009;
constexpr uint32_t kPlayMpbRev = 0x740400A;
constexpr uint32_t kPlayMpbCue = 0x740400B;
constexpr uint32_t kPlayMpbSlowM = 0x740400C;
constexpr uint32_t kPlayMpbSlowP = 0x740400D;
constexpr uint32_t kPlayEditDelete = 0x740400E;
constexpr uint32_t kPlayEditProtect = 0x740400F;
constexpr uint32_t kPlayGetContInfo = 0x7404010;
constexpr uint32_t kPlayGetContInfo2 = 0x7404011;
constexpr uint32_t kRecNutrl = 0x7204001;
constexpr uint32_t kRecRec = 0x7204004;
constexpr uint32_t kRecWaitWriteEnd = 0x7204007;
constexpr uint32_t kOtherNutrl = 0x7804001;
constexpr uint32_t kOtherFormatExec = 0x7804003;
constexpr uint32_t kOtherUsb = 0x7804005;
constexpr uint32_t kOtherRepairRdy = 0x7804006;
constexpr uint32_t kOtherRepairExec = 0x7804007;
constexpr uint32_t kOtherRestore = 0x7804008;
constexpr uint32_t kOtherDispose = 0x7804009;
constexpr uint32_t kOtherRecovery = 0x780400A;
constexpr uint32_t kOtherSalvage = 0x780400B;
constexpr uint32_t kOtherUtility = 0x780400E;
constexpr uint32_t kFormatDoneId = 0x704C;

// The events of the service actions the event manager routes here.
constexpr uint32_t kEventUtility = 0x8090;
constexpr uint32_t kEventFormat = 0x8091;

MprsrvOtherFormatReq s_saved_format = {};
MprsrvOtherUsbReq s_saved_usb = {};

// The held media notification: 0 none yet, 1 held, 2 the application is ready.
uint32_t s_media_notify_state = 0;
uint16_t s_media_notify_id = MPRSRV_MEDIA_NOTIFY_NONE;

uint32_t category_of(uint32_t id) {
    switch (id >> 16) {
    case 0x0710: return MPRSRV_CTG_PREPARE;
    case 0x0720: return MPRSRV_CTG_REC;
    case 0x0740: return MPRSRV_CTG_PLAY;
    case 0x0780: return MPRSRV_CTG_OTHER;
    default: return MPRSRV_CTG_DEFAULT;
    }
}

// A request whose data is its callback id alone.
int32_t send_cb_id(const char* function, uint32_t id, uint32_t cbId) {
    mprsrv_Log(1, "  %s() called.", function);
    return mprsrv_SndFinalUpdate(id, &cbId, sizeof cbId);
}

int32_t null_param(const char* function, uint32_t line) {
    mprsrv_Log(0, "!!!Null param!!!");
    mprsrv_ErrRecord(kApiFile, function, kNullParam, line);
    return kNullParam;
}

bool media_notify_lock() { return CMN_WaiSem(kMediaNotifySem) == 0; }

}  // namespace

int32_t mprsrv_SndFinalUpdate(uint32_t id, const void* data, uint32_t size) {
    if (size > MPRSRV_PARAM_MAX) {
        mprsrv_Log(0, "  !!!Message size over.(send)!!!");
        return 1;
    }
    uint32_t category = category_of(id);
    if (category == MPRSRV_CTG_DEFAULT) {
        mprsrv_ErrRecord(kApiFile, "mprsrv_SndFinalUpdate", id, __LINE__);
        return 1;
    }
    MprsrvMessage message{};
    message.moduleId = MPRSRV_MODULE_APP;
    message.category = category;
    message.kind = MPRSRV_KIND_REQUEST;
    message.id = id;
    if (data != nullptr) std::memcpy(message.param, data, size);
    message.paramSize = size;
    return CMN_SndMbf(MPRSRV_MBF, &message, sizeof message);
}

uint32_t mprsrv_PbSpeedToFinal(uint32_t speed) {
    switch (speed) {
    case MPRSRV_PBSPEED_NORMAL: return kPlayMpb;
    case MPRSRV_PBSPEED_PAUSE: return kPlayMpbPause;
    case MPRSRV_PBSPEED_CUE: return kPlayMpbCue;
    case MPRSRV_PBSPEED_REV: return kPlayMpbRev;
    case MPRSRV_PBSPEED_SLOW_P: return kPlayMpbSlowP;
    case MPRSRV_PBSPEED_SLOW_M: return kPlayMpbSlowM;
    default:
        mprsrv_Log(0, "!!!Unknown speed!!!");
        return kPlayMpb;
    }
}

// ---- the play screens' requests ---------------------------------------------------------------

int32_t MPRSRV_PLAY_Enter() { return send_cb_id("MPRSRV_PLAY_Enter", kPlayPbStby, 4); }
int32_t MPRSRV_PLAY_Exit() { return send_cb_id("MPRSRV_PLAY_Exit", kPlayNutrl, 5); }

int32_t MPRSRV_PLAY_PlayMovie(const MprsrvPlayMovieParam* param) {
    mprsrv_Log(1, "  MPRSRV_PLAY_PlayMovie() called.");
    if (param == nullptr) return null_param("MPRSRV_PLAY_PlayMovie", __LINE__);
    const uint32_t data[9] = {6, 2, param->contentId, param->pbSpeed, param->startOffset, param->bIsEndStart,
                              param->bContinuousFlag, param->bIsPlayOutValid, param->playOutContentId};
    return mprsrv_SndFinalUpdate(mprsrv_PbSpeedToFinal(param->pbSpeed), data, sizeof data);
}

int32_t MPRSRV_PLAY_PbStop() { return send_cb_id("MPRSRV_PLAY_PbStop", kPlayPbStby, 7); }

int32_t MPRSRV_PLAY_ChangePbSpeed(const uint32_t* speed) {
    mprsrv_Log(1, "  MPRSRV_PLAY_ChangePbSpeed() called.");
    if (speed == nullptr) return null_param("MPRSRV_PLAY_ChangePbSpeed", __LINE__);
    const uint32_t data[3] = {8, 4, *speed};
    return mprsrv_SndFinalUpdate(mprsrv_PbSpeedToFinal(*speed), data, sizeof data);
}

int32_t MPRSRV_PLAY_ReadyChapterChange() {
    return send_cb_id("MPRSRV_PLAY_ReadyChapterChange", kPlayMpbNext, 9);
}

int32_t MPRSRV_PLAY_GetContentInfo2(const uint32_t* contentId) {
    mprsrv_Log(1, "  MPRSRV_PLAY_GetContentInfo2() called.");
    if (contentId == nullptr) return null_param("MPRSRV_PLAY_GetContentInfo2", __LINE__);
    const uint32_t data[2] = {10, *contentId};
    return mprsrv_SndFinalUpdate(kPlayGetContInfo2, data, sizeof data);
}

int32_t MPRSRV_EDIT_Delete(const MprsrvEditDeleteParam* param) {
    mprsrv_Log(1, "  MPRSRV_EDIT_Delete() called.");
    if (param == nullptr) return null_param("MPRSRV_EDIT_Delete", __LINE__);
    const uint32_t data[3] = {11, param->unit, param->date};
    return mprsrv_SndFinalUpdate(kPlayEditDelete, data, sizeof data);
}

int32_t MPRSRV_EDIT_CancelDelete() { return send_cb_id("MPRSRV_EDIT_CancelDelete", kPlayPbStby, 11); }

int32_t MPRSRV_EDIT_Protect(const MprsrvEditProtectParam* param) {
    mprsrv_Log(1, "  MPRSRV_EDIT_Protect() called.");
    if (param == nullptr) return null_param("MPRSRV_EDIT_Protect", __LINE__);
    const uint32_t data[4] = {12, param->unit, param->date, param->kind};
    return mprsrv_SndFinalUpdate(kPlayEditProtect, data, sizeof data);
}

int32_t MPRSRV_EDIT_CancelProtect() { return send_cb_id("MPRSRV_EDIT_CancelProtect", kPlayPbStby, 12); }

int32_t MPRSRV_GetContentInfo(const uint32_t* contentId) {
    mprsrv_Log(1, "  MPRSRV_GetContentInfo() called.");
    if (contentId == nullptr) return null_param("MPRSRV_GetContentInfo", __LINE__);
    const uint32_t data[2] = {16, *contentId};
    return mprsrv_SndFinalUpdate(kPlayGetContInfo, data, sizeof data);
}

// ---- recording and the other requests ---------------------------------------------------------

int32_t MPRSRV_REC_Start() { return send_cb_id("MPRSRV_REC_Start", kRecRec, 1); }
int32_t MPRSRV_REC_Stop() { return send_cb_id("MPRSRV_REC_Stop", kRecWaitWriteEnd, 2); }
int32_t MPRSRV_REC_Exit() { return send_cb_id("MPRSRV_REC_Exit", kRecNutrl, 3); }

int32_t MPRSRV_OTHER_Format(const MprsrvOtherFormatReq* request) {
    mprsrv_Log(1, "  MPRSRV_OTHER_Format() called.");
    if (request == nullptr) return null_param("MPRSRV_OTHER_Format", __LINE__);
    s_saved_format = *request;
    const uint32_t cbId = 13;
    return mprsrv_SndFinalUpdate(kOtherFormatExec, &cbId, sizeof cbId);
}

int32_t MPRSRV_OTHER_FormatEnd() { return send_cb_id("MPRSRV_OTHER_FormatEnd", kOtherNutrl, 14); }

void MPRSRV_OTHER_GetSavedFormat(MprsrvOtherFormatReq* out) {
    if (out != nullptr) *out = s_saved_format;
}

int32_t MPRSRV_OTHER_Usb(const MprsrvOtherUsbReq* request) {
    mprsrv_Log(1, "  MPRSRV_OTHER_Usb() called.");
    if (request == nullptr) return null_param("MPRSRV_OTHER_Usb", __LINE__);
    s_saved_usb = *request;
    return mprsrv_SndFinalUpdate(request->on == 1 ? kOtherUsb : kOtherNutrl, nullptr, 0);
}

void MPRSRV_OTHER_GetSavedUsb(MprsrvOtherUsbReq* out) {
    if (out != nullptr) *out = s_saved_usb;
}

int32_t MPRSRV_OTHER_Recovery() { return send_cb_id("MPRSRV_OTHER_Recovery", kOtherRecovery, 20); }
int32_t MPRSRV_OTHER_Salvage() { return send_cb_id("MPRSRV_OTHER_Salvage", kOtherSalvage, 21); }
int32_t MPRSRV_OTHER_Restore() { return send_cb_id("MPRSRV_OTHER_Restore", kOtherRestore, 22); }
int32_t MPRSRV_OTHER_Dispose() { return send_cb_id("MPRSRV_OTHER_Dispose", kOtherDispose, 23); }
int32_t MPRSRV_OTHER_RepairReady() { return send_cb_id("MPRSRV_OTHER_RepairReady", kOtherRepairRdy, 24); }
int32_t MPRSRV_OTHER_RepairExec() { return send_cb_id("MPRSRV_OTHER_RepairExec", kOtherRepairExec, 25); }
int32_t MPRSRV_OTHER_Utility() { return send_cb_id("MPRSRV_OTHER_Utility", kOtherUtility, 25); }
int32_t MPRSRV_OTHER_Exit26() { return send_cb_id("MPRSRV_OTHER_Exit26", kOtherNutrl, 26); }
int32_t MPRSRV_OTHER_Exit27() { return send_cb_id("MPRSRV_OTHER_Exit27", kOtherNutrl, 27); }
int32_t MPRSRV_OTHER_Exit28() { return send_cb_id("MPRSRV_OTHER_Exit28", kOtherNutrl, 28); }
int32_t MPRSRV_OTHER_Exit29() { return send_cb_id("MPRSRV_OTHER_Exit29", kOtherNutrl, 29); }
int32_t MPRSRV_OTHER_Exit30() { return send_cb_id("MPRSRV_OTHER_Exit30", kOtherNutrl, 30); }

void MPRSRV_OTHER_EventEntry(uint32_t event, uint32_t kind) {
    if (event == kEventUtility && kind == 1) {
        MPRSRV_OTHER_Utility();
    } else if (event == kEventFormat && kind == 1) {
        const MprsrvOtherFormatReq request{0, MPRSRV_FormatCb};
        MPRSRV_OTHER_Format(&request);
    } else if (event == kEventFormat && kind == 2) {
        MPRSRV_OTHER_FormatEnd();
    }
}

void MPRSRV_FormatCb(const void* record) {
    if (record == nullptr) {
        null_param("MPRSRV_FormatCb", __LINE__);
        return;
    }
    uint32_t words[2] = {};
    std::memcpy(words, record, sizeof words);
    MprsrvMessage message{};
    message.moduleId = MPRSRV_MODULE_FILESRV;
    message.category = MPRSRV_CTG_OTHER;
    message.kind = MPRSRV_KIND_COMPLETION;
    message.id = kFormatDoneId;
    std::memcpy(message.param, &words[1], sizeof words[1]);
    message.paramSize = sizeof words[1];
    CMN_SndMbf(MPRSRV_MBF, &message, sizeof message);
}

// ---- queries -----------------------------------------------------------------------------------

int32_t MPRSRV_GetContentsCountByCodecType(uint32_t type, uint32_t* out) {
    mprsrv_Log(1, "  MPRSRV_GetContentsCountByCodecType() called.");
    if (out == nullptr) return null_param("MPRSRV_GetContentsCountByCodecType", __LINE__);
    *out = 0;
    // The supported-codec set names AVCHD, AVC MP4 and MPEG-4 MP4 as bits 2, 0 and 1; a codec
    // type names them as bits 0, 1 and 2.
    uint32_t set = mprsrv_GetSupportedCodecSet();
    uint32_t supported = ((set & 1u) << 1) | ((set & 2u) << 1) | ((set & 4u) >> 2);
    if ((type & supported) == 0) {
        mprsrv_Log(2, "    count = %d", 0);
        return 0;
    }
    // The AV index is not reached from here yet: the count cannot be answered.
    mprsrv_ErrRecord(kApiFile, "MPRSRV_GetContentsCountByCodecType", 1, __LINE__);
    return 1;
}

// ---- the held media notification -----------------------------------------------------------------

void MPRSRV_HoldMediaNotify(uint16_t id) {
    if (!media_notify_lock()) return;
    if (s_media_notify_state == 0) {
        s_media_notify_state = 1;
        s_media_notify_id = id;
        mprsrv_Log(2, "  media notify 0x%X held", id);
    }
    CMN_SigSem(kMediaNotifySem);
}

void MPRSRV_ReleaseMediaNotify() {
    if (!media_notify_lock()) return;
    s_media_notify_state = 2;
    uint16_t id = s_media_notify_id;
    s_media_notify_id = MPRSRV_MEDIA_NOTIFY_NONE;
    CMN_SigSem(kMediaNotifySem);
    if (id == MPRSRV_MEDIA_NOTIFY_NONE) return;
    const uint32_t data = 0;
    mprsrv_ExecAppCb(id, &data, sizeof data);
}

// ---- MP4 names ---------------------------------------------------------------------------------

namespace {
constexpr uint32_t kMp4NameSize = 9;  // eight characters and the terminator
constexpr uint32_t kMp4FileMax = 9999;
constexpr uint32_t kMp4DirMin = 100;
constexpr uint32_t kMp4DirMax = 999;
constexpr uint32_t kMp4CodecAvc = 2;
constexpr uint32_t kMp4CodecMpeg4 = 4;
constexpr uint32_t kMp4SizeKindQvga = 3;
}  // namespace

int32_t mprsrv_MakeMp4FileName(uint32_t codecType, uint32_t sizeKind, uint32_t number, char* buffer,
                               uint32_t length) {
    if (buffer == nullptr) return null_param("mprsrv_MakeMp4FileName", __LINE__);
    if (length < kMp4NameSize) {
        mprsrv_Log(0, "!!!Buffer is too small.!!!");
        return 1;
    }
    const char* prefix = nullptr;
    if (codecType == kMp4CodecAvc) {
        prefix = sizeKind == kMp4SizeKindQvga ? "MAQ0" : "MAH0";
    } else if (codecType == kMp4CodecMpeg4) {
        prefix = sizeKind == kMp4SizeKindQvga ? "M4V0" : "M4H0";
    } else {
        mprsrv_Log(0, "!!!Unknown codec type.!!!");
        return 1;
    }
    // Four digits are all the name has room for.
    if (number > kMp4FileMax) {
        mprsrv_Log(0, "!!!File number over.(%u)!!!", number);
        return 1;
    }
    std::snprintf(buffer, length, "%s%04u", prefix, number);
    mprsrv_Log(2, "FileName   = %s", buffer);
    return 0;
}

int32_t mprsrv_MakeMp4DirName(uint32_t codecType, uint32_t number, char* buffer, uint32_t length) {
    if (buffer == nullptr) return null_param("mprsrv_MakeMp4DirName", __LINE__);
    if (length < kMp4NameSize) {
        mprsrv_Log(0, "!!!Buffer is too small.!!!");
        return 1;
    }
    const char* suffix = nullptr;
    if (codecType == kMp4CodecAvc) {
        suffix = "ANV01";
    } else if (codecType == kMp4CodecMpeg4) {
        suffix = "MNV01";
    } else {
        mprsrv_Log(0, "!!!Unknown codec type.!!!");
        return 1;
    }
    if (number < kMp4DirMin || number > kMp4DirMax) {
        mprsrv_Log(0, "!!!Folder number out of range.(%u)!!!", number);
        return 1;
    }
    std::snprintf(buffer, length, "%03u%s", number, suffix);
    mprsrv_Log(2, "DirName   = %s", buffer);
    return 0;
}

// ---- the selection list ------------------------------------------------------------------------

int32_t MPRSRV_InitCList() { return mprsrv_InitCList(); }
int32_t MPRSRV_AddCList(uint32_t contentId, uint32_t kind) { return mprsrv_AddCList(contentId, kind); }
int32_t MPRSRV_ModifyCList(uint32_t contentId, uint32_t kind) { return mprsrv_ModifyCList(contentId, kind); }
int32_t MPRSRV_RemoveCList(uint32_t contentId) { return mprsrv_RemoveCList(contentId); }
int32_t MPRSRV_SearchCList(uint32_t contentId, uint32_t* exists) {
    if (exists == nullptr) return null_param("MPRSRV_SearchCList", __LINE__);
    return mprsrv_SearchCList(contentId, exists);
}
int32_t MPRSRV_GetCListItemNum(uint32_t* total, uint32_t* used) {
    if (total == nullptr || used == nullptr) return null_param("MPRSRV_GetCListItemNum", __LINE__);
    return mprsrv_GetCListItemNum(total, used);
}
