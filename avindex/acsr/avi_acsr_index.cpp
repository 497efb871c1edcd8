// The accessor's AV index file life cycle: the engines made and deleted (the editor, the
// repairer, the agent), the index created, formatted, read, flushed, backed up and closed
// through them, the read-only flag and the library versions; and what the life cycle keeps
// in step with the engines: the backup cache handed to a new engine, the query information
// and the file times copied into the flash information, the index files' first sizes.
#include <cstring>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_agent.h"
#include "avindex/agent/avi_handle_head.h"
#include "avindex/port/avi_dsc_mon.h"
#include "avindex/sdk/avi_sdk.h"

namespace {

// Module number for the log calls of these methods; the memory-mode object logs its own under
// module 4.
constexpr uint32_t kAcsrIndexModule = 0;
// One code serves the call log, CheckState and ReturnError alike, so in a method that checks its
// state a wrong code changes which states admit the call, not only what the log shows.
enum : uint32_t {
    kApiCreate = 3,
    kApiRead = 4,
    kApiFlush = 5,
    kApiClose = 8,
    kApiBackup = 17,
    kApiVersion = 37,
    kApiUnload = 72,
    kApiInitialSizes = 97,
    kApiNewEditor = 147,
    kApiDeleteEditor = 148,
    kApiNewRepairer = 149,
    kApiDeleteRepairer = 150,
    kApiNewAgent = 151,
    kApiDeleteAgent = 152,
    kApiReadOnly = 157,
    kApiBeginRepair = 160,
    kApiEndRepair = 161,
    kApiFormat = 216,
};
// The agent's and repairer's forms of the copies write the record's words as parameters
// when called for this code, the editor's for the index read's.
constexpr uint32_t kApiRescue = 134;

constexpr uint32_t kAcsrBlockVersion = 0x00009700;
constexpr uint32_t kAcsrSdkVersion = 0x01100201;
constexpr uint32_t kAcsrFormatVersion = 0x00010000;

// The level is read afresh at each call, so a change of the monitor level takes effect at once.
bool acsr_index_values_on() { return (AviDscMon::GetMonLevel() & AviDscMon::kLevelValues) != 0; }

// The method name in the format is fixed, so this helper and the next suit SetWritableAvi alone.
void acsr_index_value(const char* name, uintptr_t value) {
    if (acsr_index_values_on())
        AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[CS_AviAcsr][%s]:%s = 0x%lX\n", "SetWritableAvi", name,
                         static_cast<unsigned long>(value));
}
void acsr_index_note(const char* text) {
    if (acsr_index_values_on())
        AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[CS_AviAcsr][%s]:%s\n", "SetWritableAvi", text);
}

// The three file times of an engine, read through its getter into date-time records
// whatever record type the getter's declaration names (the records are the same 10 bytes).
template <typename Engine, typename Out>
uint32_t acsr_index_times(uint32_t (*getter)(Engine*, Out*, Out*, Out*), Engine* engine, avi_DateTime times[3]) {
    // Out is deduced from the getter's own declaration, and the way through void* lets one array
    // serve getters with differently named records. A getter whose record were larger than
    // avi_DateTime would write past its element, so the sizes must agree.
    return getter(engine, static_cast<Out*>(static_cast<void*>(&times[0])),
                  static_cast<Out*>(static_cast<void*>(&times[1])), static_cast<Out*>(static_cast<void*>(&times[2])));
}
// The agent's query information, into the 72-byte record.
template <typename Engine, typename Out>
uint32_t acsr_index_counts(uint32_t (*getter)(Engine*, Out*), Engine* engine, avi_QueryInfo* record) {
    // Ties the record to the 72-byte buffer that ReadAVIndexFile fills and hands to a new editor.
    static_assert(sizeof(avi_QueryInfo) == 72);
    return getter(engine, static_cast<Out*>(static_cast<void*>(record)));
}

// Engines receive 0, 1 or 2 and nothing else: 1 and 2 pass through, and another value, say 7,
// becomes 0.
uint32_t acsr_index_write_mode(uint32_t blkAccessMode) { return blkAccessMode == 1 || blkAccessMode == 2 ? blkAccessMode : 0; }

}  // namespace

// ---- the engines ---------------------------------------------------------------------------

