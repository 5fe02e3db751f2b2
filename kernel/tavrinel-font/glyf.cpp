/*
 * Decodes TrueType outlines and feeds them to a Pen as lines and quadratic curves. Glyf::draw
 * finds the glyph's bytes through loca and branches on the contour count: a simple glyph is
 * unpacked into points and drawn contour by contour, while a composite reads component records and
 * calls draw again with a combined transform. One Budget is shared by the whole recursion, and the
 * point lists live in per-thread storage. Glyf::origin follows components too, to find the
 * horizontal offset that Face::outline subtracts.
 */
#include "tavrinel-font/glyf.h"

#include <cmath>

#include "tavrinel-font/face.h"

namespace tavrinel_font::glyf {

namespace {

constexpr std::uint16_t arg_words = 0x0001, args_xy = 0x0002, have_scale = 0x0008, more_components = 0x0020,
                        have_xy_scale = 0x0040, have_2x2 = 0x0080, use_my_metrics = 0x0200;
constexpr std::uint8_t on_curve = 0x01, repeat = 0x08;

struct Point {
    float x, y;
    bool on;
};

Point mid(Point a, Point b) {
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, true};
}

// A contour as quadratic segments (see the TrueType rasteriser's rules for
// implied on-curve points).
void draw_contour(const Point* p, std::size_t n, Pen& pen) {
    // A contour may begin off the curve, so drawing starts at its first on-curve point. n must be
    // at least 1, which simple_glyph ensures by refusing an end before its start.
    std::size_t first = n;
    for (std::size_t i = 0; i < n; ++i)
        if (p[i].on) {
            first = i;
            break;
        }
    Point control{};
    bool pending = false;
    // Holds one control point back until the next point shows where its curve ends. On A, off B,
    // off C, on D becomes a curve through B to mid(B, C), then one through C to D.
    auto visit = [&](Point q) {
        if (q.on) {
            if (pending)
                pen.quad_to(control.x, control.y, q.x, q.y);
            else
                pen.line_to(q.x, q.y);
            pending = false;
        } else {
            if (pending) {
                Point m = mid(control, q);
                pen.quad_to(control.x, control.y, m.x, m.y);
            }
            control = q;
            pending = true;
        }
    };
    if (first < n) {
        pen.move_to(p[first].x, p[first].y);
        // k runs up to n so that the first point is visited again, which emits the last segment
        // back to it and uses up a pending control point.
        for (std::size_t k = 1; k <= n; ++k) visit(p[(first + k) % n]);
    } else {
        // With no on-curve point, the start is the middle of the first two and p[0] is kept for
        // the end. Three points give curves through p1 to mid(p1, p2), p2 to mid(p2, p0) and p0 to
        // the start.
        Point start = n == 1 ? p[0] : mid(p[0], p[1]);
        pen.move_to(start.x, start.y);
        for (std::size_t k = 1; k < n; ++k) visit(p[k]);
        if (pending) {
            Point m = mid(control, p[0]);
            pen.quad_to(control.x, control.y, m.x, m.y);
        }
        pen.quad_to(p[0].x, p[0].y, start.x, start.y);
    }
    pen.close();
}

float round_away(float v) {
    // Halves move away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    return std::round(v);
}

// Per-thread lists reused from glyph to glyph, so drawing allocates only
// when a glyph is larger than any this thread has drawn before.
struct Scratch {
    std::vector<std::uint8_t> flags;
    std::vector<std::int32_t> xs, ys;
    std::vector<Point> points;
};

Drawn simple_glyph(read::Data g, std::int16_t contours, const Transform& t, Pen& pen) {
    // One set per thread is enough because components are drawn one after another. A pen must not
    // draw another simple glyph from its callbacks on this thread, as that would overwrite the
    // points in use.
    thread_local Scratch scratch;
    std::size_t n_contours = static_cast<std::size_t>(contours);
    if (!g.fits(10, 2 * n_contours)) return Drawn::Failed;
    // draw passes only positive contour counts, so the index does not wrap. The last end point
    // plus one is the point count, at most 65536.
    std::size_t points = std::size_t{*g.u16(10 + 2 * (n_contours - 1))} + 1;
    std::size_t at = 10 + 2 * n_contours;
    auto instructions = g.u16(at);
    if (!instructions) return Drawn::Failed;
    at += 2 + *instructions;
    std::vector<std::uint8_t>& flags = scratch.flags;
    flags.clear();
    while (flags.size() < points) {
        auto f = g.u8(at++);
        if (!f) return Drawn::Failed;
        flags.push_back(*f);
        if (*f & repeat) {
            auto count = g.u8(at++);
            if (!count) return Drawn::Failed;
            // The count gives additional copies, so 3 yields four equal flags in all. The clamp
            // keeps the list at exactly points entries.
            std::size_t n = std::min<std::size_t>(*count, points - flags.size());
            flags.insert(flags.end(), n, *f);
        }
    }
    // at carries on from the flags through all x deltas to the y deltas, so x has to be decoded
    // first.
    if (!simple(g, at, flags, x_axis, scratch.xs) || !simple(g, at, flags, y_axis, scratch.ys)) return Drawn::Failed;

    std::vector<Point>& pts = scratch.points;
    pts.resize(points);
    // With translation alone the coordinates are not rounded; the other branch rounds each
    // transformed point.
    if (t.identity_matrix()) {
        for (std::size_t i = 0; i < points; ++i)
            pts[i] = {static_cast<float>(scratch.xs[i]) + t.tx, static_cast<float>(scratch.ys[i]) + t.ty,
                      (flags[i] & on_curve) != 0};
    } else {
        for (std::size_t i = 0; i < points; ++i) {
            float x = static_cast<float>(scratch.xs[i]), y = static_cast<float>(scratch.ys[i]);
            pts[i] = {round_away(t.m0 * x + t.m2 * y + t.tx), round_away(t.m1 * x + t.m3 * y + t.ty),
                      (flags[i] & on_curve) != 0};
        }
    }
    std::size_t start = 0;
    for (std::size_t c = 0; c < n_contours; ++c) {
        std::size_t end = *g.u16(10 + 2 * c);
        // End points must rise: ends of 3 and 3 would make the second contour start at 4 and end
        // at 3. The test also keeps each contour inside pts.
        if (end < start || end >= points) return Drawn::Failed;
        draw_contour(pts.data() + start, end - start + 1, pen);
        start = end + 1;
    }
    return Drawn::Drawn;
}

struct Component {
    std::uint16_t flags = 0, glyph = 0;
    float a = 1, b = 0, c = 0, d = 1, dx = 0, dy = 0;
    std::size_t next = 0;
};

std::optional<float> f2dot14(read::Data g, std::size_t at) {
    auto v = g.i16(at);
    if (!v) return std::nullopt;
    // 0x4000 is 1.0, 0x6000 is 1.5 and 0xC000 is -1.0.
    return static_cast<float>(*v) * (1.0f / 16384.0f);
}

// One component record at `at`, or nothing when it does not fit.
std::optional<Component> read_component(read::Data g, std::size_t at) {
    Component c;
    auto flags = g.u16(at), glyph = g.u16(at + 2);
    if (!flags || !glyph) return std::nullopt;
    c.flags = *flags, c.glyph = *glyph;
    at += 4;
    std::optional<float> a1, a2;
    if (c.flags & arg_words) {
        auto x = g.i16(at), y = g.i16(at + 2);
        if (x && y) a1 = *x, a2 = *y;
        at += 4;
    } else {
        auto x = g.i8(at), y = g.i8(at + 1);
        if (x && y) a1 = *x, a2 = *y;
        at += 2;
    }
    if (!a1) return std::nullopt;
    // Without args_xy the two arguments are not offsets, and the component stays at 0, 0.
    if (c.flags & args_xy) c.dx = *a1, c.dy = *a2;
    // If several scale flags are set, the first in this order decides, and with it how many bytes
    // are skipped to reach next.
    if (c.flags & have_scale) {
        auto s = f2dot14(g, at);
        if (!s) return std::nullopt;
        c.a = c.d = *s;
        at += 2;
    } else if (c.flags & have_xy_scale) {
        auto sx = f2dot14(g, at), sy = f2dot14(g, at + 2);
        if (!sx || !sy) return std::nullopt;
        c.a = *sx, c.d = *sy;
        at += 4;
    } else if (c.flags & have_2x2) {
        auto a = f2dot14(g, at), b = f2dot14(g, at + 2), cc = f2dot14(g, at + 4), d = f2dot14(g, at + 6);
        if (!a || !b || !cc || !d) return std::nullopt;
        c.a = *a, c.b = *b, c.c = *cc, c.d = *d;
        at += 8;
    }
    c.next = at;
    return c;
}

}  // namespace

