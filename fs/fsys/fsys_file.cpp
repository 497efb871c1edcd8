// Fsys file and directory operations on a mounted drive, each in the frame of fsys_frame.h.
#include <cstring>

#include "fs/fsys/fsys_frame.h"

namespace {

bool ready() { return (g_fsysStatus & 1) != 0; }

const char* safe(const char* s) { return s ? s : ""; }

// Path operations: the copy through the fake-media translation, the entry trace, the
// initialisation test and the call log. Answers false when not initialised.
bool path_begin(FsysFrame* f, uint8_t code, const char* path, char* copy) {
    fsys_CopyPath(path, copy);
    if (!ready()) return false;
    fsys_FrameBegin(f, code, fsys_DriveNumberOf(path));
    return true;
}

// Builds the kit path; `whole` refuses an empty or wildcard last component.
int32_t build(FsysDrive* d, const char* path, FsysPath* out, bool whole) {
    if (!fsys_BuildPath(d, path, out)) return FSYS_ERR_PATH;
    if (whole && (out->wildcard || *out->last == '\0')) return FSYS_ERR_PATH;
    return 0;
}

int32_t node_of(FsysFrame* f, FsysFileHandle handle, FsysFileNode** node) {
    int32_t r = fsys_LockByHandle(f, handle);
    if (r != 0) return r;
    *node = fsys_FindFileNode(f->drive, handle);
    return *node ? 0 : FSYS_ERR_BAD_HANDLE;
}

uint8_t letter_arg(char letter) {
    uint8_t c = g_fsysCharConv[uint8_t(letter)];
    return c >= 'A' && c <= 'Z' ? uint8_t(c - 'A' + 1) : 0;
}

int32_t exit_trace(uint16_t bit, const char* name, int32_t r) {
    fsys_TraceIf(bit, "*%s - 0x%08lx", name, static_cast<unsigned long>(uint32_t(r)));
    return r;
}

int32_t file_not_supported(const char* name, uint8_t code) {
    fsys_TraceIf(0x01, " %s", name);
    if (!ready()) return FSYS_ERR_NOT_INIT;
    FsysFrame f;
    fsys_FrameBegin(&f, code, 0);
    fsys_FrameEnd(&f, FSYS_ERR_NOT_SUPPORTED);
    return exit_trace(0x04, name, FSYS_ERR_NOT_SUPPORTED);
}

const char* const kModes[3][3] = {{"r+", "w+", "a+"}, {"cr+", "cw+", "ca+"}, {"r", "w+", "a+"}};

int32_t transfer(FsysFileHandle handle, void* buffer, int32_t size, uint8_t code, const char* name) {
    bool write = code != FSYS_C_READ;
    fsys_TraceIf(0x02, " %s - %p, %p, 0x%08lx", name, reinterpret_cast<void*>(uintptr_t(handle)), buffer,
                 static_cast<unsigned long>(uint32_t(size)));
    if (!ready()) return exit_trace(0x08, name, FSYS_ERR_NOT_INIT);
    FsysFrame f;
    fsys_FrameBegin(&f, code, uint8_t(handle & 0x1F));
    FsysFileNode* node = nullptr;
    int32_t r = 0;
    if (buffer == nullptr || size < 0) r = FSYS_ERR_PARAM;
    if (r == 0) r = node_of(&f, handle, &node);
    if (r == 0) {
        uint16_t need = write ? FSYS_NODE_WRITE : FSYS_NODE_READ;
        if (!(node->flags & FSYS_NODE_OPEN) || !(node->flags & need)) r = FSYS_ERR_ACCESS_MODE;
    }
    FsysDrive* d = f.drive;
    if (r == 0) r = write ? fsys_RefuseChange(d, true) : fsys_RefuseRead(d);
    if (r == 0 && write) {
        if (d->h_backup_mark) {
            fsys_BackupMark(d);
            d->flags |= FSYS_DRV_WRITTEN;
        }
        d->write_attr = (node->flags & FSYS_NODE_CONTIG) ? 0x4000 : 0;
        r = PrFILE_fwrite(node, buffer, uint32_t(size), code == FSYS_C_WRITEFLUSH ? 1 : 0);
        d->write_attr = 0;
        if (r >= 0 && code == FSYS_C_WRITE) node->flags |= FSYS_NODE_UNFLUSHED;
        if (r >= 0 && code == FSYS_C_WRITEFLUSH) {
            node->flags &= uint16_t(~FSYS_NODE_UNFLUSHED);
            if (d->h_flush) {
                int32_t fr = d->h_flush(d);
                if (fr < 0) r = fr;
            }
        }
        if (r >= 0 && d->row && (g_fsys.debug_switch[d->row->index] & 0x04)) {
            fsys_ErrorLog(FSYS_C_INJ_WRITE, int32_t(0xFF000000u | uint32_t(d->row->index) << 16));
            r = FSYS_ERR_WRITE;
        }
    } else if (r == 0) {
        r = PrFILE_fread(node, buffer, uint32_t(size));
        if (r >= 0 && d->row && (g_fsys.debug_switch[d->row->index] & 0x02)) {
            fsys_ErrorLog(FSYS_C_INJ_READ, int32_t(0xFF000000u | uint32_t(d->row->index) << 16));
            r = FSYS_ERR_READ;
        }
    }
    fsys_FrameEnd(&f, r);
    return exit_trace(0x08, name, r);
}

// Remove-all and chmod-all walks.
int32_t walk(const char* pattern, uint8_t attr, FsysWalkCallback callback, void* user, bool remove) {
    uint8_t code = remove ? FSYS_C_REMOVEALL : FSYS_C_CHMODALL;
    const char* name = remove ? "Fsys_RemoveAll" : "Fsys_ChmodAll";
    char path[FSYS_PATH_COPY + 1];
    fsys_TraceIf(0x01, " %s - %s, 0x%02x, %p, %p", name, safe(pattern), attr, reinterpret_cast<void*>(callback), user);
    FsysFrame f;
    if (!path_begin(&f, code, pattern, path)) return FSYS_ERR_NOT_INIT;
    if (callback == nullptr) return fsys_FrameEnd(&f, FSYS_ERR_PARAM);
    int32_t r = fsys_LockByPath(&f, pattern ? path : nullptr);
    FsysDrive* d = f.drive;
    if (r == 0) r = fsys_RefuseChange(d, false);
    FsysPath kp;
    if (r == 0) r = build(d, path, &kp, false);
    if (r == 0 && *kp.last == '\0') {
        if (kp.length + 3 >= FSYS_PATH_COPY) r = FSYS_ERR_PATH;
        else {
            std::strcpy(kp.last, "*.*");
            kp.length = uint16_t(kp.length + 3);
        }
    }
    int32_t count = 0;
    if (r == 0) {
        attr = remove ? uint8_t(attr & ~0x19) : uint8_t(attr & ~0x08);
        fsys_BackupMark(d);
        static FsysFind find;  // under the device lock; too large for a task stack
        int32_t step = PrFILE_fsfirst(d, kp.text, attr, &find);
        int32_t stop = 0;
        int32_t failure = 0;
        if (step != 0) r = step;
        while (r == 0 && step == 0) {
            uint8_t a = find.attr;
            bool eligible = remove ? !(a & 0x19) : !(a & 0x08);
            if (eligible && std::strcmp(find.name, ".") != 0 && std::strcmp(find.name, "..") != 0) {
                int32_t answer = callback(find.name, a, user);
                if (answer < 0) {
                    stop = answer;
                    break;
                }
                if (remove && answer == 1) {
                    failure = PrFILE_fsexec_remove(d, &find);
                    if (failure < 0) break;
                    ++count;
                } else if (!remove) {
                    uint8_t now = uint8_t((a & 0x10) | (answer & 0xEF));
                    if (now != a) {
                        failure = (a & 0x10) ? PrFILE_fsexec_chdmod(d, &find, now) : PrFILE_fsexec_chmod(d, &find, now);
                        if (failure < 0) break;
                        ++count;
                    }
                }
            }
            step = PrFILE_fsnext(d, &find);
        }
        if (r == 0) {
            int32_t flash = count > 0 ? PrFILE_fsexec_flash(d) : 0;
            if (failure < 0) r = failure;
            else if (step < 0) r = step;
            else if (stop == 0 && flash < 0) r = flash;
            else {
                int32_t after = fsys_AfterChange(d);
                r = after < 0 ? after : (stop < 0 ? stop : count);
            }
        }
    }
    fsys_FrameEnd(&f, r);
    fsys_TraceIf(0x04, "*%s - 0x%08lx, %ld", name, static_cast<unsigned long>(uint32_t(r < 0 ? r : 0)),
                 static_cast<long>(count));
    return r;
}

// Mkdir, rmdir and rmdir-recursive.
int32_t dir_op(const char* path_in, uint8_t code, const char* name) {
    char path[FSYS_PATH_COPY + 1];
    fsys_TraceIf(0x01, " %s - %s", name, safe(path_in));
    FsysFrame f;
    if (!path_begin(&f, code, path_in, path)) return FSYS_ERR_NOT_INIT;
    int32_t r = fsys_LockByPath(&f, path_in ? path : nullptr);
    FsysDrive* d = f.drive;
    if (r == 0) r = fsys_RefuseChange(d, false);
    FsysPath kp;
    if (r == 0) r = build(d, path, &kp, true);
    if (r == 0 && kp.length > 62) r = FSYS_ERR_PATH;
    if (r == 0 && code != FSYS_C_MKDIR && fsys_IsCurrentDir(&kp, d)) r = FSYS_ERR_DENIED;
    if (r == 0) {
        fsys_BackupMark(d);
        r = code == FSYS_C_MKDIR ? PrFILE_mkdir(d, kp.text)
            : code == FSYS_C_RMDIR ? PrFILE_rmdir(d, kp.text)
                                   : PrFILE_deletedir(d, kp.text);
        if (r == 0) r = fsys_AfterChange(d);
    }
    fsys_FrameEnd(&f, r);
    return exit_trace(0x04, name, r);
}

}  // namespace