uint32_t CS_AviAcsr::NewEditor(const void* queryInformationRecord) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrIndexModule, kApiNewEditor);
    // A second call keeps the editor already held and succeeds; the query record passed with it is
    // then ignored.
    if (m_pEditor != nullptr) return 0;
    // The memory comes first because this step points the accessor's library memory at its region.
    // It can also call back into SetWritableAvi with a cache slice; with no engine held yet that
    // call only remembers address and size, and the block further down applies them to the new
    // editor.
    uint32_t r = CS_AviMem::SetEditorMemory(this, CS_AviSetDef::GetSizeSpec()->words[1]);
    if (r != 0) return ReturnError(r, kApiNewEditor, __LINE__);
    // Must run before the engine is made, which receives m_pSetDef. Its result is not looked at:
    // after a failure the set definition keeps the sizes it had and the creation goes on.
    SetInitialFileSizes(m_prefix, static_cast<uint8_t>(m_separator));
    avi_AVIndexEditor* editor = nullptr;
    r = avi_NewAVIndexEditor(this, &m_fileState, m_pSetDef, acsr_index_write_mode(m_blkAccessMode), m_contSupport,
                             m_prefix, m_separator, static_cast<const uint32_t*>(queryInformationRecord), m_pLog,
                             &editor);
    // Library codes go through CS_AviToIntErrCd, while codes from the accessor's and the memory
    // object's methods are internal already and are passed on as they are.
    if (r != 0) return ReturnError(CS_AviToIntErrCd(r), kApiNewEditor, __LINE__);
    // A success without an object counts as an internal error, so EDITOR_MODE is not entered
    // without an editor.
    if (editor == nullptr) return ReturnError(INT_ERCD_INTERNAL, kApiNewEditor, __LINE__);
    // The member has to be set before SetWritableAvi runs, since that method finds the engine
    // through the members.
    m_pEditor = editor;
    if (m_pBkupCache != nullptr && m_bkupCacheSize != 0) {
        r = SetWritableAvi(m_pBkupCache, m_bkupCacheSize);
        if (r != 0) {
            // The result of this deletion is dropped so that the caller sees why the cache was
            // refused. The main state needs no undoing, as the mode is set only after this block.
            avi_DeleteAVIndexEditor(this, &editor);
            m_pEditor = nullptr;
            return r;
        }
    }
    // Set last, so that no failed creation leaves the accessor in EDITOR_MODE.
    m_mainState.SetState(CS_AviMainState::EDITOR_MODE);
    return 0;
}

// Having no editor is a success. Otherwise the pointer and the mode are cleared even when the
// library reports a failure, so the same engine is never deleted twice; the error is returned
// afterwards.
uint32_t CS_AviAcsr::DeleteEditor() {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrIndexModule, kApiDeleteEditor);
    if (m_pEditor == nullptr) return 0;
    // The library call takes the address of a typed pointer, so it works on this local copy and
    // the member has to be cleared by hand.
    avi_AVIndexEditor* editor = static_cast<avi_AVIndexEditor*>(m_pEditor);
    uint32_t r = avi_DeleteAVIndexEditor(this, &editor);
    m_pEditor = nullptr;
    m_mainState.SetState(CS_AviMainState::IDLE);
    return r != 0 ? ReturnError(CS_AviToIntErrCd(r), kApiDeleteEditor, __LINE__) : 0;
}

// A new repairer's memory, object and backup cache (the steps after the switch away).
uint32_t CS_AviAcsr::MakeRepairer(bool forRescue, uint32_t repairType) {
    // The repairer is sized from the check specification, not from the one the editor and the
    // agent use; SetWritableAvi makes the same choice for its cache figures.
    uint32_t r = CS_AviMem::SetRepairerMemory(this, CS_AviSetDef::GetSizeSpecForCheck()->words[1]);
    if (r != 0) return ReturnError(r, kApiNewRepairer, __LINE__);
    SetInitialFileSizes(m_prefix, static_cast<uint8_t>(m_separator));
    avi_AVIndexRepairer* repairer = nullptr;
    const uint32_t mode = acsr_index_write_mode(m_blkAccessMode);
    // The two forms differ in the library call and in repairType, which the plain form does not
    // use; NewRepairer therefore passes 0.
    r = forRescue ? avi_NewAVIndexRepairerForRescue(this, &m_fileState, m_pSetDef, mode, m_contSupport, m_prefix,
                                                    m_separator, m_pLog, repairType, &repairer)
                  : avi_NewAVIndexRepairer(this, &m_fileState, m_pSetDef, mode, m_contSupport, m_prefix, m_separator,
                                           m_pLog, &repairer);
    if (r != 0) return ReturnError(CS_AviToIntErrCd(r), kApiNewRepairer, __LINE__);
    if (repairer == nullptr) return ReturnError(INT_ERCD_INTERNAL, kApiNewRepairer, __LINE__);
    // Same order as in NewEditor: the pointer first, then the cache that is attached through it,
    // then the mode.
    m_pRepairer = repairer;
    if (m_pBkupCache != nullptr && m_bkupCacheSize != 0) {
        r = SetWritableAvi(m_pBkupCache, m_bkupCacheSize);
        if (r != 0) {
            // Undoes the creation and keeps the cache's error as the result.
            avi_DeleteAVIndexRepairer(this, &repairer);
            m_pRepairer = nullptr;
            return r;
        }
    }
    m_mainState.SetState(CS_AviMainState::REPAIRER_MODE);
    return 0;
}

// The editor given up for a repairer.
uint32_t CS_AviAcsr::LeaveEditorForRepairer() {
    // Does what DeleteEditor does, but without an API log entry of its own and with errors filed
    // under the new repairer's code. Without an editor there is nothing to leave.
    if (m_pEditor == nullptr) return 0;
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelResult) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 0, "EDITOR_MODE -> REPAIRER_MODE\n");
    avi_AVIndexEditor* editor = static_cast<avi_AVIndexEditor*>(m_pEditor);
    uint32_t r = avi_DeleteAVIndexEditor(this, &editor);
    m_pEditor = nullptr;
    m_mainState.SetState(CS_AviMainState::IDLE);
    return r != 0 ? ReturnError(CS_AviToIntErrCd(r), kApiNewRepairer, __LINE__) : 0;
}

