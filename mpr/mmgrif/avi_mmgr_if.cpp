/*
 * Wraps one AV-index manager in the client interface: the factory checks the parameters, builds
 * and starts the manager, and the wrapper owns it from then on. Requests go straight to the
 * manager, and most of them have its error code converted and logged on the way back. Results that
 * come later arrive at one static callback, which looks the event up in a table, rebuilds its
 * record in a response area shared by the interfaces and calls the client while holding the
 * delivery lock. The client's callback has to be set before such results can reach it. The content
 * services at the end only pass their arguments and the result through.
 */
#include "mpr/mmgrif/avi_mmgr_if.h"

#include <cstdint>
#include <cstring>

#include "mpr/avimmgr/avi_mmgr.h"
#include "mpr/mmgr/mmgr_err.h"
#include "mpr/mmgr/mmgr_mcmd.h"
#include "mpr/utils/mpr_util_lock.h"

namespace {

// Keeps only the low 32 bits of a pointer, so the value is fit for the trace lines and must not be
// turned back into a pointer.
UInt32 aviif_addr(const void* p) { return static_cast<UInt32>(reinterpret_cast<std::uintptr_t>(p)); }

// How an event of the manager becomes one of the interface: its id, the line it traces,
// which part of the response area it goes to, and the words of the manager's record it
// carries after the converted result (first and count; a second run for the inhibit
// information; kAll for every field unchanged, kNone for an event without a record).
constexpr Int32 kAll = -1, kNone = -2;
// With `first` at 0 or above, `count` decides: 0 delivers the converted result alone, and a larger
// count appends that many words. `part` indexes the response area, so it has to stay within it.
struct AviIfEvent {
    UInt32 mmgrEvent;
    UInt32 ifEvent;
    const char* trace;
    UInt32 part;
    Int32 first, count, first2, count2;
};

// The ids do not map by a fixed offset: 0x24000008 becomes 0x41000009 while 0x24000010 becomes
// 0x41000008, so a new event needs its own row. Each manager event appears once. The two recovery
// events use part 1, which keeps them out of the area the request answers are built in.
const AviIfEvent kAviIfEvents[] = {
    {0x24000001, 0x41000001, "    [AviMMgrtoMprIf] CB_MOUNT: ", 0, 0, 0, 0, 0},
    {0x24000002, 0x41000002, "    [AviMMgrtoMprIf] CB_UNMOUNT: ", 0, 0, 0, 0, 0},
    {0x24000003, 0x41000003, "    [AviMMgrtoMprIf] CB_LOAD: ", 0, 0, 0, 0, 0},
    {0x24000004, 0x41000004, "    [AviMMgrtoMprIf] CB_UNLOAD: ", 0, 0, 0, 0, 0},
    {0x24000005, 0x41000005, "    [AviMMgrtoMprIf] CBID_NOTIFY_PULLOUT_MEDIA: ", 0, kNone, 0, 0, 0},
    {0x24000006, 0x41000006, "    [AviMMgrtoMprIf] CBID_GET_RESTORE_STATUS: ", 0, kAll, 0, 0, 0},
    {0x24000007, 0x41000007, "    [AviMMgrtoMprIf] CBID_DISPOSE_RESTORE_STATUS: ", 0, 0, 0, 0, 0},
    {0x24000008, 0x41000009, "    [AviMMgrtoMprIf] CB_GET_FORMAT_TIME: ", 0, 3, 1, 0, 0},
    {0x24000009, 0x4100000a, "    [AviMMgrtoMprIf] CB_GET_MOVIE_REMAIN: ", 0, 1, 20, 0, 0},
    {0x2400000a, 0x4100000b, "    [AviMMgrtoMprIf] CB_GET_INH_INFO: ", 0, 1, 2, 0, 0},
    {0x2400000b, 0x4100000c, "    [AviMMgrtoMprIf] CB_GET_MOVIE_INH_INFO: ", 0, 1, 22, 38, 2},
    {0x2400000d, 0x4100000d, "    [MMgrtoMprIf] CB_GET_MEDIA_INFO: ", 0, kAll, 0, 0, 0},
    {0x2400000e, 0x4100000e, "    [MMgrtoMprIf] CB_GET_MOVIE_MEDIA_INFO: ", 0, kAll, 0, 0, 0},
    {0x2400000f, 0x41000010, "    [AviMMgrtoMprIf] CB_GET_REPAIR_INFO: ", 0, 1, 1, 0, 0},
    {0x24000010, 0x41000008, "    [AviMMgrtoMprIf] CB_GET_MP4_CONTENT_INFO: ", 0, kAll, 0, 0, 0},
    {0x24000011, 0x41000011, "    [AviMMgrtoMprIf] CB_GET_MP4_CONTENT_DETAIL_INFO: ", 0, kAll, 0, 0, 0},
    {0x24000012, 0x4100000f, "    [AviMMgrtoMprIf] CB_GET_MOVIE_ATTRIBUTE_INFO: ", 0, 1, 1, 0, 0},
    {0x24000013, 0x41000012, "    [AviMMgrtoMprIf] CB_GET_AVCHD_CONTENT_DETAIL_INFO: ", 0, kAll, 0, 0, 0},
    {0x24008001, 0x41008001, "    [AviMMgrtoMprIf] EVT_RECOVERY_START: ", 1, kNone, 0, 0, 0},
    {0x24008002, 0x41008002, "    [AviMMgrtoMprIf] EVT_RECOVERY_COMPLETE: ", 1, 0, 0, 0, 0},
};

// Copies `count` words from `first` of the manager's record, as far as the record holds them.
UInt32 aviif_copy_words(UInt8* to, const UInt8* msg, UInt32 msgLen, Int32 first, Int32 count) {
    UInt32 from = static_cast<UInt32>(first) * 4;
    UInt32 want = static_cast<UInt32>(count) * 4;
    // Clearing first also covers a null record or one that ends before `from`, where nothing is
    // copied.
    std::memset(to, 0, want);
    if (msg != nullptr && from < msgLen) std::memcpy(to, msg + from, msgLen - from < want ? msgLen - from : want);
    return want;
}

}  // namespace

