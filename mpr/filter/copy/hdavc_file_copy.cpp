// The AVCHD file-copy stages: file descriptions and break points from the database, padding
// by its library, the AVCHD stream files' open modes.
#include "mpr/filter/copy/hdavc_file_copy.h"

#include <cstring>
#include <vector>

#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "mpr/filter/copy/file_copy_job.h"

namespace {
constexpr const char* kReaderSource = "read/file/hdAvc/hdAvcFileReaderFilter";
constexpr const char* kBufferSource = "buffer/file/hdAvc/hdAvcFileBufferFilter";

// The pieces are put out one after another and make up a single console line: source, line number
// in decimal, message, then the code in eight hex digits, which ends the line.
void copy_error(const char* source, UInt32 line, const char* message, UInt32 code) {
    MonCtrl& err = hdAvcIfo_Mon::Err();
    err.PutStr(source);
    err.PutStr("(");
    err.PutDec(line);
    err.PutStr("): ");
    err.PutStr(message);
    err.PutStr(" ");
    err.PutHexLn(8, code);
}

// A path of the database's 64 characters, cut to 63 and terminated.
void copy_path(char (&to)[64], const char* from) {
    // strnlen stops at the 64th character, so a field with no terminator is not read past its end.
    // It then gives n = 64, which is lowered to 63 so that to[63] can take the zero.
    size_t n = strnlen(from, sizeof to);
    if (n > sizeof to - 1) n = sizeof to - 1;
    std::memcpy(to, from, n);
    to[n] = 0;
}
}  // namespace

// The base checks and keeps its own part first; the database is stored only when that succeeds, so
// a refused call leaves the earlier one in place. What is stored is the address of the owner's
// pointer, looked up anew at each use.
UInt32 HdAvcFileReaderFilter::SetInitParam(const InitParam& param) {
    UInt32 rc = BaseFileReaderFilter::SetInitParam({param.p_dfs, param.unitSize});
    if (rc == 0) mpp_database = param.database;
    return rc;
}

UInt32 HdAvcFileReaderFilter::GetOpenMode(UInt32* mode) {
    *mode = 0x1701;
    return 0;
}

// 0 stays 0 whatever the fallback is. A code outside the table becomes the fallback, which each
// caller picks to mark its own database call.
UInt32 HdAvcFileReaderFilter::ConvErr(UInt32 code, UInt32 fallback) {
    switch (code) {
        case 0: return 0;
        case 0xa0100006: return 0x70001103;
        case 0xa0200001: return 0x70001101;
        case 0xa0400001: return 0x70001102;
        case 0xa0400002: return 0x70001108;
        case 0xa0800001: return 0x70001104;
        default: return fallback;
    }
}

UInt32 HdAvcFileReaderFilter::GetNextDubbingFileInfo(FileInfo* out) {
    std::memset(out, 0, sizeof *out);
    hdAvcIfo_DubFileInfo info{};
    hdAvcIfo_If* database = mpp_database != nullptr ? *mpp_database : nullptr;
    // A missing database, at either pointer level, is treated as if the database itself had
    // answered 0xa0800001. It therefore takes the ordinary error path and leaves here as
    // 0x70001104.
    UInt32 code = database != nullptr ? database->GetNextDubbingFileInfo(&info) : 0xa0800001;
    if (code != 0) {
        UInt32 rc = ConvErr(code, 0x76001002);
        copy_error(kReaderSource, __LINE__, "hdAvcIfo_If::GetNextDubbingFileInfo() Error.", code);
        copy_error(kReaderSource, __LINE__, "hdAvcIfo_If::GetNextDubbingFileInfo() ConvErr().", rc);
        return rc;
    }
    out->infoType = FileInfo::NORMAL;
    out->byteSize = kSourcePacket;
    copy_path(out->srcPath, info.srcPath);
    // The start and the counts are passed on in source packets, as the database gives them, with
    // byteSize set to the 192 bytes of one packet. GetCancelPoint, in contrast, works in bytes on
    // the caller's side.
    out->offset = info.startSpn;
    copy_path(out->dstPath, info.dstPath);
    out->dubSize = info.copyCount;
    out->padTop = info.topPaddingCount;
    out->padBottom = info.lastPaddingCount;
    out->fileType = info.zero;
    out->last = info.last != 0 ? 1 : 0;
    return 0;
}

