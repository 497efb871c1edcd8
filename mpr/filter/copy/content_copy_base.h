// The content-copy pipeline of a dubbing, the database side of it: a reader thread filter
// asks its derived class for each content's description and thumbnail and writes them into
// free slots of a passive buffer filter; a writer thread filter takes the filled slot pairs
// in order and registers each content, its GPS list, its marks and its thumbnail at the
// destination's AV index, five contents to a registration bracket. The plugs carry slot
// addresses, never data: a record is written once in its slot and read there.
//
// The owner creates the three filters, gives the buffer its memory area, connects the
// plugs (reader to buffer, buffer to writer, one pair for each record kind), registers its
// callback with both thread filters and drives them with CMD_RUN and CMD_STOP. A content
// the source refused travels as an error record (status 2) and stops the writer too.
#pragma once

#include <atomic>

#include "mpr/filter/base_filter.h"
#include "mpr/filter/base_list.h"
#include "mpr/filter/typed_plugs.h"
#include "mpr/utils/mpr_types.h"
#include "mpr/utils/mpr_util_lock.h"

class AviCtrl;

// The plugs of the content records; the thumbnail records go through the ThumbnailInfo pair.
MPR_TYPED_PLUG_PAIR(ContentInfo)

// The bytes of the two records that the writer reads; the rest belong to the source format.
struct ContentCopyRecord {
    static constexpr UInt32 kContentInfoSize = 665600;
    static constexpr UInt32 kThumbnailInfoSize = 13312;

    enum Status : UInt32 { STATUS_CONTINUE = 0, STATUS_LAST = 1, STATUS_ERROR = 2 };
    // ContentInfo offsets.
    static constexpr UInt32 kStatus = 0;
    static constexpr UInt32 kContentValue = 4;
    static constexpr UInt32 kGpsPresent = 2104;
    static constexpr UInt32 kGpsHeader = 2108;  // {word, number of entries}
    static constexpr UInt32 kGpsCommon = 2120;
    static constexpr UInt32 kGpsEntries = 2256;
    static constexpr UInt32 kGpsEntryBytes = 136;
    static constexpr UInt32 kGpsEntryMax = 4680;
    static constexpr UInt32 kMarkingHeader = 638736;  // {word, number of marks}
    static constexpr UInt32 kMarks = 638744;
    static constexpr UInt32 kMarkBytes = 16;
    static constexpr UInt32 kMarkMax = 100;
    // ThumbnailInfo offsets.
    static constexpr UInt32 kThumbnailPresent = 0;
    static constexpr UInt32 kThumbnailValue = 4;
    static constexpr UInt32 kThumbnailData = 8;
};

class BaseContentCopyBufferFilter : public BaseFilter {
public:
    static constexpr UInt32 kSlotNum = 40;
    static constexpr UInt32 kContentInfoOffset = 0x100000;
    static constexpr UInt32 kThumbnailInfoOffset = 0x1A64000;
    static constexpr UInt32 kAreaSize = 0x1AE6000;
    static constexpr UInt32 ER_AREA_OVER = 0x8B000301;

    struct ContentInfoArea {
        void* start;
        UInt32 size;
    };

    BaseContentCopyBufferFilter();
    ~BaseContentCopyBufferFilter() override;

    // The slots of both kinds inside the area, from its first slot; the counts stay.
    UInt32 SetContentInfoArea(const ContentInfoArea* area);
    UInt32 Control(UInt32) override { return 0; }

