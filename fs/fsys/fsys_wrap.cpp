// The kit wrapper layer: every kit call on files, directories and labels, with the
// deferred mount, the drive's kit context, the latched device error, one error table per
// wrapper, the error records and the "[PF] " traces.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "fs/fsys/fsys_dep.h"
#include "fs/mediamount/mediamount.h"

namespace {

struct ErrRow {
    int32_t kit;
    int32_t result;
};

constexpr int32_t G = FSYS_ERR_GENERAL;
const ErrRow kTblFopen[] = {{2, FSYS_ERR_NOT_FOUND}, {8, FSYS_ERR_KIT_IO}, {13, FSYS_ERR_DENIED}, {17, FSYS_ERR_EXISTS},
                            {21, FSYS_ERR_PATH}, {22, FSYS_ERR_NOT_FOUND}, {23, FSYS_ERR_NO_FILE}, {24, FSYS_ERR_NO_FILE},
                            {28, FSYS_ERR_FULL}, {0, G}};
const ErrRow kTblCreate[] = {{2, FSYS_ERR_NOT_FOUND}, {8, FSYS_ERR_KIT_IO}, {13, FSYS_ERR_DENIED}, {17, FSYS_ERR_EXISTS},
                             {21, FSYS_ERR_PATH}, {22, FSYS_ERR_PARAM}, {23, FSYS_ERR_NO_FILE}, {24, FSYS_ERR_NO_FILE},
                             {28, FSYS_ERR_FULL}, {0, G}};
const ErrRow kTblIo[] = {{8, FSYS_ERR_KIT_IO}, {0, G}};
const ErrRow kTblWrite[] = {{8, FSYS_ERR_KIT_IO}, {28, FSYS_ERR_FULL}, {0, G}};
const ErrRow kTblSeek[] = {{22, FSYS_ERR_PARAM}, {27, FSYS_ERR_SEEK}, {0, G}};
const ErrRow kTblNone[] = {{0, G}};
const ErrRow kTblFind[] = {{2, 2}, {8, FSYS_ERR_KIT_IO}, {22, 2}, {0, G}};
const ErrRow kTblExec[] = {{2, FSYS_ERR_NOT_FOUND}, {8, FSYS_ERR_KIT_IO}, {13, FSYS_ERR_DENIED}, {0, G}};
const ErrRow kTblRemove[] = {{2, FSYS_ERR_NOT_FOUND}, {8, FSYS_ERR_KIT_IO}, {13, FSYS_ERR_DENIED}, {17, FSYS_ERR_EXISTS},
                             {21, FSYS_ERR_PATH}, {22, FSYS_ERR_PARAM}, {28, FSYS_ERR_FULL}, {0, G}};
const ErrRow kTblRename[] = {{2, FSYS_ERR_NOT_FOUND}, {8, FSYS_ERR_KIT_IO}, {13, FSYS_ERR_DENIED}, {17, FSYS_ERR_EXISTS},
                             {22, FSYS_ERR_PARAM}, {28, FSYS_ERR_FULL}, {0, G}};
const ErrRow kTblMkdir[] = {{2, FSYS_ERR_NOT_FOUND}, {17, FSYS_ERR_EXISTS}, {8, FSYS_ERR_KIT_IO}, {22, FSYS_ERR_PARAM},
                            {23, FSYS_ERR_NO_FILE}, {24, FSYS_ERR_NO_FILE}, {28, FSYS_ERR_FULL}, {0, G}};
const ErrRow kTblRmdir[] = {{2, FSYS_ERR_NOT_FOUND}, {8, FSYS_ERR_KIT_IO}, {13, FSYS_ERR_DENIED}, {22, FSYS_ERR_PARAM}, {0, G}};
const ErrRow kTblFstat[] = {{2, FSYS_ERR_NOT_FOUND}, {8, FSYS_ERR_KIT_IO}, {22, FSYS_ERR_NOT_FOUND}, {0, G}};
const ErrRow kTblExtStat[] = {{2, FSYS_ERR_NOT_FOUND}, {8, FSYS_ERR_KIT_IO}, {0, G}};
const ErrRow kTblChmod[] = {{2, FSYS_ERR_NOT_FOUND}, {8, FSYS_ERR_KIT_IO}, {0, G}};
const ErrRow kTblGetvol[] = {{2, FSYS_ERR_NOT_FOUND}, {8, FSYS_ERR_KIT_IO}, {0, G}};
const ErrRow kTblDivide[] = {{2, FSYS_ERR_NOT_FOUND}, {8, FSYS_ERR_KIT_IO}, {13, FSYS_ERR_DENIED}, {17, FSYS_ERR_EXISTS},
                             {21, FSYS_ERR_PATH}, {22, FSYS_ERR_PARAM}, {28, FSYS_ERR_FULL}, {0, G}};

int32_t map_error(const ErrRow* t, int32_t e) {
    for (; t->kit != 0; ++t)
        if (t->kit == e) return t->result;
    return t->result;
}

// Steps 1-4 of the frame before the kit call. Answers 0 to go on, else the result.
int32_t begin(FsysDrive* d, const char* name) {
    fsys_KitTrace("IN :PrFILE_%s\n", name);
    if (d->flags & FSYS_DRV_DEFERRED) {
        int32_t r = PrFILE_MountResume(d);
        if (r != 0) {
            fsys_KitTrace("OUT:PrFILE_%s grec result = %.8lX\n", name, static_cast<unsigned long>(uint32_t(r)));
            return r;
        }
        d->flags &= uint16_t(~FSYS_DRV_DEFERRED);
    }
    fsysDep_SetLockContext(&d->ctx);
    if (d->pending_error != 0) {
        int32_t r = d->pending_error;
        d->pending_error = 0;
        return r;
    }
    return 0;
}

// Steps 4-5 after the kit call.
int32_t after(FsysDrive* d, bool failed, int32_t kit_error, const ErrRow* table, uint8_t statement, const char* call) {
    if (d->pending_error != 0) {
        int32_t r = d->pending_error;
        d->pending_error = 0;
        return r;
    }
    if (!failed) return 0;
    int32_t r = map_error(table, kit_error);
    if (r == G || (g_fsysTrace & 0x10)) {
        if (call != nullptr) {
            fsys_TraceTag("[PF] ", "statement = %s\n", call);
            fsys_TraceTag("[PF] ", "errnum()  = %d\n", static_cast<int>(kit_error));
        }
    }
    if (r < 0 && !(statement == 159 && r == FSYS_ERR_NOT_FOUND)) fsysDep_KitErrorRecord(d, statement, kit_error);
    return r;
}

int32_t out(const char* name, int32_t r) {
    fsys_KitTrace("OUT:PrFILE_%s result = %.8lX\n", name, static_cast<unsigned long>(uint32_t(r)));
    return r;
}

void copy_path(char* dst, const char* src) {
    std::strncpy(dst, src, FSYS_PATH_COPY);
    dst[FSYS_PATH_COPY] = '\0';
}

uint16_t ff_zero(uint16_t v) { return v == 0xFFFF ? 0 : v; }

void stamps_to_times(const PF_STAMPS& s, FsysFileTimes* t, bool convert) {
    const uint16_t v[11] = {s.create_date, s.create_time, s.modify_date, s.modify_time, s.access_date, s.create_utc,
                            s.create_10ms, s.modify_utc, s.modify_10ms, s.access_utc, s.access_time};
    static const bool is_offset[11] = {false, false, false, false, false, true, false, true, false, true, false};
    for (int i = 0; i < 11; ++i) t->v[i] = convert && !is_offset[i] ? ff_zero(v[i]) : v[i];
}

void fill_find(FsysFind* find) {
    const PF_DIR_ENT& e = find->dta.ent;
    const char* name = e.short_name[0] ? e.short_name : find->dta.lfn;
    std::strncpy(find->name, name, sizeof find->name - 1);
    find->name[sizeof find->name - 1] = '\0';
    find->size = e.size;
    find->attr = e.attr;
    stamps_to_times(e.stamps, &find->times, true);
    fsys_KitTrace("attr = %.2x Short=\"%s\", LFN=\"%s\"\n", e.attr, e.short_name, find->dta.lfn);
}

// Entries whose names the path rules refuse are not handed out: a caller could not name
// them, and a stand-in character ('#' for a byte the code set cannot show) must never be
// used to reach another entry.
bool usable_entry(const FsysFind* find) {
    const PF_DIR_ENT& e = find->dta.ent;
    if (e.attr & ATTR_VOLUME) return true;
    const char* name = e.short_name[0] ? e.short_name : find->dta.lfn;
    return fsys_NameIsValid(name) && std::strchr(name, '#') == nullptr;
}

void trace_hint(const FsysDrive* d) {
    if (!(g_fsysTrace & 0x10) || d->vol == nullptr) return;
    fsys_KitTrace("  # last_dir.hint.chain_index = %08X\n", d->vol->last_dir.hint.chain_index);
    fsys_KitTrace("  # last_dir.hint.cluster     = %08X\n", d->vol->last_dir.hint.cluster);
    fsys_KitTrace("  # last_dir.ppos             = %08X\n", d->vol->last_dir.ppos);
}

uint8_t kit_attr(uint8_t attr) {
    if (attr == 0) return PF_ATTR_NORMAL;
    uint8_t a = attr & 0x3F;
    if (attr & 0x80) a |= ATTR_ALL;
    return a;
}

// Whether the find cache holds the node's file: by its path, or by its directory entry,
// for a search by pattern keeps the first file it found under the pattern's text.
bool cache_holds(const FsysDrive* d, const FsysFileNode* node) {
    if (d->find_path[0] == '\0') return false;
    if (std::strcmp(d->find_path, node->path) == 0) return true;
    const PF_SFD* sfd = node->file ? pf_file_sfd(node->file) : nullptr;
    const PF_ENT_LOC& found = d->find_dta.ent.loc;
    return sfd != nullptr && found.valid && sfd->ent.loc.valid && found.sector[0] == sfd->ent.loc.sector[0] &&
           found.offset == sfd->ent.loc.offset;
}

}  // namespace

