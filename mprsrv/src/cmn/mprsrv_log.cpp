#include "mprsrv/src/cmn/mprsrv_log.h"

#include <fcntl.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/core/cmn.h"
#include "platform/posix/posix.h"

const char g_mprsrv_NameStr[] = "[MPR]";
MprsrvCtrlParam g_mprsrvCtrlParam = {0, 1};

namespace {

constexpr int kLogLineSize = 112;
constexpr uint32_t kLogFileLevel = 6;
constexpr uint32_t kLevelOffset = 3;

const char* const kFileIdNameTbl[33] = {
    "",
    "src/cmn/api_mprsrv.c",
    "src/cmn/mpr_wrapper.c",
    "src/cmn/mprsrv_mon.c",
    "src/cmn/mprsrv_mpr_wrapper.c",
    "src/cmn/mprsrv_tccmd_tcend.c",
    "src/cmn/tsk_mprsrv.c",
    "src/debug/mprsrv_cmd.c",
    "src/mediadb/mprsrv_mediadb.c",
    "src/other/mprsrv_other2_tc.c",
    "src/other/mprsrv_other2_tcdef.c",
    "src/other/mprsrv_other.c",
    "src/other/mprsrv_other_tc.c",
    "src/other/mprsrv_other_tcdef.c",
    "src/pbinfo/mprsrv_pbinfo.c",
    "src/play/mprsrv_play.c",
    "src/play/mprsrv_play_tc.c",
    "src/play/mprsrv_play_tcdef.c",
    "src/prepare/mprsrv_prepare.c",
    "src/prepare/mprsrv_prepare_tc.c",
    "src/prepare/mprsrv_prepare_tcdef.c",
    "src/rec/mprsrv_rec.c",
    "src/rec/mprsrv_rec_tc.c",
    "src/rec/mprsrv_rec_tcdef.c",
    "src/recinfo/mprsrv_recinfo.c",
    "src/tccmd/tccmd_avindex.c",
    "src/tccmd/tccmd_common.c",
    "src/tccmd/tccmd_mount.c",
    "src/tccmd/tccmd_movierec.c",
    "src/tccmd/tccmd_other.c",
    "src/tccmd/tccmd_play.c",
    "src/tccmd/tccmd_repair.c",
    "",
};

void mprsrv_log_append_file(const char* text) {
    int fd = posix::open("/test.txt", O_WRONLY | O_CREAT | O_APPEND);
    if (fd < 0) {
        std::fputs("Can't write file.\n", stdout);
        return;
    }
    posix::write(fd, text, std::strlen(text));
    posix::write(fd, "\n", 1);
    posix::close(fd);
}

}  // namespace

void mprsrv_Log(uint32_t level, const char* format, ...) {
    uint32_t logLevel = g_mprsrvCtrlParam.logLevel;
    if (logLevel < kLevelOffset) return;
    char line[kLogLineSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (logLevel - kLevelOffset >= level) std::printf("%s\n", line);
    if (logLevel == kLogFileLevel) mprsrv_log_append_file(line);
}

uint8_t mprsrv_FileId(const char* path) {
    if (path == nullptr || path[0] == '\0') return 0;
    size_t length = std::strlen(path);
    for (uint8_t id = 0; id < 32; ++id) {
        if (std::strncmp(kFileIdNameTbl[id], path, length) == 0) return id;
    }
    return 0;
}

void mprsrv_ErrRecord(const char* path, const char* function, uint32_t code, uint32_t line) {
    mprsrv_Log(0, "%s", g_mprsrv_NameStr);
    mprsrv_Log(0, "  ### Error ### FILE:%s FUNC:%s LINE:%d ERR:0x%x", path != nullptr ? path : "",
               function != nullptr ? function : "", static_cast<int>(line), code);
    uint8_t data[7];
    std::memcpy(data, &code, 4);
    data[4] = mprsrv_FileId(path);
    data[5] = static_cast<uint8_t>(line >> 8);
    data[6] = static_cast<uint8_t>(line);
    CMN_BlogEventDataArgs(0x90, 0x8E000001, data);
}
