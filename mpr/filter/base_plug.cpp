/*
 * Joins two filters so that each can call the other's owner directly. A call on one plug runs the
 * peer's callback with the peer's owner, in the caller's thread, and hands back its result: the
 * first callback fills a list with areas, the second takes the count of what was read or written.
 * Both plugs hold the link, so connecting and disconnecting change the two together.
 */
#include "mpr/filter/base_plug.h"

#include "mpr/filter/base_filter.h"

BaseInputPlug::BaseInputPlug(ListCallback first, CountCallback second, void* owner)
    : mp_peer(nullptr), mb_connected(false), mp_owner(owner), mp_first(first), mp_second(second) {}

BaseInputPlug::~BaseInputPlug() = default;

UInt32 BaseInputPlug::Connect(BaseOutputPlug* output) {
    if (output == nullptr) return BaseFilter::E_INVALID_ARG;
    // The output plug's Connect sets both ends, so the checks and the linking exist in one place.
    return output->Connect(this);
}

UInt32 BaseInputPlug::Disconnect() {
    if (!mb_connected) return BaseFilter::E_NOT_CONNECTED;
    // This call already clears both plugs, including this one, so mp_peer must not be used after
    // it.
    if (mp_peer != nullptr) mp_peer->Disconnect();
    mp_peer = nullptr;
    mb_connected = false;
    return 0;
}

UInt32 BaseInputPlug::GetReadPointer(BaseList* list) {
    if (!mb_connected) return BaseFilter::E_NOT_CONNECTED;
    return mp_peer->mp_first(list, mp_peer->mp_owner);
}

UInt32 BaseInputPlug::SetReadSize(unsigned long n) {
    if (!mb_connected) return BaseFilter::E_NOT_CONNECTED;
    return mp_peer->mp_second(n, mp_peer->mp_owner);
}

// The notice is stored here but run by the peer's NotifyPeer, on the peer's thread of control. A
// null notice turns it off.
void BaseInputPlug::SetNotice(NoticeCallback notice, void* context) {
    mp_notice = notice;
    mp_noticeContext = context;
}

void BaseInputPlug::NotifyPeer() {
    if (mb_connected && mp_peer != nullptr && mp_peer->mp_notice != nullptr) mp_peer->mp_notice(mp_peer->mp_noticeContext);
}

// Serves as a callback for an owner that does not offer this access: the peer gets an error code,
// where a null pointer would be called unchecked.
UInt32 BaseInputPlug::DummyGetWritePointer(BaseList*, void*) { return BaseFilter::E_NOT_IMPLEMENTED; }
UInt32 BaseInputPlug::DummySetWriteSize(unsigned long, void*) { return BaseFilter::E_NOT_IMPLEMENTED; }

BaseOutputPlug::BaseOutputPlug(ListCallback first, CountCallback second, void* owner)
    : mp_peer(nullptr), mb_connected(false), mp_owner(owner), mp_first(first), mp_second(second) {}

BaseOutputPlug::~BaseOutputPlug() = default;

UInt32 BaseOutputPlug::Connect(BaseInputPlug* input) {
    if (input == nullptr) return BaseFilter::E_INVALID_ARG;
    // Both ends are checked before either changes, so a refused call leaves existing links intact.
    if (mb_connected || input->mb_connected) return BaseFilter::E_ALREADY_CONNECTED;
    mp_peer = input;
    mb_connected = true;
    input->mp_peer = this;
    input->mb_connected = true;
    return 0;
}

UInt32 BaseOutputPlug::Disconnect() {
    if (!mb_connected) return BaseFilter::E_NOT_CONNECTED;
    if (mp_peer != nullptr) {
        // Clears the peer's fields directly; calling its Disconnect would lead back here.
        mp_peer->mp_peer = nullptr;
        mp_peer->mb_connected = false;
    }
    mp_peer = nullptr;
    mb_connected = false;
    return 0;
}

UInt32 BaseOutputPlug::GetWritePointer(BaseList* list) {
    if (!mb_connected) return BaseFilter::E_NOT_CONNECTED;
    return mp_peer->mp_first(list, mp_peer->mp_owner);
}

UInt32 BaseOutputPlug::SetWriteSize(unsigned long n) {
    if (!mb_connected) return BaseFilter::E_NOT_CONNECTED;
    return mp_peer->mp_second(n, mp_peer->mp_owner);
}

void BaseOutputPlug::SetNotice(NoticeCallback notice, void* context) {
    mp_notice = notice;
    mp_noticeContext = context;
}

void BaseOutputPlug::NotifyPeer() {
    if (mb_connected && mp_peer != nullptr && mp_peer->mp_notice != nullptr) mp_peer->mp_notice(mp_peer->mp_noticeContext);
}

UInt32 BaseOutputPlug::DummyGetReadPointer(BaseList*, void*) { return BaseFilter::E_NOT_IMPLEMENTED; }
UInt32 BaseOutputPlug::DummySetReadSize(unsigned long, void*) { return BaseFilter::E_NOT_IMPLEMENTED; }
