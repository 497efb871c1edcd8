#include "flashbackup/flashinfo/cs_flash_mon.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "avindex/port/avi_port_services.h"
#include "avindex/port/avi_dsc_mon.h"
#include "flashbackup/flashinfo/cs_flash_acsr.h"
#include "flashbackup/flashinfo/cs_print.h"
#include "mpr/utils/mon_lib.h"
#include "platform/bytes/byte_order.h"

CS_FlashAcsr* CS_FlashMon::m_pFlashAcsr[3] = {nullptr, nullptr, nullptr};
CS_FlashDataAcsr* CS_FlashMon::m_pFlashDataAcsr[3] = {nullptr, nullptr, nullptr};
int32_t CS_FlashMon::m_curFlashId = 0;

void CS_FlashMon::SetFlashAcsr(CS_FlashAcsr* acsr, uint32_t backupType) {
    uint32_t slot = backupType <= 1 ? backupType : 2;
    m_pFlashAcsr[slot] = acsr;
    m_pFlashDataAcsr[slot] = acsr != nullptr ? acsr->DataAcsr() : nullptr;
    m_curFlashId = m_pFlashAcsr[0] != nullptr ? 0 : static_cast<int32_t>(slot);
}

void CS_FlashMon::ClearFlashAcsr(uint32_t slot) {
    slot = slot <= 1 ? slot : 2;
    static const uint32_t others[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    m_curFlashId = 0;
    for (uint32_t other : others[slot]) {
        if (m_pFlashAcsr[other] != nullptr) {
            m_curFlashId = static_cast<int32_t>(other);
            break;
        }
    }
    m_pFlashAcsr[slot] = nullptr;
    m_pFlashDataAcsr[slot] = nullptr;
}

const char* CS_FlashMon::GetErrorCodeName(uint32_t code) {
    switch (code) {
    case 0x0000: return "INT_ERCD_OK";
    case 0x0201: return "INT_ERCD_CANCELED";
    case 0x0202: return "INT_ERCD_INVALID_PARAM";
    case 0x0203: return "INT_ERCD_UNINIT";
    case 0x0204: return "INT_ERCD_AREA_FULL";
    case 0x0205: return "INT_ERCD_ID_FULL";
    case 0x0206: return "INT_ERCD_TIMEOUT";
    case 0x0207: return "INT_ERCD_CANNOT_ACCEPT";
    case 0x0208: return "INT_ERCD_SEQUENCE";
    case 0x0209: return "INT_ERCD_MODE";
    case 0x020A: return "INT_ERCD_INTERNAL";
    case 0x020B: return "INT_ERCD_NOT_SUPPORTED";
    case 0x2201: return "INT_ERCD_FATAL";
    case 0x2202: return "INT_ERCD_DATA_BROKEN";
    case 0x2203: return "INT_ERCD_EMPTY_SECTOR";
    default: return "Bat Error Code";
    }
}

// ---- the console ------------------------------------------------------------------------------

namespace {

// An unsigned decimal argument: digits up to the first other character, wrapping at 2^32.
uint32_t dec_arg(const char* s) {
    uint32_t v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) v = v * 10u + static_cast<uint32_t>(*s - '0');
    return v;
}

int usage(const char* text) {
    MonLib::PutCrLf();
    MonLib::PutStr(text);
    MonLib::PutCrLf();
    return 0;
}

void text_line(const char* text) {
    MonLib::PutStr(text);
    MonLib::PutCrLf();
}

void dec_line(const char* label, uint32_t value) {
    MonLib::PutStr(label);
    MonLib::PutDec(value);
    MonLib::PutCrLf();
}

int error_line(const char* operation, uint32_t code) {
    MonLib::PutStr("CS_FlashAcsr");
    MonLib::PutStr(operation);
    MonLib::PutStr(" Error = [");
    MonLib::PutStr(CS_FlashMon::GetErrorCodeName(code));
    MonLib::PutStr("(0x");
    MonLib::PutHex(8, code);
    MonLib::PutStr(")]");
    MonLib::PutCrLf();
    return 0;
}

// The slot of an ID 1-3, or -1 after " Flash ID Error!".
int slot_of(const char* arg) {
    uint32_t id = dec_arg(arg);
    if (id < 1 || id > 3) {
        text_line(" Flash ID Error!");
        return -1;
    }
    return static_cast<int>(id - 1);
}

CS_FlashAcsr* current() { return CS_FlashMon::m_pFlashAcsr[CS_FlashMon::m_curFlashId]; }

int no_acsr() {
    text_line(" There is not the FlashAcsr");
    return 0;
}

int cmd_idchange(long argc, char** argv) {
    if (argc != 2) return usage("csvc flash IDchange [id]");
    int slot = slot_of(argv[1]);
    if (slot < 0) return 0;
    if (CS_FlashMon::m_pFlashDataAcsr[slot] == nullptr) return no_acsr();
    CS_FlashMon::m_curFlashId = slot;
    dec_line("  New Flash ID = ", static_cast<uint32_t>(slot + 1));
    return 1;
}

int cmd_idinfo(long argc, char**) {
    if (argc != 1) return usage("csvc flash ifinfo ");
    static const char* const media[] = {" HDD/FLASH/SSD", " VX-1         ", " VX-2         "};
    csflash::console("\n ID : curFlash:     State : Media         : MarkType         : SalvageInfo  : pFlashAcsr \n");
    for (int slot = 0; slot < 3; ++slot) {
        csflash::console("  %ld :%s", static_cast<long>(slot + 1), slot == CS_FlashMon::m_curFlashId ? "    ---> :" : "         :");
        CS_FlashAcsr* a = CS_FlashMon::m_pFlashAcsr[slot];
        if (a != nullptr) {
            uint32_t salvage = 0, kind = 0;
            a->GetSalvageInfo(&salvage, &kind);
            csflash::console("     exist :%s : %s : %s : %p", media[slot], MarkTypeToStr(kind), SalvageInfoToStr(salvage),
                   static_cast<void*>(a));
        } else {
            csflash::console(" not exist :           :            ----- :        ----- :       NULL");
        }
        csflash::console("\n");
    }
    return 1;
}

int cmd_idadd(long argc, char** argv) {
    if (argc != 2) return usage("csvc flash add [id]");
    int slot = slot_of(argv[1]);
    if (slot < 0) return 0;
    if (CS_FlashMon::m_pFlashAcsr[slot] != nullptr) {
        text_line(" There is already a FlashAcsr");
        return 0;
    }
    void* memory = CS_AviMem::New(sizeof(CS_FlashAcsr), "CS_FlashMon::IdAdd");
    CS_FlashAcsr* a = memory != nullptr ? new (memory) CS_FlashAcsr() : nullptr;
    if (a == nullptr || a->Init(static_cast<uint32_t>(slot)) != 0) {
        dec_line("  New CS_FlashAcsr Create failed !  ID = ", static_cast<uint32_t>(slot + 1));
        return 0;
    }
    dec_line("  New CS_FlashAcsr Create !  ID = ", static_cast<uint32_t>(slot + 1));
    return 1;
}

int cmd_iddelete(long argc, char** argv) {
    if (argc != 2) return usage("csvc flash delete [id]");
    int slot = slot_of(argv[1]);
    if (slot < 0) return 0;
    if (CS_FlashMon::m_pFlashDataAcsr[slot] == nullptr) return no_acsr();
    CS_FlashMon::ClearFlashAcsr(static_cast<uint32_t>(slot));
    dec_line("  CS_FlashAcsr Delete !  ID = ", static_cast<uint32_t>(slot + 1));
    return 1;
}

int cmd_markcnt(long argc, char**) {
    if (argc != 1) return usage("csvc flash markcnt");
    CS_FlashAcsr* a = current();
    if (a == nullptr) return no_acsr();
    uint32_t n = 0;
    uint32_t rc = a->PrintMarkInfoCount(&n);
    if (rc != 0) return error_line("FlashMarkInfoCount", rc);
    dec_line("  MarkCount      ", n);
    return 1;
}

int cmd_markinfo(long argc, char** argv) {
    if (argc != 3) return usage("csvc flash markinfo [cont] [dataflg] ");
    CS_FlashAcsr* a = current();
    if (a == nullptr) return no_acsr();
    MonLib::PutCrLf();
    uint32_t n = 0;
    uint32_t rc = a->PrintMarkInfoList(dec_arg(argv[1]), argv[2][0] != '0', &n);
    return rc != 0 ? error_line("PrintMarkInfoList", rc) : 1;
}

int cmd_getsalvageinfolist(long argc, char**) {
    if (argc != 1) return usage("csvc flash GetSalvageInfoList");
    CS_FlashAcsr* a = current();
    if (a == nullptr) return no_acsr();
    uint32_t salvage = 0, n = 0;
    MarkTypeInfo list[2];
    if (a->GetSalvageInfoList(2, &salvage, &n, list) != 0) return 0;
    csflash::console("\n");
    return 1;
}

int cmd_procmgrinfo(long argc, char**) {
    if (argc != 1) return usage("csvc flash ProcMgrInfo");
    CS_FlashAcsr* a = current();
    if (a == nullptr) return no_acsr();
    csflash::console("\n");
    for (uint32_t p = 0; p < 3; ++p) {
        uint32_t n = 0;
        if (a->GetProcCount(p, &n) != 0) return 0;
        csflash::console("ProcMgr[%ld]\n", static_cast<long>(p));
        csflash::console("    ProcDataCnt = %ld\n", static_cast<long>(n));
        if (n == 0) continue;
        uint32_t kind = 0;
        if (a->GetProcLastMark(p, 0xFFFF, &kind) != 0) return 0;
        csflash::console("    MarkType = %s [0x%x]\n", MarkTypeToStr(kind), kind);
    }
    csflash::console("\n");
    return 1;
}

void print_time(const char* label, const T_LTM& t) {
    csflash::console("%s[%4d] %04d.%02d.%02d %02d:%02d:%02d\n", label, t.timeZone, t.year, t.month, t.day, t.hour, t.minute,
           t.second);
}

void print_bytes(const uint8_t* b, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) csflash::console("%02x", b[i]);
}

