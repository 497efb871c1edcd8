// The flat API's creation and system functions and the two callback registrations.
#include "mpr/mprif/mpr_if.h"

#include "mpr/mprif/mpr_if_frame.h"
#include "mpr/mmgrif/mmgr_if.h"
#include "mpr/mprif/mpr_core.h"
#include "mpr/mprif/mpr_if_object.h"

namespace {

// Trace ids: they label a call in the synchronous log, and the completion event of an asynchronous
// function carries the same number.
constexpr UInt32 kMovIdInit = 0x10000005;
constexpr UInt32 kMovIdSetCallbackFunc = 0x10000006;
constexpr UInt32 kMovIdPreFetch = 0x10000007;
constexpr UInt32 kMovIdSetShareArea = 0x10000008;
constexpr UInt32 kMovIdClearShareArea = 0x10000009;
constexpr UInt32 kMovIdSetTimeZone = 0x1000000A;
constexpr UInt32 kMMgrIdSetCallbackFuncForMMgr = 0x20000003;
// Handed to the core at creation as its path separator.
constexpr UInt8 kPathSeparator = '/';

// Prints the three values of a callback registration; both pointers are cut to 32 bits.
void mprif_put_triple(const MonCtrl* ch, MprCallbackFunc funcAddr, UInt32 tgtId, void* p_this) {
    CWrapPutHexParam(ch, " funcAddr = ", static_cast<UInt32>(reinterpret_cast<uintptr_t>(funcAddr)));
    CWrapPutHexParam(ch, " tgtId    = ", tgtId);
    CWrapPutHexParam(ch, " p_this   = ", static_cast<UInt32>(reinterpret_cast<uintptr_t>(p_this)));
}

// Traces carry the low 32 bits of a host pointer.
UInt32 mprif_low_word(const void* pointer) { return static_cast<UInt32>(reinterpret_cast<uintptr_t>(pointer)); }

}  // namespace

// Calls a static function of MprIf, so unlike the functions below it needs no instance and makes
// no created check.
UInt32 MprMov_SetCreateParam_WorkArea(UInt32 address, UInt32 size) {
    return ConvErrCdToMovEr(MprIf::SetCreateParam_WorkArea(address, size));
}

UInt32 MprMov_SetCreateParam_SupportContents(UInt32 contents) {
    return ConvErrCdToMovEr(MprIf::SetCreateParam_SupportContents(contents));
}

UInt32 MprMov_SetCreateParam_GpsParam(UInt32 flag) {
    return ConvErrCdToMovEr(MprIf::SetCreateParam_GpsParam(ConvToMprBool(flag)));
}

UInt32 MprMov_Create(const MprMovCreateParam* param) {
    // One instance at a time. The message goes to the error channel that the first creation set
    // up, and the running instance is left alone.
    if (g_mprIfState.instance != nullptr) {
        const MonCtrl* err = g_mprIfState.err;
        CWrapPutMovApi(err, kMovCreate);
        CWrapPutError(err, "MprIf instance is already exists", true);
        CWrapPutMovErr(err, MPR_MOV_ER_SEQUENCE);
        return MPR_MOV_ER_SEQUENCE;
    }
    if (param == nullptr) return MPR_MOV_ER_INVALID_PARAM;
    // Filled by position: the two texts, the mode, then the separator.
    MprCoreCreateParam core = {param->pFirst, param->pSecond, param->mode, kPathSeparator};
    MprIf* made = nullptr;
    MPR::ErrCd result = MprIf::Create(&core, &made, 0);
    if (result != MPR::ER_OK) {
        g_mprIfState.instance = nullptr;
        return ConvErrCdToMovEr(result);
    }
    g_mprIfState.instance = made;
    // The filter is added before its channels are fetched, and the registry is cleared last, so
    // callbacks kept from an earlier run do not carry over.
    CWrapFlt::AddFilter();
    g_mprIfState.err = CWrapFlt::GetErrCtrl();
    g_mprIfState.dbg = CWrapFlt::GetDbgCtrl();
    mprif_clear_registry();
    return MPR_MOV_ER_OK;
}

