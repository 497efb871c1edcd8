/*
 * Lays out the headers, adaptation fields and table sections of a transport stream for one PID.
 * Init builds the PAT, PMT and SIT into memory areas padded with 0xFF, and later calls hand those
 * areas out or append them. The Make methods write into a caller's memory; most Write methods
 * build the same bytes in a small local array and pass them to Append, which reports how many the
 * list took. The continuity counter moves from packet to packet, so headers must be made in the
 * order in which their packets are sent.
 */
#include "mpr/filter/mux/hdavc/ts_packet_generator.h"

#include <array>
#include <cstring>

#include "mpr/filter/mux/base/mux_stream_list.h"

namespace {

constexpr UInt8 kPesFlagsByte = 0x85;  // '10', not scrambled, data aligned, copy bits 0 and 1

// Entry n is byte n shifted through the register most significant bit first, so CalcCrc32 can take
// a whole byte per step. The table is worked out at compile time and depends on no start-up order.
constexpr std::array<UInt32, 256> MakeCrcTable() {
    std::array<UInt32, 256> table{};
    for (UInt32 n = 0; n < 256; ++n) {
        UInt32 reg = n << 24;
        for (int bit = 0; bit < 8; ++bit) reg = (reg & 0x80000000u) ? (reg << 1) ^ 0x04C11DB7u : reg << 1;
        table[n] = reg;
    }
    return table;
}
constexpr std::array<UInt32, 256> kCrcTable = MakeCrcTable();

// Five bytes of a 33-bit time stamp behind a prefix nibble, each part closed by a marker bit.
void PutTimeStamp(UInt8* out, UInt8 prefix, UInt64 value) {
    // The 33 bits are split 3, 8, 7, 8 and 7. With prefix 2 and value 90000 (0x15F90) the bytes
    // are 21 00 05 BF 21.
    out[0] = static_cast<UInt8>((prefix << 4) | (((value >> 30) & 0x07) << 1) | 1);
    out[1] = static_cast<UInt8>(value >> 22);
    out[2] = static_cast<UInt8>((((value >> 15) & 0x7F) << 1) | 1);
    out[3] = static_cast<UInt8>(value >> 7);
    out[4] = static_cast<UInt8>(((value & 0x7F) << 1) | 1);
}

// The length field counts what follows its own two bytes, hence total minus 6. A total of 65541
// gives 65535; one byte more no longer fits 16 bits and gives 0, which MPEG-2 Systems defines as a
// video packet of open length.
UInt16 PesPacketLength(UInt32 total) {
    return (total < 6 || total - 6 > 0xFFFF) ? 0 : static_cast<UInt16>(total - 6);
}

// dataLength counts the bytes the caller puts behind these nine, so it has to match the flags: 5
// for a PTS, 10 for PTS and DTS, 8 for a PTS and three extension bytes.
void PutPesStart(UInt8* dst, UInt8 streamId, UInt32 total, UInt8 flags, UInt8 dataLength) {
    const UInt16 length = PesPacketLength(total);
    dst[0] = 0x00;
    dst[1] = 0x00;
    dst[2] = 0x01;
    dst[3] = streamId;
    dst[4] = static_cast<UInt8>(length >> 8);
    dst[5] = static_cast<UInt8>(length);
    dst[6] = kPesFlagsByte;
    dst[7] = flags;
    dst[8] = dataLength;
}

void PutPid(UInt8* out, UInt16 pid, UInt8 highBits) {
    out[0] = static_cast<UInt8>(highBits | ((pid >> 8) & 0x1F));
    out[1] = static_cast<UInt8>(pid);
}

// area[0] is the pointer field in front of the section and is not covered, so the sum starts one
// byte later. The section must be complete before this call, as a byte changed afterwards makes
// the CRC wrong.
void PutCrc(UInt8* area, UInt32 crcOffset) {
    const UInt32 crc = TsPacketGenerator::CalcCrc32(0, area + 1, crcOffset - 1);
    area[crcOffset] = static_cast<UInt8>(crc >> 24);
    area[crcOffset + 1] = static_cast<UInt8>(crc >> 16);
    area[crcOffset + 2] = static_cast<UInt8>(crc >> 8);
    area[crcOffset + 3] = static_cast<UInt8>(crc);
}

UInt8 VideoFormatByte(UInt8 streamType, const TsStreamParam& param) {
    const bool pal = param.tvSystem != 0, progressive = param.pictureType == 1;
    if (streamType == 0x02) return pal ? 0x23 : (progressive ? 0x34 : 0x14);
    if (pal) return progressive ? 0x63 : 0x43;
    return progressive ? 0x64 : 0x44;
}

// Used by the constructors that take a stream id: with no stream entries the PMT loop stays empty
// and the transport priority 0.
const TsStreamParam kZeroParam{};

}  // namespace

