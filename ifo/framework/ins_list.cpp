/*
 * Keeps a process-wide registry of lists, one per numeric kind, whose entries are raw instance
 * pointers with a kind and a short name. A list has to be created before instances can be added to
 * it. Each list marks one entry as current: the newest after an addition, the head after the
 * current one is deleted, or the one picked by number. Methods that touch the lists take one
 * shared re-entrant lock, look the list up by its kind and work on its entries by index. The
 * registry does not own the instances, so removing an entry leaves the object itself alone.
 */
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ifo/framework/ifo_framework.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_util_str.h"
#include "platform/sys/sys.h"

namespace {

struct InsNode {
    void* instance;
    UInt32 kind;
    char name[InsList::kNameLength + 1];
};

// current is -1 exactly when nodes is empty. Code that changes nodes must restore this, because
// the readers test only current >= 0 before they index.
struct InsKindList {
    UInt32 listKind;
    std::vector<InsNode> nodes;  // in registration order
    long current = -1;           // index into nodes
};

// The registry's lock: its holder may take it again (a printout of every list runs inside
// the console command, a use of the current instance may print through the registry).
// Each thread's own byte: its address names the thread that holds the lock.
thread_local char t_insToken;

class InsLock {
public:
    // Relaxed order is enough for m_owner: a thread sees its own last store, and another thread's
    // value can't equal its own token address. The lists themselves are ordered between threads by
    // m_mutex.
    void Lock() {
        const void* self = &t_insToken;
        if (m_owner.load(std::memory_order_relaxed) == self) {  // only this thread stores itself
            ++m_depth;
            return;
        }
        m_mutex.lock();
        m_owner.store(self, std::memory_order_relaxed);
        m_depth = 1;
    }
    void Unlock() {
        // Only the outermost Unlock gives the mutex back; a depth of 2 falls to 1 and returns. The
        // owner is wiped while the mutex is still held, since a later store could erase the name
        // of the next holder.
        if (--m_depth > 0) return;
        m_owner.store(nullptr, std::memory_order_relaxed);
        m_mutex.unlock();
    }

private:
    sys::Mutex m_mutex;
    std::atomic<const void*> m_owner{nullptr};
    UInt32 m_depth = 0;
};

// Built on first use, so a static constructor in another source file can already register
// instances.
InsLock& ins_lock() {
    static InsLock lock;
    return lock;
}

struct InsHold {
    InsHold() { ins_lock().Lock(); }
    ~InsHold() { ins_lock().Unlock(); }
    InsHold(const InsHold&) = delete;
    InsHold& operator=(const InsHold&) = delete;
};

std::vector<InsKindList>& ins_lists() {  // in creation order, under the lock
    static std::vector<InsKindList> lists;
    return lists;
}

// The caller holds the lock. The pointer reaches into the vector and is good only until a list is
// added or Init clears them.
InsKindList* ins_find_list(UInt32 listKind) {
    for (InsKindList& l : ins_lists())
        if (l.listKind == listKind) return &l;
    return nullptr;
}

// The current entry is tried first, so for an instance registered twice the current entry wins,
// and otherwise the earliest one. -1 means not registered.
long ins_find_node(const InsKindList& list, const void* instance) {
    if (list.current >= 0 && list.nodes[static_cast<size_t>(list.current)].instance == instance) return list.current;
    for (size_t i = 0; i < list.nodes.size(); ++i)
        if (list.nodes[i].instance == instance) return static_cast<long>(i);
    return -1;
}

void ins_error(const char* operation) {
    MonLib::PutStr("[InstList]### ERROR ### ");
    MonLib::PutStr(operation);
    MonLib::PutCrLf();
}

// The whole field is zeroed and at most kNameLength characters are copied, so the extra last byte
// stays zero and ends even a cut name. A null name gives an empty one, which the printout leaves
// out.
void ins_set_name(InsNode* node, const char* name) {
    std::memset(node->name, 0, sizeof node->name);
    if (name != nullptr) std::strncpy(node->name, name, InsList::kNameLength);
}

void ins_print_list(const InsKindList& list) {
    MonLib::PutStr(InsList::GetListName(list.listKind));
    MonLib::PutStr(" ... ");
    MonLib::PutCrLf();
    if (list.nodes.empty()) {
        MonLib::PutStr("no exist instance.");
    } else {
        for (size_t i = 0; i < list.nodes.size(); ++i) {
            const InsNode& n = list.nodes[i];
            MonLib::PutStr(static_cast<long>(i) == list.current ? ">>> " : "    ");
            // One blank before 1 to 9 lines them up with two-digit numbers.
            if (i + 1 <= 9) MonLib::PutStr(" ");
            MonLib::PutDec(static_cast<UInt32>(i + 1));
            MonLib::PutStr(" : 0x");
            // Only the low 32 bits of the address are shown, so on a 64-bit platform the printed
            // value is no full pointer.
            MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<std::uintptr_t>(n.instance)));
            MonLib::PutStr(",  ");
            MonLib::PutStr(InsList::GetKindName(n.kind));
            if (n.name[0] != 0) {
                MonLib::PutStr(" / ");
                MonLib::PutStr(n.name);
            }
            MonLib::PutCrLf();
        }
        MonLib::PutStr("    - end -");
    }
    MonLib::PutCrLf();
    MonLib::PutCrLf();
}

