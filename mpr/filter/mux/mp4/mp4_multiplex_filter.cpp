/*
 * Interleaves encoded video and audio into a movie stream buffer, one unit at a time, and tells
 * the writer what lies there. CheckExecutableMultiplex fetches the peers' lists, finds where the
 * next unit ends and checks that input and room suffice. Multiplex must follow a successful check
 * directly, because it works on the same lists, counts and pending durations. It sorts pictures
 * from parameter sets, queues and performs the copies, and reports the sizes through the plugs
 * last. Units gather into a larger write unit until its size, their number or the end closes it.
 */
#include "mpr/filter/mux/mp4/mp4_multiplex_filter.h"

#include <cstring>
#include <initializer_list>

#include "mpr/filter/mp4lib_if/mp4lib_if.h"
#include "mpr/filter/mux/mp4/mp4_mux_mcmd.h"
#include "mpr/utils/byte_order.h"
#include "platform/sys/sys.h"

namespace {
constexpr const char* kMuxSrc = "mux/mp4/mp4MultiplexFilter";
using MuxDbg = Mp4MuxMcmd;

// Unsigned subtraction gives the right distance across a wrap of the 32-bit time: from 0xFFFFFFF0
// to 0x10 is 32.
UInt32 ticks(UInt32 from, UInt32 to) { return to - from; }

// Gives null when the list has no entry i. The callers stay below the list's count and use the
// result without a test, so a new caller has to keep to that range too.
const EncodeVideoInfo* video_at(const BaseList* list, UInt32 i) {
    void* p = nullptr;
    UInt32 size = 0;
    return list->Get(i, &p, &size) == 0 ? static_cast<const EncodeVideoInfo*>(p) : nullptr;
}

const EncodeAudioInfo* audio_at(const BaseList* list, UInt32 i) {
    void* p = nullptr;
    UInt32 size = 0;
    return list->Get(i, &p, &size) == 0 ? static_cast<const EncodeAudioInfo*>(p) : nullptr;
}
}  // namespace

// The durations start at 3003 ticks of 90 kHz for a picture and 1920 for an audio frame, which is
// 29.97 pictures a second and 48 kHz; SetParam puts in the real ones.
Mp4MultiplexFilter::Mp4MultiplexFilter(const InitParam* param, ThreadInfo::Tid tid)
    : BaseMultiplexFilter(tid), m_initParam(*param), m_muxParam{}, m_videoFrameDuration(3003), m_syncInfoType(1),
      m_audioSampleDuration(1920), m_videoDuration(0), m_audioDuration(0), m_streamSize(0), m_unitVideoCount(0),
      m_unitAudioCount(0), m_unitVideoBytes(0), m_unitAudioBytes(0), m_pendingVideoDuration(0),
      m_pendingAudioDuration(0), m_wuSize(0), m_wuVideoCount(0), m_wuAudioCount(0), mp_wuTop(nullptr),
      mb_videoEnd(false), mb_audioEnd(false), mb_sizeLimit(false), m_writeUnitCount(0), m_unitsSinceWriteUnit(0),
      m_notExecutableCount(0) {
    const InitParam& p = m_initParam;
    MuxDbg::PutDbg(__LINE__, "******* MP4 MUX InitParam ******");
    MuxDbg::PutDbgHex(__LINE__, "linkListAreaAdr", static_cast<UInt32>(reinterpret_cast<uintptr_t>(p.linkListAreaAdr)));
    MuxDbg::PutDbgDec(__LINE__, "linkListAreaSize", p.linkListAreaSize);
    MuxDbg::PutDbgHex(__LINE__, "linkListAreaAdrOffset", p.linkListAreaAdrOffset);
    MuxDbg::PutDbgHex(__LINE__, "memOffsetStreamBuf", static_cast<UInt32>(p.memOffsetStreamBuf));
    MuxDbg::PutDbgHex(__LINE__, "memOffsetVideoEs", static_cast<UInt32>(p.memOffsetVideoEs));
    MuxDbg::PutDbgHex(__LINE__, "memOffsetAudioEs", static_cast<UInt32>(p.memOffsetAudioEs));
    MuxDbg::PutDbgDec(__LINE__, "videoWriteInfoListCount", p.videoWriteInfoListCount);
    MuxDbg::PutDbgDec(__LINE__, "audioWriteInfoListCount", p.audioWriteInfoListCount);
    MuxDbg::PutDbgDec(__LINE__, "outBandParamListCount", p.outBandParamListCount);
    MuxDbg::PutDbgDec(__LINE__, "writeUnitListCount", p.writeUnitListCount);
    MuxDbg::PutDbgDec(__LINE__, "videoInfoListCount", p.videoInfoListCount);
    MuxDbg::PutDbgDec(__LINE__, "audioInfoListCount", p.audioInfoListCount);
    MuxDbg::PutDbgDec(__LINE__, "streamBufListCount", p.streamBufListCount);
    MuxDbg::PutDbgDec(__LINE__, "videoEsListCount", p.videoEsListCount);
    MuxDbg::PutDbgDec(__LINE__, "audioEsListCount", p.audioEsListCount);
    MuxDbg::PutDbgDec(__LINE__, "writeUnitMaxSize", p.writeUnitMaxSize);
    mp_vwOut = new Mp4VideoWriteInfoOutputPlug();
    mp_awOut = new Mp4AudioWriteInfoOutputPlug();
    mp_streamOut = new Mp4MovieStreamOutputPlug();
    mp_obListOut = new Mp4OutBandParamListOutputPlug();
    mp_wuOut = new Mp4WriteUnitInfoOutputPlug();
    mp_obDataOut = new Mp4OutBandParamDataOutputPlug();
    mp_vesIn = new VideoEsInputPlug();
    mp_aesIn = new AudioEsInputPlug();
    mp_viIn = new EncodeVideoInfoInputPlug();
    mp_aiIn = new EncodeAudioInfoInputPlug();
    mp_vwList = new BaseList(p.videoWriteInfoListCount);
    mp_awList = new BaseList(p.audioWriteInfoListCount);
    mp_streamList = new BaseList(p.streamBufListCount);
    // One entry is enough here and in mp_obDataList, as ExtractOutBand looks at entry 0 alone.
    mp_obList = new BaseList(1);
    mp_wuList = new BaseList(p.writeUnitListCount);
    mp_obDataList = new BaseList(1);
    mp_vesList = new BaseList(p.videoEsListCount);
    mp_aesList = new BaseList(p.audioEsListCount);
    mp_viList = new BaseList(p.videoInfoListCount);
    mp_aiList = new BaseList(p.audioInfoListCount);
    // These four are work lists of Multiplex, which clears them at its start; the lists above are
    // filled through the plugs.
    mp_videoXfer = new BaseList(p.videoWriteInfoListCount);
    mp_videoSource = new BaseList(p.videoWriteInfoListCount);
    mp_obXfer = new BaseList(p.videoWriteInfoListCount);
    mp_obEntries = new BaseList(p.videoWriteInfoListCount);
    // The encoder's news of new entries and the writer's of room made end the wait between
    // two looks at once (the next look would come after up to 100 ms, and on virtual time
    // only once the writer had written all it held).
    for (BaseInputPlug* in : std::initializer_list<BaseInputPlug*>{mp_vesIn, mp_aesIn, mp_viIn, mp_aiIn})
        in->SetNotice(&BaseThreadFilter::CutCommandWaitOf, this);
    for (BaseOutputPlug* out :
         std::initializer_list<BaseOutputPlug*>{mp_vwOut, mp_awOut, mp_streamOut, mp_obListOut, mp_wuOut, mp_obDataOut})
        out->SetNotice(&BaseThreadFilter::CutCommandWaitOf, this);
    MuxDbg::PutTrace(0x1101, 0, 0);
}