int32_t Fsys_Open(const char* path_in, FsysFileHandle* out, uint32_t flags) {
    char path[FSYS_PATH_COPY + 1];
    fsys_TraceIf(0x01, " Fsys_Open - %s, %p, 0x%08lx", safe(path_in), static_cast<void*>(out), static_cast<unsigned long>(flags));
    FsysFrame f;
    if (!path_begin(&f, FSYS_C_OPEN, path_in, path)) return FSYS_ERR_NOT_INIT;
    int32_t r = 0;
    if (out == nullptr) r = FSYS_ERR_PARAM;
    else *out = 0;
    if (r == 0) r = fsys_LockByPath(&f, path_in ? path : nullptr);
    FsysDrive* d = f.drive;
    if (r == 0) r = fsys_RefuseRead(d);
    if (r == 0 && g_fsys.free_nodes == nullptr) r = FSYS_ERR_NO_FILE;
    FsysPath kp;
    if (r == 0) r = build(d, path, &kp, true);
    uint32_t access = flags & 3;
    if (access == 0) access = FSYS_OPEN_READ;
    bool read_only = access == FSYS_OPEN_READ;
    if (read_only) flags &= ~0x10u;
    if (r == 0 && (d->status->flags & 0x07) && (flags & 0x0E)) r = FSYS_ERR_WRITE_PROTECT;
    FsysFileNode* node = r == 0 ? g_fsys.free_nodes : nullptr;
    if (r == 0) {
        uint32_t disp = (flags >> 2) & 7;
        int row = read_only ? 2 : (flags & FSYS_OPEN_CONTIGUOUS) ? 1 : 0;
        const char* const* modes = kModes[row];
        FsysFileNode* rest = node->next;
        std::memset(static_cast<void*>(node), 0, sizeof *node);
        node->next = rest;
        node->drive = d;
        switch (disp) {
        case 0:
            r = PrFILE_fopen(d, kp.text, modes[0], node);
            break;
        case 1:
            r = PrFILE_create(d, kp.text, (flags & FSYS_OPEN_CONTIGUOUS) ? PF_CREATE_CONTIGUOUS : PF_CREATE_NORMAL, node);
            if (r == FSYS_ERR_EXISTS) r = PrFILE_fopen(d, kp.text, modes[0], node);
            break;
        case 2: {
            FsysStat st;
            r = PrFILE_fstat(d, kp.text, &st);
            if (r == 0) {
                fsys_BackupMark(d);
                r = PrFILE_fopen(d, kp.text, modes[1], node);
            }
            break;
        }
        case 3:
            fsys_BackupMark(d);
            r = PrFILE_fopen(d, kp.text, modes[1], node);
            break;
        case 4: {
            FsysStat st;
            r = PrFILE_fstat(d, kp.text, &st);
            if (r == 0) r = PrFILE_fopen(d, kp.text, modes[2], node);
            break;
        }
        case 5:
            r = PrFILE_fopen(d, kp.text, modes[2], node);
            break;
        case 6:
            fsys_BackupMark(d);
            r = PrFILE_remove(d, kp.text);
            if (r == 0) r = PrFILE_fopen(d, kp.text, modes[2], node);
            break;
        default:
            fsys_BackupMark(d);
            r = PrFILE_remove(d, kp.text);
            if (r == 0 || r == FSYS_ERR_NOT_FOUND) r = PrFILE_fopen(d, kp.text, modes[2], node);
            break;
        }
    }
    if (r == 0) {
        g_fsys.free_nodes = node->next;
        node->flags = FSYS_NODE_OPEN;
        if (access & FSYS_OPEN_READ) node->flags |= FSYS_NODE_READ;
        if (access & FSYS_OPEN_WRITE) node->flags |= FSYS_NODE_WRITE;
        if (flags & FSYS_OPEN_CONTIGUOUS) node->flags |= FSYS_NODE_CONTIG;
        const char* base = kp.last;
        std::strncpy(node->name, base, sizeof node->name - 1);
        node->next = d->open_list;
        d->open_list = node;
        node->handle = uint32_t(uint8_t(d->letter) - 64) | (g_fsys.handle_seq << 5);
        g_fsys.handle_seq = (g_fsys.handle_seq + 1) & 0x7FFFFFF;
        *out = node->handle;
    } else if (node != nullptr) {
        node->drive = nullptr;
        node->file = nullptr;
        node->small = nullptr;
        node->large = nullptr;
    }
    fsys_FrameEnd(&f, r);
    fsys_TraceIf(0x04, "*Fsys_Open - 0x%08lx, %p", static_cast<unsigned long>(uint32_t(r)),
                 reinterpret_cast<void*>(uintptr_t(out ? *out : 0)));
    return r;
}

