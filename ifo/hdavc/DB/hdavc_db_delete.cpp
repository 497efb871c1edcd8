// The database tools' real-chapter deletion.
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"

UInt32 hdAvcIfo_DBTools::DeleteRealChapter(UInt32, UInt32, UInt32, UInt32, UInt8) {
    return HDAVC_DB_LOGGED("./DB/hdAvcIfo_DBTools", hdavc_db::kNotSupported);
}
