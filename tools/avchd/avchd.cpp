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
// one entry-point unit each, and CloseRecFile. `avchd record IMAGE DEVICE STREAM EPLIST` is
// one recording through the database's recording object: the next free clip name, the
// host file written into STREAM, one entry-point unit per entry point, and at the close its
// clip information, a play item with its streams and an entry mark in the latest title
// playlist (a new one when there is none, or with --title), the index summaries, then the
// flush; it prints "clip NNNNN" (--pictures WxH: the title's pictures of that size). `avchd load IMAGE DEVICE` loads the card's set and prints
// the index status, the latest title playlist with its items and marks, the last clip and
// whether its stream file has the length the clip declares. `avchd edit IMAGE DEVICE mark
// SECONDS` adds an entry mark that far into the latest title playlist and flushes.
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>
#include <string>
#include <unistd.h>

#include "fs/fsys/fsys.h"
#include "flashbackup/backupmgr/backup_mgr.h"
#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "mpr/filter/copy/dub_table.h"
#include "mpr/filter/copy/hdavc_file_copy.h"
#include "tools/cardhost/card_host.h"
#include "ifo/hdavc/CMN/hdavc_util.h"
#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/DB/hdavc_index.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/dfs/dfs_global.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/memlib/mem_info.h"
#include "mpr/memlib/mem_noncache.h"
#include "mpr/mprif/mpr_core.h"
#include "platform/bkup/bkup.h"
#include "platform/hw/hw.h"
#include "platform/hw/memory_nodes.h"
#include "platform/osal/osal.h"
#include "platform/posix/blog.h"
#include "platform/posix/posix.h"
#include "platform/posix/sched_clock.h"
#include "platform/sys/process_end.h"
#include "platform/sys/sys.h"
#include "sim/boot/all_devices.h"
#include "sim/cardslot/cardslot.h"
#include "sim/devices/devices.h"
#include "sim/monitor/monitor_link.h"
#include "sim/sdcard/sdcard.h"
#include "sim/timer/timer.h"
#include "sim/vxcard/vxcard.h"
#include "mpr/core/remcap/dsc_mp4_remcap.h"
#include "mpr/filter/write/base/plain_movie_writer_filter.h"
#include "mpr/filter/write/hdavc/hdavc_ipic_writer_filter.h"
#include "mpr/filter/write/hdavc/hdavc_writer_filter.h"
#include "tools/avchd/avchd_mux_graph.h"
#include "mpr/filter/demux/hdavc/hdavc_demultiplex_mcmd.h"
#include "tools/avchd/avchd_avi.h"
#include "tools/avchd/avchd_machine.h"
#include "tools/avchd/avchd_play_graph.h"
#include "tools/avchd/avchd_recording.h"
#include "tools/cli/tool_cli.h"

namespace {

constexpr int64_t kConsoleTimeout = 60LL * 1000 * 1000 * 1000;  // machine time

void avchd_usage(FILE* out) {
    std::fprintf(out,
                 "usage: avchd mon IMAGE DEVICE\n"
                 "       avchd mon IMAGE DEVICE --avi-index [--flash FILE] [--cut-after N]\n"
                 "       avchd avi IMAGE DEVICE check|repair|salvage [--flash FILE] [--cut-after N]\n"
                 "       avchd clip IMAGE DEVICE NUMBER EPLIST [--reread] [--dump]\n"
                 "       avchd rec IMAGE DEVICE STREAM [UNIT]\n"
                 "       avchd rec IMAGE DEVICE VIDEO AUDIO [--pal] [--divide BYTES] [--pg]\n"
                 "       avchd record IMAGE DEVICE STREAM EPLIST [--title] [--pictures WxH]\n"
                 "       avchd load IMAGE DEVICE\n"
                 "       avchd edit IMAGE DEVICE mark SECONDS\n"
                 "       avchd edit IMAGE DEVICE copy CHAPTER\n"
                 "       avchd edit IMAGE DEVICE delete CHAPTER [COUNT]\n"
                 "       avchd open IMAGE DEVICE SECTOR\n"
                 "       avchd copy SRC DST DEVICE CLIP [START COUNT TOP LAST]\n"
                 "       avchd mux VIDEO AUDIO OUT [--pal] [--divide BYTES] [--pg]\n"
                 "       avchd play IMAGE DEVICE CLIP EPLIST OUTV OUTA [--ionly] [--pal]\n"
                 "       avchd ipic IMAGE DEVICE CLIP EPLIST N OUT\n"
                 "       avchd menu IPIC OUT [--pal]\n"
                 "       avchd menu IMAGE DEVICE IPIC OUT [IG] [--pal]\n"
                 "       avchd finalize IMAGE DEVICE [IPIC] [--pal]\n"
                 "  IMAGE   a FAT card image (made by mkfs.fat, for example)\n"
                 "  DEVICE  VX (the memory card slot, /dev/vx) or MMC (the SD slot, /dev/mmca)\n"
                 "Every line of standard input goes to the media core's console (\"HDAVC ...\" for the\n"
                 "database); the console's answers are printed. The machine lives below $CAMERA_ROOT.\n"
                 "mon --avi-index, avi: the card's database over the card's own AV index (VX only), both\n"
                 "loaded as the media manager loads them; avi --help tells more.\n"
                 "edit copy: the real chapter (from 1) appended to the virtual title through the\n"
                 "database's API.\n"
                 "edit delete: COUNT real chapters (1 by default) from CHAPTER (from 1) removed with their\n"
                 "stream material: the stream files cut at aligned entry points, the clips divided.\n"
                 "copy: stream file CLIP (a number) of card SRC in DEVICE's slot copied to card DST in the\n"
                 "other slot through the file-copy filters: COUNT source packets from START (the whole file\n"
                 "by default), the first TOP and the last LAST of them padded (only PIDs 0, 0x100, 0x1F,\n"
                 "0x1001 and null packets kept).\n"
                 "record --pictures: the title's pictures WxH (1920, 1440, 1280 or 720 wide; 480, 576, 720\n"
                 "or 1080 lines) in the index instead of the recorder's 1440x1080.\n"
                 "open: SECTOR bytes per sector set the alignment unit (0: the medium's own).\n"
                 "mux: the transport-stream multiplexer alone. VIDEO is an H.264 (Annex B) or MPEG-2\n"
                 "elementary stream, AUDIO AC-3, each with FILE.frames beside it (one line per access\n"
                 "unit \"pts,dts,size,flags\", as ffprobe -show_entries packet=pts,dts,size,flags -of\n"
                 "csv=p=0 prints it); OUT gets the 192-byte source packets. Every EP and recording-unit\n"
                 "record is printed. --pal: PAL 25p (else NTSC 60i); --divide BYTES: divided at that\n"
                 "size; --pg: with a presentation-graphics stream and its room after intra pictures.\n"
                 "play: the demultiplexer plays stream file CLIP of the card (\"\\AVCHD\\BDMV\\STREAM\\00000.MTS\",\n"
                 "for example) one EP unit at a time, from each entry point of EPLIST (lines \"SPN PTS\", as\n"
                 "avchd rec prints them) to the next; OUTV and OUTA get the elementary streams that reach\n"
                 "the decoder. --ionly: the intra picture of each unit alone; --pal: 25 pictures a second.\n"
                 "ipic: the index reader and demultiplexer show entry point N (from 0) of EPLIST as a\n"
                 "thumbnail: OUT gets the intra picture that reaches the decoder.\n"
                 "menu: the menu-page multiplexer makes a disc-menu page of IPIC (one H.264 or MPEG-2 intra\n"
                 "picture) in OUT: whole blocks of 1,024 source packets; its EP and RUV records are printed.\n"
                 "With IMAGE and DEVICE the menu-picture writer writes the page to file OUT of the card\n"
                 "(\"\\MENU.MTS\", for example), the PES packets of IG (an interactive-graphics stream) in the\n"
                 "room after the picture.\n"
                 "finalize: the card's database finalized: without IPIC no menu; with IPIC a disc menu of\n"
                 "the card's chapters (six a page), each page the intra picture IPIC (1440 x 1080, at most\n"
                 "about 160 KB) with its buttons, through the menu-picture writer; then the navigation\n"
                 "program, the titles (top menu and first play) and the BACKUP copies. --pal: 25 Hz.\n");
}

int avchd_monitor(const std::string& image, const AvchdDevice& device) {
    // The internal flash first, as on the camera: the media core's start takes the flash backup
    // service's sectors back into use, and the card's journal lives there.
    if (!cardhost::flash_driver()) {
        std::fprintf(stderr, "avchd: the internal flash's driver does not load\n");
        return 1;
    }
    if (!avchd_start(image, device)) return 1;
    sim::MonitorLink link;
    link.read_until("MON>", kConsoleTimeout);
    dfs_If* dfs = avchd_mount(image, device);
    if (dfs == nullptr) return 1;
    // The console answers on the library's error channel, which the monitor item of a
    // fresh store leaves off: switched on as the filter command would.
    hdAvcIfo_Mon::Err().SetEnable(true);
    // The card's journal as the camera's media manager starts it: a journal an earlier run left
    // on the machine's flash goes, the database is read from the card's files and their base
    // data starts a new journal. The card is then loaded from that journal, as the camera
    // loads it at its next start, so that the edits typed run through the journal as on the
    // camera.
    auto create = [&]() {
        auto* made = new hdAvcIfo_If(nullptr, device.deviceType);
        made->SetTvSystemOfDevice(0);
        made->SetProductName("AVCHD-HOST");
        return made;
    };
    auto* api = create();
    const UInt32 mediaId = api->GetSequence()->GetLib()->GetHdAvcIfo()->GetFile()->GetBackupMediaId();
    BackupMgr::DestroyUser(hdAvcIfo_File::kBackupUser, mediaId);
    UInt32 loaded = api->Load(dfs, 1, 2);
    const UInt32 journal = loaded == 0 ? BackupMgr::InitBackupData(BackupMgr::kModeAvcHd, mediaId) : 0;
    if (journal != 0) std::fprintf(stderr, "avchd: the journal does not start (0x%08X)\n", journal);
    delete api;
    api = create();
    if (loaded == 0) loaded = api->Load(dfs, journal == 0 ? 0 : 1, 2);
    if (loaded != 0) std::fprintf(stderr, "avchd: the database did not load (0x%08X)\n", loaded);
    // Standard input through stdio: the program's start then sets up none of the standard
    // streams and their locales, which no other command uses.
    std::string line;
    for (int c = std::getchar(); c != EOF; c = std::getchar()) {
        line.clear();
        for (; c != EOF && c != '\n'; c = std::getchar()) line.push_back(static_cast<char>(c));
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

using AvchdEntryPoint = avchd::EntryPoint;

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

// Entry points read from EPLIST, or the reason on standard error.
bool avchd_entry_points(const std::string& epList, std::vector<AvchdEntryPoint>* points) {
    if (tool::need_input("avchd", epList) != tool::kDone) return false;
    UInt32 badLine = 0;
    if (avchd_read_entry_points(epList, points, &badLine) && !points->empty()) return true;
    if (badLine != 0) std::fprintf(stderr, "avchd: %s line %u is not \"PTS SPN [IEND]\"\n", epList.c_str(), badLine);
    else std::fprintf(stderr, "avchd: %s holds no entry point\n", epList.c_str());
    return false;
}

int avchd_clip(const std::string& image, const AvchdDevice& device, UInt32 number, const std::string& epList,
               bool reread, bool dump) {
    std::vector<AvchdEntryPoint> points;
    if (!avchd_entry_points(epList, &points)) return 1;
    if (!avchd_start(image, device, true)) return 1;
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
    if ((rc = avchd::FillClip(clip, points, packets)) != 0) {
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

// ---- record and load: the database set of the card ----

// The library's objects of one card, without its command front end.
struct AvchdDatabase {
    hdAvcIfo_File file;
    hdAvcIfo_Config config;
    hdAvcIfo_Ver ver;
    hdAvcIfo_DB db;
    hdAvcIfo_DBTools tools;
    explicit AvchdDatabase(const AvchdDevice& device, dfs_If* dfs)
        : file(device.deviceType), config(&file, device.deviceType), ver(device.deviceType),
          db(&file, &config, &ver), tools(&db) {
        file.SetDfsIf(dfs);
    }
};

// The host file recorded as the camera's recorder does, through the recording object:
// ready, the next recording file opened and written, one entry-point unit for each entry
// point of the list (the first from the file's start), the file closed with the database
// written.
// The video attributes' format and size codes of pictures WIDTHxHEIGHT ("1920x1080", for
// example); false for a size the index cannot name.
bool avchd_picture_codes(const char* text, UInt8* format, UInt8* size) {
    unsigned width = 0, height = 0;
    char tail = 0;
    if (std::sscanf(text, "%ux%u%c", &width, &height, &tail) != 2) return false;
    *size = width == 1920 ? 1 : width == 1440 ? 2 : width == 1280 ? 3 : width == 720 ? 4 : 0;
    *format = height == 480 ? 1 : height == 576 ? 2 : height == 1080 ? 4 : height == 720 ? 5 : 0;
    return *size != 0 && *format != 0;
}

// Room kept free beside a recorded stream for the database's folders and files (index,
// movie object, title playlist, clip information), each written beside its old copy: 16
// clusters at least, and as many bytes as the files may take on a card of small clusters
// (one of 512 bytes holds a folder; the clip information grows with the entry points).
constexpr UInt64 kDatabaseClusters = 16;
constexpr UInt64 kDatabaseBytes = 64 * 1024;
constexpr UInt64 kBytesPerEntryPoint = 32;

int avchd_record(const std::string& image, const AvchdDevice& device, const std::string& stream,
                 const std::string& epList, bool newTitle, const char* pictures) {
    UInt8 format = 0, size = 0;
    if (pictures != nullptr && !avchd_picture_codes(pictures, &format, &size)) {
        std::fprintf(stderr, "avchd: pictures of %s cannot be named in the index\n", pictures);
        return 1;
    }
    const bool full = pictures != nullptr && size == 1 && format == 4;
    std::vector<AvchdEntryPoint> points;
    if (!avchd_entry_points(epList, &points)) return 1;
    FILE* in = std::fopen(stream.c_str(), "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "avchd: cannot read %s: %s\n", stream.c_str(), std::strerror(errno));
        return 1;
    }
    std::vector<UInt8> bytes;
    std::vector<UInt8> buffer(1 << 20);
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), in)) != 0;)
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + static_cast<long>(n));
    std::fclose(in);
    const UInt32 packets = static_cast<UInt32>(bytes.size() / 192);
    if (points.back().spn >= packets) {
        std::fprintf(stderr, "avchd: entry point at packet %u lies beyond the stream's %u packets (0x%08X)\n",
                     points.back().spn, packets, hdavc_db::kBadArgument);
        return 1;
    }
    if (!avchd_start(image, device, true)) return 1;
    dfs_If* dfs = avchd_mount(image, device);
    if (dfs == nullptr) return 1;
    // A stream the card cannot hold is refused before anything is written: the recording's
    // first steps make the database's folders, which without its files would leave a card
    // that does not load. Room for the stream's clusters and the database's few files.
    dfs_Global::VolumeInfo volume{};
    if (dfs->GetVolumeInfo(&volume) == 0 && volume.sectorSize != 0) {
        const UInt64 unit = volume.sectorSize;
        const UInt64 room = kDatabaseBytes + kBytesPerEntryPoint * points.size();
        const UInt64 needed = (bytes.size() + unit - 1) / unit + std::max(kDatabaseClusters, (room + unit - 1) / unit);
        if (needed > volume.freeSpace[1]) {
            std::fprintf(stderr, "avchd: the stream of %zu bytes does not fit on the card (%llu bytes free)\n",
                         bytes.size(), static_cast<unsigned long long>(volume.freeSpace[1] * unit));
            dfs->Unmount(0);
            return 1;
        }
    }
    hdAvcIfo_Common common(device.deviceType);
    common.mp_file->SetDfsIf(dfs);
    hdAvcIfo_DB db(common.mp_file, common.mp_config, common.mp_ver);
    hdAvcIfo_DBTools tools(&db, nullptr, common.mp_backup);
    hdAvcIfo_Rec rec(&common, &db, &tools);
    // A refused step ends the recording as the recorder ends a refused one: the file closed
    // with what was taken registered and the database written, so that the card loads.
    auto fail = [&](const char* what, UInt32 code) {
        std::fprintf(stderr, "avchd: %s (0x%08X)\n", what, code);
        if (rec.IsRecFileOpen() && rec.CloseRecFile(1, 1) != 0) rec.AbandonRecFile();
        dfs->Unmount(0);
        return 1;
    };
    UInt8 mismatch = 0;
    UInt32 rc = db.LoadDB(&mismatch);
    if (rc != 0 && rc != hdAvcIfo_File::kNotFound) return fail("the card's database does not load", rc);
    rec.SetPlayListDivide(newTitle ? 1 : 0);
    // A title of pictures of another size, as an earlier --pictures of that size left it: the
    // recorder compares the next recording with the 1440 x 1080 it recorded, so that the
    // recording goes on the title; the title's attributes are changed back after it.
    if (pictures != nullptr && !full && db.HasIndex() && !newTitle) {
        hdAvcIfo_IndexExtData& ext = *db.GetIndex()->GetExtData();
        const UInt32 titles = ext.GetTable()->CountType1();
        IndexVideoAttr attr{};
        if (titles != 0) {
            const UInt32 last = ext.GetTable()->IndexOfType1(titles - 1);
            if (ext.GetMakerPriv()->GetVideoAttr(last, &attr) == 0 && attr.videoFormat == format && attr.sizeCode == size) {
                attr.videoFormat = 4;
                attr.sizeCode = 2;
                ext.GetMakerPriv()->SetVideoAttr(last, &attr);
            }
        }
    }
    // The host stream carries no date caption. Pictures of 1920 x 1080 are a recording mode's
    // own (21), so that the next recording of that size goes on the same title; another size
    // is recorded as 1440 x 1080 (17) and the title's attributes are changed after it.
    const hdAvcIfo_RecAttribute attribute{full ? 21u : 17u, 0, 0, 2, 1, 0};
    if ((rc = rec.SetRecAttribute(&attribute)) != 0) return fail("the recording attribute is refused", rc);
    if ((rc = rec.MovieRecReady()) != 0) return fail("the card cannot record", rc);
    UInt32 handle = 0;
    if ((rc = rec.OpenRecFile(&handle)) != 0) return fail("no recording file", rc);
    if ((rc = common.mp_file->WriteStreamFile(handle, bytes.data(), static_cast<UInt32>(bytes.size()))) != 0)
        return fail("the stream is not written", rc);
    std::vector<hdAvcIfo_EpRecord> units;
    for (size_t i = 0; i < points.size(); ++i) {
        const UInt32 start = i == 0 ? 0 : points[i].spn;
        const UInt32 next = i + 1 < points.size() ? points[i + 1].spn : packets;
        const UInt32 time = static_cast<UInt32>(points[i].pts >> 1);
        const UInt32 end = i + 1 < points.size() ? static_cast<UInt32>(points[i + 1].pts >> 1) : time;
        units.push_back(hdAvcIfo_EpRecord{time, end, time, next - start, points[i].iEnd + points[i].spn - start});
    }
    // The database takes at most kMaxEpInfoCount units a call: the list goes in parts, the
    // last of them ending the chapter.
    for (size_t at = 0; at < units.size(); at += hdAvcIfo_Rec::kMaxEpInfoCount) {
        const size_t n = std::min<size_t>(hdAvcIfo_Rec::kMaxEpInfoCount, units.size() - at);
        const UInt32 last = at + n == units.size() ? 1 : 0;
        if ((rc = rec.AddEPInfo(units.data() + at, static_cast<UInt32>(n), last, nullptr, nullptr)) != 0)
            return fail("the entry points are refused", rc);
    }
    if ((rc = rec.CloseRecFile(1, 1)) != 0) return fail("the recording is not registered", rc);
    if (pictures != nullptr && !full) {
        // The title's pictures another size than the recorder's: its video attributes changed.
        hdAvcIfo_IndexExtData& ext = *db.GetIndex()->GetExtData();
        const UInt16 title = ext.GetTable()->FindTitle(db.GetPlayList(0)->GetName());
        IndexVideoAttr attr{};
        if ((rc = ext.GetMakerPriv()->GetVideoAttr(title, &attr)) == 0) {
            attr.videoFormat = format;
            attr.sizeCode = size;
            rc = ext.GetMakerPriv()->SetVideoAttr(title, &attr);
        }
        db.GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        if (rc == 0) rc = tools.FlushDB(false);
        if (rc != 0) {
            std::fprintf(stderr, "avchd: the title's pictures are not changed (0x%08X)\n", rc);
            dfs->Unmount(0);
            return 1;
        }
    }
    dfs->Unmount(0);
    std::printf("clip %05d\n", rec.GetRecFileNumber());
    return 0;
}