void print_difference(const DifferenceInfo& d) {
    csflash::console("     executesDifferenceDubbing:    %s[0x%x]\n", BoolToStr(d.executesDifferenceDubbing),
           d.executesDifferenceDubbing);
    csflash::console("     entryIndex:         %4ld\n", static_cast<long>(d.entryIndex));
    csflash::console("     RecOrder:           0x%08lx%08lx\n", static_cast<unsigned long>(d.RecOrder >> 32),
           static_cast<unsigned long>(d.RecOrder & 0xFFFFFFFFu));
    print_time("     ContentCreateTime:  ", d.ContentCreateTime);
    csflash::console("     duration:           %4ld\n", static_cast<long>(d.duration));
    csflash::console("     isDubbingDivided:   %s[0x%x]\n", BoolToStr(d.isDubbingDivided), d.isDubbingDivided);
    csflash::console("     DubbingStartPoint:  0x");
    for (uint32_t i = 0; i < 64; ++i) {
        if (i != 0 && i % 16 == 0) csflash::console("\n                         0x");
        csflash::console("%02x", d.DubbingStartPoint[i]);
    }
    csflash::console("\n");
}

void print_tcub(const char* title, const LastTCUBInfo& t) {
    csflash::console("%s\n", title);
    csflash::console("     lastFrameTCValid :%d\n", t.lastFrameTCValid);
    uint32_t b[4];
    for (uint32_t i = 0; i < 4; ++i) b[i] = (t.lastFrameTC >> (8 * i)) & 0xFFu;
    csflash::console("     lastFrameTC      :%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld\n",
           static_cast<long>(b[0] & 1), static_cast<long>(b[0] >> 1 & 1), static_cast<long>(b[0] >> 2 & 3),
           static_cast<long>(b[0] >> 4), static_cast<long>(b[1] & 1), static_cast<long>(b[1] >> 1 & 7),
           static_cast<long>(b[1] >> 4), static_cast<long>(b[2] & 1), static_cast<long>(b[2] >> 1 & 7),
           static_cast<long>(b[2] >> 4), static_cast<long>(b[3] & 1), static_cast<long>(b[3] >> 1 & 1),
           static_cast<long>(b[3] >> 2 & 3), static_cast<long>(b[3] >> 4));
    csflash::console("     lastFrameUBValid :%d\n", t.lastFrameUBValid);
    uint32_t n[8];
    for (uint32_t i = 0; i < 4; ++i) {
        uint32_t byte = (t.lastFrameUB >> (8 * i)) & 0xFFu;
        n[2 * i] = byte & 0xFu;
        n[2 * i + 1] = byte >> 4;
    }
    csflash::console("     lastFrameUB      :0x%02lx,0x%02lx,0x%02lx,0x%02lx,0x%02lx,0x%02lx,0x%02lx,0x%02lx\n",
           static_cast<unsigned long>(n[0]), static_cast<unsigned long>(n[1]), static_cast<unsigned long>(n[2]),
           static_cast<unsigned long>(n[3]), static_cast<unsigned long>(n[4]), static_cast<unsigned long>(n[5]),
           static_cast<unsigned long>(n[6]), static_cast<unsigned long>(n[7]));
}

int cmd_flashinfocache(long argc, char**) {
    if (argc != 1) return usage("csvc flash FlashInfoCache");
    CS_FlashAcsr* a = current();
    if (a == nullptr) return no_acsr();
    uint8_t has = 0;
    GRecInfo g{};
    a->GetGRecInfoCache(&has, &g);
    csflash::console("\n   GRecInfo:\n");
    const struct {
        const char* label;
        int32_t value;
    } counts[] = {
        {"avcHdContentCount:", g.avcHdContentCount}, {"m2psContentCount:", g.m2psContentCount},
        {"dcfContentCount:", g.dcfContentCount},   {"mp4Mpeg4ContentCount:", g.mp4Mpeg4ContentCount},
        {"mp4AvcContentCount:", g.mp4AvcContentCount}, {"lmodeContentCount:", g.lmodeContentCount},
        {"avcHdDateCount:", g.avcHdDateCount},    {"m2psDateCount:", g.m2psDateCount},
        {"dcfDateCount:", g.dcfDateCount},      {"mp4Mpeg4DateCount:", g.mp4Mpeg4DateCount},
        {"mp4AvcDateCount:", g.mp4AvcDateCount},   {"lmodeDateCount:", g.lmodeDateCount},
        {"avcHdPlContentCount:", g.avcHdPlContentCount}, {"m2psPlContentCount:", g.m2psPlContentCount},
    };
    for (const auto& c : counts) csflash::console("     %-21s%4ld\n", c.label, static_cast<long>(c.value));
    csflash::console("     aviSizeInfo:         %s[0x%x]\n", AVIndexSizeInfoToStr(g.aviSizeInfo), g.aviSizeInfo);
    csflash::console("     aviReadOnly:         %s[0x%x]\n", BoolToStr(g.aviReadOnly), g.aviReadOnly);
    uint32_t state = 0;
    a->GetAvcHdStateCache(&has, &state);
    csflash::console("   avcHdState:           %s[0x%x]\n", AvcHdStateToStr(state), state);
    uint32_t v[8] = {};
    a->GetAvcHdTvSystemInfoCache(&has, &v[0]);
    a->GetM2psTvSystemInfoCache(&has, &v[1]);
    a->GetAvcHdLoadInfoCache(&has, &v[2]);
    a->GetM2psLoadInfoCache(&has, &v[3]);
    a->GetStillLoadInfoCache(&has, &v[4]);
    a->GetMp4Mpeg4LoadInfoCache(&has, &v[5]);
    a->GetMp4AvcLoadInfoCache(&has, &v[6]);
    a->GetLmodeLoadInfoCache(&has, &v[7]);
    static const char* const words[8] = {"avcHdTvSystem:", "m2psTvSystem:", "avcHdLoadState:",
                                         "m2psLoadState:", "stillLoadState:", "mp4Mpeg4LoadState:",
                                         "mp4AvcLoadState:", "lmodeLoadState:"};
    for (uint32_t i = 0; i < 8; ++i) csflash::console("   %-22s0x%04x\n", words[i], v[i]);
    for (uint32_t n = 0; n < 2; ++n) {
        DifferenceDubbingInfo d{};
        a->GetDifferenceDubbingInfoCache(n, &d);
        csflash::console("   DifferenceDubbingInfo No.%ld:\n", static_cast<long>(n));
        csflash::console("     AviFileId:          0x");
        print_bytes(d.AviFileId, 16);
        csflash::console("\n     [AVCHD DifferenceInfo]\n");
        print_difference(d.avcHdDifferenceInfo);
        csflash::console("     [M2PS DifferenceInfo]\n");
        print_difference(d.m2psDifferenceInfo);
    }
    LastTCUBInfo tc[2]{};
    a->GetAvcHdLastTCUBInfoCache(&has, &tc[0]);
    a->GetM2psLastTCUBInfoCache(&has, &tc[1]);
    csflash::console("   LastTCUBInfo:\n");
    print_tcub("     [AVCHD LastTCUBInfo]", tc[0]);
    print_tcub("     [M2PS LastTCUBInfo]", tc[1]);
    uint8_t id[16] = {};
    a->GetAVIndexFileIdCache(&has, id);
    csflash::console("   AviFileId(Relay)  :   [0x");
    print_bytes(id, 16);
    csflash::console("]\n");
    AviFileBaseInfoModTimeInfo base{};
    a->GetAVIndexFileBaseInfoModTimeInfoCache(&has, &base);
    csflash::console("   AVIndexFile ModTime(BaseInfo):\n");
    csflash::console("     orgPropFileModTime:       0x%08lx\n", static_cast<unsigned long>(base.orgPropFileModTime));
    csflash::console("     bckPropFileModTime:       0x%08lx\n", static_cast<unsigned long>(base.bckPropFileModTime));
    AviFileModTimeInfo mod{};
    a->GetAVIndexFileModTimeInfo(&mod);
    print_time("   orgPropFileModTime:   ", mod.orgPropFileModTime);
    print_time("   bckPropFileModTime:   ", mod.bckPropFileModTime);
    print_time("   thumbPictFileModTime: ", mod.thumbPictFileModTime);
    return 1;
}

