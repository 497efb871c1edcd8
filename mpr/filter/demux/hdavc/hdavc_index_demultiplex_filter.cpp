#include "mpr/filter/demux/hdavc/hdavc_index_demultiplex_filter.h"

#include <cstring>

#include "mpr/filter/demux/hdavc/hdavc_demultiplex_mcmd.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_log.h"

namespace hd_avc_index_demux {

constexpr UInt32 kPayload = 184;
constexpr UInt64 kNoFirstPresent = 0x1FFFFFFFFull;
constexpr UInt8 kIndexPicture = 0, kIndexEnd = 3, kIndexError = 4;

void Info(const char* label, UInt32 value, bool hex = false) {
    if (!HdAvcDemultiplexMcmd::m_monFlagInfo) return;
    MonLib::PutStr(label);
    if (hex) {
        MonLib::PutStr("0x");
        MonLib::PutHex(8, value);
    } else {
        MonLib::PutDec(value);
    }
    MonLib::PutCrLf();
}

UInt64 Time33(const UInt8* b) {
    return (UInt64{static_cast<UInt8>((b[0] >> 1) & 7)} << 30) | (UInt64{b[1]} << 22) | (UInt64{static_cast<UInt8>(b[2] >> 1)} << 15) |
           (UInt64{b[3]} << 7) | (b[4] >> 1);
}

bool HeaderOnlySix(UInt8 streamId) {
    switch (streamId) {
    case 0xBC: case 0xBE: case 0xBF: case 0xF0: case 0xF1: case 0xF2: case 0xF8: case 0xFF: return true;
    default: return false;
    }
}

// The bytes the optional fields announced by the flags take (after the 9 fixed bytes); the
// extension's own lengths are read from `fields` where they lie inside it.
UInt32 AnnouncedBytes(UInt8 flags1, const UInt8* fields, UInt32 have) {
    UInt32 n = 0;
    const UInt8 ptsDts = (flags1 >> 6) & 3;
    n += ptsDts == 2 ? 5 : ptsDts == 3 ? 10 : 0;
    if (flags1 & 0x20) n += 6;  // ESCR
    if (flags1 & 0x10) n += 3;  // ES rate
    if (flags1 & 0x08) n += 1;  // DSM trick mode
    if (flags1 & 0x04) n += 1;  // additional copy info
    if (flags1 & 0x02) n += 2;  // previous PES CRC
    if (flags1 & 0x01) {        // PES extension
        if (n >= have) return n + 1;
        const UInt8 ext = fields[n];
        n += 1;
        if (ext & 0x80) n += 16;  // private data
        if (ext & 0x40) n += 1 + (n < have ? fields[n] : 0);  // pack header field
        if (ext & 0x20) n += 2;  // sequence counter
        if (ext & 0x10) n += 2;  // P-STD buffer
        if (ext & 0x01) n += 1 + (n < have ? (fields[n] & 0x7F) : 0);  // extension field
    }
    return n;
}

}  // namespace hd_avc_index_demux

using namespace hd_avc_index_demux;

