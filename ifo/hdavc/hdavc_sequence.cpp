#include "ifo/hdavc/hdavc_sequence.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "mpr/filter/copy/dub_table.h"
#include "mpr/filter/copy/entry_id_list.h"
#include "mpr/utils/mpr_log.h"

namespace {
constexpr const char* kHdavcCommonSource = "./hdAvcIfo_CommonSequence";
constexpr UInt32 kDummySubId = 0xff44;

void hdavc_com_line(const char* text) {
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStr("[IFO|Com]");
    dbg.PutStrLn(text);
}

void hdavc_com_value(const char* text, UInt32 value) {
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStr("[IFO|Com]");
    dbg.PutStr(text);
    dbg.PutDecLn(value);
}
}  // namespace

// ---- the default class ----

UInt32 hdAvcIfo_dummySequence::NotSupported(UInt32 number) {
    log::Put(16, hdAvcIfo_Log::kMainId, kDummySubId, number, hdavc::kNotSupported >> 16, hdavc::kNotSupported & 0xffff);
    return hdavc::kNotSupported;
}

// The defaults take the operations' parameters only to refuse them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define HDAVC_DUMMY_DEFINE(name, number, line, params, args) \
    UInt32 hdAvcIfo_dummySequence::name params { return NotSupported(line); }
HDAVC_FORWARDED_OPS(HDAVC_DUMMY_DEFINE)
HDAVC_SEQUENCE_OWN_OPS(HDAVC_DUMMY_DEFINE)
HDAVC_API_DEFAULT_OPS(HDAVC_DUMMY_DEFINE)
HDAVC_API_CLEARED_OPS(HDAVC_DUMMY_DEFINE)
HDAVC_API_UNGUARDED_OPS(HDAVC_DUMMY_DEFINE)
HDAVC_MENU_OPS(HDAVC_DUMMY_DEFINE)
#undef HDAVC_DUMMY_DEFINE
#pragma GCC diagnostic pop

UInt32 hdAvcIfo_dummySequence::Format(dfs_If*) { return NotSupported(96); }
UInt32 hdAvcIfo_dummySequence::AddEPInfo(const hdAvcIfo_EpRecord*, UInt32, UInt32, const void*,
                                         const hdAvcIfo_SeamlessRecord*, UInt8) {
    return NotSupported(1338);
}
UInt32 hdAvcIfo_dummySequence::GetContentRecorded(void*, UInt32) { return NotSupported(1473); }
UInt32 hdAvcIfo_dummySequence::GetPgStream(UInt32, UInt32, UInt32, const void*, void*) { return NotSupported(153); }
UInt32 hdAvcIfo_dummySequence::CopyChapter(const pub_EntryId::EntryId*, const pub_EntryId::EntryId*, UInt32, void*,
                                           UInt32) {
    return NotSupported(1794);
}
UInt32 hdAvcIfo_dummySequence::MoveChapter(const pub_EntryId::EntryId*, const pub_EntryId::EntryId*, UInt32, void*,
                                           UInt32) {
    return NotSupported(1813);
}
UInt32 hdAvcIfo_dummySequence::DeleteChapter(const pub_EntryId::EntryId*, UInt32, void*, UInt32) {
    return NotSupported(1830);
}
UInt32 hdAvcIfo_dummySequence::ProtectChapter(const pub_EntryId::EntryId*, UInt32, void*, UInt32, UInt8) {
    return NotSupported(1879);
}
UInt32 hdAvcIfo_dummySequence::GetDubbingResultInfo(UInt32*, UInt32*, UInt32*) { return NotSupported(1692); }
UInt32 hdAvcIfo_dummySequence::SetCallback(hdAvcIfo_Callback, unsigned long, void*) { return NotSupported(2644); }
UInt32 hdAvcIfo_dummySequence::GetReservedPhotoMovieResource(UInt32*, UInt32*) { return NotSupported(551); }
UInt32 hdAvcIfo_dummySequence::AddDetectedFaceInfo(UInt32, const char*, const hdAvcIfo_FaceRecord*) {
    return NotSupported(1405);
}
UInt32 hdAvcIfo_dummySequence::AddGpsInfo(UInt32, const hdAvcIfo_GpsRecord*) { return NotSupported(1420); }
UInt32 hdAvcIfo_dummySequence::GetReadInfo(hdAvcIfo_ReadInfo*) { return NotSupported(1208); }

