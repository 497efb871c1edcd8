/*
 * Turns pairs of unit records, one from the reader and one from the demultiplexer, into entries of
 * the decoder's PI tables. Both producers fetch a free ring slot through a Get...List callback,
 * fill it in place and publish it through the matching Set... callback. Making starts on the demux
 * side alone: SetPiDemuxData calls MakePi, which takes free table entries, works out the unit's
 * time window, fills entries and sync record, and hands them on. A unit with a follower waits for
 * the follower's records, since its end may come from them. The effect timeline in m_totalDuration
 * runs on from unit to unit until ClearInfoTable.
 */
#include "mpr/player/pi_make_filter.h"

#include <cstring>

#include "mpr/codec/movie_decoder_if.h"
#include "platform/bytes/byte_order.h"

bool PiMakeFilter::mb_monIF = false;
bool PiMakeFilter::mb_monData = false;
bool PiMakeFilter::mb_monInfo = false;
// The null pair ends the list; AddFilterGroup is given no count.
MonFltTbl PiMakeFilter::m_monFilter[4] = {
    {"IF", &PiMakeFilter::mb_monIF},
    {"INFO", &PiMakeFilter::mb_monInfo},
    {"DATA", &PiMakeFilter::mb_monData},
    {nullptr, nullptr},
};

namespace {

constexpr UInt64 kMask = PiMakeFilter::kTimeMask;
// One past kMask. At 90 kHz the 33-bit clock wraps after about 26.5 hours.
constexpr UInt64 kWrap = UInt64{1} << 33;

// Null while no decoder exists. TakeOutputs then fails and MakePi leaves the unit in the rings for
// a later try.
VideoPiEntry* DecoderVideoPi(const VideoCtrlEntry* slot) {
    MovieDecoderIf* decoder = MovieDecoderIf::GetInstance();
    return decoder == nullptr ? nullptr : decoder->GetVideoPiEntry(slot);
}

// Masks the bit itself, so a caller can shift a packed word and pass the rest along: d.bit32 >> 2
// picks the first decode time's bit 32.
UInt64 Time33(UInt32 low, UInt32 bit) { return UInt64{low} | (UInt64{bit & 1u} << 32); }
// A 45 kHz IN or OUT time on the 90 kHz clock: bit 31 becomes bit 32.
UInt64 Doubled(UInt32 t45) { return (UInt64{t45} << 1) & kMask; }
UInt32 Bit32(UInt64 t) { return static_cast<UInt32>(t >> 32) & 1u; }
UInt32 Low(UInt64 t) { return static_cast<UInt32>(t); }

void Line(const char* text, bool on) {
    MonLib::PutStr(text, on);
    MonLib::PutCrLf(on);
}

void TimeLine(const char* label, UInt64 t, bool on) {
    MonLib::PutStr(label, on);
    MonLib::PutHex(1, Bit32(t), on);
    MonLib::PutHex(8, Low(t), on);
    MonLib::PutCrLf(on);
}

void ValueLine(const char* label, UInt32 value, bool on) {
    MonLib::PutStr(label, on);
    MonLib::PutDec(value, on);
    MonLib::PutCrLf(on);
}

void CountLine(const char* head, unsigned long count, bool on) {
    MonLib::PutStr(head, on);
    MonLib::PutDec(static_cast<UInt32>(count), on);
    MonLib::PutStr(")", on);
    MonLib::PutCrLf(on);
}

struct FrameRate {
    UInt32 scale, duration;
};
// Code 3 gives 30000/1001, about 29.97 frames a second. A code past the table gives 0/0 instead of
// reading beyond it.
FrameRate FrameRateOf(UInt32 code) {
    static const FrameRate kTable[] = {{24000, 1001}, {24000, 1000}, {25000, 1000},
                                       {30000, 1001}, {50000, 1000}, {60000, 1001}};
    return code < sizeof kTable / sizeof kTable[0] ? kTable[code] : FrameRate{0, 0};
}

// A coding other than 1 or 3 gives the unit's video entry the error type; the unit is still
// written.
UInt8 VideoType(UInt32 coding) { return coding == 1 ? kPiVideoMpeg2 : coding == 3 ? kPiVideoAvc : kPiError; }
UInt8 AudioType(UInt32 coding) { return coding == 0 ? kPiAudioAc3 : coding == 1 ? kPiAudioLpcm : kPiAudioOther; }
UInt8 Channels(UInt32 mode) { return mode == 0 ? 1 : mode == 1 ? 2 : mode == 2 ? 6 : 255; }

// Whole fields between two times, two to a picture period: 45045 ticks at a period of 3003 are 30
// fields. The mask keeps the difference right when the clock wraps between the two times, and a
// period of 0 gives 0 instead of a division by zero.
UInt32 Fields(UInt64 from, UInt64 to, UInt32 period) {
    return period == 0 ? 0 : static_cast<UInt32>((2 * ((to - from) & kMask)) / period);
}

void PrintEffect(const char* head, const EffectPiEntry& e) {
    bool on = PiMakeFilter::mb_monIF;
    Line(head, on);
    ValueLine("  type   : ", e.type, on);
    TimeLine("  time   : 0x", Time33(e.time, e.timeBit32), on);
    ValueLine("  period : ", e.period, on);
}

}  // namespace