HdAvcIndexDemultiplexFilter::HdAvcIndexDemultiplexFilter(ThreadInfo::Tid tid, const DmxInitParam* p)
    : BaseDemultiplexFilter(tid),
      m_initParam(p != nullptr ? *p : DmxInitParam{}),
      mp_dmxInfoPlug(new DMXInfoInputPlug()),
      mp_videoInfoPlug(new DecodeVideoInfoOutputPlug()),
      mp_tsPlug(new HdAvcTsInputPlug()),
      mp_videoEsPlug(new VideoEsOutputPlug()),
      mp_piDemuxDataPlug(new PiDemuxDataOutputPlug()),
      mp_dmxInfoList(new BaseList(1)),
      mp_videoInfoList(new BaseList(m_initParam.videoInfoListNum != 0 ? m_initParam.videoInfoListNum : 2)),
      mp_piDemuxDataList(new BaseList(1)),
      mp_tsList(new DmxStreamList(m_initParam.tsListNum != 0 ? m_initParam.tsListNum : 1,
                                  static_cast<intptr_t>(m_initParam.memOffsetTs), 0)),
      mp_videoEsList(new DmxStreamList(2, static_cast<intptr_t>(m_initParam.memOffsetVideoEs), 0)),
      mp_tmpLinkedList(new DmxLinkedList(m_initParam.linkListAreaAdr, m_initParam.linkListAreaSize,
                                         static_cast<intptr_t>(m_initParam.linkListAreaAdrOffset), 0)) {
    mb_errorReportDelay = false;
    // The reader's news of a unit and the decoder's of room made end the wait at once.
    mp_dmxInfoPlug->SetNotice(&BaseThreadFilter::CutCommandWaitOf, this);
    mp_tsPlug->SetNotice(&BaseThreadFilter::CutCommandWaitOf, this);
    for (BaseOutputPlug* out : {static_cast<BaseOutputPlug*>(mp_videoEsPlug), static_cast<BaseOutputPlug*>(mp_videoInfoPlug),
                                static_cast<BaseOutputPlug*>(mp_piDemuxDataPlug)})
        out->SetNotice(&BaseThreadFilter::CutCommandWaitOf, this);
    if (HdAvcDemultiplexMcmd::m_monFlagInfo) {
        MonLib::PutStr("-- DmxInitParam ---------------------");
        MonLib::PutCrLf();
        Info("linkListAreaAdr       : ", static_cast<UInt32>(reinterpret_cast<uintptr_t>(m_initParam.linkListAreaAdr)), true);
        Info("linkListAreaSize      : ", m_initParam.linkListAreaSize, true);
        Info("linkListAreaAdrOffset : ", static_cast<UInt32>(m_initParam.linkListAreaAdrOffset), true);
        Info("memOffsetTs           : ", static_cast<UInt32>(m_initParam.memOffsetTs), true);
        Info("memOffsetVideoEs      : ", static_cast<UInt32>(m_initParam.memOffsetVideoEs), true);
        Info("videoInfoListNum      : ", m_initParam.videoInfoListNum);
        Info("tsListNum             : ", m_initParam.tsListNum);
        Info("videoEsListNum        : ", m_initParam.videoEsListNum);
    }
}

HdAvcIndexDemultiplexFilter::~HdAvcIndexDemultiplexFilter() {
    Terminate();
    delete mp_tmpLinkedList;
    delete mp_dmxInfoList;
    delete mp_videoInfoList;
    delete mp_piDemuxDataList;
    delete mp_tsList;
    delete mp_videoEsList;
    delete mp_dmxInfoPlug;
    delete mp_videoInfoPlug;
    delete mp_tsPlug;
    delete mp_videoEsPlug;
    delete mp_piDemuxDataPlug;
}

UInt32 HdAvcIndexDemultiplexFilter::Fail(UInt32 sub, const char* text, UInt32 code, int line, UInt32 value) const {
    if (HdAvcDemultiplexMcmd::m_monFlagErr) {
        MonLib::PutStr(HdAvcDemultiplexMcmd::m_strHdAvcDmx);
        MonLib::PutStr(" Error ");
        MonLib::PutStr(text);
        MonLib::PutStr(" errcd : 0x");
        MonLib::PutHex(8, code);
        MonLib::PutStr(" line : ");
        MonLib::PutDec(static_cast<UInt32>(line));
        MonLib::PutCrLf();
    }
    log::Put(16, kLogMain, sub, code >> 16, code & 0xFFFF, value);
    return code;
}

// ---- Run and Stop ----------------------------------------------------------------------------

