// PlainMovieReaderFilter: a movie reader without a container. It reads one file through
// the stream cache in pieces of a fixed size, hands each piece to a sink and frees it
// again, and reports the read end at the end of the file. The container readers come
// later; this one drives the base in the tests and in tools/movread.
#pragma once

#include <string>

#include "mpr/filter/read/base/base_movie_reader_filter.h"
#include "platform/sys/sys.h"

class BaseList;

class PlainMovieReaderFilter : public BaseMovieReaderFilter {
public:
    // (piece, bytes, user): called on the reader's thread for every piece read.
    typedef void (*Sink)(const UInt8* data, UInt32 size, void* user);

    struct Config {
        std::string path;  // "\\MOVIE\\REC00001.MTS"
        UInt32 pieceBytes;
        UInt32 enableCache;  // 1 keeps pieces in the cache after they are freed
    };

    PlainMovieReaderFilter(const BaseMovieReaderInitParam* p_initParam, const Config& config);
    ~PlainMovieReaderFilter() override;

    void SetSink(Sink sink, void* user);
    // While held, the reader pauses by itself (the buffers downstream are full).
    void SetHold(bool hold);
    UInt64 GetBytesRead() const;
    UInt32 GetOpenHandle() const { return m_handle; }

protected:
    UInt32 Ready() override;
    UInt32 Stop() override;
    UInt32 Cancel() override;
    UInt32 Clear() override;
    UInt32 CheckNewReadAttribute(bool* pb_newReadAttribute) override;
    UInt32 CheckNeedToSuspend(bool* pb_needToSuspend) override;
    UInt32 CheckNeedToResume(bool* pb_needToResume) override;
    UInt32 ReadMovie(bool* pb_readEnd, Int32* p_readPerformance) override;

private:
    UInt32 CloseFile();

    Config m_config;
    char m_dirName[8];
    char m_fileName[16];
    UInt32 m_handle;
    bool mb_open;
    UInt64 m_offset;
    UInt64 m_fileBytes;
    BaseList* mp_records;
    mutable sys::Mutex m_mutex;
    Sink mp_sink;
    void* mp_sinkUser;
    bool mb_hold;
    UInt64 m_bytesRead;
};
