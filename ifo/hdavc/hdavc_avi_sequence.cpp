// The AV-index sequence: a medium whose movies are chapters of its AVCHD database and
// contents of its AV index. At load the index's consistency word sets the repair state; the
// repair removes index contents without a chapter and registers the chapters the index
// lacks, in batches; the directory rename can add the format rescue.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "avindex/dscapi/avi_dsc_api.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_content_info.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/filter/copy/dub_progress.h"
#include "mpr/filter/copy/dub_table.h"
#include "mpr/filter/copy/entry_id_list.h"

namespace {
constexpr const char* kAviSource = "./hdAvcIfo_AVISequence";
constexpr UInt32 kContentsToRegister = 0xa0f20021;
constexpr UInt32 kCannotContinue = 0xa0f20023;
constexpr UInt32 kNothingLeft = 0xa0f20024;
constexpr UInt32 kNothingToRename = 0xa0810005;
constexpr UInt32 kBatch = 10;
constexpr UInt32 kRegisterBatch = 5;
constexpr UInt32 kAviKind = 2;  // the first argument of the index's medium calls
constexpr UInt32 kProgressCheck = 0x3004;
constexpr UInt32 kProgressRemove = 0x3005;
constexpr UInt32 kProgressRename = 0x3006;
constexpr UInt32 kRegistrationCategory = 3;  // {3, playlist, chapter}: a database chapter itself

MonCtrl& avi_dbg() { return hdAvcIfo_Mon::Dbg(); }

void avi_line(const char* text) {
    avi_dbg().PutStr("[IFO|AviSeq]");
    avi_dbg().PutStrLn(text);
}

void avi_value(const char* text, UInt32 value) {
    avi_dbg().PutStr("[IFO|AviSeq]");
    avi_dbg().PutStr(text);
    avi_dbg().PutDecLn(value);
}

void avi_entry(const char* prefix, const pub_EntryId::EntryId& e) {
    const char* fields[3] = {"category = ", "groupId = ", "contentId = "};
    const UInt32 values[3] = {e.entryType, e.groupId, e.contentId};
    for (UInt32 i = 0; i < 3; ++i) {
        avi_dbg().PutStr("[IFO|AviSeq]");
        avi_dbg().PutStr(prefix);
        avi_dbg().PutStr(fields[i]);
        avi_dbg().PutHexLn(8, values[i]);
    }
}

UInt32 avi_end(const char* name, UInt32 rc) {
    avi_dbg().PutStr("[IFO|AviSeq]End ");
    avi_dbg().PutStr(name);
    avi_dbg().PutStr(" = ");
    avi_dbg().PutHexLn(8, rc);
    return rc;
}

UInt32 avi_logged(UInt32 line, UInt32 rc) {
    if (rc != hdavc::kOk) hdAvcIfo_Log::LogError(kAviSource, line, rc);
    return rc;
}

// Ceil(part * t / 100) in 32 bits.
UInt32 avi_share(UInt32 part, UInt32 t) {
    UInt32 product = part * t;
    return product / 100 + (product % 100 != 0 ? 1 : 0);
}
}  // namespace

hdAvcIfo_AVISequence::hdAvcIfo_AVISequence(avi_DscApi* aviApi, UInt32 deviceType)
    : hdAvcIfo_Sequence(deviceType),
      mp_aviApi(aviApi),
      m_currentChapterNo(0),
      m_divideResult(0),
      mp_secondaryAviApi(nullptr),
      m_repairState(kRepairUnknown),
      mb_repairTimeKnown(0),
      mb_registerOpen(0),
      m_needRepairTime(0),
      m_needRegisterContentCnt(0),
      m_registeredCnt(0),
      m_salvageContents{},
      m_divideEntryId{},
      m_repairContentCnt(0) {}

UInt32 hdAvcIfo_AVISequence::ConvertAviError(UInt32 code) {
    switch (code) {
        case 0: return 0;
        case 1: return hdavc::kBadArgument;
        case 0x32000002:
        case 0x32000004: return hdavc::kInternal;
        case 0x32000003: return hdavc::kNotPossible;
        case 0x32100001: return hdavc::kCancelled;
        case 0x32200001: return 0xa051002b;
        case 0x32400001: return 0xa0400007;
        case 0x32400002: return 0xa0200001;
        case 0x32400003: return 0xa0400001;
        case 0x32400004: return 0xa0400008;
        case 0x32400005: return 0xa0400003;
        case 0x32400006: return 0xa0400004;
        case 0x32400007: return 0xa0400005;
        case 0x32400008: return 0xa0400006;
        default: return 0;
    }
}

UInt32 hdAvcIfo_AVISequence::Avi(UInt32 line, UInt32 code) { return avi_logged(line, ConvertAviError(code)); }

const char* hdAvcIfo_AVISequence::OperationModeName(UInt32 mode) {
    switch (mode) {
        case kNormalMode: return "NORMAL_MODE";
        case kDivideMode: return "DIVIDE_MODE";
        case kRepairThmMode: return "REPAIR_THM_MODE";
        case kRecSalvageMode: return "REC_SALVAGE_MODE";
        case kDivideSalvageMode: return "DIVIDE_SALVAGE_MODE";
        case kDubSalvageMode: return "DUB_SALVAGE_MODE";
        case kRecRecoveryMode: return "REC_RECOVERY_MODE";
        case kDivideRecoveryMode: return "DIVIDE_RECOVERY_MODE";
        case kDubRecoveryMode: return "DUB_RECOVERY_MODE";
        default: return "UNKNWON";
    }
}

// ---- load and the consistency check ----

UInt32 hdAvcIfo_AVISequence::Load(dfs_If* fileSystem, UInt32 mediumClass, UInt32 mediaType) {
    avi_dbg().PutStr("[IFO|AviSeq]device = ");
    avi_dbg().PutHexLn(8, mediumClass);
    m_repairState = kRepairUnknown;
    UInt32 rc = mp_lib->Load(fileSystem, mediumClass, mediaType);
    if (rc != hdavc::kOk) return rc;
    if (mediumClass == 1) {
        TitleInfoCheck();
        return hdavc::kOk;
    }
    UInt32 state = 2;
    UInt32 code = Avi(__LINE__, mp_aviApi->GetAvcHdState(&state));
    if (code == hdavc::kOk) {
        m_repairState = state == 2 ? kRepairUnknown : state == 1 ? kRepairInconsistent : kRepairConsistent;
    }
    avi_value("GetAviState = ", 0);
    return hdavc::kOk;
}

UInt32 hdAvcIfo_AVISequence::TitleInfoCheck() {
    avi_line("Start TitleInfoCheck");
    UInt32 failure = Avi(__LINE__, mp_aviApi->BeginMplsFileInfoCheck());
    UInt8 consistent = 0;
    if (failure == hdavc::kOk) {
        failure = RunBatchLoader(0);
        if (failure == hdavc::kOk) failure = RealMplsFileInfo(true);
        UInt32 end = Avi(__LINE__, mp_aviApi->EndMplsFileInfoCheck(&consistent));
        if (failure == hdavc::kOk) failure = end;
    } else {
        mp_aviApi->EndMplsFileInfoCheck(&consistent);
    }
    avi_value("b_isConsistency = ", consistent);
    const char* message;
    UInt32 rc = failure;
    bool inconsistent;
    if (failure != hdavc::kOk) {
        message = "AVCHD_NOT_CONSISTENCY : TitleInfoCheck Failed";
        inconsistent = true;
    } else if (consistent != 0) {
        message = "AVCHD_CONSISTENCY";
        inconsistent = false;
    } else {
        message = "AVCHD_NOT_CONSISTENCY : AVI's answer.";
        inconsistent = true;
    }
    m_repairState = inconsistent ? kRepairInconsistent : kRepairConsistent;
    avi_line(message);
    UInt32 stored = Avi(__LINE__, mp_aviApi->SetAvcHdState(inconsistent ? 1 : 0));
    if (rc == hdavc::kOk) rc = stored;
    avi_dbg().PutStr("[IFO|AviSeq]End TitleInfoCheck = ");
    avi_dbg().PutHexLn(8, rc);
    return rc;
}

UInt32 hdAvcIfo_AVISequence::RunBatchLoader(UInt32 kind) {
    static const char* const kNames[4] = {"AviMplsFileInfoForCheck", "AviContentInfoLoad",
                                          "InconsistencyAviAvcHdContentInfoLoad", "InconsistencyRegRemove"};
    const char* name = kNames[kind];
    avi_dbg().PutStr("[IFO|AviSeq]Start ");
    avi_dbg().PutStrLn(name);
    UInt32 total = 0;
    UInt32 code = 0;
    switch (kind) {
        case 0: code = mp_aviApi->BeginAviMplsFileInfoLoadForCheck(&total); break;
        case 1: code = mp_aviApi->BeginAviContentInfoLoad(kAviKind, &total); break;
        case 2: code = mp_aviApi->BeginInconsistencyAviAvcHdContentInfoLoad(&total); break;
        default: code = mp_aviApi->BeginInconsistencyRegRemove(kAviKind, &total); break;
    }
    UInt32 rc = Avi(__LINE__, code);
    if (rc != hdavc::kOk) return rc;
    if (kind == 2) avi_value("aviChapterCnt = ", total);
    UInt32 processed = 0;
    while (processed < total) {
        if (IsCancelled()) {
            avi_line("CANCELED");
            rc = hdavc::kCancelled;
            break;
        }
        UInt32 done = 0;
        switch (kind) {
            case 0: code = mp_aviApi->RunAviMplsFileInfoLoadForCheck(kBatch, &done); break;
            case 1: code = mp_aviApi->RunAviContentInfoLoad(kBatch, &done); break;
            case 2: code = mp_aviApi->RunInconsistencyAviAvcHdContentInfoLoad(kBatch, &done); break;
            default: code = mp_aviApi->RunInconsistencyRegRemove(kBatch, &done); break;
        }
        rc = Avi(__LINE__, code);
        if (rc != hdavc::kOk) break;
        if (kind == 2) UpdateProgress(hdavc::kOk, kProgressCheck, processed + done, 3 * total);
        if (kind == 3) {
            UpdateProgress(hdavc::kOk, kProgressRemove, 2 * (processed + done),
                           2 * (total + 34 * m_needRegisterContentCnt));
        }
        processed += kBatch;
    }
    switch (kind) {
        case 0: code = mp_aviApi->EndAviMplsFileInfoLoadForCheck(); break;
        case 1: code = mp_aviApi->EndAviContentInfoLoad(); break;
        case 2: code = mp_aviApi->EndInconsistencyAviAvcHdContentInfoLoad(); break;
        default: code = mp_aviApi->EndInconsistencyRegRemove(); break;
    }
    UInt32 end = Avi(__LINE__, code);
    // A hard failure of a batch keeps its code; otherwise End's failure is the result.
    if (rc == hdavc::kOk || rc == hdavc::kCancelled) {
        if (end != hdavc::kOk) rc = end;
    }
    return avi_end(name, rc);
}

UInt32 hdAvcIfo_AVISequence::GetPlaylistInfo(UInt32 type, UInt32 title, AviAvcHdMplsInfo* record) {
    avi_line("Start GetPlaylistInfo");
    avi_value("pMplsInfo size = ", sizeof(AviAvcHdMplsInfo));
    record->playlistNumber = title - 1;
    avi_value("pMplsInfo->nPlaylistNumber = ", record->playlistNumber);
    UInt32 chapters = 0;
    UInt32 rc = avi_logged(__LINE__, mp_lib->GetChapterCnt(type, title, &chapters));
    record->chapterCount = chapters;
    avi_value("GetChapterCnt = ", chapters);
    UInt64 time = 0;
    if (rc == hdavc::kOk) rc = avi_logged(__LINE__, mp_lib->GetTitlePbTime(type, title, &time));
    record->durationMs = static_cast<UInt32>(time / 90);
    avi_value("GetTitlePbTime(mSec) = ", record->durationMs);
    avi_dbg().PutStr("[IFO|AviSeq]End GetPlaylistInfo = ");
    avi_dbg().PutHexLn(8, rc);
    return rc;
}

UInt32 hdAvcIfo_AVISequence::RealMplsFileInfo(bool forCheck) {
    const char* name = forCheck ? "RealMplsFileInfoForCheck" : "RealMplsFileInfoLoad";
    avi_dbg().PutStr("[IFO|AviSeq]Start ");
    avi_dbg().PutStrLn(name);
    UInt32 titles = 0;
    UInt32 rc = avi_logged(__LINE__, mp_lib->GetTitleCnt(0, &titles));
    if (rc != hdavc::kOk) return rc;
    avi_value("GetTitleCnt = ", titles);
    AviAvcHdMplsInfo* records = nullptr;
    rc = Avi(__LINE__, forCheck ? mp_aviApi->BeginRealMplsFileInfoLoadForCheck(titles, &records)
                                : mp_aviApi->BeginRealMplsFileInfoLoad(titles, &records));
    if (rc != hdavc::kOk) return rc;
    if (records == nullptr) titles = 0;  // an index that handed out no records gets none
    for (UInt32 first = 1; first <= titles && rc == hdavc::kOk; first += kBatch) {
        if (IsCancelled()) {
            avi_line("CANCELED");
            rc = hdavc::kCancelled;
            break;
        }
        UInt32 n = titles - first + 1 < kBatch ? titles - first + 1 : kBatch;
        for (UInt32 i = 0; i < n && rc == hdavc::kOk; ++i) rc = GetPlaylistInfo(0, first + i, &records[i]);
        if (rc != hdavc::kOk) break;
        UInt32 done = 0;
        rc = Avi(__LINE__, forCheck ? mp_aviApi->RunRealMplsFileInfoLoadForCheck(n, &done)
                                    : mp_aviApi->RunRealMplsFileInfoLoad(n, &done));
    }
    UInt32 end = Avi(__LINE__, forCheck ? mp_aviApi->EndRealMplsFileInfoLoadForCheck()
                                        : mp_aviApi->EndRealMplsFileInfoLoad());
    if ((rc == hdavc::kOk || rc == hdavc::kCancelled) && end != hdavc::kOk) rc = end;
    return avi_end(name, rc);
}

// ---- the repair ----

UInt32 hdAvcIfo_AVISequence::IsNeedRepair(bool* need) {
    *need = m_repairState == kRepairInconsistent;
    return hdavc::kOk;
}

UInt32 hdAvcIfo_AVISequence::GetRepairState(UInt32* state) {
    *state = m_repairState;
    return hdavc::kOk;
}

UInt32 hdAvcIfo_AVISequence::CheckRepairState(bool* need) {
    TitleInfoCheck();
    *need = m_repairState == kRepairInconsistent;
    if (m_repairState == kRepairUnknown) hdAvcIfo_Log::LogError(kAviSource, __LINE__, hdavc::kInternal);
    return hdavc::kOk;
}

UInt32 hdAvcIfo_AVISequence::BeginRepair(UInt32, UInt32*) {
    mb_repairTimeKnown = 0;
    m_needRepairTime = 0;
    m_needRegisterContentCnt = 0;
    m_registeredCnt = 0;
    std::memset(m_salvageContents, 0, sizeof m_salvageContents);
    m_divideEntryId = pub_EntryId::EntryId{};
    m_repairContentCnt = 0;
    return Avi(__LINE__, mp_aviApi->BeginRepair(kAviKind));
}

UInt32 hdAvcIfo_AVISequence::GetRepairTime(UInt32, UInt32* deleteTime, UInt32* registerTime) {
    UInt32 fileCheck = 0;
    return GetRepairTime(&fileCheck, deleteTime, registerTime);
}

