// The accessor's two names of a content file: its access path on the medium (prefix,
// separator, root folder, separator, the path below it with the separator between its
// parts) and its file id in the index (the root folder's id and the path below it with
// '/' between its parts, in 23 bytes).
#include <cstring>

#include "avindex/acsr/avi_acsr.h"

namespace {

constexpr uint32_t kAcsrPathsModule = 0;
constexpr uint32_t kApiPathToId = 53;
constexpr uint32_t kApiIdToPath = 54;
constexpr size_t kAcsrFileIdSize = 23;
constexpr size_t kAcsrRelativeMax = 21;  // the longest path below a root folder a file id takes
constexpr uint32_t kAcsrRootRows = 2;

size_t acsr_paths_name_length(const CS_AviSetSpec::RootFolder& row) { return strnlen(row.name, sizeof row.name); }

}  // namespace

uint32_t CS_AviAcsr::AccessPathToFileId(const char* accessPath, uint8_t* fileId) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrPathsModule, kApiPathToId);
    if (accessPath == nullptr || fileId == nullptr) {
        CS_AviMon::PrintMsg("Param is NULL", 0, 0);
        return ReturnError(INT_ERCD_INVALID_PARAM, kApiPathToId, __LINE__);
    }
    std::memset(fileId, 0, kAcsrFileIdSize);
    const size_t len = std::strlen(accessPath);
    const size_t n = strnlen(m_prefix, sizeof m_prefix);
    const char sep = m_separator;
    auto fail = [&](const char* text, uint32_t line) {
        CS_AviMon::PrintMsg(text, 0, 0);
        return ReturnError(INT_ERCD_INVALID_PARAM, kApiPathToId, line);
    };
    if (len < n + 1) return fail("File Path Is Short", __LINE__);
    if (std::memcmp(accessPath, m_prefix, n) != 0) return fail("No Prefix", __LINE__);
    if (accessPath[n] != sep) return fail("No Seperator", __LINE__);
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    for (uint32_t i = 0; i < spec->rootFolderCount && i < kAcsrRootRows; ++i) {
        const CS_AviSetSpec::RootFolder& row = spec->rootFolders[i];
        const size_t r = acsr_paths_name_length(row);
        const size_t b = n + r;
        if (len < b + 1) continue;
        bool same = true;
        for (size_t j = 0; j < r && same; ++j) {
            const char c = accessPath[n + 1 + j];
            same = c == sep ? row.name[j] == '/' : row.name[j] == c;
        }
        if (!same) continue;
        if (len > b + 2 + kAcsrRelativeMax || len < b + 2 || accessPath[b + 1] != sep) continue;
        fileId[0] = row.kind;
        if (len == b + 2) {
            CS_AviMon::PrintMsg("Path Length OverFlow", 0, 0);
            fileId[1] = 0;
            return ReturnError(INT_ERCD_INVALID_PARAM, kApiPathToId, __LINE__);
        }
        std::memcpy(fileId + 1, accessPath + b + 2, len - b - 2);
        // Over the path only: a separator of NUL must not turn the padding into '/'.
        CS_AviStdlib::ReplaceCharToSlash(static_cast<int32_t>(len - b - 2), reinterpret_cast<char*>(fileId + 1), sep);
        return 0;
    }
    return fail("No AppRootDir", __LINE__);
}

uint32_t CS_AviAcsr::FileIdToAccessPath(const uint8_t* fileId, uint32_t bufferSize, char* accessPath) {
    if (fileId == nullptr || accessPath == nullptr || bufferSize == 0) {
        CS_AviMon::PrintMsg("Param is NULL", 0, 0);
        return ReturnError(INT_ERCD_INVALID_PARAM, kApiIdToPath, __LINE__);
    }
    accessPath[0] = '\0';
    const char* relative = reinterpret_cast<const char*>(fileId + 1);
    const size_t k = strnlen(relative, kAcsrFileIdSize - 1);
    const size_t n = strnlen(m_prefix, sizeof m_prefix);
    if (fileId[0] == 0xFF || (fileId[0] == 0 && k == 0)) {
        CS_AviMon::PrintMsg("Empty FileID", 0, 0);
        return 0;
    }
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    const CS_AviSetSpec::RootFolder* found = nullptr;
    for (uint32_t i = 0; i < spec->rootFolderCount && i < kAcsrRootRows && found == nullptr; ++i)
        if (spec->rootFolders[i].kind == fileId[0]) found = &spec->rootFolders[i];
    if (found == nullptr) {
        CS_AviMon::PrintMsg("No AppRootDir", 0, 0);
        return ReturnError(INT_ERCD_INVALID_PARAM, kApiIdToPath, __LINE__);
    }
    const size_t r = acsr_paths_name_length(*found);
    if (n + r + k + 3 > bufferSize) return ReturnError(INT_ERCD_INVALID_PARAM, kApiIdToPath, __LINE__);
    std::memset(accessPath, 0, bufferSize);
    char* p = accessPath;
    std::memcpy(p, m_prefix, n);
    p += n;
    *p++ = m_separator;
    std::memcpy(p, found->name, r);
    p += r;
    *p++ = m_separator;
    std::memcpy(p, relative, k);
    CS_AviStdlib::ReplaceSlashToChar(static_cast<int32_t>(n + r + k + 2), accessPath, m_separator);
    return 0;
}
