// The agent's index: opened from a file status pair into a fresh index object, reopened and
// closed; the shape of the index checked and its top entries loaded into the entry cache
// (the newest date folder and content of each kind, the contents counted); and the
// operations on the loaded index: entry counts, the content judgement, the capacity check
// and the last movie file.
#include <cstring>
#include <initializer_list>

#include "avindex/agent/avi_agent_record.h"
#include "avindex/agent/avi_index_load.h"
#include "avindex/port/avi_dsc_mon.h"

namespace {

// The index a new index object is made with, and the shape the load expects of it.
constexpr uint32_t kAgentDefaultValue = 90000;  // the 90 kHz clock of a new index
// ag_load accepts an index only if it reports exactly this block size and a block table count
// equal to the next constant; anything else ends the load with AVI_ERR_UNEXPECTED.
constexpr uint32_t kAgentBlockSize = 128;
constexpr uint16_t kAgentBlockType = 1;
// These two zone values are markers, not offsets. On a content, ag_find_last_content turns the
// first into offset 0 and the second into the index's default zone. As the default zone of the
// index itself, ag_load refuses both, so defaultTzOffset is a real offset after a good load.
constexpr int16_t ag_kZoneNone = static_cast<int16_t>(0x8000);
constexpr int16_t ag_kZoneIndexDefault = 0x7FFF;
constexpr uint8_t ag_kM2psContentType18 = 18;  // a movie entry that carries no parts
// The property file's read settings and the thumbnail picture file's.
constexpr uint32_t kAgentReadBuffer = 512;
const qmf_AviAreaConfig kAgentReadArea{64 * 1024, 4, 16};
// The growth check asks room for one content of property blocks and one thumbnail slot.
constexpr uint32_t kAgentPropAllowance[2] = {3600, 1};
constexpr uint32_t kAgentThumbAllowance[2] = {1, 1};

// Kinds index both contSupport and the entry cache. These two have their contents counted folder
// by folder; the first also has a last movie, and the second keeps its contents in the Type12
// lists.
constexpr uint32_t ag_kM2ps = 1, ag_kAvchd = 2;

// The range test must stay first: it keeps a kind of AVI_HEAD_CONTENT_KINDS or more from indexing
// past contSupport.
bool ag_supported(const avi_AVIndexAgent* agent, uint32_t kind) {
    return kind < AVI_HEAD_CONTENT_KINDS && agent->head.contSupport[kind] != 0;
}

// A date folder's contents: the AVCHD clips are the folder's other list.
uint32_t ag_content_count(CS_AviAcsr* owner, uint32_t kind, qmf_AviEntryId folder, uint32_t* count) {
    return kind == ag_kAvchd ? avi_sdk_GetType12EntryCount(owner, folder, count)
                          : avi_sdk_GetType11EntryCount(owner, folder, count);
}
// Reads one entry at a position counted from 0. For the last entry callers pass the count minus 1,
// so they must rule out a count of 0 first: it would wrap to 0xFFFFFFFF.
uint32_t ag_content_at(CS_AviAcsr* owner, uint32_t kind, qmf_AviEntryId folder, uint32_t index, qmf_AviEntryId* entry) {
    return kind == ag_kAvchd ? avi_sdk_GetType12EntryList(owner, folder, index, 1, entry)
                          : avi_sdk_GetType11EntryList(owner, folder, index, 1, entry);
}

// Without a file state object the new state is dropped and ag_file_state answers UNKNOWN, so
// avi_agent_OpenByFileStatus cannot read back the state it has just derived.
void ag_set_file_state(avi_AVIndexAgent* agent, uint32_t state) {
    if (agent->head.pFileState != nullptr) agent->head.pFileState->SetState(state);
}
uint32_t ag_file_state(const avi_AVIndexAgent* agent) {
    return agent->head.pFileState != nullptr ? agent->head.pFileState->GetState() : CS_AviFileState::UNKNOWN;
}

// The first failure of the public operations' frame: a null agent, the gate.
uint32_t agent_begin(avi_AVIndexAgent* agent, uint32_t function, uint32_t line) {
    // The null test precedes the trace and the gate, as the record is needed for both. The line
    // comes from the caller, so the log record points at the public operation and not at this
    // helper.
    if (agent == nullptr) return avi_agent_Fail(nullptr, function, AVI_ERR_NULL_HANDLE, line);
    avi_agent_Trace(agent, function);
    uint32_t r = avi_agent_CheckState(agent, function);
    return r != 0 ? avi_agent_Fail(agent, function, r, line) : 0;
}

// The thumbnail picture file record of the set's thumbnail type, read for the index.
uint32_t ag_read_thumbnail_file(avi_AVIndexAgent* agent) {
    // The records are numbered from 1, and the first whose two type bytes both match the set
    // definition is the one read. A thumbnail flag other than 1 is refused before any record is
    // looked at.
    CS_AviAcsr* owner = agent->head.owner;
    uint32_t r = avi_man_OpenThumPictFile(owner, agent->head.pAviFileMan, 0);
    uint8_t flag = 0;
    if (r == 0) r = avi_sdk_GetThumbFileFlag(owner, &flag);
    if (r == 0 && flag != 1) r = AVI_ERR_UNEXPECTED;
    uint32_t count = 0;
    if (r == 0) r = avi_sdk_GetThumbFileCount(owner, &count);
    const uint8_t* wanted = CS_AviSetDef::GetSetSpec()->thumbnail.format;
    for (uint32_t number = 1; r == 0 && number <= count; ++number) {
        uint8_t type[2] = {};
        if ((r = avi_sdk_GetThumbFileRecord(owner, number, type)) != 0) break;
        if (type[0] == wanted[0] && type[1] == wanted[1]) {
            // avi_agent_CalcCapacity later hands this number to the growth check. As the records
            // start at 1, the 0 left by avi_agent_ResetIndexValues means that no record has been
            // chosen.
            agent->values.thumbFileNo = static_cast<uint16_t>(number);
            return avi_sdk_ReadThumbPictFile(owner, number, avi_man_GetThumPictHandle(agent->head.pAviFileMan),
                                             &kAgentReadArea);
        }
    }
    // Reached with r still 0 when the file has no records or none of the wanted type; both count
    // as an unexpected index.
    return r != 0 ? r : AVI_ERR_UNEXPECTED;
}

// The newest date folder and content of a ag_supported kind, the date of that folder, and for
// M2PS the last movie a seamless recording continues.
uint32_t ag_find_last_content(avi_AVIndexAgent* agent, uint32_t kind) {
    avi_agent_Trace(agent, kAgentFindLastContent);
    CS_AviAcsr* owner = agent->head.owner;
    avi_EntryCache* cache = agent->values.pEntryCache;
    // Lists are taken as ordered from oldest to newest, so the last position gives the newest
    // entry: with 3 date folders the folder at position 2 is read, and with 5 contents in it the
    // content at position 4. The cache is filled step by step, so a failure halfway leaves the
    // earlier values in it.
    uint32_t dates = 0;
    uint32_t r = avi_sdk_GetFolderEntryCount(owner, avi_cache_GetCategoryFolder(cache, kind), &dates);
    if (r != 0) return r;
    avi_cache_SetDateNum(cache, kind, dates);
    // Entry 0 stands for "none" in the cache; the M2PS step below tests the last content against
    // it.
    if (dates == 0) {
        avi_cache_SetLastDateFolder(cache, kind, 0);
        avi_cache_SetLastContent(cache, kind, 0);
        avi_cache_ClearLastFolderDate(cache, kind);
    } else {
        qmf_AviEntryId folder = 0, last = 0, first = 0;
        uint32_t contents = 0;
        if ((r = avi_sdk_GetFolderEntryList(owner, avi_cache_GetCategoryFolder(cache, kind), dates - 1, 1, &folder)) != 0)
            return r;
        avi_cache_SetLastDateFolder(cache, kind, folder);
        if ((r = ag_content_count(owner, kind, folder, &contents)) != 0) return r;
        // A date folder must hold at least one content. The test also guards the next step, where
        // contents - 1 would wrap for an empty folder.
        if (contents == 0) {
            avi_agent_Param(agent, 6, 1);
            CS_AviMon::PrintMsg("Exist Date No Contents", 0, 0);
            return AVI_ERR_UNEXPECTED;
        }
        if ((r = ag_content_at(owner, kind, folder, contents - 1, &last)) != 0) return r;
        avi_cache_SetLastContent(cache, kind, last);
        // The folder's date is taken from its first content, not from the newest one just stored.
        if ((r = ag_content_at(owner, kind, folder, 0, &first)) != 0) return r;
        uint32_t created = 0, hasZone = 0;
        // The index's default zone is the starting value, so a content without a zone of its own
        // is dated with it. ag_load has read that default before the top folder is loaded; moved
        // after it, the dates here would be reckoned with the 0 left by the reset.
        int16_t zone = agent->values.defaultTzOffset;
        if ((r = avi_sdk_GetContentCreationTime(owner, first, &created)) != 0) return r;
        if ((r = avi_sdk_HasEntryTimeZone(owner, first, &hasZone)) != 0) return r;
        if (hasZone != 0) {
            if ((r = avi_sdk_GetEntryTimeZone(owner, first, &zone)) != 0) return r;
            if (zone == ag_kZoneNone) zone = 0;
            if (zone == ag_kZoneIndexDefault) zone = agent->values.defaultTzOffset;
        }
        avi_DateTime date{};
        avi_lib_UtcSecToLocalDateTime(created, zone, agent->values.defaultTzOffset, &date, nullptr);
        avi_cache_SetLastFolderDate(cache, kind, &date);
    }
    if (kind != ag_kM2ps) return 0;
    qmf_AviEntryId movie = 0;
    // With no last content the movie stays 0, and that 0 is still stored below, so an older movie
    // entry does not linger in the cache.
    if (avi_cache_IsLastContent(cache, ag_kM2ps, 0) == 0) {
        qmf_AviEntryId last = avi_cache_GetLastContent(cache, ag_kM2ps);
        uint8_t type = 0;
        uint32_t children = 0;
        // The content itself is the movie unless it has parts; then the last part replaces it. A
        // content with 4 children gives the child at position 3, while one without children, or of
        // type 18, keeps its own entry.
        movie = last;
        if ((r = avi_sdk_GetContentType(owner, last, &type)) != 0) return r;
        if (type != ag_kM2psContentType18) {
            if ((r = avi_sdk_GetChildEntryCount(owner, last, &children)) != 0) return r;
            if (children != 0 && (r = avi_sdk_GetChildEntryList(owner, last, children - 1, 1, &movie)) != 0) return r;
        }
    }
    avi_cache_SetLastMovie(cache, ag_kM2ps, movie);
    CS_AviMon::PrintError("LastMovieFile", movie);
    return 0;
}

// The contents under every date folder of a kind, the folders read in blocks into the
// agent's work list.
uint32_t ag_count_contents(avi_AVIndexAgent* agent, uint32_t kind, uint32_t* total) {
    avi_agent_Trace(agent, kAgentCountContents);
    CS_AviAcsr* owner = agent->head.owner;
    qmf_AviEntryId category = avi_cache_GetCategoryFolder(agent->values.pEntryCache, kind);
    uint32_t dates = 0, sum = 0;
    uint32_t r = avi_sdk_GetFolderEntryCount(owner, category, &dates);
    // Each block holds at most AVI_AGENT_WORK_WORDS folders, the length of workList. With 2500
    // date folders the blocks are 1024, 1024 and 452; without the cut in the last one the list
    // would be asked for entries past the end.
    for (uint32_t start = 0; r == 0 && start < dates; start += AVI_AGENT_WORK_WORDS) {
        uint32_t n = dates - start < AVI_AGENT_WORK_WORDS ? dates - start : AVI_AGENT_WORK_WORDS;
        if ((r = avi_sdk_GetFolderEntryList(owner, category, start, n, agent->workList)) != 0) break;
        for (uint32_t i = 0; r == 0 && i < n; ++i) {
            uint32_t count = 0;
            r = ag_content_count(owner, kind, agent->workList[i], &count);
            sum += count;
        }
    }
    *total = r == 0 ? sum : 0;
    // On a failure the total is given as 0 and not as the part summed so far.
    return r;
}

// A content category folder of the top folder, which the cache holds: of a kind the medium
// keeps, the kind's newest date folder and content, and its contents counted.
uint32_t ag_category_folder(void* opener, uint32_t kind, qmf_AviEntryId child) {
    // The opener is the agent that ag_load put in the avi_IndexLoad record; another pointer there
    // would break this cast. A kind the medium does not keep is passed over with 0, which is no
    // failure.
    avi_AVIndexAgent* agent = static_cast<avi_AVIndexAgent*>(opener);
    if (!ag_supported(agent, kind)) return 0;
    CS_AviAcsr* owner = agent->head.owner;
    uint32_t r = ag_find_last_content(agent, kind);
    if (r != 0) return r;
    // valid starts at 0 and only a stored category count can raise it. M2PS and AVCHD do not ask
    // for one, so they always go on to ag_count_contents; the other kinds do so only when the
    // stored count is reported as not valid.
    uint32_t valid = 0, count = 0;
    if (kind != ag_kM2ps && kind != ag_kAvchd && (r = avi_sdk_GetCategoryContentCount(owner, child, &valid, &count)) != 0)
        return r;
    if (valid == 0 && (r = ag_count_contents(agent, kind, &count)) != 0) return r;
    return avi_cache_SetContentNum(agent->values.pEntryCache, kind, count);
}

// Only logs the item and its count. It returns nothing, so it cannot stop the load by itself.
void ag_not_one(void* opener, uint32_t item, uint32_t count) {
    avi_agent_Param(static_cast<avi_AVIndexAgent*>(opener), item, count);
}

// The order matters: the shape of the index is checked before any entry is followed, and the
// default zone is read before the top folder, whose category step needs it. A failure returns at
// once and leaves the cache partly filled.
uint32_t ag_load(avi_AVIndexAgent* agent) {
    CS_AviAcsr* owner = agent->head.owner;
    avi_EntryCache* cache = agent->values.pEntryCache;
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    uint16_t version = 0, blockType = 0;
    uint32_t blockSize = 0;
    uint32_t r = avi_sdk_GetFormatVersion(owner, &version);
    if (r == 0) r = avi_sdk_GetPropBlockSize(owner, &blockSize);
    if (r == 0) r = avi_sdk_GetPropBlockTableCount(owner, &blockType);
    if (r != 0) return r;
    if (version != static_cast<uint16_t>(spec->formatMajor) || blockSize != kAgentBlockSize ||
        blockType != kAgentBlockType)
        return AVI_ERR_UNEXPECTED;
    const avi_IndexLoad load{owner, cache, agent->head.contSupport, AVI_HEAD_CONTENT_KINDS, agent, ag_not_one,
                             ag_category_folder, nullptr, true};
    qmf_AviEntryId root = 0;
    if ((r = avi_index_GetRoot(load, &root)) != 0) return r;
    if ((r = avi_sdk_GetDefaultTimeZone(owner, &agent->values.defaultTzOffset)) != 0) return r;
    if (agent->values.defaultTzOffset == ag_kZoneNone || agent->values.defaultTzOffset == ag_kZoneIndexDefault)
        return AVI_ERR_UNEXPECTED;
    // Any failure here is turned into AVI_ERR_UNEXPECTED, while the calls around it hand on their
    // own codes.
    if (avi_sdk_GetDefaultValue(owner, &agent->values.defaultValue) != 0) return AVI_ERR_UNEXPECTED;
    qmf_AviEntryId info = 0;
    if ((r = avi_sdk_GetProfileInfoEntry(owner, &info)) != 0) return r;
    if (info == 0) return AVI_ERR_UNEXPECTED;
    avi_cache_SetProfileInfo(cache, info);

    if ((r = avi_index_LoadTopFolder(load, root)) != 0) return r;
    return avi_index_LoadPlayLists(load, root);
}

}  // namespace

