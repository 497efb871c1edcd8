// What the main of every test program offers its tests.
#pragma once

#include <string>

// A file the build made, by its path relative to the folder of the test program (the
// test programs all sit in build/<kind>/tests): "../main/camera_main". Paths stay relative
// in the compile commands, so a fresh checkout in another folder compiles the same.
std::string camera_test_built(const char* relative);
