// The per-medium settings of one AVCHD database: write type, TV system, naming form,
// alignment unit, recording switches, playlist resolutions and the device suffix.
#pragma once

#include "mpr/utils/mpr_types.h"

class hdAvcIfo_File;

class hdAvcIfo_Config {
public:
    // Applies the settings of the device type and sets the file layer's naming form.
    hdAvcIfo_Config(hdAvcIfo_File* file, UInt32 deviceType);
    ~hdAvcIfo_Config() = default;

    void SetFileNameType(bool longNames, bool privatePrefix);
    void SetWriteType(UInt32 type) { m_writeType = type; }
    UInt32 GetWriteType() const { return m_writeType; }
    void SetTvSystem(UInt8 system) { m_tvSystem = system; }
    UInt8 GetTvSystem() const { return m_tvSystem; }
    bool IsEcmaFileName() const { return m_longNames != 0; }
    bool IsPrivatePrefix() const { return m_privatePrefix != 0; }
    void SetRecordingDevice(UInt32 device) { m_recordingDevice = device; }
    UInt32 GetRecordingDevice() const { return m_recordingDevice; }
    bool GetRecFileNameCheck() const { return m_recFileNameCheck != 0; }
    bool IsPseudoCutoff() const { return m_pseudoCutoff != 0; }
    void SetVirtualPLVideoReso(UInt32 input) { m_virtualReso = ResolutionCode(input, m_virtualReso); }
    void SetHighlightPLVideoReso(UInt32 input) { m_highlightReso = ResolutionCode(input, m_highlightReso); }
    UInt32 GetVirtualPLVideoReso() const { return m_virtualReso; }
    UInt32 GetHighlightPLVideoReso() const { return m_highlightReso; }
    const char* GetDeviceSuffix() const { return m_deviceSuffix; }
    // 90 kHz ticks a frame; the frame-rate codes of the interface and of the database.
    UInt32 GetRecFrameDuration() const { return Is50Hz() ? 3600 : 3003; }
    UInt32 GetRecFrameRateIF() const { return Is50Hz() ? 2 : 3; }
    UInt32 GetRecFrameRateDB() const { return Is50Hz() ? 3 : 4; }
    // A whole number of clusters and of 192-byte packets: 6144 bytes up to 2 KiB clusters,
    // else three clusters.
    void SetAlignmentInfo(UInt32 clusterBytes);
    UInt32 GetAlignmentByte() const { return m_alignmentBytes; }
    UInt32 GetAlignmentPacket() const { return m_alignmentPackets; }
    UInt32 GetDefaultAlignmentByte() const { return m_defaultAlignment * kPacketSize; }
    UInt32 GetDefaultAlignmentPacket() const { return m_defaultAlignment; }

    // Input 0..4 → code 1 (1920), 2 (1440), 3 (1280), 4 (720), 0 (none); else unchanged.
    static UInt32 ResolutionCode(UInt32 input, UInt32 previous);
    static constexpr UInt32 kPacketSize = 192;

    bool Is50Hz() const { return m_tvSystem == 1; }

private:

    hdAvcIfo_File* mp_file;  // not owned
    UInt32 m_writeType;
    UInt8 m_tvSystem;
    UInt8 m_longNames;
    UInt8 m_privatePrefix;
    UInt32 m_recordingDevice;
    UInt32 m_defaultAlignment;
    UInt8 m_recFileNameCheck;
    UInt8 m_pseudoCutoff;
    UInt32 m_virtualReso;
    UInt32 m_highlightReso;
    char m_deviceSuffix[5];
    UInt32 m_alignmentBytes;
    UInt32 m_alignmentPackets;
};
