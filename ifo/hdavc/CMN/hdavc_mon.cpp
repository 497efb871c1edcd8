#include "ifo/hdavc/CMN/hdavc_mon.h"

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
MonCtrl s_hdavcMsg("HDAVC|MSG", false);
MonCtrl s_hdavcDbg("HDAVC|DEBUG", false);
MonCtrl s_hdavcTim("HDAVC|TIME", false);
MonCtrl s_hdavcTmp("HDAVC|TMP", false);
MonCtrl s_hdavcBup("HDAVC", false);
MonCtrl s_hdavcFile("HDAVC|FILE", false);
MonFltTbl s_hdavcFilter[] = {
    {"ERR", s_hdavcErr.GetEnableFlag()},  {"MSG", s_hdavcMsg.GetEnableFlag()},   {"DBG", s_hdavcDbg.GetEnableFlag()},
    {"TIME", s_hdavcTim.GetEnableFlag()}, {"TMP", s_hdavcTmp.GetEnableFlag()},   {"BUP", s_hdavcBup.GetEnableFlag()},
    {"FILE", s_hdavcFile.GetEnableFlag()}, {nullptr, nullptr},
};
}  // namespace

int hdAvcIfo_Mon::Init() {
    mp_monErr = &s_hdavcErr;
    mp_monMsg = &s_hdavcMsg;
    mp_monDbg = &s_hdavcDbg;
    mp_monTim = &s_hdavcTim;
    mp_monTmp = &s_hdavcTmp;
    mp_monBup = &s_hdavcBup;
    mp_monFile = &s_hdavcFile;
    // The monitor's start empties its filter groups: register at every start.
    return MonLib::AddFilterGroup("HDAVC", s_hdavcFilter);
}

MonCtrl& hdAvcIfo_Mon::Err() { return s_hdavcErr; }
MonCtrl& hdAvcIfo_Mon::Msg() { return s_hdavcMsg; }
MonCtrl& hdAvcIfo_Mon::Dbg() { return s_hdavcDbg; }
MonCtrl& hdAvcIfo_Mon::Tim() { return s_hdavcTim; }
MonCtrl& hdAvcIfo_Mon::Bup() { return s_hdavcBup; }
MonCtrl& hdAvcIfo_Mon::File() { return s_hdavcFile; }
