/*
 * Reads one intra picture per cycle from an AVCHD stream and hands it to the demultiplexer and the
 * play-index maker. A stored attribute is passed to the database by Ready() or PauseRelease(),
 * Run() opens the playback file, and each ReadMovie() takes a description from the database,
 * caches its bytes and queues the areas with one record for each peer. The plug callbacks give the
 * areas back to the stream cache as the demultiplexer consumes them. The suspend and resume checks
 * watch the same queues and the cache, so a full one pauses reading until there is room again.
 */
#include "mpr/filter/read/hdavc/hdavc_index_reader_filter.h"

#include <cstring>

#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/filter/read/cache/stream_cache.h"
#include "mpr/filter/read/hdavc/hdavc_read_codes.h"
#include "mpr/filter/read/hdavc/hdavc_reader_mcmd.h"
#include "mpr/utils/mpr_log.h"
#include "platform/bytes/byte_order.h"

namespace hd_avc_index_reader {

using hd_avc_read::kPacket;
constexpr UInt32 kNone = 0, kSet = 1;

// The log takes the value as two 16-bit halves, the high one first: 0x51000201 goes out as 0x5100
// and 0x0201.
void Trace(UInt32 sub, UInt32 value) {
    log::Put(2, HdAvcIndexReaderFilter::kLogModule, sub, value >> 16, value & 0xFFFF, 0);
}

UInt32 RoundUp192(UInt32 size) { return hd_avc_read::RoundUpToPackets(size); }

// The database's codes in the reader's.
UInt32 MapDb(UInt32 code, UInt32 fallback) {
    // A code without a case becomes the caller's fallback, which tells which call failed. Where
    // there is no database, callers pass the fallback itself as the code.
    switch (code) {
    case 0: return 0;
    case 0xA0200001: return 0x51000201;
    case 0xA0400001: return 0x51000202;
    case 0xA0100006: return 0x51000203;
    case 0xA0800001: return 0x51000204;
    case 0xA0400002: return 0x51000304;
    default: return fallback;
    }
}

// The stream cache's codes.
UInt32 MapCache(UInt32 code, UInt32 fallback) {
    return hd_avc_read::MapCacheCode(code, HdAvcIndexReaderFilter::ER_CACHE_FULL, fallback);
}

// The file system's codes.
UInt32 MapDfs(UInt32 code, UInt32 fallback) { return hd_avc_read::MapDfsCode(code, fallback); }

// The low word comes first: words 0x10 and 0x1 give 0x100000010. The high word is widened before
// the shift, since shifting a 32-bit value by 32 is undefined.
UInt64 EpAddress(const hdAvcIfo_ReadInfo& r) { return (UInt64{r.epAddress[1]} << 32) | r.epAddress[0]; }
// Byte 51 of the EP part tells whether another entry point follows; ReadMovie() takes the read end
// from it and SetDmxInfo() the demux end.
bool NextEp(const hdAvcIfo_ReadInfo& r) { return r.ep[51] != 0; }

pub_EntryId::EntryId ToDb(const HdAvcIndexEntryId& e) { return pub_EntryId::EntryId{e.category, e.groupId, e.contentId}; }

// The two sizes of a description in whole source packets, the I-picture part within the unit.
void RoundSizes(hdAvcIfo_ReadInfo* r) {
    r->sizeOfFullFrame = RoundUp192(r->sizeOfFullFrame);
    r->sizeOfOnlyI = RoundUp192(r->sizeOfOnlyI);
    // The cap comes after both roundings, so the capped size is a whole number of packets as well.
    if (r->sizeOfOnlyI > r->sizeOfFullFrame) r->sizeOfOnlyI = r->sizeOfFullFrame;
}

}  // namespace hd_avc_index_reader

using namespace hd_avc_index_reader;

// The initialisers size the lists from m_initParam, so it must be declared ahead of them in the
// class. A stream list size of 0 becomes 2, because the suspend check keeps one slot free: with 2
// it allows one area, with 1 it would ask for a suspend even on an empty list.
HdAvcIndexReaderFilter::HdAvcIndexReaderFilter(const HdAvcReaderInitParam* p, ThreadInfo::Tid tid)
    : BaseMovieReaderFilter(p != nullptr ? &p->base : nullptr, tid),
      m_initParam(p != nullptr ? *p : HdAvcReaderInitParam{}),
      m_tsOutputPlug(&GetTsReadPointer, &SetTsReadSize, this),
      m_dmxInfoOutputPlug(&GetDmxInfoReadPointer, &SetDmxInfoReadSize, this),
      m_piReadDataOutputPlug(),
      mp_streamAddressList(new BaseList(m_initParam.streamAddressListSize != 0 ? m_initParam.streamAddressListSize : 2)),
      mp_dmxInfoTable(new HdAvcDmxInfo[m_initParam.dmxInfoListSize != 0 ? m_initParam.dmxInfoListSize : 1]()),
      mp_dmxInfoList(new BaseList(m_initParam.dmxInfoListSize != 0 ? m_initParam.dmxInfoListSize : 1)),
      mp_piReadDataList(new BaseList(1)),
      mp_readInfo(new hdAvcIfo_ReadInfo()) {
    // The stored sizes must match the lists just made. Later code takes a remainder by
    // dmxInfoListSize and subtracts 1 from streamAddressListSize, which would divide by zero or
    // wrap around if a 0 were left here.
    if (m_initParam.dmxInfoListSize == 0) m_initParam.dmxInfoListSize = 1;
    if (m_initParam.streamAddressListSize == 0) m_initParam.streamAddressListSize = 2;
    const MonCtrl& msg = HdAvcReaderMcmd::m_msg;
    HdAvcReaderMcmd::Title(msg, "HdAvcReaderInitParam");
    msg.PutStr("  p_dfs                 : 0x");
    msg.PutHexLn(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(m_initParam.base.p_dfs)));
    msg.PutStr("  p_driveMonitor        : 0x");
    msg.PutHexLn(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(m_initParam.base.p_driveMonitor)));
    msg.PutStr("  streamAddressListSize : ");
    msg.PutDecLn(m_initParam.streamAddressListSize);
    msg.PutStr("  dmxInfoListSize       : ");
    msg.PutDecLn(m_initParam.dmxInfoListSize);
    Trace(256, 0);
}

