// CS_FlashAcsr: the flash-info accessor of one medium. Before a media operation changes
// the medium it appends a mark saying what starts to a journal on the internal flash
// (one journal per backup type: 0 internal medium, 1 and 2 the card slots, sector files
// 128-130), and closes it with an idle or unmount base mark when the operation ends, so
// that an operation cut by a power loss is found and salvaged at the next start. It also
// keeps caches of medium information that the base marks carry across a restart.
//
// Every public operation runs under the accessor's one mutex (ReadWriteLock: readers and
// writers take the same, non-recursive mutex); a public operation never calls another.
#pragma once

#include <cstddef>
#include <cstdint>

#include "flashbackup/flashinfo/cs_flash_data_acsr.h"
#include "flashbackup/flashinfo/cs_flash_journal.h"
#include "flashbackup/flashinfo/cs_flash_mark.h"
#include "flashbackup/flashinfo/cs_result.h"
#include "platform/sys/sys.h"

// One row of the salvage lists: which mark was found, for which content and for which recording
// process. GetSalvageInfoList and GetFirstSalvageInfoList fill an array of these that the caller
// owns, with maxGetListCount as its capacity and pOutputListCount as the number returned.
struct MarkTypeInfo {
    uint32_t markType;
    uint32_t contentType;
    uint32_t recProcType;
};

// An instance carries its work buffers inside itself: m_moveBuf, m_markBuf and m_pathBuf alone
// take 35840 + 1419 + 512 = 37771 bytes, and the caches come on top. It therefore does not belong
// on a small task stack.
class CS_FlashAcsr {
public:
    static constexpr uint32_t kMarkBufSize = 1419;
    // 35 * 1024 bytes, the size of m_moveBuf. A journal image put together there for a rewrite has
    // to stay within it, base record included.
    static constexpr uint32_t kMoveBufSize = 35840;
    static constexpr uint32_t kMaxOperationMarks = 755;
    // One more than kMaxOperationMarks: 755 operation marks plus the base record in front of them
    // make 756 records. Both the transaction's list and the iterator's offset list are sized with
    // it, so the two limits have to change together.
    static constexpr uint32_t kListSlots = 756;
    // Limit for one process type, as each ProcessMgr has its own array of this size. With three
    // managers at most 3 * 50 = 150 positions are tracked, well below the 755 operation marks a
    // transaction may hold.
    static constexpr uint32_t kMaxProcMarks = 50;

    // The calls the AV index accessor makes on an attached accessor (cs_flash_journal.h),
    // each the method of the same name: handed over with the accessor it is attached with.
    static const CsFlashJournalOps& JournalOps();

    // Two readers exclude each other just as two writers do, so a long read such as a dump holds
    // back every mark. The read and write names only tell the intent at the call; an upgrade from
    // read to write while holding the lock would block on itself.
    class ReadWriteLock {
    public:
        ReadWriteLock() = default;
        // Separate from the constructor because creating the mutex can fail and only a return code
        // can report that. It has to succeed before the first Lock.
        uint32_t Init();
        uint32_t ReadLock() { return Lock(); }
        uint32_t ReadUnlock() { return Unlock(); }
        uint32_t WriteLock() { return Lock(); }
        uint32_t WriteUnlock() { return Unlock(); }

    private:
        // Returns a code, so a caller has to check it before touching shared state, and must call
        // Unlock only after a Lock that succeeded.
        uint32_t Lock();
        uint32_t Unlock();
        sys::Mutex m_mutex;  // one mutex, not recursive, for readers and writers alike
        bool m_made = false;
    };

    // The current transaction in memory: the newest base record and every record after it.
    class TransactionAcsr {
    public:
        struct Entry {
            // Measured from the end, an offset grows with each later append. A last record of 40
            // bytes has offset 40; after a 24-byte record is appended, the new one lies at 24 and
            // the old one at 64. An offset is thus valid only against the stream end it was taken
            // from.
            uint32_t kind, length, offset;  // offset: distance from the stream's end to the record's first byte
        };
        // Binds the transaction to the store and loads it for one backup type. An empty stream is
        // reported through pIsEmpty and not as an error code, since a journal that has no record
        // yet is a normal case the caller handles by writing a first base mark.
        uint32_t Init(CS_FlashDataAcsr* store, uint32_t backUpType, uint8_t* pIsEmpty);
        uint32_t AddMark(uint32_t length, const uint8_t* record);
        // Replaces the stream by one base record followed by opsCount operation records. The two
        // lengths are separate because the base part and the operations part are kept apart
        // afterwards; opsLength is the sum over all operations, not the length of one.
        uint32_t Rewrite(uint32_t baseLength, uint32_t opsLength, uint32_t opsCount, const uint8_t* buffer, bool moving);
        uint32_t IsAccessible(uint8_t* flag) const;
        uint32_t GetMarkCount(uint32_t* count) const;
        uint32_t GetLatestMarkType(uint32_t* kind) const;
        uint32_t GetBaseMark(uint32_t* kind, uint32_t* length) const;
        uint32_t GetMark(uint32_t index, uint32_t* kind, uint32_t* length) const;
        uint32_t HasContentIdleMark(uint8_t* flag) const;
        uint32_t GetContentIdleMark(uint32_t* kind, uint32_t* length) const;
        uint32_t ReadBaseMark(uint32_t position, uint32_t size, uint8_t* buffer) const;
        uint32_t ReadContentIdleMark(uint32_t position, uint32_t size, uint8_t* buffer) const;
        // Unlike the reads of the base and the content idle record, this one is not const and has
        // an accessibility flag, because the bytes come from the store and the store can fail. A
        // caller has to look at both the result and the flag before using the buffer.
        uint32_t ReadMarkData(uint32_t index, uint32_t position, uint32_t size, uint8_t* pIsAccessible, uint8_t* buffer);
        uint32_t GetFileMoveInfo(uint8_t* move);
        uint32_t TotalLength() const { return m_totalLength; }

    private:
        // The data accessor, the transaction, the iterator and the outer accessor each have their
        // own layer of codes; a store code has to pass through this mapping before it leaves the
        // class, or a caller would compare it with the wrong set.
        static uint32_t ConvertResult(uint32_t code);
        bool StoreLost(uint32_t code) const;
        uint32_t RewriteRetained();