UInt32 MprMov_Init() {
    // The created check comes first, because the code after it uses the instance without testing
    // it.
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovInit, kMovIdInit);
    return frame.Finish(g_mprIfState.instance->Init());
}

UInt32 MprMov_End() {
    // Read before the teardown resets both. A core that was initialised without an interface
    // object also counts as created.
    const bool created = g_mprIfState.instance != nullptr || MprCore::mb_isInit;
    // The managers first (and the file layer's registrations of them): their threads report
    // through the interface and the core.
    MprIf::FileInit(nullptr, 0);
    MMgrIf::DeleteAll();
    MprIf::End(g_mprIfState.instance);
    g_mprIfState.instance = nullptr;
    // Drops the stored callbacks once the objects that could report through them are gone.
    mprif_clear_registry();
    CWrapFlt::Reset();
    MprCore::End();
    return created ? MPR_MOV_ER_OK : MPR_MOV_ER_SEQUENCE;
}

UInt32 MprMov_SetCallbackFunc(MprCallbackFunc funcAddr, UInt32 tgtId, void* p_this) {
    MPRIF_MOV_CREATED();
    CWrapLogSyncCall(kMovIdSetCallbackFunc, 0, mprif_low_word(reinterpret_cast<const void*>(funcAddr)));
    CWrapLogSyncCall(kMovIdSetCallbackFunc, 1, tgtId);
    CWrapLogSyncCall(kMovIdSetCallbackFunc, 2, mprif_low_word(p_this));
    CWrapPutMovApi(MprIfFrame::Dbg(), kMovSetCallbackFunc);
    // Refused before anything is stored, so the callback registered earlier stays in force.
    if (funcAddr == nullptr) {
        CWrapPutMovApi(MprIfFrame::Err(), kMovSetCallbackFunc);
        CWrapPutMovErr(MprIfFrame::Err(), MPR_MOV_ER_INVALID_PARAM);
        CWrapLogSyncReturn(kMovIdSetCallbackFunc, MPR_MOV_ER_INVALID_PARAM);
        return MPR_MOV_ER_INVALID_PARAM;
    }
    mprif_put_triple(MprIfFrame::Dbg(), funcAddr, tgtId, p_this);
    // Stored before the core call: self-check codes already issued are delivered during it.
    MprIfCoreCallback kept = mprif_get_core_callback();
    mprif_set_core_callback({funcAddr, tgtId, p_this});
    // The core is given the interface's own dispatcher, not funcAddr; the application's triple
    // stays in the registry set just above.
    MPR::ErrCd core = g_mprIfState.instance->SetCallbackFunc(MprIfCallbackfunc, 0, nullptr);
    if (core != MPR::ER_OK) mprif_set_core_callback(kept);
    UInt32 result = ConvErrCdToMovEr(core);
    if (result != 0) {
        CWrapPutMovApi(MprIfFrame::Err(), kMovSetCallbackFunc);
        CWrapPutMovErr(MprIfFrame::Err(), result);
    }
    CWrapLogSyncReturn(kMovIdSetCallbackFunc, result);
    return result;
}

UInt32 MprMov_PreFetch() {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovPreFetch, kMovIdPreFetch);
    return frame.Finish(g_mprIfState.instance->PreFetch());
}

UInt32 MprMov_SetShareArea(UInt32 mprShareAreaAdrs, UInt32 mprShareAreaSize) {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovSetShareArea, kMovIdSetShareArea);
    CWrapPutHexParam(MprIfFrame::Dbg(), " mprShareAreaAdrs = ", mprShareAreaAdrs);
    CWrapPutDecParam(MprIfFrame::Dbg(), " mprShareAreaSize = ", mprShareAreaSize);
    return frame.Finish(g_mprIfState.instance->SetShareArea(mprShareAreaAdrs, mprShareAreaSize));
}

UInt32 MprMov_ClearShareArea() {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovClearShareArea, kMovIdClearShareArea);
    return frame.Finish(g_mprIfState.instance->ClearShareArea());
}