// Leaves the wrapper without a manager; the factory attaches one before handing the object out,
// and the request methods use mp_aviMMgr without testing it.
AviMMgrIf::AviMMgrIf() : mp_aviMMgr(nullptr) {}

// mp_mmgr points to the same manager as mp_aviMMgr, so only one of them is deleted and both are
// cleared; the base's part, destroyed after this body, then finds no stale pointer.
AviMMgrIf::~AviMMgrIf() {
    delete mp_aviMMgr;
    mp_aviMMgr = nullptr;
    mp_mmgr = nullptr;
}

// The factory of the AV-index manager (the base's static, here beside the interface it
// makes).
MPR::ErrCd MMgrIf::NewDscAviMMgr(const DscAviCreateParam* param, MMgrIf** out) {
    // The tests run in this order because each relies on the one before: the names can be read
    // only once param is known, and measured only once both are not null. On a refusal nothing has
    // been allocated and *out is left untouched.
    const char* refusal = nullptr;
    if (out == nullptr) {
        refusal = "MMgrIf::NewDscAviMMgr : pp_mmgrIf == NULL Error\\n";
    } else if (param == nullptr) {
        refusal = "MMgrIf::NewDscAviMMgr  : p_param == NULL Error\\n";
    } else if (param->pDevice == nullptr || param->pPrefix == nullptr) {
        refusal = "MMgrIf::NewDscAviMMgr : p_param->pDevice or p_param->pPrefix == NULL Error\\n";
    } else if (std::strlen(param->pDevice) >= MMgr::kNameSize || std::strlen(param->pPrefix) >= MMgr::kNameSize) {
        // A cut name would name another device or medium.
        refusal = "MMgrIf::NewDscAviMMgr : p_param->pDevice or p_param->pPrefix too long Error\\n";
    }
    if (refusal != nullptr) {
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bErr ? 1 : 0, "%s", refusal);
        return MPR::ER_INVALID_PARAM;
    }
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "NewDscAviMMgr : ");
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "   DscAviCreateParam\\n");
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "     uniqueId              = [%x]\\n", param->uniqueId);
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "     deviceType            = [%x]\\n", param->deviceType);
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "     pDevice               = [%s]\\n", param->pDevice);
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "     pPrefix               = [%s]\\n", param->pPrefix);
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "     maxContentCount       = [%x]\\n", param->maxContentCount);

    // From here the wrapper is the one object to clean up: once the manager is attached, deleting
    // the wrapper deletes the manager too.
    AviMMgrIf* made = new AviMMgrIf();
    // Value-initialised, so the fields not set below are zero.
    AviMMgr::InitParam init{};
    init.uniqueId = static_cast<Int32>(param->uniqueId);
    init.DeviceType = param->deviceType;
    // The unbounded copies rest on the length check above: each name has at most kNameSize - 1
    // characters, which leaves room for its terminator.
    std::strcpy(init.prefix, param->pPrefix);
    std::strcpy(init.device, param->pDevice);
    init.MaxDcfFileCountForPb = 9999;
    init.MaxDcfFileCountForRec = 9999;
    init.queueThread = 1;
    init.maxContentCount = param->maxContentCount;
    init.createIndex = param->createIndex;
    made->mp_aviMMgr = new AviMMgr();
    // The base's pointer is an alias, not a second owner.
    made->mp_mmgr = made->mp_aviMMgr;
    made->mp_aviMMgr->Init(&init);
    // Init's outcome is read from the state of the thread, as its call here yields no code to
    // test.
    if (!made->mp_aviMMgr->IsThreadStarted()) {
        // A manager whose set-up stopped has no command thread: it would take a request
        // and never complete it.
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bErr, "MMgrIf::NewDscAviMMgr : AviMMgr::Init Error\\n");
        delete made;
        return MPR::ER_INTERNAL;
    }
    // Kept in the wrapper because ChangeDevice later needs the id again for SetDevice and does not
    // receive it as an argument.
    made->m_uniqueId = param->uniqueId;
    made->SetDevice(param->uniqueId, static_cast<MPR::DeviceType>(param->deviceType), param->pDevice,
                    param->pPrefix);
    *out = made;
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "NewDscAviMMgr : ER_OK");
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "- mmgrIfInstance = [%x]\\n", aviif_addr(made));
    return MPR::ER_OK;
}

