// The index playback's filter graph: which filter is made for which medium, the owner ids
// of their callbacks, the plug connections, every command with its trace, and the records
// handed to the filters.
#include <cstring>

#include "mpr/codec/codec_drv.h"
#include "mpr/codec/movie_decoder_if.h"
#include "mpr/etc/movie_play_etc.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mpr/filter/demux/hdavc/hdavc_index_demultiplex_filter.h"
#include "mpr/filter/read/hdavc/hdavc_index_reader_filter.h"
#include "mpr/player/pi_make_filter.h"
#include "mpr/player/play_hs_index.h"
#include "mpr/player/play_hs_index_print.h"

using namespace play_hs_index;

namespace {

constexpr ThreadInfo::Tid kReaderTid = 39;
constexpr ThreadInfo::Tid kDemuxTid = 43;
constexpr ThreadInfo::Tid kEtcTid = 26;

void InfAddress(const char* text, const void* p) {
    Inf(text);
    MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(p)), PlayerMcmd::InfMsgFlag);
    MonLib::PutStr(")\r\n", PlayerMcmd::InfMsgFlag);
}

CodecAreaInfo AreaOf(const MemAreaInfo& area, UInt32 size) {
    CodecAreaInfo info{};
    info.topAddress = reinterpret_cast<uintptr_t>(area.logical);
    info.size = size;
    info.virtualPhysicalOffset = static_cast<Int64>(area.offset);
    return info;
}

UInt32 Send(BaseFilter* filter, UInt32 command, const char* trace) {
    Inf(trace);
    return filter == nullptr ? PlayHSIndex::ER_ILLEGAL : filter->Control(command);
}

}  // namespace

Int32 PlayHSIndex::FilterEvent(unsigned long id, unsigned long event, void* param, unsigned long size, bool sync,
                               void* context) {
    auto* self = static_cast<PlayHSIndex*>(context);
    if (self == nullptr || self->mp_filterCallback == nullptr) return 0;
    return static_cast<Int32>(self->mp_filterCallback(static_cast<UInt32>(id), static_cast<UInt32>(event), param,
                                                      static_cast<UInt32>(size), sync, self->mp_owner));
}

UInt32 PlayHSIndex::EtcEvent(UInt32 user, UInt32 event, void* data, UInt32 size, bool sync, void* owner) {
    auto* self = static_cast<PlayHSIndex*>(owner);
    if (self == nullptr || self->mp_filterCallback == nullptr) return 0;
    return self->mp_filterCallback(user, event, data, size, sync, self->mp_owner);
}

// ---- building -------------------------------------------------------------------------------

UInt32 PlayHSIndex::enterPbStandbyInInit() {
    m_cmdId = 1;
    if (!m_setMemoryFlag) {
        Err("!!! ERROR !!!   Not set memory information yet.\r\n");
        return ER_NO_MEMORY_INFO;
    }
    createMovieDecoder();
    const UInt32 r = mp_movieDecoder->SetCallback(static_cast<UInt32>(m_callbackIdBase) + kOwnerDecoder, &FilterEvent, this);
    if (r != 0) {
        Err("!!! ERROR !!! createFilter(): mp_movieDecoder->SetCallback: (0x");
        ErrHexValue(r);
    }
    mp_movieDecoder->SetEnterParameters(m_enterParam[0], m_enterParam[1], m_enterParam[2]);
    Inf("Player >>> MovieDecoder : CMD_ENTER\r\n");
    return mp_movieDecoder->Control(MovieDecoderIf::CMD_ENTER);
}

UInt32 PlayHSIndex::pbStandbyInIdle() {
    Inf("pbStandbyInIdle()\r\n");
    if (!m_setMemoryFlag) {
        Err("!!! ERROR !!!   Not set memory information yet.\r\n");
        return ER_NO_MEMORY_INFO;
    }
    createMoviePlayEtc();
    const UInt32 r = mp_moviePlayEtc->SetCallback(static_cast<UInt32>(m_callbackIdBase) + kOwnerEtc, &EtcEvent, this);
    if (r != 0) {
        Err("!!! ERROR !!! createFilter(): mp_moviePlayEtc->SetCallback: (0x");
        ErrHexValue(r);
    }
    createFilter();
    setCallbackToFilter();
    connectPlug();
    setParamToMoviePlayEtc();
    return 0;
}

