// Cached values of linked workbooks; eval/external_ref.cpp reads them.
#include "tavrinel-calc/book/book.h"

namespace tavrinel_calc::book {

void Workbook::set_external_books(std::vector<ExternalBook> books) {
    // Byte-exact names and exact value equality: a changed letter case or one
    // changed cached value recalculates everything.
    if (books == externals) return;
    externals = std::move(books);
    mark_all_dirty();
}

}  // namespace tavrinel_calc::book
