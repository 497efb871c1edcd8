/*
 * Turns encoded pictures and audio frames into a stream of 192-byte source packets, one picture a
 * step, and describes them in EP and RUV records. SetParam stores a recording's parameter, Run
 * builds clocks, buffer models and packet generators from it, CheckExecutableMultiplex fills the
 * buffer lists, and Multiplex then works from those same lists. Packet writers copy headers to
 * m_out at once but only queue elementary-stream and section payloads in mp_dma, so Multiplex must
 * execute the list before it commits packets or releases input. Packets and idle gaps alike go
 * through Advance, whose clocks and counters decide when tables, pictures and audio may follow.
 */
#include "mpr/filter/mux/hdavc/hdavc_multiplex_filter.h"

#include <cstring>

#include "mpr/codec/dmac_lib.h"
#include "mpr/filter/mux/hdavc/hdavc_mux_mcmd.h"
#include "mpr/utils/mpr_log.h"

namespace {

// PTS, DTS and the PCR base are 33-bit fields. The picture and audio times are kept unmasked
// inside this class so that they compare correctly past a wrap; the mask is applied only when a
// packet header is made.
constexpr UInt64 kMask33 = (UInt64{1} << 33) - 1;
constexpr UInt32 kAudioLead = 7776000;  // 288 ms of 27 MHz: how far audio may go ahead
constexpr UInt32 kAudioHeader = 17;
// The first packet of an audio frame also carries the PES header, which leaves 184 - 17 = 167
// bytes for the frame.
constexpr UInt32 kAudioFirstPayload = TsPacketGenerator::kPayloadSize - kAudioHeader;
// Both all-ones values mean "nothing yet": kAll for a packet offset, kAll64 for a smallest PTS, so
// that the first real time compared with it wins.
constexpr UInt32 kAll = 0xFFFFFFFFu;
constexpr UInt64 kAll64 = ~UInt64{0};

using VideoRecord = HdAvcMultiplexFilter::VideoInfoRecord;
using AudioRecord = HdAvcMultiplexFilter::AudioInfoRecord;

// Joins the low word with bit 0 of the high word; other bits of the high word are ignored. Low 5
// with high 1 gives 4294967301.
UInt64 stamp33(UInt32 low, UInt32 high) { return (UInt64{high & 1} << 32) | low; }

// A 64-bit sum moved by a signed offset.
// Ticks from the encoder's first stamp of a stream to this one. The encoder's stamps rise
// from the first and may pass a wrap of their 32-bit words (a first decoding time just below
// zero is one): the low words' difference is the distance, for recordings under 13 hours.
UInt32 since_first(UInt32 low, UInt32 firstLow) { return low - firstLow; }

// The TS header of a null packet, shared by WriteNullPacket and by RewritePsiAsNull, which lays it
// over a table packet already written.
const UInt8 kNullHeader[4] = {0x47, 0x1F, 0xFF, 0x10};
const UInt8 kFF[TsPacketGenerator::kPayloadSize] = {
#define FF8 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF
    FF8, FF8, FF8, FF8, FF8, FF8, FF8, FF8, FF8, FF8, FF8, FF8, FF8, FF8, FF8, FF8, FF8, FF8, FF8, FF8, FF8, FF8, FF8,
#undef FF8
};

}  // namespace

// Creates the plugs, lists, generators and DMA list that live as long as the filter. The
// generators get placeholder streams here; StartDataPath gives them the recording's real PIDs and
// stream types at each Run.
HdAvcMultiplexFilter::HdAvcMultiplexFilter(ThreadInfo::Tid tid, const MultiplexInitParam* param)
    : BaseMultiplexFilter(tid), m_initParam(), m_muxParam(), mb_muxParamSet(false), m_videoModel(), m_audioModel(),
      m_sysClock(0), m_arrivalClock(0), m_frameDuration(3003), m_patCount(0), m_pmtCount(0), m_pcrCount(0),
      m_sitCount(0), m_audioWindow(0), mb_videoOffsetSet(false), mb_audioOffsetSet(false), m_videoFirst(0),
      m_audioFirst(0), m_out(), m_videoIn(), m_audioIn(), m_stepPackets(0), m_stepVideoBytes(0), m_stepAudioBytes(0),
      m_picAudioPackets(0), m_patPlace(), m_pmtPlace(), m_sitPlace(),
      m_audioTable(), m_audioTableNum(0), m_nextAudio(), m_audioCarry(0), m_prevKind(0), m_pesLengthPlace(),
      m_pesLengthOffset(0), m_pesLengthValue(0), m_ep(), m_ruv(), m_epuInRuv(0), m_divideBytes(0), m_stat(),
      m_notReadyCount(0), mb_audioEnd(false) {
    // A null parameter leaves the zeroed m_initParam in place: the lists then get no entries from
    // it and the templates come from the heap.
    if (param != nullptr) m_initParam = *param;
    mp_epInfoPlug = new EpInfoOutputPlug();
    mp_ruvInfoPlug = new RuvInfoOutputPlug();
    mp_videoInfoPlug = new EncodeVideoInfoInputPlug();
    mp_audioInfoPlug = new EncodeAudioInfoInputPlug();
    mp_tsPlug = new HdAvcTsOutputPlug();
    mp_videoEsPlug = new VideoEsInputPlug();
    mp_audioEsPlug = new AudioEsInputPlug();
    mp_epuInfoList = new BaseList(1);
    mp_ruvInfoList = new BaseList(1);
    mp_videoInfoList = new BaseList(m_initParam.videoInfoListNum);
    mp_audioInfoList = new BaseList(m_initParam.audioInfoListNum);
    mp_tsList = new MuxStreamList(m_initParam.tsListNum, m_initParam.memOffsetTs);
    mp_videoEsList = new MuxStreamList(m_initParam.videoEsListNum, m_initParam.memOffsetVideoEs);
    mp_audioEsList = new MuxStreamList(m_initParam.audioEsListNum + 2, m_initParam.memOffsetAudioEs);
    // The descriptor list below the last KiB of the area; the packet templates in that KiB,
    // where the DMA engine reads section payloads and stuffing.
    const UInt32 usable = m_initParam.linkListAreaSize & ~1023u;
    // The size is first rounded down to whole KiB. An area of 10000 bytes gives 9216 usable:
    // descriptors take the first 8192 bytes and the templates the 1024 bytes from offset 8192.
    auto* area = static_cast<UInt8*>(m_initParam.linkListAreaAdr);
    // The templates belong to the caller's area when it is large enough and to this object
    // otherwise. The destructor repeats this test to decide whether to free them, so the two
    // conditions must change together.
    mp_templates = area != nullptr && usable >= 1024 ? area + usable - 1024 : new UInt8[1024];
    mp_dma = new DmacLinkedList(area, usable >= 1024 ? usable - 1024 : 0, m_initParam.linkListAreaAdrOffset);
    TsStreamParam placeholder{};
    placeholder.programNumber = 1;
    placeholder.pmtPid = 0x0100;
    placeholder.pcrPid = TsPacketGenerator::kPcrPid;
    placeholder.sitPid = TsPacketGenerator::kSitPid;
    placeholder.streamCount = 2;
    placeholder.streams[0] = {0x02, 0x1011};
    placeholder.streams[1] = {0x81, 0x1100};
    mp_videoGen = new TsPacketGenerator(0x1011, 0xE0, mp_templates);
    mp_audioGen = new TsPacketGenerator(0x1100, 0xFD, mp_templates);
    mp_patGen = new TsPacketGenerator(TsPacketGenerator::kPatPid, placeholder, mp_templates);
    mp_pmtGen = new TsPacketGenerator(0x0100, placeholder, mp_templates);
    mp_pcrGen = new TsPacketGenerator(TsPacketGenerator::kPcrPid, placeholder, mp_templates);
    mp_sitGen = new TsPacketGenerator(TsPacketGenerator::kSitPid, placeholder, mp_templates);
    mp_nullGen = new TsPacketGenerator(TsPacketGenerator::kNullPid, placeholder, mp_templates);
    // One static pointer serves all filters, so the one constructed last is the one the monitor
    // commands see.
    HdAvcMultiplexMcmd::mp_muxFilter = this;
    HdAvcMultiplexMcmd::PrintInitParam(m_initParam);
    Trace(100);
}

HdAvcMultiplexFilter::~HdAvcMultiplexFilter() {
    // Terminate comes before the deletes, while the plugs, lists and generators that the step code
    // uses still exist.
    Terminate();
    delete mp_epInfoPlug;
    delete mp_ruvInfoPlug;
    delete mp_videoInfoPlug;
    delete mp_audioInfoPlug;
    delete mp_tsPlug;
    delete mp_videoEsPlug;
    delete mp_audioEsPlug;
    delete mp_epuInfoList;
    delete mp_ruvInfoList;
    delete mp_videoInfoList;
    delete mp_audioInfoList;
    delete mp_tsList;
    delete mp_videoEsList;
    delete mp_audioEsList;
    delete mp_videoGen;
    delete mp_audioGen;
    delete mp_patGen;
    delete mp_pmtGen;
    delete mp_pcrGen;
    delete mp_sitGen;
    delete mp_nullGen;
    delete mp_dma;
    const UInt32 usable = m_initParam.linkListAreaSize & ~1023u;
    // The same test as in the constructor, inverted: only templates taken from the heap are freed
    // here.
    if (m_initParam.linkListAreaAdr == nullptr || usable < 1024) delete[] mp_templates;
    // Cleared only if it still points here. If filter B was made after A, destroying A leaves B
    // registered.
    if (HdAvcMultiplexMcmd::mp_muxFilter == this) HdAvcMultiplexMcmd::mp_muxFilter = nullptr;
    Trace(101);
}

// Event numbers used here: 100 constructed, 101 destroyed, 102 parameter set, 103 run, 104 stop,
// 105 forced stop.
void HdAvcMultiplexFilter::Trace(UInt32 event) const { log::Put(2, kLogMain, event, 0, 0, 0); }

// Reports an error and hands the code back, so that callers can write "return Fail(...)"; it
// changes no state. The site number tells apart places that share a code. The log takes the code
// in halves: 0x6e000001 goes in as 0x6e00 and 0x0001. A writer often reports again what the copy
// routine under it has reported, so one failure may show up twice.
UInt32 HdAvcMultiplexFilter::Fail(UInt32 code, const char* message, UInt32 site) const {
    log::Put(16, kLogMain, site, code >> 16, code & 0xFFFF, 0);
    HdAvcMultiplexMcmd::PrintError(message, code, site);
    return code;
}

