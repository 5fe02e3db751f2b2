#pragma once
// The demonstration workbook of "--demo", the screenshots and the frame
// statistics run, and the folder of document names the scenes work in.
#include <expected>
#include <string>
#include <string_view>

#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::demo {

inline constexpr char ROOT_NAME[] = "quobrix-demo";
inline constexpr char DOCUMENTS_NAME[] = "Документы";
inline constexpr char FOLDER_TEXT[] = "демо-папка / demo folder: ";

// A1:H12 of the active sheet with its formats, styles and column widths;
// the workbook then counts as unchanged. The first Book error stops it.
book::Result<> fill_demo(app::App& app);

// "quobrix-demo/Документы" in the user's own temporary folder, with its
// two subfolders and four placeholder files; what exists is left as it is.
// A folder on the way that is a link, not a folder, or not the user's own
// is refused.
std::expected<std::string, std::string> demo_folder();

// Writes a file of the demo folder anew: the old one removed, the new one
// created 0600 without following a link. The error is the path, ": " and
// the system's text.
std::expected<std::string, std::string> write_file(const std::string& folder, std::string_view name,
                                                   std::string_view bytes);

}  // namespace tavrinel_vizaza::demo
