// Saving a workbook in one of the four package flavours, as its own file
// or as a recovery copy, and what the handle tells of its source package.
#include "tavrinel-ffi/sheet/save.h"

#include "tavrinel-calc-xlsx/write/write.h"
#include "tavrinel-ffi/files/saved_file.h"
#include "tavrinel-ffi/sheet/filter.h"
#include "tavrinel-ffi/sheet/frame.h"

namespace tavrinel_ffi::sheet {

namespace {

namespace xlsx = tavrinel_calc_xlsx;
using xlsx::compat::Flavor;

bool has_macros(Flavor f) {
    return f == Flavor::MacroWorkbook || f == Flavor::MacroTemplate;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> package_bytes(const TavrinelBook& b, Flavor flavor,
                                                                    bool leave_out_macros) {
    xlsx::write::XlsxExtras extras;
    extras.number_formats = b.cell_formats.to_map();
    extras.cell_styles = b.cell_styles.to_map();
    extras.layouts = b.layouts;
    // The spreadsheet hides filtered rows itself; whatever it did, the file
    // carries them hidden under the filter that hides them.
    for (std::uint32_t s = 0; s < extras.layouts.size(); ++s)
        extras.layouts[s].hidden_rows.merge(filtered_out_rows(b, s));
    extras.pivot_caches = b.pivot_caches;
    for (const auto& [kind, bytes] : b.property_parts)
        extras.doc_props.emplace_back(kind, std::string(bytes.begin(), bytes.end()));
    extras.default_font = b.default_font;
    if (b.theme_part) extras.theme = *b.theme_part;
    extras.xml_maps = b.drawing;
    extras.passthrough = b.passthrough ? *b.passthrough : xlsx::compat::Passthrough{};
    // A flavour without macros never carries a project, asked or not; the
    // handle keeps its own for a later save.
    if (leave_out_macros || !has_macros(flavor)) {
        extras.passthrough->vba_project.reset();
        extras.passthrough->modules.clear();
    }
    extras.passthrough->flavor = flavor;
    extras.flavor = flavor;
    return xlsx::write::write_xlsx_checked(b.workbook, extras);
}

int save_xlsx(const TavrinelBook* book, const char* path, bool recovery, std::optional<std::uint32_t> flavor,
              MacroChoice macros) {
    return render::guarded([&] {
        handles::Entered<TavrinelBook> in(book);
        if (const int rc = entry_failure(in); rc != render::OK) return rc;
        auto where = path_arg(path);
        if (!where) return render::BAD_ARGUMENT;
        call_hook();
        const TavrinelBook& b = *in;
        const Flavor own = b.passthrough ? b.passthrough->flavor : Flavor::Workbook;
        Flavor written = Flavor::Workbook;
        if (recovery && macros == MacroChoice::Unspecified)
            written = own;
        else if (macros != MacroChoice::Unspecified && flavor)
            written = static_cast<Flavor>(*flavor);
        const auto bytes = package_bytes(b, written, macros == MacroChoice::LeaveOut);
        // A package that would not read back is never written.
        if (!bytes) {
            render::fail(bytes.error());
            return render::PANIC;
        }
        const saved_file::Path target{std::string(*where)};
        if (recovery) return saved_file::status(*where, saved_file::SavedFile::write_copy(target, *bytes));
        return saved_file::status(*where, b.saved_version.write_inner(target, *bytes, true));
    });
}

}  // namespace tavrinel_ffi::sheet

using namespace tavrinel_ffi;
using namespace tavrinel_ffi::sheet;

extern "C" int tavrinel_book_save_as(TavrinelBook* book, const char* path, uint32_t flags) noexcept {
    // A held book is written as it stands: the workbook part asks for a full
    // recalculation on load, as every save does.
    const HeldScope held;
    if ((flags & ~NO_MACROS_BIT_VALUE) > 3) {
        render::fail("вид книги " + std::to_string(flags) + " / bad flavour");
        return render::BAD_ARGUMENT;
    }
    return save_xlsx(book, path, false, flags & 0xFFu,
                     (flags & NO_MACROS_BIT_VALUE) != 0 ? MacroChoice::LeaveOut : MacroChoice::Keep);
}

extern "C" int tavrinel_book_save_xlsx(TavrinelBook* book, const char* path) noexcept {
    const HeldScope held;
    return save_xlsx(book, path, false, std::nullopt, MacroChoice::Unspecified);
}

extern "C" int tavrinel_book_save_recovery_xlsx(const TavrinelBook* book, const char* path) noexcept {
    const HeldScope held;
    return save_xlsx(book, path, true, std::nullopt, MacroChoice::Unspecified);
}

extern "C" uint32_t tavrinel_book_flavor(const TavrinelBook* book) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return book_value<uint32_t>(book, 0, [](const TavrinelBook& b) {
        return b.passthrough ? static_cast<uint32_t>(b.passthrough->flavor) : 0u;
    });
}

extern "C" uint64_t tavrinel_book_macro_count(const TavrinelBook* book) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return book_value<uint64_t>(book, 0, [](const TavrinelBook& b) -> uint64_t {
        if (!b.passthrough || !b.passthrough->vba_project) return 0;
        // A project whose module list did not read is still a project.
        return std::max<uint64_t>(1, b.passthrough->modules.size());
    });
}

extern "C" uint32_t tavrinel_book_notice_count(const TavrinelBook* book) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return book_value<uint32_t>(
        book, 0, [](const TavrinelBook& b) { return b.notices ? static_cast<uint32_t>(b.notices->size()) : 0u; });
}

extern "C" int tavrinel_book_notice(const TavrinelBook* book, uint32_t index, int32_t* kind, char* dst,
                                    uint64_t capacity, uint64_t* length) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return book_call(book, [&](const TavrinelBook& b) {
        const std::size_t count = b.notices ? b.notices->size() : 0;
        if (index >= count) {
            render::fail("нет записи " + std::to_string(index) + " / notice out of range");
            return render::BAD_ARGUMENT;
        }
        const auto& notice = (*b.notices)[index];
        if (kind) *kind = notice_kind(notice);
        std::string text(notice.code);
        text += '\t';
        text += notice.text;
        return write_text(text, dst, capacity, length);
    });
}
