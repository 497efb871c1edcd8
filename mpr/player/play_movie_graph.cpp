/*
 * Builds the filter graphs for MP4 and AVCHD playback and drives their readers for
 * PlayMovieFtCtrl, which reaches this code through two static maker pointers. A media control is
 * used in a fixed order: createFilter makes the filters over the owner's memory areas,
 * ConnectFilter joins their plugs to the decoder, and Ready sets the read attribute and sends
 * CMD_READY. Stream data runs from reader to demultiplexer to decoder; the PI plugs of the decoder
 * are fed by the MP4 reader itself, but by a separate PiMakeFilter for AVCHD. Reports come back
 * through PlayMovieFtCtrl::FilterEvent with the filter control as context.
 */
#include "mpr/player/play_movie_graph.h"

#include <cstring>

#include "mpr/codec/movie_decoder_if.h"
#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/etc/movie_play_etc.h"
#include "mpr/etc/movie_play_rsm_mgr.h"
#include "mpr/filter/demux/hdavc/hdavc_demultiplex_filter.h"
#include "mpr/filter/demux/mp4/mp4_demultiplex_filter.h"
#include "mpr/filter/read/hdavc/hdavc_reader_filter.h"
#include "mpr/filter/read/mp4/mp4_movie_reader_filter.h"
#include "mpr/player/pi_make_filter.h"
#include "mpr/player/play_movie_cam.h"
#include "mpr/player/player.h"
#include "mpr/utils/mon_lib.h"

