#include "tavrinel-ui/host/loop.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <type_traits>
#include <utility>
#include <variant>

namespace tavrinel_ui::host {

namespace {

namespace tp = tavrinel_platform;
namespace ev = tavrinel_platform::event;
namespace key = tavrinel_platform::key;

tp::AccessNode platform_node(const ui::AccessNode& n) {
    tp::AccessNode out;
    out.name = n.name;
    out.value = n.value;
    out.id = n.id.value;
    out.rect = {n.rect.x, n.rect.y, n.rect.w, n.rect.h};
    if (n.cell) out.cell = tp::AccessCell{n.cell->row, n.cell->column};
    out.focused = n.focused;
    out.disabled = n.disabled;
    out.role = n.role;
    return out;
}

bool same(const tp::AccessNode& a, const tp::AccessNode& b) {
    return a.id == b.id && a.rect == b.rect && a.name == b.name && a.value == b.value && a.role == b.role &&
           a.focused == b.focused && a.disabled == b.disabled && a.cell == b.cell;
}

}  // namespace

namespace {
std::atomic<std::uint64_t> all_band_mismatches{0};
}  // namespace

std::uint64_t band_mismatches_total() {
    return all_band_mismatches.load();
}

widgets::Look Program::look(bool system_dark) const {
    return system_dark ? widgets::Look::Dark : widgets::Look::Light;
}

Loop::Loop(Program& program, Surface& surface, const text::Fonts& fonts, Options options)
    : program_(program), surface_(surface), fonts_(fonts), options_(options) {}

void Loop::start() {
    if (!options_.quit_after_ms) return;
    deadline_ = surface_.now_ms() + *options_.quit_after_ms;
    surface_.wake_after(*options_.quit_after_ms);
}

void Loop::event(const tp::Event& e) {
    // A new scale lays everything out anew: a press before the next frame
    // must not land on where the old one drew.
    if (frame_scale_ != 0 && surface_.scale() != frame_scale_) {
        interaction_.forget_frame();
        frame_scale_ = surface_.scale();
    }
    if (std::holds_alternative<ev::Paint>(e)) {
        paint();
        return;
    }
    program_.event(surface_, e);
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            ui::Interaction& ia = interaction_;
            if constexpr (std::is_same_v<T, ev::MouseMove>) {
                ia.pointer = ui::Point{static_cast<float>(v.x), static_cast<float>(v.y)};
            } else if constexpr (std::is_same_v<T, ev::MouseLeave>) {
                ia.pointer.reset();
            } else if constexpr (std::is_same_v<T, ev::MouseButton>) {
                const auto x = static_cast<float>(v.x), y = static_cast<float>(v.y);
                buttons_ = true;
                if (v.down) {
                    // Text typed before the press goes where the focus was:
                    // in one frame the press could move the focus first.
                    // And a press is judged on regions laid out with the
                    // pointer where it is made: a motion in the same instant
                    // may bring controls that show only under a hover.
                    const bool moved =
                        frames_ > 0 && (!drawn_pointer_ || drawn_pointer_->x != x || drawn_pointer_->y != y);
                    if (!ia.text.empty() || moved) {
                        ia.pointer = ui::Point{x, y};
                        paint();
                        redraw();
                    }
                    ia.on_press(x, y);
                    if (ia.pressed == titlebar_id) surface_.begin_drag();
                } else {
                    ia.on_release(x, y, surface_.now_ms());
                }
            } else if constexpr (std::is_same_v<T, ev::Wheel>) {
                ia.wheel_dx += static_cast<float>(v.dx);
                ia.wheel_dy += static_cast<float>(v.dy);
            } else if constexpr (std::is_same_v<T, ev::Key>) {
                key(v);
                if (queued_ >= max_keys_per_frame) {
                    paint();
                    redraw();  // the window still shows the frame before
                    return;
                }
            } else if constexpr (std::is_same_v<T, ev::Modifiers>) {
                ia.mods = v.mods;
                return;
            } else if constexpr (std::is_same_v<T, ev::ImePreedit>) {
                ia.preedit = v.text;
            } else if constexpr (std::is_same_v<T, ev::ContextMenu>) {
                ia.on_context_menu(v.keyboard
                                       ? std::nullopt
                                       : std::optional(ui::Point{static_cast<float>(v.x), static_cast<float>(v.y)}));
            } else if constexpr (std::is_same_v<T, ev::AccessibilityPress>) {
                ia.clicked = ui::Id{v.id};
                buttons_ = true;
            } else if constexpr (std::is_same_v<T, ev::ThemeChanged>) {
                system_dark_ = v.dark;
                ia.reduced_motion = surface_.prefers_reduced_motion();
            } else if constexpr (std::is_same_v<T, ev::CloseRequested>) {
                if (program_.close_requested(surface_)) {
                    close();
                    return;
                }
            } else if constexpr (std::is_same_v<T, ev::Activate>) {
                return;  // the program's, and nothing on screen changes
            } else if constexpr (std::is_same_v<T, ev::Wake>) {
                wake();
                return;
            }
            redraw();
        },
        e);
}

