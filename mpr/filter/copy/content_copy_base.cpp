// The content-copy filters: the buffer's slot rotation, the thread filters' command loop, the
// reader's filling of slots and the writer's registration of each content in batches of five.
#include "mpr/filter/copy/content_copy_base.h"

#include <cstdint>
#include <cstring>

#include "mpr/avimmgr/avi_ctrl.h"
#include "mpr/filter/copy/content_copy_mon.h"
#include "platform/bytes/byte_order.h"

namespace {

UInt32 word_at(const void* record, UInt32 offset) { return ByteOrder_ReadLE32(static_cast<const UInt8*>(record) + offset); }

// The slot whose address the cell of a list's first entry holds, or null.
UInt32 cell_of(const BaseList& list, void** slot) {
    void* cell = nullptr;
    UInt32 size = 0;
    UInt32 rc = list.Get(0, &cell, &size);
    if (rc != 0) return rc;
    *slot = cell != nullptr ? *static_cast<void**>(cell) : nullptr;
    return 0;
}

}  // namespace

// ---- buffer -----------------------------------------------------------------------------------

void BaseContentCopyBufferFilter::Slots::Place(UInt8* start) {
    lock->m_mutex.lock();
    first = readPosition = writePosition = start;
    lock->m_mutex.unlock();
}

void BaseContentCopyBufferFilter::Slots::WritePointer(BaseList* list) {
    list->Clear();
    lock->m_mutex.lock();
    if (writeCount == kSlotNum && readCount == kSlotNum) {
        writeCount = readCount = 0;
        readPosition = writePosition = first;
    }
    writeCell = writePosition;
    lock->m_mutex.unlock();
    list->Add(&writeCell, slotSize);
}

void BaseContentCopyBufferFilter::Slots::WriteSize() {
    lock->m_mutex.lock();
    if (writeCell != nullptr) {
        ++writeCount;
        writePosition = writeCount == kSlotNum ? nullptr : writePosition + slotSize;
    }
    lock->m_mutex.unlock();
}

void BaseContentCopyBufferFilter::Slots::ReadPointer(BaseList* list) {
    list->Clear();
    lock->m_mutex.lock();
    readCell = readPosition == writePosition || readCount == kSlotNum ? nullptr : readPosition;
    lock->m_mutex.unlock();
    list->Add(&readCell, slotSize);
}

void BaseContentCopyBufferFilter::Slots::ReadSize() {
    lock->m_mutex.lock();
    if (readCell != nullptr && readCount < kSlotNum) {
        ++readCount;
        if (readCount != kSlotNum) readPosition += slotSize;
    }
    lock->m_mutex.unlock();
}

UInt32 BaseContentCopyBufferFilter::Slots::Counts(UInt32* read) const {
    lock->m_mutex.lock();
    const UInt32 written = writeCount;
    if (read != nullptr) *read = readCount;
    lock->m_mutex.unlock();
    return written;
}

BaseContentCopyBufferFilter::BaseContentCopyBufferFilter()
    : mp_contentInfoInputPlug(new ContentInfoInputPlug(&GetContentInfoWritePointer, &SetContentInfoWriteSize, this)),
      mp_contentInfoOutputPlug(new ContentInfoOutputPlug(&GetContentInfoReadPointer, &SetContentInfoReadSize, this)),
      mp_thumbnailInfoInputPlug(
          new ThumbnailInfoInputPlug(&GetThumbnailInfoWritePointer, &SetThumbnailInfoWriteSize, this)),
      mp_thumbnailInfoOutputPlug(
          new ThumbnailInfoOutputPlug(&GetThumbnailInfoReadPointer, &SetThumbnailInfoReadSize, this)) {
    ContentCopyTrace::Enter(ContentCopyBufferMon::m_module, ContentCopyTrace::OP_CONSTRUCTOR);
    m_contentInfo.slotSize = ContentCopyRecord::kContentInfoSize;
    m_thumbnailInfo.slotSize = ContentCopyRecord::kThumbnailInfoSize;
    m_contentInfo.lock = new MprUtil_Lock();
    m_thumbnailInfo.lock = new MprUtil_Lock();
    ContentCopyBufferMcmd::mp_ContentCopyBuffer = this;
    ContentCopyTrace::Leave(ContentCopyBufferMon::m_module, ContentCopyTrace::OP_CONSTRUCTOR, 0);
}