namespace play_movie_graph {

constexpr const char* kHead = "[PlayMovieFtCtrlMp4Dsc] : ";

void Inf(const char* text) {
    MonLib::PutStr(kHead, PlayerMcmd::InfMsgFlag);
    MonLib::PutStr(text, PlayerMcmd::InfMsgFlag);
}

// The value is cut to its low 32 bits and handed on unsigned, so a backward skip of -86400 is
// passed to PutDec as 4294880896.
void Dbg(const char* text, Int64 value, const char* tail) {
    const bool on = PlayerMcmd::DbgMsgFlag;
    MonLib::PutStr(text, on);
    MonLib::PutDec(static_cast<UInt32>(value), on);
    MonLib::PutStr(tail, on);
}

// The text has to end with an opening "(0x", because the closing bracket and the line end are
// added here after the eight hex digits.
void ErrCode(const char* text, UInt32 code) {
    MonLib::PutStr(kHead, PlayerMcmd::ErrMsgFlag);
    MonLib::PutStr(text, PlayerMcmd::ErrMsgFlag);
    MonLib::PutHex(8, code, PlayerMcmd::ErrMsgFlag);
    MonLib::PutStr(")\r\n", PlayerMcmd::ErrMsgFlag);
}

// The play-etc manager's reports go the way of the filters'. Its attribute reports carry
// the coding in their second word, where the playback machine reads the first: the coding is
// copied to the front.
UInt32 EtcEvent(UInt32 user, UInt32 event, void* data, UInt32 size, bool sync, void* owner) {
    // The lower bound makes sure that a second word exists, and the upper bound is the size of the
    // local array, 16 words of 4 bytes. An attribute report outside 8 to 64 bytes goes on
    // unchanged, with its first word as the manager sent it.
    if ((event == MoviePlayEtc::MPETC_CB_CHANGE_VIDEO_INFO || event == MoviePlayEtc::MPETC_CB_CHANGE_AUDIO_INFO) &&
        data != nullptr && size >= 8 && size <= 64) {
        // The change is made in a copy, so the manager's own block stays as it was. A report {5,
        // 2, 7} goes on as {2, 2, 7} with the same size. The copy lives on this stack frame and is
        // gone once FilterEvent has returned.
        UInt32 words[16] = {};
        std::memcpy(words, data, size);
        words[0] = words[1];
        return static_cast<UInt32>(PlayMovieFtCtrl::FilterEvent(user, event, words, size, sync, owner));
    }
    return static_cast<UInt32>(PlayMovieFtCtrl::FilterEvent(user, event, data, size, sync, owner));
}

// The cast from void* checks nothing: the pointer has to be one that MakeEtc gave out as a
// MoviePlayEtc*. Operations from this table must therefore never be paired with a manager of
// another maker.
MoviePlayEtc* Etc(void* etc) { return static_cast<MoviePlayEtc*>(etc); }

void PostEvent(void* etc, UInt32 event) { Etc(etc)->PostEvent(event); }
void InitVpi(void* etc, bool lastFullFrame) { Etc(etc)->InitVpiSyncInfoTable(lastFullFrame); }
// The MP4 and AVCHD side information of this camera is read alike.
void SetFormat(void*, UInt32) {}
// The caller's 12 words are 48 bytes, and the copy takes as many bytes as RsmInfo::bytes holds, so
// that array must not grow past 48. The record is a local that ends with this call.
void SetResume(void* etc, const UInt32 resumeInfo[12]) {
    RsmInfo record{};
    std::memcpy(record.bytes, resumeInfo, sizeof record.bytes);
    Etc(etc)->SetResumeInfo(&record);
}
void SetParam(void* etc, MovieDecoderIf* decoder, UInt32 count) { Etc(etc)->SetParam(decoder, nullptr, nullptr, count); }
void Destroy(void* etc) { delete Etc(etc); }
// The record starts zeroed, so whatever GetResumeInfo leaves unwritten reaches the caller as 0.
// The whole byte array is copied out, which again relies on it being no larger than the 48 bytes
// of the output.
void GetResume(void* etc, UInt8 out[48]) {
    RsmInfo record{};
    Etc(etc)->GetResumeInfo(&record);
    std::memcpy(out, record.bytes, sizeof record.bytes);
}
void GetEdit(void* etc, UInt8 out[5]) { Etc(etc)->GetEditInfo(out); }
bool CopyInhibit(void* etc) { return Etc(etc)->IsCoypInhbit(); }

// The entries are matched to PlayEtcOps by position. GetResume and GetEdit have the same function
// type, so swapping them would still compile, yet a 48-byte record would then be written into a
// 5-byte buffer.
const PlayMovieFtCtrl::PlayEtcOps kEtcOps = {&PostEvent, &InitVpi,   &SetFormat, &SetResume,  &SetParam,
                                             &Destroy,   &GetResume, &GetEdit,   &CopyInhibit};

// Both outputs are set before the callback is registered, so the caller holds the manager and its
// operations even when the returned code is a failure. The manager is allocated here and deleted
// through the destroy entry of the table.
UInt32 MakeEtc(PlayMovieFtCtrl* ftCtrl, void** etc, const PlayMovieFtCtrl::PlayEtcOps** ops) {
    auto* made = new MoviePlayEtc(26);
    *etc = made;
    *ops = &kEtcOps;
    // The filter control is registered as the context, and EtcEvent passes it on to FilterEvent as
    // its last argument. The control must therefore outlive the reports of the manager.
    return made->SetCallback(PlayMovieCam::kSrcEtc, &EtcEvent, ftCtrl);
}

// The new control has no filters yet; they are made by its createFilter. A type other than MP4 or
// AVCHD gives null.
PlayMovieFtCtrlMedia* MakeMedia(PlayMovieFtCtrl* ftCtrl, int mediaType) {
    if (mediaType == PlayMovieFtCtrl::kMediaMp4) return new PlayMovieFtCtrlMp4Graph(ftCtrl);
    if (mediaType == PlayMovieFtCtrl::kMediaAvcHd) return new PlayMovieFtCtrlHdAvcGraph(ftCtrl);
    return nullptr;
}

constexpr const char* kHdHead = "[PlayMovieFtCtrlHdAvc] : ";

void HdInf(const char* text) {
    MonLib::PutStr(kHdHead, PlayerMcmd::InfMsgFlag);
    MonLib::PutStr(text, PlayerMcmd::InfMsgFlag);
}

void HdErrCode(const char* text, UInt32 code) {
    MonLib::PutStr(kHdHead, PlayerMcmd::ErrMsgFlag);
    MonLib::PutStr(text, PlayerMcmd::ErrMsgFlag);
    MonLib::PutHex(8, code, PlayerMcmd::ErrMsgFlag);
    MonLib::PutStr(")\r\n", PlayerMcmd::ErrMsgFlag);
}

// The copy is by position, so category, group and content must keep the same order in both
// structures. FromReader is the exact reverse.
HdAvcEntryId ToReader(const PlayMovieFtCtrlMedia::EntryId& e) { return HdAvcEntryId{e.category, e.groupId, e.contentId}; }
PlayMovieFtCtrlMedia::EntryId FromReader(const HdAvcEntryId& e) {
    return PlayMovieFtCtrlMedia::EntryId{e.category, e.groupId, e.contentId};
}

}  // namespace play_movie_graph

namespace pmg = play_movie_graph;

// The pointers are static members, so one call serves all PlayMovieFtCtrl objects. It has to come
// before a control creates its filters or its play-etc manager, since the makers are looked up
// there.
void InstallPlayMovieGraphs() {
    PlayMovieFtCtrl::mp_makeFtCtrlMedia = &pmg::MakeMedia;
    PlayMovieFtCtrl::mp_makeMoviePlayEtc = &pmg::MakeEtc;
}

PlayMovieFtCtrlMp4Graph::PlayMovieFtCtrlMp4Graph(PlayMovieFtCtrl* ftCtrl) : PlayMovieFtCtrlMp4Dsc(ftCtrl) {}

