/*
 * Chooses a face for each character, loads faces when they are first needed, and turns shaped text
 * into rows of pixel coverage. face_for tries bundled faces before system files and remembers the
 * outcome in State. run_coverage first asks for rows built from shared glyph images and moved by
 * whole pixels, and fills outlines itself when that gives none. Const methods still change the
 * State behind state_, so caches and loaded faces grow during lookups. Each byte counter there has
 * to be reset together with the maps it measures.
 */
#include "tavrinel-ui/text/fonts.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

#include "tavrinel-fontpack/fontpack.h"
#include "tavrinel-raster/pixmap.h"
#include "tavrinel-ui/text/fonts_probe.h"
#include "tavrinel-ui/text/fonts_state.h"
#include "tavrinel-ui/text/marks.h"
#include "tavrinel-ui/text/system_fonts.h"
#include "tavrinel-unicode/props.h"

namespace tavrinel_ui::text {

namespace {

// Rows below this are read by bundled(). Later rows of FONT_FILES keep a null slot until covers()
// asks for them.
constexpr FaceId first_lazy = eager_rows;
// These ids are row numbers of FONT_FILES, since covers() reads the file of the row with the same
// number. Reordering the table means changing them too.
constexpr FaceId emoji_semibold = 8, emoji_regular = 9, cjk_semibold = 10, cjk_regular = 11;

// Controls and white space often have no glyph. Without this test a tab or newline could set off a
// search through the system's fonts.
bool takes_primary_untested(char32_t c) {
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || tavrinel_unicode::props::is_white_space(c);
}

}  // namespace

// The descender is normally negative in the font, so its sign is turned: -250 becomes 250, and
// line_height can add the two.
Face Face::from_parsed(std::string name, tavrinel_font::Face font) {
    Face face{std::move(font), std::move(name)};
    face.units_per_em = static_cast<float>(face.font.units_per_em);
    face.ascent = static_cast<float>(face.font.ascender);
    face.descent = -static_cast<float>(face.font.descender);
    return face;
}

// The name is moved only after parsing succeeds, because the error text still needs it.
std::expected<Face, std::string> Face::load_shared(std::string name, tavrinel_font::SharedBytes bytes) {
    auto parsed = tavrinel_font::Face::parse(std::move(bytes), 0);
    if (!parsed) {
        std::ostringstream text;
        text << name << ": " << parsed.error();
        return std::unexpected(text.str());
    }
    return from_parsed(std::move(name), std::move(*parsed));
}

std::expected<Face, std::string> Face::load(std::string name, std::vector<std::uint8_t> bytes) {
    return load_shared(std::move(name), tavrinel_font::SharedBytes::adopt(std::move(bytes)));
}

// The numbers are rows of FONT_FILES. Only the regular interface weight has an italic row, and
// oblique() must agree with that. The returns after the switches catch enum values outside the
// listed ones.
FaceId primary_face(const TextStyle& style) {
    switch (style.family) {
        case Family::Ui:
            switch (style.weight) {
                case Weight::Regular:
                    return style.italic ? 3 : 0;
                case Weight::Medium:
                    return 1;
                case Weight::SemiBold:
                    return 2;
            }
            return 0;
        case Family::Document:
            return style.weight == Weight::SemiBold ? 5 : 4;
        case Family::Mono:
            return 7;
    }
    return 0;
}

// True when italics are asked for but primary_face has only an upright face to give, so the slant
// must come from the transform.
bool oblique(const TextStyle& style) {
    return style.italic && !(style.family == Family::Ui && style.weight == Weight::Regular);
}

// Sizes are told apart in steps of 1/64: 13.5 gives 864. The negated test also sends NaN to 0, and
// the upper bound keeps the cast within range, where it would otherwise be undefined.
std::uint32_t size_key(float size) {
    const float v = std::round(size * 64.0f);
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0f) return 4294967295u;
    return static_cast<std::uint32_t>(v);
}

Fonts::Fonts(std::unique_ptr<State> state) : state_(std::move(state)) {}
// The moves and the destructor are defined here because unique_ptr needs the complete State to
// delete it.
Fonts::Fonts(Fonts&&) noexcept = default;
Fonts& Fonts::operator=(Fonts&&) noexcept = default;
Fonts::~Fonts() = default;

std::expected<Fonts, std::string> Fonts::bundled() {
    return bundled([](std::string_view name) { return tavrinel_fontpack::get(name); });
}

