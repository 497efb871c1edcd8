// The MP4 file library: one movie behind a handle, read from and written to a file through
// its adapter (mp4_file_if.h).
//
// Every operation takes the object it works on first and returns a 32-bit result: 0 for
// success, else one of the QMF_ERCD_* codes below. The library never throws and never
// logs; it has no thread and no lock: a handle and everything reached from it is used by
// one thread at a time. Numbers that select things (tracks, descriptions, entries) count
// from 1. Memory comes from the media core's counted allocator; exhaustion is result 1.
//
// Writing a movie: mp4_ApCm_NewMovie, mp4_ApCm_SetFileDes, mp4_ApRc_CreateMovieRes, the
// brand, profile and track operations, mp4_ApRc_GetAtomPosition, mp4_ApRc_AddSample per run
// and mp4_ApRc_CloseChunk per chunk while the caller writes the media bytes, then
// mp4_ApRc_WriteMovieRes and mp4_ApCm_DeleteMovie. Reading: a header read
// (mp4_ApPs_ReadFileHeader, mp4_ApPs_ReadMovieInfo) or a full read
// (mp4_ApPs_ReadMovieRes for playback, mp4_ApPs_ReadMovieResForEdit for editing).
//
// The container filters' older names for these operations, and the operations that serve
// them (the names here hold):
//   mp4_ApPs_CheckMovieHeader        mp4_ApPs_CheckMovie
//   mp4_ApPs_GetTrackHndl            mp4_ApPs_GetTrack
//   mp4_ApPs_GetSampleDesHndl        mp4_ApPs_GetSampleDes
//   mp4_ApPs_GetVisualSampleDes      mp4_ApPs_GetVideoSampleDes
//   mp4_ApPs_GetMediaHandlerType     mp4_ApPs_GetHandlerType
//   mp4_ApPs_GetMovieCreTime         mp4_ApPs_GetMovieTime
//   mp4_ApPs_GetEditListCount        mp4_ApPs_GetEditCount
//   mp4_ApPs_GetEditListEntry        mp4_ApPs_GetEdit
//   mp4_ApPs_GetMediaTimeByMovieTime mp4_ApPs_GetMediaTime
//   mp4_ApPs_GetSampleNoByTime       mp4_ApPs_GetSampleAtTime
//   mp4_ApPs_SearchSyncSample        mp4_ApPs_GetSyncSample
//   mp4_ApPs_GetTrackMetaItem        mp4_ApPs_GetTrackPresentationType
//   mp4_ApPs_GetDecoderConfigDes     mp4_ApPs_GetDecoderConfig
//   mp4_ApPs_GetESDescriptorSize     mp4_ApPs_GetESDesLength
//   mp4_ApPs_GetDataRefLocationSize  mp4_ApPs_GetDataRefLocationLength
//   mp4_ApPs_GetAVCSeqParamSetSize   mp4_ApPs_GetSeqParamSetLength
//   mp4_ApPs_GetAVCPicParamSetSize   mp4_ApPs_GetPicParamSetLength
//   mp4_ApPs_GetAVCSeqParamSet       mp4_ApPs_GetSeqParamSet
//   mp4_ApPs_GetAVCPicParamSet       mp4_ApPs_GetPicParamSet
//   mp4_ApPs_ReadProfileHeader       mp4_ApPs_ReadMovieInfo
//   mp4_ApPs_ReadProfileHeaderForPlay mp4_ApPs_ReadFileHeader
//   mp4_ApRc_AddEditListEntry        mp4_ApRc_AddEdit
//   mp4_ApRc_ClearEditList           mp4_ApRc_DeleteEditList
//   mp4_ApRc_DeleteSamples           mp4_ApRc_KeepSampleRange (keeps the range; the rest goes)
//   mp4_ApRc_AddSamples              mp4_ApRc_AddSample
//   mp4_ApRc_EndChunk                mp4_ApRc_CloseChunk
#pragma once

#include "mp4lib/mp4_file_if.h"
#include "mpr/utils/mpr_types.h"