    ContentInfoInputPlug* GetContentInfoInputPlug() { return mp_contentInfoInputPlug; }
    ContentInfoOutputPlug* GetContentInfoOutputPlug() { return mp_contentInfoOutputPlug; }
    ThumbnailInfoInputPlug* GetThumbnailInfoInputPlug() { return mp_thumbnailInfoInputPlug; }
    ThumbnailInfoOutputPlug* GetThumbnailInfoOutputPlug() { return mp_thumbnailInfoOutputPlug; }
    UInt32 ConnectContentInfoInputPlug(ContentInfoOutputPlug* peer) { return mp_contentInfoInputPlug->Connect(peer); }
    UInt32 ConnectContentInfoOutputPlug(ContentInfoInputPlug* peer) { return mp_contentInfoOutputPlug->Connect(peer); }
    UInt32 ConnectThumbnailInfoInputPlug(ThumbnailInfoOutputPlug* peer) {
        return mp_thumbnailInfoInputPlug->Connect(peer);
    }
    UInt32 ConnectThumbnailInfoOutputPlug(ThumbnailInfoInputPlug* peer) {
        return mp_thumbnailInfoOutputPlug->Connect(peer);
    }
    UInt32 DisconnectContentInfoInputPlug() { return mp_contentInfoInputPlug->Disconnect(); }
    UInt32 DisconnectContentInfoOutputPlug() { return mp_contentInfoOutputPlug->Disconnect(); }
    UInt32 DisconnectThumbnailInfoInputPlug() { return mp_thumbnailInfoInputPlug->Disconnect(); }
    UInt32 DisconnectThumbnailInfoOutputPlug() { return mp_thumbnailInfoOutputPlug->Disconnect(); }

    // The plug callbacks: a pointer callback hands out {address of a cell, slot size}, the
    // cell holding the slot or null when none is to be had; a size callback says the slot
    // handed out last is done with (its count is not used).
    static UInt32 GetContentInfoWritePointer(BaseList* list, void* owner);
    static UInt32 SetContentInfoWriteSize(unsigned long size, void* owner);
    static UInt32 GetContentInfoReadPointer(BaseList* list, void* owner);
    static UInt32 SetContentInfoReadSize(unsigned long size, void* owner);
    static UInt32 GetThumbnailInfoWritePointer(BaseList* list, void* owner);
    static UInt32 SetThumbnailInfoWriteSize(unsigned long size, void* owner);
    static UInt32 GetThumbnailInfoReadPointer(BaseList* list, void* owner);
    static UInt32 SetThumbnailInfoReadSize(unsigned long size, void* owner);

    // For the console and tests: how many slots of a kind were written and read this round.
    UInt32 GetContentInfoCounts(UInt32* read) const;
    UInt32 GetThumbnailInfoCounts(UInt32* read) const;

private:
    // One record kind's slots: filled in order, drained in order, reused when all 40 were
    // both written and read.
    struct Slots {
        UInt32 slotSize;
        UInt8* first = nullptr;
        UInt8* readPosition = nullptr;
        UInt8* writePosition = nullptr;
        void* readCell = nullptr;
        void* writeCell = nullptr;
        UInt32 readCount = 0;
        UInt32 writeCount = 0;
        MprUtil_Lock* lock = nullptr;

        void Place(UInt8* start);
        void WritePointer(BaseList* list);
        void WriteSize();
        void ReadPointer(BaseList* list);
        void ReadSize();
        UInt32 Counts(UInt32* read) const;
    };

    ContentInfoInputPlug* mp_contentInfoInputPlug;
    ContentInfoOutputPlug* mp_contentInfoOutputPlug;
    ThumbnailInfoInputPlug* mp_thumbnailInfoInputPlug;
    ThumbnailInfoOutputPlug* mp_thumbnailInfoOutputPlug;
    void* mp_areaStart = nullptr;
    UInt32 m_areaSize = 0;
    Slots m_contentInfo;
    Slots m_thumbnailInfo;
};

// What the reader and the writer share: the commands, the states, the thread's loop.
class BaseContentCopyThreadFilter : public BaseThreadFilter {
public:
    enum Command : UInt32 { CMD_RUN = 0x1001, CMD_STOP = 0x1002, LOCAL_CMD_TERMINATE = 0x3001 };
    enum Event : UInt32 { EVT_ERROR = 0x2001, EVT_END = 0x2002, EVT_DUBBING_PROGRESS = 0x2003 };
    enum State : UInt32 { STATE_STOP = 0, STATE_RUN = 1, STATE_TERMINATE = 2 };
    static constexpr UInt32 kWaitMs = 500;  // when the buffer is full (reader) or empty (writer)

    // Posts the command, waiting for room; 0 or the family's "not posted" code.
    UInt32 Control(UInt32 command) override;
    UInt32 Main() override;
    // Ends the thread (LOCAL_CMD_TERMINATE, retried) and joins it; derived destructors call
    // it first, and a second call does nothing.
    void Terminate() override;
    UInt32 GetState() const { return m_filterState; }
    bool IsMainRunning() const { return mb_mainRunning.load() != 0; }

protected:
    BaseContentCopyThreadFilter(ThreadInfo::Tid tid, UInt32 family, const struct ContentCopyTraceModule& module);
    ~BaseContentCopyThreadFilter() override;