void fsys_FindCacheInvalidate(FsysDrive* drive) { drive->find_path[0] = '\0'; }

int32_t PrFILE_fopen(FsysDrive* d, const char* path, const char* mode, FsysFileNode* node) {
    int32_t r = begin(d, "fopen");
    if (r != 0) return out("fopen", r);
    PF_FILE* file = nullptr;
    int32_t e = 0;
    if (d->find_path[0] != '\0' && std::strcmp(d->find_path, path) == 0) {
        fsys_KitTrace("### Use lastFindDTA ###\n");
        PF_DTA dta = d->find_dta;
        if (pf_fsexec(&dta, PF_FSEXEC_FOPEN, pf_open_mode_code(mode)) == 0) file = dta.p_file;
        else e = errnum();
        r = after(d, file == nullptr, e, kTblFopen, 137, "pf_fsexec(&dta, PF_FSEXEC_FOPEN, mode)");
    } else {
        file = pf_fopen(path, mode);
        if (file == nullptr) e = errnum();
        r = after(d, file == nullptr, e, kTblFopen, 1, "pf_fopen(pc_targetName, pcsMode)");
        trace_hint(d);
    }
    if (r == 0 && file != nullptr) {
        node->file = file;
        PF_STAT st{};
        if (pf2_fpstat(file, &st) != 0) {
            r = after(d, true, errnum(), kTblFopen, 145, "pf2_fpstat(pFileInfo->pFile, &stat)");
        } else {
            node->size_at_open = st.fstfz;
            copy_path(node->path, path);
            r = fsys_ClstTake(d, node);
        }
        if (r != 0) {
            pf_fclose(file);
            node->file = nullptr;
        }
    } else if (file != nullptr) {
        pf_fclose(file);
    }
    return out("fopen", r);
}

