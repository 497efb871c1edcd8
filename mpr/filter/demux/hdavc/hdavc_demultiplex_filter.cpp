/*
 * Splits stretches of AVCHD transport packets into video and audio elementary streams with records
 * describing their pieces. demultiplex parses a stretch into the payload table and the info tables
 * and queues a DemultiplexedTsInfo; Xfer moves its payload to the output rings by DMA; SetInfo
 * hands out records whose bytes have been moved. Each step uses lists that its CheckExecutable
 * method has just filled, so the check must come first. Stretches are finished in order of
 * arrival, the oldest at index 0 of the pending array, and the info tables are emptied from the
 * front to match.
 */
#include "mpr/filter/demux/hdavc/hdavc_demultiplex_filter.h"

#include <cstring>
#include <initializer_list>

#include "mpr/filter/demux/hdavc/hdavc_demultiplex_mcmd.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/stop_watch.h"

namespace {

// The largest 33-bit time, which also serves as the start value when a minimum is looked for.
constexpr UInt64 kTimeMask = (UInt64{1} << 33) - 1;
// A transport packet by itself, without the four bytes that ParsePacket skips in front of it.
constexpr UInt32 kTsPacket = 188;

// Joins the 33 bits of a PES time from five bytes, leaving out the marker bits between them. The
// bytes 21 00 05 BF 21 give 65536 + 24448 + 16 = 90000, one second of the 90 kHz clock.
UInt64 pes_time(const UInt8* p) {
    return (UInt64{static_cast<UInt8>(p[0] & 0x0E)} << 29) | (UInt64{p[1]} << 22) |
           (UInt64{static_cast<UInt8>(p[2] & 0xFE)} << 14) | (UInt64{p[3]} << 7) | (p[4] >> 1);
}

// A record keeps the low 32 bits in its own field and bit 32 in flag bit 0; times must be compared
// with both together.
UInt64 audio_pts(const DecodeAudioInfo& info) { return (UInt64{info.flags & 1u} << 32) | info.pts31_0; }

void put_line(const char* label, UInt32 value) {
    MonLib::PutStr(label);
    MonLib::PutDec(value);
    MonLib::PutCrLf();
}

void put_hex_line(const char* label, UInt64 value) {
    MonLib::PutStr(label);
    MonLib::PutStr("0x");
    if (value >> 32 != 0) MonLib::PutHex(8, static_cast<UInt32>(value >> 32));
    MonLib::PutHex(8, static_cast<UInt32>(value));
    MonLib::PutCrLf();
}

constexpr const char* kRule = "--------------------------------------";

// What a check found on one list and what it needs there (information printing).
void put_need(const char* label, UInt64 have, UInt64 need) {
    if (!HdAvcDemultiplexMcmd::m_monFlagInfo) return;
    MonLib::PutStr(label);
    MonLib::PutDec(static_cast<UInt32>(have));
    MonLib::PutStr(" / ");
    MonLib::PutDec(static_cast<UInt32>(need));
    MonLib::PutCrLf();
}

// The title of a check's figures, and the rule after them however the check ends.
class CheckFigures {
public:
    explicit CheckFigures(const char* title) {
        if (!HdAvcDemultiplexMcmd::m_monFlagInfo) return;
        MonLib::PutStr(title);
        MonLib::PutCrLf();
    }
    ~CheckFigures() {
        if (!HdAvcDemultiplexMcmd::m_monFlagInfo) return;
        MonLib::PutStr(kRule);
        MonLib::PutCrLf();
    }
    // A copy would print the closing rule a second time from its own destructor.
    CheckFigures(const CheckFigures&) = delete;
    CheckFigures& operator=(const CheckFigures&) = delete;
};

constexpr const char* kBufferTitle = " -- Check Buffer Size -----------------";
constexpr const char* kInfoTitle = "-- Check Info Size -------------------";

// The areas of a destination list, walked from a byte offset.
struct AreaWalk {
    const BaseList* list;
    Int64 offset;  // virtual minus physical
};

// Queues `size` bytes from `source` to the areas of `walk` at byte `at`; a piece that
// crosses the end of an area continues in the next one.
UInt32 queue_copy(DmacLinkedList* link, const AreaWalk& walk, UInt32 at, UInt32 source, UInt32 size) {
    UInt32 area = 0;
    while (size > 0) {
        void* p = nullptr;
        UInt32 length = 0;
        // The list ended before the bytes did. Pieces already queued stay in the link list, but
        // Xfer returns on the error before it executes them.
        if (walk.list->Get(area, &p, &length) != 0) return HdAvcDemultiplexFilter::ER_PAYLOAD_TABLE;
        if (at >= length) {
            at -= length;
            ++area;
            continue;
        }
        // With areas of 1000 and 500 bytes, 184 bytes at offset 900 become two links: 100 bytes to
        // the end of the first area and 84 to the start of the second.
        const UInt32 k = size < length - at ? size : length - at;
        // The DMA engine takes physical addresses, so the offset of the ring's virtual memory is
        // taken off.
        const auto destination = static_cast<UInt32>(reinterpret_cast<intptr_t>(p) + at - walk.offset);
        const UInt32 rc = link->AddPhysical(destination, source, k);
        if (rc != 0) return rc;
        source += k;
        size -= k;
        at = 0;
        ++area;
    }
    return 0;
}

}  // namespace

// Entries count 16-bit words, which is why Ac3FrameBytes doubles them. The three groups of 38
// stand in the order of fscod 0, 1 and 2.
const UInt16 HdAvcDemultiplexFilter::m_dolbyAc3FrameSizeTable[3 * 38] = {
    // 48 kHz
    64, 64, 80, 80, 96, 96, 112, 112, 128, 128, 160, 160, 192, 192, 224, 224, 256, 256, 320, 320, 384, 384, 448,
    448, 512, 512, 640, 640, 768, 768, 896, 896, 1024, 1024, 1152, 1152, 1280, 1280,
    // 44.1 kHz
    69, 70, 87, 88, 104, 105, 121, 122, 139, 140, 174, 175, 208, 209, 243, 244, 278, 279, 348, 349, 417, 418, 487,
    488, 557, 558, 696, 697, 835, 836, 975, 976, 1114, 1115, 1253, 1254, 1393, 1394,
    // 32 kHz
    96, 96, 120, 120, 144, 144, 168, 168, 192, 192, 240, 240, 288, 288, 336, 336, 384, 384, 480, 480, 576, 576, 672,
    672, 768, 768, 960, 960, 1152, 1152, 1344, 1344, 1536, 1536, 1728, 1728, 1920, 1920};

// Returns the AC-3 frame size in bytes, or 0 for a code that names none. 0x1E has fscod 0 and
// frmsizecod 30, which gives 896 words or 1792 bytes.
UInt32 HdAvcDemultiplexFilter::Ac3FrameBytes(UInt8 fscodFrmsizecod) {
    const UInt32 fscod = fscodFrmsizecod >> 6;
    const UInt32 frmsizecod = fscodFrmsizecod & 0x3F;
    // A code past the table is no frame size of any rate: read as the reserved rate.
    if (fscod == 3 || frmsizecod >= 38) return 0;
    return 2u * m_dolbyAc3FrameSizeTable[fscod * 38 + frmsizecod];
}

// Only whole frames count: 4000 bytes in frames of 1792 are two frames. A frame size of 0 is
// refused before the division and leaves the ticks at 0.
UInt32 HdAvcDemultiplexFilter::Ac3Duration(UInt32 bytes, UInt32 frameBytes, UInt32* p_ticks) {
    *p_ticks = 0;
    if (frameBytes == 0) return ER_AUDIO_INFO_FULL;
    *p_ticks = bytes / frameBytes * kAc3FrameTicks;
    return 0;
}

