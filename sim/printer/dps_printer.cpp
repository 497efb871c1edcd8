/*
 * Plays the printer's end of a PTP link on one thread, the only one that runs transactions, so
 * they never overlap. Once the session is open, the loop in run sends at most one queued request
 * of its own, waits for an event that names an object, reads it, and either answers it or takes it
 * as the reply to its own request. The queue, the transaction number and the reported status
 * belong to that thread and need no lock. What other threads read or set meanwhile (the recorded
 * lists, the job count, the job error) is guarded by lock_.
 */
#include "sim/printer/dps_printer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/bytes/byte_order.h"
#include "platform/usb/ptpt.h"
#include "platform/sys/sys.h"

namespace sim {

namespace {

// The one object format for both directions: object_info writes it for each text sent, and run
// asks the camera for handles of this format.
constexpr uint16_t kScript = 0x3002;

// A field of a message being built; the field is laid out apart and copied in, so that the
// compiler sees the copy bounded by the message.
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    uint8_t field[4];
    ByteOrder_WriteLE32(field, x);
    std::copy(field, field + sizeof field, v.begin() + static_cast<std::ptrdiff_t>(at));
}
// The caller sizes v beforehand: at + 2 must not pass its end, as nothing is checked here. The
// bytes are little-endian on any host, so 0x3002 is stored as 02 30.
void put16(std::vector<uint8_t>& v, size_t at, uint16_t x) {
    uint8_t field[2];
    ByteOrder_WriteLE16(field, x);
    std::copy(field, field + sizeof field, v.begin() + static_cast<std::ptrdiff_t>(at));
}

// Lays out a PTP ObjectInfo: 52 fixed bytes, a name of 16-bit characters led by its count, and
// three zero bytes for the empty strings that follow. The count includes the closing null, so
// "HREQUEST.DPS" (12 characters) gives a count of 13 and 52 + 1 + 26 + 3 = 82 bytes.
std::vector<uint8_t> object_info(const std::string& name, uint32_t size) {
    std::vector<uint8_t> d(52 + 1 + 2 * (name.size() + 1) + 3, 0);
    put16(d, 4, kScript);
    put32(d, 8, size);
    d[52] = uint8_t(name.size() + 1);
    // The cast to uint8_t keeps a char above 0x7F from being sign-extended: 0xE9 becomes 0x00E9,
    // not 0xFFE9.
    for (size_t i = 0; i < name.size(); ++i) put16(d, 53 + 2 * i, uint8_t(name[i]));
    return d;
}

// The text between <tag> and </tag>, from `from` on.
std::string element(const std::string& text, const std::string& tag, size_t* from = nullptr) {
    size_t start = from != nullptr ? *from : 0;
    // Only a tag without attributes is found, since ">" must follow the name at once. A missing
    // element and an empty one both give "".
    size_t a = text.find("<" + tag + ">", start);
    if (a == std::string::npos) return "";
    a += tag.size() + 2;
    size_t b = text.find("</" + tag + ">", a);
    if (b == std::string::npos) return "";
    // Leaves the caller at the closing tag, so the next call finds the next element of the same
    // name. When nothing is found *from stays as it was.
    if (from != nullptr) *from = b;
    return text.substr(a, b - a);
}

const char* const kOperations[] = {"configurePrintService", "getCapability", "getJobStatus", "getDeviceStatus",
                                   "startJob", "abortJob", "continueJob"};

std::string operation_of(const std::string& text) {
    // The order of the list decides, not the order in the text. Only the start of the tag is
    // compared, so <startJob>, <startJob/> and a tag with attributes all match.
    for (const char* op : kOperations) {
        if (text.find(std::string("<") + op) != std::string::npos) return op;
    }
    return "";
}

// Leaves <dps> open: every text built on it has to close with </dps>.
const std::string kHead = "<?xml version=\"1.0\"?>\n<dps xmlns=\"http://www.cipa.jp/dps/schema/\">\n";

}  // namespace

void DpsPrinter::start(const PrinterScript& script) {
    // An earlier run is joined first, so no thread is reading script_ while it is replaced. The
    // new thread does not exist yet, which is why this write needs no lock.
    stop();
    script_ = script;
    stop_ = false;
    sys::make_folders(sys::root() + "/sim/printer");
    sys::ThreadAttr attr;
    attr.name = "sim printer";
    attr.role = sys::ThreadRole::Device;
    // The thread works on this object through a bare pointer, so the object has to outlive it; the
    // destructor sees to that by calling stop.
    sys::thread_create(&thread_, attr,
                       [](void* self) -> void* {
                           static_cast<DpsPrinter*>(self)->run();
                           return nullptr;
                       },
                       this);
}

