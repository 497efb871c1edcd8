// The base of every playback sequence (the movie playbacks and the index playback): the
// state pair, the event being processed, the cancel flag, the played medium's manager and
// instances, the decoder's memory areas, the content path and the deferred upward
// callbacks. Everything runs on the owning player's thread, so nothing here locks; only
// the cancel flag is written from the caller's thread, one aligned word at a time.
#pragma once

#include "mpr/memlib/mem_info.h"
#include "mpr/mprif/mpr_def.h"
#include "mpr/utils/link_list.h"
#include "mpr/utils/mpr_types.h"

class MMgr;

// The filter callback a sequence hands its filters: (id, parameter, data, size, sync, owner).
typedef UInt32 (*PlayFilterCallback)(UInt32 id, UInt32 parameter, const void* data, UInt32 size, bool sync,
                                     void* owner);
// The upward sequence callback: (id, data, size, result, user).
typedef UInt32 (*PlaySequenceCallback)(UInt32 id, void* data, UInt32 size, UInt32 result, void* user);

// One deferred upward callback; on exactly one of the free and send lists.
struct PlayMediaCallbackEntry {
    LinkNode link;
    UInt32 Id;
    UInt32 Size;    // bytes of data used
    UInt32 result;
    UInt8 data[512];
};

class PlayMedia {
public:
    enum MediaType : UInt32 { MEDIA_UNKNOWN = 0, MEDIA_DVD = 1, MEDIA_HD_AVC = 2, MEDIA_SD = 3 };
    enum CancelFlag : UInt32 { CANCEL_OFF = 0, CANCEL_ON = 1, CANCEL_RESERVE = 2 };
    static constexpr UInt32 kCallbackDataSize = 512;
    // The index playback can queue one callback per content plus its end in one event.
    static constexpr UInt32 kCallbackEntryNum = 33;
    // The players' and sequences' records in the event log: traces of main id 32.
    static constexpr UInt32 kLogKind = 2;
    static constexpr UInt32 kLogMain = 32;

    PlayMedia(void* owner = nullptr, PlayFilterCallback filterCallback = nullptr);
    virtual ~PlayMedia();
    PlayMedia(const PlayMedia&) = delete;
    PlayMedia& operator=(const PlayMedia&) = delete;

    // ---- the sequence's own state machine (subclasses) -----------------------------------
    // A filter callback as the sequence's event id and error code: 0 when it is taken.
    virtual UInt32 ConvertCallback(UInt32 callbackId, UInt32 parameter, void* data, UInt32 size, UInt32* eventId,
                                   UInt32* errCode);
    virtual void ProcessEvent(void* data);
    virtual void PrintStateInfo();
    virtual void PrintEventName(UInt32 eventId);
    virtual void PrintCmdName(UInt32 cmdId);

    // ---- set-up by the owning player ------------------------------------------------------
    void SetMMgr(MMgr* mmgr) { mp_mmgr = mmgr; }
    void SetMediaInstance(void* dcf, void* dfs, void* driveMonitor);
    // The AVCHD database (hdAvcIfo_If) the AVCHD graph's reader asks; null for none.
    void SetHdAvcIfo(void* hdAvcIfo) { mp_hdAvcIfo = hdAvcIfo; }
    void* GetHdAvcIfo() const { return mp_hdAvcIfo; }
    void SetSequenceCallback(PlaySequenceCallback fn, void* user);
    // 0 (said on the error channel) for a null table; else the areas are copied and 1.
    virtual UInt32 SetMemoryTable(MemAreaInfo* table);
    void SetEnterParameters(const UInt8 parameters[3]);

    // One event of the owning player: a filter callback (when `callback`) is converted first
    // and dropped when the conversion does not take it; then the id, error code and data are
    // set and the event processed.
    void TakeEvent(bool callback, UInt32 commandId, UInt32 callbackId, UInt32 parameter, void* data, UInt32 size);

    // ---- event intake, in this order for each event ---------------------------------------
    void SetEventId(UInt32 id) { m_eventId = id; }
    void SetErrCode(UInt32 code) { m_errCode = code; }
    void SetEventData(void* data) { mp_eventData = data; }

    // ---- state and cancel -----------------------------------------------------------------
    void changeState(UInt32 state, UInt32 stateSub);
    // On gives CANCEL_ON, off CANCEL_RESERVE; called on the caller's thread before it posts
    // a cancelling command.
    void SetCancelFlag(bool on);
    void ClearCancelFlag();
    UInt32 GetCancelFlag() const { return m_cancelFlag; }
    UInt32 GetState() const { return m_state; }
    UInt32 GetStateSub() const { return m_stateSub; }

