// The server's media database: the media core's latest answers about the medium, stored by
// the chart commands and read, each record under its own lock, by any task.
#pragma once

#include <cstdint>

constexpr uint32_t MPRSRV_MEDIA_DB_INH_WORDS = 3;
constexpr uint32_t MPRSRV_MEDIA_DB_MOVIE_INH_WORDS = 25;
constexpr uint32_t MPRSRV_MEDIA_DB_MEDIA_WORDS = 9;
constexpr uint32_t MPRSRV_MEDIA_DB_MOVIE_MEDIA_WORDS = 4;
constexpr uint32_t MPRSRV_MEDIA_DB_MOVIE_REMAIN_WORDS = 21;
constexpr uint32_t MPRSRV_MEDIA_DB_CONTENT_TOTAL_WORDS = 2;

void MPRSRV_MEDIA_DB_Init();
void MPRSRV_MEDIA_DB_Clear();
// The media core's records, copied whole; getters return the record's status word (0 valid).
void MPRSRV_MEDIA_DB_SetInhInfo(const uint32_t* words);
uint32_t MPRSRV_MEDIA_DB_GetInhInfoRecord(uint32_t* words);
void MPRSRV_MEDIA_DB_SetMovieInhInfo(const uint32_t* words);
uint32_t MPRSRV_MEDIA_DB_GetMovieInhInfoRecord(uint32_t* words);
void MPRSRV_MEDIA_DB_SetMediaInfo(const uint32_t* words);
uint32_t MPRSRV_MEDIA_DB_GetMediaInfo(uint32_t* words);
void MPRSRV_MEDIA_DB_SetMovieMediaInfo(const uint32_t* words);
uint32_t MPRSRV_MEDIA_DB_GetMovieMediaInfo(uint32_t* words);
// {status, 20 remaining recording times} and the content total {status, count of all types}.
void MPRSRV_MEDIA_DB_SetMovieRemain(const uint32_t* words);
uint32_t MPRSRV_MEDIA_DB_GetMovieRemain(uint32_t* words);
void MPRSRV_MEDIA_DB_SetContentTotal(const uint32_t* words);
uint32_t MPRSRV_MEDIA_DB_GetContentTotal(uint32_t* words);

// The media state of the medium, kept under semaphore 140: its state code and card kind (bit
// value 2 a wireless card); {0xFFFFFFFF, 0} when no drive is known (also after Init).
struct MprsrvMediaStateRecord {
    uint32_t state;
    uint8_t cardKind;
};
void mprsrv_SetMediaStateRecord(const MprsrvMediaStateRecord& record);
MprsrvMediaStateRecord mprsrv_GetMediaStateRecord();
// The same record copied into `out` under its lock; 0, or 1 for a null output.
int32_t mprsrv_GetMediaState(MprsrvMediaStateRecord* out);

// The camera's supported-codec set, set at start: bit value 4 AVCHD, 1 AVC MP4, 2 MPEG-4 MP4
// (5 AVCHD and AVC MP4; 2 alone switches the recording decisions to MPEG-4 MP4).
void mprsrv_SetSupportedCodecSet(uint32_t set);
// The set a backup item 0x1120600 names: its bit 0 gives AVCHD, bit 1 AVC MP4, bit 2 MPEG-4
// MP4; an item of 0 gives AVCHD and AVC MP4.
uint32_t mprsrv_CodecSetOfItem(uint32_t item);
uint32_t mprsrv_GetSupportedCodecSet();

// The movie-recording inhibit factors of the medium: for AVCHD recording the media core's
// (word 17 of its movie inhibit record, the result its status); else 0x40000000 for media
// word 7, 1 for media word 8, 0x1000 when no recording time is left, 0x10 when the medium has
// no room for another content (40,000 contents, or the file server has no next numbers or
// movie room). 1 when the media information, the time estimate or the file server cannot
// answer. Answered by mprsrv_api_movie (it asks the file server).
int32_t MPRSRV_MEDIA_DB_GetMovieRecInhInfo(uint32_t* factors);
// The repair need of the medium: word 5 of the media information (0 when that is not valid);
// the result is its status (0 valid), 1 for a null output.
uint32_t MPRSRV_MEDIA_DB_GetRepairInfo(uint32_t* word);
// Movie inhibit factors of a server codec type: the result is the status of the record used.
uint32_t MPRSRV_MEDIA_DB_GetMovieDeleteInhInfo(uint32_t codec, uint32_t* factors);
uint32_t MPRSRV_MEDIA_DB_GetMovieAttrChgInhInfo(uint32_t codec, uint32_t* factors);

