// A program that names mprsrv_media_core_kit runs the chart commands over the media core
// itself, installed before its main as camera_main installs it at its start.
#include "mprsrv/src/tccmd/mprsrv_media_core.h"

namespace {
const bool s_media_core = (mprsrv_UseMediaCore(), true);
}  // namespace
