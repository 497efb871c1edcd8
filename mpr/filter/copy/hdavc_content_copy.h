// The AVCHD stages of the content-copy pipeline: the reader describes each content from the
// AVCHD database (its copy information, the items the database writes into the reader's work
// area, its GPS information and its marks), the writer registers it with the destination's
// AV index, the buffer is the base's. GPS information travels through plugs of its own.
#pragma once

#include "ifo/hdavc/hdavc_types.h"
#include "mpr/filter/copy/content_copy_base.h"
#include "mpr/filter/typed_plugs.h"

class hdAvcIfo_If;

MPR_TYPED_PLUG_PAIR(GpsInfo)

// What the database's GetNextDubbingContentInfo fills for one content.
struct HdAvcContentCopyRecord {
    pub_EntryId::EntryId entry;
    UInt32 last;  // 1: the last content of the copy (8 bits used)
    UInt32 dubbingMode;
    UInt8 copyInfo[72];
    UInt8 copyInfo2[64];  // its twelfth word: the 20-byte items written into the work area
    UInt32 dstPlayList;
    UInt32 dstMark;
    UInt64 dstPlayListDuration;
    UInt8 copyInfo3[16];
    UInt32 copyInfo4;
    UInt8* workArea;  // set by the reader before the call
};

// The database's GPS and marking summaries of a content (the info of GetGpsComInfo and
// GetMarkingComInfo).
struct HdAvcGpsComInfo {
    UInt8 present;
    UInt32 count;
    UInt32 value;
    UInt8 common[136];
};
struct HdAvcMarkingComInfo {
    UInt32 count;
    UInt32 value;
};

// One content as the reader hands it to the writer.
struct HdAvcContentTransfer {
    static constexpr UInt32 kItemBytes = 20;
    static constexpr UInt32 kMaxItems = 100;
    static constexpr UInt32 kGpsBytes = 136;
    static constexpr UInt32 kMaxGps = 4680;
    static constexpr UInt32 kMarkingBytes = 16;
    static constexpr UInt32 kMaxMarkings = 100;

    UInt32 kind;  // 0 a content, 1 the last one, 2 refused by the source
    UInt32 dubbingMode;
    UInt8 copyInfo[72];
    UInt8 copyInfo3[16];
    UInt32 copyInfo4;
    UInt8 items[2004];
    UInt8 gpsPresent;
    UInt32 gpsValue;
    UInt32 gpsCount;
    UInt8 gpsCommon[136];
    UInt8 gps[kMaxGps][kGpsBytes];
    UInt32 markingValue;
    UInt32 markingCount;
    UInt8 markings[kMaxMarkings][kMarkingBytes];
    UInt8 copyInfo2[64];
    UInt32 dstPlayList;
    UInt32 dstMark;
    UInt64 dstPlayListDuration;
};

class HdAvcContentCopyReaderFilter : public BaseContentCopyReaderFilter {
public:
    struct InitParam {
        hdAvcIfo_If** database;
        UInt8* workArea;
        UInt32 workAreaSize;
    };
    // The work area holds the items, the GPS entries and the marks of one content.
    static constexpr UInt32 kWorkAreaSize = HdAvcContentTransfer::kMaxItems * HdAvcContentTransfer::kItemBytes +
                                            HdAvcContentTransfer::kMaxGps * HdAvcContentTransfer::kGpsBytes +
                                            HdAvcContentTransfer::kMaxMarkings * HdAvcContentTransfer::kMarkingBytes;
    static constexpr UInt32 kErrNextContent = 0x89001001;
    static constexpr UInt32 kErrGpsCommon = 0x89001002;
    static constexpr UInt32 kErrGpsList = 0x89001003;
    static constexpr UInt32 kErrMarkingCommon = 0x89001004;
    static constexpr UInt32 kErrMarkingList = 0x89001005;

    explicit HdAvcContentCopyReaderFilter(ThreadInfo::Tid tid) : BaseContentCopyReaderFilter(tid) {}
    ~HdAvcContentCopyReaderFilter() override = default;
    UInt32 SetInitParam(const InitParam& param);

    // The content record is an HdAvcContentTransfer, the thumbnail the database's record.
    UInt32 GetNextDubbingInfo(void* content, void* thumbnail, UInt8* last) override;
    UInt32 SetErrDubbingContentInfo(void* content) override;
    UInt32 ConvErr(UInt32 code, UInt32 fallback) override;

private:
    // A failure of database call `name`: its code converted; the database salvaged at its
    // next load when the conversion is not 0.
    UInt32 Failed(const char* name, UInt32 code, UInt32 fallback);

    hdAvcIfo_If** mpp_database = nullptr;
    UInt8* mp_workArea = nullptr;
    UInt32 m_workAreaSize = 0;
};

class HdAvcContentCopyBufferFilter : public BaseContentCopyBufferFilter {
public:
    HdAvcContentCopyBufferFilter(UInt32 thumbnailSize, UInt32 slots = 2)
        : BaseContentCopyBufferFilter(sizeof(HdAvcContentTransfer), thumbnailSize, slots) {}
    ~HdAvcContentCopyBufferFilter() override = default;
};

class HdAvcContentCopyWriterFilter : public BaseContentCopyWriterFilter {
public:
    struct InitParam {
        AviCtrl* aviCtrl;
    };
    static constexpr UInt32 kAviKind = 2;

    explicit HdAvcContentCopyWriterFilter(ThreadInfo::Tid tid) : BaseContentCopyWriterFilter(tid) {}
    ~HdAvcContentCopyWriterFilter() override = default;
    UInt32 SetInitParam(const InitParam& param);
    UInt32 GetContentInfoRecord(void* contentInfo, void** record) override;
    // The content's registration at the destination's AV index.
    UInt32 RegisterAvcHdContent(void* record, UInt32 value) override;
};