BaseContentCopyBufferFilter::~BaseContentCopyBufferFilter() {
    ContentCopyTrace::Enter(ContentCopyBufferMon::m_module, ContentCopyTrace::OP_DESTRUCTOR);
    delete mp_contentInfoInputPlug;
    delete mp_contentInfoOutputPlug;
    delete mp_thumbnailInfoInputPlug;
    delete mp_thumbnailInfoOutputPlug;
    delete m_contentInfo.lock;
    delete m_thumbnailInfo.lock;
    if (ContentCopyBufferMcmd::mp_ContentCopyBuffer == this) ContentCopyBufferMcmd::mp_ContentCopyBuffer = nullptr;
    ContentCopyTrace::Leave(ContentCopyBufferMon::m_module, ContentCopyTrace::OP_DESTRUCTOR, 0);
}

UInt32 BaseContentCopyBufferFilter::SetContentInfoArea(const ContentInfoArea* area) {
    if (area == nullptr || area->start == nullptr || area->size < kAreaSize) {
        ContentCopyTrace::Error(ContentCopyBufferMon::m_module, "ContentInfo Area Over.", ER_AREA_OVER, __LINE__);
        return ER_AREA_OVER;
    }
    mp_areaStart = area->start;
    m_areaSize = area->size;
    m_contentInfo.Place(static_cast<UInt8*>(area->start) + kContentInfoOffset);
    m_thumbnailInfo.Place(static_cast<UInt8*>(area->start) + kThumbnailInfoOffset);
    return 0;
}

UInt32 BaseContentCopyBufferFilter::GetContentInfoWritePointer(BaseList* list, void* owner) {
    static_cast<BaseContentCopyBufferFilter*>(owner)->m_contentInfo.WritePointer(list);
    return 0;
}
UInt32 BaseContentCopyBufferFilter::SetContentInfoWriteSize(unsigned long, void* owner) {
    static_cast<BaseContentCopyBufferFilter*>(owner)->m_contentInfo.WriteSize();
    return 0;
}
UInt32 BaseContentCopyBufferFilter::GetContentInfoReadPointer(BaseList* list, void* owner) {
    static_cast<BaseContentCopyBufferFilter*>(owner)->m_contentInfo.ReadPointer(list);
    return 0;
}
UInt32 BaseContentCopyBufferFilter::SetContentInfoReadSize(unsigned long, void* owner) {
    static_cast<BaseContentCopyBufferFilter*>(owner)->m_contentInfo.ReadSize();
    return 0;
}
UInt32 BaseContentCopyBufferFilter::GetThumbnailInfoWritePointer(BaseList* list, void* owner) {
    static_cast<BaseContentCopyBufferFilter*>(owner)->m_thumbnailInfo.WritePointer(list);
    return 0;
}
UInt32 BaseContentCopyBufferFilter::SetThumbnailInfoWriteSize(unsigned long, void* owner) {
    static_cast<BaseContentCopyBufferFilter*>(owner)->m_thumbnailInfo.WriteSize();
    return 0;
}
UInt32 BaseContentCopyBufferFilter::GetThumbnailInfoReadPointer(BaseList* list, void* owner) {
    static_cast<BaseContentCopyBufferFilter*>(owner)->m_thumbnailInfo.ReadPointer(list);
    return 0;
}
UInt32 BaseContentCopyBufferFilter::SetThumbnailInfoReadSize(unsigned long, void* owner) {
    static_cast<BaseContentCopyBufferFilter*>(owner)->m_thumbnailInfo.ReadSize();
    return 0;
}

