// avchd: the AVCHD database library on a simulated machine of its own, driven from the
// "HDAVC" console. `avchd mon IMAGE DEVICE` puts the FAT card image into the slot of the
// device (VX or MMC), starts the media core's runtime and the library, creates the
// database of the card as a media manager does (Create, TV system, product name, Load of
// a rewritable flash-type medium) and then types every line of standard input into the
// "MON>" console, printing what the console answers. At the end of the input the
// database is unloaded and destroyed. `avchd clip IMAGE DEVICE NUMBER EPLIST` builds the
// clip information file of a recorded stream through the library's clip objects and
// writes it into the CLIPINF directory of the card; `--reread` reads it back and writes
// it again, `--dump` prints its blocks. `avchd rec IMAGE DEVICE STREAM [UNIT]` records a host
// file as the next STREAM\NNNNN.MTS of the card through the library's recording file:
// OpenRecFile, the file layer's stream-file writes of UNIT bytes (1 MiB by default) with
// one entry-point unit each, and CloseRecFile.
#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>
#include <iostream>
#include <string>
#include <unistd.h>

#include "fs/fsys/fsys.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/CMN/hdavc_util.h"
#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/mprif/mpr_core.h"
#include "platform/bkup/bkup.h"
#include "platform/posix/posix.h"
#include "platform/sys/process_end.h"
#include "platform/sys/sys.h"
#include "sim/boot/boot.h"
#include "sim/cardslot/cardslot.h"
#include "sim/monitor/monitor_link.h"

namespace {

constexpr int64_t kConsoleTimeout = 60LL * 1000 * 1000 * 1000;  // machine time

void avchd_usage(FILE* out) {
    std::fprintf(out,
                 "usage: avchd mon IMAGE DEVICE\n"
                 "       avchd clip IMAGE DEVICE NUMBER EPLIST [--reread] [--dump]\n"
                 "       avchd rec IMAGE DEVICE STREAM [UNIT]\n"
                 "  IMAGE   a FAT card image (made by mkfs.fat, for example)\n"
                 "  DEVICE  VX (the memory card slot, /dev/vx) or MMC (the SD slot, /dev/mmca)\n"
                 "Every line of standard input goes to the media core's console (\"HDAVC ...\" for the\n"
                 "database); the console's answers are printed. The machine lives below $CAMERA_ROOT.\n");
}

struct AvchdDevice {
    const char* word;
    sim::CardKind slot;
    const char* charNode;
    unsigned long mountRequest;
    const char* dfsDevice;
    UInt32 deviceType;  // of the database
};
constexpr AvchdDevice kAvchdDevices[] = {
    {"VX", sim::CardKind::Vx, "/dev/vx-char", sim::kVxMount, "/dev/vx", 2},
    {"MMC", sim::CardKind::Sd, "/dev/mmca-char", sim::kSdMount, "/dev/mmca", 5},
};

// The slot driver's mount of the inserted card; 0 when the card is ready.
int avchd_mount_slot(const AvchdDevice& device) {
    int fd = posix::open(device.charNode, O_RDWR);
    if (fd < 0) return -1;
    UInt8 record[72] = {};
    int rc = posix::ioctl(fd, device.mountRequest, record);
    Int32 status = -1;
    std::memcpy(&status, record, sizeof status);
    posix::close(fd);
    return rc == 0 ? status : -1;
}

// The card in its slot and the media core started; false (said why) on a failure.
bool avchd_start(const std::string& image, const AvchdDevice& device) {
    if (Bkup_init() != 0 || Bkup_start() != 0) {
        std::fprintf(stderr, "avchd: the backup store does not start\n");
        return false;
    }
    std::string refused = sim::cardslot_insert(device.slot, image);
    if (!refused.empty()) {
        std::fprintf(stderr, "avchd: %s cannot go into the %s slot: %s\n", image.c_str(), device.word, refused.c_str());
        return false;
    }
    if (avchd_mount_slot(device) != 0 || Fsys_Init() != 0) {
        std::fprintf(stderr, "avchd: the card in the %s slot does not mount\n", device.word);
        return false;
    }
    MprCoreInitData data{};
    data.workAreaPhysical = sim::kMediaWorkAreaPhys;
    data.workAreaSize = sim::kMediaWorkAreaSize;
    data.streamAreaNum = 1;
    data.streamArea[0] = {sim::kMediaStreamAreaPhys, sim::kMediaStreamAreaSize, MemConfig::kStream};
    if (MprCore::Init(&data) != 0) {
        std::fprintf(stderr, "avchd: the media core does not start\n");
        return false;
    }
    return true;
}

// The library started and the card's file system mounted through a client of its own.
dfs_If* avchd_mount(const std::string& image, const AvchdDevice& device) {
    hdAvcIfo_If::Init();
    auto* dfs = new dfs_If(device.dfsDevice, dfs::kVX, 100);
    UInt32 mounted = dfs->Mount(dfs_If::kAnyBackEnd, nullptr);
    if (mounted != 0) {
        std::fprintf(stderr, "avchd: the file system of %s does not mount (0x%08X)\n", image.c_str(), mounted);
        delete dfs;
        return nullptr;
    }
    return dfs;
}

int avchd_monitor(const std::string& image, const AvchdDevice& device) {
    if (!avchd_start(image, device)) return 1;
    sim::MonitorLink link;
    link.read_until("MON>", kConsoleTimeout);
    dfs_If* dfs = avchd_mount(image, device);
    if (dfs == nullptr) return 1;
    // The console answers on the library's error channel, which the monitor item of a
    // fresh store leaves off: switched on as the filter command would.
    hdAvcIfo_Mon::Err().SetEnable(true);
    auto* api = new hdAvcIfo_If(nullptr, device.deviceType);
    api->SetTvSystemOfDevice(0);
    api->SetProductName("AVCHD-HOST");
    UInt32 loaded = api->Load(dfs, 0, 2);
    if (loaded != 0) std::fprintf(stderr, "avchd: the database did not load (0x%08X)\n", loaded);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string answer = link.command(line, "MON>", kConsoleTimeout);
        std::fwrite(answer.data(), 1, answer.size(), stdout);
        std::fflush(stdout);
    }
    api->Unload(0);
    delete api;
    dfs->Unmount(0);
    delete dfs;
    return loaded == 0 ? 0 : 1;
}