// Accepts a parameter only while the filter is stopped, since the step code reads m_muxParam
// throughout a recording. Run uses up the set flag, so this must be called again before every Run.
UInt32 HdAvcMultiplexFilter::SetParam(const MultiplexMuxParam* param) {
    if (param == nullptr) return Fail(ER_PARAM, "SetParam() param is NULL", 201);
    if (GetState() != ST_STOP) return Fail(ER_STATE, "SetParam() state is not stop", 202);
    // A division without its alignment is refused before anything is stored: the stored
    // record and its set flag stay as they were.
    if (param->divideSize != 0 && param->divideAlignmentSize == 0)
        return Fail(ER_PARAM, "SetParam() divideAlignmentSize is 0", 201);
    m_muxParam = *param;
    mb_muxParamSet = true;
    HdAvcMultiplexMcmd::PrintMuxParam(m_muxParam);
    Trace(102);
    return 0;
}

// Tells how many TS bytes a PES packet takes: payload plus header, rounded up to whole packets.
// 1000 bytes with a 14-byte header make 1014, which needs 6 packets of 184, so 6 * 188 = 1128
// bytes. A header kind above 9 counts as no header, and a zero payload returns an error with
// *bytes left untouched.
UInt32 HdAvcMultiplexFilter::GetPesPacketTsSize(UInt32 payload, UInt32 headerKind, UInt32* bytes) const {
    if (payload == 0) return ER_EMPTY_PES;
    const UInt32 header = headerKind < 10 ? TsPacketGenerator::kPesHeaderSizeTable[headerKind] : 0;
    const UInt32 total = payload + header;
    *bytes = (total + TsPacketGenerator::kPayloadSize - 1) / TsPacketGenerator::kPayloadSize *
             TsPacketGenerator::kTsPacketSize;
    return 0;
}

UInt32 HdAvcMultiplexFilter::Run() {
    const bool plugs = mp_epInfoPlug->IsConnected() && mp_ruvInfoPlug->IsConnected() &&
                       mp_videoInfoPlug->IsConnected() && mp_audioInfoPlug->IsConnected() &&
                       mp_tsPlug->IsConnected() && mp_videoEsPlug->IsConnected() && mp_audioEsPlug->IsConnected();
    UInt32 rc = 0;
    // Both conditions are checked and reported before returning; when both fail, the missing
    // parameter is the code returned. Nothing has been reset at that point.
    if (!plugs) rc = Fail(ER_PLUG, "Plug Check  errcd:", 200);
    if (!mb_muxParamSet) rc = Fail(ER_NO_PARAM, "MuxParam is not set", 247);
    if (rc != 0) return rc;
    StartDataPath();
    ResetRuv();
    m_epuInRuv = 0;
    m_divideBytes = 0;
    m_stat = Statistics{};
    m_notReadyCount = 0;
    mb_muxParamSet = false;  // every recording sets its own parameter
    Trace(103);
    return 0;
}

// Neither Stop nor ForceStop touches the clocks, models or open units, and neither writes out a
// unfinished unit. What they leave behind is replaced by the next Run.
UInt32 HdAvcMultiplexFilter::Stop() {
    Trace(104);
    return 0;
}

UInt32 HdAvcMultiplexFilter::ForceStop() {
    Trace(105);
    return 0;
}

void HdAvcMultiplexFilter::StartDataPath() {
    const MultiplexMuxParam& p = m_muxParam;
    // The base counts at 90 kHz and the extension at 27 MHz, so base * 300 + extension is the time
    // in 27 MHz ticks. A base of 90000 with extension 0 gives 27000000, one second.
    m_sysClock = stamp33(p.startScrBase31_0, p.startScrBase32) * 300 + p.startScrExtension;
    // The low 32 bits of the system clock. Advance adds the same ticks to both, so they stay in
    // step while this one wraps about every 159 seconds.
    m_arrivalClock = static_cast<UInt32>(m_sysClock);
    // The length of a picture of two fields in 90 kHz ticks: 90000 / 3600 = 25 a second, 90000 /
    // 3003 = 29.97 a second.
    m_frameDuration = p.tvSystem != 0 ? 3600 : 3003;
    // Both models are given the address of m_sysClock, not its value, which is why Advance can
    // call Update() without an argument. The clock has its start value before they are
    // initialised.
    EncodeBufferModel::Param model{kMaxFrameSize, 0, 60, &m_sysClock};
    m_videoModel.Init(&model);
    m_audioModel.Init(9, &m_sysClock);
    const UInt64 audioStart = stamp33(p.audioStartPts31_0, p.audioStartPts32);
    // The comparison keeps the subtraction from wrapping when the first audio time lies within one
    // frame of zero.
    m_audioModel.Add(audioStart > kAudioFrameDuration ? audioStart - kAudioFrameDuration : 0);
    TsStreamParam s{};
    s.transportStreamId = 0;
    s.programNumber = 1;
    s.pmtPid = static_cast<UInt16>(p.pmtPid);
    s.pcrPid = TsPacketGenerator::kPcrPid;
    s.sitPid = TsPacketGenerator::kSitPid;
    // The streams listed for the tables: video as 0x02 (MPEG-2) or 0x1B (AVC), audio as 0x81, and
    // the 0x90 stream only when the recording has one. streamCount must match the rows filled.
    s.streamCount = 2;
    s.streams[0] = {static_cast<UInt8>(p.videoType == 1 ? 0x02 : 0x1B), static_cast<UInt16>(p.videoPid)};
    s.streams[1] = {0x81, static_cast<UInt16>(p.audioPid)};
    if (p.b_isExistPGStream) {
        s.streams[2] = {0x90, static_cast<UInt16>(p.pgPid)};
        s.streamCount = 3;
    }
    s.tvSystem = p.tvSystem;
    s.audioCodec = p.audioCodec;
    s.pictureType = p.pictureType;
    s.videoType = p.videoType;
    s.audioChannelNum = p.audioChannelNum;
    s.aspectRatio = p.aspectRatio;
    s.rate = 18000000;
    mp_videoGen->Init(static_cast<UInt16>(p.videoPid), 0xE0, s);
    mp_audioGen->Init(static_cast<UInt16>(p.audioPid), 0xFD, s);
    mp_patGen->Init(TsPacketGenerator::kPatPid, 0, s);
    mp_pmtGen->Init(static_cast<UInt16>(p.pmtPid), 0, s);
    mp_pcrGen->Init(TsPacketGenerator::kPcrPid, 0, s);
    mp_sitGen->Init(TsPacketGenerator::kSitPid, 0, s);
    mp_nullGen->Init(TsPacketGenerator::kNullPid, 0, s);
    mp_dma->Clear();
    // Counters that start at their interval make every table due at once, so the first step opens
    // the recording with PAT, PMT, SIT and PCR, in that order.
    m_patCount = m_pmtCount = m_pcrCount = kPsiInterval;
    m_sitCount = kSitInterval;
    m_audioWindow = 0;
    // With these flags down, the first record of each stream becomes its zero point, and its times
    // are then counted from the start times in the parameter.
    mb_videoOffsetSet = mb_audioOffsetSet = false;
    m_videoFirst = m_audioFirst = 0;
    m_audioCarry = 0;
    m_prevKind = 0;
    m_pesLengthPlace = PsiPlace{};
    m_patPlace = m_pmtPlace = m_sitPlace = PsiPlace{};
    ResetEpUnit();
    mb_audioEnd = false;
}

// Starts a new EP unit. It is not open until something is written into it, and Multiplex sets its
// start address while it is still closed.
void HdAvcMultiplexFilter::ResetEpUnit() {
    m_ep = EpUnit{};
    m_ep.firstVideoPacketOffset = kAll;
    m_ep.minPts = kAll64;
    m_ep.maxPts = 0;
}

// The null top address makes CloseEpUnit take the start of the next EP unit as the start of the
// new recording unit.
void HdAvcMultiplexFilter::ResetRuv() { m_ruv = Ruv{}; }

// ---- readiness ----

UInt32 HdAvcMultiplexFilter::CheckVideoInfoBuffer(bool* ready, UInt32* neededBytes, bool* end) {
    *ready = false;
    *end = false;
    *neededBytes = 0;
    // This only looks at the records. They stay queued until ReleaseInputs or ReleaseAllInfos, so
    // repeated checks see the same first record, and Multiplex later reads it from the same list.
    if (mp_videoInfoPlug->GetReadPointer(mp_videoInfoList) != 0)
        return Fail(ER_VINFO_PTR, "mp_videoInfoPlug->GetReadPointer()  errcd:", 219);
    // No record yet is not an error: the step is simply not ready.
    if (mp_videoInfoList->GetNum() == 0) return 0;
    void* pointer = nullptr;
    UInt32 size = 0;
    if (mp_videoInfoList->Get(0, &pointer, &size) != 0 || pointer == nullptr)
        return Fail(ER_VINFO_CHECK, "mp_videoInfoList->Get()  errcd:", 207);
    const auto* record = static_cast<const VideoRecord*>(pointer);
    *ready = true;
    // Only the first record counts, because a step writes one picture. An end record brings no
    // picture bytes, so the needed size stays 0 and the stream check passes with an empty buffer.
    if (record->infoType == kInfoEnd) *end = true;
    else *neededBytes = record->size;
    return 0;
}

// Adds up the sizes of the queued audio frames before any end record; that sum is what the audio
// stream buffer must then hold. With needed 0 the result is ready even when there are no frames.
UInt32 HdAvcMultiplexFilter::CheckAudioInfoBuffer(UInt32 needed, bool* ready, UInt32* bytes) {
    *ready = false;
    *bytes = 0;
    if (mp_audioInfoPlug->GetReadPointer(mp_audioInfoList) != 0)
        return Fail(ER_AINFO_PTR, "mp_audioInfoPlug->GetReadPointer()  errcd:", 220);
    UInt32 frames = 0;
    bool endSeen = false;
    for (UInt32 i = 0; i < mp_audioInfoList->GetNum(); ++i) {
        void* pointer = nullptr;
        UInt32 size = 0;
        if (mp_audioInfoList->Get(i, &pointer, &size) != 0 || pointer == nullptr)
            return Fail(ER_AINFO_CHECK, "mp_audioInfoList->Get()  errcd:", 209);
        const auto* record = static_cast<const AudioRecord*>(pointer);
        // After an end record no further frame is awaited, so the audio counts as ready however
        // few frames there are.
        if (record->infoType == kInfoEnd) {
            endSeen = true;
            break;
        }
        *bytes += record->size;
        ++frames;
    }
    *ready = endSeen || frames >= needed;
    return 0;
}

