// The accessor object: its construction, Init and destruction, the status dump, the small
// members its operations share, the consistency judge, and the main state with the gate
// that admits each API code in each mode.
#include <bitset>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/port/avi_dump_line.h"
#include "avindex/agent/avi_agent.h"
#include "avindex/port/avi_dsc_mon.h"
#include "avindex/lib/avi_lib.h"
#include "avindex/sdk/avi_sdk.h"
#include "platform/sys/sys.h"

// ---- the main state and its gate -----------------------------------------------------------

namespace {

constexpr uint32_t kAviApiCodes = 303;
using AviCodeSet = std::bitset<kAviApiCodes>;

// A set of codes from single codes and inclusive runs {first, last}.
struct AviCodeRun {
    uint32_t first, last;
};
AviCodeSet avi_codes(std::initializer_list<AviCodeRun> runs) {
    AviCodeSet set;
    for (const AviCodeRun& r : runs)
        for (uint32_t c = r.first; c <= r.last && c < kAviApiCodes; ++c) set.set(c);
    return set;
}

// Numbers of internal steps: never admitted.
const AviCodeSet& avi_internal_codes() {
    static const AviCodeSet set = avi_codes({{6, 7}, {42, 42}, {53, 55}, {61, 62}, {70, 71}, {77, 77}, {83, 85},
                                             {88, 89}, {97, 97}, {147, 152}, {158, 158}});
    return set;
}

const AviCodeSet& avi_allowed(uint32_t state) {
    static const AviCodeSet notInit = avi_codes({{2, 2}, {262, 263}});
    static const AviCodeSet idle =
        avi_codes({{3, 4}, {8, 8}, {18, 18}, {37, 38}, {43, 43}, {48, 49}, {65, 66}, {69, 69}, {72, 72}, {132, 132},
                   {134, 135}, {144, 144}, {154, 155}, {157, 157}, {160, 160}, {162, 163}, {216, 218}, {237, 237},
                   {243, 247}, {262, 263}});
    static const AviCodeSet editor =
        avi_codes({{4, 5}, {8, 37}, {39, 41}, {43, 47}, {50, 52}, {56, 60}, {63, 64}, {67, 68}, {72, 76}, {78, 82},
                   {86, 87}, {90, 96}, {98, 106}, {143, 144}, {146, 146}, {153, 156}, {160, 160}, {162, 193},
                   {195, 215}, {217, 236}, {238, 243}, {245, 246}, {248, 302}});
    static const AviCodeSet agent = avi_codes({{72, 72}, {162, 169}, {218, 218}, {262, 263}});
    static const AviCodeSet repairer =
        avi_codes({{5, 5}, {17, 18}, {37, 37}, {43, 43}, {72, 72}, {107, 131}, {133, 134}, {136, 142}, {144, 145},
                   {153, 155}, {159, 159}, {161, 161}, {194, 194}, {217, 218}, {230, 232}, {238, 238}, {243, 243},
                   {261, 263}});
    switch (state) {
    case CS_AviMainState::NOT_INIT: return notInit;
    case CS_AviMainState::IDLE: return idle;
    case CS_AviMainState::EDITOR_MODE: return editor;
    case CS_AviMainState::AGENT_MODE: return agent;
    default: return repairer;
    }
}

bool avi_trace_on() { return (AviDscMon::GetMonLevel() & AviDscMon::kLevelValues) != 0; }
bool avi_error_on() { return (AviDscMon::GetMonLevel() & AviDscMon::kLevelError) != 0; }

void avi_state_trace(const char* tag, const char* operation, uint32_t value) {
    if (!avi_trace_on()) return;
    char format[64];
    std::snprintf(format, sizeof format, "[%s][%%s]:%%s = 0x%%lX\n", tag);
    AviDscMon::Print(AviDscMon::kPrefixNone, 0, format, operation, operation, static_cast<unsigned long>(value));
}

void avi_state_error(const char* tag, const char* operation, const char* what) {
    if (!avi_error_on()) return;
    char format[64];
    std::snprintf(format, sizeof format, "[%s][%%s]:Error:%%s\n", tag);
    AviDscMon::Print(AviDscMon::kPrefixNone, 1, format, operation, what);
}

// One state's gate: the code's range and the internal numbers first, then the state's codes.
uint32_t avi_gate(uint32_t state, const char* operation, uint32_t apiCode, bool refuse154) {
    avi_state_trace("CS_AviMainState", operation, apiCode);
    if (apiCode >= kAviApiCodes || avi_internal_codes().test(apiCode) || (refuse154 && apiCode == 154)) {
        avi_state_error("CS_AviMainState", operation, "Invalid API CODE");
        return INT_ERCD_INTERNAL;
    }
    if (avi_allowed(state).test(apiCode)) return 0;
    avi_state_error("CS_AviMainState", operation, "Invalid State");
    return INT_ERCD_SEQUENCE;
}

}  // namespace