        CS_FlashDataAcsr* m_pFlashDataAcsr = nullptr;
        uint8_t m_isAccessible = 0;
        uint32_t m_markCount = 0;
        uint32_t m_baseMarkType = 0, m_baseMarkLength = 0;
        uint32_t m_totalLength = 0;
        // Sized for the longest base record there is, so any base kind fits. A new or longer base
        // kind needs csmark::kMaxBaseRecord raised first.
        uint8_t m_baseMark[csmark::kMaxBaseRecord] = {};
        Entry m_markList[kListSlots] = {};
        // Kept beside the base record and not in place of it, so that saved content information
        // can still be read when the newest base is of another kind. HasContentIdleMark tells
        // whether there is one; the kind and length of 0 here are only the starting state.
        uint32_t m_contentIdleMarkType = 0, m_contentIdleMarkLength = 0;
        uint8_t m_contentIdleMark[csmark::kContentRecIdleRecord] = {};
    };

    // The open marks of one process type: positions in the transaction's list.
    class ProcessMgr {
    public:
        uint32_t Init(uint32_t procType);
        void InitProcData();
        uint32_t AddProcData(uint8_t addFlag, uint32_t openIndex);
        void ReadyProcData();
        uint32_t GetProcCount(uint32_t* count) const;
        // Gives a position in the transaction's list, not the mark itself. Reading the mark takes
        // a second step through the transaction with that position, which is what ReadProcMark
        // joins into one call.
        uint32_t GetProcData(uint32_t procIndex, uint32_t* openIndex) const;

    private:
        // Starts as kProcNone, so a manager belongs to no process type until Init gives it one.
        uint32_t m_procType = kProcNone;
        uint32_t m_procCount = 0;
        uint32_t m_openIndex[kMaxProcMarks] = {};
        uint8_t m_isReady = 1;
    };

    // A walker over the raw records of the whole stream.
    class MarkIterator {
    public:
        uint32_t Init(CS_FlashDataAcsr* store);
        void Reset();
        // Fills the offset list, so it has to come before GetNext. The list has 756 slots, which
        // bounds what one load can cover whatever maxCount asks for.
        uint32_t Load(uint32_t maxCount, uint32_t* count);
        // Capacity is the size of the caller's buffer in bytes; kind and length come back
        // separately so that the caller can tell how much of the buffer holds the record.
        uint32_t GetNext(uint32_t* kind, uint32_t* length, uint8_t* buffer, uint32_t capacity);
        uint32_t CountMarks(uint32_t* count);

    private:
        static uint32_t ConvertResult(uint32_t code);
        CS_FlashDataAcsr* m_pFlashDataAcsr = nullptr;
        uint32_t m_offsetList[kListSlots] = {};
        uint32_t m_count = 0;
        // A plain number and not a pointer, in spite of its prefix.
        uint32_t m_pCur = 0;
    };

    CS_FlashAcsr();
    ~CS_FlashAcsr();
    // The class holds raw pointers to its lock, store, transaction, iterator and process managers.
    // A copy would share them all with the original, and both destructors would then act on the
    // same objects.
    CS_FlashAcsr(const CS_FlashAcsr&) = delete;
    CS_FlashAcsr& operator=(const CS_FlashAcsr&) = delete;

    // Has to succeed before any other operation: the constructor cannot return a code, and only
    // here does the accessor learn which journal it works on. backUpType is 0 for the internal
    // medium and 1 or 2 for a card slot.
    uint32_t Init(uint32_t backUpType);
    uint32_t HasFlashInfo(uint8_t* pHasInfo);
    uint32_t HasGRecInfo(uint8_t* pHasInfo);
    uint32_t PrintMarkInfoCount(uint32_t* pCount);
    uint32_t PrintMarkInfoList(uint32_t count, uint8_t printDetails, uint32_t* pOutCount);
    // One record printed field by field (the lock held): 0x202 when its trailer's size is
    // not recordSize, 0x2202 when the size does not fit its kind; nothing printed then.
    static uint32_t PrintMarkInfo(uint32_t recordSize, const uint8_t* record);

    // What the journal saved: the restore decision from the base record, the newest saved
    // content counters, and the registrations of the recording processes.
    uint32_t GetUnmountRestoreInfo(uint8_t* pIsInitialized, AviFileModTimeInfo* pAviFileModTimeInfo,
                                   uint32_t* pRestoreInfo, uint32_t* pRestoreType);
    uint32_t GetLastGRecInfo(uint8_t* pHasInfo, GRecInfo* pGrecInfo);
    uint32_t GetGRecInfo(uint8_t* pHasInfo, GRecInfo* pGrecInfo);
    uint32_t GetM2psContentRegisterStartMarkInfo(uint32_t recProcType, uint32_t maxPathLength, uint32_t* pPathLength,
                                                 char* pAccessPath, T_LTM* pContCreTime, T_LTM* pContModTime,
                                                 uint32_t* pDuration, uint64_t* pDurationPTS, uint8_t* pIsSeamless);
    uint32_t GetAvcHdContentRegisterStartMarkInfo(uint32_t recProcType, uint32_t* pPlayListNo,
                                                  uint32_t* pPlayListDuration, uint32_t* pMarkId, T_LTM* pContCreTime,
                                                  T_LTM* pContModTime, uint32_t* pDuration, uint64_t* pDurationPTS,
                                                  uint8_t* pIsSeamless);
    // One recording can leave several of these marks, so index picks one of them.
    // GetM2psAutoDivideContentRecordedMarkCount for the same recProcType gives how many there are
    // and has to be asked first.
    uint32_t GetM2psAutoDivideContentRecordedMarkInfo(uint32_t recProcType, uint32_t index, uint32_t maxPathLength,
                                                      uint32_t* pPathLength, char* pAccessPath, T_LTM* pContCreTime,
                                                      T_LTM* pContModTime, uint32_t* pDuration,
                                                      uint64_t* pDurationPTS, uint8_t* pIsSeamless);