// ---- clip ----

struct AvchdEntryPoint {
    UInt64 pts;  // 90 kHz
    UInt32 spn;
    UInt32 iEnd;
};

// Lines "PTS SPN [IEND]"; false with the line number of the first bad line.
bool avchd_read_entry_points(const std::string& path, std::vector<AvchdEntryPoint>* out, UInt32* badLine) {
    std::ifstream in(path);
    if (!in) return *badLine = 0, false;
    std::string line;
    UInt32 number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        AvchdEntryPoint e{0, 0, 0};
        unsigned long long pts = 0;
        unsigned long spn = 0, iEnd = 0;
        if (!(words >> pts)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            return *badLine = number, false;
        }
        if (!(words >> spn)) return *badLine = number, false;
        if (!(words >> iEnd)) iEnd = 0;
        if (pts >= (1ULL << 33) || spn > 0xffffffffUL || iEnd > 0x7ffffUL) return *badLine = number, false;
        if (!out->empty() && (spn <= out->back().spn || pts < out->back().pts)) return *badLine = number, false;
        e.pts = pts;
        e.spn = static_cast<UInt32>(spn);
        e.iEnd = static_cast<UInt32>(iEnd);
        out->push_back(e);
    }
    return true;
}

void avchd_dump(hdAvcIfo_Clpi& clip) {
    std::printf("ClipInfo: application_type %u TS_recording_rate %u number_of_source_packets %u is_CC_5 %u\n",
                clip.GetApplicationType(), clip.GetTsRecordingRate(), clip.GetNumberOfSourcePackets(), clip.IsCC5());
    std::printf("start addresses: SequenceInfo %u ProgramInfo %u CPI %u ClipMark %u ExtensionData %u\n",
                clip.GetStartAddress(0), clip.GetStartAddress(1), clip.GetStartAddress(2), clip.GetStartAddress(3),
                clip.GetStartAddress(4));
    for (UInt32 i = 0; i < clip.GetStcCount(); ++i) {
        StcRecord stc{};
        clip.GetStcInfo(i, &stc);
        std::printf("STC %u: PCR_PID 0x%04X SPN_STC_start %u presentation %u..%u\n", i, stc.pcrPid, stc.spnStcStart,
                    stc.presentationStartTime, stc.presentationEndTime);
    }
    for (UInt32 kind = 1; kind <= 4; ++kind)
        for (UInt32 i = 0;; ++i) {
            ProgramStream stream{};
            if (clip.GetStream(kind, i, &stream) != 0) break;
            std::printf("stream: PID 0x%04X stream_coding_type 0x%02X\n", stream.pid, stream.codingType);
        }
    UInt32 coarse = 0, fine = 0;
    clip.GetEpCount(&coarse, &fine);
    std::printf("EP map: %u coarse, %u fine entries\n", coarse, fine);
    for (UInt32 n = 0; n < fine; ++n) {
        EntryPointInfo info{};
        if (clip.GetEntryPointInfo(n, &info) != 0) break;
        std::printf("EP %u: PTS(45kHz) %u SPN %u I-end bytes %u STC %u\n", n, info.pts, info.spn, info.iEndBytes,
                    info.stcIndex);
    }
    std::printf("ExtensionData: %s, flags %u\n", clip.GetExtData()->IsEnabled() ? "present" : "none",
                clip.GetExtData()->GetFlags());
}