UInt32 BaseContentCopyBufferFilter::GetContentInfoCounts(UInt32* read) const { return m_contentInfo.Counts(read); }
UInt32 BaseContentCopyBufferFilter::GetThumbnailInfoCounts(UInt32* read) const {
    return m_thumbnailInfo.Counts(read);
}

// ---- the thread filters' loop -----------------------------------------------------------------

BaseContentCopyThreadFilter::BaseContentCopyThreadFilter(ThreadInfo::Tid tid, UInt32 family,
                                                         const ContentCopyTraceModule& module)
    : BaseThreadFilter(tid, 1, 4), m_module(module), m_family(family) {
    m_filterState = STATE_STOP;
}

BaseContentCopyThreadFilter::~BaseContentCopyThreadFilter() { Terminate(); }

UInt32 BaseContentCopyThreadFilter::Control(UInt32 command) {
    ContentCopyTrace::Enter(m_module, ContentCopyTrace::OP_CONTROL);
    ContentCopyTrace::Command(m_module, ContentCopyTrace::STEP_CONTROL, command);
    UInt32 rc = 0;
    if (!SetCommand(command, kWaitForever)) {
        rc = Code(1);
        Error(nullptr, rc, __LINE__);
    }
    ContentCopyTrace::Leave(m_module, ContentCopyTrace::OP_CONTROL, rc);
    return rc;
}

void BaseContentCopyThreadFilter::Terminate() {
    if (mb_terminated) return;
    mb_terminated = true;
    if (IsMainRunning()) {
        for (int attempt = 1; attempt <= 12; ++attempt) {
            if (Control(LOCAL_CMD_TERMINATE) == 0) break;
            if (attempt == 12) {
                Error("LOCAL_CMD_TERMINATE Retry over.", Code(4), __LINE__);
                break;
            }
            Sleep(100);
        }
    }
    JoinThread();
}

void BaseContentCopyThreadFilter::SetState(UInt32 state) {
    ContentCopyTrace::State(m_module, m_filterState, state);
    m_filterState = state;
}

void BaseContentCopyThreadFilter::Error(const char* message, UInt32 code, UInt32 line) {
    ContentCopyTrace::Error(m_module, message, code, line);
}

void BaseContentCopyThreadFilter::Notify(UInt32 event, void* param, UInt32 size) {
    ContentCopyTrace::Command(m_module, ContentCopyTrace::STEP_NOTIFY, event);
    Callback(event, param, size, false);
}

int BaseContentCopyThreadFilter::RunWait() {
    if (m_filterState != STATE_RUN) return kWaitForever;
    if (mb_wait != 0) {
        mb_wait = 0;
        return static_cast<int>(kWaitMs);
    }
    return 0;
}

void BaseContentCopyThreadFilter::Answer(UInt32 command, UInt32 result) {
    ContentCopyTrace::Command(m_module, ContentCopyTrace::STEP_ANSWER, command);
    ReportResult(command, result);
}

