// A scripted direct-print printer: the USB host of the still-image class (over the PTP
// transport's host side, in process). It opens a session, finds the camera's DPS object,
// announces itself with HDISCVRY.DPS, reads every text the camera asks it to read, answers
// the camera's requests as HRSPONSE.DPS and sends its own device and job status as
// HREQUEST.DPS. Every file it reads or writes is kept as $CAMERA_ROOT/sim/printer/NNN-NAME.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/sys/sys.h"

namespace sim {

struct PrinterScript {
    std::string versions = "1.0 1.1";
    // Paper-size codes the printer offers ("51" + XX + "0000").
    std::vector<std::string> paperSizes = {"51000000", "51010000", "51030000"};
    std::string datePrints = "54000000 54010000 54020000";
    std::string layouts = "57000000 57010000 57FE0000";
    bool newJobOK = true;
    uint32_t pagesPerImage = 1;
    std::string endReason = "71000000";  // the job's end
    std::string abortResult = "10000000";
    bool jobEnds = true;                   // false: the printer stays printing after a job
    bool silent = false;                   // reads the camera's texts but answers none
    bool sendFirstStatus = true;           // notifyDeviceStatus after configurePrintService
    std::string capabilityResult = "10000000";
    std::string malformed;                 // sent as its first request, when not empty
    std::string resultOnly;                // an operation answered with its result alone
    // When set, every text the printer sends goes through it first (a printer that garbles).
    std::function<std::string(const std::string&)> garble;
    // The error the printer reports while it prints a job (in its "printing" device status).
    std::string errorStatus = "72000000";
    std::string errorReason = "73000000";
};

class DpsPrinter {
public:
    // Plays the printer on its own thread until stop().
    void start(const PrinterScript& script);
    void stop();
    ~DpsPrinter() { stop(); }
    // The error it reports while it prints its next jobs (the script's from start on).
    void set_job_error(const std::string& errorStatus, const std::string& errorReason);

    // What the printer has seen: the camera's requests by operation name, in order.
    std::vector<std::string> requests();
    // The camera's answers to the printer's own requests (their result codes).
    std::vector<std::string> answers();
    // Image handles of the jobs, in order.
    std::vector<uint32_t> jobFiles();
    // The number of images of each job.
    std::vector<uint32_t> jobSizes();
    // Every file kept, with its path.
    std::vector<std::string> files();
    // The images the printer fetched for its jobs (GetObjectInfo, then GetObject of each
    // fileID once it has answered startJob), each kept under its own name: handle and path;
    // a path is empty when the camera refused the image.
    std::vector<std::pair<uint32_t, std::string>> fetched();
    uint32_t jobs();

private:
    void run();
    uint16_t transact(uint16_t code, const std::vector<uint32_t>& params, std::vector<uint8_t>* in = nullptr,
                      const std::vector<uint8_t>* out = nullptr, std::vector<uint32_t>* response = nullptr);
    bool send_file(const std::string& name, const std::string& text);
    std::string read_file(uint32_t handle);
    void keep(const std::string& name, const std::string& text);
    void answer(const std::string& request);
    void queue_request(const std::string& text);
    void pump_requests();
    std::string device_status(const char* status, bool newJobOK, const char* endReason,
                              const char* errorStatus = "72000000", const char* errorReason = "73000000");
    void on_job(const std::string& request);
    void fetch_images(const std::vector<uint32_t>& ids);

    PrinterScript script_;
    sys::ThreadHandle thread_ = nullptr;
    std::atomic<bool> stop_{false};
    sys::Mutex lock_;
    std::vector<std::string> requests_, answers_, files_;
    std::vector<uint32_t> jobFiles_, jobSizes_;
    std::vector<std::pair<uint32_t, std::string>> fetched_;
    std::vector<uint32_t> toFetch_;  // the last startJob's fileIDs
    std::vector<std::string> own_;  // the printer's requests waiting to go
    bool ownOutstanding_ = false;
    uint32_t id_ = 0;
    uint32_t serial_ = 0;
    uint32_t jobs_ = 0;
    std::string status_ = "70010000";
};

}  // namespace sim
