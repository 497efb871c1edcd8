#include "mpr/mmgrif/mmgr_if.h"

#include <algorithm>
#include <cstring>

#include "mpr/mprif/mpr_core.h"
#include "mpr/mprif/mpr_if_object.h"

UInt32 MMgrIf::s_serial = 0;
MMgrIf::Triple MMgrIf::s_staticPoint = {};
MMgrIf::Triple MMgrIf::s_staticApp = {};
UInt32 MMgrIf::s_suspendCount = 0;

namespace {

// A handle: the table index plus one in the low byte, a serial number above it, so that a
// deleted manager's handle is not given out again at once.
constexpr UInt32 kMMgrHandleBase = 0x4D000000;

UInt32 mmgr_index_of_handle(UInt32 handle) { return (handle & 0xFF) - 1; }

}  // namespace

// ---- the table ------------------------------------------------------------------------------

MMgrIf::MMgrIf(UInt32 handle, const MPR::DscAviMMgrParam& param) : m_handle(handle), m_param(param) {
    m_device = param.pDevice != nullptr ? param.pDevice : "";
    m_prefix = param.pPrefix != nullptr ? param.pPrefix : "";
    m_param.pDevice = m_device.c_str();
    m_param.pPrefix = m_prefix.c_str();
}

MPR::ErrCd MMgrIf::NewDscAviMMgr(const MPR::DscAviMMgrParam* param, UInt32* handle) {
    if (param == nullptr || handle == nullptr || param->pDevice == nullptr || param->pPrefix == nullptr) {
        return MPR::ER_INVALID_PARAM;
    }
    for (UInt32 i = 0; i < kMaxMMgr; ++i) {
        if (MMgr::m_mmgrIfList[i] != nullptr) continue;
        s_serial = (s_serial + 1) & 0xFFFF;
        UInt32 made = kMMgrHandleBase | (s_serial << 8) | (i + 1);
        MMgr::m_mmgrIfList[i] = new MMgrIf(made, *param);
        *handle = made;
        return MPR::ER_OK;
    }
    return MPR::ER_ID_FULL;
}

MPR::ErrCd MMgrIf::DeleteMMgr(UInt32 handle) {
    MMgrIf* mmgr = FromHandle(handle);
    if (mmgr == nullptr) return MPR::ER_INVALID_PARAM;
    MMgr::m_mmgrIfList[mmgr_index_of_handle(handle)] = nullptr;
    delete mmgr;
    return MPR::ER_OK;
}

MMgrIf* MMgrIf::FromHandle(UInt32 handle) {
    if ((handle & 0xFF000000) != kMMgrHandleBase) return nullptr;
    UInt32 index = mmgr_index_of_handle(handle);
    if (index >= kMaxMMgr) return nullptr;
    MMgrIf* mmgr = MMgr::m_mmgrIfList[index];
    return mmgr != nullptr && mmgr->m_handle == handle ? mmgr : nullptr;
}

UInt32 MMgrIf::GetIndex(UInt32 handle) {
    for (UInt32 i = 0; i < 3; ++i) {
        if (MMgr::m_mmgrIfList[i] != nullptr && MMgr::m_mmgrIfList[i]->m_handle == handle) return i;
    }
    return 0xFFFF;
}

void MMgrIf::DeleteAll() {
    for (MMgrIf*& mmgr : MMgr::m_mmgrIfList) {
        delete mmgr;
        mmgr = nullptr;
    }
    s_staticPoint = {};
    s_staticApp = {};
}

MPR::ErrCd MMgrIf::SetMMgrIfCallbackFunc(MprCallbackFunc callback, UInt32 tgtId, void* p_this) {
    s_staticPoint = {callback, tgtId, p_this};
    return MPR::ER_OK;
}

MPR::ErrCd MMgrIf::SetMMgrIfCallbackFuncParam(MprCallbackFunc callback, UInt32 tgtId, void* p_this) {
    s_staticApp = {callback, tgtId, p_this};
    return MPR::ER_OK;
}

MPR::ErrCd MMgrIf::GetMMgrIfCallbackFuncParam(Triple* out) {
    if (out == nullptr) return MPR::ER_INVALID_PARAM;
    *out = s_staticApp;
    return MPR::ER_OK;
}

// Suspend and resume finish at once; their completion goes through the static point.
MPR::ErrCd MMgrIf::Suspend() {
    ++s_suspendCount;
    MPR::ErrCd result = MPR::ER_OK;
    if (s_staticPoint.callback != nullptr) {
        s_staticPoint.callback(s_staticPoint.tgtId, MprId::kSuspend, &result, sizeof result, s_staticPoint.p_this);
    }
    return MMgrErr::ConvErrorCodeNoLog(MMgrGlobal::ER_OK);
}

