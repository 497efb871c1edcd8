#include "flashbackup/engine/dfa.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "flashbackup/engine/dfb.h"
#include "flashbackup/engine/dfb_mcmd.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_upcalls.h"
#include "mpr/utils/mpr_util_lock.h"
#include "platform/posix/posix.h"

using Mcmd = DVDFlashBackup_Mcmd;

Int32 DFA::m_ffd = -1;
char DFA::m_flashPartitionName[50] = "/dev/cnflasha9";
bool DFA::mb_BadBlockCautionFlag = true;
UInt8 DFA::m_badBlockTable[kFbsMaxBlocks];
Int32 DFA::m_fullBlockSize = 0;
Int32 DFA::m_sectorSize = 0;
Int32 DFA::m_pageSize = 0;
Int32 DFA::m_blockSize = 0;
Int32 DFA::m_fullSectorNum = 0;
Int32 DFA::m_sectorNum = 0;
Int32 DFA::m_blockNum = 0;
MprUtil_RwLock* DFA::mp_RW_Lock = nullptr;

namespace {

constexpr UInt32 kNoPhysicalBlock = 0xFFFF;

void dfa_event(UInt32 sub, UInt32 a, UInt32 b, UInt32 c = 0) { log::Put(16, kFbsLogMain, sub, a & 0xFFFF, b & 0xFFFF, c & 0xFFFF); }

UInt32 dfa_first_sector(UInt32 block) { return block * static_cast<UInt32>(DFA::m_fullSectorNum); }

// The physical block behind a logical one. This driver links a logical block to a
// physical one only when it is written or erased, so an unlinked block is first erased
// (which links it when a good physical block is left) before it counts as bad.
int dfa_physical(UInt32 block, UInt32* physical) {
    int value = static_cast<int>(dfa_first_sector(block));
    if (posix::ioctl(DFA::m_ffd, SDM_IOC_GETPBLKID, &value) < 0) return FBS_DRIVER_ERROR;
    if ((static_cast<UInt32>(value) & 0xFFFF) == kNoPhysicalBlock) {
        int reuse = static_cast<int>(dfa_first_sector(block));
        if (posix::ioctl(DFA::m_ffd, SDM_IOC_ERASE_REUSE, &reuse) == 0 && reuse == 0) {
            value = static_cast<int>(dfa_first_sector(block));
            if (posix::ioctl(DFA::m_ffd, SDM_IOC_GETPBLKID, &value) < 0) return FBS_DRIVER_ERROR;
        } else {
            value = static_cast<int>(kNoPhysicalBlock);
        }
    }
    *physical = static_cast<UInt32>(value) & 0xFFFF;
    return FBS_OK;
}

}  // namespace

int DFA::OpenDriver() {
    int fd = posix::open(m_flashPartitionName, O_RDWR);
    if (fd < 0) {
        Mcmd::ErrorPrintLn("[DFB]DFA::OpenDriver--driver open error[%s]", m_flashPartitionName);
        dfa_event(273, FBS_DRIVER_ERROR, static_cast<UInt32>(fd));
        return FBS_DRIVER_ERROR;
    }
    m_ffd = fd;
    Mcmd::DebugPrintLn("[DFB]DFA::OpenDriver--nand flash driver open[%s]", m_flashPartitionName);
    if (mp_RW_Lock == nullptr) {
        mp_RW_Lock = new (std::nothrow) MprUtil_RwLock(MprUtil_RwLock::kFast);
        if (mp_RW_Lock == nullptr) {
            posix::close(m_ffd);
            m_ffd = -1;
            dfa_event(273, FBS_INIT_FAILED, static_cast<UInt32>(fd));
            return FBS_INIT_FAILED;
        }
    }
    dfa_event(272, 0, static_cast<UInt32>(fd));
    return FBS_OK;
}