int avchd_load(const std::string& image, const AvchdDevice& device) {
    if (!avchd_start(image, device, true)) return 1;
    dfs_If* dfs = avchd_mount(image, device);
    if (dfs == nullptr) return 1;
    AvchdDatabase d(device, dfs);
    UInt8 mismatch = 0;
    UInt32 rc = d.db.LoadDB(&mismatch);
    std::printf("load 0x%08X\n", rc);
    std::printf("index %s\n", hdAvcIfo_Status::GetStatusName(d.db.GetIndex()->GetStatus()->GetStatus()));
    if (d.db.IsPlayListExist(0)) {
        hdAvcIfo_Mpls& pl = *d.db.GetPlayList(0);
        std::printf("playlist %.5s %s\n", pl.GetName(), hdAvcIfo_Status::GetStatusName(pl.GetStatus()->GetStatus()));
        for (UInt32 i = 0; i < pl.GetPlayItemCount(); ++i) {
            PlayItemDesc item{};
            pl.GetPlayItemGI(i, &item);
            std::printf("item %u %.5s %u %u\n", i, item.clipName, item.inTime, item.outTime);
        }
        for (UInt32 i = 0; i < pl.GetMarkCount(); ++i) {
            PlayListMarkDesc mark{};
            pl.GetPlayListMark(i, &mark);
            std::printf("mark %u item %u time %u\n", i, mark.playItem, mark.timeStamp);
        }
        UInt32 last = pl.GetPlayItemCount();
        if (last > 0 && d.db.IsClipInfoExist(last - 1)) {
            hdAvcIfo_Clpi& clip = *d.db.GetClipInfo(last - 1);
            std::printf("last clip %.5s %u packets %s\n", clip.GetName(), clip.GetNumberOfSourcePackets(),
                        hdAvcIfo_Status::GetStatusName(clip.GetStatus()->GetStatus()));
        }
    } else {
        std::printf("playlist none\n");
    }
    std::printf("mismatch %u\n", mismatch);
    dfs->Unmount(0);
    return rc == 0 ? 0 : 1;
}

// ---- open ----

// `avchd open IMAGE DEVICE SECTOR`: the database opened as a medium is (the set loaded, its
// index metadata checked and rebuilt where the medium allows, the structure checks), the
// alignment unit from SECTOR bytes per sector (0: the medium's own); what was rebuilt is
// written.
int avchd_open(const std::string& image, const AvchdDevice& device, UInt32 sector) {
    if (!avchd_start(image, device, true)) return 1;
    dfs_If* dfs = avchd_mount(image, device);
    if (dfs == nullptr) return 1;
    AvchdDatabase d(device, dfs);
    UInt32 rc = d.tools.OpenDatabase();
    std::printf("open 0x%08X\n", rc);
    const hdAvcIfo_DBTools::MetadataReport& report = d.tools.GetMetadataReport();
    std::printf("metadata 0x%X after checks 0x%X\n", report.before, report.after);
    std::printf("maker data %s\n", report.makerCleared != 0 ? "emptied" : "kept");
    std::printf("rebuilt %s%s\n", report.rebuilt != 0 ? "yes" : "no", report.tableRebuilt != 0 ? " with the table" : "");
    if (d.db.HasIndex()) {
        hdAvcIfo_IndexExtData& ext = *d.db.GetIndex()->GetExtData();
        hdAvcIfo_IndexMakerPriv& maker = *ext.GetMakerPriv();
        std::printf("titles %u clips %u invalid clips %u invalid playlists %u\n", ext.GetTable()->TitleCount(),
                    maker.GetClipCount(), maker.GetInvalidClipCount(), maker.GetInvalidPlaylistCount());
    }
    if (sector != 0) d.config.SetAlignmentInfo(sector);
    std::printf("alignment %u bytes %u packets\n", d.config.GetAlignmentByte(), d.config.GetAlignmentPacket());
    if (rc == 0 && d.db.IsAnyUpdated()) {
        rc = d.tools.FlushDB();
        std::printf("written 0x%08X\n", rc);
    }
    dfs->Unmount(0);
    return rc == 0 ? 0 : 1;
}

