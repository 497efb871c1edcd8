/*
 * Runs a thumbnail registration as a state machine and contains the small filter that carries it
 * out. ProcCommand only raises a request flag, ProcCallback stores the writer's answer and raises
 * another, and Step reads both and advances the state. A writer command is followed by a wait
 * state, and the next command goes out once the answer with the matching event has come. A request
 * that got as far as the ready command is reported from the stop answer, even after an error; one
 * that fails earlier is reported by Fail without leaving standby.
 */
#include "mpr/recorder/rec_thumbnail.h"

#include "mpr/core/feature/fea_media_acsr.h"
#include "mpr/filter/base_filter.h"
#include "mpr/recorder/rec_log.h"
#include "mpr/recorder/rec_movie.h"
#include "mpr/recorder/recorder.h"
#include "mpr/utils/mon_ctrl.h"
#include "platform/hw/hw.h"

namespace rec_thumbnail {
// Also the result ConvertResult falls back to for writer codes it has no entry for.
constexpr UInt32 kNoWriter = 0x1C000003;
constexpr UInt32 kAreaWork = 12;  // the writer's work area in the recorder's memory table
}  // namespace rec_thumbnail
using namespace rec_thumbnail;

namespace rec_thumbnail {

// The AVCHD thumbnail writer: ready, write (the registration of the content with its
// thumbnail in the medium's AV index) and stop, each answered at once with its command as
// the event and the result as the first word.
class ThumbnailRegisterWriter : public BaseFilter {
public:
    static constexpr UInt32 kRegisterFailed = 0x64200001;
    explicit ThumbnailRegisterWriter(FeaMMgr* mmgr) : mp_mmgr(mmgr) {}
    // Keeps only the pointer, so the picture has to stay in place until the write command has
    // passed it to RegisterThumbnail.
    void SetTarget(const MPR::EntryId& entry, const void* data, UInt32 size) {
        m_entry = entry;
        mp_data = data;
        m_size = size;
    }
    // A failed registration still returns 0 here; the failure travels in the callback's first
    // word. An unknown command is refused by the return value alone and gives no callback.
    UInt32 Control(UInt32 command) override {
        UInt32 code = 0;
        if (command == RecThumbnail::CMD_WRITE) {
            // A missing manager counts as ER_DISABLED, so it ends in kRegisterFailed like every
            // other manager error. The distinction between manager errors is lost at this point.
            const MMgrGlobal::ErrCd r =
                mp_mmgr != nullptr ? mp_mmgr->RegisterThumbnail(m_entry, mp_data, m_size) : MMgrGlobal::ER_DISABLED;
            code = r == MMgrGlobal::ER_OK ? 0 : kRegisterFailed;
        } else if (command != RecThumbnail::CMD_READY && command != RecThumbnail::CMD_STOP) {
            return E_INVALID_ARG;
        }
        Callback(command, &code, sizeof code, false);
        return 0;
    }

private:
    FeaMMgr* mp_mmgr;
    MPR::EntryId m_entry{};
    const void* mp_data = nullptr;
    UInt32 m_size = 0;
};

// Adapts the filter callback's unsigned long arguments to the UInt32 ones of BaseCc. The owner is
// the recorder that CreateWriter registered.
Int32 WriterCallback(unsigned long id, unsigned long event, void* param, unsigned long size, bool sync, void* owner) {
    return static_cast<Int32>(BaseCc::CallbackFromFilter(static_cast<UInt32>(id), static_cast<UInt32>(event), param,
                                                         static_cast<UInt32>(size), sync, owner));
}

}  // namespace rec_thumbnail

// Starts in standby because Step accepts a request only there, and ProcCommand knows no command
// that would lead to it.
RecThumbnail::RecThumbnail(Recorder* owner, FeaMMgr* mmgr) : RecMedia(owner, nullptr, mmgr, 2) { m_state = STATE_REC_STANDBY; }

// The writer is kept from one request to the next and goes with the media.
RecThumbnail::~RecThumbnail() { delete mp_writer; }

// The media is made without a manager; ThumbnailRecStart calls SetThumbnailMMgr on it before the
// recorder's thread gets to see it.
RecMedia* RecThumbnail::Make(Recorder* owner) { return new RecThumbnail(owner, nullptr); }

// The writer copies the manager pointer as it is now. Step therefore calls this at a request, not
// at construction, when Make has passed a null manager.
BaseFilter* RecThumbnail::CreateWriter() {
    auto* writer = new ThumbnailRegisterWriter(mp_mmgr);
    writer->SetCallback(kTgtWriter, &WriterCallback, mp_owner);
    return writer;
}

