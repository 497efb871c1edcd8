// Mp4MovieWriterFilter: the movie writer of an MP4 recording graph. It owns the stream ring
// the multiplexer copies the movie bytes into and lends the multiplexer its record tables;
// for every complete write unit it adds the unit's samples to the MP4 library's tables (one
// video chunk and one audio chunk per multiplex unit) and hands the unit's bytes to the
// base's write unit; at the end it writes the movie resource behind the media data and
// closes the file. The file is "VXNV" with compatible brands "VXNV", "mp42", "isom".
//
// Threads: the multiplexer's thread runs the plug callbacks (write indexes, the ring's write
// side, the out-of-band area); the writer's thread everything else (read indexes); the
// base's write unit reads the ring. Each index has one writer, so no lock guards the tables.
#pragma once

#include "mpr/filter/mp4_local_cache/mp4_local_cache.h"
#include "mpr/filter/write/base/base_movie_writer_filter.h"
#include "mpr/filter/write/mp4/mp4_movie_hndl_info_table.h"
#include "mpr/filter/write/mp4/mp4_track_for_writer.h"
#include "mpr/filter/write/mp4/mp4_writer_table.h"

class Mp4FileCreator;

// A recording's local time.
struct Mp4LocalTime {
    Int16 td;
    UInt16 Year;
    UInt8 month, day, hour, min, sec;
};

// What the side-information object of the graph is told of the recorded time.
struct Mp4RecTime {
    UInt32 duration90k;  // 0 when the attribute is set
    UInt32 reserved[3];
};

class Mp4MovieWriterFilter : public BaseMovieWriterFilter {
public:
    typedef void (*UpdateRecTimeFunc)(void* recEtc, const Mp4RecTime* time);
    struct InitParam {
        BaseMovieWriterInitParam baseMovieWriterInitParam;
        void* p_recEtc;
        UpdateRecTimeFunc updateRecTime;  // may be null
        UInt32 streamAddressListMaxCount;
        UInt32 videoWriteInfoMaxCount;
        UInt32 audioWriteInfoMaxCount;
        UInt32 outBandParamMaxCount;
        UInt32 writeUnitInfoMaxCount;
        UInt32 writeUnitMaxSize;
    };
    struct WriteAttribute {
        UInt32 recMode;
        UInt32 tvSystem;
        UInt32 videoType;
        UInt32 visualType;
        UInt32 pictureType;
        UInt32 aspectRatio;
        UInt16 resolutionX, resolutionY;
        UInt32 audioType;
        UInt32 audioChannelCount;
        UInt32 audioSamplingFreq;
        const char* filePath;
        const char* backupFilePath;
        UInt32 filePathSize;
        const Mp4LocalTime* ltm;
    };
    struct RecFileInfo {
        Mp4LocalTime creationTime;
        Mp4LocalTime modificationTime;
        UInt64 trackDuration;  // 90 kHz
    };
    enum Result : UInt32 {
        ER_DEFAULT = 0x59001001, ER_UNIT_ERROR = 0x59001002, ER_TABLE_FULL = 0x59001003,
        ER_NO_RECORD = 0x59001004, ER_REMOVE = 0x59001005, ER_QUEUE = 0x59001006, ER_ATOM_POSITION = 0x59001007,
        ER_NEW_MOVIE = 0x59001008, ER_CREATE_MOVIE = 0x59001009, ER_BRANDS = 0x5900100A,
        ER_FILE_PROFILE = 0x5900100B, ER_ADD_TRACK = 0x5900100C, ER_VIDEO_TRACK = 0x5900100D,
        ER_DATA_REF = 0x5900100E, ER_PRESENTATION = 0x5900100F, ER_TRACK_INFO = 0x59001010,
        ER_VIDEO_PROFILE = 0x59001011, ER_AUDIO_TRACK = 0x59001012, ER_AUDIO_DES = 0x59001013,
        ER_ES_DES = 0x59001014, ER_AUDIO_PROFILE = 0x59001015, ER_WRITE_MOVIE = 0x59001016,
        ER_DELETE_MOVIE = 0x59001017, ER_MPEG4_DES = 0x59001018, ER_ADD_SAMPLES = 0x59001019,
        ER_END_CHUNK = 0x5900101A, ER_EDIT_LIST = 0x5900101D, ER_NOT_STOPPED = 0x5900101F,
        ER_FILE_INFO_STATE = 0x59001020, ER_VIDEO_TYPE = 0x59001025, ER_PATH_LENGTH = 0x5900102B,
        ER_PATH_SIZE = 0x5900102D, ER_OPEN = 0x5900102E, ER_CLOSE = 0x59001030, ER_INTERNAL = 0x50000002
    };
    static constexpr UInt32 kLogMain = 105;
    static constexpr UInt32 kOutBandDataSize = 32768;
    static constexpr UInt32 kSubFilterOpened = 0x4401;

