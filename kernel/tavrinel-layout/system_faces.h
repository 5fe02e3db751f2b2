#pragma once
// The installed fonts a document names by family, for the families neither
// the bundle has nor a stand-in replaces: the folders indexed once by their
// faces' names, and each face read whole the first time a run asks for it.
// Shared by every thread of the process: look-ups lock, faces once found
// stay where they are for the life of the store.
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "tavrinel-layout/font.h"

namespace tavrinel_layout::font {

class SystemFaces {
  public:
    // A document names a few families; past this many installed faces read,
    // runs take their stand-ins instead.
    static constexpr std::size_t MAX_LOADED = 256;
    // As the interface's own search: a bigger file is no text face.
    static constexpr std::uint64_t MAX_FILE_BYTES = std::uint64_t{64} << 20;
    // The folders' files past this many are not indexed.
    static constexpr std::size_t MAX_FILES = 16384;

    explicit SystemFaces(std::vector<std::filesystem::path> dirs);

    // The best face of the family (ASCII case folded) for the style; nothing
    // when no installed face has that family or it does not read.
    std::optional<std::uint32_t> find(std::string_view family, bool bold, bool italic);
    // Nothing for an index `find` did not give.
    const FontFace* face(std::uint32_t index) const;

  private:
    struct Entry {
        std::string family;  // lower case
        std::size_t file = 0;
        std::uint32_t index = 0;
        bool bold = false, italic = false;
    };

    void index();
    std::optional<std::uint32_t> load(const Entry& entry);

    std::vector<std::filesystem::path> dirs_, files_;
    std::once_flag indexed_;
    std::vector<Entry> entries_;
    std::mutex mutex_;
    std::map<std::tuple<std::string, bool, bool>, std::optional<std::uint32_t>> answers_;
    std::map<std::pair<std::size_t, std::uint32_t>, std::optional<std::uint32_t>> loaded_at_;
    std::array<std::unique_ptr<const FontFace>, MAX_LOADED> loaded_;
    std::atomic<std::size_t> count_{0};
};

}  // namespace tavrinel_layout::font
