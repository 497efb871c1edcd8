// A scriptable AV-index manager for the feature core's repair, thumbnail and media-operation
// sequences: each operation answers as its script says and sends its completion (and the
// progress before it) as the manager's events, at once, through the function the feature
// core registered. It lists the contents that still need a thumbnail and keeps the
// thumbnails registered. The default script is a repair that needs thumbnails:
// stage times 10, 30, 60; file check 1 of 1; execution 1 of 2; repair answer
// ER_NEED_THUMBNAIL with `count` contents; registrations 0; then ER_NEXT_NOT_FOUND;
// reconstruction 0.
#pragma once

#include <atomic>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "mpr/core/feature/tests/fea_mmgr_double.h"

namespace featest {

class ScriptMMgr : public CountingMMgr {
public:
    struct Registered {
        MPR::EntryId entry;
        std::vector<UInt8> bytes;
    };
    // The script.
    UInt32 times[3] = {10, 30, 60};
    UInt32 repairAnswer = MMgrGlobal::ER_NEED_THUMBNAIL;
    UInt32 reconstructionAnswer = 0;
    UInt32 beginAnswer = 0, endAnswer = 0;
    UInt32 registerAnswer = 0;
    UInt32 formatAnswer = 0, formatResult = 0;  // the call's answer, then its completion's
    UInt32 editResult = 0;                      // a delete's or protect's completion
    std::vector<MPR::EntryId> edited;
    UInt32 salvageResult = 0, salvageContentType = 2;
    UInt32 salvageEvent = 0x2400f002;  // the event the salvage answers with
    std::vector<std::pair<UInt32, UInt32>> salvageResults;  // content type, flag
    UInt32 recoveryAnswer = 0;
    std::vector<FeaMMgr::RecoveredInfo> recovered;  // what the recovery answers
    UInt32 recoveries = 0;
    bool forcedSalvageReset = false;
    std::vector<std::pair<UInt32, UInt32>> notified;  // media-side events: id, first word
    std::vector<MPR::EntryId> pending;  // the contents needing a thumbnail, in order
    // What happened.
    std::vector<Registered> registered;
    UInt32 begun = 0, repaired = 0, reconstructed = 0, repairEnded = 0, cancelled = 0;
    UInt32 lastRepairType = 0xFFFFFFFF;
    UInt8 lastUniqueId[4] = {};
    std::atomic<bool> cancelSet{false};
    std::function<void(const Registered&)> onRegister;

    // The medium's file-system client and AVCHD database, when the case gives them.
    dfs_If* dfsClient = nullptr;
    hdAvcIfo_If* hdAvcIfo = nullptr;

    explicit ScriptMMgr(UInt32 count = 0) { SetPending(count); }
    dfs_If* GetDfsClient() override { return dfsClient; }
    hdAvcIfo_If** GetHdAvcIfoRef() override { return hdAvcIfo != nullptr ? &hdAvcIfo : nullptr; }
    void SetPending(UInt32 count) {
        pending.clear();
        next = 0;
        for (UInt32 i = 0; i < count; ++i) pending.push_back({0, 1, 1 + i});
    }

