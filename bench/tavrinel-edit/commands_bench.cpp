// Editor commands as a user gives them, on generated documents of 50, 500
// and 2,000 pages: typing (also right after moving the caret to another
// paragraph), Backspace, Enter, an arrow key across a paragraph edge, select
// all then delete, and the undo of each; Backspace right after the editor's
// memo is made afresh (as after the document changed outside the editor),
// Backspace over a comment's only reference (which takes the comment) and
// its undo; tracked typing and Backspace; Tab in the last cell of a
// 1,000-row table (500 pages); then the same keystrokes on a rich-text
// editing core under node, side by side, where it has them (an inline image
// stands for the comment reference). Medians of 31 runs, in microseconds;
// each command is put back untimed before the next run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "generated_document.h"
#include "tavrinel-edit/editor.h"

namespace {

namespace ed = tavrinel_edit::editor;
namespace path = tavrinel_edit::path;
using tavrinel_edit::history::Selection;

constexpr int RUNS = 31;

double median_of(std::vector<double> xs) {
    std::sort(xs.begin(), xs.end());
    return xs[xs.size() / 2];
}

template <class F>
double micros(F&& f) {
    auto t = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t).count();
}

// The middle paragraph of the middle section that holds only text.
path::ParaPath plain_middle(const ed::Editor& e) {
    std::uint64_t s = e.doc.sections.size() / 2;
    const auto& list = e.doc.sections[s].blocks;
    for (std::uint64_t i = list.size() / 2; i < list.size(); ++i)
        if (const auto* p = list[i].paragraph();
            p && std::all_of(p->inlines.begin(), p->inlines.end(), [](const auto& x) {
                return x.template as<tavrinel_text_model::Inline::Text>() != nullptr;
            }))
            return path::ContainerPath{path::Body{s}, {}}.para(i);
    std::abort();
}

// The end of the first paragraph from the middle of the middle section that
// ends with a comment reference.
path::Pos after_reference(const ed::Editor& e) {
    std::uint64_t s = e.doc.sections.size() / 2;
    const auto& list = e.doc.sections[s].blocks;
    for (std::uint64_t i = list.size() / 2; i < list.size(); ++i)
        if (const auto* p = list[i].paragraph();
            p && !p->inlines.empty() && p->inlines.back().as<tavrinel_text_model::Inline::CommentRef>()) {
            auto para = path::ContainerPath{path::Body{s}, {}}.para(i);
            return para.at(e.len_of(para));
        }
    std::abort();
}

struct Row {
    const char* name;
    std::function<void(ed::Editor&)> set_up;  // untimed
    std::function<void(ed::Editor&)> command;
    bool undo_after = true;  // put back by undo, untimed
    bool tracked = false;    // changes tracked while it runs
};

// A table of `rows` rows of three cells, in the middle of the middle section.
path::ContainerPath add_long_table(ed::Editor& e, std::uint64_t rows) {
    tavrinel_text_model::TableRow row;
    for (int c = 0; c < 3; ++c) {
        tavrinel_text_model::TableCell cell;
        cell.blocks.push_back(edit_bench::paragraph(1));
        row.cells.push_back(std::move(cell));
    }
    tavrinel_text_model::Table table;
    table.rows.assign(rows, row);
    std::uint64_t s = e.doc.sections.size() / 2;
    auto& list = e.doc.sections[s].blocks;
    const std::uint64_t at = list.size() / 2;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), tavrinel_text_model::Block{std::move(table)});
    e.memo.learn(e.doc);
    return path::ContainerPath{path::Body{s}, {}}.cell(at, rows - 1, 2);
}

}  // namespace

