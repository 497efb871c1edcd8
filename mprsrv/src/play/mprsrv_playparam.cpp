#include "mprsrv/src/play/mprsrv_playparam.h"

#include <cstring>

#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/cmn/mprsrv_srv.h"
#include "mprsrv/src/play/mprsrv_playlist.h"
#include "platform/bytes/byte_order.h"

MprsrvPlaySeqParam g_mprsrvPlaySeqParam = {};

namespace {

constexpr const char* kPlayParamFile = "src/play/mprsrv_play.c";
constexpr uint32_t kPlayKindPlay = 2;
constexpr uint32_t kPlayKindSpeed = 4;
constexpr uint32_t kCbIdPlayExit = 5;

uint32_t param_word(const MprsrvMessage* message, uint32_t index) {
    return ByteOrder_WordLE32(message->param, message->paramSize, index);
}

}  // namespace

int32_t mprsrv_PlaySetParam(const MprsrvMessage* message) {
    if (message->kind != MPRSRV_KIND_REQUEST) return 0;
    mprsrv_CmnSetParam(message);
    mprsrv_Log(2, "    pMsg->kind\t\t= 0x%X", message->kind);
    mprsrv_Log(2, "    pMsg->id\t\t= 0x%X", message->id);
    MprsrvPlaySeqParam& p = g_mprsrvPlaySeqParam;
    switch (message->id) {
    case 0x7404001:
        g_mprsrvAppCbId = kCbIdPlayExit;
        break;
    case 0x7404002:
    case 0x7404009:
        break;
    case 0x7404005:
    case 0x7404008:
    case 0x740400A:
    case 0x740400B:
    case 0x740400C:
    case 0x740400D:
        if (param_word(message, 1) == kPlayKindPlay) {
            p.contentId[0] = param_word(message, 2);
            p.pbSpeed = param_word(message, 3);
            p.startOffset = param_word(message, 4);
            p.bIsEndStart = param_word(message, 5);
            p.bContinuousFlag = param_word(message, 6);
            p.bIsPlayOutValid = param_word(message, 7);
            p.playOutContentId = param_word(message, 8);
            mprsrv_Log(2, "    pParam->contentId          = %d", static_cast<int32_t>(p.contentId[0]));
            mprsrv_Log(2, "    pParam->pbSpeed            = %d", static_cast<int32_t>(p.pbSpeed));
            mprsrv_Log(2, "    pParam->startOffset        = %d", static_cast<int32_t>(p.startOffset));
            mprsrv_Log(2, "    pParam->bIsEndStart        = %d", static_cast<int32_t>(p.bIsEndStart));
            mprsrv_Log(2, "    pParam->bContinuousFlag    = %d", static_cast<int32_t>(p.bContinuousFlag));
            mprsrv_Log(2, "    pParam->bIsPlayOutValid    = %d", static_cast<int32_t>(p.bIsPlayOutValid));
            mprsrv_Log(2, "    pParam->playOutContentId   = %d", static_cast<int32_t>(p.playOutContentId));
        } else if (param_word(message, 1) == kPlayKindSpeed) {
            p.pbSpeed = param_word(message, 2);
        }
        break;
    case 0x740400E:
        p.editUnit = param_word(message, 1);
        p.workDate = param_word(message, 2);
        break;
    case 0x740400F:
        p.editUnit = param_word(message, 1);
        p.workDate = param_word(message, 2);
        p.protectKind = param_word(message, 3);
        break;
    case 0x7404010:
    case 0x7404011:
        p.contentId[0] = param_word(message, 1);
        break;
    default:
        mprsrv_ErrRecord(kPlayParamFile, "mprsrv_PlaySetParam", message->id, __LINE__);
        mprsrv_Log(0, "    !!! Unknown Final Mode : 0x%X !!!", message->id);
        break;
    }
    return 0;
}

void mprsrv_PlayContentRecord(uint32_t errCd, uint32_t* record) {
    const MprsrvPlayContentInfo& info = g_mprsrvPlaySeqParam.info;
    std::memset(record, 0, MPRSRV_PLAY_CONTENT_RECORD_WORDS * 4);
    record[0] = errCd;
    record[1] = info.bContDataValid;
    if (info.bContDataValid != 0) {
        uint32_t codec = 0;
        mprsrv_MprMovCodecType2codecType(info.codec, &codec);
        record[2] = codec;
        record[3] = info.mainSizeX;
        record[4] = info.mainSizeY;
        record[5] = info.protectInfo;
        std::memcpy(&record[6], &info.creationTime, sizeof info.creationTime);
        record[9] = info.quality;
        record[10] = info.duration;
    }
    record[11] = info.seqNoInMedia;
    record[12] = info.seqNoInDate;
    record[13] = info.folderNo;
    record[14] = info.objNo;
}
