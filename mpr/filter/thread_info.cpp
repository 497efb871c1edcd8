#include "mpr/filter/thread_info.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/posix/posix.h"

// clang-format off
const ThreadInfo::Row ThreadInfo::m_tbl[kTidNum] = {
    {0x06000000, 0, 0, "dummy"},                  {0x06010001, 2, 90, "MprIf"},
    {0x06010002, 2, 87, "DvdDcfMMgr"},            {0x06010003, 2, 78, "DcfMMgr"},
    {0x06010004, 2, 78, "VxvDcfMMgr"},            {0x06010005, 2, 89, "Player"},
    {0x06010006, 2, 89, "Movie Recorder"},        {0x06010007, 2, 89, "Finalizer"},
    {0x06010008, 2, 89, "Dubbing"},               {0x06010009, 2, 80, "DVD Mux"},
    {0x0601000A, 2, 80, "DVD Demux"},             {0x0601000B, 2, 86, "DVD Writer"},
    {0x0601000C, 2, 84, "DVD WRU"},               {0x0601000D, 2, 80, "AVCHD Mux"},
    {0x0601000E, 2, 80, "AVCHD Demux"},           {0x0601000F, 2, 86, "AVCHD Writer"},
    {0x06010010, 2, 84, "AVCHD WRU"},             {0x06010011, 2, 80, "MP4 Mux"},
    {0x06010012, 2, 80, "MP4 Demux"},             {0x06010013, 2, 86, "MP4 Writer"},
    {0x06010014, 2, 80, "MP4 WRU"},               {0x06010015, 2, 86, "DVD Still Writer"},
    {0x06010016, 2, 76, "DCF Still Writer"},      {0x06010017, 2, 76, "VXV Still Writer"},
    {0x06010018, 2, 86, "Still Reader"},          {0x06010019, 2, 83, "Movie Rec Etc"},
    {0x0601001A, 2, 83, "Movie Play Etc"},        {0x0601001B, 2, 83, "Audio Play Etc"},
    {0x0601001C, 2, 85, "AV Codec"},              {0x0601001D, 2, 75, "DVD Drive Monitor"},
    {0x0601001E, 2, 75, "DVD Flash Backup"},      {0x0601001F, 0, 0, "monio(input)"},
    {0x06010020, 0, 0, "monio(output)"},          {0x06010021, 2, 76, "Audio Reader"},
    {0x06010022, 2, 76, "MP4 Movie Reader"},      {0x06010023, 2, 76, "PreLoadStill Reader"},
    {0x06010024, 2, 84, "DVD Movie Reader"},      {0x06010025, 2, 84, "DVD Index Reader"},
    {0x06010026, 2, 84, "AVCHD Movie Reader"},    {0x06010027, 2, 84, "AVCHD Index Reader"},
    {0x06010028, 2, 82, "DVD Movie Demux"},       {0x06010029, 2, 80, "DVD Index Demux"},
    {0x0601002A, 2, 80, "AVCHD Movie Demux"},     {0x0601002B, 2, 80, "AVCHD Index Demux"},
    {0x0601002C, 2, 86, "PI Make"},               {0x0601002D, 2, 80, "DVD IPic Mux"},
    {0x0601002E, 2, 84, "DVD IPic Writer"},       {0x0601002F, 2, 80, "AVCHD IPic Mux"},
    {0x06010030, 2, 84, "AVCHD IPic Writer"},     {0x06010031, 2, 78, "HddDcfMMgr"},
    {0x06010032, 2, 78, "MovThm Still Writer"},   {0x06010033, 2, 88, "Load Manager"},
    {0x06010034, 2, 88, "Load Manager(Still)"},   {0x06010035, 2, 78, "Dubbing List"},
    {0x06010036, 2, 89, "Still Recorder"},        {0x06010037, 2, 84, "File Reader"},
    {0x06010038, 2, 84, "File Buffer"},           {0x06010039, 2, 84, "File Writer"},
    {0x0601003A, 2, 81, "Header Search Filter"},  {0x0601003B, 2, 77, "DVD Register AVI Thm"},
    {0x0601003C, 2, 77, "M2PS Register AVI Thm"}, {0x0601003D, 2, 77, "AVCHD Register AVI Thm"},
    {0x0601003E, 2, 84, "DCF Thumbnail Reader"},  {0x0601003F, 2, 84, "M2PS Thumbnail Reader"},
    {0x06010040, 2, 84, "HDAVC Thumbnail Reader"},{0x06010041, 2, 84, "DCF Thumbnail Writer"},
    {0x06010042, 2, 84, "M2PS Thumbnail Writer"}, {0x06010043, 2, 84, "HDAVC Thumbnail Writer"},
    {0x06010044, 2, 89, "Thumbnail Recorder"},    {0x06010045, 2, 82, "Movie Decoder"},
    {0x06010046, 2, 80, "DubMgr"},                {0x06010047, 2, 84, "BGM Reader"},
    {0x06010048, 0, 0, "Direction Engine"},       {0x06010049, 2, 84, "Content Copy Reader"},
    {0x0601004A, 2, 84, "Content Copy Buffer"},   {0x0601004B, 2, 84, "Content Copy Writer"},
    {0x0601004C, 2, 88, "MMgr Ctrl"},             {0x0601004D, 2, 79, "DVD File Creator"},
    {0x0601004E, 2, 79, "M2PS File Creator"},     {0x0601004F, 2, 79, "AVCHD File Creator"},
    {0x06010050, 2, 79, "MP4 File Creator"},      {0x06FFFFFF, 0, 0, "undecleared"},
};
// clang-format on

