// Find and replace on the generated 500-page document with a word in 2,000
// of its paragraphs: selecting the next match, and replacing every match
// with its relayout beside a full pass and the editor's replacements alone,
// and every comment's state and text on a document with 500 comments, all in
// the same run; LibreOffice Writer doing the same through python3-uno
// (writer_find.py, the bridge's empty-call cost taken off) beside.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "layout_corpus.h"
#include "median.h"
#include "shell.h"
#include "tavrinel-edit/editor.h"
#include "tavrinel-ffi/doc/body.h"
#include "tavrinel-ffi/doc/find.h"
#include "tavrinel-ffi/doc/handle.h"
#include "tavrinel-ffi/doc/review.h"
#include "tavrinel-ffi/tavrinel.h"
#include "tavrinel-layout/font.h"
#include "tavrinel-layout/pages/pagination.h"

namespace {

namespace tm = tavrinel_text_model;
namespace ld = tavrinel_layout::document;
namespace edit = tavrinel_ffi::edit;

constexpr int ROUNDS = 5;
constexpr std::size_t OCCURRENCES = 2000;
// Both words are arrays, so sizeof minus 1 gives the length without the closing null, 10 for each.
// The replacement doesn't contain the word, so replaced text never matches again.
constexpr char WORD[] = "zzfindword";
constexpr char REPLACEMENT[] = "zzreplaced";

// Dereferences the shared store, so it may be called only after main() has found that store to be
// non-null.
const tavrinel_layout::font::FontStore& fonts() {
    return *tavrinel_layout::font::shared_store();
}

std::string load() {
    return bench::shell("cut -d' ' -f1-3 /proc/loadavg");
}

// Lays out a small probe to learn how many pages a size of 10 gives, then scales to about 500. If
// the probe fills 20 pages, the size asked for is 10 * 500 / 20 = 250. The lower bound of 1 keeps
// the division from failing on an empty layout.
tm::Document generated() {
    layout_corpus::Corpus probe(2026);
    const std::size_t per_ten =
        std::max<std::size_t>(1, ld::layout_document_with_outline(fonts(), probe.document(10)).pages.size());
    // A second corpus from the same seed, so the document doesn't depend on what the probe has
    // already drawn.
    layout_corpus::Corpus corpus(2026);
    tm::Document d = corpus.document(int(10 * 500 / per_ten));
    // The word at the end of paragraphs spread evenly over the body.
    std::vector<tm::Paragraph*> texts;
    for (auto& block : d.sections[0].blocks)
        if (tm::Paragraph* p = block.paragraph(); p && !p->inlines.empty() && p->inlines.back().as<tm::Inline::Text>())
            texts.push_back(p);
    // Spreads the words by index: with 5,000 candidates, i = 0, 1, 2 and 1999 pick 0, 2, 5 and
    // 4997. With fewer than 2,000 candidates some paragraphs get the word more than once, which
    // keeps the total at 2,000. The leading space keeps it a word of its own.
    for (std::size_t i = 0; i < OCCURRENCES && !texts.empty(); ++i)
        texts[i * texts.size() / OCCURRENCES]->inlines.back().as<tm::Inline::Text>()->text += std::string(" ") + WORD;
    return d;
}

// Writer's rows from writer_find.py: name and median seconds.
std::map<std::string, double> writer(const std::filesystem::path& docx, const std::filesystem::path& commented,
                                     const std::filesystem::path& profile) {
    const std::string out = bench::shell("/usr/bin/python3 '" BENCH_DIR "/writer_find.py' '" + docx.string() + "' '" +
                                         commented.string() + "' '" + profile.string() + "' " + WORD + " " +
                                         REPLACEMENT + " " + std::to_string(ROUNDS) + " 2>/dev/null");
    // Reading stops at the first pair that doesn't parse, so a failed run leaves an empty or
    // partial map; main() looks for the rows it needs before printing them.
    std::map<std::string, double> rows;
    std::istringstream in(out);
    std::string name;
    double value = 0;
    while (in >> name >> value) rows[name] = value;
    return rows;
}

// Builds a new handle from the document, or returns null when that fails. The caller frees it with
// tavrinel_doc_free.
TavrinelDoc* handle_of(const tm::Document& d) {
    auto made = tavrinel_ffi::render::make_doc(d);
    return made ? tavrinel_ffi::render::publish(std::move(*made)) : nullptr;
}

}  // namespace

