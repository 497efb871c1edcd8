// The file server's part in the chart commands' tests, whose file server task does not run:
// its capacity preparation (request 52), which every media-information tail asks, is answered
// at once with success, as its task would; every other request stays in its mailbox, in
// order, for the tests that look at it.
#include <cstring>
#include <vector>

#include "app/core/cmn.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "mprsrv/src/cmn/tests/mprsrv_fixture.h"

namespace {

bool answer_capacity_requests() {
    std::vector<FileCtrlMsg> others;
    bool answered = false;
    FileCtrlMsg msg{};
    while (CMN_RcvMbfTmo(FILE_CTRL_MBF, &msg, 0) > 0) {
        if (msg.number != FILE_REQ_PREPARE_CAPACITY) {
            others.push_back(msg);
            continue;
        }
        FileCtrlDriveReq req{};
        std::memcpy(&req, msg.record, sizeof req);
        if (req.callback == nullptr) continue;
        const FileCtrlDone done{msg.id, FILE_CTRL_OK};
        req.callback(&done);
        answered = true;
    }
    for (const FileCtrlMsg& other : others) CMN_SndMbf(FILE_CTRL_MBF, &other, sizeof other);
    return answered;
}

const bool kInstalled = [] {
    server_side_task() = answer_capacity_requests;
    return true;
}();

}  // namespace
