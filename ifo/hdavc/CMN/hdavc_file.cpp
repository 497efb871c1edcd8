#include "ifo/hdavc/CMN/hdavc_file.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "mpr/dfs/dfs_if.h"

const UInt32 hdAvcIfo_File::m_dfsOpenMode[kOpenModeCount] = {0x1,   0x42,  0x26,   0x3,    0x301,  0x42,
                                                              0x6,   0x1701, 0x1712, 0x1766, 0xb312, 0xb366};

namespace {

constexpr const char* kHdavcFileSource = "./CMN/hdAvcIfo_File";

// The directory layout below the database root, the same in every naming form; the first
// column is the long-name form's own path of each entry.
struct HdavcPathRow {
    const char* longForm;  // at the medium root
    const char* tail;      // below "\AVCHD" (or "\PRIVATE\AVCHD") in the 8.3 forms; null: the backup tree
};
constexpr HdavcPathRow kHdavcPathRows[hdAvcIfo_File::kPathCount] = {
    {"\\BDMV", "\\BDMV"},
    {"\\BDMV", ""},
    {"\\BDMV\\BACKUP", "\\BDMV\\BACKUP"},
    {"\\BDMV\\AUXDATA", "\\BDMV\\AUXDATA"},
    {"\\BDMV\\META", "\\BDMV\\META"},
    {"\\BDMV\\META\\DL", "\\BDMV\\META\\DL"},
    {"\\BDMV\\META\\ES", "\\BDMV\\META\\ES"},
    {"\\BDMV\\META\\TN", "\\BDMV\\META\\TN"},
    {"\\BDMV\\BDJO", "\\BDMV\\BDJO"},
    {"\\BDMV\\JAR", "\\BDMV\\JAR"},
    {"\\CERTIFICATE", "\\CERTIFICATE"},
    {"\\CERTIFICATE\\BACKUP", "\\CERTIFICATE\\BACKUP"},
    {"\\BDAV", "\\BDAV"},
    {"\\BDMV\\BACKUP\\PLAYLIST", "\\BDMV\\BACKUP\\PLAYLIST"},
    {"\\BDMV\\BACKUP\\CLIPINF", "\\BDMV\\BACKUP\\CLIPINF"},
    {"\\BDMV\\BACKUP\\BDJO", "\\BDMV\\BACKUP\\BDJO"},
    {"\\BDMV\\PLAYLIST", "\\BDMV\\PLAYLIST"},
    {"\\BDMV\\CLIPINF", "\\BDMV\\CLIPINF"},
    {"\\BDMV\\STREAM", "\\BDMV\\STREAM"},
    {"\\AVCHD_BK", nullptr},
    {"\\AVCHD_BK\\BDMV", nullptr},
    {"\\AVCHD_BK\\BDMV\\PLAYLIST", nullptr},
    {"\\AVCHD_BK\\BDMV\\CLIPINF", nullptr},
    {"\\AVCHD_BK\\BDMV\\STREAM", nullptr},
};

MonCtrl& hdavc_file_log() { return hdAvcIfo_Mon::File(); }

void hdavc_file_line(const char* a, const char* b = nullptr, const char* c = nullptr) {
    MonCtrl& log = hdavc_file_log();
    if (!log.GetEnable()) return;
    log.PutTag();
    log.PutStr(a);
    if (b != nullptr) log.PutStr(b);
    if (c != nullptr) log.PutStr(c);
    log.PutCrLf();
}

void hdavc_file_hex_line(const char* head, UInt32 value, const char* tail) {
    MonCtrl& log = hdavc_file_log();
    if (!log.GetEnable()) return;
    log.PutTag();
    log.PutStr(head);
    log.PutHex(8, value);
    log.PutStrLn(tail);
}

// One tagged line of labelled values in 8 hex digits, then an optional decimal value and the tail.
struct HdavcHexField {
    const char* label;
    UInt32 value;
};
void hdavc_file_fields_line(std::initializer_list<HdavcHexField> fields, const char* tail,
                            const char* decLabel = nullptr, UInt32 dec = 0) {
    MonCtrl& log = hdavc_file_log();
    if (!log.GetEnable()) return;
    log.PutTag();
    for (const HdavcHexField& f : fields) {
        log.PutStr(f.label);
        log.PutHex(8, f.value);
    }
    if (decLabel != nullptr) {
        log.PutStr(decLabel);
        log.PutDec(dec);
    }
    log.PutStrLn(tail);
}

void hdavc_file_dec_line(const char* head, const char* name, const char* tail, UInt32 value) {
    MonCtrl& log = hdavc_file_log();
    if (!log.GetEnable()) return;
    log.PutTag();
    log.PutStr(head);
    if (name != nullptr) log.PutStr(name);
    if (tail != nullptr) log.PutStr(tail);
    log.PutDecLn(value);
}

}  // namespace

hdAvcIfo_File::hdAvcIfo_File(UInt32 deviceType)
    : m_openFile(0), mp_buffer(nullptr), m_bufferSize(deviceType == 4 ? 0x10000 : 0x8000), mp_currentDir(nullptr),
      m_currentDirLength(1), mp_dfs(nullptr), m_entryIndex(0), m_playListExt{}, m_clipInfoExt{}, m_streamExt{},
      m_fileNameLength(0), m_playListExtLength(0), m_clipInfoExtLength(0), m_streamExtLength(0), m_paths{},
      m_indexName{}, m_movieObjectName{}, m_imageLength(0), mp_imageData(nullptr), m_bufferPos(0), m_streamPos(0),
      m_bufferFill(0), m_imageMode(0), m_crcMode(0), m_crcValue(0), m_crcStart(-1) {
    switch (deviceType) {
    case 0:
    case 4: m_backupMediaId = 1; break;
    case 2:
    case 5: m_backupMediaId = 3; break;
    case 3: m_backupMediaId = 5; break;
    default: m_backupMediaId = 2; break;
    }
    mp_buffer = new UInt8[m_bufferSize];
    mp_currentDir = new char[kCurrentDirSize];
    std::strcpy(mp_currentDir, "\\");
}

hdAvcIfo_File::~hdAvcIfo_File() {
    delete[] mp_currentDir;
    delete[] mp_buffer;
}

void hdAvcIfo_File::ResetBufferState() { ResetStream(); }

void hdAvcIfo_File::SetFileNameFormat(bool longNames, bool privatePrefix) {
    const char* prefix = privatePrefix ? "\\PRIVATE" : "";
    std::strcpy(m_playListExt, longNames ? ".mpls" : ".MPL");
    std::strcpy(m_clipInfoExt, longNames ? ".clpi" : ".CPI");
    std::strcpy(m_streamExt, longNames ? ".m2ts" : ".MTS");
    m_playListExtLength = m_clipInfoExtLength = m_streamExtLength = longNames ? 5 : 4;
    m_fileNameLength = longNames ? 10 : 9;
    for (UInt32 i = 0; i < kPathCount; ++i) {
        const HdavcPathRow& row = kHdavcPathRows[i];
        if (longNames) std::snprintf(m_paths[i], kPathSlot, "%s", row.longForm);
        else if (row.tail == nullptr) std::snprintf(m_paths[i], kPathSlot, "%s%s", prefix, row.longForm);
        else std::snprintf(m_paths[i], kPathSlot, "%s\\AVCHD%s", prefix, row.tail);
    }
    std::strcpy(m_indexName, longNames ? "index.bdmv" : "INDEX.BDM");
    std::strcpy(m_movieObjectName, longNames ? "MovieObject.bdmv" : "MOVIEOBJ.BDM");
}

void hdAvcIfo_File::AppendPlayListExt(char* name) const { std::memcpy(name + 5, m_playListExt, m_playListExtLength + 1); }
void hdAvcIfo_File::AppendClipInfoExt(char* name) const { std::memcpy(name + 5, m_clipInfoExt, m_clipInfoExtLength + 1); }
void hdAvcIfo_File::AppendStreamExt(char* name) const { std::memcpy(name + 5, m_streamExt, m_streamExtLength + 1); }

