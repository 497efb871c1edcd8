// What the simulated movie decoder learns of an H.264 byte stream without decoding it: the
// pictures of each unit (access-unit borders, IDR or not, slice type, picture order count,
// the size the sequence parameters give) and the order in which a decoder with the stream's
// reorder depth hands them out. The decoder shows pictures in that order whether it decodes
// them or not, so that what the host sees does not hang on decoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace sim {
namespace avc {

struct Picture {
    uint64_t serial = 0;   // the unit it came in, counted from the decoder's start
    int64_t poc = 0;       // picture order count (of a field pair: the lower)
    bool idr = false;      // an IDR picture: none before it is shown after it
    bool intra = false;    // every slice an I slice
    int width = 0, height = 0;
};

// The parameter sets and the picture order state of one stream.
class Parser {
public:
    // One unit of byte-stream NAL units (start codes). The pictures it completes are appended
    // to `done`; a first field waits for its second. False when a NAL unit cannot be read (a
    // parameter set, or a slice header naming one not seen): the hardware's decode error.
    bool feed(const uint8_t* data, size_t size, uint64_t serial, std::vector<Picture>* done);
    // The end of the stream: a lone first field is a picture of its own.
    void finish(std::vector<Picture>* done);
    // How many pictures a decoder holds back for reordering, from the active sequence
    // parameters: their stated reorder depth, else none without reordering (order type 2),
    // else what the level's picture buffer holds.
    int reorder_depth() const;
    void reset();
    // Of the last unit fed: an IDR slice in it; a picture of I slices only begun in it.
    bool unit_idr() const { return unitIdr_; }
    bool unit_intra() const { return unitIntra_; }

private:
    struct Sps {
        bool valid = false;
        int log2MaxFrameNum = 4, pocType = 0, log2MaxPocLsb = 4;
        bool deltaPocAlwaysZero = false, frameMbsOnly = true, separateColourPlane = false;
        int32_t offsetForNonRef = 0, offsetTopToBottom = 0;
        std::vector<int32_t> offsetForRefFrame;
        int width = 0, height = 0;
        int reorder = -1;  // the stated reorder depth, -1 when not stated
        int dpbFrames = 16;
    };
    struct Pps {
        bool valid = false;
        int sps = 0;
        bool bottomFieldPocPresent = false;
    };
    bool parse_sps(const std::vector<uint8_t>& rbsp);
    bool parse_pps(const std::vector<uint8_t>& rbsp);
    bool parse_slice(const std::vector<uint8_t>& rbsp, int nalType, int refIdc, uint64_t serial,
                     std::vector<Picture>* done);
    void complete(std::vector<Picture>* done);

    Sps sps_[32];
    Pps pps_[256];
    int activeSps_ = -1;
    bool unitIdr_ = false, unitIntra_ = false;
    // Picture order state of the previous (reference) picture.
    int64_t prevPocMsb_ = 0, prevPocLsb_ = 0, prevFrameNumOffset_ = 0;
    int prevFrameNum_ = 0;
    // The picture being gathered.
    bool open_ = false;
    Picture current_{};
    bool currentField_ = false, currentBottom_ = false;
    int currentFrameNum_ = 0;
    // A first field waiting for its second.
    bool fieldWaiting_ = false;
    Picture waiting_{};
    bool waitingBottom_ = false;
    int waitingFrameNum_ = 0;
};

// The output order: pictures held until more than `depth` wait, then the one of lowest order
// count before the next IDR picture goes out; at the end all of them in that order.
class Reorder {
public:
    void set_depth(int depth) { depth_ = depth < 0 ? 0 : depth; }
    void push(const Picture& p, std::vector<Picture>* out);
    void flush(std::vector<Picture>* out);
    void clear() { held_.clear(); }

private:
    size_t take_index() const;
    std::deque<Picture> held_;
    int depth_ = 0;
};

}  // namespace avc
}  // namespace sim