// The filter control is still used at the end of this destructor, so it must be alive when its
// media control is deleted.
PlayMovieFtCtrlMp4Graph::~PlayMovieFtCtrlMp4Graph() {
    // Both threads end before either filter goes: the demultiplexer's reads from the reader's
    // lists and the reader's notices to the demultiplexer cross their plugs both ways.
    BaseThreadFilter::TerminateAll({mp_reader, mp_dmx});
    if (mp_reader != nullptr) pmg::Inf("delete [MOVIE-READER]\r\n");
    delete mp_reader;
    if (mp_dmx != nullptr) pmg::Inf("delete [DEMUX]\r\n");
    delete mp_dmx;
    mp_reader = nullptr;
    mp_dmx = nullptr;
    // The filter control holds plain copies of the two pointers for its reader and demultiplexer
    // commands. Clearing them makes those commands find no filter instead of a deleted one.
    mp_ftCtrl->SetReadFilters(nullptr, nullptr);
}

// Length of one frame in 90 kHz ticks: 3600 for PAL, 3000 for the other TV systems and also when
// there is no owner.
UInt32 PlayMovieFtCtrlMp4Graph::FrameTick() const {
    const PlayMovieCam* owner = mp_ftCtrl->GetPlayMovie();
    return owner != nullptr && owner->GetTvSystem() == PlayMovieCam::kPal ? 90000 / 25 : 90000 / 30;
}

// Frames counted as one group when only I-pictures are shown. Together with FrameTick a group is
// 12 * 3600 = 43200 ticks for PAL and 15 * 3000 = 45000 otherwise.
UInt32 PlayMovieFtCtrlMp4Graph::GroupLength() const {
    const PlayMovieCam* owner = mp_ftCtrl->GetPlayMovie();
    return owner != nullptr && owner->GetTvSystem() == PlayMovieCam::kPal ? 12 : 15;
}

// Does nothing when the filters exist already, so a repeated call keeps the reader, its callback
// and its plugs. Without an owner it also answers 0, and no filter is made. The play-etc manager
// pointer is read once here and given to the reader, so the manager has to be set on the filter
// control beforehand.
UInt32 PlayMovieFtCtrlMp4Graph::createFilter() {
    PlayMovieCam* owner = mp_ftCtrl->GetPlayMovie();
    if (owner == nullptr || mp_reader != nullptr) return 0;
    const MemAreaInfo& stream = owner->GetArea(PlayMedia::kStreamBuffer);
    const MemAreaInfo& link = owner->GetArea(PlayMedia::kDmxDMALinkListArea);
    const MemAreaInfo& videoEs = owner->GetArea(PlayMedia::kVideoES);
    const MemAreaInfo& audioEs = owner->GetArea(PlayMedia::kAudioES);
    const MemAreaInfo& videoPi = owner->GetArea(PlayMedia::kDecVideoPI);
    // Read-ahead limit: the stream area less 2 MB, or half of an area of 2 MB or less, which keeps
    // the subtraction from wrapping. The second threshold must stay below it. An area of 0x1000000
    // gives 0xE00000 and 0x500000; one of 0x600000 gives 0x400000 and, as 0x500000 is not below
    // that, half of it, 0x200000.
    const UInt32 bufferOver = stream.size > 0x200000 ? stream.size - 0x200000 : stream.size / 2;
    Mp4MovieReaderInitParam reader{{static_cast<dfs_If*>(owner->GetDfs()),
                                    static_cast<DriveMonitor*>(owner->GetDriveMonitor()), 0},
                                   static_cast<MoviePlayEtc*>(mp_ftCtrl->GetMoviePlayEtc()),
                                   bufferOver,
                                   0x500000 < bufferOver ? 0x500000 : bufferOver / 2,
                                   1280,
                                   340,
                                   300,
                                   60,
                                   280,
                                   230,
                                   94,
                                   256,
                                   128,
                                   50,
                                   128,
                                   50,
                                   videoPi.offset};
    mp_reader = new Mp4MovieReaderFilter(&reader, 0);
    pmg::Inf("create [MP4-AVC-MOVIE-READER]\r\n");
    UInt32 r = mp_reader->SetCallback(PlayMovieCam::kSrcReader, &PlayMovieFtCtrl::FilterEvent, mp_ftCtrl);
    // A refused callback is written to the error channel and nothing more: creation goes on and
    // the method still answers 0. The demultiplexer below is treated the same way.
    if (r != 0) pmg::ErrCode("!!! ERROR !!! createMp4MovieReaderFilter(): mp_movieReader->SetCallback: (0x", r);
    Mp4DmxInitParam dmx{link.logical, link.size,   link.offset, stream.offset, videoEs.offset, audioEs.offset,
                        340,          280,         256,         300,           300,            1280,
                        2,            2};
    mp_dmx = new Mp4DemultiplexFilter(&dmx, 42);
    pmg::Inf("create [MP4-AVC-MOVIE-DEMUX]\r\n");
    r = mp_dmx->SetCallback(PlayMovieCam::kSrcDemux, &PlayMovieFtCtrl::FilterEvent, mp_ftCtrl);
    if (r != 0) pmg::ErrCode("!!! ERROR !!! createMp4MovieDemuxFilter(): mp_demux->SetCallback: (0x", r);
    // From here on the reader and demultiplexer commands of the filter control reach these
    // filters. Ownership stays with this object.
    mp_ftCtrl->SetReadFilters(mp_reader, mp_dmx);
    return 0;
}

