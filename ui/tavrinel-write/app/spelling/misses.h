#pragma once
// Misspellings of a text, of a document paragraph with its context for the
// spelling panel, and of a page's lines as marks in page coordinates.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tavrinel-ui/ui.h"
#include "tavrinel-write/app/spelling/speller.h"
#include "tavrinel-write/bridge/doc.h"

namespace tavrinel_write::app::spell {

// Characters kept on each side of the word in a miss's context.
inline constexpr std::size_t CONTEXT_CHARS = 60;
inline constexpr std::uint32_t SQUIGGLE_COLOUR = 0xFF2424E0;

struct Miss {
    std::string word;
    std::string lang;
    std::string context;
    std::uint32_t paragraph = 0;
    std::uint32_t start = 0, end = 0;  // characters, half-open
    // The dictionary the word was checked in ("en_US"): an English word of a
    // Russian paragraph is checked in English.
    std::string dictionary;

    bool operator==(const Miss&) const = default;
};

// One marked word of a page, in points from the page's top-left corner.
struct Squiggle {
    std::string word;
    std::string lang;
    float x = 0, width = 0, bottom = 0, height = 0;

    bool operator==(const Squiggle&) const = default;
};

// The misses of one body paragraph; the caller holds the document's lock.
std::vector<Miss> para_misses(const Speller& speller, const kernel::KernelDoc& doc, std::uint32_t paragraph);
// The same over a paragraph's text and language, for callers without a document.
std::vector<Miss> text_misses(const Speller& speller, std::string_view text, std::string_view lang,
                              std::uint32_t paragraph);
// The misses of line texts, kept while the speller's words stay the same, so
// a key rechecks only the lines whose text it changed.
class LineMisses {
  public:
    const std::vector<tavrinel_spell::WordRange>& of(const Speller& speller, const std::string& text,
                                                     const std::string& lang);

  private:
    // Enough for the lines of a few screens of pages; emptied when reached.
    static constexpr std::size_t LIMIT = 4096;
    std::uint64_t generation_ = 0;
    std::shared_ptr<const Dicts> dicts_;
    std::unordered_map<std::string, std::vector<tavrinel_spell::WordRange>> kept_;
};

// The marks of one page; the caller holds the document's lock. With `memo`,
// lines checked before are not checked again.
std::vector<Squiggle> page_squiggles(const Speller& speller, const kernel::KernelDoc& doc, std::uint32_t page,
                                     LineMisses* memo = nullptr);

// The identity of a spelling control: "spell" continued over the key.
tavrinel_ui::ui::Id id(std::string_view key);
// "Русский", "English", …; the language part in capitals when unknown.
std::string lang_name(std::string_view tag);

}  // namespace tavrinel_write::app::spell