Int32 hdAvcIfo_File::NumberOf(const char* name, const char* ext, UInt32 extLength) const {
    if (name == nullptr || m_fileNameLength == 0 || std::strlen(name) != m_fileNameLength) return -1;
    if (std::strncmp(name + 5, ext, extLength) != 0) return -1;
    Int32 value = 0;
    for (int i = 0; i < 5; ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        value = value * 10 + (name[i] - '0');
    }
    return value;
}

bool hdAvcIfo_File::FullPath(const char* name, char* path) const {
    int n = std::snprintf(path, kCurrentDirSize, "%s%s", mp_currentDir, name);
    return n >= 0 && static_cast<UInt32>(n) < kCurrentDirSize;
}

UInt32 hdAvcIfo_File::Mapped(UInt32 dfsResult, UInt32 ownCode) const {
    if (dfsResult == dfs::ER_NAME_NOT_FOUND) return kNotFound;
    UInt32 code = hdAvcIfo_Log::ConvertDfsError(dfsResult, ownCode);
    if (code != 0) hdAvcIfo_Log::LogError(kHdavcFileSource, __LINE__, code);
    return code;
}

template <class Call>
UInt32 hdAvcIfo_File::WithReadOnlyRetry(const char* name, Call call) {
    UInt32 rc = call();
    if (rc != dfs::ER_ACCESS_DENIED) return rc;
    if (Chmod(name, false) != 0) return rc;
    return call();
}

template <class Call>
UInt32 hdAvcIfo_File::WithReadOnlyRetryPath(const char* path, Call call) {
    UInt32 rc = call();
    if (rc != dfs::ER_ACCESS_DENIED) return rc;
    hdavc_file_line("Chmod(", path, "false)");
    if (mp_dfs->Chmod(path, 0) != 0) return rc;
    return call();
}

// ---- directories ----

UInt32 hdAvcIfo_File::Chdir(const char* path) {
    hdavc_file_line("Chdir(", path != nullptr ? path : "NULL", ")");
    if (path == nullptr || mp_dfs == nullptr) return kBadArgument;
    size_t length = std::strlen(path);
    bool needsSeparator = length == 0 || path[length - 1] != '\\';
    if (length + (needsSeparator ? 1 : 0) >= kCurrentDirSize) return kBadArgument;
    std::memcpy(mp_currentDir, path, length + 1);
    if (needsSeparator) std::strcat(mp_currentDir, "\\");
    m_currentDirLength = static_cast<Int32>(std::strlen(mp_currentDir));
    UInt32 rc = mp_dfs->Chdir(path, false);
    if (rc == dfs::ER_PATH_NOT_FOUND || rc == dfs::ER_NAME_NOT_FOUND) return kNotFound;
    return Mapped(rc, 0xa0520005);
}

UInt32 hdAvcIfo_File::ChdirWithChk(const char* path) {
    hdavc_file_line("ChdirWithChk(", path != nullptr ? path : "NULL", ")");
    if (path == nullptr || std::strlen(path) >= kCurrentDirSize) return kBadArgument;
    return Chdir(path);
}

UInt32 hdAvcIfo_File::Getwd(char* buffer) {
    if (buffer == nullptr || mp_dfs == nullptr) return kBadArgument;
    UInt32 rc = mp_dfs->Getwd(buffer);
    hdavc_file_line("Getwd() -> ", rc == 0 ? buffer : "");
    return Mapped(rc, 0xa0520004);
}

UInt32 hdAvcIfo_File::Mkdir(const char* path) {
    hdavc_file_line("Mkdir(", path != nullptr ? path : "NULL", ")");
    if (path == nullptr || mp_dfs == nullptr) return kBadArgument;
    return Mapped(mp_dfs->Mkdir(path), 0xa0520006);
}

UInt32 hdAvcIfo_File::MkdirWithChk(const char* path) {
    hdavc_file_line("MkdirWithChk(", path != nullptr ? path : "NULL", ")");
    if (path == nullptr || std::strlen(path) >= kCurrentDirSize || mp_dfs == nullptr) return kBadArgument;
    return Mapped(mp_dfs->Mkpath(path), 0xa0520006);
}

UInt32 hdAvcIfo_File::RmDir(const char* path, bool recursive) {
    if (path == nullptr || mp_dfs == nullptr) return kBadArgument;
    MonCtrl& log = hdavc_file_log();
    if (log.GetEnable()) {
        log.PutTag();
        log.PutStr("RmDir(");
        log.PutStr(path);
        log.PutStr(recursive ? "/true" : "/false");
        log.PutStrLn(")");
    }
    return Mapped(mp_dfs->Rmdir(path, recursive), 0xa0520016);
}

UInt32 hdAvcIfo_File::FindEntry(char* name, UInt64* size) {
    if (name == nullptr || mp_dfs == nullptr) return kBadArgument;
    for (;;) {
        dfs_Global::DirEntry entry{};
        entry.detail = size != nullptr ? 1 : 0;
        UInt32 rc = mp_dfs->GetDirEntry(nullptr, static_cast<UInt32>(m_entryIndex), &entry);
        ++m_entryIndex;
        if (rc == dfs::ER_NO_MORE_FILES) return kNoMoreEntry;
        if (rc != 0) return Mapped(rc, 0xa0520007);
        if (entry.kind != 2 && entry.kind != 3) continue;
        std::snprintf(name, kNameBufferSize, "%s", entry.name);
        if (size != nullptr) *size = entry.status.size;
        return 0;
    }
}

UInt32 hdAvcIfo_File::FindFirst(char* name, UInt64* size) {
    m_entryIndex = 0;
    UInt32 rc = FindEntry(name, size);
    hdavc_file_line("FindFirst() -> ", rc == 0 ? name : "");
    return rc;
}

UInt32 hdAvcIfo_File::FindNext(char* name, UInt64* size) {
    UInt32 rc = FindEntry(name, size);
    hdavc_file_line("FindNext() -> ", rc == 0 ? name : "");
    return rc;
}

UInt32 hdAvcIfo_File::GetDirEntryCount(UInt32* count) {
    if (count == nullptr || mp_dfs == nullptr) return kBadArgument;
    UInt32 rc = mp_dfs->GetDirEntryCount(nullptr, count);
    return Mapped(rc, 0xa0520015);
}

UInt32 hdAvcIfo_File::GetFileEntryStatus(const char* name, UInt32 out[2]) {
    hdavc_file_line("GetFileEntryStatus(", name != nullptr ? name : "NULL", ")");
    if (name == nullptr || out == nullptr || mp_dfs == nullptr) return kBadArgument;
    dfs_Global::Status status{};
    UInt32 rc = mp_dfs->Stat(name, &status);
    if (rc == dfs::ER_NAME_NOT_FOUND || rc == dfs::ER_PATH_NOT_FOUND) return kNotFound;
    if (rc != 0) return Mapped(rc, 0xa0520019);
    out[0] = status.kind == 2 ? 1 : 0;
    out[1] = status.readOnly == 0 ? 1 : 0;
    return 0;
}

UInt32 hdAvcIfo_File::GetPathKind(const char* path, UInt32* kind) {
    if (path == nullptr || kind == nullptr || mp_dfs == nullptr) return kBadArgument;
    dfs_Global::Status status{};
    UInt32 rc = mp_dfs->Stat(path, &status);
    if (rc == dfs::ER_NAME_NOT_FOUND || rc == dfs::ER_PATH_NOT_FOUND) return kNotFound;
    if (rc != 0) return Mapped(rc, 0xa0520019);
    *kind = status.kind;
    return 0;
}

// ---- files by name ----

UInt32 hdAvcIfo_File::Open(const char* name, UInt32 mode, UInt32 imageMode) {
    char path[kCurrentDirSize];
    if (name == nullptr || mode >= kOpenModeCount || mp_dfs == nullptr || !FullPath(name, path)) return kBadArgument;
    MonCtrl& log = hdavc_file_log();
    if (log.GetEnable()) {
        log.PutTag();
        log.PutStr("Open(");
        log.PutStr(path);
        log.PutStr("/");
        log.PutDec(mode);
        log.PutStr("/");
        log.PutDec(imageMode);
        log.PutStrLn(")");
    }
    ResetStream();
    m_imageMode = imageMode != 0 ? 1 : 0;
    UInt32 rc = WithReadOnlyRetry(name, [&] { return mp_dfs->Open(path, m_dfsOpenMode[mode], &m_openFile); });
    if (rc == dfs::ER_NAME_COLLISION) return kExists;
    return Mapped(rc, 0xa0520001);
}

