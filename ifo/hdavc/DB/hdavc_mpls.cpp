/*
 * Builds, edits, reads and writes one playlist: a header, an application block, a list of play
 * items with their streams, a table of marks and optional extension data. A mark and its extension
 * entry are joined only by having the same index, and a mark names its play item by number, so
 * edits to items or marks must update the linked tables in step. Reading and writing share one
 * pass that finds sections through start addresses computed from block sizes; the extension body
 * is transferred afterwards. The construction result guards the blocks, which exist only when it
 * is zero.
 */
#include "ifo/hdavc/DB/hdavc_mpls.h"

#include <cstring>
#include <new>

#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_ver.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"

using namespace hdavc_db;

namespace hdavc_mpls {
// Source name handed to the logging macro along with a status.
constexpr const char* kMplsSource = "./DB/hdAvcIfo_Mpls";
constexpr char kMplsTypeIndicator[4] = {'M', 'P', 'L', 'S'};
// AddSTNEntry returns this when the table for the stream's kind already holds as many entries as
// the limits allow.
constexpr UInt32 kStreamsFull = 0xa0510019;
constexpr UInt32 kMarkOutsideItem = 0xa051001b;
// CheckRangeMarks returns this when a mark inside a range to be deleted carries the write-protect
// flag.
constexpr UInt32 kWriteProtectedRange = 0xa0620003;
constexpr UInt32 kShortSeamlessItem = 134999;  // ticks: a seamless item this short cannot be continued
}  // namespace hdavc_mpls

using namespace hdavc_mpls;

// Two limits arrive as the capacity minus 2, so a playItemsMinus2 of 998 gives room for 1,000
// items. The mark table and the extension data get the same mark capacity because they hold
// matching entries. Allocation does not throw; the outcome is kept in m_constructError for the
// other methods to test.
hdAvcIfo_Mpls::hdAvcIfo_Mpls(hdAvcIfo_File* file, const char* name, hdAvcIfo_Ver* ver, UInt32 deviceKind,
                             const PlayListLimits& limits)
    : mp_ver(ver), m_deviceKind(deviceKind), m_limits(limits) {
    hdAvcIfo_PlayItemSTN::Capacities streams{limits.video, limits.audio, limits.pg, limits.ig};
    UInt32 marks = limits.marksMinus2 + 2;
    mp_playList.reset(new (std::nothrow) hdAvcIfo_PlayList(file, limits.playItemsMinus2 + 2, streams, limits.subPaths));
    mp_marks.reset(new (std::nothrow) hdAvcIfo_PlayListMark(file, marks));
    mp_extData.reset(new (std::nothrow) hdAvcIfo_PlayListExtData(file, ver, marks));
    mp_status.reset(new (std::nothrow) hdAvcIfo_Status(hdAvcIfo_Status::kInitial));
    // The null tests come first, so GetInitResult is called only on blocks that were allocated.
    // Lack of memory is reported ahead of a null file or version.
    if (!mp_playList || !mp_marks || !mp_extData || !mp_status || mp_playList->GetInitResult() != 0 ||
        mp_marks->GetInitResult() != 0 || mp_extData->GetInitResult() != 0)
        m_constructError = kNoMemory;
    else if (file == nullptr || ver == nullptr)
        m_constructError = kBadArgument;
    // Construction is all or nothing: after a failure no block is left, so a method must look at
    // m_constructError before it follows one of these pointers.
    if (m_constructError != 0) {
        mp_playList.reset();
        mp_marks.reset();
        mp_extData.reset();
        mp_status.reset();
        return;
    }
    // Set only on success, and before Initialize, which needs the version object and the blocks in
    // place.
    mp_file = file;
    Initialize(name);
}

// Returns the object to an empty playlist and can be called again later. After a failed
// construction it does nothing. A null name leaves the present name as it was.
void hdAvcIfo_Mpls::Initialize(const char* name) {
    if (m_constructError != 0) return;
    std::memcpy(m_typeIndicator, kMplsTypeIndicator, 4);
    std::memcpy(m_version, mp_ver->GetVersion(hdAvcIfo_Ver::kPlayList), 4);
    std::memset(m_headerReserved, 0, sizeof m_headerReserved);
    // Bytes that follow the length field in this block: 1 reserved, 1 type, 2 count, 8 mask and 2
    // flags make 14.
    m_appInfoLength = 14;
    m_appInfoReserved = 0;
    m_playbackType = 1;
    m_playbackCount = 0;
    // The flags are held one per byte by callers and packed into the 8-byte mask that goes to the
    // file; all zeros here gives the mask with no flag set.
    UInt8 clear[hdAvcIfo_UO::kFlagCount] = {};
    hdAvcIfo_UO::PackUOMask(clear, m_uoMask);
    m_appFlags[0] = m_appFlags[1] = 0;
    mp_playList->Initialize();
    mp_marks->Reset();
    mp_extData->Reset();
    // The addresses are taken after the blocks are reset because the second and third depend on
    // the block sizes.
    m_startAddress[0] = kPlayListStart;
    m_startAddress[1] = GetPlayListMarkStartAddress();
    m_startAddress[2] = GetExtensionDataStartAddress();
    mp_status->SetStatus(hdAvcIfo_Status::kInitial);
    if (name != nullptr) SetName(name);
}

// Changes the handle that this class itself uses for the header, the application block, the
// padding and the flush.
UInt32 hdAvcIfo_Mpls::SetFile(hdAvcIfo_File* file) {
    if (file == nullptr) return kBadArgument;
    if (m_constructError != 0) return m_constructError;
    mp_file = file;
    // The blocks keep the file they were built with; a set binds each playlist to its own.
    return 0;
}

// Copies exactly five characters, so the source needs no terminator but must have five readable
// bytes. The sixth byte is the terminator of the held copy.
UInt32 hdAvcIfo_Mpls::SetName(const char* name) {
    if (name == nullptr) return kBadArgument;
    std::memcpy(m_name, name, 5);
    m_name[5] = 0;
    return 0;
}

// The length taken from the descriptor lasts until the next write, where RwAppInfoPlayList puts 14
// back.
UInt32 hdAvcIfo_Mpls::SetAppInfoPlayList(const AppInfoDesc* desc) {
    if (desc == nullptr || m_constructError != 0) return kBadArgument;
    m_appInfoLength = desc->length;
    m_playbackType = desc->playbackType;
    m_playbackCount = desc->playbackCount;
    hdAvcIfo_UO::PackUOMask(desc->uoFlags, m_uoMask);
    // Any nonzero value becomes the top bit of the first flag byte; the other bits of both bytes
    // are cleared.
    m_appFlags[0] = desc->randomAccess != 0 ? 0x80 : 0;
    m_appFlags[1] = 0;
    return 0;
}

UInt32 hdAvcIfo_Mpls::GetUOMask(UInt8* flags) const {
    if (flags == nullptr) return kBadArgument;
    hdAvcIfo_UO::UnpackUOMask(m_uoMask, flags);
    return 0;
}

UInt32 hdAvcIfo_Mpls::SetUOMask(const UInt8* flags) {
    if (flags == nullptr) return kBadArgument;
    hdAvcIfo_UO::PackUOMask(flags, m_uoMask);
    return 0;
}

// The header is not stored: length and counts are worked out from the marks at each call, so they
// follow every edit.
UInt32 hdAvcIfo_Mpls::GetPlayListMarkHeader(PlayListMarkHeader* header) const {
    if (header == nullptr) return kBadArgument;
    header->length = hdAvcIfo_PlayListMark::GetLength(mp_marks->GetCount());
    header->number_of_PlayList_marks = static_cast<UInt16>(mp_marks->GetCount());
    header->number_of_entry_marks = static_cast<UInt16>(mp_marks->GetEntryMarkCount());
    return 0;
}

