/*
 * Builds the recording managers and, for MP4, the graph that runs from the encoder through the
 * bridge and multiplexer to the writer. Setup comes first: it keeps the recording parameter and
 * encoder pointers and derives the geometry, codec and buffer values the later steps read.
 * CreateFilters then makes and links the filters, and SetWriteAttribute and SetEncParam translate
 * the derived values into each filter's own structure. Those two fill their local copies without a
 * graph as well, but hand nothing on until one exists. The manager owns the filters and their
 * helpers, not the encoder, the memory table or the recording parameter.
 */
#include "mpr/recorder/mrec_flt_mgr.h"

#include <cstring>

#include "mpr/codec/movie_encoder_if.h"
#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/core/feature/fea_media_acsr.h"
#include "mpr/core/remcap/dsc_mp4_remcap.h"
#include "mpr/etc/movie_rec_etc.h"
#include "mpr/filter/mux/mp4/mp4_multiplex_filter.h"
#include "mpr/filter/write/mp4/mp4_movie_writer_filter.h"
#include "mpr/recorder/avchd_mrec_flt_mgr.h"
#include "mpr/recorder/mp4_encoder_bridge.h"

namespace {

// Index into the memory area table, so a table passed to Create needs at least eleven entries.
constexpr UInt32 kFltMgrStreamBufferEntry = 10;
constexpr UInt32 kFltMgrCardStreamBuffer = 0x400000;
constexpr UInt32 kFltMgrDefaultAlignment = 0x100000;

}  // namespace

// The caller owns the manager returned and must expect null. The codec starts at 0xFF, which
// matches no manager, so a call that succeeds without setting it also ends in null. The ring and
// tuning reach the codec 0 manager alone.
MRecFltMgr* MRecFltMgr::Create(FeaMMgr* mmgr, const MemAreaInfo* table, AviThmInfo* ring, UInt32 tuning) {
    if (mmgr == nullptr) return nullptr;
    UInt32 codec = 0xFF;
    if (mmgr->GetCodecType(&codec) != 0) return nullptr;
    if (codec == 0) return new AvchdMRecFltMgr(mmgr, table, ring, tuning);
    if (codec == 3 || codec == 4) return new Mp4DscMRecFltMgr(mmgr, table);
    return nullptr;
}

MRecFltMgr::MRecFltMgr(FeaMMgr* mmgr, const MemAreaInfo* table, UInt32 thumbnailKind)
    : m_thumbnailKind(thumbnailKind), mp_mmgr(mmgr), mp_table(table) {}

MRecFltMgr::~MRecFltMgr() = default;

// Types without a case, such as 4 or 5, share index 4. So does 0, which the Setup methods pass
// when there is no media manager.
UInt32 MRecFltMgr::DeviceIndex(UInt32 deviceType) {
    switch (deviceType) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 6: return 3;
    default: return 4;
    }
}

UInt32 MRecFltMgr::Alignment(FeaMMgr* mmgr) {
    UInt32 kib = 0;
    bool valid = false;
    if (mmgr != nullptr) mmgr->GetWriteAlignmentSize(&kib, &valid);
    // The last test keeps the multiplication below within 32 bits: 4194303 KiB still fits, 4194304
    // KiB would wrap to 0. A reported 4096 KiB gives 4194304 bytes.
    if (!valid || kib == 0 || kib > 0xFFFFFFFFu / 1024) return kFltMgrDefaultAlignment;
    return kib * 1024;
}

// Both pointers are kept, not what they point to, so the parameter and the encoder must outlive
// the later steps that read them.
void MRecFltMgr::Setup(const MovieRecParam* param, void* encoder) {
    mp_param = param;
    mp_encoder = encoder;
    UInt32 device = DeviceIndex(mp_mmgr != nullptr ? mp_mmgr->GetDeviceType() : 0);
    UInt32 buffer = mp_table != nullptr ? mp_table[kFltMgrStreamBufferEntry].size : 0;
    m_writeParam = {m_thumbnailKind != 0 ? 1u : 0u, device, buffer, Alignment(mp_mmgr)};
}

// The base answers every code with the same general error; a manager that can tell codes apart
// overrides this.
UInt32 MRecFltMgr::ConvertMuxError(UInt32) { return 0x1C00000F; }