MPR::ErrCd MMgrIf::Resume() {
    MprCore::ClearAllSelfCheckCodes();
    MPR::ErrCd result = MPR::ER_OK;
    if (s_staticPoint.callback != nullptr) {
        s_staticPoint.callback(s_staticPoint.tgtId, MprId::kResume, &result, sizeof result, s_staticPoint.p_this);
    }
    return MMgrErr::ConvErrorCodeNoLog(MMgrGlobal::ER_OK);
}

MPR::ErrCd MMgrIf::CancelSuspend() { return MMgrErr::ConvErrorCodeNoLog(MMgrGlobal::ER_OK); }

MMgrGlobal::ErrCd MMgrIf::ConvertPath(const MMgrIf* mmgr, const char* path, char* buffer, UInt32 size) {
    if (path == nullptr || buffer == nullptr || size == 0) return MMgrGlobal::ER_INVALID_PARAM;
    const char* prefix = mmgr != nullptr ? mmgr->GetParam().pPrefix : "";
    size_t prefixLength = std::strlen(prefix);
    if (prefixLength > 0 && std::strncmp(path, prefix, prefixLength) == 0) path += prefixLength;
    size_t length = std::strlen(path);
    if (length >= size) return MMgrGlobal::ER_INVALID_PARAM;
    char separator = static_cast<char>(MprCore::m_initData.word != 0 ? MprCore::m_initData.word : '/');
    for (size_t i = 0; i <= length; ++i) {
        char c = path[i];
        buffer[i] = (separator != '\\' && c == separator) ? '\\' : c;
    }
    return MMgrGlobal::ER_OK;
}

// ---- one manager: callback, script and requests ----------------------------------------------

MPR::ErrCd MMgrIf::SetCallbackFunc(MprCallbackFunc callback, UInt32 tgtId, void* p_this) {
    m_point = {callback, tgtId, p_this};
    Remember(kOpSetCallbackFunc, tgtId);
    return Result(kOpSetCallbackFunc);
}

MPR::ErrCd MMgrIf::SetCallbackFuncParam(MprCallbackFunc callback, UInt32 tgtId, void* p_this) {
    m_app = {callback, tgtId, p_this};
    return MPR::ER_OK;
}

MPR::ErrCd MMgrIf::GetCallbackFuncParam(Triple* out) const {
    if (out == nullptr) return MPR::ER_INVALID_PARAM;
    *out = m_app;
    return MPR::ER_OK;
}

void MMgrIf::SetResult(UInt32 id, MPR::ErrCd result) { m_results[id] = result; }

void MMgrIf::SetCompletion(UInt32 eventId, const void* record, UInt32 size) {
    const UInt8* bytes = static_cast<const UInt8*>(record);
    m_completions[eventId].assign(bytes, bytes + size);
}

void MMgrIf::RaiseEvent(UInt32 eventId, const void* record, UInt32 size) {
    if (m_point.callback == nullptr) return;
    std::vector<UInt8> copy;
    if (record != nullptr) copy.assign(static_cast<const UInt8*>(record), static_cast<const UInt8*>(record) + size);
    m_point.callback(m_point.tgtId, eventId, copy.empty() ? nullptr : copy.data(), static_cast<UInt32>(copy.size()),
                     m_point.p_this);
}

void MMgrIf::AddContent(const Content& content) {
    m_contents.push_back(content);
    m_nextContentId = std::max(m_nextContentId, content.contentId + 1);
}

MPR::ErrCd MMgrIf::Result(UInt32 id) const {
    auto found = m_results.find(id);
    return found == m_results.end() ? MPR::ER_OK : found->second;
}

void MMgrIf::Remember(UInt32 id, UInt32 a0, UInt32 a1, UInt32 a2, UInt32 a3, const char* text) {
    m_requests.push_back({id, {a0, a1, a2, a3}, text != nullptr ? text : ""});
}

// An asynchronous request: refused with its scripted result, or accepted and completed.
MPR::ErrCd MMgrIf::Command(UInt32 id, UInt32 arg0, const char* text) {
    Remember(id, arg0, 0, 0, 0, text);
    MPR::ErrCd result = Result(id);
    if (result != MPR::ER_OK) return result;
    auto found = m_completions.find(id);
    if (found != m_completions.end()) {
        RaiseEvent(id, found->second.data(), static_cast<UInt32>(found->second.size()));
    } else if (id == MprId::kNotifyPullOutMedia) {
        RaiseEvent(id, nullptr, 0);
    } else {
        MPR::ErrCd ok = MPR::ER_OK;
        RaiseEvent(id, &ok, sizeof ok);
    }
    return MPR::ER_OK;
}

