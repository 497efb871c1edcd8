// avi_DscAcsr: the medium's life cycle on its AV index files. A load reads the index files
// and the status file "STAT0000.BIN" and decides the AV state; a format makes new index
// files, an empty private DCF file and a status file at 0; the flush writes the original
// property file, restamps the private file and brings the backup up to date, one step a
// call; the ways a medium goes close the index. Every change of the medium's files is
// announced in the flash-info accessor's journal first, so that a power cut is found and
// salvaged at the next start.
#include <cstdio>
#include <sys/time.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/bytes/byte_order.h"
#include "avindex/dscapi/avi_dsc_acsr.h"
#include "avindex/port/avi_dsc_mon.h"
#include "flashbackup/flashinfo/cs_flash_acsr.h"
#include "platform/sys/sys.h"

namespace {

using Api = avi_DscApi;

// Error records of the operations and of the routines below them.
constexpr uint32_t kMdRecDiskLoad = 20740, kMdRecFlashLoad = 20737, kMdRecUnloadFormat = 20725, kMdRecFormat = 20728,
                   kMdRecNotifyUnmount = 20734, kMdRecUnloadUnmount = 20731, kMdRecPullOut = 20762, kMdRecDetach = 20759,
                   kMdRecClearFlash = 20756, kMdRecMountUpdate = 20753, kMdRecTvSystem = 20750, kMdRecInh = 20868,
                   kMdRecFlush = 20509, kMdRecFormatRescue = 20962, kMdRecIsExist = 21085, kMdRecRead = 21091,
                   kMdRecSum = 21089, kMdRecRecreate = 21090, kMdRecRemain = 21092, kMdRecRoom = 21093, kMdRecLoad = 21133,
                   kMdRecCreate = 21134, kMdRecRelease = 21136, kMdRecInhQuery = 21122, kMdRecModTime = 21113,
                   kMdRecStatusCreate = 21087, kMdRecStatusDelete = 21086, kMdRecUniqueId = 21108, kMdRecClearPrv = 21119,
                   kMdRecIdentity = 21118;
// The load's AV state records {line, state}.
constexpr uint32_t kMdRecStateRescue = 20502, kMdRecStateNone = 20503, kMdRecStateReadOnly = 20504, kMdRecStateGrowth = 20506,
                   kMdRecFlushState = 20510;
constexpr uint32_t kMdLoadCacheRecords[4] = {21114, 21115, 21116, 21117};

// The size information of the index's G-rec record.
constexpr uint32_t kMdSizeNotFull = 0, kMdSizeNeedRescue = 1, kMdSizeCannotIncrease = 2;
constexpr uint32_t kMdAvcHdConsistency = 0, kMdAvcHdInvalid = 3;

void dsc_md_state_record(uint32_t code, uint32_t line, uint32_t state) {
    const uint32_t values[2] = {line, state};
    CS_AviLog::Log(code, Api::kLogModule, 0, 2, values);
}

// The selector pair of a status: the property files a check or a time query reads.
void dsc_md_selectors(uint32_t status, uint32_t pair[2]) {
    pair[0] = 1;
    pair[1] = 0;
    if (status == 1) pair[0] = 2, pair[1] = 1;
    if (status == 3) pair[0] = 2, pair[1] = 2;
}

}  // namespace

// ---- initialisation ------------------------------------------------------------------------------