int DFA::CloseDriver() {
    int rc = FBS_OK;
    if (m_ffd < 0) {
        Mcmd::ErrorPrintLn("[DFB]DFA::CloseDriver--Driver not opened");
        rc = FBS_DRIVER_ERROR;
    } else {
        posix::close(m_ffd);
    }
    dfa_event(rc == FBS_OK ? 288 : 289, static_cast<UInt32>(rc), static_cast<UInt32>(m_ffd));
    m_ffd = -1;
    Mcmd::DebugPrintLn("[DFB]DFA::CloseDriver--nand flash driver closed");
    delete mp_RW_Lock;
    mp_RW_Lock = nullptr;
    return rc;
}

int DFA::GetFlashGeometry() {
    if (m_ffd < 0) return FBS_DRIVER_ERROR;
    int full = 0;
    int sector = 0;
    if (posix::ioctl(m_ffd, MMS_IOC_GETBLOCKSIZE, &full) < 0) {
        dfa_event(256, 1, 0);
        return FBS_DRIVER_ERROR;
    }
    if (posix::ioctl(m_ffd, MMS_IOC_GETPAGESIZE, &sector) < 0) {
        dfa_event(256, 2, 0);
        return FBS_DRIVER_ERROR;
    }
    off_t size = posix::lseek(m_ffd, 0, SEEK_END);
    // A block must hold its head and at least one sector; the record is one 512-byte sector.
    if (size < 0 || full <= 0 || sector != kFbsRecordSize || full <= 4 * sector || full % sector != 0) {
        dfa_event(256, 3, 0);
        return FBS_DRIVER_ERROR;
    }
    m_sectorSize = sector;
    m_pageSize = 4 * sector;
    off_t blocks = size / full;
    m_blockNum = static_cast<Int32>(blocks > kFbsMaxBlocks ? kFbsMaxBlocks : blocks);
    m_fullBlockSize = full;
    m_blockSize = full - 4 * sector;
    m_fullSectorNum = full / sector;
    m_sectorNum = m_blockSize / sector;
    return FBS_OK;
}

int DFA::Init() {
    int rc = OpenDriver();
    if (rc != FBS_OK) {
        Mcmd::ErrorPrintLn("[DFB]DFA::Init-driver open failed");
        return rc;
    }
    Mcmd::DebugPrintLn("[DFB]DFA::Init-driver open end");
    rc = GetFlashGeometry();
    if (rc != FBS_OK) {
        CloseDriver();
        return rc;
    }
    std::memset(m_badBlockTable, 0xFF, sizeof m_badBlockTable);
    if ((DFB::m_eepData & 0x01) == 0) {
        Mcmd::DebugPrintLn("[DFB]DFA::Init-BadBlock Erase Test");
        for (Int32 b = 0; b < m_blockNum; ++b) {
            UInt8 bad = 0;
            mb_BadBlockCautionFlag = false;
            GetBadBlock(static_cast<UInt32>(b), &bad);
            mb_BadBlockCautionFlag = true;
            if (bad == 1) FlashErase(static_cast<UInt32>(b));
        }
    }
    int remembered = FBS_OK;
    for (Int32 b = 0; b < m_blockNum; ++b) {
        UInt32 physical = 0;
        if (dfa_physical(static_cast<UInt32>(b), &physical) != FBS_OK) {
            remembered = FBS_DRIVER_ERROR;
            continue;
        }
        if (physical == kNoPhysicalBlock) {
            MprUtil_IssueSelfCheckCode(4);
            dfa_event(384, dfa_first_sector(static_cast<UInt32>(b)), static_cast<UInt32>(b));
            if (remembered != FBS_OK) CloseDriver();
            return remembered;
        }
    }
    if (remembered != FBS_OK) {
        CloseDriver();
        return remembered;
    }
    // The driver writes a 16-bit count.
    UInt32 bad = 0;
    if (posix::ioctl(m_ffd, MMS_IOC_GETNUMBADBLK, &bad) < 0) {
        CloseDriver();
        return FBS_DRIVER_ERROR;
    }
    if ((bad & 0xFFFF) > 17) {
        MprUtil_IssueSelfCheckCode(4);
        dfa_event(385, 0, 0);
    }
    return FBS_OK;
}