UInt32 hdAvcIfo_dummySequence::GetEffectInfo(void*, void*) { return NotSupported(1974); }
UInt32 hdAvcIfo_dummySequence::MakePresentationInfo(void*, void*, void*, void*, void*, pub_EntryId::EntryId*, void*,
                                                    void*) {
    return NotSupported(1231);
}
UInt32 hdAvcIfo_dummySequence::ReservedOperation() { return NotSupported(730); }

// ---- the common sequence ----

hdAvcIfo_CommonSequence::hdAvcIfo_CommonSequence(UInt32 deviceType)
    : mp_lib(nullptr), m_entryId{}, m_otherEntryId{}, mb_hasOtherEntryId(0), m_callback(DummyCallback), m_callbackUserData(0), m_callbackContext(nullptr), mp_entryIdList(nullptr),
      mp_srcEntryId(nullptr), mp_dstEntryId(nullptr), m_srcCount(0), mp_MemoryBuff(nullptr), m_bufSize(0),
      mb_cancel(0), m_operationMode(0), m_dubbingMode(0), m_dubResultInfo(0), m_rsltDubbingContentCnt(0),
      m_rsltSkipContentCnt(0), mp_dubChapterList(nullptr), mp_dubFileList(nullptr), m_execDubbingFileCnt(0) {
    mp_lib = new hdAvcIfo_Lib(deviceType);
}

hdAvcIfo_CommonSequence::~hdAvcIfo_CommonSequence() {
    DeleteEntryIdList();
    // The lists' entries live in the caller's pool; their control objects are ours, and a
    // medium unloaded in the middle of a dubbing would otherwise lose them.
    DestroyDubbingInfoList();
    delete mp_lib;
    mp_lib = nullptr;
}

#define HDAVC_COMMON_FORWARD(name, number, line, params, args) \
    UInt32 hdAvcIfo_CommonSequence::name params { return mp_lib->name args; }
HDAVC_FORWARDED_OPS(HDAVC_COMMON_FORWARD)
#undef HDAVC_COMMON_FORWARD
#define HDAVC_COMMON_BOOL(name, number, clears) \
    bool hdAvcIfo_CommonSequence::name() { return mp_lib->name(); }
HDAVC_BOOL_OPS(HDAVC_COMMON_BOOL)
#undef HDAVC_COMMON_BOOL

UInt32 hdAvcIfo_CommonSequence::AddEPInfo(const hdAvcIfo_EpRecord* ep, UInt32 count, UInt32 last,
                                          const void* dateTime, const hdAvcIfo_SeamlessRecord* seamless,
                                          UInt8 seamlessEnable) {
    return mp_lib->AddEPInfo(ep, count, last, dateTime, seamless, seamlessEnable);
}

UInt32 hdAvcIfo_CommonSequence::GetReservedPhotoMovieResource(UInt32* amount, UInt32* second) {
    return mp_lib->GetReservedPhotoMovieResource(amount, second);
}

UInt32 hdAvcIfo_CommonSequence::GetUnwrittenFileInfo(void* info) { return mp_lib->GetUnwrittenFileInfo(info); }

UInt32 hdAvcIfo_CommonSequence::AddDetectedFaceInfo(UInt32 count, const char* engine,
                                                    const hdAvcIfo_FaceRecord* records) {
    hdavc_com_value("AddDetectedFaceInfo face count : ", count);
    return mp_lib->AddDetectedFaceInfo(count, engine, records);
}

UInt32 hdAvcIfo_CommonSequence::GetReadInfo(hdAvcIfo_ReadInfo* info) { return mp_lib->GetReadInfo(info); }

UInt32 hdAvcIfo_CommonSequence::GetEffectInfo(void* first, void* second) {
    if (first == nullptr || second == nullptr) return hdavc::kBadArgument;
    hdAvcIfo_Play::EffectRecord effects[2] = {};
    const UInt32 rc = mp_lib->GetEffectInfo(&effects[0], &effects[1]);
    if (rc != hdavc::kOk) return rc;
    void* const out[2] = {first, second};
    for (UInt32 k = 0; k < 2; ++k) {
        const hdAvcIfo_Play::EffectRecord& e = effects[k];
        UInt8* at = static_cast<UInt8*>(out[k]);
        const UInt32 words[4] = {static_cast<UInt32>(e.pts >> 32), static_cast<UInt32>(e.pts), e.duration, e.type};
        at[0] = static_cast<UInt8>(e.on);
        std::memcpy(at + 4, words, sizeof words);
        std::memcpy(at + 20, e.params, sizeof e.params);
    }
    return hdavc::kOk;
}