// Refills one of the two stream lists and compares its total over all segments with what the step
// needs. Multiplex sets its read positions on the list filled here, so the check must come right
// before the step.
UInt32 HdAvcMultiplexFilter::CheckEsBuffer(bool video, UInt32 needed, bool* ready, UInt32* have) {
    MuxStreamList* list = video ? mp_videoEsList : mp_audioEsList;
    list->Clear();
    list->ClearTotal();
    const UInt32 rc = video ? mp_videoEsPlug->GetReadPointer(list) : mp_audioEsPlug->GetReadPointer(list);
    if (rc != 0)
        return video ? Fail(ER_VES_PTR, "mp_videoEsPlug->GetReadPointer()  errcd:", 221)
                     : Fail(ER_AES_PTR, "mp_audioEsPlug->GetReadPointer()  errcd:", 222);
    if (list->GetStreamSize(have) != 0)
        return video ? Fail(ER_VES_SIZE, "mp_videoEsList->GetStreamSize()  errcd:", 211)
                     : Fail(ER_AES_SIZE, "mp_audioEsList->GetStreamSize()  errcd:", 213);
    *ready = *have >= needed;
    return 0;
}

UInt32 HdAvcMultiplexFilter::CheckTsBuffer(bool* ready, UInt32* have) {
    mp_tsList->Clear();
    mp_tsList->ClearTotal();
    if (mp_tsPlug->GetWritePointer(mp_tsList) != 0)
        return Fail(ER_TS_PTR, "mp_tsPlug->GetWritePointer()  errcd:", 223);
    // Ready means at least 0x100000 bytes, or 5461 whole source packets. The figure does not
    // depend on the picture; a step that runs out of room ends with ER_TS_SIZE from the copy
    // routines.
    if (mp_tsList->GetStreamSize(have) != 0) return Fail(ER_TS_SIZE, "mp_tsList->GetStreamSize()  errcd:", 215);
    *ready = *have > 0xFFFFF;
    return 0;
}

// Serves the EP list and the RUV list alike: one free record is enough, since a step writes at
// most one of each. Both are required for every step because only Multiplex finds out whether a
// unit closes.
UInt32 HdAvcMultiplexFilter::CheckOfferBuffer(bool ep, bool* ready) {
    BaseList* list = ep ? mp_epuInfoList : mp_ruvInfoList;
    list->Clear();
    const UInt32 rc = ep ? mp_epInfoPlug->GetWritePointer(list) : mp_ruvInfoPlug->GetWritePointer(list);
    if (rc != 0)
        return ep ? Fail(ER_EPU_PTR, "mp_epInfoPlug->GetWritePointer()  errcd:", 224)
                  : Fail(ER_RUV_PTR, "mp_ruvInfoPlug->GetWritePointer()  errcd:", 225);
    *ready = list->GetNum() != 0;
    return 0;
}

// Runs the seven checks in a fixed order, because they feed each other: the first gives the
// picture size and the end flag, the second the audio bytes that the fourth asks for. A check that
// is not ready does not stop the rest, but an error does. Not being ready is reported through
// p_notReady with return value 0.
UInt32 HdAvcMultiplexFilter::CheckExecutableMultiplex(UInt32* p_notReady) {
    HdAvcMultiplexMcmd::Check checks[7] = {};
    bool end = false;
    UInt32 neededVideo = 0, audioBytes = 0;
    static const char* const kNames[7] = {"CheckVideoInfoBuffer()", "CheckAudioInfoBuffer()",
                                          "CheckVideoESBuffer()",   "CheckAudioESBuffer()",
                                          "CheckTsBuffer()",        "CheckEpuInfoBuffer()",
                                          "CheckRuvInfoBuffer()"};
    UInt32 rc = 0;
    int failed = -1;
    for (int i = 0; i < 7 && rc == 0; ++i) {
        bool ready = false;
        switch (i) {
        case 0:
            rc = CheckVideoInfoBuffer(&ready, &neededVideo, &end);
            checks[i] = {ready, mp_videoInfoList->GetNum(), 1};
            break;
        case 1: {
            UInt32 needed = 0;
            // Before the end, audio never holds a step back. At the end there must be enough
            // frames to reach the end of the video. If the video is 2.5 audio frames ahead, the
            // division gives 2 and the added one makes 3; if it is not ahead, none are needed.
            if (end) {
                const MultiplexMuxParam& p = m_muxParam;
                const UInt64 video = stamp33(p.videoStartPts31_0, p.videoStartPts32) +
                                     UInt64{m_frameDuration} * (m_stat.totalVideoFieldNum / 2);
                const UInt64 audio = stamp33(p.audioStartPts31_0, p.audioStartPts32) +
                                     UInt64{kAudioFrameDuration} * m_stat.totalAudioFrameNum;
                if (video > audio) needed = static_cast<UInt32>((video - audio) / kAudioFrameDuration + 1);
            }
            rc = CheckAudioInfoBuffer(needed, &ready, &audioBytes);
            checks[i] = {ready, mp_audioInfoList->GetNum(), needed};
            break;
        }
        case 2: {
            UInt32 have = 0;
            rc = CheckEsBuffer(true, neededVideo, &ready, &have);
            checks[i] = {ready, have, neededVideo};
            break;
        }
        case 3: {
            UInt32 have = 0;
            rc = CheckEsBuffer(false, audioBytes, &ready, &have);
            checks[i] = {ready, have, audioBytes};
            break;
        }
        case 4: {
            UInt32 have = 0;
            rc = CheckTsBuffer(&ready, &have);
            checks[i] = {ready, have, 0x100000};
            break;
        }
        default:
            rc = CheckOfferBuffer(i == 5, &ready);
            checks[i] = {ready, ready ? 1u : 0u, 1};
            break;
        }
        if (rc != 0) failed = i;
    }
    if (rc != 0) {
        // The site is 233 plus the number of the check, so a failing TS buffer check (number 4) is
        // reported as 237.
        Fail(rc, kNames[failed], 233 + static_cast<UInt32>(failed));
        return rc;
    }
    HdAvcMultiplexMcmd::PrintCheckBuffer(checks, false);
    bool all = true;
    for (const auto& c : checks) all = all && c.ready;
    if (all) {
        *p_notReady = 0;
        m_notReadyCount = 0;
        return 0;
    }
    *p_notReady = 1;
    // Counts refusals in a row; one ready check sets it back to 0. Past the limit the recording
    // fails with ER_NOT_READY instead of waiting endlessly, and the state of all seven checks is
    // printed.
    if (++m_notReadyCount > kNotReadyLimit) {
        HdAvcMultiplexMcmd::PrintCheckBuffer(checks, true);
        return Fail(ER_NOT_READY, "checkInfo Cnt Over:", 246);
    }
    return 0;
}

// ---- positions and copies ----

void HdAvcMultiplexFilter::ResetPosition(Position* p, MuxStreamList* list) {
    // A Position is a cursor over the segments of a list. With an empty list it has no address and
    // nothing left, so its first use asks NextSegment, which reports that there is none.
    p->list = list;
    p->index = 0;
    p->address = nullptr;
    p->left = 0;
    void* pointer = nullptr;
    UInt32 size = 0;
    if (list->GetNum() != 0 && list->Get(0, &pointer, &size) == 0) {
        p->address = static_cast<UInt8*>(pointer);
        p->left = size;
    }
}

// Moves the cursor to the next segment that is not empty. Comparing index + 1 with the count,
// instead of index with the count less one, also holds for an empty list, where the latter would
// wrap.
bool HdAvcMultiplexFilter::NextSegment(Position* p) {
    while (p->index + 1 < p->list->GetNum()) {
        ++p->index;
        void* pointer = nullptr;
        UInt32 size = 0;
        if (p->list->Get(p->index, &pointer, &size) != 0) return false;
        p->address = static_cast<UInt8*>(pointer);
        p->left = size;
        if (size != 0) return true;
    }
    return false;
}

// Notes where the next packet will start, without moving m_out, so that it can be changed after it
// is written; it must be called before the packet's first byte is copied. With 100 bytes left in
// the segment, bytes is 100 and next is where byte 100 of the packet goes. An invalid place means
// there is no room at all.
HdAvcMultiplexFilter::PsiPlace HdAvcMultiplexFilter::PlaceHere() const {
    PsiPlace place{};
    Position p = m_out;
    if (p.left == 0 && !NextSegment(&p)) return place;
    place.address = p.address;
    place.bytes = p.left < TsPacketGenerator::kSourcePacketSize ? p.left : TsPacketGenerator::kSourcePacketSize;
    Position q = p;
    place.next = NextSegment(&q) ? q.address : nullptr;
    place.valid = true;
    return place;
}

// Changes bytes of a packet already laid down, with offsets counted from its arrival time stamp: 4
// is the TS header, 8 the byte after it. For a place with 100 bytes in its first segment, two
// bytes at offset 99 go to address[99] and next[0].
void HdAvcMultiplexFilter::PatchPacket(const PsiPlace& place, UInt32 offset, const UInt8* bytes, UInt32 n) {
    for (UInt32 i = 0; i < n; ++i) {
        const UInt32 at = offset + i;
        if (at < place.bytes) place.address[at] = bytes[i];
        else if (place.next != nullptr) place.next[at - place.bytes] = bytes[i];
    }
}

// Copies by CPU and moves m_out across segment ends. A failure may leave part of a packet behind,
// which does no harm because Multiplex does not commit a step that failed.
UInt32 HdAvcMultiplexFilter::CopyToTs(const UInt8* bytes, UInt32 n) {
    while (n > 0) {
        if (m_out.left == 0 && !NextSegment(&m_out)) return Fail(ER_TS_SIZE, "CopyToTs", 215);
        const UInt32 len = n < m_out.left ? n : m_out.left;
        std::memcpy(m_out.address, bytes, len);
        m_out.address += len;
        m_out.left -= len;
        bytes += len;
        n -= len;
    }
    return 0;
}