const FilterMachine<BaseContentCopyThreadFilter>& BaseContentCopyThreadFilter::Machine() {
    using M = FilterMachine<BaseContentCopyThreadFilter>;
    using F = BaseContentCopyThreadFilter;
    static const M::Transition kTransitions[] = {
        // Stop ends the work where there is any, and is answered by the family (AnswerStop).
        {CMD_STOP, M::In(STATE_STOP),
         [](F& f, UInt32) {
             f.AnswerStop();
             return UInt32{0};
         },
         M::kSameState, false},
        {CMD_STOP, M::kAnyState,
         [](F& f, UInt32) {
             f.StopStep();
             f.SetState(STATE_STOP);
             f.AnswerStop();
             return UInt32{0};
         },
         M::kSameState, false},
        {LOCAL_CMD_TERMINATE, M::In(STATE_STOP), nullptr, STATE_TERMINATE, false},
        {LOCAL_CMD_TERMINATE, M::kAnyState,
         [](F& f, UInt32) {
             f.Error(nullptr, f.Code(2), __LINE__);
             return UInt32{0};
         },
         STATE_TERMINATE, false},
        {CMD_RUN, M::In(STATE_STOP),
         [](F& f, UInt32) {
             UInt32 result = f.RunCheck();
             if (result != 0) {
                 f.Error("Run() Error.", result, __LINE__);
                 f.StopStep();
             } else {
                 f.SetState(STATE_RUN);
             }
             return result;
         },
         M::kSameState, true},
        {CMD_RUN, M::kAnyState,
         [](F& f, UInt32) {
             f.Error(nullptr, f.Code(2), __LINE__);
             return f.Code(2);
         },
         M::kSameState, true},
    };
    static const M::Step kSteps[] = {
        {STATE_RUN,
         [](F& f) {
             f.Process();
             return f.RunWait();
         },
         false},
        {STATE_TERMINATE, nullptr, true},
    };
    static const M kMachine{
        .transitions = kTransitions,
        .steps = kSteps,
        .received =
            [](F& f, UInt32 command) {
                ContentCopyTrace::Command(f.m_module, ContentCopyTrace::STEP_RECEIVE, command);
            },
        .unknownCommand =
            [](F& f, UInt32 command) {
                f.Error("Recv Undefined Command.", f.Code(3), __LINE__);
                f.Answer(command, f.Code(3));
            },
        .enter = [](F& f, UInt32 state) { f.SetState(state); },
        .answer = [](F& f, UInt32 command, UInt32 result) { f.Answer(command, result); },
        .ended =
            [](F& f) {
                ContentCopyTrace::Leave(f.m_module, ContentCopyTrace::OP_MAIN, 0);
                f.mb_mainRunning.store(0);
                return UInt32{0};
            },
    };
    return kMachine;
}

UInt32 BaseContentCopyThreadFilter::Main() {
    ContentCopyTrace::Enter(m_module, ContentCopyTrace::OP_MAIN);
    return RunMachine(Machine());
}

void BaseContentCopyThreadFilter::AnswerStop() {
    UInt32 result = 0;
    ContentCopyTrace::Command(m_module, ContentCopyTrace::STEP_ANSWER, CMD_STOP);
    Callback(CMD_STOP, &result, sizeof result, false);
}

// ---- reader -----------------------------------------------------------------------------------

BaseContentCopyReaderFilter::BaseContentCopyReaderFilter(ThreadInfo::Tid tid)
    : BaseContentCopyThreadFilter(tid, 0x89000000, ContentCopyReaderMon::m_module),
      mp_contentInfoList(BaseContentCopyBufferFilter::kSlotNum),
      mp_thumbnailInfoList(BaseContentCopyBufferFilter::kSlotNum) {
    ContentCopyTrace::Enter(m_module, ContentCopyTrace::OP_CONSTRUCTOR);
    ContentCopyReaderMcmd::mp_ContentCopyReader = this;
    StartThread();
    ContentCopyTrace::Leave(m_module, ContentCopyTrace::OP_CONSTRUCTOR, 0);
}

BaseContentCopyReaderFilter::~BaseContentCopyReaderFilter() {
    ContentCopyTrace::Enter(m_module, ContentCopyTrace::OP_DESTRUCTOR);
    Terminate();
    if (ContentCopyReaderMcmd::mp_ContentCopyReader == this) ContentCopyReaderMcmd::mp_ContentCopyReader = nullptr;
    ContentCopyTrace::Leave(m_module, ContentCopyTrace::OP_DESTRUCTOR, 0);
}

void BaseContentCopyReaderFilter::StopStep() {
    mb_wait = 0;
    mb_readEnd = 0;
}