bool simple(read::Data g, std::size_t& at, std::span<const std::uint8_t> flags, Axis axis,
            std::vector<std::int32_t>& out) {
    out.resize(flags.size());
    std::int32_t value = 0;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        std::uint8_t f = flags[i];
        // In the short form same_bit is the sign, set for positive. Otherwise a set same_bit means
        // no change and takes no bytes. Deltas of +10, unchanged and -4 give 10, 10, 6.
        if (f & axis.short_bit) {
            auto b = g.u8(at++);
            if (!b) return false;
            value += (f & axis.same_bit) ? std::int32_t{*b} : -std::int32_t{*b};
        } else if (!(f & axis.same_bit)) {
            auto w = g.i16(at);
            if (!w) return false;
            at += 2;
            value += *w;
        }
        out[i] = value;
    }
    return true;
}

std::optional<read::Data> Glyf::glyph_bytes(std::uint16_t glyph, std::size_t minimum) const {
    if (glyph >= num_glyphs_) return std::nullopt;
    std::optional<std::uint32_t> start, end;
    if (long_loca_) {
        start = loca_.u32(4 * std::size_t{glyph}), end = loca_.u32(4 * std::size_t{glyph} + 4);
    } else {
        auto s = loca_.u16(2 * std::size_t{glyph}), e = loca_.u16(2 * std::size_t{glyph} + 2);
        if (s && e) start = 2u * *s, end = 2u * *e;
    }
    // minimum lets callers dereference their first reads unchecked. A blank glyph yields nothing
    // here, so draw answers Failed for it.
    if (!start || !end || *end <= *start || *end > glyf_.size() || *end - *start < minimum) return std::nullopt;
    return glyf_.slice(*start, *end - *start);
}

