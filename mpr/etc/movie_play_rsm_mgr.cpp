#include "mpr/etc/movie_play_rsm_mgr.h"

#include <cstring>

#include "mpr/etc/etc_mon_lib.h"
#include "mpr/utils/mon_lib.h"

namespace movie_play_rsm_mgr {

struct FormatName {
    UInt8 type;
    const char* text;
};
constexpr FormatName kFormat[] = {{0, "DVD-VF"},     {1, "DVD-VR"}, {2, "DVD+VR"}, {3, "DCF"},
                                  {11, "DVD-Video"}, {15, "MP4"},   {16, "M2PS"},  {128, "Audio"},
                                  {160, "AVCHD"},    {254, "Unknown"}};

bool On() { return EtcMonLib::IsDebugOn(EtcMonLib::kResume); }

void Line(const char* text) {
    if (!On()) return;
    EtcMonLib::DebugHead(EtcMonLib::kResume, 1);
    MonLib::PutStr(text);
    MonLib::PutCrLf();
}

class Locked {
public:
    explicit Locked(MprUtil_Lock& lock) : m_lock(lock) { m_lock.m_mutex.lock(); }
    ~Locked() { m_lock.m_mutex.unlock(); }

private:
    MprUtil_Lock& m_lock;
};

}  // namespace movie_play_rsm_mgr

const char* RsmFormat::Name(UInt8 type) {
    for (const movie_play_rsm_mgr::FormatName& f : movie_play_rsm_mgr::kFormat)
        if (f.type == type) return f.text;
    return nullptr;
}

Rsm::Rsm() { std::memset(m_info.bytes, 0xFE, sizeof(m_info.bytes)); }

void Rsm::Print(const char* head, const RsmInfo& info) {
    if (!movie_play_rsm_mgr::On()) return;
    MonLib::PutStr(head);
    const char* name = RsmFormat::Name(info.bytes[0]);
    if (name != nullptr) {
        MonLib::PutStr(name);
    } else {
        MonLib::PutStr("Undefined (");
        MonLib::PutHex(2, info.bytes[0]);
        MonLib::PutStr(")");
    }
    for (UInt32 i = 4; i < sizeof(info.bytes); ++i) {
        if ((i & 3) == 0) MonLib::PutSpace();
        MonLib::PutHex(2, info.bytes[i]);
    }
    MonLib::PutStr(" )\r\n");
}

void Rsm::Set(const RsmInfo* info) {
    Print("Rsm::Set( ", *info);
    movie_play_rsm_mgr::Locked hold(m_lock);
    m_info = *info;
}

void Rsm::Get(RsmInfo* out) {
    {
        movie_play_rsm_mgr::Locked hold(m_lock);
        *out = m_info;
    }
    Print("Rsm::Get( ", *out);
}

MoviePlayRsmMgr::MoviePlayRsmMgr(MoviePlayEtc* owner) : BaseMoviePlayEtcMgr(owner) {
    std::memset(m_current.bytes, 0xFE, sizeof(m_current.bytes));
    movie_play_rsm_mgr::Line("Construct");
}

MoviePlayRsmMgr::~MoviePlayRsmMgr() { movie_play_rsm_mgr::Line("Destruct"); }

void MoviePlayRsmMgr::SetParam(UInt32 count) {
    movie_play_rsm_mgr::Line("MoviePlayRsmMgr::SetParam()");
    m_table.assign(2 * static_cast<size_t>(count), Entry{});
    m_ring.Init(2 * count);
    m_currentIndex = 0;
}

void MoviePlayRsmMgr::InitVpiSyncInfoTable() {
    movie_play_rsm_mgr::Line("MoviePlayRsmMgr::InitVpiSyncInfoTable()");
    m_ring.Reset();
    m_underflow = false;
    m_waitingForFirst = true;
    m_active = false;
}

