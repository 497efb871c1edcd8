// Error reporting of the media managers: every failure on its way out of a manager
// operation is recorded in the manager log, printed as one error line on the console's
// error channel and, for codes of the components a manager uses (DFS, AV index, AVCHD
// database, media state ...), converted into a manager code. The conversion of manager
// codes into the media core's MPR::ErrCd is here as well.
#pragma once

#include "mpr/mmgr/mmgr_global.h"

class MMgr;

class MMgrErr {
public:
    // Module kinds of the reporting calls.
    static constexpr UInt32 kKindDisc = 1, kKindAvi = 2, kKindLoad = 3, kKindCtrl = 4, kKindCommon = 5,
                            kKindDscMp4 = 6, kKindBgm = 7;

    static void PrintErrorLine(UInt32 kind, const char* prefix, const char* file, const char* text, UInt32 code,
                               UInt32 line);
    // A manager code: recorded (when record), printed, answered unchanged.
    static MMgrGlobal::ErrCd ReportError(UInt32 kind, UInt32 opId, MMgrGlobal::ErrCd code, const char* file,
                                         const char* text, UInt32 line, const MMgr* manager, bool record);
    // Any component's code: recorded, printed with its component's prefix, converted.
    static MMgrGlobal::ErrCd ReportConvError(UInt32 kind, UInt32 opId, UInt32 code, const char* file,
                                             const char* text, UInt32 line, const MMgr* manager, bool record);
    // A DFS file-access code: always recorded (nonzero), converted by the file table.
    static MMgrGlobal::ErrCd ReportConvFileError(UInt32 kind, UInt32 opId, UInt32 code, const char* file,
                                                 const char* text, UInt32 line, const MMgr* manager);
    // Conversion alone (no record, no print).
    static MMgrGlobal::ErrCd ConvComponentCode(UInt32 code);
    static MMgrGlobal::ErrCd ConvFileCode(UInt32 code);
    static const char* PrefixOf(UInt32 code);

    // Into the media core's codes.
    static UInt32 ConvToMprErrCd(MMgrGlobal::ErrCd code);
    static UInt32 ConvAviToMprErrCd(UInt32 code);
    static UInt32 ConvErrorCode(UInt32 kind, UInt32 opId, MMgrGlobal::ErrCd code, const char* file,
                                const char* text, const MMgr* manager);
    static UInt32 ConvErrorCodeNoLog(MMgrGlobal::ErrCd code);
    static UInt32 ConvAviErrorCodeNoLog(UInt32 code);

private:
    static void Record(UInt32 kind, UInt32 opId, UInt32 code, const char* file, UInt32 line, const MMgr* manager);
};
