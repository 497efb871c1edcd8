// The side-information managers' console flags and trace head, the part the runtime's
// side-information record uses.
#pragma once

#include "mpr/utils/mpr_types.h"

class EtcMonLib {
public:
    enum Filter : int { kEvent = 0, kPEvent, kREvent, kHms, kVideo, kAudio, kEntryId, kDebug, kFilterNum };
    enum TraceId : int { kBase = 0, kMoviePlay = 1, kAudioPlay = 2, kMovieRec = 3, kHmsId = 5, kResume = 6,
                         kAri = 7, kOthers = 8, kMdv = 9, kSequence = 10, kTraceIdNum = 13 };

    static bool m_filterFlag[kFilterNum];
    static UInt32 m_debugFlag[kTraceIdNum];

    // With enable 1: "[" + the id's six-character name + "]" and "[Debug] ".
    static void DebugHead(int id, int enable);
    // Whether an id's debug lines print: the DEBUG filter and the id's switch.
    static bool IsDebugOn(int id);
};
