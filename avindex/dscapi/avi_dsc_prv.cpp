// avi_DscAcsr: the private DCF file beside the AV index, the still-camera view of its
// contents (DCF numbers, types, creation times, burst-shot flags, last contents, the AVCHD
// list, the event records): loaded and checked against the index's identity, rebuilt from
// the index when it is missing or another index's, and the burst-shot groups' event records
// looked up in it before the index is asked.
#include <cstring>
#include <vector>

#include "avindex/dscapi/avi_dsc_acsr.h"
#include "avindex/sdk/avi_sdk.h"
#include "flashbackup/flashinfo/cs_flash_acsr.h"

namespace {

using Api = avi_DscApi;

constexpr uint32_t kPvRecPrepare = 21118, kPvRecBuild = 21082, kPvRecLastContent = 21083, kPvRecRebuild = 21120,
                   kPvRecEvent = 21111, kPvRecEventAvi = 21112;
// The private file holds the event records of the first event folders only.
constexpr uint32_t kPvEventFolderLimit = 5000;
// The contents of the still-camera kinds (DCF, L-mode, MP4 MPEG-4, MP4 AVC) walked at a
// rebuild, a batch a call.
constexpr uint32_t kPvKinds[4] = {0, 3, 4, 5};
constexpr uint32_t kPvBatch = 32;
constexpr uint32_t kPvNameSize = 50;

uint32_t dsc_pv_type_bit(uint32_t kind, uint32_t* typeBit) {
    switch (kind) {
    case 0: *typeBit = 0x01; return 0;
    case 3: *typeBit = 0x02; return 0;
    case 4: *typeBit = 0x04; return 0;
    case 5: *typeBit = 0x08; return 0;
    case 2: *typeBit = 0x10; return 0;
    default: return INT_ERCD_INTERNAL;
    }
}

// The last-content record's caller part: the creation time, two spare bytes, the entry id.
struct DscPvLastContent {
    CS_AviDateTime created;
    uint8_t spare[2];
    uint32_t entryId[2];
};
static_assert(sizeof(DscPvLastContent) == sizeof(PrvTypeInfo::info), "the type record's descriptor");

// The next pair of contents, in DCF-number order, that share a DCF number and differ in
// type with at least one of them a movie (a still and an L-mode content may share one; two
// of a type are no pair); found false when there is none.
uint32_t dsc_find_duplicate(DcfPrvFileAcsr* prv, bool* found, uint32_t* first, uint32_t* second) {
    *found = false;
    uint32_t folders = 0;
    uint32_t r = prv->GetFolderList(0x1F, 0, 0, &folders, nullptr);
    if (r != 0 || folders == 0) return r;
    std::vector<uint32_t> folderList(folders);
    r = prv->GetFolderList(0x1F, folders, 0, &folders, folderList.data());
    for (uint32_t f = 0; f < folders && r == 0; ++f) {
        uint32_t n = 0;
        r = prv->GetFolderContentIds(folderList[f], 0x1F, 0, 0, &n, nullptr);
        if (r != 0 || n < 2) continue;
        std::vector<uint32_t> ids(n);
        std::vector<PrvDcfNumberInfo> numbers(n);
        r = prv->GetFolderContentIds(folderList[f], 0x1F, n, 0, &n, ids.data());
        if (r == 0) r = prv->GetDcfNumbersFromContentIds(n, ids.data(), numbers.data());
        for (uint32_t i = 0; i + 1 < n && r == 0; ++i) {
            for (uint32_t j = i + 1; j < n && numbers[j].dcfNumber == numbers[i].dcfNumber; ++j) {
                const uint32_t a = numbers[i].typeBit, b = numbers[j].typeBit;
                if (numbers[i].dcfNumber == 0 || a == b || (a < 0x04 && b < 0x04)) continue;
                *found = true;
                *first = ids[i];
                *second = ids[j];
                return 0;
            }
        }
    }
    return r;
}

}  // namespace

// ---- loading -----------------------------------------------------------------------------------