UInt32 PlayMovieFtCtrlMp4Graph::ConnectFilter(bool effectPlay) {
    // This graph has no source for the decoder's effect PIs, so effect playback is refused before
    // anything is connected.
    if (effectPlay) return PlayErr::kInvalidArg;
    MovieDecoderIf* decoder = mp_ftCtrl->GetMovieDecoder();
    // A missing filter or decoder gives 0 with no plug connected, so the answer 0 alone does not
    // prove that the graph is complete. The decoder has to be created first.
    if (mp_reader == nullptr || mp_dmx == nullptr || decoder == nullptr) return 0;
    // A plug already connected stays so; the results are not looked at.
    mp_dmx->ConnectMp4VideoReadInfoInputPlug(mp_reader->GetVideoReadInfoOutputPlug());
    mp_dmx->ConnectMp4AudioReadInfoInputPlug(mp_reader->GetAudioReadInfoOutputPlug());
    mp_dmx->ConnectMp4MovieStreamInputPlug(mp_reader->GetMovieStreamOutputPlug());
    mp_dmx->ConnectMp4OutBandParamInfoInputPlug(mp_reader->GetOutBandParamInfoOutputPlug());
    mp_dmx->ConnectVideoEsOutputPlug(decoder->GetVideoEsInputPlug());
    mp_dmx->ConnectAudioEsOutputPlug(decoder->GetAudioEsInputPlug());
    mp_dmx->ConnectDecodeVideoInfoOutputPlug(decoder->GetVideoInfoInputPlug());
    mp_dmx->ConnectDecodeAudioInfoOutputPlug(decoder->GetAudioInfoInputPlug());
    // The PI plugs go straight from reader to decoder here; the demultiplexer has no part in them.
    mp_reader->ConnectDecodeVideoPiOutputPlug(decoder->GetVideoPiInputPlug());
    mp_reader->ConnectDecodeAudioPiOutputPlug(decoder->GetAudioPiInputPlug());
    return 0;
}

// The MP4 reader is addressed by a file path and a start offset, and both come from the owner. The
// entry, continuous play, start EP and resume update arguments therefore have no effect, and the
// owner's path and start time must be set before the call.
UInt32 PlayMovieFtCtrlMp4Graph::SetReadAttribute(bool useGivenStart, const EntryId&, bool, Int32 skipNum,
                                                 UInt32 codingType, Int64, bool) {
    const PlayMovieCam* owner = mp_ftCtrl->GetPlayMovie();
    if (mp_reader == nullptr || owner == nullptr) return PlayErr::kIllegalState;
    Mp4ReadAttribute attribute{};
    attribute.playType = 0;
    attribute.codingType = codingType != 0 ? 1 : 0;
    // The skip is a signed duration in 90 kHz ticks. The cast to Int32 comes before the
    // multiplication so that a backward skip stays negative: SkipNum -2 on PAL gives -2 * 43200 =
    // -86400. In full-frame play it is 0 whatever the skip count says.
    attribute.skipDuration =
        attribute.codingType == 0 ? 0 : skipNum * static_cast<Int32>(GroupLength() * FrameTick());
    attribute.startOffset = static_cast<UInt64>(owner->GetStartTime90k());
    attribute.resumePlay = useGivenStart ? 1 : 0;
    attribute.p_filePath = owner->GetAccessPath();
    attribute.lastFullFrame = 0;
    const bool on = PlayerMcmd::DbgMsgFlag;
    MonLib::PutStr("Mp4SetReadAttribute() Parameter \r\n", on);
    pmg::Dbg("  - skipDuration [", attribute.skipDuration, "]\r\n");
    pmg::Dbg("  - codingType [", attribute.codingType, attribute.codingType != 0 ? ".Only I-Pic]\r\n" : ".Full Frame]\r\n");
    pmg::Dbg("  - startOffset [", static_cast<Int64>(attribute.startOffset & 0xFFFFFFFF), "]\r\n");
    MonLib::PutStr(attribute.resumePlay != 0 ? "  - resumePlay [Resume Play]\r\n" : "  - resumePlay [Normal Play]\r\n",
                   on);
    pmg::Inf("Player >>> Mp4MovieReader : SetReadAttribute\r\n");
    const UInt32 r = mp_reader->SetReadAttribute(&attribute);
    return r == 0 ? 0 : mp_ftCtrl->ConvertErrorCode(r);
}

