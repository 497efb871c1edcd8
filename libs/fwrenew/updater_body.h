// What a firmware body library (carried in each firmware image as
// "/var/updater/bodyfs/bodylib/libupdaterbody.so") sees of the updater: it exports
// "GetBody" and "ReleaseBody" with C linkage; the body's Run reads the rest of the firmware
// stream from the body loader's ring and reports through the module's callback.
#pragma once

#include <cstdint>

#include "libs/fwrenew/fwrenew.h"
#include "platform/updsup/updsup.h"

namespace Updater {

enum CALLBACK_LOCAL_ID : int32_t {
    LOCAL_NONE = 0,
    LOCAL_WRITE_COMPLETE = 1,
    LOCAL_FIRMWARE_INFORMATION = 2,
    LOCAL_SWITCH_REQUEST = 3,
    LOCAL_INIT_REQUEST = 4,
    LOCAL_FIRMWARE_ERROR = 5,
    LOCAL_OCCURRED_ERROR = 6,
};

class CallbackInterface {
public:
    virtual ~CallbackInterface() {}
    virtual void Callback(CALLBACK_LOCAL_ID id, void* data, void* out) = 0;
};

class UpdaterBody {
public:
    virtual ~UpdaterBody() {}
    // True when the firmware has been written.
    virtual bool Run(RingBuffer* ring, CallbackInterface* callback) = 0;
    // Asks a running Run to end (from another thread).
    virtual void Stop() = 0;
};

using GetBodyFunction = UpdaterBody* (*)(bool updater_mode, int32_t action_mode,
                                         const UpdaterAPI::firmware_information_t::information* info);
using ReleaseBodyFunction = void (*)(UpdaterBody* body);

}  // namespace Updater
