#include "mpr/etc/etc_mcmd.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/etc/etc_mon_lib.h"
#include "mpr/etc/movie_play_etc.h"
#include "mpr/etc/movie_rec_etc.h"
#include "mpr/utils/clock_lib.h"
#include "platform/bytes/byte_order.h"

bool EtcMcmd::mb_gpsInfoSampleData = false;
UInt32 EtcMcmd::m_gpsInfoRecordInterval = 0;
UInt32 EtcMcmd::m_gpsInfoOverwriteInterval = 0;

namespace etc_mcmd {

constexpr UInt32 kFilterItem = 0x101e300;
const char* const kNotPermitted = "Operation is not permitted now.\r\n";
MonFltTbl s_filters[EtcMonLib::kFilterNum + 1] = {
    {"EVENT", &EtcMonLib::m_filterFlag[EtcMonLib::kEvent]},   {"PEVENT", &EtcMonLib::m_filterFlag[EtcMonLib::kPEvent]},
    {"REVENT", &EtcMonLib::m_filterFlag[EtcMonLib::kREvent]}, {"HMS", &EtcMonLib::m_filterFlag[EtcMonLib::kHms]},
    {"VIDEO", &EtcMonLib::m_filterFlag[EtcMonLib::kVideo]},   {"AUDIO", &EtcMonLib::m_filterFlag[EtcMonLib::kAudio]},
    {"ENTRYID", &EtcMonLib::m_filterFlag[EtcMonLib::kEntryId]}, {"DEBUG", &EtcMonLib::m_filterFlag[EtcMonLib::kDebug]},
    {nullptr, nullptr}};

// The DEBUG keywords and the switch each sets.
struct Keyword {
    const char* word;
    int id;
};
const Keyword kKeywords[] = {{"BASE", 0},   {"MPETC", 1}, {"APETC", 2}, {"MRETC", 3}, {"HMS", 5},   {"RSM", 6},
                             {"ARI", 7},    {"OTHERS", 8}, {"SEQ", 10}, {"GPS", 11},  {"Mark", 12}};
const char* const kIdNames[EtcMonLib::kTraceIdNum] = {"BASETC", "MPETC ", "APETC ", "MRETC ", nullptr, "ETCHMS", "ETCRSM",
                                                      "ETCARI", "OTHERS", "ETCMDV", "SEQEVT", "ETCGPS", "ETCMRK"};

// The stored sample reading and the increments of parameters 1-21 with the step interval.
GPS_ST_RCV_ALL* s_sample = nullptr;
Int32* s_increments = nullptr;  // 22 words

// The receiver-record field of each sample parameter: offset, width (1, 2 or 4), step kind
// (0 add, 1 toggle, 2 status, 3 speed-unit cycle).
struct Param {
    const char* name;
    const char* size;
    const char* text;
    UInt32 offset, width, step;
};
const Param kParams[23] = {
    {nullptr, nullptr, nullptr, 0, 0, 0},
    {"ValidAll", "bool", "0=FALSE / 1=TRUE", 0, 4, 1},
    {"rcv_sts", "enum", "1,2=A   / 0=V", 12, 4, 2},
    {"latitude", "long", "INTEGER(ex.356255720)", 16, 4, 0},
    {"longitude", "long", "INTEGER(ex.1397420600)", 20, 4, 0},
    {"altitude", "long", "INTEGER(ex.3000)", 24, 4, 0},
    {"StampValid", "bool", "0=FALSE / 1=TRUE", 8, 4, 1},
    {"year", "short", "INTEGER(ex.2008)", 174, 2, 0},
    {"month", "char", "INTEGER(ex.06)", 176, 1, 0},
    {"day", "char", "INTEGER(ex.17)", 177, 1, 0},
    {"hour", "char", "INTEGER(ex.19)", 178, 1, 0},
    {"minute", "char", "INTEGER(ex.24)", 179, 1, 0},
    {"second", "short", "INTEGER(ex.37)", 180, 2, 0},
    {"measureMode", "enum", "0=2D    / 1=3D", 28, 4, 1},
    {"dop.numer", "short", "INTEGER(ex.100)", 32, 2, 0},
    {"dop.denom", "short", "INTEGER(ex.100)", 34, 2, 0},
    {"speed_unit", "enum", "0=K     / 1=M / 2=N", 36, 4, 3},
    {"speed.numer", "short", "INTEGER(ex.777)", 40, 2, 0},
    {"speed.denom", "short", "INTEGER(ex.10)", 42, 2, 0},
    {"track_dir", "enum", "0=T     / 1=M", 44, 4, 1},
    {"track.numer", "short", "INTEGER(ex.180)", 48, 2, 0},
    {"track.denom", "short", "INTEGER(ex.360)", 50, 2, 0},
    {"HoldValid", "bool", "0=FALSE / 1=TRUE", 4, 4, 1},
};

UInt32 GetField(const UInt8* r, const Param& p) {
    return p.width == 4 ? ByteOrder_ReadLE32(r + p.offset) : p.width == 2 ? ByteOrder_ReadLE16(r + p.offset) : r[p.offset];
}
void SetField(UInt8* r, const Param& p, UInt32 v) {
    if (p.width == 4) ByteOrder_WriteLE32(r + p.offset, v);
    else if (p.width == 2) ByteOrder_WriteLE16(r + p.offset, v);
    else r[p.offset] = static_cast<UInt8>(v);
}

GPS_ST_RCV_ALL* Sample() {
    if (s_sample != nullptr) return s_sample;
    s_sample = new GPS_ST_RCV_ALL{};
    UInt8* r = s_sample->bytes;
    ByteOrder_WriteLE32(r + 0, 1);    // valid
    ByteOrder_WriteLE32(r + 4, 0);    // holdValid
    ByteOrder_WriteLE32(r + 8, 1);    // utc_valid
    ByteOrder_WriteLE32(r + 12, 1);   // rcv_sts
    ByteOrder_WriteLE32(r + 16, 356255720);
    ByteOrder_WriteLE32(r + 20, 1397420600);
    ByteOrder_WriteLE32(r + 24, 3000);
    ByteOrder_WriteLE32(r + 28, 0);
    ByteOrder_WriteLE16(r + 32, 100);
    ByteOrder_WriteLE16(r + 34, 100);
    ByteOrder_WriteLE32(r + 36, 0);
    ByteOrder_WriteLE16(r + 40, 777);
    ByteOrder_WriteLE16(r + 42, 10);
    ByteOrder_WriteLE32(r + 44, 0);
    ByteOrder_WriteLE16(r + 48, 180);
    ByteOrder_WriteLE16(r + 50, 360);
    return s_sample;
}

Int32* Increments() {
    if (s_increments == nullptr) s_increments = new Int32[EtcMcmd::kSampleParams + 1]();
    return s_increments;
}

bool Is(const char* word, const char* name) { return word != nullptr && strcasecmp(word, name) == 0; }

// A decimal, "0x" hexadecimal or "-" negative decimal value; false for anything else.
bool ParseValue(const char* text, Int32* out) {
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    long long v = 0;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) v = std::strtoll(text + 2, &end, 16);
    else v = std::strtoll(text, &end, 10);
    if (end == nullptr || *end != '\0' || v < -2147483648LL || v > 4294967295LL) return false;
    *out = static_cast<Int32>(v);
    return true;
}
bool ParseDecimal(const char* text, UInt32* out) {
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    unsigned long v = std::strtoul(text, &end, 10);
    if (*end != '\0' || text[0] == '-' || v > 0xFFFFFFFFul) return false;
    *out = static_cast<UInt32>(v);
    return true;
}