Mp4MultiplexFilter::~Mp4MultiplexFilter() {
    // Terminate has to come before the deletes, so that whatever it still runs finds the plugs and
    // lists alive.
    Terminate();
    delete mp_vwOut;
    delete mp_awOut;
    delete mp_streamOut;
    delete mp_obListOut;
    delete mp_wuOut;
    delete mp_obDataOut;
    delete mp_vesIn;
    delete mp_aesIn;
    delete mp_viIn;
    delete mp_aiIn;
    for (BaseList* l : {mp_vwList, mp_awList, mp_streamList, mp_obList, mp_wuList, mp_obDataList, mp_vesList,
                        mp_aesList, mp_viList, mp_aiList, mp_videoXfer, mp_videoSource, mp_obXfer, mp_obEntries})
        delete l;
    MuxDbg::PutTrace(0x1102, 0, 0);
}

// Logs the code with the caller's line and hands it back, so a failure can be reported and
// returned in one expression.
UInt32 Mp4MultiplexFilter::Fail(UInt32 code, int line) const {
    MuxDbg::PutErr(0x100, code, kMuxSrc, line);
    return code;
}

UInt32 Mp4MultiplexFilter::Sum(const BaseList* list) {
    UInt64 total = 0;
    for (UInt32 i = 0; i < list->GetNum(); ++i) {
        void* p = nullptr;
        UInt32 size = 0;
        list->Get(i, &p, &size);
        total += size;
    }
    // The sum stops at the largest 32-bit value instead of wrapping. Three pieces of 0x60000000
    // bytes give 0xFFFFFFFF, so a comparison with a needed size does not fail because there is too
    // much.
    return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<UInt32>(total);
}

UInt32 Mp4MultiplexFilter::SetParam(const MuxParam* param) {
    MuxDbg::PutLog(__LINE__, " SetParam ");
    // The block is stored before it is checked: after ER_SAMPLING_FREQ the new values are in
    // place, while m_audioSampleDuration keeps its former value.
    m_muxParam = *param;
    MuxDbg::PutDbg(__LINE__, "******* MP4 MUX SetParam ******");
    MuxDbg::PutDbgDec(__LINE__, "tvSystem", m_muxParam.tvSystem);
    MuxDbg::PutDbgDec(__LINE__, "codingType", m_muxParam.codingType);
    MuxDbg::PutDbgDec(__LINE__, "recMode", m_muxParam.recMode);
    MuxDbg::PutDbgDec(__LINE__, "audioSamplingFreq", m_muxParam.audioSamplingFreq);
    if (m_muxParam.codingType == 3) {
        // In 90 kHz ticks 3003 is a picture at 29.97 and 3600 one at 25 pictures a second.
        m_videoFrameDuration = m_muxParam.tvSystem == 0 ? 3003 : 3600;
        m_syncInfoType = 0;
    } else if (m_muxParam.codingType == 2) {
        m_syncInfoType = 1;
    }
    UInt32 rc = 0;
    if (m_muxParam.audioSamplingFreq == 0) {
        rc = Fail(ER_SAMPLING_FREQ, __LINE__);
    } else {
        // 92160000 is 1024 times 90000, so this is the length of 1024 samples in 90 kHz ticks:
        // 1920 at 48000 Hz, and 2089 at 44100 Hz with the fraction dropped. The test above keeps a
        // frequency of 0 from being the divisor.
        m_audioSampleDuration = 92160000u / m_muxParam.audioSamplingFreq;
        MuxDbg::PutDbgDec(__LINE__, "m_audioSampleDuration", m_audioSampleDuration);
    }
    MuxDbg::PutTrace(0x1103, rc, 0);
    return rc;
}