// ---- result codes --------------------------------------------------------------------------
inline constexpr UInt32 QMF_ERCD_MALLOC = 1;
inline constexpr UInt32 QMF_ERCD_FILE = 2;
inline constexpr UInt32 QMF_ERCD_NOTSUPPORT = 3;
inline constexpr UInt32 QMF_ERCD_HANDLE = 4;
inline constexpr UInt32 QMF_ERCD_RESOURCE = 5;
inline constexpr UInt32 QMF_ERCD_INVALID_PARAM = 6;
inline constexpr UInt32 QMF_ERCD_INIT = 7;
inline constexpr UInt32 QMF_ERCD_OVER_RANGE = 8;
inline constexpr UInt32 QMF_ERCD_NODATA = 9;
inline constexpr UInt32 QMF_ERCD_INTERNAL = 10;
inline constexpr UInt32 QMF_ERCD_EDIT_RANGE = 11;
inline constexpr UInt32 QMF_ICD_ARRAY_INDEX = 12;
inline constexpr UInt32 QMF_ERCD_PARAMSET_FULL = 14;
inline constexpr UInt32 QMF_ERCD_NORESERVE = 15;
inline constexpr UInt32 QMF_ERCD_NOTABLE = 16;
inline constexpr UInt32 QMF_ERCD_MODE = 17;
inline constexpr UInt32 QMF_ERCD_NOMOVIE = 4097;
inline constexpr UInt32 QMF_ERCD_TRACKNUM = 4098;
inline constexpr UInt32 QMF_ERCD_NOTRACK = 4099;
inline constexpr UInt32 QMF_ERCD_TRACKREFNUM = 4100;
inline constexpr UInt32 QMF_ERCD_DATAREFNUM = 4101;
inline constexpr UInt32 QMF_ERCD_NODATAREF = 4102;
inline constexpr UInt32 QMF_ERCD_SAMPLEDESNUM = 4103;
inline constexpr UInt32 QMF_ERCD_NOSAMPLEDES = 4104;
inline constexpr UInt32 QMF_ERCD_MOOVPOS = 4105;
inline constexpr UInt32 QMF_ERCD_MDATPOS = 4106;
inline constexpr UInt32 QMF_ERCD_MOOFPOS = 4107;
inline constexpr UInt32 QMF_ERCD_FRAGMENT_PENDING = 4108;
inline constexpr UInt32 QMF_ERCD_NOSAMPLE = 4109;
inline constexpr UInt32 QMF_ERCD_CHUNKNO = 4110;
inline constexpr UInt32 QMF_ERCD_MEDIATYPE = 4111;
inline constexpr UInt32 QMF_ERCD_CODECTYPE = 4112;
inline constexpr UInt32 QMF_ERCD_DATASIZE = 4113;
inline constexpr UInt32 QMF_ERCD_INVALID_TIMING = 4114;
inline constexpr UInt32 QMF_ERCD_FREESIZE = 4115;
inline constexpr UInt32 QMF_ERCD_ALREADY_INIT = 4116;
inline constexpr UInt32 QMF_ERCD_FRAGMENTINDEX_NUM = 4117;
inline constexpr UInt32 QMF_ERCD_NO_FRAGMENTINDEX = 4118;
inline constexpr UInt32 QMF_ERCD_SAMPLEDES_HANDLE = 4119;
inline constexpr UInt32 QMF_ERCD_OVER_DATAOFFSET = 4120;
inline constexpr UInt32 QMF_ERCD_OVER_DURATION = 4121;
inline constexpr UInt32 QMF_ERCD_STBL = 4122;
inline constexpr UInt32 QMF_ERCD_OVER_SAMPLENUM = 4123;
inline constexpr UInt32 QMF_ERCD_FORMATTYPE = 4124;
inline constexpr UInt32 QMF_ERCD_PRFL_FEATURENUM = 4125;
inline constexpr UInt32 QMF_ERCD_BOXSIZE = 8193;
inline constexpr UInt32 QMF_ERCD_NOTFOUND = 8194;
inline constexpr UInt32 QMF_ERCD_FORMAT = 8195;
inline constexpr UInt32 QMF_ERCD_MOVIE_TIME = 8196;
inline constexpr UInt32 QMF_ERCD_SAMPLE_TIME = 8197;
inline constexpr UInt32 QMF_ERCD_NONPLAY_TRACK = 8198;
inline constexpr UInt32 QMF_ERCD_MUTE_TRACK = 8199;
inline constexpr UInt32 QMF_ERCD_MOVIE_NOSAMPLE = 8200;
inline constexpr UInt32 QMF_ERCD_SAMPLENO = 8201;
inline constexpr UInt32 QMF_ERCD_SAMPLE_READINFO = 8202;
inline constexpr UInt32 QMF_ERCD_TRACKNO = 8203;
inline constexpr UInt32 QMF_ERCD_SAMPLEDESNO = 8204;
inline constexpr UInt32 QMF_ERCD_UNKNOWNATOM = 8205;
inline constexpr UInt32 QMF_ERCD_INDEXNO = 8206;
inline constexpr UInt32 QMF_ERCD_NOMOOV = 8207;
inline constexpr UInt32 QMF_ERCD_FRAGMENTNO = 8208;

// The name of a public result ("QMF_ERCD_FILE"), or "error..." for a code without one.
const char* qmf_ResultName(UInt32 result);

// Four-character codes are compared as big-endian numbers: qmf_Fourcc("mp42").
constexpr UInt32 qmf_Fourcc(const char (&code)[5]) {
    return (UInt32(UInt8(code[0])) << 24) | (UInt32(UInt8(code[1])) << 16) | (UInt32(UInt8(code[2])) << 8) |
           UInt32(UInt8(code[3]));
}

