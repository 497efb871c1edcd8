// The recovery of an interrupted movie recording: stream files opened without a
// chapter are removed, chapters whose stream never opened are deleted, and the last stream is
// cut back to its last complete entry point.
#include <cstring>

#include "ifo/hdavc/CMN/hdavc_common.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/IF/hdavc_restore.h"

namespace {
constexpr const char* kMovRecSource = "./IF/hdAvcIfo_Restore";
constexpr UInt32 kMovRecNotFound = 0xa0810005;
constexpr UInt32 kMovRecAgain = 0xa0f20011;
constexpr UInt32 kMovRecUnbalanced = 0xa0800001;
constexpr UInt32 kMovRecNoTitle = 0xa051001f;
// All ones marks a length not yet obtained, so when CutOffLastRec fails early, its log shows ffff
// words and not a believable size of zero.
constexpr UInt64 kUnknown = ~static_cast<UInt64>(0);

// Packs two name characters into one log word, the first in the high byte: for the name 00012,
// position 0 gives 0x3030 and position 2 gives 0x3031. The casts to UInt8 keep a negative char
// from spreading its sign over the high byte.
UInt16 movrec_pair(const char* name, int at) {
    return static_cast<UInt16>(static_cast<UInt8>(name[at]) << 8 | static_cast<UInt8>(name[at + 1]));
}
// Takes bits 16 to 31 only, so together with movrec_lo a byte length is logged modulo 4 GiB.
UInt16 movrec_hi(UInt64 v) { return static_cast<UInt16>(v >> 16); }
UInt16 movrec_lo(UInt64 v) { return static_cast<UInt16>(v); }
// Hands the code straight back, which lets a return statement log and leave in one step; zero is
// never logged.
UInt32 movrec_logged(UInt32 line, UInt32 rc) {
    if (rc != 0) hdAvcIfo_Log::LogError(kMovRecSource, line, rc);
    return rc;
}
// Has to be a macro so that __LINE__ is the line of the failing call and not a line inside
// movrec_logged.
#define MOVREC_LOGGED(rc) movrec_logged(__LINE__, (rc))
}  // namespace

// Moves start forward to the next point lying a whole number of frames from reference. The sums
// run in doubled ticks because duration counts half ticks; 64 bits keep the doubling from
// overflowing. With start 100, reference 0 and duration 30: 200 % 30 is 20, so the result is 200 +
// 30 - 20 = 210, returned as 105. The final halving drops an odd half tick.
UInt32 hdAvcIfo_Restore::SnapToFrameGrid(UInt32 start, UInt32 reference, UInt32 duration) {
    const UInt64 start2 = static_cast<UInt64>(start) * 2;
    const UInt64 ref2 = static_cast<UInt64>(reference) * 2;
    // A zero duration means no grid, and it must leave before the modulo operations below.
    if (duration == 0) return start;
    UInt64 result = start2;
    if (start2 <= ref2) {
        // Before the reference the remainder is added, so that what is left to the reference
        // divides evenly: start 100, reference 110, duration 6 gives 200 + 20 % 6 = 202, and 220 -
        // 202 is three frames.
        result = start2 + (ref2 - start2) % duration;
    } else {
        const UInt64 r = (start2 - ref2) % duration;
        if (r != 0) result = start2 + duration - r;
    }
    return static_cast<UInt32>(result / 2);
}

// A file that is already gone counts as removed, so a recovery that is run again can pass over
// what an earlier run deleted.
UInt32 hdAvcIfo_Restore::RemoveMovRecFile(const char* name) {
    const UInt32 rc = mp_common->mp_file->Remove(name);
    return rc == kMovRecNotFound ? 0 : rc;
}

