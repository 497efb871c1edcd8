// The two ends of one connection between two filters. Of each pair, the filter that owns
// the buffer builds its end with its callback adapters; the other end carries the
// placeholders. A call on one end runs the peer end's callbacks, in the caller's thread,
// with the peer's owner as context. Destroying a plug does not disconnect it. Either end
// may carry a notice: a call its peer makes after changing its buffer (data added, room
// made), so that a filter waiting for such a change need not wait for its next look.
#pragma once

#include "mpr/filter/base_list.h"
#include "mpr/utils/mpr_types.h"

class BaseOutputPlug;

class BaseInputPlug {
public:
    typedef UInt32 (*ListCallback)(BaseList* list, void* owner);
    typedef UInt32 (*CountCallback)(unsigned long count, void* owner);
    typedef void (*NoticeCallback)(void* context);

    // first: the owner's get-write-pointer, second: its set-write-size.
    BaseInputPlug(ListCallback first, CountCallback second, void* owner);
    virtual ~BaseInputPlug();
    BaseInputPlug(const BaseInputPlug&) = delete;
    BaseInputPlug& operator=(const BaseInputPlug&) = delete;

    bool IsConnected() const { return mb_connected; }
    UInt32 Connect(BaseOutputPlug* output);
    UInt32 Disconnect();
    // Pull: the peer output's get-read-pointer and set-read-size.
    UInt32 GetReadPointer(BaseList* list);
    UInt32 SetReadSize(unsigned long n);
    UInt32 SetReadNum(unsigned long n) { return SetReadSize(n); }
    // The call the peer's NotifyPeer makes (none: nothing); set before the plug is connected.
    void SetNotice(NoticeCallback notice, void* context);
    // Runs the connected peer's notice in the caller's thread; nothing when it has none.
    void NotifyPeer();

    static UInt32 DummyGetWritePointer(BaseList* list, void* owner);
    static UInt32 DummySetWriteSize(unsigned long count, void* owner);

private:
    friend class BaseOutputPlug;
    BaseOutputPlug* mp_peer;
    bool mb_connected;
    void* mp_owner;
    ListCallback mp_first;
    CountCallback mp_second;
    NoticeCallback mp_notice = nullptr;
    void* mp_noticeContext = nullptr;
};

class BaseOutputPlug {
public:
    typedef BaseInputPlug::ListCallback ListCallback;
    typedef BaseInputPlug::CountCallback CountCallback;
    typedef BaseInputPlug::NoticeCallback NoticeCallback;

    // first: the owner's get-read-pointer, second: its set-read-size.
    BaseOutputPlug(ListCallback first, CountCallback second, void* owner);
    virtual ~BaseOutputPlug();
    BaseOutputPlug(const BaseOutputPlug&) = delete;
    BaseOutputPlug& operator=(const BaseOutputPlug&) = delete;

    bool IsConnected() const { return mb_connected; }
    UInt32 Connect(BaseInputPlug* input);
    UInt32 Disconnect();
    // Push: the peer input's get-write-pointer and set-write-size.
    UInt32 GetWritePointer(BaseList* list);
    UInt32 SetWriteSize(unsigned long n);
    UInt32 SetWriteNum(unsigned long n) { return SetWriteSize(n); }
    void SetNotice(NoticeCallback notice, void* context);
    void NotifyPeer();

    static UInt32 DummyGetReadPointer(BaseList* list, void* owner);
    static UInt32 DummySetReadSize(unsigned long count, void* owner);

private:
    friend class BaseInputPlug;
    BaseInputPlug* mp_peer;
    bool mb_connected;
    void* mp_owner;
    ListCallback mp_first;
    CountCallback mp_second;
    NoticeCallback mp_notice = nullptr;
    void* mp_noticeContext = nullptr;
};