UInt32 hdAvcIfo_CommonSequence::AddGpsInfo(UInt32 count, const hdAvcIfo_GpsRecord* records) {
    hdavc_com_value("AddGpsInfo gps count : ", count);
    return mp_lib->AddGpsInfo(count, records);
}

UInt32 hdAvcIfo_CommonSequence::GetPgStream(UInt32 number, UInt32 timeLow, UInt32 timeBit32, const void* date,
                                            void* out) {
    return mp_lib->GetPgStream(number, timeLow, timeBit32, date, out);
}

UInt32 hdAvcIfo_CommonSequence::Format(dfs_If* fileSystem) {
    m_operationMode = 0;
    return mp_lib->Format(fileSystem);
}

UInt32 hdAvcIfo_CommonSequence::SetCallback(hdAvcIfo_Callback callback, unsigned long userData, void* context) {
    m_callback = callback != nullptr ? callback : DummyCallback;
    m_callbackUserData = userData;
    m_callbackContext = context;
    return hdavc::kOk;
}

UInt32 hdAvcIfo_CommonSequence::SetMediaName(UInt8 charCode, const char* name) {
    return mp_lib->SetMediaName(charCode, name);
}

UInt32 hdAvcIfo_CommonSequence::GetMediaName(UInt8* charCode, char* name) {
    return mp_lib->GetMediaName(name, charCode);
}

UInt32 hdAvcIfo_CommonSequence::GetMediaStatus(hdAvcIfo_MediaStatus* status) { return mp_lib->GetMediaStatus(status); }

UInt32 hdAvcIfo_CommonSequence::ConvertCategory(UInt32 category, UInt32* titleType) {
    if (category > 2) return hdavc::kBadArgument;
    *titleType = category;
    return hdavc::kOk;
}

UInt32 hdAvcIfo_CommonSequence::ConvertEntryId(const pub_EntryId::EntryId& entry, UInt32* titleType, UInt32* group) {
    UInt32 rc = ConvertCategory(entry.entryType, titleType);
    if (rc == hdavc::kOk) *group = ConvertGroupId(entry.groupId);
    return rc;
}

UInt32 hdAvcIfo_CommonSequence::ConvertFuncFlags(UInt32 flags) {
    UInt32 out = flags & 0xff;
    for (UInt32 bit = 0; bit < 4; ++bit) {
        if ((flags & 0x100u << bit) != 0) out |= 0x10000u << bit;
        if ((flags & 0x1000u << bit) != 0) out |= 0x1000000u << bit;
    }
    if ((flags & 0x10000) != 0) out |= 0x10000000;
    if ((flags & 0x20000) != 0) out |= 0x80000000;
    return out;
}

UInt32 hdAvcIfo_CommonSequence::ResumeInfoToPlayPosition(const hdAvcIfo_EntryResumeInfo* resume,
                                                         pub_EntryId::EntryId* entry) {
    if (resume == nullptr || entry == nullptr) {
        hdAvcIfo_Log::LogError(kHdavcCommonSource, __LINE__, hdavc::kBadArgument);
        return hdavc::kBadArgument;
    }
    *entry = resume->entry;
    return hdavc::kOk;
}