    // Salvage information.
    uint32_t GetSalvageInfo(uint32_t* pSalvageInfo, uint32_t* pMarkType);
    // Shares its work with GetFirstSalvageInfoList through SalvageList, where one switch decides
    // between the whole list and the first part. The overall verdict comes back in pSalvageInfo,
    // apart from the rows.
    uint32_t GetSalvageInfoList(uint32_t maxGetListCount, uint32_t* pSalvageInfo, uint32_t* pOutputListCount,
                                MarkTypeInfo* pMarkTypeInfoList);
    uint32_t GetFirstSalvageInfoList(uint32_t maxGetListCount, uint32_t* pSalvageInfo, uint32_t* pOutputListCount,
                                     MarkTypeInfo* pMarkTypeInfoList);
    uint32_t NotifyNeedSalvage();

    // Caches.
    uint32_t UpdateGRecInfoCache(const GRecInfo* pGrecInfo);
    uint32_t GetGRecInfoCache(uint8_t* pHasInfo, GRecInfo* pGrecInfo);
    uint32_t UpdateAvcHdStateCache(uint32_t state);
    uint32_t GetAvcHdStateCache(uint8_t* pHasCache, uint32_t* pState);
    uint32_t UpdateAVIndexFileModTimeInfoCache(const AviFileModTimeInfo* pInfo);
    // Has no flag for a value that was never set, and neither have GetAVIndexFileInfo and
    // GetDifferenceDubbingInfoCache. A caller has to judge from the content itself, while the
    // getters with pHasCache or pHasLoad say so directly.
    uint32_t GetAVIndexFileModTimeInfo(AviFileModTimeInfo* pInfo);
    uint32_t UpdateDifferenceDubbingInfoCache(uint32_t slot, const DifferenceDubbingInfo* pDiffInfo);
    uint32_t GetDifferenceDubbingInfoCache(uint32_t slot, DifferenceDubbingInfo* pDiffInfo);
    uint32_t UpdateAvcHdTvSystemInfoCache(uint32_t avcHdTvSystem);
    uint32_t GetAvcHdTvSystemInfoCache(uint8_t* pHasCache, uint32_t* pAvcHdTvSystem);
    uint32_t UpdateM2psTvSystemInfoCache(uint32_t m2psTvSystem);
    uint32_t GetM2psTvSystemInfoCache(uint8_t* pHasCache, uint32_t* pM2psTvSystem);
    uint32_t UpdateAvcHdLastTCUBInfoCache(const LastTCUBInfo* pLastTCUBInfo);
    uint32_t GetAvcHdLastTCUBInfoCache(uint8_t* pHasCache, LastTCUBInfo* pLastTCUBInfo);
    uint32_t UpdateM2psLastTCUBInfoCache(const LastTCUBInfo* pLastTCUBInfo);
    uint32_t GetM2psLastTCUBInfoCache(uint8_t* pHasCache, LastTCUBInfo* pLastTCUBInfo);
    uint32_t UpdateAVIndexFileIdCache(const uint8_t* aviFileId);
    uint32_t GetAVIndexFileIdCache(uint8_t* pHasCache, uint8_t* aviFileId);
    uint32_t UpdateAVIndexFileBaseInfoModTimeInfoCache(const AviFileBaseInfoModTimeInfo* pAviFileBaseInfoModTimeInfo);
    uint32_t GetAVIndexFileBaseInfoModTimeInfoCache(uint8_t* pHasCache,
                                                    AviFileBaseInfoModTimeInfo* pAviFileBaseInfoModTimeInfo);
    uint32_t UpdateAvcHdLoadInfoCache(uint32_t avcHdLoadState);
    uint32_t GetAvcHdLoadInfoCache(uint8_t* pHasLoad, uint32_t* pAvcHdLoadState);
    uint32_t UpdateM2psLoadInfoCache(uint32_t m2psLoadState);
    uint32_t GetM2psLoadInfoCache(uint8_t* pHasLoad, uint32_t* pM2psLoadState);
    uint32_t UpdateStillLoadInfoCache(uint32_t stillLoadState);
    uint32_t GetStillLoadInfoCache(uint8_t* pHasLoad, uint32_t* pStillLoadState);
    uint32_t UpdateMp4Mpeg4LoadInfoCache(uint32_t mp4Mpeg4LoadState);
    uint32_t GetMp4Mpeg4LoadInfoCache(uint8_t* pHasLoad, uint32_t* pMp4Mpeg4LoadState);
    uint32_t UpdateMp4AvcLoadInfoCache(uint32_t mp4AvcLoadState);
    uint32_t GetMp4AvcLoadInfoCache(uint8_t* pHasLoad, uint32_t* pMp4AvcLoadState);
    uint32_t UpdateLmodeLoadInfoCache(uint32_t lmodeLoadState);
    uint32_t GetLmodeLoadInfoCache(uint8_t* pHasLoad, uint32_t* pLmodeLoadState);
    uint32_t UpdateAVIndexFileInfoCache(const AviFileInfo* pAviFileInfo);
    uint32_t GetAVIndexFileInfo(AviFileInfo* pAviFileInfo);
    uint32_t ClearDifferenceDubbingInfoCache(uint32_t slot, uint32_t type);
    uint32_t IsUpdatingAVIndexFile(uint8_t* pIsUpdating);
    uint32_t GetBackupStartMarkInfo(uint8_t* pRecFlag, uint32_t* pContType, uint32_t* pRecProcType);
    // Answers separately for the two files where IsUpdatingAVIndexFile gives a single flag. The
    // difference matters for salvage: a file that was not being written when the power went can
    // serve to restore the other one.
    uint32_t GetAVIndexFileUpdateInfo(uint8_t* pIsUpdatingOrg, uint8_t* pIsUpdatingBck);

    // Base marks.
    uint32_t MarkUnmount();
    uint32_t MarkUpdateFailure();
    uint32_t MarkClearFlashInfo();
    uint32_t MarkFlashMountInfoUpdate();
    uint32_t MarkInconsistencyRepairEnd();
    uint32_t MarkDifferenceDubbingInfoUpdate();

