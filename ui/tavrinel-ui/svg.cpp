/*
 * Turns the small part of SVG that icons need into raster paths. `parse_icon` walks the tags of a
 * source, reads attributes with `attr` and builds one shape for each circle, path or rect; path
 * data goes through `PathReader`, which takes numbers and flags from a `Lexer` and feeds a path
 * builder. The reader carries the current point, the subpath's start and the last control point
 * from one segment to the next, so segments must be read in order. The first error ends the parse
 * and is returned as text in place of a result.
 */
#include "tavrinel-ui/svg.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "tavrinel-base/try.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_ui::svg {

namespace path = tavrinel_raster::path;

namespace {

bool is_separator(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ',';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string number_error(std::size_t at) {
    return "число в позиции " + std::to_string(at) + " / number at " + std::to_string(at);
}

// Optional sign, digits with at most one point (one digit at least), optional
// exponent with digits: the plain decimal form, without "inf" or "nan".
bool plain_decimal(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (is_digit(s[i]))
            ++digits;
        else if (s[i] == '.' && !point)
            point = true;
        else
            break;
    }
    // At least one digit on either side of the point: "5." and ".5" pass, "." and "-" do not.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exp_digits = 0;
        for (; i < s.size() && is_digit(s[i]); ++i) ++exp_digits;
        if (exp_digits == 0) return false;
    }
    return i == s.size();
}

// Overflow gives an infinity and underflow zero, as a float literal would.
float to_float(std::string_view s) {
    // `strtof` reads up to a terminating zero, which a view into a longer text does not have at
    // its end.
    const std::string copy(s);
    return std::strtof(copy.c_str(), nullptr);
}

// The form is checked first because `strtof` alone would accept "inf", "nan", hexadecimal and a
// number followed by other text.
std::optional<float> decimal(std::string_view s) {
    if (!plain_decimal(s)) return std::nullopt;
    return to_float(s);
}

bool white_before(std::string_view text, std::size_t at) {
    if (at == 0) return true;
    // Steps back over UTF-8 continuation bytes, at most to four bytes before `at`, to find where
    // the preceding character starts.
    std::size_t start = at - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && at - start < 4) --start;
    std::size_t pos = start;
    const char32_t c = tavrinel_unicode::utf::next_utf8(text.substr(0, at), pos);
    // The character must end exactly at `at`; otherwise the bytes there are not one whole
    // character and do not count as white space.
    return pos == at && tavrinel_unicode::props::is_white_space(c);
}

std::string_view trim_white(std::string_view s) {
    while (!s.empty()) {
        std::size_t pos = 0;
        const char32_t c = tavrinel_unicode::utf::next_utf8(s, pos);
        if (!tavrinel_unicode::props::is_white_space(c)) break;
        s.remove_prefix(pos);
    }
    while (!s.empty()) {
        std::size_t start = s.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && s.size() - start < 4) --start;
        std::size_t pos = start;
        const char32_t c = tavrinel_unicode::utf::next_utf8(s, pos);
        // As in `white_before`, the last character counts only if decoding it ends at the end of
        // the text. Its whole length is then cut, since white space can take several bytes.
        if (pos != s.size() || !tavrinel_unicode::props::is_white_space(c)) break;
        s.remove_suffix(s.size() - start);
    }
    return s;
}

// Where the element name ends: the first white-space character, and its length.
std::pair<std::size_t, std::size_t> first_white(std::string_view s) {
    for (std::size_t pos = 0; pos < s.size();) {
        const std::size_t at = pos;
        const char32_t c = tavrinel_unicode::utf::next_utf8(s, pos);
        if (tavrinel_unicode::props::is_white_space(c)) return {at, pos - at};
    }
    return {s.size(), 0};
}

// Reads one path's data. It keeps a view of the text, which must outlive the reader, and `read`
// moves its builder out, so a reader serves for one call.
class PathReader {
  public:
    explicit PathReader(std::string_view data) : lex_{data} {}

    std::expected<path::Path, std::string> read();

  private:
    enum class Last { Other, Cubic, Quad };

    std::expected<void, std::string> segment(char command);
    void arc(float rx, float ry, float rotation, bool large, bool sweep, float x, float y);
    // Reads a pair without moving the current point. All points of one segment are therefore
    // relative to where that segment began: from (10, 10), "c 0 5 5 5 5 0" gives controls (10, 15)
    // and (15, 15) and the end (15, 10).
    std::expected<std::pair<float, float>, std::string> point(bool relative) {
        TAVRINEL_LET(x, lex_.number());
        TAVRINEL_LET(y, lex_.number());
        if (relative) return std::pair{x + cx_, y + cy_};
        return std::pair{x, y};
    }

