#include "mpr/utils/thread_info.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_util_lock.h"

#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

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

ThreadInfo::Tid ThreadInfo::GetSchedParam(Tid tid, UInt32* policy, UInt32* priority) {
    *policy = tid < kTidNum ? m_tbl[tid].policy : 0;
    *priority = tid < kTidNum ? m_tbl[tid].priority : 0;
    return tid;
}

const char* ThreadInfo::GetName(Tid tid) { return m_tbl[tid < kTidNum ? tid : kUndeclared].name; }
UInt32 ThreadInfo::GetId(Tid tid) { return m_tbl[tid < kTidNum ? tid : kUndeclared].id; }

// ---- ThreadList -------------------------------------------------------------------------------

ThreadList::Record ThreadList::m_list[ThreadList::kMaxRecords];
int ThreadList::m_cnt = 0;
bool ThreadList::mb_isPidOutputOn = false;

namespace {
// Guards ThreadList::m_list and m_cnt; threads register until the process ends.
MprUtil_Lock& thread_list_lock() {
    static auto* lock = new MprUtil_Lock();
    return *lock;
}

// The first slot that is free or already holds the Tid; null when all 32 hold others.
ThreadList::Record* thread_list_slot(ThreadInfo::Tid tid) {
    for (ThreadList::Record& r : ThreadList::m_list) {
        if (r.used == 0 || r.tid == tid) return &r;
    }
    return nullptr;
}
}  // namespace

void ThreadList::Reset(bool pidOutputOn) {
    thread_list_lock().m_mutex.lock();
    for (Record& r : m_list) r = Record{};
    m_cnt = 0;
    mb_isPidOutputOn = pidOutputOn;
    thread_list_lock().m_mutex.unlock();
}

void ThreadList::Register(ThreadInfo::Tid tid, sys::ThreadHandle thread) {
    thread_list_lock().m_mutex.lock();
    Record* slot = thread_list_slot(tid);
    if (slot != nullptr) {
        if (slot->used == 0) ++m_cnt;
        slot->used = 1;
        slot->tid = tid;
        slot->thread = thread;
    }
    thread_list_lock().m_mutex.unlock();
}

void ThreadList::RegisterSelf(ThreadInfo::Tid tid, UInt32 policy, UInt32 priority) {
    thread_list_lock().m_mutex.lock();
    Record* slot = thread_list_slot(tid);
    if (slot != nullptr) {
        UInt32 id = ThreadInfo::GetId(tid);
        OutputPid(id);
        if (slot->used == 0) {
            ++m_cnt;
            slot->thread = sys::thread_self();
        }
        slot->used = 1;
        slot->tid = tid;
        slot->id = id;
        slot->pid = static_cast<Int32>(sys::process_id());
        slot->policy = policy;
        slot->priority = priority;
    }
    thread_list_lock().m_mutex.unlock();
}

int ThreadList::Unregister(sys::ThreadHandle thread) {
    if (thread == nullptr) return 1;
    thread_list_lock().m_mutex.lock();
    for (Record& r : m_list) {
        if (r.used != 0 && r.thread == thread) {
            r = Record{};
            --m_cnt;
            break;
        }
    }
    thread_list_lock().m_mutex.unlock();
    return 1;
}

void ThreadList::OutputPid(UInt32 id) {
    if (!mb_isPidOutputOn) return;
    auto pid = sys::process_id();
    int fd = posix::open("/proc/sched_clock", O_WRONLY);
    if (fd < 0) {
        std::printf("[0x%08X]pid=%d\n", id, pid);
        return;
    }
    char text[32];
    std::snprintf(text, sizeof text, "0x%08X %d", id, pid);
    std::printf("%s\n", text);
    posix::write(fd, text, std::strlen(text));
    posix::close(fd);
}

void ThreadList::Print() {
    MonLib::PutStr("[ThreadInfo] +++++ Thread List +++++");
    MonLib::PutCrLf();
    MonLib::PutCrLf();
    MonLib::PutStr("No   PID     TID      pthread_t    Poli  Pri   Name");
    MonLib::PutCrLf();
    int shown = 0;
    for (int i = 0; i < kMaxRecords; ++i) {
        const Record& r = m_list[i];
        char line[160];
        if (r.used != 0) {
            const char* policy = r.policy == 1 ? "F   " : r.policy == 2 ? "R   " : "O   ";
            UInt32 priority = (r.policy == 1 || r.policy == 2) ? r.priority : 0;
            std::snprintf(line, sizeof line, "%-4d %-7d %08Xh %-12lu %s  %-5u %s", i, r.pid, r.id,
                          static_cast<unsigned long>(reinterpret_cast<uintptr_t>(r.thread)), policy, priority,
                          ThreadInfo::GetName(r.tid));
            ++shown;
        } else {
            std::snprintf(line, sizeof line, "%-4d e m p t y", i);
        }
        MonLib::PutStr(line);
        MonLib::PutCrLf();
        if (shown >= m_cnt) break;
    }
}