void MoviePlayRsmMgr::SetVpiSyncInfo(const VpiSyncInfo* info) {
    movie_play_rsm_mgr::Line("MoviePlayRsmMgr::SetVpiSyncInfo()");
    if (info == nullptr || m_table.empty()) return;
    const UInt32 slot = m_ring.NextWrite();
    if (slot == m_ring.GetRead()) {
        // A full ring would read as empty: the unit is dropped rather than overwritten.
        movie_play_rsm_mgr::Line(" - Table Full");
        return;
    }
    Entry& entry = m_table[slot];
    entry.state = info->state;
    entry.startField = info->startField;
    if (info->state == 1 && info->resume != nullptr) std::memcpy(&entry.info, info->resume, sizeof(RsmInfo));
    m_ring.AdvanceWrite(1);
    if (m_waitingForFirst) {
        UpdateSourceInfo();
        m_waitingForFirst = false;
    }
}

void MoviePlayRsmMgr::UpdateSourceInfo() {
    movie_play_rsm_mgr::Line("MoviePlayRsmMgr::UpdateSourceInfo()");
    UInt32 next = 0;
    if (!m_ring.HasData(&next)) {
        movie_play_rsm_mgr::Line(" - Underflow");
        m_underflow = true;
        return;
    }
    m_currentIndex = next;
    m_underflow = false;
    const Entry& entry = m_table[next];
    if (entry.state == 1 && entry.startField != 0) {
        movie_play_rsm_mgr::Locked hold(m_record.Lock());
        m_current = entry.info;
    } else if (entry.state == 2) {
        movie_play_rsm_mgr::Line(" - Stream End");
        m_active = false;
    } else {
        movie_play_rsm_mgr::Line(" - Cancel");
    }
    m_ring.AdvanceRead(1);
}

void MoviePlayRsmMgr::ConsumeStep() {
    UpdateSourceInfo();
    if (m_underflow) return;
    if (m_active) {
        RsmInfo current;
        {
            movie_play_rsm_mgr::Locked hold(m_record.Lock());
            current = m_current;
        }
        m_record.Set(&current);
    }
}

void MoviePlayRsmMgr::Notify(UInt32 event) {
    if (movie_play_rsm_mgr::On()) {
        EtcMonLib::DebugHead(EtcMonLib::kResume, 1);
        MonLib::PutStr("[PlayEvent] ");
        MonLib::PutDec(event);
        MonLib::PutCrLf();
    }
    switch (event) {
    case MoviePlayEtc::EVENT_FACTOR_TIME_OUT:
        if (m_underflow) {
            ConsumeStep();
            if (!m_underflow) movie_play_rsm_mgr::Line("Recovery Underflow");
        }
        break;
    case MoviePlayEtc::EVENT_FACTOR_DECODER_DISPLAYED: {
        m_active = true;
        RsmInfo current;
        {
            movie_play_rsm_mgr::Locked hold(m_record.Lock());
            current = m_current;
        }
        m_record.Set(&current);
        break;
    }
    case MoviePlayEtc::EVENT_FACTOR_DECODER_UNDISPLAYED:
        m_active = false;
        break;
    case MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED:
        if (m_underflow) {
            movie_play_rsm_mgr::Line("V.PI Consumed although Underflow");
            ConsumeStep();
        }
        ConsumeStep();
        break;
    default:
        break;
    }
}

void MoviePlayRsmMgr::Get(RsmInfo* out) {
    movie_play_rsm_mgr::Line("MoviePlayRsmMgr::Get()");
    movie_play_rsm_mgr::Line("Get Resume Point");
    m_record.Get(out);
}

void MoviePlayRsmMgr::Set(const RsmInfo* info) {
    movie_play_rsm_mgr::Line("MoviePlayRsmMgr::Set()");
    movie_play_rsm_mgr::Line("Set Resume Point");
    {
        movie_play_rsm_mgr::Locked hold(m_record.Lock());
        m_current = *info;
    }
    m_record.Set(info);
}
