// Device access of the flash backup service: the internal NAND's partition node
// ("/dev/cnflasha9"), its geometry, block-relative and linear reads, writes and erases,
// the bad-block table and the compaction of bad blocks behind the good ones.
//
// Every block starts with a head of 4 sectors that is never read or written; a block's
// usable area follows it. A linear address a is block a / usable block size, offset
// a mod usable block size.
#pragma once

#include <cstdint>

#include "flashbackup/engine/fbs.h"
#include "mpr/utils/mpr_types.h"

class MprUtil_RwLock;

// The storage driver's requests on the partition node.
constexpr unsigned long MMS_IOC_GETBLOCKSIZE = 0x80046D01;
constexpr unsigned long MMS_IOC_GETPAGESIZE = 0x80046D02;
constexpr unsigned long MMS_IOC_GETNUMBADBLK = 0x80046D0B;
constexpr unsigned long MMS_IOC_PERASE = 0xC0046D80;
constexpr unsigned long SDM_IOC_ERASE_REUSE = 0xC0045320;
constexpr unsigned long SDM_IOC_GETPBLKID = 0xC0045321;
constexpr unsigned long SDM_IOC_SWAPBLK = 0xC0045322;

struct DfaDriverInfo {
    Int32 fd;
    const char* path;
    Int32 blockOffset;
    Int32 internalBadBlockNum;
};

class DFA {
public:
    static int Init();
    static int OpenDriver();
    static int CloseDriver();
    static int GetFlashGeometry();
    static int FlashRead(UInt32 block, UInt32 offset, void* buffer, UInt32 length, UInt32* readLength);
    static int FlashReadAddress(UInt32 address, void* buffer, UInt32 length, UInt32* readLength);
    static int FlashWrite(UInt32 block, UInt32 offset, const void* data, UInt32 length, UInt32* writtenLength);
    static int FlashWriteAddress(UInt32 address, const void* data, UInt32 length, UInt32* writtenLength);
    static int FlashErase(UInt32 block);
    static int CheckBadBlock(UInt32 block);
    static int GetBadBlock(UInt32 block, UInt8* flag);
    static int CountNormalBlockNum(int limit);
    static int ReplaceBadBlock(int* goodBlocks);
    static int PBlockErase(UInt32 block);
    static int DebugFlashRead(UInt32 block, UInt32 offset, void* buffer, UInt32 length, UInt32* readLength);
    static int DebugDispBlockStatus(int block);
    // The driver's information for the console: descriptor, path, offset 0 and the number
    // of bad blocks the driver knows; 67 when the node is not open or the query fails.
    static int GetDriverInfo(DfaDriverInfo* info);

    static Int32 m_ffd;
    static char m_flashPartitionName[50];
    static bool mb_BadBlockCautionFlag;
    static UInt8 m_badBlockTable[kFbsMaxBlocks];
    static Int32 m_fullBlockSize;
    static Int32 m_sectorSize;
    static Int32 m_pageSize;
    static Int32 m_blockSize;
    static Int32 m_fullSectorNum;
    static Int32 m_sectorNum;
    static Int32 m_blockNum;
    static MprUtil_RwLock* mp_RW_Lock;
};