void DpsPrinter::stop() {
    // Makes stop harmless before the first start and when called twice.
    if (thread_ == nullptr) return;
    // The thread looks at the flag between its timed reads and between images, so the join returns
    // after the step in progress, not at once.
    stop_ = true;
    sys::thread_join(thread_);
    thread_ = nullptr;
}

void DpsPrinter::set_job_error(const std::string& errorStatus, const std::string& errorReason) {
    std::lock_guard<sys::Mutex> l(lock_);
    script_.errorStatus = errorStatus;
    script_.errorReason = errorReason;
}

std::vector<std::string> DpsPrinter::requests() {
    // Hands out a copy made under the lock, so the caller can walk it while the printer goes on
    // adding. The getters below do the same.
    std::lock_guard<sys::Mutex> l(lock_);
    return requests_;
}
std::vector<std::string> DpsPrinter::answers() {
    std::lock_guard<sys::Mutex> l(lock_);
    return answers_;
}
std::vector<uint32_t> DpsPrinter::jobFiles() {
    std::lock_guard<sys::Mutex> l(lock_);
    return jobFiles_;
}
std::vector<uint32_t> DpsPrinter::jobSizes() {
    std::lock_guard<sys::Mutex> l(lock_);
    return jobSizes_;
}
std::vector<std::string> DpsPrinter::files() {
    std::lock_guard<sys::Mutex> l(lock_);
    return files_;
}
uint32_t DpsPrinter::jobs() {
    std::lock_guard<sys::Mutex> l(lock_);
    return jobs_;
}

// Runs one PTP transaction: a command, an optional data phase from `out`, then reads until the
// response arrives. Returns the response code, or the error taken from the transport, or 0 when a
// write failed without one, the reads ran out or the printer is stopping. Callers therefore
// compare with 0x2001, PTP's OK, and treat all else as failure.
uint16_t DpsPrinter::transact(uint16_t code, const std::vector<uint32_t>& params, std::vector<uint8_t>* in,
                              const std::vector<uint8_t>* out, std::vector<uint32_t>* response) {
    // Each container starts with 12 bytes: length, type (1 command, 2 data, 3 response), code and
    // transaction number. A command with two parameters is thus 12 + 8 = 20 bytes long.
    std::vector<uint8_t> c(12 + 4 * params.size());
    put32(c, 0, uint32_t(c.size()));
    put16(c, 4, 1);
    put16(c, 6, code);
    put32(c, 8, ++id_);
    for (size_t i = 0; i < params.size(); ++i) put32(c, 12 + 4 * i, params[i]);
    if (!ptpt_host_write(c.data(), uint32_t(c.size()))) return 0;
    if (out != nullptr) {
        std::vector<uint8_t> d(12 + out->size());
        put32(d, 0, uint32_t(d.size()));
        put16(d, 4, 2);
        put16(d, 6, code);
        // The data phase carries the number of its command, so id_ is not advanced again.
        put32(d, 8, id_);
        std::copy(out->begin(), out->end(), d.begin() + 12);
        if (!ptpt_host_write(d.data(), uint32_t(d.size()))) {
            // Refused with the data on its way: the camera halted bulk-out under it.
            uint16_t e = ptpt_host_take_error();
            if (e != 0) ptpt_host_notify(1);
            return e;
        }
    }
    // The limit counts every read, those that bring data as well as those that time out.
    for (int waited = 0; waited < 600 && !stop_; ++waited) {
        std::vector<uint8_t> p;
        if (!ptpt_host_read(p, 100)) {
            uint16_t e = ptpt_host_take_error();
            if (e != 0) {
                ptpt_host_notify(1);  // the camera's side resets; ready again
                return e;
            }
            continue;
        }
        if (p.size() >= 12 && ByteOrder_ReadLE16(p.data() + 4) == 3) {
            if (response != nullptr) {
                response->clear();
                // Whole 32-bit parameters only; a tail shorter than four bytes is left out.
                for (size_t n = 12; n + 4 <= p.size(); n += 4) response->push_back(ByteOrder_ReadLE32(p.data() + n));
            }
            return ByteOrder_ReadLE16(p.data() + 6);
        }
        // Data is gathered as it comes, its 12-byte header included. That is why read_file and
        // fetch_images start at offset 12.
        if (in != nullptr) in->insert(in->end(), p.begin(), p.end());
    }
    return 0;
}