void Line(const char* text) { MonLib::PutStr(text); }

void PutAddress(const void* p) {
    if (p == nullptr) {
        Line("Null");
        return;
    }
    Line("0x");
    MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(p)));
}

void PutTwo(UInt32 v) {
    MonLib::PutChar(static_cast<int>('0' + (v / 10) % 10));
    MonLib::PutChar(static_cast<int>('0' + v % 10));
}

void SampleHelp() {
    Line("ETC SET GPS SAMPLE [ON | OFF]\r\n");
    Line("            SAMPLE PARAM <param_no> SET <INTEGER>\r\n");
    Line("            SAMPLE PARAM <param_no> ADD <INTEGER> INTERVAL <INTEGER>\r\n");
    Line("<param_no> : 1 - 21\r\n");
    Line(" no: param       : Size : SetValue\r\n");
    Line("==================================\r\n");
    for (UInt32 n = 1; n <= 21; ++n) {
        char row[96];
        std::snprintf(row, sizeof row, "%3u: %-12s: %-5s: %s\r\n", n, kParams[n].name, kParams[n].size, kParams[n].text);
        Line(row);
    }
}

void GpsHelp() {
    Line("ETC SET GPS INTERVAL <INTEGER>|OFF\r\n");
    Line("            SAMPLE [ON | OFF]\r\n");
    Line("            SAMPLE PARAM <param_no> SET <INTEGER>\r\n");
    Line("            SAMPLE PARAM <param_no> ADD <INTEGER> INTERVAL <INTEGER>\r\n");
    Line("            APIDEBUG <api_name> \r\n");
}

