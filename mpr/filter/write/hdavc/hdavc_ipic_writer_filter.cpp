#include "mpr/filter/write/hdavc/hdavc_ipic_writer_filter.h"

#include <cstring>
#include <memory>

#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/filter/write/hdavc/hdavc_writer_mcmd.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_log.h"

namespace {

constexpr UInt32 kIpicWtPacket = 192;
constexpr int kIpicWtForever = -1;

const char* ipic_wt_mode_name(UInt32 mode) {
    static const char* const kNames[] = {"MODE_STOP", "MODE_READY", "MODE_RUN", "MODE_WAIT", "MODE_TERMINATE"};
    return mode < 5 ? kNames[mode] : "UNKNOWN";
}

const char* ipic_wt_command_name(UInt32 command) {
    switch (command) {
    case HdAvcIpicWriterFilter::CMD_READY: return "CMD_READY";
    case HdAvcIpicWriterFilter::CMD_CANCEL: return "CMD_CANCEL";
    case HdAvcIpicWriterFilter::CMD_RUN: return "CMD_RUN";
    case HdAvcIpicWriterFilter::CMD_STOP: return "CMD_STOP";
    case HdAvcIpicWriterFilter::LOCAL_CMD_TERMINATE: return "LOCAL_CMD_TERMINATE";
    default: return "UNKNOWN";
    }
}

void ipic_wt_msg(const char* label, const char* text) {
    if (!HdAvcWriterMcmd::m_monFlagMsg) return;
    MonLib::PutStr("[HDAVC IPIC WT] ");
    MonLib::PutStr(label);
    MonLib::PutStr(text);
    MonLib::PutCrLf();
}

bool ipic_wt_psi(UInt16 pid) { return pid == 0x0000 || pid == 0x0100 || pid == 0x1001 || pid == 0x001F; }

}  // namespace

HdAvcIpicWriterFilter::HdAvcIpicWriterFilter(ThreadInfo::Tid tid, const InitParam* param)
    : BaseThreadFilter(tid, 1, 7), m_init(), m_ring(nullptr, 0), m_epWrite(0), m_epRead(0),
      m_ruvWrite(0), m_ruvRead(0), m_handle(0), mb_canceled(false), m_firstPage(0xFFFF), m_leastGraphicsBufSize(0),
      m_igPid(0), m_aspect(1), m_tsPlug(&GetHdAvcTsWritePointer, &SetHdAvcTsWriteSize, this),
      m_epPlug(&GetEpInfoWritePointer, &SetEpInfoWriteSize, this),
      m_ruvPlug(&GetRuvInfoWritePointer, &SetRuvInfoWriteSize, this), mb_terminated(false) {
    if (param != nullptr) m_init = *param;
    m_ring.Init(m_init.streamArea, m_init.streamAreaSize / kRingUnit * kRingUnit);
    m_epRing.resize(m_init.epNum + 1);
    m_epLinear.resize(m_init.epNum + 1);
    m_ruvRing.resize(m_init.ruvNum + 1);
    StartThread();
    HdAvcWriterMcmd::mp_ipicWriterFilter = this;
    Trace(256);
}

HdAvcIpicWriterFilter::~HdAvcIpicWriterFilter() {
    Terminate();
    if (HdAvcWriterMcmd::mp_ipicWriterFilter == this) HdAvcWriterMcmd::mp_ipicWriterFilter = nullptr;
    Trace(257);
}

void HdAvcIpicWriterFilter::Terminate() {
    UInt32 attempts = 0, rc = 0;
    if (!mb_terminated) {
        for (attempts = 1; attempts <= 11; ++attempts) {
            rc = Control(LOCAL_CMD_TERMINATE);
            if (rc == 0) break;
            Sleep(100);
        }
    }
    JoinThread();
    Trace(514, attempts, rc);
}

void HdAvcIpicWriterFilter::Trace(UInt32 event, UInt32 a, UInt32 b) const { log::Put(2, kLogMain, event, a, b, 0); }

