// The main of every test program. The camera's tasks are detached threads that may still
// use the platform's state while a test program ends, so the program ends without running
// static destructors: the leak check runs first, then the quick-exit handlers (the test
// kit's clean-up), then the process ends with the tests' result.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define CAMERA_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CAMERA_LEAK_CHECK 1
#endif
#endif
#ifdef CAMERA_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
#ifdef CAMERA_LEAK_CHECK
    if (__lsan_do_recoverable_leak_check() != 0 && result == 0) result = 1;
#endif
    std::fflush(nullptr);
    std::quick_exit(result);
}