// The writable backup cache, the private file's and the status file's paths from the
// accessor's folder name.
uint32_t avi_DscAcsr::InitIndexComponents(const DscInitParam& param) {
    (void)param;
    uint32_t r = CS_AviAcsrMgr::SetFixDivideWritableAvi(m_pAviAcsr);
    if (r != 0) return ConvertErrCd(0, r);
    char prefix[32] = {}, dir[32] = {};
    uint32_t separator = 0;
    r = m_pAviAcsr->GetAviFolderName(sizeof prefix, sizeof dir, prefix, &separator, dir);
    if (r != 0) return ConvertErrCd(0, r);
    PrvInitParam p{};
    // A folder path cut short would put the private file somewhere else: refused instead.
    const int length =
        std::snprintf(p.dirName, sizeof p.dirName, "%s%c%s", prefix, static_cast<char>(separator), dir);
    if (length < 0 || static_cast<size_t>(length) >= sizeof p.dirName)
        return ConvertErrCd(0, Err(21079, __LINE__, INT_ERCD_INTERNAL));
    p.separator = static_cast<char>(separator);
    p.maxContents = m_maxContentCount;
    p.maxEntries = DcfPrvFileAcsr::kMaxEntries;
    if (m_pDcfPrvFileAcsr->Init(&p) != 0) return ConvertErrCd(0, Err(21079, __LINE__, INT_ERCD_INTERNAL));
    char shortPrefix[16] = {}, shortDir[16] = {};
    r = m_pAviAcsr->GetAviFolderName(sizeof shortPrefix, sizeof shortDir, shortPrefix, &separator, shortDir);
    if (r != 0) return ConvertErrCd(0, r);
    m_pStatusFile->SetFilePath(shortPrefix, shortDir, static_cast<char>(separator));
    std::memcpy(m_fileRoot, shortPrefix, sizeof m_fileRoot);
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::MakeStatusFileName(uint32_t length, uint32_t number, char* buffer) {
    if (buffer == nullptr || length == 0) return INT_ERCD_INVALID_PARAM;
    std::memset(buffer, 0, length);
    if (m_pAviAcsr == nullptr) return INT_ERCD_SEQUENCE;
    char prefix[33] = {}, dir[33] = {};
    uint32_t separator = 0;
    const uint32_t r = m_pAviAcsr->GetAviFolderName(sizeof prefix, sizeof dir, prefix, &separator, dir);
    if (r != 0) return Err(21084, __LINE__, r);
    const char sep[2] = {static_cast<char>(separator), 0};
    const char digit[2] = {static_cast<char>('0' + number), 0};
    size_t used = 0;
    for (const char* piece : {static_cast<const char*>(prefix), sep, "AVF_INFO", sep, "STAT000", digit, ".BIN"}) {
        for (const char* c = piece; *c != 0 && used + 1 < length; ++c) buffer[used++] = *c;
    }
    return 0;
}

void avi_DscAcsr::ClearSalvageRecInfo() {
    m_bIsNeedMarkAvchdContentRegReleaseStart = 0;
    m_bIsNeedMarkAvcHdContentRegisterStart1 = 0;
    m_bIsNeedMarkAvcHdContentRegisterStart2 = 0;
    m_nSalvageRecCnt = 1;
    m_emRecProcessType1 = 0xffff;
    m_emRecProcessType2 = 0xffff;
    if (m_pRecController != nullptr) m_pRecController->NotifyClearProc();
}

void avi_DscAcsr::MediumCleared() {
    m_pAviStatus->ClearAviState();
    m_pAviStatus->ClearRecCount();
}

// ---- the files beside the index --------------------------------------------------------------------

uint32_t avi_DscAcsr::GetMediumRemainInfo(uint64_t info[4]) {
    for (int i = 0; i < 4; ++i) info[i] = 0;
    char prefix[16] = {}, dir[16] = {};
    uint32_t separator = 0;
    uint32_t r = m_pAviAcsr->GetAviFolderName(sizeof prefix, sizeof dir, prefix, &separator, dir);
    if (r != 0) return Err(kMdRecRemain, __LINE__, r);
    char root[20] = {};
    std::strncat(root, prefix, sizeof root - 2);
    const size_t n = std::strlen(root);
    root[n] = static_cast<char>(separator);
    r = CS_AviFileIf::GetMediaRemainInfo(root, info);
    return r != 0 ? Err(kMdRecRemain, __LINE__, CS_AviToIntErrCd(r)) : 0;
}

// The status file's status and the two property files' times: m_orgModTime and
// m_backModTime as `status` asks (UpdateModTimeInfo), written as a new file.
uint32_t avi_DscAcsr::CreateStatusFile(uint32_t status) {
    uint64_t remain[4] = {};
    uint32_t r = GetMediumRemainInfo(remain);
    if (r == 0) r = UpdateModTimeInfo(status);
    if (r == 0) r = m_pStatusFile->CreateStatusFile(status, remain[1], m_orgModTime, m_backModTime);
    return r != 0 ? Err(kMdRecStatusCreate, __LINE__, r) : 0;
}

uint32_t avi_DscAcsr::DeleteStatusFile() {
    const uint32_t r = m_pStatusFile->DeleteStatusFile();
    return r != 0 ? Err(kMdRecStatusDelete, __LINE__, r) : 0;
}

// The modification times of the property files the kind names, as the accessor's mode
// keeps them (an open editor or repairer holds the original's own), into the flash
// information's cache.
uint32_t avi_DscAcsr::UpdateModTimeInfo(uint32_t kind) {
    uint32_t pair[2] = {1, 0};
    if (kind == 1) pair[0] = 2, pair[1] = 1;
    if (kind == 3) pair[0] = 2, pair[1] = 2;
    uint32_t o = 0, b = 0;
    uint32_t r = m_pAviAcsr->GetIndexHeaderValue(pair, &o, &b);
    if (r != 0) return Err(kMdRecModTime, __LINE__, r);
    uint32_t mode = 0;
    m_pAviAcsr->GetAccessMode(&mode);
    switch (mode) {
    case 1:
        m_orgModTime = kind == 1 ? 0 : o;
        m_backModTime = kind == 3 ? 0 : b;
        break;
    case 2:
        if (kind == 0) m_backModTime = m_orgModTime;
        if (kind == 3) m_orgModTime = o;
        break;
    case 4:
        if (kind == 0 || kind == 3) m_orgModTime = m_backModTime = o;
        break;
    default: return Err(kMdRecModTime, __LINE__, INT_ERCD_INTERNAL);
    }
    if (m_pFlashAcsr == nullptr) return 0;
    const AviFileBaseInfoModTimeInfo times{m_orgModTime, m_backModTime};
    r = m_pFlashAcsr->UpdateAVIndexFileBaseInfoModTimeInfoCache(&times);
    return r != 0 ? Err(kMdRecModTime, __LINE__, r) : 0;
}

uint32_t avi_DscAcsr::ClearDcfPrvFile(bool onMedium) {
    if (m_pDcfPrvFileAcsr == nullptr) return 0;
    uint32_t state = 0;
    uint32_t r = m_pDcfPrvFileAcsr->GetState(&state);
    if (r != 0) return Err(kMdRecClearPrv, __LINE__, r);
    if (state == 1) return 0;
    if (state != 2 && state != 3) return Err(kMdRecClearPrv, __LINE__, INT_ERCD_INTERNAL);
    r = onMedium ? m_pDcfPrvFileAcsr->Close() : m_pDcfPrvFileAcsr->Clear();
    return r != 0 ? Err(kMdRecClearPrv, __LINE__, r) : 0;
}

// Four bytes from the clock: the time of day and the local hour and year seed the C
// library's generator.
uint32_t avi_DscAcsr::MakeUniqueId(uint8_t id[4]) {
    uint32_t seconds = 0, microseconds = 0;
    if (CS_AviTime::ReadTimeOfDay(&seconds, &microseconds) != 0) return Err(kMdRecUniqueId, __LINE__, INT_ERCD_INTERNAL);
    const time_t whole = static_cast<time_t>(seconds);
    struct tm local {};
    if (localtime_r(&whole, &local) == nullptr) return Err(kMdRecUniqueId, __LINE__, INT_ERCD_INTERNAL);
    std::srand(seconds + microseconds + static_cast<uint32_t>(local.tm_hour) + static_cast<uint32_t>(local.tm_year));
    const uint32_t value = static_cast<uint32_t>(std::rand());
    for (int i = 0; i < 4; ++i) id[i] = static_cast<uint8_t>(value >> (8 * i));
    return 0;
}

// The identity of the open index: its 16-byte id and its modification time.
uint32_t avi_DscAcsr::GetIndexIdentity(PrvIdentity* identity) {
    *identity = PrvIdentity{};
    char name[16] = {};
    CS_AviDateTime when{};
    uint32_t r = m_pAviAcsr->GetLastMovieFileInfo(name, &when);
    if (r != 0) return Err(kMdRecIdentity, __LINE__, r);
    std::memcpy(identity->name, name, sizeof identity->name);
    static_assert(sizeof(CS_AviDateTime) == sizeof identity->time, "the identity's time is a date-time record");
    std::memcpy(identity->time, &when, sizeof identity->time);
    // The record's last byte is the structure's padding, which a copy of the record need not
    // carry: it is stored, so it is 0 rather than whatever the copies left there.
    identity->time[sizeof identity->time - 1] = 0;
    return 0;
}

// ---- the load ----------------------------------------------------------------------------------

uint32_t avi_DscAcsr::RecreateStatusFile(bool* usable) {
    *usable = false;
    uint8_t same = 0;
    uint32_t r = m_pAviAcsr->IsBackupFileSame(&same);
    if (r != 0) return Err(kMdRecRecreate, __LINE__, r);
    // The original and its backup agree: the index is whole whatever the status file said.
    if (same == 0) return 0;
    r = CreateStatusFile(0);
    if (r != 0) return Err(kMdRecRecreate, __LINE__, r);
    *usable = true;
    return 0;
}

uint32_t avi_DscAcsr::LoadAVIndex() {
    auto fail = [&](uint32_t site, uint32_t internal) {
        Err(kMdRecLoad, site, internal);
        const uint32_t code = ConvertErrCd(0, internal);
        if (code == Api::ER_AVI_FORMAT || code == Api::ER_AVI_SAME_NAME_EXIST) {
            m_pAviStatus->SetAviState(0);
            dsc_md_state_record(kMdRecStateNone, site, 0);
        }
        return code;
    };
    m_statusInMemoryOnly = false;
    uint32_t r = m_pDcfPrvFileAcsr->CheckFile();
    if (r != 0) return fail(__LINE__, r);
    bool exists = false;
    r = m_pStatusFile->IsExistStatusFile(&exists);
    if (r != 0) return fail(__LINE__, Err(kMdRecIsExist, __LINE__, r));
    r = m_pAviAcsr->CheckThumbnailFile();
    if (r != 0) return fail(__LINE__, r);
    bool usable = exists;
    uint32_t status = 0, org = 0, back = 0;
    if (usable) {
        bool hasData = false;
        r = m_pStatusFile->ReadStatusFile(&hasData);
        if (r != 0) return fail(__LINE__, Err(kMdRecRead, __LINE__, r));
        usable = hasData;
    }
    if (usable) {
        bool valid = false;
        r = m_pStatusFile->IsValidCheckSum(&valid);
        if (r != 0) return fail(__LINE__, Err(kMdRecSum, __LINE__, r));
        usable = valid;
    }
    if (usable) {
        m_pStatusFile->GetStatus(&status);
        m_pStatusFile->GetModificationTime(&org, &back);
    }
    uint32_t pair[2] = {1, 0};
    if (usable) dsc_md_selectors(status, pair);
    uint32_t check = 1, sub = 0;
    r = m_pAviAcsr->GetThumbnailRescueInfo(pair, &check, &sub);
    if (r != 0) return fail(__LINE__, r);
    if (check == 0) {
        m_pAviStatus->SetAviState(0);
        dsc_md_state_record(kMdRecStateNone, __LINE__, 0);
        return Api::ER_OK;
    }
    if (check == 2) {
        m_pAviStatus->SetAviState(sub == 1 ? 3 : 0);
        dsc_md_state_record(kMdRecStateRescue, __LINE__, m_pAviStatus->GetAviState());
        return Api::ER_OK;
    }
    bool decided = false;
    if (usable && status <= 3) {
        r = UpdateModTimeInfo(status);
        if (r != 0) return fail(__LINE__, r);
        if (status == 0 && m_orgModTime == org && m_backModTime == back) {
            m_allCopyFlag = 0;
            m_pAviStatus->SetAviState(1);
            decided = true;
        } else if (status == 1 && m_backModTime == back) {
            // The original was being changed; its backup is intact.
            m_pAviStatus->SetAviState(3);
            dsc_md_state_record(kMdRecStateRescue, __LINE__, 3);
            return Api::ER_OK;
        } else if (status == 2 && m_orgModTime == org && m_backModTime == back) {
            m_allCopyFlag = 1;
            m_pAviStatus->SetAviState(6);
            return Api::ER_OK;
        } else if (status == 3 && m_orgModTime == org) {
            // The backup was being brought up to date; the original is intact.
            m_pAviStatus->SetAviState(4);
            dsc_md_state_record(kMdRecStateRescue, __LINE__, 4);
            return Api::ER_OK;
        }
    }
    if (!decided) {
        bool whole = false;
        r = RecreateStatusFile(&whole);
        if (r != 0) return fail(__LINE__, r);
        if (!whole) {
            m_pAviStatus->SetAviState(0);
            dsc_md_state_record(kMdRecStateNone, __LINE__, 0);
            return Api::ER_OK;
        }
        // A write-protected medium keeps the status file it has (empty, torn or wrong): the
        // new one is in memory alone until a mount that can write it.
        m_statusInMemoryOnly = m_mediumReadOnly;
        m_allCopyFlag = 0;
        m_pAviStatus->SetAviState(1);
    }
    uint32_t word = 0;
    r = m_pAviAcsr->ReadAVIndexFile(1, &word);
    if (r != 0) return fail(__LINE__, r);
    uint32_t size = 0;
    r = m_pAviAcsr->GetAVCHDState(&size);
    if (r != 0) return fail(__LINE__, r);
    if (size == kMdSizeNeedRescue) {
        m_pAviStatus->SetAviState(5);
        dsc_md_state_record(kMdRecStateRescue, __LINE__, 5);
        return Api::ER_OK;
    }
    if (size == kMdSizeCannotIncrease) {
        m_pAviStatus->SetAviState(7);
        dsc_md_state_record(kMdRecStateGrowth, __LINE__, 7);
    } else if (size == kMdSizeNotFull) {
        m_pAviStatus->SetAviState(1);
    }
    PrvIdentity identity{};
    r = GetIndexIdentity(&identity);
    if (r != 0) return fail(__LINE__, r);
    r = m_pDcfPrvFileAcsr->Open(1, &identity);
    if (r != 0) return fail(__LINE__, r);
    uint8_t readOnly = 0;
    r = m_pAviAcsr->GetGRecFlag(&readOnly);
    if (r != 0) return fail(__LINE__, r);
    if (readOnly != 0) {
        m_pAviStatus->SetAviState(8);
        m_readOnlyFlag = 1;
        dsc_md_state_record(kMdRecStateReadOnly, __LINE__, 8);
    }
    TakeNextContentId();
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::IndexDiskLoad() {
    uint32_t result = 0;
    if (!Ready(kMdRecDiskLoad, __LINE__, &result)) return result;
    m_pulledOut = false;
    m_pIdCache->ResetKey();
    if (m_pAviStatus->GetAviState() != 0) return Api::ER_OK;  // in use already
    result = LoadAVIndex();
    // A format error of the index is the medium to format (AV state 0), not a failed load.
    if (result == Api::ER_AVI_FORMAT || result == Api::ER_AVI_SAME_NAME_EXIST) return Api::ER_OK;
    if (result != Api::ER_OK) return Err(kMdRecDiskLoad, __LINE__, result);
    if (m_statusInMemoryOnly) {
        // The journal's caches would give the next start this medium as whole, and a mount
        // that can write would never write its status file: its families read as not loaded,
        // so that the next mount reads the medium's files (and writes the status file).
        uint32_t r = m_pFlashAcsr->UpdateAvcHdLoadInfoCache(1);
        if (r == 0) r = m_pFlashAcsr->UpdateStillLoadInfoCache(1);
        if (r == 0) r = m_pFlashAcsr->UpdateMp4Mpeg4LoadInfoCache(1);
        if (r == 0) r = m_pFlashAcsr->UpdateMp4AvcLoadInfoCache(1);
        return r != 0 ? Err(kMdRecDiskLoad, __LINE__, ConvertErrCd(1, r)) : Api::ER_OK;
    }
    if (m_pAviStatus->GetAviState() != 1) return Api::ER_OK;
    uint32_t r = m_pFlashAcsr->UpdateAvcHdLoadInfoCache(0);
    if (r == 0) r = m_pFlashAcsr->UpdateStillLoadInfoCache(0);
    if (r == 0) r = m_pFlashAcsr->UpdateMp4Mpeg4LoadInfoCache(0);
    if (r == 0) r = m_pFlashAcsr->UpdateMp4AvcLoadInfoCache(0);
    return r != 0 ? Err(kMdRecDiskLoad, __LINE__, ConvertErrCd(1, r)) : Api::ER_OK;
}

// One family's load state in the journal's caches: loaded (0) and, for AVCHD, consistent.
uint32_t avi_DscAcsr::CheckLoadCache(uint32_t family) {
    uint8_t has = 0;
    uint32_t state = 1;
    uint32_t r = 0;
    switch (family) {
    case 0: r = m_pFlashAcsr->GetAvcHdLoadInfoCache(&has, &state); break;
    case 1: r = m_pFlashAcsr->GetStillLoadInfoCache(&has, &state); break;
    case 2: r = m_pFlashAcsr->GetMp4Mpeg4LoadInfoCache(&has, &state); break;
    default: r = m_pFlashAcsr->GetMp4AvcLoadInfoCache(&has, &state); break;
    }
    if (r != 0 || has == 0 || state == 1) return Err(kMdLoadCacheRecords[family & 3], __LINE__, Api::ER_FAILED);
    if (family == 0) {
        uint32_t avcHd = kMdAvcHdInvalid;
        has = 0;
        r = m_pFlashAcsr->GetAvcHdStateCache(&has, &avcHd);
        if (r != 0 || has == 0 || avcHd != kMdAvcHdConsistency) return Err(kMdLoadCacheRecords[0], __LINE__, Api::ER_FAILED);
    }
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::IndexFlashLoad() {
    m_pulledOut = false;
    uint32_t result = 0;
    auto fail = [&](uint32_t site, uint32_t code) {
        m_pAviStatus->SetAviState(0);
        return Err(kMdRecFlashLoad, site, code);
    };
    if (!Ready(kMdRecFlashLoad, __LINE__, &result)) {
        if (m_pAviStatus != nullptr) m_pAviStatus->SetAviState(0);
        return result;
    }
    m_pIdCache->ResetKey();
    uint32_t salvage = 0, listed = 0;
    MarkTypeInfo list[2] = {};
    if (m_pFlashAcsr->GetSalvageInfoList(2, &salvage, &listed, list) != 0) return fail(__LINE__, Api::ER_FAILED);
    if (listed > 0) {
        // An operation the journal found unfinished: the medium waits for its salvage.
        if (m_pFlashAcsr->NotifyNeedSalvage() != 0) return fail(__LINE__, Api::ER_FAILED);
        m_pAviStatus->SetAviState(2);
        return Api::ER_OK;
    }
    uint8_t has = 0;
    if (m_pFlashAcsr->HasFlashInfo(&has) != 0) return fail(__LINE__, Api::ER_FAILED);
    if (has == 0) return fail(__LINE__, Api::ER_FAILED);
    // The journal's caches describe the medium last loaded: a medium put in since that has no
    // original property file (another card in the slot) is read from its files instead.
    char org[CS_AviAcsr::kAviFilePathSize] = {}, back[CS_AviAcsr::kAviFilePathSize] = {},
         thumb[CS_AviAcsr::kAviFilePathSize] = {};
    if (m_pAviAcsr->MakeAviFilePaths(org, back, thumb) != 0 || CS_AviFileIf::FindFirst(org, &m_findOrg) != 0 ||
        m_findOrg.kind != CS_AVI_ENTRY_FILE)
        return fail(__LINE__, Api::ER_FAILED);
    for (uint32_t family = 0; family < 4; ++family) {
        uint32_t r = CheckLoadCache(family);
        if (r != 0) return fail(__LINE__, r);
    }
    AviFileBaseInfoModTimeInfo times{};
    has = 0;
    if (m_pFlashAcsr->GetAVIndexFileBaseInfoModTimeInfoCache(&has, &times) != 0) return fail(__LINE__, Api::ER_FAILED);
    if (has == 0) return fail(__LINE__, Api::ER_FAILED);
    m_orgModTime = times.orgPropFileModTime;
    m_backModTime = times.bckPropFileModTime;
    uint32_t size = 0;
    if (m_pAviAcsr->GetAVCHDState(&size) != 0 || size == kMdSizeNeedRescue) return fail(__LINE__, Api::ER_FAILED);
    if (size == kMdSizeNotFull) m_pAviStatus->SetAviState(1);
    else if (size == kMdSizeCannotIncrease) m_pAviStatus->SetAviState(7);
    return Api::ER_OK;
}

// ---- format --------------------------------------------------------------------------------------

void avi_DscAcsr::ReleaseIndexMedium() {
    uint32_t r = m_pAviAcsr->CloseAVIndexFile();
    if (r != 0) {
        m_pAviAcsr->UnloadAVIndex();
        Err(kMdRecRelease, __LINE__, r);
    }
    uint32_t state = 0;
    r = m_pDcfPrvFileAcsr->GetState(&state);
    if (r != 0) {
        Err(kMdRecRelease, __LINE__, r);
    } else if (state == 2 || state == 3) {
        r = m_pDcfPrvFileAcsr->Close();
        if (r != 0) Err(kMdRecRelease, __LINE__, r);
    }
    m_pUsrGrpTbl->Clear();
    m_readOnlyFlag = 0;
}

uint32_t avi_DscAcsr::IndexUnloadForFormat(uint32_t formatMode) {
    uint32_t result = 0;
    if (!Ready(kMdRecUnloadFormat, __LINE__, &result)) {
        m_flushStatus = 0;
        return result;
    }
    m_pIdCache->ResetKey();
    m_flushStatus = 0;  // whatever the result
    uint32_t flashMode = 0;
    if (AviDscConv::ConvFormatMode(formatMode, &flashMode) != 0) return Err(kMdRecUnloadFormat, __LINE__, Api::ER_INTERNAL);
    uint32_t r = m_pFlashAcsr->MarkFormatStart(flashMode);
    if (r != 0) return Err(kMdRecUnloadFormat, __LINE__, ConvertErrCd(1, r));
    ReleaseIndexMedium();
    MediumCleared();
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::CreateNewAVIndex() {
    auto step = [&](uint32_t site, uint32_t internal) { return internal != 0 ? Err(kMdRecCreate, site, internal) : 0; };
    uint32_t r = step(__LINE__, m_pDcfPrvFileAcsr->CheckFile());
    bool exists = false;
    if (r == 0) r = step(__LINE__, m_pStatusFile->IsExistStatusFile(&exists));
    if (r == 0 && exists) r = step(__LINE__, DeleteStatusFile());
    uint8_t id[4] = {};
    if (r == 0) r = step(__LINE__, MakeUniqueId(id));
    // The accessor's own writer makes files of the medium's set definition, which the
    // accessor's checks of the next load accept (the library's templates of a format carry
    // the movie sets' identity code and would be refused as another set's).
    if (r == 0) r = step(__LINE__, m_pAviAcsr->CreateAVIndex(id));
    uint32_t word = 0;
    if (r == 0) r = step(__LINE__, m_pAviAcsr->ReadAVIndexFile(1, &word));
    PrvIdentity identity{};
    if (r == 0) r = step(__LINE__, GetIndexIdentity(&identity));
    if (r == 0) {
        const uint32_t closed = m_pAviAcsr->CloseAVIndexFile();
        if (closed != 0) {
            m_pAviAcsr->UnloadAVIndex();
            r = step(__LINE__, closed);
        }
    }
    if (r == 0) r = step(__LINE__, CreateStatusFile(0));
    if (r == 0) r = step(__LINE__, m_pDcfPrvFileAcsr->CreateFile(&identity));
    m_pUsrGrpTbl->Clear();
    uint32_t result = ConvertErrCd(0, r);
    if (result == Api::ER_AVI_FORMAT) {
        m_pAviStatus->SetAviState(0);
        result = Api::ER_CANNOT_CREATE;
    }
    return result;
}

// New, empty index files inside the journal's format marks, the families' load states and
// the AVCHD state cached as a fresh index has them; AV state 1 on success.
uint32_t avi_DscAcsr::FormatIndexFiles(uint32_t recordCode) {
    uint32_t r = m_pFlashAcsr->MarkAVIndexFileFormatStart();
    if (r != 0) return Err(recordCode, __LINE__, ConvertErrCd(1, r));
    uint32_t result = CreateNewAVIndex();
    if (result != Api::ER_OK) {
        // A medium that went keeps the journal's operation open for the next mount's salvage.
        if (result != Api::ER_NO_MEDIUM) {
            r = m_pFlashAcsr->MarkUpdateFailure();
            if (r != 0) return Err(recordCode, __LINE__, ConvertErrCd(1, r));
        }
        return Err(recordCode, __LINE__, result);
    }
    r = m_pFlashAcsr->UpdateAvcHdStateCache(kMdAvcHdConsistency);
    if (r == 0) r = m_pFlashAcsr->UpdateAvcHdLoadInfoCache(0);
    if (r == 0) r = m_pFlashAcsr->UpdateStillLoadInfoCache(0);
    if (r == 0) r = m_pFlashAcsr->UpdateMp4Mpeg4LoadInfoCache(0);
    if (r == 0) r = m_pFlashAcsr->UpdateMp4AvcLoadInfoCache(0);
    if (r != 0) return Err(recordCode, __LINE__, ConvertErrCd(1, r));
    r = m_pFlashAcsr->MarkFormatEnd();
    if (r != 0) return Err(recordCode, __LINE__, ConvertErrCd(1, r));
    m_pAviStatus->SetAviState(1);
    TakeNextContentId();
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::IndexFormat() {
    uint32_t result = 0;
    if (!Ready(kMdRecFormat, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    return FormatIndexFiles(kMdRecFormat);
}

// ---- the ways a medium goes ----------------------------------------------------------------------

uint32_t avi_DscAcsr::IndexNotifyUnmount() {
    uint32_t result = Api::ER_OK;
    Ready(kMdRecNotifyUnmount, __LINE__, &result);
    m_pIdCache->ResetKey();
    ReleaseIndexMedium();
    m_flushStatus = 0;
    const uint32_t r = MarkMediumUnmounted();
    // Without the unmount mark the medium stays as it was, for a retry.
    if (r != 0) return Err(kMdRecNotifyUnmount, __LINE__, ConvertErrCd(1, r));
    MediumCleared();
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::IndexUnloadForUnmount() {
    uint32_t result = Api::ER_OK;
    Ready(kMdRecUnloadUnmount, __LINE__, &result);
    ReleaseIndexMedium();
    MarkMediumUnmounted();
    MediumCleared();
    SetSalvageMode(false);
    ClearSalvageRecInfo();
    m_flushStatus = 0;
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::IndexNotifyPullOutMedia() {
    uint32_t result = Api::ER_OK;
    Ready(kMdRecPullOut, __LINE__, &result);
    m_pIdCache->ResetKey();
    m_pAviAcsr->UnloadAVIndex();
    // The medium has gone: its private file is emptied in memory alone. A card put back while
    // the camera slept is there again but answers no transfer until it is started again, and
    // each one would wait out the driver's time-out with the card's lock held.
    ClearDcfPrvFile(false);
    MediumCleared();
    m_flushStatus = 0;
    // No mark: the journal keeps whatever operation was open.
    m_pulledOut = true;
    return Api::ER_OK;
}

// A card pulled out of an operation (an AVCHD recording, a registration) left it open in the
// journal; the unmount that follows (the card's removal, the power-off) keeps it there, so
// that the medium's next mount salvages it as it does after a power cut: an AVCHD recording
// recovered into the database from its own journal is registered in the index again. The
// unmount mark would close it, and the index would lack the recovered chapter. A medium
// unmounted in order, or pulled out with nothing open, takes the unmount mark.
uint32_t avi_DscAcsr::MarkMediumUnmounted() {
    const bool pulledOut = m_pulledOut;
    m_pulledOut = false;
    if (pulledOut) {
        uint32_t info = 0, count = 0;
        MarkTypeInfo list[2] = {};
        if (m_pFlashAcsr->GetSalvageInfoList(2, &info, &count, list) == 0 && count != 0) return 0;
    }
    return m_pFlashAcsr->MarkUnmount();
}

uint32_t avi_DscAcsr::IndexDetach() {
    uint32_t result = Api::ER_OK;
    Ready(kMdRecDetach, __LINE__, &result);
    m_pIdCache->ResetKey();
    m_pAviAcsr->UnloadAVIndex();
    ClearDcfPrvFile();
    // A later flash load refuses the medium: its families read as not loaded.
    m_pFlashAcsr->UpdateAvcHdLoadInfoCache(1);
    m_pFlashAcsr->UpdateStillLoadInfoCache(1);
    m_pFlashAcsr->UpdateMp4Mpeg4LoadInfoCache(1);
    m_pFlashAcsr->UpdateMp4AvcLoadInfoCache(1);
    m_pFlashAcsr->UpdateAvcHdStateCache(kMdAvcHdInvalid);
    MediumCleared();
    m_flushStatus = 0;
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::IndexNotifyClearFlashInfo() {
    uint32_t result = Api::ER_OK;
    Ready(kMdRecClearFlash, __LINE__, &result);
    m_pIdCache->ResetKey();
    result = Api::ER_OK;
    const uint32_t r = m_pFlashAcsr->MarkClearFlashInfo();
    if (r != 0) result = Err(kMdRecClearFlash, __LINE__, ConvertErrCd(1, r));
    MediumCleared();
    SetSalvageMode(false);
    ClearSalvageRecInfo();
    m_flushStatus = 0;
    return result;
}

uint32_t avi_DscAcsr::IndexNotifyFlashMountInfoUpdate() {
    uint32_t result = Api::ER_OK;
    Ready(kMdRecMountUpdate, __LINE__, &result);
    m_pIdCache->ResetKey();
    const uint32_t state = m_pAviStatus->GetAviState();
    if (state != 1 && state != 7 && state != 8) return Api::ER_OK;
    const uint32_t r = m_pFlashAcsr->MarkFlashMountInfoUpdate();
    return r != 0 ? Err(kMdRecMountUpdate, __LINE__, ConvertErrCd(1, r)) : Api::ER_OK;
}

uint32_t avi_DscAcsr::IndexSetAvcHdTvSystem(uint32_t tvSystem) {
    uint32_t result = 0;
    if (!Ready(kMdRecTvSystem, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    uint32_t checked = 0;
    uint32_t r = AviDscConv::ConvTvSystem(tvSystem, &checked);
    if (r != 0) return Err(kMdRecTvSystem, __LINE__, ConvertErrCd(0, r));
    r = m_pFlashAcsr->UpdateAvcHdTvSystemInfoCache(checked);
    return r != 0 ? Err(kMdRecTvSystem, __LINE__, ConvertErrCd(1, r)) : Api::ER_OK;
}

// ---- the update cycle ------------------------------------------------------------------------------

// Whether the medium takes the backup's growth to the original's size.
uint32_t avi_DscAcsr::HasSpaceForBackup(bool* room) {
    *room = false;
    char org[CS_AviAcsr::kAviFilePathSize] = {}, back[CS_AviAcsr::kAviFilePathSize] = {}, thumb[CS_AviAcsr::kAviFilePathSize] = {};
    uint32_t r = m_pAviAcsr->MakeAviFilePaths(org, back, thumb);
    if (r != 0) return Err(kMdRecRoom, __LINE__, r);
    r = CS_AviFileIf::FindFirst(org, &m_findOrg);
    if (r != 0) return Err(kMdRecRoom, __LINE__, CS_AviToIntErrCd(r));
    r = CS_AviFileIf::FindFirst(back, &m_findBack);
    if (r != 0) return Err(kMdRecRoom, __LINE__, CS_AviToIntErrCd(r));
    if (m_findOrg.size <= m_findBack.size) {
        *room = true;
        return 0;
    }
    uint64_t remain[4] = {};
    r = GetMediumRemainInfo(remain);
    if (r != 0) return Err(kMdRecRoom, __LINE__, r);
    *room = remain[1] >= m_findOrg.size - m_findBack.size;
    return 0;
}

uint32_t avi_DscAcsr::IndexFlushAVIndexFile(uint8_t* done) {
    *done = 1;
    uint32_t result = 0;
    auto fail = [&](uint32_t site, uint32_t code) {
        Err(kMdRecFlush, site, code);
        *done = 1;
        m_flushStatus = 0;
        if (m_pAviStatus->GetAviState() == 1) {
            uint32_t status = 0;
            m_pStatusFile->GetStatus(&status);
            if (status == 2) code = Api::ER_INTERNAL;
            else m_pAviStatus->SetAviState(status == 3 ? 4 : 3);
            dsc_md_state_record(kMdRecFlushState, __LINE__, m_pAviStatus->GetAviState());
        }
        const uint32_t closed = m_pFlashAcsr->MarkUpdateFailure();
        if (closed != 0) Err(kMdRecFlush, __LINE__, ConvertErrCd(1, closed));
        return code;
    };
    if (!Ready(kMdRecFlush, __LINE__, &result)) return fail(__LINE__, result);
    m_pIdCache->ResetKey();
    uint32_t r = 0;
    switch (m_flushStatus) {
    case 0: {
        uint32_t status = 0;
        m_pStatusFile->GetStatus(&status);
        if (status == 0) return Api::ER_OK;  // nothing to write
        if (status == 2) return fail(__LINE__, Api::ER_ILLEGAL_SEQUENCE);
        if (status != 1) return fail(__LINE__, Api::ER_INTERNAL);
        m_flushStatus = 1;
        break;
    }
    case 1:
        r = m_pAviAcsr->FlushAVIndexFile();
        if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
        m_flushStatus = 2;
        break;
    case 2: {
        PrvIdentity identity{};
        r = GetIndexIdentity(&identity);
        uint32_t state = 0;
        if (r == 0) r = m_pDcfPrvFileAcsr->GetState(&state);
        if (r == 0 && state == 2) r = m_pDcfPrvFileAcsr->Flush(&identity);
        if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
        m_flushStatus = 3;
        break;
    }
    case 3:
        r = UpdateModTimeInfo(3);
        if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
        r = m_pFlashAcsr->MarkAVIndexFileContentRegBackupStart();
        if (r != 0) return fail(__LINE__, ConvertErrCd(1, r));
        r = WriteStatus(3);
        if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
        m_flushStatus = 4;
        break;
    case 4: {
        bool room = false;
        r = HasSpaceForBackup(&room);
        if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
        if (!room) {
            // The cycle turns back into an open change of the original: the backup stays as
            // it was before the cycle, the one to rescue the original from.
            r = UpdateModTimeInfo(1);
            if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
            r = m_pFlashAcsr->MarkAVIndexFileContentRegStart();
            if (r != 0) return fail(__LINE__, ConvertErrCd(1, r));
            r = WriteStatus(1);
            if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
            m_pAviStatus->SetAviState(3);
            return fail(__LINE__, Api::ER_AVI_FORMAT);
        }
        r = m_pAviAcsr->BackupAVIndexFile(m_allCopyFlag);
        if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
        m_allCopyFlag = 0;
        r = UpdateModTimeInfo(0);
        if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
        m_flushStatus = 5;
        break;
    }
    case 5: {
        r = WriteStatus(0);
        if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
        r = m_pFlashAcsr->MarkAVIndexFileContentRegBackupEnd();
        if (r != 0) return fail(__LINE__, ConvertErrCd(1, r));
        uint32_t size = 0;
        r = m_pAviAcsr->GetAVCHDState(&size);
        if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
        if (size == kMdSizeNeedRescue) {
            m_pAviStatus->SetAviState(5);
            return fail(__LINE__, Api::ER_AVI_FORMAT);
        }
        if (size == kMdSizeNotFull) m_pAviStatus->SetAviState(1);
        else if (size == kMdSizeCannotIncrease) m_pAviStatus->SetAviState(7);
        m_flushStatus = 0;
        return Api::ER_OK;
    }
    default: return fail(__LINE__, Api::ER_INTERNAL);
    }
    *done = 0;
    return Api::ER_OK;
}

// ---- the update bracket of a change --------------------------------------------------------------

uint32_t avi_DscAcsr::IndexUpdateMark(uint32_t recordCode) {
    uint32_t r = UpdateModTimeInfo(1);
    if (r != 0) return Err(recordCode, __LINE__, r);
    r = m_pFlashAcsr->MarkAVIndexFileContentRegStart();
    // The journal's refusal is the flash-info accessor's code, converted by its own table.
    if (r != 0) return Err(recordCode, __LINE__, r == INT_ERCD_INVALID_PARAM ? r : INT_ERCD_INTERNAL);
    return 0;
}

uint32_t avi_DscAcsr::IndexUpdateBracket(uint32_t recordCode) {
    const uint32_t r = IndexUpdateMark(recordCode);
    return r != 0 ? r : WriteStatus(1);
}

void avi_DscAcsr::IndexUpdateFailure(uint32_t recordCode, uint32_t site) {
    m_pAviStatus->SetAviState(3);
    dsc_md_state_record(recordCode + 1, site, m_pAviStatus->GetAviState());
    const uint32_t r = m_pFlashAcsr->MarkUpdateFailure();
    if (r != 0) Err(recordCode, __LINE__, ConvertErrCd(1, r));
}

// ---- the inhibit record ----------------------------------------------------------------------------

uint32_t avi_DscAcsr::GetInhQueryRecord(uint32_t query[8]) {
    for (int i = 0; i < 8; ++i) query[i] = 0;
    const uint32_t state = m_pAviStatus->GetAviState();
    if (state != 1 && state != 7 && state != 8) return Api::ER_OK;
    uint8_t has = 0;
    uint32_t record[18] = {};
    uint32_t r = m_pAviAcsr->GetQueryInfo(&has, record);
    if (r != 0) return Err(kMdRecInhQuery, __LINE__, ConvertErrCd(0, r));
    if (has == 0) return Err(kMdRecInhQuery, __LINE__, Api::ER_FAILED);
    // The content counts of AVCHD, M2PS, DCF, MP4 MPEG-4, MP4 AVC, L-mode, then the AVCHD and
    // M2PS play-list contents.
    static constexpr int kWords[8] = {0, 1, 2, 3, 4, 5, 12, 13};
    for (int i = 0; i < 8; ++i) query[i] = record[kWords[i]];
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::IndexGetInhInfo(uint32_t type, uint32_t inh[10]) {
    uint32_t result = 0;
    if (!Ready(kMdRecInh, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    uint32_t (AviStatus::*computations[3])(uint32_t, const uint32_t*) = {&AviStatus::GetRecInh, &AviStatus::GetPlayInh,
                                                                          &AviStatus::GetDeleteInh};
    for (int i = 0; i < 3; ++i) {
        uint32_t query[8] = {};
        inh[i] = GetInhQueryRecord(query) == Api::ER_OK ? (m_pAviStatus->*computations[i])(type, query) : 0x8001001F;
    }
    for (int i = 3; i < 10; ++i) inh[i] = 0x8001001F;
    return Api::ER_OK;
}
