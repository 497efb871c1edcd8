// The side-information managers' console flags and the trace and print services they call:
// every line starts with the head "[" + the id's six-character name + "]".
#pragma once

#include "mpr/etc/pub_gps.h"
#include "mpr/utils/mpr_types.h"

class EtcMonLib {
public:
    enum Filter : int { kEvent = 0, kPEvent, kREvent, kHms, kVideo, kAudio, kEntryId, kDebug, kFilterNum };
    enum TraceId : int { kBase = 0, kMoviePlay = 1, kAudioPlay = 2, kMovieRec = 3, kHmsId = 5, kResume = 6,
                         kAri = 7, kOthers = 8, kMdv = 9, kSequence = 10, kGps = 11, kMark = 12, kTraceIdNum = 13 };
    // The events of the managers themselves.
    enum ManagerEvent : UInt32 { kConstruct = 0, kDestruct, kSetResumePoint, kGetResumePoint, kSetRecHms,
                                 kRecordingLimitTime, kManagerEventNum };
    static constexpr UInt32 kRcvAllBytes = 184;

    static bool m_filterFlag[kFilterNum];
    static UInt32 m_debugFlag[kTraceIdNum];

    // "[" + the id's name + "]"; an id outside the table as "Undefined (" + 8 hex digits + "h)".
    static void Head(int id);
    // With enable 1: the id's head and "[Debug] ".
    static void DebugHead(int id, int enable);
    // Whether an id's debug lines print: the DEBUG filter and the id's switch.
    static bool IsDebugOn(int id);
    // A 64-bit value in decimal; a value without a name as "Undefined (" + 8 hex digits + "h)".
    static void PutDec64(UInt64 value);
    static void PutUndefined(UInt32 value);

    // EVENT filter: "[Event] " and the name of the manager's event.
    static void EventTrace(int id, UInt32 event);
    // EVENT filter: "[Callback] " event "h (" owner "h <- " caller "h )"; with the DEBUG filter
    // and the BASETC switch the data bytes follow.
    static void CallbackTrace(UInt32 event, const void* owner, const void* caller, const void* data, UInt32 size);

    // DEBUG filter and the ETCMRK switch: a mark list as its caller got it.
    static void PrintMarkingList(const char* caller, const PubMarking::MarkingInfo* list, UInt32 count, UInt32 lost);
    // DEBUG filter and the ETCGPS switch: a GPS list as its caller got it (table 1 the main
    // table, 2-4 the sub tables), the receiver's record, one reading.
    static void PrintGpsList(const char* caller, const PubGps::GpsInfoWithTime* list, UInt32 count, UInt32 tableId,
                             UInt32 lost);
    static void PrintRcvAll(const UInt8 record[kRcvAllBytes]);
    static void PrintGpsInfo(const PubGps::GpsInfo& info, UInt64 time);
};