void CS_AviMainState::Init() {
    avi_state_trace("CS_AviMainState", "Init", NOT_INIT);
    m_state = NOT_INIT;
}
uint32_t CS_AviMainState::GetState() { return m_state; }
void CS_AviMainState::SetState(uint32_t v32Bit) {
    avi_state_trace("CS_AviMainState", "SetState", v32Bit);
    m_state = v32Bit;
}

uint32_t CS_AviMainState::CheckState(uint32_t aPICode) {
    avi_state_trace("CS_AviMainState", "CheckState", aPICode);
    switch (m_state) {
    case NOT_INIT: return CheckNotInitModeState(aPICode);
    case IDLE: return CheckIdleModeState(aPICode);
    case EDITOR_MODE: return CheckEditorModeState(aPICode);
    case AGENT_MODE: return CheckAgentModeState(aPICode);
    case REPAIRER_MODE: return CheckRepairerModeState(aPICode);
    default:
        avi_state_error("CS_AviMainState", "CheckState", "Invalid State");
        return INT_ERCD_INTERNAL;
    }
}
uint32_t CS_AviMainState::CheckNotInitModeState(uint32_t aPICode) {
    return avi_gate(NOT_INIT, "CheckNotInitModeState", aPICode, false);
}
uint32_t CS_AviMainState::CheckIdleModeState(uint32_t apiCode) {
    return avi_gate(IDLE, "CheckIdleModeState", apiCode, false);
}
uint32_t CS_AviMainState::CheckEditorModeState(uint32_t apiCode) {
    return avi_gate(EDITOR_MODE, "CheckEditorModeState", apiCode, false);
}
uint32_t CS_AviMainState::CheckAgentModeState(uint32_t apiCode) {
    return avi_gate(AGENT_MODE, "CheckAgentModeState", apiCode, true);
}
uint32_t CS_AviMainState::CheckRepairerModeState(uint32_t apiCode) {
    return avi_gate(REPAIRER_MODE, "CheckRepairerModeState", apiCode, false);
}

const char* CS_AviMainState::GetStateStr(uint32_t state) {
    static const char* const kNames[] = {"NOT_INIT", "IDLE", "EDITOR_MODE", "AGENT_MODE", "REPAIRER_MODE"};
    if (state < 5) return kNames[state];
    avi_state_error("CS_AviMainState", "GetStateStr", "Invalid State");
    return "INVALID STATE";
}

// ---- packed BCD ----------------------------------------------------------------------------

uint8_t BcdUtil::BinToBcd(uint8_t value) { return static_cast<uint8_t>((value / 10) * 16 + value % 10); }
uint8_t BcdUtil::BcdToBin(uint8_t bcd) { return static_cast<uint8_t>((bcd >> 4) * 10 + (bcd & 0x0F)); }

// ---- the accessor --------------------------------------------------------------------------

namespace {

constexpr uint32_t kAviModuleAcsr = 0;
constexpr uint32_t kAviApiInit = 2;
constexpr uint32_t kAviStepSplitDcfPath = 55;
constexpr uint32_t kAviProfileLimit = 145;
constexpr uint32_t kAviSetSpecSize = 256;  // the set-definition file operations' work area

void avi_acsr_error(const char* operation, const char* what) {
    if (avi_error_on())
        AviDscMon::Print(AviDscMon::kPrefixNone, 1, "[CS_AviAcsr][%s]:Error:%s\n", operation, what);
}

sys::Mutex& avi_acsr_find_lock() {
    static sys::Mutex* lock = new sys::Mutex;
    return *lock;
}

}  // namespace

CS_AviFindInfo CS_AviAcsr::s_findInfo = {};