    // The family's codes: family | 1 not posted, | 2 wrong state, | 3 undefined, | 4 retries.
    UInt32 Code(UInt32 low) const { return m_family | low; }
    void SetState(UInt32 state);
    void Error(const char* message, UInt32 code, UInt32 line);
    void Notify(UInt32 event, void* param, UInt32 size);

    virtual UInt32 RunCheck() { return 0; }
    virtual void StopStep() = 0;
    virtual void Process() = 0;
    // The answer to CMD_STOP.
    virtual void AnswerStop();

    std::atomic<UInt8> mb_mainRunning{1};
    UInt8 mb_wait = 0;
    const struct ContentCopyTraceModule& m_module;

private:
    // Stop, run from stop, terminate; a work step a turn while running.
    static const FilterMachine<BaseContentCopyThreadFilter>& Machine();
    // The command wait while running: none, or kWaitMs once after a step that could not go on.
    int RunWait();
    void Answer(UInt32 command, UInt32 result);

    UInt32 m_family;
    bool mb_terminated = false;
};

class BaseContentCopyReaderFilter : public BaseContentCopyThreadFilter {
public:
    static constexpr UInt32 EVT_READ_END = EVT_END;
    enum Result : UInt32 {
        ER_CONTROL = 0x89000001, ER_STATE = 0x89000002, ER_UNDEFINED = 0x89000003, ER_TERMINATE = 0x89000004,
        ER_CONTENT_POINTER = 0x89000101, ER_THUMBNAIL_POINTER = 0x89000102, ER_CONTENT_LIST = 0x89000103,
        ER_THUMBNAIL_LIST = 0x89000104, ER_CONTENT_SIZE = 0x89000105, ER_THUMBNAIL_SIZE = 0x89000106
    };

    explicit BaseContentCopyReaderFilter(ThreadInfo::Tid tid);
    ~BaseContentCopyReaderFilter() override;

    ContentInfoOutputPlug* GetContentInfoOutputPlug() { return &mp_contentInfoOutputPlug; }
    ThumbnailInfoOutputPlug* GetThumbnailInfoOutputPlug() { return &mp_thumbnailInfoOutputPlug; }
    UInt32 ConnectContentInfoOutputPlug(ContentInfoInputPlug* peer) { return mp_contentInfoOutputPlug.Connect(peer); }
    UInt32 ConnectThumbnailInfoOutputPlug(ThumbnailInfoInputPlug* peer) {
        return mp_thumbnailInfoOutputPlug.Connect(peer);
    }
    UInt32 DisconnectContentInfoOutputPlug() { return mp_contentInfoOutputPlug.Disconnect(); }
    UInt32 DisconnectThumbnailInfoOutputPlug() { return mp_thumbnailInfoOutputPlug.Disconnect(); }

    // The source format's hooks, run in the reader's thread. Fill both records (each a whole
    // slot) for the next content and set *readEnd when it is the last one.
    virtual UInt32 GetNextDubbingInfo(void* contentInfo, void* thumbnailInfo, UInt8* readEnd) = 0;
    // Marks a content record as an error record (status 2).
    virtual UInt32 SetErrDubbingContentInfo(void* contentInfo) = 0;
    // A source code as the reader's; 0 stays 0.
    virtual UInt32 ConvErr(UInt32 error, UInt32 defaultCode) = 0;
    virtual void PrintStatus() {}

protected:
    // A code the format found on the way; reported instead of EVT_READ_END at the end.
    UInt32 m_deferredError = 0;

private:
    void StopStep() override;
    void Process() override;
    UInt32 GetDubbingContentInfo();
    UInt32 SetErrContentInfo();
    // Both write slots: 0 with the cells (null when the buffer has none), or a code.
    UInt32 TakeSlots(void** content, void** thumbnail, UInt32 pointerFailure2, UInt32 listFailure2);

    ContentInfoOutputPlug mp_contentInfoOutputPlug;
    ThumbnailInfoOutputPlug mp_thumbnailInfoOutputPlug;
    UInt8 mb_readEnd = 0;
    BaseList mp_contentInfoList;
    BaseList mp_thumbnailInfoList;
};