Drawn Glyf::draw(std::uint16_t glyph, const Transform& t, Pen& pen, unsigned depth) const {
    // A fresh budget per top-level call counts components over the whole tree. Depth alone would
    // not do: 100 references at each of three levels already make a million.
    Budget budget;
    return draw(glyph, t, pen, depth, budget);
}

Drawn Glyf::draw(std::uint16_t glyph, const Transform& t, Pen& pen, unsigned depth, Budget& budget) const {
    auto g = glyph_bytes(glyph, 2);
    if (!g) return Drawn::Failed;
    std::int16_t contours = *g->i16(0);
    if (contours < 0) return composite(*g, t, pen, depth, budget);
    if (contours == 0) return Drawn::Empty;
    return simple_glyph(*g, contours, t, pen);
}

Drawn Glyf::composite(read::Data g, const Transform& t, Pen& pen, unsigned depth, Budget& budget) const {
    if (depth >= MAX_DEPTH) return Drawn::Failed;
    bool any = false;
    std::size_t at = 10;
    for (;;) {
        auto c = read_component(g, at);
        if (!c || ++budget.components > MAX_COMPONENTS) return Drawn::Failed;
        // Applies the component's matrix first and then the parent's; the offset goes through the
        // parent's only. A parent scale of 2 with tx = 5 turns dx = 10 into 25.
        Transform child{c->a * t.m0 + c->b * t.m2,          c->a * t.m1 + c->b * t.m3,
                        c->c * t.m0 + c->d * t.m2,          c->c * t.m1 + c->d * t.m3,
                        c->dx * t.m0 + c->dy * t.m2 + t.tx, c->dx * t.m1 + c->dy * t.m3 + t.ty};
        // A component that fails or is blank does not stop its siblings.
        if (draw(c->glyph, child, pen, depth + 1, budget) == Drawn::Drawn) any = true;
        if (!(c->flags & more_components)) break;
        at = c->next;
    }
    return any ? Drawn::Drawn : Drawn::Empty;
}

std::optional<float> Glyf::origin(std::uint16_t glyph, const Face& face, unsigned depth) const {
    auto g = glyph_bytes(glyph, 4);
    if (!g) return std::nullopt;
    float value = static_cast<float>(*g->i16(2)) - static_cast<float>(face.left_side_bearing(glyph));
    // The component walk's depth also bounds this recursion.
    if (depth > 7 || g->i16(0).value_or(0) >= 0) return value;
    std::size_t at = 10;
    for (;;) {
        auto c = read_component(*g, at);
        // Without a readable record there is no origin, and Face::outline then applies no shift.
        if (!c) return std::nullopt;
        // The first component with both flags supplies the origin in place of the composite's own
        // value.
        if ((c->flags & use_my_metrics) && (c->flags & args_xy)) return origin(c->glyph, face, depth + 1);
        if (!(c->flags & more_components)) return value;
        at = c->next;
    }
}

}  // namespace tavrinel_font::glyf
