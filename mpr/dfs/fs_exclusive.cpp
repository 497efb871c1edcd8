/*
 * Arbitrates access to a medium through a small static table with a row per registered client,
 * each row holding status bits and a count of file operations in progress. A client first takes a
 * row through SetDfsInstance; WriteLock then sleeps until the conflicting bits of that row are
 * clear and sets its own, and WriteUnLock clears bits and wakes the sleepers. One mutex covers the
 * table and the init flag, and one condition variable serves all rows. Error and progress messages
 * are logged after the mutex is released, while the lock and unlock traces are printed under it,
 * so their order matches the order of the status changes. The monitor command at the end prints a
 * snapshot of the table.
 */
#include "mpr/dfs/fs_exclusive.h"

#include <ctime>

#include "platform/sys/sys.h"

MonCtrl FsExclusiveMcmd::m_err("FSEXC][ERR", true);
MonCtrl FsExclusiveMcmd::m_msg("FSEXC][MSG", false);
MonCtrl FsExclusiveMcmd::m_dbg("FSEXC][DBG", false);
// The rows take their flags from the three channels, so the channels must stay defined above:
// within one source file, statics that are initialized at run time are built in order of
// definition. The null row ends the table.
MonFltTbl FsExclusiveMcmd::m_fltTbl[] = {
    {"ERR", FsExclusiveMcmd::m_err.GetEnableFlag()},
    {"MSG", FsExclusiveMcmd::m_msg.GetEnableFlag()},
    {"DBG", FsExclusiveMcmd::m_dbg.GetEnableFlag()},
    {nullptr, nullptr},
};

namespace {

struct FsExclusiveEntry {
    dfs_If* client;
    UInt32 status;
    UInt32 fileHolders;  // WRITE_FILE is set while this is above 0
};

// One lock guards the table and every status word; the waiters of all entries wait on the
// condition under it, each re-testing its own entry's bits when woken (so the test and
// the wait cannot miss a wake-up).
sys::Mutex s_fsExclusiveLock;
sys::CondVar s_fsExclusiveChanged;
// False until the first SetDfsInstance after process start or Init. Until then clear, lock and
// unlock answer E_NOT_READY, and GetStatus answers 0.
bool s_fsExclusiveInit = false;
FsExclusiveEntry s_fsExclusiveTable[FsExclusive::kEntries];

// What a file operation waits for: 1 | 2 | 4 = 7, so one movie-side bit is enough to hold it back.
constexpr UInt32 kFsExclusiveMovieSide = FsExclusive::WRITE_MOVIE | FsExclusive::FLUSH_IFO | FsExclusive::BUFF_OVER;

// Call with the lock held. Null is turned away first because a free row also holds null and would
// otherwise match as a registered client.
FsExclusiveEntry* fs_exclusive_find(dfs_If* client) {
    if (client == nullptr) return nullptr;
    for (FsExclusiveEntry& e : s_fsExclusiveTable)
        if (e.client == client) return &e;
    return nullptr;
}

int fs_exclusive_index(const FsExclusiveEntry* e) { return static_cast<int>(e - s_fsExclusiveTable); }

// All labels have the same width, so the status columns of successive trace lines stay aligned.
const char* fs_exclusive_label(UInt32 kind) {
    switch (kind) {
    case FsExclusive::WRITE_MOVIE: return "[WRITE_MOVIE]";
    case FsExclusive::FLUSH_IFO: return "[FLUSH_IFO  ]";
    case FsExclusive::BUFF_OVER: return "[BUFF_OVER  ]";
    case FsExclusive::WRITE_FILE: return "[WRITE_FILE ]";
    default: return "[NONE       ]";
    }
}

// A trace of WriteLock or WriteUnLock: on DBG (MSG when DBG is off) for the expected call,
// on MSG otherwise; the time of day is read only when one of them is on.
void fs_exclusive_trace(bool expected, const char* text, int index, UInt32 kind, UInt32 status) {
    const MonCtrl* channel = &FsExclusiveMcmd::m_msg;
    if (expected && FsExclusiveMcmd::m_dbg.GetEnable()) channel = &FsExclusiveMcmd::m_dbg;
    if (!channel->GetEnable()) return;
    channel->PutTag();
    channel->PutStr(text);
    channel->PutStr("[");
    channel->PutDec(static_cast<UInt32>(index));
    channel->PutStr("]");
    channel->PutStr(fs_exclusive_label(kind));
    // Prints the bits lowest first: a status of 9 (WRITE_MOVIE and WRITE_FILE) comes out as
    // [1:0:0:1].
    for (UInt32 bit = 1; bit <= 8; bit <<= 1) {
        channel->PutStr(bit == 1 ? "[" : "");
        channel->PutStr((status & bit) != 0 ? "1" : "0");
        channel->PutStr(bit == 8 ? "]" : ":");
    }
    int64_t now = sys::realtime_ns();
    time_t seconds = static_cast<time_t>(now / 1000000000);
    struct tm local {};
    localtime_r(&seconds, &local);
    channel->PutStr("[");
    channel->PutDec(static_cast<UInt32>(local.tm_hour));
    channel->PutStr(":");
    channel->PutDec(static_cast<UInt32>(local.tm_min));
    channel->PutStr(":");
    channel->PutDec(static_cast<UInt32>(local.tm_sec));
    channel->PutStr(":");
    // Milliseconds within the second: 1234567890 ns gives 1234 ms, and the remainder by 1000 is
    // 234.
    channel->PutDec(static_cast<UInt32>(now / 1000000 % 1000));
    channel->PutStr("]");
    channel->PutCrLf();
}

// Accepts exactly one kind at a time. Zero and combinations such as 3 (WRITE_MOVIE | FLUSH_IFO)
// are refused.
bool fs_exclusive_valid(UInt32 kind) {
    return kind == FsExclusive::WRITE_MOVIE || kind == FsExclusive::FLUSH_IFO || kind == FsExclusive::BUFF_OVER ||
           kind == FsExclusive::WRITE_FILE;
}

}  // namespace