UInt32 Mp4MultiplexFilter::Run() {
    MuxDbg::PutLog(__LINE__, " Run ");
    // Starts a recording from zero but leaves the values of SetParam alone. With mp_wuTop null the
    // next Multiplex notes a new start address for its write unit.
    m_videoDuration = m_audioDuration = 0;
    m_streamSize = 0;
    m_largestUnitBytes = 0;
    m_unitVideoCount = m_unitAudioCount = m_unitVideoBytes = m_unitAudioBytes = 0;
    m_wuSize = m_wuVideoCount = m_wuAudioCount = 0;
    mp_wuTop = nullptr;
    mb_videoEnd = mb_audioEnd = mb_sizeLimit = false;
    m_writeUnitCount = m_unitsSinceWriteUnit = m_notExecutableCount = 0;
    m_copies.clear();
    MuxDbg::PutTrace(0x1104, 0, 0);
    return 0;
}

UInt32 Mp4MultiplexFilter::Stop() {
    MuxDbg::PutLog(__LINE__, " Stop ");
    MuxDbg::PutTrace(0x1105, 0, 0);
    return 0;
}

UInt32 Mp4MultiplexFilter::ForceStop() {
    MuxDbg::PutLog(__LINE__, " Force Stop ");
    MuxDbg::PutTrace(0x1106, 0, 0);
    return 0;
}

// The video entries of one unit: *p_cut when a unit could be cut, with its length in 90 kHz.
UInt32 Mp4MultiplexFilter::CheckVideo(UInt32 count, UInt32* p_duration, bool* p_cut) {
    *p_cut = false;
    *p_duration = 0;
    // The caller makes sure there is at least one entry. Entry 0 opens the unit, and the entry
    // that ends it is left for the next one. If none of the entries ends it, *p_cut stays false
    // and the bytes summed so far count for nothing, as the next check starts them at 0 again.
    if (m_muxParam.codingType == 3) {
        UInt32 base = video_at(mp_viList, 0)->dts31_0;
        for (UInt32 i = 0; i < count; ++i) {
            const EncodeVideoInfo* e = video_at(mp_viList, i);
            UInt32 c = e->dts31_0;
            // From the second entry on, a picture of this kind opens the next unit, so its
            // distance from the first entry is the exact length of this one.
            if (i > 0 && e->infoType <= INFO_TYPE_PICTURE_1) {
                *p_duration = ticks(base, c);
            } else if (e->infoType == INFO_TERMINATION) {
                // The termination entry's own time is not used: the length is the distance to the
                // entry before it plus one picture. Fifteen pictures at 0, 3003 and so on up to
                // 42042 give 45045, the same as a next unit starting at 45045 would. A termination
                // in entry 0 gives a unit without pictures and length 0.
                mb_videoEnd = true;
                *p_duration = (i == 0 ? 0 : ticks(base, video_at(mp_viList, i - 1)->dts31_0)) + m_videoFrameDuration;
                if (i == 0) *p_duration = 0;
            } else if (ticks(base, c) > kUnitSpan) {
                // The unit ends where the next one starts: its length is the distance to
                // that picture, so the video time multiplexed stays exact.
                *p_duration = ticks(base, c);
            } else {
                m_unitVideoBytes += e->auDataLength;
                continue;
            }
            // Entries 0 to i - 1 make up the unit, and m_unitVideoBytes holds their bytes, those
            // of parameter entries included.
            m_unitVideoCount = i;
            *p_cut = true;
            return 0;
        }
        return 0;
    }
    if (m_muxParam.codingType == 2) {
        UInt32 s = 0;
        // Before any video time has been multiplexed, entry 0 adds its bytes but takes no part in
        // the timing, so distances are measured from entry 1. If entry 0 is all there is, no unit
        // can be cut yet.
        if (m_videoDuration == 0 && m_pendingVideoDuration == 0) {
            m_unitVideoBytes += video_at(mp_viList, 0)->auDataLength;
            s = 1;
        }
        if (s >= count) return 0;
        UInt32 base = video_at(mp_viList, s)->dts31_0;
        UInt32 g = 0;
        for (UInt32 i = s; i < count; ++i) {
            const EncodeVideoInfo* e = video_at(mp_viList, i);
            UInt32 c = e->dts31_0;
            // The entry at s opens this unit, so i > s keeps it from ending the unit as well.
            if (i > s && e->infoType == m_syncInfoType) {
                *p_duration = ticks(base, c);
            } else if (e->infoType == INFO_TERMINATION) {
                mb_videoEnd = true;
                *p_duration = i * m_videoFrameDuration;
            } else if (ticks(base, c) > kUnitSpan) {
                *p_duration = g;
            } else {
                m_unitVideoBytes += e->auDataLength;
                g = ticks(base, c);
                continue;
            }
            m_unitVideoCount = i;
            *p_cut = true;
            return 0;
        }
        return 0;
    }
    // Another coding type yields no unit; the caller logs the code and passes it on.
    return ER_CODING_TYPE;
}

