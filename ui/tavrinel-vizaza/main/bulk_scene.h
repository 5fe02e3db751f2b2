#pragma once
// The window in the middle of one of its long operations, for the
// screenshots and the window's first frame: the job is started and left
// running, so the next frame shows its progress card.
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza {

inline constexpr std::string_view CSV_SCENE_PREFIX = "quobrix-csv-scene-";
inline constexpr std::string_view CSV_SCENE_SUFFIX = ".csv";
inline constexpr std::string_view HISTORY_SHEET_NAME = "История";

// "1\t=SUM($A$1:$A$10000)" … "10000\t…", no line feed after the last.
std::string bulk_paste_text();
// The same lines with ";" for the csv-import scene's file.
std::string csv_scene_text();

// "bulk-fill", "csv-import", "bulk-history" and "history-budget" by their
// bytes; any other name runs "bulk-paste". The first refusal is the answer.
std::optional<std::string> start_bulk_scene(app::App& app, std::string_view name);

// The csv-import scene's file in the user's own temporary folder (written
// new, 0600); its path, or the system's text.
std::optional<std::string> write_csv_scene(std::string& path);

}  // namespace tavrinel_vizaza
