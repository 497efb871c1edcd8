// The MP4 file library's own records and routines, shared by its sources, its tests and the
// host tools that inspect what a read produced. Callers of the library use mp4lib.h.
//
// Every box the library keeps is a record that begins with the box's size and type (and
// version and flags for a full box), followed by its fields in file order; size 0 means the
// box is absent. Sizes are recomputed from the content before every write.
#pragma once

#include <cstddef>
#include <new>

#include "mp4lib/mp4lib.h"
#include "mpr/utils/byte_order.h"

// ---- internal codes and read status -----------------------------------------------------------
inline constexpr UInt32 QMF_ICD_FAIL = 0x5001;
inline constexpr UInt32 QMF_ICD_WARNINGS = 0x5005;
inline constexpr UInt32 QMF_ICD_BAD_INDEX = 0x500A;
inline constexpr UInt32 QMF_ICD_SELF_CONTAINED = 0x500B;
inline constexpr UInt32 QMF_ICD_UNDERFLOW = 0x500D;
inline constexpr UInt32 QMF_ICD_OVERFLOW = 0x500E;
inline constexpr UInt32 QMF_ICD_NULL_OBJECT = 0x500F;

inline constexpr UInt32 QMF_RDST_SIZE = 0x00000001;
inline constexpr UInt32 QMF_RDST_COUNT = 0x00000002;
inline constexpr UInt32 QMF_RDST_SKIPPED = 0x00000004;
inline constexpr UInt32 QMF_RDST_DUPLICATE = 0x00000008;
inline constexpr UInt32 QMF_RDST_LIMIT = 0x00000010;
inline constexpr UInt32 QMF_RDST_DATAREF = 0x00000020;
inline constexpr UInt32 QMF_RDST_FRAGMENTS = 0x00010000;
inline constexpr UInt32 QMF_RDST_FRAGDURATION = 0x00040000;
inline constexpr UInt32 QMF_RDST_FRAGINDEX = 0x00080000;
inline constexpr UInt32 QMF_RDST_MALFORMED = 0x20000000;
inline constexpr UInt32 QMF_RDST_NOMEM = 0x40000000;
inline constexpr UInt32 QMF_RDST_IO = 0x80000000;
inline constexpr UInt32 QMF_RDST_FATAL = 0xE0000000;

// The one format type the building and sample-description calls accept; any other answers
// QMF_ERCD_FORMATTYPE.
inline constexpr Int32 QMF_FORMAT_TYPE = 5;

// The largest track count of a movie: the public track count is 16-bit.
inline constexpr UInt32 QMF_MAX_TRACKS = 65535;
// The handler value the MTSM reader and writer pass for its sample descriptions: no
// four-character code, never written.
inline constexpr UInt32 QMF_META_SAMPLE_HANDLER = 1;
// Rows per block of the row tables that the library fills itself.
inline constexpr UInt32 QMF_ROWS_PER_BLOCK = 1000;

// ---- mode machine -------------------------------------------------------------------------------
class qmf_ModeRecord {
public:
    Int32 m_currentMode;
    Int32 m_pendingMode;  // -1 = keep the current mode
};

struct qmf_ModeCell {
    Int32 m_admitted;
    Int32 m_nextMode;
};
extern const qmf_ModeCell qmf_checkModeTbl[18 * 10];
extern const Int32 qmf_transitModeByMoofTbl[10];

// Runs steps 1-3 of the mode protocol: 0 or QMF_ERCD_MODE.
UInt32 qmf_CheckMode(qmf_ModeRecord* record, UInt32 check);
// Step 5: after a successful implementation.
void qmf_CommitMode(qmf_ModeRecord* record);
bool qmf_IsOnDemandMode(const qmf_ModeRecord* record);

// ---- handle -------------------------------------------------------------------------------------
class qmf_ReadContext {
public:
    Mp4FileIf* mp_file;
    UInt32 m_status;
    UInt32 m_writeFailed;
    UInt32 m_keptFragmentLimit;
    UInt32 m_windowAlignment;
    UInt32 m_windowInitial;
    UInt32 m_windowLength;
    UInt32 m_windowMaximum;
    UInt32 m_fragmentSeen;
    Mp4FileIf* mp_savedFile;
    UInt32 m_fileAttached;
    UInt32 m_writePhase;
    qmf_ModeRecord* mp_modeRecord;
    // Set by a read pass that met what the fragment, random-access and on-demand table
    // code handles; the read entries then answer QMF_ERCD_NOTSUPPORT.
    UInt32 m_unsupported;
};

class qmf_Handle {
public:
    qmf_Movie* mp_movie;
    qmf_ReadContext* mp_readContext;
    UInt32 m_options;
};

// ---- allocation (counted through the media core's allocator, never throws) -------------------------
void* qmf_port_Malloc(size_t size);
void* qmf_port_Calloc(size_t size);
void qmf_port_Free(void* memory);

// ---- memory and string routines (the standard ones; the destination size of the copy is the
// bounded copy's business, qmf_MemMove's caller compares it) ----------------------------------------
void qmf_port_Memset(void* memory, Int32 byte, size_t count);
void qmf_port_Memcpy(void* destination, size_t destinationSize, const void* source, size_t count);
char* qmf_port_Strcpy(char* destination, const char* source);
char* qmf_port_Strcat(char* destination, const char* source);
size_t qmf_port_Strlen(const char* text);
Int32 qmf_port_Strcmp(const char* left, const char* right);
Int32 qmf_port_Strncmp(const char* left, const char* right, size_t count);
char* qmf_port_Strncat(char* destination, const char* source, size_t count);
char* qmf_port_Strncpy(char* destination, const char* source, size_t count);
void* qmf_Malloc(size_t size);
void* qmf_Calloc(size_t size);
UInt32 qmf_Free(void* memory);
extern UInt32 mallocCounter;
extern UInt32 freeCounter;

// A zero-filled record; records are trivially destructible.
template <class T>
T* qmf_New() {
    void* memory = qmf_Calloc(sizeof(T));
    return memory != nullptr ? new (memory) T() : nullptr;
}

UInt32 qmf_MemMove(void* destination, UInt32 destinationSize, const void* source, UInt32 count);
UInt32 qmf_CheckAdd64(UInt64 a, UInt64 b, UInt64 c, UInt64 d, UInt64 e);
UInt32 qmf_CheckAdd32(UInt64 a, UInt64 b, UInt64 c, UInt64 d, UInt64 e);
UInt32 qmf_DateTimeToSeconds(const qmf_DateTime* dateTime, UInt32* seconds);
UInt32 qmf_SecondsToDateTime(UInt32 seconds, qmf_DateTime* dateTime);

// ---- paged array ----------------------------------------------------------------------------------
class qmf_Page {
public:
    UInt32 m_byteSize;
    UInt8* mp_bytes;
    qmf_Page* mp_prev;
    qmf_Page* mp_next;
};
class qmf_PagedArray {
public:
    UInt32 m_elementSize;
    UInt32 m_count;
    UInt32 m_capacity;
    UInt32 m_perPage;
    UInt32 m_pageCount;
    qmf_Page* mp_first;
    qmf_Page* mp_last;
};
UInt32 qmf_PagedArray_Create(UInt32 elementSize, UInt32 perPage, qmf_PagedArray** array);
UInt32 qmf_PagedArray_GetCount(const qmf_PagedArray* array, UInt32* count);
UInt32 qmf_PagedArray_Get(const qmf_PagedArray* array, UInt32 index, void* element);
UInt32 qmf_PagedArray_Set(qmf_PagedArray* array, UInt32 index, const void* element);
UInt32 qmf_PagedArray_Append(qmf_PagedArray* array, const void* element);
UInt32 qmf_PagedArray_Insert(qmf_PagedArray* array, UInt32 index, const void* element);
UInt32 qmf_PagedArray_Remove(qmf_PagedArray* array, UInt32 index);
void qmf_PagedArray_Destroy(qmf_PagedArray* array);

// ---- porting layer and stream I/O -------------------------------------------------------------------
UInt32 qmf_port_Write(const void* bytes, UInt32 count, Mp4FileIf* file);
UInt32 qmf_port_WriteBE(UInt32 value, UInt32 width, Mp4FileIf* file);
UInt32 qmf_port_Read(void* buffer, UInt32 count, Mp4FileIf* file);
UInt32 qmf_port_ReadBE(UInt32* value, UInt32 width, Mp4FileIf* file);
Int32 qmf_port_Seek(Mp4FileIf* file, UInt64 offset, Int32 whence);
UInt64 qmf_port_Tell(Mp4FileIf* file);
UInt64 qmf_port_GetFileSize(Mp4FileIf* file);

