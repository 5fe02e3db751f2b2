/*
 * Builds the table of font faces and answers lookups in it by id, by family and style, and by
 * character. Font bytes are parsed into a FontFace with one chosen set of line metrics, and
 * FontStore::add_shared appends it together with any alias copies. FontStore::from_bundle fills
 * the store in a fixed order and leaves an empty row for a deferred file. Lookups hand out ids
 * that tell which list they point into, and FontStore::face turns an id back into a face, loading
 * a deferred one if needed. An id is a position, so rows must keep their places once ids are in
 * use.
 */
#include "tavrinel-layout/font.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <tuple>

#include "tavrinel-base/ascii.h"
#include "tavrinel-font/read.h"
#include "tavrinel-fontpack/fontpack.h"
#include "tavrinel-fontpack/system_files.h"
#include "tavrinel-layout/system_faces.h"
#include "tavrinel-layout/system_index.h"

namespace tavrinel_layout::font {

namespace ascii = tavrinel_base::ascii;

// Each name takes exactly one row of a store's faces, deferred or not, so its position here is its
// FontId in a store built by from_bundle.
const std::array<std::string_view, 38> BUNDLE_FONTS = {
    "Caladea-Bold.ttf",
    "Caladea-BoldItalic.ttf",
    "Caladea-Italic.ttf",
    "Caladea-Regular.ttf",
    "Carlito-Bold.ttf",
    "Carlito-BoldItalic.ttf",
    "Carlito-Italic.ttf",
    "Carlito-Regular.ttf",
    "Gelasio-Bold.ttf",
    "Gelasio-BoldItalic.ttf",
    "Gelasio-Italic.ttf",
    "Gelasio-Regular.ttf",
    "LiberationMono-Bold.ttf",
    "LiberationMono-BoldItalic.ttf",
    "LiberationMono-Italic.ttf",
    "LiberationMono-Regular.ttf",
    "LiberationSans-Bold.ttf",
    "LiberationSans-BoldItalic.ttf",
    "LiberationSans-Italic.ttf",
    "LiberationSans-Regular.ttf",
    "LiberationSerif-Bold.ttf",
    "LiberationSerif-BoldItalic.ttf",
    "LiberationSerif-Italic.ttf",
    "LiberationSerif-Regular.ttf",
    "NotoNaskhArabic-Bold.ttf",
    "NotoNaskhArabic-Regular.ttf",
    "Unicode-TavrinelEmoji-Bold.ttf",
    "Unicode-TavrinelEmoji-Regular.ttf",
    "Unicode-NotoSansCJKsc-Bold.otf",
    "Unicode-NotoSansCJKsc-Regular.otf",
    "NotoSansArmenian-Bold.ttf",
    "NotoSansArmenian-Regular.ttf",
    "NotoSansDevanagari-Bold.ttf",
    "NotoSansDevanagari-Regular.ttf",
    "NotoSansGeorgian-Bold.ttf",
    "NotoSansGeorgian-Regular.ttf",
    "NotoSansThai-Bold.ttf",
    "NotoSansThai-Regular.ttf",
};

// The deferred bundle rows, with the family each file's naming table gives.
struct DeferredFont {
    // The family has to be known before the file is read, since best_face compares it to decide
    // whether to read at all.
    std::string_view file, family;
};
constexpr DeferredFont DEFERRED_FONTS[] = {
    {"Unicode-NotoSansCJKsc-Bold.otf", "Noto Sans CJK SC"},
    {"Unicode-NotoSansCJKsc-Regular.otf", "Noto Sans CJK SC"},
};

// Held by shared pointer, so copies of a store share the slots and a file read through one copy
// serves the others. The slots sit behind unique_ptr because a once_flag can be neither moved nor
// copied.
struct FontStore::Deferred {
    struct Slot {
        FontId id = 0;
        DeferredFont font;
        std::once_flag once;
        std::optional<FontFace> face;
    };
    BundleGet get;
    std::vector<std::unique_ptr<Slot>> slots;

