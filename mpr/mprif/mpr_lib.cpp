#include "mpr/mprif/mpr_lib.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "flashbackup/store/flash_lib.h"
#include "mpr/codec/codec_drv.h"
#include "mpr/memlib/mem_info.h"
#include "mpr/mprif/mprif_mcmd.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_util_lock.h"

const MonCtrl* MprLibCore::mp_dbg = MprIfMcmd::GetLibChannel();
MprUtil_Event* MprLibCore::mp_event = nullptr;
UInt32 MprLibCore::m_errCode = 0;

namespace {

constexpr UInt32 kLogKind = 2;
constexpr UInt32 kLogMain = 0xC3;
constexpr UInt32 kFactorDone = 7;

// One encoding at a time: the event, the error code and the codec's handler are single.
sys::Mutex& encode_lock() {
    static sys::Mutex mutex;
    return mutex;
}

// The event against a late completion on the codec's thread while the encoding ends.
sys::Mutex& event_lock() {
    static sys::Mutex mutex;
    return mutex;
}

void put(const char* text) { MprLibCore::mp_dbg->PutStr(text); }

void put_params(const MprLib_EncodeStillParam& p) {
    char text[320];
    std::snprintf(text, sizeof text,
                  " Parameter ....\r\n   src PhysAddr       = %08X\r\n   src size ( X x Y ) = %u x %u\r\n"
                  "   dst size ( X x Y ) = %u x %u\r\n   dst target size    = %u\r\n   dst buffer addr    = %08X\r\n"
                  "   dst buffer size    = %08X\r\n",
                  p.srcPhysAddr, p.srcSizeX, p.srcSizeY, p.dstSizeX, p.dstSizeY, p.dstTgtSize, p.dstBufAddr,
                  p.dstBufSize);
    put(text);
}

MPR::ErrCd end_encoding(UInt32 logData, const char* text, MPR::ErrCd result) {
    CodecDrv::ClearIntHandler();
    {
        std::lock_guard<sys::Mutex> guard(event_lock());
        delete MprLibCore::mp_event;
        MprLibCore::mp_event = nullptr;
    }
    if (logData != 0) log::Put(kLogKind, kLogMain, 0x1307, logData, 0, 0);
    put(text);
    if (logData == 0) log::Put(kLogKind, kLogMain, 0x1307, 0, 0, 0);
    return result;
}

}  // namespace

MPR::ErrCd MprLib_CheckFlashBackupStatus() {
    put("[MprLib] CheckFlashBackupStatus Start\r\n");
    if (FlashLib::IsValidCtrlInfoFormation() == 1) {
        put("[MprLib] CheckFlashBackupStatus End\r\n");
        return MPR::ER_OK;
    }
    put("[MprLib] CheckFlashBackupStatus Err\r\n");
    return MPR::ER_FAILED;
}

MPR::ErrCd MprLib_CheckPartitionAllBlockErased() {
    put("[MprLib] CheckPartitionAllBlockErased Start\r\n");
    if (FlashLib::IsFlashAllCleared() == 1) {
        put("[MprLib] CheckPartitionAllBlockErased End\r\n");
        return MPR::ER_OK;
    }
    put("[MprLib] CheckPartitionAllBlockErased Err\r\n");
    return MPR::ER_FAILED;
}

MPR::ErrCd MprLib_PartitionAllBlockErase() {
    log::Put(kLogKind, kLogMain, 0x1108, 0, 0, 0);
    put("[MprLib] PartitionAllBlockErase Start\r\n");
    FlashLib::Disable();
    FlashLib::ForceDeleteSector();  // looked at by the caller's check, not here
    put("[MprLib] PartitionAllBlockErase End\r\n");
    log::Put(kLogKind, kLogMain, 0x1308, 0, 0, 0);
    return MPR::ER_OK;
}

void MprLibCore::EventHandler(UInt32 factor, UInt32 errCode) {
    m_errCode = errCode;
    UInt32 sub = factor == 7 ? 0x1403 : factor == 20 ? 0x1402 : factor == 22 ? 0x1401 : 0;
    if (sub == 0) return;
    log::Put(kLogKind, kLogMain, sub, 0, 0, 0);
    std::lock_guard<sys::Mutex> guard(event_lock());
    if (mp_event != nullptr) mp_event->Set(factor);
}