UInt32 hdAvcIfo_CommonSequence::GetResumeInfo(hdAvcIfo_EntryResumeInfo* record) {
    if (record == nullptr) {
        hdAvcIfo_Log::LogError(kHdavcCommonSource, __LINE__, hdavc::kBadArgument);
        return hdavc::kBadArgument;
    }
    UInt32 rc = mp_lib->GetResumeInfo(&record->resume);
    if (rc != hdavc::kOk) {
        hdAvcIfo_Log::LogError(kHdavcCommonSource, __LINE__, rc);
        return rc;
    }
    record->entry = m_entryId;
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    const char* labels[3] = {"[IFO|Com]p_entry_resume->entryId.category = ", "[IFO|Com]p_entry_resume->entryId.groupId = ",
                             "[IFO|Com]p_entry_resume->entryId.contentId = "};
    const UInt32 values[3] = {m_entryId.entryType, m_entryId.groupId, m_entryId.contentId};
    for (UInt32 i = 0; i < 3; ++i) {
        dbg.PutStr(labels[i]);
        dbg.PutHexLn(8, values[i]);
    }
    const hdAvcIfo_ResumeInfo& r = record->resume;
    dbg.PutStr("  category    : ");
    dbg.PutStrLn(r.category == 0 ? "REAL" : r.category == 1 ? "VIRTUAL" : "HIGHLIGHT");
    dbg.PutStr("  playlistID  : ");
    dbg.PutDecLn(r.playListId);
    if (r.playItemId == 0xffff) {
        dbg.PutStrLn("  playitemID  : UNKNOWN");
    } else {
        dbg.PutStr("  playitemID  : ");
        dbg.PutDecLn(r.playItemId);
    }
    dbg.PutStr("  mark ID     : ");
    dbg.PutDecLn(r.markId);
    dbg.PutStr("  titleNo     : ");
    dbg.PutDecLn(r.titleNo);
    dbg.PutStr("  chapterNo   : ");
    dbg.PutDecLn(r.chapterNo);
    if (r.epIndex == -2) {
        dbg.PutStrLn("  epIndex     : CHAPTER TOP");
    } else if (r.epIndex == -1) {
        dbg.PutStrLn("  epIndex     : CHAPTER END");
    } else {
        dbg.PutStr("  epIndex     : ");
        dbg.PutDecLn(static_cast<UInt32>(r.epIndex));
    }
    dbg.PutStrLn("  ptsEPStart  : UNKNOWN");
    return hdavc::kOk;
}

UInt32 hdAvcIfo_CommonSequence::GetTitleCntOfResolution(UInt32 category, UInt32 resolution, UInt32* count) {
    UInt32 titleType = 0;
    UInt32 rc = ConvertCategory(category, &titleType);
    if (rc != hdavc::kOk) {
        hdAvcIfo_Log::LogError(kHdavcCommonSource, __LINE__, rc);
        return rc;
    }
    return mp_lib->GetTitleCnt(titleType, resolution, count);
}

UInt32 hdAvcIfo_CommonSequence::CheckSalvageStatus(dfs_If* fileSystem, UInt32 mediaType, bool* needSalvage,
                                                   bool* needRestartRestructure, bool* needReload) {
    return mp_lib->CheckSalvageStatus(fileSystem, mediaType, needSalvage, needRestartRestructure, needReload);
}

void hdAvcIfo_CommonSequence::DummyCallback(unsigned long, unsigned long eventId, void*, unsigned long, void*) {
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStr("DummyCallback EventID[%x] = ");
    dbg.PutHexLn(8, static_cast<UInt32>(eventId));
}

void hdAvcIfo_CommonSequence::UpdateProgress(UInt32 result, UInt32 eventId, UInt32 executed, UInt32 total) {
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStr("[IFO|Com]UpdateProgress : total contents = ");
    dbg.PutDec(total);
    dbg.PutStr("  exec contents = ");
    dbg.PutDecLn(executed);
    UInt32 record[3] = {result, executed, total};
    m_callback(m_callbackUserData, eventId, record, sizeof record, m_callbackContext);
}

template <class Begin, class Exec, class End>
UInt32 hdAvcIfo_CommonSequence::RunChapterSteps(Begin begin, Exec exec, End end) {
    UInt32 step = begin();
    UInt32 ended;
    if (step != hdavc::kOk) {
        ended = end(step);
    } else {
        step = exec();
        ended = end(step);
        if (step == hdavc::kOk) return ended;
    }
    if (step == hdavc::kCancelled && ended != hdavc::kOk) return ended;
    return step;
}

