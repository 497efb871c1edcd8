/*
 * Forwards calls to the static DFB engine and hands its result back unchanged, except in the two
 * read buffer entries, which return a fixed 0. No state is kept here: handles, the control record
 * and the lock belong to DFB. Where an entry makes a LibLock, the whole engine call runs under one
 * exclusive hold, which ends only after the return value has been computed. In an entry without
 * one, any locking is left to the engine.
 */
#include "flashbackup/engine/dvd_flash_backup_lib.h"

namespace {
// Reads DFB::mp_ThreadLock when the object is made, so an entry takes whatever lock the engine has
// at that moment, and releases that same lock even if DFB's pointer changes meanwhile.
struct LibLock : FbsLockHold {
    // Use it as a named local. An unnamed LibLock() would be destroyed at the end of its own
    // statement, and the engine call after it would run unlocked.
    LibLock() : FbsLockHold(DFB::mp_ThreadLock) {}
};
}  // namespace

int DvdFlashBackupLib::Init(Int32* blockNum, Int32* sectorNum, Int32* sectorSize) {
    return DFB::Init(blockNum, sectorNum, sectorSize);
}

// Takes no LibLock because the lock does not outlast the stop: a hold made here would call Unlock
// through a pointer kept from before it.
int DvdFlashBackupLib::Quit() {
    return DFB::Quit();
}

int DvdFlashBackupLib::CreateSector(UInt32 type, int idCheck, UInt32 baseSize, UInt32 maxLength, int* handle, int* id) {
    LibLock hold;
    return DFB::CreateSector(type, idCheck, baseSize, maxLength, handle, id);
}

int DvdFlashBackupLib::OpenSector(UInt32 type, UInt32 id, int idCheck, int* handle) {
    LibLock hold;
    return DFB::OpenSector(type, id, idCheck, handle);
}

int DvdFlashBackupLib::CloseSector(int handle) {
    return DFB::CloseSector(handle);
}

int DvdFlashBackupLib::DeleteSector(UInt32 type, UInt32 id, int idCheck) {
    LibLock hold;
    return DFB::DeleteSector(type, id, idCheck);
}

int DvdFlashBackupLib::AllDeleteFileType() {
    return DFB::AllDeleteFileType();
}

int DvdFlashBackupLib::WaitDeleteSector() {
    return DFB::WaitDeleteSector();
}

int DvdFlashBackupLib::CheckExistFile(UInt32 type, int flag) {
    return DFB::CheckExistFile(type, flag);
}

int DvdFlashBackupLib::GetStatus(int handle, int* status) {
    return DFB::GetStatus(handle, status);
}

int DvdFlashBackupLib::ChangeSectorStatus(int handle, int* status) {
    LibLock hold;
    return DFB::ChangeSectorStatus(handle, status);
}

int DvdFlashBackupLib::ChangeSectorToValid(int handle) {
    LibLock hold;
    return DFB::ChangeSectorToValid(handle);
}

int DvdFlashBackupLib::ChangeSectorRelocateReady(int handle) {
    LibLock hold;
    return DFB::ChangeSectorRelocateReady(handle);
}

int DvdFlashBackupLib::ChangeSectorRelocateComp(int handle) {
    LibLock hold;
    return DFB::ChangeSectorRelocateComp(handle);
}

int DvdFlashBackupLib::AddSectorData(int handle, UInt32 length, const void* data, UInt32* resultLength, Int32* startPoint) {
    LibLock hold;
    return DFB::AddSectorData(handle, length, data, resultLength, startPoint);
}

// Same append for callers that do not need the start point; the null pointer tells the engine that
// there is nowhere to store it.
int DvdFlashBackupLib::AddSectorData(int handle, UInt32 length, const void* data, UInt32* resultLength) {
    LibLock hold;
    return DFB::AddSectorData(handle, length, data, resultLength, nullptr);
}

int DvdFlashBackupLib::ReadSector(int handle, UInt32 length, void* buffer, UInt32* resultLength) {
    return DFB::ReadSector(handle, length, buffer, resultLength);
}

int DvdFlashBackupLib::SetWritePoint(int handle, UInt32 length) {
    return DFB::SetWritePoint(handle, length);
}

int DvdFlashBackupLib::ChangeSeekPoint(int handle, int origin, Int32 offset) {
    return DFB::ChangeSeekPoint(handle, origin, offset);
}

int DvdFlashBackupLib::GetSectorLength(int handle, Int32* length) {
    return DFB::GetSectorLength(handle, length);
}

int DvdFlashBackupLib::GetSectorInfo(int handle, DfbSectorInfo* info) {
    LibLock hold;
    return DFB::GetSectorInfo(handle, info);
}

int DvdFlashBackupLib::GetDataAreaSize(UInt32* areaSize, UInt32* freeSize) {
    return DFB::GetDataAreaSize(areaSize, freeSize);
}

int DvdFlashBackupLib::FlushBuffer(int handle) {
    return DFB::FlushBuffer(handle);
}

int DvdFlashBackupLib::AllFlushBuffer() {
    return DFB::AllFlushBuffer();
}

int DvdFlashBackupLib::GetReserveAreaData(UInt8* destination) {
    return DFB::GetReserveAreaData(destination);
}

int DvdFlashBackupLib::SetAndUpdateReserveAreaData(const UInt8* source) {
    LibLock hold;
    return DFB::SetAndUpdateReserveAreaData(source);
}

int DvdFlashBackupLib::ForceDeleteSector() {
    LibLock hold;
    return DFB::ForceDeleteSector();
}

int DvdFlashBackupLib::ForceReadSector(UInt32 address, UInt32 length, void* buffer, UInt32* resultLength) {
    LibLock hold;
    return DFB::ForceReadSector(address, length, buffer, resultLength);
}

int DvdFlashBackupLib::ForceWriteSector(UInt32 address, UInt32 length, const void* data, UInt32* resultLength) {
    LibLock hold;
    return DFB::ForceWriteSector(address, length, data, resultLength);
}

int DvdFlashBackupLib::GetCtrlInfo(UInt8* destination) {
    return DFB::GetCtrlInfo(destination);
}

// The 0 is fixed and says nothing about the buffers; a caller cannot tell from it what the engine
// call achieved.
int DvdFlashBackupLib::GetReadBuffer() {
    LibLock hold;
    DFB::GetReadBuffer();
    return 0;
}

int DvdFlashBackupLib::FreeReadBuffer() {
    LibLock hold;
    DFB::FreeReadBuffer();
    return 0;
}

bool DvdFlashBackupLib::IsValidCtrlInfoFormation() {
    LibLock hold;
    return DFB::IsValidCtrlInfoFormation();
}

bool DvdFlashBackupLib::IsFlashAllCleared() {
    LibLock hold;
    return DFB::IsFlashAllCleared();
}

bool DvdFlashBackupLib::IsBadBlockEmergence() { return DFB::IsBadBlockEmergence(); }
