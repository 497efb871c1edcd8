// The step executor the categories bind until their commands exist: each step of a listed
// chart gives the outcome a test scripted (outcome 1 by default), an end step posts the
// chart result scripted for its chart (1 by default).
#include <cstdio>
#include <mutex>

#include "platform/sys/sys.h"

#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/cmn/mprsrv_tc.h"

namespace {

struct ScriptKey {
    uint32_t category, chart, step;
    bool operator<(const ScriptKey& other) const {
        if (category != other.category) return category < other.category;
        if (chart != other.chart) return chart < other.chart;
        return step < other.step;
    }
};

sys::Mutex s_script_lock;
std::map<ScriptKey, MprsrvStepScript> s_steps;
std::map<ScriptKey, uint32_t> s_results;
std::vector<std::string> s_trace;
std::map<std::string, MprsrvTcCmdFunc> s_commands;

MprsrvTcCmdFunc script_command(const std::string& name) {
    std::lock_guard<sys::Mutex> hold(s_script_lock);
    auto it = s_commands.find(name);
    return it == s_commands.end() ? nullptr : it->second;
}

const char kScriptFile[] = "src/cmn/mprsrv_tccmd_tcend.c";

bool script_find_step(uint32_t category, uint32_t chart, uint32_t step, MprsrvStepScript* out) {
    std::lock_guard<sys::Mutex> hold(s_script_lock);
    auto it = s_steps.find(ScriptKey{category, chart, step});
    if (it == s_steps.end()) return false;
    *out = it->second;
    return true;
}

uint32_t script_result(uint32_t category, uint32_t chart) {
    std::lock_guard<sys::Mutex> hold(s_script_lock);
    auto it = s_results.find(ScriptKey{category, chart, 0});
    return it == s_results.end() ? 1 : it->second;
}

bool script_has_result(uint32_t category, uint32_t chart) {
    std::lock_guard<sys::Mutex> hold(s_script_lock);
    return s_results.count(ScriptKey{category, chart, 0}) != 0;
}

uint32_t script_outcome_event(uint32_t outcome) {
    if (outcome < 1 || outcome > 4) return MPRSRV_TCEV_OUT1;
    return MPRSRV_TCEV_OUT1 + outcome - 1;
}

void script_trace(uint32_t category, uint32_t chart, uint32_t step, const std::string& command) {
    char line[96];
    std::snprintf(line, sizeof line, "%u/%u/%u %s", category, chart, step, command.c_str());
    std::lock_guard<sys::Mutex> hold(s_script_lock);
    s_trace.emplace_back(line);
}

}  // namespace

void mprsrv_ScriptStep(uint32_t category, uint32_t svcTcNo, uint32_t step, const MprsrvStepScript& script) {
    std::lock_guard<sys::Mutex> hold(s_script_lock);
    s_steps[ScriptKey{category, svcTcNo, step}] = script;
}

void mprsrv_ScriptChartResult(uint32_t category, uint32_t svcTcNo, uint32_t result) {
    std::lock_guard<sys::Mutex> hold(s_script_lock);
    s_results[ScriptKey{category, svcTcNo, 0}] = result;
}

void mprsrv_ClearScripts() {
    std::lock_guard<sys::Mutex> hold(s_script_lock);
    s_steps.clear();
    s_results.clear();
}

void mprsrv_SetTcCmd(const char* name, MprsrvTcCmdFunc command) {
    if (name == nullptr) return;
    std::lock_guard<sys::Mutex> hold(s_script_lock);
    if (command == nullptr) {
        s_commands.erase(name);
    } else {
        s_commands[name] = command;
    }
}

void mprsrv_ClearTcCmds() {
    std::lock_guard<sys::Mutex> hold(s_script_lock);
    s_commands.clear();
}

const std::vector<std::string>& mprsrv_StepTrace() { return s_trace; }
void mprsrv_ClearStepTrace() {
    std::lock_guard<sys::Mutex> hold(s_script_lock);
    s_trace.clear();
}

uint32_t mprsrv_ScriptedExecTc(uint32_t category, uint32_t svcTcNo, MprsrvTcEvent* event, uint32_t tcStat) {
    const MprsrvCtgTables* tables = g_mprsrvTc.tables;
    if (tables == nullptr || tables->charts.find(svcTcNo) == tables->charts.end()) {
        return TimeChart_Dummy(event, tcStat);
    }
    const MprsrvChart& chart = tables->charts.at(svcTcNo);
    auto step = chart.steps.find(tcStat);
    if (step == chart.steps.end()) {
        mprsrv_Log(0, "  !!!Unknown step %u of chart %u!!!", tcStat, svcTcNo);
        return MPRSRV_TCEV_WAIT;
    }
    const char* modeName = mprsrv_GetModeStr(g_mprsrvTc.currentMode, *tables);
    mprsrv_Log(2, "  %s TC_CMD:%s ST%u", modeName, step->second.command.c_str(), g_mprsrvTc.tcCmdStat);
    if (tcStat == MPRSRV_TC_END_STEP && !script_has_result(category, svcTcNo)) {
        MprsrvTcCmdFunc end = script_command(step->second.command);
        if (end != nullptr) {
            if (g_mprsrvTc.tcCmdStat == 1) script_trace(category, svcTcNo, tcStat, step->second.command);
            return end(event);
        }
    }
    if (tcStat == MPRSRV_TC_END_STEP) {
        if (g_mprsrvTc.tcCmdStat != 1) return MPRSRV_TCEV_WAIT;
        script_trace(category, svcTcNo, tcStat, step->second.command);
        g_mprsrvTc.tcCmdStat = 0;
        if (mprsrv_SendTcResult(script_result(category, svcTcNo)) != 0) {
            mprsrv_ErrRecord(kScriptFile, "mprsrv_ScriptedExecTc", 0, 2);
        }
        return MPRSRV_TCEV_OUT1;
    }
    MprsrvStepScript script;
    bool scripted = script_find_step(category, svcTcNo, tcStat, &script);
    MprsrvTcCmdFunc command = scripted ? nullptr : script_command(step->second.command);
    if (command != nullptr) {
        if (g_mprsrvTc.tcCmdStat == 1) script_trace(category, svcTcNo, tcStat, step->second.command);
        return command(event);
    }
    if (script.waits) {
        if (g_mprsrvTc.tcCmdStat == 1) {
            script_trace(category, svcTcNo, tcStat, step->second.command);
            g_mprsrvTc.tcCmdStat = 2;
            return MPRSRV_TCEV_WAIT;
        }
        if (g_mprsrvTc.tcCmdStat != 2) return MPRSRV_TCEV_WAIT;
        if (event->m_cmd == MPRSRV_TCEV_CANCEL) {
            g_mprsrvTc.tcCmdStat = 0;
            return script_outcome_event(script.cancelOutcome);
        }
        if ((event->m_cmd & 0xFFFFF000u) == MPRSRV_TCEV_END) return MPRSRV_TCEV_WAIT;
        g_mprsrvTc.tcCmdStat = 0;
    } else {
        script_trace(category, svcTcNo, tcStat, step->second.command);
    }
    if (script.errKind != 0) {
        mprsrv_TcCmdErrSet(kScriptFile, step->second.command.c_str(), script.errKind, script.errCode, tcStat);
    }
    g_mprsrvTc.tcCmdStat = 0;
    return script_outcome_event(script.outcome);
}