// The count is in groups of frames and becomes ticks here. The coding type and skip count are
// taken from the owner's current speed row, so the owner must have switched its speed before this
// call.
UInt32 PlayMovieFtCtrlMp4Graph::ChgReadAttribute(Int32 count) {
    const PlayMovieCam* owner = mp_ftCtrl->GetPlayMovie();
    if (mp_reader == nullptr || owner == nullptr) return PlayErr::kIllegalState;
    // A speed outside the table falls back to row 0, which keeps the row lookup in range.
    const UInt32 speed = owner->GetPbSpeed() < PlayMovieCam::kSpeedTblNum ? owner->GetPbSpeed() : 0;
    const PlayMovieCam::PlaySpeed& row = owner->GetPlaySpeed(speed);
    // The product is a 32-bit one: 3 groups at 30 frames per second give 3000 * 15 * 3 = 135000
    // ticks.
    const Int32 product = static_cast<Int32>(FrameTick() * GroupLength()) * count;
    Mp4ChgReadAttribute change{};
    if (row.codingType == 0) {
        change.skipDuration = 0;
        change.codingType = 0;
        change.skipOffset = static_cast<UInt32>(product);
    } else {
        // The sign of the skip duration carries the direction and decides the sign of the offset
        // below. With SkipNum -2 the duration is 3000 * -2 * 15 = -90000, and a count of 3 is sent
        // as -135000, which is 0xFFFDF0A8 in 32 bits.
        change.skipDuration = static_cast<Int32>(FrameTick()) * row.SkipNum * static_cast<Int32>(GroupLength());
        change.codingType = 1;
        // The offset is a 32-bit count in the low word; backward it is the negated count.
        change.skipOffset = static_cast<UInt32>(change.skipDuration < 0 ? -product : product);
    }
    change.lastFullFrame = 0;
    MonLib::PutStr("ChgReadAttribute() Parameter \r\n", PlayerMcmd::DbgMsgFlag);
    pmg::Dbg("  - skipDuration [", change.skipDuration, "]\r\n");
    pmg::Inf("Player >>> Mp4MovieReader : ChgReadAttribute\r\n");
    const UInt32 r = mp_reader->ChgReadAttribute(&change);
    return r == 0 ? 0 : mp_ftCtrl->ConvertErrorCode(r);
}

// READY is sent only after the reader has taken the attribute. A failure there returns at once and
// is already a player code, so it is not converted a second time; a refusal of READY itself is
// converted here.
UInt32 PlayMovieFtCtrlMp4Graph::Ready(bool useGivenStart, const EntryId& entryId, bool continuous, Int32 skipNum,
                                      UInt32 codingType, Int64 start, bool updateResume) {
    UInt32 r = SetReadAttribute(useGivenStart, entryId, continuous, skipNum, codingType, start, updateResume);
    if (r != 0) return r;
    pmg::Inf("Player >>> Mp4MovieReader : CMD_READY\r\n");
    r = mp_reader->Control(BaseMovieReaderFilter::CMD_READY);
    return r == 0 ? 0 : mp_ftCtrl->ConvertErrorCode(r);
}

// ---- the AVCHD graph ---------------------------------------------------------------------------

PlayMovieFtCtrlHdAvcGraph::PlayMovieFtCtrlHdAvcGraph(PlayMovieFtCtrl* ftCtrl) : PlayMovieFtCtrlHdAvcDsc(ftCtrl) {}

// The PI maker is deleted last because the other two write into it. As in the MP4 graph, the
// filter control must still be alive, since its reader and demultiplexer pointers are cleared at
// the end.
PlayMovieFtCtrlHdAvcGraph::~PlayMovieFtCtrlHdAvcGraph() {
    // Both threads end before any filter goes (the demultiplexer reads the reader's lists, the
    // reader tells it of new units; both write into the maker's).
    BaseThreadFilter::TerminateAll({mp_reader, mp_dmx});
    if (mp_reader != nullptr) pmg::HdInf("delete [MOVIE-READER]\r\n");
    delete mp_reader;
    if (mp_dmx != nullptr) pmg::HdInf("delete [DEMUX]\r\n");
    delete mp_dmx;
    if (mp_piMake != nullptr) pmg::HdInf("delete [HD-AVC-MOVIE-PI-MAKE]\r\n");
    delete mp_piMake;
    mp_reader = nullptr;
    mp_dmx = nullptr;
    mp_piMake = nullptr;
    mp_ftCtrl->SetReadFilters(nullptr, nullptr);
}