// Looks ahead without taking anything from the peers. Leaving the block early with pending 0 means
// that input or room is still short, and a failing call leaves its code in pending. In both cases
// *p_notExecutable is 1, so a return value of 0 alone does not mean that Multiplex may run.
UInt32 Mp4MultiplexFilter::CheckExecutableMultiplex(UInt32* p_notExecutable) {
    MuxDbg::PutLog(__LINE__, " CheckExecutableMutiplex ");
    m_unitVideoCount = m_unitAudioCount = m_unitVideoBytes = m_unitAudioBytes = 0;
    // These are trial totals. They reach the pending members only when the whole check has passed.
    UInt32 v = m_videoDuration, a = m_audioDuration;
    bool videoEnd = mb_videoEnd, audioEnd = mb_audioEnd;
    UInt32 pending = 0;
    bool executable = false;
    do {
        MuxDbg::PutDbg(__LINE__, "Check VInfo");
        UInt32 rc = mp_viIn->GetReadPointer(mp_viList);
        if (rc != 0) {
            pending = Fail(rc, __LINE__);
            break;
        }
        // CheckVideo reads entry 0 without asking, so an empty list has to end the look here.
        UInt32 count = mp_viList->GetNum();
        if (count == 0) break;
        UInt32 duration = 0;
        bool cut = false;
        rc = CheckVideo(count, &duration, &cut);
        if (rc != 0) {
            pending = Fail(rc, __LINE__);
            break;
        }
        if (!cut) break;
        v += duration;
        MuxDbg::PutDbgDec(__LINE__, "VideoFrameInfoCount ", m_unitVideoCount);
        MuxDbg::PutDbgDec(__LINE__, "videoDuration ", v);
        MuxDbg::PutDbgDec(__LINE__, "muxVideoEsSize ", m_unitVideoBytes);

        MuxDbg::PutDbg(__LINE__, "Check AInfo");
        // As many whole audio frames as fit up to the end of the video. Since the totals are
        // compared, the rest carries over: with units of 45045 ticks and frames of 1920, the first
        // takes 23 frames (44160), the second 23 (88320) and the third 24. Audio that is already
        // ahead takes none, and the test keeps the subtraction from wrapping.
        UInt32 n = v > a ? (v - a) / m_audioSampleDuration : 0;
        if (mp_aiIn->GetReadPointer(mp_aiList) != 0) {
            pending = Fail(ER_AUDIO_INFO, __LINE__);
            break;
        }
        UInt32 f = mp_aiList->GetNum();
        if (mb_videoEnd && f > 0) {
            // The last unit takes the audio up to its termination too: frames recorded after
            // the last picture's time are the recording's as well.
            bool ended = audio_at(mp_aiList, f - 1)->infoType == INFO_TERMINATION;
            // The last unit waits for the audio's termination. A full list is the exception: it
            // cannot show any further entry, so waiting on it would not end, and the frames at
            // hand are taken.
            if (!ended && !mp_aiList->IsFull()) break;
            if (n < f) n = f;
        }
        if (n > 0) {
            const EncodeAudioInfo* lastEntry = f == 0 ? nullptr : audio_at(mp_aiList, f - 1);
            // Fewer entries than wanted will do only if the last of them is the termination, as no
            // more are to come then.
            if (f == 0 || (f < n && lastEntry->infoType != INFO_TERMINATION)) {
                m_unitAudioCount = n;
                m_unitAudioBytes = 0;
                break;
            }
        }
        UInt32 walked = 0;
        for (; walked < n && walked < f; ++walked) {
            const EncodeAudioInfo* e = audio_at(mp_aiList, walked);
            // The termination entry is not counted, so walked is the number of real frames.
            if (e->infoType == INFO_TERMINATION) {
                mb_audioEnd = true;
                break;
            }
            a += m_audioSampleDuration;
            m_unitAudioBytes += e->auDataLength;
        }
        m_unitAudioCount = walked;

        UInt32 bytes = 0;
        MuxDbg::PutDbg(__LINE__, "Check VES Size");
        if (mp_vesIn->GetReadPointer(mp_vesList) != 0) {
            pending = Fail(ER_VIDEO_ES, __LINE__);
            break;
        }
        // The info entries only state sizes. The bytes come over a plug of their own and have to
        // be counted there as well.
        if (Sum(mp_vesList) < m_unitVideoBytes) break;
        MuxDbg::PutDbg(__LINE__, "Check AES Size");
        if (mp_aesIn->GetReadPointer(mp_aesList) != 0) {
            pending = Fail(ER_AUDIO_ES, __LINE__);
            break;
        }
        if (Sum(mp_aesList) < m_unitAudioBytes) break;
        MuxDbg::PutDbg(__LINE__, "Check StreamBuf Size");
        if (mp_streamOut->GetWritePointer(mp_streamList) != 0) {
            pending = Fail(ER_STREAM_BUF, __LINE__);
            break;
        }
        bytes = Sum(mp_streamList);
        MuxDbg::PutDbgDec(__LINE__, "listSize", bytes);
        MuxDbg::PutDbgDec(__LINE__, "NeedSize", m_unitVideoBytes + m_unitAudioBytes);
        // This asks for no less than Multiplex writes: m_unitVideoBytes includes parameter
        // entries, whose bytes do not go into the stream.
        if (bytes < m_unitVideoBytes + m_unitAudioBytes) break;
        MuxDbg::PutDbg(__LINE__, "Check VWInfo");
        if (mp_vwOut->GetWritePointer(mp_vwList) != 0) {
            pending = Fail(ER_WRITE_INFO, __LINE__);
            break;
        }
        if (mp_vwList->GetNum() < m_unitVideoCount) break;
        MuxDbg::PutDbg(__LINE__, "Check AWInfo");
        if (mp_awOut->GetWritePointer(mp_awList) != 0) {
            pending = Fail(ER_WRITE_INFO, __LINE__);
            break;
        }
        if (mp_awList->GetNum() < m_unitAudioCount) break;
        MuxDbg::PutDbg(__LINE__, "Check WUInfo");
        if (mp_wuOut->GetWritePointer(mp_wuList) != 0) {
            pending = Fail(ER_WRITE_UNIT, __LINE__);
            break;
        }
        // A free slot is needed even if this unit completes no write unit, because that is decided
        // only in Multiplex.
        if (mp_wuList->GetNum() < 1) break;
        MuxDbg::PutDbg(__LINE__, "Check OBList");
        if (mp_obListOut->GetWritePointer(mp_obList) != 0 || mp_obList->GetNum() < 1) {
            pending = Fail(ER_OB_LIST, __LINE__);
            break;
        }
        MuxDbg::PutDbg(__LINE__, "Check OBParam");
        // How much room there is does not matter here; ExtractOutBand deals with too little of it.
        if (mp_obDataOut->GetWritePointer(mp_obDataList) != 0) {
            pending = Fail(ER_OB_PARAM, __LINE__);
            break;
        }
        executable = true;
    } while (false);
    if (executable) {
        // The totals stay pending until Multiplex has built the unit, so a unit that fails there
        // does not move the recorded durations.
        m_pendingVideoDuration = v;
        m_pendingAudioDuration = a;
        *p_notExecutable = 0;
        m_notExecutableCount = 0;
        MuxDbg::PutLog(__LINE__, "Mux Executable");
        return 0;
    }
    // Nothing is taken: the end flags a look-ahead found count only with the unit.
    mb_videoEnd = videoEnd;
    mb_audioEnd = audioEnd;
    *p_notExecutable = 1;
    MuxDbg::PutLog(__LINE__, "Mux NotExecutable");
    // The limit counts looks a wait apart (100 ms of machine time, about a minute in all): the
    // neighbours' notices make more looks, not a shorter limit.
    const Int64 now = sys::monotonic_ns();
    if (m_notExecutableCount == 0 || now - m_lastCountedLookNs >= kLookWaitNs) {
        ++m_notExecutableCount;
        m_lastCountedLookNs = now;
    }
    // The count stays at or above the limit until a look succeeds or Run clears it, so a further
    // look without success returns this code again, in place of the one in pending.
    if (m_notExecutableCount >= kNotExecutableLimit) return Fail(ER_NO_INPUT, __LINE__);
    return pending;
}

