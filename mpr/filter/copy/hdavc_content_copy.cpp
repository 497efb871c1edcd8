// The AVCHD content-copy stages: each content's description, GPS information and marks from
// the database, its registration at the destination's AV index.
#include "mpr/filter/copy/hdavc_content_copy.h"

#include <algorithm>
#include <cstring>

#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mpr/avimmgr/avi_ctrl.h"

namespace {
constexpr const char* kReaderSource = "read/content/hdavc/HdAvcContentCopyReaderFilter";
constexpr const char* kWriterSource = "write/content/hdavc/HdAvcContentCopyWriterFilter";

// Puts one line on the error monitor: source, message, the code as received and the code it
// became, both as eight hex digits.
void content_error(const char* source, const char* message, UInt32 code, UInt32 converted) {
    MonCtrl& err = hdAvcIfo_Mon::Err();
    err.PutStr(source);
    err.PutStr(": ");
    err.PutStr(message);
    err.PutStr(" 0x");
    err.PutHex(8, code);
    err.PutStr(" -> 0x");
    err.PutHexLn(8, converted);
}
}  // namespace

// The values are only stored; GetNextDubbingInfo checks them on each call. It also reads the
// database through the outer pointer each time, so the pointer behind it may be set after this
// call.
UInt32 HdAvcContentCopyReaderFilter::SetInitParam(const InitParam& param) {
    mpp_database = param.database;
    mp_workArea = param.workArea;
    m_workAreaSize = param.workAreaSize;
    return 0;
}

// Codes outside the table become the fallback, which lets each caller name the step that failed:
// 0xa0400001 becomes 0x89001102, while 0xa0400004 is not listed and yields the fallback.
UInt32 HdAvcContentCopyReaderFilter::ConvErr(UInt32 code, UInt32 fallback) {
    switch (code) {
        case 0: return 0;
        case 0xa0100006: return 0x89001103;
        case 0xa0200001: return 0x89001101;
        case 0xa0400001: return 0x89001102;
        case 0xa0400002: return 0x89001108;
        case 0xa0400003: return 0x8900110d;
        case 0xa0400006: return 0x8900110c;
        case 0xa0400007: return 0x8900110a;
        case 0xa0400008: return 0x8900110b;
        default: return fallback;
    }
}

// Callers stop only when the returned value is not 0, and the salvage reset is requested under the
// same condition.
UInt32 HdAvcContentCopyReaderFilter::Failed(const char* name, UInt32 code, UInt32 fallback) {
    const UInt32 converted = ConvErr(code, fallback);
    content_error(kReaderSource, name, code, converted);
    if (converted != 0) hdAvcIfo_If::SetForceSalvageReset();
    return converted;
}

// Only the kind is overwritten; the other fields of the slot keep what they held.
UInt32 HdAvcContentCopyReaderFilter::SetErrDubbingContentInfo(void* content) {
    static_cast<HdAvcContentTransfer*>(content)->kind = ContentCopyRecord::STATUS_ERROR;
    return 0;
}

