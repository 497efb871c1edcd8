// The accessor's registration of MP4 movies and of imported stills and movies, and a
// content's thumbnail record: each writes its call record, is refused outside the editor's
// mode by the gate (the imports check their arguments first), refuses its missing
// arguments, finds the file on the medium with its size and times, names it by its file id
// and has the editor register it at the current time in the zone of its creation; the
// thumbnail is stamped with the current date-time.
#include <cstring>

#include "avindex/acsr/avi_acsr_api_frame.h"
#include "avindex/acsr/avi_acsr_register_file.h"
#include "platform/bytes/byte_order.h"

namespace {

enum : uint32_t {
    kApiSetThumbnail = 11,
    kApiImportDcfNoFolder = 186,
    kApiImportDcf = 187,
    kApiImportMp4 = 188,
    kApiRegisterMp4 = 264,
};
// The JPEG still an import builds its record for: the format code, a square pixel.
constexpr uint32_t kImportJpegCode = 0x4A504547;  // "JPEG"
constexpr uint32_t kImportSquarePixel = 0x00010001;
// The level the import's records are written to the binary log at.
constexpr uint32_t kImportRecordLevel = 2;
constexpr uint32_t kThumbnailLeast = 4;

// The caller's MP4 record, read by its byte offsets.
avi_Mp4Description acsr_reg_mp4(const void* record) {
    const uint8_t* bytes = static_cast<const uint8_t*>(record);
    avi_Mp4Description d{};
    std::memcpy(d.movie.attributes, bytes, 8 * sizeof(uint32_t));
    d.movie.attributeByte = bytes[32];
    std::memcpy(&d.movie.duration, bytes + 36, sizeof d.movie.duration);
    std::memcpy(&d.movie.seamless, bytes + 40, sizeof d.movie.seamless);
    d.avcFlag = bytes[44];
    return d;
}

avi_Profile acsr_reg_jpeg(uint32_t w0, uint32_t w1) {
    avi_Profile p{};
    p.videoTag = kImportJpegCode;
    p.video[6] = w0 << 16 | w1;
    p.video[7] = kImportSquarePixel;
    return p;
}

void acsr_reg_put_be(uint8_t* to, uint32_t v) { ByteOrder_WriteBE32(to, v); }
void acsr_reg_put_le(uint8_t* to, uint32_t v) { ByteOrder_WriteLE32(to, v); }

}  // namespace

uint32_t CS_AviAcsr::RegisterMP4Content(const void* mP4ContentRecord, const char* accessPath,
                                        const CS_AviDateTime* dateTimes, uint32_t* entryIndex, void* entryIdsDate,
                                        uint8_t* dateFolderCreated) {
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, kApiRegisterMp4);
    if (r != 0) return r;
    if (mP4ContentRecord == nullptr || accessPath == nullptr || dateTimes == nullptr || entryIndex == nullptr ||
        entryIdsDate == nullptr || dateFolderCreated == nullptr)
        return acsr_api::Refuse(this, false, kApiRegisterMp4, __LINE__);
    avi_Mp4Description mp4 = acsr_reg_mp4(mP4ContentRecord);
    return RegisterFile(kApiRegisterMp4, accessPath, dateTimes, entryIndex, entryIdsDate, dateFolderCreated,
                        [&](avi_AVIndexEditor* editor, uint64_t size, const char* fileId,
                            const avi_ContentDateTimes* times, qmf_AviEntryId* content,
                            avi_ContentPosition* position, uint8_t* created) {
                            mp4.movie.dataSize = size;
                            return avi_edit_RegisterMP4Content(editor, &mp4, fileId, times, content, position,
                                                               created);
                        });
}

