/*
 * Adds the MPEG-2 PS registration to the base's write, with the database object looked up at the
 * moment of writing through the pointer that SetWriteTarget stored.
 */
#include "mpr/filter/thumbnail/write/m2ps_thumbnail_writer_filter.h"

#include "mpr/utils/mpr_log.h"

M2psThumbnailWriterFilter::M2psThumbnailWriterFilter(const InitParam* init, ThreadInfo::Tid tid)
    : BaseThumbnailWriterFilter(init, tid), mpp_ifo(nullptr) {}

M2psThumbnailWriterFilter::~M2psThumbnailWriterFilter() { Terminate(); }

UInt32 M2psThumbnailWriterFilter::SetWriteTarget(const WriteTarget* target) {
    const UInt32 rc = BaseThumbnailWriterFilter::SetWriteTarget(target != nullptr ? &target->base : nullptr);
    // Replaced only after the base has accepted the target, so both parts change together or not
    // at all.
    if (rc == 0) mpp_ifo = target->pp_ifo;
    return rc;
}

UInt32 M2psThumbnailWriterFilter::Write(void*) {
    m2psIfo_If* ifo = mpp_ifo != nullptr ? *mpp_ifo : nullptr;
    // Without a database object there is nothing to register with.
    const UInt32 r = ifo != nullptr ? ifo->RegisterContent() : ER_REGISTER;
    if (r == 0) return 0;
    // ER_REGISTER, used when the object is missing, is not in the translation table and passes
    // through unchanged.
    const UInt32 rc = Translate(r, ER_REGISTER);
    PrintError("Err m2psIfo_If::RegisterContent", r);
    log::Put(0x10, kLogMain, kRegisterRecord, 0, rc >> 16, rc & 0xFFFF);
    return rc;
}