// Terminate() comes first, before the lists the callbacks and the read cycle use are deleted.
// Clear() must also run before the deletes, because the address list is the record of which cache
// areas have to go back.
HdAvcIndexReaderFilter::~HdAvcIndexReaderFilter() {
    Terminate();
    const UInt32 rc = Clear();
    if (rc != 0) Fail(278, "Clear()", rc, __LINE__);
    if (mb_pbFileOpen && Database() != nullptr) Database()->ClosePBFile();
    delete mp_streamAddressList;
    delete[] mp_dmxInfoTable;
    delete mp_dmxInfoList;
    delete mp_piReadDataList;
    delete mp_readInfo;
    Trace(257, 0);
}

// Prints and logs the failure and returns the code unchanged, so a caller can report and return in
// one statement. The line is passed in because __LINE__ used here would name this method instead
// of the place that failed.
UInt32 HdAvcIndexReaderFilter::Fail(UInt32 sub, const char* what, UInt32 code, UInt32 line) const {
    const MonCtrl& err = HdAvcReaderMcmd::m_err;
    err.PutTag();
    err.PutStr(" Error ");
    err.PutStr(what);
    err.PutStr(" errcd : 0x");
    err.PutHex(8, code);
    err.PutStr(" line : ");
    err.PutDecLn(line);
    log::Put(16, kLogModule, sub, code >> 16, code & 0xFFFF, line);
    return code;
}

bool HdAvcIndexReaderFilter::Idle() const {
    const UInt32 mode = GetMode();
    return mode == MODE_STOP || mode == MODE_PAUSE;
}

// ---- attributes ------------------------------------------------------------------------------

UInt32 HdAvcIndexReaderFilter::AcceptAttribute(const HdAvcIndexEntryId& entryId, bool face, UInt64 startTimeOffset,
                                               UInt32 faceNo) {
    // This runs before the check, so even a rejected request makes the face information of the
    // former content unavailable.
    ClearFaceInfo();
    if (m_readAttributeStatus != kNone || !Idle()) {
        HdAvcReaderMcmd::m_err.PutTag();
        HdAvcReaderMcmd::m_err.PutStrLn("SetReadAttribute() is rejected");
        log::Put(16, kLogModule, 1537, ER_REJECTED >> 16, ER_REJECTED & 0xFFFF, GetMode());
        return ER_REJECTED;
    }
    m_entryId = entryId;
    mb_faceAttribute = face;
    // The field of the form not in use is zeroed, so no value of an earlier attribute is left
    // behind.
    m_startTimeOffset = face ? 0 : startTimeOffset;
    m_faceNo = face ? faceNo : 0;
    m_readAttributeStatus = kSet;
    const MonCtrl& msg = HdAvcReaderMcmd::m_msg;
    msg.PutStrLn("[ReadAttribute]---------------------");
    msg.PutStr("  entryId         : ");
    msg.PutDec(entryId.category);
    msg.PutStr(" ");
    msg.PutDec(entryId.groupId);
    msg.PutStr(" ");
    msg.PutDecLn(entryId.contentId);
    msg.PutStr(face ? "  faceNo          : " : "  startTimeOffset : 0x");
    // The message shows just the low 32 bits of the time offset; the stored value keeps all 64.
    if (face) msg.PutDecLn(faceNo);
    else msg.PutHexLn(8, static_cast<UInt32>(startTimeOffset));
    Trace(258, GetMode());
    return 0;
}

// The two overloads differ in the width of the last argument alone: a UInt64 selects the time form
// and a UInt32 the face form. A plain int literal is ambiguous between them and does not compile,
// so callers need the exact type.
UInt32 HdAvcIndexReaderFilter::SetReadAttribute(const HdAvcIndexEntryId& entryId, UInt64 startTimeOffset) {
    return AcceptAttribute(entryId, false, startTimeOffset, 0);
}

UInt32 HdAvcIndexReaderFilter::SetReadAttribute(const HdAvcIndexEntryId& entryId, UInt32 faceNo) {
    return AcceptAttribute(entryId, true, 0, faceNo);
}

// The information is there once ReadFaceInfo() has succeeded in Ready() or PauseRelease(). A new
// attribute, Cancel() and Stop() take it away again.
UInt32 HdAvcIndexReaderFilter::GetFaceInfo(HdAvcIndexFaceInfo* out) {
    if (out == nullptr || !mb_faceInfoValid) {
        HdAvcReaderMcmd::m_err.PutTag();
        HdAvcReaderMcmd::m_err.PutStrLn("GetFaceInfo() ER_SEQUENCE");
        log::Put(16, kLogModule, 294, ER_SEQUENCE >> 16, ER_SEQUENCE & 0xFFFF, __LINE__);
        return ER_SEQUENCE;
    }
    *out = m_faceInfo;
    return 0;
}

