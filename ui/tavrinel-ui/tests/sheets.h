// The sheets of widget frames the reference images hold: each cell is its
// own harness, brought into its state (hovered, pressed, focused, open …) by
// scripted input as a shell feeds it, then copied into the sheet. The
// window frames show the same cells through a real window.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"

namespace ui_test {

struct Cell {
    std::string name;
    float w, h;
    // Draws the cell and says what its widgets answered: the clicks, the
    // focus and the menu's outcome; hover and press are left out, as the
    // window and the harness may see those in different frames.
    std::function<std::string(Ui&)> draw;
    std::function<void(Harness&)> script;  // between the first frame and the shown one
    float x = 0, y = 0;                    // logical place in the sheet
};

struct Sheet {
    std::string stem;
    float w, h;
    std::vector<Cell> cells;
};

// Built afresh on every call: cells keep state (an open menu, a zoom) that
// one run must not hand to the next.
std::vector<Sheet> sheets();

// The sheet of that stem, or nothing.
std::optional<Sheet> sheet_named(const std::string& stem);

// A frame by its name: STEM-LOOK for a whole sheet, STEM-LOOK/CELL for one
// of its cells ("buttons-dark", "menus-light/keyboard").
struct Frame {
    Sheet sheet;
    Look look = Look::Light;
    std::optional<Cell> cell;
};
std::optional<Frame> frame_named(const std::string& name);

const char* look_name(Look l);
std::string scale_name(float s);

// Runs the cell through its script; its canvas is then the shown frame.
void run_cell(Harness& h, const Cell& cell);

// The sheet at that scale and look, its accessibility lines, and how many
// glyphs its frames drew as the missing-glyph box.
Pixmap compose(const Sheet& sheet, float scale, Look look, std::string& nodes, std::uint64_t* missing = nullptr);

}  // namespace ui_test