// Queues the copy of n stream bytes to m_out; the bytes move only when Multiplex executes the
// list. Each descriptor must stay inside one source and one target segment. 184 bytes with 100
// left in the output and 150 in the input become three: 100, 50 and 34.
UInt32 HdAvcMultiplexFilter::AddListItemEs(bool video, UInt32 n) {
    Position& in = video ? m_videoIn : m_audioIn;
    const Int64 sourceOffset = video ? m_initParam.memOffsetVideoEs : m_initParam.memOffsetAudioEs;
    const char* name = video ? "AddListItemVideoEs" : "AddListItemAudioEs";
    while (n > 0) {
        if (m_out.left == 0 && !NextSegment(&m_out)) return Fail(ER_TS_SIZE, name, 215);
        if (in.left == 0 && !NextSegment(&in))
            return video ? Fail(ER_VES_SIZE, name, 211) : Fail(ER_AES_SIZE, name, 213);
        UInt32 len = n < m_out.left ? n : m_out.left;
        if (in.left < len) len = in.left;
        const UInt32 rc = mp_dma->Add(m_out.address, in.address, m_initParam.memOffsetTs, sourceOffset, len);
        if (rc != 0) return Fail(rc, name, 0);
        m_out.address += len;
        m_out.left -= len;
        in.address += len;
        in.left -= len;
        n -= len;
    }
    return 0;
}

// Like AddListItemEs, but for a source in one piece, addressed with the offset of the descriptor
// area, where the templates lie.
UInt32 HdAvcMultiplexFilter::AddListItem(const UInt8* source, UInt32 n) {
    while (n > 0) {
        if (m_out.left == 0 && !NextSegment(&m_out)) return Fail(ER_TS_SIZE, "AddListItem", 215);
        const UInt32 len = n < m_out.left ? n : m_out.left;
        const UInt32 rc =
            mp_dma->Add(m_out.address, source, m_initParam.memOffsetTs, m_initParam.linkListAreaAdrOffset, len);
        if (rc != 0) return Fail(rc, "AddListItem", 0);
        m_out.address += len;
        m_out.left -= len;
        source += len;
        n -= len;
    }
    return 0;
}

// Lets time pass: one slot after each packet, or several at once to leave a gap without packets.
// Clocks, models and counters must move together here, since a packet that skipped this call would
// share its arrival time with the next. The models come after the clock because they are updated
// to its new value.
void HdAvcMultiplexFilter::Advance(UInt32 slots) {
    const UInt64 ticks = UInt64{kSlotTicks} * slots;
    m_sysClock += ticks;
    m_arrivalClock += static_cast<UInt32>(ticks);
    m_videoModel.Update();
    m_audioModel.Update();
    m_patCount += slots;
    m_pmtCount += slots;
    m_pcrCount += slots;
    m_sitCount += slots;
    m_audioWindow += slots;
}

// ---- packets ----

// Every packet counts into the step, the EP unit and the recording at once.
#define HDAVC_COUNT_PACKET()  \
    do {                      \
        ++m_stepPackets;      \
        ++m_ep.packets;       \
        ++m_stat.totalPacketNum; \
    } while (0)

// Writes one table packet: header by CPU, the 184-byte section block by DMA. The block is read
// only when the list is executed, so it must stay unchanged until then. The place is kept for
// RestartPsi, and the counter is cleared before Advance, so the interval counts from this packet's
// own slot.
UInt32 HdAvcMultiplexFilter::WritePsiPacket(TsPacketGenerator* generator, const UInt8* area, PsiPlace* place,
                                            UInt32* counter, const char* name) {
    *place = PlaceHere();
    *counter = 0;
    UInt8 header[8];
    TsPacketGenerator::PutArrivalTimeStamp(header, m_arrivalClock);
    generator->MakeTsHeader(header + 4, false, true, true);
    UInt32 rc = CopyToTs(header, sizeof header);
    if (rc == 0) rc = AddListItem(area, TsPacketGenerator::kPayloadSize);
    if (rc != 0) return Fail(rc, name, 0);
    HDAVC_COUNT_PACKET();
    Advance(1);
    return 0;
}

UInt32 HdAvcMultiplexFilter::WritePcrPacket() {
    UInt8 packet[TsPacketGenerator::kSourcePacketSize];
    TsPacketGenerator::PutArrivalTimeStamp(packet, m_arrivalClock);
    mp_pcrGen->MakeTsHeader(packet + 4, true, false, false);
    // The clock is split back into base and extension: 27000150 gives 90000 and 150. It is the
    // same moment as the arrival time above, since Advance has not run yet.
    mp_pcrGen->MakePcrField(packet + 8, TsPacketGenerator::kPayloadSize, (m_sysClock / 300) & kMask33,
                            static_cast<UInt32>(m_sysClock % 300));
    const UInt32 rc = CopyToTs(packet, sizeof packet);
    if (rc != 0) return Fail(rc, "WritePcrPacket", 0);
    HDAVC_COUNT_PACKET();
    Advance(1);
    return 0;
}

// The fixed header takes no continuity count from a generator. The packet still fills a slot and
// counts towards the units like others.
UInt32 HdAvcMultiplexFilter::WriteNullPacket() {
    UInt8 header[8];
    TsPacketGenerator::PutArrivalTimeStamp(header, m_arrivalClock);
    std::memcpy(header + 4, kNullHeader, 4);
    UInt32 rc = CopyToTs(header, sizeof header);
    if (rc == 0) rc = CopyToTs(kFF, sizeof kFF);
    if (rc != 0) return Fail(rc, "WriteNullPacket", 0);
    HDAVC_COUNT_PACKET();
    Advance(1);
    return 0;
}

// Writes all tables that are due, up to four packets, in the order PAT, PMT, SIT, PCR. Each packet
// moves the counters by one slot, so a later table may become due during the call.
UInt32 HdAvcMultiplexFilter::WritePsiIfDue(bool* wrote) {
    *wrote = false;
    const UInt8* area = nullptr;
    if (m_patCount >= kPsiInterval) {
        mp_patGen->GetPatArea(&area);
        const UInt32 rc = WritePsiPacket(mp_patGen, area, &m_patPlace, &m_patCount, "WritePatPacket");
        if (rc != 0) return rc;
        *wrote = true;
    }
    if (m_pmtCount >= kPsiInterval) {
        mp_pmtGen->GetPmtArea(&area);
        const UInt32 rc = WritePsiPacket(mp_pmtGen, area, &m_pmtPlace, &m_pmtCount, "WritePmtPacket");
        if (rc != 0) return rc;
        *wrote = true;
    }
    if (m_sitCount >= kSitInterval) {
        mp_sitGen->GetSitArea(&area);
        const UInt32 rc = WritePsiPacket(mp_sitGen, area, &m_sitPlace, &m_sitCount, "WriteSitPacket");
        if (rc != 0) return rc;
        *wrote = true;
    }
    if (m_pcrCount >= kPsiInterval) {
        // WritePcrPacket does not know the counter, so it is cleared here, before the packet's own
        // slot is added.
        m_pcrCount = 0;
        const UInt32 rc = WritePcrPacket();
        if (rc != 0) return rc;
        *wrote = true;
    }
    return 0;
}

// Writes exactly one packet a call: the first table due, or else a null packet. The padding loops
// rely on this to stop exactly at an alignment, while the tables keep their intervals within the
// padding.
UInt32 HdAvcMultiplexFilter::WriteFillerPacket() {
    const UInt8* area = nullptr;
    if (m_patCount >= kPsiInterval) {
        mp_patGen->GetPatArea(&area);
        return WritePsiPacket(mp_patGen, area, &m_patPlace, &m_patCount, "WritePatPacket");
    }
    if (m_pmtCount >= kPsiInterval) {
        mp_pmtGen->GetPmtArea(&area);
        return WritePsiPacket(mp_pmtGen, area, &m_pmtPlace, &m_pmtCount, "WritePmtPacket");
    }
    if (m_sitCount >= kSitInterval) {
        mp_sitGen->GetSitArea(&area);
        return WritePsiPacket(mp_sitGen, area, &m_sitPlace, &m_sitCount, "WriteSitPacket");
    }
    if (m_pcrCount >= kPsiInterval) {
        m_pcrCount = 0;
        return WritePcrPacket();
    }
    return WriteNullPacket();
}

// Opens a PES packet with the first bytes of a frame or of a first field. The payload must not
// exceed 184 less the header size, or the stuffing below would wrap; WriteVideoFrame limits it. A
// 100-byte payload after a 14-byte header leaves 70 bytes of stuffing.
UInt32 HdAvcMultiplexFilter::WriteVideoStartPacket(const PictureDesc& desc, UInt32 headerKind, UInt32 total,
                                                   UInt32 payload) {
    const UInt32 headerBytes = TsPacketGenerator::kPesHeaderSizeTable[headerKind];
    const UInt32 stuffing = TsPacketGenerator::kPayloadSize - headerBytes - payload;
    const PsiPlace place = PlaceHere();
    UInt8 header[TsPacketGenerator::kSourcePacketSize];
    TsPacketGenerator::PutArrivalTimeStamp(header, m_arrivalClock);
    mp_videoGen->MakeTsHeader(header + 4, stuffing != 0, true, true);
    UInt32 n = 8 + mp_videoGen->MakeStuffingField(header + 8, stuffing);
    // The sums may pass 33 bits, so they are cut to the field's width only here. The PTS is added
    // up before it is masked.
    const UInt64 dts = desc.dts & kMask33;
    const UInt64 pts = (desc.dts + desc.ptsMinusDts) & kMask33;
    if (headerKind == TsPacketGenerator::kPesPtsDts) n += mp_videoGen->MakePesHeaderPtsDts(header + n, total, pts, dts);
    else n += mp_videoGen->MakePesHeaderPts(header + n, total, pts);
    UInt32 rc = CopyToTs(header, n);
    if (rc == 0) rc = AddListItemEs(true, payload);
    if (rc != 0) return Fail(rc, "WriteVideoPacket 1", 0);
    // The two fields of a picture share one PES packet, and the size of the second is not known
    // yet. So the place of the length field is kept: 8 bytes of arrival time and TS header, the
    // stuffing, then 4 bytes of start code and stream id. The length counts the bytes after
    // itself, hence total - 6.
    if (desc.kind == 2 || desc.kind == 3) {
        m_pesLengthPlace = place;
        m_pesLengthOffset = 8 + stuffing + 4;
        m_pesLengthValue = total - 6;
    }
    m_stepVideoBytes += payload;
    HDAVC_COUNT_PACKET();
    Advance(1);
    return 0;
}

