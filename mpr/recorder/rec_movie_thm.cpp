#include "mpr/recorder/rec_movie_thm.h"

#include <cstring>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/recorder/rec_log.h"
#include "mpr/recorder/recorder.h"
#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mon_lib.h"

// The divide size is the stored item in units of 16 MiB; 0 or a failed read gives 2 GiB.
RecMovieThm::RecMovieThm(Recorder* owner, FeaMMgr* mmgr) : RecMovie(owner, mmgr), mp_ring(new AviThmInfo(kRingSize)) {
    UInt8 v = 0;
    UInt32 r = BackupLib::GetEepData(kDivideSizeItem, 1, &v);
    if (r != 0) {
        MonLib::PutStr("[MRec][ERROR]BackupLib::GetEepData() errCd:0x");
        MonLib::PutHex(8, r);
        MonLib::PutStr("\r\n");
        v = 0;
    }
    m_divideSize = v == 0 ? 0x80000000u : UInt32{v} << 24;
}

RecMovieThm::~RecMovieThm() { delete mp_ring; }

UInt32 RecMovieThm::ClassOfUnlisted(UInt32 code) { return code == 0x56000F01 ? 2 : RecMovie::ClassOfUnlisted(code); }

UInt32 RecMovieThm::GetUnregisteredThmInfo(void* list, UInt32* count) {
    if (list == nullptr || count == nullptr) return RecMovieErr::kNotAllowed;
    *count = 0;
    auto* items = static_cast<AviThmInfo::Unregistered*>(list);
    if (mp_ring->ListUnregistered(items, count, kRingSize) == 0) return RecMovieErr::kNotAllowed;
    const bool say = Enabled(kDbg);
    if (say) {
        mp_channels[kDbg]->PutTag();
        mp_channels[kDbg]->PutStr(" RecMovieThm::GetUnregisteredThmInfo() p_count = ");
        mp_channels[kDbg]->PutDecLn(*count);
    }
    for (UInt32 i = 0; i < *count; ++i) {
        // The buffer's first word is the picture's size word, just before the picture.
        UInt32 header = 0;
        std::memcpy(&header, items[i].data - sizeof header, sizeof header);
        if (say) {
            const MonCtrl* c = mp_channels[kDbg];
            c->PutTag();
            c->PutStr(" ");
            c->PutDec(i);
            c->PutStr(" ThmInfo(Header) : ");
            c->PutHex(8, header);
            c->PutStr(", size : ");
            c->PutDecLn(items[i].size);
        }
        mp_log->PutInfo(0x50, i, header >> 16, header & 0xFFFF);
        mp_log->PutInfo(0x51, i, items[i].size >> 16, items[i].size & 0xFFFF);
    }
    return 0;
}

// The recording's thumbnail is registered with it: its buffer is given back.
void RecMovieThm::WriteEndLastRecordingUnit() {
    mp_ring->AdvanceReadSlot();
    mp_ring->MarkRead();
    Print(kDbg, "Recieve Writer::EVT_WRITE_END_LAST_RECORDING_UNIT");
    RecMovie::WriteEndLastRecordingUnit();
}