UInt32 hdAvcIfo_File::OpenStreamFile(const char* name, UInt32 mode, UInt32* handle) {
    char path[kCurrentDirSize];
    if (name == nullptr || handle == nullptr || mode >= kOpenModeCount || mp_dfs == nullptr || !FullPath(name, path))
        return kBadArgument;
    UInt32 rc = mp_dfs->Open(path, m_dfsOpenMode[mode], handle);
    MonCtrl& log = hdavc_file_log();
    if (log.GetEnable()) {
        log.PutTag();
        log.PutStr("OpenStreamFile(");
        log.PutStr(path);
        log.PutStr("/");
        log.PutDec(mode);
        log.PutStr(") -> ");
        log.PutHexLn(8, *handle);
    }
    if (rc == dfs::ER_NAME_COLLISION) return kExists;
    return Mapped(rc, 0xa0520001);
}

UInt32 hdAvcIfo_File::OpenFile(const char* name, UInt32 mode, UInt32* handle) { return OpenStreamFile(name, mode, handle); }

UInt32 hdAvcIfo_File::Remove(const char* name) {
    char path[kCurrentDirSize];
    if (name == nullptr || mp_dfs == nullptr || !FullPath(name, path)) return kBadArgument;
    hdavc_file_line("Remove(", path, ")");
    return Mapped(WithReadOnlyRetry(name, [&] { return mp_dfs->Remove(path); }), 0xa052000a);
}

UInt32 hdAvcIfo_File::Chmod(const char* name, bool readOnly) {
    char path[kCurrentDirSize];
    if (name == nullptr || mp_dfs == nullptr || !FullPath(name, path)) return kBadArgument;
    hdavc_file_line("Chmod(", path, readOnly ? "true)" : "false)");
    return Mapped(mp_dfs->Chmod(path, readOnly ? 1 : 0), 0xa0520017);
}

UInt32 hdAvcIfo_File::Rename(const char* oldPath, const char* newPath) {
    if (oldPath == nullptr || newPath == nullptr || mp_dfs == nullptr) return kBadArgument;
    MonCtrl& log = hdavc_file_log();
    if (log.GetEnable()) {
        log.PutTag();
        log.PutStr("Rename(");
        log.PutStr(oldPath);
        log.PutStr("->");
        log.PutStr(newPath);
        log.PutStrLn(")");
    }
    UInt32 rc = WithReadOnlyRetryPath(oldPath, [&] { return mp_dfs->Rename(oldPath, newPath); });
    if (rc == dfs::ER_NOT_SUPPORTED) {
        // A medium without a rename: the content moves to the new name by a division at
        // the start, and the emptied old file goes.
        dfs_Global::Status status{};
        rc = mp_dfs->Stat(oldPath, &status);
        if (rc == 0 && status.size != 0) {
            UInt32 divided = Divide(oldPath, oldPath, newPath, 0, 0);
            if (divided != 0) return divided;
        }
        if (rc == 0) rc = WithReadOnlyRetryPath(oldPath, [&] { return mp_dfs->Remove(oldPath); });
    }
    return Mapped(rc, 0xa0520018);
}

UInt32 hdAvcIfo_File::Move(const char* source, const char* destination) {
    if (source == nullptr || destination == nullptr || mp_dfs == nullptr) return kBadArgument;
    MonCtrl& log = hdavc_file_log();
    if (log.GetEnable()) {
        log.PutTag();
        log.PutStr("Move(");
        log.PutStr(source);
        log.PutStr("->");
        log.PutStr(destination);
        log.PutStrLn(")");
    }
    return Mapped(WithReadOnlyRetryPath(source, [&] { return mp_dfs->Move(source, destination); }), 0xa052001c);
}

UInt32 hdAvcIfo_File::CopyFile(const char* from, const char* to, const char* name) {
    if (from == nullptr || to == nullptr || name == nullptr || mp_dfs == nullptr) return kBadArgument;
    hdavc_file_line("CopyFile(", name, ")");
    // Open modes of the table: reading, an existing file rewritten from its start, a new file.
    constexpr UInt32 kRead = 0, kRewrite = 1, kCreate = 2;
    UInt32 source = 0, target = 0;
    UInt32 rc = ChdirWithChk(from);
    if (rc == 0) rc = OpenStreamFile(name, kRead, &source);
    if (rc != 0) return rc;
    rc = ChdirWithChk(to);
    if (rc == 0) {
        rc = OpenStreamFile(name, kRewrite, &target);
        if (rc == kNotFound) rc = OpenStreamFile(name, kCreate, &target);
    }
    if (rc != 0) {
        CloseHandle(source);
        return rc;
    }
    UInt8 chunk[4096];
    UInt64 remaining = 0;
    rc = GetFileLength3(source, &remaining);
    while (rc == 0 && remaining > 0) {
        UInt32 size = remaining < sizeof chunk ? static_cast<UInt32>(remaining) : static_cast<UInt32>(sizeof chunk);
        if ((rc = ReadStreamFile(source, chunk, &size)) != 0) break;
        if (size == 0) {
            rc = kReadFailed;  // shorter than its length said
            break;
        }
        rc = WriteStreamFile(target, chunk, size);
        remaining -= size;
    }
    const UInt32 closedTarget = CloseHandle(target);
    const UInt32 closedSource = CloseHandle(source);
    if (rc == 0) rc = closedTarget;
    return rc != 0 ? rc : closedSource;
}

template <class Query>
UInt32 hdAvcIfo_File::QueryByName(const char* name, Query query) {
    UInt32 handle = 0;
    UInt32 rc = OpenStreamFile(name, 0, &handle);
    if (rc != 0) return rc;
    UInt32 queried = query(handle);
    UInt32 closed = CloseHandle(handle);
    return queried != 0 ? queried : closed;
}

UInt32 hdAvcIfo_File::GetFileLength(const char* name, UInt64* length) {
    if (length == nullptr) return kBadArgument;
    return QueryByName(name, [&](UInt32 handle) {
        dfs_Global::Status status{};
        UInt32 rc = Mapped(mp_dfs->Fstat(handle, &status), 0xa0520008);
        if (rc == 0) *length = status.size;
        return rc;
    });
}

UInt32 hdAvcIfo_File::GetReadOnlyStatus1(const char* name, UInt8* readOnly) {
    if (readOnly == nullptr) return kBadArgument;
    *readOnly = 0;
    UInt32 rc = QueryByName(name, [&](UInt32 handle) {
        dfs_Global::Status status{};
        UInt32 code = Mapped(mp_dfs->Fstat(handle, &status), 0xa0520008);
        *readOnly = code == 0 && status.readOnly != 0 ? 1 : 0;
        return code;
    });
    hdavc_file_dec_line("GetReadOnlyStatus1(", name, ") -> ", *readOnly);
    return rc;
}

UInt32 hdAvcIfo_File::QuerySeamless(UInt32 handle, UInt8* seamless) {
    UInt32 value = 0;
    UInt32 rc = mp_dfs->GetSeamlessStatus(reinterpret_cast<uintptr_t>(&value), handle);
    if (rc == dfs::ER_NOT_SUPPORTED) {
        value = 1;
        rc = 0;
    }
    *seamless = rc == 0 && value == 1 ? 1 : 0;
    return Mapped(rc, 0xa052000e);
}

UInt32 hdAvcIfo_File::GetSeamlessStatus(const char* name, UInt8* seamless) {
    if (seamless == nullptr) return kBadArgument;
    *seamless = 0;
    UInt32 rc = QueryByName(name, [&](UInt32 handle) { return QuerySeamless(handle, seamless); });
    hdavc_file_dec_line("GetSeamlessStatus(", name, ") -> ", *seamless);
    return rc;
}

// ---- open file and handles ----

UInt32 hdAvcIfo_File::CloseHandle(UInt32 handle) {
    UInt32 rc = mp_dfs->Close(handle, 0);
    if (rc != 0) mp_dfs->Close(handle, 1);
    return Mapped(rc, 0xa0520002);
}

