/*
 * Adds date handling, the media-full test and the end-of-recording report to the movie sequence of
 * RecMovie. The base class drives it through overrides: BeforeReady saves the file information of
 * a recording still out, and WriteEndLastRecordingUnit later takes the oldest saved entry, or asks
 * the filter manager when none is saved. Both share m_kept, m_keptCode and m_keptCount, a queue of
 * at most two entries that must stay in recording order.
 */
#include "mpr/recorder/rec_movie_dsc/rec_movie_dsc.h"

#include <cstring>

#include "mpr/recorder/rec_movie_thm.h"
#include "mpr/recorder/recorder.h"
#include "mpr/utils/clock_lib.h"
#include "mpr/utils/mon_ctrl.h"

namespace rec_movie_dsc {
// The 10-byte date-time record: time-zone offset, year (16 bits each), month, day, hour,
// minute, second, one reserved byte.
void now(UInt8 out[10]) {
    ClockLib::DateTime t = {};
    ClockLib::GetDateTime(&t);
    std::memset(out, 0, 10);
    std::memcpy(out, &t.timezone, 2);
    std::memcpy(out + 2, &t.year, 2);
    out[4] = t.month;
    out[5] = t.day;
    out[6] = t.hour;
    out[7] = t.minute;
    out[8] = t.second;
}

void put_time(const MonCtrl* c, const char* label, const UInt8 t[10]) {
    Int16 zone;
    UInt16 year;
    std::memcpy(&zone, t, 2);
    std::memcpy(&year, t + 2, 2);
    c->PutTag();
    c->PutStr(label);
    c->PutDecSp(static_cast<UInt32>(static_cast<Int32>(zone)));
    c->PutDecSp(year);
    for (int i = 4; i < 8; ++i) c->PutDecSp(t[i]);
    c->PutDecLn(t[8]);
}
}  // namespace rec_movie_dsc
using namespace rec_movie_dsc;

RecMovieDsc::RecMovieDsc(Recorder* owner, FeaMMgr* mmgr) : RecMovie(owner, mmgr) {}

RecMovieDsc::~RecMovieDsc() = default;

RecMedia* RecMovieDsc::Make(UInt32 type, Recorder* owner, FeaMMgr* mmgr) {
    if (type == 9) return new RecMovieDsc(owner, mmgr);
    if (type == 5) return new RecMovieThm(owner, mmgr);
    return nullptr;
}

void RecMovieDsc::SetRecParam(const MovieRecParam& param) {
    RecMovie::SetRecParam(param);
    // The base call comes first because it overwrites m_param, which would lose a date filled in
    // earlier. A date the caller marked valid is kept.
    if (m_param.recDateValid == 0) {
        m_param.recDateValid = 1;
        now(m_param.recDate);
    }
}

// Words 18 and 19 of the remaining-capacity payload; both 0 is a full medium.
UInt32 RecMovieDsc::CheckRecRemain(const void* payload, UInt32 size) {
    // Words 18 and 19 occupy bytes 72 to 79, so 80 bytes are needed. A shorter payload counts as
    // not full.
    if (payload == nullptr || size < 20 * 4) {
        Print(kErr, "Writer::EVT_REC_REMAIN too short");
        return 0;
    }
    UInt32 w18, w19;
    std::memcpy(&w18, static_cast<const UInt8*>(payload) + 18 * 4, 4);
    std::memcpy(&w19, static_cast<const UInt8*>(payload) + 19 * 4, 4);
    if (Enabled(kRem)) {
        const MonCtrl* c = mp_channels[kRem];
        c->PutTag();
        c->PutStr(" Remain Capacity: ");
        c->PutDecSp(w19);
        c->PutDecLn(w18);
    }
    if (w18 != 0 || w19 != 0) return 0;
    Print(kDbg, "Etc::Media Full for DSC");
    return 1;
}

UInt32 RecMovieDsc::ReadFileInfo(RecFileInfo* out) {
    if (mp_fltMgr == nullptr) return 0x1C000003;
    UInt32 code = mp_fltMgr->GetRecFileInfo(out);
    // A failed read is tried once more, and the second code is the one returned.
    if (code != 0) code = mp_fltMgr->GetRecFileInfo(out);
    return code;
}

// A writer keeps a recording's file information only until it readies the next one: read
// it for every recording not yet reported before the next ready.
void RecMovieDsc::BeforeReady() {
    // With one recording out and none kept, slot 0 is filled; a repeated ready then finds 1 >= 1
    // and reads nothing twice.
    if (m_recCount == 0 || m_keptCount >= m_recCount || m_keptCount >= 2) return;
    // A failed read also takes a slot, so entries stay matched to their recordings.
    m_keptCode[m_keptCount] = ReadFileInfo(&m_kept[m_keptCount]);
    ++m_keptCount;
}

RecMovieDsc::FileInfoReport RecMovieDsc::BuildReport(const RecFileInfo* info, UInt32 code) const {
    FileInfoReport r = {};
    if (code == 0) {
        std::memcpy(r.creationTime, info->creationTime, 10);
        std::memcpy(r.modificationTime, info->modificationTime, 10);
        // 90 ticks make one millisecond: 900000 ticks give 10000.
        r.durationMs = static_cast<UInt32>(info->durationTicks / 90);
        return r;
    }
    PrintCode(kDbg, "Writer::GetRecFileInfo NG", code);
    std::memcpy(r.creationTime, m_param.recDate, 10);
    now(r.modificationTime);
    r.durationMs = 0;
    return r;
}

void RecMovieDsc::WriteEndLastRecordingUnit() {
    Print(kDbg, "Writer::Write End Last Recording Unit for DSC");
    // Other counts stay unchanged, so 0 cannot wrap; the report is still sent.
    if (m_recCount == 1 || m_recCount == 2) --m_recCount;
    else Print(kErr, "??? WriteEndLastRecordingUnit ???");
    RecFileInfo info = {};
    UInt32 code;
    if (m_keptCount != 0) {
        info = m_kept[0];
        code = m_keptCode[0];
        // With one entry kept this copies an unused slot, harmless because the count drops to 0.
        m_kept[0] = m_kept[1];
        m_keptCode[0] = m_keptCode[1];
        --m_keptCount;
    } else {
        code = ReadFileInfo(&info);
    }
    FileInfoReport r = BuildReport(&info, code);
    if (Enabled(kDbg)) {
        put_time(mp_channels[kDbg], "  creationTime    : ", r.creationTime);
        put_time(mp_channels[kDbg], "  modificationTime: ", r.modificationTime);
        mp_channels[kDbg]->PutTag();
        mp_channels[kDbg]->PutStr("  duration[ms]    : ");
        mp_channels[kDbg]->PutDecLn(r.durationMs);
    }
    Notify(13, &r, sizeof r);
    Notify(6, 0u);
}