// A still taken: started, registered, backed up, with the test values.
uint32_t still_sequence(CS_FlashAcsr* a) {
    static const T_LTM t3 = {540, 2007, 1, 2, 3, 4, 5, 0};
    static const T_LTM t4 = {540, 2007, 11, 22, 33, 44, 55, 0};
    char path[128] = "/DCF/QIRU0001/DCF00001.JPG";
    uint32_t rc = a->MarkDcfContentRecStart(640, 480, &t3, &t4);
    if (rc == 0) rc = a->MarkDcfContentRegisterStart(path);
    if (rc == 0) rc = a->MarkDcfContentRecBackupStart();
    if (rc == 0) rc = a->MarkDcfContentRecBackupEnd();
    return rc;
}

// A count argument: the first character must be above the digit 0 (else " cnt Error!").
bool count_arg(const char* arg, long limit, long* count) {
    if (arg[0] <= '0') {
        MonLib::PutStr(" cnt Error!");
        MonLib::PutCrLf();
        return false;
    }
    *count = dec_arg(arg);
    return *count <= limit;
}

int cmd_adddcfmark(long argc, char** argv) {
    if (argc != 2) return usage("csvc flash Adddcfmark [cnt]");
    long count = 0;
    if (!count_arg(argv[1], 191, &count)) return 0;
    CS_FlashAcsr* a = current();
    if (a == nullptr) return no_acsr();
    for (long i = 0; i < count; ++i) {
        if (still_sequence(a) != 0) return 0;
    }
    return 1;
}

int cmd_addunmountmark(long argc, char** argv) {
    if (argc != 2) return usage("csvc flash AddUnmountmark [cnt]");
    long count = 0;
    if (!count_arg(argv[1], 191, &count)) return 0;
    CS_FlashAcsr* a = current();
    if (a == nullptr) return no_acsr();
    for (long i = 0; i < count; ++i) {
        if (a->MarkUnmount() != 0) return 0;
    }
    return 1;
}

// The test values of the mark test commands.
const T_LTM kMovieCre = {540, 2001, 1, 2, 3, 4, 5, 0};
const T_LTM kMovieMod = {540, 2001, 11, 22, 33, 44, 55, 0};
const TCUBInfo kTestTcub = {1, 0x7791435b, 1, 0x12345678, 1, 0x7791435b, 1, 0x12345678, 1, 0x00300000};

DifferenceDubbingInfo TestDiffInfo() {
    DifferenceDubbingInfo d{};
    for (uint8_t i = 0; i < 16; ++i) d.AviFileId[i] = static_cast<uint8_t>(i + 1);
    DifferenceInfo* parts[2] = {&d.avcHdDifferenceInfo, &d.m2psDifferenceInfo};
    const T_LTM times[2] = {{360, 2019, 1, 29, 11, 22, 33, 0}, {360, 2020, 2, 2, 22, 33, 44, 0}};
    for (uint32_t i = 0; i < 2; ++i) {
        parts[i]->executesDifferenceDubbing = 1;
        parts[i]->entryIndex = i + 1;
        parts[i]->RecOrder = i + 1;
        parts[i]->ContentCreateTime = times[i];
        parts[i]->duration = 100;
        parts[i]->isDubbingDivided = 1;
        for (uint8_t& b : parts[i]->DubbingStartPoint) b = 0x01;
    }
    return d;
}

int print_journal(CS_FlashAcsr* a, uint32_t count = 30, uint8_t details = 0) {
    uint32_t n = 0;
    return a->PrintMarkInfoList(count, details, &n) == 0 ? 1 : 0;
}

// A count that may be 0: its first character the digit 0 or above.
bool zero_count_arg(const char* arg, long limit, long* count) {
    if (arg[0] < '0') {
        MonLib::PutStr(" cnt Error!");
        MonLib::PutCrLf();
        return false;
    }
    *count = dec_arg(arg);
    return *count <= limit;
}

int cmd_dubbingmark(long argc, char** argv) {
    if (argc != 3) return usage("csvc flash Dubbingmark [cnt] (cnt 0-230)");
    long count = 0;
    if (!zero_count_arg(argv[1], 230, &count)) return 0;
    CS_FlashAcsr* a = current();
    if (a == nullptr) return no_acsr();
    uint32_t slot = dec_arg(argv[2]) == 1 ? 1 : 0;
    DifferenceDubbingInfo d = TestDiffInfo();
    if (a->UpdateDifferenceDubbingInfoCache(slot, &d) != 0) return 0;
    if (a->MarkDubbingStart(0, 2) != 0 || a->MarkDubbingContentRegisterStart(0, 2) != 0) return 0;
    for (long i = 0; i < count; ++i) {
        uint32_t type = 0;
        if (a->MarkDubbingBackupStart(false, 0) != 0) return 0;
        d.avcHdDifferenceInfo.RecOrder += 1;
        if (a->UpdateDifferenceDubbingInfoCache(slot, &d) != 0 || a->MarkDubbingBackupEnd() != 0) return 0;
        if (a->GetContentDubbingIdleMarkInfo(&type) != 0 || a->MarkDubbingContentRegisterStart(0, 2) != 0) return 0;
    }
    uint8_t last = 0;
    uint32_t type = 0;
    if (a->MarkDubbingBackupStart(true, 0) != 0 || a->GetDubbingBackupStartMarkInfo(&last, &type) != 0) return 0;
    if (a->MarkDubbingBackupEnd() != 0) return 0;
    return print_journal(a);
}

