/*
 * Plays a media manager from a script: requests are logged in m_requests and, as a rule, answered
 * with the result set for their id, without touching a device. Card-level requests go through
 * Command, which raises the completion event itself before it returns. The AV index requests work
 * on m_contents, a plain list filled by AddContent and the Register functions, and answer at once
 * through their out-parameters. Scripted results and completions have to be set before the request
 * they are meant for, since they are looked up while the request runs. Nothing here takes a lock
 * around these shared members.
 */
#include "mpr/mmgrif/tests/script_mmgr_if.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Hands a new heap object to the caller through out. A null param or out is refused before
// anything is allocated, so out is not written in that case.
MPR::ErrCd ScriptMMgrIf::Make(const DscAviCreateParam* param, MMgrIf** out) {
    if (param == nullptr || out == nullptr) return MPR::ER_INVALID_PARAM;
    auto* made = new ScriptMMgrIf();
    made->m_mmgr.SetPrefix(param->pPrefix);
    *out = made;
    return MPR::ER_OK;
}

void ScriptMMgrIf::Manager::SetPrefix(const char* prefix) {
    // snprintf cuts a long prefix to the size of m_pathPrefix and still terminates it; a null
    // prefix becomes the empty string.
    std::snprintf(m_pathPrefix, sizeof m_pathPrefix, "%s", prefix != nullptr ? prefix : "");
}

// ---- one manager: callback, script and requests ----------------------------------------------

MPR::ErrCd ScriptMMgrIf::SetCallbackFunc(MMgrCallbackFunc func, unsigned long targetId, void* user) {
    // The base class takes the receiver before the scripted result is looked up, so a call
    // scripted to fail has still passed the new receiver on.
    MMgrIf::SetCallbackFunc(func, targetId, user);
    Remember(kOpSetCallbackFunc, static_cast<UInt32>(targetId));
    return Result(kOpSetCallbackFunc);
}

// The result stays in force for later requests with this id until it is set again; setting ER_OK
// brings back the normal behaviour.
void ScriptMMgrIf::SetResult(UInt32 id, MPR::ErrCd result) { m_results[id] = result; }

// Keeps a copy of the bytes, so the caller's record may go away afterwards. A second call for the
// same event replaces the first. With size 0 the stored record is empty, and the command then
// completes with a null record of length 0.
void ScriptMMgrIf::SetCompletion(UInt32 eventId, const void* record, UInt32 size) {
    const UInt8* bytes = static_cast<const UInt8*>(record);
    m_completions[eventId].assign(bytes, bytes + size);
}

// The client gets a private copy. Command passes a pointer into m_completions, and a receiver that
// calls SetCompletion for the same event while it runs would otherwise change the bytes it is
// reading.
void ScriptMMgrIf::RaiseEvent(UInt32 eventId, const void* record, UInt32 size) {
    std::vector<UInt8> copy;
    if (record != nullptr) copy.assign(static_cast<const UInt8*>(record), static_cast<const UInt8*>(record) + size);
    CallClient(eventId, copy.empty() ? nullptr : copy.data(), static_cast<UInt32>(copy.size()));
}

void ScriptMMgrIf::AddContent(const Content& content) {
    m_contents.push_back(content);
    // Keeps the counter above the ids added by hand, so that Register does not give one out twice:
    // after adding content 40, the next registered content gets at least 41. Adding a smaller id
    // leaves the counter alone.
    m_nextContentId = std::max(m_nextContentId, content.contentId + 1);
}

// An id without a scripted result succeeds, so a test needs to script just its failures.
MPR::ErrCd ScriptMMgrIf::Result(UInt32 id) const {
    auto found = m_results.find(id);
    return found == m_results.end() ? MPR::ER_OK : found->second;
}

// Appends one entry per call, unused arguments as 0 and a null text as the empty string.
// RegisterMP4Content relies on the newest entry being the last one.
void ScriptMMgrIf::Remember(UInt32 id, UInt32 a0, UInt32 a1, UInt32 a2, UInt32 a3, const char* text) {
    m_requests.push_back({id, {a0, a1, a2, a3}, text != nullptr ? text : ""});
}