// A zero replaceFlag keeps a repairer that already exists, a nonzero one deletes it and makes
// another. An editor is given up first in both cases, because the two modes exclude each other.
uint32_t CS_AviAcsr::NewRepairer(uint8_t replaceFlag) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrIndexModule, kApiNewRepairer);
    uint32_t r = LeaveEditorForRepairer();
    if (r != 0) return r;
    if (replaceFlag != 0) {
        if (m_pRepairer != nullptr) {
            avi_AVIndexRepairer* repairer = static_cast<avi_AVIndexRepairer*>(m_pRepairer);
            r = avi_DeleteAVIndexRepairer(this, &repairer);
            m_pRepairer = nullptr;
            m_mainState.SetState(CS_AviMainState::IDLE);
            // A failed deletion ends the call here, with no repairer held and the state IDLE; no
            // new one is tried.
            if (r != 0) return ReturnError(CS_AviToIntErrCd(r), kApiNewRepairer, __LINE__);
        }
    } else if (m_pRepairer != nullptr) {
        return 0;
    }
    return MakeRepairer(false, 0);
}

// Does not look at m_pRepairer as NewRepairer does: MakeRepairer overwrites the pointer, so a
// caller must hold no repairer when it comes here.
uint32_t CS_AviAcsr::NewRepairerForRescue(uint32_t repairType) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrIndexModule, kApiNewRepairer);
    uint32_t r = LeaveEditorForRepairer();
    if (r != 0) return r;
    return MakeRepairer(true, repairType);
}

// Clears the pointer and goes to IDLE before the library's result is judged, as DeleteEditor does.
uint32_t CS_AviAcsr::DeleteRepairer() {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrIndexModule, kApiDeleteRepairer);
    if (m_pRepairer == nullptr) return 0;
    avi_AVIndexRepairer* repairer = static_cast<avi_AVIndexRepairer*>(m_pRepairer);
    uint32_t r = avi_DeleteAVIndexRepairer(this, &repairer);
    m_pRepairer = nullptr;
    m_mainState.SetState(CS_AviMainState::IDLE);
    return r != 0 ? ReturnError(CS_AviToIntErrCd(r), kApiDeleteRepairer, __LINE__) : 0;
}

// The agent is a short-lived engine: RunAgentCreation and CloseAVIndexFile make one, use it and
// delete it within the same call. An agent already held is not looked for, so each NewAgent needs
// its DeleteAgent before the next.
uint32_t CS_AviAcsr::NewAgent() {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrIndexModule, kApiNewAgent);
    uint32_t r = CS_AviMem::SetAgentMemory(this, CS_AviSetDef::GetSizeSpec()->words[1]);
    if (r != 0) return ReturnError(r, kApiNewAgent, __LINE__);
    SetInitialFileSizes(m_prefix, static_cast<uint8_t>(m_separator));
    avi_AVIndexAgent* agent = nullptr;
    r = avi_NewAVIndexAgent(this, &m_fileState, m_pSetDef, acsr_index_write_mode(m_blkAccessMode), m_contSupport,
                            m_prefix, m_separator, m_pLog, &agent);
    if (r != 0) return ReturnError(CS_AviToIntErrCd(r), kApiNewAgent, __LINE__);
    if (agent == nullptr) return ReturnError(INT_ERCD_INTERNAL, kApiNewAgent, __LINE__);
    // Stored before the cache is attached, since SetWritableAvi looks the agent up through this
    // member.
    m_pAgent = agent;
    if (m_pBkupCache != nullptr && m_bkupCacheSize != 0) {
        r = SetWritableAvi(m_pBkupCache, m_bkupCacheSize);
        if (r != 0) {
            avi_DeleteAVIndexAgent(this, &agent);
            m_pAgent = nullptr;
            return r;
        }
    }
    m_mainState.SetState(CS_AviMainState::AGENT_MODE);
    return 0;
}

// Ends in IDLE whatever the mode was before NewAgent; an earlier mode is not restored.
uint32_t CS_AviAcsr::DeleteAgent() {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrIndexModule, kApiDeleteAgent);
    if (m_pAgent == nullptr) return 0;
    avi_AVIndexAgent* agent = static_cast<avi_AVIndexAgent*>(m_pAgent);
    uint32_t r = avi_DeleteAVIndexAgent(this, &agent);
    m_pAgent = nullptr;
    m_mainState.SetState(CS_AviMainState::IDLE);
    return r != 0 ? ReturnError(CS_AviToIntErrCd(r), kApiDeleteAgent, __LINE__) : 0;
}

// ---- creating and formatting the index -----------------------------------------------------

