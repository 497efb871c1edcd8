// The database tools' maintenance around a real-chapter deletion (temporary clip names, the
// check for stream material shown elsewhere, the clip references after a division, the
// play-item count another playlist would be left with) and the pages of the disc menu.
#include <cstring>
#include <memory>
#include <new>

#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_param.h"
#include "ifo/hdavc/CMN/hdavc_util.h"
#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "ifo/hdavc/DB/hdavc_clpi_maker_priv.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/DB/hdavc_mpls.h"

namespace hdavc_db_maint {
constexpr const char* kMaintSource = "./DB/hdAvcIfo_DBTools";
constexpr UInt32 kItemsFull = 0xa051000e;
constexpr UInt32 kMaintMaxItems = 1000;
constexpr UInt32 kSharingMapBytes = 12504;
constexpr UInt32 kSharingMapBits = kSharingMapBytes * 8;
constexpr UInt32 kMenuPlayList = 2;
constexpr UInt32 kMenuClip = 1001;

// The play item's clip, STC sequence and times.
struct ItemClip {
    UInt32 number;
    UInt32 stc, in, out;
};

// (stc, time) before (stc2, time2), unsigned.
bool before(UInt32 stc, UInt32 time, UInt32 stc2, UInt32 time2) { return stc < stc2 || (stc == stc2 && time < time2); }
}  // namespace hdavc_db_maint

// ---- temporary clip names ----

UInt32 hdAvcIfo_DBTools::BindClipToTempName(UInt32 slot, ClipRenameRecord* record) {
    using namespace hdavc_db_maint;
    if (record == nullptr) return HDAVC_DB_LOGGED(kMaintSource, hdavc_db::kBadArgument);
    record->slot = slot;
    std::memset(record->oldName, 0, sizeof record->oldName);
    if (hdAvcIfo_Clpi* clip = mp_db->GetClipInfo(slot)) std::memcpy(record->oldName, clip->GetName(), 5);
    record->tempName[sizeof record->tempName - 1] = 0;
    UInt32 rc = mp_db->SetClipInfo(slot, record->tempName);
    // A temporary name has no file yet: the slot gets a fresh clip information of that name.
    if (rc == hdAvcIfo_File::kNotFound) {
        if (mp_db->IsClipInfoExist(slot)) mp_db->ReleaseClipInfo(slot);
        rc = mp_db->CreateClipInfo(slot, record->tempName);
    }
    rc = HDAVC_DB_LOGGED(kMaintSource, rc);
    record->inUse = rc == 0 ? 1 : 0;
    return rc;
}

void hdAvcIfo_DBTools::RenameClipToTempName(UInt32 slot, ClipRenameRecord* record) {
    if (record == nullptr) return;
    record->slot = slot;
    std::memset(record->oldName, 0, sizeof record->oldName);
    if (hdAvcIfo_Clpi* clip = mp_db->GetClipInfo(slot)) std::memcpy(record->oldName, clip->GetName(), 5);
    record->tempName[sizeof record->tempName - 1] = 0;
    mp_db->RenameClipInfo(slot, record->tempName);
    record->inUse = 1;
}

// ---- face entries ----

UInt32 hdAvcIfo_DBTools::CopyFaceEntries(hdAvcIfo_Clpi& source, hdAvcIfo_Clpi& destination,
                                         const FaceTableInfo& header, UInt32 first, UInt32 count) {
    using namespace hdavc_db_maint;
    if (count == 0) return HDAVC_DB_LOGGED(kMaintSource, hdavc_db::kBadArgument);
    hdAvcIfo_ClpiMakerPriv& from = *source.GetExtData()->GetMakerPriv();
    hdAvcIfo_ClpiMakerPriv& to = *destination.GetExtData()->GetMakerPriv();
    for (UInt32 j = 0; j < count; ++j) {
        FaceEntryBasic basic{};
        FaceEntryOptional optional{};
        UInt32 rc = HDAVC_DB_LOGGED(kMaintSource, from.GetFaceEntries(first + j, 1, &basic, &optional));
        if (rc == 0) rc = HDAVC_DB_LOGGED(kMaintSource, to.AddFaceEntries(1, header.timescale, header.engineInfo, &basic, &optional));
        if (rc != 0) return rc;
    }
    return 0;
}

