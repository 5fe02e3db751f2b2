#pragma once
// Printing hands a PDF of the active document to the system's print
// program. The PDF is the document in the clear, a protected one too, so it
// is written into the user's own temporary folder, readable by the user
// only, and removed as soon as the print program has its copy.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrinel_write::app::print {

inline constexpr std::string_view FILE_PREFIX = "tavrinel-print-";
inline constexpr std::string_view FILE_SUFFIX = ".pdf";
inline constexpr std::string_view NO_TAB_STATUS = "Нет открытого документа";
inline constexpr std::string_view NO_TAB_PAGE = "Нет открытого документа.";
inline constexpr std::string_view PREPARE_FAILED = "Не удалось подготовить печать: ";
inline constexpr std::string_view HAND_OVER_FAILED = "Печать не удалась: ";
inline constexpr std::string_view BUTTON = "Печать…";

// "«{title}» отправлен на печать".
std::string sent_text(std::string_view title);
// "«{title}» — страниц: {pages}. Печать идёт через системный диалог ОС.".
std::string page_text(std::string_view title, std::uint32_t pages);

// The print files this window made and has not removed yet; whatever is
// left goes when the window's state does.
class Files {
  public:
    Files() = default;
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;
    Files(Files&& other) noexcept : paths_(std::exchange(other.paths_, {})) {}
    Files& operator=(Files&& other) noexcept {
        std::swap(paths_, other.paths_);
        return *this;
    }
    ~Files();

    void add(std::string path) { paths_.push_back(std::move(path)); }
    void remove(const std::string& path);
    const std::vector<std::string>& paths() const { return paths_; }

  private:
    std::vector<std::string> paths_;
};

}  // namespace tavrinel_write::app::print
