/*
 * Fills a sheet with a small budget table and prepares a folder of sample documents on disk.
 * fill_demo writes the inputs first, then number formats, styles and widths, and stops at the
 * first error. The folder functions walk down from the user's temporary folder one level at a
 * time, opening each level relative to the descriptor of the one above and checking it before
 * going on. Errors are texts made for display, most of them naming the path concerned.
 */
#include "tavrinel-vizaza/main/demo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "tavrinel-core/temp_folder.h"
#include "tavrinel-file-platform/file.h"

namespace tavrinel_vizaza::demo {

namespace {

using tavrinel_file_platform::File;

// The size of TABLE. The formulas inside it, the format loops and styles() all name rows by
// number, so inserting a row means changing each of them.
constexpr std::uint32_t ROWS = 12, COLS = 8;

// Cells are typed input: the texts beginning "=" are formulas.
constexpr std::array<std::array<std::string_view, COLS>, ROWS> TABLE{{
    {"Статья", "I кв.", "II кв.", "III кв.", "IV кв.", "Год", "План", "Отклонение"},
    {"Выручка", "41200000", "45800000", "47300000", "52600000", "=СУММ(B2:E2)", "180000000", "=F2-G2"},
    {"Себестоимость", "24700000", "27100000", "27900000", "30500000", "=СУММ(B3:E3)", "108000000", "=F3-G3"},
    {"Валовая прибыль", "=B2-B3", "=C2-C3", "=D2-D3", "=E2-E3", "=СУММ(B4:E4)", "=G2-G3", "=F4-G4"},
    {"Зарплата", "6200000", "6400000", "6400000", "6900000", "=СУММ(B5:E5)", "26000000", "=F5-G5"},
    {"Аренда", "1150000", "1150000", "1150000", "1150000", "=СУММ(B6:E6)", "4600000", "=F6-G6"},
    {"Маркетинг", "1800000", "2400000", "2100000", "2900000", "=СУММ(B7:E7)", "9000000", "=F7-G7"},
    {"ИТ и связь", "640000", "660000", "690000", "720000", "=СУММ(B8:E8)", "2700000", "=F8-G8"},
    {"Прочие", "410000", "380000", "450000", "520000", "=СУММ(B9:E9)", "1800000", "=F9-G9"},
    {"Операционные расходы", "=СУММ(B5:B9)", "=СУММ(C5:C9)", "=СУММ(D5:D9)", "=СУММ(E5:E9)", "=СУММ(F5:F9)",
     "=СУММ(G5:G9)", "=F10-G10"},
    {"EBITDA", "=B4-B10", "=C4-C10", "=D4-D10", "=E4-E10", "=F4-F10", "=G4-G10", "=F11-G11"},
    {"Рентабельность", "=B11/B2", "=C11/C2", "=D11/D2", "=E11/E2", "=F11/F2", "=G11/G2", ""},
}};

constexpr std::uint8_t THIN = 1, DOUBLE = 6, CENTRE = 2;
// Places in CellStyle::borders, not border kinds; the kinds are THIN and DOUBLE.
constexpr std::size_t TOP = 2, BOTTOM = 3;
constexpr float FIRST_WIDTH = 150, OTHER_WIDTH = 96;

constexpr std::array<std::string_view, 2> SUBFOLDERS = {"Архив 2026", "Отчёты"};
constexpr std::array<std::string_view, 4> PLACEHOLDERS = {"Бюджет 2027.xlsx", "План продаж.xlsx",
                                                          "Платежи сентябрь.csv", "Склад остатки.xlsx"};

// A rectangle with zero-based corners, both included: 3, 0, 3, 7 is A4:H4.
struct Styled {
    std::uint32_t row1, col1, row2, col2;
    book::CellStyle style;
};

// The rectangles do not overlap, so the order in which they are applied does not matter. centred
// is copied from head after its fill and border are set, so a later change to head must stay above
// that copy.
std::array<Styled, 6> styles() {
    book::CellStyle head;
    head.bold = true;
    head.fill = 0xE2EFDA;
    head.borders[BOTTOM] = {0x70AD47, THIN};
    book::CellStyle centred = head;
    centred.h_align = CENTRE;
    book::CellStyle bold;
    bold.bold = true;
    book::CellStyle total;
    total.bold = true;
    total.borders[TOP] = {0x000000, THIN};
    total.borders[BOTTOM] = {0x000000, DOUBLE};
    book::CellStyle ratio;
    ratio.italic = true;
    ratio.color = 0x595959;
    return {{{0, 0, 0, 0, head},
             {0, 1, 0, 7, centred},
             {3, 0, 3, 7, bold},
             {9, 0, 9, 7, bold},
             {10, 0, 10, 7, total},
             {11, 0, 11, 7, ratio}}};
}

std::string system_text(int err) {
    return std::strerror(err);
}

std::string join(const std::string& dir, std::string_view name) {
    std::string out = dir;
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

// A folder of the user's own at `name` under `parent`, made 0700 when
// missing, opened without following a link, so what is checked is what is used.
std::expected<File, std::string> own_folder(int parent, const std::string& path, std::string_view name) {
    const std::string n(name);
    // A folder that already exists is the usual case on a second run. Whether it may be used is
    // decided by the checks below, not by who made it here.
    if (::mkdirat(parent, n.c_str(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(path + ": " + system_text(errno));
    const int fd = ::openat(parent, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // With O_NOFOLLOW and O_DIRECTORY, a link or a plain file at the name fails with one of
        // these two codes. Both get the "not private" text instead of the system's.
        if (errno == ELOOP || errno == ENOTDIR)
            return std::unexpected(std::string(tavrinel_core::temp_folder::NOT_PRIVATE_TEXT) + path);
        return std::unexpected(path + ": " + system_text(errno));
    }
    File folder(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::unexpected(path + ": " + system_text(errno));
    // 022 is the write bits of group and others: mode 0755 passes, 0775 is refused.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0)
        return std::unexpected(std::string(tavrinel_core::temp_folder::NOT_PRIVATE_TEXT) + path);
    return folder;
}

// Returns the open folder and sets documents to its path, which the callers use for messages and
// as the result. The path is set before the last step, so it may be filled even when the answer is
// an error.
std::expected<File, std::string> open_documents(std::string& documents) {
    auto base = tavrinel_core::temp_folder::private_folder();
    if (!base) return std::unexpected(base.error().text);
    const int base_fd = ::open(base->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (base_fd < 0) return std::unexpected(*base + ": " + system_text(errno));
    File base_folder(base_fd);
    const std::string root = join(*base, ROOT_NAME);
    auto root_folder = own_folder(base_fd, root, ROOT_NAME);
    if (!root_folder) return std::unexpected(root_folder.error());
    documents = join(root, DOCUMENTS_NAME);
    return own_folder(root_folder->fd(), documents, DOCUMENTS_NAME);
}

}  // namespace

book::Result<> fill_demo(app::App& app) {
    const std::uint32_t sheet = app.active_sheet;
    for (std::uint32_t r = 0; r < ROWS; ++r)
        for (std::uint32_t c = 0; c < COLS; ++c) {
            // This is H12 alone: the ratio row has no deviation.
            if (TABLE[r][c].empty()) continue;
            if (auto set = app.book.set_input(sheet, r, c, TABLE[r][c]); !set) return set;
        }
    // Zero-based, so this is B2:H11, the amounts. The heading row and the column of names keep
    // their own format.
    for (std::uint32_t r = 1; r <= 10; ++r)
        for (std::uint32_t c = 1; c < COLS; ++c)
            if (auto set = app.book.set_format(sheet, r, c, "#,##0"); !set) return set;
    // B12:G12, the ratios. For B: the gross result is 41200000 - 24700000 = 16500000, the expenses
    // add up to 10200000, which leaves 6300000, and 6300000 / 41200000 shows as 15.3%.
    for (std::uint32_t c = 1; c <= 6; ++c)
        if (auto set = app.book.set_format(sheet, 11, c, "0.0%"); !set) return set;
    for (const Styled& s : styles())
        if (auto set = app.book.set_style(sheet, s.row1, s.col1, s.row2, s.col2, s.style); !set) return set;
    // Through the workbook, so a reload of the sheet's layout keeps them.
    app.set_col_width(0, FIRST_WIDTH);
    for (std::uint32_t c = 1; c < COLS; ++c) app.set_col_width(c, OTHER_WIDTH);
    ++app.book_generation;
    // Cleared last, after every step that could have set it. A return on an error above leaves the
    // flag alone and the table partly filled.
    app.dirty = false;
    return {};
}

// Can be run again and again: subfolders are reused after the same checks, and a placeholder is
// created, empty, when nothing has its name.
std::expected<std::string, std::string> demo_folder() {
    std::string documents;
    auto docs = open_documents(documents);
    if (!docs) return std::unexpected(docs.error());
    for (std::string_view name : SUBFOLDERS) {
        auto sub = own_folder(docs->fd(), join(documents, name), name);
        if (!sub) return std::unexpected(sub.error());
    }
    for (std::string_view name : PLACEHOLDERS) {
        const std::string n(name);
        struct stat st {};
        // The link itself is looked at, so even a link to nowhere counts as present. When the
        // look-up fails for a reason other than a missing name, the creation below reports it.
        if (::fstatat(docs->fd(), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
        const int fd = ::openat(docs->fd(), n.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return std::unexpected(join(documents, name) + ": " + system_text(errno));
        ::close(fd);
    }
    return documents;
}

// The folder is opened once, and both the removal and the creation go through that descriptor, so
// they act on the same folder even if its path is renamed in between. Empty bytes give an empty
// file.
std::expected<std::string, std::string> write_file(const std::string& folder, std::string_view name,
                                                   std::string_view bytes) {
    const std::string path = join(folder, name);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return std::unexpected(path + ": " + system_text(errno));
    File dir_file(dir);
    const std::string n(name);
    // Removes the name: if it is a link, its target stays untouched. A missing file is no error,
    // but a folder at the name is.
    if (::unlinkat(dir, n.c_str(), 0) != 0 && errno != ENOENT) return std::unexpected(path + ": " + system_text(errno));
    const int fd = ::openat(dir, n.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected(path + ": " + system_text(errno));
    File file(fd);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n_written = ::write(fd, bytes.data() + done, bytes.size() - done);
        // One call may take fewer bytes than offered: if 4 of 10 are taken, the next round offers
        // 6 from offset 4.
        if (n_written < 0) {
            if (errno == EINTR) continue;
            // Kept before the removal of the half-written file, which can change errno itself.
            const int err = errno;
            ::unlinkat(dir, n.c_str(), 0);
            return std::unexpected(path + ": " + system_text(err));
        }
        done += static_cast<std::size_t>(n_written);
    }
    return path;
}

}  // namespace tavrinel_vizaza::demo