// ---- the index object -----------------------------------------------------------------------

uint32_t avi_agent_ResetIndexValues(avi_AVIndexAgent* agent) {
    agent->values.defaultTzOffset = 0;
    agent->values.thumbFileNo = 0;
    agent->values.defaultValue = kAgentDefaultValue;
    uint32_t r = avi_cache_InitEntryCache(agent->values.pEntryCache, agent->pLog);
    return r != 0 ? avi_agent_Fail(agent, kAgentResetIndexValues, r, __LINE__) : 0;
}

// A failing step does not stop the later ones, and the first error wins: if both the files and the
// index object fail to close, the caller gets the code of the files. Without an index object the
// values are not reset.
uint32_t avi_agent_CloseIndex(avi_AVIndexAgent* agent) {
    uint32_t result = agent->head.pAviFileMan != nullptr ? avi_man_CloseAviFiles(agent->head.pAviFileMan) : 0;
    if (agent->head.aviHandle != nullptr) {
        uint32_t r = avi_agent_ResetIndexValues(agent);
        if (result == 0) result = r;
        r = avi_sdk_DeleteAVIndex(agent->head.owner);
        if (result == 0) result = r;
        // Cleared even if the deletion failed, so a second close does not delete the same object
        // again.
        agent->head.aviHandle = nullptr;
    }
    return result;
}