UInt32 PlayHSIndex::createMoviePlayEtc() {
    if (mp_moviePlayEtc != nullptr) {
        Inf("MOVIE-PLAY-ETC has already existed\r\n");
        InfAddress(" : instance: mp_moviePlayEtc: (0x", mp_moviePlayEtc);
        return 0;
    }
    mp_moviePlayEtc = new MoviePlayEtc(kEtcTid);
    Inf("create [MOVIE-PLAY-ETC]\r\n");
    InfAddress("Play Etc instance: mp_moviePlayEtc: (0x", mp_moviePlayEtc);
    return 0;
}

UInt32 PlayHSIndex::createFilter() {
    Inf("createFilter()\r\n");
    Inf("GetPbAppType() : MMgr PbAppType [");
    MonLib::PutDec(m_pbAppType, PlayerMcmd::InfMsgFlag);
    MonLib::PutStr("]\r\n", PlayerMcmd::InfMsgFlag);
    if (m_pbAppType != 0) {
        Err("ERROR!! pbAppType : unknown type : ");
        ErrValue(m_pbAppType);
        return ER_ILLEGAL;
    }
    m_mediaType = MEDIA_HD_AVC;
    Inf("m_mediaType : ");
    MonLib::PutDec(m_mediaType, PlayerMcmd::InfMsgFlag);
    MonLib::PutStr("\r\n", PlayerMcmd::InfMsgFlag);
    createHdAvcIndexReaderFilter();
    createHdAvcIndexDemuxFilter();
    createHdAvcIndexPiMakeFilter();
    m_filterType = MEDIA_HD_AVC;
    createMovieDecoder();
    return 0;
}

// The reader reads the stream files through the medium's database (a medium handed over
// without one fails each content's read attribute).
UInt32 PlayHSIndex::createHdAvcIndexReaderFilter() {
    mp_database = static_cast<hdAvcIfo_If*>(GetHdAvcIfo());
    if (mp_movieReader != nullptr && m_mediaType == m_filterType) {
        Inf("HD-AVC-INDEX-READER has already existed\r\n");
        InfAddress(" : instance: mp_movieReader: (0x", mp_movieReader);
        return 0;
    }
    if (mp_movieReader != nullptr) {
        Inf("delete [DVD-INDEX-READER]\r\n");
        BaseThreadFilter::TerminateAll({mp_movieReader, mp_demux});
        delete mp_movieReader;
        mp_movieReader = nullptr;
        // The demultiplexer goes with it: its threads are ended and it reaches into the
        // reader's plugs.
        delete mp_demux;
        mp_demux = nullptr;
    }
    BaseMovieReaderFilter::BaseMovieReaderInitParam p{};
    p.p_dfs = static_cast<dfs_If*>(mp_dfs);
    p.p_driveMonitor = static_cast<DriveMonitor*>(mp_driveMonitor);
    p.execMode = 0;
    const HdAvcIndexReaderFilter::HdAvcReaderInitParam init{p, 0x500, 128, &mp_database};
    mp_movieReader = new HdAvcIndexReaderFilter(&init, kReaderTid);
    Inf("create [HD-AVC-INDEX-READER]\r\n");
    InfAddress("HD-AVC-INDEX-READER instance: mp_movieReader: (0x", mp_movieReader);
    return 0;
}

UInt32 PlayHSIndex::createHdAvcIndexDemuxFilter() {
    if (mp_demux != nullptr && m_mediaType == m_filterType) {
        Inf("HD-AVC-INDEX-DEMUX has already existed\r\n");
        InfAddress(" : instance: mp_demux: (0x", mp_demux);
        return 0;
    }
    if (mp_demux != nullptr) {
        Inf("delete [DVD-INDEX-DEMUX]\r\n");
        delete mp_demux;
        mp_demux = nullptr;
    }
    const MemAreaInfo& dma = m_area[kDmxDMALinkListArea];
    const MemAreaInfo& ts = m_area[kStreamBuffer];
    const MemAreaInfo& es = m_area[kVideoES];
    // The stream cache may hand one entry point's I picture over in several of its areas (a
    // picture larger than a cell): room for 64 of them, not one.
    const HdAvcIndexDemultiplexFilter::DmxInitParam init{dma.logical, dma.size, dma.offset, ts.offset,
                                                         es.offset,   24,       64,         2};
    mp_demux = new HdAvcIndexDemultiplexFilter(kDemuxTid, &init);
    Inf("create [HD-AVC-INDEX-DEMUX]\r\n");
    InfAddress("HD-AVC-INDEX-DEMUX instance: mp_demux: (0x", mp_demux);
    return 0;
}

