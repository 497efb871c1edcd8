// What the "AVI" console command sees of one medium's API: the dump of the implementation's
// members and components (after its heading "  --AviAcsrDsc[n]--"), and the status file set
// and read directly by the DSC test commands. The command's rows and its list of control
// objects are the monitor's (AviDscMon); the test commands that call the operations are the
// control objects' (AviCtrl, which sits above this API).
#include <cstdio>

#include "avindex/dscapi/avi_dsc_acsr.h"
#include "avindex/dscapi/avi_dsc_api.h"
#include "avindex/port/avi_dsc_mon.h"

static_assert(AviDscMon::kIfVersion == avi_DscApi::kIfVersion, "the dump shows the API's version");

namespace {

using Mon = AviDscMon;

void dsc_dump_time(const char* label, uint32_t seconds) {
    CS_AviDateTime t{};
    Mon::SecondsToDateTime(seconds, &t);
    Mon::PrintDateTime(Mon::DumpLabel("%s", label), t);
}

}  // namespace

void avi_DscAcsr::Dump() const {
    Mon::PrintDec(Mon::DumpLabel("    m_state"), m_state);
    Mon::PrintBool(Mon::DumpLabel("    m_readOnlyFlag"), m_readOnlyFlag != 0);
    Mon::PrintDec(Mon::DumpLabel("    m_maxContentCount"), m_maxContentCount);
    Mon::PrintDec(Mon::DumpLabel("    m_maxFavoriteCount"), m_maxFavoriteCount);
    Mon::PrintDec(Mon::DumpLabel("    m_maxSharemarkCount"), m_maxSharemarkCount);
    Mon::PrintBool(Mon::DumpLabel("    m_allCopyFlag"), m_allCopyFlag != 0);
    Mon::PrintDec(Mon::DumpLabel("    m_flushStatus"), m_flushStatus);
    Mon::PrintLine("    -m_eventRecordCache");
    Mon::PrintHex(Mon::DumpLabel("      creTimeLocalUI32"), m_eventRecordCache.creTimeLocalUI32);
    for (uint32_t i = 0; i < 3; ++i)
        Mon::PrintHex(Mon::DumpLabel("      entryIndexList[%lu]", static_cast<unsigned long>(i)),
                      m_eventRecordCache.entryIndexList[i]);
    Mon::PrintHex(Mon::DumpLabel("    m_orgModTime"), m_orgModTime);
    Mon::PrintHex(Mon::DumpLabel("    m_backModTime"), m_backModTime);
    Mon::PrintBool(Mon::DumpLabel("    m_bIsSalvage"), m_bIsSalvage != 0);
    Mon::PrintBool(Mon::DumpLabel("    m_bRunFlag"), m_bRunFlag != 0);
    Mon::PrintHex(Mon::DumpLabel("    m_emRunErrCd"), m_emRunErrCd);
    Mon::PrintDec(Mon::DumpLabel("    m_emTypeForRepair"), m_emTypeForRepair);
    Mon::PrintBool(Mon::DumpLabel("    m_bEndFlag"), m_bEndFlag != 0);
    Mon::PrintHex(Mon::DumpLabel("    m_EndErrCd"), m_EndErrCd);
    Mon::PrintBool(Mon::DumpLabel("    m_bIsNeedMarkAvchdContentRegReleaseStart"),
                   m_bIsNeedMarkAvchdContentRegReleaseStart != 0);
    Mon::PrintBool(Mon::DumpLabel("    m_bIsNeedMarkAvcHdContentRegisterStart1"),
                   m_bIsNeedMarkAvcHdContentRegisterStart1 != 0);
    Mon::PrintBool(Mon::DumpLabel("    m_bIsNeedMarkAvcHdContentRegisterStart2"),
                   m_bIsNeedMarkAvcHdContentRegisterStart2 != 0);
    Mon::PrintDec(Mon::DumpLabel("    m_nSalvageRecCnt"), m_nSalvageRecCnt);
    Mon::PrintDec(Mon::DumpLabel("    m_emRecProcessType1"), m_emRecProcessType1);
    Mon::PrintDec(Mon::DumpLabel("    m_emRecProcessType2"), m_emRecProcessType2);
    if (m_pStatusFile != nullptr) m_pStatusFile->Dump();
    if (m_pAviStatus != nullptr) {
        Mon::PrintLine("    -AviStatus class");
        Mon::PrintDec(Mon::DumpLabel("      m_AviState"), m_pAviStatus->GetAviState());
    }
    // The private file's accessor is made when a medium is first prepared.
    if (m_pDcfPrvFileAcsr != nullptr) m_pDcfPrvFileAcsr->Dump();
    if (m_pIdCache != nullptr) m_pIdCache->Dump();
    if (m_pUsrGrpTbl != nullptr) m_pUsrGrpTbl->Dump();
}