// Callers pass the name with its stream extension already appended, so only the first five
// characters are compared with the clip's name. No match is a success.
UInt32 hdAvcIfo_Restore::ReleaseUnplayedClip(const char* name) {
    // A recording's clip is made in the slot of the play item its chapter start adds: a slot
    // at or past playlist 0's play items is no play item's.
    const UInt32 items = mp_db->IsPlayListExist(0) ? mp_db->GetPlayList(0)->GetPlayItemCount() : 0;
    for (UInt32 slot = items; slot < mp_db->GetClipInfoTableSize(); ++slot) {
        if (!mp_db->IsClipInfoExist(slot) || std::memcmp(mp_db->GetClipInfo(slot)->GetName(), name, 5) != 0)
            continue;
        hdAvcIfo_Mon::ErrStr("Recovery >>> ReleaseClip(");
        hdAvcIfo_Mon::ErrStr(name);
        hdAvcIfo_Mon::ErrStrLn(")");
        if (UInt32 rc = mp_db->ReleaseClipInfo(slot); rc != 0) return rc;
    }
    return 0;
}

// Works from the four counters: first it brings the count of opened files down to the started
// chapters, then the started chapters down to the opened files, and with both equal it lets
// CutOffLastRec repair the last stream. The result can be kMovRecAgain, which asks the caller for
// another run with the counters as they now stand.
UInt32 hdAvcIfo_Restore::RecoveryForMovRec() {
    hdAvcIfo_Mon::ErrStrLn("****** Recovery For Mov Rec ******");
    hdAvcIfo_Mon::ErrLogDec("  File Open Cnt   : ", m_fileOpenCnt);
    hdAvcIfo_Mon::ErrLogDec("  File Close Cnt  : ", m_fileCloseCnt);
    hdAvcIfo_Mon::ErrLogDec("  Chapter Start Cnt : ", m_chapStartCnt);
    hdAvcIfo_Mon::ErrLogDec("  Chapter End Cnt   : ", m_chapEndCnt);
    hdAvcIfo_Log::LogRestoreEvent(0, static_cast<UInt16>(m_fileOpenCnt), static_cast<UInt16>(m_chapStartCnt),
                                  static_cast<UInt16>(m_chapEndCnt));
    hdAvcIfo_File& file = *mp_common->mp_file;
    UInt32 rc = file.ChdirWithChk(file.GetStreamPath());
    // A missing stream directory is tolerated, since there is then nothing to remove and
    // RemoveMovRecFile accepts absent files.
    if (rc != 0 && rc != kMovRecNotFound) return MOVREC_LOGGED(rc);
    // Stream files opened that never got a chapter: the free clip numbers name them.
    UInt32 f = m_chapStartCnt != m_chapEndCnt ? 1 : 0;
    while (m_chapStartCnt < m_fileOpenCnt) {
        char name[16] = {};
        if (!mp_db->HasIndex()) return MOVREC_LOGGED(kMovRecUnbalanced);
        if ((rc = mp_db->GetIndex()->GetExtData()->GetMakerPriv()->GetFreeClipNumber(name, f)) != 0)
            return MOVREC_LOGGED(rc);
        file.AppendStreamExt(name);
        hdAvcIfo_Mon::ErrStr("Recovery >>> Remove(");
        hdAvcIfo_Mon::ErrStr(name);
        hdAvcIfo_Mon::ErrStrLn(")");
        hdAvcIfo_Log::LogRestoreEvent(1, movrec_pair(name, 0), movrec_pair(name, 2),
                                      static_cast<UInt16>(static_cast<UInt8>(name[4]) << 8 | (f & 0xff)));
        if ((rc = RemoveMovRecFile(name)) != 0) return MOVREC_LOGGED(rc);
        if ((rc = ReleaseUnplayedClip(name)) != 0) return MOVREC_LOGGED(rc);
        ++f;
        // The counters move only after both the file and its clip are gone, so an error above
        // leaves this file still counted as opened.
        m_fileOpenCnt -= 1;
        m_fileCloseCnt = m_fileOpenCnt;
    }
    // Chapters whose stream never opened.
    while (m_fileOpenCnt < m_chapStartCnt) {
        // Each success lowers m_chapStartCnt by one, which is what ends this loop. DeleteLastRec
        // logs its own errors, so they are not logged again here.
        if ((rc = DeleteLastRec()) != 0) return rc;
    }
    if (m_chapStartCnt == m_fileOpenCnt) return CutOffLastRec();
    return MOVREC_LOGGED(kMovRecUnbalanced);
}