UInt32 PlayHSIndex::createHdAvcIndexPiMakeFilter() {
    if (mp_piMake != nullptr) {
        Inf("HD-AVC-INDEX-PI-MAKE has already existed\r\n");
        InfAddress(" : instance: mp_piMake: (0x", mp_piMake);
        return 0;
    }
    mp_piMake = new PiMakeFilter(mp_moviePlayEtc, 24, 1);
    Inf("create [HD-AVC-INDEX-PI-MAKE]\r\n");
    InfAddress("HD-AVC-PI-MAKE instance: mp_piMake: (0x", mp_piMake);
    return 0;
}

UInt32 PlayHSIndex::createMovieDecoder() {
    if (mp_movieDecoder != nullptr) {
        Inf("MOVIE-DECODER has already existed\r\n");
        InfAddress("  : instance: mp_movieDecoder: (0x", mp_movieDecoder);
        return 0;
    }
    mp_movieDecoder = new MovieDecoderIf();
    Inf("create [MOVIE-DECODER]\r\n");
    InfAddress("Movie DECODER instance: mp_movieDecoder: (0x", mp_movieDecoder);
    MovieDecoderMemInfo memory{};
    memory.videoPi = AreaOf(m_area[kDecVideoPI], 24);
    memory.videoInfo = AreaOf(m_area[kDecVideoInfo], 24);
    memory.videoEs = AreaOf(m_area[kVideoES], m_area[kVideoES].size);
    memory.audioPi = AreaOf(m_area[kDecAudioPI], 128);
    memory.audioInfo = AreaOf(m_area[kDecAudioInfo], 128);
    memory.audioEs = AreaOf(m_area[kAudioES], m_area[kAudioES].size);
    memory.hostStatus = AreaOf(m_area[kMdecHostStatusArea], m_area[kMdecHostStatusArea].size);
    memory.decStatus = AreaOf(m_area[kMdecDecoderStatusArea], m_area[kMdecDecoderStatusArea].size);
    memory.videoCtrl = AreaOf(m_area[kDecVideoCtrlInfo], 24);
    Inf("Player -> MovieDecoder : InitMemory\r\n");
    mp_movieDecoder->InitMemory(memory);
    return 0;
}

UInt32 PlayHSIndex::setCallbackToFilter() {
    Inf("setCallbackToFilter()\r\n");
    const UInt32 base = static_cast<UInt32>(m_callbackIdBase);
    struct Row {
        BaseFilter* filter;
        UInt32 owner;
        const char* text;
    };
    const Row rows[] = {
        {mp_movieReader, kOwnerReader, "!!! ERROR !!! setCallbackToFilter(): mp_movieReader->SetCallback: (0x"},
        {mp_demux, kOwnerDemux, "!!! ERROR !!! setCallbackToFilter(): mp_demux->SetCallback: (0x"},
        {mp_movieDecoder, kOwnerDecoder, "!!! ERROR !!! setCallbackToFilter(): mp_movieDecoder->SetCallback: (0x"},
    };
    for (const Row& row : rows) {
        if (row.filter == nullptr) continue;
        const UInt32 r = row.filter->SetCallback(base + row.owner, &FilterEvent, this);
        if (r != 0) {
            Err(row.text);
            ErrHexValue(r);
        }
    }
    return 0;
}

UInt32 PlayHSIndex::connectPlug() {
    if (m_mediaType != MEDIA_HD_AVC) return ER_ILLEGAL;
    return connectHdAvcIndexPlug();
}

