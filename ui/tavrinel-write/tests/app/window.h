// The App in a window without a window: the toolkit's frame harness, a
// synchronous renderer, and the App's frames driven by the harness's clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "tavrinel-write/app/app.h"

namespace write_test {

using tavrinel_write::app::App;
using tavrinel_write::app::Requests;
namespace kernel = tavrinel_write::kernel;

// The kernel lays pages out with the bundled fonts of the build.
inline const bool build_fonts_set = (ui_test::use_build_fonts(), true);

struct Window {
    explicit Window(float width = 1280, float height = 800, float scale = 1,
                    tavrinel_ui::widgets::Look look = tavrinel_ui::widgets::Look::Light)
        : h(width, height, scale, look), app("0.9.4"), renderer(0) {
        // The machine's own dictionaries stay out of the tests: a load of
        // them would keep frames asking for a wake while it runs.
        app.speller.search_installed = false;
    }

    Requests frame() {
        Requests out;
        h.frame([&](tavrinel_ui::widgets::Ui& ui) { out = app.frame(ui, renderer, h.clock); });
        last = out;
        return out;
    }

    // The rectangle of the accessible node with this name in the last frame.
    std::optional<tavrinel_ui::geom::Rect> node(std::string_view name) const {
        for (const auto& n : h.nodes())
            if (n.name == name) return n.rect;
        return std::nullopt;
    }
    bool has_node(std::string_view name) const { return node(name).has_value(); }
    std::optional<tavrinel_ui::geom::Rect> node_by(tavrinel_ui::ui::Id id) const {
        for (const auto& n : h.nodes())
            if (n.id == id) return n.rect;
        return std::nullopt;
    }

    ui_test::Harness h;
    App app;
    kernel::Renderer renderer;
    Requests last;
};

// One input of a one-line field's key table, each given in a frame of its
// own as the shell gives them: a press, typed text, or Ctrl+V with the
// clipboard's text.
struct FieldInput {
    std::uint32_t code = 0;
    tavrinel_platform::Mods mods{};
    std::string text;
    bool pasted = false;

    static FieldInput key(std::uint32_t code, tavrinel_platform::Mods mods = {}) { return {code, mods, {}, false}; }
    static FieldInput typed(std::string text) { return {0, {}, std::move(text), false}; }
    static FieldInput paste(std::string text) { return {'v', ui_test::ctrl, std::move(text), true}; }

    // The frame's clipboard request, if it made one.
    std::optional<std::string> give(Window& w) const {
        if (pasted) w.h.paste(text);
        if (code != 0)
            w.h.key(code, mods);
        else
            w.h.type(text);
        const Requests out = w.frame();
        w.h.ia.mods = {};
        return out.clipboard;
    }
};

// Every paragraph's text of a tab, read under its lock.
inline std::vector<std::string> paragraphs(App& app, std::size_t tab) {
    std::vector<std::string> out;
    auto guard = app.docs.at(tab).document->lock();
    if (!guard) return out;
    for (std::uint32_t i = 0; i < (*guard)->para_count(); ++i) out.push_back((*guard)->para_text(i));
    return out;
}

inline std::string joined(App& app, std::size_t tab) {
    std::string all;
    for (const auto& p : paragraphs(app, tab)) {
        if (!all.empty()) all += '\n';
        all += p;
    }
    return all;
}

inline std::string scratch_dir() {
    const auto dir = std::filesystem::path(TAVRINEL_WRITE_BUILD_DIR) / "app-scratch";
    std::filesystem::create_directories(dir);
    return dir.string();
}

// The tab's text as python-docx reads it back from a DOCX saved through the
// bridge, paragraphs joined by line feeds.
inline std::string docx_text(App& app, std::size_t tab, const std::string& name) {
    const auto path = std::filesystem::path(scratch_dir()) / (name + ".docx");
    {
        auto guard = app.docs.at(tab).document->lock();
        EXPECT_TRUE(guard.has_value());
        if (!guard) return {};
        const auto saved = (*guard)->save_docx(path);
        EXPECT_TRUE(saved.has_value()) << (saved ? "" : saved.error().text);
    }
    const std::string out_path = path.string() + ".txt";
    const std::string cmd =
        "/usr/bin/python3 -c \"import docx,sys; d=docx.Document(sys.argv[1]); "
        "open(sys.argv[2],'w',encoding='utf-8').write('\\n'.join(p.text for p in d.paragraphs))\" '" +
        path.string() + "' '" + out_path + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(out_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reference frames and their accessibility text, compared byte for byte
// (the encoder is deterministic); TAVRINEL_WRITE_REFERENCES=1 rewrites them.
inline void check_reference(const tavrinel_raster::pixmap::Pixmap& pixmap, const std::string& text,
                            const std::string& name) {
    const auto dir = std::filesystem::path(TAVRINEL_SOURCE_DIR) / "ui/tavrinel-write/tests/reference";
    const auto png = pixmap.encode_png();
    const char* rewrite = std::getenv("TAVRINEL_WRITE_REFERENCES");
    if (rewrite != nullptr && std::string(rewrite) == "1") {
        std::filesystem::create_directories(dir);
        std::ofstream(dir / (name + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        std::ofstream(dir / (name + ".txt"), std::ios::binary) << text;
        return;
    }
    std::ifstream in_png(dir / (name + ".png"), std::ios::binary);
    ASSERT_TRUE(in_png) << name << ": no reference; run with TAVRINEL_WRITE_REFERENCES=1 and look at it";
    const std::vector<char> want{std::istreambuf_iterator<char>(in_png), {}};
    const bool same = want.size() == png.size() &&
                      std::equal(want.begin(), want.end(), png.begin(),
                                 [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
    if (!same) {
        const auto failures = std::filesystem::path(TAVRINEL_WRITE_BUILD_DIR) / "reference-failures";
        std::filesystem::create_directories(failures);
        std::ofstream(failures / (name + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        ADD_FAILURE() << name << ": the frame differs; see " << failures.string();
    }
    std::ifstream in_txt(dir / (name + ".txt"), std::ios::binary);
    const std::string want_text{std::istreambuf_iterator<char>(in_txt), {}};
    EXPECT_EQ(text, want_text) << name;
}

inline std::string node_text(const ui_test::Harness& h) {
    std::string out;
    for (const auto& n : h.nodes()) out += ui_test::node_line(n) + "\n";
    return out;
}

}  // namespace write_test