int main() {
    std::map<std::pair<int, std::string>, double> ours;
    std::vector<std::string> names;
    for (int pages : {50, 500, 2000}) {
        ed::Editor e(edit_bench::generated(pages));
        const auto mid = plain_middle(e);
        const auto next = path::ParaPath{mid.container, mid.index + 1};
        auto at = [](path::Pos p) { return [p](ed::Editor& x) { (void)x.set_selection(p, p); }; };
        auto then = [](auto a, auto b) {
            return [a, b](ed::Editor& x) {
                a(x);
                b(x);
            };
        };
        auto type = [](ed::Editor& x) { (void)x.insert_text("x"); };
        auto backspace = [](ed::Editor& x) { (void)x.delete_backward(); };
        auto enter = [](ed::Editor& x) { (void)x.split_paragraph(); };
        auto select_all_delete = [](ed::Editor& x) {
            x.select_all();
            (void)x.delete_selection();
        };
        auto undo = [](ed::Editor& x) { (void)x.undo(); };
        const path::Pos inside = mid.at(40);
        const path::Pos reference = after_reference(e);
        auto relearn = [](ed::Editor& x) { x.memo.learn(x.doc); };
        // Typing once at the caret first lets the editor learn the story.
        type(e);
        e.undo();
        std::vector<Row> rows = {
            {"type", at(inside), type},
            {"type after a caret move", then(at(inside), at(next.at(e.len_of(next)))), type},
            {"Backspace", at(inside), backspace},
            {"Enter", at(inside), enter},
            {"arrow across a paragraph edge", at(mid.at(e.len_of(mid))), [](ed::Editor& x) { x.move_right(false); },
             false},
            {"select all, delete", at(inside), select_all_delete},
            {"undo typing", then(at(inside), type), undo, false},
            {"undo Backspace", then(at(inside), backspace), undo, false},
            {"undo Enter", then(at(inside), enter), undo, false},
            {"undo select all, delete", then(at(inside), select_all_delete), undo, false},
            {"Backspace after the memo is reset", then(at(inside), relearn), backspace},
            {"Backspace over a comment reference", at(reference), backspace},
            {"undo Backspace over a reference", then(at(reference), backspace), undo, false},
            {"tracked type", at(inside), type, true, true},
            {"tracked Backspace", at(inside), backspace, true, true},
            {"tracked Backspace, third in a row", then(at(inside), then(backspace, backspace)), backspace, true, true},
        };
        if (pages == 500) {
            // Tab in the last cell of a long table appends a row.
            const auto last_cell = add_long_table(e, 1000).para(0);
            rows.push_back(
                {"Tab in the last of 1,000 rows", at(last_cell.at(0)), [](ed::Editor& x) { (void)x.tab(false); }});
        }
        for (const auto& row : rows) {
            std::vector<double> samples;
            e.set_tracking(row.tracked ? std::optional<std::string>("ann") : std::nullopt);
            for (int i = 0; i < RUNS; ++i) {
                row.set_up(e);
                // The step the last run undid would be dropped by the next record;
                // dropping it is not the command's own work.
                e.history.redo.clear();
                samples.push_back(micros([&] { row.command(e); }));
                if (row.undo_after) e.undo();
            }
            ours[{pages, row.name}] = median_of(samples);
            if (std::find(names.begin(), names.end(), row.name) == names.end()) names.push_back(row.name);
        }
    }

    std::map<std::pair<int, std::string>, double> theirs;
    std::string cmd = "DEPS_DIR='" + std::string(TAVRINEL_DEPS_DIR) + "' node '" + PM_SCRIPT + "' 2>/dev/null";
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char line[512];
        while (fgets(line, sizeof line, p)) {
            int pages = 0;
            char name[256];
            double us = 0;
            if (std::sscanf(line, "%d\t%255[^\t]\t%lf", &pages, name, &us) == 3) theirs[{pages, name}] = us;
        }
        pclose(p);
    }
    std::printf("%-36s %10s %10s %10s   | rich-text core under node: %8s %10s %10s\n", "median us", "50 p", "500 p",
                "2000 p", "50 p", "500 p", "2000 p");
    for (const auto& n : names) {
        std::printf("%-36s", n.c_str());
        for (int pages : {50, 500, 2000}) {
            auto it = ours.find({pages, n});
            if (it == ours.end())
                std::printf(" %10s", "-");
            else
                std::printf(" %10.2f", it->second);
        }
        std::printf("   | %35s", "");
        for (int pages : {50, 500, 2000}) {
            auto it = theirs.find({pages, n});
            if (it == theirs.end())
                std::printf(" %10s", "-");
            else
                std::printf(" %10.2f", it->second);
        }
        std::printf("\n");
    }
    if (theirs.empty()) std::printf("(node or the npm packages of tools/deps/editor.npm missing: reference not run)\n");
}