UInt32 PlayHSIndex::connectHdAvcIndexPlug() {
    Inf("connectHdAvcIndexPlug()\r\n");
    if (mp_movieReader == nullptr || mp_demux == nullptr || mp_piMake == nullptr || mp_movieDecoder == nullptr) {
        return ER_ILLEGAL;
    }
    mp_demux->ConnectHdAvcTsInputPlug(mp_movieReader->GetHdAvcTsOutputPlug());
    mp_demux->ConnectDMXInfoInputPlug(mp_movieReader->GetDMXInfoOutputPlug());
    mp_demux->ConnectVideoEsOutputPlug(mp_movieDecoder->GetVideoEsInputPlug());
    mp_demux->ConnectDecodeVideoInfoOutputPlug(mp_movieDecoder->GetVideoInfoInputPlug());
    mp_movieReader->ConnectPiReadDataOutputPlug(mp_piMake->GetPiReadDataInputPlug());
    mp_demux->ConnectPiDemuxDataOutputPlug(mp_piMake->GetPiDemuxDataInputPlug());
    mp_piMake->GetDecodeVideoPiOutputPlug()->Connect(mp_movieDecoder->GetVideoPiInputPlug());
    return 0;
}

UInt32 PlayHSIndex::setParamToMoviePlayEtc() {
    if (mp_moviePlayEtc == nullptr) return ER_ILLEGAL;
    mp_moviePlayEtc->SetParam(mp_movieDecoder, nullptr, nullptr, 24);
    return 0;
}

UInt32 PlayHSIndex::setPlayFormatType() {
    if (mp_moviePlayEtc == nullptr) return ER_ILLEGAL;
    if (m_mediaType == MEDIA_HD_AVC) mp_moviePlayEtc->SetPlayFormatType(1);
    else if (m_mediaType == MEDIA_DVD || m_mediaType == MEDIA_SD) mp_moviePlayEtc->SetPlayFormatType(0);
    else return ER_ILLEGAL;
    return 0;
}

void PlayHSIndex::deleteFilters() {
    // The codec's completions stop before the side information goes: the decoder hands each
    // one on to it on the completion thread.
    if (mp_movieDecoder != nullptr) CodecDrv::ClearMovieDecoderOwner();
    // The reader and demultiplexer threads end before either filter goes: each reaches into
    // the other's plugs and both into the maker's.
    BaseThreadFilter::TerminateAll({mp_movieReader, mp_demux});
    if (mp_moviePlayEtc != nullptr) {
        Inf("delete [MOVIE-PLAY-ETC]\r\n");
        delete mp_moviePlayEtc;
        mp_moviePlayEtc = nullptr;
    }
    if (mp_movieReader != nullptr) {
        Inf("delete [MOVIE-READER]\r\n");
        delete mp_movieReader;
        mp_movieReader = nullptr;
    }
    if (mp_piMake != nullptr) {
        Inf("delete [HD-AVC-MOVIE-PI-MAKE]\r\n");
        delete mp_piMake;
        mp_piMake = nullptr;
    }
    if (mp_demux != nullptr) {
        Inf("delete [DEMUX]\r\n");
        delete mp_demux;
        mp_demux = nullptr;
    }
    if (mp_movieDecoder != nullptr) {
        Inf("delete [MOVIE-DECODER-IF]\r\n");
        delete mp_movieDecoder;
        mp_movieDecoder = nullptr;
    }
}

// ---- the reader -----------------------------------------------------------------------------

UInt32 PlayHSIndex::SetReadAttribute(const ThumbInfo& e) {
    Inf("SetReadAttribute() 's Parameter Information\r\n");
    mp_database = static_cast<hdAvcIfo_If*>(GetHdAvcIfo());
    const MPR::EntryId& id = e.param.entryId;
    PrintEntryId(id.entryType, id.groupId, id.contentId);
    const HdAvcIndexEntryId entry{id.entryType, id.groupId, id.contentId};
    if (e.param.btimeOffset != 0) {
        Inf("  : startTimeOffset [");
        MonLib::PutDec(static_cast<UInt32>(e.param.timeOffset), PlayerMcmd::InfMsgFlag);
        MonLib::PutStr("]\r\n", PlayerMcmd::InfMsgFlag);
        const UInt64 offset = static_cast<UInt64>(e.param.timeOffset);
        return mp_movieReader->SetReadAttribute(entry, offset);
    }
    Inf("  : faceNo [");
    MonLib::PutDec(e.param.faceId, PlayerMcmd::InfMsgFlag);
    MonLib::PutStr("]\r\n", PlayerMcmd::InfMsgFlag);
    return mp_movieReader->SetReadAttribute(entry, e.param.faceId);
}

