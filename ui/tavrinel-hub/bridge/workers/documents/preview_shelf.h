#pragma once
// The first pages of many files at once, for a grid of cards: each frame
// asks for every card in view and gets at once its picture, its message or
// the placeholder; one job at a time runs in the preview worker, and a
// page arrives already cut to the card's picture.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "tavrinel-hub/bridge/workers/documents/preview_cache.h"

namespace tavrinel_hub::preview {

// A card's picture: the top of the first page across this many pixels,
// half as high, as the built-in templates' pictures are.
inline constexpr std::uint32_t CARD_PICTURE_WIDTH = 360;
inline constexpr std::uint32_t CARD_PICTURE_HEIGHT = 180;
// Pictures kept: every card of a full catalogue (256 files, 260 KB each),
// so cards in view never ask again for what was dropped to make room.
inline constexpr std::size_t SHELF_MAX_BYTES = 256 * CARD_PICTURE_WIDTH * CARD_PICTURE_HEIGHT * 4;

// The top of a page scaled to the card's width, on white.
tavrinel_raster::pixmap::Pixmap card_picture(const tavrinel_raster::pixmap::Pixmap& page);

class Shelf {
  public:
    explicit Shelf(std::optional<content_worker::WorkerCommand> command = std::nullopt);
    ~Shelf();
    Shelf(const Shelf&) = delete;
    Shelf& operator=(const Shelf&) = delete;

    // Valid until the next call on the shelf. A file not held is asked for
    // when no other job is out; meanwhile the placeholder.
    const Preview& get(const std::filesystem::path& path, std::uint8_t kind, std::uint64_t first, std::uint64_t second);
    // True when an answer came (the window repaints).
    bool poll();
    void set_waker(Waker waker);
    bool pending() const { return pending_.has_value(); }
    std::size_t bytes() const { return bytes_; }
    std::size_t size() const { return held_.size(); }

  private:
    struct Held {
        Key key;
        Preview preview;
        std::uint64_t used = 0;
    };
    struct Pending {
        Key key;
        tavrinel_base::CancelToken cancel;
        std::uint64_t seq = 0;
    };
    const Preview& keep(const Key& key, Preview preview);

    std::optional<content_worker::WorkerCommand> command_;
    std::optional<preview_worker::Supervisor> supervisor_;
    std::vector<Held> held_;
    std::optional<Pending> pending_;
    Preview placeholder_ = Message{TEXT_PREPARING};
    Waker waker_;
    std::uint64_t clock_ = 0;
    std::uint64_t next_seq_ = 1;
    std::size_t bytes_ = 0;
    bool started_ = false;
};

}  // namespace tavrinel_hub::preview
