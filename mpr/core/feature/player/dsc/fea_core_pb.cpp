// Movie playback in the feature core: entering and leaving movie playback on a medium,
// playing and seeking MP4 and AVCHD movies, stop and speed, the cancels, the movie player's
// events passed on to the client, and the player instances.
#include <cstring>

#include "mpr/core/feature/fea_core.h"
#include "mpr/core/feature/fea_media_acsr.h"
#include "mpr/core/feature/fea_mem_info.h"
#include "mpr/filter/read/cache/stream_cache.h"
#include "mpr/memlib/mem_info.h"
#include "mpr/mprif/mpr_if_object.h"
#include "mpr/mprif/mpr_log_rec.h"
#include "mpr/mprif/mpr_mon_ctrl.h"
#include "mpr/mprif/mprif_mcmd.h"
#include "mpr/player/index_player.h"
#include "mpr/player/movie_player_if.h"
#include "mpr/utils/mpr_log.h"
#include "platform/bytes/byte_order.h"

namespace {

constexpr UInt32 kPlaybackCacheEntry = 11;  // the memory table's playback cache

// The player records of the event log (item 0x6000 | n).
void pb_log(UInt32 n, UInt32 value) {
    log::Put(mprlog::kKindTrace, mprlog::kMainCore, 0x6000 | (n & 0xFFF), value & 0xFFFF, 0, 0);
}

UInt32 pb_word(const void* data, UInt32 size, UInt32 index) { return ByteOrder_WordLE32(data, size, index); }

// The operation's error line, tagged as the monitor tags its errors.
void pb_error(const char* name, MPR::ErrCd code) { MprIfMcmd::m_err.PutTaggedError(name, code); }

void frq_field(const char* name, UInt32 value) {
    MprIfMcmd::m_frq.PutStr(name);
    MprIfMcmd::m_frq.PutDecLn(value);
}

}  // namespace

// ---- player instances -------------------------------------------------------------------------

UInt32 FeaCore::SetUpPlayerInstance(UInt32 mode, UInt32 movieId, UInt32 indexId, MemAreaInfo* table,
                                    UInt32 cmdIdOfIndex) {
    if (MprIfMcmd::m_frq.GetEnable()) {
        MprIfMcmd::m_frq.PutStrLn(" SetUpPlayerInstance ...");
        frq_field(" + SetUp mode     :", mode);
        MprIfMcmd::m_frq.PutStr(" + mmgrIdForMovie :0x");
        MprIfMcmd::m_frq.PutHexLn(8, movieId);
        MprIfMcmd::m_frq.PutStr(" + mmgrIdForIndex :0x");
        MprIfMcmd::m_frq.PutHexLn(8, indexId);
        MprIfMcmd::m_frq.PutStr(" + cmdIdOfIndex   :0x");
        MprIfMcmd::m_frq.PutHexLn(8, cmdIdOfIndex);
    }
    void* cache = nullptr;
    UInt32 cacheSize = 0;
    if (mode == 1) {
        FeaMMgr* manager = nullptr;
        if (mp_mediaAcsr->GetMMgr(movieId, &manager) != 0 || manager == nullptr) return 0;
        if (mp_moviePlayerIf != nullptr || table == nullptr) return 0;
        UInt32 codec = 0xFF;
        if (manager->GetPbCodecType(&codec) != 0) return 0;
        mp_moviePlayerIf = new MoviePlayerIf();
        mp_moviePlayerIf->SetCallback(MoviePlayerIf::kUserValue, FeaCoreBase::CallbackPoint, this);
        cache = table[kPlaybackCacheEntry].logical;
        cacheSize = table[kPlaybackCacheEntry].size;
        // The playback application type follows the medium's playback codec (0 AVCHD, 3 and 4 MP4).
        mp_moviePlayerIf->SetMMgrInfo(codec, manager->GetDeviceType(), manager->GetDfsClient(), nullptr, m_tvSystem);
        // An AVCHD medium plays through its database: the reader asks it where each unit lies.
        hdAvcIfo_If** database = codec == 0 ? manager->GetHdAvcIfoRef() : nullptr;
        mp_moviePlayerIf->SetHdAvcIfo(database != nullptr ? static_cast<void*>(*database) : nullptr);
        mp_moviePlayerIf->SetMemoryTable(table);
    } else if (mode == 2) {
        FeaMMgr* manager = nullptr;
        if (mp_mediaAcsr->GetMMgr(indexId, &manager) != 0 || manager == nullptr) return 0;
        if (mp_indexPlayerIf != nullptr || table == nullptr) return 0;
        mp_indexPlayerIf = new IndexPlayerIf();
        mp_indexPlayerIf->SetCallback(IndexPlayerIf::kUserValue, FeaCoreBase::CallbackPoint, this);
        cache = table[kPlaybackCacheEntry].logical;
        cacheSize = table[kPlaybackCacheEntry].size;
        mp_indexPlayerIf->SetMMgrInfo(0, manager, 3);
        // The thumbnails of an AVCHD medium are read through its database, as the movies are.
        mp_indexPlayerIf->SetMediaInstance(manager->GetDfsClient(), nullptr);
        hdAvcIfo_If** database = manager->GetHdAvcIfoRef();
        mp_indexPlayerIf->SetHdAvcIfo(database != nullptr ? static_cast<void*>(*database) : nullptr);
        mp_indexPlayerIf->SetMemoryTable(table);
    } else {
        cache = nullptr;
        cacheSize = 0;
    }
    if (cache != nullptr && cacheSize != 0) {
        DropStreamCache();
        StreamCache::SetArea(cache, cacheSize);
        mb_pbCacheSet = true;
    }
    m_playerMode = mode;
    return 1;
}