namespace {
constexpr UInt32 kFltMgrBlockOfWriting = 256u << 10;
constexpr UInt32 kFltMgrMinimumRing = 4u << 20;
}  // namespace

// The output is written only once the ring has passed its checks, so on false the caller's
// structure is unchanged. The alignment comes from the write parameter, which is why Setup has to
// run before this.
bool MRecFltMgr::FillWriterBase(const MemAreaInfo* ring, dfs_If* dfs,
                                BaseMovieWriterFilter::BaseMovieWriterInitParam* b) const {
    UInt32 align = m_writeParam.alignment != 0 ? m_writeParam.alignment : kFltMgrDefaultAlignment;
    // The write parameter may ask for far more, 0x100000 by default, but the ring's address and
    // size are held to 4096 at most.
    if (align > 4096) align = 4096;
    if (ring == nullptr || ring->logical == nullptr || ring->size < kFltMgrMinimumRing ||
        reinterpret_cast<uintptr_t>(ring->logical) % align != 0)
        return false;
    *b = BaseMovieWriterFilter::BaseMovieWriterInitParam{};
    b->streamBufferTopAddress = ring->logical;
    // The tail that does not fill a whole alignment step is left unused: a ring of 0x400800 bytes
    // at alignment 4096 is used as 0x400000.
    b->streamBufferSize = ring->size - ring->size % align;
    b->streamBufferAlignmentSize = align;
    b->blockSizeOfWriting = kFltMgrBlockOfWriting;
    b->alignmentSizeOfWriting = align;
    b->b_enableUnderAlignmentSize = true;
    // A starting value; CreateFilters lowers it to 1 for device type 3 after this method returns.
    b->intervalWriteAndFlush = 4;
    b->p_dfs = dfs;
    b->b_openFileForHddRec = true;
    // Takes the size already cut to the alignment, so it has to follow that assignment.
    b->inhibitWriteStillBufSize = b->streamBufferSize;
    return true;
}

UInt32 MRecFltMgr::GetRecFileInfo(RecFileInfo*) { return 0x1C000003; }

Mp4DscMRecFltMgr::Mp4DscMRecFltMgr(FeaMMgr* mmgr, const MemAreaInfo* table) : MRecFltMgr(mmgr, table, 0) {}

// Definition 8 (1080 interlaced lines) gets the full-width interlaced picture: the
// 1440 x 1920 it was once given is no movie size of the camera.
void Mp4DscMRecFltMgr::Setup(const MovieRecParam* param, void* encoder) {
    // The base Setup is not called; this one sets the same members itself, with its own write kind
    // and buffer rule.
    mp_param = param;
    mp_encoder = encoder;
    // Stands when there is no media manager, which makes the video type 3.
    UInt32 codec = 3;
    if (mp_mmgr != nullptr) mp_mmgr->GetCodecType(&codec);
    // Type 3 is also what SetEncParam tests to have the bridge rewrite the units; with codec 4
    // they pass as they are.
    m_videoType = codec == 4 ? 2 : 3;
    m_audioFreq = param != nullptr && param->audioType == 2 ? 24000 : 48000;
    // A missing parameter counts as definition 5, which has no case and so takes the default 1440
    // x 1080.
    UInt32 definition = param != nullptr ? param->definition : 5;
    // Set afresh on each call, since the cases below write these two only where they differ and a
    // value from an earlier recording would otherwise remain.
    m_visualType = 0;
    m_pictureType = 1;
    switch (definition) {
    case 3:
        m_visualType = 2;
        m_horizontal = 640;
        m_vertical = 480;
        break;
    case 4:
        m_horizontal = 1280;
        m_vertical = 720;
        break;
    case 6:
        m_horizontal = 1920;
        m_vertical = 1080;
        break;
    case 7:
        m_pictureType = 0;
        m_horizontal = 1440;
        m_vertical = 1080;
        break;
    case 8:
        m_pictureType = 0;
        m_horizontal = 1920;
        m_vertical = 1080;
        break;
    default:
        m_horizontal = 1440;
        m_vertical = 1080;
        break;
    }
    m_thumbnailKind = 0;
    UInt32 device = DeviceIndex(mp_mmgr != nullptr ? mp_mmgr->GetDeviceType() : 0);
    // Indexes 2 and 3 (device types 3 and 6) report a fixed 4 MiB whatever the table holds. This
    // is the reported figure alone: CreateFilters takes the writer's real ring from the table
    // entry.
    UInt32 buffer = (device == 2 || device == 3) ? kFltMgrCardStreamBuffer
                                                 : (mp_table != nullptr ? mp_table[kFltMgrStreamBufferEntry].size : 0);
    m_writeParam = {2, device, buffer, Alignment(mp_mmgr)};
}