    Lexer lex_;
    path::PathBuilder builder_;
    bool any_segment_ = false;
    // The current point, then the start of the subpath, to which Z returns.
    float cx_ = 0, cy_ = 0, sx_ = 0, sy_ = 0;
    // The last curve's control point in absolute coordinates; it has meaning only while `last_`
    // names the kind of curve that set it.
    float ctrl_x_ = 0, ctrl_y_ = 0;
    Last last_ = Last::Other;
};

std::expected<path::Path, std::string> PathReader::read() {
    const std::string_view text = lex_.text;
    lex_.skip_separators();
    if (lex_.pos >= text.size() || !is_letter(text[lex_.pos]))
        return std::unexpected(std::string("путь должен начинаться с команды / path must start with a command"));
    while (lex_.pos < text.size() && is_letter(text[lex_.pos])) {
        char command = text[lex_.pos++];
        const char kind = upper(command);
        if (std::string_view("MLHVCSQTAZ").find(kind) == std::string_view::npos)
            return std::unexpected(std::string("команда ") + kind + " не поддержана / unsupported");
        // Z takes no numbers, so it is handled apart from the loop below, which reads at least one
        // group of them.
        if (kind == 'Z') {
            builder_.close();
            any_segment_ = true;
            // A relative command after Z counts from the subpath's start, not from the last point
            // drawn.
            cx_ = sx_;
            cy_ = sy_;
            last_ = Last::Other;
            lex_.skip_separators();
            continue;
        }
        // One command letter may be followed by several groups of numbers. Each pass reads one
        // group, and whatever can start a number begins another.
        while (true) {
            TAVRINEL_TRY(segment(command));
            // Further pairs after a move are lines: "M0 0 10 0 10 10" is one move and two lines.
            // The case is kept, so relative stays relative.
            if (command == 'M') command = 'L';
            if (command == 'm') command = 'l';
            lex_.skip_separators();
            if (lex_.pos >= text.size()) break;
            const char c = text[lex_.pos];
            if (!(is_digit(c) || c == '+' || c == '-' || c == '.')) break;
        }
        if (lex_.pos >= text.size() || !is_letter(text[lex_.pos])) break;
    }
    if (!any_segment_) return std::unexpected(std::string("пустой путь / empty path"));
    return *std::move(builder_).finish();
}

std::expected<void, std::string> PathReader::segment(char command) {
    // In ASCII the small letters, which mark relative commands, all come after the capitals.
    const bool rel = command >= 'a';
    const float ox = rel ? cx_ : 0, oy = rel ? cy_ : 0;
    // Stays `Other` unless a curve sets it, so a smooth curve after a line or an arc has no
    // earlier control point to mirror.
    Last next = Last::Other;
    switch (upper(command)) {
        case 'M': {
            TAVRINEL_LET(p, point(rel));
            builder_.move_to(p.first, p.second);
            cx_ = sx_ = p.first;
            cy_ = sy_ = p.second;
            break;
        }
        case 'L': {
            TAVRINEL_LET(p, point(rel));
            builder_.line_to(p.first, p.second);
            cx_ = p.first;
            cy_ = p.second;
            break;
        }
        case 'H': {
            TAVRINEL_LET(x, lex_.number());
            cx_ = x + ox;
            builder_.line_to(cx_, cy_);
            break;
        }
        case 'V': {
            TAVRINEL_LET(y, lex_.number());
            cy_ = y + oy;
            builder_.line_to(cx_, cy_);
            break;
        }
        case 'C':
        case 'S': {
            // For S with no cubic just before it, the first control point is the current point.
            float x1 = cx_, y1 = cy_;
            if (upper(command) == 'C') {
                TAVRINEL_LET(c1, point(rel));
                x1 = c1.first;
                y1 = c1.second;
            } else if (last_ == Last::Cubic) {
                // The earlier control point mirrored in the current point, which lets the curve go
                // on in the same direction: with the current point (10, 0) and the control (8, 4)
                // it is (12, -4).
                x1 = 2 * cx_ - ctrl_x_;
                y1 = 2 * cy_ - ctrl_y_;
            }
            TAVRINEL_LET(c2, point(rel));
            TAVRINEL_LET(p, point(rel));
            builder_.cubic_to(x1, y1, c2.first, c2.second, p.first, p.second);
            ctrl_x_ = c2.first;
            ctrl_y_ = c2.second;
            cx_ = p.first;
            cy_ = p.second;
            next = Last::Cubic;
            break;
        }
        case 'Q':
        case 'T': {
            float x1 = cx_, y1 = cy_;
            if (upper(command) == 'Q') {
                TAVRINEL_LET(c1, point(rel));
                x1 = c1.first;
                y1 = c1.second;
            } else if (last_ == Last::Quad) {
                x1 = 2 * cx_ - ctrl_x_;
                y1 = 2 * cy_ - ctrl_y_;
            }
            TAVRINEL_LET(p, point(rel));
            builder_.quad_to(x1, y1, p.first, p.second);
            // The control point used is stored even when it was itself mirrored, so in a run of T
            // each one mirrors the one before.
            ctrl_x_ = x1;
            ctrl_y_ = y1;
            cx_ = p.first;
            cy_ = p.second;
            next = Last::Quad;
            break;
        }
        case 'A': {
            TAVRINEL_LET(rx, lex_.number());
            TAVRINEL_LET(ry, lex_.number());
            TAVRINEL_LET(rotation, lex_.number());
            // Flags are read as single characters, not as numbers, because they may stand with
            // nothing between them: "0110 5" is the flags 0 and 1, then x 10 and y 5.
            TAVRINEL_LET(large, lex_.flag());
            TAVRINEL_LET(sweep, lex_.flag());
            TAVRINEL_LET(p, point(rel));
            arc(rx, ry, rotation, large, sweep, p.first, p.second);
            cx_ = p.first;
            cy_ = p.second;
            break;
        }
    }
    any_segment_ = true;
    last_ = next;
    return {};
}