    Mp4MovieWriterFilter(const InitParam* param, ThreadInfo::Tid tid);
    ~Mp4MovieWriterFilter() override;

    UInt32 SetWriteAttribute(const WriteAttribute* attribute);
    UInt32 GetWriteFileInfo(char** name);
    UInt32 GetRecFileInfo(RecFileInfo* info);
    static UInt32 ConvertWriterError(UInt32 code, UInt32 defaultCode);
    // The quality index of a recording mode for the remaining-capacity calculation.
    static Int32 RecModeIndex(UInt32 recMode);
    // The recovery record of a recording: its movie box as far as it has been recorded,
    // written beside the movie ("MAH00001.TMP" beside "MAH00001.MP4") after every write unit
    // and removed when the movie is closed. Two slots take the records in turn (".TMP", then
    // ".TM2", then ".TMP" again), so that a cut while one is rewritten leaves the other whole.
    // False when the movie's name has no such record.
    static bool RecoveryPath(const char* moviePath, char* out, UInt32 size, UInt32 slot = 0);
    static bool HasRecoveryRecord(dfs_If* dfs, const char* moviePath);
    // Removes both slots' records of the movie (those there are).
    static void RemoveRecoveryRecords(dfs_If* dfs, const char* moviePath);
    // A movie cut off before its movie box was written (a power cut, a pulled card) made a
    // movie again from its recovery record: the samples the file holds whole are kept, the
    // movie box is written behind them and the leading boxes before them, and the record is
    // removed. False (the file as it was) without a record or when the file cannot be made.
    static bool CompleteCutMovie(dfs_If* dfs, const char* moviePath);

    Mp4VideoWriteInfoInputPlug* GetVideoWriteInfoInputPlug() { return mp_vwIn; }
    Mp4AudioWriteInfoInputPlug* GetAudioWriteInfoInputPlug() { return mp_awIn; }
    Mp4WriteUnitInfoInputPlug* GetWriteUnitInfoInputPlug() { return mp_wuIn; }
    Mp4MovieStreamInputPlug* GetMovieStreamInputPlug() { return mp_streamIn; }
    Mp4OutBandParamListInputPlug* GetOutBandParamListInputPlug() { return mp_obListIn; }
    Mp4OutBandParamDataInputPlug* GetOutBandParamDataInputPlug() { return mp_obDataIn; }
    UInt32 ConnectVideoWriteInfoInputPlug(Mp4VideoWriteInfoOutputPlug* peer) { return mp_vwIn->Connect(peer); }
    UInt32 ConnectAudioWriteInfoInputPlug(Mp4AudioWriteInfoOutputPlug* peer) { return mp_awIn->Connect(peer); }
    UInt32 ConnectWriteUnitInfoInputPlug(Mp4WriteUnitInfoOutputPlug* peer) { return mp_wuIn->Connect(peer); }
    UInt32 ConnectMovieStreamInputPlug(Mp4MovieStreamOutputPlug* peer) { return mp_streamIn->Connect(peer); }
    UInt32 ConnectOutBandParamListInputPlug(Mp4OutBandParamListOutputPlug* peer) { return mp_obListIn->Connect(peer); }
    UInt32 ConnectOutBandParamDataInputPlug(Mp4OutBandParamDataOutputPlug* peer) { return mp_obDataIn->Connect(peer); }
    UInt32 DisconnectVideoWriteInfoInputPlug() { return mp_vwIn->Disconnect(); }
    UInt32 DisconnectAudioWriteInfoInputPlug() { return mp_awIn->Disconnect(); }
    UInt32 DisconnectWriteUnitInfoInputPlug() { return mp_wuIn->Disconnect(); }
    UInt32 DisconnectMovieStreamInputPlug() { return mp_streamIn->Disconnect(); }
    UInt32 DisconnectOutBandParamListInputPlug() { return mp_obListIn->Disconnect(); }
    UInt32 DisconnectOutBandParamDataInputPlug() { return mp_obDataIn->Disconnect(); }