// The point is in bytes, the database counts packets: sizes are divided by 192 on the way in and
// multiplied on the way out. A dubSize of 98304 is asked as 512 packets, and a break after 300
// packets comes back as a cutSize of 57600.
UInt32 HdAvcFileReaderFilter::GetCancelPoint(CancelPointInfo* point) {
    hdAvcIfo_If* database = mpp_database != nullptr ? *mpp_database : nullptr;
    UInt32 breakCount = 0, padding = 0;
    UInt32 code = database != nullptr
                      ? database->GetDubbingBreakPoint(point->fileName, static_cast<UInt32>(point->fileOffset / kSourcePacket),
                                                       static_cast<UInt32>(point->readSize / kSourcePacket),
                                                       static_cast<UInt32>(point->dubSize / kSourcePacket), &breakCount,
                                                       &padding)
                      : 0xa0800001;
    if (code == 0) {
        // Widened before the multiplication: from 22369622 packets on, the product no longer fits
        // in 32 bits.
        point->cutSize = static_cast<UInt64>(breakCount) * kSourcePacket;
        point->cutPadding = padding * kSourcePacket;
        return 0;
    }
    // This code is not passed on as a failure. The cut is put at the full dubSize with no padding,
    // so the file is copied to its end.
    if (code == kCancelFailed) {
        hdAvcIfo_Mon::Err().PutStrLn(" hdAvcIfo_If::GetDubbingBreakPoint() ER_CANCEL_FAILED. ");
        point->cutSize = point->dubSize;
        point->cutPadding = 0;
        return 0;
    }
    UInt32 rc = ConvErr(code, 0x76001001);
    copy_error(kReaderSource, __LINE__, "hdAvcIfo_If::GetDubbingBreakPoint() Error.", code);
    copy_error(kReaderSource, __LINE__, "hdAvcIfo_If::GetDubbingBreakPoint() ConvErr().", rc);
    return rc;
}

// The library is reached through the database and its sequence, and a null on the way counts as
// 0xa0800001. Whatever the cause, the caller gets kPaddingFailed; the library's own code appears
// just in the console line.
UInt32 HdAvcFileBufferFilter::Padding(UInt8* address, UInt32 bytes) {
    hdAvcIfo_If* database = mpp_database != nullptr ? *mpp_database : nullptr;
    hdAvcIfo_Lib* lib = database != nullptr && database->GetSequence() != nullptr ? database->GetSequence()->GetLib()
                                                                                    : nullptr;
    UInt32 code = lib != nullptr ? lib->WritePaddingPacket(address, bytes / HdAvcFileReaderFilter::kSourcePacket)
                                 : 0xa0800001;
    if (code == 0) return 0;
    copy_error(kBufferSource, __LINE__, "hdAvcIfo_Lib::WritePaddingPacket() Error.", code);
    copy_error(kBufferSource, __LINE__, "hdAvcIfo_Lib::WritePaddingPacket() ConvErr().", kPaddingFailed);
    return kPaddingFailed;
}

UInt32 HdAvcFileWriterFilter::GetOpenMode(UInt32* mode) {
    *mode = 0x1726;
    return 0;
}

// The file is still open when the job stops: closed first, or the file system keeps it.
UInt32 HdAvcFileWriterFilter::RemoveIllegalFile(UInt32 flag) {
    if (flag == 0 || !IsFileOpen()) return 0;
    CloseFile();
    return RemoveFile();
}

UInt32 HdAvcFileCopyJob::Run(hdAvcIfo_If** database, dfs_If* source, dfs_If* destination, UInt32* files) {
    // Declared before the filters and so destroyed after them: the buffer filter works in this
    // memory through the pointer it is given below.
    std::vector<UInt8> stream(kStreamBufferSize);
    HdAvcFileReaderFilter reader;
    HdAvcFileBufferFilter buffer(database);
    HdAvcFileWriterFilter writer;
    UInt32 rc = reader.SetInitParam(HdAvcFileReaderFilter::InitParam{database, source, kUnit});
    if (rc == 0) rc = buffer.SetInitParam({stream.data(), kStreamBufferSize, kUnit});
    if (rc == 0) rc = writer.SetInitParam({destination, kUnit});
    UInt32 written = 0;
    {
        // The job holds pointers to the three filters, so it lives in an inner scope and is gone
        // before they are.
        FileCopyJob job(&reader, &buffer, &writer);
        if (rc == 0) rc = job.Connect();
        if (rc == 0) rc = job.Run();
        // Read after a failed run as well, so the caller learns how many files were completed
        // before it.
        written = job.GetWrittenFiles();
        // Every thread ends before any filter goes: each reaches into its neighbours.
        BaseThreadFilter::TerminateAll({&reader, &buffer, &writer});
    }
    if (files != nullptr) *files = written;
    return rc;
}