// The agent's creation (its own writer) or format (the library's template the format mode
// selects: 0 the movie set's, 1 the still set's) of the index, with its copies of the query
// information and the file times.
uint32_t CS_AviAcsr::RunAgentCreation(uint32_t apiCode, const void* idTail, bool format, uint32_t formatMode) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrIndexModule, apiCode);
    // The state is checked before any argument, so a refused call touches neither the engines nor
    // the flash information.
    uint32_t r = m_mainState.CheckState(apiCode);
    if (r != 0) return r;
    if (idTail == nullptr) return ReturnError(INT_ERCD_INVALID_PARAM, apiCode, __LINE__);
    // The time is taken before the agent is made, so a clock failure leaves nothing to clean up.
    CS_AviDateTime now{};
    uint32_t error = CS_AviTime::GetCurrentDateTime(&now);
    if (error != 0) return ReturnError(error, apiCode, __LINE__);
    error = NewAgent();
    if (error != 0) {
        ReturnError(error, apiCode, __LINE__);
        // With no agent held, DeleteAgent only logs its call and returns 0, so after a failed
        // NewAgent creating and formatting then differ in the log alone.
        if (format) return error;
        DeleteAgent();
        return error;
    }
    if (m_pLog != nullptr) m_pLog->LogParam(kAcsrIndexModule, 42, m_pSetDef->GetOwnerId());
    uint8_t identifier[16] = {};
    m_pSetDef->MakeAvIndexFileId(idTail, identifier);
    avi_AVIndexAgent* agent = static_cast<avi_AVIndexAgent*>(m_pAgent);
    avi_DateTime date{};
    // The library and the port have separate date types, so the bytes are copied; StoreFileTimes
    // asserts that their sizes match.
    std::memcpy(&date, &now, sizeof date);
    // formatMode reaches the library only when formatting; CreateAVIndex passes a 0 that is not
    // used.
    r = format ? avi_agent_RecreateAVIndex(agent, &date, identifier, formatMode)
               : avi_agent_CreateAVIndex(agent, &date, identifier);
    if (r != 0) error = ReturnError(CS_AviToIntErrCd(r), apiCode, __LINE__);
    // Each step runs only when nothing before it failed. The flash information is thus never
    // updated for an index that could not be created, and the first error is the one returned.
    if (error == 0) {
        r = SyncGRecInfoFromAgent(apiCode, agent);
        if (r != 0) error = ReturnError(r, apiCode, __LINE__);
    }
    if (error == 0) {
        // When this step fails, the query information stored just before stays in the flash
        // information; it is not rolled back.
        r = SyncFileTimesFromAgent(apiCode, agent);
        if (r != 0) error = ReturnError(r, apiCode, __LINE__);
    }
    // Runs after success and failure alike. Its result is dropped here, so a failed deletion does
    // not replace the outcome of the creation.
    DeleteAgent();
    return error;
}

uint32_t CS_AviAcsr::CreateAVIndex(const void* v4ByteIdentifier) {
    return RunAgentCreation(kApiCreate, v4ByteIdentifier, false, 0);
}

uint32_t CS_AviAcsr::FormatAVIndex(const uint8_t* idTail, uint32_t formatMode) {
    return RunAgentCreation(kApiFormat, idTail, true, formatMode);
}

// ---- reading, flushing, backing up and closing ----------------------------------------------

uint32_t CS_AviAcsr::ReadAVIndexFile(uint8_t skipCacheFlag, uint32_t* word) {
    // Cleared ahead of the checks, so that the caller finds 0 there even when the call is refused.
    if (word != nullptr) *word = 0;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrIndexModule, kApiRead);
    uint32_t r = m_mainState.CheckState(kApiRead);
    if (r != 0) return r;
    // In EDITOR_MODE the index is taken as read already, and the call succeeds without reading it
    // again.
    if (m_mainState.GetState() == CS_AviMainState::EDITOR_MODE) return 0;
    uint8_t queryInfo[72] = {};
    uint8_t present = 0;
    // A nonzero flag leaves present at 0, which sends the rest of the method down the same path as
    // a flash without a record: no query information for the editor, a 1 for the read, and the
    // copies refreshed afterwards.
    if (skipCacheFlag == 0) {
        uint8_t grec[CS_AviFlashIf::kGRecSize] = {};
        r = m_pFlashIf->GetGRecInfo(&present, grec);
        if (r != 0) {
            ReturnError(r, kApiRead, __LINE__);
            DeleteEditor();
            return r;
        }
        if (m_pLog != nullptr) m_pLog->LogParam(kAcsrIndexModule, 4, present);
        if (present != 0) {
            GRecToQueryInfo(grec, queryInfo);
            // The order of the offsets fixes the parameter numbers 5 to 14 in the log: at i = 2
            // the word at byte 56 goes out as parameter 7. Reordering the table would change what
            // each number means to a reader of the log.
            static const uint32_t kOffsets[] = {24, 0, 56, 48, 32, 8, 28, 4, 60, 52};
            for (uint32_t i = 0; i < 10; ++i) {
                uint32_t v = 0;
                // Copied bytewise because a byte buffer promises no alignment for a 32-bit read.
                std::memcpy(&v, queryInfo + kOffsets[i], 4);
                if (m_pLog != nullptr) m_pLog->LogParam(kAcsrIndexModule, 5 + i, v);
            }
            // Byte 68 is logged as a single byte, so it stays out of the word loop.
            if (m_pLog != nullptr) m_pLog->LogParam(kAcsrIndexModule, 15, queryInfo[68]);
        }
    }
    uint32_t error = NewEditor(present != 0 ? queryInfo : nullptr);
    if (error != 0) {
        error = ReturnError(error, kApiRead, __LINE__);
    } else {
        // The last argument mirrors present: 0 when the editor was given the flash's query
        // information, 1 when it was not.
        r = avi_edit_ReadAVIndexFile(static_cast<avi_AVIndexEditor*>(m_pEditor), present != 0 ? 0 : 1);
        if (r != 0) error = ReturnError(CS_AviToIntErrCd(r), kApiRead, __LINE__);
    }
    // With a record from the flash the copies are left as they are. Without one, the editor's
    // figures after the read are stored, so that a later read can find them there.
    if (error == 0 && present == 0) {
        r = SyncGRecInfoFromEditor(kApiRead, m_pEditor);
        // The file times are stored only when the query information went through, so r holds the
        // first failure of the two.
        if (r == 0) r = SyncFileTimesFromEditor(kApiRead, m_pEditor);
        if (r != 0) error = ReturnError(r, kApiRead, __LINE__);
    }
    // A failed read leaves no editor behind; when NewEditor itself failed and none is held, this
    // does nothing more than log.
    if (error != 0) DeleteEditor();
    return error;
}

