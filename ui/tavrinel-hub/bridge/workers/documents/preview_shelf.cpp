/*
 * Serves previews for many cards from a list bounded in bytes, with at most one worker job out. A
 * request not answered from the list sends a job when none is pending and returns the placeholder;
 * polling matches the reply to that job by its number and stores a card picture or a message. Both
 * calls have to keep coming, since one starts jobs and the other ends them. Failures are stored
 * under the same key as pictures, so they are not asked again while held.
 */
#include "tavrinel-hub/bridge/workers/documents/preview_shelf.h"

#include <algorithm>

#include "tavrinel-hub/bridge/workers/documents/preview_worker.h"
#include "tavrinel-hub/bridge/workers/documents/recents_worker.h"

namespace tavrinel_hub::preview {

namespace fs = std::filesystem;
using tavrinel_raster::pixmap::Pixmap;

namespace {

// The numbers are compared first because the path comparison builds two key strings.
bool same(const Key& a, const Key& b) {
    return a.kind == b.kind && a.first == b.first && a.second == b.second && recents_worker::same_path(a.path, b.path);
}

}  // namespace

Pixmap card_picture(const Pixmap& page) {
    auto out = *Pixmap::create(CARD_PICTURE_WIDTH, CARD_PICTURE_HEIGHT);
    auto target = out.as_mut();
    target.fill({255, 255, 255, 255});
    if (page.width() == 0 || page.height() == 0) return out;
    // Only the width sets the scale. A page of 180 by 240 gets k = 2 and becomes 360 by 480, of
    // which the upper 180 rows stay; a page that ends sooner leaves white below.
    const float k = static_cast<float>(CARD_PICTURE_WIDTH) / static_cast<float>(page.width());
    target.draw_pixmap(0, 0, page, true, 255, tavrinel_raster::geom::Transform::scale_by(k, k));
    return out;
}

Shelf::Shelf(std::optional<content_worker::WorkerCommand> command) : command_(std::move(command)) {}

Shelf::~Shelf() {
    if (pending_) pending_->cancel.cancel();
}

void Shelf::set_waker(Waker waker) {
    // Kept for a worker started later, and also passed on to one already running.
    waker_ = waker;
    if (supervisor_) supervisor_->set_waker(std::move(waker));
}

const Preview& Shelf::keep(const Key& key, Preview preview) {
    // The old answer for the key goes first, so it takes no room from others when space is
    // counted. A preview heavier than the limit empties the list and is still stored.
    std::erase_if(held_, [&](const Held& h) { return same(h.key, key); });
    const std::size_t adding = weight(preview);
    std::size_t size = 0;
    for (const auto& h : held_) size += weight(h.preview);
    // The longest unasked go first.
    while (!held_.empty() && size + adding > SHELF_MAX_BYTES) {
        const auto oldest =
            std::min_element(held_.begin(), held_.end(), [](const Held& a, const Held& b) { return a.used < b.used; });
        size -= weight(oldest->preview);
        held_.erase(oldest);
    }
    held_.push_back(Held{key, std::move(preview), ++clock_});
    bytes_ = size + adding;
    return held_.back().preview;
}

const Preview& Shelf::get(const fs::path& path, std::uint8_t kind, std::uint64_t first, std::uint64_t second) {
    const Key key{path, kind, first, second};
    for (auto& h : held_)
        if (same(h.key, key)) {
            h.used = ++clock_;
            return h.preview;
        }
    // Stands after the search, so cards already answered keep their pictures while a job is out.
    if (pending_) return placeholder_;
    if (kind > 1) return keep(key, Message{TEXT_LATER});
    // The start is tried once; if it fails, later keys get the no-worker message without another
    // try.
    if (!supervisor_ && !started_) {
        started_ = true;
        supervisor_ = start_worker(command_, waker_);
    }
    if (!supervisor_) return keep(key, Message{TEXT_NO_WORKER});
    const std::uint64_t seq = next_seq_;
    // Wraps to 1, so 0 is never used as a job number.
    next_seq_ = next_seq_ == UINT64_MAX ? 1 : next_seq_ + 1;
    auto cancel = tavrinel_base::CancelToken::make();
    auto sent = supervisor_->jobs().try_send(content_worker::Job{std::nullopt, path, seq, cancel, kind});
    if (sent.status == tavrinel_base::SendStatus::Sent) {
        pending_ = Pending{key, cancel, seq};
        return placeholder_;
    }
    // A full queue frees itself with the job before; another frame asks again.
    if (sent.status == tavrinel_base::SendStatus::Full) return placeholder_;
    return keep(key, Message{TEXT_FAILED});
}

bool Shelf::poll() {
    if (!supervisor_) return false;
    bool changed = false;
    for (;;) {
        auto got = supervisor_->replies().try_receive();
        if (!got.value) break;
        // A reply that belongs to no pending job is dropped and does not count as a change.
        if (!pending_ || got.value->id != pending_->seq) continue;
        // The key is moved out first, because the reset destroys the pending job.
        const Key key = std::move(pending_->key);
        pending_.reset();
        changed = true;
        auto& reply = *got.value;
        std::uint8_t status = reply.status;
        if (status == 0) {
            if (auto decoded = preview_worker::decode_preview(reply.preview)) {
                // Cut before storing, so the byte limit counts the card picture and not the whole
                // page.
                if (auto* page = std::get_if<Page>(&*decoded)) page->pixmap = card_picture(page->pixmap);
                keep(key, std::move(*decoded));
                continue;
            }
            // A reply that says success but does not decode is shown like status 7.
            status = 7;
        }
        std::string message = status_message(status);
        if (status == 8 && !reply.cause.empty()) message += ": " + reply.cause;
        keep(key, Message{std::move(message)});
    }
    return changed;
}

}  // namespace tavrinel_hub::preview
