// The mass-storage class's event entry: the queue it makes for the function (and the one
// it replaces), the start record handed to the USB control task, the answers to the event
// broadcast and to medium changes, and its records in "/dev/blog_usb".
#include <gtest/gtest.h>

#include <sys/ipc.h>
#include <sys/msg.h>

#include <cstring>
#include <vector>

#include "app/core/cmn.h"
#include "app/stg/stg.h"
#include "connect/usbctrl/usb_ctrl_local.h"
#include "sim/testkit/testkit.h"

namespace usb_msc_test {

struct LogRecord {
    uint8_t module, kind;
    uint16_t code;
    uint32_t value;
};

// Each case starts from a fresh machine with its mailboxes made again. It calls the class's event
// entry directly on the test thread, then reads mailbox, start record and log, so no task has to
// run.
class UsbMsc : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("usb-msc");
        CMN_CreateOsalObjects();
        CMN_Setconf_Param();
        STG_Init();
        usb_blog_Reset();
    }
    void TearDown() override {
        // The queue is the host's: it goes with the test.
        if (usb_ctrl_mscStart.info.queueId >= 0) msgctl(usb_ctrl_mscStart.info.queueId, IPC_RMID, nullptr);
        // The start record is a global that outlives the case. With -1 here the next case's
        // teardown cannot act on a stale id; 0 is a valid queue id, hence the >= 0 test above.
        usb_ctrl_mscStart.info.queueId = -1;
    }
    // Empties the control task's mailbox without waiting, oldest message first, so a second call
    // returns just what came since.
    static std::vector<UsbCtrlMsg> posted() {
        std::vector<UsbCtrlMsg> out;
        UsbCtrlMsg m{};
        while (CMN_RcvMbfTmo(USB_CTRL_MBF, &m, 0) > 0) out.push_back(m);
        return out;
    }
    static std::vector<LogRecord> log() {
        std::vector<LogRecord> out;
        for (const posix::BlogRecord& r : testkit::blog("/dev/blog_usb")) {
            if (r.bytes.size() < 8) continue;
            // Layout without a time stamp: bytes 61, 2, 1, 0, 5, 0, 0, 0 read as module 61, kind
            // 2, code 1, value 5.
            LogRecord l{r.bytes[0], r.bytes[1], uint16_t(r.bytes[2] | r.bytes[3] << 8), 0};
            std::memcpy(&l.value, &r.bytes[4], 4);
            out.push_back(l);
        }
        return out;
    }
    // IPC_STAT fails once the queue is removed, which is how the replaced queue is told from the
    // live one.
    static bool queue_exists(int id) {
        msqid_ds ds{};
        return msgctl(id, IPC_STAT, &ds) == 0;
    }
};

TEST_F(UsbMsc, TwoSetUpEventsLeaveOnlyTheSecondQueueAndTheChosenMediumsByte) {
    usb_ctrl_FillClasses();
    const usb_class_desc& msc = usb_ctrl_classes[0];
    EXPECT_EQ(msc.kind, 2u);
    ASSERT_NE(msc.app, nullptr);
    // Taken from the filled class table, so the case also covers the entry's registration.
    UsbAppRequest event = msc.app->request;
    STG_SetValue(0, STG_PARAM_ID_MEMORY_CARD, 2);
    // The backup store is not started in this fixture and a stopped store refuses writes, so the
    // expected byte follows the value read back, not the 2 asked for.
    uint8_t stored = 0;
    STG_GetValue(0, STG_PARAM_ID_MEMORY_CARD, &stored);
    const uint8_t media[2] = {0x11, 0x22};
    event(0, media, 2);
    int first = usb_ctrl_mscStart.info.queueId;
    ASSERT_GE(first, 0);
    event(0, media, 2);
    int second = usb_ctrl_mscStart.info.queueId;
    ASSERT_GE(second, 0);
    ASSERT_NE(first, second);
    EXPECT_FALSE(queue_exists(first)) << "the earlier queue is removed";
    EXPECT_TRUE(queue_exists(second));
    msqid_ds ds{};
    ASSERT_EQ(msgctl(second, IPC_STAT, &ds), 0);
    EXPECT_EQ(ds.msg_perm.mode & 0777, 0600u) << "the function's own queue";
    // Setting 169: 2 takes the second medium's byte, anything else the first's.
    EXPECT_EQ(usb_ctrl_mscStart.info.cardState, stored == 2 ? 0x22 : 0x11) << int(stored);
    // A pointer comparison: deviceNames has to point into this very record, not at a copy of its
    // names.
    EXPECT_EQ(usb_ctrl_mscStart.info.deviceNames, usb_ctrl_mscStart.names) << "the table follows the record";

    std::vector<UsbCtrlMsg> sent = posted();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].event, USB_EV_CLASS_READY);
    EXPECT_EQ(sent[1].value, 0);
}

TEST_F(UsbMsc, TheBroadcastAndMediumChangesAreAnsweredAndOtherEventsLogged) {
    UsbAppRequest event = usb_ctrl_MscEvent;
    event(1, nullptr, 0);
    const uint8_t media[2] = {1, 0};
    event(2, media, 2);
    event(3, nullptr, 0);
    event(4, nullptr, 0);
    event(5, nullptr, 0);
    // Five events leave two messages; the others must post nothing.
    std::vector<UsbCtrlMsg> sent = posted();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].event, USB_EV_CLASS_STOPPED);
    EXPECT_EQ(sent[1].event, USB_EV_MEDIA_REQ);
    // Starts at 7 so that the 0 expected below can come only from the message's data.
    uint32_t value = 7;
    std::memcpy(&value, sent[1].data, 4);
    EXPECT_EQ(value, 0u);
    std::vector<LogRecord> records = log();
    ASSERT_GE(records.size(), 2u);
    // Event 5 came last, so its trace and its refusal are the two newest records; earlier events
    // may have logged as well.
    LogRecord last = records.back(), before = records[records.size() - 2];
    EXPECT_EQ(before.module, 61);
    EXPECT_EQ(before.kind, 2);
    EXPECT_EQ(before.code, 1);
    EXPECT_EQ(before.value, 5u) << "(2, 1, 5): the event traced";
    EXPECT_EQ(last.kind, 1);
    EXPECT_EQ(last.code, 119);
    EXPECT_EQ(last.value, 5u) << "(1, 119, 5): unknown";
}

}  // namespace usb_msc_test
