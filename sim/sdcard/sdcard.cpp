/*
 * Models the two SD host controllers and their clock controller page as register windows that a
 * driver reads and writes. A write that reaches the command register runs the whole command at
 * once: on slot 0 against the SD card that cardslot reports, on slot 1 against an SDIO card if one
 * is set, else against the MultiMediaCards. Data moves through the ADMA table in the machine's
 * RAM, results gather as bits in the interrupt status register, and the interrupt line is raised
 * after the host's mutex is released. The free functions at the end change or read the same two
 * hosts under that mutex. install() resets them and drops the cards of slot 1, so cards and
 * failures are set after it.
 */
#include "sim/sdcard/sdcard.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "drivers/sdhost/sdhc_regs.h"
#include "platform/hw/hw.h"
#include "platform/klib/host.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/cardslot.h"

namespace sim::sdcard {

namespace {

constexpr uint32_t kSector = 512;
// The relative address that slot 0's card gives in the upper half of its CMD3 answer: 0x45670000.
constexpr uint32_t kRca = 0x4567;
// The host's window: the standard registers and, from 0x200, the board's own (the base
// clock at 0x200, whose bits 13-8 the capabilities word reports, and tuning words).
constexpr uint32_t kHostArea = 0x300;
constexpr uint32_t kBaseClockReg = 0x200;

// A 128-bit card register, bit 127 first as the card sends it.
struct Reg128 {
    uint8_t b[16] = {};
    // Fills bits hi to lo from the low end of value; bits of value beyond the field are dropped.
    // set(127, 126, 1) touches b[0] alone: bit 126 has mask 0x40 and is set, bit 127 has mask 0x80
    // and is cleared.
    void set(int hi, int lo, uint64_t value) {
        for (int bit = lo; bit <= hi; ++bit, value >>= 1) {
            uint8_t& byte = b[15 - bit / 8];
            uint8_t mask = uint8_t(1u << (bit % 8));
            byte = (value & 1) ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
        }
    }
    // The response words of an R2: register bits 127-8, bit 8 at word 0's bit 0.
    void response(uint32_t out[4]) const {
        for (int w = 0; w < 4; ++w) {
            out[w] = 0;
            for (int i = 0; i < 4; ++i) {
                int bit0 = 8 + 32 * w + 8 * i;  // register bit of this byte's bit 0
                // The last byte of word 3 would start at bit 8 + 96 + 24 = 128, past the register,
                // so the top byte of that word stays 0.
                if (bit0 > 127) break;
                out[w] |= uint32_t(b[15 - bit0 / 8]) << (8 * i);
            }
        }
    }
};

// One controller with its registers and whatever is on its bus. The private helpers expect mutex_
// to be held by the public method that calls them; wr is the exception and takes it itself,
// because it must let go before it raises the interrupt.
class Host : public hw::RegisterModel {
public:
    Host(int slot, unsigned irq) : slot_(slot), irq_line_(irq) {}

    uint32_t read32(uint32_t off) override {
        std::lock_guard<sys::Mutex> guard(mutex_);
        return rd(off, 4);
    }
    uint16_t read16(uint32_t off) override {
        std::lock_guard<sys::Mutex> guard(mutex_);
        // Narrow reads take the aligned word and shift, so the computed registers work in halves
        // and bytes too: offset 0x0E reads the word at 0x0C and shifts it by 16.
        return uint16_t(rd(off & ~3u, 4) >> ((off & 2) * 8));
    }
    uint8_t read8(uint32_t off) override {
        std::lock_guard<sys::Mutex> guard(mutex_);
        return uint8_t(rd(off & ~3u, 4) >> ((off & 3) * 8));
    }
    // No lock here: wr takes the mutex for the three widths.
    void write32(uint32_t off, uint32_t v) override { wr(off, v, 4); }
    void write16(uint32_t off, uint16_t v) override { wr(off, v, 2); }
    void write8(uint32_t off, uint8_t v) override { wr(off, v, 1); }