int32_t PrFILE_create(FsysDrive* d, const char* path, int32_t mode, FsysFileNode* node) {
    fsys_FindCacheInvalidate(d);
    int32_t r = begin(d, "create");
    if (r != 0) return out("create", r);
    PF_FILE* file = pf_create(path, mode);
    int32_t e = file == nullptr ? errnum() : 0;
    r = after(d, file == nullptr, e, kTblCreate, 129, "pf_create(pc_targetName, mode)");
    if (r != 0) {
        if (file != nullptr) pf_fclose(file);
        return out("create", r);
    }
    node->file = file;
    node->size_at_open = 0;
    copy_path(node->path, path);
    fsys_ClstTake(d, node);
    return out("create", 0);
}

int32_t PrFILE_fclose(FsysFileNode* node) {
    FsysDrive* d = node->drive;
    int32_t r = begin(d, "fclose");
    if (r != 0) {
        if (node->file) pf_fclose(node->file);
        node->file = nullptr;
        fsys_ClstRelease(d, node);
        return out("fclose", r);
    }
    // The close writes the file's entry (size, stamps): a search that found it has it as it was.
    if (cache_holds(d, node)) fsys_FindCacheInvalidate(d);
    if ((node->flags & FSYS_NODE_TIMES) && node->file != nullptr) {
        PF_SFD* sfd = pf_file_sfd(node->file);
        if (sfd != nullptr) {
            uint16_t* dst[11] = {&sfd->ent.stamps.create_date, &sfd->ent.stamps.create_time, &sfd->ent.stamps.modify_date,
                                 &sfd->ent.stamps.modify_time, &sfd->ent.stamps.access_date, &sfd->ent.stamps.create_utc,
                                 &sfd->ent.stamps.create_10ms, &sfd->ent.stamps.modify_utc, &sfd->ent.stamps.modify_10ms,
                                 &sfd->ent.stamps.access_utc, &sfd->ent.stamps.access_time};
            for (int i = 0; i < 11; ++i)
                if (node->times.v[i] != 0xFFFF) *dst[i] = node->times.v[i];
            sfd->modified = 1;
            fsys_KitTrace("create UTC:%.4x Data:%.4x Time:%.4x Time10ms:%.4x\n", node->times.v[5], node->times.v[0],
                          node->times.v[1], node->times.v[6]);
            fsys_KitTrace("update UTC:%.4x Data:%.4x Time:%.4x Time10ms:%.4x\n", node->times.v[7], node->times.v[2],
                          node->times.v[3], node->times.v[8]);
            fsys_KitTrace("access UTC:%.4x Data:%.4x Time:%.4x\n", node->times.v[9], node->times.v[4],
                          node->times.v[10]);
        }
    }
    int32_t kr = node->file ? pf_fclose(node->file) : 0;
    int32_t e = kr != 0 ? errnum() : 0;
    node->file = nullptr;
    r = after(d, kr != 0, e, kTblIo, 131, "pf_fclose(p_file)");
    fsys_ClstRelease(d, node);
    return out("fclose", r);
}

