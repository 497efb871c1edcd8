// The movie encoder's kept units: what the encoder gave for each picture, by everything that
// went into it before, so that a recording whose settings and pictures match one made before
// takes the same units without encoding them again. The encoder is deterministic (one thread,
// the same library): the units it gives after a picture are a function of its settings and of
// every picture up to that one, and of nothing else. So each step's key is a digest of the one
// before and of the new picture (or of the stream's end), and a key met before answers with the
// units it gave then, byte for byte.
//
// Kept in a folder (CAMERA_CODEC_CACHE names it; unset, nothing is kept and nothing looked up),
// one sub-folder for each set of settings, each stream's new steps in a file of its own, under a
// name of its own, so processes that record at the same time share the folder without a lock.
// Each step is written to its file as the encoder gives it, so that a stream the process never
// closes (a camera whose power is cut while it records) keeps every step it was given; a file
// that does not read whole (one still being written, or cut short) is left out from where it
// breaks.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sim {
namespace movie_engine {

// One coded unit as the encoder gave it.
struct CodedUnit {
    std::vector<uint8_t> bytes;
    int flags = 0;
    int pict = 0;
    int64_t pts = 0, dts = 0;
    bool operator==(const CodedUnit& o) const {
        return bytes == o.bytes && flags == o.flags && pict == o.pict && pts == o.pts && dts == o.dts;
    }
};

// A 4:2:0 picture as the encoder takes it: three planes with their strides.
struct PicturePlanes {
    const uint8_t* data[3] = {nullptr, nullptr, nullptr};
    int stride[3] = {0, 0, 0};
    int width = 0, height = 0;
    int64_t pts = 0;
};

// A picture held while its units came from the folder, to be given to the encoder after all
// when a later step is not found there: each plane's rows, a row that repeats the one above it
// kept once (the simulator's test card is a handful of distinct rows).
class HeldPicture {
public:
    explicit HeldPicture(const PicturePlanes& p);
    size_t bytes() const;
    int64_t pts() const { return pts_; }
    // Writes the picture into planes of the same size.
    void fill(uint8_t* const data[3], const int stride[3]) const;
    // Feeds the digest what the picture holds (its size, rows and time).
    void digest_into(class Digester* d) const;

private:
    int width_, height_;
    int64_t pts_;
    std::vector<uint8_t> repeats_[3];  // per row: 1 when it is the row above again
    std::vector<uint8_t> rows_[3];     // the rows that are not, one after the other
};

class EncodeCache {
public:
    EncodeCache() = default;
    EncodeCache(const EncodeCache&) = delete;
    EncodeCache& operator=(const EncodeCache&) = delete;
    ~EncodeCache();

    struct Key {
        uint64_t hi = 0, lo = 0;
        bool operator<(const Key& o) const { return hi != o.hi ? hi < o.hi : lo < o.lo; }
        bool operator==(const Key& o) const { return hi == o.hi && lo == o.lo; }
    };

    // Starts a stream: `folder` the kept units' folder ("" keeps nothing), `settings` every
    // setting of the encoder, the library's identity among them. False: nothing is kept.
    bool open(const std::string& folder, const std::string& settings);
    bool enabled() const { return !folder_.empty(); }
    // The key of the next step: a picture, or the stream's end.
    void step(const HeldPicture& picture);
    void step_end();
    // The units kept for the step's key, or null.
    const std::vector<CodedUnit>* find();
    // The units the encoder gave for the step (a step not found), written to the stream's file.
    void keep(const std::vector<CodedUnit>& units);
    // Ends the stream's file; forgets the stream.
    void close();
    // A stream whose new units come to more than this (in the folder's file) keeps none of
    // them and looks nothing up from there on (enabled() turns false): every start reads the
    // whole folder, and a recording that long (a card recorded full, a detailed scene) is
    // seldom made again whole, the only way its units are taken (a stream that parts from the
    // kept ones is given to the encoder from its first picture).
    static constexpr size_t kMostKeptBytes = size_t{4} << 20;

    // What the stream's steps did: found in the folder, and given to the encoder.
    int found() const { return found_; }
    int encoded() const { return encoded_; }

private:
    void load();
    // Ends the stream's file, removed when `drop`.
    void end_file(bool drop);
    // Keeps nothing of the stream and looks nothing up from here on (its file removed).
    void stop_keeping();

    std::string folder_;   // the settings' own sub-folder; empty: off
    Key key_;
    bool loaded_ = false;
    std::map<Key, std::vector<CodedUnit>> known_;
    int file_ = -1;          // the stream's file of new steps, open from its first
    std::string fileName_;
    size_t freshBytes_ = 0;  // what the stream's new steps take in its file
    int found_ = 0, encoded_ = 0;
};

// A 128-bit digest of bytes (two lanes over 64-bit words); not a cryptographic one: the keys
// are the simulator's own, made from its own pictures.
class Digester {
public:
    explicit Digester(EncodeCache::Key seed = {});
    void add(const void* bytes, size_t size);
    void add_u64(uint64_t v) { add(&v, sizeof v); }
    EncodeCache::Key finish() const;

private:
    void mix(uint64_t word);
    uint64_t a_, b_, count_ = 0;
};

}  // namespace movie_engine
}  // namespace sim
