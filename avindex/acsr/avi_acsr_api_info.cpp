// The accessor's answers that need no open index: the counts, the AVCHD state and the flag
// the flash information keeps of the index (its GRec record), the file information of any
// path, the owner question to the editor, and the model configuration and disc-burn marker
// files; and the support operations beside them: a binary-log record printed as text, the
// two limit queries of the set definition the gate refuses and the index files' paths. Each method
// with an API code writes its call record, passes the gate under its own code and refuses
// its missing outputs; a failure reading the flash information or writing the marker files
// is recorded as it came (both answer the accessor's codes), the editor's and the file
// interface's converted.
#include <cstring>

#include "avindex/acsr/avi_acsr_api_frame.h"
#include "avindex/port/avi_dsc_mon.h"
#include "platform/bytes/byte_order.h"

namespace {

enum : uint32_t {
    kInfoApiQueryInfo = 18,
    kInfoApiModelConfig = 38,
    kInfoApiFileInfo = 43,
    kInfoApiForeignOwner = 67,
    kInfoApiAvchdCounts = 144,
    kInfoApiAvchdState = 155,
    kInfoApiGRecFlag = 156,
    kInfoApiEntryLimit = 84,
    kInfoApiTypeLimit = 85,
};

// The binary log's record kinds that PrintLogString decodes.
enum : uint32_t {
    kLogLibError = 4098,
    kLogApiError = 4099,
    kLogParam = 4100,
    kLogFuncCall = 4101,
};

// The content-support flags the limits answer for: DCF, M2PS, AVCHD, LMODE, MP4-MPEG4, MP4-AVC.
constexpr uint32_t kSupportM2ps = 1;
constexpr uint32_t kSupportAvchd = 2;

// The words and the flag of the GRec record read here.
constexpr uint32_t kGRecAvchdCount = 0;
constexpr uint32_t kGRecAvchdPlayListCount = 48;
constexpr uint32_t kGRecAvchdState = 56;
constexpr uint32_t kGRecFlag = 60;

// The parameter items of the records written here.
constexpr uint32_t kItemModelConfigSize = 1;
constexpr uint32_t kItemDiscBurnFlag = 2;
constexpr uint32_t kItemForeignOwner = 25;

// The marker writers take the size as one byte.
constexpr uint32_t kModelConfigLimit = 255;

constexpr uint32_t kQueryInfoSize = 72;
constexpr uint32_t kMemoryCard = 3;
constexpr uint32_t kWritable = 2;


// The flash information's GRec record, for the method of the code: 0, or the failure
// recorded as it came.
uint32_t info_read_grec(CS_AviAcsr* acsr, CS_AviFlashIf* flashIf, uint8_t* present, uint8_t* grec, uint32_t api,
                        uint32_t line) {
    if (flashIf == nullptr) return acsr->ReturnError(INT_ERCD_INTERNAL, api, line);
    const uint32_t r = flashIf->GetGRecInfoCache(present, grec);
    return r != 0 ? acsr->ReturnError(r, api, line) : 0;
}

}  // namespace

// ---- the flash information's copy of the index ---------------------------------------------

uint32_t CS_AviAcsr::GetQueryInfo(uint8_t* hasInformationFlag, void* queryInformationRecord) {
    constexpr uint32_t api = kInfoApiQueryInfo;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (hasInformationFlag == nullptr || queryInformationRecord == nullptr)
        return acsr_api::Refuse(this, true, api, __LINE__);
    *hasInformationFlag = 0;
    std::memset(queryInformationRecord, 0, kQueryInfoSize);
    uint8_t present = 0;
    uint8_t grec[CS_AviFlashIf::kGRecSize] = {};
    const uint32_t read = info_read_grec(this, m_pFlashIf, &present, grec, api, __LINE__);
    if (read != 0) return read;
    *hasInformationFlag = present;
    GRecToQueryInfo(grec, queryInformationRecord);
    return 0;
}

