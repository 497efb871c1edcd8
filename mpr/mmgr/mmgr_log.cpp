#include "mpr/mmgr/mmgr_log.h"

#include <cstring>

#include "mpr/utils/mpr_log.h"

namespace {

// Record kinds (the high byte of the main record's second word) and sub ids.
constexpr UInt16 kKindEntry = 0x300, kKindExit = 0x400, kKindCmdStart = 0x500, kKindCmdEnd = 0x600,
                 kKindError = 0x700, kKindValue = 0x800, kKindValues = 0x900, kKindInh = 0xA00,
                 kKindMedia = 0xB00, kKindList = 0xD00;
constexpr UInt32 kSubMain = 0x1001, kSubCode = 0x1002, kSubValue = 0x1003, kSubValues = 0x1004,
                 kSubInh = 0x1005, kSubMedia = 0x1006, kSubListHeader = 0x100A, kSubListPair = 0x100B;
constexpr UInt32 kFuncInh = 116, kFuncMovieInh = 117, kFuncMedia = 119, kFuncMovieMedia = 120;

struct LogFileRow {
    UInt16 id;
    const char* name;
};
const LogFileRow kLogFiles[] = {
    {0x10, "mmgr/MMgr"}, {0x11, "mmgr/MMgrBaseThread"}, {0x12, "mmgr/MMgrErr"}, {0x13, "mmgr/MMgr_Log"},
    {0x14, "mmgr/MMgr_Mcmd"}, {0x20, "avimmgr/AviMMgr"}, {0x21, "avimmgr/AviMMgrCmd"},
    {0x22, "avimmgr/AviMMgrAviIf"}, {0x23, "avimmgr/AviMMgrAviIfExchange"}, {0x24, "avimmgr/AviMMgrAviAcsr"},
    {0x30, "discmmgr/DiscMMgr"}, {0x31, "discmmgr/DiscMMgrCmd"}, {0x40, "bgmmmgr/BgmMMgr"},
    {0x41, "bgmmmgr/BgmMMgrCmd"}, {0x50, "dscmp4mmgr/DscMp4MMgr"}, {0x51, "dscmp4mmgr/DscMp4MMgrCmd"},
    {0x60, "mmgrcontrol/MMgrCtrl"}, {0x61, "mmgrcontrol/MMgrCtrlCmd"}, {0x62, "mmgrcontrol/MMgrCtrlThread"},
    {0x63, "mmgrcontrol/MMgrCtrlState"}, {0x64, "mmgrcontrol/MMgrBackup"}, {0x70, "mmgrifoacsr/MMgrIfoAcsr"},
    {0x71, "mmgrifoacsr/MMgrAvcHdIfoAcsr"}, {0x72, "mmgrifoacsr/MMgrM2psIfoAcsr"},
    {0x73, "mmgrifoacsr/MMgrDcfIfoAcsr"}, {0x74, "mmgrifoacsr/MMgrDvdIfoAcsr"}, {0x80, "mmgrif/MMgrIf"},
    {0x81, "mmgrif/MMgrIfEvent"}, {0x82, "mmgrif/AviMMgrIf"}, {0x83, "mmgrif/DiscMMgrIf"},
    {0x84, "mmgrif/BgmMMgrIf"}, {0x85, "mmgrif/DscMp4MMgrIf"}, {0x90, "mmgrcommon/MMgrCommon"},
    {0x91, "mmgrcommon/MMgrCommonAvcHd"}, {0x92, "mmgrcommon/MMgrCommonLog"},
};

UInt32 w16(UInt32 value) { return value & 0xFFFF; }

void log_main(UInt32 funcId, UInt16 module, UInt16 channel, UInt16 kind, UInt32 line) {
    log::Put(MMgr_Log::kKind, MMgr_Log::kMain, kSubMain, w16(funcId | module), w16(channel | kind), w16(line));
}

void log_code(UInt32 code, UInt16 file) {
    log::Put(MMgr_Log::kKind, MMgr_Log::kMain, kSubCode, code >> 16, w16(code), file);
}

void log_field(UInt32 sub, UInt32 tag, UInt32 value) {
    log::Put(MMgr_Log::kKind, MMgr_Log::kMain, sub, w16(tag), value >> 16, w16(value));
}

UInt16 log_module_of(UInt32 type) {
    switch (type) {
    case 1: return MMgr_Log::kModuleDisc;
    case 2: return MMgr_Log::kModuleAvi;
    case 4: return MMgr_Log::kModuleController;
    case 5: return MMgr_Log::kModuleCommon;
    case 6: return MMgr_Log::kModuleDscMp4;
    case 7: return MMgr_Log::kModuleBgm;
    default: return MMgr_Log::kModuleOther;
    }
}

}  // namespace

MMgr_Log::MMgr_Log(UInt32 type, UInt32 deviceKind, UInt16 flags)
    : m_module(log_module_of(type)), m_channel(static_cast<UInt16>(flags | ChannelOf(deviceKind))) {}

MMgr_Log::~MMgr_Log() = default;