void FeaCore::DropStreamCache() {
    if (StreamCache::IsSetArea()) StreamCache::UnsetArea();
    mb_pbCacheSet = false;
}

UInt32 FeaCore::ClearPlayerInstance(UInt32 mode) {
    if (MprIfMcmd::m_frq.GetEnable()) {
        MprIfMcmd::m_frq.PutStr(" ClearPlayerInstance ... mode:");
        MprIfMcmd::m_frq.PutDecLn(mode);
    }
    if (mode == 1) {
        if (mp_moviePlayerIf == nullptr) return 0;
        delete mp_moviePlayerIf;
        mp_moviePlayerIf = nullptr;
        FeaMemInfo::FreeStreamArea();
        if (mb_pbCacheSet) DropStreamCache();
    } else if (mode == 2) {
        if (mp_indexPlayerIf == nullptr) return 0;
        delete mp_indexPlayerIf;
        mp_indexPlayerIf = nullptr;
        if (mb_pbCacheSet) DropStreamCache();
    } else {
        MprIfMcmd::m_dbg.PutStrLn(" Are you ClearPlayerInstance ???");
    }
    m_playerMode = 0;
    return 1;
}

// ---- cancels (caller's thread) -----------------------------------------------------------------

MPR::ErrCd FeaCore::CancelPlayMp4Movie(bool seek) {
    if (mp_moviePlayerIf == nullptr) return MPR::ER_OK;
    if (seek && m_state == MprFeaStat::kMPlayRun) mp_moviePlayerIf->CancelChangePbPosition();
    else if (!seek && m_state == MprFeaStat::kMPlayStby) mp_moviePlayerIf->CancelPbStart();
    return MPR::ER_OK;
}

MPR::ErrCd FeaCore::CancelPlayAvcHdMovie(bool seek) { return CancelPlayMp4Movie(seek); }

MPR::ErrCd FeaCore::CancelChangePbSpeed() {
    if (mp_moviePlayerIf != nullptr && m_state == MprFeaStat::kMPlayRun) mp_moviePlayerIf->CancelChangePbSpeed();
    return MPR::ER_OK;
}

void FeaCore::ClearPlayerCancelFlag() {
    mb_playerCancel = false;
    if (mp_moviePlayerIf != nullptr) mp_moviePlayerIf->ClearCancelFlag();
    if (mp_indexPlayerIf != nullptr) mp_indexPlayerIf->ClearCancelFlag();
}

// ---- enter and exit -------------------------------------------------------------------------------

void FeaCore::ForgetPlaybackMedium(bool clearStream) {
    if (clearStream) mp_mediaAcsr->ClearStreamArea(m_pbMMgrId);
    m_pbMMgrId = 0;
}

