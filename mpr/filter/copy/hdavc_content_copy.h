// The AVCHD stages of the content-copy pipeline: the reader describes each content from the
// AVCHD database (its copy information, the items the database writes into the reader's work
// area, its GPS information and its marks), the writer registers it with the destination's
// AV index, the buffer is the base's. The GPS list and the marks travel in the content's
// slot, where the base writer registers them.
#pragma once

#include <cstddef>

#include "ifo/hdavc/hdavc_types.h"
#include "mpr/filter/copy/content_copy_base.h"
#include "mpr/filter/typed_plugs.h"

class hdAvcIfo_If;

// The records the database fills (HdAvcContentCopyRecord, HdAvcGpsComInfo,
// HdAvcMarkingComInfo) are its own: ifo/hdavc/hdavc_types.h.

// One content as the reader writes it into its ContentInfo slot: the status word, the
// content value, the GPS list and the marks where the base writer reads them, the rest the
// AVCHD writer's.
struct HdAvcContentTransfer {
    static constexpr UInt32 kItemBytes = 20;
    static constexpr UInt32 kMaxItems = 100;
    static constexpr UInt32 kGpsBytes = ContentCopyRecord::kGpsEntryBytes;
    static constexpr UInt32 kMaxGps = ContentCopyRecord::kGpsEntryMax;
    static constexpr UInt32 kMarkingBytes = ContentCopyRecord::kMarkBytes;
    static constexpr UInt32 kMaxMarkings = ContentCopyRecord::kMarkMax;

    UInt32 kind;         // 0 a content, 1 the last one, 2 refused by the source
    UInt32 dubbingMode;  // the content value of its registration bracket
    UInt8 copyInfo[72];
    UInt8 copyInfo3[16];
    UInt32 copyInfo4;
    UInt8 items[2004];
    UInt8 gpsPresent;
    UInt8 reserved0[3];
    UInt32 gpsValue;
    UInt32 gpsCount;
    UInt32 reserved1;
    UInt8 gpsCommon[136];
    UInt8 gps[kMaxGps][kGpsBytes];
    UInt32 markingValue;
    UInt32 markingCount;
    UInt8 markings[kMaxMarkings][kMarkingBytes];
    UInt8 copyInfo2[64];
    UInt32 dstPlayList;
    UInt32 dstMark;
    UInt64 dstPlayListDuration;
    UInt8 reserved2[25176];
};
static_assert(sizeof(HdAvcContentTransfer) == ContentCopyRecord::kContentInfoSize, "one ContentInfo slot");
static_assert(offsetof(HdAvcContentTransfer, dubbingMode) == ContentCopyRecord::kContentValue, "content value");
static_assert(offsetof(HdAvcContentTransfer, gpsPresent) == ContentCopyRecord::kGpsPresent, "GPS flag");
static_assert(offsetof(HdAvcContentTransfer, gpsValue) == ContentCopyRecord::kGpsHeader, "GPS header");
static_assert(offsetof(HdAvcContentTransfer, gpsCommon) == ContentCopyRecord::kGpsCommon, "GPS common");
static_assert(offsetof(HdAvcContentTransfer, gps) == ContentCopyRecord::kGpsEntries, "GPS entries");
static_assert(offsetof(HdAvcContentTransfer, markingValue) == ContentCopyRecord::kMarkingHeader, "marking header");
static_assert(offsetof(HdAvcContentTransfer, markings) == ContentCopyRecord::kMarks, "marks");

class HdAvcContentCopyReaderFilter : public BaseContentCopyReaderFilter {
public:
    struct InitParam {
        hdAvcIfo_If** database;
        UInt8* workArea;
        UInt32 workAreaSize;
    };
    // The database writes a content's items into the work area; the GPS entries and marks
    // go straight into the slot. The area is kept large enough for all three.
    static constexpr UInt32 kWorkAreaSize = HdAvcContentTransfer::kMaxItems * HdAvcContentTransfer::kItemBytes +
                                            HdAvcContentTransfer::kMaxGps * HdAvcContentTransfer::kGpsBytes +
                                            HdAvcContentTransfer::kMaxMarkings * HdAvcContentTransfer::kMarkingBytes;
    static constexpr UInt32 kErrNextContent = 0x89001001;
    static constexpr UInt32 kErrGpsCommon = 0x89001002;
    static constexpr UInt32 kErrGpsList = 0x89001003;
    static constexpr UInt32 kErrMarkingCommon = 0x89001004;
    static constexpr UInt32 kErrMarkingList = 0x89001005;

    explicit HdAvcContentCopyReaderFilter(ThreadInfo::Tid tid) : BaseContentCopyReaderFilter(tid) {}
    ~HdAvcContentCopyReaderFilter() override { Terminate(); }
    // Before CMD_RUN.
    UInt32 SetInitParam(const InitParam& param);

    // The content record is an HdAvcContentTransfer, the thumbnail record the database's.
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
    HdAvcContentCopyBufferFilter() = default;
    ~HdAvcContentCopyBufferFilter() override = default;
};

class HdAvcContentCopyWriterFilter : public BaseContentCopyWriterFilter {
public:
    struct InitParam {
        AviCtrl* aviCtrl;
    };
    static constexpr UInt32 kRegisterMode = 2;

    explicit HdAvcContentCopyWriterFilter(ThreadInfo::Tid tid) : BaseContentCopyWriterFilter(tid) {}
    ~HdAvcContentCopyWriterFilter() override { Terminate(); }
    // Before CMD_RUN; a null index is refused (the writer stays without initial parameters).
    UInt32 SetInitParam(const InitParam& param);
    UInt32 GetContentInfo(void* entry, void** record) override;
    // The content's registration at the destination's AV index; the registration record
    // holds its destination playlist and mark.
    UInt32 RegisterDubbingContent(void* record, Registration* registration) override;
};