// Relies on a play item and its clip information sharing one index. The item goes first; if
// releasing the clip then fails, the playlist may be left without items, a state DeleteLastRec
// checks for.
UInt32 hdAvcIfo_Restore::DeleteLastRecItem(UInt32 item) {
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(0);
    if (item > 0 && mp_db->IsClipInfoExist(item - 1)) mp_db->GetClipInfo(item - 1)->ClearCC5();
    UInt32 rc = pl.DelPlayItem(item);
    if (rc == 0 && mp_db->IsClipInfoExist(item)) rc = mp_db->ReleaseClipInfo(item);
    if (rc == 0) pl.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return rc;
}

// Removes the last play item with everything that refers to it: the clip table entry, the clip
// information and, when no item remains, the playlist file and its title. The chapter counters
// change only when all of it succeeded.
UInt32 hdAvcIfo_Restore::DeleteLastRec() {
    const bool havePlayList = mp_db->IsPlayListExist(0);
    const UInt32 count = havePlayList ? mp_db->GetPlayList(0)->GetPlayItemCount() : 0;
    const Int32 item = static_cast<Int32>(count) - 1;
    hdAvcIfo_Mon::ErrStr("Recovery >>> DeleteLastRec(item:");
    hdAvcIfo_Mon::ErrStr(item < 0 ? "-1" : "");
    if (item >= 0) hdAvcIfo_Mon::ErrDecSp(static_cast<UInt32>(item));
    hdAvcIfo_Mon::ErrStrLn(")");
    hdAvcIfo_Log::LogRestoreEvent(2, item < 0 ? 0xffff : static_cast<UInt16>(item),
                                  static_cast<UInt16>(m_chapStartCnt), static_cast<UInt16>(m_chapEndCnt));
    if (!havePlayList || item < 0) return MOVREC_LOGGED(kMovRecUnbalanced);
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(0);
    UInt32 rc = 0;
    // Equal counters mean the last chapter did end. An interrupted one has no entry to take out,
    // and 0xffff from the search means the same and is no error.
    if (m_chapStartCnt == m_chapEndCnt && mp_db->HasIndex()) {
        // An ended chapter's clip was registered in the index's clip table.
        char clip[16] = {};
        rc = pl.GetClipName(static_cast<UInt32>(item), clip);
        hdAvcIfo_IndexMakerPriv& maker = *mp_db->GetIndex()->GetExtData()->GetMakerPriv();
        const UInt16 at = rc == 0 ? maker.FindClipEntry(clip) : 0xffff;
        if (rc == 0 && at != 0xffff) rc = maker.RemoveClipEntry(at);
    }
    if (rc == 0) rc = DeleteLastRecItem(static_cast<UInt32>(item));
    if (rc != 0 && pl.GetPlayItemCount() == 0) {
        // The play item went but its clip did not: no playlist of no play item stays in the set.
        mp_db->ReleasePlayList(0);
        return MOVREC_LOGGED(rc);
    }
    if (rc == 0 && pl.GetPlayItemCount() == 0) {
        // The only play item gone: the playlist file and its title go with it.
        char name[16] = {};
        // Five characters are copied into a zeroed buffer, so the name is terminated before the
        // extension is appended.
        std::memcpy(name, pl.GetName(), 5);
        mp_common->mp_file->AppendPlayListExt(name);
        rc = mp_db->RemovePlayListFile(name);
        if (rc == kMovRecNotFound) rc = 0;
        if (rc == 0 && mp_db->HasIndex()) {
            hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
            // The title is looked up by the playlist's name, so this has to come before
            // ReleasePlayList.
            const UInt16 title = ext.GetTable()->FindTitle(pl.GetName());
            if (title != 0xffff) rc = ext.RemoveTitlePlayList(title);
            mp_db->GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        }
        // The playlist is released even after an earlier failure, so that an empty one does not
        // stay in the set; the first error is the one reported.
        const UInt32 released = mp_db->ReleasePlayList(0);
        if (rc == 0) rc = released;
    } else if (rc == 0) {
        rc = mp_tools->UpdatePlayListEntry(0);
    }
    if (rc != 0) return MOVREC_LOGGED(rc);
    m_chapStartCnt -= 1;
    // The chapters that remain count as ended, so a later pass treats the last of them as
    // registered in the clip table.
    m_chapEndCnt = m_chapStartCnt;
    return 0;
}