// The block stays the caller's and must outlive the generator; it holds 5 * 188 = 940 bytes.
// SetAreas has to run before Init, which writes through the area pointers.
TsPacketGenerator::TsPacketGenerator(UInt16 pid, const TsStreamParam& param, UInt8* block) : m_ownsAreas(0) {
    SetAreas(block);
    Init(pid, 0, param);
}

TsPacketGenerator::TsPacketGenerator(UInt16 pid, UInt8 streamId, UInt8* block) : m_ownsAreas(0) {
    SetAreas(block);
    Init(pid, streamId, kZeroParam);
}

TsPacketGenerator::TsPacketGenerator(UInt16 pid, const TsStreamParam& param) : m_ownsAreas(1) {
    SetAreas(new UInt8[kAreaCount * kAreaSize]);
    Init(pid, 0, param);
}

TsPacketGenerator::TsPacketGenerator(UInt16 pid, UInt8 streamId) : m_ownsAreas(1) {
    SetAreas(new UInt8[kAreaCount * kAreaSize]);
    Init(pid, streamId, kZeroParam);
}

TsPacketGenerator::~TsPacketGenerator() {
    // m_patArea is the start of the single allocation, so this frees all five areas.
    if (m_ownsAreas) delete[] m_patArea;
    m_ownsAreas = 0;
}

void TsPacketGenerator::SetAreas(UInt8* block) {
    // This fill gives the stuffing area its content: the Build methods renew their own areas, but
    // none of them writes to that one.
    std::memset(block, 0xFF, kAreaCount * kAreaSize);
    m_patArea = block;
    m_stuffingArea = block + kAreaSize;
    m_pmtArea = block + 2 * kAreaSize;
    m_sitArea = block + 3 * kAreaSize;
    m_extensionArea = block + 4 * kAreaSize;
}

UInt32 TsPacketGenerator::Init(UInt16 pid, UInt8 streamId, const TsStreamParam& param) {
    m_pidHigh = static_cast<UInt8>((pid >> 8) & 0x1F);
    m_pidLow = static_cast<UInt8>(pid);
    m_continuityCounter = 0;
    m_tsHeader[0] = 0x47;
    m_tsHeader[1] = m_pidHigh;
    m_tsHeader[2] = m_pidLow;
    m_tsHeader[3] = 0x10;
    std::memset(m_pesHeader, 0, sizeof m_pesHeader);
    m_pesHeader[2] = 0x01;
    // The PES builders read the stream id back from this byte.
    m_pesHeader[3] = streamId;
    m_pesHeader[6] = kPesFlagsByte;
    m_extensionArea[0] = 0x0F;
    m_extensionArea[1] = 0x81;
    m_extensionArea[2] = 0x71;
    BuildPat(param);
    BuildPmt(param);
    BuildSit(param);
    m_transportPriority = 0;
    // The clamp keeps a larger streamCount from reading past the three slots of param.streams;
    // BuildPmt does the same.
    const UInt32 count = param.streamCount < 3 ? param.streamCount : 3;
    for (UInt32 n = 0; n < count; ++n)
        if (param.streams[n].streamType == 0x81 && param.streams[n].pid == Pid()) m_transportPriority = 1;
    return count;
}