CS_AviAcsr::CS_AviAcsr() {
    // An accessor made before the manager is up goes unregistered (and so unreported).
    uint32_t managerState = 0;
    CS_AviAcsrMgr::GetState(&managerState);
    if (managerState == 1) CS_AviAcsrMgr::RegistAcsr(this);
    m_pLog = static_cast<CS_AviLog*>(CS_AviMem::New(sizeof(CS_AviLog), "CS_AviLog"));
    if (m_pLog != nullptr) new (m_pLog) CS_AviLog();
}

void CS_AviAcsr::ReleaseOwned() {
    delete m_pSetDef;
    m_pSetDef = nullptr;
    ::operator delete[](m_pSetSpec);
    m_pSetSpec = nullptr;
    ::operator delete[](m_pEditEntryList);
    m_pEditEntryList = nullptr;
    if (m_pFlashIf != nullptr) {
        m_pFlashIf->~CS_AviFlashIf();
        ::operator delete(m_pFlashIf);
        m_pFlashIf = nullptr;
    }
}

CS_AviAcsr::~CS_AviAcsr() {
    LeaveMode();
    ReleaseOwned();
    if (m_pLog != nullptr) {
        m_pLog->~CS_AviLog();
        ::operator delete(m_pLog);
        m_pLog = nullptr;
    }
    uint32_t managerState = 0;
    uint8_t registered = 0;
    CS_AviAcsrMgr::GetState(&managerState);
    if (managerState == 1 && CS_AviAcsrMgr::GetRegistAcsrInfo(this, &registered) == 0 && registered != 0)
        CS_AviAcsrMgr::UnregistAcsr(this);
    qmf_avi_stdio_Unregist(this);
    qmf_avi_stdlib_Unregist(this);
    CS_AviMon::UnregistAcsr(this);
}

uint32_t CS_AviAcsr::Init(const CS_AviAcsrInitParam* param) {
    uint32_t r = m_mainState.CheckState(kAviApiInit);
    if (r != 0) return r;
    if (param == nullptr) return INT_ERCD_INVALID_PARAM;
    if (m_pFlashIf == nullptr) {
        m_pFlashIf = static_cast<CS_AviFlashIf*>(CS_AviMem::New(sizeof(CS_AviFlashIf), "CS_AviFlashIf"));
        if (m_pFlashIf == nullptr) return INT_ERCD_INVALID_PARAM;
        new (m_pFlashIf) CS_AviFlashIf();
    }
    if (m_pFlashIf->SetFlashAcsr(param->flashAcsr, param->flashOps) != 0) return INT_ERCD_INVALID_PARAM;
    m_deviceType = param->deviceType;
    delete m_pSetDef;
    m_pSetDef = nullptr;
    void* block = nullptr;
    if (m_deviceType == 3) {
        block = CS_AviMem::New(sizeof(CS_VxAviDscDef), "CS_VxAviDscDef");
        if (block != nullptr) m_pSetDef = new (block) CS_VxAviDscDef();
    } else if (m_deviceType == 5) {
        block = CS_AviMem::New(sizeof(CS_FlashAviDscDef), "CS_FlashAviDscDef");
        if (block != nullptr) m_pSetDef = new (block) CS_FlashAviDscDef();
    } else {
        avi_acsr_error("Init", "unknown m_deviceType");
        return INT_ERCD_INVALID_PARAM;
    }
    // A set definition that cannot be made is answered as a medium of no known kind.
    if (m_pSetDef == nullptr) return INT_ERCD_INVALID_PARAM;
    if (avi_trace_on())
        AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[CS_AviAcsr][%s]:%s = 0x%lX\n", "Init", "pInitParam->ownerId",
                         static_cast<unsigned long>(param->ownerId));
    m_pSetDef->Init(param->ownerId);

    uint32_t error = 0;
    uint32_t profiles = m_pSetDef->GetProfDefCount();
    if (profiles > kAviProfileLimit) {
        error = ReturnError(INT_ERCD_INTERNAL, kAviApiInit, __LINE__);
        if (avi_error_on())
            AviDscMon::Print(AviDscMon::kPrefixNone, 1, "[CS_AviAcsr][%s]:Error:%s = 0x%lX\n", "Init",
                             "profDataCount Over!!!", static_cast<unsigned long>(profiles));
    }
    if (error == 0) {
        CS_AviMon::RegistAcsr(this, m_pSetDef);
        if (m_pLog != nullptr) {
            m_pLog->SetLogId(m_deviceType);
            m_pLog->LogFuncCall(kAviModuleAcsr, kAviApiInit);
        }
        std::memset(m_prefix, 0, sizeof m_prefix);
        std::memcpy(m_prefix, param->prefix, strnlen(param->prefix, sizeof m_prefix - 1));
        m_separator = param->separator;
        if (m_pLog != nullptr) m_pLog->LogParam(kAviModuleAcsr, 42, param->ownerId);
        if (m_pSetSpec == nullptr) {
            m_pSetSpec = CS_AviMem::NewArray(kAviSetSpecSize, "CS_AviSetSpec");
            if (m_pSetSpec == nullptr) error = ReturnError(INT_ERCD_INVALID_PARAM, kAviApiInit, __LINE__);
            else std::memset(m_pSetSpec, 0, kAviSetSpecSize);
        }
    }
    if (error == 0) {
        std::memcpy(m_contSupport, param->contSupport, sizeof m_contSupport);
        qmf_avi_stdio_Regist(this);
        qmf_avi_stdlib_Regist(this, &m_stdlib);
        LeaveMode();
        m_mem.SetLog(m_pLog);
        if (m_pEditEntryList == nullptr) {
            m_editEntryCount = param->editEntryCount;
            m_pEditEntryList = static_cast<uint32_t*>(
                CS_AviMem::NewArray(size_t(m_editEntryCount) * 4, "CS_AviAcsr::m_pEditEntryList"));
            if (m_pEditEntryList == nullptr) error = ReturnError(INT_ERCD_MALLOC, kAviApiInit, __LINE__);
        }
    }
    if (error != 0) {
        ReleaseOwned();
        return error;
    }
    m_blkAccessMode = 0;
    m_mainState.Init();
    m_fileState.Init();
    m_mainState.SetState(CS_AviMainState::IDLE);
    return 0;
}