UInt32 hdAvcIfo_CommonSequence::CopyChapter(const pub_EntryId::EntryId* sources,
                                            const pub_EntryId::EntryId* destination, UInt32 count, void* memory,
                                            UInt32 memorySize) {
    if (count == 0 || sources == nullptr) {
        hdAvcIfo_Log::LogError(kHdavcCommonSource, __LINE__, hdavc::kBadArgument);
        return hdavc::kBadArgument;
    }
    mp_srcEntryId = sources;
    mp_dstEntryId = destination;
    m_srcCount = count;
    mp_MemoryBuff = memory;
    m_bufSize = memorySize;
    return RunChapterSteps([this] { return BeginCopyChapter(); }, [this] { return ExecCopyChapter(); },
                           [this](UInt32 r) { return EndCopyChapter(r); });
}

UInt32 hdAvcIfo_CommonSequence::MoveChapter(const pub_EntryId::EntryId* sources,
                                            const pub_EntryId::EntryId* destination, UInt32 count, void* memory,
                                            UInt32 memorySize) {
    if (count == 0 || sources == nullptr || sources[0].entryType != 1) {
        hdAvcIfo_Log::LogError(kHdavcCommonSource, __LINE__, hdavc::kBadArgument);
        return hdavc::kBadArgument;
    }
    mp_srcEntryId = sources;
    mp_dstEntryId = destination;
    m_srcCount = count;
    mp_MemoryBuff = memory;
    m_bufSize = memorySize;
    return RunChapterSteps([this] { return BeginMoveChapter(); }, [this] { return ExecMoveChapter(); },
                           [this](UInt32 r) { return EndMoveChapter(r); });
}

UInt32 hdAvcIfo_CommonSequence::DeleteChapter(const pub_EntryId::EntryId* sources, UInt32 count, void* memory,
                                              UInt32 memorySize) {
    if (count == 0 || sources == nullptr) {
        hdAvcIfo_Log::LogError(kHdavcCommonSource, __LINE__, hdavc::kBadArgument);
        return hdavc::kBadArgument;
    }
    mp_srcEntryId = sources;
    mp_dstEntryId = nullptr;
    m_srcCount = count;
    mp_MemoryBuff = memory;
    m_bufSize = memorySize;
    return RunChapterSteps([this] { return BeginDeleteChapter(); }, [this] { return ExecDeleteChapter(); },
                           [this](UInt32 r) { return EndDeleteChapter(r); });
}

UInt32 hdAvcIfo_CommonSequence::ProtectChapter(const pub_EntryId::EntryId* sources, UInt32 count, void* memory,
                                               UInt32 memorySize, UInt8 protect) {
    if (count == 0 || sources == nullptr) {
        hdAvcIfo_Log::LogError(kHdavcCommonSource, __LINE__, hdavc::kBadArgument);
        return hdavc::kBadArgument;
    }
    mp_srcEntryId = sources;
    mp_dstEntryId = nullptr;
    m_srcCount = count;
    mp_MemoryBuff = memory;
    m_bufSize = memorySize;
    return RunChapterSteps([this] { return BeginProtectChapter(); },
                           [this, protect] { return ExecProtectChapter(protect); },
                           [this](UInt32 r) { return EndProtectChapter(r); });
}

UInt32 hdAvcIfo_CommonSequence::EndProtectChapter(UInt32 result) {
    hdavc_com_line("Start EndProtectChapter ");
    UInt32 rc = ClrCancelFlag();
    if (rc != hdavc::kOk) {
        hdAvcIfo_Log::LogError(kHdavcCommonSource, __LINE__, rc);
    } else if ((rc = mp_lib->EndProtectChapter()) != hdavc::kOk) {
        hdAvcIfo_Log::LogError(kHdavcCommonSource, __LINE__, rc);
    } else if (result == hdavc::kOk || result == hdavc::kCancelled) {
        rc = mp_lib->ChkAndUpdateFlash();
        hdAvcIfo_Log::LogError(kHdavcCommonSource, __LINE__, rc);
    }
    DeleteEntryIdList();
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStr("[IFO|Com]End EndProtectChapter errcode = ");
    dbg.PutHexLn(8, rc);
    return rc;
}

