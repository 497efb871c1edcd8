// A scripted USB host speaking Bulk-Only Transport to the camera's mass-storage function
// through the gadget core's wire side: configure, class requests, commands with their data
// phases, halts and clear-halts, reset recovery and disconnect.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim::usb {

enum class Dir { None, In, Out };

struct CommandResult {
    int transport = 0;        // 0, or a negative errno where the transport itself failed
    bool data_stalled = false;  // the data phase ended in a halt the host cleared
    bool cbw_refused = false;   // the CBW was not accepted (both endpoints halted)
    uint8_t status = 0xFF;    // CSW status
    uint32_t residue = 0;
    uint32_t tag = 0;
    std::vector<uint8_t> data;  // device to host
};

class BotHost {
public:
    // Waits for a registered function, then configures it.
    int attach(long timeout_ms = 1000);
    void detach();
    // Get Max LUN with a one-byte (or `length`) data stage: the byte, or a negative errno.
    int get_max_lun(uint16_t length = 1, uint16_t index = 0);
    int reset(uint16_t index = 0);
    int clear_halt_in();
    int clear_halt_out();
    // Bulk-Only reset recovery: the reset and both clear-halts.
    int reset_recovery();

    // One command: CBW (31 bytes unless `cbw_length` says otherwise), data phase, CSW.
    CommandResult command(uint8_t lun, Dir dir, uint32_t length, const std::vector<uint8_t>& cdb,
                          const std::vector<uint8_t>& out = {}, long timeout_ms = 5000);
    // Sends raw CBW bytes and returns the bulk-out result (for malformed CBWs).
    int send_raw_cbw(const std::vector<uint8_t>& bytes);

    // Common commands; the sense triple of REQUEST SENSE as key << 16 | code << 8 | qualifier.
    CommandResult test_unit_ready(uint8_t lun);
    uint32_t request_sense(uint8_t lun);
    CommandResult read10(uint8_t lun, uint32_t lba, uint16_t blocks, uint32_t block_size = 512);
    CommandResult write10(uint8_t lun, uint32_t lba, const std::vector<uint8_t>& data, uint32_t block_size = 512);
    // Last block and block size; false when READ CAPACITY fails.
    bool read_capacity(uint8_t lun, uint32_t* last, uint32_t* block_size);

    static std::vector<uint8_t> make_cbw(uint32_t tag, uint32_t length, bool in, uint8_t lun,
                                         const std::vector<uint8_t>& cdb);

private:
    uint32_t next_tag_ = 1;
};

// The text of a result as tools print it: "csw STATUS residue R".
std::string describe(const CommandResult& r);

}  // namespace sim::usb