    // Recording marks.
    uint32_t MarkAvcHdContentRecStart(uint32_t recProcType, uint32_t tvSystem, uint32_t definitionInfo, uint32_t quality,
                                      uint32_t audioType, uint32_t audioChannel, uint32_t aspectInfo,
                                      uint32_t interlaceType, uint32_t frameRate, uint8_t xvyccEnable);
    uint32_t MarkM2psContentRecStart(uint32_t recProcType, uint32_t tvSystem, uint32_t definitionInfo, uint32_t quality,
                                     uint32_t audioType, uint32_t audioChannel, uint32_t aspectInfo,
                                     uint32_t interlaceType, uint32_t frameRate, uint8_t xvyccEnable);
    // Takes no recProcType, and neither do the other Dcf recording calls for register, backup, end
    // and cancel. AVCHD and M2PS recordings name their process because several can be open at
    // once.
    uint32_t MarkDcfContentRecStart(uint32_t width, uint32_t height, const T_LTM* pContCreTime,
                                    const T_LTM* pContModTime);
    uint32_t MarkM2psAutoDivideContentRecorded(uint32_t recProcType, const char* pAccessPath, const T_LTM* pContCreTime,
                                               const T_LTM* pContModTime, uint32_t duration, uint64_t durationPTS,
                                               uint8_t isSeamless, const TCUBInfo* pTCUBInfo);
    uint32_t TryMarkM2psAutoDivideContentRecorded(uint32_t recProcType, const char* pAccessPath,
                                                  const T_LTM* pContCreTime, const T_LTM* pContModTime,
                                                  uint32_t duration, uint64_t durationPTS, uint8_t isSeamless,
                                                  const TCUBInfo* pTCUBInfo);
    uint32_t MarkM2psContentRegisterStart(uint32_t recProcType, const char* pAccessPath, const T_LTM* pContCreTime,
                                          const T_LTM* pContModTime, uint32_t duration, uint64_t durationPTS,
                                          uint8_t isSeamless, const TCUBInfo* pTCUBInfo);
    uint32_t MarkAvcHdContentRegisterStart(uint32_t recProcType, uint32_t playListNo, uint32_t playListDuration,
                                           uint32_t markId, const T_LTM* pContCreTime, const T_LTM* pContModTime,
                                           uint32_t duration, uint64_t durationPTS, uint8_t isSeamless,
                                           const TCUBInfo* pTCUBInfo);
    uint32_t MarkDcfContentRegisterStart(const char* pAccessPath);

    // Edit marks.
    uint32_t MarkAvcHdContentDeleteStart(EntryId entryId);
    uint32_t MarkDcfContentDeleteStart(uint32_t count, const EntryId* pEntryIdList);
    uint32_t MarkM2psContentDeleteStart(uint32_t count, const EntryId* pEntryIdList);
    uint32_t MarkDcfContentRegReleaseStart();
    uint32_t MarkAVIndexFileFormatStart();
    uint32_t MarkM2psAutoDivideContentDeleteStart(EntryId entryId);
    uint32_t MarkAvcHdContentDivideStart(EntryId entryId);
    uint32_t MarkM2psContentDivideStart(EntryId entryId);
    uint32_t MarkM2psAutoDivideContentDivideStart(EntryId entryId, uint32_t index);
    uint32_t MarkAvcHdContentTCUBInfoRegStart(EntryId entryId);
    uint32_t MarkM2psContentTCUBInfoRegStart(EntryId entryId);
    uint32_t MarkAvcHdContentMarkingDataInsertStart(EntryId entryId);
    uint32_t MarkM2psContentMarkingDataInsertStart(EntryId entryId);
    uint32_t MarkAvcHdPlContentRegisterStart(uint32_t count, const EntryId* pEntryIdList);
    uint32_t MarkM2psPlContentRegisterStart(uint32_t count, const EntryId* pEntryIdList);
    uint32_t MarkAvcHdPlContentRegisterAllStart();
    uint32_t MarkM2psPlContentRegisterAllStart();
    // The folder comes as a bare uint32_t and not as an EntryId, so it makes a record with a
    // single word of payload, unlike the list marks around it.
    uint32_t MarkAvcHdPlContentRegisterDateStart(uint32_t folderEntryId);
    uint32_t MarkM2psPlContentRegisterDateStart(uint32_t folderEntryId);
    uint32_t MarkAvcHdPlContentRegReleaseStart(uint32_t count, const EntryId* pEntryIdList);
    uint32_t MarkM2psPlContentRegReleaseStart(uint32_t count, const EntryId* pEntryIdList);
    uint32_t MarkAvcHdPlContentRegReleaseAllStart();
    uint32_t MarkM2psPlContentRegReleaseAllStart();
    // Carries one more id than the other list marks, the destination, next to the count entries of
    // the list. pEntryIdList has to hold count entries.
    uint32_t MarkAvcHdPlContentRegMoveStart(uint32_t count, const EntryId* pEntryIdList, EntryId destEntryId);
    uint32_t MarkM2psPlContentRegMoveStart(uint32_t count, const EntryId* pEntryIdList, EntryId destEntryId);
    uint32_t MarkHighlightPlaylistRegisterStart(uint32_t folderEntryId);
    uint32_t MarkHighlightPlaylistDeleteStart();
    uint32_t MarkAVIndexFileContentRegStart();
    uint32_t MarkDubbingStart(uint32_t type, uint32_t mode);
    // Divisions registered in the index file: both parts, the offset, and per part its
    // division result and 64-byte dubbing start point (pDubbingStartPoint: 128 bytes).
    uint32_t MarkAvcHdContentRegDivideStart(uint32_t firstPlayListNo, uint32_t firstPlayListDuration,
                                            uint32_t firstMarkId, const T_LTM* pFirstContCreTime,
                                            uint32_t firstDuration, uint32_t secondPlayListNo,
                                            uint32_t secondPlayListDuration, uint32_t secondMarkId,
                                            const T_LTM* pSecondContCreTime, uint32_t secondDuration,
                                            uint64_t offsetDuration, uint8_t isSeamless,
                                            const uint32_t* mprDivideResultInfo, const uint8_t* pDubbingStartPoint);
    uint32_t MarkM2psContentRegDivideStart(const char* pFirstAccessPath, const T_LTM* pFirstContCreTime,
                                           uint32_t firstDuration, const char* pSecondAccessPath,
                                           const T_LTM* pSecondContCreTime, uint32_t secondDuration,
                                           uint64_t offsetDuration, uint8_t isSeamless,
                                           const uint32_t* mprDivideResultInfo, const uint8_t* pDubbingStartPoint);
    uint32_t MarkM2psAutoDivideContentRegDivideStart(const char* pFirstAccessPath, const T_LTM* pFirstContCreTime,
                                                     uint32_t firstDuration, const char* pSecondAccessPath,
                                                     const T_LTM* pSecondContCreTime, uint32_t secondDuration,
                                                     uint64_t offsetDuration, uint8_t isSeamless,
                                                     const uint32_t* mprDivideResultInfo,
                                                     const uint8_t* pDubbingStartPoint);
    // The arrays have no length parameter, so the caller has to provide full room: two words for
    // mprDivideResultInfo, one for each part, and 2 * 64 = 128 bytes for pDubbingStartPoint.
    uint32_t GetAvcHdContentRegDivideStartMarkInfo(uint32_t* pFirstPlayListNo, uint32_t* pFirstPlayListDuration,
                                                   uint32_t* pFirstMarkId, T_LTM* pFirstContCreTime,
                                                   uint32_t* pFirstDuration, uint32_t* pSecondPlayListNo,
                                                   uint32_t* pSecondPlayListDuration, uint32_t* pSecondMarkId,
                                                   T_LTM* pSecondContCreTime, uint32_t* pSecondDuration,
                                                   uint64_t* pOffsetDuration, uint8_t* pIsSeamless,
                                                   uint32_t* mprDivideResultInfo, uint8_t* pDubbingStartPoint);
    // Each path has its own limit and its own returned length, as the two parts of a division can
    // have paths of different length.
    uint32_t GetM2psContentRegDivideStartMarkInfo(uint32_t firstMaxPathLength, uint32_t secondMaxPathLength,
                                                  uint32_t* pFirstPathLength, char* pFirstAccessPath,
                                                  T_LTM* pFirstContCreTime, uint32_t* pFirstDuration,
                                                  uint32_t* pSecondPathLength, char* pSecondAccessPath,
                                                  T_LTM* pSecondContCreTime, uint32_t* pSecondDuration,
                                                  uint64_t* pOffsetDuration, uint8_t* pIsSeamless,
                                                  uint32_t* mprDivideResultInfo, uint8_t* pDubbingStartPoint);
    uint32_t GetM2psAutoDivideContentRegDivideStartMarkInfo(
        uint32_t firstMaxPathLength, uint32_t secondMaxPathLength, uint32_t* pFirstPathLength, char* pFirstAccessPath,
        T_LTM* pFirstContCreTime, uint32_t* pFirstDuration, uint32_t* pSecondPathLength, char* pSecondAccessPath,
        T_LTM* pSecondContCreTime, uint32_t* pSecondDuration, uint64_t* pOffsetDuration, uint8_t* pIsSeamless,
        uint32_t* mprDivideResultInfo, uint8_t* pDubbingStartPoint);

