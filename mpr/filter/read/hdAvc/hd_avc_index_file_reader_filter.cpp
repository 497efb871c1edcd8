/*
 * Runs a worker thread that takes commands from a queue, loads one intra picture from an H.264
 * file registered for an index entry and hands it to three output plugs. SetReadAttribute parks a
 * request, CMD_READY or CMD_PAUSE_RELEASE takes and loads it, and CMD_RUN or the same
 * CMD_PAUSE_RELEASE starts the read. Results return through callbacks: first the command's answer,
 * then a read end or an error. m_mutex guards what callers share with the worker, while the file
 * and fault table is common to all filter objects and has its own mutex.
 */
#include "mpr/filter/read/hdAvc/hd_avc_index_file_reader_filter.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include "mpr/filter/read/hdAvc/annexb.h"

namespace hd_avc_index_file_reader {

constexpr int kReaderQueueWaitMs = 1000;
constexpr UInt32 kReaderTerminate = 0x10FF;
constexpr UInt32 kReaderRoomWaitMs = 2;
constexpr UInt32 kReaderRoomTries = 5000;  // ten seconds of a consumer that takes nothing
constexpr UInt32 kReaderMaxFileBytes = 256u << 20;
constexpr UInt32 kReaderTicks = 90000;

using Key = std::tuple<UInt32, UInt32, UInt32>;
Key KeyOf(const HdAvcIndexEntryId& e) { return Key{e.category, e.groupId, e.contentId}; }

// One mutex covers all three maps. A command fault is keyed by command alone, so the first filter
// to take that command uses it up; a read fault stays in force for its entry until ClearFaults.
struct Table {
    sys::Mutex mutex;
    std::map<Key, std::string> files;
    std::map<UInt32, UInt32> commandFaults;
    std::map<Key, UInt32> readFaults;
};
Table& table() {
    static auto* t = new Table();  // outlives the filters' threads at exit
    return *t;
}

void RefusedIndex(const char* text) {
    BaseMovieReaderMcmd::m_err.PutTag();
    BaseMovieReaderMcmd::m_err.PutStrLn(text);
}

// Appends the file to out. The size limit is tested after a chunk is added, so on failure out may
// hold partial data that the caller has to discard.
bool ReadWhole(const std::string& path, std::vector<UInt8>* out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    UInt8 chunk[65536];
    size_t n = 0;
    bool ok = true;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        out->insert(out->end(), chunk, chunk + n);
        if (out->size() > kReaderMaxFileBytes) {
            ok = false;
            break;
        }
    }
    // fread returns 0 both at the end of the file and on an error; ferror tells the two apart.
    ok = ok && std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

}  // namespace hd_avc_index_file_reader

using namespace hd_avc_index_file_reader;

HdAvcIndexFileReaderFilter::HdAvcIndexFileReaderFilter(const BaseMovieReaderFilter::BaseMovieReaderInitParam& param,
                                               ThreadInfo::Tid tid)
    : BaseThreadFilter(tid, 16, 4), m_initParam(param),
      m_dmxInfoPlug(&BaseOutputPlug::DummyGetReadPointer, &BaseOutputPlug::DummySetReadSize, nullptr) {
    // Started last, once the plugs and the other members that Main uses have been constructed.
    StartThread();
}

HdAvcIndexFileReaderFilter::~HdAvcIndexFileReaderFilter() { Terminate(); }

// Ends the worker through its own queue, so a command already running finishes first. Posting is
// retried up to 100 times, and skipped once mb_ended shows that Main has returned.
void HdAvcIndexFileReaderFilter::Terminate() {
    bool posted = false;
    for (int i = 0; i < 100 && !posted && !mb_ended; ++i) posted = SetCommand(kReaderTerminate, kReaderQueueWaitMs);
    JoinThread();
}

void HdAvcIndexFileReaderFilter::SetContentFile(const HdAvcIndexEntryId& e, const std::string& path) {
    std::lock_guard<sys::Mutex> hold(table().mutex);
    table().files[KeyOf(e)] = path;
}