// Fills the attribute from the recording parameter and what Setup derived, then passes it to the
// writer with a path relative to the medium. CreateFilters has to come before this for the writer
// to receive it.
void Mp4DscMRecFltMgr::SetWriteAttribute() {
    if (mp_param == nullptr) return;
    m_attribute = {};
    m_attribute.recMode = mp_param->recMode;
    m_attribute.tvSystem = mp_param->tvSystem;
    m_attribute.videoType = m_videoType;
    m_attribute.visualType = m_visualType;
    m_attribute.pictureType = m_pictureType;
    m_attribute.aspectRatio = mp_param->aspect;
    m_attribute.resolutionX = m_horizontal;
    m_attribute.resolutionY = m_vertical;
    m_attribute.audioType = mp_param->audioType;
    m_attribute.audioChannelCount = mp_param->audioChannels;
    m_attribute.audioSamplingFreq = m_audioFreq;
    std::memcpy(m_attribute.filePath, mp_param->accessPath, sizeof m_attribute.filePath);
    // The copy takes the full 32 bytes, so the last one is forced to zero in case the path fills
    // them all.
    m_attribute.filePath[sizeof m_attribute.filePath - 1] = '\0';
    // The length never counts the terminator: a given length of 31 stays 31, while 32 or 40
    // becomes 31.
    m_attribute.filePathSize = mp_param->accessPathLength < sizeof m_attribute.filePath
                                   ? mp_param->accessPathLength
                                   : static_cast<UInt32>(sizeof m_attribute.filePath - 1);
    std::memcpy(m_attribute.ltm, mp_param->recDate, sizeof m_attribute.ltm);
    if (mp_mp4Writer == nullptr) return;
    // The writer opens the file below the medium's root.
    m_writerPath[0] = '\0';
    // Without a manager, or when the conversion fails, the writer gets the path as given. The
    // 32-byte source fits the 256-byte buffer and is already terminated.
    if (mp_mmgr == nullptr ||
        mp_mmgr->MakeRelativePath(m_attribute.filePath, sizeof m_writerPath, m_writerPath) != 0) {
        std::memcpy(m_writerPath, m_attribute.filePath, sizeof m_attribute.filePath);
    }
    // The date bytes hold the offset at 0, the year at 2, then month to second at 4 to 8. The
    // 16-bit values are copied in the machine's byte order; GetRecFileInfo packs the same layout
    // in reverse.
    Mp4LocalTime ltm{};
    std::memcpy(&ltm.td, m_attribute.ltm, 2);
    std::memcpy(&ltm.Year, m_attribute.ltm + 2, 2);
    ltm.month = m_attribute.ltm[4];
    ltm.day = m_attribute.ltm[5];
    ltm.hour = m_attribute.ltm[6];
    ltm.min = m_attribute.ltm[7];
    ltm.sec = m_attribute.ltm[8];
    // Filled by position, so the order must follow the structure's declaration.
    Mp4MovieWriterFilter::WriteAttribute a{m_attribute.recMode, m_attribute.tvSystem, m_attribute.videoType,
                                           m_attribute.visualType, m_attribute.pictureType, m_attribute.aspectRatio,
                                           m_attribute.resolutionX, m_attribute.resolutionY, m_attribute.audioType,
                                           m_attribute.audioChannelCount, m_attribute.audioSamplingFreq,
                                           m_writerPath, nullptr, sizeof m_writerPath, &ltm};
    // SetEncParam stores its own result in the same member, so this one has to be read before that
    // call.
    m_lastResult = mp_mp4Writer->SetWriteAttribute(&a);
}