// The bytes a source returns are not copied, so they must outlive the faces parsed from them. One
// eager row that fails to read or parse fails the whole call.
std::expected<Fonts, std::string> Fonts::bundled(Source source) {
    auto state = std::make_unique<State>();
    state->source = std::move(source);
    // Sized for the whole table at once, so bundled ids stay fixed and faces added later get ids
    // after them.
    state->faces.resize(FONT_FILES.size());
    for (std::size_t row = 0; row < eager_rows; ++row) {
        auto bytes = state->source(FONT_FILES[row].file);
        if (!bytes) return std::unexpected(bytes.error());
        // The pack keeps verified bytes for the life of the process.
        auto face =
            Face::load_shared(std::string(FONT_FILES[row].display), tavrinel_font::SharedBytes::unowned(*bytes));
        if (!face) return std::unexpected(face.error());
        state->faces[row] = std::make_shared<const Face>(std::move(*face));
    }
    // Every window's text and every page render of the process draw from
    // one store under one budget.
    state->glyph_images = tavrinel_raster::glyph_images::shared_store();
    state->glyph_namespace = state->glyph_images->namespace_id();
    return Fonts(std::move(state));
}

void Fonts::enable_system_fallback(const std::vector<std::filesystem::path>& dirs) const {
    SystemFonts system;
    std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
    for (const auto& dir : dirs) collect_font_files(dir, 0, system.files, seen);
    sort_by_preference(system.files);
    // Runs parallel to files, so it is sized only after the list is complete and sorted.
    system.tried.assign(system.files.size(), false);
    // Loaded faces stay; what was only judged belongs to the earlier file list.
    std::erase_if(state_->met, [](const MetFace& m) { return !m.face; });
    // The old numbers index the previous file list and would name other files in the new one.
    for (MetFace& m : state_->met) m.file = MetFace::none;
    state_->system = std::move(system);
    // Remembered answers, including "no face has it", came from the earlier files, and shaped
    // texts hold face ids chosen by them.
    state_->fallback.clear();
    state_->shaped.clear();
    state_->shaped_bytes = 0;
}

FaceLookups& Fonts::State::lookups_of(FaceId id) {
    if (lookups.size() <= id) lookups.resize(std::size_t{id} + 1);
    if (!lookups[id]) lookups[id] = std::make_unique<FaceLookups>();
    return *lookups[id];
}

// A slot holds the glyph plus one, so 0 means not asked yet: glyph 36 is kept as 37, and a
// character the face lacks as 1. Characters from FaceLookups::direct up are asked of the font each
// time. The face must already be loaded.
std::uint16_t Fonts::State::glyph(FaceId id, char32_t c) {
    if (c >= FaceLookups::direct) return faces[id]->font.glyph_index(c);
    std::uint32_t& slot = lookups_of(id).glyphs[c];
    if (slot == 0) slot = std::uint32_t{faces[id]->font.glyph_index(c)} + 1;
    return static_cast<std::uint16_t>(slot - 1);
}

std::int32_t Fonts::State::kern(FaceId id, std::uint16_t left, std::uint16_t right) {
    auto& pairs = lookups_of(id).kerns;
    // Both glyph ids fit into one key: left 3 and right 5 give 196613.
    const std::uint32_t key = std::uint32_t{left} << 16 | right;
    if (auto hit = pairs.find(key); hit != pairs.end()) return hit->second;
    // A full table is emptied rather than trimmed. Lost pairs are simply asked of the font again.
    if (pairs.size() >= FaceLookups::max_pairs) pairs.clear();
    const std::int32_t value = std::clamp(faces[id]->font.kern(left, right), -32768, 32767);
    pairs.emplace(key, value);
    return value;
}

bool Fonts::State::covers(FaceId id, char32_t c) {
    if (id >= faces.size()) return false;
    if (!faces[id] && id >= first_lazy && id < FONT_FILES.size() && !lazy_tried[id - first_lazy]) {
        // Set before the attempt, so a row that fails to read or parse is not tried again for each
        // character.
        lazy_tried[id - first_lazy] = true;
        if (auto bytes = source(FONT_FILES[id].file)) {
            auto face =
                Face::load_shared(std::string(FONT_FILES[id].display), tavrinel_font::SharedBytes::unowned(*bytes));
            if (face) faces[id] = std::make_shared<const Face>(std::move(*face));
        }
    }
    return faces[id] && glyph(id, c) != 0;
}