UInt32 PlayHSIndex::readyIndexReaderFilter(const ThumbInfo& e) {
    Inf("readyIndexReaderFilter()\r\n");
    if (m_mediaType != MEDIA_HD_AVC || mp_movieReader == nullptr) {
        Rule('#', true);
        Err("Error!!! readyMovieReaderFilter():Illegal bEntryId==true, m_mediaType==MEDIA_SD/MEDIA_UNKNOWN\r\n");
        Rule('#', true);
        return ER_ILLEGAL;
    }
    clearPiMakeFilter();
    Inf("readyHdAvcIndexReaderFilter()\r\n");
    SetReadAttribute(e);
    return Send(mp_movieReader, BaseMovieReaderFilter::CMD_READY, "Player >>> HdAvcIndexReader : CMD_READY\r\n");
}

UInt32 PlayHSIndex::pauseIndexReaderFilter() {
    Inf("pauseIndexReaderFilter()\r\n");
    if (m_mediaType != MEDIA_HD_AVC) return ER_ILLEGAL;
    Inf("pauseHdAvcIndexReaderFilter()\r\n");
    return Send(mp_movieReader, BaseMovieReaderFilter::CMD_PAUSE, "Player >>> HdAvcIndexReader : CMD_PAUSE\r\n");
}

UInt32 PlayHSIndex::pauseReleaseIndexReaderFilter(const ThumbInfo& e) {
    Inf("pauseReleaseIndexReaderFilter()\r\n");
    if (m_mediaType != MEDIA_HD_AVC || mp_movieReader == nullptr) {
        Rule('#', true);
        Err("Error!!! pauseReleaseIndexReaderFilter():Illegal bEntryId==true, m_mediaType==MEDIA_SD/MEDIA_UNKNOWN\r\n");
        Rule('#', true);
        return ER_ILLEGAL;
    }
    Inf("pauseReleaseHdAvcIndexReaderFilter()\r\n");
    SetReadAttribute(e);
    return Send(mp_movieReader, BaseMovieReaderFilter::CMD_PAUSE_RELEASE,
                "Player >>> HdAvcIndexReader : CMD_PAUSE_RELEASE\r\n");
}

UInt32 PlayHSIndex::runMovieReader() {
    return Send(mp_movieReader, BaseMovieReaderFilter::CMD_RUN, "Player >>> MovieReader : CMD_RUN\r\n");
}

UInt32 PlayHSIndex::stopMovieReaderFilter() {
    Inf("stopMovieReaderFilter()\r\n");
    return Send(mp_movieReader, BaseMovieReaderFilter::CMD_STOP, "Player >>> MovieReader : CMD_STOP\r\n");
}

UInt32 PlayHSIndex::cancelIndexReaderFilter() {
    Inf("cancelIndexReaderFilter()\r\n");
    if (m_mediaType != MEDIA_HD_AVC) return ER_ILLEGAL;
    Inf("cancelHdAvcIndexReaderFilter()\r\n");
    return Send(mp_movieReader, BaseMovieReaderFilter::CMD_CANCEL, "Player >>> HdAvcIndexReader : CMD_CANCEL\r\n");
}

