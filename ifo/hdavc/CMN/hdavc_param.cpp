#include "ifo/hdavc/CMN/hdavc_param.h"

#include <cstring>

#include "flashbackup/backuplib/backup_lib.h"

const char hdAvcIfo_Param::kDefaultModelName[12] = {'H', 'D', 'A', 'V', 'C', '-', 'C', 'A', 'M', 'E', 'R', 'A'};

namespace {

constexpr UInt32 kItemStep = 0x100;
constexpr UInt32 kMonItem = 0x1016600;
constexpr UInt32 kOpItem = 0x101a800;

// One byte of the store; 0 on success.
UInt32 hdavc_param_byte(UInt32 item, UInt8* value) { return BackupLib::GetEepData(item, 1, value); }

// `bytes` items from `first` (or the disc item in every position), most significant first.
UInt32 hdavc_param_read(UInt32 first, UInt32 bytes, bool discItem, UInt32* value) {
    UInt32 assembled = 0;
    for (UInt32 i = 0; i < bytes; ++i) {
        UInt8 byte = 0;
        UInt32 rc = hdavc_param_byte(discItem ? hdAvcIfo_Param::kDiscItem : first + i * kItemStep, &byte);
        if (rc != 0) return rc;
        assembled = assembled << 8 | byte;
    }
    *value = assembled;
    return 0;
}

// A medium-dependent limit: its items, width, scaling and the three defaults.
struct HdavcLimit {
    UInt32 firstItem;
    UInt32 bytes;
    UInt32 scale;      // applied to a stored value
    bool dvdUnscaled;  // DVD takes the stored value as it is
    bool dvdOwnItems;  // DVD reads the listed items too ("DVD too")
    UInt32 dvd, bd, other;
};

constexpr HdavcLimit kMaxEpFine = {0x1019900, 3, 1, false, true, 46000, 96000, 46000};
constexpr HdavcLimit kMaxEpCoarse = {0x1019700, 2, 1, false, true, 2500, 5000, 2500};
constexpr HdavcLimit kRecEpFineMargin = {0x101ba00, 3, 1, false, false, 46000, 96000, 95000};
constexpr HdavcLimit kRecEpCoarseMargin = {0x101b800, 2, 1, false, false, 2500, 5000, 8000};
constexpr HdavcLimit kRecInfoSizeMargin = {0x101bd00, 2, 1024, true, false, 204800, 427008, 471040};
constexpr HdavcLimit kRecPlayListMargin = {0x101bf00, 1, 1, false, false, 1, 1, 49};
constexpr HdavcLimit kMaxRecDuration = {0x101a600, 2, 1, false, true, 21600, 47721, 21600};
constexpr HdavcLimit kMinFreeSpace = {0x101b600, 2, 1024, false, false, 218112, 831488, 290816};
constexpr HdavcLimit kFormatTime = {0x101b400, 1, 1, false, false, 30, 30, 10};
constexpr HdavcLimit kRecMinCount = {0x101b500, 1, 1, false, false, 12, 12, 1};
constexpr HdavcLimit kMenuBase = {0x1019f00, 1, 10, false, true, 200, 200, 200};
constexpr HdavcLimit kMenuFactor = {0x101b300, 1, 1, false, false, 6, 6, 1};

UInt32 hdavc_limit(const HdavcLimit& limit, UInt32 deviceKind) {
    bool disc = deviceKind == hdAvcIfo_Param::kDvd || deviceKind == hdAvcIfo_Param::kBd;
    bool discItem = deviceKind == hdAvcIfo_Param::kBd || (deviceKind == hdAvcIfo_Param::kDvd && !limit.dvdOwnItems);
    UInt32 fallback = deviceKind == hdAvcIfo_Param::kDvd ? limit.dvd : deviceKind == hdAvcIfo_Param::kBd ? limit.bd
                                                                                                          : limit.other;
    UInt32 value = 0;
    if (hdavc_param_read(limit.firstItem, limit.bytes, discItem && disc, &value) != 0 || value == 0) return fallback;
    if (deviceKind == hdAvcIfo_Param::kDvd && limit.dvdUnscaled) return value;
    return value * limit.scale;
}

// A medium-independent value.
UInt32 hdavc_value(UInt32 firstItem, UInt32 bytes, UInt32 scale, UInt32 fallback) {
    UInt32 value = 0;
    if (hdavc_param_read(firstItem, bytes, false, &value) != 0 || value == 0) return fallback;
    return value * scale;
}

// Menu coefficients: items for menu kind 2 and for the others, and their defaults.
struct HdavcCoef {
    UInt32 kind2Item, otherItem, kind2Default, otherDefault;
};
UInt32 hdavc_coef(const HdavcCoef& coef, UInt32 deviceKind, UInt32 menuKind) {
    UInt32 value = 0;
    UInt32 item = menuKind == 2 ? coef.kind2Item : coef.otherItem;
    UInt32 fallback = menuKind == 2 ? coef.kind2Default : coef.otherDefault;
    if (hdavc_param_read(item, 1, deviceKind == hdAvcIfo_Param::kBd, &value) != 0 || value == 0) return fallback;
    return value;
}

bool hdavc_flag(UInt32 item, UInt32 bit, bool onFailure) {
    UInt8 byte = 0;
    if (hdavc_param_byte(item, &byte) != 0) return onFailure;
    return (byte >> bit & 1) != 0;
}

// Four characters, each non-zero, or the four default characters.
void hdavc_version(UInt32 firstItem, bool discItem, const char* fallback, char* buffer) {
    if (buffer == nullptr) return;
    char text[4];
    for (UInt32 i = 0; i < 4; ++i) {
        UInt8 byte = 0;
        if (hdavc_param_byte(discItem ? hdAvcIfo_Param::kDiscItem : firstItem + i * kItemStep, &byte) != 0 ||
            byte == 0) {
            std::memcpy(buffer, fallback, 4);
            return;
        }
        text[i] = static_cast<char>(byte);
    }
    std::memcpy(buffer, text, 4);
}

}  // namespace