// An asynchronous request: refused with its scripted result, or accepted and completed.
MPR::ErrCd ScriptMMgrIf::Command(UInt32 id, UInt32 arg0, const char* text) {
    // Logged before the result is looked up, so refused requests show in m_requests too.
    Remember(id, arg0, 0, 0, 0, text);
    MPR::ErrCd result = Result(id);
    // A refused request raises no event; the caller learns of the failure from the return value
    // alone.
    if (result != MPR::ER_OK) return result;
    auto found = m_completions.find(id);
    if (found != m_completions.end()) {
        // The event goes out before this function returns, so a caller must be ready for its
        // completion before it has seen ER_OK from the request.
        RaiseEvent(id, found->second.data(), static_cast<UInt32>(found->second.size()));
    } else if (id == MprId::kNotifyPullOutMedia) {
        // A pull-out completes without a record unless one was scripted, so its receiver has to
        // accept a null pointer and size 0.
        RaiseEvent(id, nullptr, 0);
    } else {
        // The default completion is a bare ER_OK of sizeof(MPR::ErrCd) bytes. A receiver that
        // reads a larger record, such as media or remain information, needs one set with
        // SetCompletion first.
        MPR::ErrCd ok = MPR::ER_OK;
        RaiseEvent(id, &ok, sizeof ok);
    }
    return MPR::ER_OK;
}

// One of the requests that are answered directly: it is logged and returns its scripted result,
// and no completion event follows.
MPR::ErrCd ScriptMMgrIf::SetContentsManageType(MPR::ManageType type) {
    Remember(kOpSetContentsManageType, type);
    return Result(kOpSetContentsManageType);
}

MPR::ErrCd ScriptMMgrIf::ChangeDevice(MPR::DeviceType type, const char* device, const char* prefix) {
    // Null strings are refused before logging, so such a call leaves no trace in m_requests.
    if (device == nullptr || prefix == nullptr) return MPR::ER_INVALID_PARAM;
    Remember(kOpChangeDevice, type, 0, 0, 0, device);
    MPR::ErrCd result = Result(kOpChangeDevice);
    // The device is switched only on success and keeps its unique id. The log holds the type and
    // the device name, not the prefix.
    if (result == MPR::ER_OK) SetDevice(GetParam().uniqueId, type, device, prefix);
    return result;
}

MPR::ErrCd ScriptMMgrIf::Mount(const char* driveLetter) {
    char text[5] = {};
    // Copies exactly four bytes whatever they hold, so driveLetter must point to at least four
    // readable bytes. The fifth byte of text stays zero and ends the string; a null pointer is
    // logged as empty text.
    if (driveLetter != nullptr) std::memcpy(text, driveLetter, 4);
    return Command(MprId::kMount, 0, text);
}
MPR::ErrCd ScriptMMgrIf::Unmount() { return Command(MprId::kUnmount); }
MPR::ErrCd ScriptMMgrIf::Load() { return Command(MprId::kLoad); }
MPR::ErrCd ScriptMMgrIf::CancelLoad() {
    Remember(kOpCancelLoad);
    return Result(kOpCancelLoad);
}
MPR::ErrCd ScriptMMgrIf::Unload() { return Command(MprId::kUnload); }
MPR::ErrCd ScriptMMgrIf::NotifyPullOutMedia() { return Command(MprId::kNotifyPullOutMedia); }
MPR::ErrCd ScriptMMgrIf::GetRestoreStatus() { return Command(MprId::kGetRestoreStatus); }
MPR::ErrCd ScriptMMgrIf::DisposeRestoreStatus() { return Command(MprId::kDisposeRestoreStatus); }
MPR::ErrCd ScriptMMgrIf::GetFormatTime() { return Command(MprId::kGetFormatTime); }
MPR::ErrCd ScriptMMgrIf::GetMovieRemain() { return Command(MprId::kGetMovieRemain); }
MPR::ErrCd ScriptMMgrIf::GetInhInfo() { return Command(MprId::kGetInhInfo); }
MPR::ErrCd ScriptMMgrIf::GetMovieInhInfo() { return Command(MprId::kGetMovieInhInfo); }
MPR::ErrCd ScriptMMgrIf::GetMediaInfo() { return Command(MprId::kGetMediaInfo); }
MPR::ErrCd ScriptMMgrIf::GetMovieMediaInfo() { return Command(MprId::kGetMovieMediaInfo); }
// The repair type is logged as the first argument, but the completion is looked up by event id
// alone, so different types get the same scripted record.
MPR::ErrCd ScriptMMgrIf::GetRepairInfo(MPR::RepairType type) { return Command(MprId::kGetRepairInfo, type); }
MPR::ErrCd ScriptMMgrIf::CancelGetRepairInfo() {
    Remember(kOpCancelGetRepairInfo);
    return Result(kOpCancelGetRepairInfo);
}
// The answer comes from m_needSalvageReset; a result scripted for this id has no effect here.
UInt8 ScriptMMgrIf::IsNeedSalvageReset() {
    Remember(kOpIsNeedSalvageReset);
    return m_needSalvageReset;
}
MPR::ErrCd ScriptMMgrIf::GetMp4ContentInfo(const char* internalPath) {
    return Command(MprId::kGetMp4ContentInfo, 0, internalPath);
}
MPR::ErrCd ScriptMMgrIf::GetMp4ContentDetailInfo(const char* internalPath) {
    return Command(MprId::kGetMp4ContentDetailInfo, 0, internalPath);
}
MPR::ErrCd ScriptMMgrIf::GetMovieAttributeInfo(const MPR::EntryId& entryId) {
    // Only the content id reaches the log; the entry type and group id are dropped, so a test
    // cannot tell two entries apart by those.
    return Command(MprId::kGetMovieAttributeInfo, entryId.contentId);
}
MPR::ErrCd ScriptMMgrIf::GetAvcHdContentDetailInfo(const MPR::EntryId& entryId) {
    return Command(MprId::kGetAvcHdContentDetailInfo, entryId.contentId);
}
MPR::ErrCd ScriptMMgrIf::SetRecCodecType(MPR::CodecType type) {
    Remember(kOpSetRecCodecType, type);
    return Result(kOpSetRecCodecType);
}
MPR::ErrCd ScriptMMgrIf::SetPbCodecType(MPR::CodecType type) {
    Remember(kOpSetPbCodecType, type);
    return Result(kOpSetPbCodecType);
}

