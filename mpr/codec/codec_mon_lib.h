// The codec monitor: every codec component traces its commands, callbacks, events,
// warnings and errors here, as a record in the binary event log (main id 0x50 plus the
// interface id) and, while the trace filter of the kind is on, as a console line. It also
// holds the switches the "CODEC" console sets and the registry through which the console
// finds the codec interface objects and the two codec logs.
#pragma once

#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

struct CodecAreaInfo;
class CodecLog;
class MovieDecoderIf;
class MovieEncoderIf;

class CodecMonLib {
public:
    // Interface ids: the first argument of every trace, the index of the debug switches.
    enum Interface : UInt32 {
        kMovieDecoder = 0,
        kStillDecoder = 1,
        kMovieEncoder = 2,
        kStillEncoder = 3,
        kDriver = 4,
        kDummyAv = 5,
        kAudioDecoder = 7,
        kHeaderSearch = 8,
    };
    static constexpr UInt32 kInterfaceNum = 9;
    static constexpr UInt32 kMainBase = 0x50;
    // Record kinds (the binary-log sub id).
    enum Kind : UInt32 { kError = 0, kWarning = 1, kCommand = 2, kCallback = 3, kEvent = 4 };
    // Filter switches.
    enum Filter : UInt32 { kFilterError = 0, kFilterWarning = 1, kFilterDebug = 2, kFilterCommand = 3, kFilterEvent = 4 };
    static constexpr UInt32 kFilterNum = 5;
    static constexpr UInt32 kImitationNum = 4;
    static constexpr UInt32 kFilterItem = 0x101E400;  // stored filter bits
    // Object events (LogEvent codes).
    static constexpr UInt32 kConstruct = 0;
    static constexpr UInt32 kDestruct = 1;

    // Start-up: the "CODEC" filter group, switches cleared, filters from the stored item,
    // registry emptied. Run before the first codec interface object is made.
    static void Init();
    // The five filter switches from bits 0-4 of the stored item (3 when it cannot be read).
    static void LoadFilterFlags();

    static void LogError(UInt32 interfaceId, UInt32 code, UInt32 parameter, UInt32 binLog = 1);
    static void LogWarning(UInt32 interfaceId, UInt32 code, UInt32 parameter, UInt32 binLog = 1);
    static void LogCommand(UInt32 interfaceId, UInt32 logId, UInt32 parameter, UInt32 binLog = 1);
    static void LogCallback(UInt32 interfaceId, UInt32 logId, UInt32 parameter, UInt32 binLog = 1);
    static void LogEvent(UInt32 interfaceId, UInt32 eventId, UInt32 parameter, UInt32 binLog = 1);
    static void PutBinLog(UInt32 interfaceId, UInt32 kind, UInt32 code, UInt32 parameter);

    // "[" + interface name + "]".
    static void PutIfTag(UInt32 interfaceId);
    static void PutIfName(UInt32 interfaceId);
    static void PutLogIdName(UInt32 logId);
    static void PutResultName(UInt32 code);
    static void PutEventName(UInt32 eventId);
    // The debug switch of an interface: its own switch and the DEBUG filter.
    static bool DebugOn(UInt32 interfaceId);
    // Begins a debug line: the tag when `on` is 1, then "[Debug] ".
    static void PutDebugPrefix(UInt32 interfaceId, int on);
    static void PutNotPermitted();
    // While the interface's debug trace is on: a plug callback's own name with "()", or with
    // its count ("( " count " )"; as eight hexadecimal digits and "h" when `hex`).
    static void TraceCallback(UInt32 interfaceId, const char* name);
    static void TraceCount(UInt32 interfaceId, const char* name, unsigned long count, bool hex = false);

    // The record of the console's "LOG HELP", translated back into words.
    static void TranslateLog(UInt8 minute, UInt8 second, UInt8 millisecond, UInt8 category, UInt16 data0,
                             UInt16 data1, UInt16 data2, UInt16 data3);
    static void ShowCodecLogIds();
    static void ViewCodecLog(UInt32 n);
    static void ShowDebugFlags();
    static void SetDebugFlag(UInt32 interfaceId, UInt32 value);
    static void SetIfListFlag(UInt32 value);
    static void ShowImitation();

    static void SetCodecLog(UInt32 slot, CodecLog* log);