// A failed close does not prevent the new index object, but its code is still returned at the end.
// A nonzero result can therefore come with a fresh object in place, which the next close deletes.
uint32_t avi_agent_ReopenIndex(avi_AVIndexAgent* agent) {
    uint32_t closed = avi_agent_CloseIndex(agent);
    uint32_t r = avi_sdk_NewAVIndex(agent->head.owner);
    if (r != 0) {
        agent->head.aviHandle = nullptr;
        return r;
    }
    r = avi_agent_ResetIndexValues(agent);
    return closed != 0 ? closed : r;
}

uint32_t avi_agent_LoadEntryCache(avi_AVIndexAgent* agent) {
    avi_agent_Trace(agent, kAgentLoadEntryCache);
    uint32_t r = ag_load(agent);
    return r != 0 ? avi_agent_Fail(agent, kAgentLoadEntryCache, r, __LINE__) : 0;
}

uint32_t avi_agent_OpenByFileStatus(avi_AVIndexAgent* agent, uint32_t thumbSwitch, uint32_t kind, uint32_t target) {
    avi_agent_Trace(agent, kAgentOpenByFileStatus);
    CS_AviAcsr* owner = agent->head.owner;
    avi_AviFileManager* manager = agent->head.pAviFileMan;
    avi_bkcache_BkupCacheOn(avi_man_GetOrigPropHandle(manager));
    uint32_t state = 0;
    avi_lib_CheckModeToFileState(kind, target, &state);
    ag_set_file_state(agent, state);
    // The state is read back from the file state object, and this value, not the local one,
    // selects the branch below.
    state = ag_file_state(agent);
    uint32_t r = 0;
    // An index that needs formatting is not read: the call succeeds with no index object open and
    // the values reset.
    if (state == CS_AviFileState::NEED_FORMAT) {
        r = avi_agent_CloseIndex(agent);
        // avi_agent_CloseIndex resets the values only when an index object was open; this call
        // covers the case where there was none.
        if (r == 0) r = avi_agent_ResetIndexValues(agent);
    } else {
        r = avi_agent_ReopenIndex(agent);
        // The pair (2, 3) opens as NORMAL but without the thumbnail picture file.
        const bool thumbnails = thumbSwitch != 0 && kind == 1;
        // Set on the fresh index object, so it has to follow the reopen. The thumbnail picture
        // file takes part only if the switch is on, the kind is 1 and the state is NORMAL;
        // otherwise access to it is turned off before the property file is read.
        if (r == 0 && (state != CS_AviFileState::NORMAL || !thumbnails))
            r = avi_sdk_SetThumbPictFileAccessFlag(owner, 0);
        if (r == 0) {
            // The file still fit to read is chosen: the original when all is normal or only the
            // backup needs restoring, the backup when the original does. A state with no such file
            // ends in AVI_ERR_INTERNAL.
            switch (state) {
                case CS_AviFileState::NORMAL:
                case CS_AviFileState::NEED_BACKUP_RESTORE:
                    r = avi_man_SetOrigPropFileOpen(owner, manager, 0);
                    if (r == 0)
                        r = avi_sdk_ReadPropFile(owner, avi_man_GetOrigPropHandle(manager), kAgentReadBuffer,
                                                 &kAgentReadArea);
                    break;
                case CS_AviFileState::NEED_ORIGINAL_RESTORE:
                    r = avi_man_OpenBkupPropFile(owner, manager, 0);
                    if (r == 0)
                        r = avi_sdk_ReadPropFile(owner, avi_man_GetBkupPropHandle(manager), kAgentReadBuffer,
                                                 &kAgentReadArea);
                    break;
                default: r = AVI_ERR_INTERNAL; break;
            }
        }
        if (r == 0) r = avi_agent_LoadEntryCache(agent);
        if (r == 0 && state == CS_AviFileState::NORMAL && thumbnails) r = ag_read_thumbnail_file(agent);
    }
    // The index object and the files are not closed here; the next avi_agent_ReopenIndex or
    // avi_agent_CloseIndex does that.
    if (r != 0) {
        ag_set_file_state(agent, CS_AviFileState::UNKNOWN);
        return avi_agent_Fail(agent, kAgentOpenByFileStatus, r, __LINE__);
    }
    return 0;
}