// The parameters are read without a null test, so p_initParam must be valid. The payload table is
// sized by the link area, 16 bytes to a link with two held back: an area of 16000 bytes gives 998
// entries. The info tables keep two records back as well, and sizes below two give 0 instead of
// wrapping around.
HdAvcDemultiplexFilter::HdAvcDemultiplexFilter(ThreadInfo::Tid tid, const DmxInitParam* p_initParam)
    : BaseDemultiplexFilter(tid),
      m_initParam(*p_initParam),
      mp_dmxInfoPlug(new DMXInfoInputPlug()),
      mp_videoInfoPlug(new DecodeVideoInfoOutputPlug()),
      mp_audioInfoPlug(new DecodeAudioInfoOutputPlug()),
      mp_tsPlug(new HdAvcTsInputPlug()),
      mp_videoEsPlug(new VideoEsOutputPlug()),
      mp_audioEsPlug(new AudioEsOutputPlug()),
      mp_piDemuxDataPlug(new PiDemuxDataOutputPlug()),
      mp_dmxInfoList(new BaseList(1)),
      mp_videoInfoList(new BaseList(p_initParam->videoInfoListNum)),
      mp_audioInfoList(new BaseList(p_initParam->audioInfoListNum)),
      mp_piDemuxDataList(new BaseList(1)),
      mp_tsList(new DmxStreamList(p_initParam->tsListNum, static_cast<intptr_t>(p_initParam->memOffsetTs), 0)),
      mp_videoEsList(
          new DmxStreamList(p_initParam->videoEsListNum, static_cast<intptr_t>(p_initParam->memOffsetVideoEs), 0)),
      mp_audioEsList(
          new DmxStreamList(p_initParam->audioEsListNum, static_cast<intptr_t>(p_initParam->memOffsetAudioEs), 0)),
      mp_linkedList(new DmacLinkedList(p_initParam->linkListAreaAdr, p_initParam->linkListAreaSize,
                                       p_initParam->linkListAreaAdrOffset)),
      m_dmxInfo(),
      m_linkedListMaxNum(p_initParam->linkListAreaSize / 16 >= 2 ? p_initParam->linkListAreaSize / 16 - 2 : 0),
      m_payloadUsed(0),
      m_payloadRead(0),
      m_payloadWrite(0),
      m_videoInfoListIndex(0),
      m_videoInfoBufMaxSize(p_initParam->videoInfoListNum >= 2 ? p_initParam->videoInfoListNum - 2 : 0),
      m_audioInfoListIndex(0),
      m_audioInfoBufMaxSize(p_initParam->audioInfoListNum >= 2 ? p_initParam->audioInfoListNum - 2 : 0),
      m_demultiplexedTsInfo(),
      m_demultiplexedTsInfoInd(0),
      m_unitVideoBytes(0),
      m_unitAudioBytes(0),
      m_unitEntries(0),
      m_unitVideoUnmarked(0),
      m_unitStartWrite(0),
      m_unitVideoTableStart(0),
      m_unitAudioTableStart(0),
      m_unitCarried(0),
      m_unitCarriedRecord(0),
      m_unitFirstGroupEntry(0),
      mb_unitGroupOpened(false),
      mb_unitFirstVideo(false),
      m_minPts(0),
      m_maxPts(0),
      m_firstPts(0),
      mb_havePts(false),
      mb_videoPesOpen(false),
      m_videoPesBytes(0),
      mb_videoPesFirst(false),
      m_videoPesFirstEntry(0),
      m_audioGatherLimit(0),
      m_audioFrameBytes(0),
      m_audioFrameTicks(0),
      PRE_V_E_PTM(0),
      PRE_A_E_PTM(0),
      m_remainApiBorderNum(0),
      mb_error(false),
      m_deferredError(0),
      mb_terminated(false),
      m_retryCount(0),
      mb_errorInjection(false),
      m_infoUnit(0),
      m_totalVideoEsSize(0),
      m_totalAudioEsSize(0),
      m_totalTsSize(0),
      m_totalDmxInfoNum(0),
      m_totalVideoInfoNum(0),
      m_totalAudioInfoNum(0),
      m_totalPktCnt(0),
      m_totalDmxTime(0),
      m_totalXferTime(0) {
    // The parentheses zero the entries. At least one entry is allocated even when the link area is
    // too small for any.
    mp_payload = new Payload[m_linkedListMaxNum > 0 ? m_linkedListMaxNum : 1]();
    mp_videoInfoTable = new DecodeVideoInfo[m_initParam.videoInfoListNum + 1]();
    mp_audioInfoTable = new DecodeAudioInfo[m_initParam.audioInfoListNum + 1]();
    // The reader's news of a unit read and the decoder's of room made end the wait between
    // two looks at once (the next look would come after up to 100 ms).
    mp_dmxInfoPlug->SetNotice(&BaseThreadFilter::CutCommandWaitOf, this);
    mp_tsPlug->SetNotice(&BaseThreadFilter::CutCommandWaitOf, this);
    for (BaseOutputPlug* out : {static_cast<BaseOutputPlug*>(mp_videoEsPlug), static_cast<BaseOutputPlug*>(mp_audioEsPlug),
                                static_cast<BaseOutputPlug*>(mp_videoInfoPlug), static_cast<BaseOutputPlug*>(mp_audioInfoPlug)})
        out->SetNotice(&BaseThreadFilter::CutCommandWaitOf, this);
    if (HdAvcDemultiplexMcmd::m_monFlagInfo) {
        MonLib::PutStr("-- DmxInitParam ---------------------");
        MonLib::PutCrLf();
        put_hex_line("linkListAreaAdr       : ", reinterpret_cast<uintptr_t>(m_initParam.linkListAreaAdr));
        put_hex_line("linkListAreaSize      : ", m_initParam.linkListAreaSize);
        put_hex_line("linkListAreaAdrOffset : ", static_cast<UInt64>(m_initParam.linkListAreaAdrOffset));
        put_hex_line("memOffsetTs           : ", static_cast<UInt64>(m_initParam.memOffsetTs));
        put_hex_line("memOffsetVideoEs      : ", static_cast<UInt64>(m_initParam.memOffsetVideoEs));
        put_hex_line("memOffsetAudioEs      : ", static_cast<UInt64>(m_initParam.memOffsetAudioEs));
        put_line("videoInfoListNum      : ", m_initParam.videoInfoListNum);
        put_line("audioInfoListNum      : ", m_initParam.audioInfoListNum);
        put_line("tsListNum             : ", m_initParam.tsListNum);
        put_line("videoEsListNum        : ", m_initParam.videoEsListNum);
        put_line("audioEsListNum        : ", m_initParam.audioEsListNum);
    }
    // The monitor commands act on one filter, the one constructed last.
    HdAvcDemultiplexMcmd::mp_dmx = this;
    log::Put(2, kLogMain, 1, 0, 0, 0);
}

HdAvcDemultiplexFilter::~HdAvcDemultiplexFilter() {
    Terminate();
    // Cleared only while it still points here, so the end of an older filter does not detach a
    // newer one from the monitor.
    if (HdAvcDemultiplexMcmd::mp_dmx == this) HdAvcDemultiplexMcmd::mp_dmx = nullptr;
    delete mp_dmxInfoList;
    delete mp_videoInfoList;
    delete mp_audioInfoList;
    delete mp_piDemuxDataList;
    delete mp_tsList;
    delete mp_videoEsList;
    delete mp_audioEsList;
    delete mp_linkedList;
    delete[] mp_payload;
    delete[] mp_videoInfoTable;
    delete[] mp_audioInfoTable;
    delete mp_dmxInfoPlug;
    delete mp_videoInfoPlug;
    delete mp_audioInfoPlug;
    delete mp_tsPlug;
    delete mp_videoEsPlug;
    delete mp_audioEsPlug;
    delete mp_piDemuxDataPlug;
    log::Put(2, kLogMain, 2, 0, 0, 0);
}

// Prints the failure when error printing is on, logs the code in two halves and returns it
// unchanged, so callers can write return Fail(...). Some callers use it just to report and go on.
UInt32 HdAvcDemultiplexFilter::Fail(UInt32 sub, const char* text, UInt32 code, int line) const {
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
    log::Put(16, kLogMain, sub, code >> 16, code & 0xFFFF, 0);
    return code;
}

// ---- Run and Stop ----------------------------------------------------------------------------

UInt32 HdAvcDemultiplexFilter::Run() {
    // Everything left from an earlier run is forgotten here: lists, tables, pending stretches, the
    // open audio group and the totals. A held error or a termination would otherwise keep
    // CheckExecutableDemultiplex from reading input.
    mp_dmxInfoList->Clear();
    mp_videoInfoList->Clear();
    mp_audioInfoList->Clear();
    mp_tsList->Clear();
    mp_videoEsList->Clear();
    mp_audioEsList->Clear();
    PRE_V_E_PTM = PRE_A_E_PTM = 0;
    m_payloadUsed = m_payloadRead = m_payloadWrite = 0;
    m_videoInfoListIndex = m_audioInfoListIndex = 0;
    std::memset(mp_videoInfoTable, 0, sizeof(DecodeVideoInfo) * (m_initParam.videoInfoListNum + 1));
    std::memset(mp_audioInfoTable, 0, sizeof(DecodeAudioInfo) * (m_initParam.audioInfoListNum + 1));
    m_demultiplexedTsInfoInd = 0;
    m_audioGroup = AudioGroup();
    m_audioFrameBytes = m_audioFrameTicks = 0;
    m_remainApiBorderNum = 0;
    mb_videoPesOpen = false;
    mb_error = false;
    m_deferredError = 0;
    mb_terminated = false;
    m_retryCount = 0;
    m_dmxInfo = HdAvcDmxInfo();
    m_totalVideoEsSize = m_totalAudioEsSize = m_totalTsSize = 0;
    m_totalDmxInfoNum = m_totalVideoInfoNum = m_totalAudioInfoNum = m_totalPktCnt = 0;
    m_totalDmxTime = m_totalXferTime = 0;
    m_infoUnit = HdAvcDemultiplexMcmd::m_processUnit;
    // Audio and play-index plugs are not required; the steps test for them where they use them.
    const bool connected = mp_dmxInfoPlug->IsConnected() && mp_videoInfoPlug->IsConnected() &&
                           mp_tsPlug->IsConnected() && mp_videoEsPlug->IsConnected();
    const UInt32 rc = connected ? 0u : static_cast<UInt32>(ER_PLUG);
    log::Put(2, kLogMain, 3, rc >> 16, rc & 0xFFFF, 0);
    return rc;
}

UInt32 HdAvcDemultiplexFilter::Stop() {
    log::Put(2, kLogMain, 4, 0, 0, 0);
    return 0;
}

// ---- list access -----------------------------------------------------------------------------

UInt32 HdAvcDemultiplexFilter::FreeSlots(BaseOutputPlug* plug, BaseList* list, UInt32* p_slots) const {
    *p_slots = 0;
    // The list is emptied before it is filled again and stays filled after the call, since SetInfo
    // and SetErrorInfo write their records through its slots.
    list->Clear();
    const UInt32 rc = plug->GetWritePointer(list);
    if (rc != 0) return rc;
    *p_slots = list->GetNum();
    return 0;
}

UInt32 HdAvcDemultiplexFilter::FreeBytes(BaseOutputPlug* plug, DmxStreamList* list, UInt32* p_bytes) const {
    *p_bytes = 0;
    // As with FreeSlots the list outlives the call: Xfer addresses its DMA destinations through
    // the areas found here.
    list->Clear();
    UInt32 rc = plug->GetWritePointer(list);
    if (rc == 0) rc = list->GetStreamSize(p_bytes);
    return rc;
}

UInt32 HdAvcDemultiplexFilter::TsBytes(UInt32* p_bytes) {
    *p_bytes = 0;
    // Leaves mp_tsList describing the unread transport bytes, which PlaceCursor and AdvanceCursor
    // then walk.
    mp_tsList->Clear();
    UInt32 rc = mp_tsPlug->GetReadPointer(mp_tsList);
    if (rc == 0) rc = mp_tsList->GetStreamSize(p_bytes);
    return rc;
}

// The demultiplex information at the input, copied into the current one.
UInt32 HdAvcDemultiplexFilter::ReadDmxInfo(bool* p_have) {
    *p_have = false;
    mp_dmxInfoList->Clear();
    if (mp_dmxInfoPlug->GetReadPointer(mp_dmxInfoList) != 0) {
        return Fail(65, "mp_dmxInfoPlug->GetReadPointer()", ER_DMX_INFO_READ, __LINE__);
    }
    put_need("dmxInfoNum  :  ", mp_dmxInfoList->GetNum(), 1);
    // An empty input is no error; the caller sees p_have false and waits.
    if (mp_dmxInfoList->GetNum() == 0) return 0;
    void* p = nullptr;
    UInt32 size = 0;
    if (mp_dmxInfoList->Get(0, &p, &size) != 0 || p == nullptr || size < sizeof(HdAvcDmxInfo)) {
        return Fail(20, "mp_dmxInfoList->Get()", ER_DMX_INFO_GET, __LINE__);
    }
    const HdAvcDmxInfo in = *static_cast<const HdAvcDmxInfo*>(p);
    // The current information is reset first and then given only what belongs to the record's
    // type, so an error or terminate record does not bring stale PIDs or sizes along.
    m_dmxInfo = HdAvcDmxInfo();
    m_dmxInfo.InfoType = in.InfoType;
    m_dmxInfo.b_audioEnable = in.b_audioEnable;
    if (in.InfoType == HdAvcDmxInfo::NORMAL) {
        m_dmxInfo = in;
        // This decides how many audio slots CheckExecutableSetInfo asks for: room for all records
        // of the stretch with 1, two slots with 0.
        m_infoUnit = in.m_typeOfVideo > VIDEO_CODEC_MPEG_2 ? 1 : 0;
        // AAC is not demultiplexed: no packet matches.
        if (in.m_typeOfAudio > AUDIO_CODEC_LPCM) m_dmxInfo.AudioPid = 0xFFFFFFFF;
    } else if (in.InfoType == HdAvcDmxInfo::TERMINATE) {
        // The flag makes CheckExecutableDemultiplex answer STATUS_SKIP from the next call on, so
        // nothing behind the terminating record is read until Run.
        mb_terminated = true;
    } else {
        m_dmxInfo.b_onlyI = in.b_onlyI;
    }
    *p_have = true;
    if (HdAvcDemultiplexMcmd::m_monFlagInfo) HdAvcDemultiplexMcmd::DumpDmxInfo(m_dmxInfo);
    return 0;
}