// Changes nothing. It accepts a header only if its counts and length agree with what the list
// holds, so a caller has to add or delete the items themselves first. With 3 items held, a header
// that says 4 is refused.
UInt32 hdAvcIfo_Mpls::SetPlayListHeader(const hdAvcIfo_PlayList::HeaderRecord* header) {
    if (header == nullptr) return kBadArgument;
    hdAvcIfo_PlayList::HeaderRecord held{};
    mp_playList->GetHeader(&held);
    if (header->number_of_PlayItems != held.number_of_PlayItems || header->number_of_SubPaths != held.number_of_SubPaths ||
        header->length != mp_playList->CalcLength())
        return kBadArgument;
    return 0;
}

// Like SetPlayListHeader, this is a comparison and stores nothing: the length and both counts must
// equal those computed from the marks.
UInt32 hdAvcIfo_Mpls::SetPlayListMarkHeader(const PlayListMarkHeader* header) {
    PlayListMarkHeader held{};
    if (header == nullptr || GetPlayListMarkHeader(&held) != 0) return kBadArgument;
    if (header->length != held.length || header->number_of_PlayList_marks != held.number_of_PlayList_marks ||
        header->number_of_entry_marks != held.number_of_entry_marks)
        return kBadArgument;
    return 0;
}

// The sections lie end to end, so each address is the previous one plus the size of the block
// before it. Any change to items or streams that alters the list's size moves the marks and the
// extension data too.
UInt32 hdAvcIfo_Mpls::GetPlayListMarkStartAddress() { return kPlayListStart + mp_playList->GetSize(); }
UInt32 hdAvcIfo_Mpls::GetExtensionDataStartAddress() { return GetPlayListMarkStartAddress() + mp_marks->GetSize(); }

// The construction result is tested first because the blocks do not exist after a failure.
bool hdAvcIfo_Mpls::IsValid() const { return m_constructError == 0 && mp_playList->IsValid() && mp_marks->IsWithinCapacity(); }

// Takes up to 16 characters, with or without a terminator. The buffer's 17th byte stays zero, so a
// full 16-character name is still terminated when passed on, and a shorter one is padded with
// zeros.
UInt32 hdAvcIfo_Mpls::SetProductName(const char* name16) {
    if (name16 == nullptr || m_constructError != 0) return kBadArgument;
    char text[17] = {};
    std::memcpy(text, name16, ::strnlen(name16, 16));
    return mp_extData->SetProductName(text);
}

// Copies 16 raw bytes and adds no terminator, so a name that fills the field comes back
// unterminated.
UInt32 hdAvcIfo_Mpls::GetProductName(char* name16) const {
    if (name16 == nullptr || m_constructError != 0) return kBadArgument;
    std::memcpy(name16, mp_extData->GetMakerPriv()->GetProductName(), 16);
    return 0;
}

// A write forces the length to the 14 bytes transferred here, whatever a read or a descriptor left
// in it. A read keeps the length found but does not use it to skip; ReadWrite reaches the next
// section by its address.
UInt32 hdAvcIfo_Mpls::RwAppInfoPlayList(UInt32 mode) {
    if (mode == kWrite) m_appInfoLength = 14;
    Transfer t{*mp_file, mode};
    t.d32(&m_appInfoLength).d8(&m_appInfoReserved).d8(&m_playbackType).d16(&m_playbackCount);
    t.bytes(m_uoMask, 8).bytes(m_appFlags, 2);
    return HDAVC_DB_LOGGED(kMplsSource, t.rc);
}

// One field sequence serves both directions, so the layout cannot differ between reading and
// writing. It stops at the start of the extension data; Read and Write transfer that body
// themselves.
UInt32 hdAvcIfo_Mpls::ReadWrite(UInt32 mode) {
    if (m_constructError != 0 || mp_file == nullptr) return kBadArgument;
    hdAvcIfo_File& f = *mp_file;
    if (mode == kWrite) {
        // The addresses precede the sections in the file, so a write has to know the block sizes
        // before the first byte goes out.
        m_startAddress[0] = kPlayListStart;
        m_startAddress[1] = GetPlayListMarkStartAddress();
        // An address of zero tells the reader that there is no extension data; Read makes its
        // choice on this value.
        m_startAddress[2] = mp_extData->GetFlags() != 0 ? GetExtensionDataStartAddress() : 0;
        std::memcpy(m_typeIndicator, kMplsTypeIndicator, 4);
    }
    f.StartCalcCrcValue(mode);
    UInt32 rc = f.Access(mode, m_typeIndicator, 4);
    if (rc != 0) return HDAVC_DB_LOGGED(kMplsSource, rc);
    // Stops at a file of another kind before its bytes are taken for versions and addresses.
    if (std::memcmp(m_typeIndicator, kMplsTypeIndicator, 4) != 0) return kWrongType;
    const char* own = mp_ver->GetVersion(hdAvcIfo_Ver::kPlayList);
    if (mode == kWrite) std::memcpy(m_version, own, 4);
    if ((rc = f.Access(mode, m_version, 4)) != 0) return HDAVC_DB_LOGGED(kMplsSource, rc);
    // A read accepts the version object's own playlist version. Device kind 4 may also have the
    // alternative clip version; for other kinds any difference is an error.
    if (mode == kRead && std::memcmp(m_version, own, 4) != 0 &&
        (m_deviceKind != 4 || std::memcmp(m_version, mp_ver->GetAltClipVersion(), 4) != 0))
        return HDAVC_DB_LOGGED(kMplsSource, kBadVersion);
    // Type and version take 8 bytes, the three addresses 12 and the reserved bytes 20, which makes
    // 40. The application block adds 4 + 14, so 58 bytes come before the padding to the play list.
    Transfer t{f, mode};
    t.d32(&m_startAddress[0]).d32(&m_startAddress[1]).d32(&m_startAddress[2]).bytes(m_headerReserved, 20);
    if (t.rc != 0) return HDAVC_DB_LOGGED(kMplsSource, t.rc);
    if ((rc = RwAppInfoPlayList(mode)) != 0) return rc;
    // Sections are found by address, and a file may leave a gap between them. The stream moves
    // only forward: from position 58 an address of 64 means six bytes of padding, while an address
    // of 50 is refused because it would overlap what was already transferred.
    auto skipTo = [&](UInt32 address) {
        if (address < f.GetStreamPosition()) return HDAVC_DB_LOGGED(kMplsSource, kBadArgument);
        return HDAVC_DB_LOGGED(kMplsSource, f.RwPadTo(mode, address));
    };
    if ((rc = skipTo(m_startAddress[0])) != 0) return rc;
    if ((rc = mp_playList->ReadWrite(mode)) != 0) return HDAVC_DB_LOGGED(kMplsSource, rc);
    if ((rc = skipTo(m_startAddress[1])) != 0) return rc;
    if ((rc = mp_marks->RwMarks(mode)) != 0) return HDAVC_DB_LOGGED(kMplsSource, rc);
    // Leaves the stream at the extension data, where ReadExt or WriteExt continues.
    if (m_startAddress[2] != 0) return skipTo(m_startAddress[2]);
    return 0;
}