UInt32 hdAvcIfo_Param::Read16(UInt32 firstItem, UInt32* value) { return hdavc_param_read(firstItem, 2, false, value); }
UInt32 hdAvcIfo_Param::Read24(UInt32 firstItem, UInt32* value) { return hdavc_param_read(firstItem, 3, false, value); }

UInt32 hdAvcIfo_Param::GetMaxEpFineNum(UInt32 k) { return hdavc_limit(kMaxEpFine, k); }
UInt32 hdAvcIfo_Param::GetMaxEpCoarseNum(UInt32 k) { return hdavc_limit(kMaxEpCoarse, k); }
UInt32 hdAvcIfo_Param::GetRecEpFineMargin(UInt32 k) { return hdavc_limit(kRecEpFineMargin, k); }
UInt32 hdAvcIfo_Param::GetRecEpCoarseMargin(UInt32 k) { return hdavc_limit(kRecEpCoarseMargin, k); }
UInt32 hdAvcIfo_Param::GetRecInfoSizeMargin(UInt32 k) { return hdavc_limit(kRecInfoSizeMargin, k); }
UInt32 hdAvcIfo_Param::GetRecPlayListMargin(UInt32 k) { return hdavc_limit(kRecPlayListMargin, k); }
UInt32 hdAvcIfo_Param::GetMaxRecDuration(UInt32 k) { return hdavc_limit(kMaxRecDuration, k); }
UInt32 hdAvcIfo_Param::GetMinFreeSpace(UInt32 k) { return hdavc_limit(kMinFreeSpace, k); }
UInt32 hdAvcIfo_Param::GetFormatTime(UInt32 k) { return hdavc_limit(kFormatTime, k); }
UInt32 hdAvcIfo_Param::GetRecMinCount(UInt32 k) { return hdavc_limit(kRecMinCount, k); }
UInt32 hdAvcIfo_Param::GetMenuBase(UInt32 k) { return hdavc_limit(kMenuBase, k); }
UInt32 hdAvcIfo_Param::GetMenuFactor(UInt32 k) { return hdavc_limit(kMenuFactor, k); }

