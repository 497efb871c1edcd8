// PlainMovieWriterFilter: a movie writer with no container of its own, for the host tool
// and the tests. Its producer side (Feed, EndStream; one thread) copies a finished stream
// into the stream ring, cuts it into units of a fixed size, ends a file every fixed number of
// stream bytes (aligning the ring after each division) and announces every unit; its hooks
// open, divide and close \MOVIE\REC00001.MTS, REC00002.MTS, ... through the writer's DFS
// client, hand a thumbnail and a face record per content, and report each registration.
// MovieWriterEvents is an owner that records the writer's answers and events.
#pragma once

#include <functional>

#include <deque>
#include <string>
#include <vector>

#include "mpr/filter/write/base/base_movie_writer_filter.h"
#include "mpr/filter/write/base/register_avi_thumbnail/base/base_register_avi_thumbnail.h"
#include "platform/sys/sys.h"

class PlainMovieWriterFilter : public BaseMovieWriterFilter {
public:
    struct Config {
        UInt32 unitBytes;     // bytes per recording unit (0 is taken as 1 MiB)
        UInt64 divideBytes;   // stream bytes per file, 0 for one file
        UInt32 firstFileNumber;
    };
    // (register type, card path of the content's last file, user), on the registration thread.
    typedef void (*RegisterReport)(UInt32 registerType, const char* path, void* user);
    static constexpr UInt32 kProducerWaitMs = 2;
    static constexpr UInt32 ER_NOT_RECORDING = 0x56000003;

    PlainMovieWriterFilter(const BaseMovieWriterInitParam* p_initParam, const Config& config);
    ~PlainMovieWriterFilter() override;

    // Producer side. Feed waits for room in the ring; both refuse with ER_NOT_RECORDING once
    // the writer has stopped taking units (an error, a forced stop), so a producer never
    // waits for ever on a writer that no longer drains.
    UInt32 Feed(const void* data, UInt32 length);
    // The same, the stream's bytes written straight into the ring by `source` (up to `room`
    // bytes at `to`; it answers how many, 0 at the stream's end, which returns).
    UInt32 FeedFrom(const std::function<UInt32(void* to, UInt32 room)>& source);
    UInt32 EndStream();
    // The next unit cut ends its content, and recording goes on into a new one.
    void MarkPseudoLast();
    // MakeInfo refuses the next division with the warning 0x56000f01.
    void RefuseNextDivision();
    // Registrations wait while held (a slow content index).
    void HoldRegistrations(bool hold);
    // The next registrations fail with code.
    void FailRegistrations(UInt32 code, UInt32 times);
    void SetRegisterReport(RegisterReport report, void* user);
    // The card paths of the files opened so far, in order.
    std::vector<std::string> GetFilePaths() const;
    UInt32 GetOpenFileCount() const;
    UInt32 GetUnitsCut() const;

    UInt32 Run() override;
    UInt32 Close(void* fileHandle, UInt32 fileBytes) override;
    UInt32 CheckRecordingUnitData(UInt32* p_newUnit) override;
    UInt32 MakeInfo(void* fileHandle, void** p_unitAddress, UInt32* p_unitSize, bool* pb_first, bool* pb_last,
                    bool* pb_divide, bool* pb_stopReplyWaits, UInt32* p_warning, void** p_appendData,
                    UInt32* p_appendDataSize) override;
    UInt32 IsNeedClose(bool* p_close) override;
    UInt32 SetRecordingUnitReadSize(UInt32 units) override;
    UInt32 RecErrorClose(void* fileHandle, UInt32 fileBytes, bool* p_close) override;
    UInt32 ClearRecordingState() override;
    UInt32 DivideFile(UInt32 zero, UInt32 fileBytes, UInt32* p_warning) override;
    UInt32 Open() override;
    UInt32 GetContentInfo(UInt32 kind, ContentInfo* p_info) override;
    BaseRegisterAviThumbnail* CreateRegisterAviThumbnail(ThreadInfo::Tid tid) override;

    class Registrar : public BaseRegisterAviThumbnail {
    public:
        Registrar(ThreadInfo::Tid tid, PlainMovieWriterFilter* writer);
        ~Registrar() override;
        UInt32 Register(UInt32 registerType, const UInt8* contentInfo, void* thumbnail, const FaceInfoRecord* faceInfo,
                        UInt32 gps1, UInt32 gps2, UInt32 marking1, UInt32 marking2) override;

    private:
        PlainMovieWriterFilter* mp_writer;
    };

private:
    struct Unit {
        UInt32 offset;
        UInt32 size;
        bool last;
        bool divide;
        bool pseudoLast;
        UInt32 file;  // files begun before this unit's own
    };
    void CutUnit(bool last, bool divide);
    UInt32 OpenNextFile(void** p_handle);
    bool Accepting() const;
    void Forget(UInt32 handle);
    std::string FilePath(UInt32 index) const;

    Config m_config;
    mutable sys::Mutex m_lock;  // the unit table and the file list: producer and writer threads
    std::deque<Unit> m_units;
    bool mb_firstPending;
    bool mb_pseudoLastPending;
    bool mb_refuseDivision;
    UInt32 m_failCode;
    UInt32 m_failTimes;
    RegisterReport mp_report;
    void* mp_reportUser;
    std::vector<std::string> m_paths;
    std::deque<UInt32> m_handles;  // files opened and not yet closed, oldest first
    std::deque<std::string> m_handlePaths;
    std::string m_unitPath;  // the file of the unit MakeInfo described last
    UInt32 m_unitsCut;
    // Producer-side cutting state.
    UInt32 m_uncutStart;
    UInt32 m_uncutBytes;
    UInt64 m_fileStreamBytes;
    bool mb_alignPending;
    UInt32 m_cutFile;
    UInt32 m_refusedDivisions;
    bool mb_holdRegistrations;
    bool mb_producerReset;
    // What each content hands the index.
    UInt32 m_thumbnail;
    FaceEntry m_faces[2];
};

class MovieWriterEvents {
public:
    struct Record {
        UInt32 event;
        UInt32 word0;
        UInt32 word1;  // the force stop's close flag, CMD_WRITE's size
    };
    static Int32 Receive(unsigned long id, unsigned long event, void* param, unsigned long size, bool sync,
                         void* context);
    // Waits (machine time) until `count` records of the event have arrived; false on time-out.
    bool WaitFor(UInt32 event, UInt32 count, int timeoutMs);
    UInt32 Count(UInt32 event) const;
    // The n-th record of the event (from 0), or {0, 0, 0}.
    Record Get(UInt32 event, UInt32 n) const;
    std::vector<Record> All() const;

private:
    mutable sys::Mutex m_mutex;
    sys::CondVar m_cond;
    std::vector<Record> m_records;
};
