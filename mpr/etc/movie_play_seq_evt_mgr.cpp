#include "mpr/etc/movie_play_seq_evt_mgr.h"

MoviePlaySeqEvtMgr::MoviePlaySeqEvtMgr(MoviePlayEtc* owner)
    : MoviePlayUnitMgr<SeqEvtEntry>(owner, "MoviePlaySeqEvtMgr", EtcMonLib::kSequence) {}

void MoviePlaySeqEvtMgr::OnDisplayed() {
    if (m_active) return;
    m_active = true;
    Publish();
}

void MoviePlaySeqEvtMgr::Publish() {
    if (m_currentContentNumber == m_lastContentNumber) return;
    m_change = ContentChange{m_currentContentNumber, 0, m_currentContentNumber - m_lastContentNumber};
    m_lastContentNumber = m_currentContentNumber;
    if (EtcMonLib::IsDebugOn(EtcMonLib::kSequence)) {
        EtcMonLib::DebugHead(EtcMonLib::kSequence, 1);
        MonLib::PutStr("[Event] Change Content (");
        MonLib::PutDec(m_change.difference);
        MonLib::PutStr(")\r\n");
    }
}