UInt32 HdAvcIpicWriterFilter::Fail(UInt32 code, const char* text, UInt32 sub) const {
    log::Put(16, kLogMain, sub, code >> 16, code & 0xFFFF, 0);
    if (HdAvcWriterMcmd::m_monFlagErr) {
        MonLib::PutStr(HdAvcWriterMcmd::m_strHdAvcWriterHeader);
        MonLib::PutStr(" Error ");
        MonLib::PutStr(text);
        MonLib::PutStr(" errcd : 0x");
        MonLib::PutHex(8, code);
        MonLib::PutCrLf();
    }
    return code;
}

UInt32 HdAvcIpicWriterFilter::ConvIfoErr(UInt32 code, UInt32 fallback) {
    switch (code) {
    case 0: return 0;
    case 0xa0200001: return 0x6c000401;
    case 0xa0400001: return 0x6c000402;
    case 0xa0100006: return 0x6c000403;
    case 0xa0800001: return 0x6c000404;
    case 0xa0400002: return 0x6c000504;
    default: return fallback;
    }
}

UInt32 HdAvcIpicWriterFilter::ConvDfsErr(UInt32 code, UInt32 fallback) {
    switch (code) {
    case 0: return 0;
    case 0xe200001: return 0x6c000401;
    case 0xe400002: return 0x6c000402;
    case 0xe800007: return 0x6c000403;
    case 0xe800006: return 0x6c000404;
    case 0xe900001: return 0x6c000501;
    case 0xef0000e: return 0x6c000502;
    case 0xef0000f: return 0x6c000503;
    case 0xef00010: return 0x6c000504;
    case 0xef00011: return 0x6c000505;
    default: return fallback;
    }
}

UInt32 HdAvcIpicWriterFilter::Control(UInt32 command) {
    if (!SetCommand(command, kIpicWtForever)) return Fail(ER_POST, "HdAvcIpicWriterFilter::Control()", 513);
    return 0;
}

UInt32 HdAvcIpicWriterFilter::SetMode(UInt32 mode) {
    if (mode > MODE_TERMINATE) return Fail(ER_ILLEGAL_MODE, "HdAvcIpicWriterFilter::SetMode() Illegal Mode", 515);
    if (HdAvcWriterMcmd::m_monFlagMsg) {
        MonLib::PutStr("[HDAVC IPIC WT] Mode : ");
        MonLib::PutStr(ipic_wt_mode_name(m_filterState));
        MonLib::PutStr(" -> ");
        MonLib::PutStr(ipic_wt_mode_name(mode));
        MonLib::PutCrLf();
    }
    m_filterState = mode;
    return 0;
}

const FilterMachine<HdAvcIpicWriterFilter>& HdAvcIpicWriterFilter::Machine() {
    using M = FilterMachine<HdAvcIpicWriterFilter>;
    using F = HdAvcIpicWriterFilter;
    // Each command checks its mode itself (ER_MODE out of it) and answers its result.
    static const M::Transition kTransitions[] = {
        {CMD_READY, M::kAnyState, [](F& f, UInt32) { return f.Ready(); }, M::kSameState, true},
        {CMD_CANCEL, M::kAnyState, [](F& f, UInt32) { return f.Cancel(); }, M::kSameState, true},
        {CMD_RUN, M::kAnyState, [](F& f, UInt32) { return f.Run(); }, M::kSameState, true},
        {CMD_STOP, M::kAnyState, [](F& f, UInt32) { return f.Stop(); }, M::kSameState, true},
        {LOCAL_CMD_TERMINATE, M::kAnyState,
         [](F& f, UInt32) {
             f.SetMode(MODE_TERMINATE);
             f.Trace(263);
             return UInt32{0};
         },
         M::kSameState, false},
    };
    static const M::Step kSteps[] = {{MODE_TERMINATE, nullptr, true}};
    static const M kMachine{
        .transitions = kTransitions,
        .steps = kSteps,
        .received =
            [](F& f, UInt32 command) {
                ipic_wt_msg("Received CmdID : ", ipic_wt_command_name(command));
                f.Trace(264, command, f.m_filterState);
            },
        .unknownCommand = [](F& f, UInt32 command) { f.Answer(command, ER_UNKNOWN_COMMAND); },
        .answer = [](F& f, UInt32 command, UInt32 result) { f.Answer(command, result); },
        .ended =
            [](F& f) {
                f.mb_terminated = true;
                return UInt32{0};
            },
    };
    return kMachine;
}

