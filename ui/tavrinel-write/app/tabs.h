#pragma once
// The close queue: tabs to close in turn, asking about unsaved work first.
// Tabs are named by serial, since indices shift as tabs close.
#include <cstdint>
#include <optional>
#include <vector>

namespace tavrinel_write::app::closing {

struct Closing {
    enum class Stage : std::uint8_t { Next, AwaitingSave };
    Stage stage = Stage::Next;
    std::uint64_t awaiting = 0;  // the serial whose save is awaited
    std::optional<std::uint64_t> prompt_for;
    std::vector<std::uint64_t> queue;
    bool quit = false;
};

// The save prompt's answer for the queue's first tab.
enum class Answer : std::uint8_t { None, Save, DontSave, Cancel };

}  // namespace tavrinel_write::app::closing
