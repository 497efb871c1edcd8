#include "mpr/etc/movie_play_hms_mgr.h"

#include "mpr/codec/movie_decoder_if.h"
#include "mpr/etc/etc_mon_lib.h"
#include "mpr/utils/mon_lib.h"

namespace {

const char* EventText(UInt32 event) {
    static const char* const kText[] = {"TIME_OUT",        "DISPLAYED",          "UNDISPLAYED",
                                        "CHANGE_SPEED_COMPLETED", "NEXT_FRAME_COMPLETED", "STOP_COMPLETED",
                                        "STREAM_END",      "VIDEO_PI_CONSUMED",  "START_ACCEPTED",
                                        "STOP_ACCEPTED",   "DESTRUCT"};
    return event < sizeof kText / sizeof kText[0] ? kText[event] : "UNKNOWN";
}

void PutU64(UInt64 v) { EtcMonLib::PutDec64(v); }

}  // namespace

MoviePlayHmsMgr::MoviePlayHmsMgr(MoviePlayEtc* owner) : BaseMoviePlayEtcMgr(owner) { Line("Construct"); }

MoviePlayHmsMgr::~MoviePlayHmsMgr() { Line("Destruct"); }

void MoviePlayHmsMgr::Line(const char* text) const {
    if (!EtcMonLib::IsDebugOn(EtcMonLib::kHmsId)) return;
    EtcMonLib::DebugHead(EtcMonLib::kHmsId, 1);
    MonLib::PutStr(text);
    MonLib::PutCrLf();
}

void MoviePlayHmsMgr::SetParam(UInt32 count) {
    Line("MoviePlayHmsMgr::SetParam()");
    m_table.assign(2 * static_cast<size_t>(count), HmsEntry{});
    m_ring.Init(2 * count);
    m_currentIndex = 0;
}

void MoviePlayHmsMgr::InitVpiSyncInfoTable(bool endUpdate) {
    Line("MoviePlayHmsMgr::InitVpiSyncInfoTable()");
    m_ring.Reset();
    m_last.Init();
    mb_waitingForFirst = true;
    mb_active = mb_displayedOnce = mb_shown = mb_underflow = false;
    m_setCount = 0;
    m_sourceValid = 0;
    mb_timeValid = false;
    m_rateDenominator = m_rateNumerator = m_period = 0;
    m_base = m_windowStart = m_windowEnd = m_entryLength = m_entryStart = 0;
    m_offset = 0;
    mb_firstOfEntry = mb_lastOfEntry = false;
    mb_endUpdate = endUpdate;
}

void MoviePlayHmsMgr::SetVpiSyncInfo(const VpiSyncInfo* info) {
    Line("MoviePlayHmsMgr::SetVpiSyncInfo()");
    if (info == nullptr || m_table.empty()) return;
    const UInt32 slot = m_ring.NextWrite();
    if (slot == m_ring.GetRead()) {  // full: overwriting would make the ring read as empty
        Line(" - Table Full");
        return;
    }
    HmsEntry& e = m_table[slot];
    e.state = info->state;
    e.frameRateDenominator = info->frameRateDenominator;
    e.frameRateNumerator = info->frameRateNumerator;
    e.picturePeriod = info->picturePeriod;
    e.entryLength = info->entryLength;
    e.entryStart = info->entryStart;
    e.presentationTime = info->presentationTime;
    e.fieldCount = info->fieldCount;
    e.startField = info->startField;
    e.endField = info->endField;
    e.position = info->position;
    m_ring.AdvanceWrite(1);
    if (mb_waitingForFirst) {
        UpdateSourceInfo();
        mb_waitingForFirst = false;
    }
    ++m_setCount;
}