    // Back to an empty slot 1, eight data lines and 3.3 V alone. Anything a case sets up on a host
    // is lost here.
    void reset() {
        std::lock_guard<sys::Mutex> guard(mutex_);
        std::memset(regs_, 0, sizeof regs_);
        app_ = false;
        width4_ = false;
        high_speed_ = false;
        counters_ = Counters{};
        busy_until_ = erase_busy_ms_ = 0;
        protected_group_ = -1;
        card_errors_ = 0;
        mmc_.clear();
        mmc_counters_ = MmcCounters{};
        sdio_.reset();
        card_int_ = false;
        eight_lines_ = true;
        volt_caps_ = 1u << 24;
    }
    // Replaces the whole set of cards; the new ones start idle and without an address, so the
    // driver has to identify them again. Their order decides the index used in the counters and in
    // fail_mmc_reads.
    void set_mmc_cards(const std::vector<MmcCard>& cards) {
        std::lock_guard<sys::Mutex> guard(mutex_);
        mmc_.clear();
        for (size_t n = 0; n < cards.size(); ++n) {
            MmcModel m;
            m.spec = cards[n];
            m.index = uint32_t(n);
            struct stat st {};
            // The image's size gives the capacity, a part of a sector at its end not counted: 1000
            // bytes are one sector. An image that is not there gives 0 sectors, and reads and
            // writes of such a card end in a data timeout.
            m.sectors = ::stat(cards[n].image.c_str(), &st) == 0 ? uint64_t(st.st_size) / kSector : 0;
            if (m.spec.v4) {
                m.ext_csd[192] = 5;    // EXT_CSD_REV
                m.ext_csd[196] = 0x03;  // CARD_TYPE: 26 and 52 MHz
                // Least significant byte first: 0x00012345 sectors put 0x45, 0x23, 0x01 and 0x00
                // at bytes 212 to 215.
                for (int i = 0; i < 4; ++i) m.ext_csd[212 + i] = uint8_t(m.sectors >> (8 * i));  // SEC_COUNT
                m.ext_csd[223] = 2;  // ERASE_TIMEOUT_MULT
                m.ext_csd[224] = 1;  // HC_ERASE_GRP_SIZE: 512 KiB
                for (int i = 205; i <= 210; ++i) m.ext_csd[i] = uint8_t(i - 200);
            }
            mmc_.push_back(m);
        }
    }
    // Puts a fresh copy of the card on slot 1, or takes the card away on null. While one is set it
    // gets the slot's commands ahead of any MultiMediaCards.
    void set_sdio_card(const SdioCard* card) {
        std::lock_guard<sys::Mutex> guard(mutex_);
        sdio_.reset();
        // An interrupt still held back from the former card must not reach the driver as the new
        // card's.
        card_int_ = false;
        if (card == nullptr) return;
        sdio_ = std::make_unique<SdioModel>();
        SdioModel& m = *sdio_;
        m.spec = *card;
        m.cccr[0x00] = 0x32;  // CCCR 3.0, SDIO 2.0
        m.cccr[0x08] = card->capability;
        m.cccr[0x09] = 0x00, m.cccr[0x0A] = 0x10, m.cccr[0x0B] = 0x00;  // the common CIS at 0x1000
        m.cccr[0x13] = card->high_speed ? 0x01 : 0x00;
        // The common CIS: FUNCID, MANFID, end; or a chain of tuples that never ends.
        std::vector<uint8_t>& cis = m.cis;
        if (card->endless_cis) {
            cis.assign(0x20000 - 0x1000, 0);
            // A tuple here is four bytes: code 0x80, length 2 and two zero bytes. The chain fills
            // the card's address space up to 0x1FFFF without an end code, so a reader that walks
            // it needs a limit of its own.
            for (size_t at = 0; at + 4 <= cis.size(); at += 4) cis[at] = 0x80, cis[at + 1] = 2;
        } else {
            // Code, length, then the body: 0x21 with two bytes, 0x20 with four, and 0xFF as the
            // end. The two numbers go low byte first, so manufacturer 0x1234 is stored as 0x34,
            // 0x12.
            cis = {0x21, 0x02, 0x0C, 0x00, 0x20, 0x04, uint8_t(card->manufacturer), uint8_t(card->manufacturer >> 8),
                   uint8_t(card->card_id), uint8_t(card->card_id >> 8), 0xFF};
        }
        // 64 KiB, though the address field of CMD52 and CMD53 reaches 128 KiB; beyond the end
        // reads give 0 and writes are dropped.
        m.memory.assign(65536, 0);
    }
    SdBusState sd_bus_state() {
        std::lock_guard<sys::Mutex> guard(mutex_);
        return {width4_ ? 4 : 1, high_speed_};
    }
    // A copy taken under the lock, so it stays as it was while the driver goes on. Without a card
    // it is a value-initialised state.
    SdioState sdio_state() {
        std::lock_guard<sys::Mutex> guard(mutex_);
        SdioState st{};
        if (sdio_) {
            std::memcpy(st.cccr, sdio_->cccr, sizeof st.cccr);
            st.block_size = uint16_t(sdio_->fbr[1][0x10] | sdio_->fbr[1][0x11] << 8);
            st.memory = sdio_->memory;
            st.cmd53_args = sdio_->cmd53_args;
            st.resets = sdio_->resets;
        }
        return st;
    }
    // The SDIO card signals function 1's interrupt: the controller latches it as its card
    // interrupt while the card has it enabled (CCCR 4: the master and function 1's enable),
    // and passes it on once its status enable lets it through.
    void raise_sdio_interrupt() {
        bool raise = false;
        {
            std::lock_guard<sys::Mutex> guard(mutex_);
            // With either enable off the signal is lost rather than kept: card_int_ is not set,
            // and enabling it later brings nothing.
            if (!sdio_ || (sdio_->cccr[0x04] & 0x03) != 0x03) return;
            card_int_ = true;
            raise = deliver_card_interrupt();
        }
        // Raised after the guard's scope has ended, since a handler that reads this host's
        // registers needs the same mutex.
        if (raise) klib::raise_irq(irq_line_);
    }
    // Called with mutex_ held. Moves a held card interrupt into the status register once the
    // status enable has its bit, and tells the caller whether the signal enable also asks for the
    // line. The held flag is used up by the move, so one signal of the card is latched once.
    bool deliver_card_interrupt() {
        if (!card_int_ || !(word(SDHC_INT_ENABLE) & SDHC_INT_CARD)) return false;
        card_int_ = false;
        set_word(SDHC_INT_STATUS, word(SDHC_INT_STATUS) | SDHC_INT_CARD);
        return (word(SDHC_SIGNAL_ENABLE) & SDHC_INT_CARD) != 0;
    }
    void set_voltages(uint32_t caps_bits) {
        std::lock_guard<sys::Mutex> guard(mutex_);
        // Bits outside 26-24 are dropped, so a caller cannot change other capabilities through
        // this: 0x05000000 offers 3.3 V and 1.8 V.
        volt_caps_ = caps_bits & (7u << 24);
    }
    void set_eight_lines(bool on) {
        std::lock_guard<sys::Mutex> guard(mutex_);
        eight_lines_ = on;
    }
    // Counts down over the coming CMD53s. The count lives in the card, so it has no effect without
    // one and is gone when another is set.
    void fail_sdio_transfers(int times) {
        std::lock_guard<sys::Mutex> guard(mutex_);
        if (sdio_) sdio_->fail_transfers = times;
    }
    void ignore_sdio_selects(int times) {
        std::lock_guard<sys::Mutex> guard(mutex_);
        if (sdio_) sdio_->silent_selects = times;
    }
    // Concerns sector reads alone: reading the EXT_CSD does not use up the count. A card number
    // past the list is ignored.
    void fail_mmc_reads(uint32_t card, int times) {
        std::lock_guard<sys::Mutex> guard(mutex_);
        if (card < mmc_.size()) mmc_[card].fail_reads = times;
    }
    MmcCounters mmc_counters() {
        std::lock_guard<sys::Mutex> guard(mutex_);
        return mmc_counters_;
    }
    Counters counters() {
        std::lock_guard<sys::Mutex> guard(mutex_);
        return counters_;
    }
    // Taken up by the next erase; a busy time already running keeps its end.
    void set_erase_busy(int64_t ms) {
        std::lock_guard<sys::Mutex> guard(mutex_);
        erase_busy_ms_ = ms;
    }
    // The group is a number of 64 KiB groups from the card's start, and a negative one protects
    // nothing.
    void set_protected_group(int64_t group) {
        std::lock_guard<sys::Mutex> guard(mutex_);
        protected_group_ = group;
    }

private:
    // Copies the bytes, so an offset needs no alignment of its own in regs_. Nothing is checked
    // here: off + 4 must stay within kHostArea.
    uint32_t word(uint32_t off) const {
        uint32_t v;
        std::memcpy(&v, regs_ + off, 4);
        return v;
    }
    void set_word(uint32_t off, uint32_t v) { std::memcpy(regs_ + off, &v, 4); }

    // Asks cardslot afresh at each call, so a card put in or pulled shows at the next register
    // read or command. Slot 1 answers false without touching *c, as its cards are not cardslot's.
    bool card_here(CardState* c = nullptr) {
        if (slot_ != 0) return false;
        CardState s = cardslot_card_state(CardKind::Sd);
        if (c) *c = s;
        return s.present;
    }

    // Present state and capabilities are worked out at the time of the read, and what a driver
    // writes to them does not show. The other registers return what is stored, and offsets past
    // the window read 0.
    uint32_t rd(uint32_t off, int) {
        if (off >= kHostArea) return 0;
        if (off == SDHC_PRESENT_STATE) {
            CardState c;
            uint32_t ps = SDHC_PS_CARD_STABLE | SDHC_PS_DAT_LEVELS;
            if (card_here(&c)) {
                ps |= SDHC_PS_CARD_INSERTED;
                // The pin bit set means that writing is allowed; an empty slot shows it set as
                // well.
                if (!c.profile.write_protect) ps |= SDHC_PS_WP_PIN;
            } else {
                ps |= SDHC_PS_WP_PIN;
            }
            return ps;
        }
        if (off == SDHC_CAPABILITIES) {
            uint32_t base = word(kBaseClockReg) & 0x3F00;
            // The fixed slot's bus has eight data lines (its MultiMediaCards take 8 bits)
            // unless a case gives it four.
            uint32_t caps = (SDHC_CAPS_VALUE & ~(7u << 24)) | volt_caps_ | (slot_ == 1 && eight_lines_ ? 1u << 18 : 0u);
            // The board's base clock field takes the place of the constant's when it is not zero:
            // 0x3200 written at 0x200 makes bits 13-8 read 0x32, which is 50. Left at zero, the
            // constant's own clock stands.
            return base ? (caps & ~0x3F00u) | base : caps;
        }
        return word(off);
    }