UInt32 BaseContentCopyReaderFilter::TakeSlots(void** content, void** thumbnail, UInt32 pointerFailure2,
                                              UInt32 listFailure2) {
    *content = *thumbnail = nullptr;
    if (mp_contentInfoOutputPlug.GetWritePointer(&mp_contentInfoList) != 0) return ER_CONTENT_POINTER;
    if (mp_thumbnailInfoOutputPlug.GetWritePointer(&mp_thumbnailInfoList) != 0) return pointerFailure2;
    if (mp_contentInfoList.GetNum() == 0 || mp_thumbnailInfoList.GetNum() == 0) return 0;
    if (cell_of(mp_contentInfoList, content) != 0) return ER_CONTENT_LIST;
    if (cell_of(mp_thumbnailInfoList, thumbnail) != 0) return listFailure2;
    return 0;
}

UInt32 BaseContentCopyReaderFilter::GetDubbingContentInfo() {
    UInt8 wait = 0;
    while (mb_readEnd == 0 && wait == 0) {
        void* content = nullptr;
        void* thumbnail = nullptr;
        UInt32 rc = TakeSlots(&content, &thumbnail, ER_THUMBNAIL_POINTER, ER_THUMBNAIL_LIST);
        if (rc != 0) {
            Error(nullptr, rc, __LINE__);
            return rc;
        }
        if (content == nullptr || thumbnail == nullptr) {
            wait = 1;  // the buffer is full
            continue;
        }
        rc = GetNextDubbingInfo(content, thumbnail, &mb_readEnd);
        if (rc != 0) {
            Error("IFO::GetNextDubbingInfo() Error.", rc, __LINE__);
            Error("IFO::GetNextDubbingInfo() ConvErr().", rc, __LINE__);
            return rc;
        }
        if (mp_contentInfoOutputPlug.SetWriteSize(ContentCopyRecord::kContentInfoSize) != 0) {
            Error(nullptr, ER_CONTENT_SIZE, __LINE__);
            return ER_CONTENT_SIZE;
        }
        if (mp_thumbnailInfoOutputPlug.SetWriteSize(ContentCopyRecord::kThumbnailInfoSize) != 0) {
            Error(nullptr, ER_THUMBNAIL_SIZE, __LINE__);
            return ER_THUMBNAIL_SIZE;
        }
    }
    mb_wait = wait;
    return 0;
}

// The error record goes where the next content would have gone, so that the writer meets it
// after everything read before. With the buffer full there is no slot for it: the owner has
// the reader's EVT_ERROR and stops the writer itself.
UInt32 BaseContentCopyReaderFilter::SetErrContentInfo() {
    void* content = nullptr;
    void* thumbnail = nullptr;
    UInt32 rc = TakeSlots(&content, &thumbnail, ER_CONTENT_POINTER, ER_CONTENT_LIST);
    if (rc != 0) return rc;
    if (content == nullptr || thumbnail == nullptr) return 0;
    rc = SetErrDubbingContentInfo(content);
    if (rc != 0) {
        Error("IFO::SetErrDubbingContentInfo() Error.", rc, __LINE__);
        const UInt32 converted = ConvErr(rc, ER_CONTENT_LIST);
        if (converted != 0) {
            Error("IFO::SetErrDubbingContentInfo() ConvErr().", converted, __LINE__);
            return converted;
        }
    }
    if (mp_contentInfoOutputPlug.SetWriteSize(ContentCopyRecord::kContentInfoSize) != 0 ||
        mp_thumbnailInfoOutputPlug.SetWriteSize(ContentCopyRecord::kThumbnailInfoSize) != 0) {
        return ER_CONTENT_SIZE;
    }
    return 0;
}