void HdAvcIndexReaderFilter::ClearFaceInfo() {
    mb_faceInfoValid = false;
    m_faceInfo = HdAvcIndexFaceInfo{};
}

// The detected face and the chapter's resolution of a face attribute.
UInt32 HdAvcIndexReaderFilter::ReadFaceInfo() {
    hdAvcIfo_If* db = Database();
    if (db == nullptr) return Fail(785, "hdAvcIfo_If::GetDetectedFaceInfo()", ER_GET_FACE_INFO, __LINE__);
    const pub_EntryId::EntryId entry = ToDb(m_entryId);
    UInt8 face[64] = {};  // room beyond the 20 bytes kept, whatever the database writes
    UInt32 rc = db->GetDetectedFaceInfo(&entry, m_faceNo, face);
    if (rc != 0) return Fail(785, "hdAvcIfo_If::GetDetectedFaceInfo()", MapDb(rc, ER_GET_FACE_INFO), __LINE__);
    UInt16 width = 0, height = 0;
    rc = db->GetChapterVideoResolution(&entry, &width, &height);
    if (rc != 0) return Fail(786, "hdAvcIfo_If::GetChapterVideoResolution()", MapDb(rc, ER_GET_RESOLUTION), __LINE__);
    // Nothing is stored until both queries have succeeded, so a failure of the second leaves no
    // half-filled face information. The resolution is written after the copy so that the copy
    // cannot overwrite it.
    std::memcpy(&m_faceInfo, face, 20);
    m_faceInfo.resolutionH = width;
    m_faceInfo.resolutionV = height;
    mb_faceInfoValid = true;
    return 0;
}

// Tells the database which picture the coming GetReadInfo() calls are about. A missing database is
// reported with the same code as a failed call without a mapping of its own.
UInt32 HdAvcIndexReaderFilter::SetAttributeToDatabase() {
    hdAvcIfo_If* db = Database();
    const pub_EntryId::EntryId entry = ToDb(m_entryId);
    UInt32 rc = 0;
    if (mb_faceAttribute) {
        rc = db != nullptr ? db->SetFacePBAttribute(&entry, m_faceNo) : ER_SET_FACE_ATTRIBUTE;
        if (rc != 0) rc = Fail(784, "hdAvcIfo_If::SetFacePBAttribute()", MapDb(rc, ER_SET_FACE_ATTRIBUTE), __LINE__);
    } else {
        rc = db != nullptr ? db->SetThumbnailPBAttribute(&entry, m_startTimeOffset) : ER_SET_THUMBNAIL_ATTRIBUTE;
        if (rc != 0)
            rc = Fail(783, "hdAvcIfo_If::SetThumbnailPBAttribute()", MapDb(rc, ER_SET_THUMBNAIL_ATTRIBUTE), __LINE__);
    }
    // The chapter's picture size for the picture information (the read descriptions give the
    // coding alone); unknown (0) when its title has no video attributes.
    m_pictureWidth = m_pictureHeight = 0;
    // A failed size query does not fail the attribute, so rc stays 0. Both values are zeroed again
    // in case the query wrote one of them before it failed.
    if (rc == 0 && db != nullptr && db->GetChapterVideoResolution(&entry, &m_pictureWidth, &m_pictureHeight) != 0)
        m_pictureWidth = m_pictureHeight = 0;
    // A description still held from a read that met a full cache belongs to the former attribute;
    // without this reset ReadMovie() would read the old picture once more.
    m_readInfoValid = false;
    return rc;
}

// ---- the commands ----------------------------------------------------------------------------

UInt32 HdAvcIndexReaderFilter::Ready() {
    if (m_readAttributeStatus != kSet) {
        HdAvcReaderMcmd::m_err.PutTag();
        HdAvcReaderMcmd::m_err.PutStrLn("m_readAttributeStatus != READ_ATTRIBUTE_SET");
        log::Put(16, kLogModule, 1538, ER_NO_ATTRIBUTE >> 16, ER_NO_ATTRIBUTE & 0xFFFF, m_readAttributeStatus);
        Trace(273, ER_NO_ATTRIBUTE);
        return ER_NO_ATTRIBUTE;
    }
    UInt32 rc = mb_faceAttribute ? ReadFaceInfo() : 0;
    if (rc == 0) {
        hdAvcIfo_If* db = Database();
        const UInt32 f = db != nullptr ? db->FlushFileInfo() : ER_FLUSH_FILE_INFO;
        // The database's own code is dropped here: each flush failure is reported as
        // ER_FLUSH_FILE_INFO.
        if (f != 0) rc = Fail(772, "hdAvcIfo_If::FlushFileInfo()", ER_FLUSH_FILE_INFO, __LINE__);
    }
    if (rc == 0) rc = SetAttributeToDatabase();
    if (rc == 0) {
        // The attribute counts as used once the database has accepted it. If a step before this
        // fails it stays pending, so READY can be tried again, but a new attribute is refused
        // until Ready(), PauseRelease() or Stop() has cleared the mark. A failure of the alignment
        // query below comes too late to keep it.
        m_readAttributeStatus = kNone;
        if (mp_dfs != nullptr) {
            const UInt32 d = mp_dfs->GetEfficFileAccessAlignSize(&m_efficFileAccessAlignSize);
            if (d != 0) rc = Fail(1027, "dfs_If::GetEfficFileAccessAlignSize()", MapDfs(d, ER_ALIGN_SIZE), __LINE__);
        }
    }
    Trace(273, rc);
    return rc;
}