void FsExclusive::Init() {
    s_fsExclusiveLock.lock();
    s_fsExclusiveInit = false;
    for (FsExclusiveEntry& e : s_fsExclusiveTable) e = FsExclusiveEntry{};
    s_fsExclusiveLock.unlock();
}

UInt32 FsExclusive::SetDfsInstance(dfs_If* client) {
    FsExclusiveMcmd::m_msg.Log("SetDfsInstance : Start");
    s_fsExclusiveLock.lock();
    // The first registration lays the table out. This must come before the duplicate search, which
    // would otherwise look at rows not yet reset.
    if (!s_fsExclusiveInit) {
        s_fsExclusiveInit = true;
        for (FsExclusiveEntry& e : s_fsExclusiveTable) e = FsExclusiveEntry{};
        FsExclusiveMcmd::m_msg.Log("SetDfsInstance : Init OK");
    }
    if (client != nullptr && fs_exclusive_find(client) != nullptr) {
        s_fsExclusiveLock.unlock();
        FsExclusiveMcmd::m_err.Log("SetDfsInstance : Same Tbl Exist");
        return E_INVALID;
    }
    // Takes the first free row, whose index is the number shown in the traces. A null client
    // matches no row here and so ends like a full table, with E_NOT_READY.
    for (FsExclusiveEntry& e : s_fsExclusiveTable) {
        if (client != nullptr && e.client == nullptr) {
            e = FsExclusiveEntry{client, 0, 0};
            s_fsExclusiveLock.unlock();
            FsExclusiveMcmd::m_msg.Log("SetDfsInstance : End");
            return 0;
        }
    }
    s_fsExclusiveLock.unlock();
    FsExclusiveMcmd::m_err.Log("SetDfsInstance : Not Empty Tbl");
    return E_NOT_READY;
}

UInt32 FsExclusive::ClearDfsInstance(dfs_If* client) {
    FsExclusiveMcmd::m_msg.Log("ClearDfsInstance : Start");
    s_fsExclusiveLock.lock();
    if (!s_fsExclusiveInit) {
        s_fsExclusiveLock.unlock();
        FsExclusiveMcmd::m_err.Log("ClearDfsInstance : Uninitialized Lock");
        return E_NOT_READY;
    }
    FsExclusiveEntry* e = fs_exclusive_find(client);
    if (e == nullptr) {
        s_fsExclusiveLock.unlock();
        FsExclusiveMcmd::m_err.Log("ClearDfsInstance : Not Empty Tbl");
        return E_NOT_READY;
    }
    *e = FsExclusiveEntry{};
    // A writer asleep on this row has to wake to find its client gone. Without the broadcast it
    // would sleep on although the bits it waited for are now zero.
    s_fsExclusiveChanged.broadcast();
    s_fsExclusiveLock.unlock();
    FsExclusiveMcmd::m_msg.Log("ClearDfsInstance : End");
    return 0;
}

