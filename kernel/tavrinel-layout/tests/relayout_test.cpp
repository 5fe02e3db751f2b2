// Relayout after an edit starts at the page holding the first block the edit
// can reach and takes the earlier pages after the first page start it meets
// again; whatever it reuses, its pages and outline must be those of a full
// pass over the edited document.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "layout_corpus.h"
#include "model_builder.h"
#include "tavrinel-layout/pages/pagination.h"
#include "tavrinel-layout/text_lines.h"
#include "testing/font_bundle.h"

namespace TAVRINEL_FILE_LOCAL {

namespace tm = tavrinel_text_model;
using namespace tavrinel_layout::document;
using layout_corpus::Corpus;
using layout_corpus::face;

constexpr std::int64_t INCH = 914400;

// Every field that places or draws something, texts by value.
struct Dump {
    std::ostringstream& o;
    void operator()(const Glyphs& g) {
        o << "glyphs " << (g.text ? *g.text : "") << ' ' << g.size.emu << ' ' << g.baseline.emu << ' ' << g.font << ' '
          << g.color << ' ' << g.repeated;
        for (const PageGlyph& x : g.glyphs)
            o << " [" << x.cluster.first << ',' << x.cluster.second << ' ' << x.x.emu << ' ' << x.dy.emu << ' '
              << x.glyph << ']';
    }
    void operator()(const Image& i) {
        o << "image " << i.media << ' ' << i.x.emu << ' ' << i.y.emu << ' ' << i.width.emu << ' ' << i.height.emu;
    }
    void operator()(const Rect& r) {
        o << "rect " << r.x.emu << ' ' << r.y.emu << ' ' << r.width.emu << ' ' << r.height.emu << ' ' << r.color;
    }
    void operator()(const Ellipse& e) {
        o << "ellipse " << e.x.emu << ' ' << e.y.emu << ' ' << e.width.emu << ' ' << e.height.emu << ' '
          << e.fill.value_or(1u << 31) << ' ' << (e.outline ? e.outline->width.emu : -1);
    }
    void operator()(const TextMap& m) {
        o << "map " << m.x.emu << ' ' << m.y.emu << ' ' << m.width.emu << ' ' << m.caret_height.emu << ' '
          << m.hit_height.emu << ' ' << m.baseline.emu << ' ' << m.range.first << ',' << m.range.second;
        if (m.source) {
            o << " src " << m.source->paragraph << ' ' << (m.source->text ? *m.source->text : "") << ' '
              << m.source->first_inline << ' ' << m.source->break_inline.value_or(~std::size_t{0});
            for (const TextSeg& s : m.source->segments)
                o << " (" << s.inline_index.value_or(~std::size_t{0}) << ' ' << s.range.first << ',' << s.range.second
                  << ' ' << s.literal << ')';
        }
        if (m.stops)
            for (const CaretStop& s : *m.stops) o << " @" << s.offset << ':' << s.dx.emu;
    }
    void operator()(const Drawing& d) {
        o << "drawing " << d.transform.a.emu << ' ' << d.transform.b.emu << ' ' << d.transform.c.emu << ' '
          << d.transform.d.emu << ' ' << d.transform.e.emu << ' ' << d.transform.f.emu << ' ' << d.clip.x.emu << ' '
          << d.clip.y.emu << ' ' << d.clip.width.emu << ' ' << d.clip.height.emu;
        if (const auto* p = std::get_if<Picture>(&d.kind))
            o << " picture " << p->media << ' ' << p->crop[0] << ' ' << p->crop[1] << ' ' << p->crop[2] << ' '
              << p->crop[3];
        else
            o << " shape " << std::get<Shape>(d.kind).fill.value_or(1u << 31) << ' ' << std::get<Shape>(d.kind).ellipse;
    }
};

std::string dump(const Page& page) {
    std::ostringstream o;
    o << page.width.emu << 'x' << page.height.emu << '\n';
    for (const Region& r : page.regions) o << "region " << r.start << ' ' << r.end << ' ' << int(r.kind) << '\n';
    for (const PageItem& item : page.items) {
        std::visit(Dump{o}, item);
        o << '\n';
    }
    return o.str();
}

std::string dump(const std::vector<OutlineItem>& outline) {
    std::string out;
    for (const OutlineItem& i : outline)
        out += i.text + ' ' + std::to_string(i.page) + ' ' + std::to_string(i.level) + '\n';
    return out;
}

// Where the two layouts first differ; empty when they do not.
std::string difference(const Laidout& got, const Laidout& want) {
    if (got.pages.size() != want.pages.size())
        return std::to_string(got.pages.size()) + " pages, want " + std::to_string(want.pages.size());
    for (std::size_t p = 0; p < got.pages.size(); ++p) {
        const std::string a = dump(got.pages[p]), b = dump(want.pages[p]);
        if (a == b) continue;
        std::size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
        const std::size_t from = a.rfind('\n', at) == std::string::npos ? 0 : a.rfind('\n', at) + 1;
        return "page " + std::to_string(p) + " differs:\n  got: " + a.substr(from, 160) +
               "\n want: " + b.substr(from, 160);
    }
    if (dump(got.outline) != dump(want.outline))
        return "outline:\n" + dump(got.outline) + "want:\n" + dump(want.outline);
    return "";
}

struct Flat {
    const tm::Block* block;
    std::size_t section;
};

std::vector<Flat> flat(const tm::Document& d) {
    std::vector<Flat> out;
    for (std::size_t s = 0; s < d.sections.size(); ++s)
        for (const tm::Block& b : d.sections[s].blocks) out.push_back({&b, s});
    return out;
}

bool same_frame(const tm::Section& a, const tm::Section& b) {
    return a.props == b.props && a.headers == b.headers && a.footers == b.footers && a.title_page == b.title_page;
}

// The edit as the blocks before and after it that stayed as they were.
BlockEdit edit_between(const tm::Document& before, const tm::Document& after) {
    const std::vector<Flat> a = flat(before), b = flat(after);
    auto same = [&](const Flat& x, const Flat& y, bool from_end) {
        const bool section =
            from_end ? before.sections.size() - x.section == after.sections.size() - y.section : x.section == y.section;
        return section && *x.block == *y.block && same_frame(before.sections[x.section], after.sections[y.section]);
    };
    std::size_t first = 0;
    while (first < a.size() && first < b.size() && same(a[first], b[first], false)) ++first;
    std::size_t tail = 0;
    while (tail < a.size() - first && tail < b.size() - first &&
           same(a[a.size() - 1 - tail], b[b.size() - 1 - tail], true))
        ++tail;
    const bool opening_kept =
        before.sections.size() == after.sections.size() && same_frame(before.sections.front(), after.sections.front());
    return {first, a.size() - tail, b.size() - tail, opening_kept};
}

// Seeded edits of the kinds a typist makes, on top-level blocks.
class Editor {
  public:
    Editor(unsigned seed, Corpus& words) : rng_(seed), words_(words) {}