// The order matters: the extension data is completed first because its flags and the addresses are
// used by ReadWrite, then the body follows at the position ReadWrite padded to, and the flush
// comes last.
UInt32 hdAvcIfo_Mpls::Write() {
    if (m_constructError != 0) return m_constructError;
    UInt32 rc;
    if (mp_status->IsUpdated() && mp_extData->GetFlags() != 0 && (rc = mp_extData->EnsureComplete()) != 0)
        return HDAVC_DB_LOGGED(kMplsSource, rc);
    if ((rc = ReadWrite(kWrite)) != 0) return rc;
    if (m_startAddress[2] != 0 && (rc = mp_extData->WriteExt()) != 0) return HDAVC_DB_LOGGED(kMplsSource, rc);
    return HDAVC_DB_LOGGED(kMplsSource, mp_file->FlushBuffer());
}

// Failure in the header, list or marks is returned; failure in the extension data is not. The
// final step restores the one-to-one match between marks and extension entries that the editing
// methods count on.
UInt32 hdAvcIfo_Mpls::Read() {
    UInt32 rc = ReadWrite(kRead);
    if (rc != 0) return rc;
    if (m_startAddress[2] == 0) {
        mp_extData->SetFlags(0);
    } else if (mp_extData->ReadExt() != 0) {
        // A playlist whose extension data cannot be read is kept without it.
        mp_extData->Reset();
        // While the flags are zero, ReadWrite stores a zero address and GetFileLength leaves the
        // block out. They are cleared after Reset so that the zero stands whatever Reset does to
        // them.
        mp_extData->SetFlags(0);
    }
    return AdjustMarkExtEntries();
}

// Makes the extension entries as many as the marks. With 5 marks and 3 entries it adds two entries
// without data; with 3 marks and 5 entries it deletes two. With equal counts neither loop runs.
UInt32 hdAvcIfo_Mpls::AdjustMarkExtEntries() {
    hdAvcIfo_PlayListMarkExt& ext = *mp_extData->GetMarkExt();
    UInt16 count = 0;
    ext.GetCount(&count);
    UInt32 rc = 0;
    for (UInt32 have = count; have < mp_marks->GetCount(); ++have) {
        UInt32 index = 0;
        if ((rc = mp_extData->AddMarkExt(&index, nullptr)) != 0) return HDAVC_DB_LOGGED(kMplsSource, rc);
    }
    // Deletes from the end, index 4 and then 3 in a case of 5 entries and 3 marks, so entries that
    // belong to existing marks keep their index.
    for (UInt32 have = count; have > mp_marks->GetCount(); --have)
        if ((rc = ext.DeleteEntry(have - 1)) != 0) return HDAVC_DB_LOGGED(kMplsSource, rc);
    return 0;
}

// Zero means the object was not constructed. If the status says updated, the extension size is
// asked for the present number of marks, since Write completes the entries in that state;
// otherwise the size as held is used.
UInt32 hdAvcIfo_Mpls::GetFileLength() {
    if (m_constructError != 0) return 0;
    UInt32 length = GetExtensionDataStartAddress();
    if (mp_extData->GetFlags() == 0) return length;
    return length + kExtHeaderSize +
           (mp_status->IsUpdated() ? mp_extData->GetSizeFor(mp_marks->GetCount()) : mp_extData->GetSize());
}

// ---- play items ----

const PlayItemRecord* hdAvcIfo_Mpls::Item(UInt32 n) const {
    // This is the range check for most item methods: null means a failed construction or a number
    // past the last item.
    if (m_constructError != 0 || n >= mp_playList->GetPlayItemCount()) return nullptr;
    // The cast is needed only because GetGI is not const; the record is handed out as const. The
    // pointer leads into the list itself, so do not rely on it after items are added, divided or
    // deleted.
    return const_cast<hdAvcIfo_PlayList&>(*mp_playList).GetGI()->At(n);
}

// Starts from the default record, so a caller that gives no second descriptor gets defaults in the
// codec, mask and reserved fields instead of leftovers.
void hdAvcIfo_Mpls::BuildRecord(const PlayItemDesc& desc, const PlayItemDescExt* ext, PlayItemRecord* record) {
    hdAvcIfo_PlayList::InitPlayItemRecord(record);
    std::memcpy(record->Clip_Information_file_name, desc.clipName, 5);
    record->connection_condition = desc.connectionCondition;
    record->ref_to_STC_id = desc.refToStcId;
    record->IN_time = desc.inTime;
    record->OUT_time = desc.outTime;
    record->still_mode = desc.stillMode;
    record->still_time = desc.stillTime;
    record->random_access_flag = desc.randomAccess;
    if (ext == nullptr) return;
    std::memcpy(record->Clip_codec_identifier, ext->codecIdentifier, 4);
    record->field = ext->field;  // the condition bits are cleared as the record is stored
    std::memcpy(record->UO_mask_table, ext->uoMaskTable, 8);
    record->reserved_bits = ext->reservedBits;
}

// The mark type is cut to 8 bits and the item number to 16. Callers check that the item exists
// before they come here.
void hdAvcIfo_Mpls::FillMark(const PlayListMarkDesc& desc, const PlayListMarkDescExt* ext, PlayListMarkEntry* entry) {
    hdAvcIfo_PlayListMark::InitEntry(entry);
    entry->mark_time_stamp = desc.timeStamp;
    entry->mark_type = static_cast<UInt8>(desc.markType);
    entry->ref_to_PlayItem_id = static_cast<UInt16>(desc.playItem);
    if (ext == nullptr) return;
    entry->reserved = ext->reserved;
    entry->entry_ES_PID = ext->entryEsPid;
    entry->duration = ext->duration;
}

// Both ends count as inside: for an item from 100 to 200, the times 100 and 200 are accepted and
// 201 is not. A missing item gives false.
bool hdAvcIfo_Mpls::InsideItem(UInt32 item, UInt32 time) const {
    const PlayItemRecord* r = Item(item);
    return r != nullptr && time >= r->IN_time && time <= r->OUT_time;
}

// The new item goes to the end, so no mark needs a new item number. The index is written only on
// success.
UInt32 hdAvcIfo_Mpls::AddPlayItemGI(UInt32* index, const PlayItemDesc* desc, const PlayItemDescExt* ext) {
    if (index == nullptr || desc == nullptr || m_constructError != 0) return kBadArgument;
    PlayItemRecord record{};
    BuildRecord(*desc, ext, &record);
    UInt32 at = 0;
    UInt32 rc = mp_playList->AddPlayItem(&at, &record);
    if (rc != 0) return rc;
    *index = at;
    return 0;
}

// Marks refer to items by number, so those on item n or later must move up with them. Inserting at
// 2 turns references 2 and 3 into 3 and 4 and leaves 0 and 1. The marks are touched only after the
// insertion has succeeded.
UInt32 hdAvcIfo_Mpls::InsPlayItemGI(UInt32 n, const PlayItemDesc* desc, const PlayItemDescExt* ext) {
    if (desc == nullptr || m_constructError != 0) return kBadArgument;
    PlayItemRecord record{};
    BuildRecord(*desc, ext, &record);
    UInt32 rc = mp_playList->InsertPlayItem(n, &record);
    if (rc != 0) return HDAVC_DB_LOGGED(kMplsSource, rc);
    ShiftMarks(n, 1);
    return 0;
}