UInt32 HdAvcIpicWriterFilter::Main() { return RunMachine(Machine()); }

void HdAvcIpicWriterFilter::Answer(UInt32 command, UInt32 result) {
    if (HdAvcWriterMcmd::m_monFlagMsg) {
        MonLib::PutStr("[HDAVC IPIC WT] Callback CmdID : ");
        MonLib::PutStr(ipic_wt_command_name(command));
        MonLib::PutStr("  errorCode : 0x");
        MonLib::PutHex(8, result);
        MonLib::PutCrLf();
    }
    ReportResult(command, result);
}

UInt32 HdAvcIpicWriterFilter::Ready() {
    UInt32 rc = 0;
    if (m_filterState != MODE_STOP) {
        rc = ER_MODE;
    } else {
        hdAvcIfo_If* db = Database();
        UInt32 handle = 0;
        const UInt32 r = db != nullptr ? db->OpenMenuRecFile(&handle) : ER_OPEN;
        if (r != 0) {
            rc = Fail(ConvIfoErr(r, ER_OPEN), "HdAvcIpicWriterFilter::Ready()", 770);
        } else {
            m_handle = handle;
            rc = SetMode(MODE_READY);
        }
    }
    Trace(259, m_filterState, rc);
    return rc;
}

UInt32 HdAvcIpicWriterFilter::Cancel() {
    UInt32 rc = ER_MODE;
    if (m_filterState == MODE_READY) {
        rc = CloseMenuFile();
        SetMode(MODE_STOP);
    }
    Trace(260, m_filterState, rc);
    return rc;
}

UInt32 HdAvcIpicWriterFilter::Run() {
    UInt32 rc = ER_MODE;
    if (m_filterState == MODE_READY || m_filterState == MODE_WAIT) {
        SetMode(MODE_RUN);
        rc = WritePages();
        if (rc == 0) {
            SetMode(MODE_WAIT);
        } else {
            Fail(rc, "HdAvcIpicWriterFilter::Run()", 0);
            CloseMenuFile();
            SetMode(MODE_STOP);
        }
    }
    Trace(261, m_filterState, rc);
    return rc;
}

UInt32 HdAvcIpicWriterFilter::Stop() {
    UInt32 rc = ER_MODE;
    if (m_filterState == MODE_WAIT) {
        rc = CloseMenuFile();
        SetMode(MODE_STOP);
    }
    Trace(262, m_filterState, rc);
    return rc;
}

UInt32 HdAvcIpicWriterFilter::CloseMenuFile() {
    UInt32 rc = 0;
    if (m_handle != 0) {
        hdAvcIfo_If* db = Database();
        const UInt32 r = db != nullptr ? db->CloseMenuRecFile(mb_canceled ? 1u : 0u) : ER_CLOSE;
        if (r != 0) rc = Fail(ConvIfoErr(r, ER_CLOSE), "hdAvcIfo_If::CloseMenuRecFile()", 769);
    }
    m_handle = 0;
    mb_canceled = false;
    Trace(267, rc);
    return rc;
}