uint32_t avi_DscAcsr::PrepareDcfPrvFile() {
    uint32_t state = 0;
    uint32_t r = m_pDcfPrvFileAcsr->GetState(&state);
    if (r != 0) return Err(kPvRecPrepare, __LINE__, r);
    if (state == 2 || state == 3) return 0;
    if (state != 1) return Err(kPvRecPrepare, __LINE__, INT_ERCD_INTERNAL);
    PrvIdentity identity{};
    r = GetIndexIdentity(&identity);
    if (r != 0) return Err(kPvRecPrepare, __LINE__, r);
    r = m_pDcfPrvFileAcsr->Open(1, &identity);
    return r != 0 ? Err(kPvRecPrepare, __LINE__, r) : 0;
}

uint32_t avi_DscAcsr::IndexPrivateReady() {
    uint32_t word = 0;
    uint32_t r = m_pAviAcsr->ReadAVIndexFile(0, &word);
    if (r != 0) return r;
    r = PrepareDcfPrvFile();
    if (r != 0) return r;
    uint32_t state = 0;
    r = m_pDcfPrvFileAcsr->GetState(&state);
    if (r != 0) return r;
    if (state == 3) {
        RebuildDcfPrvFile();
        r = m_pDcfPrvFileAcsr->GetState(&state);
        if (r != 0) return r;
    }
    if (state == 3) return INT_ERCD_SEQUENCE;  // not matching the index, and not rebuilt
    if (state != 2) return INT_ERCD_SEQUENCE;
    TakeNextContentId();
    return 0;
}

void avi_DscAcsr::TakeNextContentId() {
    uint32_t state = 0;
    if (m_pDcfPrvFileAcsr->GetState(&state) != 0 || state != 2) return;
    uint32_t dates = 0;
    if (m_pDcfPrvFileAcsr->GetDateList(0x1F, 0, 0, 0, 0, &dates, nullptr) != 0 || dates == 0) return;
    std::vector<uint32_t> days(dates);
    if (m_pDcfPrvFileAcsr->GetDateList(0x1F, 0, 0, dates, 0, &dates, days.data()) != 0) return;
    uint32_t largest = 0;
    for (uint32_t day : days) {
        uint32_t n = 0;
        if (m_pDcfPrvFileAcsr->GetDateContentIds(day, 0x1F, 0, 0, 0, &n, nullptr) != 0 || n == 0) continue;
        std::vector<uint32_t> ids(n);
        if (m_pDcfPrvFileAcsr->GetDateContentIds(day, 0x1F, n, 0, 0, &n, ids.data()) != 0) continue;
        for (uint32_t i = 0; i < n; ++i) largest = ids[i] > largest ? ids[i] : largest;
    }
    if (largest >= m_nextContentId) m_nextContentId = largest + 1;
}

// ---- the build from the index ------------------------------------------------------------------

uint32_t avi_DscAcsr::UpdateLastContentInfo(uint32_t typeBit, const CS_AviDateTime& created,
                                            const uint32_t entryId[2]) {
    uint32_t state = 0;
    uint32_t r = m_pDcfPrvFileAcsr->GetState(&state);
    if (r != 0) return Err(kPvRecLastContent, __LINE__, r);
    if (state == 3) return 0;
    PrvTypeInfo held{};
    uint32_t count = 0;
    r = m_pDcfPrvFileAcsr->GetTypeInfoList(typeBit, 1, &count, &held);
    if (r != 0) return Err(kPvRecLastContent, __LINE__, r);
    DscPvLastContent last{};
    std::memcpy(&last, held.info, sizeof last);
    if (count != 0 && (last.entryId[0] > entryId[0] || (last.entryId[0] == entryId[0] && last.entryId[1] >= entryId[1])))
        return 0;  // the held record is the newer
    last = DscPvLastContent{created, {0, 0}, {entryId[0], entryId[1]}};
    PrvTypeInfo record{typeBit, {}};
    std::memcpy(record.info, &last, sizeof last);
    r = m_pDcfPrvFileAcsr->SetTypeInfoList(1, &record);
    return r != 0 ? Err(kPvRecLastContent, __LINE__, r) : 0;
}

