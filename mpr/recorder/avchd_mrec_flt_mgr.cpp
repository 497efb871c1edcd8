#include "mpr/recorder/avchd_mrec_flt_mgr.h"

#include <cstring>

#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/core/feature/fea_media_acsr.h"
#include "mpr/core/remcap/hdd_dcf_remcap.h"
#include "mpr/etc/movie_rec_etc.h"
#include "mpr/filter/mux/hdavc/mdv_if.h"
#include "mpr/recorder/avi_thm_info.h"

namespace {

// The recorder's memory-table entries the graph uses.
constexpr UInt32 kEntryVideoEs = 0, kEntryAudioEs = 1, kEntryLinkList = 5, kEntryStream = 10;
// The multiplexer's list counts: information records, stream pieces, output pieces.
constexpr UInt32 kMuxInfoList = 60, kMuxTsList = 2, kMuxEsList = 60;
constexpr UInt32 kWriteStartUnits = 120;
constexpr UInt32 kEpuNumInRuv = 128;
constexpr UInt32 kAriEntries = 240;
constexpr UInt32 kVideoTypeAvc = 4;
constexpr UInt32 kPictureProgressive = 1;  // picture type: 0 interlaced (fields), 1 progressive

}  // namespace

// ---- the encoder's side -------------------------------------------------------------------------

HdAvcEncoderBridge::HdAvcEncoderBridge()
    : m_videoInfoOut(&GetVideoInfo, &ReleaseVideoInfo, this), m_audioInfoOut(&GetAudioInfo, &ReleaseAudioInfo, this),
      m_videoEsOut(&GetVideoEs, &ReleaseVideoEs, this), m_audioEsOut(&GetAudioEs, &ReleaseAudioEs, this),
      m_videoEnd{}, m_audioEnd{} {
    m_videoEnd.infoType = HdAvcMultiplexFilter::kInfoEnd;
    m_audioEnd.infoType = HdAvcMultiplexFilter::kInfoEnd;
}

UInt32 HdAvcEncoderBridge::Connect(MovieEncoderIf* encoder) {
    if (encoder == nullptr) return MovieEncoderIf::ER_MOVIE_ENCODE_FAILED;
    const UInt32 r[] = {m_videoInfoIn.Connect(encoder->GetVideoInfoOutputPlug()),
                        m_videoEsIn.Connect(encoder->GetVideoEsOutputPlug()),
                        m_audioInfoIn.Connect(encoder->GetAudioInfoOutputPlug()),
                        m_audioEsIn.Connect(encoder->GetAudioEsOutputPlug())};
    for (UInt32 code : r) {
        if (code != 0) return code;
    }
    return 0;
}

void HdAvcEncoderBridge::AppendEnd(BaseList* list, void* end, UInt32 size) const {
    // The encoder fills the list as far as it has room: with room left, every pending
    // record is in it.
    if (mb_stopped && list->GetNum() < list->GetMaxNum()) list->Add(end, size);
}

UInt32 HdAvcEncoderBridge::GetVideoInfo(BaseList* list, void* owner) {
    auto* self = static_cast<HdAvcEncoderBridge*>(owner);
    const bool stopped = self->mb_stopped;  // read first: a record written before the stop is listed
    UInt32 rc = self->m_videoInfoIn.GetReadPointer(list);
    if (rc == 0 && stopped) self->AppendEnd(list, &self->m_videoEnd, sizeof self->m_videoEnd);
    return rc;
}

UInt32 HdAvcEncoderBridge::GetAudioInfo(BaseList* list, void* owner) {
    auto* self = static_cast<HdAvcEncoderBridge*>(owner);
    const bool stopped = self->mb_stopped;
    UInt32 rc = self->m_audioInfoIn.GetReadPointer(list);
    if (rc == 0 && stopped) self->AppendEnd(list, &self->m_audioEnd, sizeof self->m_audioEnd);
    return rc;
}