// ---- objects --------------------------------------------------------------------------------
class qmf_Handle;
class qmf_Movie;
class qmf_Track;
class qmf_SampleEntry;
class qmf_DataRefEntry;
class qmf_Mtsm;
class qmf_MetaItem;
class qmf_MovieFragment;

// A calendar date-time (MP4 times are seconds since 1904-01-01 00:00:00).
struct qmf_DateTime {
    UInt16 m_second;
    UInt16 m_minute;
    UInt16 m_hour;
    UInt16 m_day;    // 1-31
    UInt16 m_month;  // 1-12
    UInt16 m_year;   // four digits
};

// What a sample is and where it lies (mp4_ApPs_GetSampleInfo).
struct qmf_SampleInfo {
    UInt32 m_size;
    UInt64 m_offset;              // file position of its first byte
    UInt32 m_duration;            // media time scale
    UInt32 m_sync;                // 1 a sync sample
    UInt32 m_compositionOffset;   // as stored: composition time = decode time + this
    UInt64 m_restBytes;           // with the rest of the chunk asked for: from the sample to the chunk's end
    UInt32 m_restDuration;
    UInt32 m_restSamples;
    UInt32 m_descriptionIndex;    // 1-based
    qmf_SampleEntry* mp_description;  // filled by the public operation
};

// A track's header values (mp4_ApPs_GetTrackInfo).
struct qmf_TrackInfo {
    UInt32 m_trackId;
    UInt32 m_duration;  // movie time scale
    UInt32 m_enabled;
    UInt32 m_width;     // integer part of the 16.16 header value
    UInt32 m_height;
    Int16 m_layer;
    Int16 m_alternateGroup;
    UInt16 m_language;  // the media header's packed code
};

// Sample description parameters.
struct qmf_VideoSampleDesParam {
    UInt32 m_entryType;  // 'avc1', 'mp4v', ...
    qmf_DataRefEntry* mp_dataRef;
    UInt16 m_width;
    UInt16 m_height;
    UInt32 m_horizontalResolution;  // 16.16 dpi
    UInt32 m_verticalResolution;
    Int32 m_formatType;  // 5
};
struct qmf_AudioSampleDesParam {
    UInt32 m_entryType;  // 'mp4a'
    qmf_DataRefEntry* mp_dataRef;
    UInt16 m_channelCount;
    UInt32 m_sampleRate;  // 16.16 Hz
};
struct qmf_GraphicsSampleDesParam {
    UInt32 m_entryType;
    qmf_DataRefEntry* mp_dataRef;
    UInt16 m_value1, m_value2, m_value3;
    UInt32 m_value4, m_value5;
    UInt16 m_value6, m_value7;
    UInt8 m_value8;
};
struct qmf_PngSampleDesParam {
    UInt32 m_entryType;  // 'PNG '
    qmf_DataRefEntry* mp_dataRef;
    UInt16 m_width;
    UInt16 m_height;
    UInt32 m_horizontalResolution;
    UInt32 m_verticalResolution;
};
// What an elementary stream descriptor says about the decoder.
struct qmf_DecoderConfig {
    UInt8 m_objectTypeIndication;
    UInt8 m_streamType;
    UInt32 m_bufferSizeDB;
    UInt32 m_maxBitrate;
    UInt32 m_avgBitrate;
    UInt32 m_decoderSpecificInfoLength;
};

// A track's defaults for its movie fragments (mp4_ApRc_SetTrackFragmentDefault): samples
// with these values need no per-sample fields.
struct qmf_FragmentDefaults {
    qmf_SampleEntry* mp_description;
    UInt32 m_duration;
    UInt32 m_size;
    UInt32 m_flags;  // sample flags: 0x00010000 a sample that is not a sync sample
};

// ---- handle, file and conversion -----------------------------------------------------------
UInt32 mp4_ApCm_NewMovie(qmf_Handle** handle);
UInt32 mp4_ApCm_DeleteMovie(qmf_Handle* handle);
UInt32 mp4_ApCm_SetFileDes(qmf_Handle* handle, Mp4FileIf* file);
UInt32 mp4_ApCm_DeleteMovieRes(qmf_Handle* handle);
UInt32 mp4_ApCm_SetReadOption(qmf_Handle* handle, UInt32 option, UInt32 on);
UInt32 mp4_ApCm_ConvertTimeScale(UInt32 value, UInt32 fromScale, UInt32 toScale, UInt32* result);

