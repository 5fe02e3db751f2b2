// A busy window rebuilt and repainted in full every frame, beside Dear ImGui
// building the same window (same widget kinds and counts, texts and sizes)
// and a scalar triangle filler written here that fills ImGui's draw lists
// into a pixmap of the same size (font atlas sampled nearest, source-over).
//
// The window: a tab row, two ribbon rows of 30 large and 40 small buttons,
// 8 combos, the zoom control, 120 labels of about 2,500 glyphs, a 12-item
// menu open and the focus ring. Also: begin and end of the interaction
// state around 5,000 regions and 5,000 accessible nodes.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_fonts.h"
#include "tavrinel-ui/widgets.h"

namespace {

namespace paint = tavrinel_ui::paint;
namespace text = tavrinel_ui::text;
namespace widgets = tavrinel_ui::widgets;
namespace ui = tavrinel_ui::ui;
using tavrinel_ui::menu::MenuItem;
using tavrinel_ui::menu::MenuState;

using ui_bench::fonts;

const char* const tab_names[] = {"Файл", "Главная", "Вставка", "Макет", "Ссылки", "Рецензия", "Вид", "Справка"};
const char* const large_names[] = {"Вставить", "Формат по образцу", "Таблица",    "Рисунок",    "Фигуры", "Диаграмма",
                                   "Ссылка",   "Закладка",          "Примечание", "Колонтитулы"};
const char* const large_icons[] = {"paste", "format-painter", "table",  "image",   "shapes",
                                   "chart", "link",           "record", "comment", "header"};
const char* const small_names[] = {"Копировать", "Вырезать", "Полужирный", "Курсив",   "Подчёркнутый",
                                   "По центру",  "Отступ",   "Список",     "Отменить", "Вернуть"};
const char* const small_icons[] = {"copy",         "cut",    "bold",         "italic", "underline",
                                   "align-center", "indent", "list-bullets", "undo",   "redo"};
const char* const combo_texts[] = {"Обычный", "Inter", "12", "Заголовок 1", "Русский", "1,15", "Авто", "Нет"};

// 120 labels of about 20 characters: about 2,500 glyphs.
const std::vector<std::string>& labels() {
    static const std::vector<std::string> out = [] {
        const char* words[] = {"Страница", "из", "Слов:", "Раздел", "Документ", "сохранён", "Page", "words", "—", "12"};
        std::vector<std::string> v;
        for (int i = 0; i < 120; ++i) {
            std::string s;
            // size() counts UTF-8 bytes, and a Cyrillic letter takes two. Label 0 takes words 0
            // and 3, "Страница " of 17 bytes and "Раздел " of 13, and stops at 30 bytes with 16
            // characters. As i * 7 repeats modulo 10, the 120 labels hold only ten different
            // strings.
            for (int k = 0; s.size() < 30; ++k) s += std::string(words[(i * 7 + k * 3) % 10]) + " ";
            v.push_back(s);
        }
        return v;
    }();
    return out;
}

std::vector<MenuItem> menu_items() {
    std::vector<MenuItem> m;
    const char* names[] = {"Вырезать", "Копировать", "Вставить", "Вставить как текст", "Удалить", "Выделить всё",
                           "Шрифт…",   "Абзац…",     "Маркеры",  "Нумерация",          "Ссылка…", "Примечание"};
    for (int i = 0; i < 12; ++i) m.push_back({names[i], i < 4 ? "Ctrl+" + std::string(1, "XCVB"[i]) : "", i != 4});
    return m;
}

// Holds what outlives a frame: the canvas, the icon and mask stores, the interaction state and the
// open menu. frame() builds the widgets again over them, so one Window used for many iterations
// repaints with its stores as the frame before left them.
struct Window {
    float width, height, scale;
    tavrinel_raster::pixmap::Pixmap canvas;
    paint::Icons icons;
    paint::MaskCache masks;
    ui::Interaction ia;
    std::vector<MenuItem> items = menu_items();  // before the menu, which opens over them
    MenuState menu;

