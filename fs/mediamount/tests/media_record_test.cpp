// The media records detection keeps for the card glue: word 0 the medium present, word 1 the
// snapshot the glue took at the drive's last open.
#include <gtest/gtest.h>

#include "fs/mediamount/mediamount.h"

namespace {

TEST(MediaRecords, ANoticeOfPresenceSetsWordZeroAndOneOfRemovalAlsoClearsTheSnapshot) {
    struct Slot {
        std::atomic<uint16_t>* record;
        void (*notice)(const char*, int32_t);
        const char* device;
    } slots[] = {
        {MediaDetect_VxMediaRecord(), fsysDep_SetMediaExistVX, "/dev/vx"},
        {MediaDetect_MmcMediaRecord(), fsysDepMmcp_SetMediaExist, "/dev/mmca"},
    };
    for (const Slot& s : slots) {
        s.record[1].store(0x1234);
        s.notice(s.device, 1);
        EXPECT_EQ(s.record[0].load(), 1) << s.device;
        EXPECT_EQ(s.record[1].load(), 0x1234) << s.device << ": the snapshot stays while the card is in";
        s.notice(s.device, 0);
        EXPECT_EQ(s.record[0].load(), 0) << s.device;
        EXPECT_EQ(s.record[1].load(), 0) << s.device << ": a removal clears the snapshot";
        s.notice(s.device, 1);
    }
    // The SD/MMC slot hears only of its own device.
    fsysDepMmcp_SetMediaExist("/dev/mmcb", 0);
    fsysDepMmcp_SetMediaExist(nullptr, 0);
    EXPECT_EQ(MediaDetect_MmcMediaRecord()[0].load(), 1);
}

}  // namespace
