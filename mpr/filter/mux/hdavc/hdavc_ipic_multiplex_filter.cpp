/*
 * Builds one still-picture page of an AVCHD transport stream in a run: tables and clock packets,
 * the picture as one PES packet, null packets for graphics, then padding up to a fixed packet
 * count. SetParam supplies the page's parameters while stopped, Run turns them into clocks,
 * counters and generators, CheckExecutableMultiplex fills the buffer lists, and Multiplex writes
 * from those lists and reports the end. Each packet slot, written or left empty, moves the system
 * and arrival clocks by the same ticks, and the buffer model reads that system clock to decide
 * when video may go out. Payload bytes are only queued for DMA while packets are laid out, and are
 * copied in one go before anything is committed to the plugs.
 */
#include "mpr/filter/mux/hdavc/hdavc_ipic_multiplex_filter.h"

#include <cstring>

#include "mpr/codec/dmac_lib.h"
#include "mpr/filter/mux/hdavc/hdavc_mux_mcmd.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/stop_watch.h"

namespace {

// Clock bases and time stamps in a transport stream are 33 bits wide.
constexpr UInt64 kIpicMask33 = (UInt64{1} << 33) - 1;
// All ones marks a packet offset not yet set; the 64-bit form below does the same for the smallest
// PTS.
constexpr UInt32 kIpicAll = 0xFFFFFFFFu;
constexpr UInt64 kIpicAll64 = ~UInt64{0};
constexpr UInt32 kIpicPsiInterval = HdAvcMultiplexFilter::kPsiInterval;
constexpr UInt32 kIpicSitInterval = HdAvcMultiplexFilter::kSitInterval;
constexpr UInt32 kIpicSlotTicks = HdAvcMultiplexFilter::kSlotTicks;
constexpr UInt32 kIpicPacket = TsPacketGenerator::kSourcePacketSize;
constexpr UInt32 kIpicPayload = TsPacketGenerator::kPayloadSize;
enum IpicTable : UInt32 { kIpicPat, kIpicPmt, kIpicSit };

// Only bit 0 of the high part counts, so stray upper bits cannot push the stamp past 33 bits.
UInt64 ipic_stamp33(UInt32 low, UInt32 high) { return (UInt64{high & 1} << 32) | low; }

UInt32 ipic_list_total(const MuxStreamList* list) {
    UInt32 total = 0;
    list->GetTotal(&total);
    return total;
}

// Information printing of the page multiplexer's records (numbers and flags through the
// multiplexers' own printer).
void ipic_text(const char* label, const char* text) {
    MonLib::PutStr(label);
    MonLib::PutStr(text);
    MonLib::PutCrLf();
}

void ipic_print_init(const IpicMultiplexInitParam& p) {
    if (!HdAvcMultiplexMcmd::m_monFlagInfo) return;
    HdAvcMultiplexMcmd::PrintTitle("Multiplex Init Param");
    BaseMultiplexMon::PrintHex(" linkListAreaAdr        : 0x", 8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(p.linkListAreaAdr)));
    BaseMultiplexMon::PrintDec(" linkListAreaSize       : ", p.linkListAreaSize);
    BaseMultiplexMon::PrintHex(" linkListAreaAdrOffset  : 0x", 8, static_cast<UInt32>(p.linkListAreaAdrOffset));
    BaseMultiplexMon::PrintHex(" memOffsetTs            : 0x", 8, static_cast<UInt32>(p.memOffsetTs));
    BaseMultiplexMon::PrintHex(" memOffsetVideoEs       : 0x", 8, static_cast<UInt32>(p.memOffsetVideoEs));
    BaseMultiplexMon::PrintDec(" videoInfoListNum       : ", p.videoInfoListNum);
    BaseMultiplexMon::PrintDec(" tsListNum              : ", p.tsListNum);
    BaseMultiplexMon::PrintDec(" videoEsListNum         : ", p.videoEsListNum);
    HdAvcMultiplexMcmd::PrintRule();
}

void ipic_print_param(const IpicMultiplexMuxParam* p) {
    if (!HdAvcMultiplexMcmd::m_monFlagInfo) return;
    static const char* const kVideo[] = {"VIDEO_CODEC_MPEG_1", "VIDEO_CODEC_MPEG_2", "VIDEO_CODEC_MPEG_4",
                                         "VIDEO_CODEC_AVC", "VIDEO_CODEC_AVC_BSF"};
    HdAvcMultiplexMcmd::PrintTitle("Multiplex MUX Param");
    if (p != nullptr) {
        ipic_text(" tvSystem               : ", p->tvSystem == 0 ? "NTSC" : "PAL");
        ipic_text(" pictureType            : ", p->pictureType == 0   ? "INTERLACE"
                                             : p->pictureType == 1 ? "PROGRESSIVE"
                                                                   : "Unknown");
        // The type indexes a table of five names, hence the bound before the lookup.
        ipic_text(" videoType              : ", p->videoType < 5 ? kVideo[p->videoType] : "Unknown");
        ipic_text(" aspectRatio            : ", p->aspectRatio == 0   ? "ASPECT_RATIO_4_TO_3"
                                             : p->aspectRatio == 1 ? "ASPECT_RATIO_16_TO_9"
                                                                   : "Unknown");
        BaseMultiplexMon::PrintHex(" videoPid               : 0x", 4, p->videoPid);
        BaseMultiplexMon::PrintHex(" igPid                  : 0x", 4, p->igPid);
        BaseMultiplexMon::PrintHex(" pmtPid                 : 0x", 4, p->pmtPid);
        BaseMultiplexMon::PrintDec(" videoStartPts          : ", p->videoStartPts31_0);
        BaseMultiplexMon::PrintDec(" videoStartDts          : ", p->videoStartDts31_0);
        BaseMultiplexMon::PrintDec(" startScrBase           : ", p->startScrBase31_0);
        BaseMultiplexMon::PrintDec(" startScrExtension      : ", p->startScrExtension);
        BaseMultiplexMon::PrintDec(" startArrivalTime       : ", p->startArrivalTime);
        BaseMultiplexMon::PrintDec(" maxEpPacketCnt         : ", p->maxEpPacketCnt);
        BaseMultiplexMon::PrintDec(" maxGraphicsPacketCnt   : ", p->maxGraphicsPacketCnt);
    }
    HdAvcMultiplexMcmd::PrintRule();
}

}  // namespace

