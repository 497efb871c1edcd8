#include "ifo/hdavc/CMN/hdavc_mon.h"

#include "ifo/hdavc/CMN/hdavc_param.h"
#include "mpr/utils/mon_lib.h"

MonCtrl* hdAvcIfo_Mon::mp_monErr = nullptr;
MonCtrl* hdAvcIfo_Mon::mp_monMsg = nullptr;
MonCtrl* hdAvcIfo_Mon::mp_monDbg = nullptr;
MonCtrl* hdAvcIfo_Mon::mp_monTim = nullptr;
MonCtrl* hdAvcIfo_Mon::mp_monTmp = nullptr;
MonCtrl* hdAvcIfo_Mon::mp_monBup = nullptr;
MonCtrl* hdAvcIfo_Mon::mp_monFile = nullptr;

namespace {
// The channels live for the whole process; the errors one starts enabled, the others off.
MonCtrl s_hdavcErr("HDAVC", true);
MonCtrl s_hdavcMsg("HDAVC", false);
MonCtrl s_hdavcDbg("HDAVC|DEBUG", false);
MonCtrl s_hdavcTim("TIME", false);
MonCtrl s_hdavcTmp("TMP", false);
MonCtrl s_hdavcBup("HDAVC", false);
MonCtrl s_hdavcFile("HDAVC|FILE", false);
bool s_hdavcMonStarted = false;
}  // namespace

MonFltTbl hdAvcIfo_Mon::m_monFilter[8] = {
    {"ERR", nullptr}, {"MSG", nullptr}, {"DBG", nullptr}, {"TIME", nullptr},
    {"TMP", nullptr}, {"BUP", nullptr}, {"FILE", nullptr}, {nullptr, nullptr},
};

int hdAvcIfo_Mon::Init() {
    mp_monErr = &s_hdavcErr;
    mp_monMsg = &s_hdavcMsg;
    mp_monDbg = &s_hdavcDbg;
    mp_monTim = &s_hdavcTim;
    mp_monTmp = &s_hdavcTmp;
    mp_monBup = &s_hdavcBup;
    mp_monFile = &s_hdavcFile;
    MonCtrl* channels[] = {mp_monErr, mp_monMsg, mp_monDbg, mp_monTim, mp_monTmp, mp_monBup, mp_monFile};
    if (!s_hdavcMonStarted) {
        // Bit i of the monitor item switches channel i; an unreadable item leaves only ERR on.
        const bool enables[] = {hdAvcIfo_Param::GetMonFlagBit0(), hdAvcIfo_Param::GetMonFlagBit1(),
                                hdAvcIfo_Param::GetMonFlagBit2(), hdAvcIfo_Param::GetMonFlagBit3(),
                                hdAvcIfo_Param::GetMonFlagBit4(), hdAvcIfo_Param::GetMonFlagBit5(),
                                hdAvcIfo_Param::GetMonFlagBit6()};
        for (UInt32 i = 0; i < 7; ++i) channels[i]->SetEnable(enables[i]);
        s_hdavcMonStarted = true;
    }
    for (UInt32 i = 0; i < 7; ++i) m_monFilter[i].flag = channels[i]->GetEnableFlag();
    // The monitor's start empties its filter groups: register at every start.
    return MonLib::AddFilterGroup("HDAVC", m_monFilter);
}

MonCtrl& hdAvcIfo_Mon::Err() { return s_hdavcErr; }
MonCtrl& hdAvcIfo_Mon::Msg() { return s_hdavcMsg; }
MonCtrl& hdAvcIfo_Mon::Dbg() { return s_hdavcDbg; }
MonCtrl& hdAvcIfo_Mon::Tim() { return s_hdavcTim; }
MonCtrl& hdAvcIfo_Mon::Tmp() { return s_hdavcTmp; }
MonCtrl& hdAvcIfo_Mon::Bup() { return s_hdavcBup; }
MonCtrl& hdAvcIfo_Mon::File() { return s_hdavcFile; }