// Derives the encoder, bridge and multiplexer parameters from one set of values, so that all three
// agree on codec and TV system.
void Mp4DscMRecFltMgr::SetEncParam() {
    if (mp_param == nullptr) return;
    bool fast = mp_param->fastRecEnable != 0;
    m_encParam = {m_videoType,
                  m_horizontal,
                  m_vertical,
                  m_horizontal,
                  mp_param->aspect,
                  m_pictureType,
                  mp_param->tvSystem,
                  static_cast<UInt8>(fast ? 1 : 0),
                  static_cast<UInt8>(fast ? 1 : 0),
                  mp_param->audioType,
                  mp_param->audioChannels,
                  mp_param->recMode};
    m_muxParam = {mp_param->tvSystem, m_videoType, mp_param->recMode, m_audioFreq};
    if (mp_mp4Mux == nullptr) return;
    auto* encoder = static_cast<MovieEncoderIf*>(mp_encoder);
    MovieEncoderRunParam run{};
    run.videoCodec = m_encParam.videoType;
    run.hSize = m_encParam.resolutionX;
    run.vSize = m_encParam.resolutionY;
    run.displayHSize = m_encParam.displayHorizontalSize;
    // The shape as the encoder takes it too: a 1440 x 1080 recording shown 16:9 is 16:9 to it.
    run.aspectRatio = m_encParam.aspectRatio;
    run.aspectRatioInfo = m_encParam.aspectRatio;
    run.pictureType = m_encParam.pictureType;
    run.tvSystem = m_encParam.tvSystem;
    // 0 is normal recording, 1 fast recording with fastRecAudio zero, 2 fast recording with it
    // set.
    run.fastRecording = m_encParam.isFastRec != 0 ? (mp_param->fastRecAudio != 0 ? 2u : 1u) : 0u;
    run.audioCodec = m_encParam.audioCodec;
    run.audioChannels = m_encParam.audioChannelCount;
    run.pictureQuality = m_encParam.pictureQuality;
    if (encoder != nullptr) encoder->SetRunParam(run);
    // The ticks are 90 kHz: 90000 / 3003 is about 29.97 pictures a second, 90000 / 3600 is 25. The
    // bridge needs no null test, as CreateFilters and DeleteFilters make and remove it together
    // with the multiplexer.
    mp_bridge->Reset(run.tvSystem == 0 ? 3003 : 3600, m_videoType == 3);
    Mp4MultiplexFilter::MuxParam mux{m_muxParam.tvSystem, m_muxParam.codingType, m_muxParam.recMode,
                                     m_muxParam.audioSamplingFreq};
    m_lastResult = mp_mp4Mux->SetParam(&mux);
    if (mp_etc != nullptr) mp_etc->SetParam(encoder, nullptr, nullptr, mp_param->tvSystem, 0, false, 0, false);
}

// Three codes, 0x5900102E to 0x59001030 inclusive, are class 6; all others are class 8.
UInt32 Mp4DscMRecFltMgr::ClassifyError(UInt32 code) { return code >= 0x5900102E && code <= 0x59001030 ? 6 : 8; }

UInt32 Mp4DscMRecFltMgr::ConvertMuxError(UInt32 code) { return code == 0x61000014 ? 0x1C000035 : 0x1C00000F; }

// ---- the MP4 graph --------------------------------------------------------------------------

namespace {

// The writer's and multiplexer's record counts: a unit of a second holds 60 pictures and
// 94 audio frames at most; two write units of ten units each are in flight.
constexpr UInt32 kGraphVideoWriteInfo = 2250;
constexpr UInt32 kGraphAudioWriteInfo = 1800;
constexpr UInt32 kGraphOutBandParam = 96;
constexpr UInt32 kGraphWriteUnitInfo = 2;
// 2 MiB; two such units make 4 MiB, the smallest ring FillWriterBase accepts.
constexpr UInt32 kGraphWriteUnitMax = 0x200000;

}  // namespace

// The base destructor deletes none of the filters, so the graph has to be taken down here.
Mp4DscMRecFltMgr::~Mp4DscMRecFltMgr() { DeleteFilters(); }