void AviStatusFileAcsr::Dump() const {
    Mon::PrintLine("    -status class");
    Mon::PrintLine("      -m_statusFile");
    Mon::PrintHex(Mon::DumpLabel("        version"), m_statusFile[0]);
    Mon::PrintDec(Mon::DumpLabel("        status"), m_statusFile[1]);
    dsc_dump_time("        orgModificationTime", m_statusFile[2]);
    dsc_dump_time("        backModificationTime", m_statusFile[3]);
    Mon::PrintHex(Mon::DumpLabel("        checkSum"), m_statusFile[4]);
    Mon::PrintStr(Mon::DumpLabel("      m_prefix"), m_prefix);
    Mon::PrintStr(Mon::DumpLabel("      m_dirName"), m_dirName);
    const char separator[2] = {m_separator, 0};
    Mon::PrintStr(Mon::DumpLabel("      m_separator"), separator);
    Mon::PrintStr(Mon::DumpLabel("      m_filePath"), m_filePath);
}

void AviDscIdCache::Dump() const {
    Mon::PrintLine("    -AviDscIdCache class");
    Mon::PrintHex(Mon::DumpLabel("      m_pCache"), static_cast<unsigned long>(reinterpret_cast<uintptr_t>(m_ids)));
    Mon::PrintDec(Mon::DumpLabel("      m_maxCount"), m_maxCount);
    Mon::PrintDec(Mon::DumpLabel("      m_count"), m_count);
    Mon::PrintBool(Mon::DumpLabel("      m_bValid"), m_valid);
    Mon::PrintDec(Mon::DumpLabel("      m_apiInfo.apiCode"), m_apiInfo.apiCode);
    Mon::PrintHex(Mon::DumpLabel("      m_apiInfo.typeCombi"), m_apiInfo.typeCombi);
    Mon::PrintDec(Mon::DumpLabel("      m_apiInfo.grpCategory"), m_apiInfo.grpCategory);
    Mon::PrintHex(Mon::DumpLabel("      m_apiInfo.sysGroupBit"), m_apiInfo.sysGroupBit);
    Mon::PrintDec(Mon::DumpLabel("      m_apiInfo.bRepresentativeFiltering"), m_apiInfo.bRepresentativeFiltering);
    Mon::PrintDec(Mon::DumpLabel("      m_apiInfo.startDate"), m_apiInfo.startDate);
    Mon::PrintDec(Mon::DumpLabel("      m_apiInfo.endDate"), m_apiInfo.endDate);
    Mon::PrintHex(Mon::DumpLabel("      m_apiInfo.folderId"), m_apiInfo.folderId);
}

void AviDscUsrGrpTblMgr::Dump() const {
    Mon::PrintLine("    -AviDscUsrGrpTblMgr class");
    Mon::PrintDec(Mon::DumpLabel("      m_state"), m_state);
    Mon::PrintDec(Mon::DumpLabel("      m_maxEntryIndex"), m_maxEntryIndex);
    for (uint32_t category = 0; category < 2; ++category) {
        char heading[64];
        std::snprintf(heading, sizeof heading, "      -m_cache[%s]", Mon::GetCategoryName(category));
        Mon::PrintLine(heading);
        for (uint32_t type = 0; type < 3; ++type) {
            const List& list = m_cache[category][type];
            std::snprintf(heading, sizeof heading, "        -table[%s]", Mon::GetTypeName(type));
            Mon::PrintLine(heading);
            for (uint32_t i = 0; list.entryIndex != nullptr && i < GetMaxEntryIndex(); ++i)
                Mon::PrintHex(Mon::DumpLabel("          entryIndex[%lu]", static_cast<unsigned long>(i)),
                              list.entryIndex[i]);
            Mon::PrintDec(Mon::DumpLabel("          aviCount"), list.aviCount);
            Mon::PrintDec(Mon::DumpLabel("          cacheCount"), list.cacheCount);
        }
    }
}

uint32_t avi_DscAcsr::SetStatusFileNo(uint32_t status, uint32_t* orgModTime, uint32_t* backModTime) {
    if (m_pStatusFile == nullptr || m_pStatusFile->GetFilePath()[0] == 0) return INT_ERCD_SEQUENCE;
    uint64_t freeBytes = 0;
    uint32_t r = StatusFreeBytes(&freeBytes);
    if (r == 0) r = m_pStatusFile->SetStatus(status, freeBytes, m_orgModTime, m_backModTime);
    if (r != 0) return r;
    if (orgModTime != nullptr) *orgModTime = m_orgModTime;
    if (backModTime != nullptr) *backModTime = m_backModTime;
    return 0;
}

uint32_t avi_DscAcsr::GetStatusFileNo(uint32_t* status) const {
    if (m_pStatusFile == nullptr || status == nullptr) return INT_ERCD_INVALID_PARAM;
    return m_pStatusFile->GetStatus(status);
}
