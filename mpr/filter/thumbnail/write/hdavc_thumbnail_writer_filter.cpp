/*
 * Adds the AVCHD registration to the base's write: SetWriteTarget keeps the place of the database
 * pointer, and Write follows it on the writer thread and passes on the packed thumbnail memory.
 */
#include "mpr/filter/thumbnail/write/hdavc_thumbnail_writer_filter.h"

#include "mpr/utils/mpr_log.h"

HdAvcThumbnailWriterFilter::HdAvcThumbnailWriterFilter(const InitParam* init, ThreadInfo::Tid tid)
    : BaseThumbnailWriterFilter(init, tid), mpp_ifo(nullptr) {}

HdAvcThumbnailWriterFilter::~HdAvcThumbnailWriterFilter() { Terminate(); }

UInt32 HdAvcThumbnailWriterFilter::SetWriteTarget(const WriteTarget* target) {
    const UInt32 rc = BaseThumbnailWriterFilter::SetWriteTarget(target != nullptr ? &target->base : nullptr);
    // Zero from the base proves target non-null, so it can be dereferenced here.
    if (rc == 0) mpp_ifo = target->pp_ifo;
    return rc;
}

UInt32 HdAvcThumbnailWriterFilter::Write(void* indexThumbnailMemory) {
    hdAvcIfo_If* ifo = mpp_ifo != nullptr ? *mpp_ifo : nullptr;
    // Without a database object there is nothing to register with.
    const UInt32 r = ifo != nullptr ? ifo->RegisterContent(indexThumbnailMemory) : ER_REGISTER;
    if (r == 0) return 0;
    const UInt32 rc = Translate(r, ER_REGISTER);
    // The console shows the untranslated code, while the log and the caller get the translated
    // one.
    PrintError("Err hdAvcIfo_If::RegisterContent", r);
    log::Put(0x10, kLogMain, kRegisterRecord, 0, rc >> 16, rc & 0xFFFF);
    return rc;
}
