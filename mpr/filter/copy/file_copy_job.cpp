// The owner of a file copy: graph, events, the run to the end.
#include "mpr/filter/copy/file_copy_job.h"

#include <cstring>

namespace {
// Drives one copy from start to result by turning the filters' callbacks into a list of events.
// Connect links the plugs and passes this object as callback context; Receive then appends to
// m_events under m_mutex and wakes WaitUntil, where Run sleeps. Run depends on that path for its
// start answers, the writer's end and the stop answers, so Connect has to come first.
constexpr int kReader = 0, kBuffer = 1, kWriter = 2;
}

FileCopyJob::FileCopyJob(BaseFileReaderFilter* reader, BaseFileBufferFilter* buffer, BaseFileWriterFilter* writer)
    : mp_reader(reader), mp_buffer(buffer), mp_writer(writer) {}

// The plugs are reached through the caller's raw pointers, so the three filters must outlive a
// connected job.
FileCopyJob::~FileCopyJob() {
    if (!mb_connected) return;
    mp_reader->DisconnectFileInfoOutputPlug();
    mp_reader->DisconnectFileBodyOutputPlug();
    mp_buffer->DisconnectFileInfoOutputPlug();
    mp_buffer->DisconnectFileBodyOutputPlug();
}

UInt32 FileCopyJob::Connect() {
    UInt32 rc = mp_reader->ConnectFileInfoOutputPlug(mp_buffer->GetFileInfoInputPlug());
    if (rc == 0) rc = mp_reader->ConnectFileBodyOutputPlug(mp_buffer->GetFileBodyInputPlug());
    if (rc == 0) rc = mp_buffer->ConnectFileInfoOutputPlug(mp_writer->GetFileInfoInputPlug());
    if (rc == 0) rc = mp_buffer->ConnectFileBodyOutputPlug(mp_writer->GetFileBodyInputPlug());
    mb_connected = true;
    mp_reader->SetCallback(kReader, &FileCopyJob::Receive, this);
    mp_buffer->SetCallback(kBuffer, &FileCopyJob::Receive, this);
    mp_writer->SetCallback(kWriter, &FileCopyJob::Receive, this);
    return rc;
}

Int32 FileCopyJob::Receive(unsigned long id, unsigned long event, void* param, unsigned long size, bool, void* context) {
    auto* self = static_cast<FileCopyJob*>(context);
    // The payload's first two 32-bit words are kept; a 4-byte result code fills word0 and leaves
    // word1 at 0.
    Event e{static_cast<int>(id), static_cast<UInt32>(event), 0, 0};
    if (param != nullptr && size >= 4) std::memcpy(&e.word0, param, 4);
    if (param != nullptr && size >= 8) std::memcpy(&e.word1, static_cast<const UInt8*>(param) + 4, 4);
    self->m_mutex.lock();
    self->m_events.push_back(e);
    self->m_cond.broadcast();
    self->m_mutex.unlock();
    return 1;
}

// Reads m_events without locking, so the caller must hold m_mutex, as WaitUntil does when it calls
// its predicate.
bool FileCopyJob::Has(int filter, UInt32 event) const {
    for (const Event& e : m_events)
        if (e.filter == filter && e.event == event) return true;
    return false;
}

template <typename Pred>
bool FileCopyJob::WaitUntil(Pred done, int timeoutMs) {
    const int64_t deadline = sys::monotonic_ns() + int64_t(timeoutMs) * 1000000;
    m_mutex.lock();
    bool ok = true;
    // The predicate is tested again after a wake-up, since the broadcast comes with events of
    // other kinds too. At the deadline it gets one last test, so an event that arrives just then
    // still counts.
    while (!done()) {
        if (timeoutMs < 0) {
            m_cond.wait(m_mutex);
        } else if (!m_cond.wait_until_monotonic(m_mutex, deadline) && !done()) {
            ok = false;
            break;
        }
    }
    m_mutex.unlock();
    return ok;
}

UInt32 FileCopyJob::Run() {
    using F = FileCopyThreadFilter;
    m_mutex.lock();
    // Events of an earlier run would otherwise satisfy the waits below at once.
    m_events.clear();
    m_mutex.unlock();
    // Consumers start first, so the writer and the buffer have answered before the reader produces
    // anything.
    BaseThreadFilter* order[] = {mp_writer, mp_buffer, mp_reader};
    const int ids[] = {kWriter, kBuffer, kReader};
    UInt32 rc = 0;
    for (int i = 0; i < 3 && rc == 0; ++i) {
        rc = order[i]->Control(F::CMD_RUN);
        if (rc == 0) {
            WaitUntil([&] { return Has(ids[i], F::CMD_RUN); }, -1);
            m_mutex.lock();
            for (const Event& e : m_events)
                if (e.filter == ids[i] && e.event == F::CMD_RUN && e.word0 != 0) rc = e.word0;
            m_mutex.unlock();
        }
    }
    if (rc == 0) {
        WaitUntil([&] { return Has(kWriter, F::EVT_END) || Has(kWriter, F::EVT_ERROR) ||
                               Has(kReader, F::EVT_ERROR) || Has(kBuffer, F::EVT_ERROR); },
                  -1);
        // Returns at once if the writer has already ended or failed.
        WaitUntil([&] { return Has(kWriter, F::EVT_END) || Has(kWriter, F::EVT_ERROR); }, kWriterEndWaitMs);
    }
    // The stops, answered in turn (the writer's answer comes after its file is closed).
    for (int i = 0; i < 3; ++i) {
        // Earlier stop answers are counted first, so that the wait below needs a new one.
        m_mutex.lock();
        size_t answers = 0;
        for (const Event& e : m_events)
            if (e.filter == ids[i] && e.event == F::CMD_STOP) ++answers;
        m_mutex.unlock();
        // A refused command gets no wait, because that wait has no time limit.
        if (order[i]->Control(F::CMD_STOP) != 0) continue;
        WaitUntil([&] {
            size_t n = 0;
            for (const Event& e : m_events)
                if (e.filter == ids[i] && e.event == F::CMD_STOP) ++n;
            return n > answers;
        }, -1);
    }
    if (rc != 0) return rc;
    m_mutex.lock();
    // Indexed by filter id, reader first. If the reader reports 0x70001006 and the writer then
    // fails too, the reader's code is returned. An error event with code 0 becomes 1, so it cannot
    // pass for success.
    UInt32 found[3] = {0, 0, 0};
    for (const Event& e : m_events)
        if (e.event == F::EVT_ERROR && found[e.filter] == 0) found[e.filter] = e.word0 != 0 ? e.word0 : 1;
    m_mutex.unlock();
    for (UInt32 code : found)
        if (code != 0) return code;
    return 0;
}

UInt32 FileCopyJob::Cancel() { return mp_reader->Control(FileCopyThreadFilter::CMD_CANCEL); }

UInt32 FileCopyJob::GetWrittenFiles() const { return mp_writer->GetWriteFileCount(); }

std::vector<FileCopyJob::Event> FileCopyJob::GetEvents() const {
    m_mutex.lock();
    std::vector<Event> copy = m_events;
    m_mutex.unlock();
    return copy;
}
