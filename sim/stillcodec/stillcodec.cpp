/*
 * Plays the codec's side of still capture: it makes a main and a thumbnail JPEG, places them in
 * the stream buffer in simulated RAM, publishes a record in the info table and raises an interrupt
 * factor. The buffer addresses come from the configuration commands that avcodec has logged, so
 * Encode fails until one has been issued. The release queries read that same log and keep no state
 * of their own.
 */
#include "sim/stillcodec/stillcodec.h"

#include <cstring>
#include <vector>

#include "mpr/codec/codec_device.h"
#include "mpr/codec/codec_still_table.h"
#include "platform/hw/hw.h"
#include "sim/avcodec/avcodec.h"
#include "sim/stillenc/stillenc.h"
#include "platform/sys/sys.h"

namespace sim {

bool StillCodec::Encode(uint32_t captureId, Fault fault) {
    // Factor7 changes just the factor raised at the end; the pictures and the record are written
    // as usual.
    const uint32_t factor = fault == Fault::Factor7 ? codec::STILL_RESIZE_ENCODE_COMPLETE : codec::THM_ENCODE_COMPLETE;
    {
        std::lock_guard<sys::Mutex> g(m_mutex);
        avcodec::StillBufConfigBlock config{};
        uint32_t configs = 0;
        // The last well-formed configuration wins, and the count of them tells whether a new one
        // has come since the previous call.
        for (const AvcodecCommand& c : avcodec_commands()) {
            if (c.request != avcodec::kStillBufConfig || c.block.size() != sizeof config) continue;
            std::memcpy(&config, c.block.data(), sizeof config);
            ++configs;
        }
        // A zero table count must stop here, as the write index is later taken modulo it.
        if (configs == 0 || std::memcmp(config.version, "0200", 4) != 0 || config.infoTableCount == 0) return false;
        if (configs != m_configs) {
            m_configs = configs;
            m_cursor = 0;
        }
        const uint32_t entries = config.infoTableCount;
        if (hw::ram_ptr(config.codecWriteIndexAddr, 4) == nullptr ||
            hw::ram_ptr(config.infoTableAddr, entries * 88) == nullptr ||
            hw::ram_ptr(config.streamAddr, config.streamSize) == nullptr)
            return false;
        std::vector<uint8_t> main = stillenc::encode_plain(320, 240, captureId, 85);
        std::vector<uint8_t> thumb = stillenc::encode_plain(stillenc::kThumbWidth, stillenc::kThumbHeight, captureId, 80);
        // The Exif area: a table of word offsets and sizes (words 5 to 12), zeros elsewhere.
        std::vector<uint8_t> exif(256, 0);
        const uint32_t need = static_cast<uint32_t>(exif.size() + main.size() + thumb.size());
        if (need > config.streamSize) return false;
        // A capture is never split across the buffer's end: with a 100000-byte stream, the cursor
        // at 70000 and 40000 needed, it starts again at 0.
        if (m_cursor + need > config.streamSize) m_cursor = 0;
        uint32_t top = config.streamAddr + m_cursor;
        auto put = [](uint32_t phys, const std::vector<uint8_t>& bytes) {
            std::memcpy(hw::ram_ptr(phys, bytes.size()), bytes.data(), bytes.size());
        };
        StillInfoRecord r{};
        r.header = 0x5354494C;  // "STIL"
        r.captureId = captureId;
        r.exifInfoArea = {top, static_cast<UInt32>(exif.size())};
        r.mainJpegArea = {top + r.exifInfoArea.size, static_cast<UInt32>(main.size())};
        r.mainJpegReservedArea = r.mainJpegArea;
        r.thumbnailJpegArea = {r.mainJpegArea.topAddress + r.mainJpegArea.size, static_cast<UInt32>(thumb.size())};
        r.usedArea = {top, need};
        put(r.exifInfoArea.topAddress, exif);
        put(r.mainJpegArea.topAddress, main);
        put(r.thumbnailJpegArea.topAddress, thumb);
        // The bytes already lie in their proper place; the record alone changes, its thumbnail
        // area now ending one byte past the stream buffer.
        if (fault == Fault::ThumbnailPastBuffer)
            r.thumbnailJpegArea.topAddress = config.streamAddr + config.streamSize - r.thumbnailJpegArea.size + 1;
        m_cursor += need;
        uint32_t w = 0;
        std::memcpy(&w, hw::ram_ptr(config.codecWriteIndexAddr, 4), 4);
        // The index names the newest record, so it advances before the write: with 4 entries, 3
        // goes to 0.
        uint32_t next = (w + 1) % entries;
        std::memcpy(hw::ram_ptr(config.infoTableAddr + next * 88, 88), &r, 88);
        if (fault == Fault::WriteIndexPastTable) next = entries;
        // Stored after the pictures and the record, so a reader that sees the new index finds both
        // complete.
        std::memcpy(hw::ram_ptr(config.codecWriteIndexAddr, 4), &next, 4);
    }
    avcodec_raise(factor);
    return true;
}

uint32_t StillCodec::Releases() const {
    uint32_t n = 0;
    for (const AvcodecCommand& c : avcodec_commands())
        if (c.request == avcodec::kStillBufRelease) ++n;
    return n;
}

// Gives 0 when nothing was released, the same as a release of entry 0; Releases tells the two
// apart.
uint32_t StillCodec::LastReleasedIndex() const {
    uint32_t index = 0;
    for (const AvcodecCommand& c : avcodec_commands()) {
        if (c.request != avcodec::kStillBufRelease || c.block.size() != sizeof(avcodec::StillBufReleaseArg)) continue;
        avcodec::StillBufReleaseArg a{};
        std::memcpy(&a, c.block.data(), sizeof a);
        index = a.readIndex;
    }
    return index;
}

}  // namespace sim