UInt32 hdAvcIfo_CommonSequence::GetContentRecorded(void* out, UInt32 back) {
    hdavc_com_line("Start GetContentRecorded");
    // The caller's record may lie at any address (the writer's ring of records): it is
    // filled here and copied out whole.
    ContentRecorded filled{};
    ContentRecorded* record = &filled;
    UInt32 count = 0;
    UInt32 rc = out != nullptr ? mp_lib->GetChapterCnt(0, 0xffff, &count) : hdavc::kBadArgument;
    if (rc == hdavc::kOk) {
        hdavc_com_value("GetChapterCnt : ", count);
        if (count <= back) {
            hdavc_com_line("Not Exist Entry.");
            rc = hdavc::kNoEntry;
        }
    }
    UInt32 index = count - back;
    UInt32 title = 0, chapter = 0;
    if (rc == hdavc::kOk) rc = mp_lib->TitleSetToTitleChapterNo(0, index, &title, &chapter);
    if (rc == hdavc::kOk) {
        record->playListNo = title - 1;
        record->markId = chapter - 1;
        UInt8 date[7] = {};
        rc = mp_lib->GetChapterRecDateTime(0, 0xffff, index, &record->timeDef, date);
        record->year = static_cast<UInt16>(date[0] << 8 | date[1]);
        record->month = date[2];
        record->day = date[3];
        record->hour = date[4];
        record->minute = date[5];
        record->second = date[6];
    }
    if (rc == hdavc::kOk) rc = mp_lib->GetChapterPbTime(0, 0xffff, index, &record->durationTimePts);
    if (rc == hdavc::kOk) rc = mp_lib->GetTitlePbTime(0, title, &record->mplsDurationPts);
    UInt32 seamless = 0;
    if (rc == hdavc::kOk) rc = mp_lib->GetChapterSeamlessInfo(0, 0xffff, index, &seamless);
    if (rc == hdavc::kOk) {
        record->seamlessFlag = seamless != 0 ? 1 : 0;
        hdavc_com_value("PlayListNo      : ", record->playListNo);
        hdavc_com_value("MarkId          : ", record->markId);
        hdavc_com_value("TimeDef         : ", static_cast<UInt32>(std::abs(record->timeDef)));
        hdavc_com_value("SeamlessFlag    : ", record->seamlessFlag);
    }
    if (out != nullptr) std::memcpy(out, &filled, sizeof filled);
    hdAvcIfo_Log::LogError(kHdavcCommonSource, __LINE__, rc);
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStr("[IFO|Com]End GetContentRecorded = ");
    dbg.PutHexLn(8, rc);
    return rc;
}

UInt32 hdAvcIfo_CommonSequence::GetDubbingResultInfo(UInt32* result, UInt32* dubbed, UInt32* skipped) {
    if (result == nullptr || dubbed == nullptr || skipped == nullptr) return hdavc::kBadArgument;
    *result = m_dubResultInfo;
    *dubbed = m_rsltDubbingContentCnt;
    *skipped = m_rsltSkipContentCnt;
    hdavc_com_value("m_dubResultInfo : ", m_dubResultInfo);
    hdavc_com_value("m_rsltDubbingContentCnt : ", m_rsltDubbingContentCnt);
    hdavc_com_value("m_rsltSkipContentCnt : ", m_rsltSkipContentCnt);
    return hdavc::kOk;
}

// ---- the entry id list ----

UInt32 hdAvcIfo_CommonSequence::ConvertListError(UInt32 code) {
    switch (code) {
    case EntryIdList::ER_NOT_SUPPORTED: return hdavc::kNotSupported;
    case EntryIdList::ER_INTERNAL_ERROR:
    case EntryIdList::ER_NOT_ENTRY:
    case EntryIdList::ER_INDEX_OUTSIDE: return hdavc::kInternal;
    default: return code >= 0x44810001 && code <= 0x44810004 ? hdavc::kBadArgument : code;
    }
}

UInt32 hdAvcIfo_CommonSequence::CreateEntryIdList(UInt32 flag, UInt32 kind) {
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStr("[IFO|Com]mp_MemoryBuff ");
    dbg.PutHexLn(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(mp_MemoryBuff)));
    hdavc_com_value("m_bufSize ", m_bufSize);
    DeleteEntryIdList();
    mp_entryIdList = new (std::nothrow) EntryIdList(EntryIdList::EntryIdListParam{
        flag, kind, EntryIdList::IMAGE_MOVIE, mp_MemoryBuff, m_bufSize, kEntryListCapacity, 0});
    if (mp_entryIdList == nullptr) {
        hdAvcIfo_Log::LogError(kHdavcCommonSource, __LINE__, hdavc::kNoEntryList);
        return hdavc::kNoEntryList;
    }
    return BuildEntryIdList();
}