void PrintSwitch(int id) {
    Line("ETC \"DEBUG\" \"");
    Line(kIdNames[id]);
    Line("\"");
    Line(EtcMonLib::m_debugFlag[id] != 0 ? " ON\r\n" : " OFF\r\n");
}

// Whether a recording runs: the manager has an encoder bound.
bool Recording(MovieRecEtc* rec) { return rec != nullptr && rec->GetEncoder() != nullptr; }

int SetGps(long argc, char** argv) {
    MovieRecEtc* rec = MovieRecEtc::GetInstance();
    if (argc >= 2 && Is(argv[1], "INTERVAL")) {
        UInt32 n = 0;
        if (argc == 3 && Is(argv[2], "OFF")) {
            EtcMcmd::m_gpsInfoRecordInterval = 0;
        } else if (argc == 3 && ParseDecimal(argv[2], &n)) {
            EtcMcmd::m_gpsInfoRecordInterval = n;
        } else {
            GpsHelp();
            return 1;
        }
        Line("[GPS] Set GpsInfo Record Interval:");
        MonLib::PutDec(EtcMcmd::m_gpsInfoRecordInterval);
        MonLib::PutCrLf();
        return 1;
    }
    if (argc >= 2 && Is(argv[1], "SAMPLE")) {
        if (argc == 2 || (argc == 3 && Is(argv[2], "ON"))) {
            Sample();
            EtcMcmd::mb_gpsInfoSampleData = true;
            return 1;
        }
        if (argc == 3 && Is(argv[2], "OFF")) {
            EtcMcmd::ClearSample();
            Line("[GPS] Clear Overwrite GpsInfo\r\n");
            return 1;
        }
        UInt32 n = 0;
        Int32 v = 0;
        if (argc >= 6 && Is(argv[2], "PARAM") && ParseDecimal(argv[3], &n) && ParseValue(argv[5], &v)) {
            if (argc == 6 && Is(argv[4], "SET")) {
                if (n < 1 || n > 22) return 1;  // outside the parameters: nothing
                SetField(Sample()->bytes, kParams[n], static_cast<UInt32>(v));
                EtcMcmd::mb_gpsInfoSampleData = true;
                return 1;
            }
            UInt32 interval = 0;
            if (argc == 8 && Is(argv[4], "ADD") && Is(argv[6], "INTERVAL") && ParseDecimal(argv[7], &interval) &&
                n >= 1 && n <= EtcMcmd::kSampleParams) {
                // Only parameters 1-21 have an increment: another number would write past the table.
                Int32* table = Increments();
                table[n - 1] = v;
                table[EtcMcmd::kSampleParams] = static_cast<Int32>(interval);
                return 1;
            }
        }
        SampleHelp();
        return 1;
    }
    if (argc >= 3 && Is(argv[1], "APIDEBUG")) {
        MovieRecAriMgr* ari = rec != nullptr ? rec->GetAriMgr() : nullptr;
        if (ari == nullptr) {
            Line(kNotPermitted);
            return 1;
        }
        PubGps::GpsInfoWithTime* list = nullptr;
        UInt32 count = 0;
        const char* api = argv[2];
        if (Is(api, "CREATE")) {
            ari->CreateGpsInfoTbl();
        } else if (Is(api, "DESTRUCT")) {
            // The writer reads the tables while a movie is recorded: not freed under it.
            if (Recording(rec)) {
                Line(kNotPermitted);
                return 1;
            }
            ari->DestructGpsInfoTbl();
        } else if (Is(api, "START")) {
            ari->StartGpsInfoRecording();
        } else if (Is(api, "SET")) {
            PubGps::GpsInfo info{};
            ari->GetGpsInfo(&info);
            ari->SetGpsInfo(info, 0);
        } else if (Is(api, "GetRecording")) {
            ari->GetCurrentRecordingGpsInfoList(&list, &count);
        } else if (Is(api, "FixAndGet")) {
            ari->FixAndGetGpsInfoList(&list, &count);
        } else if (Is(api, "GetOldest")) {
            ari->GetOldestFixedGpsInfoList(&list, &count);
        } else if (Is(api, "CLEAR")) {
            ari->ClearGpsInfo();
        } else if (Is(api, "FCLEAR")) {
            ari->ForceClearGpsInfo();
        } else {
            Line("ETC SET GPS APIDEBUG <api_name>\r\n");
            Line("CREATE       : CreateGpsInfoTbl()              \r\n");
            Line("DESTRUCT     : DestructGpsInfoTbl()            \r\n");
            Line("START        : StartGpsInfoRecording()         \r\n");
            Line("SET          : SetGpsInfo()                    \r\n");
            Line("GetRecording : GetCurrentRecordingGpsInfoList()\r\n");
            Line("FixAndGet    : FixAndGetGpsInfoList()          \r\n");
            Line("GetOldest    : GetOldestFixedGpsInfoList()     \r\n");
            Line("CLEAR        : ClearGpsInfo()                  \r\n");
            Line("FCLEAR       : ForceClearGpsInfo()             \r\n");
        }
        return 1;
    }
    GpsHelp();
    return 1;
}