UInt32 HdAvcIndexReaderFilter::Cancel() {
    const UInt32 rc = BaseMovieReaderFilter::Cancel();
    ClearFaceInfo();
    return rc;
}

UInt32 HdAvcIndexReaderFilter::Run() {
    UInt32 rc = 0;
    // A second RUN without a STOP between is refused and leaves the open file as it is. The flag
    // is set after a successful open, so a failed RUN can be repeated.
    if (mb_pbFileOpen) {
        rc = ER_ALREADY_OPENED;
        HdAvcReaderMcmd::m_err.PutTag();
        HdAvcReaderMcmd::m_err.PutStrLn("already opened pbfile !");
        log::Put(16, kLogModule, 1540, rc >> 16, rc & 0xFFFF, __LINE__);
    } else {
        hdAvcIfo_If* db = Database();
        const UInt32 o = db != nullptr ? db->OpenPBFile() : ER_OPEN_PB_FILE;
        if (o != 0) rc = Fail(770, "hdAvcIfo_If::OpenPBFile()", MapDb(o, ER_OPEN_PB_FILE), __LINE__);
        else mb_pbFileOpen = true;
    }
    Trace(274, rc);
    return rc;
}

// A pending attribute is dropped together with the playback file. Areas already cached and records
// already queued stay; Clear() is what removes those.
UInt32 HdAvcIndexReaderFilter::Stop() {
    m_readAttributeStatus = kNone;
    if (mb_pbFileOpen && Database() != nullptr) Database()->ClosePBFile();
    mb_pbFileOpen = false;
    ClearFaceInfo();
    Trace(275, 0);
    return 0;
}

// Without a pending attribute the reader simply goes on with the file it has open. With one, the
// file is closed before the database gets the new attribute and opened again afterwards. Unlike in
// Ready(), the attribute is used up even on failure, and the file then stays closed.
UInt32 HdAvcIndexReaderFilter::PauseRelease() {
    UInt32 rc = 0;
    if (m_readAttributeStatus == kSet) {
        hdAvcIfo_If* db = Database();
        if (mb_pbFileOpen && db != nullptr) db->ClosePBFile();
        mb_pbFileOpen = false;
        if (mb_faceAttribute) rc = ReadFaceInfo();
        if (rc == 0) rc = SetAttributeToDatabase();
        if (rc == 0) {
            const UInt32 o = db != nullptr ? db->OpenPBFile() : ER_OPEN_PB_FILE;
            if (o != 0) rc = Fail(770, "hdAvcIfo_If::OpenPBFile()", MapDb(o, ER_OPEN_PB_FILE), __LINE__);
            else mb_pbFileOpen = true;
        }
    }
    m_readAttributeStatus = kNone;
    Trace(276, rc);
    return rc;
}

UInt32 HdAvcIndexReaderFilter::Suspend() {
    const UInt32 rc = BaseMovieReaderFilter::Suspend();
    // The flag has done its work once the suspend is under way. Left set, it would make
    // CheckNeedToSuspend() give reason 6 again after the resume, whatever room there was.
    if (rc == 0) m_cacheFull = false;
    Trace(277, rc);
    return rc;
}

// The areas must go back to the cache before the list is cleared, since the list is what names
// them. An empty list is not passed to the cache.
void HdAvcIndexReaderFilter::FreeAreas(BaseList* list) {
    if (list->GetNum() > 0) StreamCache::Free(list);
    list->Clear();
}

// Each step runs even if an earlier one failed, and the first failure is the code returned. The
// read offset has to go with the areas because it counts bytes into the first one listed. The
// record table's write index may stay, as an emptied list lets the ring go on from any slot.
UInt32 HdAvcIndexReaderFilter::Clear() {
    UInt32 rc = 0;
    if (mp_streamAddressList->GetNum() > 0) {
        const UInt32 f = StreamCache::Free(mp_streamAddressList);
        if (f != 0) rc = Fail(1025, "StreamCache::Free()", MapCache(f, ER_FREE_CLEAR), __LINE__);
    }
    if (mp_streamAddressList->Clear() != 0 && rc == 0)
        rc = Fail(516, "mp_streamAddressList->Clear()", ER_LIST_CLEAR, __LINE__);
    m_tsReadOffset = 0;
    if (mp_dmxInfoList->Clear() != 0 && rc == 0) rc = Fail(516, "mp_dmxInfoList->Clear()", ER_DMX_INFO_CLEAR, __LINE__);
    m_readInfoValid = false;
    m_cacheFull = false;
    return rc;
}

// Looking does not use the attribute up, so the answer stays true until Ready(), PauseRelease() or
// Stop() clears the mark.
UInt32 HdAvcIndexReaderFilter::CheckNewReadAttribute(bool* pb_new) {
    *pb_new = m_readAttributeStatus == kSet;
    return 0;
}

// ---- suspend and resume ----------------------------------------------------------------------

// Whether the maker offers a free PiReadData entry (into mp_piReadDataList).
bool HdAvcIndexReaderFilter::PiEntryOffered(bool* pb_askFailed) {
    *pb_askFailed = false;
    // The former offer is removed first, as the list was made for a single entry. False with the
    // flag set means the plug call failed; false without it means that no entry is free at the
    // moment, which is an ordinary reason to wait.
    mp_piReadDataList->Clear();
    if (m_piReadDataOutputPlug.GetWritePointer(mp_piReadDataList) != 0) {
        *pb_askFailed = true;
        return false;
    }
    return mp_piReadDataList->GetNum() > 0;
}

