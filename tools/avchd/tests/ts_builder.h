// Source packets built one by one for the cases of the demultiplexers and readers: a 4-byte
// header of zeros, then the transport packet.
#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "mpr/utils/mpr_types.h"

namespace avchd_ts {

using Bytes = std::vector<UInt8>;

struct TsBuilder {
    Bytes bytes;
    UInt8 cc[0x2000] = {};
    // payload of at most 184 bytes; a shorter one is led by stuffing. adaptation >= 0 forces
    // that adaptation_field_length byte (the payload then follows it, cut to the packet).
    void Packet(UInt32 pid, bool start, const Bytes& payload, int adaptation = -1) {
        Bytes p(192, 0xFF);
        std::fill(p.begin(), p.begin() + 4, 0);
        p[4] = 0x47;
        p[5] = static_cast<UInt8>((start ? 0x40 : 0) | (pid >> 8));
        p[6] = static_cast<UInt8>(pid);
        const size_t n = payload.size();
        size_t at = 8;
        if (adaptation >= 0 || n < 184) {
            const size_t length = adaptation >= 0 ? static_cast<size_t>(adaptation) : 183 - n;
            p[7] = static_cast<UInt8>(0x30 | (cc[pid] & 0x0F));
            p[8] = static_cast<UInt8>(length);
            if (length > 0) p[9] = 0x00;
            at = 9 + length;
        } else {
            p[7] = static_cast<UInt8>(0x10 | (cc[pid] & 0x0F));
        }
        for (size_t i = 0; i < n && at + i < 192; ++i) p[at + i] = payload[i];
        ++cc[pid];
        bytes.insert(bytes.end(), p.begin(), p.end());
    }
    static void Time(Bytes* b, UInt8 prefix, UInt64 t) {
        b->push_back(static_cast<UInt8>((prefix << 4) | (((t >> 30) & 7) << 1) | 1));
        b->push_back(static_cast<UInt8>(t >> 22));
        b->push_back(static_cast<UInt8>((((t >> 15) & 0x7F) << 1) | 1));
        b->push_back(static_cast<UInt8>(t >> 7));
        b->push_back(static_cast<UInt8>(((t & 0x7F) << 1) | 1));
    }
    static Bytes PesHeader(UInt8 streamId, UInt64 pts, std::optional<UInt64> dts, size_t dataBytes) {
        Bytes h = {0, 0, 1, streamId, 0, 0, 0x80, static_cast<UInt8>(dts ? 0xC0 : 0x80),
                   static_cast<UInt8>(dts ? 10 : 5)};
        Time(&h, dts ? 3 : 2, pts);
        if (dts) Time(&h, 1, *dts);
        const size_t length = h.size() - 6 + dataBytes;
        if (length < 0x10000) {
            h[4] = static_cast<UInt8>(length >> 8);
            h[5] = static_cast<UInt8>(length);
        }
        return h;
    }
    // A PES packet over as many packets as it takes; the first holds the header.
    void Pes(UInt32 pid, UInt8 streamId, UInt64 pts, std::optional<UInt64> dts, const Bytes& data) {
        Bytes all = PesHeader(streamId, pts, dts, data.size());
        all.insert(all.end(), data.begin(), data.end());
        for (size_t at = 0; at < all.size(); at += 184) {
            const size_t n = std::min<size_t>(184, all.size() - at);
            Packet(pid, at == 0, Bytes(all.begin() + static_cast<long>(at), all.begin() + static_cast<long>(at + n)));
        }
    }
    UInt32 Spn() const { return static_cast<UInt32>(bytes.size() / 192); }
};

}  // namespace avchd_ts
