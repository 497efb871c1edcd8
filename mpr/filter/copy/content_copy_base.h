// The content-copy pipeline of a dubbing: a reader takes each content's description from its
// derived class, a passive buffer hands the descriptions and thumbnails over in slots, and a
// writer registers each at the destination's AV index, asking its derived class for the
// record and for the medium-specific registration. A content the source refused travels as a
// record of kind 2 and is not registered.
//
// The three stages run one after another on the thread of Run, a content at a time; each
// keeps its thread identity for the media core's thread table.
#pragma once

#include <atomic>
#include <vector>

#include "mpr/filter/thread_info.h"
#include "mpr/utils/mpr_types.h"

class AviCtrl;

class BaseContentCopyReaderFilter {
public:
    explicit BaseContentCopyReaderFilter(ThreadInfo::Tid tid) : m_tid(tid) {}
    virtual ~BaseContentCopyReaderFilter() = default;
    ThreadInfo::Tid GetTid() const { return m_tid; }
    // The derived class said that the content it gave last is the last one.
    bool IsLastContent() const { return m_lastFlag != 0; }

    // One content into the records; a failure marks the content record as refused and is
    // the result.
    UInt32 ReadContent(void* content, void* thumbnail);

    virtual UInt32 GetNextDubbingInfo(void* content, void* thumbnail, UInt8* last) = 0;
    virtual UInt32 SetErrDubbingContentInfo(void* content) = 0;
    virtual UInt32 ConvErr(UInt32 code, UInt32 fallback) = 0;

private:
    ThreadInfo::Tid m_tid;
    UInt8 m_lastFlag = 0;
};

// Slots of a content record and its thumbnail record, written and read in turn.
class BaseContentCopyBufferFilter {
public:
    BaseContentCopyBufferFilter(UInt32 contentSize, UInt32 thumbnailSize, UInt32 slots = 2);
    virtual ~BaseContentCopyBufferFilter() = default;
    // The slot to fill next, null when every slot is full.
    void* GetContentInfoWritePointer();
    void* GetThumbnailInfoWritePointer();
    // n filled slots handed on (content and thumbnail together); 1 when fewer are free.
    UInt32 SetContentInfoWriteSize(UInt32 n);
    UInt32 SetThumbnailInfoWriteSize(UInt32 n) { return n <= m_slots - m_used ? 0 : 1; }
    // The oldest filled slot, null when none.
    void* GetContentInfoReadPointer();
    void* GetThumbnailInfoReadPointer();
    UInt32 SetContentInfoReadSize(UInt32 n);
    UInt32 SetThumbnailInfoReadSize(UInt32 n) { return n <= m_used ? 0 : 1; }
    UInt32 GetUsedCount() const { return m_used; }
    // The command operation of the filter graph: nothing to do for a passive buffer.
    virtual UInt32 Command(UInt32) { return 0; }

private:
    UInt32 m_contentSize, m_thumbnailSize, m_slots;
    std::vector<UInt8> m_contents, m_thumbnails;
    UInt32 m_first = 0, m_used = 0;
};

class BaseContentCopyWriterFilter {
public:
    static constexpr UInt32 kErrNotInit = 0x8a000001;
    static constexpr UInt32 kDefaultError = 0x8a001002;
    static constexpr UInt32 kRefused = 2;  // the kind word a refused content's record begins with

    explicit BaseContentCopyWriterFilter(ThreadInfo::Tid tid) : m_tid(tid) {}
    virtual ~BaseContentCopyWriterFilter() = default;
    ThreadInfo::Tid GetTid() const { return m_tid; }
    bool IsInit() const { return mb_initParam; }

    // One content record (it begins with its kind word) and its thumbnail: the registration
    // begun, the derived class's record and registration, the thumbnail, the end; a refused
    // content is passed.
    UInt32 WriteContent(void* contentInfo, const void* thumbnail);
    // An AV index code as the writer's: 0 stays, any other is the fallback.
    UInt32 ConvErr(UInt32 code, UInt32 fallback = kDefaultError) const { return code == 0 ? 0 : fallback; }
    UInt32 GetRegisteredCount() const { return m_registered; }
    UInt32 GetRefusedCount() const { return m_refused; }

    virtual UInt32 GetContentInfoRecord(void* contentInfo, void** record) = 0;
    virtual UInt32 RegisterAvcHdContent(void* record, UInt32 value) = 0;

protected:
    bool mb_initParam = false;
    AviCtrl* mp_aviCtrl = nullptr;
    UInt32 m_aviKind = 0;  // the second argument of the writer's AV index calls

private:
    ThreadInfo::Tid m_tid;
    UInt32 m_registered = 0, m_refused = 0;
};

// The three stages of one content copy.
class ContentCopyPipeline {
public:
    static constexpr UInt32 kErrNoSlot = 0x8b000001;
    static constexpr UInt32 kErrCancelled = 0x8b000002;

    ContentCopyPipeline(BaseContentCopyReaderFilter* reader, BaseContentCopyBufferFilter* buffer,
                        BaseContentCopyWriterFilter* writer)
        : mp_reader(reader), mp_buffer(buffer), mp_writer(writer) {}
    // Every content the reader gives, up to and with the last one; the first failure ends it.
    UInt32 Run();
    // Asked from any thread; the copy stops before its next content.
    void Cancel() { m_cancel.store(true); }
    UInt32 GetCopiedContents() const { return m_copied; }

private:
    BaseContentCopyReaderFilter* mp_reader;
    BaseContentCopyBufferFilter* mp_buffer;
    BaseContentCopyWriterFilter* mp_writer;
    std::atomic<bool> m_cancel{false};
    UInt32 m_copied = 0;
};