// The request's entry (words 0-2) and its thumbnail at the physical address of word 3,
// word 4 bytes long (none for size 0).
UInt32 RecThumbnail::SetWriteTarget() {
    // CreateWriter can be overridden; a writer of another class gets no target here and the step
    // counts as successful.
    auto* writer = dynamic_cast<ThumbnailRegisterWriter*>(mp_writer);
    if (writer == nullptr) return 0;
    const MPR::EntryId entry{m_thumbParam[0], m_thumbParam[1], m_thumbParam[2]};
    const void* data = m_thumbParam[4] != 0 ? hw::ram_ptr(m_thumbParam[3], m_thumbParam[4]) : nullptr;
    // A picture that was announced but whose address cannot be mapped is an error. Without this
    // test the null pointer would look like the permitted case of size 0.
    if (m_thumbParam[4] != 0 && data == nullptr) return ThumbnailRegisterWriter::kRegisterFailed;
    writer->SetTarget(entry, data, m_thumbParam[4]);
    return 0;
}

UInt32 RecThumbnail::GetMediaType(UInt32* type) {
    if (mp_mmgr == nullptr) return kNoWriter;
    return mp_mmgr->GetMMgrSubType(type);
}

// A nonzero code never turns into 0, which Step relies on when it tests m_errorCode. For example
// 0x64400003 lies in the range and gives 0x1C00000A, while 0x64400006 is just outside and gives
// 0x1C000003.
UInt32 RecThumbnail::ConvertResult(UInt32 code) {
    if (code == 0) return 0;
    if (code == 0x64200001) return 0x1C00000B;
    if (code >= 0x64400001 && code <= 0x64400005) return 0x1C00000A;
    if (code == 0x64500001) return 0x1C00002C;
    return kNoWriter;
}

UInt32 RecThumbnail::SetBufferTable(const MemAreaInfo table[kAreas]) {
    static const UInt32 kNeeded[] = {kAreaWork};
    return TakeAreas(table, kNeeded, 1);
}

// The request is a flag, not a count: two starts that arrive before Step looks are served as one.
// The command's data is ignored, since the parameters are already in m_thumbParam.
void RecThumbnail::ProcCommand(UInt32 id, const void*, UInt32) {
    if (id == kCmdThumbnailRecStart) {
        mb_reqRecord = true;
        return;
    }
    mp_log->PutStep(2, id, 149);
    PrintCode(kErr, "SetCommandRequestFlag nuknown cmdId :", id);
}

// The flag tells Step that the stored callback is new; Step clears it once the event fits the
// state.
void RecThumbnail::ProcCallback(UInt32 id, UInt32 parameter, const void* data, UInt32 size) {
    SetCurrentCallback(id, parameter, data, size);
    if (id == kTgtWriter) {
        mb_cbWriter = true;
        return;
    }
    mp_log->PutStep(2, id, 168);
    PrintCode(kErr, "SetCallbackRequestFlag nuknown targetId :", id);
}

void RecThumbnail::Report(UInt32 code) {
    mp_log->PutCallback(0);
    PrintCode(code == 0 ? kDbg : kErr, "Callback::ThumbnailRecorderIf <---- ThumbnailRec errCode:", code);
    mp_owner->NotifyCallback(0, &code, sizeof code);
}

// A request that never reached the writer.
void RecThumbnail::Fail(UInt32 code) {
    mp_log->PutCallback(0);
    PrintCode(kErr, "[ERR] Callback::ThumbnailRecorderIf <---- ThumbnailRec errCode:", code);
    mp_owner->NotifyCallback(0, &code, sizeof code);
}

// The manager registers the thumbnail itself here: no drive monitor is handed over (0).
void RecThumbnail::PrintWriteTarget() const {
    if (!Enabled(kDbg)) return;
    const MonCtrl* c = mp_channels[kDbg];
    Print(kDbg, "<<<ThumbnailWriterFilter::WriteTargetParam>>>");
    c->PutTag();
    c->PutStr("     entryId : category[");
    c->PutHex(8, m_thumbParam[0]);
    c->PutStr("] groupId[");
    c->PutHex(8, m_thumbParam[1]);
    c->PutStr("] contentId[");
    c->PutHex(8, m_thumbParam[2]);
    c->PutStrLn("]");
    c->PutTag();
    c->PutStr("     ThmbnailDataAddress[");
    c->PutHex(8, m_thumbParam[3]);
    c->PutStr("] Size[");
    c->PutHex(8, m_thumbParam[4]);
    c->PutStr("] p_driveMonitor[");
    c->PutHex(8, 0);
    c->PutStrLn("]");
}

// Leaves m_errorCode as it is, so that the stop answer reports the error that led here and not the
// result of the stop.
void RecThumbnail::ErrorStop() {
    Print(kDbg, "[ERROR] Control::ThumbnailRec ---->  ThumbnailWriter: CMD_STOP");
    mp_writer->Control(CMD_STOP);
    ChangeState(STATE_WAIT_STOP_CB);
}