void ins_print_all() {
    MonLib::PutStr("## Print All Instance List ##");
    MonLib::PutCrLf();
    MonLib::PutCrLf();
    for (const InsKindList& l : ins_lists()) ins_print_list(l);
}

}  // namespace

// Needs no lock, as it reads constant data. The range test comes before the subtraction, so kind 0
// can't wrap to a huge index.
const char* InsList::GetListName(UInt32 listKind) {
    static const char* const kNames[] = {"RecBufferFilter List", "M2psIfo List", "hdAvcIfo List",
                                         "CAO List",             "ARI List",     "MDV List"};
    return listKind >= 1 && listKind <= 6 ? kNames[listKind - 1] : "Unknown list";
}

// Names repeat between kinds (0x20001 and 0x30003 are both "VX"), so a name can't be turned back
// into a kind.
const char* InsList::GetKindName(UInt32 kind) {
    static const struct {
        UInt32 kind;
        const char* name;
    } kKinds[] = {
        {0x10001, "BASE"},  {0x10002, "AVCHD"},    {0x10003, "M2PS"},  {0x10004, "DVD"},   {0x20001, "VX"},
        {0x20002, "HDD"},   {0x20003, "FLASH"},    {0x30001, "DVD"},   {0x30002, "HDD"},   {0x30003, "VX"},
        {0x30004, "INTERNAL"}, {0x30005, "BD"},    {0x40001, "DVD"},   {0x40002, "HDD"},   {0x40003, "VX"},
        {0x40004, "FLASH"}, {0x50001, "DVD"},      {0x50002, "HDD"},   {0x50003, "VX"},    {0x50004, "FLASH"},
        {0x60001, "DVD"},   {0x60002, "HDD"},      {0x60003, "VX"},    {0x60004, "INTERNAL"}, {0x60005, "BD"},
    };
    for (const auto& k : kKinds)
        if (k.kind == kind) return k.name;
    return "Unknown instance";
}

// Forgets the lists as well as their entries; AddInstanceList has to run again before AddInstance
// can succeed.
void InsList::Init() {
    InsHold hold;
    ins_lists().clear();
}

// A second request for the same kind prints an error and keeps the existing list with its entries.
void InsList::AddInstanceList(UInt32 listKind) {
    InsHold hold;
    if (ins_find_list(listKind) != nullptr) {
        ins_error("AddInstanceList()");
        return;
    }
    ins_lists().push_back(InsKindList{listKind, {}, -1});
}

bool InsList::HasInstanceList(UInt32 listKind) {
    InsHold hold;
    return ins_find_list(listKind) != nullptr;
}

// Entries are appended without a search for duplicates, and the new one takes the current mark.
void InsList::AddInstance(UInt32 listKind, void* instance, UInt32 instanceKind, const char* name) {
    InsHold hold;
    InsKindList* list = ins_find_list(listKind);
    if (list == nullptr) {
        ins_error("AddInstance()");
        return;
    }
    InsNode node{instance, instanceKind, {}};
    ins_set_name(&node, name);
    list->nodes.push_back(node);
    list->current = static_cast<long>(list->nodes.size()) - 1;
}

// Keeps the mark on the same entry when an earlier one goes: with a, b, c and current 2, deleting
// a moves c to index 1 and current follows to 1. An unregistered instance is ignored without an
// error print.
void InsList::DeleteInstance(UInt32 listKind, void* instance) {
    InsHold hold;
    InsKindList* list = ins_find_list(listKind);
    if (list == nullptr) {
        ins_error("DeleteInstance()");
        return;
    }
    long at = ins_find_node(*list, instance);
    if (at < 0) return;
    // Compared before the erase, because afterwards the same index belongs to the next entry.
    const bool wasCurrent = at == list->current;
    list->nodes.erase(list->nodes.begin() + at);
    if (wasCurrent)
        list->current = list->nodes.empty() ? -1 : 0;
    else if (list->current > at)
        --list->current;
}

// Replaces the name along with the kind; passing null erases the old name.
void InsList::SetInstanceKind(UInt32 listKind, void* instance, UInt32 instanceKind, const char* name) {
    InsHold hold;
    InsKindList* list = ins_find_list(listKind);
    if (list == nullptr) {
        ins_error("SetInstanceKind()");
        return;
    }
    long at = ins_find_node(*list, instance);
    if (at < 0) return;
    InsNode& node = list->nodes[static_cast<size_t>(at)];
    node.kind = instanceKind;
    ins_set_name(&node, name);
}

void* InsList::GetCurrentInstance(UInt32 listKind) {
    InsHold hold;
    InsKindList* list = ins_find_list(listKind);
    return list != nullptr && list->current >= 0 ? list->nodes[static_cast<size_t>(list->current)].instance : nullptr;
}