void Loop::key(const ev::Key& k) {
    ui::Interaction& ia = interaction_;
    ia.mods = k.mods;
    const bool paste = k.key == 'v' && k.mods.ctrl;
    if (paste) ia.clipboard = surface_.clipboard_text();
    const bool named =
        k.key >= key::Enter && k.key <= key::AltTap && (options_.queue_f10 || k.key != key::function_key(10));
    const bool shortcut = k.key < key::Enter && (k.mods.ctrl || k.mods.alt || k.mods.logo);
    // A queued press drops the text it carries: the frame acts on the key.
    if (paste || named || shortcut) {
        // A frame takes its key presses before its typed text, so text typed
        // before this key is drawn first: typing then Ctrl+S saves it all.
        if (!ia.text.empty()) {
            paint();
            redraw();
        }
        ia.on_key(k.key, k.mods);
        ++queued_;
    } else if (k.text) {
        // Text typed after a queued press waits for the next frame: in one
        // frame the text could reach an editor the press was to close, and
        // "1", Enter, "2", Enter would put 12 in one cell.
        if (!ia.keys.empty()) {
            paint();
            redraw();
        }
        ia.text += *k.text;
        ++queued_;
    }
}

void Loop::wake() {
    repaint_at_.reset();
    if (deadline_ && surface_.now_ms() >= *deadline_) {
        if (frames_ == 0 && surface_.now_ms() < *deadline_ + FIRST_FRAME_GRACE_MS) {
            surface_.wake_after(FIRST_FRAME_RETRY_MS);
            redraw();
            return;
        }
        close();
        return;
    }
    redraw();
}

void Loop::close() {
    // A timed run closed before its deadline ends as at it, so a row can end
    // the run by closing the window instead of racing the timer.
    if (deadline_) {
        deadline_.reset();
        program_.finish(surface_);
    }
    surface_.close();
}

void Loop::paint() {
    program_.paint_started(surface_);
    queued_ = 0;
    const auto [width, height] = surface_.size_px();
    // Iconic or empty: nothing drawn; the window keeps its last frame.
    if (surface_.is_minimized() || width == 0 || height == 0) return;
    if (frames_ == 0) {
        system_dark_ = surface_.is_dark();
        interaction_.reduced_motion = surface_.prefers_reduced_motion();
    }
    bool fresh = frame_scale_ != surface_.scale();
    if (!canvas_ || canvas_->width() != width || canvas_->height() != height) {
        std::optional<Pixmap> made = Pixmap::create(width, height);
        if (!made) return;
        canvas_.emplace(std::move(*made));
        masks_.clear();
        fresh = true;
    }
    frame_scale_ = surface_.scale();
    interaction_.now = surface_.now_ms();
    drawn_pointer_ = interaction_.pointer;
    // A frame that takes a press, a release or a click asks for the next:
    // what it chose (a pop-up's item) may close what it has already drawn.
    const bool buttons = std::exchange(buttons_, false);
    program_.begin(interaction_);
    const widgets::Look look = program_.look(system_dark_);
    fresh = fresh || last_look_ != look;
    last_look_ = look;
    widgets::Ui ui{{{}, *canvas_, fonts_, icons_, masks_, static_cast<float>(frame_scale_)},
                   interaction_,
                   widgets::THEMES[static_cast<std::size_t>(look)],
                   look};
    Requests requests;
    Frame frame{ui, requests, frames_, system_dark_, maximized_};
    early_.clear();
    early_ops_ = 0;
    if (!options_.full_frames) frame.drawn_so_far = [&](bool show) { drawn_so_far(ui, fresh, show); };
    list_.clear();
    if (!options_.full_frames) ui.painter.record = &list_;
    program_.frame(frame);
    ui.painter.record = nullptr;
    missing_glyphs_ += ui.painter.missing_glyphs;
    interaction_.end();
    ++frames_;
    if (options_.full_frames) {
        bands_.forget();
        damage_ = {paint::DeviceBox{0, 0, width, height}};
        surface_.present(*canvas_);
    } else {
        paint_bands(ui, fresh);
    }
    hand_over_accessibility();
    program_.presented(surface_, frames_);
    carry_out(requests);
    if (buttons && !requests.quit) redraw();
    last_ = std::move(requests);
}

void Loop::drawn_so_far(widgets::Ui& ui, bool fresh, bool show) {
    const std::uint32_t width = canvas_->width(), height = canvas_->height();
    // Against a frame other than the last one, the comparison misses what
    // the frames between changed: it only brings the record up to date.
    const bool follows = early_frame_ && *early_frame_ + 1 == frames_;
    early_frame_ = frames_;
    if (fresh) early_bands_.forget();
    std::vector<paint::DeviceBox> boxes = early_bands_.compare(list_, width, height);
    early_ops_ = list_.ops.size();
    const paint::DeviceBox all{0, 0, width, height};
    if (!show || !follows || fresh || boxes.empty() || (boxes.size() == 1 && boxes[0] == all)) return;
    const std::vector<paint::ClipEntry> clips = std::exchange(ui.painter.clips, {});
    for (const paint::DeviceBox& box : boxes) ui.painter.replay(list_, box);
    ui.painter.clips = clips;
    surface_.present_damaged(*canvas_, boxes);
    early_ = std::move(boxes);
}

