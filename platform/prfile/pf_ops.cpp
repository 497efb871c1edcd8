// Namespace and volume operations: status, searches and actions on found entries, remove,
// rename, move, directories, attributes, labels, free root entries and file division.
// Every changing call writes its FAT and directory sectors before it returns.
#include <cstring>

#include "platform/prfile/pf_internal.h"
#include "platform/sys/sys.h"

namespace {

// The position in this list is the mode code: pf_open_mode_code answers it and pf_fsexec takes it
// as `param`, so "r" is 0 and "ca+" is 6. Reordering the list changes what callers' stored codes
// mean.
constexpr const char* kModes[] = {"r", "r+", "w+", "a+", "cr+", "cw+", "ca+"};
// Levels pf_deletedir can hold at once, the directory named in the call included.
constexpr int kMaxDepth = 64;

// What resolve learned about a path. The components in `path` point into the caller's text, so
// that text must outlive the Target.
struct Target {
    PF_PATH path;
    PF_DIR_REF dir;   // the directory that holds the entry
    PF_DIR_ENT ent;
    // The path names the root, which has no entry of its own: `dir` is then the root itself and
    // `ent` stays zeroed.
    bool is_root;
    bool parent_found;   // the directory that would hold the entry exists
};

// Resolves a path to its entry: PF_ERR_ENOENT when it is missing, with t->parent_found set
// when only the last component is.
int32_t resolve(const char* text, Target* t, bool allow_root = false) {
    // Clearing first makes parent_found and is_root false on each early return, so a caller may
    // test them after a failure too.
    memset(t, 0, sizeof *t);
    int32_t rc = pf_parse_path(text, &t->path);
    if (rc != 0) return rc;
    // A path without components is the root. Calls that need an entry to work on leave allow_root
    // false and get PF_ERR_EINVAL here.
    if (t->path.count == 0) {
        if (!allow_root) return PF_ERR_EINVAL;
        t->is_root = true;
        pf_root_ref(t->path.vol, &t->dir);
        return 0;
    }
    const char* name = t->path.comps[t->path.count - 1];
    uint32_t len = t->path.lens[t->path.count - 1];
    if (pf_has_wildcard(name, len)) return PF_ERR_EINVAL;
    rc = pf_walk_parent(&t->path, &t->dir);
    if (rc != 0) return rc;
    // From here on PF_ERR_ENOENT can mean just the last component, which is how pf_mkdir tells a
    // name it may create from a path whose parent is missing.
    t->parent_found = true;
    return pf_dir_lookup(t->path.vol, &t->dir, name, len, &t->ent);
}

// The entry is still what a search found (the directory may have changed since); *ent
// takes the entry's present attribute, size and stamps.
int32_t still_there(PF_VOLUME* vol, PF_DIR_ENT* ent, const PF_DIR_REF* dir) {
    // A copy, because the read moves the index on while ent->index is still needed for the
    // comparison below.
    uint32_t index = ent->index;
    PF_DIR_ENT now;
    int32_t rc = pf_dir_read(vol, dir, &index, &now);
    if (rc == PF_ERR_ENOENT) return PF_ERR_ENOENT;
    if (rc != 0) return rc;
    // If the slot was emptied, the read runs on to a later entry and the index differs; if it was
    // reused, the cluster or the name gives it away. Attribute, size and stamps are left out of
    // the test, since they may change while the entry stays the same one.
    if (now.index != ent->index || now.first_cluster != ent->first_cluster ||
        now.long_len != ent->long_len || strcmp(now.short_name, ent->short_name) != 0)
        return PF_ERR_ENOENT;
    *ent = now;
    return 0;
}

// Last step of a namespace change: writes the cached pages back so that the change is on the
// medium before the call returns. An earlier failure in `rc` is passed on as it is, with no flush;
// a failed flush turns success into PF_ERR_EIO.
int32_t namespace_done(PF_VOLUME* vol, int32_t rc) {
    if (rc == 0 && pf_cache_flush(vol) != 0) rc = PF_ERR_EIO;
    return rc;
}

// Decides whether an entry with attributes `have` is shown to a search for `want`. Hidden and
// system are vetoes first: an entry with both needs both in `want`. A hidden or system file that
// passes them needs no further bit, so `want` = ATTR_HIDDEN shows hidden files but no plain ones.
// Labels are decided by ATTR_VOLUME alone, directories also need ATTR_DIR, and `want` = 0 shows
// nothing.
bool attr_matches(uint8_t want, uint8_t have) {
    if (have & ATTR_VOLUME) return (want & ATTR_VOLUME) != 0;
    if ((have & ATTR_HIDDEN) && !(want & ATTR_HIDDEN)) return false;
    if ((have & ATTR_SYSTEM) && !(want & ATTR_SYSTEM)) return false;
    if (have & ATTR_DIR) return (want & ATTR_DIR) != 0;
    if (have & (ATTR_HIDDEN | ATTR_SYSTEM)) return true;
    return (want & (PF_ATTR_NORMAL | ATTR_RDONLY | ATTR_ARCH)) != 0;
}

// Removes a file or an (empty) directory entry and then frees its clusters. The chain is
// walked first: one that cannot be freed whole (a loop, a free, bad or outside link) fails
// the removal before the entry is touched.
int32_t remove_entry(PF_VOLUME* vol, const PF_DIR_ENT* ent) {
    uint32_t count, last;
    // A file without clusters has first cluster 0 and no chain to check.
    if (ent->first_cluster &&
        pf_chain_check(vol, ent->first_cluster, ent->no_fat_chain, ent->size, &count, &last) != 0)
        return PF_ERR_EIO;
    // The deletion reaches the medium before a cluster is freed. A power cut in between leaves
    // clusters no entry owns, which the mount's check frees; the other order could leave an entry
    // pointing at clusters already given to another file.
    if (pf_dir_delete_entry(vol, ent) != 0 || pf_cache_flush(vol) != 0) return PF_ERR_EIO;
    if (pf_free_chain(vol, ent->first_cluster, ent->no_fat_chain, ent->size,
                      pf_entry_clusters(vol, ent)) != 0)
        return PF_ERR_EIO;
    return pf_cache_flush(vol) != 0 ? PF_ERR_EIO : 0;
}

// The checks a single removal needs before remove_entry. The first one that fails picks the error:
// a directory is PF_ERR_EISDIR, a label counts as not there, and a read-only file, an open file or
// a protected volume is PF_ERR_EACCES.
int32_t remove_file(PF_VOLUME* vol, const PF_DIR_ENT* ent) {
    if (ent->attr & ATTR_DIR) return PF_ERR_EISDIR;
    if (ent->attr & ATTR_VOLUME) return PF_ERR_ENOENT;
    if (ent->attr & ATTR_RDONLY) return PF_ERR_EACCES;
    // An open file's descriptor still refers to the entry and its clusters, which could pass to
    // another file once freed.
    if (pf_find_open(vol, ent)) return PF_ERR_EACCES;
    if (vol->write_protected) return PF_ERR_EACCES;
    return remove_entry(vol, ent);
}

// Sets the four changeable attribute bits of an entry. `dir_wanted` says which kind the caller
// means: a directory given to pf_chmod is PF_ERR_EISDIR, a file given to pf_chdmod is
// PF_ERR_EINVAL.
int32_t change_attr(PF_VOLUME* vol, PF_DIR_ENT* ent, uint8_t attr, bool dir_wanted) {
    if (ent->attr & ATTR_VOLUME) return PF_ERR_ENOENT;
    if (dir_wanted != ((ent->attr & ATTR_DIR) != 0)) return dir_wanted ? PF_ERR_EINVAL : PF_ERR_EISDIR;
    if (vol->write_protected) return PF_ERR_EACCES;
    // The kind bits come from the entry and not from the caller, so a file cannot be turned into a
    // directory. A directory with ATTR_ARCH given ATTR_RDONLY ends as ATTR_DIR | ATTR_RDONLY.
    uint8_t keep = ATTR_DIR | ATTR_VOLUME;
    ent->attr = uint8_t((ent->attr & keep) | (attr & (ATTR_RDONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCH)));
    // An open file has its own copy of the entry, and pf_fstat answers from that copy, so the new
    // attribute must go there as well.
    PF_SFD* sfd = pf_find_open(vol, ent);
    if (sfd) sfd->ent.attr = ent->attr;
    if (pf_dir_write_entry(vol, ent) != 0) return PF_ERR_EIO;
    return namespace_done(vol, 0);
}

// Builds the "." (`which` 0) or ".." (`which` 1) entry that an exFAT directory does not store. The
// name ends in a zero from the memset, and long_len is 1 or 2 to match. The entry has no slot on
// the medium, which is_dot tells the code that would look one up.
void fill_dot(PF_DTA* dta, int which) {
    PF_DIR_ENT& e = dta->ent;
    memset(&e, 0, sizeof e);
    e.attr = ATTR_DIR;
    e.is_dot = 1;
    e.long_len = uint8_t(which + 1);
    e.long_name[0] = '.';
    if (which) e.long_name[1] = '.';
    e.stamps = PF_STAMPS{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // "." leads to the searched directory itself; the parent's cluster is not known here, so ".."
    // has 0.
    e.first_cluster = which ? 0 : dta->dir.first_cluster;
}

// Finds the next entry that passes the attribute and pattern filters, for pf_fsfirst and pf_fsnext
// alike. Its whole position is in the DTA: dots_done for the emulated dots, next_index for the
// stored entries. Each call resumes there, and the end of the directory comes back as
// PF_ERR_ENOENT from pf_dir_read.
int32_t search_next(PF_DTA* dta) {
    PF_VOLUME* vol = dta->vol;
    for (;;) {
        // On FAT the dots of a subdirectory are real entries that pf_dir_read returns, so just
        // exFAT needs them made up; a root has none on either.
        if (vol->fs_type == PF_FMT_EXFAT && !dta->dir.is_root && dta->dots_done < 2) {
            // The emulated dots of a directory that cannot be read are not shown either.
            if (dta->dots_done == 0) {
                int32_t rc = pf_dir_check(vol, &dta->dir);
                if (rc != 0) return rc;
            }
            // The count goes up before the filters run, so a dot that the pattern rejects is
            // passed over once and the loop moves on to the stored entries.
            fill_dot(dta, dta->dots_done++);
        } else {
            int32_t rc = pf_dir_read(vol, &dta->dir, &dta->next_index, &dta->ent);
            if (rc != 0) return rc;
        }
        if (!attr_matches(dta->attr, dta->ent.attr)) continue;
        if (!pf_match_pattern(vol, dta->pattern, &dta->ent)) continue;
        pf_ent_long_name(&dta->ent, dta->lfn, sizeof dta->lfn);
        // While a file is open its descriptor's size and stamps may be ahead of the directory
        // entry, so the search reports those. A dot has no descriptor to look for.
        PF_SFD* sfd = dta->ent.is_dot ? nullptr : pf_find_open(vol, &dta->ent);
        if (sfd) {
            dta->ent.size = sfd->ent.size;
            dta->ent.stamps = sfd->ent.stamps;
        }
        dta->found = 1;
        // A directory slot is 32 bytes, so the position is a byte offset: slot 5 gives 160.
        vol->last_dir.ppos = dta->ent.index * 32;
        return 0;
    }
}

// Whether a DTA still belongs to the present mount. A volume unmounted and mounted again has
// another mount_count, and the clusters and slot numbers kept in the DTA may then mean something
// else.
bool dta_ok(PF_DTA* dta) {
    return dta && dta->vol && dta->vol->mounted && dta->vol->mount_count == dta->mount_count;
}

// Copies a label into the 11-byte FAT form; false for a label FAT cannot store.
bool fat_label(const char* label, uint8_t out[11]) {
    size_t n = strlen(label);
    if (n == 0 || n > 11) return false;
    // Blanks fill the field behind a short label: "disk1" becomes "DISK1" and six blanks, with no
    // terminating zero.
    memset(out, ' ', 11);
    for (size_t i = 0; i < n; ++i) {
        uint8_t c = uint8_t(label[i]);
        // Lower-case ASCII is stored in upper case. Codes from 0x7F up, control codes and the
        // listed punctuation make the whole label invalid.
        if (c >= 'a' && c <= 'z') c = uint8_t(c - 32);
        if (c < 0x20 || c >= 0x7F || strchr("\"*+,./:;<=>?[\\]|", c)) return false;
        out[i] = c;
    }
    return true;
}


// Compares the first `count` components of two paths, ignoring ASCII case. With a longer path on
// one side this is a prefix test: "/A/B" and "/a/b/c" agree for `count` 2. Callers wanting the
// same whole path also compare the counts, and those here have made sure first that both paths are
// on one volume.
bool same_path(const PF_PATH& a, const PF_PATH& b, uint32_t count) {
    if (a.count < count || b.count < count) return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (a.lens[i] != b.lens[i]) return false;
        for (uint32_t k = 0; k < a.lens[i]; ++k) {
            char x = a.comps[i][k], y = b.comps[i][k];
            if (x >= 'a' && x <= 'z') x = char(x - 32);
            if (y >= 'a' && y <= 'z') y = char(y - 32);
            if (x != y) return false;
        }
    }
    return true;
}

// Gives an entry a new name within its directory.
int32_t rename_entry(PF_VOLUME* vol, PF_DIR_REF* dir, PF_DIR_ENT* ent, const char* name,
                     uint32_t len) {
    // pf_rename has tested this already, but pf_move comes here with an untested name.
    if (!pf_new_name_ok(vol, name, len)) return PF_ERR_EINVAL;
    if (vol->fs_type != PF_FMT_EXFAT) {
        // Long-name slots go first: a short entry alone is sound, an orphan long name is not.
        if (pf_dir_drop_lfn(vol, ent) != 0 || pf_cache_flush(vol) != 0) return PF_ERR_EIO;
        uint8_t raw[11];
        // The raw form has 8 name and 3 extension bytes filled with blanks. The loops below turn
        // it back into text: "READ    TXT" gives "READ.TXT". The longest result is 8 + 1 + 3
        // characters and the zero, the 13 bytes of `text`.
        pf_name_to_83(name, len, raw);
        char text[13];
        int n = 0;
        for (int i = 0; i < 8 && raw[i] != ' '; ++i) text[n++] = char(raw[i]);
        // Without an extension no dot is written: "README" stays "README".
        if (raw[8] != ' ') {
            text[n++] = '.';
            for (int i = 8; i < 11 && raw[i] != ' '; ++i) text[n++] = char(raw[i]);
        }
        text[n] = 0;
        strcpy(ent->short_name, text);
        ent->nt_flags = 0;
        if (pf_dir_write_entry(vol, ent) != 0) return PF_ERR_EIO;
        return namespace_done(vol, 0);
    }
    // The copy carries the clusters, size and stamps over to the new name, while *ent still
    // describes the old set that may have to be deleted.
    PF_DIR_ENT moved = *ent;
    uint16_t wname[PF_LFN_MAX + 1];
    // The result needs no test, since pf_new_name_ok has found each character in the code set.
    pf_name_utf16(name, len, wname);
    // An exFAT entry set is a file entry, a stream entry and one name entry for each 15 units,
    // rounded up: 15 units take 3 slots, 16 take 4.
    uint32_t slots = 2 + (len + 14) / 15;
    // A name that fits the slots the set already has is written in place, so the entry keeps its
    // position in the directory.
    if (slots <= ent->loc.slots) {
        memcpy(moved.long_name, wname, len * 2);
        moved.long_name[len] = 0;
        moved.long_len = uint8_t(len);
        if (pf_dir_write_entry(vol, &moved) != 0) return PF_ERR_EIO;
        return namespace_done(vol, 0);
    }
    // The set grows: room for it first (a full directory changes nothing), then the old
    // set goes before the new one is written (a power cut leaves lost clusters, never two
    // entries on one chain).
    uint32_t index;
    int32_t rc = pf_dir_reserve(vol, dir, name, len, &index);
    if (rc != 0) return rc;
    if (pf_dir_delete_entry(vol, ent) != 0 || pf_cache_flush(vol) != 0) return PF_ERR_EIO;
    rc = pf_dir_add_at(vol, dir, name, len, index, &moved);
    return namespace_done(vol, rc);
}

}  // namespace

