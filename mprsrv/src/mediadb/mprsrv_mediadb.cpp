/*
 * Holds the last known facts about the medium as arrays of words and derives inhibit factors,
 * media state, share area and repair progress from them. Setters copy a whole record in under its
 * semaphore and getters copy it out, with word 0 as the status, 0 meaning valid; a cleared record
 * is all ones and so reads as not valid. The derived queries work on such copies, taken one after
 * another, so two records in one answer may stem from different moments. The semaphores must exist
 * before Init, which already takes them.
 */
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"

#include <atomic>
#include <cstring>

#include "app/core/cmn.h"
#include "mprsrv/src/cmn/mprsrv_tc.h"

namespace {

// One semaphore guards each record, so a reader of one never waits for a writer of another. No
// function here takes a second one while holding the first, so there is no lock order to keep; a
// change should preserve that.
constexpr int32_t kSemInh = 133;
constexpr int32_t kSemMovieInh = 134;
constexpr int32_t kSemMedia = 136;
constexpr int32_t kSemMovieMedia = 137;
constexpr int32_t kSemMediaState = 140;
constexpr int32_t kSemMovieRemain = 132;
constexpr int32_t kSemContentTotal = 141;
constexpr int32_t kSemRepairProgress = 130;
constexpr int32_t kSemRepairActive = 138;
constexpr int32_t kSemRepairTotal = 139;
// The movie media information's repair status of MP4 movies that differ from the medium's
// AV index (it gives MPRSRV_MEDIA_STATE_MP4_REPAIR, the repair flags' MP4 bit).
constexpr uint32_t kMovieNeedMp4Repair = 5;

uint32_t s_inh[MPRSRV_MEDIA_DB_INH_WORDS];
uint32_t s_movie_inh[MPRSRV_MEDIA_DB_MOVIE_INH_WORDS];
uint32_t s_media[MPRSRV_MEDIA_DB_MEDIA_WORDS];
uint32_t s_movie_media[MPRSRV_MEDIA_DB_MOVIE_MEDIA_WORDS];
uint32_t s_movie_remain[MPRSRV_MEDIA_DB_MOVIE_REMAIN_WORDS];
uint32_t s_content_total[MPRSRV_MEDIA_DB_CONTENT_TOTAL_WORDS];
// The default is AVCHD (4) plus AVC MP4 (1). Neither Init nor Clear touches it, so a set chosen
// earlier survives a restart of the database.
uint32_t s_codec_set = 5;
MprsrvMediaStateRecord s_media_state = {0xFFFFFFFF, 0};
uint32_t s_share_codec = 0;

// The filled rows share one start address and differ only in size, so they describe overlapping
// uses of the same memory. The row order matters, because MPRSRV_MEDIA_DB_GetShareAreaKind returns
// fixed indexes into this table.
const MprsrvShareArea kShareAreas[MPRSRV_SHARE_AREA_ROWS] = {
    {0x12EA3000, 88936448}, {0x12EA3000, 90656768}, {0x12EA3000, 97472512}, {0, 0},
    {0, 0},                 {0x12EA3000, 92819456}, {0x12EA3000, 70635520}, {0x12EA3000, 66293760},
    {0x12EA3000, 77934592}, {0x12EA3000, 91328512}, {0x12EA3000, 98291712},
};

// A null source invalidates the record: filling with 0xFF makes the status word 0xFFFFFFFF, which
// is not 0. Otherwise the source must hold at least the given number of words.
void db_set(int32_t sem, uint32_t* record, size_t words, const uint32_t* from) {
    CMN_WaiSem(sem);
    if (from != nullptr) std::memcpy(record, from, words * 4);
    else std::memset(record, 0xFF, words * 4);
    CMN_SigSem(sem);
}

uint32_t db_get(int32_t sem, const uint32_t* record, size_t words, uint32_t* to) {
    CMN_WaiSem(sem);
    if (to != nullptr) std::memcpy(to, record, words * 4);
    // The status is read under the same lock as the copy, so the two belong together. The copy is
    // made whatever the status is, so callers must test the result before using the words; with a
    // null target they get the status alone.
    uint32_t status = record[0];
    CMN_SigSem(sem);
    return status;
}

// Word `index` of the movie inhibit record for AVCHD, else the media record's verdict.
uint32_t db_movie_inh(uint32_t codec, uint32_t index, uint32_t* factors) {
    // A codec set of exactly 2 has no AVCHD, so even codec 1 then goes by the media record.
    if (codec == 1 && s_codec_set != 2) {
        uint32_t words[MPRSRV_MEDIA_DB_MOVIE_INH_WORDS];
        uint32_t status = db_get(kSemMovieInh, s_movie_inh, MPRSRV_MEDIA_DB_MOVIE_INH_WORDS, words);
        // The word is passed on even when the status is not 0; after a clear it is 0xFFFFFFFF, all
        // factors set. The index must stay below the record's 25 words.
        if (factors != nullptr) *factors = words[index];
        return status;
    }
    uint32_t media[MPRSRV_MEDIA_DB_MEDIA_WORDS];
    uint32_t status = db_get(kSemMedia, s_media, MPRSRV_MEDIA_DB_MEDIA_WORDS, media);
    // An invalid record reports all factors. A valid one reports 0x40000000 when word 7 is not 0,
    // and no factor otherwise.
    if (factors != nullptr) *factors = status != 0 ? 0xFFFFFFFFu : media[7] != 0 ? 0x40000000u : 0;
    return status;
}

}  // namespace