PiMakeFilter::VideoPiResolver PiMakeFilter::s_resolver = &DecoderVideoPi;

// The resolver is static, so a change applies to every filter instance at once.
void PiMakeFilter::SetVideoPiResolver(VideoPiResolver resolver) {
    s_resolver = resolver != nullptr ? resolver : &DecoderVideoPi;
}

// Each ring gets two slots more than count. One slot stays empty so that head == tail can only
// mean an empty ring, which leaves count + 1 usable. The plugs carry this as the owner pointer of
// the static callbacks. playEtc is not owned and may be null.
PiMakeFilter::PiMakeFilter(MoviePlayEtc* playEtc, UInt32 count, UInt32 mode)
    : mp_readPlug(new PiReadDataInputPlug(&GetPiReadDataList, &SetPiReadData, this)),
      mp_demuxPlug(new PiDemuxDataInputPlug(&GetPiDemuxDataList, &SetPiDemuxData, this)),
      mp_videoPiPlug(new DecodeVideoPiOutputPlug()),
      mp_audioPiPlug(new DecodeAudioPiOutputPlug()),
      mp_effectPiPlug(new EffectPiOutputPlug()),
      mp_readRing(new PiReadData[count + 2]()),
      m_readHead(0),
      m_readTail(0),
      m_readSize(count + 2),
      mp_demuxRing(new PiDemuxData[count + 2]()),
      m_demuxHead(0),
      m_demuxTail(0),
      m_demuxSize(count + 2),
      mp_playEtc(playEtc),
      m_sync{},
      m_resume{},
      m_mode(mode),
      mb_end(false),
      m_totalDuration(0),
      mb_firstPi(true) {}

PiMakeFilter::~PiMakeFilter() {
    delete mp_readPlug;
    delete mp_demuxPlug;
    delete mp_videoPiPlug;
    delete mp_audioPiPlug;
    delete mp_effectPiPlug;
    delete[] mp_readRing;
    delete[] mp_demuxRing;
}

void PiMakeFilter::Init() { MonLib::AddFilterGroup("PIMAKE", m_monFilter); }

// ---- the producers' side -------------------------------------------------------------------

UInt32 PiMakeFilter::GetPiReadDataList(BaseList* list, void* owner) {
    auto* self = static_cast<PiMakeFilter*>(owner);
    Line("[PIMAKE]GetPiReadDataList()", mb_monIF);
    list->Clear();
    UInt32 tail = self->m_readTail;
    // Full: the list goes back empty with code 0, so the reader has to look at the list and not
    // just at the code.
    if ((tail + 1) % self->m_readSize == self->m_readHead) return 0;
    UInt32 result = list->Add(&self->mp_readRing[tail], sizeof(PiReadData));
    if (result != 0) return result;
    // After the end the slot is still offered, but ER_END tells the reader that the last unit has
    // been made.
    return self->mb_end ? ER_END : 0;
}