// The index must be open with its thumbnail record chosen, since thumbFileNo goes into the growth
// check; both callers open with the thumbnail switch on first. The output pointers may be null and
// are written only on success.
uint32_t avi_agent_CalcCapacity(avi_AVIndexAgent* agent, uint32_t* growthState, uint32_t* blocks, uint32_t* slots) {
    avi_agent_Trace(agent, kAgentCapacity);
    CS_AviAcsr* owner = agent->head.owner;
    avi_AviFileManager* manager = agent->head.pAviFileMan;
    uint32_t exists[3] = {};
    uint64_t sizes[3] = {};
    qmf_AviPathDateTime d1{}, d2{};
    uint32_t r = avi_man_GetOrigPropFileInfo(owner, manager, &exists[0], &sizes[0], &d1, &d2);
    if (r == 0) r = avi_man_GetBkupPropFileInfo(owner, manager, &exists[1], &sizes[1], &d1, &d2);
    if (r == 0) r = avi_man_GetThumPictFileInfo(owner, manager, &exists[2], &sizes[2], &d1, &d2);
    if (r != 0) return avi_agent_Fail(agent, kAgentCapacity, r, __LINE__);
    // All three files must exist, because the growth is reckoned from their present sizes.
    if (exists[0] == 0 || exists[1] == 0 || exists[2] == 0)
        return avi_agent_Fail(agent, kAgentCapacity, AVI_ERR_INTERNAL, __LINE__);
    uint32_t whole = 0, remaining = 0;
    if ((r = avi_io_GetMediaRemainInfo(owner, avi_man_GetRootPath(manager), &whole, &remaining)) != 0)
        return avi_agent_Fail(agent, kAgentCapacity, r, __LINE__);
    uint32_t state = 0, b = 0, s = 0;
    r = avi_sdk_CheckIndexFileGrowth(owner, agent->values.thumbFileNo, sizes[0], sizes[1], sizes[2], remaining, 1,
                                     kAgentPropAllowance, 1, kAgentThumbAllowance, &state, &b, &s);
    if (r != 0) return avi_agent_Fail(agent, kAgentCapacity, r, __LINE__);
    // Kept in the cache so that avi_agent_GetEntryCounts can report it without reckoning again.
    avi_cache_SetGrowthState(agent->values.pEntryCache, state);
    if (growthState != nullptr) *growthState = state;
    if (blocks != nullptr) *blocks = b;
    if (slots != nullptr) *slots = s;
    return 0;
}

