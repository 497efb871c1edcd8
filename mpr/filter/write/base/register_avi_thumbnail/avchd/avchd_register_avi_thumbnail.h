// AvchdRegisterAviThumbnail: the AVCHD writer's registration worker. Each finished content
// the writer hands over with register type 1 is registered, with its thumbnail and face
// record, in the medium's AVCHD database; other register types (the pieces of a divided
// recording) need no registration and succeed untouched. The database's code is turned
// into the registration's own code, which the base reports to the writer.
//
// Threads: Register runs on the worker's own thread; the database serialises its calls.
#pragma once

#include "mpr/filter/write/base/register_avi_thumbnail/base/base_register_avi_thumbnail.h"

class hdAvcIfo_If;

class AvchdRegisterAviThumbnail : public BaseRegisterAviThumbnail {
public:
    enum Result : UInt32 {
        ER_DB_CMD = 0x56003107,
        ER_DB_WRITE = 0x56003108,
        ER_DB_ARGUMENT = 0x56003109,
        ER_DB_MEDIA = 0x5600310A,
        ER_DB_FULL = 0x5600310E,
        ER_DB_OTHER = 0x56003203,
    };

    // `database`: the media manager's reference, so that a database made later is found.
    AvchdRegisterAviThumbnail(hdAvcIfo_If** database, ThreadInfo::Tid tid);
    ~AvchdRegisterAviThumbnail() override;

    UInt32 Register(UInt32 registerType, const UInt8* contentInfo, void* thumbnail, const FaceInfoRecord* faceInfo,
                    UInt32 gps1, UInt32 gps2, UInt32 marking1, UInt32 marking2) override;

    // The registration's code for a database result (0 stays 0).
    static UInt32 ConvertDbError(UInt32 dbResult);

private:
    hdAvcIfo_If** mpp_database;
};