// The database calls come first and the record's kind is set only after all of them have passed,
// so a failed call returns with the kind untouched and last at 0. The GPS and marking lists are
// read straight into the slot and may already have changed by then.
UInt32 HdAvcContentCopyReaderFilter::GetNextDubbingInfo(void* content, void* thumbnail, UInt8* last) {
    using T = HdAvcContentTransfer;
    *last = 0;
    hdAvcIfo_If* database = mpp_database != nullptr ? *mpp_database : nullptr;
    if (database == nullptr || mp_workArea == nullptr || m_workAreaSize < kWorkAreaSize) {
        content_error(kReaderSource, "no database or work area", 0, kErrNextContent);
        return kErrNextContent;
    }
    T& out = *static_cast<T*>(content);
    // The slot holds the record of a content copied before: no thumbnail unless the
    // database gives one.
    std::memset(thumbnail, 0, ContentCopyRecord::kThumbnailData);
    HdAvcContentCopyRecord record{};
    record.workArea = mp_workArea;
    UInt32 rc = database->GetNextDubbingContentInfo(&record, thumbnail);
    if (rc != 0) {
        UInt32 converted = Failed("hdAvcIfo::GetNextDubbingContentInfo() Error.", rc, kErrNextContent);
        if (converted != 0) return converted;
    }
    UInt32 items = 0;
    // The item count is the twelfth 32-bit word of copyInfo2, at byte offset 44. It is copied out
    // with memcpy because the block is addressed as bytes and need not be aligned for a direct
    // read.
    std::memcpy(&items, record.copyInfo2 + 11 * sizeof(UInt32), sizeof items);
    items = std::min(items, T::kMaxItems);  // the item area holds no more

    HdAvcGpsComInfo gps{};
    if ((rc = database->GetGpsComInfo(&record.entry, &gps)) != 0) {
        UInt32 converted = Failed("hdAvcIfo::GetGpsComInfo() Error.", rc, kErrGpsCommon);
        if (converted != 0) return converted;
    }
    // Without GPS data both numbers are forced to 0, so the list is not requested and the slot
    // gets no leftover values. With data, the count is limited to what out.gps can hold before it
    // is passed on as the request size.
    if (gps.present != 0) {
        gps.count = std::min(gps.count, T::kMaxGps);
    } else {
        gps.count = gps.value = 0;
    }
    if (gps.count != 0) {
        UInt32 got = 0;
        if ((rc = database->GetGpsInfoList(&record.entry, 1, gps.count, out.gps, &got)) != 0) {
            UInt32 converted = Failed("hdAvcIfo::GetGpsInfoList() Error.", rc, kErrGpsList);
            if (converted != 0) return converted;
        }
    }
    HdAvcMarkingComInfo marks{};
    if ((rc = database->GetMarkingComInfo(&record.entry, &marks)) != 0) {
        UInt32 converted = Failed("hdAvcIfo::GetMarkingComInfo() Error.", rc, kErrMarkingCommon);
        if (converted != 0) return converted;
    }
    // The limit comes before the list call because that call writes directly into out.markings.
    marks.count = std::min(marks.count, T::kMaxMarkings);
    if (marks.count != 0) {
        UInt32 got = 0;
        if ((rc = database->GetMarkingList(&record.entry, 1, marks.count, out.markings, &got)) != 0) {
            UInt32 converted = Failed("hdAvcIfo::GetMarkingList() Error.", rc, kErrMarkingList);
            if (converted != 0) return converted;
        }
    }

    *last = static_cast<UInt8>(record.last);
    // The kind and last are both taken from the same narrowed byte, so they agree on whether this
    // is the final content.
    out.kind = static_cast<UInt8>(record.last) != 0 ? ContentCopyRecord::STATUS_LAST : ContentCopyRecord::STATUS_CONTINUE;
    out.dubbingMode = record.dubbingMode;
    std::memcpy(out.copyInfo, record.copyInfo, sizeof out.copyInfo);
    std::memcpy(out.copyInfo3, record.copyInfo3, sizeof out.copyInfo3);
    out.copyInfo4 = record.copyInfo4;
    // The whole area is cleared before the valid items are copied from the work area; otherwise a
    // content with fewer items would keep the tail of an earlier one in the reused slot.
    std::memset(out.items, 0, sizeof out.items);
    std::memcpy(out.items, mp_workArea, items * T::kItemBytes);
    out.gpsPresent = gps.present;
    out.gpsValue = gps.value;
    out.gpsCount = gps.count;
    std::memcpy(out.gpsCommon, gps.common, sizeof out.gpsCommon);
    out.markingValue = marks.value;
    out.markingCount = marks.count;
    std::memcpy(out.copyInfo2, record.copyInfo2, sizeof out.copyInfo2);
    out.dstPlayList = record.dstPlayList;
    out.dstMark = record.dstMark;
    out.dstPlayListDuration = record.dstPlayListDuration;
    return 0;
}

// A null controller is refused before anything is stored, since RegisterDubbingContent calls
// through mp_avi without checking it.
UInt32 HdAvcContentCopyWriterFilter::SetInitParam(const InitParam& param) {
    if (param.aviCtrl == nullptr) return ER_NOT_INIT;
    mp_avi = param.aviCtrl;
    m_registerMode = kRegisterMode;
    mb_setInitParam = 1;
    return 0;
}

// The buffer entry is itself the record, so the pointer is passed on without a copy and is good
// only as long as the entry is.
UInt32 HdAvcContentCopyWriterFilter::GetContentInfo(void* entry, void** record) {
    *record = entry;
    return 0;
}

// The registration words, play list and mark, are filled in only on success; after a failure they
// keep their former values and must not be used.
UInt32 HdAvcContentCopyWriterFilter::RegisterDubbingContent(void* record, Registration* registration) {
    const auto& r = *static_cast<const HdAvcContentTransfer*>(record);
    UInt32 rc = mp_avi->RegisterAvcHdDubbingContent(r.dstPlayList, r.dstMark, r.dstPlayListDuration, r.copyInfo2,
                                                    r.copyInfo, r.copyInfo3, r.items, m_registerMode);
    if (rc == 0) {
        registration->word[0] = r.dstPlayList;
        registration->word[1] = r.dstMark;
        return 0;
    }
    // The second argument is handed to ConvAviErr together with the controller's code, and the log
    // shows the code before and after conversion.
    const UInt32 converted = ConvAviErr(rc, 0x8A001002);
    content_error(kWriterSource, "AviCtrl::RegisterAvcHdDubbingContent() Error.", rc, converted);
    return converted;
}
