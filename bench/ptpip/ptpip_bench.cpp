// A PC's download of one 24 MiB JPEG over PTP/IP, `gphoto2 --get-file` through the camera's
// PTP responder and `usb plug ptpip` on camera_main (real time), against mcopy of the same
// file from the card image; and a picture of about a kilobyte the same way, which is
// gphoto2's own cost (its start, the session, the listing) with next to nothing of the
// camera's file path. The same for a file of 256 MiB, where that fixed cost is small, and
// three limits: gphoto2 against a trivial peer serving the file from memory
// (trivial_peer.py), the camera's side alone (fast_client.py reads the download as fast as
// the loopback allows and times it from its first request to its last response), and a
// plain socket pair moving 256 MiB over the loopback. camera_main runs once, started at the
// first benchmark and ended at the program's end; each iteration is one command, process
// start included, its output thrown away, except the camera's side, timed by the client
// itself; the first download of each picture is compared with the original.
// Needs gphoto2, mtools, dosfstools, cjpeg and python3, and the port 15740 on 127.0.0.1 and
// 127.0.0.2 (gphoto2 opens its event connection there whatever the command port). The
// pictures (about 300 MB) live in the benchmark's folder below $TMPDIR, the card (1 GiB,
// sparse, about 290 MB used) and the downloads of the 256 MiB file below $BENCH_DISK when
// it is set (bench/run.sh sets it to a folder on the disk); all are removed at the end.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../bench_main.h"

namespace {

constexpr int kPort = 15740;

// Once in CI (bench::once()) the files are small, the same commands on a picture of about
// 2 MiB (still more than one partial request) and a "huge" file of 8 MiB, one iteration each:
// every path of the program in seconds. The names keep the sizes of the full runs.
size_t huge_size() { return (bench::once() ? size_t(8) : size_t(256)) << 20; }

int sh(const std::string& cmd) { return std::system(cmd.c_str()); }

int spawn_in(const std::string& dir, const std::vector<std::string>& args) {
    return bench::spawn(args, dir.c_str(), true);
}

bool port_free(const char* address = "127.0.0.1") {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(kPort);
    inet_pton(AF_INET, address, &a.sin_addr);
    bool ok = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

// A PPM of `w` x `h` pixels of noise (or of a ramp) made into a JPEG by cjpeg.
bool jpeg(const std::string& path, int w, int h, bool noise, int quality) {
    const std::string ppm = path + ".ppm";
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << w << " " << h << "\n255\n";
        std::mt19937 random(7);
        std::vector<char> row(size_t(w) * 3);
        for (int y = 0; y < h; ++y) {
            for (size_t x = 0; x < row.size(); ++x) row[x] = char(noise ? random() : (x * 4) % 256);
            out.write(row.data(), std::streamsize(row.size()));
        }
    }
    bool ok = sh("cjpeg -quality " + std::to_string(quality) + " '" + ppm + "' > '" + path + "'") == 0;
    std::remove(ppm.c_str());
    return ok;
}

struct Camera {
    std::string work, disk, failure, card, big, small, huge;
    pid_t pid = -1;
    pid_t peer = -1;  // trivial_peer.py on 127.0.0.2, serving `huge` and `small`
} s_cam;

std::vector<std::string> gphoto(const char* number, const char* address = "127.0.0.1") {
    return {"gphoto2", "--port", std::string("ptpip:") + address + ":" + std::to_string(kPort), "--camera",
            "PTP/IP Camera", "--get-file", number};
}

// The 24 MiB picture followed by noise up to 256 MiB: a JPEG reader stops at its end, and
// the camera lists and sends it as any other picture.
bool huge_file(const std::string& path, const std::string& picture) {
    const size_t kSize = huge_size();
    std::ifstream in(picture, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty() || bytes.size() > kSize) return false;
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    std::mt19937 random(11);
    std::vector<uint32_t> block(1 << 18);
    for (size_t left = kSize - bytes.size(); left > 0;) {
        for (uint32_t& w : block) w = uint32_t(random());
        const size_t n = std::min(left, block.size() * 4);
        out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(n));
        left -= n;
    }
    return bool(out);
}

