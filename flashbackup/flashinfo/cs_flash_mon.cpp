#include "flashbackup/flashinfo/cs_flash_mon.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/dscapi/avi_dsc_mon.h"
#include "flashbackup/flashinfo/cs_flash_acsr.h"
#include "mpr/utils/mon_lib.h"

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

long dec_arg(const char* s) { return std::strtol(s, nullptr, 10); }

int usage(const char* text) {
    MonLib::PutFewArgs();
    MonLib::PutCrLf();
    MonLib::PutStr(text);
    MonLib::PutCrLf();
    return 0;
}

int error_line(const char* operation, uint32_t code) {
    char hex[16];
    snprintf(hex, sizeof hex, "%08X", code);
    MonLib::PutStr("CS_FlashAcsr");
    MonLib::PutStr(operation);
    MonLib::PutStr(" Error = [");
    MonLib::PutStr(CS_FlashMon::GetErrorCodeName(code));
    MonLib::PutStr("(0x");
    MonLib::PutStr(hex);
    MonLib::PutStr(")]");
    MonLib::PutCrLf();
    return 0;
}

// The slot of an ID 1-3, or -1 after " Flash ID Error!".
int slot_of(const char* arg) {
    long id = dec_arg(arg);
    if (id < 1 || id > 3) {
        MonLib::PutStr(" Flash ID Error!");
        MonLib::PutCrLf();
        return -1;
    }
    return static_cast<int>(id - 1);
}

CS_FlashAcsr* current() { return CS_FlashMon::m_pFlashAcsr[CS_FlashMon::m_curFlashId]; }

int no_acsr() {
    MonLib::PutStr(" There is not the FlashAcsr");
    MonLib::PutCrLf();
    return 0;
}

int cmd_idchange(long argc, char** argv) {
    if (argc != 2) return usage("csvc flash IDchange [id]");
    int slot = slot_of(argv[1]);
    if (slot < 0) return 0;
    if (CS_FlashMon::m_pFlashDataAcsr[slot] == nullptr) return no_acsr();
    CS_FlashMon::m_curFlashId = slot;
    MonLib::PutStr("  New Flash ID = ");
    MonLib::PutDec(static_cast<UInt32>(slot + 1));
    MonLib::PutCrLf();
    return 1;
}

int cmd_idinfo(long, char**) {
    static const char* const media[] = {" HDD/FLASH/SSD", " VX-1         ", " VX-2         "};
    printf("\n ID : curFlash:     State : Media         : MarkType         : SalvageInfo  : pFlashAcsr \n");
    for (int slot = 0; slot < 3; ++slot) {
        printf("  %ld :%s", static_cast<long>(slot + 1), slot == CS_FlashMon::m_curFlashId ? "    ---> :" : "         :");
        CS_FlashAcsr* a = CS_FlashMon::m_pFlashAcsr[slot];
        if (a != nullptr) {
            uint32_t salvage = 0, kind = 0;
            a->GetSalvageInfo(&salvage, &kind);
            printf("     exist :%s : %s : %s : %p", media[slot], MarkTypeToStr(kind), SalvageInfoToStr(salvage),
                   static_cast<void*>(a));
        } else {
            printf(" not exist :           :            ----- :        ----- :       NULL");
        }
        printf("\n");
    }
    return 1;
}

int cmd_idadd(long argc, char** argv) {
    if (argc != 2) return usage("csvc flash add [id]");
    int slot = slot_of(argv[1]);
    if (slot < 0) return 0;
    if (CS_FlashMon::m_pFlashAcsr[slot] != nullptr) {
        MonLib::PutStr(" There is already a FlashAcsr");
        MonLib::PutCrLf();
        return 0;
    }
    void* memory = CS_AviMem::New(sizeof(CS_FlashAcsr), "CS_FlashMon::IdAdd");
    CS_FlashAcsr* a = memory != nullptr ? new (memory) CS_FlashAcsr() : nullptr;
    if (a == nullptr || a->Init(static_cast<uint32_t>(slot)) != 0) {
        MonLib::PutStr("  New CS_FlashAcsr Create failed !  ID = ");
        MonLib::PutDec(static_cast<UInt32>(slot + 1));
        MonLib::PutCrLf();
        return 0;
    }
    MonLib::PutStr("  New CS_FlashAcsr Create !  ID = ");
    MonLib::PutDec(static_cast<UInt32>(slot + 1));
    MonLib::PutCrLf();
    return 1;
}

int cmd_iddelete(long argc, char** argv) {
    if (argc != 2) return usage("csvc flash delete [id]");
    int slot = slot_of(argv[1]);
    if (slot < 0) return 0;
    if (CS_FlashMon::m_pFlashDataAcsr[slot] == nullptr) return no_acsr();
    CS_FlashMon::ClearFlashAcsr(static_cast<uint32_t>(slot));
    MonLib::PutStr("  CS_FlashAcsr Delete !  ID = ");
    MonLib::PutDec(static_cast<UInt32>(slot + 1));
    MonLib::PutCrLf();
    return 1;
}