int cmd_diffdubbingmark(long argc, char** /*argv*/) {
    if (argc != 1) return usage("csvc flash DiffDubbingmark");
    CS_FlashAcsr* a = current();
    if (a == nullptr) return no_acsr();
    if (a->MarkDifferenceDubbingInfoUpdate() != 0) return 0;
    return print_journal(a);
}

int cmd_cleardubbinginfo(long argc, char** argv) {
    if (argc != 2) return usage("csvc flash ClearDubbingInfo");
    CS_FlashAcsr* a = current();
    if (a == nullptr) return no_acsr();
    uint32_t slot = dec_arg(argv[1]) == 1 ? 1 : 0;
    DifferenceDubbingInfo d = TestDiffInfo();
    if (a->UpdateDifferenceDubbingInfoCache(slot, &d) != 0 || a->MarkDifferenceDubbingInfoUpdate() != 0) return 0;
    if (print_journal(a, 1, 1) == 0) return 0;
    for (uint32_t part = 0; part < 2; ++part) {
        if (a->ClearDifferenceDubbingInfoCache(slot, part) != 0 || a->MarkDifferenceDubbingInfoUpdate() != 0) return 0;
        if (print_journal(a, 1, 1) == 0) return 0;
    }
    return 1;
}

int cmd_dscregmarktest(long argc, char** argv) {
    if (argc != 2) return usage("avi flash FlashDscRegMarkTest");
    long count = 0;
    if (!zero_count_arg(argv[1], 0x7fffffff, &count)) return 0;
    CS_FlashAcsr* a = current();
    if (a == nullptr) return no_acsr();
    for (long i = 0; i < count; ++i) {
        if (a->MarkAVIndexFileContentRegStart() != 0) {
            MonLib::PutStr(" MarkAVIndexFileContentRegStart Error!");
            MonLib::PutCrLf();
            return 0;
        }
        if (a->MarkAVIndexFileContentRegBackupStart() != 0) {
            MonLib::PutStr(" MarkAVIndexFileContentRegBackupStart Error!");
            MonLib::PutCrLf();
            return 0;
        }
    }
    if (a->MarkAVIndexFileContentRegBackupEnd() != 0) {
        MonLib::PutStr(" MarkAVIndexFileContentRegBackupEnd Error!");
        MonLib::PutCrLf();
        return 0;
    }
    return 1;
}

int cmd_avchddualmark(long argc, char** argv) {
    if (argc != 2) return usage("csvc flash AvcHdDualmark [cnt] (cnt 1-173)");
    long count = 0;
    if (!count_arg(argv[1], 173, &count)) return 0;
    CS_FlashAcsr* a = current();
    if (a == nullptr) return no_acsr();
    if (a->MarkAvcHdContentRecStart(0, 0, 0, 2, 0, 6, 1, 2, 3, 1) != 0) return 0;
    if (a->MarkAvcHdContentRegisterStart(0, 1, 11, 1, &kMovieCre, &kMovieMod, 0xD1D1D1D1, 0xD1D1D1D1D1D1D1D1ull, 0,
                                         &kTestTcub) != 0) {
        return 0;
    }
    if (a->MarkAvcHdContentRecBackupStart(0) != 0) return 0;
    for (long i = 0; i < count; ++i) {
        if (still_sequence(a) != 0) return 0;
        if (print_journal(a) == 0) return 0;
    }
    if (a->MarkAvcHdContentRecBackupEnd(0) != 0) return 0;
    return print_journal(a);
}

const char kMoviePath[] = "/M2PS/QIRU0001/M2PS0001.MPG";

uint32_t recorded(CS_FlashAcsr* a, uint32_t proc, uint64_t pts) {
    return a->MarkM2psAutoDivideContentRecorded(proc, kMoviePath, &kMovieCre, &kMovieMod, 0xD1D1D1D1, pts, 0,
                                                &kTestTcub);
}
uint32_t m2ps_rec(CS_FlashAcsr* a, uint32_t proc) { return a->MarkM2psContentRecStart(proc, 0, 1, 0, 0, 6, 0, 2, 3, 1); }
uint32_t avchd_rec(CS_FlashAcsr* a, uint32_t proc) {
    return a->MarkAvcHdContentRecStart(proc, 0, 0, 2, 0, 6, 1, 2, 3, 1);
}

int cmd_m2psdualmark(long argc, char** argv) {
    if (argc != 2) return usage("csvc flash M2psDualmark [cnt] (cnt 1-173)");
    long count = 0;
    if (!count_arg(argv[1], 173, &count)) return 0;
    CS_FlashAcsr* a = current();
    if (a == nullptr) return no_acsr();
    if (m2ps_rec(a, 0) != 0 || recorded(a, 0, 0xFFFFFFFFFFFFFFFFull) != 0 || recorded(a, 0, 0xD1D1D1D1D1D1D1D1ull) != 0) {
        return 0;
    }
    for (long i = 0; i < count; ++i) {
        if (still_sequence(a) != 0) return 0;
        if (print_journal(a) == 0) return 0;
    }
    if (a->MarkM2psAutoDivideContentRegisterStart(0) != 0 || a->MarkM2psContentRecBackupStart(0) != 0) return 0;
    if (a->MarkM2psContentRecBackupEnd(0) != 0) return 0;
    return print_journal(a);
}

int cmd_avchddischargemark(long argc, char** /*argv*/) {
    if (argc != 1) return usage("csvc flash AvcHddischargemark");
    CS_FlashAcsr* a = current();
    if (a == nullptr) return no_acsr();
    uint32_t w[8];
    uint8_t xv = 0;
    if (avchd_rec(a, 0) != 0 || avchd_rec(a, 1) != 0) return 0;
    if (a->GetAvcHdContentRecStartMarkInfo(1, &w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6], &w[7], &xv) != 0) return 0;
    if (a->MarkAvcHdContentRegisterStart(0, 1, 11, 1, &kMovieCre, &kMovieMod, 0xD1D1D1D1, 0xD1D1D1D1D1D1D1D1ull, 0,
                                         &kTestTcub) != 0) {
        return 0;
    }
    if (a->MarkAvcHdContentRecBackupStart(0) != 0 || a->MarkAvcHdContentRecBackupEnd(0) != 0) return 0;
    if (a->MarkAvcHdContentRegisterStart(1, 1, 11, 1, &kMovieCre, &kMovieMod, 0xF1F1F1F1, 0xF1F1F1F1F1F1F1F1ull, 0,
                                         &kTestTcub) != 0) {
        return 0;
    }
    T_LTM cre{}, mod{};
    uint32_t duration = 0;
    uint64_t pts = 0;
    uint8_t seamless = 0;
    if (a->GetAvcHdContentRegisterStartMarkInfo(1, &w[0], &w[1], &w[2], &cre, &mod, &duration, &pts, &seamless) != 0) {
        return 0;
    }
    if (a->MarkAvcHdContentRecBackupStart(1) != 0 || a->MarkAvcHdContentRecBackupEnd(1) != 0) return 0;
    return print_journal(a);
}