// ---- reading a file into the handle ---------------------------------------------------------
// wantedItems: 0x01 ftyp, 0x02 profile box, 0x04 mvhd, 0x08 movie-level metadata, 0x10 LICI.
UInt32 mp4_ApPs_ReadMovieInfo(qmf_Handle* handle, UInt32 wantedItems, UInt32* status);
UInt32 mp4_ApPs_ReadFileHeader(qmf_Handle* handle, UInt32* status);
// style: 1 load every fragment, 2 count fragments and skip them, 3 go to the random access box.
UInt32 mp4_ApPs_ReadMovieRes(qmf_Handle* handle, UInt32* status, UInt32 style);
UInt32 mp4_ApPs_ReadMovieResForEdit(qmf_Handle* handle, UInt32* status, UInt32 style);

// ---- queries on the movie ------------------------------------------------------------------
UInt32 mp4_ApPs_CheckMovie(qmf_Handle* handle);
UInt32 mp4_ApPs_GetFileType(qmf_Handle* handle, UInt32* majorBrand, UInt32* minorVersion);
UInt32 mp4_ApPs_IsCompatibleBrand(qmf_Handle* handle, UInt32 brand, UInt32* compatible);
UInt32 mp4_ApPs_GetMovieTimeScale(qmf_Handle* handle, UInt32* scale);
UInt32 mp4_ApPs_GetMovieDuration(qmf_Handle* handle, UInt32* duration);
UInt32 mp4_ApPs_GetMovieTime(qmf_Handle* handle, qmf_DateTime* creation, qmf_DateTime* modification);
UInt32 mp4_ApPs_GetTrackCount(qmf_Handle* handle, UInt16* count);
UInt32 mp4_ApPs_GetTrack(qmf_Handle* handle, UInt32 number, qmf_Track** track);
UInt32 mp4_ApPs_GetTrackById(qmf_Handle* handle, UInt32 id, qmf_Track** track);
UInt32 mp4_ApPs_GetMoovPosition(qmf_Handle* handle, UInt64* position);

UInt32 mp4_ApPs_GetMatrix(qmf_Handle* handle, qmf_Track* track, UInt32 values[9]);
UInt32 mp4_ApPs_GetFileProfileInfo(qmf_Handle* handle, UInt32* value);
UInt32 mp4_ApPs_GetVideoProfileInfo(qmf_Handle* handle, UInt32 entry, UInt32 values[10]);
UInt32 mp4_ApPs_GetAudioProfileInfo(qmf_Handle* handle, UInt32 entry, UInt32 values[8]);
UInt32 mp4_ApPs_GetMtsdPosition(qmf_Handle* handle, UInt64* position);
// uuid boxes of other makers, in file order (numbers from 1).
UInt32 mp4_ApPs_GetForeignUuidCount(qmf_Handle* handle, UInt32* count);
UInt32 mp4_ApPs_GetForeignUuid(qmf_Handle* handle, UInt32 number, UInt64* position, UInt32* size, UInt8 userType[16]);
UInt32 mp4_ApPs_CountForeignUuid(qmf_Handle* handle, const UInt8 userType[16], UInt32* count);
UInt32 mp4_ApPs_FindForeignUuid(qmf_Handle* handle, const UInt8 userType[16], UInt32 number, UInt64* position,
                                UInt32* size);

// ---- queries on a sample description or a data reference ----------------------------------
UInt32 mp4_ApPs_GetVideoSampleDes(qmf_SampleEntry* description, qmf_VideoSampleDesParam* param);
UInt32 mp4_ApPs_GetAudioSampleDes(qmf_SampleEntry* description, qmf_AudioSampleDesParam* param);
UInt32 mp4_ApPs_GetGraphicsSampleDes(qmf_SampleEntry* description, qmf_GraphicsSampleDesParam* param);
UInt32 mp4_ApPs_GetESDesLength(qmf_SampleEntry* description, UInt32* length);
UInt32 mp4_ApPs_GetESDes(qmf_SampleEntry* description, UInt32 useLength, UInt32 length, UInt8* bytes);
// config: profile, profile compatibility, level, NAL length size minus one.
UInt32 mp4_ApPs_GetAVCConfig(qmf_SampleEntry* description, UInt8 config[4], UInt32* spsCount, UInt32* ppsCount);
UInt32 mp4_ApPs_GetSeqParamSetLength(qmf_SampleEntry* description, UInt32 number, UInt16* length);
UInt32 mp4_ApPs_GetPicParamSetLength(qmf_SampleEntry* description, UInt32 number, UInt16* length);
UInt32 mp4_ApPs_GetSeqParamSet(qmf_SampleEntry* description, UInt32 number, UInt32 useLength, UInt32 length,
                               UInt8* bytes);
UInt32 mp4_ApPs_GetPicParamSet(qmf_SampleEntry* description, UInt32 number, UInt32 useLength, UInt32 length,
                               UInt8* bytes);
UInt32 mp4_ApPs_GetDataRefLocationLength(qmf_DataRefEntry* reference, UInt32* length);
UInt32 mp4_ApPs_GetDataRefLocation(qmf_DataRefEntry* reference, UInt32 useLength, UInt32 length, char* text);