UInt32 HdAvcIndexDemultiplexFilter::Run() {
    mp_tmpLinkedList->Clear();
    mp_dmxInfoList->Clear();
    mp_videoInfoList->Clear();
    mp_tsList->Clear();
    mp_videoEsList->Clear();
    mb_entryPointPending = true;
    m_processUnit = HdAvcDemultiplexMcmd::m_processUnit;
    m_dmxSize = m_dmxSizeOnce = m_videoEsSize = m_videoPid = 0;
    std::memset(m_pidTable, 0, sizeof m_pidTable);
    m_pidNum = 0;
    m_picture = DecodeVideoInfo{};
    mb_pictureOpen = false;
    std::memset(m_pictures, 0, sizeof m_pictures);
    m_videoInfoNum = 0;
    m_piDemuxData = PiDemuxData{};
    mb_unitComplete = mb_demuxDone = false;
    m_consumed = 0;
    m_totalVideoEsSize = m_totalDmxSize = 0;
    m_totalPictures = m_totalPktCnt = 0;
    if (!mp_dmxInfoPlug->IsConnected() || !mp_videoInfoPlug->IsConnected() || !mp_tsPlug->IsConnected() ||
        !mp_videoEsPlug->IsConnected())
        return ER_PLUG;
    return 0;
}

UInt32 HdAvcIndexDemultiplexFilter::Stop() { return 0; }

// ---- the buffer checks -----------------------------------------------------------------------

UInt32 HdAvcIndexDemultiplexFilter::CheckVideoInfoBuffer(UInt32 needed, bool* p_ready) {
    *p_ready = false;
    mp_videoInfoList->Clear();
    if (mp_videoInfoPlug->GetWritePointer(mp_videoInfoList) != 0)
        return Fail(63, "mp_videoInfoPlug->GetWritePointer()", ER_VIDEO_INFO_POINTER, __LINE__);
    *p_ready = mp_videoInfoList->GetNum() >= needed;
    return 0;
}

UInt32 HdAvcIndexDemultiplexFilter::CheckPiDemuxData(UInt32 needed, bool* p_ready) {
    *p_ready = false;
    if (!mp_piDemuxDataPlug->IsConnected()) {
        *p_ready = true;
        return 0;
    }
    mp_piDemuxDataList->Clear();
    if (mp_piDemuxDataPlug->GetWritePointer(mp_piDemuxDataList) != 0)
        return Fail(68, "mp_piDemuxDataPlug->GetWritePointer()", ER_PI_DEMUX_POINTER, __LINE__);
    *p_ready = mp_piDemuxDataList->GetNum() >= needed;
    return 0;
}

UInt32 HdAvcIndexDemultiplexFilter::CheckDmxInfoBuffer(UInt32 needed, bool* p_ready) {
    *p_ready = false;
    mp_dmxInfoList->Clear();
    if (mp_dmxInfoPlug->GetReadPointer(mp_dmxInfoList) != 0)
        return Fail(65, "mp_dmxInfoPlug->GetReadPointer()", ER_DMX_INFO_POINTER, __LINE__);
    *p_ready = mp_dmxInfoList->GetNum() >= needed;
    return 0;
}

UInt32 HdAvcIndexDemultiplexFilter::CheckTsBuffer(UInt32 needed, bool* p_ready) {
    *p_ready = false;
    mp_tsList->Clear();
    UInt32 size = 0;
    if (mp_tsPlug->GetReadPointer(mp_tsList) != 0 || mp_tsList->GetStreamSize(&size) != 0)
        return Fail(62, "mp_tsPlug->GetReadPointer()", ER_TS_POINTER, __LINE__);
    *p_ready = size >= needed;
    return 0;
}

UInt32 HdAvcIndexDemultiplexFilter::CheckVideoEsBuffer(UInt32 needed, bool* p_ready) {
    *p_ready = false;
    mp_videoEsList->Clear();
    UInt32 size = 0;
    if (mp_videoEsPlug->GetWritePointer(mp_videoEsList) != 0 || mp_videoEsList->GetStreamSize(&size) != 0)
        return Fail(60, "mp_videoEsPlug->GetWritePointer()", ER_VIDEO_ES_POINTER, __LINE__);
    *p_ready = size >= needed;
    return 0;
}

// ---- demultiplex -----------------------------------------------------------------------------