    // ---- base hooks ----
    UInt32 Ready() override;
    UInt32 Run() override;
    UInt32 Close(void* fileHandle, UInt32 streamSize) override;
    UInt32 CheckRecordingUnitData(UInt32* p_status) override;
    UInt32 MakeInfo(void* fileHandle, void** p_topAddress, UInt32* p_size, bool* pb_first, bool* pb_last,
                    bool* pb_divide, bool* pb_flag, UInt32* p_warning, void** p_word1, UInt32* p_word2) override;
    UInt32 IsNeedClose(bool* p_close) override;
    UInt32 SetRecordingUnitReadSize(UInt32 units) override;
    UInt32 RecErrorClose(void* fileHandle, UInt32 streamSize, bool* p_retry) override;
    UInt32 FileCreatorEvent(UInt32 command, void* param, UInt32 size) override;
    BaseFileCreator* CreateFileCreator(ThreadInfo::Tid tid) override;
    UInt32 SetRemcapRecParam() override;

    // ---- plug callbacks (the multiplexer's thread) ----
    static UInt32 GetVideoWriteInfoPtr(BaseList* list, void* owner);
    static UInt32 SetVideoWriteInfoSize(unsigned long n, void* owner);
    static UInt32 GetAudioWriteInfoPtr(BaseList* list, void* owner);
    static UInt32 SetAudioWriteInfoSize(unsigned long n, void* owner);
    static UInt32 GetWriteUnitInfoWritePtr(BaseList* list, void* owner);
    static UInt32 SetWriteUnitInfoWriteSize(unsigned long n, void* owner);
    static UInt32 GetMovieStreamWritePtr(BaseList* list, void* owner);
    static UInt32 SetMovieStreamWriteSize(unsigned long n, void* owner);
    static UInt32 GetOutBandParamListWritePtr(BaseList* list, void* owner);
    static UInt32 SetOutBandParamListWriteSize(unsigned long n, void* owner);
    static UInt32 GetOutBandParamDataWritePtr(BaseList* list, void* owner);
    static UInt32 SetOutBandParamDataWriteSize(unsigned long n, void* owner);