class BaseContentCopyWriterFilter : public BaseContentCopyThreadFilter {
public:
    static constexpr UInt32 EVT_WRITE_END = EVT_END;
    static constexpr UInt32 kBatch = 5;  // contents under one registration bracket
    enum Result : UInt32 {
        ER_CONTROL = 0x8A000001, ER_STATE = 0x8A000002, ER_UNDEFINED = 0x8A000003, ER_TERMINATE = 0x8A000004,
        ER_NOT_INIT = 0x8A000005, ER_CONTENT_POINTER = 0x8A000101, ER_CONTENT_LIST = 0x8A000102,
        ER_CONTENT_SIZE = 0x8A000103, ER_THUMBNAIL_POINTER = 0x8A000111, ER_THUMBNAIL_LIST = 0x8A000112,
        ER_THUMBNAIL_SIZE = 0x8A000113, ER_ERROR_RECORD = 0x8A000201, ER_REGISTER_START = 0x8A001001,
        ER_REGISTER_GPS = 0x8A001003, ER_REGISTER_MARKING = 0x8A001004, ER_THUMBNAIL = 0x8A001005,
        ER_COMPLETE = 0x8A001006
    };
    // What RegisterDubbingContent fills for the calls that follow it; its meaning is the
    // format's.
    struct Registration {
        UInt32 word[8];
    };
    // The parameter of EVT_ERROR and of the CMD_STOP answer.
    struct CountResult {
        UInt32 result;
        UInt32 registered;
    };

    explicit BaseContentCopyWriterFilter(ThreadInfo::Tid tid);
    ~BaseContentCopyWriterFilter() override;

    ContentInfoInputPlug* GetContentInfoInputPlug() { return &mp_contentInfoInputPlug; }
    ThumbnailInfoInputPlug* GetThumbnailInfoInputPlug() { return &mp_thumbnailInfoInputPlug; }
    UInt32 ConnectContentInfoInputPlug(ContentInfoOutputPlug* peer) { return mp_contentInfoInputPlug.Connect(peer); }
    UInt32 ConnectThumbnailInfoInputPlug(ThumbnailInfoOutputPlug* peer) {
        return mp_thumbnailInfoInputPlug.Connect(peer);
    }
    UInt32 DisconnectContentInfoInputPlug() { return mp_contentInfoInputPlug.Disconnect(); }
    UInt32 DisconnectThumbnailInfoInputPlug() { return mp_thumbnailInfoInputPlug.Disconnect(); }

    // An AV-index or file-system code as the writer's: 0 stays, the table's, else the default.
    static UInt32 ConvAviErr(UInt32 code, UInt32 defaultCode);
    // The status block on the console's command channel.
    virtual void PrintStatus();

    // The format's hooks, run in the writer's thread. The record to register for the address
    // taken from the slot.
    virtual UInt32 GetContentInfo(void* entry, void** record) = 0;
    // Registers the content itself and fills the registration record.
    virtual UInt32 RegisterDubbingContent(void* record, Registration* registration) = 0;
    virtual UInt32 CheckSkipContent(void* record, UInt8* skip) {
        (void)record;
        *skip = 0;
        return 0;
    }

protected:
    // Set by the derived class with the AV index it registers at, before CMD_RUN.
    UInt8 mb_setInitParam = 0;
    AviCtrl* mp_avi = nullptr;
    UInt32 m_registerMode = 3;

    UInt32 RegisteredCount() const { return m_registeredCount; }

private:
    UInt32 RunCheck() override;
    void StopStep() override;
    void Process() override;
    void AnswerStop() override;
    UInt32 ReadContentInfo();
    UInt32 RegisterAviInfo(void* entry, const UInt8* thumbnail);
    // A failed AV-index call: both codes recorded, the line written, the converted code.
    UInt32 AviFailed(UInt32 code, UInt32 defaultCode, const char* message, UInt32 line);

    ContentInfoInputPlug mp_contentInfoInputPlug;
    ThumbnailInfoInputPlug mp_thumbnailInfoInputPlug;
    BaseList mp_contentInfoList;
    BaseList mp_thumbnailInfoList;
    UInt8 mb_writeEnd = 0;
    UInt8 mb_batchOpen = 0;
    UInt32 m_registeredCount = 0;
};