// Answers the index of a mode string in kModes, or -1 for null and for a string that is not an
// exact match: "w+" is 2, "rb" is -1. pf_fsexec refuses -1 as a mode.
int32_t pf_open_mode_code(const char* mode) {
    for (int i = 0; i < int(sizeof kModes / sizeof kModes[0]); ++i)
        if (mode && strcmp(mode, kModes[i]) == 0) return i;
    return -1;
}

int32_t pf_fstat(const char* path, PF_STAT* stat) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    if (!stat) return pf_fail(PF_ERR_EINVAL);
    Target t;
    int32_t rc = resolve(path, &t, true);
    if (rc != 0) return pf_fail(rc);
    memset(stat, 0, sizeof *stat);
    // The root has no entry to take a size or stamps from: it reports size 0 and stamps with all
    // bits set, the value that also marks a stamp field FAT has no room for.
    if (t.is_root) {
        stat->fstat = ATTR_DIR;
        memset(&stat->stamps, 0xFF, sizeof stat->stamps);
        return 0;
    }
    // The descriptor of an open file has the newer size and stamps, so it goes before the entry
    // just read.
    PF_SFD* sfd = pf_find_open(t.path.vol, &t.ent);
    const PF_DIR_ENT& e = sfd ? sfd->ent : t.ent;
    // A directory reports 0 even on exFAT, where its entry does hold a size.
    stat->fstfz = (e.attr & ATTR_DIR) ? 0 : e.size;
    stat->fstat = e.attr;
    stat->stamps = e.stamps;
    return 0;
}