// The main state picks the engine. States that CheckState admits but that have neither editor nor
// repairer succeed with nothing to write.
uint32_t CS_AviAcsr::FlushAVIndexFile() {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrIndexModule, kApiFlush);
    uint32_t r = m_mainState.CheckState(kApiFlush);
    if (r != 0) return r;
    if (m_mainState.GetState() == CS_AviMainState::EDITOR_MODE) {
        r = avi_edit_FlushAVIndexFile(static_cast<avi_AVIndexEditor*>(m_pEditor));
        if (r != 0) return ReturnError(CS_AviToIntErrCd(r), kApiFlush, __LINE__);
        // Comes after the flush, since writing the files can change the times that are copied. The
        // query information is not refreshed here, only by a backup.
        r = SyncFileTimesFromEditor(kApiFlush, m_pEditor);
        return r != 0 ? ReturnError(r, kApiFlush, __LINE__) : 0;
    }
    if (m_mainState.GetState() == CS_AviMainState::REPAIRER_MODE) {
        r = avi_repair_FlushIndexFiles(static_cast<avi_AVIndexRepairer*>(m_pRepairer));
        if (r != 0) return ReturnError(CS_AviToIntErrCd(r), kApiFlush, __LINE__);
        // The repairer's flush follows the same order: files first, then their times.
        r = SyncFileTimesFromRepairer(kApiFlush, m_pRepairer);
        return r != 0 ? ReturnError(r, kApiFlush, __LINE__) : 0;
    }
    return 0;
}

// The backup of either form: a whole copy asked for (the overload) or the cache's blocks.
uint32_t CS_AviAcsr::RunBackup(bool withFlag, uint8_t fullCopy) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrIndexModule, kApiBackup);
    uint32_t r = m_mainState.CheckState(kApiBackup);
    if (r != 0) return r;
    if (m_mainState.GetState() == CS_AviMainState::EDITOR_MODE) {
        avi_AVIndexEditor* editor = static_cast<avi_AVIndexEditor*>(m_pEditor);
        // The overload with a flag uses the extended library call even for a flag of 0, and other
        // nonzero values are brought down to 1.
        r = withFlag ? avi_edit_BackupAVIndexFileEx(editor, fullCopy != 0 ? 1 : 0) : avi_edit_BackupAVIndexFile(editor);
        if (r != 0) return ReturnError(CS_AviToIntErrCd(r), kApiBackup, __LINE__);
        // Both copies are refreshed after a backup, the query information first; a failure there
        // skips the file times.
        r = SyncGRecInfoFromEditor(kApiBackup, m_pEditor);
        if (r == 0) r = SyncFileTimesFromEditor(kApiBackup, m_pEditor);
        return r != 0 ? ReturnError(r, kApiBackup, __LINE__) : 0;
    }
    if (m_mainState.GetState() == CS_AviMainState::REPAIRER_MODE) {
        // The repairer offers no whole copy, so the request is refused before anything is written.
        // A flag of 0 passes and runs the ordinary backup.
        if (withFlag && fullCopy != 0) return ReturnError(INT_ERCD_NOT_SUPPORTED, kApiBackup, __LINE__);
        r = avi_repair_BackupIndexFiles(static_cast<avi_AVIndexRepairer*>(m_pRepairer));
        if (r != 0) return ReturnError(CS_AviToIntErrCd(r), kApiBackup, __LINE__);
        r = SyncGRecInfoFromRepairer(kApiBackup, m_pRepairer);
        if (r == 0) r = SyncFileTimesFromRepairer(kApiBackup, m_pRepairer);
        return r != 0 ? ReturnError(r, kApiBackup, __LINE__) : 0;
    }
    return 0;
}

uint32_t CS_AviAcsr::BackupAVIndexFile() { return RunBackup(false, 0); }
uint32_t CS_AviAcsr::BackupAVIndexFile(uint8_t fullCopy) { return RunBackup(true, fullCopy); }

