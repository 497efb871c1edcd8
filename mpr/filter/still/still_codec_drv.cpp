#include "mpr/filter/still/still_codec_drv.h"

#include <cstring>

#include "mpr/filter/still/still_encoder_if.h"
#include "platform/sys/sys.h"

StillEncoderIf* StillCodecDrv::mp_stillEncoderOwner = nullptr;

namespace {

StillCodecDevice* s_stillDevice = nullptr;
sys::Mutex s_stillCommandLock;

void scd_put32(UInt8* p, UInt32 v) { std::memcpy(p, &v, 4); }

}  // namespace

StillCodecDevice::~StillCodecDevice() = default;

void StillCodecDrv::SetDevice(StillCodecDevice* device) {
    s_stillCommandLock.lock();
    s_stillDevice = device;
    s_stillCommandLock.unlock();
}

void StillCodecDrv::BuildConfigBlock(const StillBufConfigParam* p, UInt8 block[52]) {
    std::memset(block, 0, kBlockBytes);
    std::memcpy(block, "0200", 4);
    scd_put32(block + 8, p->streamBufPhys);
    scd_put32(block + 12, p->streamBufSize);
    scd_put32(block + 16, p->fifthWord);
    scd_put32(block + 20, p->streamBufStart);
    scd_put32(block + 24, p->tablePhys);
    scd_put32(block + 28, p->entries);
    scd_put32(block + 32, p->afterEntries);
    scd_put32(block + 36, p->ninthWord);
    scd_put32(block + 40, p->writeIndexPhys);
    scd_put32(block + 44, p->readIndexPhys);
    scd_put32(block + 48, p->lastWord);
}

UInt32 StillCodecDrv::StillBufConfig(const StillBufConfigParam* param) {
    if (param == nullptr) return ER_DEVICE;
    UInt8 block[kBlockBytes];
    BuildConfigBlock(param, block);
    s_stillCommandLock.lock();
    UInt32 rc = s_stillDevice != nullptr && s_stillDevice->StillBufConfig(block, param->kind) == 0 ? 0 : ER_DEVICE;
    s_stillCommandLock.unlock();
    return rc;
}

UInt32 StillCodecDrv::StillBufRelease(const StillBufReleaseParam* param) {
    if (param == nullptr) return ER_DEVICE;
    UInt8 record[12] = {};
    record[0] = param->kind;
    scd_put32(record + 4, param->readIndex);
    scd_put32(record + 8, param->captureId);
    s_stillCommandLock.lock();
    UInt32 rc = s_stillDevice != nullptr && s_stillDevice->StillBufRelease(record) == 0 ? 0 : ER_DEVICE;
    s_stillCommandLock.unlock();
    return rc;
}

void StillCodecDrv::Complete(UInt32 factor) {
    StillEncoderIf* owner = mp_stillEncoderOwner;
    if (owner != nullptr) owner->Complete(factor);
}