UInt32 FsExclusive::WriteLock(dfs_If* client, UInt32 kind) {
    s_fsExclusiveLock.lock();
    if (!s_fsExclusiveInit) {
        s_fsExclusiveLock.unlock();
        FsExclusiveMcmd::m_err.Log("WriteLock : Uninitialized Lock");
        return E_NOT_READY;
    }
    FsExclusiveEntry* e = fs_exclusive_find(client);
    if (e == nullptr) {
        s_fsExclusiveLock.unlock();
        FsExclusiveMcmd::m_err.Log("WriteLock Not Exist DFS");
        return E_INVALID;
    }
    if (!fs_exclusive_valid(kind)) {
        s_fsExclusiveLock.unlock();
        FsExclusiveMcmd::m_err.Log("WriteLock : Invalid Arg(stat)");
        return E_INVALID;
    }
    int index = fs_exclusive_index(e);
    // Sampled before the wait, so the Start and End lines are judged alike. A second WRITE_FILE
    // holder is legal but counts as not expected, because the bit is already set.
    bool expected = (e->status & kind) == 0;
    // WRITE_FILE waits for the three movie-side bits, WRITE_MOVIE and FLUSH_IFO wait for
    // WRITE_FILE, and BUFF_OVER has an empty mask and never waits. The movie-side kinds do not
    // hold each other back.
    UInt32 blocking = kind == WRITE_FILE ? kFsExclusiveMovieSide : kind == BUFF_OVER ? 0u : UInt32{WRITE_FILE};
    const char* startText = kind == BUFF_OVER ? "WriteLock   :       " : "WriteLock   : Start ";
    fs_exclusive_trace(expected, startText, index, kind, e->status);
    // The entry may be cleared while a writer waits: then the wait ends with E_INVALID.
    while (e->client == client && (e->status & blocking) != 0) s_fsExclusiveChanged.wait(s_fsExclusiveLock);
    // The wait gives up the mutex, so the row may meanwhile have been cleared or given to another
    // client. Setting the bit without this test would mark a client that never asked for it. The
    // pointer itself stays valid because the table is static.
    if (e->client != client) {
        s_fsExclusiveLock.unlock();
        FsExclusiveMcmd::m_err.Log("WriteLock Not Exist DFS");
        return E_INVALID;
    }
    e->status |= kind;
    if (kind == WRITE_FILE) ++e->fileHolders;
    if (kind != BUFF_OVER) fs_exclusive_trace(expected, "WriteLock   : End   ", index, kind, e->status);
    s_fsExclusiveLock.unlock();
    return 0;
}