uint32_t avi_DscAcsr::BuildDcfPrvFileFromAvi(const uint32_t* kinds, const uint32_t* starts, uint32_t kindCount,
                                             uint32_t limit) {
    std::vector<avi_MergeRecord> batch(kPvBatch);
    std::vector<char> names(size_t{kPvBatch} * kPvNameSize);
    for (uint32_t i = 0; i < kPvBatch; ++i) {
        batch[i].nameBufferLength = kPvNameSize;
        batch[i].nameBuffer = &names[size_t{i} * kPvNameSize];
    }
    uint32_t r = m_pAviAcsr->BeginMergedContents(kPvBatch, limit, kinds, starts, kindCount, batch.data());
    if (r != 0) return Err(kPvRecBuild, __LINE__, r);
    uint32_t failure = 0;
    for (;;) {
        uint32_t got = 0;
        r = m_pAviAcsr->GetNextMergedContents(&got);
        if (r != 0) {
            failure = Err(kPvRecBuild, __LINE__, r);
            break;
        }
        if (got == 0) break;
        for (uint32_t i = 0; i < got && i < kPvBatch && failure == 0; ++i) {
            const avi_MergeRecord& c = batch[i];
            uint32_t typeBit = 0;
            r = dsc_pv_type_bit(c.category, &typeBit);
            if (r == 0) {
                PrvContentInfo row{AviDscConv::DcfNumberFromPath(c.nameBuffer), typeBit, c.localCreationSeconds,
                                   c.content};
                r = m_pDcfPrvFileAcsr->AppendContents(1, &row);
            }
            if (r == 0) {
                CS_AviDateTime created{};
                static_assert(sizeof created == sizeof c.localCreation, "a date-time record");
                std::memcpy(&created, &c.localCreation, sizeof created);
                const uint32_t entryId[2] = {c.dateNumber, c.contentNumber};
                r = UpdateLastContentInfo(typeBit, created, entryId);
            }
            if (r != 0) failure = Err(kPvRecBuild, __LINE__, r);
        }
        if (failure != 0) break;
    }
    r = m_pAviAcsr->EndMergedContents();
    if (failure != 0) return failure;
    if (r != 0) return Err(kPvRecBuild, __LINE__, r);
    m_pDcfPrvFileAcsr->SortByDcfNumber();
    return 0;
}

uint32_t avi_DscAcsr::RebuildDcfPrvAvcHdInfo() {
    uint32_t state = 0;
    uint32_t r = m_pDcfPrvFileAcsr->GetState(&state);
    if (r != 0) return Err(kPvRecRebuild, __LINE__, r);
    if (state != 2) return 0;
    const uint32_t start[2] = {1, 1};
    uint32_t walk = 0;
    uint8_t has = 0;
    CS_AviAcsr::AvcHdContentItem item{};
    uint32_t failure = m_pAviAcsr->BeginAvcHdContentWalk(start, &walk, &has, &item);
    if (failure != 0) {
        Err(kPvRecRebuild, __LINE__, failure);
    } else if (has == 0) {
        // The mark that the medium holds no AVCHD content: an all-zero last content.
        PrvTypeInfo none{0x10, {}};
        r = m_pDcfPrvFileAcsr->SetTypeInfoList(1, &none);
        if (r != 0) failure = Err(kPvRecRebuild, __LINE__, r);
    }
    while (failure == 0 && has != 0) {
        PrvContentInfo row{0, 0x10, item.createdSeconds, item.contentId};
        r = m_pDcfPrvFileAcsr->AppendContents(1, &row);
        if (r == 0) r = m_pDcfPrvFileAcsr->AddEntry(item.dateGroupEntry, item.contentId);
        if (r == 0) {
            DscPvLastContent last{item.created, {0, 0}, {item.dateGroup, item.position}};
            PrvTypeInfo record{0x10, {}};
            std::memcpy(record.info, &last, sizeof last);
            r = m_pDcfPrvFileAcsr->SetTypeInfoList(1, &record);
        }
        if (r == 0) r = m_pAviAcsr->GetNextAvcHdContent(&walk, &has, &item);
        if (r != 0) failure = Err(kPvRecRebuild, __LINE__, r);
    }
    r = m_pAviAcsr->CheckEngineState232(&walk);
    if (r != 0) {
        Err(kPvRecRebuild, __LINE__, r);
        if (failure == 0) failure = r;
    }
    return failure;
}

