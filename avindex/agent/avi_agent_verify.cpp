// The agent's verification of the property files: a file's header and layout read into a
// fresh index object, the judgement of each file by its header and modification date, the
// byte comparison of the original with the backup, and the decision on the medium's file
// status pair (normal, restore one from the other, enlarge, format) the accessor keeps.
#include <cstring>

#include "avindex/agent/avi_agent_record.h"
#include "platform/sys/sys.h"

namespace {

// These numbers share module 3 with the kAgent values of avi_agent_record.h and fill gaps between
// them, so a new one must be free in both lists.
enum : uint32_t {
    kVerifyJudgeNoDates = 31,
    kVerifyJudgeDates = 33,
    kVerifyJudgeFile = 40,
    kVerifyJudgeThumb = 41,
    kVerifyHeader = 44,
    kVerifyLayout = 45,
    kVerifyCompareRange = 46,
};
// Used only for the log records of dates, which go out under this module and not under the
// agent's.
constexpr uint32_t kUtilModule = 6;
constexpr uint32_t kVerifyReadBuffer = 512;
const qmf_AviAreaConfig kVerifyReadArea{64 * 1024, 4, 16};
// The order is shared: avi_agent_ReadHeader stores the value of entry i in kindValues[i], and
// verify_header_valid compares that slot with the set definition's value for the same entry.
constexpr uint8_t kVerifyKinds[4] = {2, 4, 17, 18};

// What a header or layout read returns: a library code of the file interface and the
// port's out of memory; any other failure only leaves the record incomplete.
uint32_t verify_filtered(uint32_t r) { return CS_AviIsLibError(r) || r == AVI_SDK_ERR_NO_MEMORY ? r : 0; }

// An all-zero date-time stands for "not recorded". The field td counts too, so a record with
// nothing but td set is not empty.
bool verify_date_empty(const avi_DateTime& d) {
    return d.td == 0 && d.year == 0 && d.month == 0 && d.day == 0 && d.hour == 0 && d.minute == 0 && d.second == 0;
}
bool verify_date_equal(const avi_DateTime& a, const avi_DateTime& b) {
    return a.td == b.td && a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second;
}
// 2: not compared (no file, no recorded date), 0 equal, 1 different.
uint32_t verify_date_compare(uint32_t exists, const avi_DateTime& file, const avi_DateTime* recorded) {
    if (exists == 0 || recorded == nullptr || verify_date_empty(*recorded)) return 2;
    return verify_date_equal(file, *recorded) ? 0 : 1;
}

// The three index files: which exist, their sizes, their modification date-times.
struct VerifyFiles {
    // Slot 0 is the original, 1 the backup, 2 the thumbnail picture file; recorded dates, statuses
    // and labels use the same order. Everything starts at zero, so a file whose turn never came
    // counts as missing.
    uint32_t exists[3] = {};
    uint64_t sizes[3] = {};
    avi_DateTime dates[3] = {};
};
// 4113 when one of the paths is not a file.
uint32_t verify_files(avi_AVIndexAgent* agent, VerifyFiles* files) {
    // Stops at the first failure, and the dates are read only after all three files gave their
    // information. With one path that is not a file, all dates therefore stay zero.
    CS_AviAcsr* owner = agent->head.owner;
    avi_AviFileManager* manager = agent->head.pAviFileMan;
    qmf_AviPathDateTime d1{}, d2{};
    uint32_t r = avi_man_GetOrigPropFileInfo(owner, manager, &files->exists[0], &files->sizes[0], &d1, &d2);
    if (r == 0) r = avi_man_GetBkupPropFileInfo(owner, manager, &files->exists[1], &files->sizes[1], &d1, &d2);
    if (r == 0) r = avi_man_GetThumPictFileInfo(owner, manager, &files->exists[2], &files->sizes[2], &d1, &d2);
    if (r == 0) r = avi_man_GetModTimes(owner, manager, &files->dates[0], &files->dates[1], &files->dates[2]);
    return r;
}

// The two property files alone: what compares them, or reads their identifiers, does not
// depend on the thumbnail picture file. 4113 when one of the two paths is not a file.
uint32_t verify_prop_files(avi_AVIndexAgent* agent, VerifyFiles* files) {
    // The dates stay zero here, so callers may use only the existence and size of slots 0 and 1.
    CS_AviAcsr* owner = agent->head.owner;
    avi_AviFileManager* manager = agent->head.pAviFileMan;
    qmf_AviPathDateTime d1{}, d2{};
    uint32_t r = avi_man_GetOrigPropFileInfo(owner, manager, &files->exists[0], &files->sizes[0], &d1, &d2);
    if (r == 0) r = avi_man_GetBkupPropFileInfo(owner, manager, &files->exists[1], &files->sizes[1], &d1, &d2);
    return r;
}

void verify_date_params(avi_AVIndexAgent* agent, const avi_DateTime& d) {
    CS_AviLog* log = agent->pLog;
    // The seven values are logged as items 15 to 21. The cast keeps the low 16 bits of td, so a td
    // of -60 appears in the log as 65476.
    const uint32_t values[7] = {d.year, d.month, d.day, d.hour, d.minute, d.second, static_cast<uint16_t>(d.td)};
    for (uint32_t i = 0; i < 7; ++i) {
        if (log != nullptr)
            log->LogParam(kUtilModule, 15 + i, values[i]);
        else
            CS_AviLog::LogParamDefault(kUtilModule, 15 + i, values[i]);
    }
}

// Slot 0 gives the original and any other number the backup; there is no thumbnail object to be
// had here.
avi_FileObject* verify_object(avi_AVIndexAgent* agent, uint32_t which) {
    return which == 0 ? avi_man_GetOrigPropFile(agent->head.pAviFileMan) : avi_man_GetBkupPropFile(agent->head.pAviFileMan);
}

// The header fully valid: read whole, the set's format, identity and format
// bytes, an identifier the set definition does not reject, the set definition's kind values.
bool verify_header_valid(const avi_PropFileHeader& h) {
    // A header still zeroed fails at the first test, so a file that was never read is simply not
    // valid. The owner is not tested here; verify_judge_file does that separately, and so a file
    // of another owner can still be valid.
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    if (h.read == 0 || h.complete == 0 || h.formatVersion != static_cast<uint16_t>(spec->formatMajor)) return false;
    if (h.identityCode != spec->indexInfoCode || CS_AviSetDef::IsRejectedIndexName(h.identifier) != 0) return false;
    if (h.formatBytes[0] != spec->indexInfoMode || h.formatBytes[1] != spec->indexInfoFlag) return false;
    for (uint32_t i = 0; i < 4; ++i)
        if (h.kindValues[i] != static_cast<uint8_t>(CS_AviSetDef::GetCategoryParam(kVerifyKinds[i]))) return false;
    return true;
}

// The status of a property file (1-7) from its existence, date comparison and header.
uint32_t verify_judge_file(avi_AVIndexAgent* agent, uint32_t exists, uint64_t size, uint32_t c,
                           const avi_PropFileHeader& h) {
    // The order of the tests decides the status. The version comes before completeness because
    // avi_agent_ReadHeader stops early on a format it cannot read further: such a header has read
    // set and complete clear, and must give 5 (another version) rather than 6 (missing or not
    // readable). Then 7 is a header at odds with the set definition and 4 a valid one of another
    // owner.
    avi_agent_Trace(agent, kVerifyJudgeFile);
    avi_agent_Param(agent, 31, exists);
    avi_agent_Param(agent, 25, static_cast<uint32_t>(size));
    avi_agent_Param(agent, 32, c);
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    if (exists == 0 || h.read == 0) return 6;
    if (h.formatVersion != static_cast<uint16_t>(spec->formatMajor)) return 5;
    if (h.complete == 0) return 6;
    if (!verify_header_valid(h)) return 7;
    if (h.ownerId != static_cast<uint16_t>(agent->head.setDef->GetOwnerId())) return 4;
    // Only a fully accepted file gets here, and its date decides: no recorded date gives 1, an
    // equal date 2, a different date 3.
    return c == 2 ? 1 : c == 0 ? 2 : 3;
}

// Judged by existence and date alone: 4 missing, 1 no recorded date, 2 equal, 3 different. The
// numbers 1 to 3 mean the same as for a property file, but 4 does not.
uint32_t verify_judge_thumb(avi_AVIndexAgent* agent, uint32_t exists, uint32_t c) {
    avi_agent_Trace(agent, kVerifyJudgeThumb);
    if (exists == 0) return 4;
    return c == 2 ? 1 : c == 1 ? 3 : 2;
}

// One file's items read through a fresh index object, with the original's registration
// of writes off meanwhile.
template <typename Items>
uint32_t verify_read(avi_AVIndexAgent* agent, avi_FileObject* file, uint32_t function, Items items) {
    // The loaded index is lost: the reopen drops it and the close at the end leaves none open,
    // with the entry cache emptied. A caller that needs the index afterwards has to open it again.
    avi_agent_Trace(agent, function);
    qmf_AviFile* orig = avi_man_GetOrigPropHandle(agent->head.pAviFileMan);
    // From here on there must be no early return: the saved switch is put back only at the end,
    // and leaving sooner would keep the backup cache off.
    avi_bkcache_SaveSwitch(orig);
    avi_bkcache_BkupCacheOff(orig);
    CS_AviAcsr* owner = agent->head.owner;
    uint32_t r = avi_agent_ReopenIndex(agent);
    bool opened = false;
    if (r == 0) {
        r = avi_file_Open(owner, file);
        // Only a file opened here is closed here; a failed reopen or open leaves it alone.
        opened = r == 0;
    }
    if (r == 0) r = avi_sdk_ReadPropFile(owner, avi_file_GetHandle(file), kVerifyReadBuffer, &kVerifyReadArea);
    if (r == 0) r = items(owner);
    // The index is closed whatever happened before, and then the file. An error from reading stays
    // ahead of one from closing.
    uint32_t closed = avi_agent_CloseIndex(agent);
    if (r == 0) r = closed;
    if (opened) {
        closed = avi_file_Close(file);
        if (r == 0) r = closed;
    }
    avi_bkcache_RestoreSwitch(orig);
    return verify_filtered(r);
}

}  // namespace