void BaseContentCopyReaderFilter::Process() {
    UInt32 result = GetDubbingContentInfo();
    if (result != 0) {
        const UInt32 marked = SetErrContentInfo();
        if (marked != 0) Error("SetErrContentInfo() Error.", marked, __LINE__);
        StopStep();
        SetState(STATE_STOP);
        Notify(EVT_ERROR, &result, sizeof result);
        return;
    }
    if (mb_wait != 0) return;
    if (mb_readEnd != 0) {
        ContentCopyTrace::End(m_module, " ReadEnd.");
        StopStep();
        SetState(STATE_STOP);
        UInt32 deferred = m_deferredError;
        m_deferredError = 0;
        if (deferred != 0) {
            Notify(EVT_ERROR, &deferred, sizeof deferred);
        } else {
            Notify(EVT_READ_END, &deferred, sizeof deferred);
        }
    }
}

// ---- writer -----------------------------------------------------------------------------------

BaseContentCopyWriterFilter::BaseContentCopyWriterFilter(ThreadInfo::Tid tid)
    : BaseContentCopyThreadFilter(tid, 0x8A000000, ContentCopyWriterMon::m_module),
      mp_contentInfoList(BaseContentCopyBufferFilter::kSlotNum),
      mp_thumbnailInfoList(BaseContentCopyBufferFilter::kSlotNum) {
    ContentCopyTrace::Enter(m_module, ContentCopyTrace::OP_CONSTRUCTOR);
    ContentCopyWriterMcmd::mp_ContentCopyWriter = this;
    StartThread();
    ContentCopyTrace::Leave(m_module, ContentCopyTrace::OP_CONSTRUCTOR, 0);
}

BaseContentCopyWriterFilter::~BaseContentCopyWriterFilter() {
    ContentCopyTrace::Enter(m_module, ContentCopyTrace::OP_DESTRUCTOR);
    Terminate();
    if (ContentCopyWriterMcmd::mp_ContentCopyWriter == this) ContentCopyWriterMcmd::mp_ContentCopyWriter = nullptr;
    ContentCopyTrace::Leave(m_module, ContentCopyTrace::OP_DESTRUCTOR, 0);
}

UInt32 BaseContentCopyWriterFilter::RunCheck() { return mb_setInitParam != 0 ? 0u : static_cast<UInt32>(ER_NOT_INIT); }

void BaseContentCopyWriterFilter::StopStep() {
    mb_wait = 0;
    mb_writeEnd = 0;
}

void BaseContentCopyWriterFilter::AnswerStop() {
    CountResult answer{0, m_registeredCount};
    ContentCopyTrace::Command(m_module, ContentCopyTrace::STEP_ANSWER, CMD_STOP);
    Callback(CMD_STOP, &answer, sizeof answer, false);
    m_registeredCount = 0;
}

UInt32 BaseContentCopyWriterFilter::ConvAviErr(UInt32 code, UInt32 defaultCode) {
    switch (code) {
        case 0: return 0;
        case 0x0E200001: case 0x32400002: return 0x8A001101;
        case 0x0E400002: case 0x32400003: return 0x8A001102;
        case 0x0E800007: case 0x32000003: return 0x8A001103;
        case 0x0E800006: return 0x8A001104;
        case 0x0E900001: return 0x8A001105;
        case 0x0EF0000E: return 0x8A001106;
        case 0x0EF0000F: return 0x8A001107;
        case 0x0EF00010: return 0x8A001108;
        case 0x0EF00011: return 0x8A001109;
        case 0x32400001: return 0x8A00110A;
        case 0x32400004: return 0x8A00110B;
        case 0x32400008: return 0x8A00110C;
        case 0x32400005: return 0x8A00110D;
        default: return defaultCode;
    }
}

void BaseContentCopyWriterFilter::Process() {
    const UInt32 result = ReadContentInfo();
    if (result != 0) {
        Error("ReadContentInfo() Error.", result, __LINE__);
        StopStep();
        SetState(STATE_STOP);
        CountResult error{result, m_registeredCount};
        Notify(EVT_ERROR, &error, sizeof error);
        return;
    }
    if (mb_wait != 0) return;
    if (mb_writeEnd != 0) {
        ContentCopyTrace::End(m_module, " WriteEnd.");
        StopStep();
        SetState(STATE_STOP);
        UInt32 zero = 0;
        Notify(EVT_WRITE_END, &zero, sizeof zero);
    }
}