UInt32 HdAvcIndexDemultiplexFilter::CheckExecutableDemultiplex(Int32* p_status) {
    *p_status = STATUS_NOT_YET;
    bool ready = false;
    UInt32 rc = CheckVideoInfoBuffer(1, &ready);
    if (rc != 0) return Fail(9, "CheckVideoInfoBuffer()", rc, __LINE__);
    if (!ready) return 0;
    rc = CheckPiDemuxData(1, &ready);
    if (rc != 0) return Fail(11, "CheckPiDemuxData()", rc, __LINE__);
    if (!ready) return 0;
    bool taken = false;
    if (m_dmxSize == 0) {
        if (CheckDmxInfoBuffer(1, &ready) != 0) return Fail(12, "CheckDmxInfoBuffer()", ER_DMX_INFO_CHECK, __LINE__);
        if (ready) {
            void* p = nullptr;
            UInt32 size = 0;
            if (mp_dmxInfoList->Get(0, &p, &size) != 0 || p == nullptr || size < sizeof(HdAvcDmxInfo))
                return Fail(20, "mp_dmxInfoList->Get()", ER_DMX_INFO_GET, __LINE__, m_totalPktCnt);
            const HdAvcDmxInfo& info = *static_cast<const HdAvcDmxInfo*>(p);
            taken = true;
            if (info.InfoType != HdAvcDmxInfo::NORMAL) {
                m_dmxSize = 0;
            } else {
                m_dmxSize = info.size;
                m_videoPid = info.VideoPid & 0x1FFF;
                m_processUnit = info.m_typeOfVideo > VIDEO_CODEC_MPEG_2 ? 1 : 0;
                m_pidTable[0] = PidEntry{static_cast<UInt16>(m_videoPid), &HdAvcIndexDemultiplexFilter::ParsePayloadVideo};
                m_pidNum = 1;
                if (HdAvcDemultiplexMcmd::m_monFlagInfo) {
                    MonLib::PutStr(" --- [DMX Info] -----------------------");
                    MonLib::PutCrLf();
                    Info("  m_dmxSize  : ", m_dmxSize);
                    Info("  m_videoPid : ", m_videoPid, true);
                }
            }
        }
        if (m_dmxSize == 0) {
            *p_status = taken ? STATUS_SKIP : STATUS_NOT_YET;
            return 0;
        }
    }
    m_dmxSizeOnce = m_dmxSize < kPassLimit ? m_dmxSize : kPassLimit;
    if (CheckTsBuffer(m_dmxSizeOnce, &ready) != 0) return Fail(7, "CheckTsBuffer()", ER_TS_CHECK, __LINE__);
    *p_status = ready ? STATUS_RUN : STATUS_NOT_YET;
    return 0;
}

void HdAvcIndexDemultiplexFilter::ClosePicture() {
    if (!mb_pictureOpen) return;
    // A unit never needs more entries than the array holds; more are dropped, not written past it.
    if (m_videoInfoNum < kPictures) m_pictures[m_videoInfoNum++] = m_picture;
    ++m_totalPictures;
    if (HdAvcDemultiplexMcmd::m_monFlagInfo) {
        BaseDemultiplexMon::VideoInfo v{m_picture.infoType, m_picture.flags, m_picture.auNum, m_picture.entry,
                                        m_picture.auDataLength, m_picture.pts31_0, m_picture.dts31_0};
        BaseDemultiplexMon::DumpVideoInfo(m_videoInfoNum - 1, &v);
    }
    m_picture = DecodeVideoInfo{};
    mb_pictureOpen = false;
}

UInt32 HdAvcIndexDemultiplexFilter::ParseAdaptationField(UInt32* p_bytes) {
    *p_bytes = 0;
    UInt8 length = 0;
    UInt32 rc = mp_tsList->Read(&length, 1);
    if (rc != 0) return rc;
    *p_bytes = 1;
    if (length > 183) return ER_ADAPTATION_FIELD;
    rc = mp_tsList->Consume(length);
    if (rc != 0) return rc;
    *p_bytes = 1u + length;
    return 0;
}

