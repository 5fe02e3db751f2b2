// The test executable's own entry point: "--write-references" rewrites the
// reference images in the source tree instead of comparing against them;
// "--window-frame NAME" shows a reference frame in a real window instead;
// "--loop-window MODE" runs the host loop's probe in one.
#include <gtest/gtest.h>

#include <cstring>

#include "host/loop_probe.h"
#include "reference_images.h"
#include "testing/fuzz_replay.h"
#include "window_frame.h"

int main(int argc, char** argv) {
    if (int status = 0; tavrinel_testing::fuzz_replay_asked(argc, argv, status)) return status;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--write-references") == 0) ui_test::write_references = true;
        if (std::strcmp(argv[i], "--window-frame") == 0 && i + 1 < argc) return ui_test::window_frame_main(argv[i + 1]);
        if (std::strcmp(argv[i], "--loop-window") == 0 && i + 1 < argc) return ui_test::loop_window_main(argv[i + 1]);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
