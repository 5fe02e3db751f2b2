#pragma once
// The provisioned font bundle (tools/fonts writes it to build/fonts) and the
// layout store over it, for the test executables that define
// TAVRINEL_FONTS_BUILD_DIR; a test that needs it skips, or fails under CI,
// without it.
#include <filesystem>
#include <vector>

#include "tavrinel-fontpack/fontpack.h"
#include "tavrinel-layout/font.h"
#include "testing/reference.h"

namespace layout_test {

inline bool have_bundle() {
    return std::filesystem::exists(std::filesystem::path(TAVRINEL_FONTS_BUILD_DIR) / "Carlito-Regular.ttf");
}

inline tavrinel_fontpack::Bundle& bundle() {
    // Kept to the end: the store's faces view its bytes.
    static auto* b = new tavrinel_fontpack::Bundle(
        tavrinel_fontpack::manifest(), [] { return std::vector<std::filesystem::path>{TAVRINEL_FONTS_BUILD_DIR}; });
    return *b;
}

// The bundle's store, built once for the whole test run.
inline const tavrinel_layout::font::FontStore& store() {
    static auto* s = [] {
        auto built = tavrinel_layout::font::FontStore::from_bundle([](std::string_view n) { return bundle().get(n); });
        return built ? new tavrinel_layout::font::FontStore(std::move(*built)) : new tavrinel_layout::font::FontStore;
    }();
    return *s;
}

}  // namespace layout_test

#define REQUIRE_BUNDLE() TAVRINEL_REQUIRE_REFERENCE(layout_test::have_bundle(), "the font bundle (tools/fonts)")