// ---- the AV index in memory ----------------------------------------------------------------

namespace script_mmgr_if {

template <typename T>
void mmgr_clear(T* out) {
    if (out != nullptr) std::memset(out, 0, sizeof *out);
}

// The window [startPos, startPos + maxCount) of a list, written to out; the full count.
UInt32 mmgr_window(const std::vector<UInt32>& all, UInt32 startPos, UInt32 maxCount, UInt32* out) {
    // With 5 entries, startPos 3 and maxCount 4, entries 3 and 4 are written and 5 is returned. A
    // startPos past the end writes nothing. The return value is therefore the size of the list,
    // not the number of entries written, and callers can use it to page.
    UInt32 written = 0;
    for (UInt32 i = startPos; i < all.size() && written < maxCount; ++i) out[written++] = all[i];
    return static_cast<UInt32>(all.size());
}

}  // namespace script_mmgr_if

// Returns the first match, or null. The pointer leads into m_contents and is good only until a
// content is added or removed.
const ScriptMMgrIf::Content* ScriptMMgrIf::FindContent(UInt32 contentId) const {
    for (const Content& content : m_contents) {
        if (content.contentId == contentId) return &content;
    }
    return nullptr;
}

// Gives the matching contents in list order, which fixes the order of the ids the callers return.
// The pointers lead into m_contents, so the result must be used before that list changes.
std::vector<const ScriptMMgrIf::Content*> ScriptMMgrIf::Select(UInt32 grpCategory, UInt32 folderId, UInt32 typeCombi) const {
    std::vector<const Content*> found;
    for (const Content& content : m_contents) {
        // One shared bit is enough: a mask of 9 takes contents of type 1 as well as type 8. A mask
        // of 0 matches nothing, whereas 0 for the category or folder below means no restriction.
        if ((content.typeCombi & typeCombi) == 0) continue;
        if (grpCategory != 0 && content.grpCategory != grpCategory) continue;
        if (folderId != 0 && content.folderId != folderId) continue;
        found.push_back(&content);
    }
    return found;
}

// Common path of the four registrations. The scripted result comes first, then the parameter
// check, then the capacity check, so a scripted failure is returned even for null arguments.
MPR::ErrCd ScriptMMgrIf::Register(UInt32 id, UInt32 typeCombi, const char* path, const MPR::Avi_ContentTimeInfo* time,
                            UInt32* contentId) {
    Remember(id, typeCombi, 0, 0, 0, path);
    MPR::ErrCd result = Result(id);
    if (result != MPR::ER_OK) return result;
    if (path == nullptr || contentId == nullptr) return MPR::ER_INVALID_PARAM;
    // A maxContentCount of 0 means no limit. With a limit of 3, the third content is accepted and
    // the fourth gets ER_AVI_MEDIUM_FULL.
    if (m_contents.size() >= GetParam().maxContentCount && GetParam().maxContentCount != 0) return MPR::ER_AVI_MEDIUM_FULL;
    Content content = {};
    // The id is drawn after the last refusal, so failed registrations leave no gaps in the
    // numbering.
    content.contentId = m_nextContentId++;
    content.entryId = {typeCombi, 0, content.contentId};
    content.typeCombi = typeCombi;
    // Without a time the creation time stays as Content starts it. GetFolderAttribute later
    // reports this field as the folder's time.
    if (time != nullptr) content.attrib.contentCreationTime = time->contentCreationTime;
    content.path = path;
    m_contents.push_back(content);
    *contentId = content.contentId;
    return MPR::ER_OK;
}

