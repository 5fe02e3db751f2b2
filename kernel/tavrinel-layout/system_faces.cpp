/*
 * Turns a family and style into the number of a loaded face, and that number back into the face.
 * `find` has the index made on first use, picks the closest entry and lets `load` read and parse
 * it. `mutex_` guards both answer maps and the filling of new slots, so `load` must run with it
 * held, while `face` takes no lock and relies on `count_` alone.
 */
#include "tavrinel-layout/system_faces.h"

#include "tavrinel-base/ascii.h"
#include "tavrinel-fontpack/system_files.h"

namespace tavrinel_layout::font {

namespace ascii = tavrinel_base::ascii;

SystemFaces::SystemFaces(std::vector<std::filesystem::path> dirs, std::optional<std::filesystem::path> kept)
    : dirs_(std::move(dirs)), kept_(std::move(kept)) {}

void SystemFaces::index() {
    index_ = kept_ ? SystemIndex::kept_or_built(dirs_, *kept_, &was_kept_) : SystemIndex::build(dirs_);
}

bool SystemFaces::index_was_kept() {
    std::call_once(indexed_, [this] { index(); });
    return was_kept_;
}

std::optional<std::uint32_t> SystemFaces::load(const SystemEntry& entry) {
    const auto key = std::pair(entry.file, entry.index);
    // Two requests can settle on one entry, say regular and bold of a family with a single face,
    // and then share its slot. A failed load is remembered as well and not tried again.
    if (auto known = loaded_at_.find(key); known != loaded_at_.end()) return known->second;
    std::optional<std::uint32_t> got;
    const std::size_t n = count_.load(std::memory_order_relaxed);
    if (n < MAX_LOADED)
        if (auto bytes = tavrinel_fontpack::read_font_file(index_.files[entry.file], MAX_FILE_BYTES)) {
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
    const SystemEntry* best = nullptr;
    int best_score = 4;
    for (const SystemEntry& e : index_.entries) {
        if (e.family != std::get<0>(key)) continue;
        // A wrong weight costs 2 and a wrong slant 1, so for bold italic a bold upright face (1)
        // beats a regular italic one (2). The worst score, 3, is still under the starting 4, and
        // on a tie the earlier entry stays.
        const int score = (e.bold != bold ? 2 : 0) + (e.italic != italic ? 1 : 0);
        if (score < best_score) best_score = score, best = &e;
    }
    std::optional<std::uint32_t> got = best ? load(*best) : std::nullopt;
    answers_.emplace(std::move(key), got);
    return got;
}

const FontFace* SystemFaces::face(std::uint32_t index) const {
    // The acquire pairs with the release in `load`: a number below the count has its slot fully
    // written.
    return index < count_.load(std::memory_order_acquire) ? loaded_[index].get() : nullptr;
}

}  // namespace tavrinel_layout::font