// ---- edit ----

// `avchd edit IMAGE DEVICE mark SECONDS`: an entry mark SECONDS into slot 0's playlist (the
// play items' durations summed; a time past the end lands at the last item's OUT_time),
// then the flush.
int avchd_edit_mark(const std::string& image, const AvchdDevice& device, double seconds) {
    if (!avchd_start(image, device, true)) return 1;
    dfs_If* dfs = avchd_mount(image, device);
    if (dfs == nullptr) return 1;
    AvchdDatabase d(device, dfs);
    auto fail = [&](const char* what, UInt32 code) {
        std::fprintf(stderr, "avchd: %s (0x%08X)\n", what, code);
        dfs->Unmount(0);
        return 1;
    };
    UInt8 mismatch = 0;
    UInt32 rc = d.db.LoadDB(&mismatch);
    if (rc != 0) return fail("the card's database does not load", rc);
    if (!d.db.IsPlayListExist(0) || d.db.GetPlayList(0)->GetPlayItemCount() == 0)
        return fail("the card has no title playlist", hdavc_db::kBadArgument);
    hdAvcIfo_Mpls& pl = *d.db.GetPlayList(0);
    UInt64 left = static_cast<UInt64>(seconds * 45000.0 + 0.5);  // 45 kHz
    UInt32 item = 0, time = 0;
    for (UInt32 i = 0; i < pl.GetPlayItemCount(); ++i) {
        UInt32 in = 0, out = 0;
        pl.GetPlayItemTimes(i, &in, &out);
        item = i;
        time = static_cast<UInt32>(std::min<UInt64>(in + left, out));
        if (left < UInt64{out} - in) break;
        left -= UInt64{out} - in;
    }
    if ((rc = d.tools.AddMark(0, item, time)) != 0) return fail("the mark is refused", rc);
    if ((rc = d.tools.FlushDB()) != 0) return fail("the database is not written", rc);
    std::printf("mark item %u time %u\n", item, time);
    dfs->Unmount(0);
    return 0;
}

// `avchd edit IMAGE DEVICE delete CHAPTER [COUNT]`: COUNT real chapters (1 by default) from
// CHAPTER (from 1) of the latest title playlist deleted with their stream material, as the
// camera's delete runs on a medium it opened (the alignment unit from the medium), then the
// flush. The tool's machine keeps no journal, so the deletion runs without it.
int avchd_edit_delete(const std::string& image, const AvchdDevice& device, UInt32 chapter, UInt32 count) {
    if (!avchd_start(image, device, true)) return 1;
    dfs_If* dfs = avchd_mount(image, device);
    if (dfs == nullptr) return 1;
    AvchdDatabase d(device, dfs);
    auto fail = [&](const char* what, UInt32 code) {
        std::fprintf(stderr, "avchd: %s (0x%08X)\n", what, code);
        dfs->Unmount(0);
        return 1;
    };
    UInt32 rc = d.tools.OpenDatabase();
    if (rc != 0) return fail("the card's database does not open", rc);
    if (!d.db.IsPlayListExist(0) || d.db.GetPlayList(0)->GetPlayItemCount() == 0)
        return fail("the card has no title playlist", hdavc_db::kBadArgument);
    // Play item i shows the clip of clip slot i, as the camera's edits bind them.
    if ((rc = d.db.BindPlayListClips(0)) != 0) return fail("the playlist's clips do not load", rc);
    hdAvcIfo_Mpls& pl = *d.db.GetPlayList(0);
    const UInt32 chapters = pl.GetMarks()->GetEntryMarkCount();
    if (chapter > chapters || count > chapters - chapter + 1)
        return fail("no such chapters", hdavc_db::kBadArgument);
    if ((rc = d.tools.DeleteRealChapter(0, 1, chapter - 1, count, 0)) != 0) return fail("the chapters are not deleted", rc);
    if ((rc = d.tools.FlushDB()) != 0) return fail("the database is not written", rc);
    const UInt32 left = d.db.IsPlayListExist(0) ? d.db.GetPlayList(0)->GetMarks()->GetEntryMarkCount() : 0;
    std::printf("deleted chapters %u-%u of %u: chapters %u\n", chapter, chapter + count - 1, chapters, left);
    dfs->Unmount(0);
    return 0;
}

// The real chapter appended to the virtual title, as the camera's copy runs it: through the
// API, whose end of the copy writes the database.
// ---- copy ----

struct AvchdCopyRange {
    bool given;  // else the whole file
    UInt32 start, count, top, last;
};

// Stream file CLIP of the card SRC in the device's slot copied to the card DST in the other
// slot through the file-copy filters, as a dubbing's file part: the dub file list holds the
// one file with the range given.
int avchd_copy(const std::string& source, const std::string& destination, const AvchdDevice& device, UInt32 clip,
               const AvchdCopyRange& range) {
    const AvchdDevice& other = &device == &kAvchdDevices[0] ? kAvchdDevices[1] : kAvchdDevices[0];
    if (!avchd_start(source, device, true)) return 1;
    std::string refused = sim::cardslot_insert(other.slot, destination);
    if (!refused.empty() || avchd_mount_slot(other) != 0) {
        std::fprintf(stderr, "avchd: %s cannot go into the %s slot: %s\n", destination.c_str(), other.word,
                     refused.empty() ? "it does not mount" : refused.c_str());
        return 1;
    }
    dfs_If* in = avchd_mount(source, device);
    if (in == nullptr) return 1;
    auto* out = new dfs_If(other.dfsDevice, dfs::kVX, 100);
    if (UInt32 mounted = out->Mount(dfs_If::kAnyBackEnd, nullptr); mounted != 0) {
        std::fprintf(stderr, "avchd: the file system of %s does not mount (0x%08X)\n", destination.c_str(), mounted);
        return 1;
    }
    auto* api = new hdAvcIfo_If(nullptr, device.deviceType);
    // The stream file is copied without the database's files: a card whose database does not
    // load still has the device's paths.
    UInt32 rc = api->Load(in, 1, 2);
    if (rc != 0) std::printf("the database of %s did not load (0x%08X): the stream alone\n", source.c_str(), rc);
    rc = 0;
    auto* sequence = dynamic_cast<hdAvcIfo_CommonSequence*>(api->GetSequence());
    std::vector<UInt8> pool(1u << 20);
    char path[64] = {};
    if (rc == 0) rc = api->CreateDubbingInfoList(pool.data(), static_cast<UInt32>(pool.size()));
    if (rc == 0) rc = sequence->GetStreamFullPathStr(clip, 0, path);
    AvchdDubFileEntry entry{};
    entry.orgFileNo = entry.dstFileNo = static_cast<UInt16>(clip);
    if (rc == 0 && range.given) {
        entry.startSpn = range.start;
        entry.copyCount = range.count;
        entry.topPaddingCount = static_cast<UInt16>(range.top);
        entry.lastPaddingCount = static_cast<UInt16>(range.last);
    } else if (rc == 0) {
        dfs_Global::Status status{};
        rc = in->Stat(path, &status);
        if (rc != 0) std::fprintf(stderr, "avchd: %s is not on %s (0x%08X)\n", path, source.c_str(), rc);
        entry.copyCount = static_cast<UInt32>(status.size / HdAvcFileReaderFilter::kSourcePacket);
    }
    if (rc == 0 && sequence->GetDubFileList()->Add(&entry) == 0) rc = hdavc::kInternal;
    UInt64 copied = 0;
    if (rc == 0) rc = HdAvcFileCopyJob::Run(&api, in, out, nullptr);
    if (rc == 0) {
        dfs_Global::Status status{};
        if (out->Stat(path, &status) == 0) copied = status.size;
    }
    if (rc == 0) std::printf("copied %s: %llu bytes\n", path, static_cast<unsigned long long>(copied));
    else std::fprintf(stderr, "avchd: the copy of %s failed (0x%08X)\n", path, rc);
    api->DestroyDubbingInfoList();
    api->Unload(0);
    delete api;
    UInt32 unmounted = out->Unmount(0);
    if (rc == 0 && unmounted != 0) std::fprintf(stderr, "avchd: %s did not unmount (0x%08X)\n", destination.c_str(), unmounted);
    delete out;
    in->Unmount(0);
    delete in;
    return rc == 0 && unmounted == 0 ? 0 : 1;
}

int avchd_edit_copy(const std::string& image, const AvchdDevice& device, UInt32 chapter) {
    if (!avchd_start(image, device)) return 1;
    dfs_If* dfs = avchd_mount(image, device);
    if (dfs == nullptr) return 1;
    auto* api = new hdAvcIfo_If(nullptr, device.deviceType);
    UInt32 rc = api->Load(dfs, 1, 2);
    // The virtual title takes the format of the recorded title (the frame rate of the TV
    // system and the resolution), as the camera's recording settings give it.
    hdAvcIfo* front = api->GetSequence()->GetLib()->GetHdAvcIfo();
    hdAvcIfo_DB& db = *front->GetDB();
    if (rc == 0 && db.HasIndex() && db.IsPlayListExist(0)) {
        hdAvcIfo_IndexExtData& ext = *db.GetIndex()->GetExtData();
        const UInt16 title = ext.GetTable()->FindTitle(db.GetPlayList(0)->GetName());
        IndexVideoAttr attr{};
        if (title != 0xffff && ext.GetMakerPriv()->GetVideoAttr(title, &attr) == 0) {
            rc = api->SetTvSystemOfDevice(attr.frameRate == 3 || attr.frameRate == 6 ? 1 : 0);
            if (rc == 0) rc = api->SetVirtualVideoResolution(attr.sizeCode == 0 ? 4 : attr.sizeCode - 1u);
        }
    }
    // The tool's machine has no journal sector on the internal flash (the camera's media
    // manager makes it): the copy runs without the journal, as the camera does with it off.
    Backup& journal = *front->GetBackup();
    if (rc == 0 && journal.IsEnable() && journal.IsSectorStatus() == 0) {
        journal.SetEnable(false);
        std::printf("journal off\n");
    }
    UInt32 chapters = 0, before = 0;
    if (rc == 0) rc = api->GetChapterCnt(0, 0xffffffff, &chapters);
    if (rc == 0 && (chapter == 0 || chapter > chapters)) rc = hdavc_db::kBadArgument;
    // No virtual title yet: the copy makes it.
    if (rc == 0 && api->GetChapterCnt(1, 1, &before) != 0) before = 0;
    if (rc == 0) {
        std::vector<UInt8> work(8 * hdAvcIfo_CommonSequence::kEntryListCapacity);
        const pub_EntryId::EntryId source{0, 0xffffffff, chapter}, destination{1, 1, before + 1};
        rc = api->CopyChapter(&source, &destination, 1, work.data(), static_cast<UInt32>(work.size()));
    }
    UInt32 after = 0;
    if (rc == 0) rc = api->GetChapterCnt(1, 1, &after);
    UInt32 unloaded = api->Unload(0);
    if (rc == 0) rc = unloaded;
    delete api;
    dfs->Unmount(0);
    delete dfs;
    if (rc != 0) {
        std::fprintf(stderr, "avchd: chapter %u of %u is not copied (0x%08X)\n", chapter, chapters, rc);
        return 1;
    }
    std::printf("copied chapter %u of %u: virtual chapters %u\n", chapter, chapters, after);
    return 0;
}