void TsPacketGenerator::BuildPat(const TsStreamParam& param) {
    UInt8* a = m_patArea;
    std::memset(a, 0xFF, kAreaSize);
    a[0] = 0x00;
    a[1] = 0x00;
    a[2] = 0xB0;
    // The section length counts the 17 bytes after this one: 5 of header, two program entries of 4
    // and the CRC. With the 4 bytes up to here that makes 21, kPatBytes.
    a[3] = 0x11;
    a[4] = static_cast<UInt8>(param.transportStreamId >> 8);
    a[5] = static_cast<UInt8>(param.transportStreamId);
    a[6] = 0xC1;
    a[7] = a[8] = 0x00;
    a[9] = a[10] = 0x00;
    PutPid(a + 11, param.sitPid, 0xE0);
    a[13] = 0x00;
    a[14] = 0x01;
    PutPid(a + 15, param.pmtPid, 0xE0);
    PutCrc(a, 17);
}

void TsPacketGenerator::BuildPmt(const TsStreamParam& param) {
    static const UInt8 kProgramInfo[12] = {0x05, 0x04, 'H', 'D', 'M', 'V', 0x88, 0x04, 0x0F, 0xFF, 0xFC, 0xFC};
    UInt8* a = m_pmtArea;
    std::memset(a, 0xFF, kAreaSize);
    a[0] = 0x00;
    a[1] = 0x02;
    a[4] = static_cast<UInt8>(param.programNumber >> 8);
    a[5] = static_cast<UInt8>(param.programNumber);
    a[6] = 0xC1;
    a[7] = a[8] = 0x00;
    PutPid(a + 9, param.pcrPid, 0xE0);
    a[11] = 0xF0;
    a[12] = 0x0C;
    std::memcpy(a + 13, kProgramInfo, sizeof kProgramInfo);
    // One pointer byte, 12 fixed section bytes and 12 descriptor bytes lie before the first stream
    // entry.
    UInt32 at = 25;
    const UInt32 count = param.streamCount < 3 ? param.streamCount : 3;
    for (UInt32 n = 0; n < count; ++n) {
        const TsStreamParam::Stream& s = param.streams[n];
        UInt8* e = a + at;
        switch (s.streamType) {
        case 0x02:
        case 0x1B: {
            const UInt8 d[10] = {0x05, 0x08, 'H', 'D', 'M', 'V', 0xFF, s.streamType, VideoFormatByte(s.streamType, param),
                                 static_cast<UInt8>(param.aspectRatio == 0 ? 0x2F : 0x3F)};
            e[3] = 0xF0;
            e[4] = sizeof d;
            std::memcpy(e + 5, d, sizeof d);
            break;
        }
        case 0x81: {
            const bool stereo = param.audioChannelNum == 2;
            const UInt8 d[12] = {0x05, 0x04, 'A', 'C', '-', '3', 0x81, 0x04, 0x04, static_cast<UInt8>(stereo ? 0x30 : 0x3C),
                                 static_cast<UInt8>(stereo ? 0x04 : 0x0E), 0x00};
            e[3] = 0xF0;
            e[4] = sizeof d;
            std::memcpy(e + 5, d, sizeof d);
            break;
        }
        case 0x90:
        case 0x91:
            e[3] = 0xF0;
            e[4] = 0x00;
            break;
        default:
            continue;  // a stream type the tables do not know gets no entry
        }
        e[0] = s.streamType;
        PutPid(e + 1, s.pid, 0xE0);
        at += 5 + e[4];
    }
    // The section length equals at, because the 4 bytes it leaves out at the front balance the 4
    // CRC bytes behind at. One AVC and one AC-3 stream give 25 + 15 + 17 = 57, a CRC at 57 to 60
    // and m_pmtLength 61. Three AC-3 entries, the longest case, reach 80 bytes and still fit one
    // packet.
    a[2] = static_cast<UInt8>(0xB0 | ((at >> 8) & 0x0F));
    a[3] = static_cast<UInt8>(at);
    PutCrc(a, at);
    m_pmtLength = at + 4;
}