void HdAvcIndexFileReaderFilter::ClearContentFiles() {
    std::lock_guard<sys::Mutex> hold(table().mutex);
    table().files.clear();
}

void HdAvcIndexFileReaderFilter::FailNextCommand(UInt32 command, UInt32 code) {
    std::lock_guard<sys::Mutex> hold(table().mutex);
    table().commandFaults[command] = code;
}

void HdAvcIndexFileReaderFilter::FailRead(const HdAvcIndexEntryId& e, UInt32 code) {
    std::lock_guard<sys::Mutex> hold(table().mutex);
    table().readFaults[KeyOf(e)] = code;
}

void HdAvcIndexFileReaderFilter::ClearFaults() {
    std::lock_guard<sys::Mutex> hold(table().mutex);
    table().commandFaults.clear();
    table().readFaults.clear();
}

// Finds and erases the fault under one lock, so a single command consumes it; 0 means none was
// set.
UInt32 HdAvcIndexFileReaderFilter::TakeFault(UInt32 command) {
    std::lock_guard<sys::Mutex> hold(table().mutex);
    auto it = table().commandFaults.find(command);
    if (it == table().commandFaults.end()) return 0;
    UInt32 code = it->second;
    table().commandFaults.erase(it);
    return code;
}

// A return of 0 means the command was queued, not that it succeeded. Main checks the mode later
// and reports the outcome through the callback.
UInt32 HdAvcIndexFileReaderFilter::Control(UInt32 command) {
    if (command < CMD_READY || command > CMD_CLEAR) return ER_COMMAND;
    return SetCommand(command, kReaderQueueWaitMs) ? 0u : static_cast<UInt32>(ER_REJECTED);
}

// There is one slot for a request, so a second is refused until the worker takes the first or a
// stop drops it. STOP and PAUSE are the modes from which a following command can load it. This
// form leaves timeForm false, which makes Load start from picture 0.
UInt32 HdAvcIndexFileReaderFilter::SetReadAttribute(const HdAvcIndexEntryId& entryId, UInt32 faceNo) {
    std::lock_guard<sys::Mutex> hold(m_mutex);
    const UInt32 mode = m_mode.load();
    if (mb_attributePending || (mode != MODE_STOP && mode != MODE_PAUSE)) {
        RefusedIndex("SetReadAttribute() is rejected");
        return ER_REJECTED;
    }
    m_attribute = Attribute{entryId, false, faceNo, 0};
    mb_attributePending = true;
    return 0;
}

UInt32 HdAvcIndexFileReaderFilter::SetReadAttribute(const HdAvcIndexEntryId& entryId, UInt64 startTimeOffset) {
    std::lock_guard<sys::Mutex> hold(m_mutex);
    const UInt32 mode = m_mode.load();
    if (mb_attributePending || (mode != MODE_STOP && mode != MODE_PAUSE)) {
        RefusedIndex("SetReadAttribute() is rejected");
        return ER_REJECTED;
    }
    m_attribute = Attribute{entryId, true, 0, startTimeOffset};
    mb_attributePending = true;
    return 0;
}

// Succeeds once Read has delivered the current content; loading another content makes it fail
// again until that one has been read.
UInt32 HdAvcIndexFileReaderFilter::GetFaceInfo(HdAvcIndexFaceInfo* out) {
    std::lock_guard<sys::Mutex> hold(m_mutex);
    if (out == nullptr || !mb_faceKnown) {
        RefusedIndex("GetFaceInfo() ER_SEQUENCE");
        return ER_SEQUENCE;
    }
    *out = m_face;
    return 0;
}

void HdAvcIndexFileReaderFilter::Answer(UInt32 command, UInt32 code) {
    UInt32 word = code;
    Callback(command, &word, sizeof word, false);
}