UInt32 hdAvcIfo_AVISequence::GetRepairTime(UInt32* fileCheckTime, UInt32* deleteTime, UInt32* registerTime) {
    if (mb_repairTimeKnown == 0) {
        UInt32 rc = RunBatchLoader(1);
        if (rc == hdavc::kOk) rc = RealMplsFileInfo(false);
        if (rc == hdavc::kOk) rc = Avi(__LINE__, mp_aviApi->GetAviConsistencyTime(kAviKind, &m_needRepairTime));
        if (rc != hdavc::kOk) return rc;
        mb_repairTimeKnown = 1;
    }
    MonCtrl& dbg = avi_dbg();
    dbg.PutStr("m_needRepairTime = ");
    dbg.PutDecLn(m_needRepairTime);
    UInt32 t = m_needRepairTime;
    if (t != 0) {
        *fileCheckTime = avi_share(30, t);
        *deleteTime = avi_share(2, t);
        *registerTime = avi_share(68, t);
    } else {
        *fileCheckTime = *deleteTime = *registerTime = 0;
        m_repairState = kRepairConsistent;
    }
    dbg.PutStr("*pNeedFileCheckTime = ");
    dbg.PutDecLn(*fileCheckTime);
    dbg.PutStr("*pNeedDeleteTime = ");
    dbg.PutDecLn(*deleteTime);
    dbg.PutStr("*pNeedRegisterTime = ");
    dbg.PutDecLn(*registerTime);
    return hdavc::kOk;
}

UInt32 hdAvcIfo_AVISequence::MarkConsistent() {
    m_repairState = kRepairConsistent;
    UInt32 rc = Avi(__LINE__, mp_aviApi->SetAvcHdState(0));
    UInt32 notified = Avi(__LINE__, mp_aviApi->NotifyFlashMountInfoUpdate());
    return rc != hdavc::kOk ? rc : notified;
}

UInt32 hdAvcIfo_AVISequence::ExecRepair() {
    if (mb_repairTimeKnown == 0) {
        UInt32 fileCheck = 0, remove = 0, reg = 0;
        UInt32 rc = GetRepairTime(&fileCheck, &remove, &reg);
        if (rc != hdavc::kOk) return rc;
    }
    UInt32 rc = Avi(__LINE__, mp_aviApi->GetInconsistencyMplsFileInfo());
    if (rc == hdavc::kOk) rc = RunBatchLoader(2);
    if (rc == hdavc::kOk) rc = InconsistencyRealAvcHdContentInfoLoad();
    UInt32 removeCount = 0;
    if (rc == hdavc::kOk) {
        rc = Avi(__LINE__, mp_aviApi->GetInconsistencyContentInfo(kAviKind, &removeCount, &m_needRegisterContentCnt));
    }
    if (rc != hdavc::kOk) return avi_logged(__LINE__, rc);
    avi_value("needRemoveContentCnt = ", removeCount);
    avi_value("m_needRegisterContentCnt = ", m_needRegisterContentCnt);
    if (removeCount != 0) {
        rc = RunBatchLoader(3);
        if (rc != hdavc::kOk) return rc;
    }
    if (m_needRegisterContentCnt != 0) {
        if (m_operationMode == kNormalMode) {
            m_operationMode = kRepairThmMode;
        } else if (m_operationMode != kDubSalvageMode && m_operationMode != kDubRecoveryMode) {
            return avi_logged(__LINE__, hdavc::kNotPossible);
        }
        rc = Avi(__LINE__, mp_aviApi->BeginInconsistencyRegister(kAviKind, &m_needRegisterContentCnt));
        if (rc != hdavc::kOk) return rc;
        mb_registerOpen = 1;
        return kContentsToRegister;
    }
    return MarkConsistent();
}

UInt32 hdAvcIfo_AVISequence::InconsistencyRealAvcHdContentInfoLoad() {
    avi_line("Start InconsistencyRealAvcHdContentInfoLoad");
    UInt32 count = 0;
    UInt32 rc = Avi(__LINE__, mp_aviApi->BeginInconsistencyRealAvcHdContentInfoLoad(&count));
    if (rc != hdavc::kOk) return rc;
    for (UInt32 i = 0; i < count && rc == hdavc::kOk; ++i) {
        if (IsCancelled()) {
            avi_line("CANCELED");
            rc = hdavc::kCancelled;
            break;
        }
        UInt32 chapter = 0;
        rc = Avi(__LINE__, mp_aviApi->GetNextInconsistencyRegAvcHdContentId(&chapter));
        AviAvcHdContentDetail detail{};
        if (rc == hdavc::kOk) rc = GetContentDetailInfo(0, 0xffff, chapter, &detail);
        if (rc == hdavc::kOk) rc = Avi(__LINE__, mp_aviApi->RunInconsistencyRealAvcHdContentInfoLoad(&detail));
        if (rc == hdavc::kOk && (i + 1) % kBatch == 0) UpdateProgress(hdavc::kOk, kProgressCheck, count + 2 * i, 3 * count);
    }
    UInt32 end = Avi(__LINE__, mp_aviApi->EndInconsistencyRealAvcHdContentInfoLoad());
    if ((rc == hdavc::kOk || rc == hdavc::kCancelled) && end != hdavc::kOk) rc = end;
    UpdateProgress(rc, kProgressCheck, 3 * count, 3 * count);
    return avi_end("InconsistencyRealAvcHdContentInfoLoad", rc);
}

UInt32 hdAvcIfo_AVISequence::GetContentDetailInfo(UInt32 type, UInt32 playList, UInt32 chapter,
                                                  AviAvcHdContentDetail* detail) {
    avi_line("Start GetContentDetailInfo");
    std::memset(detail, 0, sizeof *detail);
    UInt64 duration = 0;
    if (mp_lib->GetChapterPbTime(type, playList, chapter, &duration) == hdavc::kOk) {
        detail->duration[0] = detail->duration[1] = duration;
        Int16 timeDef = 0;
        UInt8 date[7] = {};
        if (mp_lib->GetChapterRecDateTime(type, playList, chapter, &timeDef, date) == hdavc::kOk) {
            detail->available = 1;
            // The mark's date (its year high byte first) as the index's date-time record.
            const MPR::ContentTime at{static_cast<UInt16>(timeDef), static_cast<UInt16>(date[0] << 8 | date[1]),
                                      date[2], date[3], date[4], date[5], date[6]};
            static_assert(sizeof at == sizeof detail->date[0], "a recording date is a content time");
            for (UInt8* copy : {detail->date[0], detail->date[1]}) std::memcpy(copy, &at, sizeof at);
        }
    }
    const UInt32 video = SetAviVideoAttr(type, playList, chapter, detail->video);
    const UInt32 audio = SetAviAudioAttr(type, playList, chapter, detail->audio);
    auto failed = [](UInt32 rc) { return rc != hdavc::kOk && rc != hdavc::kNotFound; };
    return avi_end("GetContentDetailInfo", failed(audio) ? audio : failed(video) ? video : hdavc::kOk);
}

UInt32 hdAvcIfo_AVISequence::SetAviVideoAttr(UInt32 type, UInt32 playList, UInt32 chapter, UInt8* out) {
    avi_line("Start SetAviVideoAttr");
    hdAvcIfo_ChapterVideoAttr v{};
    const UInt32 rc = mp_lib->GetChapterVideoAttr(type, playList, chapter, &v);
    AviAvcHdVideoAttr a{};
    a.present = 1;
    a.codec = 3;
    a.aspectValid = 1;
    a.aspect = v.aspectRatio == 0 ? 0 : v.aspectRatio == 1 ? 1 : 2;
    a.fixed[1] = 1;
    auto scan = [](UInt8 code, UInt8* valid, UInt8* progressive) {
        if (code > 1) {
            *valid = 0;
            return;
        }
        *valid = 1;
        *progressive = code;
    };
    scan(v.pictureType, &a.scanValid, &a.progressive);
    static const UInt32 kRates[] = {0x172620, 0x180000, 0x190000, 0x1d25e4, 0x320000, 0x3b24b8};
    if (v.frameRate < 6) {
        a.frameRateValid = a.frameRateValid2 = 1;
        a.frameRate = a.frameRate2 = kRates[v.frameRate];
    }
    a.sizeValid = 1;
    a.pictureSize = UInt32{v.horizontal} << 16 | v.vertical;
    scan(v.pictureType, &a.scanValid2, &a.progressive2);
    std::memcpy(out, &a, sizeof a);
    return avi_end("SetAviVideoAttr", rc);
}

UInt32 hdAvcIfo_AVISequence::SetAviAudioAttr(UInt32 type, UInt32 playList, UInt32 chapter, UInt8* out) {
    avi_line("Start SetAviAudioAttr");
    hdAvcIfo_ChapterAudioAttr v{};
    const UInt32 rc = mp_lib->GetChapterAudioAttr(type, playList, chapter, &v);
    AviAvcHdAudioAttr a{};
    if (rc == hdavc::kOk && v.exists != 0) {
        a.formatValid = v.typeOfAudio <= 3 ? 1 : 0;
        a.format = v.typeOfAudio <= 3 ? v.typeOfAudio : 0;
        a.channelLayout = 1;
        a.samplingFrequency = v.samplingRate * 1000;
        a.present = 1;
    }
    std::memcpy(out, &a, sizeof a);
    return avi_end("SetAviAudioAttr", rc);
}

UInt32 hdAvcIfo_AVISequence::GetNeedRegisterCount(UInt32* count) {
    *count = m_needRegisterContentCnt;
    return hdavc::kOk;
}

UInt32 hdAvcIfo_AVISequence::EndRegisterBatch() {
    UInt32 rc = Avi(__LINE__, mp_aviApi->EndInconsistencyRegister());
    mb_registerOpen = 0;
    return rc;
}

UInt32 hdAvcIfo_AVISequence::GetNextRegisterContent(pub_EntryId::EntryId* entry) {
    avi_dbg().PutStr("[IFO|AviSeq]m_operationMode = ");
    avi_dbg().PutHexLn(8, m_operationMode);
    UInt32 rc;
    switch (m_operationMode) {
        case kRepairThmMode:
        case kDubSalvageMode:
        case kDubRecoveryMode: rc = GetNextRepairContent(entry); break;
        case kDivideSalvageMode:
        case kDivideRecoveryMode:
            *entry = m_divideEntryId;
            rc = hdavc::kOk;
            break;
        case kRecSalvageMode:
        case kRecRecoveryMode: rc = GetNextSalvageContent(entry); break;
        default: rc = kNothingLeft; break;
    }
    if (rc == hdavc::kOk) {
        avi_dbg().PutStr("[IFO|AviSeq]pEntryId->category = ");
        avi_dbg().PutHexLn(8, entry->entryType);
        avi_dbg().PutStr("[IFO|AviSeq]pEntryId->groupId = ");
        avi_dbg().PutHexLn(8, entry->groupId);
        avi_dbg().PutStr("[IFO|AviSeq]pEntryId->contentId = ");
        avi_dbg().PutHexLn(8, entry->contentId);
    } else if (rc != kNothingLeft) {
        m_operationMode = kNormalMode;
    }
    return rc;
}

UInt32 hdAvcIfo_AVISequence::GetNextRepairContent(pub_EntryId::EntryId* entry) {
    avi_line("Start GetNextRepairContent");
    UInt8 canContinue = 0;
    UInt32 rc = Avi(__LINE__, mp_aviApi->IsContinueInconsistencyRegister(&canContinue));
    if (rc == hdavc::kOk) {
        avi_value("b_isEnableContinue = ", canContinue);
        if (canContinue != 0) {
            if (m_registeredCnt < m_needRegisterContentCnt) {
                UInt32 chapter = 0;
                rc = Avi(__LINE__, mp_aviApi->GetNextInconsistencyRegAvcHdContentId(&chapter));
                if (rc == hdavc::kOk) {
                    entry->entryType = 3;
                    entry->groupId = 0xffff;
                    entry->contentId = chapter;
                }
            } else {
                rc = kNothingLeft;
            }
        } else if (m_registeredCnt == m_needRegisterContentCnt) {
            rc = kNothingLeft;
        } else if (m_registeredCnt < m_needRegisterContentCnt) {
            rc = avi_logged(__LINE__, kCannotContinue);
        }
    }
    if (rc != hdavc::kOk && rc != kNothingLeft && mb_registerOpen != 0) EndRegisterBatch();
    return avi_end("GetNextRepairContent", rc);
}

UInt32 hdAvcIfo_AVISequence::RegisterContent(const void* thumbnail) {
    avi_dbg().PutStr("[IFO|AviSeq]m_operationMode = ");
    avi_dbg().PutHexLn(8, m_operationMode);
    UInt32 rc;
    switch (m_operationMode) {
        case kRepairThmMode:
        case kDubSalvageMode:
        case kDubRecoveryMode: rc = RegisterContentForRepair(thumbnail); break;
        case kRecSalvageMode:
        case kRecRecoveryMode: rc = RegisterContentForSalvage(thumbnail); break;
        case kDivideMode:
        case kDivideSalvageMode:
        case kDivideRecoveryMode: rc = RegisterContentForDivide(thumbnail); break;
        default: rc = avi_logged(__LINE__, hdavc::kNotSupported); break;
    }
    if (rc != hdavc::kOk) m_operationMode = kNormalMode;
    return rc;
}

UInt32 hdAvcIfo_AVISequence::RegisterContentForRepair(const void* thumbnail) {
    avi_line("Start RegisterContentForRepair");
    const pub_EntryId::EntryId& entry = GetEntryId();
    AviAvcHdContentDetail detail{};
    UInt32 rc = GetContentDetailInfo(0, entry.groupId, entry.contentId, &detail);
    if (rc != hdavc::kOk) {
        if (mb_registerOpen != 0) EndRegisterBatch();
        return avi_end("RegisterContentForRepair", rc);
    }
    // The front end keeps no GPS records of a chapter once written, and the index finds a
    // repaired chapter by its place in the database, not by a mark id: the content is
    // registered with its dates, duration and attributes alone. The thumbnail was made
    // before (SetThumbnailPBAttribute) and stays the caller's.
    (void)thumbnail;
    MPR::ContentTime times[2] = {};
    static_assert(sizeof times[0] == sizeof detail.date[0], "a recording date is a content time");
    std::memcpy(&times[0], detail.date[0], sizeof times[0]);
    std::memcpy(&times[1], detail.date[1], sizeof times[1]);
    const DscAvcHdGpsComInfo gpsCommon{90000, 0};
    const UInt64 duration = detail.duration[0];
    rc = Avi(__LINE__, mp_aviApi->RunInconsistencyAvcHdRegister(
                           detail.available != 0 ? 1 : 0, times, 0, static_cast<UInt32>(duration),
                           static_cast<UInt32>(duration >> 32), &detail, 0, nullptr, 0, nullptr, nullptr, 0,
                           &gpsCommon, nullptr));
    if (rc == hdavc::kOk) ++m_registeredCnt;
    if (rc != hdavc::kOk) {
        if (mb_registerOpen != 0) EndRegisterBatch();
    } else if (m_registeredCnt >= m_needRegisterContentCnt) {
        rc = EndRegisterBatch();
        UInt32 marked = MarkConsistent();
        if (rc == hdavc::kOk) rc = marked;
    } else if (m_registeredCnt % kRegisterBatch == 0) {
        rc = EndRegisterBatch();
        UInt32 begun = Avi(__LINE__, mp_aviApi->BeginInconsistencyRegister(kAviKind, nullptr));
        if (begun == hdavc::kOk) mb_registerOpen = 1;
        if (rc == hdavc::kOk) rc = begun;
    }
    return avi_end("RegisterContentForRepair", rc);
}

UInt32 hdAvcIfo_AVISequence::EndRepair() {
    UInt32 batch = hdavc::kOk;
    if (mb_registerOpen != 0) batch = EndRegisterBatch();
    UInt32 ended = Avi(__LINE__, mp_aviApi->EndRepair());
    // A dubbing's salvage closes with a repair the index ended, or after a batch that failed.
    if ((ended == hdavc::kOk || batch != hdavc::kOk) && m_operationMode == kDubSalvageMode) {
        Avi(__LINE__, mp_aviApi->EndSalvage());
    }
    m_operationMode = kNormalMode;
    return batch != hdavc::kOk ? batch : ended;
}

// ---- directory rename ----