// Writes packets completely filled with picture bytes. Neither tables nor audio are looked at in
// between, so the caller keeps the count small to bound how late they can be.
UInt32 HdAvcMultiplexFilter::WriteVideoBurst(UInt32 count) {
    for (UInt32 i = 0; i < count; ++i) {
        UInt8 header[8];
        TsPacketGenerator::PutArrivalTimeStamp(header, m_arrivalClock);
        mp_videoGen->MakeContinuationHeader(header + 4);
        UInt32 rc = CopyToTs(header, sizeof header);
        if (rc == 0) rc = AddListItemEs(true, TsPacketGenerator::kPayloadSize);
        if (rc != 0) return Fail(rc, "WriteVideoPacket 2", 0);
        m_stepVideoBytes += TsPacketGenerator::kPayloadSize;
        HDAVC_COUNT_PACKET();
        Advance(1);
    }
    return 0;
}

// Writes a packet without a PES header, made up to full size by stuffing in front of the payload.
// It serves the last packet of a picture and the first of a second field, which continues the PES
// packet of the first field.
UInt32 HdAvcMultiplexFilter::WriteVideoSingle(UInt32 payload, const char* name) {
    const UInt32 stuffing = TsPacketGenerator::kPayloadSize - payload;
    UInt8 header[TsPacketGenerator::kSourcePacketSize];
    TsPacketGenerator::PutArrivalTimeStamp(header, m_arrivalClock);
    mp_videoGen->MakeTsHeader(header + 4, stuffing != 0, true, false);
    const UInt32 n = 8 + mp_videoGen->MakeStuffingField(header + 8, stuffing);
    UInt32 rc = CopyToTs(header, n);
    if (rc == 0) rc = AddListItemEs(true, payload);
    if (rc != 0) return Fail(rc, name, 0);
    m_stepVideoBytes += payload;
    HDAVC_COUNT_PACKET();
    Advance(1);
    return 0;
}

// Every audio frame has its own PES packet and starts a new TS packet. A 640-byte frame goes out
// as 167, 184, 184 and 105 bytes, the last after 79 bytes of stuffing.
UInt32 HdAvcMultiplexFilter::WriteAudioPacket(const NextAudio& next) {
    const AudioFrame& frame = m_audioTable[next.frame];
    const UInt32 room = next.start ? kAudioFirstPayload : TsPacketGenerator::kPayloadSize;
    const UInt32 stuffing = room - next.payload;
    UInt8 header[TsPacketGenerator::kSourcePacketSize];
    TsPacketGenerator::PutArrivalTimeStamp(header, m_arrivalClock);
    mp_audioGen->MakeTsHeader(header + 4, stuffing != 0, true, next.start);
    UInt32 n = 8 + mp_audioGen->MakeStuffingField(header + 8, stuffing);
    if (next.start) n += mp_audioGen->MakeAudioPesHeader(header + n, frame.size + kAudioHeader, frame.pts & kMask33);
    UInt32 rc = CopyToTs(header, n);
    if (rc == 0) rc = AddListItemEs(false, next.payload);
    if (rc != 0) return Fail(rc, next.start ? "WriteAudioPacket" : "WriteAudioPacket 2 ", 0);
    m_stepAudioBytes += next.payload;
    HDAVC_COUNT_PACKET();
    Advance(1);
    return 0;
}

// Sends at most one audio packet per kAudioWindow slots. audioPos is the byte position in the
// step's frame table, and it moves only when a packet is written.
UInt32 HdAvcMultiplexFilter::AudioOpportunity(UInt32* audioPos, bool* sent) {
    *sent = false;
    if (m_audioWindow < kAudioWindow) return 0;
    // The window starts again even if nothing is sent below, so a refused packet waits a whole
    // window for its next chance.
    m_audioWindow = 0;
    // A packet chosen but refused stays in m_nextAudio and is tried again; a new one is looked up
    // only after it has been sent.
    if (!m_nextAudio.valid) {
        for (UInt32 f = 0; f < m_audioTableNum; ++f) {
            const AudioFrame& frame = m_audioTable[f];
            if (*audioPos < frame.offset || *audioPos >= frame.offset + frame.size) continue;
            const UInt32 left = frame.offset + frame.size - *audioPos;
            m_nextAudio.valid = true;
            m_nextAudio.frame = f;
            m_nextAudio.start = *audioPos == frame.offset;
            const UInt32 room = m_nextAudio.start ? kAudioFirstPayload : TsPacketGenerator::kPayloadSize;
            m_nextAudio.payload = left < room ? left : room;
            break;
        }
        if (!m_nextAudio.valid) return 0;
    }
    const AudioFrame& frame = m_audioTable[m_nextAudio.frame];
    // The frame's time is brought to 27 MHz for the comparison. Audio 288 ms or more ahead of the
    // clock has to wait.
    if (frame.pts * 300 >= m_sysClock + kAudioLead) return 0;
    // The model is asked once a frame, before its first packet. Later packets of the same frame
    // belong to a frame already admitted.
    if (m_nextAudio.start) {
        if (!m_audioModel.CanAdd(frame.pts)) return 0;
        m_audioModel.Add(frame.pts);
    }
    const UInt32 rc = WriteAudioPacket(m_nextAudio);
    if (rc != 0) return rc;
    *audioPos += m_nextAudio.payload;
    if (m_nextAudio.start) {
        m_ep.lastAudioPts = frame.pts;
        m_ep.audioSeen = true;
    }
    m_nextAudio.valid = false;
    *sent = true;
    return 0;
}

// ---- a picture ----

UInt32 HdAvcMultiplexFilter::GetVideoFrameInfo(PictureDesc* desc) {
    void* pointer = nullptr;
    UInt32 size = 0;
    if (mp_videoInfoList->Get(0, &pointer, &size) != 0 || pointer == nullptr)
        return Fail(ER_VINFO_GET, "mp_videoInfoList->Get errcd:", 208);
    const auto* r = static_cast<const VideoRecord*>(pointer);
    // The encoder's time base is unrelated to the recording's. With a first DTS of 5000, a later
    // one of 8003 and a start DTS of 90000, the picture gets 90000 + 3003 = 93003.
    if (!mb_videoOffsetSet) {
        m_videoFirst = r->dts;
        mb_videoOffsetSet = true;
    }
    *desc = PictureDesc{};
    desc->dts = stamp33(m_muxParam.videoStartDts31_0, m_muxParam.videoStartDts32) + since_first(r->dts, m_videoFirst);
    desc->ptsMinusDts = r->pts - r->dts;
    desc->size = r->size;
    desc->inputBufferValue = r->inputBufferValue;
    desc->targetVbrBufferValue = r->targetVbrBufferValue;
    desc->guaranteedVbrBufferValue = r->guaranteedVbrBufferValue;
    // The end record becomes kind 6 and returns before the checks on type and size, which apply to
    // pictures only.
    if (r->infoType == kInfoEnd) {
        desc->kind = 6;
        desc->size = 0;
        return 0;
    }
    // The kinds: 0 and 1 are whole frames, 2 and 3 first fields, 4 and 5 second fields; 1 and 3
    // start a new EP unit. A second field is known only by the kind of the picture before it, so 2
    // is followed by 4 and 3 by 5 whatever the record's own flags say. m_prevKind must therefore
    // carry over from step to step.
    if (m_prevKind == 2) desc->kind = 4;
    else if (m_prevKind == 3) desc->kind = 5;
    else if (r->flags3 & 1) desc->kind = r->infoType <= 1 ? 3 : 2;
    else desc->kind = r->infoType <= 1 ? 1 : 0;
    if (r->infoType > 3) return Fail(ER_INFO_TYPE, "p_vframeinfo->infoType Unknown errcd:", 242);
    if (r->size == 0 || r->size > kMaxFrameSize) return Fail(ER_FRAME_SIZE, "Illigal FramSize :", 240);
    return 0;
}

UInt32 HdAvcMultiplexFilter::MakeAudioFrameTable() {
    // The table is built anew each step from the records not yet released, so its offsets count
    // from the first of them. Frames of 640 and 640 bytes get offsets 0 and 640.
    m_audioTableNum = 0;
    UInt32 offset = 0;
    const UInt32 count = mp_audioInfoList->GetNum() > 30 ? kAudioTableMax : mp_audioInfoList->GetNum();
    for (UInt32 i = 0; i < count; ++i) {
        void* pointer = nullptr;
        UInt32 size = 0;
        if (mp_audioInfoList->Get(i, &pointer, &size) != 0 || pointer == nullptr)
            return Fail(ER_AINFO_GET, "mp_audioInfoList->Get()  errcd:", 210);
        const auto* r = static_cast<const AudioRecord*>(pointer);
        if (r->infoType == kInfoEnd) {
            mb_audioEnd = true;
            break;
        }
        if (!mb_audioOffsetSet) {
            m_audioFirst = r->pts;
            mb_audioOffsetSet = true;
        }
        const UInt64 pts =
            stamp33(m_muxParam.audioStartPts31_0, m_muxParam.audioStartPts32) + since_first(r->pts, m_audioFirst);
        m_audioTable[m_audioTableNum++] = AudioFrame{offset, r->size, pts};
        offset += r->size;
    }
    // One entry past the last frame holds the end position of the table, 1280 for two frames of
    // 640; SendAudioFrames reads it when flushing. The array needs room for it beyond the frames.
    m_audioTable[m_audioTableNum] = AudioFrame{offset, 0, 0};
    return 0;
}

