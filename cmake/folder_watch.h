// A folder that goes when its process has ended, however it ends: passed, failed, aborted,
// stopped by a signal, killed. A small watcher process removes it. The test programs' own
// temporary folders (cmake/test_main.cpp) and the fuzz targets' roots (sim/testkit/fuzz_seeds.h)
// are watched so.
#pragma once

#include <string>

// Watches `folder`: once this process, and every child it forks without an exec, has ended,
// the folder and all in it are removed. Call it before the process makes its first thread
// (a fork of another thread would hold the watch open as long as it runs). False when no
// watcher could be started (the folder then stays the caller's to remove).
bool camera_watch_folder(const std::string& folder);