constexpr UInt32 HdAvcIpicMultiplexFilter::m_pesHeaderSizeTable[10];

HdAvcIpicMultiplexFilter::HdAvcIpicMultiplexFilter(ThreadInfo::Tid tid, const IpicMultiplexInitParam* param)
    : BaseMultiplexFilter(tid), m_initParam(), m_muxParam(), mb_muxParamSet(false), m_videoModel(), m_sysClock(0),
      m_arrivalClock(0), m_frameDuration(3003), m_pcrCount(0), m_patCount(0), m_pmtCount(0), m_sitCount(0),
      mb_pcrDisc(false), mb_patDisc(false), mb_pmtDisc(false), mb_sitDisc(false), m_runPackets(0), m_ep(), m_ruv(),
      m_stat(), m_notReadyCount(0) {
    m_videoModel.Clear();
    // The copy must come before the lists and the DMA list are made, as their capacities and
    // address offsets are read from m_initParam. With a null param they are all built from zeros.
    if (param != nullptr) m_initParam = *param;
    mp_epInfoPlug = new EpInfoOutputPlug();
    mp_ruvInfoPlug = new RuvInfoOutputPlug();
    mp_videoInfoPlug = new EncodeVideoInfoInputPlug();
    mp_tsPlug = new HdAvcTsOutputPlug();
    mp_videoEsPlug = new VideoEsInputPlug();
    mp_epuInfoList = new BaseList(1);
    mp_ruvInfoList = new BaseList(1);
    mp_videoInfoList = new BaseList(m_initParam.videoInfoListNum);
    mp_tsList = new MuxStreamList(m_initParam.tsListNum, m_initParam.memOffsetTs);
    mp_videoEsList = new MuxStreamList(m_initParam.videoEsListNum, m_initParam.memOffsetVideoEs);
    mp_dma = new DmacLinkedList(m_initParam.linkListAreaAdr, m_initParam.linkListAreaSize,
                                m_initParam.linkListAreaAdrOffset);
    // The generators need some stream description to be constructed; these values last only until
    // Run initializes every generator from the page's parameters.
    TsStreamParam placeholder{};
    placeholder.programNumber = 1;
    placeholder.pmtPid = 0x0100;
    placeholder.pcrPid = TsPacketGenerator::kPcrPid;
    placeholder.sitPid = TsPacketGenerator::kSitPid;
    placeholder.streamCount = 1;
    placeholder.streams[0] = {0x02, 0x1011};
    mp_videoGen = new TsPacketGenerator(0x1011, 0xE0);
    mp_patGen = new TsPacketGenerator(TsPacketGenerator::kPatPid, placeholder);
    mp_pmtGen = new TsPacketGenerator(0x0100, placeholder);
    mp_pcrGen = new TsPacketGenerator(TsPacketGenerator::kPcrPid, placeholder);
    mp_sitGen = new TsPacketGenerator(TsPacketGenerator::kSitPid, placeholder);
    mp_nullGen = new TsPacketGenerator(TsPacketGenerator::kNullPid, placeholder);
    ResetEpUnit();
    HdAvcMultiplexMcmd::mp_ipicMuxFilter = this;
    ipic_print_init(m_initParam);
    Trace(100);
}

HdAvcIpicMultiplexFilter::~HdAvcIpicMultiplexFilter() {
    // Must stay first: the hooks run on the filter's own thread and use the plugs, lists and
    // generators deleted below.
    Terminate();
    delete mp_epInfoPlug;
    delete mp_ruvInfoPlug;
    delete mp_videoInfoPlug;
    delete mp_tsPlug;
    delete mp_videoEsPlug;
    delete mp_epuInfoList;
    delete mp_ruvInfoList;
    delete mp_videoInfoList;
    delete mp_tsList;
    delete mp_videoEsList;
    delete mp_dma;
    delete mp_videoGen;
    delete mp_patGen;
    delete mp_pmtGen;
    delete mp_pcrGen;
    delete mp_sitGen;
    delete mp_nullGen;
    // Cleared only if the console still points here, so that destroying an older filter does not
    // unhook a newer one.
    if (HdAvcMultiplexMcmd::mp_ipicMuxFilter == this) HdAvcMultiplexMcmd::mp_ipicMuxFilter = nullptr;
    Trace(101);
}

void HdAvcIpicMultiplexFilter::Trace(UInt32 event) const { log::Put(2, kLogMain, event, 0, 0, 0); }

// Logs the code as two 16-bit halves, prints it to the console and hands it back, so that a caller
// can report and return in one statement. Nested calls report the same code twice, once for the
// failing call and once for the check around it.
UInt32 HdAvcIpicMultiplexFilter::Fail(UInt32 code, const char* message, UInt32 site) const {
    log::Put(16, kLogMain, site, code >> 16, code & 0xFFFF, 0);
    HdAvcMultiplexMcmd::PrintError(message, code, site);
    return code;
}

// The parameters are copied and serve a single run: Run clears mb_muxParamSet, so a second Run
// without a new SetParam is refused. Outside ST_STOP the call fails, which keeps m_muxParam from
// changing under the multiplexing thread.
UInt32 HdAvcIpicMultiplexFilter::SetParam(const IpicMultiplexMuxParam* param) {
    Trace(102);
    ipic_print_param(param);
    if (param == nullptr) return Fail(ER_PARAM, "SetParam() param is NULL", 201);
    if (GetState() != ST_STOP) return Fail(ER_STATE, "SetParam() state is not stop", 202);
    m_muxParam = *param;
    mb_muxParamSet = true;
    return 0;
}

// The smallest PTS starts at all ones so that the first picture replaces it; the largest starts at
// 0 for the same reason.
void HdAvcIpicMultiplexFilter::ResetEpUnit() {
    m_ep = EpUnit{};
    m_ep.firstVideoPacketOffset = kIpicAll;
    m_ep.minPts = kIpicAll64;
}