    // ---- deferred upward callbacks --------------------------------------------------------
    // Queued for delivery after the state handler; dropped with a report when the data
    // exceeds 512 bytes or every entry is already queued.
    void SendMessage(UInt32 id, const void* data, UInt32 size, UInt32 result);
    UInt32 GetSendCallbackEntry(PlayMediaCallbackEntry** entry);
    UInt32 GetFreeCallbackEntry(PlayMediaCallbackEntry** entry);
    void PutFreeCallbackEntry(PlayMediaCallbackEntry* entry);
    void PutSendCallbackEntry(PlayMediaCallbackEntry* entry);
    void NotifySequenceCallback(UInt32 id, void* data, UInt32 size, UInt32 result);
    // Delivers the queued callbacks in queue order; the subclasses call it at the end of
    // ProcessEvent.
    void DeliverCallbacks();
    bool IsCallbackPending() const { return m_callbackPendingFlag; }
    void ClearCallbackPending() { m_callbackPendingFlag = false; }
    UInt32 GetFreeCallbackCount() const { return freeCallbackQue.GetCount(); }
    // How many callbacks one event may queue (at most kCallbackEntryNum).
    void SetCallbackEntryLimit(UInt32 limit) { m_callbackEntryLimit = limit < kCallbackEntryNum ? limit : kCallbackEntryNum; }

    // ---- traces and utilities -------------------------------------------------------------
    static void PrintEntryId(UInt32 category, UInt32 groupId, UInt32 contentId);
    static void CopyData(void* destination, const void* source, UInt32 length);
    static void FillData(void* buffer, UInt8 value, UInt32 length);
    static const char* GetSpeedName(UInt32 id);  // 10 characters; ".unknown" otherwise

    void PrintMemoryInfo();
    void PrintCallbackQueueInfo();
    void PrintFilterInfo();
    void PrintControlInfo();

    // ---- the movie sequences' parameters, handed in by the movie player's entries -------
    virtual void SetEnterPbStandbyParam(UInt32 parameter24, void* effect);
    virtual void SetPbStartParamByPath(UInt32 first, void* path, UInt32 last);
    virtual void SetPbStartParam(void* p1, void* p2, void* p3, void* p4, UInt32 w1, UInt32 w2, UInt8 b1, UInt8 b2,
                                 UInt8 b3, void* p5, void* p6, void* p7);
    virtual void SetChangePbSpeedParam(UInt32 speed);
    virtual void SetResumePbStartParam(UInt32 word, void* p1, void* p2, UInt8 b1, UInt8 b2, UInt8 b3);
    virtual void SetChangePbPositionParamByPath(UInt32 first, void* path, UInt32 last);
    virtual void SetChangePbPositionParam(void* p1, void* p2, void* p3, void* p4, UInt32 word);
    virtual UInt32 GetResumeInfo(void* buffer);
    virtual UInt32 GetCopyInhibitInfo();
    virtual UInt32 GetEditInfo(UInt8* flags);
    virtual UInt32 PrintPlayerState();

    // The areas a sequence uses, by name.
    enum Area : UInt32 {
        kVideoES,
        kAudioES,
        kSpuES,
        kDecVideoPI,
        kDecAudioPI,
        kDecVideoInfo,
        kDecAudioInfo,
        kDecVideoCtrlInfo,
        kDmxDMALinkListArea,
        kMdecHostStatusArea,
        kMdecDecoderStatusArea,
        kSdecHostStatusArea,
        kSdecDecoderStatusArea,
        kAdecHostStatusArea,
        kAdecDecoderStatusArea,
        kStreamBuffer,
        kStillStreamBuffer,
        kMvSearch,
        kEffectPi,
        kEffectHost2mdec,
        kEffectMdec2host,
        kDcfThmStream,
        kUnnamedArea,
        kAreaNum
    };
    const MemAreaInfo& GetArea(Area area) const { return m_area[area]; }
    bool IsMemorySet() const { return m_setMemoryFlag; }

protected:
    void InitCallbackQueue();

    UInt32 m_state = 0;
    UInt32 m_stateSub = 0;
    UInt32 m_eventId = 0;
    UInt32 m_errCode = 0;
    void* mp_eventData = nullptr;
    UInt32 m_indicateErrorCode = 0;
    UInt32 m_cmdId = 0;
    UInt32 m_mediaType = MEDIA_UNKNOWN;
    volatile UInt32 m_cancelFlag = CANCEL_OFF;
    MMgr* mp_mmgr = nullptr;
    void* mp_dcf = nullptr;
    void* mp_dfs = nullptr;
    void* mp_driveMonitor = nullptr;
    void* mp_hdAvcIfo = nullptr;  // the medium's AVCHD database (an AVCHD medium only)
    void* mp_owner;
    PlayFilterCallback mp_filterCallback;
    PlaySequenceCallback mp_sequenceCallback = nullptr;
    void* mp_sequenceCallbackUser = nullptr;
    bool callbackFromReaderOkFlag = false;
    bool callbackFromDemuxOkFlag = false;
    bool callbackFromDecoderOkFlag = false;
    char m_path[256];
    MemAreaInfo m_area[kAreaNum];
    bool m_setMemoryFlag = false;
    UInt8 m_enterParam[3] = {0, 0, 0};

private:
    LinkList freeCallbackQue;
    LinkList sendCallbackQue;
    PlayMediaCallbackEntry m_callbackEntry[kCallbackEntryNum];
    bool m_callbackPendingFlag = false;
    UInt32 m_callbackEntryLimit = kCallbackEntryNum;
};
