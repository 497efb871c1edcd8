// The accessor's registration of content files in the index of its medium: a captured still
// (filed by its time, or in the last date folder of its day) and a plain recording, each
// with the size and times the medium gives its file, named in the index by its file id and
// registered at the current time in the zone of its creation.
#include "avindex/acsr/avi_acsr_register_file.h"

// A still: the caller's record holds its width and height.
uint32_t CS_AviAcsr::RegisterStill(uint32_t apiCode, const void* dcfRecord, const char* accessPath,
                                   const CS_AviDateTime* dateTimes, uint32_t* entryIndex, void* entryIdsDate,
                                   uint8_t* dateFolderCreated) {
    // Logged ahead of the checks, so a refused call leaves its code in the log as well. The log
    // itself is optional.
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_register::kModule, apiCode);
    // The state is tested before the parameters, so a null path in a refused state gets the
    // state's error. RegisterLMODEContent below makes the two tests the other way round.
    uint32_t r = m_mainState.CheckState(apiCode);
    if (r != 0) return r;
    // RegisterFile writes the three outputs and reads the times without testing them, so nulls
    // must stop here. The caller still owes the sizes: dateTimes holds two records, creation then
    // modification, and entryIdsDate has room for two 32-bit words, the date folder's number then
    // the content's.
    if (dcfRecord == nullptr || accessPath == nullptr || dateTimes == nullptr || entryIndex == nullptr ||
        entryIdsDate == nullptr || dateFolderCreated == nullptr) {
        CS_AviMon::PrintMsg("Param is NULL", 0, 0);
        return ReturnError(INT_ERCD_INVALID_PARAM, apiCode, __LINE__);
    }
    uint32_t words[2];
    // The record counts as its first 8 bytes: width 640 and height 480 give words[0] = 640 and
    // words[1] = 480. Copying the bytes, where a cast would not, leaves the caller's pointer free
    // of any alignment rule.
    std::memcpy(words, dcfRecord, sizeof words);
    const bool inDateFolder = apiCode == acsr_register::kApiRegisterDcfInDateFolder;
    // The lambda holds the local words by reference, which works because RegisterFile runs it
    // before returning. The size it receives was read from the medium by RegisterFile, not given
    // by the caller.
    return RegisterFile(apiCode, accessPath, dateTimes, entryIndex, entryIdsDate, dateFolderCreated,
                        [&](avi_AVIndexEditor* editor, uint64_t size, const char* fileId,
                            const avi_ContentDateTimes* times, qmf_AviEntryId* content,
                            avi_ContentPosition* position, uint8_t* created) {
                            const avi_StillDescription still{words[0], words[1], size};
                            return inDateFolder ? avi_edit_RegisterDCFContent(editor, &still, fileId, times, content,
                                                                              position, created)
                                                : avi_edit_RegisterDCFContentInFolder(editor, &still, fileId, times,
                                                                                      content, position, created);
                        });
}

// The API code handed on does more than name the call in errors: RegisterFile logs the two entry
// ids after a success under this code, but not under the one used by the next method.
uint32_t CS_AviAcsr::RegisterDCFContent(const void* dCFRecord, const char* accessPath, const CS_AviDateTime* dateTimes,
                                        uint32_t* entryIndex, void* entryIdsDate, uint8_t* dateFolderCreated) {
    return RegisterStill(acsr_register::kApiRegisterDcf, dCFRecord, accessPath, dateTimes, entryIndex, entryIdsDate,
                         dateFolderCreated);
}

uint32_t CS_AviAcsr::RegisterDCFContentInDateFolder(const void* dCFRecord, const char* accessPath,
                                                    const CS_AviDateTime* dateTimes, uint32_t* entryIndex,
                                                    void* entryIdsDate, uint8_t* dateFolderCreated) {
    return RegisterStill(acsr_register::kApiRegisterDcfInDateFolder, dCFRecord, accessPath, dateTimes, entryIndex, entryIdsDate,
                         dateFolderCreated);
}

// No record is taken from the caller: the editor gets just the size, file id and times that
// RegisterFile gathers.
uint32_t CS_AviAcsr::RegisterLMODEContent(const char* accessPath, const CS_AviDateTime* dateTimes,
                                          uint32_t* entryIndex, void* entryIdsDate, uint8_t* dateFolderCreated) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_register::kModule, acsr_register::kApiRegisterLmode);
    if (accessPath == nullptr || dateTimes == nullptr || entryIndex == nullptr || entryIdsDate == nullptr ||
        dateFolderCreated == nullptr)
        return ReturnError(INT_ERCD_INVALID_PARAM, acsr_register::kApiRegisterLmode, __LINE__);
    uint32_t r = m_mainState.CheckState(acsr_register::kApiRegisterLmode);
    if (r != 0) return r;
    // The lambda must return the editor's code untouched, because RegisterFile translates a
    // failure with CS_AviToIntErrCd.
    return RegisterFile(acsr_register::kApiRegisterLmode, accessPath, dateTimes, entryIndex, entryIdsDate, dateFolderCreated,
                        [](avi_AVIndexEditor* editor, uint64_t size, const char* fileId,
                           const avi_ContentDateTimes* times, qmf_AviEntryId* content, avi_ContentPosition* position,
                           uint8_t* created) {
                            return avi_edit_RegisterPlainContent(editor, size, fileId, times, content, position,
                                                                 created);
                        });
}