// Takes n bytes off the front of mp_obXfer, across piece borders if need be, and drops them when
// out is null. A length prefix split 3 and 1 over two pieces is thus put together. False means
// that the list ran out; what was taken until then is gone.
bool Mp4MultiplexFilter::TakeBytes(UInt32 n, UInt8* out) {
    while (n > 0) {
        void* p = nullptr;
        UInt32 size = 0;
        if (mp_obXfer->Get(0, &p, &size) != 0) return false;
        UInt32 step = size < n ? size : n;
        if (out != nullptr) {
            std::memcpy(out, p, step);
            out += step;
        }
        mp_obXfer->DelByLen(step);
        n -= step;
    }
    return true;
}

// Moves the unit's parameter sets from mp_obXfer into the parameter area and enters them in the
// lists of the out-band record. *p_stored never exceeds room, so room - *p_stored cannot wrap, and
// it ends as the size that Multiplex reports for the area.
UInt32 Mp4MultiplexFilter::ExtractOutBand(UInt32* p_stored) {
    *p_stored = 0;
    void* record = nullptr;
    UInt32 recordSize = 0;
    void* area = nullptr;
    UInt32 room = 0;
    if (mp_obList->Get(0, &record, &recordSize) != 0) return ER_OB_LIST;
    if (mp_obDataList->Get(0, &area, &room) != 0) {
        // Without an area the room is 0, so a set that is not empty is turned away by the length
        // test and nothing is written through the null pointer.
        area = nullptr;
        room = 0;
    }
    auto* lists = static_cast<OutBandParamList*>(record);
    UInt8* out = static_cast<UInt8*>(area);
    UInt32 result = 0;
    // Stores the next parameter set of the transfer list (length prefixed) into the area.
    auto store = [&](BaseList* into) -> bool {
        UInt8 prefix[4];
        if (!TakeBytes(4, prefix)) return false;
        UInt32 length = ByteOrder_ReadBE32(prefix);
        if (length > room - *p_stored || into->IsFull()) {
            // A set that cannot be stored is still taken off the list, otherwise the next prefix
            // would be read from the middle of it.
            TakeBytes(length, nullptr);
            return false;
        }
        UInt8* at = out + *p_stored;
        if (!TakeBytes(length, at)) return false;
        into->Add(at, length);
        *p_stored += length;
        return true;
    };
    // Passes over a set the record already holds: its prefix has to be read to know how far to go.
    auto skip = [&]() -> bool {
        UInt8 prefix[4];
        if (!TakeBytes(4, prefix)) return false;
        UInt32 length = ByteOrder_ReadBE32(prefix);
        MuxDbg::PutDbgDec(__LINE__, "spsLength ", length);
        return TakeBytes(length, nullptr);
    };
    for (UInt32 k = 0; k < mp_obEntries->GetNum(); ++k) {
        const EncodeVideoInfo* e = video_at(mp_obEntries, k);
        UInt32 before = Sum(mp_obXfer);
        bool ok = true;
        if (e->infoType == INFO_TYPE_AVC_SPS_PPS) {
            MuxDbg::PutDbgDec(__LINE__, "spsCount ", e->spsCount);
            MuxDbg::PutDbgDec(__LINE__, "ppsCount ", e->ppsCount);
            struct Kind {
                UInt32 count, id;
                BaseList* list;
            } kinds[2] = {{e->spsCount, e->spsId, lists->spsList}, {e->ppsCount, e->ppsId, lists->ppsList}};
            for (const Kind& kind : kinds) {
                UInt32 have = kind.list->GetNum();
                // Ids count up from kind.id, and those below have are held already. With 2 sets
                // held, an entry of 3 sets from id 1 skips one and stores ids 2 and 3. An id above
                // have skips nothing, and the next line keeps the number within the entry's own
                // count.
                UInt32 skipCount = kind.id <= have ? have - kind.id : 0;
                if (skipCount > kind.count) skipCount = kind.count;
                for (UInt32 i = 0; ok && i < skipCount; ++i) ok = skip();
                for (UInt32 i = skipCount; ok && i < kind.count; ++i) ok = store(kind.list);
            }
        } else if (e->infoType == INFO_TYPE_DSI) {
            // This kind of entry has no length prefix; all of its bytes are one parameter.
            UInt32 length = e->auDataLength;
            if (length <= room - *p_stored && !lists->dsiList->IsFull()) {
                UInt8* at = out + *p_stored;
                ok = TakeBytes(length, at);
                MuxDbg::PutBytes(at, length);
                if (ok) {
                    lists->dsiList->Add(at, length);
                    *p_stored += length;
                }
            } else {
                // With the list full the parameter is dropped without an error. With a slot free
                // but too little room the entry fails.
                ok = TakeBytes(length, nullptr) && lists->dsiList->IsFull();
            }
        } else {
            // Multiplex puts only the two types above into mp_obEntries, so a new type filed there
            // needs a branch here. The loop goes on, and the code is returned after the last
            // entry.
            result = Fail(ER_OB_TYPE, __LINE__);
        }
        if (!ok) result = ER_OB_EXTRACT;
        // Whatever of the entry's bytes is left is not a parameter: the next entry starts after it.
        UInt32 used = before - Sum(mp_obXfer);
        if (used < e->auDataLength) TakeBytes(e->auDataLength - used, nullptr);
    }
    return result;
}