// 0 stands for a missing list as well as an empty one.
UInt32 InsList::GetCurrentInstanceKind(UInt32 listKind) {
    InsHold hold;
    InsKindList* list = ins_find_list(listKind);
    return list != nullptr && list->current >= 0 ? list->nodes[static_cast<size_t>(list->current)].kind : 0;
}

const char* InsList::GetCurrentInstanceKindName(UInt32 listKind) {
    InsHold hold;
    InsKindList* list = ins_find_list(listKind);
    if (list == nullptr || list->current < 0) return "not exist instance.";
    return GetKindName(list->nodes[static_cast<size_t>(list->current)].kind);
}

UInt32 InsList::GetInstanceKind(UInt32 listKind, const void* instance) {
    InsHold hold;
    InsKindList* list = ins_find_list(listKind);
    if (list == nullptr) return 0;
    long at = ins_find_node(*list, instance);
    return at < 0 ? 0 : list->nodes[static_cast<size_t>(at)].kind;
}

UInt32 InsList::GetInstanceCount(UInt32 listKind) {
    InsHold hold;
    InsKindList* list = ins_find_list(listKind);
    return list != nullptr ? static_cast<UInt32>(list->nodes.size()) : 0;
}

const char* InsList::GetInstanceKindName(UInt32 listKind, const void* instance) {
    InsHold hold;
    InsKindList* list = ins_find_list(listKind);
    const long at = list != nullptr ? ins_find_node(*list, instance) : -1;
    return at < 0 ? "Unknown instance" : GetKindName(list->nodes[static_cast<size_t>(at)].kind);
}

namespace {

// The instance `step` places away from `instance` (0: the head, -1 from nothing: the tail).
void* ins_walk(UInt32 listKind, const void* instance, long step) {
    InsHold hold;
    InsKindList* list = ins_find_list(listKind);
    if (list == nullptr || list->nodes.empty()) return nullptr;
    const long count = static_cast<long>(list->nodes.size());
    // A null instance starts just outside the list. With three entries, step 1 goes from -1 to 0,
    // the head, and step -1 goes from 3 to 2, the tail. An empty list has already returned above.
    long at = instance == nullptr ? (step < 0 ? count : -1) : ins_find_node(*list, instance);
    if (instance != nullptr && at < 0) return nullptr;
    at += step;
    return at >= 0 && at < count ? list->nodes[static_cast<size_t>(at)].instance : nullptr;
}

}  // namespace

void* InsList::GetFirst(UInt32 listKind) { return ins_walk(listKind, nullptr, 1); }
void* InsList::GetLast(UInt32 listKind) { return ins_walk(listKind, nullptr, -1); }
// Null is turned away here because ins_walk would take it as a start from outside and return the
// tail.
void* InsList::GetPrev(UInt32 listKind, const void* instance) {
    return instance == nullptr ? nullptr : ins_walk(listKind, instance, -1);
}
void* InsList::GetNext(UInt32 listKind, const void* instance) {
    return instance == nullptr ? nullptr : ins_walk(listKind, instance, 1);
}

// Numbers count from 1 as in the printout. A number out of range returns null and leaves the mark
// where it was.
void* InsList::SelectByNumber(UInt32 listKind, UInt32 n) {
    InsHold hold;
    InsKindList* list = ins_find_list(listKind);
    if (list == nullptr || n == 0 || n > list->nodes.size()) return nullptr;
    list->current = static_cast<long>(n) - 1;
    return list->nodes[n - 1].instance;
}

// The lock stays held while use runs, so another thread's DeleteInstance waits until the callback
// returns. With GetCurrentInstance the lock is already released when the caller receives the
// pointer.
bool InsList::UseCurrentInstance(UInt32 listKind, void (*use)(void*, void*), void* context) {
    InsHold hold;
    InsKindList* list = ins_find_list(listKind);
    if (use == nullptr || list == nullptr || list->current < 0) return false;
    use(list->nodes[static_cast<size_t>(list->current)].instance, context);
    return true;
}

void InsList::PrintInstanceList(long listKind) {
    InsHold hold;
    // Tested on the long value before the cast to UInt32, so the special value is not looked up as
    // a list kind.
    if (listKind == kAllLists) {
        ins_print_all();
        return;
    }
    InsKindList* list = ins_find_list(static_cast<UInt32>(listKind));
    if (list == nullptr) {
        ins_error("not exist instance list.");
        return;
    }
    ins_print_list(*list);
}

// The lock covers the selection and the printout together, so the mark shown is the one just set.
// The result is 1 on every path, a missing list included.
int InsList::LsCommand(UInt32 listKind, long argc, char** argv) {
    InsHold hold;
    if (argc >= 2 && MprUtil_StrCaseCmp(argv[1], "all") == 0) {
        ins_print_all();
        return 1;
    }
    UInt32 n = argc >= 2 ? MprUtil_DecToInt(argv[1]) : 0;
    InsKindList* list = ins_find_list(listKind);
    if (list == nullptr) {
        ins_error("not exist instance list.");
        return 1;
    }
    // A number beyond the list changes nothing, and the list is still printed.
    if (n != 0) SelectByNumber(listKind, n);
    ins_print_list(*list);
    return 1;
}
