// Drive models behind the mass-storage function's units, each over an image file (host
// path): a block disk ("/dev/<name>", kinds 3 and, with `ata`, 1 and 2; with card
// information, the card kinds 0, 6 and 7), the platform disk with its own seven ioctls
// (kind 5) and an ATAPI DVD drive (kind 4, 2048-byte blocks, packet commands).
// Faults: a sector range that fails with EIO, and transfers cut short.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim::usb {

struct DriveOptions {
    bool ata = false;            // answers HDIO_DRIVE_CMD (and records the commands)
    int card_info = -1;          // -1 none; 0: the card slot driver's information ioctl; 7: the SD host driver's
    uint32_t card_flags = 0x10;  // media-type flags of the card information
    bool card_write_protect = false;
    std::vector<uint8_t> system_info;  // 96 bytes of the card's system information (zeros when empty)
    uint64_t fail_first = UINT64_MAX;  // sectors [fail_first, fail_first + fail_count) fail with EIO
    uint64_t fail_count = 0;
};

// Every drive is made at most once per name; the image must exist.
bool add_block_disk(const std::string& name, const std::string& image, const DriveOptions& options = {});
bool add_platform_disk(const std::string& name, const std::string& image);
bool add_dvd(const std::string& name, const std::string& image);
void remove_drive(const std::string& name);
void remove_all_drives();
// The node path of a drive ("/dev/<name>").
std::string drive_path(const std::string& name);

// What a drive was asked: ATA command bytes, platform-disk ioctl numbers, DVD CDBs (12
// bytes each), and the block requests (first sector, sectors, write).
struct BlockRequest {
    uint64_t sector;
    uint32_t sectors;
    bool write;
};
std::vector<uint8_t> ata_commands(const std::string& name);
std::vector<uint32_t> platform_commands(const std::string& name);
std::vector<std::vector<uint8_t>> dvd_packets(const std::string& name);
std::vector<BlockRequest> block_requests(const std::string& name);
void clear_records(const std::string& name);
// Changes the fault range of a drive.
void set_fault(const std::string& name, uint64_t first, uint64_t count);

}  // namespace sim::usb
