#include "mpr/filter/copy/entry_id_list_mcmd.h"

#include <cstdio>
#include <string>

#include "mpr/utils/mpr_util_str.h"
#include "mpr/utils/stop_watch.h"

EntryIdList* entryIdList_mcmd::mp_elstInfo[kSlots] = {};
UInt32 entryIdList_mcmd::m_elstNum = 0;
EntryIdList* entryIdList_mcmd::mp_entryIdList = nullptr;
UInt8* entryIdList_mcmd::mp_buffer = nullptr;
MonFltTbl entryIdList_mcmd::m_fltTbl[4] = {{"ERR", EntryIdList::m_monErr.GetEnableFlag()},
                                           {"MSG", EntryIdList::m_monMsg.GetEnableFlag()},
                                           {"DBG", EntryIdList::m_monDbg.GetEnableFlag()},
                                           {nullptr, nullptr}};
const MonCmdTbl entryIdList_mcmd::m_cmdSubTbl[17] = {
    {"ls", &entryIdList_mcmd::Ls, "ELST ls"},
    {"ch", &entryIdList_mcmd::Ch, "ELST ch"},
    {"disp", &entryIdList_mcmd::Disp, "ELST DISP"},
    {"addeid", &entryIdList_mcmd::AddEid, "ADD ENTRY ID LIST"},
    {"getdelid", &entryIdList_mcmd::GetDelId, "GET DEL ENTRY ID"},
    {"getntent", &entryIdList_mcmd::GetNtEnt, "GET NEXT ENTRY INFORMATION"},
    {"getentid", &entryIdList_mcmd::GetEntId, "GET ENTRY INFORMATION(IDX)"},
    {"isseq", &entryIdList_mcmd::IsSeq, "IS SEQUENCE ENTRY ID"},
    {"setrsltinf", &entryIdList_mcmd::SetRsltInf, "SET RESULT INFORMATION"},
    {"cnst", &entryIdList_mcmd::Cnst, "ELST CONSTRUCTOR"},
    {"dest", &entryIdList_mcmd::Dest, "ELST DESTRUCTOR"},
    {"addpath", &entryIdList_mcmd::AddPath, "ELST ADD PATH DATA"},
    {"gpidx", &entryIdList_mcmd::GpIdx, "ELST GET PATH INDEX"},
    {"gpidx2", &entryIdList_mcmd::GpIdx2, "ELST GET PATH INDEX(IDX)"},
    {"getpath", &entryIdList_mcmd::GetPath, "ELST GET PATH DATA"},
    {"getestat", &entryIdList_mcmd::GetEStat, "ELST GET ENTRY STATUS"},
    {nullptr, nullptr, nullptr}};

namespace {

void line(const char* text) {
    MonLib::PutStr(text);
    MonLib::PutCrLf();
}

void value_line(const char* label, UInt32 value) {
    MonLib::PutStr(label);
    MonLib::PutDec(value);
    MonLib::PutStr("]");
    MonLib::PutCrLf();
}

void put_entry(const char* prefix, const EntryIdList::EntryId& id) {
    std::string head = std::string(" ") + prefix;
    value_line((head + ".category = [").c_str(), id.entryType);
    value_line((head + ".groupId = [").c_str(), id.groupId);
    value_line((head + ".contentId = [").c_str(), id.contentId);
}

// The current list, or null with its line.
EntryIdList* current() {
    EntryIdList* list = entryIdList_mcmd::mp_elstInfo[entryIdList_mcmd::m_elstNum];
    if (list == nullptr) line("mp_entryIdList is NULL!!");
    return list;
}

// Enough arguments after the sub-command, or the usage line.
bool enough(long argc, long need, const char* usage) {
    if (argc > need) return true;
    line(usage);
    return false;
}

UInt32 arg(char** argv, int i) { return MprUtil_DecToInt(argv[i]); }

}  // namespace

void entryIdList_mcmd::Init() {
    // The command table outlives a restart of the console, its filter groups do not.
    static bool added = false;
    if (!added) added = MonLib::AddCmd("ELST", &entryIdList_mcmd::Elst, "ELST: ") != 0;
    MonLib::AddFilterGroup("ELST", m_fltTbl);
}

int entryIdList_mcmd::Elst(long argc, char** argv) { return MonLib::ExecSubCmd(m_cmdSubTbl, argc - 1, argv + 1); }

void entryIdList_mcmd::Register(EntryIdList* list) {
    for (UInt32 i = 0; i < kSlots; ++i) {
        if (mp_elstInfo[i] == nullptr) {
            mp_elstInfo[i] = list;
            m_elstNum = i;
            return;
        }
    }
}

void entryIdList_mcmd::Unregister(EntryIdList* list) {
    for (EntryIdList*& slot : mp_elstInfo)
        if (slot == list) slot = nullptr;
}

