// The thumbnail writer of MPEG-2 program-stream recordings: the base writes the thumbnail
// into the work area, then the content is registered with the MPEG-2 PS information
// database. Its write target is the base's and the database object.
#pragma once

#include "mpr/filter/thumbnail/write/base_thumbnail_writer_filter.h"

// The MPEG-2 PS information database's interface; registering a content needs nothing of
// it yet, so every registration succeeds.
class m2psIfo_If {
public:
    m2psIfo_If() = default;
    virtual ~m2psIfo_If() = default;
    // The content last written.
    UInt32 RegisterContent() { return 0; }
};

class M2psThumbnailWriterFilter : public BaseThumbnailWriterFilter {
public:
    static constexpr UInt32 kRegisterRecord = 0x215;

    struct WriteTarget {
        WriteTargetParam base;
        m2psIfo_If** pp_ifo;  // where the database object is found at the write
    };

    M2psThumbnailWriterFilter(const InitParam* init, ThreadInfo::Tid tid);
    ~M2psThumbnailWriterFilter() override;

    // Only while idle (else 0x64810001, and the target in force stays).
    UInt32 SetWriteTarget(const WriteTarget* target);

protected:
    UInt32 Write(void* indexThumbnailMemory) override;

private:
    m2psIfo_If** mpp_ifo;
};