// A count past the encoder's records (the end record) is cut to them by the encoder.
UInt32 HdAvcEncoderBridge::ReleaseVideoInfo(unsigned long n, void* owner) {
    return static_cast<HdAvcEncoderBridge*>(owner)->m_videoInfoIn.SetReadSize(n);
}
UInt32 HdAvcEncoderBridge::ReleaseAudioInfo(unsigned long n, void* owner) {
    return static_cast<HdAvcEncoderBridge*>(owner)->m_audioInfoIn.SetReadSize(n);
}
UInt32 HdAvcEncoderBridge::GetVideoEs(BaseList* list, void* owner) {
    return static_cast<HdAvcEncoderBridge*>(owner)->m_videoEsIn.GetReadPointer(list);
}
UInt32 HdAvcEncoderBridge::ReleaseVideoEs(unsigned long n, void* owner) {
    return static_cast<HdAvcEncoderBridge*>(owner)->m_videoEsIn.SetReadSize(n);
}
UInt32 HdAvcEncoderBridge::GetAudioEs(BaseList* list, void* owner) {
    return static_cast<HdAvcEncoderBridge*>(owner)->m_audioEsIn.GetReadPointer(list);
}
UInt32 HdAvcEncoderBridge::ReleaseAudioEs(unsigned long n, void* owner) {
    return static_cast<HdAvcEncoderBridge*>(owner)->m_audioEsIn.SetReadSize(n);
}

// ---- the manager ---------------------------------------------------------------------------------

AvchdMRecFltMgr::AvchdMRecFltMgr(FeaMMgr* mmgr, const MemAreaInfo* table, AviThmInfo* ring, UInt32 tuning)
    : MRecFltMgr(mmgr, table, 0), mb_dvd(mmgr != nullptr && mmgr->GetDeviceType() == 1), mp_ring(ring),
      m_tuning(tuning) {}

void AvchdMRecFltMgr::RecordMdv(MdvIf* mdv, bool photoMovie, UInt32 pictureQuality, UInt8* hostStatus,
                                UInt32 hostSize, bool gpsValid) {
    constexpr UInt32 kRec = 8, kGps = 236, kProduct = 488, kSupplement = 600;
    static_assert(kRec + sizeof(MdvRecParam) <= kGps && kGps + sizeof(MdvGpsParam) <= kProduct &&
                  kProduct + sizeof(MdvProductInfo) <= kSupplement);
    if (mdv == nullptr || hostStatus == nullptr || hostSize < kSupplement + sizeof(MdvGpsSupplement)) return;
    mdv->SetRecParam(photoMovie, pictureQuality, reinterpret_cast<MdvRecParam*>(hostStatus + kRec),
                     reinterpret_cast<MdvGpsParam*>(hostStatus + kGps),
                     reinterpret_cast<MdvProductInfo*>(hostStatus + kProduct),
                     reinterpret_cast<MdvGpsSupplement*>(hostStatus + kSupplement));
    mdv->SetGPSData(gpsValid, nullptr, false);
}

AvchdMRecFltMgr::~AvchdMRecFltMgr() { DeleteFilters(); }

// The writer first: it lets go of the multiplexer's plugs as it goes. Both threads end before
// either filter is deleted.
void AvchdMRecFltMgr::DeleteFilters() {
    BaseThreadFilter::TerminateAll({mp_hdWriter, mp_hdMux});
    delete mp_hdWriter;
    delete mp_hdMux;
    delete mp_etc;
    delete mp_bridge;
    delete mp_monitor;
    delete mp_remcap;
    mp_hdWriter = nullptr;
    mp_hdMux = nullptr;
    mp_etc = nullptr;
    mp_bridge = nullptr;
    mp_monitor = nullptr;
    mp_remcap = nullptr;
    mp_mux = nullptr;
    mp_writer = nullptr;
}

