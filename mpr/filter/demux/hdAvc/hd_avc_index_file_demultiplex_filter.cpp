/*
 * Takes units from the index reader's thread and writes one to the video and play-index outputs
 * for each run command, on the filter's own thread. The reader puts bytes in m_tsArea and then a
 * record in m_infoSlot; the record's arrival copies both into m_units and wakes the thread. Main
 * pairs waiting runs with queued units in order of arrival, so either may come first. m_mutex
 * guards the input areas, the queue and the byte counts, while m_runsWaiting belongs to the thread
 * alone.
 */
#include "mpr/filter/demux/hdAvc/hd_avc_index_file_demultiplex_filter.h"

#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>

#include "mpr/codec/codec_tables.h"

namespace hd_avc_index_file_demux {

constexpr int kDemuxQueueWaitMs = 1000;
constexpr UInt32 kDemuxTerminate = 0x10FF;
constexpr UInt32 kDemuxUnit = 0x10FE;  // the reader handed a unit over
constexpr int kDemuxPollMs = 2;
constexpr UInt32 kDemuxRoomTries = 5000;

using Key = std::tuple<UInt32, UInt32, UInt32>;
// Faults are kept per content, under category, group and content id, and are shared by all filters
// of the process, so its own mutex guards them rather than a filter's.
struct Faults {
    sys::Mutex mutex;
    std::map<Key, std::pair<UInt32, UInt32>> byEntry;  // event, code
};
// The object is made at the first call and not destroyed, so the order of static destruction
// cannot take it from a filter that still runs.
Faults& faults() {
    static auto* f = new Faults();
    return *f;
}

}  // namespace hd_avc_index_file_demux

using namespace hd_avc_index_file_demux;

HdAvcIndexFileDemultiplexFilter::HdAvcIndexFileDemultiplexFilter(ThreadInfo::Tid tid, const UInt32 config[kConfigWords])
    : BaseThreadFilter(tid, 16, 4), m_tsArea(kBufferBytes) {
    if (config != nullptr) std::memcpy(m_config, config, sizeof m_config);
    mp_tsPlug = new HdAvcTsInputPlug(&GetTsWritePointer, &SetTsWriteSize, this);
    mp_dmxInfoPlug = new DMXInfoInputPlug(&GetDmxInfoWritePointer, &SetDmxInfoWriteNum, this);
    StartThread();
}

HdAvcIndexFileDemultiplexFilter::~HdAvcIndexFileDemultiplexFilter() {
    // The thread is joined before the plugs and the other members it works with go away.
    Terminate();
    delete mp_tsPlug;
    delete mp_dmxInfoPlug;
}

void HdAvcIndexFileDemultiplexFilter::Terminate() {
    bool posted = false;
    for (int i = 0; i < 100 && !posted && !mb_ended; ++i) posted = SetCommand(kDemuxTerminate, kDemuxQueueWaitMs);
    JoinThread();
}

void HdAvcIndexFileDemultiplexFilter::FailContent(const HdAvcIndexEntryId& e, UInt32 event, UInt32 code) {
    std::lock_guard<sys::Mutex> hold(faults().mutex);
    // A second fault for the same entry replaces the first, and it stays in force for every later
    // unit of that entry until ClearFaults.
    faults().byEntry[Key{e.category, e.groupId, e.contentId}] = {event, code};
}

void HdAvcIndexFileDemultiplexFilter::ClearFaults() {
    std::lock_guard<sys::Mutex> hold(faults().mutex);
    faults().byEntry.clear();
}

UInt32 HdAvcIndexFileDemultiplexFilter::GetUnitsWaiting() {
    std::lock_guard<sys::Mutex> hold(m_mutex);
    return static_cast<UInt32>(m_units.size());
}

// ---- the reader's side ----------------------------------------------------------------------

UInt32 HdAvcIndexFileDemultiplexFilter::GetTsWritePointer(BaseList* list, void* owner) {
    auto* self = static_cast<HdAvcIndexFileDemultiplexFilter*>(owner);
    list->Clear();
    std::lock_guard<sys::Mutex> hold(self->m_mutex);
    if (self->m_queuedBytes >= kBufferBytes) return 0;
    // The area is offered from its start each time, because a unit is copied out when its record
    // arrives. Bytes waiting in m_units still count against the limit: with 3 MiB queued the
    // reader is offered 5 of the 8 MiB, and with 8 MiB queued the list stays empty.
    list->Add(self->m_tsArea.data(), kBufferBytes - self->m_queuedBytes);
    return 0;
}

