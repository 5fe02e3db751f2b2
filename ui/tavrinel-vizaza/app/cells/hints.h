#pragma once
// Function hints under a formula being edited: the names that begin with
// the letters at the caret, and the signature of the call around it with
// the current argument in bold.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/bridge/functions.h"

namespace tavrinel_vizaza::app {

struct Pass;

namespace hints {

// Names the list shows at most.
inline constexpr std::size_t MAX_MATCHES = 8;
inline constexpr float LIST_WIDTH = 300;
inline constexpr float EDGE = 4;

struct Prefix {
    std::size_t start = 0;  // in characters
    std::string text;
};
// The function name being typed at the caret of a formula.
std::optional<Prefix> prefix_at(std::string_view text, std::size_t caret);

// Catalogue names that begin with the prefix upper-cased, in catalogue
// order; none when the only one is the prefix itself.
std::vector<const book::FunctionInfo*> matches(const std::vector<book::FunctionInfo>& catalog, std::string_view prefix);

// A signature's head "NAME(", its arguments and its tail ")".
struct SignatureParts {
    std::string head;
    std::vector<std::string> args;
    std::string tail;
};
SignatureParts signature_parts(std::string_view signature);
// The argument drawn bold for the call's argument index.
std::optional<std::size_t> highlight(const std::vector<std::string>& args, std::size_t index);

const std::vector<book::FunctionInfo>& catalog();

// The editor's prefix replaced by the name and "(".
void accept(App& app, std::string_view name);

// The list's or the tooltip's left edge for an anchor in a window.
float left_edge(float anchor_x, float width, float window_right);

// Part of region 14: the list, or the tooltip, under the edited formula.
void frame(App& app, Pass& pass);

}  // namespace hints
}  // namespace tavrinel_vizaza::app