void FeaCore::EnterMoviePb() {
    MPR::FeaCmdEnterMoviePb arg{};
    GetApiParam(&arg, sizeof arg);
    if (m_state != MprFeaStat::kIdle || FeaMemInfo::m_stream.valid == 0) {
        Answer(MprId::kEnterMoviePb, MPR::ER_SEQUENCE);
        return;
    }
    if (arg.mmgrId == 0 || arg.optionValid == 0) {
        Answer(MprId::kEnterMoviePb, MPR::ER_INVALID_PARAM);
        return;
    }
    MPR::ErrCd code = FeaMemInfo::AllocStreamForUse(0);
    bool readEntered = false;
    if (code == MPR::ER_OK && mp_mediaAcsr->SetStreamArea(arg.mmgrId) != 0) code = MPR::ER_SEQUENCE;
    if (code == MPR::ER_OK) {
        m_pbMMgrId = arg.mmgrId;
        const UInt32 r = mp_mediaAcsr->EnterMovieRead(arg.mmgrId);
        if (r != 0) code = MprIf::ConvertErrCd(r);
        else readEntered = true;
    }
    MemAreaInfo* table = nullptr;
    if (code == MPR::ER_OK) {
        table = FeaMemInfo::GetMemoryInformation(arg.mmgrId, 0, false);
        if (table == nullptr) code = MPR::ER_INTERNAL;
    }
    if (code == MPR::ER_OK && SetUpPlayerInstance(1, arg.mmgrId, 0, table, 0) == 0) {
        FeaMemInfo::FreeStreamArea();
        code = MPR::ER_INTERNAL;
    }
    if (code == MPR::ER_OK) {
        const UInt32 parameter = arg.option[0] | arg.option[1] << 8 | arg.option[2] << 16;
        const UInt32 r = mp_moviePlayerIf->EnterPbStandby(parameter, false);
        if (r == 0) return;  // answered at the enter completion
        code = MprIf::ConvertErrCd(r);
        // A refused enter leaves nothing behind: the player and the read access go too.
        ClearPlayerInstance(1);
    }
    if (readEntered) mp_mediaAcsr->ExitMovieRead(arg.mmgrId);
    mp_mediaAcsr->ClearStreamArea(arg.mmgrId);
    FeaMemInfo::FreeStreamArea();
    m_pbMMgrId = 0;
    pb_error("EnterMoviePb()", code);
    Answer(MprId::kEnterMoviePb, code);
}

void FeaCore::ExitMoviePb() {
    if (m_state != MprFeaStat::kMPlayStby || mp_moviePlayerIf == nullptr) {
        pb_error("ExitMoviePb()", MPR::ER_SEQUENCE);
        Answer(MprId::kExitMoviePb, MPR::ER_SEQUENCE);
        return;
    }
    const UInt32 r = mp_moviePlayerIf->ExitPbStandby();
    if (r == 0) return;
    const MPR::ErrCd code = MprIf::ConvertErrCd(r);
    m_pbMMgrId = 0;
    pb_error("ExitMoviePb()", code);
    Answer(MprId::kExitMoviePb, code);
}

// ---- play and seek ---------------------------------------------------------------------------------

void FeaCore::PlayMp4Movie() {
    MPR::FeaCmdPlayMp4Movie arg{};
    GetApiParam(&arg, sizeof arg);
    const bool seek = arg.seek != 0;
    const UInt32 answer = seek ? MprId::kSeekPlayMp4Movie : MprId::kPlayMp4Movie;
    const char* name = seek ? "SeekPlayMp4Movie()" : "PlayMp4Movie()";
    MPR::ErrCd code = MPR::ER_OK;
    bool readStarted = false;
    if (arg.ctrlValid == 0) {
        code = MPR::ER_INVALID_PARAM;
    } else if (seek) {
        if (m_state != MprFeaStat::kMPlayRun || mp_moviePlayerIf == nullptr) code = MPR::ER_SEQUENCE;
        else if (arg.ctrl.bIsEndStart != 0) code = MPR::ER_INVALID_PARAM;
    } else if (m_state != MprFeaStat::kMPlayStby || mp_moviePlayerIf == nullptr) {
        code = MPR::ER_SEQUENCE;
    } else if (!mp_mediaAcsr->GetPlayMovieStatus(m_pbMMgrId)) {
        MprIfMcmd::m_err.PutStrLn(" Pb Disable!! ref) dsm get");
        code = MPR::ER_FAILED;
    } else {
        const UInt32 r = mp_mediaAcsr->MovieReadStart(m_pbMMgrId);
        if (r != 0) code = MprIf::ConvertErrCd(r);
        else readStarted = true;
    }
    char file[33] = {};
    if (code == MPR::ER_OK) {
        char path[33] = {};
        std::memcpy(path, arg.path, sizeof arg.path);
        const UInt32 r = mp_mediaAcsr->MakeRelativePath(m_pbMMgrId, arg.pathValid != 0 ? path : nullptr, 32, file);
        if (r != 0) code = MprIf::ConvertErrCd(r);
    }
    if (code == MPR::ER_OK) {
        UInt32 r = 0;
        if (seek) {
            m_pendingSub = MprId::kSeekPlayMp4Movie;
            r = mp_moviePlayerIf->ChangePbPosition(file, arg.ctrl.pbSpeed, static_cast<Int32>(arg.ctrl.startOffset));
        } else {
            m_pendingSub = MprId::kPlayMp4Movie;
            const UInt32 offset = arg.ctrl.bIsEndStart != 0 ? 0xFFFFFFFF : arg.ctrl.startOffset;
            r = mp_moviePlayerIf->PbStart(file, arg.ctrl.pbSpeed, static_cast<Int32>(offset));
        }
        if (r == 0) return;  // answered at the player's completion
        code = MprIf::ConvertErrCd(r);
        m_pendingSub = 0;
    }
    // A play that cannot start ends the read access it began.
    if (readStarted) mp_mediaAcsr->MovieReadEndIfOpen(m_pbMMgrId);
    pb_error(name, code);
    Answer(answer, code);
}

