// The media core library's synchronous services outside any filter graph: the checks and
// the erase of the flash backup's partition, and the encoding of a small still (a
// thumbnail) from a picture in memory by one resize-encode run of the codec.
#pragma once

#include "mpr/mprif/mpr_def.h"
#include "mpr/utils/mon_ctrl.h"

class MprUtil_Event;

struct MprLib_EncodeStillParam {
    UInt32 srcPhysAddr;
    UInt32 srcSizeX, srcSizeY;
    UInt32 dstSizeX, dstSizeY;
    UInt32 dstTgtSize;  // the size the encoder aims at, a multiple of 512
    UInt32 dstBufAddr;  // physical
    UInt32 dstBufSize;
    UInt32* dstTopOffset;  // out: the encoded data's offset from dstBufAddr
    UInt32* dstSize;       // out: its size
};

// 0 when the flash backup's control information is validly formed, else 26.
MPR::ErrCd MprLib_CheckFlashBackupStatus();
// 0 when every block of the partition reads as erased, else 26.
MPR::ErrCd MprLib_CheckPartitionAllBlockErased();
// Switches the flash store off and erases the whole partition; 0 always (the caller checks
// with MprLib_CheckPartitionAllBlockErased).
MPR::ErrCd MprLib_PartitionAllBlockErase();

// 0; 5 for a null record or result, or a destination buffer smaller than the target (the
// codec is not started); 26 when the codec reports an error; 8 for another completion or
// none within the wait, or while another encoding runs. Blocks the caller.
MPR::ErrCd MprLib_EncodeStillOnMemory(const MprLib_EncodeStillParam* param);

class MprLibCore {
public:
    static const MonCtrl* mp_dbg;  // the console's "lib" channel
    static MprUtil_Event* mp_event;
    static UInt32 m_errCode;
    // How long an encoding waits for the codec's completion.
    static constexpr int kEncodeWaitMs = 3000;
    // The codec driver's completion handler while an encoding runs (its completion thread).
    static void EventHandler(UInt32 factor, UInt32 errCode);
};