UInt32 HdAvcIndexDemultiplexFilter::ParsePESPacketHeader(UInt32 length, PesHeader* header) {
    *header = PesHeader{};
    if (length < 6) {
        mp_tsList->Consume(length);
        header->headerBytes = length;
        return ER_PAYLOAD_LENGTH;
    }
    UInt8 fixed[9] = {};
    UInt32 rc = mp_tsList->Read(fixed, 6);
    if (rc != 0) return rc;
    header->headerBytes = 6;
    if (HeaderOnlySix(fixed[3])) return 0;
    if (length < 9) {
        mp_tsList->Consume(length - 6);
        header->headerBytes = length;
        return ER_PAYLOAD_LENGTH;
    }
    rc = mp_tsList->Read(fixed + 6, 3);
    if (rc != 0) return rc;
    header->headerBytes = 9;
    const UInt32 dataLength = fixed[8];
    // The fields, as far as they lie in this packet.
    UInt8 fields[kPayload] = {};
    const UInt32 room = length - 9;
    const UInt32 have = dataLength < room ? dataLength : room;
    rc = mp_tsList->Read(fields, have);
    if (rc != 0) return rc;
    header->headerBytes += have;
    UInt32 announced = AnnouncedBytes(fixed[7], fields, have);
    const UInt32 total = announced > dataLength ? announced : dataLength;
    if (total > room) {
        // The header runs past its packet: the rest of the payload is dropped.
        mp_tsList->Consume(room - have);
        header->headerBytes = length;
        return ER_PAYLOAD_LENGTH;
    }
    if (total > have) {
        rc = mp_tsList->Consume(total - have);
        if (rc != 0) return rc;
        header->headerBytes += total - have;
    }
    header->ptsDtsFlags = (fixed[7] >> 6) & 3;
    if (header->ptsDtsFlags >= 2) header->pts = Time33(fields);
    if (header->ptsDtsFlags == 3) header->dts = Time33(fields + 5);
    if (HdAvcDemultiplexMcmd::m_monFlagInfo) {
        MonLib::PutStr("-- PES Header -----------------------");
        MonLib::PutCrLf();
        Info("  stream_id                : ", fixed[3], true);
        Info("  PES_packet_length        : ", static_cast<UInt32>(fixed[4] << 8 | fixed[5]));
        Info("  PTS_DTS_flags            : ", header->ptsDtsFlags);
        Info("  PES_header_data_length   : ", dataLength);
        if (header->ptsDtsFlags >= 2) Info("  PTS                      : ", static_cast<UInt32>(header->pts), true);
        if (header->ptsDtsFlags == 3) Info("  DTS                      : ", static_cast<UInt32>(header->dts), true);
    }
    return 0;
}

