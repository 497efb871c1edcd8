// The media core itself behind the chart commands' calls (mprsrv_mpr_calls.h): the program
// that runs the core (camera_main, the cases of the server over the core) installs it at its
// start, before the server's first chart.
#pragma once

void mprsrv_UseMediaCore();