// ---- callbacks ------------------------------------------------------------------------------

MPR::ErrCd AviMMgrIf::SetCallbackFunc(MMgrCallbackFunc func, unsigned long targetId, void* user) {
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "AviMMgrIf::SetCallbackFunc : ");
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "   p_funcAddr = [%x]\\n",
                             aviif_addr(reinterpret_cast<const void*>(func)));
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "   tgtID      = [%x]\\n", static_cast<UInt32>(targetId));
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "   p_this     = [%x]\\n", aviif_addr(user));
    // The client is stored before the manager is given this object's callback, so an event
    // arriving at once already finds it. The client's target id stays here; the manager gets 0,
    // which the callback ignores.
    m_clientCallback = {func, targetId, user};
    // Passing `this` as the user value is how the static callback finds its interface again, so
    // the interface must outlive the deliveries.
    mp_aviMMgr->SetCallbackFunc(&AviMMgrIf::CallbackPointFromAviMMgr, 0, this);
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "AviMMgrIf::SetCallbackFunc : ER_OK");
    return MPR::ER_OK;
}

// Translates one manager event and delivers it to the client on the calling thread. The result
// word is converted, the payload is chosen by the event's row, and the client gets the new id with
// the number of bytes built. The return value is 0 in every case, so the manager learns nothing
// from it about an unknown event.
UInt32 AviMMgrIf::CallbackPointFromAviMMgr(unsigned long, unsigned long eventId, void* msg, unsigned long msgLen,
                                           void* user) {
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "AviMMgrIf::CallbackPointFromAviMMgr : ");
    AviMMgrIf* self = static_cast<AviMMgrIf*>(user);
    const AviIfEvent* event = nullptr;
    for (const AviIfEvent& e : kAviIfEvents) {
        if (e.mmgrEvent == eventId) event = &e;
    }
    // A missing interface and an unknown event end the same way, with the same trace line and no
    // delivery, before the lock is taken.
    if (self == nullptr || event == nullptr) {
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bErr, "   Unknown CallBack ID!!! = [%x]\\n", static_cast<UInt32>(eventId));
        return 0;
    }
    MprUtil_Lock& lock = DeliveryLock();
    // The response area is static and so common to all interfaces of this class. The lock is held
    // until the client has returned; released earlier, another event for the same part could
    // overwrite the record while the client reads it.
    lock.m_mutex.lock();
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "%s", event->trace);
    const UInt8* record = static_cast<const UInt8*>(msg);
    UInt32 length = static_cast<UInt32>(msgLen);
    Response& response = m_responseQueue[event->part];
    response.eventId = event->ifEvent;
    UInt32 delivered = 0;
    // An event without a record skips all of this and is delivered with a length of 0.
    if (event->first != kNone) {
        UInt32 result = 0;
        // memcpy avoids any demand on the record's alignment. Without a full first word the result
        // stays 0 and is converted like any other.
        if (record != nullptr && length >= 4) std::memcpy(&result, record, 4);
        result = MMgrErr::ConvErrorCodeNoLog(static_cast<MMgrGlobal::ErrCd>(result));
        std::memcpy(response.record, &result, 4);
        delivered = 4;
        // The rest of the record follows the result unchanged, cut to what the response can hold.
        // A record of 20 bytes delivers 4 + 16 = 20, and one of 4 bytes delivers the result alone.
        if (event->first == kAll) {
            UInt32 rest = length > 4 ? length - 4 : 0;
            if (rest > sizeof response.record - 4) rest = sizeof response.record - 4;
            if (rest > 0) std::memcpy(response.record + 4, record + 4, rest);
            delivered += rest;
        } else if (event->count > 0) {
            // The chosen words are packed right behind the result, wherever they stood in the
            // manager's record. For the movie inhibit information, words 1 to 22 and then 38 and
            // 39 give 4 + 88 + 8 = 100 bytes.
            delivered += aviif_copy_words(response.record + delivered, record, length, event->first, event->count);
            if (event->count2 > 0) {
                delivered +=
                    aviif_copy_words(response.record + delivered, record, length, event->first2, event->count2);
            }
        }
    }
    // The record pointer is good only during this call, as the next event of the same part reuses
    // the area. A client that needs the data later must copy it.
    self->CallClient(event->ifEvent, response.record, delivered);
    lock.m_mutex.unlock();
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "AviMMgrIf::CallbackPointFromAviMMgr : ER_OK");
    return 0;
}