UInt32 hdAvcIfo_Param::GetMenuCoefA(UInt32 k, UInt32 m) { return hdavc_coef({0x101b000, 0x101b200, 5, 5}, k, m); }
UInt32 hdAvcIfo_Param::GetMenuCoefB(UInt32 k, UInt32 m) { return hdavc_coef({0x101af00, 0x101b100, 20, 10}, k, m); }
UInt32 hdAvcIfo_Param::GetMenuCoefC(UInt32 k, UInt32 m) { return hdavc_coef({0x101ae00, 0x101ab00, 95, 10}, k, m); }
UInt32 hdAvcIfo_Param::GetMenuCoefD(UInt32 k, UInt32 m) { return hdavc_coef({0x101ad00, 0x101aa00, 53, 53}, k, m); }
UInt32 hdAvcIfo_Param::GetMenuCoefE(UInt32 k, UInt32 m) { return hdavc_coef({0x101ac00, 0x101a900, 70, 30}, k, m); }

UInt16 hdAvcIfo_Param::GetMaxClipNum() { return static_cast<UInt16>(hdavc_value(0x1019c00, 2, 1, 4000)); }
UInt32 hdAvcIfo_Param::GetPacketUnit() { return hdavc_value(0x1019000, 2, 1, 1024); }
UInt32 hdAvcIfo_Param::GetWriteRetryCount() {
    UInt8 byte = 0;
    return hdavc_param_byte(0x1019e00, &byte) != 0 ? 1 : byte;
}
UInt32 hdAvcIfo_Param::GetReserveSpace() { return hdavc_value(0x101a000, 1, 1024, 10240); }
UInt32 hdAvcIfo_Param::GetMenuBufferSize() { return hdavc_value(0x1019500, 2, 1024, 163840); }
UInt32 hdAvcIfo_Param::GetMenuBufferUnit() { return hdavc_value(0x1019300, 2, 1, 32768); }
UInt32 hdAvcIfo_Param::GetMenuBufferCount() { return hdavc_value(0x1019200, 1, 1, 128); }
UInt32 hdAvcIfo_Param::GetMenuSectorSize() { return hdavc_value(0x101a200, 2, 1, 2048); }
UInt32 hdAvcIfo_Param::GetMenuPageLimit() { return hdavc_value(0x101a400, 1, 1, 120); }
UInt32 hdAvcIfo_Param::GetMaxMenuItems() { return hdavc_value(0x101a100, 1, 1, 120); }
UInt32 hdAvcIfo_Param::GetRecCountThreshold() { return hdavc_value(0x1015c00, 1, 1, 60); }
UInt32 hdAvcIfo_Param::GetRecCheckCount() { return hdavc_value(0x101a500, 1, 1, 5); }
UInt32 hdAvcIfo_Param::GetDubStepWeight() { return hdavc_value(0x101c200, 1, 10, 100); }
UInt32 hdAvcIfo_Param::GetDubMargin() { return hdavc_value(0x101c100, 1, 1, 4); }
UInt32 hdAvcIfo_Param::GetDubSplitDuration() { return hdavc_value(0x101c300, 1, 45000, 1350000); }