int32_t Fsys_Close(FsysFileHandle handle) {
    fsys_TraceIf(0x01, " Fsys_Close - %p", reinterpret_cast<void*>(uintptr_t(handle)));
    if (!ready()) return FSYS_ERR_NOT_INIT;
    FsysFrame f;
    fsys_FrameBegin(&f, FSYS_C_CLOSE, uint8_t(handle & 0x1F));
    FsysFileNode* node = nullptr;
    int32_t r = node_of(&f, handle, &node);
    FsysDrive* d = f.drive;
    if (r == 0) r = fsys_CloseNode(d, node);
    if (r == 0 && d->h_flush) {
        int32_t fr = d->h_flush(d);
        if (fr < 0) r = fr;
    }
    if (r == 0) {
        bool unflushed = false;
        for (FsysFileNode* n = d->open_list; n; n = n->next)
            if (n->flags & FSYS_NODE_UNFLUSHED) unflushed = true;
        if (!unflushed) {
            d->flags &= uint16_t(~FSYS_DRV_WRITTEN);
            fsys_RefreshBootInfo(d, true);
        }
    }
    fsys_FrameEnd(&f, r);
    return exit_trace(0x04, "Fsys_Close", r);
}

int32_t Fsys_Read(FsysFileHandle h, void* buffer, int32_t size) { return transfer(h, buffer, size, FSYS_C_READ, "Fsys_Read"); }