// ---- requests ---------------------------------------------------------------------------------

MPR::ErrCd AviMMgrIf::SetContentsManageType(MPR::ManageType type) { return mp_aviMMgr->SetContentsManageType(type); }

// The manager is changed first, and the interface's own copy of the device follows only on
// success, so the two do not drift apart after a refusal. With an unchanged name, the type and
// prefix recorded here also stay as they were. A device not recorded yet compares as an empty
// name.
MPR::ErrCd AviMMgrIf::ChangeDevice(MPR::DeviceType type, const char* device, const char* prefix) {
    MMgrGlobal::ErrCd rc = mp_aviMMgr->ChangeDevice(static_cast<UInt32>(type), device, prefix);
    // The manager keeps a device of the same name as it was: so does the interface.
    if (rc == MMgrGlobal::ER_OK && std::strcmp(device, GetParam().pDevice != nullptr ? GetParam().pDevice : "") != 0) {
        SetDevice(m_uniqueId, type, device, prefix);
    }
    return MMgrErr::ConvErrorCode(2, 3624, rc, "AviMMgrIf", "ChangeDevice", mp_aviMMgr);
}

// The return value tells only how the request was taken; the result of the mount comes with event
// 0x41000001. The number and the two names passed to ConvErrorCode identify the request in the
// error report, as in the methods below.
MPR::ErrCd AviMMgrIf::Mount(const char* driveLetter) {
    return MMgrErr::ConvErrorCode(2, 0x8210, mp_aviMMgr->Mount(driveLetter), "AviMMgrIf", "Mount", mp_aviMMgr);
}

// Answered within the call through `size`, with no event of its own; GetRecAverageRate works the
// same way.
MPR::ErrCd AviMMgrIf::GetRecLimitSize(UInt32 codec, UInt32 resolution, UInt32 quality, UInt32 audio, UInt64* size) {
    return MMgrErr::ConvErrorCode(2, 110, mp_aviMMgr->GetRecLimitSize(codec, resolution, quality, audio, size),
                                  "AviMMgrIf", "GetRecLimitSize", mp_aviMMgr);
}