void hdAvcIfo_CommonSequence::DeleteEntryIdList() {
    delete mp_entryIdList;
    mp_entryIdList = nullptr;
}

// ---- the dub lists ----

UInt32 hdAvcIfo_CommonSequence::CreateDubbingInfoList(void* pool, UInt32 poolSize) {
    m_dubbingMode = 0;
    DubWorkArea area = {static_cast<UInt8*>(pool), pool != nullptr ? poolSize : 0};
    delete mp_dubChapterList;
    mp_dubChapterList = new AvchdDubChapterList(&area, kDubListEntries);
    delete mp_dubFileList;
    mp_dubFileList = new AvchdDubFileList(&area, kDubListEntries);
    m_execDubbingFileCnt = 0;
    return hdavc::kOk;
}

UInt32 hdAvcIfo_CommonSequence::GetStreamFullPathStr(UInt32 fileNumber, UInt32 kind, char* path) {
    hdAvcIfo* front = mp_lib->GetHdAvcIfo();
    if (path == nullptr || kind > 1 || fileNumber > 99999) {
        return hdAvcIfo_Log::LogError(kHdavcCommonSource, __LINE__, hdavc::kBadArgument), hdavc::kBadArgument;
    }
    if (front == nullptr) return hdavc::kNoFrontEnd;
    std::snprintf(path, 64, "%s\\%05u.MTS", front->GetFile()->GetStreamPath(), static_cast<unsigned>(fileNumber));
    return hdavc::kOk;
}

UInt32 hdAvcIfo_CommonSequence::GetNextDubbingFileInfo(void* out) {
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    const UInt32 count = mp_dubFileList != nullptr ? mp_dubFileList->GetEntryCount() : 0;
    dbg.PutStr("[IFO|Com]m_execDubbingFileCnt : ");
    dbg.PutDecLn(m_execDubbingFileCnt);
    dbg.PutStr("[IFO|Com]m_dubbingFileCnt : ");
    dbg.PutDecLn(count);
    if (out == nullptr) return hdAvcIfo_Log::LogError(kHdavcCommonSource, __LINE__, hdavc::kBadArgument), hdavc::kBadArgument;
    if (m_execDubbingFileCnt >= count) {
        return hdAvcIfo_Log::LogError(kHdavcCommonSource, __LINE__, hdavc::kNotPossible), hdavc::kNotPossible;
    }
    AvchdDubFileEntry entry{};
    if (mp_dubFileList->Get(m_execDubbingFileCnt, &entry) == 0) {
        return hdAvcIfo_Log::LogError(kHdavcCommonSource, __LINE__, hdavc::kInternal), hdavc::kInternal;
    }
    ++m_execDubbingFileCnt;
    auto* info = static_cast<hdAvcIfo_DubFileInfo*>(out);
    std::memset(info, 0, sizeof *info);
    info->startSpn = entry.startSpn;
    info->copyCount = entry.copyCount;
    info->topPaddingCount = entry.topPaddingCount;
    info->lastPaddingCount = entry.lastPaddingCount;
    UInt32 rc = GetStreamFullPathStr(entry.orgFileNo, 0, info->srcPath);
    if (rc == hdavc::kOk) rc = GetStreamFullPathStr(entry.dstFileNo, 1, info->dstPath);
    if (rc != hdavc::kOk) return hdAvcIfo_Log::LogError(kHdavcCommonSource, __LINE__, rc), rc;
    info->last = m_execDubbingFileCnt == count ? 1 : 0;
    return hdavc::kOk;
}

UInt32 hdAvcIfo_CommonSequence::DestroyDubbingInfoList() {
    delete mp_dubChapterList;
    mp_dubChapterList = nullptr;
    delete mp_dubFileList;
    mp_dubFileList = nullptr;
    return hdavc::kOk;
}