    // The one way in for writes of any width. It merges the value into its word, runs a command if
    // the write starts one, and decides under the lock whether to raise the line, which it does
    // after the lock is released.
    void wr(uint32_t off, uint32_t v, int width) {
        bool raise = false;
        {
            std::lock_guard<sys::Mutex> guard(mutex_);
            if (off >= kHostArea) return;
            // A 16-bit write at 0x0E becomes word 0x0C, shift 16 and mask 0xFFFF, so the lower
            // half of the word keeps its value.
            uint32_t base = off & ~3u, shift = (off & 3) * 8;
            uint32_t mask = width == 4 ? 0xFFFFFFFFu : width == 2 ? 0xFFFFu : 0xFFu;
            if (base == SDHC_INT_STATUS) {
                // The shifted mask keeps a narrow write to its own bytes: status bits elsewhere in
                // the word stay set.
                set_word(base, word(base) & ~((v & mask) << shift));  // write 1 to clear
            } else {
                set_word(base, (word(base) & ~(mask << shift)) | ((v & mask) << shift));
                // The clock is stable as soon as it is enabled, so a driver that polls the stable
                // bit goes on at its first read.
                if (base == SDHC_CLOCK_CONTROL && (word(base) & 1)) set_word(base, word(base) | 2);  // stable
                // The reset is over at once: the byte reads 0 again straight away. The other
                // registers and the card keep their state.
                if (off == SDHC_SOFTWARE_RESET) regs_[SDHC_SOFTWARE_RESET] = 0;
                // A command starts on a write to the command half, or on a 32-bit write of
                // transfer mode and command together; a 16-bit write of the transfer mode alone
                // only stores it. Argument, block count and ADMA address must be in place before,
                // as the command runs to its end inside this write.
                if (off == SDHC_COMMAND || (base == SDHC_TRANSFER_MODE && width == 4)) command(uint16_t(word(0x0C) >> 16));
            }
            // pending_ ties the line to new bits: a write that posts nothing, such as one that
            // clears a single status bit, does not raise the line again for bits that still stand.
            raise = (word(SDHC_INT_STATUS) & word(SDHC_SIGNAL_ENABLE)) != 0 && pending_;
            pending_ = false;
            // A card interrupt held back until now comes through when the driver opens its status
            // enable, which is why this follows the store above.
            if (base == SDHC_INT_ENABLE && deliver_card_interrupt()) raise = true;
        }
        if (raise) klib::raise_irq(irq_line_);
    }

    // Adds to the status without a look at the enables, so a driver that polls sees the bits too.
    // wr turns pending_ into an interrupt once the command has returned.
    void post(uint32_t bits) {
        set_word(SDHC_INT_STATUS, word(SDHC_INT_STATUS) | bits);
        pending_ = true;
    }

    // Builds the CSD from the card's size, in the old layout up to 1 GiB and the high capacity one
    // above. command() switches from byte to sector addresses at the same limit; if the two
    // differ, a driver addresses the wrong sectors.
    void csd(const CardState& c, Reg128* r) const {
        uint64_t sectors = c.sectors;
        if (sectors <= 4096ull * 512) {
            r->set(127, 126, 0);
            r->set(83, 80, 9);
            // The size counts units of 512 sectors, less one, in 12 bits. The largest card of this
            // layout has 2097152 sectors, which gives 4096 - 1 = 4095 and just fits. A card of
            // less than one unit gives 0 instead of wrapping round.
            r->set(73, 62, sectors / 512 ? sectors / 512 - 1 : 0);
            r->set(49, 47, 7);
        } else {
            r->set(127, 126, 1);
            r->set(83, 80, 9);
            // Here a unit is 1024 sectors, or 512 KiB: a 4 GiB card of 8388608 sectors gives 8191.
            r->set(69, 48, sectors / 1024 ? sectors / 1024 - 1 : 0);
        }
        r->set(25, 22, 9);
        r->set(45, 39, 127);  // SECTOR_SIZE: 64 KiB erase sectors
        r->set(38, 32, 0);  // write-protect groups of one erase sector
        // The card announces write-protect groups only while set_protected_group has named one.
        r->set(31, 31, protected_group_ >= 0 ? 1 : 0);
    }

    // The card's state comes from the clock: programming until busy_until_, the transfer state
    // after it. The state sits from bit 9 up, and the ready bit goes with the transfer state, so a
    // driver that polls CMD13 sees the erase end.
    uint32_t status_r1() const {
        uint32_t state = sys::monotonic_ns() < busy_until_ ? SD_STATE_PRG : SD_STATE_TRAN;
        return (state == SD_STATE_TRAN ? SD_STATUS_READY_FOR_DATA : 0) | (state << 9) | (app_ ? SD_STATUS_APP_CMD : 0);
    }

    // Moves `bytes` between the card data and the ADMA table's buffers.
    bool adma(std::vector<uint8_t>* data, bool to_memory) {
        uint32_t table = word(SDHC_ADMA_ADDRESS);
        // Counts the bytes moved so far, over the buffers of successive 8-byte descriptors.
        size_t at = 0;
        // The limit on descriptors ends the walk through a table whose end flag is missing.
        for (int n = 0; n < SDHC_ADMA_MAX_DESCRIPTORS && at < data->size(); ++n) {
            const uint8_t* d = static_cast<const uint8_t*>(hw::ram_ptr(table + 8u * n, 8));
            // A descriptor or a buffer that ram_ptr gives no memory for ends the transfer; what
            // earlier descriptors moved stays moved.
            if (d == nullptr) return false;
            uint32_t w0, addr;
            std::memcpy(&w0, d, 4);
            std::memcpy(&addr, d + 4, 4);
            if (!(w0 & SDHC_ADMA_VALID)) return false;
            uint32_t len = w0 >> 16;
            // The length field has 16 bits, and 0 stands for the full 65536 bytes.
            if (len == 0) len = 65536;
            // A buffer longer than the data left is filled in part, which keeps the copy inside
            // the vector.
            len = uint32_t(std::min<size_t>(len, data->size() - at));
            void* p = hw::ram_ptr(addr, len);
            if (p == nullptr) return false;
            if (to_memory) std::memcpy(p, data->data() + at, len);
            else std::memcpy(data->data() + at, p, len);
            at += len;
            if (w0 & SDHC_ADMA_END) break;
        }
        // A table that ends early is a failure: 1024 bytes with one 512-byte descriptor move the
        // first half and return false, and the callers then post an ADMA error.
        return at == data->size();
    }

