/*
 * Carries out the DCF file manager's card operations through Fmgr calls and turns their results
 * into DFM_ERR_* codes. The functions fill a parameter record on the stack, make the call and map
 * its result with dfm_MediaResult, which rests on dfm_MediaStatus. That mapping counts a path
 * error as success, since a missing entry says nothing against the card; reading a file and making
 * a folder turn it back into a failure. No state is kept between calls.
 */
#include "fs/dfm/dfm_card.h"

#include <cstdio>
#include <cstring>

#include "fs/fmgr/fmgr.h"

namespace {

// Fmgr answers "no medium" with the drive number in bits 12-15.
bool no_medium(int32_t r) { return r == FMGR_ERR_NO_MEDIA || r == 0x1e1004 || r == 0x1e2004; }

// The last name byte is overwritten with a terminator, so a name that fills the field is cut, not
// left open. Of the time stamp only the date is kept.
DfmDirEntry entry_of(const FmgrFindEntry& f) {
    DfmDirEntry e{};
    e.size = f.size;
    e.year = f.datetime.year;
    e.month = f.datetime.month;
    e.day = f.datetime.day;
    std::memcpy(e.name, f.name, sizeof(e.name));
    e.name[sizeof(e.name) - 1] = '\0';
    e.attr = f.attr;
    return e;
}

}  // namespace

uint8_t dfm_MediaStatus(int32_t fmgr_result) {
    if (fmgr_result == FMGR_OK || fmgr_result == FMGR_ERR_PATH) return DFM_MEDIA_OK;
    return no_medium(fmgr_result) ? DFM_MEDIA_NONE : DFM_MEDIA_FAIL;
}

uint32_t dfm_MediaResult(int32_t fmgr_result) {
    switch (dfm_MediaStatus(fmgr_result)) {
    case DFM_MEDIA_OK: return DFM_ERR_OK;
    case DFM_MEDIA_NONE: return DFM_ERR_MEDIA;
    default: return DFM_ERR_FMGR;
    }
}

// A missing path also returns DFM_ERR_OK, so callers must look at the first field of `out` as
// well. Size and attributes are 0 unless the call succeeded.
uint32_t dfm_CardStat(const char* path, DfmStat* out) {
    FmgrStatus st{};
    FmgrStatParam p{path, &st, nullptr};
    int32_t r = Fmgr_Stat(&p, nullptr);
    *out = DfmStat{r == FMGR_OK, r == FMGR_OK ? st.size : 0u, r == FMGR_OK ? st.attr : uint8_t(0)};
    return dfm_MediaResult(r);
}

// Hands the entries to `sink` one by one; the pointer it gets is valid during that call only.
// `check` runs before every batch, the first included, and its refusal is returned unchanged.
// Entries delivered before a stop or an error are not taken back.
uint32_t dfm_CardReadDir(const char* folder, uint8_t selector, DfmBatchCheck check, DfmEntrySink sink,
                         void* context) {
    char pattern[80];
    std::snprintf(pattern, sizeof(pattern), "%s/*.*", folder);
    FmgrFindEntry entries[DFM_READDIR_BATCH];
    uint8_t sequence = 255;
    uint16_t returned = 0;
    for (;;) {
        if (check != nullptr) {
            uint32_t go = check(context);
            if (go != DFM_ERR_OK) return go;
        }
        FmgrFindParam p{pattern, entries, sequence, selector, DFM_READDIR_BATCH, returned, nullptr};
        FmgrFindOut out{};
        int32_t r = Fmgr_FindEntries(&p, &out, nullptr);
        if (r == FMGR_ERR_PATH) return DFM_ERR_OK;  // no such folder: nothing in it
        if (r != FMGR_OK) return dfm_MediaResult(r);
        // Keeps the loop inside `entries` whatever count is reported.
        uint16_t count = out.count <= DFM_READDIR_BATCH ? out.count : DFM_READDIR_BATCH;
        for (uint16_t i = 0; i < count; ++i) {
            DfmDirEntry e = entry_of(entries[i]);
            sink(context, &e);
        }
        // An empty batch ends the read even without the end mark; otherwise the loop could repeat
        // forever.
        if (out.end != 0 || count == 0) return DFM_ERR_OK;
        // The running total the file manager takes back is 16 bits: a folder is read up to
        // 65,535 entries (a FAT folder holds at most 65,536, the dot entries among them),
        // and a damaged one that never ends cannot hold the task.
        if (count > 0xffffu - returned) return DFM_ERR_OK;
        sequence = out.sequence;
        returned = static_cast<uint16_t>(returned + count);
    }
}

uint32_t dfm_CardReadFile(const char* path, void* buffer, uint32_t size, uint32_t* bytes) {
    *bytes = 0;
    FmgrOpenParam op{path, 1, nullptr, nullptr};
    uint32_t handle = 0;
    int32_t r = Fmgr_Open(&op, &handle, nullptr);
    // Here a missing file is a failure, unlike in dfm_CardStat.
    if (r != FMGR_OK) return r == FMGR_ERR_PATH ? DFM_ERR_FMGR : dfm_MediaResult(r);
    auto* p = static_cast<uint8_t*>(buffer);
    while (*bytes < size) {
        FmgrReadParam rp{size - *bytes, handle, p + *bytes, nullptr};
        uint32_t n = 0;
        r = Fmgr_Read(&rp, &n, nullptr);
        // A file shorter than `size` ends with a read of 0 bytes and is a success, with the length
        // in `*bytes`. After an error `*bytes` still counts what arrived before it.
        if (r != FMGR_OK || n == 0) break;
        *bytes += n;
    }
    FmgrCloseParam cp{handle, nullptr};
    // The result of the close is not stored, so `r` still tells how the reading went.
    Fmgr_Close(&cp, nullptr);
    if (r == FMGR_OK) return DFM_ERR_OK;
    uint32_t failed = dfm_MediaResult(r);
    // A path error during a read would map to DFM_ERR_OK, so it is replaced to keep the failure
    // visible.
    return failed == DFM_ERR_OK ? DFM_ERR_FMGR : failed;
}

uint32_t dfm_CardMakeDir(const char* path, const SysRtcDateTime* now) {
    FmgrDateTime when{now->year, now->month, now->day, now->hour, now->minute, now->second};
    FmgrMkdirParam p{path, &when, nullptr};
    int32_t r = Fmgr_Mkdir(&p, nullptr);
    // A path error here is a failure to create, not an absent entry.
    return r == FMGR_ERR_PATH ? DFM_ERR_FMGR : dfm_MediaResult(r);
}

// Removing a path that is not there counts as done.
uint32_t dfm_CardRemove(const char* path) {
    FmgrPathParam p{path, nullptr};
    return dfm_MediaResult(Fmgr_Remove(&p, nullptr));
}

void dfm_CardSetDriveInfo(uint8_t drive, uint8_t flags, uint8_t dcim_status, uint8_t misc_status, uint32_t dpof_size) {
    // Only status 2, folder on the card, is passed as 1; any other status becomes 0.
    FmgrDcfInfo info{flags, uint8_t(dcim_status == 2 ? 1 : 0), uint8_t(misc_status == 2 ? 1 : 0), dpof_size};
    Fmgr_SetDriveInfo(dfm_ToFmgrDrive(drive), &info);
}
