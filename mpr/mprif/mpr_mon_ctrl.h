// The media core's print channel and its name tables: the name of an MPR::ErrCd, of a
// command or event id and of a feature-core status, as the consoles and traces print them.
#pragma once

#include "mpr/mprif/mpr_def.h"
#include "mpr/utils/mon_ctrl.h"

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
};