// In EDITOR_MODE the editor closes the files and is then deleted; in other admitted states a
// temporary agent does the closing. Once an engine is at hand every step runs, even after a
// failure, so the engine is always given up.
uint32_t CS_AviAcsr::CloseAVIndexFile() {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrIndexModule, kApiClose);
    uint32_t r = m_mainState.CheckState(kApiClose);
    if (r != 0) return r;
    uint32_t error = 0;
    // Keeps the first nonzero code and ignores later ones: if closing fails and the deletion fails
    // too, the caller gets the closing's code.
    auto keep = [&](uint32_t code, uint32_t line) {
        if (code != 0 && error == 0) error = ReturnError(code, kApiClose, line);
    };
    if (m_mainState.GetState() == CS_AviMainState::EDITOR_MODE) {
        r = avi_edit_CloseAndProtectFiles(static_cast<avi_AVIndexEditor*>(m_pEditor));
        // The conversion is applied to a success as well, so keep relies on 0 staying 0.
        keep(CS_AviToIntErrCd(r), __LINE__);
        // The times have to be asked for between closing and deletion: after the closing, and
        // while the engine still exists to answer.
        keep(SyncFileTimesFromEditor(kApiClose, m_pEditor), __LINE__);
        // The deletion's code is internal already.
        keep(DeleteEditor(), __LINE__);
        return error;
    }
    r = NewAgent();
    if (r != 0) return ReturnError(r, kApiClose, __LINE__);
    r = avi_agent_CloseAviFiles(static_cast<avi_AVIndexAgent*>(m_pAgent));
    keep(CS_AviToIntErrCd(r), __LINE__);
    // The agent gives the same three times as the editor, again before it is deleted.
    keep(SyncFileTimesFromAgent(kApiClose, m_pAgent), __LINE__);
    keep(DeleteAgent(), __LINE__);
    return error;
}

// Leaves the engine of the current mode (deletion failures recorded, not returned) and
// forgets the file's state; the destructor and Init run it too.
void CS_AviAcsr::LeaveMode() {
    uint32_t r = 0;
    // The pointers decide, not the main state, so an engine is deleted even when the mode does not
    // name it.
    if (m_pEditor != nullptr) r = DeleteEditor();
    if (r != 0) ReturnError(r, kApiUnload, __LINE__);
    // r is set anew for each engine, so an earlier failure is not recorded a second time for the
    // next one.
    r = m_pRepairer != nullptr ? DeleteRepairer() : 0;
    if (r != 0) ReturnError(r, kApiUnload, __LINE__);
    r = m_pAgent != nullptr ? DeleteAgent() : 0;
    if (r != 0) ReturnError(r, kApiUnload, __LINE__);
    // Only states above IDLE are brought down; one ordered below IDLE is left as it is and not
    // raised.
    if (m_mainState.GetState() > CS_AviMainState::IDLE) m_mainState.SetState(CS_AviMainState::IDLE);
    m_fileState.SetState(CS_AviFileState::UNKNOWN);
}

// Also called by the manager's SetMemMode, with the manager's lock held, when it detaches
// accessors to free their regions. Nothing reached from here may therefore wait for that lock.
uint32_t CS_AviAcsr::UnloadAVIndex() {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrIndexModule, kApiUnload);
    uint32_t r = m_mainState.CheckState(kApiUnload);
    if (r != 0) {
        // The record gets an internal error, while the caller gets the code of the state check.
        ReturnError(INT_ERCD_INTERNAL, kApiUnload, __LINE__);
        return r;
    }
    LeaveMode();
    return 0;
}

// ---- repairs, the read-only flag and the versions --------------------------------------------

uint32_t CS_AviAcsr::BeginRepair(uint32_t repairType) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrIndexModule, kApiBeginRepair);
    uint32_t r = m_mainState.CheckState(kApiBeginRepair);
    if (r != 0) return r;
    // The editor goes here, so LeaveEditorForRepairer finds none afterwards and a failed deletion
    // is filed under this API's code as well.
    if (m_mainState.GetState() == CS_AviMainState::EDITOR_MODE) {
        r = DeleteEditor();
        if (r != 0) return ReturnError(r, kApiBeginRepair, __LINE__);
    }
    r = NewRepairerForRescue(repairType);
    return r != 0 ? ReturnError(r, kApiBeginRepair, __LINE__) : 0;
}

// Counterpart of BeginRepair: the repairer is deleted and the accessor is IDLE again, even when
// the deletion reports an error.
uint32_t CS_AviAcsr::EndRepair() {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrIndexModule, kApiEndRepair);
    uint32_t r = m_mainState.CheckState(kApiEndRepair);
    if (r != 0) return r;
    r = DeleteRepairer();
    return r != 0 ? ReturnError(r, kApiEndRepair, __LINE__) : 0;
}

// Returns nothing, so a caller cannot tell from the call that the state refused the flag.
void CS_AviAcsr::SetReadOnlyFlag(uint8_t flag) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrIndexModule, kApiReadOnly);
    if (m_mainState.CheckState(kApiReadOnly) != 0) return;
    // Stores 1 for read-only and 2 for writable, both of which acsr_index_write_mode passes
    // through unchanged.
    m_blkAccessMode = flag != 0 ? 1 : 2;
    const uint32_t mode = acsr_index_write_mode(m_blkAccessMode);
    // Only the idle accessor takes the flag, and it holds no engine; one made later takes
    // the mode when it is made.
    if (m_pEditor != nullptr) avi_edit_SetMediumStatus(static_cast<avi_AVIndexEditor*>(m_pEditor), mode);
}