// The conditions are tried in a fixed order and the first that holds is logged as the reason: 6
// full cache, 2 full record list, 4 no free entry at the maker, 5 address list nearly full. The
// maker is asked only if neither of the first two holds.
UInt32 HdAvcIndexReaderFilter::CheckNeedToSuspend(bool* pb_need) {
    *pb_need = false;
    UInt32 reason = 0;
    if (m_cacheFull) reason = 6;
    else if (mp_dmxInfoList->GetNum() >= m_initParam.dmxInfoListSize) reason = 2;
    if (reason == 0) {
        bool askFailed = false;
        if (!PiEntryOffered(&askFailed)) {
            if (askFailed) return Fail(1280, "mp_piReadDataOutputPlug->GetWritePointer()", ER_PI_WRITE_POINTER, __LINE__);
            reason = 4;
        }
    }
    // One slot is kept in reserve: with a list size of 8, reading stops at 7 areas.
    if (reason == 0 && mp_streamAddressList->GetNum() >= m_initParam.streamAddressListSize - 1) reason = 5;
    if (reason != 0) Trace(280, reason);
    *pb_need = reason != 0;
    HdAvcReaderMcmd::m_msg.Log("CheckNeedToSuspend");
    return 0;
}

// The answer begins as true and the first condition not met turns it to false. The limits must
// agree with those in CheckNeedToSuspend(); a looser one here would resume the reader just to have
// it suspended again.
UInt32 HdAvcIndexReaderFilter::CheckNeedToResume(bool* pb_need) {
    *pb_need = true;
    const MonCtrl& msg = HdAvcReaderMcmd::m_msg;
    // Between reads a description is still valid only if the last read found the cache full.
    // Reading then waits for room for that whole picture: with 100000 bytes free and a picture of
    // 150000 it stays suspended.
    if (m_readInfoValid) {
        UInt32 remain = 0, total = 0;
        const UInt32 rc = StreamCache::GetRemainSize(&remain, &total);
        if (rc != 0) return Fail(1026, "StreamCache::GetRemainSize()", MapCache(rc, ER_REMAIN_SIZE_CHECK), __LINE__);
        if (remain < mp_readInfo->sizeOfOnlyI) {
            msg.PutStr("Buffer Not Underflow : ");
            msg.PutDecLn(remain);
            *pb_need = false;
            return 0;
        }
    }
    if (mp_dmxInfoList->GetNum() >= m_initParam.dmxInfoListSize) {
        msg.PutStr("DmxInfo Not Underflow : ");
        msg.PutDecLn(mp_dmxInfoList->GetNum());
        *pb_need = false;
        return 0;
    }
    bool askFailed = false;
    if (!PiEntryOffered(&askFailed)) {
        if (askFailed) return Fail(1280, "mp_piReadDataOutputPlug->GetWritePointer()", ER_PI_WRITE_POINTER, __LINE__);
        *pb_need = false;
        return 0;
    }
    if (mp_streamAddressList->GetNum() >= m_initParam.streamAddressListSize - 1) {
        msg.PutStr("Stream Address List Not Underflow : ");
        msg.PutDecLn(mp_streamAddressList->GetNum());
        *pb_need = false;
        return 0;
    }
    msg.PutStrLn("Need to Resume");
    Trace(281, 0);
    return 0;
}

// ---- the plug callbacks (the demultiplexer's thread) -----------------------------------------

UInt32 HdAvcIndexReaderFilter::GetTsReadPointer(BaseList* list, void* owner) {
    auto* self = static_cast<HdAvcIndexReaderFilter*>(owner);
    if (self->mp_streamAddressList->CopyTo(list) != 0)
        return self->Fail(517, "mp_streamAddressList->CopyTo()", ER_TS_COPY, __LINE__);
    // The bytes consumed from the first area are cut from the copy alone. The reader's own list
    // keeps that area whole, since it goes back to the cache in one piece.
    if (self->m_tsReadOffset != 0 && list->DelByLen(self->m_tsReadOffset) != 0)
        return self->Fail(515, "p_destList->DelByLen()", ER_TS_TRIM, __LINE__);
    return 0;
}

