/*
 * Moves a workbook's content between a live handle and a DetachedBook, by copy, by move out, or by
 * move back in. The casts to BookParts limit each move to the content, so the handle object itself
 * stays where it is. Both ways out give nothing when the handle cannot be entered, and both moves
 * mark the handle's book changed.
 */
#include "tavrinel-ffi/sheet/detached.h"

#include "tavrinel-ffi/sheet/frame.h"

namespace tavrinel_ffi::cancellation {

// Copies and moves take the content as it stands; held content stays held.
std::optional<DetachedBook> DetachedBook::copy_from(const TavrinelBook* book) {
    const sheet::HeldScope held;
    handles::Entered<TavrinelBook> in(book);
    if (in.entry() != handles::Entry::Entered) return std::nullopt;
    return DetachedBook(std::make_unique<sheet::BookParts>(sheet::copy_parts(*in)));
}

std::optional<DetachedBook> DetachedBook::take_from(TavrinelBook* book) {
    const sheet::HeldScope held;
    handles::Entered<TavrinelBook> in(book);
    if (in.entry() != handles::Entry::Entered) return std::nullopt;
    auto parts = std::make_unique<sheet::BookParts>(std::move(static_cast<sheet::BookParts&>(*in)));
    in->changed();
    return DetachedBook(std::move(parts));
}

int DetachedBook::apply_to(TavrinelBook* book, std::optional<DetachedBook>* replaced) && {
    auto parts = std::move(parts_);
    const sheet::HeldScope held;
    return render::guarded([&] {
        return sheet::on_book(book, [&](TavrinelBook& target) {
            // Must precede the assignment below, which replaces the target's content whole and
            // would put the copy's saved-file cell in place of the handle's own.
            parts->saved_version = target.saved_version;
            // A large workbook takes tens of milliseconds to free.
            if (replaced)
                replaced->emplace(DetachedBook(
                    std::make_unique<sheet::BookParts>(std::move(static_cast<sheet::BookParts&>(target)))));
            static_cast<sheet::BookParts&>(target) = std::move(*parts);
            target.changed();
            return render::OK;
        });
    });
}

}  // namespace tavrinel_ffi::cancellation