// Endpoint to centre parameterisation, then at most a quarter turn per cubic.
void PathReader::arc(float rx, float ry, float rotation, bool large, bool sweep, float x2, float y2) {
    const float x1 = cx_, y1 = cy_;
    // Without a radius there is no ellipse, and with both ends in one place no direction for it; a
    // line to the end stands in, which also keeps the divisions below away from zero radii.
    if (rx == 0 || ry == 0 || (x1 == x2 && y1 == y2)) {
        builder_.line_to(x2, y2);
        return;
    }
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    const float phi = rotation * 0.017453292f;
    const float cos_phi = std::cos(phi), sin_phi = std::sin(phi);
    // Half the chord, turned into the ellipse's own axes. The centre is found there and turned
    // back afterwards.
    const float dx2 = (x1 - x2) / 2, dy2 = (y1 - y2) / 2;
    const float x1p = cos_phi * dx2 + sin_phi * dy2;
    const float y1p = -sin_phi * dx2 + cos_phi * dy2;
    // Above 1 the radii are too short to span the two ends. Both grow by the same factor until the
    // ellipse just reaches: for ends 10 apart and radii of 2, lambda is 25 / 4, the factor 2.5 and
    // the radii 5.
    const float lambda = x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const float rx2 = rx * rx, ry2 = ry * ry;
    const float num = rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p;
    const float den = rx2 * y1p * y1p + ry2 * x1p * x1p;
    // Rounding can take the numerator a little below zero when the ellipse just reaches, and its
    // root would be NaN; zero puts the centre at the middle of the chord.
    float coef = std::sqrt(std::max(0.0f, num / den));
    if (std::isnan(coef)) coef = 0;
    // Two ellipses pass through both ends, with centres on opposite sides of the chord; the sign
    // picks the one that suits the two flags.
    if (large == sweep) coef = -coef;
    const float cxp = coef * rx * y1p / ry;
    const float cyp = -coef * ry * x1p / rx;
    const float cx = cos_phi * cxp - sin_phi * cyp + (x1 + x2) / 2;
    const float cy = sin_phi * cxp + cos_phi * cyp + (y1 + y2) / 2;
    // The signed angle from the first vector to the second, from minus half a turn to half a turn.
    auto angle = [](float ux, float uy, float vx, float vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const float ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
    const float vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
    float theta = angle(1, 0, ux, uy);
    float delta = angle(ux, uy, vx, vy);
    constexpr float two_pi = 2 * std::numbers::pi_v<float>;
    // The sweep flag asks for growing angles, its absence for falling ones; a full turn is added
    // or taken off when the short way round goes against that.
    if (sweep && delta < 0) delta += two_pi;
    if (!sweep && delta > 0) delta -= two_pi;
    if (std::isnan(theta)) theta = 0;
    if (std::isnan(delta)) delta = 0;

    // A half turn takes two cubics and three quarters of a turn three; the floor of 1 keeps the
    // division below valid when the angle is zero. For "M0 0A5 5 0 0 1 10 0" the centre is (5, 0),
    // and the two cubics meet at (5, -5).
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (std::numbers::pi_v<float> / 2))));
    const float step = delta / static_cast<float>(n);
    // The handle length, as a share of the tangent vector, that makes a cubic follow an arc of
    // this angle: about 0.552 for a quarter turn. It is negative for a falling angle, which turns
    // the handles the right way.
    const float k = 4.0f / 3.0f * std::tan(step / 4);
    // The point of the ellipse at angle t, then its derivative there, both turned by the rotation.
    auto at = [&](float t) {
        const float ct = std::cos(t), st = std::sin(t);
        return std::array<float, 4>{cx + rx * ct * cos_phi - ry * st * sin_phi,
                                    cy + rx * ct * sin_phi + ry * st * cos_phi, -rx * st * cos_phi - ry * ct * sin_phi,
                                    -rx * st * sin_phi + ry * ct * cos_phi};
    };
    for (int i = 0; i < n; ++i) {
        const auto a = at(theta), b = at(theta + step);
        builder_.cubic_to(a[0] + k * a[2], a[1] + k * a[3], b[0] - k * b[2], b[1] - k * b[3], b[0], b[1]);
        theta += step;
    }
}

