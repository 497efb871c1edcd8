// AviCtrl: the forwarding of the control object to the medium's still-camera AV-index API.
#include "mpr/avimmgr/avi_ctrl.h"

#include <cstring>
#include <new>
#include <vector>

#include "avindex/dscapi/avi_dsc_api.h"
#include "avindex/port/avi_dsc_mon.h"

// Passes the calls of the control object on to one avi_DscApi, which Create makes and this object
// owns until it is destroyed. Most methods are a single forward through a macro and answer
// ER_NOT_SUPPORTED while there is no such object; a second macro also refuses when the medium is
// scanned rather than kept in an index. The methods written out by hand differ in their answer
// without an object or convert data between the caller's form and the API's. Create and the
// destructor also enter and remove the object in the AviDscMon console monitor.
AviCtrl::~AviCtrl() {
    delete mp_aviDscApi;
    mp_aviDscApi = nullptr;
    AviDscMon::Unregist(this);
}

// Works once per object: with an API object present it answers ER_ILLEGAL_SEQUENCE and leaves that
// object as it is. A failed Init keeps the API object too, so later calls are still forwarded to
// it and a second Create is refused. Only after ER_MALLOC is the pointer still null, and Create
// can be called again.
UInt32 AviCtrl::Create(const DscInitParam* param) {
    // Comes before the sequence check, so it runs on a refused call as well, and again from
    // InitAviAcsrMgr; it has to bear being repeated.
    InstallMonitor();
    if (mp_aviDscApi != nullptr) return avi_DscApi::ER_ILLEGAL_SEQUENCE;
    // The nothrow form turns a lack of memory into a null pointer and so into ER_MALLOC, where
    // plain new would throw through the caller.
    mp_aviDscApi = new (std::nothrow) avi_DscApi();
    const UInt32 result = mp_aviDscApi != nullptr ? mp_aviDscApi->Init(param) : avi_DscApi::ER_MALLOC;
    AviDscMon::Regist(this);  // whatever the result: the console shows a failed medium too
    return result;
}

// Goes to the class and not to an object, so it can be called before Create.
UInt32 AviCtrl::InitAviAcsrMgr() {
    InstallMonitor();
    return avi_DscApi::InitAviAcsrMgr();
}

// Contains the return itself, so it must be the last statement of a method. The arguments inside
// CALL are evaluated only when the API object exists; without it no output parameter is written,
// and a caller has to look at the result before it reads one.
#define AVI_CTRL_FORWARD(CALL) return mp_aviDscApi != nullptr ? mp_aviDscApi->CALL : ER_NOT_SUPPORTED

// Also answered by the class, so it gives a real answer without an API object.
bool AviCtrl::TakesImportMP4Content(const MPR::Mp4ContentInfo& info) { return avi_DscApi::TakesImportMP4Content(info); }

// The load, unload and unmount calls are passed on as they come: no order between them is checked
// here, and none of them deletes the API object.
UInt32 AviCtrl::DiskLoad() { AVI_CTRL_FORWARD(DiskLoad()); }
UInt32 AviCtrl::FlashLoad() { AVI_CTRL_FORWARD(FlashLoad()); }
UInt32 AviCtrl::UnloadForFormat(UInt32 formatMode) { AVI_CTRL_FORWARD(UnloadForFormat(formatMode)); }
UInt32 AviCtrl::Format() { AVI_CTRL_FORWARD(Format()); }
UInt32 AviCtrl::NotifyUnmount() { AVI_CTRL_FORWARD(NotifyUnmount()); }
UInt32 AviCtrl::UnloadForUnmount() { AVI_CTRL_FORWARD(UnloadForUnmount()); }
UInt32 AviCtrl::NotifyPullOutMedia() { AVI_CTRL_FORWARD(NotifyPullOutMedia()); }
UInt32 AviCtrl::Detach() { AVI_CTRL_FORWARD(Detach()); }
UInt32 AviCtrl::NotifyClearFlashInfo() { AVI_CTRL_FORWARD(NotifyClearFlashInfo()); }
UInt32 AviCtrl::NotifyFlashMountInfoUpdate() { AVI_CTRL_FORWARD(NotifyFlashMountInfoUpdate()); }

// Answers ER_OK even without an API object. The flag is not stored here, so a value set before
// Create does not reach the object made later.
UInt32 AviCtrl::SetAviReadOnlyFlag(bool readOnly) {
    if (mp_aviDscApi != nullptr) mp_aviDscApi->SetAviReadOnlyFlag(readOnly);
    return ER_OK;
}