int cmd_m2psdischargemark(long argc, char** /*argv*/) {
    if (argc != 1) return usage("csvc flash M2psdischargemark");
    CS_FlashAcsr* a = current();
    if (a == nullptr) return no_acsr();
    uint32_t w[8];
    uint8_t xv = 0;
    const uint64_t d1 = 0xD1D1D1D1D1D1D1D1ull;
    if (m2ps_rec(a, 0) != 0 || recorded(a, 0, 0x1111111111111111ull) != 0 || recorded(a, 0, d1) != 0) return 0;
    if (m2ps_rec(a, 1) != 0) return 0;
    if (a->GetM2psContentRecStartMarkInfo(1, &w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6], &w[7], &xv) != 0) return 0;
    if (recorded(a, 0, d1) != 0 || recorded(a, 0, d1) != 0) return 0;
    if (a->MarkM2psAutoDivideContentRegisterStart(0) != 0 || a->MarkM2psContentRecBackupStart(0) != 0) return 0;
    if (a->MarkM2psContentRecBackupEnd(0) != 0 || recorded(a, 1, d1) != 0) return 0;
    char path[256];
    uint32_t length = 0, duration = 0;
    T_LTM cre{}, mod{};
    uint64_t pts = 0;
    uint8_t seamless = 0;
    if (a->GetM2psAutoDivideContentRecordedMarkInfo(1, 0, sizeof path, &length, path, &cre, &mod, &duration, &pts,
                                                    &seamless) != 0) {
        return 0;
    }
    if (recorded(a, 1, d1) != 0) return 0;
    if (a->MarkM2psAutoDivideContentRegisterStart(1) != 0 || a->MarkM2psContentRecBackupStart(1) != 0) return 0;
    uint8_t recFlag = 0;
    uint32_t contType = 0, recProc = 0;
    if (a->GetBackupStartMarkInfo(&recFlag, &contType, &recProc) != 0 || a->MarkM2psContentRecBackupEnd(1) != 0) {
        return 0;
    }
    return print_journal(a);
}

// ---- the sector store commands -----------------------------------------------------------------

constexpr uint32_t kMaxReadLength = 524288;

CS_FlashDataAcsr* data_acsr() {
    CS_FlashDataAcsr* d = CS_FlashMon::m_pFlashDataAcsr[CS_FlashMon::m_curFlashId];
    if (d == nullptr) text_line("m_pFlashDataAcsr NULL Error!!! ");
    return d;
}

uint32_t file_type() { return 0x80u + static_cast<uint32_t>(CS_FlashMon::m_curFlashId <= 1 ? CS_FlashMon::m_curFlashId : 2); }

// The handle argument at argv[at] when given, else the open one; 0 when there is none.
uint32_t handle_arg(CS_FlashDataAcsr* d, long argc, char** argv, long at) {
    return argc > at ? dec_arg(argv[at]) : d->FileHandle();
}

int done(const char* text) {
    text_line(text);
    return 1;
}

int cmd_create(long, char**) {
    CS_FlashDataAcsr* d = data_acsr();
    if (d == nullptr) return 0;
    uint32_t handle = 0;
    uint16_t id = 0;
    uint32_t rc = d->CreateSector(file_type(), &handle, &id);
    dec_line("  FileHandle       ", handle);
    if (handle == 0) text_line("  CreateSector FileHandle Get Error!!! ");
    if (rc != 0) return error_line("FileCreate", rc);
    dec_line("  p_createId       ", id);
    return done("FileCreate Completed");
}

int cmd_open(long, char**) {
    CS_FlashDataAcsr* d = data_acsr();
    if (d == nullptr) return 0;
    uint32_t handle = 0;
    uint32_t rc = d->OpenSector(file_type(), &handle);
    dec_line("  FileHandle       ", handle);
    if (handle == 0) text_line("  CreateSector FileHandle Get Error!!! ");
    if (rc != 0) return error_line("FileOpen", rc);
    return done("FileOpen Completed");
}

int cmd_delete(long, char**) {
    CS_FlashDataAcsr* d = data_acsr();
    if (d == nullptr) return 0;
    uint32_t rc = d->DeleteSector(file_type());
    return rc != 0 ? error_line("FileDelete", rc) : done("FileDelete Completed");
}

int cmd_end(long, char**) {
    CS_FlashDataAcsr* d = data_acsr();
    if (d == nullptr) return 0;
    if (d->FileHandle() == 0) {
        MonLib::PutCrLf();
        csflash::console("\nBad Handle\n");
        return 0;
    }
    uint32_t rc = d->CloseSector(d->FileHandle());
    if (rc == 0) rc = d->DeleteSector(file_type());
    return rc != 0 ? error_line("FileEnd", rc) : done("FileEnd Completed");
}

// The commands that take only an optional handle.
struct HandleCommand {
    const char* name;
    const char* usage;
    const char* label;
};

const HandleCommand kClose = {"CLOSE", "csvc flash Close <Handle>", "FileClose"};
const HandleCommand kSecInfo = {"GetSecInfo", "csvc flash GetSecInfo <Handle>", "FlashGetSectorInfo"};
const HandleCommand kSts = {"GetSts", "csvc flash GetSts <Handle>", "FlashGetStatus"};
const HandleCommand kSecLen = {"GetSecLen", "csvc flash GetSecLen <Handle>", "FlashGetSectorLength"};
const HandleCommand kToVal = {"ChgSectoVal", "csvc flash ChgSectoVal <Handle>", "FlashChangeSectorToValid"};
const HandleCommand kReloReady = {"ChgSecReloReady", "csvc flash ChgSecReloReady <Handle>",
                                  "FlashChangeSectorRelocateReady"};
const HandleCommand kReloComp = {"ChgSecReloComp", "csvc flash ChgSecReloComp <Handle>",
                                 "FlashChangeSectorRelocateComp"};
const HandleCommand kSecSts = {"ChgSecSts", "csvc flash ChgSecSts <Handle>", "FlashChangeSectorStatus"};

int run_handle_command(const HandleCommand& c, long argc, char** argv) {
    CS_FlashDataAcsr* d = data_acsr();
    if (d == nullptr) return 0;
    if (argc > 2) return usage(c.usage);
    uint32_t h = handle_arg(d, argc, argv, 1);
    if (h == 0) return usage(c.usage);
    uint32_t rc = 0;
    uint16_t status = 0;
    uint32_t length = 0;
    FlashSectorInfo info{};
    if (&c == &kClose) rc = d->CloseSector(h);
    else if (&c == &kSecInfo) rc = d->GetSectorInfo(h, &info);
    else if (&c == &kSts) rc = d->GetStatus(h, &status);
    else if (&c == &kSecLen) rc = d->GetSectorLength(h, &length);
    else if (&c == &kToVal) rc = d->ChangeSectorToValid(h);
    else if (&c == &kReloReady) rc = d->ChangeSectorRelocateReady(h);
    else if (&c == &kReloComp) rc = d->ChangeSectorRelocateComp(h);
    else rc = d->ChangeSectorStatus(h, &status);
    if (rc != 0) return error_line(c.label, rc);
    MonLib::PutStr(c.label);
    text_line(" Completed");
    if (&c == &kSecInfo) {
        dec_line("  FBS_INFO->us_SectorName       ", info.fileId);
        dec_line("  FBS_INFO->us_SectorStatus     ", info.status);
        dec_line("  FBS_INFO->us_ValidDataSize    ", info.validDataSize);
        dec_line("  FBS_INFO->us_FreeDataSize     ", info.freeDataSize);
        dec_line("  FBS_INFO->us_CurrentSeekPoint ", info.currentSeekPoint);
        dec_line("  FBS_INFO->WriteErrorFlag      ", info.writeErrorFlag);
    } else if (&c == &kSts) {
        dec_line("  filestatus      ", status);
    } else if (&c == &kSecLen) {
        dec_line("  filelength      ", length);
    } else if (&c == &kSecSts) {
        dec_line("  filestatus       ", status);
    }
    return 1;
}

int cmd_close(long argc, char** argv) { return run_handle_command(kClose, argc, argv); }
int cmd_getsecinfo(long argc, char** argv) { return run_handle_command(kSecInfo, argc, argv); }
int cmd_getsts(long argc, char** argv) { return run_handle_command(kSts, argc, argv); }
int cmd_getseclen(long argc, char** argv) { return run_handle_command(kSecLen, argc, argv); }
int cmd_chgsectoval(long argc, char** argv) { return run_handle_command(kToVal, argc, argv); }
int cmd_chgsecreloready(long argc, char** argv) { return run_handle_command(kReloReady, argc, argv); }
int cmd_chgsecrelocomp(long argc, char** argv) { return run_handle_command(kReloComp, argc, argv); }
int cmd_chgsecsts(long argc, char** argv) { return run_handle_command(kSecSts, argc, argv); }