// ---- queries on a track and its samples (sample numbers from 1) -----------------------------
UInt32 mp4_ApPs_GetTrackInfo(qmf_Track* track, qmf_TrackInfo* info);
UInt32 mp4_ApPs_GetHandlerType(qmf_Track* track, UInt32* type);
UInt32 mp4_ApPs_GetMediaTimeScale(qmf_Track* track, UInt32* scale);
UInt32 mp4_ApPs_GetMediaDuration(qmf_Track* track, UInt32* duration);
UInt32 mp4_ApPs_GetSampleCount(qmf_Track* track, UInt32* count);
UInt32 mp4_ApPs_GetSampleSize(qmf_Track* track, UInt32 number, UInt32* size);
UInt32 mp4_ApPs_GetSampleTime(qmf_Track* track, UInt32 number, UInt32* decodeTime, UInt32* duration);
UInt32 mp4_ApPs_GetSampleInfo(qmf_Track* track, UInt32 number, UInt32 withChunk, qmf_SampleInfo* info);
// direction 0: the nearest sync sample before the sample, else after it.
UInt32 mp4_ApPs_GetSyncSample(qmf_Track* track, UInt32 number, UInt32 direction, UInt32* syncNumber, UInt32* distance);
// direction 0: the sample that ends at the time (offset counted to its end from the
// sample's start, plus 1); else the sample that contains it.
UInt32 mp4_ApPs_GetSampleAtTime(qmf_Track* track, UInt32 time, UInt32* number, UInt32 direction, UInt32* syncFlag,
                                UInt32* offsetInSample);
// The sample at a time of a fragmented track, found through the random access index when
// the file has one; the window keeps the sync picture a picture decodes from when it can.
UInt32 mp4_ApPs_GetSampleAtTimeInFragments(qmf_Track* track, UInt32 time, UInt32* number, UInt32* syncFlag,
                                           UInt32* offsetInSample);
UInt32 mp4_ApPs_GetSampleRange(qmf_Track* track, UInt32* first, UInt32* count);
UInt32 mp4_ApPs_GetEditCount(qmf_Track* track, UInt32* count);
UInt32 mp4_ApPs_GetEdit(qmf_Track* track, UInt32 number, UInt32* segmentDuration, Int32* mediaTime, UInt32* mediaRate);
UInt32 mp4_ApPs_GetTrackRefSyncCount(qmf_Track* track, UInt32 code, UInt32* count);
UInt32 mp4_ApPs_GetTrackRefSync(qmf_Track* track, UInt32 code, UInt32 number, qmf_Track** referenced);
// The presentation values the recorder set (mp4_ApRc_SetTrackPresentationType).
UInt32 mp4_ApPs_GetTrackPresentationType(qmf_Track* track, UInt32* first, UInt32* second, Int32 formatType);
// Makes the tables hold sample `first` (from 1) and gives the range held.
UInt32 mp4_ApPs_LoadSampleRange(qmf_Track* track, UInt32 first, UInt32 count, UInt32* firstHeld, UInt32* countHeld);
// Read-ahead of a fragmented file's next fragment for sequential playback.
UInt32 mp4_ApPs_LoadNextFragments(qmf_Track* track);
UInt32 mp4_ApPs_GetSampleDesCount(qmf_Track* track, UInt32* count);
UInt32 mp4_ApPs_GetSampleDes(qmf_Track* track, UInt32 number, qmf_SampleEntry** description);

// ---- queries answered here -----------------------------------------------------------------
UInt32 mp4_ApPs_GetTableRowCount(qmf_Track* track, UInt32* count);
UInt32 mp4_ApPs_GetMediaTime(qmf_Track* track, UInt32 movieTime, UInt32 whichEdge, UInt32* mediaTime);
UInt32 mp4_ApPs_GetDecoderConfig(qmf_SampleEntry* description, qmf_DecoderConfig* config);
UInt32 mp4_ApPs_GetDecoderSpecificInfo(qmf_SampleEntry* description, UInt32 useLength, UInt32 length, UInt8* bytes);
UInt32 mp4_ApPs_GetLiciData1Length(qmf_Handle* handle, UInt32* length);
UInt32 mp4_ApPs_GetLiciData2Length(qmf_Handle* handle, UInt32* length);
UInt32 mp4_ApPs_GetLiciData1(qmf_Handle* handle, UInt32 useLength, UInt32 length, UInt8* bytes);
UInt32 mp4_ApPs_GetLiciData2(qmf_Handle* handle, UInt32 useLength, UInt32 length, UInt8* bytes);

// ---- building a movie ------------------------------------------------------------------------
UInt32 mp4_ApRc_CreateMovieRes(qmf_Handle* handle, UInt32 minorVersion, UInt32 majorBrand, UInt32 brandCount,
                               UInt32 brand1, UInt32 brand2, UInt32 brand3, UInt32 movieTimeScale);
