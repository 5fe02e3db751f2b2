// The clipboard panel: the last copied fragments, each pasted again by a
// click, all at once, or dropped.
#include <algorithm>
#include <string>
#include <vector>

#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/panels/side_panels.h"

namespace tavrinel_vizaza::app::side_panels {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::ButtonStyle;

namespace {

constexpr float SLOT = 80;
constexpr std::size_t PREVIEW_LINES = 3;
// A preview line is cut to this many bytes before it is shaped: the card
// shows a few dozen characters, and a fragment may be one line of a MiB.
constexpr std::size_t PREVIEW_LINE_BYTES = 512;

Rect clipboard_rect(const Pass& pass) {
    const Rect g = pass.bands.grid;
    return {pass.window.x + 16, g.y + 16, 300, std::clamp(g.h - 32, 200.f, 560.f)};
}

std::string_view cut_utf8(std::string_view s, std::size_t bytes) {
    if (s.size() <= bytes) return s;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    return s.substr(0, end);
}

}  // namespace

std::vector<std::string> preview_lines(std::string_view text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (out.size() < PREVIEW_LINES && from <= text.size()) {
        const std::size_t lf = text.find('\n', from);
        std::string_view line = text.substr(from, lf == std::string_view::npos ? std::string_view::npos : lf - from);
        if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        std::string shown;
        for (const char c : cut_utf8(line, PREVIEW_LINE_BYTES)) {
            if (c == '\t')
                shown += "  ";
            else
                shown += c;
        }
        out.push_back(std::move(shown));
        if (lf == std::string_view::npos) break;
        from = lf + 1;
    }
    return out;
}

void clipboard_frame(App& app, Pass& pass) {
    if (!app.clipboard_panel) return;
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const Rect c = clipboard_rect(pass);
    const std::string title =
        "Буфер обмена: " + std::to_string(app.clips.size()) + " из " + std::to_string(PANEL_CLIPS);
    if (card(ui, CLIPBOARD_CARD, c, title, "Закрыть буфер обмена")) {
        app.clipboard_panel = false;
        pass.requests.repaint = true;
        return;
    }
    enum class Act : std::uint8_t { None, PasteAll, ClearAll, Paste, Remove };
    Act act = Act::None;
    std::size_t target = 0;
    if (ui.button(CLIPBOARD_CARD.with("paste-all"), {c.x + 12, c.y + 40, 132, 28}, "Вставить все", {}, 0,
                  ButtonStyle::Outlined, false)
            .clicked)
        act = Act::PasteAll;
    if (ui.button(CLIPBOARD_CARD.with("clear-all"), {c.x + 156, c.y + 40, 132, 28}, "Очистить все", {}, 0,
                  ButtonStyle::Outlined, false)
            .clicked)
        act = Act::ClearAll;

    const Rect list{c.x + 8, c.y + 78, 284, c.h - 86};
    ui.painter.push_clip(list);
    ia.push_clip(list);
    const TextStyle small{11};
    if (app.clips.empty())
        ui.painter.text_center({list.x, list.y + 10, list.w, 40}, "Скопируйте ячейки — фрагменты появятся здесь", small,
                               ui.color(colour::text_muted));
    TextStyle label_style{11};
    label_style.weight = Weight::SemiBold;
    const std::size_t shown = std::min(static_cast<std::size_t>(list.h / SLOT) + 1, app.clips.size());
    for (std::size_t i = 0; i < shown; ++i) {
        const Rect f{list.x, list.y + SLOT * static_cast<float>(i), 284, 74};
        const std::string source = app.clip_source(i).value_or(std::string{});
        const Id id = CLIPBOARD_CARD.with("clip").with(i);
        const auto hit = ia.hit_focusable(id, {f.x, f.y, 254, f.h}, Cursor::Hand);
        ia.name(id, "Вставить фрагмент: " + source);
        ui.painter.fill_rrect(f, 6, ui.color(hit.hovered ? colour::hover_soft : colour::background));
        ui.painter.stroke_rrect(f, 6, 1, ui.color(colour::border));
        ui.painter.push_clip({f.x, f.y, f.w - 30, f.h});
        ui.painter.text_left({f.x + 10, f.y + 4, f.w - 40, 16}, source, label_style, ui.color(colour::text_secondary));
        float y = f.y + 22;
        for (const std::string& line : preview_lines(app.clips[i]->text)) {
            ui.painter.text_left({f.x + 10, y, f.w - 40, 16}, line, small, ui.color(colour::text));
            y += 16;
        }
        ui.painter.pop_clip();
        if (hit.clicked) {
            act = Act::Paste;
            target = i;
        }
        const Id remove = CLIPBOARD_CARD.with("remove").with(i);
        if (ui.button(remove, {f.x + f.w - 27, f.y + 3, 22, 22}, {}, "close", 10, ButtonStyle::Icon, false).clicked) {
            act = Act::Remove;
            target = i;
        }
        ia.name(remove, "Удалить фрагмент: " + source);
    }
    ia.pop_clip();
    ui.painter.pop_clip();

    switch (act) {
        case Act::None:
            return;
        case Act::PasteAll:
            if (auto error = app.paste_all_clips_interactive()) app.say(std::move(*error), true);
            break;
        case Act::ClearAll:
            app.clips.clear();
            break;
        case Act::Paste:
            if (auto pasted = app.paste_clip_interactive(target))
                pass.requests.clipboard = std::move(*pasted);
            else
                app.say(std::move(pasted.error()), true);
            break;
        case Act::Remove:
            if (target < app.clips.size()) app.clips.erase(app.clips.begin() + static_cast<std::ptrdiff_t>(target));
            break;
    }
    pass.requests.repaint = true;
}

}  // namespace tavrinel_vizaza::app::side_panels