// Takes note of n consumed bytes and frees the areas read to their end. With an offset of 100,
// areas of 1000 and 2000 bytes and n = 1500, the total is 1600: the first area is freed, and the
// 600 left over become the new offset into the second.
UInt32 HdAvcIndexReaderFilter::SetTsReadSize(unsigned long n, void* owner) {
    auto* self = static_cast<HdAvcIndexReaderFilter*>(owner);
    UInt32 remain = 0, total = 0;
    UInt32 rc = StreamCache::GetRemainSize(&remain, &total);
    if (rc != 0) return self->Fail(1026, "StreamCache::GetRemainSize()", MapCache(rc, ER_REMAIN_SIZE), __LINE__);
    const UInt32 used = total - remain;
    if (n > used) {
        const MonCtrl& err = HdAvcReaderMcmd::m_err;
        err.PutStr("readSize > bufferUsedSize : ");
        err.PutDec(static_cast<UInt32>(n));
        err.PutStr(" > ");
        err.PutDecLn(used);
        return self->Fail(291, "SetTsReadSize()", ER_TS_READ_SIZE, __LINE__);
    }
    // The sum is made in 64 bits, so the old offset plus n cannot wrap at 32 bits.
    UInt64 consumed = UInt64{self->m_tsReadOffset} + n;
    const UInt32 count = self->mp_streamAddressList->GetNum();
    BaseList done(count != 0 ? count : 1);
    UInt32 moved = 0;
    while (moved < count && consumed > 0) {
        void* p = nullptr;
        UInt32 size = 0;
        if (self->mp_streamAddressList->Get(moved, &p, &size) != 0)
            return self->Fail(512, "mp_streamAddressList->Get()", ER_TS_GET, __LINE__);
        // An area read in part must stay listed, because the demultiplexer still needs its tail.
        if (size > consumed) break;
        if (done.Add(p, size) != 0) return self->Fail(513, "tmpList->Add()", ER_TS_COLLECT, __LINE__);
        consumed -= size;
        ++moved;
    }
    if (moved > 0) {
        // The cache gets the areas back before they leave the list. If that fails, list and offset
        // are still as they were before the call.
        rc = StreamCache::Free(&done);
        if (rc != 0) return self->Fail(1025, "StreamCache::Free()", MapCache(rc, ER_FREE), __LINE__);
        if (self->mp_streamAddressList->Del(moved) != 0)
            return self->Fail(514, "mp_streamAddressList->Del()", ER_TS_DELETE, __LINE__);
    }
    self->m_tsReadOffset = static_cast<UInt32>(consumed);
    const MonCtrl& b = HdAvcReaderMcmd::m_buffer;
    if (b.GetEnable()) {
        b.PutStr(" Stream  buffer Dec:0x");
        b.PutHex(8, static_cast<UInt32>(n));
        b.PutStr(" Remain:0x");
        b.PutHexLn(8, used - static_cast<UInt32>(n));
    }
    // The wait is cut only if an area was freed; progress within an area changes neither the
    // cache's free space nor the list's length, so a resume check would find nothing new.
    if (moved > 0) self->CutCommandWait();
    return 0;
}

// The copy leaves the records queued; they are removed when SetDmxInfoReadSize() reports them as
// read.
UInt32 HdAvcIndexReaderFilter::GetDmxInfoReadPointer(BaseList* list, void* owner) {
    auto* self = static_cast<HdAvcIndexReaderFilter*>(owner);
    if (self->mp_dmxInfoList->CopyTo(list) != 0)
        return self->Fail(517, "mp_dmxInfoList->CopyTo()", ER_DMX_INFO_COPY, __LINE__);
    return 0;
}

// Here n counts records, not bytes. A removed record may be what a suspended reader waits for,
// hence the cut of the command wait.
UInt32 HdAvcIndexReaderFilter::SetDmxInfoReadSize(unsigned long n, void* owner) {
    auto* self = static_cast<HdAvcIndexReaderFilter*>(owner);
    const UInt32 held = self->mp_dmxInfoList->GetNum();
    if (n > held) {
        const MonCtrl& err = HdAvcReaderMcmd::m_err;
        err.PutStr("readNum > dmxInfoNum : ");
        err.PutDec(static_cast<UInt32>(n));
        err.PutStr(" > ");
        err.PutDecLn(held);
        return self->Fail(293, "SetDmxInfoReadSize()", ER_DMX_INFO_READ_SIZE, __LINE__);
    }
    if (self->mp_dmxInfoList->Del(static_cast<UInt32>(n)) != 0)
        return self->Fail(514, "mp_dmxInfoList->Del()", ER_DMX_INFO_DELETE, __LINE__);
    if (n > 0) self->CutCommandWait();
    return 0;
}

// ---- the read cycle --------------------------------------------------------------------------

UInt32 HdAvcIndexReaderFilter::ReadStream(BaseList* local) {
    UInt32 remain = 0, total = 0;
    UInt32 rc = StreamCache::GetRemainSize(&remain, &total);
    if (rc != 0) return Fail(1026, "StreamCache::GetRemainSize()", MapCache(rc, ER_REMAIN_SIZE), __LINE__);
    // This is a reference into the description, so the assignment at the end of the method changes
    // the size that SetDmxInfo() later hands out.
    UInt32& size = mp_readInfo->sizeOfOnlyI;
    // A picture larger than the whole cache would not fit even when it is empty. It has to be an
    // error, because treating it as a full cache would suspend the reader for room that cannot
    // come.
    if (size > total) return Fail(1536, "readSize > bufferTotalSize", ER_UNIT_TOO_LARGE, __LINE__);
    if (size == 0) return 0;
    if (local->Clear() != 0) return Fail(516, "p_readAddrList->Clear()", ER_CACHE_READ, __LINE__);
    // The names are copied into zeroed buffers so that they end in a zero even if they fill their
    // fields. The buffers must stay larger than those fields.
    char dir[8] = {};
    char file[16] = {};
    std::memcpy(dir, mp_readInfo->dirName, sizeof mp_readInfo->dirName);
    std::memcpy(file, mp_readInfo->fileName, sizeof mp_readInfo->fileName);
    const StreamCache::FileRef ref{mp_readInfo->fileHandle, dir, file, EpAddress(*mp_readInfo)};
    UInt32 read = 0;
    rc = StreamCache::Read(mp_dfs, &ref, size, 1, 1, m_efficFileAccessAlignSize, local, &read);
    if (rc != 0) {
        const UInt32 mapped = MapCache(rc, ER_CACHE_READ);
        FreeAreas(local);
        // A full cache is an expected state, so it is returned without an error message, and
        // ReadMovie() turns it into a suspend. The size in the description is still the one asked
        // for, ready for the next try.
        if (mapped == ER_CACHE_FULL) return mapped;
        const MonCtrl& err = HdAvcReaderMcmd::m_err;
        err.PutStr("      file_handle : 0x");
        err.PutHexLn(8, ref.handle);
        err.PutStr("      dir_name    : ");
        err.PutStrLn(dir);
        err.PutStr("      file_name   : ");
        err.PutStrLn(file);
        err.PutStr("      file_ofset  : 0x");
        err.PutHexLn(8, static_cast<UInt32>(ref.offset));
        err.PutStr("readSize          : ");
        err.PutDecLn(size);
        return Fail(1024, "StreamCache::Read()", mapped, __LINE__);
    }
    // The record covers exactly the bytes cached: what the medium's alignment brought in
    // beyond the picture, and no more than a stream file cut short holds (the demultiplexer
    // would wait for the rest for ever).
    size = read;
    return 0;
}

