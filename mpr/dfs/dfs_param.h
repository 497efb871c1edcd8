// The DFS library's tunable parameters (sizes and modes of the disc back ends, write
// checks, the debug filter, the mount target), the progress reporters of format, finalise
// and unfinalise, the library's system wrappers and the home directory (the text is
// the console's HOME_DIR_STR, mpr/utils/monitor.h). Parameters are single atomic values:
// start-up and the console write them while the core reads.
#pragma once

#include <atomic>

#include "mpr/utils/mpr_types.h"

struct dfs_FTableRow;

class dfs_Param {
public:
    static constexpr UInt32 kParamItem = 0x101FF00;   // one byte for every read parameter
    static constexpr UInt32 kFilterItem = 0x101EC00;  // the DFS filter switches
    static constexpr UInt32 kBlankCheckNum = 5;

    // The start-up read from the backup store (after the memory manager's set-up).
    static void LoadDefaults();

    // Getters and setters with rules of their own; the plain ones are read and written
    // as members.
    static UInt32 GetDataSectionDefaultSize() { return ff_as_zero(m_dataSectionDefaultSize); }
    static UInt32 GetDataSectionExpandSize() { return ff_as_zero(m_dataSectionExpandSize); }
    static UInt32 GetPaddingAfterVideoSection() { return ff_as_zero(m_paddingAfterVideoSection); }
    static UInt32 GetMDPExpandSize() { return ff_as_zero(m_MDPExpandSize); }
    static void SetMDPDefaultSizeForBDMV_N(UInt32 v) { m_MDPDefaultSizeForBDMV_N = static_cast<UInt8>(v == 0 ? 100 : v); }
    static void SetAvcHdErrorToleranceLevel(UInt32 v) { m_avcHdErrorToleranceLevel = static_cast<UInt8>(v == 0 ? 3 : v); }
    static UInt32 IsDescriptorTagCheck(UInt32 mask) { return (m_descriptorTagCheck & mask) != 0 ? 1 : 0; }
    static void SetDescriptorTagCheck(UInt32 v);
    static void RestoreDescriptorTagCheck() { m_descriptorTagCheck = m_BackUpDescriptorTagCheck.load(); }
    static UInt32 IsCompatibility(UInt32 mask) { return (m_compatibility & mask) != 0 ? 1 : 0; }
    static UInt32 IsEraseAVDP() { return m_eraseAVDP != 0 ? 1 : 0; }
    // Entries 0-3; any other index -1.
    static Int32 GetBlankCheckLsn(UInt32 index) { return index < 4 ? m_blankCheckLsn[index].load() : -1; }
    // Returns the value once and clears it; the setter sets 1 whatever it is given.
    static UInt32 GetRestructTest() { return m_restructTest.exchange(0); }
    static UInt32 SetRestructTest(UInt32 argument) {
        m_restructTest = 1;
        return argument;
    }

    static std::atomic<UInt8> m_dataSectionDefaultSize, m_dataSectionExpandSize, m_paddingAfterVideoSection,
        m_MDPDefaultSize, m_MDPExpandSize, m_MDPDefaultSizeForBDMV_N, m_descriptorTagCheck,
        m_BackUpDescriptorTagCheck, m_compatibility, m_errRetryLevel, m_eraseAVDP, m_monFilter,
        m_avcHdErrorToleranceLevel, m_closeBorderRsvSize, m_writeVerify, m_writeExecCheck,
        m_oncePaddingEccCountForFinalize, m_driveResetMode, m_bDefaultDirCreation, m_restructTest, m_80mmMode,
        m_PrwEmulate, m_nwEmulate, m_dataSectionPaddingMode, m_dfsIfLog;
    static std::atomic<Int32> m_blankCheckLsn[kBlankCheckNum];
    static std::atomic<UInt32> m_debugLogPrintMode;
    // Mount with index 8 tries only this row when it is set.
    static std::atomic<const dfs_FTableRow*> m_ptargetFTable;

private:
    static UInt32 ff_as_zero(UInt8 v) { return v == 0xFF ? 0 : v; }
};

// Progress reporters: each takes a percentage (0-100), traces a change on the DFS
// information line and hands (step, percentage) to the progress service, whose result it
// returns.
UInt32 DfsFormatProgressPhysical(UInt32 percentage);
UInt32 DfsFormatProgressFileSystem(UInt32 percentage);
UInt32 DfsFinalizeProgressPadding(UInt32 percentage);
UInt32 DfsFinalizeProgressFileSystem(UInt32 percentage);
UInt32 DfsFinalizeProgressCloseBorder(UInt32 percentage);
UInt32 DfsUnfinalizeProgressUncloseBorder(UInt32 percentage);
UInt32 DfsUnfinalizeProgressFileSystem(UInt32 percentage);

// The home directory of the media core (the console's HOME_DIR_STR, mpr/utils/monitor.h).
class GetEnvValue {
public:
    static const char* GetHomeDir();
    // From an environment list (name=value texts ending with a null entry): the value of the
    // first entry that begins with "HOME=", at most 255 characters, and its length; 0 and
    // the text as it was without such an entry.
    static UInt32 SetFromEnv(const char* const* environment);
};

// The library's system wrappers.
Int32 dfs_Rand();
void dfs_Srand(UInt32 seed);
// The millisecond part of the current second; 0, or 0xE10000B when the clock fails.
UInt32 dfs_GetTimeOfDayMs(UInt32* ms);