void CS_AviAcsr::GetVersion(uint32_t* blockVersion, uint32_t* sdkVersion, uint32_t* formatVersion) {
    // Uses the static logging call and no member, so it needs nothing from the accessor's own log.
    CS_AviLog::LogFuncCallDefault(kAcsrIndexModule, kApiVersion);
    // Either all three versions are written or none is.
    if (blockVersion == nullptr || sdkVersion == nullptr || formatVersion == nullptr) return;
    *blockVersion = kAcsrBlockVersion;
    *sdkVersion = kAcsrSdkVersion;
    *formatVersion = kAcsrFormatVersion;
}

// ---- what the life cycle keeps in step -------------------------------------------------------

uint32_t CS_AviAcsr::SetWritableAvi(void* backupCacheAddress, uint32_t backupCacheSize) {
    // Remembers the cache for later engines and gives it to the engine held now. NewEditor,
    // MakeRepairer and NewAgent run it with the remembered values, and the manager runs it to hand
    // out or withdraw a slice.
    acsr_index_value("pCache", reinterpret_cast<uintptr_t>(backupCacheAddress));
    acsr_index_value("cacheSize", backupCacheSize);
    // Stored before an engine is looked for, so a call without one still takes effect at the next
    // creation. A null address with size 0 makes later engines start without a cache.
    m_pBkupCache = backupCacheAddress;
    m_bkupCacheSize = backupCacheSize;
    // Every engine begins with the handles' head, whose file manager holds the original.
    const avi_HandleHead* head = nullptr;
    // The check specification is the default; only the editor replaces it, and the repairer and
    // the agent keep it.
    const CS_AviSizeSpec* spec = CS_AviSetDef::GetSizeSpecForCheck();
    if (m_pEditor != nullptr) {
        acsr_index_note("Editor");
        head = static_cast<const avi_HandleHead*>(m_pEditor);
        spec = CS_AviSetDef::GetSizeSpec();
    } else if (m_pRepairer != nullptr) {
        acsr_index_note("Repairer");
        head = static_cast<const avi_HandleHead*>(m_pRepairer);
    } else if (m_pAgent != nullptr) {
        acsr_index_note("Agent");
        head = static_cast<const avi_HandleHead*>(m_pAgent);
    } else {
        acsr_index_note("non");
    }
    qmf_AviFile* handle = head != nullptr && head->pAviFileMan != nullptr ? avi_man_GetOrigPropHandle(head->pAviFileMan)
                                                                          : nullptr;
    // Only the low 16 bits of the word are the table length: 0x00020100 would give 0x0100.
    const uint32_t indexTblLen = head != nullptr ? spec->words[6] & 0xFFFF : 0;
    const uint32_t bufferSize = head != nullptr ? spec->words[7] : 0;
    acsr_index_value("fd", reinterpret_cast<uintptr_t>(handle));
    acsr_index_value("indexTblLen", indexTblLen);
    acsr_index_value("bufferSize", bufferSize);
    // The old cache is deleted before a new one is set up on the same handle. With a null address
    // the deletion is all that happens, which is how the manager withdraws a slice.
    if (handle != nullptr) {
        acsr_index_note("avi_bkcache_DeleteBackupCache()");
        uint32_t r = avi_bkcache_DeleteBackupCache(handle);
        // The members already hold the new address and size at this point; an error does not bring
        // the former ones back.
        if (r != 0) return CS_AviToIntErrCd(r);
        if (backupCacheAddress != nullptr) {
            acsr_index_note("avi_bkcache_NewBackupCache()");
            r = avi_bkcache_NewBackupCache(handle, backupCacheAddress, backupCacheSize, indexTblLen, bufferSize);
            if (r != 0) return CS_AviToIntErrCd(r);
        }
    }
    acsr_index_note("end");
    return 0;
}

// The engine's query information into the flash information's GRec record.
uint32_t CS_AviAcsr::StoreGRecInfo(uint32_t apiCode, uint32_t result, const avi_QueryInfo& record, bool logWords) {
    // The callers pass the getter's result unexamined, so a failed query is converted and recorded
    // here, before the unfilled record can reach the flash information.
    if (result != 0) return ReturnError(CS_AviToIntErrCd(result), apiCode, __LINE__);
    uint8_t grec[CS_AviFlashIf::kGRecSize] = {};
    QueryInfoToGRec(&record, grec);
    uint32_t r = m_pFlashIf->UpdateGRecInfo(grec);
    if (r != 0) return ReturnError(CS_AviToIntErrCd(r), apiCode, __LINE__);
    // The nine words go out as parameters 16 to 24. The last one, at i = 8, is read from bytes 32
    // to 35, so the record must hold at least 36 bytes.
    if (logWords && m_pLog != nullptr) {
        for (uint32_t i = 0; i < 9; ++i) {
            uint32_t v = 0;
            std::memcpy(&v, grec + 4 * i, 4);
            m_pLog->LogParam(kAcsrIndexModule, 16 + i, v);
        }
    }
    return 0;
}

// Shared end of the three file time copies: judges the getter's result and stores the three times
// in the order the getter gave them.
uint32_t CS_AviAcsr::StoreFileTimes(uint32_t apiCode, uint32_t result, const avi_DateTime times[3]) {
    if (result != 0) return ReturnError(CS_AviToIntErrCd(result), apiCode, __LINE__);
    CS_AviDateTime stored[3];
    // The copy takes the whole array at once, which is right only while both record types have the
    // same size.
    static_assert(sizeof(stored) == 3 * sizeof(avi_DateTime));
    std::memcpy(stored, times, sizeof stored);
    uint32_t r = m_pFlashIf->UpdateAVIndexFileModTimeInfo(stored);
    return r != 0 ? ReturnError(CS_AviToIntErrCd(r), apiCode, __LINE__) : 0;
}