UInt32 HdAvcIndexFileDemultiplexFilter::SetTsWriteSize(unsigned long n, void* owner) {
    auto* self = static_cast<HdAvcIndexFileDemultiplexFilter*>(owner);
    std::lock_guard<sys::Mutex> hold(self->m_mutex);
    const UInt32 room = kBufferBytes - self->m_queuedBytes;
    // The count is set, not added, since each write starts again at the front of m_tsArea. It is
    // cut to the room that was offered.
    self->m_tsWritten = n > room ? room : static_cast<UInt32>(n);
    return 0;
}

UInt32 HdAvcIndexFileDemultiplexFilter::GetDmxInfoWritePointer(BaseList* list, void* owner) {
    auto* self = static_cast<HdAvcIndexFileDemultiplexFilter*>(owner);
    list->Clear();
    std::lock_guard<sys::Mutex> hold(self->m_mutex);
    if (self->m_units.size() < kInfoSlots) list->Add(&self->m_infoSlot, sizeof self->m_infoSlot);
    return 0;
}

// The record closes the unit: its bytes are those written since the last one (at most the
// record's count).
UInt32 HdAvcIndexFileDemultiplexFilter::SetDmxInfoWriteNum(unsigned long n, void* owner) {
    auto* self = static_cast<HdAvcIndexFileDemultiplexFilter*>(owner);
    if (n == 0) return 0;
    {
        std::lock_guard<sys::Mutex> hold(self->m_mutex);
        Unit unit;
        unit.info = self->m_infoSlot;
        // The smaller count wins: a record of 5000 bytes after 4096 written makes a unit of 4096,
        // so no stale bytes of the area are copied.
        const UInt32 bytes = unit.info.bytes < self->m_tsWritten ? unit.info.bytes : self->m_tsWritten;
        unit.info.bytes = bytes;
        unit.bytes.assign(self->m_tsArea.begin(), self->m_tsArea.begin() + bytes);
        self->m_tsWritten = 0;
        self->m_queuedBytes += bytes;
        self->m_units.push_back(std::move(unit));
    }
    // A waiting run takes it up on the filter's thread.
    self->SetCommand(kDemuxUnit, kDemuxQueueWaitMs);
    return 0;
}

// ---- commands and work ----------------------------------------------------------------------

UInt32 HdAvcIndexFileDemultiplexFilter::Control(UInt32 command) {
    if (command != CMD_DMX_RUN && command != CMD_DMX_STOP) return ER_CONTROL_CODE;
    return SetCommand(command, kDemuxQueueWaitMs) ? 0u : static_cast<UInt32>(ER_CONTROL);
}

void HdAvcIndexFileDemultiplexFilter::Answer(UInt32 event, UInt32 code) {
    UInt32 word = code;
    Callback(event, &word, sizeof word, false);
}

// Waits until the ring has room for the whole unit, then copies it over the ring's areas and
// commits it with one call, so the decoder is not given part of a unit. When the tries run out it
// returns false with nothing written.
bool HdAvcIndexFileDemultiplexFilter::WriteBytes(const std::vector<UInt8>& bytes) {
    BaseList list(4);
    const UInt32 length = static_cast<UInt32>(bytes.size());
    for (UInt32 i = 0; i < kDemuxRoomTries; ++i) {
        m_videoEsPlug.GetWritePointer(&list);
        UInt32 room = 0;
        for (UInt32 k = 0; k < list.GetNum(); ++k) {
            void* p = nullptr;
            UInt32 size = 0;
            list.Get(k, &p, &size);
            room += size;
        }
        if (room >= length) break;
        if (i + 1 == kDemuxRoomTries) return false;
        Sleep(kDemuxPollMs);
    }
    UInt32 done = 0;
    for (UInt32 k = 0; k < list.GetNum() && done < length; ++k) {
        void* p = nullptr;
        UInt32 size = 0;
        list.Get(k, &p, &size);
        // A unit of 4000 bytes over areas of 3000 and 5000 puts 3000 in the first and 1000 in the
        // second.
        const UInt32 n = length - done < size ? length - done : size;
        std::memcpy(p, bytes.data() + done, n);
        done += n;
    }
    m_videoEsPlug.SetWriteSize(length);
    return true;
}