// Checks the plugs and the parameters, then resets all per-run state. When both checks fail, both
// are logged and ER_NO_PARAM is the code returned.
UInt32 HdAvcIpicMultiplexFilter::Run() {
    const bool plugs = mp_epInfoPlug->IsConnected() && mp_ruvInfoPlug->IsConnected() &&
                       mp_videoInfoPlug->IsConnected() && mp_tsPlug->IsConnected() && mp_videoEsPlug->IsConnected();
    UInt32 rc = 0;
    if (!plugs) rc = Fail(ER_PLUG, "Plug Check  errcd:", 200);
    if (!mb_muxParamSet) rc = Fail(ER_NO_PARAM, "MuxParam is not set", 247);
    if (rc != 0) return rc;
    const IpicMultiplexMuxParam& p = m_muxParam;
    // Joins the 90 kHz base and the extension into one 27 MHz count: base 90000 with extension 123
    // gives 27,000,123.
    m_sysClock = ipic_stamp33(p.startScrBase31_0, p.startScrBase32) * 300 + p.startScrExtension;
    // Arrival time stamps are 30 bits wide, the width Advance also wraps to.
    m_arrivalClock = p.startArrivalTime & 0x3FFFFFFF;
    // One frame in 90 kHz ticks: 90000 / 25 = 3600 for PAL, and 90000 × 1001 / 30000 = 3003 for
    // NTSC.
    m_frameDuration = p.tvSystem != 0 ? 3600 : 3003;
    // The model starts empty and keeps a pointer to m_sysClock, so moving that clock is enough for
    // it to see time pass. A limit of 60 admits at most 59 waiting frames, because CanAddFrame
    // refuses when num + 1 reaches it.
    EncodeBufferModel::Param model{kMaxFrameSize, 0, 60, &m_sysClock};
    m_videoModel.Init(&model);
    TsStreamParam s{};
    s.transportStreamId = 0;
    s.programNumber = 1;
    s.pmtPid = p.pmtPid;
    s.pcrPid = TsPacketGenerator::kPcrPid;
    s.sitPid = TsPacketGenerator::kSitPid;
    s.streamCount = 2;
    // Stream type 0x02 is MPEG-2 video and 0x1B is AVC; any videoType other than 1 is announced as
    // AVC.
    s.streams[0] = {static_cast<UInt8>(p.videoType == 1 ? 0x02 : 0x1B), p.videoPid};
    s.streams[1] = {0x91, p.igPid};
    s.tvSystem = p.tvSystem;
    s.pictureType = p.pictureType;
    s.videoType = p.videoType;
    s.aspectRatio = p.aspectRatio;
    s.rate = 18000000;
    mp_videoGen->Init(p.videoPid, 0xE0, s);
    mp_patGen->Init(TsPacketGenerator::kPatPid, 0, s);
    mp_pmtGen->Init(p.pmtPid, 0, s);
    mp_pcrGen->Init(TsPacketGenerator::kPcrPid, 0, s);
    mp_sitGen->Init(TsPacketGenerator::kSitPid, 0, s);
    mp_nullGen->Init(TsPacketGenerator::kNullPid, 0, s);
    mp_dma->Clear();
    // Starting the counters at their intervals makes all four packets due at once, so the page
    // opens with PCR, PAT, PMT and SIT before any video.
    m_pcrCount = m_patCount = m_pmtCount = kIpicPsiInterval;
    m_sitCount = kIpicSitInterval;
    // The first packet of each of these kinds carries a discontinuity mark, since a page's clock
    // and counters do not continue those of the one before. The writers clear the flags.
    mb_pcrDisc = mb_patDisc = mb_pmtDisc = mb_sitDisc = true;
    m_runPackets = 0;
    m_stat = Statistics{};
    m_notReadyCount = 0;
    ResetEpUnit();
    m_ruv = Ruv{};
    mb_muxParamSet = false;  // every page sets its own parameter
    Trace(103);
    return 0;
}

UInt32 HdAvcIpicMultiplexFilter::Stop() {
    Trace(104);
    return 0;
}

UInt32 HdAvcIpicMultiplexFilter::ForceStop() {
    Trace(105);
    return 0;
}

// ---- readiness ----

