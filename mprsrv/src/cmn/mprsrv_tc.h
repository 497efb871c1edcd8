// The media play/record server's time-chart engine: the server message of mailbox 14, the
// category tables a chart runs over, the engine record and its steps. Only the server task
// runs the engine (tests drive it through mprsrv_ProcMsg on one thread).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// ---- the server message ------------------------------------------------------------------------

constexpr uint16_t MPRSRV_MODULE_APP = 0x101;
constexpr uint16_t MPRSRV_MODULE_EVNT = 0x201;
constexpr uint16_t MPRSRV_MODULE_NOREPORT = 0x501;
constexpr uint16_t MPRSRV_MODULE_FILESRV = 0x801;
constexpr uint16_t MPRSRV_MODULE_SELF = 0xE01;

constexpr uint32_t MPRSRV_CTG_DEFAULT = 0;
constexpr uint32_t MPRSRV_CTG_RESERVE = 1;
constexpr uint32_t MPRSRV_CTG_PREPARE = 2;
constexpr uint32_t MPRSRV_CTG_REC = 3;
constexpr uint32_t MPRSRV_CTG_PLAY = 4;
constexpr uint32_t MPRSRV_CTG_OTHER = 5;

constexpr uint32_t MPRSRV_KIND_TCRESULT = 1;
constexpr uint32_t MPRSRV_KIND_REQUEST = 2;
constexpr uint32_t MPRSRV_KIND_ASYNC = 3;
constexpr uint32_t MPRSRV_KIND_COMPLETION = 4;

constexpr uint32_t MPRSRV_PARAM_MAX = 100;

// One message of mailbox 14, as every sender posts it (120 bytes).
struct MprsrvMessage {
    uint16_t moduleId;
    uint16_t reserved;
    uint32_t category;
    uint32_t kind;
    uint32_t id;
    uint8_t param[MPRSRV_PARAM_MAX];
    uint32_t paramSize;
};
static_assert(sizeof(MprsrvMessage) == 120, "the server message is 120 bytes");

// Request ids: 0x07000000 | category bit << 16 | 0x4000 | flags | final mode.
constexpr uint32_t MPRSRV_REQ_MINOR = 0x800;
constexpr uint32_t MPRSRV_REQ_PREPARE_LOAD = 0x7104003;
constexpr uint32_t MPRSRV_REQ_PREPARE_OPEN = 0x7104004;
constexpr uint32_t MPRSRV_REQ_PREPARE_RELOAD = 0x7104005;

// ---- chart events ------------------------------------------------------------------------------

constexpr uint32_t MPRSRV_TCEV_END = 0x7007000;
constexpr uint32_t MPRSRV_TCEV_START = 0x7007001;
constexpr uint32_t MPRSRV_TCEV_CANCEL = 0x7007002;
constexpr uint32_t MPRSRV_TCEV_WAIT = 0x7007004;
constexpr uint32_t MPRSRV_TCEV_OUT1 = 0x7007006;
constexpr uint32_t MPRSRV_TCEV_OUT2 = 0x7007007;
constexpr uint32_t MPRSRV_TCEV_OUT3 = 0x7007008;
constexpr uint32_t MPRSRV_TCEV_OUT4 = 0x7007009;
constexpr uint32_t MPRSRV_TC_END_STEP = 255;

// What the step executor and every command receive: the event id, then its data words.
struct MprsrvTcEvent {
    uint32_t m_cmd;
    uint32_t data[31];
};

// ---- category tables ---------------------------------------------------------------------------

using MprsrvKeyMap = std::map<uint32_t, uint32_t>;
using MprsrvTwoLevel = std::map<uint32_t, MprsrvKeyMap>;

struct MprsrvTcStep {
    std::string command;  // the command's log name ("_MPR_MOUNT")
    MprsrvKeyMap next;    // chart event -> next step
};
struct MprsrvChart {
    uint32_t first = 0;                     // the step the start event leads to
    std::map<uint32_t, MprsrvTcStep> steps;
};
struct MprsrvTcInfo {
    uint32_t nextMode;
    uint32_t svcTcNo;
};