// ---- the demultiplex check -------------------------------------------------------------------

UInt32 HdAvcDemultiplexFilter::CheckExecutableDemultiplex(Int32* p_status) {
    *p_status = STATUS_NOT_YET;
    if (mb_terminated) {
        *p_status = STATUS_SKIP;
        return 0;
    }
    const CheckFigures figures(kBufferTitle);
    bool wait = false;
    UInt32 slots = 0;
    if (FreeSlots(mp_videoInfoPlug, mp_videoInfoList, &slots) != 0) {
        // A plug that cannot be asked is reported but does not end the filter; it counts as a wait
        // and takes the retry path at the end.
        Fail(63, "CheckVideoInfoBuffer()", ER_VIDEO_INFO_ASK, __LINE__);
        wait = true;
    } else {
        put_need("VideoInfoNum  :  ", slots, 3);
        // This return comes before the retry count, so missing record slots do not lead to
        // STATUS_SKIP.
        if (slots < 3) return 0;
    }
    if (!wait && mp_audioInfoPlug->IsConnected() && m_dmxInfo.b_audioEnable) {
        if (FreeSlots(mp_audioInfoPlug, mp_audioInfoList, &slots) != 0) {
            Fail(64, "CheckAudioInfoBuffer()", ER_AUDIO_INFO_ASK, __LINE__);
            wait = true;
        } else {
            put_need("AudioInfoNum  :  ", slots, 3);
            if (slots < 3) return 0;
        }
    }
    if (!wait && mp_piDemuxDataPlug->IsConnected()) {
        if (FreeSlots(mp_piDemuxDataPlug, mp_piDemuxDataList, &slots) != 0) {
            Fail(68, "CheckPiDemuxData()", ER_PI_DEMUX_ASK, __LINE__);
            wait = true;
        } else {
            put_need("PiDemuxDataNum  :  ", slots, 1);
            if (slots < 1) wait = true;
        }
    }
    // No input is taken while an error is held back or the pending array is full, since a new
    // stretch could not be queued behind the others.
    if (!wait && !mb_error && m_demultiplexedTsInfoInd < kMaxPending) {
        bool have = false;
        const UInt32 rc = ReadDmxInfo(&have);
        if (rc != 0) return rc;
        if (!have) {
            wait = true;
        } else {
            UInt32 pendingTs = 0;
            // Bytes of pending stretches are still in the ring, because Xfer releases them only
            // when their payload has been moved. The new stretch lies behind them, so the ring
            // must hold both.
            for (UInt32 i = 0; i < m_demultiplexedTsInfoInd; ++i) pendingTs += m_demultiplexedTsInfo[i].tsBytes;
            const UInt64 size = m_dmxInfo.size;
            // A packet yields at most one payload entry, so the packet count bounds the entries
            // needed. With a table of 998, a stretch of 1000 packets can never fit and is an
            // error, while 900 packets with 200 entries in use just wait for room.
            if (size > UInt64{m_linkedListMaxNum} * kPacket) {
                return Fail(12, "CheckDmxInfoBuffer()", ER_DMX_INFO_READ, __LINE__);
            }
            if (size > UInt64{m_linkedListMaxNum - m_payloadUsed} * kPacket) {
                wait = true;
            } else {
                UInt32 have_ts = 0;
                if (TsBytes(&have_ts) != 0) return Fail(62, "CheckTsBuffer()", ER_TS_READ, __LINE__);
                put_need("tsBufferSize  :  ", have_ts, size + pendingTs);
                if (have_ts >= size + pendingTs) {
                    *p_status = STATUS_RUN;
                    Trace("cd :");
                    return 0;
                }
                wait = true;
            }
        }
    }
    // With stretches pending, two waits in a row answer STATUS_NOT_YET and the third STATUS_SKIP,
    // after which the count starts again. Without pending stretches there is nothing to go on
    // with, and the answer stays STATUS_NOT_YET.
    if (m_demultiplexedTsInfoInd > 0 && m_retryCount > 1) {
        *p_status = STATUS_SKIP;
        m_retryCount = 0;
    } else {
        *p_status = STATUS_NOT_YET;
        ++m_retryCount;
    }
    return 0;
}

// ---- demultiplex -----------------------------------------------------------------------------

UInt32 HdAvcDemultiplexFilter::demultiplex() {
    UInt32 rc = 0;
    switch (m_dmxInfo.InfoType) {
    case HdAvcDmxInfo::NORMAL: rc = DemultiplexNormal(); break;
    case HdAvcDmxInfo::TERMINATE: {
        if (mp_dmxInfoPlug->SetReadSize(1) != 0) {
            return Fail(20, "mp_dmxInfoPlug->SetReadSize()", ER_DMX_INFO_READ_SIZE, __LINE__);
        }
        ++m_totalDmxInfoNum;
        // Termination travels through the pending array as a stretch without data, so it takes
        // effect after the stretches ahead of it have been delivered.
        DemultiplexedTsInfo unit{};
        unit.kind = UNIT_TERMINATE;
        AppendPending(unit);
        break;
    }
    default: {
        // An error record brings no pictures: the play-index record goes out with the empty range
        // that ResetRange sets.
        ResetRange();
        WritePiDemuxData(0);
        if (mp_dmxInfoPlug->SetReadSize(1) != 0) {
            return Fail(20, "mp_dmxInfoPlug->SetReadSize()", ER_DMX_INFO_READ_SIZE, __LINE__);
        }
        ++m_totalDmxInfoNum;
        DemultiplexedTsInfo unit{};
        unit.kind = UNIT_ERROR;
        // No bytes are to be moved for this unit, only borders written: one for video and, when
        // audio is in use, those for audio.
        unit.b_endOwed = true;
        unit.b_audioBorderOwed = m_dmxInfo.b_audioEnable && mp_audioInfoPlug->IsConnected();
        AppendPending(unit);
        break;
    }
    }
    Trace("d  :");
    return rc;
}

// The minimum starts at the largest time and the maximum at 0, so the first PTS sets both.
// mb_havePts tells an empty range from a real one.
void HdAvcDemultiplexFilter::ResetRange() {
    m_minPts = kTimeMask;
    m_maxPts = 0;
    m_firstPts = kTimeMask;
    mb_havePts = false;
}

UInt32 HdAvcDemultiplexFilter::PlaceCursor(TsCursor* cursor, UInt32 skip) {
    *cursor = TsCursor();
    for (;;) {
        void* p = nullptr;
        UInt32 length = 0;
        if (mp_tsList->Get(cursor->area, &p, &length) != 0) {
            cursor->at = nullptr;
            cursor->left = 0;
            return 0;  // nothing left: a stretch of size 0
        }
        // Skips the bytes of the stretches still pending. With areas of 1920 and 3840 bytes and a
        // skip of 2304, the cursor stands 384 bytes into the second area with 3456 left.
        if (skip >= length) {
            skip -= length;
            ++cursor->area;
            continue;
        }
        cursor->at = static_cast<UInt8*>(p) + skip;
        cursor->left = length - skip;
        // Packets are parsed in place and their payload is addressed directly, so an area must
        // hold whole packets from the cursor to its end.
        return cursor->left % kPacket != 0 ? static_cast<UInt32>(ER_TS_AREA) : 0u;
    }
}

UInt32 HdAvcDemultiplexFilter::AdvanceCursor(TsCursor* cursor) {
    cursor->at += kPacket;
    cursor->left -= kPacket;
    // The loop also passes over empty areas. At the end of the list the address becomes null,
    // which DemultiplexNormal tests before it reads another packet.
    while (cursor->left == 0) {
        void* p = nullptr;
        UInt32 length = 0;
        ++cursor->area;
        if (mp_tsList->Get(cursor->area, &p, &length) != 0) {
            cursor->at = nullptr;
            return 0;
        }
        cursor->at = static_cast<UInt8*>(p);
        cursor->left = length;
    }
    return cursor->left % kPacket != 0 ? static_cast<UInt32>(ER_TS_AREA) : 0u;
}

// A PES header at the start of a packet's payload; false when it does not fit the payload.
bool HdAvcDemultiplexFilter::ParsePesHeader(const UInt8* at, UInt32 length, PesHeader* header) const {
    *header = PesHeader();
    // The fixed part of the header is nine bytes, and the ninth gives the length of what follows
    // it. The header must end within this packet, as no state is kept to continue it in the next
    // one.
    if (length < 9) return false;
    const UInt32 bytes = 9u + at[8];
    if (bytes > length) return false;
    // The two flag bits are 2 for a PTS alone and 3 for PTS and DTS. The length byte is tested
    // too, so times are read only where the header has room for them: with flags 3 and a length of
    // 10, both are read and the header is 19 bytes.
    const UInt32 flags = at[7] >> 6;
    if ((flags & 2) != 0 && at[8] >= 5) {
        header->b_pts = true;
        header->pts = pes_time(at + 9);
        if (flags == 3 && at[8] >= 10) {
            header->b_dts = true;
            header->dts = pes_time(at + 14);
        }
    }
    header->headerBytes = bytes;
    if (HdAvcDemultiplexMcmd::m_monFlagPesHeader) {
        MonLib::PutStr("   PES pts : ");
        MonLib::PutDec(static_cast<UInt32>(header->pts));
        MonLib::PutStr(" dts : ");
        MonLib::PutDec(static_cast<UInt32>(header->dts));
        MonLib::PutStr(" hdr : ");
        MonLib::PutDec(bytes);
        MonLib::PutCrLf();
    }
    return true;
}

UInt32 HdAvcDemultiplexFilter::AddPayload(UInt32 physical, UInt32 size, UInt8 kind) {
    // A packet that ends with its PES header has no payload, and takes no entry.
    if (size == 0) return 0;
    // The bound on the size also makes sure that it fits the 16-bit field below.
    if (m_payloadUsed >= m_linkedListMaxNum || size >= kPacket) {
        return Fail(66, "payload table", ER_PAYLOAD_TABLE, __LINE__);
    }
    Payload& e = mp_payload[m_payloadWrite];
    e.address = physical;
    e.kind = kind;
    e.size = static_cast<UInt16>(size);
    // The table is a ring read at m_payloadRead and written here. Both indexes are equal when it
    // is empty and when it is full, so m_payloadUsed has to be kept in step with them.
    m_payloadWrite = NextEntry(m_payloadWrite);
    ++m_payloadUsed;
    // Counted for the current stretch as well, so that a failed stretch can be taken off the ring
    // again.
    ++m_unitEntries;
    return 0;
}

