#pragma once
// The verified font bundle: the fixed fonts every program relies on, read
// from the folders beside the programs and used only when their size and
// SHA-256 digest match the manifest. A verified font is read once per process
// and its bytes stay valid until the process ends.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-fontpack/manifest.h"

namespace tavrinel_fontpack {

// The environment variable that names a bundle folder to search first.
inline constexpr std::string_view FONTS_DIR_VARIABLE = "QUOBRIX_FONTS_DIR";

// The folders searched, in order.
std::vector<std::filesystem::path> search_dirs();

// The font's bytes, or an error text (English only).
std::expected<std::span<const std::uint8_t>, std::string> get(std::string_view name);

// A bundle over any manifest and folder list, with its own cache; get() uses
// one process-wide bundle over the built-in manifest and search_dirs().
class Bundle {
  public:
    using Folders = std::function<std::vector<std::filesystem::path>()>;
    Bundle(std::span<const Row> rows, Folders folders);
    ~Bundle();

    std::expected<std::span<const std::uint8_t>, std::string> get(std::string_view name);

    // Files read and hashed so far (each verified font once).
    std::size_t files_hashed() const;

  private:
    class Storage;

    std::span<const Row> rows_;
    Folders folders_;
    mutable std::mutex lock_;
    std::map<std::string, std::unique_ptr<Storage>, std::less<>> cache_;
    std::size_t hashed_ = 0;
};

}  // namespace tavrinel_fontpack