// ---- the checks of a real-chapter deletion ----

UInt32 hdAvcIfo_DBTools::CheckClipSharing(UInt32 n, const DividePoint& start, const DividePoint& end, UInt8* shared) {
    using namespace hdavc_db_maint;
    if (shared == nullptr) return HDAVC_DB_LOGGED(kMaintSource, hdavc_db::kBadArgument);
    *shared = 0;
    if (!mp_db->IsPlayListExist(n)) return HDAVC_DB_LOGGED(kMaintSource, hdavc_db::kBadArgument);
    std::unique_ptr<UInt32[]> map(new (std::nothrow) UInt32[kSharingMapBytes / 4]());
    if (!map) return HDAVC_DB_LOGGED(kMaintSource, hdavc_db::kNoMemory);
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(n);
    const UInt32 items = pl.GetPlayItemCount();
    const UInt32 s = hdAvcIfo_Util::DigitsToNum(start.oldName), e = hdAvcIfo_Util::DigitsToNum(end.oldName);
    // Clip slot i's clip number with item i's STC sequence and times.
    auto read = [&](UInt32 i, ItemClip* out) -> UInt32 {
        hdAvcIfo_Clpi* clip = mp_db->GetClipInfo(i);
        PlayItemDesc desc{};
        if (clip == nullptr) return HDAVC_DB_LOGGED(kMaintSource, hdavc_db::kSearchInconsistent);
        const UInt32 rc = HDAVC_DB_LOGGED(kMaintSource, pl.GetPlayItemGI(i, &desc));
        if (rc != 0) return rc;
        *out = {hdAvcIfo_Util::DigitsToNum(clip->GetName()), desc.refToStcId, desc.inTime, desc.outTime};
        return 0;
    };
    auto marked = [&](UInt32 c) { return c < kSharingMapBits && (map[c / 32] >> (c % 32) & 1) != 0; };
    ItemClip it{};
    // Inside the range: a clip of S or E shown in the part that stays, else listed.
    for (UInt32 i = start.playItem + 1; i < end.playItem && i < items; ++i) {
        if (UInt32 rc = read(i, &it)) return *shared = 1, rc;
        if (it.number == s && before(it.stc, it.in, start.stcId, start.divisionTime)) return *shared = 1, 0;
        if (it.number == e && before(end.stcId, end.divisionTime, it.stc, it.out)) return *shared = 1, 0;
        if (it.number != s && it.number != e && it.number < kSharingMapBits) map[it.number / 32] |= 1u << (it.number % 32);
    }
    // Outside it: a listed clip, or a part of S's or E's clip that is removed.
    for (UInt32 j = 0; j < items; ++j) {
        if (j >= start.playItem && j <= end.playItem) continue;
        if (UInt32 rc = read(j, &it)) return *shared = 1, rc;
        if (marked(it.number)) return *shared = 1, 0;
        const bool f1 = it.number == s && before(start.stcId, start.divisionTime, it.stc, it.out);
        const bool f2 = it.number == e && before(it.stc, it.in, end.stcId, end.divisionTime);
        if (s == e ? (f1 && f2) : (f1 || f2)) return *shared = 1, 0;
    }
    return 0;
}

