/*
 * Parses an SVG picture once into a tree of text fragments with bounds, then writes a reduced SVG
 * for each requested view and has SDL_image rasterise it. The constructor builds the tree and
 * flattens its shapes into a list; the later methods are const and read the two, the tree for text
 * and the list for cost. Drawing and estimating both compare bounds with the view widened by the
 * same small margin, so they agree on which shapes take part. A shape that cannot be measured
 * stays unbounded and is written for every view, so doubt costs time rather than missing ink.
 * plan() cuts a raster into rectangles by estimated time, and rasterise() turns one view into a
 * surface.
 */
#include "platform/sdl/SvgArt.h"

#include <SDL_image.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <sstream>
#include <string_view>

#include <pugixml.hpp>

#include "platform/sdl/SvgDashes.h"
#include "platform/sdl/SvgMarkup.h"

namespace fw {

namespace {

// Numbers as SVG writes them: separated by white space or commas, or run together where a sign
// or a second decimal point starts the next one ("1.5.5", "3-4").
class NumberScanner {
public:
    explicit NumberScanner(std::string_view text) : m_text(text) {}

    void skipSeparators() {
        while (m_at < m_text.size() && (std::strchr(" \t\r\n,", m_text[m_at]) != nullptr)) ++m_at;
    }
    bool atEnd() {
        skipSeparators();
        return m_at >= m_text.size();
    }
    char peek() {
        skipSeparators();
        return m_at < m_text.size() ? m_text[m_at] : '\0';
    }
    // Needs a character to be left: there is no end check here, so callers ask atEnd() first,
    // which also steps over separators and leaves the position on the command letter.
    char take() { return m_text[m_at++]; }
    bool startsNumber() {
        char c = peek();
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
    }
    // Reads one number and moves past it; on failure the position stays in front of it. from_chars
    // stops at the first character that cannot continue the number, which splits "3-4" into 3 and
    // -4 without any separator.
    std::optional<double> number() {
        skipSeparators();
        std::size_t from = m_at;
        // from_chars does not accept a leading plus sign, though SVG does.
        if (from < m_text.size() && m_text[from] == '+') ++from;
        double v = 0;
        auto [end, ec] = std::from_chars(m_text.data() + from, m_text.data() + m_text.size(), v);
        // A value too large for a double comes back as an error, and from_chars also accepts words
        // such as "inf"; neither may reach the bounds.
        if (ec != std::errc() || !std::isfinite(v)) return std::nullopt;
        m_at = static_cast<std::size_t>(end - m_text.data());
        return v;
    }
    /// An arc's flag: a single 0 or 1, which may run straight into the next number.
    std::optional<double> flag() {
        char c = peek();
        if (c != '0' && c != '1') return std::nullopt;
        ++m_at;
        return c == '1' ? 1.0 : 0.0;
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

// A length in user units: a plain number or one in px. Anything else (percentages, ems) cannot
// be placed without more context.
std::optional<double> length(const char* text) {
    std::string_view s(text);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    if (s.size() > 2 && s.substr(s.size() - 2) == "px") s.remove_suffix(2);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// A missing attribute gives the fallback, while one that is present but unreadable gives nullopt.
// Keeping the two apart stops a width of "50%" from being measured as 0.
std::optional<double> lengthAttr(const pugi::xml_node& el, const char* name, double fallback) {
    pugi::xml_attribute a = el.attribute(name);
    if (!a) return fallback;
    return length(a.value());
}

/// Bounds of points, grown one point at a time.
struct Box {
    // Starts inside out, so the first point sets all four sides and a box that received no point
    // fails valid().
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    void add(double x, double y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    void addAround(double x, double y, double r) {
        add(x - r, y - r);
        add(x + r, y + r);
    }
    bool valid() const { return x0 <= x1 && y0 <= y1; }
    Rect rect(double grow) const { return {x0 - grow, y0 - grow, x1 - x0 + 2 * grow, y1 - y0 + 2 * grow}; }
};

// The transform attribute as one matrix; nullopt for anything it cannot read.
std::optional<Affine> parseTransform(std::string_view text) {
    Affine m;
    std::size_t at = 0;
    while (true) {
        while (at < text.size() && std::strchr(" \t\r\n,", text[at])) ++at;
        if (at >= text.size()) return m;
        std::size_t open = text.find('(', at);
        std::size_t close = text.find(')', at);
        // A missing bracket, or a closing one ahead of the opening one, makes the whole attribute
        // unreadable; the substr lengths below rely on this order.
        if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
        std::string_view name = text.substr(at, open - at);
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
        NumberScanner args(text.substr(open + 1, close - open - 1));
        std::vector<double> v;
        while (!args.atEnd()) {
            auto n = args.number();
            if (!n) return std::nullopt;
            v.push_back(*n);
        }
        Affine t;
        const double rad = v.empty() ? 0 : v[0] * M_PI / 180.0;
        if (name == "translate" && (v.size() == 1 || v.size() == 2)) {
            t.tx = v[0];
            t.ty = v.size() == 2 ? v[1] : 0;
        } else if (name == "scale" && (v.size() == 1 || v.size() == 2)) {
            t.a = v[0];
            t.d = v.size() == 2 ? v[1] : v[0];
        } else if (name == "rotate" && (v.size() == 1 || v.size() == 3)) {
            Affine r{std::cos(rad), std::sin(rad), -std::sin(rad), std::cos(rad), 0, 0};
            if (v.size() == 3) {
                // Moves the centre to the origin, turns, and moves back. With "rotate(90 10 0)"
                // the point (12, 0) becomes (2, 0), then (0, 2), then (10, 2), while (10, 0) stays
                // where it is.
                t = Affine{1, 0, 0, 1, v[1], v[2]} * r * Affine{1, 0, 0, 1, -v[1], -v[2]};
            } else {
                t = r;
            }
        } else if (name == "matrix" && v.size() == 6) {
            t = Affine{v[0], v[1], v[2], v[3], v[4], v[5]};
        } else if (name == "skewX" && v.size() == 1) {
            t.c = std::tan(rad);
        } else if (name == "skewY" && v.size() == 1) {
            t.b = std::tan(rad);
        } else {
            // An unknown name or a wrong number of arguments rejects the whole list, since a
            // partly applied transform would put the bounds in the wrong place.
            return std::nullopt;
        }
        m = m * t;
        at = close + 1;
    }
}

// Every point a path's outline can reach lies within the bounds of its end points and control
// points (a curve stays inside the hull of its control points); an arc stays within twice its
// larger radius, or its chord, of its start.
std::optional<Box> pathBox(std::string_view d) {
    NumberScanner s(d);
    Box box;
    double cx = 0, cy = 0;        // current point
    double sx = 0, sy = 0;        // start of the subpath
    double qx = 0, qy = 0;        // last control point, for S and T
    char last = 0;
    char cmd = 0;
    while (!s.atEnd()) {
        // When a number comes where a command could stand, cmd keeps its value and the command
        // repeats: "L 1 2 3 4" draws two lines. There is nothing to repeat before the first
        // command or after a close, so a number there is an error.
        if (!s.startsNumber()) {
            cmd = s.take();
            if (cmd == 'Z' || cmd == 'z') {
                // Closing returns to the subpath's start, which a following relative command
                // counts from.
                cx = sx;
                cy = sy;
                last = cmd;
                continue;
            }
        } else if (cmd == 0 || cmd == 'Z' || cmd == 'z') {
            return std::nullopt;
        }
        const bool rel = cmd >= 'a' && cmd <= 'z';
        const char up = static_cast<char>(rel ? cmd - 'a' + 'A' : cmd);
        // Relative pairs are added to the current point, which moves only after all pairs of a
        // command are read. So both control points and the end of a "c" count from where the curve
        // starts.
        auto pair = [&](double& x, double& y) {
            auto a = s.number();
            auto b = a ? s.number() : std::nullopt;
            if (!b) return false;
            x = *a + (rel ? cx : 0);
            y = *b + (rel ? cy : 0);
            return true;
        };
        double x = 0, y = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        switch (up) {
            case 'M':
                if (!pair(x, y)) return std::nullopt;
                box.add(x, y);
                cx = sx = x;
                cy = sy = y;
                // Further pairs after a moveto are lines.
                cmd = rel ? 'l' : 'L';
                qx = cx;
                qy = cy;
                break;
            case 'L':
            case 'T':
                if (!pair(x, y)) return std::nullopt;
                if (up == 'T') {
                    // T mirrors the previous quadratic control point in the current point: control
                    // (10, 0) and end (20, 10) give (30, 20). After any other command the control
                    // point is the current point itself. The result is stored in qx and qy so that
                    // a chain of T commands keeps mirroring.
                    bool curve = last == 'Q' || last == 'q' || last == 'T' || last == 't';
                    x1 = curve ? 2 * cx - qx : cx;
                    y1 = curve ? 2 * cy - qy : cy;
                    box.add(x1, y1);
                    qx = x1;
                    qy = y1;
                }
                box.add(x, y);
                cx = x;
                cy = y;
                break;
            case 'H':
            case 'V': {
                auto v = s.number();
                if (!v) return std::nullopt;
                // Changes one coordinate and leaves the other; the control point needs no update,
                // because last will no longer name a curve.
                if (up == 'H') cx = *v + (rel ? cx : 0);
                else cy = *v + (rel ? cy : 0);
                box.add(cx, cy);
                break;
            }
            case 'C':
                if (!pair(x1, y1) || !pair(x2, y2) || !pair(x, y)) return std::nullopt;
                box.add(x1, y1);
                box.add(x2, y2);
                box.add(x, y);
                qx = x2;
                qy = y2;
                cx = x;
                cy = y;
                break;
            case 'S': {
                // The same mirroring for cubics, using the second control point of the previous C
                // or S. A quadratic before it does not count, which is why the letters are checked
                // as well as the stored point.
                bool curve = last == 'C' || last == 'c' || last == 'S' || last == 's';
                x1 = curve ? 2 * cx - qx : cx;
                y1 = curve ? 2 * cy - qy : cy;
                if (!pair(x2, y2) || !pair(x, y)) return std::nullopt;
                box.add(x1, y1);
                box.add(x2, y2);
                box.add(x, y);
                qx = x2;
                qy = y2;
                cx = x;
                cy = y;
                break;
            }
            case 'Q':
                if (!pair(x1, y1) || !pair(x, y)) return std::nullopt;
                box.add(x1, y1);
                box.add(x, y);
                qx = x1;
                qy = y1;
                cx = x;
                cy = y;
                break;
            case 'A': {
                auto rx = s.number();
                auto ry = rx ? s.number() : std::nullopt;
                auto rot = ry ? s.number() : std::nullopt;
                auto large = rot ? s.flag() : std::nullopt;
                auto sweep = large ? s.flag() : std::nullopt;
                if (!sweep || !pair(x, y)) return std::nullopt;
                // Radii too small to span the end points are scaled up when drawn, hence the chord
                // in the maximum: radii of 5 over a chord of 30 give a reach of 30, not 10.
                double reach = std::max(2 * std::max(std::fabs(*rx), std::fabs(*ry)), std::hypot(x - cx, y - cy));
                box.addAround(cx, cy, reach);
                box.add(x, y);
                cx = x;
                cy = y;
                break;
            }
            default: return std::nullopt;
        }
        // Set after the switch, so the cases above still see the previous command. After a moveto
        // this is already the line command that stands in for it.
        last = cmd;
    }
    if (!box.valid()) return std::nullopt;
    return box;
}

// An odd count of coordinates or an empty list gives nullopt, which leaves the shape unbounded.
std::optional<Box> pointsBox(std::string_view text) {
    NumberScanner s(text);
    Box box;
    while (!s.atEnd()) {
        auto x = s.number();
        auto y = x ? s.number() : std::nullopt;
        if (!y) return std::nullopt;
        box.add(*x, *y);
    }
    if (!box.valid()) return std::nullopt;
    return box;
}

/// A shape's own geometry in its own coordinates; nullopt for what is not a shape or cannot be
/// read.
std::optional<Box> shapeBox(const pugi::xml_node& el) {
    std::string_view name = el.name();
    Box box;
    if (name == "rect") {
        auto x = lengthAttr(el, "x", 0), y = lengthAttr(el, "y", 0);
        auto w = lengthAttr(el, "width", 0), h = lengthAttr(el, "height", 0);
        if (!x || !y || !w || !h) return std::nullopt;
        box.add(*x, *y);
        box.add(*x + *w, *y + *h);
    } else if (name == "circle") {
        auto x = lengthAttr(el, "cx", 0), y = lengthAttr(el, "cy", 0), r = lengthAttr(el, "r", 0);
        if (!x || !y || !r) return std::nullopt;
        box.addAround(*x, *y, std::fabs(*r));
    } else if (name == "ellipse") {
        auto x = lengthAttr(el, "cx", 0), y = lengthAttr(el, "cy", 0);
        auto rx = lengthAttr(el, "rx", 0), ry = lengthAttr(el, "ry", 0);
        if (!x || !y || !rx || !ry) return std::nullopt;
        box.add(*x - std::fabs(*rx), *y - std::fabs(*ry));
        box.add(*x + std::fabs(*rx), *y + std::fabs(*ry));
    } else if (name == "line") {
        auto x1 = lengthAttr(el, "x1", 0), y1 = lengthAttr(el, "y1", 0);
        auto x2 = lengthAttr(el, "x2", 0), y2 = lengthAttr(el, "y2", 0);
        if (!x1 || !y1 || !x2 || !y2) return std::nullopt;
        box.add(*x1, *y1);
        box.add(*x2, *y2);
    } else if (name == "polygon" || name == "polyline") {
        return pointsBox(el.attribute("points").value());
    } else if (name == "path") {
        return pathBox(el.attribute("d").value());
    } else {
        return std::nullopt;
    }
    return box;
}

// Keep these names in step with the branches of shapeBox(). A shape missing here would still be
// drawn, but without bounds and without being counted in the estimates.
bool isShape(std::string_view name) {
    return name == "rect" || name == "circle" || name == "ellipse" || name == "line" || name == "polygon" ||
           name == "polyline" || name == "path";
}

// Leaves the element open, so the caller has to supply the closing tag. The parser has already
// decoded the attribute values, so they are escaped again to keep the text well-formed.
std::string startTag(const pugi::xml_node& el) {
    std::string tag = std::string("<") + el.name();
    for (const pugi::xml_attribute& a : el.attributes()) tag += std::string(" ") + a.name() + "=\"" + escapedAttribute(a.value()) + "\"";
    return tag + ">";
}

std::string wholeElement(const pugi::xml_node& el) {
    std::ostringstream os;
    el.print(os, "", pugi::format_raw);
    return os.str();
}

/// What a shape inherits from its groups that moves its outline or its ink.
struct Context {
    Affine m;
    bool stroked = false;
    double strokeWidth = 1;
    double miterLimit = 4;
    bool gradientFill = false;
    bool readable = true;  ///< false once something could not be read (a style, odd units)
};

// Starts from a copy of the parent's values and overrides what the element sets. readable can only
// go from true to false on the way down, so one unreadable group leaves every shape below it
// unbounded.
Context inherit(const Context& parent, const pugi::xml_node& el) {
    Context c = parent;
    // Styles and classes can change strokes or transforms in ways not read here, so their presence
    // is enough to give up on bounds.
    if (el.attribute("style") || el.attribute("class")) c.readable = false;
    if (pugi::xml_attribute t = el.attribute("transform")) {
        auto m = parseTransform(t.value());
        // The parent's matrix stands on the left, so a point passes through the element's own
        // transform first and then through those of its groups.
        if (m) c.m = c.m * *m;
        else c.readable = false;
    }
    if (pugi::xml_attribute f = el.attribute("fill")) c.gradientFill = std::string_view(f.value()).find("url(") != std::string_view::npos;
    if (pugi::xml_attribute s = el.attribute("stroke")) c.stroked = std::string_view(s.value()) != "none";
    if (pugi::xml_attribute w = el.attribute("stroke-width")) {
        auto v = length(w.value());
        if (v) c.strokeWidth = std::fabs(*v);
        else c.readable = false;
    }
    if (pugi::xml_attribute l = el.attribute("stroke-miterlimit")) {
        auto v = length(l.value());
        if (v) c.miterLimit = std::max(1.0, *v);
        else c.readable = false;
    }
    return c;
}

}  // namespace

// Leaves m_usable unset when the text does not parse or has no svg root, and rasterise() then
// returns nullptr. The document is local: items hold their own strings and nothing points into it
// afterwards.
SvgArt::SvgArt(const std::string& text) {
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default)) return;
    pugi::xml_node root = doc.child("svg");
    if (!root) return;
    for (const pugi::xml_attribute& a : root.attributes()) {
        std::string_view n = a.name();
        // textFor() writes these three itself for each view; keeping them here would repeat the
        // attributes in the tag.
        if (n == "viewBox" || n == "width" || n == "height") continue;
        m_rootAttributes += std::string(" ") + a.name() + "=\"" + escapedAttribute(a.value()) + "\"";
    }
    // Walks the tree: groups keep their children, drawable shapes get their bounds in the
    // picture's user units, everything else (definitions, gradients, text) is kept whole.
    auto build = [&](auto& self, const pugi::xml_node& parent, const Context& ctx, std::vector<Item>& into) -> void {
        for (const pugi::xml_node& el : parent.children()) {
            if (el.type() != pugi::node_element) continue;
            std::string_view name = el.name();
            Item item;
            Context c = inherit(ctx, el);
            // A group without children takes the other branch and is kept as one piece.
            if ((name == "g" || name == "a") && el.first_child()) {
                item.open = startTag(el);
                item.close = std::string("</") + el.name() + ">";
                self(self, el, c, item.children);
                Box box;
                // A group is bounded only if it has children and all of them are bounded. One
                // unbounded child, such as a gradient definition, keeps the group's tags in every
                // view, though its other children can still be skipped one by one.
                item.bounded = !item.children.empty();
                for (const Item& ch : item.children) {
                    if (!ch.bounded) {
                        item.bounded = false;
                        break;
                    }
                    box.add(ch.bounds.x, ch.bounds.y);
                    box.add(ch.bounds.x + ch.bounds.width, ch.bounds.y + ch.bounds.height);
                }
                if (item.bounded) item.bounds = box.rect(0);
            } else {
                item.open = wholeElement(el);
                if (isShape(name) && el.attribute("stroke-dasharray")) {
                    std::string cut = dashesAsStrokes(el);
                    // An empty result means that the dashes stay as they are. Only the text is
                    // replaced: the bounds below still come from the original element.
                    if (!cut.empty()) item.open = std::move(cut);
                }
                if (isShape(name)) {
                    item.shape = true;
                    item.gradient = c.gradientFill;
                    ++m_shapes;
                    auto local = c.readable ? shapeBox(el) : std::nullopt;
                    if (local) {
                        // A mitred corner reaches miterLimit half-widths from the outline.
                        double grow = c.stroked ? c.strokeWidth * std::max(c.miterLimit, 1.5) / 2 : 0;
                        item.bounds = c.m.mapRect(local->rect(grow));
                        // Coordinates that overflow in the mapping would make the comparisons
                        // meaningless, so such a shape counts as unbounded.
                        item.bounded = std::isfinite(item.bounds.x) && std::isfinite(item.bounds.y) &&
                                       std::isfinite(item.bounds.width) && std::isfinite(item.bounds.height);
                    }
                }
            }
            m_bytes += item.open.size() + item.close.size() + sizeof(Item);
            into.push_back(std::move(item));
        }
    };
    build(build, root, Context{}, m_items);
    // Lists the shapes in document order without their groups, so that measuring does not have to
    // walk the tree.
    auto flatten = [&](auto& self, const std::vector<Item>& items) -> void {
        for (const Item& item : items) {
            if (item.shape) m_flat.push_back({item.bounds, item.bounded, item.gradient});
            self(self, item.children);
        }
    };
    flatten(flatten, m_items);
    for (std::size_t i = 0; i < m_flat.size(); ++i) m_all.push_back(i);
    m_bytes += m_flat.size() * (sizeof(Shape) + sizeof(std::size_t));
    m_usable = true;
}

namespace {
// Touching edges count as meeting, so the flat bounds of a horizontal line, with a height of 0,
// are still found.
bool meets(const Rect& a, const Rect& b) {
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}
}  // namespace

namespace {
// Fitted to some nine thousand parts of the game's art, rasterised by SDL_image on a desktop
// core: a pass over each pixel (clearing and un-premultiplying), parsing and flattening each
// shape, a pass over each row per shape, and filling each covered pixel, a gradient costing
// twice a plain colour.
constexpr double MS_PER_RASTER = 0.05;
constexpr double MS_PER_PIXEL = 7.1e-6;
constexpr double MS_PER_SHAPE = 7.2e-3;
// Multiplied by rows and by width / 1024: one shape in a 512 x 512 raster adds 2.6e-4 * 512 * 0.5,
// about 0.07 ms, however little of it the shape covers.
constexpr double MS_PER_SHAPE_ROW_PER_1024_PIXELS = 2.6e-4;
constexpr double MS_PER_SOLID_PIXEL = 7.2e-6;
constexpr double MS_PER_GRADIENT_PIXEL = 1.4e-5;

// Parts within a pixel and a half of a part's edge still reach its edge pixels.
Rect withMargin(const Rect& view, int width, int height) {
    // Uses the coarser axis: 100 units across 200 pixels is 0.5 units per pixel, which gives a
    // margin of 0.75 units on every side.
    const double margin = 1.5 * std::max(view.width / std::max(width, 1), view.height / std::max(height, 1));
    return {view.x - margin, view.y - margin, view.width + 2 * margin, view.height + 2 * margin};
}
}  // namespace

// Skipping a group drops its whole subtree, which is sound because its bounds enclose every child.
// Items keep their document order, which is also the painting order.
void SvgArt::emit(const std::vector<Item>& items, const Rect& view, bool cull, std::string& out) const {
    for (const Item& item : items) {
        if (cull && item.bounded && !meets(item.bounds, view)) continue;
        out += item.open;
        if (!item.children.empty()) emit(item.children, view, cull, out);
        out += item.close;
    }
}

// Counts the shapes of `among` that meet the view and sums the areas of their bounds inside it,
// gradients apart. Overlapping shapes count in full, as each is filled in turn. `meeting`, if
// given, receives their indices.
SvgArt::Load SvgArt::measure(const std::vector<std::size_t>& among, const Rect& view,
                             std::vector<std::size_t>* meeting) const {
    Load load;
    for (std::size_t i : among) {
        const Shape& shape = m_flat[i];
        if (shape.bounded && !meets(shape.bounds, view)) continue;
        ++load.shapes;
        if (meeting) meeting->push_back(i);
        // An unbounded shape is taken to cover the whole view, the most it could cost.
        const Rect& r = shape.bounded ? shape.bounds : view;
        double w = std::min(r.x + r.width, view.x + view.width) - std::max(r.x, view.x);
        double h = std::min(r.y + r.height, view.y + view.height) - std::max(r.y, view.y);
        (shape.gradient ? load.gradientArea : load.solidArea) += std::max(0.0, w) * std::max(0.0, h);
    }
    return load;
}

// Tests the view exactly as given, without the margin that drawing and estimating add.
std::size_t SvgArt::shapesMeeting(const Rect& view) const { return measure(m_all, view, nullptr).shapes; }

std::string SvgArt::textFor(const Rect& view, int width, int height, bool cull) const {
    std::ostringstream root;
    // The default of six digits would turn a view origin of 1234.5678 into 1234.57 and shift the
    // art against its neighbours.
    root.precision(12);
    root << "<svg" << m_rootAttributes << " viewBox=\"" << view.x << ' ' << view.y << ' ' << view.width << ' '
         << view.height << "\" width=\"" << width << "\" height=\"" << height << "\">";
    std::string out = root.str();
    emit(m_items, withMargin(view, width, height), cull, out);
    out += "</svg>";
    return out;
}


double SvgArt::estimate(const Load& load, const Rect& view, int width, int height) const {
    const double shapes = static_cast<double>(load.shapes);
    // Turns areas in picture units into pixels: 128 units drawn across 256 pixels both ways makes
    // 4 pixels per square unit.
    const double pixelsPerArea = (width / view.width) * (height / view.height);
    return MS_PER_RASTER + MS_PER_PIXEL * width * height + MS_PER_SHAPE * shapes +
           MS_PER_SHAPE_ROW_PER_1024_PIXELS * shapes * height * (width / 1024.0) +
           pixelsPerArea * (MS_PER_SOLID_PIXEL * load.solidArea + MS_PER_GRADIENT_PIXEL * load.gradientArea);
}

double SvgArt::estimateMs(const Rect& view, int width, int height) const {
    // An empty raster costs nothing, and the check keeps estimate() from dividing by a zero view
    // size.
    if (width <= 0 || height <= 0 || view.width <= 0 || view.height <= 0) return 0;
    return estimate(measure(m_all, withMargin(view, width, height), nullptr), view, width, height);
}

// The parts cover the raster without gaps or overlaps, in pixels from its top-left corner. A part
// can still exceed targetMs once it is too small to split, and that size limit also ends the
// recursion when the target is 0.
std::vector<SDL_Rect> SvgArt::plan(const Rect& view, int width, int height, double targetMs) const {
    std::vector<SDL_Rect> parts;
    if (width <= 0 || height <= 0 || view.width <= 0 || view.height <= 0) return parts;
    const double kx = view.width / width, ky = view.height / height;
    // Each half looks only among the shapes that met the whole.
    auto split = [&](auto& self, SDL_Rect r, const std::vector<std::size_t>& among) -> void {
        Rect v{view.x + r.x * kx, view.y + r.y * ky, r.w * kx, r.h * ky};
        std::vector<std::size_t> meeting;
        // Units per pixel are the same for every part, and so is the margin; a half's widened view
        // therefore lies inside the whole's, and `meeting` holds every shape the halves need.
        const Load load = measure(among, withMargin(v, r.w, r.h), &meeting);
        const bool canSplitRows = r.h >= 32, canSplitColumns = r.w >= 64;
        if ((!canSplitRows && !canSplitColumns) || estimate(load, v, r.w, r.h) <= targetMs) {
            parts.push_back(r);
            return;
        }
        // Halving the longer side keeps parts squarish, which keeps each one's shapes few.
        if (canSplitColumns && (r.w >= 2 * r.h || !canSplitRows)) {
            int left = r.w / 2;
            self(self, SDL_Rect{r.x, r.y, left, r.h}, meeting);
            // The second half takes the odd pixel: a width of 65 becomes 32 and 33.
            self(self, SDL_Rect{r.x + left, r.y, r.w - left, r.h}, meeting);
        } else {
            int top = r.h / 2;
            self(self, SDL_Rect{r.x, r.y, r.w, top}, meeting);
            self(self, SDL_Rect{r.x, r.y + top, r.w, r.h - top}, meeting);
        }
    };
    split(split, SDL_Rect{0, 0, width, height}, m_all);
    return parts;
}

// The caller owns the returned surface and frees it. nullptr stands for an unusable picture, an
// empty size or a failed load.
SDL_Surface* SvgArt::rasterise(const Rect& view, int width, int height) const {
    if (!m_usable || width <= 0 || height <= 0 || view.width <= 0 || view.height <= 0) return nullptr;
    std::string text = textFor(view, width, height);
    // The stream reads straight from `text` without copying it, so the string has to live until
    // the load is done.
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    if (!rw) return nullptr;
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, width, height);
    SDL_RWclose(rw);
    // Callers get exactly the size they asked for or nothing; a surface of any other size is freed
    // here and treated as a failure.
    if (surface && (surface->w != width || surface->h != height)) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}

}  // namespace fw
