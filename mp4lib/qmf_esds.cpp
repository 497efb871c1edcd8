// The ES_Descriptor of ISO/IEC 14496-1 carried in an 'esds' box: parser and builder.
#include <cstring>

#include "mp4lib/qmf.h"

namespace {

// An ES descriptor (3) holds a decoder config (4) and an SL config (6), and the decoder config may
// hold the decoder specific info (5). Other tags met while parsing are stepped over by their
// length.
constexpr UInt8 kTagEs = 3;
constexpr UInt8 kTagDecoderConfig = 4;
constexpr UInt8 kTagDecoderSpecificInfo = 5;
constexpr UInt8 kTagSlConfig = 6;

// Reads bits most significant first from a byte range.
class BitReader {
public:
    BitReader(const UInt8* bytes, UInt32 length) : mp_bytes(bytes), m_bits(UInt64{length} * 8) {}
    // The caller makes sure that the bits exist, as the parsers below do by testing the size
    // before they make a reader. The result holds at most 64 bits.
    UInt64 Take(UInt32 count) {
        UInt64 value = 0;
        for (UInt32 i = 0; i < count; ++i) {
            // The position splits into a byte index and a place in that byte. At position 10 the
            // byte is 10 >> 3 = 1 and the shift is 7 - 2 = 5, the third bit from the top.
            UInt32 bit = (mp_bytes[m_at >> 3] >> (7 - (m_at & 7))) & 1;
            value = (value << 1) | bit;
            ++m_at;
        }
        return value;
    }
    UInt64 BitsLeft() const { return m_bits - m_at; }
    UInt32 BytesUsed() const { return static_cast<UInt32>((m_at + 7) / 8); }

private:
    const UInt8* mp_bytes;
    UInt64 m_bits;
    UInt64 m_at = 0;
};

// A growable buffer written bit by bit, most significant first.
class BitWriter {
public:
    ~BitWriter() { qmf_port_Free(mp_bytes); }
    // Writes the low `count` bits of the value and drops higher ones: a stream type of 0x41 put in
    // 6 bits is written as 1.
    bool Put(UInt64 value, UInt32 count) {
        for (UInt32 i = count; i-- > 0;) {
            if (!Room(1)) return false;
            // A byte is cleared when its first bit arrives. Later bits can then be ORed in, and
            // the rest of a byte left half written is already the zero padding that PutBytes
            // counts on.
            if (m_bitInByte == 0) mp_bytes[m_length++] = 0;
            UInt32 bit = static_cast<UInt32>((value >> i) & 1);
            mp_bytes[m_length - 1] = static_cast<UInt8>(mp_bytes[m_length - 1] | (bit << (7 - m_bitInByte)));
            m_bitInByte = (m_bitInByte + 1) & 7;
        }
        return true;
    }
    bool PutBytes(const UInt8* bytes, UInt32 count) {
        m_bitInByte = 0;  // pad the current byte with zero bits
        if (!Room(count)) return false;
        // With a count of 0 the source may be null, which memcpy does not permit even for zero
        // bytes.
        if (count > 0) std::memcpy(mp_bytes + m_length, bytes, count);
        m_length += count;
        return true;
    }
    // The caller takes over the buffer and frees it with qmf_port_Free. Clearing the pointer keeps
    // the destructor from freeing it a second time; Length() keeps its value.
    UInt8* Release() {
        UInt8* bytes = mp_bytes;
        mp_bytes = nullptr;
        return bytes;
    }
    UInt32 Length() const { return m_length; }
    const UInt8* Bytes() const { return mp_bytes; }

private:
    // Keeps four bytes to spare beyond the request. With 61 of 64 bytes used, a request for one
    // byte needs 5 but finds 3, so a buffer of 61 + 1 + 4 = 66 is made. A pointer taken from
    // Bytes() may therefore dangle after the next write.
    bool Room(UInt32 count) {
        if (mp_bytes != nullptr && m_capacity - m_length >= count + 4) return true;
        UInt32 capacity = mp_bytes == nullptr ? 64 : m_length + count + 4;
        if (capacity < m_length + count + 4) capacity = m_length + count + 4;
        auto* grown = static_cast<UInt8*>(qmf_port_Calloc(capacity));
        // The old buffer is still in place here, so after a failure the writer still owns it and
        // its destructor frees it.
        if (grown == nullptr) return false;
        if (m_length > 0) std::memcpy(grown, mp_bytes, m_length);
        qmf_port_Free(mp_bytes);
        mp_bytes = grown;
        m_capacity = capacity;
        return true;
    }
    UInt8* mp_bytes = nullptr;
    UInt32 m_length = 0;
    UInt32 m_capacity = 0;
    UInt32 m_bitInByte = 0;
};

// Encodes a body length into the fewest 7-bit groups: 0 or QMF_ERCD_FORMAT.
UInt32 encode_header(UInt8 tag, UInt32 bodyLength, UInt8* header, UInt32* headerLength) {
    // A length of 200 needs two groups, since 200 >> 7 is 1, and becomes 0x81 0x48. Four groups
    // hold up to 0x0FFFFFFF; the loop stops at five because a shift by 35 would be undefined on a
    // 32-bit value.
    UInt32 groups = 1;
    while (groups < 5 && (bodyLength >> (7 * groups)) != 0) ++groups;
    if (groups > 4) return QMF_ERCD_FORMAT;
    header[0] = tag;
    for (UInt32 g = 0; g < groups; ++g) {
        UInt8 bits = static_cast<UInt8>((bodyLength >> (7 * (groups - 1 - g))) & 0x7F);
        // The top bit says that another group follows, so it is set on each group but the last.
        // qmf_ReadDescriptorHeader ends its loop on the first byte without it.
        header[1 + g] = static_cast<UInt8>(g + 1 < groups ? bits | 0x80 : bits);
    }
    *headerLength = 1 + groups;
    return 0;
}

// Appends a finished descriptor (header and body) to a parent's bit buffer.
bool append_descriptor(BitWriter* parent, UInt8 tag, const BitWriter& body, UInt32* result) {
    // One tag byte and at most four length bytes, the limit that encode_header keeps.
    UInt8 header[5];
    UInt32 headerLength = 0;
    *result = encode_header(tag, body.Length(), header, &headerLength);
    if (*result != 0) return false;
    // The length stands before the body, so the child must be finished before it is appended.
    // PutBytes aligns the parent to a whole byte first.
    if (!parent->PutBytes(header, headerLength) || !parent->PutBytes(body.Bytes(), body.Length())) {
        *result = QMF_ERCD_MALLOC;
        return false;
    }
    return true;
}

// The copy belongs to the caller and is freed with qmf_port_Free. The callers take null as a
// failed allocation.
UInt8* copy_bytes(const UInt8* bytes, UInt32 length) {
    auto* copy = static_cast<UInt8*>(qmf_port_Malloc(length));
    if (copy != nullptr && length > 0) std::memcpy(copy, bytes, length);
    return copy;
}

UInt32 parse_decoder_config(const UInt8* body, UInt32 size, qmf_EsDescriptor* es) {
    // The fixed part is 8 + 6 + 1 + 1 + 24 + 32 + 32 = 104 bits, or 13 bytes.
    if (size < 13) return QMF_ERCD_FORMAT;
    es->m_decoderConfigPresent = 1;
    BitReader bits(body, 13);
    es->m_objectTypeIndication = static_cast<UInt8>(bits.Take(8));
    es->m_streamType = static_cast<UInt8>(bits.Take(6));
    es->m_upStream = static_cast<UInt8>(bits.Take(1));
    bits.Take(1);
    es->m_bufferSizeDB = static_cast<UInt32>(bits.Take(24));
    es->m_maxBitrate = static_cast<UInt32>(bits.Take(32));
    es->m_avgBitrate = static_cast<UInt32>(bits.Take(32));
    UInt32 at = 13;
    while (size - at >= 2) {
        UInt8 tag;
        UInt32 bodySize, headerLength;
        if (qmf_ReadDescriptorHeader(body + at, size - at, &tag, &bodySize, &headerLength) != 0) return QMF_ERCD_FORMAT;
        // The header reader never reports a header longer than the bytes it was given, so this
        // subtraction cannot wrap.
        if (bodySize > size - at - headerLength) return QMF_ERCD_FORMAT;
        // The first decoder specific info wins; later ones are stepped over, so the buffer already
        // held is not lost.
        if (tag == kTagDecoderSpecificInfo && es->mp_dsi == nullptr) {
            es->mp_dsi = copy_bytes(body + at + headerLength, bodySize);
            if (es->mp_dsi == nullptr) return QMF_ERCD_MALLOC;
            es->m_dsiLength = bodySize;
        }
        at += headerLength + bodySize;
    }
    // The loop leaves 0 or 1 byte, and a single byte is too short for a descriptor header.
    return size - at == 1 ? QMF_ERCD_FORMAT : 0;
}

// Each optional part moves `at` on by its own size, and the body must end exactly where the last
// part does: too few bytes and bytes left over are both refused.
UInt32 parse_sl_config(const UInt8* body, UInt32 size, qmf_EsDescriptor* es) {
    if (size < 1) return QMF_ERCD_FORMAT;
    es->m_slConfigPresent = 1;
    es->m_predefined = body[0];
    UInt32 at = 1;
    bool useTimeStamps = false;
    if (es->m_predefined == 0) {
        // The fields read take 118 bits, which fill 15 bytes with two bits unused.
        if (size - at < 15) return QMF_ERCD_FORMAT;
        BitReader bits(body + at, 15);
        es->m_slFlags = static_cast<UInt8>(bits.Take(8));
        es->m_timeStampResolution = static_cast<UInt32>(bits.Take(32));
        es->m_ocrResolution = static_cast<UInt32>(bits.Take(32));
        es->m_timeStampLength = static_cast<UInt8>(bits.Take(8));
        es->m_ocrLength = static_cast<UInt8>(bits.Take(8));
        es->m_auLength = static_cast<UInt8>(bits.Take(8));
        es->m_instantBitrateLength = static_cast<UInt8>(bits.Take(8));
        es->m_degradationPriorityLength = static_cast<UInt8>(bits.Take(4));
        es->m_auSeqNumLength = static_cast<UInt8>(bits.Take(5));
        es->m_packetSeqNumLength = static_cast<UInt8>(bits.Take(5));
        at += 15;
        useTimeStamps = (es->m_slFlags & 0x04) != 0;
    } else if (es->m_predefined == 1) {
        // `useTimeStamps` stays false here, so with 32-bit stamps two start times, 8 bytes
        // together, must follow.
        es->m_timeStampResolution = 1000;
        es->m_timeStampLength = 32;
    } else if (es->m_predefined == 2) {
        es->m_slFlags = 0x04;
        useTimeStamps = true;
    }
    if ((es->m_slFlags & 0x01) != 0) {
        if (size - at < 8) return QMF_ERCD_FORMAT;
        BitReader bits(body + at, 8);
        es->m_timeScale = static_cast<UInt32>(bits.Take(32));
        es->m_accessUnitDuration = static_cast<UInt16>(bits.Take(16));
        es->m_compositionUnitDuration = static_cast<UInt16>(bits.Take(16));
        at += 8;
    }
    if (!useTimeStamps && es->m_timeStampLength > 0) {
        UInt32 length = es->m_timeStampLength;
        if (length > 64) return QMF_ERCD_FORMAT;
        // Both stamps are packed together and rounded up to whole bytes: at 33 bits each, (66 - 1)
        // / 8 + 1 = 9 bytes.
        UInt32 need = (2 * length - 1) / 8 + 1;
        if (size - at < need) return QMF_ERCD_FORMAT;
        BitReader bits(body + at, need);
        es->m_startDecodingTimeStamp = bits.Take(length);
        es->m_startCompositionTimeStamp = bits.Take(length);
        at += need;
    }
    return at == size ? 0 : QMF_ERCD_FORMAT;
}

}  // namespace

