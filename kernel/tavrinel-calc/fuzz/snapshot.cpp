// Workbook snapshots as a damaged or hostile parse worker could send them:
// decoding and acceptance give an error or a usable workbook, never a crash
// or an allocation out of proportion to the input; an accepted workbook
// recalculates, encodes to bytes that decode again, and survives the
// structural edits a user would make next.

#include <cstdint>
#include <span>

#include "tavrinel-calc/book/book.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tavrinel_calc::book::Workbook;
    auto wb = tavrinel_wire::decode<Workbook>(std::span(data, size));
    if (!wb || !wb->accept_snapshot()) return 0;
    // A tight budget: the fuzzer's memory limit must never be the first to stop a formula.
    wb->array_budget = 1 << 24;
    wb->recalc();
    auto again = tavrinel_wire::decode<Workbook>(tavrinel_wire::encode(*wb));
    if (!again || !again->accept_snapshot()) __builtin_trap();
    if (!wb->sheets.empty()) {
        (void)wb->insert_rows(0, 0, 1);
        (void)wb->delete_cols(0, 0, 1);
        if (wb->sheets.size() > 1) (void)wb->delete_sheet(0);
        wb->recalc();
    }
    return 0;
}