UInt32 mp4_ApRc_AddCompatibleBrand(qmf_Handle* handle, UInt32 brand);
UInt32 mp4_ApRc_SetFileProfileInfo(qmf_Handle* handle, UInt32 value);
UInt32 mp4_ApRc_SetVideoProfileInfo(qmf_Handle* handle, UInt32 entry, const UInt32 words[10]);
UInt32 mp4_ApRc_SetAudioProfileInfo(qmf_Handle* handle, UInt32 entry, const UInt32 words[8]);
UInt32 mp4_ApRc_SetMatrix(qmf_Handle* handle, qmf_Track* track, UInt32 row, UInt32 column, UInt32 value);
UInt32 mp4_ApRc_SetReserveSize(qmf_Handle* handle, UInt32 size);
UInt32 mp4_ApRc_GetReservedMdatPosition(qmf_Handle* handle, UInt32 reserved, UInt64 moovPosition, UInt64* position);
UInt32 mp4_ApRc_AddTrack(qmf_Handle* handle, UInt32 mediaTimeScale, UInt32 reserved1, UInt32 reserved2,
                         UInt16 language, Int32 formatType, UInt32 editList, qmf_Track** track);
UInt32 mp4_ApRc_SetVideoTrack(qmf_Track* track, UInt32 width, UInt32 height, Int32 formatType);
UInt32 mp4_ApRc_SetAudioTrack(qmf_Track* track, Int32 formatType);
UInt32 mp4_ApRc_SetGraphicsTrack(qmf_Track* track, UInt32 width, UInt32 height);
UInt32 mp4_ApRc_SetTrackFlags(qmf_Track* track, UInt8 flags);
UInt32 mp4_ApRc_SetTrackLayer(qmf_Track* track, Int16 layer);
UInt32 mp4_ApRc_SetAlternateGroup(qmf_Track* track, Int16 group);
UInt32 mp4_ApRc_EnableTrack(qmf_Track* track, Int16* group);
UInt32 mp4_ApRc_AddTrackRefSync(qmf_Track* track, qmf_Track* referenced, UInt32* index);
UInt32 mp4_ApRc_AddDataRef(qmf_Track* track, const char* location, qmf_DataRefEntry** entry);
UInt32 mp4_ApRc_AddVideoSampleDes(qmf_Track* track, const qmf_VideoSampleDesParam* param, qmf_SampleEntry** entry);
UInt32 mp4_ApRc_AddAudioSampleDes(qmf_Track* track, const qmf_AudioSampleDesParam* param, qmf_SampleEntry** entry);
UInt32 mp4_ApRc_AddGraphicsSampleDes(qmf_Track* track, const qmf_GraphicsSampleDesParam* param,
                                     qmf_SampleEntry** entry);
UInt32 mp4_ApRc_SetMpeg4ESDesByParam(qmf_SampleEntry* entry, UInt8 objectType, UInt8 streamType, UInt32 bufferSize,
                                     UInt32 maxBitrate, UInt32 avgBitrate, UInt32 decoderInfoLength,
                                     const UInt8* decoderInfo, Int32 formatType);
UInt32 mp4_ApRc_SetMpeg4ESDes(qmf_SampleEntry* entry, UInt32 length, const UInt8* bytes);
// config: profile, profile compatibility, level, NAL length size minus one (0, 1 or 3).
UInt32 mp4_ApRc_SetAVCConfig(qmf_SampleEntry* entry, const UInt8 config[4]);
UInt32 mp4_ApRc_AddAVCSeqParamSet(qmf_SampleEntry* entry, UInt16 length, const UInt8* bytes);
UInt32 mp4_ApRc_AddAVCPicParamSet(qmf_SampleEntry* entry, UInt16 length, const UInt8* bytes);
UInt32 mp4_ApRc_SetTrackPresentationType(qmf_Track* track, UInt32 type, UInt32 second);
UInt32 mp4_ApRc_SelectSampleDes(qmf_SampleEntry* entry);

// ---- samples -------------------------------------------------------------------------------
// syncFlag: 0 every sample of the run is a sync sample, 1 none, 2 only the first.
UInt32 mp4_ApRc_AddSample(qmf_Track* track, UInt32 sampleCount, UInt32 duration, UInt32 dataOffset,
                          UInt32 sampleSize, UInt32 syncFlag, UInt32 compositionOffset);
// flags: the sync marking in bits 0-1, the random-access marking in bits 2-3.
UInt32 mp4_ApRc_AddSampleEx(qmf_Track* track, UInt32 sampleCount, UInt32 duration, UInt64 dataOffset,
                            UInt32 sampleSize, UInt32 flags, UInt32 compositionOffset);