void FeaCore::PlayAvcHdMovie() {
    MPR::FeaCmdPlayAvcHdMovie arg{};
    GetApiParam(&arg, sizeof arg);
    const bool seek = arg.seek != 0;
    const UInt32 answer = seek ? MprId::kSeekPlayAvcHdMovie : MprId::kPlayAvcHdMovie;
    MPR::ErrCd code = MPR::ER_OK;
    bool readStarted = false;
    const PlayMovieCam::EntryId entry{arg.entryId.entryType, arg.entryId.groupId, arg.entryId.contentId};
    if (arg.ctrlValid == 0) {
        code = MPR::ER_INVALID_PARAM;
    } else if (seek) {
        if (m_state != MprFeaStat::kMPlayRun || mp_moviePlayerIf == nullptr) code = MPR::ER_SEQUENCE;
        else if (arg.ctrl.bIsEndStart != 0) code = MPR::ER_INVALID_PARAM;
        if (code == MPR::ER_OK) {
            m_pendingSub = MprId::kSeekPlayAvcHdMovie;
            const UInt32 r = mp_moviePlayerIf->ChangePbPosition(entry, arg.ctrl.pbSpeed, arg.ctrl.startOffset);
            if (r == 0) return;
            code = MprIf::ConvertErrCd(r);
        }
    } else if (m_state != MprFeaStat::kMPlayStby || mp_moviePlayerIf == nullptr) {
        code = MPR::ER_SEQUENCE;
    } else if (!mp_mediaAcsr->GetPlayMovieStatus(m_pbMMgrId)) {
        MprIfMcmd::m_err.PutStrLn(" Pb Disable!! ref) dsm get");
        code = MPR::ER_FAILED;
    } else {
        const UInt32 r = mp_mediaAcsr->MovieReadStart(m_pbMMgrId);
        if (r != 0) code = MprIf::ConvertErrCd(r);
        else readStarted = true;
        if (code == MPR::ER_OK) {
            m_pendingSub = MprId::kPlayAvcHdMovie;
            const UInt32 offset = arg.ctrl.bIsEndStart != 0 ? 0xFFFFFFFF : arg.ctrl.startOffset;
            const PlayMovieCam::EntryId playOut{arg.ctrl.playOutEntryId.entryType, arg.ctrl.playOutEntryId.groupId,
                                                arg.ctrl.playOutEntryId.contentId};
            const UInt32 started =
                mp_moviePlayerIf->PbStart(entry, arg.ctrl.pbSpeed, static_cast<Int32>(offset), -1,
                                          arg.ctrl.bContinuousFlag != 0, arg.ctrl.bStopWhenAviUncfm != 0,
                                          arg.ctrl.bIsPlayOutValid != 0, playOut);
            if (started == 0) return;
            code = MprIf::ConvertErrCd(started);
        }
    }
    m_pendingSub = 0;
    if (readStarted) mp_mediaAcsr->MovieReadEndIfOpen(m_pbMMgrId);
    pb_error(seek ? "SeekPlayAvcHdMovie()" : "PlayAvcHdMovie()", code);
    Answer(answer, code);
}