uint32_t CS_AviAcsr::Dump() {
    avi_mon_DumpLine("---------------------------\n");
    avi_mon_DumpLine("AVIndex Accesser\n");
    avi_mon_DumpLine("---------------------------\n");
    avi_mon_DumpLine("   this      : 0x%lx\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)));
    switch (m_deviceType) {
    case 2: avi_mon_DumpLine("   Device    : HDD\n"); break;
    case 3: avi_mon_DumpLine("   Device    : VX\n"); break;
    case 5: avi_mon_DumpLine("   Device    : FLASH\n"); break;
    case 6: avi_mon_DumpLine("   Device    : SSD\n"); break;
    case 7: avi_mon_DumpLine("   Device    : USB Storage\n"); break;
    default: break;
    }
    avi_mon_DumpLine("  Main Status: %s\n", m_mainState.GetStateStr(m_mainState.GetState()));
    avi_mon_DumpLine("  File Status: %s\n", m_fileState.GetStateStr());
    avi_mon_DumpLine("   Prefix    : %s\n", m_prefix);
    avi_mon_DumpLine("   Separator : %c\n", m_separator);
    avi_mon_DumpLine("   BkupCache : 0x%lx\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(m_pBkupCache)));
    avi_mon_DumpLine("   CacheSize : %ld\n", static_cast<long>(m_bkupCacheSize));
    avi_mon_DumpLine("\n");
    avi_mon_DumpLine("Contents Support Flag\n");
    // The dump's order; the flags' own order is DCF, M2PS, AVCHD, LMODE, MP4-MPEG4, MP4-AVC.
    static const struct {
        const char* name;
        int flag;
    } kFlags[] = {{"AVCHD    ", 2}, {"M2PS     ", 1}, {"DCF      ", 0}, {"LMODE    ", 3}, {"MP4-MPEG4", 4}, {"MP4-AVC  ", 5}};
    for (const auto& f : kFlags)
        avi_mon_DumpLine("   %s : %s\n", f.name, m_contSupport[f.flag] != 0 ? "true" : "false");
    avi_mon_DumpLine("\n");
    // The engine of the mode dumps itself and gives the answer; without one it is the main
    // state.
    const uint32_t state = m_mainState.GetState();
    switch (state) {
    case CS_AviMainState::EDITOR_MODE: return avi_edit_DumpAVIndexEditor(static_cast<avi_AVIndexEditor*>(m_pEditor));
    case CS_AviMainState::REPAIRER_MODE: return avi_repair_PrintStatus(static_cast<avi_AVIndexRepairer*>(m_pRepairer));
    case CS_AviMainState::AGENT_MODE: return avi_agent_Dump(static_cast<avi_AVIndexAgent*>(m_pAgent));
    default: return state;
    }
}

uint32_t CS_AviAcsr::GetDeviceType() { return m_deviceType; }
uint32_t CS_AviAcsr::GetMainState(uint32_t* state) {
    uint32_t s = m_mainState.GetState();
    if (state != nullptr) *state = s;
    return s;
}
uint32_t CS_AviAcsr::GetFileState(uint32_t* state) {
    uint32_t s = m_fileState.GetState();
    if (state != nullptr) *state = s;
    return s;
}
uint32_t CS_AviAcsr::IsReadAVIndexFile(uint8_t* flag) {
    if (flag != nullptr) *flag = m_pEditor != nullptr ? 1 : 0;
    return 0;
}

// Whether the engine exists and, when it does, its own state, which is the answer too (0
// without an engine).
static uint32_t avi_engine_state(const void* engine, uint8_t* exists, uint32_t* state, uint32_t value) {
    if (exists != nullptr) *exists = engine != nullptr ? 1 : 0;
    if (engine == nullptr) return 0;
    if (state != nullptr) *state = value;
    return value;
}
uint32_t CS_AviAcsr::GetAgentState(uint8_t* exists, uint32_t* state) {
    auto* agent = static_cast<avi_AVIndexAgent*>(m_pAgent);
    return avi_engine_state(agent, exists, state, agent != nullptr ? avi_agent_GetState(agent) : 0);
}
uint32_t CS_AviAcsr::GetRepairerState(uint8_t* exists, uint32_t* state) {
    auto* repairer = static_cast<avi_AVIndexRepairer*>(m_pRepairer);
    uint32_t value = 0;
    if (repairer != nullptr) avi_repair_GetState(repairer, &value);
    return avi_engine_state(repairer, exists, state, value);
}
uint32_t CS_AviAcsr::GetEditorState(uint8_t* exists, uint32_t* state) {
    auto* editor = static_cast<avi_AVIndexEditor*>(m_pEditor);
    return avi_engine_state(editor, exists, state, editor != nullptr ? avi_edit_GetState(editor) : 0);
}

uint32_t CS_AviAcsr::IsExistAVIndexDirectory(const char* rootPath, char separator, uint8_t* exists, uint8_t* isFile) {
    if (rootPath == nullptr || exists == nullptr) {
        avi_acsr_error("IsExistAVIndexDirectory", "Param is NULL");
        return INT_ERCD_INVALID_PARAM;
    }
    *exists = 0;
    if (isFile != nullptr) *isFile = 0;
    char path[100];
    std::snprintf(path, sizeof path, "%s%cAVF_INFO", rootPath, separator);
    sys::Mutex& lock = avi_acsr_find_lock();
    lock.lock();
    uint32_t r = CS_AviFileIf::FindFirst(path, &s_findInfo);
    uint32_t kind = s_findInfo.kind;
    lock.unlock();
    if (r == INT_ERCD_NO_MORE_FILES) return 0;
    if (r != 0) {
        avi_acsr_error("IsExistAVIndexDirectory", "FindFirst Err");
        return CS_AviToIntErrCd(r);
    }
    *exists = 1;
    if (isFile != nullptr) *isFile = kind == CS_AVI_ENTRY_FILE ? 1 : 0;
    return 0;
}

uint32_t CS_AviAcsr::NormalizeBlkAccessMode(uint32_t value, uint32_t* mode) {
    if (mode != nullptr) *mode = (value == 1 || value == 2) ? value : 0;
    return value;
}

uint32_t CS_AviAcsr::SplitDcfPath(const char* dcfPath, char folderName[8], char fileName[12]) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAviModuleAcsr, kAviStepSplitDcfPath);
    if (folderName != nullptr) std::memset(folderName, 0, 8);
    if (fileName != nullptr) std::memset(fileName, 0, 12);
    if (dcfPath == nullptr) return 0;
    // "/" + folder (8) + "/" + file (12); a shorter text gives what it holds.
    size_t length = strnlen(dcfPath, 22);
    for (size_t i = 0; i < 8 && 1 + i < length; ++i)
        if (folderName != nullptr) folderName[i] = dcfPath[1 + i];
    for (size_t i = 0; i < 12 && 10 + i < length; ++i)
        if (fileName != nullptr) fileName[i] = dcfPath[10 + i];
    return 0;
}