// ---- rec ----

// The stream's reader: fills the free slots of the stream area with the file's units, ahead
// of the writing, until the file's end or until told to stop. The slots are taken in turn;
// a slot is the reader's from the writer's release of it to its publication.
struct AvchdRecFeed {
    FILE* in = nullptr;
    UInt8* area = nullptr;
    size_t slotBytes = 0;
    UInt32 unit = 0;
    UInt32 slots = 0;
    UInt32 batch = 0;  // units read at most before they are published
    sys::Mutex mutex;
    sys::CondVar changed;
    std::vector<size_t> length;  // each slot's bytes once filled
    UInt32 filled = 0;           // slots filled and not yet written
    bool end = false;            // the file's last unit is among them
    bool stop = false;

    UInt8* Slot(UInt64 n) { return area + (n % slots) * slotBytes; }

    static void* Run(void* self) {
        auto* f = static_cast<AvchdRecFeed*>(self);
        for (UInt64 next = 0;;) {
            f->mutex.lock();
            while (!f->stop && f->filled == f->slots) f->changed.wait(f->mutex);
            const bool stop = f->stop;
            const UInt32 room = std::min(f->batch, f->slots - f->filled);
            f->mutex.unlock();
            if (stop) return nullptr;
            // A host file read, which ends by itself: the machine goes on writing the units
            // before meanwhile. The slots are nobody else's until they are published below,
            // a few at once, so that the writer is not stopped for every unit.
            UInt32 read = 0;
            bool end = false;
            {
                sys::OutsideWork outside;
                for (; read < room && !end; ++read) {
                    const size_t n = std::fread(f->Slot(next + read), 1, f->unit, f->in);
                    f->length[(next + read) % f->slots] = n;
                    end = n < f->unit;
                }
            }
            // A last unit of 0 bytes is no unit.
            if (end && f->length[(next + read - 1) % f->slots] == 0) --read;
            f->mutex.lock();
            f->filled += read;
            f->end = end;
            f->changed.broadcast();
            f->mutex.unlock();
            next += read;
            if (end) return nullptr;
        }
    }
};

int avchd_rec(const std::string& image, const AvchdDevice& device, const std::string& stream, UInt32 unit) {
    FILE* in = std::fopen(stream.c_str(), "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "avchd: cannot read %s: %s\n", stream.c_str(), std::strerror(errno));
        return 1;
    }
    // The units are read into a stream area, as the recorder's are: the card is written
    // straight from it, not through the file engine's work buffer a piece at a time. The
    // area holds a few units: a thread of its own reads the next while this one writes the
    // last, on the other core. Read by this thread between its writes, reading and writing
    // took turns and the second core stood idle.
    const size_t slotBytes = (size_t(unit) + 4095) & ~size_t(4095);
    const UInt32 slots = static_cast<UInt32>(std::clamp<size_t>((4u << 20) / slotBytes, 2, 4));
    const size_t areaBytes = slotBytes * slots;
    std::unique_ptr<UInt8, decltype(&std::free)> area(static_cast<UInt8*>(std::aligned_alloc(4096, areaBytes)),
                                                       &std::free);
    if (area == nullptr) {
        std::fclose(in);
        std::fprintf(stderr, "avchd: no memory for a unit of %u bytes\n", unit);
        return 1;
    }
    if (!avchd_start(image, device)) return 1;
    dfs_If* dfs = avchd_mount(image, device);
    if (dfs == nullptr) return 1;
    Fsys_SetStreamArea(area.get(), static_cast<uint32_t>(areaBytes));
    auto* api = new hdAvcIfo_If(nullptr, device.deviceType);
    UInt32 rc = api->Load(dfs, 1, 2);
    UInt32 handle = 0;
    if (rc == 0) rc = api->OpenRecFile(0, &handle);
    hdAvcIfo_File* file = api->GetSequence()->GetLib()->GetHdAvcIfo()->GetFile();
    UInt64 written = 0;
    AvchdRecFeed feed;
    feed.in = in;
    feed.area = area.get();
    feed.slotBytes = slotBytes;
    feed.unit = unit;
    feed.slots = slots;
    feed.batch = slots / 2;
    feed.length.assign(slots, 0);
    sys::ThreadHandle reader = nullptr;
    if (rc == 0) {
        sys::ThreadAttr attr;
        attr.name = "avchd rec reader";
        attr.handle_outlives_join = false;
        if (sys::thread_create(&reader, attr, &AvchdRecFeed::Run, &feed) != 0) {
            std::fprintf(stderr, "avchd: no thread to read %s\n", stream.c_str());
            reader = nullptr;
            rc = hdavc::kInternal;
        }
    }
    UInt32 time = 0;  // 90 kHz, one second a unit
    for (UInt64 at = 0; rc == 0; ++at) {
        feed.mutex.lock();
        while (feed.filled == 0 && !feed.end) feed.changed.wait(feed.mutex);
        const bool none = feed.filled == 0;
        const size_t n = feed.length[at % slots];
        feed.mutex.unlock();
        if (none) break;
        UInt8* buffer = feed.Slot(at);
        rc = file->WriteStreamFile(handle, buffer, static_cast<UInt32>(n));
        hdAvcIfo_EpRecord ep{time, time + 90000, time, static_cast<UInt32>(n), 0};
        if (rc == 0) rc = api->AddEPInfo(&ep, 1, 0, nullptr, nullptr, 0);
        written += n;
        time += 90000;
        feed.mutex.lock();
        --feed.filled;
        feed.changed.broadcast();
        feed.mutex.unlock();
    }
    if (reader != nullptr) {
        feed.mutex.lock();
        feed.stop = true;
        feed.changed.broadcast();
        feed.mutex.unlock();
        sys::thread_join(reader);
    }
    std::fclose(in);
    UInt32 closed = api->CloseRecFile(1, 1);
    if (rc == 0 && closed != hdavc::kNotPossible) rc = closed;
    if (rc == 0) rc = file->FlushVolume();
    Int32 number = api->GetSequence()->GetLib()->GetHdAvcIfo()->GetRecFileNumber();
    api->Unload(0);
    delete api;
    Fsys_ClearStreamArea(area.get());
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

// ---- rec: the whole graph ----

void avchd_print_ep(UInt32 spn, UInt64 pts, void*) { std::printf("%u %llu\n", spn, static_cast<unsigned long long>(pts)); }

// `avchd rec IMAGE DEVICE VIDEO AUDIO [...]`: the inputs of `avchd mux` multiplexed into the
// AVCHD writer, which records them onto the card through its database, one stream file
// per division; every entry point given to the database is printed as "SPN PTS".
int avchd_rec_graph(const std::string& image, const AvchdDevice& device, const std::string& video,
                    const std::string& audio, bool pal, UInt32 divideSize, bool pg) {
    avchdmux::Input input;
    std::string error;
    if (!avchdmux::open_input(video, audio, &input, &error)) {
        std::fprintf(stderr, "avchd: %s\n", error.c_str());
        return 1;
    }
    if (!avchd_start(image, device)) return 1;
    dfs_If* dfs = avchd_mount(image, device);
    if (dfs == nullptr) return 1;
    BaseMultiplexMcmd::m_monFlagInfo = false;
    auto* api = new hdAvcIfo_If(nullptr, device.deviceType);
    api->SetTvSystemOfDevice(pal ? 1 : 0);
    UInt32 rc = api->Load(dfs, 1, 2);
    if (rc != 0) std::fprintf(stderr, "avchd: the database did not load (0x%08X)\n", rc);
    hdAvcIfo_If* database = api;
    DscMp4Remcap remcap;
    UInt32 writerResult = 0;
    bool ended = false;
    if (rc == 0) {
        HdAvcWriterFilter::HdAvcWriterInitParam init{};
        init.base.streamBufferTopAddress = hw::ram_ptr(avchdmux::kTsRingPhys, avchdmux::kTsRingSize);
        init.base.streamBufferSize = avchdmux::kTsRingSize;
        init.base.streamBufferAlignmentSize = 4096;
        init.base.blockSizeOfWriting = 0x60000;
        init.base.alignmentSizeOfWriting = 4096;
        init.base.b_enableUnderAlignmentSize = true;
        init.base.intervalWriteAndFlush = 4;
        init.base.p_dfs = dfs;
        init.base.p_remcap = remcap.GetRemcapIfForWriterInstance();
        init.base.inhibitWriteStillBufSize = avchdmux::kTsRingSize;
        init.epuNumInRuv = 128;
        init.b_dbFlushFlag = true;
        init.database = &database;
        MovieWriterEvents events;
        auto* writer = new HdAvcWriterFilter(&init, 15);
        writer->SetCallback(0, &MovieWriterEvents::Receive, &events);
        writer->SetEpReport(&avchd_print_ep, nullptr);
        HdAvcWriterFilter::WriteAttribute attribute{};
        attribute.recMode = 17;
        attribute.pictureType = pal ? 1 : 0;
        attribute.videoType = input.mpeg2 ? 2 : 3;
        attribute.audioChannelNum = input.channels;
        attribute.aspectRatio = 1;
        attribute.pgType = pg ? 1 : 0;
        constexpr int kWait = 600 * 1000;
        auto answer = [&](UInt32 command) -> UInt32 {
            UInt32 before = events.Count(command);
            writer->Control(command);
            if (!events.WaitFor(command, before + 1, kWait)) return BaseFilter::E_CMD_TIMEOUT;
            return events.Get(command, before).word0;
        };
        rc = writer->SetWriteAttribute(&attribute);
        if (rc == 0) rc = answer(BaseMovieWriterFilter::CMD_READY);
        HdAvcWriterFilter::RecParam recParam{};
        if (rc == 0) rc = writer->GetRecParam(&recParam);
        {
            avchdmux::Feeder feeder;
            avchdmux::MuxGraph graph;
            if (rc == 0 && !feeder.Open(input, &error)) {
                std::fprintf(stderr, "avchd: %s\n", error.c_str());
                rc = 1;
            }
            if (rc == 0) rc = graph.Build(&feeder, nullptr);
            if (rc == 0) rc = graph.mp_mux->ConnectHdAvcTsOutputPlug(writer->GetHdAvcTsInputPlug());
            if (rc == 0) rc = graph.mp_mux->ConnectEpInfoOutputPlug(writer->GetEpInfoInputPlug());
            if (rc == 0) rc = graph.mp_mux->ConnectRuvInfoOutputPlug(writer->GetRuvInfoInputPlug());
            if (rc == 0) rc = answer(BaseMovieWriterFilter::CMD_RUN);
            if (rc == 0) {
                MultiplexMuxParam param = avchdmux::mux_param(input, pal, divideSize, pg);
                rc = graph.Run(param, kWait);
            }
            if (rc == 0) {
                writer->Control(BaseMovieWriterFilter::CMD_STOP);
                ended = events.WaitFor(BaseMovieWriterFilter::EVT_WRITE_END_LAST_RECORDING_UNIT, 1, kWait) &&
                        events.WaitFor(BaseMovieWriterFilter::EVT_REGIST_END_CONTENT_INFO, 1, kWait);
            }
            if (events.Count(BaseMovieWriterFilter::EVT_ERROR) != 0)
                writerResult = events.Get(BaseMovieWriterFilter::EVT_ERROR, 0).word0;
            if (rc != 0 || writerResult != 0 || !ended) {
                UInt32 before = events.Count(BaseMovieWriterFilter::CMD_FORCE_STOP);
                writer->Control(BaseMovieWriterFilter::CMD_FORCE_STOP);
                events.WaitFor(BaseMovieWriterFilter::CMD_FORCE_STOP, before + 1, kWait);
            }
        }
        delete writer;
    }
    api->Unload(0);
    delete api;
    dfs->Unmount(0);
    delete dfs;
    if (rc != 0 || writerResult != 0 || !ended) {
        std::fprintf(stderr, "avchd: the recording stopped (0x%08X, writer 0x%08X)\n", rc, writerResult);
        return 1;
    }
    return 0;
}

// ---- mux ----

// Prints the records and writes the stream to OUT.
class AvchdMuxOutput : public avchdmux::Listener {
public:
    explicit AvchdMuxOutput(FILE* out) : mp_out(out) {}
    void OnEp(const pub_MuxDmx::RecEpInfo& e) override {
        const UInt64 startPts = (UInt64{e.startPts32 & 1} << 32) | e.startPts31_0;
        std::printf("ep %u: startPtm %u endPtm %u intraPtm %u size %u firstRefEndAddressOffset %u "
                    "firstVideoPacketOffset %u startPts %llu\n",
                    m_eps++, e.startPtm, e.endPtm, e.intraPtm, e.size, e.firstRefEndAddressOffset,
                    e.firstVideoPacketOffset, static_cast<unsigned long long>(startPts));
    }
    void OnRuv(const RuvTable::RuvInfo& r) override {
        std::printf("ruv %u: first %u last %u divide %u epuNum %u ruvSize %u videoEndPts %u audioEndPts %u "
                    "videoEndDts %u endScrBase %u endScrExtension %u bits 0x%X videoInputBufferValue %u "
                    "targetVbrBufferValue %u guaranteedVbrBufferValue %u\n",
                    m_ruvs++, r.firstRuv, r.lastRuv, r.divideRuv, r.epuNum, r.ruvSize, r.videoEndPts31_0,
                    r.audioEndPts31_0, r.videoEndDts31_0, r.endScrBase31_0, r.endScrExtension, r.bits & 0x0Fu,
                    r.videoInputBufferValue, r.targetVbrBufferValue, r.guaranteedVbrBufferValue);
        if (r.lastRuv) mb_last = true;
    }
    bool OnStream(const UInt8* bytes, UInt32 n) override {
        m_bytes += n;
        return std::fwrite(bytes, 1, n, mp_out) == n;
    }
    bool Last() const { return mb_last; }
    UInt64 Bytes() const { return m_bytes; }

private:
    FILE* mp_out;
    UInt32 m_eps = 0, m_ruvs = 0;
    UInt64 m_bytes = 0;
    bool mb_last = false;
};

int avchd_mux(const std::string& video, const std::string& audio, const std::string& outPath, bool pal,
              UInt32 divideSize, bool pg) {
    avchdmux::Input input;
    std::string error;
    if (!avchdmux::open_input(video, audio, &input, &error)) {
        std::fprintf(stderr, "avchd: %s\n", error.c_str());
        return 1;
    }
    FILE* out = std::fopen(outPath.c_str(), "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "avchd: cannot write %s: %s\n", outPath.c_str(), std::strerror(errno));
        return 1;
    }
    AvchdMuxOutput output(out);
    // The multiplexer base's state lines stay off; the multiplexer's errors are printed.
    BaseMultiplexMcmd::m_monFlagInfo = false;
    UInt32 rc = 0;
    bool failed = false;
    {
        avchdmux::Feeder feeder;
        avchdmux::Sink sink(&output);
        avchdmux::MuxGraph graph;
        if (!feeder.Open(input, &error)) {
            std::fprintf(stderr, "avchd: %s\n", error.c_str());
            failed = true;
        } else {
            rc = graph.Build(&feeder, &sink);
            if (rc == 0) rc = graph.Run(avchdmux::mux_param(input, pal, divideSize, pg), 600 * 1000);
            failed = rc != 0 || sink.Failed() || !output.Last();
        }
    }
    const bool closed = std::fclose(out) == 0;
    if (failed || !closed) {
        std::fprintf(stderr, "avchd: the multiplexer stopped (0x%08X) after %llu bytes\n", rc,
                     static_cast<unsigned long long>(output.Bytes()));
        return 1;
    }
    std::printf("stream %llu bytes\n", static_cast<unsigned long long>(output.Bytes()));
    return 0;
}

int avchd_menu(const std::string& picturePath, const std::string& outPath, bool pal) {
    std::ifstream in(picturePath, std::ios::binary);
    std::vector<UInt8> head(4, 0);
    in.read(reinterpret_cast<char*>(head.data()), 4);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size <= 0 || size > HdAvcIpicMultiplexFilter::kMaxFrameSize) {
        std::fprintf(stderr, "avchd: %s: not a picture of 1 to 3,750,000 bytes\n", picturePath.c_str());
        return 1;
    }
    avchdmux::Input input;
    input.videoPath = picturePath;
    input.audioPath = "/dev/null";
    input.video.push_back({90000, 90000, static_cast<UInt32>(size), true});
    input.mpeg2 = head[0] == 0 && head[1] == 0 && head[2] == 1 && head[3] == 0xB3;
    BaseMultiplexMcmd::m_monFlagInfo = false;
    avchdmux::Page page;
    const UInt32 rc =
        avchdmux::make_page(input, avchdmux::page_param(static_cast<UInt32>(size), pal, input.mpeg2, 0), &page, 60000);
    if (rc != 0) {
        std::fprintf(stderr, "avchd: the page multiplexer stopped (0x%08X)\n", rc);
        return 1;
    }
    FILE* out = std::fopen(outPath.c_str(), "wb");
    const bool written = out != nullptr && std::fwrite(page.bytes.data(), 1, page.bytes.size(), out) == page.bytes.size();
    if (out == nullptr || std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "avchd: cannot write %s\n", outPath.c_str());
        return 1;
    }
    std::printf("EP size %u firstVideoPacketOffset %u firstRefEndAddressOffset %u intraPtm %u\n", page.ep.size,
                page.ep.firstVideoPacketOffset, page.ep.firstRefEndAddressOffset, page.ep.intraPtm);
    std::printf("RUV size %u epuNum %u lastRuv %u\n", page.ruv.ruvSize, page.ruv.epuNum, page.ruv.lastRuv);
    std::printf("page %zu bytes\n", page.bytes.size());
    return 0;
}

