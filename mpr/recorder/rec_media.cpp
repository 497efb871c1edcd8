/*
 * Takes callbacks and commands off the recorder's queues, one per call and without waiting, logs
 * the callbacks and hands both to the concrete media through ProcCallback and ProcCommand. The
 * terminate command is handled here and ends in the finished flag that the recorder thread reads.
 * The media can store the callback it was given in a single slot, which IsCallbackFrom and CbWord
 * then read until the next one replaces it. State changes go through ChangeState, so that the log
 * and the debug channel follow them.
 */
#include "mpr/recorder/rec_media.h"

#include <cstring>
#include <vector>

#include "mpr/recorder/rec_log.h"
#include "mpr/recorder/recorder.h"
#include "mpr/utils/byte_order.h"
#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/mpr_util_msgq.h"

RecMedia::RecMedia(Recorder* owner, RecFilterCallback callback, FeaMMgr* mmgr, UInt32 logKind)
    : mp_log(new RecLog(logKind)), mp_owner(owner), mp_callback(callback), mp_mmgr(mmgr) {}

RecMedia::~RecMedia() { delete mp_log; }

void RecMedia::SetMonCtrl(const MonCtrl* const channels[kChannels]) {
    for (UInt32 i = 0; i < kChannels; ++i) mp_channels[i] = channels[i];
}

// The areas are checked in a first pass and copied in a second, so a missing area leaves the
// media's own table untouched. An index of 16 or more fails like an area of size 0.
UInt32 RecMedia::TakeAreas(const MemAreaInfo table[kAreas], const UInt32* needed, UInt32 count) {
    if (table == nullptr) return 0;
    for (UInt32 i = 0; i < count; ++i) {
        if (needed[i] >= kAreas || table[needed[i]].size == 0) return 0;
    }
    for (UInt32 i = 0; i < count; ++i) m_areas[needed[i]] = table[needed[i]];
    return 1;
}

void RecMedia::SetThumbnailRecParam(const UInt32 words[5]) { std::memcpy(m_thumbParam, words, sizeof m_thumbParam); }

UInt32 RecMedia::GetUnregisteredThmInfo(void*, UInt32*) { return 0x1C000010; }

UInt32 RecMedia::AddHighlightMark(UInt32) { return 0x1C000010; }

// The count is read before the receive, so a result of 3 means that one callback was handled and
// two were still waiting. One call takes a single callback because the slot for the current one
// holds no more.
UInt32 RecMedia::ReceiveCallback(MprUtil_MsgQueue& queue) {
    UInt32 queued = queue.GetNum();
    if (queued == 0) return 0;
    std::vector<UInt8> block(kCommandBlock);
    UInt32 id = 0, parameter = 0, size = 0;
    if (queue.Receive(&id, &parameter, block.data(), &size, MPRUTIL_NO_WAIT) == MprUtil_MsgQueue::kOk) {
        // The callback's error code is its first word, where it has one.
        UInt32 code = 0;
        if (size >= sizeof code) std::memcpy(&code, block.data(), sizeof code);
        // The record is written before ProcCallback runs, since the handler may change m_state and
        // the log wants the state the callback arrived in.
        if (RecordsCallback(id, parameter)) mp_log->PutFilterCallback(id, parameter, code, m_state);
        ProcCallback(id, parameter, size != 0 ? block.data() : nullptr, size);
    }
    return queued;
}

// The terminate command is the media's own: it ends the recorder thread's loop.
void RecMedia::GetEncoderInfo(const UInt8* payload, UInt32 size, UInt16 out[2]) {
    // The outputs are cleared first so that a short payload yields zeros. The last byte read is
    // byte 19, hence the minimum of 20.
    out[0] = out[1] = 0;
    if (payload == nullptr || size < 20) return;
    std::memcpy(&out[0], payload + 18, 2);
    std::memcpy(&out[1], payload + 16, 2);
}

void RecMedia::ReceiveCommand(MprUtil_MsgQueue& queue) {
    std::vector<UInt8> block(kCommandBlock);
    UInt32 id = 0, parameter = 0, size = 0;
    if (queue.Receive(&id, &parameter, block.data(), &size, MPRUTIL_NO_WAIT) != MprUtil_MsgQueue::kOk) return;
    if (id == kCmdTerminate) {
        // A media that holds the terminate must call Finish itself later; until then the recorder
        // thread sees it as not terminated.
        if (HoldsTerminate()) {
            mb_reqTerminate = true;
            return;
        }
        OnTerminate();
        Finish();
        return;
    }
    ProcCommand(id, size != 0 ? block.data() : nullptr, size);
}