int cmd_setwp(long argc, char** argv) {
    CS_FlashDataAcsr* d = data_acsr();
    if (d == nullptr) return 0;
    static const char kUsage[] = "csvc flash SetWP [WP] <Handle>  ";
    if (argc < 2 || argc > 3) return usage(kUsage);
    uint32_t h = handle_arg(d, argc, argv, 2);
    if (h == 0) return usage(kUsage);
    uint32_t rc = d->SetWritePoint(h, dec_arg(argv[1]));
    return rc != 0 ? error_line("FlashSetWritePoint", rc) : done("FlashSetWritePoint Completed");
}

int cmd_setrp(long argc, char** argv) {
    CS_FlashDataAcsr* d = data_acsr();
    if (d == nullptr) return 0;
    static const char kUsage[] = "csvc flash SetRP [offset] <Handle> ";
    if (argc < 2 || argc > 3) return usage(kUsage);
    uint32_t h = handle_arg(d, argc, argv, 2);
    if (h == 0) return usage(kUsage);
    uint32_t rc = d->ChangeSeekPoint(h, 0, static_cast<int32_t>(dec_arg(argv[1])));
    return rc != 0 ? error_line("FlashChangeSeekPoint", rc) : done("FlashChangeSeekPoint Completed");
}

int cmd_read(long argc, char** argv) {
    CS_FlashDataAcsr* d = data_acsr();
    if (d == nullptr) return 0;
    static const char kUsage[] = "csvc flash Read [LENGTH] <HANDLE> ";
    if (argc > 3) return usage(kUsage);
    uint32_t length = argc > 1 ? dec_arg(argv[1]) : 12;
    uint32_t h = argc > 2 ? dec_arg(argv[2]) : d->FileHandle();
    if (argc <= 2 && h == 0) return usage(kUsage);
    if (length > kMaxReadLength) return usage("LENGTH Error LENGTH > 524288 ");
    std::vector<uint8_t> buffer(length);
    uint32_t got = 0;
    uint32_t rc = d->ReadSector(h, length, buffer.data(), &got);
    if (rc != 0) return error_line("FlashRead", rc);
    text_line("FlashRead Completed");
    dec_line("  resultLength       ", got);
    for (uint32_t i = 0; i < got && i < length; ++i) csflash::console("  ReadBuffer[%ld]-> %d\n", static_cast<long>(i), buffer[i]);
    return 1;
}

bool open_handle(CS_FlashDataAcsr* d, const char* message) {
    if (d->FileHandle() != 0) return true;
    text_line(message);
    return false;
}

int cmd_readdata(long argc, char** argv) {
    CS_FlashDataAcsr* d = data_acsr();
    if (d == nullptr) return 0;
    if (argc != 3) return usage("csvc flash ReadData [offset] [size] ");
    if (!open_handle(d, " FileHandle Error!  ")) return 0;
    uint32_t offset = dec_arg(argv[1]), size = dec_arg(argv[2]);
    if (size > kMaxReadLength) return usage("offset size Error [offset]or[size] > FileSize ");
    std::vector<uint8_t> buffer(size);
    uint32_t rc = d->ReadData(offset, size, buffer.data());
    if (rc != 0) return error_line("ReadData", rc);
    text_line("ReadData Completed");
    for (uint32_t i = 0; i < size; ++i) csflash::console("  ReadDataBuffer[%ld]-> %d\n", static_cast<long>(i), buffer[i]);
    return 1;
}

void hex_dump(const uint8_t* b, uint32_t size) {
    text_line("ReadData Completed");
    csflash::console("\nDUMP DATA\n");
    csflash::console("       1  2  3  4  5  6  7  8\n");
    if (size <= 8) {
        csflash::console(" 01 : ");
        for (uint32_t i = 0; i < size; ++i) csflash::console("%02x ", b[i]);
    } else {
        long line = 1;
        uint32_t i = 0;
        for (; i + 8 <= size; i += 8, ++line) {
            csflash::console(" %02ld : ", line);
            for (uint32_t k = 0; k < 8; ++k) csflash::console("%02x ", b[i + k]);
            csflash::console("\n");
        }
        csflash::console(" %02ld : ", line);
        for (; i < size; ++i) csflash::console("%02x ", b[i]);
    }
    csflash::console("\n");
}

// "dump", "seekread" and "seekreadc": offset and size, an open handle, a dump of what came back.
int read_and_dump(long argc, char** argv, const char* usageText, int how) {
    CS_FlashDataAcsr* d = data_acsr();
    if (d == nullptr) return 0;
    if (argc != 3) return usage(usageText);
    if (!open_handle(d, " FileHandle Error!")) return 0;
    uint32_t offset = dec_arg(argv[1]), size = dec_arg(argv[2]);
    if (offset > kMaxReadLength || size > kMaxReadLength) {
        return usage("offset size Error [offset]or[size] > FileSize ");
    }
    std::vector<uint8_t> buffer(size);
    uint32_t got = 0, rc = 0;
    if (how == 0) {
        rc = d->ChangeSeekPoint(d->FileHandle(), 0, static_cast<int32_t>(offset));
        if (rc != 0) return error_line("FlashChangeSeekPoint", rc);
        rc = d->ReadSector(d->FileHandle(), size, buffer.data(), &got);
    } else if (how == 1) {
        rc = d->SeekReadsector(0, offset, size, buffer.data(), &got);
    } else {
        rc = d->SeekReadsectorCheckSum(0, offset, size, buffer.data(), &got);
    }
    if (rc != 0) return error_line("ReadData", rc);
    hex_dump(buffer.data(), size);
    return 1;
}

int cmd_dump(long argc, char** argv) { return read_and_dump(argc, argv, "csvc flash dump [offset] [size] ", 0); }
int cmd_seekread(long argc, char** argv) {
    return read_and_dump(argc, argv, "csvc flash seekread [offset] [size] ", 1);
}
int cmd_seekreadc(long argc, char** argv) {
    return read_and_dump(argc, argv, "csvc flash seekreadc [offset] [size] ", 2);
}

// A text of hexadecimal digit pairs into bytes; false after its message.
bool hex_data(const char* text, uint32_t minLength, const char* shortText, const char* countLabel,
              std::vector<uint8_t>* bytes) {
    size_t length = std::strlen(text);
    if (length > 1025) return usage(" Length Error [Length > 512]") != 0;
    if (length < minLength) return usage(shortText) != 0;
    dec_line(countLabel, static_cast<uint32_t>(length / 2));
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < length; ++i) {
        if (digit(text[i]) < 0) return usage(" Data include BadChar") != 0;
    }
    bytes->clear();
    for (size_t i = 0; i + 1 < length; i += 2) {
        bytes->push_back(static_cast<uint8_t>(digit(text[i]) << 4 | digit(text[i + 1])));
    }
    for (size_t i = 0; i < bytes->size(); ++i) csflash::console("  writebuffer[%ld] %x\n", static_cast<long>(i), (*bytes)[i]);
    return true;
}

int cmd_write(long argc, char** argv) {
    CS_FlashDataAcsr* d = data_acsr();
    if (d == nullptr) return 0;
    static const char kUsage[] =
        "csvc flash FlashWrite [Data] <Handle> : exam [Data]=1234 writeFlash[0]0x12,[1]0x34 ";
    if (argc < 2 || argc > 3) return usage(kUsage);
    uint32_t h = handle_arg(d, argc, argv, 2);
    if (h == 0) return usage(kUsage);
    std::vector<uint8_t> bytes;
    if (!hex_data(argv[1], 2, " Length Error [Length < 2]", "  Length       ", &bytes)) return 0;
    uint32_t written = 0, start = 0;
    uint32_t rc = d->AddSectorData(h, static_cast<uint32_t>(bytes.size()), bytes.data(), &written, &start, 0);
    if (rc != 0) return error_line("FlashWrite", rc);
    text_line("FlashWrite Completed");
    dec_line("  resultLength       ", written);
    dec_line("  startPoint      ", start);
    return 1;
}

