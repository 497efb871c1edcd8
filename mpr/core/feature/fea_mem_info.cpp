#include "mpr/core/feature/fea_mem_info.h"

#include <cstring>
#include <new>

#include "mpr/core/feature/fea_media_acsr.h"
#include "mpr/memlib/mem_config.h"
#include "mpr/memlib/mem_info.h"
#include "mpr/memlib/mem_noncache.h"
#include "mpr/mprif/mpr_def.h"
#include "mpr/mprif/mprif_mcmd.h"

FeaMemInfo::StreamArea FeaMemInfo::m_stream = {};
const MonCtrl* FeaMemInfo::mp_mon = nullptr;
const MonCtrl* FeaMemInfo::mp_err = nullptr;
const MonCtrl* FeaMemInfo::mp_frq = nullptr;

namespace {

const MonCtrl& memi_err() { return MprIfMcmd::m_err; }
bool memi_frq_on() { return MprIfMcmd::m_frq.GetEnable(); }

}  // namespace

void FeaMemInfo::Init() {
    mp_mon = &MprIfMcmd::m_dbg;
    mp_err = &MprIfMcmd::m_err;
    mp_frq = &MprIfMcmd::m_frq;
    mp_mon->PutStrLn("FeaMemInfo create...");
}

UInt32 FeaMemInfo::SetStreamArea(UInt32 addr, UInt32 size) {
    if (addr == 0 || size == 0) return MPR::ER_INVALID_PARAM;
    UInt64 start = (UInt64{addr} + (kPage - 1)) & ~UInt64{kPage - 1};
    if (start != addr) {
        // Moving the start up costs a page; an area no larger than that, or one at the
        // top of the address space, would wrap.
        if (size <= kPage || start > 0xFFFFFFFFull) return MPR::ER_INVALID_PARAM;
        size -= kPage;
    }
    m_stream = {1, static_cast<UInt32>(start), size};
    return MPR::ER_OK;
}

UInt32 FeaMemInfo::ClearStreamArea() {
    m_stream = {};
    return MPR::ER_OK;
}

UInt32 FeaMemInfo::AllocStreamForUse(UInt32 bufferType) {
    MemConfig::SetArea(1, m_stream.addr, m_stream.size);
    return MemInfo::Setup(bufferType) != 0 ? MPR::ER_OK : MPR::ER_TOO_SMALL_SIZE;
}

UInt32 FeaMemInfo::FreeStreamArea() { return MemInfo::FreeStreamArea(); }

bool FeaMemInfo::GetSubType(UInt32 mmgrId, UInt32 bufferType, UInt32* subType) {
    *subType = kOtherSubType;
    if (bufferType > kMaxBufferType) return true;
    FeaMediaAcsr* acsr = FeaMediaAcsr::GetInstance();
    UInt32 code = 0;
    bool pb = bufferType == 0 || bufferType == 4 || bufferType == 8 || bufferType == 14;
    bool rec = bufferType == 2 || bufferType == 6 || bufferType == 7;
    if (!pb && !rec) return true;
    if (acsr == nullptr) return false;
    UInt32 result = pb ? acsr->GetPbCodecType(mmgrId, &code) : acsr->GetRecCodecType(mmgrId, &code);
    if (result != 0) return false;
    switch (code) {
    case 0: {
        UInt32 kind = 0;
        if (acsr->GetMediaKind(mmgrId, &kind) != 0) return false;
        if (kind == 2) *subType = 3;
        else if (kind == 1) *subType = 0;
        else return false;
        break;
    }
    case 1: *subType = 1; break;
    case 2: *subType = 0; break;
    case 3: *subType = 4; break;
    case 4: *subType = 5; break;
    default: *subType = kOtherSubType; break;
    }
    return true;
}

MemAreaInfo* FeaMemInfo::GetMemoryInformation(UInt32 mmgrId, UInt32 bufferType, bool bChange) {
    UInt32 sub = kOtherSubType;
    if (!GetSubType(mmgrId, bufferType, &sub)) return nullptr;
    if (memi_frq_on()) {
        mp_frq->PutStr("GetMemoryInformation, type:");
        mp_frq->PutHex(8, bufferType);
        mp_frq->PutStr(", sub:");
        mp_frq->PutHex(8, sub);
        mp_frq->PutStr(", bChange:");
        mp_frq->PutDecLn(bChange ? 1 : 0);
    }
    return bChange ? MemInfo::ChangeStreamArea(bufferType, sub) : MemInfo::AllocStreamArea(bufferType, sub);
}

bool FeaMemInfo::GetMemFromHeapArea(UInt32 size, void** logicalAddr) {
    if (size == 0 || logicalAddr == nullptr) {
        memi_err().PutStrLn("Parameter is illegal");
        return false;
    }
    *logicalAddr = nullptr;
    UInt8* block = new (std::nothrow) UInt8[size]();
    if (block == nullptr) {
        memi_err().PutStrLn("logicalAddr is illegal");
        return false;
    }
    *logicalAddr = block;
    return true;
}

bool FeaMemInfo::ClearMemFromHeapArea(void* logicalAddr) {
    if (logicalAddr == nullptr) {
        memi_err().PutStrLn("logicalAddr is illegal");
        return false;
    }
    delete[] static_cast<UInt8*>(logicalAddr);
    return true;
}

bool FeaMemInfo::GetMemNonCache(UInt32 size, UInt32 allocType, void** logicalAddr) {
    if (logicalAddr == nullptr || size == 0) {
        memi_err().PutStrLn("Parameter is illegal");
        return false;
    }
    *logicalAddr = nullptr;
    if (size > Mem_NonCache::GetFreeSize()) {
        memi_err().PutStrLn("The free space is insufficient");
        return false;
    }
    if (allocType != kAtFront && allocType != kAtRear) {
        memi_err().PutStrLn("The securing method is uncertain");
        return false;
    }
    UInt32 consumed = 0;
    void* block = Mem_NonCache::Alloc(size, allocType == kAtFront, 4, 0, &consumed);
    if (block == nullptr) {
        memi_err().PutStrLn("logicalAddr is illegal");
        return false;
    }
    *logicalAddr = block;
    return true;
}

bool FeaMemInfo::ClearMemNonCache(void* logicalAddr) {
    if (logicalAddr == nullptr) {
        memi_err().PutStrLn("logicalAddr is illegal");
        return false;
    }
    UInt32 released = 0;
    if (Mem_NonCache::Free(logicalAddr, &released) == 0) {
        memi_err().PutStrLn("It failed in the memory liberating");
        return false;
    }
    return true;
}