// ---- stop and speed --------------------------------------------------------------------------------

void FeaCore::PbStop() {
    MPR::ErrCd code = MPR::ER_SEQUENCE;
    if ((m_state == MprFeaStat::kMPlayStby || m_state == MprFeaStat::kMPlayRun) && mp_moviePlayerIf != nullptr) {
        const UInt32 r = mp_moviePlayerIf->PbStop();
        if (r == 0) return;
        code = MprIf::ConvertErrCd(r);
    }
    pb_error("PbStop()", code);
    Answer(MprId::kPbStop, code);
}

void FeaCore::ChangePbSpeed() {
    MPR::FeaCmdChangePbSpeed arg{};
    GetApiParam(&arg, sizeof arg);
    MPR::ErrCd code = MPR::ER_SEQUENCE;
    if (m_state == MprFeaStat::kMPlayRun && mp_moviePlayerIf != nullptr) {
        const UInt32 r = mp_moviePlayerIf->ChangePbSpeed(arg.pbSpeed);
        if (r == 0) return;
        code = MprIf::ConvertErrCd(r);
    }
    pb_error("ChangePbSpeed()", code);
    Answer(MprId::kChangePbSpeed, code);
}

// ---- the movie player's reports ------------------------------------------------------------------

UInt32 FeaCore::GetPbRecQuality(UInt32 videoType, UInt32 xSize, UInt32 ySize, UInt32 quality, UInt32 flag) {
    if (xSize == 0 || ySize == 0) return 255;
    if (flag == 0) {
        UInt32 codec = 255;
        if (mp_mediaAcsr == nullptr || mp_mediaAcsr->GetPbCodecType(m_pbMMgrId, &codec) != 0) return 255;
        if (codec == 0) return quality;
    }
    const bool vga = xSize == 640 && ySize == 480;
    const bool hd = xSize == 1280 && ySize == 720;
    const bool fullHd = xSize == 1440 && ySize == 1080;
    if (videoType == 0 && (vga || hd)) {
        if (quality == 1) return 0;
        if (quality == 2) return hd ? 1 : 255;
    }
    if (videoType == 2 && (vga || hd || fullHd)) {
        if (quality == 1) return 0;
        if (quality == 2) return fullHd ? 1 : 255;
    }
    return 255;
}

