// MdvIf: the metadata packs (MD packs) of an AVCHD recording. Before a recording it fills
// the encoder's MD pack parameters (recording time, maker, recording mode, camera values,
// colour data), its product information and its GPS parameters, which later GPS readings
// rewrite; during playback it turns the MDV data the decoder delivers with each picture back
// into camera information, colour data and a GPS reading. One object per AV-index media
// manager, entered in the instance registry's MDV list (kind 6) for the "MDV" console.
//
// Every print goes to the monitor console while the "MDV" group's "DEBUG" flag is on. No
// lock: its callers never use one object from two threads at once.
#pragma once

#include "mpr/etc/pub_gps.h"
#include "mpr/utils/mpr_types.h"

struct AriCamData;

// The records shared with the codec: every field in a 32-bit slot, a valid byte 1 = present.
struct MdvRational {
    UInt8 valid;
    UInt32 numerator;
    UInt32 denominator;
};
struct MdvShort {
    UInt8 valid;
    alignas(4) UInt16 value;
};
struct MdvByte {
    UInt8 valid;
    alignas(4) UInt8 value;
};
struct MdvSignedByte {
    UInt8 valid;
    alignas(4) Int8 value;
};

// The MD pack parameters of a recording (228 bytes).
struct MdvRecParam {
    alignas(4) Int16 td;  // time-zone offset, minutes
    alignas(4) UInt16 year;
    alignas(4) Int16 month;
    alignas(4) UInt8 day;
    alignas(4) UInt8 hour;
    alignas(4) UInt8 minute;
    alignas(4) UInt8 second;
    alignas(4) UInt8 dst;
    alignas(4) UInt8 hiData;
    alignas(4) UInt16 makerId;
    alignas(4) UInt16 makerModelCode;
    alignas(4) UInt16 mdPackVersion;
    alignas(4) UInt8 recMode;
    alignas(4) UInt8 totalPackNum;
    MdvRational fNumber;
    MdvRational exposureTime;
    MdvShort exposureProgram;
    MdvSignedByte agc;
    MdvRational exposureBias;
    MdvRational maxApertureValue;
    MdvRational focalLength;
    MdvShort flash;
    MdvShort customRendered;
    MdvShort whiteBalance;
    MdvShort lightSource;
    MdvShort sceneCapture;
    MdvByte focusMode;
    MdvByte imageStabilizer;
    MdvRational focusPosition;
    MdvRational digitalZoomRatio;
    alignas(4) UInt8 colorValid;
    alignas(4) UInt8 color[10];
    UInt8 reserved[2];
};

// The GPS parameters of a recording (252 bytes); the decoder's MDV data holds the same
// record at offset 236. A reference text is one character and a zero.
struct MdvGpsParam {
    alignas(4) UInt8 valid;
    UInt32 versionValid;
    UInt32 version[4];
    alignas(4) UInt8 latitudeRefValid;
    alignas(4) char latitudeRef[2];
    alignas(4) UInt8 latitudeValid;
    UInt32 latitude[6];
    alignas(4) UInt8 longitudeRefValid;
    alignas(4) char longitudeRef[2];
    alignas(4) UInt8 longitudeValid;
    UInt32 longitude[6];
    alignas(4) UInt8 altitudeRefValid;
    alignas(4) UInt8 altitudeRef;
    alignas(4) UInt8 altitudeValid;
    UInt32 altitude[2];
    alignas(4) UInt8 timeStampValid;
    UInt32 timeStamp[6];
    alignas(4) UInt8 statusValid;
    alignas(4) char status[2];
    alignas(4) UInt8 measureModeValid;
    alignas(4) char measureMode[2];
    alignas(4) UInt8 dopValid;
    UInt32 dop[2];
    alignas(4) UInt8 speedRefValid;
    alignas(4) char speedRef[2];
    alignas(4) UInt8 speedValid;
    UInt32 speed[2];
    alignas(4) UInt8 trackRefValid;
    alignas(4) char trackRef[2];
    alignas(4) UInt8 trackValid;
    UInt32 track[2];
    alignas(4) UInt8 imgDirectionRefValid;
    alignas(4) char imgDirectionRef[2];
    alignas(4) UInt8 imgDirectionValid;
    UInt32 imgDirection[2];
    alignas(4) UInt8 mapDatumValid;
    alignas(4) char mapDatum[4];  // characters 1-4
    alignas(4) UInt8 mapDatum2Valid;
    alignas(4) char mapDatum2[4];  // characters 5-7 and a zero
    alignas(4) UInt8 browseMark;   // 1: a periodic reading
};