// Leading groups of zero are accepted: sizes bytes 0x80 0x80 0x80 0x22 give a body of 34 and a
// header of 5. The body itself is not compared with `available`; that is left to the caller.
UInt32 qmf_ReadDescriptorHeader(const UInt8* bytes, UInt32 available, UInt8* tag, UInt32* bodySize,
                                UInt32* headerLength) {
    if (available < 2) return QMF_ERCD_FORMAT;
    *tag = bytes[0];
    UInt32 size = 0;
    for (UInt32 i = 1;; ++i) {
        if (i >= available) return QMF_ERCD_FORMAT;
        size = (size << 7) | (bytes[i] & 0x7F);
        if ((bytes[i] & 0x80) == 0) {
            *bodySize = size;
            *headerLength = 1 + i;
            return 0;
        }
        // A fourth size byte that still announces another is refused, which keeps the size within
        // 28 bits.
        if (i == 4) return QMF_ERCD_FORMAT;
    }
}

// The two buffers come from the port allocator and the record from qmf_New, so each goes back
// through its own free function.
void qmf_FreeEsDescriptor(qmf_EsDescriptor* descriptor) {
    if (descriptor == nullptr) return;
    qmf_port_Free(descriptor->mp_url);
    qmf_port_Free(descriptor->mp_dsi);
    qmf_Free(descriptor);
}

