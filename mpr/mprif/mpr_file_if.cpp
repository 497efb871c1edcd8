#include "mpr/mprif/mpr_file_if.h"

UInt32 MprFileIf::s_registered = 0;

MPR::ErrCd MprFileIf::Init(const UInt32*, UInt32 count) {
    s_registered = count;
    return MPR::ER_OK;
}

MPR::ErrCd MprFileIf::RegisterMMgrIf(const UInt32* mmgrIds, UInt32 count) {
    if (mmgrIds == nullptr) return MPR::ER_INVALID_PARAM;
    s_registered += count;
    return MPR::ER_OK;
}

MPR::ErrCd MprFileIf::ClearRegisteredMMgrIf(const UInt32* mmgrIds, UInt32 count) {
    if (mmgrIds == nullptr) return MPR::ER_INVALID_PARAM;
    s_registered = s_registered > count ? s_registered - count : 0;
    return MPR::ER_OK;
}

MPR::ErrCd MprFileIf::Open(const char*, MPR::OpenMode, UInt32*) { return MPR::ER_NOT_SUPPORT; }
MPR::ErrCd MprFileIf::Close(UInt32, UInt32) { return MPR::ER_NOT_SUPPORT; }
MPR::ErrCd MprFileIf::Read(UInt32, void*, UInt32, UInt32*) { return MPR::ER_NOT_SUPPORT; }
MPR::ErrCd MprFileIf::Write(UInt32, const void*, UInt32, UInt32*) { return MPR::ER_NOT_SUPPORT; }
MPR::ErrCd MprFileIf::WriteAndFlush(UInt32, const void*, UInt32, UInt32*) { return MPR::ER_NOT_SUPPORT; }
MPR::ErrCd MprFileIf::Seek(UInt32, Int64, MPR::FileSeek, UInt64*) { return MPR::ER_NOT_SUPPORT; }
MPR::ErrCd MprFileIf::GetFileSize(UInt32, UInt64*) { return MPR::ER_NOT_SUPPORT; }
MPR::ErrCd MprFileIf::Fstat(UInt32, MPR::Stat*) { return MPR::ER_NOT_SUPPORT; }
MPR::ErrCd MprFileIf::Stat(const char*, MPR::Stat*) { return MPR::ER_NOT_SUPPORT; }
MPR::ErrCd MprFileIf::Remove(const char*) { return MPR::ER_NOT_SUPPORT; }
MPR::ErrCd MprFileIf::Mkdir(const char*) { return MPR::ER_NOT_SUPPORT; }
MPR::ErrCd MprFileIf::Chmod(const char*, UInt8) { return MPR::ER_NOT_SUPPORT; }
MPR::ErrCd MprFileIf::Access(const char*, MPR::AccessMode) { return MPR::ER_NOT_SUPPORT; }
MPR::ErrCd MprFileIf::FindFirst(const char*, MPR::_FindInfo*) { return MPR::ER_NOT_SUPPORT; }
MPR::ErrCd MprFileIf::FindNext(MPR::_FindInfo*) { return MPR::ER_NOT_SUPPORT; }
MPR::ErrCd MprFileIf::GetMediaRemainInfo(const char*, UInt64*, UInt64*, UInt64*, UInt64*) {
    return MPR::ER_NOT_SUPPORT;
}