// Starts a search. The last path component is taken as the pattern and is not looked up, so
// wildcards are allowed here; the components before it must name an existing directory. The DTA
// keeps its own copy of the pattern, so the caller's text is not needed by later pf_fsnext calls.
int32_t pf_fsfirst(const char* pattern, uint8_t attr, PF_DTA* dta) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    if (!dta) return pf_fail(PF_ERR_EINVAL);
    // Also the start position: next_index, dots_done and found all begin at 0.
    memset(dta, 0, sizeof *dta);
    PF_PATH p;
    int32_t rc = pf_parse_path(pattern, &p);
    if (rc != 0) return pf_fail(rc);
    PF_VOLUME* vol = p.vol;
    if (p.count == 0) {
        pf_root_ref(vol, &dta->dir);
        strcpy(dta->pattern, "*");
    } else {
        rc = pf_walk_parent(&p, &dta->dir);
        if (rc != 0) return pf_fail(rc);
        memcpy(dta->pattern, p.comps[p.count - 1], p.lens[p.count - 1]);
        dta->pattern[p.lens[p.count - 1]] = 0;
    }
    // Set after the directory has been found, so a DTA whose path failed keeps a null volume and
    // pf_fsnext answers PF_ERR_EINVAL for it. One whose volume was unmounted or mounted anew gets
    // PF_ERR_EIO.
    dta->vol = vol;
    dta->mount_count = vol->mount_count;
    dta->attr = attr;
    rc = search_next(dta);
    if (rc != 0) return pf_fail(rc);
    return 0;
}