// The budget is checked before a file is read, so the last file taken may carry loaded_bytes past
// it by its own size.
bool Fonts::State::may_load() const {
    return system && system->loaded_bytes < max_system_bytes && faces.size() < max_faces;
}

std::optional<FaceId> Fonts::State::load_system(std::size_t file, std::uint32_t index, char32_t c) {
    SystemFonts& sys = *system;
    if (!may_load()) return std::nullopt;
    const auto& path = sys.files[file];
    auto bytes = read_font_file(path, max_font_file_bytes);
    if (!bytes) return std::nullopt;
    // Read now, because the bytes are moved into the parser on the next step.
    const std::uint64_t size = bytes->size();
    auto parsed = tavrinel_font::Face::parse(tavrinel_font::SharedBytes::adopt(std::move(*bytes)), index);
    // Checked again on the whole file: it may have changed since it was judged.
    if (!parsed || !parsed->covers(c)) return std::nullopt;
    // The family is copied out before the parsed font is moved away. A font without one is named
    // after its file, so "sample.ttf" becomes "sample".
    std::string name = !parsed->family.empty() ? parsed->family : path.stem().string();
    if (name.empty()) return std::nullopt;
    faces.push_back(std::make_shared<const Face>(Face::from_parsed(std::move(name), std::move(*parsed))));
    sys.loaded_bytes += size;
    return static_cast<FaceId>(faces.size() - 1);
}

// An entry is either a loaded face, a file with its probe, a file whose probe was not kept, or
// closed with file none. Only a file that covers c is loaded, and the entry then changes to hold
// the face.
std::optional<FaceId> Fonts::State::take(MetFace& met_face, char32_t c) {
    if (met_face.face) return covers(*met_face.face, c) ? met_face.face : std::nullopt;
    if (met_face.file == MetFace::none || !system) return std::nullopt;
    std::optional<FontProbe> again;
    const FontProbe* probe = met_face.probe ? &*met_face.probe : nullptr;
    if (!probe) {
        // No probe was kept for this file, so it is judged anew. The result lives only for this
        // call.
        again = probe_font_file(system->files[met_face.file], max_font_file_bytes);
        if (!again) {
            met_face.file = MetFace::none;
            return std::nullopt;
        }
        probe = &*again;
    }
    if (!probe->coverage.covers(c)) return std::nullopt;
    const auto id = load_system(met_face.file, probe->index, c);
    // The probe's bytes go back to the budget before the reset, which would lose their count.
    if (met_face.probe) system->probe_bytes -= met_face.probe->bytes;
    met_face.probe.reset();
    met_face.face = id;
    // A file that no longer loads is not judged again.
    if (!id) met_face.file = MetFace::none;
    return id;
}

// Needs system to be set. Each round marks one untried file, so the loop ends even if nothing
// covers c. File names that contain a keyword for c's script go first, in keyword order, then the
// rest in the sorted order of the list.
std::optional<FaceId> Fonts::State::search_system(char32_t c) {
    SystemFonts& sys = *system;
    const auto keywords = script_keywords(c);
    while (true) {
        if (!may_load()) return std::nullopt;
        std::optional<std::size_t> next;
        for (auto keyword : keywords) {
            for (std::size_t i = 0; i < sys.files.size() && !next; ++i)
                if (!sys.tried[i] && lower_file_name(sys.files[i]).find(keyword) != std::string::npos) next = i;
            if (next) break;
        }
        for (std::size_t i = 0; i < sys.files.size() && !next; ++i)
            if (!sys.tried[i]) next = i;
        if (!next) return std::nullopt;
        sys.tried[*next] = true;

        // Judged from its character map; read whole only when it covers c.
        auto probe = probe_font_file(sys.files[*next], max_font_file_bytes);
        if (!probe) continue;
        if (probe->coverage.covers(c)) {
            const auto id = load_system(*next, probe->index, c);
            if (!id) continue;
            met.push_back({id, *next, std::nullopt});
            return id;
        }
        // The file does not cover c but may cover a later character, so it is remembered for
        // take(). When the probe budget is full only its number is kept, and take() probes it
        // again.
        MetFace later{std::nullopt, *next, std::nullopt};
        if (sys.probe_bytes + probe->bytes <= max_probe_bytes) {
            sys.probe_bytes += probe->bytes;
            later.probe = std::move(*probe);
        }
        met.push_back(std::move(later));
    }
}

