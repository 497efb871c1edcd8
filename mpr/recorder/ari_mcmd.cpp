#include <cstring>

#include "ifo/framework/ifo_framework.h"
#include "mpr/recorder/ari.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_util_str.h"

namespace ari_mcmd {

ari* Current() { return static_cast<ari*>(InsList::GetCurrentInstance(ari::kListKind)); }

bool Is(const char* word, const char* keyword) { return word != nullptr && MprUtil_StrCaseCmp(word, keyword) == 0; }

void Line(const char* text) {
    MonLib::PutStr(text);
    MonLib::PutCrLf();
}

int Ls(long argc, char** argv) {
    if (argc >= 2 && Is(argv[1], "?")) {
        Line("Print List  : ari ls");
        Line("Change List : ari ls [ListNo]");
        return 1;
    }
    return InsList::LsCommand(ari::kListKind, argc, argv);
}

int Start(long, char**) {
    Line("START ");
    Current()->Start();
    return 1;
}

int Stop(long, char**) {
    Line("STOP ");
    Current()->Stop();
    return 1;
}

int Disp(long argc, char** argv) {
    MonLib::PutStr("DISP ");
    UInt8* flags = Current()->TraceFlags();
    if (argc >= 2 && Is(argv[1], "ON")) {
        Line("ON");
        flags[0] = 1;
        if (argc >= 3 && Is(argv[2], "ALL")) {
            for (int i = 1; i <= 10; ++i) flags[i] = 1;
        } else if (argc >= 3 && argv[2][0] >= '0' && argv[2][0] <= '9') {
            const UInt32 n = MprUtil_DecToInt(argv[2]);
            if (n <= 9) flags[1 + n] = 1;
        }
    } else if (argc >= 2 && Is(argv[1], "OFF")) {
        Line("OFF");
        for (int i = 0; i <= 10; ++i) flags[i] = 0;
    } else {
        Line(flags[0] != 0 ? ": ON" : ": OFF");
    }
    return 1;
}

void CopyId(char out[2], const char* id) {
    out[0] = id[0];
    out[1] = id[0] != '\0' ? id[1] : '\0';
}

int Mnfi(long argc, char** argv) {
    MonLib::PutStr("MNFI ");
    ari* a = Current();
    if (argc < 2) {
        Line("SET <LK|CM|OA|PA|OT|PT|ST> <setting mnfi data>");
        MonLib::PutStr("ARI MNFI ");
        Line("DISP <ON|OFF> <LK|CM|OA|PA|OT|PT|ST>");
        return 1;
    }
    if (Is(argv[1], "SET")) {
        ari::MnfiOverride& o = a->Override();
        if (argc != 4) {
            Line("SET CLEAR");
            o.active = false;
            return 1;
        }
        MonLib::PutStr("SET");
        MonLib::PutStr(argv[2]);
        MonLib::PutStr(" ");
        Line(argv[3]);
        CopyId(o.id, argv[2]);
        std::memset(o.data, 0, sizeof o.data);
        const size_t n = std::strlen(argv[3]);
        std::memcpy(o.data, argv[3], n < sizeof o.data ? n : sizeof o.data);
        o.active = true;
        return 1;
    }
    if (Is(argv[1], "DISP")) {
        ari::MnfiDisplay& d = a->Display();
        if (argc >= 4 && Is(argv[2], "ON")) {
            MonLib::PutStr("ON");
            Line(argv[3]);
            CopyId(d.id, argv[3]);
            if (!d.on) d.counter = 0;
            d.on = true;
        } else if (argc >= 3 && Is(argv[2], "OFF")) {
            Line("OFF");
            d.on = false;
            d.counter = 0;
        } else if (d.on) {
            MonLib::PutStr(": ON ");
            const char id[3] = {d.id[0], d.id[1], '\0'};
            Line(id);
        } else {
            Line(": OFF");
        }
    }
    return 1;
}

int CommMode(long argc, char** argv) {
    MonLib::PutStr("COMM MODO ");
    if (argc == 2 && Is(argv[1], "ON")) {
        Line("ON");
        Current()->SetAriCommDatMode(true, nullptr);
    } else if (argc == 2 && Is(argv[1], "OFF")) {
        Line("OFF");
        Current()->SetAriCommDatMode(false, nullptr);
    } else {
        Line("CommMode <ON> or <OFF>");
    }
    return 1;
}

int Osd(long argc, char** argv) {
    if (argc >= 2) (void)MprUtil_DecToInt(argv[1]);
    return 1;
}

const MonCmdTbl a_cmdSubTabAri[] = {
    {"LS", &Ls, "Print and Change Instance List"},
    {"START", &Start, "Ari Start"},
    {"STOP", &Stop, "Ari Stop"},
    {"DISP", &Disp, "Ari Msg Disp Chg"},
    {"MNFI", &Mnfi, "Ari Mnfi "},
    {"COMMMODE", &CommMode, "Ari Set Comm Mode"},
    {"OSD", &Osd, "Ari Osd "},
    {nullptr, nullptr, nullptr},
};

}  // namespace ari_mcmd

void AriMcmd::Init() {
    MonLib::AddCmd("ARI", &AriMcmd::Ari, "ARI: ");
    if (!InsList::HasInstanceList(ari::kListKind)) InsList::AddInstanceList(ari::kListKind);
}

int AriMcmd::Ari(long argc, char** argv) {
    ari_mcmd::Line("ARI ");
    if (ari_mcmd::Current() == nullptr) {
        ari_mcmd::Line("no exist instance.");
        return 0;
    }
    return MonLib::ExecSubCmd(ari_mcmd::a_cmdSubTabAri, argc - 1, argv + 1);
}
