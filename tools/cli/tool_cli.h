// The one command-line convention of the host tools (docs/tools.md):
//   TOOL --help           the usage on standard output, status 0;
//   a usage error         the usage on standard error, status 2;
//   a refused operation   "TOOL: FILE: REASON" on standard error, status 1, nothing changed;
//                         a missing or unreadable input file is such a refusal.
// Status 0 otherwise. Each tool prints its own usage text through a UsagePrinter.
#pragma once

#include <cstdio>
#include <string>

namespace tool {

constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;

using UsagePrinter = void (*)(FILE* out);

// Whether the command line is "TOOL --help" (or "-h") alone.
bool help_asked(int argc, char** argv);
// The usage on standard output: kDone.
int help(UsagePrinter usage);
// `why` (when given, after "TOOL: ") and the usage on standard error: kUsage.
int usage_error(UsagePrinter usage, const char* name = nullptr, const std::string& why = std::string());
// "TOOL: FILE: REASON" on standard error: kRefused.
int refuse(const char* name, const std::string& file, const std::string& reason);
// The same with the host's words for the error number (errno) `error`.
int refuse_errno(const char* name, const std::string& file, int error);
// kDone when `path` can be opened for reading (a file, a pipe, a device); else the refusal,
// e.g. "avidx: x.inp: No such file or directory", and kRefused.
int need_input(const char* name, const std::string& path);
// The whole of the host file `path` in *text: kDone, else the refusal printed and kRefused.
int read_file(const char* name, const std::string& path, std::string* text);

}  // namespace tool