MPR::ErrCd AviMMgrIf::GetRecAverageRate(UInt32 codec, UInt32 resolution, UInt32 quality, UInt32 audio,
                                        UInt32* rate) {
    return MMgrErr::ConvErrorCode(2, 111, mp_aviMMgr->GetRecAverageRate(codec, resolution, quality, audio, rate),
                                  "AviMMgrIf", "GetRecAverageRate", mp_aviMMgr);
}

MPR::ErrCd AviMMgrIf::Unmount() {
    return MMgrErr::ConvErrorCode(2, 0x8211, mp_aviMMgr->Unmount(), "AviMMgrIf", "Unmount", mp_aviMMgr);
}

// There is no out parameter: the answer is event 0x41000009, which carries the result and the
// single word 3 of the manager's record, 8 bytes in all.
MPR::ErrCd AviMMgrIf::GetFormatTime() {
    return MMgrErr::ConvErrorCode(2, 36, mp_aviMMgr->GetFormatTime(1), "AviMMgrIf", "GetFormatTime", mp_aviMMgr);
}

// Answered by event 0x4100000a with 20 words after the result, 84 bytes in all.
MPR::ErrCd AviMMgrIf::GetMovieRemain() {
    return MMgrErr::ConvErrorCode(2, 41, mp_aviMMgr->GetMovieRemain(), "AviMMgrIf", "GetMovieRemain", mp_aviMMgr);
}

// Answered by event 0x4100000b with two words after the result; the movie variant below has its
// own event and a longer record.
MPR::ErrCd AviMMgrIf::GetInhInfo() {
    return MMgrErr::ConvErrorCode(2, 43, mp_aviMMgr->GetInhInfo(), "AviMMgrIf", "GetInhInfo", mp_aviMMgr);
}

MPR::ErrCd AviMMgrIf::GetMovieInhInfo() {
    return MMgrErr::ConvErrorCode(2, 44, mp_aviMMgr->GetMovieInhInfo(), "AviMMgrIf", "GetMovieInhInfo", mp_aviMMgr);
}

// Load and Unload pass the same fixed argument, so a change to one has to be made in the other as
// well.
MPR::ErrCd AviMMgrIf::Load() {
    return MMgrErr::ConvErrorCode(2, 0x8213, mp_aviMMgr->Load(2), "AviMMgrIf", "Load", mp_aviMMgr);
}

// The event table has no row for a cancel, so the return value is its only direct answer.
MPR::ErrCd AviMMgrIf::CancelLoad() {
    return MMgrErr::ConvErrorCode(2, 68, mp_aviMMgr->CancelLoad(), "AviMMgrIf", "CancelLoad", mp_aviMMgr);
}

MPR::ErrCd AviMMgrIf::Unload() {
    return MMgrErr::ConvErrorCode(2, 0x8214, mp_aviMMgr->Unload(2), "AviMMgrIf", "Unload", mp_aviMMgr);
}

// Its event, 0x41000005, carries no record: a failure shows only in the return value here.
MPR::ErrCd AviMMgrIf::NotifyPullOutMedia() {
    return MMgrErr::ConvErrorCode(2, 0x8212, mp_aviMMgr->NotifyPullOutMedia(), "AviMMgrIf", "NotifyPullOutMedia",
                                  mp_aviMMgr);
}

// Answered by event 0x4100000d with the manager's record whole, apart from the converted result. A
// change to the layout of that record therefore reaches the client directly.
MPR::ErrCd AviMMgrIf::GetMediaInfo() {
    return MMgrErr::ConvErrorCode(2, 119, mp_aviMMgr->GetMediaInfo(), "AviMMgrIf", "GetMediaInfo", mp_aviMMgr);
}

MPR::ErrCd AviMMgrIf::GetMovieMediaInfo() {
    return MMgrErr::ConvErrorCode(2, 120, mp_aviMMgr->GetMovieMediaInfo(), "AviMMgrIf", "GetMovieMediaInfo",
                                  mp_aviMMgr);
}

// Answered by event 0x41000008, and the detail request below by 0x41000011; both pass the
// manager's whole record on.
MPR::ErrCd AviMMgrIf::GetMp4ContentInfo(const char* internalPath) {
    return MMgrErr::ConvErrorCode(2, 144, mp_aviMMgr->GetMp4ContentInfo(internalPath), "AviMMgrIf",
                                  "GetMp4ContentInfo", mp_aviMMgr);
}