uint32_t CS_AviAcsr::SyncGRecInfoFromEditor(uint32_t callingAPICode, void* engine) {
    if (engine == nullptr) return ReturnError(0, callingAPICode, __LINE__);
    avi_QueryInfo record{};
    uint32_t r = avi_edit_GetQueryInfo(static_cast<avi_AVIndexEditor*>(engine), &record);
    // The words are logged only for the index read; a flush or backup by the editor stores them
    // silently.
    return StoreGRecInfo(callingAPICode, r, record, callingAPICode == kApiRead);
}

uint32_t CS_AviAcsr::SyncGRecInfoFromRepairer(uint32_t callingAPICode, void* engine) {
    if (engine == nullptr) return ReturnError(0, callingAPICode, __LINE__);
    avi_QueryInfo record{};
    uint32_t r = avi_repair_GetQueryInfo(static_cast<avi_AVIndexRepairer*>(engine), &record);
    return StoreGRecInfo(callingAPICode, r, record, callingAPICode == kApiRescue);
}

uint32_t CS_AviAcsr::SyncGRecInfoFromAgent(uint32_t callingAPICode, void* engine) {
    if (engine == nullptr) return ReturnError(0, callingAPICode, __LINE__);
    avi_QueryInfo record{};
    // The agent's getter declares its own record type, so it goes through the template that checks
    // the 72 bytes.
    uint32_t r = acsr_index_counts(avi_agent_GetEntryCounts, static_cast<avi_AVIndexAgent*>(engine), &record);
    return StoreGRecInfo(callingAPICode, r, record, callingAPICode == kApiRescue);
}

uint32_t CS_AviAcsr::SyncFileTimesFromEditor(uint32_t callingAPICode, void* engine) {
    if (engine == nullptr) return ReturnError(0, callingAPICode, __LINE__);
    avi_DateTime times[3] = {};
    uint32_t r = acsr_index_times(avi_edit_GetModTimes, static_cast<avi_AVIndexEditor*>(engine), times);
    return StoreFileTimes(callingAPICode, r, times);
}

uint32_t CS_AviAcsr::SyncFileTimesFromRepairer(uint32_t callingAPICode, void* engine) {
    if (engine == nullptr) return ReturnError(0, callingAPICode, __LINE__);
    avi_DateTime times[3] = {};
    // This getter takes avi_DateTime directly and needs no detour through acsr_index_times.
    uint32_t r = avi_repair_GetIndexFileTimes(static_cast<avi_AVIndexRepairer*>(engine), &times[0], &times[1],
                                              &times[2]);
    return StoreFileTimes(callingAPICode, r, times);
}

uint32_t CS_AviAcsr::SyncFileTimesFromAgent(uint32_t callingAPICode, void* engine) {
    if (engine == nullptr) return ReturnError(0, callingAPICode, __LINE__);
    avi_DateTime times[3] = {};
    uint32_t r = acsr_index_times(avi_agent_GetModTimes, static_cast<avi_AVIndexAgent*>(engine), times);
    return StoreFileTimes(callingAPICode, r, times);
}

// Sets the sizes for the property and thumbnail files in the set definition, by the medium's
// capacity for some device types and fixed for the others.
uint32_t CS_AviAcsr::SetInitialFileSizes(const char* rootPath, uint32_t separatorCharacter) {
    if (rootPath == nullptr || m_pSetDef == nullptr) return ReturnError(INT_ERCD_INVALID_PARAM, kApiInitialSizes, __LINE__);
    char path[20] = {};
    // Reads no further than m_prefix can hold. The separator then takes path[n] and the zeroed
    // byte after it ends the string, so m_prefix may have at most 19 bytes for this 20-byte
    // buffer. A two-character root puts the separator at path[2].
    const size_t n = strnlen(rootPath, sizeof m_prefix - 1);
    std::memcpy(path, rootPath, n);
    path[n] = static_cast<char>(separatorCharacter);
    uint32_t whole = 0, remaining = 0;
    // Only the whole capacity is used below; the remaining space is fetched because the call
    // delivers both.
    uint32_t r = avi_io_GetMediaRemainInfo(this, path, &whole, &remaining);
    if (r != 0) return ReturnError(CS_AviToIntErrCd(r), kApiInitialSizes, __LINE__);
    if (m_deviceType == 3 || m_deviceType == 5 || m_deviceType == 7) {
        for (const CS_AviFileInitSize& row : kCsAviFileInitSizeTable) {
            // The first row whose limit reaches the capacity wins, so the table has to run from
            // small to large. With limits of 100 and 200, a capacity of 150 takes the second row.
            // A capacity above every limit sets nothing and the former sizes stay.
            if (row.capacityLimitMb >= whole) {
                m_pSetDef->SetPropFileSize(row.propFileSize);
                m_pSetDef->SetThumbPictFileSize(row.thumbPictFileSize);
                break;
            }
        }
    } else {
        m_pSetDef->SetPropFileSize(0x9800000);
        m_pSetDef->SetThumbPictFileSize(294912000);
    }
    return 0;
}