void Mp4DscMRecFltMgr::DeleteFilters() {
    // Both threads end before either filter goes: the writer's thread tells the multiplexer of
    // the room it makes through its plugs.
    BaseThreadFilter::TerminateAll({mp_mp4Mux, mp_mp4Writer});
    // The filters go before the bridge, whose plugs the multiplexer is connected to, and before
    // the side information, monitor and calculator, which the writer was given pointers to.
    delete mp_mp4Mux;
    delete mp_mp4Writer;
    delete mp_bridge;
    mp_bridge = nullptr;
    delete mp_etc;
    delete mp_monitor;
    delete mp_remcap;
    // Cleared because CreateFilters takes a non-null writer as a finished graph, and because this
    // also runs after a failed build, with the destructor still to come.
    mp_mp4Mux = nullptr;
    mp_mp4Writer = nullptr;
    mp_etc = nullptr;
    mp_monitor = nullptr;
    mp_remcap = nullptr;
    // Base-class views of the two filters deleted above, so they are cleared and not deleted
    // again.
    mp_mux = nullptr;
    mp_writer = nullptr;
}

bool Mp4DscMRecFltMgr::CreateFilters() {
    // A second call keeps the existing graph, still linked to the encoder it was built with.
    if (mp_mp4Writer != nullptr) return true;
    auto* encoder = static_cast<MovieEncoderIf*>(mp_encoder);
    dfs_If* dfs = mp_mmgr != nullptr ? mp_mmgr->GetDfsClient() : nullptr;
    const MemAreaInfo* ring = mp_table != nullptr ? &mp_table[kFltMgrStreamBufferEntry] : nullptr;
    Mp4MovieWriterFilter::InitParam w{};
    // Everything that can be missing is tested before the first allocation, so this return has
    // nothing to undo.
    if (encoder == nullptr || dfs == nullptr || !FillWriterBase(ring, dfs, &w.baseMovieWriterInitParam)) return false;

    mp_monitor = new DriveMonitor();
    // The medium's MP4 calculator, which holds the threshold the recording's start set for
    // it (the movie box, thumbnail and index update at the highest rate the recording may
    // reach): a calculator of the recording's own held back nothing, and the card filled
    // before the recording stopped itself, its movie box never written. One of its own only
    // for a manager that keeps none (the media manager records another format).
    RemcapIfForWriter* remcap = nullptr;
    UInt32 recCodec = 0;
    const bool mp4Medium =
        mp_mmgr != nullptr && mp_mmgr->GetRecCodecType(&recCodec) == MMgrGlobal::ER_OK && (recCodec == 3 || recCodec == 4);
    if (mp4Medium) remcap = mp_mmgr->GetRemcapIfForWriter();
    // Also reached when the MP4 medium returns no calculator. Only the one made here is owned and
    // deleted; the medium's stays with its manager.
    if (remcap == nullptr) {
        mp_remcap = new DscMp4Remcap();
        remcap = mp_remcap->GetRemcapIfForWriterInstance();
    }
    mp_etc = new MovieRecEtc();
    // A reference into the writer's parameter, so the settings below reach the writer when it is
    // constructed from it.
    BaseMovieWriterFilter::BaseMovieWriterInitParam& b = w.baseMovieWriterInitParam;
    // A memory card keeps a write only once it is written and flushed (its directory entry
    // then holds the file's new length): every write unit of an MP4 recording is, so a cut
    // or a pulled card loses at most the unit being written. Flushed every fourth unit, a
    // recording at a low bit rate (a write unit of ten multiplex units) reached the card only
    // after some twenty seconds, and a cut before left an empty file.
    if (mp_mmgr != nullptr && mp_mmgr->GetDeviceType() == 3) b.intervalWriteAndFlush = 1;
    b.p_driveMonitor = mp_monitor;
    b.p_remcap = remcap;
    w.p_recEtc = mp_etc;
    w.updateRecTime = &UpdateRecTime;
    w.streamAddressListMaxCount = 2;
    w.videoWriteInfoMaxCount = kGraphVideoWriteInfo;
    w.audioWriteInfoMaxCount = kGraphAudioWriteInfo;
    w.outBandParamMaxCount = kGraphOutBandParam;
    w.writeUnitInfoMaxCount = kGraphWriteUnitInfo;
    w.writeUnitMaxSize = kGraphWriteUnitMax;
    mp_mp4Writer = new Mp4MovieWriterFilter(&w, kWriterTid);
    // The record counts and the unit size are the constants given to the writer above, so a change
    // to one of them applies to both ends of the link. The fields are filled by position.
    Mp4MultiplexFilter::InitParam m{nullptr, 0, 0, 0, 0, 0, kGraphVideoWriteInfo, kGraphAudioWriteInfo,
                                    kGraphOutBandParam, kGraphWriteUnitInfo, 240, 80, 64, 256, 96,
                                    kGraphWriteUnitMax};
    mp_mp4Mux = new Mp4MultiplexFilter(&m, kMuxTid);
    mp_bridge = new Mp4EncoderBridge();
    Mp4EncoderBridge* z = mp_bridge;
    Mp4MultiplexFilter* x = mp_mp4Mux;
    Mp4MovieWriterFilter* y = mp_mp4Writer;
    // The list is evaluated in order, so the bridge joins the encoder before the multiplexer joins
    // the bridge. A failed link does not stop the later ones; the results are looked at together
    // below.
    const UInt32 linked[] = {
        x->ConnectVideoWriteInfoOutputPlug(y->GetVideoWriteInfoInputPlug()),
        x->ConnectAudioWriteInfoOutputPlug(y->GetAudioWriteInfoInputPlug()),
        x->ConnectMovieStreamOutputPlug(y->GetMovieStreamInputPlug()),
        x->ConnectOutBandParamListOutputPlug(y->GetOutBandParamListInputPlug()),
        x->ConnectWriteUnitInfoOutputPlug(y->GetWriteUnitInfoInputPlug()),
        x->ConnectOutBandParamDataOutputPlug(y->GetOutBandParamDataInputPlug()),
        z->Connect(encoder),
        x->ConnectVideoEsInputPlug(z->GetVideoEsOutputPlug()),
        x->ConnectAudioEsInputPlug(z->GetAudioEsOutputPlug()),
        x->ConnectEncodeVideoInfoInputPlug(z->GetVideoInfoOutputPlug()),
        x->ConnectEncodeAudioInfoInputPlug(z->GetAudioInfoOutputPlug()),
    };
    for (UInt32 r : linked) {
        if (r != 0) {
            // One failed link removes the whole graph, so a caller never sees it half connected
            // and may try again.
            DeleteFilters();
            return false;
        }
    }
    // Published after the links have succeeded, so GetMux and GetWriter stay null for a graph that
    // failed.
    mp_mux = mp_mp4Mux;
    mp_writer = mp_mp4Writer;
    return true;
}

