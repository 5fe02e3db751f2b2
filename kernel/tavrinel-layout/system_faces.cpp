#include "tavrinel-layout/system_faces.h"

#include <set>

#include "tavrinel-base/ascii.h"
#include "tavrinel-font/names.h"
#include "tavrinel-fontpack/system_files.h"

namespace tavrinel_layout::font {

namespace ascii = tavrinel_base::ascii;

SystemFaces::SystemFaces(std::vector<std::filesystem::path> dirs) : dirs_(std::move(dirs)) {}

void SystemFaces::index() {
    std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
    for (const auto& dir : dirs_) tavrinel_fontpack::collect_font_files(dir, 0, files_, seen);
    if (files_.size() > MAX_FILES) files_.resize(MAX_FILES);
    for (std::size_t f = 0; f < files_.size(); ++f) {
        const auto read = [&](std::uint64_t offset, std::uint32_t size) {
            return tavrinel_fontpack::read_font_bytes(files_[f], offset, size);
        };
        for (tavrinel_font::names::FaceName& n : tavrinel_font::names::faces(read))
            entries_.push_back({ascii::to_lower(n.family), f, n.index, n.bold, n.italic});
    }
}

std::optional<std::uint32_t> SystemFaces::load(const Entry& entry) {
    const auto key = std::pair(entry.file, entry.index);
    if (auto known = loaded_at_.find(key); known != loaded_at_.end()) return known->second;
    std::optional<std::uint32_t> got;
    const std::size_t n = count_.load(std::memory_order_relaxed);
    if (n < MAX_LOADED)
        if (auto bytes = tavrinel_fontpack::read_font_file(files_[entry.file], MAX_FILE_BYTES)) {
            auto shared = tavrinel_font::SharedBytes::adopt(std::move(*bytes));
            if (auto parsed = tavrinel_font::Face::parse(shared, entry.index)) {
                loaded_[n] = std::make_unique<const FontFace>(FontFace::from_parsed(std::move(*parsed), shared));
                // Published after the face is whole: readers never lock.
                count_.store(n + 1, std::memory_order_release);
                got = static_cast<std::uint32_t>(n);
            }
        }
    loaded_at_.emplace(key, got);
    return got;
}

std::optional<std::uint32_t> SystemFaces::find(std::string_view family, bool bold, bool italic) {
    std::call_once(indexed_, [this] { index(); });
    std::lock_guard lock(mutex_);
    auto key = std::tuple(ascii::to_lower(family), bold, italic);
    if (auto known = answers_.find(key); known != answers_.end()) return known->second;
    const Entry* best = nullptr;
    int best_score = 4;
    for (const Entry& e : entries_) {
        if (e.family != std::get<0>(key)) continue;
        const int score = (e.bold != bold ? 2 : 0) + (e.italic != italic ? 1 : 0);
        if (score < best_score) best_score = score, best = &e;
    }
    std::optional<std::uint32_t> got = best ? load(*best) : std::nullopt;
    answers_.emplace(std::move(key), got);
    return got;
}

const FontFace* SystemFaces::face(std::uint32_t index) const {
    return index < count_.load(std::memory_order_acquire) ? loaded_[index].get() : nullptr;
}

}  // namespace tavrinel_layout::font