UInt32 hdAvcIfo_File::Close() {
    hdavc_file_line("Close()");
    if (mp_dfs == nullptr) return kBadArgument;
    return CloseHandle(m_openFile);
}

UInt32 hdAvcIfo_File::CloseStreamFile(UInt32 handle) {
    hdavc_file_hex_line("CloseStreamFile(", handle, ")");
    if (mp_dfs == nullptr) return kBadArgument;
    return CloseHandle(handle);
}

UInt32 hdAvcIfo_File::CloseFile(UInt32 handle) { return CloseStreamFile(handle); }

UInt32 hdAvcIfo_File::WriteStreamFile(UInt32 handle, const void* data, UInt32 size) {
    if (data == nullptr || mp_dfs == nullptr) return kBadArgument;
    hdavc_file_fields_line({{"WriteStreamFile(handle:", handle}, {"/size:", size}}, ")");
    UInt32 written = 0;
    UInt32 rc = mp_dfs->Write(handle, data, size, &written);
    if (rc == 0 && written != size) return kWriteFailed;
    return Mapped(rc, kWriteFailed);
}

UInt32 hdAvcIfo_File::WriteFile(UInt32 handle, const void* data, UInt32 size) { return WriteStreamFile(handle, data, size); }
UInt32 hdAvcIfo_File::Write(const void* data, UInt32 size) { return WriteStreamFile(m_openFile, data, size); }

UInt32 hdAvcIfo_File::ReadStreamFile(UInt32 handle, void* buffer, UInt32* size) {
    if (buffer == nullptr || size == nullptr || mp_dfs == nullptr) return kBadArgument;
    hdavc_file_fields_line({{"ReadStreamFile(handle:", handle}, {"/size:", *size}}, ")");
    UInt32 done = 0;
    UInt32 rc = mp_dfs->Read(handle, buffer, *size, &done);
    *size = rc == 0 ? done : 0;
    return Mapped(rc, kReadFailed);
}

UInt32 hdAvcIfo_File::ReadFile(UInt32 handle, void* buffer, UInt32* size) { return ReadStreamFile(handle, buffer, size); }
UInt32 hdAvcIfo_File::Read(void* buffer, UInt32* size) { return ReadStreamFile(m_openFile, buffer, size); }

UInt32 hdAvcIfo_File::Seek(UInt32 handle, UInt32 origin, Int64 offset, UInt64* position) {
    if (position == nullptr || origin > 2 || mp_dfs == nullptr) return kBadArgument;
    return Mapped(mp_dfs->Seek(handle, origin, offset, position), 0xa0520010);
}

UInt32 hdAvcIfo_File::GetFileLength3(UInt32 handle, UInt64* length) {
    if (length == nullptr || mp_dfs == nullptr) return kBadArgument;
    dfs_Global::Status status{};
    UInt32 rc = mp_dfs->Fstat(handle, &status);
    if (rc == 0) *length = status.size;
    return Mapped(rc, 0xa0520008);
}

UInt32 hdAvcIfo_File::GetFileLength(UInt64* length) {
    if (length == nullptr) return kBadArgument;
    UInt32 rc = 0;
    if (IsImageMode())
        *length = m_imageLength;
    else
        rc = GetFileLength3(m_openFile, length);
    MonCtrl& log = hdavc_file_log();
    if (log.GetEnable()) {
        log.PutTag();
        log.PutStr("GetFileLength() -> ");
        log.PutDecLn(rc == 0 ? static_cast<UInt32>(*length) : 0);
    }
    return rc;
}

UInt64 hdAvcIfo_File::FileLength(const char* name) {
    UInt64 length = 0;
    return GetFileLength(name, &length) == 0 ? length : 0;
}

UInt64 hdAvcIfo_File::FileLength3(UInt32 handle) {
    UInt64 length = 0;
    return GetFileLength3(handle, &length) == 0 ? length : 0;
}

UInt64 hdAvcIfo_File::FileLength() {
    UInt64 length = 0;
    return GetFileLength(&length) == 0 ? length : 0;
}

UInt32 hdAvcIfo_File::GetReadOnlyStatus(UInt8* readOnly) {
    if (readOnly == nullptr || mp_dfs == nullptr) return kBadArgument;
    UInt32 rc = kNotInImage;
    *readOnly = 0;
    if (!IsImageMode()) {
        dfs_Global::Status status{};
        rc = Mapped(mp_dfs->Fstat(m_openFile, &status), 0xa0520008);
        if (rc == 0) *readOnly = status.readOnly != 0 ? 1 : 0;
    }
    hdavc_file_dec_line("GetReadOnlyStatus() -> ", nullptr, nullptr, *readOnly);
    return rc;
}

UInt32 hdAvcIfo_File::GetSeamlessStatus(UInt8* seamless) {
    if (seamless == nullptr || mp_dfs == nullptr) return kBadArgument;
    UInt32 rc = QuerySeamless(0, seamless);
    hdavc_file_dec_line("GetSeamlessStatus() -> ", nullptr, nullptr, *seamless);
    return rc;
}

UInt32 hdAvcIfo_File::GetExtentInfo(UInt32 handle, UInt64 offset, ExtentInfo* extent) {
    if (extent == nullptr || mp_dfs == nullptr) return kBadArgument;
    *extent = ExtentInfo{};
    UInt32 rc = mp_dfs->GetExtentInfo(handle, static_cast<uintptr_t>(offset), reinterpret_cast<uintptr_t>(extent), 0);
    if (rc == dfs::ER_NOT_SUPPORTED) {
        *extent = ExtentInfo{};
        rc = 0;
    }
    hdavc_file_fields_line({{"GetExtentInfo(handle:", handle},
                            {"/offset:", static_cast<UInt32>(offset)},
                            {") -> lsn:", extent->startSector},
                            {" sec:", extent->sectorCount},
                            {" offset:", static_cast<UInt32>(extent->offset)}},
                           "");
    return Mapped(rc, 0xa0520013);
}

UInt32 hdAvcIfo_File::DirectRead(UInt32 startSector, UInt32 sectorCount, void* buffer, UInt8 flag) {
    if (buffer == nullptr || mp_dfs == nullptr) return kBadArgument;
    hdavc_file_fields_line({{"DirectRead(lsn:", startSector},
                            {"/sec:", sectorCount},
                            {"/buf:", static_cast<UInt32>(reinterpret_cast<uintptr_t>(buffer))}},
                           ")", "/pt:", flag);
    return Mapped(mp_dfs->DirectRead(startSector, sectorCount, reinterpret_cast<uintptr_t>(buffer), flag), 0xa0520014);
}

UInt32 hdAvcIfo_File::FlushVolume() {
    hdavc_file_line("FlushVolume()");
    if (mp_dfs == nullptr) return kBadArgument;
    return Mapped(mp_dfs->Flush(0), 0xa0520003);
}

UInt32 hdAvcIfo_File::FlushFileEntry() {
    hdavc_file_line("FlushFileEntry()");
    if (mp_dfs == nullptr) return kBadArgument;
    return Mapped(mp_dfs->Flush(static_cast<UInt32>(-2)), 0xa0520003);
}

// ---- serialisation ----

namespace {

// The CRC's byte table (entries[0]) and, for eight bytes at a time, entries[k]: the CRC of a
// byte followed by k zero bytes.
struct HdavcCrcTable {
    UInt16 entries[8][256];
    constexpr HdavcCrcTable() : entries{} {
        for (UInt32 i = 0; i < 256; ++i) {
            UInt32 value = i << 8;
            for (int bit = 0; bit < 8; ++bit) value = (value & 0x8000) != 0 ? (value << 1) ^ 0x1021 : value << 1;
            entries[0][i] = static_cast<UInt16>(value);
        }
        for (int k = 1; k < 8; ++k)
            for (UInt32 i = 0; i < 256; ++i)
                entries[k][i] = static_cast<UInt16>((entries[k - 1][i] << 8) ^ entries[0][entries[k - 1][i] >> 8]);
    }
};
constexpr HdavcCrcTable kHdavcCrcTable;

}  // namespace

