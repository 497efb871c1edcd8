// What the cases of the still-camera API on a card's index share: the API's creation
// parameters, and the AVCHD repair's comparison steps, as the AVCHD database drives them, of an
// index and a card that both hold no AVCHD clip (the repair begun, the index's and the card's
// play lists and clips loaded and compared, nothing to remove or register).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "avindex/dscapi/avi_dsc_api.h"

namespace dsc_avchd_steps {

// The card's API on its index files ("A:", the drive Fsys mounts the card on), as the card's
// media manager makes it: device type 3, 40000 contents, content flags 1, 0, 1, 1, 1.
inline DscInitParam CardIndexParam() {
    DscInitParam p{};
    std::snprintf(p.prefix, sizeof p.prefix, "A:");
    p.separator = '\\';
    p.deviceType = 3;
    p.maxContCount = 40000;
    const uint8_t flags[5] = {1, 0, 1, 1, 1};
    std::memcpy(p.contentFlags, flags, 5);
    return p;
}

// The comparison steps of an empty index and a card without clips.
inline void CompareNothing(avi_DscApi& api) {
    using Api = avi_DscApi;
    constexpr uint32_t kAvcHd = 2;
    ASSERT_EQ(api.BeginRepair(2), Api::ER_OK);
    uint32_t total = 9, done = 9;
    ASSERT_EQ(api.BeginAviContentInfoLoad(kAvcHd, &total), Api::ER_OK);
    EXPECT_EQ(total, 0u);
    ASSERT_EQ(api.RunAviContentInfoLoad(10, &done), Api::ER_OK);
    ASSERT_EQ(api.EndAviContentInfoLoad(), Api::ER_OK);
    AviAvcHdMplsInfo* records = nullptr;
    ASSERT_EQ(api.BeginRealMplsFileInfoLoad(0, &records), Api::ER_OK);
    ASSERT_EQ(api.RunRealMplsFileInfoLoad(10, &done), Api::ER_OK);
    ASSERT_EQ(api.EndRealMplsFileInfoLoad(), Api::ER_OK);
    ASSERT_EQ(api.GetInconsistencyMplsFileInfo(), Api::ER_OK);
    ASSERT_EQ(api.BeginInconsistencyAviAvcHdContentInfoLoad(&total), Api::ER_OK);
    ASSERT_EQ(api.RunInconsistencyAviAvcHdContentInfoLoad(10, &done), Api::ER_OK);
    ASSERT_EQ(api.EndInconsistencyAviAvcHdContentInfoLoad(), Api::ER_OK);
    ASSERT_EQ(api.BeginInconsistencyRealAvcHdContentInfoLoad(&total), Api::ER_OK);
    ASSERT_EQ(api.EndInconsistencyRealAvcHdContentInfoLoad(), Api::ER_OK);
    uint32_t removals = 9, registrations = 9;
    ASSERT_EQ(api.GetInconsistencyContentInfo(kAvcHd, &removals, &registrations), Api::ER_OK);
    EXPECT_EQ(removals + registrations, 0u);
}

}  // namespace dsc_avchd_steps
