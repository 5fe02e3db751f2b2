#pragma once
// `tavrinel-broker --open FILE…`, the suite's front door for files: the
// broker (started beside this program when none runs) opens each file in the
// program that opens it, a window of it that already runs or a new one.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-broker/proto.h"

namespace tavrinel_broker::open_command {

inline constexpr std::string_view SWITCH = "--open";
inline constexpr std::string_view CLIENT_APP = "opener";
inline constexpr std::string_view TEXT_USAGE = "tavrinel-broker --open: укажите файлы / name the files to open";
inline constexpr std::string_view TEXT_MISSING = "нет такого файла / no such file";
inline constexpr std::string_view TEXT_NO_PROGRAM =
    "ни одна программа пакета не открывает этот файл / no program of the suite opens this file";
inline constexpr std::string_view TEXT_NOT_STARTED = "программа не запустилась / the program did not start";

// The line for an outcome that did not reach a program; empty for one that did.
std::string problem(const Opened& outcome);

// Status 0 when every file went to a program, 1 when one did not or the
// broker could not be reached, 2 without files.
int run(std::span<const std::string> paths);

}  // namespace tavrinel_broker::open_command