    const InitParam& GetInitParam() const { return m_initParam; }
    const Mp4VideoTrackForWriter& GetVideoTrackParam() const { return m_videoTrack; }
    const Mp4AudioTrackForWriter& GetAudioTrackParam() const { return m_audioTrack; }
    const Mp4MovieHndlInfoTable& GetMovieHndlInfoTable() const { return *mp_movieTable; }
    UInt32 GetStartSampleOffset() const { return m_startSampleOffset; }
    UInt32 GetMetaEstimate() const { return m_metaEstimate; }

protected:
    // Tells the writer's thread that the multiplexer completed a write unit; false when its
    // command queue refuses the event.
    virtual bool PostCompleteRecordingUnit() { return SetCommand(LOCAL_EVT_COMPLETE_RECORDING_UNIT, kWaitForever); }
    // The multiplexer waiting for room in the records' tables or the stream ring looks again.
    void RoomMade() override;

private:
    UInt32 Fail(UInt32 code, int line) const;
    UInt32 Conv(UInt32 code, UInt32 defaultCode, int line) const;
    UInt32 RequestOpenRecFile(UInt32* p_fileHandle);
    UInt32 SetMovie();
    UInt32 SetVideoTrack();
    UInt32 SetAudioTrack();
    UInt32 SetVideoSamples(UInt32 unitCount, UInt64 offset, UInt32* p_count, UInt32* p_size);
    UInt32 SetAudioSamples(UInt32 unitCount, UInt64 offset, UInt32* p_count, UInt32* p_size);
    UInt32 AddSampleDescription();
    // The video's leading empty edit (90 kHz) for the sound's lead over the first picture.
    UInt32 LeadingEmptyEdit() const;
    void UpdateRecTime(UInt32 duration90k);
    // Writes the recovery record of the samples added so far.
    void WriteRecoveryRecord();
    bool RoomForRecord(UInt32 size);

    InitParam m_initParam;
    WriteAttribute m_setParam;
    char m_fileName[256];
    UInt32 m_recoverySlot = 0;  // the slot the next recovery record goes to
    Mp4LocalTime m_creationTime;
    Mp4LocalTime m_modificationTime;
    MovieHndlInfo m_movieHndlInfo;
    UInt64 m_trackDuration;
    qmf_Handle* mp_movie;
    UInt32 m_minorVersion;
    UInt64 m_currentOffset;
    UInt32 m_startSampleOffset;
    UInt64 m_totalRecordingUnitSize;
    UInt32 m_totalVideoInfoCount;
    volatile UInt32 m_videoWriteCount;
    volatile UInt32 m_audioWriteCount;
    qmf_Track* mp_videoTrack;
    qmf_Track* mp_audioTrack;
    Mp4VideoTrackForWriter m_videoTrack;
    Mp4AudioTrackForWriter m_audioTrack;
    bool mb_firstWriteUnit;
    // The length of the recording's recovery record on the card (0: none written yet).
    UInt32 m_recoveryRecordSize = 0;
    bool mb_sampleDesPending;
    // The first picture's and the first sound frame's presentation times (90 kHz) the
    // encoder gave: sound that starts before the picture (an AAC encoder's priming frame)
    // keeps that lead as a leading empty edit of the video track.
    bool mb_firstVideoPtsSet, mb_firstAudioPtsSet;
    UInt32 m_firstVideoPts, m_firstAudioPts;
    bool mb_estimateToggle;
    UInt32 m_metaEstimate;

    Mp4VideoWriteInfoInputPlug* mp_vwIn;
    Mp4AudioWriteInfoInputPlug* mp_awIn;
    Mp4WriteUnitInfoInputPlug* mp_wuIn;
    Mp4MovieStreamInputPlug* mp_streamIn;
    Mp4OutBandParamListInputPlug* mp_obListIn;
    Mp4OutBandParamDataInputPlug* mp_obDataIn;
    BaseList* mp_vwList;
    BaseList* mp_awList;
    BaseList* mp_obList;
    BaseList* mp_wuList;
    OutBandParamList m_outBandParamList;
    Mp4WriterTable::Table<Mp4WriterTable::VideoWriteInfo> m_videoTable;
    Mp4WriterTable::Table<Mp4WriterTable::AudioWriteInfo> m_audioTable;
    Mp4WriterTable::Table<Mp4WriterTable::WriteUnitInfo> m_writeUnitTable;
    UInt8* mp_outBandData;
    volatile UInt32 m_outBandDataUsed;
    Mp4LocalCache m_fileDes;
    Mp4MovieHndlInfoTable* mp_movieTable;
    UInt32 m_creatorResult;
    UInt32 m_creatorFileHandle;
    Mp4FileCreator* mp_creator;
};
