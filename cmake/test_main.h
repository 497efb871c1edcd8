// What the main of every test program offers its tests.
#pragma once

#include <string>

// A file the build made, by its path relative to the folder of the test program (the
// test programs all sit in build/<kind>/tests): "../main/camera_main". Paths stay relative
// in the compile commands, so a fresh checkout in another folder compiles the same.
std::string camera_test_built(const char* relative);

// A TCP port of the loopback no socket holds now, chosen by the kernel (0 when it cannot
// tell): a camera's bridge that a case starts listens there without meeting another case's.
int camera_test_free_port();