    // Operation marks of the index file's own operations: a state they do not accept is
    // refused without a wrong idle.
    uint32_t MarkDubbingBackupStart(bool lastFlag, uint32_t contType);
    uint32_t MarkDubbingContentRegisterStart(uint32_t type, uint32_t mode);
    uint32_t MarkInconsistencyRegisterStart(uint32_t type);
    uint32_t MarkInconsistencyRegRemoveStart(uint32_t type);
    uint32_t MarkAVIndexFileRescueStart(uint32_t rescueType);
    uint32_t MarkAVIndexFileRescueBackupStart();
    uint32_t MarkAVIndexFileTouchStart();
    uint32_t MarkAVIndexFileRestoreBackupStart();
    uint32_t MarkAVIndexFileAvcHdFormatStart();
    uint32_t MarkFormatStart(uint32_t formatMode);
    uint32_t MarkAvcHdContentRegReleaseStart();
    // The three values are those GetAvcHdContentRegReleaseStartMarkInfo hands back after an
    // interruption. The overload without arguments leaves no such values to read.
    uint32_t MarkAvcHdContentRegReleaseStart(uint32_t playListNo, uint32_t playListDuration, uint32_t markCount);
    uint32_t MarkM2psContentRegReleaseStart();
    uint32_t MarkM2psAutoDivideContentRegReleaseStart();
    uint32_t MarkM2psContentRegDivideReleaseStart();
    uint32_t MarkM2psAutoDivideContentRegDivideReleaseStart();
    uint32_t MarkM2psAutoDivideContentRegSimpleDivideStart(uint32_t index);
    uint32_t MarkM2psAutoDivideContentRegisterStart(uint32_t recProcType);
    uint32_t MarkAVIndexFileContentRegBackupStart();
    uint32_t MarkDubbingBackupEnd();

    // Readers of the interrupted delete (mark 0 of the transaction).
    uint32_t GetDcfContentDeleteStartMarkInfo(uint32_t maxCount, uint32_t* pCount, EntryId* pEntryIdList);
    uint32_t GetM2psContentDeleteStartMarkInfo(uint32_t maxCount, uint32_t* pCount, EntryId* pEntryIdList);
    uint32_t GetAvcHdContentDeleteStartMarkInfo(EntryId* pEntryId);
    uint32_t GetM2psAutoDivideContentDeleteStartMarkInfo(EntryId* pEntryId);
    // Readers of the other interrupted operations: the transaction's marks, then the
    // recording processes' lists.
    uint32_t GetDubbingBackupStartMarkInfo(uint8_t* pLastFlag, uint32_t* pContType);
    uint32_t GetContentDubbingIdleMarkInfo(uint32_t* pContType);
    uint32_t GetAvcHdContentDivideStartMarkInfo(EntryId* pEntryId);
    uint32_t GetM2psContentDivideStartMarkInfo(EntryId* pEntryId);
    // The index belongs to the entry: an automatically divided content has several parts, and the
    // id alone would not tell which of them was being divided.
    uint32_t GetM2psAutoDivideContentDivideStartMarkInfo(EntryId* pEntryId, uint32_t* p_index);
    uint32_t GetM2psAutoDivideContentRegSimpleDivideStartMarkInfo(uint32_t* p_index);
    uint32_t GetAvcHdContentRegReleaseStartMarkInfo(uint32_t* pPlayListNo, uint32_t* pPlayListDuration,
                                                    uint32_t* pMarkCount);
    uint32_t GetDcfContentRecStartMarkInfo(uint32_t* pWidth, uint32_t* pHeight, T_LTM* pContCreTime,
                                           T_LTM* pContModTime);
    uint32_t GetDcfContentRegisterStartMarkInfo(uint32_t maxPathLength, uint32_t* pPathLength, char* pAccessPath);
    uint32_t GetM2psContentRecStartMarkInfo(uint32_t recProcType, uint32_t* pTvSystem, uint32_t* pDefinitionInfo,
                                            uint32_t* pQuality, uint32_t* pAudioType, uint32_t* pAudioChannel,
                                            uint32_t* pAspectInfo, uint32_t* pInterlaceType, uint32_t* pFrameRate,
                                            uint8_t* pXvyccEnable);
    uint32_t GetAvcHdContentRecStartMarkInfo(uint32_t recProcType, uint32_t* pTvSystem, uint32_t* pDefinitionInfo,
                                             uint32_t* pQuality, uint32_t* pAudioType, uint32_t* pAudioChannel,
                                             uint32_t* pAspectInfo, uint32_t* pInterlaceType, uint32_t* pFrameRate,
                                             uint8_t* pXvyccEnable);
    // Gives the number of marks that the index of GetM2psAutoDivideContentRecordedMarkInfo can
    // select from for the same process.
    uint32_t GetM2psAutoDivideContentRecordedMarkCount(uint32_t recProcType, uint32_t* pCount);