UInt16 hdAvcIfo_File::Crc16(UInt16 crc, const UInt8* data, UInt32 length) {
    const auto& t = kHdavcCrcTable.entries;
    UInt32 i = 0;
    // Eight bytes a step: the CRC's two bytes meet the first two, the other six go through
    // the tables of their distance from the end.
    for (; length - i >= 8; i += 8) {
        const UInt8* d = data + i;
        crc = static_cast<UInt16>(t[7][(crc >> 8) ^ d[0]] ^ t[6][(crc & 0xff) ^ d[1]] ^ t[5][d[2]] ^ t[4][d[3]] ^
                                  t[3][d[4]] ^ t[2][d[5]] ^ t[1][d[6]] ^ t[0][d[7]]);
    }
    for (; i < length; ++i) crc = static_cast<UInt16>(t[0][((crc >> 8) ^ data[i]) & 0xff] ^ (crc << 8));
    return crc;
}

void hdAvcIfo_File::ResetStream() {
    m_bufferPos = 0;
    m_streamPos = 0;
    m_bufferFill = 0;
    m_crcValue = 0;
    m_crcStart = -1;
}

// The open CRC stretch up to `end` of `base`; the next stretch starts at 0 of a new buffer.
void hdAvcIfo_File::AddCrc(const UInt8* base, UInt32 end) {
    if (m_crcStart < 0) return;
    UInt32 start = static_cast<UInt32>(m_crcStart);
    if (start < end) m_crcValue = Crc16(m_crcValue, base + start, end - start);
    m_crcStart = 0;
}

UInt32 hdAvcIfo_File::ReadBytes(UInt8* out, UInt32 count) {
    while (count > 0) {
        UInt32 available;
        const UInt8* from;
        if (m_imageMode != 0) {
            if (mp_imageData == nullptr || m_bufferPos >= m_imageLength) return kPastImage;
            available = m_imageLength - m_bufferPos;
            from = mp_imageData + m_bufferPos;
        } else {
            if (m_bufferPos == 0 || m_bufferPos == m_bufferFill) {
                if (m_bufferPos != 0) AddCrc(mp_buffer, m_bufferPos);
                if (mp_dfs == nullptr) return kBadArgument;
                UInt32 done = 0;
                UInt32 rc = mp_dfs->Read(m_openFile, mp_buffer, m_bufferSize, &done);
                if (rc != 0) return Mapped(rc, kReadFailed);
                if (done == 0) return kReadFailed;
                m_bufferFill = done;
                m_bufferPos = 0;
            }
            available = m_bufferFill - m_bufferPos;
            from = mp_buffer + m_bufferPos;
        }
        UInt32 n = available < count ? available : count;
        if (out != nullptr) {
            std::memcpy(out, from, n);
            out += n;
        }
        m_bufferPos += n;
        m_streamPos += n;
        count -= n;
    }
    return 0;
}

UInt32 hdAvcIfo_File::SendBuffer(UInt32 count) {
    if (count == 0) return 0;
    if (m_imageMode != 0) return WriteBaseData(count, mp_buffer);
    if (mp_dfs == nullptr) return kBadArgument;
    UInt32 written = 0;
    UInt32 rc = mp_dfs->Write(m_openFile, mp_buffer, count, &written);
    if (rc == 0 && written != count) return kWriteFailed;
    return Mapped(rc, kWriteFailed);
}

UInt32 hdAvcIfo_File::WriteBytes(const UInt8* data, UInt32 count) {
    while (count > 0) {
        if (m_bufferPos == m_bufferSize) {
            AddCrc(mp_buffer, m_bufferSize);
            UInt32 rc = SendBuffer(m_bufferSize);
            if (rc != 0) return rc;
            m_bufferPos = 0;
        }
        UInt32 room = m_bufferSize - m_bufferPos;
        UInt32 n = room < count ? room : count;
        if (data != nullptr) {
            std::memcpy(mp_buffer + m_bufferPos, data, n);
            data += n;
        } else {
            std::memset(mp_buffer + m_bufferPos, 0, n);
        }
        m_bufferPos += n;
        m_streamPos += n;
        count -= n;
    }
    return 0;
}

UInt32 hdAvcIfo_File::RwData8(UInt32 mode, UInt8* value) { return Access(mode, value, 1); }

UInt32 hdAvcIfo_File::RwData16(UInt32 mode, UInt16* value) {
    if (value == nullptr || mode > kModeRead) return kBadArgument;
    UInt8 bytes[2] = {static_cast<UInt8>(*value >> 8), static_cast<UInt8>(*value)};
    if (mode == kModeWrite) return WriteBytes(bytes, 2);
    UInt32 rc = ReadBytes(bytes, 2);
    if (rc == 0) *value = static_cast<UInt16>(bytes[0] << 8 | bytes[1]);
    return rc;
}

UInt32 hdAvcIfo_File::RwData32(UInt32 mode, UInt32* value) {
    if (value == nullptr || mode > kModeRead) return kBadArgument;
    UInt8 bytes[4] = {static_cast<UInt8>(*value >> 24), static_cast<UInt8>(*value >> 16), static_cast<UInt8>(*value >> 8),
                      static_cast<UInt8>(*value)};
    if (mode == kModeWrite) return WriteBytes(bytes, 4);
    UInt32 rc = ReadBytes(bytes, 4);
    if (rc == 0)
        *value = static_cast<UInt32>(bytes[0]) << 24 | static_cast<UInt32>(bytes[1]) << 16 |
                 static_cast<UInt32>(bytes[2]) << 8 | bytes[3];
    return rc;
}

UInt32 hdAvcIfo_File::Access(UInt32 mode, void* buffer, UInt32 count) {
    if (buffer == nullptr || mode > kModeRead) return kBadArgument;
    return mode == kModeWrite ? WriteBytes(static_cast<const UInt8*>(buffer), count)
                              : ReadBytes(static_cast<UInt8*>(buffer), count);
}

UInt32 hdAvcIfo_File::RwPadding(UInt32 mode, UInt32 count) {
    if (mode > kModeRead) return kBadArgument;
    return mode == kModeWrite ? WriteBytes(nullptr, count) : ReadBytes(nullptr, count);
}

UInt32 hdAvcIfo_File::RwPadTo(UInt32 mode, UInt32 streamPosition) {
    if (mode > kModeRead || streamPosition < m_streamPos) return kBadArgument;
    return RwPadding(mode, streamPosition - m_streamPos);
}

UInt32 hdAvcIfo_File::FlushBuffer() {
    hdavc_file_line("FlushBuffer()");
    UInt32 rc = SendBuffer(m_bufferPos);
    if (rc == 0) m_bufferPos = 0;
    return rc;
}

void hdAvcIfo_File::StartCalcCrcValue(UInt32 mode) {
    MonCtrl& log = hdavc_file_log();
    if (log.GetEnable()) {
        log.PutTag();
        log.PutStr("StartCalcCrcValue(mode:");
        log.PutDec(mode);
        log.PutStrLn(")");
    }
    m_crcStart = static_cast<Int32>(m_bufferPos);
    m_crcValue = 0;
    m_crcMode = mode;
}

UInt32 hdAvcIfo_File::EndCalcCrcValue(UInt16* crc) {
    UInt32 rc = 0;
    if (m_crcStart < 0) {
        rc = kNoCrc;
    } else {
        const UInt8* base = m_imageMode != 0 && m_crcMode != 0 ? mp_imageData : mp_buffer;
        if (base != nullptr) AddCrc(base, m_bufferPos);
        if (crc != nullptr) *crc = m_crcValue;
    }
    m_crcStart = -1;
    MonCtrl& log = hdavc_file_log();
    if (log.GetEnable()) {
        log.PutTag();
        log.PutStr("EndCalcCrcValue(Crc:");
        log.PutHex(4, m_crcValue);
        log.PutStrLn(")");
    }
    return rc;
}

UInt32 hdAvcIfo_File::AttachImage(UInt32 length, const UInt8* image) {
    if (image == nullptr) return kBadArgument;
    m_imageLength = length;
    mp_imageData = image;
    ResetStream();
    m_imageMode = 1;
    return 0;
}