    MMgrGlobal::ErrCd SetFeaCallbackFunc(MprCallbackFunc fn, UInt32 value, void* user) override {
        const MMgrGlobal::ErrCd answer = CountingMMgr::SetFeaCallbackFunc(fn, value, user);
        if (answer != 0) return answer;  // a refused route sends nothing
        m_fn = fn;
        m_value = value;
        m_user = user;
        return 0;
    }
    MMgrGlobal::ErrCd ClearFeaCallbackFunc() override {
        m_fn = nullptr;
        return Count();
    }
    MMgrGlobal::ErrCd GetMMgrSubType(UInt32* out) override {
        *out = 2;  // AVCHD
        return 0;
    }
    MMgrGlobal::ErrCd BeginRepair(UInt32 repairType, void*, UInt32) override {
        ++begun;
        lastRepairType = repairType;
        Send(0x2400f00a, {beginAnswer});
        return 0;
    }
    MMgrGlobal::ErrCd Repair(UInt32 repairType, UInt8* uniqueId) override {
        ++repaired;
        lastRepairType = repairType;
        if (uniqueId != nullptr) std::memcpy(lastUniqueId, uniqueId, sizeof lastUniqueId);
        if (cancelSet) {  // a cancel nobody cleared stops the repair before it begins
            Send(0x2400f00b, {MMgrGlobal::ER_CANCELED, 0});
            return 0;
        }
        Send(0x2400f012, {repairType, 1, 1});  // the file check, 1 of 1
        Send(0x2400f013, {repairType, 1, 2});  // the execution, 1 of 2
        Send(0x2400f00b, {repairAnswer, 0});
        return 0;
    }
    MMgrGlobal::ErrCd EndRepair(UInt32) override {
        ++repairEnded;
        Send(0x2400f00c, {endAnswer});
        return 0;
    }
    MMgrGlobal::ErrCd CancelRepair() override {
        ++cancelled;
        cancelSet = true;
        return 0;
    }
    // The cancel stays set, as a manager's does, until its flags are cleared.
    void ClearCancelFlag() override {
        cancelSet = false;
        Count();
    }
    MMgrGlobal::ErrCd GetRepairTime(UInt32, UInt32* t1, UInt32* t2, UInt32* t3) override {
        *t1 = times[0];
        *t2 = times[1];
        *t3 = times[2];
        return 0;
    }
    MMgrGlobal::ErrCd GetNeedRegisterCount(UInt32* count, UInt32) override {
        *count = static_cast<UInt32>(pending.size());
        return 0;
    }
    MMgrGlobal::ErrCd ReconstructionExec() override {
        ++reconstructed;
        Send(0x2400f003, {reconstructionAnswer});
        return 0;
    }
    MMgrGlobal::ErrCd Format(const char*, const UInt8*) override {
        if (formatAnswer != 0) return formatAnswer;
        Send(0x2400f00d, {0, 0, 50});  // half done
        Send(0x2400f001, {formatResult});
        return 0;
    }
    MMgrGlobal::ErrCd Delete(const MPR::EntryId* ids, UInt32 count, void*, UInt32) override {
        if (deferEdit) {  // read later, as a manager's command thread reads them
            deferredIds = ids;
            deferredCount = count;
            return 0;
        }
        edited.assign(ids, ids + count);
        Send(0x2400f00f, {0, 1, count});
        Send(0x2400f006, {editResult});
        return 0;
    }
    MMgrGlobal::ErrCd Protect(const MPR::EntryId* ids, UInt32 count, bool, void*, UInt32) override {
        edited.assign(ids, ids + count);
        Send(0x2400f011, {0, 1, count});
        Send(0x2400f009, {editResult});
        return 0;
    }
    MMgrGlobal::ErrCd Salvage() override {
        Send(salvageEvent, {salvageResult, salvageContentType});
        return Count();
    }
    MMgrGlobal::ErrCd SetSalvageResultInfo(UInt32 contentType, UInt32 flag) override {
        salvageResults.push_back({contentType, flag});
        return 0;
    }
    MMgrGlobal::ErrCd Recovery(bool, FeaMMgr::RecoveredInfo* list, UInt32 max, UInt32* count) override {
        ++recoveries;
        *count = 0;
        for (const auto& r : recovered) {
            if (*count < max) list[(*count)++] = r;
        }
        return recoveryAnswer;
    }
    MMgrGlobal::ErrCd SetForcedSalvageReset(bool on) override {
        forcedSalvageReset = on;
        return 0;
    }
    void NotifyMMgrIf(UInt32 eventId, const void* data, UInt32 size) override {
        UInt32 word = 0xFFFFFFFF;
        if (data != nullptr && size >= 4) std::memcpy(&word, data, 4);
        notified.push_back({eventId, word});
    }
    MMgrGlobal::ErrCd GetNextRepairContent(UInt32, MPR::EntryId* out) override {
        if (next >= pending.size()) return MMgrGlobal::ER_NEXT_NOT_FOUND;
        *out = pending[next++];
        return 0;
    }
    MMgrGlobal::ErrCd RegisterThumbnail(const MPR::EntryId& entry, const void* data, UInt32 size) override {
        const UInt8* bytes = static_cast<const UInt8*>(data);
        Registered r{entry, std::vector<UInt8>(bytes, bytes + (data != nullptr ? size : 0))};
        registered.push_back(r);
        if (onRegister) onRegister(r);
        return registerAnswer;
    }

    // The deferred delete: the entries read now, then its progress and completion.
    bool deferEdit = false;
    const MPR::EntryId* deferredIds = nullptr;
    UInt32 deferredCount = 0;
    void FinishDeferredDelete() {
        edited.assign(deferredIds, deferredIds + deferredCount);
        Send(0x2400f00f, {0, deferredCount, deferredCount});
        Send(0x2400f006, {editResult});
    }

private:
    void Send(UInt32 event, std::vector<UInt32> words) {
        if (m_fn != nullptr) m_fn(m_value, event, words.data(), static_cast<UInt32>(words.size() * 4), m_user);
    }

    size_t next = 0;
    MprCallbackFunc m_fn = nullptr;
    UInt32 m_value = 0;
    void* m_user = nullptr;
};

}  // namespace featest
