// The server's media-core control parameters: what every media-core call of the server
// passes (the media manager of the medium) and what the server task and the screens' queries
// both read.
#pragma once

#include <cstdint>

struct MprsrvMprCtrlParam {
    uint32_t mmgrId;  // the media manager of the current medium
};
extern MprsrvMprCtrlParam g_mprsrvMprCtrlParam;