uint32_t avi_agent_ReadHeader(avi_AVIndexAgent* agent, avi_FileObject* file, avi_PropFileHeader* header) {
    // A damaged file can come back with result 0, so callers must look at read and complete and
    // not only at the return value. The zeroed record is what marks the parts that were not
    // reached.
    std::memset(header, 0, sizeof *header);
    return verify_read(agent, file, kVerifyHeader, [&](CS_AviAcsr* owner) {
        uint32_t r = avi_sdk_GetFormatVersion(owner, &header->formatVersion);
        if (r != 0) return r;
        // Set as soon as the version is known, so that verify_judge_file can tell another version
        // from an unreadable file.
        header->read = 1;
        int32_t further = 0, second = 0;
        // A format without further support ends here with no error: read is 1, complete stays 0
        // and the remaining fields stay zero.
        if ((r = avi_sdk_GetFormatSupport(owner, &further, &second)) != 0 || further == 0) return r;
        uint32_t mode = 0, flag = 0;
        r = avi_sdk_GetHeaderWord2(owner, &header->ownerId);
        if (r == 0) r = avi_sdk_GetIndexInfoName(owner, &header->identityCode, header->identifier);
        if (r == 0) r = avi_sdk_GetIndexInfoMode(owner, &mode);
        if (r == 0) r = avi_sdk_GetIndexInfoFlag0(owner, &flag);
        // Stored even after a failed call, with what the two words then hold; complete is then not
        // set, and the checks test that first.
        header->formatBytes[0] = static_cast<uint8_t>(mode);
        header->formatBytes[1] = static_cast<uint8_t>(flag);
        for (uint32_t i = 0; r == 0 && i < 4; ++i)
            r = avi_sdk_GetBytePairValue(owner, kVerifyKinds[i], &header->kindValues[i]);
        // Has to stay the last step, since complete vouches for all the fields above.
        if (r == 0) header->complete = 1;
        return r;
    });
}