bool HdAvcIndexFileDemultiplexFilter::WriteInfo(UInt8 type, UInt32 length) {
    BaseList list(2);
    for (UInt32 i = 0; i < kDemuxRoomTries; ++i) {
        m_videoInfoPlug.GetWritePointer(&list);
        void* p = nullptr;
        UInt32 size = 0;
        if (list.Get(0, &p, &size) == 0) {
            auto* e = static_cast<CodecInfoEntry*>(p);
            // The whole entry is zeroed first, so fields that are not set below hold no leftovers
            // of an earlier use of the slot.
            std::memset(e, 0, sizeof *e);
            e->type = type;
            e->length = length;
            m_videoInfoPlug.SetWriteNum(1);
            return true;
        }
        Sleep(kDemuxPollMs);
    }
    return false;
}

UInt32 HdAvcIndexFileDemultiplexFilter::Demux(const Unit& unit, UInt32* event) {
    *event = EVT_DEMUX_END;
    {
        std::lock_guard<sys::Mutex> hold(faults().mutex);
        // The fault is looked up before the plugs are tested, so a content marked to fail gives
        // its event without writing to any output.
        auto it = faults().byEntry.find(Key{unit.info.entryId.category, unit.info.entryId.groupId,
                                            unit.info.entryId.contentId});
        if (it != faults().byEntry.end()) {
            *event = it->second.first;
            return it->second.second;
        }
    }
    if (!m_videoEsPlug.IsConnected() || !m_videoInfoPlug.IsConnected() || !m_piDemuxPlug.IsConnected()) {
        *event = EVT_INTERNAL_ERROR;
        return ER_PLUG;
    }
    // The play-index maker's room first: it holds the demultiplexer until the decoder's
    // tables have room for the unit's PIs.
    BaseList list(2);
    void* p = nullptr;
    UInt32 size = 0;
    for (UInt32 i = 0; i < kDemuxRoomTries && list.Get(0, &p, &size) != 0; ++i) {
        m_piDemuxPlug.GetWritePointer(&list);
        if (list.Get(0, &p, &size) != 0) Sleep(kDemuxPollMs);
    }
    // The chain stops at the first failure. The entry therefore follows bytes that are already in
    // the ring, and the marker follows the entry.
    if (p == nullptr || !WriteBytes(unit.bytes) || !WriteInfo(kInfoStream, unit.info.bytes) ||
        !WriteInfo(kInfoPiMarker, 0)) {
        *event = EVT_INTERNAL_ERROR;
        return ER_PLUG;
    }
    // The slot was obtained before the video went out but is filled and committed last, once the
    // bytes and both entries are written.
    auto* d = static_cast<PiDemuxData*>(p);
    *d = PiDemuxData{unit.info.pictureTime, unit.info.pictureTime, unit.info.pictureTime, 0, 0};
    m_piDemuxPlug.SetWriteNum(1);
    return 0;
}

UInt32 HdAvcIndexFileDemultiplexFilter::Main() {
    for (;;) {
        UInt32 command = 0;
        if (GetCommand(kWaitForever, &command) != 0) continue;
        switch (command) {
        case kDemuxTerminate: mb_ended = true; return 0;
        case CMD_DMX_RUN:
            // The run is only counted and acknowledged here; the end of its work is reported after
            // a unit has been taken below.
            ++m_runsWaiting;
            Answer(CB_RUN, 0);
            break;
        case CMD_DMX_STOP: {
            // Waiting runs are forgotten along with the units, so a unit that comes in after the
            // stop is not taken for an old run.
            m_runsWaiting = 0;
            std::lock_guard<sys::Mutex> hold(m_mutex);
            m_units.clear();
            m_queuedBytes = 0;
            m_tsWritten = 0;
        }
            // The block holding the lock has ended, so the callback is made without m_mutex.
            Answer(CB_STOP, 0);
            break;
        default: break;  // kDemuxUnit: a unit came in
        }
        // Each waiting run takes one unit that has come in.
        while (m_runsWaiting > 0) {
            Unit unit;
            {
                std::lock_guard<sys::Mutex> hold(m_mutex);
                if (m_units.empty()) break;
                unit = std::move(m_units.front());
                m_units.pop_front();
                // Room goes back to the reader before the unit is written out. The count is the
                // one SetDmxInfoWriteNum cut and added, so the sum stays exact.
                m_queuedBytes -= unit.info.bytes;
            }
            --m_runsWaiting;
            UInt32 event = EVT_DEMUX_END;
            const UInt32 code = Demux(unit, &event);
            Answer(event, code);
        }
    }
}