    // One of the MultiMediaCards that share slot 1's bus. A command goes to the cards whose state
    // fits it, so the states are what keeps two of them from answering at once.
    struct MmcModel {
        MmcCard spec;
        uint32_t index = 0;
        uint64_t sectors = 0;
        // 0 idle, 1 ready, 2 ident, 3 stby, 4 tran, 5 data (a multi-block read the host stopped
        // taking: the card sends on until CMD12), 10 slp (CMD0 and CMD5 only)
        uint32_t state = 0;
        // Given by the host in CMD3. 0 means none yet, and the lookups by address refuse it.
        uint32_t rca = 0;
        int fail_reads = 0;
        uint8_t ext_csd[512] = {};
    };

    // The I/O card of slot 1: its common registers, its functions' registers, its tuples and one
    // memory that functions 1 to 7 share.
    struct SdioModel {
        SdioCard spec;
        uint8_t cccr[0x100] = {};
        // By function number. Row 0 is out of reach, since addresses below 0x100 go to the common
        // registers.
        uint8_t fbr[8][0x100] = {};
        std::vector<uint8_t> cis;  // from 0x1000
        std::vector<uint8_t> memory;  // function 1's, by CMD53 address
        // Reached in this order by CMD5, CMD3 and CMD7; a later step goes unanswered without the
        // one before it. The card's own reset clears the three.
        bool ready = false, addressed = false, selected = false;
        std::vector<uint32_t> cmd53_args;
        uint64_t resets = 0;
        int fail_transfers = 0;  // the next CMD53s' data ends with a CRC error
        int silent_selects = 0;  // the next CMD7s go unanswered
    };

    // Function 0 is split by address: the common registers below 0x100, a page for each function
    // below 0x800, the tuples from 0x1000. Address 0x110 is register 0x10 of function 1. Gaps read
    // 0.
    uint8_t sdio_read(const SdioModel& m, uint32_t function, uint32_t address) const {
        if (function == 0) {
            if (address < 0x100) return m.cccr[address];
            if (address < 0x800) return m.fbr[(address >> 8) & 7][address & 0xFF];
            if (address >= 0x1000 && address - 0x1000 < m.cis.size()) return m.cis[address - 0x1000];
            return 0;
        }
        return address < m.memory.size() ? m.memory[address] : 0;
    }
    void sdio_write(SdioModel& m, uint32_t function, uint32_t address, uint8_t value) {
        if (function == 0) {
            if (address == 0x06 && (value & 0x08)) {  // RES: the I/O part starts afresh
                // The written byte is not stored. Function memory and tuples keep their contents,
                // but the driver has to go through CMD5, CMD3 and CMD7 again and set its block
                // sizes anew.
                ++m.resets;
                m.ready = m.addressed = m.selected = false;
                std::memset(m.fbr, 0, sizeof m.fbr);
                m.cccr[0x02] = m.cccr[0x04] = m.cccr[0x07] = 0;
                return;
            }
            if (address < 0x100) {
                // Bit 0 tells what the card can do and is not the driver's to change; bit 1 is its
                // switch. Writing 0x02 gives 0x03 on a high speed card and 0x02 on another.
                if (address == 0x13) value = uint8_t((m.cccr[0x13] & 0x01) | (value & 0x02));
                m.cccr[address] = value;
                if (address == 0x02) m.cccr[0x03] = value;  // the functions are ready at once
            } else if (address < 0x800) {
                // The tuples from 0x1000 up are read-only: a write there matches neither range and
                // is dropped.
                m.fbr[(address >> 8) & 7][address & 0xFF] = value;
            }
            return;
        }
        if (address < m.memory.size()) m.memory[address] = value;
    }

    // An SDIO card's answer on the fixed slot's bus.
    void sdio_command(uint16_t cmdreg, uint32_t index, uint32_t arg) {
        // Works in three steps: the command fills the answer and perhaps a block, the answer is
        // posted, then the data moves.
        SdioModel& m = *sdio_;
        uint32_t resp[4] = {0, 0, 0, 0};
        std::vector<uint8_t> block;
        bool read_data = false, write_data = false;
        auto silent = [this]() { post(SDHC_INT_CMD_TIMEOUT | SDHC_INT_CMD_COMPLETE); };
        switch (index) {
        case 0: break;  // the memory reset: an I/O card keeps its state
        case 5:
            resp[0] = uint32_t(m.spec.functions & 7) << 28 | 0x00FF8000u;
            // An argument without voltages is a mere question and leaves the card as it is. One
            // with voltages makes it ready at once, so bit 31 is set in that same answer.
            if ((arg & 0x00FFFFFFu) != 0) m.ready = true;
            if (m.ready) resp[0] |= 0x80000000u;
            break;
        case 3:
            if (!m.ready) return silent();
            m.addressed = true;
            resp[0] = 0x0001u << 16;
            break;
        case 7:
            if (m.silent_selects > 0) {
                --m.silent_selects;
                return silent();
            }
            if (!m.addressed) return silent();
            // The card's address is the 1 it gave in CMD3. Any other address, 0 included,
            // deselects it, and the command is still answered.
            m.selected = (arg >> 16) == 1;
            break;
        case 52: {
            // Bit 31 is write, bits 30-28 the function, bits 25-9 the address and bits 7-0 the
            // data: 0x80000C08 writes 0x08 to register 6 of function 0, the card's reset.
            uint32_t function = (arg >> 28) & 7, address = (arg >> 9) & 0x1FFFF;
            uint8_t data = uint8_t(arg);
            if (arg & 0x80000000u) {
                sdio_write(m, function, address, data);
                // With bit 27 set the answer is read back after the write, and may differ from the
                // byte sent, as in register 0x13 whose bit 0 is fixed.
                data = (arg & 0x08000000u) ? sdio_read(m, function, address) : data;
            } else {
                data = sdio_read(m, function, address);
            }
            if ((cmdreg & 3) == 0) {  // sent without a response (the reset)
                post(SDHC_INT_CMD_COMPLETE);
                return;
            }
            resp[0] = 0x1000u | data;
            break;
        }
        case 53: {
            if (!m.selected) return silent();
            m.cmd53_args.push_back(arg);
            uint32_t count = arg & 0x1FF;
            bool blocks = (arg >> 27) & 1;
            // In block mode the size is the one the driver wrote to the function's registers 0x10
            // and 0x11, low byte first; it is 0 until then, and the transfer is then empty.
            uint32_t size = blocks ? uint32_t(m.fbr[(arg >> 28) & 7][0x10] | m.fbr[(arg >> 28) & 7][0x11] << 8) : 1;
            // In byte mode a count of 0 means 512 bytes. In block mode a count of 4 with a block
            // size of 512 moves 2048.
            uint32_t bytes = (count == 0 ? 512 : count) * size;
            block.assign(bytes, 0);
            sdio_first_ = (arg >> 9) & 0x1FFFF;
            sdio_function_ = (arg >> 28) & 7;
            if (arg & 0x80000000u) write_data = true;
            else {
                for (uint32_t i = 0; i < bytes; ++i) block[i] = sdio_read(m, sdio_function_, sdio_first_ + i);
                read_data = true;
            }
            resp[0] = 0x2000u;
            break;
        }
        default: return silent();
        }
        std::memcpy(regs_ + SDHC_RESPONSE, resp, sizeof resp);
        post(SDHC_INT_CMD_COMPLETE);
        // The command itself has been answered by now; just its data fails. Nothing is moved
        // either way, so a failed write leaves the card's registers and memory untouched.
        if ((read_data || write_data) && m.fail_transfers > 0) {
            --m.fail_transfers;
            return post(SDHC_INT_DATA_CRC);
        }
        if (read_data) {
            if (!adma(&block, true)) return post(SDHC_INT_ADMA);
            post(SDHC_INT_XFER_COMPLETE);
        } else if (write_data) {
            if (!adma(&block, false)) return post(SDHC_INT_ADMA);
            // The card takes the bytes after the whole block has come in, so a bad table changes
            // nothing on the card.
            for (uint32_t i = 0; i < block.size(); ++i) sdio_write(m, sdio_function_, sdio_first_ + i, block[i]);
            post(SDHC_INT_XFER_COMPLETE);
        } else if ((cmdreg & 0x03) == 0x03) {
            // A command with a busy response and no data still owes the driver its transfer
            // complete.
            post(SDHC_INT_XFER_COMPLETE);
        }
    }

