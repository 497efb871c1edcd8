/*
 * Models a memory-card host controller together with the card behind it. A command written to
 * VX_TPC_CMD exchanges bytes through a FIFO with the card's registers and command set, while a
 * program loaded into program memory runs to its end inside the control register write that starts
 * it. Programs move sectors between machine RAM, found through the DMA registers, and the slot's
 * card image. One mutex guards the state, and interrupts noted under it are raised after it is
 * released. install() resets the model and maps it; the other free functions let a test inspect
 * it, inject faults, feed the I/O function or build a card image.
 */
#include "sim/vxcard/vxcard.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "drivers/cardslot/vx_regs.h"
#include "platform/bytes/byte_order.h"
#include "platform/hw/hw.h"
#include "platform/sys/sys.h"
#include "platform/klib/host.h"
#include "sim/cardslot/cardslot.h"

namespace sim::vxcard {

namespace {

constexpr uint32_t kSector = 512;
constexpr uint32_t kMaxDescriptors = 256;

// The card's geometry from its image: the smallest block (a power of two, at least the
// profile's erase block) whose count fits the 16-bit field and divides the image.
void geometry(uint64_t sectors, uint32_t erase, uint32_t* block, uint32_t* blocks) {
    // Example: 4194304 sectors with an erase block of 32 start at b = 32; 32 gives 131072 blocks
    // and 64 gives 65536, both over 0xFFFF, so the result is 128 sectors by 32768 blocks.
    uint32_t b = 1;
    while (b < erase && b < 0x8000) b <<= 1;
    while (b < 0x8000 && (sectors / b > 0xFFFF || sectors % b != 0)) b <<= 1;
    *block = b;
    // The search also stops at 0x8000 with its conditions unmet, so the count is capped at 0xFFFF
    // and a remainder of the division is dropped.
    uint64_t n = sectors / b;
    *blocks = n > 0xFFFF ? 0xFFFF : uint32_t(n);
}

// The public entry points take mutex_; the private helpers expect it held and must not lock it
// again. Helpers never raise the interrupt themselves: they set irq_ or program_ended_, and the
// entry point raises it once the lock is gone.
class Controller : public hw::RegisterModel {
public:
    // Draining the FIFO ends a read command, so a read can cause an interrupt. The flag is taken
    // and cleared under the lock but raised outside it, so whoever serves the interrupt can access
    // registers without waiting for this thread.
    uint32_t read32(uint32_t offset) override {
        uint32_t value;
        bool raise;
        {
            std::lock_guard<sys::Mutex> guard(mutex_);
            value = read_locked(offset, 4);
            raise = irq_;
            irq_ = false;
        }
        if (raise) klib::raise_irq(VX_HOST_IRQ);
        return value;
    }
    void write32(uint32_t offset, uint32_t value) override { write(offset, value, 4); }
    // Narrow reads take no bytes from the FIFO, since read_locked() advances it only for width 4.
    // They therefore cannot end a command and have no interrupt to raise.
    uint16_t read16(uint32_t offset) override {
        std::lock_guard<sys::Mutex> guard(mutex_);
        return uint16_t(read_locked(offset, 2));
    }
    void write16(uint32_t offset, uint16_t value) override { write(offset, value, 2); }
    // Reads the 16-bit value at the even offset and picks the byte: an offset ending in 5 reads at
    // 4 and returns bits 8 to 15.
    uint8_t read8(uint32_t offset) override {
        std::lock_guard<sys::Mutex> guard(mutex_);
        return uint8_t(read_locked(offset & ~1u, 2) >> ((offset & 1) * 8));
    }
    void write8(uint32_t offset, uint8_t value) override { write(offset, value, 1); }

    // Generation 0 with the serial flag set makes card_here() treat the card as one that has just
    // powered up. Fields of State are renewed by the assignment; a field added to Controller
    // itself has to be reset here by hand.
    void reset() {
        std::lock_guard<sys::Mutex> guard(mutex_);
        State fresh;
        state_ = fresh;
        card_generation_ = 0;
        card_serial_ = true;
        running_ = false;
        fault_times_ = 0;
        counters_ = Counters{};
    }
    Counters counters() {
        std::lock_guard<sys::Mutex> guard(mutex_);
        return counters_;
    }

private:
    struct State {
        uint16_t ctrl = 0, adrs = 0, reset = 0, status = 0, count = 0, param1 = 0, param2 = 0, errcode = 0;
        uint32_t unit = 0, writable = 0, misc = 0, pout = 6;
        uint16_t program[VX_PROGRAM_WORDS] = {};
        // The load cursor is apart from adrs: loading words moves load_at only, so adrs still
        // names the entry point when the program is started.
        uint16_t load_at = 0;
        uint8_t pfifo[11] = {};
        // Consuming the parameters only zeroes this length. The bytes stay in pfifo, which lets
        // later steps of the same program still read them.
        unsigned pfifo_len = 0;
        uint32_t dma1[3] = {}, dma2[3] = {};
        // Bus interface.
        uint16_t sys = VX_SYS_RESET_DONE | VX_SYS_SERIAL | 5;
        // Events stay here until the host writes their bits as ones to VX_TPC_STATUS.
        // VX_STS_FIFO_READY is not stored; it is worked out at each read.
        uint16_t latched = 0;
        unsigned code = 0, size = 0;
        bool reading = false, active = false;
        // For a read command this holds the complete reply from the start and fifo_pos walks it;
        // for a write command it grows as the host sends bytes.
        std::vector<uint8_t> fifo;
        size_t fifo_pos = 0;
        // The card.
        uint8_t regs[256] = {};
        // The register windows that VX_BUS_READ_REG and VX_BUS_WRITE_REG work on, which
        // VX_BUS_SET_RW_REG_ADRS moves. They persist from one bus command to the next.
        uint8_t read_reg = 0, read_size = 8, write_reg = 0x10, write_size = 15;
        uint8_t short_data[32] = {};
        bool asleep = false;
        // Older generation: the card's page buffer and the page programs' registers.
        uint8_t page_buf[kSector] = {};
        uint16_t page = 0, extra_hi = 0xFFFF, extra_lo = 0xFFFF;
        // The wireless-transfer function.
        IoFunction io{};
        // Bytes queued by io_queue() that the host has not received yet; a receive takes them from
        // the front.
        std::vector<uint8_t> io_pending;
    };

    uint32_t read_locked(uint32_t offset, int width) {
        State& s = state_;
        switch (offset) {
        case VX_ICON_CTRL: return s.ctrl;
        case VX_ICON_ADRS: return s.adrs;
        case VX_ICON_RESET: return s.reset;
        case VX_ICON_STATUS: return s.status;
        case VX_ICON_UNIT: return s.unit;
        case VX_ICON_COUNT: return s.count;
        case VX_ICON_PARAM1: return s.param1;
        case VX_ICON_PARAM2: return s.param2;
        case VX_ICON_ERRCODE: return s.errcode;
        case VX_ICON_EXTRA_HI: return s.extra_hi;
        case VX_ICON_EXTRA_LO: return s.extra_lo;
        case VX_ICON_WRITABLE: return s.writable;
        case VX_ICON_MISC: return s.misc;
        // A size of 2048 reads back as 0, because the field has 11 bits and 0 stands for 2048.
        case VX_TPC_CMD: return s.code << 12 | (s.size & 0x7FF);
        // Bytes come out lowest first. The reply is padded to 8 bytes and the command ends only
        // when the padding is read too: a one-byte VX_BUS_GET_INT needs two 32-bit reads, the
        // first with the value in its low byte, the second zero.
        case VX_TPC_FIFO: {
            uint32_t word = 0;
            for (int i = 0; i < 4 && width == 4; ++i)
                if (s.reading && s.fifo_pos < s.fifo.size()) word |= uint32_t(s.fifo[s.fifo_pos++]) << (8 * i);
            // Clearing active makes the end a single event: further reads of the drained FIFO
            // return 0 and latch nothing.
            if (s.reading && s.fifo_pos >= s.fifo.size() && s.active) {
                s.active = false;
                // The I/O function's status read out: the function reports the end.
                if (s.code == VX_BUS_READ_PAGE && s.regs[VX_WL_REG_TRANSPORT] == 1) set_int(VX_INT_CED);
                s.latched |= VX_STS_CMD_END | bus_fault(s.code);
                irq_ = true;
            }
            return word;
        }
        case VX_TPC_STATUS: return s.latched | (fifo_ready() ? VX_STS_FIFO_READY : 0u);
        case VX_TPC_SYS: return s.sys;
        // The index is the distance from the ADRS register in words, giving 0 for the address, 1
        // for the next pointer and 2 for the control word, the order descriptors() relies on.
        case VX_DMA1_ADRS: case VX_DMA1_NEXT: case VX_DMA1_CTRL: return s.dma1[(offset - VX_DMA1_ADRS) / 4];
        case VX_DMA2_ADRS: case VX_DMA2_NEXT: case VX_DMA2_CTRL: return s.dma2[(offset - VX_DMA2_ADRS) / 4];
        case VX_POUT: return s.pout;
        default: return 0;
        }
    }