UInt32 mp4_ApRc_CloseChunk(qmf_Track* track);
// Editing: keeps samples first … first + count - 1 (numbers from 1) and drops the rest from
// the tables; the media bytes stay. Both cut points must lie on chunk boundaries (8201);
// 3 for a track with an edit list.
UInt32 mp4_ApRc_KeepSampleRange(qmf_Track* track, UInt32 first, UInt32 count);
// Removes the track's edit list: the track lasts as long as its media again.
UInt32 mp4_ApRc_DeleteEditList(qmf_Track* track);
// Appends {segmentDuration (movie time scale), mediaTime (media time scale, -1 an empty edit),
// mediaRate (16.16)} to the track's edit list, made on first use; the track and movie
// durations follow. 11 for a zero segment or, unless empty, one longer than the media.
UInt32 mp4_ApRc_AddEdit(qmf_Track* track, UInt32 segmentDuration, Int32 mediaTime, UInt32 mediaRate);
UInt32 mp4_ApRc_CloseFragmentChunk(qmf_Track* track, UInt32 endFragment);
// Either a handle (every track) or a track; chunk number 0 = every chunk.
UInt32 mp4_ApRc_ShiftChunkOffset(qmf_Handle* handle, qmf_Track* track, Int32 amount, UInt32 chunk);
// In fragmented writing: one chunk (number from 1) of a track, or with no track and chunk 0
// every chunk so that the media data starts at the offset. With a fragment, its runs: the
// run `chunk` (from 1) of the track, or all of them.
UInt32 mp4_ApRc_SetChunkOffset(qmf_Handle* handle, qmf_MovieFragment* fragment, qmf_Track* track, UInt32 chunk,
                               UInt64 offset);

// ---- layout and writing --------------------------------------------------------------------
// layout: 0 moov first, 1 moov last (the camera's), 2 moov only. reservePosition may be null.
UInt32 mp4_ApRc_GetAtomPosition(qmf_Handle* handle, UInt32 layout, UInt64 mediaSize, UInt64* moovPosition,
                                UInt64* mediaPosition, UInt64* reservePosition = nullptr);
UInt32 mp4_ApRc_GetFileHeaderSize(qmf_Handle* handle, UInt64* size);
UInt32 mp4_ApRc_GetMovieResSize(qmf_Handle* handle, UInt32* size);
UInt32 mp4_ApRc_WriteFileHeaderAt(qmf_Handle* handle, UInt32 reserved, UInt64 position);
UInt32 mp4_ApRc_WriteMoovAt(qmf_Handle* handle, UInt32 reserved, UInt64 position, const qmf_DateTime* creation,
                            const qmf_DateTime* modification);
UInt32 mp4_ApRc_WriteMovieRes(qmf_Handle* handle, UInt32 reserved, UInt64 moovPosition, UInt64 mediaPosition,
                              UInt64 mediaSize, const qmf_DateTime* creation, const qmf_DateTime* modification);
UInt32 mp4_ApRc_WriteFragmentedMovieRes(qmf_Handle* handle, UInt32 reserved, UInt64 position, UInt32 useFragmentData,
                                        const qmf_DateTime* creation, const qmf_DateTime* modification);
// Fragmented writing. options: 2 write a movie-extends header, 4 keep a random access index.
// Recording ends each fragment with mp4_ApRc_CloseFragmentChunk(track, 1); the initial movie
// box describes the samples up to each track's first fragment end, each fragment those since.
UInt32 mp4_ApRc_StartFragment(qmf_Handle* handle, UInt32 options);
UInt32 mp4_ApRc_SetTrackFragmentDefault(qmf_Track* track, const qmf_FragmentDefaults* defaults);
UInt32 mp4_ApRc_WriteInitialMovie(qmf_Handle* handle, UInt32 option);
UInt32 mp4_ApRc_MakeFragment(qmf_Handle* handle, qmf_MovieFragment** fragment);
// writeMode 0: the moof box at the position; 1: also the mdat header before the fragment's
// data and a free box filling the gap between the two.
UInt32 mp4_ApRc_WriteFragment(qmf_MovieFragment* fragment, UInt32 reserved, UInt64 position, UInt32 writeMode);
UInt32 mp4_ApRc_GetFragmentSize(qmf_MovieFragment* fragment, UInt64* size);
UInt32 mp4_ApRc_DeleteFragment(qmf_MovieFragment* fragment);
UInt32 mp4_ApRc_EndFragment(qmf_Handle* handle);
UInt32 mp4_ApRc_WriteFragmentRandomAccess(qmf_Handle* handle, UInt32 reserved, UInt64 position);
UInt32 mp4_ApRc_GetFragmentRandomAccessSize(qmf_Handle* handle, UInt32* size);
UInt32 mp4_ApRc_WriteMdatHeader(qmf_Handle* handle, UInt32 reserved, UInt64 position, UInt32 size);
UInt32 mp4_ApRc_WriteFreeBox(qmf_Handle* handle, UInt32 reserved, UInt64 position, UInt32 size);
UInt32 mp4_ApRc_WriteUuidHeader(qmf_Handle* handle, UInt32 reserved, UInt64 position, UInt32 size,
                                const UInt8 userType[16]);