const char* RecMedia::StateName(UInt32 state) {
    static const char* const kNames[] = {"STATE_IDLE",
                                         "STATE_REC_STANDBY",
                                         "STATE_WRITE_STANDBY",
                                         "STATE_REC_RUNNING",
                                         "STATE_WAIT_INIT_CB",
                                         "STATE_WAIT_ENTER_CB",
                                         "STATE_WAIT_READY_CB",
                                         "STATE_WAIT_WRITER_CANCEL_CB",
                                         "STATE_WAIT_WRITER_RUN_CB",
                                         "STATE_WAIT_RUN_CB",
                                         "STATE_WAIT_WRITE_CB",
                                         "STATE_WAIT_STOP_CB",
                                         "STATE_WAIT_EXIT_CB",
                                         "STATE_WAIT_FORCE_STOP_CB",
                                         "STATE_ERROR",
                                         "STATE_WAIT_THUMB_ENCODED_EVT"};
    return state >= 1 && state <= 16 ? kNames[state - 1] : "STATE_UNKNOWN";
}

void RecMedia::SetCurrentCallback(UInt32 target, UInt32 event, const void* data, UInt32 size) {
    m_cbTarget = target;
    m_cbEvent = event;
    // The size is cut to the 324-byte slot and the slot is zeroed first, so a short callback
    // leaves no bytes of a longer predecessor behind. A null data pointer leaves zeros but keeps
    // the size.
    m_cbSize = size > kCommandBlock ? kCommandBlock : size;
    std::memset(m_cbPayload, 0, sizeof m_cbPayload);
    if (data != nullptr && m_cbSize != 0) std::memcpy(m_cbPayload, data, m_cbSize);
}

// The wildcard covers the event alone; the target still has to match.
bool RecMedia::IsCallbackFrom(UInt32 target, UInt32 event) const {
    return m_cbTarget == target && (event == 0xF0000000u || event == m_cbEvent);
}

UInt32 RecMedia::CbWord(UInt32 index) const { return ByteOrder_WordLE32(m_cbPayload, m_cbSize, index); }

void RecMedia::ChangeState(UInt32 state) {
    // The record needs the old and the new state, so it is written before m_state is overwritten.
    mp_log->PutState(m_state, state);
    m_state = state;
    if (Enabled(kDbg)) {
        mp_channels[kDbg]->PutTag();
        mp_channels[kDbg]->PutStr(" ChageState() to ");
        mp_channels[kDbg]->PutStrLn(StateName(state));
    }
}

bool RecMedia::Enabled(UInt32 channel) const {
    return channel < kChannels && mp_channels[channel] != nullptr && mp_channels[channel]->GetEnable();
}

void RecMedia::Print(UInt32 channel, const char* text) const {
    if (!Enabled(channel)) return;
    mp_channels[channel]->PutTag();
    mp_channels[channel]->PutStr(" ");
    mp_channels[channel]->PutStrLn(text);
}

void RecMedia::PrintCode(UInt32 channel, const char* text, UInt32 code) const {
    if (!Enabled(channel)) return;
    mp_channels[channel]->PutTag();
    mp_channels[channel]->PutStr(" ");
    mp_channels[channel]->PutStr(text);
    mp_channels[channel]->PutStr(", ErrCd = 0x");
    mp_channels[channel]->PutHexLn(8, code);
}

void RecMedia::CalcRecTime(const UInt32 in[5], UInt32 out[3]) const {
    if (in[3] == 0) {
        Print(kErr, " ### DIV /0! ###");
        out[0] = 0;
    } else {
        // The product is formed in 64 bits because a time scale above 42,949,672 would overflow 32
        // bits once multiplied by 100. A scale of 30000 with a frame duration of 1001 gives 2997,
        // that is 29.97 frames per second.
        out[0] = static_cast<UInt32>(UInt64{in[4]} * 100 / in[3]);
    }
    out[1] = in[1];
    out[2] = in[2];
    if (Enabled(kHms)) {
        const MonCtrl* c = mp_channels[kHms];
        c->PutTag();
        c->PutStr(" Rec Time ... fps:");
        c->PutDec(out[0]);
        c->PutStr(", in total:");
        c->PutDec(out[1]);
        c->PutStr(", in chapter:");
        c->PutDecLn(out[2]);
    }
}

// The word takes the same path as a real filter callback, marked as not synchronous, so it reaches
// ProcCallback in its turn and not inside this call.
void RecMedia::InjectCallback(UInt32 target, UInt32 event, UInt32 word) {
    BaseCc::CallbackFromFilter(target, event, &word, sizeof word, false, mp_owner);
}
