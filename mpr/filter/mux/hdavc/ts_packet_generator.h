// TsPacketGenerator: the per-PID builder of the AVCHD transport stream's headers and tables.
// A stream is made of 192-byte source packets: a 4-byte arrival-time header (copy permission
// 0, the low 30 bits of the 27 MHz arrival clock) and a 188-byte TS packet. A generator owns
// its PID, its continuity counter, a PES header template and the prebuilt PAT, PMT and SIT
// payloads of its parameter block, and writes headers, adaptation fields and PES headers
// into a caller's memory or appends them to a stream list.
//
// Threads: none of its own; a generator belongs to the multiplexer that made it.
#pragma once

#include "mpr/utils/mpr_types.h"

class MuxStreamList;

// The parameter block from which a generator builds its sections.
struct TsStreamParam {
    struct Stream {
        UInt8 streamType;  // 0x02 MPEG-2 video, 0x1B AVC, 0x81 AC-3, 0x90 PG, 0x91 IG
        UInt16 pid;
    };
    UInt16 transportStreamId;
    UInt16 programNumber;
    UInt16 pmtPid;
    UInt16 pcrPid;
    UInt16 sitPid;
    UInt16 streamCount;  // loop entries used, 0 to 3
    Stream streams[3];
    UInt32 tvSystem;  // 0 NTSC, else PAL
    UInt32 audioCodec;
    UInt32 pictureType;  // 0 interlace, 1 progressive
    UInt32 videoType;
    UInt32 audioChannelNum;
    UInt32 aspectRatio;  // 0 4:3, else 16:9
    UInt32 rate;         // transport rate in bit/s, for the SIT
};

class TsPacketGenerator {
public:
    static constexpr UInt32 kSourcePacketSize = 192;
    static constexpr UInt32 kTsPacketSize = 188;
    static constexpr UInt32 kPayloadSize = 184;
    static constexpr UInt32 kAreaSize = 188;
    static constexpr UInt32 kAreaCount = 5;  // PAT, stuffing, PMT, SIT, extension
    static constexpr UInt16 kPatPid = 0x0000;
    static constexpr UInt16 kSitPid = 0x001F;
    static constexpr UInt16 kPcrPid = 0x1001;
    static constexpr UInt16 kNullPid = 0x1FFF;
    static constexpr UInt32 kPatBytes = 21;
    static constexpr UInt32 kSitBytes = 29;
    // PES header bytes by the header kind a packet carries (both multiplexers' table): none,
    // PTS, PTS with the audio extension, PTS and DTS, PTS, DTS and the extension, three
    // kinds no multiplexer selects, a continuation packet, a second field's continuation.
    enum PesHeaderKind : UInt32 {
        kPesNoPts = 0, kPesPts = 1, kPesPtsExt = 2, kPesPtsDts = 3, kPesPtsDtsExt = 4, kPesContinuation = 8,
        kPesSecondField = 9
    };
    static constexpr UInt32 kPesHeaderSizeTable[10] = {9, 14, 17, 19, 22, 13, 18, 21, 0, 0};

    // The areas lie one after another in the caller's block of kAreaCount * kAreaSize bytes.
    TsPacketGenerator(UInt16 pid, const TsStreamParam& param, UInt8* block);
    TsPacketGenerator(UInt16 pid, UInt8 streamId, UInt8* block);
    // The areas are allocated by the generator.
    TsPacketGenerator(UInt16 pid, const TsStreamParam& param);
    TsPacketGenerator(UInt16 pid, UInt8 streamId);
    ~TsPacketGenerator();
    TsPacketGenerator(const TsPacketGenerator&) = delete;
    TsPacketGenerator& operator=(const TsPacketGenerator&) = delete;

    // Resets the counter and rebuilds the headers and sections; returns the entries scanned.
    UInt32 Init(UInt16 pid, UInt8 streamId, const TsStreamParam& param);