// Writes one frame or field. Each turn of the loop first writes due tables, then a group of video
// packets once the buffer model has admitted the picture, then gives audio one chance; if neither
// video nor audio went out, time is moved on. Afterwards the picture's times and offsets are
// entered into the EP unit.
UInt32 HdAvcMultiplexFilter::WriteVideoFrame(const PictureDesc& desc, UInt32* audioPos) {
    const bool secondField = desc.kind == 4 || desc.kind == 5;
    const UInt32 headerKind = secondField ? UInt32{TsPacketGenerator::kPesSecondField}
                                          : (desc.ptsMinusDts != 0 ? UInt32{TsPacketGenerator::kPesPtsDts}
                                                                   : UInt32{TsPacketGenerator::kPesPts});
    const UInt32 headerBytes = TsPacketGenerator::kPesHeaderSizeTable[headerKind];
    const UInt32 total = desc.size + headerBytes;
    // Rounds up to whole packets. 50000 bytes with a 14-byte header need 272 packets, the last of
    // which carries 50014 - 271 * 184 = 150 bytes.
    const UInt32 packets = (total + TsPacketGenerator::kPayloadSize - 1) / TsPacketGenerator::kPayloadSize;
    const UInt32 lastPayload = total - TsPacketGenerator::kPayloadSize * (packets - 1);
    UInt32 written = 0, candidate = kAll;
    bool entered = false;
    UInt32 rc = 0;
    for (UInt32 iteration = 0;; ++iteration) {
        // Ends a picture that never gets through, for instance because the model keeps refusing
        // it. The monitor flag is raised so that the state is printed in any case, then put back.
        if (iteration >= kLoopLimit) {
            const bool info = HdAvcMultiplexMcmd::m_monFlagInfo;
            HdAvcMultiplexMcmd::m_monFlagInfo = true;
            HdAvcMultiplexMcmd::PrintRecInfo(*this);
            HdAvcMultiplexMcmd::PrintTstd(*this);
            HdAvcMultiplexMcmd::m_monFlagInfo = info;
            rc = Fail(ER_COUNT_OVER, "Multiplex Count Over : ", kLoopLimit);
            break;
        }
        bool psi = false, video = false, audio = false;
        rc = WritePsiIfDue(&psi);
        // The picture enters the model once and as a whole, with the size of its TS packets. Until
        // then tables and audio go on without it.
        if (rc == 0 && !entered && m_videoModel.CanAddFrame(packets * TsPacketGenerator::kTsPacketSize, desc.dts)) {
            m_videoModel.AddFrame(packets * TsPacketGenerator::kTsPacketSize, desc.dts);
            m_videoModel.AddBufferingSize(packets * TsPacketGenerator::kTsPacketSize);
            entered = true;
        }
        if (rc == 0 && entered) {
            video = true;
            if (written == 0) {
                // Taken after the tables of this turn, so it is the exact number of the picture's
                // first packet within the EP unit.
                candidate = m_ep.packets;
                if (secondField) {
                    const UInt32 payload = desc.size < TsPacketGenerator::kPayloadSize ? desc.size
                                                                                        : TsPacketGenerator::kPayloadSize;
                    rc = WriteVideoSingle(payload, "WriteVideoPacket 1");
                } else {
                    const UInt32 room = TsPacketGenerator::kPayloadSize - headerBytes;
                    rc = WriteVideoStartPacket(desc, headerKind, total, desc.size < room ? desc.size : room);
                }
                if (rc == 0) written = 1;
            } else if (packets - written >= 2) {
                // The last packet is left out, since it may need stuffing. Of 272 packets the
                // first goes alone, then eight bursts of 32, one of 14, and the last alone.
                const UInt32 burst = packets - written - 1 < 32 ? packets - written - 1 : 32;
                rc = WriteVideoBurst(burst);
                if (rc == 0) written += burst;
            } else {
                rc = WriteVideoSingle(lastPayload, "WriteVideoPacket 3");
                if (rc == 0) written += 1;
            }
        }
        if (rc == 0) rc = AudioOpportunity(audioPos, &audio);
        if (rc != 0) break;
        if (audio) ++m_picAudioPackets;
        if (written == packets) break;
        if (!video && !audio) {
            UInt64 t = kAll64;
            // Finds how many slots can be skipped without missing anything: up to the picture's
            // decoding time, but no further than the next table or audio window.
            const UInt64 due = desc.dts * 300;
            t = due > m_sysClock ? (due - m_sysClock) / kSlotTicks : 0;
            auto limit = [&t](UInt32 interval, UInt32 counter) {
                const UInt64 left = counter >= interval ? 0 : interval - counter;
                if (left < t) t = left;
            };
            limit(kPsiInterval, m_patCount);
            limit(kPsiInterval, m_pmtCount);
            limit(kSitInterval, m_sitCount);
            limit(kPsiInterval, m_pcrCount);
            limit(kAudioWindow, m_audioWindow);
            // At least one slot must pass, or the loop would turn on the spot when something is
            // already due or the decoding time is over.
            if (t == 0 || m_pcrCount >= kPsiInterval) t = 1;
            Advance(static_cast<UInt32>(t));
        }
    }
    if (rc != 0) return rc;
    // The EP unit takes the picture.
    m_ep.open = true;
    // Each picture overwrites these values, so the last one of the unit decides.
    m_ep.inputBufferValue = desc.inputBufferValue;
    m_ep.targetVbrBufferValue = desc.targetVbrBufferValue;
    m_ep.guaranteedVbrBufferValue = desc.guaranteedVbrBufferValue;
    const UInt64 pts = desc.dts + desc.ptsMinusDts;
    // A second field shares the times of its first field, so kinds 4 and 5 leave them alone.
    // Pictures come in decoding order, in which the PTS may jump back, hence both a smallest and a
    // largest value.
    if (desc.kind <= 3) {
        if (desc.kind == 1 || desc.kind == 3) {
            m_ep.intraPts = pts;
            m_ep.firstRefEndAddressOffset = m_ep.packets;
        }
        if (pts < m_ep.minPts) m_ep.minPts = pts;
        if (pts > m_ep.maxPts) m_ep.maxPts = pts;
        m_ep.lastDts = desc.dts;
    }
    // Only the first picture of the unit sets this; the later ones find it taken.
    if (m_ep.firstVideoPacketOffset == kAll) m_ep.firstVideoPacketOffset = candidate;
    // For a field pair the first reference picture ends with its second field, so the value set at
    // the first field is moved on.
    if (desc.kind == 5) m_ep.firstRefEndAddressOffset = m_ep.packets;
    if (desc.kind == 2 || desc.kind == 3) {
        // m_pesLengthPlace was taken by the picture-start packet.
    } else if (secondField && m_pesLengthPlace.valid) {
        // The first field's length plus the second field's bytes. A sum beyond 16 bits is written
        // as 0, which the standard allows for video in a transport stream: 40000 + 30000 gives 0.
        // The packet may belong to an earlier step, but its recording unit is still open, as units
        // end only before kinds 1 and 3 or at the end.
        const UInt32 value = m_pesLengthValue + desc.size;
        const UInt8 bytes[2] = {static_cast<UInt8>(value > 0xFFFF ? 0 : value >> 8),
                                static_cast<UInt8>(value > 0xFFFF ? 0 : value)};
        PatchPacket(m_pesLengthPlace, m_pesLengthOffset, bytes, 2);
        m_pesLengthPlace = PsiPlace{};
    }
    return 0;
}

// Writes audio without video. With flush it goes on to the end of the table; without it, only a
// frame already begun is finished. A position exactly at a frame's start then counts as outside,
// so no new frame is begun.
UInt32 HdAvcMultiplexFilter::SendAudioFrames(UInt32* audioPos, bool flush) {
    for (UInt32 iteration = 0;; ++iteration) {
        bool inside = false;
        if (flush) {
            inside = *audioPos < m_audioTable[m_audioTableNum].offset;
        } else {
            for (UInt32 f = 0; f < m_audioTableNum; ++f)
                if (*audioPos > m_audioTable[f].offset && *audioPos < m_audioTable[f].offset + m_audioTable[f].size)
                    inside = true;
        }
        if (!inside) break;
        if (iteration >= kLoopLimit) return Fail(ER_COUNT_OVER, "Multiplex Count Over : ", kLoopLimit);
        bool psi = false, audio = false;
        UInt32 rc = WritePsiIfDue(&psi);
        if (rc == 0) rc = AudioOpportunity(audioPos, &audio);
        if (rc != 0) return rc;
        if (!psi && !audio) {
            // The slots up to the next opportunity or PSI packet stay empty.
            UInt32 t = m_audioWindow >= kAudioWindow ? 1 : kAudioWindow - m_audioWindow;
            auto limit = [&t](UInt32 interval, UInt32 counter) {
                // An overdue table gives 1 here, not 0, so the skip below always moves the clock.
                const UInt32 left = counter >= interval ? 1 : interval - counter;
                if (left < t) t = left;
            };
            limit(kPsiInterval, m_patCount);
            limit(kPsiInterval, m_pmtCount);
            limit(kSitInterval, m_sitCount);
            limit(kPsiInterval, m_pcrCount);
            Advance(t);
        }
    }
    m_ep.open = true;
    return 0;
}

// Fills up the whole recording, counted in packets from its start, to a multiple of kEndAlignment.
// Nothing is added if it is already there.
UInt32 HdAvcMultiplexFilter::PadToEndAlignment() {
    while (m_stat.totalPacketNum % kEndAlignment != 0) {
        const UInt32 rc = WriteFillerPacket();
        if (rc != 0) return rc;
    }
    m_ep.open = true;
    return 0;
}

// Counts the bytes since the last division: closed recording units, the open one and the EP unit
// in progress. With an alignment of 6144, 192000 bytes are filled up to 196608 by 24 packets.
// SetParam has ensured that the alignment is not 0.
UInt32 HdAvcMultiplexFilter::PadToDivideAlignment() {
    const UInt32 align = m_muxParam.divideAlignmentSize;
    UInt64 bytes = m_divideBytes + m_ruv.size + UInt64{m_ep.packets} * TsPacketGenerator::kSourcePacketSize;
    while (bytes % align != 0) {
        const UInt32 rc = WriteFillerPacket();
        if (rc != 0) return rc;
        bytes += TsPacketGenerator::kSourcePacketSize;
    }
    m_ep.open = true;
    return 0;
}