void ThreadInfo::GetSchedule(Tid tid, UInt32* policy, UInt32* priority) {
    *policy = tid < kTidNum ? m_tbl[tid].policy : 0;
    *priority = tid < kTidNum ? m_tbl[tid].priority : 0;
}

const char* ThreadInfo::GetName(Tid tid) { return m_tbl[tid < kTidNum ? tid : kUndeclared].name; }
UInt32 ThreadInfo::GetId(Tid tid) { return m_tbl[tid < kTidNum ? tid : kUndeclared].id; }

// ---- ThreadList -------------------------------------------------------------------------------

int ThreadList::m_cnt = 0;
bool ThreadList::mb_isPidOutputOn = false;

namespace {
sys::Mutex& list_mutex() {
    static auto* m = new sys::Mutex();  // threads register until the process ends
    return *m;
}
ThreadList::Record s_records[ThreadList::kMaxRecords];
}  // namespace

void ThreadList::Add(ThreadInfo::Tid tid, sys::ThreadHandle thread) {
    list_mutex().lock();
    ThreadList::Record* slot = nullptr;
    for (Record& r : s_records) {
        if (r.used != 0 && r.tid == tid && (r.thread == nullptr || r.thread == thread)) {
            slot = &r;
            break;
        }
    }
    for (Record& r : s_records) {
        if (slot == nullptr && r.used == 0) slot = &r;
    }
    if (slot != nullptr) {
        if (slot->used == 0) ++m_cnt;
        slot->used = 1;
        slot->tid = tid;
        slot->thread = thread;
    }
    list_mutex().unlock();
}

void ThreadList::SetRunning(ThreadInfo::Tid tid, UInt32 policy, UInt32 priority) {
    sys::ThreadHandle self = sys::thread_self();
    UInt32 id = ThreadInfo::GetId(tid);
    auto pid = static_cast<Int32>(::getpid());
    list_mutex().lock();
    // The creator may not have added the record yet: take the Tid's record, or a new one.
    Record* slot = nullptr;
    for (Record& r : s_records) {
        if (r.used != 0 && r.tid == tid && (r.thread == self || r.thread == nullptr)) slot = &r;
    }
    for (Record& r : s_records) {
        if (slot == nullptr && r.used == 0) {
            slot = &r;
            ++m_cnt;
        }
    }
    if (slot != nullptr) {
        *slot = Record{1, tid, id, pid, self, policy, priority};
    }
    list_mutex().unlock();
    if (!mb_isPidOutputOn) return;
    char text[32];
    std::snprintf(text, sizeof text, "0x%08X %d", id, pid);
    int fd = posix::open("/proc/sched_clock", O_WRONLY);
    if (fd >= 0) {
        std::printf("%s\n", text);
        posix::write(fd, text, std::strlen(text));
        posix::close(fd);
    } else {
        std::printf("[0x%08X]pid=%d\n", id, pid);
    }
}

void ThreadList::Remove(sys::ThreadHandle thread) {
    if (thread == nullptr) return;
    list_mutex().lock();
    for (Record& r : s_records) {
        if (r.used != 0 && r.thread == thread) {
            r = Record{};
            --m_cnt;
        }
    }
    list_mutex().unlock();
}

int ThreadList::Snapshot(Record out[kMaxRecords]) {
    list_mutex().lock();
    int used = 0;
    for (int i = 0; i < kMaxRecords; ++i) {
        out[i] = s_records[i];
        if (s_records[i].used != 0) ++used;
    }
    list_mutex().unlock();
    return used;
}
