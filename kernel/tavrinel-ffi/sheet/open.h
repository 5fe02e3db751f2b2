#pragma once
// Opening a workbook file through the parse worker.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>

#include "tavrinel-ffi/sandbox/decoders.h"
#include "tavrinel-ffi/sandbox/protocol.h"

namespace tavrinel_ffi::sheet {

inline constexpr char REJECTED_TEXT[] = "снимок книги не принят / workbook snapshot rejected: ";
inline constexpr char NOT_A_BOOK_TEXT[] = "ответ разборщика: не книга / not a workbook";
// Every sheet costs a side model, a tab and a pass of each whole-book
// operation; a file with more is a file made to exhaust them.
inline constexpr std::size_t MAX_BOOK_SHEETS = 16'384;
inline constexpr char TOO_MANY_SHEETS_TEXT[] = "в книге больше 16384 листов / more than 16384 sheets";

// A workbook from the worker, checked whole before anything uses it.
std::expected<sandbox::DecodedBook, sandbox::DecodeFailure> accept_worker_book(sandbox::DecodedBook book);

// The package decoded in the worker, or in this process when there is none,
// then every formula computed here, past the worker's limits, however long
// that takes; `stored`: none computed, each showing the value the file stores.
std::expected<sandbox::DecodedBook, sandbox::DecodeFailure> decode(std::span<const std::uint8_t> bytes,
                                                                   bool stored = false);

// Test hook: a reply to stand for the worker's, as a worker that cannot be
// trusted might send it; nothing lets the real request go.
using ReplyHook = std::function<std::optional<sandbox::Reply>(std::span<const std::uint8_t> bytes)>;
namespace testing {
void set_reply_hook(ReplyHook hook);
}

}  // namespace tavrinel_ffi::sheet
