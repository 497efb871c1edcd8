// The file-copy pipeline's stages and the copy of one file: read a ring from the source,
// pad the units of the file's two ends that fall into it, write it to the destination.
#include "mpr/filter/copy/file_copy_base.h"

#include <algorithm>
#include <cstring>

#include "mpr/dfs/dfs_if.h"

UInt32 BaseFileReaderFilter::SetInitParam(const InitParam& param) {
    if (param.p_dfs == nullptr || param.unitSize == 0) return 1;
    mp_dfs = param.p_dfs;
    m_unitSize = param.unitSize;
    mb_init = true;
    return 0;
}

UInt32 BaseFileReaderFilter::GetOpenMode(UInt32* mode) {
    *mode = 1;
    return 0;
}

UInt32 BaseFileReaderFilter::GetCancelPoint(FileCopyCancelRequest* request) {
    request->breakPosition = request->current;
    request->second = 0;
    return 0;
}

UInt32 BaseFileBufferFilter::Padding(UInt8*, UInt32) { return 0; }

UInt32 BaseFileWriterFilter::SetInitParam(const InitParam& param) {
    if (param.p_dfs == nullptr || param.writeUnitSize == 0) return 1;
    mp_dfs = param.p_dfs;
    m_writeUnitSize = param.writeUnitSize;
    mb_init = true;
    return 0;
}

UInt32 BaseFileWriterFilter::GetOpenMode(UInt32* mode) {
    *mode = 0x26;
    return 0;
}

UInt32 BaseFileWriterFilter::SetMkdirMark(const char* path) {
    char partial[64] = {};
    for (size_t i = 1; path[i] != 0 && i < sizeof partial - 1; ++i) {
        if (path[i] != '\\') continue;
        std::memcpy(partial, path, i);
        partial[i] = 0;
        dfs_Global::Status status{};
        if (mp_dfs->Stat(partial, &status) != 0) {
            UInt32 rc = mp_dfs->Mkdir(partial);
            if (rc != 0) return rc;
        }
    }
    return 0;
}

UInt32 BaseFileWriterFilter::RemoveIllegalFile(const char* path) { return mp_dfs->Remove(path); }

UInt32 FileCopyPipeline::Run() {
    if (!mp_reader->IsInit() || !mp_writer->IsInit()) return kErrNotInit;
    for (;;) {
        FileCopyInfo info{};
        UInt32 rc = mp_reader->GetNextDubbingFileInfo(&info);
        if (rc != 0) return rc;
        rc = CopyFile(info);
        if (rc != 0) return rc;
        ++m_files;
        if (info.last != 0 || m_cancel.load()) return 0;
    }
}

UInt32 FileCopyPipeline::CopyFile(const FileCopyInfo& info) {
    const UInt32 unit = info.unitSize != 0 ? info.unitSize : 1;
    dfs_If* source = mp_reader->GetDfs();
    dfs_If* destination = mp_writer->GetDfs();
    UInt32 readMode = 0, writeMode = 0;
    UInt32 rc = mp_reader->GetOpenMode(&readMode);
    if (rc != 0) return rc;
    rc = mp_writer->GetOpenMode(&writeMode);
    if (rc != 0) return rc;
    UInt32 in = 0;
    if (source->Open(info.srcPath, readMode, &in) != 0) return kErrSource;
    UInt64 position = 0;
    const UInt64 start = static_cast<UInt64>(info.startUnit) * unit;
    UInt64 total = static_cast<UInt64>(info.lengthUnits) * unit;
    if (source->Seek(in, 0, static_cast<Int64>(start), &position) != 0 || position != start) {
        source->Close(in);
        return kErrSource;
    }
    rc = mp_writer->SetMkdirMark(info.dstPath);
    // A file of the destination's name is replaced: the open keeps an existing file's length.
    dfs_Global::Status existing{};
    if (rc == 0 && destination->Stat(info.dstPath, &existing) == 0 && destination->Remove(info.dstPath) != 0) {
        rc = kErrDestination;
    }
    UInt32 out = 0;
    if (rc == 0 && destination->Open(info.dstPath, writeMode, &out) != 0) rc = kErrDestination;
    if (rc != 0) {
        source->Close(in);
        return rc;
    }
    m_ring.resize(static_cast<size_t>(kRingUnits) * unit);
    const UInt64 top = static_cast<UInt64>(info.topPadding) * unit;
    UInt64 lastFrom = total - std::min<UInt64>(total, static_cast<UInt64>(info.lastPadding) * unit);
    UInt64 padEndFrom = total;  // the bytes before a break that the buffer pads
    bool cancelAsked = false;
    UInt64 done = 0;
    while (rc == 0 && done < total) {
        if (m_cancel.load() && !cancelAsked) {
            cancelAsked = true;
            FileCopyCancelRequest request{info.srcPath, start, total, 0, done, total, 0};
            rc = mp_reader->GetCancelPoint(&request);
            if (rc != 0) break;
            total = std::max(done, std::min(total, request.breakPosition));
            padEndFrom = total - std::min<UInt64>(total - done, request.second);
            if (done >= total) break;
        }
        UInt32 length = static_cast<UInt32>(std::min<UInt64>(m_ring.size(), total - done));
        UInt32 got = 0;
        if (source->Read(in, m_ring.data(), length, &got) != 0 || got != length) {
            rc = kErrSource;
            break;
        }
        // The padded stretches of this ring: the file's first and last units.
        auto pad = [&](UInt64 from, UInt64 to) {
            from = std::max(from, done);
            to = std::min(to, done + length);
            if (rc != 0 || from >= to) return;
            if (mp_buffer->Padding(m_ring.data() + (from - done), static_cast<UInt32>(to - from)) != 0) rc = kErrPadding;
        };
        // (Padding a packet twice leaves it as padded once.)
        pad(0, top);
        pad(lastFrom, total);
        pad(padEndFrom, total);
        if (rc != 0) break;
        UInt32 written = 0;
        if (destination->Write(out, m_ring.data(), length, &written) != 0 || written != length) {
            rc = kErrDestination;
            break;
        }
        done += length;
        m_copied += length;
    }
    source->Close(in);
    UInt32 closed = destination->Close(out);
    if (rc == 0 && closed != 0) rc = kErrDestination;
    if (rc != 0) mp_writer->RemoveIllegalFile(info.dstPath);
    return rc;
}
