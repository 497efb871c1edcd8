/*
 * Passes a finished recording's content information, thumbnail and faces to the AVCHD database and
 * turns the database's answer into the registration's own codes. Register does the work: it drops
 * types other than 1, fills in for missing faces or a missing database, and sends failures through
 * ConvertDbError. Each failure is traced and logged twice, first with the database's code and then
 * with the converted one.
 */
#include "mpr/filter/write/base/register_avi_thumbnail/avchd/avchd_register_avi_thumbnail.h"

#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mpr/filter/write/base/base_movie_writer_mon.h"

namespace {

constexpr UInt32 kRatKind = BaseMovieWriterMon::KIND_RAT;
constexpr UInt32 kRatFormat = BaseMovieWriterMon::FMT_AVCHD;
constexpr const char* kSource = "write/base/registerAviThumbnail/avchd/avchdRegisterAviThumbnail";
constexpr const char* kConstructor = "AvchdRegisterAviThumbnail::AvchdRegisterAviThumbnail(hdAvcIfo_If**, ThreadInfo::Tid)";
constexpr const char* kDestructor = "virtual AvchdRegisterAviThumbnail::~AvchdRegisterAviThumbnail()";

// The database's codes the registration tells apart.
struct DbErrorRow {
    UInt32 database, registration;
};
constexpr DbErrorRow kDbErrors[] = {
    {0xA0100006, AvchdRegisterAviThumbnail::ER_DB_ARGUMENT}, {0xA0200001, AvchdRegisterAviThumbnail::ER_DB_CMD},
    {0xA0400001, AvchdRegisterAviThumbnail::ER_DB_WRITE},    {0xA0400002, AvchdRegisterAviThumbnail::ER_DB_FULL},
    {0xA0800001, AvchdRegisterAviThumbnail::ER_DB_MEDIA},
};

// Callers pass __LINE__ themselves, so the trace and the log point at the failing step and not at
// this helper.
void register_error(const char* text, UInt32 site, UInt32 code, int line) {
    BaseMovieWriterMon::TraceError(kRatKind, kRatFormat, text, code, kSource, line);
    BaseMovieWriterMon::LogError(site, code, line);
}

}  // namespace

// The address of the caller's database pointer is kept, not the pointer itself, so Register sees a
// database that was replaced or removed since. That variable must outlive this object's
// registrations.
AvchdRegisterAviThumbnail::AvchdRegisterAviThumbnail(hdAvcIfo_If** database, ThreadInfo::Tid tid)
    : BaseRegisterAviThumbnail(tid), mpp_database(database) {
    BaseMovieWriterMon::TraceFunctionIn(kRatKind, kRatFormat, kConstructor);
    BaseMovieWriterMon::LogTrace(0x3811, 0, 0);
    BaseMovieWriterMon::TraceFunctionOut(kRatKind, kRatFormat, kConstructor, 0);
}

AvchdRegisterAviThumbnail::~AvchdRegisterAviThumbnail() {
    BaseMovieWriterMon::TraceFunctionIn(kRatKind, kRatFormat, kDestructor);
    BaseMovieWriterMon::LogTrace(0x3812, 0, 0);
    BaseMovieWriterMon::TraceFunctionOut(kRatKind, kRatFormat, kDestructor, 0);
}

// A code without a row becomes ER_DB_OTHER, so an unknown failure never passes as success;
// 0xA0400002, for example, becomes ER_DB_FULL.
UInt32 AvchdRegisterAviThumbnail::ConvertDbError(UInt32 dbResult) {
    if (dbResult == 0) return 0;
    for (const DbErrorRow& row : kDbErrors)
        if (row.database == dbResult) return row.registration;
    return ER_DB_OTHER;
}

// The GPS and marking words stay unused: the AVCHD writer hands each recording's GPS
// readings and marks to the database as they are fixed, never with the registration.
UInt32 AvchdRegisterAviThumbnail::Register(UInt32 registerType, const UInt8* contentInfo, void* thumbnail,
                                           const FaceInfoRecord* faceInfo, UInt32, UInt32, UInt32, UInt32) {
    // Other types are answered with 0, so the caller takes them as done although nothing reached
    // the database.
    if (registerType != 1) {
        BaseMovieWriterMon::TraceHex(BaseMovieWriterMon::CH_DBG, kRatKind, kRatFormat, "No Register. registerType = ",
                                     registerType);
        BaseMovieWriterMon::LogTrace(0x3831, registerType, 0);
        return 0;
    }
    hdAvcIfo_If* database = mpp_database != nullptr ? *mpp_database : nullptr;
    // The zeroed record gives the call a valid status address when no face information came.
    const FaceInfoRecord none{};
    const FaceInfoRecord& faces = faceInfo != nullptr ? *faceInfo : none;
    // The count is 0 without entries, whatever the status says, so the database is never given a
    // count along with a null list.
    const UInt32 faceCount = faces.faceData != nullptr ? faces.status.totalFaceNum : 0;
    // No database object: the medium's database is gone, as the database says of a medium
    // it cannot reach.
    const UInt32 result = database != nullptr
                              ? database->RegisterContent(contentInfo, thumbnail, faceCount, &faces.status,
                                                          faces.faceData, 0, nullptr, 0, nullptr)
                              : 0xA0800001u;
    if (result == 0) return 0;
    register_error("hdAvcIfo_If::RegisterContent() failed.", 0x3881, result, __LINE__);
    // A missing database takes this path too: 0xA0800001 becomes ER_DB_MEDIA, the same as when the
    // database reports it.
    const UInt32 code = ConvertDbError(result);
    register_error("hdAvcIfo_If::RegisterContent() failed.", 0x3881, code, __LINE__);
    return code;
}