// A pair is taken only when both of its slots are filled: the reader hands the content slot
// on just before the thumbnail slot, and a content released alone would be lost and its
// thumbnail paired with the next content.
UInt32 BaseContentCopyWriterFilter::ReadContentInfo() {
    UInt8 wait = 0;
    while (mb_writeEnd == 0 && wait == 0) {
        if (mp_contentInfoInputPlug.GetReadPointer(&mp_contentInfoList) != 0) return ER_CONTENT_POINTER;
        if (mp_thumbnailInfoInputPlug.GetReadPointer(&mp_thumbnailInfoList) != 0) return ER_THUMBNAIL_POINTER;
        if (mp_contentInfoList.GetNum() == 0 || mp_thumbnailInfoList.GetNum() == 0) {
            wait = 1;
            break;
        }
        void* content = nullptr;
        void* thumbnail = nullptr;
        if (cell_of(mp_contentInfoList, &content) != 0) return ER_CONTENT_LIST;
        if (cell_of(mp_thumbnailInfoList, &thumbnail) != 0) return ER_THUMBNAIL_LIST;
        if (content == nullptr || thumbnail == nullptr) {
            wait = 1;
            continue;
        }
        const UInt32 rc = RegisterAviInfo(content, static_cast<const UInt8*>(thumbnail));
        if (rc != 0) {
            Error("RegisterAviInfo() Error.", rc, __LINE__);
            return rc;
        }
        if (mp_contentInfoInputPlug.SetReadNum(0) != 0) return ER_CONTENT_SIZE;
        if (mp_thumbnailInfoInputPlug.SetReadNum(0) != 0) return ER_THUMBNAIL_SIZE;
    }
    mb_wait = wait;
    return 0;
}

UInt32 BaseContentCopyWriterFilter::AviFailed(UInt32 code, UInt32 defaultCode, const char* message, UInt32 line) {
    const UInt32 converted = ConvAviErr(code, defaultCode);
    ContentCopyTrace::Error(m_module, message, code, line);
    ContentCopyTrace::Error(m_module, nullptr, converted, line);
    return converted;
}