int32_t Fsys_Write(FsysFileHandle h, const void* data, int32_t size) {
    return transfer(h, const_cast<void*>(data), size, FSYS_C_WRITE, "Fsys_Write");
}

int32_t Fsys_WriteAndFlush(FsysFileHandle h, const void* data, int32_t size) {
    return transfer(h, const_cast<void*>(data), size, FSYS_C_WRITEFLUSH, "Fsys_WriteAndFlush");
}

int32_t Fsys_Seek(FsysFileHandle handle, int64_t offset, int32_t origin, int64_t* out_position) {
    fsys_TraceIf(0x02, " Fsys_Seek - %p, 0x%016llx, %d, %p", reinterpret_cast<void*>(uintptr_t(handle)),
                 static_cast<unsigned long long>(offset), int(origin), static_cast<void*>(out_position));
    if (!ready()) return FSYS_ERR_NOT_INIT;
    FsysFrame f;
    fsys_FrameBegin(&f, FSYS_C_SEEK, uint8_t(handle & 0x1F));
    int32_t r = origin < 0 || origin > 2 ? FSYS_ERR_PARAM : 0;
    FsysFileNode* node = nullptr;
    if (r == 0) r = node_of(&f, handle, &node);
    if (r == 0 && !(node->flags & FSYS_NODE_OPEN)) r = FSYS_ERR_ACCESS_MODE;
    if (r == 0) r = fsys_RefuseRead(f.drive);
    int64_t pos = 0;
    bool have = false;
    if (r == 0) {
        r = PrFILE_fseek(f.drive, node, offset, origin);
        if (r == FSYS_ERR_PARAM) r = offset >= 0 ? FSYS_ERR_SEEK : PrFILE_fseek(f.drive, node, 0, PF_SEEK_SET);
        if (r == 0) have = PrFILE_fgetpos(f.drive, node, &pos) == 0;
    }
    if (out_position) *out_position = have ? pos : 0;
    fsys_FrameEnd(&f, r);
    fsys_TraceIf(0x08, "*Fsys_Seek - 0x%08lx, 0x%016llx", static_cast<unsigned long>(uint32_t(r)),
                 static_cast<unsigned long long>(pos));
    return r;
}

int32_t Fsys_Seek2(FsysFileHandle h, int64_t o, int32_t w, int64_t* p) { return Fsys_Seek(h, o, w, p); }
int32_t Fsys_Seek3(FsysFileHandle h, int64_t o, int32_t w, int64_t* p) { return Fsys_Seek(h, o, w, p); }

int32_t Fsys_SetFileTime(FsysFileHandle handle, const FsysFileTimes* times) {
    fsys_TraceIf(0x01, " Fsys_SetFileTime - %p, %p", reinterpret_cast<void*>(uintptr_t(handle)), static_cast<const void*>(times));
    if (!ready()) return FSYS_ERR_NOT_INIT;
    FsysFrame f;
    fsys_FrameBegin(&f, FSYS_C_SETFILETIME, uint8_t(handle & 0x1F));
    FsysFileNode* node = nullptr;
    int32_t r = node_of(&f, handle, &node);
    if (r == 0 && (node->flags & (FSYS_NODE_OPEN | FSYS_NODE_WRITE)) != (FSYS_NODE_OPEN | FSYS_NODE_WRITE))
        r = FSYS_ERR_ACCESS_MODE;
    if (r == 0) {
        if (times == nullptr) {
            node->flags &= uint16_t(~FSYS_NODE_TIMES);
        } else {
            node->times = *times;
            node->flags |= FSYS_NODE_TIMES;
        }
    }
    fsys_FrameEnd(&f, r);
    return exit_trace(0x04, "Fsys_SetFileTime", r);
}

int32_t Fsys_SetFileTime2(FsysFileHandle h, const FsysFileTimes* t) { return Fsys_SetFileTime(h, t); }

