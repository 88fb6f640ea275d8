/*
 * Loads the XML catalogue into class and sound tables, then builds clip trees from them on
 * request. The constructor parses the files one after another and checks links between classes
 * only when all are in, so a class may use one from a later file. Helpers in the unnamed namespace
 * turn attributes into checked values and throw AssetError with the file, class and element in the
 * message. After loading, make and require both go through instantiate, which relies on those
 * checks and recurses into child classes.
 */
#include "platform/display/Catalog.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <pugixml.hpp>
#include <string_view>

namespace fw {

namespace fs = std::filesystem;

namespace {

// pugixml reads numbers with strtod, which takes "12px" as 12, "" as 0 and lets NaN, infinities
// and 1e308 through to the physics. Here every number is read whole and checked against the
// range it can sensibly have; the ranges are far beyond any art the game has.
struct Range {
    // Both ends are allowed values: ALPHA accepts exactly 0 and exactly 1.
    double lo, hi;
};
constexpr Range PLACE{-1e6, 1e6};  // x, y, bounds x y, rotation in degrees
constexpr Range SIZE{0, 1e6};      // width, height
constexpr Range SCALE{-1e3, 1e3};  // negative scales mirror
constexpr Range ALPHA{0, 1};
constexpr Range TEXT_SIZE{1, 1000};
constexpr Range OUTLINE{0, 100};
constexpr Range FRAME{1, Catalog::MAX_FRAMES};

// The largest picture a class may hold, in its own units: far beyond any level, small enough
// that a damaged file cannot ask for billions of tiles.
constexpr double MAX_ART_SIZE = 100000;

// The result is a view into the caller's text, so that text must outlive it.
std::string_view trimmed(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// Returns a value only if the entire trimmed text is one number: " 12 " gives 12, while "12px", ""
// and a value too large for T give nullopt.
template <typename T>
std::optional<T> parseWhole(std::string_view text) {
    text = trimmed(text);
    // from_chars takes no leading plus, so one is dropped here. "+-5" keeps its plus and is
    // therefore still refused.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    T v{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    // from_chars reads "inf" and "nan" as valid floating-point text, so they have to be refused
    // separately.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(v)) return std::nullopt;
    return v;
}

// Prints range limits briefly for messages: 1e6 becomes "1000000", where std::to_string would add
// six decimals.
std::string decimal(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// Reads the number attributes of one element; messages start with `where` (file, class, element).
class Numbers {
public:
    Numbers(const pugi::xml_node& node, std::string where) : m_node(node), m_where(std::move(where)) {}

    const std::string& where() const { return m_where; }

    // Keeps an absent attribute (nullopt) apart from a bad one (throws). Animation keys depend on
    // this, since a key leaves out the properties it does not set.
    std::optional<double> optional(const char* attr, Range range) const {
        auto a = m_node.attribute(attr);
        if (!a) return std::nullopt;
        return checked(attr, a.value(), range);
    }
    // The fallback stands in only for an absent attribute; a present but unusable value still
    // throws from optional.
    double number(const char* attr, Range range, double fallback) const {
        return optional(attr, range).value_or(fallback);
    }
    // A frame number (1 when absent); whole, as "2.5" names no frame.
    int frame(const char* attr) const {
        auto a = m_node.attribute(attr);
        if (!a) return 1;
        // Reading as long long lets a number such as 3000000000 reach the range check and get the
        // message with the allowed limits, instead of failing as unreadable. The cast to int below
        // is then within range.
        auto v = parseWhole<long long>(a.value());
        if (!v) throw unusable(attr, a.value(), "");
        if (*v < FRAME.lo || *v > FRAME.hi) throw unusable(attr, a.value(), FRAME);
        return static_cast<int>(*v);
    }
    std::uint32_t color(const char* attr, std::uint32_t fallback) const {
        auto a = m_node.attribute(attr);
        if (!a) return fallback;
        std::string_view s = a.value();
        // The form is checked in full first because strtoul stops quietly at the first character
        // it cannot use. "#0E2340" gives 0x0E2340, while "#fff" is refused for its length.
        bool hex = s.size() == 7 && s[0] == '#' &&
                   std::all_of(s.begin() + 1, s.end(), [](unsigned char c) { return std::isxdigit(c); });
        if (!hex) throw AssetError(m_where + ": " + attr + " \"" + a.value() + "\" is not a colour (#rrggbb)");
        return static_cast<std::uint32_t>(std::strtoul(a.value() + 1, nullptr, 16));
    }
    // `text` is an attribute's value or one item of a list such as bounds, `name` what it is.
    double checked(const std::string& name, std::string_view text, Range range) const {
        // The bare message is for text that is no number at all; one that is a number but out of
        // range also gets the limits.
        auto v = parseWhole<double>(text);
        if (!v) throw unusable(name, text, "");
        if (*v < range.lo || *v > range.hi) throw unusable(name, text, range);
        return *v;
    }

private:
    AssetError unusable(const std::string& name, std::string_view text, Range range) const {
        return unusable(name, text, " (allowed " + decimal(range.lo) + " to " + decimal(range.hi) + ")");
    }
    // Quotes the text as it stands in the file, before trimming, so that it can be searched for
    // there.
    AssetError unusable(const std::string& name, std::string_view text, const std::string& note) const {
        return AssetError(m_where + ": " + name + " \"" + std::string(text) + "\" is not a usable number" + note);
    }

    // A pugixml node is a handle into its document and does not own it, so a Numbers object must
    // not be used after the document is gone.
    pugi::xml_node m_node;
    std::string m_where;
};

// Whitespace- or comma-separated numbers, as in bounds="x y w h" and an SVG viewBox.
std::vector<std::string_view> listItems(std::string_view text) {
    // The items are views into `text` and stay valid only as long as it does. Runs of separators
    // count as one, so "0, 0  10 10" gives four items.
    std::vector<std::string_view> out;
    auto sep = [](char c) { return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r'; };
    for (std::size_t i = 0; i < text.size();) {
        while (i < text.size() && sep(text[i])) ++i;
        std::size_t from = i;
        while (i < text.size() && !sep(text[i])) ++i;
        // Trailing separators lead to a last pass with nothing between from and i, which must not
        // add an empty item.
        if (i > from) out.push_back(text.substr(from, i - from));
    }
    return out;
}

// "1", "2-5", "1,3,7-9", each frame between 1 and the class's frame count. Every number is
// checked before a single frame is added.
std::set<int> parseFrames(const Numbers& at, const char* text, int frameCount) {
    std::string quoted = std::string("frames \"") + text + "\"";
    // Holds the checked ranges as first and last frame: "1,3,7-9" becomes (1,1), (3,3), (7,9) and
    // ends as the set 1, 3, 7, 8, 9.
    std::vector<std::pair<int, int>> runs;
    std::string_view rest = text;
    for (;;) {
        std::size_t comma = rest.find(',');
        std::string_view part = rest.substr(0, comma);
        // Only the first dash splits. In "1-2-3" the second half is "2-3", which then fails the
        // digit test.
        std::size_t dash = part.find('-');
        std::string_view first = trimmed(part.substr(0, dash));
        // A single number is a run of one frame, so "4" is handled as "4-4".
        std::string_view last = dash == std::string_view::npos ? first : trimmed(part.substr(dash + 1));
        int ends[2];
        for (int i = 0; i < 2; ++i) {
            std::string_view n = i == 0 ? first : last;
            // Stricter than parseWhole, which would accept a sign. The empty test also refuses
            // "1,", "-3" and "2-", where one side of a comma or dash is blank.
            bool digits = !n.empty() && std::all_of(n.begin(), n.end(), [](unsigned char c) { return std::isdigit(c); });
            if (!digits) throw AssetError(at.where() + ": " + quoted + " is not a frame list (like 1, 2-5 or 1,3,7-9)");
            // After the digit test, parsing can fail only because the number does not fit an int,
            // so both conditions share the message about the limit.
            auto v = parseWhole<int>(n);
            if (!v || *v > Catalog::MAX_FRAMES)
                throw AssetError(at.where() + ": " + quoted + ": frame " + std::string(n) + " is beyond " +
                                 std::to_string(Catalog::MAX_FRAMES) + ", the most a class may have");
            ends[i] = *v;
        }
        auto [a, b] = ends;
        // Also catches a reversed run such as "5-2".
        if (a < 1 || b < a || b > frameCount)
            throw AssetError(at.where() + ": " + quoted + " goes outside frames 1 to " + std::to_string(frameCount));
        runs.emplace_back(a, b);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    // Overlapping runs are harmless, as the set keeps each frame once.
    std::set<int> out;
    for (auto [a, b] : runs)
        for (int f = a; f <= b; ++f) out.insert(f);
    return out;
}

Rect parseBounds(const Numbers& at, const char* text) {
    auto items = listItems(text);
    std::string quoted = std::string("bounds \"") + text + "\"";
    if (items.size() != 4) throw AssetError(at.where() + ": " + quoted + " needs four numbers (x y width height)");
    // Has no node because only checked is called on it. It puts the whole bounds text in front of
    // the message, so a bad fourth item in "0 0 10 x" is reported as height "x" within that quoted
    // list.
    Numbers inner({}, at.where() + ": " + quoted);
    return {inner.checked("x", items[0], PLACE), inner.checked("y", items[1], PLACE),
            inner.checked("width", items[2], SIZE), inner.checked("height", items[3], SIZE)};
}

TextStyle parseStyle(const pugi::xml_node& n, const Numbers& at) {
    TextStyle st;
    st.size = at.number("size", TEXT_SIZE, 20);
    st.color = at.color("color", 0xFFFFFF);
    st.outline = at.number("outline", OUTLINE, 0);
    st.outlineColor = at.color("outlineColor", 0x0E2340);
    st.bold = n.attribute("bold").as_bool(false);
    // A value other than "center" or "right", including a misspelt one, falls back to left without
    // an error.
    std::string align = n.attribute("align").as_string("left");
    st.align = align == "center" ? TextStyle::Align::Center
               : align == "right" ? TextStyle::Align::Right
                                  : TextStyle::Align::Left;
    // For texts and labels, width and height describe the text box, with 0 when absent; the width
    // and height of a ClipElement are filled in only for child elements.
    st.boxWidth = at.number("width", SIZE, 0);
    st.boxHeight = at.number("height", SIZE, 0);
    return st;
}

ClipPose parsePose(const Numbers& at) {
    ClipPose p;
    p.x = at.number("x", PLACE, 0);
    p.y = at.number("y", PLACE, 0);
    p.rotation = at.number("rotation", PLACE, 0);
    // `scale` is the default for both axes and scaleX or scaleY overrides its own: scale="2"
    // scaleY="3" gives 2 and 3.
    double s = at.number("scale", SCALE, 1);
    p.scaleX = at.number("scaleX", SCALE, s);
    p.scaleY = at.number("scaleY", SCALE, s);
    p.alpha = at.number("alpha", ALPHA, 1);
    return p;
}

// How messages name an element of a class.
std::string describe(const std::string& tag, const pugi::xml_node& e) {
    if (tag == "art") return "art '" + std::string(e.attribute("src").as_string()) + "'";
    if (tag == "label") return "label '" + std::string(e.text().as_string()) + "'";
    if (tag == "key") return "key for '" + std::string(e.attribute("target").as_string()) + "'";
    if (tag == "stop") return "stop";
    return tag + " '" + e.attribute("name").as_string() + "'";
}

// The rectangle an SVG covers; nullopt unless it is four usable numbers with a real size.
std::optional<Rect> viewBoxOf(const char* text) {
    // Reports failure as nullopt instead of throwing, because the caller knows the file name to
    // put in the message.
    auto items = listItems(text);
    if (items.size() != 4) return std::nullopt;
    auto x = parseWhole<double>(items[0]), y = parseWhole<double>(items[1]);
    auto w = parseWhole<double>(items[2]), h = parseWhole<double>(items[3]);
    // False for an unreadable number too, so by the time w and h are dereferenced in the condition
    // below they are known to hold a value.
    auto inside = [](const std::optional<double>& v, double lo, double hi) { return v && *v >= lo && *v <= hi; };
    if (!inside(x, PLACE.lo, PLACE.hi) || !inside(y, PLACE.lo, PLACE.hi) || !inside(w, 0, MAX_ART_SIZE) ||
        !inside(h, 0, MAX_ART_SIZE) || *w <= 0 || *h <= 0)
        return std::nullopt;
    return Rect{*x, *y, *w, *h};
}

}  // namespace

Catalog::Catalog(fs::path assetsDir) : m_assetsDir(std::move(assetsDir)) {
    fs::path dir = m_assetsDir / "catalog";
    if (!fs::is_directory(dir)) throw AssetError(dir.string() + ": the asset catalogue folder is missing");
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".xml") files.push_back(e.path());
    // Directory iteration has no defined order; sorting makes the first problem reported the same
    // on every machine.
    std::sort(files.begin(), files.end());
    if (files.empty()) throw AssetError(dir.string() + ": no catalogue files (*.xml)");
    for (auto& f : files) loadFile(f);
    // Has to wait until all files are loaded, since a child may name a class from another file.
    checkReferences();
}

void Catalog::loadFile(const fs::path& file) {
    // Messages use this short form and not the real path, whatever folder the assets are in.
    std::string shown = "assets/catalog/" + file.filename().string();
    pugi::xml_document doc;
    auto res = doc.load_file(file.c_str());
    if (!res) throw AssetError(shown + ": " + res.description() + " at offset " + std::to_string(res.offset));
    auto root = doc.child("catalog");
    if (!root) throw AssetError(shown + ": the root element must be <catalog>");

    for (auto s : root.children("sound")) {
        std::string name = s.attribute("name").as_string();
        std::string named = std::string("'assets/") + s.attribute("src").as_string() + "'";
        fs::path src = m_assetsDir / s.attribute("src").as_string();
        if (name.empty()) throw AssetError(shown + ": a <sound> has no name");
        // With an error code the file calls report failure through their result instead of
        // throwing filesystem_error, so a bad file ends in an AssetError.
        std::error_code err;
        if (!fs::is_regular_file(src, err))
            throw AssetError(shown + ": sound '" + name + "' names missing file " + named);
        // An empty file passes the headless sound system and a silent device, and fails only
        // where sound is really played.
        auto bytes = fs::file_size(src, err);
        if (err) throw AssetError(shown + ": sound '" + name + "' file " + named + " cannot be read: " + err.message());
        if (bytes == 0) throw AssetError(shown + ": sound '" + name + "' file " + named + " is empty");
        // emplace leaves an existing entry alone and returns false, which is how a name repeated
        // in this or an earlier file is noticed.
        if (!m_sounds.emplace(name, src).second) throw AssetError(shown + ": sound '" + name + "' is defined twice");
    }

    for (auto c : root.children("class")) {
        ClipClass cls;
        cls.name = c.attribute("name").as_string();
        cls.file = shown;
        if (cls.name.empty()) throw AssetError(shown + ": a <class> has no name");
        std::string where = shown + ": class '" + cls.name + "'";
        if (m_classes.count(cls.name)) throw AssetError(where + " is defined twice");
        Numbers classNumbers(c, where);
        // Must be read before the elements, because their frame lists are checked against this
        // count.
        cls.frames = classNumbers.frame("frames");
        cls.button = c.attribute("button").as_bool(false);
        if (auto b = c.attribute("bounds")) cls.bounds = parseBounds(classNumbers, b.value());
        for (auto e : c.children()) {
            std::string tag = e.name();
            // An unknown tag is an error so that a misspelt element does not just disappear from
            // the clip.
            if (tag != "stop" && tag != "key" && tag != "art" && tag != "child" && tag != "text" && tag != "label")
                throw AssetError(where + ": unknown element <" + tag + ">");
            if ((tag == "child" || tag == "text") && !*e.attribute("name").as_string())
                throw AssetError(where + ": a <" + tag + "> has no name");
            Numbers at(e, where + " " + describe(tag, e));
            if (tag == "stop") {
                cls.stops.insert(at.frame("frame"));
                continue;
            }
            if (tag == "key") {
                // Unlike a pose, a key gives absent attributes no default: they stay nullopt,
                // which differs from being set to 0 or 1.
                ClipKey k;
                k.frame = at.frame("frame");
                k.target = e.attribute("target").as_string();
                k.x = at.optional("x", PLACE);
                k.y = at.optional("y", PLACE);
                auto s = at.optional("scale", SCALE);
                // An axis without its own attribute takes the shared scale, which may itself be
                // absent.
                k.scaleX = e.attribute("scaleX") ? at.optional("scaleX", SCALE) : s;
                k.scaleY = e.attribute("scaleY") ? at.optional("scaleY", SCALE) : s;
                k.rotation = at.optional("rotation", PLACE);
                k.alpha = at.optional("alpha", ALPHA);
                cls.keys.push_back(k);
                continue;
            }
            ClipElement el;
            el.name = e.attribute("name").as_string();
            el.pose = parsePose(at);
            el.visible = e.attribute("visible").as_bool(true);
            if (auto f = e.attribute("frames")) el.frames = parseFrames(at, f.value(), cls.frames);
            if (tag == "art") {
                el.type = ClipElement::Type::Art;
                el.source = e.attribute("src").as_string();
                fs::path src = m_assetsDir / el.source;
                if (!fs::is_regular_file(src))
                    throw AssetError(where + " names missing art file 'assets/" + el.source + "'");
                // Boxes are cached by source path for the whole catalogue, so an SVG used by many
                // elements is parsed once.
                auto found = m_svgBoxes.find(el.source);
                if (found == m_svgBoxes.end()) {
                    pugi::xml_document svg;
                    auto r = svg.load_file(src.c_str());
                    if (!r) throw AssetError("assets/" + el.source + ": " + r.description());
                    // If the root is not <svg> or has no viewBox, pugixml's null handles yield an
                    // empty string, which viewBoxOf refuses.
                    auto box = viewBoxOf(svg.child("svg").attribute("viewBox").value());
                    if (!box)
                        throw AssetError("assets/" + el.source + ": the <svg> has no usable viewBox (sizes 0 to " +
                                         std::to_string(static_cast<int>(MAX_ART_SIZE)) + ")");
                    found = m_svgBoxes.emplace(el.source, *box).first;
                }
                el.viewBox = found->second;
            } else if (tag == "child") {
                el.type = ClipElement::Type::Child;
                // Only the name is stored here; whether that class exists is settled in
                // checkReferences.
                el.className = e.attribute("class").as_string();
                el.width = at.optional("width", SIZE);
                el.height = at.optional("height", SIZE);
                el.startFrame = at.frame("frame");
            } else {
                el.type = tag == "text" ? ClipElement::Type::Text : ClipElement::Type::Label;
                el.text = e.text().as_string();
                el.style = parseStyle(e, at);
            }
            cls.elements.push_back(std::move(el));
        }
        // Stable, so keys on the same frame stay in the order they have in the file.
        std::stable_sort(cls.keys.begin(), cls.keys.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
        m_classes.emplace(cls.name, std::move(cls));
    }
}

void Catalog::checkReferences() const {
    // A class that contains itself, directly or through others, could never be made.
    std::map<std::string, int> state;  // 1 being visited, 2 done
    // Depth-first walk in which meeting a class still being visited means a cycle. If A holds B
    // and B holds A, visiting A marks it 1, goes on to B, finds A at 1 and throws with B's name
    // and the child that closes the loop.
    std::function<void(const ClipClass&)> visit = [&](const ClipClass& cls) {
        state[cls.name] = 1;
        for (auto& el : cls.elements) {
            if (el.type != ClipElement::Type::Child) continue;
            auto it = m_classes.find(el.className);
            // Unknown classes are passed over here and reported by the second loop.
            if (it == m_classes.end()) continue;
            // A class not met before is added by operator[] with 0, the unvisited state.
            int seen = state[el.className];
            if (seen == 1)
                throw AssetError(cls.file + ": class '" + cls.name + "' contains itself through child '" + el.name + "'");
            if (seen == 0) visit(it->second);
        }
        // Marking it done lets a class shared by several parents be used again without a false
        // alarm or a second walk.
        state[cls.name] = 2;
    };
    for (auto& [name, cls] : m_classes)
        if (state[name] == 0) visit(cls);
    for (auto& [name, cls] : m_classes) {
        for (auto& el : cls.elements) {
            if (el.type == ClipElement::Type::Child && !m_classes.count(el.className))
                throw AssetError(cls.file + ": class '" + name + "' child '" + el.name + "' is of unknown class '" +
                                 el.className + "'");
        }
        // A key can move only a direct element of its own class, matched by exact name; names
        // deeper in the tree are not searched.
        for (auto& k : cls.keys) {
            bool found = std::any_of(cls.elements.begin(), cls.elements.end(),
                                     [&](const ClipElement& e) { return e.name == k.target; });
            if (!found)
                throw AssetError(cls.file + ": class '" + name + "' has a <key> for unknown child '" + k.target + "'");
        }
    }
}

// The pointer leads into m_classes, which is filled only while the constructor loads, so later
// calls on the catalogue do not invalidate it.
const ClipClass* Catalog::clipClass(const std::string& name) const {
    auto it = m_classes.find(name);
    return it == m_classes.end() ? nullptr : &it->second;
}

void Catalog::registerBehaviour(const std::string& className, BehaviourFactory factory) {
    // A second registration for the same name replaces the first, and only clips made afterwards
    // get it.
    m_behaviours[className] = std::move(factory);
}

Clip::Ptr Catalog::make(const std::string& className) const {
    const ClipClass* cls = clipClass(className);
    if (!cls) throw AssetError("assets/catalog: no class '" + className + "'");
    return instantiate(*cls, 0, true);
}

// Builds the clip from the inside out: each child class is finished, behaviour included, before it
// is added to its parent. An outer behaviour's factory can therefore count on its whole subtree
// being in place. Elements are added in file order.
Clip::Ptr Catalog::instantiate(const ClipClass& cls, int depth, bool withBehaviours) const {
    if (depth > 32) throw AssetError(cls.file + ": class '" + cls.name + "' contains itself");
    Clip::Ptr clip = Clip::create();
    if (cls.bounds) clip->setOwnBounds(*cls.bounds);
    clip->setButtonMode(cls.button);
    for (auto& el : cls.elements) {
        Clip::Ptr part;
        switch (el.type) {
            case ClipElement::Type::Art:
                part = Clip::createArt(el.source, el.viewBox);
                break;
            case ClipElement::Type::Child: {
                // The dereference relies on checkReferences having refused every child of an
                // unknown class.
                part = instantiate(*clipClass(el.className), depth + 1, withBehaviours);
                break;
            }
            case ClipElement::Type::Text:
            case ClipElement::Type::Label:
                part = Clip::createText(el.name, el.text, el.style);
                // Texts and labels are built alike; the difference is that a label takes no part
                // in mouse handling.
                if (el.type == ClipElement::Type::Label) part->setMouseEnabled(false);
                break;
        }
        part->setName(el.name);
        ClipPose p = el.pose;
        part->setPosition(p.x, p.y);
        part->setRotation(p.rotation);
        part->setScaleX(p.scaleX);
        part->setScaleY(p.scaleY);
        part->setAlpha(p.alpha);
        part->setVisible(el.visible);
        if (el.width) part->setWidth(*el.width);
        if (el.height) part->setHeight(*el.height);
        if (el.frames) part->setFrameMask(*el.frames);
        // Frame 1 is what an absent attribute gives, so only another start frame needs a jump.
        if (el.type == ClipElement::Type::Child && el.startFrame != 1) part->gotoAndPlay(el.startFrame);
        clip->addChild(part);
    }
    clip->initFromClass(&cls, cls.name, cls.frames);
    clip->snapshotPose();
    auto b = m_behaviours.find(cls.name);
    // Comes last, as the factory receives the clip itself and needs it complete. Probes made by
    // require skip this step.
    if (withBehaviours && b != m_behaviours.end()) clip->setBehaviour(b->second(*clip));
    return clip;
}

void Catalog::require(const std::vector<Requirement>& requirements) const {
    for (auto& req : requirements) {
        const ClipClass* cls = clipClass(req.className);
        if (!cls) throw AssetError("assets/catalog: the game needs class '" + req.className + "', which is missing");
        if (cls->frames < req.minFrames)
            throw AssetError(cls->file + ": class '" + req.className + "' needs at least " +
                             std::to_string(req.minFrames) + " frames, has " + std::to_string(cls->frames));
        if (req.childPaths.empty()) continue;
        // Paths are checked on a real instance, built without behaviours so that checking runs no
        // registered code. A child that a behaviour would add later does not count as present.
        Clip::Ptr probe = instantiate(*cls, 0, false);
        for (auto& path : req.childPaths) {
            if (!probe->find(path)) throw AssetError(cls->file + ": class '" + req.className + "' has no child '" + path + "'");
        }
    }
}

void Catalog::requireSounds(const std::vector<std::string>& names) const {
    // Looking up the name is enough, because loading already refused sounds whose file is missing
    // or empty.
    for (auto& n : names)
        if (!m_sounds.count(n)) throw AssetError("assets/catalog: the game needs sound '" + n + "', which is missing");
}

}  // namespace fw