UInt32 PiMakeFilter::SetPiReadData(unsigned long count, void* owner) {
    auto* self = static_cast<PiMakeFilter*>(owner);
    CountLine("[PIMAKE]SetPiReadData(", count, mb_monIF);
    if (count != 1) return E_INVALID_ARG;
    // The record is printed before the tail moves; after that it belongs to the demux side, which
    // also writes into it.
    const PiReadData& r = self->mp_readRing[self->m_readTail];
    ValueLine("  pbType     : ", r.pbType, mb_monData);
    ValueLine("  codingType : ", r.codingType, mb_monData);
    ValueLine("  readError  : ", r.readError, mb_monData);
    self->m_readTail = (self->m_readTail + 1) % self->m_readSize;
    return 0;
}

UInt32 PiMakeFilter::GetPiDemuxDataList(BaseList* list, void* owner) {
    auto* self = static_cast<PiMakeFilter*>(owner);
    Line("[PIMAKE]GetPiDemuxDataList()", mb_monIF);
    list->Clear();
    // Room in the tables is checked before a slot is offered, which holds the demultiplexer back
    // while the decoder is behind. One failed unit can take three video entries: error, skip and
    // terminate.
    if (!self->IsOutputReady()) return 0;
    UInt32 tail = self->m_demuxTail;
    if ((tail + 1) % self->m_demuxSize == self->m_demuxHead) return 0;
    return list->Add(&self->mp_demuxRing[tail], sizeof(PiDemuxData));
}

UInt32 PiMakeFilter::SetPiDemuxData(unsigned long count, void* owner) {
    auto* self = static_cast<PiMakeFilter*>(owner);
    CountLine("[PIMAKE]SetPiDemuxData(", count, mb_monIF);
    if (count != 1) return E_INVALID_ARG;
    const PiDemuxData& d = self->mp_demuxRing[self->m_demuxTail];
    TimeLine("  firstPresentVpts31_0 : 0x", Time33(d.firstPresentVpts31_0, d.bit32), mb_monData);
    TimeLine("  firstDecodeVpts31_0  : 0x", Time33(d.firstDecodeVpts31_0, d.bit32 >> 2), mb_monData);
    TimeLine("  lastPresentVpts31_0  : 0x", Time33(d.lastPresentVpts31_0, d.bit32 >> 1), mb_monData);
    self->m_demuxTail = (self->m_demuxTail + 1) % self->m_demuxSize;
    // One demux record can complete two units. With A followed by a last unit B, A waits when its
    // own record arrives; B's record then lets the first call make A and the second make B, which
    // waits for nothing. A read record arriving alone starts no making.
    if (self->MakePi() != 0) self->MakePi();
    return 0;
}

// Resets both ends of both rings, so it would break the one-writer rule for heads and tails if a
// producer were running. Setting mb_firstPi makes the next full-frame unit's start time the new
// base of the effect timeline.
UInt32 PiMakeFilter::ClearInfoTable() {
    Line("[PIMAKE]ClearInfoTable()", mb_monIF);
    mb_firstPi = true;
    m_totalDuration = 0;
    m_readHead = 0;
    m_readTail = 0;
    m_demuxHead = 0;
    m_demuxTail = 0;
    mb_end = false;
    return 0;
}

// In mode 1 this writes nothing and still returns 0.
UInt32 PiMakeFilter::SendTerminatePi(bool videoOnly) {
    Line("[PIMAKE]SendTerminatePi()", mb_monIF);
    MakeTerminatePi(videoOnly);
    return 0;
}

// ---- making ---------------------------------------------------------------------------------