int32_t PrFILE_fread(FsysFileNode* node, void* buffer, uint32_t size) {
    FsysDrive* d = node->drive;
    int32_t r = begin(d, "fread");
    if (r != 0) return out("fread", r);
    uint64_t pos = 0;
    if (pf_fgetpos(node->file, &pos) != 0) {
        r = after(d, true, errnum(), kTblNone, 204, "pf_fgetpos(pFileInfo->pFile, &pf_pos)");
        return out("fread", r);
    }
    uint32_t n = pf_fread(buffer, 1, size, node->file);
    bool failed = false;
    int32_t e = 0;
    if (n != size) {
        e = pf_ferror(node->file);
        failed = e != 0;
    }
    bool device_error = d->pending_error != 0;
    if (!failed && !device_error) return out("fread", int32_t(n));
    r = after(d, failed, e, kTblIo, 132, nullptr);
    if (failed && (g_fsysTrace & 0x10))
        fsys_KitTrace("fread error: offset=%016llX, readSize=%08X, ret=%08X\n", static_cast<unsigned long long>(pos),
                      size, n);
    RecoverySeekPoint(node, int64_t(pos));
    return out("fread", r);
}

int32_t PrFILE_fwrite(FsysFileNode* node, const void* data, uint32_t size, int flush) {
    FsysDrive* d = node->drive;
    if (cache_holds(d, node)) fsys_FindCacheInvalidate(d);
    int32_t r = begin(d, "fwrite");
    if (r != 0) return out("fwrite", r);
    uint32_t n = pf_fwrite(data, 1, size, node->file);
    int32_t e = n != size ? pf_ferror(node->file) : 0;
    r = after(d, n != size, e, kTblWrite, 133, nullptr);
    if (r == 0 && flush) {
        fsys_KitTrace("pf_fsync start\n");
        int32_t fr = pf_fsync(node->file);
        fsys_KitTrace("pf_fsync end\n");
        r = after(d, fr != 0, fr != 0 ? errnum() : 0, kTblWrite, 165, "pf_fsync(pFileInfo->pFile)");
    }
    return out("fwrite", r == 0 ? int32_t(n) : r);
}