int avchd_clip(const std::string& image, const AvchdDevice& device, UInt32 number, const std::string& epList,
               bool reread, bool dump) {
    std::vector<AvchdEntryPoint> points;
    UInt32 badLine = 0;
    if (!avchd_read_entry_points(epList, &points, &badLine) || points.empty()) {
        if (badLine != 0) std::fprintf(stderr, "avchd: %s line %u is not \"PTS SPN [IEND]\"\n", epList.c_str(), badLine);
        else std::fprintf(stderr, "avchd: %s holds no entry point\n", epList.c_str());
        return 1;
    }
    if (!avchd_start(image, device)) return 1;
    dfs_If* dfs = avchd_mount(image, device);
    if (dfs == nullptr) return 1;
    UInt32 kind = device.deviceType;
    hdAvcIfo_File file(kind);
    file.SetDfsIf(dfs);
    hdAvcIfo_Config config(&file, kind);
    hdAvcIfo_Ver ver(kind);
    char digits[6] = {};
    hdAvcIfo_Util::NumToDigits(number, digits, 5);
    char streamName[16] = {}, clipName[16] = {};
    std::memcpy(streamName, digits, 5);
    std::memcpy(clipName, digits, 5);
    file.AppendStreamExt(streamName);
    file.AppendClipInfoExt(clipName);
    UInt64 length = 0;
    UInt32 rc = file.ChdirWithChk(file.GetStreamPath());
    if (rc == 0) rc = file.GetFileLength(streamName, &length);
    if (rc != 0) {
        std::fprintf(stderr, "avchd: no stream %s\\%s (0x%08X)\n", file.GetStreamPath(), streamName, rc);
        return 1;
    }
    UInt32 packets = static_cast<UInt32>(length / 192);
    if (points.back().spn >= packets) {
        std::fprintf(stderr, "avchd: entry point at packet %u lies beyond the stream's %u packets\n", points.back().spn,
                     packets);
        return 1;
    }
    ClpiParam param = hdAvcIfo_Clpi::RecordingParam(kind);
    hdAvcIfo_Clpi clip(&file, digits, &ver, kind, &param);
    if (!clip.IsBuilt()) {
        std::fprintf(stderr, "avchd: the clip cannot be built (0x%08X)\n", clip.GetConstructError());
        return 1;
    }
    ProgramStream video{0x1b, 0x1011, 4, 4, 3, 0, 0, 0, {}};
    ProgramStream audio{0x81, 0x1100, 0, 0, 0, 0, 3, 1, {'e', 'n', 'g'}};
    ProgramStreamExt videoExt{0x1011, 0x1b, 1, 77, 0, 40, {}};
    UInt32 index = 0;
    std::vector<EpEntryRecord> records;
    for (size_t i = 0; i < points.size(); ++i) {
        UInt32 next = i + 1 < points.size() ? points[i + 1].spn : packets;
        records.push_back(EpEntryRecord::Make(static_cast<UInt32>(points[i].pts >> 9), next - points[i].spn,
                                              points[i].iEnd));
    }
    UInt32 start = static_cast<UInt32>(points.front().pts >> 1);
    UInt32 end = static_cast<UInt32>(points.back().pts >> 1);
    clip.SetNumberOfSourcePackets(points.front().spn);
    if ((rc = clip.AddStream(1, &index, video)) != 0 || (rc = clip.AddStream(2, &index, audio)) != 0 ||
        (rc = clip.SetStreamCodingInfo(videoExt)) != 0 ||
        (rc = clip.AddSTCInfo(&index, {0x1001, 0, start, end > start ? end : start + 1})) != 0 ||
        (rc = clip.AddEntryPoints(records.data(), static_cast<UInt32>(records.size()))) != 0) {
        std::fprintf(stderr, "avchd: the clip refuses its content (0x%08X)\n", rc);
        return 1;
    }
    clip.SetNumberOfSourcePackets(packets);
    clip.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    auto write = [&](hdAvcIfo_Clpi& c) {
        UInt32 r = file.ChdirWithChk(file.GetClipInfPath());
        if (r == hdAvcIfo_File::kNotFound) r = file.MkdirWithChk(file.GetClipInfPath());
        if (r != 0) return r;
        r = file.Remove(clipName);
        if (r != 0 && r != hdAvcIfo_File::kNotFound) return r;
        if ((r = file.Open(clipName, 2, 0)) != 0) return r;
        r = c.Write();
        UInt32 closed = file.Close();
        if (r == 0) r = closed;
        if (r == 0) r = file.FlushVolume();
        return r;
    };
    if ((rc = write(clip)) != 0) {
        std::fprintf(stderr, "avchd: %s\\%s is not written (0x%08X)\n", file.GetClipInfPath(), clipName, rc);
        return 1;
    }
    if (reread || dump) {
        hdAvcIfo_Clpi again(&file, digits, &ver, kind, nullptr);
        rc = file.Open(clipName, 0, 0);
        if (rc == 0) rc = again.Read();
        file.Close();
        if (rc != 0) {
            std::fprintf(stderr, "avchd: %s\\%s does not read back (0x%08X)\n", file.GetClipInfPath(), clipName, rc);
            return 1;
        }
        again.GetStatus()->SetStatus(hdAvcIfo_Status::kNotUpdated);
        if (reread && (rc = write(again)) != 0) {
            std::fprintf(stderr, "avchd: %s\\%s is not written again (0x%08X)\n", file.GetClipInfPath(), clipName, rc);
            return 1;
        }
        if (dump) avchd_dump(again);
    }
    dfs->Unmount(0);
    delete dfs;
    return 0;
}