    // A signed value in decimal between -(2^32 - 1) and 2^32 - 1, else "Over Flow 32 bits".
    static void PutSigned64(Int64 value);
    // "*** Codec ***": the registered interface objects.
    static void ViewCodec();

    // Area printers of the dumps: an area's top (with its physical address), size and
    // offset; a table area's top, entry count, entry size times count and offset. Each line
    // begins with `indent`.
    static void PutArea(const CodecAreaInfo& area, const char* indent);
    static void PutTableArea(const CodecAreaInfo& area, UInt32 entrySize, const char* indent);
    // "Normal (x1)" for (0, 0), "Pause" for (255, 255), else "x M/N".
    static void PutPlaySpeed(UInt32 m, UInt32 n);
    // A decimal right-aligned in `width` places.
    static void PutDecWidth(UInt32 value, UInt32 width);
    // The hex dumper: absolute (lines on 16-byte boundaries, the memory address) or relative
    // (lines from start, addresses from 0), with or without its banner; paced through
    // MonLib::WaitOutput before each 256 bytes.
    static void DumpMemory(const void* start, UInt32 size, bool relative, bool banner);

    // The dumps of "VIEW" (the keyword and its optional argument); false for a keyword no
    // dump has.
    static bool View(const char* keyword, const char* argument);
    // The dumps the interfaces print on storing a block while the COMMAND filter is on.
    static void DumpMovieDecoderEnter();
    static void DumpMovieDecoderRun();
    static void DumpMovieDecoderChangeSpeed();
    static void DumpMovieDecoderEffect();
    static void DumpMovieDecoderPicSize(UInt32 hSize, UInt32 vSize, UInt32 frameRate, UInt32 progressive);
    static void DumpMovieEncoderEnter();
    static void DumpMovieEncoderRun();
    static void DumpMovieEncoderFace();
    static bool CommandDumpsOn() { return m_filterFlag[kFilterCommand]; }
    // The still encoder interface prints its own dumps ("SENC" 0, "SENCINIT" 1, "ENCSINFO" 2)
    // through this viewer, which it installs when it takes a slot.
    enum StillView : UInt32 { kStillStatus = 0, kStillInit = 1, kStillInfo = 2 };
    typedef void (*StillEncoderViewer)(const void* encoder, UInt32 view);
    static void SetStillEncoderViewer(StillEncoderViewer viewer) { s_stillViewer = viewer; }
    // And where its shared areas lie, for "FILL" and "DUMP": the area's start as this
    // process sees it (null when not set) and its extent in bytes.
    enum StillBuffer : UInt32 { kStillStream = 0, kStillInfoTable = 1, kStillHostStatus = 2, kStillEncoderStatus = 3 };
    typedef void (*StillEncoderAreas)(const void* encoder, UInt32 buffer, UInt8** start, UInt32* extent);
    static void SetStillEncoderAreas(StillEncoderAreas areas) { s_stillAreas = areas; }
    static StillEncoderAreas GetStillEncoderAreas() { return s_stillAreas; }

    // The driver interface's debug switch (its own switch and the DEBUG filter), which the
    // driver also hands to the device at open as the AV processor's monitor on (1) or off (0).
    static UInt32 GetDrvDebugSwitch() { return DebugOn(kDriver) ? 1 : 0; }

    static bool m_filterFlag[kFilterNum];  // one byte each, as the filter group needs
    static UInt8 m_debugFlag[kInterfaceNum];
    static UInt8 m_ifListFlag;
    static UInt8 m_imitation[kImitationNum];
    static MonFltTbl m_codecFilter[kFilterNum + 1];
    static MovieDecoderIf* mp_movieDecoderIf;
    static void* mp_stillDecoderIf;
    static MovieEncoderIf* mp_movieEncoderIf;
    static void* mp_stillEncoderIf[2];
    static void* mp_headerSearchIf;
    static void* mp_audioDecoderIf;
    static CodecLog* mp_codecLog[2];

private:
    static void Trace(UInt32 interfaceId, UInt32 kind, UInt32 filter, const char* label, UInt32 code,
                      UInt32 parameter, UInt32 binLog);
    static StillEncoderViewer s_stillViewer;
    static StillEncoderAreas s_stillAreas;
};