// The product information of a recording (112 bytes).
struct MdvProductInfo {
    struct Entry {
        UInt8 valid;
        UInt32 value;
    } entry[14];
};

// The GPS supplement of the encoder's MDV parameters; only its valid bytes are written here.
struct MdvGpsSupplement {
    struct Entry {
        UInt8 valid;
        UInt32 value;
    } entry[7];
};

// What playback shows of a picture's MDV data.
struct MdvCameraInfo {
    struct Rational {
        UInt8 valid;
        UInt32 numerator, denominator;
    };
    struct Short {
        UInt8 valid;
        UInt16 value;
    };
    struct Byte {
        UInt8 valid;
        UInt8 value;
    };
    UInt8 valid;
    struct {
        Int16 timezone;  // minutes
        UInt16 year;
        UInt8 month, day, hour, minute, second;
    } recTime;
    UInt8 hiData;  // 15: none
    Rational fNumber;
    Rational exposureTime;
    Short exposureProgram;
    Rational exposureBias;
    Rational maxApertureValue;
    Rational focalLength;
    Short flash;
    Short customRendered;
    Short whiteBalance;
    Short sceneCapture;
    Rational focusPosition;
    Rational digitalZoomRatio;
    Short lightSource;
    Byte focusMode;
    Byte imageStabilizer;
    struct {
        UInt8 valid;
        Int8 value;
    } agc;
    UInt8 gpsValid;
    PubGps::GpsInfo gpsInfo;
};

class MdvIf {
public:
    static constexpr UInt32 kListKind = 6;
    static constexpr UInt32 kMdvDataSize = 520;
    static constexpr UInt32 kColorOutSize = 11;
    // The playback side's names of the two sizes.
    static constexpr UInt32 kAdditionalInfoBytes = kMdvDataSize;
    static constexpr UInt32 kXvYccBytes = kColorOutSize;
    static constexpr UInt32 kGpsOffset = 236;
    static constexpr UInt16 kMdPackVersion = 0x100;
    static constexpr UInt8 kTotalPackNum = 51;
    // The backup-store items of the maker ID and the maker model code (high byte, low byte).
    static constexpr UInt32 kMakerIdItems[2] = {0x1018800, 0x1018900};
    static constexpr UInt32 kModelCodeItems[2] = {0x1018a00, 0x1018b00};

    // Kinds 0-4 are entered as 0x60001-0x60005, any other as 0.
    explicit MdvIf(UInt32 instanceKind);
    MdvIf() : MdvIf(0) {}
    ~MdvIf();
    MdvIf(const MdvIf&) = delete;
    MdvIf& operator=(const MdvIf&) = delete;

    static MdvIf* GetCurrentInstance();

    void SetMnfi(const UInt8 mnfi[16]);
    void SetColorData(bool present, const UInt8 color[10]);
    void SetMdvCommDatMode(bool on, MdvCameraInfo* info);
    void SetMdvCommDatMode(bool on, AriCamData*) { SetMdvCommDatMode(on, static_cast<MdvCameraInfo*>(nullptr)); }
    bool IsCommMode() const { return m_mdvCommFlg != 0; }

    // Recording: fills the MD pack parameters, the product information (when given) and
    // keeps the GPS parameters and supplement for SetGPSData.
    void SetRecParam(bool photoMovie, UInt32 pictureQuality, MdvRecParam* p_mdvRecParam, MdvGpsParam* p_mdvRecGpsParam,
                     MdvProductInfo* productInfo, MdvGpsSupplement* gpsSupplement);
    void SetGPSData(bool bDataValid, const PubGps::GpsInfo* p_gpsInfo, bool b_isPeriodicGpsInfo);