// ---- operations on the loaded index ---------------------------------------------------------

uint32_t avi_agent_CloseAVIndex(avi_AVIndexAgent* agent) {
    uint32_t r = agent_begin(agent, kAgentCloseAVIndex, __LINE__);
    if (r != 0) return r;
    r = avi_agent_CloseIndex(agent);
    return r != 0 ? avi_agent_Fail(agent, kAgentCloseAVIndex, r, __LINE__) : 0;
}

uint32_t avi_agent_OpenAVIndex(avi_AVIndexAgent* agent, uint32_t kind, uint32_t target) {
    uint32_t r = agent_begin(agent, kAgentOpenAVIndex, __LINE__);
    if (r != 0) return r;
    uint32_t k = 0, t = 0;
    r = avi_agent_CheckPair(kind, target, &k, &t);
    // The thumbnail switch is off here, so the thumbnail picture file is left unread and
    // thumbFileNo stays 0. The pair used is the checked one: a caller's (5, 3) is opened as (1,
    // 0).
    if (r == 0) r = avi_agent_OpenByFileStatus(agent, 0, k, t);
    return r != 0 ? avi_agent_Fail(agent, kAgentOpenAVIndex, r, __LINE__) : 0;
}

// Answers from the entry cache alone and opens nothing, so the numbers are those of the last load.
uint32_t avi_agent_GetEntryCounts(avi_AVIndexAgent* agent, avi_AgentEntryCounts* counts) {
    uint32_t r = agent_begin(agent, kAgentGetEntryCounts, __LINE__);
    if (r != 0) return r;
    if (counts == nullptr) return avi_agent_Fail(agent, kAgentGetEntryCounts, AVI_ERR_RANGE, __LINE__);
    std::memset(counts, 0, sizeof *counts);
    avi_EntryCache* cache = agent->values.pEntryCache;
    // The output slots are not the kinds: slot 0 holds kind 2, slot 1 kind 1, slot 2 kind 0, and
    // slot 5 kind 3. Changing this order changes what callers read from each slot.
    static constexpr uint32_t kOrder[6] = {2, 1, 0, 4, 5, 3};
    for (uint32_t i = 0; i < 6; ++i) {
        counts->contents[i] = avi_cache_GetContentNum(cache, kOrder[i]);
        counts->dates[i] = avi_cache_GetDateNum(cache, kOrder[i]);
    }
    // The playlists follow the same reversal: slot 0 is kind 2 and slot 1 is kind 1.
    for (uint32_t i = 0; i < 2; ++i) {
        counts->playListContents[i] = avi_cache_GetPlaylistContentNum(cache, 2 - i);
        counts->playLists[i] = avi_cache_GetPlaylistNum(cache, 2 - i);
    }
    counts->growthState = avi_cache_GetGrowthState(cache);
    counts->foreignIdentifier = avi_cache_GetPropFilesValid(cache);
    return 0;
}

