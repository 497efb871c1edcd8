// The scenario verbs of the HDMI cable and the TV on it:
//   hdmi plug EDID        a sink on the cable: EDID a file of whole 128-byte blocks under
//                         $CAMERA_ROOT (or varied:N, generated sink N); hot plug goes high
//   hdmi unplug           the sink off the cable
//   tv power on|standby   the TV's power status, as it answers Give Device Power Status
//   tv key CODE           the TV's remote: User Control Pressed with CODE (hex) to the
//                         camera's playback address 4, then User Control Released
//   cec trace FILE        the CEC line's edges so far, in the pin analyser's store format,
//                         as $CAMERA_ROOT/FILE (cec-ctl --analyze-pin reads it)
#pragma once

namespace sim::hdmi {
void register_verbs();
}