uint32_t avi_agent_ReadLayout(avi_AVIndexAgent* agent, avi_FileObject* file, avi_AgentLayout* layout) {
    // As with the header, a result of 0 does not mean that the layout was read; valid does, and it
    // is set only after the block count.
    std::memset(layout, 0, sizeof *layout);
    return verify_read(agent, file, kVerifyLayout, [&](CS_AviAcsr* owner) {
        uint32_t r = avi_sdk_GetPropFileBaseSize(owner, &layout->blockAreaOffset);
        if (r == 0) r = avi_sdk_GetThumbPictFileValue(owner, &layout->headerLength);
        int32_t further = 0, second = 0;
        if (r == 0) r = avi_sdk_GetFormatSupport(owner, &further, &second);
        if (r != 0 || further == 0) return r;
        uint16_t type = 0;
        if ((r = avi_sdk_GetPropBlockSize(owner, &layout->blockSize)) != 0) return r;
        // A table count of 0 leaves no first record to read, so the layout stays not valid without
        // an error.
        if ((r = avi_sdk_GetPropBlockTableCount(owner, &type)) != 0 || type == 0) return r;
        uint32_t record[4] = {};
        if ((r = avi_sdk_GetPropBlockTable(owner, 0, 1, record)) != 0) return r;
        layout->blockCount = avi_sdk_FileItemCount(record);
        layout->valid = 1;
        // The suffix is needed: the return type of the lambda is deduced, and a plain 0 would be
        // an int beside the uint32_t returns above.
        return 0u;
    });
}