// The answer is the class of the first M2PS content whose class is not 2. Classes 2, 2, 0 give 0
// at the third content; 2 is left when all contents are of class 2, when there are none, or when a
// step fails.
uint32_t avi_agent_JudgeContents(avi_AVIndexAgent* agent, uint32_t kind, uint32_t target, uint32_t* classValue) {
    uint32_t r = agent_begin(agent, kAgentJudgeContents, __LINE__);
    if (r != 0) return r;
    if (classValue == nullptr) return avi_agent_Fail(agent, kAgentJudgeContents, AVI_ERR_RANGE, __LINE__);
    *classValue = 2;
    uint32_t k = 0, t = 0;
    r = avi_agent_CheckPair(kind, target, &k, &t);
    if (r == 0) r = avi_agent_OpenByFileStatus(agent, 0, k, t);
    if (r != 0) return avi_agent_Fail(agent, kAgentJudgeContents, r, __LINE__);
    CS_AviAcsr* owner = agent->head.owner;
    avi_EntryCache* cache = agent->values.pEntryCache;
    avi_WalkStep step{};
    r = avi_common_FirstPosition(owner, cache, agent->pLog, ag_kM2ps, 0, &step);
    while (r == 0 && step.exists != 0) {
        uint16_t profile = 0;
        uint32_t profileClass = 2;
        if ((r = avi_sdk_GetContentProfileIndex(owner, step.entry, &profile)) != 0) break;
        if ((r = avi_common_GetProfileClass(owner, cache, agent->head.setDef, nullptr, nullptr, 0, agent->pLog, profile,
                                            &profileClass)) != 0)
            break;
        if (profileClass != 2) {
            *classValue = profileClass;
            return 0;
        }
        r = avi_common_NextPosition(owner, cache, agent->pLog, ag_kM2ps, 0, &step);
    }
    return r != 0 ? avi_agent_Fail(agent, kAgentJudgeContents, r, __LINE__) : 0;
}