uint32_t CS_AviAcsr::RegisterImportStill(uint32_t apiCode, const char* accessPath, const CS_AviDateTime* dateTimes,
                                         const void* stillRecord, uint32_t* entryIndex, void* entryIdsDate,
                                         uint8_t* dateFolderCreated) {
    avi_Profile profile{};
    std::memcpy(&profile, stillRecord, sizeof profile);
    // The day's last date folder (NoFolder), else the folder of the still's time.
    const bool lastFolder = apiCode == kApiImportDcfNoFolder;
    return RegisterFile(apiCode, accessPath, dateTimes, entryIndex, entryIdsDate, dateFolderCreated,
                        [&](avi_AVIndexEditor* editor, uint64_t size, const char* fileId,
                            const avi_ContentDateTimes* times, qmf_AviEntryId* content,
                            avi_ContentPosition* position, uint8_t* created) {
                            return lastFolder ? avi_edit_RegisterImportDCFContentInFolder(
                                                    editor, fileId, size, times, &profile, content, position, created)
                                              : avi_edit_RegisterImportDCFContent(editor, fileId, size, times,
                                                                                  &profile, content, position, created);
                        });
}

// The checks of an import of a still with a built record: the call record, the record
// written to the binary log, the arguments and the gate.
uint32_t CS_AviAcsr::RegisterImportJpeg(uint32_t apiCode, const char* accessPath, const CS_AviDateTime* dateTimes,
                                        uint32_t w0, uint32_t w1, uint32_t* entryIndex, void* entryIdsDate,
                                        uint8_t* dateFolderCreated) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, apiCode);
    const avi_Profile still = acsr_reg_jpeg(w0, w1);
    DumpAttributeRecord(kImportRecordLevel, &still);
    if (accessPath == nullptr || dateTimes == nullptr || entryIndex == nullptr || entryIdsDate == nullptr ||
        dateFolderCreated == nullptr)
        return acsr_api::Refuse(this, false, apiCode, __LINE__);
    const uint32_t r = m_mainState.CheckState(apiCode);
    if (r != 0) return r;
    return RegisterImportStill(apiCode, accessPath, dateTimes, &still, entryIndex, entryIdsDate, dateFolderCreated);
}

uint32_t CS_AviAcsr::RegisterImportDCFContentNoFolder(const char* accessPath, const CS_AviDateTime* dateTimes,
                                                      uint32_t w0, uint32_t w1, uint32_t* entryIndex,
                                                      void* entryIdsDate, uint8_t* dateFolderCreated) {
    return RegisterImportJpeg(kApiImportDcfNoFolder, accessPath, dateTimes, w0, w1, entryIndex, entryIdsDate,
                              dateFolderCreated);
}

uint32_t CS_AviAcsr::RegisterImportDCFContent(const char* accessPath, const CS_AviDateTime* dateTimes, uint32_t w0,
                                              uint32_t w1, uint32_t* entryIndex, void* entryIdsDate,
                                              uint8_t* dateFolderCreated) {
    return RegisterImportJpeg(kApiImportDcf, accessPath, dateTimes, w0, w1, entryIndex, entryIdsDate,
                              dateFolderCreated);
}

uint32_t CS_AviAcsr::RegisterImportDCFContentNoFolder(const char* accessPath, const CS_AviDateTime* dateTimes,
                                                      const void* stillRecord, uint32_t* entryIndex,
                                                      void* entryIdsDate, uint8_t* dateFolderCreated) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, kApiImportDcfNoFolder);
    if (accessPath == nullptr || dateTimes == nullptr || stillRecord == nullptr || entryIndex == nullptr ||
        entryIdsDate == nullptr || dateFolderCreated == nullptr)
        return acsr_api::Refuse(this, false, kApiImportDcfNoFolder, __LINE__);
    DumpAttributeRecord(kImportRecordLevel, stillRecord);
    const uint32_t r = m_mainState.CheckState(kApiImportDcfNoFolder);
    if (r != 0) return r;
    return RegisterImportStill(kApiImportDcfNoFolder, accessPath, dateTimes, stillRecord, entryIndex, entryIdsDate,
                               dateFolderCreated);
}