int32_t pf_fsnext(PF_DTA* dta) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    if (!dta_ok(dta)) return pf_fail(dta && dta->vol ? PF_ERR_EIO : PF_ERR_EINVAL);
    dta->vol->io_failed = 0;
    // Until another entry is found there is nothing for pf_fsexec to act on; without this it would
    // still take the previous match after the search has ended.
    dta->found = 0;
    int32_t rc = search_next(dta);
    return rc != 0 ? pf_fail(rc) : 0;
}

// Opens, removes or changes the attributes of the entry the last search step found, without
// resolving a path again.
int32_t pf_fsexec(PF_DTA* dta, int32_t type, int32_t param) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    PF_SETTLE settle;
    if (!dta_ok(dta)) return pf_fail(dta && dta->vol ? PF_ERR_EIO : PF_ERR_EINVAL);
    PF_VOLUME* vol = dta->vol;
    vol->io_failed = 0;
    if (!dta->found || dta->ent.is_dot) return pf_fail(PF_ERR_ENOENT);
    // Time may have passed since the search step, so the entry is read again. This also brings the
    // attributes up to date that remove_file and change_attr test.
    int32_t rc = still_there(vol, &dta->ent, &dta->dir);
    if (rc != 0) return pf_fail(rc);
    switch (type) {
    case PF_FSEXEC_FOPEN: {
        if (param < 0 || param >= int32_t(sizeof kModes / sizeof kModes[0]))
            return pf_fail(PF_ERR_EINVAL);
        PF_FILE* f = pf_open_entry(vol, &dta->ent, kModes[param]);
        // No pf_fail here: the error is left as pf_open_entry set it.
        if (!f) return PF_RET_ERR;
        dta->p_file = f;
        return 0;
    }
    case PF_FSEXEC_REMOVE:
        rc = remove_file(vol, &dta->ent);
        // A second action on the removed entry then answers PF_ERR_ENOENT. The search position is
        // untouched, so pf_fsnext can go on from here.
        if (rc == 0) dta->found = 0;
        break;
    case PF_FSEXEC_CHGMOD:
        // The kind is taken from the entry itself, so this action works on files and directories
        // alike, unlike pf_chmod and pf_chdmod.
        rc = change_attr(vol, &dta->ent, uint8_t(param), (dta->ent.attr & ATTR_DIR) != 0);
        break;
    default: rc = PF_ERR_EINVAL; break;
    }
    return rc != 0 ? pf_fail(rc) : 0;
}

int32_t pf_remove(const char* path) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    PF_SETTLE settle;
    Target t;
    int32_t rc = resolve(path, &t);
    if (rc == 0) rc = remove_file(t.path.vol, &t.ent);
    return rc != 0 ? pf_fail(rc) : 0;
}

int32_t pf_rename(const char* path, const char* new_name) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    PF_SETTLE settle;
    if (!new_name) return pf_fail(PF_ERR_EINVAL);
    Target t;
    int32_t rc = resolve(path, &t);
    if (rc != 0) return pf_fail(rc);
    PF_VOLUME* vol = t.path.vol;
    uint32_t len = uint32_t(strlen(new_name));
    // The new name is a bare name within the same directory: separators are refused along with
    // wildcards and the dot names.
    if (len == 0 || len > PF_LFN_MAX || strpbrk(new_name, "\\/:*?\"<>|") ||
        strcmp(new_name, ".") == 0 || strcmp(new_name, "..") == 0 ||
        !pf_new_name_ok(vol, new_name, len))
        return pf_fail(PF_ERR_EINVAL);
    if (vol->write_protected) return pf_fail(PF_ERR_EACCES);
    // A rename can move the entry to other slots, and an open descriptor's copy would go on
    // pointing at the old ones.
    if (pf_find_open(vol, &t.ent)) return pf_fail(PF_ERR_EACCES);
    PF_DIR_ENT other;
    rc = pf_dir_lookup(vol, &t.dir, new_name, len, &other);
    // Finding the entry itself is no clash: renaming "Readme" to "README" changes just the case.
    if (rc == 0 && other.index != t.ent.index) return pf_fail(PF_ERR_EEXIST);
    if (rc != 0 && rc != PF_ERR_ENOENT) return pf_fail(rc);
    rc = rename_entry(vol, &t.dir, &t.ent, new_name, len);
    return rc != 0 ? pf_fail(rc) : 0;
}

