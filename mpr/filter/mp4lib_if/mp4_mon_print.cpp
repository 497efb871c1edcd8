#include "mpr/filter/mp4lib_if/mp4_mon_print.h"

#include "mpr/utils/mpr_log.h"

namespace mp4mon {

namespace {
bool Head(const MonCtrl& channel, bool withTag, const char* kind, int line) {
    if (!channel.GetEnable()) return false;
    if (withTag) channel.PutTag();
    channel.PutStr(kind);
    channel.PutStr("(");
    channel.PutDec(static_cast<UInt32>(line));
    channel.PutStr(")");
    return true;
}
}  // namespace

void PutLine(const MonCtrl& channel, bool withTag, const char* kind, int line, const char* text) {
    if (!Head(channel, withTag, kind, line)) return;
    channel.PutStrLn(text);
}

void PutDec(const MonCtrl& channel, bool withTag, int line, const char* label, UInt32 value) {
    if (!Head(channel, withTag, "[DEBUG]", line)) return;
    channel.PutStr(label);
    channel.PutStr(" :");
    channel.PutDecLn(value);
}

void PutHex(const MonCtrl& channel, bool withTag, int line, const char* label, UInt32 value) {
    if (!Head(channel, withTag, "[DEBUG]", line)) return;
    channel.PutStr(label);
    channel.PutStr(" :0x");
    channel.PutHexLn(8, value);
}

void PutErr(const MonCtrl& channel, bool withTag, UInt32 logMain, UInt32 level, UInt32 code, const char* file,
            int line) {
    if (code == 0) return;
    log::Put(16, logMain, level, code >> 16, code & 0xFFFF, static_cast<UInt32>(line));
    if (!channel.GetEnable()) return;
    if (withTag) channel.PutTag();
    channel.PutStr("[ERROR] at ");
    channel.PutStr(file);
    channel.PutStr("(");
    channel.PutDec(static_cast<UInt32>(line));
    channel.PutStr(") ErrCd: 0x");
    channel.PutHexLn(8, code);
}

}  // namespace mp4mon