UInt32 qmf_SeekAbs(Mp4FileIf* file, UInt64 position);
UInt32 qmf_WriteBytes(const void* bytes, UInt32 count, qmf_ReadContext* context);
void qmf_WriteU8(UInt8 value, qmf_ReadContext* context);
void qmf_WriteU16BE(UInt16 value, qmf_ReadContext* context);
void qmf_WriteU32BE(UInt32 value, qmf_ReadContext* context);
UInt32 qmf_WriteWordsBE(UInt32* words, UInt32 byteCount, qmf_ReadContext* context);
UInt32 qmf_ReadWordsBE(UInt32* words, UInt32 byteCount, qmf_ReadContext* context);
UInt32 qmf_ReadWordsTo64(UInt64* cells, UInt32 byteCount, qmf_ReadContext* context);

// ---- row tables ---------------------------------------------------------------------------------------
class qmf_RowBlock {
public:
    UInt32 m_rowCount;
    UInt32 m_rowCapacity;
    UInt32 m_width;
    qmf_RowBlock* mp_next;
    UInt32* mp_cells32;
    UInt64* mp_cells64;
    // Kept in the first block only: the chain's last block, so that an append does not walk
    // the chain (an hour's recording has thousands of blocks per table).
    qmf_RowBlock* mp_last;
};
using qmf_RowTable = qmf_RowBlock*;  // the first block; null = empty

qmf_RowBlock* qmf_RowTable_FindBlock(qmf_RowBlock* first, UInt32* row);
UInt32 qmf_RowTable_GetCell(qmf_RowTable table, UInt32 row, UInt32 column, UInt32* value);
UInt32 qmf_RowTable_GetCell64(qmf_RowTable table, UInt32 row, UInt32 column, UInt64* value);
UInt32 qmf_RowTable_GetRow(qmf_RowTable table, UInt32 row, UInt32* cells);
UInt32 qmf_RowTable_SetCell(qmf_RowTable table, UInt32 row, UInt32 expectedWidth, UInt32 column, UInt32 value);
UInt32 qmf_RowTable_SetCell64(qmf_RowTable table, UInt32 row, UInt32 expectedWidth, UInt32 column, UInt64 value);
UInt32 qmf_RowTable_AppendRow(qmf_RowTable* table, UInt32 cellCount, const UInt32* cells, UInt32 rowCapacity);
UInt32 qmf_RowTable_AppendRow64(qmf_RowTable* table, UInt32 cellCount, const UInt64* cells, UInt32 rowCapacity);
UInt32 qmf_RowTable_UpperIndex(qmf_RowTable table, UInt32 value, UInt32 column, UInt32* row);
UInt32 qmf_RowTable_FindBySum(qmf_RowTable table, UInt32* amount, UInt32 column, UInt32* row);
// Sums in 64 bits: a sum past 2^32 - 1 gives QMF_ERCD_FORMAT.
UInt32 qmf_RowTable_SumColumn(qmf_RowTable table, UInt32 firstRow, UInt32 lastRow, UInt32 column, UInt32* sum);
UInt32 qmf_RowTable_DeleteRows(qmf_RowTable* table, UInt32 firstRow, UInt32 lastRow, UInt32 width);
UInt32 qmf_RowTable_DeleteRows64(qmf_RowTable* table, UInt32 firstRow, UInt32 lastRow, UInt32 width);
qmf_RowBlock* qmf_RowTable_Compact(qmf_RowBlock* first);
UInt32 qmf_RowTable_SetWidth(qmf_RowTable* table, UInt32 newWidth);
void qmf_RowTable_Release(qmf_RowBlock* first);
// Appends a block of `rows` rows whose cells the caller fills (the box reader's bulk path).
UInt32 qmf_RowTable_AppendBlock(qmf_RowTable* table, UInt32 width, UInt32 rows, bool wide, qmf_RowBlock** block);

// ---- box records ------------------------------------------------------------------------------------
class qmf_Ftyp {
public:
    UInt32 m_size;
    UInt32 m_type;
    UInt32 m_majorBrand;
    UInt32 m_minorVersion;
    UInt16 m_brandCount;
    UInt16 m_brandCapacity;  // a multiple of 5
    UInt32* mp_brands;
};

class qmf_Mvhd {
public:
    UInt32 m_size;
    UInt32 m_type;
    UInt8 m_version;
    UInt32 m_flags;
    UInt32 m_creationTime;
    UInt32 m_modificationTime;
    UInt32 m_timeScale;
    UInt32 m_duration;
    UInt32 m_rate;
    UInt16 m_volume;
    UInt8 m_reserved[10];
    UInt32 m_matrix[9];
    UInt32 m_predefined[6];
    UInt32 m_nextTrackId;
};

class qmf_Tkhd {
public:
    UInt32 m_size;
    UInt32 m_type;
    UInt8 m_version;
    UInt32 m_flags;
    UInt32 m_creationTime;
    UInt32 m_modificationTime;
    UInt32 m_trackId;
    UInt32 m_reserved1;
    UInt32 m_duration;  // movie time scale
    UInt32 m_reserved2[2];
    Int16 m_layer;
    Int16 m_alternateGroup;
    UInt16 m_volume;
    UInt16 m_reserved3;
    UInt32 m_matrix[9];
    UInt32 m_width;  // 16.16
    UInt32 m_height;
};

class qmf_Mdhd {
public:
    UInt32 m_size;
    UInt32 m_type;
    UInt8 m_version;
    UInt32 m_flags;
    UInt32 m_creationTime;
    UInt32 m_modificationTime;
    UInt32 m_timeScale;
    UInt32 m_duration;  // media time scale
    UInt16 m_language;
    UInt16 m_predefined;
};

class qmf_Hdlr {
public:
    UInt32 m_size;
    UInt32 m_type;
    UInt8 m_version;
    UInt32 m_flags;
    UInt32 m_predefined;
    UInt32 m_handlerType;
    UInt32 m_reserved[3];
    char m_name[65];  // NUL-terminated here, whatever the form in the file
    UInt32 m_lengthPrefixed;  // 1: written as a length byte and the characters
};

class qmf_Vmhd {
public:
    UInt32 m_size;
    UInt32 m_type;
    UInt8 m_version;
    UInt32 m_flags;
    UInt16 m_graphicsMode;
    UInt16 m_opcolor[3];
};
class qmf_Smhd {
public:
    UInt32 m_size;
    UInt32 m_type;
    UInt8 m_version;
    UInt32 m_flags;
    UInt16 m_balance;
    UInt16 m_reserved;
};
class qmf_Nmhd {
public:
    UInt32 m_size;
    UInt32 m_type;
    UInt8 m_version;
    UInt32 m_flags;
};

class qmf_DataRefEntry {
public:
    UInt32 m_size;
    UInt32 m_type;
    UInt8 m_version;
    UInt32 m_flags;   // 1 = the media is in the same file
    char* mp_location;  // NUL-terminated, or null
    qmf_DataRefEntry* mp_next;
};
class qmf_Dref {
public:
    UInt32 m_size;
    UInt32 m_type;
    UInt8 m_version;
    UInt32 m_flags;
    UInt32 m_entryCount;
    qmf_DataRefEntry* mp_first;
};
class qmf_Dinf {
public:
    UInt32 m_size;
    UInt32 m_type;
    qmf_Dref m_dref;
};

class qmf_Elst {
public:
    UInt32 m_size;
    UInt32 m_type;
    UInt8 m_version;
    UInt32 m_flags;
    UInt32 m_entryCount;
    qmf_RowTable mp_rows;  // {segment duration, media time (signed, -1 empty), media rate}
};
class qmf_Edts {
public:
    UInt32 m_size;
    UInt32 m_type;
    qmf_Elst m_elst;
};

class qmf_TrefSync {
public:
    UInt32 m_size;
    UInt32 m_type;
    UInt16 m_count;
    UInt16 m_capacity;
    UInt32* mp_ids;
};
class qmf_Tref {
public:
    UInt32 m_size;
    UInt32 m_type;
    qmf_TrefSync* mp_sync;
};

