// The PTP camera functions as a PC sees them through the transport: DeviceInfo, the
// session, the storages that card changes add and remove, and the object handles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connect/ptp/pfw_alloc.h"
#include "connect/ptp/ptp_dps.h"
#include "connect/ptp/ptp_dsc.h"
#include "drivers/usbg/usbg_still.h"
#include "platform/klib/host.h"
#include "platform/klib/usb_port.h"
#include "platform/sys/sys.h"
#include "platform/usb/ptpt.h"
#include "platform/usb/ptpt_usb.h"
#include "connect/ptp/tests/ptp_host_case.h"
#include "sim/testkit/testkit.h"

namespace ptp_dsc_test {

using namespace ptp_host_case;

// Drives the PTP responder as a host would: operations go out through transact, and the returned
// containers are walked with a cursor that each read moves forward. PtpDsc starts and stops the
// responder around every fixture case, first over a loopback wire, and PtpDscUsb repeats that over
// the simulated USB wire. PtpDps adds the DPS callbacks, which record into the global `heard`, and
// opens a session before the case begins. Callbacks are registered before the responder starts and
// unregistered after it stops. The handle test at the end needs no running responder.
class PtpDsc : public PtpHostCase<::testing::Test> {
protected:
    void SetUp() override {
        loopback_wire();
        start_responder();
    }
    // Kept apart from SetUp so that PtpDscUsb can bring up its own wire first and then start the
    // same responder.
    void start_responder() {
        int context = 0;
        ASSERT_EQ(ptp_dsc_Start(&context), 0);
        ASSERT_TRUE(wait_state(7));
        ready();
    }
    void TearDown() override {
        // Storages can outlast a case within the process, so they are cleared here; otherwise a
        // later case that expects an empty storage list could find a card in it.
        ptp_dsc_ClearStorages();
        EXPECT_EQ(ptp_dsc_Stop(), 0);
        EXPECT_FALSE(ptp_dsc_Running());
    }
};

TEST_F(PtpDsc, DeviceInfoNamesTheMakerTheModelAndThe13OperationsInTableOrder) {
    std::vector<uint8_t> d;
    ASSERT_EQ(transact(0x1001, {}, &d), 0x2001);
    ASSERT_GT(d.size(), 12u);
    // The dataset starts behind the 12-byte container header. Every read advances `at`, so the
    // reads must stay in dataset order; leaving one out would shift all that follow.
    const uint8_t* at = d.data() + 12;
    EXPECT_EQ(pfw_get16(&at), 100);
    EXPECT_EQ(pfw_get32(&at), 0u);
    EXPECT_EQ(pfw_get16(&at), 0);
    EXPECT_EQ(read_string(&at), "");
    EXPECT_EQ(pfw_get16(&at), 0);
    const std::vector<uint16_t> ops = {0x1002, 0x1003, 0x1001, 0x1004, 0x1005, 0x1006, 0x1007,
                                       0x1008, 0x1009, 0x100A, 0x100C, 0x100D, 0x101B};
    // Whole vectors are compared, so the element count and the order both matter, not just which
    // operations are present.
    EXPECT_EQ(read_array16(&at), ops);
    EXPECT_EQ(read_array16(&at), (std::vector<uint16_t>{0x4009, 0x4004, 0x4005}));
    // An empty array still has its count on the wire, so both must be read to bring the cursor to
    // the image formats.
    EXPECT_TRUE(read_array16(&at).empty());
    EXPECT_TRUE(read_array16(&at).empty());
    EXPECT_EQ(read_array16(&at), (std::vector<uint16_t>{0x3002, 0x3801}));
    EXPECT_EQ(read_string(&at), "Qiru Corporation");
    EXPECT_EQ(read_string(&at), "Qiru Digital Still Camera");
    EXPECT_EQ(read_string(&at), "");
    EXPECT_EQ(read_string(&at), "");
    // The cursor must end exactly at the container's end: an extra field or a missing one shows
    // here even if every value before it matched.
    EXPECT_EQ(size_t(at - d.data()), d.size());
    const uint8_t* len = d.data();
    // The container's length field counts its own 12 header bytes as well as the dataset.
    EXPECT_EQ(pfw_get32(&len), d.size());
}

// The steps depend on each other: each answer follows from the session state that the calls before
// it left behind.
TEST_F(PtpDsc, TheSessionOpensOnceAndGuardsTheStorageOperations) {
    EXPECT_EQ(transact(0x1004, {}), 0x2003);
    // A missing session number and a session number of 0 are refused with different codes, and
    // neither opens a session.
    EXPECT_EQ(transact(0x1002, {}), 0x2006);
    EXPECT_EQ(transact(0x1002, {0}), 0x201D);
    EXPECT_EQ(transact(0x1002, {7}), 0x2001);
    std::vector<uint32_t> out;
    // Opening again with 8 does not replace the session; the refusal carries the number of the one
    // already open, 7.
    EXPECT_EQ(transact(0x1002, {8}, nullptr, &out), 0x201E);
    EXPECT_EQ(out, std::vector<uint32_t>{7});
    // With the session open the refusal is about the missing storage parameter, no longer about
    // the session.
    EXPECT_EQ(transact(0x1005, {}), 0x201D);
    EXPECT_EQ(transact(0x1003, {}), 0x2001);
    EXPECT_EQ(transact(0x1003, {}), 0x2003);
}

TEST_F(PtpDsc, CardChangesAddAndRemoveStorages) {
    ASSERT_EQ(transact(0x1002, {1}), 0x2001);
    // A session without any card gets an error response, not a list of zero storages.
    EXPECT_EQ(transact(0x1004, {}), 0x2013);
    uint32_t number = 1;
    // The event is raised with the drive number, and the host sees a storage ID instead: drive 1
    // becomes (1 + 1) << 16 | 1 = 0x00020001.
    ASSERT_EQ(PTP_SendEvent(0x4004, 1, &number), 0);
    std::vector<uint8_t> e;
    ASSERT_TRUE(ptpt_host_read_event(e, 5000));
    const uint8_t* at = e.data() + 12;
    EXPECT_EQ(code_of(e), 0x4004);
    EXPECT_EQ(pfw_get32(&at), 0x00020001u);
    std::vector<uint8_t> d;
    ASSERT_EQ(transact(0x1004, {}, &d), 0x2001);
    at = d.data() + 12;
    // The list is a 32-bit count followed by the IDs, so one card gives 1 and then its ID.
    EXPECT_EQ(pfw_get32(&at), 1u);
    EXPECT_EQ(pfw_get32(&at), 0x00020001u);
    d.clear();
    ASSERT_EQ(transact(0x1005, {0x00020001}, &d), 0x2001);
    at = d.data() + 12;
    EXPECT_EQ(pfw_get16(&at), 0x0004);
    EXPECT_EQ(pfw_get16(&at), 0x0002);
    // The third field is the access capability, here read-only, which agrees with an operation
    // list that has no delete.
    EXPECT_EQ(pfw_get16(&at), 0x0001);
    // Drives 2 and 0 were never added. 0xFFFFFFFF, which the object operations take for all
    // storages, is not accepted where one storage must be named.
    for (uint32_t id : {0x00030001u, 0x00010001u, 0u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(transact(0x1005, {id}), 0x2008);
    }
    ASSERT_EQ(PTP_SendEvent(0x4005, 1, &number), 0);
    ASSERT_TRUE(ptpt_host_read_event(e, 5000));
    at = e.data() + 12;
    EXPECT_EQ(code_of(e), 0x4005);
    EXPECT_EQ(pfw_get32(&at), 0x00020001u);
    // Removing the last card brings back the same refusal as before the first one was added.
    EXPECT_EQ(transact(0x1004, {}), 0x2013);
}

// ---- the DPS files ------------------------------------------------------------------------------

// What the DPS bridge heard.
struct DpsHeard {
    // Codes from the second registered callback, in order of arrival.
    std::vector<int32_t> events;
    // Texts received from the printer, each with the number it was delivered under: 1 for
    // HREQUEST.DPS, 0 for HRSPONSE.DPS.
    std::vector<std::pair<uint32_t, std::string>> files;
    // Completion statuses of the camera's own texts, one per finished send; 0 means the printer
    // read the text.
    std::vector<int32_t> sent;
};
// Global because the callbacks are plain functions without captures and have no other way to reach
// the case. PtpDps::SetUp resets it.
DpsHeard heard;

// An ObjectInfo dataset of a script object named `name`.
std::vector<uint8_t> object_info(const std::string& name, uint32_t size, uint16_t format = PTP_DPS_FORMAT) {
    // 52 fixed bytes, a length byte, two bytes per character including the terminating NUL, and
    // three zero bytes for the empty strings that follow. For "HDISCVRY.DPS" that is 52 + 1 + 26 +
    // 3 = 82.
    std::vector<uint8_t> d(52 + 1 + 2 * (name.size() + 1) + 3, 0);
    uint8_t* at = d.data();
    at = pfw_put32(at, 0);
    at = pfw_put16(at, format);
    at = pfw_put16(at, 0);
    // The size lands at offset 8, behind the storage ID (4), format (2) and protection (2); the
    // fixed fields after it stay zero.
    pfw_put32(at, size);
    pfw_put_string(d.data() + 52, name.c_str());
    return d;
}

class PtpDps : public PtpDsc {
protected:
    void SetUp() override {
        // Cleared before the callbacks are registered, so that nothing recorded by an earlier case
        // is counted in this one.
        heard = DpsHeard{};
        const ptp_dps_callbacks pair{
            [](uint32_t which, const uint8_t* data, uint32_t length) {
                heard.files.emplace_back(which, std::string(reinterpret_cast<const char*>(data), length));
            },
            [](int32_t code, int32_t) { heard.events.push_back(code); }};
        ASSERT_EQ(ptp_dps_Register(&pair), 0);
        // Only one registration is held at a time; a second is refused even with the same pair.
        EXPECT_EQ(ptp_dps_Register(&pair), 13);
        PtpDsc::SetUp();
        ASSERT_EQ(transact(0x1002, {1}), 0x2001);
    }
    void TearDown() override {
        // The responder stops while the callbacks are still registered. The second Unregister then
        // shows that the first really released them.
        PtpDsc::TearDown();
        EXPECT_EQ(ptp_dps_Unregister(), 0);
        EXPECT_EQ(ptp_dps_Unregister(), 7);
    }
    // SendObjectInfo then SendObject of one printer file.
    uint16_t send_file(const std::string& name, const std::string& text, std::vector<uint32_t>* out = nullptr) {
        // The declared size always equals the length of the text. `out` receives the response
        // parameters of SendObjectInfo only.
        std::vector<uint8_t> info = object_info(name, uint32_t(text.size()));
        uint16_t r = transact(0x100C, {0, 0}, nullptr, out, &info);
        // A refused ObjectInfo ends the exchange, so the returned code comes from whichever of the
        // two operations answered last.
        if (r != 0x2001) return r;
        std::vector<uint8_t> body(text.begin(), text.end());
        return transact(0x100D, {}, nullptr, nullptr, &body);
    }
    // Static so that it can be passed as a plain function pointer. It leaves the text alone, since
    // the cases using it keep their texts in std::string.
    static void on_sent(int32_t status, const char*, uint32_t) { heard.sent.push_back(status); }
};

TEST_F(PtpDps, APrinterFindsTheCameraAndExchangesTexts) {
    // The offered object, and the discovery file announcing the printer.
    std::vector<uint32_t> out;
    EXPECT_EQ(transact(0x1006, {0xFFFFFFFF, PTP_DPS_FORMAT}, nullptr, &out), 0x2001);
    EXPECT_EQ(out, std::vector<uint32_t>{1});
    std::vector<uint8_t> d;
    ASSERT_EQ(transact(0x1007, {0xFFFFFFFF, PTP_DPS_FORMAT}, &d), 0x2001);
    const uint8_t* at = d.data() + 12;
    EXPECT_EQ(pfw_get32(&at), 1u);
    EXPECT_EQ(pfw_get32(&at), PTP_DPS_OFFERED);
    EXPECT_EQ(transact(0x1007, {0xFFFFFFFF, 0x3801}), 0x2013);  // images, with no card in a storage
    d.clear();
    ASSERT_EQ(transact(0x1008, {PTP_DPS_OFFERED}, &d), 0x2001);
    // Header, then 52 fixed bytes and the name's length byte, then 13 two-byte units: the 12
    // characters of the name and its NUL.
    ASSERT_GE(d.size(), 12u + 53 + 26);
    at = d.data() + 12 + 4;
    EXPECT_EQ(pfw_get16(&at), PTP_DPS_FORMAT);
    at = d.data() + 12 + 52;
    EXPECT_EQ(read_string(&at), "XXXXXXXX.XXX");
    // HREQUEST is a file the printer writes, so it cannot be read back as an object.
    EXPECT_EQ(transact(0x1008, {PTP_DPS_HREQUEST}), 0x2009);
    EXPECT_EQ(transact(0x1009, {0x80000007}), 0x2009);

    // The name alone announces the printer; the file carries no text.
    ASSERT_EQ(send_file("HDISCVRY.DPS", "", &out), 0x2001);
    EXPECT_EQ(out, (std::vector<uint32_t>{0, 0xFFFFFFFF, PTP_DPS_DISCOVERY}));
    ASSERT_EQ(heard.events, std::vector<int32_t>{PTP_DPS_DISCOVERED});

    // The camera's request: RequestObjectTransfer, then the printer reads it.
    const std::string request = "<?xml version=\"1.0\"?><dps><input><getDeviceStatus/></input></dps>";
    ASSERT_EQ(ptp_dps_SendFile(1, request.c_str(), uint32_t(request.size()), on_sent), 0);
    // One text may be pending at a time, even if the second is meant for the other file. The
    // refused call reports no completion, which is why `sent` later holds a single 0.
    EXPECT_EQ(ptp_dps_SendFile(0, request.c_str(), uint32_t(request.size()), on_sent), 7);
    std::vector<uint8_t> e;
    ASSERT_TRUE(ptpt_host_read_event(e, 5000));
    EXPECT_EQ(code_of(e), 0x4009);
    at = e.data() + 12;
    EXPECT_EQ(pfw_get32(&at), PTP_DPS_DREQUEST);
    d.clear();
    // Asked while the text is still pending, so the size field at offset 8 holds its length; after
    // GetObject has finished the send, that field reads 0.
    ASSERT_EQ(transact(0x1008, {PTP_DPS_DREQUEST}, &d), 0x2001);
    at = d.data() + 12 + 8;
    EXPECT_EQ(pfw_get32(&at), request.size());
    d.clear();
    ASSERT_EQ(transact(0x1009, {PTP_DPS_DREQUEST}, &d), 0x2001);
    ASSERT_EQ(d.size(), 12 + request.size());
    EXPECT_EQ(std::string(d.begin() + 12, d.end()), request);
    EXPECT_EQ(heard.sent, std::vector<int32_t>{0});

    // The printer's answer arrives as HRSPONSE.DPS.
    const std::string answer = "<dps><output><result>10000000</result></output></dps>";
    ASSERT_EQ(send_file("HRSPONSE.DPS", answer), 0x2001);
    ASSERT_EQ(heard.files.size(), 1u);
    EXPECT_EQ(heard.files[0], std::make_pair(0u, answer));

    // A text of nothing is not published; the session's end is told.
    ASSERT_EQ(ptp_dps_SendFile(0, "", 0, on_sent), 0);
    EXPECT_EQ(heard.sent, (std::vector<int32_t>{0, PTP_DPS_NOT_PUBLISHED}));
    // Published and deliberately left unread, so that closing the session finds a send still
    // pending.
    ASSERT_EQ(ptp_dps_SendFile(0, answer.c_str(), uint32_t(answer.size()), on_sent), 0);
    ASSERT_TRUE(ptpt_host_read_event(e, 5000));
    EXPECT_EQ(transact(0x1003, {}), 0x2001);
    // The completion may come after the response to the close, so it is polled for, with a limit
    // that keeps a lost callback from hanging the run.
    for (int i = 0; i < 2000 && heard.sent.size() < 3; ++i) pfw_thread_sleep(1);
    EXPECT_EQ(heard.sent, (std::vector<int32_t>{0, PTP_DPS_NOT_PUBLISHED, PTP_DPS_SESSION_CLOSED}));
    EXPECT_EQ(heard.events.back(), PTP_DPS_SESSION_CLOSED);
}

TEST_F(PtpDps, BadObjectInfoOversizedTextsAndWritesToTheCamerasFilesAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> info;
        uint16_t code;
    };
    // Each dataset departs from an acceptable one in a single respect, for example names of 13 and
    // 11 characters on either side of the required 12, or 20 bytes where the fixed fields alone
    // take 52.
    const Case cases[] = {
        {"13 characters", object_info("HDISCVRY.DPSX", 0), 0x200B},
        {"11 characters", object_info("HDISCVRY.DP", 0), 0x200B},
        {"another format", object_info("HDISCVRY.DPS", 0, 0x3801), 0x200B},
        {"unknown name", object_info("HDISCVRY.DPT", 0), 0x200B},
        {"short dataset", std::vector<uint8_t>(20, 0), 0x200B},
        {"a unit beyond ASCII", [] {
             std::vector<uint8_t> d = object_info("HDISCVRY.DPS", 0);
             d[52 + 1 + 2 * 3 + 1] = 0x01;  // U+0149 in place of 'I'; its low byte still reads 'I'
             return d;
         }(), 0x200B},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(transact(0x100C, {0, 0}, nullptr, nullptr, &c.info), c.code) << c.what;
    }
    // SendObject without its SendObjectInfo.
    std::vector<uint8_t> body(10, 'x');
    // This also shows that none of the refused datasets above was remembered as a valid
    // announcement.
    EXPECT_EQ(transact(0x100D, {}, nullptr, nullptr, &body), 0x2015);
    // 1,024 bytes are taken, 1,025 refused and not delivered.
    ASSERT_EQ(send_file("HREQUEST.DPS", std::string(1024, 'a')), 0x2001);
    EXPECT_EQ(send_file("HREQUEST.DPS", std::string(1025, 'b')), 0x2015);
    // A single entry proves that the 1,025-byte text was dropped whole, not cut to 1,024 and
    // delivered.
    ASSERT_EQ(heard.files.size(), 1u);
    EXPECT_EQ(heard.files[0].first, 1u);
    EXPECT_EQ(heard.files[0].second.size(), 1024u);
    // The camera's published text is never written by the printer.
    const std::string request = "<dps/>";
    ASSERT_EQ(ptp_dps_SendFile(1, request.c_str(), uint32_t(request.size()), on_sent), 0);
    std::vector<uint8_t> e;
    ASSERT_TRUE(ptpt_host_read_event(e, 5000));
    // 600 bytes is well under the 1,024 limit, so the refusal is due to the target file and not to
    // the size.
    EXPECT_EQ(send_file("DREQUEST.DPS", std::string(600, 'z')), 0x2015);
    std::vector<uint8_t> d;
    ASSERT_EQ(transact(0x1009, {PTP_DPS_DREQUEST}, &d), 0x2001);
    EXPECT_EQ(std::string(d.begin() + 12, d.end()), request);
    // The discovery file with data is refused as well.
    EXPECT_EQ(send_file("HDISCVRY.DPS", "x"), 0x2015);
}

TEST_F(PtpDps, ATextHandedBackToItsOwnerIsNotReadAgain) {
    // The DPS client frees a text when its send completes; the printer may still ask again.
    const std::string request = "<dps><input><getCapability/></input></dps>";
    // Allocated at the exact length without a NUL, so only the length passed along marks its end.
    char* text = new char[request.size()];
    std::copy(request.begin(), request.end(), text);
    // Captures nothing, so it converts to the function pointer that SendFile takes. After it has
    // run, `text` is dangling and must not be touched by the case or the responder.
    const auto freeing = [](int32_t status, const char* t, uint32_t) {
        heard.sent.push_back(status);
        delete[] t;
    };
    ASSERT_EQ(ptp_dps_SendFile(1, text, uint32_t(request.size()), freeing), 0);
    std::vector<uint8_t> e;
    ASSERT_TRUE(ptpt_host_read_event(e, 5000));
    std::vector<uint8_t> d;
    ASSERT_EQ(transact(0x1009, {PTP_DPS_DREQUEST}, &d), 0x2001);
    EXPECT_EQ(std::string(d.begin() + 12, d.end()), request);
    ASSERT_EQ(heard.sent, std::vector<int32_t>{0});
    d.clear();
    ASSERT_EQ(transact(0x1008, {PTP_DPS_DREQUEST}, &d), 0x2001);
    ASSERT_GE(d.size(), 12u + 12);
    const uint8_t* at = d.data() + 12 + 8;
    // The object can still be asked about, but its size is now 0 because no text stands behind it.
    EXPECT_EQ(pfw_get32(&at), 0u);
    d.clear();
    ASSERT_EQ(transact(0x1009, {PTP_DPS_DREQUEST}, &d), 0x2001);
    // A bare header: the read succeeds with an empty data phase instead of going back to the freed
    // buffer.
    EXPECT_EQ(d.size(), 12u);
    // A second completion would delete the same buffer twice.
    EXPECT_EQ(heard.sent, std::vector<int32_t>{0});
}

TEST_F(PtpDps, ReadingTheOtherCameraFileLeavesAPublishedTextPending) {
    const std::string answer = "<dps><output><result>10000000</result></output></dps>";
    // Number 0 publishes the text as DRSPONSE, number 1 as DREQUEST.
    ASSERT_EQ(ptp_dps_SendFile(0, answer.c_str(), uint32_t(answer.size()), on_sent), 0);
    std::vector<uint8_t> e;
    ASSERT_TRUE(ptpt_host_read_event(e, 5000));
    std::vector<uint8_t> d;
    ASSERT_EQ(transact(0x1009, {PTP_DPS_DREQUEST}, &d), 0x2001);
    // Reading DREQUEST, which has no text, succeeds but must not complete the send waiting under
    // DRSPONSE.
    EXPECT_TRUE(heard.sent.empty());
    d.clear();
    ASSERT_EQ(transact(0x1009, {PTP_DPS_DRSPONSE}, &d), 0x2001);
    EXPECT_EQ(std::string(d.begin() + 12, d.end()), answer);
    EXPECT_EQ(heard.sent, std::vector<int32_t>{0});
}

TEST_F(PtpDps, AnObjectInfoFillingAWholeTransferIsReadFromItsFirstPacket) {
    // A full part is followed by an empty one, which holds no dataset.
    std::vector<uint8_t> data(PTPT_BUFFER_SIZE / 2, 0);
    // The data phase must carry the command's transaction number. It is built before the command
    // increments `id_`, hence the + 1.
    pfw_data_header(data.data(), uint32_t(data.size()), 0x100C, id_ + 1);
    const std::vector<uint8_t> info = object_info("HDISCVRY.DPS", 0);
    std::copy(info.begin(), info.end(), data.begin() + 12);
    // 12 header bytes and two 4-byte parameters, both zero as in send_file.
    std::vector<uint8_t> c(20);
    uint8_t* at = pfw_put32(c.data(), uint32_t(c.size()));
    at = pfw_put16(at, PTP_CONTAINER_COMMAND);
    at = pfw_put16(at, 0x100C);
    at = pfw_put32(at, ++id_);
    at = pfw_put32(at, 0);
    pfw_put32(at, 0);
    ASSERT_TRUE(ptpt_host_write(c.data(), uint32_t(c.size())));
    ASSERT_TRUE(ptpt_host_write(data.data(), uint32_t(data.size())));
    ASSERT_TRUE(ptpt_host_write(data.data(), 0));
    std::vector<uint8_t> r;
    ASSERT_TRUE(ptpt_host_read(r, 5000)) << "error " << ptpt_host_take_error();
    EXPECT_EQ(code_of(r), 0x2001);
    // 12 header bytes plus three parameters; the third, at offset 20, is the handle given to the
    // announced file.
    ASSERT_EQ(r.size(), 24u);
    const uint8_t* q = r.data() + 20;
    EXPECT_EQ(pfw_get32(&q), PTP_DPS_DISCOVERY);
    EXPECT_TRUE(wait_state(3));
}

TEST_F(PtpDps, ACameraTextLargerThanOneTransferIsReadWhole) {
    // 70,000 bytes more than a full part, so the text has to be sent in several parts. The
    // 1,024-byte limit concerns the printer's texts, not the camera's.
    std::string big(PTPT_BUFFER_SIZE / 2 + 70000, 'q');
    // Scattered letters make a lost, repeated or swapped part visible: offset 0 gets 'a', 97 gets
    // 't', 194 gets 'm'.
    for (size_t i = 0; i < big.size(); i += 97) big[i] = char('a' + i % 26);
    ASSERT_EQ(ptp_dps_SendFile(1, big.c_str(), uint32_t(big.size()), on_sent), 0);
    std::vector<uint8_t> e;
    ASSERT_TRUE(ptpt_host_read_event(e, 5000));
    std::vector<uint8_t> d;
    ASSERT_EQ(transact(0x1009, {PTP_DPS_DREQUEST}, &d), 0x2001);
    ASSERT_EQ(d.size(), 12 + big.size());
    EXPECT_EQ(std::string(d.begin() + 12, d.end()), big);
    EXPECT_EQ(heard.sent, std::vector<int32_t>{0});
}

// The same responder through the still-image function: the PC on the USB wire.
class PtpDscUsb : public PtpDsc {
protected:
    // Does not call PtpDsc::SetUp, which would set up the loopback wire.
    void SetUp() override {
        usb_wire_up();
        start_responder();
    }
    void TearDown() override {
        // The responder is stopped while its wire still exists; only then is the wire taken down.
        PtpDsc::TearDown();
        usb_wire_down();
    }
    // A member, so it is constructed before SetUp and destroyed after TearDown, spanning all the
    // work in between.
    sys::AttachThread attach_;
};

TEST_F(PtpDscUsb, APcOnTheCableReadsTheDeviceInfoAndOpensASession) {
    ptp_dsc_ClearStorages();  // whatever cards the process's earlier cases left
    EXPECT_TRUE(klib::usb::configured());
    std::vector<uint8_t> d;
    ASSERT_EQ(transact(0x1001, {}, &d), 0x2001);
    ASSERT_GT(d.size(), 12u);
    // Skips the 8 bytes of standard version, extension ID and extension version.
    const uint8_t* at = d.data() + 12 + 8;
    EXPECT_EQ(read_string(&at), "");
    EXPECT_EQ(pfw_get16(&at), 0);
    // Only the count is checked. The four arrays after it are read just to move the cursor on to
    // the maker's name.
    EXPECT_EQ(read_array16(&at).size(), 13u);
    (void)read_array16(&at);
    (void)read_array16(&at);
    (void)read_array16(&at);
    (void)read_array16(&at);
    EXPECT_EQ(read_string(&at), "Qiru Corporation");
    EXPECT_EQ(read_string(&at), "Qiru Digital Still Camera");
    // The session's guards, each refusal coming back as the response alone on bulk-in.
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

// A PC lists the storages with the card out, reading bulk-in for the data phase as it does:
// the response, Store Not Available, comes there at once in place of the data, and the
// PC's next command is served without a halt to clear.
TEST_F(PtpDscUsb, WithTheCardOutTheStorageListIsAnsweredOnBulkInAtOnce) {
    ptp_dsc_ClearStorages();
    ASSERT_EQ(transact(0x1002, {5}), 0x2001);
    // The command is built by hand so that the very first bulk-in read, with its own shorter time
    // limit, can be examined.
    std::vector<uint8_t> c(12);
    uint8_t* at = pfw_put32(c.data(), 12);
    at = pfw_put16(at, PTP_CONTAINER_COMMAND);
    at = pfw_put16(at, 0x1004);
    pfw_put32(at, ++id_);
    ASSERT_TRUE(ptpt_host_write(c.data(), 12));
    std::vector<uint8_t> r;
    ASSERT_TRUE(ptpt_host_read(r, 1000)) << "halted: bulk-in " << klib::usb::halted(klib::usb::kBulkIn)
                                          << ", bulk-out " << klib::usb::halted(klib::usb::kBulkOut);
    ASSERT_EQ(r.size(), 12u);
    EXPECT_EQ(r[4], PTP_CONTAINER_RESPONSE);
    EXPECT_EQ(code_of(r), 0x2013);
    const uint8_t* q = r.data() + 8;
    // The response must carry this command's transaction number, which rules out a leftover from
    // the session's opening.
    EXPECT_EQ(pfw_get32(&q), id_);
    EXPECT_FALSE(klib::usb::halted(klib::usb::kBulkOut));
    EXPECT_FALSE(klib::usb::halted(klib::usb::kBulkIn));
    ASSERT_TRUE(wait_state(3));
    std::vector<uint8_t> d;
    EXPECT_EQ(transact(0x1001, {}, &d), 0x2001);
    EXPECT_GT(d.size(), 12u);
    EXPECT_EQ(transact(0x1003, {}), 0x2001);
}

TEST(PtpDscHandles, HandlesCarryStorageFolderAndFile) {
    struct Case {
        uint32_t handle;
        uint16_t format;
        uint32_t storage, folder, file;
    };
    // The file number takes the low 14 bits, the folder sits above it and the storage starts at
    // bit 24: 103 * 0x4000 + 165 = 0x0019C0A5, and storage 1 adds 0x01000000. A handle with the
    // top bit set names no image, so its format is 0.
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
        // Only image handles are encoded back, since EncodeHandle takes no argument that could ask
        // for the top bit.
        if (c.format != 0) {
            EXPECT_EQ(ptp_dsc_EncodeHandle(h.storage, h.folder, h.file), c.handle);
        }
    }
    // A null context is refused, so nothing is left running in a test that has no fixture to stop
    // it.
    EXPECT_EQ(ptp_dsc_Start(nullptr), 2);
}

}  // namespace ptp_dsc_test
