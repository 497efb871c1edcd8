// RecMovieThm: the movie recording whose every recording also gets a DCF thumbnail
// (recording type 5). The movie sequence of RecMovie with these differences: the side
// information's recording limit stops a recording (reason 0x1C00000E), the multiplexer
// has no file-full stop, the writer's code 0x56000F01 is a normal stop, and the encoded
// thumbnails wait in a ring of three until the writer registered their recording.
//
// Beside the movie runs the still path: at the start of each recording the codec encodes
// one thumbnail picture (still encoder, target 5), which the still writer (target 7) takes
// through the joint (target 6) and writes into the ring buffer the filter manager reserved
// for the recording: ready, write, stop, then the picture is released and the buffer marked
// valid. A failure there never stops the movie; a stop or forced stop waits for it. The
// writer's end of a first recording (0x2004 while m_recCount is 1) that comes while it
// still records or stops is held until callback 3 or 5 and reported after it.
#pragma once

#include "mpr/filter/still/still_writer_filter.h"
#include "mpr/recorder/avi_thm_info.h"
#include "mpr/recorder/rec_movie.h"

class BaseFilter;

class RecMovieThm : public RecMovie {
public:
    static constexpr UInt32 kRingSize = 3;
    static constexpr UInt32 kDivideSizeItem = 0x1015000;
    // The still graph's targets.
    enum StillTarget : UInt32 { kTgtStillEncoder = 5, kTgtJoint = 6, kTgtStillWriter = 7 };
    // The still path's states (the codes of the recording media's states).
    enum StillState : UInt32 {
        STL_IDLE = STATE_IDLE,
        STL_STANDBY = STATE_REC_STANDBY,
        STL_WAIT_INIT_CB = STATE_WAIT_INIT_CB,
        STL_WAIT_READY_CB = STATE_WAIT_READY_CB,
        STL_WAIT_WRITE_CB = STATE_WAIT_WRITE_CB,
        STL_WAIT_STOP_CB = STATE_WAIT_STOP_CB,
        STL_WAIT_THUMB_ENCODED_EVT = STATE_WAIT_THUMB_ENCODED_EVT,
    };
    // Still encoder: command 3 initialises, event 3 answers it, event 4 a thumbnail encoded.
    static constexpr UInt32 kStlEncInit = 3;
    static constexpr UInt32 kStlEncEncoded = 4;

    RecMovieThm(Recorder* owner, FeaMMgr* mmgr);
    ~RecMovieThm() override;

    // {picture, size} of every thumbnail not yet registered, oldest first; 0x1C000010
    // when no thumbnail was ever reserved.
    UInt32 GetUnregisteredThmInfo(void* list, UInt32* count) override;
    // The movie's areas and the thumbnail's: its still buffer, the two index words and the
    // information table (areas 12-15).
    UInt32 SetBufferTable(const MemAreaInfo table[kAreas]) override;
    AviThmInfo* GetThmRing() const { return mp_ring; }
    UInt32 GetStillState() const { return m_stlState; }
    bool HoldsWriteEnd() const { return mb_reservedEvtWriteEndLastRecordingUnit; }
    // The still writer's target for the recording's thumbnail: null when no ring buffer is
    // reserved for it.
    bool BuildWriteTarget(StillWriterFilter::WriteTarget* out) const;

protected:
    void ProcCallback(UInt32 id, UInt32 parameter, const void* data, UInt32 size) override;
    void Step() override;
    UInt32 ConvWriterError(UInt32 code) override;
    bool StopsAtRecLimit() const override { return true; }
    bool StopsAtFileFull() const override { return false; }
    bool IssuesSelfCheck() const override { return false; }
    void WriteEndLastRecordingUnit() override;
    // The graph's manager hands each recording a slot of the ring.
    MRecFltMgr* CreateFilterMgr() override;
    void BeforeReady() override;
    void OnStartCancelled() override;
    void AfterWriterRun() override;
    void OnRecordingRunning() override { mb_reservedEvtWriteEndLastRecordingUnit = false; }
    void AfterStopReported() override;
    void OnWriteEnd() override;
    bool StillBusy() override;
    bool ReportsInternalStopOnForce() const override { return true; }
    bool PrintsSequenceDetail() const override { return true; }

    // The still graph, made at the first start and kept: false when it cannot be made. The
    // operations on its filters beyond their commands.
    virtual bool CreateStillFilters();
    virtual UInt32 SetStillWriteTarget(const StillWriterFilter::WriteTarget& target);
    virtual void ConnectJoint(bool connect);
    // The encoded picture is given back to the still encoder (read size 1 at the joint).
    virtual void ReleaseStill();

    BaseFilter* mp_stlEnc = nullptr;    // owned
    BaseFilter* mp_joint = nullptr;     // owned
    BaseFilter* mp_stlWrite = nullptr;  // owned

private:
    void StillStep();
    void ChangeStillState(UInt32 state);
    void StillWriterCommand(UInt32 command);
    void DeleteStillFilters();

    AviThmInfo* mp_ring;
    UInt32 m_stlState = STL_IDLE;
    bool mb_cbFromStillEnc = false, mb_cbStillWriter = false;
    UInt32 m_stlEncEvent = 0, m_stlEncResult = 0;
    UInt32 m_stlWriteEvent = 0, m_stlWriteResult = 0;
    bool mb_reservedEvtWriteEndLastRecordingUnit = false;
};