int ThreadList::Snapshot(Record out[kMaxRecords]) {
    thread_list_lock().m_mutex.lock();
    for (int i = 0; i < kMaxRecords; ++i) out[i] = m_list[i];
    int used = m_cnt;
    thread_list_lock().m_mutex.unlock();
    return used;
}

// ---- ThreadProtMcmd ---------------------------------------------------------------------------

int ThreadProtMcmd::m_fd = -1;

namespace {
constexpr const char* kThreadPlotNode = "/dev/threadplot";
constexpr UInt32 kThreadPlotArea = 0x200000;
constexpr off_t kThreadPlotOffset = 0x319AE000;
constexpr unsigned long kThreadPlotStart = 0xC0047401;
constexpr unsigned long kThreadPlotStop = 0xC0047402;

int thread_plot_list(long, char**) {
    ThreadList::Print();
    return 1;
}

void* thread_plot_map(int fd) {
    void* area = posix::mmap(nullptr, kThreadPlotArea, PROT_READ | PROT_WRITE, MAP_SHARED, fd, kThreadPlotOffset);
    return area == MAP_FAILED ? nullptr : area;
}

void thread_plot_open_error() {
    MonLib::PutStr("[ThreadProt] ThreadProt Driver Open Error");
    MonLib::PutCrLf();
}
}  // namespace

const MonCmdTbl ThreadProtMcmd::m_cmdSubTableThreadProt[] = {
    {"Start", ThreadProtMcmd::CmdStart, "ThreadPlot : Plot Start.\r\n"},
    {"Stop", ThreadProtMcmd::CmdStop, "ThreadPlot : Plot Stop.\r\n"},
    {"VIEW", ThreadProtMcmd::CmdView, "ThreadPlot : View.\r\n"},
    {"list", thread_plot_list, ""},
    {nullptr, nullptr, nullptr},
};

void ThreadProtMcmd::Init() { MonLib::AddCmd("PLOT", ThreadProtMcmd::Prot, "Plot Test Command"); }

int ThreadProtMcmd::Prot(long argc, char** argv) {
    return MonLib::ExecSubCmd(m_cmdSubTableThreadProt, argc - 1, argv + 1);
}

int ThreadProtMcmd::CmdStart(long, char**) {
    m_fd = posix::open(kThreadPlotNode, O_RDWR);
    if (m_fd < 0) {
        thread_plot_open_error();
        return 0;
    }
    void* area = thread_plot_map(m_fd);
    if (area != nullptr) {
        std::memset(area, 0xFF, kThreadPlotArea);
        posix::munmap(area, kThreadPlotArea);
    }
    if (posix::ioctl(m_fd, kThreadPlotStart, nullptr) != 0) {
        MonLib::PutStr("ThreadProt] IOCTL ERROR");
        MonLib::PutCrLf();
    }
    return 1;
}

int ThreadProtMcmd::CmdStop(long, char**) {
    if (posix::ioctl(m_fd, kThreadPlotStop, nullptr) != 0) {
        MonLib::PutStr("ThreadProt] IOCTL ERROR");
        MonLib::PutCrLf();
    }
    if (m_fd >= 0) posix::close(m_fd);
    m_fd = -1;
    return 1;
}

int ThreadProtMcmd::CmdView(long, char**) {
    int fd = posix::open(kThreadPlotNode, O_RDWR);
    if (fd < 0) {
        thread_plot_open_error();
        return 0;
    }
    auto* area = static_cast<const UInt32*>(thread_plot_map(fd));
    const UInt32 records = kThreadPlotArea / 8;
    for (UInt32 i = 0; area != nullptr && i < records; ++i) {
        UInt32 thread = area[2 * i];
        if (thread == 0xFFFFFFFF) break;
        auto timer = static_cast<UInt32>(static_cast<double>(area[2 * i + 1]) * 0.7813);
        // The last record of a full area has no next one: it names the trace's end instead.
        UInt32 next = i + 1 < records ? area[2 * (i + 1)] : 0xFFFFFFFF;
        MonLib::PutStr("ThreadProt : Prev Thread ID = ");
        MonLib::PutDec(thread);
        MonLib::PutStr(" Timer = ");
        MonLib::PutDec(timer);
        MonLib::PutStr(" us ");
        MonLib::PutCrLf();
        MonLib::PutStr("ThreadProt : Next Thread ID = ");
        MonLib::PutDec(next);
        MonLib::PutStr(" Timer = ");
        MonLib::PutDec(timer);
        MonLib::PutStr(" us ");
        MonLib::PutCrLf();
    }
    if (area != nullptr) posix::munmap(const_cast<UInt32*>(area), kThreadPlotArea);
    posix::close(fd);
    return 1;
}
