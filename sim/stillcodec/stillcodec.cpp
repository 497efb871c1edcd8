#include "sim/stillcodec/stillcodec.h"

#include <cstring>
#include <vector>

#include "mpr/filter/still/still_encoder_if.h"
#include "platform/hw/hw.h"
#include "sim/stillenc/stillenc.h"

namespace sim {

namespace {

uint32_t sc_get32(const UInt8* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

StillCodec::StillCodec() { StillCodecDrv::SetDevice(this); }

StillCodec::~StillCodec() { StillCodecDrv::SetDevice(nullptr); }

UInt32 StillCodec::StillBufConfig(const UInt8 block[52], UInt8) {
    std::lock_guard<std::mutex> g(m_mutex);
    if (std::memcmp(block, "0200", 4) != 0) return 1;
    m_bufferPhys = sc_get32(block + 8);
    m_bufferSize = sc_get32(block + 12);
    m_tablePhys = sc_get32(block + 24);
    m_entries = sc_get32(block + 28);
    m_writeIndexPhys = sc_get32(block + 40);
    m_readIndexPhys = sc_get32(block + 44);
    void* w = hw::ram_ptr(m_writeIndexPhys, 4);
    if (m_entries == 0 || w == nullptr || hw::ram_ptr(m_tablePhys, m_entries * 88) == nullptr ||
        hw::ram_ptr(m_bufferPhys, m_bufferSize) == nullptr)
        return 1;
    uint32_t last = m_entries - 1;  // nothing written yet
    std::memcpy(w, &last, 4);
    m_cursor = 0;
    mb_configured = true;
    return 0;
}

UInt32 StillCodec::StillBufRelease(const UInt8 record[12]) {
    std::lock_guard<std::mutex> g(m_mutex);
    if (!mb_configured) return 1;
    ++m_releases;
    m_lastReleased = sc_get32(record + 4);
    return 0;
}

bool StillCodec::Encode(uint32_t captureId, Fault fault) {
    UInt32 factor = fault == Fault::Factor7 ? 7 : 8;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        if (!mb_configured) return false;
        std::vector<uint8_t> main = stillenc::encode_plain(320, 240, captureId, 85);
        std::vector<uint8_t> thumb = stillenc::encode_plain(stillenc::kThumbWidth, stillenc::kThumbHeight, captureId, 80);
        // The Exif area: a table of word offsets and sizes (words 5 to 12), zeros elsewhere.
        std::vector<uint8_t> exif(256, 0);
        const uint32_t need = static_cast<uint32_t>(exif.size() + main.size() + thumb.size());
        if (need > m_bufferSize) return false;
        if (m_cursor + need > m_bufferSize) m_cursor = 0;
        uint32_t top = m_bufferPhys + m_cursor;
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
        if (fault == Fault::ThumbnailPastBuffer)
            r.thumbnailJpegArea.topAddress = m_bufferPhys + m_bufferSize - r.thumbnailJpegArea.size + 1;
        m_cursor += need;
        uint32_t w = 0;
        std::memcpy(&w, hw::ram_ptr(m_writeIndexPhys, 4), 4);
        uint32_t next = (w + 1) % m_entries;
        std::memcpy(hw::ram_ptr(m_tablePhys + next * 88, 88), &r, 88);
        if (fault == Fault::WriteIndexPastTable) next = m_entries;
        std::memcpy(hw::ram_ptr(m_writeIndexPhys, 4), &next, 4);
    }
    StillCodecDrv::Complete(factor);
    return true;
}

uint32_t StillCodec::Releases() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_releases;
}

uint32_t StillCodec::LastReleasedIndex() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_lastReleased;
}

}  // namespace sim
