// A small stand-in for "/dev/ipcm" while the kernel driver is not there: open gives an
// unbound descriptor, the connect request binds it to a message id, a bound descriptor
// writes messages of at most 20 bytes and reads the queued messages of its id (blocking),
// and poll reports it readable while one is queued. The far side is the test: it injects
// messages and sees what the application wrote.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/posix/posix.h"

namespace ipcm_test {

struct SentMessage {
    uint32_t message_id;
    std::vector<uint8_t> bytes;
    uint16_t code() const { return bytes.size() >= 4 ? static_cast<uint16_t>(bytes[2] | bytes[3] << 8) : 0; }
};

class IpcmDouble : public posix::Device {
public:
    // The double of the current test, registered as "/dev/ipcm"; kept for the process.
    static IpcmDouble& install();

    int open(int flags, std::unique_ptr<posix::File>* out) override;

    // Queues a message from the companion for every descriptor bound to the id; returns
    // how many descriptors it reached.
    int inject(uint32_t message_id, const std::vector<uint8_t>& bytes);
    std::vector<SentMessage> sent();
    std::vector<uint32_t> bound_ids();
    int open_count();
    // The nth open (from 0) fails; -1 never.
    void fail_open_at(int n);
    // The connect request of this message id fails; 0 none.
    void fail_connect_of(uint32_t message_id);
    // The descriptors bound to this message id report only an error from now on.
    void break_port(uint32_t message_id);

private:
    friend class IpcmDoubleFile;
    struct State;
    std::shared_ptr<State> state_;
};

// Runs `done` again, letting virtual time move, until it holds or `seconds` pass.
bool wait_until(const std::function<bool()>& done, double seconds = 5);

// A 20-byte message {attribute, code, payload...}.
std::vector<uint8_t> message(uint16_t code, std::vector<uint8_t> payload = {}, uint16_t attribute = 0);

}  // namespace ipcm_test