void DpsPrinter::keep(const std::string& name, const std::string& text) {
    char prefix[8];
    // keep takes lock_ itself, so its callers must not hold it. serial_ runs on across starts, and
    // the names follow the order of keeping: 001-HDISCVRY.DPS, then 002- and so on.
    std::lock_guard<sys::Mutex> l(lock_);
    std::snprintf(prefix, sizeof prefix, "%03u-", ++serial_);
    std::string path = sys::root() + "/sim/printer/" + prefix + name;
    sys::write_file(path, text);
    files_.push_back(path);
}

bool DpsPrinter::send_file(const std::string& name, const std::string& sent) {
    // Garbling comes before the size is taken, so the announced size, the bytes sent and the kept
    // file all agree.
    const std::string text = script_.garble ? script_.garble(sent) : sent;
    std::vector<uint8_t> info = object_info(name, uint32_t(text.size()));
    // PTP wants the ObjectInfo before the object itself; if the camera refuses it, the body is not
    // sent and nothing is kept.
    if (transact(0x100C, {0, 0}, nullptr, &info) != 0x2001) return false;
    std::vector<uint8_t> body(text.begin(), text.end());
    bool ok = transact(0x100D, {}, nullptr, &body) == 0x2001;
    if (ok) keep(name, text);
    return ok;
}

std::string DpsPrinter::read_file(uint32_t handle) {
    std::vector<uint8_t> info;
    if (transact(0x1008, {handle}, &info) != 0x2001) return "";
    std::vector<uint8_t> data;
    // The size test guards the + 12 below. A failed read gives "", the same as an empty object,
    // and leaves no file.
    if (transact(0x1009, {handle}, &data) != 0x2001 || data.size() < 12) return "";
    std::string text(data.begin() + 12, data.end());
    keep(handle == 0x80000003 ? "DREQUEST.DPS" : "DRSPONSE.DPS", text);
    return text;
}

std::string DpsPrinter::device_status(const char* status, bool newJobOK, const char* endReason, const char* errorStatus,
                                      const char* errorReason) {
    // Building the text already changes the status that getDeviceStatus reports, even while the
    // text still waits in the queue.
    status_ = status;
    return kHead + "<input>\n<notifyDeviceStatus>\n<dpsPrintServiceStatus>" + status +
           "</dpsPrintServiceStatus>\n<jobEndReason>" + endReason + "</jobEndReason>\n<errorStatus>" + errorStatus +
           "</errorStatus>\n<errorReason>" + errorReason +
           "</errorReason>\n"
           "<disconnectEnable>74000000</disconnectEnable>\n<capabilityChanged>75000000</capabilityChanged>\n"
           "<newJobOK>" +
           (newJobOK ? "76010000" : "76000000") + "</newJobOK>\n</notifyDeviceStatus>\n</input>\n</dps>\n";
}

void DpsPrinter::queue_request(const std::string& text) { own_.push_back(text); }

void DpsPrinter::pump_requests() {
    // One request at a time: the next goes only after run has seen the camera's reply to the last.
    if (ownOutstanding_ || own_.empty()) return;
    std::string next = own_.front();
    own_.erase(own_.begin());
    // The request has left the queue by now, so one that fails to go out is dropped, and the next
    // may go on the following pass.
    ownOutstanding_ = send_file("HREQUEST.DPS", next);
}

