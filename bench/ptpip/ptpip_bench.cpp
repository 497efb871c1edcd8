// A PC's download of one 24 MiB JPEG over PTP/IP, `gphoto2 --get-file` through the camera's
// PTP responder and `usb plug ptpip` on camera_main (real time), against mcopy of the same
// file from the card image; and a picture of about a kilobyte the same way, which is
// gphoto2's own cost (its start, the session, the listing) with next to nothing of the
// camera's file path. camera_main runs once, started at the first benchmark and ended at the
// program's end; each iteration is one command, process start included, its output thrown
// away; the first download of each picture is compared with the original.
// Needs gphoto2, mtools, dosfstools and cjpeg, and the port 15740 on the loopback (gphoto2
// opens its event connection there whatever the command port). The files (about 300 MB)
// live in the benchmark's folder below $TMPDIR, removed at the end.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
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
#include <vector>

#include "../bench_main.h"

namespace {

constexpr int kPort = 15740;

int sh(const std::string& cmd) { return std::system(cmd.c_str()); }

int spawn_in(const std::string& dir, const std::vector<std::string>& args) {
    return bench::spawn(args, dir.c_str(), true);
}

bool port_free() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(kPort);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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
    std::string work, failure, card, big, small;
    pid_t pid = -1;
} s_cam;

std::vector<std::string> gphoto(const char* number) {
    return {"gphoto2", "--port", "ptpip:127.0.0.1:" + std::to_string(kPort), "--camera", "PTP/IP Camera", "--get-file",
            number};
}

// The card, its two pictures and camera_main on it, plugged in as a PTP/IP camera.
const Camera& camera() {
    static bool started = false;
    if (started) return s_cam;
    started = true;
    Camera& c = s_cam;
    for (const char* tool : {"gphoto2", "mkfs.fat", "mmd", "mcopy", "cjpeg"}) {
        if (sh(std::string("PATH=$PATH:/usr/sbin:/sbin command -v ") + tool + " >/dev/null") != 0) {
            c.failure = std::string(tool) + " is missing (scripts/setup.sh installs it)";
            return c;
        }
    }
    if (!port_free()) {
        c.failure = "127.0.0.1:15740 is taken";
        return c;
    }
    c.work = bench::work_dir("ptpip-bench");
    sh("mkdir -p '" + c.work + "/root/media' '" + c.work + "/got'");
    c.card = c.work + "/root/media/card.img";
    c.big = c.work + "/DSC00001.JPG";
    c.small = c.work + "/DSC00002.JPG";
    // Noise compresses badly: 4140 x 3080 pixels at quality 100 make about 24 MiB.
    if (!jpeg(c.big, 4140, 3080, true, 100) || !jpeg(c.small, 64, 48, false, 90) ||
        sh("PATH=$PATH:/usr/sbin:/sbin mkfs.fat -C -F 32 '" + c.card + "' 262144 >/dev/null") != 0 ||
        sh("export MTOOLS_SKIP_CHECK=1; mmd -i '" + c.card + "' ::DCIM ::DCIM/100VXDCF && mcopy -i '" + c.card + "' '" +
           c.big + "' '" + c.small + "' ::DCIM/100VXDCF/") != 0) {
        c.failure = "the card could not be made";
        return c;
    }
    std::ofstream(c.work + "/scenario.txt") << "insert card vx card.img\nwait mark \"App Changed\" 60\n"
                                               "setting USB_CONNECTION 2\nusb plug ptpip "
                                            << kPort << "\nwait 3600\n";
    const std::string run = "CAMERA_ROOT='" + c.work + "/root' CAMERA_TIME=real CAMERA_SCENARIO='" + c.work +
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
    return c;
}

void stop_camera() {
    if (s_cam.pid <= 0) return;
    kill(s_cam.pid, SIGTERM);
    int st = 0;
    waitpid(s_cam.pid, &st, 0);
    s_cam.pid = -1;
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

void BM_GphotoGetFile24MiB(benchmark::State& state) {
    const Camera& c = camera();
    if (!c.failure.empty()) return state.SkipWithError(c.failure.c_str());
    timed(state, c.work + "/got", gphoto("1"), c.work + "/got/DSC00001.JPG", c.big);
}
BENCHMARK(BM_GphotoGetFile24MiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_GphotoGetFileSmall(benchmark::State& state) {
    const Camera& c = camera();
    if (!c.failure.empty()) return state.SkipWithError(c.failure.c_str());
    timed(state, c.work + "/got", gphoto("2"), c.work + "/got/DSC00002.JPG", c.small);
}
BENCHMARK(BM_GphotoGetFileSmall)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_McopyGetFile24MiB(benchmark::State& state) {
    const Camera& c = camera();
    if (!c.failure.empty()) return state.SkipWithError(c.failure.c_str());
    setenv("MTOOLS_SKIP_CHECK", "1", 1);
    timed(state, c.work, {"mcopy", "-n", "-i", c.card, "::DCIM/100VXDCF/DSC00001.JPG", "copy.jpg"},
          c.work + "/copy.jpg", c.big);
}
BENCHMARK(BM_McopyGetFile24MiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return bench::main(argc, argv, &stop_camera); }
