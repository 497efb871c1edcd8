// The editor's attribute queries of one content at a position: an M2PS movie's record (and
// its member files' records from a member on), a still's record, and what the play-thumbnail
// query reads of any content (its name, mark number, times, stream values, protection,
// duration, thumbnail and consistency).
#include <cstring>

#include "avindex/agent/avi_editor.h"
#include "avindex/sdk/avi_sdk.h"

namespace {

enum : uint32_t {
    kAttrM2psContent = 160,
    kAttrDcfContent = 161,
    kAttrM2psList = 162,
    kAttrStreamKinds = 191,
    kAttrM2ps = 192,
    kAttrDcfName = 193,
    kAttrPlayContent = 212,
};
constexpr uint32_t kAttrStill = 0;
constexpr uint32_t kAttrM2psCategory = 1;
constexpr uint32_t kAttrStateAbsent = 2;
constexpr uint32_t kAttrItemNothingDelivered = 14;
constexpr uint32_t kAttrAspectUnknown = 3;
constexpr uint8_t kAttrClipType = 0x12;
// The stream values without a profile: audio type not known, no second type, neither flag,
// scan code 2, frame-rate code 6, no bit rate.
constexpr uint32_t kAttrStreamDefaults[9] = {8, 0, 0, 0, 2, 6, 0, 0, 0};
constexpr uint32_t kAttrFilesOneFile = 0;
constexpr uint32_t kAttrFilesMembers = 1;
constexpr uint32_t kAttrFilesClip = 2;

uint32_t attr_enter(avi_AVIndexEditor* editor, uint32_t function) {
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, function, __LINE__);
    avi_edit_Trace(editor, function);
    return 0;
}

uint32_t attr_open(avi_AVIndexEditor* editor) {
    return avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0);
}

void attr_name(const avi_ContentFileName& file, avi_NameRecord* name) {
    name->rootKind = file.rootCode;
    std::memcpy(name->relativeName, file.relName, sizeof name->relativeName);
}

void attr_profile_words(const avi_ContentInfo& info, uint32_t words[4]) {
    words[0] = info.profileValid;
    words[1] = info.width;
    words[2] = info.height;
    words[3] = info.aspect;
}

// The file check of a content (of its member files for one that has them): its state, its
// read-only flag and its size on the medium.
uint32_t attr_check(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t* state, uint8_t* readOnly,
                    uint64_t* size) {
    uint8_t flag = 0;
    uint64_t bytes = 0;
    uint32_t judged = kAttrStateAbsent;
    const uint32_t r = avi_edit_JudgeContentTree(editor, 0, content, &judged, &flag, &bytes, nullptr);
    if (r != 0) return r;
    if (state != nullptr) *state = judged;
    if (readOnly != nullptr) *readOnly = flag;
    if (size != nullptr) *size = bytes;
    return 0;
}

}  // namespace