// Draws a group id from a counter and stores no group. The group shows up in GetBurstShotGrpCount
// once a content carries the id in its burst shot attributes, for example through
// SetContentsAttributeList.
MPR::ErrCd ScriptMMgrIf::AddBurstShotGrp(const MPR::Avi_ContentTimeInfo*, UInt32* groupId) {
    Remember(MprAviId::kAddBurstShotGrp);
    MPR::ErrCd result = Result(MprAviId::kAddBurstShotGrp);
    if (result == MPR::ER_OK) *groupId = m_nextGroupId++;
    return result;
}

// Logged and answered without touching m_contents: the members keep their burstShotGrpId, and the
// group is still counted afterwards.
MPR::ErrCd ScriptMMgrIf::BreakupBurstShotGrp(UInt32 groupId) {
    Remember(MprAviId::kBreakupBurstShotGrp, groupId);
    return Result(MprAviId::kBreakupBurstShotGrp);
}

MPR::ErrCd ScriptMMgrIf::RegisterDCFContent(const MPR::DCFContentRegistryInfo*, const char* path,
                                      const MPR::Avi_ContentTimeInfo* time, UInt32* contentId) {
    // DCF contents are stored with type 1, the bit that typeCombi masks test in Select. The
    // registry info is neither logged nor stored.
    return Register(MprAviId::kRegisterDCFContent, 1, path, time, contentId);
}

MPR::ErrCd ScriptMMgrIf::RegisterImportDCFContent(const MPR::DCFContentRegistryInfo*, const char* path,
                                            const MPR::Avi_ContentTimeInfo* time, UInt32* contentId) {
    return Register(MprAviId::kRegisterImportDCFContent, 1, path, time, contentId);
}

MPR::ErrCd ScriptMMgrIf::RegisterMP4Content(const MPR::MP4ContentRegistryInfo* info, const char* path,
                                      const MPR::Avi_ContentTimeInfo* time, UInt32* contentId) {
    MPR::ErrCd result = Register(MprAviId::kRegisterMP4Content, 8, path, time, contentId);
    // Register logs its request before it can fail, so back() is this registration's own entry
    // even when it was refused. The definition goes into the second argument, which Register
    // leaves at 0.
    if (info != nullptr) m_requests.back().args[1] = info->definitionInfo;
    return result;
}

MPR::ErrCd ScriptMMgrIf::RegisterImportMP4Content(const MPR::Mp4ContentInfo* info, const char* path, UInt8* registered,
                                            UInt32* contentId) {
    // A local copy gives Register a time to read even when info is null; the creation time is then
    // zero.
    MPR::Avi_ContentTimeInfo time = {};
    if (info != nullptr) time = info->contentTimeInfo;
    MPR::ErrCd result = Register(MprAviId::kRegisterImportMP4Content, 8, path, &time, contentId);
    // The flag mirrors the result: 1 for a stored content, 0 for a scripted refusal, missing
    // arguments or a full index.
    if (registered != nullptr) *registered = result == MPR::ER_OK ? 1 : 0;
    return result;
}

MPR::ErrCd ScriptMMgrIf::SetContentsAttributeList(UInt32 count, const UInt32* ids, const MPR::DscContentAttrib* attribs) {
    Remember(MprAviId::kSetContentsAttributeList, count);
    MPR::ErrCd result = Result(MprAviId::kSetContentsAttributeList);
    if (result != MPR::ER_OK) return result;
    for (UInt32 i = 0; i < count; ++i) {
        for (Content& content : m_contents) {
            // Ids that match no content are passed over and the call still succeeds, unlike
            // GetContentsAttributeList, which returns ER_NO_EXIST for them. If an id is given
            // twice, the later attributes stay.
            if (content.contentId == ids[i]) content.attrib = attribs[i];
        }
    }
    return MPR::ER_OK;
}

