// RecMovieThm: the movie recording whose every recording also gets a DCF thumbnail
// (recording type 5). The movie sequence of RecMovie with these differences: the side
// information's recording limit stops a recording (reason 0x1C00000E), the multiplexer
// has no file-full stop, the writer's code 0x56000F01 is a normal stop, and the encoded
// thumbnails wait in a ring of three until the writer registered their recording.
#pragma once

#include "mpr/recorder/avi_thm_info.h"
#include "mpr/recorder/rec_movie.h"

class RecMovieThm : public RecMovie {
public:
    static constexpr UInt32 kRingSize = 3;
    static constexpr UInt32 kDivideSizeItem = 0x1015000;

    RecMovieThm(Recorder* owner, FeaMMgr* mmgr);
    ~RecMovieThm() override;

    // {picture, size} of every thumbnail not yet registered, oldest first; 0x1C000010
    // when no thumbnail was ever reserved.
    UInt32 GetUnregisteredThmInfo(void* list, UInt32* count) override;
    AviThmInfo* GetThmRing() const { return mp_ring; }

protected:
    UInt32 ClassOfUnlisted(UInt32 code) override;
    bool StopsAtRecLimit() const override { return true; }
    bool StopsAtFileFull() const override { return false; }
    void WriteEndLastRecordingUnit() override;

private:
    AviThmInfo* mp_ring;
};