int32_t PrFILE_fseek(FsysDrive* d, FsysFileNode* node, int64_t offset, int32_t origin) {
    int32_t r = begin(d, "fseek");
    if (r != 0) return out("fseek", r);
    int32_t kr = pf_fseek(node->file, offset, origin);
    r = after(d, kr != 0, kr != 0 ? errnum() : 0, kTblSeek, 134, "pf_fseek(pFileInfo->pFile, offset, origin)");
    if (r != 0)
        fsys_KitTrace("fseek error: offset = %016llx, orgin = %d, fileSizeWhenOpen = %016llx\n",
                      static_cast<unsigned long long>(offset), int(origin),
                      static_cast<unsigned long long>(node->size_at_open));
    return out("fseek", r);
}

int32_t PrFILE_fgetpos(FsysDrive* d, FsysFileNode* node, int64_t* pos_out) {
    int32_t r = begin(d, "fgetpos");
    if (r != 0) return out("fgetpos", r);
    uint64_t pos = 0;
    int32_t kr = pf_fgetpos(node->file, &pos);
    r = after(d, kr != 0, kr != 0 ? errnum() : 0, kTblNone, 204, "pf_fgetpos(pFileInfo->pFile, &pf_pos)");
    if (r == 0) *pos_out = int64_t(pos);
    return out("fgetpos", r);
}

int32_t PrFILE_fsync(FsysDrive* d, FsysFileNode* node) {
    int32_t r = begin(d, "fsync");
    if (r != 0) return out("fsync", r);
    int32_t kr = pf_fsync(node->file);
    return out("fsync", after(d, kr != 0, kr != 0 ? errnum() : 0, kTblIo, 165, "pf_fsync(pFileInfo->pFile)"));
}

int32_t PrFILE_fsfirst(FsysDrive* d, const char* pattern, uint8_t attr, FsysFind* find) {
    std::memset(static_cast<void*>(find), 0, sizeof *find);
    find->drive = d;
    find->mount_count = d->mount_count;
    int32_t r = begin(d, "fsfirst");
    if (r != 0) return out("fsfirst", r);
    if (d->find_path[0] != '\0' && d->find_attr == attr && std::strcmp(d->find_path, pattern) == 0) {
        fsys_KitTrace("### Use lastFindDTA ###\n");
        find->dta = d->find_dta;
        fill_find(find);
        return out("fsfirst", 0);
    }
    fsys_FindCacheInvalidate(d);
    if (d->vol && d->vol->last_dir.ppos % FSYS_SECTOR != 0) {
        uint32_t was = d->vol->last_dir.ppos;
        d->vol->last_dir.ppos = was / FSYS_SECTOR * FSYS_SECTOR;
        fsys_KitTrace("### last_dir.ppos             = %08X -> %08X\n", was, d->vol->last_dir.ppos);
    }
    int32_t kr = pf_fsfirst(pattern, kit_attr(attr), &find->dta);
    while (kr == 0 && !usable_entry(find)) kr = pf_fsnext(&find->dta);
    r = after(d, kr != 0, kr != 0 ? errnum() : 0, kTblFind, 135, "pf_fsfirst(pc_targetName, pf2_attr, p_dta)");
    if (r == 0) {
        copy_path(d->find_path, pattern);
        d->find_attr = attr;
        d->find_dta = find->dta;
        fill_find(find);
        trace_hint(d);
    }
    return out("fsfirst", r);
}

int32_t PrFILE_fsnext(FsysDrive* d, FsysFind* find) {
    fsys_FindCacheInvalidate(d);
    int32_t r = begin(d, "fsnext");
    if (r != 0) return out("fsnext", r);
    int32_t kr = pf_fsnext(&find->dta);
    while (kr == 0 && !usable_entry(find)) kr = pf_fsnext(&find->dta);
    r = after(d, kr != 0, kr != 0 ? errnum() : 0, kTblFind, 136, "pf_fsnext(p_dta)");
    if (r == 0) fill_find(find);
    return out("fsnext", r);
}