// The card, its two pictures and camera_main on it, plugged in as a PTP/IP camera.
const Camera& camera() {
    static bool started = false;
    if (started) return s_cam;
    started = true;
    Camera& c = s_cam;
    for (const char* tool : {"gphoto2", "mkfs.fat", "mmd", "mcopy", "cjpeg", "python3"}) {
        if (sh(std::string("PATH=$PATH:/usr/sbin:/sbin command -v ") + tool + " >/dev/null") != 0) {
            c.failure = std::string(tool) + " is missing (scripts/setup.sh installs it)";
            return c;
        }
    }
    if (!port_free() || !port_free("127.0.0.2")) {
        c.failure = "127.0.0.1:15740 or 127.0.0.2:15740 is taken";
        return c;
    }
    c.work = bench::work_dir("ptpip-bench");
    c.disk = bench::disk_dir("ptpip-bench");
    sh("mkdir -p '" + c.disk + "/root/media' '" + c.work + "/got' '" + c.disk + "/got'");
    c.card = c.disk + "/root/media/card.img";
    c.big = c.work + "/DSC00001.JPG";
    c.small = c.work + "/DSC00002.JPG";
    c.huge = c.disk + "/DSC00003.JPG";
    // Noise compresses badly: 4140 x 3080 pixels at quality 100 make about 24 MiB. A card of
    // 1 GiB (4 KiB clusters) holds the three pictures.
    if (!jpeg(c.big, bench::once() ? 1024 : 4140, bench::once() ? 768 : 3080, true, 100) || !jpeg(c.small, 64, 48, false, 90) || !huge_file(c.huge, c.big) ||
        sh("PATH=$PATH:/usr/sbin:/sbin mkfs.fat -C -F 32 '" + c.card + "' 1048576 >/dev/null") != 0 ||
        sh("export MTOOLS_SKIP_CHECK=1; mmd -i '" + c.card + "' ::DCIM ::DCIM/100VXDCF && mcopy -i '" + c.card + "' '" +
           c.big + "' '" + c.small + "' '" + c.huge + "' ::DCIM/100VXDCF/") != 0) {
        c.failure = "the card could not be made";
        return c;
    }
    std::ofstream(c.work + "/scenario.txt") << "insert card vx card.img\nwait mark \"App Changed\" 60\n"
                                               "setting USB_CONNECTION 2\nusb plug ptpip "
                                            << kPort << "\nwait 3600\n";
    const std::string run = "CAMERA_ROOT='" + c.disk + "/root' CAMERA_TIME=real CAMERA_SCENARIO='" + c.work +
                            "/scenario.txt' exec " CAMERA_MAIN_PATH " >'" + c.work + "/camera.out' 2>'" + c.work +
                            "/camera.err'";
    const char* argv[] = {"sh", "-c", run.c_str(), nullptr};
    if (posix_spawn(&c.pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        c.failure = "camera_main could not be started";
        return c;
    }
    std::vector<std::string> summary = gphoto("1");
    summary.resize(5);
    summary.push_back("--summary");
    for (int i = 0; i < 300 && spawn_in(c.work, summary) != 0; ++i) usleep(200000);
    if (spawn_in(c.work, summary) != 0) c.failure = "the camera's PTP/IP bridge did not answer";
    // The trivial peer on the other loopback address, with the 256 MiB file as its first.
    const char* peer[] = {"python3", TRIVIAL_PEER_PATH, c.huge.c_str(), c.small.c_str(), "15740", "127.0.0.2", nullptr};
    if (c.failure.empty() && posix_spawnp(&c.peer, "python3", nullptr, nullptr, const_cast<char* const*>(peer), environ) != 0)
        c.failure = "trivial_peer.py could not be started";
    summary = gphoto("1", "127.0.0.2");
    summary.resize(5);
    summary.push_back("--summary");
    for (int i = 0; c.failure.empty() && i < 100 && spawn_in(c.work, summary) != 0; ++i) usleep(100000);
    if (c.failure.empty() && spawn_in(c.work, summary) != 0) c.failure = "trivial_peer.py did not answer";
    return c;
}

void stop_camera() {
    for (pid_t* pid : {&s_cam.pid, &s_cam.peer}) {
        if (*pid <= 0) continue;
        kill(*pid, SIGTERM);
        int st = 0;
        waitpid(*pid, &st, 0);
        *pid = -1;
    }
}

// Each iteration one command in `dir`; the first result compared with `original`.
void timed(benchmark::State& state, const std::string& dir, const std::vector<std::string>& cmd,
           const std::string& result, const std::string& original) {
    bool checked = false;
    for (auto _ : state) {
        std::remove(result.c_str());
        auto t0 = std::chrono::steady_clock::now();
        int rc = spawn_in(dir, cmd);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (rc != 0) {
            state.SkipWithError("the command failed");
            break;
        }
        if (!checked && sh("cmp -s '" + result + "' '" + original + "'") != 0) {
            state.SkipWithError("the copy differs from the original");
            break;
        }
        checked = true;
    }
    std::remove(result.c_str());
}

// gphoto2's download of picture `number` from `address` into got/ of the work folder or, for
// the 256 MiB file, of the disk folder, where it keeps the name the peer gives it, `name`.
void gphoto_case(benchmark::State& state, const char* number, const char* address, const char* name,
                 const std::string Camera::*original) {
    const Camera& c = camera();
    if (!c.failure.empty()) return state.SkipWithError(c.failure.c_str());
    const std::string& dir = original == &Camera::huge ? c.disk : c.work;
    timed(state, dir + "/got", gphoto(number, address), dir + "/got/" + name, c.*original);
}
// mcopy of the card's picture `name` into the same folder.
void mcopy_case(benchmark::State& state, const char* name, const std::string Camera::*original) {
    const Camera& c = camera();
    if (!c.failure.empty()) return state.SkipWithError(c.failure.c_str());
    const std::string& dir = original == &Camera::huge ? c.disk : c.work;
    setenv("MTOOLS_SKIP_CHECK", "1", 1);
    timed(state, dir, {"mcopy", "-n", "-i", c.card, std::string("::DCIM/100VXDCF/") + name, "copy.jpg"},
          dir + "/copy.jpg", c.*original);
}

void BM_GphotoGetFile24MiB(benchmark::State& state) {
    gphoto_case(state, "1", "127.0.0.1", "DSC00001.JPG", &Camera::big);
}
BENCHMARK(BM_GphotoGetFile24MiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::iterations(3));

void BM_GphotoGetFileSmall(benchmark::State& state) {
    gphoto_case(state, "2", "127.0.0.1", "DSC00002.JPG", &Camera::small);
}
BENCHMARK(BM_GphotoGetFileSmall)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::iterations(3));

