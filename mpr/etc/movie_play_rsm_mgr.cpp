#include "mpr/etc/movie_play_rsm_mgr.h"

#include <cstring>
#include <mutex>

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
    std::lock_guard<sys::Mutex> hold(m_lock.m_mutex);
    m_info = *info;
}

void Rsm::Get(RsmInfo* out) {
    {
        std::lock_guard<sys::Mutex> hold(m_lock.m_mutex);
        *out = m_info;
    }
    Print("Rsm::Get( ", *out);
}

MoviePlayRsmMgr::MoviePlayRsmMgr(MoviePlayEtc* owner)
    : MoviePlayUnitMgr<RsmEntry>(owner, "MoviePlayRsmMgr", EtcMonLib::kResume) {
    std::memset(m_current.bytes, 0xFE, sizeof(m_current.bytes));
    Line("Construct");
}

MoviePlayRsmMgr::~MoviePlayRsmMgr() { Line("Destruct"); }

RsmEntry MoviePlayRsmMgr::MakeEntry(const VpiSyncInfo& info) {
    RsmEntry entry{};
    entry.state = info.state;
    entry.startField = info.startField;
    if (info.state == 1 && info.resume != nullptr) std::memcpy(&entry.info, info.resume, sizeof(RsmInfo));
    return entry;
}

void MoviePlayRsmMgr::TakeCurrent(const RsmEntry& entry) {
    std::lock_guard<sys::Mutex> hold(m_record.Lock().m_mutex);
    m_current = entry.info;
}

void MoviePlayRsmMgr::Publish() {
    RsmInfo current;
    {
        std::lock_guard<sys::Mutex> hold(m_record.Lock().m_mutex);
        current = m_current;
    }
    m_record.Set(&current);
}

void MoviePlayRsmMgr::Get(RsmInfo* out) {
    Trace("Get()");
    EtcMonLib::EventTrace(EtcMonLib::kResume, EtcMonLib::kGetResumePoint);
    m_record.Get(out);
}

void MoviePlayRsmMgr::GetCurrent(RsmInfo* out) {
    std::lock_guard<sys::Mutex> hold(m_record.Lock().m_mutex);
    *out = m_current;
}

void MoviePlayRsmMgr::Set(const RsmInfo* info) {
    Trace("Set()");
    EtcMonLib::EventTrace(EtcMonLib::kResume, EtcMonLib::kSetResumePoint);
    {
        std::lock_guard<sys::Mutex> hold(m_record.Lock().m_mutex);
        m_current = *info;
    }
    m_record.Set(info);
}