struct MprsrvShareArea {
    uint32_t address;
    uint32_t size;
};
constexpr uint32_t MPRSRV_SHARE_AREA_ROWS = 11;
// The share-area row of the running chart (category and chart number of the engine; the
// current content's codec for playback entry).
void MPRSRV_MEDIA_DB_GetShareAreaKind(uint32_t* row);
// 0, or 1 for a row above 10 (the output is left as it was).
int32_t MPRSRV_MEDIA_DB_GetShareArea(uint32_t row, MprsrvShareArea* area);
// The codec type of the current content, for the share-area choice (0 none).
void mprsrv_SetShareAreaCodec(uint32_t codec);

// The recovery of the medium: the recovery status (2 and 3 after a recovery), the restore
// status (1 a restore is needed) and the salvage-reset flag; all 0 at start.
void MPRSRV_MEDIA_DB_SetRecoveryStatus(uint32_t status);
uint32_t MPRSRV_MEDIA_DB_GetRecoveryStatus();
void MPRSRV_MEDIA_DB_SetRestoreStatus(uint32_t status);
uint32_t MPRSRV_MEDIA_DB_GetRestoreStatus();
void MPRSRV_MEDIA_DB_SetSalvageReset(uint32_t flag);
uint32_t MPRSRV_MEDIA_DB_GetSalvageReset();
// The media core's format progress in percent.
void MPRSRV_MEDIA_DB_SetFormatProgress(uint32_t percent);
uint32_t MPRSRV_MEDIA_DB_GetFormatProgress();

// A repair runs in up to three phases. The phase index says which phase the next progress
// fills (3 at start: none); the active-phase flags (bits 0-1 phase 0, bits 2-4 phase 1, bit 5
// phase 2) say which phases the repair has; an inactive phase counts as done.
constexpr uint32_t MPRSRV_REPAIR_PHASES = 3;
// The running total of the AV index's repair time the repair's information steps found.
void MPRSRV_MEDIA_DB_AddTotal(uint32_t amount);
uint32_t MPRSRV_MEDIA_DB_GetTotal();
void MPRSRV_MEDIA_DB_ClearTotal();
void MPRSRV_MEDIA_DB_SetRepairPhaseIndex(uint32_t index);
uint32_t MPRSRV_MEDIA_DB_GetRepairPhaseIndex();
void MPRSRV_MEDIA_DB_SetRepairActivePhases(uint8_t flags);
uint8_t MPRSRV_MEDIA_DB_GetRepairActivePhases();
// Writes the progress of the phase the index selects (nothing for an index above 2).
void MPRSRV_MEDIA_DB_SetRepairProgress(uint32_t percent);
void MPRSRV_MEDIA_DB_ClearRepairProgress();

// Media-database queries of the screens and the server: 0 answered, nonzero when they cannot
// be (out then 0).
int32_t MPRSRV_MEDIA_DB_GetMoviePlayInhInfo(uint32_t medium, uint32_t* out);
// The current medium: its availability flags and media kind 1-3; nonzero when not usable.
int32_t MPRSRV_MEDIA_DB_GetMediaState(uint32_t* state, uint32_t* kind);
// The medium's inhibit factors: word 2 of the inhibit information, with word 23 of the movie
// inhibit information where the camera records AVCHD and the movie media information says
// the medium holds movies (its byte 4). 0; 1 with factors 0 when the medium is not usable, its
// media state has no flags or the inhibit information is not valid (or for a null output).
int32_t MPRSRV_MEDIA_DB_GetInhInfo(uint32_t* factors);
// The media information's restore need (word 6) of a restore that waits, but for another card
// than the one in the slot (the flash's journals are that card's).
constexpr uint32_t MPRSRV_MEDIA_NEED_RESTORE_OTHER_CARD = 2;
// The state's flag of a medium whose MP4 movies differ from its AV index (the repair's MP4 phase).
constexpr uint32_t MPRSRV_MEDIA_STATE_MP4_REPAIR = 0x20;
// The state's flag of a medium whose AVCHD database and AV index disagree (the movie media
// information's repair status 1: the database's own repair, which registers its movies the
// index lacks).
constexpr uint32_t MPRSRV_MEDIA_STATE_AVCHD_REPAIR = 0x04;
// The state's flags of the AV index's and the AVCHD database's repair steps (all below the MP4 flag).
constexpr uint32_t MPRSRV_MEDIA_STATE_AVI_STEPS = MPRSRV_MEDIA_STATE_MP4_REPAIR - 1;
// The repair's progress over its phases in percent (100 when none runs); always 0.
int32_t MPRSRV_MEDIA_DB_GetRepairProgress(uint32_t* percent);