UInt64 PiMakeFilter::GetVideoFrameGrid(UInt64 t, UInt64 f, UInt32 p, UInt32* bit32) {
    t &= kMask;
    f &= kMask;
    UInt64 grid = t;
    if (p != 0) {
        if (t <= f) {
            grid = t + (f - t) % p;
        } else {
            UInt64 rest = (t - f) % p;
            grid = rest == 0 ? t : t - rest + p;
        }
    }
    grid &= kMask;
    Line("[PIMAKE]GetVideoFrameGrid()", mb_monIF);
    TimeLine("org_time           : 0x", t, mb_monIF);
    TimeLine("grid_time          : 0x", grid, mb_monIF);
    if (bit32 != nullptr) *bit32 = Bit32(grid);
    return grid;
}

bool PiMakeFilter::IsOutputReady() {
    BaseList list(kOutputRoom);
    mp_videoPiPlug->GetWritePointer(&list);
    if (list.GetNum() < kOutputRoom) return false;
    // In mode 1 the audio and effect tables are not written, so their room must not hold the
    // demultiplexer back.
    if (m_mode != 0) return true;
    if (mp_audioPiPlug->IsConnected()) {
        mp_audioPiPlug->GetWritePointer(&list);
        if (list.GetNum() < kOutputRoom) return false;
    }
    if (mp_effectPiPlug->IsConnected()) {
        mp_effectPiPlug->GetWritePointer(&list);
        if (list.GetNum() < kOutputRoom) return false;
    }
    return true;
}

// Looks up free entries without handing them over; that is left to SetWriteNum once they are
// filled. A missing video entry is a failure, while missing audio or effect entries stay null and
// the callers skip them.
bool PiMakeFilter::TakeOutputs(Outputs* out, bool audio, bool effect) {
    *out = Outputs{};
    BaseList list(2);
    void* p = nullptr;
    UInt32 size = 0;
    mp_videoPiPlug->GetWritePointer(&list);
    if (list.Get(0, &p, &size) != 0) return false;
    out->ctrl = static_cast<VideoCtrlEntry*>(p);
    out->video = s_resolver(out->ctrl);
    if (out->video == nullptr) return false;
    if (audio && mp_audioPiPlug->IsConnected()) {
        mp_audioPiPlug->GetWritePointer(&list);
        if (list.Get(0, &p, &size) == 0) out->audio = static_cast<AudioPiEntry*>(p);
    }
    if (effect && mp_effectPiPlug->IsConnected()) {
        mp_effectPiPlug->GetWritePointer(&list);
        for (UInt32 i = 0; i < 2; ++i)
            if (list.Get(i, &p, &size) == 0) out->effect[i] = static_cast<EffectPiEntry*>(p);
    }
    return true;
}

// Returns 1 when the oldest pair was used up, also for a failed unit, and 0 when there is nothing
// to do yet: run ended, a ring empty, no table entry, or the follower not there. On 0 the heads
// stay put, so the same pair is tried again with the next demux record.
UInt32 PiMakeFilter::MakePi() {
    if (mb_end || m_readHead == m_readTail || m_demuxHead == m_demuxTail) return 0;
    PiReadData& r = mp_readRing[m_readHead];
    const PiDemuxData& d = mp_demuxRing[m_demuxHead];
    bool videoOnly = m_mode == 1 || r.pbType == 1;
    // A slot is given back to its producer only once the unit is made.
    auto advance = [this]() {
        m_readHead = (m_readHead + 1) % m_readSize;
        m_demuxHead = (m_demuxHead + 1) % m_demuxSize;
    };
    // A failure on either side spoils the pair. The error mark is followed by a skip mark for
    // pbType 0 and then a terminate mark, and both records are dropped so that the rings stay in
    // step.
    if (r.readError != 0 || d.error != 0) {
        MakeErrorPi(!videoOnly);
        if (r.pbType == 0) MakeSkipPi(!videoOnly);
        MakeTerminatePi(r.pbType == 1);
        advance();
        return 1;
    }
    Outputs out;
    if (!TakeOutputs(&out, !videoOnly, !videoOnly)) return 0;
    // The last unit of a run has no follower to wait for, so it is made at once and closed with a
    // terminate mark.
    if (r.nextUnit == 0) {
        if (r.codingType == 0) {
            MakeUnitPi(out, r, d, nullptr, nullptr);
        } else if (r.codingType == 1) {
            MakeDirectVideoPi(out, r, d);
        }
        MakeTerminatePi(r.pbType == 1);
        // Read before advance(), because r is a reference into the ring and the reader may refill
        // the slot once the head has moved.
        bool end = r.endUnit != 0;
        advance();
        if (end) mb_end = true;
        return 1;
    }
    UInt32 nextRead = (m_readHead + 1) % m_readSize;
    UInt32 nextDemux = (m_demuxHead + 1) % m_demuxSize;
    if (nextRead == m_readTail || nextDemux == m_demuxTail) return 0;  // wait for the next unit
    if (r.codingType == 0) {
        MakeUnitPi(out, r, d, &mp_readRing[nextRead], &mp_demuxRing[nextDemux]);
    } else if (r.codingType == 1) {
        MakeDirectVideoPi(out, r, d);
    }
    advance();
    return 1;
}