uint32_t CS_AviAcsr::RegisterImportMP4Content(const char* accessPath, const void* movieRecord, const void* stillRecord,
                                              uint32_t* entryIndex, void* entryIdsDate, uint8_t* dateFolderCreated) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, kApiImportMp4);
    if (accessPath == nullptr || movieRecord == nullptr || stillRecord == nullptr || entryIndex == nullptr ||
        entryIdsDate == nullptr || dateFolderCreated == nullptr)
        return acsr_api::Refuse(this, false, kApiImportMp4, __LINE__);
    uint32_t duration = 0;
    CS_AviDateTime dateTimes[2];
    const uint8_t* movie = static_cast<const uint8_t*>(movieRecord);
    std::memcpy(&duration, movie, sizeof duration);
    std::memcpy(dateTimes, movie + 4, sizeof dateTimes);
    DumpTimedRecord(kImportRecordLevel, movieRecord);
    DumpAttributeRecord(kImportRecordLevel, stillRecord);
    const uint32_t r = m_mainState.CheckState(kApiImportMp4);
    if (r != 0) return r;
    avi_Profile profile{};
    std::memcpy(&profile, stillRecord, sizeof profile);
    return RegisterFile(kApiImportMp4, accessPath, dateTimes, entryIndex, entryIdsDate, dateFolderCreated,
                        [&](avi_AVIndexEditor* editor, uint64_t size, const char* fileId,
                            const avi_ContentDateTimes* times, qmf_AviEntryId* content,
                            avi_ContentPosition* position, uint8_t* created) {
                            return avi_edit_RegisterImportMP4Content(editor, fileId, size, duration, times, &profile,
                                                                     content, position, created);
                        });
}

// The record's first four bytes hold its size most significant byte first for the editor,
// and least significant byte first when the call is over.
uint32_t CS_AviAcsr::SetThumbnailRecord(uint32_t size, void* dataBuffer, const avi_ContentPosition* position,
                                        uint32_t category, uint32_t entryId) {
    if (size < kThumbnailLeast) {
        CS_AviMon::PrintMsg("Size less 4 byte", 0, 0);
        return ReturnError(INT_ERCD_INVALID_PARAM, kApiSetThumbnail, __LINE__);
    }
    avi_DateTime now{};
    uint32_t r = acsr_api::Now(this, &now, kApiSetThumbnail, __LINE__);
    if (r != 0) return r;
    uint8_t* head = static_cast<uint8_t*>(dataBuffer);
    acsr_reg_put_be(head, size);
    avi_AVIndexEditor* editor = acsr_api::Editor(m_pEditor);
    r = position != nullptr ? avi_edit_SetBasicThumbnailDataByPos(editor, category, position, size, dataBuffer, &now)
                            : avi_edit_SetBasicThumbnailData(editor, entryId, size, dataBuffer, &now);
    acsr_reg_put_le(head, size);
    return acsr_api::Result(this, r, kApiSetThumbnail, __LINE__);
}

uint32_t CS_AviAcsr::SetBasicThumbnailData(uint32_t category, const CS_AviEntryPos* contentPosition,
                                           uint32_t sizeInBytes, void* dataBuffer) {
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, kApiSetThumbnail);
    if (r != 0) return r;
    if (contentPosition == nullptr || dataBuffer == nullptr)
        return acsr_api::Refuse(this, true, kApiSetThumbnail, __LINE__);
    const avi_ContentPosition position = acsr_api::Position(contentPosition);
    return SetThumbnailRecord(sizeInBytes, dataBuffer, &position, category, 0);
}

uint32_t CS_AviAcsr::SetBasicThumbnailData(uint32_t entryId, uint32_t sizeInBytes, void* dataBuffer) {
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, kApiSetThumbnail);
    if (r != 0) return r;
    if (dataBuffer == nullptr) return acsr_api::Refuse(this, true, kApiSetThumbnail, __LINE__);
    return SetThumbnailRecord(sizeInBytes, dataBuffer, nullptr, 0, entryId);
}