uint32_t avi_edit_GetM2psAttribute(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint8_t* hasMembers,
                                   uint32_t* memberCount, avi_NameRecord* name, avi_M2psAttributeRecord* attribute) {
    constexpr uint32_t fn = kAttrM2ps;
    uint32_t r = attr_enter(editor, fn);
    if (r != 0) return r;
    if (hasMembers == nullptr || memberCount == nullptr || name == nullptr || attribute == nullptr)
        return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    *attribute = avi_M2psAttributeRecord{};
    avi_ContentFileName file{};
    avi_ContentInfo info{};
    if ((r = avi_edit_GetContentInfo(editor, content, hasMembers, memberCount, &file, &info)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    attr_name(file, name);
    attribute->created = info.creationDate;
    attribute->modified = info.modificationDate;
    attribute->stampA = info.fileDate1;
    attribute->stampB = info.fileDate2;
    attribute->size = info.dataSize;
    attribute->duration = info.durationMs;
    attribute->profileWords[3] = kAttrAspectUnknown;
    attribute->scanFlag = 0;
    attribute->videoFlagKind = kAttrStreamDefaults[4];
    uint16_t profile = 0;
    if ((r = avi_sdk_GetContentProfileIndex(editor->head.owner, content, &profile)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    if (profile == 0) return 0;
    attr_profile_words(info, attribute->profileWords);
    attribute->timeBaseWords[0] = info.frameDurationValid;
    attribute->timeBaseWords[1] = info.frameDuration;
    uint32_t audio = 0, second = 0, frameRate = 0, rateCode = 0, bitRate = 0;
    uint8_t found = 0;
    if ((r = avi_edit_GetProfileAttributes(editor, kAttrM2psCategory, profile, &audio, &second,
                                           &attribute->videoPresent, &attribute->scanFlag, &attribute->videoFlagKind,
                                           &frameRate, &found, &rateCode, &bitRate)) != 0)
        return avi_edit_Fail(editor, kAttrStreamKinds, r, __LINE__);
    return 0;
}

uint32_t avi_edit_GetM2psContentAttribute(avi_AVIndexEditor* editor, uint32_t listKind,
                                          const avi_ContentPosition* position, uint8_t checkFlag, avi_NameRecord* name,
                                          avi_M2psAttributeRecord* attribute, uint8_t* hasMembers,
                                          uint32_t* memberCount, uint32_t* state, uint8_t* readOnly) {
    constexpr uint32_t fn = kAttrM2psContent;
    uint32_t r = attr_enter(editor, fn);
    if (r != 0) return r;
    if (name != nullptr) *name = avi_NameRecord{};
    if (attribute != nullptr) *attribute = avi_M2psAttributeRecord{};
    if (hasMembers != nullptr) *hasMembers = 0;
    if (memberCount != nullptr) *memberCount = 0;
    if (state != nullptr) *state = kAttrStateAbsent;
    if (readOnly != nullptr) *readOnly = 0;
    if ((r = avi_edit_CheckState(editor, fn)) != 0) return r;
    if (listKind > 1 || position == nullptr || name == nullptr || attribute == nullptr || hasMembers == nullptr ||
        memberCount == nullptr || (checkFlag != 0 && (state == nullptr || readOnly == nullptr)))
        return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    if ((r = attr_open(editor)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    qmf_AviEntryId content = 0;
    uint32_t contents = 0;
    if ((r = avi_edit_GetContentAt(editor, kAttrM2psCategory, listKind, position, &content, &contents)) != 0) return r;
    if ((r = avi_edit_GetM2psAttribute(editor, content, hasMembers, memberCount, name, attribute)) != 0) return r;
    return checkFlag != 0 ? attr_check(editor, content, state, readOnly, nullptr) : 0;
}

uint32_t avi_edit_GetM2psAttributeList(avi_AVIndexEditor* editor, uint32_t listKind,
                                       const avi_ContentPosition* position, uint32_t startMember, uint32_t maximum,
                                       avi_NameRecord* names, avi_M2psAttributeRecord* attributes,
                                       uint32_t* delivered, uint32_t* memberCount) {
    constexpr uint32_t fn = kAttrM2psList;
    uint32_t r = attr_enter(editor, fn);
    if (r != 0) return r;
    if (delivered != nullptr) *delivered = 0;
    if (memberCount != nullptr) *memberCount = 0;
    if ((r = avi_edit_CheckState(editor, fn)) != 0) return r;
    if (listKind > 1 || position == nullptr || delivered == nullptr || memberCount == nullptr || startMember == 0 ||
        (maximum != 0 && (names == nullptr || attributes == nullptr)))
        return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    if ((r = attr_open(editor)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    CS_AviAcsr* owner = editor->head.owner;
    qmf_AviEntryId content = 0;
    uint32_t contents = 0, members = 0;
    if ((r = avi_edit_GetContentAt(editor, kAttrM2psCategory, listKind, position, &content, &contents)) != 0) return r;
    if ((r = avi_sdk_GetChildEntryCount(owner, content, &members)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    *memberCount = members;
    // member m is child m - 1; the walk stops at the last member or when the arrays are full
    for (uint32_t m = startMember; *delivered < maximum && m <= members; ++m) {
        qmf_AviEntryId member = 0;
        if ((r = avi_sdk_GetChildEntryList(owner, content, m - 1, 1, &member)) != 0)
            return avi_edit_Fail(editor, fn, r, __LINE__);
        uint8_t itsMembers = 0;
        uint32_t itsCount = 0;
        if ((r = avi_edit_GetM2psAttribute(editor, member, &itsMembers, &itsCount, &names[*delivered],
                                           &attributes[*delivered])) != 0)
            return r;
        ++*delivered;
    }
    if (*delivered == 0) {
        avi_edit_Param(editor, kAttrItemNothingDelivered, startMember);
        return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    }
    return 0;
}

uint32_t avi_edit_GetDcfContentAttribute(avi_AVIndexEditor* editor, uint32_t listKind,
                                         const avi_ContentPosition* position, uint8_t checkFlag, avi_NameRecord* name,
                                         avi_DcfAttributeRecord* attribute, uint32_t* state, uint8_t* readOnly) {
    constexpr uint32_t fn = kAttrDcfContent;
    uint32_t r = attr_enter(editor, fn);
    if (r != 0) return r;
    if (name != nullptr) *name = avi_NameRecord{};
    if (attribute != nullptr) *attribute = avi_DcfAttributeRecord{};
    if (state != nullptr) *state = kAttrStateAbsent;
    if (readOnly != nullptr) *readOnly = 0;
    if ((r = avi_edit_CheckState(editor, fn)) != 0) return r;
    if (listKind > 1 || position == nullptr || name == nullptr || attribute == nullptr ||
        (checkFlag != 0 && (state == nullptr || readOnly == nullptr)))
        return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    if ((r = attr_open(editor)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    qmf_AviEntryId content = 0;
    uint32_t contents = 0;
    if ((r = avi_edit_GetContentAt(editor, kAttrStill, listKind, position, &content, &contents)) != 0) return r;
    avi_edit_Trace(editor, kAttrDcfName);
    uint8_t hasMembers = 0;
    uint32_t members = 0;
    avi_ContentFileName file{};
    avi_ContentInfo info{};
    if ((r = avi_edit_GetContentInfo(editor, content, &hasMembers, &members, &file, &info)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    attr_name(file, name);
    attribute->created = info.creationDate;
    attribute->modified = info.modificationDate;
    attribute->stampA = info.fileDate1;
    attribute->stampB = info.fileDate2;
    attribute->size = info.dataSize;
    uint16_t profile = 0;
    if ((r = avi_sdk_GetContentProfileIndex(editor->head.owner, content, &profile)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    if (profile != 0) attr_profile_words(info, attribute->profileWords);
    return checkFlag != 0 ? attr_check(editor, content, state, readOnly, &attribute->sizeOnMedium) : 0;
}

uint32_t avi_edit_GetAvchdContentAttribute(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind,
                                           const avi_ContentPosition* position, const char* nameFilter,
                                           uint8_t* found, avi_NameRecord* name, avi_AvchdAttributeRecord* attribute) {
    constexpr uint32_t fn = kAttrPlayContent;
    uint32_t r = attr_enter(editor, fn);
    if (r != 0) return r;
    if (found != nullptr) *found = 0;
    if (name != nullptr) *name = avi_NameRecord{};
    if (attribute != nullptr) *attribute = avi_AvchdAttributeRecord{};
    if ((r = avi_edit_CheckState(editor, fn)) != 0) return r;
    if (position == nullptr || found == nullptr || name == nullptr || attribute == nullptr)
        return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    const bool playListCategory = avi_edit_IsPlayListKind(category) != 0;
    if ((listKind == 1 && !playListCategory) || (listKind == 0 && category > 5) || listKind > 1)
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    CS_AviAcsr* owner = editor->head.owner;
    if ((r = attr_open(editor)) != 0 ||
        (r = avi_man_OpenThumPictFile(owner, editor->head.pAviFileMan, 0)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    qmf_AviEntryId content = 0;
    uint32_t contents = 0;
    if ((r = avi_edit_GetContentAt(editor, category, listKind, position, &content, &contents)) != 0) return r;
    uint8_t type = 0;
    if ((r = avi_sdk_GetEntryType(owner, content, &type)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    const bool clip = type == kAttrClipType;
    uint8_t hasMembers = 0;
    uint32_t members = 0;
    avi_ContentFileName file{};
    avi_ContentInfo info{};
    if ((r = avi_edit_GetContentInfo(editor, content, &hasMembers, &members, &file, &info)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    if (clip) {
        if ((r = avi_edit_GetMarkNumber(editor, content, &attribute->markNumber, nullptr)) != 0) return r;
        attribute->fileKind = kAttrFilesClip;
    } else {
        // a content of member files is named by its first member
        if (members != 0) {
            qmf_AviEntryId first = 0;
            if ((r = avi_sdk_GetChildEntryList(owner, content, 0, 1, &first)) != 0 ||
                (r = avi_edit_GetContentFileName(editor, first, &file)) != 0)
                return avi_edit_Fail(editor, fn, r, __LINE__);
        }
        attr_name(file, name);
        attribute->fileKind = members != 0 ? kAttrFilesMembers : kAttrFilesOneFile;
    }
    attribute->size = info.dataSize;
    attribute->created = info.creationDate;
    attribute->modified = info.modificationDate;
    attribute->stampA = info.fileDate1;
    attribute->stampB = info.fileDate2;
    *found = 1;
    // no filter matches every content; a filter matches the relative name it equals
    attribute->filterMatch =
        nameFilter == nullptr || nameFilter[0] == '\0' ||
                std::strncmp(nameFilter, name->relativeName, sizeof name->relativeName) == 0
            ? 1
            : 0;
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    attribute->thumbnailWidth = spec->thumbnail.width;
    attribute->thumbnailHeight = spec->thumbnail.height;
    std::memcpy(attribute->stream, kAttrStreamDefaults, sizeof kAttrStreamDefaults);
    uint16_t profile = 0;
    if ((r = avi_sdk_GetContentProfileIndex(owner, content, &profile)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    uint32_t* s = attribute->stream;
    s[12] = kAttrAspectUnknown;
    if (profile != 0) attr_profile_words(info, &s[9]);
    if (profile != 0 && playListCategory) {
        uint8_t picture = 0, second = 0, rateFound = 0;
        if ((r = avi_edit_GetProfileAttributes(editor, category, profile, &s[0], &s[1], &picture, &second, &s[4],
                                               &s[5], &rateFound, &s[7], &s[8])) != 0)
            return avi_edit_Fail(editor, fn, r, __LINE__);
        s[2] = picture;
        s[3] = second;
        s[6] = rateFound;
    }
    // the thumbnail: the content's filled slots of the thumbnail picture file
    uint32_t slots = 0;
    if ((r = avi_sdk_GetEntryFilledBlockCount(owner, content, &slots)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    attribute->hasThumbnail = slots != 0 ? 1 : 0;
    attribute->thumbnailInIndex = attribute->hasThumbnail;
    if (playListCategory) attribute->duration = info.durationMs;
    // an AVCHD clip has no file of its own to judge or protect
    if (!clip) {
        uint8_t readOnly = 0;
        if ((r = attr_check(editor, content, &attribute->consistency, &readOnly, nullptr)) != 0) return r;
        attribute->protection = readOnly;
    }
    return 0;
}
