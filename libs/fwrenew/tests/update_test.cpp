// Whole updates in the updater's mode: the guard check, the firmware write through the body
// image (copied, loop-mounted, its body library run on the rest of the stream), the chassis
// check, and a write whose firmware is not the one that passed the guard check.
#include <atomic>
#include <filesystem>
#include <map>

#include "libs/fwrenew/tests/updater_fixture.h"

namespace {

std::atomic<int> s_guard_calls{0};
void on_callback(UpdaterAPI::CALLBACK_ID id, void*) {
    if (id == UpdaterAPI::CALLBACK_CHK_GUARD) ++s_guard_calls;
}

class Update : public fwtest::Machine {
protected:
    void SetUp() override {
        Machine::SetUp();
        s_guard_calls = 0;
        u_ = GetUpdater(true);
        ASSERT_EQ(u_->Initialize(on_callback, nullptr), 0);
    }
    void TearDown() override {
        ReleaseUpdater(u_);
        Machine::TearDown();
    }
    // The host over this instance; between polls the application answers the guard
    // callback with GUARD_STATUS_OK, as the updater program does.
    fwimage::UpdateHost update_host() {
        return fwimage::UpdateHost([this](const std::vector<uint8_t>& p) { return send(u_, p); },
                                   [this] {
                                       if (s_guard_calls > answered_) {
                                           answered_ = s_guard_calls;
                                           UpdaterAPI::GUARD_STATUS_ID ok = UpdaterAPI::GUARD_STATUS_OK;
                                           u_->SetChkGuardResult(&ok, 1);
                                       }
                                       sys::sleep_ns(1000000);
                                   });
    }
    // Init, the guard check and the write; the host's error when one fails ("" on success).
    std::string update(const std::vector<uint8_t>& stream) {
        fwimage::UpdateHost h = update_host();
        std::vector<uint8_t> init = h.request(0x0001);
        if (init.size() != 512 || fwimage::status_of(init.data()) != 1) return "Init refused";
        if (h.guard_check(stream, 2000) != std::vector<uint16_t>{1}) return "guard: " + h.error();
        if (!h.write_firmware(stream)) return "write: " + h.error();
        return "";
    }
    UpdaterAPI::UpdaterInterface* u_ = nullptr;
    int answered_ = 0;
};

TEST_F(Update, TheBodyImageIsMountedAndItsLibraryWritesTheFirmware) {
    std::vector<uint8_t> image = fwtest::body_image(sim::updater::kSeedChassis, std::string(100000, 'e'));
    ASSERT_FALSE(image.empty());
    std::vector<uint8_t> firmware = fwtest::pattern(300000, 1);
    std::vector<uint8_t> stream = fwimage::scrambled_stream(fwtest::plain_stream({}, image, firmware));
    bool valid = true;
    ASSERT_EQ(u_->IsCurrentFirmwareValid(&valid), 0);
    EXPECT_TRUE(valid);
    ASSERT_EQ(update(stream), "");
    ASSERT_EQ(u_->IsCurrentFirmwareValid(&valid), 0);
    EXPECT_FALSE(valid) << "the installed firmware is being replaced";
    EXPECT_EQ(fwtest::read_file(host("/var/updater/bodyimg")), std::string(image.begin(), image.end()));
    EXPECT_EQ(std::system(("fsck.cramfs '" + host("/var/updater/bodyimg") + "' >/dev/null 2>&1").c_str()), 0);
    EXPECT_EQ(fwtest::read_file(host("/var/updater/firmware.bin")), std::string(firmware.begin(), firmware.end()));
    EXPECT_EQ(updsup::mounted_count(), 0) << "nothing stays mounted";
    EXPECT_TRUE(sim::updater::loop_image(0).empty());

    // Init after the write starts afresh.
    fwimage::UpdateHost h = update_host();
    std::vector<uint8_t> reply = h.request(0x0001);
    EXPECT_EQ(fwimage::status_of(reply.data()), 1);
    reply = h.request(0x0200);
    EXPECT_EQ(ByteOrder_ReadLE16(reply.data() + 32), 0x0100);
    ASSERT_EQ(u_->IsCurrentFirmwareValid(&valid), 0);
    EXPECT_TRUE(valid) << "read from the flash again";
}

TEST_F(Update, AChassisOfAnotherLengthIsRefused) {
    std::vector<uint8_t> image = fwtest::body_image("CHASSIS-A");
    ASSERT_FALSE(image.empty());
    std::vector<uint8_t> stream = fwimage::scrambled_stream(fwtest::plain_stream({}, image, fwtest::pattern(5000, 2)));
    EXPECT_EQ(update(stream), "write: the camera reported a firmware error");
    EXPECT_FALSE(std::filesystem::exists(host("/var/updater/firmware.bin")));
    EXPECT_EQ(updsup::mounted_count(), 0);
}

TEST_F(Update, ABodyImageWithoutChassisFitsAnyDevice) {
    std::vector<uint8_t> image = fwtest::body_image();
    ASSERT_FALSE(image.empty());
    std::vector<uint8_t> firmware = fwtest::pattern(2000, 3);
    ASSERT_EQ(update(fwimage::scrambled_stream(fwtest::plain_stream({}, image, firmware))), "");
    EXPECT_EQ(fwtest::read_file(host("/var/updater/firmware.bin")), std::string(firmware.begin(), firmware.end()));
}

TEST_F(Update, AFirmwareOtherThanTheCheckedOneIsNotWritten) {
    std::vector<uint8_t> image = fwtest::body_image();
    ASSERT_FALSE(image.empty());
    fwimage::Header checked;
    fwimage::Header other = checked;
    other.region = 2;
    std::vector<uint8_t> firmware = fwtest::pattern(2000, 4);
    std::vector<uint8_t> guard_stream = fwimage::scrambled_stream(fwtest::plain_stream(checked, image, firmware));
    std::vector<uint8_t> write_stream = fwimage::scrambled_stream(fwtest::plain_stream(other, image, firmware));
    fwimage::UpdateHost h = update_host();
    ASSERT_EQ(fwimage::status_of(h.request(0x0001).data()), 1);
    ASSERT_EQ(h.guard_check(guard_stream, 2000), std::vector<uint16_t>{1});
    EXPECT_FALSE(h.write_firmware(write_stream));
    EXPECT_EQ(h.error(), "refused with status 0x1076") << "ERROR_UNEXPECTED, and so every packet after";
    EXPECT_FALSE(std::filesystem::exists(host("/var/updater/bodyimg")));
}

TEST_F(Update, AStreamCutShortEndsInAnError) {
    std::vector<uint8_t> image = fwtest::body_image();
    ASSERT_FALSE(image.empty());
    std::vector<uint8_t> stream = fwimage::scrambled_stream(fwtest::plain_stream({}, image, fwtest::pattern(9000, 5)));
    stream.resize(stream.size() - 3000);  // whole records, the last without its end flag
    EXPECT_EQ(update(stream), "write: the camera reported a firmware error");
    EXPECT_EQ(updsup::mounted_count(), 0);
}

// The flash as the updater program finds it: the partitions' files and what the firmware body
// last wrote.
std::map<std::string, std::string> flash_contents() {
    std::map<std::string, std::string> out;
    for (const char* device : {"/dev/nflasha1", "/dev/nflasha2"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(sim::updater::partition_folder(device))) {
            if (entry.is_regular_file()) out[entry.path().string()] = fwtest::read_file(entry.path().string());
        }
    }
    out["firmware"] = fwtest::read_file(sys::host_path("/var/updater/firmware.bin"));
    return out;
}

// The updater's own folder: each file's bytes, by name.
std::map<std::string, std::string> updater_folder() {
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sys::host_path("/var/updater"))) {
        out[entry.path().string()] = entry.is_regular_file() ? fwtest::read_file(entry.path().string()) : "(folder)";
    }
    return out;
}