UInt32 MprMov_SetTimeZone(UInt32 td, UInt32 bSummerTime) {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovSetTimeZone, kMovIdSetTimeZone);
    // The arguments are printed after the frame is set up and before Finish, which receives the
    // core's result.
    CWrapPutHexParam(MprIfFrame::Dbg(), " td          = ", td);
    CWrapPutBoolParam(MprIfFrame::Dbg(), " bSummerTime = ", bSummerTime);
    return frame.Finish(g_mprIfState.instance->SetTimeZone(td, ConvToMprBool(bSummerTime)));
}

UInt32 MprMov_SetCallbackFuncForMMgr(UInt32 mmgrId, MprCallbackFunc funcAddr, UInt32 tgtId, void* p_this) {
    MPRIF_MOV_CREATED();
    const UInt32 id = kMMgrIdSetCallbackFuncForMMgr;
    CWrapLogSyncCall(id, 0, mmgrId);
    CWrapLogSyncCall(id, 1, mprif_low_word(reinterpret_cast<const void*>(funcAddr)));
    CWrapLogSyncCall(id, 2, tgtId);
    CWrapLogSyncCall(id, 3, mprif_low_word(p_this));
    const MonCtrl* dbg = MprIfFrame::Dbg();
    const MonCtrl* err = MprIfFrame::Err();
    CWrapPutMovApi(dbg, kMovSetCallbackFuncForMMgr);
    // Common exit for refused arguments: error trace, log entry and the invalid parameter code.
    // The extra text is for an id or slot problem, not for a missing function.
    auto refuse = [&](bool notRegistered) {
        CWrapPutMovApi(err, kMovSetCallbackFuncForMMgr);
        if (notRegistered) CWrapPutError(err, " Not Regist Callback", true);
        CWrapPutMovErr(err, MPR_MOV_ER_INVALID_PARAM);
        CWrapLogSyncReturn(id, MPR_MOV_ER_INVALID_PARAM);
        return static_cast<UInt32>(MPR_MOV_ER_INVALID_PARAM);
    };
    if (funcAddr == nullptr) return refuse(false);
    CWrapPutMmgrId(dbg, mmgrId);
    mprif_put_triple(dbg, funcAddr, tgtId, p_this);
    // 0 marks a free slot in the search below, so it cannot stand for a manager.
    if (mmgrId == 0) return refuse(true);
    // kMprIfMMgrSlots is one past the last index and means "none yet"; both loops stop as soon as
    // slot holds a real index.
    UInt32 slot = kMprIfMMgrSlots;
    // An existing registration is looked for before a free slot, so registering a manager again
    // reuses its slot instead of taking a second one.
    for (UInt32 i = 0; i < kMprIfMMgrSlots && slot == kMprIfMMgrSlots; ++i) {
        if (mprif_get_slot(i).mmgrId == mmgrId) slot = i;
    }
    for (UInt32 i = 0; i < kMprIfMMgrSlots && slot == kMprIfMMgrSlots; ++i) {
        if (mprif_get_slot(i).mmgrId == 0) slot = i;
    }
    if (slot == kMprIfMMgrSlots) return refuse(true);
    CWrapLogSyncCall(id, 4, slot);
    // The slot number goes in as the target id, so MMgrIfCallbackfunc receives it as its first
    // argument and can tell the managers apart.
    MPR::ErrCd core = g_mprIfState.instance->SetCallbackFuncForMMgr(mmgrId, MMgrIfCallbackfunc, slot, nullptr);
    // Stored only once the core has accepted. A failed call leaves the slot as it was, so a free
    // slot stays free and an earlier callback stays in place.
    if (core == MPR::ER_OK) mprif_set_slot(slot, {mmgrId, funcAddr, tgtId, p_this});
    UInt32 result = ConvErrCdToMovEr(core);
    if (result != 0) {
        CWrapPutMovApi(err, kMovSetCallbackFuncForMMgr);
        CWrapPutMovErr(err, result);
    }
    CWrapLogSyncReturn(id, result);
    return result;
}
