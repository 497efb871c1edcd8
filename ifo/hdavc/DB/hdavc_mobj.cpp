/*
 * Holds a list of movie objects and their navigation commands in memory and transfers them to or
 * from a file. The commands of all objects lie in one flat table in object order, so an object's
 * first command is found by adding up the counts before it, and inserting a command shifts those
 * behind it. ReadWrite handles the common layout in both directions; Read adds the extension data,
 * and the write methods set the length first and flush last. Create must succeed before the tables
 * can be used.
 */
#include "ifo/hdavc/DB/hdavc_mobj.h"

#include <cstring>
#include <new>

#include "ifo/hdavc/CMN/hdavc_util.h"
#include "ifo/hdavc/CMN/hdavc_ver.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_db_time.h"

using namespace hdavc_db;

namespace {
constexpr const char* kMobjSource = "./DB/hdAvcIfo_MovieObject";
constexpr UInt32 kCmd = hdAvcIfo_NavCmd::kCommandSize;
}  // namespace

hdAvcIfo_MovieObject::hdAvcIfo_MovieObject(hdAvcIfo_File* file, hdAvcIfo_Ver* ver, UInt32 deviceKind)
    : mp_ver(ver), m_deviceKind(deviceKind) {
    // Create comes first because SetFile also hands the file to the extension data object that
    // Create makes.
    Create();
    SetFile(file);
}

UInt32 hdAvcIfo_MovieObject::Create() {
    try {
        // Both tables get their full capacity at once, so adding objects or commands later never
        // reallocates them.
        m_objects.assign(kMaxObjects, ObjectRecord{});
        m_commands.assign(static_cast<size_t>(kMaxCommands) * kCmd, 0);
        m_extData = std::make_unique<hdAvcIfo_MobjExtData>();
        m_extData->SetVer(mp_ver);
        m_status = std::make_unique<hdAvcIfo_Status>(hdAvcIfo_Status::kNotUpdated);
    } catch (const std::bad_alloc&) {
        // Drops whatever was allocated before the failure, so no half-built object remains.
        Release();
        return kNoMemory;
    }
    Initialize();
    return 0;
}

UInt32 hdAvcIfo_MovieObject::SetFile(hdAvcIfo_File* file) {
    if (file == nullptr) return kBadArgument;
    mp_file = file;
    if (m_extData) m_extData->SetFile(file);
    return 0;
}

void hdAvcIfo_MovieObject::Initialize() {
    if (!IsCreated()) return;
    std::memcpy(m_typeIndicator, "MOBJ", 4);
    std::memset(m_version, 0, 4);
    if (mp_ver != nullptr) std::memcpy(m_version, mp_ver->GetVersion(hdAvcIfo_Ver::kMovieObject), 4);
    m_extAddress = 0;
    std::memset(m_reserved, 0, sizeof m_reserved);
    // An empty list has length 6: four reserved bytes and the 2-byte object count, matching
    // CalcLength. The tables are not cleared, since only entries covered by m_numberOfMobjs count.
    m_length = 6;
    std::memset(m_reserved2, 0, sizeof m_reserved2);
    m_numberOfMobjs = 0;
    if (m_status) m_status->SetStatus(hdAvcIfo_Status::kInitial);
}

void hdAvcIfo_MovieObject::Release() {
    m_objects.clear();
    m_commands.clear();
    m_extData.reset();
    m_status.reset();
    m_numberOfMobjs = 0;
}

// With command counts 2 and 3, object 1 starts at place 2. An index at or past the object count
// gives the total.
UInt32 hdAvcIfo_MovieObject::FirstPlace(UInt32 object) const {
    UInt32 place = 0;
    for (UInt32 i = 0; i < object && i < m_numberOfMobjs; ++i) place += m_objects[i].commands;
    return place;
}

// Each object adds 4 bytes, two of flags and two of command count, besides its commands. The type,
// version, address and length fields ahead are not counted.
UInt32 hdAvcIfo_MovieObject::CalcLength() const {
    return 6 + 4 * static_cast<UInt32>(m_numberOfMobjs) + kCmd * TotalCommands();
}