// Built on first use from a face that must already be loaded. The plan cache lives as long as the
// shaper, so runs in one face share it. The entry is held by pointer, so the returned reference
// survives growth of the vector.
const FaceShaper& Fonts::State::shaper(FaceId id) {
    if (shapers.size() <= id) shapers.resize(std::size_t{id} + 1);
    if (!shapers[id])
        shapers[id] =
            std::make_unique<FaceShaper>(FaceShaper{std::make_unique<const tavrinel_shape::ShapeFace>(faces[id]->font),
                                                    std::make_unique<tavrinel_shape::PlanCache>()});
    return *shapers[id];
}

// Reads the script files one at a time and stops at the first that covers c, so files further down
// the table stay unread until a character gets that far.
std::optional<FaceId> Fonts::State::script_face(char32_t c) {
    for (std::size_t i = 0; i < SCRIPT_FILES.size(); ++i) {
        if (!script_ids[i] && !script_tried[i] && faces.size() < max_faces) {
            script_tried[i] = true;
            if (auto bytes = source(SCRIPT_FILES[i].file)) {
                auto face = Face::load_shared(std::string(SCRIPT_FILES[i].display),
                                              tavrinel_font::SharedBytes::unowned(*bytes));
                if (face) {
                    faces.push_back(std::make_shared<const Face>(std::move(*face)));
                    script_ids[i] = static_cast<FaceId>(faces.size() - 1);
                    // Entered among the met faces too, so with system fonts on, take() finds it
                    // for later characters before another file search.
                    met.push_back({script_ids[i], MetFace::none, std::nullopt});
                }
            }
        }
        if (script_ids[i] && glyph(*script_ids[i], c) != 0) return script_ids[i];
    }
    return std::nullopt;
}

FaceId Fonts::face_for(char32_t c, const TextStyle& style) const {
    State& s = *state_;
    const FaceId primary = primary_face(style);
    if (takes_primary_untested(c)) return primary;
    // These faces come in two weights, so Medium uses the regular one.
    const FaceId emoji = style.weight == Weight::SemiBold ? emoji_semibold : emoji_regular;
    const FaceId cjk = style.weight == Weight::SemiBold ? cjk_semibold : cjk_regular;
    for (FaceId id : {primary, FaceId{0}, FaceId{6}, FaceId{7}})
        if (s.covers(id, c)) return id;
    // The interface's own marks are drawn as its icons whatever is installed.
    // No bundled face has one, so the rows read on first need stay unread
    // for them: a ribbon's dropdown mark costs no CJK face.
    if (mark_for(c)) return primary;
    for (FaceId id : {emoji, cjk})
        if (s.covers(id, c)) return id;
    if (!s.system) return s.script_face(c).value_or(primary);
    // A remembered empty answer means the search found nothing, and the primary face then shows
    // its own glyph 0.
    if (auto known = s.fallback.find(c); known != s.fallback.end()) return known->second.value_or(primary);
    // In the order the search met them, as if every face met had been loaded.
    for (MetFace& met_face : s.met)
        if (const auto id = s.take(met_face, c)) {
            s.fallback[c] = id;
            return *id;
        }
    auto found = s.search_system(c);
    if (!found) found = s.script_face(c);
    // Stored even when empty, or each redraw of an unknown character would repeat the search.
    s.fallback[c] = found;
    return found.value_or(primary);
}

std::pair<GlyphPath, float> Fonts::glyph_path(FaceId face, std::uint16_t glyph) const {
    State& s = *state_;
    const Face& f = s.loaded(face);
    // A glyph without an outline, such as a space, leaves a null path in the map, so the font is
    // not asked again. Callers skip null paths.
    auto [it, fresh] = s.glyph_paths.try_emplace({face, glyph});
    if (fresh) {
        PathPen pen;
        if (f.font.outline(glyph, pen) && !pen.builder.empty())
            if (auto path = std::move(pen.builder).finish())
                it->second = std::make_shared<const tavrinel_raster::path::Path>(std::move(*path));
    }
    return {it->second, f.units_per_em};
}