uint32_t avi_agent_CompareRange(avi_AVIndexAgent* agent, avi_FileObject* a, avi_FileObject* b, uint32_t start,
                                uint32_t end, uint32_t* result) {
    CS_AviLog::LogFuncCallDefault(kAviAgentModule, kVerifyCompareRange);
    *result = 2;
    // An end before the start would make end - position wrap in the loop. An empty range is
    // allowed and ends with result 0, as no step finds a difference.
    if (end < start) return avi_agent_Fail(agent, kVerifyCompareRange, AVI_ERR_INTERNAL, __LINE__);
    CS_AviAcsr* owner = agent->head.owner;
    uint32_t r = avi_file_Open(owner, a);
    // The two flags record what was really opened, so the clean-up closes just that. If the first
    // file fails, the second is not tried and both flags are false.
    const bool openA = r == 0;
    if (r == 0) r = avi_file_Open(owner, b);
    const bool openB = openA && r == 0;
    uint32_t size = 0, remain = 0;
    if (r == 0) {
        // Each of the two buffers gets half of the free memory, rounded down to whole kilobytes:
        // 10000 free bytes give 9 * 512 = 4608 for each. Below 1024 the size stays 0, which the
        // next step turns into an out of memory failure.
        avi_lib_GetRemainMemorySize(owner, &remain);
        if (remain < 1024) avi_agent_Fail(agent, kVerifyCompareRange, AVI_ERR_INTERNAL, __LINE__);
        else size = remain / 1024 * 512;
    }
    void* bufA = nullptr;
    void* bufB = nullptr;
    // Buffers of no size cannot be had: they would compare nothing step after step, for ever.
    if (r == 0) r = size == 0 ? AVI_SDK_ERR_NO_MEMORY : avi_lib_Malloc(owner, size, &bufA);
    if (r == 0) r = avi_lib_Malloc(owner, size, &bufB);
    uint32_t differs = 0;
    // The last step is cut to what is left: 10000 bytes with buffers of 4608 are compared in steps
    // of 4608, 4608 and 784. As a step never exceeds end - position, the position cannot run past
    // the end or wrap. The first difference or failure ends the loop.
    for (uint32_t position = start; r == 0 && position < end && differs == 0;) {
        const uint32_t step = end - position < size ? end - position : size;
        qmf_AviFile* fa = avi_file_GetHandle(a);
        qmf_AviFile* fb = avi_file_GetHandle(b);
        r = avi_io_FSeekUInt32(fa, position, 0);
        if (r == 0) r = avi_io_FSeekUInt32(fb, position, 0);
        if (r == 0) r = avi_io_FRead(bufA, step, fa);
        if (r == 0) r = avi_io_FRead(bufB, step, fb);
        if (r == 0 && qmf_avi_MemCmp(bufA, bufB, step) != 0) {
            // This is the start of the differing step, not the differing byte, which lies
            // somewhere within the step.
            CS_AviLog::LogParamDefault(kAviAgentModule, 37, position);
            CS_AviLog::LogParamDefault(kAviAgentModule, 38, sys::address_word(bufA));
            CS_AviLog::LogParamDefault(kAviAgentModule, 39, sys::address_word(bufB));
            differs = 1;
        }
        position += step;
    }
    if (r == 0) *result = differs;
    // Keeps the first error while every release still runs. An early return in place of this would
    // leak a buffer or leave a file open.
    auto keep = [&](uint32_t e) {
        if (r == 0) r = e;
    };
    if (bufA != nullptr) keep(avi_lib_Free(owner, bufA));
    if (bufB != nullptr) keep(avi_lib_Free(owner, bufB));
    if (openA) keep(avi_file_Close(a));
    if (openB) keep(avi_file_Close(b));
    // A failure while releasing also withdraws the result, even if the bytes had been compared to
    // the end.
    if (r != 0) *result = 2;
    return r != 0 ? avi_agent_Fail(agent, kVerifyCompareRange, r, __LINE__) : 0;
}

uint32_t avi_agent_CompareFiles(avi_AVIndexAgent* agent, uint32_t* result) {
    *result = 1;
    // The result starts as 1, so the plain returns for a missing file and for differing layouts
    // mean "different". The cheap checks come first: existence, layouts and sizes, then the bytes.
    VerifyFiles files;
    uint32_t r = verify_prop_files(agent, &files);
    if (r == AVI_ERR_NOT_FILE || (r == 0 && (files.exists[0] == 0 || files.exists[1] == 0))) return 0;
    if (r != 0) return r;
    avi_AgentLayout layout[2];
    for (uint32_t i = 0; i < 2; ++i) {
        // Each read goes through its own fresh index object, so the index that was loaded before
        // is closed after this loop.
        if ((r = avi_agent_ReadLayout(agent, verify_object(agent, i), &layout[i])) != 0) return r;
        if (layout[i].valid == 0) {
            *result = 2;
            return 0;
        }
    }
    for (uint32_t i = 0; i < 2; ++i) {
        // Reckoned in 64 bits because the product can pass 32: blocks of 128 bytes, 40000000 of
        // them, make 5120000000, which would wrap to 825032704 and let a file that is too short
        // pass.
        const uint64_t used = uint64_t{layout[i].blockAreaOffset} + uint64_t{layout[i].blockSize} * layout[i].blockCount;
        if (files.sizes[i] < used) {
            *result = 2;
            return 0;
        }
    }
    if (layout[0].blockAreaOffset != layout[1].blockAreaOffset || layout[0].headerLength != layout[1].headerLength ||
        layout[0].blockSize != layout[1].blockSize || layout[0].blockCount != layout[1].blockCount)
        return 0;
    // Two ranges are compared: the header from 0, and the block area below if the headers agree.
    // Bytes between the two or behind the last block are not looked at, so files differing only
    // there count as identical.
    r = avi_agent_CompareRange(agent, verify_object(agent, 0), verify_object(agent, 1), 0, layout[0].headerLength,
                               result);
    if (r == 0 && *result == 0) {
        const uint64_t end = uint64_t{layout[0].blockAreaOffset} + uint64_t{layout[0].blockSize} * layout[0].blockCount;
        // avi_agent_CompareRange takes 32-bit positions; without this test the cast below would
        // cut the end and compare too little.
        if (end > 0xFFFFFFFFull) return avi_agent_Fail(agent, kVerifyCompareRange, AVI_ERR_BEYOND_32, __LINE__);
        r = avi_agent_CompareRange(agent, verify_object(agent, 0), verify_object(agent, 1), layout[0].blockAreaOffset,
                                   static_cast<uint32_t>(end), result);
    }
    return r;
}