using MprsrvExecTcFunc = uint32_t (*)(uint32_t svcTcNo, MprsrvTcEvent* event, uint32_t tcStat);
using MprsrvSetParamFunc = int32_t (*)(const MprsrvMessage* message);
using MprsrvTcStartHook = void (*)(uint32_t svcTcNo);

// The tables of one category. A missing key gives 0 (the terminating row's value).
struct MprsrvCtgTables {
    uint32_t category = 0;
    const char* name = "";
    std::map<uint32_t, std::string> modes;    // mode -> name
    MprsrvTwoLevel tctbl;                     // (curMod, final) -> chart number
    std::vector<MprsrvTcInfo> tcinfo;         // chart number -> {next mode, chart id}
    MprsrvTwoLevel tcresult;                  // (curMod, chart result) -> tcMod
    MprsrvTwoLevel async;                     // (curMod, event id) -> asyncMod
    MprsrvTwoLevel fmasync;                   // (finMod, asyncMod) -> final
    MprsrvTwoLevel fmtc;                      // (finMod, tcMod) -> final
    std::map<uint32_t, std::vector<uint32_t>> cancel;  // curMod -> modes that cancel its chart
    std::map<uint32_t, MprsrvChart> charts;   // chart id -> chart
    MprsrvExecTcFunc execTc = nullptr;
    MprsrvSetParamFunc setParam = nullptr;
    MprsrvTcStartHook startHook = nullptr;
};

// Builds a category's tables from their text form (see mprsrv_tbl.cpp for the grammar).
struct MprsrvTableText {
    uint32_t category;
    const char* name;
    const char* modes;      // "1 NUTRL, 2 MOUNT, ..."
    const char* const* transitions;  // rows "NUTRL | MOUNT -> 1: MOUNT / 1; ...", null-ended
    const char* results;    // "LOAD: 1 -> NUTRL, 4 -> MOUNT; OPEN: ..."
    const char* asyncs;
    const char* fmasyncs;
    const char* fmtcs;
    const char* cancels;    // "LOAD: NUTRL, OPEN; OPEN: NUTRL"
    const char* const* charts;  // "0 | start -> 255; 255 _DUMMYTCEND", null-ended
};
// Parses the text; a malformed text is a fault of the build and is logged, its row skipped.
MprsrvCtgTables mprsrv_BuildTables(const MprsrvTableText& text);

// The four categories' tables (prepare, rec, play, other folders).
const MprsrvCtgTables& mprsrv_PrepareTables();
const MprsrvCtgTables& mprsrv_RecTables();
const MprsrvCtgTables& mprsrv_PlayTables();
const MprsrvCtgTables& mprsrv_OtherTables();
// The OTHER category's chart-start hook (null none).
void mprsrv_SetOtherTcStartHook(MprsrvTcStartHook hook);
uint32_t mprsrv_PrepareExecTc(uint32_t svcTcNo, MprsrvTcEvent* event, uint32_t tcStat);
uint32_t mprsrv_RecExecTc(uint32_t svcTcNo, MprsrvTcEvent* event, uint32_t tcStat);
uint32_t mprsrv_PlayExecTc(uint32_t svcTcNo, MprsrvTcEvent* event, uint32_t tcStat);
uint32_t mprsrv_OtherExecTc(uint32_t svcTcNo, MprsrvTcEvent* event, uint32_t tcStat);

// ---- the engine record -------------------------------------------------------------------------

struct MprsrvTcCtrlParam {
    uint32_t skipFlag;
    uint32_t tcCmdWaitEvent;
    uint32_t transingFlag;
    uint32_t isTcOn;
    uint32_t execTcNo;
    uint32_t cancelFlag;
    uint32_t errCd;
};

struct MprsrvTc {
    uint32_t category;
    const MprsrvCtgTables* tables;
    uint32_t appTcNo;
    uint32_t svcTcNo;
    uint32_t tcStat;
    uint32_t tcCmdStat;
    uint32_t currentMode;
    uint32_t finalMode;
    uint32_t asyncNextMode;
    uint16_t moduleId;
    MprsrvTcCtrlParam ctrlParam;
};
extern MprsrvTc g_mprsrvTc;