MPR::ErrCd AviMMgrIf::GetMp4ContentDetailInfo(const char* internalPath) {
    return MMgrErr::ConvErrorCode(2, 3625, mp_aviMMgr->GetMp4ContentDetailInfo(internalPath), "AviMMgrIf",
                                  "GetMp4ContentDetailInfo", mp_aviMMgr);
}

// Takes a reference, so the address given to the manager is never null. The answer, event
// 0x4100000f, holds one word after the result.
MPR::ErrCd AviMMgrIf::GetMovieAttributeInfo(const MPR::EntryId& entryId) {
    return MMgrErr::ConvErrorCode(2, 3584, mp_aviMMgr->GetMovieAttributeInfo(&entryId), "AviMMgrIf",
                                  "GetMovieAttributeInfo", mp_aviMMgr);
}

// Here and in SetPbCodecType the error report names the interface's method, not the manager's,
// whose name differs. Neither has an event, so the return value is the whole answer.
MPR::ErrCd AviMMgrIf::SetRecCodecType(MPR::CodecType type) {
    return MMgrErr::ConvErrorCode(2, 0x8230, mp_aviMMgr->SetMovieRec(type), "AviMMgrIf", "SetRecCodecType", mp_aviMMgr);
}

MPR::ErrCd AviMMgrIf::SetPbCodecType(MPR::CodecType type) {
    return MMgrErr::ConvErrorCode(2, 0x8231, mp_aviMMgr->SetPbMovie(type), "AviMMgrIf", "SetPbCodecType", mp_aviMMgr);
}

MPR::ErrCd AviMMgrIf::GetAvcHdContentDetailInfo(const MPR::EntryId& entryId) {
    return MMgrErr::ConvErrorCode(2, 3629, mp_aviMMgr->GetAvcHdContentDetailInfo(&entryId), "AviMMgrIf",
                                  "GetAvcHdContentDetailInfo", mp_aviMMgr);
}

// Answered by event 0x41000006 with the whole record, while DisposeRestoreStatus gets only a
// result, in event 0x41000007.
MPR::ErrCd AviMMgrIf::GetRestoreStatus() {
    return MMgrErr::ConvErrorCode(2, 3588, mp_aviMMgr->GetVexaCardRestoreStatus(), "AviMMgrIf", "GetRestoreStatus",
                                  mp_aviMMgr);
}

MPR::ErrCd AviMMgrIf::GetRepairInfo(MPR::RepairType type) {
    return MMgrErr::ConvErrorCode(2, 176, mp_aviMMgr->GetRepairInfo(static_cast<UInt32>(type)), "AviMMgrIf",
                                  "GetRepairInfo", mp_aviMMgr);
}

// Reports under the same number as GetRepairInfo, so in an error report only the method name tells
// the two apart.
MPR::ErrCd AviMMgrIf::CancelGetRepairInfo() {
    return MMgrErr::ConvErrorCode(2, 176, mp_aviMMgr->CancelGetRepairInfo(), "AviMMgrIf", "CancelGetRepairInfo",
                                  mp_aviMMgr);
}

MPR::ErrCd AviMMgrIf::DisposeRestoreStatus() {
    return MMgrErr::ConvErrorCode(2, 3589, mp_aviMMgr->DisposeVexaCardRestoreStatus(), "AviMMgrIf",
                                  "DisposeRestoreStatus", mp_aviMMgr);
}

// A plain query: it gives 1 or 0 and has no way to report an error.
UInt8 AviMMgrIf::IsNeedSalvageReset() { return mp_aviMMgr->IsNeedSalvageReset() ? 1 : 0; }

// ---- the AV index content services ---------------------------------------------------------

MPR::ErrCd AviMMgrIf::AddBurstShotGrp(const MPR::Avi_ContentTimeInfo* time, UInt32* groupId) { return mp_aviMMgr->AddBurstShotGrp(time, groupId); }

// Like the other content services down to the end, this returns the manager's code as it is,
// without the conversion and report that the requests above get. Results come back through the out
// parameters within the call, with no event, and the pointers are not checked here.
MPR::ErrCd AviMMgrIf::BreakupBurstShotGrp(UInt32 groupId) { return mp_aviMMgr->BreakupBurstShotGrp(groupId); }

