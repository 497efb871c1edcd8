// The codec driver's door to the companion processor, the part the runtime uses: the
// answer to the companion's debug-file requests (message 0x520 over /dev/ipcm).
#pragma once

#include "mpr/utils/mpr_types.h"

// Sends one 8-byte message to the companion processor: 0 done, 4 the device or the
// connect failed, 2 the write failed, 3 the close failed.
UInt32 IPCM_SendMsg(UInt32 messageId, const UInt8 data[8]);

class CodecDrv {
public:
    static constexpr UInt32 kDebugResponseMessage = 0x520;
    enum DebugKind : UInt32 { kOpen = 0, kClose = 1, kRead = 2, kWrite = 3 };

    // {0x0300 (16-bit), 0x0100 + kind (16-bit), result (32-bit)}, little-endian; a kind
    // above 3 sends nothing. The send's own result.
    static UInt32 SendAVConDebugResponse(UInt32 result, UInt32 kind);
};