UInt32 HdAvcIndexDemultiplexFilter::ParsePayloadVideo(UInt32 length, const TsHeader& ts) {
    if (length > kPayload) return ER_PAYLOAD_LENGTH;
    UInt32 consumed = 0;
    if (ts.payloadUnitStartIndicator) {
        if (m_processUnit == 1 && mb_pictureOpen) {
            // The first PES packet of the unit is the only picture taken.
            ClosePicture();
            mb_unitComplete = true;
        }
        PesHeader pes;
        const UInt32 rc = ParsePESPacketHeader(length, &pes);
        consumed = pes.headerBytes;
        if (rc != 0) return rc;
        if (!mb_unitComplete) {
            if (!mb_pictureOpen) {
                m_picture = DecodeVideoInfo{};
                m_picture.infoType = kIndexPicture;
                m_picture.entry = mb_entryPointPending ? 1 : 0;
                mb_entryPointPending = false;
                const UInt8 pts32 = static_cast<UInt8>((pes.pts >> 32) & 1);
                if (pes.ptsDtsFlags == 3) {
                    const UInt8 dts32 = static_cast<UInt8>((pes.dts >> 32) & 1);
                    m_picture.flags = static_cast<UInt8>(3 << 2 | dts32 << 1 | pts32);
                    m_picture.pts31_0 = static_cast<UInt32>(pes.pts);
                    m_picture.dts31_0 = static_cast<UInt32>(pes.dts);
                } else {
                    m_picture.flags = static_cast<UInt8>(2 << 2 | pts32 << 1 | pts32);
                    m_picture.pts31_0 = static_cast<UInt32>(pes.pts);
                    m_picture.dts31_0 = static_cast<UInt32>(pes.pts);
                }
                mb_pictureOpen = true;
            }
            ++m_picture.auNum;
            const UInt64 first = (UInt64{m_piDemuxData.bit32 & 1u} << 32) | m_piDemuxData.firstPresentVpts31_0;
            const UInt64 last = (UInt64{(m_piDemuxData.bit32 >> 1) & 1u} << 32) | m_piDemuxData.lastPresentVpts31_0;
            const bool decodeSet = m_piDemuxData.firstDecodeVpts31_0 != 0 || (m_piDemuxData.bit32 & 4u) != 0;
            const UInt32 pts32 = static_cast<UInt32>((pes.pts >> 32) & 1);
            if (pes.pts < first) {
                m_piDemuxData.firstPresentVpts31_0 = static_cast<UInt32>(pes.pts);
                m_piDemuxData.bit32 = (m_piDemuxData.bit32 & ~1u) | pts32;
            }
            if (pes.pts > last) {
                m_piDemuxData.lastPresentVpts31_0 = static_cast<UInt32>(pes.pts);
                m_piDemuxData.bit32 = (m_piDemuxData.bit32 & ~2u) | pts32 << 1;
            }
            if (!decodeSet) {
                m_piDemuxData.firstDecodeVpts31_0 = static_cast<UInt32>(pes.pts);
                m_piDemuxData.bit32 = (m_piDemuxData.bit32 & ~4u) | pts32 << 2;
            }
        }
    }
    if (consumed >= length) return 0;
    const UInt32 rest = length - consumed;
    // The rest of a unit after its picture, and bytes before the unit's first PES start,
    // which no record would describe, are passed over.
    if (mb_unitComplete || !mb_pictureOpen) return mp_tsList->Consume(rest);
    const UInt32 rc = mp_tsList->Copy(mp_videoEsList, rest, mp_tmpLinkedList);
    if (rc != 0) return rc;
    m_picture.auDataLength += rest;
    m_videoEsSize += rest;
    return 0;
}