// ---- sample descriptions ----------------------------------------------------------------------------
class qmf_VisualPart {
public:
    UInt16 m_predefined1;
    UInt16 m_reserved1;
    UInt32 m_predefined2[3];
    UInt16 m_width;
    UInt16 m_height;
    UInt32 m_horizontalResolution;
    UInt32 m_verticalResolution;
    UInt32 m_reserved2;
    UInt16 m_frameCount;
    UInt8 m_compressorName[32];
    UInt16 m_depth;
    UInt16 m_predefined3;
};
class qmf_AudioPart {
public:
    UInt16 m_version;
    UInt16 m_revision;
    UInt32 m_vendor;
    UInt16 m_channelCount;
    UInt16 m_sampleSize;
    UInt16 m_compressionId;
    UInt16 m_packetSize;
    UInt32 m_sampleRate;
    UInt32 m_extension[4];  // when the version is not 0
};
class qmf_GraphicsPart {
public:
    UInt16 m_value1;
    UInt16 m_reserved;
    UInt16 m_value2;
    UInt16 m_value3;
    UInt32 m_value4;
    UInt32 m_value5;
    UInt16 m_value6;
    UInt16 m_value7;
    UInt32 m_value8Word;  // value 8 in the top byte; the other bytes as read
};
class qmf_RawBox {
public:
    UInt32 m_size;
    UInt32 m_type;
    UInt8* mp_payload;  // size - 8 bytes
};
class qmf_Esds {
public:
    UInt32 m_size;
    UInt32 m_type;
    UInt8 m_version;
    UInt32 m_flags;
    UInt32 m_length;
    UInt8* mp_bytes;
};
class qmf_ParamSet {
public:
    UInt16 m_length;
    UInt8* mp_bytes;
};
class qmf_AvcC {
public:
    UInt32 m_size;
    UInt32 m_type;
    UInt8 m_configurationVersion;
    UInt8 m_profile;
    UInt8 m_compatibility;
    UInt8 m_level;
    UInt8 m_lengthByte;  // reserved bits and NAL length size minus one
    UInt8 m_spsByte;     // reserved bits and the sequence parameter set count
    UInt8 m_ppsCount;
    qmf_PagedArray* mp_sps;  // of qmf_ParamSet
    qmf_PagedArray* mp_pps;
    // What follows the counted sets (the High-profile extension of ISO/IEC 14496-15), kept
    // and written back unchanged.
    UInt32 m_extensionLength;
    UInt8* mp_extension;
};

enum qmf_EntryPart : UInt32 { QMF_PART_RAW = 0, QMF_PART_VISUAL = 1, QMF_PART_AUDIO = 2, QMF_PART_GRAPHICS = 3 };

class qmf_Stsd;
class qmf_SampleEntry {
public:
    UInt32 m_size;
    UInt32 m_type;
    UInt8 m_reserved[6];
    UInt16 m_dataRefIndex;
    UInt32 m_handler;
    qmf_DataRefEntry* mp_dataRef;
    UInt32 m_number;
    qmf_Stsd* mp_stsd;
    qmf_Track* mp_track;  // null for the entries of a meta-sample box
    qmf_SampleEntry* mp_next;
    UInt32 m_part;  // qmf_EntryPart
    qmf_VisualPart m_visual;
    qmf_AudioPart m_audio;
    qmf_GraphicsPart m_graphics;
    UInt32 m_rawLength;
    UInt8* mp_raw;
    qmf_Esds* mp_esds;
    qmf_AvcC* mp_avcC;
    qmf_RawBox* mp_extra[3];
};
class qmf_Stsd {
public:
    UInt32 m_size;
    UInt32 m_type;
    UInt8 m_version;
    UInt32 m_flags;
    UInt32 m_entryCount;
    qmf_SampleEntry* mp_first;
};

// ---- sample tables ----------------------------------------------------------------------------------
class qmf_TableRecord {
public:
    UInt32 m_size;  // 0 = absent
    UInt32 m_type;
    UInt8 m_version;
    UInt32 m_flags;
    UInt32 m_rowCount;
    qmf_RowTable mp_rows;
};
class qmf_SizeTable : public qmf_TableRecord {
public:
    UInt32 m_constantSize;  // non-zero: every sample has this size, no rows
    UInt32 m_sampleCount;
};
class qmf_TrackSampleTables {
public:
    qmf_TableRecord m_stts;
    qmf_TableRecord m_ctts;
    qmf_TableRecord m_stsc;
    qmf_SizeTable m_stsz;
    qmf_TableRecord m_stco;  // 64-bit cells
    qmf_TableRecord m_stss;
    // Lookup cursors; row 0 = unset.
    UInt32 m_sttsCursorRow, m_sttsCursorSample, m_sttsCursorTime;
    UInt32 m_stscCursorRow, m_stscCursorSample;
    UInt32 m_stssCursorRow, m_stssCursorSample;
    UInt32 m_cttsCursorRow, m_cttsCursorSample;
    UInt8 m_newChunkPending;
    UInt32 m_stblSize;
};
class qmf_TrackTableState {
public:
    UInt32 m_firstSample;
    UInt32 m_firstChunk;
    UInt32 m_baseTime;
    UInt32 m_heldDuration;
    UInt32 m_fragmentBoundaryPending;
    UInt32 m_nextSample;
    UInt64 m_nextFragmentPos;
    qmf_RowTable mp_fragments;  // {written, sequence number, last chunk}
    UInt32 m_fragmentCount;
    UInt32 m_totalsKnown;
    UInt32 m_totalSamples;
    UInt32 m_totalDuration;
    qmf_ReadContext* mp_readContext;
    UInt32 m_floorSample;
    UInt32 m_floorTime;
    UInt32 m_floorChunk;
};

// ---- on-demand table cache (playback reads) -------------------------------------------------------------
// The six tables in the order the reader and the cache number them.
enum qmf_TableKind : UInt32 {
    QMF_TABLE_STTS, QMF_TABLE_CTTS, QMF_TABLE_STSC, QMF_TABLE_STSZ, QMF_TABLE_STCO, QMF_TABLE_STSS, QMF_TABLE_KINDS
};
class qmf_CacheBlock {
public:
    UInt32 m_firstEntry;  // a multiple of the window alignment
    UInt32 m_entryCount;
    UInt32 m_loaded;      // 0: free
    UInt32* mp_words;     // entries in host order, windowAlignment of them at most
};
class qmf_CachedTable {
public:
    UInt32 m_present;
    UInt32 m_entryCount;
    UInt32 m_wordsPerEntry;
    UInt64 m_entriesPos;  // file position of the first entry
    UInt32 m_blockCount;  // the pool, fixed when the header is read
    qmf_CacheBlock* mp_blocks;
    // stsz (samples) and stco (chunks): the window of entries kept.
    UInt32 m_windowStart;
    UInt32 m_windowCount;
    UInt32 m_blockReads;  // blocks read from the file so far
};
class qmf_TableCache {
public:
    qmf_CachedTable m_tables[QMF_TABLE_KINDS];
    qmf_ReadContext* mp_context;
    qmf_Track* mp_track;
    // Set by an entry read that failed during a lookup; the lookup returns it.
    UInt32 m_error;
    UInt32 m_depth;    // nesting of lookups: the outermost one's mayLoad holds
    UInt32 m_mayLoad;
};

// ---- private boxes -----------------------------------------------------------------------------------
class qmf_Prof {
public:
    UInt32 m_size;  // 0 = absent
    UInt8 m_version;
    UInt32 m_flags;
    UInt32 m_hasFileEntry;
    UInt32 m_fileWords[2];
    UInt32 m_audioCount;
    UInt32* mp_audio;  // 8 words each
    UInt32 m_videoCount;
    UInt32* mp_video;  // 10 words each
};

class qmf_MetaItem {
public:
    UInt16 m_size;
    UInt32 m_code;
    UInt16 m_language;
    UInt16 m_kind;
    UInt32 m_dataLength;  // opaque payloads
    UInt8* mp_data;
    UInt32 m_valueA;      // structured payloads (kind 0x0101)
    UInt32 m_valueB;
    UInt32 m_entryCount;
    UInt32 m_entryCapacity;
    UInt32* mp_entries;   // 3 words each
};
class qmf_TextItem {
public:
    UInt16 m_size;
    UInt32 m_code;
    UInt16 m_language;
    UInt16 m_kind;
    UInt8 m_text[32];
};
class qmf_Mtdt {
public:
    UInt32 m_size;
    UInt32 m_type;
    UInt16 m_count;
    UInt16 m_capacity;
    qmf_MetaItem* mp_items;
};
class qmf_Mtdf {
public:
    UInt32 m_size;
    UInt32 m_type;
    UInt16 m_count;
    UInt16 m_capacity;
    qmf_TextItem* mp_items;
};
class qmf_Mthd {
public:
    UInt32 m_size;
    UInt32 m_type;
    UInt8 m_version;
    UInt32 m_flags;
    UInt32 m_words[5];
};
class qmf_Mdst {
public:
    UInt32 m_size;
    UInt32 m_type;
    UInt8 m_version;
    UInt32 m_flags;
    UInt32 m_count;
    UInt32 m_capacity;
    UInt32* mp_entries;  // 5 words each
};
class qmf_Mtsm {
public:
    UInt32 m_size;
    UInt32 m_type;
    qmf_Mthd m_mthd;
    qmf_Dinf m_dinf;
    qmf_Stsd m_stsd;
    qmf_Mdst m_mdst;
};
class qmf_Usmt {
public:
    UInt32 m_size;
    qmf_Mtdt* mp_mtdt;
    qmf_Mtdf* mp_mtdf;
    qmf_Mtsm* mp_mtsm;
};

class qmf_ForeignUuid {
public:
    UInt64 m_position;
    UInt32 m_size;
    UInt8 m_userType[16];
    qmf_ForeignUuid* mp_next;
};