namespace {

int32_t exec(FsysDrive* d, FsysFind* find, int32_t type, int32_t param, const char* name, const char* call) {
    fsys_FindCacheInvalidate(d);
    int32_t r = begin(d, name);
    if (r != 0) return out(name, r);
    int32_t kr = pf_fsexec(&find->dta, type, param);
    return out(name, after(d, kr != 0, kr != 0 ? errnum() : 0, kTblExec, 137, call));
}

}  // namespace

int32_t PrFILE_fsexec_remove(FsysDrive* d, FsysFind* find) {
    return exec(d, find, PF_FSEXEC_REMOVE, 0, "fsexec_remove", "pf_fsexec(p_dta, PF_FSEXEC_REMOVE, 0)");
}

int32_t PrFILE_fsexec_chmod(FsysDrive* d, FsysFind* find, uint8_t attr) {
    return exec(d, find, PF_FSEXEC_CHGMOD, attr, "fsexec_chmod", "pf_fsexec(p_dta, PF_FSEXEC_CHGMOD, attrib)");
}

int32_t PrFILE_fsexec_chdmod(FsysDrive* d, FsysFind* find, uint8_t attr) {
    return exec(d, find, PF_FSEXEC_CHGMOD, attr, "fsexec_chdmod", "pf_fsexec(p_dta, PF_FSEXEC_CHGMOD, attrib)");
}

int32_t PrFILE_fsexec_flash(FsysDrive* d) {
    int32_t r = begin(d, "fsexec_flash");
    if (r != 0) return out("fsexec_flash", r);
    int32_t kr = pf_sync(d->kit_letter, PF_NINVALIDATE);
    return out("fsexec_flash", after(d, kr != 0, kr != 0 ? errnum() : 0, kTblIo, 164,
                                     "pf_sync(pDriveInfo->pf2_drvTbl.drive, PF_NINVALIDATE)"));
}

int32_t PrFILE_remove(FsysDrive* d, const char* path) {
    int32_t r = begin(d, "remove");
    if (r != 0) {
        fsys_FindCacheInvalidate(d);
        return out("remove", r);
    }
    if (d->find_path[0] != '\0' && std::strcmp(d->find_path, path) == 0) {
        PF_DTA dta = d->find_dta;
        int32_t kr = pf_fsexec(&dta, PF_FSEXEC_REMOVE, 0);
        r = after(d, kr != 0, kr != 0 ? errnum() : 0, kTblRemove, 137, "pf_fsexec(&dta, PF_FSEXEC_REMOVE, 0)");
    } else {
        int32_t kr = pf_remove(path);
        r = after(d, kr != 0, kr != 0 ? errnum() : 0, kTblRemove, 138, "pf_remove(pc_targetName)");
    }
    fsys_FindCacheInvalidate(d);
    return out("remove", r);
}

namespace {

int32_t simple(FsysDrive* d, const char* name, int32_t (*call)(const char*), const char* path, const ErrRow* table,
               uint8_t statement, const char* text) {
    fsys_FindCacheInvalidate(d);
    int32_t r = begin(d, name);
    if (r != 0) return out(name, r);
    int32_t kr = call(path);
    return out(name, after(d, kr != 0, kr != 0 ? errnum() : 0, table, statement, text));
}

}  // namespace

int32_t PrFILE_rename(FsysDrive* d, const char* path, const char* new_name) {
    fsys_FindCacheInvalidate(d);
    int32_t r = begin(d, "rename");
    if (r != 0) return out("rename", r);
    int32_t kr = pf_rename(path, new_name);
    return out("rename", after(d, kr != 0, kr != 0 ? errnum() : 0, kTblRename, 139, "pf_rename(pcsSrcePath, pcsDestName)"));
}

int32_t PrFILE_move(FsysDrive* d, const char* path, const char* destination) {
    fsys_FindCacheInvalidate(d);
    int32_t r = begin(d, "move");
    if (r != 0) return out("move", r);
    int32_t kr = pf_move(path, destination);
    return out("move", after(d, kr != 0, kr != 0 ? errnum() : 0, kTblRename, 140, "pf_move(pcsSrcePath, pcsDestPath)"));
}