// Compares three lengths in bytes: fs is what the medium holds, ifo what the clip information
// describes, and modify where real data ends before padding up to ifo. Depending on which is
// larger, the clip is extended from the stream, shortened by entry points, or the stream is cut.
// Database changes are only marked as updated here.
UInt32 hdAvcIfo_Restore::CutOffLastRec() {
    if (m_fileOpenCnt == 0 && m_fileCloseCnt == 0 && m_chapStartCnt == 0 && m_chapEndCnt == 0) return 0;
    if (!mp_db->IsPlayListExist(0)) {
        hdAvcIfo_Mon::ErrStrLn("Recovery >>> CutOffLastRec() ... PlayList File Not Exist");
        hdAvcIfo_Log::LogRestoreEvent(3, 0, 0, 0);
        return 0;
    }
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(0);
    hdAvcIfo_Config& config = *mp_common->mp_config;
    hdAvcIfo_File& file = *mp_common->mp_file;
    // An unset alignment becomes 1, which keeps the modulo operations below from dividing by zero.
    const UInt64 alignment = config.GetAlignmentByte() != 0 ? config.GetAlignmentByte() : 1;
    UInt64 fs = kUnknown, alignedFs = kUnknown, ifo = kUnknown, modify = kUnknown;
    UInt32 rc = pl.GetPlayItemCount() == 0 ? kMovRecUnbalanced : 0;
    const UInt32 g = rc == 0 ? pl.GetPlayItemCount() - 1 : 0;
    char name[16] = {};
    if (rc == 0) rc = pl.GetClipName(g, name);
    if (rc == 0) {
        file.AppendStreamExt(name);
        rc = file.ChdirWithChk(file.GetStreamPath());
        if (rc == 0) rc = file.GetFileLength(name, &fs);
        // A missing stream is handled as an empty one, so the clip is compared with a length of
        // zero.
        if (rc == kMovRecNotFound) {
            rc = 0;
            fs = 0;
        }
        if (rc == 0) alignedFs = fs - fs % alignment;
    }
    hdAvcIfo_Clpi* clip = nullptr;
    if (rc == 0) {
        if (!mp_db->IsClipInfoExist(g)) {
            rc = kMovRecUnbalanced;
        } else {
            clip = mp_db->GetClipInfo(g);
            // A source packet is 192 bytes: a 188-byte transport packet with a 4-byte header.
            ifo = static_cast<UInt64>(clip->GetNumberOfSourcePackets()) * 192;
            // If the clip ends off an alignment boundary and the medium goes on past it, the limit
            // drops below the clip's end, which forces the entry point loop to find an aligned
            // end. With alignment 6144, fs 30000 and ifo 19200, alignedFs falls from 24576 to
            // 18432.
            if (ifo % alignment != 0 && alignedFs > ifo) alignedFs = ifo - ifo % alignment;
            modify = ifo;
        }
    }
    hdAvcIfo_Mon::ErrStr("Recovery >>> CutOffLastRec(fs:");
    hdAvcIfo_Mon::ErrDecSp(static_cast<UInt32>(fs));
    hdAvcIfo_Mon::ErrStr("/ifo:");
    hdAvcIfo_Mon::ErrDecSp(static_cast<UInt32>(ifo));
    hdAvcIfo_Mon::ErrStrLn(")");
    hdAvcIfo_Log::LogRestoreEvent(4, 0, movrec_hi(fs), movrec_lo(fs));
    hdAvcIfo_Log::LogRestoreEvent(5, 0, movrec_hi(modify), movrec_lo(modify));
    if (rc != 0) return MOVREC_LOGGED(rc);

    bool extended = false;
    if (ifo == 0 && fs > 0 && m_writeOnceMedia != 1) {
        // The journal took none of the clip's entry points (they go to it some at a time), but
        // the recording's pictures may be on the medium: the stream's whole groups of pictures
        // become the clip's entry points, as after a last entry point below. Removing the
        // chapter lost a recording of seconds whose stream held every picture but the last.
        const UInt64 wholeUnits = fs - fs % alignment;
        if ((rc = ExtendLastRecFromStream(clip, g, name, fs, wholeUnits, &ifo, &modify)) != 0) return rc;
        if (ifo != 0) {
            alignedFs = wholeUnits;
            extended = true;
        }
    }
    if (ifo == 0) {
        // The clip has no entry point and its stream no whole group of pictures: the chapter
        // goes and the caller runs again.
        if ((rc = DeleteLastRecItem(g)) != 0) return MOVREC_LOGGED(rc);
        // Only the start counter drops. With 2 files opened, 2 chapters started and 1 ended, the
        // next run sees 2, 1 and 1, so its first loop removes this stream as a file without a
        // chapter.
        m_chapStartCnt -= 1;
        return kMovRecAgain;
    }
    char dummy[16] = {};
    // Index 1 skips the first free number, which an unregistered recording may be using. If no
    // name can be had, dummy stays empty and the tests on dummy[0] turn the pseudo cutoff off.
    if (mp_db->HasIndex() && mp_db->GetIndex()->GetExtData()->GetMakerPriv()->GetFreeClipNumber(dummy, 1) == 0)
        file.AppendStreamExt(dummy);
    if (config.IsPseudoCutoff() && dummy[0] != 0) {
        hdAvcIfo_Mon::ErrStr("Recovery >>> Dummy File Remove(");
        hdAvcIfo_Mon::ErrStr(dummy);
        hdAvcIfo_Mon::ErrStrLn(")");
        hdAvcIfo_Log::LogRestoreEvent(13, movrec_pair(dummy, 0), movrec_pair(dummy, 2),
                                      static_cast<UInt16>(static_cast<UInt8>(dummy[4]) << 8));
        // Clears away a leftover of this name before Divide may need it as a target.
        if ((rc = RemoveMovRecFile(dummy)) != 0) return MOVREC_LOGGED(rc);
    }
    if (!extended && fs > ifo && m_writeOnceMedia != 1) {
        // The medium holds more than the clip: the whole groups of pictures after its last
        // entry point are given back to it.
        const UInt64 wholeUnits = fs - fs % alignment, told = ifo;
        if ((rc = ExtendLastRecFromStream(clip, g, name, fs, wholeUnits, &ifo, &modify)) != 0) return rc;
        // Lifts the limit again if the clip grew; the lower one set from the old ifo would make
        // the loop below drop the entry points just added.
        if (ifo != told) alignedFs = wholeUnits;
    }
    if (ifo > alignedFs) {
        // Entry points are dropped from the end until the rounded start fits the medium.
        UInt32 coarse = 0, count = 0;
        if ((rc = clip->GetEpCount(&coarse, &count)) != 0) return MOVREC_LOGGED(rc);
        // Starts at the last entry point; a count of zero gives 0, which skips the loop and ends
        // in removal below.
        UInt32 k = count > 0 ? count - 1 : 0;
        const UInt32 packets = config.GetAlignmentPacket() != 0 ? config.GetAlignmentPacket() : 1;
        EntryPointInfo ep{};
        while (ifo > alignedFs && k != 0) {
            if ((rc = clip->GetEntryPointInfo(k, &ep)) != 0) {
                hdAvcIfo_Log::LogRestoreEvent(6, static_cast<UInt16>(k), 0, 0);
                return MOVREC_LOGGED(rc);
            }
            // modify keeps the exact start of the dropped entry point, while ifo is that start
            // rounded up to whole alignment units. With 32 packets per unit and an entry at packet
            // 100, modify is 19200, the packet number becomes 128 and ifo is 24576, leaving 28
            // packets to pad.
            modify = static_cast<UInt64>(ep.spn) * 192;
            // After the loop k is one below the entry held in ep, which is why the truncation uses
            // k + 1.
            --k;
            ep.spn = (ep.spn + packets - 1) / packets * packets;
            ifo = static_cast<UInt64>(ep.spn) * 192;
        }
        hdAvcIfo_Mon::ErrStr("Delete Start Position epIndex[");
        hdAvcIfo_Mon::ErrDecSp(k);
        hdAvcIfo_Mon::ErrStr("/");
        hdAvcIfo_Mon::ErrDecSp(count);
        hdAvcIfo_Mon::ErrStrLn("]");
        hdAvcIfo_Mon::ErrLogDec("   + PTS_EP_start32     : ", ep.pts);
        hdAvcIfo_Mon::ErrLogDec("   + SPN_EP_start       : ", ep.spn);
        hdAvcIfo_Mon::ErrLogDec("   + I_end_position     : ", ep.iEndBytes);
        hdAvcIfo_Mon::ErrLogDec("   + indexOfSTC         : ", ep.stcIndex);
        hdAvcIfo_Mon::ErrLogDec("   + start_time         : ", ep.stcStart);
        hdAvcIfo_Mon::ErrLogDec("   + end_time           : ", ep.stcEnd);
        hdAvcIfo_Log::LogRestoreEvent(6, static_cast<UInt16>(k), movrec_hi(ifo), movrec_lo(ifo));
        // At most two entry points would remain, so the whole recording is given up: the stream is
        // removed, then its chapter, and the caller is asked to run again.
        if (k <= 1) {
            hdAvcIfo_Mon::ErrStr("Recovery >>> FileSizeZero Remove(");
            hdAvcIfo_Mon::ErrStr(name);
            hdAvcIfo_Mon::ErrStrLn(")");
            hdAvcIfo_Log::LogRestoreEvent(7, movrec_pair(name, 0), movrec_pair(name, 2),
                                          static_cast<UInt16>(static_cast<UInt8>(name[4]) << 8));
            if ((rc = RemoveMovRecFile(name)) != 0) return MOVREC_LOGGED(rc);
            if ((rc = DeleteLastRec()) != 0) return rc;
            return kMovRecAgain;
        }
        // Uses the rounded packet number, so the clip's length includes the padding written at the
        // end.
        clip->SetNumberOfSourcePackets(ep.spn);
        // The item plays up to the first dropped entry point: the group before it is whole on
        // the medium (ending it an entry point earlier left two groups of the stream unplayed).
        const UInt32 end = SnapToFrameGrid(ep.pts, ep.stcStart, config.GetRecFrameDuration());
        if ((rc = clip->TruncateAtEntry(k + 1, end)) != 0) return MOVREC_LOGGED(rc);
        // The play item must get the same end time as the clip was truncated to.
        if ((rc = pl.SetOutTime(g, end)) != 0) return MOVREC_LOGGED(rc);
    }
    clip->Compact();
    rc = mp_tools->UpdatePlayListEntry(0);
    // An interrupted chapter may have no title yet; one is registered from the clip's video
    // attributes and the update is then repeated.
    if (rc == kMovRecNoTitle) {
        UInt8 summary[5] = {};
        rc = clip->GetVideoSummary(summary);
        const IndexVideoAttr attr{summary[0], summary[1], summary[2], summary[3], summary[4]};
        UInt32 title = 0;
        // A real title, as the chapter's end would have made it.
        if (rc == 0) rc = mp_tools->RegisterTitle(0, 0, &attr, &title);
        if (rc == 0) rc = mp_tools->UpdatePlayListEntry(0);
    }
    if (rc == 0) rc = mp_tools->UpdateClipEntry(g);
    if (rc != 0) return MOVREC_LOGGED(rc);
    clip->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    pl.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    // The stream's tail is cut only after the clip and playlist have been brought to their new end
    // in memory.
    if (fs > ifo) {
        hdAvcIfo_Mon::ErrStr("Recovery >>> DFS::Cutoff(");
        hdAvcIfo_Mon::ErrStr(name);
        hdAvcIfo_Mon::ErrLogHex(" fs:", 8, static_cast<UInt32>(fs));
        hdAvcIfo_Mon::ErrLogHex(" ifo:", 8, static_cast<UInt32>(ifo));
        hdAvcIfo_Mon::ErrStrLn(")");
        hdAvcIfo_Log::LogRestoreEvent(8, movrec_pair(name, 0), movrec_hi(ifo), movrec_lo(ifo));
        rc = file.Cutoff(name, ifo, fs - ifo);
        // When the direct cut returns this code and pseudo cutoff is configured, the file is
        // divided at ifo instead, with the tail going to the dummy name, which is then removed.
        if (rc == 0xa0100001 && config.IsPseudoCutoff() && dummy[0] != 0) {
            rc = file.Divide(name, name, dummy, ifo, ifo);
            if (rc == 0) rc = RemoveMovRecFile(dummy);
        }
        if (rc != 0) return MOVREC_LOGGED(rc);
    }
    // Equal values mean that no gap lies between the last real packet and the aligned end.
    if (m_writeOnceMedia == 1 || ifo == modify) return 0;
    hdAvcIfo_Mon::ErrStr("Recovery >>> PaddingAlignmentArea(");
    hdAvcIfo_Mon::ErrStr(name);
    hdAvcIfo_Mon::ErrLogHex(" modify:", 8, static_cast<UInt32>(modify));
    hdAvcIfo_Mon::ErrLogHex(" ifo:", 8, static_cast<UInt32>(ifo));
    hdAvcIfo_Mon::ErrStrLn(")");
    hdAvcIfo_Log::LogRestoreEvent(9, movrec_hi(modify), movrec_lo(modify), static_cast<UInt16>(ifo - modify));
    // The byte positions become a first packet and a packet count: 19200 and 24576 give packet 100
    // and 28 packets.
    return MOVREC_LOGGED(mp_tools->PaddingAlignmentArea(name, static_cast<UInt32>(modify / 192),
                                                        static_cast<UInt32>((ifo - modify) / 192)));
}

