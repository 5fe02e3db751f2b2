#pragma once
// The writer's whole window drawn headless at 1920 x 1080 with one document
// open and settled, for the benches that time what a frame presents.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>

#include "tavrinel-write/main/headless.h"

namespace bench_write {

inline std::unique_ptr<tavrinel_write::headless::Headless> headless_with(const std::filesystem::path& docx,
                                                                         float scale) {
    auto made = tavrinel_write::headless::Headless::create(1920, 1080, scale);
    if (!made) {
        std::printf("no driver: %s\n", made.error().c_str());
        std::exit(1);
    }
    auto opened = tavrinel_write::kernel::KernelDoc::open(docx);
    if (!opened) {
        std::printf("no document: %s\n", opened.error().text.c_str());
        std::exit(1);
    }
    (*made)->app().add_doc("long.docx", docx, std::move(*opened));
    (*made)->settle();
    return std::move(*made);
}

}  // namespace bench_write