UInt32 hdAvcIfo_AVISequence::RenameDirectory(dfs_If* fileSystem, UInt32 mode) {
    if (mode != 1) {
        UInt32 rc = mp_lib->RenameDirectory(fileSystem);
        if (rc == kNothingToRename) rc = hdavc::kOk;
        avi_logged(__LINE__, rc);
        UpdateProgress(rc, kProgressRename, 10, 10);
        return rc;
    }
    const UInt32 n = m_repairContentCnt;
    UInt32 rc = Avi(__LINE__, mp_aviApi->NotifyDeleteAvcHdContentForRepair());
    if (rc != hdavc::kOk) return rc;
    rc = mp_lib->RenameDirectory(fileSystem);
    if (rc == kNothingToRename) rc = hdavc::kOk;
    if (rc != hdavc::kOk) {
        avi_logged(__LINE__, rc);
        Avi(__LINE__, mp_aviApi->CancelNotifyDeleteAvcHdContentForRepair());
        return rc;
    }
    UpdateProgress(hdavc::kOk, kProgressRename, 10, n + 40);
    rc = mp_lib->Format(fileSystem);
    if (rc != hdavc::kOk) {
        avi_logged(__LINE__, rc);
        Avi(__LINE__, mp_aviApi->CancelNotifyDeleteAvcHdContentForRepair());
        return rc;
    }
    m_operationMode = kNormalMode;
    UpdateProgress(hdavc::kOk, kProgressRename, 40, n + 40);
    rc = Avi(__LINE__, mp_aviApi->BeginDeleteAvcHdContentForRepair());
    if (rc != hdavc::kOk) return rc;
    UInt32 executed = 40;
    for (UInt32 k = 0; n != 0 && kBatch * k < n; ++k) {
        if (IsCancelled()) {
            avi_line("CANCELED");
            rc = hdavc::kCancelled;
            break;
        }
        UInt32 done = 0;
        rc = Avi(__LINE__, mp_aviApi->ExecDeleteAvcHdContentForRepair(kBatch, &done));
        if (rc != hdavc::kOk) {
            if (rc != hdavc::kCancelled) {
                mp_aviApi->EndDeleteAvcHdContentForRepair();
                return rc;
            }
            break;
        }
        executed += done;
        UpdateProgress(hdavc::kOk, kProgressRename, executed, n + 40);
    }
    UInt32 end = Avi(__LINE__, mp_aviApi->EndDeleteAvcHdContentForRepair());
    return end != hdavc::kOk ? end : rc;
}

UInt32 hdAvcIfo_AVISequence::GetRenameDirTime(dfs_If* fileSystem, UInt32 mode, UInt32* time) {
    UInt32 rename = 0;
    UInt32 rc = avi_logged(__LINE__, mp_lib->GetRenameDirTime(fileSystem, &rename));
    if (rc != hdavc::kOk) return rc;
    avi_value("avchdRenameTime = ", rename);
    UInt32 out = rename;
    if (mode != 0) {
        UInt32 format = 0, contents = 0, playlistContents = 0, removeMs = 0;
        rc = avi_logged(__LINE__, mp_lib->GetFormatTime(&format));
        if (rc != hdavc::kOk) return rc;
        avi_value("avchdFormatTime = ", format);
        rc = Avi(__LINE__, mp_aviApi->GetAvcHdContentCountForRepair(&contents, &playlistContents));
        if (rc != hdavc::kOk) return rc;
        avi_value("avcHdContentCount = ", contents);
        avi_value("avcHdPLContentCount = ", playlistContents);
        rc = Avi(__LINE__, mp_aviApi->GetAvcHdRemoveTime(&removeMs));
        if (rc != hdavc::kOk) return rc;
        avi_value("avcHdRemoveTime(mSec) = ", removeMs);
        m_repairContentCnt = contents;
        UInt32 product = removeMs * (contents + playlistContents);
        out = rename + format + product / 1000 + (product % 1000 != 0 ? 1 : 0);
    }
    avi_value("*p_rename_time = ", out);
    *time = out;
    return hdavc::kOk;
}

// ---- cancel and status ----

UInt32 hdAvcIfo_AVISequence::SetCancelFlag() {
    mb_cancel = 1;
    mp_aviApi->SetAvcHdCancel();
    return mp_lib->SetCancelFlag();
}

UInt32 hdAvcIfo_AVISequence::ClrCancelFlag() {
    mb_cancel = 0;
    mp_aviApi->ClearAvcHdCancel();
    return mp_lib->ClrCancelFlag();
}

void hdAvcIfo_AVISequence::PrintSequencerStatus() {
    MonCtrl& err = hdAvcIfo_Mon::Err();
    err.PutStrLn("Operation Mode   : ");
    err.PutStrLn(OperationModeName(m_operationMode));
    err.PutStrLn("RepairState      : ");
    err.PutStrLn(m_repairState == kRepairUnknown        ? "Unknown"
                 : m_repairState == kRepairInconsistent ? "Inconsistency"
                                                        : "Consintency");
}

// ---- the registration entries' playback ----

UInt32 hdAvcIfo_AVISequence::ResolveEntry(const pub_EntryId::EntryId& entry, bool registration, UInt32* titleType,
                                          UInt32* playList, UInt32* chapter) {
    switch (entry.entryType) {
        case 2:
            *titleType = 2;
            *playList = entry.groupId;
            *chapter = entry.contentId;
            return hdavc::kOk;
        case kRegistrationCategory:
            if (!registration) break;
            *titleType = 0;
            *playList = entry.groupId;
            *chapter = entry.contentId;
            return hdavc::kOk;
        case 0:
        case 1: {
            const MPR::EntryId at{entry.entryType, entry.groupId, entry.contentId};
            UInt32 mark = 0, durationMs = 0;
            const UInt32 rc = Avi(__LINE__, mp_aviApi->GetAvcHdPbInfo(&at, &mark, &durationMs));
            if (rc != hdavc::kOk) return rc;
            *titleType = 0;
            *playList = 0xffff;
            *chapter = mark;
            return hdavc::kOk;
        }
        default: break;
    }
    return avi_logged(__LINE__, hdavc::kBadArgument);
}

UInt32 hdAvcIfo_AVISequence::SetPBAttribute(UInt32 pbType, UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp,
                                            const pub_EntryId::EntryId* entry, Int32 startPoint, UInt32 flags,
                                            const pub_EntryId::EntryId* endEntry, Int32 endPoint) {
    if (entry == nullptr) return avi_logged(__LINE__, hdavc::kBadArgument);
    avi_entry("p_start_entry_id->", *entry);
    const UInt8 endValid = static_cast<UInt8>(flags & 0xff);
    if (endValid != 0 && endEntry == nullptr) return avi_logged(__LINE__, hdavc::kBadArgument);
    UInt32 playType = 0;
    switch (entry->entryType) {
        case 0:
        case 2: playType = pbType; break;
        case 1: playType = 0; break;
        default: return avi_logged(__LINE__, hdavc::kBadArgument);
    }
    UInt32 titleType = 0, playList = 0, chapter = 0;
    UInt32 rc = ResolveEntry(*entry, false, &titleType, &playList, &chapter);
    if (rc != hdavc::kOk) return rc;
    UInt32 endType = 0, endPlayList = 0, endChapter = 0;
    if (endValid != 0 && (rc = ResolveEntry(*endEntry, false, &endType, &endPlayList, &endChapter)) != hdavc::kOk)
        return rc;
    m_entryId = *entry;
    m_currentChapterNo = chapter;
    mb_hasOtherEntryId = endValid;
    m_otherEntryId = endEntry != nullptr ? *endEntry : pub_EntryId::EntryId{};
    KeepPlayback(pbType, codingType, skipFrame, noSkipEp);
    avi_value("chapter = ", chapter);
    return avi_logged(__LINE__, mp_lib->SetPBAttribute(playType, codingType, skipFrame, noSkipEp, titleType, playList,
                                                       chapter, startPoint, flags, playList, endChapter, endPoint));
}

void hdAvcIfo_AVISequence::KeepPlayback(UInt32 playType, UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp) {
    mb_forward = codingType != 0 && skipFrame < 1 ? 0 : 1;
    m_playType = playType;
    m_pbCodingType = codingType;
    m_pbSkipFrame = skipFrame;
    m_pbNoSkipEp = noSkipEp;
}

UInt32 hdAvcIfo_AVISequence::ChgPBAttribute(UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp,
                                            const hdAvcIfo_EntryResumeInfo* resume, Int32 offset) {
    if (resume == nullptr) return avi_logged(__LINE__, hdavc::kBadArgument);
    const pub_EntryId::EntryId& entry = resume->entry;
    m_entryId = entry;
    mb_forward = codingType != 0 && skipFrame < 1 ? 0 : 1;
    if (entry.entryType != 2) {
        UInt32 titleType = 0, playList = 0, chapter = 0;
        const UInt32 rc = ResolveEntry(entry, false, &titleType, &playList, &chapter);
        if (rc != hdavc::kOk) return rc;
        m_currentChapterNo = chapter;
    }
    constexpr UInt32 kEndOfContent = 0xa0810006;
    const UInt32 rc = avi_logged(__LINE__, mp_lib->ChgPBAttribute(codingType, skipFrame, noSkipEp, &resume->resume, offset));
    if (rc != kEndOfContent || entry.entryType != 1) return rc;
    UInt8 moved = 0;
    const UInt32 next = SetNextPbAttribute(0, codingType, skipFrame, noSkipEp, &moved);
    if (next != hdavc::kOk) return next;
    return moved != 0 ? hdavc::kOk : rc;
}

UInt32 hdAvcIfo_AVISequence::MakePresentationInfo(void* stream, void* video, void* audio, void* presentation,
                                                  void* ptm, pub_EntryId::EntryId* entry, void* first, void* second) {
    for (const void* part : {static_cast<const void*>(stream), static_cast<const void*>(video),
                             static_cast<const void*>(audio), static_cast<const void*>(presentation),
                             static_cast<const void*>(ptm), static_cast<const void*>(entry),
                             static_cast<const void*>(first), static_cast<const void*>(second)})
        if (part == nullptr) return avi_logged(__LINE__, hdavc::kBadArgument);
    hdAvcIfo_Play::EpRecord ep{};
    static_assert(sizeof ep == 40 && sizeof m_entryId == 12, "the entry point record and the entry id");
    UInt32 rc = mp_lib->MakePresentationInfo();
    if (rc == hdavc::kOk) rc = mp_lib->GetStreamInfo(stream);
    if (rc == hdavc::kOk) rc = mp_lib->GetVideoInfo(video);
    if (rc == hdavc::kOk) rc = mp_lib->GetAudioInfo(audio);
    if (rc == hdavc::kOk) rc = mp_lib->GetEPInfo(&ep);
    if (rc == hdavc::kOk) rc = mp_lib->GetPTMInfo(ptm);
    if (rc == hdavc::kOk) rc = GetEffectInfo(first, second);
    if (rc != hdavc::kOk) return avi_logged(__LINE__, rc);
    if (m_entryId.entryType == 2) {
        ep.resume.playListId = static_cast<UInt16>(m_entryId.groupId);
        ep.resume.chapterNo = static_cast<UInt16>(m_entryId.contentId);
    } else if (m_entryId.entryType == 0 && m_playType == 1 && ep.resume.chapterNo != m_currentChapterNo) {
        // The original title plays on into the next chapter: the index's entry of it.
        m_currentChapterNo = ep.resume.chapterNo;
        const MPR::EntryId current{m_entryId.entryType, m_entryId.groupId, m_entryId.contentId};
        MPR::EntryId next{};
        UInt8 found = 0;
        UInt32 chapter = 0, durationMs = 0;
        rc = mb_forward != 0 ? mp_aviApi->GetNextAvcHdPbInfo(&current, &found, &chapter, &next, &durationMs)
                             : mp_aviApi->GetPrevAvcHdPbInfo(&current, &found, &chapter, &next, &durationMs);
        if ((rc = Avi(__LINE__, rc)) != hdavc::kOk) return rc;
        if (found != 0) m_entryId = {next.entryType, next.groupId, next.contentId};
        avi_entry("nextEntryId.", m_entryId);
    }
    const bool dateList = m_entryId.entryType == 0;
    UInt8* out = static_cast<UInt8*>(presentation);
    const UInt8* bytes = reinterpret_cast<const UInt8*>(&ep);
    std::memcpy(out, bytes, 4);
    std::memcpy(out + 4, &m_entryId, sizeof m_entryId);
    std::memcpy(out + 16, &ep.resume, 32);
    const UInt8 flags[4] = {static_cast<UInt8>(dateList ? ep.protect : 0), static_cast<UInt8>(dateList ? ep.isPLMarkMax : 1),
                            ep.photoMovie, ep.nextEp};
    std::memcpy(out + 48, flags, sizeof flags);
    *entry = m_entryId;
    avi_entry("pEntryId->", m_entryId);
    avi_value("pEpInfo->protect = ", flags[0]);
    avi_value("pEpInfo->isPLMarkMax = ", flags[1]);
    if (m_entryId.entryType == 1 && m_playType == 1 && ep.nextEp == 0) {
        // The content's last entry point: playback goes on in the index's next content.
        avi_line("b_nextEP = false");
        UInt8 moved = 0;
        if ((rc = SetNextPbAttribute(&moved)) != hdavc::kOk) return rc;
        if (moved != 0) out[51] = 1;
    }
    return hdavc::kOk;
}

UInt32 hdAvcIfo_AVISequence::SetNextPbAttribute(UInt32 playType, UInt32 codingType, Int32 skipFrame,
                                                UInt32 noSkipEp, UInt8* moved) {
    avi_line("Start SetNextPbAttribute");
    avi_dbg().PutStr("  Resume : ");
    avi_dbg().PutHex(8, m_entryId.entryType);
    avi_dbg().PutStr(" / ");
    avi_dbg().PutHex(8, m_entryId.groupId);
    avi_dbg().PutStr(" / ");
    avi_dbg().PutHexLn(8, m_entryId.contentId);
    KeepPlayback(playType, codingType, skipFrame, noSkipEp);
    return SetNextPbAttribute(moved);
}

UInt32 hdAvcIfo_AVISequence::SetNextPbAttribute(UInt8* moved) {
    if (moved == nullptr) return avi_logged(__LINE__, hdavc::kBadArgument);
    *moved = 0;
    const MPR::EntryId current{m_entryId.entryType, m_entryId.groupId, m_entryId.contentId};
    MPR::EntryId next{};
    UInt32 chapter = 0, durationMs = 0;
    UInt32 rc = mb_forward != 0 ? mp_aviApi->GetNextAvcHdPbInfo(&current, moved, &chapter, &next, &durationMs)
                                : mp_aviApi->GetPrevAvcHdPbInfo(&current, moved, &chapter, &next, &durationMs);
    rc = Avi(__LINE__, rc);
    if (rc != hdavc::kOk || *moved == 0) {
        if (rc != hdavc::kOk) *moved = 0;
        return avi_end("SetNextPbAttribute", rc);
    }
    ClosePBFile();
    rc = avi_logged(__LINE__, mp_lib->SetPBAttribute(m_playType, m_pbCodingType, m_pbSkipFrame, m_pbNoSkipEp, 0,
                                                     0xffff, chapter, mb_forward != 0 ? 0 : -1, 0, 0xffff, 0, 0));
    if (rc == hdavc::kOk) rc = avi_logged(__LINE__, OpenPBFile());
    if (rc != hdavc::kOk) {
        *moved = 0;
        return avi_end("SetNextPbAttribute", rc);
    }
    m_entryId = {next.entryType, next.groupId, next.contentId};
    m_currentChapterNo = chapter;
    avi_entry("nextEntryId.", m_entryId);
    return avi_end("SetNextPbAttribute", hdavc::kOk);
}

// {3, playlist, chapter} names a chapter of the database directly: repair, salvage and divide
// hand such entries out, and the caller makes the content's thumbnail from them before it
// registers the content. Every other entry goes the plain sequence's way.
UInt32 hdAvcIfo_AVISequence::SetThumbnailPBAttribute(const pub_EntryId::EntryId* entry, UInt64 startTimeOffset) {
    if (entry == nullptr || (entry->entryType != kRegistrationCategory && entry->entryType > 1))
        return hdAvcIfo_Sequence::SetThumbnailPBAttribute(entry, startTimeOffset);
    avi_entry("p_entry_id->", *entry);
    avi_dbg().PutStr("[IFO|AVISeq]m_operationMode = ");
    avi_dbg().PutHexLn(8, m_operationMode);
    UInt32 titleType = 0, playList = 0, chapter = 0;
    const UInt32 rc = ResolveEntry(*entry, true, &titleType, &playList, &chapter);
    if (rc != hdavc::kOk) return rc;
    m_entryId = *entry;
    return avi_logged(__LINE__, mp_lib->SetThumbnailPBAttribute(0, playList, chapter, startTimeOffset));
}