int DFA::FlashRead(UInt32 block, UInt32 offset, void* buffer, UInt32 length, UInt32* readLength) {
    Mcmd::LocalLog(304, block, 0, offset);
    if (readLength != nullptr) *readLength = 0;
    if (m_ffd < 0) {
        Mcmd::ErrorPrintLn("[DFB]DFA::FlashRead--Driver not opened");
        return FBS_DRIVER_ERROR;
    }
    off_t address = static_cast<off_t>(block) * m_fullBlockSize + m_pageSize + offset;
    int rc = FBS_OK;
    ssize_t got = 0;
    {
        FbsLockHold hold(DFA::mp_RW_Lock);
        off_t at = posix::lseek(m_ffd, address, SEEK_SET);
        if (at != address) {
            Mcmd::ErrorPrintLn("[DFB]DFA::FlashRead--seek failed address=[%ld],ret offset[%ld]", static_cast<long>(address),
                               static_cast<long>(at));
            rc = FBS_OUT_OF_RANGE;
        } else {
            got = posix::read(m_ffd, buffer, length);
            if (got < 0) rc = FBS_READ_MISS;
        }
    }
    if (rc != FBS_OK) {
        dfa_event(305, static_cast<UInt32>(rc), static_cast<UInt32>(address));
        dfa_event(306, length, 0);
        Mcmd::LocalLog(305, static_cast<UInt32>(rc), 0, 0);
        return rc;
    }
    if (readLength != nullptr) *readLength = static_cast<UInt32>(got);
    Mcmd::LocalLog(305, 0, length, 0);
    return FBS_OK;
}

int DFA::FlashReadAddress(UInt32 address, void* buffer, UInt32 length, UInt32* readLength) {
    if (m_blockSize <= 0) return FBS_DRIVER_ERROR;
    return FlashRead(address / static_cast<UInt32>(m_blockSize), address % static_cast<UInt32>(m_blockSize), buffer, length,
                     readLength);
}

int DFA::FlashWrite(UInt32 block, UInt32 offset, const void* data, UInt32 length, UInt32* writtenLength) {
    Mcmd::LocalLog(320, block, 0, offset);
    if (writtenLength != nullptr) *writtenLength = 0;
    if (m_ffd < 0) {
        Mcmd::ErrorPrintLn("[DFB]DFA::FlashWrite--Driver not opened");
        return FBS_DRIVER_ERROR;
    }
    if (m_sectorSize <= 0 || length % static_cast<UInt32>(m_sectorSize) != 0) {
        Mcmd::ErrorPrintLn("[DFB]DFA::FlashWrite--wrong write length[%u]", length);
        return FBS_DRIVER_ERROR;
    }
    off_t address = static_cast<off_t>(offset) + static_cast<off_t>(block) * m_fullBlockSize + m_pageSize;
    if (length == 0) {
        CheckBadBlock(block);
        return FBS_OK;
    }
    const UInt8* bytes = static_cast<const UInt8*>(data);
    UInt32 done = 0;
    int rc = FBS_OK;
    while (done < length) {
        // One call per run of sectors up to the driver's next 8-sector boundary (the unit it
        // programs in one go), so that a failure is known to that run and written data is
        // never counted twice.
        UInt32 sectorIndex = static_cast<UInt32>(address / m_sectorSize);
        UInt32 run = 8 - sectorIndex % 8;
        UInt32 left = (length - done) / static_cast<UInt32>(m_sectorSize);
        if (run > left) run = left;
        if (Mcmd::m_nextWriteCrashFlag || Mcmd::m_ctrlInfoNextWriteCrashFlag) run = 1;
        const ssize_t want = static_cast<ssize_t>(run) * m_sectorSize;
        ssize_t put = 0;
        {
            FbsLockHold hold(DFA::mp_RW_Lock);
            if (posix::lseek(m_ffd, address, SEEK_SET) != address) {
                rc = FBS_OUT_OF_RANGE;
            } else {
                put = posix::write(m_ffd, bytes + done, static_cast<size_t>(want));
            }
        }
        if (rc != FBS_OK) break;
        if (put != want) {
            CheckBadBlock(block);
            rc = m_badBlockTable[block < kFbsMaxBlocks ? block : 0] == 1 ? FBS_FATAL_WRITE_ERROR : FBS_WRITE_MISS;
            break;
        }
        bool& crash = block > 1 ? Mcmd::m_nextWriteCrashFlag : Mcmd::m_ctrlInfoNextWriteCrashFlag;
        if (crash) {
            crash = false;
            PBlockErase(block);
            CheckBadBlock(block);
            rc = FBS_FATAL_WRITE_ERROR;
            break;
        }
        done += static_cast<UInt32>(want);
        if (writtenLength != nullptr) *writtenLength = done;
        address += want;
    }
    if (rc != FBS_OK) {
        CheckBadBlock(block);
        dfa_event(321, static_cast<UInt32>(rc), static_cast<UInt32>(address));
        dfa_event(322, length, 0);
        Mcmd::LocalLog(321, static_cast<UInt32>(rc), 0, 0);
        return rc;
    }
    CheckBadBlock(block);
    Mcmd::LocalLog(321, 0, length, 0);
    return FBS_OK;
}