    // Finds an awake card that has been given an address: standby, transfer or data state. Address
    // 0 is refused because cards without an address carry it.
    MmcModel* mmc_by_rca(uint32_t rca) {
        for (MmcModel& m : mmc_)
            if (m.rca == rca && rca != 0 && m.state >= 3 && m.state != 10) return &m;
        return nullptr;
    }
    MmcModel* mmc_sleeping(uint32_t rca) {
        for (MmcModel& m : mmc_)
            if (m.rca == rca && rca != 0 && m.state == 10) return &m;
        return nullptr;
    }
    // The data state does not count as selected here. After a failed multi-block read the card's
    // next read or write therefore goes unanswered until CMD12 has brought it back.
    MmcModel* mmc_selected() {
        for (MmcModel& m : mmc_)
            if (m.state == 4) return &m;
        return nullptr;
    }
    uint32_t mmc_status(const MmcModel& m) const {
        // The busy time belongs to the host, not to one card, and shows as state 7 without the
        // ready bit in the card that is in the transfer state.
        uint32_t state = m.state == 4 && sys::monotonic_ns() < busy_until_ ? 7 : m.state;
        return (state == 4 ? SD_STATUS_READY_FOR_DATA : 0) | (state << 9);
    }

    // A MultiMediaCard's answer on the fixed slot's bus; a command no card answers times out.
    void mmc_command(uint16_t cmdreg, uint32_t index, uint32_t arg) {
        ++mmc_counters_.commands;
        uint32_t resp[4] = {0, 0, 0, 0};
        std::vector<uint8_t> block;
        bool read_data = false, write_data = false;
        uint64_t first = 0;
        uint32_t count = 0;
        MmcModel* m = nullptr;
        // A command sent without a response cannot time out, so it completes even when no card
        // takes it.
        auto silent = [this, cmdreg]() {
            post((cmdreg & 0x03) == 0 ? SDHC_INT_CMD_COMPLETE : SDHC_INT_CMD_TIMEOUT | SDHC_INT_CMD_COMPLETE);
        };
        switch (index) {
        case 5: {
            if (!(m = mmc_by_rca(arg >> 16)) && !(m = mmc_sleeping(arg >> 16))) return silent();
            if (arg & 0x8000u) {
                // Sleep is entered from standby alone: a selected card has to be deselected by
                // CMD7 first.
                if (m->state != 3) return silent();
                m->state = 10;
            } else if (m->state == 10) {
                m->state = 3;
            }
            ++mmc_counters_.sleeps_awakes;
            break;
        }
        case 0:
            ++mmc_counters_.resets;
            // Reaches sleeping cards as well. The addresses go too, so the cards must be
            // identified again.
            for (MmcModel& c : mmc_) c.state = 0, c.rca = 0;
            break;
        case 1: {
            bool any = false;
            for (MmcModel& c : mmc_)
                if (c.state <= 1) c.state = 1, any = true;
            if (!any) return silent();
            // The cards report power-up done in their first answer, so the driver's wait loop ends
            // after one turn.
            resp[0] = 0x80FF8000u | 0x40000000u;
            break;
        }
        case 2: {
            // The first ready card in the list answers alone and moves on to the ident state. The
            // driver repeats CMD2 and CMD3 for card after card until a CMD2 times out.
            for (MmcModel& c : mmc_)
                if (c.state == 1) {
                    m = &c;
                    break;
                }
            if (!m) return silent();
            m->state = 2;
            Reg128 cid;
            cid.set(127, 120, 0x15);
            cid.set(119, 104, 0x0100);
            // The index goes into the name and the serial number, so the cards can be told apart:
            // card 0 is MMCSM1 with 0x1000, card 1 is MMCSM2 with 0x1001.
            const char name[7] = {'M', 'M', 'C', 'S', 'M', char('1' + m->index), 0};
            for (int i = 0; i < 6; ++i) cid.set(103 - 8 * i, 96 - 8 * i, uint8_t(name[i]));
            cid.set(55, 48, 0x10);
            cid.set(47, 16, 0x1000 + m->index);
            cid.set(15, 8, 0x3C);
            cid.response(resp);
            break;
        }
        case 3:
            for (MmcModel& c : mmc_)
                if (c.state == 2) m = &c;
            if (!m) return silent();
            // Unlike an SD card, which names its own address, this one takes the address from the
            // argument.
            m->rca = arg >> 16;
            m->state = 3;
            resp[0] = mmc_status(*m);
            break;
        case 9: {
            if (!(m = mmc_by_rca(arg >> 16))) return silent();
            Reg128 csd;
            csd.set(127, 126, 2);
            csd.set(125, 122, m->spec.v4 ? 4 : 3);
            csd.set(83, 80, 9);
            uint64_t units = m->sectors / 512;  // C_SIZE_MULT 7: 512 sectors a unit
            // The field has 12 bits, so 4095 stands for 1 GiB and for anything larger; the true
            // size is then in SEC_COUNT of the EXT_CSD.
            csd.set(73, 62, std::min<uint64_t>(units ? units - 1 : 0, 4095));
            csd.set(49, 47, 7);
            csd.set(46, 42, 15);  // erase groups of 16 x 16 sectors
            csd.set(41, 37, 15);
            csd.response(resp);
            break;
        }
        case 7:
            // Deselecting comes first, which keeps at most one card in the transfer state. It also
            // means that an unknown address leaves no card selected, and address 0 does nothing
            // but deselect.
            for (MmcModel& c : mmc_)
                if (c.state == 4 || c.state == 5) c.state = 3;
            if ((arg >> 16) != 0) {
                if (!(m = mmc_by_rca(arg >> 16))) return silent();
                m->state = 4;
                mmc_counters_.selects.push_back(m->rca);
                resp[0] = mmc_status(*m);
            }
            break;
        case 13:
            if (!(m = mmc_by_rca(arg >> 16))) return silent();
            resp[0] = mmc_status(*m);
            break;
        case 12:  // the stop of a card's data state; outside it no card answers
            for (MmcModel& c : mmc_)
                if (c.state == 5) m = &c;
            if (!m) return silent();
            m->state = 4;
            resp[0] = mmc_status(*m);
            break;
        case 16: case 35: case 36:
            if (!(m = mmc_selected())) return silent();
            // Stored as sent; CMD38 decides whether the numbers are bytes or sectors.
            if (index == 35) erase_start_ = arg;
            if (index == 36) erase_end_ = arg;
            resp[0] = mmc_status(*m);
            break;
        case 8:
            if (!(m = mmc_selected()) || !m->spec.v4 || !m->spec.ext_csd) return silent();
            // count stays 0 for this block, which keeps the data step below from reading the image
            // over it.
            block.assign(m->ext_csd, m->ext_csd + 512);
            read_data = true;
            resp[0] = mmc_status(*m);
            break;
        case 6: {
            if (!(m = mmc_selected()) || !m->spec.v4) return silent();
            // Access 1 sets bits, 2 clears bits, 3 writes the byte and 0 changes nothing.
            // 0x03B70200 writes 2 to byte 183.
            uint32_t access = (arg >> 24) & 3, at = (arg >> 16) & 0xFF;
            uint8_t value = uint8_t(arg >> 8);
            if (access == 1) m->ext_csd[at] |= value;
            else if (access == 2) m->ext_csd[at] &= uint8_t(~value);
            else if (access == 3) m->ext_csd[at] = value;
            resp[0] = mmc_status(*m);
            break;
        }
        case 17: case 18: case 24: case 25: {
            if (!(m = mmc_selected())) return silent();
            bool sector_mode = m->spec.v4 && m->spec.ext_csd;
            // The argument is a sector number on cards of version 4 with an EXT_CSD and a byte
            // address on the others: 0x2000 is sector 8192 or sector 16.
            first = sector_mode ? arg : arg / kSector;
            count = index == 17 || index == 24 ? 1 : regs_[SDHC_BLOCK_COUNT] | uint32_t(regs_[SDHC_BLOCK_COUNT + 1]) << 8;
            if (first + count > m->sectors || count == 0) {
                // A range past the end, or no blocks at all, is accepted as a command and then
                // fails for want of data. The response registers keep their former values.
                post(SDHC_INT_CMD_COMPLETE | SDHC_INT_DATA_TIMEOUT);
                return;
            }
            block.assign(size_t(count) * kSector, 0);
            if (index < 20) read_data = true;
            else write_data = true;
            resp[0] = mmc_status(*m);
            break;
        }
        case 38: {
            if (!(m = mmc_selected())) return silent();
            bool sector_mode = m->spec.v4 && m->spec.ext_csd;
            uint64_t from = sector_mode ? erase_start_ : erase_start_ / kSector;
            uint64_t to = sector_mode ? erase_end_ : erase_end_ / kSector;
            std::vector<uint8_t> zeros(kSector, 0);
            int fd = ::open(m->spec.image.c_str(), O_RDWR);
            // The end is part of the range: byte addresses 1024 to 1536 clear sectors 2 and 3.
            // What lies past the card's end is left out.
            for (uint64_t sct = from; fd >= 0 && sct <= to && sct < m->sectors; ++sct)
                (void)::pwrite(fd, zeros.data(), kSector, off_t(sct * kSector));
            if (fd >= 0) ::close(fd);
            // The zeros are already in the image; what takes time is the programming state that
            // CMD13 reports.
            busy_until_ = sys::monotonic_ns() + erase_busy_ms_ * 1000000;
            resp[0] = mmc_status(*m);
            break;
        }
        default: return silent();
        }
        std::memcpy(regs_ + SDHC_RESPONSE, resp, sizeof resp);
        post(SDHC_INT_CMD_COMPLETE);
        if (read_data) {
            if (count) {
                // The data of a failed read is not moved and not counted.
                if (m->fail_reads > 0) {
                    --m->fail_reads;
                    if (count > 1) m->state = 5;  // the host stops; the card does not
                    return post(SDHC_INT_DATA_CRC);
                }
                int fd = ::open(m->spec.image.c_str(), O_RDONLY);
                ssize_t got = fd >= 0 ? ::pread(fd, block.data(), block.size(), off_t(first * kSector)) : -1;
                if (fd >= 0) ::close(fd);
                // An image that cannot be opened or comes up short looks to the driver like a CRC
                // error on the bus.
                if (got != ssize_t(block.size())) return post(SDHC_INT_DATA_CRC);
                mmc_counters_.sectors_read[m->index] += count;
            }
            if (!adma(&block, true)) return post(SDHC_INT_ADMA);
            post(SDHC_INT_XFER_COMPLETE);
        } else if (write_data) {
            // The buffers are gathered before the image is opened, so a bad table leaves the image
            // as it was.
            if (!adma(&block, false)) return post(SDHC_INT_ADMA);
            int fd = ::open(m->spec.image.c_str(), O_RDWR);
            ssize_t put = fd >= 0 ? ::pwrite(fd, block.data(), block.size(), off_t(first * kSector)) : -1;
            if (fd >= 0) ::close(fd);
            if (put != ssize_t(block.size())) return post(SDHC_INT_DATA_CRC);
            mmc_counters_.sectors_written[m->index] += count;
            post(SDHC_INT_XFER_COMPLETE);
        } else if ((cmdreg & 0x03) == 0x03) {
            post(SDHC_INT_XFER_COMPLETE);  // a busy response ends at once
        }
    }

