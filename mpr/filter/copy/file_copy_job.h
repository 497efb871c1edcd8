// FileCopyJob: the owner of one file copy. It connects the reader, buffer and writer filters,
// registers itself for their events, runs them (CMD_RUN to the writer, the buffer, then the
// reader) and waits, on the caller's thread, for the writer's end or a failure; then it
// stops the three (CMD_STOP) and hands back the result. The filters and the stream buffer
// belong to the caller; the buffer's SetInitParam is the caller's too.
#pragma once

#include <vector>

#include "mpr/filter/copy/file_buffer_filter.h"
#include "mpr/filter/copy/file_reader_filter.h"
#include "mpr/filter/copy/file_writer_filter.h"
#include "platform/sys/sys.h"

class FileCopyJob {
public:
    // How long a failure of the reader or the buffer waits for the writer to end on the
    // ERROR record behind it (machine time), so that the writer's clean-up runs first.
    static constexpr int kWriterEndWaitMs = 5000;

    FileCopyJob(BaseFileReaderFilter* reader, BaseFileBufferFilter* buffer, BaseFileWriterFilter* writer);
    // Disconnects the plugs it connected.
    ~FileCopyJob();
    FileCopyJob(const FileCopyJob&) = delete;
    FileCopyJob& operator=(const FileCopyJob&) = delete;

    // 0 when the plugs connected (or the first plug's result).
    UInt32 Connect();
    // Runs the copy to its end: 0, or the failure closest to its cause (the reader's before
    // the buffer's before the writer's, whose codes follow from an ERROR record behind them).
    UInt32 Run();
    // From any thread while Run waits: CMD_CANCEL to the reader.
    UInt32 Cancel();
    // BASIC files the writer completed (its EVT_WRITE_ONE_FILE events).
    UInt32 GetWrittenFiles() const;

    struct Event {
        int filter;  // 0 reader, 1 buffer, 2 writer
        UInt32 event;
        UInt32 word0;
        UInt32 word1;
    };
    std::vector<Event> GetEvents() const;

private:
    static Int32 Receive(unsigned long id, unsigned long event, void* param, unsigned long size, bool sync,
                         void* context);
    // Waits until `done` holds (machine time); false on time-out (< 0: no limit).
    template <typename Pred>
    bool WaitUntil(Pred done, int timeoutMs);
    bool Has(int filter, UInt32 event) const;

    BaseFileReaderFilter* mp_reader;
    BaseFileBufferFilter* mp_buffer;
    BaseFileWriterFilter* mp_writer;
    bool mb_connected = false;
    mutable sys::Mutex m_mutex;
    sys::CondVar m_cond;
    std::vector<Event> m_events;
};
