#include <cstring>

#include "ifo/framework/ifo_framework.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_util_str.h"

namespace {

struct InsNode {
    void* instance;
    UInt32 kind;
    char name[InsList::kNameLength + 1];
    InsNode* next;
};

struct InsKindList {
    UInt32 listKind;
    InsNode* head;
    InsNode* current;
    InsKindList* next;
};

sys::Mutex& ins_list_lock() {
    static sys::Mutex lock;
    return lock;
}
InsKindList* s_lists = nullptr;  // under ins_list_lock

InsKindList* ins_find_list(UInt32 listKind) {
    for (InsKindList* l = s_lists; l != nullptr; l = l->next)
        if (l->listKind == listKind) return l;
    return nullptr;
}

void ins_error(const char* operation) {
    MonLib::PutStr("[InstList]### ERROR ### ");
    MonLib::PutStr(operation);
    MonLib::PutCrLf();
}

void ins_print_list(const InsKindList* list) {
    MonLib::PutStr("List Kind : 0x");
    MonLib::PutHex(8, list->listKind);
    MonLib::PutCrLf();
    UInt32 index = 0;
    for (const InsNode* n = list->head; n != nullptr; n = n->next, ++index) {
        MonLib::PutStr(n == list->current ? " * " : "   ");
        MonLib::PutDec(index);
        MonLib::PutStr(" : kind 0x");
        MonLib::PutHex(8, n->kind);
        MonLib::PutStr(" ");
        MonLib::PutStr(n->name);
        MonLib::PutCrLf();
    }
}

}  // namespace

void InsList::AddInstanceList(UInt32 listKind) {
    ins_list_lock().lock();
    if (ins_find_list(listKind) != nullptr) {
        ins_list_lock().unlock();
        ins_error("AddInstanceList()");
        return;
    }
    s_lists = new InsKindList{listKind, nullptr, nullptr, s_lists};
    ins_list_lock().unlock();
}

bool InsList::HasInstanceList(UInt32 listKind) {
    ins_list_lock().lock();
    bool has = ins_find_list(listKind) != nullptr;
    ins_list_lock().unlock();
    return has;
}

void InsList::AddInstance(UInt32 listKind, void* instance, UInt32 instanceKind, const char* name) {
    ins_list_lock().lock();
    InsKindList* list = ins_find_list(listKind);
    if (list == nullptr) {
        ins_list_lock().unlock();
        ins_error("AddInstance()");
        return;
    }
    InsNode* node = new InsNode{instance, instanceKind, {}, nullptr};
    if (name != nullptr) std::strncpy(node->name, name, kNameLength);
    InsNode** tail = &list->head;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = node;
    list->current = node;
    ins_list_lock().unlock();
}

void InsList::DeleteInstance(UInt32 listKind, void* instance) {
    ins_list_lock().lock();
    InsKindList* list = ins_find_list(listKind);
    if (list == nullptr) {
        ins_list_lock().unlock();
        ins_error("DeleteInstance()");
        return;
    }
    for (InsNode** p = &list->head; *p != nullptr; p = &(*p)->next) {
        InsNode* node = *p;
        if (node->instance != instance) continue;
        *p = node->next;
        if (list->current == node) list->current = list->head;
        delete node;
        break;
    }
    ins_list_lock().unlock();
}

void* InsList::GetCurrentInstance(UInt32 listKind) {
    ins_list_lock().lock();
    InsKindList* list = ins_find_list(listKind);
    void* current = list != nullptr && list->current != nullptr ? list->current->instance : nullptr;
    ins_list_lock().unlock();
    return current;
}

UInt32 InsList::GetInstanceKind(UInt32 listKind, const void* instance) {
    ins_list_lock().lock();
    UInt32 kind = 0;
    if (InsKindList* list = ins_find_list(listKind))
        for (InsNode* n = list->head; n != nullptr; n = n->next)
            if (n->instance == instance) kind = n->kind;
    ins_list_lock().unlock();
    return kind;
}

UInt32 InsList::GetInstanceCount(UInt32 listKind) {
    ins_list_lock().lock();
    UInt32 count = 0;
    if (InsKindList* list = ins_find_list(listKind))
        for (InsNode* n = list->head; n != nullptr; n = n->next) ++count;
    ins_list_lock().unlock();
    return count;
}

int InsList::LsCommand(UInt32 listKind, long argc, char** argv) {
    ins_list_lock().lock();
    if (argc >= 2 && MprUtil_StrCaseCmp(argv[1], "all") == 0) {
        for (InsKindList* l = s_lists; l != nullptr; l = l->next) ins_print_list(l);
        ins_list_lock().unlock();
        return 1;
    }
    InsKindList* list = ins_find_list(listKind);
    if (list == nullptr) {
        ins_list_lock().unlock();
        MonLib::PutStr("not exist instance list.");
        MonLib::PutCrLf();
        return 1;
    }
    if (argc >= 2) {
        UInt32 wanted = MprUtil_DecToInt(argv[1]);
        UInt32 index = 0;
        for (InsNode* n = list->head; n != nullptr; n = n->next, ++index)
            if (index == wanted) list->current = n;
    }
    ins_print_list(list);
    ins_list_lock().unlock();
    return 1;
}