UInt32 hdAvcIfo_CommonSequence::DeleteDubbingContent(UInt32 position) {
    if (mp_dubChapterList == nullptr) return hdavc::kOk;
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStr("[IFO|Com]position = ");
    if (position == kDeleteAll)
        dbg.PutStrLn("ALL");
    else
        dbg.PutDecLn(position);
    UInt32 rc = hdavc::kOk;
    if (position == kDeleteAll) {
        if (mp_dubChapterList->Clear() == 0) rc = hdavc::kInternal;
    } else if (m_dubbingMode != 2) {
        rc = hdavc::kBadArgument;  // a single content is only taken out of a selection
    } else if (mp_dubChapterList->Delete(position) == 0) {
        rc = hdavc::kInternal;
    }
    if (rc != hdavc::kOk) {
        hdAvcIfo_Log::LogError(kHdavcCommonSource, __LINE__, rc);
        return rc;
    }
    if (mp_dubChapterList->GetEntryCount() == 0) m_dubbingMode = 0;
    return hdavc::kOk;
}

namespace {
const char* hdavc_category_name(UInt32 category) {
    switch (category) {
        case 0: return "ORIGINAL ";
        case 1: return "PLAYLIST ";
        case 2: return "HIGHLIGHT";
        default: return "OTHER    ";
    }
}

void hdavc_hex64(MonCtrl& err, UInt64 value) {
    err.PutHex(8, static_cast<UInt32>(value >> 32));
    err.PutHex(8, static_cast<UInt32>(value));
}
}  // namespace

void hdAvcIfo_CommonSequence::PrintDubChapterList() {
    if (mp_dubChapterList == nullptr) return;
    MonCtrl& err = hdAvcIfo_Mon::Err();
    err.PutStr("# DubChapterListEntry = ");
    err.PutDecLn(mp_dubChapterList->GetEntryCount());
    err.PutStrLn("#       Category  GID  CID chapNo SkipCnt SrcPL SrcMark DstPL DstMark    DstDuration      "
                 "DstMplsDuration  ");
    err.PutStrLn("------+---------+----+----+------+-------+-----+-------+-----+-------+------------------+"
                 "------------------");
    for (UInt32 i = 0; i < mp_dubChapterList->GetEntryCount(); ++i) {
        AvchdDubChapterEntry e{};
        mp_dubChapterList->Get(i, &e);
        err.PutStr("[");
        err.PutDecWidth(4, i);
        err.PutStr("] ");
        err.PutStr(hdavc_category_name(e.category));
        const UInt32 columns[8] = {e.groupId, e.contentId, e.chapterNo, e.skipCount,
                                   e.srcPlayList, e.srcMark, e.dstPlayList, e.dstMark};
        const char* gaps[8] = {" ", " ", "   ", "    ", "  ", "    ", "  ", "    "};
        for (UInt32 k = 0; k < 8; ++k) {
            err.PutStr(gaps[k]);
            err.PutDecWidth(4, columns[k]);
        }
        err.PutStr("  0x");
        hdavc_hex64(err, e.dstDuration);
        err.PutStr(" 0x");
        hdavc_hex64(err, e.dstMplsDuration);
        err.PutCrLf();
    }
}

void hdAvcIfo_CommonSequence::PrintDubFileList() {
    if (mp_dubFileList == nullptr) return;
    MonCtrl& err = hdAvcIfo_Mon::Err();
    err.PutStr("# DubFileListEntry = ");
    err.PutDecLn(mp_dubFileList->GetEntryCount());
    err.PutStrLn("#      orgFileNo StartSPN copyCount top/lastPaddingCount dstFileNo mplsFileName");
    err.PutStrLn("------+---------+--------+---------+--------------------+---------+------------");
    for (UInt32 i = 0; i < mp_dubFileList->GetEntryCount(); ++i) {
        AvchdDubFileEntry e{};
        mp_dubFileList->Get(i, &e);
        err.PutStr("[");
        err.PutDecWidth(4, i);
        err.PutStr("]   ");
        err.PutDecWidth(5, e.orgFileNo);
        err.PutStr("    ");
        err.PutDecWidth(8, e.startSpn);
        err.PutStr(" ");
        err.PutDecWidth(8, e.copyCount);
        err.PutStr("   ");
        err.PutDecWidth(8, e.topPaddingCount);
        err.PutStr("/");
        err.PutDecWidth(8, e.lastPaddingCount);
        err.PutStr("     ");
        err.PutDecWidth(5, e.dstFileNo);
        err.PutStr("     ");
        err.PutDecWidth(5, e.mplsFileName);
        err.PutCrLf();
    }
}