UInt32 HdAvcIpicMultiplexFilter::CheckExecutableMultiplex(UInt32* p_notReady) {
    // Refreshes all five lists from their plugs and calls the step ready only if every check
    // holds, because Multiplex works on these lists without asking the plugs again. A pointer or
    // size failure in the first four checks is logged and leaves its check false, so the step is
    // simply tried again later.
    bool ready[5] = {};
    UInt32 needed = 0;
    UInt32 rc = 0;

    // The picture's information: a first field counts 1, any other entry 2, up to 2.
    mp_videoInfoList->Clear();
    if (mp_videoInfoPlug->GetReadPointer(mp_videoInfoList) != 0) {
        rc = Fail(ER_VINFO_PTR, "mp_videoInfoPlug->GetReadPointer()  errcd:", 219);
    } else {
        UInt32 counted = 0;
        for (UInt32 i = 0; i < mp_videoInfoList->GetNum() && counted < 2; ++i) {
            void* pointer = nullptr;
            UInt32 size = 0;
            if (mp_videoInfoList->Get(i, &pointer, &size) != 0 || pointer == nullptr) {
                rc = Fail(ER_VINFO_CHECK, "mp_videoInfoList->Get()  errcd:", 207);
                break;
            }
            const auto* record = static_cast<const VideoInfoRecord*>(pointer);
            // Two fields of 40000 and 30000 bytes count 1 each and need 70000 bytes of video; a
            // single frame entry counts 2 and ends the loop alone. The sum is compared with the
            // video buffer's content below.
            counted += (record->flags3 & 1) != 0 ? 1 : 2;
            needed += record->size;
        }
        ready[0] = rc == 0 && counted >= 2;
    }
    // The failure is reported a second time under the name of the check, as the nested Fail calls
    // below do for the other buffers.
    if (rc != 0) Fail(rc, "CheckVideoInfoBuffer()", 233);

    mp_videoEsList->Clear();
    // The totals restart here, so that after Multiplex they hold exactly the bytes this step
    // consumed and wrote, which ReleaseInputs passes to the plugs.
    mp_videoEsList->ClearTotal();
    UInt32 have = 0;
    if (mp_videoEsPlug->GetReadPointer(mp_videoEsList) != 0) {
        Fail(Fail(ER_VES_PTR, "mp_videoEsPlug->GetReadPointer()  errcd:", 221), "CheckVideoESBuffer()", 235);
    } else if (mp_videoEsList->GetStreamSize(&have) != 0) {
        Fail(Fail(ER_VES_SIZE, "mp_videoEsList->GetStreamSize()  errcd:", 211), "CheckVideoESBuffer()", 235);
    } else {
        ready[1] = have >= needed;
    }

    mp_tsList->Clear();
    mp_tsList->ClearTotal();
    have = 0;
    if (mp_tsPlug->GetWritePointer(mp_tsList) != 0) {
        Fail(Fail(ER_TS_PTR, "mp_tsPlug->GetWritePointer()  errcd:", 223), "CheckTsBuffer()", 237);
    } else if (mp_tsList->GetStreamSize(&have) != 0) {
        Fail(Fail(ER_TS_SIZE, "mp_tsList->GetStreamSize()  errcd:", 215), "CheckTsBuffer()", 237);
    } else {
        // Room for the whole page is required up front, since the page is padded to maxEpPacketCnt
        // packets and the write pointer is not fetched again midway. The product is taken in 64
        // bits so that a large count cannot wrap.
        ready[2] = UInt64{have} >= UInt64{m_muxParam.maxEpPacketCnt} * kIpicPacket;
    }

    mp_epuInfoList->Clear();
    if (mp_epInfoPlug->GetWritePointer(mp_epuInfoList) != 0)
        Fail(Fail(ER_EPU_PTR, "mp_epInfoPlug->GetWritePointer()  errcd:", 224), "CheckEpuInfoBuffer()", 238);
    else
        ready[3] = mp_epuInfoList->GetNum() != 0;

    UInt32 ruvResult = 0;
    mp_ruvInfoList->Clear();
    if (mp_ruvInfoPlug->GetWritePointer(mp_ruvInfoList) != 0) {
        ruvResult = Fail(ER_RUV_PTR, "mp_ruvInfoPlug->GetWritePointer()  errcd:", 225);
        Fail(ruvResult, "CheckRuvInfoBuffer()", 239);
    } else {
        ready[4] = mp_ruvInfoList->GetNum() != 0;
    }

    bool all = true;
    for (bool r : ready) all = all && r;
    if (HdAvcMultiplexMcmd::m_monFlagInfo) {
        static const char* const kChecks[5] = {" CheckVideoInfoBuffer() : ", " CheckVideoESBuffer()   : ",
                                               " CheckTsBuffer()        : ", " CheckEpuInfoBuffer()   : ",
                                               " CheckRuvInfoBuffer()   : "};
        for (int i = 0; i < 5; ++i) BaseMultiplexMon::PrintBool(kChecks[i], ready[i]);
    }
    if (all) {
        *p_notReady = 0;
        // Any success restarts the count, so only kNotReadyLimit failed checks in a row end in
        // ER_NOT_READY.
        m_notReadyCount = 0;
        return 0;
    }
    *p_notReady = 1;
    if (++m_notReadyCount >= kNotReadyLimit) return Fail(ER_NOT_READY, "checkInfo Cnt Over:", 246);
    return ruvResult;
}

// ---- packets ----

void HdAvcIpicMultiplexFilter::Advance() {
    // The clock must move before the model's Update, which compares the decoding times with it.
    // The system clock runs on unmasked and is cut to 33 bits only where a PCR is written, whereas
    // the arrival clock wraps here.
    m_sysClock += kIpicSlotTicks;
    m_arrivalClock = (m_arrivalClock + kIpicSlotTicks) & 0x3FFFFFFF;
    m_videoModel.Update();
    // The counters measure slots, not packets: empty slots bring the next table packets nearer
    // too.
    ++m_pcrCount;
    ++m_patCount;
    ++m_pmtCount;
    ++m_sitCount;
}

// A packet written since `before` (the list's total then) must be one source packet.
UInt32 HdAvcIpicMultiplexFilter::PacketDone(UInt32 before) {
    // A wrong length means a generator wrote too much or too little; the counts and clocks then
    // stay as they were. The clocks advance only after the packet is complete, so its stamps show
    // the start of its slot.
    if (ipic_list_total(mp_tsList) - before != kIpicPacket) return ER_PACKET_SIZE;
    ++m_stat.totalPacketNum;
    ++m_runPackets;
    Advance();
    return 0;
}

// Writes stamp, header and a payload of stuffing only. It does not touch m_ep.packets, so callers
// add the packet to the unit themselves.
UInt32 HdAvcIpicMultiplexFilter::WriteNullPacket() {
    const UInt32 before = ipic_list_total(mp_tsList);
    mp_nullGen->WriteArrivalTimeStamp(mp_tsList, m_arrivalClock);
    mp_nullGen->WriteTsHeader(mp_tsList, false, true, false);
    mp_nullGen->WriteStuffing(mp_tsList, kIpicPayload);
    const UInt32 rc = PacketDone(before);
    return rc != 0 ? Fail(rc, "HdAvcIpicMultiplexFilter::WriteNullPacket()", 0) : 0;
}

UInt32 HdAvcIpicMultiplexFilter::WritePcrPacket() {
    const UInt32 before = ipic_list_total(mp_tsList);
    mp_pcrGen->WriteArrivalTimeStamp(mp_tsList, m_arrivalClock);
    mp_pcrGen->WriteTsHeader(mp_tsList, true, false, false);
    // Splits the 27 MHz clock back into base and extension: 27,000,123 gives 90000 and 123. The
    // adaptation field fills the whole packet, which carries no payload.
    mp_pcrGen->WriteAdaptationFieldDisc(mp_tsList, kIpicPayload, (m_sysClock / 300) & kIpicMask33,
                                        static_cast<UInt32>(m_sysClock % 300), mb_pcrDisc);
    mb_pcrDisc = false;
    // Zeroed before PacketDone, whose Advance makes it 1 for this very slot; consecutive PCR
    // packets therefore start kIpicPsiInterval slots apart when nothing delays them.
    m_pcrCount = 0;
    const UInt32 rc = PacketDone(before);
    return rc != 0 ? Fail(rc, "HdAvcIpicMultiplexFilter::WritePcrPacket()", 0) : 0;
}

