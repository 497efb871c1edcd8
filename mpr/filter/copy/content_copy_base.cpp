// The content-copy pipeline's stages: a content read into a buffer slot, registered from it.
#include "mpr/filter/copy/content_copy_base.h"

#include <cstring>

#include "mpr/avimmgr/avi_ctrl.h"
#include "mpr/utils/mon_lib.h"

namespace {
void content_copy_error(const char* message, UInt32 code) {
    MonLib::PutStr(message);
    MonLib::PutStr(" 0x");
    MonLib::PutHex(8, code);
    MonLib::PutCrLf();
}
}  // namespace

UInt32 BaseContentCopyReaderFilter::ReadContent(void* content, void* thumbnail) {
    UInt32 rc = GetNextDubbingInfo(content, thumbnail, &m_lastFlag);
    if (rc == 0) return 0;
    content_copy_error("IFO::GetNextDubbingInfo() Error.", rc);
    content_copy_error("ConvErr().", ConvErr(rc, rc));
    UInt32 marked = SetErrDubbingContentInfo(content);
    if (marked != 0) {
        content_copy_error("IFO::SetErrDubbingContentInfo() Error.", marked);
        content_copy_error("ConvErr().", ConvErr(marked, marked));
    }
    return rc;
}

BaseContentCopyBufferFilter::BaseContentCopyBufferFilter(UInt32 contentSize, UInt32 thumbnailSize, UInt32 slots)
    : m_contentSize(contentSize),
      m_thumbnailSize(thumbnailSize),
      m_slots(slots != 0 ? slots : 1),
      m_contents(static_cast<size_t>(contentSize) * m_slots),
      m_thumbnails(static_cast<size_t>(thumbnailSize) * m_slots) {}

void* BaseContentCopyBufferFilter::GetContentInfoWritePointer() {
    if (m_used == m_slots) return nullptr;
    return m_contents.data() + static_cast<size_t>((m_first + m_used) % m_slots) * m_contentSize;
}

void* BaseContentCopyBufferFilter::GetThumbnailInfoWritePointer() {
    if (m_used == m_slots || m_thumbnailSize == 0) return nullptr;
    return m_thumbnails.data() + static_cast<size_t>((m_first + m_used) % m_slots) * m_thumbnailSize;
}

UInt32 BaseContentCopyBufferFilter::SetContentInfoWriteSize(UInt32 n) {
    if (n > m_slots - m_used) return 1;
    m_used += n;
    return 0;
}

void* BaseContentCopyBufferFilter::GetContentInfoReadPointer() {
    return m_used == 0 ? nullptr : m_contents.data() + static_cast<size_t>(m_first) * m_contentSize;
}

void* BaseContentCopyBufferFilter::GetThumbnailInfoReadPointer() {
    return m_used == 0 || m_thumbnailSize == 0 ? nullptr
                                               : m_thumbnails.data() + static_cast<size_t>(m_first) * m_thumbnailSize;
}

UInt32 BaseContentCopyBufferFilter::SetContentInfoReadSize(UInt32 n) {
    if (n > m_used) return 1;
    m_first = (m_first + n) % m_slots;
    m_used -= n;
    return 0;
}

UInt32 BaseContentCopyWriterFilter::WriteContent(void* contentInfo, const void* thumbnail) {
    if (!mb_initParam || mp_aviCtrl == nullptr) return kErrNotInit;
    UInt32 kind = 0;
    std::memcpy(&kind, contentInfo, sizeof kind);
    if (kind == kRefused) {
        ++m_refused;
        return 0;
    }
    UInt32 rc = mp_aviCtrl->DubbingContentRegisterStart(m_aviKind);
    if (rc != 0) {
        content_copy_error("AviCtrl::DubbingContentRegisterStart() Error.", rc);
        return ConvErr(rc);
    }
    void* record = nullptr;
    if ((rc = GetContentInfoRecord(contentInfo, &record)) != 0) return rc;
    if ((rc = RegisterAvcHdContent(record, m_aviKind)) != 0) return rc;
    if (thumbnail != nullptr && (rc = mp_aviCtrl->SetDubbingBasicThumbnailData(m_aviKind, thumbnail)) != 0) {
        content_copy_error("AviCtrl::SetDubbingBasicThumbnailData() Error.", rc);
        return ConvErr(rc);
    }
    if ((rc = mp_aviCtrl->DubbingContentComplete(m_aviKind)) != 0) {
        content_copy_error("AviCtrl::DubbingContentComplete() Error.", rc);
        return ConvErr(rc);
    }
    ++m_registered;
    return 0;
}

UInt32 ContentCopyPipeline::Run() {
    while (!mp_reader->IsLastContent()) {
        if (m_cancel.load()) return kErrCancelled;
        void* content = mp_buffer->GetContentInfoWritePointer();
        void* thumbnail = mp_buffer->GetThumbnailInfoWritePointer();
        if (content == nullptr) return kErrNoSlot;
        const UInt32 read = mp_reader->ReadContent(content, thumbnail);
        if (mp_buffer->SetContentInfoWriteSize(1) != 0) return kErrNoSlot;
        // The record goes on even when refused: the writer passes it.
        UInt32 written = mp_writer->WriteContent(mp_buffer->GetContentInfoReadPointer(),
                                                 mp_buffer->GetThumbnailInfoReadPointer());
        mp_buffer->SetContentInfoReadSize(1);
        if (read != 0) return read;
        if (written != 0) return written;
        ++m_copied;
    }
    return 0;
}