uint32_t CS_AviAcsr::GetAVCHDContentCountForRepair(uint32_t* contentCount, void* playListContent) {
    constexpr uint32_t api = kInfoApiAvchdCounts;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (contentCount == nullptr || playListContent == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    *contentCount = 0;
    std::memset(playListContent, 0, sizeof(uint32_t));
    uint8_t present = 0;
    uint8_t grec[CS_AviFlashIf::kGRecSize] = {};
    const uint32_t read = info_read_grec(this, m_pFlashIf, &present, grec, api, __LINE__);
    if (read != 0) return read;
    *contentCount = ByteOrder_ReadLE32(grec + kGRecAvchdCount);
    std::memcpy(playListContent, grec + kGRecAvchdPlayListCount, sizeof(uint32_t));
    return 0;
}

// The state and the flag take no pointer check of their own there; a missing output is
// refused here all the same, before anything is written.
uint32_t CS_AviAcsr::GetAVCHDState(uint32_t* word) {
    constexpr uint32_t api = kInfoApiAvchdState;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (word == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    *word = 0;
    uint8_t present = 0;
    uint8_t grec[CS_AviFlashIf::kGRecSize] = {};
    const uint32_t read = info_read_grec(this, m_pFlashIf, &present, grec, api, __LINE__);
    if (read != 0) return read;
    *word = ByteOrder_ReadLE32(grec + kGRecAvchdState);
    return 0;
}

uint32_t CS_AviAcsr::GetGRecFlag(uint8_t* byte) {
    constexpr uint32_t api = kInfoApiGRecFlag;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (byte == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    *byte = 0;
    uint8_t present = 0;
    uint8_t grec[CS_AviFlashIf::kGRecSize] = {};
    const uint32_t read = info_read_grec(this, m_pFlashIf, &present, grec, api, __LINE__);
    if (read != 0) return read;
    *byte = grec[kGRecFlag];
    return 0;
}

// ---- a path's file information -------------------------------------------------------------

uint32_t CS_AviAcsr::GetFileInfo(const char* path, uint8_t* existsFlag, void* fileInformationRecord) {
    constexpr uint32_t api = kInfoApiFileInfo;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (path == nullptr || existsFlag == nullptr || fileInformationRecord == nullptr)
        return acsr_api::Refuse(this, true, api, __LINE__);
    CS_AviMon::PrintMsg(path, 0, 0);
    *existsFlag = 0;
    CS_AviFileInformation out{};
    std::memcpy(fileInformationRecord, &out, sizeof out);
    // A record of its own: the search's context is the call's alone.
    CS_AviFindInfo found;
    std::memset(&found, 0, sizeof found);
    const uint32_t f = CS_AviFileIf::FindFirst(path, &found);
    if (f == INT_ERCD_NO_MORE_FILES) return 0;
    if (f != 0) return ReturnError(CS_AviToIntErrCd(f), api, __LINE__);
    *existsFlag = 1;
    out.folderFlag = found.kind == CS_AVI_ENTRY_FOLDER ? 1 : 0;
    std::memcpy(out.attributes, found.attributes, sizeof out.attributes);
    out.moreAttributes = found.moreAttributes;
    out.size = found.size;
    out.dateTime[0] = found.dateTime[kCsAviCreated];
    out.dateTime[1] = found.dateTime[kCsAviModified];
    out.dateTime[2] = found.dateTime[kCsAviAccessed];
    std::memcpy(fileInformationRecord, &out, sizeof out);
    return 0;
}

// ---- the owner -----------------------------------------------------------------------------

uint32_t CS_AviAcsr::IsForeignOwner(uint8_t* flag) {
    constexpr uint32_t api = kInfoApiForeignOwner;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (flag == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    *flag = 0;
    const uint32_t e = avi_edit_IsForeignOwner(acsr_api::Editor(m_pEditor), flag);
    if (e != 0) return acsr_api::Result(this, e, api, __LINE__);
    if (m_pLog != nullptr) m_pLog->LogParam(acsr_api::kModule, kItemForeignOwner, *flag);
    return 0;
}

// ---- the marker files ----------------------------------------------------------------------

uint32_t CS_AviAcsr::WriteModelConfigFile(uint8_t discBurnFile, const void* modelConfigurationData, uint32_t dataSize) {
    constexpr uint32_t api = kInfoApiModelConfig;
    if (m_pLog != nullptr) {
        m_pLog->LogFuncCall(acsr_api::kModule, api);
        m_pLog->LogParam(acsr_api::kModule, kItemModelConfigSize, dataSize);
        m_pLog->LogParam(acsr_api::kModule, kItemDiscBurnFlag, discBurnFile);
    }
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    if (m_blkAccessMode != kWritable) return ReturnError(INT_ERCD_SEQUENCE, api, __LINE__);
    if (dataSize != 0 && modelConfigurationData == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    // The writers keep one byte of the size: a longer file would be cut short, so it is
    // refused before any file is touched.
    if (dataSize > kModelConfigLimit) return ReturnError(INT_ERCD_INVALID_PARAM, api, __LINE__);
    if (m_pSetSpec == nullptr) return ReturnError(INT_ERCD_INTERNAL, api, __LINE__);
    CS_AviMon::PrintError("[IN]isDiscBurnFileCreate", discBurnFile);
    CS_AviMon::PrintError("[IN]modelConfigDateSize", dataSize);
    char* buffer = static_cast<char*>(m_pSetSpec);
    using Remove = uint32_t (*)(char*, const char*, char);
    static constexpr Remove kRemovals[] = {CS_AviRemoveRootModelCfgFile, CS_AviRemoveRootDiscBurnFile,
                                           CS_AviRemoveAvfModelCfgFile, CS_AviRemoveAvfDiscBurnFile};
    for (Remove remove : kRemovals) {
        r = remove(buffer, m_prefix, m_separator);
        if (r != 0) return ReturnError(r, api, __LINE__);
    }
    if (modelConfigurationData != nullptr) {
        const uint8_t size = static_cast<uint8_t>(dataSize);
        r = m_deviceType == kMemoryCard
                ? CS_AviWriteAvfModelCfgFile(buffer, m_prefix, m_separator, modelConfigurationData, size)
                : CS_AviWriteRootModelCfgFile(buffer, m_prefix, m_separator, modelConfigurationData, size);
        if (r != 0) return ReturnError(r, api, __LINE__);
    }
    if (discBurnFile != 0) {
        r = CS_AviWriteAvfDiscBurnFile(buffer, m_prefix, m_separator);
        if (r != 0) return ReturnError(r, api, __LINE__);
    }
    return 0;
}

// ---- support operations --------------------------------------------------------------------

uint32_t CS_AviAcsr::PrintLogString(uint32_t messageId, uint32_t module, uint32_t secondValue, uint32_t thirdValue,
                                    uint32_t line) {
    switch (messageId) {
    case kLogLibError: CS_AviMon::PutFuncErrorShort(module, secondValue, thirdValue); break;
    case kLogApiError: CS_AviMon::PutFuncError(module, secondValue, thirdValue, line); break;
    case kLogParam: CS_AviMon::PutParamValue(module, thirdValue); break;
    case kLogFuncCall: CS_AviMon::PutFunc(module, secondValue); break;
    default:
        if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelError) != 0)
            AviDscMon::Print(AviDscMon::kPrefixNone, 1, "[CS_AviAcsr][%s]:Error:%s\n", "PrintLogString",
                             "Unknown Message ID");
        break;
    }
    return 0;
}

// The gate admits the two limit queries in no state; past it they would answer the set
// definition's limit of the kind while the medium supports its contents, else 0.
uint32_t CS_AviAcsr::GetSetSpecValue85(uint32_t kind, uint32_t* v32BitValue) {
    constexpr uint32_t api = kInfoApiTypeLimit;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (v32BitValue == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    *v32BitValue = 0;
    if (kind == 1 && m_contSupport[kSupportM2ps] != 0) *v32BitValue = spec->typeLimits[1];
    if (kind == 2 && m_contSupport[kSupportAvchd] != 0) *v32BitValue = spec->typeLimits[0];
    return 0;
}

uint32_t CS_AviAcsr::GetSetSpecValue84(uint32_t kind, uint32_t* v32BitValue) {
    constexpr uint32_t api = kInfoApiEntryLimit;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (v32BitValue == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    // The set definition lists the limits by kind 2, 1, 0, 3, 4, 5.
    static constexpr uint32_t kRow[6] = {2, 1, 0, 3, 4, 5};
    *v32BitValue = kind < 6 && m_contSupport[kind] != 0 ? CS_AviSetDef::GetSetSpec()->entryLimits[kRow[kind]] : 0;
    return 0;
}

uint32_t CS_AviAcsr::MakeAviFilePaths(char* originalPropPath, char* backupPropPath, char* thumbPictPath) {
    if (originalPropPath == nullptr || backupPropPath == nullptr || thumbPictPath == nullptr)
        return INT_ERCD_INVALID_PARAM;
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    const char separator[2] = {m_separator, 0};
    const struct {
        char* path;
        const char* name;
    } files[] = {{originalPropPath, spec->origPropFileName},
                 {backupPropPath, spec->bkupPropFileName},
                 {thumbPictPath, spec->thumbPictFileName}};
    for (const auto& f : files) {
        std::memset(f.path, 0, kAviFilePathSize);
        // The prefix is at most 15 characters and the names at most 15: the path fits.
        CS_AviStdlib::StrCat(f.path, m_prefix);
        CS_AviStdlib::StrCat(f.path, separator);
        CS_AviStdlib::StrCat(f.path, "AVF_INFO");
        CS_AviStdlib::StrCat(f.path, separator);
        CS_AviStdlib::StrCat(f.path, f.name);
    }
    return 0;
}
