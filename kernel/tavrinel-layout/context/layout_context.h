#pragma once
// The context one layout pass of a document shares among its steps, the two
// property resolvers on it, and the run styles that turn text with character
// properties into styled runs of a paragraph piece.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tavrinel-layout/context/cell.h"
#include "tavrinel-layout/context/toc_style_context.h"
#include "tavrinel-layout/font.h"
#include "tavrinel-layout/layout_cache.h"
#include "tavrinel-layout/para_box.h"
#include "tavrinel-text-model/document.h"
#include "tavrinel-text-model/numbering.h"
#include "tavrinel-text-model/styles.h"

namespace tavrinel_layout::document {

class TableCache;

using tavrinel_text_model::CharProps;
using tavrinel_text_model::Paragraph;
using tavrinel_text_model::numbering::NumFormat;
using tavrinel_text_model::styles::ResolvedChar;
using tavrinel_text_model::styles::ResolvedPara;
using tavrinel_text_model::styles::StyleId;

struct WrapZone {
    Length x0, x1, y0, y1;  // page coordinates
};

struct WrapState {
    Length origin_y, origin_x;  // of the paragraph being placed
    std::optional<std::vector<WrapZone>> zones;
};

// Automatic spacing when the document asks for fixed values instead of the
// HTML-style 14 pt: 5 pt before and 10 pt after.
inline constexpr std::int64_t FIXED_AUTO_BEFORE = 63500;
inline constexpr std::int64_t FIXED_AUTO_AFTER = 127000;
// Compatibility mode of a document that names none.
inline constexpr std::uint8_t DEFAULT_COMPAT_MODE = 12;
// Notes referred to from inside notes are laid out this many levels deep.
inline constexpr std::size_t MAX_NOTE_NESTING = 4;

class Ctx {
  public:
    Ctx(const tavrinel_text_model::Document& doc, const font::FontStore& fonts,
        toc_style_context::TocStyleContext toc = {});
    Ctx(const Ctx&) = delete;
    Ctx& operator=(const Ctx&) = delete;

    Cell<std::vector<std::string>> endnote_order;
    Cell<std::vector<std::optional<std::string>>> table_styles;
    Cell<WrapState> wrap;
    toc_style_context::TocStyleContext toc;
    Length default_tab;
    Cell<tavrinel_text_model::numbering::Numberer> numberer;
    // Set by the pagination driver before each page's stories.
    mutable std::uint32_t page_number = 1, page_count = 1;
    // Whether the body laid out so far shows the page count: then the pass
    // has to be run again once the count is known.
    mutable bool page_count_shown = false;
    Cell<std::unordered_map<std::string, std::uint32_t>> footnote_numbers;
    const font::FontStore& fonts;
    const tavrinel_text_model::Document& doc;
    const tavrinel_text_model::numbering::NumberingDefs& numbering;
    const std::map<std::string, std::vector<tavrinel_text_model::Block>, std::less<>>& footnotes;
    const std::map<std::string, std::vector<tavrinel_text_model::Block>, std::less<>>& endnotes;
    font::FontId fallback_font = 0;
    mutable std::uint32_t footnote_counter = 0;
    mutable std::uint32_t current_note = 0;
    std::uint8_t compat_mode = DEFAULT_COMPAT_MODE;
    mutable NumFormat page_number_format = NumFormat::Decimal;
    NumFormat endnote_format = NumFormat::LowerRoman;
    bool do_not_use_html_auto_spacing = false;
    bool suppress_spacing_at_page_breaks = false;
    bool split_page_break_and_mark = false;
    bool auto_hyphenation = false;
    // The notes whose bodies are being laid out, innermost last: a note that
    // refers to itself, or a chain of notes in notes, must not recurse forever.
    Cell<std::vector<std::string>> open_notes;
    // Paragraph layouts a kept pass shares with the passes after it; none for a one-off pass.
    mutable paragraph::LayoutCache* layouts = nullptr;
    // Top-level table rows likewise.
    mutable TableCache* tables = nullptr;

    ResolvedChar resolve_char(StyleId para_style, const CharProps& direct) const;
    ResolvedPara resolve_para_with(StyleId para_style, const tavrinel_text_model::numbering::Numbered* marker,
                                   const Paragraph& paragraph) const;
    // The table's own style, else the sheet's default table style.
    std::optional<std::string> table_style_id(const tavrinel_text_model::Table& table) const;
    // The face a run in `family` is drawn in: the family, its generic kind,
    // Liberation Serif, else the fallback face.
    font::FontId run_face(std::string_view family, bool bold, bool italic) const;

  private:
    std::optional<std::string> table_style() const;

    // Every run asks for its face by name; a document uses few.
    struct FaceChoice {
        std::string family;
        bool bold = false, italic = false;
        font::FontId font = 0;
    };
    mutable std::vector<FaceChoice> faces_;

    Cell<tavrinel_text_model::styles::CascadeCache> cascade_;
};

struct RunStyle {
    std::optional<std::string> lang;
    Length size;
    Length rise;  // positive raises the text
    font::FontId font = 0;
    bool kern = false;
    Color color = 0;
    bool underline = false, strike = false, hidden = false, caps = false;
    std::uint8_t symbol_font = 0;  // as `paragraph::TextRun`

    bool operator==(const RunStyle&) const = default;
    // The fields a paragraph's text runs take, as its mark run.
    paragraph::TextRun text_run(std::size_t start = 0, std::size_t end = 0) const;
};

// The font slot a character's text is drawn from: ASCII, the other
// alphabets (high ANSI), East Asian, complex script.
enum class Script : std::uint8_t { Ascii, HighAnsi, EastAsia, Complex };

RunStyle run_style_cs(const Ctx& ctx, StyleId para_style, const CharProps& props, bool complex);
// The style of one script segment from properties already resolved.
RunStyle run_style_of(const Ctx& ctx, const ResolvedChar& resolved, Script script);
// Splits the text at changes of script between strong characters; adjacent
// segments drawn alike stay one run.
void push_run(const Ctx& ctx, Piece& piece, StyleId para_style, std::string_view text, const CharProps& props);

// Characters that take the complex-script size, bold and italic.
bool complex_char(char32_t c);
// Han, kana, Hangul, Bopomofo, Yi and the CJK and full-width forms.
bool east_asian_char(char32_t c);
Script script_of(char32_t c);

}  // namespace tavrinel_layout::document
