// No text lost, doubled or reordered by pagination: generated documents are
// written as DOCX, read back by our reader and paginated; the words of every
// page's body and note lines equal, as a multiset, the words python-docx
// reads from the same file plus the notes' own words (python-docx does not
// read notes), and the body's words come in document order. Words are runs
// of letters: list labels, page numbers and note marks are digits.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/docx_write/package.h"
#include "reference_pipe.h"
#include "tavrinel-layout/pages/pagination.h"
#include "tavrinel-layout/text_lines.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "testing/font_bundle.h"
#include "testing/reference.h"

namespace {

namespace tm = tavrinel_text_model;
using tavrinel_core::units::Length;
using Words = std::vector<std::string>;

constexpr std::int64_t PT = 12700, INCH = 914400;

// The letters of a text, as words.
void words_of(std::string_view text, Words& out) {
    std::string word;
    for (std::size_t p = 0; p < text.size();) {
        const std::size_t at = p;
        const char32_t c = tavrinel_unicode::utf::next_utf8(text, p);
        if (tavrinel_unicode::props::is_alphabetic(c)) {
            word.append(text.substr(at, p - at));
        } else if (!word.empty()) {
            out.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty()) out.push_back(std::move(word));
}

tm::CharProps face(std::int64_t size = 11 * PT) {
    tm::CharProps p;
    p.fonts = tm::styles::FontSet{"Liberation Serif", "Liberation Serif", "Liberation Serif", "Liberation Serif", {}};
    p.size = Length{size};
    return p;
}

// A one-pixel PNG for the floating pictures.
const tm::Bytes PNG = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                       0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                       0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
                       0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99,
                       0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

class Corpus {
  public:
    explicit Corpus(unsigned seed) : rng_(seed) {}

    tm::Document document() {
        tm::Document d;
        d.styles.char_defaults = face();
        tm::numbering::Level level;
        level.text = "%1.";
        d.numbering.abstracts[1].levels[0] = level;
        d.numbering.nums[1].abstract_id = 1;
        d.media["media/dot.png"] = tm::Media{"image/png", PNG};
        // Note marks in digits, so they stay out of the words.
        d.settings.endnote_format = tm::numbering::NumFormat::Decimal;
        // The last section is continuous after a two-column one, so those columns are balanced.
        const std::uint16_t columns[] = {1, 2, 3, 2, 1};
        const tm::SectionStart starts[] = {tm::SectionStart::NextPage, tm::SectionStart::Continuous,
                                           tm::SectionStart::NextPage, tm::SectionStart::OddPage,
                                           tm::SectionStart::Continuous};
        for (int s = 0; s < 5; ++s) {
            tm::Section section;
            section.props.columns = columns[s];
            section.props.start = starts[s];
            section.props.column_separator = s == 2;
            const int blocks = 30 + int(rng_() % 40);
            for (int b = 0; b < blocks; ++b) block(d, section.blocks, 0);
            d.sections.push_back(std::move(section));
        }
        return d;
    }

    // The words of the notes, as the description gives them.
    const Words& note_words() const { return note_words_; }

  private:
    std::mt19937 rng_;
    int notes_ = 0;
    Words note_words_;

    std::string words(int n) {
        static const char* const vocabulary[] = {
            "layout",   "paragraph", "column",   "margin", "footnote", "table",   "heading", "balance", "widow",
            "orphan",   "keep",      "section",  "float",  "picture",  "wrap",    "border",  "a",       "the",
            "of",       "and",       "строка",   "абзац",  "колонка",  "сноска",  "таблица", "поле",    "лист",
            "страница", "offset",    "baseline", "glyph",  "kerning",  "justify", "hyphen",  "break",   "continuous"};
        std::string s;
        for (int i = 0; i < n; ++i) {
            if (i) s += ' ';
            s += vocabulary[rng_() % std::size(vocabulary)];
        }
        return s;
    }

    tm::Paragraph para(std::string text, tm::styles::ParaProps props = {}) {
        tm::Paragraph p;
        p.props = std::move(props);
        p.mark = face();
        p.inlines.push_back(tm::Inline::Text{std::move(text), face()});
        return p;
    }

    tm::Inline note(tm::Document& d, bool endnote) {
        const std::string id = std::to_string(++notes_);
        const std::string text = words(5 + int(rng_() % 30));
        words_of(text, note_words_);
        tm::Paragraph p;
        p.mark = face(9 * PT);
        p.inlines.push_back(tm::Inline::Text{text, face(9 * PT)});
        (endnote ? d.endnotes : d.footnotes)[id] = {tm::Block(std::move(p))};
        return tm::Inline::NoteRef{id, face(), false, endnote};
    }

    tm::Table table(int depth) {
        tm::Table t;
        const int cols = 2 + int(rng_() % 2);
        for (int c = 0; c < cols; ++c) t.grid.push_back(Length{INCH + INCH / 2});
        const int rows = 3 + int(rng_() % (depth ? 3 : 30));
        for (int r = 0; r < rows; ++r) {
            tm::TableRow row;
            if (r == 0) row.header = true;
            for (int c = 0; c < cols; ++c) {
                tm::TableCell cell;
                cell.blocks.push_back(para(words(1 + int(rng_() % 8))));
                if (depth == 0 && r > 0 && rng_() % 12 == 0) cell.blocks.push_back(table(1));
                if (cell.blocks.back().table()) cell.blocks.push_back(para(words(2)));
                row.cells.push_back(std::move(cell));
            }
            t.rows.push_back(std::move(row));
        }
        return t;
    }

    void block(tm::Document& d, std::vector<tm::Block>& out, int) {
        switch (rng_() % 10) {
            case 0: {
                tm::styles::ParaProps props;
                props.outline_level = std::uint8_t(rng_() % 2);
                props.keep_next = true;
                tm::Paragraph p = para(words(2 + int(rng_() % 5)), props);
                p.inlines[0].as<tm::Inline::Text>()->props.size = Length{16 * PT};
                out.push_back(std::move(p));
                break;
            }
            case 1: {
                tm::styles::ParaProps props;
                props.numbering = tm::styles::NumRef{1, 0};
                for (int i = 0, n = 2 + int(rng_() % 5); i < n; ++i)
                    out.push_back(para(words(3 + int(rng_() % 12)), props));
                break;
            }
            case 2:
                out.push_back(table(0));
                break;
            case 3: {
                tm::Paragraph p = para(words(10 + int(rng_() % 20)));
                p.inlines.push_back(note(d, rng_() % 3 == 0));
                p.inlines.push_back(tm::Inline::Text{" " + words(5 + int(rng_() % 20)), face()});
                out.push_back(std::move(p));
                break;
            }
            case 4: {
                tm::Paragraph p = para(words(5 + int(rng_() % 10)) + " ");
                p.inlines.push_back(
                    tm::Inline::Break{rng_() % 2 ? tm::BreakType::Page : tm::BreakType::Column, face()});
                p.inlines.push_back(tm::Inline::Text{words(5 + int(rng_() % 10)), face()});
                out.push_back(std::move(p));
                break;
            }
            case 5: {
                // A floating picture with one of the wrap kinds, then text.
                tm::Paragraph p = para(words(20 + int(rng_() % 40)));
                tm::Inline::Picture pic;
                pic.media = "media/dot.png";
                pic.width = Length{INCH};
                pic.height = Length{INCH * (1 + int(rng_() % 2))};
                tm::Anchor a;
                a.rel_x = tm::styles::AnchorRel::Column;
                a.rel_y = tm::styles::AnchorRel::Paragraph;
                a.wrap = static_cast<tm::Wrap>(rng_() % 4);
                a.behind = a.wrap == tm::Wrap::None && rng_() % 2;
                pic.anchor = a;
                pic.props = face();
                p.inlines.insert(p.inlines.begin(), tm::Inline(std::move(pic)));
                out.push_back(std::move(p));
                break;
            }
            case 6: {
                tm::styles::ParaProps props;
                tm::styles::Frame frame;
                frame.width = Length{2 * INCH};
                frame.height = tm::styles::FrameHeight{tm::styles::FrameHeight::Kind::AtLeast, Length{INCH / 2}};
                frame.rel_x = tm::styles::AnchorRel::Column;
                frame.rel_y = tm::styles::AnchorRel::Paragraph;
                frame.wrap = tm::Wrap::Square;
                props.frame = frame;
                out.push_back(para(words(4 + int(rng_() % 12)), props));
                out.push_back(para(words(20 + int(rng_() % 30))));
                break;
            }
            default: {
                tm::styles::ParaProps props;
                props.widow_control = true;
                out.push_back(para(words(30 + int(rng_() % 150)), props));
                break;
            }
        }
    }
};

// What one multiset has more of than the other, for the failure message.
std::string difference(const Words& got, const Words& want) {
    std::map<std::string, long> count;
    for (const auto& w : got) ++count[w];
    for (const auto& w : want) --count[w];
    std::string out;
    for (const auto& [w, n] : count)
        if (n != 0) out += (n > 0 ? " +" : " -") + std::to_string(n > 0 ? n : -n) + " " + w;
    return out.empty() ? " none" : out;
}

// Where two sequences first part, with the words around it.
std::string first_difference(const Words& got, const Words& want) {
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    auto around = [&](const Words& w) {
        std::string out;
        for (std::size_t k = i >= 5 ? i - 5 : 0; k < std::min(w.size(), i + 8); ++k)
            out += (k == i ? " [" : " ") + w[k] + (k == i ? "]" : "");
        return out;
    };
    return "at word " + std::to_string(i) + "\n  got: " + around(got) + "\n want: " + around(want);
}

// Every line's range lies inside its source text and the lines of one text
// cover each of its characters exactly once. Copies of repeated header rows
// are left out: on a page whose glyph runs of a text are repeated, all of
// that text's lines are copies.
std::string text_map_faults(const std::vector<tavrinel_layout::document::Page>& pages) {
    using namespace tavrinel_layout::document;
    std::map<const std::string*, std::vector<ByteRange>> ranges;
    std::string out;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        std::set<const std::string*> copies;
        for (const PageItem& item : pages[p].items)
            if (const auto* g = std::get_if<Glyphs>(&item); g && g->repeated) copies.insert(g->text.get());
        for (const PageItem& item : pages[p].items) {
            const auto* map = std::get_if<TextMap>(&item);
            if (!map || !map->source || !map->source->text) continue;
            const std::string* text = map->source->text.get();
            if (copies.contains(text)) continue;
            if (map->range.first > map->range.second || map->range.second > text->size())
                out += " page " + std::to_string(p + 1) + ": range " + std::to_string(map->range.first) + ".." +
                       std::to_string(map->range.second) + " outside a text of " + std::to_string(text->size());
            ranges[text].push_back(map->range);
        }
    }
    for (auto& [text, list] : ranges) {
        std::sort(list.begin(), list.end());
        std::size_t at = 0;
        for (const ByteRange& r : list) {
            if (r.first == r.second) continue;
            if (r.first != at)
                out += " \"" + text->substr(0, 40) + "\": " + std::to_string(at) + " then " + std::to_string(r.first) +
                       ";";
            at = std::max(at, r.second);
        }
        if (at != text->size())
            out += " \"" + text->substr(0, 40) + "\": covered to " + std::to_string(at) + " of " +
                   std::to_string(text->size()) + ";";
    }
    return out.empty() ? " none" : out;
}

// Whether the body's words come in document order. A table row split across
// pages puts each cell's first part before the next cell's, so the words of
// one outermost row are taken as a stretch of the same words in which each of
// its paragraphs keeps its own order; everything else is compared exactly.
std::string order_fault(const Words& body, const std::vector<std::pair<std::string, Words>>& paragraphs) {
    std::size_t at = 0;
    for (std::size_t k = 0; k < paragraphs.size();) {
        std::size_t end = k + 1;
        if (paragraphs[k].first != "-")
            while (end < paragraphs.size() && paragraphs[end].first == paragraphs[k].first) ++end;
        Words want;
        for (std::size_t j = k; j < end; ++j)
            want.insert(want.end(), paragraphs[j].second.begin(), paragraphs[j].second.end());
        if (at + want.size() > body.size()) return "the body ends before paragraph " + std::to_string(k);
        const Words got(body.begin() + std::ptrdiff_t(at), body.begin() + std::ptrdiff_t(at + want.size()));
        bool in_order = got == want;
        if (!in_order && paragraphs[k].first != "-") {
            Words a = got, b = want;
            std::sort(a.begin(), a.end()), std::sort(b.begin(), b.end());
            in_order = a == b;
            for (std::size_t j = k; in_order && j < end; ++j) {
                std::size_t g = 0;
                for (const std::string& w : paragraphs[j].second) {
                    while (g < got.size() && got[g] != w) ++g;
                    if (g++ >= got.size()) in_order = false;
                }
            }
        }
        if (!in_order)
            return "paragraph " + std::to_string(k) + " (row " + paragraphs[k].first + "), " +
                   first_difference(Words(body.begin() + std::ptrdiff_t(at), body.end()),
                                    Words(want.begin(), want.end()));
        at += want.size();
        k = end;
    }
    return at == body.size() ? "" : "words after the last paragraph";
}

TEST(PaginationCorpus, EveryWordOnceAndTheBodyInOrder) {
    REQUIRE_BUNDLE();
    TAVRINEL_REQUIRE_REFERENCE(std::system("/usr/bin/python3 -c 'import docx' 2>/dev/null") == 0, "python3-docx");
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "pagination-corpus";
    std::filesystem::create_directories(dir);
    constexpr int DOCUMENTS = 8;
    std::vector<Words> notes(DOCUMENTS);
    for (int i = 0; i < DOCUMENTS; ++i) {
        Corpus corpus(900 + i);
        const tm::Document doc = corpus.document();
        notes[i] = corpus.note_words();
        auto bytes = codec_ooxml::docx_write::write_docx_checked(doc);
        ASSERT_TRUE(bytes.has_value()) << bytes.error();
        std::ofstream(dir / ("corpus" + std::to_string(i) + ".docx"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    }
    const auto read = layout_test::read_command(
        "/usr/bin/python3 " TAVRINEL_SOURCE_DIR "/kernel/tavrinel-layout/tests/docx_words.py '" + dir.string() + "'");
    ASSERT_TRUE(read.has_value());
    // Per document, python-docx's paragraphs with the outermost table row holding each ("-" outside tables).
    std::map<std::string, std::vector<std::pair<std::string, Words>>> paragraphs;
    {
        std::istringstream lines(*read);
        std::string name;
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("== ")) {
                name = line.substr(3);
            } else if (const auto tab = line.find('\t'); tab != std::string::npos) {
                Words w;
                words_of(std::string_view(line).substr(tab + 1), w);
                paragraphs[name].push_back({line.substr(0, tab), std::move(w)});
            }
        }
    }
    for (int i = 0; i < DOCUMENTS; ++i) {
        const std::string name = "corpus" + std::to_string(i);
        Words want_body;
        for (const auto& [row, w] : paragraphs[name]) want_body.insert(want_body.end(), w.begin(), w.end());
        ASSERT_FALSE(want_body.empty()) << name;

        std::ifstream in(dir / (name + ".docx"), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        auto doc = codec_ooxml::docx::read_docx(bytes);
        ASSERT_TRUE(doc.has_value()) << name;
        const auto laid = tavrinel_layout::document::layout_document_with_outline(layout_test::store(), *doc);
        Words body, in_notes;
        for (const auto& page : laid.pages)
            for (const auto& line : tavrinel_layout::text_lines::page_lines(page)) {
                if (line.repeated) continue;
                using Kind = tavrinel_layout::document::RegionKind;
                if (line.region == 255)
                    words_of(line.text, body);
                else if (line.region == std::uint8_t(Kind::Footnotes) || line.region == std::uint8_t(Kind::Endnotes))
                    words_of(line.text, in_notes);
            }
        EXPECT_EQ(text_map_faults(laid.pages), " none") << name << ": the line ranges";
        EXPECT_EQ(difference(in_notes, notes[i]), " none") << name << ": the notes' words";
        EXPECT_EQ(difference(body, want_body), " none") << name << ": the body's words as a multiset";
        EXPECT_EQ(order_fault(body, paragraphs[name]), "")
            << name << ": the body's words in document order, " << laid.pages.size() << " pages";
    }
}

}  // namespace