// ---- movie fragments ---------------------------------------------------------------------------------------
// Internal codes of the fragment reading: no fragment box at a position, and read-ahead
// that has nothing to load yet.
inline constexpr UInt32 QMF_ICD_NO_FRAGMENT = 0x5010;
inline constexpr UInt32 QMF_ICD_NOTHING_TO_LOAD = 0x5011;
inline constexpr UInt32 QMF_MAX_TRACK_FRAGMENTS = 127;
// A sample whose effective flags have this bit clear is a sync sample.
inline constexpr UInt32 QMF_SAMPLE_NOT_SYNC = 0x00010000;
// trun fields: the header's data offset and first sample flags, then the per-sample fields.
inline constexpr UInt32 QMF_TRUN_DATA_OFFSET = 0x000001;
inline constexpr UInt32 QMF_TRUN_FIRST_FLAGS = 0x000004;
inline constexpr UInt32 QMF_TRUN_DURATION = 0x000100;
inline constexpr UInt32 QMF_TRUN_SIZE = 0x000200;
inline constexpr UInt32 QMF_TRUN_FLAGS = 0x000400;
inline constexpr UInt32 QMF_TRUN_COMPOSITION = 0x000800;
// tfhd fields.
inline constexpr UInt32 QMF_TFHD_BASE_OFFSET = 0x01;
inline constexpr UInt32 QMF_TFHD_DESCRIPTION = 0x02;
inline constexpr UInt32 QMF_TFHD_DURATION = 0x08;
inline constexpr UInt32 QMF_TFHD_SIZE = 0x10;
inline constexpr UInt32 QMF_TFHD_FLAGS = 0x20;
inline constexpr UInt32 QMF_TFHD_BASE_IS_MOOF = 0x020000;

class qmf_TrackRun {
public:
    UInt32 m_size;
    UInt32 m_flags;
    UInt32 m_sampleCount;
    Int32 m_dataOffset;        // flag 0x000001
    UInt32 m_firstSampleFlags; // flag 0x000004
    qmf_RowTable mp_rows;      // {duration, size, flags, composition offset} per sample
    qmf_TrackRun* mp_next;
    UInt64 m_position;         // of its first sample
    UInt32 m_positionKnown;
};
class qmf_TrackFragment {
public:
    UInt32 m_size;
    UInt32 m_tfhdSize;   // 0 = no tfhd read
    UInt32 m_tfhdFlags;
    UInt32 m_trackId;
    UInt64 m_baseDataOffset;
    UInt32 m_descriptionIndex;
    UInt32 m_defaultDuration;
    UInt32 m_defaultSize;
    UInt32 m_defaultFlags;
    UInt32 m_tfdtSize;     // 0 = no tfdt read
    UInt64 m_decodeTime;   // tfdt: of the first sample, media time scale
    UInt32 m_runCount;
    qmf_TrackRun* mp_firstRun;
    qmf_TrackRun* mp_lastRun;
    UInt32 m_sampleCount;
    UInt64 m_duration;  // of a built track fragment: decode time of its end less that of its start
};
class qmf_MovieFragment {
public:
    UInt32 m_size;
    UInt32 m_mfhdSize;  // 0 = no mfhd read
    UInt32 m_sequenceNumber;
    UInt32 m_trafCount;
    qmf_TrackFragment* mp_trafs[QMF_MAX_TRACK_FRAGMENTS];
    qmf_MovieFragment* mp_next;
    qmf_Movie* mp_movie;
    UInt64 m_position;      // of its moof box
    UInt64 m_nextPosition;  // of the next moof box, or the file size
};
class qmf_TrackExtends {
public:
    UInt32 m_trackId;
    UInt32 m_descriptionIndex;
    UInt32 m_defaultDuration;
    UInt32 m_defaultSize;
    UInt32 m_defaultFlags;
};
class qmf_MovieExtends {
public:
    UInt32 m_size;
    UInt32 m_mehdSize;  // 0 = no mehd
    UInt32 m_fragmentDuration;  // movie time scale
    UInt32 m_trexCount;
    qmf_TrackExtends* mp_trex[QMF_MAX_TRACK_FRAGMENTS];
};

// The fragment random access index read from a file's mfra box.
class qmf_RandomAccessEntry {
public:
    UInt64 m_time;  // decode time, media time scale
    UInt64 m_moofOffset;
    UInt32 m_trafNumber;  // each from 1
    UInt32 m_trunNumber;
    UInt32 m_sampleNumber;
};
class qmf_TrackRandomAccess {
public:
    UInt32 m_trackId;
    UInt32 m_version;
    UInt32 m_entryCount;
    qmf_RandomAccessEntry* mp_entries;
    // Recording: room for entries, the byte widths less one of the traf, trun and sample
    // numbers, and the groups of entries (one per fragment end on the track).
    UInt32 m_entryCapacity;
    UInt32 m_trafCode;
    UInt32 m_trunCode;
    UInt32 m_sampleCode;
    UInt32 m_openGroups;    // 0 or 1: entries added since the track's last fragment end
    UInt32 m_closedGroups;  // closed and not yet given to a fragment
    UInt32 m_groupFirst;    // entry numbers from 1 of the last closed group
    UInt32 m_groupLast;
};
// Which entries of which tracks a built fragment holds, until the fragment is released.
class qmf_FragmentIndexElement {
public:
    UInt32 m_trackId;
    UInt32 m_firstEntry;  // from 1
    UInt32 m_lastEntry;
    UInt32 m_trafSet;
    UInt32 m_moofSet;
};
class qmf_FragmentIndexRecord {
public:
    UInt32 m_sequenceNumber;
    UInt32 m_elementCount;
    UInt32 m_elementCapacity;
    qmf_FragmentIndexElement* mp_elements;  // in ascending track ID
};
class qmf_FragmentRandomAccess {
public:
    UInt32 m_mfraSize;  // from mfro; 0 when it had none
    UInt32 m_trackCount;
    qmf_TrackRandomAccess* mp_tracks;  // in ascending track ID
    UInt32 m_trackCapacity;
    UInt32 m_recordCount;
    UInt32 m_recordCapacity;
    qmf_FragmentIndexRecord* mp_records;
    UInt32 m_sizeValid;
    UInt32 m_inconsistent;  // a fragment was released before its entries were complete
};
// The last entry of the track at or before `time` (all 64 bits compared): *found 0 when
// the track has none there.
UInt32 qmf_FindRandomAccessEntryByTime(const qmf_FragmentRandomAccess* index, UInt32 trackId, UInt64 time,
                                       UInt32* found, qmf_RandomAccessEntry* entry);
void qmf_DestroyFragmentRandomAccess(qmf_FragmentRandomAccess* index);
// The index kept while a fragmented movie is recorded (qmf_fragindex.cpp).
UInt32 qmf_CreateFragmentRandomAccess(qmf_FragmentRandomAccess** index);
UInt32 qmf_AddRandomAccessEntry(qmf_FragmentRandomAccess* index, UInt32 trackId, UInt64 time, UInt32 trunNumber,
                                UInt32 sampleNumber);
UInt32 qmf_CloseRandomAccessGroup(qmf_FragmentRandomAccess* index, UInt32 trackId);
UInt32 qmf_BeginFragmentIndexRecord(qmf_FragmentRandomAccess* index, UInt32 sequenceNumber);
UInt32 qmf_SetFragmentTrafNumber(qmf_FragmentRandomAccess* index, UInt32 sequenceNumber, UInt32 trackId,
                                 UInt32 trafNumber);
UInt32 qmf_SetFragmentMoofOffset(qmf_FragmentRandomAccess* index, UInt32 sequenceNumber, UInt64 moofOffset);
UInt32 qmf_ReleaseFragmentIndexRecord(qmf_FragmentRandomAccess* index, UInt32 sequenceNumber);
UInt32 qmf_CalcFragmentRandomAccessSize(qmf_FragmentRandomAccess* index);
UInt32 qmf_GetFragmentRandomAccessSize(qmf_FragmentRandomAccess* index, UInt32* size);
UInt32 qmf_WriteFragmentRandomAccessBox(qmf_FragmentRandomAccess* index, qmf_ReadContext* context, UInt64 position);
// The moof of the track's last entry before `time`: *found 0 when the first entry is at or
// after it.
UInt32 qmf_FindFragmentBeforeTime(const qmf_FragmentRandomAccess* index, UInt32 trackId, UInt64 time, UInt32* found,
                                  UInt64* moofOffset);
UInt32 qmf_GetLastRandomAccessEntry(const qmf_FragmentRandomAccess* index, UInt32 trackId, UInt32* found,
                                    qmf_RandomAccessEntry* entry);
// Raises a size code so that `value` fits: 256 needs 2 bytes, 65536 3, past 0xFFFFFF 4.
UInt32 qmf_WidenSizeCode(UInt32 value, UInt32 code);