    // A read is ready while reply bytes are left, a write while fewer than size bytes have come.
    // Without an active command, as when no card answered, it is never ready, so a host polling it
    // needs a timeout.
    bool fifo_ready() const {
        const State& s = state_;
        if (!s.active) return false;
        return s.reading ? s.fifo_pos < s.fifo.size() : s.fifo.size() < s.size;
    }

    // All write widths come through here. A write may run a whole program or finish a bus command,
    // with the lock held throughout; if both flags are set, one interrupt covers them.
    void write(uint32_t offset, uint32_t value, int width) {
        bool raise = false;
        {
            std::lock_guard<sys::Mutex> guard(mutex_);
            write_locked(offset, value, width);
            raise = irq_ || program_ended_;
            irq_ = false;
            program_ended_ = false;
        }
        if (raise) klib::raise_irq(VX_HOST_IRQ);
    }

    void write_locked(uint32_t offset, uint32_t value, int width) {
        State& s = state_;
        switch (offset) {
        case VX_ICON_CTRL:
            // The acknowledge is applied before the start, so one write can do both. DONE
            // otherwise survives the write, and it must be clear when a program starts:
            // run_program() takes a set DONE for an ended program and would leave after its first
            // data step.
            if (value & VX_ICON_CTRL_ACK) s.ctrl &= uint16_t(~VX_ICON_CTRL_DONE);
            s.ctrl = uint16_t((s.ctrl & VX_ICON_CTRL_DONE) | (value & 0xE0u));
            if (value & VX_ICON_CTRL_START) {
                // The program runs here, inside the register write. It returns without DONE only
                // when the card stopped answering, and running_ then stays set until the host
                // writes the register with START clear.
                run_program();
                // A program still waiting for the card (a pulled one) runs until stopped.
                running_ = !(s.ctrl & VX_ICON_CTRL_DONE);
            } else if (running_) {
                // Stopped: the program ends, without an end code, and says so.
                running_ = false;
                end_program(0);
            }
            break;
        case VX_ICON_ADRS:
            s.adrs = uint16_t(value);
            s.load_at = uint16_t(value);
            break;
        case VX_ICON_RESET:
            // Clears only the sequencer's control, status and parameter count. Program memory, DMA
            // registers, the bus side and the card keep their state, and a waiting program is
            // dropped without an interrupt.
            if (value & 1) {
                uint32_t pout = s.pout;
                running_ = false;
                s.ctrl = 0;
                s.status = 0;
                s.pfifo_len = 0;
                s.pout = pout;
                s.reset = 4;
            }
            break;
        case VX_ICON_UNIT: s.unit = value; break;
        case VX_ICON_COUNT: s.count = uint16_t(value); break;
        case VX_ICON_PARAM1: s.param1 = uint16_t(value); break;
        case VX_ICON_PARAM2: s.param2 = uint16_t(value); break;
        case VX_ICON_PAGE: s.page = uint16_t(value); break;
        case VX_ICON_EXTRA_HI: s.extra_hi = uint16_t(value); break;
        case VX_ICON_EXTRA_LO: s.extra_lo = uint16_t(value); break;
        case VX_ICON_DATA:
            // Words beyond the program memory are dropped and the cursor stays at its end; the
            // host has to write VX_ICON_ADRS to load again.
            if (s.load_at < VX_PROGRAM_WORDS) s.program[s.load_at++] = uint16_t(value);
            break;
        case VX_ICON_PFIFO:
            if (s.pfifo_len < sizeof s.pfifo) s.pfifo[s.pfifo_len++] = uint8_t(value);
            break;
        case VX_TPC_CMD: start_bus_command(value); break;
        case VX_TPC_FIFO:
            if (!s.reading && s.active) {
                // Takes the low byte first and accepts up to the size rounded up to 8. The command
                // finishes once size bytes are in: a one-byte command ends on its first 32-bit
                // write, and a padding word after it is ignored because active is already false.
                for (int i = 0; i < width && s.fifo.size() < ((s.size + 7u) & ~7u); ++i)
                    s.fifo.push_back(uint8_t(value >> (8 * i)));
                if (s.fifo.size() >= s.size) finish_write_command();
            }
            break;
        case VX_TPC_STATUS: s.latched = uint16_t(s.latched & ~value); break;
        case VX_TPC_SYS:
            // The reset completes within the write, so the host reads VX_SYS_RESET_DONE back at
            // once. A command in progress is abandoned with no end status. The serial bit is taken
            // from the written value like the rest.
            if (value & VX_SYS_RESET) {
                ++counters_.host_resets;
                s.active = false;
                s.latched = 0;
                s.fifo.clear();
                value = (value & ~VX_SYS_RESET) | VX_SYS_RESET_DONE;
            }
            s.sys = uint16_t(value);
            break;
        case VX_DMA1_ADRS: case VX_DMA1_NEXT: case VX_DMA1_CTRL: s.dma1[(offset - VX_DMA1_ADRS) / 4] = value; break;
        case VX_DMA2_ADRS: case VX_DMA2_NEXT: case VX_DMA2_CTRL: s.dma2[(offset - VX_DMA2_ADRS) / 4] = value; break;
        case VX_POUT: s.pout = value; break;
        default: break;
        }
    }

    // ---- the card -------------------------------------------------------------------------

    // A card that answers: there, and spoken to in a mode it takes. A card put in has just
    // powered up in the serial interface: until the host tells it the parallel one (its
    // system parameter register), it takes nothing a host in the parallel mode sends. A card
    // changed behind the host's back is thus silent until the host starts it again.
    bool card_here(CardState* out = nullptr) {
        // The card's state goes to out even when the result is false, so a caller may inspect a
        // card that is not answering. A new generation means another card or a reinsertion as the
        // slot counts it, and returns the model to serial only.
        CardState c = cardslot_card_state(CardKind::Vx);
        if (out) *out = c;
        if (!c.present) return false;
        if (c.generation != card_generation_) {
            card_generation_ = c.generation;
            card_serial_ = true;
        }
        return (state_.sys & VX_SYS_SERIAL) != 0 || !card_serial_;
    }

    // Called for each answered bus command and at a program's start-up, so the identity and
    // write-protect registers follow the card now in the slot. The interrupt register and the
    // host-written ones are left alone.
    void refresh_registers(const CardState& c) {
        uint8_t* r = state_.regs;
        r[VX_REG_STATUS0] = c.profile.write_protect ? 1 : 0;
        if (c.profile.older) {
            // Type, category and class 0: an older card, writable, 4-bit capable.
            r[VX_REG_TYPE] = 0;
            r[VX_REG_SUBTYPE] = 0;
            r[VX_REG_CATEGORY] = 0;
            r[VX_REG_CLASS] = 0;
            r[VX_REG_FUNCTION] = 0;
            return;
        }
        r[VX_REG_TYPE] = 1;
        r[VX_REG_SUBTYPE] = (c.profile.flags & 0x2800u) ? 7 : 0;
        r[VX_REG_CATEGORY] = 0;
        r[VX_REG_CLASS] = 0;
        r[VX_REG_FUNCTION] = c.profile.io_function ? 0x10 : 0;
    }

