// The PTP camera functions as a PC sees them through the transport: DeviceInfo, the
// session, the storages that card changes add and remove, and the object handles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connect/ptp/pfw_alloc.h"
#include "connect/ptp/ptp_dsc.h"
#include "drivers/usbg/usbg_still.h"
#include "platform/klib/host.h"
#include "platform/klib/usb_port.h"
#include "platform/sys/sys.h"
#include "platform/usb/ptpt.h"
#include "platform/usb/ptpt_usb.h"
#include "sim/testkit/testkit.h"

namespace ptp_dsc_test {

bool wait_state(uint32_t state) {
    for (int i = 0; i < 2000; ++i) {
        if (PTP_GetState() == state) return true;
        pfw_thread_sleep(1);
    }
    return false;
}

uint16_t code_of(const std::vector<uint8_t>& c) { return c.size() >= 8 ? uint16_t(c[6] | c[7] << 8) : 0; }

std::string read_string(const uint8_t** at) {
    uint8_t n = pfw_get8(at);
    std::string s;
    for (uint8_t i = 0; i < n; ++i) {
        uint16_t u = pfw_get16(at);
        if (u != 0) s.push_back(char(u));
    }
    return s;
}
std::vector<uint16_t> read_array16(const uint8_t** at) {
    std::vector<uint16_t> v(pfw_get32(at));
    for (uint16_t& x : v) x = pfw_get16(at);
    return v;
}

class PtpDsc : public ::testing::Test {
protected:
    void SetUp() override {
        int context = 0;
        ASSERT_EQ(ptp_dsc_Start(&context), 0);
        ASSERT_TRUE(wait_state(7));
        ready();
    }
    void TearDown() override {
        ptp_dsc_ClearStorages();
        EXPECT_EQ(ptp_dsc_Stop(), 0);
        EXPECT_FALSE(ptp_dsc_Running());
    }
    void ready() {
        ASSERT_TRUE(ptpt_host_notify(1));
        ASSERT_TRUE(wait_state(3));
    }
    // One transaction: the data phase (if any) and the response; an error set on the
    // transport comes back as a response code with no data.
    uint16_t transact(uint16_t code, std::vector<uint32_t> params, std::vector<uint8_t>* data = nullptr,
                      std::vector<uint32_t>* out = nullptr) {
        std::vector<uint8_t> c(12 + 4 * params.size());
        uint8_t* at = pfw_put32(c.data(), uint32_t(c.size()));
        at = pfw_put16(at, PTP_CONTAINER_COMMAND);
        at = pfw_put16(at, code);
        at = pfw_put32(at, ++id_);
        for (uint32_t p : params) at = pfw_put32(at, p);
        EXPECT_TRUE(ptpt_host_write(c.data(), uint32_t(c.size())));
        for (;;) {
            std::vector<uint8_t> p;
            if (!ptpt_host_read(p, 200)) {
                uint16_t e = ptpt_host_take_error();
                if (e == 0) continue;
                EXPECT_TRUE(wait_state(7));
                ready();
                return e;
            }
            const uint8_t* r = p.data() + 4;
            if (p.size() >= 12 && pfw_get16(&r) == PTP_CONTAINER_RESPONSE) {
                const uint8_t* q = p.data() + 12;
                if (out != nullptr) {
                    out->clear();
                    for (size_t n = 12; n + 4 <= p.size(); n += 4) out->push_back(pfw_get32(&q));
                }
                EXPECT_TRUE(wait_state(3));
                return code_of(p);
            }
            if (data != nullptr) data->insert(data->end(), p.begin(), p.end());
        }
    }
    uint32_t id_ = 0;
};

TEST_F(PtpDsc, DeviceInfoNamesTheMakerTheModelAndThe13OperationsInTableOrder) {
    std::vector<uint8_t> d;
    ASSERT_EQ(transact(0x1001, {}, &d), 0x2001);
    ASSERT_GT(d.size(), 12u);
    const uint8_t* at = d.data() + 12;
    EXPECT_EQ(pfw_get16(&at), 100);
    EXPECT_EQ(pfw_get32(&at), 0u);
    EXPECT_EQ(pfw_get16(&at), 0);
    EXPECT_EQ(read_string(&at), "");
    EXPECT_EQ(pfw_get16(&at), 0);
    const std::vector<uint16_t> ops = {0x1002, 0x1003, 0x1001, 0x1004, 0x1005, 0x1006, 0x1007,
                                       0x1008, 0x1009, 0x100A, 0x100C, 0x100D, 0x101B};
    EXPECT_EQ(read_array16(&at), ops);
    EXPECT_EQ(read_array16(&at), (std::vector<uint16_t>{0x4009, 0x4004, 0x4005}));
    EXPECT_TRUE(read_array16(&at).empty());
    EXPECT_TRUE(read_array16(&at).empty());
    EXPECT_EQ(read_array16(&at), (std::vector<uint16_t>{0x3002, 0x3801}));
    EXPECT_EQ(read_string(&at), "Qiru Corporation");
    EXPECT_EQ(read_string(&at), "Qiru Digital Still Camera");
    EXPECT_EQ(read_string(&at), "");
    EXPECT_EQ(read_string(&at), "");
    EXPECT_EQ(size_t(at - d.data()), d.size());
    const uint8_t* len = d.data();
    EXPECT_EQ(pfw_get32(&len), d.size());
}

TEST_F(PtpDsc, TheSessionOpensOnceAndGuardsTheStorageOperations) {
    EXPECT_EQ(transact(0x1004, {}), 0x2003);
    EXPECT_EQ(transact(0x1002, {}), 0x2006);
    EXPECT_EQ(transact(0x1002, {0}), 0x201D);
    EXPECT_EQ(transact(0x1002, {7}), 0x2001);
    std::vector<uint32_t> out;
    EXPECT_EQ(transact(0x1002, {8}, nullptr, &out), 0x201E);
    EXPECT_EQ(out, std::vector<uint32_t>{7});
    EXPECT_EQ(transact(0x1005, {}), 0x201D);
    EXPECT_EQ(transact(0x1003, {}), 0x2001);
    EXPECT_EQ(transact(0x1003, {}), 0x2003);
}

TEST_F(PtpDsc, CardChangesAddAndRemoveStorages) {
    ASSERT_EQ(transact(0x1002, {1}), 0x2001);
    EXPECT_EQ(transact(0x1004, {}), 0x2013);
    uint32_t number = 1;
    ASSERT_EQ(PTP_SendEvent(0x4004, 1, &number), 0);
    std::vector<uint8_t> e;
    ASSERT_TRUE(ptpt_host_read_event(e, 5000));
    const uint8_t* at = e.data() + 12;
    EXPECT_EQ(code_of(e), 0x4004);
    EXPECT_EQ(pfw_get32(&at), 0x00020001u);
    std::vector<uint8_t> d;
    ASSERT_EQ(transact(0x1004, {}, &d), 0x2001);
    at = d.data() + 12;
    EXPECT_EQ(pfw_get32(&at), 1u);
    EXPECT_EQ(pfw_get32(&at), 0x00020001u);
    d.clear();
    ASSERT_EQ(transact(0x1005, {0x00020001}, &d), 0x2001);
    at = d.data() + 12;
    EXPECT_EQ(pfw_get16(&at), 0x0004);
    EXPECT_EQ(pfw_get16(&at), 0x0002);
    EXPECT_EQ(pfw_get16(&at), 0x0001);
    for (uint32_t id : {0x00030001u, 0x00010001u, 0u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(transact(0x1005, {id}), 0x2008);
    }
    ASSERT_EQ(PTP_SendEvent(0x4005, 1, &number), 0);
    ASSERT_TRUE(ptpt_host_read_event(e, 5000));
    at = e.data() + 12;
    EXPECT_EQ(code_of(e), 0x4005);
    EXPECT_EQ(pfw_get32(&at), 0x00020001u);
    EXPECT_EQ(transact(0x1004, {}), 0x2013);
}

// The same responder through the still-image function: the PC on the USB wire.
class PtpDscUsb : public PtpDsc {
protected:
    void SetUp() override {
        testkit::fresh_machine(::testing::UnitTest::GetInstance()->current_test_info()->name());
        klib::set_console_loglevel(0);
        klib::usb::clear_events();
        ASSERT_EQ(init_usbg_stillimage(), 0);
        ptpt_select_usb(true);
        PtpDsc::SetUp();
    }
    void TearDown() override {
        PtpDsc::TearDown();
        klib::usb::disconnect();
        ptpt_select_usb(false);
        exit_usbg_stillimage();
        klib::usb::clear_events();
    }
    sys::AttachThread attach_;
};

TEST_F(PtpDscUsb, APcOnTheCableReadsTheDeviceInfoAndOpensASession) {
    ptp_dsc_ClearStorages();  // whatever cards the process's earlier cases left
    EXPECT_TRUE(klib::usb::configured());
    std::vector<uint8_t> d;
    ASSERT_EQ(transact(0x1001, {}, &d), 0x2001);
    ASSERT_GT(d.size(), 12u);
    const uint8_t* at = d.data() + 12 + 8;
    EXPECT_EQ(read_string(&at), "");
    EXPECT_EQ(pfw_get16(&at), 0);
    EXPECT_EQ(read_array16(&at).size(), 13u);
    (void)read_array16(&at);
    (void)read_array16(&at);
    (void)read_array16(&at);
    (void)read_array16(&at);
    EXPECT_EQ(read_string(&at), "Qiru Corporation");
    EXPECT_EQ(read_string(&at), "Qiru Digital Still Camera");
    // The session's guards, the errors coming back as the device status with a halt.
    EXPECT_EQ(transact(0x1004, {}), 0x2003);
    EXPECT_EQ(transact(0x1002, {0}), 0x201D);
    EXPECT_EQ(transact(0x1002, {7}), 0x2001);
    std::vector<uint32_t> out;
    EXPECT_EQ(transact(0x1002, {8}, nullptr, &out), 0x201E);
    EXPECT_EQ(out, std::vector<uint32_t>{7});
    EXPECT_EQ(transact(0x1004, {}), 0x2013);
    // A card: StoreAdded on the interrupt endpoint, then its storage.
    uint32_t number = 1;
    ASSERT_EQ(PTP_SendEvent(0x4004, 1, &number), 0);
    std::vector<uint8_t> e;
    ASSERT_TRUE(ptpt_host_read_event(e, 5000));
    EXPECT_EQ(code_of(e), 0x4004);
    d.clear();
    ASSERT_EQ(transact(0x1004, {}, &d), 0x2001);
    at = d.data() + 12;
    EXPECT_EQ(pfw_get32(&at), 1u);
    EXPECT_EQ(pfw_get32(&at), 0x00020001u);
    EXPECT_EQ(transact(0x1005, {0x00030001}), 0x2008);
    EXPECT_EQ(transact(0x1003, {}), 0x2001);
}

TEST(PtpDscHandles, HandlesCarryStorageFolderAndFile) {
    struct Case {
        uint32_t handle;
        uint16_t format;
        uint32_t storage, folder, file;
    };
    const Case cases[] = {
        {0x0019C0A5, 0x3801, 0, 103, 165},
        {0x0119C0A5, 0x3801, 1, 103, 165},
        {0x80000001, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        ptp_dsc_handle h = ptp_dsc_DecodeHandle(c.handle);
        EXPECT_EQ(h.format, c.format);
        EXPECT_EQ(h.storage, c.storage);
        EXPECT_EQ(h.folder, c.folder);
        EXPECT_EQ(h.file, c.file);
        if (c.format != 0) {
            EXPECT_EQ(ptp_dsc_EncodeHandle(h.storage, h.folder, h.file), c.handle);
        }
    }
    EXPECT_EQ(ptp_dsc_Start(nullptr), 2);
}

}  // namespace ptp_dsc_test