uint32_t CS_AviAcsr::ReturnError(uint32_t error, uint32_t apiCode, uint32_t line) {
    if (m_pLog != nullptr) m_pLog->LogError(kAviModuleAcsr, apiCode, error, line);
    return error;
}

uint32_t CS_AviMem::ReturnError(uint32_t error, uint32_t function, uint32_t line) {
    if (m_pLog != nullptr) m_pLog->LogError(4, function, error, line);
    return error;
}

// ---- the record dumps ----------------------------------------------------------------------

namespace {

// Four bytes into one value, the first in the most significant position.
uint32_t avi_pack(const uint8_t* b, size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v = v << 8 | b[i];
    return v;
}
uint32_t avi_s16(int16_t v) { return static_cast<uint32_t>(static_cast<int32_t>(v)); }

struct AviTimedRecord {
    uint32_t first;
    CS_AviDateTime times[2];
    uint32_t words[3];
    uint8_t flag;
    uint32_t last;
    uint64_t value;
    uint32_t tail;
};
struct AviRangeRecord {
    uint32_t a[4];
    uint8_t b[2];
    uint32_t c[4];
    uint8_t d;
};
struct AviAttributeRecord {
    uint8_t head[3];
    uint32_t words[9];
    uint8_t mid[3];
    uint32_t tail[7];
};
struct AviKeyRecord {
    uint32_t first, second;
    uint8_t key[16];
};
struct AviIdRecord {
    uint32_t word;
    uint8_t id[16];
};
// A half of a difference-dubbing record as the flash information keeps it: 104 bytes, the
// last seven unused.
struct AviDubbingHalf {
    uint32_t valid, position, value1, value2;
    CS_AviDateTime time;
    uint32_t last;
    uint8_t dataPresent;
    uint8_t data[64];
    uint8_t unused[7];
};
struct AviDubbingRecord {
    uint8_t key[16];
    AviDubbingHalf half[2];
};
static_assert(sizeof(AviDubbingHalf) == CS_AviFlashIf::kDubbingHalfSize);
static_assert(sizeof(AviDubbingRecord) == CS_AviFlashIf::kDubbingRecordSize);

}  // namespace

