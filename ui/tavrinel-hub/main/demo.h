#pragma once
// The screenshot's demo profile in the user's private temporary folder: the
// documents folder with its seven files, the budget and the report made real
// once, and the demo's recent list.

#include <ctime>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "tavrinel-hub/model/recent.h"

namespace tavrinel_hub::demo {

inline constexpr char DEMO_FOLDER[] = "quobrix-hub-demo";
inline constexpr char ENV_SHOT_FOLDER[] = "quobrix-env-shot";
inline constexpr char DOCUMENTS[] = "Документы";
inline constexpr char PROFILE[] = "profile";
inline constexpr char RECENT_FILE[] = "recent.tsv";
inline constexpr char ARCHIVE[] = "Архив 2026";
inline constexpr char BUDGET[] = "Бюджет 2027.xlsx";
inline constexpr char REPORT[] = "Отчёт за квартал.docx";
inline constexpr char NOT_OWN_TEXT[] = "папка не своя / folder is not private";

struct DemoFile {
    const char* name;
    std::size_t placeholder_bytes;
};
inline constexpr DemoFile FILES[] = {
    {BUDGET, 48200},
    {REPORT, 312400},
    {"План продаж.xlsx", 21900},
    {"Договор поставки.docx", 88100},
    {"Презентация совета.pptx", 3565158},
    {"Склад остатки.csv", 4200},
    {"Счёт 118.pdf", 152000},
};

// What makes the two real documents. The kernel stays out of this library
// and its worker processes: the program's own build links the makers in
// (tavrinel-hub-demo); without them the placeholders stay.
struct DocumentMakers {
    void (*budget)(const std::filesystem::path&) = nullptr;
    void (*report)(const std::filesystem::path&) = nullptr;
};
void set_document_makers(DocumentMakers makers);

// Every picture shows the same day: 05.10.2027 14:30 local time.
std::int64_t pinned_time();

struct Demo {
    std::filesystem::path root;  // ".../quobrix-hub-demo"
    std::filesystem::path documents;
    std::vector<recents::Recent> recent;  // the budget, then the report
};

// Builds or completes the demo under `private_folder`. Something at one of
// its names that is a link, of the wrong kind, or another user's is refused
// with its path.
std::expected<Demo, std::string> build(const std::filesystem::path& private_folder);

}  // namespace tavrinel_hub::demo