UInt32 HdAvcIpicWriterFilter::WritePages() {
    const UInt32 ruvSlots = static_cast<UInt32>(m_ruvRing.size()), epSlots = static_cast<UInt32>(m_epRing.size());
    const UInt32 n = (m_ruvWrite + ruvSlots - m_ruvRead) % ruvSlots;
    for (UInt32 i = 0; i < n && i < m_epLinear.size(); ++i) m_epLinear[i] = m_epRing[(m_epRead + i) % epSlots];
    UInt32 rc = 0;
    UInt64 total = 0;
    for (UInt32 i = 0; i < n && rc == 0; ++i) {
        const RuvTable::RuvInfo& ruv = m_ruvRing[(m_ruvRead + i) % ruvSlots];
        const pub_MuxDmx::RecEpInfo& ep = m_epLinear[i];
        // The page's first packet in the ring: the pages lie one after another from the
        // ring's read position.
        const UInt32 pagePacket = static_cast<UInt32>((m_ring.GetReadOffset() + total) % m_ring.GetBufferSize()) /
                                  kIpicWtPacket;
        const UInt32 pagePackets = ruv.ruvSize / kIpicWtPacket;
        if (ep.firstRefEndAddressOffset < pagePackets)
            rc = MultiplexGraphicsStreamPacket(m_firstPage + i, pagePacket + ep.firstRefEndAddressOffset,
                                               pagePackets - ep.firstRefEndAddressOffset);
        total += ruv.ruvSize;
    }
    if (rc == 0 && n > 0) {
        hdAvcIfo_If* db = Database();
        const UInt32 r = db != nullptr ? db->AddMenuPageInfo(m_epLinear.data(), n) : ER_ADD_PAGES;
        if (r != 0) rc = Fail(ConvIfoErr(r, ER_ADD_PAGES), "hdAvcIfo_If::AddMenuPageInfo() : ", 772);
        m_firstPage = 0xFFFF;
    }
    if (rc == 0 && total > m_ring.GetUsedSize()) rc = Fail(ER_RING, "writeStreamList.Get : ", 1281);
    if (rc == 0 && n > 0) rc = WriteStream(static_cast<UInt32>(total));
    m_epRead = (m_epRead + n) % epSlots;
    m_ruvRead = (m_ruvRead + n) % ruvSlots;
    m_ring.Clear();
    Trace(266, rc);
    return rc;
}

UInt32 HdAvcIpicWriterFilter::WriteStream(UInt32 bytes) {
    BaseList areas(2);
    m_ring.GetUsedList(m_ring.GetReadPointer(), bytes, &areas);
    for (UInt32 i = 0; i < areas.GetNum(); ++i) {
        void* address = nullptr;
        UInt32 size = 0;
        if (areas.Get(i, &address, &size) != 0) return Fail(ER_RING, "writeStreamList.Get : ", 1281);
        UInt32 done = 0;
        const UInt32 r = m_init.p_dfs != nullptr ? m_init.p_dfs->Write(m_handle, address, size, &done) : ER_WRITE;
        if (r != 0) return Fail(ConvDfsErr(r, ER_WRITE), "mp_dfs->Write() : ", 1026);
        if (done != size) return Fail(ER_SHORT_WRITE, "mp_dfs->Write() : ", 516);
        m_ring.SetReadSize(size);
    }
    const UInt32 r = m_init.p_dfs != nullptr ? m_init.p_dfs->Flush(m_handle) : ER_FLUSH;
    if (r != 0) return Fail(ConvDfsErr(r, ER_FLUSH), "mp_dfs->Flush() ", 1025);
    return 0;
}