    // Backup, end and cancel marks.
    uint32_t MarkBackupStart();
    uint32_t MarkDcfContentRecBackupStart();
    uint32_t MarkAvcHdContentRecBackupStart(uint32_t recProcType);
    uint32_t MarkM2psContentRecBackupStart(uint32_t recProcType);
    uint32_t MarkInconsistencyRepairBackupStart();
    uint32_t MarkBackupEnd();
    uint32_t MarkFormatEnd();
    uint32_t MarkDcfContentRecBackupEnd();
    uint32_t MarkAvcHdContentRecBackupEnd(uint32_t recProcType);
    uint32_t MarkM2psContentRecBackupEnd(uint32_t recProcType);
    uint32_t MarkAVIndexFileFormatBackupStart();
    uint32_t MarkAVIndexFileRescueEnd();
    uint32_t MarkAVIndexFileRestoreEnd();
    uint32_t MarkAVIndexFileContentRegBackupEnd();
    // A cancel closes an operation that was marked but not carried through. Without it the start
    // mark would stay open, and the next start would treat the operation as cut off by a power
    // loss.
    uint32_t MarkCancel();
    uint32_t MarkCancelDubbing();
    uint32_t MarkCancelDcfContentRecStart();
    uint32_t MarkCancelAvcHdContentRecStart(uint32_t recProcType);
    uint32_t MarkCancelM2psContentRecStart(uint32_t recProcType);

    // For the console and tests.
    // The number of open marks of a process type, and the kind of its entry procIndex
    // (0xFFFF: the newest; MARK_CONTENT_REC_IDLE when it has none).
    uint32_t GetProcCount(uint32_t procType, uint32_t* pCount);
    // The value 0xFFFF cannot collide with a real index, since a process type has at most 50
    // entries.
    uint32_t GetProcLastMark(uint32_t procType, uint32_t procIndex, uint32_t* pMarkType);
    // This and the two getters below return a member without taking the lock, so they suit a
    // moment when no other task is running an operation. Work done through the returned store also
    // bypasses the lock.
    CS_FlashDataAcsr* DataAcsr() { return m_pFlashDataAcsr; }
    uint32_t BackUpType() const { return m_backUpType; }
    uint32_t CurMarkType() const { return m_curMarkType; }
    // The journal's records, oldest first, read whole (up to 756), for checks and dumps.
    uint32_t ReadAllMarks(uint32_t maxCount, void (*each)(void* context, uint32_t kind, uint32_t length,
                                                          const uint8_t* record),
                          void* context);

    // The current transaction's records, base first, read whole.
    uint32_t ReadTransaction(void (*each)(void* context, uint32_t kind, uint32_t length, const uint8_t* record),
                             void* context);

    static void PrintError(uint32_t code);
    static uint32_t ConvertResult(uint32_t code);

    // The s_DEFAULT values are what a getter hands out when its flag is clear, so the output is
    // defined even if the caller ignores the flag.
    static const T_LTM s_DEFAULT_T_LTM;
    static const GRecInfo s_DEFAULT_GREC_INFO;
    static const LastTCUBInfo s_DEFAULT_LAST_TCUB_INFO;
    static const AviFileBaseInfoModTimeInfo s_DEFAULT_AVI_FILE_BASE_INFO_MOD_TIME;

private:
    // Journal operations (lock held).
    uint32_t AppendMark(uint32_t length, const uint8_t* record);
    // Gets a length but no record, so the bytes have to stand complete in the accessor's own
    // buffer before the call. AppendOperation and WriteIdleOnly work the same way; nothing that
    // uses that buffer may come between building and writing.
    uint32_t WriteBaseMark(uint32_t length);
    uint32_t RewriteMarks(uint32_t baseLength, uint32_t opsLength, uint32_t opsCount, const uint8_t* buffer, bool moving);
    uint32_t CopyBaseMark(uint8_t* to, uint32_t* kind, uint32_t* length);
    // Carries the marks named by their list positions over into the new journal behind a base of
    // baseLength bytes. The positions refer to the old list, so they have to be read before the
    // journal is replaced.
    uint32_t MoveJournal(uint32_t baseLength, const uint32_t* indexes, uint32_t count);
    uint32_t RewriteBaseAndRecord(uint32_t kind, uint32_t count, const EntryId* list, bool counted);
    uint32_t UpdateProcessByMark(uint32_t kind, uint32_t procType);
    // Needed before one recording is closed. A plain idle base starts a new transaction and would
    // leave the marks another recording still has open outside it, so those have to be carried
    // over instead.
    uint32_t HasOtherProcess(uint32_t procType, uint8_t* pHas);
    uint32_t ReadMark(uint32_t index, uint32_t position, uint32_t size, uint8_t* buffer);
    uint32_t ReadProcMark(uint32_t procType, uint32_t procIndex, uint32_t* pKind, uint32_t* pLength, uint8_t* buffer);
    uint32_t ProcCount(uint32_t procType, uint32_t* count);
    // Gives an empty journal its first base record. A transaction begins with a base, so without
    // one there would be nothing for later marks to follow.
    uint32_t WriteInitUnmountMark();
    // The lists of open marks exist in memory only. They are derived again by going through the
    // transaction's records in order, since the positions change when the list does.
    uint32_t RebuildProcessData();
    uint32_t LoadBackupStartInfo(uint8_t* pFound);
    uint32_t LoadMarkTimes();
    uint32_t LoadCachesFromBaseMark();
    uint32_t LoadCachesFromContentIdleMark();
    uint32_t JudgeAVIndexFileUpdating(uint8_t useOpenMarks, uint32_t kind, uint8_t* pIsUpdatingOrg,
                                      uint8_t* pIsUpdatingBck);
    // Takes no capacity for the array, so the caller has to size it for the largest number of
    // kinds that can be collected.
    uint32_t CollectJudgedKinds(uint32_t* kinds, uint32_t* count);
    void ResetInfoCaches();
    // The frame of a cache operation: `size` bytes from `src` into `dst` under the lock
    // (a flag, when given, set); a getter's value or its default when the flag is clear.
    uint32_t StoreCache(const char* name, void* dst, const void* src, size_t size, uint8_t* pFlag);
    uint32_t LoadCache(const char* name, const uint8_t* pFlag, const void* value, const void* def, size_t size,
                       uint8_t* pHas, void* out);
    // family picks the entry in m_hasLoad and m_loadState, in the order given at m_loadState. The
    // MP4 AVC state, for example, is entry 4 of 0 to 5, so the wrappers and that order have to
    // agree.
    uint32_t UpdateLoad(const char* name, uint32_t family, uint32_t state);
    uint32_t GetLoad(const char* name, uint32_t family, uint8_t* pHasLoad, uint32_t* pState);
    // Gathers the caches into the block a base record carries, and ApplyIdleBlock spreads such a
    // block over the caches again. A field added to one has to be added to the other, or its value
    // is lost at a restart.
    IdleBlock CurrentIdleBlock() const;
    void ApplyIdleBlock(const IdleBlock& b);
    uint32_t SalvageList(bool firstOnly, uint32_t maxGetListCount, uint32_t* pSalvageInfo, uint32_t* pOutputListCount,
                         MarkTypeInfo* pList);
    uint32_t OperationKindOf(uint32_t procType, uint32_t count, uint32_t newest, uint32_t* kind);

