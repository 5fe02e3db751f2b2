// Driving the ribbon as a user does: a click at the centre of a control's
// accessible rectangle, and the formatting the saved DOCX holds.
#pragma once

#include <cstdio>
#include <sstream>

#include "../window.h"

namespace write_test {

// Clicks the control with this accessible name (the last node of that name,
// that is the topmost) and runs the frame that handles it. The clock moves on
// first, so two clicks never make a double click.
inline bool click_named(Window& w, std::string_view name) {
    std::optional<tavrinel_ui::geom::Rect> r;
    for (const auto& n : w.h.nodes())
        if (n.name == name) r = n.rect;
    if (!r) return false;
    w.h.wait(500);
    w.h.click(r->x + r->w / 2, r->y + r->h / 2);
    w.frame();
    w.frame();
    return true;
}

inline bool node_disabled(const Window& w, std::string_view name) {
    for (const auto& n : w.h.nodes())
        if (n.name == name) return n.disabled;
    return false;
}

inline std::string run_command(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// The tab saved as DOCX and read back by python-docx and lxml, one fact a
// line (docx_facts.py).
inline std::vector<std::string> docx_facts(App& app, std::size_t tab, const std::string& name) {
    const auto path = std::filesystem::path(scratch_dir()) / (name + ".docx");
    {
        auto guard = app.docs.at(tab).document->lock();
        EXPECT_TRUE(guard.has_value());
        if (!guard) return {};
        const auto saved = (*guard)->save_docx(path);
        EXPECT_TRUE(saved.has_value()) << (saved ? "" : saved.error().text);
    }
    const std::string out = run_command("/usr/bin/python3 " + std::string(TAVRINEL_WRITE_TESTS_DIR) +
                                        "/app/ribbon/docx_facts.py '" + path.string() + "' 2>&1");
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : line) {
        if (c == '|') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// The run facts of the run with this text.
inline std::vector<std::string> run_of(const std::vector<std::string>& facts, std::string_view text) {
    for (const auto& l : facts) {
        const auto f = fields(l);
        if (f.size() >= 12 && f[0] == "run" && f[1] == text) return f;
    }
    return {};
}

// Types a word into a new paragraph at the end of the active tab and selects it.
inline void word(App& app, const std::string& text) {
    namespace kernel = tavrinel_write::kernel;
    app.apply([](kernel::KernelDoc& d) { return d.move(12, false); }, app.now);
    app.apply([](kernel::KernelDoc& d) { return d.key(3, 0); }, app.now);
    app.apply([&](kernel::KernelDoc& d) { return d.insert_text(text); }, app.now);
    app.apply([](kernel::KernelDoc& d) { return d.move(7, true); }, app.now);
}

}  // namespace write_test