void TsPacketGenerator::BuildSit(const TsStreamParam& param) {
    UInt8* a = m_sitArea;
    std::memset(a, 0xFF, kAreaSize);
    // The rate is stored in units of 400 bit/s in 22 bits: 24000000 bit/s gives 60000, written as
    // C0 EA 60.
    const UInt32 peak = param.rate / 400;
    const UInt8 fixed[25] = {0x00, 0x7F, 0xF0, 0x19, 0xFF, 0xFF, 0xC1, 0x00, 0x00, 0xF0, 0x0A, 0x63, 0x08,
                             static_cast<UInt8>(0xC0 | ((peak >> 16) & 0x3F)), static_cast<UInt8>(peak >> 8),
                             static_cast<UInt8>(peak), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                             static_cast<UInt8>(param.programNumber >> 8), static_cast<UInt8>(param.programNumber),
                             0x80, 0x00};
    std::memcpy(a, fixed, sizeof fixed);
    PutCrc(a, 25);
}

void TsPacketGenerator::Advance() {
    // MPEG-2 Systems leaves the counter of null packets undefined, so it is not stepped for them.
    // For other PIDs 15 is followed by 0.
    if (Pid() != kNullPid) m_continuityCounter = static_cast<UInt8>((m_continuityCounter + 1) & 0x0F);
}

UInt32 TsPacketGenerator::MakeTsHeader(UInt8* out, bool adaptation, bool payload, bool unitStart) {
    out[0] = 0x47;
    out[1] = static_cast<UInt8>((unitStart ? 0x40 : 0) | (m_transportPriority ? 0x20 : 0) | m_pidHigh);
    out[2] = m_pidLow;
    const UInt8 control = static_cast<UInt8>((adaptation ? 2 : 0) | (payload ? 1 : 0));
    // The header carries the counter as it stands before the step. A packet without payload does
    // not step it, so the next header repeats the value. With both parts and counter 5 this byte
    // is 0x35, and the counter becomes 6.
    out[3] = static_cast<UInt8>((control << 4) | (m_continuityCounter & 0x0F));
    if (payload) Advance();
    return 4;
}

UInt32 TsPacketGenerator::MakeContinuationHeader(UInt8* out) {
    out[0] = 0x47;
    out[1] = static_cast<UInt8>((m_transportPriority ? 0x20 : 0) | m_pidHigh);
    out[2] = m_pidLow;
    out[3] = static_cast<UInt8>(0x10 | (m_continuityCounter & 0x0F));
    Advance();
    return 4;
}

UInt32 TsPacketGenerator::MakePesHeaderPts(UInt8* dst, UInt32 total, UInt64 pts) {
    PutPesStart(dst, m_pesHeader[3], total, 0x80, 0x05);
    // Prefix 2 marks a PTS that stands alone; beside a DTS the PTS takes prefix 3 and the DTS
    // prefix 1.
    PutTimeStamp(dst + 9, 0x2, pts);
    return 14;
}

UInt32 TsPacketGenerator::MakePesHeaderPtsDts(UInt8* dst, UInt32 total, UInt64 pts, UInt64 dts) {
    PutPesStart(dst, m_pesHeader[3], total, 0xC0, 0x0A);
    PutTimeStamp(dst + 9, 0x3, pts);
    PutTimeStamp(dst + 14, 0x1, dts);
    return 19;
}

UInt32 TsPacketGenerator::MakeAudioPesHeader(UInt8* dst, UInt32 total, UInt64 pts) {
    PutPesStart(dst, m_pesHeader[3], total, 0x81, 0x08);
    PutTimeStamp(dst + 9, 0x2, pts);
    std::memcpy(dst + 14, m_extensionArea, 3);
    return 17;
}

UInt32 TsPacketGenerator::MakePesHeaderNoPts(UInt8* dst, UInt32 total) {
    PutPesStart(dst, m_pesHeader[3], total, 0x00, 0x00);
    return 9;
}

UInt32 TsPacketGenerator::MakeStuffingField(UInt8* out, UInt32 length) {
    if (length == 0) return 0;
    // length is the size of the whole field, while the stored byte leaves itself out. Length 1 is
    // the lone byte 0 without flags, and length 2 gives 01 00.
    out[0] = static_cast<UInt8>(length - 1);
    if (length >= 2) out[1] = 0x00;
    if (length >= 3) std::memset(out + 2, 0xFF, length - 2);
    return length;
}