int32_t Fsys_Flush(FsysFileHandle handle) {
    fsys_TraceIf(0x01, " Fsys_Flush - %p", reinterpret_cast<void*>(uintptr_t(handle)));
    if (!ready()) return FSYS_ERR_NOT_INIT;
    FsysFrame f;
    fsys_FrameBegin(&f, FSYS_C_FLUSH, uint8_t(handle & 0x1F));
    FsysFileNode* node = nullptr;
    int32_t r = node_of(&f, handle, &node);
    if (r == 0 && (node->flags & (FSYS_NODE_OPEN | FSYS_NODE_WRITE)) != (FSYS_NODE_OPEN | FSYS_NODE_WRITE))
        r = FSYS_ERR_ACCESS_MODE;
    if (r == 0) r = PrFILE_fsync(f.drive, node);
    fsys_FrameEnd(&f, r);
    return exit_trace(0x04, "Fsys_Flush", r);
}

int32_t Fsys_SyncVolume(char letter) {
    fsys_TraceIf(0x01, " Fsys_SyncVolume - %c", letter);
    if (!ready()) return FSYS_ERR_NOT_INIT;
    FsysFrame f;
    fsys_FrameBegin(&f, FSYS_C_FLUSH, letter_arg(letter));
    int32_t r = fsys_LockByLetter(&f, letter);
    // A deferred drive has no kit state to write; mounting it here would only cost time.
    if (r == 0 && !(f.drive->flags & FSYS_DRV_DEFERRED) && fsys_RefuseChange(f.drive, true) == 0) {
        r = PrFILE_fsexec_flash(f.drive);
        if (r == 0) r = fsys_AfterChange(f.drive);
    }
    fsys_FrameEnd(&f, r);
    return exit_trace(0x04, "Fsys_SyncVolume", r);
}

int32_t Fsys_FindFirst(const char* pattern, uint8_t attr, FsysFind* find) {
    char path[FSYS_PATH_COPY + 1];
    fsys_TraceIf(0x01, " Fsys_FindFirst - %s, 0x%02x, %p", safe(pattern), attr, static_cast<void*>(find));
    FsysFrame f;
    if (!path_begin(&f, FSYS_C_FINDFIRST, pattern, path)) return FSYS_ERR_NOT_INIT;
    if (find == nullptr) return exit_trace(0x04, "Fsys_FindFirst", fsys_FrameEnd(&f, FSYS_ERR_PARAM));
    std::memset(static_cast<void*>(find), 0, sizeof *find);
    int32_t r = fsys_LockByPath(&f, pattern ? path : nullptr);
    if (r == 0) r = fsys_RefuseRead(f.drive);
    FsysPath kp;
    if (r == 0) r = build(f.drive, path, &kp, false);
    if (r == 0) r = PrFILE_fsfirst(f.drive, kp.text, attr, find);
    fsys_FrameEnd(&f, r);
    return exit_trace(0x04, "Fsys_FindFirst", r);
}

int32_t Fsys_FindFirst2(const char* p, uint8_t a, FsysFind* fi) { return Fsys_FindFirst(p, a, fi); }

int32_t Fsys_FindNext(FsysFind* find) {
    fsys_TraceIf(0x01, " Fsys_FindNext - %p", static_cast<void*>(find));
    if (!ready()) return FSYS_ERR_NOT_INIT;
    FsysFrame f;
    fsys_FrameBegin(&f, FSYS_C_FINDNEXT, 0);
    FsysDrive* d = find ? find->drive : nullptr;
    bool known = false;
    for (FsysDrive& dd : g_fsys.drives)
        if (&dd == d) known = true;
    if (!known) return exit_trace(0x04, "Fsys_FindNext", fsys_FrameEnd(&f, FSYS_ERR_PARAM));
    int32_t lock = fsysDep_GetDeviceLockNo(d->mount_path);
    int32_t r = lock < 0 ? FSYS_ERR_PARAM : 0;
    if (r == 0) {
        fsysDep_LockDevice(lock);
        f.lock = lock;
        // A search of a drive unmounted since is over, also when its context holds another
        // mount by now: the record's kit state names the volume as it was.
        if (!(d->flags & FSYS_DRV_MOUNTED) || find->mount_count != d->mount_count) r = FSYS_ERR_PARAM;
    }
    if (r == 0) {
        f.drive = d;
        d->cur_op = FSYS_C_FINDNEXT;
        r = fsys_RefuseRead(d);
    }
    if (r == 0) r = PrFILE_fsnext(d, find);
    fsys_FrameEnd(&f, r);
    return exit_trace(0x04, "Fsys_FindNext", r);
}

int32_t Fsys_FindNext2(FsysFind* find) { return Fsys_FindNext(find); }

int32_t Fsys_Remove(const char* path_in) {
    char path[FSYS_PATH_COPY + 1];
    fsys_TraceIf(0x01, " Fsys_Remove - %s", safe(path_in));
    FsysFrame f;
    if (!path_begin(&f, FSYS_C_REMOVE, path_in, path)) return FSYS_ERR_NOT_INIT;
    int32_t r = fsys_LockByPath(&f, path_in ? path : nullptr);
    FsysDrive* d = f.drive;
    if (r == 0) r = fsys_RefuseChange(d, false);
    FsysPath kp;
    if (r == 0) r = build(d, path, &kp, true);
    if (r == 0) {
        fsys_BackupMark(d);
        r = PrFILE_remove(d, kp.text);
        if (r == 0) r = fsys_AfterChange(d);
    }
    fsys_FrameEnd(&f, r);
    return exit_trace(0x04, "Fsys_Remove", r);
}