// The entry is cleared first, as table entries are reused. timeBit32 packs the bit 32 of five
// times. A unit shown whole from 0xFFFFF000 to 0x100000800 sets the bits of end, last end and
// display end: 2 + 4 + 16 = 22.
void PiMakeFilter::WriteVideoPi(VideoPiEntry* v, VideoCtrlEntry* ctrl, const PiReadData& r, const Window& w,
                                bool direct) {
    std::memset(v, 0, sizeof *v);
    v->type = VideoType(r.videoCoding);
    v->unitFlag = 1;
    v->timeBit32 = static_cast<UInt8>(Bit32(w.start) | Bit32(w.end) << 1 | Bit32(w.lastEnd) << 2 |
                                      Bit32(w.dispStart) << 3 | Bit32(w.dispEnd) << 4);
    v->startPtm = Low(w.start);
    v->endPtm = Low(w.end);
    v->lastFrameEndPtm = Low(w.lastEnd);
    v->dispStartPtm = Low(w.dispStart);
    v->dispEndPtm = Low(w.dispEnd);
    v->flags24 = static_cast<UInt8>((direct || r.bufferDiscontinuity != 0 ? 1 : 0) | (r.vSize > 576 ? 2 : 0));
    v->line21 = r.line21 != 0 ? 3 : 0;
    v->aspect = static_cast<UInt8>(r.aspectRatio & 3u);
    FrameRate rate = FrameRateOf(r.frameRate);
    v->timeScale = rate.scale;
    v->frameDuration = rate.duration;
    v->iPictureOnly = direct ? 1 : 0;
    ctrl->vSize = r.vSize;
    ctrl->hSize = r.hSize;
    // Bit 0 marks a picture that is not progressive; the other bits of the slot's flags are kept.
    ctrl->flags = static_cast<UInt8>((ctrl->flags & ~1u) | (r.progressive == 0 ? 1u : 0u));
}