UInt32 hdAvcIfo_AVISequence::SetTimeOffsetPBAttribute(UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp,
                                                      const pub_EntryId::EntryId* entry, UInt64 startOffset,
                                                      UInt8 playLastEp) {
    if (entry == nullptr || (entry->entryType != kRegistrationCategory && entry->entryType > 1))
        return hdAvcIfo_Sequence::SetTimeOffsetPBAttribute(codingType, skipFrame, noSkipEp, entry, startOffset,
                                                            playLastEp);
    avi_entry("p_entry_id->", *entry);
    UInt32 titleType = 0, playList = 0, chapter = 0;
    const UInt32 rc = ResolveEntry(*entry, true, &titleType, &playList, &chapter);
    if (rc != hdavc::kOk) return rc;
    m_entryId = *entry;
    return avi_logged(__LINE__, mp_lib->SetTimeOffsetPBAttribute(codingType, skipFrame, noSkipEp, titleType, playList,
                                                                 chapter, startOffset));
}

UInt32 hdAvcIfo_AVISequence::GetChapterVideoResolution(const pub_EntryId::EntryId* entry, UInt16* width,
                                                       UInt16* height) {
    if (entry == nullptr || entry->entryType != kRegistrationCategory)
        return hdAvcIfo_Sequence::GetChapterVideoResolution(entry, width, height);
    return avi_logged(__LINE__, mp_lib->GetChapterVideoResolution(0, entry->groupId, entry->contentId, width, height));
}

// ---- playback queries ----

UInt32 hdAvcIfo_AVISequence::GetPlayThumbnailInfo(const pub_EntryId::EntryId* entry, void* info) {
    avi_line("Start GetPlayThumbnailInfo");
    if (entry == nullptr || info == nullptr) return avi_logged(__LINE__, hdavc::kBadArgument);
    auto* request = static_cast<HdAvcThumbnailRequest*>(info);
    const MPR::EntryId at{entry->entryType, entry->groupId, entry->contentId};
    UInt32 kind = 3, chapter = 0, pictureSize = 0, width = 0, height = 0;
    UInt8 ignored[8] = {};
    DscPlayThumbnailInfo record{};
    UInt8 none[1] = {};
    UInt8* thumbnail = request->thumbnail != nullptr ? static_cast<UInt8*>(request->thumbnail) : none;
    const UInt32 size = request->thumbnail != nullptr ? request->size : 0;
    UInt32 rc = Avi(__LINE__, mp_aviApi->GetPlayThumbnailInfo(kAviKind, &at, size, 0, &kind, &chapter, ignored,
                                                              thumbnail, &pictureSize, &width, &height, &record));
    if (rc != hdavc::kOk) return avi_end("GetPlayThumbnailInfo", rc);
    if (kind > 3) return avi_end("GetPlayThumbnailInfo", avi_logged(__LINE__, hdavc::kBadArgument));
    UInt32 channels = 0;
    switch (record.channelCode) {
        case 0: channels = 255; break;
        case 1:
        case 2:
        case 6: channels = record.channelCode; break;
        default: return avi_end("GetPlayThumbnailInfo", avi_logged(__LINE__, hdavc::kBadArgument));
    }
    request->kind = kind;
    request->size = pictureSize;
    request->width = width;
    request->height = height;
    request->aspect = record.pixelAspectRatio;
    if (request->contentInfo != nullptr) {
        hdAvcIfo_ContentInfo content{};
        content.bValid = record.bInfoRead;
        content.mainSizeX = record.videoWidth;
        content.mainSizeY = record.videoHeight;
        content.aspect = record.pixelAspectRatio;
        // The index's fifth word is a stream value of the content's profile, not its
        // protection: a chapter is read/write unless the database protects it (below).
        content.protect = 1;
        content.creation = record.createdTime;
        content.modification = record.secondTime;
        content.audio = record.audioCode;
        content.audioChannels = channels;
        content.bQualityValid = record.bQualityValid;
        content.quality = record.recQuality;
        content.duration = record.duration;
        // The index's play record carries no GPS block of the content information's layout
        // (its own is the index's 124-byte form, and the index reports none with a play
        // thumbnail): the content information says it has none.
        content.bGpsValid = 0;
        if (entry->entryType == 0) {
            UInt8 property = 0;
            const UInt32 found = mp_lib->GetChapterProperty(0, 0xffff, chapter, &property);
            if (found == hdavc::kNotFound || (found == hdavc::kOk && (property & 0x7) != 0)) {
                content.protect = 0;
            } else if (found != hdavc::kOk) {
                return avi_end("GetPlayThumbnailInfo", avi_logged(__LINE__, found));
            }
        }
        static_assert(sizeof content <= HdAvcThumbnailRequest::kContentInfoSize, "the request's room");
        std::memcpy(request->contentInfo, &content, sizeof content);
    }
    return avi_end("GetPlayThumbnailInfo", hdavc::kOk);
}

UInt32 hdAvcIfo_AVISequence::GetChapterCnt(UInt32 category, UInt32 groupId, UInt32* count) {
    avi_dbg().PutStr("[IFO|AviSeq]GetChapterCnt category : ");
    avi_dbg().PutHex(8, category);
    avi_dbg().PutStr("  groupId : ");
    avi_dbg().PutHexLn(8, groupId);
    UInt32 rc;
    if (category == 0 && groupId == 0xffffffff) {
        rc = Avi(__LINE__, mp_aviApi->GetContentCount(kAviKind, 0, count));
    } else if (category == 0) {
        rc = Avi(__LINE__, mp_aviApi->GetDateContentCount(kAviKind, groupId, count));
    } else if (category == 1 && groupId == 1) {
        rc = Avi(__LINE__, mp_aviApi->GetContentCount(kAviKind, 1, count));
    } else {
        return avi_logged(__LINE__, hdavc::kBadArgument);
    }
    if (rc == hdavc::kOk) avi_value("ChapterCount = ", *count);
    return rc;
}

UInt32 hdAvcIfo_AVISequence::GetDemoContentInfo(UInt8* exists) {
    if (exists == nullptr) return avi_logged(__LINE__, hdavc::kBadArgument);
    *exists = 0;
    UInt32 count = 0;
    UInt32 rc = GetChapterCnt(0, 0xffffffff, &count);
    if (rc != hdavc::kOk || count == 0) return rc;
    const pub_EntryId::EntryId first{0, 1, 1};
    UInt32 type = 0, playList = 0, chapter = 0;
    if ((rc = EntryIdToChapter(&first, &type, &playList, &chapter)) != hdavc::kOk) return rc;
    UInt8 property = 0;
    rc = mp_lib->GetChapterProperty(type, playList, chapter, &property);
    if (rc == hdavc::kNotFound) return hdavc::kOk;
    if (rc != hdavc::kOk) return avi_logged(__LINE__, rc);
    *exists = property & 1;
    return hdavc::kOk;
}

UInt32 hdAvcIfo_AVISequence::EntryIdToChapter(const pub_EntryId::EntryId* entry, UInt32* type, UInt32* playList,
                                              UInt32* chapter) {
    if (entry == nullptr || type == nullptr || playList == nullptr || chapter == nullptr)
        return avi_logged(__LINE__, hdavc::kBadArgument);
    *type = 0;
    *playList = 0xffff;
    return Avi(__LINE__, mp_aviApi->GetAvcHdContentAttribute(entry->entryType, entry->groupId, entry->contentId, chapter));
}

UInt32 hdAvcIfo_AVISequence::GetNextEntryId(const pub_EntryId::EntryId* current, UInt32 direction,
                                            pub_EntryId::EntryId* next) {
    if (current == nullptr || next == nullptr) return avi_logged(__LINE__, hdavc::kBadArgument);
    avi_dbg().PutStr("[IFO|AviSeq]p_crntEntryId->category = ");
    avi_dbg().PutHexLn(8, current->entryType);
    avi_dbg().PutStr("[IFO|AviSeq]p_crntEntryId->groupId = ");
    avi_dbg().PutHexLn(8, current->groupId);
    avi_dbg().PutStr("[IFO|AviSeq]p_crntEntryId->contentId = ");
    avi_dbg().PutHexLn(8, current->contentId);
    if (current->entryType != 2) return hdAvcIfo_Sequence::GetNextEntryId(current, direction, next);
    constexpr UInt32 kNoNext = 0xa0f20025;
    if (current->groupId != 1) return avi_logged(__LINE__, hdavc::kBadArgument);
    if (HasOtherEntryId() && current->entryType == m_otherEntryId.entryType &&
        current->groupId == m_otherEntryId.groupId && current->contentId == m_otherEntryId.contentId) {
        return kNoNext;
    }
    if (direction != 0) {
        UInt32 n = 0;
        UInt32 rc = avi_logged(__LINE__, mp_lib->GetChapterCnt(2, 1, &n));
        if (rc != hdavc::kOk) return rc;
        if (current->contentId >= n) return kNoNext;
        *next = {2, 1, current->contentId + 1};
        return hdavc::kOk;
    }
    if (current->contentId <= 1) return kNoNext;
    *next = {2, 1, current->contentId - 1};
    return hdavc::kOk;
}

namespace {
// An inhibit word of the AV index as an enable word.
UInt32 avi_inhibit_word(UInt32 word, bool inconsistent) {
    UInt32 out = 0;
    if ((word & 1u) != 0) out |= 0x1000000;
    if ((word & 2u) != 0) out |= 0x4000000;
    if ((word & 4u) != 0) out |= 0x1000000;
    if ((word & 8u) != 0) out |= 0x80;
    if ((word & 0x10u) != 0) out |= 0x10;
    if ((word & 0x10000u) != 0) out |= 4;
    if ((word & 0x80000000u) != 0) out |= 0x80000000u;
    if (inconsistent) out |= 0x1000000;
    return out;
}

// A front-end enable word as an enable word of the API.
UInt32 avi_front_word(UInt32 word) {
    UInt32 out = word & 0xffu;
    for (UInt32 bit = 8; bit < 16; ++bit) {
        if ((word & (1u << bit)) == 0) continue;
        out |= bit < 12 ? 1u << (bit + 8) : 1u << (bit + 12);
    }
    if ((word & 0x10000u) != 0) out |= 0x10000000;
    if ((word & 0x20000u) != 0) out |= 0x80000000u;
    return out;
}
}  // namespace

UInt32 hdAvcIfo_AVISequence::GetEnableFuncTbl(UInt32* table) {
    if (table == nullptr) return avi_logged(__LINE__, hdavc::kBadArgument);
    UInt32 inhibit[10] = {};
    UInt32 rc = Avi(__LINE__, mp_aviApi->GetInhInfo(kAviKind, inhibit));
    if (rc != hdavc::kOk) return rc;
    UInt32 front[17] = {};
    rc = avi_logged(__LINE__, mp_lib->GetEnableFuncTbl(front));
    if (rc != hdavc::kOk) return rc;
    const bool inconsistent = m_repairState == kRepairInconsistent;
    table[0] |= avi_inhibit_word(inhibit[0], inconsistent);
    table[1] |= avi_inhibit_word(inhibit[1], inconsistent);
    for (UInt32 i = 2; i < 10; ++i) table[i + 1] |= avi_inhibit_word(inhibit[i], inconsistent);
    table[11] |= avi_inhibit_word(0, inconsistent);
    table[12] |= avi_inhibit_word(0, inconsistent);
    table[0] |= avi_front_word(front[0]);
    table[1] |= avi_front_word(front[16]);
    for (UInt32 i = 1; i < 16; ++i) table[i + 1] |= avi_front_word(front[i]);
    return hdavc::kOk;
}

// ---- GPS date stamps ----

namespace {
// Days since 1970-01-01 of a civil date, and back.
Int64 avi_days_from_civil(Int64 y, UInt32 m, UInt32 d) {
    y -= m <= 2 ? 1 : 0;
    const Int64 era = (y >= 0 ? y : y - 399) / 400;
    const UInt32 yoe = static_cast<UInt32>(y - era * 400);
    const UInt32 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const UInt32 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<Int64>(doe) - 719468;
}

void avi_civil_from_days(Int64 z, Int64* y, UInt32* m, UInt32* d) {
    z += 719468;
    const Int64 era = (z >= 0 ? z : z - 146096) / 146097;
    const UInt32 doe = static_cast<UInt32>(z - era * 146097);
    const UInt32 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const UInt32 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const UInt32 mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = static_cast<Int64>(yoe) + era * 400 + (*m <= 2 ? 1 : 0);
}
}  // namespace

bool hdAvcIfo_AVISequence::GpsUtcDate(const GpsStampDate& localDate, UInt8 hour, UInt8 minute, UInt8 second,
                                      Int32 differenceMinutes, bool daylightSaving, const UInt32 gpsTime[6],
                                      GpsStampDate* out) {
    if (gpsTime[1] == 0 || gpsTime[3] == 0 || gpsTime[5] == 0) return false;
    if (localDate.month < 1 || localDate.month > 12 || localDate.day < 1 || localDate.day > 31 || hour > 23 ||
        minute > 59 || second > 59) {
        return false;
    }
    const Int64 offset = static_cast<Int64>(differenceMinutes) + (daylightSaving ? 60 : 0);
    Int64 t = avi_days_from_civil(localDate.year, localDate.month, localDate.day) * 86400 + hour * 3600 + minute * 60 +
              second - offset * 60;
    Int64 days = (t >= 0 ? t : t - 86399) / 86400;
    const Int64 w = t - days * 86400;
    const Int64 a = static_cast<Int64>(gpsTime[0] / gpsTime[1]) * 3600 + static_cast<Int64>(gpsTime[2] / gpsTime[3]) * 60 +
                    gpsTime[4] / gpsTime[5];
    if (w >= 20 && a < w - 20) ++days;
    else if (w < 20 && a >= w + 86380) --days;
    Int64 y = 0;
    UInt32 m = 0, d = 0;
    avi_civil_from_days(days, &y, &m, &d);
    if (y < 0 || y > 0xffff) return false;
    out->year = static_cast<UInt16>(y);
    out->month = static_cast<UInt8>(m);
    out->day = static_cast<UInt8>(d);
    return true;
}

// ---- salvage ----

UInt32 hdAvcIfo_AVISequence::IsNeedSalvage(bool* need) {
    mp_lib->IsNeedSalvage(need);
    avi_value("Lib::IsNeedSalvage *pb_isNeedSalvage = ", *need ? 1 : 0);
    UInt32 type = 0;
    UInt8 thumbnail = 0, rescue = 0;  // the index answers all three or none
    UInt32 rc = Avi(__LINE__, mp_aviApi->GetSalvageType(kAviKind, &type, &thumbnail, &rescue));
    if (rc != hdavc::kOk) return rc;
    if (type != 0) *need = true;
    avi_value("GetSalvageType salvageType = ", type);
    avi_value("*pb_isNeedSalvage = ", *need ? 1 : 0);
    return hdavc::kOk;
}

UInt32 hdAvcIfo_AVISequence::IsNeedRecovery(bool* need) {
    mp_lib->IsNeedRecovery(need);
    avi_value("Lib::IsNeedRecovery *pb_is_needRecovery = ", *need ? 1 : 0);
    UInt32 type = 0;
    UInt8 thumbnail = 0, rescue = 0;
    UInt32 rc = Avi(__LINE__, mp_aviApi->GetRecoveryType(kAviKind, &type, &thumbnail, &rescue));
    if (rc != hdavc::kOk) return rc;
    if (type != 0) *need = true;
    avi_value("GetRecoveryType recoveryType = ", type);
    avi_value("*pb_is_needRecovery = ", *need ? 1 : 0);
    return hdavc::kOk;
}