void HdAvcDemultiplexFilter::RefreshAudioFrame(const UInt8* at, UInt32 length) {
    if (m_dmxInfo.m_typeOfAudio == AUDIO_CODEC_LPCM) {
        if (length < 2) return;
        // The first two bytes hold the size of the audio data without the four-byte header: 03 C0
        // gives 960 + 4 = 964 bytes a frame. A payload too short to show the size leaves the last
        // known one in force.
        m_audioFrameBytes = ((UInt32{at[0]} << 8) | at[1]) + 4;
        m_audioFrameTicks = kLpcmFrameTicks;
    } else if (m_dmxInfo.m_typeOfAudio == AUDIO_CODEC_DOLBY_AC3) {
        // syncword, crc1, then fscod and frmsizecod: only bytes that are there.
        if (length < 5) return;
        // An invalid code sets size and ticks to 0. The callers test the size before dividing, and
        // then count no whole frames.
        m_audioFrameBytes = Ac3FrameBytes(at[4]);
        m_audioFrameTicks = m_audioFrameBytes != 0 ? kAc3FrameTicks : 0;
    }
}

bool HdAvcDemultiplexFilter::PutVideoInfo(const DecodeVideoInfo& info) {
    // A full table refuses the record instead of overwriting one. CloseVideoPes then withdraws the
    // bytes, because data in the ring and records must stay matched.
    if (m_videoInfoListIndex >= m_videoInfoBufMaxSize) {
        Fail(9, "VideoInfoMaxNum()", ER_VIDEO_INFO_FULL, __LINE__);
        return false;
    }
    mp_videoInfoTable[m_videoInfoListIndex++] = info;
    return true;
}

bool HdAvcDemultiplexFilter::PutAudioInfo(const DecodeAudioInfo& info) {
    if (m_audioInfoListIndex >= m_audioInfoBufMaxSize) {
        Fail(11, "AudioInfoMaxNum()", ER_AUDIO_INFO_FULL, __LINE__);
        return false;
    }
    mp_audioInfoTable[m_audioInfoListIndex++] = info;
    return true;
}

// Marks entries of `kind` from table index `from` on skipped while the marked total stays
// within `bytes`.
void HdAvcDemultiplexFilter::SkipPayload(UInt32 from, UInt32 bytes, UInt8 kind) {
    UInt32 index = from;
    const UInt32 count = EntriesFrom(from);
    for (UInt32 i = 0; i < count && bytes > 0; ++i) {
        Payload& e = mp_payload[index];
        if (e.kind == kind) {
            // An entry is marked whole or not at all: of three entries of 184 bytes, a count of
            // 400 marks two, and the 32 bytes left over do not reach the third.
            if (e.size > bytes) break;
            bytes -= e.size;
            // The entry keeps its place in the ring, so indexes and counts stay right; Xfer steps
            // over it without a copy.
            e.kind = PAYLOAD_SKIPPED;
        }
        index = NextEntry(index);
    }
}

UInt32 HdAvcDemultiplexFilter::EntriesFrom(UInt32 index) const {
    if (m_linkedListMaxNum == 0) return 0;
    // The distance from the start of the stretch, taken around the ring. In a table of 100 with
    // the stretch starting at 90, index 5 is 15 entries in, and a stretch of 40 entries has 25
    // left from there.
    const UInt32 done = (index + m_linkedListMaxNum - m_unitStartWrite) % m_linkedListMaxNum;
    return m_unitEntries > done ? m_unitEntries - done : 0;
}

// The partial frame at a stream end: the newest audio entries that fit into it are skipped.
void HdAvcDemultiplexFilter::TakeBackPartialFrame(UInt32 bytes) {
    m_unitAudioBytes -= bytes < m_unitAudioBytes ? bytes : m_unitAudioBytes;
    UInt32 index = m_payloadWrite;
    for (UInt32 i = 0; i < m_unitEntries && bytes > 0; ++i) {
        // The walk goes backwards from the entry written last and wraps from 0 to the end of the
        // table. Video entries between the audio ones are passed over.
        index = index == 0 ? m_linkedListMaxNum - 1 : index - 1;
        Payload& e = mp_payload[index];
        if (e.kind != PAYLOAD_AUDIO) continue;
        // An entry that also holds the end of the last whole frame must stay. Its surplus bytes
        // are copied to the ring but no record counts them, so Xfer does not commit them.
        if (e.size > bytes) break;
        bytes -= e.size;
        e.kind = PAYLOAD_SKIPPED;
    }
}

void HdAvcDemultiplexFilter::CloseVideoPes() {
    // Does nothing when no PES is open, so DemultiplexNormal can call it at the end of a stretch
    // whether or not ParsePacket has already closed the last one.
    if (!mb_videoPesOpen) return;
    mb_videoPesOpen = false;
    DecodeVideoInfo info{};
    info.infoType = INFO_NORMAL;
    // Without a DTS the picture is decoded at its presentation time.
    const UInt64 dts = m_videoPes.b_dts ? m_videoPes.dts : m_videoPes.pts;
    // Bit 0 is bit 32 of the PTS, bit 1 that of the DTS, and bits 2 and 3 hold 2 or 3 as in the
    // PES header. A PTS with bit 32 set and no DTS gives 1 + 2 + 8 = 11.
    info.flags = static_cast<UInt8>(((m_videoPes.pts >> 32) & 1) | (((dts >> 32) & 1) << 1) |
                                    ((m_videoPes.b_dts ? 3u : 2u) << 2));
    info.auNum = 1;
    // Set on the first video PES of the stretch and on no other.
    info.entry = mb_videoPesFirst ? 1 : 0;
    info.auDataLength = m_videoPesBytes;
    info.pts31_0 = static_cast<UInt32>(m_videoPes.pts);
    info.dts31_0 = static_cast<UInt32>(dts);
    if (!PutVideoInfo(info)) {
        // A packet that no record describes would shift the decoder: it is not delivered.
        SkipPayload(m_videoPesFirstEntry, m_videoPesBytes, PAYLOAD_VIDEO);
        m_unitVideoBytes -= m_videoPesBytes;
    }
}

void HdAvcDemultiplexFilter::OpenAudioGroup(const PesHeader& header) {
    m_audioGroup = AudioGroup();
    m_audioGroup.b_open = true;
    // The header of the first PES stays with the group, so the record that closes it carries the
    // time at which the group starts.
    m_audioGroup.header = header;
    m_audioGroup.firstEntry = m_payloadWrite;
    m_audioGroup.b_startedHere = true;
    // Remembers where the first group begun in this stretch has its entries. Entries before it
    // belong to a group carried in, which TrimAudioStart must not skip.
    if (!mb_unitGroupOpened) {
        mb_unitGroupOpened = true;
        m_unitFirstGroupEntry = m_payloadWrite;
    }
}

// Ends the open group with one record for `bytes` bytes, which is less than was gathered when the
// caller keeps only whole frames. The group is closed even if the record finds no place; the
// result tells which.
bool HdAvcDemultiplexFilter::CloseAudioGroup(UInt32 bytes) {
    DecodeAudioInfo info{};
    info.infoType = INFO_NORMAL;
    const PesHeader& h = m_audioGroup.header;
    info.flags = static_cast<UInt8>(((h.pts >> 32) & 1) | ((h.b_dts ? 3u : 2u) << 2));
    // The field has eight bits, so the count is capped instead of wrapping.
    info.auNum = static_cast<UInt8>(m_audioGroup.pesNum > 255 ? 255 : m_audioGroup.pesNum);
    info.auDataLength = bytes;
    info.pts31_0 = static_cast<UInt32>(h.pts);
    const UInt32 index = m_audioInfoListIndex;
    const bool put = PutAudioInfo(info);
    // The record that closes a group from an earlier stretch is remembered, because its bytes
    // already lie in the audio ring and TrimAudioStart has to keep it.
    if (put && !m_audioGroup.b_startedHere && m_unitCarriedRecord == kNone) m_unitCarriedRecord = index;
    if (!put) {
        // Bytes without a record are not delivered; those already in the ring are overwritten.
        SkipPayload(m_audioGroup.firstEntry, m_audioGroup.bytesHere, PAYLOAD_AUDIO);
        m_unitAudioBytes -= m_audioGroup.bytesHere;
        if (!m_audioGroup.b_startedHere) m_unitCarried = 0;
    }
    m_audioGroup = AudioGroup();
    return put;
}

void HdAvcDemultiplexFilter::EmitBorders() {
    // Writes the audio borders owed for finished stretches. The callers do this only with no group
    // open, since the bytes of an open group come before the border. The count goes down even when
    // the table refuses a border.
    while (m_remainApiBorderNum > 0) {
        DecodeAudioInfo border{};
        border.infoType = INFO_BORDER;
        PutAudioInfo(border);
        --m_remainApiBorderNum;
    }
}

UInt64 HdAvcDemultiplexFilter::AudioStart() const {
    if (!mb_havePts) return 0;
    // Carries the distance between the ends of video and audio over to the new stretch. With video
    // ended at 90000, audio at 88000 and the first picture at 180000, audio starts at 178000; had
    // audio ended at 93000, it would start at 183000. With both at 0, as after a discontinuity, it
    // starts with the first picture.
    if (PRE_V_E_PTM < PRE_A_E_PTM) return m_minPts + (PRE_A_E_PTM - PRE_V_E_PTM);
    const UInt64 lead = PRE_V_E_PTM - PRE_A_E_PTM;
    return m_minPts > lead ? m_minPts - lead : 0;
}

// Audio ahead of the stretch's start point is not played: the leading records below it are
// removed and their bytes skipped (the record closing a group carried in stays).
void HdAvcDemultiplexFilter::TrimAudioStart(UInt64 start) {
    if (HdAvcDemultiplexMcmd::m_monFlagAudio) {
        MonLib::PutStr("--------------------");
        MonLib::PutCrLf();
        put_line(" PRE_V_E_PTM : ", static_cast<UInt32>(PRE_V_E_PTM));
        put_line(" PRE_A_E_PTM : ", static_cast<UInt32>(PRE_A_E_PTM));
        put_line(" A_S_PTM     : ", static_cast<UInt32>(start));
        MonLib::PutStr("--------------------");
        MonLib::PutCrLf();
    }
    UInt32 removed = 0;
    UInt32 out = m_unitAudioTableStart;
    UInt32 carried = kNone;
    bool leading = true;
    for (UInt32 i = m_unitAudioTableStart; i < m_audioInfoListIndex; ++i) {
        // Records are moved down within the same table. `out` never passes `i`, and the copy is
        // taken before anything is written.
        const DecodeAudioInfo record = mp_audioInfoTable[i];
        const bool normal = record.infoType == INFO_NORMAL && i != m_unitCarriedRecord;
        if (normal && leading && audio_pts(record) < start) {
            removed += record.auDataLength;
            continue;
        }
        // The first normal record that is late enough ends the trimming, and later ones stay
        // whatever their time. Borders and the carried record are kept and do not end it.
        if (normal) leading = false;
        if (i == m_unitCarriedRecord) carried = out;
        mp_audioInfoTable[out++] = record;
    }
    m_audioInfoListIndex = out;
    // The carried record may have moved down, so its new index is stored, or kNone when there is
    // none.
    m_unitCarriedRecord = carried;
    if (removed > 0 && mb_unitGroupOpened) {
        SkipPayload(m_unitFirstGroupEntry, removed, PAYLOAD_AUDIO);
        m_unitAudioBytes -= removed < m_unitAudioBytes ? removed : m_unitAudioBytes;
    }
    // With all normal records before the start removed, the group still open may itself begin too
    // early. It is then dropped whole, and the next audio PES opens a new one.
    if (leading && m_audioGroup.b_open && m_audioGroup.header.b_pts && m_audioGroup.header.pts < start) {
        SkipPayload(m_audioGroup.firstEntry, m_audioGroup.bytesHere, PAYLOAD_AUDIO);
        m_unitAudioBytes -= m_audioGroup.bytesHere;
        if (!m_audioGroup.b_startedHere) m_unitCarried = 0;
        m_audioGroup = AudioGroup();
    }
}