// Needs the video entry already written, since aspect and frame rate are taken from it.
void PiMakeFilter::FillSync(const PiReadData& r, const Window& w, const VideoPiEntry& v, bool direct) {
    m_sync = VpiSyncInfo{};
    m_sync.state = 1;
    UInt32 p = r.picturePeriod;
    m_sync.fieldCount = Fields(w.start, w.end, p);
    m_sync.videoCoding = r.videoCoding;
    m_sync.aspectRatio = v.aspect;
    m_sync.horizontalSize = static_cast<Int16>(r.hSize == 0xFFFF ? 0 : r.hSize);
    m_sync.verticalSize = static_cast<Int16>(r.vSize == 0xFFFF ? 0 : r.vSize);
    if (direct) {
        m_sync.startField = 1;
        m_sync.endField = static_cast<UInt16>(m_sync.fieldCount);
    } else if (w.display) {
        // Fields count from 1 and the end field is included. A display window from 2 to 10 periods
        // after the unit's start gives fields 5 to 20. Without a display window both stay 0, which
        // MakeUnitPi reads as nothing shown.
        m_sync.startField = static_cast<UInt16>(Fields(w.start, w.dispStart, p) + 1);
        m_sync.endField = static_cast<UInt16>(Fields(w.start, w.dispEnd, p));
    }
    m_sync.audioCoding = r.audioCoding;
    m_sync.audioChannels = Channels(r.audioChannel);
    m_sync.frameRateDenominator = v.frameDuration;
    m_sync.frameRateNumerator = v.timeScale;
    m_sync.picturePeriod = p;
    m_sync.entryLength = r.chapterTotal;
    m_sync.entryStart = r.chapterOffset;
    m_sync.presentationTime = r.chapterOffset + r.chapterCurrent;
    for (int i = 0; i < 3; ++i) m_sync.entryId[i] = r.entryId[i];
    std::memset(m_resume, 0, sizeof m_resume);
    m_resume[0] = 0xA0;
    // The reader's 44 bytes go behind a 4-byte head. The sync record points at this buffer, so the
    // contents last until the next unit is filled in.
    std::memcpy(m_resume + 4, r.resume, sizeof r.resume);
    m_sync.resume = m_resume;
    m_sync.photoMovie = r.photoMovie;
    m_sync.titleProtect = r.protect != 0 ? 1 : r.playListMarkMax;
    m_sync.position = r.position <= 3 ? r.position : 0;
    m_sync.deleteProhibit = r.protect;
}

void PiMakeFilter::SendSync() {
    if (mp_playEtc != nullptr) mp_playEtc->SetVpiSyncInfo(&m_sync);
}

void PiMakeFilter::MakeUnitPi(const Outputs& out, PiReadData& r, const PiDemuxData& d, const PiReadData* nextR,
                              const PiDemuxData* nextD) {
    bool continued = nextR != nullptr;
    UInt64 in = Doubled(r.inTime), outTime = Doubled(r.outTime);
    UInt32 p = r.picturePeriod;
    UInt64 fp = Time33(d.firstPresentVpts31_0, d.bit32);
    UInt64 lp = Time33(d.lastPresentVpts31_0, d.bit32 >> 1);
    UInt64 fd = Time33(d.firstDecodeVpts31_0, d.bit32 >> 2);
    TimeLine("INtime             : 0x", in, mb_monIF);
    TimeLine("OUTtime            : 0x", outTime, mb_monIF);
    // Must come before FillSync, which copies r.resume. Halving brings the 33-bit time down to 32
    // bits.
    ByteOrder_WriteLE32(r.resume + 32, static_cast<UInt32>(fd >> 1));

    Window w;
    w.start = fp;
    // A unit with no follower, or one marked with a clock discontinuity, cannot use the follower's
    // start, so it ends at the OUT time on its own picture grid. If the follower failed, it ends
    // one period after its last picture. Otherwise it ends where the follower starts, so the two
    // windows meet without a gap.
    if (!continued || r.stcDiscontinuity != 0) {
        w.end = GetVideoFrameGrid(outTime, lp, p);
    } else if (nextR->readError != 0 || nextD->error != 0) {
        w.end = (lp + p) & kMask;
    } else {
        w.end = Time33(nextD->firstPresentVpts31_0, nextD->bit32);
    }
    w.lastEnd = (lp + p) & kMask;
    // An OUT time inside the unit must not cut off pictures that are in the stream; the display
    // window does the trimming.
    if (w.end < w.lastEnd) w.end = w.lastEnd;
    // For pbType 1 the last unit stops with its last picture. With p = 3003, a last picture at
    // 30030 and OUT at 50000, the end is 33033 and not 51051.
    if (!continued && r.pbType == 1) w.end = w.lastEnd;
    // Shows the overlap of the unit with IN to OUT, both rounded up to a picture start. With the
    // first picture at 9000, p = 3003 and w.end = 54045, IN = 10000 gives 12003 and OUT = 20000
    // gives 21012. The picture cut by IN is dropped, the one cut by OUT is kept, and fields 3 to 8
    // are shown.
    if (in < w.end && w.start < outTime) {
        w.dispStart = in < fp ? fp : GetVideoFrameGrid(in, fp, p);
        w.dispEnd = outTime < w.end ? GetVideoFrameGrid(outTime, w.end, p) : w.end;
        w.display = w.dispStart != w.dispEnd;
    }
    if (!w.display) w.dispStart = w.dispEnd = 0;

    WriteVideoPi(out.video, out.ctrl, r, w, false);
    if (out.audio != nullptr) {
        std::memset(out.audio, 0, sizeof *out.audio);
        out.audio->type = AudioType(r.audioCoding);
        out.audio->unitFlag = 1;
        // Keeps the bits of start and end, the two times an audio entry has.
        out.audio->timeBit32 = static_cast<UInt8>(out.video->timeBit32 & 3u);
        out.audio->startPtm = out.video->startPtm;
        out.audio->endPtm = out.video->endPtm;
    }
    FillSync(r, w, *out.video, false);
    // The sync record goes out before SetWriteNum hands over the video entry it describes.
    SendSync();
    UInt32 effects = MakeEffectPi(out, r, w);
    if (out.effect[0] != nullptr && effects != 0) mp_effectPiPlug->SetWriteNum(effects);
    mp_videoPiPlug->SetWriteNum(1);
    if (out.audio != nullptr) mp_audioPiPlug->SetWriteNum(1);
    // Ends the run early at a marked unit that has a follower, but not if none of it is shown.
    // Without a follower MakePi writes the terminate mark itself, so testing continued avoids a
    // second one.
    if (continued && r.endUnit != 0 && m_sync.startField != 0 && m_sync.endField != 0) {
        MakeTerminatePi(r.pbType == 1);
        mb_end = true;
    }
}