// Returns the database to its state before any medium is known. The supported codec set and the
// repair total are deliberately not part of it.
void MPRSRV_MEDIA_DB_Init() {
    MPRSRV_MEDIA_DB_Clear();
    mprsrv_SetMediaStateRecord(MprsrvMediaStateRecord{0xFFFFFFFF, 0});
    s_share_codec = 0;
    MPRSRV_MEDIA_DB_SetFormatProgress(0);
    MPRSRV_MEDIA_DB_SetRecoveryStatus(0);
    MPRSRV_MEDIA_DB_SetRestoreStatus(0);
    MPRSRV_MEDIA_DB_SetSalvageReset(0);
    MPRSRV_MEDIA_DB_ClearRepairProgress();
    MPRSRV_MEDIA_DB_SetRepairActivePhases(0);
    // An index equal to the phase count selects no phase, so progress reported before a phase is
    // chosen is dropped.
    MPRSRV_MEDIA_DB_SetRepairPhaseIndex(MPRSRV_REPAIR_PHASES);
}

void mprsrv_SetMediaStateRecord(const MprsrvMediaStateRecord& record) {
    // State and card kind change together under the lock, so a reader cannot pair the state of one
    // card with the kind of another.
    CMN_WaiSem(kSemMediaState);
    s_media_state = record;
    CMN_SigSem(kSemMediaState);
}

MprsrvMediaStateRecord mprsrv_GetMediaStateRecord() {
    CMN_WaiSem(kSemMediaState);
    MprsrvMediaStateRecord record = s_media_state;
    CMN_SigSem(kSemMediaState);
    return record;
}

int32_t mprsrv_GetMediaState(MprsrvMediaStateRecord* out) {
    if (out == nullptr) return 1;
    *out = mprsrv_GetMediaStateRecord();
    return 0;
}

// Invalidates the six word records one by one, each under its own lock, so a reader in between can
// find some still valid. The media state record, the share-area codec and the repair data are left
// alone.
void MPRSRV_MEDIA_DB_Clear() {
    db_set(kSemInh, s_inh, MPRSRV_MEDIA_DB_INH_WORDS, nullptr);
    db_set(kSemMovieInh, s_movie_inh, MPRSRV_MEDIA_DB_MOVIE_INH_WORDS, nullptr);
    db_set(kSemMedia, s_media, MPRSRV_MEDIA_DB_MEDIA_WORDS, nullptr);
    db_set(kSemMovieMedia, s_movie_media, MPRSRV_MEDIA_DB_MOVIE_MEDIA_WORDS, nullptr);
    db_set(kSemMovieRemain, s_movie_remain, MPRSRV_MEDIA_DB_MOVIE_REMAIN_WORDS, nullptr);
    db_set(kSemContentTotal, s_content_total, MPRSRV_MEDIA_DB_CONTENT_TOTAL_WORDS, nullptr);
}

