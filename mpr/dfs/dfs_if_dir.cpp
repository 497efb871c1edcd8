// dfs_If: the current directory as a stack of open directory handles, the walk that
// changes it, path resolution, and the directory operations with the client's own
// enumeration where a back end has no bulk entry.
#include <cstring>

#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_if_local.h"
#include "mpr/dfs/dfs_mem.h"
#include "mpr/utils/mon_lib.h"

namespace {

// Longest path taken, without its terminator. The 256-byte buffers in this code hold exactly such
// a path plus the closing zero, so the two sizes must change together.
constexpr UInt32 kDirPathMax = 255;
// Deepest level the walk may open. Mkdir's own limit of 8 for the parent follows from it: a
// directory made at level 8 becomes level 9, which can still be entered.
constexpr UInt32 kDirMaxDepth = 9;
constexpr UInt32 kKindDirectory = 1;
constexpr UInt32 kKindFile = 2;

void dir_info_line(const char* label, const char* text) {
    MonLib::PutStr(label, dfs_Debug::m_bInfo);
    MonLib::PutStr(text, dfs_Debug::m_bInfo);
    MonLib::PutCrLf(dfs_Debug::m_bInfo);
}

// The attribute byte of an enumerated entry.
UInt8 dir_attributes(const dfs_Global::DirEntry& e, bool detail) {
    if (!detail) {
        // This flag tells a filter that the read-only, system and archive bits were not looked up,
        // so their absence means nothing.
        UInt8 a = dfs::kAttrHeaderOnly;
        if (e.kind == kKindDirectory) a |= dfs::kAttrDirectory;
        if (e.hidden != 0) a |= dfs::kAttrHidden;
        return a;
    }
    UInt8 a = 0;
    if (e.status.kind == kKindDirectory) a |= dfs::kAttrDirectory;
    if (e.status.readOnly) a |= dfs::kAttrReadOnly;
    if (e.status.hidden) a |= dfs::kAttrHidden;
    if (e.status.system) a |= dfs::kAttrSystem;
    if (e.status.archive) a |= dfs::kAttrArchive;
    return a;
}

// The client's own enumeration has no pattern matching, so just these two spellings of
// "everything" are accepted. A null pattern gives false.
bool dir_all_pattern(const char* pattern) {
    return pattern != nullptr && (std::strcmp(pattern, "*") == 0 || std::strcmp(pattern, "*.*") == 0);
}

bool dir_stdfs_or_fat(const dfs_Core& c) { return c.m_ftIndex == dfs_Core::kSTDFS || c.m_ftIndex == dfs_Core::kFAT; }

}  // namespace

// Filter used when RemoveAll gets none: 1 keeps the entry, 0 removes it. The mask 0x1D covers bits
// 0, 2, 3 and 4, so 0x20 or 0x02 gives 0 and the entry goes, while 0x01 or 0x10 gives 1 and it
// stays.
UInt32 dfs_If::RemoveAllDefaultProc(const char*, UInt8 attributes, void*) { return (attributes & 0x1D) != 0 ? 1 : 0; }