UInt32 TsPacketGenerator::MakePcrField(UInt8* out, UInt32 length, UInt64 base, UInt32 extension) {
    // A PCR needs 8 bytes including the length and flags bytes, so a shorter field becomes plain
    // stuffing and carries no PCR.
    if (length <= 7) return MakeStuffingField(out, length);
    out[0] = static_cast<UInt8>(length - 1);
    out[1] = 0x10;
    // The last bit of the 33-bit base shares byte 6 with six reserved ones and the top bit of the
    // 9-bit extension. Base 90000 with extension 299 gives 00 00 AF C8 7F 2B.
    out[2] = static_cast<UInt8>(base >> 25);
    out[3] = static_cast<UInt8>(base >> 17);
    out[4] = static_cast<UInt8>(base >> 9);
    out[5] = static_cast<UInt8>(base >> 1);
    out[6] = static_cast<UInt8>(((base & 1) << 7) | 0x7E | ((extension >> 8) & 1));
    out[7] = static_cast<UInt8>(extension);
    std::memset(out + 8, 0xFF, length - 8);
    return length;
}

UInt32 TsPacketGenerator::GetPatArea(const UInt8** area) const {
    *area = m_patArea;
    // This is a full packet payload, the section and its 0xFF padding. The memory stays the
    // generator's, and Init rewrites it.
    return kPayloadSize;
}

UInt32 TsPacketGenerator::GetPmtArea(const UInt8** area) const {
    *area = m_pmtArea;
    return kPayloadSize;
}

UInt32 TsPacketGenerator::GetSitArea(const UInt8** area) const {
    *area = m_sitArea;
    return kPayloadSize;
}

UInt32 TsPacketGenerator::GetStuffingArea(const UInt8** area) const {
    *area = m_stuffingArea;
    return kAreaSize;
}

UInt32 TsPacketGenerator::FillStuffing(UInt8* buffer, UInt32 n) const {
    std::memset(buffer, 0xFF, n);
    return n;
}

void TsPacketGenerator::ReturnContinuityCount() {
    // Takes back one step, from 0 to 15 as well. The PID is not looked at, so call it only after a
    // header that did step the counter.
    m_continuityCounter = static_cast<UInt8>((m_continuityCounter - 1) & 0x0F);
}

UInt32 TsPacketGenerator::Append(MuxStreamList* list, const UInt8* bytes, UInt32 n) {
    // The growth of the list's total shows how many bytes it took, so a full list gives a short
    // count and no error.
    UInt32 before = 0, after = 0;
    list->GetTotal(&before);
    list->Fill(bytes, n);
    list->GetTotal(&after);
    return after - before;
}

UInt32 TsPacketGenerator::WriteArrivalTimeStamp(MuxStreamList* list, UInt64 clock) {
    UInt8 b[4];
    PutArrivalTimeStamp(b, clock);
    return Append(list, b, 4);
}

UInt32 TsPacketGenerator::WriteTsHeader(MuxStreamList* list, bool adaptation, bool payload, bool unitStart) {
    UInt8 b[4];
    // MakeTsHeader fills b and steps the counter before Append runs, so the step stays even if the
    // list takes fewer than 4 bytes.
    return Append(list, b, MakeTsHeader(b, adaptation, payload, unitStart));
}

UInt32 TsPacketGenerator::WritePesHeaderNoPts(MuxStreamList* list, UInt32 total) {
    UInt8 b[9];
    return Append(list, b, MakePesHeaderNoPts(b, total));
}

UInt32 TsPacketGenerator::WritePesHeaderPts(MuxStreamList* list, UInt32 total, UInt64 pts) {
    UInt8 b[14];
    return Append(list, b, MakePesHeaderPts(b, total, pts));
}

UInt32 TsPacketGenerator::WriteAudioPesHeader(MuxStreamList* list, UInt32 total, UInt64 pts) {
    UInt8 b[17];
    return Append(list, b, MakeAudioPesHeader(b, total, pts));
}