UInt32 HdAvcIpicWriterFilter::MultiplexGraphicsStreamPacket(UInt32 page, UInt32 packet, UInt32 pagePackets) {
    void* top = nullptr;
    UInt32 ringSize = 0;
    m_ring.GetBuffer(&top, &ringSize);
    auto* ring = static_cast<UInt8*>(top);
    if (HdAvcWriterMcmd::m_monFlagMsg) {
        HdAvcWriterMcmd::PrintStrLn("-- MultiplexGraphicsStreamPacket --------");
        HdAvcWriterMcmd::PrintDecLn("menuPageNum            : ", page);
        HdAvcWriterMcmd::PrintHexLn("p_writeArea            : 0x", 8,
                                    static_cast<UInt32>(reinterpret_cast<uintptr_t>(ring) + UInt64{packet} * kIpicWtPacket));
        HdAvcWriterMcmd::PrintDecLn("m_leastGraphicsBufSize : ", m_leastGraphicsBufSize);
    }
    if (m_leastGraphicsBufSize < kLeastGraphicsBuffer) return 0;
    std::unique_ptr<UInt8[]> buffer(new UInt8[m_leastGraphicsBufSize]());
    hdAvcIfo_If* db = Database();
    const UInt32 r = db != nullptr ? db->GetMenuGraphicsStream(page, buffer.get()) : ER_GRAPHICS;
    if (r != 0) return Fail(ConvIfoErr(r, ER_GRAPHICS), "hdAvcIfo_If::GetMenuGraphicsStream() : ", 775);
    const UInt32 ringPackets = ringSize / kIpicWtPacket;
    const UInt8* b = buffer.get();
    UInt32 count = 0;
    std::memcpy(&count, b + 16, 4);
    if (HdAvcWriterMcmd::m_monFlagMsg) {
        UInt32 id = 0, version = 0;
        std::memcpy(&id, b, 4);
        std::memcpy(&version, b + 4, 4);
        HdAvcWriterMcmd::PrintStrLn("-- pesDataInfo --------------------------");
        HdAvcWriterMcmd::PrintHexLn("id           : 0x", 8, id);
        HdAvcWriterMcmd::PrintHexLn("version      : 0x", 8, version);
        HdAvcWriterMcmd::PrintDecLn("pesDataCount : ", count);
        for (UInt32 e = 0; e < count && 20 + UInt64{e + 1} * 8 <= m_leastGraphicsBufSize; ++e) {
            UInt32 offset = 0, size = 0;
            std::memcpy(&offset, b + 20 + e * 8, 4);
            std::memcpy(&size, b + 24 + e * 8, 4);
            HdAvcWriterMcmd::PrintHex("  offset : 0x", 8, offset);
            HdAvcWriterMcmd::PrintDecLn(" size : ", size);
        }
    }
    UInt32 counter = 0, used = 0;
    for (UInt32 e = 0; e < count; ++e) {
        if (20 + UInt64{e + 1} * 8 > m_leastGraphicsBufSize) break;  // the list ends at the buffer's end
        UInt32 offset = 0, size = 0;
        std::memcpy(&offset, b + 20 + e * 8, 4);
        std::memcpy(&size, b + 24 + e * 8, 4);
        if (UInt64{offset} + size > m_leastGraphicsBufSize) break;  // an entry outside the buffer
        const UInt8* pes = b + offset;
        UInt32 left = size;
        bool start = true;
        while (left > 0) {
            if (used >= pagePackets) return 0;  // the page's end: the rest of the stream is cut
            UInt8* p = ring + static_cast<size_t>((packet + used) % ringPackets) * kIpicWtPacket + 4;
            ++used;
            if (ipic_wt_psi(static_cast<UInt16>(((p[1] & 0x1F) << 8) | p[2]))) continue;
            p[0] = 0x47;
            p[1] = static_cast<UInt8>((start ? 0x40 : 0) | ((m_igPid >> 8) & 0x1F));
            p[2] = static_cast<UInt8>(m_igPid);
            if (left >= 184) {
                p[3] = static_cast<UInt8>(0x10 | (counter & 0x0F));
                std::memcpy(p + 4, pes, 184);
                pes += 184;
                left -= 184;
            } else {
                p[3] = static_cast<UInt8>(0x30 | (counter & 0x0F));
                p[4] = static_cast<UInt8>(183 - left);
                if (183 - left != 0) {
                    p[5] = 0x00;
                    std::memset(p + 6, 0xFF, 182 - left);
                }
                std::memcpy(p + 188 - left, pes, left);
                left = 0;
            }
            start = false;
            ++counter;
        }
    }
    return 0;
}

// ---- the creator's operations ----