std::shared_ptr<const GlyphCoverage> Fonts::glyph_coverage(FaceId face, std::uint16_t glyph,
                                                           const tavrinel_raster::geom::Transform& t,
                                                           const std::array<std::int64_t, 4>& box) const {
    State& s = *state_;
    // The transform is compared bit by bit, so a glyph moved by a fraction of a pixel is a new
    // entry.
    CoverageKey key{
        face,
        glyph,
        {std::bit_cast<std::uint32_t>(t.sx), std::bit_cast<std::uint32_t>(t.ky), std::bit_cast<std::uint32_t>(t.kx),
         std::bit_cast<std::uint32_t>(t.sy), std::bit_cast<std::uint32_t>(t.tx), std::bit_cast<std::uint32_t>(t.ty)},
        box};
    if (auto hit = s.coverage.find(key); hit != s.coverage.end()) return hit->second;
    const GlyphPath outline = glyph_path(face, glyph).first;
    if (!outline) return nullptr;
    auto made =
        std::make_shared<GlyphCoverage>(GlyphCoverage::of(tavrinel_raster::pixmap::path_edges(*outline, t), box));
    const std::size_t bytes = made->cost();
    // Single glyphs and whole runs share this budget, so going over it empties both maps.
    if (s.coverage_bytes + bytes > coverage_cache_bytes) drop_placed();
    s.coverage_bytes += bytes;
    s.coverage.emplace(key, made);
    return made;
}

namespace {

namespace gi = tavrinel_raster::glyph_images;

// A text's origin is kept to this many steps a pixel across, finer than the
// glyphs' quarter pixels, so its glyphs land within an eighth of a pixel
// (and a 128th) of their exact places.
constexpr int origin_steps = 64;

// The transform that fills the glyph with its origin at (x, y) device pixels.
tavrinel_raster::geom::Transform glyph_transform(const Shaped& shaped, float units_per_em, float scale, float x,
                                                 float y) {
    // At size 16 with 1000 units per em and scale 2, one font unit is 0.032 pixels. The minus
    // turns the font's upward axis down, and the slant moves a point 10 pixels above the baseline
    // 2.1 pixels to the right.
    const float k = shaped.size / units_per_em;
    return {scale * k, 0, shaped.oblique ? scale * 0.21f * k : 0.0f, -scale * k, x, y};
}

// Appends the rows, moved by (dx, dy) and cut to the box.
void append_moved(GlyphCoverage& out, const GlyphCoverage& rows, std::int64_t dx, std::int64_t dy,
                  const std::array<std::int64_t, 4>& box) {
    for (const GlyphCoverage::Row& row : rows.rows) {
        const std::int64_t y = dy + row.y, x = dx + row.x;
        if (y < box[1] || y >= box[3]) continue;
        // A row at x 8 of length 5 in a box from 10 to 12 gives from 2 and to 4, so two bytes are
        // kept, starting at x 10.
        const std::int64_t from = std::max<std::int64_t>(0, box[0] - x);
        const std::int64_t to = std::min<std::int64_t>(row.length, box[2] - x);
        if (from >= to) continue;
        // The offset is the buffer's size before the row's bytes are added, so this must come
        // before the insert.
        out.rows.push_back({static_cast<std::int32_t>(y), static_cast<std::int32_t>(x + from),
                            static_cast<std::uint32_t>(out.bytes.size()), static_cast<std::uint32_t>(to - from)});
        const auto* bytes = rows.bytes.data() + row.offset;
        out.bytes.insert(out.bytes.end(), bytes + from, bytes + to);
    }
}

}  // namespace

