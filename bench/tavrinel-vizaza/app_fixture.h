// A spreadsheet window's state for a bench, or the bench ends with the reason.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "tavrinel-vizaza/app/app.h"

namespace bench {

inline tavrinel_vizaza::app::App make_app() {
    auto a = tavrinel_vizaza::app::App::make();
    if (!a) {
        std::fprintf(stderr, "%s\n", a.error().c_str());
        std::exit(1);
    }
    return std::move(*a);
}

}  // namespace bench