// Turns a table packet already written into a null packet in the same place, so packet count and
// arrival time stay as they are. The header is overwritten at once and the payload through the DMA
// list, behind any descriptor that the table itself queued in this step.
UInt32 HdAvcMultiplexFilter::RewritePsiAsNull(PsiPlace* place, TsPacketGenerator* generator) {
    if (!place->valid) return 0;
    PatchPacket(*place, 4, kNullHeader, 4);
    const UInt8* stuffing = nullptr;
    generator->GetStuffingArea(&stuffing);
    // The payload: the part in the packet's segment, then the rest at the next one.
    const UInt32 first = place->bytes > 8 ? place->bytes - 8 : 0;
    // With 100 bytes of the packet in its first segment, 92 bytes of stuffing go there and 92 to
    // the next one. If only 6 fit, the header itself is split: nothing goes to the first segment,
    // and all 184 start 2 bytes into the next.
    const UInt32 inFirst = first < TsPacketGenerator::kPayloadSize ? first : TsPacketGenerator::kPayloadSize;
    UInt32 rc = 0;
    if (inFirst != 0)
        rc = mp_dma->Add(place->address + 8, stuffing, m_initParam.memOffsetTs, m_initParam.linkListAreaAdrOffset, inFirst);
    const UInt32 rest = TsPacketGenerator::kPayloadSize - inFirst;
    if (rc == 0 && rest != 0 && place->next != nullptr) {
        const UInt32 skip = place->bytes > 8 ? 0 : 8 - place->bytes;
        rc = mp_dma->Add(place->next + skip, stuffing, m_initParam.memOffsetTs, m_initParam.linkListAreaAdrOffset, rest);
    }
    if (rc != 0) return Fail(rc, "AddListItem", 0);
    // The packet no longer counts for its PID, so its continuity count is given back for the next
    // table packet to use.
    generator->ReturnContinuityCount();
    place->valid = false;
    return 0;
}

// Prepares the tables for a new part of the recording. Tables written only a few slots ago become
// null packets, since new ones follow at once: all counters are set to due, so the next picture
// begins with the complete set.
UInt32 HdAvcMultiplexFilter::RestartPsi() {
    UInt32 rc = 0;
    if (m_patCount <= kPsiRewriteSlots) rc = RewritePsiAsNull(&m_patPlace, mp_patGen);
    if (rc == 0 && m_pmtCount <= kPsiRewriteSlots) rc = RewritePsiAsNull(&m_pmtPlace, mp_pmtGen);
    if (rc == 0 && m_sitCount <= kPsiRewriteSlots) rc = RewritePsiAsNull(&m_sitPlace, mp_sitGen);
    m_patCount = m_pmtCount = m_pcrCount = kPsiInterval;
    m_sitCount = kSitInterval;
    return rc;
}

// Writes the null packets in one unbroken run, without looking for due tables. A table that falls
// due meanwhile is written at the next check after the run.
UInt32 HdAvcMultiplexFilter::ReserveGraphicsPackets(UInt32 count) {
    for (UInt32 i = 0; i < count; ++i) {
        const UInt32 rc = WriteNullPacket();
        if (rc != 0) return rc;
    }
    m_ep.open = true;
    return 0;
}

// Counts the frames sent completely; carry is how far the next one has got. With frames of 640
// bytes and audioPos 807, one frame is done and carry is 167. The unfinished frame's record is not
// released, so it comes first in the next table.
UInt32 HdAvcMultiplexFilter::CountAudioFramesDone(UInt32 audioPos, UInt32* carry) {
    UInt32 done = 0;
    while (done < m_audioTableNum && m_audioTable[done].offset + m_audioTable[done].size <= audioPos) ++done;
    *carry = done < m_audioTableNum ? audioPos - m_audioTable[done].offset : 0;
    return done;
}

// ---- records ----

UInt32 HdAvcMultiplexFilter::WriteEpInfo() {
    // Must run before CloseEpUnit, which clears m_ep.
    void* pointer = nullptr;
    UInt32 size = 0;
    if (mp_epuInfoList->Get(0, &pointer, &size) != 0 || pointer == nullptr)
        return Fail(ER_EPU_GET, "mp_epuInfoList->Get()  errcd:", 217);
    pub_MuxDmx::RecEpInfo info{};
    // A unit without a picture still has the "nothing yet" value, which becomes 0 here.
    const UInt64 minPts = m_ep.minPts == kAll64 ? 0 : m_ep.minPts;
    // The record's PTM times have half the resolution, which lets a 33-bit time fit 32 bits:
    // 180000 becomes 90000. The end is the latest PTS plus the length of one picture.
    info.startPtm = static_cast<UInt32>(minPts >> 1);
    info.endPtm = static_cast<UInt32>((m_ep.maxPts + m_frameDuration) >> 1);
    info.intraPtm = static_cast<UInt32>(m_ep.intraPts >> 1);
    info.size = m_ep.packets;
    info.firstRefEndAddressOffset = m_ep.firstRefEndAddressOffset;
    info.firstVideoPacketOffset = m_ep.firstVideoPacketOffset;
    info.startPts31_0 = static_cast<UInt32>(minPts);
    info.startPts32 = static_cast<UInt32>((minPts >> 32) & 1);
    std::memcpy(pointer, &info, sizeof info);
    if (mp_epInfoPlug->SetWriteSize(1) != 0) return Fail(ER_EPU_COMMIT, "mp_epInfoPlug->SetWriteSize()  errcd:", 231);
    HdAvcMultiplexMcmd::PrintEpInfo(m_stat.totalEpuNum, info);
    return 0;
}

// Adds the finished EP unit to the recording unit. Packets and unit count add up, while times and
// buffer values are overwritten, so those of the last EP unit remain. The clock is read here,
// after the unit's last packet.
void HdAvcMultiplexFilter::CloseEpUnit() {
    m_ep.scrBase = m_sysClock / 300;
    m_ep.scrExtension = static_cast<UInt32>(m_sysClock % 300);
    m_ruv.open = true;
    ++m_ruv.epuNum;
    m_ruv.size += m_ep.packets * TsPacketGenerator::kSourcePacketSize;
    m_ruv.inputBufferValue = m_ep.inputBufferValue;
    m_ruv.targetVbrBufferValue = m_ep.targetVbrBufferValue;
    m_ruv.guaranteedVbrBufferValue = m_ep.guaranteedVbrBufferValue;
    m_ruv.videoEndPts = m_ep.maxPts + m_frameDuration;
    m_ruv.audioEndPts = m_ep.lastAudioPts + kAudioFrameDuration;
    m_ruv.videoEndDts = m_ep.lastDts + m_frameDuration;
    m_ruv.scrBase = m_ep.scrBase;
    m_ruv.scrExtension = m_ep.scrExtension;
    if (m_ep.end) m_ruv.end = true;
    // Only the first EP unit sets the start address.
    if (m_ruv.topAddress == nullptr) m_ruv.topAddress = m_ep.startAddress;
    ++m_epuInRuv;
    ResetEpUnit();
}

UInt32 HdAvcMultiplexFilter::WriteRuvInfo() {
    void* pointer = nullptr;
    UInt32 size = 0;
    if (mp_ruvInfoList->Get(0, &pointer, &size) != 0 || pointer == nullptr)
        return Fail(ER_RUV_GET, "mp_ruvInfoList->Get()  errcd:", 218);
    auto* info = static_cast<RuvTable::RuvInfo*>(pointer);
    // The count goes up only after a record has been committed, so 0 marks the first unit of the
    // recording.
    info->firstRuv = m_stat.totalRuvNum == 0 ? 1 : 0;
    info->lastRuv = m_ruv.end ? 1 : 0;
    info->divideRuv = m_ruv.divide ? 1 : 0;
    info->epuNum = m_ruv.epuNum;
    info->ruvSize = m_ruv.size;
    info->ruvTopAddress = static_cast<UInt32>(reinterpret_cast<uintptr_t>(m_ruv.topAddress));
    info->errorCode = 0;
    info->videoEndPts31_0 = static_cast<UInt32>(m_ruv.videoEndPts);
    info->audioEndPts31_0 = static_cast<UInt32>(m_ruv.audioEndPts);
    info->videoEndDts31_0 = static_cast<UInt32>(m_ruv.videoEndDts);
    info->endScrBase31_0 = static_cast<UInt32>(m_ruv.scrBase);
    const UInt32 endDts = info->videoEndDts31_0, endScr = info->endScrBase31_0;
    UInt32 limited = 0;
    // Limits the buffer value by the 90 kHz ticks left between the end of the unit and
    // videoEndDts. A gap of 3031 ticks allows 3000 * 23 = 69000; a smaller inputBufferValue is
    // taken instead. With 31 ticks or fewer the result is 0. The 64-bit product keeps a long gap
    // from overflowing.
    if (endDts > endScr && endDts - endScr > 31) {
        const UInt64 bound = UInt64{endDts - endScr - 31} * 23;
        limited = bound < m_ruv.inputBufferValue ? static_cast<UInt32>(bound) : m_ruv.inputBufferValue;
    }
    info->videoInputBufferValue = limited;
    info->audioInputBufferValue = 0;
    info->endScrExtension = m_ruv.scrExtension;
    info->targetVbrBufferValue = m_ruv.targetVbrBufferValue;
    info->guaranteedVbrBufferValue = m_ruv.guaranteedVbrBufferValue;
    // The lower four bits take bit 32 of the video PTS, audio PTS, video DTS and clock base, from
    // bit 0 upwards; the upper four keep what the record already held.
    UInt8 bits = static_cast<UInt8>(info->bits & ~0x0Fu);
    bits = static_cast<UInt8>(bits | ((m_ruv.videoEndPts >> 32) & 1) | (((m_ruv.audioEndPts >> 32) & 1) << 1) |
                              (((m_ruv.videoEndDts >> 32) & 1) << 2) | (((m_ruv.scrBase >> 32) & 1) << 3));
    info->bits = bits;
    if (mp_ruvInfoPlug->SetWriteSize(1) != 0) return Fail(ER_RUV_COMMIT, "mp_ruvInfoPlug->SetWriteSize()  errcd:", 232);
    if (HdAvcMultiplexMcmd::m_monFlagInfo) BaseMultiplexMon::PrintRuvInfo(m_stat.totalRuvNum, *info);
    ++m_stat.totalRuvNum;
    return 0;
}

// The step's packets go to the writer before the recording unit they end is announced: the
// writer starts writing a unit at its record, and a unit whose last packets were still
// uncommitted then lost them (the last unit of a recording its padding, written short).
UInt32 HdAvcMultiplexFilter::CommitPackets() {
    const UInt32 tsBytes = m_stepPackets * TsPacketGenerator::kSourcePacketSize;
    if (mp_tsPlug->SetWriteSize(tsBytes) != 0) return Fail(ER_TS_COMMIT, "mp_tsPlug->SetWriteSize()  errcd:", 228);
    m_stat.totalTsSize += tsBytes;
    return 0;
}

