// The MP4 repair walk: for every MP4 folder the AV index's list of files is compared with the
// file system's, word by word of the two bitmaps, and each difference becomes a removal from
// or an import into the AV index; the AV index flush that the AV-index commands share.
#include <cstring>

#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/cmn/mprsrv_srv.h"
#include "mprsrv/src/tccmd/mprsrv_mpr_wrapper.h"
#include "mprsrv/src/tccmd/tccmd.h"

MprsrvMp4RepairWalk g_stMp4Repair = {};

namespace {

constexpr const char* kRepairFile = "src/tccmd/tccmd_repair.c";
constexpr uint32_t kRepairKindAvi = 3;
constexpr uint32_t kAllContents = 15;
constexpr uint32_t kFlushEvery = 50;

uint32_t repair_outcome(uint32_t number) { return MPRSRV_TCEV_OUT1 + number - 1; }

bool repair_first_call() {
    if (g_mprsrvTc.tcCmdStat != 1) return false;
    g_mprsrvTc.tcCmdStat = 0;
    return true;
}

void walk_restart_folder(MprsrvMp4RepairWalk& walk) {
    walk.wordIndex = 0;
    walk.workIndex = 0;
    walk.workCount = 0;
    walk.flushCounter = 0;
}

uint32_t ExecCmd_CheckCancelRepair(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    if (g_mprsrvTc.ctrlParam.cancelFlag == 1) {
        g_stMp4Repair.stopCode = MPRSRV_MP4_STOP_CANCELLED;
        return repair_outcome(2);
    }
    if (g_mprsrvSaveParam.mediaParam.bIsOpenDataSaved == 1) {
        g_stMp4Repair.stopCode = MPRSRV_MP4_STOP_FAILED;
        return repair_outcome(2);
    }
    return repair_outcome(1);
}

uint32_t ExecCmd_CheckNeedRepairMp4(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    if (std::memcmp(g_stMp4Repair.aviBitmap, g_stMp4Repair.fileBitmap, sizeof g_stMp4Repair.aviBitmap) != 0) {
        g_stMp4Repair.repairNeeded = 1;
        return repair_outcome(1);
    }
    return repair_outcome(2);
}

uint32_t ExecCmd_CheckRepairReadyMp4Loop(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    MprsrvMp4RepairWalk& walk = g_stMp4Repair;
    if (walk.stopCode == 0 && walk.repairNeeded == 0 && walk.folder < MPRSRV_MP4_FOLDER_LAST) {
        ++walk.folder;
        return repair_outcome(2);
    }
    return repair_outcome(1);
}

uint32_t ExecCmd_CreateRepairExecListInArray(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    return mprsrv_Mp4RepairMakeWorkList(g_stMp4Repair) ? repair_outcome(1) : repair_outcome(2);
}

uint32_t ExecCmd_CheckImportOrRemove(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    MprsrvMp4RepairWalk& walk = g_stMp4Repair;
    const MprsrvMp4WorkEntry& entry = walk.work[walk.workIndex % 32];
    walk.file = entry.file;
    return entry.kind == MPRSRV_MP4_WORK_IMPORT ? repair_outcome(2) : repair_outcome(1);
}

uint32_t ExecCmd_CheckContentsCount(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    uint32_t count = 0;
    if (MPRWRAPPER_MprAvi_GetContentsCountByType(g_mprsrvMprCtrlParam.mmgrId, kAllContents, &count) != 0) {
        return repair_outcome(2);
    }
    return mprsrv_Mp4RepairCountAllows(g_stMp4Repair, count) ? repair_outcome(1) : repair_outcome(2);
}

uint32_t ExecCmd_CheckFlushToAvi(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    if (++g_stMp4Repair.flushCounter < kFlushEvery) return repair_outcome(2);
    g_stMp4Repair.flushCounter = 0;
    return repair_outcome(1);
}

uint32_t ExecCmd_CheckEndOfRemoveAndImport(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    return repair_outcome(mprsrv_Mp4RepairNextEntry(g_stMp4Repair));
}

uint32_t ExecCmd_CheckRepairMp4Loop(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    bool saved = g_mprsrvSaveParam.mediaParam.bIsOpenDataSaved != 0;
    return mprsrv_Mp4RepairNextFolder(g_stMp4Repair, saved) ? repair_outcome(2) : repair_outcome(1);
}

uint32_t ExecCmd_Mpr_FlushAVIndexFile(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    uint32_t result = mprsrv_FlushAvIndex(MPRWRAPPER_MprAvi_FlushAVIndexFile, MPRSRV_AVI_FLUSH_LIMIT);
    if (result == 0) return repair_outcome(1);
    mprsrv_TcCmdErrSet(kRepairFile, "ExecCmd_Mpr_FlushAVIndexFile", kRepairKindAvi, result, __LINE__);
    return repair_outcome(2);
}

}  // namespace

