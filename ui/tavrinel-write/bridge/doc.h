#pragma once
// One open text document of the writer: the kernel handle it owns, one method
// per kernel operation (creating, opening, saving, exporting, rendering a
// page, editing; the queries are in queries.cpp), and the lock every tab's
// document lives behind, shared by the window thread and the page renderers.

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "tavrinel-raster/pixmap.h"
#include "tavrinel-write/bridge/bridge.h"
#include "tavrinel-write/bridge/queries.h"
#include "tavrinel-write/bridge/snapshot.h"

struct TavrinelDoc;

namespace tavrinel_write::kernel {

using tavrinel_raster::pixmap::Pixmap;

// A tab stop, as the kernel exchanges it.
struct TabInfo {
    std::int64_t position = 0;    // EMU from the left margin
    std::uint32_t alignment = 0;  // 0 left, 1 centre, 2 right, 3 decimal
    std::uint32_t leader = 0;     // 0 none, 1 dots, 2 hyphens, 3 underscore

    bool operator==(const TabInfo&) const = default;
};
// The kernel takes at most this many stops in one call.
inline constexpr std::size_t MAX_TABS = 64;

// The page setup of a section; lengths in EMU.
struct SectionSetup {
    std::int64_t page_width = 0;
    std::int64_t page_height = 0;
    std::int64_t margin_top = 0;
    std::int64_t margin_right = 0;
    std::int64_t margin_bottom = 0;
    std::int64_t margin_left = 0;
    std::int64_t header_distance = 0;
    std::int64_t footer_distance = 0;
    bool landscape = false;
    std::uint32_t columns = 1;  // 1 to 16
    std::int64_t column_spacing = 0;
    bool different_first_page = false;
    bool different_odd_even = false;

    bool operator==(const SectionSetup&) const = default;
};

// Paragraph indents and spacing; `mask` names the fields a change sets (bit 0
// indent_left, 1 indent_right, 2 indent_first, 3 space_before, 4
// space_after, 5 line_rule with line_value).
struct ParaProps {
    std::uint32_t mask = 0;
    std::int64_t indent_left = 0;
    std::int64_t indent_right = 0;
    std::int64_t indent_first = 0;
    std::int64_t space_before = 0;
    std::int64_t space_after = 0;
    std::uint32_t line_rule = 0;  // 0 multiple (240ths), 1 at least, 2 exactly (EMU)
    std::int64_t line_value = 0;

    bool operator==(const ParaProps&) const = default;
};

// A picture: its size and wrapping, and where a page shows it.
struct Picture {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool floating = false;
    std::uint32_t wrap = 0;  // 0 in line, 1 square, 2 top and bottom, 3 behind, 4 in front
    bool behind = false;
    std::int64_t offset_x = 0;
    std::int64_t offset_y = 0;
    std::uint32_t page = 0;
    std::int64_t page_x = 0;
    std::int64_t page_y = 0;
    std::int64_t shown_width = 0;
    std::int64_t shown_height = 0;

    bool operator==(const Picture&) const = default;
};

// The caret's box on its page, EMU.
struct CaretRect {
    std::int32_t page = 0;
    std::int64_t x = 0, y = 0, height = 0;
};

// One tracked change: its kind (0 insertion, 1 deletion, 2 moved away, 3
// moved here) and the kernel's description.
struct RevisionInfo {
    std::int32_t kind = 0;
    std::string text;
};

// The three answers of a checked open (the kernel's -6 kept apart): the
// document, a file that needs a (right) password, or any other failure.
struct Opened;
struct NeedsPassword {};
struct Failed {
    Error error;
};
using OpenOutcome = std::variant<Opened, NeedsPassword, Failed>;

class KernelDoc {
  public:
    KernelDoc(const KernelDoc&) = delete;
    KernelDoc& operator=(const KernelDoc&) = delete;
    KernelDoc(KernelDoc&& other) noexcept;
    KernelDoc& operator=(KernelDoc&& other) noexcept;
    ~KernelDoc();