    // Runs the command whose register was just written. The cards of slot 1 have their own
    // handlers; from here on it is slot 0's SD card, or an empty bus.
    void command(uint16_t cmdreg) {
        uint32_t index = cmdreg >> 8, arg = word(SDHC_ARGUMENT);
        bool data = (cmdreg & SDHC_CMD_DATA) != 0;
        if (slot_ == 1 && sdio_) return sdio_command(cmdreg, index, arg);
        if (slot_ == 1 && !mmc_.empty()) return mmc_command(cmdreg, index, arg);
        CardState c;
        if (!card_here(&c)) {
            if (slot_ != 0) post(SDHC_INT_CMD_TIMEOUT | SDHC_INT_CMD_COMPLETE);  // an empty bus
            // No status bit is posted for a missing card in slot 0, so the driver has to find out
            // by its own time limit.
            return;  // a pulled card: nothing answers
        }
        ++counters_.commands;
        bool app = app_;
        // The application prefix holds for one command. It is cleared before the status below is
        // built, and CMD55 sets it again for its own answer.
        app_ = false;
        // A card locked by its password says so in every status it answers.
        const uint32_t locked = c.profile.locked ? SD_STATUS_CARD_IS_LOCKED : 0;
        // An error the card found while it worked on the last command is reported in the
        // status of the next, and cleared by that report.
        const uint32_t errors = card_errors_;
        // The plain status is the answer unless a case below replaces it, which is why several
        // cases have nothing to do.
        uint32_t resp[4] = {status_r1() | locked | errors, 0, 0, 0};
        std::vector<uint8_t> block;
        bool read_data = false, write_data = false;
        uint64_t first = 0;
        uint32_t count = 0;
        // Cards above 1 GiB take sector numbers, smaller ones byte addresses; csd() has the same
        // limit.
        bool high = c.sectors > 4096ull * 512;
        // Application commands are offset by 100: ACMD41 is case 141, CMD41 would be 41. A plain
        // command sent after CMD55, such as CMD17, becomes 117 and goes unanswered.
        switch (app ? index + 100 : index) {
        case 0:  // the card's idle state: a one-bit bus at default speed
            resp[0] = 0;
            width4_ = high_speed_ = false;
            card_errors_ = 0;
            break;
        // Echoes the voltage and the check pattern: 0x1AA comes back as 0x1AA.
        case 8: resp[0] = arg & 0xFFF; break;
        case 55: app_ = true; resp[0] = status_r1() | SD_STATUS_APP_CMD | locked | errors; break;
        case 141:
            // Ready at the first try. High capacity is granted when the card has it and the host
            // has asked for it.
            resp[0] = SD_OCR_BUSY_DONE | SD_OCR_VOLTAGES | ((high && (arg & SD_OCR_CCS)) ? SD_OCR_CCS : 0);
            break;
        case 2: {
            Reg128 cid;
            cid.set(127, 120, 0x1D);
            cid.set(119, 104, 0x4144);
            const char* product = c.profile.wireless ? "EYEFI" : "SDSIM";
            for (int i = 0; i < 5; ++i) cid.set(103 - 8 * i, 96 - 8 * i, uint8_t(product[i]));
            cid.set(63, 56, 0x10);
            // The product serial number: the profile's card ID where it gives one, else the card's
            // own serial, so that two cards in the slot one after another are told apart as two
            // real cards are.
            uint32_t serial = 0;
            std::memcpy(&serial, c.profile.id, 4);
            if (serial == 0) serial = c.serial;
            cid.set(55, 24, serial);
            cid.set(19, 8, 0x191);
            cid.response(resp);
            break;
        }
        case 3: resp[0] = kRca << 16; break;
        case 9: {
            Reg128 r;
            csd(c, &r);
            r.response(resp);
            break;
        }
        // Answered with the status alone. CMD32 and CMD33 have their addresses stored further
        // down, and CMD12 finds nothing to stop, since a transfer ends within its own command.
        case 7: case 16: case 12: case 32: case 33: case 142: break;
        case 106: width4_ = (arg & 3) == 2; break;
        case 13: break;
        case 113: {  // SD Status, sent most significant byte first
            block.assign(64, 0);
            block[8] = c.profile.speed_class;            // SPEED_CLASS, bits 447-440
            block[9] = c.profile.performance_move;       // PERFORMANCE_MOVE, bits 439-432
            block[10] = 0x90;                            // AU_SIZE 9 (4 MiB), bits 431-428
            block[11] = 0x00; block[12] = 0x10;          // ERASE_SIZE 16
            block[13] = 0x0A << 2;                       // ERASE_TIMEOUT 10, ERASE_OFFSET 0
            read_data = true;
            break;
        }
        case 151: {  // SCR
            block.assign(8, 0);
            block[0] = 0x02;  // SCR_STRUCTURE 0, SD_SPEC 2
            block[1] = 0x05;  // bus widths 1 and 4
            read_data = true;
            break;
        }
        case 6: {  // switch function status
            block.assign(64, 0);
            block[12] = 0x80; block[13] = 0x03;  // group 1 supports functions 0 and 1
            block[16] = uint8_t(arg & 0xF);       // group 1 result: the function asked
            // The function asked for is reported in the result in check mode too; the bus speed
            // changes in set mode alone.
            if (arg & 0x80000000u) high_speed_ = (arg & 0xF) == 1;  // set mode switches
            read_data = true;
            break;
        }
        case 30: {  // the protection bits of the 32 groups from the address, group `arg` in bit 0
            block.assign(4, 0);
            const int64_t group_bytes = 64 * 1024, group = protected_group_;
            // The window is 32 groups, or 2 MiB, from the byte address in the argument. With group
            // 3 protected, address 0 gives bit 3 and address 65536 gives bit 2; outside the window
            // the four bytes stay 0.
            if (group >= 0 && group * group_bytes >= int64_t(arg) && group * group_bytes < int64_t(arg) + 32 * group_bytes) {
                uint32_t bit = uint32_t((group * group_bytes - int64_t(arg)) / group_bytes);
                // The most significant byte goes first, so bit 3 arrives as 0x08 in the last byte.
                for (int i = 0; i < 4; ++i) block[3 - i] = uint8_t((1u << bit) >> (8 * i));
            }
            read_data = true;
            break;
        }
        case 17: case 18: case 24: case 25: {
            first = high ? arg : arg / kSector;
            count = index == 17 || index == 24 ? 1 : regs_[SDHC_BLOCK_COUNT] | uint32_t(regs_[SDHC_BLOCK_COUNT + 1]) << 8;
            // Checked before any data is set up: a bad range gives a finished command and a data
            // timeout.
            if (first + count > c.sectors || count == 0) {
                post(SDHC_INT_CMD_COMPLETE | SDHC_INT_DATA_TIMEOUT);
                return;
            }
            block.assign(size_t(count) * kSector, 0);
            if (index < 20) read_data = true;
            else write_data = true;
            break;
        }
        case 38: {
            // The erase range was given by the last CMD32/CMD33; the driver's record of them
            // is in the argument history below.
            uint64_t from = high ? erase_start_ : erase_start_ / kSector;
            uint64_t to = high ? erase_end_ : erase_end_ / kSector;
            std::vector<uint8_t> zeros(64 * kSector, 0);
            for (uint64_t s = from; s <= to && s < c.sectors; s += 64) {
                // The end sector is included: sectors 0 to 99 go as 64 and then 36.
                uint64_t n = std::min<uint64_t>(64, to + 1 - s);
                cardslot_card_io(CardKind::Sd, true, zeros.data(), size_t(n) * kSector, s * kSector);
                counters_.sectors_erased += n;
            }
            busy_until_ = sys::monotonic_ns() + erase_busy_ms_ * 1000000;
            break;
        }
        default:
            // A command the card does not know goes unanswered: the host waits for no
            // answer when it expects none.
            post((cmdreg & 0x03) == 0 ? SDHC_INT_CMD_COMPLETE : SDHC_INT_CMD_TIMEOUT | SDHC_INT_CMD_COMPLETE);
            return;
        }
        if (index == 32 && !app) erase_start_ = arg;
        if (index == 33 && !app) erase_end_ = arg;
        // Some answers, such as the card's ID or its address, replace the status. The errors are
        // then kept for a later answer that does carry them.
        if (errors != 0 && (resp[0] & errors) == errors) card_errors_ = 0;
        std::memcpy(regs_ + SDHC_RESPONSE, resp, sizeof resp);
        post(SDHC_INT_CMD_COMPLETE);
        // With neither data nor a response expected there is nothing more to report.
        if (!data && !(cmdreg & 0x03)) return;
        if (read_data) {
            // The blocks built above, such as the SCR, have a count of 0 and go out without
            // touching the card.
            if (count) {
                long r = cardslot_card_io(CardKind::Sd, false, block.data(), block.size(), first * kSector);
                // The card was pulled after it answered: the driver has its command complete, but
                // neither data nor an error follows.
                if (r == -ENOMEDIUM) return;
                if (r != long(block.size())) return post(SDHC_INT_DATA_CRC);
                counters_.sectors_read += count;
            }
            if (!adma(&block, true)) return post(SDHC_INT_ADMA);
            post(SDHC_INT_XFER_COMPLETE);
        } else if (write_data) {
            if (!adma(&block, false)) return post(SDHC_INT_ADMA);
            // Blocks of a write-protected group are not written: WP_VIOLATION.
            const int64_t group_sectors = 64 * 1024 / kSector;
            // Any overlap refuses the whole write. Group 2 covers sectors 256 to 383, so eight
            // sectors from 250 on are refused, those before 256 included.
            if (protected_group_ >= 0 && int64_t(first) < (protected_group_ + 1) * group_sectors &&
                int64_t(first + count) > protected_group_ * group_sectors) {
                // The transfer itself ends normally; a driver that does not ask for the status
                // afterwards will not notice that nothing was written.
                card_errors_ |= kWpViolation;
                return post(SDHC_INT_XFER_COMPLETE);
            }
            long r = cardslot_card_io(CardKind::Sd, true, block.data(), block.size(), first * kSector);
            if (r == -ENOMEDIUM) return;
            if (r != long(block.size())) return post(SDHC_INT_DATA_CRC);
            counters_.sectors_written += count;
            post(SDHC_INT_XFER_COMPLETE);
        } else if ((cmdreg & 0x03) == 0x03) {
            post(SDHC_INT_XFER_COMPLETE);  // a busy response ends at once
        }
    }