void MarkHelp() {
    Line("ETC SET MARK APIDEBUG <api_name> [<INTEGER>]\r\n");
    Line("CREATE       : CreateMarkingInfo()             \r\n");
    Line("DESTRUCT     : DestructMarkingInfo()           \r\n");
    Line("ADD          : AddHighlightMark()              : 1:USER / 2:SYSTEM\r\n");
    Line("START        : StartMarkingInfoRecording()     \r\n");
    Line("FixAndGet    : FixAndGetMarkingInfoList()      \r\n");
    Line("GetOldest    : GetOldestFixedMarkingInfoList() \r\n");
    Line("CLEAR        : ClearMarkingInfo()              \r\n");
    Line("FCLEAR       : ForceClearMarkingInfo()         \r\n");
}

int SetMark(long argc, char** argv) {
    const bool add = argc >= 3 && Is(argv[2], "ADD");
    if (argc < 3 || argc > (add ? 4 : 3)) {
        MarkHelp();
        return 1;
    }
    if (!Is(argv[1], "APIDEBUG")) return 1;
    MovieRecEtc* rec = MovieRecEtc::GetInstance();
    MovieRecOthersMgr* others = rec != nullptr ? rec->GetOthersMgr() : nullptr;
    if (others == nullptr) {
        Line(kNotPermitted);
        return 1;
    }
    PubMarking::MarkingInfo* list = nullptr;
    UInt32 count = 0;
    const char* api = argv[2];
    if (Is(api, "CREATE")) {
        others->CreateMarkingInfo();
    } else if (Is(api, "DESTRUCT")) {
        if (Recording(rec)) {
            Line(kNotPermitted);
            return 1;
        }
        others->DestructMarkingInfo();
    } else if (add) {
        UInt32 factor = 1;
        if (argc == 4 && !ParseDecimal(argv[3], &factor)) factor = 1;
        others->AddHighlightMark(factor);
    } else if (Is(api, "START")) {
        others->StartMarkingInfoRecording();
    } else if (Is(api, "FixAndGet")) {
        others->FixAndGetMarkingInfoList(&list, &count);
    } else if (Is(api, "GetOldest")) {
        others->GetOldestFixedMarkingInfoList(&list, &count);
    } else if (Is(api, "CLEAR")) {
        others->ClearMarkingInfo();
    } else if (Is(api, "FCLEAR")) {
        others->ForceClearMarkingInfo();
    } else {
        MarkHelp();
    }
    return 1;
}

