/*
 * Fetches one AVCHD entry's thumbnail from the database for the base's read command. The target is
 * set while the filter is idle: buffer, offset and monitor go to the base, the entry id and
 * database location stay here for the read. ReadThumbnail then fills the result from the
 * database's request record, or turns a database failure into a filter code and logs it.
 */
#include "mpr/filter/thumbnail/read/hdavc_thumbnail_reader_filter.h"

#include <cstring>

#include "mpr/utils/mpr_log.h"

HdAvcThumbnailReaderFilter::HdAvcThumbnailReaderFilter(const InitParam* init, ThreadInfo::Tid tid)
    : BaseThumbnailReaderFilter(init, tid), m_entryId{}, mpp_ifo(nullptr), m_name{}, m_contentInfo{} {}

// Ends the thread while the ReadThumbnail override and the members it fills still exist; by the
// base destructor they are gone.
HdAvcThumbnailReaderFilter::~HdAvcThumbnailReaderFilter() { Terminate(); }

UInt32 HdAvcThumbnailReaderFilter::SetReadTarget(const ReadTarget* target) {
    if (GetState() != ST_IDLE || target == nullptr) {
        PutErrorLine("Err SetReadTarget() Invalid Cmd", false, 0);
        log::Put(0x10, kLogMain, 515, 0, ER_INVALID_STATE >> 16, ER_INVALID_STATE & 0xFFFF);
        return ER_INVALID_STATE;
    }
    SetReadBuffer(target->bufferAddress, target->bufferSize, target->virtualPhysicalOffset, target->p_driveMonitor);
    m_entryId = target->entryId;
    // Keeps the address of the caller's pointer, so that variable has to live until the read.
    mpp_ifo = target->pp_ifo;
    log::Put(0x10, kLogMain, 260, 0, m_entryId.entryType, m_entryId.contentId);
    return 0;
}

UInt32 HdAvcThumbnailReaderFilter::ReadThumbnail(uintptr_t buffer, UInt32 bufferSize, ReadResult* result) {
    hdAvcIfo_If* ifo = mpp_ifo != nullptr ? *mpp_ifo : nullptr;
    std::memset(m_name, 0, sizeof(m_name));
    std::memset(m_contentInfo, 0, sizeof(m_contentInfo));
    ThumbnailRequest q{kMode, kNameRoom, result->thumbnailType, bufferSize, m_name, reinterpret_cast<void*>(buffer),
                       0, 0, 0, m_contentInfo};
    // Without a database object there is nothing to read from.
    const UInt32 r = ifo == nullptr ? ER_READ_THUMBNAIL : ifo->GetPlayThumbnailInfo(&m_entryId, &q);
    m_name[kNameRoom - 1] = '\0';
    // Copied before the failure check, so the kind reaches the base even when the call failed.
    result->thumbnailType = q.kind;
    if (r == 0) {
        result->imageSize = q.size;
        result->dispSizeX = result->mainSizeX = q.width;
        result->dispSizeY = result->mainSizeY = q.height;
        result->aspectRatio = q.aspect;
        return 0;
    }
    UInt32 rc = Translate(r);
    // A code that Translate leaves unchanged counts as unmapped: 0xa0800001 leaves here as
    // 0x7cf10006, while 0xa0400001 becomes 0x7c400002.
    if (rc == r) rc = ER_READ_THUMBNAIL;
    PutErrorLine("Err hdAvcIfo_If::GetPlayThumbnailInfo()", true, r);
    log::Put(0x10, kLogMain, kReadRecord, 0, rc >> 16, rc & 0xFFFF);
    return rc;
}