// The least menu operation of the card form: the menu file the writer writes, the graphics
// stream it puts after the picture (IG's PES packets, one entry each) and the page's times.
class AvchdMenuOperation : public hdAvcIfo_dummySequence {
public:
    AvchdMenuOperation(dfs_If* dfs, const std::string& path, const std::vector<UInt8>& list, UInt32 pagePackets,
                       UInt32 graphicsPackets)
        : mp_dfs(dfs), m_path(path), m_list(list), m_pagePackets(pagePackets),
          m_graphicsPackets(graphicsPackets) {}
    UInt32 SetMenuRecAttribute(const hdAvcIfo_MenuRecAttribute*) override { return 0; }
    UInt32 GetMenuRecInformation(void* record) override {
        auto* info = static_cast<hdAvcIfo_MenuRecInformation*>(record);
        *info = hdAvcIfo_MenuRecInformation{};
        info->pmtPid = 0x0100;
        info->videoPid = 0x1011;
        info->igPid = 0x1400;
        info->resolutionH = 1920;
        info->resolutionV = 1080;
        info->maxEpPacketCnt = m_pagePackets;
        info->maxGraphicsPacketCnt = m_graphicsPackets;
        info->leastGraphicsBufSize = static_cast<UInt32>(m_list.size());
        return 0;
    }
    UInt32 GetMenuRecPictureTime(UInt32, void* record) override {
        *static_cast<hdAvcIfo_MenuPictureTime*>(record) = hdAvcIfo_MenuPictureTime{90000, 90000, 81000, 0, 81000 * 300};
        return 0;
    }
    UInt32 GetMenuGraphicsStream(UInt32, void* buffer) override {
        std::memcpy(buffer, m_list.data(), m_list.size());
        return 0;
    }
    UInt32 OpenMenuRecFile(UInt32* handle) override {
        const UInt32 rc = mp_dfs->Open(m_path.c_str(), dfs::omCreate | dfs::omTruncate, &m_handle);
        *handle = m_handle;
        return rc;
    }
    UInt32 CloseMenuRecFile(UInt32) override { return mp_dfs->Close(m_handle); }
    UInt32 AddMenuPageInfo(const void*, UInt32 count) override {
        m_pages += count;
        return 0;
    }
    UInt32 Pages() const { return m_pages; }

private:
    dfs_If* mp_dfs;
    std::string m_path;
    std::vector<UInt8> m_list;
    UInt32 m_pagePackets, m_graphicsPackets;
    UInt32 m_handle = 0;
    UInt32 m_pages = 0;
};
AvchdMenuOperation* s_menuOperation = nullptr;