// ---- track and movie -----------------------------------------------------------------------------------
class qmf_Track {
public:
    qmf_Track* mp_next;
    UInt32 m_size;
    UInt32 m_type;
    qmf_Tkhd m_tkhd;
    UInt32 m_timeUpdateFlags;      // bit 1 creation, bit 0 modification time at the next write
    UInt32 m_mdhdTimeUpdateFlags;
    UInt32 m_editListUpkeep;       // 1: the library keeps the last edit equal to the duration
    qmf_Edts m_edts;
    qmf_Tref* mp_tref;
    UInt32 m_mdiaSize;
    UInt32 m_mdiaType;
    qmf_Mdhd m_mdhd;
    qmf_Hdlr m_hdlr;
    UInt32 m_minfSize;
    UInt32 m_minfType;
    qmf_Vmhd m_vmhd;
    qmf_Smhd m_smhd;
    qmf_Nmhd m_nmhd;
    qmf_Dinf m_dinf;
    UInt32 m_stblType;  // the stbl size lives in m_tables.m_stblSize
    qmf_Stsd m_stsd;
    qmf_TrackSampleTables m_tables;
    qmf_TrackTableState* mp_state;
    qmf_SampleEntry* mp_currentDescription;
    qmf_Usmt* mp_usmt;
    qmf_Movie* mp_movie;
    UInt32 m_movieTimeScale;
    UInt64 m_restartPosition;
    UInt32 m_restartTime;
    UInt32 m_fragmentEndChunk;
    UInt32 m_pendingFragmentEnd;
    qmf_TableCache* mp_cache;  // playback reads: the tables' entries are read on demand
    // Fragmented writing: the first sample (from 1) of the next fragment, the tables the
    // initial movie box describes, and what was recorded in all (the media and track
    // headers keep the initial movie's durations).
    UInt32 m_nextFragmentSample;
    qmf_TrackSampleTables* mp_derivedTables;
    UInt64 m_totalMediaDuration;
    UInt64 m_totalTrackDuration;
    UInt64 m_initialMediaDuration;
    UInt64 m_initialTrackDuration;
};

class qmf_Movie {
public:
    UInt32 m_moovSize;  // 0 = no movie box
    UInt32 m_moovType;
    UInt32 m_trackCount;
    qmf_Mvhd m_mvhd;
    UInt32 m_timeUpdateFlags;
    qmf_Track* mp_firstTrack;
    qmf_Track* mp_lastTrack;
    // Track IDs in use, sorted, so that finding a duplicate or the smallest free ID does
    // not rescan the track list.
    UInt32* mp_trackIds;
    UInt32 m_trackIdCount;
    UInt32 m_trackIdCapacity;
    qmf_MovieExtends* mp_mvex;  // fragmented files only
    qmf_MovieFragment* mp_firstFragment;  // the loaded fragments, oldest first (two at most after a load)
    UInt32 m_loadedFragments;
    UInt64 m_firstFragmentPos;
    UInt64 m_moovPosition;
    UInt64 m_movieEnd;
    qmf_Movie* mp_self;
    qmf_Usmt* mp_usmt;
    UInt32 m_reserveSize;
    UInt32 m_reserveSet;
    qmf_Prof m_prof;
    qmf_Ftyp m_ftyp;
    UInt32 m_fragmentPhase;
    UInt32 m_fragmentWriting;  // the movie box carries mvex and describes the initial movie only
    UInt32 m_fragmentSequence;
    UInt32 m_fragmentDurationBase;
    qmf_Handle* mp_handle;
    void* mp_mfra;
    UInt32 m_options;
    UInt32 m_liciPresent;
    UInt32 m_lici1Length;
    UInt8* mp_lici1;
    UInt32 m_lici2Length;
    UInt8* mp_lici2;
    UInt64 m_mtsdPosition;
    UInt32 m_mtsdSize;
    qmf_ForeignUuid* mp_foreignFirst;
    qmf_ForeignUuid* mp_foreignLast;
    qmf_ForeignUuid* mp_foreignCursor;  // where the last lookup ended: a forward walk stays linear
    UInt32 m_foreignCount;
};

// ---- movie lifecycle and release (qmf_movie.cpp) -------------------------------------------------------
UInt32 qmf_RestoreFile(qmf_ReadContext* context);
UInt32 qmf_ReleaseBoxObject(void** object, UInt32 code);
void qmf_ReleaseMovie(qmf_Movie* movie);
void qmf_ReleaseTrack(qmf_Track* track);
void qmf_ReleaseSampleEntry(qmf_SampleEntry* entry);
void qmf_ReleaseSampleEntries(qmf_Stsd* stsd);
void qmf_ReleaseDataRefs(qmf_Dref* dref);
void qmf_ReleaseUsmt(qmf_Usmt* usmt);
void qmf_ReleaseTables(qmf_TrackSampleTables* tables);
void qmf_ReleaseAvcC(qmf_AvcC* avcC);
qmf_Movie* qmf_NewMovie(qmf_Handle* handle);

// ---- track list, data references, presence (qmf_tracklist.cpp) ---------------------------------------
qmf_Track* qmf_GetTrack(qmf_Movie* movie, UInt32 index);
UInt32 qmf_AddTrack(qmf_Movie* movie, qmf_Track* track);
UInt32 qmf_GetTrackId(const qmf_Track* track, UInt32* id);
UInt32 qmf_FindTrackById(qmf_Movie* movie, UInt32 id, qmf_Track** track);
UInt32 qmf_UnlinkTrack(qmf_Movie* movie, qmf_Track* track);
UInt32 qmf_RemoveTrackAt(qmf_Movie* movie, UInt32 index);
UInt32 qmf_RemoveTrackById(qmf_Movie* movie, UInt32 id);
UInt32 qmf_GetSampleDescription(qmf_Stsd* list, UInt32 number, qmf_SampleEntry** entry);
UInt32 qmf_GetDataRefEntry(UInt32 number, qmf_Dref* list, qmf_DataRefEntry** entry);
UInt32 qmf_GetDataRefUrl(qmf_Track* track, UInt32 index, const char** location, UInt32* length);
UInt32 qmf_BindSampleDescDataRefs(qmf_Track* track);
UInt32 qmf_PurgeUnusedDataRefs(qmf_Track* track);
UInt32 qmf_HasMovieBox(qmf_Movie* movie, UInt32 type, UInt32 trackIndex);
UInt32 qmf_HasTrackBox(qmf_Track* track, UInt32 type, UInt32 index);
UInt32 qmf_HasMediaBox(qmf_Track* track, UInt32 type, UInt32 index);
UInt32 qmf_HasMediaInfoBox(qmf_Track* track, UInt32 type, UInt32 index);
UInt32 qmf_HasSampleTableBox(qmf_Track* track, UInt32 type, UInt32 index);
UInt32 qmf_ReadHeaderItems(qmf_Movie* movie, UInt32 wanted, qmf_ReadContext* context);
UInt32 qmf_ReadMovieFile(qmf_Movie* movie, UInt64 length, qmf_ReadContext* context, UInt32 style);
void qmf_NormaliseSizesAfterRead(qmf_Movie* movie);

// ---- sizes (qmf_sizes.cpp) ---------------------------------------------------------------------------
void qmf_ComputeMovieSizes(qmf_Movie* movie);
UInt32 qmf_ComputeTrackSize(qmf_Track* track);
UInt32 qmf_ComputeDrefSize(qmf_Dref* dref);
UInt32 qmf_ComputeStsdSize(qmf_Stsd* stsd);
UInt32 qmf_ComputeSampleEntrySize(qmf_SampleEntry* entry);
UInt32 qmf_ComputeAvcCSize(qmf_AvcC* avcC);
UInt32 qmf_ComputeUsmtSize(qmf_Usmt* usmt);
UInt32 qmf_ComputeMtsmSize(qmf_Mtsm* mtsm);
UInt32 qmf_ComputeProfSize(qmf_Prof* prof);
UInt32 qmf_ComputeHdlrSize(qmf_Hdlr* hdlr);
// ftyp + PROF, with an ftyp size of 1 to 15 set to 16 first.
UInt64 qmf_ComputeHeaderSize(qmf_Movie* movie);

