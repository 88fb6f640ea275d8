/*
 * Turns one dashed element into markup that draws the same picture with plain strokes. The dash
 * attributes are checked first, then the element's geometry is flattened into polylines, and those
 * are walked with the pattern to give path text holding one subpath per dash. That path is written
 * out after an undashed copy of the shape when there is a fill to draw. Anything that cannot be
 * parsed gives up on the whole element with an empty string, so no half-rewritten shape comes out.
 * No state is kept between calls.
 */
#include "platform/sdl/SvgDashes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/sdl/SvgMarkup.h"

namespace fw {

namespace {

struct P {
    double x, y;
};
/// A subpath as a polyline; a closed one returns to its first point.
struct Polyline {
    std::vector<P> points;
    // The closing side need not be stored in the points: dashPaths appends the first point again
    // when this is set.
    bool closed = false;
};

// Curves are cut into this many straight pieces per unit of their control polygon's length, at
// least 4: far finer than a pixel at the game's scales.
constexpr double PIECES_PER_UNIT = 2.0;
// Reached at a length of about 128 units; longer curves get longer pieces, not more of them.
constexpr int MAX_PIECES = 256;

// Reads a list separated by blanks or commas. Blank text gives an empty list, which callers must
// tell apart from nullopt, the answer for text that is not purely finite numbers. A unit fails
// too: "10px" yields 10, then the next round stops at the 'p'.
std::optional<std::vector<double>> numbers(std::string_view text) {
    std::vector<double> out;
    std::size_t at = 0;
    while (true) {
        while (at < text.size() && std::strchr(" \t\r\n,", text[at])) ++at;
        if (at >= text.size()) return out;
        // from_chars does not accept a leading plus sign, so it is stepped over here.
        if (text[at] == '+') ++at;
        double v = 0;
        auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), v);
        if (ec != std::errc() || !std::isfinite(v)) return std::nullopt;
        out.push_back(v);
        at = static_cast<std::size_t>(end - text.data());
    }
}

// The fallback stands in only for an absent attribute. One that is present but empty, carries a
// unit or holds several numbers gives nullopt, which makes the callers give up on the element.
std::optional<double> number(const pugi::xml_node& el, const char* name, double fallback) {
    pugi::xml_attribute a = el.attribute(name);
    if (!a) return fallback;
    auto v = numbers(a.value());
    if (!v || v->size() != 1) return std::nullopt;
    return (*v)[0];
}

int piecesFor(double length) { return std::clamp(static_cast<int>(std::ceil(length * PIECES_PER_UNIT)), 4, MAX_PIECES); }

// Appends the curve without its start, which the caller already has as its last point; the final
// step has t = 1 and lands exactly on b. From (0,0) by (5,10) to (10,0) the control polygon is
// about 22.4 long, so 45 pieces are made.
void quad(std::vector<P>& out, P a, P c, P b) {
    const int n = piecesFor(std::hypot(c.x - a.x, c.y - a.y) + std::hypot(b.x - c.x, b.y - c.y));
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n, u = 1 - t;
        out.push_back({u * u * a.x + 2 * u * t * c.x + t * t * b.x, u * u * a.y + 2 * u * t * c.y + t * t * b.y});
    }
}

void cubic(std::vector<P>& out, P a, P c1, P c2, P b) {
    const int n = piecesFor(std::hypot(c1.x - a.x, c1.y - a.y) + std::hypot(c2.x - c1.x, c2.y - c1.y) +
                            std::hypot(b.x - c2.x, b.y - c2.y));
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n, u = 1 - t;
        out.push_back({u * u * u * a.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * b.x,
                       u * u * u * a.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * b.y});
    }
}