void MoviePlayHmsMgr::Notify(UInt32 event) {
    if (EtcMonLib::IsDebugOn(EtcMonLib::kHmsId)) {
        EtcMonLib::DebugHead(EtcMonLib::kHmsId, 1);
        MonLib::PutStr("[PlayEvent] ");
        MonLib::PutStr(EventText(event));
        MonLib::PutCrLf();
    }
    switch (event) {
    case MoviePlayEtc::EVENT_FACTOR_TIME_OUT:
        TimeOutStep();
        break;
    case MoviePlayEtc::EVENT_FACTOR_DECODER_DISPLAYED:
        mb_shown = true;
        mb_displayedOnce = true;
        DisplayedStep();
        break;
    case MoviePlayEtc::EVENT_FACTOR_DECODER_UNDISPLAYED:
        mb_shown = false;
        break;
    case MoviePlayEtc::EVENT_FACTOR_DECODER_STOP_COMPLETED:
        mb_displayedOnce = false;
        mb_active = false;
        break;
    case MoviePlayEtc::EVENT_FACTOR_DECODER_STREAM_END:
        StreamEndStep();
        break;
    case MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED:
        if (mb_underflow) {
            Line("V.PI Consumed although Underflow");
            ConsumeStep();
        }
        ConsumeStep();
        break;
    case MoviePlayEtc::EVENT_FACTOR_DECODER_START_ACCEPTED: {
        mb_active = true;
        m_frameCounterBase = 0;
        MovieDecoderIf* decoder = mp_owner != nullptr ? mp_owner->GetDecoder() : nullptr;
        if (decoder != nullptr) {
            m_decodeType = decoder->GetRunParam().videoDecodeType;
            m_playDirection = decoder->GetRunParam().playDirection;
        }
        break;
    }
    default:
        break;
    }
}

UInt32 MoviePlayHmsMgr::FrameCounter() const {
    MovieDecoderIf* decoder = mp_owner != nullptr ? mp_owner->GetDecoder() : nullptr;
    UInt32 c = decoder != nullptr ? decoder->GetVideoFrameCounter() : 0;
    if (EtcMonLib::IsDebugOn(EtcMonLib::kHmsId)) {
        EtcMonLib::DebugHead(EtcMonLib::kHmsId, 1);
        MonLib::PutStr("videoFrameCounter = ");
        MonLib::PutDec(c);
        MonLib::PutCrLf();
    }
    return c;
}

UInt64 MoviePlayHmsMgr::FrameTime() const { return m_base + UInt32{m_period * (FrameCounter() - m_frameCounterBase)}; }

bool MoviePlayHmsMgr::UpdateSourceInfo() {
    Line("MoviePlayHmsMgr::UpdateSourceInfo()");
    UInt32 next = 0;
    if (!m_ring.HasData(&next)) {
        Line(" - Underflow");
        mb_underflow = true;
        return false;
    }
    m_currentIndex = next;
    mb_underflow = false;
    const HmsEntry& e = m_table[next];
    bool valid = false;
    if (e.state == 1) {
        valid = true;
        m_sourceValid = 1;
        mb_firstOfEntry = (e.position & 1u) != 0 && e.position <= 3;
        mb_lastOfEntry = (e.position & 2u) != 0 && e.position <= 3;
        if (e.startField == 0) {
            mb_timeValid = false;
        } else {
            const UInt32 d = e.picturePeriod;
            const Int32 s1 = static_cast<Int32>(e.startField) - 1;
            const Int32 e1 = static_cast<Int32>(e.endField) - 1;
            m_period = d;
            m_base = e.presentationTime - ((static_cast<UInt32>(s1) * d) >> 1);
            m_windowStart = m_base + UInt32{d * static_cast<UInt32>(s1 >> 1)};
            m_windowEnd = m_base + UInt32{d * static_cast<UInt32>((e1 >> 1) + 1)} - 1;
            mb_timeValid = true;
            m_rateDenominator = e.frameRateDenominator == 0 ? 0xFFFFFFFF : e.frameRateDenominator;
            m_rateNumerator = e.frameRateNumerator == 0 ? 0xFFFFFFFF : e.frameRateNumerator;
            m_entryStart = e.entryStart;
            m_entryLength = e.entryLength;
        }
    } else if (e.state == 2) {
        Line(" - Stream End");
        mb_active = false;
    } else {
        Line(" - Cancel");
    }
    m_ring.AdvanceRead(1);
    return valid;
}

