#pragma once
// The modal list of a file's earlier versions. It only shows the texts its
// caller made and answers with an index; the caller opens the copy.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-ui/geom.h"

namespace tavrinel_ui::widgets {
struct Ui;
}

namespace tavrinel_ui::history {

enum class HistoryAction : std::uint8_t { Pending = 0, Close = 1, OpenCopy = 2 };

struct HistoryOutcome {
    HistoryAction action = HistoryAction::Pending;
    std::size_t index = 0;  // OpenCopy only
    friend bool operator==(const HistoryOutcome&, const HistoryOutcome&) = default;
};

struct HistoryDialog {
    std::string name;
    std::vector<std::string> entries;
    std::optional<std::string> note;  // in place of the limits text, in the error colour
    std::size_t selected = 0;

    HistoryOutcome frame(widgets::Ui& ui, geom::Rect area);
};

// The rows a panel for this window area shows at once.
std::size_t visible_rows(geom::Rect area);

}  // namespace tavrinel_ui::history