MPR::ErrCd AviMMgrIf::RegisterDCFContent(const MPR::DCFContentRegistryInfo* info, const char* path, const MPR::Avi_ContentTimeInfo* time, UInt32* contentId) { return mp_aviMMgr->RegisterDCFContent(info, path, time, contentId); }

// Takes the same arguments as RegisterDCFContent, so only the method name separates an import from
// a new registration; a mix-up would still compile.
MPR::ErrCd AviMMgrIf::RegisterImportDCFContent(const MPR::DCFContentRegistryInfo* info, const char* path, const MPR::Avi_ContentTimeInfo* time, UInt32* contentId) { return mp_aviMMgr->RegisterImportDCFContent(info, path, time, contentId); }

MPR::ErrCd AviMMgrIf::RegisterMP4Content(const MPR::MP4ContentRegistryInfo* info, const char* path, const MPR::Avi_ContentTimeInfo* time, UInt32* contentId) { return mp_aviMMgr->RegisterMP4Content(info, path, time, contentId); }

// Unlike the other three registrations it takes no time argument and has a second result,
// `registered`, ahead of the content id.
MPR::ErrCd AviMMgrIf::RegisterImportMP4Content(const MPR::Mp4ContentInfo* info, const char* path, UInt8* registered, UInt32* contentId) { return mp_aviMMgr->RegisterImportMP4Content(info, path, registered, contentId); }

MPR::ErrCd AviMMgrIf::SetContentsAttributeList(UInt32 count, const UInt32* ids, const MPR::DscContentAttrib* attribs) { return mp_aviMMgr->SetContentsAttributeList(count, ids, attribs); }

MPR::ErrCd AviMMgrIf::SetContentGpsRepresentativeInfo(UInt32 contentId, const MPR::GpsCommonInfo* common, const MPR::GpsInfoWithTime* gps) { return mp_aviMMgr->SetContentGpsRepresentativeInfo(contentId, common, gps); }

MPR::ErrCd AviMMgrIf::RemoveRegisteredContents(UInt32 count, const UInt32* ids, UInt32* burstShotGrpIds) { return mp_aviMMgr->RemoveRegisteredContents(count, ids, burstShotGrpIds); }

MPR::ErrCd AviMMgrIf::FlushAVIndexFile(UInt8* done) { return mp_aviMMgr->FlushAVIndexFile(done); }

// The two dates have the same type, so the compiler would not notice them swapped; their order
// must match the manager's. The same care is needed in the longer lists of numbers below.
MPR::ErrCd AviMMgrIf::GetDateCount(UInt32 typeCombi, UInt8 filtering, UInt32 startDate, UInt32 endDate, UInt32* count) { return mp_aviMMgr->GetDateCount(typeCombi, filtering, startDate, endDate, count); }

MPR::ErrCd AviMMgrIf::GetDateCountAndId(UInt32 typeCombi, UInt8 filtering, UInt32 startDate, UInt32 endDate, UInt32 maxCount, UInt32* count, UInt32* dates) { return mp_aviMMgr->GetDateCountAndId(typeCombi, filtering, startDate, endDate, maxCount, count, dates); }

MPR::ErrCd AviMMgrIf::GetGrpCategoryCount(UInt32 grpCategory, UInt8 filtering, UInt32* count) { return mp_aviMMgr->GetGrpCategoryCount(grpCategory, filtering, count); }

MPR::ErrCd AviMMgrIf::GetGrpCategoryCountAndId(UInt32 grpCategory, UInt8 filtering, UInt32 startPos, UInt32 maxCount, UInt32* count, UInt32* folderIds) { return mp_aviMMgr->GetGrpCategoryCountAndId(grpCategory, filtering, startPos, maxCount, count, folderIds); }

MPR::ErrCd AviMMgrIf::GetContentsCountByType(UInt32 typeCombi, UInt32* count) { return mp_aviMMgr->GetContentsCountByType(typeCombi, count); }

MPR::ErrCd AviMMgrIf::GetFolderAttribute(UInt32 grpCategory, UInt32 folderId, MPR::DscFolderAttrib* attrib) { return mp_aviMMgr->GetFolderAttribute(grpCategory, folderId, attrib); }