int entryIdList_mcmd::Ls(long, char**) {
    line(" ID : Cur    :INSTANCE ");
    for (UInt32 i = 0; i < kSlots; ++i) {
        MonLib::PutStr(" ");
        MonLib::PutDec(i);
        MonLib::PutStr("  ");
        MonLib::PutStr(i == m_elstNum ? "  --->  :" : "        :");
        MonLib::PutStr(mp_elstInfo[i] != nullptr ? "   OK    " : "NOTHING  ");
        MonLib::PutCrLf();
    }
    return 1;
}

int entryIdList_mcmd::Ch(long argc, char** argv) {
    if (!enough(argc, 1, "[ELST MCMD]Ch [num]")) return 1;
    const UInt32 n = arg(argv, 1);
    if (n < kSlots && mp_elstInfo[n] != nullptr) {
        m_elstNum = n;
    } else {
        line("[ELST MCMD]Ch Param err");
    }
    return Ls(0, nullptr);
}

int entryIdList_mcmd::Disp(long, char**) {
    EntryIdList* list = current();
    if (list == nullptr) return 1;
    value_line(" entryIdNum = [", list->GetEntryIdNum());
    list->DispEntryIdList();
    return 1;
}

int entryIdList_mcmd::AddEid(long, char**) {
    EntryIdList* list = current();
    if (list == nullptr) return 1;
    MprUtil_StopWatchRecord watch{};
    MprUtil_StopWatchStart(&watch);
    if (list->StartAddEntryId() != 0) return 1;
    for (UInt32 i = 0; i < 9999; ++i) {
        const UInt32 group = i < 100 ? 100 : 100 - i / 100;
        if (list->ExecAddEntryId(EntryIdList::EntryId{1, group, 9999 - i}) != 0) break;
    }
    MprUtil_StopWatchStop(&watch);
    value_line(" ExecAddEntryId = [", MprUtil_StopWatchElapsed(&watch, 1));
    MonLib::PutStr("msec");
    MonLib::PutCrLf();
    MprUtil_StopWatchStart(&watch);
    list->EndAddEntryId(nullptr);
    MprUtil_StopWatchStop(&watch);
    MonLib::PutStr(" EndAddEntryId = [");
    MonLib::PutDec(MprUtil_StopWatchElapsed(&watch, 1));
    line("]msec");
    const EntryIdList::EntryId destination{1, 2, 4};
    MprUtil_StopWatchStart(&watch);
    list->EndAddEntryId(&destination);
    MprUtil_StopWatchStop(&watch);
    MonLib::PutStr(" EndAddEntryId(dst) = [");
    MonLib::PutDec(MprUtil_StopWatchElapsed(&watch, 1));
    line("]msec");
    return 1;
}

int entryIdList_mcmd::GetDelId(long argc, char** argv) {
    if (!enough(argc, 1, "[ELST MCMD]GetDelEntryId [offset]")) return 1;
    EntryIdList* list = current();
    if (list == nullptr) return 1;
    EntryIdList::EntryIdInfo info{};
    if (list->GetDelEntryId(arg(argv, 1), &info) == 0) put_entry("entryId", info.entryId);
    return 1;
}

int entryIdList_mcmd::GetNtEnt(long, char**) {
    EntryIdList* list = current();
    if (list == nullptr) return 1;
    EntryIdList::EntryIdInfo info{};
    const UInt32 rc = list->GetNextEntryInfo(&info);
    if (rc == EntryIdList::ER_INDEX_OUTSIDE) {
        line("mp_entryIdList is EMPTY!!");
    } else if (rc != 0) {
        line("mp_entryIdList is ERROR!!");
    } else {
        put_entry("entryId", info.entryId);
        put_entry("dstEntryId", info.dstEntryId);
    }
    return 1;
}

int entryIdList_mcmd::GetEntId(long argc, char** argv) {
    if (!enough(argc, 1, "[ELST MCMD]GetEntryId [index]")) return 1;
    EntryIdList* list = current();
    if (list == nullptr) return 1;
    EntryIdList::EntryId id{};
    if (list->GetEntryId(arg(argv, 1), &id) == 0) put_entry("entryId", id);
    return 1;
}

int entryIdList_mcmd::IsSeq(long argc, char** argv) {
    if (!enough(argc, 1, "[ELST MCMD]IsSequenceEntryId [offset]")) return 1;
    EntryIdList* list = current();
    if (list == nullptr) return 1;
    line(list->IsSequenceEntryId(arg(argv, 1)) != 0 ? "[ELST MCMD]IsSequenceEntryId TRUE!!"
                                                   : "[ELST MCMD]IsSequenceEntryId FALSE!!");
    return 1;
}