    // Replaces the interrupt register and its mirror in the latched status; the old mirror bits go
    // first, so bits of an earlier result do not linger. It does not set irq_, which is up to the
    // caller.
    void set_int(uint8_t value) {
        state_.regs[VX_REG_INT] = value;
        state_.latched = uint16_t((state_.latched & ~VX_STS_INTREG) | VX_STS_CARD_INT | value);
    }

    // A command byte with its count and address; sets the card's interrupt register.
    void card_command(uint8_t command, uint32_t count, uint32_t address) {
        // The caller has already checked that the card answers, so card_here() serves only to
        // fetch its state. A refused command ends with VX_INT_CED and VX_INT_CMDNK together, one
        // that was tried and failed with VX_INT_CED and VX_INT_ERR.
        State& s = state_;
        CardState c;
        card_here(&c);
        if (c.profile.older) return older_command(command, c);
        switch (command) {
        case VX_CMD_SLEEP:
            s.asleep = true;
            cardslot_card_note(CardKind::Vx, true);
            set_int(VX_INT_CED);
            break;
        case VX_CMD_STOP:
            // The slot is told of waking only if the card was asleep, so a repeated stop sends no
            // second note.
            if (s.asleep) cardslot_card_note(CardKind::Vx, false);
            s.asleep = false;
            set_int(VX_INT_CED);
            break;
        case VX_CMD_FORMAT: {
            int32_t r = cardslot_card_self_format(CardKind::Vx);
            ++counters_.formats;
            ByteOrder_WriteBE32(s.short_data, 1);
            ByteOrder_WriteBE32(s.short_data + 4, 1);
            set_int(r == 0 ? VX_INT_CED : VX_INT_CED | VX_INT_ERR);
            break;
        }
        case VX_CMD_CHG_POWER:
            // Bit 7 addresses the I/O function and the low bits give the class: 0x82 asks for
            // class 2 and is stored as 0x82, while 0x84 is refused because 4 is above 3.
            if (count & 0x80) {
                // The I/O function's own class.
                if (!c.profile.io_function || (count & 0x7F) > 3) return set_int(VX_INT_CED | VX_INT_CMDNK);
                s.io.power_class = count;
                return set_int(VX_INT_CED);
            }
            set_int(count <= 3 ? VX_INT_CED : VX_INT_CED | VX_INT_CMDNK);
            break;
        case VX_WL_CMD_BREAK:
            if (!c.profile.io_function) return set_int(VX_INT_CED | VX_INT_CMDNK);
            ++s.io.breaks;
            set_int(VX_INT_CED);
            break;
        case VX_WL_CMD_RECEIVE:
            // The connection status, with the transport flag set.
            if (!c.profile.io_function || s.regs[VX_WL_REG_TRANSPORT] != 1) return set_int(VX_INT_CED | VX_INT_CMDNK);
            // The reply is built in the page buffer, which the host fetches with VX_BUS_READ_PAGE:
            // the enable register, the total bytes sent so far and the bytes waiting, the two
            // counts big-endian. VX_INT_BREQ announces it, and reading it out sets VX_INT_CED
            // alone.
            std::memset(s.page_buf, 0, sizeof s.page_buf);
            s.page_buf[0] = s.regs[VX_WL_REG_ENABLE];
            ByteOrder_WriteBE32(s.page_buf + 4, uint32_t(s.io.sent.size()));
            ByteOrder_WriteBE32(s.page_buf + 8, uint32_t(s.io_pending.size()));
            set_int(VX_INT_CED | VX_INT_BREQ);
            break;
        case VX_CMD_ERASE: {
            // The sum is made in 64 bits so that an address near the top cannot wrap past the
            // check. A count of 0 is an error. Erasing writes zeros in pieces of 64 sectors: 150
            // sectors go as 64, 64 and 22.
            bool ok = count > 0 && uint64_t(address) + count <= c.sectors;
            std::vector<uint8_t> zeros(kSector * 64);
            for (uint32_t done = 0; ok && done < count; done += 64) {
                uint32_t n = std::min<uint32_t>(64, count - done);
                ok = cardslot_card_io(CardKind::Vx, true, zeros.data(), size_t(n) * kSector,
                                      uint64_t(address + done) * kSector) == long(n * kSector);
            }
            set_int(ok ? VX_INT_CED : VX_INT_CED | VX_INT_ERR);
            break;
        }
        case VX_CMD_RESET: set_int(0); break;
        default: set_int(VX_INT_CED | VX_INT_CMDNK); break;
        }
    }

    // The code is in bits 12 to 15 and the size in the low 11. With no answering card the command
    // stays inactive: no end status, no interrupt, no FIFO bytes. A read command gets its whole
    // reply here; a write command waits for its bytes in write_locked().
    void start_bus_command(uint32_t value) {
        State& s = state_;
        s.code = (value >> 12) & 0xF;
        s.size = value & 0x7FF;
        if (s.size == 0) s.size = 2048;
        s.fifo.clear();
        s.fifo_pos = 0;
        s.active = false;
        CardState c;
        if (!card_here(&c)) return;  // nobody answers
        ++counters_.bus_commands;
        refresh_registers(c);
        s.active = true;
        s.reading = s.code == VX_BUS_READ_REG || s.code == VX_BUS_GET_INT || s.code == VX_BUS_READ_SHORT ||
                    s.code == VX_BUS_READ_PAGE || s.code == VX_BUS_READ_QUAD;
        if (!s.reading) return;
        if (s.code == VX_BUS_GET_INT) s.size = 1;
        // The host reads in units of 8 bytes, so a 9-byte reply occupies 16, the last 7 of them
        // zero. A read code without a branch in the loop answers zeros.
        s.fifo.assign((s.size + 7u) & ~7u, 0);
        for (unsigned i = 0; i < s.size; ++i) {
            // The register number wraps at 256 through the cast, which keeps the index inside
            // regs. Bytes beyond the window set by VX_BUS_SET_RW_REG_ADRS read as 0.
            if (s.code == VX_BUS_READ_REG) s.fifo[i] = i < s.read_size ? s.regs[uint8_t(s.read_reg + i)] : 0;
            else if (s.code == VX_BUS_GET_INT) s.fifo[i] = s.regs[VX_REG_INT];
            else if (s.code == VX_BUS_READ_SHORT) s.fifo[i] = i < sizeof s.short_data ? s.short_data[i] : 0;
            else if (s.code == VX_BUS_READ_PAGE) s.fifo[i] = i < kSector ? s.page_buf[i] : 0;
        }
    }

    // Runs once the FIFO holds size bytes and applies the command to the card. Card commands set
    // the interrupt register first, then the end status is latched, so the host finds both when
    // the interrupt comes.
    void finish_write_command() {
        State& s = state_;
        const uint8_t* d = s.fifo.data();
        switch (s.code) {
        case VX_BUS_WRITE_PAGE: std::memcpy(s.page_buf, d, kSector); break;
        case VX_BUS_SET_RW_REG_ADRS:
            s.read_reg = d[0];
            s.read_size = d[1];
            s.write_reg = d[2];
            s.write_size = d[3];
            break;
        case VX_BUS_WRITE_REG:
            // Stops at the shorter of the command's size and the write window; surplus bytes are
            // dropped.
            for (unsigned i = 0; i < s.size && i < s.write_size; ++i) {
                uint8_t reg = uint8_t(s.write_reg + i);
                // The host has to send this write while its own VX_SYS_SERIAL bit is still set and
                // clear the bit afterwards. In the reverse order card_here() refuses the command
                // and the card stays silent.
                if (reg == VX_REG_SYSPARAM) card_serial_ = d[i] == 0x80;  // the interface it takes from now
                if (reg == VX_WL_REG_INT_REASON) s.regs[reg] = uint8_t(s.regs[reg] & ~d[i]);  // write 1 to clear
                else if (reg >= 0x10) s.regs[reg] = d[i];  // the status registers are the card's
            }
            s.io.enable = s.regs[VX_WL_REG_ENABLE];
            s.io.mask = s.regs[VX_WL_REG_INT_MASK];
            break;
        case VX_BUS_SET_CMD: card_command(d[0], 0, 0); break;
        // The payload is the command byte, a 16-bit count and a 32-bit address, both big-endian: 7
        // bytes in all.
        case VX_BUS_EX_SET_CMD: card_command(d[0], ByteOrder_ReadBE16(d + 1), ByteOrder_ReadBE32(d + 3)); break;
        default: break;
        }
        s.active = false;
        s.latched |= VX_STS_CMD_END | bus_fault(s.code);
        irq_ = true;
    }