// As with the other record setters below, a null pointer marks the record not valid instead of
// being ignored.
void MPRSRV_MEDIA_DB_SetMovieRemain(const uint32_t* w) {
    db_set(kSemMovieRemain, s_movie_remain, MPRSRV_MEDIA_DB_MOVIE_REMAIN_WORDS, w);
}
uint32_t MPRSRV_MEDIA_DB_GetMovieRemain(uint32_t* w) {
    return db_get(kSemMovieRemain, s_movie_remain, MPRSRV_MEDIA_DB_MOVIE_REMAIN_WORDS, w);
}
void MPRSRV_MEDIA_DB_SetContentTotal(const uint32_t* w) {
    db_set(kSemContentTotal, s_content_total, MPRSRV_MEDIA_DB_CONTENT_TOTAL_WORDS, w);
}
uint32_t MPRSRV_MEDIA_DB_GetContentTotal(uint32_t* w) {
    return db_get(kSemContentTotal, s_content_total, MPRSRV_MEDIA_DB_CONTENT_TOTAL_WORDS, w);
}

void MPRSRV_MEDIA_DB_SetInhInfo(const uint32_t* w) { db_set(kSemInh, s_inh, MPRSRV_MEDIA_DB_INH_WORDS, w); }
uint32_t MPRSRV_MEDIA_DB_GetInhInfoRecord(uint32_t* w) { return db_get(kSemInh, s_inh, MPRSRV_MEDIA_DB_INH_WORDS, w); }
void MPRSRV_MEDIA_DB_SetMovieInhInfo(const uint32_t* w) {
    db_set(kSemMovieInh, s_movie_inh, MPRSRV_MEDIA_DB_MOVIE_INH_WORDS, w);
}
uint32_t MPRSRV_MEDIA_DB_GetMovieInhInfoRecord(uint32_t* w) {
    return db_get(kSemMovieInh, s_movie_inh, MPRSRV_MEDIA_DB_MOVIE_INH_WORDS, w);
}
void MPRSRV_MEDIA_DB_SetMediaInfo(const uint32_t* w) { db_set(kSemMedia, s_media, MPRSRV_MEDIA_DB_MEDIA_WORDS, w); }
uint32_t MPRSRV_MEDIA_DB_GetMediaInfo(uint32_t* w) { return db_get(kSemMedia, s_media, MPRSRV_MEDIA_DB_MEDIA_WORDS, w); }
void MPRSRV_MEDIA_DB_SetMovieMediaInfo(const uint32_t* w) {
    db_set(kSemMovieMedia, s_movie_media, MPRSRV_MEDIA_DB_MOVIE_MEDIA_WORDS, w);
}
uint32_t MPRSRV_MEDIA_DB_GetMovieMediaInfo(uint32_t* w) {
    return db_get(kSemMovieMedia, s_movie_media, MPRSRV_MEDIA_DB_MOVIE_MEDIA_WORDS, w);
}

void mprsrv_SetSupportedCodecSet(uint32_t set) { s_codec_set = set; }

// The bits are moved, not copied: item 3 (bits 0 and 1) gives 4 + 1 = 5, and item 4 gives 2. The
// default of 5 applies only to an item of exactly 0.
uint32_t mprsrv_CodecSetOfItem(uint32_t item) {
    if (item == 0) return 5;
    return ((item & 1u) != 0 ? 4u : 0u) | ((item & 2u) != 0 ? 1u : 0u) | ((item & 4u) != 0 ? 2u : 0u);
}
uint32_t mprsrv_GetSupportedCodecSet() { return s_codec_set; }

uint32_t MPRSRV_MEDIA_DB_GetRepairInfo(uint32_t* word) {
    if (word == nullptr) return 1;
    uint32_t media[MPRSRV_MEDIA_DB_MEDIA_WORDS];
    // The status decides whether word 5 is used, so the all-ones filling of a cleared record is
    // never reported as a repair need.
    uint32_t status = MPRSRV_MEDIA_DB_GetMediaInfo(media);
    *word = status == 0 ? media[5] : 0;
    return status;
}