MPR::ErrCd MMgrIf::SetContentsManageType(MPR::ManageType type) {
    Remember(kOpSetContentsManageType, type);
    return Result(kOpSetContentsManageType);
}

MPR::ErrCd MMgrIf::ChangeDevice(MPR::DeviceType type, const char* device, const char* prefix) {
    if (device == nullptr || prefix == nullptr) return MPR::ER_INVALID_PARAM;
    Remember(kOpChangeDevice, type, 0, 0, 0, device);
    MPR::ErrCd result = Result(kOpChangeDevice);
    if (result == MPR::ER_OK) {
        m_device = device;
        m_prefix = prefix;
        m_param.deviceType = type;
        m_param.pDevice = m_device.c_str();
        m_param.pPrefix = m_prefix.c_str();
    }
    return result;
}

MPR::ErrCd MMgrIf::Mount(const char driveLetter[4]) {
    char text[5] = {};
    if (driveLetter != nullptr) std::memcpy(text, driveLetter, 4);
    return Command(MprId::kMount, 0, text);
}
MPR::ErrCd MMgrIf::Unmount() { return Command(MprId::kUnmount); }
MPR::ErrCd MMgrIf::Load() { return Command(MprId::kLoad); }
MPR::ErrCd MMgrIf::CancelLoad() {
    Remember(kOpCancelLoad);
    return Result(kOpCancelLoad);
}
MPR::ErrCd MMgrIf::Unload() { return Command(MprId::kUnload); }
MPR::ErrCd MMgrIf::NotifyPullOutMedia() { return Command(MprId::kNotifyPullOutMedia); }
MPR::ErrCd MMgrIf::GetRestoreStatus() { return Command(MprId::kGetRestoreStatus); }
MPR::ErrCd MMgrIf::DisposeRestoreStatus() { return Command(MprId::kDisposeRestoreStatus); }
MPR::ErrCd MMgrIf::GetFormatTime() { return Command(MprId::kGetFormatTime); }
MPR::ErrCd MMgrIf::GetMovieRemain() { return Command(MprId::kGetMovieRemain); }
MPR::ErrCd MMgrIf::GetInhInfo() { return Command(MprId::kGetInhInfo); }
MPR::ErrCd MMgrIf::GetMovieInhInfo() { return Command(MprId::kGetMovieInhInfo); }
MPR::ErrCd MMgrIf::GetMediaInfo() { return Command(MprId::kGetMediaInfo); }
MPR::ErrCd MMgrIf::GetMovieMediaInfo() { return Command(MprId::kGetMovieMediaInfo); }
MPR::ErrCd MMgrIf::GetRepairInfo(MPR::RepairType type) { return Command(MprId::kGetRepairInfo, type); }
MPR::ErrCd MMgrIf::CancelGetRepairInfo() {
    Remember(kOpCancelGetRepairInfo);
    return Result(kOpCancelGetRepairInfo);
}
UInt8 MMgrIf::IsNeedSalvageReset() {
    Remember(kOpIsNeedSalvageReset);
    return m_needSalvageReset;
}
MPR::ErrCd MMgrIf::GetMp4ContentInfo(const char* internalPath) {
    return Command(MprId::kGetMp4ContentInfo, 0, internalPath);
}
MPR::ErrCd MMgrIf::GetMp4ContentDetailInfo(const char* internalPath) {
    return Command(MprId::kGetMp4ContentDetailInfo, 0, internalPath);
}
MPR::ErrCd MMgrIf::GetMovieAttributeInfo(const MPR::EntryId& entryId) {
    return Command(MprId::kGetMovieAttributeInfo, entryId.contentId);
}
MPR::ErrCd MMgrIf::GetAvcHdContentDetailInfo(const MPR::EntryId& entryId) {
    return Command(MprId::kGetAvcHdContentDetailInfo, entryId.contentId);
}
MPR::ErrCd MMgrIf::SetRecCodecType(MPR::CodecType type) {
    Remember(kOpSetRecCodecType, type);
    return Result(kOpSetRecCodecType);
}
MPR::ErrCd MMgrIf::SetPbCodecType(MPR::CodecType type) {
    Remember(kOpSetPbCodecType, type);
    return Result(kOpSetPbCodecType);
}
