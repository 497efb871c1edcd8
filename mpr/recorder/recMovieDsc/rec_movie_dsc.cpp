#include "mpr/recorder/recMovieDsc/rec_movie_dsc.h"

#include "mpr/recorder/mrec_flt_mgr.h"
#include "mpr/recorder/recorder.h"

RecMovieDsc::RecMovieDsc(Recorder* owner, FeaMMgr* mmgr) : RecMedia(owner, nullptr, mmgr) {}

// The recorder ends its thread before it deletes a media it is done with, and keeps it
// when it replaces the media at a start.
RecMovieDsc::~RecMovieDsc() { delete mp_fltMgr; }

RecMedia* RecMovieDsc::Make(UInt32 type, Recorder* owner, FeaMMgr* mmgr) {
    return type == 9 ? new RecMovieDsc(owner, mmgr) : nullptr;
}

void RecMovieDsc::Report(UInt32 event, UInt32 code) { mp_owner->NotifyCallback(event, &code, sizeof code); }

void RecMovieDsc::ProcCommand(UInt32 id, const void*, UInt32) {
    switch (id) {
    case kCmdEnter: Enter(); break;
    case kCmdRecStart: RecStart(); break;
    case kCmdRecStop: RecStop(); break;
    case kCmdFlushRecRemain: Report(4, 0); break;  // nothing is held back without a graph
    case kCmdExit: Exit(); break;
    default: break;
    }
}

// The graph's filters report through the recorder; without them nothing arrives.
void RecMovieDsc::ProcCallback(UInt32, UInt32, const void*, UInt32) {}

void RecMovieDsc::Step() {
    if (m_state != kRecording) return;
    MprUtil_StopWatchStop(&m_watch);
    UInt32 elapsed = MprUtil_StopWatchElapsed(&m_watch, 1);
    if (elapsed == 0xFFFFFFFFu) return;
    UInt32 rate = m_param.tvSystem == 1 ? 25 : 30;
    while (elapsed / 1000 > m_seconds) {
        ++m_seconds;
        UInt32 frames = m_seconds * rate;
        UInt32 words[3] = {frames, 0, frames};
        mp_owner->NotifyCallback(kEvtRecTime, words, sizeof words);
    }
}

void RecMovieDsc::Enter() {
    if (m_state != kIdle) {
        Report(kEvtEnter, kErrState);
        return;
    }
    mp_fltMgr = MRecFltMgr::Create(mp_mmgr, m_areas);
    if (mp_fltMgr != nullptr) {
        mp_fltMgr->Setup(&m_param, nullptr);
        mp_fltMgr->CreateFilters();
    }
    m_state = kStandby;
    Report(kEvtEnter, 0);
}

void RecMovieDsc::RecStart() {
    if (m_state != kStandby) {
        Report(kEvtRecStart, kErrState);
        return;
    }
    if (mp_fltMgr != nullptr) {
        // The recorder sets the parameters at each start: the picture geometry and the
        // codecs follow them before the writer's attribute is made.
        mp_fltMgr->Setup(&m_param, nullptr);
        mp_fltMgr->SetWriteAttribute();
        mp_fltMgr->SetEncParam();
    }
    m_state = kRecording;
    m_seconds = 0;
    MprUtil_StopWatchStart(&m_watch);
    Report(kEvtRecStart, 0);
}

void RecMovieDsc::RecStop() {
    if (m_state != kRecording) {
        Report(kEvtRecStop, 0);
        return;
    }
    m_state = kStandby;
    Report(kEvtRecStop, 0);
    Report(kEvtWriteComplete, 0);
}

void RecMovieDsc::Exit() {
    if (m_state == kRecording) RecStop();
    delete mp_fltMgr;
    mp_fltMgr = nullptr;
    m_state = kIdle;
    Report(kEvtExit, 0);
}
