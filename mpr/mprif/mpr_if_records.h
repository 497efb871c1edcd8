// The shared records of the flat API between the application's layout and the core's,
// and their traces, private to the media core interface.
#pragma once

#include "mpr/mprif/mpr_if.h"

class MonCtrl;

void mprif_gps_to_core(const GpsInfo& app, MPR::GpsInfo* core);
void mprif_gps_from_core(const MPR::GpsInfo& core, GpsInfo* app);
void mprif_mp4_to_core(const Mp4ContentInfo& app, MPR::Mp4ContentInfo* core);
void mprif_mp4_from_core(const MPR::Mp4ContentInfo& core, Mp4ContentInfo* app);
void mprif_cam_from_core(const MPR::ContentCamInfo& core, ContentCamInfo* app);
void mprif_attrib_to_core(const DscContentAttrib& app, MPR::DscContentAttrib* core);
void mprif_attrib_from_core(const MPR::DscContentAttrib& core, DscContentAttrib* app);

// "0x" td, " ", year (4 places), "/", month, "/", day, " ", hour, ":", minute, ":", second.
void mprif_put_time(const MonCtrl* ch, const char* label, const ContentTime& time);
void mprif_put_entry_id(const MonCtrl* ch, const char* heading, const MPR::EntryId& entryId);
void mprif_put_gps(const MonCtrl* ch, const char* heading, const GpsInfo& gps);
void mprif_put_mp4(const MonCtrl* ch, const char* heading, const Mp4ContentInfo& info);
// An id list by the list rule: every element with the switch on, else [0] and the last.
void mprif_put_id_list(const MonCtrl* ch, const char* label, const UInt32* ids, UInt32 count, bool all);
void mprif_put_entry_list(const MonCtrl* ch, const char* label, const MPR::EntryId* ids, UInt32 count, bool all);
// A DCF number list by the same rule, one group of field lines per element.
void mprif_put_dcf_list(const MonCtrl* ch, const char* label, const MPR::DcfNumberInfo* list, UInt32 count,
                        bool all);