namespace {

// The pair from the three files' recorded dates: each file's status, then the table.
uint32_t verify_judge_dates(avi_AVIndexAgent* agent, const avi_DateTime* recorded[3], uint32_t* kind,
                            uint32_t* target) {
    // The pair starts as (1, 0) and the table below has to lower it. A path that is not a file
    // ends at once with (0, 0), before any header is read.
    avi_agent_Trace(agent, kVerifyJudgeDates);
    *kind = 1;
    *target = 0;
    VerifyFiles files;
    uint32_t r = verify_files(agent, &files);
    if (r == AVI_ERR_NOT_FILE) {
        *kind = 0;
        return 0;
    }
    if (r != 0) return avi_agent_Fail(agent, kVerifyJudgeDates, r, __LINE__);
    uint32_t status[3] = {};
    static const char* const kLabels[3] = {"OrigPropFile Status No", "BackupPropFile Status No",
                                           "ThumbPictFile Status No"};
    for (uint32_t i = 0; i < 3; ++i) {
        // The dates are logged only when there are two to compare, first the file's and then the
        // recorded one.
        if (files.exists[i] != 0 && recorded[i] != nullptr && !verify_date_empty(*recorded[i])) {
            verify_date_params(agent, files.dates[i]);
            verify_date_params(agent, *recorded[i]);
        }
        const uint32_t c = verify_date_compare(files.exists[i], files.dates[i], recorded[i]);
        if (i < 2) {
            avi_PropFileHeader header{};
            // A missing file is not read; its header stays zeroed and verify_judge_file gives it
            // 6.
            if (files.exists[i] != 0 && (r = avi_agent_ReadHeader(agent, verify_object(agent, i), &header)) != 0)
                return avi_agent_Fail(agent, kVerifyJudgeDates, r, __LINE__);
            status[i] = verify_judge_file(agent, files.exists[i], files.sizes[i], c, header);
        } else {
            status[i] = verify_judge_thumb(agent, files.exists[i], c);
        }
        CS_AviMon::PrintError(kLabels[i], status[i]);
        avi_agent_Param(agent, 34 + i, status[i]);
    }
    const uint32_t p = status[0], q = status[1], t = status[2];
    // q12 is an accepted backup whose date does not speak against it, t12 the same for the
    // thumbnail file, and t123 just says that the thumbnail file exists.
    const bool q12 = q == 1 || q == 2, t12 = t == 1 || t == 2, t123 = t12 || t == 3;
    bool compare = false;
    uint32_t elseKind = 0, elseTarget = 0;
    // Good statuses alone do not make the index normal; the contents must be identical too. With
    // statuses 2, 2, 2 and differing files the pair becomes (0, 0).
    if ((p == 1 || p == 2) && q12 && t12) {
        compare = true;
    } else if (p == 5 && (q12 || q == 4) && t123) {
        *kind = 2, *target = 1;
        // The original has another format version while the backup can be used: the pair (2, 1),
        // which avi_agent_CheckPropFiles turns into the state for restoring the original.
        return 0;
    } else if (p == 4 && q12 && t123) {
        *kind = 2, *target = 2;
        // The original is valid but of another owner and the backup is acceptable: the pair (2,
        // 2), the state for restoring the backup.
        return 0;
    } else if (p == 4 && (q == 3 || q == 4 || q == 5) && t123) {
        // Here both may have been changed together. Identical files keep (1, 0); otherwise the
        // original is preferred with (2, 2).
        compare = true;
        elseKind = 2, elseTarget = 2;
    } else {
        *kind = 0;
        // Covers all the other combinations, among them an original whose date differs (status 3),
        // even if its contents are whole. avi_agent_CheckPropFiles takes a second look at those.
        return 0;
    }
    uint32_t result = 2;
    if (compare && (r = avi_agent_CompareFiles(agent, &result)) != 0)
        return avi_agent_Fail(agent, kVerifyJudgeDates, r, __LINE__);
    // Not comparable (2) is handled like different (1): only a proven match keeps (1, 0).
    if (result != 0) *kind = elseKind, *target = elseTarget;
    return 0;
}

// The pair without recorded dates: the thumbnail file and a fully valid original, a backup
// and the two property files identical.
uint32_t verify_judge_no_dates(avi_AVIndexAgent* agent, uint32_t* kind, uint32_t* target) {
    avi_agent_Trace(agent, kVerifyJudgeNoDates);
    *kind = 0;
    *target = 0;
    // The pair stays (0, 0) unless every test below is passed, so each early return with 0 means
    // an index judged damaged and not a failed call.
    VerifyFiles files;
    uint32_t r = verify_files(agent, &files);
    if (r == AVI_ERR_NOT_FILE) return 0;
    if (r != 0) return avi_agent_Fail(agent, kVerifyJudgeNoDates, r, __LINE__);
    if (files.exists[2] == 0 || files.exists[0] == 0) return 0;
    avi_PropFileHeader header{};
    if ((r = avi_agent_ReadHeader(agent, verify_object(agent, 0), &header)) != 0)
        return avi_agent_Fail(agent, kVerifyJudgeNoDates, r, __LINE__);
    if (!verify_header_valid(header) || files.exists[1] == 0) return 0;
    uint32_t result = 2;
    if ((r = avi_agent_CompareFiles(agent, &result)) != 0) return avi_agent_Fail(agent, kVerifyJudgeNoDates, r, __LINE__);
    if (result == 0) *kind = 1;
    return 0;
}

// 1 when both property files are whole and of this format but one of them names another
// identifier than the set's own.
uint32_t verify_foreign_identifier(avi_AVIndexAgent* agent, uint32_t* flag) {
    *flag = 0;
    VerifyFiles files;
    uint32_t r = verify_prop_files(agent, &files);
    if (r == AVI_ERR_NOT_FILE) return 0;
    // r is 0 here if a file is merely missing, so the caller gets flag 0 without an error.
    if (r != 0 || files.exists[0] == 0 || files.exists[1] == 0) return r;
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    bool other = false;
    for (uint32_t i = 0; i < 2; ++i) {
        avi_PropFileHeader h{};
        if ((r = avi_agent_ReadHeader(agent, verify_object(agent, i), &h)) != 0) return r;
        // One file that is not whole clears the question for both, so the loop goes on to the
        // second file even when the first already names another identifier.
        if (h.read == 0 || h.complete == 0 || h.formatVersion != static_cast<uint16_t>(spec->formatMajor) ||
            h.identityCode != spec->indexInfoCode)
            return 0;
        // The whole field is compared, including any bytes behind the end of the name.
        if (qmf_avi_MemCmp(h.identifier, spec->indexInfoName, sizeof h.identifier) != 0) other = true;
    }
    *flag = other ? 1 : 0;
    return 0;
}

// The gate is optional: avi_agent_GetHeaderValues passes false and so runs without the state
// check. The null test and the trace apply either way.
uint32_t verify_begin(avi_AVIndexAgent* agent, uint32_t function, uint32_t line, bool gated) {
    if (agent == nullptr) return avi_agent_Fail(nullptr, function, AVI_ERR_NULL_HANDLE, line);
    avi_agent_Trace(agent, function);
    uint32_t r = gated ? avi_agent_CheckState(agent, function) : 0;
    return r != 0 ? avi_agent_Fail(agent, function, r, line) : 0;
}

}  // namespace

