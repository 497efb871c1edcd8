#include "mpr/mprif/mpr_log_rec.h"

#include "mpr/utils/mpr_log.h"

namespace mprlog {

UInt32 ApiBand(UInt32 id) { return id <= 0x40000018 ? 243 : (id > 0x41000013 ? 245 : 244); }
UInt32 CmdBand(UInt32 id) { return id <= 0x1000001D ? 243 : (id > 0x2000000B ? 245 : 244); }
UInt32 FeaBand(UInt32 id) { return id <= 0x40008014 ? 243 : (id > 0x41008003 ? 245 : 244); }

void ApiCall(UInt32 id, UInt32 value) { log::Put(kKindTrace, ApiBand(id), 0x2000 | (id & 0xFF), value & 0xFFFF, 0, 0); }
void CmdCall(UInt32 id, UInt32 value) { log::Put(kKindTrace, CmdBand(id), 0x4000 | (id & 0xFF), value & 0xFFFF, 0, 0); }
void FeaEvent(UInt32 id, UInt32 value) { log::Put(kKindTrace, FeaBand(id), 0x5000 | (id & 0xFF), value & 0xFFFF, 0, 0); }

void ApiTrace(UInt32 id, UInt32 detail, UInt32 d1, UInt32 d2, UInt32 d3) {
    log::Put(kKindTrace, ApiBand(id), ((detail << 8) | 0x1000 | (id & 0xFF)) & 0xFFFF, d1 & 0xFFFF, d2 & 0xFFFF,
             d3 & 0xFFFF);
}

void CmdTrace(UInt32 id, UInt32 detail, UInt32 d1, UInt32 d2, UInt32 d3) {
    log::Put(kKindTrace, CmdBand(id), ((detail << 8) | 0x3000 | (id & 0xFF)) & 0xFFFF, d1 & 0xFFFF, d2 & 0xFFFF,
             d3 & 0xFFFF);
}

void ApiParamBlock(UInt32 id, const UInt32* block) {
    if (block == nullptr) {
        ApiTrace(id, 1);
        return;
    }
    UInt32 main = ApiBand(id);
    UInt32 low = id & 0xFF;
    const UInt8* bytes = reinterpret_cast<const UInt8*>(block);
    log::Put(kKindTrace, main, 0x1100 + low, block[0] >> 16, block[0] & 0xFFFF, 0);
    log::Put(kKindTrace, main, 0x1200 + low, block[1] & 0xFFFF, 0, 0);
    for (UInt32 i = 0; i < 4; ++i) log::Put(kKindTrace, main, 0x1300 + 0x100 * i + low, bytes[8 + i], 0, 0);
    log::Put(kKindTrace, main, 0x1700 + low, block[3] & 0xFFFF, block[4] & 0xFFFF, block[5] & 0xFFFF);
}

void FeaStepA(UInt32 step, UInt32 value) { log::Put(kKindTrace, kMainCore, 0x6000 | (step & 0xFF), value & 0xFFFF, 0, 0); }
void FeaStepB(UInt32 step, UInt32 value) { log::Put(kKindTrace, kMainCore, 0x7000 | (step & 0xFF), value & 0xFFFF, 0, 0); }
void FeaRequest(UInt32 code, UInt32 value) {
    log::Put(kKindTrace, kMainCore, 0xA000 | (code & 0xFFF), value >> 16, value & 0xFFFF, 0);
}

void SelfCheckIssued(UInt32 kind) { log::Put(kKindTrace, kMainCore, 0x200 | (kind & 0xFF), 0, 0, 0); }
void SelfCheckCleared(UInt32 kind) { log::Put(kKindTrace, kMainCore, 0x300 | (kind & 0xFF), 0, 0, 0); }
void StartTvSystem(UInt32 tvSystem) { log::Put(kKindTrace, kMainCore, 0, tvSystem & 0xFFFF, 0, 0); }
void StartSupportDefinition(UInt32 definition) { log::Put(kKindTrace, kMainCore, 16, definition & 0xFFFF, 0, 0); }

void StartWorkArea(UInt32 type, UInt32 start, UInt32 size) {
    UInt32 sub = (type == 32 || type == 48) ? type : 0;
    log::Put(kKindTrace, kMainCore, sub, start >> 16, start & 0xFFFF, (size >> 10) & 0xFFFF);
}

void StartSupportMedia(UInt32 mask) {
    UInt32 sub = 64;
    if (mask & 1) sub = 65;
    else if (mask & 2) sub = 66;
    else if (mask & 4) sub = 67;
    else if (mask & 8) sub = 68;
    log::Put(kKindTrace, kMainCore, sub, 0, 0, 0);
}

void StartComplete() { log::Put(kKindTrace, kMainCore, 255, 0, 0, 0); }

}  // namespace mprlog

void mpr_LogApiError(UInt32 id, UInt32 code) { mprlog::ApiCall(id, code); }