UInt32 FsExclusive::WriteUnLock(dfs_If* client, UInt32 kind) {
    s_fsExclusiveLock.lock();
    if (!s_fsExclusiveInit) {
        s_fsExclusiveLock.unlock();
        FsExclusiveMcmd::m_err.Log("WriteUnLock : Uninitialized Lock");
        return E_NOT_READY;
    }
    FsExclusiveEntry* e = fs_exclusive_find(client);
    if (e == nullptr) {
        s_fsExclusiveLock.unlock();
        FsExclusiveMcmd::m_err.Log("WriteUnLock : Not Exist DFS");
        return E_INVALID;
    }
    int index = fs_exclusive_index(e);
    bool expected = (e->status & kind) != 0;
    // The named bits go, also for a value that is then refused; WRITE_FILE only with its
    // last holder.
    UInt32 clear = kind;
    // With two holders the first unlock takes the count from 2 to 1 and keeps the bit; the second
    // takes it to 0 and lets the bit go. The test for a count above 0 comes before the decrement,
    // so an unlock without a holder cannot wrap the count.
    if ((kind & WRITE_FILE) != 0 && e->fileHolders > 0 && --e->fileHolders > 0) clear &= ~UInt32{WRITE_FILE};
    if ((kind & WRITE_FILE) != 0 && (clear & WRITE_FILE) != 0) e->fileHolders = 0;
    e->status &= ~clear;
    if (!fs_exclusive_valid(kind)) {
        s_fsExclusiveChanged.broadcast();  // the cleared bits may free a waiter
        s_fsExclusiveLock.unlock();
        FsExclusiveMcmd::m_err.Log("WriteUnLock : Invalid Arg(stat)");
        return E_INVALID;
    }
    // A file writer needs all three movie-side bits clear. If WRITE_MOVIE goes while FLUSH_IFO is
    // still on, nobody can proceed, so no wake-up is sent; the unlock that clears the last of
    // these bits sends it.
    if (kind != WRITE_FILE && (e->status & kFsExclusiveMovieSide) != 0) {
        fs_exclusive_trace(expected, "WriteUnLock :       ", index, kind, e->status);
    } else {
        fs_exclusive_trace(expected, "WriteUnLock : Signal", index, kind, e->status);
        // Every waiter wakes and re-tests: movie and file writers wait on one condition for
        // different bits, so a single wake-up could reach the wrong kind and be lost.
        s_fsExclusiveChanged.broadcast();
    }
    s_fsExclusiveLock.unlock();
    return 0;
}

UInt32 FsExclusive::GetStatus(dfs_If* client) {
    s_fsExclusiveLock.lock();
    FsExclusiveEntry* e = s_fsExclusiveInit ? fs_exclusive_find(client) : nullptr;
    // A snapshot: another thread may change the bits as soon as the lock is released, so the
    // result is no basis for deciding whether a WriteLock will wait.
    UInt32 status = e != nullptr ? e->status : 0;
    s_fsExclusiveLock.unlock();
    return status;
}

void FsExclusive::Display() {
    const MonCtrl& out = FsExclusiveMcmd::m_err;
    // The rows are copied under the lock and printed after it, so console output does not hold up
    // writers and the printed rows belong to one moment.
    FsExclusiveEntry copy[kEntries] = {};
    s_fsExclusiveLock.lock();
    if (s_fsExclusiveInit)
        for (int i = 0; i < kEntries; ++i) copy[i] = s_fsExclusiveTable[i];
    s_fsExclusiveLock.unlock();
    out.PutStrLn("======== FsExclusive Status Information ========");
    const char* const rows[] = {"  Write Status : MovieFile    [", "               : IFO Flush    [",
                                "               : BufferOver   [", "               : Still or AVI ["};
    for (int i = 0; i < kEntries; ++i) {
        out.PutStr(" -- Info[");
        out.PutDec(static_cast<UInt32>(i));
        out.PutStrLn("] ---------------------");
        if (copy[i].client == nullptr) {
            out.PutStrLn("  DFS Instance : [0x00000000]");
            out.PutStrLn("  Write Status : UnKnown");
            continue;
        }
        out.PutStr("  DFS Instance : [0x");
        // Eight digits show the low 32 bits of the pointer; on a 64-bit host the upper half is cut
        // off.
        out.PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(copy[i].client)));
        out.PutStrLn("]");
        // The row order follows the bit values 1, 2, 4, 8, so rows and the Kind values must change
        // together.
        for (int bit = 0; bit < 4; ++bit) {
            out.PutStr(rows[bit]);
            out.PutStrLn((copy[i].status & (1u << bit)) != 0 ? "1]" : "0]");
        }
    }
}

namespace {
int fsexc_disp(long, char**) {
    FsExclusive::Display();
    return 1;
}
}  // namespace

const MonCmdTbl FsExclusiveMcmd::m_cmdSubTbl[] = {
    {"DISP", fsexc_disp, "FsExclusive Infomation"},
    {nullptr, nullptr, nullptr},
};

void FsExclusiveMcmd::Register() {
    MonLib::AddCmd("FSEXC", MonFsExclusive, "FSEXC: ");
    MonLib::AddFilterGroup("FSEXC", m_fltTbl);
}

// Drops the first argument so that the subcommand name leads the list passed on.
int FsExclusiveMcmd::MonFsExclusive(long argc, char** argv) { return MonLib::ExecSubCmd(m_cmdSubTbl, argc - 1, argv + 1); }