int32_t MPRSRV_MEDIA_DB_GetInhInfo(uint32_t* factors) {
    if (factors == nullptr) return 1;
    *factors = 0;
    uint32_t flags = 0;
    uint32_t inh[MPRSRV_MEDIA_DB_INH_WORDS];
    // The tests run left to right and stop at the first failure, with the factors still 0 from
    // above.
    if (MPRSRV_MEDIA_DB_GetMediaState(&flags, nullptr) != 0 || flags == 0 || MPRSRV_MEDIA_DB_GetInhInfoRecord(inh) != 0)
        return 1;
    *factors = inh[2];
    uint32_t movie_inh[MPRSRV_MEDIA_DB_MOVIE_INH_WORDS];
    uint32_t movie_media[MPRSRV_MEDIA_DB_MOVIE_MEDIA_WORDS];
    // The movie part is optional: if either record is not valid, the call still succeeds with the
    // general factors alone. Both are checked again here because they may have changed since the
    // media state was read.
    if (s_codec_set != 2 && MPRSRV_MEDIA_DB_GetMovieInhInfoRecord(movie_inh) == 0 &&
        MPRSRV_MEDIA_DB_GetMovieMediaInfo(movie_media) == 0) {
        uint8_t bytes[sizeof movie_media];
        std::memcpy(bytes, movie_media, sizeof bytes);
        // Byte 4 is the first byte in memory of word 1, which is why the record is viewed as
        // bytes. The movie factors are added to the general ones, never replacing them.
        if (bytes[4] != 0) *factors |= movie_inh[23];
    }
    return 0;
}

// The status keeps its meaning through the cast: 0 stays valid, and the 0xFFFFFFFF of a cleared
// record becomes a negative, still nonzero result.
int32_t MPRSRV_MEDIA_DB_GetMoviePlayInhInfo(uint32_t codec, uint32_t* factors) {
    return static_cast<int32_t>(db_movie_inh(codec, 21, factors));
}
uint32_t MPRSRV_MEDIA_DB_GetMovieDeleteInhInfo(uint32_t codec, uint32_t* factors) {
    return db_movie_inh(codec, 22, factors);
}
uint32_t MPRSRV_MEDIA_DB_GetMovieAttrChgInhInfo(uint32_t codec, uint32_t* factors) {
    return db_movie_inh(codec, 24, factors);
}

// Combines the media and the movie media record into flags and a kind. Both outputs are optional
// and are written even when the result is 1, so a caller must look at the result as well.
int32_t MPRSRV_MEDIA_DB_GetMediaState(uint32_t* state, uint32_t* kind) {
    uint32_t media[MPRSRV_MEDIA_DB_MEDIA_WORDS];
    uint32_t movie[MPRSRV_MEDIA_DB_MOVIE_MEDIA_WORDS];
    bool mediaValid = MPRSRV_MEDIA_DB_GetMediaInfo(media) == 0;
    bool movieValid = MPRSRV_MEDIA_DB_GetMovieMediaInfo(movie) == 0;
    uint8_t bytes[sizeof media];
    std::memcpy(bytes, media, sizeof bytes);
    // The medium counts as usable only when the first bytes of words 1 and 3 are both nonzero.
    // Without that no flag is set at all, whatever the other words say.
    bool usable = mediaValid && bytes[4] != 0 && bytes[12] != 0;
    uint32_t flags = 0;
    if (usable) flags = media[7] == 1 ? 1 : media[7] == 2 ? 2 : 0;
    if (usable && movieValid) {
        // Maps the movie status to a flag: 1 gives 4, 2 gives 8, 3 gives 16, and 4 gives the same
        // bit as media word 7 being 1. Entry 0 is a filler, since the range test starts at 1.
        static const uint32_t kMovieBits[5] = {0, 4, 8, 16, 1};
        if (movie[2] >= 1 && movie[2] <= 4) flags |= kMovieBits[movie[2]];
        // The media core's status 5: the MP4 movies differ from the medium's AV index, the
        // repair's MP4 phase is due.
        if (movie[2] == kMovieNeedMp4Repair) flags |= MPRSRV_MEDIA_STATE_MP4_REPAIR;
    }
    // A missing movie record is a failure unless the codec set is exactly 2. With set 5, media
    // word 7 at 1 and no valid movie record, the flags are 1 and the kind 2, yet the result is 1.
    bool failed = !usable || (!movieValid && s_codec_set != 2);
    uint32_t movieWord = movieValid ? movie[2] : 0;
    uint32_t mediaKind = 0;
    // The order of the tests is the priority when several flags are set. For example, media word 7
    // at 2 with movie status 5 gives flags 0x22 and kind 3, while movie status 2 would give kind 2
    // through flag 8.
    if (flags == 0) mediaKind = 0;
    else if ((flags & 8) != 0) mediaKind = 2;
    else if ((flags & (4 | 16)) != 0) mediaKind = 1;
    else if ((flags & 1) != 0) mediaKind = movieWord == 4 ? 1 : 2;
    else if ((flags & 2) != 0) mediaKind = movieWord == 4 ? 1 : 3;
    if (state != nullptr) *state = flags;
    if (kind != nullptr) *kind = mediaKind;
    return failed ? 1 : 0;
}