    // Base writers (lock held).
    uint32_t WriteNormalIdleMark();
    uint32_t WriteWrongIdleMark();
    uint32_t WriteContentRecIdleMark(uint32_t procType);
    // Asks beforehand whether the open marks can be carried through a rewrite, as its buffer is
    // limited. The answer comes through fits, so a result code of failure stays distinct from a
    // plain no.
    uint32_t OpenMarksFitRewrite(uint32_t procType, bool* fits);
    // lastMarkType matters for the restore kind alone, which records what had been going on; the
    // other three wrappers pass 0.
    uint32_t WriteUnmountMark(uint32_t kind, uint32_t lastMarkType);
    // The four unmount kinds.
    uint32_t WriteNormalUnmountMark() { return WriteUnmountMark(MARK_NORMAL_UNMOUNT, 0); }
    uint32_t WriteAVIndexFileRestoreUnmountMark(uint32_t lastMarkType) {
        return WriteUnmountMark(MARK_AVINDEX_FILE_RESTORE_UNMOUNT, lastMarkType);
    }
    uint32_t WriteAVIndexFileFormatUnmountMark() { return WriteUnmountMark(MARK_AVINDEX_FILE_FORMAT_UNMOUNT, 0); }
    uint32_t WriteUnconformedUnmountMark() { return WriteUnmountMark(MARK_UNCONFORMED_UNMOUNT, 0); }
    // Follows a base write with the kind just written. From that moment the transaction starts
    // anew, so state in memory taken from the old one, such as the lists of open marks, has to be
    // brought in line before the next mark.
    uint32_t AfterBaseWrite(uint32_t kind);
    uint32_t ReappendBaseMark();
    uint32_t FindBackupStartMark(uint8_t* pFound);

