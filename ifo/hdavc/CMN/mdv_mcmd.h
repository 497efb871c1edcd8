// The console command "MDV" of the movie-metadata objects: sub-commands on the current MDV
// object of the instance registry (list kind 6); "LS" prints the MDV list and moves its
// current mark. Beside it the MDV module's log-filter group "MDV" with its flag "DEBUG".
#pragma once

#include "mpr/utils/mon_lib.h"

class MdvMcmd {
public:
    static constexpr UInt32 kListKind = 6;
    // The MDV module's console start: the command ("MDV Test Command"), the filter group
    // and the instance list (made once). The media core's start calls it.
    static void Init();
    static int Mdv(long argc, char** argv);
    static int Ls(long argc, char** argv);
    static const MonCmdTbl m_cmdSubTableMdv[];
};

class MdvMonLib {
public:
    static int RegisterFilter();
    static bool m_filterFlag;
    static MonFltTbl m_mdvFilter[];
};