int DFA::FlashWriteAddress(UInt32 address, const void* data, UInt32 length, UInt32* writtenLength) {
    if (m_blockSize <= 0) return FBS_DRIVER_ERROR;
    return FlashWrite(address / static_cast<UInt32>(m_blockSize), address % static_cast<UInt32>(m_blockSize), data, length,
                      writtenLength);
}

int DFA::FlashErase(UInt32 block) {
    if (block > 1 && (DFB::m_eepData & 0x02) != 0) {
        UInt8 bad = 0;
        GetBadBlock(block, &bad);
        if (bad == 1) {
            dfa_event(353, FBS_ERASE_MISS, block);
            return FBS_ERASE_MISS;
        }
    }
    if (m_ffd < 0) {
        Mcmd::ErrorPrintLn("[DFB]DFA::FlashErase--Driver not opened");
        return FBS_DRIVER_ERROR;
    }
    Mcmd::DebugPrintLn("[DFB] ERASE BLOCK[%u]", block);
    int value = static_cast<int>(dfa_first_sector(block));
    if (posix::ioctl(m_ffd, SDM_IOC_ERASE_REUSE, &value) < 0) {
        Mcmd::ErrorPrintLn("[DFB]DFA::FlashErase parameter error = [%u]", block);
        CheckBadBlock(block);
        dfa_event(353, FBS_DRIVER_ERROR, block);
        return FBS_DRIVER_ERROR;
    }
    if (value != 0) {
        Mcmd::ErrorPrintLn("[DFB]DFA::FlashErase new allocate failed. block = [%u]", block);
        CheckBadBlock(block);
        dfa_event(353, FBS_ERASE_MISS, block);
        return FBS_ERASE_MISS;
    }
    CheckBadBlock(block);
    dfa_event(352, 0, block);
    return FBS_OK;
}