UInt32 hdAvcIfo_DBTools::RenameDividedClipRefs(UInt32 n, const DividePoint& start, const DividePoint& end) {
    using namespace hdavc_db_maint;
    if (!mp_db->IsPlayListExist(n)) return 0;
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(n);
    for (UInt32 i = 0; i < pl.GetPlayItemCount(); ++i) {
        PlayItemDesc desc{};
        PlayItemDescExt ext{};
        UInt32 rc = HDAVC_DB_LOGGED(kMaintSource, pl.GetPlayItemGI(i, &desc, &ext));
        if (rc != 0) return rc;
        if (std::memcmp(desc.clipName, start.oldName, 5) == 0 &&
            (desc.refToStcId < start.stcId || (desc.refToStcId == start.stcId && desc.outTime <= start.divisionTime))) {
            std::memcpy(desc.clipName, start.newName, 5);
            if ((rc = HDAVC_DB_LOGGED(kMaintSource, pl.SetPlayItemGI(i, &desc, &ext))) != 0) return rc;
            pl.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        }
        if (std::memcmp(desc.clipName, end.oldName, 5) == 0 &&
            (desc.refToStcId > end.stcId || (desc.refToStcId == end.stcId && desc.inTime >= end.divisionTime))) {
            std::memcpy(desc.clipName, end.newName, 5);
            desc.refToStcId = static_cast<UInt8>(desc.refToStcId - end.stcId);
            if ((rc = HDAVC_DB_LOGGED(kMaintSource, pl.SetPlayItemGI(i, &desc, &ext))) != 0) return rc;
            pl.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        }
    }
    return 0;
}

UInt32 hdAvcIfo_DBTools::CheckItemCountAfterDelete(UInt32 r, const DividePoint& start, const DividePoint& end,
                                                   UInt32 q, UInt8* touched) {
    using namespace hdavc_db_maint;
    if (touched == nullptr || !mp_db->IsPlayListExist(r) || !mp_db->IsPlayListExist(q) || end.playItem < start.playItem)
        return HDAVC_DB_LOGGED(kMaintSource, hdavc_db::kBadArgument);
    *touched = 0;
    hdAvcIfo_Mpls& real = *mp_db->GetPlayList(r);
    hdAvcIfo_Mpls& other = *mp_db->GetPlayList(q);
    const UInt32 present = other.GetPlayItemCount();
    UInt32 count = present;
    // One run of the range: a clip from (stc, time) to (stc, time).
    struct Run {
        char clip[5];
        UInt32 fromStc, fromTime, toStc, toTime;
    };
    auto predict = [&](const Run& run) -> UInt32 {
        UInt32 after = 0;
        UInt8 hit = 0;
        const UInt32 rc = HDAVC_DB_LOGGED(
            kMaintSource, other.CheckDelPlayItemPart(&after, run.clip, static_cast<UInt8>(run.fromStc), run.fromTime,
                                                     static_cast<UInt8>(run.toStc), run.toTime, &hit));
        if (rc != 0) return rc;
        count = count + after - present;
        if (hit != 0) *touched = 1;
        return 0;
    };
    PlayItemDesc desc{};
    UInt32 rc = HDAVC_DB_LOGGED(kMaintSource, real.GetPlayItemGI(start.playItem, &desc));
    if (rc != 0) return rc;
    Run run{};
    std::memcpy(run.clip, desc.clipName, 5);
    run.fromStc = start.stcId;
    run.fromTime = start.divisionTime;
    run.toStc = desc.refToStcId;
    run.toTime = desc.outTime;
    for (UInt32 i = start.playItem + 1; i <= end.playItem; ++i) {
        if ((rc = HDAVC_DB_LOGGED(kMaintSource, real.GetPlayItemGI(i, &desc))) != 0) return rc;
        if (std::memcmp(desc.clipName, run.clip, 5) == 0) {
            run.toStc = desc.refToStcId;
            run.toTime = desc.outTime;
            continue;
        }
        if ((rc = predict(run)) != 0) return rc;
        std::memcpy(run.clip, desc.clipName, 5);
        run.fromStc = desc.refToStcId;
        run.fromTime = desc.inTime;
        run.toStc = desc.refToStcId;
        run.toTime = desc.outTime;
    }
    // The run that reaches E's item ends at E.
    run.toStc = end.stcId;
    run.toTime = end.divisionTime;
    if ((rc = predict(run)) != 0) return rc;
    return count < kMaintMaxItems ? 0 : HDAVC_DB_LOGGED(kMaintSource, kItemsFull);
}

// ---- the disc menu's pages ----