// Moves an entry by writing it into another directory; its clusters stay where they are, which is
// why both paths must be on one volume. Within one directory it comes down to a rename.
int32_t pf_move(const char* path, const char* new_path) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    PF_SETTLE settle;
    Target src;
    int32_t rc = resolve(path, &src);
    if (rc != 0) return pf_fail(rc);
    PF_VOLUME* vol = src.path.vol;
    PF_PATH dp;
    rc = pf_parse_path(new_path, &dp);
    if (rc != 0) return pf_fail(rc);
    if (dp.vol != vol || dp.count == 0) return pf_fail(PF_ERR_EINVAL);
    const char* name = dp.comps[dp.count - 1];
    uint32_t len = dp.lens[dp.count - 1];
    if (pf_has_wildcard(name, len)) return pf_fail(PF_ERR_EINVAL);
    // A directory cannot move into itself or below itself.
    if ((src.ent.attr & ATTR_DIR) && same_path(src.path, dp, src.path.count) &&
        dp.count > src.path.count)
        return pf_fail(PF_ERR_EINVAL);
    PF_DIR_REF ddir;
    rc = pf_walk_parent(&dp, &ddir);
    if (rc != 0) return pf_fail(rc);
    if (vol->write_protected) return pf_fail(PF_ERR_EACCES);
    if (pf_find_open(vol, &src.ent)) return pf_fail(PF_ERR_EACCES);
    PF_DIR_ENT other;
    rc = pf_dir_lookup(vol, &ddir, name, len, &other);
    // The fixed root of FAT12/16 is an area outside the clusters, so its flag is compared as well
    // as the first cluster.
    bool same_dir = ddir.first_cluster == src.dir.first_cluster &&
                    ddir.fixed_root == src.dir.fixed_root;
    // A slot index means something within one directory alone: slot 3 here and slot 3 there are
    // two entries, so the match counts as the source itself only when the directories are the
    // same.
    if (rc == 0 && !(same_dir && other.index == src.ent.index)) return pf_fail(PF_ERR_EEXIST);
    if (rc != 0 && rc != PF_ERR_ENOENT) return pf_fail(rc);
    if (same_dir) {
        rc = rename_entry(vol, &src.dir, &src.ent, name, len);
        return rc != 0 ? pf_fail(rc) : 0;
    }
    // Keeps the clusters, size, attributes and stamps that the new entry is written from once the
    // old one is gone.
    PF_DIR_ENT moved = src.ent;
    // Room in the target first (a full directory changes nothing), then the old entry goes
    // (a power cut then leaves lost clusters, never a cross-link).
    uint32_t index;
    rc = pf_dir_reserve(vol, &ddir, name, len, &index);
    if (rc != 0) return pf_fail(rc);
    if (pf_dir_delete_entry(vol, &src.ent) != 0 || pf_cache_flush(vol) != 0)
        return pf_fail(PF_ERR_EIO);
    // A moved directory's ".." names its new parent before the entry there lists it.
    if ((moved.attr & ATTR_DIR) &&
        (pf_fix_dotdot(vol, moved.first_cluster, ddir.fixed_root ? 0 : ddir.first_cluster) != 0 ||
         pf_cache_flush(vol) != 0))
        return pf_fail(PF_ERR_EIO);
    rc = pf_dir_add_at(vol, &ddir, name, len, index, &moved);
    rc = namespace_done(vol, rc);
    return rc != 0 ? pf_fail(rc) : 0;
}

int32_t pf_mkdir(const char* path) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    PF_SETTLE settle;
    Target t;
    int32_t rc = resolve(path, &t);
    if (rc == 0) return pf_fail(PF_ERR_EEXIST);
    // Creating goes on for one outcome alone: the last component is missing and its parent exists.
    // The root path arrives here as PF_ERR_EINVAL.
    if (rc != PF_ERR_ENOENT || !t.parent_found) return pf_fail(rc);
    PF_VOLUME* vol = t.path.vol;
    if (vol->write_protected) return pf_fail(PF_ERR_EACCES);
    const char* name = t.path.comps[t.path.count - 1];
    uint32_t len = t.path.lens[t.path.count - 1];
    // Room for the entry before the cluster: a full directory leaves no lost cluster.
    uint32_t index;
    rc = pf_dir_reserve(vol, &t.dir, name, len, &index);
    if (rc != 0) return pf_fail(rc);
    uint32_t cluster, got;
    // With 0 as the previous cluster this starts a new chain, one cluster long.
    rc = pf_alloc_run(vol, 0, 1, false, &cluster, &got);
    if (rc != 0) return pf_fail(rc);
    PF_DIR_ENT ent;
    memset(&ent, 0, sizeof ent);
    ent.attr = ATTR_DIR;
    ent.first_cluster = cluster;
    pf_new_stamps(vol, &ent.stamps);
    // exFAT records the allocated length as a directory's size; on FAT it stays 0.
    if (vol->fs_type == PF_FMT_EXFAT) ent.size = ent.valid_size = pf_cluster_bytes(vol);
    // The cluster gets its first contents before the entry that leads to it is added.
    rc = pf_dir_init_cluster(vol, cluster, t.dir.fixed_root ? 0 : t.dir.first_cluster, &ent);
    if (rc == 0) rc = pf_dir_add_at(vol, &t.dir, name, len, index, &ent);
    rc = namespace_done(vol, rc);
    return rc != 0 ? pf_fail(rc) : 0;
}

// Removes one empty directory; a directory with contents is PF_ERR_EACCES and a file is
// PF_ERR_EINVAL.
int32_t pf_rmdir(const char* path) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    PF_SETTLE settle;
    Target t;
    int32_t rc = resolve(path, &t);
    if (rc != 0) return pf_fail(rc);
    PF_VOLUME* vol = t.path.vol;
    if (!(t.ent.attr & ATTR_DIR)) return pf_fail(PF_ERR_EINVAL);
    if (vol->write_protected || (t.ent.attr & ATTR_RDONLY)) return pf_fail(PF_ERR_EACCES);
    PF_DIR_REF dir;
    pf_dir_of_entry(vol, &t.ent, &dir);
    bool empty;
    rc = pf_dir_is_empty(vol, &dir, &empty);
    // `empty` has a value only when the check succeeded, so `rc` is tested first.
    if (rc == 0 && !empty) rc = PF_ERR_EACCES;
    if (rc == 0) rc = remove_entry(vol, &t.ent);
    return rc != 0 ? pf_fail(rc) : 0;
}