UInt32 hdAvcIfo_MovieObject::ReadWrite(UInt32 mode) {
    if (!IsCreated() || mp_file == nullptr) return kBadArgument;
    Transfer t{*mp_file, mode};
    if (t.bytes(m_typeIndicator, 4).rc != 0) return HDAVC_DB_LOGGED(kMobjSource, t.rc);
    if (std::memcmp(m_typeIndicator, "MOBJ", 4) != 0) return kWrongType;
    const char* own = mp_ver != nullptr ? mp_ver->GetVersion(hdAvcIfo_Ver::kMovieObject) : "0000";
    if (mode == kWrite) std::memcpy(m_version, own, 4);
    if (t.bytes(m_version, 4).rc != 0) return HDAVC_DB_LOGGED(kMobjSource, t.rc);
    // Device kind 4 also accepts the alternative clip version; for other kinds the version must
    // match exactly.
    if (mode == kRead && std::memcmp(m_version, own, 4) != 0 &&
        !(m_deviceKind == 4 && mp_ver != nullptr && std::memcmp(m_version, mp_ver->GetAltClipVersion(), 4) == 0))
        return HDAVC_DB_LOGGED(kMobjSource, kBadVersion);
    t.d32(&m_extAddress).bytes(m_reserved, sizeof m_reserved);
    UInt16 count = m_numberOfMobjs;
    t.d32(&m_length).bytes(m_reserved2, 4).d16(&count);
    if (t.rc != 0) return HDAVC_DB_LOGGED(kMobjSource, t.rc);
    // A file declaring more objects than the capacity is not taken in.
    if (mode == kRead && count > kMaxObjects) return HDAVC_DB_LOGGED(kMobjSource, kOverCapacity);
    // The count grows again as records arrive, so a read that stops early covers only the objects
    // it reached.
    if (mode == kRead) m_numberOfMobjs = 0;
    UInt32 place = 0;
    for (UInt32 i = 0; i < count; ++i) {
        ObjectRecord& o = m_objects[i];
        // Flags and count pass through locals, so a count just read does not enter the record
        // before it is checked against the table.
        UInt8 flags[2] = {o.flags[0], o.flags[1]};
        // The top bit of the first flag byte is taken from resume: 0x05 with resume set is written
        // as 0x85. Reading splits it off again but also leaves it in flags[0].
        if (mode == kWrite) flags[0] = static_cast<UInt8>((flags[0] & 0x7f) | (o.resume != 0 ? 0x80 : 0));
        UInt16 commands = o.commands;
        t.bytes(flags, 2).d16(&commands);
        if (t.rc != 0) return HDAVC_DB_LOGGED(kMobjSource, t.rc);
        if (mode == kRead) {
            // Keeps the command transfer below inside the flat table.
            if (place + commands > kMaxCommands) return HDAVC_DB_LOGGED(kMobjSource, kOverCapacity);
            o.resume = flags[0] >> 7;
            o.flags[0] = flags[0];
            o.flags[1] = flags[1];
            o.commands = commands;
            m_numberOfMobjs = static_cast<UInt16>(i + 1);
        }
        if (commands > 0 && t.bytes(&m_commands[static_cast<size_t>(place) * kCmd], kCmd * commands).rc != 0)
            return HDAVC_DB_LOGGED(kMobjSource, t.rc);
        place += commands;
    }
    // Address 0 means no extension data follows. Read and Write treat this code as a normal end.
    if (m_extAddress == 0) return kEmptyArea;
    return HDAVC_DB_LOGGED(kMobjSource, mp_file->RwPadTo(mode, m_extAddress));
}

UInt32 hdAvcIfo_MovieObject::Read() {
    UInt32 rc = ReadWrite(kRead);
    if (rc == kEmptyArea) return 0;
    if (rc != 0) return rc;
    // Unreadable extension data does not fail the read; its header is set to initial values and
    // the movie objects stay usable.
    if (m_extData->Read() != 0) m_extData->InitHeader();
    return 0;
}

UInt32 hdAvcIfo_MovieObject::Write() {
    // The length is stored ahead of the objects, so it must be known before the transfer starts.
    m_length = CalcLength();
    // A zero address makes ReadWrite finish with kEmptyArea, so no extension data is written.
    m_extAddress = 0;
    UInt32 rc = ReadWrite(kWrite);
    if (rc != 0 && rc != kEmptyArea) return rc;
    return mp_file->FlushBuffer();
}

UInt32 hdAvcIfo_MovieObject::WriteWithTimeStamp(const hdAvcIfo_DbTimeUtil::TimeZoneRecord* zone,
                                                const hdAvcIfo_DbTimeUtil::DateTimeRecord* time) {
    if (!IsCreated() || mp_file == nullptr) return kBadArgument;
    m_length = CalcLength();
    m_extAddress = 0;
    ReadWrite(kWrite);
    // The stamp follows the movie objects directly: the time zone in byte 0, the date and time
    // from byte 1.
    UInt8 stamp[8] = {};
    hdAvcIfo_DbTimeUtil::EncodeTimeZone(&stamp[0], zone);
    hdAvcIfo_DbTimeUtil::EncodeDateTime(&stamp[1], time);
    UInt32 rc = mp_file->Access(kWrite, stamp, sizeof stamp);
    return rc != 0 ? rc : mp_file->FlushBuffer();
}

UInt32 hdAvcIfo_MovieObject::AddObject(UInt32* index) {
    if (index == nullptr || !IsCreated()) return kBadArgument;
    if (m_numberOfMobjs >= kMaxObjects) return kObjectsFull;
    // Replaces anything an earlier use left in this slot.
    m_objects[m_numberOfMobjs] = ObjectRecord{1, {0, 0}, 0};
    ++m_numberOfMobjs;
    // The object is added first so that GetFileLength includes it, and taken back if the file
    // would grow too large.
    if (GetFileLength() >= kMaxFileSize) {
        --m_numberOfMobjs;
        return kFileTooLarge;
    }
    *index = m_numberOfMobjs - 1u;
    return 0;
}