void BM_McopyGetFile24MiB(benchmark::State& state) { mcopy_case(state, "DSC00001.JPG", &Camera::big); }
BENCHMARK(BM_McopyGetFile24MiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::iterations(3));

void BM_GphotoGetFile256MiB(benchmark::State& state) {
    gphoto_case(state, "3", "127.0.0.1", "DSC00003.JPG", &Camera::huge);
}
BENCHMARK(BM_GphotoGetFile256MiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_McopyGetFile256MiB(benchmark::State& state) { mcopy_case(state, "DSC00003.JPG", &Camera::huge); }
BENCHMARK(BM_McopyGetFile256MiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// gphoto2 against the trivial peer: what gphoto2 itself costs for the 256 MiB file (the
// peer names it DSC00001.JPG).
void BM_TrivialPeerGetFile256MiB(benchmark::State& state) {
    gphoto_case(state, "1", "127.0.0.2", "DSC00001.JPG", &Camera::huge);
}
BENCHMARK(BM_TrivialPeerGetFile256MiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The camera's side of a download: fast_client.py's own time from its first request to its
// last response, read from what it prints ("0 MS"). `part` 0: one GetObject; else
// GetPartialObject requests of that many bytes, as gphoto2 asks.
void camera_side(benchmark::State& state, const std::string& original, uint32_t part) {
    const Camera& c = camera();
    if (!c.failure.empty()) return state.SkipWithError(c.failure.c_str());
    const std::string out = c.work + "/client.out";
    for (auto _ : state) {
        const int rc = sh("python3 '" FAST_CLIENT_PATH "' " + std::to_string(kPort) + " '" + original + "' 1 " +
                          std::to_string(part) + " >'" + out + "' 2>&1");
        double ms = -1;
        if (FILE* f = std::fopen(out.c_str(), "r")) {
            int round = -1;
            if (std::fscanf(f, "%d %lf", &round, &ms) != 2) ms = -1;
            std::fclose(f);
        }
        std::remove(out.c_str());
        if (rc != 0 || ms < 0) {
            state.SkipWithError("fast_client.py failed or the download differs from the original");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
}
void BM_CameraGetObject24MiB(benchmark::State& state) { camera_side(state, camera().big, 0); }
BENCHMARK(BM_CameraGetObject24MiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::iterations(3));
void BM_CameraGetPartial24MiB(benchmark::State& state) { camera_side(state, camera().big, 1 << 20); }
BENCHMARK(BM_CameraGetPartial24MiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::iterations(3));
void BM_CameraGetObject256MiB(benchmark::State& state) { camera_side(state, camera().huge, 0); }
BENCHMARK(BM_CameraGetObject256MiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The loopback's own limit: 256 MiB through a plain TCP socket pair, sent in 1 MiB writes
// (the bridge's largest Data packet) and read into one buffer.
void BM_LoopbackSocket256MiB(benchmark::State& state) {
    const size_t kTotal = huge_size(), kWrite = size_t(1) << 20;
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        if (listener >= 0) close(listener);
        return state.SkipWithError("no loopback socket");
    }
    std::vector<char> sent(kWrite, 'x'), got(kTotal);
    for (auto _ : state) {
        int reader = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(reader, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto t0 = std::chrono::steady_clock::now();
        std::thread writer([&] {
            int w = accept(listener, nullptr, nullptr);
            setsockopt(w, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            for (size_t left = kTotal; left > 0 && w >= 0;) {
                ssize_t n = send(w, sent.data(), std::min(left, kWrite), MSG_NOSIGNAL);
                if (n <= 0) break;
                left -= size_t(n);
            }
            if (w >= 0) close(w);
        });
        size_t have = 0;
        if (connect(reader, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            for (ssize_t n = 1; n > 0 && have < kTotal; have += size_t(n > 0 ? n : 0))
                n = recv(reader, got.data() + have, kTotal - have, 0);
        }
        writer.join();
        close(reader);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (have != kTotal) {
            state.SkipWithError("the socket pair moved less than it sent");
            break;
        }
    }
    close(listener);
}
BENCHMARK(BM_LoopbackSocket256MiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::iterations(3));

}  // namespace

int main(int argc, char** argv) { return bench::main(argc, argv, &stop_camera); }