    UInt32 MakeTsHeader(UInt8* out, bool adaptation, bool payload, bool unitStart);
    UInt32 MakeContinuationHeader(UInt8* out);
    // `total` is the PES header plus payload bytes of the PES packet.
    UInt32 MakePesHeaderPts(UInt8* dst, UInt32 total, UInt64 pts);
    UInt32 MakePesHeaderPtsDts(UInt8* dst, UInt32 total, UInt64 pts, UInt64 dts);
    UInt32 MakeAudioPesHeader(UInt8* dst, UInt32 total, UInt64 pts);
    UInt32 MakePesHeaderNoPts(UInt8* dst, UInt32 total);
    UInt32 MakeStuffingField(UInt8* out, UInt32 length);
    UInt32 MakePcrField(UInt8* out, UInt32 length, UInt64 base, UInt32 extension);
    UInt32 GetPatArea(const UInt8** area) const;
    UInt32 GetPmtArea(const UInt8** area) const;
    UInt32 GetSitArea(const UInt8** area) const;
    UInt32 GetStuffingArea(const UInt8** area) const;
    UInt32 FillStuffing(UInt8* buffer, UInt32 n) const;
    void ReturnContinuityCount();

    // The same layouts appended to a stream list's free areas; each returns the bytes it
    // wrote (fewer when the list runs out of room).
    UInt32 WriteArrivalTimeStamp(MuxStreamList* list, UInt64 clock);
    UInt32 WriteTsHeader(MuxStreamList* list, bool adaptation, bool payload, bool unitStart);
    UInt32 WritePesHeaderNoPts(MuxStreamList* list, UInt32 total);
    UInt32 WritePesHeaderPts(MuxStreamList* list, UInt32 total, UInt64 pts);
    UInt32 WriteAudioPesHeader(MuxStreamList* list, UInt32 total, UInt64 pts);
    UInt32 WritePesHeaderPtsDts(MuxStreamList* list, UInt32 total, UInt64 pts, UInt64 dts);
    UInt32 WritePatArea(MuxStreamList* list);
    UInt32 WriteSitArea(MuxStreamList* list);
    UInt32 WritePmtArea(MuxStreamList* list);
    UInt32 WriteStuffing(MuxStreamList* list, UInt32 n);
    UInt32 WriteStuffingField(MuxStreamList* list, UInt32 length);
    // Flags 0x80 (discontinuity_indicator) when asked and the field has a flags byte.
    UInt32 WriteStuffingFieldDisc(MuxStreamList* list, UInt32 length, bool discontinuity);
    // The PCR layout when length > 7, else stuffing.
    UInt32 WriteAdaptationField(MuxStreamList* list, UInt32 length, UInt64 base, UInt32 extension);
    // As WriteAdaptationField, flags 0x90 (PCR) or 0x80 (stuffing) when asked.
    UInt32 WriteAdaptationFieldDisc(MuxStreamList* list, UInt32 length, UInt64 base, UInt32 extension,
                                    bool discontinuity);

    static void PutArrivalTimeStamp(UInt8* out, UInt64 clock);
    static UInt32 CalcCrc32(UInt32 initial, const UInt8* data, UInt32 length);

    UInt16 Pid() const { return static_cast<UInt16>((m_pidHigh << 8) | m_pidLow); }
    UInt8 ContinuityCounter() const { return m_continuityCounter & 0x0F; }
    bool TransportPriority() const { return m_transportPriority != 0; }
    UInt32 PmtLength() const { return m_pmtLength; }

private:
    void SetAreas(UInt8* block);
    void BuildPat(const TsStreamParam& param);
    void BuildPmt(const TsStreamParam& param);
    void BuildSit(const TsStreamParam& param);
    void Advance();
    static UInt32 Append(MuxStreamList* list, const UInt8* bytes, UInt32 n);

    UInt8 m_tsHeader[4];
    UInt8 m_pesHeader[17];
    UInt32 m_pmtLength;
    UInt8* m_patArea;
    UInt8* m_stuffingArea;
    UInt8* m_pmtArea;
    UInt8* m_sitArea;
    UInt8* m_extensionArea;
    UInt8 m_continuityCounter;
    UInt8 m_pidHigh;
    UInt8 m_pidLow;
    UInt8 m_transportPriority;
    UInt8 m_ownsAreas;
};