    // Creation and files.
    static Result<KernelDoc> new_locale(std::string_view locale);
    static Result<KernelDoc> open(const std::filesystem::path& path);
    static OpenOutcome open_checked(const std::filesystem::path& path, const std::optional<std::string>& password);
    // A template opens as a new untitled document; with a digest the file's
    // SHA-256 must match it.
    static Result<KernelDoc> open_template_checked(const std::filesystem::path& path,
                                                   const std::optional<std::array<std::uint8_t, 32>>& digest);
    Result<void> save_kzx(const std::filesystem::path& path, const std::optional<std::string>& password) const;
    Result<void> save_recovery_kzx(const std::filesystem::path& path, const std::optional<std::string>& password) const;
    Result<void> save_docx(const std::filesystem::path& path) const;
    Result<void> save_docx_with_password(const std::filesystem::path& path, std::string_view password) const;
    Result<void> export_odt(const std::filesystem::path& path) const;
    Result<void> export_ott(const std::filesystem::path& path) const;
    Result<void> export_pdf(const std::filesystem::path& path);
    // The page drawn into a new width × height RGBA pixmap.
    Result<Pixmap> render(std::uint32_t page, float zoom, std::uint32_t width, std::uint32_t height) const;
    // Band `band` of that picture (BAND_ROWS rows) alone, width × its rows.
    Result<Pixmap> render_band(std::uint32_t page, float zoom, std::uint32_t width, std::uint32_t height,
                               std::uint32_t band) const;
    // The same picture in strips of STRIP_ROWS rows: each strip's fingerprint,
    // equal in two revisions only where the strip's pixels are (a band's
    // print is made of its strips').
    Result<std::vector<std::uint64_t>> strip_prints(std::uint32_t page, float zoom, std::uint32_t width,
                                                    std::uint32_t height) const;
    // Rows [top, top + rows) of that picture alone, width × rows.
    Result<Pixmap> render_rows(std::uint32_t page, float zoom, std::uint32_t width, std::uint32_t height,
                               std::uint32_t top, std::uint32_t rows) const;
    // A detached copy to write on another thread (snapshot.h).
    Result<RecoverySnapshot> recovery_snapshot() const;

    // Editing commands: each one kernel call, the layout redone after it.
    Result<void> insert_text(std::string_view text);
    Result<void> paste_text(std::string_view text);
    // kind 1 Backspace, 2 Delete, 3 Enter, 4 Tab; bits: 0 Shift, 1 Ctrl.
    Result<void> key(std::uint32_t kind, std::int32_t modifiers);
    Result<void> select_all();
    Result<void> select_para(std::uint32_t index, std::uint32_t start, std::uint32_t end);
    // bits: 0 match case, 1 whole words. The number replaced.
    Result<std::int32_t> replace_all(std::string_view find, std::string_view replacement, std::int32_t bits);
    Result<void> set_font(const std::optional<std::string>& typeface, std::uint32_t half_points);
    // None clears the highlight.
    Result<void> set_highlight(std::optional<std::uint32_t> color);
    Result<void> set_list(std::uint32_t kind);
    Result<void> list_level(std::int32_t change);
    Result<void> set_para_style(std::string_view style);
    // An empty list removes every stop.
    Result<void> set_tabs(std::span<const TabInfo> tabs);
    Result<void> set_section_props(const SectionSetup& setup);
    Result<void> set_page_number(std::uint32_t page, std::uint32_t style);
    Result<void> edit_header_footer(std::uint32_t page, std::uint8_t footer);
    Result<void> set_story(std::uint32_t code);
    // None, empty or white space only turns tracking off.
    Result<void> set_tracking(const std::optional<std::string>& author);
    Result<void> insert_link(std::string_view target, const std::optional<std::string>& text);
    Result<void> edit_link(std::string_view target, const std::optional<std::string>& text);
    Result<void> insert_bookmark(std::string_view name);
    Result<void> remove_bookmark(std::string_view name);
    Result<void> goto_bookmark(std::string_view name);
    Result<void> insert_picture(std::span<const std::uint8_t> bytes, std::string_view media_type, std::uint64_t width,
                                std::uint64_t height, std::string_view name);
    // The new comment's index in document order (-1 when the kernel finds none).
    Result<std::int32_t> add_comment(std::string_view text, std::string_view author, std::string_view initials);
    Result<std::int32_t> reply_comment(std::uint32_t parent, std::string_view text, std::string_view author,
                                       std::string_view initials);