UInt32 hdAvcIfo_AVISequence::GetSalvageInfo(bool* needSalvage, bool* needThumbnail) {
    UInt32 rc = IsNeedSalvage(needSalvage);
    if (rc != hdavc::kOk) return rc;
    UInt32 type = 0;
    UInt8 thumbnail = 0;
    UInt8 rescue = 0;
    rc = Avi(__LINE__, mp_aviApi->GetSalvageType(kAviKind, &type, &thumbnail, &rescue));
    if (rc != hdavc::kOk) return rc;
    *needThumbnail = thumbnail != 0;
    avi_value("*pb_isNeedSalvage = ", *needSalvage ? 1 : 0);
    avi_value("*pb_isNeedThumbnail = ", thumbnail);
    return hdavc::kOk;
}

UInt32 hdAvcIfo_AVISequence::Salvage() { return SalvageOrRecover(false); }

UInt32 hdAvcIfo_AVISequence::Recovery() { return SalvageOrRecover(true); }

// The salvage keeps the index's salvage session open while contents are left to register
// and closes it once; the recovery has no such session.
UInt32 hdAvcIfo_AVISequence::SalvageOrRecover(bool recovery) {
    m_needRegisterContentCnt = 0;
    m_registeredCnt = 0;
    std::memset(m_salvageContents, 0, sizeof m_salvageContents);
    m_divideEntryId = pub_EntryId::EntryId{};
    if (!recovery) mp_aviApi->BeginSalvage();
    UInt32 rc = recovery ? mp_lib->Recovery() : mp_lib->Salvage();
    UInt32 type = 0;
    UInt8 needThumbnail = 0, needRescue = 0;
    if (rc == hdavc::kOk) {
        rc = Avi(__LINE__, recovery ? mp_aviApi->GetRecoveryType(kAviKind, &type, &needThumbnail, &needRescue)
                                    : mp_aviApi->GetSalvageType(kAviKind, &type, &needThumbnail, &needRescue));
    }
    if (rc == hdavc::kOk) {
        avi_value(recovery ? "recoveryType = " : "salvageType = ", type);
        avi_value("b_isNeedRescue = ", needRescue);
        if (needRescue != 0) rc = Avi(__LINE__, recovery ? mp_aviApi->RecoveryRescue() : mp_aviApi->SalvageRescue());
    }
    if (rc == hdavc::kOk) {
        switch (type) {
            case 0:
            case 5: break;
            case 1: rc = SalvageRec(); break;
            case 2: rc = SalvageOriginalChapter(false); break;
            case 3: rc = SalvageOriginalChapter(true); break;
            case 4: {
                UInt8 need = 0;
                if (Avi(__LINE__, mp_aviApi->GetDubSalvageInfo(&need)) == hdavc::kOk && need != 0) {
                    m_operationMode = recovery ? kDubRecoveryMode : kDubSalvageMode;
                    return 0xa0f20022;
                }
                break;
            }
            default: rc = avi_logged(__LINE__, hdavc::kNotPossible); break;
        }
    }
    if (rc == kContentsToRegister) {
        if (recovery) m_operationMode = type == 1 ? kRecRecoveryMode : kDivideRecoveryMode;
        else m_operationMode = type == 1 ? kRecSalvageMode : kDivideSalvageMode;
        return rc;
    }
    avi_logged(__LINE__, rc);
    if (!recovery) Avi(__LINE__, mp_aviApi->EndSalvage());
    return rc;
}

UInt32 hdAvcIfo_AVISequence::SalvageRec() {
    avi_line("Start SalvageRec");
    UInt32 count = 0;
    UInt32 rc = avi_logged(__LINE__, mp_lib->GetChapterCnt(0, 0xffff, &count));
    if (rc != hdavc::kOk) return avi_end("SalvageRec errCode", rc);
    avi_value("GetChapterCnt = ", count);
    bool have[2] = {false, false};
    if (count > 1) have[0] = GetContentRecorded(&m_salvageContents[0], 1) == hdavc::kOk;
    if (!have[0]) std::memset(&m_salvageContents[0], 0, sizeof m_salvageContents[0]);
    if (count >= 1) have[1] = GetContentRecorded(&m_salvageContents[1], 0) == hdavc::kOk;
    if (!have[1]) std::memset(&m_salvageContents[1], 0, sizeof m_salvageContents[1]);
    UInt8 needPreLast = 0, needLast = 0;
    rc = Avi(__LINE__, mp_aviApi->PrepareRegisterAvcHdContent(have[0] ? &m_salvageContents[0] : nullptr,
                                                              have[1] ? &m_salvageContents[1] : nullptr,
                                                              sizeof(ContentRecorded), &needPreLast, &needLast));
    if (rc == hdavc::kOk) {
        avi_value("b_isNeedPreLastRegister = ", needPreLast);
        avi_value("b_isNeedLastRegister = ", needLast);
        m_needRegisterContentCnt = needPreLast != 0 ? 2 : needLast != 0 ? 1 : 0;
        if (m_needRegisterContentCnt != 0) rc = kContentsToRegister;
    }
    return avi_end("SalvageRec errCode", rc);
}

UInt32 hdAvcIfo_AVISequence::SalvageOriginalChapter(bool divide) {
    const char* name = divide ? "SalvageDivideOriginalChapter" : "SalvageDeleteOriginalChapter";
    UInt32 count = 0, aviCount = 0;
    UInt32 rc = avi_logged(__LINE__, mp_lib->GetChapterCnt(0, 0xffff, &count));
    if (rc == hdavc::kOk) {
        avi_value("GetChapterCnt = ", count);
        rc = Avi(__LINE__, mp_aviApi->GetAvcHdContentCountForSalvage(&aviCount));
    }
    if (rc == hdavc::kOk) {
        avi_value("GetAvcHdContentCountForSalvage = ", aviCount);
        if (count == aviCount) {
            // The database still holds the content: the index's own mark is undone.
            rc = divide ? hdavc::kOk : Avi(__LINE__, mp_aviApi->CancelDeleteStartAvcHdContent());
        } else if (divide) {
            UInt8 divided = 0;
            rc = Avi(__LINE__, mp_aviApi->GetDivideSalvageInfo(&divided));
            if (rc == hdavc::kOk && divided == 0) rc = avi_logged(__LINE__, hdavc::kNotPossible);
        } else {
            // The database lost the content: the index's registration of it goes too.
            UInt32 marked[3] = {};
            UInt32 playlist = 0;
            UInt8 valid = 0, last = 0;
            rc = Avi(__LINE__, mp_aviApi->PrepareDeleteAvcHdContent(marked, &last, &playlist, &valid));
            if (rc == hdavc::kOk && valid == 0) rc = avi_logged(__LINE__, hdavc::kNotPossible);
            if (rc == hdavc::kOk) {
                avi_entry("entryId.", {marked[0], marked[1], marked[2]});
                avi_value("b_lastEntry = ", last);
                UInt64 duration = 0;
                if (last == 0) rc = avi_logged(__LINE__, mp_lib->GetTitlePbTime(0, playlist + 1, &duration));
                avi_value("GetTitlePbTime = ", static_cast<UInt32>(duration));
                if (rc == hdavc::kOk) rc = Avi(__LINE__, mp_aviApi->DeleteAvcHdContent(duration));
            }
        }
    }
    return avi_end(name, rc);
}

UInt32 hdAvcIfo_AVISequence::GetNextSalvageContent(pub_EntryId::EntryId* entry) {
    avi_value("m_needRegisterContentCnt = ", m_needRegisterContentCnt);
    if (m_needRegisterContentCnt != 1 && m_needRegisterContentCnt != 2) {
        if (m_operationMode == kRecSalvageMode) Avi(__LINE__, mp_aviApi->EndSalvage());
        return avi_logged(__LINE__, hdavc::kNotPossible);
    }
    const ContentRecorded& record = m_salvageContents[m_needRegisterContentCnt == 1 ? 1 : 0];
    entry->entryType = 3;
    entry->groupId = record.playListNo + 1;
    entry->contentId = record.markId + 1;
    return hdavc::kOk;
}

UInt32 hdAvcIfo_AVISequence::GetDivideContentInfo(UInt32 chapter, DivideContentInfo* info) {
    if (info == nullptr) return avi_logged(__LINE__, hdavc::kBadArgument);
    *info = DivideContentInfo{};
    UInt32 title = 0, mark = 0;
    UInt32 rc = avi_logged(__LINE__, mp_lib->TitleSetToTitleChapterNo(0, chapter, &title, &mark));
    if (rc != hdavc::kOk) return rc;
    info->nPlayListNo = title - 1;
    info->nMarkId = mark - 1;
    avi_value("p_divideContentInfo->nPlayListNo = ", info->nPlayListNo);
    avi_value("p_divideContentInfo->nMarkId = ", info->nMarkId);
    if ((rc = avi_logged(__LINE__, mp_lib->GetTitlePbTime(0, title, &info->playListDuration))) != hdavc::kOk) return rc;
    avi_value("GetTitlePbTime = ", static_cast<UInt32>(info->playListDuration));
    if ((rc = avi_logged(__LINE__, mp_lib->GetChapterPbTime(0, 0xffff, chapter, &info->chapterDuration))) !=
        hdavc::kOk)
        return rc;
    avi_value("GetTitlePbTime = ", static_cast<UInt32>(info->chapterDuration));
    Int16 timeDef = 0;
    UInt8 date[7] = {};
    if ((rc = avi_logged(__LINE__, mp_lib->GetChapterRecDateTime(0, 0xffff, chapter, &timeDef, date))) != hdavc::kOk)
        return rc;
    // The mark's date (its year high byte first) as the index's date-time record.
    const MPR::ContentTime at{static_cast<UInt16>(timeDef), static_cast<UInt16>(date[0] << 8 | date[1]),
                              date[2], date[3], date[4], date[5], date[6]};
    static_assert(sizeof at == sizeof info->recDate, "a recording date is a content time");
    std::memcpy(info->recDate, &at, sizeof at);
    return hdavc::kOk;
}

// The two halves of the chapter a divide made (the current entry's chapter and the one before
// it) go to the index's divide registration with the divide's result; a still camera's index
// keeps no divide registration, so its two steps answer ER_NOT_SUPPORTED.
UInt32 hdAvcIfo_AVISequence::RegisterContentForDivide(const void*) {
    avi_line("Start RegisterContentForDivide");
    const UInt32 contentId = GetEntryId().contentId;
    DivideContentInfo first{}, second{};
    UInt32 rc = GetDivideContentInfo(contentId - 1, &first);
    if (rc == hdavc::kOk) rc = GetDivideContentInfo(contentId, &second);
    if (rc == hdavc::kOk) {
        UInt32 resultInfo = 2;
        switch (m_divideResult) {
            case 1: resultInfo = 0; break;
            case 2: resultInfo = 1; break;
            case 3: resultInfo = 3; break;
            case 0:
                m_dubRestart.position.b_isValid = 0;
                m_dubRestart.position.PIOffset = 0;
                m_dubRestart.position.time = 0;
                break;
            default: break;
        }
        avi_value("divideResultInfo = ", resultInfo);
        rc = Avi(__LINE__, mp_aviApi->RegisterContentForDivide(resultInfo, static_cast<UInt32>(first.chapterDuration)));
        if (rc == hdavc::kOk) rc = Avi(__LINE__, mp_aviApi->EndRegisterContentForDivide());
    }
    if (m_operationMode == kDivideSalvageMode) Avi(__LINE__, mp_aviApi->EndSalvage());
    m_operationMode = kNormalMode;
    return avi_end("RegisterContentForDivide errcode", rc);
}

UInt32 hdAvcIfo_AVISequence::RegisterContentForSalvage(const void* thumbnail) {
    avi_value("m_needRegisterContentCnt = ", m_needRegisterContentCnt);
    UInt32 rc = hdavc::kOk;
    const ContentRecorded* record = nullptr;
    if (m_needRegisterContentCnt == 1) record = &m_salvageContents[1];
    else if (m_needRegisterContentCnt == 2) record = &m_salvageContents[0];
    else rc = avi_logged(__LINE__, hdavc::kNotPossible);
    if (record != nullptr) {
        --m_needRegisterContentCnt;
        // The front end keeps no face or GPS records of a chapter once written: the content
        // is registered with its recording information alone.
        rc = Avi(__LINE__, mp_aviApi->RegisterAvcHdContent(record, sizeof *record, thumbnail));
        if (rc == hdavc::kOk && m_needRegisterContentCnt != 0) return hdavc::kOk;
        if (rc == hdavc::kOk) m_repairState = kRepairConsistent;
    }
    if ((m_operationMode & 0xf0000000u) == 0x20000000u) Avi(__LINE__, mp_aviApi->EndSalvage());
    m_operationMode = kNormalMode;
    return rc;
}

// ---- the record start and the registration of a recording ----

UInt32 hdAvcIfo_AVISequence::OpenRecFile(UInt32 flag, UInt32* handle) {
    UInt32 tvSystem = 0;
    hdAvcIfo_RecAttribute attribute{};
    UInt16 width = 0, height = 0;
    UInt32 rc = avi_logged(__LINE__, mp_lib->GetRecInformation(&tvSystem, &attribute, &width, &height));
    if (rc != hdavc::kOk) return rc;
    RecMovieProfile profile{};
    profile.emTvSystem = tvSystem;
    profile.emCodecType = 1;
    profile.nWidth = width;
    profile.nHeight = height;
    profile.bIsProgressive = attribute.pictureType != 0 ? 1 : 0;
    profile.emRecQuality = attribute.recMode;
    profile.emAudioCodec = attribute.audioType;
    profile.nAudioChannelNum = attribute.audioChannels;
    profile.emAspectRatio = attribute.aspect;
    profile.bXvyccEnable = flag != 0 ? 1 : 0;
    const struct {
        const char* label;
        UInt32 value;
    } fields[] = {{"recMovieProfile.emTvSystem = ", profile.emTvSystem},
                  {"recMovieProfile.emCodecType = ", profile.emCodecType},
                  {"recMovieProfile.nWidth = ", profile.nWidth},
                  {"recMovieProfile.nHeight = ", profile.nHeight},
                  {"recMovieProfile.bIsProgressive = ", profile.bIsProgressive},
                  {"recMovieProfile.emRecQuality = ", profile.emRecQuality},
                  {"recMovieProfile.emAudioCodec = ", profile.emAudioCodec},
                  {"recMovieProfile.nAudioChannelNum = ", profile.nAudioChannelNum},
                  {"recMovieProfile.emAspectRatio = ", profile.emAspectRatio},
                  {"recMovieProfile.bXvyccEnable = ", profile.bXvyccEnable}};
    for (const auto& f : fields) avi_value(f.label, f.value);
    rc = Avi(__LINE__, mp_aviApi->RecStartAvcHdContent(&profile, sizeof profile));
    if (rc != hdavc::kOk) return rc;
    return mp_lib->OpenRecFile(flag, handle);
}

UInt32 hdAvcIfo_AVISequence::RegisterContent(const void* content, const void* thumbnail, UInt32 faceCount,
                                             const void* faceParam, const void* faces, UInt32 gpsCount,
                                             const void* gps, UInt32 markingCount, const void* markings) {
    if (content == nullptr) return avi_logged(__LINE__, hdavc::kBadArgument);
    // The caller's record may lie at any address: it is read whole.
    ContentRecorded created{};
    std::memcpy(&created, content, sizeof created);
    avi_value("aviCreatedContentInfo.nPlayListNo = ", created.playListNo);
    avi_value("aviCreatedContentInfo.nMarkId = ", created.markId);
    avi_value("aviCreatedContentInfo.nDurationTimePTS = ", static_cast<UInt32>(created.durationTimePts));
    avi_value("aviCreatedContentInfo.nMplsDurationPTS = ", static_cast<UInt32>(created.mplsDurationPts));
    avi_value("aviCreatedContentInfo.bIsSeamlessFlag = ", created.seamlessFlag);
    avi_value("detectedFaceCount = ", faceCount);
    avi_value("gpsComInfo.nInfoCount = ", gpsCount);
    avi_value("markingComInfo.count = ", markingCount);
    // The index keeps the GPS entries inside the clip (its count cut to them); the faces and
    // the markings are handed on as the database has them.
    DscAvcHdGpsComInfo gpsCommon{90000, gps != nullptr ? gpsCount : 0};
    const UInt32 markingCommon[2] = {90000, markingCount};
    return Avi(__LINE__, mp_aviApi->RegisterAvcHdContent(&created, sizeof created, thumbnail, faceParam, faces,
                                                         &gpsCommon, static_cast<const MPR::GpsInfoWithTime*>(gps),
                                                         markingCommon, markings));
}

