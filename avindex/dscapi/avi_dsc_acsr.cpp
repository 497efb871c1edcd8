// avi_DscAcsr: the implementation of the still-camera AV-index API of one medium.
#include "avindex/dscapi/avi_dsc_acsr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "avindex/port/avi_dsc_mon.h"
#include "flashbackup/flashinfo/cs_flash_acsr.h"
#include "flashbackup/flashinfo/cs_result.h"
#include "fs/fsys/fsys.h"

namespace {

using Api = avi_DscApi;

// Error record codes of the implementation's operations.
constexpr uint32_t kRecInit = 20490, kRecStatus = 20720, kRecFlush = 20509, kRecDiskLoad = 20740,
                   kRecFlashLoad = 20737, kRecUnloadFormat = 20725, kRecFormat = 20728, kRecNotifyUnmount = 20734,
                   kRecUnloadUnmount = 20731, kRecPullOut = 20762, kRecDetach = 20759, kRecClearFlash = 20756,
                   kRecMountUpdate = 20753, kRecTvSystem = 20750, kRecReadOnly = 20743, kRecInh = 20868,
                   kRecFormatTime = 20864, kRecRegDcf = 20524, kRecRegImportDcf = 20533, kRecRegMp4 = 20550,
                   kRecRegImportMp4 = 20561, kRecRemove = 20567, kRecByType = 20623, kRecCount = 20648,
                   kRecCountAndId = 20652, kRecDateCount = 20607, kRecDateCountAndId = 20611, kRecAttrib = 20656,
                   kRecDcfFromId = 20688, kRecIdFromDcf = 20692, kRecBitmap = 20636, kRecFolderAttr = 20631,
                   kRecEntryFromId = 20709, kRecIdFromEntry = 20705, kRecRecStart = 20768, kRecBeginRepair = 20916,
                   kRecEndRepair = 20919, kRecFormatRescue = 20962, kRecRescueTime = 20925, kRecRemoveTime = 20933,
                   kRecRepairCounts = 20929, kRecContinue = 21029;

constexpr uint32_t kIntNoMedium = 0x2005, kIntMedium = 0x2004;
constexpr uint32_t kStateIndexes = 44000;
constexpr const char* kAvfInfo = "AVF_INFO";

struct ConvRow {
    uint32_t kind, code, result;
};
const ConvRow kConvRows[] = {
    {0, 0, Api::ER_OK},
    {0, INT_ERCD_MALLOC, Api::ER_MALLOC},
    {0, INT_ERCD_INVALID_PARAM, Api::ER_BADARG},
    {0, INT_ERCD_SEQUENCE, Api::ER_ILLEGAL_SEQUENCE},
    {0, INT_ERCD_KERNEL, Api::ER_KERNEL_CALL},
    {0, INT_ERCD_CANCELED, Api::ER_CANCELED},
    {0, INT_ERCD_AVI_INVALID_FORMAT, Api::ER_AVI_FORMAT},
    {0, INT_ERCD_AVI_UNSUPPORT_FORMAT, Api::ER_AVI_FORMAT},
    {0, INT_ERCD_AVI_INVALID_STATUS, Api::ER_AVI_FORMAT},
    {0, INT_ERCD_REG_INVALID_FILE, Api::ER_BADARG},
    {0, INT_ERCD_AVI_MEDIUM_FULL, Api::ER_CANNOT_CREATE},
    {0, 0x60A, Api::ER_AVI_SAME_NAME_EXIST},
    {0, INT_ERCD_NO_AVI_FILE, Api::ER_AVI_FORMAT},
    {0, 0x2002, Api::ER_FAILED},
    {0, 0x2004, Api::ER_MEDIUM},
    {0, 0x2003, Api::ER_DRIVE},
    {0, 0x201D, Api::ER_ACCESS},
    {0, 0x200F, Api::ER_UNRECOGNIZED},
    {0, 0x2103, Api::ER_DISC_CORRUPT},
    {0, 0x2112, Api::ER_WRITE_VERIFY_ERROR},
    {0, 0x2005, Api::ER_NO_MEDIUM},
    {1, 0, Api::ER_OK},
    {1, 0x202, Api::ER_BADARG},
    {1, 0x208, Api::ER_INTERNAL},
    {1, 0x101, Api::ER_INTERNAL},
    {1, 0x20A, Api::ER_INTERNAL},
    {1, 0x2201, Api::ER_INTERNAL},
    {2, 0, Api::ER_OK},
    {2, 0x202, Api::ER_BADARG},
    {2, 0x208, Api::ER_INTERNAL},
    {2, 0x2019, Api::ER_ILLEGAL_SEQUENCE},
    {2, 0x2012, Api::ER_INTERNAL},
    {2, 0x20A, Api::ER_INTERNAL},
};

// A file of the medium's folders: its DCF number, type bit and creation time.
struct DscScanned {
    uint32_t dcfNumber;
    uint32_t typeBit;
    uint32_t seconds;
};

bool dsc_is_digits(const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
    }
    return true;
}

uint32_t dsc_parse(const char* p, size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v = v * 10 + static_cast<uint32_t>(p[i] - '0');
    return v;
}

bool dsc_ext_is(const char* name, const char* ext) {
    size_t n = std::strlen(name);
    if (n != 12 || name[8] != '.') return false;
    for (int i = 0; i < 3; ++i) {
        char c = name[9 + i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != ext[i]) return false;
    }
    return true;
}

// The creation time of a found file (its update time when it has none), seconds since 1972.
uint32_t dsc_find_seconds(const FsysFileTimes& t) {
    uint16_t date = t.v[0], time = t.v[1];
    if (date == 0 || date == 0xFFFF) {
        date = t.v[2];
        time = t.v[3];
    }
    MPR::ContentTime ltm{};
    ltm.year = static_cast<UInt16>(1980 + (date >> 9));
    ltm.month = static_cast<UInt8>(date >> 5 & 0xF);
    ltm.day = static_cast<UInt8>(date & 0x1F);
    ltm.hour = static_cast<UInt8>(time >> 11);
    ltm.minute = static_cast<UInt8>(time >> 5 & 0x3F);
    ltm.second = static_cast<UInt8>((time & 0x1F) * 2);
    uint32_t s = 0;
    return AviDscConv::LtmToSeconds(ltm, &s) == 0 ? s : 0;
}

// The video codec of an MP4 file from its sample descriptions: 0x08 "avc1", 0x04 "mp4v", 0
// when the file holds neither (or is no MP4 file).
uint32_t dsc_mp4_type(const char* path) {
    FsysFileHandle h{};
    if (Fsys_Open(path, &h, FSYS_OPEN_READ) < 0) return 0;
    uint32_t type = 0;
    int64_t at = 0;
    for (int boxes = 0; boxes < 64 && type == 0; ++boxes) {
        uint8_t head[16];
        int64_t pos = 0;
        if (Fsys_Seek(h, at, 0, &pos) < 0 || Fsys_Read(h, head, 8) != 8) break;
        uint64_t size = static_cast<uint64_t>(head[0]) << 24 | head[1] << 16 | head[2] << 8 | head[3];
        uint32_t headLen = 8;
        if (size == 1) {
            if (Fsys_Read(h, head + 8, 8) != 8) break;
            size = 0;
            for (int i = 8; i < 16; ++i) size = size << 8 | head[i];
            headLen = 16;
        }
        // A box longer than what is left of the largest offset ends the walk: the next box
        // could not be reached.
        if (size < headLen || size > static_cast<uint64_t>(INT64_MAX - at)) break;
        if (std::memcmp(head + 4, "moov", 4) == 0) {
            uint64_t body = size - headLen;
            if (body > (8u << 20)) break;  // a movie box this large is no camera's
            std::vector<uint8_t> moov(static_cast<size_t>(body));
            if (Fsys_Read(h, moov.data(), static_cast<int32_t>(body)) != static_cast<int32_t>(body)) break;
            for (size_t i = 0; i + 20 <= moov.size(); ++i) {
                if (std::memcmp(&moov[i], "stsd", 4) != 0) continue;
                const uint8_t* entry = &moov[i + 12];
                if (std::memcmp(entry + 4, "avc1", 4) == 0) type = 0x08;
                else if (std::memcmp(entry + 4, "mp4v", 4) == 0) type = 0x04;
                if (type != 0) break;
            }
            break;
        }
        at += static_cast<int64_t>(size);
    }
    Fsys_Close(h);
    return type;
}

}  // namespace

// ---- construction --------------------------------------------------------------------------------

namespace {

// A component made with the AV index's counted allocation under its tag; null when it
// cannot be had.
template <class T>
T* dsc_make(const char* tag) {
    void* block = CS_AviMem::New(sizeof(T), tag);
    return block != nullptr ? new (block) T() : nullptr;
}

}  // namespace

avi_DscAcsr::avi_DscAcsr() {
    // The accessor manager of the process, as the media core's start makes it, when nothing
    // has: the accessor made below registers with it.
    uint32_t managerState = 0;
    uint32_t r = CS_AviAcsrMgr::GetState(&managerState);
    if (r == 0 && managerState == 0) r = avi_DscApi::InitAviAcsrMgr();
    else if (r != 0) r = ConvertErrCd(0, r);
    bool made = r == 0;
    if (!made) Err(20482, __LINE__, r);
    if (made) {
        m_pAviAcsr = dsc_make<CS_AviAcsr>("avi_DscApi::CS_AviAcsr");
        if (m_pAviAcsr != nullptr) m_pDcfPrvFileAcsr = dsc_make<DcfPrvFileAcsr>("avi_DscApi::DcfPrvFileAcsr");
        if (m_pDcfPrvFileAcsr != nullptr) m_pIdCache = dsc_make<AviDscIdCache>("avi_DscApi::AviDscIdCache");
        if (m_pIdCache != nullptr) m_pUsrGrpTbl = dsc_make<AviDscUsrGrpTblMgr>("avi_DscApi::AviDscUsrGrpTblMgr");
        if (m_pUsrGrpTbl != nullptr) m_pStatusFile = dsc_make<AviStatusFileAcsr>("avi_DscApi::AviStatusFileAcsr");
        if (m_pStatusFile != nullptr) m_pAviStatus = dsc_make<AviStatus>("avi_DscApi::AviStatus");
        if (m_pAviStatus != nullptr) m_pNormalBackup = dsc_make<AviNormalBackup>("avi_DscApi::AviNormalBackup");
        if (m_pNormalBackup != nullptr) m_pFlashAcsr = dsc_make<CS_FlashAcsr>("avi_DscApi::CS_FlashAcsr");
        made = m_pFlashAcsr != nullptr;
        if (!made) Err(20482, __LINE__, Api::ER_MALLOC);
    }
    if (made) {
        r = CS_RecController::Create(&m_pRecController);
        made = r == 0;
        if (!made) Err(20482, __LINE__, ConvertErrCd(2, r));
    }
    if (made) {
        void* table = CS_AviMem::NewArray(sizeof(AviDscGpsRecord) * AviDscConv::kGpsTableCapacity,
                                          "avi_DscApi::GpsInfo");
        if (table != nullptr) {
            std::memset(table, 0, sizeof(AviDscGpsRecord) * AviDscConv::kGpsTableCapacity);
            m_pGpsTable = static_cast<AviDscGpsRecord*>(table);
        }
        made = m_pGpsTable != nullptr;
        if (!made) Err(20482, __LINE__, Api::ER_MALLOC);
    }
    if (!made) {
        ReleaseComponents();
        m_state = 2;
        return;
    }
    // The medium status is read and set by operations that run whatever the state (the AV
    // state's query, the changing operations' failure epilogue): its lock is there from the
    // start, also when the initialisation fails before it would have made it.
    m_pAviStatus->Init();
    m_state = 0;
}