// The 10 in the parameter is not enforced by the language, which sees a plain pointer; the caller
// has to provide the room.
UInt32 AviCtrl::GetInhInfo(UInt32 type, UInt32 inh[10]) { AVI_CTRL_FORWARD(GetInhInfo(type, inh)); }
// The result is a time and not a result code, so the missing object is answered with 0;
// ER_NOT_SUPPORTED would be read as a time.
UInt32 AviCtrl::GetFormatTime() { return mp_aviDscApi != nullptr ? mp_aviDscApi->GetFormatTime() : 0; }
UInt32 AviCtrl::BeginRepair(UInt32 mode) { AVI_CTRL_FORWARD(BeginRepair(mode)); }
UInt32 AviCtrl::DubbingContentRegisterStart(UInt32 mode, UInt32 value) {
    AVI_CTRL_FORWARD(DubbingContentRegisterStart(mode, value));
}
// The three copy information pointers are untyped and come in the order 2, plain, 3. The compiler
// cannot notice a swap, so the order must stay the same here, in the forward and at the callers.
UInt32 AviCtrl::RegisterAvcHdDubbingContent(UInt32 playList, UInt32 mark, UInt64 playListDuration,
                                            const void* copyInfo2, const void* copyInfo, const void* copyInfo3,
                                            const void* items, UInt32 value) {
    AVI_CTRL_FORWARD(
        RegisterAvcHdDubbingContent(playList, mark, playListDuration, copyInfo2, copyInfo, copyInfo3, items, value));
}
// The untyped pointers are handed on without being read, here as in the two methods below.
UInt32 AviCtrl::RegisterGpsInfoListDubbing(UInt32 mode, const void* registration, const void* header,
                                           const void* common, const void* entries) {
    AVI_CTRL_FORWARD(RegisterGpsInfoListDubbing(mode, registration, header, common, entries));
}
UInt32 AviCtrl::RegisterMarkingInfoListDubbing(UInt32 mode, const void* registration, const void* header,
                                               const void* marks) {
    AVI_CTRL_FORWARD(RegisterMarkingInfoListDubbing(mode, registration, header, marks));
}
UInt32 AviCtrl::SetDubbingBasicThumbnailData(UInt32 mode, const void* registration, UInt32 value,
                                             const void* thumbnail) {
    AVI_CTRL_FORWARD(SetDubbingBasicThumbnailData(mode, registration, value, thumbnail));
}
// The bracket of a copy closes with nothing to do on a still camera's medium.
UInt32 AviCtrl::DubbingContentComplete(UInt8, UInt32) { return ER_OK; }
UInt32 AviCtrl::BeginSalvage() { AVI_CTRL_FORWARD(BeginSalvage()); }
UInt32 AviCtrl::EndSalvage() { AVI_CTRL_FORWARD(EndSalvage()); }
// Without an API object the type and both flags keep whatever the caller had in them.
UInt32 AviCtrl::GetSalvageType(UInt32 kind, UInt32* type, UInt8* needThumbnail, UInt8* needRescue) {
    AVI_CTRL_FORWARD(GetSalvageType(kind, type, needThumbnail, needRescue));
}
UInt32 AviCtrl::SalvageRescue() { AVI_CTRL_FORWARD(SalvageRescue()); }
UInt32 AviCtrl::DetachForSalvage() { AVI_CTRL_FORWARD(DetachForSalvage()); }
UInt32 AviCtrl::GetSalvageOrderInfo(UInt32 maxCount, UInt32* count, UInt32* contentTypes) {
    AVI_CTRL_FORWARD(GetSalvageOrderInfo(maxCount, count, contentTypes));
}
UInt32 AviCtrl::SetAvcHdTvSystem(UInt32 tvSystem) { AVI_CTRL_FORWARD(SetAvcHdTvSystem(tvSystem)); }
UInt32 AviCtrl::EndRepair() { AVI_CTRL_FORWARD(EndRepair()); }
UInt32 AviCtrl::FormatRescue() { AVI_CTRL_FORWARD(FormatRescue()); }
UInt32 AviCtrl::GetFormatRescueTime(UInt32* time) { AVI_CTRL_FORWARD(GetFormatRescueTime(time)); }
// A state and not a result code, so 0 stands for the missing object, as in GetFormatTime.
UInt32 AviCtrl::GetAviState() { return mp_aviDscApi != nullptr ? mp_aviDscApi->GetAviState() : 0; }
// The null test comes first and ends the expression, so no API object gives false, the same answer
// as an index file that agrees with the movies.
bool AviCtrl::MoviesDifferFromIndexFile() { return mp_aviDscApi != nullptr && mp_aviDscApi->MoviesDifferFromIndexFile(); }
UInt32 AviCtrl::FlushAVIndexFile(UInt8* done) { AVI_CTRL_FORWARD(FlushAVIndexFile(done)); }