// ---- chapter copy, move, delete and protect ----

namespace {
constexpr UInt32 kListBatch = 100;
constexpr UInt32 kIndexRound = 10;
constexpr UInt32 kAviEntryAll = 0xffffffff;

UInt32 avi_step_end(const char* name, UInt32 rc) {
    avi_dbg().PutStr("[IFO|AviSeq]End ");
    avi_dbg().PutStr(name);
    avi_dbg().PutStr(" errcode = ");
    avi_dbg().PutHexLn(8, rc);
    return rc;
}

void avi_step_start(const char* name) {
    avi_dbg().PutStr("[IFO|AviSeq]Start ");
    avi_dbg().PutStr(name);
    avi_dbg().PutStrLn(" ");
}
}  // namespace

UInt32 hdAvcIfo_AVISequence::BuildEntryIdList() {
    EntryIdList* list = mp_entryIdList;
    UInt32 rc = list->StartAddEntryId();
    if (rc != 0) return avi_logged(__LINE__, ConvertListError(rc));
    avi_line("StartAddEntryId Success");
    const pub_EntryId::EntryId& first = mp_srcEntryId[0];
    if (first.groupId != kAviEntryAll && first.contentId != kAviEntryAll) {
        for (UInt32 i = 0; i < m_srcCount; ++i) {
            rc = list->ExecAddEntryId(mp_srcEntryId[i]);
            if (rc != 0) return avi_logged(__LINE__, ConvertListError(rc));
            avi_line("ExecAddEntryId Success");
            avi_entry("mp_srcEntryId[i].", mp_srcEntryId[i]);
        }
    } else {
        const UInt32 category = first.entryType;
        std::vector<UInt32> groups;
        if (first.groupId == kAviEntryAll) {
            // Every content of every group, or nothing: a chapter of no group names no
            // content of the index (taken as every group it would delete them all).
            if (m_srcCount != 1 || first.contentId != kAviEntryAll) return avi_logged(__LINE__, hdavc::kBadArgument);
            UInt32 titles = 0;
            rc = GetTitleCnt(&titles, category);
            if (rc != hdavc::kOk) return avi_logged(__LINE__, rc);
            avi_value("GetTitleCnt = ", titles);
            for (UInt32 g = 1; g <= titles; ++g) groups.push_back(g);
        } else {
            for (UInt32 i = 0; i < m_srcCount; ++i) {
                if (mp_srcEntryId[i].contentId != kAviEntryAll) return avi_logged(__LINE__, hdavc::kBadArgument);
                groups.push_back(mp_srcEntryId[i].groupId);
            }
        }
        for (UInt32 g : groups) {
            if (IsCancelled()) {
                avi_line("CANCELED");
                return avi_logged(__LINE__, hdavc::kCancelled);
            }
            UInt32 n = 0;
            rc = GetChapterCnt(category, g, &n);
            if (rc != hdavc::kOk) return avi_logged(__LINE__, rc);
            for (UInt32 k = 1; k <= n; ++k) {
                const pub_EntryId::EntryId entry{category, g, k};
                rc = list->ExecAddEntryId(entry);
                if (rc != 0) return avi_logged(__LINE__, ConvertListError(rc));
                avi_entry("entryId.", entry);
            }
        }
    }
    rc = list->EndAddEntryId(mp_dstEntryId);
    return rc != 0 ? avi_logged(__LINE__, ConvertListError(rc)) : hdavc::kOk;
}

UInt32 hdAvcIfo_AVISequence::BeginCopyChapter() {
    avi_step_start("BeginCopyChapter");
    return avi_step_end("BeginCopyChapter", CreateEntryIdList(0, EntryIdList::OPERATION_COPY));
}

UInt32 hdAvcIfo_AVISequence::BeginMoveChapter() {
    avi_step_start("BeginMoveChapter");
    return avi_step_end("BeginMoveChapter", CreateEntryIdList(0, EntryIdList::OPERATION_MOVE));
}

UInt32 hdAvcIfo_AVISequence::ExecCopyChapter() {
    avi_step_start("ExecCopyChapter");
    return avi_step_end("ExecCopyChapter", ExecBatchedChapters(0));
}

UInt32 hdAvcIfo_AVISequence::ExecMoveChapter() {
    avi_step_start("ExecMoveChapter");
    return avi_step_end("ExecMoveChapter", ExecBatchedChapters(1));
}

UInt32 hdAvcIfo_AVISequence::ExecBatchedChapters(UInt32 kind) {
    static const UInt32 kEvents[3] = {0x3001, 0x3002, 0x3000};
    EntryIdList* list = mp_entryIdList;
    const UInt32 total = list != nullptr ? list->GetEntryIdNum() : 0;
    avi_value("totalNum = ", total);
    if (total == 0) return hdavc::kOk;
    UInt32 overall = 0, read = 0;
    UInt32 rc = hdavc::kOk;
    for (UInt32 b = 0; kListBatch * b < total && rc == hdavc::kOk; ++b) {
        EntryIdList::EntryIdInfo infos[kListBatch];
        UInt32 n = 0;
        while (n < kListBatch && read < total) {
            UInt32 code = kind == 0   ? list->GetCopyEntryId(n, &infos[n])
                          : kind == 1 ? list->GetMoveEntryId(n, &infos[n])
                                      : list->GetDelEntryId(n, &infos[n]);
            if (code != 0) return avi_logged(__LINE__, ConvertListError(code));
            avi_entry("srcEntryId.", infos[n].entryId);
            ++n;
            ++read;
        }
        if (read == total) avi_line("Get All EntryIdList.");
        if (kind != 2) avi_entry("dstEntryId.", infos[n - 1].dstEntryId);
        if (IsCancelled()) {
            avi_line("CANCELED");
            return hdavc::kCancelled;
        }
        const UInt32 begun = mp_aviApi->BeginAvcHdChapterOperation(kind, kAviKind, n);
        rc = Avi(__LINE__, begun);
        // An index without the operation ("not supported" counts as success) ends the step.
        if (rc != hdavc::kOk || begun != 0) return rc;
        UInt32 done = 0;
        while (done < n && rc == hdavc::kOk) {
            UInt32 round = 0;
            rc = Avi(__LINE__, mp_aviApi->ExecAvcHdChapterOperation(kind, kIndexRound, &round));
            if (rc != hdavc::kOk) break;
            if (round == 0 || round > n - done) round = n - done;  // an index answering beyond its batch
            done += round;
            overall += round;
            UpdateProgress(hdavc::kOk, kEvents[kind], overall, total);
            if (done < n && IsCancelled()) {
                avi_line("CANCELED");
                rc = hdavc::kCancelled;
            }
        }
        UInt32 end = Avi(__LINE__, mp_aviApi->EndAvcHdChapterOperation(kind));
        if ((rc == hdavc::kOk || rc == hdavc::kCancelled) && end != hdavc::kOk) rc = end;
        if (rc == hdavc::kOk) list->SetResultInfo(done, true, false);
    }
    return rc;
}

UInt32 hdAvcIfo_AVISequence::EndListedChapters(UInt32) {
    UInt32 rc = ClrCancelFlag();
    if (rc != hdavc::kOk) avi_logged(__LINE__, rc);
    DeleteEntryIdList();
    return rc;
}

UInt32 hdAvcIfo_AVISequence::EndCopyChapter(UInt32 result) {
    avi_step_start("EndCopyChapter");
    return avi_step_end("EndCopyChapter", EndListedChapters(result));
}

UInt32 hdAvcIfo_AVISequence::EndMoveChapter(UInt32 result) {
    avi_step_start("EndMoveChapter");
    return avi_step_end("EndMoveChapter", EndListedChapters(result));
}

UInt32 hdAvcIfo_AVISequence::BeginDeleteChapter() {
    avi_step_start("BeginDeleteChapter");
    const UInt32 category = mp_srcEntryId[0].entryType;
    UInt32 rc;
    if (category > 1) {
        rc = avi_logged(__LINE__, hdavc::kBadArgument);
    } else {
        rc = CreateEntryIdList(category == 0 ? 1 : 0, EntryIdList::OPERATION_DELETE);
        if (rc == hdavc::kOk && category == 0) rc = avi_logged(__LINE__, mp_lib->BeginDeleteChapter(0));
    }
    return avi_step_end("BeginDeleteChapter", rc);
}

UInt32 hdAvcIfo_AVISequence::ExecDeleteChapter() {
    avi_step_start("ExecDeleteChapter");
    const UInt32 category = mp_entryIdList != nullptr ? mp_entryIdList->GetCategory(1) : 0xffffffff;
    UInt32 rc = category == 0 ? DeleteOriginalChapter()
                : category == 1 ? DeletePlayListChapter()
                                : avi_logged(__LINE__, hdavc::kBadArgument);
    if (rc == 0xa0f2000b || rc == 0xa0620003) rc = hdavc::kOk;
    return avi_step_end("ExecDeleteChapter", rc);
}

// The playlist chapters live in the AV index alone: their batches go to its playlist delete
// and the database stays as it is.
UInt32 hdAvcIfo_AVISequence::DeletePlayListChapter() {
    avi_step_start("DeletePlayListChapter");
    return avi_step_end("DeletePlayListChapter", ExecBatchedChapters(2));
}

UInt32 hdAvcIfo_AVISequence::DeleteOriginalChapter() {
    avi_step_start("DeleteOriginalChapter");
    EntryIdList* list = mp_entryIdList;
    const UInt32 total = list->GetEntryIdNum();
    UInt32 rc = hdavc::kOk;
    for (UInt32 i = 1; i <= total && rc == hdavc::kOk; ++i) {
        if (IsCancelled()) {
            avi_line("CANCELED");
            rc = hdavc::kCancelled;
            break;
        }
        EntryIdList::EntryIdInfo info{};
        UInt32 code = list->GetNextEntryInfo(&info);
        if (code != 0) {
            rc = avi_logged(__LINE__, ConvertListError(code));
            break;
        }
        avi_entry("entryIdList.entryId.", info.entryId);
        UInt32 chapter = 0;
        rc = Avi(__LINE__, mp_aviApi->GetAvcHdContentAttribute(info.entryId.entryType, info.entryId.groupId,
                                                               info.entryId.contentId, &chapter));
        if (rc != hdavc::kOk) break;
        avi_value("avcHdEntryId = ", chapter);
        rc = Avi(__LINE__, mp_aviApi->DeleteStartAvcHdContent(info.entryId.entryType, info.entryId.groupId,
                                                             info.entryId.contentId));
        if (rc != hdavc::kOk) break;
        UInt32 title = 0, mark = 0, n = 0;
        rc = avi_logged(__LINE__, mp_lib->TitleSetToTitleChapterNo(0, chapter, &title, &mark));
        if (rc == hdavc::kOk) rc = avi_logged(__LINE__, mp_lib->GetChapterCnt(0, title, &n));
        if (rc != hdavc::kOk) {
            // The database does not hold the content's chapter: the index's mark is undone.
            Avi(__LINE__, mp_aviApi->CancelDeleteStartAvcHdContent());
            break;
        }
        avi_value("GetChapterCnt = ", n);
        bool deleted = false;
        UInt32 deletion = mp_lib->ExecDeleteChapter(0xffff, chapter, 1);
        if (deletion == hdavc::kOk) {
            UInt64 duration = 0;
            if (n != 1) rc = avi_logged(__LINE__, mp_lib->GetTitlePbTime(0, title, &duration));
            if (rc == hdavc::kOk) rc = Avi(__LINE__, mp_aviApi->DeleteAvcHdContent(duration));
            deleted = true;
        } else if (deletion == 0xa0f2000b || deletion == 0xa0620003 || deletion == hdavc::kNotSupported) {
            rc = Avi(__LINE__, mp_aviApi->CancelDeleteStartAvcHdContent());
        } else {
            rc = avi_logged(__LINE__, deletion);
        }
        if (rc != hdavc::kOk) break;
        list->SetResultInfo(1, deleted, false);
        UpdateProgress(hdavc::kOk, 0x3000, i, total);
    }
    return avi_step_end("DeleteOriginalChapter", rc);
}

UInt32 hdAvcIfo_AVISequence::EndDeleteChapter(UInt32 result) {
    avi_step_start("EndDeleteChapter");
    UInt32 rc = ClrCancelFlag();
    if (rc != hdavc::kOk) {
        avi_logged(__LINE__, rc);
    } else if (mp_entryIdList != nullptr && mp_entryIdList->GetCategory(1) == 0) {
        rc = avi_logged(__LINE__, mp_lib->EndDeleteChapter());
        if (rc == hdavc::kOk && (result == hdavc::kOk || result == hdavc::kCancelled)) {
            rc = avi_logged(__LINE__, mp_lib->ChkAndUpdateFlash());
        }
    }
    DeleteEntryIdList();
    return avi_step_end("EndDeleteChapter", rc);
}

UInt32 hdAvcIfo_AVISequence::BeginProtectChapter() {
    avi_step_start("BeginProtectChapter");
    UInt32 rc;
    if (mp_srcEntryId[0].entryType != 0) {
        rc = avi_logged(__LINE__, hdavc::kNotPossible);
    } else {
        rc = CreateEntryIdList(0, EntryIdList::OPERATION_PROTECT);
        if (rc == hdavc::kOk) rc = avi_logged(__LINE__, mp_lib->BeginProtectChapter(0));
    }
    return avi_step_end("BeginProtectChapter", rc);
}

UInt32 hdAvcIfo_AVISequence::ExecProtectChapter(UInt8 protect) {
    avi_step_start("ExecProtectChapter");
    EntryIdList* list = mp_entryIdList;
    const UInt32 total = list != nullptr ? list->GetEntryIdNum() : 0;
    UInt32 rc = hdavc::kOk;
    for (UInt32 i = 0; i < total && rc == hdavc::kOk; ++i) {
        if (IsCancelled()) {
            avi_line("CANCELED");
            rc = hdavc::kCancelled;
            break;
        }
        pub_EntryId::EntryId entry{};
        UInt32 code = list->GetEntryId(i, &entry);
        if (code != 0) {
            rc = avi_logged(__LINE__, ConvertListError(code));
            break;
        }
        UInt32 chapter = 0;
        rc = Avi(__LINE__, mp_aviApi->GetAvcHdContentAttribute(entry.entryType, entry.groupId, entry.contentId, &chapter));
        if (rc != hdavc::kOk) break;
        avi_value("avcHdEntryId = ", chapter);
        rc = mp_lib->ExecProtectChapter(0xffff, chapter, protect);
        // A chapter the database does not hold (or cannot change) is passed.
        if (rc == hdavc::kNotFound || rc == 0xa0620003) rc = hdavc::kOk;
        if (rc != hdavc::kOk) {
            avi_logged(__LINE__, rc);
            break;
        }
        UpdateProgress(hdavc::kOk, 0x3003, i + 1, total);
    }
    return avi_step_end("ExecProtectChapter", rc);
}

// ---- dubbing ----