// Every component, in the order they are made; each pointer emptied.
void avi_DscAcsr::ReleaseComponents() {
    delete m_pAviAcsr;
    m_pAviAcsr = nullptr;
    delete m_pDcfPrvFileAcsr;
    m_pDcfPrvFileAcsr = nullptr;
    delete m_pIdCache;
    m_pIdCache = nullptr;
    delete m_pUsrGrpTbl;
    m_pUsrGrpTbl = nullptr;
    delete m_pStatusFile;
    m_pStatusFile = nullptr;
    delete m_pAviStatus;
    m_pAviStatus = nullptr;
    delete m_pNormalBackup;
    m_pNormalBackup = nullptr;
    delete m_pFlashAcsr;
    m_pFlashAcsr = nullptr;
    delete m_pRecController;
    m_pRecController = nullptr;
    if (m_pGpsTable != nullptr) ::operator delete[](static_cast<void*>(m_pGpsTable));
    m_pGpsTable = nullptr;
}

avi_DscAcsr::~avi_DscAcsr() {
    if (m_state == 2 && m_pAviAcsr == nullptr) return;  // a construction that failed kept nothing
    delete m_pRecController;
    m_pRecController = nullptr;
    delete m_pFlashAcsr;
    m_pFlashAcsr = nullptr;
    delete m_pNormalBackup;
    m_pNormalBackup = nullptr;
    delete m_pAviStatus;
    m_pAviStatus = nullptr;
    delete m_pStatusFile;
    m_pStatusFile = nullptr;
    if (m_pUsrGrpTbl == nullptr) Err(20486, __LINE__, Api::ER_INTERNAL);
    delete m_pUsrGrpTbl;
    m_pUsrGrpTbl = nullptr;
    if (m_pIdCache == nullptr) Err(20486, __LINE__, Api::ER_INTERNAL);
    delete m_pIdCache;
    m_pIdCache = nullptr;
    if (m_pDcfPrvFileAcsr == nullptr) Err(20486, __LINE__, Api::ER_INTERNAL);
    delete m_pDcfPrvFileAcsr;
    m_pDcfPrvFileAcsr = nullptr;
    if (m_pAviAcsr == nullptr) Err(20486, __LINE__, Api::ER_INTERNAL);
    delete m_pAviAcsr;
    m_pAviAcsr = nullptr;
    // The last accessor gone: the manager the first construction made goes with it.
    uint32_t registered = 0;
    uint32_t r = CS_AviAcsrMgr::GetRegistAcsrCount(&registered);
    if (r == 0 && registered == 0) r = CS_AviAcsrMgr::Fin();
    if (r != 0) Err(20486, __LINE__, ConvertErrCd(0, r));
    if (m_pGpsTable != nullptr) ::operator delete[](static_cast<void*>(m_pGpsTable));
    m_pGpsTable = nullptr;
}

uint32_t avi_DscAcsr::ConvertErrCd(uint32_t kind, uint32_t code) {
    for (const ConvRow& row : kConvRows) {
        if (row.kind == kind && row.code == code) return row.result;
    }
    return Api::ER_INTERNAL;
}

uint32_t avi_DscAcsr::Err(uint32_t recordCode, uint32_t site, uint32_t code) {
    const uint32_t values[2] = {site, code};
    CS_AviLog::Log(recordCode, Api::kLogModule, 0, 2, values);
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelError) != 0)
        AviDscMon::Print(AviDscMon::kPrefixDscIf, 1, "Line = %d , Error = 0x%x\n", site, code);
    return code;
}

bool avi_DscAcsr::Ready(uint32_t recordCode, uint32_t site, uint32_t* result) {
    if (m_state == 1) return true;
    *result = Err(recordCode, site, Api::ER_INTERNAL);
    return false;
}