UInt32 qmf_ParseEsDescriptor(UInt32 length, const UInt8* payload, qmf_EsDescriptor** result) {
    *result = nullptr;
    UInt32 at = 0;
    UInt8 tag = 0;
    UInt32 bodySize = 0, headerLength = 0;
    // Descriptors in front of the ES descriptor are stepped over. When none is found, the header
    // read fails on the bytes that remain and ends the loop.
    for (;;) {
        if (qmf_ReadDescriptorHeader(payload + at, length - at, &tag, &bodySize, &headerLength) != 0)
            return QMF_ERCD_FORMAT;
        if (tag == kTagEs) break;
        if (bodySize > length - at - headerLength) return QMF_ERCD_FORMAT;
        at += headerLength + bodySize;
    }
    auto* es = qmf_New<qmf_EsDescriptor>();
    if (es == nullptr) return QMF_ERCD_MALLOC;
    // The ES_Descriptor's body is read against every byte after its header.
    const UInt8* body = payload + at + headerLength;
    UInt32 size = length - at - headerLength;
    UInt32 r = 0;
    UInt32 pos = 3;
    if (size < 3) r = QMF_ERCD_FORMAT;
    if (r == 0) {
        es->m_esId = static_cast<UInt16>((body[0] << 8) | body[1]);
        es->m_streamDependenceFlag = (body[2] >> 7) & 1;
        es->m_urlFlag = (body[2] >> 6) & 1;
        es->m_ocrStreamFlag = (body[2] >> 5) & 1;
        if (es->m_streamDependenceFlag != 0) {
            if (size - pos < 2) r = QMF_ERCD_FORMAT;
            else es->m_dependsOnEsId = static_cast<UInt16>((body[pos] << 8) | body[pos + 1]), pos += 2;
        }
    }
    if (r == 0 && es->m_urlFlag != 0) {
        // The length byte must be known to exist before it is read, so the order of the two tests
        // matters.
        if (size - pos < 1 || size - pos - 1 < body[pos]) {
            r = QMF_ERCD_FORMAT;
        } else {
            es->m_urlLength = body[pos];
            es->mp_url = copy_bytes(body + pos + 1, es->m_urlLength);
            if (es->mp_url == nullptr) r = QMF_ERCD_MALLOC;
            pos += 1 + es->m_urlLength;
        }
    }
    if (r == 0 && es->m_ocrStreamFlag != 0) {
        if (size - pos < 2) r = QMF_ERCD_FORMAT;
        else es->m_ocrEsId = static_cast<UInt16>((body[pos] << 8) | body[pos + 1]), pos += 2;
    }
    while (r == 0 && size - pos >= 2) {
        UInt8 subTag;
        UInt32 subSize, subHeader;
        if (qmf_ReadDescriptorHeader(body + pos, size - pos, &subTag, &subSize, &subHeader) != 0 ||
            subSize > size - pos - subHeader) {
            r = QMF_ERCD_FORMAT;
            break;
        }
        const UInt8* sub = body + pos + subHeader;
        if (subTag == kTagDecoderConfig) r = parse_decoder_config(sub, subSize, es);
        else if (subTag == kTagSlConfig) r = parse_sl_config(sub, subSize, es);
        pos += subHeader + subSize;
    }
    if (r == 0 && size - pos != 0) r = QMF_ERCD_FORMAT;
    // From the allocation on, failures are gathered in `r` and leave through here, so buffers
    // copied before the failure are freed with the record.
    if (r != 0) {
        qmf_FreeEsDescriptor(es);
        return r;
    }
    *result = es;
    return 0;
}