    // Returns what was done, for the failure message.
    std::string edit(tm::Document& d) {
        tm::Section& section = d.sections[rng_() % d.sections.size()];
        if (section.blocks.empty()) return "nothing";
        const std::size_t at = rng_() % section.blocks.size();
        tm::Block& block = section.blocks[at];
        tm::Paragraph* p = block.paragraph();
        tm::Inline::Text* text = p ? first_text(*p) : nullptr;
        switch (rng_() % 8) {
            case 0:
            case 1:
                if (!text) break;
                text->text.insert(space_in(text->text), " " + words_.words(1));
                return "typing";
            case 2: {
                if (!text) break;
                // Enter: the paragraph's properties go with both halves.
                const std::size_t cut = space_in(text->text);
                std::size_t k = 0;
                while (p->inlines[k].as<tm::Inline::Text>() != text) ++k;
                tm::Paragraph second = *p;
                second.inlines.erase(second.inlines.begin(), second.inlines.begin() + std::ptrdiff_t(k));
                second.inlines[0].as<tm::Inline::Text>()->text.erase(0, cut);
                p->inlines.erase(p->inlines.begin() + std::ptrdiff_t(k) + 1, p->inlines.end());
                text->text.erase(cut);
                section.blocks.insert(section.blocks.begin() + std::ptrdiff_t(at) + 1, tm::Block(std::move(second)));
                return "enter";
            }
            case 3: {
                if (!text) break;
                if (rng_() % 2 && at + 1 < section.blocks.size() && section.blocks[at + 1].paragraph()) {
                    // Deleting the paragraph mark joins the next paragraph on.
                    auto& next = section.blocks[at + 1].paragraph()->inlines;
                    p->inlines.insert(p->inlines.end(), next.begin(), next.end());
                    section.blocks.erase(section.blocks.begin() + std::ptrdiff_t(at) + 1);
                    return "join";
                }
                const std::size_t from = space_in(text->text);
                const std::size_t to = text->text.find(' ', from + 1);
                text->text.erase(from, to == std::string::npos ? std::string::npos : to - from);
                return "deletion";
            }
            case 4: {
                tm::Table* table = block.table();
                if (!table || table->rows.size() < 2) break;
                const std::size_t r = 1 + rng_() % (table->rows.size() - 1);
                if (rng_() % 2) {
                    // Typing in a cell: the table is the same object with other content.
                    for (tm::Block& b : table->rows[r].cells.front().blocks)
                        if (tm::Paragraph* cp = b.paragraph())
                            if (tm::Inline::Text* t = first_text(*cp)) {
                                t->text += " " + words_.words(3);
                                return "typing in a cell";
                            }
                    break;
                }
                table->rows.insert(table->rows.begin() + std::ptrdiff_t(r), table->rows[r]);
                return "table row";
            }
            case 5: {
                if (!p) break;
                tm::Inline::Picture pic;
                pic.media = "media/dot.png";
                pic.width = tavrinel_core::units::Length{INCH / 2};
                pic.height = tavrinel_core::units::Length{INCH / 2 + std::int64_t(rng_() % 4) * INCH / 4};
                if (rng_() % 2) {
                    tm::Anchor a;
                    a.rel_x = tm::styles::AnchorRel::Column;
                    a.rel_y = tm::styles::AnchorRel::Paragraph;
                    a.wrap = static_cast<tm::Wrap>(rng_() % 4);
                    pic.anchor = a;
                }
                pic.props = face();
                p->inlines.insert(p->inlines.begin(), tm::Inline(std::move(pic)));
                return "picture";
            }
            case 6: {
                if (at == 0) break;
                // A section break before the block: the blocks before it get a section of their own.
                tm::Section head;
                head.props = section.props;
                head.props.columns = std::uint16_t(1 + rng_() % 2);
                head.props.start = rng_() % 2 ? tm::SectionStart::Continuous : tm::SectionStart::NextPage;
                // Sometimes counting pages anew, which the pages after it show in their headers.
                if (rng_() % 3 == 0) head.props.page_number_start = std::uint32_t(1 + rng_() % 5);
                head.headers = section.headers, head.footers = section.footers;
                head.blocks.assign(std::make_move_iterator(section.blocks.begin()),
                                   std::make_move_iterator(section.blocks.begin() + std::ptrdiff_t(at)));
                section.blocks.erase(section.blocks.begin(), section.blocks.begin() + std::ptrdiff_t(at));
                d.sections.insert(d.sections.begin() + (&section - d.sections.data()), std::move(head));
                return "section break";
            }
            default: {
                if (!p || !text) break;
                // A style change: keeping with the next paragraph, or the type size.
                if (rng_() % 2) {
                    p->props.keep_next = !p->props.keep_next.value_or(false);
                    return "keep with next";
                }
                text->props.size = tavrinel_core::units::Length{std::int64_t(9 + rng_() % 10) * 12700};
                return "type size";
            }
        }
        return "nothing";
    }