void PiMakeFilter::MakeDirectVideoPi(const Outputs& out, PiReadData& r, const PiDemuxData& d) {
    UInt64 fd = Time33(d.firstDecodeVpts31_0, d.bit32 >> 2);
    ByteOrder_WriteLE32(r.resume + 32, static_cast<UInt32>(fd >> 1));
    Window w;
    w.start = w.dispStart = fd;
    w.end = w.lastEnd = w.dispEnd = (fd + r.unitDuration) & kMask;
    w.display = true;
    WriteVideoPi(out.video, out.ctrl, r, w, true);
    FillSync(r, w, *out.video, true);
    SendSync();
    mp_videoPiPlug->SetWriteNum(1);
}

// Returns the number of effect entries filled, for the caller to hand over. It has to run for a
// full-frame unit even without an effect table, because it also moves the timeline on.
UInt32 PiMakeFilter::MakeEffectPi(const Outputs& out, PiReadData& r, const Window& w) {
    UInt32 p = r.picturePeriod;
    // The start effect is aligned to the grid of the unit's start, the end effect to that of its
    // end. The aligned times are written back into the read record.
    UInt64 s = GetVideoFrameGrid(Time33(r.startEffect.time, r.startEffect.timeBit32), w.start, p);
    UInt64 e = GetVideoFrameGrid(Time33(r.endEffect.time, r.endEffect.timeBit32), w.end, p);
    r.startEffect.time = Low(s);
    r.startEffect.timeBit32 = Bit32(s);
    r.endEffect.time = Low(e);
    r.endEffect.timeBit32 = Bit32(e);
    if (mb_firstPi) {
        m_totalDuration = w.start;
        mb_firstPi = false;
    }
    UInt32 made = 0;
    auto fill = [this, &w](EffectPiEntry* entry, const PiEffectData& effect, UInt64 at) {
        std::memset(entry, 0, sizeof *entry);
        entry->type = effect.type;
        // Moves the time from the stream's clock to the running timeline, which has no jumps. If
        // the first unit runs from 90000 to 180000 and the second starts at 500000, an effect at
        // 530000 gets 530000 - 500000 + 180000 = 210000.
        UInt64 t = (at - w.start + m_totalDuration) & kMask;
        entry->timeBit32 = Bit32(t);
        entry->time = Low(t);
        entry->period = effect.period;
        std::memcpy(entry->parameters, effect.parameters, sizeof entry->parameters);
    };
    if (out.effect[0] != nullptr) {
        if (r.startEffect.on != 0 && w.start <= s && s < w.end) {
            // A start effect outside the display window is moved to its nearer edge; the end
            // effect keeps its own time.
            UInt64 at = s < w.dispStart ? w.dispStart : s >= w.dispEnd ? w.dispEnd : s;
            fill(out.effect[0], r.startEffect, at);
            PrintEffect(" === START EFFECT PI ===", *out.effect[0]);
            made = 1;
        }
        if (r.endEffect.on != 0 && w.start <= e && e < w.end) {
            // Entries are handed over as a count from the first, so a lone end effect must go into
            // entry 0.
            EffectPiEntry* entry = made == 1 ? out.effect[1] : out.effect[0];
            if (entry != nullptr) {
                fill(entry, r.endEffect, e);
                PrintEffect(" === END EFFECT PI ===", *entry);
                ++made;
            }
        }
    }
    UInt64 old = m_totalDuration;
    m_totalDuration += (w.end - w.start) & kMask;
    // Both the old total and the unit's length are below 2^33, so one subtraction brings the sum
    // back into range. The message is printed whatever the monitor switches say.
    if (m_totalDuration >= kWrap) {
        static const char kBang[] = " !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";
        Line(kBang, true);
        Line(" !!! m_totalDuration overflow !!!", true);
        Line(kBang, true);
        m_totalDuration -= kWrap;
        MonLib::PutStr("m_totalDuration    : 0x");
        MonLib::PutHex(1, Bit32(old));
        MonLib::PutHex(8, Low(old));
        MonLib::PutStr(" -> 0x");
        MonLib::PutHex(1, Bit32(m_totalDuration));
        MonLib::PutHex(8, Low(m_totalDuration));
        MonLib::PutCrLf();
    }
    return made;
}