UInt32 HdAvcDemultiplexFilter::ParsePacket(const UInt8* packet, UInt32 physical, bool* p_stop) {
    // The four bytes in front of the transport packet are not evaluated.
    const UInt8* ts = packet + 4;
    if (ts[0] != 0x47) return ER_SYNC_BYTE;
    const bool start = (ts[1] & 0x40) != 0;
    // The PID has 13 bits: 50 11 in these two bytes means a payload start on PID 0x1011.
    const UInt32 pid = (static_cast<UInt32>(ts[1] & 0x1F) << 8) | ts[2];
    const UInt32 control = (ts[3] >> 4) & 3;
    if (HdAvcDemultiplexMcmd::m_monFlagPacketHeader) {
        MonLib::PutStr("   TS pid : 0x");
        MonLib::PutHex(4, pid);
        MonLib::PutStr(start ? " start" : "");
        MonLib::PutCrLf();
    }
    // Bit 0 of the control field announces payload; a packet with only an adaptation field brings
    // nothing for either stream.
    if ((control & 1) == 0) return 0;
    UInt32 offset = 4;
    if ((control & 2) != 0) {
        if (ts[4] >= 184) {
            if (HdAvcDemultiplexMcmd::m_monFlagErr) {
                MonLib::PutStr("   ParseAdaptationField Error : 0x");
                MonLib::PutHex(2, ts[4]);
                MonLib::PutStr(" pkt : ");
                MonLib::PutDec(m_unitEntries);
                MonLib::PutStr(" total : ");
                MonLib::PutDec(m_totalPktCnt);
                MonLib::PutCrLf();
            }
            return Fail(20, "adaptationFieldLength", ER_PACKET_HEADER, __LINE__);
        }
        // The length byte does not count itself. A length of 7 moves the payload to offset 12 and
        // leaves 176 bytes; 183, the largest accepted, leaves an empty payload.
        offset += ts[4] + 1u;
    }
    const UInt8* payload = ts + offset;
    UInt32 length = kTsPacket - offset;
    // Moves together with `payload`, which is its virtual counterpart, so that DMA fetches exactly
    // the bytes that were parsed.
    UInt32 address = physical + 4 + offset;
    if (pid == m_dmxInfo.VideoPid) {
        if (start) {
            // A PES is closed by the start of the next one, as only then all its packets have been
            // counted.
            if (mb_videoPesOpen) {
                CloseVideoPes();
                // In this mode the stretch ends at its second video PES start; the packet that
                // starts it is not parsed, and one PES goes out.
                if (m_dmxInfo.b_onlyI) {
                    *p_stop = true;
                    return 0;
                }
            }
            PesHeader header;
            if (!ParsePesHeader(payload, length, &header)) return ER_PACKET_HEADER;
            if (header.b_pts) {
                // The first PTS follows the order of the stream, while minimum and maximum follow
                // presentation; with reordered pictures the first is not the smallest.
                if (!mb_havePts) m_firstPts = header.pts;
                if (header.pts < m_minPts) m_minPts = header.pts;
                if (header.pts > m_maxPts) m_maxPts = header.pts;
                mb_havePts = true;
            }
            mb_videoPesOpen = true;
            m_videoPes = header;
            m_videoPesBytes = 0;
            mb_videoPesFirst = mb_unitFirstVideo;
            mb_unitFirstVideo = false;
            // Kept so that CloseVideoPes can find and skip these entries if the record has no
            // place.
            m_videoPesFirstEntry = m_payloadWrite;
            payload += header.headerBytes;
            length -= header.headerBytes;
            address += header.headerBytes;
        }
        if (length == 0) return 0;
        const UInt32 rc = AddPayload(address, length, PAYLOAD_VIDEO);
        if (rc != 0) return rc;
        // Video ahead of the first PES start in the stretch continues a PES whose record has
        // already been made. It is counted apart, so that SetInfo does not charge it to the new
        // records.
        if (mb_videoPesOpen) m_videoPesBytes += length;
        else m_unitVideoUnmarked += length;
        m_unitVideoBytes += length;
        return 0;
    }
    if (pid != m_dmxInfo.AudioPid || !m_dmxInfo.b_audioEnable) return 0;
    if (start) {
        // With the LPCM limit of 5, a group is closed when its seventh PES would start and holds
        // six. With a limit of 0 each PES gets a record of its own.
        if (m_audioGroup.b_open && m_audioGroup.pesNum > m_audioGatherLimit) {
            CloseAudioGroup(m_audioGroup.bytes);
            EmitBorders();
        }
        PesHeader header;
        if (!ParsePesHeader(payload, length, &header)) return ER_PACKET_HEADER;
        // A PES that joins an open group adds its bytes and raises the count, but its times are
        // not kept.
        if (!m_audioGroup.b_open) OpenAudioGroup(header);
        ++m_audioGroup.pesNum;
        payload += header.headerBytes;
        length -= header.headerBytes;
        address += header.headerBytes;
        RefreshAudioFrame(payload, length);
    }
    // Audio that continues a PES whose start was not seen has no time to go with it, and is
    // dropped.
    if (!m_audioGroup.b_open || length == 0) return 0;
    const UInt32 rc = AddPayload(address, length, PAYLOAD_AUDIO);
    if (rc != 0) return rc;
    // `bytes` counts the group since it was opened, perhaps stretches ago; `bytesHere` counts only
    // this stretch, whose entries can still be skipped.
    m_audioGroup.bytes += length;
    m_audioGroup.bytesHere += length;
    m_unitAudioBytes += length;
    return 0;
}

