// What the editor's fuzz target and its replay case do with the fuzzer's bytes: the play-list
// body's three records (typed, span, named) converted both ways, each from the bytes into a
// buffer of exactly its size; then an editor over a new index with movies, their member
// files and the files' tables, the index flushed, its property file damaged by the bytes and
// read back, and the editor's file queries (records, summary, profile information) asked
// with arguments from the bytes over it. Any result is fine; a crash, a hang, a leak, a read
// or a write outside a record is not.
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_editor.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/sdk/avi_sdk.h"
#include "platform/sys/sys.h"

class AviEditFuzzBytes {
public:
    AviEditFuzzBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(u8() << 8 | u8()); }
    uint32_t u32() { return uint32_t(u16()) << 16 | u16(); }
    void bytes(void* out, size_t n) {
        auto* b = static_cast<uint8_t*>(out);
        for (size_t i = 0; i < n; ++i) b[i] = u8();
    }

private:
    const uint8_t* data_;
    size_t size_, at_ = 0;
};

// A record of exactly its type's size on the heap, filled from the bytes: a conversion that
// reads or writes past it is caught where it does.
template <typename T>
std::unique_ptr<T> avi_edit_fuzz_record(AviEditFuzzBytes& s) {
    auto record = std::make_unique<T>();
    s.bytes(record.get(), sizeof(T));
    return record;
}

inline void avi_edit_fuzz_converters(avi_AVIndexEditor* editor, AviEditFuzzBytes& s) {
    for (int round = 0; round < 4 && s.more(); ++round) {
        switch (s.u8() % 6) {
            case 0: {
                auto in = avi_edit_fuzz_record<avi_PlayListTypeRecord>(s);
                auto out = std::make_unique<qmf_AviPlayListMark>();
                avi_edit_ToLibTypeRecord(editor, in.get(), out.get());
                break;
            }
            case 1: {
                auto in = avi_edit_fuzz_record<qmf_AviPlayListMark>(s);
                auto out = std::make_unique<avi_PlayListTypeRecord>();
                avi_edit_FromLibTypeRecord(editor, in.get(), out.get());
                break;
            }
            case 2: {
                auto in = avi_edit_fuzz_record<avi_PlayListSpanRecord>(s);
                auto out = std::make_unique<qmf_AviPlayListDescription>();
                avi_edit_ToLibSpanRecord(editor, in.get(), out.get());
                break;
            }
            case 3: {
                auto in = avi_edit_fuzz_record<qmf_AviPlayListItemDetail>(s);
                auto out = std::make_unique<avi_PlayListSpanRecord>();
                avi_edit_FromLibSpanRecord(editor, in.get(), out.get());
                break;
            }
            case 4: {
                const uint32_t seconds = s.u32();
                const int16_t zone = static_cast<int16_t>(s.u16());
                auto in = avi_edit_fuzz_record<avi_PlayListNamedRecord>(s);
                auto out = std::make_unique<qmf_AviPlayListStateRecord>();
                // what the conversion accepts converts back to the same type and kind
                if (avi_edit_ToLibNamedRecord(editor, seconds, zone, in.get(), out.get()) == 0 && in->type >= 1 &&
                    in->type <= 4 && in->kind >= 1 && in->kind <= 2) {
                    avi_PlayListNamedRecord back{};
                    avi_edit_FromLibNamedRecord(editor, out.get(), &back);
                    if (back.type != in->type || back.kind != in->kind || back.id != in->id) std::abort();
                }
                break;
            }
            default: {
                auto in = avi_edit_fuzz_record<qmf_AviPlayListStateRecord>(s);
                auto out = std::make_unique<avi_PlayListNamedRecord>();
                avi_edit_FromLibNamedRecord(editor, in.get(), out.get());
                if (out->present > 2) std::abort();
                break;
            }
        }
    }
}