void mprsrv_InitTcCtrl();
void mprsrv_SetCategory(uint32_t category);
void mprsrv_SetTc(uint32_t tcNo);
int32_t mprsrv_ExecTc(const MprsrvTcEvent* event);
uint32_t mprsrv_GetNextTimeChartState(uint32_t eventType);
int32_t mprsrv_NextModeTournament(uint32_t curMod, uint32_t finMod, uint32_t tcMod, uint32_t asyncMod,
                                  const MprsrvCtgTables& tables, uint32_t* tcNo, uint32_t* final);
uint32_t mprsrv_Lookup2(const MprsrvTwoLevel& table, uint32_t key1, uint32_t key2);
// The tournament's table lookups (0 where a table has no row): the final mode an
// asynchronous event or a chart's result makes of the final, the chart from the current to
// the final mode, and the next mode a chart's result or an asynchronous event gives.
int32_t mprsrv_SelectFmAsync(uint32_t finMod, uint32_t asyncMod, const MprsrvTwoLevel& table, uint32_t* mode);
int32_t mprsrv_SelectFmTc(uint32_t finMod, uint32_t tcMod, const MprsrvTwoLevel& table, uint32_t* mode);
int32_t mprsrv_GetTcNo(uint32_t curMod, uint32_t finMod, const MprsrvTwoLevel& table, uint32_t* tcNo);
int32_t mprsrv_GetNextModeFromTcRes(uint32_t curMod, uint32_t tcRes, const MprsrvTwoLevel& table, uint32_t* mode);
int32_t mprsrv_GetNextModeFromAsyncEv(uint32_t curMod, uint32_t evId, const MprsrvTwoLevel& table, uint32_t* mode);
int32_t mprsrv_CheckCancel(uint32_t curMod, uint32_t nextMode, const MprsrvCtgTables& tables, uint32_t* isCancel);
const char* mprsrv_GetModeStr(uint32_t mode, const MprsrvCtgTables& tables);
void mprsrv_SetTcErrCd(uint32_t errCd);
int32_t mprsrv_SendTcResult(uint32_t result);
// Error-code conversion of the command reports: kind 1 server code, 2 movie API, 3 AV-index
// API, 4 file-server result, 5 truth value.
uint32_t mprsrv_ConvErrCd(uint32_t kind, uint32_t code);
void mprsrv_TcCmdErr(const char* file, const char* function, uint32_t kind, uint32_t code, uint32_t line,
                     uint32_t* converted);
void mprsrv_TcCmdErrSet(const char* file, const char* function, uint32_t kind, uint32_t code, uint32_t line);
uint32_t TimeChart_Dummy(MprsrvTcEvent* event, uint32_t tcStat);
uint32_t mprsrv_ExecCmdDummyTcEnd(MprsrvTcEvent* event);

// ---- the scripted step outcomes ----------------------------------------------------------------
// Until the chart commands are built every step of a listed chart gives outcome 1 at once and
// every end step posts chart result 1; a test (or the scenario's verbs) scripts other outcomes.

struct MprsrvStepScript {
    uint32_t outcome = 1;      // 1..4
    bool waits = false;        // waits for a completion (or a cancel) before the outcome
    uint32_t cancelOutcome = 1;
    uint32_t errKind = 0;      // nonzero: the step reports error (kind, code)
    uint32_t errCode = 0;
};
void mprsrv_ScriptStep(uint32_t category, uint32_t svcTcNo, uint32_t step, const MprsrvStepScript& script);
void mprsrv_ScriptChartResult(uint32_t category, uint32_t svcTcNo, uint32_t result);
void mprsrv_ClearScripts();
// The built chart commands, by their trace names ("_MPR_MOUNT"): a step whose command is set
// here and has no script runs it; every other step keeps its scripted outcome.
using MprsrvTcCmdFunc = uint32_t (*)(MprsrvTcEvent* event);
void mprsrv_SetTcCmd(const char* name, MprsrvTcCmdFunc command);
void mprsrv_ClearTcCmds();
// The step executor every category binds until its commands exist: (category, ...).
uint32_t mprsrv_ScriptedExecTc(uint32_t category, uint32_t svcTcNo, MprsrvTcEvent* event, uint32_t tcStat);
// The steps run so far, "<category>/<chart>/<step> <command>", for tests and the debug dump.
const std::vector<std::string>& mprsrv_StepTrace();
void mprsrv_ClearStepTrace();
