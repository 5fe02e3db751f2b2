#pragma once
// A workbook handle's whole content copied out for long work on another
// thread and put back whole: the copy shares only the handle's saved-file
// cell, so a save recorded meanwhile stays visible to both.

#include <memory>
#include <optional>

#include "tavrinel-ffi/sheet/handle.h"

namespace tavrinel_ffi::cancellation {

class DetachedBook {
  public:
    // None for a handle that is not live (NULL, freed, made up) or that
    // another thread is inside.
    static std::optional<DetachedBook> copy_from(const TavrinelBook* book);

    // The handle's content moved out whole, with no copy, for a handle about
    // to be freed (a worker's own); none as for copy_from.
    static std::optional<DetachedBook> take_from(TavrinelBook* book);

    // The copy's content becomes the handle's; the handle keeps its own
    // saved-file cell and its address. 0, or -3 / -5 with the message
    // recorded (the copy is consumed either way). With `replaced`, the
    // handle's content before is moved there, for the caller to free where
    // it likes, rather than freed here.
    int apply_to(TavrinelBook* book, std::optional<DetachedBook>* replaced = nullptr) &&;

    sheet::BookParts& content() { return *parts_; }
    const sheet::BookParts& content() const { return *parts_; }

  private:
    explicit DetachedBook(std::unique_ptr<sheet::BookParts> parts) : parts_(std::move(parts)) {}
    std::unique_ptr<sheet::BookParts> parts_;
};

}  // namespace tavrinel_ffi::cancellation
