/*
 * Holds the library's tunable parameters as separate atomics, fills part of them from the backup
 * store, and passes format and finalise percentages on to the progress service. Each parameter
 * starts with a built-in value, so readers get a usable number even before LoadDefaults has run.
 * LoadDefaults then replaces the stored ones one at a time, without a lock around the set. The
 * progress reporters share one array of last percentages, and the home directory functions work on
 * the console's text buffer.
 */
#include "mpr/dfs/dfs_param.h"

#include <cstdlib>
#include <cstring>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_global.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/playback/progress.h"
#include "mpr/utils/mon_lib.h"
#include "platform/sys/sys.h"

std::atomic<UInt8> dfs_Param::m_dataSectionDefaultSize{20};
std::atomic<UInt8> dfs_Param::m_dataSectionExpandSize{20};
std::atomic<UInt8> dfs_Param::m_paddingAfterVideoSection{2};
std::atomic<UInt8> dfs_Param::m_MDPDefaultSize{5};
std::atomic<UInt8> dfs_Param::m_MDPExpandSize{2};
std::atomic<UInt8> dfs_Param::m_MDPDefaultSizeForBDMV_N{100};
std::atomic<UInt8> dfs_Param::m_descriptorTagCheck{0};
std::atomic<UInt8> dfs_Param::m_BackUpDescriptorTagCheck{0};
std::atomic<UInt8> dfs_Param::m_compatibility{0};
std::atomic<UInt8> dfs_Param::m_errRetryLevel{3};
std::atomic<UInt8> dfs_Param::m_eraseAVDP{0};
std::atomic<UInt8> dfs_Param::m_monFilter{4};
std::atomic<UInt8> dfs_Param::m_avcHdErrorToleranceLevel{3};
std::atomic<UInt8> dfs_Param::m_closeBorderRsvSize{200};
std::atomic<UInt8> dfs_Param::m_writeVerify{1};
std::atomic<UInt8> dfs_Param::m_writeExecCheck{1};
std::atomic<UInt8> dfs_Param::m_oncePaddingEccCountForFinalize{128};
std::atomic<UInt8> dfs_Param::m_driveResetMode{1};
std::atomic<UInt8> dfs_Param::m_bDefaultDirCreation{1};
std::atomic<UInt8> dfs_Param::m_restructTest{0};
std::atomic<UInt8> dfs_Param::m_80mmMode{0};
std::atomic<UInt8> dfs_Param::m_PrwEmulate{0};
std::atomic<UInt8> dfs_Param::m_nwEmulate{0};
std::atomic<UInt8> dfs_Param::m_dataSectionPaddingMode{0};
std::atomic<UInt8> dfs_Param::m_dfsIfLog{0};
std::atomic<Int32> dfs_Param::m_blankCheckLsn[kBlankCheckNum] = {};
std::atomic<UInt32> dfs_Param::m_debugLogPrintMode{0};
std::atomic<const dfs_FTableRow*> dfs_Param::m_ptargetFTable{nullptr};

namespace {

// The stored byte when it reads and is non-zero (or the default is 0), else the default.
UInt8 param_read(UInt32 item, UInt8 fallback) {
    // The read result is tested before the byte is used. With a default of 20, a stored 0 gives 20
    // and a stored 7 gives 7; with a default of 0 the stored byte is taken as it is.
    UInt8 stored = 0;
    if (BackupLib::GetEepData(item, 1, &stored) != 0) return fallback;
    return stored != 0 || fallback == 0 ? stored : fallback;
}

// Ties a parameter to its store item and default, so that one loop can load them all.
struct ParamRead {
    std::atomic<UInt8>* member;
    UInt32 item;
    UInt8 fallback;
};

}  // namespace

void dfs_Param::LoadDefaults() {
    // The defaults here repeat the initialisers at the top of the file. Change both together, or a
    // parameter will hold one value before the load and another after a failed read.
    const ParamRead reads[] = {
        {&m_dataSectionDefaultSize, kParamItem, 20}, {&m_dataSectionExpandSize, kParamItem, 20},
        {&m_paddingAfterVideoSection, kParamItem, 2}, {&m_MDPDefaultSize, kParamItem, 5},
        {&m_MDPExpandSize, kParamItem, 2},           {&m_descriptorTagCheck, kParamItem, 0},
        {&m_compatibility, kParamItem, 0},           {&m_errRetryLevel, kParamItem, 3},
        {&m_eraseAVDP, kParamItem, 0},               {&m_monFilter, kFilterItem, 4},
        {&m_avcHdErrorToleranceLevel, kParamItem, 3}, {&m_closeBorderRsvSize, kParamItem, 200},
    };
    // A stored 0xFF is kept as 0xFF here. The getters that go through ff_as_zero turn it into 0
    // when it is read.
    for (const ParamRead& r : reads) *r.member = param_read(r.item, r.fallback);
    // Two bytes make one entry, high byte first: 0x12 and 0x12 give 0x1212, which is 4626. A value
    // of 0 becomes -1, the same answer GetBlankCheckLsn gives for an index out of range.
    for (UInt32 i = 0; i < 4; ++i) {
        UInt32 high = param_read(kParamItem, 0);
        UInt32 low = param_read(kParamItem, 0);
        Int32 value = static_cast<Int32>(high << 8 | low);
        m_blankCheckLsn[i] = value == 0 ? -1 : value;
    }
    m_blankCheckLsn[4] = -1;
}