// Contents are registered five to a bracket. A bracket is opened for the first content that
// finds none open: after a skipped content closed one early, the count alone would leave the
// next contents outside any bracket.
UInt32 BaseContentCopyWriterFilter::RegisterAviInfo(void* entry, const UInt8* thumbnail) {
    ContentCopyTrace::Enter(m_module, ContentCopyTrace::OP_REGISTER_AVI_INFO);
    UInt32 result = 0;
    void* record = nullptr;
    UInt8 skip = 0;
    Registration registration{};
    UInt32 rc = GetContentInfo(entry, &record);
    if (rc != 0) {
        ContentCopyTrace::Leave(m_module, ContentCopyTrace::OP_REGISTER_AVI_INFO, rc);
        return rc;
    }
    const UInt8* bytes = static_cast<const UInt8*>(record);
    const UInt32 status = word_at(bytes, ContentCopyRecord::kStatus);
    if (status == ContentCopyRecord::STATUS_ERROR) {
        Error("RegisterAviInfo() Error Stop.", ER_ERROR_RECORD, __LINE__);
        ContentCopyTrace::Leave(m_module, ContentCopyTrace::OP_REGISTER_AVI_INFO, ER_ERROR_RECORD);
        return ER_ERROR_RECORD;
    }
    auto fail = [&](UInt32 code) {
        ContentCopyTrace::Leave(m_module, ContentCopyTrace::OP_REGISTER_AVI_INFO, code);
        return code;
    };
    if ((rc = CheckSkipContent(record, &skip)) != 0) return fail(rc);
    if (skip == 0) {
        if (mb_batchOpen == 0) {
            rc = mp_avi->DubbingContentRegisterStart(m_registerMode, word_at(bytes, ContentCopyRecord::kContentValue));
            if (rc != 0)
                return fail(AviFailed(rc, ER_REGISTER_START, "AviCtrl::DubbingContentRegisterStart() Error.", __LINE__));
            mb_batchOpen = 1;
        }
        if ((rc = RegisterDubbingContent(record, &registration)) != 0) return fail(rc);
        if (bytes[ContentCopyRecord::kGpsPresent] != 0) {
            rc = mp_avi->RegisterGpsInfoListDubbing(m_registerMode, &registration, bytes + ContentCopyRecord::kGpsHeader,
                                                    bytes + ContentCopyRecord::kGpsCommon,
                                                    bytes + ContentCopyRecord::kGpsEntries);
            if (rc != 0)
                return fail(AviFailed(rc, ER_REGISTER_GPS, "AviCtrl::RegisterGpsInfoListDubbing() Error.", __LINE__));
        }
        if (word_at(bytes, ContentCopyRecord::kMarkingHeader + 4) != 0) {
            rc = mp_avi->RegisterMarkingInfoListDubbing(m_registerMode, &registration,
                                                        bytes + ContentCopyRecord::kMarkingHeader,
                                                        bytes + ContentCopyRecord::kMarks);
            if (rc != 0)
                return fail(
                    AviFailed(rc, ER_REGISTER_MARKING, "AviCtrl::RegisterMarkingInfoListDubbing() Error.", __LINE__));
        }
        if (thumbnail[ContentCopyRecord::kThumbnailPresent] != 0) {
            rc = mp_avi->SetDubbingBasicThumbnailData(m_registerMode, &registration,
                                                      word_at(thumbnail, ContentCopyRecord::kThumbnailValue),
                                                      thumbnail + ContentCopyRecord::kThumbnailData);
            if (rc != 0)
                return fail(AviFailed(rc, ER_THUMBNAIL, "AviCtrl::SetDubbingBasicThumbnailData() Error.", __LINE__));
        }
    }
    if (status == ContentCopyRecord::STATUS_LAST) mb_writeEnd = 1;
    if (mb_batchOpen != 0 && ((m_registeredCount + 1) % kBatch == 0 || mb_writeEnd != 0 || skip != 0)) {
        rc = mp_avi->DubbingContentComplete(mb_writeEnd, m_registerMode);
        if (rc != 0) result = AviFailed(rc, ER_COMPLETE, "AviCtrl::DubbingContentComplete() Error.", __LINE__);
        mb_batchOpen = 0;
    }
    if (skip == 0) ++m_registeredCount;
    if (result == 0) {
        UInt32 zero = 0;
        Notify(EVT_DUBBING_PROGRESS, &zero, sizeof zero);
    }
    ContentCopyTrace::Leave(m_module, ContentCopyTrace::OP_REGISTER_AVI_INFO, result);
    return result;
}

void BaseContentCopyWriterFilter::PrintStatus() {
    static const MonCtrl& out = ContentCopyWriterMon::m_monCmd;
    auto dashes = [] {
        for (int i = 0; i < 59; ++i) out.PutChar('-');
        out.PutCrLf();
    };
    auto row = [](const char* label, UInt32 value) {
        out.PutStr(label);
        out.PutHexLn(8, value);
    };
    dashes();
    out.PutStrLn(" [BaseContentCopyWriterFilter]");
    row("   this                       : 0x", static_cast<UInt32>(reinterpret_cast<uintptr_t>(this)));
    row("   m_state                    : 0x", m_filterState);
    row("   mb_mainRunning             : 0x", mb_mainRunning.load());
    row("   mb_setInitParam            : 0x", mb_setInitParam);
    row("   mb_suspend                 : 0x", mb_wait);
    dashes();
    row("   mp_avi                     : 0x", static_cast<UInt32>(reinterpret_cast<uintptr_t>(mp_avi)));
    dashes();
}