int32_t PrFILE_mkdir(FsysDrive* d, const char* path) {
    return simple(d, "mkdir", pf_mkdir, path, kTblMkdir, 141, "pf_mkdir(pc_targetName)");
}

int32_t PrFILE_rmdir(FsysDrive* d, const char* path) {
    return simple(d, "rmdir", pf_rmdir, path, kTblRmdir, 142, "pf_rmdir(pc_targetName)");
}

int32_t PrFILE_deletedir(FsysDrive* d, const char* path) {
    return simple(d, "deletedir", pf_deletedir, path, kTblRename, 196, "pf_deletedir(pc_targetName)");
}

int32_t PrFILE_fstat(FsysDrive* d, const char* path, FsysStat* st_out) {
    int32_t r = begin(d, "fstat");
    if (r != 0) return out("fstat", r);
    PF_STAT st{};
    FsysFileNode* open = nullptr;
    for (FsysFileNode* n = d->open_list; n; n = n->next)
        if (n->file != nullptr && std::strcmp(n->path, path) == 0) {
            open = n;
            break;
        }
    int32_t kr;
    if (open != nullptr) {
        kr = pf2_fpstat(open->file, &st);
        r = after(d, kr != 0, kr != 0 ? errnum() : 0, kTblFstat, 145, "pf2_fpstat(p_fileInfoCursor->pFile, &stat)");
    } else {
        kr = pf_fstat(path, &st);
        r = after(d, kr != 0, kr != 0 ? errnum() : 0, kTblFstat, 144, "pf_fstat(pc_targetName, &stat)");
    }
    if (r == 0) {
        st_out->size = st.fstfz;
        stamps_to_times(st.stamps, &st_out->times, true);
        st_out->attr = st.fstat;
    }
    return out("fstat", r);
}

int32_t PrFILE_extfstat(FsysDrive* d, const char* path, FsysExtStat* st_out) {
    int32_t r = begin(d, "extfstat");
    if (r != 0) return out("extfstat", r);
    PF_STAT st{};
    int32_t kr = pf_fstat(path, &st);
    r = after(d, kr != 0, kr != 0 ? errnum() : 0, kTblExtStat, 144, "pf_fstat(psFileName, &stat)");
    if (r == 0) {
        st_out->size = uint32_t(st.fstfz);
        st_out->create_date = st.stamps.create_date;
        st_out->create_time = st.stamps.create_time;
        st_out->update_date = st.stamps.modify_date;
        st_out->update_time = st.stamps.modify_time;
        st_out->access_date = st.stamps.access_date;
        st_out->attr = st.fstat;
        st_out->zero = 0;
    }
    return out("extfstat", r);
}

int32_t PrFILE_chmod(FsysDrive* d, const char* path, uint8_t attr) {
    int32_t r = begin(d, "chmod");
    if (r == 0) {
        if (d->find_path[0] != '\0' && std::strcmp(d->find_path, path) == 0) {
            PF_DTA dta = d->find_dta;
            int32_t kr = pf_fsexec(&dta, PF_FSEXEC_CHGMOD, attr);
            r = after(d, kr != 0, kr != 0 ? errnum() : 0, kTblChmod, 137, "pf_fsexec(&dta, PF_FSEXEC_CHGMOD, attrib)");
        } else {
            PF_STAT st{};
            int32_t kr = pf_fstat(path, &st);
            r = after(d, kr != 0, kr != 0 ? errnum() : 0, kTblChmod, 144, "pf_fstat(pc_targetName, &stat)");
            if (r == 0) {
                bool dir = (st.fstat & ATTR_DIR) != 0;
                kr = dir ? pf_chdmod(path, attr) : pf_chmod(path, attr);
                r = after(d, kr != 0, kr != 0 ? errnum() : 0, kTblChmod, dir ? 147 : 146,
                          dir ? "pf_chdmod(pc_targetName, attrib)" : "pf_chmod(pc_targetName, attrib)");
            }
        }
    }
    fsys_FindCacheInvalidate(d);
    return out("chmod", r);
}