int32_t Fsys_RemoveAll(const char* pattern, uint8_t attr, FsysWalkCallback callback, void* user) {
    return walk(pattern, attr, callback, user, true);
}

int32_t Fsys_ChmodAll(const char* pattern, uint8_t attr, FsysWalkCallback callback, void* user) {
    return walk(pattern, attr, callback, user, false);
}

int32_t Fsys_Rename(const char* path_in, const char* new_name) {
    char path[FSYS_PATH_COPY + 1];
    fsys_TraceIf(0x01, " Fsys_Rename - %s, %s", safe(path_in), safe(new_name));
    FsysFrame f;
    if (!path_begin(&f, FSYS_C_RENAME, path_in, path)) return FSYS_ERR_NOT_INIT;
    int32_t r = fsys_LockByPath(&f, path_in ? path : nullptr);
    FsysDrive* d = f.drive;
    if (r == 0) r = fsys_RefuseChange(d, false);
    FsysPath kp;
    if (r == 0) r = build(d, path, &kp, true);
    if (r == 0 && new_name == nullptr) r = FSYS_ERR_PARAM;
    if (r == 0 && fsys_IsCurrentDir(&kp, d)) r = FSYS_ERR_DENIED;
    if (r == 0) {
        fsys_BackupMark(d);
        r = PrFILE_rename(d, kp.text, new_name);
        if (r == 0) r = fsys_AfterChange(d);
    }
    fsys_FrameEnd(&f, r);
    return exit_trace(0x04, "Fsys_Rename", r);
}

int32_t Fsys_Mkdir(const char* path) { return dir_op(path, FSYS_C_MKDIR, "Fsys_Mkdir"); }
int32_t Fsys_Rmdir(const char* path) { return dir_op(path, FSYS_C_RMDIR, "Fsys_Rmdir"); }
int32_t Fsys_RmdirRecursive(const char* path) { return dir_op(path, FSYS_C_RMDIRRECURSIVE, "Fsys_RmdirRecursive"); }

int32_t Fsys_Chdir(const char*) { return file_not_supported("Fsys_Chdir", FSYS_C_CHDIR); }
int32_t Fsys_SetCancelFlag() { return file_not_supported("Fsys_SetCancelFlag", FSYS_C_SETCANCEL); }
int32_t Fsys_ClearCancelFlag() { return file_not_supported("Fsys_ClearCancelFlag", FSYS_C_CLEARCANCEL); }
int32_t Fsys_GetWriteDataInfo() { return file_not_supported("Fsys_GetWriteDataInfo", FSYS_C_GETWRITEDATAINFO); }
int32_t Fsys_MovieRecReady() { return file_not_supported("Fsys_MovieRecReady", FSYS_C_MOVIERECREADY); }

int32_t Fsys_Getwd(char letter, char* buffer) {
    fsys_TraceIf(0x01, " Fsys_Getwd - %c, %p", letter, static_cast<void*>(buffer));
    if (!ready()) return FSYS_ERR_NOT_INIT;
    FsysFrame f;
    fsys_FrameBegin(&f, FSYS_C_GETWD, letter_arg(letter));
    if (buffer == nullptr) return exit_trace(0x04, "Fsys_Getwd", fsys_FrameEnd(&f, FSYS_ERR_PARAM));
    buffer[0] = '\0';
    int32_t r = fsys_LockByLetter(&f, letter);
    if (r == 0) {
        FsysDrive* d = f.drive;
        buffer[0] = d->letter;
        if (d->cwd_len == 3) {
            buffer[1] = ':';
            buffer[2] = '\\';
            buffer[3] = '\0';
            r = 3;
        } else {
            std::memcpy(buffer + 1, d->cwd + 1, size_t(d->cwd_len - 2));
            buffer[d->cwd_len - 1] = '\0';
            r = d->cwd_len - 1;
        }
    }
    fsys_FrameEnd(&f, r);
    return exit_trace(0x04, "Fsys_Getwd", r);
}

int32_t Fsys_Stat(const char* path_in, FsysStat* out) {
    char path[FSYS_PATH_COPY + 1];
    fsys_TraceIf(0x01, " Fsys_Stat - %s, %p", safe(path_in), static_cast<void*>(out));
    FsysFrame f;
    if (!path_begin(&f, FSYS_C_STAT, path_in, path)) return FSYS_ERR_NOT_INIT;
    if (out == nullptr) return exit_trace(0x04, "Fsys_Stat", fsys_FrameEnd(&f, FSYS_ERR_PARAM));
    std::memset(out, 0, sizeof *out);
    int32_t r = fsys_LockByPath(&f, path_in ? path : nullptr);
    if (r == 0) r = fsys_RefuseRead(f.drive);
    FsysPath kp;
    if (r == 0) r = build(f.drive, path, &kp, true);
    if (r == 0) r = PrFILE_fstat(f.drive, kp.text, out);
    fsys_FrameEnd(&f, r);
    return exit_trace(0x04, "Fsys_Stat", r);
}