UInt32 hdAvcIfo_File::SkipImage(Int32 count) {
    if (m_imageMode == 0) return kNotSupported;
    // A move back would leave the image before its start: refused like one past its end.
    if (count < 0 || static_cast<UInt32>(count) >= m_imageLength) return kBadArgument;
    m_imageLength -= static_cast<UInt32>(count);
    mp_imageData += count;
    return 0;
}

// ---- backup packs ----

UInt32 hdAvcIfo_File::WritePackBegin(UInt32 size, UInt8 dataId) {
    UInt32 rc = BackupMgr::WritePackBegin(kBackupUser, m_backupMediaId, dataId, size, &m_writePack, 0, 0);
    if (rc != 0) {
        hdAvcIfo_Log::LogError(kHdavcFileSource, __LINE__, kPackWriteFailed);
        return kPackWriteFailed;
    }
    m_imageMode = 1;
    ResetStream();
    return 0;
}

UInt32 hdAvcIfo_File::WriteBaseData(UInt32 length, const void* data) {
    if (data == nullptr) return kBadArgument;
    return BackupMgr::WritePack(&m_writePack, data, length) == 0 ? 0 : kPackWriteFailed;
}

UInt32 hdAvcIfo_File::WritePackEnd() {
    m_imageMode = 0;
    return BackupMgr::WritePackEnd(&m_writePack) == 0 ? 0 : kPackWriteFailed;
}

UInt32 hdAvcIfo_File::WritePackCancel() {
    m_imageMode = 0;
    return BackupMgr::FreeWritePackBuffer(&m_writePack) == 0 ? 0 : kPackWriteFailed;
}

UInt32 hdAvcIfo_File::AttachPack(UInt32 rc, UInt32 id, const UInt8* payload, UInt32 length, UInt8* dataId,
                                 UInt32* outLength, const UInt8** outPayload) {
    if (rc == BackupMgr::kNoMorePack) return kNoMorePack;
    if (rc != 0) return kPackReadFailed;
    if (dataId != nullptr) *dataId = static_cast<UInt8>(id);
    if (outLength != nullptr) *outLength = length;
    if (outPayload != nullptr) *outPayload = payload;
    // An empty payload still attaches: every read of it then runs past its end.
    static const UInt8 kEmptyPayload = 0;
    return AttachImage(length, payload != nullptr ? payload : &kEmptyPayload);
}

UInt32 hdAvcIfo_File::ReadPackBegin(UInt8* dataId, UInt32* length, const UInt8** payload) {
    UInt8 id = 0;
    UInt32 size = 0;
    const UInt8* data = nullptr;
    UInt32 rc = BackupMgr::ReadFirstPackData(kBackupUser, m_backupMediaId, &id, &data, &size, &m_readPack);
    return AttachPack(rc, id, data, size, dataId, length, payload);
}

UInt32 hdAvcIfo_File::ReadPackNext(UInt8* dataId, UInt32* length, const UInt8** payload) {
    UInt8 id = 0;
    UInt32 size = 0;
    const UInt8* data = nullptr;
    UInt32 rc = BackupMgr::ReadNextPackData(&m_readPack, &id, &data, &size);
    return AttachPack(rc, id, data, size, dataId, length, payload);
}

UInt32 hdAvcIfo_File::ReadPackEnd() {
    m_imageMode = 0;
    mp_imageData = nullptr;
    m_imageLength = 0;
    return BackupMgr::FreeReadPackBuffer(&m_readPack) == 0 ? 0 : kPackReadFailed;
}

UInt32 hdAvcIfo_File::GetBaseOverFlag(UInt8* flag) {
    if (flag == nullptr) return kBadArgument;
    return BackupMgr::GetBaseOverFlag(kBackupUser, m_backupMediaId, flag) == 0 ? 0 : kBackupQueryFailed;
}

int hdAvcIfo_File::IsSectorStatus() { return BackupMgr::GetSectorStatus(kBackupUser, m_backupMediaId) == 0 ? 1 : 0; }

UInt32 hdAvcIfo_File::GetBackupPackSize(UInt16* size) {
    if (size == nullptr) return kBadArgument;
    return BackupMgr::GetPackSize(size) == 0 ? 0 : kBackupQueryFailed;
}

UInt32 hdAvcIfo_File::GetBackupRemainSize(UInt32* remain) {
    if (remain == nullptr) return kBadArgument;
    return BackupMgr::GetRemainSize(kBackupUser, m_backupMediaId, remain, nullptr, nullptr) == 0 ? 0 : kBackupQueryFailed;
}

UInt32 hdAvcIfo_File::ChangeSector() {
    return BackupMgr::ChangeSector(kBackupUser, m_backupMediaId) == 0 ? 0 : kSectorChangeFailed;
}

UInt32 hdAvcIfo_File::EntryWriteBaseDataFunction(BackupMgr::WriteBaseDataFunction function, void* userData) {
    return BackupMgr::EntryWriteBaseDataFunction(kBackupUser, function, userData, m_backupMediaId) == 0 ? 0
                                                                                                         : kPackWriteFailed;
}

UInt32 hdAvcIfo_File::ClearWriteBaseDataFunction() {
    return BackupMgr::DeleteWriteBaseDataFunction(kBackupUser, m_backupMediaId) == 0 ? 0 : kPackWriteFailed;
}

// ---- division, cuts and seamless files ----

namespace {
void hdavc_hex16(MonCtrl& log, UInt64 value) {
    log.PutHex(8, static_cast<UInt32>(value >> 32));
    log.PutHex(8, static_cast<UInt32>(value));
}
}  // namespace

UInt32 hdAvcIfo_File::Divide(const char* source, const char* first, const char* second, UInt64 position,
                             UInt64 firstSize) {
    if (source == nullptr || first == nullptr || second == nullptr || mp_dfs == nullptr) return kBadArgument;
    MonCtrl& log = hdavc_file_log();
    if (log.GetEnable()) {
        log.PutTag();
        log.PutStr("Divide(org:");
        log.PutStr(source);
        log.PutStr("/first:");
        log.PutStr(first);
        log.PutStr("/second:");
        log.PutStr(second);
        log.PutStr("/pos:0x");
        hdavc_hex16(log, position);
        log.PutStr("/size:0x");
        hdavc_hex16(log, firstSize);
        log.PutStrLn(")");
    }
    return Mapped(WithReadOnlyRetryPath(source, [&] { return mp_dfs->Divide(source, first, second, position, firstSize); }),
                  0xa052000c);
}

UInt32 hdAvcIfo_File::Cutoff(const char* name, UInt64 offset, UInt64 length) {
    char path[kCurrentDirSize];
    if (name == nullptr || mp_dfs == nullptr || !FullPath(name, path)) return kBadArgument;
    MonCtrl& log = hdavc_file_log();
    if (log.GetEnable()) {
        log.PutTag();
        log.PutStr("Cutoff(file:");
        log.PutStr(name);
        log.PutStr("/offset:0x");
        hdavc_hex16(log, offset);
        log.PutStr("/length:0x");
        hdavc_hex16(log, length);
        log.PutStrLn(")");
    }
    UInt32 handle = 0;
    UInt32 rc = mp_dfs->Open(path, m_dfsOpenMode[0], &handle);
    if (rc != 0) return Mapped(rc, 0xa052000b);
    rc = mp_dfs->Cutoff(handle, offset, length);
    if (rc == dfs::ER_ACCESS_DENIED) {
        mp_dfs->Close(handle, 0);
        if (Chmod(name, false) != 0) return 0xa052000b;
        rc = mp_dfs->Open(path, m_dfsOpenMode[0], &handle);
        if (rc != 0) return Mapped(rc, 0xa052000b);
        rc = mp_dfs->Cutoff(handle, offset, length);
    }
    UInt32 closed = CloseHandle(handle);
    if (rc == dfs::ER_NOT_SUPPORTED) return kNotSupported;
    if (rc != 0) return Mapped(rc, 0xa052000b);
    return closed;
}