UInt32 HdAvcDemultiplexFilter::DemultiplexNormal() {
    MprUtil_StopWatchRecord watch{};
    MprUtil_StopWatchStart(&watch);
    HdAvcDmxInfo& info = m_dmxInfo;
    // These two durations are raised by one tick before they are added to the last PTS for the end
    // of the video.
    if (info.videoFrameDuration == 1501) info.videoFrameDuration = 1502;
    else if (info.videoFrameDuration == 3753) info.videoFrameDuration = 3754;
    ResetRange();
    // The start positions taken here are what a failed stretch is rolled back to at the end of the
    // method.
    m_unitStartWrite = m_payloadWrite;
    m_unitEntries = 0;
    m_unitVideoBytes = m_unitAudioBytes = m_unitVideoUnmarked = 0;
    m_unitVideoTableStart = m_videoInfoListIndex;
    m_unitAudioTableStart = m_audioInfoListIndex;
    m_unitCarried = 0;
    m_unitCarriedRecord = kNone;
    mb_unitGroupOpened = false;
    mb_unitFirstVideo = true;
    mb_videoPesOpen = false;
    m_audioGatherLimit = info.m_typeOfAudio == AUDIO_CODEC_LPCM ? 5 : 0;
    const bool audio = info.b_audioEnable;
    const UInt32 packets = info.size / kPacket;

    UInt32 pendingTs = 0;
    // The stretches not yet transferred still occupy the front of the ring, so parsing begins
    // behind them.
    for (UInt32 i = 0; i < m_demultiplexedTsInfoInd; ++i) pendingTs += m_demultiplexedTsInfo[i].tsBytes;
    TsCursor cursor;
    UInt32 rc = PlaceCursor(&cursor, pendingTs);
    if (rc == 0 && mb_errorInjection && packets > 0 && cursor.at != nullptr && cursor.left >= kPacket) {
        // Overwriting the first packet breaks its sync byte, so ParsePacket refuses it. The flag
        // is cleared and the injection hits one stretch.
        std::memset(cursor.at, 0xFF, kPacket);
        mb_errorInjection = false;
    }

    if (audio) {
        if (!info.b_bufferDiscontinuity) {
            // Bytes of the open group from earlier stretches are already in the audio ring but not
            // committed. Xfer has to write this stretch's audio behind them.
            m_unitCarried = m_audioGroup.b_open ? m_audioGroup.bytes : 0;
        } else {
            if (m_audioGroup.b_open && m_audioFrameBytes > 0) {
                // At a discontinuity the old group cannot go on, so it is closed at its last whole
                // frame: of 5000 bytes in frames of 1792, 3584 are kept.
                const UInt32 whole = m_audioGroup.bytes / m_audioFrameBytes * m_audioFrameBytes;
                m_audioGroup.bytesHere = 0;
                m_audioGroup.b_startedHere = false;
                if (CloseAudioGroup(whole)) m_unitCarried = whole;
            }
            // Both ends return to 0 because times before and after the discontinuity cannot be
            // compared; AudioStart then gives the first picture's time.
            PRE_V_E_PTM = PRE_A_E_PTM = 0;
            m_audioGroup = AudioGroup();
            m_audioFrameBytes = m_audioFrameTicks = 0;
            EmitBorders();
        }
    }
    if (m_audioGroup.b_open) {
        // The group goes on in this stretch, but its earlier entries have left this stretch's
        // reach. Only what is added from here on may be skipped.
        m_audioGroup.firstEntry = m_payloadWrite;
        m_audioGroup.bytesHere = 0;
        m_audioGroup.b_startedHere = false;
    }

    bool stop = false;
    for (UInt32 i = 0; rc == 0 && i < packets && !stop; ++i) {
        // The ring ended before the packet count of the information did, or an area has less than
        // a packet left.
        if (cursor.at == nullptr || cursor.left < kPacket) {
            rc = ER_TS_AREA;
            break;
        }
        const auto physical = static_cast<UInt32>(reinterpret_cast<intptr_t>(cursor.at) - m_initParam.memOffsetTs);
        rc = ParsePacket(cursor.at, physical, &stop);
        // The cursor is not moved past the last packet, so the state of the area behind the
        // stretch cannot make this stretch fail.
        if (rc == 0 && !stop && i + 1 < packets) rc = AdvanceCursor(&cursor);
    }

    UInt64 audioStart = 0;
    if (rc == 0 && audio) {
        if (info.b_demuxEnd && m_audioGroup.b_open) {
            const UInt32 whole =
                m_audioFrameBytes != 0 ? m_audioGroup.bytes / m_audioFrameBytes * m_audioFrameBytes : 0;
            // No later stretch will complete the last frame. Of 4000 bytes in frames of 1792, 3584
            // get a record and 416 are taken back.
            const UInt32 partial = m_audioGroup.bytes - whole;
            // At most the bytes parsed in this stretch can be taken back, as earlier ones have no
            // entries here any more.
            TakeBackPartialFrame(partial < m_audioGroup.bytesHere ? partial : m_audioGroup.bytesHere);
            if (whole > 0) CloseAudioGroup(whole);
            else m_audioGroup = AudioGroup();
        }
        audioStart = AudioStart();
        TrimAudioStart(audioStart);
    }
    // The limits replace an earlier error, but for a cache area that cuts a packet: the
    // packets after it are not read at all.
    if (rc != ER_TS_AREA) {
        if (m_unitVideoBytes >= kVideoUnitLimit) rc = ER_VIDEO_TOO_LARGE;
        if (m_unitAudioBytes + m_unitCarried >= kAudioUnitLimit) rc = ER_AUDIO_TOO_LARGE;
        // Tested last, so a stretch without video gives this error even if a limit was exceeded as
        // well.
        if (m_unitVideoBytes == 0) rc = ER_NO_VIDEO;
    }

    if (rc == 0) {
        // Kept for the next stretch, where AudioStart compares the two ends. They are set only
        // after success, so a failed stretch does not disturb them.
        PRE_V_E_PTM = m_maxPts + info.videoFrameDuration;
        PRE_A_E_PTM = audio ? audioStart : 0;
        if (m_audioInfoListIndex != m_unitAudioTableStart) {
            // Looks back for the newest record with a time, passing over borders, and adds the
            // whole frames of the group still open.
            for (UInt32 i = m_audioInfoListIndex; i > 0; --i) {
                const DecodeAudioInfo& last = mp_audioInfoTable[i - 1];
                if (last.infoType != INFO_NORMAL) continue;
                const UInt32 frames = m_audioFrameBytes != 0 ? m_audioGroup.bytes / m_audioFrameBytes : 0;
                PRE_A_E_PTM = UInt64{last.pts31_0} + UInt64{frames} * m_audioFrameTicks;
                break;
            }
        }
        // Video records do not reach over the end of a stretch: the PES is closed with the bytes
        // it has, and the rest counts as unmarked in the next stretch.
        CloseVideoPes();
        // Each stretch owes the audio one border. While a group is open the border waits, because
        // the group's bytes belong in front of it.
        ++m_remainApiBorderNum;
        if (audio && !m_audioGroup.b_open) EmitBorders();
        // The information is released after the parse has succeeded. The transport bytes stay
        // until Xfer has moved the payload out of them.
        if (mp_dmxInfoPlug->SetReadSize(1) != 0) {
            rc = Fail(20, "mp_dmxInfoPlug->SetReadSize()", ER_DMX_INFO_READ_SIZE, __LINE__);
        }
    }
    if (rc == 0) {
        ++m_totalDmxInfoNum;
        WritePiDemuxData(0);
        DemultiplexedTsInfo unit{};
        unit.entries = m_unitEntries;
        unit.tsBytes = info.size;
        unit.videoRecords = m_videoInfoListIndex - m_unitVideoTableStart;
        unit.audioRecords = m_audioInfoListIndex - m_unitAudioTableStart;
        unit.videoUnmarked = m_unitVideoUnmarked;
        for (UInt32 i = m_unitAudioTableStart; i < m_audioInfoListIndex; ++i) {
            // The sum over the records is what Xfer may commit. It can include bytes carried in
            // and leaves out those of the open group: 1000 carried, 3000 parsed and 500 still open
            // make 3500.
            if (mp_audioInfoTable[i].infoType == INFO_NORMAL) unit.audioCommit += mp_audioInfoTable[i].auDataLength;
        }
        unit.audioCarried = m_unitCarried;
        unit.b_demuxEnd = info.b_demuxEnd;
        unit.b_endOwed = true;
        unit.b_audio = audio;
        unit.kind = UNIT_NORMAL;
        AppendPending(unit);
    } else {
        // Nothing of the failed stretch goes out; the stretches before it still do.
        m_payloadWrite = m_unitStartWrite;
        m_payloadUsed -= m_unitEntries;
        m_unitEntries = 0;
        m_videoInfoListIndex = m_unitVideoTableStart;
        m_audioInfoListIndex = m_unitAudioTableStart;
        mb_videoPesOpen = false;
        mb_error = true;
        m_deferredError = rc;
        // With stretches still pending the error is held back and 0 returned. mb_error stops
        // further input, and SetInfo returns an error once the pending array is empty.
        if (m_demultiplexedTsInfoInd > 0) rc = 0;
    }
    MprUtil_StopWatchStop(&watch);
    m_totalPktCnt += packets;
    const UInt32 ms = MprUtil_StopWatchElapsed(&watch, 1);
    if (ms != 0xFFFFFFFF) m_totalDmxTime += ms;
    return rc;
}

UInt32 HdAvcDemultiplexFilter::WritePiDemuxData(UInt32 status) {
    // The play-index output is optional; without it there is nothing to write and no error.
    if (!mp_piDemuxDataPlug->IsConnected()) return 0;
    mp_piDemuxDataList->Clear();
    void* p = nullptr;
    UInt32 size = 0;
    if (mp_piDemuxDataPlug->GetWritePointer(mp_piDemuxDataList) != 0 || mp_piDemuxDataList->Get(0, &p, &size) != 0 ||
        p == nullptr || size < sizeof(PiDemuxData)) {
        return Fail(68, "mp_piDemuxDataPlug->GetWritePointer()", ER_PI_DEMUX_ASK, __LINE__);
    }
    PiDemuxData data{};
    data.firstPresentVpts31_0 = static_cast<UInt32>(m_minPts);
    data.lastPresentVpts31_0 = static_cast<UInt32>(m_maxPts);
    data.firstDecodeVpts31_0 = static_cast<UInt32>(m_firstPts);
    // Collects bit 32 of the three times: bit 0 for the first, bit 1 for the last, bit 2 for the
    // first decoded. A range that starts below 2^32 and ends above it gives 2 if decoding also
    // starts below.
    data.bit32 = static_cast<UInt32>(((m_minPts >> 32) & 1) | (((m_maxPts >> 32) & 1) << 1) |
                                     (((m_firstPts >> 32) & 1) << 2));
    data.error = status;
    std::memcpy(p, &data, sizeof data);
    if (mp_piDemuxDataPlug->SetWriteSize(1) != 0) {
        return Fail(68, "PiDemuxData->SetWriteSize()", ER_PI_DEMUX_WRITE_SIZE, __LINE__);
    }
    return 0;
}

void HdAvcDemultiplexFilter::AppendPending(const DemultiplexedTsInfo& unit) {
    // A full array takes nothing. CheckExecutableDemultiplex reads input only while a place is
    // free, so a stretch finds one.
    if (m_demultiplexedTsInfoInd < kMaxPending) m_demultiplexedTsInfo[m_demultiplexedTsInfoInd++] = unit;
}

void HdAvcDemultiplexFilter::DropPending() {
    // The others move down so that the oldest is at index 0 again. A reference to element 0 taken
    // before this call then names the next stretch.
    for (UInt32 i = 1; i < m_demultiplexedTsInfoInd; ++i) m_demultiplexedTsInfo[i - 1] = m_demultiplexedTsInfo[i];
    if (m_demultiplexedTsInfoInd > 0) --m_demultiplexedTsInfoInd;
}

// ---- transfer --------------------------------------------------------------------------------

UInt32 HdAvcDemultiplexFilter::CheckExecutableXfer(Int32* p_status) {
    *p_status = STATUS_SKIP;
    if (m_demultiplexedTsInfoInd == 0) return 0;
    const DemultiplexedTsInfo& unit = m_demultiplexedTsInfo[0];
    if (unit.entries == 0) {
        if (unit.tsBytes > 0) *p_status = STATUS_RUN;  // only the release is left
        return 0;
    }
    const CheckFigures figures(kBufferTitle);
    UInt32 bytes = 0;
    if (FreeBytes(mp_videoEsPlug, mp_videoEsList, &bytes) != 0) {
        return Fail(60, "mp_videoEsPlug->GetReadPointer()", ER_VIDEO_ES_ASK, __LINE__);
    }
    put_need("VideoEsSize  :  ", bytes, kTsPacket);
    // Room for the largest piece: every transfer moves at least one entry.
    if (bytes < kTsPacket) {
        *p_status = STATUS_NOT_YET;
        return 0;
    }
    if (mp_audioEsPlug->IsConnected() && unit.b_audio) {
        if (FreeBytes(mp_audioEsPlug, mp_audioEsList, &bytes) != 0) {
            return Fail(61, "mp_audioEsPlug->GetReadPointer()", ER_AUDIO_ES_ASK, __LINE__);
        }
        put_need("AudioEsSize  :  ", bytes, UInt64{unit.audioCarried} + kTsPacket);
        // The carried bytes take up the front of the free area although they are not committed, so
        // room is needed for them and one piece: 1000 carried bytes need 1188.
        if (bytes < unit.audioCarried + kTsPacket) {
            *p_status = STATUS_NOT_YET;
            return 0;
        }
    }
    *p_status = STATUS_RUN;
    Trace("ct :");
    return 0;
}