void mprsrv_SetShareAreaCodec(uint32_t codec) { s_share_codec = codec; }

void MPRSRV_MEDIA_DB_GetShareAreaKind(uint32_t* row) {
    // Row 5 is the fallback for every category, chart or codec not named below.
    uint32_t chosen = 5;
    if (g_mprsrvTc.category == MPRSRV_CTG_REC) {
        chosen = 10;
    } else if (g_mprsrvTc.category == MPRSRV_CTG_PLAY) {
        // For chart 5 of playback the current content's codec decides: 2 takes row 7, 4 takes row
        // 9, and others, including 0 for none, keep row 5.
        if (g_mprsrvTc.svcTcNo == 5) chosen = s_share_codec == 2 ? 7 : s_share_codec == 4 ? 9 : 5;
        else if (g_mprsrvTc.svcTcNo == 9 || g_mprsrvTc.svcTcNo == 10) chosen = 2;
    }
    if (row != nullptr) *row = chosen;
}

int32_t MPRSRV_MEDIA_DB_GetShareArea(uint32_t row, MprsrvShareArea* area) {
    // The range is checked before the table is read. A null area is accepted and turns the call
    // into a plain check of the row.
    if (row >= MPRSRV_SHARE_AREA_ROWS) return 1;
    if (area != nullptr) *area = kShareAreas[row];
    return 0;
}

namespace {
// These are single words that need not agree with each other, so atomics serve instead of a
// semaphore.
std::atomic<uint32_t> s_db_recovery_status{0};
std::atomic<uint32_t> s_db_restore_status{0};
std::atomic<uint32_t> s_db_salvage_reset{0};
std::atomic<uint32_t> s_db_format_progress{0};
std::atomic<uint32_t> s_db_repair_phase{MPRSRV_REPAIR_PHASES};
uint32_t s_db_repair_progress[MPRSRV_REPAIR_PHASES] = {};
uint8_t s_db_repair_active = 0;
// The active-phase flag bits of each phase.
constexpr uint8_t kRepairPhaseBits[MPRSRV_REPAIR_PHASES] = {0x03, 0x1C, 0x20};
}  // namespace

void MPRSRV_MEDIA_DB_SetRecoveryStatus(uint32_t status) { s_db_recovery_status.store(status); }
uint32_t MPRSRV_MEDIA_DB_GetRecoveryStatus() { return s_db_recovery_status.load(); }
void MPRSRV_MEDIA_DB_SetRestoreStatus(uint32_t status) { s_db_restore_status.store(status); }
uint32_t MPRSRV_MEDIA_DB_GetRestoreStatus() { return s_db_restore_status.load(); }
void MPRSRV_MEDIA_DB_SetSalvageReset(uint32_t flag) { s_db_salvage_reset.store(flag); }
uint32_t MPRSRV_MEDIA_DB_GetSalvageReset() { return s_db_salvage_reset.load(); }
void MPRSRV_MEDIA_DB_SetFormatProgress(uint32_t percent) { s_db_format_progress.store(percent); }
uint32_t MPRSRV_MEDIA_DB_GetFormatProgress() { return s_db_format_progress.load(); }