// The clip name is five bytes without a terminator. The length in the second descriptor is output
// only: BuildRecord does not take it back.
UInt32 hdAvcIfo_Mpls::GetPlayItemGI(UInt32 n, PlayItemDesc* desc, PlayItemDescExt* ext) const {
    const PlayItemRecord* r = Item(n);
    if (r == nullptr || desc == nullptr) return kBadArgument;
    std::memcpy(desc->clipName, r->Clip_Information_file_name, 5);
    desc->connectionCondition = r->connection_condition;
    desc->refToStcId = r->ref_to_STC_id;
    desc->inTime = r->IN_time;
    desc->outTime = r->OUT_time;
    desc->stillMode = r->still_mode;
    desc->stillTime = r->still_time;
    desc->randomAccess = r->random_access_flag;
    if (ext != nullptr) {
        ext->length = r->length;
        std::memcpy(ext->codecIdentifier, r->Clip_codec_identifier, 4);
        ext->field = r->field;
        std::memcpy(ext->uoMaskTable, r->UO_mask_table, 8);
        ext->reservedBits = r->reserved_bits;
    }
    return 0;
}

// Writes five bytes and no terminator.
UInt32 hdAvcIfo_Mpls::GetClipName(UInt32 n, char* name5) const {
    const PlayItemRecord* r = Item(n);
    if (r == nullptr || name5 == nullptr) return kBadArgument;
    std::memcpy(name5, r->Clip_Information_file_name, 5);
    return 0;
}

UInt32 hdAvcIfo_Mpls::GetPlayItemTimes(UInt32 n, UInt32* inTime, UInt32* outTime) const {
    const PlayItemRecord* r = Item(n);
    if (r == nullptr || inTime == nullptr || outTime == nullptr) return kBadArgument;
    *inTime = r->IN_time;
    *outTime = r->OUT_time;
    return 0;
}

// Adds a signed step to the item number of marks on item `from` or later. Time stamps stay,
// because they are times in the clip and do not depend on the item's place in the list.
void hdAvcIfo_Mpls::ShiftMarks(UInt32 from, Int32 by) {
    for (UInt32 i = 0; i < mp_marks->GetCount(); ++i) {
        PlayListMarkEntry m{};
        if (mp_marks->GetMark(i, &m) != 0 || m.ref_to_PlayItem_id < from) continue;
        m.ref_to_PlayItem_id = static_cast<UInt16>(m.ref_to_PlayItem_id + by);
        mp_marks->SetMark(i, &m);
    }
}

// Removes the item's marks first, while n still identifies it, then the item, then renumbers the
// marks behind it. If the marks were renumbered first, those of the next item would be mistaken
// for marks of the deleted one.
UInt32 hdAvcIfo_Mpls::DelPlayItem(UInt32 n) {
    if (m_constructError != 0) return kBadArgument;
    UInt32 rc;
    // No step forward after a deletion, because the following mark has moved into place i.
    for (UInt32 i = 0; i < mp_marks->GetCount();) {
        PlayListMarkEntry m{};
        if ((rc = mp_marks->GetMark(i, &m)) != 0) return HDAVC_DB_LOGGED(kMplsSource, rc);
        if (m.ref_to_PlayItem_id != n) {
            ++i;
            continue;
        }
        if ((rc = DelPlayListMark(i)) != 0) return HDAVC_DB_LOGGED(kMplsSource, rc);
    }
    if ((rc = mp_playList->DeletePlayItem(n)) != 0) return HDAVC_DB_LOGGED(kMplsSource, rc);
    // Place n now holds the item that used to follow. Its former predecessor is gone, so its
    // connection to it no longer holds and is set back to 1. Nothing is done when the last item
    // was deleted.
    if (n < mp_playList->GetPlayItemCount()) mp_playList->GetGI()->At(n)->connection_condition = 1;
    // After deleting item 2, marks on items 3 and 4 refer to 2 and 3.
    ShiftMarks(n + 1, -1);
    return 0;
}

// The time must lie strictly inside the item, so neither part is empty. Item n keeps the first
// part and n + 1 becomes the second.
UInt32 hdAvcIfo_Mpls::DivPlayItem(UInt32 n, UInt32 time) {
    const PlayItemRecord* r = Item(n);
    if (r == nullptr || time <= r->IN_time || time >= r->OUT_time) return HDAVC_DB_LOGGED(kMplsSource, kBadArgument);
    UInt32 rc = mp_playList->DividePlayItem(n, 1, time);
    if (rc != 0) return HDAVC_DB_LOGGED(kMplsSource, rc);
    for (UInt32 i = 0; i < mp_marks->GetCount(); ++i) {
        PlayListMarkEntry m{};
        if (mp_marks->GetMark(i, &m) != 0) continue;
        // Marks on later items move up by one, and so do marks of this item at or after the cut.
        // With item 2 divided at 150, a mark at 149 stays on item 2 and a mark at 150 goes to item
        // 3.
        if (m.ref_to_PlayItem_id > n || (m.ref_to_PlayItem_id == n && m.mark_time_stamp >= time)) {
            ++m.ref_to_PlayItem_id;
            mp_marks->SetMark(i, &m);
        }
    }
    return 0;
}

// Requires an end after the start. Marks keep their item numbers and time stamps.
UInt32 hdAvcIfo_Mpls::SetOutTime(UInt32 n, UInt32 time) {
    const PlayItemRecord* r = Item(n);
    if (r == nullptr || time <= r->IN_time) return kBadArgument;
    mp_playList->GetGI()->At(n)->OUT_time = time;
    return 0;
}

// Tells whether an item with this audio and subtitle state could be joined to item n - 1. A status
// of zero with the flag at 0 is a plain no; a nonzero status means the question could not be
// answered. n may equal the item count, which asks about the place after the last item.
UInt32 hdAvcIfo_Mpls::IsConnectable(UInt32 n, const AudioAttributes* audio, UInt8 pg, UInt8* flag) const {
    if (flag == nullptr || audio == nullptr) return kBadArgument;
    *flag = 0;
    if (m_constructError != 0 || n > mp_playList->GetPlayItemCount()) return kBadArgument;
    // The first item has nothing before it to connect to.
    if (n == 0) return 0;
    hdAvcIfo_PlayList& list = const_cast<hdAvcIfo_PlayList&>(*mp_playList);
    StreamInfo first{};
    UInt32 rc = list.GetSTN()->GetStream(n - 1, hdAvcIfo_PlayItemSTN::kAudio, 0, &first);
    if (rc != 0) return rc;
    // Only the first audio stream is compared, by coding type, format, rate and the three language
    // bytes that start at the second attribute byte.
    if (first.record.stream_coding_type != audio->codingType || first.format != audio->presentationType ||
        first.rate != audio->samplingFrequency || std::memcmp(first.record.attr + 1, audio->language, 3) != 0)
        return 0;
    UInt32 pgCount = 0;
    list.GetSTN()->GetCount(n - 1, hdAvcIfo_PlayItemSTN::kPG, &pgCount);
    // Compares presence, not number: a nonzero pg agrees with one stream as well as with three.
    if ((pg != 0) != (pgCount != 0)) return 0;
    const PlayItemRecord* last = Item(n - 1);
    // The limit is inclusive: with connection condition 5, a length of 134,999 is refused and
    // 135,000 passes.
    if (last->connection_condition == 5 && last->OUT_time - last->IN_time <= kShortSeamlessItem) return 0;
    *flag = 1;
    return 0;
}

// ---- streams ----