UInt32 hdAvcIfo_DBTools::AddMenuPages(const UInt32* sizes, UInt32 a, UInt32 c, UInt32 total) {
    using namespace hdavc_db_maint;
    hdAvcIfo_Config* config = mp_db->GetConfig();
    if ((sizes == nullptr && c != 0) || config == nullptr || !mp_db->IsPlayListExist(kMenuPlayList) ||
        mp_db->GetClipInfo(kMenuClip) == nullptr)
        return HDAVC_DB_LOGGED(kMaintSource, hdavc_db::kBadArgument);
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(kMenuPlayList);
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(kMenuClip);
    const UInt32 pages = pl.GetPlayItemCount();
    if (pages > a) return 0;
    UInt32 rc = 0;
    if (pages < a) rc = HDAVC_DB_LOGGED(kMaintSource, hdavc_db::kSearchInconsistent);
    const UInt32 frame = config->GetRecFrameDuration();
    const UInt32 unit = hdAvcIfo_Param::GetPacketUnit();
    const UInt32 in = (frame + 72000) / 2, out = (2 * frame + 72000) / 2;
    StreamInfo video{}, ig{};
    ProgramStream stream{};
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMaintSource, clip.GetProgramInfo()->GetStreamAt(1, 0, &stream));
    if (rc == 0) {
        video.record.entryType = 1;
        video.record.pid = 0x1011;
        video.record.stream_coding_type = stream.codingType;
        video.format = stream.videoFormat;
        video.rate = stream.frameRate;
        rc = HDAVC_DB_LOGGED(kMaintSource, clip.GetProgramInfo()->GetStreamAt(4, 0, &stream));
    }
    if (rc == 0) {
        ig.record.entryType = 1;
        ig.record.pid = 0x1400;
        ig.record.stream_coding_type = stream.codingType;
        std::memcpy(ig.record.attr, stream.language, 3);
        if (a == 0) clip.SetNumberOfSourcePackets(4);
    }
    for (UInt32 k = a; rc == 0 && k < a + c; ++k) {
        PlayItemDesc desc{};
        std::memcpy(desc.clipName, clip.GetName(), 5);
        desc.connectionCondition = 1;
        desc.refToStcId = static_cast<UInt8>(k);
        desc.inTime = in;
        desc.outTime = out;
        desc.stillMode = 2;
        desc.stillTime = 0;
        desc.randomAccess = 1;
        UInt32 at = 0, index = 0;
        rc = HDAVC_DB_LOGGED(kMaintSource, pl.AddPlayItemGI(&at, &desc));
        if (rc == 0) rc = HDAVC_DB_LOGGED(kMaintSource, pl.AddSTNEntry(k, &video));
        if (rc == 0) rc = HDAVC_DB_LOGGED(kMaintSource, pl.AddSTNEntry(k, &ig));
        if (rc == 0) rc = HDAVC_DB_LOGGED(kMaintSource, clip.AddSTCInfo(&index, {0x1001, k * unit, in, out}));
        if (rc == 0) {
            const EpEntryRecord entry = EpEntryRecord::Make((frame + 72000) >> 9, unit, sizes[k - a]);
            rc = HDAVC_DB_LOGGED(kMaintSource, clip.AddEntryPoints(&entry, 1));
        }
    }
    if (rc == 0 && a + c == total) {
        clip.SetNumberOfSourcePackets(total * unit);
        PlayListMarkDesc mark{};
        mark.timeStamp = in;
        mark.playItem = 0;
        mark.markType = 1;
        UInt32 at = 0;
        rc = HDAVC_DB_LOGGED(kMaintSource, pl.AddPlayListMark(&at, &mark));
        if (rc == 0) {
            UInt8 flags[hdAvcIfo_UO::kFlagCount] = {};
            for (UInt32 f : {0u, 1u, 5u, 7u, 8u}) flags[f] = 1;
            rc = HDAVC_DB_LOGGED(kMaintSource, pl.SetUOMask(flags));
        }
    }
    pl.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    clip.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return rc;
}