// Keeps one earlier value for RestoreDescriptorTagCheck. With a mask of 3, setting 1 and then 0
// leaves 1 in the backup, so a restore gives 1 and not 3. Just the low 8 bits of the argument are
// stored.
void dfs_Param::SetDescriptorTagCheck(UInt32 v) {
    m_BackUpDescriptorTagCheck = m_descriptorTagCheck.load();
    m_descriptorTagCheck = static_cast<UInt8>(v);
}

// ---- progress reporters ----------------------------------------------------------------------------

namespace {

// These numbers index s_lastProgress and are also passed to Progress::SetProgress, so they must
// stay below Progress::kStepNum and agree with the service's numbering.
enum ProgressStep : UInt32 {
    kStepFormatPhysical = 0, kStepFormatFileSystem = 1, kStepFinalizePadding = 4, kStepFinalizeFileSystem = 5,
    kStepFinalizeCloseBorder = 7, kStepUnfinalizeUncloseBorder = 8, kStepUnfinalizeFileSystem = 9,
};

// The last percentage of each step, for the whole run (a second format starting again at 0
// traces the ERR line once).
std::atomic<UInt32> s_lastProgress[Progress::kStepNum] = {};

UInt32 progress_report(UInt32 step, const char* text, UInt32 percentage) {
    // The exchange fetches the old percentage and stores the new one in a single step. After a run
    // that ended at 100, a new 0 prints the step's line and then the ERR line with 100; a repeated
    // value prints nothing but is still handed on.
    UInt32 last = s_lastProgress[step].exchange(percentage);
    if (percentage != last) {
        int on = dfs_Debug::m_bInfo;
        dfs_Debug::PutDfsDec(on, text, percentage);
        MonLib::PutCrLf(on);
        if (percentage < last) {
            dfs_Debug::PutDfsDec(on, "PROGRESS : ## ERR oldProgress = ", last);
            MonLib::PutCrLf(on);
        }
    }
    return Progress::SetProgress(step, percentage);
}

}  // namespace

UInt32 DfsFormatProgressPhysical(UInt32 p) { return progress_report(kStepFormatPhysical, "PROGRESS : Format_Physical = ", p); }
UInt32 DfsFormatProgressFileSystem(UInt32 p) {
    return progress_report(kStepFormatFileSystem, "PROGRESS : Format_FileSystem = ", p);
}
UInt32 DfsFinalizeProgressPadding(UInt32 p) {
    return progress_report(kStepFinalizePadding, "PROGRESS : Finalize_Padding = ", p);
}
UInt32 DfsFinalizeProgressFileSystem(UInt32 p) {
    return progress_report(kStepFinalizeFileSystem, "PROGRESS : Finalize_FileSystem = ", p);
}
UInt32 DfsFinalizeProgressCloseBorder(UInt32 p) {
    return progress_report(kStepFinalizeCloseBorder, "PROGRESS : Finalize_CloseBorder = ", p);
}
UInt32 DfsUnfinalizeProgressUncloseBorder(UInt32 p) {
    return progress_report(kStepUnfinalizeUncloseBorder, "PROGRESS : Unfinalize_UncloseBorder = ", p);
}
UInt32 DfsUnfinalizeProgressFileSystem(UInt32 p) {
    return progress_report(kStepUnfinalizeFileSystem, "PROGRESS : Unfinalize_FileSystem = ", p);
}

// ---- home directory ---------------------------------------------------------------------------

const char* GetEnvValue::GetHomeDir() { return HOME_DIR_STR; }

// An entry of just "HOME=" also returns 0, but it empties the text, whereas a list without the
// entry leaves the text alone.
UInt32 GetEnvValue::SetFromEnv(const char* const* environment) {
    if (environment == nullptr) return 0;
    constexpr size_t kKey = 5;  // "HOME="
    for (const char* const* entry = environment; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "HOME=", kKey) != 0) continue;
        // The limit leaves room for the terminator, so a longer value is cut rather than refused,
        // and the returned length is the cut one.
        size_t length = strnlen(*entry + kKey, sizeof HOME_DIR_STR - 1);
        std::memcpy(HOME_DIR_STR, *entry + kKey, length);
        HOME_DIR_STR[length] = '\0';
        return static_cast<UInt32>(length);
    }
    return 0;
}

// ---- system wrappers --------------------------------------------------------------------------

Int32 dfs_Rand() { return std::rand(); }
// Seeds the C library's generator, which the whole process shares, so other users of rand see the
// effect too.
void dfs_Srand(UInt32 seed) { std::srand(seed); }

UInt32 dfs_GetTimeOfDayMs(UInt32* ms) {
    if (ms == nullptr) return dfs::ER_SYSTEM_CALL;
    // Whole milliseconds are taken first, then the part below a second: 1,234,567,890 ns is 1234
    // ms, which gives 234.
    int64_t now = sys::realtime_ns();
    if (now < 0) return dfs::ER_SYSTEM_CALL;
    *ms = static_cast<UInt32>(now / 1000000 % 1000);
    return 0;
}