// The contents that share a DCF number with a content of another type, one of the two a
// movie, lose the one with the smaller stamp, inside the flush and backup bracket of every
// index change.
uint32_t avi_DscAcsr::RemoveDuplicateDcfNumbers(bool* removed) {
    *removed = false;
    for (;;) {
        bool found = false;
        uint32_t first = 0, second = 0;
        uint32_t r = dsc_find_duplicate(m_pDcfPrvFileAcsr, &found, &first, &second);
        if (r != 0) return Err(kPvRecRebuild, __LINE__, r);
        if (!found) return 0;
        const uint32_t pair[2] = {first, second};
        uint64_t stamps[2] = {};
        r = m_pAviAcsr->GetContentStamps(pair, 2, stamps);
        if (r != 0) return Err(kPvRecRebuild, __LINE__, r);
        if (stamps[0] == stamps[1]) return Err(kPvRecRebuild, __LINE__, INT_ERCD_INTERNAL);
        const uint32_t loser = stamps[0] < stamps[1] ? first : second;
        // The removal changes the index: opened in the journal and the status file as every
        // change is (a query's rebuild finds none open, and the backup's mark follows only an
        // open registration), so that a power cut in it is seen at the next load.
        if (m_pFlashAcsr->CurMarkType() != MARK_AVINDEX_FILE_CONTENT_REG_START) {
            r = IndexUpdateBracket(kPvRecRebuild);
            if (r != 0) return Err(kPvRecRebuild, __LINE__, r);
        }
        uint32_t result = 0;
        r = m_pAviAcsr->RemoveContentList(1, &loser, &result);
        if (r == 0) r = m_pDcfPrvFileAcsr->RemoveContents(1, &loser);
        if (r != 0) return Err(kPvRecRebuild, __LINE__, r);
        *removed = true;
        // The index written and brought into its backup before the next pair.
        r = m_pAviAcsr->FlushAVIndexFile();
        if (r != 0) {
            m_pAviStatus->SetAviState(3);
            return Err(kPvRecRebuild, __LINE__, r);
        }
        r = UpdateModTimeInfo(3);
        if (r == 0) r = m_pFlashAcsr->MarkAVIndexFileContentRegBackupStart();
        if (r == 0) r = WriteStatus(3);
        if (r != 0) return Err(kPvRecRebuild, __LINE__, r);
        r = m_pAviAcsr->BackupAVIndexFile();
        if (r != 0) {
            m_pAviStatus->SetAviState(4);
            return Err(kPvRecRebuild, __LINE__, r);
        }
        r = UpdateModTimeInfo(0);
        if (r == 0) r = WriteStatus(0);
        if (r == 0) r = m_pFlashAcsr->MarkAVIndexFileContentRegBackupEnd();
        if (r != 0) return Err(kPvRecRebuild, __LINE__, r);
    }
}

uint32_t avi_DscAcsr::RebuildDcfPrvFile() {
    bool failed = false;
    // 1: emptied and stamped with the index's identity.
    PrvIdentity identity{};
    uint32_t r = GetIndexIdentity(&identity);
    if (r == 0) r = m_pDcfPrvFileAcsr->Open(0, &identity);
    const bool stamped = r == 0;
    if (!stamped) Err(kPvRecRebuild, __LINE__, r);
    // 2: the still-camera kinds' contents.
    if (stamped) {
        const uint32_t starts[8] = {1, 1, 1, 1, 1, 1, 1, 1};
        r = BuildDcfPrvFileFromAvi(kPvKinds, starts, 4, m_maxContentCount);
        if (r != 0) failed = true;
    }
    // 3, 4: one content a DCF number where a movie shares it.
    if (stamped && !failed) {
        bool removed = false;
        if (RemoveDuplicateDcfNumbers(&removed) != 0) failed = true;
    }
    // 5: the burst-shot groups' members flagged, whatever came before.
    uint32_t walkError = 0;
    CS_AviAcsr::EventContentWalk walk{};
    uint8_t has = 0;
    CS_AviAcsr::EventContentItem item{};
    r = m_pAviAcsr->BeginEventContentList(&walk, &has, &item);
    if (r != 0) walkError = Err(kPvRecRebuild, __LINE__, r);
    while (walkError == 0 && has != 0) {
        uint8_t found = 0;
        const uint8_t representative =
            item.representativeId != 0 ? (item.contentId == item.representativeId ? 1 : 0) : item.representative;
        if (stamped) r = m_pDcfPrvFileAcsr->SetBurstFlags(item.contentId, 1, representative, &found);
        if (r == 0) r = m_pAviAcsr->GetNextEventContent(&walk, &has, &item);
        if (r != 0) walkError = Err(kPvRecRebuild, __LINE__, r);
    }
    const uint32_t endError = m_pAviAcsr->EndEventContentList(&walk);
    if (walkError != 0 || endError != 0) failed = true;
    // 6: the AVCHD part.
    uint32_t avcHdError = 0;
    if (stamped && !failed) {
        avcHdError = RebuildDcfPrvAvcHdInfo();
        if (avcHdError != 0) failed = true;
    }
    // 7: a build that failed after the stamp leaves the file to be loaded (and rebuilt) again.
    uint32_t clearError = 0;
    if (stamped && failed) {
        clearError = m_pDcfPrvFileAcsr->Close();
        if (clearError != 0) Err(kPvRecRebuild, __LINE__, clearError);
    }
    if (walkError != 0) return walkError;
    if (endError != 0) return endError;
    if (avcHdError != 0) return avcHdError;
    return clearError;
}