UInt32 hdAvcIfo_Mpls::AddSTNEntry(UInt32 n, const StreamInfo* stream) {
    // The coding type selects the table; a type outside this list is refused, since no table would
    // fit it. The stream is appended behind those of its kind.
    if (stream == nullptr || Item(n) == nullptr) return kBadArgument;
    UInt32 kind;
    switch (stream->record.stream_coding_type) {
    case 0x1b: kind = hdAvcIfo_PlayItemSTN::kVideo; break;
    case 0x80:
    case 0x81: kind = hdAvcIfo_PlayItemSTN::kAudio; break;
    case 0x90: kind = hdAvcIfo_PlayItemSTN::kPG; break;
    case 0x91: kind = hdAvcIfo_PlayItemSTN::kIG; break;
    default: return kBadArgument;
    }
    hdAvcIfo_PlayItemSTN& stn = *mp_playList->GetSTN();
    UInt32 count = 0;
    UInt32 rc = stn.GetCount(n, kind, &count);
    if (rc != 0) return rc;
    // The order video, audio, PG, IG follows the table numbers 0 to 3.
    UInt32 capacity = kind == 0 ? m_limits.video : kind == 1 ? m_limits.audio : kind == 2 ? m_limits.pg : m_limits.ig;
    if (count >= capacity) return kStreamsFull;
    // The count is raised first so that the old count is a valid index when the stream is stored
    // there.
    if ((rc = stn.SetCount(n, kind, count + 1)) != 0) return rc;
    return stn.SetStream(n, kind, count, stream);
}

UInt32 hdAvcIfo_Mpls::GetStreamCounts(UInt32 n, UInt32* video, UInt32* audio, UInt32* pg, UInt32* ig) const {
    if (Item(n) == nullptr || video == nullptr || audio == nullptr || pg == nullptr || ig == nullptr) return kBadArgument;
    const hdAvcIfo_PlayItemSTN& stn = *const_cast<hdAvcIfo_PlayList&>(*mp_playList).GetSTN();
    stn.GetCount(n, hdAvcIfo_PlayItemSTN::kVideo, video);
    stn.GetCount(n, hdAvcIfo_PlayItemSTN::kAudio, audio);
    stn.GetCount(n, hdAvcIfo_PlayItemSTN::kPG, pg);
    return stn.GetCount(n, hdAvcIfo_PlayItemSTN::kIG, ig);
}

// ---- marks ----

UInt32 hdAvcIfo_Mpls::AddPlayListMark(UInt32* index, const PlayListMarkDesc* desc, const PlayListMarkDescExt* ext) {
    // Keeps the mark table and the extension entries in step: the mark is added first, then its
    // entry, and the record time goes into the entry. The caller decides the order; use
    // AddPlayListMarkInOrder to place a mark by item and time.
    if (index == nullptr || desc == nullptr || m_constructError != 0) return kBadArgument;
    const PlayItemRecord* r = Item(desc->playItem);
    // Both ends of the item are allowed. A missing item gives the same status as a time outside
    // it.
    if (r == nullptr || desc->timeStamp < r->IN_time || desc->timeStamp > r->OUT_time)
        return HDAVC_DB_LOGGED(kMplsSource, kMarkOutsideItem);
    PlayListMarkEntry entry{};
    FillMark(*desc, ext, &entry);
    UInt32 at = 0, extAt = 0;
    UInt32 rc = mp_marks->AddMark(&entry, &at);
    if (rc != 0) return rc;
    if ((rc = mp_extData->AddMarkExt(&extAt, ext != nullptr ? &ext->ext : nullptr)) != 0) {
        // Takes the mark back when its extension entry could not be added; otherwise each later
        // entry would belong to the wrong mark.
        mp_marks->DeleteMark(at);
        return rc;
    }
    // The two indexes must agree, because the index is all that links a mark with its entry.
    if (at != extAt) return HDAVC_DB_LOGGED(kMplsSource, kMarkOutsideItem);
    *index = at;
    return mp_extData->GetMarkExt()->SetTimeInfo(at, &desc->timeZone, &desc->dateTime);
}

// Gathers one mark from two tables: position and type from the mark itself, time zone and record
// time from the extension entry with the same index. The descriptor is cleared first so that no
// old values of the caller remain in it.
UInt32 hdAvcIfo_Mpls::GetPlayListMark(UInt32 n, PlayListMarkDesc* desc, PlayListMarkDescExt* second) const {
    if (desc == nullptr || m_constructError != 0) return kBadArgument;
    PlayListMarkEntry entry{};
    UInt32 rc = mp_marks->GetMark(n, &entry);
    if (rc != 0) return rc;
    *desc = {};
    desc->timeStamp = entry.mark_time_stamp;
    desc->playItem = entry.ref_to_PlayItem_id;
    desc->markType = entry.mark_type;
    const hdAvcIfo_PlayListMarkExt& ext = *const_cast<hdAvcIfo_PlayListExtData&>(*mp_extData).GetMarkExt();
    ext.GetTimeZone(n, &desc->timeZone);
    ext.GetRecordTime(n, &desc->dateTime);
    if (second != nullptr) {
        second->reserved = entry.reserved;
        second->entryEsPid = entry.entry_ES_PID;
        second->duration = entry.duration;
        ext.GetEntry(n, &second->ext);
    }
    return 0;
}

// Inserts at the same place n in both tables. Unlike AddPlayListMark, it answers a missing item
// with a bad-argument status and keeps the outside-item status for the time.
UInt32 hdAvcIfo_Mpls::InsPlayListMark(UInt32 n, const PlayListMarkDesc* desc, const PlayListMarkDescExt* ext) {
    if (desc == nullptr || m_constructError != 0 || Item(desc->playItem) == nullptr) return kBadArgument;
    if (!InsideItem(desc->playItem, desc->timeStamp)) return HDAVC_DB_LOGGED(kMplsSource, kMarkOutsideItem);
    PlayListMarkEntry entry{};
    FillMark(*desc, ext, &entry);
    UInt32 rc = mp_marks->InsertMark(n, &entry);
    if (rc != 0) return rc;
    hdAvcIfo_PlayListMarkExt& markExt = *mp_extData->GetMarkExt();
    // If the entry cannot be inserted, the mark is removed again so that later indexes still
    // match.
    if ((rc = markExt.InsertEntry(n, ext != nullptr ? &ext->ext : nullptr)) != 0) {
        mp_marks->DeleteMark(n);
        return rc;
    }
    return markExt.SetTimeInfo(n, &desc->timeZone, &desc->dateTime);
}

// Keeps marks sorted by item and then by time, provided they were sorted before. With marks at
// (0,100), (0,300) and (1,50), a new one at (0,200) stops at the second mark and is inserted at
// index 1. No position gets two marks through this method.
UInt32 hdAvcIfo_Mpls::AddPlayListMarkInOrder(UInt32* index, const PlayListMarkDesc* desc,
                                             const PlayListMarkDescExt* second) {
    if (index == nullptr || desc == nullptr || m_constructError != 0) return kBadArgument;
    UInt32 rc = 0, at = mp_marks->GetCount();
    for (UInt32 i = 0; i < mp_marks->GetCount(); ++i) {
        PlayListMarkEntry m{};
        if ((rc = mp_marks->GetMark(i, &m)) != 0) return HDAVC_DB_LOGGED(kMplsSource, rc);
        // A mark already at this position is reused: at most its type changes, and the record time
        // and second descriptor passed in are not applied.
        if (m.ref_to_PlayItem_id == desc->playItem && m.mark_time_stamp == desc->timeStamp) {
            *index = i;
            if (m.mark_type == desc->markType) return 0;
            m.mark_type = static_cast<UInt8>(desc->markType);
            return HDAVC_DB_LOGGED(kMplsSource, mp_marks->SetMark(i, &m));
        }
        if (m.ref_to_PlayItem_id > desc->playItem ||
            (m.ref_to_PlayItem_id == desc->playItem && m.mark_time_stamp > desc->timeStamp)) {
            at = i;
            break;
        }
    }
    // A place equal to the count means no later mark was found, so the mark is appended instead of
    // inserted.
    if (at < mp_marks->GetCount()) {
        if ((rc = InsPlayListMark(at, desc, second)) != 0) return HDAVC_DB_LOGGED(kMplsSource, rc);
    } else if ((rc = AddPlayListMark(&at, desc, second)) != 0) {
        return HDAVC_DB_LOGGED(kMplsSource, rc);
    }
    *index = at;
    // Without a second descriptor the new mark has no pulldown value of its own, so it takes over
    // that of the mark before it. The first mark has none to copy from.
    if (at > 0 && second == nullptr) {
        hdAvcIfo_PlayListMarkExt& ext = *mp_extData->GetMarkExt();
        UInt8 pulldown = 0;
        if (ext.GetPulldown(at - 1, &pulldown) == 0) ext.SetPulldown(at, pulldown);
    }
    return 0;
}