// ---- time, edit lists, checked arithmetic (qmf_time.cpp) ------------------------------------------------
UInt32 qmf_GetEditEntryValue(const qmf_Elst* list, UInt32 index, UInt32 column, UInt32* value);
UInt32 qmf_FindEditAtTime(const qmf_Elst* list, UInt32 time, UInt32* index, UInt32* offset);
UInt32 qmf_SetEditEntry(qmf_Edts* box, UInt32 index, const UInt32 entry[3], UInt32 mode);
UInt32 qmf_MovieTimeToMediaTime(qmf_Track* track, UInt32 time, UInt32 edge, UInt32* mediaTime);
UInt32 qmf_UpdateMovieDuration(qmf_Movie* movie);
struct qmf_TimeBoundary {
    UInt32 m_time;
    UInt32 m_kind;  // 0 ends the array
};
UInt32 qmf_InsertTimeBoundary(qmf_TimeBoundary* array, UInt32 capacity, UInt32 time, UInt32 kind);
UInt32 qmf_CollectEditBoundaries(qmf_Movie* movie, qmf_TimeBoundary* array, UInt32 capacity, UInt32 from, UInt32 to);
UInt32 qmf_Mul32x32(UInt32 a, UInt32 b, UInt64* product);
UInt32 qmf_Shl64(UInt64 a, UInt32 n, UInt64* result);
UInt32 qmf_Sub64(UInt64* x, UInt64 y);
UInt32 qmf_Add64(UInt64* x, UInt64 y);
UInt32 qmf_Div64by32(UInt64 x, UInt32 d, UInt64* quotient, UInt32* remainder);
UInt32 qmf_AddSigned32To64(UInt64* x, Int32 s);
UInt32 qmf_AddSignedToSigned32(Int32* x, Int32 s);
UInt32 qmf_AddSignedToUnsigned32(UInt32* x, Int32 s);
UInt32 qmf_AddSigned32ToU64(UInt64* x, Int32 s);
UInt32 qmf_AddSigned64ToU64(UInt64* x, Int64 s);
UInt32 qmf_AddU32(UInt32* x, UInt32 a);
UInt32 qmf_AddU32ToU64(UInt64* x, UInt32 a);
UInt32 qmf_AddU64ToU32(UInt32* x, UInt64 a);
UInt32 qmf_TestBit(UInt32 value, UInt32 n);
void qmf_SetBit(UInt8* byte, UInt32 n, UInt32 on);

// ---- elementary stream descriptors (qmf_esds.cpp) -------------------------------------------------------
class qmf_EsDescriptor {
public:
    UInt16 m_esId;
    UInt8 m_streamDependenceFlag;
    UInt8 m_urlFlag;
    UInt8 m_ocrStreamFlag;
    UInt16 m_dependsOnEsId;
    UInt8 m_urlLength;
    UInt8* mp_url;
    UInt16 m_ocrEsId;
    UInt8 m_decoderConfigPresent;
    UInt8 m_objectTypeIndication;
    UInt8 m_streamType;
    UInt8 m_upStream;
    UInt32 m_bufferSizeDB;
    UInt32 m_maxBitrate;
    UInt32 m_avgBitrate;
    UInt32 m_dsiLength;
    UInt8* mp_dsi;
    UInt8 m_slConfigPresent;
    UInt8 m_predefined;
    UInt8 m_slFlags;  // useAccessUnitStart .. duration, most significant first
    UInt32 m_timeStampResolution;
    UInt32 m_ocrResolution;
    UInt8 m_timeStampLength;
    UInt8 m_ocrLength;
    UInt8 m_auLength;
    UInt8 m_instantBitrateLength;
    UInt8 m_degradationPriorityLength;
    UInt8 m_auSeqNumLength;
    UInt8 m_packetSeqNumLength;
    UInt32 m_timeScale;
    UInt16 m_accessUnitDuration;
    UInt16 m_compositionUnitDuration;
    UInt64 m_startDecodingTimeStamp;
    UInt64 m_startCompositionTimeStamp;
};
class qmf_BuiltDescriptor {
public:
    UInt8 m_header[5];
    UInt32 m_headerLength;
    UInt8* mp_body;
    UInt32 m_bodyLength;
};
UInt32 qmf_ReadDescriptorHeader(const UInt8* bytes, UInt32 available, UInt8* tag, UInt32* bodySize,
                                UInt32* headerLength);
UInt32 qmf_ParseEsDescriptor(UInt32 length, const UInt8* payload, qmf_EsDescriptor** result);
void qmf_FreeEsDescriptor(qmf_EsDescriptor* descriptor);
UInt32 qmf_BuildEsDescriptor(const qmf_EsDescriptor* values, qmf_BuiltDescriptor** built, UInt32* totalSize);
void qmf_FreeBuiltDescriptor(qmf_BuiltDescriptor* built);
UInt32 qmf_WriteEsDescriptor(const qmf_EsDescriptor* holder, UInt32 bufferSize, UInt8* buffer);
UInt32 qmf_SetEsDescriptorByParam(qmf_EsDescriptor** holder, UInt8 objectType, UInt8 streamType, UInt32 bufferSize,
                                  UInt32 maxBitrate, UInt32 avgBitrate, UInt32 dsiLength, const UInt8* dsi,
                                  UInt32* totalSize);

// ---- private boxes (qmf_uuid.cpp) ------------------------------------------------------------------------
extern const UInt8 qmf_privateUuidTail[12];
UInt32 qmf_SetMetaItemRaw(qmf_Usmt** usmt, UInt32 code, UInt16 language, UInt16 kind, UInt32 length,
                          const UInt8* bytes);

// ---- building (qmf_build.cpp) -----------------------------------------------------------------------------
UInt32 qmf_SetWriteTimes(qmf_Movie* movie, const qmf_DateTime* creation, const qmf_DateTime* modification,
                         bool closeChunks);
// Moves chunk `chunk` (1-based, 0 = every chunk) by `amount`; with apply false only checks.
UInt32 qmf_ShiftChunkOffsets(qmf_Track* track, Int64 amount, UInt32 chunk, bool apply);
UInt32 qmf_AppendDataRef(qmf_Dref* dref, const char* location, qmf_DataRefEntry** entry);
UInt32 qmf_NewRecordingTrack(qmf_Movie* movie, UInt32 mediaTimeScale, UInt16 language, Int32 formatType,
                             UInt32 editList, qmf_Track** track);

// ---- sample tables (qmf_stbl.cpp) ---------------------------------------------------------------------------
UInt32 qmf_InitTablesForWriting(qmf_Track* track, qmf_ReadContext* context);
UInt32 qmf_CreateTableState(qmf_Track* track, qmf_ReadContext* context);
UInt32 qmf_InitStateAfterMoov(qmf_Track* track, qmf_ReadContext* context);
UInt32 qmf_ResetTables(qmf_Track* track);
UInt32 qmf_ReleaseTableState(qmf_Track* track);
UInt32 qmf_ComputeTableBoxSizes(qmf_Track* track);
void qmf_WriteRunTableBox(const qmf_TableRecord* table, qmf_ReadContext* writer);
void qmf_WriteSampleSizeBox(const qmf_SizeTable* table, qmf_ReadContext* writer);
// Checks that the six tables of a read track agree (sample counts, chunk and description
// numbers, rising sync samples): 0 or QMF_ERCD_FORMAT.
UInt32 qmf_CheckTablesAgree(qmf_Track* track);
UInt32 qmf_GetSampleRange(qmf_Track* track, UInt32* first, UInt32* count);
UInt32 qmf_GetChunkEnd(qmf_Track* track);
UInt32 qmf_GetRowCount(const qmf_TableRecord* table);
bool qmf_IsTableAbsent(const qmf_TableRecord* table);
void qmf_ResetAccessFloor(qmf_Track* track);
UInt32 qmf_GetMediaDuration(qmf_Track* track, UInt32* duration, UInt32 mayLoad);
UInt32 qmf_GetSampleCount(qmf_Track* track, UInt32* count, UInt32 mayLoad);
// Cell getters (all ones for a missing table or row) and setters (a row index equal to
// the row count appends).
UInt32 qmf_GetSttsCell(qmf_Track* track, UInt32 row, UInt32 column);
UInt32 qmf_GetCttsCell(qmf_Track* track, UInt32 row, UInt32 column);
UInt32 qmf_GetStscCell(qmf_Track* track, UInt32 row, UInt32 column);
UInt32 qmf_GetStszCell(qmf_Track* track, UInt32 row);
UInt64 qmf_GetStcoCell(qmf_Track* track, UInt32 row);
UInt32 qmf_GetStssCell(qmf_Track* track, UInt32 row);
UInt32 qmf_SetTableCell(qmf_TableRecord* table, UInt32 width, UInt32 row, UInt32 column, UInt32 value);
UInt32 qmf_SetStcoCell(qmf_TableRecord* table, UInt32 row, UInt64 value);
// The samples of chunk `chunk` (0-based, absolute): first sample (0-based) and count.
UInt32 qmf_GetChunkSamples(qmf_Track* track, UInt32 chunk, UInt32* firstSample, UInt32* count);
UInt32 qmf_SizeList_Add(qmf_SizeTable* list, UInt32 size);
UInt32 qmf_SizeList_Expand(qmf_SizeTable* list);