UInt32 TsPacketGenerator::WritePesHeaderPtsDts(MuxStreamList* list, UInt32 total, UInt64 pts, UInt64 dts) {
    UInt8 b[19];
    return Append(list, b, MakePesHeaderPtsDts(b, total, pts, dts));
}

// Appends the section without the padding that GetPatArea includes; the other 163 payload bytes
// are left to the caller.
UInt32 TsPacketGenerator::WritePatArea(MuxStreamList* list) { return Append(list, m_patArea, kPatBytes); }

UInt32 TsPacketGenerator::WriteSitArea(MuxStreamList* list) { return Append(list, m_sitArea, kSitBytes); }

UInt32 TsPacketGenerator::WritePmtArea(MuxStreamList* list) { return Append(list, m_pmtArea, m_pmtLength); }

UInt32 TsPacketGenerator::WriteStuffing(MuxStreamList* list, UInt32 n) {
    UInt32 written = 0;
    while (written < n) {
        // The same area serves for each piece: 400 bytes go out as 188, 188 and 24.
        const UInt32 piece = n - written < kAreaSize ? n - written : kAreaSize;
        const UInt32 w = Append(list, m_stuffingArea, piece);
        written += w;
        if (w < piece) break;
    }
    return written;
}

UInt32 TsPacketGenerator::WriteStuffingField(MuxStreamList* list, UInt32 length) {
    return WriteStuffingFieldDisc(list, length, false);
}

UInt32 TsPacketGenerator::WriteStuffingFieldDisc(MuxStreamList* list, UInt32 length, bool discontinuity) {
    if (length == 0) return 0;
    UInt8 b[2] = {static_cast<UInt8>(length - 1), static_cast<UInt8>(discontinuity ? 0x80 : 0x00)};
    // A field of length 1 has no flags byte, so a discontinuity cannot be marked in it.
    const UInt32 head = length < 2 ? length : 2;
    UInt32 written = Append(list, b, head);
    if (written == head && length > 2) written += WriteStuffing(list, length - 2);
    return written;
}

UInt32 TsPacketGenerator::WriteAdaptationField(MuxStreamList* list, UInt32 length, UInt64 base, UInt32 extension) {
    return WriteAdaptationFieldDisc(list, length, base, extension, false);
}

UInt32 TsPacketGenerator::WriteAdaptationFieldDisc(MuxStreamList* list, UInt32 length, UInt64 base, UInt32 extension,
                                                   bool discontinuity) {
    if (length <= 7) return WriteStuffingFieldDisc(list, length, discontinuity);
    UInt8 b[8];
    // Asking for 8 bytes keeps MakePcrField inside b. Its length byte then says 7 and is replaced
    // by that of the real field.
    MakePcrField(b, 8, base, extension);
    b[0] = static_cast<UInt8>(length - 1);
    if (discontinuity) b[1] = 0x90;
    UInt32 written = Append(list, b, 8);
    if (written == 8) written += WriteStuffing(list, length - 8);
    return written;
}

void TsPacketGenerator::PutArrivalTimeStamp(UInt8* out, UInt64 clock) {
    // The mask leaves the top two bits 0. At 27 MHz the 30-bit value starts over about every 39.8
    // seconds.
    out[0] = static_cast<UInt8>((clock >> 24) & 0x3F);
    out[1] = static_cast<UInt8>(clock >> 16);
    out[2] = static_cast<UInt8>(clock >> 8);
    out[3] = static_cast<UInt8>(clock);
}

UInt32 TsPacketGenerator::CalcCrc32(UInt32 initial, const UInt8* data, UInt32 length) {
    // An initial value of 0 starts the register at 0xFFFFFFFF, and the result is not inverted, as
    // MPEG-2 sections need. To continue over a second block, pass the complement of the first
    // result.
    UInt32 reg = ~initial;
    for (UInt32 n = 0; n < length; ++n) reg = (reg << 8) ^ kCrcTable[((reg >> 24) ^ data[n]) & 0xFF];
    return reg;
}