/// Points of an ellipse's arc from angle a0 to a1 (radians, y down: clockwise on screen).
void arc(std::vector<P>& out, double cx, double cy, double rx, double ry, double a0, double a1) {
    // The larger radius times the angle is never less than the arc's true length, so an elongated
    // ellipse gets enough pieces. A quarter circle of radius 10 is about 15.7 long and gets 32.
    const int n = piecesFor(std::max(rx, ry) * std::fabs(a1 - a0));
    for (int i = 1; i <= n; ++i) {
        const double a = a0 + (a1 - a0) * i / n;
        out.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
}

// Outlines as SVG defines where they start and which way they run.
std::optional<std::vector<Polyline>> outline(const pugi::xml_node& el) {
    std::string_view name = el.name();
    std::vector<Polyline> lines;
    if (name == "rect") {
        auto x = number(el, "x", 0), y = number(el, "y", 0), w = number(el, "width", 0), h = number(el, "height", 0);
        // The fallback -1 marks a radius that was not given: it then takes the other one's value,
        // or 0 when both are absent.
        auto rxa = number(el, "rx", -1), rya = number(el, "ry", -1);
        if (!x || !y || !w || !h || !rxa || !rya || *w <= 0 || *h <= 0) return std::nullopt;
        double rx = *rxa >= 0 ? *rxa : (*rya >= 0 ? *rya : 0), ry = *rya >= 0 ? *rya : rx;
        rx = std::min(rx, *w / 2);
        ry = std::min(ry, *h / 2);
        Polyline l;
        l.closed = true;
        const double x0 = *x, y0 = *y, x1 = *x + *w, y1 = *y + *h;
        l.points.push_back({x0 + rx, y0});
        l.points.push_back({x1 - rx, y0});
        // With y pointing down, -pi/2 is the top of the corner's ellipse and 0 its right side, so
        // the four corners continue the clockwise walk begun on the top edge.
        if (rx > 0 && ry > 0) arc(l.points, x1 - rx, y0 + ry, rx, ry, -M_PI / 2, 0);
        l.points.push_back({x1, y1 - ry});
        if (rx > 0 && ry > 0) arc(l.points, x1 - rx, y1 - ry, rx, ry, 0, M_PI / 2);
        l.points.push_back({x0 + rx, y1});
        if (rx > 0 && ry > 0) arc(l.points, x0 + rx, y1 - ry, rx, ry, M_PI / 2, M_PI);
        l.points.push_back({x0, y0 + ry});
        if (rx > 0 && ry > 0) arc(l.points, x0 + rx, y0 + ry, rx, ry, M_PI, 1.5 * M_PI);
        lines.push_back(std::move(l));
    } else if (name == "circle" || name == "ellipse") {
        auto cx = number(el, "cx", 0), cy = number(el, "cy", 0);
        auto rx = name == "circle" ? number(el, "r", 0) : number(el, "rx", 0);
        auto ry = name == "circle" ? rx : number(el, "ry", 0);
        if (!cx || !cy || !rx || !ry || *rx <= 0 || *ry <= 0) return std::nullopt;
        Polyline l;
        l.closed = true;
        l.points.push_back({*cx + *rx, *cy});
        arc(l.points, *cx, *cy, *rx, *ry, 0, 2 * M_PI);
        l.points.pop_back();  // the start again
        lines.push_back(std::move(l));
    } else if (name == "line") {
        auto x1 = number(el, "x1", 0), y1 = number(el, "y1", 0), x2 = number(el, "x2", 0), y2 = number(el, "y2", 0);
        if (!x1 || !y1 || !x2 || !y2) return std::nullopt;
        lines.push_back({{{*x1, *y1}, {*x2, *y2}}, false});
    } else if (name == "polyline" || name == "polygon") {
        auto v = numbers(el.attribute("points").value());
        if (!v || v->size() < 4 || v->size() % 2) return std::nullopt;
        Polyline l;
        l.closed = name == "polygon";
        for (std::size_t i = 0; i + 1 < v->size(); i += 2) l.points.push_back({(*v)[i], (*v)[i + 1]});
        lines.push_back(std::move(l));
    } else if (name == "path") {
        // Moves, lines and curves; anything else (arcs) is left to the rasteriser.
        std::string_view d = el.attribute("d").value();
        // Parser state: cmd is the command in force, which may serve several sets of numbers, and
        // last is the one just carried out. cur is the current point, start is where Z returns to,
        // and ctrl is the latest control point, for the smooth curves.
        std::size_t at = 0;
        char cmd = 0;
        P cur{0, 0}, start{0, 0}, ctrl{0, 0};
        char last = 0;
        // Reads exactly count numbers from the current position into v, replacing what it held. A
        // false return leaves v partly filled, so every caller gives up at once.
        auto take = [&](int count, std::vector<double>& v) {
            v.clear();
            for (int i = 0; i < count; ++i) {
                while (at < d.size() && std::strchr(" \t\r\n,", d[at])) ++at;
                if (at < d.size() && d[at] == '+') ++at;
                double x = 0;
                auto [end, ec] = std::from_chars(d.data() + at, d.data() + d.size(), x);
                if (ec != std::errc() || !std::isfinite(x)) return false;
                v.push_back(x);
                at = static_cast<std::size_t>(end - d.data());
            }
            return true;
        };
        std::vector<double> v;
        while (true) {
            while (at < d.size() && std::strchr(" \t\r\n,", d[at])) ++at;
            if (at >= d.size()) break;
            const char c = d[at];
            if (std::isalpha(static_cast<unsigned char>(c))) {
                cmd = c;
                ++at;
            } else if (cmd == 0 || cmd == 'Z' || cmd == 'z') {
                return std::nullopt;
            }
            const bool rel = cmd >= 'a' && cmd <= 'z';
            const char up = static_cast<char>(rel ? cmd - 'a' + 'A' : cmd);
            // Copied before cur changes, so every coordinate of a relative command is measured
            // from the point where that command began.
            const P base = rel ? cur : P{0, 0};
            if (up == 'Z') {
                if (lines.empty()) return std::nullopt;
                lines.back().closed = true;
                cur = start;
                last = cmd;
                continue;
            }
            if (up == 'M') {
                if (!take(2, v)) return std::nullopt;
                cur = start = {base.x + v[0], base.y + v[1]};
                lines.push_back({{cur}, false});
                // Further pairs after a move are lines, so "M0 0 10 0" draws a line to (10,0).
                cmd = rel ? 'l' : 'L';
                last = 'M';
                continue;
            }
            // Drawing on after Z starts a new subpath from the point Z returned to, instead of
            // adding to the closed one.
            if (lines.empty() || lines.back().closed) lines.push_back({{cur}, false});
            std::vector<P>& pts = lines.back().points;
            switch (up) {
                case 'L':
                    if (!take(2, v)) return std::nullopt;
                    cur = {base.x + v[0], base.y + v[1]};
                    pts.push_back(cur);
                    break;
                case 'H':
                    if (!take(1, v)) return std::nullopt;
                    cur.x = base.x + v[0];
                    pts.push_back(cur);
                    break;
                case 'V':
                    if (!take(1, v)) return std::nullopt;
                    cur.y = (rel ? cur.y : 0) + v[0];
                    pts.push_back(cur);
                    break;
                case 'Q':
                case 'T': {
                    P c1;
                    if (up == 'Q') {
                        if (!take(4, v)) return std::nullopt;
                        c1 = {base.x + v[0], base.y + v[1]};
                        // Drops the control point, so that the end point is at v[0] and v[1] for
                        // both Q and T.
                        v.erase(v.begin(), v.begin() + 2);
                    } else {
                        if (!take(2, v)) return std::nullopt;
                        // The test of last for zero is needed because strchr also finds the
                        // string's terminator. After any other kind of command the control point
                        // is the current point itself.
                        const bool curve = last && std::strchr("QqTt", last);
                        // Mirrors the previous control point through the current point: control
                        // (5,10) and current (10,0) give (15,-10).
                        c1 = curve ? P{2 * cur.x - ctrl.x, 2 * cur.y - ctrl.y} : cur;
                    }
                    P end{base.x + v[0], base.y + v[1]};
                    quad(pts, cur, c1, end);
                    ctrl = c1;
                    cur = end;
                    break;
                }
                case 'C':
                case 'S': {
                    P c1, c2;
                    if (up == 'C') {
                        if (!take(6, v)) return std::nullopt;
                        c1 = {base.x + v[0], base.y + v[1]};
                        v.erase(v.begin(), v.begin() + 2);
                    } else {
                        if (!take(4, v)) return std::nullopt;
                        const bool curve = last && std::strchr("CcSs", last);
                        c1 = curve ? P{2 * cur.x - ctrl.x, 2 * cur.y - ctrl.y} : cur;
                    }
                    c2 = {base.x + v[0], base.y + v[1]};
                    P end{base.x + v[2], base.y + v[3]};
                    cubic(pts, cur, c1, c2, end);
                    // Only the second control point is kept, as it is the one a following S
                    // mirrors.
                    ctrl = c2;
                    cur = end;
                    break;
                }
                default: return std::nullopt;
            }
            last = cmd;
        }
    } else {
        return std::nullopt;
    }
    return lines;
}

// Drawn as nanosvg draws a dashed stroke: each subpath from its start, the pattern (doubled when
// its count is odd) shifted by the dash offset.
std::string dashPaths(const std::vector<Polyline>& lines, std::vector<double> pattern, double offset) {
    // With an even count, even indices are always dashes and odd ones gaps, also after wrapping
    // round. A pattern of 4 2 1 becomes 4 2 1 4 2 1, so the second 4 is a gap.
    if (pattern.size() % 2) pattern.insert(pattern.end(), pattern.begin(), pattern.end());
    double period = 0;
    for (double d : pattern) period += d;
    std::ostringstream d;
    // The stream's default of six significant digits would round 12345.678 to 12345.7.
    d.precision(9);
    for (const Polyline& l : lines) {
        std::vector<P> pts = l.points;
        if (l.closed && !pts.empty()) pts.push_back(pts.front());
        if (pts.size() < 2) continue;
        // Where in the pattern the subpath starts.
        std::size_t idash = 0;
        double left = pattern[0];
        // fmod keeps the offset's sign, so a negative one is moved up by a period. For pattern 4
        // 2, offset -1 becomes 5: the loop uses up the dash of 4 and 1 of the gap, and the subpath
        // starts with 1 of the gap left.
        double skip = std::fmod(offset, period);
        if (skip < 0) skip += period;
        while (skip > 0) {
            if (skip >= left) {
                skip -= left;
                idash = (idash + 1) % pattern.size();
                left = pattern[idash];
            } else {
                left -= skip;
                skip = 0;
            }
        }
        bool on = idash % 2 == 0;
        if (on) d << 'M' << pts[0].x << ' ' << pts[0].y;
        for (std::size_t i = 1; i < pts.size(); ++i) {
            P a = pts[i - 1];
            const P b = pts[i];
            double seg = std::hypot(b.x - a.x, b.y - a.y);
            // Cuts the segment wherever a dash or gap ends inside it; left carries over to the
            // next segment, so a dash can bend round a corner. The strict comparison avoids
            // starting a dash at the very end: a line from 0 to 10 with pattern 4 2 gives M0 0L4
            // 0M6 0L10 0. It relies on a positive period, since a pattern of zeros would never
            // shorten seg.
            while (seg > left) {
                const double t = left / seg;
                a = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
                seg -= left;
                if (on) d << 'L' << a.x << ' ' << a.y;
                else d << 'M' << a.x << ' ' << a.y;
                on = !on;
                idash = (idash + 1) % pattern.size();
                left = pattern[idash];
            }
            left -= seg;
            if (on) d << 'L' << b.x << ' ' << b.y;
        }
    }
    return d.str();
}

// Attributes that describe the original outline. They must not reach the dash path, which has its
// own d.
bool isGeometry(std::string_view name) {
    static const char* const names[] = {"x", "y", "width", "height", "rx", "ry", "cx", "cy", "r",
                                        "x1", "y1", "x2", "y2", "points", "d"};
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return name == n; });
}

}  // namespace

