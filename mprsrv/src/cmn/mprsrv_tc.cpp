#include "mprsrv/src/cmn/mprsrv_tc.h"

#include <cstring>

#include "app/core/cmn.h"
#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/cmn/mprsrv_mprctrl.h"
#include "mprsrv/src/cmn/mprsrv_srv.h"

MprsrvTc g_mprsrvTc = {};
uint32_t g_mprsrvAppCbId = 0;
MprsrvMprCtrlParam g_mprsrvMprCtrlParam = {};

namespace {

const char kTcFile[] = "src/cmn/mprsrv_tccmd_tcend.c";

uint32_t tc_lookup(const MprsrvKeyMap& list, uint32_t key) {
    auto it = list.find(key);
    return it == list.end() ? 0 : it->second;
}

}  // namespace

uint32_t mprsrv_Lookup2(const MprsrvTwoLevel& table, uint32_t key1, uint32_t key2) {
    auto row = table.find(key1);
    if (row == table.end()) return 0;
    return tc_lookup(row->second, key2);
}

void mprsrv_InitTcCtrl() {
    g_mprsrvTc.category = MPRSRV_CTG_DEFAULT;
    g_mprsrvTc.appTcNo = 0;
    g_mprsrvTc.svcTcNo = 0;
    g_mprsrvTc.tcStat = 0;
    g_mprsrvTc.tcCmdStat = 1;
    g_mprsrvTc.currentMode = 0;
    g_mprsrvTc.finalMode = 0;
    g_mprsrvTc.asyncNextMode = 0;
    g_mprsrvTc.moduleId = 0xFFFF;
    g_mprsrvTc.ctrlParam = MprsrvTcCtrlParam{};
}

void mprsrv_SetTc(uint32_t tcNo) {
    mprsrv_Log(2, "    tcNo:0x%x", tcNo);
    const MprsrvCtgTables* tables = g_mprsrvTc.tables;
    g_mprsrvTc.appTcNo = tcNo;
    g_mprsrvTc.svcTcNo = (tables != nullptr && tcNo < tables->tcinfo.size()) ? tables->tcinfo[tcNo].svcTcNo : 0;
    g_mprsrvTc.tcStat = 0;
}

uint32_t mprsrv_GetNextTimeChartState(uint32_t eventType) {
    const MprsrvCtgTables* tables = g_mprsrvTc.tables;
    if (tables == nullptr) return 0;
    // A chart id the category does not list runs chart 0's shape: start -> end step.
    auto chart = tables->charts.find(g_mprsrvTc.svcTcNo);
    if (chart == tables->charts.end()) chart = tables->charts.find(0);
    if (chart == tables->charts.end()) return 0;
    if (g_mprsrvTc.tcStat == 0) return eventType == MPRSRV_TCEV_START ? chart->second.first : 0;
    auto step = chart->second.steps.find(g_mprsrvTc.tcStat);
    if (step == chart->second.steps.end()) return 0;
    return tc_lookup(step->second.next, eventType);
}

int32_t mprsrv_ExecTc(const MprsrvTcEvent* event) {
    MprsrvTcEvent copy = *event;
    for (;;) {
        if ((copy.m_cmd & 0xFFFFF000u) == MPRSRV_TCEV_END) {
            uint32_t next = mprsrv_GetNextTimeChartState(copy.m_cmd);
            mprsrv_Log(2, "    tempState:0x%x", next);
            if (next == 0) return 0;
            g_mprsrvTc.tcStat = next;
        } else if (g_mprsrvTc.tcStat == 0 || g_mprsrvTc.tcStat == MPRSRV_TC_END_STEP) {
            return 0;
        }
        const MprsrvCtgTables* tables = g_mprsrvTc.tables;
        if (tables == nullptr || tables->execTc == nullptr) return 1;
        uint32_t result = tables->execTc(g_mprsrvTc.svcTcNo, &copy, g_mprsrvTc.tcStat);
        if (result == MPRSRV_TCEV_WAIT) {
            mprsrv_Log(2, "  mprsrv_ExecTc() loop end.");
            return 0;
        }
        copy.m_cmd = result;
        g_mprsrvTc.tcCmdStat = 1;
    }
}