// The mark is found by its position, not its index. Both positions must lie inside existing items
// before the item numbers are cut to 16 bits.
UInt32 hdAvcIfo_Mpls::ChgPlayListMarkEnt(UInt32 item, UInt32 time, UInt32 newItem, UInt32 newTime) {
    if (!InsideItem(item, time) || !InsideItem(newItem, newTime)) return kBadArgument;
    return mp_marks->MoveMark(static_cast<UInt16>(item), time, static_cast<UInt16>(newItem), newTime);
}

// Deletes from both tables at the same index. If the mark cannot be deleted, the entry is left
// alone, so the pair stays together.
UInt32 hdAvcIfo_Mpls::DelPlayListMark(UInt32 n) {
    if (m_constructError != 0) return kBadArgument;
    UInt32 rc = mp_marks->DeleteMark(n);
    if (rc != 0) return rc;
    return mp_extData->GetMarkExt()->DeleteEntry(n);
}

// ---- more play item fields ----

UInt32 hdAvcIfo_Mpls::SetPlayItemGI(UInt32 n, const PlayItemDesc* desc, const PlayItemDescExt* ext) {
    // Replaces the whole record. Without a second descriptor the codec, mask and reserved fields
    // go back to their defaults, so to change one field, fetch both descriptors first and pass
    // both back.
    if (desc == nullptr || Item(n) == nullptr) return kBadArgument;
    PlayItemRecord record{};
    BuildRecord(*desc, ext, &record);
    return mp_playList->GetGI()->SetItem(n, &record);
}

UInt32 hdAvcIfo_Mpls::GetConnectionCondition(UInt32 n, UInt8* condition) const {
    const PlayItemRecord* r = Item(n);
    if (r == nullptr || condition == nullptr) return kBadArgument;
    *condition = r->connection_condition;
    return 0;
}

UInt32 hdAvcIfo_Mpls::GetRefToStcId(UInt32 n, UInt8* stcId) const {
    const PlayItemRecord* r = Item(n);
    if (r == nullptr || stcId == nullptr) return kBadArgument;
    *stcId = r->ref_to_STC_id;
    return 0;
}

// ---- partial deletion ----

namespace {
// Clip names are five bytes with no terminator, so they are compared as bytes.
bool SameClip(const PlayItemRecord& r, const char* name) { return std::memcmp(r.Clip_Information_file_name, name, 5) == 0; }

// A zero year, month or day marks a record without a date, as in a cleared descriptor; a zero
// hour, minute or second is an ordinary value.
bool IsValidDateTime(const hdAvcIfo_DbTimeUtil::DateTimeRecord& d) {
    return d.year != 0 && d.month != 0 && d.day != 0 && d.hour <= 23 && d.minute <= 59 && d.second <= 59;
}
}  // namespace

// Makes sure the playlist begins with a mark at the first item's start. Deletions call it because
// they may take away the opening mark or make another item the first. Looking at mark 0 is enough
// while marks are in order; an empty playlist needs none.
UInt32 hdAvcIfo_Mpls::EnsureStartMark() {
    if (GetPlayItemCount() == 0) return 0;
    const PlayItemRecord* first = Item(0);
    PlayListMarkEntry m{};
    if (mp_marks->GetCount() > 0 && mp_marks->GetMark(0, &m) == 0 && m.ref_to_PlayItem_id == 0 &&
        m.mark_time_stamp == first->IN_time)
        return 0;
    PlayListMarkDesc desc{};
    desc.playItem = 0;
    desc.timeStamp = first->IN_time;
    desc.markType = hdAvcIfo_PlayListMark::kEntryMark;
    UInt32 at = 0;
    return AddPlayListMarkInOrder(&at, &desc);
}

// Puts an entry mark at the start of the part created by a division and gives it a record time
// carried on from the mark before it.
UInt32 hdAvcIfo_Mpls::AddDivisionMark(UInt32 item, UInt32 time) {
    // With 998 marks one more is still added; from 999 on the division simply goes without a mark
    // and counts as a success.
    if (mp_marks->GetCount() > 998) return 0;
    PlayListMarkDesc desc{};
    desc.playItem = item;
    desc.timeStamp = time;
    desc.markType = hdAvcIfo_PlayListMark::kEntryMark;
    UInt32 at = 0;
    UInt32 rc = AddPlayListMarkInOrder(&at, &desc);
    if (rc != 0 || at == 0) return rc;
    hdAvcIfo_DbTimeUtil::TimeZoneRecord zone{};
    hdAvcIfo_DbTimeUtil::DateTimeRecord dateTime{};
    // Time stamps run on across a division of one clip. If the previous mark is at 1000 and the
    // cut at 4000, the new mark's time is the old one moved on by 3000. If no time can be derived,
    // zeros are stored.
    if ((rc = GetMarkRecordDateTime(at - 1, time, &zone, &dateTime)) != 0) return rc;
    return mp_extData->GetMarkExt()->SetTimeInfo(at, &zone, &dateTime);
}

// Deletes a time range of one clip by dividing items at its ends and removing what lies between.
// For an item from 100 to 400 and the range 200 to 300, the first round cuts at 200, the second
// cuts the rest at 300 and deletes item 1, which leaves 100 to 200 and 300 to 400.
UInt32 hdAvcIfo_Mpls::DelPlayItemPart(const char* clipName, UInt8 stcId, UInt32 start, UInt32 end) {
    if (clipName == nullptr || m_constructError != 0) return kBadArgument;
    UInt32 rc = 0;
    bool pending = false;
    UInt32 pendingItem = 0;
    for (UInt32 j = 0; j < GetPlayItemCount();) {
        // A copy, since the divisions and deletions below change the list while these times are
        // still being compared.
        const PlayItemRecord r = *Item(j);
        bool matches = r.ref_to_STC_id == stcId && SameClip(r, clipName);
        // The item lies wholly in the range. j stays, because the next item moves into its place.
        if (matches && start <= r.IN_time && end >= r.OUT_time) {
            if ((rc = DelPlayItem(j)) != 0 || (rc = EnsureStartMark()) != 0) return HDAVC_DB_LOGGED(kMplsSource, rc);
            if (pending && pendingItem == j) pending = false;
            continue;
        }
        // The range starts inside the item. The second part, at j + 1, has to go, but may still
        // reach past the end time, so it is only noted as pending.
        if (matches && r.IN_time < start && start < r.OUT_time) {
            if ((rc = DivPlayItem(j, start)) != 0 || (rc = AddDivisionMark(j + 1, start)) != 0)
                return HDAVC_DB_LOGGED(kMplsSource, rc);
            ++j;  // the part from the start time on; the next round divides it at the end or deletes it
            pending = true;
            pendingItem = j;
            continue;
        }
        // The range ends inside the item, so after the cut item j is the part to delete and j + 1
        // the part to keep.
        if (matches && r.IN_time < end && end < r.OUT_time) {
            if ((rc = DivPlayItem(j, end)) != 0 || (rc = AddDivisionMark(j + 1, end)) != 0)
                return HDAVC_DB_LOGGED(kMplsSource, rc);
            pending = true;
            pendingItem = j;
        }
        if (pending) {
            if ((rc = DelPlayItem(pendingItem)) != 0 || (rc = EnsureStartMark()) != 0)
                return HDAVC_DB_LOGGED(kMplsSource, rc);
            pending = false;
            j = pendingItem + 1;  // the part after the end time stays
            continue;
        }
        ++j;
    }
    if (pending) {
        // A part from the start time to the item's end that nothing divided again.
        if ((rc = DelPlayItem(pendingItem)) != 0 || (rc = EnsureStartMark()) != 0) return HDAVC_DB_LOGGED(kMplsSource, rc);
    }
    return 0;
}