void LoadFilterFlags() {
    UInt8 bits = 0;
    if (BackupLib::GetEepData(kFilterItem, 1, &bits) != 0) bits = 0;
    for (int i = 0; i < EtcMonLib::kFilterNum; ++i) EtcMonLib::m_filterFlag[i] = ((bits >> i) & 1) != 0;
}

}  // namespace etc_mcmd

using namespace etc_mcmd;

const MonCmdTbl EtcMcmd::m_cmdSubTableEtc[] = {
    {"VIEW", &EtcMcmd::View, "ETC, MPHMS [T], MPRSM [T], MPSEQ [T], MPOTHERS [T], APRSM, MRHMS, MPARI [T]"},
    {"DEBUG", &EtcMcmd::Debug, "ALLON | ALLOFF | BASE | MPETC | APETC | MRETC | HMS | RSM | OTHERS | ARI | SEQ  ON | OFF"},
    {"SET", &EtcMcmd::Set, "RECTLIMIT h m s"},
    {"EEP", &EtcMcmd::Eep, ""},
    {nullptr, nullptr, nullptr},
};

void EtcMcmd::Init() {
    MonLib::AddCmd("ETC", &EtcMcmd::Etc, "Etc Test Command");
    MonLib::AddFilterGroup("ETC", s_filters);
    MonLib::SetFilterFlag("ETC", "EVENT", 0);
    MonLib::SetFilterFlag("ETC", "PEVENT", 0);
    MonLib::SetFilterFlag("ETC", "HMS", 0);
    MonLib::SetFilterFlag("ETC", "VIDEO", 1);
    MonLib::SetFilterFlag("ETC", "AUDIO", 1);
    MonLib::SetFilterFlag("ETC", "ENTRYID", 1);
    MonLib::SetFilterFlag("ETC", "DEBUG", 0);
    for (UInt32& d : EtcMonLib::m_debugFlag) d = 0;
    LoadFilterFlags();
    ClearSample();
    m_gpsInfoRecordInterval = 0;
}

int EtcMcmd::Etc(long argc, char** argv) { return MonLib::ExecSubCmd(m_cmdSubTableEtc, argc - 1, argv + 1); }

int EtcMcmd::Eep(long, char**) {
    LoadFilterFlags();
    return 1;
}

