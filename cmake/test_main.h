// What the main of every test program offers its tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A file the build made, by its path relative to the folder of the test program (the
// test programs all sit in build/<kind>/tests): "../main/camera_main". Paths stay relative
// in the compile commands, so a fresh checkout in another folder compiles the same.
std::string camera_test_built(const char* relative);

// A TCP port of the loopback no socket holds now, below the kernel's ephemeral range so that
// no outgoing connection is given it meanwhile (0 when none is free): a camera's bridge that a
// case starts listens there without meeting another case's.
int camera_test_free_port();

// True when a listener could bind 127.0.0.1:port now, as the camera's bridges bind it.
bool camera_test_port_free(int port);

// An input file that a host command makes (a test movie from ffmpeg's generators, a
// recording made from it), made once per build folder and kept in build/<kind>/test-inputs
// for every case and program that asks for it with the same command: several programs make
// the same movies, and a second making costs as much as the first. `command` runs in a
// scratch folder of its own (beside the kept files, removed afterwards) and writes the file
// "{out}" stands for; it should name nothing but tools and its own relative files, so that
// equal commands make equal files. The kept file's path, or "" when the command failed (its
// output then goes to standard error). The file is shared: a case that changes it copies it
// first. `made_from` names files the result depends on beyond the command's text (a tool
// this build made): their sizes and times are part of the key, so a rebuilt tool makes anew.
std::string camera_test_made(const std::string& command, const std::string& extension,
                             const std::vector<std::string>& made_from = {});
// The same for a file the test program makes itself (a camera's root after a scenario that
// sets a case up): `make` writes the file at the path it is given and answers whether it
// did; `key` names what it makes (equal keys, equal files), as `command` does above.
std::string camera_test_made(const std::string& key, const std::string& extension,
                             const std::function<bool(const std::string& out)>& make,
                             const std::vector<std::string>& made_from = {});

// The whole of the file at `path`, read in one piece (empty when it cannot be read): the
// tests are built without optimisation, where a walk of a file by stream iterators took
// about a second for a picture of a few megabytes.
std::string camera_test_read(const std::string& path);
std::vector<uint8_t> camera_test_read_bytes(const std::string& path);

// Whether the process holds heap blocks that nothing reaches any more (the leak checker's
// report then follows on standard error); always false in a build without it. A case that
// starts a module again over its own start asks so, as the program's end would.
bool camera_test_leaks();

// A case's real-time limit of `seconds` (a camera that must have ended, an answer that must
// have come), lengthened where every case runs slower than on the host itself: a build whose
// programs run under an emulator sets CAMERA_TEST_TIME_SCALE (a whole factor, 1 to 50; 1 when
// unset or another value) for its cases, as it lengthens CTest's own time-outs. The limits
// catch a camera that hangs; under the emulator the same scenario takes some ten times its
// time on the host.
int camera_test_seconds(int seconds);

// A regular expression (std::regex's ECMAScript grammar, as it matches) whose matching code is
// compiled once, in this library: std::regex's templates made some 1.5 s of machine code in
// each test batch that used them. Copies share the compiled expression.
class CameraTestRegex {
public:
    explicit CameraTestRegex(const std::string& pattern);
    // Whether a part of `text` matches (std::regex_search); `groups`, when given, gets the
    // match's text (0) and each group's, an empty string for a group that took no part.
    bool search(const std::string& text, std::vector<std::string>* groups = nullptr) const;
    // Whether the whole of `text` matches (std::regex_match).
    bool match(const std::string& text) const;
    // Every match of `text` from its start, as std::sregex_iterator walks them, each as its groups.
    std::vector<std::vector<std::string>> search_all(const std::string& text) const;

private:
    struct Compiled;
    std::shared_ptr<const Compiled> compiled_;
};