int entryIdList_mcmd::SetRsltInf(long argc, char** argv) {
    if (!enough(argc, 3, "[ELST MCMD]SetResultInfo [num] [result] [delGroupId]")) return 1;
    EntryIdList* list = current();
    if (list == nullptr) return 1;
    list->SetResultInfo(arg(argv, 1), arg(argv, 2) != 0, arg(argv, 3) != 0);
    return 1;
}

int entryIdList_mcmd::Cnst(long argc, char** argv) {
    if (!enough(argc, 5,
                "[ELST MCMD]Constructor [StartPos] [OperationType] [ImageType] [EntryIdTblMaxNum] [PathTblMaxNum]"))
        return 1;
    if (mp_entryIdList != nullptr) {
        line("[ELST MCMD] new err");
        return 1;
    }
    const UInt32 operation = arg(argv, 2);
    EntryIdList::EntryIdListParam param{};
    param.startPos = arg(argv, 1) != 0 ? EntryIdList::START_POS_BACKWARD : EntryIdList::START_POS_FORWARD;
    param.operationType = operation <= EntryIdList::OPERATION_COPY ? operation : EntryIdList::OPERATION_MOVE;
    param.imageType = arg(argv, 3) != 0 ? EntryIdList::IMAGE_STILL : EntryIdList::IMAGE_MOVIE;
    mp_buffer = new UInt8[kBufferSize];
    param.workArea = mp_buffer;
    param.workAreaSize = kBufferSize;
    param.listNum = arg(argv, 4);
    param.pathTblNum = arg(argv, 5);
    mp_entryIdList = new EntryIdList(param);
    return 1;
}

int entryIdList_mcmd::Dest(long, char**) {
    if (mp_entryIdList == nullptr) {
        line("[ELST MCMD] delete err");
        return 1;
    }
    delete mp_entryIdList;
    mp_entryIdList = nullptr;
    delete[] mp_buffer;
    mp_buffer = nullptr;
    return 1;
}

// Each entry's sample paths: three, two from entry 1,002 on, numbered on from
// "/MP_ROOT/101PNV01/M2U00001.MPG".
int entryIdList_mcmd::AddPath(long, char**) {
    EntryIdList* list = current();
    if (list == nullptr) return 1;
    UInt32 number = 1;
    for (UInt32 entry = 0; entry < 9999; ++entry) {
        const UInt32 count = entry < 1002 ? 3 : 2;
        for (UInt32 k = 0; k < count; ++k) {
            char path[EntryIdList::kPathBytes];
            std::snprintf(path, sizeof path, "/MP_ROOT/101PNV01/M2U%05u.MPG", static_cast<unsigned>(number++ % 100000));
            if (list->AddPathData(entry, k == 0, 0, true, path) != 0) return 1;
        }
    }
    return 1;
}

namespace {
void put_run(UInt32 rc, const EntryIdList::PathTblInfo& info) {
    if (rc != 0 && rc != EntryIdList::ER_PATH_NOT_SERIES) return;
    value_line(" pathTblInfo.startIndex = [", info.startIndex);
    value_line(" pathTblInfo.pathNum = [", info.pathNum);
}
}  // namespace

int entryIdList_mcmd::GpIdx(long argc, char** argv) {
    if (!enough(argc, 1, "[ELST MCMD]GetPathIndex [count]")) return 1;
    EntryIdList* list = current();
    if (list == nullptr) return 1;
    EntryIdList::PathTblInfo info{};
    put_run(list->GetPathIndex(arg(argv, 1), &info), info);
    return 1;
}

int entryIdList_mcmd::GpIdx2(long argc, char** argv) {
    if (!enough(argc, 2, "[ELST MCMD]GetPathIndex [index] [count]")) return 1;
    EntryIdList* list = current();
    if (list == nullptr) return 1;
    EntryIdList::PathTblInfo info{};
    put_run(list->GetPathIndex(arg(argv, 1), arg(argv, 2), &info), info);
    return 1;
}

int entryIdList_mcmd::GetPath(long argc, char** argv) {
    if (!enough(argc, 1, "[ELST MCMD]GetPathData [pathTblIdx]")) return 1;
    EntryIdList* list = current();
    if (list == nullptr) return 1;
    char path[EntryIdList::kPathBytes] = {};
    if (list->GetPathData(arg(argv, 1), path) != 0) return 1;
    MonLib::PutStr(" path = [");
    MonLib::PutStr(path);
    line("]");
    return 1;
}

int entryIdList_mcmd::GetEStat(long argc, char** argv) {
    if (!enough(argc, 1, "[ELST MCMD]GetEntryStat [offset]")) return 1;
    EntryIdList* list = current();
    if (list == nullptr) return 1;
    UInt32 stat = 0;
    if (list->GetEntryStat(arg(argv, 1), &stat) == 0) value_line(" tblStat = [", stat);
    return 1;
}