MPR::ErrCd ScriptMMgrIf::SetContentGpsRepresentativeInfo(UInt32 contentId, const MPR::GpsCommonInfo*,
                                                   const MPR::GpsInfoWithTime* gps) {
    // The string is built with an explicit length because the datum field has a fixed size and
    // need not end in a zero. The temporary lives until Remember returns, and Remember stores its
    // own copy. The values are logged but not kept with the content.
    Remember(MprAviId::kSetContentGpsRepresentativeInfo, contentId, gps != nullptr ? gps->gpsInfo.bMapDatumValid : 0,
             0, 0, gps != nullptr ? std::string(gps->gpsInfo.mapDatum, MPR::kMapDatumLength).c_str() : nullptr);
    return Result(MprAviId::kSetContentGpsRepresentativeInfo);
}

MPR::ErrCd ScriptMMgrIf::RemoveRegisteredContents(UInt32 count, const UInt32* ids, UInt32* burstShotGrpIds) {
    Remember(MprAviId::kRemoveRegisteredContents, count);
    MPR::ErrCd result = Result(MprAviId::kRemoveRegisteredContents);
    if (result != MPR::ER_OK) return result;
    for (UInt32 i = 0; i < count; ++i) {
        // The output has one entry per id. If content 5 is in group 2 and id 9 is unknown, ids {5,
        // 9} give {2, 0} and ER_OK. A 0 thus stands for an unknown id as well as for a content
        // outside a burst group.
        burstShotGrpIds[i] = 0;
        for (size_t k = 0; k < m_contents.size(); ++k) {
            if (m_contents[k].contentId != ids[i]) continue;
            // The group id has to be read before the erase, which moves the following contents
            // down over this one. The loop then ends, as it has nothing more to look for.
            burstShotGrpIds[i] = m_contents[k].attrib.burstShotInfo.burstShotGrpId;
            m_contents.erase(m_contents.begin() + static_cast<long>(k));
            break;
        }
    }
    return MPR::ER_OK;
}

MPR::ErrCd ScriptMMgrIf::FlushAVIndexFile(UInt8* done) {
    Remember(MprAviId::kFlushAVIndexFile);
    MPR::ErrCd result = Result(MprAviId::kFlushAVIndexFile);
    // done is written only on success; after a scripted failure it keeps the caller's value.
    if (result == MPR::ER_OK) *done = 1;
    return result;
}

MPR::ErrCd ScriptMMgrIf::GetDateCount(UInt32 typeCombi, UInt8 filtering, UInt32 startDate, UInt32 endDate,
                                UInt32* count) {
    // The null dates pointer asks for the count alone and also selects the id under which the
    // request is logged and scripted.
    return GetDateCountAndId(typeCombi, filtering, startDate, endDate, 0, count, nullptr);
}

MPR::ErrCd ScriptMMgrIf::GetDateCountAndId(UInt32 typeCombi, UInt8, UInt32 startDate, UInt32 endDate, UInt32 maxCount,
                                     UInt32* count, UInt32* dates) {
    // The two forms have separate ids, so a test can fail the counting call and let the listing
    // call through, or the reverse.
    UInt32 id = dates == nullptr ? MprAviId::kGetDateCount : MprAviId::kGetDateCountAndId;
    Remember(id, typeCombi, startDate, endDate);
    MPR::ErrCd result = Result(id);
    if (result != MPR::ER_OK) return result;
    std::vector<UInt32> all;
    for (const Content* content : Select(0, 0, typeCombi)) {
        // Both bounds are inclusive and an endDate of 0 leaves the range open. Dates 3, 5, 5 and 8
        // with startDate 4 and endDate 0 give the list 5, 8 and a count of 2.
        if (content->date < startDate || (endDate != 0 && content->date > endDate)) continue;
        bool seen = false;
        // Keeps each date once, in the order in which the contents first show it; the list is not
        // sorted.
        for (UInt32 date : all) seen = seen || date == content->date;
        if (!seen) all.push_back(content->date);
    }
    *count = dates != nullptr ? script_mmgr_if::mmgr_window(all, 0, maxCount, dates) : static_cast<UInt32>(all.size());
    return MPR::ER_OK;
}

MPR::ErrCd ScriptMMgrIf::GetGrpCategoryCount(UInt32 grpCategory, UInt8 filtering, UInt32* count) {
    return GetGrpCategoryCountAndId(grpCategory, filtering, 0, 0, count, nullptr);
}