    Window(float w, float h, float s)
        : width(w),
          height(h),
          scale(s),
          canvas(*tavrinel_raster::pixmap::Pixmap::create(static_cast<std::uint32_t>(w * s),
                                                          static_cast<std::uint32_t>(h * s))),
          menu(MenuState::open(900, 300, true, items)) {
        ia.focus = ui::Id::of("tab").with("2");
        ia.focus_visible = true;
    }

    // Paints the window once and returns the number of accessible nodes. The widgets register
    // themselves with ia as they paint, so they must come between begin() and end(), and the nodes
    // are read only after end().
    std::size_t frame() {
        ia.begin();
        widgets::Ui u{{{}, canvas, fonts(), icons, masks, scale}, ia, widgets::THEMES[0], widgets::Look::Light};
        u.painter.clear(u.color(widgets::slot::field));
        float x = 8;
        for (int i = 0; i < 8; ++i) {
            const auto size = u.button_size(tab_names[i], false, 0, widgets::ButtonStyle::Plain, 28);
            u.button(ui::Id::of("tab").with(tab_names[i]), {x, 4, size.w, size.h}, tab_names[i], {}, 0,
                     widgets::ButtonStyle::Plain, i == 1);
            x += size.w + 4;
        }
        x = 8;
        for (int i = 0; i < 30; ++i)
            x += 4 + u.large_button(ui::Id::of("large").with(i), x, 36, 72, large_names[i % 10], large_icons[i % 10],
                                    i % 4 == 0, i == 3, false)
                         .width;
        x = 8;
        // The 40 buttons form 20 columns of two. Even i paints at y 112 and leaves x alone; odd i
        // paints below it at 136 and then moves x by its own width plus 4. So buttons 0 and 1
        // share x, and button 2 starts to the right of button 1.
        for (int i = 0; i < 40; ++i) {
            const float y = 112 + (i % 2) * 24;
            x += (i % 2) ? 4 + u.small_button(ui::Id::of("small").with(i), x, y, small_names[i % 10],
                                              small_icons[i % 10], i % 5 == 0, i == 7)
                                   .width
                         : 0;
            if (!(i % 2))
                u.small_button(ui::Id::of("small").with(i), x, y, small_names[i % 10], small_icons[i % 10], false,
                               false);
        }
        for (int i = 0; i < 8; ++i)
            u.combo(ui::Id::of("combo").with(i), {8 + i * 130.0f, 166, 120, 24}, combo_texts[i], text::Family::Ui,
                    false);
        for (std::size_t i = 0; i < labels().size(); ++i) {
            // Four columns 260 apart and rows 18 apart, with i / 4 an integer division: label 119
            // is in column 3 of row 29, at (788, 722).
            const float lx = 8 + (i % 4) * 260.0f, ly = 200 + (i / 4) * 18.0f;
            const text::TextStyle style{12};
            const float w = u.painter.text(lx, ly, labels()[i], style, u.color(widgets::slot::text));
            ia.label(ui::Id::of("label").with(i), {lx, ly, w, 16}, labels()[i]);
        }
        u.zoom_control(ui::Id::of("zoom"), width - 8, height - 14, 1.25f);
        ia.layer = 1;
        u.menu(ui::Id::of("menu"), menu, items);
        u.focus_ring();
        ia.end();
        return ia.access_nodes().size();
    }
};

// The window is made before the timed loop, so allocating the canvas is not counted. Its stores
// stay from one iteration to the next, which makes the usual timed frame a repaint and not a first
// paint.
void BM_Tavrinel_BusyWindow(benchmark::State& state) {
    const float scale = static_cast<float>(state.range(0));
    Window w(1920, 1080, scale);
    std::size_t nodes = 0;
    for (auto _ : state) nodes = w.frame();
    state.counters["regions"] = static_cast<double>(w.ia.previous_regions().size());
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_Tavrinel_BusyWindow)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// Times begin() and end() alone. Registering the 5,000 regions has to happen between them, so the
// clock is read around each call and the middle is left out of the sum.
void BM_Tavrinel_BeginEnd5000(benchmark::State& state) {
    ui::Interaction ia;
    ia.pointer = ui::Point{500, 300};
    ia.focus = ui::Id::of("r").with(17);
    ia.focus_visible = true;
    std::vector<ui::Id> ids;
    for (int i = 0; i < 5000; ++i) ids.push_back(ui::Id::of("r").with(i));
    std::vector<std::string> names(5000, "Кнопка");
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        ia.begin();
        const auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < 5000; ++i) {
            // A grid of 100 by 50 cells, each region one unit smaller than its cell. The pointer
            // at (500, 300) lies in column 26, spanning 494 to 512, and row 14, spanning 294 to
            // 314, so it is over region 1426.
            const float x = (i % 100) * 19.0f, y = (i / 100) * 21.0f;
            ia.hit_focusable(ids[i], {x, y, 18, 20}, tavrinel_platform::Cursor::Hand);
            ia.name(ids[i], names[i]);
        }
        const auto t2 = std::chrono::steady_clock::now();
        ia.end();
        const auto t3 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>((t1 - t0) + (t3 - t2)).count());
    }
}
BENCHMARK(BM_Tavrinel_BeginEnd5000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// --- Dear ImGui: the same window ---------------------------------------

struct Imgui {
    ImGuiContext* context;
    std::vector<std::uint8_t> pixels;  // the canvas, straight RGBA
    std::uint32_t width, height;
    unsigned char* atlas = nullptr;
    int atlas_w = 0, atlas_h = 0;

    // ImGui is laid out directly in device pixels, with a display of w * scale by h * scale. That
    // is why build() multiplies its own sizes by scale, where Window leaves that to the painter.
    Imgui(float w, float h, float scale)
        : width(static_cast<std::uint32_t>(w * scale)), height(static_cast<std::uint32_t>(h * scale)) {
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = {static_cast<float>(width), static_cast<float>(height)};
        io.DeltaTime = 1.0f / 60;
        // Pairs of first and last code point, ended by a zero. The array is static because ImGui
        // keeps the pointer until the atlas is built. The third pair holds the dash and the
        // ellipsis used in the labels and the menu.
        static const ImWchar ranges[] = {0x0020, 0x00FF, 0x0400, 0x052F, 0x2000, 0x206F, 0x2300, 0x23FF, 0};
        const std::string font = std::string(TAVRINEL_FONTS_BUILD_DIR) + "/Inter-Regular.ttf";
        io.Fonts->AddFontFromFileTTF(font.c_str(), 12 * scale, nullptr, ranges);
        // Builds the atlas, so the font must be added before it. fill() samples this RGBA copy
        // directly and needs no texture, hence the null id.
        io.Fonts->GetTexDataAsRGBA32(&atlas, &atlas_w, &atlas_h);
        io.Fonts->SetTexID(nullptr);
        ImGui::GetStyle().ScaleAllSizes(scale);
        pixels.resize(std::size_t{width} * height * 4);
    }
    ~Imgui() { ImGui::DestroyContext(context); }

    // Runs one whole ImGui frame from NewFrame() to Render(). The result stays inside the context,
    // where fill() picks it up through GetDrawData() until the next build().
    void build(float scale) {
        ImGui::SetCurrentContext(context);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("window", nullptr, ImGuiWindowFlags_NoDecoration);
        for (int i = 0; i < 8; ++i) {
            if (i) ImGui::SameLine();
            ImGui::Button(tab_names[i]);
        }
        for (int i = 0; i < 30; ++i) {
            if (i) ImGui::SameLine();
            // ImGui derives a widget's id from its label, and these repeat every ten, so the index
            // is pushed to tell them apart. The offsets 100 and 200 in the later loops keep their
            // ranges from meeting this one.
            ImGui::PushID(i);
            ImGui::Button(large_names[i % 10], {60 * scale, 72 * scale});
            ImGui::PopID();
        }
        for (int i = 0; i < 40; ++i) {
            if (i % 20) ImGui::SameLine();
            ImGui::PushID(100 + i);
            ImGui::SmallButton(small_names[i % 10]);
            ImGui::PopID();
        }
        for (int i = 0; i < 8; ++i) {
            if (i) ImGui::SameLine();
            ImGui::PushID(200 + i);
            ImGui::SetNextItemWidth(120 * scale);
            if (ImGui::BeginCombo("##c", combo_texts[i])) ImGui::EndCombo();
            ImGui::PopID();
        }
        for (std::size_t i = 0; i < labels().size(); ++i) {
            if (i % 4) ImGui::SameLine(8 + (i % 4) * 260.0f * scale);
            ImGui::TextUnformatted(labels()[i].c_str());
        }
        static float zoom = 1.25f;
        ImGui::SmallButton("-");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(120 * scale);
        ImGui::SliderFloat("##zoom", &zoom, 0.25f, 5, "");
        ImGui::SameLine();
        ImGui::SmallButton("+");
        ImGui::SameLine();
        ImGui::Text("%d %%", static_cast<int>(std::round(zoom * 100)));
        if (!ImGui::IsPopupOpen("menu")) ImGui::OpenPopup("menu");
        ImGui::SetNextWindowPos({900 * scale, 300 * scale});
        if (ImGui::BeginPopup("menu")) {
            const auto items = menu_items();
            for (const auto& item : items)
                ImGui::MenuItem(item.label.c_str(), item.shortcut.empty() ? nullptr : item.shortcut.c_str(), false,
                                item.enabled);
            ImGui::EndPopup();
        }
        ImGui::End();
        ImGui::Render();
    }

    // Rasterises the lists of the last build() into pixels, in the order ImGui gave them, since
    // later triangles blend over earlier ones.
    void fill() {
        const ImDrawData* dd = ImGui::GetDrawData();
        std::fill(pixels.begin(), pixels.end(), 0);
        for (int l = 0; l < dd->CmdListsCount; ++l) {
            const ImDrawList* list = dd->CmdLists[l];
            for (const ImDrawCmd& cmd : list->CmdBuffer) {
                // The clip rectangle is rounded outwards to whole pixels and cut to the canvas.
                // triangle() stays within it and so needs no bounds check on its writes.
                const int cx0 = std::max(0, static_cast<int>(cmd.ClipRect.x)),
                          cy0 = std::max(0, static_cast<int>(cmd.ClipRect.y));
                const int cx1 = std::min<int>(width, static_cast<int>(std::ceil(cmd.ClipRect.z)));
                const int cy1 = std::min<int>(height, static_cast<int>(std::ceil(cmd.ClipRect.w)));
                // Three indices make a triangle. They are relative to the command, so VtxOffset is
                // added to reach the vertex in the list's buffer.
                for (unsigned e = 0; e + 2 < cmd.ElemCount; e += 3) {
                    const ImDrawVert& a = list->VtxBuffer[cmd.VtxOffset + list->IdxBuffer[cmd.IdxOffset + e]];
                    const ImDrawVert& b = list->VtxBuffer[cmd.VtxOffset + list->IdxBuffer[cmd.IdxOffset + e + 1]];
                    const ImDrawVert& c = list->VtxBuffer[cmd.VtxOffset + list->IdxBuffer[cmd.IdxOffset + e + 2]];
                    triangle(a, b, c, cx0, cy0, cx1, cy1);
                }
            }
        }
    }

    void triangle(const ImDrawVert& a, const ImDrawVert& b, const ImDrawVert& c, int cx0, int cy0, int cx1, int cy1) {
        // Twice the signed area. Its sign follows the winding and cancels in the weights below, so
        // both windings are filled; a zero area would divide by zero and covers no pixel.
        const float area = (b.pos.x - a.pos.x) * (c.pos.y - a.pos.y) - (b.pos.y - a.pos.y) * (c.pos.x - a.pos.x);
        if (area == 0) return;
        const int x0 = std::max(cx0, static_cast<int>(std::floor(std::min({a.pos.x, b.pos.x, c.pos.x}))));
        const int x1 = std::min(cx1, static_cast<int>(std::ceil(std::max({a.pos.x, b.pos.x, c.pos.x}))));
        const int y0 = std::max(cy0, static_cast<int>(std::floor(std::min({a.pos.y, b.pos.y, c.pos.y}))));
        const int y1 = std::min(cy1, static_cast<int>(std::ceil(std::max({a.pos.y, b.pos.y, c.pos.y}))));
        const auto channel = [](ImU32 col, int k) { return static_cast<float>((col >> (8 * k)) & 0xFF); };
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const float px = x + 0.5f, py = y + 0.5f;
                // Barycentric weights at the pixel centre: each is the area facing a corner over
                // the whole. For a (0, 0), b (4, 0), c (0, 4) the area is 16, and at (0.5, 0.5)
                // the weights are 0.75, 0.125 and 0.125. A negative weight means outside; zero, on
                // an edge, counts as inside.
                const float w0 = ((b.pos.x - px) * (c.pos.y - py) - (b.pos.y - py) * (c.pos.x - px)) / area;
                const float w1 = ((c.pos.x - px) * (a.pos.y - py) - (c.pos.y - py) * (a.pos.x - px)) / area;
                const float w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                const float u = w0 * a.uv.x + w1 * b.uv.x + w2 * c.uv.x, v = w0 * a.uv.y + w1 * b.uv.y + w2 * c.uv.y;
                // Truncation picks the texel the point falls in, and the clamp catches the far
                // edge: u = 1 in an atlas 512 wide gives 512, which becomes 511.
                const int tx = std::clamp(static_cast<int>(u * atlas_w), 0, atlas_w - 1);
                const int ty = std::clamp(static_cast<int>(v * atlas_h), 0, atlas_h - 1);
                const unsigned char* t = atlas + (std::size_t{static_cast<unsigned>(ty)} * atlas_w + tx) * 4;
                std::uint8_t* d = &pixels[(std::size_t{static_cast<unsigned>(y)} * width + x) * 4];
                const float sa =
                    (w0 * channel(a.col, 3) + w1 * channel(b.col, 3) + w2 * channel(c.col, 3)) * t[3] / (255.0f * 255);
                for (int k = 0; k < 3; ++k) {
                    const float s =
                        (w0 * channel(a.col, k) + w1 * channel(b.col, k) + w2 * channel(c.col, k)) * t[k] / 255;
                    // The colour is straight, so it is multiplied by sa here. The 0.5 rounds to
                    // nearest: 200 at sa 0.25 over 100 comes to 125.5, stored as 125.
                    d[k] = static_cast<std::uint8_t>(s * sa + d[k] * (1 - sa) + 0.5f);
                }
                d[3] = static_cast<std::uint8_t>(255 * sa + d[3] * (1 - sa) + 0.5f);
            }
    }
};

void BM_Imgui_Build(benchmark::State& state) {
    const float scale = static_cast<float>(state.range(0));
    Imgui g(1920, 1080, scale);
    for (auto _ : state) g.build(scale);
    state.counters["vertices"] = ImGui::GetDrawData()->TotalVtxCount;
}
BENCHMARK(BM_Imgui_Build)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_Imgui_BuildAndFill(benchmark::State& state) {
    const float scale = static_cast<float>(state.range(0));
    Imgui g(1920, 1080, scale);
    for (auto _ : state) {
        g.build(scale);
        g.fill();
        benchmark::DoNotOptimize(g.pixels.data());
    }
}
// Runs at the same scales and in the same unit as the busy window, so the two can be compared;
// less the time of BM_Imgui_Build, it leaves the cost of the filler.
BENCHMARK(BM_Imgui_BuildAndFill)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
BENCHMARK_MAIN();
