#include "mpr/recorder/mrec_flt_mgr.h"

#include <cstring>

#include "mpr/core/feature/fea_media_acsr.h"

namespace {

constexpr UInt32 kFltMgrStreamBufferEntry = 10;
constexpr UInt32 kFltMgrCardStreamBuffer = 0x400000;
constexpr UInt32 kFltMgrDefaultAlignment = 0x100000;

}  // namespace

MRecFltMgr* MRecFltMgr::Create(FeaMMgr* mmgr, const MemAreaInfo* table) {
    if (mmgr == nullptr) return nullptr;
    UInt32 codec = 0xFF;
    if (mmgr->GetCodecType(&codec) != 0) return nullptr;
    if (codec == 3 || codec == 4) return new Mp4DscMRecFltMgr(mmgr, table);
    return nullptr;
}

MRecFltMgr::MRecFltMgr(FeaMMgr* mmgr, const MemAreaInfo* table, UInt32 thumbnailKind)
    : m_thumbnailKind(thumbnailKind), mp_mmgr(mmgr), mp_table(table) {}

MRecFltMgr::~MRecFltMgr() = default;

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
    if (!valid || kib == 0 || kib > 0xFFFFFFFFu / 1024) return kFltMgrDefaultAlignment;
    return kib * 1024;
}

void MRecFltMgr::Setup(const MovieRecParam* param, void* encoder) {
    mp_param = param;
    mp_encoder = encoder;
    UInt32 device = DeviceIndex(mp_mmgr != nullptr ? mp_mmgr->GetDeviceType() : 0);
    UInt32 buffer = mp_table != nullptr ? mp_table[kFltMgrStreamBufferEntry].size : 0;
    m_writeParam = {m_thumbnailKind != 0 ? 1u : 0u, device, buffer, Alignment(mp_mmgr)};
}

UInt32 MRecFltMgr::ConvertMuxError(UInt32) { return 0x1C00000F; }

UInt32 MRecFltMgr::GetRecFileInfo(RecFileInfo*) { return 0x1C000003; }

Mp4DscMRecFltMgr::Mp4DscMRecFltMgr(FeaMMgr* mmgr, const MemAreaInfo* table) : MRecFltMgr(mmgr, table, 0) {}

Mp4DscMRecFltMgr::~Mp4DscMRecFltMgr() = default;

// Definition 8 (1080 interlaced lines) gets the full-width interlaced picture: the
// 1440 x 1920 it was once given is no movie size of the camera.
void Mp4DscMRecFltMgr::Setup(const MovieRecParam* param, void* encoder) {
    mp_param = param;
    mp_encoder = encoder;
    UInt32 codec = 3;
    if (mp_mmgr != nullptr) mp_mmgr->GetCodecType(&codec);
    m_videoType = codec == 4 ? 2 : 3;
    m_audioFreq = param != nullptr && param->audioType == 2 ? 24000 : 48000;
    UInt32 definition = param != nullptr ? param->definition : 5;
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
    UInt32 buffer = (device == 2 || device == 3) ? kFltMgrCardStreamBuffer
                                                 : (mp_table != nullptr ? mp_table[kFltMgrStreamBufferEntry].size : 0);
    m_writeParam = {2, device, buffer, Alignment(mp_mmgr)};
}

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
    m_attribute.filePath[sizeof m_attribute.filePath - 1] = '\0';
    m_attribute.filePathSize = mp_param->accessPathLength < sizeof m_attribute.filePath
                                   ? mp_param->accessPathLength
                                   : static_cast<UInt32>(sizeof m_attribute.filePath - 1);
    std::memcpy(m_attribute.ltm, mp_param->recDate, sizeof m_attribute.ltm);
}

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
}

UInt32 Mp4DscMRecFltMgr::ClassifyError(UInt32 code) { return code >= 0x5900102E && code <= 0x59001030 ? 6 : 8; }

UInt32 Mp4DscMRecFltMgr::ConvertMuxError(UInt32 code) { return code == 0x61000014 ? 0x1C000035 : 0x1C00000F; }