    // Writer helpers (lock held).
    uint32_t AppendOperation(uint32_t length, uint32_t kind, uint32_t procType);
    // Serves the AVCHD and the M2PS recording start alike; only kind tells the two apart, as their
    // payload has the same ten values from proc to xvyccEnable.
    uint32_t WriteRecStart(uint32_t kind, uint32_t proc, uint32_t tvSystem, uint32_t definitionInfo, uint32_t quality,
                           uint32_t audioType, uint32_t audioChannel, uint32_t aspectInfo, uint32_t interlaceType,
                           uint32_t frameRate, uint8_t xvyccEnable);
    // The times and the TCUB information are references, so the public callers, which receive
    // pointers, have to settle the null case before they come here.
    uint32_t BuildPathRegistration(uint32_t kind, uint32_t proc, const char* path, const T_LTM& cre, const T_LTM& mod,
                                   uint32_t duration, uint64_t durationPTS, uint8_t isSeamless, const TCUBInfo& tcub);
    uint32_t WriteIdleOnly(uint32_t length, uint32_t kind);
    // With counted set, the record also carries the number of entries, which ReadDeleteList
    // returns. A mark for exactly one entry can do without it and is read back by ReadDeleteEntry,
    // so writer and reader of a kind have to agree.
    uint32_t WriteDeleteList(uint32_t kind, uint32_t count, const EntryId* list, bool counted = true);
    // This and the next three writers differ only in payload: one entry id, a list of ids with an
    // optional destination, one word, or nothing at all. A new edit mark should take the one that
    // matches what its reader expects.
    uint32_t WriteIdleEntry(uint32_t kind, const char* name, EntryId entryId);
    uint32_t WriteIdleList(uint32_t kind, const char* name, uint32_t count, const EntryId* list, const EntryId* dest);
    uint32_t WriteIdleWord(uint32_t kind, const char* name, uint32_t word);
    uint32_t WriteIdlePlain(uint32_t kind, const char* name);
    uint32_t CompactBeforeContentReg();
    // Takes two kinds because a path division is described by two marks: the one that announced
    // the division and the registration of its two parts. ReadPathDivide expects the same pair.
    uint32_t WritePathDivide(uint32_t kind, uint32_t divideKind, const char* first, const T_LTM* firstCre,
                             uint32_t firstDuration, const char* second, const T_LTM* secondCre,
                             uint32_t secondDuration, uint64_t offsetDuration, uint8_t isSeamless,
                             const uint32_t* mpr, const uint8_t* dsp);
    uint32_t ReadPathDivide(uint32_t divideKind, uint32_t divideLength, uint32_t kind, uint32_t firstMax,
                            uint32_t secondMax, uint32_t* pFirstPathLength, char* pFirstAccessPath,
                            T_LTM* pFirstContCreTime, uint32_t* pFirstDuration, uint32_t* pSecondPathLength,
                            char* pSecondAccessPath, T_LTM* pSecondContCreTime, uint32_t* pSecondDuration,
                            uint64_t* pOffsetDuration, uint8_t* pIsSeamless, uint32_t* mpr, uint8_t* dsp);
    // The caller tests whether the current state allows the mark and passes the outcome as ok, so
    // the refusal is handled in one place for this and the next two helpers.
    uint32_t WriteEndIf(bool ok);
    uint32_t AppendIf(bool ok, uint32_t kind, uint32_t length);
    uint32_t WritePlainIf(bool ok, uint32_t kind);
    uint32_t WriteContentDubbingIdleMark();
    uint32_t CompactDubbingStep();
    uint32_t WriteBackupStart(uint32_t kind, uint32_t procType, bool enterInProcess);
    uint32_t RecBackupEnd(uint32_t procType);
    uint32_t CancelContentRec(uint32_t procType);
    uint32_t Finish(uint32_t code);
    uint32_t ReadFirstMark(uint32_t kind, uint32_t maxLength, uint32_t* length);
    uint32_t ReadDeleteList(uint32_t kind, uint32_t maxCount, uint32_t* pCount, EntryId* pEntryIdList);
    uint32_t ReadDeleteEntry(uint32_t kind, EntryId* pEntryId);
    uint32_t FindSavedGRec(uint8_t* pHasInfo, GRecInfo* pGrecInfo);
    // Gets only the record's length, so the record has to be read into the accessor's buffer
    // first. maxPathLength limits what is copied into pAccessPath, while the path's length comes
    // back separately.
    uint32_t DecodePathRegistration(uint32_t length, uint32_t maxPathLength, uint32_t* pPathLength, char* pAccessPath,
                                    T_LTM* pContCreTime, T_LTM* pContModTime, uint32_t* pDuration,
                                    uint64_t* pDurationPTS, uint8_t* pIsSeamless);
    uint32_t CheckRecStartEntry(uint32_t proc, uint32_t kind, uint32_t* pCount);
    uint32_t CheckTxMark(uint32_t index, uint32_t kind, uint32_t length);
    // Checks kind and length of both marks, so a transaction that was cut off after the first one
    // is not taken for a complete pair.
    uint32_t ReadTxPair(uint32_t firstKind, uint32_t firstLength, uint32_t kind, uint32_t length);
    uint32_t ReadDubbingBackup(uint32_t curKind, uint32_t back, uint8_t* pLastFlag, uint32_t* pContType);
    uint32_t ReadProcEntry(uint32_t procType, uint32_t index, uint32_t kind, uint32_t length);
    // The eight pointers stand in the order tvSystem, definitionInfo, quality, audioType,
    // audioChannel, aspectInfo, interlaceType, frameRate. The compiler does not check the 8 in an
    // array parameter, so each caller has to supply them all; xvyccEnable is a byte and stays
    // apart.
    uint32_t ReadRecStart(uint32_t kind, uint32_t recProcType, uint32_t* const words[8], uint8_t* pXvyccEnable);

    // Like the lock, transaction, iterator and process manager pointers, this has no initializer
    // here, so the constructor has to set it before anything can test it.
    CS_FlashDataAcsr* m_pFlashDataAcsr;
    ReadWriteLock* m_pLock;
    // Starts as SLVG_CANNOT, so no salvage is promised before the journal has been examined.
    uint32_t m_salvageInfo = SLVG_CANNOT;
    uint32_t m_curMarkType = MARK_NULL;

    uint8_t m_hasGRecInfo = 0;
    GRecInfo m_gRecInfo{};
    uint8_t m_hasAvcHdState = 0;
    // A placeholder until m_hasAvcHdState is set, like the 4 in the TV system caches and the 1 in
    // the load states. The flag, not the number, tells whether a value was stored.
    uint32_t m_avcHdState = 3;
    uint8_t m_hasAvcHdTvSystem = 0, m_hasM2psTvSystem = 0;
    uint32_t m_avcHdTvSystem = 4, m_m2psTvSystem = 4;
    uint8_t m_hasAvcHdLastTCUBInfo = 0, m_hasM2psLastTCUBInfo = 0;
    LastTCUBInfo m_avcHdLastTCUBInfo{}, m_m2psLastTCUBInfo{};
    uint8_t m_hasAviFileId = 0;
    uint8_t m_aviFileId[16] = {};
    uint8_t m_hasAviFileBaseInfoModTime = 0;
    AviFileBaseInfoModTimeInfo m_aviFileBaseInfoModTime{};
    uint8_t m_hasLoad[6] = {};
    uint32_t m_loadState[6] = {1, 1, 1, 1, 1, 1};  // AVCHD, M2PS, still, MP4 MPEG-4, MP4 AVC, L-mode
    // Two entries, so a slot passed to the difference dubbing calls can select one of only two.
    DifferenceDubbingInfo m_diffDubbingInfo[2]{};
    AviFileModTimeInfo m_aviFileModTimeInfo{};

    // Shared by the helpers that build or read a record, which is possible only because they all
    // run with the lock held. A record longer than 1419 bytes does not fit.
    uint8_t m_markBuf[kMarkBufSize] = {};
    // Two paths of up to 256 bytes, terminator included, as a division names a first and a second
    // path at once.
    char m_pathBuf[2][256] = {};
    TransactionAcsr* m_pTransactionAcsr;
    MarkIterator* m_pMarkIterator;
    // One manager for each recording process type that can have open marks; all three hold
    // positions in the same transaction list.
    ProcessMgr* m_pProcessMgr[3];
    uint32_t m_backUpType = 0;
    bool m_registered = false;
    const char* m_pLogPrefix = " ";
    // The only buffer here without an initializer, so its bytes are undefined until a rewrite
    // fills them. Only the part just written may be passed on to the store.
    uint8_t m_moveBuf[kMoveBufSize];
};