// ---- the operations -------------------------------------------------------------------------

uint32_t avi_agent_CheckPropFiles(avi_AVIndexAgent* agent, uint32_t haveRecord, const avi_DateTime* origDate,
                                  const avi_DateTime* bkupDate, const avi_DateTime* thumbDate, uint32_t prevKind,
                                  uint32_t prevTarget, uint32_t* kind, uint32_t* target) {
    // The outputs hold (1, 0) from the start, so on a failure they do not show the true state;
    // callers have to test the return value first.
    uint32_t k = 1, t = 0;
    if (kind != nullptr) *kind = k;
    if (target != nullptr) *target = t;
    uint32_t r = verify_begin(agent, kAgentCheckPropFiles, __LINE__, true);
    if (r != 0) return r;
    if (kind == nullptr || target == nullptr) return avi_agent_Fail(agent, kAgentCheckPropFiles, AVI_ERR_RANGE, __LINE__);
    const avi_DateTime* recorded[3] = {origDate, bkupDate, thumbDate};
    if (haveRecord == 0) {
        r = verify_judge_no_dates(agent, &k, &t);
    } else {
        VerifyFiles files;
        r = verify_files(agent, &files);
        if (r == AVI_ERR_NOT_FILE) r = 0;  // counted as missing
        bool anyDiffers = false;
        // A missing file or a missing recorded date gives 2 and counts as a difference too. Only
        // three files with three equal dates take the short way below.
        for (uint32_t i = 0; i < 3; ++i)
            if (verify_date_compare(files.exists[i], files.dates[i], recorded[i]) != 0) anyDiffers = true;
        if (r == 0 && anyDiffers) {
            // A judgement of (0, 0) can rest on the dates alone. Statuses 3, 3, 2 end that way,
            // yet if the original's header is valid and the backup is identical, the second look
            // makes the pair (1, 0) again.
            r = verify_judge_dates(agent, recorded, &k, &t);
            if (r == 0 && k == 0) {
                // Judged a damaged index: a whole original identical with its backup is
                // normal all the same.
                VerifyFiles again;
                uint32_t e = verify_files(agent, &again);
                if (e != 0 && e != AVI_ERR_NOT_FILE) return avi_agent_Fail(agent, kAgentCheckPropFiles, e, __LINE__);
                if (e == 0 && (again.exists[0] == 0 || again.exists[1] == 0 || again.exists[2] == 0)) {
                    *kind = 0;
                    *target = 0;
                    return 0;
                }
                avi_PropFileHeader header{};
                uint32_t result = 2;
                // If a path was not a file, e is not 0 and nothing is read; the zeroed header then
                // fails the validity test and the pair stays (0, 0).
                if (e == 0 && (e = avi_agent_ReadHeader(agent, verify_object(agent, 0), &header)) != 0)
                    return avi_agent_Fail(agent, kAgentCheckPropFiles, e, __LINE__);
                if (verify_header_valid(header)) {
                    if ((e = avi_agent_CompareFiles(agent, &result)) != 0)
                        return avi_agent_Fail(agent, kAgentCheckPropFiles, e, __LINE__);
                    if (result == 0) k = 1, t = 0;
                }
                avi_agent_Param(agent, 47, k);
                avi_agent_Param(agent, 48, t);
            }
        } else if (r == 0 && prevKind == 1) {
            // The dates all match, but an index last found normal is still judged by its headers
            // and contents.
            r = verify_judge_dates(agent, recorded, &k, &t);
        } else if (r == 0) {
            // With unchanged files an earlier finding other than normal is taken over as it was,
            // without reading them.
            k = prevKind;
            t = prevTarget;
        }
    }
    if (r != 0) return avi_agent_Fail(agent, kAgentCheckPropFiles, r, __LINE__);
    // A normal index is opened in full, as the capacity check needs its thumbnail record. A
    // failure to load it fails the whole operation. Growth state 1 changes the pair to (2, 3); the
    // states 0 and 2 leave it.
    if (k == 1) {
        uint32_t growth = 0;
        r = avi_agent_OpenByFileStatus(agent, 1, 1, 0);
        if (r == 0) r = avi_man_SetOrigPropFileOpen(agent->head.owner, agent->head.pAviFileMan, 0);
        if (r == 0) r = avi_agent_CalcCapacity(agent, &growth, nullptr, nullptr);
        if (r != 0) return avi_agent_Fail(agent, kAgentCheckPropFiles, r, __LINE__);
        if (growth == 1) k = 2, t = 3;
    }
    uint32_t foreign = 0;
    if ((r = verify_foreign_identifier(agent, &foreign)) != 0) return avi_agent_Fail(agent, kAgentCheckPropFiles, r, __LINE__);
    // Stored after the last header read, because each of those empties the entry cache and the
    // flag with it.
    const uint32_t stored = avi_cache_SetPropFilesValid(agent->values.pEntryCache, foreign);
    // With a foreign identifier neither file is used to restore the other; the pair falls back to
    // (0, 0). The pairs (1, 0) and (2, 3) are not affected.
    if (foreign == 1 && k == 2 && (t == 1 || t == 2)) k = 0, t = 0;
    uint32_t state = CS_AviFileState::NEED_FORMAT;
    // The pair (2, 3) counts as NORMAL, since the index can be used as it is. A target other than
    // 1 to 3 with kind 2, which can come in through prevTarget, is refused before the file state
    // is changed.
    if (k == 1 || (k == 2 && t == 3)) state = CS_AviFileState::NORMAL;
    else if (k == 2 && t == 1) state = CS_AviFileState::NEED_ORIGINAL_RESTORE;
    else if (k == 2 && t == 2) state = CS_AviFileState::NEED_BACKUP_RESTORE;
    else if (k == 2) return avi_agent_Fail(agent, kAgentCheckPropFiles, AVI_ERR_INTERNAL, __LINE__);
    if (agent->head.pFileState != nullptr) agent->head.pFileState->SetState(state);
    *kind = k;
    *target = t;
    return stored;
}