UInt32 PlayHSIndex::GetFaceInfo(ThumbInfo* e) {
    if (m_mediaType != MEDIA_HD_AVC || mp_movieReader == nullptr) {
        Rule('#', true);
        Err("Error!!! GetFaceInfo():Illegal m_mediaType==MEDIA_UNKNOWN\r\n");
        Rule('#', true);
        return ER_ILLEGAL;
    }
    HdAvcIndexFaceInfo face{};
    const UInt32 r = mp_movieReader->GetFaceInfo(&face);
    Inf("pHdAvcReader->GetFaceInfo\r\n");
    const struct {
        const char* name;
        UInt32 value;
    } kLines[] = {{"    - y [", face.y},          {"    - x [", face.x},
                  {"    - height [", face.height}, {"    - width [", face.width},
                  {"resolutionH [", face.resolutionH}, {"resolutionV [", face.resolutionV}};
    Inf("caoInfo\r\n");
    Inf("  - fbasic_info\r\n");
    for (const auto& line : kLines) {
        Inf(line.name);
        MonLib::PutDec(line.value, PlayerMcmd::InfMsgFlag);
        MonLib::PutStr("]\r\n", PlayerMcmd::InfMsgFlag);
    }
    std::memcpy(e->faceInfo, &face, sizeof e->faceInfo);
    return ConvertErrorCode(r);
}

// The picture size of a content read: its chapter's video attributes in the database.
UInt32 PlayHSIndex::PictureSizeOf(ThumbInfo* e) {
    if (mp_database == nullptr) return ER_ILLEGAL;
    const MPR::EntryId& id = e->param.entryId;
    const pub_EntryId::EntryId entry{id.entryType, id.groupId, id.contentId};
    UInt16 width = 0, height = 0;
    const UInt32 r = mp_database->GetChapterVideoResolution(&entry, &width, &height);
    if (r != 0) {
        Err("mp_hdAvcIfo->GetChapterVideoResolution NG (ErrCode:0x");
        ErrHexValue(r);
        return ConvertErrorCode(r);
    }
    e->pictureWidth = width;
    e->pictureHeight = height;
    return 0;
}

// ---- the demultiplexer, the decoder, the play-index maker, the side information ------------

UInt32 PlayHSIndex::runDemuxFilter() {
    Inf("runDemuxFilter()\r\n");
    return Send(mp_demux, BaseDemultiplexFilter::CMD_DMX_RUN, "Player >>> Demux : CMD_DMX_RUN\r\n");
}

UInt32 PlayHSIndex::stopDemuxFilter() {
    Inf("stopDemuxFilter()\r\n");
    return Send(mp_demux, BaseDemultiplexFilter::CMD_DMX_STOP, "Player >>> Demux : CMD_DMX_STOP\r\n");
}

UInt32 PlayHSIndex::setRunParamForMovieDecoder() {
    Inf("setRunParamForMovieDecoder()\r\n");
    Inf("  RunParam : [ONLY_I]\r\n");
    Inf(" : speed[255/255]\r\n");
    Inf(" : startThreshold[1]\r\n");
    Inf(" : Direction[FORWARD]\r\n");
    if (mp_movieDecoder == nullptr) return ER_PLAY_FAILED;
    const MovieDecoderRunParam run{1, 0, 0, 255, 255, 1, 1};
    const UInt32 r = mp_movieDecoder->SetRunParam(run, 1);
    if (r != 0) {
        Err("mp_movieDecoder->SetRunParam NG (ErrCode:0x");
        ErrHexValue(r);
        return ER_PLAY_FAILED;
    }
    return 0;
}

UInt32 PlayHSIndex::runMovieDecoder() {
    Inf("runMovieDecoder()\r\n");
    return Send(mp_movieDecoder, MovieDecoderIf::CMD_RUN, "Player >>> MovieDecoder : CMD_RUN\r\n");
}

UInt32 PlayHSIndex::nextThumbnailMovieDecoder() {
    Inf("nextThumbnailMovieDecoder()\r\n");
    OnThumbnailDecodeRequest(m_thumbInfo[m_thumbInfoWtDecoder]);
    return Send(mp_movieDecoder, MovieDecoderIf::CMD_NEXT_THUMBNAIL, "Player >>> MovieDecoder : CMD_NEXT_THUMBNAIL\r\n");
}

UInt32 PlayHSIndex::stopMovieDecoder() {
    Inf("stopMovieDecoder()\r\n");
    return Send(mp_movieDecoder, MovieDecoderIf::CMD_STOP, "Player >>> MovieDecoder : CMD_STOP\r\n");
}