// Every glyph from the shared images, placed by whole pixels relative to
// the whole pixel of the origin, which lies `step` origin steps to its
// left; glyphs keep to whole pixels down. None when a glyph has no image
// (too large to keep), so the caller fills the outlines instead.
std::optional<Fonts::MovedRun> Fonts::moved_rows(const std::shared_ptr<const Shaped>& shaped, std::uint32_t step,
                                                 float scale) const {
    State& s = *state_;
    // The key holds only the address of the shaped text. The entry stored below also owns the
    // text, so that address cannot pass to another text while the entry lives.
    const MovedKey key{shaped.get(), step, std::bit_cast<std::uint32_t>(scale)};
    if (auto hit = s.moved.find(key); hit != s.moved.end()) return MovedRun{hit->second.rows, 0, 0, hit->second.ink};
    auto made = std::make_shared<GlyphCoverage>();
    for (const PlacedGlyph& g : shaped->glyphs) {
        const auto [outline, units_per_em] = glyph_path(g.face, g.glyph);
        if (!outline) continue;
        const auto t = glyph_transform(*shaped, units_per_em, scale,
                                       static_cast<float>(step) / origin_steps + scale * g.x, std::round(scale * g.y));
        const auto placed = gi::place(s.glyph_namespace | g.face, g.glyph, t);
        if (!placed) return std::nullopt;
        const gi::ImageRef image =
            s.glyph_images->get(placed->key, [&] { return gi::Image::of(*outline, placed->local); });
        if (!image) return std::nullopt;
        for (const gi::Image::Row& row : image->rows) {
            // The image's offsets count from its own first byte, so they are shifted by what the
            // buffer holds before this image is appended.
            made->rows.push_back({placed->y + row.y, placed->x + row.x,
                                  static_cast<std::uint32_t>(made->bytes.size() + row.offset), row.length});
        }
        made->bytes.insert(made->bytes.end(), image->bytes.begin(), image->bytes.end());
    }
    // Starts inside out so the first inked row sets all four edges: a row at x 3, y 2 of length 4
    // gives 3, 2, 7, 3. If no row has ink it stays inside out and is turned to zeros below.
    std::array<std::int64_t, 4> ink{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    for (const GlyphCoverage::Row& row : made->rows) {
        if (row.length == 0) continue;
        ink = {std::min<std::int64_t>(ink[0], row.x), std::min<std::int64_t>(ink[1], row.y),
               std::max<std::int64_t>(ink[2], std::int64_t{row.x} + row.length),
               std::max<std::int64_t>(ink[3], std::int64_t{row.y} + 1)};
    }
    if (ink[0] > ink[2]) ink = {};
    const std::size_t bytes = made->cost() + shaped->glyphs.size() * sizeof(PlacedGlyph);
    // A text this large is returned but not kept, since storing it could push out many smaller
    // ones.
    if (bytes > moved_cache_bytes / 4) return MovedRun{made, 0, 0, ink};
    if (s.moved_bytes + bytes > moved_cache_bytes) {
        s.moved.clear();
        s.moved_bytes = 0;
    }
    s.moved_bytes += bytes;
    s.moved.emplace(key, RunEntry{shaped, made, ink});
    return MovedRun{made, 0, 0, ink};
}

std::optional<Fonts::MovedRun> Fonts::moved_run(const std::shared_ptr<const Shaped>& shaped, float x, float baseline,
                                                float scale) const {
    const State& s = *state_;
    const float ox = scale * x, oy = std::round(scale * baseline);
    // Written as negated comparisons so that NaN fails them as well.
    if (!s.glyph_images || !(std::fabs(ox) < gi::max_offset) || !(std::fabs(oy) < gi::max_offset)) return std::nullopt;
    const float steps = std::round(ox * origin_steps);
    // Rounding down keeps step between 0 and 63 on both sides of zero. An origin of 10.3 gives 659
    // steps, so pixel 10 and step 19. One of -0.25 gives -16, so pixel -1 and step 48.
    const float whole_x = std::floor(steps / origin_steps);
    const auto step = static_cast<std::uint32_t>(steps - whole_x * origin_steps);
    auto rows = moved_rows(shaped, step, scale);
    if (!rows) return std::nullopt;
    rows->dx = static_cast<std::int64_t>(whole_x);
    rows->dy = static_cast<std::int64_t>(oy);
    return rows;
}

std::shared_ptr<const GlyphCoverage> Fonts::run_coverage(const std::shared_ptr<const Shaped>& shaped, float x,
                                                         float baseline, float scale,
                                                         const std::array<std::int64_t, 4>& box) const {
    State& s = *state_;
    // By absolute place first: text redrawn in place is the same rows, so
    // the draw list sees the same key.
    const RunKey key{
        shaped.get(),
        {std::bit_cast<std::uint32_t>(x), std::bit_cast<std::uint32_t>(baseline), std::bit_cast<std::uint32_t>(scale)},
        box};
    if (auto hit = s.runs.find(key); hit != s.runs.end()) return hit->second.rows;
    auto made = std::make_shared<GlyphCoverage>();
    const std::optional<MovedRun> moved = moved_run(shaped, x, baseline, scale);
    if (moved) append_moved(*made, *moved->rows, moved->dx, moved->dy, box);
    // One glyph without an image sends the whole run here. Glyphs are then filled at their exact
    // places, with no rounding to whole pixels down.
    if (!moved) {
        for (const PlacedGlyph& g : shaped->glyphs) {
            const auto [outline, units_per_em] = glyph_path(g.face, g.glyph);
            if (!outline) continue;
            const auto t = glyph_transform(*shaped, units_per_em, scale, scale * (x + g.x), scale * (baseline + g.y));
            const auto glyph = glyph_coverage(g.face, g.glyph, t, box);
            if (!glyph) continue;
            // Taken before the glyph's bytes are appended, to turn its row offsets into offsets in
            // the run's buffer.
            const auto base = static_cast<std::uint32_t>(made->bytes.size());
            for (const GlyphCoverage::Row& row : glyph->rows)
                made->rows.push_back({row.y, row.x, base + row.offset, row.length});
            made->bytes.insert(made->bytes.end(), glyph->bytes.begin(), glyph->bytes.end());
        }
    }
    // A text filling screens is drawn but not kept twice over.
    const std::size_t bytes = made->cost() + shaped->glyphs.size() * sizeof(PlacedGlyph);
    if (bytes > coverage_cache_bytes / 4) return made;
    if (s.coverage_bytes + bytes > coverage_cache_bytes) drop_placed();
    s.coverage_bytes += bytes;
    s.runs.emplace(key, RunEntry{shaped, made});
    return made;
}

// All rows share one byte buffer and refer to it by offset, so the buffer can grow without making
// earlier rows stale.
GlyphCoverage GlyphCoverage::of(const tavrinel_raster::scan::Edges& edges, const std::array<std::int64_t, 4>& box) {
    GlyphCoverage out;
    edges.rasterize_rows({box[0], box[1], box[2], box[3]}, tavrinel_raster::scan::FillRule::NonZero,
                         [&](std::int32_t y, std::int32_t x, std::span<const std::uint8_t> cov) {
                             out.rows.push_back({y, x, static_cast<std::uint32_t>(out.bytes.size()),
                                                 static_cast<std::uint32_t>(cov.size())});
                             out.bytes.insert(out.bytes.end(), cov.begin(), cov.end());
                         });
    return out;
}

void Fonts::share_glyph_images(std::shared_ptr<tavrinel_raster::glyph_images::Store> store) const {
    // The namespace must be read before the store is moved away. With a null store, moved_run
    // returns nothing and text is filled from outlines.
    state_->glyph_namespace = store ? store->namespace_id() : 0;
    state_->glyph_images = std::move(store);
    drop_coverage();
}

// Leaves the moved rows alone, as they do not depend on place or box and have their own budget.
void Fonts::drop_placed() const {
    state_->coverage.clear();
    state_->runs.clear();
    state_->coverage_bytes = 0;
}

void Fonts::drop_coverage() const {
    drop_placed();
    state_->moved.clear();
    state_->moved_bytes = 0;
}

const std::shared_ptr<tavrinel_raster::glyph_images::Store>& Fonts::glyph_images() const {
    return state_->glyph_images;
}

// An ascent of 950 in 1000 units per em gives 19 at size 20.
float Fonts::ascent(const TextStyle& style) const {
    const Face& f = state_->loaded(primary_face(style));
    return f.ascent / f.units_per_em * style.size;
}

float Fonts::line_height(const TextStyle& style) const {
    const Face& f = state_->loaded(primary_face(style));
    return (f.ascent + f.descent) / f.units_per_em * style.size;
}

bool enable_system_fonts(const Fonts& fonts) {
    // Setting the variable is enough, even to an empty value.
    if (std::getenv("TAVRINEL_NO_SYSTEM_FONTS")) return false;
    fonts.enable_system_fallback(system_font_dirs());
    return true;
}

// Does not load anything: a lazy row gives null until covers() has read it.
const Face* Fonts::face(FaceId id) const {
    return id < state_->faces.size() ? state_->faces[id].get() : nullptr;
}

std::string Fonts::face_name(const TextStyle& style) const {
    const Face* f = face(primary_face(style));
    return f ? f->name : std::string();
}

// Counts slots, including lazy rows that are not loaded.
std::size_t Fonts::face_count() const {
    return state_->faces.size();
}

const SystemFonts* Fonts::system() const {
    return state_->system ? &*state_->system : nullptr;
}

std::size_t Fonts::shape_cache_size() const {
    return state_->shaped.size();
}

}  // namespace tavrinel_ui::text