  private:
    std::mt19937 rng_;
    Corpus& words_;

    static tm::Inline::Text* first_text(tm::Paragraph& p) {
        for (tm::Inline& i : p.inlines)
            if (auto* t = i.as<tm::Inline::Text>(); t && !t->text.empty()) return t;
        return nullptr;
    }
    // A space of the text (so a character boundary), or its end.
    std::size_t space_in(const std::string& s) {
        std::vector<std::size_t> spaces;
        for (std::size_t i = 0; i < s.size(); ++i)
            if (s[i] == ' ') spaces.push_back(i);
        return spaces.empty() ? s.size() : spaces[rng_() % spaces.size()];
    }
};

// Every section's headers show the page number and its footers the page count.
void number_pages(tm::Document& doc) {
    for (tm::Section& s : doc.sections) {
        tm::Paragraph header, footer;
        header.inlines.push_back(tm::Inline::Field{tm::FieldKind::Page, face()});
        footer.inlines.push_back(tm::Inline::Text{"of ", face()});
        footer.inlines.push_back(tm::Inline::Field{tm::FieldKind::NumPages, face()});
        s.headers.default_page = std::vector<tm::Block>{tm::Block(std::move(header))};
        s.footers.default_page = std::vector<tm::Block>{tm::Block(std::move(footer))};
    }
}

// Page fields in the body: every fifth paragraph goes on past a page break of
// its own to a PAGE field, with `count` a NUMPAGES field after it; the second
// section counts from 3 in lower roman.
void page_fields_in_body(tm::Document& doc, bool count) {
    std::size_t n = 0;
    for (tm::Section& s : doc.sections)
        for (tm::Block& b : s.blocks)
            if (tm::Paragraph* p = b.paragraph(); p && n++ % 5 == 0) {
                p->inlines.push_back(tm::Inline::Break{tm::BreakType::Page, face()});
                p->inlines.push_back(tm::Inline::Text{"pg ", face()});
                p->inlines.push_back(tm::Inline::Field{tm::FieldKind::Page, face()});
                if (!count) continue;
                p->inlines.push_back(tm::Inline::Text{" of ", face()});
                p->inlines.push_back(tm::Inline::Field{tm::FieldKind::NumPages, face()});
            }
    if (doc.sections.size() > 1) {
        doc.sections[1].props.page_number_start = 3;
        doc.sections[1].props.page_number_format = tm::numbering::NumFormat::LowerRoman;
    }
}

// Notes, headers and footers taken out, tables made paragraphs and a page break after every
// fourth: one section where no page shows its number, so pages may move.
void without_numbers(tm::Document& doc) {
    doc.sections.resize(1);
    doc.sections[0].headers = {};
    doc.sections[0].footers = {};
    doc.footnotes.clear();
    doc.endnotes.clear();
    std::size_t n = 0;
    for (tm::Block& b : doc.sections[0].blocks) {
        if (b.table()) {
            tm::Paragraph p;
            p.inlines.push_back(tm::Inline::Text{"a table was here", face()});
            b = tm::Block(std::move(p));
        }
        tm::Paragraph& p = *b.paragraph();
        std::erase_if(p.inlines, [](const tm::Inline& i) { return i.as<tm::Inline::NoteRef>() != nullptr; });
        if (n++ % 4 == 3) p.inlines.push_back(tm::Inline::Break{tm::BreakType::Page, face()});
    }
}

// The paragraph layout cache's two budgets: held ready, and all.
using Budgets = std::pair<std::size_t, std::size_t>;

// Fifty seeded edits per seed, each pass checked against a full one; with
// budgets, the paragraph layouts are kept within them from the first edit on.
void seeded_edits(std::initializer_list<unsigned> seeds, std::optional<Budgets> budget) {
    const auto& fonts = layout_test::store();
    // From 41 on, one section where pages may move.
    for (unsigned seed : seeds) {
        Corpus corpus(seed);
        tm::Document doc = seed < 41 ? corpus.document(3, 4, 6) : corpus.document(1, 40, 6);
        if (seed < 41 && seed % 2) number_pages(doc);
        if (seed >= 35 && seed < 41) page_fields_in_body(doc, seed == 37);
        if (seed >= 41) without_numbers(doc);
        Editor editor(seed * 7, corpus);
        KeptLayout kept = layout_document_kept(fonts, doc);
        ASSERT_EQ(difference(kept.laid, layout_document_with_outline(fonts, doc)), "");
        if (budget)
            kept.layouts = std::make_unique<tavrinel_layout::paragraph::LayoutCache>(budget->first, budget->second);
        for (int n = 0; n < 50; ++n) {
            const tm::Document before = doc;
            const std::string what = editor.edit(doc);
            const BlockEdit edit = edit_between(before, doc);
            kept = relayout_document(fonts, doc, std::move(kept), edit);
            const std::string fault = difference(kept.laid, layout_document_with_outline(fonts, doc));
            ASSERT_EQ(fault, "") << kept.laid.pages.size() << " pages, seed " << seed << ", edit " << n << ": " << what
                                 << " at block " << edit.first;
            if (budget)
                ASSERT_TRUE(kept.layouts->ready_bytes() <= budget->first && kept.layouts->bytes() <= budget->second)
                    << "seed " << seed << ", edit " << n;
        }
    }
}

TEST(Relayout, SeededEditsEqualAFullPass) {
    REQUIRE_BUNDLE();
    seeded_edits({31u, 32u, 33u, 34u, 35u, 36u, 37u, 41u, 42u, 43u, 44u}, std::nullopt);
}

// Budgets of a few paragraphs: every pass packs layouts, lets some go, and
// unpacks or lays them out again.
TEST(Relayout, SeededEditsUnderSmallLayoutBudgetsEqualAFullPass) {
    REQUIRE_BUNDLE();
    seeded_edits({31u, 35u, 37u, 41u}, Budgets{16u << 10, 48u << 10});
}

// `count` plain paragraphs of a few lines each, a page break after every
// third when asked.
std::vector<tm::Block> long_paragraphs(int count, bool page_breaks) {
    std::vector<tm::Block> body;
    for (int i = 0; i < count; ++i) {
        std::string text = "paragraph " + std::to_string(i);
        for (int w = 0; w < 30; ++w) text += " widow column margin";
        tm::Paragraph p;
        p.inlines.push_back(tm::Inline::Text{std::move(text), face()});
        if (page_breaks && i % 3 == 2) p.inlines.push_back(tm::Inline::Break{tm::BreakType::Page, face()});
        body.push_back(tm::Block(std::move(p)));
    }
    return body;
}

// The paragraph at or after the middle block of the first section: somewhere on the middle pages.
tm::Paragraph& middle_paragraph(tm::Document& doc) {
    std::size_t at = doc.sections[0].blocks.size() / 2;
    while (!doc.sections[0].blocks[at].paragraph()) ++at;
    return *doc.sections[0].blocks[at].paragraph();
}

// A word typed in the middle of a long document: the pages before it and
// those after the first page that starts as before are the earlier ones.
TEST(Relayout, ATypedWordReusesThePagesAroundIt) {
    REQUIRE_BUNDLE();
    const auto& fonts = layout_test::store();
    Corpus corpus(5);
    tm::Document doc = corpus.document(1, 60, 1);
    KeptLayout kept = layout_document_kept(fonts, doc);
    ASSERT_GE(kept.laid.pages.size(), 4u);
    auto first_text = [](const Page& page) -> const std::string* {
        for (const PageItem& item : page.items)
            if (const auto* g = std::get_if<Glyphs>(&item)) return g->text.get();
        return nullptr;
    };
    std::vector<const std::string*> texts;
    for (const Page& page : kept.laid.pages) texts.push_back(first_text(page));
    const tm::Document before = doc;
    middle_paragraph(doc).inlines.push_back(tm::Inline::Text{" word", face()});
    const std::size_t pages = kept.laid.pages.size();
    kept = relayout_document(fonts, doc, std::move(kept), edit_between(before, doc));
    ASSERT_EQ(difference(kept.laid, layout_document_with_outline(fonts, doc)), "");
    ASSERT_EQ(kept.laid.pages.size(), pages);
    EXPECT_EQ(first_text(kept.laid.pages.front()), texts.front()) << "the first page is laid out again";
    EXPECT_EQ(first_text(kept.laid.pages.back()), texts.back()) << "the last page is laid out again";
}

// A paragraph that grows by a page, and shrinks back: where no page shows
// its number the pages after it are the earlier ones, moved, not a second
// set laid out beside them; where a footer shows the numbers they are laid
// out again. Either way the pages equal a whole pass.
TEST(Relayout, PagesAfterAnAddedPageAreTheEarlierOnesMoved) {
    REQUIRE_BUNDLE();
    const auto& fonts = layout_test::store();
    struct Case {
        const char* name;
        bool numbered;   // page numbers in the footers
        bool last_kept;  // the last page is the earlier pass's
    };
    const Case cases[] = {
        {"no number shown", false, true},
        {"numbers in the footer", true, false},
    };
    auto first_text = [](const Page& page) -> const std::string* {
        for (const PageItem& item : page.items)
            if (const auto* g = std::get_if<Glyphs>(&item)) return g->text.get();
        return nullptr;
    };
    for (const Case& c : cases) {
        // Plain paragraphs, a page break after every third, where the pages
        // after an edit meet the earlier ones again (the corpus's notes would
        // show numbers of their own).
        tm::Document doc = layout_test::doc_with(long_paragraphs(60, true));
        if (c.numbered) number_pages(doc);
        KeptLayout kept = layout_document_kept(fonts, doc);
        const std::size_t pages = kept.laid.pages.size();
        ASSERT_GE(pages, 4u) << c.name;
        const tm::Document before = doc;
        std::string words;
        for (int i = 0; i < 3000; ++i) words += " word";
        middle_paragraph(doc).inlines.push_back(tm::Inline::Text{words, face()});
        const std::string* last = first_text(kept.laid.pages.back());
        kept = relayout_document(fonts, doc, std::move(kept), edit_between(before, doc));
        ASSERT_EQ(difference(kept.laid, layout_document_with_outline(fonts, doc)), "") << c.name;
        ASSERT_GT(kept.laid.pages.size(), pages) << c.name << ": the words add a page";
        EXPECT_EQ(first_text(kept.laid.pages.back()) == last, c.last_kept) << c.name << ", grown";
        // And back: the pages move up again.
        const tm::Document grown = doc;
        middle_paragraph(doc).inlines.pop_back();
        kept = relayout_document(fonts, doc, std::move(kept), edit_between(grown, doc));
        ASSERT_EQ(difference(kept.laid, layout_document_with_outline(fonts, doc)), "") << c.name;
        ASSERT_EQ(kept.laid.pages.size(), pages) << c.name;
        EXPECT_EQ(first_text(kept.laid.pages.back()) == last, c.last_kept) << c.name << ", shrunk";
        // A later edit restarts from the moved checkpoints.
        middle_paragraph(doc).inlines.push_back(tm::Inline::Text{words, face()});
        kept = relayout_document(fonts, doc, std::move(kept), edit_between(before, doc));
        ASSERT_EQ(difference(kept.laid, layout_document_with_outline(fonts, doc)), "") << c.name << ", again";
    }
}

// Words added near the end that add pages: without headers or footers the
// pages before the one they start on are the earlier pass's; where footers
// show the numbers every page gets its footer anew. Either way the pages
// equal a whole pass.
TEST(Relayout, PagesBeforeAnEditThatAddsPagesStandWithoutHeadersOrFooters) {
    REQUIRE_BUNDLE();
    const auto& fonts = layout_test::store();
    struct Case {
        const char* name;
        bool numbered;    // page numbers in the footers
        bool first_kept;  // the first page is the earlier pass's
    };
    const Case cases[] = {
        {"no header or footer", false, true},
        {"numbers in the footer", true, false},
    };
    for (const Case& c : cases) {
        tm::Document doc = layout_test::doc_with(long_paragraphs(40, false));
        if (c.numbered) number_pages(doc);
        KeptLayout kept = layout_document_kept(fonts, doc);
        const std::size_t pages = kept.laid.pages.size();
        ASSERT_GE(pages, 3u) << c.name;
        const tm::Document before = doc;
        std::string words;
        for (int i = 0; i < 3000; ++i) words += " word";
        doc.sections[0].blocks.back().paragraph()->inlines.push_back(tm::Inline::Text{words, face()});
        Relaid relaid = relayout_aside(fonts, doc, kept, edit_between(before, doc));
        const bool first_taken =
            std::ranges::find(relaid.taken, std::pair<std::size_t, std::size_t>{0, 0}) != relaid.taken.end();
        kept = splice(kept, std::move(relaid));
        ASSERT_EQ(difference(kept.laid, layout_document_with_outline(fonts, doc)), "") << c.name;
        ASSERT_GT(kept.laid.pages.size(), pages) << c.name << ": the words add pages";
        EXPECT_EQ(first_taken, c.first_kept) << c.name;
        EXPECT_EQ(kept.relaid_from > 0, c.first_kept) << c.name;
    }
}

// A pass that throws half-way leaves the earlier one whole: the relayout is
// built aside and spliced in only once it stands.
TEST(Relayout, APassThatThrowsLeavesTheEarlierOneWhole) {
    REQUIRE_BUNDLE();
    const auto& fonts = layout_test::store();
    Corpus corpus(5);
    tm::Document doc = corpus.document(1, 60, 1);
    KeptLayout kept = layout_document_kept(fonts, doc);
    const Laidout earlier = layout_document_with_outline(fonts, doc);
    const tm::Document before = doc;
    middle_paragraph(doc).inlines.push_back(tm::Inline::Text{" word", face()});
    const BlockEdit edit = edit_between(before, doc);
    struct Thrown {};
    tavrinel_layout::document::testing::set_block_hook([&](std::size_t block) {
        if (block > edit.after_end) throw Thrown{};
    });
    EXPECT_THROW((void)relayout_aside(fonts, doc, kept, edit), Thrown);
    tavrinel_layout::document::testing::set_block_hook({});
    EXPECT_EQ(difference(kept.laid, earlier), "");
    kept = relayout_document(fonts, doc, std::move(kept), edit);
    EXPECT_EQ(difference(kept.laid, layout_document_with_outline(fonts, doc)), "");
}

// Two tables alike in every value are still two tables: each line names a
// paragraph of its own table, before and after typing into the first.
TEST(Relayout, EqualTablesKeepTheirOwnParagraphs) {
    REQUIRE_BUNDLE();
    const auto& fonts = layout_test::store();
    Corpus corpus(12);
    tm::Document doc = corpus.document(1, 3, 1);
    tm::Table table;
    table.grid = {tavrinel_core::units::Length{2 * INCH}, tavrinel_core::units::Length{2 * INCH}};
    for (int r = 0; r < 3; ++r) {
        tm::TableRow row;
        for (int c = 0; c < 2; ++c) {
            tm::Paragraph p;
            p.inlines.push_back(tm::Inline::Text{corpus.words(4), face()});
            tm::TableCell cell;
            cell.blocks.push_back(tm::Block(std::move(p)));
            row.cells.push_back(std::move(cell));
        }
        table.rows.push_back(std::move(row));
    }
    auto& blocks = doc.sections[0].blocks;
    blocks.insert(blocks.begin() + 1, tm::Block(table));
    blocks.insert(blocks.begin() + 2, tm::Block(table));
    KeptLayout kept = layout_document_kept(fonts, doc);
    ASSERT_EQ(difference(kept.laid, layout_document_with_outline(fonts, doc)), "");
    blocks[1].table()->rows[1].cells[0].blocks[0].paragraph()->inlines[0].as<tm::Inline::Text>()->text += " typed";
    kept = relayout_document(fonts, doc, std::move(kept), {1, 2, 2});
    EXPECT_EQ(difference(kept.laid, layout_document_with_outline(fonts, doc)), "");
}

// A table whose cells read the pass's running state is laid out again: a
// list item, a note mark and a page number in a cell change with an edit
// before the table that leaves the table itself alone.
TEST(Relayout, TablesReadingThePassStateFollowEditsBeforeThem) {
    REQUIRE_BUNDLE();
    const auto& fonts = layout_test::store();
    using Make = tm::Inline (*)(tm::Document&);
    const std::pair<const char*, Make> cases[] = {
        {"list item",
         [](tm::Document&) -> tm::Inline {
             return tm::Inline::Text{"item", face()};
         }},
        {"note mark",
         [](tm::Document& d) -> tm::Inline {
             tm::Paragraph note;
             note.inlines.push_back(tm::Inline::Text{"note text", face()});
             d.footnotes["cell"] = {tm::Block(std::move(note))};
             return tm::Inline::NoteRef{"cell", face(), false, false};
         }},
        {"page number",
         [](tm::Document&) -> tm::Inline {
             return tm::Inline::Field{tm::FieldKind::Page, face()};
         }},
    };
    for (const auto& [name, make] : cases) {
        Corpus corpus(14);
        tm::Document doc = corpus.document(1, 3, 1);
        auto& blocks = doc.sections[0].blocks;
        tm::Paragraph item;
        item.props.numbering = tm::styles::NumRef{1, 0};
        item.inlines.push_back(tm::Inline::Text{"first", face()});
        tm::Paragraph note_before;
        tm::Paragraph cell_text = item;
        if (std::string_view(name) != "list item") cell_text.props.numbering.reset();
        cell_text.inlines.push_back(make(doc));
        if (std::string_view(name) == "note mark") {
            note_before.inlines.push_back(tm::Inline::Text{"before", face()});
            note_before.inlines.push_back(tm::Inline::NoteRef{"before", face(), false, false});
            doc.footnotes["before"] = doc.footnotes["cell"];
        }
        tm::Table table;
        table.grid = {tavrinel_core::units::Length{3 * INCH}};
        table.rows.emplace_back().cells.emplace_back().blocks.push_back(tm::Block(std::move(cell_text)));
        blocks.insert(blocks.begin() + 1, tm::Block(item));
        blocks.insert(blocks.begin() + 2, tm::Block(std::move(table)));
        KeptLayout kept = layout_document_kept(fonts, doc);
        // Before the table: another list item, a note mark, or a page break.
        tm::Paragraph inserted = item;
        if (std::string_view(name) == "note mark") inserted = note_before;
        if (std::string_view(name) == "page number") {
            inserted.props.numbering.reset();
            inserted.inlines.push_back(tm::Inline::Break{tm::BreakType::Page, face()});
            inserted.inlines.push_back(tm::Inline::Text{"after the break", face()});
        }
        blocks.insert(blocks.begin() + 2, tm::Block(std::move(inserted)));
        // A paragraph after the break too: the table is laid out once the new page has begun.
        tm::Paragraph after;
        after.inlines.push_back(tm::Inline::Text{"after", face()});
        blocks.insert(blocks.begin() + 3, tm::Block(std::move(after)));
        kept = relayout_document(fonts, doc, std::move(kept), {2, 2, 4});
        EXPECT_EQ(difference(kept.laid, layout_document_with_outline(fonts, doc)), "") << name;
    }
}

// A page break typed just before a table whose cell shows the page number:
// relaid out from the edit, the cell shows the new page, as a full pass does.
TEST(Relayout, PageFieldInACellRightAfterATypedPageBreak) {
    REQUIRE_BUNDLE();
    const auto& fonts = layout_test::store();
    Corpus corpus(14);
    tm::Document doc = corpus.document(1, 3, 1);
    auto& blocks = doc.sections[0].blocks;
    tm::Paragraph cell_text;
    cell_text.inlines.push_back(tm::Inline::Text{"cell on ", face()});
    cell_text.inlines.push_back(tm::Inline::Field{tm::FieldKind::Page, face()});
    tm::Table table;
    table.grid = {tavrinel_core::units::Length{3 * INCH}};
    table.rows.emplace_back().cells.emplace_back().blocks.push_back(tm::Block(std::move(cell_text)));
    blocks.insert(blocks.begin() + 1, tm::Block(std::move(table)));
    KeptLayout kept = layout_document_kept(fonts, doc);
    tm::Paragraph broken;
    broken.inlines.push_back(tm::Inline::Text{"before", face()});
    broken.inlines.push_back(tm::Inline::Break{tm::BreakType::Page, face()});
    blocks.insert(blocks.begin() + 1, tm::Block(std::move(broken)));
    kept = relayout_document(fonts, doc, std::move(kept), {1, 1, 2});
    EXPECT_EQ(difference(kept.laid, layout_document_with_outline(fonts, doc)), "");
    std::vector<std::pair<std::size_t, std::string>> seen;
    for (std::size_t p = 0; p < kept.laid.pages.size(); ++p)
        for (const auto& line : tavrinel_layout::text_lines::page_lines(kept.laid.pages[p]))
            if (line.text.starts_with("cell on ")) seen.emplace_back(p + 1, line.text);
    EXPECT_EQ(seen, (std::vector<std::pair<std::size_t, std::string>>{{2, "cell on 2"}}));
}

// A page break typed into a paragraph ahead of its PAGE field: the field then
// shows the next page, in a section counting from 5.
TEST(Relayout, PageFieldAfterABreakTypedIntoItsParagraph) {
    REQUIRE_BUNDLE();
    const auto& fonts = layout_test::store();
    Corpus corpus(15);
    tm::Document doc = corpus.document(1, 3, 1);
    doc.sections[0].props.page_number_start = 5;
    auto& blocks = doc.sections[0].blocks;
    tm::Paragraph field;
    field.inlines.push_back(tm::Inline::Text{"before", face()});
    field.inlines.push_back(tm::Inline::Text{"pg ", face()});
    field.inlines.push_back(tm::Inline::Field{tm::FieldKind::Page, face()});
    blocks.insert(blocks.begin() + 1, tm::Block(std::move(field)));
    KeptLayout kept = layout_document_kept(fonts, doc);
    auto& inlines = blocks[1].paragraph()->inlines;
    inlines.insert(inlines.begin() + 1, tm::Inline::Break{tm::BreakType::Page, face()});
    kept = relayout_document(fonts, doc, std::move(kept), {1, 2, 2});
    EXPECT_EQ(difference(kept.laid, layout_document_with_outline(fonts, doc)), "");
    std::vector<std::pair<std::size_t, std::string>> seen;
    for (std::size_t p = 0; p < kept.laid.pages.size(); ++p)
        for (const auto& line : tavrinel_layout::text_lines::page_lines(kept.laid.pages[p]))
            if (line.text.starts_with("pg ")) seen.emplace_back(p + 1, line.text);
    EXPECT_EQ(seen, (std::vector<std::pair<std::size_t, std::string>>{{2, "pg 6"}}));
}

// A section counting its pages anew changes the numbers the later pages show
// while their text stays where it was: those pages are kept, their headers not.
TEST(Relayout, RestartedPageNumbersReachTheKeptPages) {
    REQUIRE_BUNDLE();
    const auto& fonts = layout_test::store();
    Corpus corpus(8);
    tm::Document doc = corpus.document(2, 40, 1);
    number_pages(doc);
    KeptLayout kept = layout_document_kept(fonts, doc);
    const std::size_t first = doc.sections[0].blocks.size();
    doc.sections[1].props.page_number_start = 40;
    kept = relayout_document(fonts, doc, std::move(kept), {first, first + 1, first + 1});
    EXPECT_EQ(difference(kept.laid, layout_document_with_outline(fonts, doc)), "");
}

}  // namespace TAVRINEL_FILE_LOCAL