UInt32 hdAvcIfo_File::Cutoff(UInt64 offset, UInt64 length) {
    if (mp_dfs == nullptr) return kBadArgument;
    MonCtrl& log = hdavc_file_log();
    if (log.GetEnable()) {
        log.PutTag();
        log.PutStr("Cutoff(offset:");
        log.PutHex(8, static_cast<UInt32>(offset));
        log.PutStr("/length:");
        log.PutHex(8, static_cast<UInt32>(length));
        log.PutStrLn(")");
    }
    UInt32 rc = mp_dfs->Cutoff(m_openFile, offset, length);
    if (rc == dfs::ER_NOT_SUPPORTED) return kNotSupported;
    return Mapped(rc, 0xa052000b);
}

UInt32 hdAvcIfo_File::SetSeamlessFile(const char* path) {
    if (path == nullptr || mp_dfs == nullptr) return kBadArgument;
    hdavc_file_line("SetSeamlessFile(", path, ")");
    return Mapped(mp_dfs->SetSeamlessFile(path), 0xa0520012);
}

UInt32 hdAvcIfo_File::SetSeamlessFile(UInt32 handle) {
    if (mp_dfs == nullptr) return kBadArgument;
    hdavc_file_hex_line("SetSeamlessFile(", handle, ")");
    return Mapped(mp_dfs->SetSeamlessFile(handle), 0xa0520012);
}

UInt32 hdAvcIfo_File::SetPrevSeamlessFile(const char* name, bool isCC1, UInt8* continueFlag) {
    return SeamlessNeighbour(false, name, isCC1, continueFlag);
}

UInt32 hdAvcIfo_File::SetLastSeamlessFile(const char* name, bool isCC1, UInt8* continueFlag) {
    return SeamlessNeighbour(true, name, isCC1, continueFlag);
}

UInt32 hdAvcIfo_File::SeamlessNeighbour(bool last, const char* name, bool isCC1, UInt8* continueFlag) {
    if (mp_dfs == nullptr) return kBadArgument;
    const char* word = last ? "SetLastSeamlessFile(" : "SetPrevSeamlessFile(";
    MonCtrl& log = hdavc_file_log();
    if (log.GetEnable()) {
        log.PutTag();
        log.PutStr(word);
        log.PutStr(name != nullptr ? name : "NULL");
        log.PutStr("/isCC1:");
        log.PutStr(isCC1 ? "true " : "false");
        log.PutStrLn(")");
    }
    UInt32 dfsResult = last ? mp_dfs->SetLastSeamlessFile(name, isCC1 ? 1 : 0, continueFlag)
                            : mp_dfs->SetPrevSeamlessFile(name, isCC1 ? 1 : 0, continueFlag);
    UInt32 rc = Mapped(dfsResult, 0xa0520012);
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStrLn(last ? "call dfs_if::SetLastSeamlessFile" : "call dfs_if::SetPrevSeamlessFile");
    dbg.PutStr(" * retPub   : ");
    dbg.PutHexLn(8, dfsResult);
    dbg.PutStr(" * return   : ");
    dbg.PutHexLn(8, rc);
    if (continueFlag != nullptr) {
        dbg.PutStr(" * pbcontinue   : ");
        dbg.PutStrLn(*continueFlag != 0 ? "true" : "false");
    }
    return rc;
}

UInt32 hdAvcIfo_File::CompareDirPath(const char* a, const char* b, const char** tailOfB, Int32* depthA,
                                     Int32* depthB, Int32* firstDiff) {
    if (a == nullptr || b == nullptr || a[0] != '\\' || b[0] != '\\') return kBadArgument;
    // The levels of a path: the elements between backslashes.
    auto levels = [](const char* p) {
        Int32 n = 0;
        for (const char* s = p; *s != 0;) {
            while (*s == '\\') ++s;
            if (*s == 0) break;
            ++n;
            while (*s != 0 && *s != '\\') ++s;
        }
        return n;
    };
    Int32 differ = -1;
    const char* pa = a;
    const char* pb = b;
    const char* tail = b + std::strlen(b);
    for (Int32 level = 0;; ++level) {
        const char* sepB = pb;
        while (*pa == '\\') ++pa;
        while (*pb == '\\') ++pb;
        if (*pa == 0 || *pb == 0) {
            tail = *pb == 0 ? pb : sepB;
            break;
        }
        const char* ea = pa;
        const char* eb = pb;
        while (*ea != 0 && *ea != '\\') ++ea;
        while (*eb != 0 && *eb != '\\') ++eb;
        if (ea - pa != eb - pb || std::strncmp(pa, pb, static_cast<size_t>(ea - pa)) != 0) {
            differ = level;
            tail = sepB;
            break;
        }
        pa = ea;
        pb = eb;
    }
    if (tailOfB != nullptr) *tailOfB = tail;
    if (depthA != nullptr) *depthA = levels(a);
    if (depthB != nullptr) *depthB = levels(b);
    if (firstDiff != nullptr) *firstDiff = differ;
    return 0;
}

// ---- medium queries and maintenance ----

UInt32 hdAvcIfo_File::FlushQCVolume() {
    hdavc_file_line("FlushQCVolume()");
    if (mp_dfs == nullptr) return kBadArgument;
    return Mapped(mp_dfs->Flush(static_cast<UInt32>(-3)), 0xa0520003);
}

UInt32 hdAvcIfo_File::GetDiscSizeInfo(DiscSizeInfo* info) {
    if (info == nullptr || mp_dfs == nullptr) return kBadArgument;
    dfs_Global::VolumeInfo volume{};
    UInt32 rc = mp_dfs->GetVolumeInfo(&volume);
    *info = DiscSizeInfo{};
    if (rc == 0) {
        UInt64 free = static_cast<UInt64>(volume.freeSpace[1]) * volume.sectorSize;
        *info = DiscSizeInfo{volume.eccSectors, volume.sectorSize,
                             free > 0xffffffffull ? 0xffffffffu : static_cast<UInt32>(free)};
    }
    MonCtrl& log = hdavc_file_log();
    if (log.GetEnable()) {
        log.PutTag();
        log.PutStr("GetDiscSizeInfo() -> Sec/Blk:");
        log.PutDec(info->sectorsPerBlock);
        log.PutStr(" Byte/Sec:");
        log.PutDec(info->bytesPerSector);
        log.PutStr(" FreeForMov:");
        log.PutHexLn(8, info->freeForMovie);
    }
    return Mapped(rc, 0xa0520009);
}

UInt32 hdAvcIfo_File::GetQCFileCount(Int32* count) {
    if (count == nullptr || mp_dfs == nullptr) return kBadArgument;
    UInt32 value = 0;
    UInt32 rc = mp_dfs->GetQuickCreatableFileCount(&value);
    if (rc == dfs::ER_NOT_SUPPORTED) {
        value = 0xffffffff;
        rc = 0;
    }
    *count = rc == 0 ? static_cast<Int32>(value) : 0;
    MonCtrl& log = hdavc_file_log();
    if (log.GetEnable()) {
        log.PutTag();
        log.PutStr("GetQCFileCount() -> ");
        if (*count < 0) log.PutStr("-");
        log.PutDecLn(*count < 0 ? static_cast<UInt32>(-static_cast<Int64>(*count)) : static_cast<UInt32>(*count));
    }
    return Mapped(rc, 0xa052000f);
}

UInt32 hdAvcIfo_File::GetEnableHRec(UInt32 minimumSize, UInt8* enable) {
    if (enable == nullptr || mp_dfs == nullptr) return kBadArgument;
    UInt32 record[6] = {};
    UInt32 rc = mp_dfs->GetHRecInfo(record);
    *enable = 0;
    if (rc == 0) {
        UInt8 flag = 0;
        std::memcpy(&flag, &record[5], 1);  // the byte after the fifth word
        *enable = record[0] == 0 || (record[3] >= minimumSize && flag == 0) ? 1 : 0;
    }
    MonCtrl& log = hdavc_file_log();
    if (log.GetEnable()) {
        log.PutTag();
        log.PutStr("GetEnableHRec(");
        log.PutDec(minimumSize);
        log.PutStr(") -> ");
        log.PutDecLn(*enable);
    }
    return Mapped(rc, 0xa0520011);
}