int main() {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    std::printf("load average %s", load().c_str());
    // The first use of the store, after the setenv above, which leaves a fonts folder already in
    // the environment as it is.
    if (!tavrinel_layout::font::shared_store()) {
        std::printf("no fonts\n");
        return 1;
    }
    const tm::Document document = generated();
    TavrinelDoc* d = handle_of(document);
    if (!d) {
        std::printf("no handle: %s\n", tavrinel_last_error());
        return 1;
    }
    const std::size_t matches = edit::find_all(document, WORD, 0).size();
    std::printf("%zu pages, %zu matches\n", d->pages().size(), matches);

    // Each search starts from the middle paragraph. The second lambda puts the selection back
    // there between rounds; otherwise each round would carry on from the match found before.
    const std::uint32_t middle = tavrinel_doc_para_count(d) / 2;
    std::uint8_t found = 0;
    const double find = bench::median_seconds(
        ROUNDS, [&] { tavrinel_doc_find(d, WORD, sizeof WORD - 1, 0, &found); },
        [&] { tavrinel_doc_select_para(d, middle, 0, 0); });

    // Has to run before the replace rounds, which leave the handle's document without the word.
    const double scan = bench::median_seconds(ROUNDS, [&] { (void)edit::find_all(d->editor.doc, WORD, 0); });
    std::int32_t count = 0;
    // A replace uses up the matches, so each round needs a new handle. The lambda swaps d itself,
    // so d afterwards is the last round's handle, and that is the one freed at the end.
    const double replace_all = bench::median_seconds(
        ROUNDS,
        [&] { tavrinel_doc_replace_all(d, WORD, sizeof WORD - 1, REPLACEMENT, sizeof REPLACEMENT - 1, 0, &count); },
        [&] {
            tavrinel_doc_free(d);
            d = handle_of(document);
        });
    const double full_pass =
        bench::median_seconds(ROUNDS, [&] { (void)ld::layout_document_with_outline(fonts(), document); });
    // One editor per round, built beforehand so that copying the document stays out of the timing.
    // The timed body takes the next one by index, so it may run at most ROUNDS times.
    std::vector<tavrinel_edit::editor::Editor> editors;
    for (int i = 0; i < ROUNDS; ++i) editors.emplace_back(document);
    int round = 0;
    const double editor_alone = bench::median_seconds(ROUNDS, [&] {
        auto& ed = editors[round++];
        const auto all = edit::find_all(ed.doc, WORD, 0);
        // Works from the last match to the first, so a replacement can't shift the offsets of
        // matches still to come in the same paragraph. The two words are equally long now, but the
        // order matters as soon as they differ.
        for (auto m = all.rbegin(); m != all.rend(); ++m) {
            (void)ed.set_selection(m->para.at(m->start), m->para.at(m->end));
            (void)ed.insert_text(REPLACEMENT);
        }
    });
    std::printf("find the next of %zu matches: %.2f ms (line 5 ms), of which collecting the matches %.2f ms\n", matches,
                find * 1e3, scan * 1e3);
    // The ratio sets the replace against a full layout plus the bare edits: 300 ms against 200 +
    // 50 ms would print 1.20.
    std::printf(
        "replace all %d with relayout: %.1f ms; full pass %.1f ms + editor alone %.1f ms = %.1f ms, "
        "ratio %.2f (line 1.5)\n",
        count, replace_all * 1e3, full_pass * 1e3, editor_alone * 1e3, (full_pass + editor_alone) * 1e3,
        replace_all / (full_pass + editor_alone));

    // Every comment's state and text with 500 comments, each call building the order afresh.
    tm::Document commented = document;
    {
        std::vector<tm::Paragraph*> texts;
        for (auto& block : commented.sections[0].blocks)
            if (tm::Paragraph* p = block.paragraph()) texts.push_back(p);
        // Places the references evenly, every tenth paragraph if there are 5,000. The id in the
        // reference must equal the key in the comments map. The collected pointers stay valid
        // because only the paragraphs' inlines grow, not the list of blocks.
        for (int i = 0; i < 500 && !texts.empty(); ++i) {
            const std::string id = std::to_string(i);
            texts[static_cast<std::size_t>(i) * texts.size() / 500]->inlines.push_back(tm::Inline::CommentRef{id, {}});
            tm::Comment c;
            c.author = "Reviewer";
            c.blocks.push_back(tm::Paragraph{});
            commented.comments[id] = std::move(c);
        }
    }
    TavrinelDoc* with_comments = handle_of(commented);
    const double comments = bench::median_seconds(ROUNDS, [&] {
        char text[256];
        std::size_t length = 0;
        // The count is asked for again on every pass, so its cost is part of the figure as well.
        for (std::uint32_t i = 0; i < tavrinel_doc_comment_count(with_comments); ++i) {
            std::int32_t parent = 0, page = 0;
            std::uint8_t done = 0;
            std::int64_t x = 0, y = 0;
            tavrinel_doc_comment_state(with_comments, i, &parent, &done, &page, &x, &y);
            tavrinel_doc_comment_text(with_comments, i, 0, text, sizeof text, &length);
        }
    });
    // The cost of one order alone, to hold against the 1,000 state and text calls above: at 0.01
    // ms an order, those would spend about 10 ms on ordering.
    const double one_order =
        bench::median_seconds(ROUNDS, [&] { (void)edit::comments_in_order(with_comments->editor.doc); });
    std::printf("state and text of 500 comments: %.1f ms (line 20 ms); one comment order %.2f ms\n", comments * 1e3,
                one_order * 1e3);
    // Writer on the same two documents, saved as DOCX.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bench-ffi-find-" + std::to_string(::getpid()));
    // The process id in the name keeps two runs at once from sharing files or a Writer profile.
    // The whole folder is removed at the end.
    std::filesystem::create_directories(dir);
    // Saved from a new handle, because d has had its words replaced by now.
    TavrinelDoc* fresh = handle_of(document);
    const auto docx = dir / "find.docx", commented_docx = dir / "comments.docx";
    if (tavrinel_doc_save_docx(fresh, docx.c_str()) != 0 ||
        tavrinel_doc_save_docx(with_comments, commented_docx.c_str()) != 0) {
        std::printf("saving for Writer failed: %s\n", tavrinel_last_error());
    } else {
        auto w = writer(docx, commented_docx, dir / "profile");
        // Looking up a missing row with [] would quietly give 0, so this row is checked first as
        // the sign that the run got through.
        if (!w.contains("replace-all")) {
            std::printf("Writer run failed (soffice, python3-uno)\n");
        } else {
            const double call = w["empty-call"];
            std::printf("Writer (%.0f pages; one bridge call %.3f ms taken off each row):\n", w["pages"], call * 1e3);
            std::printf("    findNext %.2f ms (ours %.2f ms)\n", (w["find-next"] - call) * 1e3, find * 1e3);
            // This row covers two bridge calls, the replace and the page count, so the empty call
            // comes off twice: 0.900 s with a call of 0.001 s prints as 898.0 ms.
            std::printf("    replaceAll of %.0f and a page count %.1f ms (ours %.1f ms)\n", w["replaced"],
                        (w["replace-all"] - 2 * call) * 1e3, replace_all * 1e3);
            if (w.contains("annotations"))
                std::printf("    %.0f annotation fields' author, text and state %.1f ms (ours %.1f ms)\n",
                            w["comments"], w["annotations"] * 1e3, comments * 1e3);
            else
                std::printf("    the document with comments did not load in Writer (soffice ended)\n");
        }
    }
    tavrinel_doc_free(fresh);
    std::filesystem::remove_all(dir);
    tavrinel_doc_free(with_comments);
    std::printf("medians of %d; load average %s", ROUNDS, load().c_str());
    tavrinel_doc_free(d);
    return 0;
}
