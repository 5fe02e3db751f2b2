// The test executable's own entry point: "--write-references" rewrites the
// reference images in the source tree instead of comparing against them.
#include <gtest/gtest.h>

#include <cstring>

#include "reference_images.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--write-references") == 0) ui_test::write_references = true;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
