// The consistency judge of a folder or an entry against what the medium holds: the verdict
// the library and the engines act on.
#include "avindex/port/avi_port_services.h"

CS_AviConsistencyChecker::~CS_AviConsistencyChecker() = default;

uint32_t CS_AviConsistencyChecker::JudgeFolder(uint32_t mode, uint32_t hasEntry, uint32_t registered,
                                               uint32_t fileFound, uint32_t checkFlag, uint32_t timeEqual,
                                               uint32_t sizeEqual, uint32_t* verdict) {
    const bool entry = (hasEntry & 0xFF) != 0, reg = (registered & 0xFF) != 0, found = (fileFound & 0xFF) != 0;
    const bool check = (checkFlag & 0xFF) != 0, time = (timeEqual & 0xFF) != 0, size = (sizeEqual & 0xFF) != 0;
    uint32_t v;
    if (!entry)
        v = 3;
    else if (mode == 0)
        v = !found ? 2 : (!size && check && !time) ? 2 : (!reg || !size) ? 1 : 0;
    else if (mode == 1)
        v = (!found || !size) ? 2 : !reg ? 3 : 0;
    else
        v = !reg ? 3 : 0;
    if (verdict != nullptr) *verdict = v;
    return 0;
}

uint32_t CS_AviConsistencyChecker::JudgeEntry(uint32_t mode, uint32_t found, uint32_t condA, uint32_t condB,
                                              uint32_t condC, uint32_t* verdict) {
    if (mode != 0 && mode != 1) return INT_ERCD_INTERNAL;
    const bool f = (found & 0xFF) != 0, a = (condA & 0xFF) != 0, b = (condB & 0xFF) != 0, c = (condC & 0xFF) != 0;
    uint32_t v;
    if (!f)
        v = 2;
    else if (c)
        v = 0;
    else if (mode == 1)
        v = 1;
    else
        v = !a ? 0 : !b ? 1 : 0;
    if (verdict != nullptr) *verdict = v;
    return 0;
}