int cmd_writedata(long argc, char** argv) {
    CS_FlashDataAcsr* d = data_acsr();
    if (d == nullptr) return 0;
    if (argc < 2 || argc > 3) {
        return usage("csvc flash writedata [Data] <flg> : exam [Data]=1234 writeFlash[0]0x12,[1]0x34 ");
    }
    std::vector<uint8_t> bytes;
    if (!hex_data(argv[1], 2, " Length Error [Length < 1]", "  Length -> ", &bytes)) return 0;
    uint32_t end = argc == 3 && argv[2][0] != '0' ? 1 : 0;
    uint32_t rc = d->WriteData(end, static_cast<uint32_t>(bytes.size()), bytes.data());
    return rc != 0 ? error_line("WriteData", rc) : done("WriteData Completed");
}

int cmd_writecont(long argc, char** argv) {
    CS_FlashDataAcsr* d = data_acsr();
    if (d == nullptr) return 0;
    if (argc != 2) return usage("csvc flash writecont [Data] : exam [Data]=1234 writeFlash[0]0x12,[1]0x34 ");
    std::vector<uint8_t> bytes;
    if (!hex_data(argv[1], 2, " Length Error [Length < 1]", "\n  Length -> ", &bytes)) return 0;
    uint32_t rc = d->WriteDataContinue(static_cast<uint32_t>(bytes.size()), bytes.data());
    return rc != 0 ? error_line("WriteData", rc) : done("WriteData Completed");
}

int cmd_loop(long argc, char** argv) {
    CS_FlashDataAcsr* d = data_acsr();
    if (d == nullptr) return 0;
    if (argc != 2) return usage("csvc flash FlashWriteloop [loopcount]");
    if (d->FileHandle() == 0) {
        MonLib::PutCrLf();
        csflash::console("Bad Handle\n");
        return 0;
    }
    uint32_t count = dec_arg(argv[1]);
    if (count > 1024) return usage(" loopcount Error [loop > 1024 ]");
    if (count < 1) return usage(" loopcount Error [loop < 1 ]");
    static const uint8_t bytes[5] = {0, 1, 2, 3, 4};
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t rc = d->WriteData(0, 5, bytes);
        if (rc != 0) return error_line("FlashWriteloop", rc);
    }
    return done("FlashWriteloop Completed");
}

