// The DFS console's CP: files and folder trees between drives (or within one), with the
// names of disc-stream files turned into the destination file system's form. Each side
// keeps its own folder as a path of its own, so a copy within one drive never reads the
// source in the destination's folder; the walk's paths live on the console thread's stack,
// so a deep tree cannot run the console's small memory budget dry half-way.
#include <cstdio>
#include <cstring>
#include <new>

#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_mcmd.h"
#include "mpr/dfs/dfs_mcmd_local.h"
#include "mpr/dfs/dfs_mem.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_util_str.h"

namespace dfs_mcmd {

namespace {

constexpr UInt32 kPath = 256;
constexpr UInt32 kCopyBuffer = 0x10000;
constexpr UInt32 kFlagForce = 0x01, kFlagRecursive = 0x02, kFlagPassThrough = 0x04, kFlagRealTime = 0x08,
                 kFlagCompulsion = 0x10;
constexpr UInt32 kFlushAfterEntry = 50;

struct Side {
    dfs_If* drive;
    char dir[kPath];   // the side's folder, from the root
    char name[kPath];  // the file it names, or the new name ("" when none)
    bool isFile;
    bool isNew;
};

bool join(char* out, const char* dir, const char* name) {
    int n = std::snprintf(out, kPath, "%s%s%s", dir, std::strcmp(dir, "\\") == 0 ? "" : "\\", name);
    return n > 0 && static_cast<UInt32>(n) < kPath;
}

bool ends_with(const char* name, const char* ext) {
    size_t n = std::strlen(name), e = std::strlen(ext);
    return n > e && name[n - e - 1] == '.' && std::strcmp(name + n - e, ext) == 0;
}

// The name of a file as the destination's file system keeps it.
void convert_name(const char* in, UInt32 kind, char* out) {
    static const char* const kFat[][2] = {{"CPI", "clpi"}, {"MPL", "mpls"}, {"MTS", "m2ts"}};
    std::snprintf(out, kPath, "%.255s", in);
    bool toStandard = kind == 0 || kind == 5;
    if (!toStandard && kind != 1) return;
    if (toStandard && std::strcmp(in, "INDEX.BDM") == 0) std::snprintf(out, kPath, "index.bdmv");
    else if (toStandard && std::strcmp(in, "MOVIEOBJ.BDM") == 0) std::snprintf(out, kPath, "MovieObject.bdmv");
    else if (!toStandard && std::strcmp(in, "index.bdmv") == 0) std::snprintf(out, kPath, "INDEX.BDM");
    else if (!toStandard && std::strcmp(in, "MovieObject.bdmv") == 0) std::snprintf(out, kPath, "MOVIEOBJ.BDM");
    for (const auto& r : kFat) {
        const char* from = toStandard ? r[0] : r[1];
        const char* to = toStandard ? r[1] : r[0];
        if (ends_with(in, from)) {
            size_t stem = std::strlen(in) - std::strlen(from);
            std::snprintf(out, kPath, "%.*s%s", static_cast<int>(stem), in, to);
        }
    }
}

bool real_time_kind(const char* name) {
    const char* dot = std::strrchr(name, '.');
    if (dot == nullptr) return false;
    for (const char* ext : {"m2ts", "MTS", "mpeg", "mpg", "VRO", "INT", "BMP", "INP"}) {
        if (MprUtil_StrCaseCmp(dot + 1, ext) == 0) return true;
    }
    return false;
}

UInt32 copy_file(dfs_If* from, const char* fromDir, const char* fromName, dfs_If* to, const char* toDir,
                 const char* toName, UInt32 flags) {
    char source[kPath], dest[kPath];
    if (!join(source, fromDir, fromName) || !join(dest, toDir, toName)) return dfs::ER_INVALID_PARAMETER;
    MonLib::PutStr(source);
    MonLib::PutStr(" => ");
    MonLib::PutStr(dest);
    MonLib::PutCrLf();
    if (from == to && std::strcmp(source, dest) == 0) return 0;  // onto itself: nothing to copy
    // The copy's buffer is the console's own: the non-cached area is kept for the media
    // core's streams (the DFS transfers through its own buffers on these back ends).
    auto* buffer = new (std::nothrow) UInt8[kCopyBuffer];
    if (buffer == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
    UInt32 mode = dfs::omCreate;
    if ((flags & kFlagForce) != 0) mode |= dfs::omTruncate;
    if ((flags & kFlagRealTime) != 0) mode |= dfs::omReadTime;
    else if ((flags & kFlagPassThrough) != 0) mode |= dfs::omPassThrough;
    if ((flags & kFlagCompulsion) != 0) mode |= 0x20;
    UInt32 in = 0, out = 0;
    UInt32 rc = from->Open(source, dfs::omRead, &in);
    if (rc == 0) {
        rc = to->Open(dest, mode, &out);
        while (rc == 0) {
            UInt32 got = 0, put = 0;
            UInt32 r = from->Read(in, buffer, kCopyBuffer, &got);
            if (got == 0 || r == dfs::ER_END_OF_FILE) {
                rc = r == dfs::ER_END_OF_FILE ? 0 : r;
                break;
            }
            if (r != 0) {
                rc = r;
                break;
            }
            rc = to->Write(out, buffer, got, &put);
        }
        if (out != 0) {
            if (rc == 0) {
                rc = to->Close(out, 0);
                if (rc != 0) to->Close(out, 1);
            } else {
                to->Close(out, 1);
            }
        }
        from->Close(in, 1);
    }
    delete[] buffer;
    return (flags & kFlagForce) != 0 ? 0 : rc;
}

// Copies the entries of one folder into another, deeper folders too with the recursive
// flag. Both folders are given from the root; each side is entered before it is read.
UInt32 copy_directory(dfs_If* from, const char* fromDir, dfs_If* to, const char* toDir, UInt32 flags, UInt32 depth) {
    MonLib::PutStr("\r\n@ CopyDirectory Start / ");
    MonLib::PutStr(fromDir);
    MonLib::PutStr(" => ");
    MonLib::PutStr(toDir);
    MonLib::PutCrLf();
    dfs_Global::VolumeInfo info{};
    UInt32 kind = to->GetVolumeInfo(&info) == 0 ? info.ftIndex : 8;
    UInt32 rc = 0;
    for (UInt32 index = 0; rc == 0; ++index) {
        dfs_Global::DirEntry e{};
        rc = from->Chdir(fromDir, false);
        if (rc == 0) rc = from->GetDirEntry(nullptr, index, &e);
        if (rc != 0) break;
        if (e.kind == 1) {
            char dest[kPath], source[kPath];
            if (!join(dest, toDir, e.name) || !join(source, fromDir, e.name)) {
                rc = dfs::ER_INVALID_PARAMETER;
            } else {
                dfs_Global::Status st{};
                UInt32 r = to->Stat(dest, &st);
                if (r == dfs::ER_NAME_NOT_FOUND) {
                    MonLib::PutStr("Mkdir ");
                    MonLib::PutStr(dest);
                    MonLib::PutCrLf();
                    r = to->Mkdir(dest);
                } else if (r == 0 && st.kind != 1) {
                    r = dfs::ER_NAME_COLLISION;
                }
                if (r != 0) {
                    if ((flags & kFlagForce) == 0) rc = r;
                    continue;
                }
                if ((flags & kFlagRecursive) != 0) {
                    // The DFS keeps at most ten levels of folders: deeper trees stop there.
                    rc = depth >= 9 ? dfs::ER_UNSUCCESSFUL : copy_directory(from, source, to, dest, flags, depth + 1);
                }
            }
        } else {
            char name[kPath];
            convert_name(e.name, kind, name);
            UInt32 f = flags | (real_time_kind(e.name) ? kFlagRealTime : 0);
            rc = copy_file(from, fromDir, e.name, to, toDir, name, f);
        }
        if (rc == 0 && index == kFlushAfterEntry) to->Flush(0);
    }
    if (rc == dfs::ER_NO_MORE_FILES) rc = 0;
    MonLib::PutStr("@ CopyDirectory End / 0x");
    MonLib::PutHex(8, rc);
    MonLib::PutCrLf();
    return rc;
}

// Walks a path from the side's folder: the folders it names are entered, a file must be
// its last component, a missing last component is a new name where that is allowed.
UInt32 walk(Side& side, const char* path, bool allowNew) {
    side.name[0] = '\0';
    side.isFile = side.isNew = false;
    char dir[kPath];
    std::snprintf(dir, sizeof dir, "%s", side.dir);
    const char* p = path;
    if (*p == '\\') {
        std::snprintf(dir, sizeof dir, "\\");
        ++p;
    }
    while (*p != '\0') {
        const char* end = std::strchr(p, '\\');
        size_t n = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
        if (n == 0 || n >= kPath) return dfs::ER_INVALID_PARAMETER;
        char part[kPath];
        std::memcpy(part, p, n);
        part[n] = '\0';
        p += n + (end != nullptr ? 1 : 0);
        if (side.isFile || side.isNew) return dfs::ER_INVALID_PARAMETER;  // only the last may be a file
        if (std::strcmp(part, ".") == 0) continue;
        if (std::strcmp(part, "..") == 0) {
            char* last = std::strrchr(dir, '\\');
            if (last != nullptr) *(last == dir ? last + 1 : last) = '\0';
            continue;
        }
        char full[kPath];
        if (!join(full, dir, part)) return dfs::ER_INVALID_PARAMETER;
        dfs_Global::Status st{};
        UInt32 rc = side.drive->Stat(full, &st);
        if (rc == dfs::ER_NAME_NOT_FOUND && allowNew && *p == '\0') {
            side.isNew = true;
            std::snprintf(side.name, sizeof side.name, "%s", part);
            continue;
        }
        if (rc != 0) return rc == dfs::ER_NAME_NOT_FOUND ? dfs::ER_INVALID_PARAMETER : rc;
        if (st.kind == 1) {
            std::snprintf(dir, sizeof dir, "%s", full);
        } else {
            side.isFile = true;
            std::snprintf(side.name, sizeof side.name, "%s", part);
        }
    }
    std::snprintf(side.dir, sizeof side.dir, "%s", dir);
    return 0;
}

dfs_If* drive_of(const char* word, const char** path) {
    *path = word;
    if (word[0] != '\0' && word[1] == ':') {
        char letter[3] = {word[0], ':', '\0'};
        dfs_If* d = dfs_If::FindByDriveLetter(letter);
        if (d != nullptr) {
            *path = word + 2;
            return d;
        }
    }
    return dfs_If::GetCurrent();
}

}  // namespace

int Cp(long argc, char** argv) {
    Echo(argv[0]);
    dfs_If* current = CurrentDrive();
    if (current == nullptr) return 1;
    UInt32 flags = 0;
    const char* names[2] = {nullptr, nullptr};
    int count = 0;
    for (long i = 1; i < argc; ++i) {
        const char* w = argv[i];
        MonLib::PutStr(w);
        MonLib::PutSpace();
        if (std::strcmp(w, "-r") == 0) flags |= kFlagRecursive;
        else if (std::strcmp(w, "-f") == 0) flags |= kFlagForce;
        else if (std::strcmp(w, "-pt") == 0) flags |= kFlagPassThrough;
        else if (std::strcmp(w, "-rt") == 0) flags |= kFlagRealTime;
        else if (std::strcmp(w, "-c") == 0) flags |= kFlagCompulsion;
        else if (count < 2) names[count++] = w;
        else {
            MonLib::PutStr(": Bad argument\r\n");
            return 1;
        }
    }
    MonLib::PutCrLf();
    if (count < 2) {
        MonLib::PutFewArgs();
        MonLib::PutCrLf();
        return 1;
    }
    Side source{}, dest{};
    const char* sourcePath = nullptr;
    const char* destPath = nullptr;
    source.drive = drive_of(names[0], &sourcePath);
    dest.drive = drive_of(names[1], &destPath);
    // Both folders are kept and given back whatever happens.
    char savedSource[kPath] = "\\", savedDest[kPath] = "\\";
    UInt32 rc = source.drive->Getwd(savedSource);
    if (rc == 0) rc = dest.drive->Getwd(savedDest);
    std::snprintf(source.dir, sizeof source.dir, "%s", savedSource);
    std::snprintf(dest.dir, sizeof dest.dir, "%s", savedDest);
    if (rc == 0) rc = walk(source, sourcePath, false);
    if (rc == 0) rc = walk(dest, destPath, true);
    if (rc == 0) {
        if (dest.isNew) {
            if (source.isFile) {
                rc = copy_file(source.drive, source.dir, source.name, dest.drive, dest.dir, dest.name, flags);
            } else {
                char made[kPath];
                if (!join(made, dest.dir, dest.name)) {
                    rc = dfs::ER_INVALID_PARAMETER;
                } else {
                    MonLib::PutStr("Mkdir ");
                    MonLib::PutStr(made);
                    MonLib::PutCrLf();
                    rc = dest.drive->Mkdir(made);
                    if (rc == 0) rc = copy_directory(source.drive, source.dir, dest.drive, made, flags, 0);
                }
            }
        } else if (source.isFile) {
            rc = copy_file(source.drive, source.dir, source.name, dest.drive, dest.dir,
                           dest.isFile ? dest.name : source.name, flags);
        } else if (dest.isFile) {
            rc = dfs::ER_INVALID_PARAMETER;
        } else {
            rc = copy_directory(source.drive, source.dir, dest.drive, dest.dir, flags, 0);
        }
    }
    source.drive->Chdir(savedSource, false);
    dest.drive->Chdir(savedDest, false);
    PrintResult(rc);
    return 1;
}

}  // namespace dfs_mcmd