UInt32 hdAvcIfo_AVISequence::AddDubbingContent(const pub_EntryId::EntryId* entry, UInt32 position) {
    constexpr UInt32 kNone = 0xffffffff;
    AvchdDubChapterList* list = GetDubChapterList();
    if (list == nullptr || entry == nullptr) return avi_logged(__LINE__, hdavc::kNotPossible);
    auto resolve = [this](const pub_EntryId::EntryId& e, AvchdDubChapterEntry* out) {
        UInt32 chapter = 0;
        UInt32 rc = Avi(__LINE__, mp_aviApi->GetAvcHdContentAttribute(e.entryType, e.groupId, e.contentId, &chapter));
        UInt32 title = 0, mark = 0;
        if (rc == hdavc::kOk) rc = avi_logged(__LINE__, mp_lib->TitleSetToTitleChapterNo(0, chapter, &title, &mark));
        if (rc != hdavc::kOk) return rc;
        *out = AvchdDubChapterEntry{};
        out->category = e.entryType;
        out->groupId = e.groupId;
        out->contentId = e.contentId;
        out->chapterNo = static_cast<UInt16>(chapter);
        out->srcPlayList = title - 1;
        out->srcMark = mark - 1;
        return hdavc::kOk;
    };
    if (entry->entryType == 1) {
        if (entry->groupId != 1) return avi_logged(__LINE__, hdavc::kNotSupported);
        if (entry->contentId != kNone) return avi_logged(__LINE__, hdavc::kBadArgument);
    } else if (entry->entryType != 0 || entry->groupId == kNone) {
        return avi_logged(__LINE__, hdavc::kNotSupported);
    } else if (entry->contentId != kNone) {
        if (m_dubbingMode != 0 && m_dubbingMode != 2) return avi_logged(__LINE__, hdavc::kNotPossible);
        if (position == kNone) return avi_logged(__LINE__, hdavc::kBadArgument);
        AvchdDubChapterEntry item{};
        UInt32 rc = resolve(*entry, &item);
        if (rc != hdavc::kOk) return rc;
        if (list->Insert(position, &item) == 0) return avi_logged(__LINE__, hdavc::kInternal);
        if (m_dubbingMode == 0) m_dubbingMode = 2;
        return hdavc::kOk;
    }
    // A whole group.
    if (m_dubbingMode != 0) return avi_logged(__LINE__, hdavc::kNotPossible);
    UInt32 n = 0;
    UInt32 rc = GetChapterCnt(entry->entryType, entry->groupId, &n);
    if (rc != hdavc::kOk) return rc;
    if (n == 0) return avi_logged(__LINE__, hdavc::kBadArgument);
    for (UInt32 k = 1; k <= n; ++k) {
        if (IsCancelled()) {
            avi_line("CANCELED");
            return avi_logged(__LINE__, hdavc::kCancelled);
        }
        AvchdDubChapterEntry item{};
        rc = resolve({entry->entryType, entry->groupId, k}, &item);
        if (rc != hdavc::kOk) return rc;
        if (list->Add(&item) == 0) return avi_logged(__LINE__, hdavc::kInternal);
    }
    m_dubbingMode = entry->entryType == 1 ? 4 : 3;
    return hdavc::kOk;
}

UInt32 hdAvcIfo_AVISequence::AddBackupDubbingContent() {
    AvchdDubChapterList* list = GetDubChapterList();
    if (list == nullptr || m_dubbingMode != 0) return avi_logged(__LINE__, hdavc::kNotPossible);
    UInt32 first[3] = {}, count = 0;
    DubPoint restart{};
    UInt8 restartValid = 0;
    UInt32 rc = Avi(__LINE__, mp_aviApi->GetAvcHdDiffDubbingInfo(first, &count, &restart, &restartValid));
    if (rc != hdavc::kOk) return rc;
    if (restartValid != 0) {
        m_dubRestart = restart;
        m_dubRestart.valid = 1;
        if (m_dubRestart.dubbingType != 160) return avi_logged(__LINE__, hdavc::kNotPossible);
    }
    for (UInt32 i = 0; i < count; ++i) {
        if (IsCancelled()) {
            avi_line("CANCELED");
            return avi_logged(__LINE__, hdavc::kCancelled);
        }
        UInt32 entry[3] = {};
        if ((rc = Avi(__LINE__, mp_aviApi->GetNextAvcHdDiffDubbingEntry(entry))) != hdavc::kOk) return rc;
        if (entry[1] == 0 && entry[2] == 0) {
            avi_logged(__LINE__, hdavc::kInternal);
            break;
        }
        UInt32 chapter = 0, title = 0, mark = 0;
        rc = Avi(__LINE__, mp_aviApi->GetAvcHdContentAttribute(entry[0], entry[1], entry[2], &chapter));
        if (rc == hdavc::kOk) rc = avi_logged(__LINE__, mp_lib->TitleSetToTitleChapterNo(0, chapter, &title, &mark));
        if (rc != hdavc::kOk) return rc;
        AvchdDubChapterEntry item{};
        item.category = entry[0];
        item.groupId = entry[1];
        item.contentId = entry[2];
        item.chapterNo = static_cast<UInt16>(chapter);
        item.srcPlayList = title - 1;
        item.srcMark = mark - 1;
        if (list->Add(&item) == 0) return avi_logged(__LINE__, hdavc::kInternal);
    }
    if (list->GetEntryCount() != 0) m_dubbingMode = 5;
    return hdavc::kOk;
}

UInt32 hdAvcIfo_AVISequence::SetDiffDubbedInfoToMediaEnd() {
    avi_value("m_dubbingContentCnt = ", m_dubbingContentCnt);
    avi_dbg().PutStr("[IFO|AviSeq]m_dubbingMode       = 0x");
    avi_dbg().PutHexLn(8, m_dubbingMode);
    if (m_dubbingMode != 5 || m_dubbingContentCnt != 0) return hdavc::kOk;
    return Avi(__LINE__, mp_aviApi->SetAvcHdDiffDubbedToMediaEnd());
}

UInt32 hdAvcIfo_AVISequence::LoadSecondaryMedia(dfs_If* fileSystem, UInt32 deviceType, UInt32, void* param) {
    if (param == nullptr) return avi_logged(__LINE__, hdavc::kBadArgument);
    UInt32 rc = avi_logged(__LINE__, mp_lib->LoadSecondaryMedia(fileSystem, deviceType));
    if (rc != hdavc::kOk) return rc;
    mb_secondaryLoaded = 1;
    std::memcpy(&m_dubMediaParam, param, sizeof m_dubMediaParam);
    m_dubResultInfo = 0;
    m_dubProgress = {};
    m_dubRestart = {};
    m_dubInterrupt = {};
    m_rsltSkipContentCnt = 0;
    m_lastSkipChapter = 0;
    m_rsltDubbingContentCnt = 0;
    return hdavc::kOk;
}

UInt32 hdAvcIfo_AVISequence::UnloadSecondaryMedia(UInt32 mode, bool error) {
    mp_secondaryAviApi = nullptr;
    mb_secondaryLoaded = 0;
    return avi_logged(__LINE__, mp_lib->UnloadSecondaryMedia(mode, error ? 1 : 0));
}

UInt32 hdAvcIfo_AVISequence::GetDubbingTime(UInt32* dbSeconds, UInt32* writeSeconds, UInt32* x, UInt32* y) {
    avi_value("m_dubbingContentCnt = ", m_dubbingContentCnt);
    if (dbSeconds == nullptr || writeSeconds == nullptr) return avi_logged(__LINE__, hdavc::kBadArgument);
    *dbSeconds = *writeSeconds = 0;
    if (x != nullptr) *x = 0;
    if (y != nullptr) *y = 0;
    if (m_dubbingContentCnt == 0) return hdavc::kOk;
    const UInt32 total = DubProgress::GetTotalTime();
    avi_value("totalWriteTime = ", total);
    const UInt64 fixed = UInt64{m_dubProgress.dbWriteTime} + m_dubMediaParam.dbCreateTimeMargin;
    if (total != 0 && total >= fixed) {
        *dbSeconds = static_cast<UInt32>((fixed + 999) / 1000);
        *writeSeconds = static_cast<UInt32>((total - fixed + 999) / 1000);
    }
    return hdavc::kOk;
}

namespace {
// A 128-bit unsigned value as two 64-bit halves: a stream's bytes times a speed passes 64
// bits, and a 32-bit processor has no wider integer type.
struct AviWide {
    UInt64 hi;
    UInt64 lo;
};

AviWide avi_wide(UInt64 v) { return AviWide{0, v}; }

// The full product of two 64-bit values, from four 32x32 products.
AviWide avi_mul(UInt64 a, UInt64 b) {
    const UInt64 a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    const UInt64 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const UInt64 mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    return AviWide{p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32), (mid << 32) | (p00 & 0xFFFFFFFFu)};
}

AviWide avi_add(AviWide a, AviWide b) {
    AviWide r{a.hi + b.hi, a.lo + b.lo};
    if (r.lo < a.lo) ++r.hi;
    return r;
}

bool avi_less(AviWide a, AviWide b) { return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo; }
bool avi_zero(AviWide a) { return a.hi == 0 && a.lo == 0; }

// The low 64 bits of a / b (b not 0), rounded up or down; long division, a bit at a time.
UInt64 avi_div(AviWide a, AviWide b, bool up) {
    AviWide q{0, 0};
    AviWide r{0, 0};
    for (int bit = 127; bit >= 0; --bit) {
        const UInt64 carry = r.hi >> 63;
        r.hi = (r.hi << 1) | (r.lo >> 63);
        r.lo = (r.lo << 1) | ((bit >= 64 ? a.hi >> (bit - 64) : a.lo >> bit) & 1u);
        if (carry != 0 || !avi_less(r, b)) {
            const UInt64 borrow = r.lo < b.lo ? 1 : 0;
            r.lo -= b.lo;
            r.hi -= b.hi + borrow;
            if (bit >= 64) q.hi |= UInt64{1} << (bit - 64);
            else q.lo |= UInt64{1} << bit;
        }
    }
    return q.lo + (up && !avi_zero(r) ? 1 : 0);
}
}  // namespace

void hdAvcIfo_AVISequence::EstimateDubbingTime(const DubMediaParam& param, const hdAvcIfo_DubProgressInfo& progress,
                                               UInt32 mode, UInt32 remaining, UInt64* bytes, UInt32* speed) {
    const UInt32 w = param.writeSpeed;
    const UInt64 s = progress.totalStreamSize;
    const UInt64 b = avi_div(avi_mul(UInt64{w} * param.overHeadPerFile, progress.streamCount), avi_wide(8000), true);
    const AviWide sw = avi_mul(s, w);
    const AviWide sb = avi_add(avi_wide(s), avi_wide(b));
    const UInt32 e = !avi_zero(sw) && !avi_zero(sb) ? static_cast<UInt32>(avi_div(sw, sb, true)) : w;
    UInt64 t = param.dubbingTimeMargin;
    if (mode == 5) t += UInt64{param.getReqcntOverHeadPerFile} * remaining;
    const UInt64 n = t == 0 ? s : s + avi_div(avi_mul(t, e), avi_wide(8000), false);
    DubProgress::SetTotalInfo(n, e, progress.dbWriteTime + param.dbCreateTimeMargin);
    if (bytes != nullptr) *bytes = n;
    if (speed != nullptr) *speed = e;
}

UInt32 hdAvcIfo_AVISequence::CheckDubbingContents(UInt32 dbAlign, UInt32 streamAlign, const void* limitsArg,
                                                  bool* all, bool* divide, UInt32* factorOut) {
    if (all == nullptr || divide == nullptr || factorOut == nullptr) return avi_logged(__LINE__, hdavc::kBadArgument);
    *all = *divide = false;
    *factorOut = 0;
    m_totalStreamSize = 0;
    AvchdDubChapterList* list = GetDubChapterList();
    m_dubbingContentCnt = list != nullptr ? list->GetEntryCount() : 0;
    const DubbingPosition resume = m_dubRestart.position;
    UInt32 prohibition = 0, index = 0;
    UInt32 rc = hdavc::kOk;
    const bool empty = m_dubbingContentCnt == 0;  // straight to the flags
    bool estimate = false;
    avchd_disc_limits limits{};
    if (!empty) {
        if (limitsArg == nullptr) {
            rc = avi_logged(__LINE__, hdavc::kBadArgument);
        } else {
            std::memcpy(&limits, limitsArg, sizeof limits);
        }
    }
    std::vector<UInt16> chapters;
    while (rc == hdavc::kOk && !empty && !estimate) {
        UInt32 factor = 0;
        if (index != m_dubbingContentCnt) {
            if (IsCancelled()) {
                avi_line("CANCELED");
                rc = avi_logged(__LINE__, hdavc::kCancelled);
                break;
            }
            if ((rc = ListedChapters(m_dubbingContentCnt, &chapters)) != hdavc::kOk) break;
            UInt8 interruptValid = 0;
            DubbingPosition interrupt{};
            UInt32 files = 0;
            UInt64 size = 0;
            rc = avi_logged(__LINE__, mp_lib->CheckBuildAvchd(m_dubbingContentCnt, chapters.data(), m_dubRestart.valid,
                                                              &resume, dbAlign, streamAlign, &limits, &index,
                                                              &interruptValid, &interrupt, &files, &size, &factor,
                                                              &m_dubProgress));
            if (rc != hdavc::kOk) break;
            m_dubInterrupt.valid = interruptValid;
            m_dubInterrupt.position = interrupt;
        }
        DubFactorStep step = DubFactorStep::Estimate;
        rc = ApplyDubFactor(m_dubbingMode, factor, index, list, &m_dubbingContentCnt, &m_skipContentCnt, &prohibition,
                            &step);
        if (rc != hdavc::kOk || step == DubFactorStep::Flags) break;
        if (step == DubFactorStep::Estimate) estimate = true;
    }
    if (rc == hdavc::kOk && estimate) {
        m_rsltSkipContentCnt = m_skipContentCnt;
        if (m_dubbingContentCnt == 0) m_dubProgress = {};
        const UInt32 checked = index + m_skipContentCnt;
        EstimateDubbingTime(m_dubMediaParam, m_dubProgress, m_dubbingMode,
                            m_dubbingContentCnt > checked ? m_dubbingContentCnt - checked : 0, nullptr, nullptr);
        m_totalStreamSize = m_dubProgress.totalStreamSize;
        if (m_dubInterrupt.valid != 0) ++index;
        m_dubbingContentCnt = index;
        avi_value("Dubbing Content Count : ", m_dubbingContentCnt);
        avi_line(m_dubInterrupt.valid != 0 ? "Interrupt Point       : Valid" : "Interrupt Point       : Invalid");
        avi_value("Skipped Content Count : ", m_skipContentCnt);
    }
    if (rc == hdavc::kOk) {
        *factorOut = prohibition;
        if (prohibition != 0) {
            *all = *divide = false;
        } else if (m_dubbingContentCnt != 0) {
            *divide = true;
            *all = m_dubInterrupt.valid == 0;
        } else {
            *all = *divide = true;
        }
    }
    MonCtrl& err = hdAvcIfo_Mon::Err();
    err.PutStr("All Dubbing     :");
    err.PutStrLn(*all ? "True" : "False");
    err.PutStr("Divide Dubbing  :");
    err.PutStrLn(*divide ? "True" : "False");
    err.PutStr("Prohibit Factor :");
    err.PutHexLn(8, *factorOut);
    avi_dbg().PutStr("[IFO|AviSeq]CheckDubbingContents prohibition_factor = 0x");
    avi_dbg().PutHexLn(8, *factorOut);
    return rc;
}

UInt32 hdAvcIfo_AVISequence::ApplyDubFactor(UInt32 mode, UInt32 factor, UInt32 index, AvchdDubChapterList* list,
                                            UInt32* contentCnt, UInt32* skipCnt, UInt32* prohibition,
                                            DubFactorStep* step) {
    *step = DubFactorStep::Estimate;
    if (factor == 0) return hdavc::kOk;
    const bool skippable = factor == 1 || factor == 2 || factor == 4 || factor == 8 || factor == 0x10 ||
                           factor == 0x20 || factor == 0x40 || factor == 0x10000;
    if (factor == 0x1000000 || factor == 0x2000000) {
        *prohibition = factor == 0x1000000 ? 1 : 2;
        *step = DubFactorStep::Flags;
        return hdavc::kOk;
    }
    if (!skippable) return avi_logged(__LINE__, hdavc::kInternal);
    if (mode == 2) {
        *prohibition = factor == 0x10000 ? 4 : 8;
        *step = DubFactorStep::Flags;
        return hdavc::kOk;
    }
    if (list == nullptr || index >= *contentCnt) return avi_logged(__LINE__, hdavc::kInternal);
    ++*skipCnt;
    if (list->Delete(index) == 0) return avi_logged(__LINE__, hdavc::kInternal);
    --*contentCnt;
    if (index == *contentCnt) return hdavc::kOk;
    AvchdDubChapterEntry next{};
    if (list->Get(index, &next) == 0) return avi_logged(__LINE__, hdavc::kInternal);
    next.skipCount = static_cast<UInt16>(*skipCnt);
    if (list->Set(index, &next) == 0) return avi_logged(__LINE__, hdavc::kInternal);
    *step = DubFactorStep::Next;
    return hdavc::kOk;
}