UInt16 MMgr_Log::ChannelOf(UInt32 deviceKind) {
    switch (deviceKind) {
    case 1: return 0x10;
    case 2: return 0x20;
    case 3: return 0x30;
    case 5: return 0x70;
    case 6: return 0x40;
    case 7: return 0x80;
    case 8: return 0x60;
    default: return kChannelOther;
    }
}

void MMgr_Log::PutEntry(UInt32 funcId, UInt16 module, UInt16 channel, UInt32 line) {
    log_main(funcId, module, channel, kKindEntry, line);
}

void MMgr_Log::PutExit(UInt32 funcId, UInt16 module, UInt16 channel, UInt32 result, UInt32 line) {
    log_main(funcId, module, channel, kKindExit, line);
    if (result != 0) log_code(result, kNoFile);
}

void MMgr_Log::PutCmdStart(UInt32 funcId, UInt16 module, UInt16 channel, UInt32 line) {
    log_main(funcId, module, channel, kKindCmdStart, line);
}

void MMgr_Log::PutCmdEnd(UInt32 funcId, UInt16 module, UInt16 channel, UInt32 result, UInt32 line) {
    log_main(funcId, module, channel, kKindCmdEnd, line);
    if (result != 0) log_code(result, kNoFile);
}

void MMgr_Log::PutError(UInt32 funcId, UInt16 module, UInt16 channel, UInt32 code, UInt32 line, const char* file) {
    log_main(funcId, module, channel, kKindError, line);
    log_code(code, GetFileId(file));
}

void MMgr_Log::PutValue(UInt32 funcId, UInt16 module, UInt16 channel, UInt16 value, UInt32 second, UInt32 line) {
    log_main(funcId, module, channel, kKindValue, line);
    log::Put(kKind, kMain, kSubValue, value, w16(second), 0);
}

void MMgr_Log::PutValues(UInt32 funcId, UInt16 module, UInt16 channel, UInt32 v1, UInt32 v2, UInt32 v3,
                         UInt32 line) {
    log_main(funcId, module, channel, kKindValues, line);
    log::Put(kKind, kMain, kSubValues, w16(v1), w16(v2), w16(v3));
}

void MMgr_Log::PutList(UInt32 funcId, UInt16 module, UInt16 channel, const Pair* pairs, UInt32 count, UInt32 line) {
    if (pairs == nullptr || count == 0) return;
    log_main(funcId, module, channel, kKindList, line);
    log::Put(kKind, kMain, kSubListHeader, w16(count), 0, 0);
    for (UInt32 i = 0; i < count; ++i) log::Put(kKind, kMain, kSubListPair, w16(pairs[i].first), w16(pairs[i].second), 0);
}

void MMgr_Log::PutInhInfo(UInt32 funcId, const UInt32* answer, UInt32 line) const {
    if (answer == nullptr || answer[0] != 0) return;
    if (funcId == kFuncInh) {
        log_main(funcId, m_module, m_channel, kKindInh, line);
        if (answer[1] != 0) log_field(kSubInh, 0, answer[1]);
        if (answer[2] != 0) log_field(kSubInh, 1, answer[2]);
    } else if (funcId == kFuncMovieInh) {
        log_main(funcId, m_module, m_channel, kKindInh, line);
        if (m_module != kModuleAvi) return;
        static constexpr UInt32 kFields[][2] = {{1, 3}, {11, 4}, {21, 6}, {22, 7}, {35, 21}, {38, 1}, {39, 24}};
        for (const auto& f : kFields) {
            if (answer[f[0]] != 0) log_field(kSubInh, f[1], answer[f[0]]);
        }
    }
}

void MMgr_Log::PutMediaInfo(UInt32 funcId, const UInt32* answer, UInt32 line) const {
    if (answer == nullptr || answer[0] != 0) return;
    auto traced = [](UInt32 v) { return v >= 1 && v <= 254; };
    if (funcId == kFuncMedia) {
        log_main(funcId, m_module, m_channel, kKindMedia, line);
        if (m_module == kModuleAvi || m_module == kModuleDisc) {
            if (traced(answer[5])) log_field(kSubMedia, 7, answer[5]);
        }
        if (m_module == kModuleAvi && traced(answer[6])) log_field(kSubMedia, 8, answer[6]);
    } else if (funcId == kFuncMovieMedia) {
        if (m_module == kModuleAvi && traced(answer[2])) log_field(kSubMedia, 52, answer[2]);
    }
}

UInt16 MMgr_Log::GetFileId(const char* file) {
    if (file == nullptr) return kNoFile;
    size_t length = std::strlen(file);
    const char* dot = std::strrchr(file, '.');
    const char* slash = std::strrchr(file, '/');
    if (dot != nullptr && (slash == nullptr || dot > slash)) length = static_cast<size_t>(dot - file);
    for (const LogFileRow& row : kLogFiles) {
        size_t n = std::strlen(row.name);
        if (length < n || std::strncmp(file + length - n, row.name, n) != 0) continue;
        if (length == n || file[length - n - 1] == '/') return row.id;
    }
    return kNoFile;
}