int DFA::CheckBadBlock(UInt32 block) {
    Mcmd::LowDebugPrintLn("[DFB]DFA::CheckBadBlock block=[%u]", block);
    UInt32 physical = 0;
    if (block >= kFbsMaxBlocks || static_cast<Int32>(block) >= m_blockNum || m_ffd < 0 ||
        dfa_physical(block, &physical) != FBS_OK) {
        dfa_event(387, block < kFbsMaxBlocks ? dfa_first_sector(block) : 0, block);
        return FBS_OK;
    }
    if (physical == kNoPhysicalBlock) {
        m_badBlockTable[block] = 1;
        if (mb_BadBlockCautionFlag) {
            MprUtil_IssueSelfCheckCode(4);
            dfa_event(386, dfa_first_sector(block), block);
        }
        Mcmd::MCmdPrintLn("[DFB]DFA::CheckBadBlock<<BadBlockOver>>--BlockNo[%u(%u)]ret[%d]PBlockNo[%u]", block,
                          dfa_first_sector(block), 0, physical);
    } else {
        m_badBlockTable[block] = 0;
    }
    return FBS_OK;
}

int DFA::GetBadBlock(UInt32 block, UInt8* flag) {
    Mcmd::LowDebugPrintLn("[DFB]DFA::GetBadBlock block=[%u]", block);
    if (block >= kFbsMaxBlocks) {
        dfa_event(388, 0, block);
        if (flag != nullptr) *flag = 1;
        return FBS_INVALID_PARAM;
    }
    if (m_badBlockTable[block] == 0xFF) CheckBadBlock(block);
    if (flag != nullptr) *flag = m_badBlockTable[block] == 0xFF ? 1 : m_badBlockTable[block];
    return FBS_OK;
}

int DFA::CountNormalBlockNum(int limit) {
    int i = 0;
    while (i < m_blockNum && i < limit) {
        UInt8 bad = 1;
        GetBadBlock(static_cast<UInt32>(i), &bad);
        if (bad != 0) break;
        ++i;
    }
    return i;
}

int DFA::ReplaceBadBlock(int* goodBlocks) {
    Mcmd::DebugPrintLn("[DFB]DFA::ReplaceBadBlock start");
    int f = 0;
    int r = m_blockNum - 1;
    Mcmd::DebugPrintLn("[DFB]fBlock[%d],rBlock[%d]", f, r);
    bool failed = false;
    while (f < r) {
        UInt32 physical = 0;
        if (dfa_physical(static_cast<UInt32>(r), &physical) != FBS_OK) {
            failed = true;
            break;
        }
        if (physical == kNoPhysicalBlock) {
            --r;
            continue;
        }
        Mcmd::DebugPrintLn("[DFB]valid block find !rBlock[%d]", r);
        bool badFound = false;
        while (f < r) {
            if (dfa_physical(static_cast<UInt32>(f), &physical) != FBS_OK) {
                failed = true;
                break;
            }
            if (physical == kNoPhysicalBlock) {
                Mcmd::DebugPrintLn("[DFB]bad block find !fBlock[%d]", f);
                badFound = true;
                break;
            }
            Mcmd::LowDebugPrintLn("[DFB]result   fBlock[%d]pblock[%u]", f, physical);
            ++f;
        }
        if (failed) break;
        if (!badFound || r <= f) {
            Mcmd::DebugPrintLn("[DFB]crossing search blocks:");
            Mcmd::DebugPrintLn("fBlock[%d],rBlock[%d]::Replace work end", f, r);
            break;
        }
        Mcmd::DebugPrintLn("[DFB]swap block likage fBlock[%d]rBlock[%d]", f, r);
        int pair[2] = {static_cast<int>(dfa_first_sector(static_cast<UInt32>(f))),
                       static_cast<int>(dfa_first_sector(static_cast<UInt32>(r)))};
        if (posix::ioctl(m_ffd, SDM_IOC_SWAPBLK, pair) < 0) {
            failed = true;
            break;
        }
        ++f;
        --r;
    }
    if (failed) {
        dfa_event(337, FBS_DRIVER_ERROR, 0);
        return FBS_OK;
    }
    std::memset(m_badBlockTable, 0xFF, sizeof m_badBlockTable);
    int good = CountNormalBlockNum(kFbsMaxBlocks);
    if (goodBlocks != nullptr) *goodBlocks = good;
    Mcmd::DebugPrintLn("result *p_blockNum[%d]", good);
    for (Int32 b = 0; b < m_blockNum && b < kFbsMaxBlocks; ++b) CheckBadBlock(static_cast<UInt32>(b));
    dfa_event(336, 0, static_cast<UInt32>(good));
    return FBS_OK;
}