UInt32 HdAvcIpicWriterFilter::SetMenuRecAttribute(const MenuRecAttribute* attribute) {
    if (attribute == nullptr) return ER_ATTRIBUTE;
    m_aspect = attribute->aspect;
    hdAvcIfo_MenuRecAttribute a{attribute->pictureType, attribute->aspect, attribute->menuMake, attribute->menuType};
    hdAvcIfo_If* db = Database();
    const UInt32 r = db != nullptr ? db->SetMenuRecAttribute(&a) : ER_ATTRIBUTE;
    UInt32 rc = 0;
    if (r != 0) rc = Fail(ConvIfoErr(r, ER_ATTRIBUTE), "hdAvcIfo_If::SetMenuRecAttribute()", 771);
    Trace(258, rc);
    return rc;
}

UInt32 HdAvcIpicWriterFilter::GetMenuRecInformation(MenuRecInfo* out) {
    hdAvcIfo_MenuRecInformation info{};
    hdAvcIfo_If* db = Database();
    const UInt32 r = db != nullptr ? db->GetMenuRecInformation(&info) : ER_INFORMATION;
    UInt32 rc = 0;
    if (r != 0) {
        rc = Fail(ConvIfoErr(r, ER_INFORMATION), "hdAvcIfo_If::GetMenuRecInformation()", 773);
    } else {
        if (out != nullptr) {
            *out = MenuRecInfo{info.resolutionH, info.resolutionV, info.resolutionH, m_aspect, info.frameRate,
                               info.b_line21Switch, info.b_existEndOfSequence, info.b_existEndOfStream,
                               info.b_isHighProfile, info.pmtPid, info.videoPid, info.igPid, info.maxEpPacketCnt,
                               info.maxGraphicsPacketCnt, info.maxEsSize};
        }
        m_leastGraphicsBufSize = info.leastGraphicsBufSize;
        m_igPid = info.igPid;
    }
    if (r == 0 && HdAvcWriterMcmd::m_monFlagMsg) {
        HdAvcWriterMcmd::PrintStrLn("-- menuRecInfo --------------------------");
        HdAvcWriterMcmd::PrintHexLn("pmtPid               : 0x", 4, info.pmtPid);
        HdAvcWriterMcmd::PrintHexLn("videoPid             : 0x", 4, info.videoPid);
        HdAvcWriterMcmd::PrintHexLn("igPid                : 0x", 4, info.igPid);
        HdAvcWriterMcmd::PrintDecLn("resolutionH          : ", info.resolutionH);
        HdAvcWriterMcmd::PrintDecLn("resolutionV          : ", info.resolutionV);
        HdAvcWriterMcmd::PrintDecLn("frameRate            : ", info.frameRate);
        HdAvcWriterMcmd::PrintDecLn("maxEpPacketCnt       : ", info.maxEpPacketCnt);
        HdAvcWriterMcmd::PrintDecLn("maxGraphicsPacketCnt : ", info.maxGraphicsPacketCnt);
        HdAvcWriterMcmd::PrintDecLn("leastGraphicsBufSize : ", info.leastGraphicsBufSize);
        HdAvcWriterMcmd::PrintDecLn("maxEsSize            : ", info.maxEsSize);
        HdAvcWriterMcmd::PrintBoolLn("b_line21Switch       : ", info.b_line21Switch != 0);
        HdAvcWriterMcmd::PrintBoolLn("b_existEndOfSequence : ", info.b_existEndOfSequence != 0);
        HdAvcWriterMcmd::PrintBoolLn("b_existEndOfStream   : ", info.b_existEndOfStream != 0);
        HdAvcWriterMcmd::PrintBoolLn("b_isHighProfile      : ", info.b_isHighProfile != 0);
    }
    Trace(268, rc);
    return rc;
}