// Forwarded where the medium's index keeps them (see the header).
#define AVI_CTRL_INDEX_ONLY(CALL)                                                          \
    return mp_aviDscApi != nullptr && !mp_aviDscApi->ScansMedium() ? mp_aviDscApi->CALL  \
                                                                   : ER_NOT_SUPPORTED
// The macro asks ScansMedium() on every call, after the null test has protected it. A missing
// object and a scanned medium give the same ER_NOT_SUPPORTED, so the caller cannot tell them apart
// by the code.
UInt32 AviCtrl::BreakupBurstShotGrp(UInt32 id) { AVI_CTRL_INDEX_ONLY(BreakupBurstShotGrp(id)); }
UInt32 AviCtrl::AddBurstShotGrp(const MPR::Avi_ContentTimeInfo* times, UInt32* id) {
    AVI_CTRL_INDEX_ONLY(AddBurstShotGrp(times, id));
}
// On a refusal neither count nor ids is written, so count must not be used as the length of ids
// before the result is known to be ER_OK.
UInt32 AviCtrl::GetBurstShotGrpContentsCountAndId(UInt32 id, UInt32 start, UInt32 max, UInt32* count, UInt32* ids) {
    AVI_CTRL_INDEX_ONLY(GetBurstShotGrpContentsCountAndId(id, start, max, count, ids));
}
UInt32 AviCtrl::GetBurstShotGrpContentsCount(UInt32 id, UInt32* count) {
    AVI_CTRL_INDEX_ONLY(GetBurstShotGrpContentsCount(id, count));
}
UInt32 AviCtrl::GetBurstShotGrpCountAndId(UInt32 start, UInt32 max, UInt32* count, UInt32* ids) {
    AVI_CTRL_INDEX_ONLY(GetBurstShotGrpCountAndId(start, max, count, ids));
}
UInt32 AviCtrl::GetBurstShotGrpCount(UInt32* count) { AVI_CTRL_INDEX_ONLY(GetBurstShotGrpCount(count)); }
// Needs the index although it only reads; the five outputs stay untouched over a scanned medium.
UInt32 AviCtrl::GetContentThumbnailData(UInt32 contentId, UInt32 size, UInt8* thumbnail, UInt8* exists,
                                        UInt32* pictureSize, UInt32* width, UInt32* height) {
    AVI_CTRL_INDEX_ONLY(GetContentThumbnailData(contentId, size, thumbnail, exists, pictureSize, width, height));
}
// Reading a content's GPS information changes nothing: passed on also over a register.
UInt32 AviCtrl::GetContentGpsRepresentativeInfo(UInt32 contentId, UInt8* exists, MPR::GpsCommonInfo* common,
                                                MPR::GpsInfoWithTime* entry) {
    AVI_CTRL_FORWARD(GetContentGpsRepresentativeInfo(contentId, exists, common, entry));
}
// The writing counterpart needs the index, while the reading one above is passed on for a scanned
// medium too.
UInt32 AviCtrl::SetContentGpsRepresentativeInfo(UInt32 contentId, const MPR::GpsCommonInfo* common, UInt32 count,
                                                const MPR::GpsInfoWithTime* entries) {
    AVI_CTRL_INDEX_ONLY(SetContentGpsRepresentativeInfo(contentId, common, count, entries));
}
// The same split as for the GPS information: setting attributes needs the index,
// GetContentsAttributeList below does not.
UInt32 AviCtrl::SetContentsAttributeList(UInt32 count, const UInt32* ids, const MPR::DscContentAttrib* attribs) {
    AVI_CTRL_INDEX_ONLY(SetContentsAttributeList(count, ids, attribs));
}
#undef AVI_CTRL_INDEX_ONLY

