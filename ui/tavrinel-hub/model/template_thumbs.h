#pragma once
// The built-in templates' pictures, kept in the program as PNG files and
// decoded at most once a thread: present and absent answers alike are kept.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-raster/pixmap.h"

namespace tavrinel_hub::template_thumbs {

using Thumb = std::shared_ptr<const tavrinel_raster::pixmap::Pixmap>;

// Every shipped picture is this size.
inline constexpr std::uint32_t WIDTH = 360, HEIGHT = 180;

struct Row {
    std::string_view app;   // the application's identifier, "write" or "vizaza"
    std::string_view name;  // the built-in template's key
    std::span<const std::uint8_t> png;
};

// The program's 60 rows, in the order of "thumbs/rows.txt".
std::span<const Row> rows();

// A cache over a table of rows; the program's is one per thread.
class Cache {
  public:
    explicit Cache(std::span<const Row> rows) : rows_(rows) {}
    // The picture of the application kind's template, or none when the pair
    // has no row or its bytes do not decode to a picture of their size.
    Thumb get(std::uint8_t kind, std::string_view name);
    // How many times the table was searched: once per pair asked.
    std::size_t searches() const { return searches_; }

  private:
    std::span<const Row> rows_;
    std::map<std::pair<std::uint8_t, std::string_view>, Thumb, std::less<>> kept_;
    std::size_t searches_ = 0;
};

// This thread's cache over the program's rows. `name` must outlive the
// thread: the built-in templates' static keys do.
Thumb get(std::uint8_t kind, std::string_view name);
// This thread's count of searches, for tests and benches.
std::size_t searches();

}  // namespace tavrinel_hub::template_thumbs