UInt32 HdAvcIpicWriterFilter::GetMenuRecPictureTime(UInt32 page, PictureTime* out) {
    hdAvcIfo_MenuPictureTime t{};
    hdAvcIfo_If* db = Database();
    const UInt32 r = db != nullptr ? db->GetMenuRecPictureTime(page, &t) : ER_PICTURE_TIME;
    UInt32 rc = 0;
    if (r != 0) {
        rc = Fail(ConvIfoErr(r, ER_PICTURE_TIME), "hdAvcIfo_If::GetMenuRecPictureTime()", 774);
    } else {
        if (out != nullptr) *out = PictureTime{t.videoPts, 0, t.videoDts, 0, t.scrBase, 0, t.scrExtension, t.arrivalTime};
        if (m_firstPage == 0xFFFF) m_firstPage = page;
        if (HdAvcWriterMcmd::m_monFlagMsg) {
            HdAvcWriterMcmd::PrintStrLn("-- recPictureTime -----------------------");
            HdAvcWriterMcmd::PrintDecLn("videoPts     : ", t.videoPts);
            HdAvcWriterMcmd::PrintDecLn("videoDts     : ", t.videoDts);
            HdAvcWriterMcmd::PrintDecLn("scrBase      : ", t.scrBase);
            HdAvcWriterMcmd::PrintDecLn("scrExtension : ", t.scrExtension);
            HdAvcWriterMcmd::PrintDecLn("arrivalTime  : ", t.arrivalTime);
        }
    }
    Trace(269, rc);
    return rc;
}

void HdAvcIpicWriterFilter::SetCanceledFlag(bool canceled) {
    mb_canceled = canceled;
    Trace(270, canceled ? 1 : 0);
}

// ---- plug callbacks (the multiplexer's thread) ----

UInt32 HdAvcIpicWriterFilter::GetHdAvcTsWritePointer(BaseList* list, void* owner) {
    static_cast<HdAvcIpicWriterFilter*>(owner)->m_ring.GetRemainList(list);
    return 0;
}

UInt32 HdAvcIpicWriterFilter::SetHdAvcTsWriteSize(unsigned long n, void* owner) {
    static_cast<HdAvcIpicWriterFilter*>(owner)->m_ring.SetWriteSize(static_cast<UInt32>(n));
    return 0;
}

UInt32 HdAvcIpicWriterFilter::GetEpInfoWritePointer(BaseList* list, void* owner) {
    auto* f = static_cast<HdAvcIpicWriterFilter*>(owner);
    list->Clear();
    const UInt32 slots = static_cast<UInt32>(f->m_epRing.size());
    for (UInt32 i = f->m_epWrite; (i + 1) % slots != f->m_epRead && !list->IsFull(); i = (i + 1) % slots)
        list->Add(&f->m_epRing[i], sizeof(pub_MuxDmx::RecEpInfo));
    return 0;
}

UInt32 HdAvcIpicWriterFilter::SetEpInfoWriteSize(unsigned long n, void* owner) {
    auto* f = static_cast<HdAvcIpicWriterFilter*>(owner);
    f->m_epWrite = static_cast<UInt32>((f->m_epWrite + n) % f->m_epRing.size());
    return 0;
}

UInt32 HdAvcIpicWriterFilter::GetRuvInfoWritePointer(BaseList* list, void* owner) {
    auto* f = static_cast<HdAvcIpicWriterFilter*>(owner);
    list->Clear();
    const UInt32 slots = static_cast<UInt32>(f->m_ruvRing.size());
    for (UInt32 i = f->m_ruvWrite; (i + 1) % slots != f->m_ruvRead && !list->IsFull(); i = (i + 1) % slots)
        list->Add(&f->m_ruvRing[i], sizeof(RuvTable::RuvInfo));
    return 0;
}

UInt32 HdAvcIpicWriterFilter::SetRuvInfoWriteSize(unsigned long n, void* owner) {
    auto* f = static_cast<HdAvcIpicWriterFilter*>(owner);
    f->m_ruvWrite = static_cast<UInt32>((f->m_ruvWrite + n) % f->m_ruvRing.size());
    return 0;
}
