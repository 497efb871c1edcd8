// The firmware handle of the command layer, and the installed firmware's marks on the
// internal flash ("/dev/nflasha2": version, completion and mode flags; "/dev/nflasha1":
// model and region), each partition mounted for the length of one operation.
#include "libs/fwrenew/updater.h"

namespace Updater {

namespace {

constexpr const char* kFirmwareUnit = "Firmware";
constexpr const char* kCurrentDir = "/var/updater/current";
constexpr const char* kFlagPartition = "/dev/nflasha2";
constexpr const char* kInfoPartition = "/dev/nflasha1";
constexpr unsigned long kMountWrite = 0x410;  // synchronous, no access times
constexpr unsigned long kMountRead = 0x400;   // no access times

// One partition mounted on "/var/updater/current" for the life of the object; Close
// unmounts and throws on failure, the destructor unmounts quietly on the way out of a throw.
class PartitionMount {
public:
    PartitionMount(const char* device, unsigned long flags) {
        point_.Initialize(kCurrentDir);
        if (!point_.Mount(device, flags)) {
            UpdaterLogPrint(1, ",%d,%s:%d,\"%s\"\n", static_cast<int>(UpdaterAPI::ERROR_MOUNT), "CurrentFirmware",
                            __LINE__, device);
            throw ApiException(UpdaterAPI::ERROR_MOUNT, 0);
        }
        mounted_ = true;
    }
    ~PartitionMount() {
        if (mounted_) point_.Umount();
    }
    void Close() {
        mounted_ = false;
        if (!point_.Umount()) {
            UpdaterLogPrint(1, ",%d,%s:%d,\"%s\"\n", static_cast<int>(UpdaterAPI::ERROR_UMOUNT), "CurrentFirmware",
                            __LINE__, kCurrentDir);
            throw ApiException(UpdaterAPI::ERROR_UMOUNT, 0);
        }
    }

private:
    MountPoint point_;
    bool mounted_ = false;
};

}  // namespace

bool debug_marker_present() {
    PartitionMount mount(kFlagPartition, kMountWrite);
    StringHandler path;
    path.SetString(kCurrentDir, "/", "updater/debug");
    BaseFlagFile marker(kCurrentDir, "updater/debug");
    bool present = marker.IsValid();
    mount.Close();
    if (!present) UpdaterLogPrint(3, ",%d,%s:%d,\"not found file(%s)\"\n", 0, "DebugExBase", __LINE__, path.GetCharString());
    return present;
}

// ---- the installed firmware ----------------------------------------------------------------------------

void CurrentFirmware::StartUpdaterMode() {
    PartitionMount mount(kFlagPartition, kMountWrite);
    if (CompleteFlagFile(kCurrentDir).IsValid()) {
        Mode6FlagFile mode6(kCurrentDir);
        if (mode6.IsValid()) mode6.Delete();
        Mode3FlagFile mode3(kCurrentDir);
        if (mode3.IsValid()) mode3.Delete();
        ModeFlagFile mode(kCurrentDir);
        if (mode.IsValid()) mode.Delete();
    }
    mount.Close();
}

void CurrentFirmware::SwitchModeToUpdater() {
    PartitionMount mount(kFlagPartition, kMountWrite);
    ModeFlagFile(kCurrentDir).Create();
    mount.Close();
}

void CurrentFirmware::SwitchModeToVxCryptUpdater() {
    PartitionMount mount(kFlagPartition, kMountWrite);
    ModeFlagFile(kCurrentDir).Create();
    Mode5FlagFile(kCurrentDir).Create();
    mount.Close();
}

void CurrentFirmware::SwitchModeToVersionSkipUpdater() {
    PartitionMount mount(kFlagPartition, kMountWrite);
    ModeFlagFile(kCurrentDir).Create();
    Mode6FlagFile(kCurrentDir).Create();
    mount.Close();
}

void CurrentFirmware::GetInformation(Information* info) {
    if (info == nullptr) UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kFirmwareUnit);
    info->valid = false;
    {
        PartitionMount mount(kFlagPartition, kMountRead);
        getVersion(&info->major, &info->minor);
        mount.Close();
    }
    {
        PartitionMount mount(kInfoPartition, kMountRead);
        getModelAndRegion(&info->model, &info->region);
        mount.Close();
    }
    info->valid = true;
}

bool CurrentFirmware::IsValid() {
    PartitionMount mount(kFlagPartition, kMountRead);
    bool valid = CompleteFlagFile(kCurrentDir).IsValid();
    mount.Close();
    return valid;
}

void CurrentFirmware::getVersion(uint32_t* major, uint32_t* minor) {
    uint32_t v = VersionFile(kCurrentDir).GetValue();
    *major = (v >> 8) & 0xFF;
    *minor = v & 0xFF;
}

void CurrentFirmware::getModelAndRegion(uint32_t* model, uint32_t* region) {
    *model = ModelFile(kCurrentDir).GetValue();
    *region = RegionFile(kCurrentDir).GetValue();
}

// ---- the handle ----------------------------------------------------------------------------------------------

Firmware::Firmware(bool updater_mode) : updater_mode_(updater_mode) {
    CurrentFirmware current;
    current.GetInformation(&current_);
    current_valid_ = current.IsValid();
}

BaseModule* Firmware::first() {
    if (first_ == nullptr) UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kFirmwareUnit);
    return first_;
}

void Firmware::StartUpdaterMode() {
    if (!updater_mode_) UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kFirmwareUnit);
    CurrentFirmware().StartUpdaterMode();
}

void Firmware::SwitchModeToUpdater() {
    if (updater_mode_) UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kFirmwareUnit);
    CurrentFirmware().SwitchModeToUpdater();
}

void Firmware::SwitchModeToVxCryptUpdater() {
    if (updater_mode_) UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kFirmwareUnit);
    CurrentFirmware().SwitchModeToVxCryptUpdater();
}

void Firmware::SwitchModeToVersionSkipUpdater() {
    if (updater_mode_) UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kFirmwareUnit);
    CurrentFirmware().SwitchModeToVersionSkipUpdater();
}

void Firmware::StartChkGuard() { first()->Start(PROCESS_CHK_GUARD); }

void Firmware::StartWriteFirm() {
    first()->Start(PROCESS_WRITE_FIRM);
    current_valid_ = false;
}

void Firmware::EndChkGuard() { first()->Stop(); }
void Firmware::EndWriteFirm() { first()->Stop(); }

uint32_t Firmware::WriteData(const uint8_t* data, uint32_t size, bool last) { return first()->WriteData(data, size, last); }

uint32_t Firmware::GetEmptyBufferSize() { return first()->GetEmptyBufferSize(); }

void Firmware::GetInformation(UpdaterAPI::firmware_information_t* out) {
    if (out == nullptr) UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kFirmwareUnit);
    if (first_ != nullptr) first_->GetInformation(&out->update);
    else out->update.valid = false;
    out->current = current_;
}

void Firmware::Reset() {
    first()->Stop();
    first()->Reset();
    CurrentFirmware current;
    current.GetInformation(&current_);
    current_valid_ = current.IsValid();
}

}  // namespace Updater