int cmd_2sectorwrite(long argc, char**) {
    CS_FlashDataAcsr* d = data_acsr();
    if (d == nullptr) return 0;
    if (argc != 1) return usage("csvc flash 2SectorWrite");
    if (d->FileHandle() == 0) {
        MonLib::PutCrLf();
        text_line("Bad Handle");
        return 0;
    }
    uint8_t bytes[800];
    for (uint32_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<uint8_t>(i);
    uint32_t rc = d->WriteData(1, sizeof bytes, bytes);
    return rc != 0 ? error_line("2SectorWrite", rc) : done("2SectorWrite Completed");
}

int cmd_getdata(long argc, char**) {
    CS_FlashDataAcsr* d = data_acsr();
    if (d == nullptr) return 0;
    if (argc != 1) return usage("csvc flash getdata ");
    uint32_t n = 0;
    uint32_t rc = d->GetTotalDataSize(&n);
    if (rc != 0) return error_line("FlashGetTotalDataSize", rc);
    text_line("FlashGetTotalDataSize Completed");
    dec_line("  GetTotalDataSize      ", n);
    return 1;
}

int cmd_minfo(long argc, char**) {
    CS_FlashDataAcsr* d = data_acsr();
    if (d == nullptr) return 0;
    if (argc != 1) return usage("csvc flash minfo ");
    d->PrintMemberInfo();
    return done("FlashInsideInfo Completed");
}

// Every whole record of the open sector file, header field by field.
int dump_records(CS_FlashDataAcsr* d, bool sectorInfo) {
    if (d->FileHandle() == 0) {
        text_line(" FileHandle Error!");
        MonLib::PutCrLf();
        return 0;
    }
    uint32_t h = d->FileHandle();
    uint32_t rc = d->ChangeSeekPoint(h, 0, 0);
    if (rc != 0) return error_line(sectorInfo ? "ChangeSeekPoint" : "FlashDumpData", rc);
    uint32_t length = 0;
    rc = d->GetSectorLength(h, &length);
    if (rc != 0) return error_line("GetSectorLength", rc);
    if (length == 0) {
        csflash::console(" FileSize = 0\n");
        return 0;
    }
    csflash::console("\nFlashAcsrLayer DumpData Start   \n");
    uint8_t record[CS_FlashDataAcsr::kSectorSize];
    for (uint32_t i = 0; i < length / CS_FlashDataAcsr::kSectorSize; ++i) {
        uint32_t got = 0;
        std::memset(record, 0xFF, sizeof record);
        rc = d->ReadSector(h, sizeof record, record, &got);
        if (rc != 0) return error_line("ReadData", rc);
        if (sectorInfo && got < sizeof record) return error_line("ReadData", 0);
        uint32_t word = ByteOrder_ReadBE16(record + 2) << 16 | ByteOrder_ReadBE16(record + 4);
        uint32_t sizeWord = ByteOrder_ReadBE16(record + 6);
        uint32_t put = sizeWord & 0x7FFFu;
        uint32_t sum = put <= CS_FlashDataAcsr::kMaxPayload ? ByteOrder_ReadBE16(record + 8 + put) : 0;
        csflash::console("[CS_FLSH] Sector [%ld]         \n", static_cast<long>(i));
        csflash::console("[CS_FLSH] FlashDataAcsrMarkID          = %d\n", static_cast<int>(ByteOrder_ReadBE16(record)));
        csflash::console("[CS_FLSH] FlashDataAcsrCnt             = %d\n", static_cast<int>(word >> 24));
        csflash::console("[CS_FLSH] FlashDataAcsrPutAllDataSize  = %ld\n", static_cast<long>(word & 0xFFFFFFu));
        csflash::console("[CS_FLSH] FlashDataAcsrPutDataSize     = %d\n", static_cast<int>(put));
        csflash::console("[CS_FLSH] FlashDataAcsrContinuflg      = %d\n", static_cast<int>(sizeWord >> 15));
        csflash::console("[CS_FLSH] FlashDataAcsrCheckSum        = %d\n", static_cast<int>(sum));
    }
    return 1;
}

int cmd_sectorinfo(long argc, char**) {
    CS_FlashDataAcsr* d = data_acsr();
    if (d == nullptr) return 0;
    if (argc != 1) return usage("csvc flash sectorinfo ");
    return dump_records(d, true);
}

int cmd_dumpdata(long argc, char**) {
    CS_FlashDataAcsr* d = CS_FlashMon::m_pFlashDataAcsr[CS_FlashMon::m_curFlashId];
    CS_FlashAcsr* a = current();
    if (d == nullptr || a == nullptr) {
        text_line("m_pFlashDataAcsr m_pFlashAcsr NULL Error!!! ");
        return 0;
    }
    if (argc != 1) return usage("csvc flash DumpData ");
    if (dump_records(d, false) == 0) return 0;
    uint32_t n = 0;
    uint32_t rc = a->PrintMarkInfoList(1024, 1, &n);
    return rc != 0 ? error_line("PrintMarkInfoList", rc) : 1;
}

// The logs of every slot's accessor; the current slot is kept.
int all_log(long count, long dataFlag) {
    int32_t keep = CS_FlashMon::m_curFlashId;
    csflash::console("\n");
    int result = 1;
    for (int32_t slot = 0; slot < 3 && result != 0; ++slot) {
        CS_FlashMon::m_curFlashId = slot;
        csflash::console("\n");
        CS_FlashAcsr* a = CS_FlashMon::m_pFlashAcsr[slot];
        if (a == nullptr) continue;
        if (cmd_idinfo(1, nullptr) == 0) result = 0;
        uint32_t n = 0;
        if (result != 0) {
            MonLib::PutCrLf();
            uint32_t rc = a->PrintMarkInfoList(static_cast<uint32_t>(count), dataFlag != 0, &n);
            if (rc != 0) result = error_line("PrintMarkInfoList", rc);
        }
        if (result != 0) result = cmd_procmgrinfo(1, nullptr);
        if (result != 0) result = cmd_flashinfocache(1, nullptr);
        if (result != 0) result = cmd_sectorinfo(1, nullptr);
    }
    if (result != 0) csflash::console("\n");
    CS_FlashMon::m_curFlashId = keep;
    return result;
}

int cmd_alllog(long argc, char** argv) {
    if (argc != 3) return usage("csvc flash AllLog [cont] [dataflg]");
    return all_log(static_cast<long>(dec_arg(argv[1])), argv[2][0] != '0' ? 1 : 0);
}

const MonCmdTbl kSubCmdTable[] = {
    {"CREATE", cmd_create, "FileCreate : csvc flash Create "},
    {"OPEN", cmd_open, "FileOpen   : csvc flash Open "},
    {"CLOSE", cmd_close, "FileClose  : csvc flash Close <Handle>"},
    {"DELETE", cmd_delete, "FileDelete : csvc flash Delete"},
    {"GetSecInfo", cmd_getsecinfo, "FlashGetSectorInfo  : csvc flash GetSecInfo <Handle>"},
    {"GetSts", cmd_getsts, "FlashGetStatus : csvc flash GetSts <Handle> "},
    {"GetSecLen", cmd_getseclen, "FlashGetSectorLength  : csvc flash GetSecLen <Handle>"},
    {"ChgSectoVal", cmd_chgsectoval, "FlashChangeSectorToValid  : csvc flash ChgSectoVal <Handle>"},
    {"ChgSecReloReady", cmd_chgsecreloready, "FlashChangeSectorRelocateReady  : csvc flash ChgSecReloReady <Handle>"},
    {"ChgSecReloComp", cmd_chgsecrelocomp, "FlashChangeSectorRelocateComp  : csvc flash ChgSecReloComp <Handle>"},
    {"ChgSecSts", cmd_chgsecsts, "FlashChangeSectorStatus  : csvc flash ChgSecSts <Handle>"},
    {"SetWP", cmd_setwp, "FlashSetWritePoint  : csvc flash SetWP [WP] <Handle>  "},
    {"SetRP", cmd_setrp, "FlashChangeSeekPoint  : csvc flash SetRP [offset] <Handle> "},
    {"READ", cmd_read, "FlashRead  : csvc flash Read [LENGTH] <HANDLE> "},
    {"WRITE", cmd_write, "FlashWrite : csvc flash WRITE [Data] <Handle> : exam [Data]=1234 writeFlash[0]0x12,[1]0x34 "},
    {"IDchange", cmd_idchange, "FlashIDChange : csvc flash idchange [id] "},
    {"IDinfo", cmd_idinfo, "FlashIDInfo : csvc flash idinfo "},
    {"IDADD", cmd_idadd, "FlashIdAdd : csvc flash add [id]"},
    {"IDDELETE", cmd_iddelete, "FlashIdDelete : csvc flash delete [id]"},
    {"Adddcfmark", cmd_adddcfmark, "FlashAdddcfmark : csvc flash adddcfmark [cnt] "},
    {"AddUnmountmark", cmd_addunmountmark, "FlashAddUnmountmark : csvc flash addunmountmark [cnt] "},
    {"AvcHdDualmark", cmd_avchddualmark, "FlashAvcHdDualmark : csvc flash AvcHdDualmark [cnt] "},
    {"AvcHddischargemark", cmd_avchddischargemark, "FlashAvcHddischargemark : csvc flash AvcHddischargemark "},
    {"M2psDualmark", cmd_m2psdualmark, "FlashM2psDualmark : csvc flash M2psDualmark [cnt] "},
    {"M2psdischargemark", cmd_m2psdischargemark, "FlashM2psdischargemark : csvc flash M2psdhischargemark "},
    {"Dubbingmark", cmd_dubbingmark,
     "FlashDubbingmark : csvc flash Dubbingmark [cnt] [dubbingdestination(0:Velmora/2:USBStrage)]"},
    {"DiffDubbingmark", cmd_diffdubbingmark, "FlashDiffDubbingmark : csvc flash DiffDubbingmark "},
    {"ClearDubbingInfo", cmd_cleardubbinginfo,
     "FlashClearDubbingInfo : csvc flash ClearDubbingInfo [dubbingdestination(0:Velmora/2:USBStrage)]"},
    {"DscRegMarkTest", cmd_dscregmarktest, "DscRegMarkTest : avi flash DscRegMarkTest "},
    {"minfo", cmd_minfo, "FlashInsideInfo : csvc flash minfo "},
    {"loop", cmd_loop, "FlashWriteloop : csvc flash loop [count] "},
    {"2SectorWrite", cmd_2sectorwrite, "FlashWritetwosector : csvc flash 2secWrite "},
    {"getdata", cmd_getdata, "FlashGetTotalDataSize : csvc flash getdata "},
    {"readdata", cmd_readdata, "FlashReadData : csvc flash readdata [offset] [size] "},
    {"writedata", cmd_writedata,
     "FlashWriteData : csvc flash writedata [Data] <flg> : exam [Data]=1234 writeFlash[0]0x12,[1]0x34 "},
    {"dump", cmd_dump, "Flashdump : csvc flash dump [offset] [size] "},
    {"seekread", cmd_seekread, "FlashSeekRead : csvc flash seekread [offset] [size] "},
    {"seekreadc", cmd_seekreadc, "FlashSeekReadCheck : csvc flash seekreadc [offset] [size] "},
    {"writecont", cmd_writecont,
     "FlashWriteDatacontinue : csvc flash writecont [Data] : exam [Data]=1234 writeFlash[0]0x12,[1]0x34 "},
    {"DumpData", cmd_dumpdata, "FlashDumpData : csvc flash dumpdata "},
    {"end", cmd_end, "Fileend : csvc flash end "},
    {"markcnt", cmd_markcnt, "FlashMarkInfoCount : csvc flash markcnt "},
    {"markinfo", cmd_markinfo, "FlashPrintMarkInfoList : csvc flash markinfo [cont] [dataflg] "},
    {"sectorinfo", cmd_sectorinfo, "FlashSectorInfo : csvc flash sectorinfo "},
    {"flashinfocache", cmd_flashinfocache, "FlashFlashInfoCache : csvc flash flashinfocache "},
    {"procmgrinfo", cmd_procmgrinfo, "FlashProcMgrInfo : csvc flash procmgrinfo "},
    {"getsalvageinfolist", cmd_getsalvageinfolist, "FlashGetSalvageInfoList : csvc flash getsalvageinfolist "},
    {"alllog", cmd_alllog, "FlashAllLog : csvc flash alllog  [cont] [dataflg] "},
    {nullptr, nullptr, nullptr},
};

}  // namespace

int CS_FlashMon::FlashCmd(long argc, char** argv) {
    MonLib::PutStr(argv[0]);
    MonLib::PutStr(" ");
    if (argc < 2) {
        MonLib::PutFewArgs();
        MonLib::PutCrLf();
        return 0;
    }
    return MonLib::ExecSubCmd(kSubCmdTable, argc - 1, argv + 1);
}

int CS_FlashMon::SetCmd(long argc, char** argv) {
    if (argc < 2) {
        MonLib::PutFewArgs();
        MonLib::PutCrLf();
        return 0;
    }
    return MonLib::ExecSubCmd(kSubCmdTable, argc - 1, argv + 1);
}

void CS_FlashMon::InstallConsole() {
    AviDscMon::CheckInit();
    AviDscMon::SetFlashMon(CS_FlashMon::FlashCmd, all_log);
}

void CS_FlashMon::RemoveConsole() { AviDscMon::SetFlashMon(nullptr, nullptr); }