// The editor's file queries with arguments from the bytes; the records' buffer holds exactly
// the count asked for.
inline void avi_edit_fuzz_queries(avi_AVIndexEditor* editor, AviEditFuzzBytes& s) {
    for (int round = 0; round < 8 && s.more(); ++round) {
        const uint8_t op = s.u8();
        const uint32_t category = s.u8() % 4, listKind = s.u8() % 3, member = s.u8() % 5;
        const avi_ContentPosition at{s.u8() % 4u, s.u8() % 5u};
        switch (op % 3) {
            case 0: {
                const uint32_t start = (s.u8() & 3) == 0 ? s.u32() : s.u8() % 12, count = s.u8() % 16;
                std::vector<avi_MarkRecord> records(count);
                uint32_t delivered = 0, total = 0;
                avi_edit_GetContentFileRecords(editor, category, listKind, &at, member, start, count,
                                               records.empty() ? nullptr : records.data(), &delivered, &total);
                if (delivered > count) std::abort();
                break;
            }
            case 1: {
                uint32_t state = 0;
                uint64_t first = 0, second = 0;
                avi_edit_GetContentSummary(editor, category, listKind, &at, member, s.u8() & 1, &state, &first,
                                           &second);
                if (state > 2) std::abort();
                break;
            }
            default: {
                avi_ContentHead head{};
                avi_ProfileRecord profile{};
                avi_StreamSummary streams{};
                avi_edit_GetContentProfileInfo(editor, listKind, &at, &head, &profile, &streams);
                break;
            }
        }
        avi_edit_SetState(editor, 0);  // a walk the damage broke does not stop the next question
    }
}