int32_t PrFILE_setvol(FsysDrive* d, const char* label) {
    fsys_FindCacheInvalidate(d);
    int32_t r = begin(d, "setvol");
    if (r != 0) return out("setvol", r);
    int32_t kr;
    if (label == nullptr || label[0] == '\0') {
        kr = pf_rmvvol(d->kit_letter);
        r = after(d, kr != 0, kr != 0 ? errnum() : 0, kTblWrite, 160, "pf_rmvvol( pDriveInfo->pf2_drvTbl.drive )");
    } else {
        kr = pf_setvol(d->kit_letter, label);
        r = after(d, kr != 0, kr != 0 ? errnum() : 0, kTblWrite, 158, "pf_setvol(pDriveInfo->pf2_drvTbl.drive, pcsVolumeLabel)");
    }
    return out("setvol", r);
}

int32_t PrFILE_getvol(FsysDrive* d, char* label) {
    int32_t r = begin(d, "getvol");
    if (r != 0) return out("getvol", r);
    PF_VOLTAB vt{};
    int32_t kr = pf_getvol(d->kit_letter, &vt);
    r = after(d, kr != 0, kr != 0 ? errnum() : 0, kTblGetvol, 159, "pf_getvol(pDriveInfo->pf2_drvTbl.drive, &vol_tab)");
    if (r == FSYS_ERR_NOT_FOUND) {
        label[0] = '\0';
        return out("getvol", 0);
    }
    if (r == 0) {
        size_t n = 0;
        while (n < 23 && vt.v_name[n] != '\0') {
            label[n] = vt.v_name[n];
            ++n;
        }
        while (n > 0 && label[n - 1] == ' ') --n;
        label[n] = '\0';
    }
    return out("getvol", r);
}

int32_t PrFILE_getempent(FsysDrive* d) {
    if ((d->flags & FSYS_DRV_DEFERRED) && (d->fs_type == PF_FMT_FAT32 || d->fs_type == PF_FMT_EXFAT)) return 4096;
    int32_t r = begin(d, "getempent");
    if (r != 0) return out("getempent", r);
    PF_DEV_INF inf{};
    int32_t kr = pf_getdev(d->kit_letter, &inf);
    r = after(d, kr != 0, kr != 0 ? errnum() : 0, kTblIo, 157, "pf_getdev(pDriveInfo->pf2_drvTbl.drive, &dev_inf)");
    if (r != 0) return out("getempent", r);
    if (inf.fsttype == PF_FMT_FAT32 || inf.fsttype == PF_FMT_EXFAT) return out("getempent", 4096);
    uint32_t count = 0;
    kr = pf_dgetempent(d->kit_letter, &count);
    r = after(d, kr != 0, kr != 0 ? errnum() : 0, kTblIo, 211, "pf_dgetempent(pDriveInfo->pf2_drvTbl.drive, &count)");
    return out("getempent", r == 0 ? int32_t(count) : r);
}

int32_t PrFILE_fdivide(FsysDrive* d, const char* source, uint64_t offset, const char* first, const char* second,
                       uint64_t lower_bound) {
    fsys_FindCacheInvalidate(d);
    if (offset < lower_bound) return FSYS_ERR_PARAM;
    int32_t r = begin(d, "fdivide");
    if (r != 0) return out("fdivide", r);
    PF_DEV_INF inf{};
    int32_t kr = pf_getdev(d->kit_letter, &inf);
    r = after(d, kr != 0, kr != 0 ? errnum() : 0, kTblDivide, 157, "pf_getdev(pDriveInfo->pf2_drvTbl.drive, &dev_inf)");
    if (r != 0) return out("fdivide", r);
    uint64_t cluster = uint64_t(inf.bps) * inf.spc;
    if (cluster == 0 || offset % cluster != 0 || offset / cluster > 0xFFFFFFFFull) return out("fdivide", FSYS_ERR_PARAM);
    PF_FDIVIDE req{source, uint32_t(offset / cluster), first, second, lower_bound};
    kr = pf_fdivide(&req);
    return out("fdivide", after(d, kr != 0, kr != 0 ? errnum() : 0, kTblDivide, 175, "pf_fdivide(&fdivide)"));
}