std::expected<float, std::string> number_attr(std::string_view element, std::string_view attributes,
                                              std::string_view name) {
    // A missing attribute reads as 0, while one that is present but malformed, even empty, is an
    // error.
    const std::string_view value = attr(attributes, name).value_or("0");
    if (auto v = decimal(value)) return *v;
    return std::unexpected(std::string(element) + " " + std::string(name) + ": " +
                           (value.empty() ? "cannot parse float from empty string" : "invalid float literal"));
}

}  // namespace

void Lexer::skip_separators() {
    while (pos < text.size() && is_separator(text[pos])) ++pos;
}

std::expected<float, std::string> Lexer::number() {
    skip_separators();
    const std::size_t start = pos;
    std::size_t i = pos;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool point = false;
    // A second point ends the number, as does a sign after its start, so numbers may run together:
    // "1.5.5" is 1.5 and .5, "10-5" is 10 and -5.
    while (i < text.size() && (is_digit(text[i]) || (text[i] == '.' && !point))) {
        if (text[i] == '.') point = true;
        ++i;
    }
    if (i > start && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        while (i < text.size() && is_digit(text[i])) ++i;
    }
    // The scan above is looser than `decimal`, which turns down what holds no number, such as a
    // lone sign or an exponent without digits.
    const auto value = decimal(text.substr(start, i - start));
    if (!value) return std::unexpected(number_error(start));
    // Moved only on success, so after an error the position is still at the number's start.
    pos = i;
    return *value;
}

// Takes exactly one character, 0 or 1, and leaves whatever follows it for the next read.
std::expected<bool, std::string> Lexer::flag() {
    skip_separators();
    if (pos < text.size() && (text[pos] == '0' || text[pos] == '1')) return text[pos++] == '1';
    return std::unexpected("флаг дуги в позиции " + std::to_string(pos) + " / arc flag");
}

// Finds name="value" in double quotes with no space around the equals sign. The result is a view
// into `attributes` and lives no longer than that text.
std::optional<std::string_view> attr(std::string_view attributes, std::string_view name) {
    const std::string needle = std::string(name) + "=\"";
    for (std::size_t from = 0;;) {
        const std::size_t at = attributes.find(needle, from);
        if (at == std::string_view::npos) return std::nullopt;
        // The name must stand at the start or after white space; otherwise "x" would be found
        // inside rx="3" and "d" inside id="a".
        if (white_before(attributes, at)) {
            const std::size_t start = at + needle.size();
            const std::size_t end = attributes.find('"', start);
            if (end == std::string_view::npos) return std::nullopt;
            return attributes.substr(start, end - start);
        }
        from = at + 1;
    }
}