// Writes one table packet. The first after Run has a 2-byte adaptation field for the discontinuity
// mark; those bytes count in `used`, so the stuffing after the table still ends exactly at the
// packet's end.
UInt32 HdAvcIpicMultiplexFilter::WritePsiPacket(TsPacketGenerator* generator, UInt32 table, bool* discontinuity,
                                                UInt32* counter) {
    const UInt32 before = ipic_list_total(mp_tsList);
    generator->WriteArrivalTimeStamp(mp_tsList, m_arrivalClock);
    generator->WriteTsHeader(mp_tsList, *discontinuity, true, true);
    UInt32 used = 0;
    if (*discontinuity) used += generator->WriteStuffingFieldDisc(mp_tsList, 2, true);
    *discontinuity = false;
    used += table == kIpicPat ? generator->WritePatArea(mp_tsList)
            : table == kIpicPmt ? generator->WritePmtArea(mp_tsList)
                            : generator->WriteSitArea(mp_tsList);
    if (used < kIpicPayload) generator->WriteStuffing(mp_tsList, kIpicPayload - used);
    *counter = 0;
    const UInt32 rc = PacketDone(before);
    return rc != 0 ? Fail(rc, "HdAvcIpicMultiplexFilter::WritePsiPacket()", 0) : 0;
}

// Writes up to four packets, one for each counter that has reached its interval, in the order PCR,
// PAT, PMT, SIT, and stops at the first error. A counter can come due while the packets before it
// are written, as each of them advances all counters.
UInt32 HdAvcIpicMultiplexFilter::WritePsiIfDue() {
    const UInt32 before = m_runPackets;
    UInt32 rc = 0;
    if (rc == 0 && m_pcrCount >= kIpicPsiInterval) rc = WritePcrPacket();
    if (rc == 0 && m_patCount >= kIpicPsiInterval) rc = WritePsiPacket(mp_patGen, kIpicPat, &mb_patDisc, &m_patCount);
    if (rc == 0 && m_pmtCount >= kIpicPsiInterval) rc = WritePsiPacket(mp_pmtGen, kIpicPmt, &mb_pmtDisc, &m_pmtCount);
    if (rc == 0 && m_sitCount >= kIpicSitInterval) rc = WritePsiPacket(mp_sitGen, kIpicSit, &mb_sitDisc, &m_sitCount);
    // The unit's packet count is updated here, so callers add only the packets they write
    // themselves.
    if (m_runPackets != before) {
        m_ep.packets += m_runPackets - before;
        m_ep.level = m_videoModel.GetBufferingSize();
    }
    return rc;
}

// Writes the headers by CPU and queues the payload for DMA. A packet that is not full gets an
// adaptation field between header and payload: a continuation payload of 100 bytes in a 184-byte
// space needs 84 bytes of it.
UInt32 HdAvcIpicMultiplexFilter::WriteVideoPacket(const Picture& picture, UInt32 kind, UInt32 payload) {
    const IpicMultiplexMuxParam& p = m_muxParam;
    const UInt32 before = ipic_list_total(mp_tsList);
    const UInt32 header = m_pesHeaderSizeTable[kind];
    mp_videoGen->WriteArrivalTimeStamp(mp_tsList, m_arrivalClock);
    if (header != 0) {
        mp_videoGen->WriteTsHeader(mp_tsList, header + payload < kIpicPayload, true, true);
        if (header + payload < kIpicPayload) mp_videoGen->WriteStuffingFieldDisc(mp_tsList, kIpicPayload - header - payload, true);
        // The PES packet holds the whole picture; its length field 0 past what it can hold.
        const UInt32 total = picture.size + header <= 65541 ? picture.size + header : 0x7FFFFFFF;
        if (kind == TsPacketGenerator::kPesPts)
            mp_videoGen->WritePesHeaderPts(mp_tsList, total, p.videoStartPts31_0);
        else
            mp_videoGen->WritePesHeaderPtsDts(mp_tsList, total, p.videoStartPts31_0, p.videoStartDts31_0);
    } else {
        mp_videoGen->WriteTsHeader(mp_tsList, payload < kIpicPayload, true, false);
        if (payload < kIpicPayload) mp_videoGen->WriteStuffingField(mp_tsList, kIpicPayload - payload);
    }
    // Only descriptors are made here, but both lists move on, so the next packet's headers land
    // right behind this payload and the length check below sees a full packet.
    UInt32 rc = mp_videoEsList->CopyToListByDmac(mp_tsList, payload, mp_dma);
    if (rc == 0) {
        // The list's total counts what the copy will bring.
        rc = PacketDone(before);
        if (rc != 0) rc = Fail(rc, "HdAvcIpicMultiplexFilter::WriteVideoPacket()", 0);
    } else {
        rc = Fail(rc, "HdAvcIpicMultiplexFilter::WriteVideoPacket()", 0);
    }
    return rc;
}

// Adds up the one or two information records that make the picture: a single frame entry, or a
// first field and the one after it. The number of records used is kept in `infos` for
// ReleaseInputs.
UInt32 HdAvcIpicMultiplexFilter::GetVideoFrameInfo(Picture* picture) {
    *picture = Picture{};
    for (UInt32 i = 0; i < 2; ++i) {
        void* pointer = nullptr;
        UInt32 size = 0;
        if (mp_videoInfoList->Get(i, &pointer, &size) != 0 || pointer == nullptr)
            return Fail(ER_VINFO_GET, "mp_videoInfoList->Get errcd:", 208);
        const auto* record = static_cast<const VideoInfoRecord*>(pointer);
        if (record->infoType > 3 && record->infoType != HdAvcMultiplexFilter::kInfoEnd)
            return Fail(ER_FRAME, "Video Frame Type Unknown Error :", 242);
        if (record->size == 0 || record->size > kMaxFrameSize) return Fail(ER_FRAME, "Video Frame Size Error :", 242);
        // The limit applies to both fields together, not only to each one; the sum is taken in 64
        // bits so that it cannot wrap past the test.
        if (picture->size + UInt64{record->size} > kMaxFrameSize) return Fail(ER_FRAME, "Video Frame Size Error :", 242);
        picture->size += record->size;
        picture->infos = i + 1;
        // The rate-control buffer values of the pair are those of the first field's record.
        if (i == 0) {
            picture->targetVbrBufferValue = record->targetVbrBufferValue;
            picture->guaranteedVbrBufferValue = record->guaranteedVbrBufferValue;
            picture->kind = TsPacketGenerator::kPesPts;
        }
        if ((record->flags3 & 1) == 0) break;  // a frame, or the second field
    }
    return 0;
}