int DFA::PBlockErase(UInt32 block) {
    Mcmd::DebugPrintLn("[DFB]PBlockErase-- logical block[%u]", block);
    if (static_cast<Int32>(block) >= m_blockNum) {
        dfa_event(369, FBS_INVALID_PARAM, block);
        return FBS_OK;
    }
    int value = static_cast<int>(dfa_first_sector(block));
    if (posix::ioctl(m_ffd, SDM_IOC_GETPBLKID, &value) < 0) {
        Mcmd::ErrorPrintLn("[DFB]PBlockErase--ioctl(SDM_IOC_GETPBLKID)error");
        dfa_event(369, FBS_DRIVER_ERROR, block);
        return FBS_OK;
    }
    Mcmd::DebugPrintLn("[DFB]PBlockErase-- logical block[%u] to physical block[%d]", block, value);
    int rc = FBS_OK;
    if ((static_cast<UInt32>(value) & 0xFFFF) != kNoPhysicalBlock) {
        if (posix::ioctl(m_ffd, MMS_IOC_PERASE, &value) < 0) {
            Mcmd::ErrorPrintLn("[DFB]PBlockErase--ioctl(MMS_IOC_PERASE)error");
            rc = FBS_FATAL_WRITE_ERROR;
        }
    }
    dfa_event(rc == FBS_OK ? 368 : 369, static_cast<UInt32>(rc), block);
    return FBS_OK;
}

int DFA::DebugFlashRead(UInt32 block, UInt32 offset, void* buffer, UInt32 length, UInt32* readLength) {
    if (readLength != nullptr) *readLength = 0;
    if (m_ffd < 0) return FBS_DRIVER_ERROR;
    off_t address = static_cast<off_t>(block) * m_fullBlockSize + offset;
    if (posix::lseek(m_ffd, address, SEEK_SET) != address) return FBS_OUT_OF_RANGE;
    ssize_t got = posix::read(m_ffd, buffer, length);
    if (got < 0) return FBS_READ_MISS;
    if (readLength != nullptr) *readLength = static_cast<UInt32>(got);
    return FBS_OK;
}

int DFA::DebugDispBlockStatus(int block) {
    if (block >= m_blockNum) return FBS_INVALID_PARAM;
    int first = block < 0 ? 0 : block;
    int last = block < 0 ? m_blockNum - 1 : block;
    for (int b = first; b <= last; ++b) {
        int value = static_cast<int>(dfa_first_sector(static_cast<UInt32>(b)));
        if (m_ffd < 0 || posix::ioctl(m_ffd, SDM_IOC_GETPBLKID, &value) < 0) {
            Mcmd::MCmdPrintLn("[DFB]DebugDispBlockStatus -- SDM_IOC_GETPBLKID dailed. block[%d]", b);
        } else {
            Mcmd::MCmdPrintLn("[DFB]logical block[%d] to physical block[%d]", b, value);
        }
    }
    return FBS_OK;
}

int DFA::GetDriverInfo(DfaDriverInfo* info) {
    if (info == nullptr) return FBS_INVALID_PARAM;
    info->fd = m_ffd;
    info->path = m_flashPartitionName;
    info->blockOffset = 0;
    if (m_ffd < 0) return FBS_DRIVER_ERROR;
    UInt32 bad = 0;  // the driver writes 16 bits
    if (posix::ioctl(m_ffd, MMS_IOC_GETNUMBADBLK, &bad) < 0) return FBS_DRIVER_ERROR;
    info->internalBadBlockNum = static_cast<Int32>(bad & 0xFFFF);
    return FBS_OK;
}