// Moves the ownership of the areas from the local list to the shared one. If the third of four
// cannot be added, the first two stay listed and the last two are freed. The local list is emptied
// on that path as well; otherwise ReadMovie() would free areas the demultiplexer can still reach.
UInt32 HdAvcIndexReaderFilter::AddStreamAddressList(BaseList* local) {
    const UInt32 n = local->GetNum();
    for (UInt32 i = 0; i < n; ++i) {
        void* p = nullptr;
        UInt32 size = 0;
        if (local->Get(i, &p, &size) != 0 || mp_streamAddressList->Add(p, size) != 0) {
            // What is listed stays for the demultiplexer; the rest goes back.
            BaseList rest(n);
            for (UInt32 k = i; k < n; ++k)
                if (local->Get(k, &p, &size) == 0) rest.Add(p, size);
            FreeAreas(&rest);
            local->Clear();
            return Fail(284, "mp_streamAddressList->Add()", ER_ADD_STREAM, __LINE__);
        }
    }
    if (local->Clear() != 0) return Fail(516, "p_readAddrList->Clear()", ER_LIST_CLEAR, __LINE__);
    return 0;
}

void HdAvcIndexReaderFilter::PrintReadInfo() const {
    const MonCtrl& msg = HdAvcReaderMcmd::m_msg;
    if (!msg.GetEnable()) return;
    const hdAvcIfo_ReadInfo& r = *mp_readInfo;
    char file[16] = {};
    std::memcpy(file, r.fileName, sizeof r.fileName);
    msg.PutStrLn("--Read Stream Info ---------------------------------------");
    msg.PutStr(" m_totalReadCnt : ");
    msg.PutDecLn(m_totalReadCnt.load());
    msg.PutStrLn(" [READ_INFO]");
    msg.PutStr("  fileName        : ");
    msg.PutStrLn(file);
    msg.PutStr("  epAddress       : 0x");
    msg.PutHex(8, r.epAddress[1]);
    msg.PutHexLn(8, r.epAddress[0]);
    msg.PutStr("  sizeOfFullFrame : 0x");
    msg.PutHexLn(8, r.sizeOfFullFrame);
    msg.PutStr("  sizeOfOnlyI     : 0x");
    msg.PutHexLn(8, r.sizeOfOnlyI);
    msg.PutStrLn(" [STREAM_INFO]");
    msg.PutStr("  pmtPID : 0x");
    msg.PutHex(4, r.pmtPid);
    msg.PutStr(" videoPID : 0x");
    msg.PutHex(4, r.videoPid);
    msg.PutStr(" audioPID : 0x");
    msg.PutHexLn(4, r.audioPid);
    msg.PutStrLn(" [EP_INFO]");
    msg.PutStr("  b_nextEP : ");
    msg.PutStrLn(NextEp(r) ? "true" : "false");
}

// A cycle ends in one of three ways: a picture was queued, the cache was full (0 is returned and
// the same picture is tried again later), or the read failed and the peers get an error record.
// The local list owns the areas until AddStreamAddressList() has taken them.
UInt32 HdAvcIndexReaderFilter::ReadMovie(bool* pb_readEnd, Int32* p_readPerformance) {
    *pb_readEnd = false;
    *p_readPerformance = -2;
    BaseList local(m_initParam.streamAddressListSize);
    UInt32 rc = 0;
    hdAvcIfo_If* db = Database();
    // A description kept from a read that met a full cache is used again; a new one is fetched
    // only once the last has been dealt with.
    if (!m_readInfoValid) {
        const UInt32 g = db != nullptr ? db->GetReadInfo(mp_readInfo) : ER_GET_READ_INFO;
        if (g != 0) {
            rc = Fail(782, "hdAvcIfo_If::GetReadInfo()", MapDb(g, ER_GET_READ_INFO), __LINE__);
        } else {
            RoundSizes(mp_readInfo);
            m_readInfoValid = true;
        }
    }
    if (rc == 0) rc = ReadStream(&local);
    // The bytes are listed before the record that describes them, so a demultiplexer that sees the
    // record finds its bytes in place.
    if (rc == 0) rc = AddStreamAddressList(&local);
    if (rc == 0) {
        // The presentation parts come with the description, its sizes already in whole
        // source packets; the I part is now what was read (raised again it would name bytes
        // a cut file does not hold).
        ++m_totalReadCnt;
        PrintReadInfo();
        // A failure here is reported but does not fail the read, since the areas already belong to
        // the shared list.
        if (SetStreamInfo(false) != 0) Fail(287, "SetStreamInfo()", ER_DMX_INFO_ADD, __LINE__);
        if (!NextEp(*mp_readInfo)) *pb_readEnd = true;
        m_readInfoValid = false;
        return 0;
    }
    // Frees what the local list still holds; if a step before has emptied it, this does nothing.
    FreeAreas(&local);
    if (rc == ER_CACHE_FULL) {
        // The same entry point is read again after the resume.
        Trace(1539, 0);
        // The flag makes the next CheckNeedToSuspend() answer yes. The description stays valid,
        // which also lets CheckNeedToResume() know how much room is needed.
        m_cacheFull = true;
        return 0;
    }
    // Both peers are told of the failure, so neither is left waiting for this picture.
    SetStreamInfo(true);
    m_readInfoValid = false;
    return rc;
}

