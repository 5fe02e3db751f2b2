// Results printed as text, so a failing row shows what came back.
#pragma once

#include <sstream>
#include <string>

#include "tavrinel-image/image.h"

namespace image_test {

// The error branch uses the same stream operator as the ImageError overload below, so a test can
// compare a result with the error it expects as two strings.
template <typename T>
std::string outcome(const tavrinel_image::Result<T>& r) {
    std::ostringstream s;
    if (r) {
        // Constexpr branches keep the width and height accesses from being compiled for a T that
        // lacks them; such a T prints as "ok".
        if constexpr (std::is_same_v<T, tavrinel_image::Image>)
            s << "image " << r->width << "x" << r->height;
        else if constexpr (std::is_same_v<T, tavrinel_image::Info>)
            s << "info " << r->width << "x" << r->height << " o" << int(r->orientation);
        else
            s << "ok";
    } else {
        s << r.error();
    }
    return s.str();
}

inline std::string outcome(const tavrinel_image::ImageError& e) {
    std::ostringstream s;
    s << e;
    return s.str();
}

}  // namespace image_test