// The system group bits come as the word they point to; none given is no condition.
static UInt32 avi_ctrl_sys_group_bit(const void* sysGroupBit) {
    UInt32 bits = 0;
    // Copied byte by byte because an untyped pointer promises no alignment; the caller must have
    // four readable bytes behind it. Null leaves 0.
    if (sysGroupBit != nullptr) std::memcpy(&bits, sysGroupBit, sizeof bits);
    return bits;
}
// Here the group bits arrive by pointer, while GetContentsCountAndId takes them by value. The
// conversion sits inside the forwarded call, so the pointer is read only when there is an API
// object.
UInt32 AviCtrl::GetGrpCategoryCountAndId(UInt32 grpCategory, void* sysGroupBit, UInt8 filtering, UInt32 start,
                                         UInt32 max, UInt32* count, UInt32* ids) {
    AVI_CTRL_FORWARD(GetGrpCategoryCountAndId(grpCategory, avi_ctrl_sys_group_bit(sysGroupBit), filtering, start, max,
                                              count, ids));
}
// Converts the group bits exactly as GetGrpCategoryCountAndId does; otherwise the count and the
// list could be taken under different conditions.
UInt32 AviCtrl::GetGrpCategoryCount(UInt32 grpCategory, void* sysGroupBit, UInt8 filtering, UInt32* count) {
    AVI_CTRL_FORWARD(GetGrpCategoryCount(grpCategory, avi_ctrl_sys_group_bit(sysGroupBit), filtering, count));
}

UInt32 AviCtrl::GetEntryIdFromContentId(UInt32 count, const UInt32* ids, MPR::EntryId* entryIds) {
    AVI_CTRL_FORWARD(GetEntryIdFromContentId(count, ids, entryIds));
}
UInt32 AviCtrl::GetContentIdFromEntryId(UInt32 count, const MPR::EntryId* entryIds, UInt32* ids) {
    AVI_CTRL_FORWARD(GetContentIdFromEntryId(count, entryIds, ids));
}
UInt32 AviCtrl::GetDcfNumberFromContentId(UInt32 count, const UInt32* ids, MPR::DcfNumberInfo* numbers) {
    AVI_CTRL_FORWARD(GetDcfNumberFromContentId(count, ids, numbers));
}
UInt32 AviCtrl::GetContentIdFromDcfNumber(UInt32 typeCombi, UInt32 dcfNumber, UInt32* contentId) {
    AVI_CTRL_FORWARD(GetContentIdFromDcfNumber(typeCombi, dcfNumber, contentId));
}
UInt32 AviCtrl::GetContentsAttributeList(UInt32 count, const UInt32* ids, MPR::DscContentAttrib* attribs) {
    AVI_CTRL_FORWARD(GetContentsAttributeList(count, ids, attribs));
}
// The group bits are a plain value here, so 0 is passed where the category calls would take a null
// pointer.
UInt32 AviCtrl::GetContentsCountAndId(UInt32 grpCategory, UInt32 folderId, UInt32 typeCombi, UInt32 sysGroupBit,
                                      UInt8 filtering, UInt32 start, UInt32 max, UInt32* count, UInt32* ids) {
    AVI_CTRL_FORWARD(GetContentsCountAndId(grpCategory, folderId, typeCombi, sysGroupBit, filtering, start, max, count,
                                           ids));
}
UInt32 AviCtrl::GetContentsCount(UInt32 grpCategory, UInt32 folderId, UInt32 typeCombi, UInt32 sysGroupBit,
                                 UInt8 filtering, UInt32* count) {
    AVI_CTRL_FORWARD(GetContentsCount(grpCategory, folderId, typeCombi, sysGroupBit, filtering, count));
}

// The table is in 32-bit words (the media core's consoles and callers size it so); it is
// filled through an aligned copy.
UInt32 AviCtrl::GetContentExistBitmap(UInt32 typeCombi, UInt32 folderId, UInt32 words, UInt8* table) {
    // Written out, as the forwarding macro returns at once and the result still has to be copied
    // to the caller.
    if (mp_aviDscApi == nullptr) return ER_NOT_SUPPORTED;
    // A null table is passed on as null, with no buffer put in its place, so the API itself
    // decides on the answer.
    if (table == nullptr) return mp_aviDscApi->GetContentExistBitmap(typeCombi, folderId, words, nullptr);
    // The vector is aligned for 32-bit words, which the caller's byte pointer need not be. It has
    // at least one element, since data() of an empty vector may be null and would look like a
    // missing table. The zeros make words the API leaves alone come out as 0.
    std::vector<uint32_t> bitmap(words != 0 ? words : 1, 0);
    UInt32 r = mp_aviDscApi->GetContentExistBitmap(typeCombi, folderId, words, bitmap.data());
    // Only a successful call touches the caller's table. For 3 words 12 bytes are copied; the
    // count is widened before the multiplication, as 0x40000000 words times 4 would wrap to 0 in
    // 32 bits.
    if (r == ER_OK && words != 0) std::memcpy(table, bitmap.data(), size_t(words) * 4);
    return r;
}