void MoviePlayHmsMgr::ConsumeStep() {
    if (!mb_active) return;
    if (!UpdateSourceInfo()) return;
    if (m_decodeType != 0) {
        if (mb_firstOfEntry) {
            Report(m_entryStart);
        } else {
            WindowCheck(m_windowStart);
        }
        return;
    }
    UInt64 f = FrameTime();
    m_frameCounterBase = FrameCounter();
    m_offset = static_cast<Int64>(m_base - f);
    WindowCheck(m_base);
}

void MoviePlayHmsMgr::WindowCheck(UInt64 t) {
    if (mb_timeValid && m_windowStart <= t && t <= m_windowEnd) Report(t);
}

void MoviePlayHmsMgr::DisplayedStep() {
    if (m_decodeType == 0) {
        UInt64 f = FrameTime();
        UInt64 t = mb_firstOfEntry ? m_entryStart : m_windowStart;
        m_offset = static_cast<Int64>(t - f);
        Report(t);
        return;
    }
    UInt32 next = 0;
    if (m_playDirection == 0 && mb_endUpdate && m_ring.HasData(&next) && next == 1 && m_setCount == 2 &&
        m_table.size() > 1 && m_table[1].state == 2) {
        return;  // a stream of one unit: the stream end reports it
    }
    if (mb_firstOfEntry) {
        Report(m_entryStart);
    } else {
        WindowCheck(m_windowStart);
    }
}

void MoviePlayHmsMgr::TimeOutStep() {
    if (mb_underflow) {
        ConsumeStep();
        if (!mb_underflow) Line("Recovery Underflow");
    }
    if (mb_active && mb_displayedOnce && m_decodeType == 0 && mb_shown)
        WindowCheck(FrameTime() + static_cast<UInt64>(m_offset));
}

void MoviePlayHmsMgr::StreamEndStep() {
    if (mb_endUpdate) {
        UInt64 t;
        const UInt64 entryEnd = m_entryStart + m_entryLength;
        if (m_playDirection == 1) {
            t = mb_firstOfEntry ? m_entryStart : (m_windowStart > m_entryStart ? m_windowStart : m_entryStart);
        } else if (mb_lastOfEntry) {
            t = entryEnd;
        } else {
            UInt64 end = m_windowEnd + m_period;
            t = end < entryEnd ? end : entryEnd;
        }
        Report(t);
    }
    mb_active = false;
}

void MoviePlayHmsMgr::Report(UInt64 t) {
    const Hms::Value before = m_last.Get();
    const UInt64 entry = t > m_entryStart ? t - m_entryStart : 0;
    m_last.Set(t, entry, m_entryLength, m_rateDenominator, m_rateNumerator);
    if (m_last.Get() == before) return;
    m_report = PlayHmsInfo{};
    m_report.rateDenominator = m_rateDenominator;
    m_report.rateNumerator = m_rateNumerator;
    if (m_period == 0) return;
    m_report.total = static_cast<UInt32>(t / m_period);
    m_report.entry = static_cast<UInt32>(entry / m_period);
    m_report.entryLength = static_cast<UInt32>(m_entryLength / m_period);
    if (m_rateDenominator == 0 || m_rateNumerator == 0) return;
    if (EtcMonLib::m_filterFlag[EtcMonLib::kHms]) {
        MonLib::PutStr("[HMS] Total : ");
        PutU64(t);
        MonLib::PutStr(", Entry : ");
        PutU64(entry);
        MonLib::PutStr(" of ");
        PutU64(m_entryLength);
        MonLib::PutStr(" ( @90kHz ), Framerate : ");
        MonLib::PutDec(m_rateNumerator);
        MonLib::PutStr("/");
        MonLib::PutDec(m_rateDenominator);
        MonLib::PutStr(" ( fps )");
        MonLib::PutCrLf();
    }
    Callback(MoviePlayEtc::MPETC_CB_CHANGE_HMS, &m_report, sizeof m_report);
}