    // Null means an ordinary row, whose face lies in the store's own list.
    Slot* at(FontId id) const {
        for (const auto& slot : slots)
            if (slot->id == id) return slot.get();
        return nullptr;
    }
    // Threads that ask at once wait for the one read.
    const FontFace* load(Slot& slot) const {
        // A failed read or parse leaves the face empty but still uses up the flag, so later calls
        // return null without trying again.
        std::call_once(slot.once, [&] {
            auto bytes = get(slot.font.file);
            if (!bytes) return;
            if (auto face = FontFace::from_shared(tavrinel_font::SharedBytes::unowned(*bytes)))
                slot.face = std::move(*face);
        });
        return slot.face ? &*slot.face : nullptr;
    }
};

namespace {

struct Substitute {
    std::string_view family, substitute;
};

// Proprietary families and the bundle family drawn in their place.
constexpr Substitute SUBSTITUTES[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Calibri", "Carlito"},
    {"Cambria", "Caladea"},
    {"Georgia", "Gelasio"},
};

// The figures are in the row's own units_per_em; add_shared rescales them to the em of the face at
// hand.
struct AliasMetrics {
    std::string_view family;
    std::int32_t units_per_em, ascent, descent, line_gap;
};

// The line height of the replaced family, for the two substitutes whose own differs.
constexpr AliasMetrics ALIAS_METRICS[] = {
    {"Caladea", 2048, 1946, 455, 0},
    {"Gelasio", 2048, 1878, 449, 0},
};

// 0 is an exact match, 1 a wrong slant, 2 a wrong weight and 3 both. For bold italic, a bold
// upright face (1) therefore beats a regular italic one (2). Callers start from 4, so a face of
// the right family is accepted however poor its style.
int style_score(const FontFace& f, bool bold, bool italic) {
    return (f.bold != bold ? 2 : 0) + (f.italic != italic ? 1 : 0);
}

// Breaks ties between fallback faces of equal style and pitch; a family not listed ranks after the
// four.
int family_rank(std::string_view family) {
    constexpr std::string_view ranked[] = {"Carlito", "Liberation Mono", "Liberation Sans", "Liberation Serif"};
    for (int i = 0; i < 4; ++i)
        if (ascii::equal_fold(family, ranked[i])) return i;
    return 4;
}

// Half up, as the alias rows are scaled: floor((2·v·upem + U) / 2U).
std::int32_t scaled(std::int32_t v, std::int32_t upem, std::int32_t units) {
    // Worked in 64 bits so the product cannot overflow. For v 1878, upem 1000 and units 2048, n is
    // 3758048 and d is 4096, which gives 917.
    const std::int64_t n = 2 * std::int64_t{v} * upem + units, d = 2 * std::int64_t{units};
    std::int64_t q = n / d;
    // Integer division truncates toward zero, so a negative inexact quotient steps down by one to
    // become the floor.
    if ((n % d != 0) && ((n < 0) != (d < 0))) --q;
    return static_cast<std::int32_t>(q);
}

// A deferred face is read only when its family is the one asked.
std::optional<FontId> best_face(const FontStore& store, std::string_view family, bool bold, bool italic) {
    std::optional<FontId> best;
    int best_score = 4;
    for (std::size_t i = 0; i < store.faces.size(); ++i) {
        const FontFace* f = &store.faces[i];
        if (auto* slot = store.deferred ? store.deferred->at(static_cast<FontId>(i)) : nullptr)
            f = ascii::equal_fold(slot->font.family, family) ? store.deferred->load(*slot) : nullptr;
        // Checked for a loaded deferred face too, so the name in the file itself has the last
        // word.
        if (!f || !ascii::equal_fold(f->family, family)) continue;
        const int s = style_score(*f, bold, italic);
        // The strict comparison keeps the earliest row among equal scores.
        if (s < best_score) best_score = s, best = static_cast<FontId>(i);
    }
    return best;
}

}  // namespace

std::expected<FontFace, StoreError> FontFace::from_bytes(std::vector<std::uint8_t> bytes) {
    return from_shared(tavrinel_font::SharedBytes::adopt(std::move(bytes)));
}

std::expected<FontFace, StoreError> FontFace::from_shared(tavrinel_font::SharedBytes bytes) {
    auto parsed = tavrinel_font::Face::parse(bytes, 0);
    if (!parsed)
        return std::unexpected(StoreError{StoreError::Kind::Font, "шрифт / font: " + parsed.error().display()});
    // The bytes are moved only after parsing has used them; the face keeps them in its data field.
    return from_parsed(std::move(*parsed), std::move(bytes));
}

// Chooses one of three sources for the line metrics: typographic, Windows, or hhea. Descent is
// stored as a positive distance below the baseline, so the signed typographic and hhea values are
// negated while the Windows one is taken as it is.
FontFace FontFace::from_parsed(tavrinel_font::Face parsed, tavrinel_font::SharedBytes bytes) {
    FontFace f;
    f.face = std::move(parsed);
    const tavrinel_font::Face& p = f.face;
    f.family = p.family;
    f.data = std::move(bytes);
    const std::int32_t hhea_height = std::int32_t{p.ascender} - p.descender + p.line_gap;
    // Bit 7 of fsSelection asks for the typographic metrics. They are used only if their signs are
    // plausible and their total height is above zero; otherwise the next source is tried.
    if (p.has_typo_metrics && (p.fs_selection & 0x80) && p.typo_descender <= 0 && p.typo_ascender >= 0 &&
        std::int32_t{p.typo_ascender} - p.typo_descender + p.typo_line_gap > 0) {
        f.ascent = p.typo_ascender;
        f.descent = -std::int32_t{p.typo_descender};
        f.line_gap = p.typo_line_gap;
    } else if (p.win_ascent != 0) {
        // The Windows metrics fix ascent and descent; whatever more the hhea
        // line would have becomes gap.
        f.ascent = p.win_ascent;
        f.descent = p.win_descent;
        // With an hhea line of 1300 and Windows metrics of 950 and 250, the gap is 100; an hhea
        // line shorter than 1200 gives 0 rather than a negative gap.
        f.line_gap = std::max(0, hhea_height - (std::int32_t{p.win_ascent} + p.win_descent));
    } else {
        f.ascent = p.ascender;
        f.descent = -std::int32_t{p.descender};
        f.line_gap = std::max<std::int32_t>(0, p.line_gap);
    }
    // The raw hhea value is kept whichever source was chosen above, so it can differ from
    // line_gap.
    f.hhea_line_gap = p.line_gap;
    f.units_per_em = p.units_per_em;
    // Either the bold bit or a weight of 600 and up counts, so a semibold face is treated as bold.
    f.bold = (p.fs_selection & 0x20) || p.weight_class >= 600;
    f.italic = p.fs_selection & 0x01;
    // post.isFixedPitch: a monospaced face is the last choice for another face's text.
    if (auto post = p.table(tavrinel_font::read::tag("post"))) f.monospaced = post->u32(12).value_or(0) != 0;
    // Both are shared pointers, so an alias copied from this face reuses its shaper and its cached
    // plans.
    f.shaper = std::make_shared<const tavrinel_shape::ShapeFace>(f.face);
    f.plans = std::make_shared<tavrinel_shape::PlanCache>();
    return f;
}

std::expected<FontId, StoreError> FontStore::add(std::vector<std::uint8_t> bytes) {
    return add_shared(tavrinel_font::SharedBytes::adopt(std::move(bytes)));
}

std::expected<FontId, StoreError> FontStore::add_shared(tavrinel_font::SharedBytes bytes) {
    auto built = FontFace::from_shared(std::move(bytes));
    if (!built) return std::unexpected(built.error());
    FontFace& face = *built;
    // Aliases are collected here first, so that a refusal at the limits below leaves the store
    // unchanged.
    std::vector<Alias> made;
    // One face can stand in for several families, and each such pair is considered for an alias of
    // its own.
    for (const Substitute& pair : SUBSTITUTES) {
        if (!ascii::equal_fold(pair.substitute, face.family)) continue;
        for (const AliasMetrics& row : ALIAS_METRICS) {
            if (!ascii::equal_fold(row.family, face.family)) continue;
            const std::int32_t ascent = scaled(row.ascent, face.units_per_em, row.units_per_em);
            const std::int32_t descent = scaled(row.descent, face.units_per_em, row.units_per_em);
            // A face that already has the wanted line height needs no alias; find can still reach
            // it through the substitution table.
            if (std::tie(face.ascent, face.descent, face.hhea_line_gap, face.line_gap) ==
                std::make_tuple(ascent, descent, 0, 0))
                continue;
            // Only the line metrics change, so the alias draws the same glyphs as the face it
            // copies.
            FontFace copy = face;
            copy.ascent = ascent;
            copy.descent = descent;
            copy.hhea_line_gap = 0;
            copy.line_gap = 0;
            made.push_back({pair.family, std::move(copy)});
        }
    }
    // The last id allowed is MAX_FACES - 1, one below SYSTEM_BIT, so a face position never sets
    // either flag bit.
    if (faces.size() > MAX_FACES - 1 || aliases.size() + made.size() > MAX_ALIASES)
        return std::unexpected(StoreError{StoreError::Kind::TooManyFonts, "слишком много шрифтов / too many fonts"});
    for (Alias& a : made) aliases.push_back(std::move(a));
    faces.push_back(std::move(face));
    return static_cast<FontId>(faces.size() - 1);
}

std::expected<FontStore, StoreError> FontStore::from_bundle(const BundleGet& get, bool defer) {
    FontStore store;
    if (defer) {
        store.deferred = std::make_shared<Deferred>();
        store.deferred->get = get;
    }
    for (std::string_view name : BUNDLE_FONTS) {
        const auto later = std::ranges::find(DEFERRED_FONTS, name, &DeferredFont::file);
        if (defer && later != std::end(DEFERRED_FONTS)) {
            auto slot = std::make_unique<Deferred::Slot>();
            // The id is the row about to be added, so it must be taken before emplace_back.
            slot->id = static_cast<FontId>(store.faces.size());
            slot->font = *later;
            store.deferred->slots.push_back(std::move(slot));
            // The empty row holds the place, so later files get the same ids with or without
            // deferring.
            store.faces.emplace_back();
            continue;
        }
        auto bytes = get(name);
        if (!bytes) return std::unexpected(StoreError{StoreError::Kind::Bundle, bytes.error()});
        // The bundle keeps the bytes for the life of the process: shared, not copied.
        auto added = store.add_shared(tavrinel_font::SharedBytes::unowned(*bytes));
        if (!added)
            return std::unexpected(StoreError{added.error().kind, std::string(name) + ": " + added.error().text});
    }
    return store;
}

std::expected<FontStore, StoreError> FontStore::embedded() {
    return from_bundle([](std::string_view name) { return tavrinel_fontpack::get(name); }, true);
}

void FontStore::use_system_fonts(std::vector<std::filesystem::path> dirs, std::optional<std::filesystem::path> kept) {
    system = std::make_shared<SystemFaces>(std::move(dirs), std::move(kept));
}

const std::expected<FontStore, StoreError>& shared_store() {
    // Never destroyed: pages and caches of any thread may refer to it until exit.
    static const auto* store = [] {
        auto* built = new std::expected<FontStore, StoreError>(FontStore::embedded());
        // Installed fonts are attached only to a store that was built. The variable counts as set
        // whatever its value.
        if (*built && !std::getenv("TAVRINEL_NO_SYSTEM_FONTS"))
            (*built)->use_system_fonts(tavrinel_fontpack::system_font_dirs(), kept_index_path());
        return built;
    }();
    return *store;
}

const FontFace* FontStore::face(FontId id) const {
    // SYSTEM_BIT counts only while ALIAS_BIT is clear. In an alias id it is part of the position,
    // since MAX_ALIASES allows positions that need that bit.
    if ((id & (ALIAS_BIT | SYSTEM_BIT)) == SYSTEM_BIT) return system ? system->face(id & ~SYSTEM_BIT) : nullptr;
    if (id & ALIAS_BIT) {
        const std::size_t i = id & ~ALIAS_BIT;
        return i < aliases.size() ? &aliases[i].face : nullptr;
    }
    if (id >= faces.size()) return nullptr;
    // The slot is asked first because the row in faces is only an empty placeholder. The pointer
    // returned below points into the vector, so it must not be kept across a later add.
    if (deferred)
        if (auto* slot = deferred->at(id)) return deferred->load(*slot);
    return &faces[id];
}

// Tries the store's own faces, then installed fonts, then aliases, then the substitution table.
// The first source that has the family wins even if its style match is poor, because scores are
// not compared across sources.
std::optional<FontId> FontStore::find(std::string_view family, bool bold, bool italic) const {
    if (auto hit = best_face(*this, family, bold, italic)) return hit;
    // The face a document names, installed, comes before its stand-in.
    if (system)
        if (auto installed = system->find(family, bold, italic)) return SYSTEM_BIT | *installed;
    std::optional<FontId> best;
    int best_score = 4;
    for (std::size_t i = 0; i < aliases.size(); ++i) {
        if (!ascii::equal_fold(aliases[i].name, family)) continue;
        const int s = style_score(aliases[i].face, bold, italic);
        if (s < best_score) best_score = s, best = static_cast<FontId>(ALIAS_BIT + i);
    }
    // An alias goes before the plain substitute because it has the same glyphs with the line
    // height of the family asked for.
    if (best) return best;
    for (const Substitute& pair : SUBSTITUTES)
        if (ascii::equal_fold(pair.family, family)) return best_face(*this, pair.substitute, bold, italic);
    return std::nullopt;
}

// Searches only the faces list, so the result is never an alias or an installed face, though the
// font given may be either. The face given is not excluded from the search. Nothing is returned
// for an unknown font or when no face has the character.
std::optional<FontId> FontStore::fallback(FontId font, std::uint32_t c) const {
    const FontFace* wanted = face(font);
    if (!wanted) return std::nullopt;
    std::optional<std::tuple<int, bool, int, FontId>> best;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        // A deferred face is read here: whether it has the character decides.
        const FontFace* f = face(static_cast<FontId>(i));
        if (!f || f->glyph(c) == 0) continue;
        // A face of the other pitch comes after every face of the run's own:
        // Hebrew in a proportional run is never drawn monospaced.
        std::tuple key{style_score(*f, wanted->bold, wanted->italic), f->monospaced != wanted->monospaced,
                       family_rank(f->family), static_cast<FontId>(i)};
        if (!best || key < *best) best = key;
    }
    if (!best) return std::nullopt;
    return std::get<3>(*best);
}

