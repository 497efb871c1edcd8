// The movie object file (MovieObject.bdmv): movie objects, each a run of 12-byte
// navigation commands with its flags, all kept in one command area in object order and
// read and written in one pass. Capacities: 1,001 objects, 20,000 commands, 614,400 bytes.
#pragma once

#include <memory>
#include <vector>

#include "ifo/hdavc/CMN/hdavc_navcmd.h"
#include "ifo/hdavc/DB/hdavc_db_time.h"
#include "ifo/hdavc/DB/hdavc_ext_data.h"
#include "ifo/hdavc/DB/hdavc_status.h"
#include "mpr/utils/mpr_types.h"

class hdAvcIfo_File;
class hdAvcIfo_Ver;

class hdAvcIfo_MovieObject {
public:
    static constexpr UInt32 kMaxObjects = 1001;
    static constexpr UInt32 kMaxCommands = 20000;
    static constexpr UInt32 kMaxFileSize = 614400;
    static constexpr UInt32 kObjectsFull = 0xa051000f;
    static constexpr UInt32 kNoObject = 0xa0510012;
    static constexpr UInt32 kFileTooLarge = 0xa0510013;

    hdAvcIfo_MovieObject(hdAvcIfo_File* file, hdAvcIfo_Ver* ver, UInt32 deviceKind);
    ~hdAvcIfo_MovieObject() { Release(); }
    UInt32 Create();
    UInt32 SetFile(hdAvcIfo_File* file);
    void Initialize();
    void Release();

    UInt32 Read();
    UInt32 Write();
    // Eight bytes after the objects: the time-zone byte and the packed date-time (null: zeros).
    UInt32 WriteWithTimeStamp(const hdAvcIfo_DbTimeUtil::TimeZoneRecord* zone, const hdAvcIfo_DbTimeUtil::DateTimeRecord* time);
    UInt32 ReadWrite(UInt32 mode);
    UInt32 CalcLength() const;
    UInt32 GetFileLength() const { return CalcLength() + 44; }

    UInt32 AddObject(UInt32* index);
    UInt32 AddObject(UInt16* index);
    UInt32 AddCommand(UInt32 object, UInt32* index, const UInt8* command);
    UInt32 AddCommand(UInt32 object, UInt32* index, const NavCommand& command);
    UInt32 SetCommand(UInt32 object, UInt32 command, const UInt8* bytes);
    UInt32 GetCommand(UInt32 object, UInt32 command, UInt8* bytes) const;
    UInt32 GetDecodedCommand(UInt32 object, UInt32 command, NavCommand* decoded) const;
    UInt32 GetNumOfCommands(UInt32 object, UInt32* count) const;
    UInt32 GetObjectFlags(UInt32 object, UInt8* flags4) const;
    UInt32 SetObjectFlags(UInt32 object, UInt8 resume, const UInt8* flags2);
    UInt32 GetNumOfObjects() const { return m_numberOfMobjs; }
    hdAvcIfo_Status* GetStatus() { return m_status.get(); }
    bool IsCreated() const { return !m_commands.empty(); }
    const char* GetTypeIndicator() const { return m_typeIndicator; }
    const char* GetVersion() const { return m_version; }

private:
    struct ObjectRecord {
        UInt8 resume;
        UInt8 flags[2];
        UInt16 commands;
    };
    // Place of object i's first command in the command area.
    UInt32 FirstPlace(UInt32 object) const;
    UInt32 TotalCommands() const { return FirstPlace(m_numberOfMobjs); }

    hdAvcIfo_File* mp_file = nullptr;
    hdAvcIfo_Ver* mp_ver;
    UInt32 m_deviceKind;
    char m_typeIndicator[4] = {};
    char m_version[4] = {};
    UInt32 m_extAddress = 0;
    UInt8 m_reserved[28] = {};
    UInt32 m_length = 6;
    UInt8 m_reserved2[4] = {};
    UInt16 m_numberOfMobjs = 0;
    std::vector<ObjectRecord> m_objects;
    std::vector<UInt8> m_commands;
    std::unique_ptr<hdAvcIfo_MobjExtData> m_extData;
    std::unique_ptr<hdAvcIfo_Status> m_status;
};