    int slot_;
    unsigned irq_line_;
    // The machine's own mutex: a transfer holds it through the card's busy time, which passes
    // on the machine's clock (a register read waiting on a host mutex stopped that clock).
    sys::Mutex mutex_;
    // The registers as the driver sees them, little end first, except those that rd works out.
    uint8_t regs_[kHostArea] = {};
    // pending_ means that post() has run since wr last decided about the line.
    bool app_ = false, width4_ = false, pending_ = false, high_speed_ = false;
    bool card_int_ = false;  // an SDIO card interrupt the status enable holds back
    bool eight_lines_ = true;
    uint32_t volt_caps_ = 1u << 24;  // the voltages offered: bit 24 3.3 V, 25 3.0 V, 26 1.8 V
    // Raw arguments of the last range commands, in bytes or sectors as the card counts; used by
    // the erase of either card type.
    uint32_t erase_start_ = 0, erase_end_ = 0;
    int64_t busy_until_ = 0, erase_busy_ms_ = 0, protected_group_ = -1;
    static constexpr uint32_t kWpViolation = 0x04000000u;
    uint32_t card_errors_ = 0;  // found during the last command, for the next one's status
    std::vector<MmcModel> mmc_;
    std::unique_ptr<SdioModel> sdio_;
    // Start address and function of the CMD53 being run, kept from its decoding to its data step.
    uint32_t sdio_first_ = 0, sdio_function_ = 0;
    MmcCounters mmc_counters_{};
    Counters counters_{};
};

// The clock controller page: the controllers' clock gates (on at 0x104, off at 0x108, the
// gates at 0x100), their source fields (set at 0x134, clear at 0x138, the value at 0x130)
// and the busy bits at 0x168, which read 0 unless a test holds them.
class ClockPage : public hw::RegisterModel {
public:
    // The set and clear registers read 0; their effect is seen in the value registers.
    uint32_t read32(uint32_t off) override {
        std::lock_guard<sys::Mutex> guard(mutex_);
        if (off == 0x100) return gates_;
        if (off == 0x130) return sources_;
        if (off == 0x168) return busy_;
        return 0;
    }
    void write32(uint32_t off, uint32_t v) override {
        std::lock_guard<sys::Mutex> guard(mutex_);
        // Set and clear have addresses of their own, so a driver changes its bits without reading
        // the others: gates 0x3, then 0x1 written at 0x108, leaves 0x2.
        if (off == 0x104) gates_ |= v;
        if (off == 0x108) gates_ &= ~v;
        if (off == 0x134) sources_ |= v;
        if (off == 0x138) sources_ &= ~v;
    }
    void reset() {
        std::lock_guard<sys::Mutex> guard(mutex_);
        gates_ = sources_ = busy_ = 0;
    }
    void hold_busy(uint32_t bits) {
        std::lock_guard<sys::Mutex> guard(mutex_);
        // Replaces the former bits and stays until the next call or a reset; 0 lets a waiting
        // driver go on.
        busy_ = bits;
    }
    ClockState state() {
        std::lock_guard<sys::Mutex> guard(mutex_);
        return {gates_, sources_};
    }

private:
    sys::Mutex mutex_;
    uint32_t gates_ = 0, sources_ = 0, busy_ = 0;
};

ClockPage& clock_page() {
    // Made at the first use and not deleted, so the pointer handed to map_registers stays good to
    // the end of the process.
    static auto* page = new ClockPage;
    return *page;
}

Host& host(int slot) {
    static auto* h0 = new Host(0, SDHC_SLOT0_IRQ);
    static auto* h1 = new Host(1, SDHC_SLOT1_IRQ);
    // Any slot but 0 is the fixed slot's host.
    return slot == 0 ? *h0 : *h1;
}

}  // namespace

// Resets both hosts and the clock page and maps them at their physical addresses. It may run again
// for the next case: the same objects are mapped, with a fresh state.
void install() {
    host(0).reset();
    host(1).reset();
    hw::map_registers(SDHC_SLOT0_PHYS, 0x1000, &host(0));
    hw::map_registers(SDHC_SLOT1_PHYS, 0x1000, &host(1));
    clock_page().reset();
    hw::map_registers(kClockPagePhys, 0x1000, &clock_page());
}

void set_erase_busy(int64_t ms) { host(0).set_erase_busy(ms); }
// Slot 1 keeps its own erase time, apart from the SD card's in slot 0.
void set_mmc_erase_busy(int64_t ms) { host(1).set_erase_busy(ms); }
void set_mmc_cards(const std::vector<MmcCard>& cards) { host(1).set_mmc_cards(cards); }
void fail_mmc_reads(uint32_t card, int times) { host(1).fail_mmc_reads(card, times); }
void fail_sdio_transfers(int times) { host(1).fail_sdio_transfers(times); }
void ignore_sdio_selects(int times) { host(1).ignore_sdio_selects(times); }
void set_sdio_card(const SdioCard* card) { host(1).set_sdio_card(card); }
void raise_sdio_interrupt() { host(1).raise_sdio_interrupt(); }
void set_fixed_slot_eight_lines(bool on) { host(1).set_eight_lines(on); }
// Any slot but 1 means slot 0 here.
void set_host_voltages(int slot, uint32_t caps_bits) { host(slot == 1 ? 1 : 0).set_voltages(caps_bits); }
SdioState sdio_state() { return host(1).sdio_state(); }
SdBusState sd_bus_state() { return host(0).sd_bus_state(); }
MmcCounters mmc_counters() { return host(1).mmc_counters(); }
void set_protected_group(int64_t group) { host(0).set_protected_group(group); }

void hold_clock_busy(uint32_t bits) { clock_page().hold_busy(bits); }
ClockState clock_state() { return clock_page().state(); }

Counters counters() { return host(0).counters(); }

}  // namespace sim::sdcard