// ---- sample lookup (qmf_lookup.cpp) --------------------------------------------------------------------------
// Sample and chunk numbers 0-based and absolute. With mayLoad 0 an operation that would
// have to load table data answers QMF_ERCD_FILE. A sample the tables do not hold is 8201.
struct qmf_ChunkInfo {
    UInt32 m_samplesPerChunk;
    UInt32 m_positionInChunk;  // 1-based
    UInt32 m_samplesToEnd;     // the sample included
};
// A 32-bit cell of a table's row; 0 for a row or column it does not have.
UInt32 qmf_RowCell(const qmf_TableRecord& table, UInt32 row, UInt32 column);
UInt32 qmf_EnsureSampleHeld(qmf_Track* track, UInt32 sample, UInt32 mayLoad);
UInt32 qmf_EnsureChunkHeld(qmf_Track* track, UInt32 chunk, UInt32 mayLoad);
UInt32 qmf_SampleAtTime(qmf_Track* track, UInt32 time, UInt32* sample, UInt32* syncFlag, UInt32* offsetInSample,
                        UInt32 mayLoad);
UInt32 qmf_TimeOfSample(qmf_Track* track, UInt32 sample, UInt32* decodeTime, UInt32* duration, UInt32 mayLoad);
UInt32 qmf_GetSampleDuration(qmf_Track* track, UInt32 sample, UInt32* duration, UInt32 mayLoad);
UInt32 qmf_IsSyncSample(qmf_Track* track, UInt32 sample, UInt32* flag, UInt32 mayLoad);
// The nearest sync sample after (forward 1) or before the sample, never the sample itself.
UInt32 qmf_FindSyncSample(qmf_Track* track, UInt32 sample, UInt32 forward, UInt32* syncSample, UInt32* timeDistance,
                          UInt32 mayLoad);
UInt32 qmf_GetCompositionOffset(qmf_Track* track, UInt32 sample, UInt32* offset, UInt32 mayLoad);
UInt32 qmf_GetSampleSize(qmf_Track* track, UInt32 sample, UInt32* size, UInt32 mayLoad);
UInt32 qmf_SumSampleSizes(qmf_Track* track, UInt32 first, UInt32 last, UInt64* sum);
UInt32 qmf_ChunkOfSample(qmf_Track* track, UInt32 sample, UInt32* chunk, UInt32* firstSampleOfChunk, UInt32 mayLoad);
UInt32 qmf_DescribeChunk(qmf_Track* track, UInt32 chunk, UInt32* firstSample, UInt32* samplesPerChunk,
                         UInt32* descriptionIndex);
UInt32 qmf_GetChunkFirstSample(qmf_Track* track, UInt32 chunk, UInt32* first, UInt32 mayLoad);
UInt32 qmf_GetSamplesPerChunk(qmf_Track* track, UInt32 chunk, UInt32* count, UInt32 mayLoad);
UInt32 qmf_GetChunkDescription(qmf_Track* track, UInt32 chunk, UInt32* description, UInt32 mayLoad);
UInt32 qmf_GetChunkSize(qmf_Track* track, UInt32 chunk, UInt64* size, UInt32 mayLoad);
UInt32 qmf_GetChunkOffset(qmf_Track* track, UInt32 chunk, UInt64* offset);
UInt32 qmf_SampleFileOffset(qmf_Track* track, UInt32 sample, UInt64* offset, UInt32* chunk);
UInt32 qmf_GetSampleInfo(qmf_Track* track, UInt32 sample, UInt32 withChunkRest, qmf_SampleInfo* info, UInt32 mayLoad);
UInt32 qmf_GetChunkInfo(qmf_Track* track, UInt32 sample, qmf_ChunkInfo* info, UInt32 mayLoad);

// ---- fragments (qmf_reader.cpp reads their boxes; qmf_fragment.cpp the rest) ---------------------------------
// Loads the moof at `position` into the movie's loaded list (dropping all but the newest
// loaded one first): 0, 2, 1, 8195 (the fragment stays loaded, maybe empty) or
// QMF_ICD_NO_FRAGMENT; *next the next moof's position or the file size.
UInt32 qmf_LoadMovieFragment(qmf_Movie* movie, qmf_ReadContext* context, UInt64 position, qmf_MovieFragment** fragment,
                             UInt64* next);
UInt32 qmf_GetMovieFragment(qmf_Movie* movie, qmf_ReadContext* context, UInt64 position, qmf_MovieFragment** fragment,
                            UInt64* next);
void qmf_FreeMovieFragment(qmf_MovieFragment* fragment);
void qmf_FreeTrackFragment(qmf_TrackFragment* traf);
// Frees a run and every run linked after it.
void qmf_FreeTrackRuns(qmf_TrackRun* run);
void qmf_FreeMovieFragments(qmf_Movie* movie);
void qmf_FreeMovieExtends(qmf_MovieExtends* extends);
qmf_TrackExtends* qmf_FindTrackExtends(qmf_Movie* movie, UInt32 trackId);
// Where each run of `traf` starts; `previous` is the track fragment before it in the moof.
void qmf_ResolveRunPositions(qmf_MovieFragment* fragment, qmf_TrackFragment* previous, qmf_TrackFragment* traf);
// Per-sample values of sample `index` of `run`: 4109 beyond the run, 8195 without a default.
UInt32 qmf_GetRunSampleSize(const qmf_TrackFragment* traf, const qmf_TrackExtends* trex, const qmf_TrackRun* run,
                            UInt32 index, UInt32* size);
UInt32 qmf_GetRunSampleDuration(const qmf_TrackFragment* traf, const qmf_TrackExtends* trex, const qmf_TrackRun* run,
                                UInt32 index, UInt32* duration);
UInt32 qmf_IsRunSampleSync(const qmf_TrackFragment* traf, const qmf_TrackExtends* trex, const qmf_TrackRun* run,
                           UInt32 index, UInt32* sync);
UInt32 qmf_GetFragmentSampleDescIndex(const qmf_TrackFragment* traf, const qmf_TrackExtends* trex, UInt32* index);
// One sample of a track fragment, by its index over all the fragment's runs.
class qmf_FragmentSampleInfo {
public:
    UInt32 m_size;
    UInt64 m_position;
    UInt32 m_duration;
    UInt32 m_sync;               // 1 sync, 0 not
    UInt32 m_compositionOffset;  // 0 when the run has none
};
UInt32 qmf_CountTrackFragments(const qmf_MovieFragment* fragment, UInt32 trackId);
UInt32 qmf_GetTrackFragmentOfTrack(const qmf_MovieFragment* fragment, UInt32 trackId, UInt32 n, qmf_TrackFragment** traf);
UInt32 qmf_LocateRunSample(const qmf_TrackFragment* traf, UInt32 sample, UInt32* runIndex, UInt32* indexInRun,
                           const qmf_TrackRun** run);
UInt32 qmf_SumRunSampleSizes(const qmf_TrackExtends* trex, const qmf_TrackFragment* traf, const qmf_TrackRun* run,
                             UInt32 first, UInt32 last, UInt64* sum);
UInt32 qmf_GetFragmentSampleInfo(const qmf_TrackFragment* traf, const qmf_TrackExtends* trex, UInt32 sample,
                                 qmf_FragmentSampleInfo* info, UInt32* descriptionIndex);
UInt32 qmf_GetTrackFragmentDuration(const qmf_TrackFragment* traf, UInt32 trexDefaultDuration, UInt64* duration);
UInt32 qmf_GetSampleTimeInFragment(const qmf_MovieFragment* fragment, UInt32 trackId, UInt32 slot, UInt32 run,
                                   UInt32 sample, UInt64* offset);
// The fragment window of a track: appends the next fragment's samples (0), or
// QMF_ICD_NO_FRAGMENT when none is left (the totals are then known).
UInt32 qmf_LoadNextFragment(qmf_Track* track);
UInt32 qmf_LoadFragmentsAhead(qmf_Track* track);
UInt32 qmf_RestartFragments(qmf_Track* track);
// Rewinds the window to `fragment` (found through the random access index), whose first
// sample plays at `decodeTime`, and loads it: sample numbers then count from it.
UInt32 qmf_RestartAtFragment(qmf_Track* track, const qmf_MovieFragment* fragment, UInt32 decodeTime);
// Every fragment row not yet marked written gets written and `sequenceNumber`.
UInt32 qmf_MarkFragmentsWritten(qmf_Track* track, UInt32 sequenceNumber);
// The track's media duration over the movie box and every fragment: from the random access
// index's last entry of the track on when the file has an index, else through the window.
UInt32 qmf_GetFragmentedTrackDuration(qmf_Track* track, UInt32* duration);
// The sample at a time of a fragmented track whose file has a random access index: the
// window restarts at the fragment the index names for the time (sample numbers then count
// from it), then the window's own lookup. Without an index: the window's lookup.
UInt32 qmf_SampleAtTimeInFragments(qmf_Track* track, UInt32 time, UInt32* sample, UInt32* syncFlag,
                                   UInt32* offsetInSample);