UInt32 HdAvcDemultiplexFilter::Xfer() {
    MprUtil_StopWatchRecord watch{};
    MprUtil_StopWatchStart(&watch);
    DemultiplexedTsInfo& unit = m_demultiplexedTsInfo[0];
    const bool audio = mp_audioEsPlug->IsConnected() && unit.b_audio;
    UInt32 videoFree = 0, audioFree = 0;
    UInt32 handled = 0, videoCopied = 0, audioCopied = 0;
    UInt32 index = m_payloadRead;
    UInt32 rc = 0;
    if (unit.entries > 0) {
        mp_videoEsList->GetStreamSize(&videoFree);
        if (audio) {
            mp_audioEsList->GetStreamSize(&audioFree);
            // From here on audioFree is the room behind the carried bytes, and 0 when they fill
            // all of it.
            audioFree = audioFree > unit.audioCarried ? audioFree - unit.audioCarried : 0;
        }
        const AreaWalk video{mp_videoEsList, m_initParam.memOffsetVideoEs};
        const AreaWalk audioAreas{mp_audioEsList, m_initParam.memOffsetAudioEs};
        mp_linkedList->Clear();
        while (handled < unit.entries && rc == 0) {
            Payload& e = mp_payload[index];
            if (e.kind == PAYLOAD_VIDEO) {
                // Entries go in order, so the first that does not fit ends this transfer and the
                // rest wait for the next call. The subtraction cannot wrap, since what has been
                // copied fitted into the free bytes.
                if (e.size > videoFree - videoCopied) break;
                rc = queue_copy(mp_linkedList, video, videoCopied, e.address, e.size);
                videoCopied += e.size;
            } else if (e.kind == PAYLOAD_AUDIO && audio) {
                if (e.size > audioFree - audioCopied) break;
                rc = queue_copy(mp_linkedList, audioAreas, unit.audioCarried + audioCopied, e.address, e.size);
                audioCopied += e.size;
            }
            // Skipped entries, and audio entries with no one to take them, come here without a
            // copy and are still counted as handled.
            e.size = 0;
            index = NextEntry(index);
            ++handled;
        }
        if (rc != 0) return Fail(66, "DmacLinkedList::AddPhysical()", rc, __LINE__);
        // The chain is run once, after all its links are queued. The counts and commits below
        // follow it, so a transfer that fails commits nothing.
        if (mp_linkedList->GetNum() > 0) {
            rc = mp_linkedList->Execute();
            if (rc != 0) return Fail(66, "DmacLinkedList::Execute()", rc, __LINE__);
        }
    }
    m_payloadRead = index;
    m_payloadUsed -= handled;
    unit.entries -= handled;
    if (videoCopied > 0 && mp_videoEsPlug->SetWriteSize(videoCopied) != 0) {
        return Fail(52, "mp_videoEsPlug->SetWriteSize()", ER_VIDEO_ES_WRITE_SIZE, __LINE__);
    }
    unit.videoDone += videoCopied;
    UInt32 committed = 0;
    if (audio) {
        // Only the bytes of the records of the stretch: the open group's wait in the ring.
        const UInt32 there = audioCopied + unit.audioCarried;
        // With 1000 bytes carried, 3000 copied and 3500 to commit, 4000 are there, 3500 go out and
        // 500 stay carried. The next piece of this stretch is then written behind those 500.
        committed = unit.audioCommit < there ? unit.audioCommit : there;
        unit.audioCarried = there - committed;
        unit.audioCommit -= committed;
        if (committed > 0 && mp_audioEsPlug->SetWriteSize(committed) != 0) {
            return Fail(53, "mp_audioEsPlug->SetWriteSize()", ER_AUDIO_ES_WRITE_SIZE, __LINE__);
        }
        unit.audioDone += committed;
    }
    // The transport ring is the source of the DMA, so it is released only when the last entry has
    // been moved. No entries and no bytes left together mark the stretch as moved.
    if (unit.entries == 0 && unit.tsBytes > 0) {
        if (mp_tsPlug->SetReadSize(unit.tsBytes) != 0) {
            return Fail(54, "mp_tsPlug->SetReadSize()", ER_TS_READ_SIZE, __LINE__);
        }
        m_totalTsSize += unit.tsBytes;
        unit.tsBytes = 0;
    }
    m_totalVideoEsSize += videoCopied;
    m_totalAudioEsSize += committed;
    MprUtil_StopWatchStop(&watch);
    const UInt32 ms = MprUtil_StopWatchElapsed(&watch, 1);
    if (ms != 0xFFFFFFFF) m_totalXferTime += ms;
    Trace("t  :");
    return 0;
}

// ---- set info --------------------------------------------------------------------------------

UInt32 HdAvcDemultiplexFilter::CheckExecutableSetInfo(Int32* p_status) {
    *p_status = STATUS_SKIP;
    if (m_demultiplexedTsInfoInd == 0) return 0;
    const DemultiplexedTsInfo& unit = m_demultiplexedTsInfo[0];
    const bool moved = unit.entries == 0 && unit.tsBytes == 0;
    // A normal stretch has nothing to describe until bytes were moved; one without data, such as a
    // termination, goes on at once.
    if (unit.kind == UNIT_NORMAL && unit.videoDone == 0 && unit.audioDone == 0 && !moved) return 0;
    const CheckFigures figures(kInfoTitle);
    UInt32 slots = 0;
    if (FreeSlots(mp_videoInfoPlug, mp_videoInfoList, &slots) != 0) {
        return Fail(8, "mp_videoInfoPlug->GetWritePointer()", ER_SETINFO_VIDEO_ASK, __LINE__);
    }
    put_need("VideoInfoNum  :  ", slots, unit.videoRecords + 1 + (mb_error ? 2u : 0u));
    // The stretch's records and its border (and the error and border records after them).
    if (slots < unit.videoRecords + 1 + (mb_error ? 2u : 0u)) {
        *p_status = STATUS_NOT_YET;
        return 0;
    }
    if (mp_audioInfoPlug->IsConnected() && (unit.audioRecords > 0 || unit.b_audioBorderOwed)) {
        if (FreeSlots(mp_audioInfoPlug, mp_audioInfoList, &slots) != 0) {
            return Fail(10, "mp_audioInfoPlug->GetWritePointer()", ER_SETINFO_AUDIO_ASK, __LINE__);
        }
        // Two slots are enough for a partial hand-out when m_infoUnit is 0, as SetInfo keeps what
        // does not fit; otherwise all records and a border must fit.
        UInt32 need = m_infoUnit == 0 ? 2u : unit.audioRecords + 1;
        // An error unit writes its borders together, those still owed and one more, so the slots
        // must be there for all of them.
        if (unit.b_audioBorderOwed && need < m_remainApiBorderNum + 1) need = m_remainApiBorderNum + 1;
        put_need("AudioInfoNum  :  ", slots, need);
        if (slots < need) {
            *p_status = STATUS_NOT_YET;
            return 0;
        }
    }
    *p_status = unit.kind == UNIT_TERMINATE ? STATUS_COMPLETE : STATUS_RUN;
    Trace("ci :");
    return 0;
}

UInt32 HdAvcDemultiplexFilter::SetInfo() {
    DemultiplexedTsInfo& unit = m_demultiplexedTsInfo[0];
    if (unit.kind == UNIT_TERMINATE) {
        if (HdAvcDemultiplexMcmd::m_monFlagInfo) {
            MonLib::PutStr("DmxInfo Term");
            MonLib::PutCrLf();
        }
        DropPending();
        return 0;
    }
    const bool moved = unit.entries == 0 && unit.tsBytes == 0;
    // Video: the bytes no record describes come first.
    const UInt32 unmarked = unit.videoUnmarked < unit.videoDone ? unit.videoUnmarked : unit.videoDone;
    // Of 500 unmarked bytes with 300 moved so far, 300 are taken off now and 200 wait for the next
    // transfer.
    unit.videoUnmarked -= unmarked;
    unit.videoDone -= unmarked;
    UInt32 slots = mp_videoInfoList->GetNum();
    UInt32 out = 0, taken = 0;
    // Copies a record into a slot, or returns false without writing when the slot is missing or
    // too small.
    auto put = [](BaseList* list, UInt32 slot, const void* record, UInt32 size) {
        void* p = nullptr;
        UInt32 room = 0;
        if (list->Get(slot, &p, &room) != 0 || p == nullptr || room < size) return false;
        std::memcpy(p, record, size);
        return true;
    };
    while (taken < unit.videoRecords && out < slots) {
        const DecodeVideoInfo& record = mp_videoInfoTable[taken];
        // A record goes out only when all its bytes are in the ring. With 10000 bytes moved and
        // records of 8000 and 5000, the first goes, and the 2000 left over count towards the
        // second.
        if (record.auDataLength > unit.videoDone) break;
        if (!put(mp_videoInfoList, out, &record, sizeof record)) break;
        unit.videoDone -= record.auDataLength;
        ++out;
        ++taken;
    }
    if (taken > 0) {
        // Records of later stretches stand behind these in the same table, so the rest moves down
        // and the oldest stretch starts at index 0 again.
        std::memmove(mp_videoInfoTable, mp_videoInfoTable + taken,
                     sizeof(DecodeVideoInfo) * (m_videoInfoListIndex - taken));
        m_videoInfoListIndex -= taken;
        unit.videoRecords -= taken;
    }
    // The border closes the stretch for the decoder, so it waits until all bytes have been moved
    // and described.
    const bool videoDescribed = moved && unit.videoRecords == 0 && unit.videoUnmarked == 0;
    if (unit.b_endOwed && out < slots && (videoDescribed || unit.kind == UNIT_ERROR)) {
        DecodeVideoInfo border{};
        border.infoType = INFO_BORDER;
        if (put(mp_videoInfoList, out, &border, sizeof border)) {
            ++out;
            unit.b_endOwed = false;
        }
    }
    if (out > 0) {
        if (mp_videoInfoPlug->SetWriteSize(out) != 0) {
            return Fail(56, "mp_videoInfoPlug->SetWriteSize()", ER_SETINFO_VIDEO_ASK, __LINE__);
        }
        m_totalVideoInfoNum += out;
    }
    const UInt32 videoNum = out;

    // Audio: records as their bytes are committed, borders as they come.
    out = 0;
    taken = 0;
    if (!mp_audioInfoPlug->IsConnected()) {
        taken = unit.audioRecords;  // nobody takes them
        unit.b_audioBorderOwed = false;
    } else if (unit.audioRecords > 0 || unit.b_audioBorderOwed) {
        slots = mp_audioInfoList->GetNum();
        while (taken < unit.audioRecords && out < slots) {
            const DecodeAudioInfo& record = mp_audioInfoTable[taken];
            // Borders stand for no bytes and pass without waiting for a transfer.
            if (record.infoType == INFO_NORMAL && record.auDataLength > unit.audioDone) break;
            if (!put(mp_audioInfoList, out, &record, sizeof record)) break;
            if (record.infoType == INFO_NORMAL) unit.audioDone -= record.auDataLength;
            if (HdAvcDemultiplexMcmd::m_monFlagInfo) {
                BaseDemultiplexMon::DumpAudioInfo(out, reinterpret_cast<const BaseDemultiplexMon::AudioInfo*>(&record));
            }
            ++out;
            ++taken;
        }
        // The borders are written all together or not yet, and only behind the last record of the
        // unit.
        if (unit.b_audioBorderOwed && taken == unit.audioRecords && out + m_remainApiBorderNum + 1 <= slots) {
            DecodeAudioInfo border{};
            border.infoType = INFO_BORDER;
            bool ok = true;
            // One more than the owed number is written, the last being the border of this unit
            // itself.
            for (UInt32 i = 0; i <= m_remainApiBorderNum && ok; ++i) ok = put(mp_audioInfoList, out++, &border, sizeof border);
            m_remainApiBorderNum = 0;
            unit.b_audioBorderOwed = false;
        }
    }
    if (taken > 0) {
        std::memmove(mp_audioInfoTable, mp_audioInfoTable + taken,
                     sizeof(DecodeAudioInfo) * (m_audioInfoListIndex - taken));
        m_audioInfoListIndex -= taken;
        unit.audioRecords -= taken;
    }
    if (out > 0) {
        if (mp_audioInfoPlug->SetWriteSize(out) != 0) {
            return Fail(58, "mp_audioInfoPlug->SetWriteSize()", ER_SETINFO_AUDIO_ASK, __LINE__);
        }
        m_totalAudioInfoNum += out;
    }
    if (HdAvcDemultiplexMcmd::m_monFlagInfo) {
        MonLib::PutStr("-- Set Info Num ----------------------");
        MonLib::PutCrLf();
        put_line("VideoInfoNum   : ", videoNum);
        put_line("AudioInfoNum   : ", out);
        MonLib::PutStr(kRule);
        MonLib::PutCrLf();
    }
    // The stretch leaves the array when its bytes, records and borders are all out; until then the
    // next calls of Xfer and SetInfo go on with it.
    if (moved && unit.videoRecords == 0 && unit.audioRecords == 0 && !unit.b_endOwed && !unit.b_audioBorderOwed) {
        DropPending();
    }
    Trace("i  :");
    // The error held back by DemultiplexNormal comes out here, after the last good stretch has
    // been delivered.
    if (mb_error && m_demultiplexedTsInfoInd == 0) return ER_TS_AREA;
    return 0;
}