UInt32 AviCtrl::GetContentsCountByType(UInt32 typeCombi, UInt32* count) {
    AVI_CTRL_FORWARD(GetContentsCountByType(typeCombi, count));
}
// The manager's record keeps the folder's time; the index's attribute word and name stay here.
UInt32 AviCtrl::GetFolderAttribute(UInt32 grpCategory, UInt32 folderId, MPR::DscFolderAttrib* attrib) {
    if (mp_aviDscApi == nullptr) return ER_NOT_SUPPORTED;
    // Starts as zeros, so the time copied below is defined even when the API fails without filling
    // it in.
    AviDscFolderAttrib folder{};
    // A null attrib is passed on as null instead of the local record, which leaves the answer to
    // the API.
    const UInt32 result = mp_aviDscApi->GetFolderAttribute(grpCategory, folderId, attrib != nullptr ? &folder : nullptr);
    // Copied whatever the result, so after a failure the caller's old time is gone, while the
    // other fields of attrib are never written here. Without an API object nothing in attrib
    // changes.
    if (attrib != nullptr) attrib->folderTime = folder.folderTime;
    return result;
}
UInt32 AviCtrl::GetDateCountAndId(UInt32 typeCombi, UInt32 sysGroupBit, UInt8 filtering, UInt32 startDate,
                                  UInt32 endDate, UInt32 max, UInt32* count, UInt32* dates) {
    AVI_CTRL_FORWARD(GetDateCountAndId(typeCombi, sysGroupBit, filtering, startDate, endDate, max, count, dates));
}
// Takes the same filter and date range as GetDateCountAndId, without the limit and the list, so
// equal arguments ask about the same set of dates.
UInt32 AviCtrl::GetDateCount(UInt32 typeCombi, UInt32 sysGroupBit, UInt8 filtering, UInt32 startDate, UInt32 endDate,
                             UInt32* count) {
    AVI_CTRL_FORWARD(GetDateCount(typeCombi, sysGroupBit, filtering, startDate, endDate, count));
}
UInt32 AviCtrl::RemoveRegisteredContents(UInt32 count, const UInt32* ids, UInt32* results) {
    AVI_CTRL_FORWARD(RemoveRegisteredContents(count, ids, results));
}
// Does not ask TakesImportMP4Content first; a caller who wants that answer has to get it
// separately.
UInt32 AviCtrl::RegisterImportMP4Content(const MPR::Mp4ContentInfo* info, const char* path, UInt8* registered,
                                         UInt32* contentId) {
    AVI_CTRL_FORWARD(RegisterImportMP4Content(info, path, registered, contentId));
}
// The content id is valid only after a successful result, since nothing is written to it without
// an API object; this holds for the two DCF registrations below as well.
UInt32 AviCtrl::RegisterMP4Content(const MPR::MP4ContentRegistryInfo* info, const char* path,
                                   const MPR::Avi_ContentTimeInfo* times, UInt32* contentId) {
    AVI_CTRL_FORWARD(RegisterMP4Content(info, path, times, contentId));
}
UInt32 AviCtrl::RegisterImportDCFContent(const MPR::DCFContentRegistryInfo* info, const char* path,
                                         const MPR::Avi_ContentTimeInfo* times, UInt32* contentId) {
    AVI_CTRL_FORWARD(RegisterImportDCFContent(info, path, times, contentId));
}
UInt32 AviCtrl::RegisterDCFContent(const MPR::DCFContentRegistryInfo* info, const char* path,
                                   const MPR::Avi_ContentTimeInfo* times, UInt32* contentId) {
    AVI_CTRL_FORWARD(RegisterDCFContent(info, path, times, contentId));
}

#undef AVI_CTRL_FORWARD
