#pragma once
// The question before a DOCX file is overwritten with losses: what would be
// lost, the three ways on, and the consent a content loss needs.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codec-ooxml/compat/report.h"

namespace tavrinel_write::app::compat_dialog {

inline constexpr std::size_t SHOWN_ROWS = 6;
inline constexpr std::string_view UNDERSTOOD_LABEL = "Я понимаю, что содержимое и защита из списка будут потеряны";
inline constexpr std::string_view BLOCKED_HINT = "Отметьте «Я понимаю…» или выберите сохранение в .kzx";
inline constexpr std::string_view CANCEL_LABEL = "Отмена";

struct Row {
    bool content_loss = false;
    std::string text;
};

// One row per lost item, in report order.
std::vector<Row> rows(const codec_ooxml::compat::Report& report);
// "1 свойство", "3 свойства", "11 свойств".
std::string properties_count(std::uint64_t n);
std::string intro(std::uint64_t n);
std::string overflow_line(std::uint64_t more);
std::string_view primary_label(std::uint8_t choice);
// The box's height for n rows.
float box_height(std::size_t n, bool content_loss);

}  // namespace tavrinel_write::app::compat_dialog