// Follows the same rules as the MP4 graph: an existing reader ends the call with 0, and a refused
// callback is only logged. The play-etc manager must be set beforehand, because the reader and the
// PI maker both receive its pointer here.
UInt32 PlayMovieFtCtrlHdAvcGraph::createFilter() {
    PlayMovieCam* owner = mp_ftCtrl->GetPlayMovie();
    if (owner == nullptr || mp_reader != nullptr) return 0;
    const MemAreaInfo& stream = owner->GetArea(PlayMedia::kStreamBuffer);
    const MemAreaInfo& link = owner->GetArea(PlayMedia::kDmxDMALinkListArea);
    const MemAreaInfo& videoEs = owner->GetArea(PlayMedia::kVideoES);
    const MemAreaInfo& audioEs = owner->GetArea(PlayMedia::kAudioES);
    auto* etc = static_cast<MoviePlayEtc*>(mp_ftCtrl->GetMoviePlayEtc());
    // The playback side's thresholds: read ahead up to the stream area less 2 MB, again from
    // 0x900000 bytes held down (or half the area when that is smaller).
    const UInt32 bufferOver = stream.size > 0x200000 ? stream.size - 0x200000 : stream.size / 2;
    HdAvcReaderInitParam reader{{static_cast<dfs_If*>(owner->GetDfs()),
                                 static_cast<DriveMonitor*>(owner->GetDriveMonitor()), 0},
                                etc,
                                bufferOver,
                                0x900000 < bufferOver ? 0x900000 : bufferOver / 2,
                                0x500,
                                128,
                                128,
                                50,
                                static_cast<hdAvcIfo_If*>(owner->GetHdAvcIfo())};
    mp_reader = new HdAvcReaderFilter(&reader, 38);
    pmg::HdInf("create [HD-AVC-MOVIE-READER]\r\n");
    UInt32 r = mp_reader->SetCallback(PlayMovieCam::kSrcReader, &PlayMovieFtCtrl::FilterEvent, mp_ftCtrl);
    if (r != 0) pmg::HdErrCode("!!! ERROR !!! createFilter(): mp_movieReader->SetCallback: (0x", r);
    HdAvcDemultiplexFilter::DmxInitParam dmx{link.logical,  link.size, link.offset, stream.offset,
                                             videoEs.offset, audioEs.offset, 300, 300, 64, 2, 2, 0};
    mp_dmx = new HdAvcDemultiplexFilter(42, &dmx);
    pmg::HdInf("create [HD-AVC-MOVIE-DEMUX]\r\n");
    r = mp_dmx->SetCallback(PlayMovieCam::kSrcDemux, &PlayMovieFtCtrl::FilterEvent, mp_ftCtrl);
    if (r != 0) pmg::HdErrCode("!!! ERROR !!! createFilter(): mp_demux->SetCallback: (0x", r);
    mp_ftCtrl->SetReadFilters(mp_reader, mp_dmx);
    // The maker is not passed to SetReadFilters; it stays private to this object, and its table is
    // reached through ClearInfoTable.
    mp_piMake = new PiMakeFilter(etc, 128, 0);
    pmg::HdInf("create [HD-AVC-MOVIE-PI-MAKE]\r\n");
    return 0;
}

UInt32 PlayMovieFtCtrlHdAvcGraph::ConnectFilter(bool effectPlay) {
    MovieDecoderIf* decoder = mp_ftCtrl->GetMovieDecoder();
    // With a filter or the decoder missing nothing is connected and the answer is still 0.
    if (mp_reader == nullptr || mp_dmx == nullptr || mp_piMake == nullptr || decoder == nullptr) return 0;
    // Reader to demultiplexer to decoder, both to the maker, the maker to the decoder. A plug
    // already connected stays so; the results are not looked at.
    mp_dmx->ConnectDMXInfoInputPlug(mp_reader->GetDMXInfoOutputPlug());
    mp_dmx->ConnectHdAvcTsInputPlug(mp_reader->GetHdAvcTsOutputPlug());
    mp_dmx->ConnectVideoEsOutputPlug(decoder->GetVideoEsInputPlug());
    mp_dmx->ConnectAudioEsOutputPlug(decoder->GetAudioEsInputPlug());
    mp_dmx->ConnectDecodeVideoInfoOutputPlug(decoder->GetVideoInfoInputPlug());
    mp_dmx->ConnectDecodeAudioInfoOutputPlug(decoder->GetAudioInfoInputPlug());
    mp_dmx->ConnectPiDemuxDataOutputPlug(mp_piMake->GetPiDemuxDataInputPlug());
    mp_reader->ConnectPiReadDataOutputPlug(mp_piMake->GetPiReadDataInputPlug());
    mp_piMake->GetDecodeVideoPiOutputPlug()->Connect(decoder->GetVideoPiInputPlug());
    mp_piMake->GetDecodeAudioPiOutputPlug()->Connect(decoder->GetAudioPiInputPlug());
    // A transition effect needs the maker's effect PIs in the decoder's effect table.
    if (effectPlay) mp_piMake->GetEffectPiOutputPlug()->Connect(decoder->GetEffectPiInputPlug());
    return 0;
}

