#pragma once
// Which commands `App::run` refuses on several separate areas and which it
// remembers for repeating; the dispatch itself is `App::run` (app.h).
#include <cstdint>

namespace tavrinel_vizaza::app {

bool refused_on_several_areas(std::uint8_t tag);
bool repeatable(std::uint8_t tag);
// The commands the formatting dispatcher takes; they commit an edit first.
bool formatting(std::uint8_t tag);
struct Cmd;
// The commands `App::run_format` carries out (app/styling/commands.cpp).
bool format_command(const Cmd& command);

}  // namespace tavrinel_vizaza::app