UInt32 HdAvcIndexDemultiplexFilter::demultiplex() {
    m_piDemuxData = PiDemuxData{};
    m_piDemuxData.firstPresentVpts31_0 = static_cast<UInt32>(kNoFirstPresent);
    m_piDemuxData.bit32 = 1;
    mb_entryPointPending = true;
    mb_unitComplete = false;
    UInt32 rc = 0;
    UInt32 consumed = 0;
    while (rc == 0 && mp_tsList->GetTotal(&consumed) == 0 && consumed < m_dmxSizeOnce) {
        UInt8 extra[4] = {};
        UInt8 h[4] = {};
        rc = mp_tsList->Read(extra, 4);
        if (rc == 0) rc = mp_tsList->Read(h, 4);
        if (rc != 0) {
            ++m_totalPktCnt;
            break;
        }
        TsHeader ts{h[0], (h[1] & 0x80) != 0, (h[1] & 0x40) != 0, (h[1] & 0x20) != 0,
                    static_cast<UInt16>((h[1] & 0x1F) << 8 | h[2]), static_cast<UInt8>(h[3] >> 6),
                    static_cast<UInt8>((h[3] >> 4) & 3), static_cast<UInt8>(h[3] & 0xF)};
        UInt32 adaptation = 0;
        if (ts.adaptationFieldControl == 2 || ts.adaptationFieldControl == 3) {
            rc = ParseAdaptationField(&adaptation);
            if (rc != 0) {
                if (HdAvcDemultiplexMcmd::m_monFlagErr) {
                    MonLib::PutStr("   ParseAdaptationField Error : 0x");
                    MonLib::PutHex(8, rc);
                    MonLib::PutStr(" dmx size : ");
                    MonLib::PutDec(consumed);
                    MonLib::PutStr(" packet : ");
                    MonLib::PutDec(m_totalPktCnt);
                    MonLib::PutCrLf();
                }
                ++m_totalPktCnt;
                break;
            }
        }
        const UInt32 payload = kPayload - adaptation;
        if (ts.adaptationFieldControl != 1 && ts.adaptationFieldControl != 3) {
            // No payload: what is left of the packet is passed over, so the next one is met whole.
            if (payload > 0) rc = mp_tsList->Consume(payload);
            ++m_totalPktCnt;
            continue;
        }
        bool matched = false;
        for (UInt32 i = 0; i < m_pidNum && !matched; ++i) {
            if (m_pidTable[i].pid != ts.pid) continue;
            matched = true;
            rc = (this->*m_pidTable[i].handler)(payload, ts);
        }
        if (!matched) rc = mp_tsList->Consume(payload);
        if (rc == 0 && mb_unitComplete && mp_tsList->GetTotal(&consumed) == 0 && consumed < m_dmxSizeOnce)
            mp_tsList->Consume(m_dmxSizeOnce - consumed);
        ++m_totalPktCnt;
    }
    ClosePicture();
    if (HdAvcDemultiplexMcmd::m_monFlagInfo) {
        MonLib::PutStr(" --- [PiDemuxData] --------------------");
        MonLib::PutCrLf();
        Info("  firstPresentVpts : ", m_piDemuxData.firstPresentVpts31_0, true);
        Info("  lastPresentVpts  : ", m_piDemuxData.lastPresentVpts31_0, true);
        Info("  firstDecodeVpts  : ", m_piDemuxData.firstDecodeVpts31_0, true);
        Info("  bit32            : ", m_piDemuxData.bit32, true);
    }
    mb_demuxDone = true;
    if (rc != 0) return rc;
    if (m_videoEsSize == 0 || m_videoEsSize > kVideoLimit) return ER_NO_VIDEO;
    return 0;
}

// ---- transfer --------------------------------------------------------------------------------

UInt32 HdAvcIndexDemultiplexFilter::CheckExecutableXfer(Int32* p_status) {
    *p_status = STATUS_NOT_YET;
    if (m_videoEsSize == 0) {
        *p_status = STATUS_SKIP;
        return 0;
    }
    bool ready = false;
    if (CheckVideoEsBuffer(m_videoEsSize, &ready) != 0)
        return Fail(5, "CheckVideoEsBuffer()", ER_VIDEO_ES_CHECK, __LINE__);
    *p_status = ready ? STATUS_RUN : STATUS_NOT_YET;
    return 0;
}

UInt32 HdAvcIndexDemultiplexFilter::Xfer() {
    UInt32 rc = 0;
    if (m_videoEsSize > 0 && mp_tmpLinkedList->Xfer() != 0) rc = Fail(66, "mp_tmpLinkedList->Xfer()", ER_DMA, __LINE__);
    if (rc == 0 && mp_videoEsPlug->SetWriteSize(m_videoEsSize) != 0)
        rc = Fail(52, "mp_videoEsPlug->SetWriteSize()", ER_VIDEO_ES_WRITE_SIZE, __LINE__);
    if (rc == 0 && mp_tsPlug->SetReadSize(m_dmxSizeOnce) != 0)
        rc = Fail(54, "mp_tsPlug->SetReadSize()", ER_TS_READ_SIZE, __LINE__);
    m_totalVideoEsSize += m_videoEsSize;
    m_totalDmxSize += m_dmxSizeOnce;
    m_videoEsSize = 0;
    m_dmxSize -= m_dmxSizeOnce < m_dmxSize ? m_dmxSizeOnce : m_dmxSize;
    return rc;
}

// ---- set info --------------------------------------------------------------------------------