// Writes an entry that carries a type but no times, with a matching sync record. If no video entry
// is free the mark is dropped, sync record included.
void PiMakeFilter::MakeMarkPi(UInt8 type, UInt32 state, bool audio) {
    Outputs out;
    if (!TakeOutputs(&out, audio, false)) return;
    std::memset(out.video, 0, sizeof *out.video);
    out.video->type = type;
    out.ctrl->vSize = 0;
    out.ctrl->hSize = 0;
    out.ctrl->flags = static_cast<UInt8>(out.ctrl->flags & ~1u);
    if (out.audio != nullptr) {
        std::memset(out.audio, 0, sizeof *out.audio);
        out.audio->type = type;
    }
    m_sync = VpiSyncInfo{};
    m_sync.state = state;
    m_sync.videoCoding = 254;
    m_sync.audioCoding = 254;
    // m_resume is not cleared, so a mark still carries the resume data of the last unit made.
    m_sync.resume = m_resume;
    SendSync();
    mp_videoPiPlug->SetWriteNum(1);
    if (out.audio != nullptr) mp_audioPiPlug->SetWriteNum(1);
}

void PiMakeFilter::MakeTerminatePi(bool videoOnly) {
    // In mode 1 the end of a run shows in mb_end alone, with no mark and no sync record.
    if (m_mode == 1) return;
    MakeMarkPi(kPiTerminate, 2, !videoOnly);
}

void PiMakeFilter::MakeErrorPi(bool audio) { MakeMarkPi(kPiError, 3, audio); }

// Shares sync state 3 with the error mark; the entry's type tells the two apart.
void PiMakeFilter::MakeSkipPi(bool audio) { MakeMarkPi(kPiSkip, 3, audio); }