// Looks for write-protected marks from `from` to `to`, both included. The output is 1 if the range
// holds none and 0 once one is found.
UInt32 hdAvcIfo_Mpls::CheckRangeMarks(UInt32 item, UInt32 from, UInt32 to, UInt8* touched) const {
    *touched = 1;
    Int32 first = -1, last = -1;
    UInt32 rc = mp_marks->FindMark(1, static_cast<UInt16>(item), from, &first);
    if (rc != 0) return rc;
    if ((rc = mp_marks->FindMark(0, static_cast<UInt16>(item), to, &last)) != 0) return rc;
    // The two searches only narrow the indexes; item and time are checked again for each mark. A
    // first index of -1 skips the loop.
    for (Int32 i = first; i >= 0 && i <= last; ++i) {
        PlayListMarkEntry m{};
        if (mp_marks->GetMark(static_cast<UInt32>(i), &m) != 0 || m.ref_to_PlayItem_id != item ||
            m.mark_time_stamp < from || m.mark_time_stamp > to)
            continue;
        bool isProtected = false;
        mp_extData->GetMarkExt()->GetWriteProtectFlag(static_cast<UInt32>(i), &isProtected);
        if (isProtected) {
            *touched = 0;
            return kWriteProtectedRange;
        }
    }
    return 0;
}

// A trial run that changes nothing: it predicts the item count after a deletion and refuses if a
// protected mark would be lost. The range may start in one STC id and end in a later one, with
// items of the ids between them removed whole.
UInt32 hdAvcIfo_Mpls::CheckDelPlayItemPart(UInt32* count, const char* clipName, UInt8 startStc, UInt32 startTime,
                                           UInt8 endStc, UInt32 endTime, UInt8* touched) const {
    if (count == nullptr || clipName == nullptr || touched == nullptr || m_constructError != 0) return kBadArgument;
    *count = GetPlayItemCount();
    *touched = 0;
    // An empty range affects nothing, so the present count stands.
    if (startStc == endStc && startTime == endTime) return 0;
    if (GetPlayItemCount() == 0) return kNotSupported;
    UInt32 rc = 0;
    for (UInt32 j = 0; j < GetPlayItemCount(); ++j) {
        const PlayItemRecord& r = *Item(j);
        if (!SameClip(r, clipName)) continue;
        UInt8 s = r.ref_to_STC_id;
        UInt32 i = r.IN_time, o = r.OUT_time;
        bool cut = false;
        // The part of this item that would vanish, at first all of it; the cases below narrow it.
        UInt32 from = i, to = o;
        // For an item from 100 to 400: the range 200 to 300 leaves two pieces, so the count rises
        // by one; 50 to 500 removes the item, so it falls by one; 50 to 300 only trims it, so the
        // count stays.
        if (s == startStc && s == endStc) {
            if (endTime < i || startTime > o) continue;
            cut = true;
            if (startTime > i) {
                from = startTime;
                if (endTime < o) to = endTime, ++*count;
            } else if (endTime >= o) {
                --*count;
            } else {
                to = endTime;
            }
        } else if (s == startStc) {
            if (startTime >= o) continue;
            cut = true;
            if (startTime <= i)
                --*count;
            else
                from = startTime;
        } else if (s > startStc) {
            if (s < endStc) {
                cut = true;
                --*count;
            } else if (s == endStc) {
                if (endTime <= i) continue;
                cut = true;
                if (endTime >= o)
                    --*count;
                else
                    to = endTime;
            }
        }
        // Only marks in the part to be removed matter. The first failure ends the scan, and the
        // count then covers just the items seen so far.
        if (cut && (rc = CheckRangeMarks(j, from, to, touched)) != 0) return rc;
    }
    return 0;
}

// ---- stream look-ups ----

Int32 hdAvcIfo_Mpls::CountOf(UInt32 n, UInt32 kind) const {
    // The count is the return value, so -1 stands for a missing item or a failed look-up.
    if (Item(n) == nullptr) return -1;
    UInt32 count = 0;
    if (mp_playList->GetSTN()->GetCount(n, kind, &count) != 0) return -1;
    return static_cast<Int32>(count);
}

Int32 hdAvcIfo_Mpls::GetNumOfStreams(UInt32 n) const {
    if (Item(n) == nullptr) return -1;
    Int32 sum = 0;
    for (UInt32 kind = 0; kind < hdAvcIfo_PlayItemSTN::kKinds; ++kind) sum += CountOf(n, kind);
    return sum;
}

// Kind 0 numbers the streams across the tables in order; kinds 1 to 4 select one table. With 1
// video and 2 audio streams, kind 0 and k 2 leave k 1 after the video table and give the second
// audio stream, the same as kind 2 and k 1.
UInt32 hdAvcIfo_Mpls::GetSTNEntry(UInt32 n, UInt32 kind, UInt32 k, StreamInfo* stream) const {
    if (stream == nullptr || Item(n) == nullptr || kind > 4) return kBadArgument;
    UInt32 table = 0;
    if (kind == 0) {
        for (; table < hdAvcIfo_PlayItemSTN::kKinds; ++table) {
            UInt32 count = static_cast<UInt32>(CountOf(n, table));
            if (k < count) break;
            k -= count;
        }
        if (table == hdAvcIfo_PlayItemSTN::kKinds) return kBadArgument;
    } else {
        table = kind - 1;
        if (k >= static_cast<UInt32>(CountOf(n, table))) return kBadArgument;
    }
    return mp_playList->GetSTN()->GetStream(n, table, k, stream);
}

// The length is calculated from the streams at the time of the call and replaces the one in the
// fetched header.
UInt32 hdAvcIfo_Mpls::GetSTNHeader(UInt32 n, hdAvcIfo_PlayItemSTN::Header* header) const {
    if (header == nullptr || Item(n) == nullptr) return kBadArgument;
    hdAvcIfo_PlayItemSTN& stn = *mp_playList->GetSTN();
    UInt32 rc = stn.GetHeader(n, header);
    if (rc == 0) header->length = static_cast<UInt16>(stn.CalcLength(n));
    return rc;
}

// Uses only the counts of the header; its length is ignored because GetSTNHeader computes it.
UInt32 hdAvcIfo_Mpls::SetSTNHeader(UInt32 n, const hdAvcIfo_PlayItemSTN::Header* header) {
    if (header == nullptr || Item(n) == nullptr) return kBadArgument;
    hdAvcIfo_PlayItemSTN& stn = *mp_playList->GetSTN();
    const UInt32 capacity[] = {m_limits.video, m_limits.audio, m_limits.pg, m_limits.ig};
    // The counts are checked against the limits before the first one is set, so a header with one
    // count too large changes nothing.
    for (UInt32 kind = 0; kind < hdAvcIfo_PlayItemSTN::kKinds; ++kind)
        if (header->counts[kind] > capacity[kind]) return kBadArgument;
    for (UInt32 kind = 0; kind < hdAvcIfo_PlayItemSTN::kKinds; ++kind) {
        UInt32 rc = stn.SetCount(n, kind, header->counts[kind]);
        if (rc != 0) return rc;
    }
    return 0;
}