MPR::ErrCd MprLib_EncodeStillOnMemory(const MprLib_EncodeStillParam* param) {
    if (param == nullptr || param->dstTopOffset == nullptr || param->dstSize == nullptr) return MPR::ER_INVALID_PARAM;
    std::unique_lock<sys::Mutex> busy(encode_lock(), std::try_to_lock);
    if (!busy.owns_lock()) return MPR::ER_INTERNAL;
    const MprLib_EncodeStillParam& p = *param;
    log::Put(kLogKind, kLogMain, 0x1107, 0, 0, 0);
    put("[MprLib] Encode Still On Memory Start\r\n");
    put_params(p);
    if ((p.dstTgtSize & 0x1FF) != 0) put("[MprLib] dstTgtSize must be alignment.\r\n");
    // The encoder writes about the target size into the buffer: a smaller one would overrun.
    if (p.dstBufSize < p.dstTgtSize) {
        put("[MprLib] too small dstBufSize\r\n");
        log::Put(kLogKind, kLogMain, 0x1307, 4, 0, 0);
        return MPR::ER_INVALID_PARAM;
    }
    UInt32 infoPhys = 0, commPhys = 0, size = 0;
    void* infoLogical = nullptr;
    void* commLogical = nullptr;
    if (MemInfo::GetArea(6, &infoPhys, &infoLogical, &size) < 56 || infoLogical == nullptr ||
        MemInfo::GetArea(5, &commPhys, &commLogical, &size) < 8 || commLogical == nullptr) {
        put("[MprLib] Encode Still On Memory Error\r\n");
        log::Put(kLogKind, kLogMain, 0x1307, 4, 0, 0);
        return MPR::ER_INTERNAL;
    }
    MprLibCore::m_errCode = 0;
    {
        std::lock_guard<sys::Mutex> guard(event_lock());
        MprLibCore::mp_event = new MprUtil_Event();
    }
    CodecDrv::SetIntHandler(&MprLibCore::EventHandler);
    const UInt32 one = 1;  // the host status word: the table's two entries less one
    std::memcpy(commLogical, &one, 4);

    StillBufConfigParam config{};
    config.bufferKind = 2;
    config.streamAddr = p.dstBufAddr;
    config.streamSize = p.dstBufSize;
    config.fifthWord = 512;
    config.streamStart = p.dstBufAddr;
    config.infoTableAddr = infoPhys;
    config.infoTableCount = 2;
    config.afterCount = 0;
    config.ninthWord = 0;
    config.codecWriteIndexAddr = commPhys;
    config.hostReadIndexAddr = commPhys + 4;
    StillResizeEncParam encode{};
    encode.first = 0xFFFF;
    encode.sourceAddr = p.srcPhysAddr;
    encode.sourceWidth = p.srcSizeX;
    encode.sourceHeight = p.srcSizeY;
    UInt32 rect[4] = {0, 0, p.srcSizeX, p.srcSizeY};
    std::memcpy(encode.rectA, rect, sizeof rect);
    std::memcpy(encode.rectB, rect, sizeof rect);
    encode.destWidth = p.dstSizeX;
    encode.destHeight = p.dstSizeY;
    encode.flag[2] = true;
    encode.destTargetSize = p.dstTgtSize;
    UInt32 factor = 0;
    if (CodecDrv::StillBufConfig(&config) == 0 && CodecDrv::StillResizeEnc(&encode) == 0) {
        factor = MprLibCore::mp_event->Wait(MprLibCore::kEncodeWaitMs);
    }
    if (factor == kFactorDone && MprLibCore::m_errCode == 0) {
        UInt32 top = 0, bytes = 0;
        std::memcpy(&top, static_cast<const UInt8*>(infoLogical) + 48, 4);
        std::memcpy(&bytes, static_cast<const UInt8*>(infoLogical) + 52, 4);
        *p.dstTopOffset = top - p.dstBufAddr;
        *p.dstSize = bytes;
        char text[96];
        std::snprintf(text, sizeof text, "[MprLib] ResizeEnc Compelete, dstTopOffset = %08X, dstSize = %u\r\n",
                      *p.dstTopOffset, bytes);
        put(text);
        return end_encoding(0, "[MprLib] Encode Still On Memory End\r\n", MPR::ER_OK);
    }
    if (factor == kFactorDone) {
        return end_encoding(4, "[MprLib] Decode Encode On Memory Still Encode Error\r\n", MPR::ER_FAILED);
    }
    return end_encoding(4, "[MprLib] Encode Still On Memory Error\r\n", MPR::ER_INTERNAL);
}