// Handles a clip that describes more than its stream holds by shortening the clip, the play item
// and the index entries; the stream itself is not changed. Unlike CutOffLastRec, it writes the
// database out at once.
UInt32 hdAvcIfo_Restore::TrimLastClipToStream() {
    UInt64 fs = 0, ifo = 0;
    UInt32 rc = GetLastClpiLength(&fs, &ifo);
    if (rc != 0) return rc;
    if (ifo <= fs || !mp_db->IsPlayListExist(0)) return 0;
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(0);
    const UInt32 g = pl.GetPlayItemCount() - 1;
    hdAvcIfo_Clpi* clip = mp_db->GetClipInfo(g);
    // The division drops a partly written last packet.
    const UInt32 packets = static_cast<UInt32>(fs / 192);
    UInt32 coarse = 0, count = 0;
    if ((rc = clip->GetEpCount(&coarse, &count)) != 0) return MOVREC_LOGGED(rc);
    // The groups whose ends are inside the stream: each ends where the next begins, the last
    // where the clip does, past the stream.
    UInt32 keep = 0;
    EntryPointInfo next{};
    while (keep + 1 < count && clip->GetEntryPointInfo(keep + 1, &next) == 0 && next.spn <= packets) ++keep;
    // Nothing of the stream described whole: the recovery asked for at the load decides.
    if (keep == 0) return 0;
    // Read again because the loop may have left next holding the first entry point past the
    // stream.
    if ((rc = clip->GetEntryPointInfo(keep, &next)) != 0) return MOVREC_LOGGED(rc);
    hdAvcIfo_Mon::ErrStr("Load >>> Clip Trimmed To Stream(fs:");
    hdAvcIfo_Mon::ErrDec(static_cast<UInt32>(fs));
    hdAvcIfo_Mon::ErrStr("/ifo:");
    hdAvcIfo_Mon::ErrDec(static_cast<UInt32>(ifo));
    hdAvcIfo_Mon::ErrStrLn(")");
    hdAvcIfo_Log::LogRestoreEvent(6, static_cast<UInt16>(keep), movrec_hi(fs), movrec_lo(fs));
    const UInt32 end = SnapToFrameGrid(next.pts, next.stcStart, mp_common->mp_config->GetRecFrameDuration());
    if ((rc = clip->TruncateAtEntry(keep, end)) != 0) return MOVREC_LOGGED(rc);
    if ((rc = pl.SetOutTime(g, end)) != 0) return MOVREC_LOGGED(rc);
    // The length is set to all whole packets of the stream, including those after the new end
    // time, so it still matches the uncut file.
    clip->SetNumberOfSourcePackets(packets);
    clip->Compact();
    if ((rc = mp_tools->UpdatePlayListEntry(0)) == 0) rc = mp_tools->UpdateClipEntry(g);
    if (rc != 0) return MOVREC_LOGGED(rc);
    clip->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    pl.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    // The status marks are set on clip, playlist and index before the flush that follows.
    if (mp_db->HasIndex()) mp_db->GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return MOVREC_LOGGED(mp_tools->FlushDB(true));
}