// ---- entry marks and record times ----

Int32 hdAvcIfo_Mpls::GetEntryMarkIndex(UInt32 k) const {
    // Converts an entry-mark number into an index among the marks of all types; GetEntryMarkNumber
    // goes the other way. Both give -1 when there is no answer.
    UInt32 index = 0;
    if (m_constructError != 0 || mp_marks->GetEntryMarkIndex(k, &index) != 0) return -1;
    return static_cast<Int32>(index);
}

Int32 hdAvcIfo_Mpls::GetEntryMarkNumber(UInt32 n) const {
    UInt32 k = 0;
    if (m_constructError != 0 || mp_marks->GetEntryMarkNumber(n, &k) != 0) return -1;
    return static_cast<Int32>(k);
}

UInt32 hdAvcIfo_Mpls::GetEntryMarkPosition(UInt32 k, UInt32* item, UInt32* timeStamp) const {
    if (item == nullptr || timeStamp == nullptr || m_constructError != 0) return kBadArgument;
    PlayListMarkEntry m{};
    UInt32 rc = mp_marks->GetEntryMark(k, &m);
    if (rc != 0) return rc;
    *item = m.ref_to_PlayItem_id;
    *timeStamp = m.mark_time_stamp;
    return 0;
}

// Having no mark at exactly this position is not an error: the status is zero and the number stays
// -1.
UInt32 hdAvcIfo_Mpls::GetChapterNumberAt(Int32* number, UInt32 item, UInt32 time) const {
    if (number == nullptr || m_constructError != 0) return kBadArgument;
    *number = -1;
    Int32 at = -1;
    UInt32 rc = mp_marks->FindMark(1, static_cast<UInt16>(item), time, &at);
    if (rc == kNoEntry) return 0;
    if (rc != 0) return rc;
    PlayListMarkEntry m{};
    // The search result may be a mark at another position, so item and time must both match.
    if (at < 0 || mp_marks->GetMark(static_cast<UInt32>(at), &m) != 0 || m.ref_to_PlayItem_id != item ||
        m.mark_time_stamp != time)
        return 0;
    *number = GetEntryMarkNumber(static_cast<UInt32>(at));
    return 0;
}

// Derives the record time at `time` from mark n. Both outputs are zeros, with a zero status, if
// the mark is not earlier than `time` or has no date, so callers must look at the date and not
// just at the status.
UInt32 hdAvcIfo_Mpls::GetMarkRecordDateTime(UInt32 n, UInt32 time, hdAvcIfo_DbTimeUtil::TimeZoneRecord* zone,
                                            hdAvcIfo_DbTimeUtil::DateTimeRecord* dateTime) const {
    if (zone == nullptr || dateTime == nullptr) return kBadArgument;
    *zone = {};
    *dateTime = {};
    PlayListMarkDesc mark{};
    UInt32 rc = GetPlayListMark(n, &mark);
    if (rc != 0) return HDAVC_DB_LOGGED(kMplsSource, rc);
    if (mark.timeStamp < time && IsValidDateTime(mark.dateTime)) {
        *zone = mark.timeZone;
        *dateTime = mark.dateTime;
        hdAvcIfo_Util::AddTime(time - mark.timeStamp, dateTime);
    }
    return 0;
}

// Derives the record time of a position from the earliest dated mark in its run of connected
// items, adding the playing time between them. The outputs stay zero if no such mark exists.
UInt32 hdAvcIfo_Mpls::GetRecordDateTime(UInt32 item, UInt32 time, hdAvcIfo_DbTimeUtil::TimeZoneRecord* zone,
                                        hdAvcIfo_DbTimeUtil::DateTimeRecord* dateTime) const {
    if (zone == nullptr || dateTime == nullptr || m_constructError != 0) return kBadArgument;
    *zone = {};
    *dateTime = {};
    if (Item(item) == nullptr) return kBadArgument;
    // Connection condition 6 ties an item to the one before it. Going back to the first item
    // without it finds where the run starts; marks before that are not used.
    UInt32 run = item;
    while (run > 0 && Item(run)->connection_condition == 6) --run;
    for (UInt32 i = 0; i < mp_marks->GetCount(); ++i) {
        PlayListMarkDesc mark{};
        UInt32 rc = GetPlayListMark(i, &mark);
        if (rc != 0) return HDAVC_DB_LOGGED(kMplsSource, rc);
        if (mark.playItem < run) continue;
        // Marks are taken to be in order, so the first one past the position ends the search.
        if (mark.playItem > item || (mark.playItem == item && mark.timeStamp > time)) break;
        if (!IsValidDateTime(mark.dateTime)) continue;
        UInt32 elapsed;
        if (mark.playItem == item) {
            elapsed = time - mark.timeStamp;
        } else {
            // Adds the rest of the mark's item, the whole items between and the way into the
            // target item. With a mark at 300 in an item ending at 500, a middle item from 100 to
            // 400 and a target starting at 1000, the time 1050 gives 200 + 300 + 50 = 550.
            elapsed = Item(mark.playItem)->OUT_time - mark.timeStamp;
            for (UInt32 k = mark.playItem + 1; k < item; ++k) elapsed += Item(k)->OUT_time - Item(k)->IN_time;
            elapsed += time - Item(item)->IN_time;
        }
        *zone = mark.timeZone;
        *dateTime = mark.dateTime;
        hdAvcIfo_Util::AddTime(elapsed, dateTime);
        return 0;
    }
    return HDAVC_DB_LOGGED(kMplsSource, kNoEntry);
}

// ---- sub paths ----

bool hdAvcIfo_Mpls::SubPathInRange(UInt32 n) const {
    // A sub path number must be below both the count in the list header and the capacity of the
    // storage. A playlist without sub path storage has none in range.
    hdAvcIfo_PlayList::HeaderRecord header{};
    if (m_constructError != 0 || mp_playList->GetSubPaths() == nullptr) return false;
    mp_playList->GetHeader(&header);
    return n < header.number_of_SubPaths && n < mp_playList->GetSubPaths()->GetCapacity();
}

// The range check comes first because it also establishes that the sub path storage exists before
// it is used.
UInt32 hdAvcIfo_Mpls::GetSubPath(UInt32 n, SubPathHead* head) const {
    if (!SubPathInRange(n)) return kBadArgument;
    return mp_playList->GetSubPaths()->GetSubPath(n, head);
}

UInt32 hdAvcIfo_Mpls::SetSubPath(UInt32 n, const SubPathHead* head) {
    if (!SubPathInRange(n)) return kBadArgument;
    return mp_playList->GetSubPaths()->SetSubPath(n, head);
}

UInt32 hdAvcIfo_Mpls::GetSubPlayItem(UInt32 n, UInt32 k, SubPlayItemRecord* item) const {
    if (!SubPathInRange(n)) return kBadArgument;
    return mp_playList->GetSubPaths()->GetSubPlayItem(n, k, item);
}

UInt32 hdAvcIfo_Mpls::SetSubPlayItem(UInt32 n, UInt32 k, const SubPlayItemRecord* item) {
    if (!SubPathInRange(n)) return kBadArgument;
    return mp_playList->GetSubPaths()->SetSubPlayItem(n, k, item);
}
