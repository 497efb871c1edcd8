// The camera's USB device on a socket: a high-speed device controller whose far end is a
// computer's host controller reached over the usbredir protocol (QEMU's usb-redir device,
// which puts the device on its virtual xHCI). The camera stays the device: the bridge
// answers the standard requests with the device's descriptors, hands class and vendor
// requests, halts and the bulk and interrupt transfers to the gadget core's wire side, and
// configures the function the camera started when the host sets the configuration.
//
// It listens on 127.0.0.1 only and serves one host at a time; usbredir carries no key, so
// only the machine's own processes can reach it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim::usb {

// What the device offers: the mass-storage interface (bulk-only, SCSI transparent) or the
// still-image interface (bulk-in, bulk-out, interrupt-in).
enum class RedirFunction { MassStorage, StillImage };

constexpr uint16_t kRedirVendorId = 0x5149;
constexpr uint16_t kRedirMassStorageProduct = 0x0001;
constexpr uint16_t kRedirStillImageProduct = 0x0002;
constexpr char kRedirManufacturer[] = "QIRU";
constexpr char kRedirSerial[] = "000000000001";

// The descriptors the device answers GET_DESCRIPTOR with (the string ones as USB strings).
std::vector<uint8_t> redir_device_descriptor(RedirFunction function);
std::vector<uint8_t> redir_configuration_descriptor(RedirFunction function);
std::vector<uint8_t> redir_string_descriptor(uint8_t index, const std::string& product);

// Starts listening on 127.0.0.1:`port` (0: a port the system picks) and serving the first
// host that connects: 0 with the port in *bound, or a negative errno. `product` is the
// product string; `on_configured` runs on the bridge's thread each time the host sets the
// configuration (after the function's start), before the status goes back.
int redir_listen(uint16_t port, RedirFunction function, const std::string& product, void (*on_configured)(),
                 uint16_t* bound);
// The cable out: the host hears the device's disconnect, the socket closes, transfers in
// progress end and the function is deconfigured. Nothing when not listening.
void redir_close();
bool redir_listening();
// Whether a host has connected and set a configuration since the listen.
bool redir_host_configured();

}  // namespace sim::usb