    // The status bits a failing bus command of this code ends with (0: none).
    uint16_t bus_fault(uint32_t code) {
        // Each matching command uses up one armed fault, so with times = 2 the first two fail and
        // the third ends normally. The bits are added to the end status only; the command's effect
        // on the card has already taken place.
        if (fault_times_ <= 0 || code != fault_code_) return 0;
        --fault_times_;
        return fault_bits_;
    }



    // ---- the wireless-transfer I/O function -------------------------------------------------

    static void io_attribute_sector(uint32_t index, uint8_t* out) {
        // Only sector 0 has contents; any other index gives a sector of zeros.
        std::memset(out, 0, kSector);
        if (index != 0) return;
        std::memcpy(out, "VXIOATRB", 8);
        uint8_t* e = out + 8;  // one function entry
        e[0] = 0x0D;
        e[1] = 0x30;
        ByteOrder_WriteBE16(e + 2, 128);
        e[4] = 0;
        e[5] = 0x40;
        out[64] = 0x30;  // function 0: type 3
        ByteOrder_WriteBE32(out + 68, 0x00010203);
        uint8_t* block = out + 128;
        for (int i = 0; i < 64; ++i) block[i] = uint8_t(0x40 + i);
        block[21] = 1;
    }

    // One I/O instruction; false when the card is gone (the program never ends).
    bool io_op(uint16_t word) {
        // False means the card does not answer and the program stays unfinished. True covers both
        // success and a program ended with an error, so run_program() tests DONE afterwards before
        // going to the next word.
        State& s = state_;
        CardState c;
        if (!card_here(&c)) return false;
        if (!c.profile.io_function) {
            end_program(VX_ICON_STATUS_ENDED | VX_ICON_STATUS_ANSWERED | VX_END_REJECTED);
            return true;
        }
        bool two_k = (s.unit & VX_ICON_UNIT_2K) != 0;
        uint32_t unit = two_k ? 2048 : 512;
        switch (word & VX_OP_MASK) {
        case VX_OP_CTRL_OUT: {
            // The 32-byte command block comes from channel 1, and its control word must carry
            // VX_LL_VALID. It is copied into the log, so the host may reuse its memory.
            uint8_t* cmd = static_cast<uint8_t*>(hw::ram_ptr(s.dma1[0], 32));
            if (cmd == nullptr || !(s.dma1[2] & VX_LL_VALID)) {
                end_program(VX_ICON_STATUS_BUSERR);
                return true;
            }
            s.io.commands.emplace_back(cmd, cmd + 32);
            return true;
        }
        case VX_OP_QUERY: {
            // The answer replaces the count register, so a program that transfers data after a
            // query needs the count set anew. Progress is in units of 512 bytes and is capped at
            // 0xFFFF.
            uint32_t k = word & 0xF;
            s.param1 = 0;
            if (k == VX_WL_QUERY_PROGRESS) s.count = uint16_t(std::min<size_t>(s.io.sent.size() / 512, 0xFFFF));
            else if (k == VX_WL_QUERY_PROFID) s.count = 0x0700;
            else if (k == VX_WL_QUERY_UNIT) s.count = uint16_t(unit);
            else if (k == VX_WL_QUERY_INT_TYPE) s.count = s.regs[VX_WL_REG_INT_REASON];
            return true;
        }
        default: break;
        }
        bool enabled = (s.regs[VX_WL_REG_ENABLE] & 1) != 0;
        uint32_t sectors = s.count;
        std::vector<std::pair<uint32_t, uint32_t>> list;
        if (!enabled) {
            end_program(VX_ICON_STATUS_ENDED | VX_ICON_STATUS_ANSWERED | 13);
            return true;
        }
        // The descriptors must cover the full sector count asked for, even if a receive then
        // delivers less.
        if (sectors == 0 || !descriptors(&list, uint64_t(sectors) * kSector)) {
            end_program(VX_ICON_STATUS_BUSERR);
            return true;
        }
        // Copies n bytes between a linear buffer and the descriptor list, using the last
        // descriptor only in part if n ends inside it. On an unmapped address it returns false,
        // with the earlier pieces already copied.
        auto move = [&](uint8_t* bytes, uint64_t n, bool to_list) {
            uint64_t at = 0;
            for (auto [bus, len] : list) {
                if (at >= n) break;
                uint32_t k = uint32_t(std::min<uint64_t>(len, n - at));
                uint8_t* p = static_cast<uint8_t*>(hw::ram_ptr(bus, k));
                if (p == nullptr) return false;
                if (to_list) std::memcpy(p, bytes + at, k);
                else std::memcpy(bytes + at, p, k);
                at += k;
            }
            return true;
        };
        if ((word & VX_OP_MASK) == VX_OP_IO_OUT) {
            // All units but the last are full. With 512-byte units, 3 units and a last length of
            // 100, the send is 2 * 512 + 100 = 1124 bytes, yet the sector count must cover all 3
            // whole units, 1536 bytes.
            uint32_t last = ByteOrder_ReadBE16(s.pfifo + 2), units = ByteOrder_ReadBE16(s.pfifo + 5);
            s.io.send_values[0] = s.pfifo[0];
            s.io.send_values[1] = s.pfifo[1];
            s.io.send_units = units;
            s.io.send_last = last;
            s.pfifo_len = 0;
            if (s.pfifo[4] != VX_WL_CMD_SEND || units == 0 || last == 0 || last > unit ||
                uint64_t(units) * unit > uint64_t(sectors) * kSector) {
                end_program(VX_ICON_STATUS_ENDED | VX_ICON_STATUS_ANSWERED | VX_END_REJECTED);
                return true;
            }
            uint64_t n = uint64_t(units - 1) * unit + last;
            std::vector<uint8_t> bytes(n);
            if (!move(bytes.data(), n, false)) {
                end_program(VX_ICON_STATUS_BUSERR);
                return true;
            }
            s.io.sent.insert(s.io.sent.end(), bytes.begin(), bytes.end());
            s.count = 0;
            // Dropping the control word consumes channel 2's list: a further transfer without a
            // newly written one fails in descriptors() for want of VX_LL_VALID.
            s.dma2[2] = 0;
            return true;
        }
        // Receive: what the peer has, at most the sectors asked for.
        s.pfifo_len = 0;
        if (s.pfifo[0] != VX_WL_CMD_RECEIVE) {
            end_program(VX_ICON_STATUS_ENDED | VX_ICON_STATUS_ANSWERED | VX_END_REJECTED);
            return true;
        }
        uint64_t n = std::min<uint64_t>(s.io_pending.size(), uint64_t(sectors) * kSector);
        if (!move(s.io_pending.data(), n, true)) {
            end_program(VX_ICON_STATUS_BUSERR);
            return true;
        }
        // Removed only after the copy succeeded, so a receive that hits a bad address loses
        // nothing.
        s.io_pending.erase(s.io_pending.begin(), s.io_pending.begin() + long(n));
        // Example: 5000 bytes waiting and 16 sectors asked give n = 5000 and used = 10, so count
        // becomes 6 sectors left. extra_hi is the length within the last group of 8 sectors, 5000
        // - 8 * 512 = 904, and extra_lo is 0 because nothing remains queued.
        uint32_t used = uint32_t((n + kSector - 1) / kSector);
        s.count = uint16_t(sectors - used);
        s.extra_hi = uint16_t(used == 0 ? 0 : n - uint64_t((used - 1) & ~7u) * kSector);
        s.param2 = 0x0100;  // status byte 1: data came
        s.extra_lo = uint16_t(s.io_pending.empty() ? 0 : 1);
        s.dma2[2] = 0;
        return true;
    }

public:
    IoFunction io_state() {
        std::lock_guard<sys::Mutex> guard(mutex_);
        return state_.io;
    }
    // Only queues the bytes and leaves the host unnotified; io_interrupt() is the separate step
    // that tells it.
    void io_queue(const std::vector<uint8_t>& bytes) {
        std::lock_guard<sys::Mutex> guard(mutex_);
        state_.io_pending.insert(state_.io_pending.end(), bytes.begin(), bytes.end());
    }
    // Adds its reason bit to those pending, which the host clears by writing ones. This does not
    // pass through write(), so it raises the interrupt itself, after the lock is released.
    void io_interrupt() {
        {
            std::lock_guard<sys::Mutex> guard(mutex_);
            state_.regs[VX_WL_REG_INT_REASON] |= 1;
            set_int(VX_INT_CED | VX_INT_BREQ);
        }
        klib::raise_irq(VX_HOST_IRQ);
    }

private:

    // ---- the older generation's raw flash -------------------------------------------------

    static OlderGeometry older_geometry(const CardState& c) {
        // Each page costs 512 data bytes plus 4 extra bytes in the image, and the block count is
        // rounded down to a multiple of 512. An image of 16512 sectors with 16-page blocks gives
        // 8454144 / (16 * 516) = 1024 blocks.
        OlderGeometry g;
        g.pages = c.profile.erase_sectors == 16 ? 16 : 32;
        g.blocks = uint32_t(c.sectors * kSector / (uint64_t(g.pages) * (kSector + 4)) / 512 * 512);
        return g;
    }

    // A page's extra data; false when the card cannot be read there.
    bool older_extra(const OlderGeometry& g, uint32_t block, uint32_t page, uint8_t out[4], bool write,
                     const uint8_t* value = nullptr) {
        // Four bytes per page, in page order after the data area: page 5 of block 3 with 16 pages
        // per block lies (48 + 5) * 4 = 212 bytes in. Card access is by sector, so a write reads
        // the sector, changes four bytes and stores it again. A write does not use out, which may
        // be null.
        uint64_t at = g.extra_at() + (uint64_t(block) * g.pages + page) * 4;
        uint8_t sector[kSector];
        uint64_t base = at / kSector * kSector;
        if (cardslot_card_io(CardKind::Vx, false, sector, kSector, base) != long(kSector)) return false;
        uint8_t* e = sector + (at - base);
        if (!write) {
            std::memcpy(out, e, 4);
            return true;
        }
        for (int i = 0; i < 4; ++i) e[i] &= value[i];  // flash: writing clears bits only
        return cardslot_card_io(CardKind::Vx, true, sector, kSector, base) == long(kSector);
    }

    bool older_page(const OlderGeometry& g, uint32_t block, uint32_t page, uint8_t* data, bool write) {
        uint64_t at = (uint64_t(block) * g.pages + page) * kSector;
        return cardslot_card_io(CardKind::Vx, write, data, kSector, at) == long(kSector);
    }

    // Fills the block's pages with 0xFF, then its extra data. That second step keeps the rest of
    // the sector, which holds the extra data of neighbouring blocks: 64 bytes per 16-page block
    // means 8 blocks share one. If it fails, the pages are already erased.
    bool older_erase(const OlderGeometry& g, uint32_t block) {
        std::vector<uint8_t> ff(size_t(g.pages) * kSector, 0xFF);
        if (cardslot_card_io(CardKind::Vx, true, ff.data(), ff.size(), uint64_t(block) * g.pages * kSector) !=
            long(ff.size()))
            return false;
        uint64_t at = g.extra_at() + uint64_t(block) * g.pages * 4;
        uint64_t base = at / kSector * kSector;
        uint8_t sector[kSector];
        if (cardslot_card_io(CardKind::Vx, false, sector, kSector, base) != long(kSector)) return false;
        std::memset(sector + (at - base), 0xFF, size_t(g.pages) * 4);  // a block's extra data never spans sectors
        return cardslot_card_io(CardKind::Vx, true, sector, kSector, base) == long(kSector);
    }

    // A card command of the older generation over its parameter registers.
    void older_command(uint8_t command, const CardState& c) {
        // The block number is three registers, highest byte first: 0x00, 0x01, 0x2C is block 300.
        // The range test is made once here but applied only by the read, write and erase commands,
        // since the others ignore the address.
        State& s = state_;
        uint8_t* r = s.regs;
        OlderGeometry g = older_geometry(c);
        uint32_t block = uint32_t(r[VX_V1_REG_BLOCK]) << 16 | uint32_t(r[VX_V1_REG_BLOCK + 1]) << 8 |
                         r[VX_V1_REG_BLOCK + 2];
        uint32_t page = r[VX_V1_REG_PAGE];
        uint8_t mode = r[VX_V1_REG_MODE];
        bool inside = block < g.blocks && page < g.pages;
        // Cleared before each command so that an uncorrectable mark belongs to the latest one.
        r[VX_REG_STATUS1] = 0;
        switch (command) {
        case VX_V1_BLOCK_READ: {
            if (!inside) return set_int(VX_INT_CED | VX_INT_CMDNK);
            bool ok = older_extra(g, block, page, r + VX_V1_REG_EXTRA, false);
            if (ok && mode == VX_V1_MODE_PAGE) ok = older_page(g, block, page, s.page_buf, false);
            if (!ok) r[VX_REG_STATUS1] = VX_V1_STATUS1_UNCORRECTABLE;
            ++counters_.sectors_read;
            // VX_INT_BREQ is added only in page mode, where the page buffer has data to fetch. In
            // the other modes the result is just the extra data in the registers.
            return set_int(ok ? (mode == VX_V1_MODE_PAGE ? VX_INT_CED | VX_INT_BREQ : VX_INT_CED)
                              : VX_INT_CED | VX_INT_ERR);
        }
        case VX_V1_BLOCK_WRITE: {
            if (!inside) return set_int(VX_INT_CED | VX_INT_CMDNK);
            if (c.profile.write_protect) return set_int(VX_INT_CED | VX_INT_ERR);
            // Bytes left at 0xFF change nothing, because older_extra() ANDs them into what is
            // stored. Overwrite mode thus alters only the first extra byte.
            uint8_t value[4] = {0xFF, 0xFF, 0xFF, 0xFF};
            if (mode == VX_V1_MODE_OVERWRITE) value[0] = r[VX_V1_REG_EXTRA];
            else std::memcpy(value, r + VX_V1_REG_EXTRA, 4);
            bool ok = true;
            // Data goes first, and the extra data only if that succeeded, so a failed page does
            // not get its new marks.
            if (mode == VX_V1_MODE_PAGE) ok = older_page(g, block, page, s.page_buf, true);
            if (ok) ok = older_extra(g, block, page, nullptr, true, value);
            if (mode == VX_V1_MODE_PAGE) ++counters_.sectors_written;
            return set_int(ok ? VX_INT_CED : VX_INT_CED | VX_INT_ERR);
        }
        case VX_V1_BLOCK_ERASE:
            if (!inside) return set_int(VX_INT_CED | VX_INT_CMDNK);
            if (c.profile.write_protect) return set_int(VX_INT_CED | VX_INT_ERR);
            return set_int(older_erase(g, block) ? VX_INT_CED : VX_INT_CED | VX_INT_ERR);
        case VX_V1_SLEEP:
            s.asleep = true;
            cardslot_card_note(CardKind::Vx, true);
            return set_int(VX_INT_CED);
        case VX_V1_STOP:
        case VX_V1_STOP_PAGE:
        case VX_V1_CLEAR_BUFFER:
            std::memset(s.page_buf, 0xFF, sizeof s.page_buf);
            return set_int(VX_INT_CED);
        case VX_V1_RESET:
            if (s.asleep) cardslot_card_note(CardKind::Vx, false);
            s.asleep = false;
            return set_int(0);
        default: return set_int(VX_INT_CED | VX_INT_CMDNK);
        }
    }