UInt32 mp4_ApRc_WriteMtsdHeader(qmf_Handle* handle, UInt32 reserved, UInt64 position, UInt32 size);

// ---- private metadata ----------------------------------------------------------------------
// A holder is the handle (movie-level box) or the handle and a track (track-level box).
UInt32 mp4_ApRc_SetMetaTextItem(qmf_Handle* handle, qmf_Track* track, UInt32 code, UInt16 language, UInt16 encoding,
                                UInt32 length, const UInt8* text);
UInt32 mp4_ApRc_AddMetaDataItem(qmf_Handle* handle, UInt32 code, UInt16 language, UInt16 encoding, UInt32 value,
                                qmf_MetaItem** item);
// Remove every item of the code from the holder's text (MTDF) or data (MTDT) items; the box
// goes when nothing is left in it.
UInt32 mp4_ApRc_DeleteMetaTextItem(qmf_Handle* handle, qmf_Track* track, UInt32 code);
UInt32 mp4_ApRc_DeleteMetaDataItem(qmf_Handle* handle, qmf_Track* track, UInt32 code);
UInt32 mp4_ApRc_AddMetaDataItemRaw(qmf_Handle* handle, qmf_Track* track, UInt32 code, UInt16 language,
                                   UInt16 encoding, UInt32 length, const UInt8* bytes);
UInt32 mp4_ApRc_CreateMetaSampleBox(qmf_Handle* handle, const qmf_DateTime* creation,
                                    const qmf_DateTime* modification, qmf_Mtsm** box);
UInt32 mp4_ApRc_AddMetaSampleDataRef(qmf_Mtsm* box, const char* location, qmf_DataRefEntry** entry);
UInt32 mp4_ApRc_AddPngSampleDes(qmf_Mtsm* box, const qmf_PngSampleDesParam* param, UInt32* count);
UInt32 mp4_ApRc_AddMdstEntry(qmf_MetaItem* item, qmf_Mtsm* box, UInt32 value1, UInt32 value2, UInt32 value3);
// Queries of the private metadata. Text items fill 32 bytes (with limitText the buffer must
// say it has them); data items give their bytes, structured ones (encoding 0x0101) as
// 12-byte big-endian groups, the inline group first. The MDST query takes the handle whose
// movie-level box holds the metadata sample box the item's entries name.
UInt32 mp4_ApPs_GetMetaTextItem(qmf_Handle* handle, qmf_Track* track, UInt32 number, UInt32* code, UInt16* language,
                                UInt16* encoding, UInt32 limitText, UInt32 bufferSize, UInt8* text);
UInt32 mp4_ApPs_GetMetaTextItemByCode(qmf_Handle* handle, qmf_Track* track, UInt32 code, UInt16* language,
                                      UInt16* encoding, UInt32 limitText, UInt32 bufferSize, UInt8* text);
UInt32 mp4_ApPs_GetMetaDataItemCount(qmf_Handle* handle, qmf_Track* track, UInt32* count);
UInt32 mp4_ApPs_GetMetaDataItem(qmf_Handle* handle, qmf_Track* track, UInt32 number, qmf_MetaItem** item,
                                UInt32* code, UInt16* language, UInt16* encoding, UInt32* dataSize);
UInt32 mp4_ApPs_FindMetaDataItem(qmf_Handle* handle, qmf_Track* track, UInt32 code, UInt16 language, UInt16 encoding,
                                 UInt16* languageFound, qmf_MetaItem** item, UInt32* dataSize);
UInt32 mp4_ApPs_GetMetaDataItemData(const qmf_MetaItem* item, UInt32 useLength, UInt32 length, UInt8* bytes);
UInt32 mp4_ApPs_GetMetaDataItemWords(const qmf_MetaItem* item, UInt32* first, UInt32* second);
UInt32 mp4_ApPs_GetMetaSampleDesCount(const qmf_Mtsm* box, UInt32* count);
UInt32 mp4_ApPs_GetMetaDataRefCount(const qmf_Mtsm* box, UInt32* count);
UInt32 mp4_ApPs_GetMetaDataRef(const qmf_Mtsm* box, UInt32 number, qmf_DataRefEntry** entry);
UInt32 mp4_ApPs_GetMetaSampleDes(const qmf_Mtsm* box, UInt32 number, qmf_PngSampleDesParam* description);
UInt32 mp4_ApPs_GetMdstEntry(qmf_Handle* handle, const qmf_MetaItem* item, UInt32 number, qmf_Mtsm** box,
                             UInt32 values[3]);