bool hdAvcIfo_Param::GetMonFlagBit0() { return hdavc_flag(kMonItem, 0, true); }
bool hdAvcIfo_Param::GetMonFlagBit1() { return hdavc_flag(kMonItem, 1, false); }
bool hdAvcIfo_Param::GetMonFlagBit2() { return hdavc_flag(kMonItem, 2, false); }
bool hdAvcIfo_Param::GetMonFlagBit3() { return hdavc_flag(kMonItem, 3, false); }
bool hdAvcIfo_Param::GetMonFlagBit4() { return hdavc_flag(kMonItem, 4, false); }
bool hdAvcIfo_Param::GetMonFlagBit5() { return hdavc_flag(kMonItem, 5, false); }
bool hdAvcIfo_Param::GetMonFlagBit6() { return hdavc_flag(kMonItem, 6, false); }
bool hdAvcIfo_Param::GetOpFlagBit0() { return hdavc_flag(kOpItem, 0, false); }
bool hdAvcIfo_Param::GetOpFlagBit1() { return hdavc_flag(kOpItem, 1, false); }
bool hdAvcIfo_Param::GetOpFlagBit2() { return hdavc_flag(kOpItem, 2, false); }
bool hdAvcIfo_Param::GetOpFlagBit4() { return hdavc_flag(kOpItem, 4, false); }
bool hdAvcIfo_Param::GetOpFlagBit5() { return hdavc_flag(kOpItem, 5, false); }
bool hdAvcIfo_Param::GetOpFlagBit6() { return hdavc_flag(kOpItem, 6, false); }
bool hdAvcIfo_Param::GetOpFlagBit7() { return hdavc_flag(kOpItem, 7, false); }

UInt16 hdAvcIfo_Param::GetMakerId() { return static_cast<UInt16>(hdavc_value(0x1018800, 2, 1, kDefaultMakerId)); }
UInt16 hdAvcIfo_Param::GetMakerModelCode() {
    return static_cast<UInt16>(hdavc_value(0x1018a00, 2, 1, kDefaultModelCode));
}
UInt16 hdAvcIfo_Param::GetExtDataId1(UInt32 k) {
    UInt32 value = 0;
    if (hdavc_param_read(0x1018400, 2, k == kBd, &value) != 0 || value == 0) return 0x1000;
    return static_cast<UInt16>(value);
}
UInt8 hdAvcIfo_Param::GetExtDataId2High(UInt32 k) {
    UInt32 value = 0;
    if (hdavc_param_read(0x1018600, 1, k == kBd, &value) != 0 || value == 0) return 1;
    return static_cast<UInt8>(value);
}
UInt8 hdAvcIfo_Param::GetExtDataId2Low(UInt32 k) {
    UInt32 value = 0;
    if (hdavc_param_read(0x1018700, 1, k == kBd, &value) != 0 || value == 0) return 0;
    return static_cast<UInt8>(value);
}
void hdAvcIfo_Param::GetFormatVersion(UInt32 k, char* buffer) {
    if (k == kBd) hdavc_version(0x1015800, false, "0200", buffer);
    else hdavc_version(0x1018000, false, "0100", buffer);
}
void hdAvcIfo_Param::GetIndexPrivDataVersion(UInt32 k, char* buffer) { hdavc_version(0x1018c00, k == kBd, "0001", buffer); }
void hdAvcIfo_Param::GetPlayListPrivDataVersion(UInt32 k, char* buffer) {
    hdavc_version(0x101db00, k == kBd, "0002", buffer);
}
void hdAvcIfo_Param::GetClipPrivDataVersion(UInt32 k, char* buffer) {
    hdavc_version(0x101c400, k == kBd, k == kBd ? "0003" : "0002", buffer);
}
UInt16 hdAvcIfo_Param::GetCaoDataVersion() { return static_cast<UInt16>(hdavc_value(0x101c800, 2, 1, 272)); }
UInt16 hdAvcIfo_Param::GetFaceDataVersion() { return static_cast<UInt16>(hdavc_value(0x101ca00, 2, 1, 256)); }
UInt16 hdAvcIfo_Param::GetGpsDataVersion() { return static_cast<UInt16>(hdavc_value(0x101df00, 2, 1, 256)); }

void hdAvcIfo_Param::GetModelName(char* buffer) {
    if (buffer == nullptr) return;
    char name[12] = {};
    UInt32 got = 0;
    for (; got < 12; ++got) {
        UInt8 byte = 0;
        if (hdavc_param_byte(0x101cc00 + got * kItemStep, &byte) != 0 || byte == 0) break;
        name[got] = static_cast<char>(byte);
    }
    // Characters 0 to 10 make the name; the twelfth may be empty.
    std::memcpy(buffer, got >= 11 ? name : kDefaultModelName, sizeof name);
}