void qmf_FreeBuiltDescriptor(qmf_BuiltDescriptor* built) {
    if (built == nullptr) return;
    qmf_port_Free(built->mp_body);
    qmf_Free(built);
}

// Bodies are built from the inside out, as each header needs its body's length. With 2 bytes of
// decoder info the config body is 13 + 4 = 17, the ES body 3 + 19 + 3 = 25 and the total 27.
// `built` and `totalSize` are set on success alone.
UInt32 qmf_BuildEsDescriptor(const qmf_EsDescriptor* values, qmf_BuiltDescriptor** built, UInt32* totalSize) {
    UInt32 r = 0;
    BitWriter dsi;
    bool haveDsi = values->mp_dsi != nullptr || values->m_dsiLength > 0;
    if (haveDsi && !dsi.PutBytes(values->mp_dsi, values->m_dsiLength)) return QMF_ERCD_MALLOC;
    BitWriter config;
    if (!config.Put(values->m_objectTypeIndication, 8) || !config.Put(values->m_streamType, 6) ||
        !config.Put(values->m_upStream, 1) || !config.Put(1, 1) || !config.Put(values->m_bufferSizeDB, 24) ||
        !config.Put(values->m_maxBitrate, 32) || !config.Put(values->m_avgBitrate, 32))
        return QMF_ERCD_MALLOC;
    if (haveDsi && !append_descriptor(&config, kTagDecoderSpecificInfo, dsi, &r)) return r;
    BitWriter sl;
    // The SL config is written as the single byte 2, whatever SL fields `values` holds.
    if (!sl.Put(2, 8)) return QMF_ERCD_MALLOC;
    BitWriter es;
    if (!es.Put(values->m_esId, 16) || !es.Put(values->m_streamDependenceFlag, 1) || !es.Put(values->m_urlFlag, 1) ||
        !es.Put(values->m_ocrStreamFlag, 1) || !es.Put(0, 5))
        return QMF_ERCD_MALLOC;
    if (values->m_streamDependenceFlag != 0 && !es.Put(values->m_dependsOnEsId, 16)) return QMF_ERCD_MALLOC;
    if (values->m_urlFlag != 0 && (!es.Put(values->m_urlLength, 8) || !es.PutBytes(values->mp_url, values->m_urlLength)))
        return QMF_ERCD_MALLOC;
    if (values->m_ocrStreamFlag != 0 && !es.Put(values->m_ocrEsId, 16)) return QMF_ERCD_MALLOC;
    if (!append_descriptor(&es, kTagDecoderConfig, config, &r)) return r;
    if (!append_descriptor(&es, kTagSlConfig, sl, &r)) return r;
    auto* out = qmf_New<qmf_BuiltDescriptor>();
    if (out == nullptr) return QMF_ERCD_MALLOC;
    r = encode_header(kTagEs, es.Length(), out->m_header, &out->m_headerLength);
    if (r != 0) {
        qmf_Free(out);
        return r;
    }
    out->m_bodyLength = es.Length();
    out->mp_body = es.Release();
    *built = out;
    *totalSize = out->m_headerLength + out->m_bodyLength;
    return 0;
}