std::string dashesAsStrokes(const pugi::xml_node& el) {
    pugi::xml_attribute dash = el.attribute("stroke-dasharray");
    // A style attribute could override the stroke and fill attributes read here, so such an
    // element is left alone. The value "none" is turned down just below, as it is not a number.
    if (!dash || el.attribute("style")) return "";
    auto pattern = numbers(dash.value());
    if (!pattern || pattern->empty()) return "";
    double total = 0;
    for (double v : *pattern) {
        if (v < 0) return "";
        total += v;
    }
    // Zeros alone would leave dashPaths dividing by a zero period and looping without progress.
    if (total <= 0) return "";
    auto offset = number(el, "stroke-dashoffset", 0);
    auto lines = outline(el);
    if (!offset || !lines) return "";

    std::string out;
    // The fill first, as the rasteriser draws a shape's fill before its stroke.
    pugi::xml_attribute fill = el.attribute("fill");
    // A missing fill attribute still counts as filled, since SVG fills by default or by
    // inheritance.
    const bool filled = !fill || std::string_view(fill.value()) != "none";
    if (filled && std::string_view(el.name()) != "line" && std::string_view(el.name()) != "polyline") {
        std::ostringstream os;
        pugi::xml_document copy;
        // Works on a copy, as the caller's element must stay unchanged. Its stroke is set to none
        // because a plain stroke would show through the gaps.
        pugi::xml_node shape = copy.append_copy(el);
        shape.remove_attribute("stroke-dasharray");
        shape.remove_attribute("stroke-dashoffset");
        if (shape.attribute("stroke")) shape.attribute("stroke").set_value("none");
        else shape.append_attribute("stroke") = "none";
        shape.print(os, "", pugi::format_raw);
        out += os.str();
    }
    const std::string d = dashPaths(*lines, *pattern, *offset);
    // A subpath can lie wholly in a gap, as a line of length 1 with pattern 4 2 and offset 4 does.
    // The empty group then says "rewritten, draws nothing", because an empty string would have the
    // dashed original drawn.
    if (d.empty()) return out.empty() ? std::string("<g/>") : out;
    out += "<path d=\"" + d + "\" fill=\"none\"";
    for (const pugi::xml_attribute& a : el.attributes()) {
        std::string_view n = a.name();
        // The id is left out so that the fill copy and this path do not both carry it.
        if (isGeometry(n) || n == "fill" || n == "stroke-dasharray" || n == "stroke-dashoffset" || n == "id") continue;
        // pugixml hands values back with entities decoded, so they must be escaped again to stand
        // in markup.
        out += std::string(" ") + a.name() + "=\"" + escapedAttribute(a.value()) + "\"";
    }
    out += "/>";
    return out;
}

}  // namespace fw