// ---- what goes to the demultiplexer and the maker --------------------------------------------

UInt32 HdAvcIndexReaderFilter::SetDmxInfo(bool error) {
    const hdAvcIfo_ReadInfo& r = *mp_readInfo;
    // The record is built in a ring with as many slots as the list was made for: with 4 slots the
    // index runs 0, 1, 2, 3, 0. It moves on only after the record was added, so a slot whose
    // record was refused is filled again next time.
    HdAvcDmxInfo& d = mp_dmxInfoTable[m_dmxInfoTableWriteIndex];
    if (!error) {
        d.InfoType = HdAvcDmxInfo::NORMAL;
        d.size = r.sizeOfOnlyI;
        d.VideoPid = r.videoPid;
        d.m_typeOfVideo = ByteOrder_ReadLE32(r.video);
        d.AudioPid = r.audioPid;
        d.m_typeOfAudio = ByteOrder_ReadLE32(r.audio);
        d.videoFrameDuration = ByteOrder_ReadLE32(r.ptm + 12);
    } else {
        // An error record sets the type and the three flags below. Size, PIDs and stream types
        // keep whatever the slot held before and carry no meaning here.
        d.InfoType = HdAvcDmxInfo::ERROR;
    }
    d.b_audioEnable = false;
    d.b_demuxEnd = !NextEp(r);
    d.b_onlyI = true;
    if (mp_dmxInfoList->Add(&d, sizeof d) != 0) return Fail(288, "mp_dmxInfoList->Add()", ER_DMX_INFO_ADD, __LINE__);
    m_lastUnitSize = error ? 0 : d.size;
    m_dmxInfoTableWriteIndex = (m_dmxInfoTableWriteIndex + 1) % m_initParam.dmxInfoListSize;
    const MonCtrl& b = HdAvcReaderMcmd::m_buffer;
    if (b.GetEnable()) {
        b.PutStr(" DmxInfo buffer Add:0x");
        b.PutHex(8, 1);
        b.PutStr(" Remain:0x");
        b.PutHexLn(8, mp_dmxInfoList->GetNum());
    }
    return 0;
}

// Asks the maker for a free entry and fills it in place, in the memory the plug offered. The size
// test guards the copies below, which write at fixed byte offsets into that memory.
UInt32 HdAvcIndexReaderFilter::SetPiReadData(bool error) {
    void* p = nullptr;
    UInt32 size = 0;
    bool askFailed = false;
    if (!PiEntryOffered(&askFailed) || mp_piReadDataList->Get(0, &p, &size) != 0 || p == nullptr ||
        size < sizeof(PiReadData))
        return Fail(289, "mp_piReadDataList->Get()", ER_PI_ENTRY, __LINE__);
    auto* out = static_cast<PiReadData*>(p);
    auto* bytes = static_cast<UInt8*>(p);
    const hdAvcIfo_ReadInfo& r = *mp_readInfo;
    if (!error) {
        // Video, audio, EP and PTM parts, the entry and the effects, as the main reader copies them.
        std::memcpy(bytes, r.video, sizeof r.video);
        // The offsets follow the layout of PiReadData, so a change to that structure has to be
        // carried over here. The EP and second effect parts are copied without their last four
        // bytes.
        std::memcpy(bytes + 24, r.audio, sizeof r.audio);
        std::memcpy(bytes + 32, r.ep, sizeof r.ep - 4);
        std::memcpy(bytes + 88, r.ptm, sizeof r.ptm);
        std::memcpy(bytes + 160, r.entry, sizeof r.entry);
        std::memcpy(bytes + 172, r.effect1, sizeof r.effect1);
        std::memcpy(bytes + 240, r.effect2, sizeof r.effect2 - 4);
        // A picture size that came with the description wins; the chapter's size is filled in only
        // when both values are zero.
        if (out->hSize == 0 && out->vSize == 0) {
            out->hSize = m_pictureWidth;
            out->vSize = m_pictureHeight;
        }
        out->readError = 0;
    } else {
        std::memset(out, 0, sizeof *out);
        out->readError = 1;
    }
    // These fields are set after the branches because the copies or the memset above could
    // overwrite them.
    out->codingType = 1;
    out->pbType = 1;
    out->endUnit = 0;
    std::memset(out->pad157, 0, sizeof out->pad157);
    // This passes the entry on to the maker, so each field must be filled in before it.
    if (m_piReadDataOutputPlug.SetWriteSize(1) != 0)
        return Fail(1281, "mp_piReadDataOutputPlug->SetWriteSize()", ER_PI_WRITE_SIZE, __LINE__);
    return 0;
}

// The maker's entry is written even if the demultiplexer's record failed, and the first failure is
// the one returned. The demultiplexer is notified last, when the record is already in its list.
UInt32 HdAvcIndexReaderFilter::SetStreamInfo(bool error) {
    UInt32 rc = SetDmxInfo(error);
    const UInt32 pi = SetPiReadData(error);
    if (rc == 0) rc = pi;
    m_dmxInfoOutputPlug.NotifyPeer();
    return rc;
}
