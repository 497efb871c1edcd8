// What the writer's two source files share (one translation unit in the unity build).
#pragma once

#include "mpr/filter/write/base/base_movie_writer_mon.h"
#include "mpr/utils/mpr_types.h"

// The two values tag trace lines as coming from the writer filter itself in its base format;
// FLT_ERROR and movw_dbg_hex below pass them on so their callers need not.
constexpr UInt32 kMovwKind = BaseMovieWriterMon::KIND_FLT;
constexpr UInt32 kMovwFormat = BaseMovieWriterMon::FMT_BASE;
constexpr UInt32 kMovwRsvCapacity = 256;
constexpr UInt32 kMovwRecRemainPasses = 30;
constexpr int kMovwRunWait = 100;  // milliseconds between remaining-time checks while recording

#define FLT_ERROR(site, message, code) MOVW_ERROR(kMovwKind, kMovwFormat, site, message, code)

inline void movw_dbg_hex(const char* text, UInt32 value) {
    BaseMovieWriterMon::TraceHex(BaseMovieWriterMon::CH_DBG, kMovwKind, kMovwFormat, text, value);
}

// Zero stays zero, so a success can be passed through without ever turning into the fallback. The
// table arrives as a plain pointer, so rows must match its real length. With kMovwFromWru,
// 0x56001103 gives 0x56000603, and a code without a row gives the fallback.
inline UInt32 movw_map(const UInt32 (*table)[2], UInt32 rows, UInt32 code, UInt32 fallback) {
    if (code == 0) return 0;
    for (UInt32 i = 0; i < rows; ++i)
        if (table[i][0] == code) return table[i][1];
    return fallback;
}

// Foreign codes mapped into the writer's medium codes.
inline constexpr UInt32 kMovwFromWru[][2] = {
    {0x56001101, 0x56000601}, {0x56001102, 0x56000602}, {0x56001103, 0x56000603}, {0x56001104, 0x56000604},
    {0x56001201, 0x56000701}, {0x56001202, 0x56000702}, {0x56001203, 0x56000703}, {0x56001204, 0x56000704},
    {0x56001205, 0x56000705}};
inline constexpr UInt32 kMovwFromRat[][2] = {
    {0x56003107, 0x56000601}, {0x56003108, 0x56000602}, {0x56003109, 0x56000603}, {0x5600310a, 0x56000604},
    {0x5600310b, 0x56000701}, {0x5600310c, 0x56000702}, {0x5600310d, 0x56000703}, {0x5600310e, 0x56000704},
    {0x5600310f, 0x56000705}};
inline constexpr UInt32 kMovwFromDfs[][2] = {
    {0x0e200001, 0x56000601}, {0x0e400002, 0x56000602}, {0x0e800007, 0x56000603}, {0x0e800006, 0x56000604},
    {0x56001201, 0x56000701}, {0x0ef0000e, 0x56000702}, {0x0ef0000f, 0x56000703}, {0x0ef00010, 0x56000704},
    {0x0ef00011, 0x56000705}};

// The 9 is the row count of kMovwFromDfs and has to change with it: too small hides the last rows,
// too large reads past the table.
inline UInt32 movw_dfs_code(UInt32 code, UInt32 fallback) { return movw_map(kMovwFromDfs, 9, code, fallback); }
