// The AVCHD database library's print channels and their console filter group "HDAVC".
#pragma once

#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class hdAvcIfo_Mon {
public:
    // The first call sets the switches from the monitor item of the library parameters;
    // every call registers the group "HDAVC" again. The registration's result.
    static int Init();

    static MonCtrl* mp_monErr;   // "HDAVC", flag "ERR": errors, banners and console output
    static MonCtrl* mp_monMsg;   // "HDAVC", flag "MSG": front-end command start lines
    static MonCtrl* mp_monDbg;   // "HDAVC|DEBUG": API and sequence traces
    static MonCtrl* mp_monTim;   // "TIME": elapsed times of the commands
    static MonCtrl* mp_monTmp;   // "TMP"
    static MonCtrl* mp_monBup;   // "HDAVC", flag "BUP": the journal
    static MonCtrl* mp_monFile;  // "HDAVC|FILE": one line per file-layer call

    // Channels before Init exist too (disabled), so that no caller needs to test for null.
    static MonCtrl& Err();
    static MonCtrl& Msg();
    static MonCtrl& Dbg();
    static MonCtrl& Tim();
    static MonCtrl& Tmp();
    static MonCtrl& Bup();
    static MonCtrl& File();

#define HDAVC_MON_FORWARDS(channel)                                                                        \
    static void channel##Dump(UInt32 a, const void* d, UInt32 n, bool h) { channel().Dump(a, d, n, h); } \
    static int channel##Wait() { return channel().WaitOutput(); }                                         \
    static void channel##LogDec(const char* t, UInt32 v) { channel().LogDec(t, v); }                      \
    static void channel##LogHex(const char* t, UInt32 n, UInt32 v) { channel().LogHex(t, n, v); }        \
    static void channel##Log(const char* t) { channel().Log(t); }                                         \
    static void channel##Tag() { channel().PutTag(); }                                                    \
    static void channel##DecWLn(UInt32 n, UInt32 v) { channel().PutDecWidthLn(n, v); }                    \
    static void channel##DecWSp(UInt32 n, UInt32 v) { channel().PutDecWidthSp(n, v); }                    \
    static void channel##DecLn(UInt32 v) { channel().PutDecLn(v); }                                       \
    static void channel##DecSp(UInt32 v) { channel().PutDecSp(v); }                                       \
    static void channel##HexLn(UInt32 n, UInt32 v) { channel().PutHexLn(n, v); }                         \
    static void channel##HexSp(UInt32 n, UInt32 v) { channel().PutHexSp(n, v); }                         \
    static void channel##StrLn(const char* t) { channel().PutStrLn(t); }                                  \
    static void channel##StrSp(const char* t) { channel().PutStrSp(t); }                                  \
    static void channel##FewArgs() { channel().PutFewArgs(); }                                            \
    static void channel##NewLine() { channel().PutCrLf(); }                                               \
    static void channel##Space() { channel().PutSpace(); }                                                \
    static void channel##DecW(UInt32 n, UInt32 v) { channel().PutDecWidth(n, v); }                       \
    static void channel##Dec(UInt32 v) { channel().PutDec(v); }                                           \
    static void channel##Hex(UInt32 n, UInt32 v) { channel().PutHex(n, v); }                             \
    static void channel##Str(const char* t) { channel().PutStr(t); }                                      \
    static void channel##Char(int c) { channel().PutChar(c); }
    HDAVC_MON_FORWARDS(Err)
    HDAVC_MON_FORWARDS(Msg)
    HDAVC_MON_FORWARDS(Dbg)
    HDAVC_MON_FORWARDS(Tim)
    HDAVC_MON_FORWARDS(Tmp)
    HDAVC_MON_FORWARDS(Bup)
    HDAVC_MON_FORWARDS(File)
#undef HDAVC_MON_FORWARDS
    static void ErrTagLn(const char* text) { Err().Log(text); }

    // The filter rows {name, enable flag}, filled by Init.
    static MonFltTbl m_monFilter[8];
};