    // Playback: the MDV data (520 bytes) into the camera information and the colour output
    // (present flag and 10 bytes); while the MDV path is off only the data is kept.
    void GetMdvData(const UInt8* data, MdvCameraInfo* info, UInt8 colorOut[kColorOutSize]);
    // The same into the playback side's camera-data record (the focus position as the
    // subject distance, the AGC value as the gain); untouched while nothing is decoded.
    void GetMdvData(const UInt8* data, AriCamData* out, UInt8 colorOut[kColorOutSize]);
    void ConvGpsInfo(UInt8* gpsValid, PubGps::GpsInfo* gpsInfo) const;

    // The photo-movie recording time and camera values, each with its valid flag.
    struct RecTime {
        Int16 timezone;
        UInt16 year;
        UInt8 month, day, hour, minute, second;
    };
    void SetPhotoMovieRecTime(const RecTime& value, bool valid);
    void SetExposureTime(UInt32 numerator, UInt32 denominator, bool valid) { SetR(m_exposureTime, numerator, denominator, valid); }
    void SetExposureBias(UInt32 numerator, UInt32 denominator, bool valid) { SetR(m_exposureBias, numerator, denominator, valid); }
    void SetMaxApertureValue(UInt32 numerator, UInt32 denominator, bool valid) {
        SetR(m_maxApertureValue, numerator, denominator, valid);
    }
    void SetFocusPosition(UInt32 numerator, UInt32 denominator, bool valid) { SetR(m_focusPosition, numerator, denominator, valid); }
    void SetLightSource(UInt16 value, bool valid) { SetS(m_lightSource, value, valid); }
    void SetFlash(UInt16 value, bool valid) { SetS(m_flash, value, valid); }
    void SetFocalLength(UInt32 numerator, UInt32 denominator, bool valid) { SetR(m_focalLength, numerator, denominator, valid); }
    void SetFNumber(UInt32 numerator, UInt32 denominator, bool valid) { SetR(m_fNumber, numerator, denominator, valid); }
    void SetExposureProgram(UInt16 value, bool valid) { SetS(m_exposureProgram, value, valid); }
    void SetCustomRendered(UInt16 value, bool valid) { SetS(m_customRendered, value, valid); }
    void SetWhiteBalance(UInt16 value, bool valid) { SetS(m_whiteBalance, value, valid); }
    void SetDigitalZoomRatio(UInt32 numerator, UInt32 denominator, bool valid) {
        SetR(m_digitalZoomRatio, numerator, denominator, valid);
    }
    void SetSceneCapture(UInt16 value, bool valid) { SetS(m_sceneCapture, value, valid); }

    // Every part valid with sample values and the map datum "WGS-84".
    static void SetSampleGpsData(MdvGpsParam* gps);
    // The GPS information dump.
    static void PrintGpsInfo(const PubGps::GpsInfo* info);

    UInt16 GetMakerId() const { return m_makerId; }
    UInt16 GetMakerModelCode() const { return m_makerModelCode; }
    UInt8 GetMdvCommFlg() const { return m_mdvCommFlg; }

private:
    static void SetR(MdvRational& field, UInt32 n, UInt32 d, bool valid) {
        field.numerator = n;
        field.denominator = d;
        field.valid = valid ? 1 : 0;
    }
    static void SetS(MdvShort& field, UInt16 value, bool valid) {
        field.value = value;
        field.valid = valid ? 1 : 0;
    }
    void PrintRecParam(const MdvRecParam& p) const;
    void PrintCameraInfo(const MdvCameraInfo& info, const UInt8 colorOut[kColorOutSize]) const;

    UInt8 m_mnfi[16];
    RecTime m_pmRecTime;
    UInt8 m_pmRecTimeValid;
    MdvRational m_exposureTime, m_exposureBias, m_maxApertureValue, m_focusPosition;
    MdvShort m_lightSource, m_flash;
    MdvRational m_focalLength, m_fNumber;
    MdvShort m_exposureProgram, m_customRendered, m_whiteBalance;
    MdvRational m_digitalZoomRatio;
    MdvShort m_sceneCapture;
    UInt8 m_mdvData[kMdvDataSize];
    UInt8 m_mdvCommFlg;
    UInt8 m_colorData[10];
    UInt8 m_colorValid;
    UInt16 m_makerId;
    UInt16 m_makerModelCode;
    MdvGpsParam* mp_recGpsInfo;
    MdvGpsSupplement* mp_gpsSupplement;
};
