// The thumbnail writer of AVCHD recordings, the twin of the MPEG-2 PS writer: the base writes
// the thumbnail into the work area, then the content is registered with the AVCHD database
// (its one-argument RegisterContent, given the work area). Its write target is the base's and
// the database object.
#pragma once

#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mpr/filter/thumbnail/write/base_thumbnail_writer_filter.h"

class HdAvcThumbnailWriterFilter : public BaseThumbnailWriterFilter {
public:
    static constexpr UInt32 kRegisterRecord = 0x215;

    struct WriteTarget {
        WriteTargetParam base;
        hdAvcIfo_If** pp_ifo;  // where the database object is found at the write
    };

    HdAvcThumbnailWriterFilter(const InitParam* init, ThreadInfo::Tid tid);
    ~HdAvcThumbnailWriterFilter() override;

    // Only while idle (else 0x64810001, and the target in force stays).
    UInt32 SetWriteTarget(const WriteTarget* target);

protected:
    UInt32 Write(void* indexThumbnailMemory) override;

private:
    hdAvcIfo_If** mpp_ifo;
};