// Guesses a bundle family from words found anywhere in the name, ignoring ASCII case. A name with
// no known word, an empty one included, gets the serif family. The result views a string literal,
// so it stays valid for good.
std::string_view generic_family(std::string_view family) {
    static constexpr std::string_view MONO[] = {"mono",           "courier", "consolas",   "menlo",
                                                "lucida console", "code",    "typewriter", "fixed"};
    static constexpr std::string_view SANS[] = {
        "sans",    "arial",    "helvetica",  "verdana",        "tahoma",    "segoe",     "calibri",  "trebuchet",
        "gill",    "franklin", "futura",     "century gothic", "lucida",    "myriad",    "frutiger", "univers",
        "candara", "corbel",   "aptos",      "roboto",         "open sans", "noto sans", "pt sans",  "dejavu sans",
        "ubuntu",  "inter",    "montserrat", "narrow",         "gothic"};
    const std::string lower = ascii::to_lower(family);
    auto has_any = [&](std::span<const std::string_view> words) {
        return std::ranges::any_of(words, [&](std::string_view w) { return lower.find(w) != std::string::npos; });
    };
    // The monospaced words must be tried first, since such names often hold a sans word too:
    // "lucida console" contains "lucida", and "noto sans mono" contains "noto sans".
    if (has_any(MONO)) return "Liberation Mono";
    if (has_any(SANS)) return "Liberation Sans";
    return "Liberation Serif";
}

}  // namespace tavrinel_layout::font