// Copies nothing yet: it cuts the way from source to stream into runs that are contiguous on both
// sides and queues them in m_copies. For 100 bytes from pieces of 60 and 40 into pieces of 80 and
// 50 the runs are 60, 20 and 20. Both lists lose what is queued, so the next call goes on right
// behind it. The memory on both sides must stay untouched until the copies are done.
UInt32 Mp4MultiplexFilter::Transfer(BaseList* source, BaseList* stream, UInt32 bytes) {
    while (bytes > 0) {
        void* src = nullptr;
        void* dst = nullptr;
        UInt32 srcSize = 0, dstSize = 0;
        if (source->Get(0, &src, &srcSize) != 0 || stream->Get(0, &dst, &dstSize) != 0) return ER_VIDEO_XFER;
        UInt32 n = srcSize < dstSize ? srcSize : dstSize;
        if (n > bytes) n = bytes;
        // An empty piece would bring the loop no further, so it ends as an error.
        if (n == 0) return ER_VIDEO_XFER;
        m_copies.push_back(Copy{static_cast<UInt8*>(dst), static_cast<const UInt8*>(src), n});
        source->DelByLen(n);
        stream->DelByLen(n);
        bytes -= n;
    }
    return 0;
}

UInt32 Mp4MultiplexFilter::EstimateMeta(UInt32* p_size) const {
    // Both durations are divisors below.
    if (m_videoFrameDuration == 0 || m_audioSampleDuration == 0) {
        *p_size = ER_ESTIMATE;
        return ER_ESTIMATE;
    }
    bool mpeg4 = m_muxParam.codingType == 2;
    UInt32 g = mpeg4 || m_muxParam.tvSystem == 0 ? 15 : 12;
    UInt32 c = mpeg4 ? 11 : 17;
    // The numbers of pictures and audio frames come from the multiplexed durations. Multiplex
    // therefore calls this after it has taken over the pending ones, so that the unit just built
    // is counted.
    return Mp4libIf::EstimateMovieResSize(m_muxParam.codingType, g, c, m_videoDuration / m_videoFrameDuration,
                                          m_audioDuration / m_audioSampleDuration, p_size);
}

