#include "sim/ldec/ldec.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/hw/hw.h"
#include "platform/klib/host.h"
#include "sim/dmac/dmac.h"
#include "platform/sys/sys.h"

namespace sim::ldec {

namespace {

constexpr uint32_t kCtrl = 0x00, kMode = 0x04, kWrCtrl = 0x08, kRdCtrl = 0x0C, kInt = 0x14, kIntEnable = 0x18,
                   kIntClear = 0x1C, kRevisionReg = 0x20;
constexpr uint32_t kIntInputDone = 0x0001, kIntOutputDone = 0x1000, kIntStreamError = 0x0002;
constexpr size_t kInputRoom = 4096;
constexpr size_t kOutputRoom = size_t{2} << 20;

class Engine : public hw::RegisterModel, public dmac::PortEngine {
public:
    uint32_t read32(uint32_t offset) override {
        std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
        switch (offset) {
        case kWrCtrl: return finished() && out_size() < unit() ? 0 : 0x40;
        case kRdCtrl:
            if (finished() && out_size() < 64) return 0x10 | (static_cast<uint32_t>(out_size()) << 8);
            return 0x20;
        case kInt: return int_;
        case kRevisionReg: return kRevision;
        default: {
            auto it = regs_.find(offset);
            return it != regs_.end() ? it->second : 0;
        }
        }
    }

    void write32(uint32_t offset, uint32_t value) override {
        std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
        switch (offset) {
        case kCtrl:
            regs_[kCtrl] = value;
            if (value == 1) stop(true);
            else if (value == 2) start();
            else if (value == 0) stop(false);
            return;
        case kIntClear: int_ &= ~value; return;
        default: regs_[offset] = value; return;
        }
    }

    size_t available() override {
        // Whole output units only; the tail stays for the processor.
        size_t u = unit();
        return running_ && !silent_ ? out_size() / u * u : 0;
    }
    size_t room() override { return running_ ? kInputRoom : 0; }
    // In one copy: byte by byte, the decompressed scenes of a boot were a twentieth of it.
    void dma_read(uint8_t* out, size_t n) override {
        std::memcpy(out, out_.data() + out_head_, n);
        out_head_ += n;
        if (out_head_ == out_.size()) {
            out_.clear();
            out_head_ = 0;
        }
    }
    void dma_write(const uint8_t* in, size_t n) override {
        if (silent_ || done_) return;  // a silent engine swallows its input
        // zlib reads the input and never writes it.
        stream_.next_in = const_cast<uint8_t*>(in);
        stream_.avail_in = static_cast<uInt>(n);
        uint8_t buffer[4096];
        while (stream_.avail_in > 0 && !done_) {
            stream_.next_out = buffer;
            stream_.avail_out = sizeof buffer;
            int rc = inflate(&stream_, Z_NO_FLUSH);
            append_out(buffer, sizeof buffer - stream_.avail_out);
            if (rc == Z_STREAM_END) {
                done_ = true;
                raise(kIntInputDone | kIntOutputDone);
            } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
                done_ = true;
                raise(kIntStreamError);
            } else if (rc == Z_BUF_ERROR && stream_.avail_out != 0) {
                break;
            }
        }
        dmac::pump();
    }
    uint8_t cpu_read8(uint32_t offset) override { return offset < out_size() ? out_[out_head_ + offset] : 0; }

    void reset() {
        std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
        stop(true);
        regs_.clear();
        silence_ = 0;
        starts_ = 0;
    }

    int silence_ = 0;
    uint32_t starts_ = 0;

private:
    size_t unit() const {
        auto it = regs_.find(kMode);
        uint32_t mode = it != regs_.end() ? it->second : 0;
        if (mode == 0x20200F) return 32;
        if (mode == 0x10100F) return 16;
        return 4;
    }
    bool finished() const { return done_ && !silent_; }

    // The output not yet taken: out_ from out_head_ on. Its bytes stay in one buffer that
    // the reads move through and the writes append to, its room kept from start to start
    // (a queue of small blocks took a new block from the heap for every few hundred bytes,
    // fresh memory each under the sanitizers).
    size_t out_size() const { return out_.size() - out_head_; }
    void append_out(const uint8_t* bytes, size_t n) {
        if (n == 0) return;
        if (out_head_ > 0 && out_head_ >= out_.size() / 2) {
            out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(out_head_));
            out_head_ = 0;
        }
        out_.insert(out_.end(), bytes, bytes + n);
    }

    void raise(uint32_t bits) {
        int_ |= bits;
        auto it = regs_.find(kIntEnable);
        uint32_t enabled = it != regs_.end() ? it->second : 0;
        if ((bits & enabled) != 0) klib::raise_irq(kIrq);
    }

    void start() {
        stop(false);
        starts_++;
        silent_ = silence_ != 0;
        if (silence_ > 0) silence_--;
        stream_ = z_stream{};
        if (inflateInit2(&stream_, -15) != Z_OK) return;
        // Room for a screen's output at once, made once: grown from nothing, the buffer was
        // copied into fresh memory at each doubling.
        if (out_.capacity() < kOutputRoom) out_.reserve(kOutputRoom);
        inflating_ = true;
        running_ = true;
        dmac::data_port_use(this);
        dmac::pump();
    }

    void stop(bool clear_status) {
        if (inflating_) inflateEnd(&stream_);
        inflating_ = false;
        running_ = false;
        done_ = false;
        silent_ = false;
        out_.clear();
        out_head_ = 0;
        if (clear_status) int_ = 0;
        dmac::data_port_release(this);
    }

    std::map<uint32_t, uint32_t> regs_;
    uint32_t int_ = 0;
    z_stream stream_{};
    bool inflating_ = false;
    bool running_ = false;
    bool done_ = false;
    bool silent_ = false;
    std::vector<uint8_t> out_;
    size_t out_head_ = 0;
};

Engine& engine() {
    static auto* e = new Engine();  // outlives every thread that touches it
    return *e;
}

}  // namespace

void install() {
    engine().reset();
    hw::map_registers(kPhys, 0x1000, &engine());
}

void silence(int transfers) {
    std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
    engine().silence_ = transfers;
}

uint32_t starts() {
    std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
    return engine().starts_;
}

}  // namespace sim::ldec