bool mprsrv_Mp4RepairMakeWorkList(MprsrvMp4RepairWalk& walk) {
    walk.workIndex = 0;
    walk.workCount = 0;
    while (walk.wordIndex < MPRSRV_MP4_BITMAP_WORDS &&
           walk.aviBitmap[walk.wordIndex] == walk.fileBitmap[walk.wordIndex]) {
        ++walk.wordIndex;
    }
    if (walk.wordIndex >= MPRSRV_MP4_BITMAP_WORDS) return false;
    uint32_t avi = walk.aviBitmap[walk.wordIndex];
    uint32_t file = walk.fileBitmap[walk.wordIndex];
    for (uint32_t bit = 0; bit < 32; ++bit) {
        uint32_t number = walk.wordIndex * 32 + bit;
        if (number > MPRSRV_MP4_FILE_MAX) break;
        bool in_avi = ((avi >> bit) & 1u) != 0;
        bool in_file = ((file >> bit) & 1u) != 0;
        if (walk.removeOnly != 0 && !in_avi) continue;
        if (in_avi && !in_file) {
            walk.work[walk.workCount++] = MprsrvMp4WorkEntry{uint16_t(number), MPRSRV_MP4_WORK_REMOVE};
        } else if (!in_avi && in_file) {
            walk.work[walk.workCount++] = MprsrvMp4WorkEntry{uint16_t(number), MPRSRV_MP4_WORK_IMPORT};
        }
    }
    // Only differences beyond the last file number: nothing to do in this word.
    if (walk.workCount == 0) {
        ++walk.wordIndex;
        return mprsrv_Mp4RepairMakeWorkList(walk);
    }
    return true;
}

bool mprsrv_Mp4RepairCountAllows(MprsrvMp4RepairWalk& walk, uint32_t count) {
    if (count < MPRSRV_AVI_CONTENTS_FULL) return true;
    if (walk.wrapFolder != 0) {
        walk.stopCode = MPRSRV_MP4_STOP_AVI_FULL;
    } else {
        walk.wrapFolder = walk.folder;
        walk.removeOnly = 1;
    }
    return false;
}

uint32_t mprsrv_Mp4RepairNextEntry(MprsrvMp4RepairWalk& walk) {
    if (walk.stopCode == MPRSRV_MP4_STOP_AVI_FULL) return 1;
    ++walk.workIndex;
    while (walk.removeOnly == 1 && walk.workIndex < walk.workCount &&
           walk.work[walk.workIndex].kind == MPRSRV_MP4_WORK_IMPORT) {
        ++walk.workIndex;
    }
    if (walk.workIndex < walk.workCount) return 2;
    walk.workIndex = 0;
    walk.workCount = 0;
    ++walk.wordIndex;
    return 3;
}

bool mprsrv_Mp4RepairNextFolder(MprsrvMp4RepairWalk& walk, bool openDataSaved) {
    bool stopped = walk.stopCode == MPRSRV_MP4_STOP_CANCELLED || walk.stopCode == MPRSRV_MP4_STOP_AVI_FULL;
    if (!openDataSaved && !stopped && walk.folder < MPRSRV_MP4_FOLDER_LAST) {
        if (walk.removeOnly == 0) walk.progress = (walk.folder - 99) * 100 / 900;
        ++walk.folder;
        walk_restart_folder(walk);
        return true;
    }
    mprsrv_Log(2, "  MP4 repair end: stop %u folder %u wrap %u", walk.stopCode, walk.folder, walk.wrapFolder);
    if (!openDataSaved && !stopped && walk.wrapped == 0 && walk.wrapFolder != 0 &&
        walk.folder >= MPRSRV_MP4_FOLDER_LAST) {
        walk.folder = walk.wrapFolder;
        walk_restart_folder(walk);
        walk.removeOnly = 0;
        walk.wrapped = 1;
        return true;
    }
    walk.progress = 100;
    return false;
}

uint32_t mprsrv_FlushAvIndex(MprsrvAviFlushFunc flush, uint32_t limit) {
    if (flush == nullptr) return 1;
    for (uint32_t call = 0; call < limit; ++call) {
        uint32_t done = 0;
        uint32_t result = flush(g_mprsrvMprCtrlParam.mmgrId, &done);
        if (result != 0) return result;
        if (done != 0) return 0;
    }
    mprsrv_Log(0, "  !!!AV index flush not done after %u calls.!!!", limit);
    return 1;
}

void mprsrv_TccmdRepairInit() {
    static const struct {
        const char* name;
        MprsrvTcCmdFunc command;
    } kCommands[] = {
        {"_CHECKCANCELREPAIR", ExecCmd_CheckCancelRepair},
        {"_CHECKNEEDREPAIRMP4", ExecCmd_CheckNeedRepairMp4},
        {"_CHECKREPAIRREADYMP4LOOP", ExecCmd_CheckRepairReadyMp4Loop},
        {"_CREATEREPAIREXECLISTINARRAY", ExecCmd_CreateRepairExecListInArray},
        {"_CHECKIMPORTORREMOVE", ExecCmd_CheckImportOrRemove},
        {"_CHECKCONTENTSCOUNT", ExecCmd_CheckContentsCount},
        {"_CHECKFLUSHTOAVI", ExecCmd_CheckFlushToAvi},
        {"_CHECKENDOFREMOVEANDIMPORT", ExecCmd_CheckEndOfRemoveAndImport},
        {"_CHECKREPAIRMP4LOOP", ExecCmd_CheckRepairMp4Loop},
        {"_MPR_FLUSHAVINDEXFILE", ExecCmd_Mpr_FlushAVIndexFile},
    };
    for (const auto& entry : kCommands) mprsrv_SetTcCmd(entry.name, entry.command);
}
