// The media core's file layer by path over the media managers' media, as far as the
// interface object needs it now: managers are registered and cleared (answering 0), and
// every file operation answers MPR::ER_NOT_SUPPORT until the file layer is built.
#pragma once

#include "mpr/mprif/mpr_def.h"

namespace MPR {
typedef UInt32 OpenMode;
typedef UInt32 FileSeek;
typedef UInt32 AccessMode;  // 0 exists, 2 writable, 4 readable
struct Stat {
    UInt32 word[14];
};
struct _FindInfo;
}  // namespace MPR

class MprFileIf {
public:
    static MPR::ErrCd Init(const UInt32* mmgrIds, UInt32 count);
    static MPR::ErrCd RegisterMMgrIf(const UInt32* mmgrIds, UInt32 count);
    static MPR::ErrCd ClearRegisteredMMgrIf(const UInt32* mmgrIds, UInt32 count);
    static UInt32 GetRegisteredCount() { return s_registered; }

    static MPR::ErrCd Open(const char* path, MPR::OpenMode mode, UInt32* handle);
    static MPR::ErrCd Close(UInt32 handle, UInt32 force);
    static MPR::ErrCd Read(UInt32 handle, void* buffer, UInt32 length, UInt32* done);
    static MPR::ErrCd Write(UInt32 handle, const void* buffer, UInt32 length, UInt32* done);
    static MPR::ErrCd WriteAndFlush(UInt32 handle, const void* buffer, UInt32 length, UInt32* done);
    static MPR::ErrCd Seek(UInt32 handle, Int64 offset, MPR::FileSeek origin, UInt64* position);
    static MPR::ErrCd GetFileSize(UInt32 handle, UInt64* size);
    static MPR::ErrCd Fstat(UInt32 handle, MPR::Stat* stat);
    static MPR::ErrCd Stat(const char* path, MPR::Stat* stat);
    static MPR::ErrCd Remove(const char* path);
    static MPR::ErrCd Mkdir(const char* path);
    static MPR::ErrCd Chmod(const char* path, UInt8 attribute);
    static MPR::ErrCd Access(const char* path, MPR::AccessMode mode);
    static MPR::ErrCd FindFirst(const char* pattern, MPR::_FindInfo* info);
    static MPR::ErrCd FindNext(MPR::_FindInfo* info);
    static MPR::ErrCd GetMediaRemainInfo(const char* path, UInt64* mediaSize, UInt64* remainWhole,
                                         UInt64* remainMovie, UInt64* remainStill);

private:
    static UInt32 s_registered;
};