int32_t Fsys_ExtStat(const char* path_in, FsysExtStat* out) {
    char path[FSYS_PATH_COPY + 1];
    fsys_TraceIf(0x01, " Fsys_ExtStat - %s, %p", safe(path_in), static_cast<void*>(out));
    FsysFrame f;
    if (!path_begin(&f, FSYS_C_EXTSTAT, path_in, path)) return FSYS_ERR_NOT_INIT;
    if (out == nullptr) return exit_trace(0x04, "Fsys_ExtStat", fsys_FrameEnd(&f, FSYS_ERR_PARAM));
    std::memset(out, 0, sizeof *out);
    int32_t r = fsys_LockByPath(&f, path_in ? path : nullptr);
    if (r == 0) r = fsys_RefuseRead(f.drive);
    FsysPath kp;
    if (r == 0) r = build(f.drive, path, &kp, true);
    if (r == 0) r = PrFILE_extfstat(f.drive, kp.text, out);
    fsys_FrameEnd(&f, r);
    return exit_trace(0x04, "Fsys_ExtStat", r);
}

int32_t Fsys_Chmod(const char* path_in, uint8_t attr) {
    char path[FSYS_PATH_COPY + 1];
    fsys_TraceIf(0x01, " Fsys_Chmod - %s, 0x%02x", safe(path_in), attr);
    FsysFrame f;
    if (!path_begin(&f, FSYS_C_CHMOD, path_in, path)) return FSYS_ERR_NOT_INIT;
    int32_t r = (attr & 0x10) ? FSYS_ERR_PARAM : 0;
    if (r == 0) r = fsys_LockByPath(&f, path_in ? path : nullptr);
    if (r == 0) r = fsys_RefuseChange(f.drive, false);
    FsysPath kp;
    if (r == 0) r = build(f.drive, path, &kp, true);
    if (r == 0) r = PrFILE_chmod(f.drive, kp.text, attr);
    fsys_FrameEnd(&f, r);
    return exit_trace(0x04, "Fsys_Chmod", r);
}

int32_t Fsys_GetFreeSpace(char letter, FsysDevInfo* out) {
    fsys_TraceIf(0x01, " Fsys_GetFreeSpace - %c, %p", letter, static_cast<void*>(out));
    if (!ready()) return FSYS_ERR_NOT_INIT;
    FsysFrame f;
    fsys_FrameBegin(&f, FSYS_C_GETFREESPACE, letter_arg(letter));
    if (out == nullptr) return exit_trace(0x04, "Fsys_GetFreeSpace", fsys_FrameEnd(&f, FSYS_ERR_PARAM));
    std::memset(out, 0, sizeof *out);
    int32_t r = fsys_LockByLetter(&f, letter);
    if (r == 0) r = fsys_RefuseRead(f.drive);
    if (r == 0) r = PrFILE_getdev(f.drive, out);
    fsys_FrameEnd(&f, r);
    return exit_trace(0x04, "Fsys_GetFreeSpace", r);
}

int32_t Fsys_GetVolumeLabel(char letter, char* buffer) {
    fsys_TraceIf(0x01, " Fsys_GetVolumeLabel - %c, %p", letter, static_cast<void*>(buffer));
    if (!ready()) return FSYS_ERR_NOT_INIT;
    FsysFrame f;
    fsys_FrameBegin(&f, FSYS_C_GETVOL, letter_arg(letter));
    if (buffer == nullptr) return exit_trace(0x04, "Fsys_GetVolumeLabel", fsys_FrameEnd(&f, FSYS_ERR_PARAM));
    buffer[0] = '\0';
    int32_t r = fsys_LockByLetter(&f, letter);
    if (r == 0) r = fsys_RefuseRead(f.drive);
    if (r == 0) r = PrFILE_getvol(f.drive, buffer);
    fsys_FrameEnd(&f, r);
    return exit_trace(0x04, "Fsys_GetVolumeLabel", r);
}

int32_t Fsys_SetVolumeLabel(char letter, const char* label) {
    fsys_TraceIf(0x01, " Fsys_SetVolumeLabel - %c, %s", letter, safe(label));
    if (!ready()) return FSYS_ERR_NOT_INIT;
    FsysFrame f;
    fsys_FrameBegin(&f, FSYS_C_SETVOL, letter_arg(letter));
    int32_t r = fsys_LockByLetter(&f, letter);
    if (r == 0) r = fsys_RefuseChange(f.drive, false);
    if (r == 0) r = PrFILE_setvol(f.drive, label);
    fsys_FrameEnd(&f, r);
    return exit_trace(0x04, "Fsys_SetVolumeLabel", r);
}