UInt32 PlayHSIndex::clearPiMakeFilter() {
    Inf("clearPiMakeFilter()\r\n");
    if (m_mediaType != MEDIA_HD_AVC) return 0;
    if (mp_piMake == nullptr) return ER_SEQUENCE;
    Inf("Player >>> PiMake : ClearInfoTable\r\n");
    return mp_piMake->ClearInfoTable();
}

UInt32 PlayHSIndex::flushMoviePlayEtc() {
    Inf("flushMoviePlayEtc()\r\n");
    Inf("Player >>> MoviePlayEtc : EVENT_FACTOR_FLUSH\r\n");
    if (mp_moviePlayEtc != nullptr) mp_moviePlayEtc->PostEvent(MoviePlayEtc::EVENT_FACTOR_FLUSH);
    return 0;
}

// ---- the dumps ------------------------------------------------------------------------------

void PlayHSIndex::PrintIndexFilterInfo() {
    MonLib::PutStr(kHead);
    MonLib::PutStr("# Player Filter Information\r\n");
    const struct {
        const char* text;
        const void* p;
    } rows[] = {{"  Movie Reader     : Instance[0x", mp_movieReader}, {"  Demux            : Instance[0x", mp_demux},
                {"  Movie Decoder    : Instance[0x", mp_movieDecoder}, {"  Movie Play ETC   : Instance[0x", mp_moviePlayEtc},
                {"  1st DCF          : Instance[0x", mp_dcf},         {"  1st DFS          : Instance[0x", mp_dfs},
                {"  1st DriveMonitor : Instance[0x", mp_driveMonitor}};
    for (const auto& row : rows) {
        MonLib::PutStr(row.text);
        MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(row.p)));
        MonLib::PutStr("]\r\n");
    }
}

void PlayHSIndex::PrintThumbnailInfo() {
    MonLib::PutStr(kHead);
    MonLib::PutStr("# Player Movie Thumbnail Information\r\n  Read Pointer  [");
    MonLib::PutDec(m_thumbInfoRd);
    MonLib::PutStr("]\r\n  Write Pointer (Reader) [");
    MonLib::PutDec(static_cast<UInt32>(m_thumbInfoWtReader));
    MonLib::PutStr("]\r\n  Write Pointer (Demux)  [");
    MonLib::PutDec(static_cast<UInt32>(m_thumbInfoWtDemux));
    MonLib::PutStr("]\r\n  Write Pointer (Decoder)[");
    MonLib::PutDec(static_cast<UInt32>(m_thumbInfoWtDecoder));
    MonLib::PutStr("]\r\n  Write Pointer (Etc)[");
    MonLib::PutDec(static_cast<UInt32>(m_thumbInfoWtEtc));
    MonLib::PutStr("]\r\n");
    MonLib::PutStr("index | status  bRegionId reginId pBufArea width height btimeOffset  timeOffset  faceId  "
                   "faceExtRateX  faceExtRateY  errStat  \r\n");
    static const char* const kStatus[] = {"FREE", "BUSY", "WAIT"};
    for (UInt32 i = 0; i < kThumbEntries; ++i) {
        const ThumbInfo& e = m_thumbInfo[i];
        MonLib::PutDec(i);
        MonLib::PutStr(" | ");
        MonLib::PutStr(e.status < 3 ? kStatus[e.status] : "----");
        const UInt32 values[] = {e.param.bRegionId, e.param.regionId};
        for (UInt32 v : values) {
            MonLib::PutStr(" ");
            MonLib::PutDec(v);
        }
        MonLib::PutStr(" 0x");
        MonLib::PutHex(8, e.param.areaInfo.pPixelBufferArea);
        const UInt32 more[] = {e.param.areaInfo.width, e.param.areaInfo.height, e.param.btimeOffset,
                               static_cast<UInt32>(e.param.timeOffset), e.param.faceId, e.param.faceExtRateX,
                               e.param.faceExtRateY};
        for (UInt32 v : more) {
            MonLib::PutStr(" ");
            MonLib::PutDec(v);
        }
        MonLib::PutStr(" 0x");
        MonLib::PutHex(8, e.errStat);
        MonLib::PutCrLf();
    }
}