// The pending attribute becomes the current content (and is loaded).
UInt32 HdAvcIndexFileReaderFilter::TakeAttribute() {
    Attribute a{};
    {
        std::lock_guard<sys::Mutex> hold(m_mutex);
        if (!mb_attributePending) return ER_SEQUENCE;
        a = m_attribute;
        // Cleared before the load, so a request whose load fails is used up too and has to be set
        // again.
        mb_attributePending = false;
    }
    // Loaded into a local with the mutex released: file reading doesn't hold up callers, and a
    // failed load leaves the previous content in place.
    Content c;
    UInt32 r = Load(a, &c);
    if (r != 0) return r;
    std::lock_guard<sys::Mutex> hold(m_mutex);
    m_current = a;
    m_content = std::move(c);
    mb_faceKnown = false;
    return 0;
}

// The group of pictures at the wanted time: the last intra picture at or before it.
UInt32 HdAvcIndexFileReaderFilter::Load(const Attribute& a, Content* out) {
    // The path is copied out under the table lock so that the file is read without holding it.
    std::string path;
    {
        std::lock_guard<sys::Mutex> hold(table().mutex);
        auto it = table().files.find(KeyOf(a.entryId));
        if (it == table().files.end()) return ER_NO_CONTENT;
        path = it->second;
    }
    std::vector<UInt8> stream;
    if (!ReadWhole(path, &stream)) return ER_UNREADABLE;
    annexb::PictureSize size{};
    // Both dimensions must fit in 16 bits, because Read narrows them to UInt16 for its records.
    if (!annexb::FindPictureSize(stream, &size) || size.width == 0 || size.height == 0 || size.width > 0xFFFF ||
        size.height > 0xFFFF) {
        return ER_NO_CONTENT;
    }
    std::vector<annexb::AccessUnit> units = annexb::SplitAccessUnits(stream);
    constexpr UInt32 kDuration = 3003;  // 29.97 pictures a second
    // Turns a time into a picture number by rounding down: 90090 / 3003 is picture 30, and 10000
    // gives picture 3.
    const UInt64 wanted = a.timeForm ? a.startTimeOffset / kDuration : 0;
    Int64 chosen = -1;
    // With intra pictures at 0, 15 and 30 and picture 20 wanted, 15 is chosen. If none lies at or
    // before the wanted one, the search runs on to the first that follows; a time past the end
    // gives the last intra picture.
    for (size_t i = 0; i < units.size() && (chosen < 0 || i <= wanted); ++i) {
        if (annexb::IsIntraUnit(stream, units[i])) chosen = static_cast<Int64>(i);
    }
    if (chosen < 0) return ER_NO_CONTENT;
    // The parameter sets ahead of the picture: those of the stream's first unit when the
    // chosen one has none of its own.
    const annexb::AccessUnit& u = units[static_cast<size_t>(chosen)];
    out->unit.clear();
    // Done for any chosen unit but the first, without testing whether it has parameter sets of its
    // own. Unit 0 is copied whole further down.
    if (chosen > 0) {
        const annexb::AccessUnit& first = units[0];
        const UInt8* p = stream.data() + first.offset;
        // at stands on a start code. The search for the next one begins 3 bytes on, which is past
        // the 00 00 01 of the current one in both its 3-byte and 4-byte form.
        for (size_t at = 0; at + 4 < first.length;) {
            // Copy the first unit's NAL units up to its first slice.
            size_t next = at + 3;
            while (next + 3 <= first.length && !(p[next] == 0 && p[next + 1] == 0 && p[next + 2] == 1)) ++next;
            if (next + 3 > first.length) next = first.length;
            const size_t head = p[at] == 0 && p[at + 1] == 0 && p[at + 2] == 1 ? at + 3 : at + 4;
            // The low five bits of the header byte are the NAL type: 0x67 gives 7, a sequence
            // parameter set, 0x68 gives 8, a picture parameter set, and 0x65 gives 5, a slice.
            const UInt8 type = head < first.length ? (p[head] & 0x1F) : 0;
            if (type >= 1 && type <= 5) break;
            // A zero ahead of 00 00 01 belongs to the next unit's 4-byte start code. With that
            // code at 20 to 23 the match is at 21, so this unit ends at 20 and the next pass
            // starts there.
            size_t end = next < first.length && p[next - 1] == 0 ? next - 1 : next;
            if (type == 7 || type == 8) out->unit.insert(out->unit.end(), p + at, p + end);
            at = end;
        }
    }
    out->unit.insert(out->unit.end(), stream.begin() + static_cast<std::ptrdiff_t>(u.offset),
                     stream.begin() + static_cast<std::ptrdiff_t>(u.offset + u.length));
    out->width = size.width;
    out->height = size.height;
    out->progressive = size.progressive;
    // Counted from the chosen picture, not the wanted time: picture 15 gives 45045.
    out->pictureTime = static_cast<UInt32>(static_cast<UInt64>(chosen) * kDuration);
    out->frameRateCode = 3;
    return 0;
}

