#include "mpr/recorder/rec_movie_thm.h"

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/recorder/recorder.h"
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
    if (mp_ring->ListUnregistered(static_cast<AviThmInfo::Unregistered*>(list), count, kRingSize) == 0)
        return RecMovieErr::kNotAllowed;
    return 0;
}

// The recording's thumbnail is registered with it: its buffer is given back.
void RecMovieThm::WriteEndLastRecordingUnit() {
    mp_ring->AdvanceReadSlot();
    mp_ring->MarkRead();
    Print(kDbg, "Recieve Writer::EVT_WRITE_END_LAST_RECORDING_UNIT");
    RecMovie::WriteEndLastRecordingUnit();
}
