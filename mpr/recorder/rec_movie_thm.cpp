#include "mpr/recorder/rec_movie_thm.h"

#include "mpr/recorder/recorder.h"

RecMovieThm::RecMovieThm(Recorder* owner, FeaMMgr* mmgr) : RecMovie(owner, mmgr), mp_ring(new AviThmInfo(kRingSize)) {}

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