// Removes a directory with all below it. Read-only attributes do not stop it, since files go
// straight to remove_entry; an open file does, with PF_ERR_EACCES. Each removal is written as it
// is made, so after a failure what was already removed stays removed.
int32_t pf_deletedir(const char* path) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    PF_SETTLE settle;
    Target t;
    int32_t rc = resolve(path, &t);
    if (rc != 0) return pf_fail(rc);
    PF_VOLUME* vol = t.path.vol;
    if (!(t.ent.attr & ATTR_DIR)) return pf_fail(PF_ERR_EINVAL);
    if (vol->write_protected) return pf_fail(PF_ERR_EACCES);
    // Depth-first without recursion: the stack holds each directory and its own entry.
    struct Level {
        PF_DIR_REF dir;
        PF_DIR_ENT ent;
    };
    // Static keeps 64 levels, each with an entry and its long name, off the thread's stack. All
    // calls share it.
    static Level stack[kMaxDepth];   // under the kit lock
    int depth = 1;
    stack[0].ent = t.ent;
    pf_dir_of_entry(vol, &t.ent, &stack[0].dir);
    while (depth > 0) {
        Level& top = stack[depth - 1];
        // Each visit reads the directory from its start. With a subdirectory B and a file f in A,
        // the first pass descends into B; once B is empty its entry is removed, the second pass
        // over A finds f, removes it and reaches the end, and A goes last.
        uint32_t index = 0;
        PF_DIR_ENT e;
        bool descended = false;
        for (;;) {
            rc = pf_dir_read(vol, &top.dir, &index, &e);
            if (rc == PF_ERR_ENOENT) break;
            if (rc != 0) return pf_fail(rc);
            if (e.attr & ATTR_VOLUME) continue;
            // The stored "." and ".." lead back to this directory and its parent; following them
            // would delete outside the tree or run in circles.
            if (vol->fs_type != PF_FMT_EXFAT && e.short_name[0] == '.') continue;
            if (e.attr & ATTR_DIR) {
                // All levels are in use: a tree more than 64 directories deep is given up here.
                if (depth == kMaxDepth) return pf_fail(PF_ERR_EIO);
                stack[depth].ent = e;
                pf_dir_of_entry(vol, &e, &stack[depth].dir);
                ++depth;
                descended = true;
                break;
            }
            if (pf_find_open(vol, &e)) return pf_fail(PF_ERR_EACCES);
            rc = remove_entry(vol, &e);
            if (rc != 0) return pf_fail(rc);
        }
        if (descended) continue;
        // The directory is empty now. Its saved entry is still right, because the parent has not
        // been changed since the descent.
        rc = remove_entry(vol, &top.ent);
        if (rc != 0) return pf_fail(rc);
        --depth;
    }
    return 0;
}

int32_t pf_chmod(const char* path, uint8_t attr) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    PF_SETTLE settle;
    Target t;
    int32_t rc = resolve(path, &t);
    if (rc == 0) rc = change_attr(t.path.vol, &t.ent, attr, false);
    return rc != 0 ? pf_fail(rc) : 0;
}

int32_t pf_chdmod(const char* path, uint8_t attr) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    PF_SETTLE settle;
    Target t;
    int32_t rc = resolve(path, &t);
    if (rc == 0) rc = change_attr(t.path.vol, &t.ent, attr, true);
    return rc != 0 ? pf_fail(rc) : 0;
}

int32_t pf_getvol(char drive, PF_VOLTAB* out) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    PF_VOLUME* vol = pf_mounted_vol(drive);
    if (!vol) return PF_RET_ERR;
    if (!out) return pf_fail(PF_ERR_EINVAL);
    PF_DIR_ENT ent;
    uint8_t raw[32];
    int32_t rc = pf_find_label(vol, &ent, raw);
    if (rc != 0) return pf_fail(rc);
    // Cleared after the label was found, so a failed search leaves the caller's buffer as it was.
    memset(out, 0, sizeof *out);
    if (vol->fs_type == PF_FMT_EXFAT) {
        // An exFAT label entry has its length in units in byte 1 and the UTF-16 units, low byte
        // first, from byte 2. The limit of 11 keeps the reads within bytes 2 to 23 of the 32.
        uint32_t n = raw[1] > 11 ? 11 : raw[1];
        // exFAT may keep a label entry with length 0, which counts as no label.
        if (n == 0) return pf_fail(PF_ERR_ENOENT);
        for (uint32_t i = 0; i < n; ++i) {
            uint16_t u = uint16_t(raw[2 + i * 2] | raw[3 + i * 2] << 8);
            char tmp[2];
            g_pf.code.unicode2oem(&u, tmp);
            out->v_name[i] = tmp[0];
        }
    } else {
        memcpy(out->v_name, raw, 11);
        // 0xE5 as a first byte marks a deleted FAT entry, so a name that really starts with it is
        // stored with 0x05 and turned back here.
        if (uint8_t(out->v_name[0]) == 0x05) out->v_name[0] = char(0xE5);
    }
    return 0;
}