int cmd_markcnt(long, char**) {
    CS_FlashAcsr* a = current();
    if (a == nullptr) return no_acsr();
    uint32_t n = 0;
    uint32_t rc = a->PrintMarkInfoCount(&n);
    if (rc != 0) return error_line("FlashMarkInfoCount", rc);
    MonLib::PutStr("  MarkCount      ");
    MonLib::PutDec(n);
    MonLib::PutCrLf();
    return 1;
}

int cmd_markinfo(long argc, char** argv) {
    if (argc != 3) return usage("csvc flash markinfo [cont] [dataflg] ");
    CS_FlashAcsr* a = current();
    if (a == nullptr) return no_acsr();
    MonLib::PutCrLf();
    uint32_t n = 0;
    uint32_t rc = a->PrintMarkInfoList(static_cast<uint32_t>(dec_arg(argv[1])), argv[2][0] != '0', &n);
    return rc != 0 ? error_line("PrintMarkInfoList", rc) : 1;
}

int cmd_getsalvageinfolist(long, char**) {
    CS_FlashAcsr* a = current();
    if (a == nullptr) return no_acsr();
    uint32_t salvage = 0, n = 0;
    MarkTypeInfo list[2];
    if (a->GetSalvageInfoList(2, &salvage, &n, list) != 0) return 0;
    printf("\n");
    return 1;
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
    static const T_LTM t3 = {0, 2009, 3, 14, 10, 20, 30, 0};
    static const T_LTM t4 = {0, 2009, 3, 14, 10, 20, 31, 0};
    for (long i = 0; i < count; ++i) {
        if (a->MarkDcfContentRecStart(640, 480, &t3, &t4) != 0) return 0;
        if (a->MarkDcfContentRegisterStart("/DCIM/100TEST/TEST0001.JPG") != 0) return 0;
        if (a->MarkDcfContentRecBackupStart() != 0) return 0;
        if (a->MarkDcfContentRecBackupEnd() != 0) return 0;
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
    static const T_LTM t3 = {540, 2007, 1, 2, 3, 4, 5, 0};
    static const T_LTM t4 = {540, 2007, 11, 22, 33, 44, 55, 0};
    if (a->MarkAvcHdContentRecStart(0, 0, 0, 2, 0, 6, 1, 2, 3, 1) != 0) return 0;
    if (a->MarkAvcHdContentRegisterStart(0, 1, 11, 1, &kMovieCre, &kMovieMod, 0xD1D1D1D1, 0xD1D1D1D1D1D1D1D1ull, 0,
                                         &kTestTcub) != 0) {
        return 0;
    }
    if (a->MarkAvcHdContentRecBackupStart(0) != 0) return 0;
    for (long i = 0; i < count; ++i) {
        if (a->MarkDcfContentRecStart(640, 480, &t3, &t4) != 0) return 0;
        if (a->MarkDcfContentRegisterStart("/DCF/QIRU0001/DCF00001.JPG") != 0) return 0;
        if (a->MarkDcfContentRecBackupStart() != 0 || a->MarkDcfContentRecBackupEnd() != 0) return 0;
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
    static const T_LTM t3 = {540, 2007, 1, 2, 3, 4, 5, 0};
    static const T_LTM t4 = {540, 2007, 11, 22, 33, 44, 55, 0};
    if (m2ps_rec(a, 0) != 0 || recorded(a, 0, 0xFFFFFFFFFFFFFFFFull) != 0 || recorded(a, 0, 0xD1D1D1D1D1D1D1D1ull) != 0) {
        return 0;
    }
    for (long i = 0; i < count; ++i) {
        if (a->MarkDcfContentRecStart(640, 480, &t3, &t4) != 0) return 0;
        if (a->MarkDcfContentRegisterStart("/DCF/QIRU0001/DCF00001.JPG") != 0) return 0;
        if (a->MarkDcfContentRecBackupStart() != 0 || a->MarkDcfContentRecBackupEnd() != 0) return 0;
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

int cmd_loop(long argc, char** argv) {
    if (argc != 2) return usage("csvc flash FlashWriteloop [loopcount]");
    CS_FlashDataAcsr* d = CS_FlashMon::m_pFlashDataAcsr[CS_FlashMon::m_curFlashId];
    if (d == nullptr || d->FileHandle() == 0) {
        MonLib::PutCrLf();
        printf("Bad Handle\n");
        return 0;
    }
    long count = dec_arg(argv[1]);
    if (count > 1024 || count < 1) {
        MonLib::PutCrLf();
        MonLib::PutStr(count > 1024 ? " loopcount Error [loop > 1024 ]" : " loopcount Error [loop < 1 ]");
        MonLib::PutCrLf();
        return 0;
    }
    static const uint8_t bytes[5] = {0, 1, 2, 3, 4};
    for (long i = 0; i < count; ++i) {
        uint32_t rc = d->WriteData(0, 5, bytes);
        if (rc != 0) return error_line("FlashWriteloop", rc);
    }
    MonLib::PutStr("FlashWriteloop Completed");
    MonLib::PutCrLf();
    return 1;
}

int cmd_getdata(long, char**) {
    CS_FlashDataAcsr* d = CS_FlashMon::m_pFlashDataAcsr[CS_FlashMon::m_curFlashId];
    if (d == nullptr) return no_acsr();
    uint32_t n = 0;
    uint32_t rc = d->GetTotalDataSize(&n);
    if (rc != 0) return error_line("FlashGetTotalDataSize", rc);
    MonLib::PutStr("  TotalDataSize  ");
    MonLib::PutDec(n);
    MonLib::PutCrLf();
    return 1;
}

int cmd_minfo(long, char**) {
    CS_FlashDataAcsr* d = CS_FlashMon::m_pFlashDataAcsr[CS_FlashMon::m_curFlashId];
    if (d == nullptr) return no_acsr();
    d->PrintMemberInfo();
    return 1;
}

const MonCmdTbl kSubCmdTable[] = {
    {"IDchange", cmd_idchange, "FlashIDChange : csvc flash idchange [id] "},
    {"IDinfo", cmd_idinfo, "FlashIDInfo : csvc flash idinfo "},
    {"IDADD", cmd_idadd, "FlashIdAdd : csvc flash add [id]"},
    {"IDDELETE", cmd_iddelete, "FlashIdDelete : csvc flash delete [id]"},
    {"Adddcfmark", cmd_adddcfmark, "FlashAdddcfmark : csvc flash adddcfmark [cnt] "},
    {"AddUnmountmark", cmd_addunmountmark, "FlashAddUnmountmark : csvc flash addunmountmark [cnt] "},
    {"AvcHdDualmark", cmd_avchddualmark, "FlashAvcHdDualmark : csvc flash AvcHdDualmark [cnt] (cnt 1-173)"},
    {"M2psDualmark", cmd_m2psdualmark, "FlashM2psDualmark : csvc flash M2psDualmark [cnt] (cnt 1-173)"},
    {"AvcHddischargemark", cmd_avchddischargemark, "FlashAvcHddischargemark : csvc flash AvcHddischargemark"},
    {"M2psdischargemark", cmd_m2psdischargemark, "FlashM2psdischargemark : csvc flash M2psdischargemark"},
    {"Dubbingmark", cmd_dubbingmark, "FlashDubbingmark : csvc flash Dubbingmark [cnt] (cnt 0-230)"},
    {"DiffDubbingmark", cmd_diffdubbingmark, "FlashDiffDubbingmark : csvc flash DiffDubbingmark"},
    {"ClearDubbingInfo", cmd_cleardubbinginfo, "FlashClearDubbingInfo : csvc flash ClearDubbingInfo"},
    {"DscRegMarkTest", cmd_dscregmarktest, "FlashDscRegMarkTest : avi flash FlashDscRegMarkTest"},
    {"minfo", cmd_minfo, "FlashInsideInfo : csvc flash minfo "},
    {"loop", cmd_loop, "FlashWriteloop : csvc flash loop [count] "},
    {"getdata", cmd_getdata, "FlashGetTotalDataSize : csvc flash getdata "},
    {"markcnt", cmd_markcnt, "FlashMarkInfoCount : csvc flash markcnt "},
    {"markinfo", cmd_markinfo, "FlashPrintMarkInfoList : csvc flash markinfo [cont] [dataflg] "},
    {"getsalvageinfolist", cmd_getsalvageinfolist, "FlashGetSalvageInfoList : csvc flash getsalvageinfolist "},
    {nullptr, nullptr, nullptr},
};

int all_log(long count, long dataFlag) {
    int32_t keep = CS_FlashMon::m_curFlashId;
    for (int32_t slot = 0; slot < 3; ++slot) {
        CS_FlashMon::m_curFlashId = slot;
        CS_FlashAcsr* a = CS_FlashMon::m_pFlashAcsr[slot];
        if (a == nullptr) continue;
        cmd_idinfo(0, nullptr);
        uint32_t n = 0;
        a->PrintMarkInfoList(static_cast<uint32_t>(count), dataFlag != 0, &n);
    }
    CS_FlashMon::m_curFlashId = keep;
    return 1;
}

}  // namespace

int CS_FlashMon::FlashCmd(long argc, char** argv) {
    MonLib::PutStr(argv[0]);
    MonLib::PutStr(" ");
    if (argc < 2) return usage("csvc flash ?");
    return MonLib::ExecSubCmd(kSubCmdTable, argc - 1, argv + 1);
}

void CS_FlashMon::InstallConsole() {
    AviDscMon::CheckInit();
    AviDscMon::SetFlashMon(kSubCmdTable, all_log);
}

void CS_FlashMon::RemoveConsole() { AviDscMon::SetFlashMon(nullptr, nullptr); }