    // Page 0's extra data of a run of blocks through channel 1.
    void run_extra_in() {
        // Reads 4 bytes for each of count blocks, starting at block param2, into channel 1's
        // buffer. Success leaves the program running, and the word that follows has to end it.
        State& s = state_;
        CardState c;
        if (!card_here(&c)) return;
        if (!c.profile.older) return end_program(VX_ICON_STATUS_ENDED | VX_ICON_STATUS_ANSWERED | VX_END_REJECTED);
        OlderGeometry g = older_geometry(c);
        uint32_t first = s.param2, count = s.count;
        if (count == 0 || uint64_t(first) + count > g.blocks)
            return end_program(VX_ICON_STATUS_ENDED | VX_ICON_STATUS_ANSWERED | VX_END_REJECTED);
        uint8_t* out = static_cast<uint8_t*>(hw::ram_ptr(s.dma1[0], count * 4));
        if (out == nullptr || !(s.dma1[2] & VX_LL_VALID)) return end_program(VX_ICON_STATUS_BUSERR);
        for (uint32_t i = 0; i < count; ++i) {
            if (!older_extra(g, first + i, 0, out + 4 * i, false)) {
                // A failed read is silent if the card is gone, otherwise it ends the program.
                // param1 gives the position in the run, not the block number: starting at 100, a
                // failure at block 107 reports 7.
                if (!card_here()) return;
                s.param1 = uint16_t(i);
                return end_program(VX_ICON_STATUS_ENDED | VX_ICON_STATUS_ANSWERED | VX_END_PAGE_ERROR);
            }
        }
    }

    // A page program: pages of one block through channel 2, their extra data through channel 1.
    void run_pages(bool write) {
        State& s = state_;
        CardState c;
        if (!card_here(&c)) return;
        if (!c.profile.older) return end_program(VX_ICON_STATUS_ENDED | VX_ICON_STATUS_ANSWERED | VX_END_REJECTED);
        OlderGeometry g = older_geometry(c);
        // All pages must lie in the one block: first + count may reach g.pages but not pass it. A
        // write to a protected card is rejected before any data moves.
        uint32_t block = s.param2, first = s.page, count = s.count;
        if (count == 0 || block >= g.blocks || first + count > g.pages || (write && c.profile.write_protect))
            return end_program(VX_ICON_STATUS_ENDED | VX_ICON_STATUS_ANSWERED | VX_END_REJECTED);
        std::vector<std::pair<uint32_t, uint32_t>> list;
        if (!descriptors(&list, uint64_t(count) * kSector)) return end_program(VX_ICON_STATUS_BUSERR);
        uint8_t* extra_out = nullptr;
        if (!write) {
            extra_out = static_cast<uint8_t*>(hw::ram_ptr(s.dma1[0], count * 4));
            if (extra_out == nullptr) return end_program(VX_ICON_STATUS_BUSERR);
        }
        // The cursor lives outside the page loop because pages and descriptors need not line up.
        // With 768-byte descriptors, page 0 takes 512 bytes of the first, and page 1 its last 256
        // and then 256 of the second.
        size_t at_desc = 0;
        uint32_t at_byte = 0;
        // Moves one page between `page` and the list at the cursor; false on a bad address.
        auto move = [&](uint8_t* page, bool to_list) {
            for (uint32_t done = 0; done < kSector;) {
                if (at_desc >= list.size()) return false;
                uint32_t n = std::min(kSector - done, list[at_desc].second - at_byte);
                uint8_t* q = static_cast<uint8_t*>(hw::ram_ptr(list[at_desc].first + at_byte, n));
                if (q == nullptr) return false;
                if (to_list) std::memcpy(q, page + done, n);
                else std::memcpy(page + done, q, n);
                done += n;
                at_byte += n;
                if (at_byte == list[at_desc].second) {
                    ++at_desc;
                    at_byte = 0;
                }
            }
            return true;
        };
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t page[kSector];
            uint32_t p = first + i;
            if (write) {
                if (!move(page, false)) return end_program(VX_ICON_STATUS_BUSERR);
                // The same four bytes, high half first, are stored with every page of the run; a
                // read instead returns each page's own through channel 1.
                uint8_t extra[4] = {uint8_t(s.extra_hi >> 8), uint8_t(s.extra_hi), uint8_t(s.extra_lo >> 8),
                                    uint8_t(s.extra_lo)};
                if (!older_page(g, block, p, page, true) || !older_extra(g, block, p, nullptr, true, extra)) {
                    // Here param1 is the page number within the block. Pages before it have
                    // already been written.
                    s.param1 = uint16_t(p);
                    return end_program(VX_ICON_STATUS_ENDED | VX_ICON_STATUS_ANSWERED | VX_END_PAGE_WRITE);
                }
                ++counters_.sectors_written;
            } else {
                if (!older_page(g, block, p, page, false) || !older_extra(g, block, p, extra_out + 4 * i, false)) {
                    s.param1 = uint16_t(p);
                    return end_program(VX_ICON_STATUS_ENDED | VX_ICON_STATUS_ANSWERED | VX_END_PAGE_ERROR);
                }
                if (!move(page, true)) return end_program(VX_ICON_STATUS_BUSERR);
                ++counters_.sectors_read;
            }
        }
        s.dma2[2] = 0;
    }

    // ---- the sequencer --------------------------------------------------------------------

    bool running_ = false;  // a program started that has not ended
    uint32_t fault_code_ = 0;
    int fault_times_ = 0;
    uint16_t fault_bits_ = 0;

public:
    // Replaces whatever was armed before; a times of 0 or less disarms it.
    void fail_bus_commands(uint32_t code, int times, uint16_t bits) {
        std::lock_guard<sys::Mutex> guard(mutex_);
        fault_code_ = code;
        fault_times_ = times;
        fault_bits_ = bits;
    }

private:
    // The one way a program reports its end. Returning from a step without calling it is how a
    // card that does not answer is modelled: DONE stays clear and no interrupt follows. write()
    // turns program_ended_ into the interrupt.
    void end_program(uint16_t status) {
        state_.pfifo_len = 0;  // a program consumes its parameters
        state_.status = status;
        state_.ctrl |= VX_ICON_CTRL_DONE;
        state_.ctrl &= uint16_t(~VX_ICON_CTRL_START);
        program_ended_ = true;
    }

    // Channel 2's descriptors as {bus address, bytes}; false on a list the bus cannot walk.
    bool descriptors(std::vector<std::pair<uint32_t, uint32_t>>* out, uint64_t need) {
        // The first descriptor is in the channel's registers; the rest are three words in RAM:
        // data address, next address, control. The walk stops once need is covered, even if the
        // chain goes on, and fails if the chain ends short.
        uint32_t data = state_.dma2[0], next = state_.dma2[1], control = state_.dma2[2];
        uint64_t have = 0;
        // The limit ends a chain that loops back on itself without ever covering the need, such as
        // one of very small pieces.
        for (uint32_t n = 0; n < kMaxDescriptors && have < need; ++n) {
            if (!(control & VX_LL_VALID)) return false;
            uint32_t words = control & VX_LL_WORDS_MASK;
            // The length is counted in 32-bit words, so 128 means 512 bytes, and 0 means
            // VX_LL_MAX_BYTES.
            uint32_t bytes = words == 0 ? VX_LL_MAX_BYTES : words * 4;
            out->push_back({data, bytes});
            have += bytes;
            if (!(control & VX_LL_CHAIN) || next == 0) break;
            const uint8_t* d = static_cast<const uint8_t*>(hw::ram_ptr(next, 12));
            if (d == nullptr) return false;
            uint32_t w[3];
            std::memcpy(w, d, sizeof w);
            data = w[0];
            next = w[1];
            control = w[2];
        }
        return have >= need;
    }