    // The other kernel operations the application reaches, by the same rules.
    // Undo and redo give whether anything changed.
    Result<bool> undo();
    Result<bool> redo();
    // code: 1/2 character, 3/4 word, 5/6 line up/down, 7/8 line start/end,
    // 9/10 paragraph, 11/12 story start/end.
    Result<void> move(std::uint32_t code, bool extend);
    Result<void> click(std::uint32_t page, std::int64_t x, std::int64_t y, std::uint32_t clicks, bool extend);
    // flags: 1 match case, 2 whole words, 4 backwards. Whether a match was selected.
    Result<bool> find(std::string_view pattern, std::int32_t flags);
    Result<bool> replace(std::string_view pattern, std::string_view replacement, std::int32_t flags);
    // 1 bold, 2 italic, 3 underline, 4 strike, 5 capitals, 6 superscript, 7 subscript.
    Result<void> toggle(std::uint32_t code);
    Result<void> set_color(std::uint32_t color);
    Result<void> set_case(std::uint32_t code);
    Result<void> clear_char_prop(std::uint32_t code);
    Result<void> set_alignment(std::uint32_t code);
    Result<void> set_para_props(const ParaProps& props);
    Result<void> restart_list(std::uint32_t start);
    Result<void> set_hyphenation(bool on);
    Result<void> remove_link();
    Result<void> insert_page_field(std::uint32_t kind);
    Result<void> insert_footnote();
    Result<void> delete_comment(std::uint32_t index);
    Result<void> set_comment_text(std::uint32_t index, std::string_view text);
    Result<void> set_comment_done(std::uint32_t index, bool done);
    Result<bool> select_revision(bool forward);
    Result<void> resolve_revisions(bool accept, bool all);
    Result<void> insert_section_break(std::uint32_t code);
    Result<void> remove_header_footer(std::uint32_t page, std::uint8_t footer);
    Result<void> insert_table(std::uint32_t rows, std::uint32_t columns);
    // On the caret's table (tavrinel_doc_edit_table's codes): rows above and
    // below, columns left and right, deleting rows, columns, the table, merging.
    Result<void> edit_table(std::uint32_t command);
    Result<void> set_row_pagination(std::uint32_t property, bool on);
    // Whether a picture under the point was selected.
    Result<bool> picture_at(std::uint32_t page, std::int64_t x, std::int64_t y);
    Result<void> set_picture(const Picture& picture);

    // Queries (queries.cpp): never an error; a failed call gives the empty value.
    std::optional<CaretState> caret_state() const;
    std::optional<SectionSetup> section_props() const;
    std::vector<TabInfo> tabs() const;
    std::vector<StyleInfo> styles() const;
    std::vector<OutlineItem> outline() const;
    std::vector<CommentInfo> comments() const;
    std::vector<std::string> bookmarks() const;
    std::string undo_label() const;
    std::string redo_label() const;
    std::string selected_text() const;
    std::string para_text(std::uint32_t index) const;
    std::string para_lang(std::uint32_t index) const;
    std::optional<std::string> link_at(std::uint32_t page, std::int64_t x, std::int64_t y) const;
    // which 0 the target, 1 the display text.
    std::string link_at_caret(std::uint32_t which) const;
    std::string import_warnings() const;
    // Media names of the pictures shown as a frame, one a line.
    std::string undrawn_pictures() const;
    std::string odt_warnings() const;
    // What a DOCX save would lose, one warning a line.
    std::string docx_warnings() const;
    std::vector<FormatMark> format_marks(std::uint32_t page) const;
    std::vector<SelectionRect> selection(std::uint32_t page) const;
    std::vector<SpellLine> page_lines(std::uint32_t page) const;
    std::vector<PageParagraph> page_paragraphs(std::uint32_t page) const;