void DpsPrinter::on_job(const std::string& request) {
    std::vector<uint32_t> ids;
    size_t at = 0;
    for (;;) {
        // `at` moves on with each hit, so the IDs come out in the order of the request. The loop
        // ends at the first missing or empty fileID.
        std::string id = element(request, "fileID", &at);
        if (id.empty()) break;
        ids.push_back(uint32_t(std::stoul(id, nullptr, 16)));
    }
    {
        std::lock_guard<sys::Mutex> l(lock_);
        jobFiles_.insert(jobFiles_.end(), ids.begin(), ids.end());
        jobSizes_.push_back(uint32_t(ids.size()));
        ++jobs_;
    }
    toFetch_ = ids;
    // The job is reported as fully printed in one step. Three images at two pages each give
    // progress "006/006" and imagesPrinted "003"; the remainder by 1000 keeps each number to three
    // digits.
    const uint32_t pages = uint32_t(ids.size()) * script_.pagesPerImage;
    char progress[16];
    std::snprintf(progress, sizeof progress, "%03u/%03u", pages % 1000, pages % 1000);
    char images[8];
    std::snprintf(images, sizeof images, "%03u", uint32_t(ids.size()) % 1000);
    std::string errorStatus, errorReason;
    {
        // set_job_error may change the pair from another thread, so both are copied under one lock
        // and belong together.
        std::lock_guard<sys::Mutex> l(lock_);
        errorStatus = script_.errorStatus;
        errorReason = script_.errorReason;
    }
    queue_request(device_status("70000000", false, "71000000", errorStatus.c_str(), errorReason.c_str()));
    queue_request(kHead + "<input>\n<notifyJobStatus>\n<prtPID>001</prtPID>\n<progress>" + progress +
                  "</progress>\n<imagesPrinted>" + images + "</imagesPrinted>\n</notifyJobStatus>\n</input>\n</dps>\n");
    // The queue keeps the order printing, job progress, job end. Without jobEnds the last status
    // stays "printing".
    if (script_.jobEnds) queue_request(device_status("70010000", script_.newJobOK, script_.endReason.c_str()));
}

void DpsPrinter::answer(const std::string& request) {
    const std::string op = operation_of(request);
    {
        std::lock_guard<sys::Mutex> l(lock_);
        requests_.push_back(op.empty() ? "?" : op);
    }
    // The request is recorded above even when no answer follows; a silent printer takes no job and
    // fetches no image.
    if (script_.silent) return;
    std::string body;
    std::string result = "10000000";
    if (op == "configurePrintService") {
        body = "<configurePrintService>\n<printServiceAvailable>30010000</printServiceAvailable>\n<dpsVersions>" +
               script_.versions +
               "</dpsVersions>\n<vendorName>Sim Printing</vendorName>\n<productName>Sim DPS Printer</productName>\n"
               "</configurePrintService>\n";
        if (script_.sendFirstStatus) queue_request(device_status("70010000", script_.newJobOK, "71000000"));
    } else if (op == "getCapability") {
        result = script_.capabilityResult;
        std::string item;
        std::string attribute;
        if (request.find("<paperSizes") != std::string::npos) {
            std::string list;
            for (const std::string& s : script_.paperSizes) list += (list.empty() ? "" : " ") + s;
            item = "<paperSizes>" + list + "</paperSizes>";
        } else if (request.find("<datePrints") != std::string::npos) {
            item = "<datePrints>" + script_.datePrints + "</datePrints>";
        } else if (size_t a = request.find("<layouts paperSize=\""); a != std::string::npos) {
            // 20 is the length of the searched text up to and including the quote, and a code has
            // 8 digits: <layouts paperSize="51010000" gives 51010000. The paper types below do the
            // same with 23.
            std::string size = request.substr(a + 20, 8);
            item = "<layouts paperSize=\"" + size + "\">" + script_.layouts + "</layouts>";
        } else if (size_t t = request.find("<paperTypes paperSize=\""); t != std::string::npos) {
            item = "<paperTypes paperSize=\"" + request.substr(t + 23, 8) + "\">52000000</paperTypes>";
        } else {
            item = "<qualities>50000000</qualities>";
        }
        body = "<getCapability>\n<capability>\n" + item + "\n</capability>\n</getCapability>\n";
    } else if (op == "getDeviceStatus") {
        body = "<getDeviceStatus>\n<dpsPrintServiceStatus>" + status_ +
               "</dpsPrintServiceStatus>\n<jobEndReason>71000000</jobEndReason>\n<errorStatus>72000000</errorStatus>\n"
               "<errorReason>73000000</errorReason>\n<disconnectEnable>74000000</disconnectEnable>\n"
               "<capabilityChanged>75000000</capabilityChanged>\n<newJobOK>" +
               (script_.newJobOK ? "76010000" : "76000000") + "</newJobOK>\n</getDeviceStatus>\n";
    } else if (op == "startJob") {
        body = "<startJob/>\n";
        on_job(request);
    } else if (op == "abortJob") {
        result = script_.abortResult;
        body = "<abortJob/>\n";
        // Drops the statuses still waiting, such as the job's normal end, so that the aborted end
        // is the next one to go. A request already sent is still awaited.
        own_.clear();
        queue_request(device_status("70010000", true, "71010000"));
    } else if (op == "continueJob") {
        body = "<continueJob/>\n";
    } else {
        // Taken by each operation without a branch above, getJobStatus among them, and by a text
        // in which no operation was found.
        result = "10030000";
    }
    // Only the body goes; what the branch did stays done, so a startJob answered this way still
    // counts as a job.
    if (!script_.resultOnly.empty() && op == script_.resultOnly) body.clear();
    // Statuses queued above go out after this answer, because only run's loop empties the queue.
    send_file("HRSPONSE.DPS", kHead + "<output>\n<result>" + result + "</result>\n" + body + "</output>\n</dps>\n");
    // The job's images, once the camera has heard that the printer took it.
    if (op == "startJob") {
        // The swap empties toFetch_ for the next job. The fetch ends before run sends the queued
        // "printing" status.
        std::vector<uint32_t> ids;
        ids.swap(toFetch_);
        fetch_images(ids);
    }
}