void CS_AviAcsr::DumpDateTime(uint32_t level, const CS_AviDateTime* record) {
    if (record == nullptr || m_pLog == nullptr) return;
    const uint32_t v[7] = {record->year, record->month, record->day, record->hour, record->minute, record->second,
                           avi_s16(record->timeZone)};
    m_pLog->LogEvent(4177, level, 7, v);
}

void CS_AviAcsr::DumpRangeWords(uint32_t level, const void* record) {
    if (record == nullptr || m_pLog == nullptr) return;
    uint32_t v[8];
    std::memcpy(v, record, sizeof v);
    m_pLog->LogEvent(4175, level, 8, v);
}

void CS_AviAcsr::DumpRangeRecord(uint32_t level, const void* record) {
    if (record == nullptr || m_pLog == nullptr) return;
    AviRangeRecord r;
    std::memcpy(&r, record, sizeof r);
    // Event 4175 declares eight values; its two records carry the first ten.
    const uint32_t v[10] = {r.a[0], r.a[1], r.a[2], r.a[3], r.b[0], r.b[1], r.c[0], r.c[1], r.c[2], r.c[3]};
    m_pLog->LogEvent(4175, level, 10, v);
}

void CS_AviAcsr::DumpTimedRecord(uint32_t level, const void* record) {
    if (record == nullptr || m_pLog == nullptr) return;
    AviTimedRecord r;
    std::memcpy(&r, record, sizeof r);
    const uint32_t head[5] = {r.first, r.words[0], r.words[1], r.words[2], r.flag};
    m_pLog->LogEvent(4178, level, 5, head);
    DumpDateTime(level, &r.times[0]);
    DumpDateTime(level, &r.times[1]);
    const uint32_t tail[4] = {r.last, static_cast<uint32_t>(r.value >> 32), static_cast<uint32_t>(r.value), r.tail};
    m_pLog->LogEvent(4179, level, 4, tail);
}