uint32_t avi_DscAcsr::Init(const DscInitParam* param) {
    if (m_state != 0) return Err(kRecInit, __LINE__, Api::ER_INTERNAL);
    auto fail = [&](uint32_t site, uint32_t code) {
        m_state = 2;
        return Err(kRecInit, site, code);
    };
    m_scanMedium = param->scanMedium != 0;
    // The private file and the id cache hold at most the private file's 44,000 contents: a
    // larger count cannot be had.
    m_maxContentCount = param->maxContCount;
    if (m_maxContentCount > DcfPrvFileAcsr::kMaxContents) return fail(__LINE__, Api::ER_MALLOC);
    if (param->maxFavCount > 6 || param->maxShareCount > 6) return fail(__LINE__, Api::ER_INTERNAL);
    m_maxFavoriteCount = param->maxFavCount;
    m_maxSharemarkCount = param->maxShareCount;
    m_pIdCache->ResetKey();
    CS_AviAcsrInitParam acsrParam{};
    uint32_t r = AviDscConv::ConvInitParamToAcsrInit(*param, &acsrParam);
    if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    std::memset(m_prefix, 0, sizeof m_prefix);
    std::memcpy(m_prefix, param->prefix, strnlen(param->prefix, sizeof m_prefix - 1));
    std::memset(m_device, 0, sizeof m_device);
    std::memcpy(m_device, param->device, strnlen(param->device, sizeof m_device - 1));
    m_separator = param->separator != 0 ? param->separator : '\\';
    m_pNormalBackup->Load();
    acsrParam.ownerId = static_cast<uint16_t>(m_pNormalBackup->GetOwnerId());
    if (!m_scanMedium) {
        acsrParam.flashAcsr = m_pFlashAcsr;
        acsrParam.flashOps = m_pFlashAcsr != nullptr ? &CS_FlashAcsr::JournalOps() : nullptr;
    }
    r = m_pAviAcsr->Init(&acsrParam);
    if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    m_pAviAcsr->SetReadOnlyFlag(0);  // the medium is written until told otherwise
    if (!m_scanMedium) {
        r = InitIndexComponents(*param);
        if (r != 0) return fail(__LINE__, r);
    }
    if (m_pIdCache->Init(m_maxContentCount) != 0) return fail(__LINE__, Api::ER_MALLOC);
    r = m_pUsrGrpTbl->Init(m_maxFavoriteCount, m_maxSharemarkCount);
    if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    m_pAviStatus->Init();
    if (!m_scanMedium) {
        r = m_pFlashAcsr->Init(param->deviceType == 3 ? 1 : 0);
        if (r != 0) return fail(__LINE__, ConvertErrCd(1, r));
    }
    r = m_pRecController->Init();
    if (r != 0) return fail(__LINE__, ConvertErrCd(2, r));
    SetSalvageMode(false);
    ClearSalvageRecInfo();
    m_pAviStatus->SetDeviceType(param->deviceType);
    const uint8_t* f = param->contentFlags;
    m_pAviStatus->SetManagedFlags(f[0], f[1], f[2], f[3], f[4]);
    uint32_t tvSystem = 0;
    r = AviDscConv::ConvMainTvSystem(param->mainTvSystem, &tvSystem);
    if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    m_pAviStatus->SetTvSystem(tvSystem);
    m_state = 1;
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::GetStatus(uint32_t* status, uint32_t* flushStatus) {
    if (m_state != 1) return Err(kRecStatus, __LINE__, Api::ER_INTERNAL);
    m_pStatusFile->GetStatus(status);
    *flushStatus = m_flushStatus;
    return Api::ER_OK;
}

// ---- the medium --------------------------------------------------------------------------------

uint32_t avi_DscAcsr::PrepareMedium() {
    char root[4] = {};
    const char* way = m_device[0] != 0 ? m_device : m_prefix;
    if (std::strncmp(way, "/dev/", 5) == 0) {
        char letter = Fsys_GetDriveLetter(way);
        if (letter == 0) return kIntNoMedium;
        root[0] = letter;
        root[1] = ':';
    } else if (way[0] != 0 && way[1] == ':') {
        root[0] = way[0];
        root[1] = ':';
    } else {
        return INT_ERCD_INVALID_PARAM;
    }
    if (m_pDcfPrvFileAcsr != nullptr && std::strcmp(root, m_root) == 0) return 0;
    delete m_pDcfPrvFileAcsr;
    m_pDcfPrvFileAcsr = new (std::nothrow) DcfPrvFileAcsr();
    if (m_pDcfPrvFileAcsr == nullptr) return INT_ERCD_MALLOC;
    // The API's own files go through the file interface under the medium's prefix where the
    // installed file layer serves it (the media core's manager of the medium), else under
    // the drive.
    char probe[sizeof m_prefix + 12];
    std::snprintf(probe, sizeof probe, "%s%c%s", m_prefix, m_separator, kAvfInfo);
    const char* fileRoot = CS_AviFileIf::IsMediumPath(probe) ? m_prefix : root;
    std::snprintf(m_fileRoot, sizeof m_fileRoot, "%s", fileRoot);
    PrvInitParam p{};
    std::snprintf(p.dirName, sizeof p.dirName, "%s%c%s", m_fileRoot, m_separator, kAvfInfo);
    p.separator = m_separator;
    p.maxContents = m_maxContentCount;
    p.maxEntries = DcfPrvFileAcsr::kMaxEntries;
    uint32_t r = m_pDcfPrvFileAcsr->Init(&p);
    if (r != 0) {
        delete m_pDcfPrvFileAcsr;
        m_pDcfPrvFileAcsr = nullptr;
        return Err(21079, __LINE__, INT_ERCD_INTERNAL);
    }
    m_pStatusFile->SetFilePath(m_fileRoot, kAvfInfo, m_separator);
    std::memcpy(m_root, root, sizeof m_root);
    return 0;
}

uint32_t avi_DscAcsr::PrivateReady() {
    if (!m_scanMedium) return IndexPrivateReady();
    uint32_t state = 0;
    if (m_pDcfPrvFileAcsr == nullptr || m_pDcfPrvFileAcsr->GetState(&state) != 0 || state != 2)
        return INT_ERCD_SEQUENCE;
    return 0;
}

// The drive's free bytes; a query that fails is the medium's failure, not an empty medium.
uint32_t avi_DscAcsr::FreeBytes(uint64_t* freeBytes) {
    *freeBytes = 0;
    FsysDevInfo info{};
    if (m_root[0] == 0) return kIntNoMedium;
    if (Fsys_GetFreeSpace(m_root[0], &info) < 0) return kIntMedium;
    *freeBytes = static_cast<uint64_t>(info.free_clusters) * info.sectors_per_cluster * info.bytes_per_sector;
    return 0;
}

uint32_t avi_DscAcsr::ScanFolder(const char* top, bool movies, uint32_t* nextId) {
    (void)nextId;
    std::vector<std::string> folders;
    char pattern[64];
    std::snprintf(pattern, sizeof pattern, "%s/%s/*", m_root, top);
    FsysFind find{};
    for (int32_t r = Fsys_FindFirst(pattern, ATTR_ALL, &find); r == 0; r = Fsys_FindNext(&find)) {
        const char* n = find.name;
        if ((find.attr & ATTR_DIR) != 0 && std::strlen(n) == 8 && dsc_is_digits(n, 3) && dsc_parse(n, 3) >= 100)
            folders.emplace_back(n);
    }
    std::vector<DscScanned> found;
    for (const std::string& folder : folders) {
        std::snprintf(pattern, sizeof pattern, "%s/%s/%s/*", m_root, top, folder.c_str());
        std::vector<std::pair<std::string, uint32_t>> files;
        for (int32_t r = Fsys_FindFirst(pattern, ATTR_ALL, &find); r == 0; r = Fsys_FindNext(&find)) {
            const char* n = find.name;
            if ((find.attr & ATTR_DIR) != 0 || !dsc_ext_is(n, movies ? "MP4" : "JPG") || !dsc_is_digits(n + 4, 4))
                continue;
            uint32_t number = dsc_parse(n + 4, 4);
            if (number == 0) continue;
            files.emplace_back(n, dsc_find_seconds(find.times));
        }
        for (const auto& file : files) {
            uint32_t typeBit = 0x01;
            if (movies) {
                char path[96];
                std::snprintf(path, sizeof path, "%s/%s/%s/%s", m_root, top, folder.c_str(), file.first.c_str());
                typeBit = dsc_mp4_type(path);
                if (typeBit == 0) continue;  // not a movie this camera plays
            }
            found.push_back({dsc_parse(folder.c_str(), 3) * 10000 + dsc_parse(file.first.c_str() + 4, 4), typeBit,
                             file.second});
        }
    }
    // Registered in recording order: content ids follow the creation times.
    std::stable_sort(found.begin(), found.end(), [](const DscScanned& a, const DscScanned& b) {
        return a.seconds != b.seconds ? a.seconds < b.seconds : a.dcfNumber < b.dcfNumber;
    });
    for (const DscScanned& s : found) {
        if (m_nextContentId > m_maxContentCount) break;
        PrvContentInfo row{s.dcfNumber, s.typeBit, s.seconds, m_nextContentId};
        uint32_t r = m_pDcfPrvFileAcsr->AppendContents(1, &row);
        if (r != 0) return r;
        ++m_nextContentId;
    }
    return 0;
}

// The movie rows of the open private file, each once.
static uint32_t dsc_movie_rows(DcfPrvFileAcsr* prv, std::vector<PrvContentAttribute>* movies) {
    uint32_t folders[1000], folderCount = 0;
    uint32_t r = prv->GetFolderList(0x0C, 1000, 0, &folderCount, folders);
    for (uint32_t f = 0; r == 0 && f < folderCount; ++f) {
        for (uint32_t start = 0, count = 256; r == 0 && count == 256; start += count) {
            uint32_t ids[256];
            r = prv->GetFolderContentIds(folders[f], 0x0C, 256, start, &count, ids);
            for (uint32_t i = 0; r == 0 && i < count; ++i) {
                PrvContentAttribute row{};
                uint8_t found = 0;
                r = prv->GetContentAttribute(ids[i], &row, &found);
                if (r == 0 && found != 0) movies->push_back(row);
            }
        }
    }
    return r;
}

// The movie rows of the medium's index file, when it has a usable one; the private file is
// closed again for the rebuild.
bool avi_DscAcsr::ReadIndexedMovies(std::vector<PrvContentAttribute>* movies) {
    PrvIdentity identity{};
    std::memcpy(identity.name, "AVINDEX-DSC", 11);
    uint32_t state = 0;
    if (m_pDcfPrvFileAcsr->GetState(&state) != 0 || state != 1) return false;
    bool usable = m_pDcfPrvFileAcsr->Open(1, &identity) == 0 && m_pDcfPrvFileAcsr->GetState(&state) == 0 &&
                  state == 2 && dsc_movie_rows(m_pDcfPrvFileAcsr, movies) == 0;
    if (m_pDcfPrvFileAcsr->GetState(&state) == 0 && state != 1) m_pDcfPrvFileAcsr->Close();
    return usable;
}

// The register rebuilt from the medium, seen by the MP4 repair as the index was before the
// load: a movie the index file held whose file is gone is registered again (the repair
// removes it), and a movie file the index file did not hold is left out of the repair's
// bitmap (the repair imports it).
uint32_t avi_DscAcsr::IndexedAsBefore(const std::vector<PrvContentAttribute>& before) {
    auto indexed = [&](const PrvContentAttribute& row) {
        return std::any_of(before.begin(), before.end(), [&](const PrvContentAttribute& b) {
            return b.dcfNumber == row.dcfNumber && b.typeBit == row.typeBit;
        });
    };
    std::vector<PrvContentAttribute> rebuilt;
    uint32_t r = dsc_movie_rows(m_pDcfPrvFileAcsr, &rebuilt);
    if (r != 0) return r;
    for (const PrvContentAttribute& row : rebuilt)
        if (!indexed(row)) m_notIndexedMovies.push_back(row.dcfNumber);
    for (const PrvContentAttribute& row : before) {
        uint8_t found = 0;
        uint32_t id = 0;
        r = m_pDcfPrvFileAcsr->GetContentIdsFromDcfNumbers(1, row.typeBit, &row.dcfNumber, &found, &id);
        if (r != 0) return r;
        if (found != 0 || m_nextContentId > m_maxContentCount) continue;
        PrvContentInfo gone{row.dcfNumber, row.typeBit, row.recTime, m_nextContentId};
        r = m_pDcfPrvFileAcsr->AppendContents(1, &gone);
        if (r != 0) return r;
        m_goneMovies.push_back(row.dcfNumber);
        ++m_nextContentId;
    }
    m_pDcfPrvFileAcsr->SortByDcfNumber();
    return 0;
}

uint32_t avi_DscAcsr::RebuildFromMedium() {
    m_notIndexedMovies.clear();
    m_goneMovies.clear();
    std::memset(&m_identity, 0, sizeof m_identity);
    std::memcpy(m_identity.name, "AVINDEX-DSC", 11);
    uint32_t r = m_pDcfPrvFileAcsr->Open(0, &m_identity);
    if (r != 0) return r;
    m_nextContentId = 1;
    r = ScanFolder("DCIM", false, &m_nextContentId);
    if (r == 0) r = ScanFolder("MP_ROOT", true, &m_nextContentId);
    m_pDcfPrvFileAcsr->SortByDcfNumber();
    return r;
}

void avi_DscAcsr::ReleaseMedium() {
    m_pIdCache->ResetKey();
    if (m_pUsrGrpTbl->GetState() == 1) m_pUsrGrpTbl->Clear();
    m_registerHeld = false;
    m_notIndexedMovies.clear();
    m_goneMovies.clear();
    uint32_t state = 0;
    if (m_pDcfPrvFileAcsr != nullptr && m_pDcfPrvFileAcsr->GetState(&state) == 0 && (state == 2 || state == 3)) {
        // The file on the medium is left as the last flush wrote it.
        if (m_pDcfPrvFileAcsr->Close() != 0) Err(21136, __LINE__, INT_ERCD_INTERNAL);
    }
    m_pAviStatus->ClearAviState();
    m_pAviStatus->ClearRecCount();
    m_flushStatus = 0;
    m_repairBegun = false;
}

uint32_t avi_DscAcsr::DiskLoad() {
    if (!m_scanMedium) return IndexDiskLoad();
    uint32_t result = 0;
    if (!Ready(kRecDiskLoad, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    if (m_pAviStatus->GetAviState() != 0) return Api::ER_OK;
    uint32_t r = PrepareMedium();
    if (r != 0) return Err(kRecDiskLoad, __LINE__, ConvertErrCd(0, r));
    char folder[100];
    // A medium handled read-only gets no index folder: its register is kept in memory.
    if (!m_readOnlyFlag && !m_pAviAcsr->IsReadOnlyMedium() &&
        CS_AviMakeAvfInfoDirPath(m_fileRoot, m_separator, folder) == 0) {
        r = CS_AviMakeAvfInfoDir(folder);
        if (r != 0) return Err(kRecDiskLoad, __LINE__, ConvertErrCd(0, CS_AviToIntErrCd(r)));
    }
    bool exists = false, hasData = false, valid = false;
    uint32_t status = 0;
    r = m_pStatusFile->IsExistStatusFile(&exists);
    if (r == 0x60A) return Api::ER_OK;  // a folder in the status file's place: the medium needs a format
    if (r != 0) return Err(kRecDiskLoad, __LINE__, ConvertErrCd(0, r));
    if (exists) {
        r = m_pStatusFile->ReadStatusFile(&hasData);
        if (r == 0 && hasData) m_pStatusFile->IsValidCheckSum(&valid);
        if (valid) m_pStatusFile->GetStatus(&status);
    }
    // The register is built from the medium's files, so an update the status file says was
    // cut short has nothing left to repair: the status starts again at 0. The movies the
    // index file held are what the MP4 repair compares the medium's files with.
    std::vector<PrvContentAttribute> indexed;
    const bool hadIndex = ReadIndexedMovies(&indexed);
    r = RebuildFromMedium();
    if (r == 0 && hadIndex) r = IndexedAsBefore(indexed);
    if (r != 0) return Err(kRecDiskLoad, __LINE__, ConvertErrCd(0, r));
    if (!valid || status != 0) {
        uint64_t freeBytes = 0;
        r = FreeBytes(&freeBytes);
        if (r == 0) r = m_pStatusFile->CreateStatusFile(0, freeBytes, m_orgModTime, m_backModTime);
        if (r != 0) return Err(kRecDiskLoad, __LINE__, ConvertErrCd(0, r));
    }
    m_allCopyFlag = 0;
    m_flushStatus = 0;
    m_registerHeld = true;
    m_pAviStatus->SetAviState(m_readOnlyFlag != 0 ? 8 : 1);
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::FlashLoad() {
    if (!m_scanMedium) return IndexFlashLoad();
    uint32_t result = 0;
    if (!Ready(kRecFlashLoad, __LINE__, &result)) {
        if (m_pAviStatus != nullptr) m_pAviStatus->SetAviState(0);
        return result;
    }
    m_pIdCache->ResetKey();
    // The medium information kept between loads is the register this object built at its
    // last disk load or format: while it is held for the medium now mounted (the same drive,
    // not given up since) the medium is in use at once; else its load states read as a
    // detached medium's and the medium is loaded from its files.
    char before[4];
    std::memcpy(before, m_root, sizeof before);
    if (m_registerHeld && PrepareMedium() == 0 && std::strcmp(before, m_root) == 0 && PrivateReady() == 0) {
        m_pAviStatus->SetAviState(m_readOnlyFlag != 0 ? 8 : 1);
        return Api::ER_OK;
    }
    m_registerHeld = false;
    m_pAviStatus->SetAviState(0);
    return Err(kRecFlashLoad, __LINE__, Api::ER_FAILED);
}

uint32_t avi_DscAcsr::UnloadForFormat(uint32_t formatMode) {
    if (!m_scanMedium) return IndexUnloadForFormat(formatMode);
    uint32_t result = 0;
    if (!Ready(kRecUnloadFormat, __LINE__, &result)) {
        m_flushStatus = 0;
        return result;
    }
    m_pIdCache->ResetKey();
    uint32_t flashMode = 0;  // the format mark's mode, once the flash marks are written
    if (AviDscConv::ConvFormatMode(formatMode, &flashMode) != 0) {
        m_flushStatus = 0;  // a flush under way starts again, whatever the result
        return Err(kRecUnloadFormat, __LINE__, Api::ER_INTERNAL);
    }
    ReleaseMedium();
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::Format() {
    if (!m_scanMedium) return IndexFormat();
    uint32_t result = 0;
    if (!Ready(kRecFormat, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    uint32_t r = PrepareMedium();
    char folder[100];
    if (r == 0) r = CS_AviMakeAvfInfoDirPath(m_fileRoot, m_separator, folder);
    if (r == 0) r = CS_AviToIntErrCd(CS_AviMakeAvfInfoDir(folder));
    uint32_t state = 0;
    if (r == 0) r = m_pDcfPrvFileAcsr->GetState(&state);
    if (r == 0 && state != 1) r = m_pDcfPrvFileAcsr->Close();
    if (r == 0) {
        std::memset(&m_identity, 0, sizeof m_identity);
        std::memcpy(m_identity.name, "AVINDEX-DSC", 11);
        r = m_pDcfPrvFileAcsr->CreateFile(&m_identity);
    }
    if (r == 0) r = m_pDcfPrvFileAcsr->Open(0, &m_identity);
    uint64_t freeBytes = 0;
    if (r == 0) r = FreeBytes(&freeBytes);
    if (r == 0) r = m_pStatusFile->CreateStatusFile(0, freeBytes, 0, 0);
    if (r != 0) {
        uint32_t code = ConvertErrCd(0, r);
        if (code == Api::ER_AVI_FORMAT) code = Api::ER_CANNOT_CREATE;
        m_pAviStatus->SetAviState(0);
        return Err(kRecFormat, __LINE__, code);
    }
    m_nextContentId = 1;
    m_orgModTime = m_backModTime = 0;
    m_flushStatus = 0;
    m_registerHeld = true;
    m_pUsrGrpTbl->Clear();  // a new index holds no user groups
    m_pAviStatus->SetAviState(1);
    return Api::ER_OK;
}

// The ways a medium goes: not ready only writes the error record; the medium is given up
// in every case.
uint32_t avi_DscAcsr::GiveUpMedium(uint32_t recordCode, uint32_t site) {
    uint32_t result = Api::ER_OK;
    Ready(recordCode, site, &result);
    if (m_pIdCache == nullptr) return result;
    ReleaseMedium();
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::NotifyUnmount() {
    return m_scanMedium ? GiveUpMedium(kRecNotifyUnmount, __LINE__) : IndexNotifyUnmount();
}
uint32_t avi_DscAcsr::UnloadForUnmount() {
    return m_scanMedium ? GiveUpMedium(kRecUnloadUnmount, __LINE__) : IndexUnloadForUnmount();
}
uint32_t avi_DscAcsr::NotifyPullOutMedia() {
    return m_scanMedium ? GiveUpMedium(kRecPullOut, __LINE__) : IndexNotifyPullOutMedia();
}
uint32_t avi_DscAcsr::Detach() { return m_scanMedium ? GiveUpMedium(kRecDetach, __LINE__) : IndexDetach(); }
uint32_t avi_DscAcsr::NotifyClearFlashInfo() {
    return m_scanMedium ? GiveUpMedium(kRecClearFlash, __LINE__) : IndexNotifyClearFlashInfo();
}

uint32_t avi_DscAcsr::NotifyFlashMountInfoUpdate() {
    if (!m_scanMedium) return IndexNotifyFlashMountInfoUpdate();
    uint32_t result = Api::ER_OK;
    if (!Ready(kRecMountUpdate, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::SetAvcHdTvSystem(uint32_t tvSystem) {
    if (!m_scanMedium) return IndexSetAvcHdTvSystem(tvSystem);
    uint32_t result = 0;
    if (!Ready(kRecTvSystem, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    uint32_t checked = 0;
    uint32_t r = AviDscConv::ConvTvSystem(tvSystem, &checked);
    if (r != 0) return Err(kRecTvSystem, __LINE__, ConvertErrCd(0, r));
    return Api::ER_OK;
}

void avi_DscAcsr::SetAviReadOnlyFlag(bool readOnly) {
    uint32_t result = 0;
    if (!Ready(kRecReadOnly, __LINE__, &result)) return;
    m_pIdCache->ResetKey();
    m_mediumReadOnly = readOnly;
    m_pAviAcsr->SetReadOnlyFlag(readOnly ? 1 : 0);
    m_pStatusFile->SetReadOnlyFlag(readOnly);
}

uint32_t avi_DscAcsr::StatusFreeBytes(uint64_t* freeBytes) {
    if (m_scanMedium) return FreeBytes(freeBytes);
    uint64_t remain[4] = {};
    const uint32_t r = GetMediumRemainInfo(remain);
    *freeBytes = remain[1];
    return r;
}

uint32_t avi_DscAcsr::WriteStatus(uint32_t status) {
    uint64_t freeBytes = 0;
    uint32_t r = StatusFreeBytes(&freeBytes);
    if (r == 0) r = m_pStatusFile->SetStatus(status, freeBytes, m_orgModTime, m_backModTime);
    if (r != 0) return Err(21088, __LINE__, r);
    if (status == 1) m_flushStatus = 0;
    return 0;
}

uint32_t avi_DscAcsr::OpenUpdate() {
    if (!m_scanMedium) return IndexUpdateBracket(21088);
    // The original's time is unknown while it changes.
    m_orgModTime = 0;
    return WriteStatus(1);
}

void avi_DscAcsr::UpdateFailure(uint32_t recordCode, uint32_t site) {
    if (!m_scanMedium) {
        IndexUpdateFailure(recordCode, site);
        return;
    }
    m_pAviStatus->SetAviState(3);
    const uint32_t values[2] = {site, m_pAviStatus->GetAviState()};
    CS_AviLog::Log(recordCode + 1, Api::kLogModule, 0, 2, values);
}

uint32_t avi_DscAcsr::FlushAVIndexFile(uint8_t* done) {
    if (!m_scanMedium) return IndexFlushAVIndexFile(done);
    *done = 1;
    uint32_t result = 0;
    uint32_t status = 0;
    auto fail = [&](uint32_t site, uint32_t code) {
        Err(kRecFlush, site, code);
        *done = 1;
        m_flushStatus = 0;
        if (m_pAviStatus->GetAviState() == 1) {
            m_pStatusFile->GetStatus(&status);
            if (status == 2) code = Api::ER_INTERNAL;
            else m_pAviStatus->SetAviState(status == 3 ? 4 : 3);
            const uint32_t values[2] = {__LINE__, m_pAviStatus->GetAviState()};
            CS_AviLog::Log(20510, Api::kLogModule, 0, 2, values);
        }
        return code;
    };
    if (!Ready(kRecFlush, __LINE__, &result)) return fail(__LINE__, result);
    m_pIdCache->ResetKey();
    uint32_t r = 0;
    switch (m_flushStatus) {
    case 0:
        m_pStatusFile->GetStatus(&status);
        if (status == 0) return Api::ER_OK;
        if (status == 2) return fail(__LINE__, Api::ER_ILLEGAL_SEQUENCE);
        if (status != 1) return fail(__LINE__, Api::ER_INTERNAL);
        m_flushStatus = 1;
        break;
    case 1:
        // The register in memory goes to the medium, unless that is handled read-only.
        r = m_pAviAcsr->IsReadOnlyMedium() ? INT_ERCD_SEQUENCE : PrivateReady();
        if (r == 0) r = m_pDcfPrvFileAcsr->Flush(&m_identity);
        if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
        m_flushStatus = 2;
        break;
    case 2: m_flushStatus = 3; break;
    case 3:
        r = WriteStatus(3);
        if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
        m_flushStatus = 4;
        break;
    case 4:
        // No backup copy of the register is kept: the written file is the one copy.
        m_allCopyFlag = 0;
        m_flushStatus = 5;
        break;
    case 5:
        r = WriteStatus(0);
        if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
        m_pAviStatus->SetAviState(1);
        m_flushStatus = 0;
        return Api::ER_OK;
    default: return fail(__LINE__, Api::ER_INTERNAL);
    }
    *done = 0;
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::GetInhInfo(uint32_t type, uint32_t inh[10]) {
    if (!m_scanMedium) return IndexGetInhInfo(type, inh);
    uint32_t result = 0;
    if (!Ready(kRecInh, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    uint32_t query[8] = {};
    uint32_t state = m_pAviStatus->GetAviState();
    if (state == 1 || state == 7 || state == 8) {
        GetContentsCountByType(0x10, &query[0]);
        GetContentsCountByType(0x01, &query[2]);
        GetContentsCountByType(0x04, &query[3]);
        GetContentsCountByType(0x08, &query[4]);
        GetContentsCountByType(0x02, &query[5]);
    }
    inh[0] = m_pAviStatus->GetRecInh(type, query);
    inh[1] = m_pAviStatus->GetPlayInh(type, query);
    inh[2] = m_pAviStatus->GetDeleteInh(type, query);
    for (int i = 3; i < 10; ++i) inh[i] = 0x8001001F;
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::GetFormatTime() {
    uint32_t result = 0;
    if (!Ready(kRecFormatTime, __LINE__, &result)) return 0;
    m_pIdCache->ResetKey();
    return m_pNormalBackup->GetFormatTime(m_pAviStatus->GetDeviceType());
}

// ---- the repair of the index -----------------------------------------------------------------------

// The register has no engine of its own to hand a repair to: the bracket only frames the
// rescue and the AVCHD database's renewal the media manager runs inside it.
uint32_t avi_DscAcsr::BeginRepair(uint32_t repairType) {
    uint32_t result = 0;
    if (!Ready(kRecBeginRepair, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    if (repairType > 3) return Err(kRecBeginRepair, __LINE__, Api::ER_BADARG);
    if (!m_scanMedium) {
        // The accessor leaves its editor for its repairer, which the AVCHD database's
        // consistency repair works through.
        m_bEndFlag = 0;
        m_EndErrCd = 0;
        const uint32_t r = m_pAviAcsr->BeginRepair(repairType);
        if (r != 0) return Err(kRecBeginRepair, __LINE__, ConvertErrCd(0, r));
        m_repairBegun = true;
        return Api::ER_OK;
    }
    if (m_repairBegun) return Err(kRecBeginRepair, __LINE__, Api::ER_ILLEGAL_SEQUENCE);
    m_repairBegun = true;
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::EndRepair() {
    uint32_t result = 0;
    if (!Ready(kRecEndRepair, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    if (!m_scanMedium) {
        const bool changed = m_bEndFlag != 0 && m_EndErrCd == 0;
        // A rescue inside the bracket reads the rescued index back, which ends the
        // accessor's repairer: only a repairer still open is ended.
        uint32_t mode = 0;
        m_pAviAcsr->GetAccessMode(&mode);
        const uint32_t r = mode == 4 ? m_pAviAcsr->EndRepair() : 0;
        if (r != 0) Err(kRecEndRepair, __LINE__, ConvertErrCd(0, r));
        // A repair procedure committed changes of the index: the private file's AVCHD part
        // is built anew from the repaired index (walked by the editor, the repairer's walk
        // being closed once its registrations ended) and the file written with the index's
        // identity, so that the card carries it at once. A file that cannot be brought up to
        // date goes, to be rebuilt by its next reader.
        const bool drop = changed && RenewDcfPrvAvcHdPart() != 0;
        if (drop) {
            uint32_t cleared = ClearDcfPrvFile();
            if (cleared == 0) cleared = m_pDcfPrvFileAcsr->DeleteFile();
            if (cleared != 0) Err(kRecEndRepair, __LINE__, cleared);
        }
        if (r != 0) return ConvertErrCd(0, r);
        m_repairBegun = false;
        m_flushStatus = 0;
        return Api::ER_OK;
    }
    if (!m_repairBegun) return Err(kRecEndRepair, __LINE__, Api::ER_ILLEGAL_SEQUENCE);
    m_repairBegun = false;
    m_flushStatus = 0;
    return Api::ER_OK;
}

// The AVCHD entries of a ready private file replaced by the index's, the file stamped with
// the index's identity and written. A private file not ready is left as it is.
uint32_t avi_DscAcsr::RenewDcfPrvAvcHdPart() {
    uint32_t word = 0;
    uint32_t r = m_pAviAcsr->ReadAVIndexFile(0, &word);
    if (r == 0) r = PrepareDcfPrvFile();
    uint32_t state = 0;
    if (r == 0) r = m_pDcfPrvFileAcsr->GetState(&state);
    if (r == 0 && state != 2) return 0;
    if (r == 0) r = m_pDcfPrvFileAcsr->RemoveContentsByType(0x10);
    if (r == 0) r = m_pDcfPrvFileAcsr->ClearEntries();
    if (r == 0) r = RebuildDcfPrvAvcHdInfo();
    PrvIdentity identity{};
    if (r == 0) r = GetIndexIdentity(&identity);
    if (r == 0) r = m_pDcfPrvFileAcsr->Flush(&identity);
    if (r != 0) Err(kRecEndRepair, __LINE__, r);
    return r;
}

// The register has one copy, in memory and in the private file, and is built from the
// medium's files: every rescue the AV state asks for (a format of an unusable index, the
// original's or the backup's rescue, the size-full rescue, the copy cut off) builds it anew
// from the medium, with the status file back at 0. In any other state nothing is done.
uint32_t avi_DscAcsr::FormatRescue() {
    if (!m_scanMedium) return IndexFormatRescue();
    uint32_t result = 0;
    if (!Ready(kRecFormatRescue, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    const uint32_t state = m_pAviStatus->GetAviState();
    if (state != 0 && (state < 3 || state > 6)) return Api::ER_OK;
    uint32_t r = PrepareMedium();
    char folder[100];
    if (r == 0) r = CS_AviMakeAvfInfoDirPath(m_fileRoot, m_separator, folder);
    if (r == 0 && !m_readOnlyFlag) r = CS_AviToIntErrCd(CS_AviMakeAvfInfoDir(folder));
    uint32_t prvState = 0;
    if (r == 0) r = m_pDcfPrvFileAcsr->GetState(&prvState);
    if (r == 0 && prvState != 1) r = m_pDcfPrvFileAcsr->Close();
    if (r == 0) r = RebuildFromMedium();
    uint64_t freeBytes = 0;
    if (r == 0) r = FreeBytes(&freeBytes);
    if (r == 0) r = m_pStatusFile->CreateStatusFile(0, freeBytes, m_orgModTime, m_backModTime);
    if (r != 0) {
        uint32_t code = ConvertErrCd(0, r);
        if (code == Api::ER_AVI_FORMAT) {
            code = Api::ER_CANNOT_CREATE;
            m_pAviStatus->SetAviState(0);
        }
        return Err(kRecFormatRescue, __LINE__, code);
    }
    m_allCopyFlag = 0;
    m_flushStatus = 0;
    m_registerHeld = true;
    m_pAviStatus->SetAviState(m_readOnlyFlag != 0 ? 8 : 1);
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::GetFormatRescueTime(uint32_t* time) {
    uint32_t result = 0;
    if (!Ready(kRecRescueTime, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    const uint32_t device = m_pAviStatus->GetDeviceType();
    const uint32_t state = m_pAviStatus->GetAviState();
    if (state == 0) *time = m_pNormalBackup->GetFormatTime(device);
    else if (state >= 3 && state <= 6) *time = m_pNormalBackup->GetFormatRescueTime(device);
    else *time = 0;
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::GetAvcHdRemoveTime(uint32_t* time) {
    uint32_t result = 0;
    if (!Ready(kRecRemoveTime, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    *time = m_pNormalBackup->GetAvcHdRemoveTime(m_pAviStatus->GetDeviceType());
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::GetAvcHdContentCountForRepair(uint32_t* contents, uint32_t* playlistContents) {
    uint32_t result = 0;
    if (!Ready(kRecRepairCounts, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    uint32_t r = m_pAviAcsr->GetAVCHDContentCountForRepair(contents, playlistContents);
    return r != 0 ? Err(kRecRepairCounts, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK;
}

uint32_t avi_DscAcsr::IsContinueInconsistencyRegister(uint8_t* canContinue) {
    uint32_t result = 0;
    if (!Ready(kRecContinue, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    uint32_t size = 0;
    uint32_t r = m_pAviAcsr->GetAVCHDState(&size);
    if (r != 0) return Err(kRecContinue, __LINE__, ConvertErrCd(0, r));
    *canContinue = size == 0 ? 1 : 0;  // not size-full
    return Api::ER_OK;
}

// ---- registration and removal ------------------------------------------------------------------

uint32_t avi_DscAcsr::RegisterRow(uint32_t dcfNumber, uint32_t typeBit, const MPR::ContentTime& created,
                                  uint32_t* contentId) {
    // The limit is on the contents the register holds: the ids of removed ones are not
    // given again, so the next id may lie past it.
    uint32_t held = 0;
    uint32_t r = CountContents(0x1F, &held);
    if (r != 0) return r;
    if (held >= m_maxContentCount || m_nextContentId == 0) return INT_ERCD_ID_FULL;
    // A creation time outside the count saturates at its ends and an impossible part of it is
    // dropped: a file with a time the clock could not have given is still the medium's file.
    uint32_t seconds = 0;
    AviDscConv::ConvDateTimeToSecs(created, &seconds);
    PrvContentInfo row{dcfNumber, typeBit, seconds, m_nextContentId};
    r = m_pDcfPrvFileAcsr->RegisterContents(1, &row);
    if (r != 0) return r;
    *contentId = m_nextContentId++;
    std::erase(m_notIndexedMovies, dcfNumber);
    return 0;
}

uint32_t avi_DscAcsr::RemoveSameDcfNumberContents(uint32_t dcfNumber) {
    for (;;) {
        uint8_t found = 0;
        uint32_t id = 0;
        uint32_t r = m_pDcfPrvFileAcsr->GetContentIdsFromDcfNumbers(1, 0x1F, &dcfNumber, &found, &id);
        if (r != 0) return Err(21107, __LINE__, r);
        if (found == 0) return 0;
        r = m_pDcfPrvFileAcsr->RemoveContents(1, &id);
        if (r != 0) return Err(21107, __LINE__, r);
    }
}

namespace {

// The medium's own path of an access path: the drive root in place of the medium's prefix
// ("vx:/DCIM/..." on drive A: is "A:/DCIM/..."; a path with another drive or device prefix
// is taken behind its colon).
std::string dsc_medium_path(const char* root, const char* prefix, const char* path) {
    size_t n = std::strlen(prefix);
    if (n > 0 && std::strncmp(path, prefix, n) == 0) return std::string(root) + (path + n);
    const char* colon = std::strchr(path, ':');
    return std::string(root) + (colon != nullptr ? colon + 1 : path);
}

// Whether the access path names a file of the medium: a folder (the root among them) is none.
// Without a drive root (the medium's life cycle on its index files) the path is the file
// interface's.
bool dsc_is_medium_file(const char* root, const char* prefix, const char* path) {
    if (root[0] == 0) {
        CS_AviFindInfo found{};
        return CS_AviFileIf::FindFirst(path, &found) == 0 && found.kind == CS_AVI_ENTRY_FILE;
    }
    FsysStat st{};
    if (Fsys_Stat(dsc_medium_path(root, prefix, path).c_str(), &st) < 0) return false;
    return (st.attr & ATTR_DIR) == 0;
}

}  // namespace

uint32_t avi_DscAcsr::RegisterDCFContent(const MPR::DCFContentRegistryInfo* info, const char* path,
                                         const MPR::Avi_ContentTimeInfo* times, uint32_t* contentId, bool import) {
    const uint32_t rec = import ? kRecRegImportDcf : kRecRegDcf;
    if (!m_scanMedium) return IndexRegisterDCFContent(rec, info, path, times, contentId, import);
    uint32_t result = 0;
    if (!Ready(rec, __LINE__, &result)) {
        if (m_pAviStatus != nullptr) UpdateFailure(rec, __LINE__);
        return result;
    }
    auto fail = [&](uint32_t site, uint32_t code) {
        Err(rec, site, code);
        UpdateFailure(rec, site);
        return code;
    };
    uint32_t r = PrivateReady();
    if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    m_pIdCache->ResetKey();
    if (!dsc_is_medium_file(m_root, m_prefix, path)) return fail(__LINE__, ConvertErrCd(0, INT_ERCD_REG_INVALID_FILE));
    const uint32_t number = AviDscConv::DcfNumberFromPath(path);
    if (number != 0) {
        r = RemoveSameDcfNumberContents(number);
        if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    }
    r = OpenUpdate();
    if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    r = RegisterRow(number, 0x01, times->contentCreationTime, contentId);
    if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::RegisterMP4Content(const MPR::MP4ContentRegistryInfo* info, const char* path,
                                         const MPR::Avi_ContentTimeInfo* times, uint32_t* contentId) {
    if (!m_scanMedium) return IndexRegisterMP4Content(kRecRegMp4, info, path, times, contentId);
    uint32_t result = 0;
    if (!Ready(kRecRegMp4, __LINE__, &result)) {
        if (m_pAviStatus != nullptr) UpdateFailure(kRecRegMp4, __LINE__);
        return result;
    }
    auto fail = [&](uint32_t site, uint32_t code) {
        Err(kRecRegMp4, site, code);
        UpdateFailure(kRecRegMp4, site);
        return code;
    };
    uint32_t r = PrivateReady();
    if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    m_pIdCache->ResetKey();
    uint32_t typeBit = info->videoType == 0 ? 0x04 : info->videoType == 1 ? 0x08 : 0;
    if (typeBit == 0) return fail(__LINE__, Api::ER_BADARG);
    if (!dsc_is_medium_file(m_root, m_prefix, path)) return fail(__LINE__, ConvertErrCd(0, INT_ERCD_REG_INVALID_FILE));
    const uint32_t number = AviDscConv::DcfNumberFromPath(path);
    if (number != 0) {
        r = RemoveSameDcfNumberContents(number);
        if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    }
    // A failed status write still registers the movie, and the caller sees the failure.
    uint32_t statusResult = OpenUpdate();
    r = RegisterRow(number, typeBit, times->contentCreationTime, contentId);
    if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    if (statusResult != 0) return fail(__LINE__, ConvertErrCd(0, statusResult));
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::RegisterImportMP4Content(const MPR::Mp4ContentInfo* info, const char* path,
                                               uint8_t* registered, uint32_t* contentId) {
    if (!m_scanMedium) return IndexRegisterImportMP4Content(kRecRegImportMp4, info, path, registered, contentId);
    *registered = 0;
    uint32_t result = 0;
    if (!Ready(kRecRegImportMp4, __LINE__, &result)) {
        if (m_pAviStatus != nullptr) UpdateFailure(kRecRegImportMp4, __LINE__);
        return result;
    }
    auto fail = [&](uint32_t site, uint32_t code) {
        *registered = 0;
        Err(kRecRegImportMp4, site, code);
        UpdateFailure(kRecRegImportMp4, site);
        return code;
    };
    uint32_t r = PrivateReady();
    if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    m_pIdCache->ResetKey();
    const uint32_t fourcc = info->videoProfileInfo.codecType;
    uint32_t typeBit = fourcc == 0x61766331 ? 0x08 : fourcc == 0x6d703476 ? 0x04 : 0;
    if (info->bValid != 1 || info->bIsCompatibleBrand != 1 || typeBit == 0) return Api::ER_OK;
    const uint32_t number = AviDscConv::DcfNumberFromPath(path);
    if (number != 0) {
        r = RemoveSameDcfNumberContents(number);
        if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    }
    r = OpenUpdate();
    if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    MPR::ContentTime created = info->contentTimeInfo.contentCreationTime;
    if (info->bIsTimeValid == 0) created = MPR::ContentTime{0, 1972, 1, 1, 0, 0, 0};
    r = RegisterRow(number, typeBit, created, contentId);
    if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    *registered = 1;
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::RemoveRegisteredContents(uint32_t count, const uint32_t* ids, uint32_t* results) {
    if (!m_scanMedium) return IndexRemoveRegisteredContents(kRecRemove, count, ids, results);
    uint32_t result = 0;
    if (!Ready(kRecRemove, __LINE__, &result)) {
        if (m_pAviStatus != nullptr) UpdateFailure(kRecRemove, __LINE__);
        return result;
    }
    auto fail = [&](uint32_t site, uint32_t code) {
        Err(kRecRemove, site, code);
        UpdateFailure(kRecRemove, site);
        return code;
    };
    uint32_t r = PrivateReady();
    if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    m_pIdCache->ResetKey();
    // A content's result word is the id of the burst-shot group its removal left empty and
    // deleted; the register keeps no burst-shot groups, so none is ever emptied. A content
    // that cannot be removed fails the call, not its word.
    for (uint32_t i = 0; i < count; ++i) results[i] = 0;
    r = OpenUpdate();
    if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    uint32_t first = Api::ER_OK;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t typeBit = 0;
        r = m_pDcfPrvFileAcsr->GetContentType(ids[i], &typeBit);
        PrvContentAttribute row{};
        uint8_t found = 0;
        if (r == 0 && !m_goneMovies.empty() && m_pDcfPrvFileAcsr->GetContentAttribute(ids[i], &row, &found) == 0 &&
            found != 0)
            std::erase(m_goneMovies, row.dcfNumber);
        if (r == 0) r = m_pDcfPrvFileAcsr->RemoveContents(1, &ids[i]);
        if (r == 0 && typeBit == 0x10) m_pDcfPrvFileAcsr->RemoveEntry(ids[i]);
        if (r != 0 && first == Api::ER_OK) first = ConvertErrCd(0, r);
    }
    if (first != Api::ER_OK) return fail(__LINE__, first);
    return Api::ER_OK;
}

// ---- the start of an AVCHD recording ------------------------------------------------------------

namespace {

struct DscDefinitionRow {
    uint16_t width, height;
    int progressive;  // -1: either scan
    uint32_t definition;
};
const DscDefinitionRow kDscDefinitions[] = {
    {1920, 1080, 0, 7}, {1440, 1080, 0, 5}, {1920, 1080, 1, 8},
    {1440, 1080, 1, 6}, {720, 576, -1, 1},  {720, 480, -1, 1},
};

// The recording controller's record of a recording profile; the first value refused gives
// its code, the fields before it filled.
uint32_t dsc_rec_profile(const DscAvcHdRecInfo& in, MovieRecData* out) {
    if (in.tvSystem > 1 || in.codecType > 1) return INT_ERCD_INVALID_PARAM;
    out->codecType = in.codecType;
    bool found = false;
    for (const DscDefinitionRow& row : kDscDefinitions) {
        if (row.width == in.width && row.height == in.height &&
            (row.progressive < 0 || static_cast<uint32_t>(row.progressive) == (in.progressive != 0 ? 1u : 0u))) {
            out->definitionInfo = row.definition;
            found = true;
            break;
        }
    }
    if (!found) return INT_ERCD_INVALID_PARAM;
    switch (in.quality) {
    case 16: out->recQuality = 2; break;
    case 17: out->recQuality = 1; break;
    case 18: out->recQuality = 0; break;
    case 21: out->recQuality = 5; break;
    case 22: out->recQuality = 6; break;
    case 23: out->recQuality = 7; break;
    default: return INT_ERCD_INVALID_PARAM;  // XP and HQ+ are no mode of this camera
    }
    if (in.audio > 3) return INT_ERCD_INTERNAL;
    out->audioType = in.audio < 2 ? in.audio : 2;
    if (in.audioChannels != 0 && in.audioChannels != 2 && in.audioChannels != 6) return INT_ERCD_INTERNAL;
    out->audioChannel = in.audioChannels;
    out->aspectInfo = in.aspect <= 1 ? in.aspect : 3;
    out->interlaceType = 2;
    out->frameRate = in.tvSystem == 0 ? 3 : 2;
    out->bXvyccEnable = in.xvYcc == 1;
    return INT_ERCD_OK;
}

}  // namespace

// The recording is noted in the recording controller, the journal (its profile in the
// recording-start mark, which the clip's registration and a salvage go by) and the AV status.
uint32_t avi_DscAcsr::RecStartAvcHdContent(const DscAvcHdRecInfo& info) {
    uint32_t result = 0;
    if (!Ready(kRecRecStart, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    MovieRecData profile{};
    uint32_t r = dsc_rec_profile(info, &profile);
    if (r != 0) return Err(kRecRecStart, __LINE__, ConvertErrCd(0, r));
    r = m_pRecController->StartPreProc(&profile, info.tvSystem);
    if (r != 0) return Err(kRecRecStart, __LINE__, ConvertErrCd(2, r));
    const uint32_t slot = m_pRecController->GetPreProcId();
    if (slot != PROC_MOVIE1 && slot != PROC_MOVIE2) return Err(kRecRecStart, __LINE__, Api::ER_INTERNAL);
    // The journal knows the recording from now on: cut off, its salvage finds the profile.
    r = m_pFlashAcsr->MarkAvcHdContentRecStart(slot, info.tvSystem, profile.definitionInfo, profile.recQuality,
                                               profile.audioType, profile.audioChannel, profile.aspectInfo,
                                               profile.interlaceType, profile.frameRate,
                                               profile.bXvyccEnable ? 1 : 0);
    if (r != 0) return Err(kRecRecStart, __LINE__, ConvertErrCd(1, r));
    m_pAviStatus->IncRecCount(2);
    return Api::ER_OK;
}

namespace {

constexpr uint32_t kRecRegAvcHd = 20771;

// The definition of the index's profile rows for a recording's definition: 1920 x 1080 and
// 1440 x 1080 progressive (8, 6) are kept under the interlaced rows of their size (7, 5).
uint32_t dsc_index_definition(uint32_t definition) {
    if (definition == 8) return 7;
    if (definition == 6) return 5;
    return definition;
}

T_LTM dsc_ltm(const CS_AviDateTime& in) {
    T_LTM out{};
    out.timeZone = in.timeZone;
    out.year = static_cast<int16_t>(in.year);
    out.month = in.month;
    out.day = in.day;
    out.hour = in.hour;
    out.minute = in.minute;
    out.second = in.second;
    return out;
}

}  // namespace

void avi_DscAcsr::EndAvcHdRecording(uint32_t result) {
    if (m_bIsSalvage != 0 || m_pAviStatus == nullptr) return;
    if (result != Api::ER_OK) m_pAviStatus->SetAviState(2);
    m_pAviStatus->DecRecCount(2);
}

// The clip a finished recording created goes into the index and commits at once: the
// journal's registration start (unless the salvage already has one), status 1, the content
// with its private-file row, GPS records and extension block, its playlist's duration, the
// original written, then the backup in the journal's backup bracket and status 0. Outside the
// salvage a failure asks for the salvage (AV state 2) and the recording counted at its start
// is taken back on every path; the journal keeps the open mark the salvage goes by.
uint32_t avi_DscAcsr::RegisterAvcHdContent(const DscAvcHdCreatedContent& created, const void* extension,
                                           DscAvcHdGpsComInfo* gpsComInfo, const MPR::GpsInfoWithTime* gps) {
    const bool salvaging = m_bIsSalvage != 0;
    auto exit = [&](uint32_t code) {
        EndAvcHdRecording(code);
        return code;
    };
    auto fail = [&](uint32_t site, uint32_t code) { return exit(Err(kRecRegAvcHd, site, code)); };
    uint32_t result = 0;
    if (!Ready(kRecRegAvcHd, __LINE__, &result)) return exit(result);
    if (m_scanMedium) return fail(__LINE__, Api::ER_INTERNAL);  // a register of folders keeps no clips
    m_pIdCache->ResetKey();
    if (!salvaging && m_pAviStatus->GetAviState() == 2) return fail(__LINE__, Api::ER_FAILED);
    uint32_t recProcType = 0;
    if (!salvaging) {
        const uint32_t post = m_pRecController->GetPostProcId();
        if (post != 0 && post != 1) return fail(__LINE__, ConvertErrCd(0, INT_ERCD_INTERNAL));
        recProcType = post == 0 ? PROC_MOVIE1 : PROC_MOVIE2;
    } else {
        recProcType = m_nSalvageRecCnt == 1 ? m_emRecProcessType1 : m_emRecProcessType2;
    }
    CS_AviDateTime dates[2] = {};
    AviDscConv::CopyLtmFields(created.created, &dates[0]);
    AviDscConv::CopyLtmFields(created.created, &dates[1]);
    const bool markStart = !salvaging || (m_nSalvageRecCnt == 1 ? m_bIsNeedMarkAvcHdContentRegisterStart1
                                                                : m_bIsNeedMarkAvcHdContentRegisterStart2) != 0;
    uint32_t word = 0;
    uint32_t r = m_pAviAcsr->ReadAVIndexFile(0, &word);
    if (r == 0) r = PrepareDcfPrvFile();
    if (r == 0) r = UpdateModTimeInfo(1);
    if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    const uint32_t durationMs = AviDscConv::ConvertPtsToMsec(created.nDurationTimePTS);
    const uint32_t playListMs = AviDscConv::ConvertPtsToMsec(created.nMplsDurationPTS);
    if (markStart) {
        const T_LTM times[2] = {dsc_ltm(dates[0]), dsc_ltm(dates[1])};
        const TCUBInfo noTimeCode{};
        r = m_pFlashAcsr->MarkAvcHdContentRegisterStart(recProcType, created.nPlayListNo, playListMs, created.nMarkId,
                                                        &times[0], &times[1], durationMs, created.nDurationTimePTS,
                                                        created.bIsSeamlessFlag, &noTimeCode);
        if (r != 0) return fail(__LINE__, ConvertErrCd(1, r));
    }
    if ((r = WriteStatus(1)) != 0) return fail(__LINE__, ConvertErrCd(0, r));
    MovieRecData profile{};
    uint32_t tvSystem = 0;
    if ((r = m_pRecController->GetMovieRecData(&profile, &tvSystem)) != 0) return fail(__LINE__, ConvertErrCd(2, r));
    CS_AviAvchdContentRecord record{};
    // The index's movie profiles tell a definition by its frame size, not by its scan: a
    // progressive recording takes the row of its frame size.
    const uint32_t definition = dsc_index_definition(profile.definitionInfo);
    const uint32_t attributes[8] = {tvSystem,           definition,             profile.recQuality,
                                    profile.audioType,  profile.audioChannel,   profile.aspectInfo,
                                    profile.interlaceType, profile.frameRate};
    std::memcpy(record.attributes, attributes, sizeof attributes);
    record.attributeByte = profile.bXvyccEnable ? 1 : 0;
    record.mplsNumber = created.nPlayListNo;
    record.itemIndex = created.nMarkId;
    record.durationMs = durationMs;
    uint32_t contentId = 0, markNumber = 0;
    uint32_t entryId[2] = {};
    uint8_t dateFolderMade = 0;
    r = m_pAviAcsr->RegisterAVCHDContent(&record, dates, &contentId, entryId, &dateFolderMade, &markNumber);
    if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    const CS_AviEntryPos position{entryId[0], entryId[1]};

    uint32_t prvState = 0;
    if ((r = m_pDcfPrvFileAcsr->GetState(&prvState)) != 0) return fail(__LINE__, ConvertErrCd(0, r));
    if (prvState == 2) {
        uint32_t walk = 0;
        uint8_t has = 0;
        CS_AviAcsr::AvcHdContentItem item{};
        r = m_pAviAcsr->BeginAvcHdContentWalk(entryId, &walk, &has, &item);
        if (r == 0 && has == 0) r = INT_ERCD_INTERNAL;  // the content just registered is not there
        if (r == 0) {
            const PrvContentInfo row{0, 0x10, item.createdSeconds, item.contentId};
            r = m_pDcfPrvFileAcsr->RegisterContents(1, &row);
            if (r == 0) r = m_pDcfPrvFileAcsr->AddEntry(item.dateGroupEntry, item.contentId);
        }
        const uint32_t ended = m_pAviAcsr->CheckEngineState232(&walk);
        if (ended != 0) Err(kRecRegAvcHd, __LINE__, ConvertErrCd(0, ended));
        if (r == 0) r = StoreLastContentInfo(2, 0x10);
        if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    }

    if (gpsComInfo != nullptr && gps != nullptr && gpsComInfo->nInfoCount != 0) {
        // The fixes inside the clip: the list is in time order, so the first at or after its
        // end cuts it there.
        uint32_t inside = 0;
        while (inside < gpsComInfo->nInfoCount && gps[inside].time < created.nDurationTimePTS) ++inside;
        gpsComInfo->nInfoCount = inside;
        AviDscGpsData data{};
        bool hasGps = false;
        const MPR::GpsCommonInfo common{gpsComInfo->timeScale};
        if (inside != 0 && (r = AviDscConv::MakeGpsRepresentativeInfo(common, inside, gps, &data.info, &hasGps)) != 0)
            return fail(__LINE__, ConvertErrCd(0, r));
        for (uint32_t at = 0; hasGps && at < inside;) {
            const uint32_t chunk = std::min(inside - at, AviDscConv::kGpsTableCapacity);
            uint32_t converted = 0;
            if ((r = AviDscConv::ConvGpsInfoList(&gps[at], chunk, m_pGpsTable, &converted)) != 0)
                return fail(__LINE__, ConvertErrCd(0, r));
            at += chunk;
            if (converted == 0) continue;  // no entry of the chunk carries a fix
            data.info.count = converted;
            data.records = m_pGpsTable;
            r = m_pAviAcsr->UpdateContentInfo250(2, &position, reinterpret_cast<uint32_t*>(&data),
                                                 AviDscConv::kGpsTableCapacity);
            if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
        }
    }

    // A block whose length word is 0 is no block: the recording made no thumbnail, and the
    // clip is registered without one.
    uint32_t extensionLength = 0;
    if (extension != nullptr) std::memcpy(&extensionLength, extension, sizeof extensionLength);
    if (extension != nullptr && extensionLength != 0) {
        // The block's first word is its length; the accessor turns that word round while it
        // stores the block, so it works on a copy. A length the index cannot take is refused
        // by the accessor before it reads the block.
        const uint32_t length = extensionLength;
        const uint32_t limit = CS_AviSetDef::GetSetSpec()->thumbnail.dataLimit;
        std::vector<uint8_t> copy(length >= sizeof length && length <= limit ? length : sizeof length);
        std::memcpy(copy.data(), extension, copy.size());
        r = m_pAviAcsr->SetBasicThumbnailData(2, &position, length, copy.data());
        if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    }

    if ((r = m_pAviAcsr->UpdateAVCHDItemLength(created.nPlayListNo, playListMs)) != 0)
        return fail(__LINE__, ConvertErrCd(0, r));
    if ((r = m_pAviAcsr->FlushAVIndexFile()) != 0) return fail(__LINE__, ConvertErrCd(0, r));
    if (prvState == 2) {
        PrvIdentity identity{};
        r = GetIndexIdentity(&identity);
        if (r == 0) r = m_pDcfPrvFileAcsr->Flush(&identity);
        if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    }
    if ((r = UpdateModTimeInfo(3)) != 0) return fail(__LINE__, ConvertErrCd(0, r));
    if ((r = m_pFlashAcsr->MarkAvcHdContentRecBackupStart(recProcType)) != 0) return fail(__LINE__, ConvertErrCd(1, r));
    if ((r = WriteStatus(3)) != 0) return fail(__LINE__, ConvertErrCd(0, r));
    if ((r = m_pAviAcsr->BackupAVIndexFile(m_allCopyFlag)) != 0) return fail(__LINE__, ConvertErrCd(0, r));
    m_allCopyFlag = 0;
    if ((r = UpdateModTimeInfo(0)) != 0) return fail(__LINE__, ConvertErrCd(0, r));
    if ((r = WriteStatus(0)) != 0) return fail(__LINE__, ConvertErrCd(0, r));
    if ((r = m_pFlashAcsr->MarkAvcHdContentRecBackupEnd(recProcType)) != 0) return fail(__LINE__, ConvertErrCd(1, r));
    if ((r = m_pRecController->NotifyPostProcComp()) != 0) return fail(__LINE__, ConvertErrCd(2, r));
    if (salvaging) {
        m_nSalvageRecCnt = 2;
        return Api::ER_OK;
    }
    const uint32_t state = m_pAviStatus->GetAviState();
    if (state == 1 || state == 7) return exit(UpdateAviStateBySize());
    return exit(Api::ER_OK);
}

// ---- counts and lists --------------------------------------------------------------------------

uint32_t avi_DscAcsr::GetContentsCountByType(uint32_t typeCombi, uint32_t* count) {
    *count = 0;
    if (!m_scanMedium) return IndexGetContentsCountByType(typeCombi, count);
    uint32_t result = 0;
    if (!Ready(kRecByType, __LINE__, &result)) return result;
    uint32_t r = PrivateReady();
    if (r != 0) return Err(kRecByType, __LINE__, ConvertErrCd(0, r));
    m_pIdCache->ResetKey();
    r = CountContents(AviDscConv::TypeMask(typeCombi), count);
    return r != 0 ? Err(kRecByType, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK;
}

// The contents of each recording date of the types of the mask, added up.
uint32_t avi_DscAcsr::CountContents(uint32_t mask, uint32_t* count) {
    *count = 0;
    if (mask == 0) return 0;
    std::vector<uint32_t> dates(m_maxContentCount + 1);
    uint32_t dateCount = 0;
    uint32_t r =
        m_pDcfPrvFileAcsr->GetDateList(mask, 0, 0, static_cast<uint32_t>(dates.size()), 0, &dateCount, dates.data());
    for (uint32_t i = 0; i < dateCount && r == 0; ++i) {
        uint32_t n = 0;
        r = m_pDcfPrvFileAcsr->GetDateContentIds(dates[i], mask, 0, 0, 0, &n, nullptr);
        *count += n;
    }
    return r;
}

namespace {

// The list walk of a date or a folder over the register, or of the AVCHD contents; ids may
// be null with max 0.
uint32_t dsc_register_walk(DcfPrvFileAcsr* prv, uint32_t grpCategory, uint32_t folderId, uint32_t mask,
                           uint8_t filtering, uint32_t start, uint32_t max, uint32_t* count, uint32_t* ids) {
    switch (grpCategory) {
    case 0: return prv->GetDateContentIds(folderId, mask, max, start, filtering, count, ids);
    case 1: return prv->GetFolderContentIds(folderId, mask, max, start, count, ids);
    case 5:
        if (max == 0) return INT_ERCD_INVALID_PARAM;
        return prv->GetEntryContentIds(start, max, count, ids);
    default: return INT_ERCD_INTERNAL;  // the register of a scanned medium keeps no groups
    }
}

}  // namespace

uint32_t avi_DscAcsr::LoadContentsList(uint32_t recordCode, uint32_t grpCategory, uint32_t folderId,
                                       uint32_t typeCombi, uint32_t sysGroupBit, uint8_t filtering) {
    const uint32_t mask = AviDscConv::TypeMask(typeCombi);
    if (mask == 0) return Err(recordCode, __LINE__, Api::ER_INTERNAL);
    if ((sysGroupBit & (sysGroupBit - 1)) != 0) return Err(recordCode, __LINE__, Api::ER_INTERNAL);
    // A group's contents are the index's (its failure recorded and answered as it is); the
    // rest are the register's.
    const bool indexGroup = !m_scanMedium && grpCategory >= 2 && grpCategory <= 4;
    const uint32_t r = m_pIdCache->Load({3, typeCombi, grpCategory, sysGroupBit, filtering, 0, 0, folderId},
                                        [&](uint32_t max, uint32_t* n, uint32_t* list) {
                                            if (indexGroup)
                                                return GetGrpContentsCountAndId(grpCategory, folderId, typeCombi,
                                                                                sysGroupBit, filtering, 0, max, n,
                                                                                list);
                                            return dsc_register_walk(m_pDcfPrvFileAcsr, grpCategory, folderId, mask,
                                                                     filtering, 0, max, n, list);
                                        });
    if (r == 0 || indexGroup) return r;
    return Err(recordCode, __LINE__, ConvertErrCd(0, r));
}

uint32_t avi_DscAcsr::DirectContentsQuery(uint32_t recordCode, uint32_t grpCategory, uint32_t folderId,
                                          uint32_t typeCombi, uint32_t sysGroupBit, uint8_t filtering, bool* direct) {
    *direct = false;
    // Only the index keeps user and burst-shot groups: a scanned medium, and the other
    // categories, are never answered directly.
    if (m_scanMedium || grpCategory < 2 || grpCategory > 4) return Api::ER_OK;
    const uint32_t r = IsDirectListQuery(grpCategory, typeCombi, sysGroupBit, filtering, direct);
    if (r != Api::ER_OK) return Err(recordCode, __LINE__, r);
    // Answered by the index itself: the key is set anew, which drops any list kept.
    if (*direct) m_pIdCache->SetApiInfo({0, typeCombi, grpCategory, sysGroupBit, filtering, 0, 0, folderId});
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::GetContentsCountAndId(uint32_t grpCategory, uint32_t folderId, uint32_t typeCombi,
                                            uint32_t sysGroupBit, uint8_t filtering, uint32_t startPos,
                                            uint32_t maxCount, uint32_t* count, uint32_t* ids) {
    uint32_t result = 0;
    if (!Ready(kRecCountAndId, __LINE__, &result)) return result;
    uint32_t r = PrivateReady();
    if (r != 0) return Err(kRecCountAndId, __LINE__, ConvertErrCd(0, r));
    bool direct = false;
    if ((r = DirectContentsQuery(kRecCountAndId, grpCategory, folderId, typeCombi, sysGroupBit, filtering, &direct)) !=
        Api::ER_OK)
        return r;
    if (direct) {
        *count = 0;
        return GetGrpContentsCountAndId(grpCategory, folderId, typeCombi, sysGroupBit, filtering, startPos, maxCount,
                                        count, ids);
    }
    if ((r = LoadContentsList(kRecCountAndId, grpCategory, folderId, typeCombi, sysGroupBit, filtering)) != 0) return r;
    *count = 0;
    if (ids != nullptr) r = m_pIdCache->GetIdList(startPos, maxCount, count, ids);
    return r != 0 ? Err(kRecCountAndId, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK;
}

uint32_t avi_DscAcsr::GetContentsCount(uint32_t grpCategory, uint32_t folderId, uint32_t typeCombi,
                                       uint32_t sysGroupBit, uint8_t filtering, uint32_t* count) {
    uint32_t result = 0;
    if (!Ready(kRecCount, __LINE__, &result)) return result;
    uint32_t r = PrivateReady();
    if (r != 0) return Err(kRecCount, __LINE__, ConvertErrCd(0, r));
    bool direct = false;
    if ((r = DirectContentsQuery(kRecCount, grpCategory, folderId, typeCombi, sysGroupBit, filtering, &direct)) !=
        Api::ER_OK)
        return r;
    if (direct) return GetGrpContentsCountDirect(grpCategory, folderId, typeCombi, count);
    if ((r = LoadContentsList(kRecCount, grpCategory, folderId, typeCombi, sysGroupBit, filtering)) != 0) return r;
    r = m_pIdCache->GetIdList(0, 0, count, nullptr);
    return r != 0 ? Err(kRecCount, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK;
}

uint32_t avi_DscAcsr::GetDateCountAndId(uint32_t typeCombi, uint32_t sysGroupBit, uint8_t filtering,
                                        uint32_t startDate, uint32_t endDate, uint32_t maxCount, uint32_t* count,
                                        uint32_t* dates) {
    uint32_t result = 0;
    if (!Ready(kRecDateCountAndId, __LINE__, &result)) return result;
    uint32_t r = PrivateReady();
    if (r != 0) return Err(kRecDateCountAndId, __LINE__, ConvertErrCd(0, r));
    const uint32_t mask = AviDscConv::TypeMask(typeCombi);
    if (mask == 0) return Err(kRecDateCountAndId, __LINE__, Api::ER_INTERNAL);
    r = m_pIdCache->Load({1, typeCombi, 0, sysGroupBit, filtering, startDate, endDate, 0},
                         [&](uint32_t max, uint32_t* n, uint32_t* list) {
                             return m_pDcfPrvFileAcsr->GetDateList(mask, startDate, endDate, max, filtering, n, list);
                         });
    if (r != 0) return Err(kRecDateCountAndId, __LINE__, ConvertErrCd(0, r));
    r = m_pIdCache->GetIdList(0, maxCount, count, dates);
    return r != 0 ? Err(kRecDateCountAndId, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK;
}

uint32_t avi_DscAcsr::GetDateCount(uint32_t typeCombi, uint32_t sysGroupBit, uint8_t filtering,
                                   uint32_t startDate, uint32_t endDate, uint32_t* count) {
    uint32_t result = 0;
    if (!Ready(kRecDateCount, __LINE__, &result)) return result;
    return GetDateCountAndId(typeCombi, sysGroupBit, filtering, startDate, endDate, 0, count, nullptr);
}

// ---- attributes and look-ups -------------------------------------------------------------------

uint32_t avi_DscAcsr::GetContentsAttributeList(uint32_t count, const uint32_t* ids, MPR::DscContentAttrib* attribs) {
    for (uint32_t i = 0; i < count; ++i) attribs[i] = MPR::DscContentAttrib{};
    uint32_t result = 0;
    if (!Ready(kRecAttrib, __LINE__, &result)) return result;
    uint32_t r = PrivateReady();
    if (r != 0) return Err(kRecAttrib, __LINE__, ConvertErrCd(0, r));
    m_pIdCache->ResetKey();
    for (uint32_t i = 0; i < count; ++i) {
        PrvContentAttribute a{};
        uint8_t found = 0;
        r = m_pDcfPrvFileAcsr->GetContentAttribute(ids[i], &a, &found);
        if (r != 0) return Err(kRecAttrib, __LINE__, ConvertErrCd(0, r));
        if (found == 0) return Err(kRecAttrib, __LINE__, Api::ER_BADARG);
        if (a.typeBit != 0x01 && a.typeBit != 0x02 && a.typeBit != 0x04 && a.typeBit != 0x08 && a.typeBit != 0x10)
            return Err(kRecAttrib, __LINE__, Api::ER_BADARG);
        attribs[i].dcfNumberInfo.type = a.typeBit;
        attribs[i].dcfNumberInfo.dcfNumber = a.dcfNumber;
        AviDscConv::SecondsToLtm(a.recTime, &attribs[i].contentCreationTime);
        // The register of the medium's folders keeps no burst-shot groups: every content
        // stands alone there. On the index a member's group is the one its group records name.
        attribs[i].burstShotInfo.burstShotGrpId = 0;
        attribs[i].burstShotInfo.isRepresentative = 0;
        if (!m_scanMedium) {
            r = IndexBurstShotInfo(ids[i], &attribs[i]);
            if (r != 0) return Err(kRecAttrib, __LINE__, ConvertErrCd(0, r));
        }
    }
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::GetDcfNumberFromContentId(uint32_t count, const uint32_t* ids, MPR::DcfNumberInfo* numbers) {
    uint32_t result = 0;
    if (!Ready(kRecDcfFromId, __LINE__, &result)) return result;
    uint32_t r = PrivateReady();
    if (r != 0) return Err(kRecDcfFromId, __LINE__, ConvertErrCd(0, r));
    m_pIdCache->ResetKey();
    for (uint32_t i = 0; i < count; ++i) {
        PrvDcfNumberInfo info{};
        r = m_pDcfPrvFileAcsr->GetDcfNumbersFromContentIds(1, &ids[i], &info);
        if (r != 0) return Err(kRecDcfFromId, __LINE__, ConvertErrCd(0, r));
        numbers[i].type = info.typeBit;
        numbers[i].dcfNumber = info.dcfNumber;
    }
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::GetContentIdFromDcfNumber(uint32_t typeCombi, uint32_t dcfNumber, uint32_t* contentId) {
    uint32_t result = 0;
    if (!Ready(kRecIdFromDcf, __LINE__, &result)) return result;
    uint32_t r = PrivateReady();
    if (r != 0) return Err(kRecIdFromDcf, __LINE__, ConvertErrCd(0, r));
    m_pIdCache->ResetKey();
    uint8_t found = 0;
    uint32_t id = 0;
    r = m_pDcfPrvFileAcsr->GetContentIdsFromDcfNumbers(1, AviDscConv::TypeMask(typeCombi), &dcfNumber, &found, &id);
    if (r != 0) return Err(kRecIdFromDcf, __LINE__, ConvertErrCd(0, r));
    if (found == 0) return Err(kRecIdFromDcf, __LINE__, Api::ER_BADARG);
    *contentId = id;
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::GetContentExistBitmap(uint32_t typeCombi, uint32_t folderId, uint32_t words, uint32_t* bitmap) {
    uint32_t result = 0;
    if (!Ready(kRecBitmap, __LINE__, &result)) return result;
    uint32_t r = PrivateReady();
    if (r != 0) return Err(kRecBitmap, __LINE__, ConvertErrCd(0, r));
    m_pIdCache->ResetKey();
    r = m_pDcfPrvFileAcsr->GetContentExistBitmap(folderId, AviDscConv::TypeMask(typeCombi), words, bitmap);
    if (r != 0) return Err(kRecBitmap, __LINE__, ConvertErrCd(0, r));
    // The movies the medium's index file did not hold are not the index's yet.
    for (uint32_t number : m_notIndexedMovies) {
        const uint32_t file = number % 10000;
        if (number / 10000 == folderId && file / 32 < words) bitmap[file / 32] &= ~(1u << (file % 32));
    }
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::GetFolderAttribute(uint32_t grpCategory, uint32_t folderId, AviDscFolderAttrib* attrib) {
    *attrib = AviDscFolderAttrib{};
    if (grpCategory == 1) return Err(kRecFolderAttr, __LINE__, Api::ER_BADARG);
    uint32_t result = 0;
    if (!Ready(kRecFolderAttr, __LINE__, &result)) return result;
    uint32_t r = PrivateReady();
    if (r != 0) return Err(kRecFolderAttr, __LINE__, ConvertErrCd(0, r));
    m_pIdCache->ResetKey();
    if (grpCategory != 0) {
        // The register of the medium's folders keeps no groups; on the index a group's folder.
        if (m_scanMedium) return Err(kRecFolderAttr, __LINE__, Api::ER_INTERNAL);
        r = IndexGroupFolderAttribute(grpCategory, folderId, attrib);
        return r != Api::ER_OK ? Err(kRecFolderAttr, __LINE__, r) : Api::ER_OK;
    }
    uint32_t seconds = 0;
    r = m_pDcfPrvFileAcsr->GetFirstTimeOfDate(folderId, &seconds);
    if (r != 0) return Err(kRecFolderAttr, __LINE__, ConvertErrCd(0, r));
    AviDscConv::SecondsToLtm(seconds, &attrib->folderTime);
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::GetEntryIdFromContentId(uint32_t count, const uint32_t* ids, MPR::EntryId* entryIds) {
    uint32_t result = 0;
    if (!Ready(kRecEntryFromId, __LINE__, &result)) return result;
    uint32_t r = PrivateReady();
    if (r != 0) return Err(kRecEntryFromId, __LINE__, ConvertErrCd(0, r));
    m_pIdCache->ResetKey();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t group = 0, position = 0;
        r = m_pDcfPrvFileAcsr->GetEntryIdFromContentId(ids[i], &group, &position);
        if (r != 0) return Err(kRecEntryFromId, __LINE__, ConvertErrCd(0, r));
        entryIds[i] = MPR::EntryId{0, group, position};
    }
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::GetContentIdFromEntryId(uint32_t count, const MPR::EntryId* entryIds, uint32_t* ids) {
    uint32_t result = 0;
    if (!Ready(kRecIdFromEntry, __LINE__, &result)) return result;
    uint32_t r = PrivateReady();
    if (r != 0) return Err(kRecIdFromEntry, __LINE__, ConvertErrCd(0, r));
    m_pIdCache->ResetKey();
    for (uint32_t i = 0; i < count; ++i) {
        r = m_pDcfPrvFileAcsr->GetContentIdFromEntryId(entryIds[i].groupId, entryIds[i].contentId, &ids[i]);
        if (r != 0) return Err(kRecIdFromEntry, __LINE__, ConvertErrCd(0, r));
    }
    return Api::ER_OK;
}