int32_t mprsrv_SelectFmAsync(uint32_t finMod, uint32_t asyncMod, const MprsrvTwoLevel& table, uint32_t* mode) {
    mprsrv_Log(2, "    finMod:0x%x, asyncMod:0x%x", finMod, asyncMod);
    *mode = mprsrv_Lookup2(table, finMod, asyncMod);
    mprsrv_Log(2, "      *pMod:0x%x", *mode);
    return 0;
}

int32_t mprsrv_SelectFmTc(uint32_t finMod, uint32_t tcMod, const MprsrvTwoLevel& table, uint32_t* mode) {
    mprsrv_Log(2, "    finMod:0x%x, tcMod:0x%x", finMod, tcMod);
    *mode = mprsrv_Lookup2(table, finMod, tcMod);
    mprsrv_Log(2, "      *pMod:0x%x", *mode);
    return 0;
}

int32_t mprsrv_GetTcNo(uint32_t curMod, uint32_t finMod, const MprsrvTwoLevel& table, uint32_t* tcNo) {
    mprsrv_Log(2, "    curMod:0x%x, finMod:0x%x", curMod, finMod);
    *tcNo = mprsrv_Lookup2(table, curMod, finMod);
    mprsrv_Log(2, "      *pTcNo:0x%x", *tcNo);
    return 0;
}

int32_t mprsrv_GetNextModeFromTcRes(uint32_t curMod, uint32_t tcRes, const MprsrvTwoLevel& table, uint32_t* mode) {
    mprsrv_Log(2, "    curMod:0x%x, tcRes:0x%x", curMod, tcRes);
    *mode = mprsrv_Lookup2(table, curMod, tcRes);
    mprsrv_Log(2, "      *pNextMode:0x%x", *mode);
    return 0;
}

int32_t mprsrv_GetNextModeFromAsyncEv(uint32_t curMod, uint32_t evId, const MprsrvTwoLevel& table, uint32_t* mode) {
    mprsrv_Log(2, "    curMod:0x%x, evId:0x%x", curMod, evId);
    *mode = mprsrv_Lookup2(table, curMod, evId);
    mprsrv_Log(2, "      *pNextMode:0x%x", *mode);
    return 0;
}

int32_t mprsrv_NextModeTournament(uint32_t curMod, uint32_t finMod, uint32_t tcMod, uint32_t asyncMod,
                                  const MprsrvCtgTables& tables, uint32_t* tcNo, uint32_t* final) {
    mprsrv_Log(2, "    curMod:0x%x, finMod:0x%x, tcMod:0x%x, asyncMod:0x%x", curMod, finMod, tcMod, asyncMod);
    uint32_t temp = finMod;
    if (asyncMod != 0) {
        mprsrv_Log(2, "  AsyncEvent valid:0x%x", asyncMod);
        mprsrv_SelectFmAsync(finMod, asyncMod, tables.fmasync, &temp);
    }
    if (tcMod != 0) {
        mprsrv_Log(2, "  TcRes valid:0x%x", tcMod);
        uint32_t mode = 0;
        mprsrv_SelectFmTc(temp, tcMod, tables.fmtc, &mode);
        if (mode != 0) temp = mode;
    }
    uint32_t number = 0;
    mprsrv_GetTcNo(curMod, temp, tables.tctbl, &number);
    mprsrv_Log(2, "  tempFinal:0x%x", temp);
    mprsrv_Log(2, "      *pNextTcNo:0x%x", number);
    if (tcNo != nullptr) *tcNo = number;
    if (final != nullptr) *final = temp;
    return 0;
}

