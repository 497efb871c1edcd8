#include "mprsrv/src/pbinfo/mprsrv_objno.h"

#include <cstring>

#include "fs/file_ctrl/file_ctrl.h"
#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/cmn/mprsrv_mprctrl.h"
#include "mprsrv/src/play/mprsrv_playlist.h"
#include "mprsrv/src/play/mprsrv_playlist_lock.h"

namespace {

constexpr const char* kObjnoFile = "src/pbinfo/mprsrv_pbinfo.c";
constexpr uint32_t kKindShift = 29;
constexpr uint32_t kMediumShift = 26;
constexpr uint32_t kGroupShift = 14;
constexpr uint32_t kMediumCard = 1u << 26;
constexpr uint32_t kMediumInternal = 1u << 27;
constexpr uint32_t kDcfFolderUnit = 10000;

// The file server's result of a failed drive read, as a server code.
int32_t conv_file_result(int32_t result) {
    switch (result) {
    case 0: return 0;
    case 1: return 7;
    case 3: return 5;
    default: return 1;
    }
}

int32_t refuse(const char* function, uint32_t line) {
    mprsrv_ErrRecord(kObjnoFile, function, 1, line);
    return 1;
}

}  // namespace

uint32_t mprsrv_ObjectNoMediumBits(uint32_t driveState) {
    switch (driveState) {
    // The card families: the Vexa Card states and the SD/MMC states.
    case 0x8000: case 0x8001: case 0x8002: case 0x8003: case 0x8004: case 0x8005: case 0x80FF:
    case 0x8400: case 0x8401: case 0x8402: case 0x84FF:
        return kMediumCard;
    case 0x8100:
        return kMediumInternal;
    default:
        return 0;
    }
}

int32_t mprsrv_PackObjectNoForState(uint32_t typeCombi, const void* number, uint32_t driveState,
                                    uint32_t* objectNo) {
    if (number == nullptr || objectNo == nullptr) {
        mprsrv_Log(0, "!!!Null param!!!");
        return refuse("mprsrv_PackObjectNo", __LINE__);
    }
    uint32_t kind = 0;
    uint32_t group = 0;
    uint32_t content = 0;
    if (typeCombi == MPRSRV_TYPECOMBI_MPEG4MP4 || typeCombi == MPRSRV_TYPECOMBI_AVCMP4) {
        uint32_t dcfNumber = 0;
        std::memcpy(&dcfNumber, number, sizeof dcfNumber);
        kind = typeCombi == MPRSRV_TYPECOMBI_MPEG4MP4 ? MPRSRV_OBJNO_KIND_MPEG4MP4 : MPRSRV_OBJNO_KIND_AVCMP4;
        group = dcfNumber / kDcfFolderUnit;
        content = dcfNumber % kDcfFolderUnit;
    } else if (typeCombi == MPRSRV_TYPECOMBI_AVCHD) {
        MprsrvEntryId entry{};
        std::memcpy(&entry, number, sizeof entry);
        kind = MPRSRV_OBJNO_KIND_AVCHD;
        group = entry.groupId;
        content = entry.contentId;
    } else {
        mprsrv_Log(0, "  !!!Unknown typeCombi:%u!!!", typeCombi);
        return refuse("mprsrv_PackObjectNo", __LINE__);
    }
    // A field too wide would spill into the medium and kind bits and name another movie.
    if (group > MPRSRV_OBJNO_GROUP_MAX || content > MPRSRV_OBJNO_CONTENT_MAX) {
        mprsrv_Log(0, "  !!!Number too wide: group %u content %u!!!", group, content);
        return refuse("mprsrv_PackObjectNo", __LINE__);
    }
    uint32_t medium = mprsrv_ObjectNoMediumBits(driveState);
    if (medium == 0) {
        mprsrv_Log(0, "  !!!Unknown drive state:0x%X!!!", driveState);
        return refuse("mprsrv_PackObjectNo", __LINE__);
    }
    *objectNo = (kind << kKindShift) | medium | (group << kGroupShift) | content;
    return 0;
}

int32_t mprsrv_PackObjectNo(uint32_t typeCombi, const void* number, uint32_t* objectNo) {
    // The medium is named by the mounted drive's device type code (0x80xx the Vexa Card,
    // 0x84xx the SD/MMC slot, the file server's drive 1), as the media state record has it.
    FileCtrlDriveInfo drive{};
    int32_t result = FILE_CTRL_GetDriveInfo(0, &drive);
    if (result == int32_t(FILE_CTRL_OK) && drive.mount != 1) {
        FileCtrlDriveInfo sd{};
        if (FILE_CTRL_GetDriveInfo(1, &sd) == int32_t(FILE_CTRL_OK) && sd.mount == 1) drive = sd;
    }
    if (result != int32_t(FILE_CTRL_OK)) {
        mprsrv_ErrRecord(kObjnoFile, "mprsrv_PackObjectNo", uint32_t(result), __LINE__);
        return conv_file_result(result);
    }
    return mprsrv_PackObjectNoForState(typeCombi, number, drive.type, objectNo);
}

