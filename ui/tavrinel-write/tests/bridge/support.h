/*
 * Builds test documents by driving the kernel as a user would, with key presses and inserted text,
 * after pointing it at the fonts. typed() starts from blank_doc(), which runs the font check
 * first, so a test needs no setup of its own.
 */
#pragma once
// What the bridge's tests share: the font bundle the kernel lays out with,
// fresh documents, and the names of a folder's files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "tavrinel-write/bridge/doc.h"
#include "testing/temp_dir.h"

namespace kernel_test {

namespace kernel = tavrinel_write::kernel;

// The static initialiser runs once per process, and the final 0 keeps a QUOBRIX_FONTS_DIR that is
// already set.
inline bool fonts_ready() {
    static const bool ready = [] {
        ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
        return std::filesystem::exists(std::filesystem::path(TAVRINEL_FONTS_BUILD_DIR) / "Carlito-Regular.ttf");
    }();
    return ready;
}

inline kernel::KernelDoc blank_doc() {
    EXPECT_TRUE(fonts_ready()) << "tools/setup assembles build/fonts";
    auto made = kernel::KernelDoc::new_locale("ru-RU");
    if (!made) {
        ADD_FAILURE() << made.error().text;
        // There is no document to return here, so the process stops after the failure is recorded.
        std::abort();
    }
    return std::move(*made);
}

// A document holding these paragraphs, typed.
inline kernel::KernelDoc typed(std::initializer_list<std::string> paragraphs) {
    kernel::KernelDoc doc = blank_doc();
    bool first = true;
    for (const std::string& text : paragraphs) {
        // Pressed only between paragraphs: three texts take two presses.
        if (!first) EXPECT_TRUE(doc.key(3, 0));
        first = false;
        EXPECT_TRUE(doc.insert_text(text));
    }
    return doc;
}

// Looks at the top level only; the set makes the result independent of directory order.
inline std::set<std::string> listing(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

inline std::filesystem::path fixture(const std::string& name) {
    return std::filesystem::path(TAVRINEL_WRITE_TESTS_DIR) / "data" / "kernel" / name;
}

}  // namespace kernel_test
