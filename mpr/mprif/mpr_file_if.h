// MprFileIf: the media core's file layer by full path and by handle over the media
// managers' media. It picks the manager from the path's prefix (or, for a handle, from the
// handle lists it keeps per registered manager), runs the manager's file operation and
// converts its result into an MPR result code. Managers are named by their 32-bit
// interface handles (MMgrIf::GetHandle), as the flat API carries them.
#pragma once

#include "mpr/mmgr/mmgr_file.h"
#include "mpr/mprif/mpr_def.h"
#include "mpr/utils/mpr_util_lock.h"

class MMgr;

class MprFileIf {
public:
    // Registration (arrays of manager handles and their count).
    static MPR::ErrCd Init(const UInt32* mmgrIds, UInt32 count);
    static MPR::ErrCd RegisterMMgrIf(const UInt32* mmgrIds, UInt32 count);
    static MPR::ErrCd ClearRegisteredMMgrIf(const UInt32* mmgrIds, UInt32 count);
    static UInt32 GetRegisteredCount();

    static MPR::ErrCd Open(const char* path, MPR::OpenMode mode, UInt32* handle);
    // force: a forced close also drops a handle whose medium is gone.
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
    // Megabytes (the manager's answer widened).
    static MPR::ErrCd GetMediaRemainInfo(const char* path, UInt64* mediaSize, UInt64* remainWhole,
                                         UInt64* remainMovie, UInt64* remainStill);
    // Whether a registered manager's prefix begins the path (followed by a separator).
    static bool ServesPath(const char* path);
    // Hands these operations to the AV index's file interface (CS_AviFileIf), which stands
    // below the media core and reaches its files only through them.
    static void InstallAviFileLayer();
    // The media core's end takes it off again (when it is still the one installed) and puts
    // back the layer it replaced.
    static void RemoveAviFileLayer();
};

// The table behind MprFileIf: up to five managers, each with the list of the handles
// opened through it. The console walks it.
class MprFileIfCore {
public:
    static constexpr UInt32 kMaxMMgrCount = 5;  // MAX_MMGR_COUNT
    static constexpr int kLockTimeout = 10000;  // milliseconds, both locks

    struct HandleCell {
        UInt32 handle;
        HandleCell* mp_next;
        HandleCell* mp_prev;
    };
    struct HandleList {
        HandleCell* mp_first;
        HandleCell* mp_last;
    };
    struct Entry {
        MMgr* mp_mmgr;
        HandleList list;
    };

    static Entry m_mmgrInsTbl[kMaxMMgrCount];
    static UInt32 m_mmgrInsNum;
    // Over the handle lists; and over the table's membership. Operations hold the table
    // lock shared from their lookup to their end, so a clearing waits for them.
    static MprUtil_RwLock& HandleLock();
    static MprUtil_RwLock& TableLock();

    // 0, or 8 with "Unknown!" for a list with a first cell but no last, or without memory.
    static MPR::ErrCd AddHandleCell(HandleList* list, UInt32 handle);
    // 1 and the cell when a cell of the list holds the handle, else 0.
    static int SearchHandleCell(HandleCell* first, UInt32 handle, HandleCell** out);
    static void RemoveHandleCell(HandleList* list, HandleCell* cell);
};