UInt32 hdAvcIfo_MovieObject::AddObject(UInt16* index) {
    if (index == nullptr) return kBadArgument;
    UInt32 wide = 0;
    UInt32 rc = AddObject(&wide);
    if (rc == 0) *index = static_cast<UInt16>(wide);
    return rc;
}

// Appends to the given object and returns the command's index within that object, not its place in
// the table.
UInt32 hdAvcIfo_MovieObject::AddCommand(UInt32 object, UInt32* index, const UInt8* command) {
    if (command == nullptr || index == nullptr || !IsCreated()) return kBadArgument;
    if (object >= m_numberOfMobjs) return kNoObject;
    // Taken before the count is raised, because the move below needs the old total.
    UInt32 total = TotalCommands();
    if (total >= kMaxCommands) return kObjectsFull;
    ObjectRecord& o = m_objects[object];
    ++o.commands;
    *index = o.commands - 1u;
    if (GetFileLength() > kMaxFileSize) {
        --o.commands;
        *index = 0;
        return kFileTooLarge;
    }
    // With counts 2 and 3, adding to object 0 gives place 2. The three commands at 2 to 4 move to
    // 3 to 5, and the new one goes into the gap. The ranges overlap, hence memmove.
    UInt32 at = FirstPlace(object) + o.commands - 1;
    UInt8* base = m_commands.data();
    std::memmove(base + static_cast<size_t>(at + 1) * kCmd, base + static_cast<size_t>(at) * kCmd,
                 static_cast<size_t>(total - at) * kCmd);
    std::memcpy(base + static_cast<size_t>(at) * kCmd, command, kCmd);
    return 0;
}

UInt32 hdAvcIfo_MovieObject::AddCommand(UInt32 object, UInt32* index, const NavCommand& command) {
    if (index == nullptr) return kBadArgument;
    UInt8 bytes[kCmd];
    UInt32 rc = hdAvcIfo_NavCmd::EncodeCommand(&command, bytes);
    if (rc != 0) return rc;
    UInt32 at = 0;
    rc = AddCommand(object, &at, bytes);
    if (rc == 0) *index = at;
    return rc;
}

// Overwrites a command in place and leaves the counts alone; AddCommand is the way to lengthen an
// object.
UInt32 hdAvcIfo_MovieObject::SetCommand(UInt32 object, UInt32 command, const UInt8* bytes) {
    if (object >= kMaxObjects || !IsCreated() || bytes == nullptr) return kBadArgument;
    UInt32 place = FirstPlace(object) + command;
    // command is tested by itself as well, because a huge value could wrap the sum back into
    // range.
    if (command >= kMaxCommands || place >= kMaxCommands) return kObjectsFull;
    std::memcpy(&m_commands[static_cast<size_t>(place) * kCmd], bytes, kCmd);
    return 0;
}

UInt32 hdAvcIfo_MovieObject::GetCommand(UInt32 object, UInt32 command, UInt8* bytes) const {
    if (bytes == nullptr || !IsCreated() || object >= m_numberOfMobjs || command >= m_objects[object].commands)
        return kBadArgument;
    std::memcpy(bytes, &m_commands[static_cast<size_t>(FirstPlace(object) + command) * kCmd], kCmd);
    return 0;
}

UInt32 hdAvcIfo_MovieObject::GetDecodedCommand(UInt32 object, UInt32 command, NavCommand* decoded) const {
    UInt8 bytes[kCmd];
    UInt32 rc = GetCommand(object, command, bytes);
    return rc != 0 ? rc : hdAvcIfo_NavCmd::DecodeCommand(bytes, decoded);
}

UInt32 hdAvcIfo_MovieObject::GetNumOfCommands(UInt32 object, UInt32* count) const {
    if (count == nullptr) return kBadArgument;
    *count = 0;
    if (object >= m_numberOfMobjs) return kBadArgument;
    *count = m_objects[object].commands;
    return 0;
}

UInt32 hdAvcIfo_MovieObject::GetObjectFlags(UInt32 object, UInt8* flags4) const {
    if (flags4 == nullptr || object >= m_numberOfMobjs) return kBadArgument;
    const ObjectRecord& o = m_objects[object];
    flags4[0] = o.resume;
    flags4[1] = 0;
    flags4[2] = o.flags[0];
    flags4[3] = o.flags[1];
    return 0;
}

UInt32 hdAvcIfo_MovieObject::SetObjectFlags(UInt32 object, UInt8 resume, const UInt8* flags2) {
    if (flags2 == nullptr || object >= kMaxObjects || !IsCreated()) return kBadArgument;
    ObjectRecord& o = m_objects[object];
    // resume decides the stored top bit on a write, whatever flags2[0] holds there.
    o.resume = resume;
    o.flags[0] = flags2[0];
    o.flags[1] = flags2[1];
    return 0;
}