// Takes the clock after the last slot, split into base and extension, and the model's fill level.
// It is called after the video and again after the graphics packets, so the reported end clock
// leaves out the padding.
void HdAvcIpicMultiplexFilter::NoteClock() {
    m_ep.scrBase = m_sysClock / 300;
    m_ep.scrExtension = static_cast<UInt32>(m_sysClock % 300);
    m_ep.level = m_videoModel.GetBufferingSize();
}

// Sends the picture packet by packet, at most one video packet per loop. Each round first writes
// the tables that are due, then plans a packet and asks the buffer model whether it fits; if not,
// the slot passes empty and the same packet is tried again.
UInt32 HdAvcIpicMultiplexFilter::WriteVideoFrame(const Picture& picture) {
    const IpicMultiplexMuxParam& p = m_muxParam;
    // Equal stamps need only the PTS in the PES header, which leaves more room for payload in the
    // first packet.
    const bool ptsOnly = p.videoStartPts31_0 == p.videoStartDts31_0;
    UInt32 sent = 0, packets = 0;
    bool pending = false;
    UInt32 kind = 0, payload = 0;
    for (UInt32 loop = 0; sent < picture.size; ++loop) {
        // Bounds sent packets and empty slots together, so a model that never makes room ends in
        // an error instead of an endless loop.
        if (loop >= kLoopLimit) {
            HdAvcMultiplexMcmd::PrintError("Multiplex Count Over : ", loop, 0);
            return Fail(ER_COUNT_OVER, "Multiplex Count Over : ", 0);
        }
        UInt32 rc = WritePsiIfDue();
        if (rc != 0) return rc;
        // A planned packet is kept across empty slots; it is worked out anew only after it has
        // been sent.
        if (!pending) {
            if (sent > picture.size) return ER_SENT_TOO_MUCH;
            const UInt32 left = picture.size - sent;
            // The first packet also carries the PES header and so holds less of the picture; all
            // later ones have the full packet payload. The last may be shorter, which
            // WriteVideoPacket fills out.
            const UInt32 capacity = sent == 0 ? (ptsOnly ? kFirstPayloadPts : kFirstPayloadPtsDts) : kIpicPayload;
            kind = sent == 0 ? (ptsOnly ? UInt32{TsPacketGenerator::kPesPts} : UInt32{TsPacketGenerator::kPesPtsDts})
                             : UInt32{TsPacketGenerator::kPesContinuation};
            payload = left < capacity ? left : capacity;
            if (payload == 0) kind = TsPacketGenerator::kPesContinuation;
            pending = true;
        }
        const UInt32 header = m_pesHeaderSizeTable[kind];
        bool go;
        if (header == 0) {
            go = m_videoModel.CanBuffer(payload + 4);
        } else {
            // The packet that opens the picture also needs a free frame entry and a decoding time
            // less than about a second ahead; later packets need only room for their bytes. The 4
            // stands for the transport packet header, which the model counts as buffered too.
            go = m_videoModel.CanAddFrame(payload + header + 4, ipic_stamp33(p.videoStartDts31_0, 0));
        }
        if (go && payload != 0) {
            if (m_ep.firstVideoPacketOffset == kIpicAll) m_ep.firstVideoPacketOffset = m_ep.packets;
            rc = WriteVideoPacket(picture, kind, payload);
            if (rc != 0) return rc;
            if (header != 0) {
                // The whole picture as the model will drop it at decoding time: PES bytes plus 4
                // header bytes for each packet, rounded up. For example, 10000 bytes with a
                // 14-byte header and 184-byte payloads take 55 packets, so 10014 + 220 = 10234.
                const UInt32 bytes = picture.size + header + 4 * ((picture.size + header + kIpicPayload - 1) / kIpicPayload);
                m_videoModel.AddFrame(bytes, ipic_stamp33(p.videoStartDts31_0, 0));
            }
            // The fill level rises packet by packet, while the frame entry made with the first
            // packet already holds the full size.
            m_videoModel.AddBufferingSize(payload + header + 4);
            sent += payload;
            ++packets;
            ++m_ep.packets;
            pending = false;
        } else {
            // Waiting is what makes room: Advance moves the clock, so Update can drop decoded
            // frames and the decoding time comes within reach. No packet is counted, as nothing is
            // written.
            Advance();  // an empty slot: the arrival stamps show the gap
        }
    }
    m_ep.videoBytes += picture.size;
    ++m_ep.pictures;
    m_ep.targetVbrBufferValue = picture.targetVbrBufferValue;
    m_ep.guaranteedVbrBufferValue = picture.guaranteedVbrBufferValue;
    NoteClock();
    m_ep.picturePts = p.videoStartPts31_0;
    // Taken when the last video packet is out, so it is the packet count from the unit's start to
    // the end of the picture, tables included.
    m_ep.firstRefEndAddressOffset = m_ep.packets;
    if (m_ep.picturePts < m_ep.minPts) m_ep.minPts = m_ep.picturePts;
    if (m_ep.picturePts > m_ep.maxPts) m_ep.maxPts = m_ep.picturePts;
    m_ep.lastDts = p.videoStartDts31_0;
    if (m_ep.firstVideoPacketOffset == kIpicAll) m_ep.firstVideoPacketOffset = 0;
    m_stat.totalVideoEsSize += picture.size;
    // A picture counts as two fields whether it came as one frame or as a pair; PrintRecInfo
    // halves the number again to get its playing time.
    m_stat.totalVideoFieldNum += 2;
    (void)packets;
    return 0;
}