namespace {
uint32_t s_db_repair_total = 0;  // not touched by Init: the repair screens read it across restarts of the server
}  // namespace

void MPRSRV_MEDIA_DB_AddTotal(uint32_t amount) {
    CMN_WaiSem(kSemRepairTotal);
    // Adding is a read followed by a write, so it needs the lock: two tasks adding at once could
    // otherwise lose one amount.
    s_db_repair_total += amount;
    CMN_SigSem(kSemRepairTotal);
}
uint32_t MPRSRV_MEDIA_DB_GetTotal() {
    CMN_WaiSem(kSemRepairTotal);
    uint32_t total = s_db_repair_total;
    CMN_SigSem(kSemRepairTotal);
    return total;
}
void MPRSRV_MEDIA_DB_ClearTotal() {
    CMN_WaiSem(kSemRepairTotal);
    s_db_repair_total = 0;
    CMN_SigSem(kSemRepairTotal);
}

void MPRSRV_MEDIA_DB_SetRepairPhaseIndex(uint32_t index) { s_db_repair_phase.store(index); }
uint32_t MPRSRV_MEDIA_DB_GetRepairPhaseIndex() { return s_db_repair_phase.load(); }

void MPRSRV_MEDIA_DB_SetRepairActivePhases(uint8_t flags) {
    CMN_WaiSem(kSemRepairActive);
    s_db_repair_active = flags;
    CMN_SigSem(kSemRepairActive);
}

uint8_t MPRSRV_MEDIA_DB_GetRepairActivePhases() {
    CMN_WaiSem(kSemRepairActive);
    uint8_t flags = s_db_repair_active;
    CMN_SigSem(kSemRepairActive);
    return flags;
}

void MPRSRV_MEDIA_DB_SetRepairProgress(uint32_t percent) {
    // The index is loaded once, and the range test and the write use that same value. Reading it
    // again for the write could pick up a change by another task and go past the array.
    uint32_t phase = s_db_repair_phase.load();
    if (phase >= MPRSRV_REPAIR_PHASES) return;
    CMN_WaiSem(kSemRepairProgress);
    s_db_repair_progress[phase] = percent;
    CMN_SigSem(kSemRepairProgress);
}

// Only the percentages are reset; the phase index and the active flags keep their values.
void MPRSRV_MEDIA_DB_ClearRepairProgress() {
    CMN_WaiSem(kSemRepairProgress);
    for (uint32_t& word : s_db_repair_progress) word = 0;
    CMN_SigSem(kSemRepairProgress);
}

int32_t MPRSRV_MEDIA_DB_GetRepairProgress(uint32_t* percent) {
    if (percent == nullptr) return 0;
    // The flags are fetched before the progress semaphore is taken, because the getter takes a
    // semaphore of its own.
    uint8_t active = MPRSRV_MEDIA_DB_GetRepairActivePhases();
    uint32_t progress[MPRSRV_REPAIR_PHASES];
    CMN_WaiSem(kSemRepairProgress);
    std::memcpy(progress, s_db_repair_progress, sizeof progress);
    CMN_SigSem(kSemRepairProgress);
    // An inactive phase counts as done.
    uint32_t sum = 0;
    // One set bit of a phase's group is enough to make it active. With flags 0x21 and progress 50,
    // 0 and 20, phase 1 is inactive: 50 + 100 + 20 = 170, and the division rounds down to 56.
    for (uint32_t i = 0; i < MPRSRV_REPAIR_PHASES; ++i) sum += (active & kRepairPhaseBits[i]) != 0 ? progress[i] : 100;
    *percent = sum / MPRSRV_REPAIR_PHASES;
    return 0;
}