    // A model name entry lies at attribute byte 1000, across sectors 1 and 2.
    static constexpr uint32_t kModelAt = 1000;
    void attribute_sector(uint32_t index, uint8_t* out, const CardState& c) {
        std::memset(out, 0, kSector);
        const std::string& model = c.profile.model_name;
        // The entry is placed byte by byte because it straddles a boundary: 1000 is offset 488 of
        // sector 1, so name bytes 0 to 23 fill that sector's end and bytes 24 to 47 begin sector
        // 2.
        if (!model.empty()) {
            uint8_t name[48] = {};
            std::memcpy(name, model.data(), model.size());
            for (uint32_t i = 0; i < 48; ++i)
                if ((kModelAt + i) / kSector == index) out[(kModelAt + i) % kSector] = name[i];
        }
        if (index != 0) return;
        out[0] = VX_ATRB_SIGNATURE0;
        out[1] = VX_ATRB_SIGNATURE1;
        out[4] = 1;
        // Directory entries are 12 bytes from byte 16, so the model entry below goes to 28, and
        // the entry count at out[4] becomes 2 with it.
        uint8_t* e = out + 16;
        ByteOrder_WriteBE32(e, VX_SYSINFO_OFFSET);
        ByteOrder_WriteBE32(e + 4, VX_SYSINFO_SIZE);
        e[8] = VX_ATRB_ID_SYSINFO;
        uint8_t* si = out + VX_SYSINFO_OFFSET;
        uint32_t block = 0, blocks = 0;
        geometry(c.sectors, c.profile.erase_sectors, &block, &blocks);
        si[0] = 2;
        ByteOrder_WriteBE16(si + 2, block);
        ByteOrder_WriteBE16(si + 6, blocks);
        if (c.profile.flags & 0x100u) {
            // The extended-capacity variant: 32-bit geometry fields.
            e[8] = VX_ATRB_ID_SYSINFO_X;
            si[0] = 3;
            // Runs after the 16-bit fields are filled, because the 32-bit block count at si + 6
            // overlays the 16-bit one. An erase size of 0 counts as 32 sectors here.
            block = c.profile.erase_sectors ? c.profile.erase_sectors : 32;
            ByteOrder_WriteBE32(si + 6, uint32_t(c.sectors / block));
            ByteOrder_WriteBE32(si + 32, block);
        }
        if (!model.empty()) {
            out[4] = 2;
            uint8_t* m = out + 28;
            ByteOrder_WriteBE32(m, kModelAt);
            ByteOrder_WriteBE32(m + 4, 48);
            m[8] = VX_ATRB_ID_MODEL;
        }
        ByteOrder_WriteBE16(si + 44, kSector);
        ByteOrder_WriteBE32(si + 24, c.serial);  // the serial number
        // The card's identity, which the host reads from here for the PRO and XC kinds: the
        // profile's "id", else one of the serial's, so that another image is another card.
        uint8_t* id = si + 64;
        std::memcpy(id, c.profile.id, 16);
        if (std::all_of(id, id + 16, [](uint8_t b) { return b == 0; })) {
            std::memcpy(id, "VXSIM", 5);
            ByteOrder_WriteBE32(id + 12, c.serial);
        }
        si[46] = 0x08;  // power classes up to 1
        si[56] = 0;     // read and write
    }

    // One sector command of a program, with its data through channel 2.
    void run_transfer(uint8_t command, uint32_t count, uint32_t address, bool write) {
        // Works in stages: check the request, gather a write's data from RAM, do the card access,
        // scatter a read's data to RAM. Success does not end the program, so run_program() goes on
        // to its next word.
        State& s = state_;
        CardState c;
        if (!card_here(&c)) return;  // silent: the program never ends
        bool two_k = command == VX_CMD_READ_2K || command == VX_CMD_WRITE_2K;
        // The 2K commands work in groups of four 512-byte sectors, so count and address must both
        // be multiples of 4 and the unit register must be in 2K mode.
        if (count == 0 || (two_k && (count % 4 != 0 || address % 4 != 0 || !(s.unit & VX_ICON_UNIT_2K)))) {
            end_program(VX_ICON_STATUS_ENDED | VX_ICON_STATUS_ANSWERED | VX_END_REJECTED);
            return;
        }
        uint64_t bytes = uint64_t(count) * kSector;
        std::vector<std::pair<uint32_t, uint32_t>>& list = transfer_list_;
        list.clear();
        if (!descriptors(&list, bytes)) {
            end_program(VX_ICON_STATUS_BUSERR);
            return;
        }
        // Every byte of it is written before it is read: a write's from the descriptors (which
        // cover the transfer), a read's by the card.
        if (transfer_.size() < bytes) transfer_.resize(bytes);
        uint8_t* const data = transfer_.data();
        if (write) {
            // All data is collected before the card is touched, so a bad descriptor address leaves
            // the card unchanged.
            uint64_t at = 0;
            for (auto [bus, len] : list) {
                uint32_t n = uint32_t(std::min<uint64_t>(len, bytes - at));
                void* p = hw::ram_ptr(bus, n);
                if (p == nullptr) return end_program(VX_ICON_STATUS_BUSERR);
                std::memcpy(data + at, p, n);
                at += n;
            }
        }
        long r;
        if (command == VX_WL_CMD_READ_ATRB) {
            if (!c.profile.io_function) return end_program(VX_ICON_STATUS_ENDED | VX_ICON_STATUS_ANSWERED | VX_END_REJECTED);
            for (uint32_t i = 0; i < count; ++i) io_attribute_sector(address + i, data + size_t(i) * kSector);
            r = long(bytes);
        } else if (command == VX_CMD_READ_ATRB) {
            // Attribute sectors are made up on the spot and are not part of the image, so this
            // comes before the capacity check and the address is not held against c.sectors.
            for (uint32_t i = 0; i < count; ++i) attribute_sector(address + i, data + size_t(i) * kSector, c);
            r = long(bytes);
        } else if (write && (c.badblocks || c.profile.write_protect)) {
            // Tested before the range, so a write past the end of a protected card reports
            // VX_END_WRITE_FAILED and not VX_END_REJECTED.
            r = -EROFS;
        } else if (uint64_t(address) + count > c.sectors) {
            r = -EINVAL;
        } else {
            r = cardslot_card_io(CardKind::Vx, write, data, bytes, uint64_t(address) * kSector);
        }
        if (r == -ENOMEDIUM) return;  // pulled during the transfer: silent
        if (r != long(bytes)) {
            // A newer card that cannot store a write turns itself read-only until its next
            // start-up; a sector past its end is a rejected command.
            uint16_t code = r == -EINVAL ? VX_END_REJECTED : write ? VX_END_WRITE_FAILED : VX_END_READ_FAILED;
            end_program(VX_ICON_STATUS_ENDED | VX_ICON_STATUS_ANSWERED | code);
            return;
        }
        if (write) {
            counters_.sectors_written += count;
        } else {
            // A bad address found here ends the program with a bus error although the card was
            // read, and the pieces before it are already in RAM.
            uint64_t at = 0;
            for (auto [bus, len] : list) {
                uint32_t n = uint32_t(std::min<uint64_t>(len, bytes - at));
                void* p = hw::ram_ptr(bus, n);
                if (p == nullptr) return end_program(VX_ICON_STATUS_BUSERR);
                std::memcpy(p, data + at, n);
                at += n;
            }
            counters_.sectors_read += count;
        }
        s.dma2[2] = 0;
    }

