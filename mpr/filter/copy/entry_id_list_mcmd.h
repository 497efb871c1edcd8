// The "ELST" console of the entry-id lists: the lists alive (six slots, the newest one
// current), their texts, their queries by hand, and a list of the console's own in a
// 3 MiB area for trying them out.
#pragma once

#include "mpr/filter/copy/entry_id_list.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class entryIdList_mcmd {
public:
    static constexpr UInt32 kSlots = 6;
    static constexpr UInt32 kBufferSize = 0x300000;

    // "ELST" and its filter group; at media-core start-up.
    static void Init();
    static int Elst(long argc, char** argv);

    // A list comes and goes: the first free slot, which becomes the current one (none
    // when all six are taken).
    static void Register(EntryIdList* list);
    static void Unregister(EntryIdList* list);

    static int Ls(long argc, char** argv);
    static int Ch(long argc, char** argv);
    static int Disp(long argc, char** argv);
    static int AddEid(long argc, char** argv);
    static int GetDelId(long argc, char** argv);
    static int GetNtEnt(long argc, char** argv);
    static int GetEntId(long argc, char** argv);
    static int IsSeq(long argc, char** argv);
    static int SetRsltInf(long argc, char** argv);
    static int Cnst(long argc, char** argv);
    static int Dest(long argc, char** argv);
    static int AddPath(long argc, char** argv);
    static int GpIdx(long argc, char** argv);
    static int GpIdx2(long argc, char** argv);
    static int GetPath(long argc, char** argv);
    static int GetEStat(long argc, char** argv);

    static EntryIdList* mp_elstInfo[kSlots];
    static UInt32 m_elstNum;
    static EntryIdList* mp_entryIdList;  // the console's own
    static UInt8* mp_buffer;
    static MonFltTbl m_fltTbl[4];
    static const MonCmdTbl m_cmdSubTbl[17];
};