// A cut image, or one with a bit flipped, passes the guard check (its start is sound) and is
// refused before the firmware body writes a byte: the flash stays as it was, whichever record
// is damaged, nothing of the image is staged (the body image the last update left is still
// there) and the next whole image is written.
TEST_F(Update, ADamagedImageLeavesTheFlashAndTheStagedBodyByteForByte) {
    std::vector<uint8_t> image = fwtest::body_image();
    ASSERT_FALSE(image.empty());
    std::vector<uint8_t> firmware = fwtest::pattern(600000, 6);
    std::vector<uint8_t> stream = fwimage::scrambled_stream(fwtest::plain_stream({}, image, firmware));
    const size_t records = stream.size() / 1000;
    fwtest::write_file(host("/var/updater/firmware.bin"), "the installed firmware");
    fwtest::write_file(host("/var/updater/bodyimg"), "the last update's body image");
    const std::map<std::string, std::string> before = flash_contents();
    const std::map<std::string, std::string> staged = updater_folder();

    struct Damage {
        const char* what;
        size_t keep;       // bytes of the stream sent (whole records), or 0 for all
        size_t flip_byte;  // the byte whose bit 3 flips, or 0 for none
    };
    const Damage damages[] = {
        {"cut after the guard's records", 3000, 0},
        {"cut in the body image", (image.size() / 2 / 1000) * 1000, 0},
        {"cut in the middle of the firmware", (records / 2) * 1000, 0},
        {"cut one record short", (records - 1) * 1000, 0},
        {"a bit of the body image", 0, 2000 + image.size() / 3},
        {"a bit of the firmware", 0, stream.size() / 2 + 17},
        {"a bit of a record's sum", 0, (records - 7) * 1000},
        {"a bit of the last record", 0, stream.size() - 5},
    };
    for (const Damage& d : damages) {
        std::vector<uint8_t> damaged = stream;
        if (d.keep != 0) damaged.resize(d.keep);
        if (d.flip_byte != 0) damaged[d.flip_byte] ^= 0x08;
        EXPECT_EQ(update(damaged), "write: the camera reported a firmware error") << d.what;
        EXPECT_TRUE(flash_contents() == before) << d.what << ": the flash changed";
        EXPECT_EQ(updater_folder(), staged) << d.what << ": nothing of the image is staged";
        EXPECT_FALSE(std::filesystem::exists(host("/var/updater/firmdata"))) << d.what << ": the held data is gone";
        EXPECT_EQ(updsup::mounted_count(), 0) << d.what;
    }
    ASSERT_EQ(update(stream), "");
    EXPECT_EQ(fwtest::read_file(host("/var/updater/firmware.bin")), std::string(firmware.begin(), firmware.end()));
    EXPECT_EQ(fwtest::read_file(host("/var/updater/bodyimg")), std::string(image.begin(), image.end()));
    EXPECT_FALSE(std::filesystem::exists(host("/var/updater/firmdata")));
}

