// The PTP responder core over the transport's host side: command decoding, routing by
// direction, the data phase in halves, errors through the transport, events and requests.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "connect/ptp/ptp_api.h"
#include "connect/ptp/pfw_alloc.h"
#include "connect/ptp/tests/ptp_host_case.h"
#include "platform/usb/ptpt.h"
#include "platform/usb/ptpt_usb.h"

namespace ptp_core_test {

constexpr uint32_t kHalf = PTPT_BUFFER_SIZE / 2;

ptp_transaction g_last;
uint32_t g_outTotal = 0;  // bytes of the data phase after the header
uint32_t g_outDone = 0;
uint32_t g_inBytes = 0;
std::atomic<int32_t> g_apiError{0};
std::atomic<uint32_t> g_apiRequest{0};

int32_t accept(ptp_transaction* t, const uint8_t*, uint32_t) {
    g_last = *t;
    g_outDone = 0;
    g_inBytes = 0;
    return 0;
}
int32_t respond_ok(ptp_transaction* t, uint8_t* buffer, uint32_t, uint32_t* length) {
    uint32_t params[1] = {g_inBytes};
    *length = pfw_response_container(buffer, 0x2001, t->id, t->code == 0x100D ? 1 : 0, params);
    return 0;
}
int32_t fill(ptp_transaction* t, uint8_t* buffer, uint32_t size, uint32_t* length) {
    uint32_t n = 0;
    if (g_outDone == 0) n = pfw_data_header(buffer, g_outTotal + 12, t->code, t->id);
    while (n < size && g_outDone < g_outTotal) buffer[n++] = uint8_t(g_outDone++);
    *length = n;
    return 0;
}
int32_t consume(ptp_transaction*, uint8_t*, uint32_t size, uint32_t* length) {
    (void)size;
    g_inBytes += *length;
    return 0;
}
int32_t build_event(uint16_t code, uint32_t count, const uint32_t* params, uint8_t* buffer, uint32_t* length) {
    *length = pfw_event_container(buffer, code, count, params);
    return 0;
}
int32_t upper(uint32_t, void*) { return 0; }
void api(uint32_t kind, int32_t value, void*) {
    if (kind == 1) g_apiError = value;
    if (kind == 9) g_apiRequest = uint32_t(value);
}

// The check of an operation the responder refuses (a parameter it cannot take).
int32_t refuse(ptp_transaction*, const uint8_t*, uint32_t) { return 0x201D; }
// Data handlers that give up: before the first part (nothing to list), or after one full part.
int32_t nothing_to_list(ptp_transaction*, uint8_t*, uint32_t, uint32_t*) { return 0x2013; }
int32_t fail_second_part(ptp_transaction* t, uint8_t* buffer, uint32_t size, uint32_t* length) {
    if (g_outDone != 0) {
        pfw_thread_sleep(200);  // the PC has the first part by then
        return 0x2019;
    }
    uint32_t n = pfw_data_header(buffer, 2 * size, t->code, t->id);
    while (n < size) buffer[n++] = 0x5A;
    g_outDone = n;
    *length = n;
    return 0;
}

const ptp_operation kOps[] = {
    {0x1002, PTP_DIR_NONE, accept, nullptr, respond_ok},
    {0x100C, PTP_DIR_IN, refuse, consume, respond_ok},
    {0x1001, PTP_DIR_OUT, accept, fill, respond_ok},
    {0x100D, PTP_DIR_IN, accept, consume, respond_ok},
    {0x1004, PTP_DIR_OUT, accept, nothing_to_list, respond_ok},
    {0x1008, PTP_DIR_OUT, accept, fail_second_part, respond_ok},
    {0, 0, nullptr, nullptr, nullptr},
};
const ptp_event_row kEvents[] = {{0x4004, build_event}, {0, nullptr}};

bool wait_state(uint32_t state) {
    for (int i = 0; i < 2000; ++i) {
        if (PTP_GetState() == state) return true;
        pfw_thread_sleep(1);
    }
    return false;
}

std::vector<uint8_t> command(uint16_t code, uint32_t id, std::vector<uint32_t> params, uint32_t stated = 0) {
    std::vector<uint8_t> c(12 + 4 * params.size());
    uint8_t* at = pfw_put32(c.data(), stated != 0 ? stated : uint32_t(c.size()));
    at = pfw_put16(at, PTP_CONTAINER_COMMAND);
    at = pfw_put16(at, code);
    at = pfw_put32(at, id);
    for (uint32_t p : params) at = pfw_put32(at, p);
    return c;
}

uint16_t code_of(const std::vector<uint8_t>& c) { return c.size() >= 8 ? uint16_t(c[6] | c[7] << 8) : 0; }

class PtpCore : public ::testing::Test {
protected:
    void SetUp() override {
        ptpt_select_usb(false);  // the test plays the PC on the transport's loopback
        start();
    }
    void start() {
        dps_worker_info.callback = upper;
        dps_worker_info.operations = kOps;
        dps_worker_info.events = kEvents;
        g_apiError = 0;
        ASSERT_EQ(PTP_Start(1, api, nullptr), 0);
        ASSERT_TRUE(wait_state(7));
        ready();
    }
    void TearDown() override {
        PTP_Stop();
        EXPECT_FALSE(ptpt_host_is_open());
        dps_worker_info.operations = nullptr;
        dps_worker_info.events = nullptr;
    }
    void ready() {
        ASSERT_TRUE(ptpt_host_notify(1));
        ASSERT_TRUE(wait_state(3));
        for (int i = 0; i < 2000 && ptpt_host_take_status() != 0x2001; ++i) pfw_thread_sleep(1);
    }
    std::vector<uint8_t> read() {
        std::vector<uint8_t> p;
        EXPECT_TRUE(ptpt_host_read(p, 5000));
        return p;
    }
    // A data phase of `payload` bytes after its header, read by the host as the parts of
    // the given sizes, then the response; its bytes as the responder made them.
    struct PartsCase {
        uint32_t payload;
        std::vector<uint32_t> parts;
    };
    void expect_parts(const std::vector<PartsCase>& cases) {
        uint32_t id = 1;
        for (const PartsCase& k : cases) {
            SCOPED_TRACE(k.payload);
            g_outTotal = k.payload;
            auto c = command(0x1001, id++, {});
            ASSERT_TRUE(ptpt_host_write(c.data(), uint32_t(c.size())));
            std::vector<uint8_t> all;
            for (uint32_t expected : k.parts) {
                auto p = read();
                EXPECT_EQ(p.size(), expected);
                all.insert(all.end(), p.begin(), p.end());
            }
            auto r = read();
            EXPECT_EQ(r.size(), 12u);
            EXPECT_EQ(code_of(r), 0x2001);
            ASSERT_EQ(all.size(), k.payload + 12);
            bool same = true;
            for (uint32_t i = 0; i < k.payload && same; ++i) same = all[12 + i] == uint8_t(i);
            EXPECT_TRUE(same);
            ASSERT_TRUE(wait_state(3));
        }
    }
    uint16_t wait_error() {
        for (int i = 0; i < 2000; ++i) {
            uint16_t e = ptpt_host_take_error();
            if (e != 0) return e;
            pfw_thread_sleep(1);
        }
        return 0;
    }
};

TEST_F(PtpCore, CommandsDecodeAtMostFiveParametersFromTheSmallerLength) {
    // Seven parameters (40 bytes) decode as five.
    auto c = command(0x1002, 7, {1, 2, 3, 4, 5, 6, 7});
    ASSERT_TRUE(ptpt_host_write(c.data(), uint32_t(c.size())));
    auto r = read();
    EXPECT_EQ(code_of(r), 0x2001);
    EXPECT_EQ(g_last.count, 5u);
    EXPECT_EQ(g_last.id, 7u);
    EXPECT_EQ(g_last.params[4], 5u);
    ASSERT_TRUE(wait_state(3));
    // A container stating 16 bytes of 20 received has one parameter.
    c = command(0x1002, 8, {9, 10}, 16);
    ASSERT_TRUE(ptpt_host_write(c.data(), uint32_t(c.size())));
    read();
    EXPECT_EQ(g_last.count, 1u);
    EXPECT_EQ(g_last.params[0], 9u);
    ASSERT_TRUE(wait_state(3));
    // Eight bytes stating 40 decode nothing, not the last transaction: operation code 0 has no row.
    c = command(0x1002, 9, {}, 40);
    ASSERT_TRUE(ptpt_host_write(c.data(), 8));
    EXPECT_EQ(wait_error(), 0x2005);
    EXPECT_TRUE(wait_state(7));
}

TEST_F(PtpCore, AnUnknownOperationIsNotSupportedAndTheHostsReadinessResumes) {
    auto c = command(0x9999, 3, {});
    ASSERT_TRUE(ptpt_host_write(c.data(), uint32_t(c.size())));
    EXPECT_EQ(wait_error(), 0x2005);
    ASSERT_TRUE(wait_state(7));
    EXPECT_EQ(g_apiError.load(), 0x2005);
    ready();
    c = command(0x1002, 4, {1});
    ASSERT_TRUE(ptpt_host_write(c.data(), uint32_t(c.size())));
    EXPECT_EQ(code_of(read()), 0x2001);
}

TEST_F(PtpCore, TheDataPhaseTravelsInHalvesAndAFullLastChunkIsFollowedByAnEmptyOne) {
    expect_parts({
        {100, {112}},
        {kHalf - 12, {kHalf, 0}},
        {kHalf + 50, {kHalf, 62}},
        {2 * kHalf - 12, {kHalf, kHalf, 0}},
    });
}

TEST_F(PtpCore, HostDataIsConsumedChunkByChunk) {
    auto c = command(0x100D, 5, {});
    ASSERT_TRUE(ptpt_host_write(c.data(), uint32_t(c.size())));
    ASSERT_TRUE(wait_state(5));
    std::vector<uint8_t> part(kHalf, 0xAB);
    ASSERT_TRUE(ptpt_host_write(part.data(), kHalf));
    ASSERT_TRUE(ptpt_host_write(part.data(), 100));
    auto r = read();
    EXPECT_EQ(code_of(r), 0x2001);
    const uint8_t* at = r.data() + 12;
    EXPECT_EQ(pfw_get32(&at), kHalf + 100);
}

TEST_F(PtpCore, ATransportErrorWaitsForTheTransportToBeReadyAgain) {
    // Readiness while idle changes nothing: the next command is served.
    ASSERT_TRUE(ptpt_host_notify(6));
    auto c = command(0x1002, 11, {1});
    ASSERT_TRUE(ptpt_host_write(c.data(), uint32_t(c.size())));
    EXPECT_EQ(code_of(read()), 0x2001);
    ASSERT_TRUE(wait_state(3));
    EXPECT_EQ(g_apiError.load(), 0);
    // A transport error is told to the upper layer, and the responder waits for the transport.
    ASSERT_TRUE(ptpt_host_notify(5));
    ASSERT_TRUE(wait_state(7));
    EXPECT_EQ(g_apiError.load(), 0x2002);
    // The transport ready again: busy, the cancel, then ready for the next command.
    ptpt_host_take_status();
    ASSERT_TRUE(ptpt_host_notify(6));
    ASSERT_TRUE(wait_state(3));
    uint16_t status = 0;
    for (int i = 0; i < 2000 && status != 0x2001; ++i) {
        status = ptpt_host_take_status();
        pfw_thread_sleep(1);
    }
    EXPECT_EQ(status, 0x2001);
    c = command(0x1002, 12, {1});
    ASSERT_TRUE(ptpt_host_write(c.data(), uint32_t(c.size())));
    EXPECT_EQ(code_of(read()), 0x2001);
}

// The host's data phase of an operation the responder refuses ends with the halt: it never
// reaches the responder as the next command once the host has made it ready again.
TEST_F(PtpCore, TheDataPhaseOfARefusedOperationNeverBecomesTheNextCommand) {
    auto c = command(0x100C, 21, {0, 0});
    std::vector<uint8_t> d(12 + 40, 0x11);
    pfw_data_header(d.data(), uint32_t(d.size()), 0x100C, 21);
    ASSERT_TRUE(ptpt_host_write(c.data(), uint32_t(c.size())));
    ptpt_host_write(d.data(), uint32_t(d.size()));  // before or after the halt: refused either way
    EXPECT_EQ(wait_error(), 0x201D);
    ASSERT_TRUE(wait_state(7));
    ready();
    c = command(0x1002, 22, {1});
    ASSERT_TRUE(ptpt_host_write(c.data(), uint32_t(c.size())));
    auto r = read();
    EXPECT_EQ(code_of(r), 0x2001);
    EXPECT_EQ(g_last.code, 0x1002) << "the next command is the host's";
    ASSERT_TRUE(wait_state(3));
}

TEST_F(PtpCore, EventsRequestsAndASecondStart) {
    EXPECT_EQ(PTP_Start(1, api, nullptr), -16);
    uint32_t storage = 0x00010001;
    EXPECT_EQ(PTP_SendEvent(0x4004, 1, &storage), 0);
    std::vector<uint8_t> e;
    ASSERT_TRUE(ptpt_host_read_event(e, 5000));
    EXPECT_EQ(e.size(), 16u);
    EXPECT_EQ(code_of(e), 0x4004);
    g_apiRequest = 0;
    EXPECT_EQ(PTP_PostRequest(9, 42, nullptr), 0);
    for (int i = 0; i < 2000 && g_apiRequest.load() == 0; ++i) pfw_thread_sleep(1);
    EXPECT_EQ(g_apiRequest.load(), 42u);
}

// The same responder with the PC on the USB wire: a part of a data phase crosses the
// still-image function's window in transfers of half the window, and each camera send still
// reaches the host as one read, ended where the send ends.
class PtpCoreUsb : public PtpCore {
protected:
    void SetUp() override {
        ptp_host_case::usb_wire_up();
        start();
    }
    void TearDown() override {
        PtpCore::TearDown();
        ptp_host_case::usb_wire_down();
    }
    sys::AttachThread attach_;
};

constexpr uint32_t kWindowHalf = 32 * 1024;  // what one transfer of the function moves at most

TEST_F(PtpCoreUsb, EachBufferFullReachesTheHostAsOneReadWhateverTransfersItCrossedIn) {
    expect_parts({
        {100, {112}},
        {kWindowHalf - 12, {kWindowHalf}},          // one whole transfer: a zero-length packet ends it
        {2 * kWindowHalf - 12, {2 * kWindowHalf}},  // two
        {40000, {40012}},
        {kHalf - 12, {kHalf, 0}},
        {kHalf + kWindowHalf - 12, {kHalf, kWindowHalf}},
        {kHalf + 50, {kHalf, 62}},
    });
}

TEST_F(PtpCoreUsb, HostDataEndingOnAWholeTransferIsTakenWhole) {
    // The host's data phase as a PC writes it: a half at a time, the rest in one write (an
    // empty one after a last full half).
    for (uint32_t total : {100u, kWindowHalf, 2 * kWindowHalf, 40000u, kHalf, kHalf + kWindowHalf, kHalf + 100}) {
        SCOPED_TRACE(total);
        auto c = command(0x100D, total, {});
        ASSERT_TRUE(ptpt_host_write(c.data(), uint32_t(c.size())));
        std::vector<uint8_t> data(total, 0xAB);
        uint32_t at = 0;
        for (; total - at >= kHalf; at += kHalf) ASSERT_TRUE(ptpt_host_write(data.data() + at, kHalf));
        ASSERT_TRUE(ptpt_host_write(data.data() + at, total - at));
        auto r = read();
        EXPECT_EQ(code_of(r), 0x2001);
        ASSERT_EQ(r.size(), 16u);
        const uint8_t* q = r.data() + 12;
        EXPECT_EQ(pfw_get32(&q), total);
        ASSERT_TRUE(wait_state(3));
    }
}

// A refused operation is answered where the PC waits for it. Refused before any of its data
// went to the PC: the response alone on bulk-in, nothing halted, and the next command is
// served as it comes. Refused inside the camera's data phase: bulk-in halts under the PC's
// read; inside the PC's data phase: bulk-out halts under its write. A halt leaves the error
// as the device status, and the camera ready again once the PC has cleared it.
TEST_F(PtpCoreUsb, ARefusedOperationIsAnsweredOnTheEndpointThePcWaitsOn) {
    enum Halt { kNone, kIn, kOut };
    struct Case {
        uint16_t code;
        uint16_t error;
        uint32_t before;  // bytes of the camera's data phase the PC reads first
        Halt halt;
    };
    const Case cases[] = {
        {0x9999, 0x2005, 0, kNone},      // no such operation
        {0x1004, 0x2013, 0, kNone},      // its data handler has nothing to give
        {0x1008, 0x2019, kHalf, kIn},    // its data handler fails after a full part
        {0x100C, 0x201D, 0, kOut},       // refused with the PC's data on its way
    };
    uint32_t id = 40;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        ++id;
        auto c = command(k.code, id, {});
        ASSERT_TRUE(ptpt_host_write(c.data(), uint32_t(c.size())));
        std::vector<uint8_t> p;
        if (k.halt == kOut) {
            std::vector<uint8_t> d(12 + 40, 0x11);
            pfw_data_header(d.data(), uint32_t(d.size()), k.code, id);
            EXPECT_FALSE(ptpt_host_write(d.data(), uint32_t(d.size())));
        } else {
            if (k.before != 0) {
                ASSERT_TRUE(ptpt_host_read(p, 2000));
                EXPECT_EQ(p.size(), k.before);
            }
            p.clear();
            EXPECT_EQ(ptpt_host_read(p, 2000), k.halt == kNone);
        }
        EXPECT_EQ(klib::usb::halted(klib::usb::kBulkIn), k.halt == kIn);
        EXPECT_EQ(klib::usb::halted(klib::usb::kBulkOut), k.halt == kOut);
        if (k.halt == kNone) {
            ASSERT_EQ(p.size(), 12u);
            EXPECT_EQ(p[4], PTP_CONTAINER_RESPONSE);
            EXPECT_EQ(code_of(p), k.error);
            const uint8_t* at = p.data() + 8;
            EXPECT_EQ(pfw_get32(&at), id);
            ASSERT_TRUE(wait_state(3));
        } else {
            EXPECT_EQ(wait_error(), k.error);
            ready();
        }
        EXPECT_EQ(g_apiError.load(), k.error);
        g_apiError = 0;
        // The next command, without a word from the PC in between.
        c = command(0x1002, ++id, {1});
        ASSERT_TRUE(ptpt_host_write(c.data(), uint32_t(c.size())));
        EXPECT_EQ(code_of(read()), 0x2001);
        ASSERT_TRUE(wait_state(3));
    }
}

TEST(PtpCoreStopped, EventsAndRequestsNeedARunningResponder) {
    uint32_t storage = 1;
    EXPECT_EQ(PTP_SendEvent(0x4004, 1, &storage), -5);
    EXPECT_EQ(PTP_PostRequest(9, 1, nullptr), -5);
    EXPECT_EQ(PTP_Start(2, api, nullptr), -22);
    PTP_Stop();  // logged, nothing else
    EXPECT_EQ(PTP_GetState(), 0u);
}

}  // namespace ptp_core_test