// Polls until the plug's first free block can take all the bytes in one piece, since callers write
// through a single pointer. On success list describes that block. The worker takes no other
// command while it waits here.
bool HdAvcIndexFileReaderFilter::WaitRoom(BaseOutputPlug* plug, UInt32 bytes, BaseList* list) {
    for (UInt32 i = 0; i < kReaderRoomTries; ++i) {
        plug->GetWritePointer(list);
        void* p = nullptr;
        UInt32 size = 0;
        if (list->Get(0, &p, &size) == 0 && size >= bytes) return true;
        Sleep(kReaderRoomWaitMs);
    }
    return false;
}

// The current content as one unit: its bytes and DMXInfo record to the demultiplexer, its
// PiReadData record to the play-index maker.
UInt32 HdAvcIndexFileReaderFilter::Read() {
    if (!m_tsPlug.IsConnected() || !m_dmxInfoPlug.IsConnected() || !m_piReadPlug.IsConnected()) return ER_PLUG;
    // Read without the lock: m_content is replaced in TakeAttribute, which runs on this same
    // thread.
    const Content& c = m_content;
    const UInt32 bytes = static_cast<UInt32>(c.unit.size());
    BaseList list(2);
    // The play-index record is filled first but handed over last, so a timeout on another plug
    // leaves it unpublished. r stays in use after list is refilled for the other plugs.
    if (!WaitRoom(&m_piReadPlug, sizeof(PiReadData), &list)) return ER_PLUG;
    void* p = nullptr;
    UInt32 size = 0;
    list.Get(0, &p, &size);
    auto* r = static_cast<PiReadData*>(p);
    std::memset(r, 0, sizeof *r);
    r->videoCoding = 3;
    r->frameRate = c.frameRateCode;
    r->hSize = static_cast<UInt16>(c.width);
    r->vSize = static_cast<UInt16>(c.height);
    r->progressive = c.progressive ? 1 : 0;
    r->aspectRatio = 1;
    r->position = 3;
    std::memset(r->resume, 0, sizeof r->resume);
    // inTime and outTime count in units twice as long as those of iPictureTime: 45045 becomes
    // 22522, and the end at 48048 becomes 24024.
    r->inTime = c.pictureTime / 2;
    r->outTime = (c.pictureTime + 3003) / 2;
    r->iPictureTime = c.pictureTime;
    r->picturePeriod = 3003;
    r->unitDuration = 3003;
    r->codingType = 1;
    r->pbType = 1;
    r->entryId[0] = m_current.entryId.category;
    r->entryId[1] = m_current.entryId.groupId;
    r->entryId[2] = m_current.entryId.contentId;
    if (!WaitRoom(&m_tsPlug, bytes, &list)) return ER_PLUG;
    list.Get(0, &p, &size);
    std::memcpy(p, c.unit.data(), bytes);
    m_tsPlug.SetWriteSize(bytes);
    if (!WaitRoom(&m_dmxInfoPlug, sizeof(HdAvcIndexDmxInfo), &list)) return ER_PLUG;
    list.Get(0, &p, &size);
    *static_cast<HdAvcIndexDmxInfo*>(p) = HdAvcIndexDmxInfo{bytes, c.pictureTime, m_current.entryId};
    // Handed over after the stream bytes, so the record describes data that is already available.
    m_dmxInfoPlug.SetWriteNum(1);
    m_piReadPlug.SetWriteNum(1);
    // The lock is needed from here on because GetFaceInfo reads these fields from the callers'
    // threads.
    std::lock_guard<sys::Mutex> hold(m_mutex);
    m_face = HdAvcIndexFaceInfo{0, 0, 0, 0, static_cast<UInt16>(c.height), static_cast<UInt16>(c.width), 0,
                                static_cast<UInt16>(c.width), static_cast<UInt16>(c.height)};
    mb_faceKnown = true;
    return 0;
}