// Writes `count` null packets, with the tables falling due in between. The tables come on top of
// `count`, so the unit can grow by more than that.
UInt32 HdAvcIpicMultiplexFilter::ReserveGraphicsPackets(UInt32 count) {
    for (UInt32 i = 0; i < count; ++i) {
        UInt32 rc = WritePsiIfDue();
        if (rc == 0) rc = WriteNullPacket();
        if (rc != 0) return rc;
        ++m_ep.packets;
    }
    NoteClock();
    return 0;
}

// Writes exactly one packet a round and tests the count each time, so the page ends on
// maxEpPacketCnt. WritePsiIfDue is not used because it may write several packets at once and
// overshoot. When several tables are due, the others follow in the next rounds.
UInt32 HdAvcIpicMultiplexFilter::PadToEpSize() {
    while (m_runPackets < m_muxParam.maxEpPacketCnt) {
        UInt32 rc = 0;
        if (m_pcrCount >= kIpicPsiInterval) rc = WritePcrPacket();
        else if (m_patCount >= kIpicPsiInterval) rc = WritePsiPacket(mp_patGen, kIpicPat, &mb_patDisc, &m_patCount);
        else if (m_pmtCount >= kIpicPsiInterval) rc = WritePsiPacket(mp_pmtGen, kIpicPmt, &mb_pmtDisc, &m_pmtCount);
        else if (m_sitCount < kIpicSitInterval) rc = WriteNullPacket();
        else rc = WritePsiPacket(mp_sitGen, kIpicSit, &mb_sitDisc, &m_sitCount);
        if (rc != 0) return rc;
        ++m_ep.packets;
    }
    return 0;
}

// Fills the single record that CheckExecutableMultiplex obtained and hands it over with
// SetWriteSize(1), which must come after the fields are written.
UInt32 HdAvcIpicMultiplexFilter::WriteEpInfo() {
    void* pointer = nullptr;
    UInt32 size = 0;
    if (mp_epuInfoList->Get(0, &pointer, &size) != 0 || pointer == nullptr)
        return Fail(ER_EPU_GET, "mp_epuInfoList->Get()  errcd:", 217);
    auto* info = static_cast<pub_MuxDmx::RecEpInfo*>(pointer);
    // A unit without a picture still holds the all-ones marker, which is reported as 0.
    const UInt64 minPts = m_ep.minPts == kIpicAll64 ? 0 : m_ep.minPts;
    info->startPtm = static_cast<UInt32>(minPts >> 1);
    // The shift halves 90 kHz stamps to 45 kHz, and the end is one frame past the last picture:
    // for PTS 90000 in NTSC, (90000 + 3003) >> 1 = 46501.
    info->endPtm = static_cast<UInt32>((m_ep.maxPts + m_frameDuration) >> 1);
    info->intraPtm = static_cast<UInt32>(m_ep.picturePts >> 1);
    info->size = m_ep.packets;
    info->firstRefEndAddressOffset = m_ep.firstRefEndAddressOffset;
    info->firstVideoPacketOffset = m_ep.firstVideoPacketOffset;
    if (mp_epInfoPlug->SetWriteSize(1) != 0) return Fail(ER_EPU_COMMIT, "mp_epInfoPlug->SetWriteSize()  errcd:", 231);
    HdAvcMultiplexMcmd::PrintEpInfo(m_stat.totalEpuNum, *info);
    ++m_stat.totalEpuNum;
    return 0;
}

UInt32 HdAvcIpicMultiplexFilter::WriteRuvInfo() {
    void* pointer = nullptr;
    UInt32 size = 0;
    if (mp_ruvInfoList->Get(0, &pointer, &size) != 0 || pointer == nullptr)
        return Fail(ER_RUV_GET, "mp_ruvInfoList->Get()  errcd:", 218);
    auto* info = static_cast<RuvTable::RuvInfo*>(pointer);
    // Run zeroes the statistics, so the first record of every run is marked as first.
    info->firstRuv = m_stat.totalRuvNum == 0 ? 1 : 0;
    info->lastRuv = m_ruv.end ? 1 : 0;
    info->epuNum = m_ruv.epuNum;
    info->ruvSize = m_ruv.size;
    info->ruvTopAddress = static_cast<UInt32>(reinterpret_cast<uintptr_t>(m_ruv.topAddress));
    info->errorCode = 0;
    info->videoInputBufferValue = m_ruv.level;
    info->endScrExtension = m_ruv.scrExtension;
    info->targetVbrBufferValue = m_ruv.targetVbrBufferValue;
    info->guaranteedVbrBufferValue = m_ruv.guaranteedVbrBufferValue;
    info->videoEndPts31_0 = static_cast<UInt32>(m_ruv.videoEndPts);
    info->videoEndDts31_0 = static_cast<UInt32>(m_ruv.videoEndDts);
    info->endScrBase31_0 = static_cast<UInt32>(m_ruv.scrBase);
    // Clearing 0x0D resets bits 0, 2 and 3 and keeps bit 1: 0x0F becomes 0x02.
    info->bits = static_cast<UInt8>(info->bits & ~0x0Du);  // the video and clock bit 32s; audio's stays
    if (mp_ruvInfoPlug->SetWriteSize(1) != 0) return Fail(ER_RUV_COMMIT, "mp_ruvInfoPlug->SetWriteSize()  errcd:", 232);
    if (HdAvcMultiplexMcmd::m_monFlagInfo) BaseMultiplexMon::PrintRuvInfo(m_stat.totalRuvNum, *info);
    ++m_stat.totalRuvNum;
    return 0;
}

// Gives the plugs the byte totals the lists gathered during the step and the number of information
// records used. It must run after the DMA has been executed: the queued copies still read the
// video buffer, and the stream area is complete only once they are done.
UInt32 HdAvcIpicMultiplexFilter::ReleaseInputs(const Picture& picture) {
    UInt32 videoBytes = 0, tsBytes = 0;
    if (mp_videoEsList->GetTotal(&videoBytes) != 0) return Fail(ER_VES_CONSUMED, "mp_videoEsList->GetTotal()  errcd:", 212);
    if (mp_videoEsPlug->SetReadSize(videoBytes) != 0)
        return Fail(ER_VES_RELEASE, "mp_videoEsPlug->SetReadSize()  errcd:", 226);
    if (mp_tsList->GetTotal(&tsBytes) != 0) return Fail(ER_TS_WRITTEN, "mp_tsList->GetTotal()  errcd:", 216);
    if (mp_tsPlug->SetWriteSize(tsBytes) != 0) return Fail(ER_TS_COMMIT, "mp_tsPlug->SetWriteSize()  errcd:", 228);
    if (mp_videoInfoPlug->SetReadSize(picture.infos) != 0)
        return Fail(ER_VINFO_RELEASE, "mp_videoInfoPlug->SetReadSize()  errcd:", 229);
    // Cleared only when all three plugs have accepted their sizes; an earlier error leaves the
    // totals standing until the next readiness check clears them.
    mp_videoEsList->ClearTotal();
    mp_tsList->ClearTotal();
    m_stat.totalTsSize += tsBytes;
    return 0;
}