void RecThumbnail::Step() {
    switch (m_state) {
    case STATE_REC_STANDBY: {
        if (!mb_reqRecord) {
            // Looked at only when no start is pending, so a start and a terminate that arrive
            // together still run the request first.
            if (TerminateRequested()) {
                Print(kDbg, "Terminate");
                Finish();
            }
            return;
        }
        mb_reqRecord = false;
        m_errorCode = 0;
        // The medium is checked and the writer made only while there is none. After a failure
        // mp_writer is still null, so the next request tries both again.
        if (mp_writer == nullptr) {
            UInt32 type = 0;
            UInt32 r = GetMediaType(&type);
            // Both failures give the client the same result, but the step log tells them apart:
            // the manager's error is logged with 190, an unsuitable type with 209.
            if (r != 0 || type != 2) {
                mp_log->PutStep(r != 0 ? 3 : 2, r != 0 ? r : type, r != 0 ? 190 : 209);
                Print(kErr, "GetMediaType() err");
                Fail(kNoWriter);
                return;
            }
            m_filterType = 1;
            if (Enabled(kDbg)) {
                const MonCtrl* c = mp_channels[kDbg];
                const MemAreaInfo& work = m_areas[kAreaWork];
                Print(kDbg, "<<<ThumbnailWriterFilter::InitParam>>>");
                c->PutTag();
                c->PutStr("     workAddress[");
                c->PutHex(8, work.physical);
                c->PutStr("] Size[");
                c->PutHex(8, work.size);
                c->PutStrLn("]");
            }
            mp_writer = CreateWriter();
            if (mp_writer == nullptr) {
                Print(kErr, "#### new ERORR (createThumbnailWriter) ###");
                mp_log->PutStep(0, kNoWriter, 280);
                Fail(kNoWriter);
                return;
            }
            Print(kDbg, "new HDAVC_THUMBNAIL_WRITER !!");
        }
        PrintWriteTarget();
        UInt32 r = SetWriteTarget();
        // The writer has had no command yet, so no stop is needed and the state remains standby.
        // An address that cannot be mapped gives 0x64200001, which the client sees as 0x1C00000B.
        if (r != 0) {
            Fail(ConvertResult(r));
            return;
        }
        Print(kDbg, "Control::ThumbnailRec ---->  ThumbnailWriter: CMD_READY");
        // ThumbnailRegisterWriter answers inside Control, before the state below is set. That
        // works because the answer is examined in a later call of Step, when the wait state is in
        // force.
        mp_writer->Control(CMD_READY);
        ChangeState(STATE_WAIT_READY_CB);
        return;
    }
    case STATE_WAIT_READY_CB:
    case STATE_WAIT_RUN_CB:
    case STATE_WAIT_STOP_CB: break;
    default:
        mp_log->PutStep(1, m_state, 128);
        PrintCode(kErr, "StateControl nuknown m_state :", m_state);
        return;
    }
    if (!mb_cbWriter) return;
    // The expected event is the number of the command last sent, so a late answer to another
    // command cannot advance the state.
    const UInt32 expected = m_state == STATE_WAIT_READY_CB ? 4 : m_state == STATE_WAIT_RUN_CB ? 5 : 6;
    if (!IsCallbackFrom(kTgtWriter, expected)) {
        mp_log->PutStep(2, m_cbTarget, 300);
        mp_log->PutStep(2, m_cbEvent, 300);
        if (Enabled(kErr)) {
            const MonCtrl* c = mp_channels[kErr];
            c->PutTag();
            c->PutStr(" Illegal Callback targetId:");
            c->PutHex(8, m_cbTarget);
            c->PutStr(" cmdId:");
            c->PutHexLn(8, m_cbEvent);
        }
        return;  // the flag stays pending
    }
    mb_cbWriter = false;
    UInt32 code = CbWord(0);
    if (m_state == STATE_WAIT_STOP_CB) {
        PrintCode(kDbg, code == 0 ? "Writer::Stop OK" : "Writer::Stop NG errCode:", code);
        // The first error wins. If the write gave 0x1C00000B and the stop then succeeds,
        // 0x1C00000B is reported; a stop error counts only when ready and write were both fine.
        if (m_errorCode == 0) m_errorCode = ConvertResult(code);
        ChangeState(STATE_REC_STANDBY);
        Report(m_errorCode);
        return;
    }
    const bool ready = m_state == STATE_WAIT_READY_CB;
    PrintCode(kDbg, code == 0 ? (ready ? "Writer::Ready OK" : "Writer::Write OK")
                              : (ready ? "Writer::Ready NG errCode:" : "Writer::Write NG errCode:"),
              code);
    // Ready and write share this path: an error from either leads to the stop, success of ready
    // leads to the write, and success of the write leads to the normal stop.
    m_errorCode = ConvertResult(code);
    if (m_errorCode != 0) {
        ErrorStop();
    } else if (ready) {
        Print(kDbg, "Control::ThumbnailRec ---->  ThumbnailWriter: CMD_WRITE");
        mp_writer->Control(CMD_WRITE);
        ChangeState(STATE_WAIT_RUN_CB);
    } else {
        Print(kDbg, "Control::ThumbnailRec ---->  ThumbnailWriter: CMD_STOP");
        mp_writer->Control(CMD_STOP);
        ChangeState(STATE_WAIT_STOP_CB);
    }
}
