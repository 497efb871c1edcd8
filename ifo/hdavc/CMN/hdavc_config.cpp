/*
 * Turns a device type into one row of a settings table and copies that row into the object at
 * construction, passing the naming form on to the file layer; the cluster-based alignment stays 0
 * until SetAlignmentInfo is called.
 */
#include "ifo/hdavc/CMN/hdavc_config.h"

#include <cstring>

#include "ifo/hdavc/CMN/hdavc_file.h"

namespace {
struct HdavcDeviceSettings {
    UInt8 longNames;
    UInt8 privatePrefix;
    // In 192-byte packets, not bytes: 32 gives 6144 bytes, 512 gives 98304.
    UInt32 defaultAlignment;
    // One value sets both the recording file name check and the pseudo cutoff.
    UInt8 recordSwitches;
    const char* suffix;
};
// By device type: DVD, hard disk, memory card, internal flash, BD, MMC.
constexpr HdavcDeviceSettings kHdavcDeviceSettings[] = {
    {1, 0, 32, 0, "_DVD"}, {0, 0, 512, 1, "_HDD"}, {0, 0, 512, 1, "_VX"},
    {0, 0, 512, 1, "_INT"}, {1, 0, 32, 0, "_BD"},  {0, 1, 512, 1, "_MMC"},
};
constexpr UInt32 kHdavcHardDisk = 1;
}  // namespace

hdAvcIfo_Config::hdAvcIfo_Config(hdAvcIfo_File* file, UInt32 deviceType)
    : mp_file(file), m_writeType(2), m_tvSystem(0), m_longNames(0), m_privatePrefix(0), m_recordingDevice(deviceType),
      m_defaultAlignment(0), m_recFileNameCheck(0), m_pseudoCutoff(0), m_virtualReso(0), m_highlightReso(0),
      m_deviceSuffix{}, m_alignmentBytes(0), m_alignmentPackets(0) {
    if (deviceType >= sizeof kHdavcDeviceSettings / sizeof kHdavcDeviceSettings[0]) {
        // An unknown device configures as a hard disk.
        deviceType = kHdavcHardDisk;
        // The initialiser list has already stored the raw type, so the member is corrected along
        // with the index.
        m_recordingDevice = kHdavcHardDisk;
    }
    const HdavcDeviceSettings& s = kHdavcDeviceSettings[deviceType];
    SetFileNameType(s.longNames != 0, s.privatePrefix != 0);
    m_defaultAlignment = s.defaultAlignment;
    m_recFileNameCheck = s.recordSwitches;
    m_pseudoCutoff = s.recordSwitches;
    // Input 1 gives code 2, and input 4 below gives code 0.
    SetVirtualPLVideoReso(1);
    SetHighlightPLVideoReso(4);
    // The array starts zeroed and its last byte is never written, so a four-character suffix stays
    // terminated.
    std::strncpy(m_deviceSuffix, s.suffix, sizeof m_deviceSuffix - 1);
}

void hdAvcIfo_Config::SetFileNameType(bool longNames, bool privatePrefix) {
    m_longNames = longNames ? 1 : 0;
    m_privatePrefix = privatePrefix ? 1 : 0;
    if (mp_file != nullptr) mp_file->SetFileNameFormat(longNames, privatePrefix);
}

void hdAvcIfo_Config::SetAlignmentInfo(UInt32 clusterBytes) {
    // Three clusters divide evenly by 192 when the cluster is a multiple of 64: 4096 gives 12288
    // bytes, 64 packets.
    m_alignmentBytes = clusterBytes <= 2048 ? 6144 : 3 * clusterBytes;
    m_alignmentPackets = m_alignmentBytes / kPacketSize;
}

UInt32 hdAvcIfo_Config::ResolutionCode(UInt32 input, UInt32 previous) {
    static constexpr UInt32 kCodes[] = {1, 2, 3, 4, 0};
    return input < 5 ? kCodes[input] : previous;
}