int32_t Fsys_Divide(const char* source, const char* first, const char* second, uint64_t offset, uint64_t lower_bound) {
    char src[FSYS_PATH_COPY + 1], p1[FSYS_PATH_COPY + 1], p2[FSYS_PATH_COPY + 1];
    fsys_TraceIf(0x01, " Fsys_Divide - %s, %s, %s, 0x%016llx, 0x%016llx", safe(source), safe(first), safe(second),
                 static_cast<unsigned long long>(offset), static_cast<unsigned long long>(lower_bound));
    FsysFrame f;
    if (!path_begin(&f, FSYS_C_DIVIDE, source, src)) return FSYS_ERR_NOT_INIT;
    fsys_CopyPath(first, p1);
    fsys_CopyPath(second, p2);
    int32_t r = 0;
    if (source == nullptr || first == nullptr || second == nullptr || g_fsysCharConv[uint8_t(src[0])] != g_fsysCharConv[uint8_t(p1[0])] ||
        g_fsysCharConv[uint8_t(src[0])] != g_fsysCharConv[uint8_t(p2[0])])
        r = FSYS_ERR_PATH;
    if (r == 0) r = fsys_LockByPath(&f, src);
    FsysDrive* d = f.drive;
    if (r == 0) r = fsys_RefuseChange(d, false);
    FsysPath k0, k1, k2;
    if (r == 0) r = build(d, src, &k0, true);
    if (r == 0) r = build(d, p1, &k1, true);
    if (r == 0) r = build(d, p2, &k2, true);
    if (r == 0) {
        fsys_BackupMark(d);
        r = PrFILE_fdivide(d, k0.text, offset, k1.text, k2.text, lower_bound);
        if (r < 0 && (uint32_t(r) >> 16) == 0x8001) d->status->flags |= FSYS_STAT_STOPPED;
        if (r == 0) r = fsys_AfterChange(d);
    }
    fsys_FrameEnd(&f, r);
    return exit_trace(0x04, "Fsys_Divide", r);
}

int32_t Fsys_Divide2(const char* s, const char* a, const char* b, uint64_t o, uint64_t l) { return Fsys_Divide(s, a, b, o, l); }

int32_t Fsys_Move(const char* path_in, const char* destination) {
    char path[FSYS_PATH_COPY + 1], dest[FSYS_PATH_COPY + 1];
    fsys_TraceIf(0x01, " Fsys_Move - %s, %s", safe(path_in), safe(destination));
    FsysFrame f;
    if (!path_begin(&f, FSYS_C_MOVE, path_in, path)) return FSYS_ERR_NOT_INIT;
    fsys_CopyPath(destination, dest);
    int32_t r = fsys_LockByPath(&f, path_in ? path : nullptr);
    FsysDrive* d = f.drive;
    if (r == 0) r = fsys_RefuseChange(d, false);
    if (r == 0) r = fsys_IsDrivePath(d, destination ? dest : nullptr);
    FsysPath k0, k1;
    if (r == 0) r = build(d, path, &k0, true);
    if (r == 0) r = build(d, dest, &k1, true);
    if (r == 0) {
        fsys_BackupMark(d);
        r = PrFILE_move(d, k0.text, k1.text);
        if (r == 0) r = fsys_AfterChange(d);
    }
    fsys_FrameEnd(&f, r);
    return exit_trace(0x04, "Fsys_Move", r);
}

int32_t Fsys_GetEmptyEntries(char letter) {
    fsys_TraceIf(0x01, " Fsys_GetEmptyEntries - %c", letter);
    if (!ready()) return FSYS_ERR_NOT_INIT;
    FsysFrame f;
    fsys_FrameBegin(&f, FSYS_C_GETEMPENT, letter_arg(letter));
    int32_t r = fsys_LockByLetter(&f, letter);
    if (r == 0) r = fsys_RefuseRead(f.drive);
    if (r == 0) r = PrFILE_getempent(f.drive);
    fsys_FrameEnd(&f, r);
    return exit_trace(0x04, "Fsys_GetEmptyEntries", r);
}

namespace {

int32_t movie_hook(char letter, uint8_t code, const char* name, bool enter) {
    fsys_TraceIf(0x01, " %s - %c", name, letter);
    if (!ready()) return FSYS_ERR_NOT_INIT;
    FsysFrame f;
    fsys_FrameBegin(&f, code, letter_arg(letter));
    int32_t r = fsys_LockByLetter(&f, letter);
    if (r == 0) {
        int32_t (*hook)(FsysDrive*) = enter ? f.drive->h_enter_movie : f.drive->h_exit_movie;
        r = hook ? hook(f.drive) : FSYS_ERR_NOT_SUPPORTED;
    }
    fsys_FrameEnd(&f, r);
    return exit_trace(0x04, name, r);
}

}  // namespace

int32_t Fsys_EnterMovieRec(char letter) { return movie_hook(letter, FSYS_C_ENTERMOVIEREC, "Fsys_EnterMovieRec", true); }
int32_t Fsys_ExitMovieRec(char letter) { return movie_hook(letter, FSYS_C_EXITMOVIEREC, "Fsys_ExitMovieRec", false); }
