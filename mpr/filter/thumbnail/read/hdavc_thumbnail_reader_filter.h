// The thumbnail reader of AVCHD contents: the base's read step asks the AVCHD database
// (GetPlayThumbnailInfo) for one entry's thumbnail into the read buffer and its type, size,
// display size, name and content information. Its read target is the drive monitor, the
// read buffer, the entry id and the database object.
//
// The database takes the entry and a request record (the implementer's layout of the
// eleven values it works with): mode 4 (as the index manager passes it); the name's room
// (32, a name of at most 31 characters); the kind (preset to 3, NOTHING); the size (the
// buffer's size in, the image's size out); the name; the read buffer; the width, height and
// aspect code of the picture; the content-information record (kContentInfoSize bytes). The
// main picture size is reported as the display size.
#pragma once

#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mpr/filter/thumbnail/read/base_thumbnail_reader_filter.h"
#include "mpr/mprif/mpr_core_types.h"

class HdAvcThumbnailReaderFilter : public BaseThumbnailReaderFilter {
public:
    static constexpr UInt32 ER_READ_THUMBNAIL = 0x7cf10006;  // an unmapped database answer
    static constexpr UInt32 kReadRecord = 0x216;
    static constexpr UInt32 kMode = 4;
    static constexpr UInt32 kNameRoom = 32;
    static constexpr UInt32 kContentInfoSize = HdAvcThumbnailRequest::kContentInfoSize;

    // What GetPlayThumbnailInfo is given besides the entry, and fills (the database's record).
    using ThumbnailRequest = HdAvcThumbnailRequest;

    struct ReadTarget {
        DriveMonitor* p_driveMonitor;
        uintptr_t bufferAddress;
        UInt32 bufferSize;
        Int64 virtualPhysicalOffset;
        MPR::EntryId entryId;
        hdAvcIfo_If** pp_ifo;  // where the database object is found at the read
    };

    HdAvcThumbnailReaderFilter(const InitParam* init, ThreadInfo::Tid tid);
    ~HdAvcThumbnailReaderFilter() override;

    // Only while idle (else 0x7c810001, and the target in force stays).
    UInt32 SetReadTarget(const ReadTarget* target);
    // The name and the content information of the last read.
    const char* GetName() const { return m_name; }
    const UInt8* GetContentInfo() const { return m_contentInfo; }

protected:
    UInt32 ReadThumbnail(uintptr_t buffer, UInt32 bufferSize, ReadResult* result) override;

private:
    MPR::EntryId m_entryId;
    hdAvcIfo_If** mpp_ifo;
    char m_name[kNameRoom];
    UInt8 m_contentInfo[kContentInfoSize];
};
