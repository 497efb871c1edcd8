// The AVCHD database library's print channels and their console filter group "HDAVC".
#pragma once

#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mpr_types.h"

class hdAvcIfo_Mon {
public:
    // Makes the seven channels once and registers their flags; the registration's result.
    static int Init();

    static MonCtrl* mp_monErr;   // "HDAVC", flag "ERR": errors, banners and console output
    static MonCtrl* mp_monMsg;   // "HDAVC|MSG": front-end command start lines
    static MonCtrl* mp_monDbg;   // "HDAVC|DEBUG": API and sequence traces
    static MonCtrl* mp_monTim;   // "HDAVC|TIME": elapsed times of the commands
    static MonCtrl* mp_monTmp;   // "HDAVC|TMP"
    static MonCtrl* mp_monBup;   // "HDAVC", flag "BUP": the journal
    static MonCtrl* mp_monFile;  // "HDAVC|FILE": one line per file-layer call

    // Channels before Init exist too (disabled), so that no caller needs to test for null.
    static MonCtrl& Err();
    static MonCtrl& Msg();
    static MonCtrl& Dbg();
    static MonCtrl& Tim();
    static MonCtrl& Bup();
    static MonCtrl& File();

    static void ErrStr(const char* text) { Err().PutStr(text); }
    static void ErrStrLn(const char* text) { Err().PutStrLn(text); }
    static void ErrNewLine() { Err().PutCrLf(); }
    static void ErrDec(UInt32 value) { Err().PutDec(value); }
    static void ErrDecLn(UInt32 value) { Err().PutDecLn(value); }
    static void ErrHex(UInt32 digits, UInt32 value) { Err().PutHex(digits, value); }
    static void ErrHexLn(UInt32 digits, UInt32 value) { Err().PutHexLn(digits, value); }
    static void ErrTagLn(const char* text) { Err().Log(text); }
    static void DbgStr(const char* text) { Dbg().PutStr(text); }
    static void DbgStrLn(const char* text) { Dbg().PutStrLn(text); }
    static void DbgDec(UInt32 value) { Dbg().PutDec(value); }
    static void DbgDecLn(UInt32 value) { Dbg().PutDecLn(value); }
    static void DbgHex(UInt32 digits, UInt32 value) { Dbg().PutHex(digits, value); }
    static void DbgHexLn(UInt32 digits, UInt32 value) { Dbg().PutHexLn(digits, value); }
};
