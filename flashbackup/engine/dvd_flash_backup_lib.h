// The flash backup service's entry for the rest of the system: one entry per engine
// operation; those that change the control record or the read buffers hold the service
// lock around the call (the entries whose operation locks by itself, and the reads, do not).
#pragma once

#include "flashbackup/engine/dfb.h"
#include "mpr/utils/mpr_types.h"

class DvdFlashBackupLib {
public:
    static int Init(Int32* blockNum, Int32* sectorNum, Int32* sectorSize);
    static int Quit();
    static int CreateSector(UInt32 type, int idCheck, UInt32 baseSize, UInt32 maxLength, int* handle, int* id);
    static int OpenSector(UInt32 type, UInt32 id, int idCheck, int* handle);
    static int CloseSector(int handle);
    static int DeleteSector(UInt32 type, UInt32 id, int idCheck);
    static int AllDeleteFileType();
    static int WaitDeleteSector();
    static int CheckExistFile(UInt32 type, int flag);
    static int GetStatus(int handle, int* status);
    static int ChangeSectorStatus(int handle, int* status);
    static int ChangeSectorToValid(int handle);
    static int ChangeSectorRelocateReady(int handle);
    static int ChangeSectorRelocateComp(int handle);
    static int AddSectorData(int handle, UInt32 length, const void* data, UInt32* resultLength, Int32* startPoint);
    static int AddSectorData(int handle, UInt32 length, const void* data, UInt32* resultLength);
    static int ReadSector(int handle, UInt32 length, void* buffer, UInt32* resultLength);
    static int SetWritePoint(int handle, UInt32 length);
    static int ChangeSeekPoint(int handle, int origin, Int32 offset);
    static int GetSectorLength(int handle, Int32* length);
    static int GetSectorInfo(int handle, DfbSectorInfo* info);
    static int GetDataAreaSize(UInt32* areaSize, UInt32* freeSize);
    static int FlushBuffer(int handle);
    static int AllFlushBuffer();
    static int GetReserveAreaData(UInt8* destination);
    static int SetAndUpdateReserveAreaData(const UInt8* source);
    static int ForceDeleteSector();
    static int ForceReadSector(UInt32 address, UInt32 length, void* buffer, UInt32* resultLength);
    static int ForceWriteSector(UInt32 address, UInt32 length, const void* data, UInt32* resultLength);
    static int GetCtrlInfo(UInt8* destination);
    static int GetReadBuffer();
    static int FreeReadBuffer();
    static bool IsValidCtrlInfoFormation();
    static bool IsFlashAllCleared();
    static bool IsBadBlockEmergence();
};
