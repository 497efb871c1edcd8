// Result codes shared by the database file model, and the one way its classes log a
// failure: the source name of the class, the line and the code.
#pragma once

#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "mpr/utils/mpr_types.h"

namespace hdavc_db {
constexpr UInt32 kNotSupported = 0xa0100001;
constexpr UInt32 kNoMemory = 0xa0100005;
constexpr UInt32 kNoData = 0xa0100006;
constexpr UInt32 kSearchInconsistent = 0xa0800001;
constexpr UInt32 kBadArgument = 0xa0810001;
constexpr UInt32 kBadVersion = 0xa0510001;
constexpr UInt32 kNoEntry = 0xa0510002;
constexpr UInt32 kFineFull = 0xa0510003;
constexpr UInt32 kCoarseFull = 0xa0510004;
constexpr UInt32 kOverCapacity = 0xa0510007;
constexpr UInt32 kBehindPosition = 0xa0510008;
constexpr UInt32 kMarksFull = 0xa051000d;
constexpr UInt32 kTableFull = 0xa0510010;
constexpr UInt32 kNoSequence = 0xa0510018;
constexpr UInt32 kBadEntry = 0xa051001b;
constexpr UInt32 kWrongType = 0xa051001c;
constexpr UInt32 kEmptyArea = 0xa0510020;
constexpr UInt32 kIllegalData = 0xa0510026;
constexpr UInt32 kWriteOverCapacity = 0xa0620002;
constexpr UInt32 kNoMakersData = 0xa0ff0001;
constexpr UInt32 kSecondMaker = 0xa0ff0002;
constexpr UInt32 kWrite = 0;
constexpr UInt32 kRead = 1;

// Whether a playlist or clip name read from a card (its five characters) can be joined
// into a path of the database's folders: no character ends the name early, separates
// folders or makes a "." or ".." name.
inline bool IsFolderLocalName(const char* name, UInt32 length) {
    for (UInt32 i = 0; i < length; ++i) {
        const char c = name[i];
        if (c == '\0' || c == '\\' || c == '/' || c == '.') return false;
    }
    return true;
}

// The code, logged when it is not 0.
inline UInt32 Logged(const char* source, UInt32 line, UInt32 rc) {
    if (rc != 0) hdAvcIfo_Log::LogError(source, line, rc);
    return rc;
}

// A chain of field transfers in one direction that stops at the first failure (`rc`).
struct Transfer {
    hdAvcIfo_File& f;
    UInt32 mode;
    UInt32 rc = 0;
    Transfer& d8(UInt8* v) { return rc == 0 ? (rc = f.RwData8(mode, v), *this) : *this; }
    Transfer& d16(UInt16* v) { return rc == 0 ? (rc = f.RwData16(mode, v), *this) : *this; }
    Transfer& d32(UInt32* v) { return rc == 0 ? (rc = f.RwData32(mode, v), *this) : *this; }
    Transfer& bytes(void* p, UInt32 n) { return rc == 0 ? (rc = f.Access(mode, p, n), *this) : *this; }
    Transfer& words(UInt16* p, UInt32 n) {
        for (UInt32 i = 0; i < n; ++i) d16(p + i);
        return *this;
    }
};
}  // namespace hdavc_db

#define HDAVC_DB_LOG(source, code) hdAvcIfo_Log::LogError(source, __LINE__, code)
#define HDAVC_DB_LOGGED(source, code) hdavc_db::Logged(source, __LINE__, code)
