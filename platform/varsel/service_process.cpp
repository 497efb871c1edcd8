#include "platform/varsel/service_process.h"

#include "libs/hostlink/hostlink.h"
#include "platform/sys/sys.h"

namespace {

struct ServiceProcess {
    sys::Mutex mutex;
    InitiationDispatcher* dispatcher = nullptr;
    sys::ThreadHandle loop = nullptr;
};

ServiceProcess& service_process() {
    static auto* s = new ServiceProcess();
    return *s;
}

void* run_service_loop(void* dispatcher) {
    static_cast<InitiationDispatcher*>(dispatcher)->handle_events();
    return nullptr;
}

}  // namespace

int varsel_service_process_start() {
    ServiceProcess& s = service_process();
    s.mutex.lock();
    if (s.dispatcher != nullptr) {
        s.mutex.unlock();
        return 0;
    }
    auto* dispatcher = new InitiationDispatcher();
    if (varsel_usb_mode_start(*dispatcher) != 1) {
        varsel_stop(*dispatcher);
        delete dispatcher;
        s.mutex.unlock();
        return 1;
    }
    sys::ThreadAttr attr;
    attr.name = "varsel service";
    // The service process is a program of its own beside the camera's tasks: its loop reacts
    // to the cable as it comes, as the other ends' threads do, not after the camera's tasks.
    attr.role = sys::ThreadRole::Device;
    if (sys::thread_create(&s.loop, attr, run_service_loop, dispatcher) != 0) {
        varsel_stop(*dispatcher);
        delete dispatcher;
        s.loop = nullptr;
        s.mutex.unlock();
        return 1;
    }
    s.dispatcher = dispatcher;
    s.mutex.unlock();
    return 0;
}

void varsel_service_process_stop() {
    ServiceProcess& s = service_process();
    s.mutex.lock();
    if (s.dispatcher == nullptr) {
        s.mutex.unlock();
        return;
    }
    s.dispatcher->stop_events();
    sys::thread_join(s.loop);
    varsel_stop(*s.dispatcher);
    delete s.dispatcher;
    s.dispatcher = nullptr;
    s.loop = nullptr;
    s.mutex.unlock();
}

bool varsel_service_process_running() {
    ServiceProcess& s = service_process();
    s.mutex.lock();
    const bool running = s.dispatcher != nullptr;
    s.mutex.unlock();
    return running;
}
