// The frame pass over a real window: its table of regions, the entry, the
// end of the frame and its wake-ups.
#include "frame_harness.h"

namespace {

using namespace frame_test;
namespace vz = tavrinel_vizaza::app;

TEST(FrameRegions, EachRegionBuiltOrWaiting) {
    struct Row {
        int number;
        const char* subsystem;
        bool built;
    } rows[] = {
        {1, "frame", true},       {2, "formula bar", false}, {3, "grid", true},         {4, "grid", false},
        {5, "grid", false},       {6, "grid", false},        {7, "find", false},        {8, "panels", false},
        {9, "panels", false},     {10, "sheet tabs", false}, {11, "status bar", false}, {12, "title bar", false},
        {13, "ribbon", false},    {14, "dialogs", false},    {15, "dialogs", false},    {16, "dialogs", false},
        {17, "dialogs", false},   {18, "dialogs", false},    {19, "history", false},    {20, "dialogs", false},
        {21, "file view", false}, {22, "file view", false},  {23, "import", true},      {24, "frame", true},
        {25, "frame", true},
    };
    const auto table = vz::regions();
    ASSERT_EQ(table.size(), std::size(rows));
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].name);
        EXPECT_EQ(table[i].number, rows[i].number);
        EXPECT_EQ(table[i].subsystem, rows[i].subsystem);
        EXPECT_EQ(table[i].built, rows[i].built);
        EXPECT_EQ(static_cast<bool>(table[i].step), rows[i].built);
    }
}

TEST(Frame, FirstFramePaintsTheBackgroundAndTheGridBand) {
    Window w(blank_app(), 800, 600);
    const Requests r = w.frame();
    EXPECT_EQ(r.title, "Книга1 — Quobrix Vizaza");
    const auto& theme = vz::palette(Look::Light);
    const auto rgba = [](tavrinel_ui::color::Color c) {
        return std::uint32_t{c.r} << 24 | std::uint32_t{c.g} << 16 | std::uint32_t{c.b} << 8 | c.a;
    };
    EXPECT_EQ(w.pixel(5, 5), rgba(theme[vz::colour::background]));
    // The grid band lies between the formula bar (ends at 192) and the tabs.
    EXPECT_EQ(w.pixel(400, 300), rgba(theme[vz::colour::field]));
    EXPECT_EQ(w.pixel(400, 590), rgba(theme[vz::colour::background]));
}

}  // namespace