void DpsPrinter::fetch_images(const std::vector<uint32_t>& ids) {
    for (uint32_t handle : ids) {
        if (stop_) return;
        std::string kept;
        std::vector<uint8_t> info, data;
        // Beyond the 12-byte header the info must hold the 52 fixed bytes, the name's count and at
        // least one byte more.
        if (transact(0x1008, {handle}, &info) == 0x2001 && info.size() > 12 + 53 &&
            transact(0x1009, {handle}, &data) == 0x2001 && data.size() >= 12) {
            // The file name of the ObjectInfo: a PTP string after the 52 fixed bytes.
            std::string name;
            const uint8_t count = info[12 + 52];
            // The count includes the closing null, hence i + 1: "A.JPG" has a count of 6 and five
            // characters are read. The second test stops at the end of the data if the count
            // claims more.
            for (size_t i = 0; i + 1 < count && 12 + 53 + 2 * i + 1 < info.size(); ++i) {
                name.push_back(char(ByteOrder_ReadLE16(info.data() + 12 + 53 + 2 * i)));
            }
            // A "/" would make the kept path point into another folder, so such a name is
            // replaced, as is an empty one.
            if (name.empty() || name.find('/') != std::string::npos) name = "IMAGE";
            keep(name, std::string(data.begin() + 12, data.end()));
            // Taken only after keep has released it. Only this thread adds to files_, so the last
            // entry is the image just kept.
            std::lock_guard<sys::Mutex> l(lock_);
            kept = files_.back();
        }
        // The inner lock ended with its block. A refused image is listed too, with an empty path,
        // so each handle tried has its entry.
        std::lock_guard<sys::Mutex> l(lock_);
        fetched_.emplace_back(handle, kept);
    }
}

std::vector<std::pair<uint32_t, std::string>> DpsPrinter::fetched() {
    std::lock_guard<sys::Mutex> l(lock_);
    return fetched_;
}

void DpsPrinter::run() {
    sys::AttachThread attached;
    // Find the camera's DPS object and announce the printer.
    for (int i = 0; i < 100 && !stop_ && !ptpt_host_is_open(); ++i) sys::sleep_ns(10000000);
    ptpt_host_notify(1);
    sys::sleep_ns(10000000);
    // Nothing works without a session, so a refusal ends the thread; stop still has to join it.
    if (transact(0x1002, {1}) != 0x2001) return;
    std::vector<uint8_t> handles;
    if (transact(0x1007, {0xFFFFFFFF, kScript}, &handles) != 0x2001) return;
    std::vector<uint8_t> info;
    transact(0x1008, {0x80000001}, &info);
    if (!send_file("HDISCVRY.DPS", "")) return;
    // Queued before the loop starts, so it goes ahead of any status.
    if (!script_.malformed.empty()) queue_request(script_.malformed);
    while (!stop_) {
        pump_requests();
        std::vector<uint8_t> e;
        if (!ptpt_host_read_event(e, 100)) continue;
        // An event needs the 12-byte header and one parameter, 16 bytes in all. The parameter is
        // the handle of the object the printer is to read.
        if (e.size() < 16 || ByteOrder_ReadLE16(e.data() + 6) != 0x4009) continue;
        uint32_t handle = ByteOrder_ReadLE32(e.data() + 12);
        std::string text = read_file(handle);
        if (handle == 0x80000005) {
            std::lock_guard<sys::Mutex> l(lock_);
            // A reply without a result, or one that could not be read, is recorded as "" and still
            // lets the next request go.
            answers_.push_back(element(text, "result"));
            ownOutstanding_ = false;
        } else if (handle == 0x80000003) {
            answer(text);
        }
    }
}

}  // namespace sim