MPR::ErrCd ScriptMMgrIf::GetGrpCategoryCountAndId(UInt32 grpCategory, UInt8, UInt32 startPos, UInt32 maxCount,
                                            UInt32* count, UInt32* folderIds) {
    UInt32 id = folderIds == nullptr ? MprAviId::kGetGrpCategoryCount : MprAviId::kGetGrpCategoryCountAndId;
    Remember(id, grpCategory);
    MPR::ErrCd result = Result(id);
    if (result != MPR::ER_OK) return result;
    std::vector<UInt32> all;
    // The full mask lets through contents with at least one type bit set. Folder id 0 is collected
    // like other values here, although as an argument to Select it means no restriction.
    for (const Content* content : Select(grpCategory, 0, 0xFFFFFFFF)) {
        bool seen = false;
        for (UInt32 folder : all) seen = seen || folder == content->folderId;
        if (!seen) all.push_back(content->folderId);
    }
    *count = folderIds != nullptr ? script_mmgr_if::mmgr_window(all, startPos, maxCount, folderIds) : static_cast<UInt32>(all.size());
    return MPR::ER_OK;
}

MPR::ErrCd ScriptMMgrIf::GetContentsCountByType(UInt32 typeCombi, UInt32* count) {
    Remember(MprAviId::kGetContentsCountByType, typeCombi);
    MPR::ErrCd result = Result(MprAviId::kGetContentsCountByType);
    if (result == MPR::ER_OK) *count = static_cast<UInt32>(Select(0, 0, typeCombi).size());
    return result;
}

MPR::ErrCd ScriptMMgrIf::GetFolderAttribute(UInt32 grpCategory, UInt32 folderId, MPR::DscFolderAttrib* attrib) {
    Remember(MprAviId::kGetFolderAttribute, grpCategory, folderId);
    MPR::ErrCd result = Result(MprAviId::kGetFolderAttribute);
    if (result != MPR::ER_OK) return result;
    std::vector<const Content*> found = Select(grpCategory, folderId, 0xFFFFFFFF);
    // Folders exist only through their contents, so one without contents is reported as missing.
    // The time returned is that of the first content in list order, not the earliest; the other
    // attribute fields are left as the caller had them.
    if (found.empty()) return MPR::ER_NO_EXIST;
    attrib->folderTime = found.front()->attrib.contentCreationTime;
    return MPR::ER_OK;
}

MPR::ErrCd ScriptMMgrIf::GetContentExistBitmap(UInt32 typeCombi, UInt32 folderId, UInt32 tableSize, UInt8* table) {
    Remember(MprAviId::kGetContentExistBitmap, typeCombi, folderId, tableSize);
    MPR::ErrCd result = Result(MprAviId::kGetContentExistBitmap);
    if (result != MPR::ER_OK) return result;
    // Clears the whole table first, since the loop only sets bits and the caller's buffer may hold
    // old data.
    std::memset(table, 0, tableSize);
    for (const Content* content : Select(0, folderId, typeCombi)) {
        // The DCF number is the bit position, lowest bit first: number 10 sets bit 2 of byte 1,
        // adding the value 4. A table of 2 bytes covers numbers 0 to 15, and larger ones are left
        // out. With folderId 0, equal numbers from different folders fall on the same bit.
        UInt32 bit = content->attrib.dcfNumberInfo.dcfNumber;
        if (bit / 8 < tableSize) table[bit / 8] = static_cast<UInt8>(table[bit / 8] | (1u << (bit % 8)));
    }
    return MPR::ER_OK;
}

MPR::ErrCd ScriptMMgrIf::GetBurstShotGrpCount(UInt32* count) { return GetBurstShotGrpCountAndId(0, 0, count, nullptr); }

MPR::ErrCd ScriptMMgrIf::GetBurstShotGrpCountAndId(UInt32 startPos, UInt32 maxCount, UInt32* count, UInt32* ids) {
    UInt32 id = ids == nullptr ? MprAviId::kGetBurstShotGrpCount : MprAviId::kGetBurstShotGrpCountAndId;
    Remember(id);
    MPR::ErrCd result = Result(id);
    if (result != MPR::ER_OK) return result;
    std::vector<UInt32> all;
    for (const Content& content : m_contents) {
        UInt32 group = content.attrib.burstShotInfo.burstShotGrpId;
        // Group 0 means no burst shot, so it starts as already seen and does not enter the list.
        bool seen = group == 0;
        for (UInt32 known : all) seen = seen || known == group;
        if (!seen) all.push_back(group);
    }
    *count = ids != nullptr ? script_mmgr_if::mmgr_window(all, startPos, maxCount, ids) : static_cast<UInt32>(all.size());
    return MPR::ER_OK;
}

