// The text-document interface on the generated 500-page document: a typed
// character, a Backspace and an Enter in the middle of page 250, each with
// its relayout, beside `relayout_document` alone on the same edit and a full
// pass; the caret's rectangle, a click and a line move on page 480; and a
// text page rendered at zoom 1. LibreOffice Writer makes the same edits
// through python3-uno in the same run, and pdftoppm draws the same page of
// our PDF.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/docx_write/package.h"
#include "layout_corpus.h"
#include "median.h"
#include "shell.h"
#include "tavrinel-edit/core/units.h"
#include "tavrinel-ffi/doc/body.h"
#include "tavrinel-ffi/doc/frame.h"
#include "tavrinel-ffi/doc/handle.h"
#include "tavrinel-ffi/tavrinel.h"
#include "tavrinel-layout/font.h"
#include "tavrinel-layout/pages/pagination.h"
#include "tavrinel-raster/glyph_images.h"
#include "tavrinel-render/pdf.h"

namespace {

namespace fs = std::filesystem;
namespace tm = tavrinel_text_model;
namespace ld = tavrinel_layout::document;
namespace doc = tavrinel_ffi::doc;
namespace edit = tavrinel_ffi::edit;
namespace path = tavrinel_edit::path;

// Also the length of the run of x's that the typing row leaves behind, which the Backspace row
// then deletes, and the number of edits Writer is told to make.
constexpr int EDITS = 20;
// place_of() looks the markers up again after the trip through DOCX, and the Writer script is
// given the same two words, so both sides work at the same spots.
constexpr char EDIT_MARKER[] = "zzeditmark";
constexpr char MOVE_MARKER[] = "zzmovemark";

std::string load() {
    return bench::shell("cut -d' ' -f1-3 /proc/loadavg");
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Dereferences the store without a test; main checks that it exists before anything here asks for
// fonts.
const tavrinel_layout::font::FontStore& fonts() {
    return *tavrinel_layout::font::shared_store();
}

// The document as Writer and we both read it: written to DOCX and parsed back.
std::optional<tm::Document> through_docx(const tm::Document& d, const fs::path& file) {
    // A failure to write or to parse gives nullopt. Parsing uses the bytes in memory, while the
    // file is there for Writer to open.
    auto bytes = codec_ooxml::docx_write::write_docx_checked(d);
    if (!bytes) return std::nullopt;
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before anyone else opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    auto parsed = codec_ooxml::docx::read_docx(*bytes);
    if (!parsed) return std::nullopt;
    return std::move(*parsed);
}

// A top-level body paragraph ending in text that begins on the page.
tm::Paragraph* paragraph_starting(tm::Document& d, const ld::Laidout& laid, std::size_t page) {
    for (const auto& item : laid.pages.at(page).items) {
        const auto* map = std::get_if<ld::TextMap>(&item);
        // A first unit other than 0 means the text continues a paragraph begun earlier, so the map
        // is passed over. The source is then matched by identity, which ties the layout to this
        // very document: `laid` has to be made from `d`, not from a copy.
        if (!map || !map->source || map->range.first != 0) continue;
        for (auto& s : d.sections)
            for (auto& b : s.blocks)
                if (auto* p = b.paragraph(); p && tavrinel_ffi::edit::identity(*p) == map->source->paragraph &&
                                             !p->inlines.empty() && p->inlines.back().as<tm::Inline::Text>())
                    return p;
    }
    return nullptr;
}

// A top-level body paragraph ending in text that begins on the page, or on the nearest page after it.
tm::Paragraph* paragraph_on(tm::Document& d, const ld::Laidout& laid, std::size_t from) {
    // Gives null when no page from here to the end has a fitting paragraph, or when `from` is
    // already past the last page.
    for (std::size_t page = from; page < laid.pages.size(); ++page)
        if (tm::Paragraph* p = paragraph_starting(d, laid, page)) return p;
    return nullptr;
}

// The body paragraph holding `word`, and the unit offset just after it.
std::optional<std::pair<std::uint32_t, std::uint32_t>> place_of(const TavrinelDoc& d, std::string_view word) {
    // The index returned counts along this list, and edits() hands it to tavrinel_doc_select_para
    // as the paragraph number.
    const auto paths = edit::body_paragraphs(d.editor.doc);
    for (std::uint32_t i = 0; i < paths.size(); ++i) {
        auto para = path::paragraph(d.editor.doc, paths[i]);
        if (!para) continue;
        std::u32string units;
        for (char32_t c : tavrinel_edit::units::unit_chars(**para)) units.push_back(c);
        // Widened one byte at a time, which is right for ASCII words such as the markers but would
        // not decode UTF-8.
        const std::u32string w(word.begin(), word.end());
        const auto at = units.find(w);
        // The end of the word, not its start: a ten-letter marker found at unit 120 gives 130, so
        // typing there goes between the marker and the text after it.
        if (at != std::u32string::npos) return std::pair{i, static_cast<std::uint32_t>(at + w.size())};
    }
    return std::nullopt;
}

// The first three are medians in seconds and `relaid` is a number of pages. The zeros stand for a
// row that was not run, as when there is no style to change to.
struct Row {
    double total = 0, command = 0, alone = 0, relaid = 0;
};

// One kind of edit made EDITS times at the place: through the interface on
// `live`; and the same editor command on `mirror`, timed apart from the
// relayout, and `relayout_document` alone on the step it made.
// With `from` below the place's offset, [from, offset) is selected instead.
Row edits(TavrinelDoc* live, TavrinelDoc& mirror, ld::KeptLayout& kept, std::pair<std::uint32_t, std::uint32_t> at,
          const std::function<int(TavrinelDoc*)>& call,
          const std::function<void(tavrinel_edit::editor::Editor&)>& command, std::uint32_t from = UINT32_MAX) {
    std::vector<double> totals, commands, alones, relaid;
    // The default of UINT32_MAX is cut down to the offset itself, which leaves a bare caret. A
    // smaller value, such as 120 with an offset of 130, stays and selects those ten units.
    from = std::min(from, at.second);
    // Both handles are placed once, before the loop, so each edit starts where the one before left
    // the selection. A typing row therefore writes a run of characters rather than replacing one.
    tavrinel_doc_select_para(live, at.first, from, at.second);
    tavrinel_doc_select_para(&mirror, at.first, from, at.second);
    for (int n = 0; n < EDITS; ++n) {
        auto start = std::chrono::steady_clock::now();
        if (call(live) != 0) std::printf("the edit failed: %s\n", tavrinel_last_error());
        totals.push_back(seconds_since(start));
        relaid.push_back(double(live->layout.kept.relaid_to - live->layout.kept.relaid_from));
        // Taken before the command so that recorded_since() reports the blocks of this one step,
        // which is what relayout_document is then given.
        const doc::StepMark before = doc::mark(mirror);
        start = std::chrono::steady_clock::now();
        command(mirror.editor);
        commands.push_back(seconds_since(start));
        const doc::Change change = doc::recorded_since(mirror, before);
        start = std::chrono::steady_clock::now();
        // The layout is moved in and the new one takes its place, so `kept` follows the mirror's
        // document step by step. It is shared by all the rows: an edit to the mirror that skipped
        // this call would leave the next row starting from an outdated layout.
        kept = ld::relayout_document(fonts(), mirror.editor.doc, std::move(kept), change.blocks);
        alones.push_back(seconds_since(start));
        // Keeps the mirror handle's own layout in step with its document, outside the three timed
        // spans.
        mirror.relayout(change);
    }
    // Each column has its own median, so the four figures of a row need not come from the same
    // round.
    return {bench::median(totals), bench::median(commands), bench::median(alones), bench::median(relaid)};
}

double median_us(int rounds, const std::function<void()>& work) {
    return bench::median_seconds(rounds, work) * 1e6;
}

// Reads pairs of a name and a number, stopping at the first that does not parse. A script that
// prints nothing gives an empty map, which main reports as no figures.
std::map<std::string, double> writer(const fs::path& dir, const fs::path& docx) {
    const std::string out =
        bench::shell("/usr/bin/python3 '" TAVRINEL_BENCH_DIR "/tavrinel-ffi/writer_edits.py' '" + docx.string() +
                     "' '" + (dir / "writer-profile").string() + "' " + EDIT_MARKER + " " + MOVE_MARKER + " " +
                     std::to_string(EDITS) + " 2>/dev/null");
    std::map<std::string, double> rows;
    std::istringstream in(out);
    std::string name;
    double value = 0;
    while (in >> name >> value) rows[name] = value;
    return rows;
}

// Times the whole process, start-up and opening of the PDF included, which is why main also times
// a blank page and prints the difference. At -r 72 an inch is 72 pixels, as in our render at zoom
// 1.
double pdftoppm(const fs::path& pdf, int page, const fs::path& out) {
    const std::string command = "pdftoppm -r 72 -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                " -png '" + pdf.string() + "' '" + out.string() + "' 2>/dev/null";
    return bench::median_seconds(5, [&] { (void)bench::shell(command); });
}

// When the export fails, no file is written.
void write_pdf(const fs::path& file, std::span<const ld::Page> pages, const tm::Document& d) {
    auto pdf = tavrinel_render::pdf::export_pdf(fonts(), d.media, pages, {});
    if (pdf)
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(pdf->bytes.data()), std::streamsize(pdf->bytes.size()));
}

}  // namespace

