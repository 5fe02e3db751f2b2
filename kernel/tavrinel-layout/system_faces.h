#pragma once
// The installed fonts a document names by family, for the families neither
// the bundle has nor a stand-in replaces: the folders indexed once by their
// faces' names (or that index as the user's cache kept it, while no folder
// changed), and each face read whole the first time a run asks for it.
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
#include "tavrinel-layout/system_index.h"

namespace tavrinel_layout::font {

class SystemFaces {
  public:
    // A document names a few families; past this many installed faces read,
    // runs take their stand-ins instead.
    static constexpr std::size_t MAX_LOADED = 256;
    // As the interface's own search: a bigger file is no text face.
    static constexpr std::uint64_t MAX_FILE_BYTES = std::uint64_t{64} << 20;
    // The folders' files past this many are not indexed.
    static constexpr std::size_t MAX_FILES = SystemIndex::MAX_FILES;

    // With `kept`, the index is read from there and kept there.
    explicit SystemFaces(std::vector<std::filesystem::path> dirs,
                         std::optional<std::filesystem::path> kept = std::nullopt);

    // The best face of the family (ASCII case folded) for the style; nothing
    // when no installed face has that family or it does not read.
    std::optional<std::uint32_t> find(std::string_view family, bool bold, bool italic);
    // Nothing for an index `find` did not give.
    const FontFace* face(std::uint32_t index) const;
    // The index (made now if no `find` made it) was the kept one: no folder was read.
    bool index_was_kept();

  private:
    void index();
    std::optional<std::uint32_t> load(const SystemEntry& entry);

    std::vector<std::filesystem::path> dirs_;
    std::optional<std::filesystem::path> kept_;
    std::once_flag indexed_;
    SystemIndex index_;
    bool was_kept_ = false;
    std::mutex mutex_;
    std::map<std::tuple<std::string, bool, bool>, std::optional<std::uint32_t>> answers_;
    std::map<std::pair<std::size_t, std::uint32_t>, std::optional<std::uint32_t>> loaded_at_;
    std::array<std::unique_ptr<const FontFace>, MAX_LOADED> loaded_;
    std::atomic<std::size_t> count_{0};
};

}  // namespace tavrinel_layout::font
