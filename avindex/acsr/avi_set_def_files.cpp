// The media's set definitions' managed categories and the marker files of a medium.
#include <cstring>
#include <string>

#include "avindex/acsr/avi_acsr.h"

uint32_t CS_VxAviDscDef::GetManagedContCateFlags() { return 0xC0000000u; }
uint32_t CS_FlashAviDscDef::GetManagedContCateFlags() { return 0xC0000000u; }
uint32_t CS_VxAviSetDef::GetManagedContCateFlags() { return 0xC0000000u; }
uint32_t CS_UsbStorageAviSetDef::GetManagedContCateFlags() { return 0xC0000000u; }
uint32_t CS_FlashAviSetDef::GetManagedContCateFlags() { return 0xE0000000u; }
uint32_t CS_HddAviSetDef::GetManagedContCateFlags() { return 0xE0000000u; }
uint32_t CS_SsdAviSetDef::GetManagedContCateFlags() { return 0xE0000000u; }

namespace {

constexpr size_t kAviPathMax = 99;

// root, then each part behind a separator; refused when root + reserve passes 99.
uint32_t avi_build_path(const char* root, char separator, char* buffer, size_t reserve,
                        std::initializer_list<const char*> parts) {
    if (root == nullptr || buffer == nullptr) return INT_ERCD_INTERNAL;
    if (std::strlen(root) + reserve > kAviPathMax) return INT_ERCD_INTERNAL;
    std::string path(root);
    for (const char* part : parts) {
        path += separator;
        path += part;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return 0;
}

uint32_t avi_converted(uint32_t code) { return CS_AviToIntErrCd(code); }

}  // namespace

uint32_t CS_AviMakeAvfInfoDirPath(const char* root, char separator, char* buffer) {
    return avi_build_path(root, separator, buffer, 22, {"AVF_INFO"});
}
uint32_t CS_AviMakeAvfModelCfgPath(const char* root, char separator, char* buffer) {
    return avi_build_path(root, separator, buffer, 22, {"AVF_INFO", "MODELCFG.IND"});
}
uint32_t CS_AviMakeAvfDiscBurnPath(const char* root, char separator, char* buffer) {
    return avi_build_path(root, separator, buffer, 22, {"AVF_INFO", "OTDISCBN.IND"});
}
uint32_t CS_AviMakeRootModelCfgPath(const char* root, char separator, char* buffer) {
    return avi_build_path(root, separator, buffer, 13, {"MODELCFG.IND"});
}
uint32_t CS_AviMakeRootDiscBurnPath(const char* root, char separator, char* buffer) {
    return avi_build_path(root, separator, buffer, 13, {"OTDISCBN.IND"});
}

uint32_t CS_AviRemoveFileIfExist(const char* path) {
    CS_AviFindInfo info;
    std::memset(&info, 0, sizeof info);
    uint32_t r = CS_AviFileIf::FindFirst(path, &info);
    if (r == INT_ERCD_NO_MORE_FILES) return 0;
    if (r != 0) return avi_converted(r);
    r = CS_AviFileIf::Chmod(path, 0);
    if (r == 0) r = CS_AviFileIf::Remove(path);
    return avi_converted(r);
}

uint32_t CS_AviRemoveAvfModelCfgFile(char* buffer, const char* root, char separator) {
    uint32_t r = CS_AviMakeAvfModelCfgPath(root, separator, buffer);
    return r != 0 ? r : CS_AviRemoveFileIfExist(buffer);
}
uint32_t CS_AviRemoveAvfDiscBurnFile(char* buffer, const char* root, char separator) {
    uint32_t r = CS_AviMakeAvfDiscBurnPath(root, separator, buffer);
    return r != 0 ? r : CS_AviRemoveFileIfExist(buffer);
}
uint32_t CS_AviRemoveRootModelCfgFile(char* buffer, const char* root, char separator) {
    uint32_t r = CS_AviMakeRootModelCfgPath(root, separator, buffer);
    return r != 0 ? r : CS_AviRemoveFileIfExist(buffer);
}
uint32_t CS_AviRemoveRootDiscBurnFile(char* buffer, const char* root, char separator) {
    uint32_t r = CS_AviMakeRootDiscBurnPath(root, separator, buffer);
    return r != 0 ? r : CS_AviRemoveFileIfExist(buffer);
}

uint32_t CS_AviMakeAvfInfoDir(const char* buffer) {
    CS_AviFindInfo info;
    std::memset(&info, 0, sizeof info);
    uint32_t r = CS_AviFileIf::FindFirst(buffer, &info);
    if (r == 0 && info.kind == CS_AVI_ENTRY_FOLDER) return 0;
    if (r == 0) {
        r = CS_AviRemoveFileIfExist(buffer);
        if (r != 0) return r;
    } else if (r != INT_ERCD_NO_MORE_FILES) {
        return avi_converted(r);
    }
    return avi_converted(CS_AviFileIf::Mkdir(buffer));
}

uint32_t CS_AviWriteWholeFile(const char* path, const void* data, uint8_t size) {
    void* handle = nullptr;
    uint32_t r = CS_AviFileIf::Open(path, 3, &handle);
    if (r == 0 && data != nullptr && size != 0) {
        uint32_t written = 0;
        r = CS_AviFileIf::Write(handle, data, size, &written);
    }
    if (r == 0) {
        uint32_t c = CS_AviFileIf::Close(handle, 0);
        if (c != 0) {
            CS_AviFileIf::Close(handle, 1);
            return avi_converted(c);
        }
        return avi_converted(CS_AviFileIf::Chmod(path, 6));
    }
    if (handle != nullptr && CS_AviFileIf::Close(handle, 0) != 0) CS_AviFileIf::Close(handle, 1);
    return avi_converted(r);
}

uint32_t CS_AviWriteAvfModelCfgFile(char* buffer, const char* root, char separator, const void* data, uint8_t size) {
    uint32_t r = CS_AviMakeAvfInfoDirPath(root, separator, buffer);
    if (r == 0) r = CS_AviMakeAvfInfoDir(buffer);
    if (r == 0) r = CS_AviMakeAvfModelCfgPath(root, separator, buffer);
    return r != 0 ? r : CS_AviWriteWholeFile(buffer, data, size);
}
uint32_t CS_AviWriteAvfDiscBurnFile(char* buffer, const char* root, char separator) {
    uint32_t r = CS_AviMakeAvfInfoDirPath(root, separator, buffer);
    if (r == 0) r = CS_AviMakeAvfInfoDir(buffer);
    if (r == 0) r = CS_AviMakeAvfDiscBurnPath(root, separator, buffer);
    return r != 0 ? r : CS_AviWriteWholeFile(buffer, nullptr, 0);
}
uint32_t CS_AviWriteRootModelCfgFile(char* buffer, const char* root, char separator, const void* data, uint8_t size) {
    uint32_t r = CS_AviMakeRootModelCfgPath(root, separator, buffer);
    return r != 0 ? r : CS_AviWriteWholeFile(buffer, data, size);
}
uint32_t CS_AviWriteRootDiscBurnFile(char* buffer, const char* root, char separator) {
    uint32_t r = CS_AviMakeRootDiscBurnPath(root, separator, buffer);
    return r != 0 ? r : CS_AviWriteWholeFile(buffer, nullptr, 0);
}