std::optional<path::Path> rounded_rect(float x, float y, float width, float height, float radius) {
    // Written as a negation so that a NaN size is turned down along with zero and negative ones.
    if (!(width > 0) || !(height > 0)) return std::nullopt;
    float r = std::isnan(radius) ? width / 2 : radius;
    // No corner may pass the middle of a side: a 40 by 10 rectangle with radius 8 gets 5, which
    // makes its short ends half circles. A NaN radius starts from half the width and is cut the
    // same way.
    r = std::max(0.0f, std::min({r, width / 2, height / 2}));
    path::PathBuilder b;
    if (r == 0) {
        auto rect = tavrinel_raster::geom::Rect::from_ltrb(x, y, x + width, y + height);
        if (!rect) return std::nullopt;
        b.push_rect(*rect);
        return std::move(b).finish();
    }
    const float k = path::circle_k, right = x + width, bottom = y + height;
    // Goes round from the left end of the top edge: top, right, bottom, left, with one cubic for
    // each corner. The handles lie k * r from the corner's two ends along the edges, and the last
    // cubic returns to the first point.
    b.move_to(x + r, y);
    b.line_to(right - r, y);
    b.cubic_to(right - r + k * r, y, right, y + r - k * r, right, y + r);
    b.line_to(right, bottom - r);
    b.cubic_to(right, bottom - r + k * r, right - r + k * r, bottom, right - r, bottom);
    b.line_to(x + r, bottom);
    b.cubic_to(x + r - k * r, bottom, x, bottom - r + k * r, x, bottom - r);
    b.line_to(x, y + r);
    b.cubic_to(x, y + r - k * r, x + r - k * r, y, x + r, y);
    b.close();
    return std::move(b).finish();
}

std::expected<path::Path, std::string> parse_path(std::string_view data) {
    return PathReader(data).read();
}

// Shapes come out in source order, and text between tags is passed over. Elements of other names,
// closing tags among them, add nothing, so a source with no known shape gives an empty list rather
// than an error.
std::expected<std::vector<IconShape>, std::string> parse_icon(std::string_view source) {
    std::vector<IconShape> shapes;
    for (std::size_t from = 0;;) {
        const std::size_t open = source.find('<', from);
        if (open == std::string_view::npos) return shapes;
        const std::size_t close = source.find('>', open + 1);
        if (close == std::string_view::npos) return std::unexpected(std::string("незакрытый тег / unclosed tag"));
        from = close + 1;
        std::string_view element = source.substr(open + 1, close - open - 1);
        while (!element.empty() && element.back() == '/') element.remove_suffix(1);
        // The slash of a self-closing tag is already gone, so the white space before it can go
        // too.
        element = trim_white(element);
        const auto [name_end, white_len] = first_white(element);
        const std::string_view name = element.substr(0, name_end);
        // Starts right after the white space that ended the name, so the first attribute is at
        // position 0, which `white_before` accepts.
        const std::string_view attributes = element.substr(std::min(element.size(), name_end + white_len));
        const auto fill_value = attr(attributes, "fill");
        // Only the element's own attribute counts: a missing `fill` and "none" both give false,
        // any other value true, and the colour itself is not kept.
        const bool fill = fill_value && *fill_value != "none";
        if (name == "circle") {
            TAVRINEL_LET(cx, number_attr(name, attributes, "cx"));
            TAVRINEL_LET(cy, number_attr(name, attributes, "cy"));
            TAVRINEL_LET(r, number_attr(name, attributes, "r"));
            // A missing r reads as 0 and ends here as well, failing the whole icon.
            if (!(std::isfinite(r) && r > 0)) return std::unexpected(std::string("пустой круг / empty circle"));
            path::PathBuilder b;
            b.push_circle(cx, cy, r);
            shapes.push_back({*std::move(b).finish(), fill});
        } else if (name == "path") {
            const auto d = attr(attributes, "d");
            if (!d) return std::unexpected(std::string("path без d / path without d"));
            TAVRINEL_LET(p, parse_path(*d));
            shapes.push_back({std::move(p), fill});
        } else if (name == "rect") {
            TAVRINEL_LET(x, number_attr(name, attributes, "x"));
            TAVRINEL_LET(y, number_attr(name, attributes, "y"));
            TAVRINEL_LET(w, number_attr(name, attributes, "width"));
            TAVRINEL_LET(h, number_attr(name, attributes, "height"));
            // A missing rx reads as 0 and gives square corners; the same radius serves both
            // directions.
            TAVRINEL_LET(rx, number_attr(name, attributes, "rx"));
            auto p = rounded_rect(x, y, w, h, rx);
            if (!p) return std::unexpected(std::string("пустой прямоугольник / empty rect"));
            shapes.push_back({std::move(*p), fill});
        }
    }
}

}  // namespace tavrinel_ui::svg