MPR::ErrCd ScriptMMgrIf::GetContentsCount(UInt32 grpCategory, UInt32 folderId, UInt32 typeCombi, UInt8 filtering,
                                    UInt32* count) {
    return GetContentsCountAndId(grpCategory, folderId, typeCombi, filtering, 0, 0, count, nullptr);
}

MPR::ErrCd ScriptMMgrIf::GetContentsCountAndId(UInt32 grpCategory, UInt32 folderId, UInt32 typeCombi, UInt8 filtering,
                                         UInt32 startPos, UInt32 maxCount, UInt32* count, UInt32* ids) {
    UInt32 id = ids == nullptr ? MprAviId::kGetContentsCount : MprAviId::kGetContentsCountAndId;
    // The window is not logged: startPos and maxCount are missing from the entry, as the four
    // argument places are taken.
    Remember(id, grpCategory, folderId, typeCombi, filtering);
    MPR::ErrCd result = Result(id);
    if (result != MPR::ER_OK) return result;
    std::vector<UInt32> all;
    for (const Content* content : Select(grpCategory, folderId, typeCombi)) {
        // Filtering comes before the window, so startPos counts visible contents. If group 2 holds
        // 4 as representative and 5 and 6 beside it, filtering lists 4 alone. A group without a
        // representative disappears entirely.
        if (filtering != 0 && content->attrib.burstShotInfo.burstShotGrpId != 0 &&
            content->attrib.burstShotInfo.isRepresentative == 0) {
            continue;  // a burst shot's other members hide behind its representative
        }
        all.push_back(content->contentId);
    }
    *count = ids != nullptr ? script_mmgr_if::mmgr_window(all, startPos, maxCount, ids) : static_cast<UInt32>(all.size());
    return MPR::ER_OK;
}

MPR::ErrCd ScriptMMgrIf::GetContentsAttributeList(UInt32 count, const UInt32* ids, MPR::DscContentAttrib* attribs) {
    Remember(MprAviId::kGetContentsAttributeList, count);
    MPR::ErrCd result = Result(MprAviId::kGetContentsAttributeList);
    if (result != MPR::ER_OK) return result;
    for (UInt32 i = 0; i < count; ++i) {
        const Content* content = FindContent(ids[i]);
        // Stops at the first unknown id. The attributes before it have been written by then, so on
        // ER_NO_EXIST the output is partly filled.
        if (content == nullptr) return MPR::ER_NO_EXIST;
        attribs[i] = content->attrib;
    }
    return MPR::ER_OK;
}

MPR::ErrCd ScriptMMgrIf::GetContentGpsRepresentativeInfo(UInt32 contentId, UInt8* exists, MPR::GpsCommonInfo*,
                                                   MPR::GpsInfoWithTime*) {
    Remember(MprAviId::kGetContentGpsRepresentativeInfo, contentId);
    MPR::ErrCd result = Result(MprAviId::kGetContentGpsRepresentativeInfo);
    // Success reports that the content has no GPS data, even after
    // SetContentGpsRepresentativeInfo. The two record outputs are not written, and an unknown
    // content id is not refused.
    if (result == MPR::ER_OK) *exists = 0;
    return result;
}

MPR::ErrCd ScriptMMgrIf::GetContentThumbnailData(UInt32 contentId, UInt32, UInt8*, UInt8* exists, UInt32* picSize,
                                           UInt32* width, UInt32* height) {
    Remember(MprAviId::kGetContentThumbnailData, contentId);
    MPR::ErrCd result = Result(MprAviId::kGetContentThumbnailData);
    if (result != MPR::ER_OK) return result;
    // The content must exist, but the answer for it is no thumbnail: the flag and the sizes become
    // 0 and the picture buffer is not written.
    if (FindContent(contentId) == nullptr) return MPR::ER_NO_EXIST;
    *exists = 0;
    *picSize = 0;
    *width = 0;
    *height = 0;
    return MPR::ER_OK;
}

MPR::ErrCd ScriptMMgrIf::GetContentIdFromDcfNumber(UInt32 typeCombi, UInt32 dcfNumber, UInt32* contentId) {
    Remember(MprAviId::kGetContentIdFromDcfNumber, typeCombi, dcfNumber);
    MPR::ErrCd result = Result(MprAviId::kGetContentIdFromDcfNumber);
    if (result != MPR::ER_OK) return result;
    // The first content in list order wins when several folders use the same number; a narrower
    // type mask is the one way to choose between types.
    for (const Content* content : Select(0, 0, typeCombi)) {
        if (content->attrib.dcfNumberInfo.dcfNumber == dcfNumber) {
            *contentId = content->contentId;
            return MPR::ER_OK;
        }
    }
    return MPR::ER_NO_EXIST;
}