    std::uint64_t revision() const;
    std::uint32_t page_count() const;
    // Width and height of a page, EMU.
    std::optional<std::pair<std::int64_t, std::int64_t>> page_size(std::uint32_t page) const;
    std::uint32_t para_count() const;
    bool can_undo() const;
    bool can_redo() const;
    bool is_on(std::uint32_t code) const;
    std::int32_t caret_kind() const;
    std::optional<CaretRect> caret_rect() const;
    // 1 body, 2 header, 3 footer, 4 note; 0 for none.
    std::int32_t kind_at(std::uint32_t page, std::int64_t x, std::int64_t y) const;
    // x and width of a character range of a line, EMU.
    std::optional<std::pair<std::int64_t, std::int64_t>> line_span(std::uint32_t page, std::uint32_t line,
                                                                   std::uint32_t start, std::uint32_t end) const;
    std::optional<ParaProps> para_props() const;
    std::uint32_t list_kind() const;
    bool hyphenation() const;
    // 0 the body, 1 a header or footer.
    std::uint8_t story() const;
    bool tracking() const;
    bool saved_tracking() const;
    std::uint32_t revision_count() const;
    std::optional<RevisionInfo> revision_info(std::uint32_t index) const;
    // 0 outside a table row; else bit 0, bit 1 a header row, bit 2 kept on one page.
    std::optional<std::uint32_t> row_pagination() const;
    std::optional<Picture> selected_picture() const;
    bool is_text_template() const;

    // Set once a call on this handle broke one of the kernel's invariants
    // (its -5); the document's lock reads it when released.
    bool broken() const { return broken_; }

  private:
    explicit KernelDoc(TavrinelDoc* handle) : handle_(handle) {}
    // A status as success or the last error; -5 marks the handle broken.
    Result<void> status(int rc) const;

    TavrinelDoc* handle_ = nullptr;
    mutable bool broken_ = false;
};

struct Opened {
    KernelDoc doc;
};

// Rows of a band of a page picture, the kernel's.
inline constexpr std::uint32_t BAND_ROWS = 256;
// Rows of a strip of a band, the kernel's: what a band drawn again from the
// one before it redraws at the least.
inline constexpr std::uint32_t STRIP_ROWS = 8;

inline constexpr char POISONED_TEXT[] = "poisoned lock: another task failed inside";

// A tab's document behind its lock, shared by reference count between the
// window thread and the page renderers. A holder that fails inside (an
// exception leaving `with`, a guard dropped while one unwinds, or a kernel
// call that broke an invariant) marks the lock broken; every later lock is
// refused with POISONED_TEXT and the document is not touched again.
class LockedDoc {
  public:
    explicit LockedDoc(KernelDoc doc) : doc_(std::move(doc)) {}
    static std::shared_ptr<LockedDoc> make(KernelDoc doc) { return std::make_shared<LockedDoc>(std::move(doc)); }

    class Guard {
      public:
        Guard(Guard&& other) noexcept;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        Guard& operator=(Guard&&) = delete;
        ~Guard();

        KernelDoc& operator*() const { return owner_->doc_; }
        KernelDoc* operator->() const { return &owner_->doc_; }
        // Marks the lock broken when released.
        void poison() { failed_ = true; }

      private:
        friend class LockedDoc;
        explicit Guard(LockedDoc& owner);
        LockedDoc* owner_ = nullptr;
        std::unique_lock<std::mutex> lock_;
        int exceptions_ = 0;
        bool failed_ = false;
    };

    // Waits for the lock; refused when an earlier holder failed inside.
    Result<Guard> lock();
    // Runs `body` on the document under the lock. An exception it lets out
    // breaks the lock and comes back as an error with its message.
    template <class F>
    auto with(F&& body) -> Result<std::invoke_result_t<F, KernelDoc&>>;
    bool poisoned() const;

  private:
    mutable std::mutex mutex_;
    bool poisoned_ = false;  // under mutex_
    KernelDoc doc_;
};

using SharedDoc = std::shared_ptr<LockedDoc>;

// What an exception that left a holder says.
std::string failure_text(std::exception_ptr failure);

template <class F>
auto LockedDoc::with(F&& body) -> Result<std::invoke_result_t<F, KernelDoc&>> {
    using R = std::invoke_result_t<F, KernelDoc&>;
    auto guard = lock();
    if (!guard) return std::unexpected(std::move(guard).error());
    try {
        if constexpr (std::is_void_v<R>) {
            body(**guard);
            return {};
        } else {
            return body(**guard);
        }
    } catch (...) {
        guard->poison();
        return std::unexpected(Error{Error::Kind::Poisoned, failure_text(std::current_exception())});
    }
}

}  // namespace tavrinel_write::kernel