int32_t mprsrv_CheckCancel(uint32_t curMod, uint32_t nextMode, const MprsrvCtgTables& tables, uint32_t* isCancel) {
    uint32_t found = 0;
    auto row = tables.cancel.find(curMod);
    if (row != tables.cancel.end()) {
        for (uint32_t mode : row->second) {
            if (mode == nextMode) found = nextMode;
        }
    }
    mprsrv_Log(2, "      *pIsCancel:0x%x", found);
    if (isCancel != nullptr) *isCancel = found;
    return 0;
}

const char* mprsrv_GetModeStr(uint32_t mode, const MprsrvCtgTables& tables) {
    auto it = tables.modes.find(mode);
    return it == tables.modes.end() ? "NULL" : it->second.c_str();
}

void mprsrv_SetTcErrCd(uint32_t errCd) {
    if (g_mprsrvTc.ctrlParam.errCd != 0) {
        mprsrv_Log(0, "  g_mprsrvTc.ctrlParam.errCd has allready be written. :0x%x", g_mprsrvTc.ctrlParam.errCd);
        return;
    }
    g_mprsrvTc.ctrlParam.errCd = errCd;
}

int32_t mprsrv_SendTcResult(uint32_t result) {
    MprsrvMessage message{};
    message.category = MPRSRV_CTG_DEFAULT;
    message.kind = MPRSRV_KIND_TCRESULT;
    message.id = 0;
    std::memcpy(message.param, &result, sizeof result);
    message.paramSize = sizeof result;
    return CMN_SndMbf(14, &message, sizeof message);
}

uint32_t mprsrv_ConvErrCd(uint32_t kind, uint32_t code) {
    switch (kind) {
    case 1: return code;
    case 2:
        switch (code) {
        case 0: return 0;
        case 5: return 5;
        case 11: return 7;
        case 21: return 8;
        case 22: return 9;
        case 36: return 3;
        default: return 1;
        }
    case 3: return code == 0 ? 0 : code == 4 ? 5 : 1;
    case 4: return code == 0 ? 0 : code == 1 ? 7 : code == 3 ? 5 : 1;
    case 5: return code != 0 ? 1 : 0;
    default: return 0;
    }
}

void mprsrv_TcCmdErr(const char* file, const char* function, uint32_t kind, uint32_t code, uint32_t line,
                     uint32_t* converted) {
    uint32_t value = mprsrv_ConvErrCd(kind, code);
    mprsrv_ErrRecord(file, function, code, line);
    g_mprsrvTc.tcCmdStat = 0;
    if (converted != nullptr) *converted = value;
}

void mprsrv_TcCmdErrSet(const char* file, const char* function, uint32_t kind, uint32_t code, uint32_t line) {
    uint32_t value = 0;
    mprsrv_TcCmdErr(file, function, kind, code, line, &value);
    mprsrv_SetTcErrCd(value);
}

uint32_t mprsrv_ExecCmdDummyTcEnd(MprsrvTcEvent*) {
    if (g_mprsrvTc.tcCmdStat != 1) return MPRSRV_TCEV_WAIT;
    g_mprsrvTc.tcCmdStat = 0;
    if (mprsrv_SendTcResult(1) != 0) mprsrv_ErrRecord(kTcFile, "mprsrv_ExecCmdDummyTcEnd", 0, 1);
    return MPRSRV_TCEV_OUT1;
}

uint32_t TimeChart_Dummy(MprsrvTcEvent* event, uint32_t tcStat) {
    if (tcStat == MPRSRV_TC_END_STEP) return mprsrv_ExecCmdDummyTcEnd(event);
    return MPRSRV_TCEV_OUT1;
}

MprsrvReqParam g_mprsrvReqParam = {};

int32_t mprsrv_CmnSetParam(const MprsrvMessage* message) {
    std::memcpy(&g_mprsrvAppCbId, message->param, sizeof g_mprsrvAppCbId);
    uint32_t size = message->paramSize < MPRSRV_PARAM_MAX ? message->paramSize : MPRSRV_PARAM_MAX;
    g_mprsrvReqParam = MprsrvReqParam{};
    std::memcpy(g_mprsrvReqParam.words, message->param, size);
    g_mprsrvReqParam.size = size;
    return 0;
}