// Moves the stack to the given path, opening one handle per component. The path is cut up in
// place, so callers pass a writable copy. Slot 0 serves as the parent for level 1 and is not
// closed here. An error part way returns with the levels entered so far still on the stack, and
// that is then the current directory.
UInt32 dfs_If::Walk(char* path, bool force, bool create) {
    dfs_Core& c = *mp_core;
    const dfs_FTableRow& t = *c.mp_fTable;
    if (dfs_Debug::m_bInfo) {
        char current[256];
        // Getwd sees that this task is already inside an operation and reads the stack directly
        // instead of starting a second one.
        if (Getwd(current) != 0) current[0] = '\0';
        dir_info_line("Chdir / Current = ", current);
        dir_info_line("Chdir / Target  = ", path);
    }
    // Components, cut in place.
    char* parts[128];
    // The array is large enough for any accepted path: 255 characters hold at most 128 one-letter
    // components with 127 separators between them.
    UInt32 count = 0;
    bool absolute = path[0] == '\\';
    for (char* p = path; *p != '\0' && count < 128;) {
        while (*p == '\\') ++p;
        // Repeated or trailing separators produce no empty component. A lone "\" therefore yields
        // a count of 0, and the absolute branch below closes every level down to the root.
        if (*p == '\0') break;
        parts[count++] = p;
        while (*p != '\0' && *p != '\\') ++p;
        if (*p == '\\') *p++ = '\0';
    }
    UInt32 next = 0;
    // An absolute path keeps the levels it shares with the present stack instead of closing and
    // reopening them. With A, B, C open and "\A\D" as target, A matches and level becomes 2, D
    // differs from B, C and B are closed, and the second loop opens D under A.
    if (absolute) {
        dfs_Global::DirEntry* e = dfs_NewDirEntry(0);
        if (e == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
        // The first stack level not yet matched. It starts at 1 and does not drop below it, which
        // is what protects slot 0 from the closing loop.
        UInt32 level = 1;
        for (; next < count; ++next) {
            const char* part = parts[next];
            if (std::strcmp(part, ".") == 0) continue;
            if (std::strcmp(part, "..") == 0) {
                // Going up just lowers the level to compare next; the handle is closed later if
                // the level is still unmatched at the end. At the root the component has no
                // effect.
                if (level > 1) --level;
                continue;
            }
            // The path goes deeper than the open stack, so the rest has to be looked up.
            if (c.m_dirDepth < level) break;
            e->detail = 0;
            // The comparison is exact, including case. An entry that cannot be read counts as a
            // mismatch, so that level is closed and looked up afresh rather than failing the walk.
            if (t.fpGetEntry(c.mp_backEnd, c.m_dirStack[level], e) != 0 || std::strcmp(e->name, part) != 0) break;
            ++level;
        }
        dfs_FreeDirEntry(e);
        // Closes from the deepest level upwards, so a child handle goes before its parent. Level
        // has to be final before this starts.
        while (c.m_dirDepth >= level) {
            // The entry serves the trace alone, so it is allocated just when tracing is on, and
            // failing to get it costs no more than the trace line.
            dfs_Global::DirEntry* r = dfs_Debug::m_bInfo ? dfs_NewDirEntry(0) : nullptr;
            if (r != nullptr && t.fpGetEntry(c.mp_backEnd, c.m_dirStack[c.m_dirDepth], r) == 0) {
                dir_info_line("Chdir / Release = ", r->name);
            }
            dfs_FreeDirEntry(r);
            t.fpClose(c.mp_backEnd, c.m_dirStack[c.m_dirDepth], force ? 1 : 0);
            c.m_dirStack[c.m_dirDepth--] = 0;
        }
    }
    // Takes whatever the absolute branch left over, or the complete relative path, starting from
    // the directory now on top of the stack.
    for (; next < count; ++next) {
        const char* part = parts[next];
        if (std::strcmp(part, ".") == 0) continue;
        if (std::strcmp(part, "..") == 0) {
            // At the root there is no level to leave, so ".." is accepted and ignored.
            if (c.m_dirDepth > 0) {
                t.fpClose(c.mp_backEnd, c.m_dirStack[c.m_dirDepth], force ? 1 : 0);
                c.m_dirStack[c.m_dirDepth--] = 0;
            }
            continue;
        }
        // Tested before the lookup, so a refusal leaves no new handle to close.
        if (c.m_dirDepth >= kDirMaxDepth) return dfs::ER_UNSUCCESSFUL;
        dir_info_line("Chdir / LookUp  = ", part);
        UInt32 handle = 0, kind = 0;
        UInt32 rc = t.fpLookup(c.mp_backEnd, c.m_dirStack[c.m_dirDepth], part, 3, &handle, &kind);
        // The name exists but is no directory. Its handle is not on the stack yet, so it has to be
        // closed here. A creating walk reports the clash of names, a plain one a bad parameter.
        if (rc == 0 && kind != kKindDirectory) {
            t.fpClose(c.mp_backEnd, handle, 1);
            return create ? dfs::ER_NAME_COLLISION : dfs::ER_INVALID_PARAMETER;
        }
        if (rc == dfs::ER_NAME_NOT_FOUND) {
            // The code tells the caller which part is missing. For "A\B\C", a missing B has next =
            // 1, and 2 < 3 gives "path not found"; a missing C has next = 2, and 3 < 3 fails,
            // which gives "name not found".
            if (!create) return next + 1 < count ? dfs::ER_PATH_NOT_FOUND : dfs::ER_NAME_NOT_FOUND;
            dir_info_line("Chdir / Create  = ", part);
            rc = t.fpCreate(c.mp_backEnd, c.m_dirStack[c.m_dirDepth], part, kKindDirectory, 3, &handle);
        }
        if (rc != 0) return rc;
        // From here the stack owns the handle, and a later walk closes it.
        c.m_dirStack[++c.m_dirDepth] = handle;
    }
    return 0;
}

// Splits a path into directory and last name, and walks to the directory, so a successful call
// with a directory part also changes the current directory. Callers then use the name against the
// top of the stack. The result points either into path or into nameBuffer, so both must outlive
// its use.
UInt32 dfs_If::ResolvePath(const char* path, const char** name, char* nameBuffer) {
    dfs_Core& c = *mp_core;
    if (path == nullptr) return dfs::ER_INVALID_PARAMETER;
    // Two leading backslashes mark a full path, accepted where the back end's row allows it. One
    // backslash is dropped, the rest goes to the back end as it is, and the current directory
    // stays put.
    if (path[0] == '\\' && path[1] == '\\') {
        if (c.mp_fTable->fullPath == 0) return dfs::ER_INVALID_PARAMETER;
        *name = path + 1;
        return 0;
    }
    size_t length = strnlen(path, kDirPathMax + 1);
    // A trailing backslash leaves no last name to work on. A length of 256 means no terminator was
    // found within the limit.
    if (length == 0 || length > kDirPathMax || path[length - 1] == '\\') return dfs::ER_INVALID_PARAMETER;
    const char* last = std::strrchr(path, '\\');
    if (last == nullptr) {
        *name = path;
        return 0;
    }
    auto* dir = static_cast<char*>(dfs_MemManager::Alloc(256));
    if (dir == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
    // The count includes the backslash, so that "\f" still yields "\" and walks to the root
    // instead of becoming an empty relative path. For "\A\f" the last separator is at 2, n is 3
    // and the directory is "\A\".
    size_t n = static_cast<size_t>(last - path) + 1;
    std::memcpy(dir, path, n);
    dir[n] = '\0';
    UInt32 rc = Walk(dir, false, false);
    dfs_MemManager::Free(dir);
    if (rc != 0) return rc;
    // The name is at most 254 characters here, since at least the separator precedes it;
    // nameBuffer needs the 256 bytes all callers provide.
    std::strcpy(nameBuffer, last + 1);
    *name = nameBuffer;
    return 0;
}

UInt32 dfs_If::Chdir(const char* path, bool force) {
    if (mp_core == nullptr) return dfs::ER_FUNCTION_IMPOSSIBLE;
    // In access mode 2 a change to the root succeeds at once, before any operation is started and
    // without touching the stack.
    if (mp_core->m_accessMode == 2 && path != nullptr && std::strcmp(path, "\\") == 0) return 0;
    return Run(dfs::kChdir, [&](dfs_Core&) -> UInt32 {
        size_t length = path != nullptr ? strnlen(path, kDirPathMax + 1) : 0;
        if (length == 0 || length > kDirPathMax) return dfs::ER_INVALID_PARAMETER;
        auto* buffer = static_cast<char*>(dfs_MemManager::Alloc(256));
        if (buffer == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
        // The walk writes terminators into its path, so it gets a copy; length + 1 takes the
        // closing zero along.
        std::memcpy(buffer, path, length + 1);
        UInt32 rc = Walk(buffer, force, false);
        dfs_MemManager::Free(buffer);
        return rc;
    });
}

// Enters components that exist and creates those that do not. On success the current directory is
// the last component, unlike Mkdir, which leaves it at the parent.
UInt32 dfs_If::Mkpath(const char* path) {
    return Run(dfs::kMkpath, [&](dfs_Core&) -> UInt32 {
        size_t length = path != nullptr ? strnlen(path, kDirPathMax + 1) : 0;
        if (length == 0 || length > kDirPathMax) return dfs::ER_INVALID_PARAMETER;
        auto* buffer = static_cast<char*>(dfs_MemManager::Alloc(256));
        if (buffer == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
        std::memcpy(buffer, path, length + 1);
        UInt32 rc = Walk(buffer, false, true);
        dfs_MemManager::Free(buffer);
        return rc;
    });
}

// Called inside other operations too (the walk's trace): reads the stack as it stands.
UInt32 dfs_If::Getwd(char buffer[256]) {
    auto work = [&](dfs_Core& c) -> UInt32 {
        if (buffer == nullptr) return dfs::ER_INVALID_PARAMETER;
        buffer[0] = '\\';
        buffer[1] = '\0';
        if (c.m_dirDepth == 0) return 0;
        dfs_Global::DirEntry* e = dfs_NewDirEntry(0);
        if (e == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
        size_t used = 0;
        UInt32 rc = 0;
        for (UInt32 level = 1; level <= c.m_dirDepth && rc == 0; ++level) {
            e->detail = 0;
            rc = c.mp_fTable->fpGetEntry(c.mp_backEnd, c.m_dirStack[level], e);
            if (rc != 0) break;
            // With 250 characters used, a name of 4 gives 250 + 1 + 4 = 255 and fits with its
            // terminator at index 255; a name of 5 is refused.
            size_t n = std::strlen(e->name);
            // The path and its end must fit the 256 characters.
            if (n >= 255 || used + 1 + n > 255) {
                rc = dfs::ER_INVALID_PARAMETER_1;
                break;
            }
            // The first separator overwrites the "\" stored at the start, so the result does not
            // begin with two.
            buffer[used++] = '\\';
            std::memcpy(buffer + used, e->name, n);
            used += n;
            buffer[used] = '\0';
        }
        dfs_FreeDirEntry(e);
        if (rc != 0) buffer[0] = '\0';
        return rc;
    };
    // An operation is in progress and belongs to this very task, so the work runs directly inside
    // it. Other callers go through Run.
    if (mp_core != nullptr && mp_core->m_curFuncId != 0xFFFFFFFF && mp_core->m_curTaskId == sys::thread_self()) {
        return work(*mp_core);
    }
    return Run(dfs::kGetwd, work);
}

// Looks the name up first, so an existing file or directory is reported as a collision before
// creation is tried. The new directory is not entered.
UInt32 dfs_If::Mkdir(const char* path) {
    return Run(dfs::kMkdir, [&](dfs_Core& c) -> UInt32 {
        char nameBuffer[256];
        const char* name = nullptr;
        UInt32 rc = ResolvePath(path, &name, nameBuffer);
        if (rc != 0) return rc;
        if (c.m_dirDepth > 8) return dfs::ER_INVALID_PARAMETER_1;
        UInt32 handle = 0, kind = 0;
        rc = c.mp_fTable->fpLookup(c.mp_backEnd, c.m_dirStack[c.m_dirDepth], name, 1, &handle, &kind);
        if (rc == 0) {
            c.mp_fTable->fpClose(c.mp_backEnd, handle, 1);
            return dfs::ER_NAME_COLLISION;
        }
        // Just "not found" clears the way for creation; other lookup errors go back to the caller
        // unchanged.
        if (rc != dfs::ER_NAME_NOT_FOUND) return rc;
        rc = c.mp_fTable->fpCreate(c.mp_backEnd, c.m_dirStack[c.m_dirDepth], name, kKindDirectory, 3, &handle);
        if (rc != 0) return rc;
        // Creation hands back an open handle that nobody keeps, so it is closed, and a failing
        // close becomes the result.
        return c.mp_fTable->fpClose(c.mp_backEnd, handle, 1);
    });
}

// Removes one file of the current directory; directories are refused. It is shared by Remove and
// the enumeration in RemoveAll, and must run inside an operation.
UInt32 dfs_If::RemoveWorker(const char* name) {
    dfs_Core& c = *mp_core;
    UInt32 handle = 0, kind = 0;
    UInt32 rc = c.mp_fTable->fpLookup(c.mp_backEnd, c.m_dirStack[c.m_dirDepth], name, 3, &handle, &kind);
    if (rc != 0) return rc;
    if (kind == kKindDirectory) rc = dfs::ER_INVALID_PARAMETER_1;
    if (rc == 0) rc = c.IsOpenedByFullPath(name);
    if (rc == 0) rc = c.mp_fTable->fpRemoveEntry(c.mp_backEnd, handle);
    // A successful removal uses up the handle, so it is closed just when a check or the removal
    // itself failed.
    if (rc != 0) c.mp_fTable->fpClose(c.mp_backEnd, handle, 1);
    return rc;
}

UInt32 dfs_If::Remove(const char* path) {
    return Run(dfs::kRemove, [&](dfs_Core&) -> UInt32 {
        char nameBuffer[256];
        const char* name = nullptr;
        UInt32 rc = ResolvePath(path, &name, nameBuffer);
        return rc != 0 ? rc : RemoveWorker(name);
    });
}

// Empties a directory through its handle and then removes the directory itself. Success uses up
// the handle; on failure it is still open and the caller has to close it.
UInt32 dfs_If::RemoveTree(UInt32 dir, bool recursive) {
    dfs_Core& c = *mp_core;
    const dfs_FTableRow& t = *c.mp_fTable;
    bool detail = dir_stdfs_or_fat(c);
    dfs_Global::DirEntry* e = dfs_NewDirEntry(detail ? 1 : 0);
    if (e == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
    UInt32 rc = 0;
    // A hostile card can loop a directory into itself: the depth of the removal is bounded
    // like the directory stack.
    static thread_local UInt32 s_depth = 0;
    // The counter is per thread and spans the recursion: 64 nested calls are allowed and the next
    // one fails. From here all exits must pass the decrement at the end, which is why the loop
    // leaves by break and not by return.
    if (++s_depth > 64) rc = dfs::ER_UNSUCCESSFUL;
    while (rc == 0) {
        e->detail = detail ? 1 : 0;
        // Index 0 is read each time because the previous entry has been removed and the next one
        // has moved to the front. "No more files" therefore means the directory is empty and may
        // go.
        rc = t.fpGetDirEntry(c.mp_backEnd, dir, 0, e);
        if (rc == dfs::ER_NO_MORE_FILES) {
            rc = t.fpRemoveEntry(c.mp_backEnd, dir);
            break;
        }
        if (rc != 0) break;
        // Without recursion a single entry is enough to refuse, and nothing has been removed by
        // then.
        if (!recursive) {
            rc = dfs::ER_INVALID_PARAMETER;
            break;
        }
        char name[dfs_Global::kNameMax];
        std::strcpy(name, e->name);
        if (detail && e->status.readOnly) {
            // Clears the read-only bit before removal and keeps hidden, system and archive. The
            // directory bit is taken out as well, so it is not passed as something to set.
            UInt8 a = dir_attributes(*e, true) & ~dfs::kAttrReadOnly & ~dfs::kAttrDirectory;
            t.fpChmod(c.mp_backEnd, dir, name, a);
        }
        UInt32 handle = 0, kind = 0;
        rc = t.fpLookup(c.mp_backEnd, dir, name, 3, &handle, &kind);
        if (rc != 0) break;
        if (kind == kKindDirectory) rc = RemoveTree(handle, true);
        else if (kind == kKindFile) rc = t.fpRemoveEntry(c.mp_backEnd, handle);
        else rc = dfs::ER_DRIVER_INTERNAL;
        // Both removal branches consume the handle when they succeed, so the close belongs to the
        // failing case alone.
        if (rc != 0) {
            t.fpClose(c.mp_backEnd, handle, 1);
            break;
        }
    }
    --s_depth;
    dfs_FreeDirEntry(e);
    return rc;
}

// Removes a directory by the back end's bulk entry where there is one, otherwise by RemoveTree.
// The handle from the lookup is closed here on failure and is gone after success.
UInt32 dfs_If::Rmdir(const char* path, bool recursive) {
    return Run(dfs::kRmdir, [&](dfs_Core& c) -> UInt32 {
        char nameBuffer[256];
        const char* name = nullptr;
        UInt32 rc = ResolvePath(path, &name, nameBuffer);
        if (rc != 0) return rc;
        // Recursive removal is offered for three back ends; the others are refused before anything
        // is released or opened.
        if (recursive && !dir_stdfs_or_fat(c) && c.m_ftIndex != dfs_Core::kUDF) return dfs::ER_INVALID_PARAMETER;
        rc = c.ReleaseFullPathUnder(name, false);
        if (rc != 0) return rc;
        const dfs_FTableRow& t = *c.mp_fTable;
        UInt32 handle = 0, kind = 0;
        rc = t.fpLookup(c.mp_backEnd, c.m_dirStack[c.m_dirDepth], name, 3, &handle, &kind);
        if (rc != 0) return rc;
        if (kind != kKindDirectory) {
            t.fpClose(c.mp_backEnd, handle, 1);
            return dfs::ER_INVALID_PARAMETER;
        }
        // RemoveTree clears read-only on the entries below a directory, not on the one it is
        // given, so the top directory is handled here. A failure to read its entry just skips this
        // step.
        if (recursive && dir_stdfs_or_fat(c)) {
            dfs_Global::DirEntry* e = dfs_NewDirEntry(1);
            if (e != nullptr && t.fpGetEntry(c.mp_backEnd, handle, e) == 0 && e->status.readOnly) {
                UInt8 a = dir_attributes(*e, true) & ~dfs::kAttrReadOnly & ~dfs::kAttrDirectory;
                t.fpChmod(c.mp_backEnd, c.m_dirStack[c.m_dirDepth], name, a);
            }
            dfs_FreeDirEntry(e);
        }
        // A plain removal is set to "not supported" on purpose, to skip the bulk entry and go
        // straight to RemoveTree, which refuses a directory that has entries.
        rc = recursive ? t.fpRemoveAll(c.mp_backEnd, handle, nullptr, nullptr, nullptr) : dfs::ER_NOT_SUPPORTED;
        if (rc == dfs::ER_NOT_SUPPORTED) rc = RemoveTree(handle, recursive);
        if (rc != 0) t.fpClose(c.mp_backEnd, handle, 1);
        return rc;
    });
}

// Offers the entries of the current directory to a filter and removes those it answers with 0; 1
// keeps an entry and other values cancel. The back end's bulk entry is tried first, with the loop
// below as the substitute.
UInt32 dfs_If::RemoveAll(const char* pattern, dfs_FilterProc filter, void* user, bool headerOnly) {
    return Run(dfs::kRemoveAll, [&](dfs_Core& c) -> UInt32 {
        dfs_FilterProc f = filter != nullptr ? filter : RemoveAllDefaultProc;
        const dfs_FTableRow& t = *c.mp_fTable;
        UInt32 rc = t.fpRemoveAll(c.mp_backEnd, c.m_dirStack[c.m_dirDepth], pattern, f, user);
        if (rc != dfs::ER_NOT_SUPPORTED) return rc;
        if (!dir_all_pattern(pattern)) return dfs::ER_INVALID_PARAMETER;
        dfs_Global::DirEntry* e = dfs_NewDirEntry(headerOnly ? 0 : 1);
        if (e == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
        // Counts the entries kept so far. After a removal the next entry slides into the same
        // index, so it advances for kept ones alone: with a, b, c, removing a leaves b at 0, and
        // keeping b moves on to c at 1.
        UInt32 index = 0;
        for (;;) {
            e->detail = headerOnly ? 0 : 1;
            rc = t.fpGetDirEntry(c.mp_backEnd, c.m_dirStack[c.m_dirDepth], index, e);
            if (rc == dfs::ER_NO_MORE_FILES) {
                rc = 0;
                break;
            }
            if (rc != 0) break;
            UInt32 answer = f(e->name, dir_attributes(*e, !headerOnly), user);
            if (answer == 0) {
                // RemoveWorker refuses directories, so a filter that answers 0 for one ends the
                // run with that error.
                rc = RemoveWorker(e->name);
                if (rc != 0) break;
            } else if (answer == 1) {
                ++index;
            } else {
                // Entries removed before the cancel stay removed.
                rc = dfs::ER_CANCELED;
                break;
            }
        }
        dfs_FreeDirEntry(e);
        return rc;
    });
}

// Changes attributes by reading the full status, replacing its four flags and writing it back, so
// the other status fields keep their values.
UInt32 dfs_If::SetStatusFallback(const char* name, UInt8 attributes) {
    dfs_Core& c = *mp_core;
    const dfs_FTableRow& t = *c.mp_fTable;
    UInt32 handle = 0, kind = 0;
    UInt32 rc = t.fpLookup(c.mp_backEnd, c.m_dirStack[c.m_dirDepth], name, 1, &handle, &kind);
    if (rc != 0) return rc;
    dfs_Global::Status s{};
    rc = FstatWorker(handle, &s);
    if (rc == 0) {
        s.hidden = (attributes & dfs::kAttrHidden) != 0;
        s.archive = (attributes & dfs::kAttrArchive) != 0;
        s.system = (attributes & dfs::kAttrSystem) != 0;
        s.readOnly = (attributes & dfs::kAttrReadOnly) != 0;
        rc = t.fpSetStatus(c.mp_backEnd, handle, reinterpret_cast<uintptr_t>(&s), 0, 0, 0);
    }
    // A normal close is tried first because its error matters after a write. If it fails, the
    // forced close gives the handle up, and the close error is reported unless an earlier one
    // exists.
    UInt32 closed = t.fpClose(c.mp_backEnd, handle, 0);
    if (closed != 0) {
        t.fpClose(c.mp_backEnd, handle, 1);
        if (rc == 0) rc = closed;
    }
    return rc;
}

UInt32 dfs_If::Chmod(const char* path, UInt8 attributes) {
    return Run(dfs::kChmod, [&](dfs_Core& c) -> UInt32 {
        char nameBuffer[256];
        const char* name = nullptr;
        UInt32 rc = ResolvePath(path, &name, nameBuffer);
        if (rc != 0) return rc;
        rc = c.mp_fTable->fpChmod(c.mp_backEnd, c.m_dirStack[c.m_dirDepth], name, attributes);
        // The fallback looks the name up in the same directory, which ResolvePath has already made
        // current.
        return rc == dfs::ER_NOT_SUPPORTED ? SetStatusFallback(name, attributes) : rc;
    });
}

// The filter returns the new attribute byte for each entry. 255 is reserved for cancelling, so
// that value cannot be set through the client's own loop.
UInt32 dfs_If::ChmodAll(const char* pattern, dfs_FilterProc filter, void* user) {
    return Run(dfs::kChmodAll, [&](dfs_Core& c) -> UInt32 {
        const dfs_FTableRow& t = *c.mp_fTable;
        UInt32 rc = t.fpChmodAll(c.mp_backEnd, c.m_dirStack[c.m_dirDepth], pattern, filter, user);
        if (rc != dfs::ER_NOT_SUPPORTED) return rc;
        // The loop has no other source for new attributes, so here a filter is required.
        if (!dir_all_pattern(pattern) || filter == nullptr) return dfs::ER_INVALID_PARAMETER;
        dfs_Global::DirEntry* e = dfs_NewDirEntry(1);
        if (e == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
        // Nothing is removed, so the index simply advances.
        for (UInt32 index = 0;; ++index) {
            e->detail = 1;
            rc = t.fpGetDirEntry(c.mp_backEnd, c.m_dirStack[c.m_dirDepth], index, e);
            if (rc == dfs::ER_NO_MORE_FILES) {
                rc = 0;
                break;
            }
            if (rc != 0) break;
            UInt8 now = dir_attributes(*e, true);
            UInt32 answer = filter(e->name, now, user);
            if (answer == 255) {
                rc = dfs::ER_CANCELED;
                break;
            }
            // An unchanged byte saves the lookup, write and close for that entry.
            if (answer != now) {
                rc = SetStatusFallback(e->name, static_cast<UInt8>(answer));
                if (rc != 0) break;
            }
        }
        dfs_FreeDirEntry(e);
        return rc;
    });
}

// Starts a search in the back end or, for the match-all patterns, in the client's own enumeration.
// An empty directory returns the "no more files" code of the entry read.
UInt32 dfs_If::FindFirst(const char* pattern, dfs_Global::FindRecord* record) {
    return Run(dfs::kFindFirst, [&](dfs_Core& c) -> UInt32 {
        if (pattern == nullptr || record == nullptr) return dfs::ER_INVALID_PARAMETER;
        if (pattern[0] == '\\' && pattern[1] == '\\') {
            if (c.mp_fTable->fullPath == 0) return dfs::ER_INVALID_PARAMETER;
            ++pattern;
        }
        // Clearing matters twice: nextIndex 0 marks a search run by the back end, and the zero
        // bytes terminate the name copied below, which leaves at least the last byte untouched.
        std::memset(static_cast<void*>(record), 0, sizeof *record);
        UInt32 rc = c.mp_fTable->fpFindFirst(c.mp_backEnd, c.m_dirStack[c.m_dirDepth], pattern, record);
        if (rc != dfs::ER_NOT_SUPPORTED) return rc;
        if (!dir_all_pattern(pattern)) return dfs::ER_INVALID_PARAMETER;
        dfs_Global::DirEntry* e = dfs_NewDirEntry(1);
        if (e == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
        rc = c.mp_fTable->fpGetDirEntry(c.mp_backEnd, c.m_dirStack[c.m_dirDepth], 0, e);
        if (rc == 0) {
            std::memcpy(record->name, e->name, strnlen(e->name, sizeof record->name - 1));
            record->status = e->status;
            // Entry 0 has been delivered. A nonzero index also tells FindNext that the client runs
            // this search.
            record->nextIndex = 1;
        }
        dfs_FreeDirEntry(e);
        return rc;
    });
}

UInt32 dfs_If::FindNext(dfs_Global::FindRecord* record) {
    return Run(dfs::kFindNext, [&](dfs_Core& c) -> UInt32 {
        if (record == nullptr) return dfs::ER_INVALID_PARAMETER;
        UInt32 rc = c.mp_fTable->fpFindNext(c.mp_backEnd, record);
        // With index 0 the client has no search of its own to continue, so the back end's answer
        // stands, even if it is "not supported".
        if (rc != dfs::ER_NOT_SUPPORTED || record->nextIndex == 0) return rc;
        dfs_Global::DirEntry* e = dfs_NewDirEntry(1);
        if (e == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
        // Reads from the directory that is current now, not from one remembered in the record, so
        // the current directory must stay the same between the calls of one search.
        rc = c.mp_fTable->fpGetDirEntry(c.mp_backEnd, c.m_dirStack[c.m_dirDepth], record->nextIndex, e);
        if (rc == 0) {
            std::memcpy(record->name, e->name, strnlen(e->name, sizeof record->name - 1));
            record->status = e->status;
            // Advances on success alone, so after a failed read the same entry is tried again.
            ++record->nextIndex;
        }
        dfs_FreeDirEntry(e);
        return rc;
    });
}

UInt32 dfs_If::GetDirEntry(const UInt32* dirHandle, UInt32 index, dfs_Global::DirEntry* entry) {
    return Run(dfs::kGetDirEntry, [&](dfs_Core& c) -> UInt32 {
        if (entry == nullptr) return dfs::ER_INVALID_PARAMETER;
        // A null handle pointer selects the current directory.
        UInt32 dir = dirHandle != nullptr ? *dirHandle : c.m_dirStack[c.m_dirDepth];
        return c.mp_fTable->fpGetDirEntry(c.mp_backEnd, dir, index, entry);
    });
}

UInt32 dfs_If::GetDirEntryCount(const UInt32* dirHandle, UInt32* count) {
    return Run(dfs::kGetDirEntryCount, [&](dfs_Core& c) -> UInt32 {
        if (count == nullptr) return dfs::ER_INVALID_PARAMETER;
        UInt32 dir = dirHandle != nullptr ? *dirHandle : c.m_dirStack[c.m_dirDepth];
        return c.mp_fTable->fpGetDirEntryCount(c.mp_backEnd, dir, count);
    });
}

UInt32 dfs_If::GetEmptyEntries(UInt32* value) {
    return Run(dfs::kGetEmptyEntries, [&](dfs_Core& c) -> UInt32 {
        if (value == nullptr) return dfs::ER_INVALID_PARAMETER;
        return c.mp_fTable->fpGetEmptyEntries(c.mp_backEnd, value);
    });
}

UInt32 dfs_If::Rename(const char* oldName, const char* newName) {
    return Run(dfs::kRename, [&](dfs_Core& c) -> UInt32 {
        // Old and new name share one parent, the current directory. Unlike Mkdir or Remove, the
        // names are not resolved here but go to the back end as given.
        UInt32 dir = c.m_dirStack[c.m_dirDepth];
        return c.mp_fTable->fpRename(c.mp_backEnd, dir, dir, oldName, newName);
    });
}

UInt32 dfs_If::Move(const char* oldName, const char* newName) {
    return Run(dfs::kMove, [&](dfs_Core& c) -> UInt32 {
        return c.mp_fTable->fpMove(c.mp_backEnd, c.m_dirStack[c.m_dirDepth], oldName, newName);
    });
}

// Gives an existing file a second name in the current directory. Directories are refused, and the
// new name must be free.
UInt32 dfs_If::Link(const char* existing, const char* newName) {
    return Run(dfs::kLink, [&](dfs_Core& c) -> UInt32 {
        const dfs_FTableRow& t = *c.mp_fTable;
        UInt32 dir = c.m_dirStack[c.m_dirDepth];
        UInt32 handle = 0, kind = 0;
        UInt32 rc = t.fpLookup(c.mp_backEnd, dir, existing, 1, &handle, &kind);
        if (rc != 0) return rc;
        if (kind == kKindDirectory) {
            rc = dfs::ER_INVALID_PARAMETER_1;
        } else {
            UInt32 other = 0, otherKind = 0;
            UInt32 found = t.fpLookup(c.mp_backEnd, dir, newName, 1, &other, &otherKind);
            // The lookup is a test for existence; when it succeeds it has opened a handle that
            // must be closed before the collision is reported.
            if (found == 0) {
                t.fpClose(c.mp_backEnd, other, 1);
                rc = dfs::ER_NAME_COLLISION;
            } else if (found == dfs::ER_NAME_NOT_FOUND) {
                rc = t.fpLink(c.mp_backEnd, handle, dir, reinterpret_cast<uintptr_t>(newName), 0, 0);
            } else {
                rc = found;
            }
        }
        // Reached on all paths after the first lookup, so the source handle is released whatever
        // happened. Its close error shows just when the link itself succeeded.
        UInt32 closed = t.fpClose(c.mp_backEnd, handle, 1);
        return rc != 0 ? rc : closed;
    });
}