// Converts a skip count to frames. Full-frame play takes the count as it is; with I-pictures only,
// one step is a whole group, so -2 becomes -24 for PAL and -30 otherwise. The sign, and with it
// the direction, is kept.
Int32 PlayMovieFtCtrlHdAvcGraph::SkipFrame(Int32 skipNum, UInt32 codingType) const {
    if (codingType == 0) return skipNum;
    const PlayMovieCam* owner = mp_ftCtrl->GetPlayMovie();
    const Int32 group = owner != nullptr && owner->GetTvSystem() == PlayMovieCam::kPal ? 12 : 15;
    return skipNum * group;
}

// Fills one of two attribute structures, and the type of the structure selects the reader's
// SetReadAttribute overload. The first starts at an EP, the second at a time within the entry. The
// reader's code is returned as it is, without ConvertErrorCode.
UInt32 PlayMovieFtCtrlHdAvcGraph::SetReadAttribute(bool useGivenStart, const EntryId& entryId, bool continuous,
                                                   Int32 skipNum, UInt32 codingType, Int64 start, bool updateResume) {
    const PlayMovieCam* owner = mp_ftCtrl->GetPlayMovie();
    if (mp_reader == nullptr || owner == nullptr) return PlayErr::kIllegalState;
    const Int64 startTime = owner->GetStartTime90k();
    const bool on = PlayerMcmd::DbgMsgFlag;
    MonLib::PutStr("HdAvcSetReadAttribute() Parameter \r\n", on);
    // The owner's start time 0 stands for the top and -1 for the last EP, so both can be given as
    // EP numbers. Any other value, such as 180000, needs the time form, unless the caller has
    // supplied its own start EP, which comes first.
    if (useGivenStart || startTime == 0 || startTime == -1) {
        HdAvcReadAttributeEp a{};
        a.entryId = pmg::ToReader(entryId);
        a.b_resumePlay = useGivenStart ? 1 : 0;
        a.playType = continuous ? 1 : 0;
        a.skipFrame = SkipFrame(skipNum, codingType);
        // The test is on the skip count and not on the frame count: a SkipNum of 1 with I-pictures
        // only gives a skipFrame of 12 or 15 and still sets this flag.
        a.b_no_skip_ep = skipNum == 1 || skipNum == -1 ? 1 : 0;
        a.codingType = codingType != 0 ? 1 : 0;
        // A given start is cut to 32 bits. Without one the start time can only be 0 or -1 here,
        // which gives EP 0 or 0xFFFFFFFF.
        a.startEp = useGivenStart ? static_cast<UInt32>(start) : (startTime == 0 ? 0 : 0xFFFFFFFF);
        a.updateResume = updateResume ? 1 : 0;
        // The play-out entry limits continuous play only. Otherwise the end point stays invalid
        // through the zeroed structure.
        if (continuous && IsPlayOutValid()) {
            a.b_endPointValid = 1;
            a.endEntryId = pmg::ToReader(GetPlayOutEntryId());
        }
        a.endEp = 0xFFFFFFFF;
        MonLib::PutStr(a.playType != 0 ? "  - playType [ContinuousPlay]\r\n" : "  - playType [OnlyPlay]\r\n", on);
        pmg::Dbg("  - skipFrame [", a.skipFrame, "]\r\n");
        pmg::Dbg("  - codingType [", a.codingType, a.codingType != 0 ? ".Only I-Pic]\r\n" : ".Full Frame]\r\n");
        pmg::Dbg("  - startEp [", a.startEp,
                 a.startEp == 0 ? ".TOP EP]\r\n" : (a.startEp == 0xFFFFFFFF ? ".LAST EP]\r\n" : "]\r\n"));
        pmg::Dbg("  - endEp [", a.endEp, ".CHAPTER END]\r\n");
        return mp_reader->SetReadAttribute(&a);
    }
    // This form sets neither a play type nor an end entry, so the continuous argument and the
    // play-out entry have no influence on a start by time.
    HdAvcReadAttributeTime a{};
    a.entryId = pmg::ToReader(entryId);
    a.skipFrame = SkipFrame(skipNum, codingType);
    a.b_no_skip_ep = skipNum == 1 || skipNum == -1 ? 1 : 0;
    a.codingType = codingType != 0 ? 1 : 0;
    a.startTimeOffset = static_cast<UInt64>(startTime);
    a.updateResume = updateResume ? 1 : 0;
    pmg::Dbg("  - skipFrame [", a.skipFrame, "]\r\n");
    pmg::Dbg("  - startTimeOffset [", static_cast<Int64>(a.startTimeOffset & 0xFFFFFFFF), "]\r\n");
    return mp_reader->SetReadAttribute(&a);
}