// The usual path is STOP, READY, RUN, READ_END, then PAUSE and back to RUN for the next picture. A
// command that doesn't fit the mode is answered with ER_SEQUENCE and leaves the mode as it was.
UInt32 HdAvcIndexFileReaderFilter::Main() {
    for (;;) {
        UInt32 command = 0;
        if (GetCommand(kWaitForever, &command) != 0) continue;
        if (command == kReaderTerminate) {
            mb_ended = true;
            return 0;
        }
        // Taken before the mode is checked, so a planted code takes precedence over ER_SEQUENCE
        // and is spent even on a command that would have been refused.
        UInt32 code = TakeFault(command);
        const UInt32 mode = m_mode.load();
        bool read = false;
        switch (command) {
        case CMD_READY:
            if (code == 0 && mode != MODE_STOP) code = ER_SEQUENCE;
            // If the load fails the mode stays STOP, so the caller can set another request and
            // send CMD_READY again.
            if (code == 0) code = TakeAttribute();
            if (code == 0) m_mode.store(MODE_READY);
            break;
        case CMD_RUN:
            if (code == 0 && mode != MODE_READY) code = ER_SEQUENCE;
            if (code == 0) {
                m_mode.store(MODE_RUN);
                read = true;
            }
            break;
        case CMD_PAUSE:
            if (code == 0 && mode != MODE_READ_END && mode != MODE_RUN) code = ER_SEQUENCE;
            if (code == 0) m_mode.store(MODE_PAUSE);
            break;
        case CMD_PAUSE_RELEASE:
            if (code == 0 && mode != MODE_PAUSE) code = ER_SEQUENCE;
            if (code == 0) code = TakeAttribute();
            if (code == 0) {
                m_mode.store(MODE_RUN);
                read = true;
            }
            break;
        case CMD_STOP:
        case CMD_CANCEL:
            // Stop and cancel take effect in any mode and even with a planted fault, which changes
            // just the answer. Dropping the pending request frees the slot for a new
            // SetReadAttribute.
            m_mode.store(MODE_STOP);
            {
                std::lock_guard<sys::Mutex> hold(m_mutex);
                mb_attributePending = false;
            }
            break;
        case CMD_CLEAR:
        default:
            break;
        }
        // Sent before the read, which may wait for seconds on a plug, so the caller sees the
        // command's answer ahead of the read's own event.
        Answer(command, code);
        if (!read) continue;
        UInt32 fault = 0;
        {
            std::lock_guard<sys::Mutex> hold(table().mutex);
            auto it = table().readFaults.find(KeyOf(m_current.entryId));
            if (it != table().readFaults.end()) fault = it->second;
        }
        // A planted fault stands in for the whole read, so nothing reaches the plugs.
        UInt32 r = fault != 0 ? fault : Read();
        if (m_mode.load() != MODE_RUN) continue;  // stopped meanwhile
        if (r != 0) {
            // A failed read ends in the same mode as a good one, so CMD_PAUSE is still accepted
            // and another entry can be tried.
            m_mode.store(MODE_READ_END);
            UInt32 word = r;
            Callback(EVT_ERROR, &word, sizeof word, false);
            continue;
        }
        m_mode.store(MODE_READ_END);
        // The read end carries the unit's picture size behind its result.
        UInt32 words[3] = {0, m_content.width, m_content.height};
        Callback(EVT_READ_END, words, sizeof words, false);
    }
}