// Without its key the descrambler ends as soon as it starts, often before the packet that
// started it has put its bytes into the ring (on a loaded machine, about one try in a few
// hundred): every try still answers with the firmware error.
TEST_F(Update, AStreamRefusedAsItsFirstBytesArriveIsAFirmwareErrorEveryTime) {
    std::vector<uint8_t> image = fwtest::body_image();
    ASSERT_FALSE(image.empty());
    const std::vector<uint8_t> stream = fwimage::scrambled_stream(fwtest::plain_stream({}, image, fwtest::pattern(3000, 9)));
    std::filesystem::remove(host("/root/updater/streamkey"));
    for (int attempt = 0; attempt < 300; ++attempt) {
        fwimage::UpdateHost h = update_host();
        ASSERT_EQ(fwimage::status_of(h.request(0x0001).data()), 1) << attempt;
        ASSERT_TRUE(h.guard_check(stream, 2000).empty()) << attempt;
        ASSERT_EQ(h.error(), "the camera reported a firmware error") << attempt;
    }
}

// The keystream's key is the device's provisioned file: an image scrambled with another key,
// or any image on a device without the file, fails the guard check's first record.
TEST_F(Update, TheStreamKeyIsTheOneTheDeviceIsProvisionedWith) {
    std::vector<uint8_t> image = fwtest::body_image();
    ASSERT_FALSE(image.empty());
    std::vector<uint8_t> plain = fwtest::plain_stream({}, image, fwtest::pattern(3000, 7));
    std::vector<uint8_t> other_key = fwtest::pattern(64, 8);
    const std::vector<uint8_t> usual = fwimage::scrambled_stream(plain);
    const std::vector<uint8_t> other = fwimage::scrambled_stream(plain, other_key.data());
    auto guard = [this](const std::vector<uint8_t>& stream) {
        fwimage::UpdateHost h = update_host();
        if (fwimage::status_of(h.request(0x0001).data()) != 1) return std::string("Init refused");
        return h.guard_check(stream, 2000) == std::vector<uint16_t>{1} ? std::string("passed") : h.error();
    };
    EXPECT_EQ(guard(usual), "passed") << "the machine ships the usual key";
    EXPECT_EQ(guard(other), "the camera reported a firmware error");
    fwtest::write_file(host("/root/updater/streamkey"), std::string(other_key.begin(), other_key.end()));
    EXPECT_EQ(guard(other), "passed");
    EXPECT_EQ(guard(usual), "the camera reported a firmware error");
    fwtest::write_file(host("/root/updater/streamkey"), std::string(other_key.begin(), other_key.begin() + 63));
    EXPECT_EQ(guard(other), "the camera reported a firmware error") << "a key file of 63 bytes is no key";
    std::filesystem::remove(host("/root/updater/streamkey"));
    EXPECT_EQ(guard(usual), "the camera reported a firmware error") << "no key, no image";
    EXPECT_NE(log().find("no stream key"), std::string::npos) << log();
}

}  // namespace
