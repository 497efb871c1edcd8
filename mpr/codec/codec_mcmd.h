// "CODEC": the codec's commands on the media core's "MON>" console, for a developer
// bringing the codec up: trace switches, fills and dumps of the shared buffers, the codec
// logs and records, dummy interrupt factors and the imitation switches.
#pragma once

#include "mpr/utils/mon_lib.h"

class CodecMcmd {
public:
    // Registers "CODEC" and starts the codec monitor; once, at the media core's start.
    static void Init();
    static int Codec(long argc, char** argv);

    static int View(long argc, char** argv);
    static int Log(long argc, char** argv);
    static int Dump(long argc, char** argv);
    static int Fill(long argc, char** argv);
    static int Debug(long argc, char** argv);
    static int Imitation(long argc, char** argv);
    static int DummyEvent(long argc, char** argv);
    static int Eep(long argc, char** argv);

    static const MonCmdTbl m_cmdSubTableCodec[];
};
