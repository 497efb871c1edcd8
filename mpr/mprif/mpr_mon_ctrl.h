// The media core's print channel and its name tables: the name of an MPR::ErrCd, of a
// command or event id and of a feature-core status, as the consoles and traces print them.
#pragma once

#include "mpr/mprif/mpr_core_types.h"
#include "mpr/mprif/mpr_def.h"
#include "mpr/utils/mon_ctrl.h"

struct MovieRecRequest;

class MprMonCtrl : public MonCtrl {
public:
    MprMonCtrl(const char* tag, bool enable) : MonCtrl(tag, enable) {}
    ~MprMonCtrl() override;

    // "" for a value without a name.
    static const char* GetErrCdName(MPR::ErrCd code);
    static const char* GetCommandName(UInt32 id);
    static const char* GetFeaStatName(UInt32 status);  // "STAT_UNKNOWN" for others
    static void PutFeaStat(UInt32 status, const MonCtrl* channel);
    // Nothing for 0; else the tag, "### Error ### ", the code's name and a line end.
    void PutErrCd(MPR::ErrCd code) const;

    // Names of the recording and playback values ("unknown" for a value without one,
    // "?????" for the content type and the entry category).
    static const char* GetVideoTypeName(UInt32 value);
    static const char* GetACodecName(UInt32 value);
    static const char* GetVQualityName(UInt32 value);
    static const char* GetVResolutionName(UInt32 value);
    static const char* GetVAspectName(MPR::VAspect value);
    static const char* GetDateCodeName(UInt32 value);
    static const char* GetSourceName(UInt32 value);
    static const char* GetPlaySpeedName(UInt32 value);
    static const char* GetHdSdName(UInt32 value);
    static const char* GetContentTypeName(UInt32 value);
    static const char* GetEntryCategoryName(UInt32 category);
    // Bits 0-2: "AVC@MP4 ", "MPEG4@MP4 ", "AVCHD ".
    void PutSupportContents(UInt32 bits) const;
    // 0: "DVD and others (as default)"; bits 0-3: "DVD ", "HDD ", "VX ", "FLASH ".
    void PutSupportMedia(UInt32 bits) const;

    // Blinking red, bold yellow and back to normal: the feature core's warnings.
    static const char m_escRed[10];
    static const char m_escYellow[10];
    static const char m_escReset[10];
    void PutEscRed() const { PutStr(m_escRed); }
    void PutEscYellow() const { PutStr(m_escYellow); }
    void PutEscReset() const { PutStr(m_escReset); }

    // [label " : "] year/month/day hour:minute:second and a line end.
    void PutDateTime(const char* label, const MPR::ContentTime& time) const;

    // Whole records in fixed layouts, each ending with a line end. A reference value outside
    // its list prints " Unknown"; an item of the camera information whose flag is clear
    // prints nothing.
    void PrintGpsInfo(const MPR::GpsInfo& info) const;
    void PrintXvYccData(const UInt8 data[10]) const;
    void PrintMnfiHiData(const UInt8 data[16]) const;
    void PrintMovieRecParam(const MovieRecRequest& param) const;
    void PrintCameraInfo(const MPR::CamInfo& info) const;
};