MPR::ErrCd ScriptMMgrIf::GetDcfNumberFromContentId(UInt32 count, const UInt32* ids, MPR::DcfNumberInfo* numbers) {
    Remember(MprAviId::kGetDcfNumberFromContentId, count);
    MPR::ErrCd result = Result(MprAviId::kGetDcfNumberFromContentId);
    if (result != MPR::ER_OK) return result;
    for (UInt32 i = 0; i < count; ++i) {
        const Content* content = FindContent(ids[i]);
        // As with the attribute list, the numbers before the unknown id have already been written.
        if (content == nullptr) return MPR::ER_NO_EXIST;
        numbers[i] = content->attrib.dcfNumberInfo;
    }
    return MPR::ER_OK;
}

MPR::ErrCd ScriptMMgrIf::GetContentIdFromEntryId(UInt32 count, const MPR::EntryId* entryIds, UInt32* ids) {
    Remember(MprAviId::kGetContentIdFromEntryId, count);
    MPR::ErrCd result = Result(MprAviId::kGetContentIdFromEntryId);
    if (result != MPR::ER_OK) return result;
    for (UInt32 i = 0; i < count; ++i) {
        bool found = false;
        for (const Content& content : m_contents) {
            // Type, group and content id must all agree. The type is compared for equality, not as
            // a mask, so an entry of type 9 does not find a content of type 1.
            if (content.entryId.entryType == entryIds[i].entryType && content.entryId.groupId == entryIds[i].groupId &&
                content.entryId.contentId == entryIds[i].contentId) {
                ids[i] = content.contentId;
                found = true;
                break;
            }
        }
        if (!found) return MPR::ER_NO_EXIST;
    }
    return MPR::ER_OK;
}

MPR::ErrCd ScriptMMgrIf::GetEntryIdFromContentId(UInt32 count, const UInt32* ids, MPR::EntryId* entryIds) {
    Remember(MprAviId::kGetEntryIdFromContentId, count);
    MPR::ErrCd result = Result(MprAviId::kGetEntryIdFromContentId);
    if (result != MPR::ER_OK) return result;
    for (UInt32 i = 0; i < count; ++i) {
        const Content* content = FindContent(ids[i]);
        if (content == nullptr) return MPR::ER_NO_EXIST;
        // The reverse of GetContentIdFromEntryId: an entry id returned here leads back to the same
        // content as long as no earlier content has an equal one.
        entryIds[i] = content->entryId;
    }
    return MPR::ER_OK;
}

MPR::ErrCd ScriptMMgrIf::GetBurstShotGrpContentsCount(UInt32 groupId, UInt32* count) {
    return GetBurstShotGrpContentsCountAndId(groupId, 0, 0, count, nullptr);
}

MPR::ErrCd ScriptMMgrIf::GetBurstShotGrpContentsCountAndId(UInt32 groupId, UInt32 startPos, UInt32 maxCount, UInt32* count,
                                                     UInt32* ids) {
    UInt32 id = ids == nullptr ? MprAviId::kGetBurstShotGrpContentsCount : MprAviId::kGetBurstShotGrpContentsCountAndId;
    Remember(id, groupId);
    MPR::ErrCd result = Result(id);
    if (result != MPR::ER_OK) return result;
    std::vector<UInt32> all;
    for (const Content& content : m_contents) {
        // An unknown group gives a count of 0 with ER_OK. Group 0 is not refused and gives the
        // contents that belong to no burst shot.
        if (content.attrib.burstShotInfo.burstShotGrpId == groupId) all.push_back(content.contentId);
    }
    *count = ids != nullptr ? script_mmgr_if::mmgr_window(all, startPos, maxCount, ids) : static_cast<UInt32>(all.size());
    return MPR::ER_OK;
}

MPR::ErrCd ScriptMMgrIf::GetAVIndexStatus(UInt32* status) {
    Remember(MprAviId::kGetAVIndexStatus);
    MPR::ErrCd result = Result(MprAviId::kGetAVIndexStatus);
    // The status is the value held in m_aviStatus; it is not worked out from the contents or from
    // earlier scripted failures.
    if (result == MPR::ER_OK) *status = m_aviStatus;
    return result;
}
