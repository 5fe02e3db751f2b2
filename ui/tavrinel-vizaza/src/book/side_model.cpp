/*
 * Carries the protection of sheets, the workbook, ranges and cells from `Book` to the kernel
 * table. Texts are first turned into C strings, and one that can't be turned ends the call with
 * its error before the kernel is reached. The kernel's status then becomes a `Result`.
 */
#include "tavrinel-vizaza/src/book/core.h"
#include "tavrinel-vizaza/src/book/kernel.h"

namespace tavrinel_vizaza::book {

namespace {

// The kernel call is this function's argument and so has finished before the body runs; the error
// read here follows it directly, with no other kernel call between.
Result<> status(int code) {
    if (code != 0) return std::unexpected(last_error());
    return {};
}

}  // namespace

Result<> Book::protect_sheet(std::uint32_t sheet, std::string_view password, std::uint32_t permissions) {
    // Comes before the password is converted, so it has run even when the call then fails.
    invalidate();
    // A view need not end in a zero, which the kernel's string needs. The copy in `p` must live
    // until the kernel call returns.
    auto p = c_string(password);
    if (!p) return std::unexpected(p.error());
    return status(kernel().protect_sheet(handle_, sheet, 1, p->c_str(), permissions));
}

Result<> Book::unprotect_sheet(std::uint32_t sheet, std::string_view password) {
    invalidate();
    auto p = c_string(password);
    if (!p) return std::unexpected(p.error());
    // The same entry as for protecting, with 0 for off; the permissions then are 0.
    return status(kernel().protect_sheet(handle_, sheet, 0, p->c_str(), 0));
}

Result<> Book::protect_workbook(bool on, std::string_view password) {
    invalidate();
    auto p = c_string(password);
    if (!p) return std::unexpected(p.error());
    return status(kernel().protect_workbook(handle_, on ? 1 : 0, p->c_str()));
}

std::vector<ProtectedRange> Book::protected_ranges(std::uint32_t sheet) const {
    std::vector<ProtectedRange> out;
    const std::uint32_t count = kernel().protected_range_count(handle_, sheet);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t has_password = 0, unlocked = 0;
        auto name = read_string([&](char* b, std::uint64_t c, std::uint64_t* l) {
            return kernel().protected_range(handle_, sheet, i, 0, b, c, l, &has_password, &unlocked);
        });
        // The second read has flags of its own, so those kept in the result come from the name's
        // read alone.
        std::uint8_t ignored_password = 0, ignored_unlocked = 0;
        auto range = read_string([&](char* b, std::uint64_t c, std::uint64_t* l) {
            return kernel().protected_range(handle_, sheet, i, 1, b, c, l, &ignored_password, &ignored_unlocked);
        });
        // Both texts or none.
        if (!name || !range) continue;
        out.push_back({std::move(*name), std::move(*range), has_password != 0, unlocked != 0});
    }
    return out;
}

Result<> Book::add_protected_range(std::uint32_t sheet, std::string_view name, std::string_view range,
                                   std::string_view password) {
    invalidate();
    auto n = c_string(name);
    if (!n) return std::unexpected(n.error());
    auto r = c_string(range);
    if (!r) return std::unexpected(r.error());
    auto p = c_string(password);
    if (!p) return std::unexpected(p.error());
    return status(kernel().add_protected_range(handle_, sheet, n->c_str(), r->c_str(), p->c_str()));
}

Result<> Book::unlock_protected_range(std::uint32_t sheet, std::uint32_t row, std::uint32_t col,
                                      std::string_view password) {
    auto p = c_string(password);
    if (!p) return std::unexpected(p.error());
    // The range to unlock is named by a cell, not by its place in the list.
    return status(kernel().unlock_protected_range(handle_, sheet, row, col, p->c_str()));
}

Result<> Book::set_cell_protection(std::uint32_t sheet, std::uint32_t row1, std::uint32_t col1, std::uint32_t row2,
                                   std::uint32_t col2, bool locked, bool hidden) {
    invalidate();
    // The corners go through as given; they are not sorted here.
    return status(kernel().set_cell_protection(handle_, sheet, row1, col1, row2, col2, locked, hidden));
}

}  // namespace tavrinel_vizaza::book