bool AvchdMRecFltMgr::CreateFilters() {
    if (mp_hdWriter != nullptr) return true;
    auto* encoder = static_cast<MovieEncoderIf*>(mp_encoder);
    dfs_If* dfs = mp_mmgr != nullptr ? mp_mmgr->GetDfsClient() : nullptr;
    hdAvcIfo_If** database = mp_mmgr != nullptr ? mp_mmgr->GetHdAvcIfoRef() : nullptr;
    const MemAreaInfo* ring = mp_table != nullptr ? &mp_table[kEntryStream] : nullptr;
    const MemAreaInfo* links = mp_table != nullptr ? &mp_table[kEntryLinkList] : nullptr;
    BaseMovieWriterFilter::BaseMovieWriterInitParam base{};
    if (encoder == nullptr || dfs == nullptr || database == nullptr || links == nullptr || links->logical == nullptr ||
        !FillWriterBase(ring, dfs, &base))
        return false;

    mp_monitor = new DriveMonitor();
    // The medium's calculator when the media manager has one; else one of this recording's
    // own for the AVCHD application format (its seconds per mode are what the recorder
    // checks; the MP4 calculator has no seconds and would stop the recording at once).
    RemcapIfForWriter* remcap = mp_mmgr->GetRemcapIfForWriter();
    if (remcap == nullptr) {
        mp_remcap = new HddDcfRemcap();
        mp_remcap->SetAppFormat(HddDcfRemcapLib::APP_HD_AVC);
        remcap = mp_remcap->GetRemcapIfForWriterInstance();
    }
    mp_etc = new MovieRecEtc();
    MultiplexInitParam m{};
    m.linkListAreaAdr = links->logical;
    m.linkListAreaSize = links->size;
    m.linkListAreaAdrOffset = links->offset;
    m.memOffsetTs = ring->offset;
    m.memOffsetVideoEs = mp_table[kEntryVideoEs].offset;
    m.memOffsetAudioEs = mp_table[kEntryAudioEs].offset;
    m.videoInfoListNum = kMuxInfoList;
    m.audioInfoListNum = kMuxInfoList;
    m.tsListNum = kMuxTsList;
    m.videoEsListNum = kMuxEsList;
    m.audioEsListNum = kMuxEsList;
    mp_hdMux = new HdAvcMultiplexFilter(kMuxTid, &m);

    ari* additional = mp_mmgr->GetAri();
    HdAvcWriterFilter::HdAvcWriterInitParam w{};
    w.base = base;
    w.base.p_driveMonitor = mp_monitor;
    w.base.p_remcap = remcap;
    // A memory card takes every recording unit as it is reserved: held back until 4 MiB or
    // 120 units, a recording at a low bit rate would reach the card only after a minute, and
    // a cut or a pulled card would lose all of it. Written unit by unit (and flushed after
    // each write), a cut loses at most the unit being written.
    const bool memoryCard = mp_mmgr->GetDeviceType() == 3;
    w.base.writeStartSize = memoryCard ? 0 : mb_dvd ? kWriteStartDvd : kWriteStartOther;
    w.base.writeStartWriteNum = memoryCard ? 0 : kWriteStartUnits;
    w.p_recEtc = mp_etc;
    w.p_ari = additional;
    w.epuNumInRuv = kEpuNumInRuv;
    w.b_dbFlushFlag = memoryCard;
    w.database = database;
    mp_hdWriter = new HdAvcWriterFilter(&w, kWriterTid);

    const UInt32 syncThumbnail = m_thumbnailKind > 1 ? 0 : 1 - m_thumbnailKind;
    mp_etc->SetParam(encoder, additional, mp_mmgr->GetMdv(), mp_param != nullptr ? mp_param->tvSystem : 0, kAriEntries,
                     false, syncThumbnail, mp_param != nullptr && mp_param->gpsRecord != 0);

    mp_bridge = new HdAvcEncoderBridge();
    HdAvcMultiplexFilter* x = mp_hdMux;
    HdAvcWriterFilter* y = mp_hdWriter;
    const UInt32 linked[] = {
        mp_bridge->Connect(encoder),
        x->ConnectVideoEsInputPlug(mp_bridge->GetVideoEsOutputPlug()),
        x->ConnectAudioEsInputPlug(mp_bridge->GetAudioEsOutputPlug()),
        x->ConnectEncodeVideoInfoInputPlug(mp_bridge->GetVideoInfoOutputPlug()),
        x->ConnectEncodeAudioInfoInputPlug(mp_bridge->GetAudioInfoOutputPlug()),
        x->ConnectHdAvcTsOutputPlug(y->GetHdAvcTsInputPlug()),
        x->ConnectRuvInfoOutputPlug(y->GetRuvInfoInputPlug()),
        x->ConnectEpInfoOutputPlug(y->GetEpInfoInputPlug()),
    };
    for (UInt32 r : linked) {
        if (r != 0) {
            DeleteFilters();
            return false;
        }
    }
    mp_mux = mp_hdMux;
    mp_writer = mp_hdWriter;
    return true;
}