int32_t pf_setvol(char drive, const char* label) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    PF_SETTLE settle;
    PF_VOLUME* vol = pf_mounted_vol(drive);
    if (!vol) return PF_RET_ERR;
    if (!label) return pf_fail(PF_ERR_EINVAL);
    if (vol->write_protected) return pf_fail(PF_ERR_EACCES);
    uint8_t raw[32];
    memset(raw, 0, sizeof raw);
    PF_DIR_ENT ent;
    uint8_t old[32];
    int32_t found = pf_find_label(vol, &ent, old);
    // No label yet is no failure: the entry is then added instead of rewritten.
    if (found != 0 && found != PF_ERR_ENOENT) return pf_fail(found);
    if (vol->fs_type == PF_FMT_EXFAT) {
        size_t n = strlen(label);
        uint16_t units[PF_LFN_MAX + 1];
        // The length is tested before the conversion, so no more than 11 characters are converted.
        if (n == 0 || n > 11 || !pf_name_utf16(label, uint32_t(n), units))
            return pf_fail(PF_ERR_EINVAL);
        // 0x83 is the type of an exFAT volume label entry in use. The units 0x0041 and 0x0042 make
        // the bytes 83 02 41 00 42 00, and the rest stay zero.
        raw[0] = 0x83;
        raw[1] = uint8_t(n);
        for (size_t i = 0; i < n; ++i) {
            raw[2 + i * 2] = uint8_t(units[i]);
            raw[3 + i * 2] = uint8_t(units[i] >> 8);
        }
    } else {
        uint8_t name[11];
        if (!fat_label(label, name)) return pf_fail(PF_ERR_EINVAL);
        // An existing entry keeps the bytes that are not set below.
        if (found == 0) memcpy(raw, old, 32);
        memcpy(raw, name, 11);
        raw[11] = ATTR_VOLUME;
        uint16_t d, t;
        pf_now(vol, &d, &t, nullptr);
        // Bytes 22 to 25 of a FAT entry are its write time and date, low byte first.
        raw[22] = uint8_t(t);
        raw[23] = uint8_t(t >> 8);
        raw[24] = uint8_t(d);
        raw[25] = uint8_t(d >> 8);
    }
    // The root's entry first, then the boot sector's copy (and its backup's): a cut between
    // them leaves the root's label, which a mount's check copies to the boot sectors.
    int32_t rc = found == 0 ? pf_label_write_raw(vol, &ent.loc, raw) : pf_label_add_raw(vol, raw);
    rc = namespace_done(vol, rc);
    if (rc == 0 && vol->fs_type != PF_FMT_EXFAT && pf_write_boot_label(vol, raw) != 0) rc = PF_ERR_EIO;
    return rc != 0 ? pf_fail(rc) : 0;
}

int32_t pf_rmvvol(char drive) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    PF_SETTLE settle;
    PF_VOLUME* vol = pf_mounted_vol(drive);
    if (!vol) return PF_RET_ERR;
    if (vol->write_protected) return pf_fail(PF_ERR_EACCES);
    PF_DIR_ENT ent;
    uint8_t raw[32];
    int32_t rc = pf_find_label(vol, &ent, raw);
    // With no label there is nothing to remove, and the call succeeds.
    if (rc == PF_ERR_ENOENT) return 0;
    if (rc != 0) return pf_fail(rc);
    // The first byte alone takes the entry out of use: exFAT clears the in-use bit (0x83 becomes
    // 0x03), FAT puts its deleted mark there.
    raw[0] = vol->fs_type == PF_FMT_EXFAT ? 0x03 : 0xE5;
    rc = namespace_done(vol, pf_label_write_raw(vol, &ent.loc, raw));
    if (rc == 0 && vol->fs_type != PF_FMT_EXFAT && pf_write_boot_label(vol, kPfNoLabel) != 0) rc = PF_ERR_EIO;
    return rc != 0 ? pf_fail(rc) : 0;
}

int32_t pf_dgetempent(char drive, uint32_t* count) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    PF_VOLUME* vol = pf_mounted_vol(drive);
    if (!vol) return PF_RET_ERR;
    if (!count) return pf_fail(PF_ERR_EINVAL);
    int32_t rc = pf_root_free_entries(vol, count);
    return rc != 0 ? pf_fail(rc) : 0;
}