// ---- on-demand tables (qmf_cache.cpp) ----------------------------------------------------------------------
UInt32 qmf_CreateTableCache(qmf_Track* track, qmf_ReadContext* context);
// Records a table box's entries (read later) and gives the table its block pool.
UInt32 qmf_ReadTableBoxOnDemand(qmf_TableCache* cache, UInt32 kind, UInt64 entriesPosition, UInt32 entryCount);
UInt32 qmf_AllocateBlockPool(qmf_TableCache* cache, UInt32 kind, UInt32 entryCount);
// The window policy: the range of samples (or chunks) to hold for `sample`, given the window
// held and the total.
UInt32 qmf_PlanWindow(const qmf_ReadContext* context, UInt32 sample, UInt32 windowStart, UInt32 windowCount,
                      UInt32 total, UInt32* start, UInt32* count);
// One cell of an entry, read from the file when its block is not held (2 with mayLoad 0).
UInt32 qmf_CacheEntry(qmf_TableCache* cache, UInt32 kind, UInt32 entry, UInt32 column, UInt32 mayLoad, UInt32* value);
// After the movie box: the totals and the table state of a track read for playback.
UInt32 qmf_FinishTableCache(qmf_Track* track, qmf_ReadContext* context);
void qmf_ReleaseTableCache(qmf_Track* track);
// Frees a cache and its blocks; the track it belongs to is left without one.
void qmf_FreeTableCache(qmf_TableCache* cache);

// ---- trimming (qmf_trim.cpp) ---------------------------------------------------------------------------------
// On a track held whole: keeps samples first … first + count - 1; the new media duration.
UInt32 qmf_KeepSampleRange(qmf_Track* track, UInt32 first, UInt32 count, UInt32* mediaDuration);
// tail 1: removes the sample (the first of its chunk) and all after it; tail 0: removes
// everything through the sample (the last of its chunk).
UInt32 qmf_CutAtSample(qmf_Track* track, UInt32 sample, UInt32 tail);
UInt32 qmf_FindSyncRow(qmf_Track* track, UInt32 sample, UInt32 after, UInt32* row, UInt32* found);

// ---- adding samples (qmf_addsample.cpp) ---------------------------------------------------------------------
UInt32 qmf_AddSamplesWithFlags(qmf_Track* track, UInt32 count, UInt32 duration, UInt64 dataOffset, UInt32 size,
                               UInt32 flags, UInt32 compositionOffset);
UInt32 qmf_AddSamplesChecked(qmf_Track* track, UInt32 count, UInt32 duration, UInt64 dataOffset, UInt32 size,
                             UInt32 syncMarking, UInt32 compositionOffset, UInt32 randomAccess = 0);
UInt32 qmf_AddSamples(qmf_Track* track, UInt32 count, UInt32 duration, UInt64 dataOffset, UInt32 size,
                      UInt32 syncMarking, UInt32 compositionOffset, UInt32 descriptionIndex);
UInt32 qmf_AddSamplesToTables(qmf_Track* track, UInt32 count, UInt32 duration, UInt64 dataOffset, UInt32 size,
                              UInt32 syncMarking, UInt32 compositionOffset, UInt32 descriptionIndex);
// The last sample held in the track's tables lasts `duration` from its decode time on (the
// held duration follows).
UInt32 qmf_SetLastSampleDuration(qmf_Track* track, UInt32 duration);
UInt32 qmf_CloseChunk(qmf_Track* track, UInt32 mode);
UInt32 qmf_EndChunk(qmf_Track* track, UInt32 mode);
UInt32 qmf_CloseCurrentChunk(qmf_Track* track);
UInt32 qmf_ActivateSampleDescription(qmf_SampleEntry* description);

// ---- writer and reader ---------------------------------------------------------------------------------------
UInt32 qmf_WriteMovieBox(qmf_Movie* movie, qmf_ReadContext* context);
UInt32 qmf_WriteFileHeader(qmf_Movie* movie, qmf_ReadContext* context);
UInt32 qmf_WriteFreeBox(UInt32 size, qmf_ReadContext* context);
UInt32 qmf_ReadMovieEntry(qmf_Movie* movie, UInt64 length, qmf_ReadContext* context, UInt32 style);
UInt32 qmf_ScanFileHeader(qmf_Movie* movie, UInt32 wanted, qmf_ReadContext* context);
UInt32 qmf_WriteMovieResImpl(qmf_Movie* movie, UInt64 moovPosition, UInt64 mediaPosition, UInt64 mediaSize,
                             const qmf_DateTime* creation, const qmf_DateTime* modification, bool fillGaps);
UInt32 qmf_WriteMoovAtImpl(qmf_Movie* movie, UInt64 position, const qmf_DateTime* creation,
                           const qmf_DateTime* modification);
UInt32 qmf_WriteFileHeaderAtImpl(qmf_Movie* movie, UInt64 position);
// An 8-byte header of `type` ("mdat") or a whole "free" box of `size` bytes at `position`.
UInt32 qmf_WriteHeaderAtImpl(qmf_Movie* movie, UInt64 position, UInt32 size, UInt32 type);
UInt32 qmf_WriteUuidAtImpl(qmf_Movie* movie, UInt64 position, UInt32 size, const UInt8 userType[16]);

// ---- fragmented writing (qmf_fragwrite.cpp) ------------------------------------------------------------------
UInt32 qmf_BeginFragmentedWriting(qmf_Movie* movie, UInt32 options);
UInt32 qmf_SetTrackFragmentDefaults(qmf_Track* track, const qmf_FragmentDefaults* defaults);
UInt32 qmf_SetTrackExtends(qmf_MovieExtends* extends, UInt32 trackId, UInt32 descriptionIndex, UInt32 duration,
                           UInt32 size, UInt32 flags);
UInt32 qmf_StartFragmentPhase(qmf_Movie* movie);
UInt32 qmf_CreateNextMovieFragment(qmf_Movie* movie, qmf_MovieFragment** fragment);
UInt32 qmf_GetMovieFragmentSize(qmf_MovieFragment* fragment, UInt32* size);
UInt32 qmf_WriteMovieFragmentAt(qmf_MovieFragment* fragment, UInt64 position, UInt32 mode);
UInt32 qmf_GetFragmentDataExtent(const qmf_MovieFragment* fragment, UInt64* first, UInt64* end, UInt32* known);
// Moves the fragment's runs: trackId 0 all of them so that the data starts at `position`,
// else run `run` (from 0) of that track; the tables' chunk offsets follow.
UInt32 qmf_RelocateFragmentData(qmf_MovieFragment* fragment, UInt32 trackId, UInt32 run, UInt64 position);
UInt32 qmf_DeleteBuiltFragment(qmf_MovieFragment* fragment);
UInt32 qmf_EndFragmentedWriting(qmf_Movie* movie);
void qmf_ClearDerivedSampleTables(qmf_Movie* movie);
// A table set ready for sample addition (the four core tables present, no rows).
void qmf_InitSampleTables(qmf_TrackSampleTables* tables);
// Copies the whole chunks holding the track's first `limit` samples (read through its own
// state) into `target`, by the sample addition recording uses.
UInt32 qmf_CopyTablePrefix(qmf_Track* track, qmf_TrackSampleTables* target, UInt32 limit);
// Adds every sample of `source`, chunk by chunk, to the track's tables through its state.
UInt32 qmf_AppendTablesFrom(qmf_Track* track, qmf_TrackSampleTables* source);
// Exchanges each track's tables with the initial movie's (around sizing and writing moov).
void qmf_SwapDerivedTables(qmf_Movie* movie);
UInt32 qmf_CalcMovieExtendsSize(qmf_MovieExtends* extends);
void qmf_WriteMovieExtendsBox(const qmf_MovieExtends* extends, qmf_ReadContext* context);
// The lowest chunk position and the end of the highest chunk over every track: *known 0
// without chunks. Chunks whose offset lies in [skipStart, skipStart + skipLength) (the
// reserve area) are not counted.
UInt32 qmf_GetChunkDataExtent(qmf_Movie* movie, UInt64* first, UInt64* end, UInt32* known, UInt64 skipStart = 0,
                              UInt64 skipLength = 0);
// Sample addition in the fragment phase: the totals, and index entries for option 4 (every
// sample of the batch) or 8 (its first).
UInt32 qmf_RecordFragmentSamples(qmf_Track* track, UInt32 count, UInt32 duration, UInt32 randomAccess,
                                 UInt64 firstDecodeTime);

// ---- fragments, their random access index and the on-demand tables ------------------------------------------
UInt32 qmf_ReleaseFragmentIndex(qmf_Movie* movie);
UInt32 qmf_BuildFragmentFreeView(qmf_Movie* movie);
UInt32 qmf_DropOldestFragments(qmf_Track* track, UInt32 count);
UInt32 qmf_LoadNextFragments(qmf_Track* track);
UInt32 qmf_CreateOnDemandTables(qmf_Track* track);
