/*
 * Simulates the codec device node: commands arrive as ioctls, are checked against a table,
 * recorded, and carried out here or by the movie engine. A finished command becomes a queued
 * factor with a status word. The wait ioctl takes the oldest factor and files its word under the
 * matching fetch request, which the caller then reads with a second ioctl. One Codec object holds
 * the state that open files, the engine and the controlling functions share, guarded by its mutex.
 * Faults are armed by request number before the command is issued, and each is used up by the
 * first command or completion it affects.
 */
#include "sim/avcodec/avcodec.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "mpr/codec/codec_device.h"
#include "mpr/codec/codec_still_table.h"
#include "sim/stillenc/stillenc.h"
#include "platform/hw/hw.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/avcodec/avcodec_internal.h"
#include "sim/avcodec/movie_engine.h"

namespace sim {

namespace {

// The factor a wait returns when it was woken with nothing in the queue.
constexpr uint32_t kDriverWakeUp = 58;
constexpr uint32_t kNoFactor = 0xFFFFFFFF;

// One event on its way to the wait ioctl. Factors 30 to 33 deliver `debug`; for the other factors
// `word` is what the later fetch returns.
struct Pending {
    uint32_t factor;
    uint32_t word;
    avcodec::DebugFileRequest debug;
};

// Functions that lock `mutex` themselves must not be called with it held, so the code below copies
// what it needs, unlocks, and only then calls on.
struct Codec {
    sys::Mutex mutex;
    sys::CondVar queued;
    std::deque<Pending> queue;
    std::vector<AvcodecCommand> history;
    std::map<uint32_t, uint32_t> statusFault;  // request -> raw word
    // For the drop and refuse maps the presence of the key is the fault; the stored bool is not
    // read.
    std::map<uint32_t, bool> dropFault;
    std::map<uint32_t, bool> refuseFault;
    std::map<uint32_t, uint32_t> fetches;
    // A word stays until the next factor of the same fetch request overwrites it, so a caller has
    // to fetch after one wait and before the next.
    std::map<uint32_t, uint32_t> resultWord;   // fetch request -> word of the last factor
    avcodec::DebugFileRequest debug{};
    // Kept as a flag so that a wake sent while nobody waits is not lost: the next wait that finds
    // the queue empty consumes it.
    bool wakeWaiter = false;
    // -1 until a monitor request arrives, then 1 for on and 0 for off.
    int monitor = -1;
    bool damage = false;
    bool engine = true;
    std::string source;
    std::shared_ptr<const CodedSource> coded;
    bool sourceEnded = false;
    std::string dumpPath;
    FILE* dump = nullptr;
    uint32_t shown = 0;
    int shownWidth = 0, shownHeight = 0;
};

Codec& codec() {
    static auto* c = new Codec();  // outlives the task threads at exit
    return *c;
}

// The factor each command completes with, and the block length it may carry at most.
struct CommandRow {
    uint32_t request;
    uint32_t factor;  // kNoFactor: no completion
    uint32_t maxBlock;
    uint32_t directSize;  // a record passed in the argument itself
};

// A row with a directSize has its record copied straight from the ioctl argument. The others pass
// a length and physical address, and a maxBlock of 0 means that any nonzero length is refused.
const CommandRow kCommands[] = {
    {avcodec::kEncOpen, 0, sizeof(avcodec::EncOpenBlock), 0},
    {avcodec::kEncStart, 1, sizeof(avcodec::EncStartBlock), 0},
    {avcodec::kEncNextFrame, 2, sizeof(avcodec::EncNextFrameBlock), 0},
    {avcodec::kEncStop, 3, 0, 0},
    {avcodec::kEncClose, 4, 0, 0},
    {avcodec::kStillBufConfig, kNoFactor, sizeof(avcodec::StillBufConfigBlock), 0},
    {avcodec::kStillBufRelease, kNoFactor, 0, sizeof(avcodec::StillBufReleaseArg)},
    {avcodec::kStillResizeEnc, 7, sizeof(avcodec::StillResizeEncBlock), 0},
    {avcodec::kDecOpen, 11, sizeof(avcodec::DecOpenBlock), 0},
    {avcodec::kDecStart, 12, sizeof(avcodec::DecStartBlock), 0},
    {avcodec::kDecChangeSpeed, 13, sizeof(avcodec::DecChangeSpeedBlock), 0},
    {avcodec::kDecNextFrame, 14, 0, 0},
    {avcodec::kDecStop, 15, 0, 0},
    {avcodec::kDecClose, 16, 0, 0},
    {avcodec::kDecNextThumbnail, 39, 0, 0},
    {avcodec::kEncFaceSet, 44, sizeof(avcodec::EncFaceSetBlock), 0},
    {avcodec::kEffectOpen, 52, sizeof(avcodec::EffectOpenBlock), 0},
    {avcodec::kEffectClose, 53, 0, 0},
    {avcodec::kDecSetPicSize, 55, 0, sizeof(avcodec::DecPicSizeArg)},
    {avcodec::kEffectBreak, 56, 0, 0},
    {avcodec::kEffectRestart, 57, 0, 0},
};

const CommandRow* find_command(uint32_t request) {
    for (const CommandRow& row : kCommands) {
        if (row.request == request) return &row;
    }
    return nullptr;
}

// Which fetch request gives the status word of a factor.
uint32_t fetch_of(uint32_t factor) {
    // Factors not named here fall through to the decoder: 3 gives the encoder's request, 7 the
    // still encoder's, 12 the decoder's.
    if (factor <= 6 || factor == 44) return avcodec::kEncoderResult;
    if (factor == 7 || factor == 8) return avcodec::kStillResult;
    if (factor == 52 || factor == 53 || factor == 56 || factor == 57) return avcodec::kEffectResult;
    return avcodec::kDecoderResult;
}

// The caller holds the mutex. All waiters are woken, and each checks the queue again under the
// mutex, so just one of them takes the new entry.
void queue_locked(Codec& c, const Pending& p) {
    c.queue.push_back(p);
    c.queued.broadcast();
}

// The resize encode of the encode-on-memory path: the source (packed YCbCr 4:2:2 in RAM)
// encoded near the target size into the stream buffer of the last kind-2 buffer
// configuration; words 12 and 13 of its information area then hold the data's physical
// address and size. A nonzero status word when the encode cannot be done: no such
// configuration, a source or buffer outside RAM, a picture that does not fit the buffer.
uint32_t resize_encode(const std::vector<uint8_t>& block) {
    constexpr uint32_t kFailed = 1;
    avcodec::StillResizeEncBlock request{};
    // command() checks only the upper limit of the length, so a shorter block can get this far and
    // must not be read as a whole record.
    if (block.size() != sizeof request) return kFailed;
    std::memcpy(&request, block.data(), sizeof request);
    avcodec::StillBufConfigBlock config{};
    bool found = false;
    // The loop has no break on purpose of the result: the history is in order of arrival, so the
    // last match left in `config` is the newest configuration.
    for (const AvcodecCommand& command : avcodec_commands()) {
        if (command.request != avcodec::kStillBufConfig || command.bufferKind != 2 ||
            command.block.size() != sizeof config)
            continue;
        std::memcpy(&config, command.block.data(), sizeof config);
        found = true;
    }
    if (!found) return kFailed;
    // Two bytes a pixel, multiplied as size_t: 640 by 480 gives 614400 bytes.
    const size_t sourceBytes = size_t{request.sourceWidth} * request.sourceHeight * 2;
    const auto* source = static_cast<const uint8_t*>(hw::ram_ptr(request.sourceAddr, sourceBytes));
    // 56 bytes are 14 words, just enough to reach words 12 and 13 at offsets 48 and 52.
    auto* info = static_cast<uint8_t*>(hw::ram_ptr(config.infoTableAddr, 56));
    auto* stream = static_cast<uint8_t*>(hw::ram_ptr(config.streamAddr, config.streamSize));
    if (source == nullptr || info == nullptr || stream == nullptr) return kFailed;
    std::vector<uint8_t> jpeg = sim::stillenc::encode_resized_ycbcr422(
        source, request.sourceWidth, request.sourceHeight, request.destWidth, request.destHeight, request.destTargetSize);
    if (jpeg.empty() || jpeg.size() > config.streamSize) return kFailed;
    std::memcpy(stream, jpeg.data(), jpeg.size());
    // The address handed back is the physical one from the configuration, not the host pointer
    // used for the copy.
    const uint32_t top = config.streamAddr;
    const uint32_t size = static_cast<uint32_t>(jpeg.size());
    std::memcpy(info + 48, &top, 4);
    std::memcpy(info + 52, &size, 4);
    return 0;
}

// Runs one table command. The argument is copied and checked first, so a bad one returns an error
// without being recorded or completed; then come the refuse fault, the history, the work itself
// and the completion. A return of 0 means only that the command was accepted: failure of the work
// shows in the status word.
int command(Codec& c, const CommandRow& row, const void* argument) {
    AvcodecCommand received{row.request, {}, 0};
    if (row.directSize > 0) {
        const auto* bytes = static_cast<const uint8_t*>(argument);
        received.block.assign(bytes, bytes + row.directSize);
    } else {
        avcodec::CommandArg arg;
        std::memcpy(&arg, argument, sizeof arg);
        if (arg.length > row.maxBlock) return -EINVAL;  // longer than the command's block
        if (arg.length > 0) {
            const auto* block = static_cast<const uint8_t*>(hw::ram_ptr(arg.physical, arg.length));
            if (block == nullptr) return -EFAULT;  // not wholly in simulated RAM
            received.block.assign(block, block + arg.length);
        }
        if (row.request == avcodec::kStillBufConfig) {
            received.bufferKind = static_cast<const avcodec::StillBufConfigArg*>(argument)->bufferKind;
            // The still encoder starts its write index one before slot 0: nothing written.
            avcodec::StillBufConfigBlock config{};
            if (received.block.size() == sizeof config) {
                std::memcpy(&config, received.block.data(), sizeof config);
                void* word = hw::ram_ptr(config.codecWriteIndexAddr, 4);
                if (config.infoTableCount != 0 && word != nullptr) {
                    // With 8 entries this writes 7, and the advance (7 + 1) % 8 then lands on slot
                    // 0. A count of 0 is skipped, as it would wrap to the largest index.
                    uint32_t last = config.infoTableCount - 1;
                    std::memcpy(word, &last, 4);
                }
            }
        }
    }
    c.mutex.lock();
    // erase() both tests and uses up the fault. Returning before the history is written means that
    // a refused command leaves no record and no completion.
    if (c.refuseFault.erase(row.request) > 0) {
        c.mutex.unlock();
        return -EIO;
    }
    c.history.push_back(received);
    // Read under the mutex and kept in a local, so that the engine calls below all follow the same
    // choice. The mutex is released here because resize_encode and device_complete lock it
    // themselves.
    bool engine = c.engine;
    c.mutex.unlock();
    if (row.request == avcodec::kStillResizeEnc) {
        uint32_t status = resize_encode(received.block);
        if (status != 0) {
            c.mutex.lock();
            // The failure travels as a status fault, which device_complete picks up further down
            // and queues as this command's word.
            c.statusFault.emplace(row.request, status);  // a fault a test set first stays
            c.mutex.unlock();
        }
    }
    // The movie engine sees the command before its completion: a stop completes once the
    // engine's last picture or unit is out.
    movie_engine::Completion when =
        engine ? movie_engine::command(row.request, received.block) : movie_engine::Completion::Now;
    // For any other answer from the engine nothing is queued here; the completion is left to a
    // later device_complete call. Commands without a factor never complete.
    if (row.factor != kNoFactor && when == movie_engine::Completion::Now) device_complete(row.request);
    // Called once the completion, if it was due now, is already in the queue.
    if (engine) movie_engine::after(row.request);
    return 0;
}

}  // namespace

// Queues the factor that belongs to a request, with word 0 unless a status fault is armed. A drop
// fault wins and leaves the status fault armed: with a drop and status 5 both set, the first
// completion vanishes and the second carries 5. Takes the mutex, so the caller must not hold it.
void device_complete(uint32_t request) {
    const CommandRow* row = find_command(request);
    if (row == nullptr || row->factor == kNoFactor) return;
    Codec& c = codec();
    c.mutex.lock();
    auto drop = c.dropFault.find(request);
    if (drop != c.dropFault.end()) {
        c.dropFault.erase(drop);
    } else {
        uint32_t word = 0;
        auto fault = c.statusFault.find(request);
        if (fault != c.statusFault.end()) {
            word = fault->second;
            c.statusFault.erase(fault);
        }
        queue_locked(c, {row->factor, word, {}});
    }
    c.mutex.unlock();
}

void device_raise(uint32_t factor, uint32_t word) { avcodec_raise(factor, word); }

// Encodes a picture at its own size into the newest kind-1 still buffer, fills the next
// information record and raises factor 8. Returns false, with nothing written or raised, when
// there is no usable configuration or the JPEG is empty or too large for the stream buffer.
bool device_movie_thumbnail(const uint8_t* ycbcr422, uint32_t width, uint32_t height) {
    avcodec::StillBufConfigBlock config{};
    bool found = false;
    for (const AvcodecCommand& command : avcodec_commands()) {
        if (command.request != avcodec::kStillBufConfig || command.bufferKind != 1 ||
            command.block.size() != sizeof config)
            continue;
        std::memcpy(&config, command.block.data(), sizeof config);
        found = true;
    }
    // A count of 0 must stop here, since the index below is taken modulo the count.
    if (!found || config.infoTableCount == 0) return false;
    const uint32_t entries = config.infoTableCount;
    auto* writeIndex = static_cast<uint8_t*>(hw::ram_ptr(config.codecWriteIndexAddr, 4));
    auto* table = static_cast<uint8_t*>(hw::ram_ptr(config.infoTableAddr, entries * 88));
    auto* stream = static_cast<uint8_t*>(hw::ram_ptr(config.streamAddr, config.streamSize));
    if (writeIndex == nullptr || table == nullptr || stream == nullptr) return false;
    // Room for the picture behind its length word in the recording's thumbnail buffer.
    constexpr uint32_t kTarget = 12000;
    std::vector<uint8_t> jpeg = stillenc::encode_resized_ycbcr422(ycbcr422, width, height, width, height, kTarget);
    if (jpeg.empty() || jpeg.size() > config.streamSize) return false;
    std::memcpy(stream, jpeg.data(), jpeg.size());
    StillInfoRecord r{};
    r.header = 0x5354494C;  // "STIL"
    r.thumbnailJpegArea = {config.streamAddr, static_cast<UInt32>(jpeg.size())};
    r.usedArea = r.thumbnailJpegArea;
    uint32_t w = 0;
    std::memcpy(&w, writeIndex, 4);
    // The stored index names the last slot written, so the new record goes one further and wraps:
    // with 8 entries, 7 leads to 0 and 0 to 1.
    const uint32_t next = (w + 1) % entries;
    std::memcpy(table + size_t{next} * 88, &r, 88);
    // The index moves only after the record is in its slot, and the factor is raised last, so
    // whoever is woken by it finds both in place.
    std::memcpy(writeIndex, &next, 4);
    avcodec_raise(8);
    return true;
}

// Reads and clears the flag under one lock, so one injected damage is reported to one caller only.
bool device_take_damage() {
    Codec& c = codec();
    c.mutex.lock();
    bool d = c.damage;
    c.damage = false;
    c.mutex.unlock();
    return d;
}

// Counts the picture and notes its size even without a dump. `write` runs after the unlock, so
// writing a large picture does not hold up the ioctls.
void device_picture_shown(int width, int height, const std::function<void(FILE*)>& write) {
    Codec& c = codec();
    c.mutex.lock();
    ++c.shown;
    c.shownWidth = width;
    c.shownHeight = height;
    FILE* dump = c.dump;
    c.mutex.unlock();
    // Only the decoder's thread writes the dump; it is closed while no decoder runs.
    if (dump != nullptr) write(dump);
}

// Shares the dump with device_picture_shown but leaves the shown count and size alone.
void device_picture_written(const std::function<void(FILE*)>& write) {
    Codec& c = codec();
    c.mutex.lock();
    FILE* dump = c.dump;
    c.mutex.unlock();
    if (dump != nullptr) write(dump);
}

// Pictures are wanted only while a dump file is open to receive them.
bool device_decoding_wanted() {
    Codec& c = codec();
    c.mutex.lock();
    bool wanted = c.dump != nullptr;
    c.mutex.unlock();
    return wanted;
}

// Handing out the source also clears the ended flag, so a later query tells of this run and not of
// the one before.
std::string device_source() {
    Codec& c = codec();
    c.mutex.lock();
    std::string s = c.source;
    c.sourceEnded = false;
    c.mutex.unlock();
    return s;
}

// The caller shares ownership, so the units it reads stay alive when another source is set
// meanwhile.
std::shared_ptr<const CodedSource> device_coded_source() {
    Codec& c = codec();
    c.mutex.lock();
    std::shared_ptr<const CodedSource> coded = c.coded;
    c.mutex.unlock();
    return coded;
}

void device_source_ended() {
    Codec& c = codec();
    c.mutex.lock();
    c.sourceEnded = true;
    c.mutex.unlock();
}

namespace {

// Blocks until a factor is queued or a wake is pending. A queued factor goes first and leaves the
// wake flag set for a later wait. Only the factor is copied to the argument; its word or debug
// record is kept for the fetch that follows.
int wait_event(Codec& c, void* argument) {
    c.mutex.lock();
    while (c.queue.empty() && !c.wakeWaiter) c.queued.wait(c.mutex);
    Pending p{kDriverWakeUp, 0, {}};
    if (!c.queue.empty()) {
        p = c.queue.front();
        c.queue.pop_front();
    } else {
        c.wakeWaiter = false;
    }
    // Debug factors replace the debug record and leave the status words untouched. Any other
    // factor files its word: factor 12 with word 5 makes the next kDecoderResult fetch return 5.
    if (p.factor >= 30 && p.factor <= 33) {
        c.debug = p.debug;
    } else {
        c.resultWord[fetch_of(p.factor)] = p.word;
    }
    c.mutex.unlock();
    std::memcpy(argument, &p.factor, sizeof p.factor);
    return 0;
}

// Holds no state of its own: every open file works on the same queue, history and results.
class AvcodecFile : public posix::File {
public:
    int ioctl(unsigned long request, void* argument) override {
        // Numbers outside the device's block of 256 give -ENOTTY; one inside it that is neither
        // handled below nor in the table gives -EINVAL.
        if (request < avcodec::kRequestBase || request > avcodec::kRequestBase + 0xFF) return -ENOTTY;
        uint32_t number = avcodec::request_number(request);
        Codec& c = codec();
        switch (number) {
        case avcodec::kWaitEvent:
            if (argument == nullptr) return -EFAULT;
            return wait_event(c, argument);
        case avcodec::kWakeWait:
            c.mutex.lock();
            // The flag is set under the mutex before the broadcast, so a waiter cannot miss it
            // between its test and its sleep.
            c.wakeWaiter = true;
            c.queued.broadcast();
            c.mutex.unlock();
            return 0;
        case avcodec::kMonitorOn:
        case avcodec::kMonitorOff:
            c.mutex.lock();
            c.monitor = number == avcodec::kMonitorOn ? 1 : 0;
            c.mutex.unlock();
            return 0;
        case avcodec::kEncoderResult:
        case avcodec::kDecoderResult:
        case avcodec::kStillResult:
        case avcodec::kEffectResult: {
            if (argument == nullptr) return -EFAULT;
            c.mutex.lock();
            ++c.fetches[number];
            // A request with no word filed yet reads as 0. Fetching does not clear the word, so a
            // second fetch gives the same one.
            uint32_t word = c.resultWord[number];
            c.mutex.unlock();
            std::memcpy(argument, &word, sizeof word);
            return 0;
        }
        case avcodec::kDebugFileRequest: {
            if (argument == nullptr) return -EFAULT;
            c.mutex.lock();
            ++c.fetches[number];
            avcodec::DebugFileRequest record = c.debug;
            c.mutex.unlock();
            std::memcpy(argument, &record, sizeof record);
            return 0;
        }
        default:
            break;
        }
        const CommandRow* row = find_command(number);
        if (row == nullptr) return -EINVAL;
        // Even commands without a block need an argument, because their length field is read from
        // it.
        if (argument == nullptr) return -EFAULT;
        return command(c, *row, argument);
    }
};

class AvcodecDevice : public posix::Device {
public:
    int open(int, std::unique_ptr<posix::File>* out) override {
        // Command blocks are looked up in simulated RAM, so the node cannot be opened before that
        // RAM exists.
        if (!hw::ram_ready()) return -ENODEV;
        *out = std::make_unique<AvcodecFile>();
        return 0;
    }
};

}  // namespace

// Puts the device back to its starting state and registers the node; the device object is created
// once and reused by later calls. The engine is reset before the dump is closed, as no decoder may
// be writing to it then, and both steps come before the lock because avcodec_dump takes it itself.
void avcodec_install() {
    static auto* device = new AvcodecDevice();
    movie_engine::reset();
    avcodec_dump("");
    Codec& c = codec();
    c.mutex.lock();
    c.damage = false;
    c.engine = true;
    c.source.clear();
    c.coded.reset();
    c.sourceEnded = false;
    c.shown = 0;
    c.shownWidth = c.shownHeight = 0;
    c.queue.clear();
    c.history.clear();
    c.statusFault.clear();
    c.dropFault.clear();
    c.refuseFault.clear();
    c.fetches.clear();
    c.resultWord.clear();
    c.debug = {};
    c.wakeWaiter = false;
    c.monitor = -1;
    c.mutex.unlock();
    posix::register_node("/dev/avcodec", device);
}

// Returns a copy, so callers can walk the history while new commands are being added.
std::vector<AvcodecCommand> avcodec_commands() {
    Codec& c = codec();
    c.mutex.lock();
    std::vector<AvcodecCommand> copy = c.history;
    c.mutex.unlock();
    return copy;
}

// Queues a factor directly, without consulting the drop and status faults that device_complete
// applies.
void avcodec_raise(uint32_t factor, uint32_t word) {
    Codec& c = codec();
    c.mutex.lock();
    queue_locked(c, {factor, word, {}});
    c.mutex.unlock();
}

// The record reaches the debug fetch only for factors 30 to 33; wait_event files any other factor
// as a plain status word of 0.
void avcodec_raise_debug(uint32_t factor, uint32_t address, uint32_t size, uint8_t attribute, uint16_t fileNumber) {
    avcodec::DebugFileRequest record{};
    record.address = address;
    record.size = size;
    record.attribute = attribute;
    record.fileNumber = fileNumber;
    Codec& c = codec();
    c.mutex.lock();
    queue_locked(c, {factor, 0, record});
    c.mutex.unlock();
}

// Affects one completion. Setting it again before then replaces the word.
void avcodec_fault_status(uint32_t request, uint32_t word) {
    Codec& c = codec();
    c.mutex.lock();
    c.statusFault[request] = word;
    c.mutex.unlock();
}

// The next completion of this request is swallowed: the command is still accepted and recorded,
// but its factor does not arrive.
void avcodec_fault_drop(uint32_t request) {
    Codec& c = codec();
    c.mutex.lock();
    c.dropFault[request] = true;
    c.mutex.unlock();
}

// The next command of this kind fails with -EIO instead of being accepted.
void avcodec_fault_refuse(uint32_t request) {
    Codec& c = codec();
    c.mutex.lock();
    c.refuseFault[request] = true;
    c.mutex.unlock();
}

uint32_t avcodec_fetch_count(uint32_t request) {
    Codec& c = codec();
    c.mutex.lock();
    uint32_t n = c.fetches[request];
    c.mutex.unlock();
    return n;
}

// Counts factors not yet taken by a wait; a pending wake is not among them.
uint32_t avcodec_pending() {
    Codec& c = codec();
    c.mutex.lock();
    auto n = static_cast<uint32_t>(c.queue.size());
    c.mutex.unlock();
    return n;
}

int avcodec_monitor() {
    Codec& c = codec();
    c.mutex.lock();
    int m = c.monitor;
    c.mutex.unlock();
    return m;
}

// With the engine off, command() bypasses it and completes each command that has a factor at once.
void avcodec_engine(bool on) {
    movie_engine::reset();
    Codec& c = codec();
    c.mutex.lock();
    c.engine = on;
    c.mutex.unlock();
}

void avcodec_fault_damage() {
    Codec& c = codec();
    c.mutex.lock();
    c.damage = true;
    c.mutex.unlock();
}

void avcodec_source(const std::string& y4m) {
    Codec& c = codec();
    c.mutex.lock();
    c.source = y4m;
    c.sourceEnded = false;
    c.mutex.unlock();
}

// Copies into a space made of two pieces, with `at` counted across both. With firstSize 10, at 8
// and n 5, two bytes go to the end of the first piece and three to the start of the second. The
// caller keeps at + n within the two pieces together.
void AvcodecRingRoom::put(uint32_t at, const uint8_t* data, uint32_t n) const {
    if (n == 0) return;
    if (at < firstSize) {
        const uint32_t here = n < firstSize - at ? n : firstSize - at;
        std::memcpy(first + at, data, here);
        if (here < n) std::memcpy(second, data + here, n - here);
    } else {
        std::memcpy(second + (at - firstSize), data, n);
    }
}

void avcodec_source_coded(std::vector<AvcodecCodedUnit> video, std::vector<AvcodecCodedUnit> audio,
                          AvcodecCodedRead read, std::vector<uint8_t> mpeg4Dsi) {
    std::shared_ptr<CodedSource> coded;
    // With neither video nor audio the pointer stays null, which removes the coded source.
    if (!video.empty() || !audio.empty()) {
        coded = std::make_shared<CodedSource>();
        coded->video = std::move(video);
        coded->audio = std::move(audio);
        coded->read = std::move(read);
        coded->mpeg4Dsi = std::move(mpeg4Dsi);
    }
    Codec& c = codec();
    c.mutex.lock();
    // A reader still holding the previous source keeps it through its own shared pointer.
    c.coded = coded;
    c.sourceEnded = false;
    c.mutex.unlock();
}

bool avcodec_source_ended() {
    Codec& c = codec();
    c.mutex.lock();
    bool e = c.sourceEnded;
    c.mutex.unlock();
    return e;
}

// Opens the new file first, swaps it in under the mutex and closes the old one after the unlock,
// so slow file work stays outside the lock. An empty path just ends the dump and returns true. If
// the file cannot be created the result is false, and the previous dump is closed all the same.
bool avcodec_dump(const std::string& path) {
    Codec& c = codec();
    FILE* opened = path.empty() ? nullptr : sys::create_file(path);
    // Pictures of megabytes: written in large pieces, not a row a call.
    if (opened != nullptr) std::setvbuf(opened, nullptr, _IOFBF, 4u << 20);
    c.mutex.lock();
    FILE* old = c.dump;
    c.dump = opened;
    c.dumpPath = path;
    c.mutex.unlock();
    if (old != nullptr) std::fclose(old);
    return path.empty() || opened != nullptr;
}

// Count and size are read under one lock, so they belong to the same picture.
AvcodecShown avcodec_shown() {
    Codec& c = codec();
    c.mutex.lock();
    AvcodecShown s{c.shown, c.shownWidth, c.shownHeight};
    c.mutex.unlock();
    return s;
}

}  // namespace sim