// The offset is passed on in EPs without conversion, unlike the MP4 graph, which turns its count
// into ticks. The skip and coding type come from the owner's current speed row, with row 0 in
// place of a speed outside the table.
UInt32 PlayMovieFtCtrlHdAvcGraph::ChgReadAttribute(Int32 epOffset) {
    const PlayMovieCam* owner = mp_ftCtrl->GetPlayMovie();
    if (mp_reader == nullptr || owner == nullptr) return PlayErr::kIllegalState;
    const UInt32 speed = owner->GetPbSpeed() < PlayMovieCam::kSpeedTblNum ? owner->GetPbSpeed() : 0;
    const PlayMovieCam::PlaySpeed& row = owner->GetPlaySpeed(speed);
    HdAvcChgReadAttribute change{};
    change.skipFrame = SkipFrame(row.SkipNum, row.codingType);
    change.b_no_skip_ep = row.SkipNum == 1 || row.SkipNum == -1 ? 1 : 0;
    change.codingType = row.codingType != 0 ? 1 : 0;
    change.epOffset = epOffset;
    MonLib::PutStr("ChgReadAttribute() Parameter \r\n", PlayerMcmd::DbgMsgFlag);
    pmg::Dbg("  - skipFrame [", change.skipFrame, "]\r\n");
    return mp_reader->ChgReadAttribute(&change);
}

UInt32 PlayMovieFtCtrlHdAvcGraph::ClearInfoTable() {
    if (mp_piMake == nullptr) return PlayErr::kNotReady;
    pmg::HdInf("Player >>> PiMake : ClearInfoTable\r\n");
    return mp_piMake->ClearInfoTable();
}

// The PI maker's table is cleared before the reader is asked, and a failure there stops the start
// with a converted code. SetReadAttribute called on its own, as for a restart, leaves the table
// alone. After the clearing the answer is 0 in any case: it tells that the reader was asked, not
// that it is ready.
UInt32 PlayMovieFtCtrlHdAvcGraph::Ready(bool useGivenStart, const EntryId& entryId, bool continuous, Int32 skipNum,
                                        UInt32 codingType, Int64 start, bool updateResume) {
    if (mp_reader == nullptr) return PlayErr::kIllegalState;
    const UInt32 cleared = ClearInfoTable();
    if (cleared != 0) return mp_ftCtrl->ConvertErrorCode(cleared);
    // A refused attribute shows in the READY's answer.
    SetReadAttribute(useGivenStart, entryId, continuous, skipNum, codingType, start, updateResume);
    pmg::HdInf("Player >>> HdAvcMovieReader : CMD_READY\r\n");
    mp_reader->Control(BaseMovieReaderFilter::CMD_READY);
    return 0;
}

// The reader's code is returned unconverted because PlayMovieFtCtrl::SetEditDivideEntryId converts
// a failure itself.
UInt32 PlayMovieFtCtrlHdAvcGraph::SetEditDivideEntryId(const EntryId& entryId) {
    if (mp_reader == nullptr) return PlayErr::kNotReady;
    const MPR::EntryId id{entryId.category, entryId.groupId, entryId.contentId};
    return mp_reader->SetEditDivideEntryId(&id);
}

UInt32 PlayMovieFtCtrlMp4Graph::SetEditDivideEntryId(const EntryId& entryId) {
    if (mp_reader == nullptr) return PlayErr::kNotReady;
    const MPR::EntryId id{entryId.category, entryId.groupId, entryId.contentId};
    return mp_reader->SetEditDivideEntryId(&id);
}

// The reader fills a local entry that is copied out on success only, so after a failure the
// caller's entry is unchanged. The failure is logged with the reader's own code and returned as a
// player code.
UInt32 PlayMovieFtCtrlHdAvcGraph::GetCurrentEntryId(EntryId* entry) {
    if (mp_reader == nullptr || entry == nullptr) return PlayErr::kIllegalState;
    MonLib::PutStr("Player -> HdAvcReaderFilter : GetCurrentEntryId\r\n", PlayerMcmd::DbgMsgFlag);
    HdAvcEntryId current{};
    const UInt32 r = mp_reader->GetCurrentEntryId(&current);
    if (r != 0) {
        pmg::HdErrCode("HdAvcReaderFilter::GetCurrentEntryId() [0x", r);
        return mp_ftCtrl->ConvertErrorCode(r);
    }
    *entry = pmg::FromReader(current);
    return 0;
}

// As with the current entry, the output is written only when the reader has found a neighbour. At
// the end of the list the caller therefore gets a converted code and keeps its old value.
UInt32 PlayMovieFtCtrlHdAvcGraph::GetNextEntryId(const EntryId& entryId, bool forward, EntryId* next) {
    if (mp_reader == nullptr || next == nullptr) return PlayErr::kIllegalState;
    MonLib::PutStr("Player -> HdAvcReaderFilter : GetNextEntryId\r\n", PlayerMcmd::DbgMsgFlag);
    const HdAvcEntryId from = pmg::ToReader(entryId);
    HdAvcEntryId found{};
    const UInt32 r = mp_reader->GetNextEntryId(&from, forward, &found);
    if (r != 0) {
        pmg::HdErrCode("HdAvcReaderFilter::GetNextEntryId() [0x", r);
        return mp_ftCtrl->ConvertErrorCode(r);
    }
    *next = pmg::FromReader(found);
    return 0;
}