// The early returns lie before the first SetReadSize or SetWriteSize, so after one of them the
// plugs have not moved. A new step that can fail belongs before those calls too.
UInt32 Mp4MultiplexFilter::Multiplex(UInt32* p_end) {
    MuxDbg::PutLog(__LINE__, " Multiplex ");
    *p_end = 0;
    m_copies.clear();
    mp_videoXfer->Clear();
    mp_videoSource->Clear();
    mp_obXfer->Clear();
    mp_obEntries->Clear();
    // The lists of the check are still those of the peers; the unit is taken from them.
    UInt32 result = 0;
    UInt32 obBytes = 0;
    for (UInt32 i = 0; i < m_unitVideoCount; ++i) {
        void* p = nullptr;
        UInt32 size = 0;
        mp_viList->Get(i, &p, &size);
        const auto* e = static_cast<const EncodeVideoInfo*>(p);
        BaseList* pieces = nullptr;
        // Pictures and parameter entries lie mixed in the video stream. Sorting them here lets the
        // pictures go into the movie stream while the parameters go to their own area.
        if (e->infoType <= INFO_TYPE_PICTURE_3) {
            mp_videoSource->Add(p, size);
            pieces = mp_videoXfer;
        } else if (e->infoType == INFO_TYPE_AVC_SPS_PPS || e->infoType == INFO_TYPE_DSI) {
            MuxDbg::PutDbg(__LINE__, "OB SET");
            mp_obEntries->Add(p, size);
            pieces = mp_obXfer;
            obBytes += e->auDataLength;
        } else {
            MuxDbg::PutDbg(__LINE__, " Illegal InfoType ");
            // The remaining entries are still walked, but the unit is given up after the loop.
            result = Fail(ER_INFO_TYPE, __LINE__);
            continue;
        }
        // The entry's bytes: the next pieces of the video stream.
        for (UInt32 left = e->auDataLength; left > 0;) {
            void* at = nullptr;
            UInt32 have = 0;
            if (mp_vesList->Get(0, &at, &have) != 0 || have == 0) {
                result = Fail(ER_VIDEO_ES, __LINE__);
                break;
            }
            // An entry need not end with a piece: 1000 bytes over pieces of 600 and 700 become 600
            // and 400, and 300 stay in front for the next entry.
            UInt32 n = have < left ? have : left;
            pieces->Add(at, n);
            mp_vesList->DelByLen(n);
            left -= n;
        }
        result = result != 0 ? result : 0;
    }
    mp_streamOut->GetWritePointer(mp_streamList);
    // The first unit of a write unit notes where its bytes begin. This has to happen before
    // Transfer, which takes the used room off the front of the list.
    if (mp_wuTop == nullptr && mp_streamList->GetNum() > 0) {
        void* top = nullptr;
        UInt32 size = 0;
        mp_streamList->Get(0, &top, &size);
        mp_wuTop = static_cast<UInt8*>(top);
    }
    if (result != 0) return result;

    MuxDbg::PutDbg(__LINE__, " Make VideoWriteInfoList ");
    UInt32 pictures = mp_videoSource->GetNum();
    for (UInt32 k = 0; k < pictures; ++k) {
        void* src = nullptr;
        void* slot = nullptr;
        UInt32 size = 0, slotSize = 0;
        mp_videoSource->Get(k, &src, &size);
        mp_vwList->Get(k, &slot, &slotSize);
        auto* w = static_cast<Mp4WriterTable::VideoWriteInfo*>(slot);
        std::memcpy(&w->info, src, sizeof w->info);
        // The last picture of the unit closes its run of video; the audio loop below marks its
        // last frame in the same way.
        w->isInterleaveBound = k + 1 == pictures ? 1 : 0;
    }
    MuxDbg::PutDbgDec(__LINE__, "videoWriteInfoCount", pictures);

    MuxDbg::PutDbg(__LINE__, " Make Video ES XferList");
    // Picture bytes alone, so v can be smaller than m_unitVideoBytes.
    UInt32 v = Sum(mp_videoXfer);
    // Both transfers use up mp_streamList from the front, so the unit's video lies ahead of its
    // audio in the stream.
    if (Transfer(mp_videoXfer, mp_streamList, v) != 0) return Fail(ER_VIDEO_XFER, __LINE__);
    MuxDbg::DumpVideoInfoList(mp_obEntries);

    UInt32 o = 0;
    // The parameters are copied at once, not queued like the stream bytes.
    if (ExtractOutBand(&o) != 0) return Fail(ER_OB_EXTRACT, __LINE__);

    MuxDbg::PutDbg(__LINE__, " Make AudioWriteInfoList ");
    for (UInt32 k = 0; k < m_unitAudioCount; ++k) {
        void* slot = nullptr;
        UInt32 slotSize = 0;
        mp_awList->Get(k, &slot, &slotSize);
        auto* w = static_cast<Mp4WriterTable::AudioWriteInfo*>(slot);
        std::memcpy(&w->info, audio_at(mp_aiList, k), sizeof w->info);
        w->isInterleaveBound = k + 1 == m_unitAudioCount ? 1 : 0;
    }
    MuxDbg::PutDbgDec(__LINE__, "audioWriteInfoCount", m_unitAudioCount);

    MuxDbg::PutDbg(__LINE__, " Make Audio ES XferList");
    UInt32 a = m_unitAudioBytes;
    if (Transfer(mp_aesList, mp_streamList, a) != 0) return Fail(ER_AUDIO_XFER, __LINE__);

    // The unit is built, so its time now counts. Nothing after this point returns before the sizes
    // are reported.
    m_videoDuration = m_pendingVideoDuration;
    m_audioDuration = m_pendingAudioDuration;
    m_pendingVideoDuration = m_pendingAudioDuration = 0;
    MuxDbg::PutDbg(__LINE__, "Meta Size Estimation ");
    UInt32 meta = 0;
    EstimateMeta(&meta);
    // This unit is handed over whatever the check says, so the check counts the next one too:
    // a unit that ended the recording only once written would leave the file past the limit.
    m_largestUnitBytes = std::max<UInt64>(m_largestUnitBytes, UInt64(v) + a);
    // m_streamSize does not include this unit yet, hence v + a beside it. With a limit of 1000,
    // 800 bytes so far, a unit of 100, 50 of metadata and a largest unit of 120 the sum is 1070,
    // and the recording ends with this unit. Setting both end flags takes the same way out as a
    // termination from the encoder.
    if (meta > m_metaLimit || m_streamSize + v + a + meta + m_largestUnitBytes > m_streamLimit) {
        mb_videoEnd = mb_audioEnd = true;
        mb_sizeLimit = true;
    }

    m_wuVideoCount += pictures;
    m_wuAudioCount += m_unitAudioCount;
    ++m_unitsSinceWriteUnit;
    m_wuSize += v + a;
    m_streamSize += v + a;
    MuxDbg::PutDbgDec(__LINE__, " Check WriteUnit Border - WriteUnitSize", m_wuSize);
    // One ended stream is enough to end the recording; the other is not waited for.
    bool ending = mb_videoEnd || mb_audioEnd;
    Mp4WriterTable::WriteUnitInfo unit{};
    // A write unit closes when it is large enough, when the recording ends or when it has gathered
    // kUnitsPerWriteUnit units. Without bytes there is nothing to write, apart from the case
    // below.
    bool makeUnit = m_wuSize != 0 &&
                    (m_wuSize >= m_initParam.writeUnitMaxSize || ending || m_unitsSinceWriteUnit >= kUnitsPerWriteUnit);
    if (ending && m_wuSize == 0 && m_writeUnitCount > 0) makeUnit = true;  // the end still needs its last unit
    if (makeUnit) {
        // The record is filled before the totals are cleared for the next write unit, but it is
        // handed over only at the very end.
        unit.firstWriteUnit = m_writeUnitCount == 0 ? 1 : 0;
        unit.lastWriteUnit = ending ? 1 : 0;
        unit.videoInfoCount = m_wuVideoCount;
        unit.audioInfoCount = m_wuAudioCount;
        unit.writeUnitSize = m_wuSize;
        unit.p_writeUnitTopAddress = mp_wuTop;
        unit.errorCode = 0;
        MuxDbg::PutDbgDec(__LINE__, " writeUnitInfo.firstWriteUnit", unit.firstWriteUnit);
        MuxDbg::PutDbgDec(__LINE__, " writeUnitInfo.lastWriteUnit", unit.lastWriteUnit);
        MuxDbg::PutDbgDec(__LINE__, " writeUnitInfo.videoInfoCount", unit.videoInfoCount);
        MuxDbg::PutDbgDec(__LINE__, " writeUnitInfo.audioInfoCount", unit.audioInfoCount);
        MuxDbg::PutDbgDec(__LINE__, " writeUnitInfo.writeUnitSize", unit.writeUnitSize);
        ++m_writeUnitCount;
        // Null makes the next unit note its own start address.
        mp_wuTop = nullptr;
        m_wuSize = m_wuVideoCount = m_wuAudioCount = 0;
        m_unitsSinceWriteUnit = 0;
    }

    MuxDbg::PutDbg(__LINE__, " Xfer");
    if (!m_copies.empty()) {
        // The transfer is work that ends by itself: the machine goes on meanwhile (the
        // writer's card writes of the units before), and on virtual time this thread is back
        // at the first moment nothing else is ready, however long the host took. Nobody else
        // touches these bytes before the sizes below hand them on: the room written lies past
        // what the writer was given, the bytes read are the encoder's until they are let go.
        sys::OutsideWork outside;
        for (const Copy& c : m_copies) std::memcpy(c.destination, c.source, c.length);
    }
    m_copies.clear();

    MuxDbg::PutDbgDec(__LINE__, "videoEsXferSize ", v + obBytes);
    // The parameter bytes were read from the same video stream as the pictures, so both are let go
    // together. This may happen only after the copies, which still read from that memory.
    mp_vesIn->SetReadSize(v + obBytes);
    MuxDbg::PutDbgDec(__LINE__, "audioEsXferSize ", a);
    mp_aesIn->SetReadSize(a);
    UInt32 videoRelease = m_unitVideoCount;
    // At the end of the video the termination entry and whatever else is queued are let go too: 15
    // entries and a termination make 16. Fetching the list again replaces the entries the unit was
    // built from, which is possible now that they have been copied into the write infos.
    if (mb_videoEnd && mp_viIn->GetReadPointer(mp_viList) == 0) videoRelease = mp_viList->GetNum();
    UInt32 audioRelease = m_unitAudioCount;
    // The audio entries are cleared whichever stream caused the end, as no later unit would take
    // them.
    if (ending && mp_aiIn->GetReadPointer(mp_aiList) == 0) audioRelease = mp_aiList->GetNum();
    MuxDbg::PutDbgDec(__LINE__, "videoInfoCount ", videoRelease);
    MuxDbg::PutDbgDec(__LINE__, "audioInfoCount ", audioRelease);
    mp_viIn->SetReadSize(videoRelease);
    mp_aiIn->SetReadSize(audioRelease);
    mp_vwOut->SetWriteSize(pictures);
    mp_awOut->SetWriteSize(m_unitAudioCount);
    MuxDbg::PutDbgDec(__LINE__, "movieStreamSize ", v + a);
    mp_streamOut->SetWriteSize(v + a);
    MuxDbg::PutDbgDec(__LINE__, "obXferSize ", o);
    // The amount can be 0, when the unit brought no new parameters.
    mp_obDataOut->SetWriteSize(o);

    if (makeUnit) {
        // The write unit goes out after the stream bytes, write infos and parameters it speaks of,
        // so a writer that sees it finds them reported already.
        mp_wuOut->GetWritePointer(mp_wuList);
        void* slot = nullptr;
        UInt32 size = 0;
        if (mp_wuList->Get(0, &slot, &size) != 0) {
            result = Fail(ER_WRITE_UNIT, __LINE__);
        } else {
            std::memcpy(slot, &unit, sizeof unit);
            MuxDbg::PutDbg(__LINE__, "WriteUnitInfo ");
            result = mp_wuOut->SetWriteSize(1);
            if (result != 0) Fail(result, __LINE__);
        }
    }
    if (ending) {
        *p_end = 1;
        MuxDbg::PutLog(__LINE__, "MUX END ");
    } else {
        MuxDbg::PutLog(__LINE__, "MUX CONTINUE");
    }
    // The unit has been handed over in full and *p_end is 1, so this code tells why the recording
    // ends, not that data was lost. It takes the place of an error from the write unit above,
    // which has been logged there.
    if (mb_sizeLimit) return Fail(ER_SIZE_LIMIT, __LINE__);
    return result;
}