int EtcMcmd::View(long argc, char** argv) {
    if (argc < 2) {
        MonLib::PutFewArgs();
        Line("\r\n");
        return 0;
    }
    const char* target = argv[1];
    MoviePlayEtc* play = MoviePlayEtc::GetInstance();
    MovieRecEtc* rec = MovieRecEtc::GetInstance();
    if (Is(target, "ETC")) {
        static const char* const kPlayEvent[] = {"Time Out", "Decoder Un-Displayed -> Displayed", "Decoder Displayed -> Un-displayed",
                                                 "Decoder Change Speed Completed", "Decoder Next Frame Completed",
                                                 "Decoder Stop Completed", "Decoder Steam End", "Decoder V.PI Consumed",
                                                 "Decoder Start Accepted", "Decoder Stop Accepted", "Decoder Destruct",
                                                 "ETC Flush"};
        static const char* const kRecEvent[] = {"Time Out", "Encoder Open Completed", "Encoder Start Completed",
                                                "Encoder Stop Completed", "Encoder Camera Information Updated",
                                                "Encoder Start Accepted", "Encoder Stop Accepted", "Encoder Destruct"};
        Line("*** Etc ***\r\n+ MoviePlayEtc : ");
        PutAddress(play);
        MonLib::PutCrLf();
        if (play != nullptr) {
            for (UInt32 e = 0; e < MoviePlayEtc::kEventNum; ++e) {
                Line("  | Event ");
                MonLib::PutDec(e);
                Line(" : ");
                MonLib::PutDec(play->GetEventCount(e));
                Line(" ( ");
                Line(kPlayEvent[e]);
                Line(" )\r\n");
            }
            Line("  | + V.PI Consumed : ");
            MonLib::PutDec(play->GetVpiConsumedCount());
            Line(" ( after InitVpiSyncInfoTable() )\r\n  | + Decoder     : ");
            PutAddress(play->GetDecoder());
            MonLib::PutCrLf();
        }
        Line("+ MovieRecEtc : ");
        PutAddress(rec);
        MonLib::PutCrLf();
        if (rec != nullptr) {
            for (UInt32 e = 0; e < MovieRecEtc::kEventNum; ++e) {
                Line("  | Event ");
                MonLib::PutDec(e);
                Line(" : ");
                MonLib::PutDec(rec->GetEventCount(e));
                Line(" ( ");
                Line(kRecEvent[e]);
                Line(" )\r\n");
            }
            Line("  | + Rec Limit   : ");
            MonLib::PutDec(rec->GetSeqEvtMgr() != nullptr ? rec->GetSeqEvtMgr()->GetRecLimit() : 0);
            Line(" ( @Frame )\r\n  | + Encoder     : ");
            PutAddress(rec->GetEncoder());
            MonLib::PutCrLf();
            Line("  | + Ari Mgr     : ");
            PutAddress(rec->GetAriMgr());
            Line("\r\n  | + Others Mgr  : ");
            PutAddress(rec->GetOthersMgr());
            MonLib::PutCrLf();
        }
        return 1;
    }
    if (Is(target, "GPS")) {
        MovieRecAriMgr* ari = rec != nullptr ? rec->GetAriMgr() : nullptr;
        if (ari == nullptr) {
            Line(kNotPermitted);
            return 1;
        }
        MovieRecAriMgr::TblStatus st{};
        ari->GetGpsInfoTblStatus(&st);
        Line("[GPS] Print GpsInfo\r\n  GpsInfoTbl\r\n");
        for (UInt32 i = 0; i < 4; ++i) {
            Line(i == 0 ? "    MainTbl status:" : "    SubTbl status:");
            MonLib::PutDec(st.status[i]);
            Line(" Wp:");
            MonLib::PutDec(st.count[i]);
            Line(" LostCnt:");
            MonLib::PutDec(st.lost[i]);
            MonLib::PutCrLf();
        }
        Line("    SubTblPtr:");
        MonLib::PutDec(st.wp);
        MonLib::PutCrLf();
        return 1;
    }
    if (Is(target, "MARK")) {
        MovieRecOthersMgr* others = rec != nullptr ? rec->GetOthersMgr() : nullptr;
        if (others == nullptr) {
            Line(kNotPermitted);
            return 1;
        }
        MovieRecOthersMgr::Status st{};
        others->GetMarkingInfoTblStatus(&st);
        Line("[MARK] Print MarkingInfo\r\n  MarkingInfoTbl\r\n");
        for (UInt32 i = 0; i < 2; ++i) {
            Line("    tbl[ ");
            MonLib::PutDec(i);
            Line(" ].status :");
            MonLib::PutDec(st.status[i]);
            Line(" Wp:");
            MonLib::PutDec(st.count[i]);
            MonLib::PutCrLf();
        }
        Line("    tblPtr:");
        MonLib::PutDec(st.writeIndex);
        MonLib::PutCrLf();
        return 1;
    }
    if (Is(target, "APRSM")) return 1;
    ViewManager(target, argc >= 3 && Is(argv[2], "T"));  // an unknown target shows nothing
    return 1;
}

int EtcMcmd::Debug(long argc, char** argv) {
    if (argc < 2) {
        Line("ETC \"DEBUG\" LIST\r\n");
        for (int id = 0; id < EtcMonLib::kTraceIdNum; ++id) {
            if (kIdNames[id] == nullptr) continue;
            Line("  ");
            Line(kIdNames[id]);
            Line(EtcMonLib::m_debugFlag[id] != 0 ? " ON\r\n" : " OFF\r\n");
        }
        return 1;
    }
    if (argc == 2 && (Is(argv[1], "ALLON") || Is(argv[1], "ALLOFF"))) {
        const UInt32 on = Is(argv[1], "ALLON") ? 1 : 0;
        for (int id = 0; id < EtcMonLib::kTraceIdNum; ++id) {
            if (kIdNames[id] == nullptr) continue;
            EtcMonLib::m_debugFlag[id] = on;
            PrintSwitch(id);
        }
        return 1;
    }
    if (argc == 3 && (Is(argv[2], "ON") || Is(argv[2], "OFF"))) {
        for (const Keyword& k : kKeywords) {
            if (!Is(argv[1], k.word)) continue;
            EtcMonLib::m_debugFlag[k.id] = Is(argv[2], "ON") ? 1 : 0;
            PrintSwitch(k.id);
            return 1;
        }
    }
    Line(": Illegal argument(s).\r\n");
    return 1;
}