UInt32 qmf_WriteEsDescriptor(const qmf_EsDescriptor* holder, UInt32 bufferSize, UInt8* buffer) {
    qmf_BuiltDescriptor* built = nullptr;
    UInt32 total = 0;
    UInt32 r = qmf_BuildEsDescriptor(holder, &built, &total);
    if (r != 0) return r;
    // The size is tested before the first copy, so a buffer that is too small is left untouched.
    if (bufferSize < total) {
        qmf_FreeBuiltDescriptor(built);
        return QMF_ERCD_INVALID_PARAM;
    }
    std::memcpy(buffer, built->m_header, built->m_headerLength);
    std::memcpy(buffer + built->m_headerLength, built->mp_body, built->m_bodyLength);
    qmf_FreeBuiltDescriptor(built);
    return 0;
}

UInt32 qmf_SetEsDescriptorByParam(qmf_EsDescriptor** holder, UInt8 objectType, UInt8 streamType, UInt32 bufferSize,
                                  UInt32 maxBitrate, UInt32 avgBitrate, UInt32 dsiLength, const UInt8* dsi,
                                  UInt32* totalSize) {
    // A holder that already has a descriptor is refused rather than replaced, so the caller frees
    // the old one first.
    if (*holder != nullptr) return QMF_ERCD_HANDLE;
    auto* es = qmf_New<qmf_EsDescriptor>();
    if (es == nullptr) return QMF_ERCD_MALLOC;
    es->m_decoderConfigPresent = 1;
    es->m_objectTypeIndication = objectType;
    es->m_streamType = streamType;
    es->m_bufferSizeDB = bufferSize;
    es->m_maxBitrate = maxBitrate;
    es->m_avgBitrate = avgBitrate;
    if (dsiLength > 0) {
        es->mp_dsi = copy_bytes(dsi, dsiLength);
        if (es->mp_dsi == nullptr) {
            qmf_Free(es);
            return QMF_ERCD_MALLOC;
        }
        es->m_dsiLength = dsiLength;
    }
    es->m_slConfigPresent = 1;
    es->m_predefined = 2;
    qmf_BuiltDescriptor* built = nullptr;
    // This build checks that the values can be encoded and yields the total size. Its bytes are
    // thrown away; qmf_WriteEsDescriptor builds them again.
    UInt32 r = qmf_BuildEsDescriptor(es, &built, totalSize);
    if (r != 0) {
        qmf_FreeEsDescriptor(es);
        return r;
    }
    qmf_FreeBuiltDescriptor(built);
    *holder = es;
    return 0;
}