UInt32 HdAvcIndexDemultiplexFilter::CheckExecutableSetInfo(Int32* p_status) {
    *p_status = STATUS_NOT_YET;
    if (m_dmxSize > 0) {
        *p_status = STATUS_SKIP;
        return 0;
    }
    bool videoReady = false, piReady = false;
    if (CheckVideoInfoBuffer(m_videoInfoNum + 1, &videoReady) != 0)
        return Fail(8, "CheckVideoInfoBuffer()", ER_SETINFO_VIDEO_CHECK, __LINE__);
    if (CheckPiDemuxData(1, &piReady) != 0) return Fail(67, "CheckPiDemuxData()", ER_SETINFO_PI_CHECK, __LINE__);
    *p_status = videoReady && piReady ? STATUS_COMPLETE : STATUS_NOT_YET;
    return 0;
}

UInt32 HdAvcIndexDemultiplexFilter::SetInfo() {
    const UInt32 count = m_videoInfoNum;
    m_videoInfoNum = 0;
    for (UInt32 i = 0; i <= count; ++i) {
        void* p = nullptr;
        UInt32 size = 0;
        UInt32 rc = mp_videoInfoList->Get(i, &p, &size);
        if (rc == 0 && (p == nullptr || size < sizeof(DecodeVideoInfo))) rc = BaseFilter::E_INVALID_ARG;
        if (rc != 0) return rc;
        DecodeVideoInfo end{};
        end.infoType = kIndexEnd;
        std::memcpy(p, i < count ? &m_pictures[i] : &end, sizeof(DecodeVideoInfo));
    }
    UInt32 rc = mp_videoInfoPlug->SetWriteSize(count + 1);
    if (rc != 0) return rc;
    rc = mp_dmxInfoPlug->SetReadSize(1);
    if (rc != 0) return rc == BaseFilter::E_NOT_CONNECTED ? rc : Fail(0, "mp_dmxInfoPlug->SetReadSize()", ER_DMX_INFO_READ_SIZE, __LINE__);
    void* p = nullptr;
    UInt32 size = 0;
    rc = mp_piDemuxDataList->Get(0, &p, &size);
    if (rc == 0 && (p == nullptr || size < sizeof(PiDemuxData))) rc = BaseFilter::E_INVALID_ARG;
    if (rc != 0) return rc;
    std::memcpy(p, &m_piDemuxData, sizeof m_piDemuxData);
    if (mp_piDemuxDataPlug->SetWriteSize(1) != 0)
        return Fail(0, "mp_piDemuxDataPlug->SetWriteSize()", ER_PI_DEMUX_WRITE_SIZE, __LINE__);
    return 0;
}

UInt32 HdAvcIndexDemultiplexFilter::SetErrorInfo() {
    void* p = nullptr;
    UInt32 size = 0;
    mp_videoInfoList->Clear();
    UInt32 rc = mp_videoInfoPlug->GetWritePointer(mp_videoInfoList);
    if (rc == 0) rc = mp_videoInfoList->Get(0, &p, &size);
    if (rc == 0 && (p == nullptr || size < sizeof(DecodeVideoInfo))) rc = BaseFilter::E_INVALID_ARG;
    if (rc != 0) return Fail(16, "mp_videoInfoList->Get()", rc, __LINE__);
    DecodeVideoInfo error{};
    error.infoType = kIndexError;
    std::memcpy(p, &error, sizeof error);
    if (mp_videoInfoPlug->SetWriteSize(1) != 0)
        return Fail(56, "mp_videoInfoPlug->SetWriteSize()", ER_ERROR_VIDEO_INFO, __LINE__);
    mp_piDemuxDataList->Clear();
    rc = mp_piDemuxDataPlug->GetWritePointer(mp_piDemuxDataList);
    if (rc == 0) rc = mp_piDemuxDataList->Get(0, &p, &size);
    if (rc == 0 && (p == nullptr || size < sizeof(PiDemuxData))) rc = BaseFilter::E_INVALID_ARG;
    if (rc != 0) return rc;
    PiDemuxData status{};
    status.error = ER_PI_DEMUX_STATUS;
    std::memcpy(p, &status, sizeof status);
    if (mp_piDemuxDataPlug->SetWriteSize(1) != 0)
        return Fail(0, "mp_piDemuxDataPlug->SetWriteSize()", ER_PI_DEMUX_WRITE_SIZE, __LINE__);
    return 0;
}