std::vector<paint::DeviceBox> Loop::after_early() const {
    const auto reached = [&](const paint::DeviceBox& box) {
        for (std::size_t i = early_ops_; i < list_.ops.size(); ++i)
            if (!meet(list_.ops[i].bounds, box).empty()) return true;
        return false;
    };
    const auto inside = [](const paint::DeviceBox& a, const paint::DeviceBox& b) {
        return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
    };
    std::vector<paint::DeviceBox> out;
    for (const paint::DeviceBox& box : damage_)
        if (std::none_of(early_.begin(), early_.end(), [&](const auto& e) { return inside(box, e); }))
            out.push_back(box);
    // Drawn early with only the calls before the mark: later ones over it go on now.
    for (const paint::DeviceBox& e : early_)
        if (reached(e) && std::none_of(out.begin(), out.end(), [&](const auto& box) { return inside(e, box); }))
            out.push_back(e);
    return out;
}

void Loop::paint_bands(widgets::Ui& ui, bool fresh) {
    const std::uint32_t width = canvas_->width(), height = canvas_->height();
    if (fresh) bands_.forget();
    damage_ = bands_.compare(list_, width, height);
    ui.painter.clips.clear();
    const paint::DeviceBox all{0, 0, width, height};
    if (damage_.size() == 1 && damage_[0] == all) {
        ui.painter.replay(list_);
        surface_.present(*canvas_);
    } else if (!early_.empty()) {
        const std::vector<paint::DeviceBox> boxes = after_early();
        for (const paint::DeviceBox& box : boxes) ui.painter.replay(list_, box);
        if (!boxes.empty()) surface_.present_damaged(*canvas_, boxes);
    } else {
        for (const paint::DeviceBox& box : damage_) ui.painter.replay(list_, box);
        surface_.present_damaged(*canvas_, damage_);
    }
    if (options_.check_bands) check_bands(ui);
    std::swap(list_, last_list_);
}

void Loop::check_bands(widgets::Ui& ui) {
    if (!check_canvas_ || check_canvas_->width() != canvas_->width() || check_canvas_->height() != canvas_->height())
        check_canvas_ = Pixmap::create(canvas_->width(), canvas_->height());
    if (!check_canvas_) return;
    std::fill(check_canvas_->data_mut().begin(), check_canvas_->data_mut().end(), std::uint8_t{0});
    paint::Painter whole{{}, *check_canvas_, fonts_, icons_, masks_, ui.painter.scale};
    whole.replay(list_);
    const auto a = canvas_->data(), b = check_canvas_->data();
    if (std::equal(a.begin(), a.end(), b.begin(), b.end())) return;
    ++band_mismatches_;
    all_band_mismatches.fetch_add(1);
    if (!first_band_mismatch_) {
        first_band_mismatch_ = frames_;
        std::fprintf(stderr, "кадр по полосам отличается / damaged-band frame differs: frame %llu\n",
                     static_cast<unsigned long long>(frames_));
    }
}

void Loop::hand_over_accessibility() {
    const std::vector<ui::AccessNode> nodes = program_.access_nodes(interaction_);
    bool changed = nodes.size() != access_.size();
    std::vector<tp::AccessNode> out;
    out.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        out.push_back(platform_node(nodes[i]));
        changed = changed || !same(out.back(), access_[i]);
    }
    // Unchanged trees are not sent: accessibility clients see no churn.
    if (!changed) return;
    access_ = std::move(out);
    surface_.update_accessibility(access_);
}

void Loop::carry_out(const Requests& r) {
    if (r.title && r.title != title_) {
        title_ = r.title;
        surface_.set_title(*title_);
    }
    if (const Cursor shape = r.cursor.value_or(interaction_.cursor()); shape != cursor_) {
        cursor_ = shape;
        surface_.set_cursor(shape);
    }
    if (r.max_button != max_button_) {
        max_button_ = r.max_button;
        surface_.set_max_button(max_button_);
    }
    if (r.ime_area && r.ime_area != ime_area_) {
        ime_area_ = r.ime_area;
        surface_.set_ime_area(*ime_area_);
    }
    if (r.toggle_maximize) surface_.toggle_maximize();
    if (r.minimize) surface_.minimize();
    if (r.clipboard) surface_.set_clipboard_text(*r.clipboard);
    bool again = r.redraw;
    if (r.read_clipboard) {
        interaction_.clipboard = surface_.clipboard_text();
        again = again || interaction_.clipboard.has_value();
    }
    if (r.quit) {
        close();
        return;
    }
    if (const bool maximized = surface_.is_maximized(); maximized != maximized_) {
        maximized_ = maximized;
        again = true;  // the caption shows the other button
    }
    if (again) redraw();
    if (r.redraw_after) {
        // A wake already due sooner serves this one too.
        const std::uint64_t due = surface_.now_ms() + *r.redraw_after;
        if (!repaint_at_ || *repaint_at_ > due) {
            repaint_at_ = due;
            surface_.wake_after(*r.redraw_after);
        }
    }
}

}  // namespace tavrinel_ui::host