// Matches the writer's callback type, hence the untyped first argument. It is cast back to
// MovieRecEtc, so the pointer stored in p_recEtc must be exactly that type.
void Mp4DscMRecFltMgr::UpdateRecTime(void* recEtc, const Mp4RecTime* time) {
    if (recEtc == nullptr || time == nullptr) return;
    RecTime t{0, time->duration90k, 0};
    static_cast<MovieRecEtc*>(recEtc)->UpdateRecTime(0, t);
}

// Without a graph there is no bridge to tell, and the call does nothing.
void Mp4DscMRecFltMgr::EncoderStopped() {
    if (mp_bridge != nullptr) mp_bridge->EncoderStopped();
}

UInt32 Mp4DscMRecFltMgr::GetRecFileInfo(RecFileInfo* out) {
    if (mp_mp4Writer == nullptr) return MRecFltMgr::GetRecFileInfo(out);
    Mp4MovieWriterFilter::RecFileInfo info{};
    UInt32 r = mp_mp4Writer->GetRecFileInfo(&info);
    // On a writer error the output is left untouched. A null output still asks the writer and
    // returns its result.
    if (r != 0 || out == nullptr) return r;
    auto pack = [](const Mp4LocalTime& t, UInt8 bytes[10]) {
        std::memcpy(bytes, &t.td, 2);
        std::memcpy(bytes + 2, &t.Year, 2);
        // The tenth byte has no source field and is written as 0, so the caller's array is filled
        // completely.
        const UInt8 rest[6] = {t.month, t.day, t.hour, t.min, t.sec, 0};
        std::memcpy(bytes + 4, rest, sizeof rest);
    };
    pack(info.creationTime, out->creationTime);
    pack(info.modificationTime, out->modificationTime);
    out->durationTicks = info.trackDuration;
    return 0;
}