// The editor over an index in the sandbox below root: movies on two days, the first of two
// member files, each file with a table of records; the index flushed, damaged and read back.
// True when the queries were asked over the index read back.
inline bool avi_edit_fuzz(const uint8_t* data, size_t size, const std::string& root) {
    AviEditFuzzBytes s(data, size);
    CS_AviAcsr owner;
    CS_AviLog log;
    CS_VxAviDscDef setDef;
    setDef.Init(0x0101);
    CS_AviFileState state;
    state.SetState(CS_AviFileState::NORMAL);
    std::filesystem::create_directories(sys::host_path(root + "/AVF_INFO", true));
    // the original and the thumbnail picture file the queries open
    std::ofstream(sys::host_path(root + "/AVF_INFO/AVIN0001.INP")).close();
    std::ofstream(sys::host_path(root + "/AVF_INFO/AVIN0001.INT")).close();
    const uint8_t support[6] = {1, 1, 1, 1, 1, 1};
    avi_AVIndexEditor* editor = nullptr;
    if (avi_NewAVIndexEditor(&owner, &state, &setDef, AVI_MEDIUM_WRITABLE, support, root.c_str(), '/', nullptr, &log,
                             &editor) != 0)
        return false;
    avi_edit_fuzz_converters(editor, s);

    qmf_AviFile file{};
    const std::string path = root + "/INDEX.INP";
    sys::host_path(path, true);
    const qmf_AviCreateParams format{8192, 2, 266, 0x1234, 700000, 8000, 9};
    const qmf_AviAreaConfig area{64 * 1024, 4, 16};
    qmf_AviEntryId info = 0;
    bool ready = qmf_avi_FOpen(path.c_str(), &file, QMF_AVI_OPEN_CREATE) == 0 &&
                 avi_sdk_CreateAVIndex(&owner, &file, "AVIN0001.INP", &format, 0x7FFF, 32, 512, &area, 1, 0) == 0 &&
                 qmf_AviApi_CreateRecordRegistry(editor->head.aviHandle, 1, &info) == 0;
    if (ready) {
        editor->values.defaultValue = 90000;
        editor->values.defaultTzOffset = 540;
        avi_cache_SetProfileInfo(editor->values.pEntryCache, info);
        const avi_StillDescription still{640, 480, 0x1000};
        avi_ContentRegInfo still_reg{};
        avi_edit_MakeStillRegInfo(editor, &still, "\x02" "100MSDCF/DSC00001.JPG", &still_reg);
        for (uint8_t k = 0; k < 3; ++k) {
            avi_ContentRegInfo reg{};
            reg.kind = k == 2 ? 0 : 1;
            reg.rootCode = k == 2 ? 2 : 1;
            reg.profileId = k == 2 ? still_reg.profileId : 0;
            std::strncpy(reg.relName, k == 2 ? "100MSDCF/DSC00001.JPG" : "PRG001.MOD", sizeof reg.relName - 1);
            reg.dataSize = 0x1000;
            reg.duration = 90000;
            const avi_DateTime local{540, 2009, 3, static_cast<uint8_t>(5 + k), 12, 0, k};
            const avi_ContentDateTimes dates{local, local, local, local, local};
            avi_ContentTimes times{};
            qmf_AviEntryId content = 0;
            avi_ContentPosition id{};
            uint8_t created = 0;
            if (avi_edit_MakeContentTimes(editor, &dates, &times) != 0 ||
                avi_edit_RegisterContent(editor, &reg, &local, &times, 0, &content, &id, &created) != 0)
                continue;
            std::vector<qmf_AviEntryId> files{content};
            for (uint32_t m = 0; k == 0 && m < 2; ++m) {
                qmf_AviEntryId scene = 0;
                if (qmf_AviApi_AppendMovieContentEntrySimple(editor->head.aviHandle, content, 100 + m, 100 + m,
                                                             100 + m, 0, 0, kQmfAviZoneDefault, 4, &scene) == 0 &&
                    qmf_AviApi_AppendSubContentEntry(editor->head.aviHandle, content, scene) == 0)
                    files.push_back(scene);
            }
            for (qmf_AviEntryId f : files) {
                uint32_t time = 100, modified = 0, n = 1 + s.u8() % 12;
                qmf_AviEntryId table = 0;
                std::vector<avi_MarkRecord> marks(n);
                for (uint32_t i = 0; i < n; ++i) marks[i] = avi_MarkRecord{i + 1, 0, {1, 2, 3, 4}, i, 1};
                const uint8_t header[16] = {};
                avi_sdk_GetContentModificationTime(&owner, f, &modified);
                if (avi_sdk_NewSubEntry(&owner, f, &time, 0, 8, &table) == 0)
                    avi_edit_AddMarks(editor, f, time, modified, s.u16(), header, n, marks.data());
            }
        }
        // The index written, damaged at places from the bytes, and read back over the cache.
        ready = avi_sdk_Flush(&owner) == 0;
        avi_sdk_DeleteAVIndex(&owner);
        editor->head.aviHandle = nullptr;
        qmf_avi_FClose(&file);
        ready = ready && qmf_avi_FOpen(path.c_str(), &file, QMF_AVI_OPEN_UPDATE) == 0;
        const uint32_t fileSize = ready ? qmf_avi_FGetFileSize(&file) : 0;
        if (fileSize != 0 && fileSize != 0xFFFFFFFFu) {
            for (uint32_t hit = s.u8() % 16; hit > 0 && s.more(); --hit) {
                const uint32_t at = s.u32() % fileSize;
                uint8_t b = s.u8();
                qmf_avi_FSeek(&file, at, QMF_AVI_SEEK_SET);
                qmf_avi_FWrite(&b, 1, &file);
            }
        }
        ready = ready && avi_sdk_NewAVIndex(&owner) == 0 &&
                avi_sdk_ReadPropFile(&owner, &file, 512, &area) == 0;
        if (ready) avi_edit_fuzz_queries(editor, s);
    }
    avi_man_CloseAviFiles(editor->head.pAviFileMan);
    avi_DeleteAVIndexEditor(&owner, &editor);
    if (file.handle != nullptr) qmf_avi_FClose(&file);
    std::error_code ec;
    std::filesystem::remove_all(sys::host_path(root), ec);
    return ready;
}