// ---- the event records of the burst-shot groups ----------------------------------------------------

uint32_t avi_DscAcsr::GetEventRecordFromAvi(uint32_t burstShotGrpId, uint32_t slots, uint32_t* creationTime,
                                            uint32_t* entries, uint8_t* found) {
    if (slots < 3) return Err(kPvRecEventAvi, __LINE__, INT_ERCD_INTERNAL);
    uint32_t kind = 0, created = 0, flag = 0, identity = 0;
    uint32_t r = m_pAviAcsr->GetEventFolderInfo(burstShotGrpId, &kind, &created, &flag, &identity);
    if (r != 0) return Err(kPvRecEventAvi, __LINE__, r);
    // Slots in the order of the kinds 6, 8, 7.
    auto slotOf = [](uint32_t k) { return k == 6 ? 0u : k == 8 ? 1u : 2u; };
    if (kind != 6 && kind != 7 && kind != 8) return Err(kPvRecEventAvi, __LINE__, INT_ERCD_INTERNAL);
    uint32_t record[3] = {};
    record[slotOf(kind)] = burstShotGrpId;
    for (uint32_t other : {6u, 7u, 8u}) {
        if (other == kind) continue;
        r = m_pAviAcsr->GetEventSiblingFolder(other, created, identity, &record[slotOf(other)]);
        if (r != 0) return Err(kPvRecEventAvi, __LINE__, r);
    }
    *creationTime = created;
    std::memcpy(entries, record, sizeof record);
    *found = 1;
    m_eventRecordCache.creTimeLocalUI32 = created;
    std::memcpy(m_eventRecordCache.entryIndexList, record, sizeof record);
    return 0;
}

uint32_t avi_DscAcsr::GetEventRecord(uint32_t burstShotGrpId, uint32_t slots, uint32_t* creationTime,
                                     uint32_t* entries, uint8_t* found, uint8_t* fromPrivateFile) {
    *creationTime = 0;
    *found = 0;
    *fromPrivateFile = 0;
    if (slots < 3) return Err(kPvRecEvent, __LINE__, INT_ERCD_INTERNAL);
    entries[0] = entries[1] = entries[2] = 0;
    for (uint32_t cached : m_eventRecordCache.entryIndexList) {
        if (cached == 0 || cached != burstShotGrpId) continue;
        *creationTime = m_eventRecordCache.creTimeLocalUI32;
        std::memcpy(entries, m_eventRecordCache.entryIndexList, sizeof m_eventRecordCache.entryIndexList);
        *found = 1;
        return 0;
    }
    uint32_t state = 0;
    uint32_t r = m_pDcfPrvFileAcsr->GetState(&state);
    if (r != 0) return Err(kPvRecEvent, __LINE__, r);
    if (state == 2) {
        uint32_t rows = 0, eventFolders = 0;
        r = m_pDcfPrvFileAcsr->GetCategoryCounts(&rows, &eventFolders);
        if (r != 0) return Err(kPvRecEvent, __LINE__, r);
        PrvCategoryRow row{};
        r = m_pDcfPrvFileAcsr->GetCategoryRow(burstShotGrpId, found, &row);
        if (r != 0) return Err(kPvRecEvent, __LINE__, r);
        if (*found != 0) {
            *creationTime = row.key;
            std::memcpy(entries, row.member, sizeof row.member);
            *fromPrivateFile = 1;
            return 0;
        }
        if (eventFolders <= kPvEventFolderLimit) return 0;  // the private file holds them all
    }
    return GetEventRecordFromAvi(burstShotGrpId, slots, creationTime, entries, found);
}
