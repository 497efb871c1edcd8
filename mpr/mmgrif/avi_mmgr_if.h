// AviMMgrIf: the interface object of one AV-index manager (AviMMgr), made together with
// its manager by MMgrIf::NewDscAviMMgr and deleted with it. Requests are forwarded to the
// manager and its codes converted into the media core's; the manager's completions arrive
// on CallbackPointFromAviMMgr, become the interface's events with their own ids and
// records in the shared response area, and reach the client's callback, one delivery at
// a time for all interfaces.
#pragma once

#include "mpr/mmgr/mmgr.h"
#include "mpr/mmgrif/mmgr_if.h"
#include "mpr/mprif/mpr_core_types.h"
#include "mpr/mprif/mpr_def.h"

class AviMMgr;

class AviMMgrIf : public MMgrIf {
public:

    MPR::ErrCd SetCallbackFunc(MMgrCallbackFunc func, unsigned long targetId, void* user) override;

    MPR::ErrCd Mount(const char* driveLetter) override;
    MPR::ErrCd Unmount() override;
    // The AVCHD database of the medium (content type 2).
    MPR::ErrCd Load() override;
    MPR::ErrCd Unload() override;
    MPR::ErrCd NotifyPullOutMedia() override;
    MPR::ErrCd GetMovieRemain() override;
    MPR::ErrCd GetFormatTime() override;
    MPR::ErrCd GetInhInfo() override;
    MPR::ErrCd GetMovieInhInfo() override;
    MPR::ErrCd GetMediaInfo() override;
    MPR::ErrCd GetMovieMediaInfo() override;
    MPR::ErrCd GetMp4ContentInfo(const char* internalPath) override;
    MPR::ErrCd GetMp4ContentDetailInfo(const char* internalPath) override;
    MPR::ErrCd GetRestoreStatus() override;
    MPR::ErrCd DisposeRestoreStatus() override;
    UInt8 IsNeedSalvageReset() override;
    // The manager's own figures for the MP4 recorder.
    MPR::ErrCd GetRecLimitSize(UInt32 codec, UInt32 resolution, UInt32 quality, UInt32 audio, UInt64* size) override;
    MPR::ErrCd GetRecAverageRate(UInt32 codec, UInt32 resolution, UInt32 quality, UInt32 audio,
                                 UInt32* rate) override;

    static UInt32 CallbackPointFromAviMMgr(unsigned long targetId, unsigned long eventId, void* msg,
                                           unsigned long msgLen, void* user);

private:
    friend class MMgrIf;  // the factory
    AviMMgrIf();
    ~AviMMgrIf() override;

    AviMMgr* mp_aviMMgr;
};