uint32_t avi_agent_CheckPropFileStatus(avi_AVIndexAgent* agent, uint32_t type, uint32_t kind, uint32_t* statusKind,
                                       uint32_t* statusTarget) {
    if (statusKind != nullptr) *statusKind = 1;
    if (statusTarget != nullptr) *statusTarget = 0;
    uint32_t r = verify_begin(agent, kAgentCheckPropFileStatus, __LINE__, true);
    if (r != 0) return r;
    if (statusKind == nullptr || statusTarget == nullptr)
        return avi_agent_Fail(agent, kAgentCheckPropFileStatus, AVI_ERR_RANGE, __LINE__);
    if ((r = avi_agent_CheckAviFiles(agent)) != 0) return avi_agent_Fail(agent, kAgentCheckPropFileStatus, r, __LINE__);
    // Type 1 checks both files. Type 2 checks one: the original for kind 2, the backup for kind 1,
    // and none for another kind. Nothing to check leaves the status at 1, except for type 0 below.
    bool checks[2] = {type == 1 || (type == 2 && kind == 2), type == 1 || (type == 2 && kind == 1)};
    for (uint32_t i = 0; i < 2; ++i) {
        if (!checks[i]) continue;
        avi_PropFileHeader header{};
        if ((r = avi_agent_ReadHeader(agent, verify_object(agent, i), &header)) != 0)
            return avi_agent_Fail(agent, kAgentCheckPropFileStatus, r, __LINE__);
        // The first file that is not valid settles the answer, and the second is then not read.
        if (!verify_header_valid(header)) {
            *statusKind = 0;
            return 0;
        }
    }
    if (type == 0) *statusKind = 0;
    return 0;
}