UInt32 hdAvcIfo_File::ExecRecovery() {
    if (mp_dfs == nullptr) return kBadArgument;
    dfs_Global::VolumeInfo volume{};
    bool needed = mp_dfs->GetVolumeInfo(&volume) == 0 && volume.volumeStatus == 1;
    hdavc_file_line("ExecRecovery() ...", needed ? "DONE" : "need not");
    if (!needed) return 0;
    return Mapped(mp_dfs->Recovery(), 0xa0520009);
}

// ---- the file-system consumption model ----

void hdAvcIfo_File::FsDump(const char* what, bool full) {
    MonCtrl& log = hdavc_file_log();
    if (!log.GetEnable()) return;
    if (what[0] != 0) {
        log.PutTag();
        log.PutStrLn(what);
    }
    if (full) {
        static const char* const kModes[] = {"UDF(MDP)", "UDF(MDP BD)", "UDF(N)", "UDF(N BD)", "FAT"};
        log.PutStr("  Calc Mode           : ");
        log.PutStrLn(m_fs.mode < 5 ? kModes[m_fs.mode] : "UNKNOWN");
    }
    auto line = [&](const char* label, UInt32 value) {
        log.PutStr(label);
        log.PutDecLn(value);
    };
    line("  FS Consumption Size : ", m_fs.consumption);
    if (full) {
        line("  Bytes Per Sector    : ", m_fs.bytesPerSector);
        line("  Bytes Per Block     : ", m_fs.bytesPerBlock);
        line("  FS Write Margin     : ", m_fs.margin);
        line("  Sector Per FIDs     : ", m_fs.idsPerSector);
    }
    line("  FID Count Down      : ", m_fs.idCountDown);
    if (full) line("  FS Write Per Files  : ", m_fs.writesPerFiles);
    line("  FS Write Count Down : ", m_fs.writeCountDown);
    line("  Current Structure   : ", m_fs.structure);
}

bool hdAvcIfo_File::FsModeKnown(UInt32 line) {
    if (m_fs.mode <= 4) return true;
    hdAvcIfo_Log::LogError("./CMN/hdAvcIfo_File", line, 0xa0100006);
    return false;
}

UInt32 hdAvcIfo_File::InitFSConsumptionSize(UInt32 set) {
    MonCtrl& log = hdavc_file_log();
    if (log.GetEnable()) {
        log.PutTag();
        log.PutStr("InitFSConsumptionSize(");
        log.PutDec(set);
        log.PutStrLn(")");
    }
    UInt32 p[11] = {};  // kind, a, b, c, d, e, f, g
    UInt32 sectorBytes = 2048, sectorsPerBlock = 16;
    if (set == 2) {
        const UInt32 udf[] = {2, 288, 12, 0, 248};
        std::memcpy(p, udf, sizeof udf);
    } else if (set == 3) {
        const UInt32 udf[] = {3, 64, 30, 0, 248, 0, 51040, 2560};
        std::memcpy(p, udf, sizeof udf);
        sectorsPerBlock = 32;
    } else if (set == 5) {
        if (mp_dfs == nullptr) return hdAvcIfo_Log::LogError("./CMN/hdAvcIfo_File", __LINE__, kBadArgument), kBadArgument;
        dfs_Global::VolumeInfo volume{};
        UInt32 rc = mp_dfs->GetVolumeInfo(&volume);
        if (rc != 0) return Mapped(rc, 0xa052001a);
        if ((rc = mp_dfs->GetRemainCalcParameters(p)) != 0) return Mapped(rc, 0xa052001b);
        sectorBytes = volume.sectorSize;
        sectorsPerBlock = volume.eccSectors;
    } else {
        hdAvcIfo_Log::LogError("./CMN/hdAvcIfo_File", __LINE__, kBadArgument);
        return kBadArgument;
    }
    if (sectorBytes == 0) sectorBytes = 512;  // a medium that reports no geometry
    FsModel m{};
    m.bytesPerSector = sectorBytes;
    m.bytesPerBlock = sectorBytes * sectorsPerBlock;
    const UInt32 ids = sectorBytes / (m_fileNameLength + 42);
    switch (p[0]) {
    case 1:
        m.mode = sectorsPerBlock == 16 ? 0 : 1;
        if (p[2] < p[5]) {
            p[2] = 0;
            m.consumption = p[5] * sectorBytes;
        } else {
            p[2] -= p[5];
        }
        m.consumption += p[4] * sectorBytes;
        m.margin = p[2] * sectorBytes;
        m.idsPerSector = ids != 0 ? ids : 1;
        break;
    case 2:
    case 3:
        m.mode = p[0];
        m.structure = sectorBytes * (p[1] + p[2]);
        m.writeCountDown = p[4] - p[3];
        m.writesPerFiles = p[4];
        m.idsPerSector = ids != 0 ? ids : 1;
        if (p[0] == 3) m.margin = (p[6] >= p[7] ? p[6] - p[7] : 0) * sectorBytes;
        break;
    case 5:
        m.mode = 4;
        m.consumption = m.bytesPerBlock;
        m.idsPerSector = sectorBytes / 32 != 0 ? sectorBytes / 32 : 1;
        break;
    default: hdAvcIfo_Log::LogError("./CMN/hdAvcIfo_File", __LINE__, 0xa0100006); return 0xa0100006;
    }
    m_fs = m;
    FsDump("", true);
    return 0;
}

void hdAvcIfo_File::DummyAddFileEntry() {
    if (!FsModeKnown(__LINE__)) return;
    FsModel& m = m_fs;
    const UInt32 s = m.bytesPerSector;
    if (m.mode <= 1) {
        m.consumption += s;
        if (--m.idCountDown == 0) m.consumption += s, m.idCountDown = m.idsPerSector;
    } else if (m.mode <= 3) {
        if (--m.idCountDown == 0) m.structure += s, m.idCountDown = m.idsPerSector;
        m.consumption += s;
        if (--m.writeCountDown == 0 || static_cast<Int32>(m.writeCountDown) < 0)
            m.consumption += m.structure, m.writeCountDown = m.writesPerFiles;
    } else if (--m.idCountDown == 0) {
        m.consumption += s;
        m.idCountDown = m.idsPerSector;
    }
    FsDump("DummyAddFileEntry()", false);
}

void hdAvcIfo_File::DummyRemoveFileEntry() {
    if (!FsModeKnown(__LINE__)) return;
    FsModel& m = m_fs;
    const UInt32 s = m.bytesPerSector;
    if (m.mode <= 1) {
        if (++m.idCountDown > m.idsPerSector) m.consumption -= s, m.idCountDown = 1;
        m.consumption -= s;
    } else if (m.mode <= 3) {
        if (++m.writeCountDown > m.writesPerFiles) m.consumption -= m.structure, m.writeCountDown = 1;
        if (++m.idCountDown > m.idsPerSector) m.structure -= s, m.idCountDown = 1;
        m.consumption -= s;
    } else if (++m.idCountDown > m.idsPerSector) {
        m.consumption -= s;
        m.idCountDown = 1;
    }
    FsDump("DummyRemoveFileEntry()", false);
}

void hdAvcIfo_File::DummyVolumeFlush() {
    if (!FsModeKnown(__LINE__)) return;
    FsDump("DummyVolumeFlush()", false);
}

UInt32 hdAvcIfo_File::GetFSConsumptionSize() {
    UInt32 size = 0;
    if (FsModeKnown(__LINE__)) {
        if (m_fs.mode <= 1)
            size = m_fs.consumption > m_fs.margin ? m_fs.consumption - m_fs.margin : 0;
        else if (m_fs.mode == 2 || m_fs.mode == 4)
            size = m_fs.consumption;
    }
    MonCtrl& log = hdavc_file_log();
    if (log.GetEnable()) {
        log.PutTag();
        log.PutStr("GetFSConsumptionSize(");
        log.PutDec(size);
        log.PutStrLn(")");
    }
    return size;
}

bool hdAvcIfo_File::IsFSMDPFullStatus() {
    bool full = FsModeKnown(__LINE__) && m_fs.mode == 3 && m_fs.consumption > m_fs.margin;
    MonCtrl& log = hdavc_file_log();
    if (log.GetEnable()) {
        log.PutTag();
        log.PutStr("IsFSMDPFullStatus(");
        log.PutStrLn(full ? "true )" : "false)");
    }
    return full;
}