// Multiplexes the whole page in one call on the lists left by the last successful
// CheckExecutableMultiplex. The end is reported even when a step fails. Nothing is committed to a
// plug before the packets are laid out and the DMA has succeeded.
UInt32 HdAvcIpicMultiplexFilter::Multiplex(UInt32* p_end) {
    *p_end = 1;  // one page a run
    Picture picture{};
    UInt32 rc = GetVideoFrameInfo(&picture);
    if (rc != 0) return rc;
    // Must be read before the first packet: writing consumes the list from its head, so the first
    // address moves on.
    m_ep.startAddress = static_cast<UInt8*>(mp_tsList->GetFirstAddress());
    MprUtil_StopWatchRecord watch{};
    MprUtil_StopWatchStart(&watch);
    rc = WriteVideoFrame(picture);
    if (rc == 0) rc = ReserveGraphicsPackets(m_muxParam.maxGraphicsPacketCnt);
    if (rc == 0) rc = PadToEpSize();
    MprUtil_StopWatchStop(&watch);
    m_stat.multiplexMs += MprUtil_StopWatchElapsed(&watch, 1);
    if (rc != 0) return rc;
    MprUtil_StopWatchStart(&watch);
    // All payload copies queued by WriteVideoPacket happen here. The records and buffer sizes are
    // handed over only afterwards, so that no reader is told of bytes not yet in place.
    rc = mp_dma->Execute();
    MprUtil_StopWatchStop(&watch);
    m_stat.dmaMs += MprUtil_StopWatchElapsed(&watch, 1);
    if (rc != 0) return Fail(rc, "mp_dmacLinkedList->Execute()  errcd:", 0);
    rc = WriteEpInfo();
    if (rc != 0) return rc;
    m_ruv.open = true;
    ++m_ruv.epuNum;
    // The page is both one unit and the whole recording unit, so its size is all packets written,
    // tables and padding included, times the source packet size.
    m_ruv.size += m_ep.packets * kIpicPacket;
    m_ruv.targetVbrBufferValue = m_ep.targetVbrBufferValue;
    m_ruv.guaranteedVbrBufferValue = m_ep.guaranteedVbrBufferValue;
    m_ruv.level = m_ep.level;
    // End times are one frame past the last PTS and DTS, the moment the picture's display period
    // is over.
    m_ruv.videoEndPts = m_ep.maxPts + m_frameDuration;
    m_ruv.videoEndDts = m_ep.lastDts + m_frameDuration;
    m_ruv.scrBase = m_ep.scrBase;
    m_ruv.scrExtension = m_ep.scrExtension;
    m_ruv.end = true;
    // The recording unit starts where its first unit starts; Ruv{} below clears the address again
    // for the next one.
    if (m_ruv.topAddress == nullptr) m_ruv.topAddress = m_ep.startAddress;
    rc = WriteRuvInfo();
    if (rc != 0) return rc;
    ResetEpUnit();
    m_ruv = Ruv{};
    rc = ReleaseInputs(picture);
    if (rc == 0) PrintRecInfo();
    return rc;
}

void HdAvcIpicMultiplexFilter::PrintRecInfo() const {
    if (!HdAvcMultiplexMcmd::m_monFlagInfo) return;
    auto line = [](const char* label, UInt32 value) {
        MonLib::PutStr(label);
        MonLib::PutDec(value);
        MonLib::PutCrLf();
    };
    HdAvcMultiplexMcmd::PrintTitle("Multiplex REC Info");
    line(" totalRuvNum            : ", m_stat.totalRuvNum);
    line(" totalEpuNum            : ", m_stat.totalEpuNum);
    line(" totalPacketNum         : ", m_stat.totalPacketNum);
    line(" totalTsSize(byte)      : ", static_cast<UInt32>(m_stat.totalTsSize));
    line(" totalVideoEsSize(byte) : ", static_cast<UInt32>(m_stat.totalVideoEsSize));
    line(" totalVideoFieldNum     : ", m_stat.totalVideoFieldNum);
    // Two fields make one frame: a page of 2 fields in NTSC gives 2 / 2 × 3003 = 3003 ticks.
    const UInt32 videoTime = m_stat.totalVideoFieldNum / 2 * m_frameDuration;
    line(" totalVideoTime(90KHz)  : ", videoTime);
    line(" multiplexTime(ms)      : ", m_stat.multiplexMs);
    line(" dmaTime(ms)            : ", m_stat.dmaMs);
    // At least 90 ticks are needed for videoMs to be 1 or more; less would divide by zero below.
    if (m_stat.dmaMs != 0 && videoTime >= 90) {
        const UInt32 videoMs = videoTime / 90;
        // The usage is worked out in tenths of a percent and printed as whole and decimal digit: 5
        // ms of work for 33 ms of video gives 5000 / 33 = 151, shown as 15.1.
        const UInt32 mux = m_stat.multiplexMs * 1000 / videoMs, dma = m_stat.dmaMs * 1000 / videoMs;
        MonLib::PutStr(" multiplexUsage(%)      : ");
        MonLib::PutDec(mux / 10);
        MonLib::PutStr(".");
        MonLib::PutDec(mux % 10);
        MonLib::PutCrLf();
        MonLib::PutStr(" dmaUsage(%)            : ");
        MonLib::PutDec(dma / 10);
        MonLib::PutStr(".");
        MonLib::PutDec(dma % 10);
        MonLib::PutCrLf();
    }
}