// Splits a file at a cluster boundary without copying data: `offset` counts clusters, `first_size`
// bytes. With 4096-byte clusters, a 10000-byte file (3 clusters) and `offset` 2, part 2 takes the
// last cluster and 10000 - 8192 = 1808 bytes, and part 1 may keep up to 8192. Everything that can
// be refused is tested before the first write to the source.
int32_t pf_fdivide(const PF_FDIVIDE* req) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    PF_SETTLE settle;
    if (!req || !req->p_filename || !req->p_filename1 || !req->p_filename2)
        return pf_fail(PF_ERR_EINVAL);
    Target src;
    int32_t rc = resolve(req->p_filename, &src);
    if (rc != 0) return pf_fail(rc);
    PF_VOLUME* vol = src.path.vol;
    PF_DIR_ENT& e = src.ent;
    if (e.attr & ATTR_DIR) return pf_fail(PF_ERR_EISDIR);
    if (vol->write_protected || (e.attr & ATTR_RDONLY)) return pf_fail(PF_ERR_EACCES);
    if (pf_find_open(vol, &e)) return pf_fail(PF_ERR_EACCES);
    uint64_t cs = pf_cluster_bytes(vol);
    uint64_t k = req->offset;
    uint64_t clusters = (e.size + cs - 1) / cs;
    // Both parts must have at least one cluster, so a file of one cluster or none cannot be
    // divided. Part 1 may not claim bytes past the split point, which belong to part 2.
    if (k == 0 || k >= clusters || e.first_cluster == 0 || req->first_size > k * cs)
        return pf_fail(PF_ERR_EINVAL);
    // Destination paths: part 2 must be new; part 1 may keep the source's name.
    PF_PATH p1, p2;
    if (pf_parse_path(req->p_filename1, &p1) != 0 || pf_parse_path(req->p_filename2, &p2) != 0 ||
        p1.vol != vol || p2.vol != vol || p1.count == 0 || p2.count == 0)
        return pf_fail(PF_ERR_EINVAL);
    // Part 1 keeps the source's entry when its path is the same but for ASCII case; otherwise the
    // source is moved there at the very end.
    bool keep1 = same_path(p1, src.path, src.path.count) && p1.count == src.path.count;
    if (same_path(p2, src.path, src.path.count) && p2.count == src.path.count)
        return pf_fail(PF_ERR_EEXIST);
    if (same_path(p1, p2, p1.count) && p1.count == p2.count) return pf_fail(PF_ERR_EEXIST);
    PF_DIR_REF d2, d1;
    if ((rc = pf_walk_parent(&p2, &d2)) != 0) return pf_fail(rc);
    const char* n2 = p2.comps[p2.count - 1];
    uint32_t l2 = p2.lens[p2.count - 1];
    PF_DIR_ENT probe;
    rc = pf_dir_lookup(vol, &d2, n2, l2, &probe);
    if (rc == 0) return pf_fail(PF_ERR_EEXIST);
    if (rc != PF_ERR_ENOENT) return pf_fail(rc);
    if (!pf_new_name_ok(vol, n2, l2)) return pf_fail(PF_ERR_EINVAL);
    // Part 1's new place is tested now although the move comes last, so that a bad or taken name
    // fails before the file has been divided.
    if (!keep1) {
        if (!pf_new_name_ok(vol, p1.comps[p1.count - 1], p1.lens[p1.count - 1]))
            return pf_fail(PF_ERR_EINVAL);
        if ((rc = pf_walk_parent(&p1, &d1)) != 0) return pf_fail(rc);
        rc = pf_dir_lookup(vol, &d1, p1.comps[p1.count - 1], p1.lens[p1.count - 1], &probe);
        if (rc == 0) return pf_fail(PF_ERR_EEXIST);
        if (rc != PF_ERR_ENOENT) return pf_fail(rc);
    }
    // A chain that does not hold the size is not divided.
    uint32_t count, last;
    // The count must match exactly: a longer chain would hand part 2 clusters past its size, a
    // shorter one would leave it without data.
    if (pf_chain_check(vol, e.first_cluster, e.no_fat_chain, e.size, &count, &last) != 0 ||
        count != clusters)
        return pf_fail(PF_ERR_EIO);
    // Room for part 2's entry before the chain is touched.
    uint32_t slot;
    rc = pf_dir_reserve(vol, &d2, n2, l2, &slot);
    if (rc != 0) return pf_fail(rc);
    // Cluster k - 1 and cluster k of the chain.
    if (e.no_fat_chain) {
        // A contiguous exFAT file has no FAT links, but each part's chain has to end or start in
        // the middle of the run, so the links are written first. The cleared flag goes to the
        // medium with the entry below, and part 2's entry inherits it.
        if (pf_write_contiguous_chain(vol, e.first_cluster, uint32_t(clusters)) != 0)
            return pf_fail(PF_ERR_EIO);
        e.no_fat_chain = 0;
    }
    uint32_t prev = e.first_cluster;
    // Takes k - 1 steps, so `prev` ends on the last cluster before the split: for k = 3 it is the
    // third cluster of the chain.
    for (uint64_t i = 1; i < k; ++i) {
        uint32_t next;
        if (pf_next_cluster(vol, prev, &next) != 0 || next == PF_CLUSTER_EOC)
            return pf_fail(PF_ERR_EIO);
        prev = next;
    }
    uint32_t second;
    if (pf_next_cluster(vol, prev, &second) != 0 || second == PF_CLUSTER_EOC)
        return pf_fail(PF_ERR_EIO);
    // Saved because the source's entry is about to be given its new size, and part 2's size is
    // worked out from the old one.
    uint64_t size = e.size;
    // 1. the source shrinks (its chain is then longer than its size), 2. the chain splits
    // (the tail is lost for a moment), 3. the tail gets its entry.
    e.size = e.valid_size = req->first_size;
    if (pf_dir_write_entry(vol, &e) != 0 || pf_cache_flush(vol) != 0) return pf_fail(PF_ERR_EIO);
    if (pf_fat_set(vol, prev, PF_CLUSTER_EOC) != 0 || pf_cache_flush(vol) != 0)
        return pf_fail(PF_ERR_EIO);
    // Part 2 inherits the source's attributes and stamps; just its clusters and size differ.
    PF_DIR_ENT tail = e;
    tail.first_cluster = second;
    tail.size = tail.valid_size = size - k * cs;
    rc = pf_dir_add_at(vol, &d2, n2, l2, slot, &tail);
    rc = namespace_done(vol, rc);
    if (rc != 0) return pf_fail(rc);
    // 4. A first part smaller than the split point (a range cut out between the parts): the
    // clusters past its size leave its chain and are free again, so that its chain holds
    // its size and no more.
    const uint64_t keep = req->first_size == 0 ? 1 : (req->first_size + cs - 1) / cs;
    // A part 1 of size 0 still keeps one cluster, since its entry goes on naming the first. With
    // 4096-byte clusters, k = 3 and `first_size` 5000, `keep` is 2 and one cluster is freed; at
    // 8193 bytes or more `keep` is 3 and nothing is left over.
    if (keep < k) {
        // Ends on the last cluster part 1 keeps, which is the first one when `keep` is 1.
        uint32_t end = e.first_cluster;
        for (uint64_t i = 1; i < keep; ++i)
            if (pf_next_cluster(vol, end, &end) != 0 || end == PF_CLUSTER_EOC) return pf_fail(PF_ERR_EIO);
        uint32_t spare;
        if (pf_next_cluster(vol, end, &spare) != 0 || spare == PF_CLUSTER_EOC) return pf_fail(PF_ERR_EIO);
        // The new end is written before the clusters past it are freed.
        if (pf_fat_set(vol, end, PF_CLUSTER_EOC) != 0 || pf_cache_flush(vol) != 0 ||
            pf_free_chain(vol, spare, false, (k - keep) * cs, uint32_t(k - keep)) != 0 || pf_cache_flush(vol) != 0)
            return pf_fail(PF_ERR_EIO);
    }
    if (!keep1) {
        char text[PF_PATH_MAX + 1];
        size_t n = strlen(req->p_filename1);
        if (n > PF_PATH_MAX) return pf_fail(PF_ERR_EINVAL);
        memcpy(text, req->p_filename1, n + 1);
        // pf_move takes the kit's lock again, which works because the lock is recursive, and it
        // sets the error itself. If it fails, the division stands and part 1 is still under the
        // source's name.
        if (pf_move(req->p_filename, text) != 0) return PF_RET_ERR;
    }
    return 0;
}