    // Steps through the program from adrs and returns early in two cases: a step has ended the
    // program, or the card no longer answers and the program is left unfinished.
    void run_program() {
        State& s = state_;
        ++counters_.programs;
        s.status = 0;
        uint8_t command = s.pfifo[0];
        // Decoded before the loop because VX_OP_ISSUE consumes the parameters and the data step
        // uses them later. Bytes 1 to 6 of 00 08 00 00 10 00 mean 8 sectors from sector 4096.
        uint32_t count = ByteOrder_ReadBE16(s.pfifo + 1), address = ByteOrder_ReadBE32(s.pfifo + 3);
        for (uint32_t pc = s.adrs; pc < VX_PROGRAM_WORDS; ++pc) {
            uint16_t word = s.program[pc];
            switch (word & VX_OP_MASK) {
            case VX_OP_NOP: break;
            case VX_OP_STARTUP: {
                CardState c;
                if (!card_here(&c)) return;
                refresh_registers(c);
                s.asleep = false;
                // Start-up also fixes what the host sees as writable; the register is not updated
                // again until the next start-up.
                s.writable = (c.profile.write_protect || c.badblocks) ? 0 : 1;
                break;
            }
            case VX_OP_ISSUE:
                if (!card_here()) return;
                // With fewer than 7 bytes, the values decoded above would include leftovers of an
                // earlier program, so the command is refused.
                if (s.pfifo_len < 7) {  // command, count, address
                    s.pfifo_len = 0;
                    return end_program(VX_ICON_STATUS_ENDED | VX_ICON_STATUS_ANSWERED | VX_END_REJECTED);
                }
                s.pfifo_len = 0;
                break;
            case VX_OP_DATA_IN:
            case VX_OP_DATA_OUT:
                run_transfer(command, count, address, (word & VX_OP_MASK) == VX_OP_DATA_OUT);
                // DONE means the transfer ended the program with an error. The second test catches
                // a card pulled during the transfer, which must leave the program hanging.
                if (s.ctrl & VX_ICON_CTRL_DONE || !card_here()) return;
                break;
            case VX_OP_WAIT_READY:
                if (!card_here()) return;
                break;
            case VX_OP_CTRL_OUT:
            case VX_OP_IO_OUT:
            case VX_OP_IO_IN:
            case VX_OP_QUERY:
                if (!io_op(word)) return;
                if (s.ctrl & VX_ICON_CTRL_DONE) return;
                break;
            case VX_OP_EXTRA_IN:
                run_extra_in();
                if (s.ctrl & VX_ICON_CTRL_DONE || !card_here()) return;
                break;
            case VX_OP_PAGES_IN:
            case VX_OP_PAGES_OUT:
                run_pages((word & VX_OP_MASK) == VX_OP_PAGES_OUT);
                if (s.ctrl & VX_ICON_CTRL_DONE || !card_here()) return;
                break;
            // The low 4 bits of the word become the end code, so a program chooses which code its
            // normal end reports.
            case VX_OP_END: return end_program(uint16_t(VX_ICON_STATUS_ENDED | VX_ICON_STATUS_ANSWERED | (word & 0xF)));
            default: return end_program(VX_ICON_STATUS_BUSERR);
            }
        }
        end_program(VX_ICON_STATUS_BUSERR);  // ran off the program memory
    }

    // The machine's own mutex, not the host's: a program holds it through the card's busy
    // time, which passes on the machine's clock, and a register read that waits for it then
    // waits where that clock sees it (with a host mutex the clock took the reader for running
    // and stood still, and the card's busy time never ended).
    sys::Mutex mutex_;
    State state_;
    uint32_t card_generation_ = 0;  // the card in the slot as the model last saw it
    bool card_serial_ = true;       // that card takes the serial interface only
    Counters counters_{};
    // Set when a bus command ends, while program_ended_ below is set when a program does. The
    // public accessors clear them as they raise the interrupt.
    bool irq_ = false;
    bool program_ended_ = false;
    // A sector command's bytes (mutex_ held), kept for the next one at the largest size yet: a
    // fresh buffer of a large transfer was mapped, cleared and given back for each command.
    std::vector<uint8_t> transfer_;
    // Its descriptors (mutex_ held), kept the same way: the list grew from nothing for each.
    std::vector<std::pair<uint32_t, uint32_t>> transfer_list_;
};

// Lives for the whole process: the interrupt thread may still read it at exit.
Controller& controller() {
    static auto* c = new Controller();
    return *c;
}

}  // namespace

// Resets before mapping, so the first register access finds a fresh model. Calling it again
// discards injected faults, counters and queued bytes.
void install() {
    controller().reset();
    hw::map_registers(VX_HOST_PHYS, VX_HOST_SIZE, &controller());
}

Counters counters() { return controller().counters(); }
void fail_bus_commands(uint32_t bus_code, int times, uint16_t status_bits) {
    controller().fail_bus_commands(bus_code, times, status_bits);
}

IoFunction io_function() { return controller().io_state(); }
// Queue the bytes before calling io_raise_interrupt(); a host that reacts to the interrupt first
// would find a waiting count without them.
void io_queue_receive(const std::vector<uint8_t>& bytes) { controller().io_queue(bytes); }
void io_raise_interrupt() { controller().io_interrupt(); }

// Builds the image in memory, starting from 0xFF as erased flash, and writes it in one go. The
// result is an empty string on success or a message; the geometry and list are checked before the
// file is created.
std::string write_older_image(const std::string& path, uint32_t block_kib, uint32_t blocks,
                              const std::vector<uint16_t>& disabled) {
    if ((block_kib != 8 && block_kib != 16) || blocks == 0 || blocks % 512 != 0 || blocks > 8192)
        return "geometry: 8 or 16 KiB blocks, a multiple of 512 blocks";
    if (disabled.empty() || disabled.size() > 255) return "a card lists 1 to 255 disabled blocks";
    // A page is 512 bytes, so 8 KiB blocks have 16 pages and 16 KiB blocks 32, the two sizes
    // older_geometry() tells apart.
    OlderGeometry g{block_kib * 2, blocks};
    std::vector<uint8_t> image(g.image_bytes(), 0xFF);
    uint8_t boot[kSector] = {};
    boot[0] = 0x00;
    boot[1] = 0x01;
    ByteOrder_WriteBE32(boot + 368, 0);
    // The list's length in bytes, two for each entry: 3 disabled blocks give 6.
    ByteOrder_WriteBE32(boot + 372, uint32_t(disabled.size() * 2));
    boot[376] = 1;
    boot[416] = 1;
    ByteOrder_WriteBE16(boot + 418, block_kib);
    ByteOrder_WriteBE16(boot + 420, blocks);
    // Out of every 512 blocks 496 are counted here, so 1024 blocks give 992.
    ByteOrder_WriteBE16(boot + 422, blocks / 512 * 496);
    ByteOrder_WriteBE16(boot + 429, 2026);
    boot[431] = 3;
    boot[432] = 1;
    boot[433] = 10;
    boot[434] = 20;
    boot[435] = 30;
    boot[467] = 1;
    boot[470] = 1;
    boot[472] = 0;
    uint8_t list[kSector];
    std::memset(list, 0xFF, sizeof list);
    // At the limit of 255 entries the list takes 510 bytes, which leaves an 0xFFFF entry after it
    // within the sector.
    for (size_t i = 0; i < disabled.size(); ++i) ByteOrder_WriteBE16(list + 2 * i, disabled[i]);
    auto extra = [&](uint32_t b, uint32_t p) { return image.data() + g.extra_at() + (uint64_t(b) * g.pages + p) * 4; };
    // Blocks 0 and 1 get identical copies: the boot page in page 0 and the disabled-block list in
    // page 1.
    for (uint32_t b = 0; b < 2; ++b) {
        std::memcpy(image.data() + uint64_t(b) * g.pages * kSector, boot, kSector);
        std::memcpy(image.data() + (uint64_t(b) * g.pages + 1) * kSector, list, kSector);
        for (uint32_t p = 0; p < g.pages; ++p) extra(b, p)[1] = 0xFB;  // a system block
    }
    // Numbers at or past the block count stay in the list but have no extra data to mark. Blocks 0
    // and 1 are passed over because they hold the boot copies.
    for (uint16_t d : disabled)
        if (d < blocks && d > 1) extra(d, 0)[0] = 0x7F;
    FILE* f = sys::create_file(path);
    if (f == nullptr) return "cannot write " + path;
    bool ok = std::fwrite(image.data(), 1, image.size(), f) == image.size();
    // fclose() comes first in the expression so that the file is closed even after a short write,
    // and its result counts because buffered data may fail only then.
    ok = std::fclose(f) == 0 && ok;
    return ok ? "" : "cannot write " + path;
}

}  // namespace sim::vxcard