// The writer's audio channel count is given for 2 and 6 channels; a one-channel recording
// is told as one channel (the database records what it is told). The pictures are told as
// the codec codes them, whole frames (progressive): the database, the transport stream's
// tables and the encoder all take this one value.
void AvchdMRecFltMgr::SetWriteAttribute() {
    if (mp_param == nullptr) return;
    m_attribute = {};
    m_attribute.recMode = mp_param->recMode;
    m_attribute.pictureType = kPictureProgressive;
    m_attribute.videoType = kVideoTypeAvc;
    m_attribute.audioType = mp_param->audioType;
    const UInt32 channels = mp_param->audioChannels;
    if (channels == 2 || channels == 6 || channels == 1) m_attribute.audioChannelNum = channels;
    m_attribute.aspectRatio = mp_param->aspect;
    m_attribute.pgType = mp_param->subTitleData;
    m_attribute.b_xvYccEnable = mp_param->xvYccWriterEnable;
    m_attribute.p_aviThumbnail = mp_ring != nullptr ? mp_ring->NextWriteSlot() : nullptr;
    if (mp_hdWriter != nullptr) m_lastResult = mp_hdWriter->SetWriteAttribute(&m_attribute);
}

void AvchdMRecFltMgr::SetEncParam() {
    if (mp_param == nullptr || mp_hdWriter == nullptr) return;
    HdAvcWriterFilter::RecParam w{};
    m_lastResult = mp_hdWriter->GetRecParam(&w);
    if (m_lastResult != 0) return;
    SetEncParam(w);
}

