// A PC's side of the responder through the transport: one transaction at a time, and the
// datasets' strings and arrays as a host reads them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connect/ptp/pfw_alloc.h"
#include "connect/ptp/ptp_api.h"
#include "drivers/usbg/usbg_still.h"
#include "platform/klib/host.h"
#include "platform/klib/usb_port.h"
#include "platform/usb/ptpt.h"
#include "platform/usb/ptpt_usb.h"
#include "sim/testkit/testkit.h"

namespace ptp_host_case {

inline bool wait_state(uint32_t state) {
    for (int i = 0; i < 2000; ++i) {
        if (PTP_GetState() == state) return true;
        pfw_thread_sleep(1);
    }
    return false;
}

inline uint16_t code_of(const std::vector<uint8_t>& c) { return c.size() >= 8 ? uint16_t(c[6] | c[7] << 8) : 0; }

inline std::string read_string(const uint8_t** at) {
    uint8_t n = pfw_get8(at);
    std::string s;
    for (uint8_t i = 0; i < n; ++i) {
        uint16_t u = pfw_get16(at);
        if (u != 0) s.push_back(char(u));
    }
    return s;
}
inline std::vector<uint16_t> read_array16(const uint8_t** at) {
    std::vector<uint16_t> v(pfw_get32(at));
    for (uint16_t& x : v) x = pfw_get16(at);
    return v;
}

// The responder's own cases run over the transport's loopback, the test playing the PC in
// the same process; the camera's transport is the still-image function.
inline void loopback_wire() { ptpt_select_usb(false); }

// The transport over the still-image function, for a case whose PC is on the USB wire: a
// fresh machine, the function loaded and selected; and all of it taken down again.
inline void usb_wire_up() {
    testkit::fresh_machine(::testing::UnitTest::GetInstance()->current_test_info()->name());
    klib::set_console_loglevel(0);
    klib::usb::clear_events();
    ASSERT_EQ(init_usbg_stillimage(), 0);
    ptpt_select_usb(true);
}
inline void usb_wire_down() {
    klib::usb::disconnect();
    loopback_wire();
    exit_usbg_stillimage();
    klib::usb::clear_events();
}

template <typename Base>
class PtpHostCase : public Base {
protected:
    void ready() {
        ASSERT_TRUE(ptpt_host_notify(1));
        ASSERT_TRUE(wait_state(3));
    }
    // One transaction: the data phase (if any) and the response; an error set on the
    // transport comes back as a response code with no data.
    // `send`: the host's data phase (the payload; the container header is put in front).
    uint16_t transact(uint16_t code, std::vector<uint32_t> params, std::vector<uint8_t>* data = nullptr,
                      std::vector<uint32_t>* out = nullptr, const std::vector<uint8_t>* send = nullptr) {
        std::vector<uint8_t> c(12 + 4 * params.size());
        uint8_t* at = pfw_put32(c.data(), uint32_t(c.size()));
        at = pfw_put16(at, PTP_CONTAINER_COMMAND);
        at = pfw_put16(at, code);
        at = pfw_put32(at, ++id_);
        for (uint32_t p : params) at = pfw_put32(at, p);
        EXPECT_TRUE(ptpt_host_write(c.data(), uint32_t(c.size())));
        if (send != nullptr) {
            std::vector<uint8_t> d(12 + send->size());
            pfw_data_header(d.data(), uint32_t(d.size()), code, id_);
            std::copy(send->begin(), send->end(), d.begin() + 12);
            EXPECT_TRUE(ptpt_host_write(d.data(), uint32_t(d.size())));
        }
        uint32_t inData = 0;
        for (;;) {
            std::vector<uint8_t> p;
            if (!ptpt_host_read(p, 200)) {
                uint16_t e = ptpt_host_take_error();
                if (e == 0) continue;
                EXPECT_TRUE(wait_state(7));
                ready();
                return e;
            }
            // The parts of a data phase come first, as many bytes as its header states.
            if (inData != 0) {
                uint32_t n = p.size() < inData ? uint32_t(p.size()) : inData;
                inData -= n;
                if (data != nullptr) data->insert(data->end(), p.begin(), p.end());
                continue;
            }
            if (p.size() < 12) continue;
            const uint8_t* r = p.data();
            uint32_t stated = pfw_get32(&r);
            uint16_t type = pfw_get16(&r);
            if (type == PTP_CONTAINER_DATA) inData = stated > p.size() ? stated - uint32_t(p.size()) : 0;
            if (type == PTP_CONTAINER_RESPONSE) {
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

}  // namespace ptp_host_case
