// The simulated codec's still encoder for the still graph of movie recording. After the
// still-buffer configuration it answers an encode by laying a still out in the still
// buffer (Exif table, main picture and thumbnail as JPEG from sim/stillenc), writing its
// 88-byte record into the next slot of the still-information table, advancing its write
// index and reporting completion factor 8 through the driver. Faults can be asked for: an
// area outside the buffer, a write index past the table, or factor 7 instead of 8.
#pragma once

#include <cstdint>
#include <mutex>

#include "mpr/filter/still/still_codec_drv.h"

namespace sim {

class StillCodec : public StillCodecDevice {
public:
    enum class Fault { None, ThumbnailPastBuffer, WriteIndexPastTable, Factor7 };

    StillCodec();
    ~StillCodec() override;
    UInt32 StillBufConfig(const UInt8 block[52], UInt8 kind) override;
    UInt32 StillBufRelease(const UInt8 record[12]) override;

    // Encodes one still (capture id given) and completes it on the calling thread;
    // false when the buffer is not configured or the still does not fit.
    bool Encode(uint32_t captureId, Fault fault = Fault::None);
    uint32_t Releases() const;
    uint32_t LastReleasedIndex() const;

private:
    mutable std::mutex m_mutex;
    bool mb_configured = false;
    uint32_t m_bufferPhys = 0;
    uint32_t m_bufferSize = 0;
    uint32_t m_tablePhys = 0;
    uint32_t m_entries = 0;
    uint32_t m_writeIndexPhys = 0;
    uint32_t m_readIndexPhys = 0;
    uint32_t m_cursor = 0;  // next free byte of the buffer, from its start
    uint32_t m_releases = 0;
    uint32_t m_lastReleased = 0;
};

}  // namespace sim
