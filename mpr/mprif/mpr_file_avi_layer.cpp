// The media core's file layer handed to the AV index's file interface: MprFileIf's operations
// with its records, as CS_AviFileIf calls them (the AV index stands below the media core's
// top and reaches it only through this installed table).
#include <cstddef>

#include "avindex/port/avi_port_services.h"
#include "fs/fsys/fsys.h"
#include "mpr/dfs/dfs_global.h"
#include "mpr/mprif/mpr_file_if.h"

namespace {

// The AV index's view of the media core's records is laid out as the records themselves.
static_assert(sizeof(CS_AviMprDateTime) == sizeof(MPR::FileTime));
static_assert(sizeof(CS_AviMprStat) == sizeof(MPR::Stat) && offsetof(CS_AviMprStat, size) == offsetof(MPR::Stat, size) &&
              offsetof(CS_AviMprStat, access) == offsetof(MPR::Stat, access));
static_assert(sizeof(CS_AviMprFindInfo) == sizeof(MPR::_FindInfo) &&
              offsetof(CS_AviMprFindInfo, context) == offsetof(MPR::_FindInfo, context) &&
              offsetof(CS_AviMprFindInfo, prefix) == offsetof(MPR::_FindInfo, prefix));
// The AV index's find record carries the part of the search state the media's file system
// uses (the next index, then the FAT back end's search record), the rest of its context
// being its check of the state.
static_assert(sizeof(dfs_Global::FindRecord::nextIndex) + sizeof(FsysFind) <= kCsAviFindContextSize - sizeof(uint64_t),
              "a search's state fits the AV index's context");

bool avi_serves(const char* path) { return MprFileIf::ServesPath(path); }
uint32_t avi_open(const char* path, uint32_t mode, uint32_t* handle) { return MprFileIf::Open(path, mode, handle); }
uint32_t avi_close(uint32_t handle, uint32_t force) { return MprFileIf::Close(handle, force); }
uint32_t avi_read(uint32_t handle, void* buffer, uint32_t size, uint32_t* done) {
    return MprFileIf::Read(handle, buffer, size, done);
}
uint32_t avi_write(uint32_t handle, const void* buffer, uint32_t size, uint32_t* done) {
    return MprFileIf::Write(handle, buffer, size, done);
}
uint32_t avi_seek(uint32_t handle, int64_t offset, uint32_t origin, uint64_t* position) {
    return MprFileIf::Seek(handle, offset, origin, position);
}
uint32_t avi_size(uint32_t handle, uint64_t* size) { return MprFileIf::GetFileSize(handle, size); }
uint32_t avi_stat(const char* path, CS_AviMprStat* stat) {
    return MprFileIf::Stat(path, reinterpret_cast<MPR::Stat*>(stat));
}
uint32_t avi_remove(const char* path) { return MprFileIf::Remove(path); }
uint32_t avi_mkdir(const char* path) { return MprFileIf::Mkdir(path); }
uint32_t avi_chmod(const char* path, uint8_t attributes) { return MprFileIf::Chmod(path, attributes); }
uint32_t avi_remain(const char* path, uint64_t megabytes[4]) {
    return MprFileIf::GetMediaRemainInfo(path, &megabytes[0], &megabytes[1], &megabytes[2], &megabytes[3]);
}
uint32_t avi_find_first(const char* pattern, CS_AviMprFindInfo* info) {
    return MprFileIf::FindFirst(pattern, reinterpret_cast<MPR::_FindInfo*>(info));
}
uint32_t avi_find_next(CS_AviMprFindInfo* info) {
    return MprFileIf::FindNext(reinterpret_cast<MPR::_FindInfo*>(info));
}

constexpr CS_AviFileLayer kAviLayer = {avi_serves, avi_open,   avi_close, avi_read,   avi_write,
                                       avi_seek,   avi_size,   avi_stat,  avi_remove, avi_mkdir,
                                       avi_chmod,  avi_remain, avi_find_first, avi_find_next};

// The layer this one replaced (a host program's own, or none), put back at the core's end.
const CS_AviFileLayer* s_replacedLayer = nullptr;

}  // namespace

void MprFileIf::InstallAviFileLayer() {
    const CS_AviFileLayer* before = CS_AviFileIf::GetFileLayer();
    if (before != &kAviLayer) s_replacedLayer = before;
    CS_AviFileIf::SetFileLayer(&kAviLayer);
}

void MprFileIf::RemoveAviFileLayer() {
    if (CS_AviFileIf::GetFileLayer() == &kAviLayer) CS_AviFileIf::SetFileLayer(s_replacedLayer);
    s_replacedLayer = nullptr;
}