void PlayHSIndex::PrintIndexStateInfo() {
    static const char* const kMedia[] = {"UNKNOWN", "DVD", "HD-AVC", "SD"};
    MonLib::PutStr(kHead);
    MonLib::PutStr("# PlayHSIndex State Information\r\n  : state[");
    MonLib::PutDec(m_state);
    MonLib::PutStr(".");
    MonLib::PutStr(GetStateName(m_state));
    MonLib::PutStr("]\r\n  : sub-state[");
    MonLib::PutDec(m_stateSub);
    MonLib::PutStr("]\r\n[WaitRun]\r\n");
    const StatusSubWaitRun& w = m_statusSubWaitRun;
    const struct {
        const char* name;
        UInt32 value;
    } waitRun[] = {{"  bCompleteReaderRun          : ", w.bCompleteReaderRun},
                   {"  readerRunErrCode            : ", w.readerRunErrCode},
                   {"  bCompleteDecoderRun         : ", w.bCompleteDecoderRun},
                   {"  decoderRunErrCode           : ", w.decoderRunErrCode},
                   {"  bReadEndEvtReceiveFlag      : ", w.bReadEndEvtReceiveFlag},
                   {"  readEndEvtErrCode           : ", w.readEndEvtErrCode},
                   {"  bReadErrorEvtReceiveFlag    : ", w.bReadErrorEvtReceiveFlag},
                   {"  readErrorEvtErrCode         : ", w.readErrorEvtErrCode},
                   {"  bDecoderErrorEvtReceiveFlag : ", w.bDecoderErrorEvtReceiveFlag},
                   {"  decoderErrorEvtErrCode      : ", w.decoderErrorEvtErrCode}};
    for (const auto& row : waitRun) {
        MonLib::PutStr(row.name);
        MonLib::PutHex(8, row.value);
        MonLib::PutCrLf();
    }
    MonLib::PutStr("[Running]\r\n");
    const struct {
        const char* name;
        Int32 value;
    } running[] = {{"  m_statusReadCtrl             : ", static_cast<Int32>(m_statusReadCtrl)},
                   {"  mb_execForceStopForReadCtrl  : ", mb_execForceStopForReadCtrl},
                   {"  m_statusDemuxCtrl            : ", static_cast<Int32>(m_statusDemuxCtrl)},
                   {"  mb_execForceStopForDemuxCtrl : ", mb_execForceStopForDemuxCtrl},
                   {"  indexReadEndCount            : ", indexReadEndCount},
                   {"  indexReadAllEndFlag          : ", indexReadAllEndFlag},
                   {"  m_statusDecodeCtrl           : ", static_cast<Int32>(m_statusDecodeCtrl)},
                   {"  mb_execForceStopForDecodeCtrl: ", mb_execForceStopForDecodeCtrl},
                   {"  indexDemuxEndCount           : ", indexDemuxEndCount},
                   {"  indexDemuxAllEndFlag         : ", indexDemuxAllEndFlag},
                   {"  m_indexDecoderWaitPICount    : ", m_indexDecoderWaitPICount},
                   {"  m_indexNextThumbAllEndFlag   : ", m_indexNextThumbAllEndFlag},
                   {"  m_indexEtcBusyFlag           : ", m_indexEtcBusyFlag},
                   {"  mb_execForceStopForEtcCtrl   : ", mb_execForceStopForEtcCtrl},
                   {"  m_indexDecodeEndCount        : ", m_indexDecodeEndCount},
                   {"  m_indexDecodeAllEndFlag      : ", m_indexDecodeAllEndFlag},
                   {"  m_indexEtcAllEndFlag         : ", m_indexEtcAllEndFlag}};
    for (const auto& row : running) {
        MonLib::PutStr(row.name);
        MonLib::PutDec(static_cast<UInt32>(row.value));
        MonLib::PutCrLf();
    }
    MonLib::PutStr("  : media[");
    MonLib::PutStr(m_mediaType < 4 ? kMedia[m_mediaType] : "UNKNOWN");
    MonLib::PutStr("]\r\n  : Filter Type[");
    MonLib::PutStr(m_filterType < 4 ? kMedia[m_filterType] : "UNKNOWN");
    MonLib::PutStr("]\r\n");
    PrintThumbnailInfo();
    PrintIndexFilterInfo();
    PrintMemoryInfo();
}