// With "ours" only our figures are measured.
int main(int argc, char** argv) {
    const bool ours_only = argc > 1 && std::string_view(argv[1]) == "ours";
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    // The process id keeps runs going on at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("tavrinel-bench-doc-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::printf("load average %s", load().c_str());
    if (!tavrinel_layout::font::shared_store()) {
        std::printf("no fonts: %s\n", tavrinel_layout::font::shared_store().error().text.c_str());
        return 1;
    }

    // About 500 pages, as the layout's pagination bench makes them; marker
    // words on the pages the edits and moves happen on.
    tm::Document generated;
    {
        layout_corpus::Corpus probe(2026);
        // The size to ask for is scaled from a probe of 10: if that lays out to 25 pages, the
        // corpus is asked for 10 * 500 / 25 = 200. The lower bound of 1 keeps the division from
        // failing on an empty layout.
        const std::size_t per_ten =
            std::max<std::size_t>(1, ld::layout_document_with_outline(fonts(), probe.document(10)).pages.size());
        layout_corpus::Corpus corpus(2026);
        generated = corpus.document(int(10 * 500 / per_ten));
    }
    {
        // Both markers are placed from this one layout, made before either was added. Appending
        // text leaves a paragraph's identity alone, so the second search still matches, though the
        // pages may shift slightly afterwards.
        const ld::Laidout laid = ld::layout_document_with_outline(fonts(), generated);
        for (const auto& [page, word] :
             {std::pair{std::size_t{249}, EDIT_MARKER}, std::pair{std::size_t{479}, MOVE_MARKER}})
            if (tm::Paragraph* p = paragraph_on(generated, laid, std::min(page, laid.pages.size() - 1)))
                p->inlines.back().as<tm::Inline::Text>()->text += std::string(" ") + word + " end";
            else
                std::printf("no paragraph begins on page %zu of %zu\n", page + 1, laid.pages.size());
    }
    const fs::path docx = dir / "large.docx";
    // Both handles are built from the parsed result, not from `generated`, so anything the trip
    // through DOCX changes is the same for us and for Writer.
    auto large = through_docx(generated, docx);
    if (!large) {
        std::printf("the generated document did not go through DOCX\n");
        return 1;
    }
    // Two handles on equal documents: `live` is edited through the public interface, `mirror`
    // through the editor's commands, so that a command and its relayout can be timed apart.
    auto made = tavrinel_ffi::render::make_doc(*large);
    auto mirrored = tavrinel_ffi::render::make_doc(*large);
    if (!made || !mirrored) {
        std::printf("no handle: %s\n", tavrinel_last_error());
        return 1;
    }
    TavrinelDoc* live = tavrinel_ffi::render::publish(std::move(*made));
    TavrinelDoc& mirror = *tavrinel_ffi::render::publish(std::move(*mirrored));
    // A third layout, apart from the ones inside the handles, kept for timing relayout_document
    // alone.
    ld::KeptLayout kept = ld::layout_document_kept(fonts(), mirror.editor.doc);
    // Looked up in `live` but used for the mirror too, which holds as long as both come from the
    // same document and get the same edits.
    const auto edit_at = place_of(*live, EDIT_MARKER), move_at = place_of(*live, MOVE_MARKER);
    if (!edit_at || !move_at) {
        std::printf("the marker words are not in the document\n");
        return 1;
    }
    std::printf("%u pages; edits at paragraph %u, moves at paragraph %u\n", tavrinel_doc_page_count(live),
                edit_at->first, move_at->first);

    // Run before the edits, on the document as parsed. The section row below is printed as a
    // multiple of this figure.
    const double full =
        bench::median_seconds(3, [&] { (void)ld::layout_document_with_outline(fonts(), live->editor.doc); });
    using Editor = tavrinel_edit::editor::Editor;
    const Row typed = edits(
        live, mirror, kept, *edit_at, [](TavrinelDoc* d) { return tavrinel_doc_insert_text(d, "x", 1); },
        [](Editor& e) { (void)e.insert_text("x"); });
    // Has to follow the typing row. That row left EDITS x's after the marker, so with a marker
    // ending at 130 the caret starts at 150 and the 20 deletions bring the text back to what it
    // was.
    const Row backspace = edits(
        live, mirror, kept, {edit_at->first, edit_at->second + EDITS},
        [](TavrinelDoc* d) { return tavrinel_doc_key(d, 1, 0); }, [](Editor& e) { (void)e.delete_back_impl(false); });
    // The text before the caret stays in its paragraph, so the marker keeps its index and offset,
    // and the formatting rows below can go on using `edit_at`.
    const Row enter = edits(
        live, mirror, kept, *edit_at, [](TavrinelDoc* d) { return tavrinel_doc_key(d, 3, 0); },
        [](Editor& e) { (void)e.split_paragraph(); });

    // Formatting on page 250: bold on the marker word, a paragraph style, the
    // paragraph's tab stops; the editor's own command stands in for the
    // interface's tab edit on the mirror (the same head edit).
    const auto word = static_cast<std::uint32_t>(edit_at->second - std::string_view(EDIT_MARKER).size());
    const Row bold = edits(
        live, mirror, kept, *edit_at, [](TavrinelDoc* d) { return tavrinel_doc_toggle(d, 1); },
        [](Editor& e) { (void)e.toggle(tavrinel_edit::editor::Toggle::Bold); }, word);
    std::string other_style;
    // Stops at the first style of kind 0 whose id is not "Normal"; an empty string afterwards
    // means there was none.
    for (std::uint32_t i = 0; i < tavrinel_doc_style_count(live) && other_style.empty(); ++i) {
        TavrinelStyleInfo info{};
        if (tavrinel_doc_style_info(live, i, &info) == 0 && info.kind == 0 && std::string_view(info.id) != "Normal")
            other_style = info.id;
    }
    // One counter for each handle. Each round calls both lambdas, so a shared counter would give
    // `live` the even numbers and the mirror the odd ones, and neither would ever change its
    // style.
    int styled = 0, mirrored_style = 0;
    // The generated document may have no paragraph style to change to.
    if (other_style.empty()) std::printf("no paragraph style but Normal: the style row is left out\n");
    const Row style = other_style.empty()
                          ? Row{}
                          : edits(
                                live, mirror, kept, *edit_at,
                                [&](TavrinelDoc* d) {
                                    // Even rounds set the other style and odd rounds take it off
                                    // again, so each edit changes something. An empty id here
                                    // matches the nullopt on the mirror.
                                    return tavrinel_doc_set_para_style(d, styled++ % 2 ? "" : other_style.c_str());
                                },
                                [&](Editor& e) {
                                    (void)e.set_para_style(
                                        mirrored_style++ % 2 ? std::nullopt : std::optional<std::string>(other_style));
                                });
    int tabbed = 0, mirrored_tabs = 0;
    const Row tabs = edits(
        live, mirror, kept, *edit_at,
        [&](TavrinelDoc* d) {
            // The stop moves between 914400 and 1828800 from one round to the next, so no round
            // sets the tabs that are already there. The list on the mirror follows the same
            // sequence with its own counter.
            const TavrinelTabStop stop{(1 + tabbed++ % 2) * 914400, 1, 1};
            return tavrinel_doc_set_tabs(d, &stop, 1);
        },
        [&](Editor& e) {
            // The same head edit, replacing the list rather than merging into it.
            const std::vector<tm::styles::TabStop> list{{tm::Length{(1 + mirrored_tabs++ % 2) * 914400},
                                                         tm::styles::TabAlign::Center, tm::styles::TabLeader::Dot}};
            const auto spans = e.selected_paragraphs();
            // Returned from the step unchanged, so the next round formats the same paragraphs.
            const auto keep = e.selection;
            (void)e.run(
                tavrinel_edit::history::StepKind::ParaFormat, false,
                [&](tavrinel_edit::editor::Tx& tx) -> tavrinel_edit::Result<tavrinel_edit::history::Selection> {
                    for (const auto& span : spans) {
                        auto para = tavrinel_edit::path::paragraph(tx.doc, span.para);
                        if (!para) continue;
                        // The head is read whole, given the new tabs and written back, so the
                        // paragraph's other properties survive the edit.
                        auto head = tavrinel_edit::op::ParaHead::of(**para);
                        head.props.tabs = list;
                        if (auto done = tx.apply(tavrinel_edit::op::Op::SetParaHead{span.para, std::move(head)}); !done)
                            return std::unexpected(done.error());
                    }
                    return keep;
                });
        });
    // The page setup of the caret's section: its pages flow again.
    TavrinelSectionProps setup{};
    // Filled from the document first, because the whole structure is handed back below. Starting
    // from zeros would send zeros for each property but the left margin.
    tavrinel_doc_section_props(live, &setup);
    int margins = 0;
    const double section = bench::median_seconds(5, [&] {
        // Alternates between two widths, 1005840 first, so that successive rounds always ask for a
        // different margin.
        setup.margin_left = margins++ % 2 ? 914400 : 1005840;
        if (tavrinel_doc_set_section_props(live, &setup) != 0)
            std::printf("page setup failed: %s\n", tavrinel_last_error());
    });

    // Lines are made when first read after an edit, paragraph numbers over all pages then too.
    std::vector<double> first_reads, numbered;
    // Each round types again, since a second read without an edit in between would no longer be a
    // first read.
    for (int n = 0; n < EDITS; ++n) {
        tavrinel_doc_insert_text(live, "y", 1);
        std::int32_t at_page = 0;
        std::int64_t cx = 0, cy = 0, ch = 0;
        // Finds the page the keystroke landed on, and stays outside the timed spans.
        tavrinel_doc_caret_rect(live, &at_page, &cx, &cy, &ch);
        auto t = std::chrono::steady_clock::now();
        (void)tavrinel_doc_line_count(live, static_cast<std::uint32_t>(at_page));
        first_reads.push_back(seconds_since(t));
        std::int32_t number = 0;
        std::size_t length = 0;
        t = std::chrono::steady_clock::now();
        // Comes after the line count on purpose: the lines have been made by then, so this span
        // shows what the paragraph number adds. No text buffer is passed, and the coordinates are
        // not used.
        tavrinel_doc_line(live, static_cast<std::uint32_t>(at_page), 0, &number, &cx, &cy, &ch, &ch, nullptr, 0,
                          &length);
        numbered.push_back(seconds_since(t));
    }

    tavrinel_doc_select_para(live, move_at->first, move_at->second, move_at->second);
    std::int32_t page = 0;
    std::int64_t x = 0, y = 0, h = 0;
    const double caret = median_us(201, [&] { tavrinel_doc_caret_rect(live, &page, &x, &y, &h); });
    tavrinel_doc_caret_rect(live, &page, &x, &y, &h);
    // Aims at half the caret's height, so that the click falls inside the line and not on its
    // edge: with y = 1000 and h = 200 it goes to 1100.
    const double click = median_us(201, [&] { tavrinel_doc_click(live, page, x, y + h / 2, 1, 0); });
    int moves = 0;
    const double move = median_us(201, [&] { tavrinel_doc_move(live, moves++ % 2 ? 5 : 6, 0); });

    // Counted from 0, so this is page 250; pdftoppm counts from 1 and is given one more.
    const std::uint32_t render_page = 249;
    std::int64_t pw = 0, ph = 0;
    tavrinel_doc_page_size(live, render_page, &pw, &ph);
    // A page 7772400 units wide gives 7772400 * 72 / 914400 = 612 pixels. Multiplying first
    // matters, as the integer division would otherwise drop the fraction of an inch.
    const auto width = static_cast<std::uint32_t>(pw * 72 / 914400),
               height = static_cast<std::uint32_t>(ph * 72 / 914400);
    std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
    // Has to come before the warm rounds, as it is the page's first render through this handle.
    auto start = std::chrono::steady_clock::now();
    tavrinel_doc_render_page(live, render_page, 1.0f, pixels.data(), width * 4, width, height);
    const double cold = seconds_since(start);
    const double render = bench::median_seconds(
        20, [&] { tavrinel_doc_render_page(live, render_page, 1.0f, pixels.data(), width * 4, width, height); });

    // Every page twice, through the process's glyph images: their hit rate
    // and memory on the first and the second full render.
    auto& glyph_images = *tavrinel_raster::glyph_images::shared_store();
    // In `stats`, the hits, misses and evictions belong to one round, while bytes and entries are
    // the store's state at the end of it.
    struct FullRender {
        double seconds;
        tavrinel_raster::glyph_images::Stats stats;
    };
    std::vector<FullRender> full_renders;
    for (int round = 0; round < 2; ++round) {
        // The counters run on over the life of the process, so they are read before and after and
        // subtracted. Page 250 has already been drawn above, so the first round does not begin
        // with an unused store.
        const auto before = glyph_images.stats();
        const auto began = std::chrono::steady_clock::now();
        for (std::uint32_t p = 0; p < tavrinel_doc_page_count(live); ++p)
            tavrinel_doc_render_page(live, p, 1.0f, pixels.data(), width * 4, width, height);
        auto after = glyph_images.stats();
        after.hits -= before.hits, after.misses -= before.misses, after.evictions -= before.evictions;
        full_renders.push_back({seconds_since(began), after});
    }

    std::printf("ours, full pass of the document          %9.3f ms\n", full * 1e3);
    // The interface's share is a difference of medians: a total of 3.0 ms with 2.2 ms of relayout
    // alone leaves 0.8 ms. The command's time was taken on the mirror, not inside that total.
    for (const auto& [name, row] :
         {std::pair{"typed character", typed}, std::pair{"Backspace", backspace}, std::pair{"Enter", enter},
          std::pair{"bold on a word", bold}, std::pair{"paragraph style", style}, std::pair{"set_tabs", tabs}})
        std::printf(
            "ours, %-16s with relayout      %9.3f ms; relayout_document alone %7.3f ms; the interface's share "
            "%7.3f ms, of it the editor's command %7.3f ms; %.0f pages laid out anew\n",
            name, row.total * 1e3, row.alone * 1e3, (row.total - row.alone) * 1e3, row.command * 1e3, row.relaid);
    std::printf("ours, set_section_props on the caret's section (of %zu) %9.3f ms; %.2f times the full pass\n",
                live->editor.doc.sections.size(), section * 1e3, section / full);
    std::printf(
        "ours, after a keystroke: its page's lines %9.3f ms when first read; the first line with its paragraph "
        "number %0.3f ms\n",
        bench::median(first_reads) * 1e3, bench::median(numbered) * 1e3);
    std::printf("ours, caret_rect on page 480             %9.2f us\n", caret);
    std::printf("ours, click at the caret on page 480     %9.2f us\n", click);
    std::printf("ours, line move on page 480              %9.2f us\n", move);
    std::printf("ours, render page 250 at zoom 1          %9.3f ms warm (first %0.3f ms)\n", render * 1e3, cold * 1e3);
    for (std::size_t r = 0; r < full_renders.size(); ++r) {
        // With no lookups at all the divisor becomes 1, and the rate prints as 0.0% instead of
        // dividing zero by zero.
        const auto& f = full_renders[r];
        std::printf(
            "ours, %s full render at zoom 1, %u pages %9.1f ms; glyph images hit %.1f%% (%llu of %llu), "
            "%.1f MiB in %zu images, %llu evicted\n",
            r ? "second" : "first", tavrinel_doc_page_count(live), f.seconds * 1e3,
            100.0 * f.stats.hits / std::max<double>(1, f.stats.hits + f.stats.misses),
            static_cast<unsigned long long>(f.stats.hits),
            static_cast<unsigned long long>(f.stats.hits + f.stats.misses), f.stats.bytes / 1048576.0, f.stats.entries,
            static_cast<unsigned long long>(f.stats.evictions));
    }
    std::printf("load average %s", load().c_str());
    // What follows is the comparison with pdftoppm and Writer, which need those programs
    // installed.
    if (ours_only) return 0;

    // Drawn from the pages as they stand after the edits, and written before the handle that owns
    // them is freed.
    write_pdf(dir / "large.pdf", live->pages(), live->editor.doc);
    tavrinel_doc_free(live);
    // A copy of a real page with its content taken out, so the blank PDF keeps the page size. It
    // comes from the mirror because `live` is already gone.
    ld::Page blank = mirror.pages().front().clone();
    blank.items.clear();
    blank.regions.clear();
    write_pdf(dir / "blank.pdf", std::span(&blank, 1), mirror.editor.doc);
    const double ppm_page = pdftoppm(dir / "large.pdf", int(render_page) + 1, dir / "ppm");
    const double ppm_blank = pdftoppm(dir / "blank.pdf", 1, dir / "ppm-blank");
    std::printf("pdftoppm -r 72, page 250 of our PDF      %9.3f ms; a blank page %0.3f ms; difference %0.3f ms\n",
                ppm_page * 1e3, ppm_blank * 1e3, (ppm_page - ppm_blank) * 1e3);
    // Writer opens the DOCX saved before our edits, so it starts from the same text as we did.
    const auto w = writer(dir, docx);
    if (w.empty()) {
        std::printf("Writer: no figures (is LibreOffice with python3-uno installed?)\n");
    } else {
        // A missing row counts as zero, and nothing is then taken off.
        const double bridge = w.contains("empty-call") ? w.at("empty-call") : 0;
        std::printf("Writer: %0.0f pages; the bridge's empty call %0.3f ms, taken off the rows below\n",
                    w.contains("pages") ? w.at("pages") : 0.0, bridge * 1e3);
        // These rows make two calls through the bridge, the edit and the page count, so the empty
        // call comes off twice: 4.0 ms with a 0.3 ms bridge prints as 3.4 ms. The cursor row below
        // makes one call and loses it once.
        for (const auto& [name, label] :
             {std::pair{"type", "typed character"}, std::pair{"backspace", "Backspace"}, std::pair{"enter", "Enter"}})
            if (w.contains(name))
                std::printf("Writer, %-16s and a page count %9.3f ms\n", label, (w.at(name) - 2 * bridge) * 1e3);
        if (w.contains("go-down"))
            std::printf("Writer, view cursor goDown on page 480    %9.2f us\n", (w.at("go-down") - bridge) * 1e6);
    }
    std::printf("load average %s", load().c_str());
    fs::remove_all(dir);
    return 0;
}