void CS_AviAcsr::DumpAttributeRecord(uint32_t level, const void* record) {
    if (record == nullptr || m_pLog == nullptr) return;
    AviAttributeRecord r;
    std::memcpy(&r, record, sizeof r);
    uint32_t first[10] = {avi_pack(r.head, 3)};
    for (int i = 0; i < 9; ++i) first[1 + i] = r.words[i];
    m_pLog->LogEvent(4180, level, 10, first);
    uint32_t second[8] = {avi_pack(r.mid, 3)};
    for (int i = 0; i < 7; ++i) second[1 + i] = r.tail[i];
    m_pLog->LogEvent(4181, level, 8, second);
}

void CS_AviAcsr::DumpKeyRecord(uint32_t level, const void* record) {
    if (record == nullptr || m_pLog == nullptr) return;
    AviKeyRecord r;
    std::memcpy(&r, record, sizeof r);
    uint32_t v[10] = {r.second};
    for (int i = 0; i < 4; ++i) v[1 + i] = avi_pack(r.key + 4 * i, 4);
    m_pLog->LogEvent(4182, level, 10, v);
}

void CS_AviAcsr::DumpIdRecord(uint32_t level, const void* record) {
    if (record == nullptr || m_pLog == nullptr) return;
    AviIdRecord r;
    std::memcpy(&r, record, sizeof r);
    uint32_t v[10] = {r.word};
    for (int i = 0; i < 4; ++i) v[1 + i] = avi_pack(r.id + 4 * i, 4);
    m_pLog->LogEvent(4183, level, 10, v);
}

void CS_AviAcsr::DumpDubbingRecord(uint32_t level, const void* record) {
    if (record == nullptr || m_pLog == nullptr) return;
    AviDubbingRecord r;
    std::memcpy(&r, record, sizeof r);
    for (int h = 0; h < 2; ++h) {
        const AviDubbingHalf& half = r.half[h];
        uint32_t v[10] = {};
        uint32_t n = 0;
        if (h == 0)
            for (int i = 0; i < 4; ++i) v[n++] = avi_pack(r.key + 4 * i, 4);
        for (uint32_t x : {half.valid, half.position, half.value1, half.value2, half.last, uint32_t(half.dataPresent)})
            v[n++] = x;
        m_pLog->LogEvent(h == 0 ? 4184 : 4185, level, n, v);
        DumpDateTime(level, &half.time);
        for (int g = 0; g < 2; ++g) {
            uint32_t d[8];
            for (int i = 0; i < 8; ++i) d[i] = avi_pack(half.data + 32 * g + 4 * i, 4);
            m_pLog->LogEvent(g == 0 ? 4186 : 4187, level, 8, d);
        }
    }
}

// ---- the console's registry of accessors ---------------------------------------------------

namespace {
CS_AviAcsr* s_aviMonAcsr[2] = {};
CS_AviSetDef* s_aviMonSetDef[2] = {};
uint16_t s_aviMonRegistCount = 0;
uint16_t s_aviMonCurrentId = 0;
}  // namespace

void CS_AviMon::RegistAcsr(CS_AviAcsr* accessor, CS_AviSetDef* setDef) {
    if (s_aviMonRegistCount >= 2 || s_aviMonAcsr[s_aviMonRegistCount] != nullptr) return;
    s_aviMonAcsr[s_aviMonRegistCount] = accessor;
    s_aviMonSetDef[s_aviMonRegistCount] = setDef;
    ++s_aviMonRegistCount;
}
void CS_AviMon::UnregistAcsr(const CS_AviAcsr* accessor) {
    if (s_aviMonRegistCount == 0 || s_aviMonAcsr[s_aviMonRegistCount - 1] != accessor) return;
    --s_aviMonRegistCount;
    s_aviMonAcsr[s_aviMonRegistCount] = nullptr;
    s_aviMonSetDef[s_aviMonRegistCount] = nullptr;
}
void CS_AviMon::ResetRegistry() {
    s_aviMonCurrentId = 0;
    s_aviMonRegistCount = 0;
    // The slots are emptied too, or no accessor could take one again.
    for (int i = 0; i < 2; ++i) {
        s_aviMonAcsr[i] = nullptr;
        s_aviMonSetDef[i] = nullptr;
    }
}
uint32_t CS_AviMon::GetRegistCount() { return s_aviMonRegistCount; }
uint16_t CS_AviMon::GetCurrentId() { return s_aviMonCurrentId; }
CS_AviAcsr* CS_AviMon::GetRegistAcsr(uint32_t slot) { return slot < 2 ? s_aviMonAcsr[slot] : nullptr; }
