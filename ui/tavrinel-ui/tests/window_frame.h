// "--window-frame NAME": a reference frame shown through a real window.
#pragma once

#include <string>

namespace ui_test {

// NAME is STEM-LOOK (a whole sheet, as drawn off-screen at the window's
// scale) or STEM-LOOK/CELL (that cell alone, live: the window's input is
// fed to it as the harness feeds a script). Prints "presented W H" after
// every frame it presents and "said TEXT" whenever what the cell's widgets
// answer changes ("said -" when they answer nothing), and "settled N" after
// a frame that changed nothing, N being the presses, releases and keys taken.
int window_frame_main(const std::string& name);

}  // namespace ui_test