MPR::ErrCd AviMMgrIf::GetContentExistBitmap(UInt32 typeCombi, UInt32 folderId, UInt32 tableSize, UInt8* table) { return mp_aviMMgr->GetContentExistBitmap(typeCombi, folderId, tableSize, table); }

MPR::ErrCd AviMMgrIf::GetBurstShotGrpCount(UInt32* count) { return mp_aviMMgr->GetBurstShotGrpCount(count); }

MPR::ErrCd AviMMgrIf::GetBurstShotGrpCountAndId(UInt32 startPos, UInt32 maxCount, UInt32* count, UInt32* ids) { return mp_aviMMgr->GetBurstShotGrpCountAndId(startPos, maxCount, count, ids); }

MPR::ErrCd AviMMgrIf::GetContentsCount(UInt32 grpCategory, UInt32 folderId, UInt32 typeCombi, UInt8 filtering, UInt32* count) { return mp_aviMMgr->GetContentsCount(grpCategory, folderId, typeCombi, filtering, count); }

MPR::ErrCd AviMMgrIf::GetContentsCountAndId(UInt32 grpCategory, UInt32 folderId, UInt32 typeCombi, UInt8 filtering, UInt32 startPos, UInt32 maxCount, UInt32* count, UInt32* ids) { return mp_aviMMgr->GetContentsCountAndId(grpCategory, folderId, typeCombi, filtering, startPos, maxCount, count, ids); }

MPR::ErrCd AviMMgrIf::GetContentsAttributeList(UInt32 count, const UInt32* ids, MPR::DscContentAttrib* attribs) { return mp_aviMMgr->GetContentsAttributeList(count, ids, attribs); }

MPR::ErrCd AviMMgrIf::GetContentGpsRepresentativeInfo(UInt32 contentId, UInt8* exists, MPR::GpsCommonInfo* common, MPR::GpsInfoWithTime* gps) { return mp_aviMMgr->GetContentGpsRepresentativeInfo(contentId, exists, common, gps); }

// `size` is an input while `picSize` is a result, and the three trailing pointers share one type,
// so their order here is the only thing that keeps them apart.
MPR::ErrCd AviMMgrIf::GetContentThumbnailData(UInt32 contentId, UInt32 size, UInt8* data, UInt8* exists, UInt32* picSize, UInt32* width, UInt32* height) { return mp_aviMMgr->GetContentThumbnailData(contentId, size, data, exists, picSize, width, height); }

MPR::ErrCd AviMMgrIf::GetContentIdFromDcfNumber(UInt32 typeCombi, UInt32 dcfNumber, UInt32* contentId) { return mp_aviMMgr->GetContentIdFromDcfNumber(typeCombi, dcfNumber, contentId); }

MPR::ErrCd AviMMgrIf::GetDcfNumberFromContentId(UInt32 count, const UInt32* ids, MPR::DcfNumberInfo* numbers) { return mp_aviMMgr->GetDcfNumberFromContentId(count, ids, numbers); }

// The inverse of GetEntryIdFromContentId. In both, one count covers the input and the output
// array, so the caller must provide them equally long.
MPR::ErrCd AviMMgrIf::GetContentIdFromEntryId(UInt32 count, const MPR::EntryId* entryIds, UInt32* ids) { return mp_aviMMgr->GetContentIdFromEntryId(count, entryIds, ids); }

MPR::ErrCd AviMMgrIf::GetEntryIdFromContentId(UInt32 count, const UInt32* ids, MPR::EntryId* entryIds) { return mp_aviMMgr->GetEntryIdFromContentId(count, ids, entryIds); }

MPR::ErrCd AviMMgrIf::GetBurstShotGrpContentsCount(UInt32 groupId, UInt32* count) { return mp_aviMMgr->GetBurstShotGrpContentsCount(groupId, count); }

MPR::ErrCd AviMMgrIf::GetBurstShotGrpContentsCountAndId(UInt32 groupId, UInt32 startPos, UInt32 maxCount, UInt32* count, UInt32* ids) { return mp_aviMMgr->GetBurstShotGrpContentsCountAndId(groupId, startPos, maxCount, count, ids); }

MPR::ErrCd AviMMgrIf::GetAVIndexStatus(UInt32* status) { return mp_aviMMgr->GetAVIndexStatus(status); }