// IG's PES packets as the database's graphics list: "PESI0100", the count at byte 16, then
// (offset, size) of each packet and the packets. False when IG cannot be read, is empty or is
// not whole PES packets.
bool avchd_graphics_list(const std::string& path, std::vector<UInt8>* list, UInt32* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return false;
    const std::vector<UInt8> ig((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (ig.empty() || in.bad()) return false;
    std::vector<std::pair<size_t, UInt32>> packets;
    for (size_t at = 0; at < ig.size();) {
        if (ig.size() - at < 6 || ig[at] != 0 || ig[at + 1] != 0 || ig[at + 2] != 1) return false;
        const UInt32 size = 6u + (ig[at + 4] << 8 | ig[at + 5]);
        if (size == 6 || size > ig.size() - at) return false;
        packets.push_back({at, size});
        at += size;
    }
    list->assign(20 + 8 * packets.size(), 0);
    std::memcpy(list->data(), "PESI0100", 8);
    const UInt32 count = static_cast<UInt32>(packets.size());
    std::memcpy(list->data() + 16, &count, 4);
    for (size_t e = 0; e < packets.size(); ++e) {
        const UInt32 offset = static_cast<UInt32>(list->size());
        std::memcpy(list->data() + 20 + 8 * e, &offset, 4);
        std::memcpy(list->data() + 24 + 8 * e, &packets[e].second, 4);
        list->insert(list->end(), ig.begin() + static_cast<long>(packets[e].first),
                     ig.begin() + static_cast<long>(packets[e].first + packets[e].second));
    }
    *bytes = static_cast<UInt32>(ig.size());
    return true;
}

// The card form: the page through the menu-picture writer into file OUT of the card.
int avchd_menu_card(const std::string& image, const AvchdDevice& device, const std::string& picturePath,
                    const std::string& outPath, const std::string& igPath, bool pal) {
    std::ifstream in(picturePath, std::ios::binary);
    std::vector<UInt8> head(4, 0);
    in.read(reinterpret_cast<char*>(head.data()), 4);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size <= 0 || size > HdAvcIpicMultiplexFilter::kMaxFrameSize) {
        std::fprintf(stderr, "avchd: %s: not a picture of 1 to 3,750,000 bytes\n", picturePath.c_str());
        return 1;
    }
    std::vector<UInt8> list;
    UInt32 graphicsBytes = 0;
    if (!igPath.empty() && !avchd_graphics_list(igPath, &list, &graphicsBytes)) {
        std::fprintf(stderr, "avchd: %s: not a readable stream of whole PES packets\n", igPath.c_str());
        return 1;
    }
    avchdmux::Input input;
    input.videoPath = picturePath;
    input.audioPath = "/dev/null";
    input.video.push_back({90000, 90000, static_cast<UInt32>(size), true});
    input.mpeg2 = head[0] == 0 && head[1] == 0 && head[2] == 1 && head[3] == 0xB3;
    // Room for the graphics: each PES packet over whole packets.
    UInt32 graphicsPackets = 0, entries = 0;
    if (!list.empty()) std::memcpy(&entries, list.data() + 16, 4);
    for (UInt32 e = 0; e < entries; ++e) {
        UInt32 bytes = 0;
        std::memcpy(&bytes, list.data() + 24 + 8 * e, 4);
        graphicsPackets += (bytes + 183) / 184;
    }
    const IpicMultiplexMuxParam param =
        avchdmux::page_param(static_cast<UInt32>(size), pal, input.mpeg2, graphicsPackets);
    if (!avchd_start(image, device)) return 1;
    dfs_If* dfs = avchd_mount(image, device);
    if (dfs == nullptr) return 1;
    BaseMultiplexMcmd::m_monFlagInfo = false;
    s_menuOperation = new AvchdMenuOperation(dfs, outPath, list, param.maxEpPacketCnt, graphicsPackets);
    hdAvcIfo_If::mp_makeSequence = [](UInt32) -> hdAvcIfo_dummySequence* { return s_menuOperation; };
    hdAvcIfo_If* database = new hdAvcIfo_If(nullptr, 1);
    hdAvcIfo_If::mp_makeSequence = nullptr;
    // The writer's ring in the machine's RAM, where the multiplexer's transfers reach it.
    constexpr UInt32 kRingBytes = 4 * HdAvcIpicWriterFilter::kRingUnit;
    UInt8* ring = static_cast<UInt8*>(hw::ram_ptr(avchdmux::kTsRingPhys, kRingBytes));
    UInt32 rc = database->GetCreateResult();
    const char* step = "the database";
    UInt32 pages = 0;
    if (rc == 0) {
        HdAvcIpicWriterFilter::InitParam init{ring, kRingBytes, 0, 4, 4, dfs, 0, &database};
        HdAvcIpicWriterFilter writer(22, &init);
        MovieWriterEvents events;
        writer.SetCallback(0, &MovieWriterEvents::Receive, &events);
        auto command = [&](UInt32 c) {
            const UInt32 before = events.Count(c);
            writer.Control(c);
            return events.WaitFor(c, before + 1, 60000) ? events.Get(c, before).word0 : BaseFilter::E_CMD_TIMEOUT;
        };
        HdAvcIpicWriterFilter::MenuRecInfo info{};
        HdAvcIpicWriterFilter::PictureTime time{};
        if ((rc = writer.GetMenuRecInformation(&info)) != 0) step = "the menu information";
        else if ((rc = writer.GetMenuRecPictureTime(0, &time)) != 0) step = "the picture time";
        else if ((rc = command(HdAvcIpicWriterFilter::CMD_READY)) != 0) step = "the writer's READY";
        else if ((rc = avchdmux::make_page(input, param, writer.GetHdAvcTsInputPlug(), writer.GetEpInfoInputPlug(),
                                           writer.GetRuvInfoInputPlug(), 60000)) != 0) {
            step = "the page multiplexer";
            command(HdAvcIpicWriterFilter::CMD_CANCEL);
        } else if ((rc = command(HdAvcIpicWriterFilter::CMD_RUN)) != 0) step = "the writer's RUN";
        else if ((rc = command(HdAvcIpicWriterFilter::CMD_STOP)) != 0) step = "the writer's STOP";
        pages = s_menuOperation->Pages();
    }
    database->Destroy();
    delete database;
    s_menuOperation = nullptr;
    dfs->Unmount(0);
    if (rc != 0) {
        std::fprintf(stderr, "avchd: %s failed (0x%08X)\n", step, rc);
        return 1;
    }
    std::printf("pages %u graphics %u bytes in %u packets\n", pages, graphicsBytes, graphicsPackets);
    return 0;
}

// ---- finalize ----

// Source packets a PES packet list of the database's graphics stream ("PESI0100", the count at
// byte 16, then offset and length of each packet) takes after a page's picture.
UInt32 avchd_graphics_packets(const std::vector<UInt8>& stream) {
    UInt32 count = 0, packets = 0;
    std::memcpy(&count, stream.data() + 16, 4);
    for (UInt32 e = 0; e < count && 28 + 8 * e <= stream.size(); ++e) {
        UInt32 length = 0;
        std::memcpy(&length, stream.data() + 24 + 8 * e, 4);
        packets += (length + 183) / 184;
    }
    return packets;
}

// `avchd finalize`: the card's database finalized as the camera finalizes a medium. Without a
// picture: no menu (the database's end of finalizing, its BACKUP copies). With a picture: a
// menu of the database's pages, each page that picture with the page's buttons, made through
// the menu-page multiplexer and the menu-picture writer, which asks the database for each
// page's times and graphics and reports the pages back; then the end of finalizing writes the
// navigation program, the titles and the copies.
int avchd_finalize(const std::string& image, const AvchdDevice& device, const std::string& picturePath, bool pal) {
    const bool withMenu = !picturePath.empty();
    avchdmux::Input input;
    std::streamoff size = 0;
    if (withMenu) {
        std::ifstream in(picturePath, std::ios::binary);
        std::vector<UInt8> head(4, 0);
        in.read(reinterpret_cast<char*>(head.data()), 4);
        in.seekg(0, std::ios::end);
        size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
        if (size <= 0 || size > HdAvcIpicMultiplexFilter::kMaxFrameSize) {
            std::fprintf(stderr, "avchd: %s: not a picture of 1 to 3,750,000 bytes\n", picturePath.c_str());
            return 1;
        }
        input.videoPath = picturePath;
        input.audioPath = "/dev/null";
        input.mpeg2 = head[0] == 0 && head[1] == 0 && head[2] == 1 && head[3] == 0xB3;
    }
    if (!avchd_start(image, device)) return 1;
    dfs_If* dfs = avchd_mount(image, device);
    if (dfs == nullptr) return 1;
    auto* api = new hdAvcIfo_If(nullptr, device.deviceType);
    UInt32 rc = api->GetCreateResult();
    if (rc == 0) rc = api->SetTvSystemOfDevice(pal ? 1 : 0);
    if (rc == 0) rc = api->Load(dfs, 1, 2);
    const char* step = "the load";
    hdAvcIfo* front = api->GetSequence()->GetLib()->GetHdAvcIfo();
    // The tool's machine has no journal sector on the internal flash: the finalization runs
    // with the journal off, its status kept in memory (see `edit copy`).
    Backup& journal = *front->GetBackup();
    if (rc == 0 && journal.IsEnable() && journal.IsSectorStatus() == 0) {
        journal.SetEnable(false);
        std::printf("journal off\n");
    }
    UInt32 pages = 0;
    // The writer's ring in the machine's RAM, where the multiplexer's transfers reach it.
    constexpr UInt32 kRingBytes = 4 * HdAvcIpicWriterFilter::kRingUnit;
    UInt8* ring = withMenu ? static_cast<UInt8*>(hw::ram_ptr(avchdmux::kTsRingPhys, kRingBytes)) : nullptr;
    HdAvcIpicWriterFilter::InitParam init{ring, kRingBytes, 0, 4, 4, dfs, 0, &api};
    std::unique_ptr<HdAvcIpicWriterFilter> writer;
    MovieWriterEvents events;
    auto command = [&](UInt32 c) {
        const UInt32 before = events.Count(c);
        writer->Control(c);
        return events.WaitFor(c, before + 1, 60000) ? events.Get(c, before).word0 : BaseFilter::E_CMD_TIMEOUT;
    };
    if (rc == 0 && withMenu) {
        writer.reset(new HdAvcIpicWriterFilter(22, &init));
        writer->SetCallback(0, &MovieWriterEvents::Receive, &events);
        const HdAvcIpicWriterFilter::MenuRecAttribute attribute{0, 0, 1, 1, 1};
        if ((rc = writer->SetMenuRecAttribute(&attribute)) != 0) step = "the menu's attribute";
        pages = front->GetMenu()->GetTotalPages();
        if (rc == 0 && pages == 0) {
            std::fprintf(stderr, "avchd: the card has no chapter for a menu\n");
            rc = hdavc_db::kBadArgument;
            step = "the menu's pages";
        }
    } else if (rc == 0) {
        const hdAvcIfo_MenuRecAttribute attribute{0, 1, 0, 0};
        if ((rc = api->SetMenuRecAttribute(&attribute)) != 0) step = "the menu's attribute";
    }
    HdAvcIpicWriterFilter::MenuRecInfo info{};
    IpicMultiplexMuxParam param{};
    if (rc == 0 && withMenu) {
        // The room after the picture takes the largest page's graphics.
        hdAvcIfo_MenuRecInformation database{};
        UInt32 graphicsPackets = 0;
        if ((rc = writer->GetMenuRecInformation(&info)) != 0 || (rc = api->GetMenuRecInformation(&database)) != 0)
            step = "the menu's information";
        std::vector<UInt8> stream(database.leastGraphicsBufSize, 0);
        for (UInt32 page = 1; rc == 0 && page <= pages; ++page) {
            if ((rc = api->GetMenuGraphicsStream(page, stream.data())) != 0) step = "a page's graphics";
            else graphicsPackets = std::max(graphicsPackets, avchd_graphics_packets(stream));
        }
        param = avchdmux::page_param(static_cast<UInt32>(size), pal, input.mpeg2, graphicsPackets);
        if (rc == 0 && param.maxEpPacketCnt != info.maxEpPacketCnt) {
            std::fprintf(stderr, "avchd: %s with the graphics does not fit a menu page of %u packets\n",
                         picturePath.c_str(), info.maxEpPacketCnt);
            rc = hdavc_db::kBadArgument;
            step = "the page's size";
        }
    }
    if (rc == 0 && (rc = api->BeginFinalize()) != 0) step = "the finalization's begin";
    if (rc == 0 && withMenu) {
        if ((rc = command(HdAvcIpicWriterFilter::CMD_READY)) != 0) step = "the writer's READY";
        BaseMultiplexMcmd::m_monFlagInfo = false;
        for (UInt32 page = 1; rc == 0 && page <= pages; ++page) {
            HdAvcIpicWriterFilter::PictureTime time{};
            if ((rc = writer->GetMenuRecPictureTime(page, &time)) != 0) {
                step = "a page's picture time";
                break;
            }
            param.videoStartPts31_0 = time.videoPts31_0;
            param.videoStartDts31_0 = time.videoDts31_0;
            param.startScrBase31_0 = time.scrBase31_0;
            param.startScrExtension = time.scrExtension;
            param.startArrivalTime = time.arrival;
            input.video.assign(1, {time.videoPts31_0, time.videoDts31_0, static_cast<UInt32>(size), true});
            rc = avchdmux::make_page(input, param, writer->GetHdAvcTsInputPlug(), writer->GetEpInfoInputPlug(),
                                     writer->GetRuvInfoInputPlug(), 60000);
            if (rc != 0) {
                step = "the page multiplexer";
                command(HdAvcIpicWriterFilter::CMD_CANCEL);
            } else if ((rc = command(HdAvcIpicWriterFilter::CMD_RUN)) != 0) {
                step = "the writer's RUN";
            }
        }
        if (rc == 0 && (rc = command(HdAvcIpicWriterFilter::CMD_STOP)) != 0) step = "the writer's STOP";
    }
    if (rc == 0) {
        std::vector<UInt8> work(1 << 20);
        if ((rc = api->EndFinalize(work.data(), static_cast<UInt32>(work.size()))) != 0) step = "the finalization's end";
    }
    if (rc == 0 && (rc = api->Flush(1)) != 0) step = "the flush";
    UInt32 finalizeStep = 0, cancelled = 0;
    if (rc == 0) api->GetCurrentFinalizeStep(&finalizeStep, &cancelled);
    writer.reset();
    const UInt32 unloaded = api->Unload(1);
    if (rc == 0 && unloaded != 0) {
        rc = unloaded;
        step = "the unload";
    }
    api->Destroy();
    delete api;
    dfs->Unmount(0);
    delete dfs;
    if (rc != 0) {
        std::fprintf(stderr, "avchd: %s failed (0x%08X)\n", step, rc);
        return 1;
    }
    if (withMenu) std::printf("finalized with a menu of %u pages\n", pages);
    else std::printf("finalized without a menu\n");
    return 0;
}

// The graph's rec: IMAGE DEVICE VIDEO AUDIO and the multiplexer's options.
// ---- play ----

// A stream file of the card, read through the file system.
class AvchdCardSource : public avchdplay::Source {
public:
    AvchdCardSource(dfs_If* dfs, UInt32 handle) : mp_dfs(dfs), m_handle(handle) {}
    bool Read(UInt64 offset, void* buffer, UInt32 length) override {
        UInt64 position = 0;
        if (mp_dfs->Seek(m_handle, dfs_Global::SEEK_FROM_START, static_cast<Int64>(offset), &position) != 0 ||
            position != offset)
            return false;
        auto* at = static_cast<UInt8*>(buffer);
        while (length > 0) {
            UInt32 done = 0;
            if (mp_dfs->Read(m_handle, at, length, &done) != 0 || done == 0) return false;
            at += done;
            length -= done;
        }
        return true;
    }

private:
    dfs_If* mp_dfs;
    UInt32 m_handle;
};

// Writes what reaches the decoder and counts its records.
class AvchdPlayOutput : public avchdplay::Listener {
public:
    AvchdPlayOutput(FILE* video, FILE* audio) : mp_video(video), mp_audio(audio) {}
    void OnVideoBytes(const UInt8* bytes, UInt32 n) override { mb_failed |= std::fwrite(bytes, 1, n, mp_video) != n; }
    void OnAudioBytes(const UInt8* bytes, UInt32 n) override { mb_failed |= std::fwrite(bytes, 1, n, mp_audio) != n; }
    void OnVideo(const DecodeVideoInfo& info) override { m_pictures += info.infoType == 0; }
    void OnAudio(const DecodeAudioInfo& info) override { m_audio += info.infoType == 0; }
    void OnPi(const PiDemuxData&) override { ++m_units; }
    bool Failed() const { return mb_failed; }
    UInt32 m_pictures = 0, m_audio = 0, m_units = 0;

private:
    FILE* mp_video;
    FILE* mp_audio;
    bool mb_failed = false;
};

// Lines "SPN PTS" (or "SPN,PTS"), SPNs rising; false with the line number of a bad line.
bool avchd_read_spns(const std::string& path, std::vector<UInt32>* spns, UInt32* badLine,
                     std::vector<UInt64>* times = nullptr) {
    std::ifstream in(path);
    *badLine = 0;
    if (!in) return false;
    std::string line;
    for (UInt32 number = 1; std::getline(in, line); ++number) {
        std::replace(line.begin(), line.end(), ',', ' ');
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::istringstream words(line);
        unsigned long long spn = 0, pts = 0;
        if (!(words >> spn >> pts) || spn > 0xFFFFFFFFull || pts >= (1ull << 33) ||
            (!spns->empty() && spn <= spns->back())) {
            *badLine = number;
            return false;
        }
        spns->push_back(static_cast<UInt32>(spn));
        if (times != nullptr) times->push_back(pts);
    }
    return !spns->empty() || (*badLine = 1, false);
}

// The database's playback side of `avchd play` (the sequence the database object is made with).
avchdplay::EpListSequence* s_epListSequence = nullptr;

int avchd_play(const std::string& image, const AvchdDevice& device, const std::string& clip, const std::string& epList,
               const std::string& outVideo, const std::string& outAudio, bool onlyI, bool pal) {
    std::vector<UInt32> spns;
    UInt32 bad = 0;
    if (!avchd_read_spns(epList, &spns, &bad)) {
        std::fprintf(stderr, "avchd: %s: no entry point list (line %u)\n", epList.c_str(), bad);
        return 1;
    }
    FILE* video = std::fopen(outVideo.c_str(), "wb");
    FILE* audio = std::fopen(outAudio.c_str(), "wb");
    if (video == nullptr || audio == nullptr) {
        std::fprintf(stderr, "avchd: cannot write %s or %s\n", outVideo.c_str(), outAudio.c_str());
        if (video != nullptr) std::fclose(video);
        if (audio != nullptr) std::fclose(audio);
        return 1;
    }
    int status = 1;
    if (avchd_start(image, device)) {
        dfs_If* dfs = avchd_mount(image, device);
        UInt32 handle = 0;
        UInt64 length = 0;
        if (dfs != nullptr) {
            UInt32 rc = dfs->Open(clip.c_str(), 0x1, &handle);
            if (rc == 0) rc = dfs->Seek(handle, dfs_Global::SEEK_FROM_END, 0, &length);
            if (rc != 0) {
                std::fprintf(stderr, "avchd: %s cannot be read on the card (0x%08X)\n", clip.c_str(), rc);
            } else {
                AvchdCardSource source(dfs, handle);
                HdAvcDmxInfo model{};
                model.videoFrameDuration = pal ? 3600 : 1501;
                model.b_audioEnable = !onlyI;
                model.b_onlyI = onlyI;
                if (!avchdplay::stream_types(&source, length, &model)) {
                    std::fprintf(stderr, "avchd: %s has no program with video\n", clip.c_str());
                } else {
                    HdAvcDemultiplexMcmd::m_monFlagInfo = false;
                    BaseDemultiplexMcmd::m_monFlagInfo = false;
                    AvchdPlayOutput output(video, audio);
                    const size_t slash = clip.find_last_of("\\/");
                    const std::string name = slash == std::string::npos ? clip : clip.substr(slash + 1);
                    s_epListSequence = new avchdplay::EpListSequence(spns, length, model, handle, name.c_str());
                    hdAvcIfo_If::mp_makeSequence = [](UInt32) -> hdAvcIfo_dummySequence* { return s_epListSequence; };
                    auto* database = new hdAvcIfo_If(nullptr, 1);
                    hdAvcIfo_If::mp_makeSequence = nullptr;
                    avchdplay::DecoderSink sink(&output);
                    bool readFailed = false;
                    {
                        avchdplay::ReaderGraph graph;
                        rc = database->GetCreateResult();
                        if (rc == 0) rc = graph.Build(dfs, database, &sink, !onlyI);
                        if (rc == 0) {
                            HdAvcReadAttributeEp attribute{};
                            attribute.entryId = HdAvcEntryId{0, 1, 1};
                            attribute.skipFrame = 1;
                            attribute.codingType = onlyI ? 1 : 0;
                            attribute.b_lastFullFrame = 0;
                            attribute.endEp = 0xFFFFFFFF;
                            rc = graph.Play(attribute, 3600 * 1000);
                        }
                        readFailed = sink.ReadErrors() != 0;
                    }
                    database->Destroy();
                    delete database;
                    if (rc != 0 || readFailed || sink.Failed() || output.Failed()) {
                        std::fprintf(stderr, "avchd: the playback stopped (0x%08X%s)\n", rc,
                                     readFailed ? ", a unit could not be read" : "");
                    } else {
                        std::printf("units %u pictures %u audio %u\n", output.m_units, output.m_pictures,
                                    output.m_audio);
                        status = 0;
                    }
                }
            }
            if (handle != 0) dfs->Close(handle);
            dfs->Unmount(0);
            delete dfs;
        }
    }
    if (std::fclose(video) != 0 || std::fclose(audio) != 0) status = 1;
    return status;
}

// `avchd ipic`: entry point `number` of the list shown through the index pair; OUT gets the
// picture's elementary-stream bytes as the decoder's ring takes them.
class AvchdIpicOutput : public avchdplay::Listener {
public:
    explicit AvchdIpicOutput(FILE* out) : mp_out(out) {}
    void OnVideoBytes(const UInt8* bytes, UInt32 n) override { mb_failed |= std::fwrite(bytes, 1, n, mp_out) != n; }
    void OnAudioBytes(const UInt8*, UInt32) override {}
    void OnVideo(const DecodeVideoInfo& info) override {
        if (info.infoType != 0) return;
        ++m_pictures;
        m_entryPoints += info.entry & 1;
        m_auNum = info.auNum;
        m_bytes += info.auDataLength;
    }
    void OnAudio(const DecodeAudioInfo&) override {}
    void OnPi(const PiDemuxData&) override { ++m_units; }
    bool Failed() const { return mb_failed; }
    UInt32 m_pictures = 0, m_entryPoints = 0, m_auNum = 0, m_bytes = 0, m_units = 0;

private:
    FILE* mp_out;
    bool mb_failed = false;
};

hdAvcIfo_If* s_ipicDatabase = nullptr;

int avchd_ipic(const std::string& image, const AvchdDevice& device, const std::string& clip, const std::string& epList,
               UInt32 number, const std::string& outPath) {
    std::vector<UInt32> spns;
    std::vector<UInt64> times;
    UInt32 bad = 0;
    if (!avchd_read_spns(epList, &spns, &bad, &times)) {
        std::fprintf(stderr, "avchd: %s: no entry point list (line %u)\n", epList.c_str(), bad);
        return 1;
    }
    if (number >= spns.size()) {
        std::fprintf(stderr, "avchd: %s has %zu entry points, none numbered %u\n", epList.c_str(), spns.size(), number);
        return 1;
    }
    FILE* out = std::fopen(outPath.c_str(), "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "avchd: cannot write %s\n", outPath.c_str());
        return 1;
    }
    int status = 1;
    if (avchd_start(image, device)) {
        dfs_If* dfs = avchd_mount(image, device);
        UInt32 handle = 0;
        UInt64 length = 0;
        if (dfs != nullptr) {
            UInt32 rc = dfs->Open(clip.c_str(), 0x1, &handle);
            if (rc == 0) rc = dfs->Seek(handle, dfs_Global::SEEK_FROM_END, 0, &length);
            if (rc != 0) {
                std::fprintf(stderr, "avchd: %s cannot be read on the card (0x%08X)\n", clip.c_str(), rc);
            } else {
                AvchdCardSource source(dfs, handle);
                HdAvcDmxInfo model{};
                model.videoFrameDuration = 3003;
                if (!avchdplay::stream_types(&source, length, &model)) {
                    std::fprintf(stderr, "avchd: %s has no program with video\n", clip.c_str());
                } else {
                    HdAvcDemultiplexMcmd::m_monFlagInfo = false;
                    BaseDemultiplexMcmd::m_monFlagInfo = false;
                    AvchdIpicOutput output(out);
                    const size_t slash = clip.find_last_of("\\/");
                    const std::string name = slash == std::string::npos ? clip : clip.substr(slash + 1);
                    s_epListSequence = new avchdplay::EpListSequence(spns, length, model, handle, name.c_str());
                    s_epListSequence->SetTimes(times);
                    hdAvcIfo_If::mp_makeSequence = [](UInt32) -> hdAvcIfo_dummySequence* { return s_epListSequence; };
                    s_ipicDatabase = new hdAvcIfo_If(nullptr, 1);
                    hdAvcIfo_If::mp_makeSequence = nullptr;
                    avchdplay::DecoderSink sink(&output);
                    {
                        avchdplay::IndexGraph graph;
                        rc = s_ipicDatabase->GetCreateResult();
                        if (rc == 0) rc = graph.Build(dfs, &s_ipicDatabase, &sink);
                        if (rc == 0) {
                            const UInt64 offset = times[number] >= times[0] ? times[number] - times[0] : 0;
                            rc = graph.Show(HdAvcIndexEntryId{0, 1, 1}, offset, false, 0, 60 * 1000);
                        }
                    }
                    s_ipicDatabase->Destroy();
                    delete s_ipicDatabase;
                    s_ipicDatabase = nullptr;
                    if (rc != 0 || sink.Failed() || output.Failed() || output.m_pictures == 0) {
                        std::fprintf(stderr, "avchd: the thumbnail was not shown (0x%08X)\n", rc);
                    } else {
                        std::printf("pictures %u entry points %u au %u bytes %u units %u\n", output.m_pictures,
                                    output.m_entryPoints, output.m_auNum, output.m_bytes, output.m_units);
                        status = 0;
                    }
                }
            }
            if (handle != 0) dfs->Close(handle);
            dfs->Unmount(0);
            delete dfs;
        }
    }
    if (std::fclose(out) != 0) status = 1;
    return status;
}

// A command's IMAGE DEVICE pair (argv[2], argv[3]): the device, when the command's other
// arguments were usable, and the image's absolute path; 0, else the status to end with (the
// usage or the reason printed).
int avchd_image_and_device(char** argv, bool usable, const AvchdDevice** device, std::string* image) {
    *device = nullptr;
    if (usable)
        *device = avchd_find_device(argv[3]);
    if (*device == nullptr) {
        return tool::usage_error(avchd_usage);
    }
    if (::access(argv[2], R_OK | W_OK) != 0) return tool::refuse_errno("avchd", argv[2], errno);
    char* absolute = ::realpath(argv[2], nullptr);
    *image = absolute != nullptr ? absolute : argv[2];
    std::free(absolute);
    return 0;
}

// The commands on the whole machine (rec of elementary streams, play): IMAGE DEVICE first;
// `run` gets the image's absolute path and the device on the started machine.
template <class Run>
int avchd_machine_command(char** argv, bool usable, Run run) {
    const AvchdDevice* device = nullptr;
    std::string image;
    if (int status = avchd_image_and_device(argv, usable, &device, &image); status != 0) return status;
    sys::init_from_env();
    if (!sim::machine_install_all()) {
        std::fprintf(stderr, "avchd: the simulated machine cannot be set up below %s\n", sys::root().c_str());
        return 1;
    }
    // Attached until the process ends (see main).
    sys::AttachThread attach;
    const int status = run(image, *device);
    bkup_host_settle();  // a fold of the backup store's log under way lands (see main)
    sys::end_process(status);
}

// A command on the simulated RAM alone (no card): its exit status.
template <typename Run>
int avchd_ram_command(Run run) {
    sys::init_from_env();
    if (!hw::ram_init_in_memory()) {
        std::fprintf(stderr, "avchd: the simulated RAM cannot be set up\n");
        return 1;
    }
    sys::AttachThread attach;  // until the process ends (see main)
    const int status = run();
    sys::end_process(status);
}

int avchd_play_main(int argc, char** argv) {
    bool onlyI = false, pal = false, usable = true;
    for (int i = 8; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ionly") == 0) onlyI = true;
        else if (std::strcmp(argv[i], "--pal") == 0) pal = true;
        else usable = false;
    }
    return avchd_machine_command(argv, usable, [&](const std::string& image, const AvchdDevice& device) {
        return avchd_play(image, device, argv[4], argv[5], argv[6], argv[7], onlyI, pal);
    });
}

int avchd_ipic_main(char** argv) {
    char* end = nullptr;
    const unsigned long number = std::strtoul(argv[6], &end, 10);
    const bool usable = *argv[6] != 0 && *end == 0 && number < 0xFFFFFFFFul;
    return avchd_machine_command(argv, usable, [&](const std::string& image, const AvchdDevice& device) {
        return avchd_ipic(image, device, argv[4], argv[5], static_cast<UInt32>(number), argv[7]);
    });
}

int avchd_rec_graph_main(int argc, char** argv) {
    bool pal = false, pg = false, usable = true;
    unsigned long divide = 0;
    for (int i = 6; i < argc; ++i) {
        char* end = nullptr;
        if (std::strcmp(argv[i], "--pal") == 0) pal = true;
        else if (std::strcmp(argv[i], "--pg") == 0) pg = true;
        else if (std::strcmp(argv[i], "--divide") == 0 && i + 1 < argc) {
            divide = std::strtoul(argv[++i], &end, 0);
            usable = usable && *end == 0 && divide > 0 && divide <= 0xFFFFFFFFul;
        } else usable = false;
    }
    return avchd_machine_command(argv, usable, [&](const std::string& image, const AvchdDevice& device) {
        return avchd_rec_graph(image, device, argv[4], argv[5], pal, static_cast<UInt32>(divide), pg);
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "avi") == 0) avchd_avi_main(argc, argv);
    if (avchd_is_mon_index(argc, argv)) avchd_mon_index_main(argc, argv);
    if (argc >= 5 && std::strcmp(argv[1], "mux") == 0) {
        bool pal = false, pg = false, usable = true;
        unsigned long divide = 0;
        for (int i = 5; i < argc; ++i) {
            char* end = nullptr;
            if (std::strcmp(argv[i], "--pal") == 0) pal = true;
            else if (std::strcmp(argv[i], "--pg") == 0) pg = true;
            else if (std::strcmp(argv[i], "--divide") == 0 && i + 1 < argc) {
                divide = std::strtoul(argv[++i], &end, 0);
                usable = usable && *end == 0 && divide > 0 && divide <= 0xFFFFFFFFul;
            } else usable = false;
        }
        if (!usable) return tool::usage_error(avchd_usage);
        if (tool::need_input("avchd", argv[2]) != tool::kDone || tool::need_input("avchd", argv[3]) != tool::kDone)
            return tool::kRefused;
        return avchd_ram_command([&] { return avchd_mux(argv[2], argv[3], argv[4], pal, static_cast<UInt32>(divide), pg); });
    }
    if (argc >= 6 && argc <= 8 && std::strcmp(argv[1], "menu") == 0) {
        const bool pal = std::strcmp(argv[argc - 1], "--pal") == 0;
        const int positional = argc - (pal ? 1 : 0);
        const bool usable = positional == 6 || (positional == 7 && std::strcmp(argv[6], "--pal") != 0);
        return avchd_machine_command(argv, usable, [&](const std::string& image, const AvchdDevice& device) {
            return avchd_menu_card(image, device, argv[4], argv[5], positional == 7 ? argv[6] : "", pal);
        });
    }
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "menu") == 0) {
        const bool pal = argc == 5 && std::strcmp(argv[4], "--pal") == 0;
        if (argc == 5 && !pal) {
            return tool::usage_error(avchd_usage);
        }
        return avchd_ram_command([&] { return avchd_menu(argv[2], argv[3], pal); });
    }
    if (argc >= 4 && argc <= 6 && std::strcmp(argv[1], "finalize") == 0) {
        const bool pal = std::strcmp(argv[argc - 1], "--pal") == 0;
        const int positional = argc - (pal ? 1 : 0);
        const bool usable = positional == 4 || (positional == 5 && std::strcmp(argv[4], "--pal") != 0);
        return avchd_machine_command(argv, usable, [&](const std::string& image, const AvchdDevice& device) {
            return avchd_finalize(image, device, positional == 5 ? argv[4] : "", pal);
        });
    }
    if (argc >= 8 && std::strcmp(argv[1], "play") == 0) return avchd_play_main(argc, argv);
    if (argc == 8 && std::strcmp(argv[1], "ipic") == 0) return avchd_ipic_main(argv);
    if (argc >= 6 && std::strcmp(argv[1], "rec") == 0 && std::strspn(argv[5], "0123456789") != std::strlen(argv[5])) {
        return avchd_rec_graph_main(argc, argv);
    }
    if (tool::help_asked(argc, argv)) return tool::help(avchd_usage);
    const AvchdDevice* device = nullptr;
    bool clip = argc >= 6 && std::strcmp(argv[1], "clip") == 0;
    bool rec = (argc == 5 || argc == 6) && std::strcmp(argv[1], "rec") == 0;
    bool record = argc >= 6 && argc <= 9 && std::strcmp(argv[1], "record") == 0;
    bool recordTitle = false;
    const char* recordPictures = nullptr;
    for (int i = 6; record && i < argc; ++i) {
        if (std::strcmp(argv[i], "--title") == 0 && !recordTitle) recordTitle = true;
        else if (std::strcmp(argv[i], "--pictures") == 0 && recordPictures == nullptr && i + 1 < argc) recordPictures = argv[++i];
        else record = false;
    }
    bool load = argc == 4 && std::strcmp(argv[1], "load") == 0;
    bool editMark = argc == 6 && std::strcmp(argv[1], "edit") == 0 && std::strcmp(argv[4], "mark") == 0;
    bool editCopy = argc == 6 && std::strcmp(argv[1], "edit") == 0 && std::strcmp(argv[4], "copy") == 0;
    bool editDelete = (argc == 6 || argc == 7) && std::strcmp(argv[1], "edit") == 0 && std::strcmp(argv[4], "delete") == 0;
    bool open = argc == 5 && std::strcmp(argv[1], "open") == 0;
    unsigned long count = 1;
    bool copy = (argc == 6 || argc == 10) && std::strcmp(argv[1], "copy") == 0;
    unsigned long sector = 0;
    double seconds = 0;
    unsigned long unit = 1u << 20;
    bool mon = argc == 4 && std::strcmp(argv[1], "mon") == 0;
    bool reread = false, dump = false, usable = mon || record || load;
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
    if (editMark) {
        seconds = std::strtod(argv[5], &end);
        usable = *argv[5] != 0 && *end == 0 && seconds >= 0 && seconds < 100000;
    }
    if (editCopy) {
        number = std::strtoul(argv[5], &end, 10);
        usable = *argv[5] != 0 && *end == 0 && number > 0 && number <= 0xffff;
    }
    if (editDelete) {
        number = std::strtoul(argv[5], &end, 10);
        usable = *argv[5] != 0 && *end == 0 && number > 0 && number <= 0xffff;
        if (usable && argc == 7) {
            count = std::strtoul(argv[6], &end, 10);
            usable = *argv[6] != 0 && *end == 0 && count > 0 && count <= 0xffff;
        }
    }
    AvchdCopyRange range{false, 0, 0, 0, 0};
    if (copy) {
        number = std::strtoul(argv[5], &end, 10);
        usable = *argv[5] != 0 && *end == 0 && number <= 99999;
        UInt32* fields[4] = {&range.start, &range.count, &range.top, &range.last};
        for (int i = 0; argc == 10 && i < 4; ++i) {
            unsigned long value = std::strtoul(argv[6 + i], &end, 10);
            usable = usable && *argv[6 + i] != 0 && *end == 0 && value <= (i < 2 ? 0xffffffffUL : 0xffffUL);
            *fields[i] = static_cast<UInt32>(value);
        }
        range.given = argc == 10;
        usable = usable && (!range.given || (range.count != 0 && range.top + range.last <= range.count));
        // The pair's check looks at the DST image and the device; SRC is checked below.
        if (usable && ::access(argv[2], R_OK) != 0) return tool::refuse_errno("avchd", argv[2], errno);
    }
    if (open) {
        sector = std::strtoul(argv[4], &end, 10);
        usable = *argv[4] != 0 && *end == 0 && (sector == 0 || (sector >= 512 && sector <= 65536));
    }
    std::string image, source;
    if (copy) {
        char* pair[4] = {argv[0], argv[1], argv[3], argv[4]};
        if (int status = avchd_image_and_device(pair, usable, &device, &image); status != 0) return status;
        char* absolute = ::realpath(argv[2], nullptr);
        source = absolute != nullptr ? absolute : argv[2];
        std::free(absolute);
        if (source == image) {
            std::fprintf(stderr, "avchd: SRC and DST are the same image\n");
            return 2;
        }
    } else if (int status = avchd_image_and_device(argv, usable, &device, &image); status != 0) {
        return status;
    }
    sys::init_from_env();
    // The database commands run on the part of the machine and of the media core they use.
    bool databaseOnly = clip || record || load || editMark || editDelete || open || copy;
    if (!(databaseOnly ? avchd_machine_install_for_database() : sim::machine_install_all())) {
        std::fprintf(stderr, "avchd: the simulated machine cannot be set up below %s\n", sys::root().c_str());
        return 1;
    }
    // The command's thread holds virtual time until the process ends. Let go, no tracked
    // thread would be runnable: virtual time would race ahead, and the file system's timer
    // thread would wake tick after tick on its own, holding the platform's lock most of the
    // time, while this thread settles the backup store and ends the process (milliseconds
    // of processor time; as long again on a processor shared with another program).
    sys::AttachThread attach;
    const int status = clip  ? avchd_clip(image, *device, static_cast<UInt32>(number), argv[5], reread, dump)
                 : rec    ? avchd_rec(image, *device, argv[4], static_cast<UInt32>(unit))
                 : record ? avchd_record(image, *device, argv[4], argv[5], recordTitle, recordPictures)
                 : load   ? avchd_load(image, *device)
                 : editMark ? avchd_edit_mark(image, *device, seconds)
                 : editCopy ? avchd_edit_copy(image, *device, static_cast<UInt32>(number))
                 : editDelete ? avchd_edit_delete(image, *device, static_cast<UInt32>(number), static_cast<UInt32>(count))
                 : open     ? avchd_open(image, *device, static_cast<UInt32>(sector))
                 : copy     ? avchd_copy(source, image, *device, static_cast<UInt32>(number), range)
                       : avchd_monitor(image, *device);
    // A fold of the backup store's log that a change started (its worker writes the new file
    // and renames it over the old one) lands before the process ends: cut off, it left its
    // part-written file behind and the log grew on, and each later command started it again.
    bkup_host_settle();
    // The machine's threads are still running: no static destructors, but what must go with
    // the machine (its System V queues) goes.
    sys::end_process(status);
}