// ---- rec ----

int avchd_rec(const std::string& image, const AvchdDevice& device, const std::string& stream, UInt32 unit) {
    FILE* in = std::fopen(stream.c_str(), "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "avchd: cannot read %s: %s\n", stream.c_str(), std::strerror(errno));
        return 1;
    }
    std::vector<UInt8> buffer(unit);
    if (!avchd_start(image, device)) return 1;
    dfs_If* dfs = avchd_mount(image, device);
    if (dfs == nullptr) return 1;
    auto* api = new hdAvcIfo_If(nullptr, device.deviceType);
    UInt32 rc = api->Load(dfs, 0, 2);
    UInt32 handle = 0;
    if (rc == 0) rc = api->OpenRecFile(0, &handle);
    hdAvcIfo_File* file = api->GetSequence()->GetLib()->GetHdAvcIfo()->GetFile();
    UInt64 written = 0;
    UInt32 time = 0;  // 90 kHz, one second a unit
    while (rc == 0) {
        size_t n = std::fread(buffer.data(), 1, buffer.size(), in);
        if (n == 0) break;
        rc = file->WriteStreamFile(handle, buffer.data(), static_cast<UInt32>(n));
        hdAvcIfo_EpRecord ep{time, time + 90000, time, static_cast<UInt32>(n), 0};
        if (rc == 0) rc = api->AddEPInfo(&ep, 1, 0, nullptr, nullptr, 0);
        written += n;
        time += 90000;
    }
    std::fclose(in);
    UInt32 closed = api->CloseRecFile(1, 1);
    if (rc == 0 && closed != hdavc::kNotPossible) rc = closed;
    if (rc == 0) rc = file->FlushVolume();
    Int32 number = api->GetSequence()->GetLib()->GetHdAvcIfo()->GetRecFileNumber();
    api->Unload(0);
    delete api;
    dfs->Unmount(0);
    delete dfs;
    if (rc != 0) {
        std::fprintf(stderr, "avchd: the recording stopped after %llu bytes (0x%08X)\n",
                     static_cast<unsigned long long>(written), rc);
        return 1;
    }
    std::printf("%05d.MTS %llu\n", number, static_cast<unsigned long long>(written));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        avchd_usage(stdout);
        return 0;
    }
    const AvchdDevice* device = nullptr;
    bool clip = argc >= 6 && std::strcmp(argv[1], "clip") == 0;
    bool rec = (argc == 5 || argc == 6) && std::strcmp(argv[1], "rec") == 0;
    unsigned long unit = 1u << 20;
    bool reread = false, dump = false, usable = argc == 4 && std::strcmp(argv[1], "mon") == 0;
    char* end = nullptr;
    unsigned long number = 0;
    if (clip) {
        number = std::strtoul(argv[4], &end, 10);
        usable = *argv[4] != 0 && *end == 0 && number <= 99999;
        for (int i = 6; i < argc; ++i) {
            if (std::strcmp(argv[i], "--reread") == 0) reread = true;
            else if (std::strcmp(argv[i], "--dump") == 0) dump = true;
            else usable = false;
        }
    }
    if (rec) {
        usable = true;
        if (argc == 6) {
            unit = std::strtoul(argv[5], &end, 10);
            usable = *argv[5] != 0 && *end == 0 && unit > 0 && unit <= (64u << 20);
        }
    }
    if (usable)
        for (const AvchdDevice& d : kAvchdDevices)
            if (strcasecmp(argv[3], d.word) == 0) device = &d;
    if (device == nullptr) {
        avchd_usage(stderr);
        return 2;
    }
    if (::access(argv[2], R_OK | W_OK) != 0) {
        std::fprintf(stderr, "avchd: cannot use %s: %s\n", argv[2], std::strerror(errno));
        return 2;
    }
    char* absolute = ::realpath(argv[2], nullptr);
    std::string image = absolute != nullptr ? absolute : argv[2];
    std::free(absolute);
    sys::init_from_env();
    if (!sim::machine_install()) {
        std::fprintf(stderr, "avchd: the simulated machine cannot be set up below %s\n", sys::root().c_str());
        return 1;
    }
    int status;
    {
        sys::AttachThread attach;
        status = clip  ? avchd_clip(image, *device, static_cast<UInt32>(number), argv[5], reread, dump)
                 : rec ? avchd_rec(image, *device, argv[4], static_cast<UInt32>(unit))
                       : avchd_monitor(image, *device);
    }
    // The machine's threads are still running: no static destructors, but what must go with
    // the machine (its System V queues) goes.
    sys::end_process(status);
}