UInt32 HdAvcDemultiplexFilter::SetErrorInfo() {
    UInt32 result = 0;
    const UInt8 kinds[2] = {INFO_ERROR, INFO_BORDER};
    for (UInt8 kind : kinds) {
        UInt32 slots = 0;
        void* p = nullptr;
        UInt32 room = 0;
        // A slot is asked for again for each record, because committing the first uses up the slot
        // at index 0.
        if (FreeSlots(mp_videoInfoPlug, mp_videoInfoList, &slots) != 0 || mp_videoInfoList->Get(0, &p, &room) != 0 ||
            p == nullptr || room < sizeof(DecodeVideoInfo)) {
            result = Fail(16, "mp_videoInfoList->Get() - SetErrorInfo", ER_ERROR_VIDEO_INFO, __LINE__);
            break;
        }
        DecodeVideoInfo record{};
        record.infoType = kind;
        std::memcpy(p, &record, sizeof record);
        if (mp_videoInfoPlug->SetWriteSize(1) != 0) {
            result = Fail(56, "mp_videoInfoPlug->SetWriteSize() - SetErrorInfo", ER_ERROR_VIDEO_INFO, __LINE__);
            break;
        }
    }
    if (mp_audioInfoPlug->IsConnected() && m_dmxInfo.b_audioEnable) {
        // Borders that were owed or still lay in the table are written ahead of the error. With
        // one of each, the audio gets border, border, error, border.
        UInt32 borders = m_remainApiBorderNum;
        for (UInt32 i = 0; i < m_audioInfoListIndex; ++i) borders += mp_audioInfoTable[i].infoType == INFO_BORDER;
        UInt32 slots = 0;
        if (FreeSlots(mp_audioInfoPlug, mp_audioInfoList, &slots) != 0 || slots < 2) {
            const UInt32 rc = Fail(19, "mp_audioInfoList->Get() - SetErrorInfo", ER_ERROR_AUDIO_INFO, __LINE__);
            // The first failure is the one returned, but the remaining outputs are still tried.
            if (result == 0) result = rc;
        } else {
            // Two slots are kept for the error and the border after it, at the cost of earlier
            // borders if need be. The test above makes sure that there are at least two.
            if (borders > slots - 2) borders = slots - 2;
            UInt32 written = 0;
            bool ok = true;
            for (UInt32 i = 0; i < borders + 2 && ok; ++i) {
                void* p = nullptr;
                UInt32 room = 0;
                ok = mp_audioInfoList->Get(i, &p, &room) == 0 && p != nullptr && room >= sizeof(DecodeAudioInfo);
                if (!ok) break;
                DecodeAudioInfo record{};
                record.infoType = i == borders ? INFO_ERROR : INFO_BORDER;
                std::memcpy(p, &record, sizeof record);
                ++written;
            }
            if (!ok || mp_audioInfoPlug->SetWriteSize(written) != 0) {
                const UInt32 rc =
                    Fail(58, "mp_audioInfoPlug->SetWriteSize() - SetErrorInfo", ER_ERROR_AUDIO_INFO, __LINE__);
                if (result == 0) result = rc;
            }
        }
    }
    ResetRange();
    // The play-index maker gets the empty range together with the error status, so it is told of
    // the failure too.
    const UInt32 rc = WritePiDemuxData(ER_TS_AREA);
    if (result == 0) result = rc;
    return result;
}

// ---- console output --------------------------------------------------------------------------

void HdAvcDemultiplexFilter::Trace(const char* label) const {
    // Prints one line for the filter and one for each pending stretch; the label tells which check
    // or step was just done.
    if (!HdAvcDemultiplexMcmd::m_monFlagInfo) return;
    MonLib::PutStr(label);
    MonLib::PutStr("n=");
    MonLib::PutDec(m_totalDmxInfoNum);
    MonLib::PutStr(" dmx : ");
    MonLib::PutDec(m_dmxInfo.size);
    MonLib::PutStr(" stb : ");
    MonLib::PutDec(m_payloadUsed);
    MonLib::PutStr(" vit : ");
    MonLib::PutDec(m_videoInfoListIndex);
    MonLib::PutStr(" ait : ");
    MonLib::PutDec(m_audioInfoListIndex);
    MonLib::PutCrLf();
    for (UInt32 i = 0; i < m_demultiplexedTsInfoInd; ++i) {
        const DemultiplexedTsInfo& u = m_demultiplexedTsInfo[i];
        MonLib::PutStr(label);
        MonLib::PutStr("n=");
        MonLib::PutDec(i + 1);
        MonLib::PutStr(" t : ");
        MonLib::PutDec(u.entries * kPacket);
        MonLib::PutStr(" f : ");
        MonLib::PutDec(u.tsBytes);
        MonLib::PutStr(" v : ");
        MonLib::PutDec(u.videoDone);
        MonLib::PutStr(" a : ");
        MonLib::PutDec(u.audioDone);
        MonLib::PutCrLf();
    }
}

void HdAvcDemultiplexFilter::Dump() const {
    MonLib::PutStr("== BaseDemultiplexFilter ===================");
    MonLib::PutCrLf();
    MonLib::PutStr("status                   : ");
    MonLib::PutStr(StateName(GetState()));
    MonLib::PutCrLf();
    MonLib::PutStr("== HdAvcDemultiplexFilter ==================");
    MonLib::PutCrLf();
    put_hex_line("mp_dmxInfoPlug           : ", reinterpret_cast<uintptr_t>(mp_dmxInfoPlug));
    put_hex_line("mp_videoInfoPlug         : ", reinterpret_cast<uintptr_t>(mp_videoInfoPlug));
    put_hex_line("mp_audioInfoPlug         : ", reinterpret_cast<uintptr_t>(mp_audioInfoPlug));
    put_hex_line("mp_tsPlug                : ", reinterpret_cast<uintptr_t>(mp_tsPlug));
    put_hex_line("mp_videoEsPlug           : ", reinterpret_cast<uintptr_t>(mp_videoEsPlug));
    put_hex_line("mp_audioEsPlug           : ", reinterpret_cast<uintptr_t>(mp_audioEsPlug));
    put_hex_line("mp_piDemuxDataPlug       : ", reinterpret_cast<uintptr_t>(mp_piDemuxDataPlug));
    put_hex_line("mp_dmxInfoList           : ", reinterpret_cast<uintptr_t>(mp_dmxInfoList));
    put_hex_line("mp_videoInfoList         : ", reinterpret_cast<uintptr_t>(mp_videoInfoList));
    put_hex_line("mp_audioInfoList         : ", reinterpret_cast<uintptr_t>(mp_audioInfoList));
    put_hex_line("mp_piDemuxDataList       : ", reinterpret_cast<uintptr_t>(mp_piDemuxDataList));
    put_hex_line("mp_tsList                : ", reinterpret_cast<uintptr_t>(mp_tsList));
    put_hex_line("mp_videoEsList           : ", reinterpret_cast<uintptr_t>(mp_videoEsList));
    put_hex_line("mp_audioEsList           : ", reinterpret_cast<uintptr_t>(mp_audioEsList));
    put_line("m_linkedListMaxNum       : ", m_linkedListMaxNum);
    put_line("m_linkedListNum          : ", m_payloadUsed);
    put_line("m_videoInfoListIndex     : ", m_videoInfoListIndex);
    put_line("m_videoInfoBufMaxSize    : ", m_videoInfoBufMaxSize);
    put_line("m_audioInfoListIndex     : ", m_audioInfoListIndex);
    put_line("m_audioInfoBufMaxSize    : ", m_audioInfoBufMaxSize);
    MonLib::PutStr("mb_error                 : ");
    MonLib::PutStr(mb_error ? "true" : "false");
    MonLib::PutCrLf();
    put_line("m_demultiplexedTsInfoInd : ", m_demultiplexedTsInfoInd);
    put_line("m_remainApiBorderNum     : ", m_remainApiBorderNum);
    HdAvcDemultiplexMcmd::DumpDmxInfo(m_dmxInfo);
    put_line("totalVideoEsSize         : ", static_cast<UInt32>(m_totalVideoEsSize));
    put_line("totalAudioEsSize         : ", static_cast<UInt32>(m_totalAudioEsSize));
    put_line("totalTsSize              : ", static_cast<UInt32>(m_totalTsSize));
    put_line("totalDmxInfoNum          : ", m_totalDmxInfoNum);
    put_line("totalVideoInfoNum        : ", m_totalVideoInfoNum);
    put_line("totalAudioInfoNum        : ", m_totalAudioInfoNum);
    put_line("totalPktCnt              : ", m_totalPktCnt);
    put_line("totalDmxTime             : ", m_totalDmxTime);
    put_line("totalXferTime            : ", m_totalXferTime);
    put_line("totalVideoTime           : ", m_dmxInfo.videoFrameDuration * m_totalVideoInfoNum);
    put_line("totalAudioTime           : ", m_totalAudioInfoNum * kAc3FrameTicks);
    const UInt64 real = UInt64{m_totalVideoInfoNum} * m_dmxInfo.videoFrameDuration;
    // Without video records or a frame duration there is no playing time to compare with, and the
    // division must not be reached.
    if (real != 0) {
        auto share = [real](const char* label, UInt32 ms) {
            // Milliseconds become 90 kHz ticks and then thousandths of the playing time: 250 ms
            // over 900000 ticks is 25, printed as 2.5%.
            const UInt64 permille = UInt64{ms} * 90000 / real;
            MonLib::PutStr(label);
            MonLib::PutDec(static_cast<UInt32>(permille / 10));
            MonLib::PutStr(".");
            MonLib::PutDec(static_cast<UInt32>(permille % 10));
            MonLib::PutStr("%");
            MonLib::PutCrLf();
        };
        share("average dmx usage        : ", m_totalDmxTime);
        share("average xfer usage       : ", m_totalXferTime);
    }
}
