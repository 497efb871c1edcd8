/*
 * Splits an H.264 byte stream into NAL units, reads just enough of parameter sets and slice
 * headers to recognise pictures, and gives each its picture order count. Parser::feed stores
 * parameter sets by id, and slices look them up there, so both sets must have arrived before the
 * first slice that names them. A new picture or the end of the unit closes the open one through
 * complete, which also joins two fields into one picture. At the end of the stream finish hands on
 * what still waits. Reorder then turns decoding order into output order, by a depth such as
 * reorder_depth gives.
 */
#include "sim/avcodec/avc_parse.h"

#include <algorithm>
#include <cstring>

namespace sim {
namespace avc {

namespace {

// Bits of an RBSP, most significant first; reading past the end fails the reader.
class Bits {
public:
    // Keeps only a pointer into the vector, which must outlive the reader and stay unchanged.
    explicit Bits(const std::vector<uint8_t>& bytes) : data_(bytes.data()), size_(bytes.size()) {}
    bool ok() const { return ok_; }
    // Bits past the end read as 0, so a value counts only once ok() has been checked; callers read
    // several fields and check once.
    uint32_t u(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 1 | bit();
        return v;
    }
    bool flag() { return bit() != 0; }
    // Exp-Golomb code: n zeros, a one, then n more bits. 00101 has two zeros and the tail 01,
    // giving 4 - 1 + 1 = 4. The cap of 31 zeros keeps the result within 32 bits.
    uint32_t ue() {
        int zeros = 0;
        while (ok_ && bit() == 0) {
            if (++zeros > 31) {
                ok_ = false;
                return 0;
            }
        }
        if (zeros == 0) return 0;
        return static_cast<uint32_t>((uint64_t{1} << zeros) - 1 + u(zeros));
    }
    // Signed mapping of the same code: 1, 2, 3, 4 become 1, -1, 2, -2.
    int32_t se() {
        uint32_t k = ue();
        return (k & 1) != 0 ? static_cast<int32_t>((k + 1) / 2) : -static_cast<int32_t>(k / 2);
    }

private:
    uint32_t bit() {
        // A failure is final: the position stays at the end and nothing sets ok_ back to true.
        if (at_ >= size_ * 8) {
            ok_ = false;
            return 0;
        }
        uint32_t b = data_[at_ / 8] >> (7 - at_ % 8) & 1;
        ++at_;
        return b;
    }
    const uint8_t* data_;
    size_t size_, at_ = 0;
    bool ok_ = true;
};

// The NAL unit's payload without its header byte and without emulation-prevention bytes; at
// most `limit` bytes of it.
void unescape(const uint8_t* p, size_t n, size_t limit, std::vector<uint8_t>* out) {
    out->clear();
    int zeros = 0;
    // Starts at 1 to leave out the header byte.
    for (size_t i = 1; i < n && out->size() < limit; ++i) {
        if (zeros >= 2 && p[i] == 3) {
            // The count restarts after a dropped 3, so 00 00 03 00 00 03 loses both of its 3s.
            zeros = 0;
            continue;
        }
        zeros = p[i] == 0 ? zeros + 1 : 0;
        out->push_back(p[i]);
    }
}

// Profiles whose sequence parameter set carries chroma format, bit depths and scaling lists. A
// wrong answer here would shift every field read after them.
bool high_profile(uint32_t profile) {
    switch (profile) {
    case 100: case 110: case 122: case 244: case 44: case 83: case 86: case 118: case 128: case 138: case 139:
    case 134: case 135:
        return true;
    default:
        return false;
    }
}

// The level's picture buffer in macroblocks.
uint32_t max_dpb_mbs(uint32_t level) {
    // The level is stored as ten times its number, so 40 is level 4.0.
    switch (level) {
    case 9: case 10: return 396;
    case 11: return 900;
    case 12: case 13: case 20: return 2376;
    case 21: return 4752;
    case 22: case 30: return 8100;
    case 31: return 18000;
    case 32: return 20480;
    case 40: case 41: return 32768;
    case 42: return 34816;
    case 50: return 110400;
    default: return 184320;
    }
}

void skip_scaling_list(Bits& b, int size) {
    int last = 8, next = 8;
    for (int j = 0; j < size && b.ok(); ++j) {
        // Once next becomes 0 the list has no further deltas and the rest repeats last, so no more
        // bits may be read. A first delta of -8 gives (8 - 8 + 256) % 256 = 0 and ends it at once.
        if (next != 0) next = (last + b.se() + 256) % 256;
        last = next == 0 ? last : next;
    }
}

void skip_hrd(Bits& b) {
    uint32_t count = b.ue();
    if (count > 31) {
        b.u(64 * 64);  // fails the reader
        return;
    }
    b.u(8);
    // The stream holds the count less one, hence the inclusive bound.
    for (uint32_t i = 0; i <= count && b.ok(); ++i) {
        b.ue();
        b.ue();
        b.u(1);
    }
    b.u(20);
}

}  // namespace

// Drops the parameter sets, the order count state and any waiting field without handing them on;
// call finish first if those pictures are wanted.
void Parser::reset() { *this = Parser(); }

// The table entry is written only at the end, so a set that is refused leaves the earlier one with
// its id in force.
bool Parser::parse_sps(const std::vector<uint8_t>& rbsp) {
    Bits b(rbsp);
    const uint32_t profile = b.u(8);
    b.u(8);
    const uint32_t level = b.u(8);
    const uint32_t id = b.ue();
    if (!b.ok() || id >= 32) return false;
    Sps s;
    uint32_t chroma = 1;
    if (high_profile(profile)) {
        chroma = b.ue();
        if (chroma > 3) return false;
        // Slices of such streams carry two extra bits ahead of the frame number, which parse_slice
        // has to skip.
        if (chroma == 3) s.separateColourPlane = b.flag();
        if (b.ue() > 6 || b.ue() > 6) return false;  // bit depths
        b.u(1);
        if (b.flag()) {
            // The first six lists are 4x4 with 16 entries, the others 8x8 with 64; 4:4:4 has
            // twelve lists instead of eight.
            for (int i = 0; i < (chroma != 3 ? 8 : 12) && b.ok(); ++i)
                if (b.flag()) skip_scaling_list(b, i < 6 ? 16 : 64);
        }
    }
    const uint32_t log2MaxFrameNum = b.ue() + 4;
    const uint32_t pocType = b.ue();
    if (log2MaxFrameNum > 16 || pocType > 2) return false;
    s.log2MaxFrameNum = static_cast<int>(log2MaxFrameNum);
    s.pocType = static_cast<int>(pocType);
    if (pocType == 0) {
        const uint32_t lsb = b.ue() + 4;
        if (lsb > 16) return false;
        s.log2MaxPocLsb = static_cast<int>(lsb);
    } else if (pocType == 1) {
        s.deltaPocAlwaysZero = b.flag();
        s.offsetForNonRef = b.se();
        s.offsetTopToBottom = b.se();
        const uint32_t cycle = b.ue();
        if (cycle > 255) return false;
        for (uint32_t i = 0; i < cycle && b.ok(); ++i) s.offsetForRefFrame.push_back(b.se());
    }
    b.ue();  // reference frames
    b.u(1);
    const uint32_t widthMbs = b.ue() + 1, heightUnits = b.ue() + 1;
    s.frameMbsOnly = b.flag();
    if (!s.frameMbsOnly) b.u(1);
    b.u(1);
    uint32_t crop[4] = {0, 0, 0, 0};
    if (b.flag())
        for (uint32_t& c : crop) c = b.ue();
    // These bounds also keep the macroblock product below from overflowing, and neither factor can
    // be zero when it divides.
    if (!b.ok() || widthMbs > 1024 || heightUnits > 1024) return false;
    // Without frame-only coding the height counts pairs of macroblock rows: 34 units are 68 rows,
    // or 1088 lines.
    const uint32_t heightMbs = heightUnits * (s.frameMbsOnly ? 1 : 2);
    const uint32_t cropX = chroma == 1 || chroma == 2 ? 2 : 1;
    // Cropping is counted in chroma units, doubled again for field coding. A 4:2:0 frame of 1088
    // lines with a bottom crop of 4 gives 1088 - 2 * 4 = 1080.
    const uint32_t cropY = (chroma == 1 ? 2 : 1) * (s.frameMbsOnly ? 1 : 2);
    const int64_t width = int64_t{widthMbs} * 16 - int64_t{cropX} * (crop[0] + crop[1]);
    const int64_t height = int64_t{heightMbs} * 16 - int64_t{cropY} * (crop[2] + crop[3]);
    if (width <= 0 || height <= 0) return false;
    s.width = static_cast<int>(width);
    s.height = static_cast<int>(height);
    // At level 4.0 a picture of 120 x 68 macroblocks gives 32768 / 8160 = 4 frames.
    s.dpbFrames = static_cast<int>(std::min<uint32_t>(max_dpb_mbs(level) / (widthMbs * heightMbs), 16));
    if (b.flag()) {  // VUI
        // Only the value 255 is followed by an explicit aspect ratio of two 16-bit numbers.
        if (b.flag() && b.u(8) == 255) b.u(32);
        if (b.flag()) b.u(1);
        if (b.flag()) {
            b.u(4);
            if (b.flag()) b.u(24);
        }
        if (b.flag()) {
            b.ue();
            b.ue();
        }
        if (b.flag()) {
            b.u(32);
            b.u(32);
            b.u(1);
        }
        const bool nal = b.flag();
        if (nal) skip_hrd(b);
        const bool vcl = b.flag();
        if (vcl) skip_hrd(b);
        if (nal || vcl) b.u(1);
        b.u(1);
        if (b.flag()) {
            b.u(1);
            for (int i = 0; i < 4; ++i) b.ue();
            const uint32_t reorder = b.ue();
            b.ue();
            if (b.ok() && reorder <= 16) s.reorder = static_cast<int>(reorder);
        }
        // A VUI cut short leaves what was read before it.
        if (!b.ok()) s.reorder = -1;
    }
    // The reader is not checked again here: the set stays usable even when its VUI is cut short.
    s.valid = true;
    sps_[id] = s;
    return true;
}

bool Parser::parse_pps(const std::vector<uint8_t>& rbsp) {
    Bits b(rbsp);
    const uint32_t id = b.ue(), sps = b.ue();
    b.u(1);
    const bool bottom = b.flag();
    if (!b.ok() || id >= 256 || sps >= 32) return false;
    // Whether the sequence set exists is left to parse_slice, so the two sets may arrive in either
    // order.
    pps_[id] = Pps{true, static_cast<int>(sps), bottom};
    return true;
}

bool Parser::parse_slice(const std::vector<uint8_t>& rbsp, int nalType, int refIdc, uint64_t serial,
                         std::vector<Picture>* done) {
    Bits b(rbsp);
    const uint32_t firstMb = b.ue();
    const uint32_t sliceType = b.ue();
    const uint32_t ppsId = b.ue();
    if (!b.ok() || sliceType > 9 || ppsId >= 256 || !pps_[ppsId].valid) return false;
    const Pps& pps = pps_[ppsId];
    const Sps& sps = sps_[pps.sps];
    if (!sps.valid) return false;
    // Types 5 to 9 repeat 0 to 4, so 7 counts as 2 (I); 4 is SI.
    const bool intra = sliceType % 5 == 2 || sliceType % 5 == 4;
    // A slice starting at macroblock 0 marks a new picture. A later slice with no picture open
    // starts one too, so a picture whose first slice is missing is still reported.
    if (firstMb != 0 && open_) {
        current_.intra = current_.intra && intra;
        return true;  // a further slice of the picture
    }
    // Has to run before current_ and the field state are overwritten below.
    if (open_) complete(done);
    activeSps_ = pps.sps;
    unitIdr_ = unitIdr_ || nalType == 5;
    unitIntra_ = unitIntra_ || intra;
    if (sps.separateColourPlane) b.u(2);
    const int frameNum = static_cast<int>(b.u(sps.log2MaxFrameNum));
    bool field = false, bottom = false;
    if (!sps.frameMbsOnly) {
        field = b.flag();
        if (field) bottom = b.flag();
    }
    const bool idr = nalType == 5;
    if (idr) b.ue();
    int64_t lsb = 0;
    int32_t deltaBottom = 0, delta0 = 0, delta1 = 0;
    if (sps.pocType == 0) {
        lsb = b.u(sps.log2MaxPocLsb);
        if (pps.bottomFieldPocPresent && !field) deltaBottom = b.se();
    } else if (sps.pocType == 1 && !sps.deltaPocAlwaysZero) {
        delta0 = b.se();
        if (pps.bottomFieldPocPresent && !field) delta1 = b.se();
    }
    // The order count state changes only after this check, so a header cut short does not disturb
    // later pictures.
    if (!b.ok()) return false;

    // Picture order count as the standard derives it (memory-management resets aside).
    int64_t top = 0, bot = 0;
    const int64_t maxFrameNum = int64_t{1} << sps.log2MaxFrameNum;
    int64_t frameNumOffset = 0;
    if (sps.pocType != 0 && !idr) {
        // A frame number smaller than the last one has wrapped: with a maximum of 16, going from
        // 15 to 0 adds 16 to the offset.
        frameNumOffset = prevFrameNum_ > frameNum ? prevFrameNumOffset_ + maxFrameNum : prevFrameNumOffset_;
    }
    if (sps.pocType == 0) {
        if (idr) prevPocMsb_ = prevPocLsb_ = 0;
        const int64_t maxLsb = int64_t{1} << sps.log2MaxPocLsb;
        int64_t msb = prevPocMsb_;
        // The low part wraps likewise. With maxLsb 16, going from 14 to 2 is a drop of 12, at
        // least half the range, so msb rises by 16 and the count is 18 rather than 2.
        if (lsb < prevPocLsb_ && prevPocLsb_ - lsb >= maxLsb / 2) msb = prevPocMsb_ + maxLsb;
        else if (lsb > prevPocLsb_ && lsb - prevPocLsb_ > maxLsb / 2) msb = prevPocMsb_ - maxLsb;
        top = msb + lsb;
        bot = field ? top : top + deltaBottom;
        // Only reference pictures move the base, since others may be dropped without upsetting the
        // count.
        if (refIdc != 0) {
            prevPocMsb_ = msb;
            prevPocLsb_ = lsb;
        }
    } else if (sps.pocType == 1) {
        const int64_t cycle = static_cast<int64_t>(sps.offsetForRefFrame.size());
        // An empty cycle forces abs to 0, which also keeps the division below from dividing by
        // zero.
        int64_t abs = cycle != 0 ? frameNumOffset + frameNum : 0;
        if (refIdc == 0 && abs > 0) --abs;
        int64_t expected = 0;
        if (abs > 0) {
            int64_t perCycle = 0;
            for (int32_t o : sps.offsetForRefFrame) perCycle += o;
            // Whole cycles first, then the started one: offsets 2 and 4 with abs 3 give 2 / 2 * 6
            // = 6, plus 2, so 8.
            expected = (abs - 1) / cycle * perCycle;
            for (int64_t i = 0; i <= (abs - 1) % cycle; ++i) expected += sps.offsetForRefFrame[static_cast<size_t>(i)];
        }
        if (refIdc == 0) expected += sps.offsetForNonRef;
        top = expected + delta0;
        bot = field ? expected + sps.offsetTopToBottom + delta0 : top + sps.offsetTopToBottom + delta1;
    } else {
        // Output follows decoding order: reference frame 2 gets 4, a non-reference frame 3 gets 5,
        // and reference frame 3 gets 6.
        top = bot = idr ? 0 : 2 * (frameNumOffset + frameNum) - (refIdc == 0 ? 1 : 0);
    }
    prevFrameNumOffset_ = frameNumOffset;
    prevFrameNum_ = frameNum;

    open_ = true;
    current_ = Picture{serial, !field ? std::min(top, bot) : bottom ? bot : top, idr, intra, sps.width, sps.height};
    currentField_ = field;
    currentBottom_ = bottom;
    currentFrameNum_ = frameNum;
    return true;
}

void Parser::complete(std::vector<Picture>* done) {
    if (!open_) return;
    open_ = false;
    // Two fields form one picture only with opposite parity and the same frame number. The pair
    // keeps the serial of its first field.
    if (currentField_ && fieldWaiting_ && waitingBottom_ != currentBottom_ && waitingFrameNum_ == currentFrameNum_) {
        Picture pair = waiting_;
        pair.poc = std::min(waiting_.poc, current_.poc);
        pair.idr = waiting_.idr || current_.idr;
        pair.intra = waiting_.intra && current_.intra;
        fieldWaiting_ = false;
        done->push_back(pair);
        return;
    }
    // A field that found no partner goes out alone, ahead of the current picture, to keep decoding
    // order.
    if (fieldWaiting_) {
        done->push_back(waiting_);
        fieldWaiting_ = false;
    }
    if (currentField_) {
        fieldWaiting_ = true;
        waiting_ = current_;
        waitingBottom_ = currentBottom_;
        waitingFrameNum_ = currentFrameNum_;
        return;
    }
    done->push_back(current_);
}

// Each call must hold whole pictures or whole fields, since the open picture is closed at the end.
// A false result means some NAL unit was refused; the others are still read and their pictures
// appended.
bool Parser::feed(const uint8_t* data, size_t size, uint64_t serial, std::vector<Picture>* done) {
    bool good = true;
    unitIdr_ = unitIntra_ = false;
    std::vector<uint8_t> rbsp;
    // NAL units between start codes (00 00 01; a zero before one belongs to the next).
    auto start_at = [&](size_t from) -> size_t {
        for (size_t at = from; at + 3 <= size;) {
            // Searches for the third byte of a start code, so i is at least 2 and both bytes
            // before it can be read.
            const void* one = std::memchr(data + at + 2, 1, size - at - 2);
            if (one == nullptr) return size;
            const size_t i = static_cast<size_t>(static_cast<const uint8_t*>(one) - data);
            if (data[i - 1] == 0 && data[i - 2] == 0) return i - 2;
            at = i - 1;
        }
        return size;
    };
    size_t at = start_at(0);
    while (at < size) {
        const size_t begin = at + 3;
        size_t end = start_at(begin);
        const size_t next = end;
        while (end > begin && data[end - 1] == 0) --end;
        // Trailing zeros are already trimmed, among them the extra one of a four-byte start code;
        // a unit left empty is skipped.
        if (end > begin) {
            const uint8_t* nal = data + begin;
            const size_t n = end - begin;
            const int type = nal[0] & 0x1F, refIdc = nal[0] >> 5 & 3;
            if ((nal[0] & 0x80) != 0) {
                good = false;
            } else if (type == 7 || type == 8) {
                unescape(nal, n, n, &rbsp);
                if (!(type == 7 ? parse_sps(rbsp) : parse_pps(rbsp))) good = false;
            } else if (type == 1 || type == 5 || type == 2) {
                // Only the front of a slice header is needed, so the picture data is not copied.
                unescape(nal, n, 48, &rbsp);
                if (!parse_slice(rbsp, type, refIdc, serial, done)) good = false;
            }
        }
        at = next;
    }
    // The unit ends its picture (a first field waits for its second).
    complete(done);
    return good;
}

void Parser::finish(std::vector<Picture>* done) {
    complete(done);
    // Comes after complete, which may have just paired the waiting field or set a new one.
    if (fieldWaiting_) done->push_back(waiting_);
    fieldWaiting_ = false;
}

int Parser::reorder_depth() const {
    if (activeSps_ < 0 || !sps_[activeSps_].valid) return 0;
    const Sps& s = sps_[activeSps_];
    if (s.reorder >= 0) return s.reorder;
    // With no depth stated, type 2 needs no delay, while the other types assume the whole picture
    // buffer, the longest delay.
    return s.pocType == 2 ? 0 : s.dpbFrames;
}

size_t Reorder::take_index() const {
    size_t best = 0;
    // Stops at the next IDR picture, where counts start again: with 8, 6 and an IDR of 0 held, 6
    // goes first. The list must not be empty.
    for (size_t i = 1; i < held_.size() && !held_[i].idr; ++i)
        if (held_[i].poc < held_[best].poc) best = i;
    return best;
}

void Reorder::push(const Picture& p, std::vector<Picture>* out) {
    held_.push_back(p);
    // With a depth of 2, counts 0, 4, 2 release 0 on the third push; a depth of 0 passes each
    // picture straight through.
    while (held_.size() > static_cast<size_t>(depth_)) {
        const size_t i = take_index();
        out->push_back(held_[i]);
        held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Needed at the end of the stream, as push keeps back up to depth_ pictures.
void Reorder::flush(std::vector<Picture>* out) {
    while (!held_.empty()) {
        const size_t i = take_index();
        out->push_back(held_[i]);
        held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace avc
}  // namespace sim