void FeaCore::ProcCbFromMoviePlayer(UInt32 id, const void* data, UInt32 size) {
    const MPR::ErrCd code = MprIf::ConvertErrCd(pb_word(data, size, 0));
    switch (id) {
    case MoviePlayerIf::kEvtEnterPbStandby:
        pb_log(0, code);
        if (code == MPR::ER_OK) {
            ChangeState(MprFeaStat::kMPlayStby);
        } else {
            mp_mediaAcsr->ClearStreamArea(m_pbMMgrId);
            ClearPlayerInstance(1);
            mp_mediaAcsr->ExitMovieRead(m_pbMMgrId);
            m_pbMMgrId = 0;
        }
        Answer(MprId::kEnterMoviePb, code);
        break;
    case MoviePlayerIf::kEvtExitPbStandby:
        pb_log(1, code);
        mp_mediaAcsr->ClearStreamArea(m_pbMMgrId);
        ClearPlayerInstance(1);
        mp_mediaAcsr->ExitMovieRead(m_pbMMgrId);
        m_pbMMgrId = 0;
        ChangeState(MprFeaStat::kIdle);
        Answer(MprId::kExitMoviePb, code);
        break;
    case MoviePlayerIf::kEvtPbStart: {
        pb_log(2, code);
        if (code == MPR::ER_OK) ChangeState(MprFeaStat::kMPlayRun);
        else mp_mediaAcsr->MovieReadEndIfOpen(m_pbMMgrId);
        const UInt32 pending = m_pendingSub;
        m_pendingSub = 0;
        if (pending == MprId::kPlayMp4Movie || pending == MprId::kPlayAvcHdMovie) Answer(pending, code);
        break;
    }
    case MoviePlayerIf::kEvtPbStop:
        pb_log(4, code);
        mp_mediaAcsr->MovieReadEndIfOpen(m_pbMMgrId);
        ChangeState(MprFeaStat::kMPlayStby);
        Answer(MprId::kPbStop, code);
        break;
    case MoviePlayerIf::kEvtChangePbSpeed:
        pb_log(5, code);
        Answer(MprId::kChangePbSpeed, code);
        break;
    case MoviePlayerIf::kEvtChangePbPosition: {
        pb_log(15, code);
        const UInt32 pending = m_pendingSub;
        m_pendingSub = 0;
        if (pending == MprId::kSeekPlayMp4Movie || pending == MprId::kSeekPlayAvcHdMovie) Answer(pending, code);
        break;
    }
    case MoviePlayerIf::kEvtMovieDisplayed:
        pb_log(7, 0);
        Callback(MprId::kEvtPbPresentationStart, nullptr, 0);
        break;
    case MoviePlayerIf::kEvtInternalPbStop: {
        pb_log(8, pb_word(data, size, 0));
        UInt32 word = code;
        Callback(MprId::kEvtInternalPbStop, &word, sizeof word);
        break;
    }
    case MoviePlayerIf::kEvtMoviePbTime: {
        UInt32 block[3] = {pb_word(data, size, 0), pb_word(data, size, 2), pb_word(data, size, 4)};
        Callback(MprId::kEvtPbTime, block, sizeof block);
        break;
    }
    case MoviePlayerIf::kEvtChangeStreamAttribute: {
        UInt32 block[7];
        for (UInt32 i = 0; i < 6; ++i) block[i] = pb_word(data, size, i);
        block[6] = GetPbRecQuality(block[2], block[4], block[5], pb_word(data, size, 6), 0);
        if (MprIfMcmd::m_frq.GetEnable()) {
            static constexpr const char* kNames[7] = {" + audioType  : ", " + audioCh    : ", " + videoType  : ",
                                                      " + aspectInfo : ", " + xSize      : ", " + ySize      : ",
                                                      " + recQuality : "};
            for (UInt32 i = 0; i < 7; ++i) frq_field(kNames[i], block[i]);
        }
        Callback(MprId::kEvtChgStreamAttr, block, sizeof block);
        break;
    }
    case MoviePlayerIf::kEvtChangeEntryId:
    case MoviePlayerIf::kEvtMovieAriDataSet:
    case MoviePlayerIf::kEvtXvYccDataUpdate:
    case MoviePlayerIf::kEvtGpsDataUpdate:
        ProcPbSideEvent(id, data, size);
        break;
    default: break;  // ResumePbStart and the edit-divide answer are not the client's
    }
}

// The AVCHD-only side events: dropped unless the medium plays AVCHD.
void FeaCore::ProcPbSideEvent(UInt32 id, const void* data, UInt32 size) {
    UInt32 codec = 255;
    if (mp_mediaAcsr->GetPbCodecType(m_pbMMgrId, &codec) != 0 || codec != 0) return;
    const UInt8* bytes = static_cast<const UInt8*>(data);
    auto copy = [&](UInt8* out, UInt32 at, UInt32 n) {
        for (UInt32 i = 0; i < n; ++i) out[i] = bytes != nullptr && at + i < size ? bytes[at + i] : 0;
    };
    switch (id) {
    case MoviePlayerIf::kEvtChangeEntryId: {
        UInt8 block[40] = {};
        copy(block, 0, 12);
        copy(block + 12, 12, 9);
        block[20] = 0;
        copy(block + 21, 21, 13);
        block[33] = 0;
        copy(block + 36, 36, 4);
        Callback(MprId::kEvtChgEntryId, block, sizeof block);
        break;
    }
    case MoviePlayerIf::kEvtMovieAriDataSet: {
        UInt8 block[148] = {};
        copy(block, 0, 1);
        // Date, manufacturer data and camera information run to the record's last byte.
        if (block[0] != 0) copy(block + 1, 1, sizeof block - 1);
        Callback(MprId::kEvtAriDataSet, block, sizeof block);
        break;
    }
    case MoviePlayerIf::kEvtXvYccDataUpdate: {
        UInt8 block[11] = {};
        copy(block, 0, 11);
        Callback(MprId::kEvtXvyccInfo, block, sizeof block);
        break;
    }
    default: {
        UInt8 block[148] = {};
        copy(block, 0, 148);
        Callback(MprId::kEvtGpsInfo, block, sizeof block);
        break;
    }
    }
}