int EtcMcmd::Set(long argc, char** argv) {
    if (argc < 2) {
        MonLib::PutFewArgs();
        Line("\r\n");
        return 0;
    }
    if (Is(argv[1], "RECLIMIT")) {
        UInt32 t[3] = {0, 0, 0};
        for (long i = 2; i < argc && i < 5; ++i) {
            if (!ParseDecimal(argv[i], &t[i - 2])) t[i - 2] = 0;
        }
        MovieRecEtc* rec = MovieRecEtc::GetInstance();
        MovieRecSeqEvtMgr* seq = rec != nullptr ? rec->GetSeqEvtMgr() : nullptr;
        if (seq == nullptr) {
            Line(kNotPermitted);
            return 1;
        }
        Line("*** Recording Limit Time ***\r\nSet from ");
        MonLib::PutDec(seq->GetRecLimit());
        Line(" to ");
        MonLib::PutDec(seq->SetRecLimitTime(t[0], t[1], t[2]));
        Line(" ( ");
        PutTwo(t[0]);
        Line(":");
        PutTwo(t[1]);
        Line(":");
        PutTwo(t[2]);
        Line(" )\r\n");
        return 1;
    }
    if (Is(argv[1], "GPS")) return SetGps(argc - 1, argv + 1);
    if (Is(argv[1], "MARK")) return SetMark(argc - 1, argv + 1);
    Line("RECLIMIT    GPS\r\n");
    return 1;
}

// ---- the sample-data tool ---------------------------------------------------------------------

void EtcMcmd::ClearSample() {
    mb_gpsInfoSampleData = false;
    delete s_sample;
    s_sample = nullptr;
    delete[] s_increments;
    s_increments = nullptr;
    m_gpsInfoOverwriteInterval = 0;
}

void EtcMcmd::OverwriteGpsInfo(GPS_ST_RCV_ALL* rcv) {
    if (!mb_gpsInfoSampleData || rcv == nullptr) return;
    if (EtcMonLib::IsDebugOn(11)) {
        EtcMonLib::DebugHead(11, 1);
        MonLib::PutStr("[GPS] Overwrite GpsInfo By SampleData\r\n");
    }
    UInt8* s = Sample()->bytes;
    if (s_increments != nullptr && s_increments[kSampleParams] != 0) {
        if (m_gpsInfoOverwriteInterval < static_cast<UInt32>(s_increments[kSampleParams])) {
            ++m_gpsInfoOverwriteInterval;
        } else {
            m_gpsInfoOverwriteInterval = 0;
            for (UInt32 n = 1; n <= kSampleParams; ++n) {
                const Int32 inc = s_increments[n - 1];
                if (inc == 0) continue;
                const Param& p = kParams[n];
                const UInt32 v = GetField(s, p);
                switch (p.step) {
                case 1: SetField(s, p, v == 0 ? 1 : 0); break;
                case 2: SetField(s, p, v == 0 ? 1 : 0); break;
                case 3: SetField(s, p, v >= 2 ? 0 : v + 1); break;
                default: SetField(s, p, v + static_cast<UInt32>(inc)); break;  // wraps in the field
                }
            }
        }
    }
    UInt8* r = rcv->bytes;
    std::memcpy(r, s, 52);  // valid up to the track
    ClockLib::DateTime now{};
    ClockLib::GetDateTime(&now);
    const UInt32 clock[6] = {now.year, now.month, now.day, now.hour, now.minute, now.second};
    const UInt32 index[6] = {7, 8, 9, 10, 11, 12};
    for (UInt32 k = 0; k < 6; ++k) {
        const Param& p = kParams[index[k]];
        const UInt32 v = GetField(s, p);
        SetField(r, p, v != 0 ? v : clock[k]);
    }
}