uint32_t avi_agent_CheckCapacity(avi_AVIndexAgent* agent, uint32_t* growthState) {
    uint32_t r = agent_begin(agent, kAgentCheckCapacity, __LINE__);
    if (r != 0) return r;
    // The switch is on because the capacity check needs the thumbnail record.
    // avi_agent_CheckPropFiles runs the same three steps in the same order.
    r = avi_agent_OpenByFileStatus(agent, 1, 1, 0);
    if (r == 0) r = avi_man_SetOrigPropFileOpen(agent->head.owner, agent->head.pAviFileMan, 0);
    if (r == 0) r = avi_agent_CalcCapacity(agent, growthState, nullptr, nullptr);
    return r != 0 ? avi_agent_Fail(agent, kAgentCheckCapacity, r, __LINE__) : 0;
}

uint32_t avi_agent_GetLastMovieFileInfo(avi_AVIndexAgent* agent, char* name, avi_DateTime* date) {
    uint32_t r = agent_begin(agent, kAgentGetLastMovieFileInfo, __LINE__);
    if (r != 0) return r;
    // The original is opened first, so if that fails the call ends before
    // avi_agent_OpenByFileStatus replaces the loaded index and its file state.
    r = avi_man_SetOrigPropFileOpen(agent->head.owner, agent->head.pAviFileMan, 0);
    if (r == 0) r = avi_agent_OpenByFileStatus(agent, 0, 1, 0);
    if (r == 0) r = avi_man_GetLastMovieFileInfo(agent->head.owner, agent->pLog, name, date);
    return r != 0 ? avi_agent_Fail(agent, kAgentGetLastMovieFileInfo, r, __LINE__) : 0;
}
