#include "mpr/etc/etc_mon_lib.h"

#include "mpr/utils/mon_lib.h"

bool EtcMonLib::m_filterFlag[kFilterNum] = {};
UInt32 EtcMonLib::m_debugFlag[kTraceIdNum] = {};

namespace {
const char* const kNames[EtcMonLib::kTraceIdNum] = {"BASETC", "MPETC ", "APETC ", "MRETC ", "      ", "ETCHMS", "ETCRSM",
                                                    "ETCARI", "OTHERS", "ETCMDV", "SEQEVT", "      ", "      "};
}

void EtcMonLib::DebugHead(int id, int enable) {
    if (enable != 1 || id < 0 || id >= kTraceIdNum) return;
    MonLib::PutStr("[");
    MonLib::PutStr(kNames[id]);
    MonLib::PutStr("]");
    MonLib::PutStr("[Debug] ");
}

bool EtcMonLib::IsDebugOn(int id) {
    return id >= 0 && id < kTraceIdNum && m_filterFlag[kDebug] && m_debugFlag[id] != 0;
}