// Gives input back to its producers. It must come after the DMA list has been executed, because
// the queued copies read straight from these buffers.
UInt32 HdAvcMultiplexFilter::ReleaseInputs(UInt32 videoInfos, UInt32 audioFrames) {
    if (mp_videoEsPlug->SetReadSize(m_stepVideoBytes) != 0)
        return Fail(ER_VES_RELEASE, "mp_videoEsPlug->SetReadSize()  errcd:", 226);
    if (mp_audioEsPlug->SetReadSize(m_stepAudioBytes) != 0)
        return Fail(ER_AES_RELEASE, "mp_audioEsPlug->SetReadSize()  errcd:", 227);
    const UInt32 tsBytes = m_stepPackets * TsPacketGenerator::kSourcePacketSize;
    if (mp_videoInfoPlug->SetReadSize(videoInfos) != 0)
        return Fail(ER_VINFO_RELEASE, "mp_videoInfoPlug->SetReadSize()  errcd:", 229);
    if (mp_audioInfoPlug->SetReadSize(audioFrames) != 0)
        return Fail(ER_AINFO_RELEASE, "mp_audioInfoPlug->SetReadSize()  errcd:", 230);
    m_stat.totalVideoEsSize += m_stepVideoBytes;
    m_stat.totalAudioEsSize += m_stepAudioBytes;
    HdAvcMultiplexMcmd::PrintSetSize(tsBytes, m_stepVideoBytes, m_stepAudioBytes, videoInfos, audioFrames);
    return 0;
}

// Drops whatever information records are still queued at the end, the end record among them. The
// pointers are fetched again because the step has released records since the last check. A failure
// on the video side does not keep the audio side from being released.
UInt32 HdAvcMultiplexFilter::ReleaseAllInfos() {
    UInt32 rc = 0;
    if (mp_videoInfoPlug->GetReadPointer(mp_videoInfoList) != 0 ||
        mp_videoInfoPlug->SetReadSize(mp_videoInfoList->GetNum()) != 0)
        rc = Fail(ER_VINFO_RELEASE_ALL, "ReleaseAllInfos() video", 229);
    if (mp_audioInfoPlug->GetReadPointer(mp_audioInfoList) != 0 ||
        mp_audioInfoPlug->SetReadSize(mp_audioInfoList->GetNum()) != 0)
        rc = Fail(ER_AINFO_RELEASE_ALL, "ReleaseAllInfos() audio", 230);
    return rc;
}

// ---- one step ----

UInt32 HdAvcMultiplexFilter::Multiplex(UInt32* p_end) {
    *p_end = 0;
    // A step relies on the lists that CheckExecutableMultiplex filled just before. It closes the
    // units that end here, writes one picture, runs the DMA list, commits the packets, announces a
    // finished recording unit, and only then releases the input.
    MprUtil_StopWatchRecord stepWatch{};
    MprUtil_StopWatchStart(&stepWatch);
    m_stepPackets = m_stepVideoBytes = m_stepAudioBytes = 0;
    m_picAudioPackets = 0;
    // A packet left waiting names a frame by its index in the last step's table, which is about to
    // be rebuilt.
    m_nextAudio = NextAudio{};
    ResetPosition(&m_out, mp_tsList);
    ResetPosition(&m_videoIn, mp_videoEsList);
    ResetPosition(&m_audioIn, mp_audioEsList);
    for (UInt32 skip = m_audioCarry; skip > 0;) {
        if (m_audioIn.left == 0 && !NextSegment(&m_audioIn)) break;
        const UInt32 len = skip < m_audioIn.left ? skip : m_audioIn.left;
        m_audioIn.address += len;
        m_audioIn.left -= len;
        skip -= len;
    }
    PictureDesc desc{};
    UInt32 rc = GetVideoFrameInfo(&desc);
    if (rc == 0) rc = MakeAudioFrameTable();
    UInt32 audioPos = m_audioCarry;
    const bool endOfStream = rc == 0 && desc.kind == 6;
    // An EP unit ends before the next picture of kind 1 or 3, or at the end record. The very first
    // picture closes nothing, since no unit is open yet.
    const bool boundary = rc == 0 && (((desc.kind == 1 || desc.kind == 3) && m_ep.open) || endOfStream);
    bool ruvCloses = false, divide = false;
    if (boundary && (m_ruv.open || m_ep.open)) {
        const UInt64 unitBytes = UInt64{m_ep.packets} * TsPacketGenerator::kSourcePacketSize;
        const MultiplexMuxParam& p = m_muxParam;
        // Counts the unit now being closed: with a limit of 5 and 4 units already in, 4 + 1 is not
        // below 5, so this one is the last. The size limit is tested with its bytes included, but
        // without the audio and padding still to be added.
        if (m_epuInRuv + 1 < p.ruvLimitEpuNum && m_ruv.size + unitBytes <= p.ruvLimitSize) {
            ruvCloses = endOfStream;
        } else {
            ruvCloses = true;
            const UInt64 limit = UInt64{p.ruvLimitSize} + kDivideMargin;
            // A division is too early while more than one full recording unit plus the margin
            // would still fit below divideSize. The first comparison keeps the subtraction from
            // wrapping; if divideSize is not larger than that limit, every recording unit that
            // closes is divided off.
            const bool early = p.divideSize > limit && m_divideBytes + m_ruv.size + unitBytes < p.divideSize - limit;
            divide = !endOfStream && p.divideSize != 0 && !early;
        }
        rc = FinishAudioFrame(&audioPos);
        ++m_stat.totalEpuNum;
        if (rc == 0 && endOfStream) {
            // The remaining audio goes first and the padding after it, since packets written
            // behind the padding would undo the alignment.
            rc = FlushAudio(&audioPos);
            if (rc == 0) rc = PadToEndAlignment();
            m_ep.end = true;
        }
        if (rc == 0 && divide) {
            m_ruv.divide = true;
            // Padding comes before RestartPsi, which replaces packets without changing their
            // number and so keeps the alignment.
            rc = PadToDivideAlignment();
            if (rc == 0) rc = RestartPsi();
            else RestartPsi();
        }
        if (rc == 0 && m_ep.open) {
            rc = WriteEpInfo();
            if (rc == 0) CloseEpUnit();
        }
    }
    // Set just before the first packets of a new unit, so the tables ahead of its first picture
    // belong to it too.
    if (rc == 0 && !m_ep.open) m_ep.startAddress = PlaceHere().address;
    // A step that divides writes no picture. Its record stays queued, and the next step takes it
    // up again with a fresh EP unit.
    if (rc == 0 && !endOfStream && !divide) {
        rc = WriteVideoFrame(desc, &audioPos);
        // The reserved run follows a complete picture: a frame of kind 1 or the second field of a
        // pair, not the first field.
        if (rc == 0 && (desc.kind == 1 || desc.kind == 5) && m_muxParam.b_isExistPGStream)
            rc = ReserveGraphicsPackets(m_muxParam.maxGraphicsPacketCnt);
    }
    UInt32 dmaMs = 0;
    if (rc == 0) {
        MprUtil_StopWatchRecord dmaWatch{};
        MprUtil_StopWatchStart(&dmaWatch);
        // All payloads of the step are copied here in one go. Before this the packets hold only
        // what the CPU wrote, so neither the commit nor the release of input may come earlier.
        rc = mp_dma->Execute();
        MprUtil_StopWatchStop(&dmaWatch);
        dmaMs = MprUtil_StopWatchElapsed(&dmaWatch, 1);
        // All ones stands for a failed time measurement and is counted as 0.
        if (dmaMs == 0xFFFFFFFFu) dmaMs = 0;
        if (rc != 0) Fail(rc, "mp_dmacLinkedList->Execute()", 0);
    } else {
        // Descriptors of a failed step must not be executed together with those of the next one.
        mp_dma->Clear();
    }
    if (rc == 0) rc = CommitPackets();
    if (rc == 0 && ruvCloses && m_ruv.open) {
        rc = WriteRuvInfo();
        if (rc == 0) {
            // After a division the byte count starts again at 0; otherwise the closed unit is
            // added to it.
            m_divideBytes = m_ruv.divide ? 0 : m_divideBytes + m_ruv.size;
            ResetRuv();
            m_epuInRuv = 0;
        }
    }
    UInt32 carry = 0;
    const UInt32 frames = CountAudioFramesDone(audioPos, &carry);
    // One picture record is released, but none after a division, where the picture is still to be
    // written, nor at the end, where ReleaseAllInfos clears the queue.
    if (rc == 0) rc = ReleaseInputs(divide || endOfStream ? 0 : 1, frames);
    if (!divide) {
        // A whole frame counts as two fields, a field as one, the end record as none. When
        // dividing, both this and m_prevKind stay put, so the picture is judged the same way in
        // the next step.
        m_stat.totalVideoFieldNum += desc.kind <= 1 ? 2 : (desc.kind <= 5 ? 1 : 0);
        m_prevKind = desc.kind;
    }
    m_stat.totalAudioFrameNum += frames;
    m_audioCarry = carry;
    if (rc == 0 && endOfStream) {
        *p_end = 1;
        const bool info = HdAvcMultiplexMcmd::m_monFlagInfo;
        if (info) HdAvcMultiplexMcmd::PrintRecInfo(*this);
        rc = ReleaseAllInfos();
    }
    MprUtil_StopWatchStop(&stepWatch);
    UInt32 stepMs = MprUtil_StopWatchElapsed(&stepWatch, 1);
    if (stepMs == 0xFFFFFFFFu) stepMs = 0;
    // The time is kept apart from the copying. The two are measured separately, so the comparison
    // guards the subtraction against wrapping.
    m_stat.multiplexMs += stepMs >= dmaMs ? stepMs - dmaMs : 0;
    m_stat.dmaMs += dmaMs;
    HdAvcMultiplexMcmd::PrintStepTime(m_stat.totalEpuNum, m_stepPackets, stepMs);
    HdAvcMultiplexMcmd::PrintDmaTime(m_stat.totalEpuNum, m_stepVideoBytes + m_stepAudioBytes, dmaMs);
    return rc;
}