UInt32 hdAvcIfo_AVISequence::ListedChapters(UInt32 count, std::vector<UInt16>* chapters) const {
    AvchdDubChapterList* list = GetDubChapterList();
    chapters->assign(count, 0);
    for (UInt32 i = 0; i < count; ++i) {
        AvchdDubChapterEntry entry{};
        if (list == nullptr || list->Get(i, &entry) == 0) return avi_logged(__LINE__, hdavc::kInternal);
        (*chapters)[i] = entry.chapterNo;
    }
    return hdavc::kOk;
}

UInt32 hdAvcIfo_AVISequence::BeginBuildAvchd() {
    m_execDubbingFileCnt = 0;
    m_execDubbingContentCnt = 0;
    m_dubbingFileCnt = 0;
    if (AvchdDubFileList* files = GetDubFileList()) files->Clear();
    AvchdDubChapterList* list = GetDubChapterList();
    m_dubbingContentCnt = list != nullptr ? list->GetEntryCount() : 0;
    UInt32 rc = avi_logged(__LINE__, mp_lib->BeginBuildAvchd());
    if (rc != hdavc::kOk) return rc;
    if (mp_secondaryAviApi != nullptr) rc = Avi(__LINE__, mp_secondaryAviApi->BeginAvcHdBuild());
    return rc;
}

UInt32 hdAvcIfo_AVISequence::ApplyBuildResult(UInt32 rc, UInt32 built, bool interruptValid, UInt32 lastSkip,
                                              UInt32* contentCnt, UInt32* dubResult, UInt32* resultSkip) {
    if (rc != hdavc::kOk && rc != kBuildInterrupted) {
        *resultSkip = lastSkip;
        *contentCnt = 0;
        *dubResult = kDubComplete;
        return rc;
    }
    if (rc == kBuildInterrupted)
        *dubResult = kDubContinue;
    else
        *dubResult = built < *contentCnt ? kDubChangeMedia : kDubComplete;
    *contentCnt = built + (interruptValid ? 1 : 0);
    return hdavc::kOk;
}

UInt32 hdAvcIfo_AVISequence::ExecBuildAvchd(UInt32 flags) {
    std::vector<UInt16> chapters;
    UInt32 rc = ListedChapters(m_dubbingContentCnt, &chapters);
    UInt32 built = 0;
    if (rc == hdavc::kOk) {
        // The build fills in each content's chapter on the destination.
        hdAvcIfo_Dubbing* dubbing = mp_lib->GetHdAvcIfo()->GetDubbing();
        dubbing->SetChapterList(GetDubChapterList());
        rc = mp_lib->ExecBuildAvchd(m_dubbingContentCnt, chapters.data(), m_dubRestart.valid, &m_dubRestart.position,
                                    m_dubInterrupt.valid, &m_dubInterrupt.position, flags, &built, &m_dubbingFileCnt,
                                    GetDubFileList());
        dubbing->SetChapterList(nullptr);
    }
    if (rc != hdavc::kOk && rc != kBuildInterrupted) avi_logged(__LINE__, rc);
    rc = ApplyBuildResult(rc, built, m_dubInterrupt.valid != 0, m_lastSkipChapter, &m_dubbingContentCnt,
                          &m_dubResultInfo, &m_rsltSkipContentCnt);
    if (rc != hdavc::kOk) return rc;
    avi_value("m_dubbingContentCnt = ", m_dubbingContentCnt);
    return hdavc::kOk;
}

UInt32 hdAvcIfo_AVISequence::DropDubbedEntries(AvchdDubChapterList* list, UInt32 count, UInt32* lastSkip) {
    for (UInt32 i = 0; i < count; ++i) {
        AvchdDubChapterEntry entry{};
        if (list == nullptr || list->Get(0, &entry) == 0 || list->Delete(0) == 0)
            return avi_logged(__LINE__, hdavc::kInternal);
        if (entry.skipCount != 0) *lastSkip = entry.skipCount;
    }
    return hdavc::kOk;
}

UInt32 hdAvcIfo_AVISequence::EndBuildAvchd(bool success, bool cancel, UInt32 dubbed) {
    avi_value("successFlg : ", success ? 1 : 0);
    avi_value("cancelFlg : ", cancel ? 1 : 0);
    avi_value("dubContentCnt : ", dubbed);
    m_rsltDubbingContentCnt += mp_secondaryAviApi != nullptr ? dubbed : m_dubbingContentCnt;
    UInt32 rc = avi_logged(__LINE__, mp_lib->EndBuildAvchd(success ? 0 : 1));
    if (mp_secondaryAviApi != nullptr && (success || cancel) && dubbed == 0) {
        const UInt32 ended = Avi(__LINE__, mp_secondaryAviApi->EndAvcHdBuild());
        if (rc == hdavc::kOk) rc = ended;
    }
    if (rc != hdavc::kOk || !success) return rc;
    AvchdDubChapterList* list = GetDubChapterList();
    if (m_dubbingMode == 5) {
        AvchdDubChapterEntry first{};
        if (list == nullptr || list->Get(0, &first) == 0) return avi_logged(__LINE__, hdavc::kInternal);
        DubPoint restart{};
        if (m_dubInterrupt.valid != 0) restart = {1, 160, m_dubInterrupt.position};
        rc = Avi(__LINE__, mp_aviApi->SetAvcHdDubbedContent(first.category, first.groupId, first.contentId,
                                                           m_dubbingContentCnt, restart.valid != 0 ? &restart : nullptr));
        if (rc != hdavc::kOk) return rc;
    }
    if (m_dubResultInfo == kDubContinue) rc = DropDubbedEntries(list, m_dubbingContentCnt, &m_lastSkipChapter);
    return rc;
}

UInt32 hdAvcIfo_AVISequence::WalkDubbedContents(AvchdDubChapterList* list, UInt32 contentCnt, const DubEndInfo& end,
                                                UInt32* resultSkip, UInt32* passed) {
    *passed = contentCnt;
    for (UInt32 i = 0; i < contentCnt; ++i) {
        AvchdDubChapterEntry entry{};
        if (list == nullptr || list->Get(i, &entry) == 0) return avi_logged(__LINE__, hdavc::kInternal);
        if (entry.dstPlayList < end.playList) {
            if (entry.skipCount != 0) *resultSkip = entry.skipCount;
            continue;
        }
        if (entry.dstPlayList != end.playList || entry.dstMark >= end.marks) {
            *passed = i;
            return hdavc::kOk;
        }
        if (entry.skipCount != 0) *resultSkip = entry.skipCount;
        // A chapter before the one the copy ended in keeps where it begins and its length.
        if (entry.dstMark + 1 != end.marks) continue;
        // The chapter the copy ended in is the repaired playlist's last: it ends with it.
        entry.dstDuration = end.lastChapterDuration;
        entry.dstMplsDuration =
            end.mplsDuration > end.lastChapterDuration ? end.mplsDuration - end.lastChapterDuration : 0;
        if (list->Set(i, &entry) == 0) return avi_logged(__LINE__, hdavc::kInternal);
        *passed = i + 1;
        return hdavc::kOk;
    }
    return hdavc::kOk;
}

UInt32 hdAvcIfo_AVISequence::UpdateDubbingEndPosition(bool success, bool cancel, UInt32 files) {
    avi_value("successFlg : ", success ? 1 : 0);
    avi_value("cancelFlg : ", cancel ? 1 : 0);
    avi_value("successContentsCount : ", files);
    if (success && !cancel) {
        m_rsltSkipContentCnt = m_skipContentCnt;
        return hdavc::kOk;
    }
    m_dubResultInfo = kDubComplete;
    if (files == 0) {
        m_rsltSkipContentCnt = m_lastSkipChapter;
        m_dubbingContentCnt = 0;
        return hdavc::kOk;
    }
    AvchdDubFileList* fileList = GetDubFileList();
    AvchdDubFileEntry file{};
    if (fileList == nullptr || fileList->Get(files - 1, &file) == 0) return avi_logged(__LINE__, hdavc::kInternal);
    char playList[6] = {}, clip[6] = {};
    std::snprintf(playList, sizeof playList, "%05u", static_cast<unsigned>(file.mplsFileName % 100000));
    std::snprintf(clip, sizeof clip, "%05u", static_cast<unsigned>(file.dstFileNo % 100000));
    avi_dbg().PutStr("[IFO|AviSeq]dubFileInfo.dstMplsFileName : ");
    avi_dbg().PutStrLn(playList);
    avi_dbg().PutStr("[IFO|AviSeq]dubFileInfo.dstFileNo : ");
    avi_dbg().PutStrLn(clip);
    DubEndInfo end{};
    UInt32 rc = avi_logged(__LINE__, mp_lib->GetUpdateDubbingEndInfo(playList, clip, &end.playList, &end.marks,
                                                                      &end.mplsDuration, &end.lastChapterDuration));
    if (rc != hdavc::kOk) return rc;
    avi_value("playlistNo         : ", end.playList);
    avi_value("numOfMark          : ", end.marks);
    avi_dbg().PutStr("[IFO|AviSeq]mplsDurationPts    : 0x");
    avi_dbg().PutHex(8, static_cast<UInt32>(end.mplsDuration >> 32));
    avi_dbg().PutHexLn(8, static_cast<UInt32>(end.mplsDuration));
    avi_dbg().PutStr("[IFO|AviSeq]lastChapDuration : 0x");
    avi_dbg().PutHex(8, static_cast<UInt32>(end.lastChapterDuration >> 32));
    avi_dbg().PutHexLn(8, static_cast<UInt32>(end.lastChapterDuration));
    m_rsltSkipContentCnt = m_lastSkipChapter;
    UInt32 passed = 0;
    rc = WalkDubbedContents(GetDubChapterList(), m_dubbingContentCnt, end, &m_rsltSkipContentCnt, &passed);
    if (rc != hdavc::kOk) return rc;
    m_dubbingContentCnt = passed;
    avi_value("m_dubbingContentCnt : ", m_dubbingContentCnt);
    avi_value("m_skipContentCnt : ", m_skipContentCnt);
    return hdavc::kOk;
}

UInt32 hdAvcIfo_AVISequence::GetNextDubbingContentInfo(void* out, void* arg) {
    avi_value("m_execDubbingContentCnt : ", m_execDubbingContentCnt);
    avi_value("m_dubbingContentCnt : ", m_dubbingContentCnt);
    if (out == nullptr) return avi_logged(__LINE__, hdavc::kBadArgument);
    if (m_execDubbingContentCnt >= m_dubbingContentCnt) return avi_logged(__LINE__, hdavc::kNotPossible);
    AvchdDubChapterList* list = GetDubChapterList();
    AvchdDubChapterEntry entry{};
    if (list == nullptr || list->Get(m_execDubbingContentCnt, &entry) == 0)
        return avi_logged(__LINE__, hdavc::kInternal);
    auto* record = static_cast<HdAvcContentCopyRecord*>(out);
    record->entry = {entry.category, entry.groupId, entry.contentId};
    record->last = 0;
    record->dubbingMode = m_dubbingMode;
    record->dstPlayList = entry.dstPlayList;
    record->dstMark = entry.dstMark;
    record->dstPlayListDuration = entry.dstMplsDuration;
    const UInt32 rc = Avi(__LINE__, mp_aviApi->GetAvcHdContentCopyInfo(entry.category, entry.groupId, entry.contentId,
                                                                      record->copyInfo, arg));
    if (rc != hdavc::kOk) return rc;
    ++m_execDubbingContentCnt;
    // The destination's playlist with this content registered.
    record->dstPlayListDuration += entry.dstDuration;
    record->last = m_execDubbingContentCnt == m_dubbingContentCnt ? 1 : 0;
    return hdavc::kOk;
}

namespace {
const char* avi_dub_mode_name(UInt32 mode) {
    static const char* const kNames[] = {"UNKNOWN   ", "IDLE      ", "SELECT    ",
                                         "DATE      ", "PLAYLIST  ", "DIFFERENCE"};
    return mode < 6 ? kNames[mode] : "";
}

void avi_address(MonCtrl& err, const char* label, const void* address) {
    err.PutStr(label);
    if (address == nullptr) {
        err.PutStrLn("NULL");
        return;
    }
    err.PutHexLn(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(address)));
}

void avi_point(MonCtrl& err, const char* heading, const DubbingPosition& position) {
    if (heading != nullptr) err.PutStrLn(heading);
    err.PutStr("        Resume Flag               : ");
    err.PutStrLn(position.b_isValid != 0 ? "Valid" : "Invalid");
    err.PutStr("        PI Offset                 : ");
    err.PutHexLn(4, position.PIOffset);
    err.PutStr("        time                      : ");
    err.PutHexLn(8, position.time);
}

void avi_counts(MonCtrl& err, const char* label, UInt32 done, UInt32 total) {
    err.PutStr(label);
    err.PutDecWidth(4, done);
    err.PutStr(" / ");
    err.PutDecWidthLn(4, total);
}
}  // namespace

void hdAvcIfo_AVISequence::PrintDubSequenceInfo() {
    MonCtrl& err = hdAvcIfo_Mon::Err();
    err.PutStr("Dubbing Mode                      : ");
    err.PutStrLn(avi_dub_mode_name(m_dubbingMode));
    avi_address(err, "Dub Chapter List                  : ", GetDubChapterList());
    avi_address(err, "Dub File List                     : ", GetDubFileList());
    avi_address(err, "Dst AVI                           : ", mp_secondaryAviApi);
    err.PutStrLn("[Dub Media Param]");
    const struct {
        const char* label;
        UInt32 value;
    } params[] = {{"    DB Create Time Margin         : ", m_dubMediaParam.dbCreateTimeMargin},
                  {"    Over Head Per File            : ", m_dubMediaParam.overHeadPerFile},
                  {"    Dubbing Time Margin           : ", m_dubMediaParam.dubbingTimeMargin},
                  {"    Get Reqcnt Over Head Per File : ", m_dubMediaParam.getReqcntOverHeadPerFile},
                  {"    Write Speed                   : ", m_dubMediaParam.writeSpeed}};
    for (const auto& p : params) {
        err.PutStr(p.label);
        err.PutDec(p.value);
        err.PutStrLn("[msec]");
    }
    err.PutStrLn("[Dub Progress Info]");
    err.PutStr("    DB Write Time                 : ");
    err.PutDec(m_dubProgress.dbWriteTime);
    err.PutStrLn("[msec]");
    err.PutStr("    Stream Count                  : ");
    err.PutDecLn(m_dubProgress.streamCount);
    err.PutStr("    Total Stream Size             : ");
    char size[24];
    std::snprintf(size, sizeof size, "%llu", static_cast<unsigned long long>(m_dubProgress.totalStreamSize));
    err.PutStr(size);
    err.PutStrLn("[Byte]");
    err.PutStr("Dub Restart Info                  : ");
    err.PutStrLn(m_dubRestart.valid != 0 ? "Valid" : "Invalid");
    err.PutStrLn("    [Dub Restart Info]");
    err.PutStr("        Dubbing Type              : ");
    err.PutStrLn(m_dubRestart.dubbingType == 160 ? "AVCHD" : "NOT AVCHD");
    avi_point(err, nullptr, m_dubRestart.position);
    err.PutStr("Dub Interrupt Info                : ");
    err.PutStrLn(m_dubInterrupt.valid != 0 ? "Valid" : "Invalid");
    avi_point(err, "    [Dub Interrupt Info]", m_dubInterrupt.position);
    static const char* const kResults[] = {"Complete", "Cotinue", "Change Media"};
    err.PutStr("Dub Result                        : ");
    err.PutStrLn(m_dubResultInfo < 3 ? kResults[m_dubResultInfo] : "");
    const AvchdDubFileList* files = GetDubFileList();
    avi_counts(err, "Exec Dub File Count               : ", m_execDubbingFileCnt,
               files != nullptr ? files->GetEntryCount() : 0);
    avi_counts(err, "Exec Dub Content Count            : ", m_execDubbingContentCnt, m_dubbingContentCnt);
    err.PutStr("Skip Contents Count               : ");
    err.PutDecWidthLn(4, m_skipContentCnt);
    err.PutStr("Result Contents Count             : ");
    err.PutDecWidthLn(4, m_rsltDubbingContentCnt);
}
