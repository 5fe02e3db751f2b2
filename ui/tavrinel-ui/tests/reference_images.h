// Comparing drawn frames with the committed reference images, pixel for pixel.
#pragma once

#include <string>

#include "tavrinel-raster/pixmap.h"

namespace ui_test {

inline bool write_references = false;

// Writes the reference in write mode; otherwise compares and, on a
// mismatch, leaves the actual image and a difference image in the build folder.
void check_reference(const tavrinel_raster::pixmap::Pixmap& actual, const std::string& name);

// The same for a text snapshot beside the image ("name.txt"), line by line.
void check_text_reference(const std::string& actual, const std::string& name);

}  // namespace ui_test