void AvchdMRecFltMgr::SetEncParam(const HdAvcWriterFilter::RecParam& w) {
    if (mp_param == nullptr) return;
    const MovieRecParam& p = *mp_param;
    const bool faces = p.faceIndexEnable != 0;
    auto area = [](const MemAreaInfo& a) {
        return CodecAreaInfo{reinterpret_cast<uintptr_t>(a.logical), a.size, a.offset};
    };
    m_run = {};
    m_run.videoCodec = kVideoTypeAvc;
    m_run.hSize = w.resolutionH;
    m_run.vSize = w.resolutionV;
    m_run.displayHSize = w.resolutionH2;
    m_run.aspectRatio = p.aspect;
    m_run.aspectRatioInfo = w.aspectRatio;
    m_run.pictureType = kPictureProgressive;
    m_run.tvSystem = p.tvSystem;
    m_run.sequenceEndCode = w.b_existEndOfSequence;
    m_run.line21 = w.b_isLine21Rec;
    m_run.avcQualitySet = w.b_isHighProfile;
    if (faces) {
        m_run.faceStatus = area(p.faceStatusArea);
        m_run.faceData = area(p.faceDataArea);
    }
    m_run.photoMovie = 0;
    m_run.fastRecording = p.fastRecEnable == 0 ? 0 : (p.fastRecAudio != 0 ? 2 : 1);
    m_run.audioCodec = p.audioType;
    m_run.audioChannels = p.audioChannels;
    m_run.pictureQuality = p.recMode;
    m_run.syncStill = mp_ring != nullptr ? 1 : 0;
    m_run.seamless = w.b_isSeamlessRec;
    m_run.videoStartPts = w.videoStartPts31_0;
    m_run.audioStartPts = w.audioStartPts31_0;
    m_run.vbvBuffer = w.videoInputBufferValue;
    m_run.gpsDataValid = p.gpsRecord;
    m_run.mdv = mp_mmgr != nullptr ? mp_mmgr->GetMdv() : nullptr;
    SetMdvInfo();
    auto* encoder = static_cast<MovieEncoderIf*>(mp_encoder);
    if (encoder != nullptr) encoder->SetRunParam(m_run);

    m_face = {};
    m_face.faceRec = p.faceIndexEnable;
    m_face.maxFaceNumApp = p.faceThumbTotalApp;
    m_face.maxFaceNumAvcon = p.faceThumbTotalCompanion;
    m_face.maxFaceNum1Frame = p.faceThumbPerFrame;
    m_face.faceStatus = area(p.faceStatusArea);
    m_face.faceData = area(p.faceDataArea);
    if (encoder != nullptr) encoder->SetFaceParam(m_face);
    // The encoder hands out face records only while it detects faces: a recording without
    // them leaves the writer's face plug open, and the writer registers an empty record.
    if (mp_hdWriter != nullptr) {
        const bool facePlug = mp_hdWriter->GetFaceInfoInputPlug()->IsConnected();
        if (encoder != nullptr && faces && !facePlug)
            mp_hdWriter->ConnectFaceInfoInputPlug(encoder->GetFaceInfoOutputPlug());
        if (!faces && facePlug) mp_hdWriter->DisconnectFaceInfoInputPlug();
    }

    MultiplexMuxParam& x = m_muxParam;
    x = {};
    x.tvSystem = p.tvSystem;
    x.audioCodec = p.audioType;
    x.pictureType = kPictureProgressive;
    x.videoType = kVideoTypeAvc;
    x.audioChannelNum = p.audioChannels;
    x.aspectRatio = p.aspect;
    x.pmtPid = w.pmtPid;
    x.videoPid = w.videoPid;
    x.audioPid = w.audioPid;
    x.pgPid = w.pgPid;
    x.b_isExistPGStream = w.b_existPgStream;
    x.audioAlignmentTiming = w.audioAlignmentTiming;
    x.streamAlignmentTiming = w.streamAlignmentTiming;
    x.alignmentByteNum = kAlignmentBytes;
    x.divideSize = m_tuning;
    x.divideAlignmentSize = m_tuning != 0 ? kAlignmentBytes : 0;
    x.ruvLimitSize = 1;
    x.ruvLimitEpuNum = 1;
    x.maxGraphicsPacketCnt = w.maxGraphicsPacketCnt;
    x.b_enableTimeStampInfo = w.b_enableTimeStampInfo;
    x.b_isSeamlessRec = w.b_isSeamlessRec;
    x.videoInputBufferValue = w.videoInputBufferValue;
    x.audioInputBufferValue = w.audioInputBufferValue;
    x.videoStartPts31_0 = w.videoStartPts31_0;
    x.videoStartDts31_0 = w.videoStartDts31_0;
    x.audioStartPts31_0 = w.audioStartPts31_0;
    x.startScrBase31_0 = w.startScrBase31_0;
    x.startScrExtension = w.startScrExtension;
    if (mp_bridge != nullptr) mp_bridge->Reset();
    m_lastResult = mp_hdMux != nullptr ? mp_hdMux->SetParam(&x) : 0;
}

void AvchdMRecFltMgr::SetMdvInfo() {
    MdvIf* mdv = mp_mmgr != nullptr ? mp_mmgr->GetMdv() : nullptr;
    if (mdv == nullptr || mp_param == nullptr) return;
    mdv->SetMnfi(mp_param->mnfiData);
    mdv->SetColorData(mp_param->xvYccEnable != 0, mp_param->xvYccData);
}

UInt32 AvchdMRecFltMgr::ClassifyError(UInt32 code) {
    if (code == 0x5A000004) return 2;
    if ((code >= 0x5A000101 && code <= 0x5A000103) || code == 0x5A000111) return 6;
    return 8;
}

void AvchdMRecFltMgr::EncoderStopped() {
    if (mp_bridge != nullptr) mp_bridge->EncoderStopped();
}