uint32_t avi_agent_GetHeaderValues(avi_AVIndexAgent* agent, uint32_t type, uint32_t kind, uint32_t* origValue,
                                   uint32_t* bkupValue) {
    if (origValue != nullptr) *origValue = 0;
    if (bkupValue != nullptr) *bkupValue = 0;
    uint32_t r = verify_begin(agent, kAgentGetHeaderValues, __LINE__, false);
    if (r != 0) return r;
    if (type != 1 && type != 2) return 0;
    CS_AviAcsr* owner = agent->head.owner;
    avi_AviFileManager* manager = agent->head.pAviFileMan;
    // The same choice as in avi_agent_CheckPropFileStatus: for type 2, kind 2 means the original
    // and kind 1 the backup.
    const bool reads[2] = {type == 1 || kind == 2, type == 1 || kind == 1};
    uint32_t* values[2] = {origValue, bkupValue};
    for (uint32_t i = 0; r == 0 && i < 2; ++i) {
        if (!reads[i]) continue;
        // Each file needs a fresh index object, and this also closes what the pass before had
        // opened. After the last pass the object stays open, but its entry cache has not been
        // loaded.
        r = avi_agent_ReopenIndex(agent);
        if (r == 0) r = i == 0 ? avi_man_SetOrigPropFileOpen(owner, manager, 0) : avi_man_OpenBkupPropFile(owner, manager, 0);
        qmf_AviFile* handle = i == 0 ? avi_man_GetOrigPropHandle(manager) : avi_man_GetBkupPropHandle(manager);
        if (r == 0) r = avi_sdk_ReadPropFile(owner, handle, kVerifyReadBuffer, &kVerifyReadArea);
        uint32_t value = 0;
        if (r == 0) r = avi_sdk_GetIndexHeaderValue(owner, &value);
        // Written file by file, so if the backup fails the original's value has already been
        // handed out.
        if (r == 0 && values[i] != nullptr) *values[i] = value;
    }
    return r != 0 ? avi_agent_Fail(agent, kAgentGetHeaderValues, r, __LINE__) : 0;
}

uint32_t avi_agent_ComparePropFiles(avi_AVIndexAgent* agent, uint32_t* identical) {
    if (identical != nullptr) *identical = 0;
    uint32_t r = verify_begin(agent, kAgentComparePropFiles, __LINE__, true);
    if (r != 0) return r;
    uint32_t result = 1;
    if ((r = avi_agent_CompareFiles(agent, &result)) != 0) return avi_agent_Fail(agent, kAgentComparePropFiles, r, __LINE__);
    // Files that cannot be compared (result 2) are reported as not identical, the same as files
    // that differ.
    if (identical != nullptr) *identical = result == 0 ? 1 : 0;
    return 0;
}

uint32_t avi_agent_CheckAviFiles(avi_AVIndexAgent* agent) {
    if (agent == nullptr) return AVI_ERR_NULL_HANDLE;
    avi_agent_Trace(agent, kAgentCheckAviFiles);
    uint32_t exists = 0;
    uint32_t r = avi_man_CheckAviInfoDir(agent->head.owner, agent->head.pAviFileMan, &exists);
    // A missing directory is no error for the call above, so it is turned into one here; otherwise
    // the files would be looked for in a directory that is not there.
    if (r == 0 && exists == 0) r = AVI_ERR_NO_AVI_FILE;
    if (r == 0) r = avi_man_CheckAviFiles(agent->head.owner, agent->head.pAviFileMan);
    return r != 0 ? avi_agent_Fail(agent, kAgentCheckAviFiles, r, __LINE__) : 0;
}