int32_t mprsrv_UnpackObjectNo(uint32_t objectNo, uint32_t* kind, uint32_t* dcfNumber, MprsrvEntryId* entryId,
                              uint32_t* medium) {
    if (kind == nullptr || dcfNumber == nullptr || entryId == nullptr || medium == nullptr) {
        mprsrv_Log(0, "!!!Null param!!!");
        return refuse("mprsrv_UnpackObjectNo", __LINE__);
    }
    *kind = (objectNo >> kKindShift) & 0x3;
    *medium = (objectNo >> kMediumShift) & 0x7;
    *dcfNumber = 0;
    *entryId = MprsrvEntryId{};
    uint32_t group = (objectNo >> kGroupShift) & MPRSRV_OBJNO_GROUP_MAX;
    uint32_t content = objectNo & MPRSRV_OBJNO_CONTENT_MAX;
    if (*kind == MPRSRV_OBJNO_KIND_AVCHD) {
        *entryId = MprsrvEntryId{0, group, content};
    } else if (*kind == MPRSRV_OBJNO_KIND_AVCMP4 || *kind == MPRSRV_OBJNO_KIND_MPEG4MP4) {
        *dcfNumber = content + kDcfFolderUnit * group;
    } else {
        return refuse("mprsrv_UnpackObjectNo", __LINE__);
    }
    return 0;
}

int32_t mprsrv_GetObjectNoList(uint32_t contentId, uint32_t count, int32_t offset, uint32_t* resCount,
                               uint32_t* objectNos) {
    static const char* const kFn = "mprsrv_GetObjectNoList";
    mprsrv_Log(2, "  contentId    :0x%X", contentId);
    mprsrv_Log(2, "  count        :%d", static_cast<int32_t>(count));
    mprsrv_Log(2, "  offset       :%d", offset);
    if (resCount == nullptr || objectNos == nullptr) return refuse(kFn, __LINE__);
    *resCount = 0;
    // The query's buffers hold 25 contents: a longer run is cut to them.
    if (count > MPRSRV_OBJNO_LIST_MAX) count = MPRSRV_OBJNO_LIST_MAX;
    MprsrvPlayListLock hold;
    MprsrvCurrentInfo current{};
    mprsrv_GetCurrentInfo(g_mprsrvMprCtrlParam.mmgrId, &current);
    const uint32_t filter = g_mprsrvIntData.codecType;
    uint32_t seq = 0;
    if (int32_t r = mprsrv_GetSeqNoFromContentId(g_mprsrvMprCtrlParam.mmgrId, current.Date, contentId, filter, &seq);
        r != 0) {
        mprsrv_ErrRecord(kObjnoFile, kFn, uint32_t(r), __LINE__);
        return r;
    }
    const int64_t start = int64_t(seq) + offset;
    if (start < 0) return refuse(kFn, __LINE__);
    uint32_t typeCombi = 0;
    if (int32_t r = mprsrv_CodecType2typeCombi(filter, &typeCombi); r != 0) return refuse(kFn, __LINE__);
    const MprsrvPlayListAvi& avi = mprsrv_PlayListAvi();
    uint32_t ids[MPRSRV_OBJNO_LIST_MAX] = {};
    uint32_t got = 0;
    uint32_t result = avi.getContentsCountAndId(g_mprsrvMprCtrlParam.mmgrId, 0, current.Date, typeCombi, 0,
                                                uint32_t(start), count, &got, ids);
    if (result != 0) {
        mprsrv_ErrRecord(kObjnoFile, kFn, result, __LINE__);
        return mprsrv_ConvAviResult(result);
    }
    if (got > count) got = count;
    if (got == 0) return refuse(kFn, __LINE__);
    mprsrv_Log(2, "MPRWRAPPER_MprAvi_GetContentsCountAndId() resCount:%d", static_cast<int32_t>(got));
    DscContentAttrib attributes[MPRSRV_OBJNO_LIST_MAX] = {};
    int32_t remembered = 0;
    for (uint32_t i = 0; i < got; ++i) {
        result = avi.getContentsAttributeList(g_mprsrvMprCtrlParam.mmgrId, 1, &ids[i], &attributes[i]);
        if (result != 0) {
            mprsrv_ErrRecord(kObjnoFile, kFn, result, __LINE__);
            remembered = mprsrv_ConvAviResult(result);
        }
    }
    if (remembered != 0) return remembered;
    for (uint32_t i = 0; i < got; ++i) {
        const uint32_t type = attributes[i].dcfNumberInfo.type;
        int32_t packed = 1;
        if (type == MPRSRV_TYPECOMBI_MPEG4MP4 || type == MPRSRV_TYPECOMBI_AVCMP4) {
            const uint32_t dcfNumber = attributes[i].dcfNumberInfo.dcfNumber;
            packed = mprsrv_PackObjectNo(type, &dcfNumber, &objectNos[i]);
        } else if (type == MPRSRV_TYPECOMBI_AVCHD) {
            MPR::EntryId entry{};
            result = avi.getEntryIdFromContentId(g_mprsrvMprCtrlParam.mmgrId, 1, &ids[i], &entry);
            if (result != 0) {
                mprsrv_ErrRecord(kObjnoFile, kFn, result, __LINE__);
                return mprsrv_ConvAviResult(result);
            }
            const MprsrvEntryId number{entry.entryType, entry.groupId, entry.contentId};
            packed = mprsrv_PackObjectNo(type, &number, &objectNos[i]);
        } else {
            continue;
        }
        if (packed == 0) ++*resCount;
    }
    mprsrv_Log(2, "  *pResCount:%d", static_cast<int32_t>(*resCount));
    return 0;
}
