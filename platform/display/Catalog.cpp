#include "platform/display/Catalog.h"

#include <algorithm>
#include <functional>
#include <pugixml.hpp>
#include <sstream>

namespace fw {

namespace fs = std::filesystem;

namespace {

std::uint32_t parseColor(const char* s, std::uint32_t fallback) {
    if (!s || s[0] != '#') return fallback;
    return static_cast<std::uint32_t>(std::strtoul(s + 1, nullptr, 16));
}

std::optional<double> optNumber(const pugi::xml_node& n, const char* attr) {
    auto a = n.attribute(attr);
    if (!a || !*a.value()) return std::nullopt;
    return a.as_double();
}

// The largest picture a class may hold, in its own units: far beyond any level, small enough
// that a damaged file cannot ask for billions of tiles.
constexpr double MAX_ART_SIZE = 100000;

// "1", "2-5", "1,3,7-9", each frame between 1 and the class's frame count.
std::optional<std::set<int>> parseFrames(const char* text, int frameCount, const std::string& where) {
    if (!text || !*text) return std::nullopt;
    std::set<int> out;
    std::stringstream ss(text);
    std::string part;
    while (std::getline(ss, part, ',')) {
        auto dash = part.find('-');
        try {
            int a = std::stoi(part.substr(0, dash));
            int b = dash == std::string::npos ? a : std::stoi(part.substr(dash + 1));
            if (a < 1 || b < a || b > frameCount)
                throw AssetError(where + ": frame list '" + text + "' goes outside frames 1 to " +
                                 std::to_string(frameCount));
            for (int f = a; f <= b; ++f) out.insert(f);
        } catch (const AssetError&) {
            throw;
        } catch (const std::exception&) {
            throw AssetError(where + ": bad frame list '" + text + "'");
        }
    }
    return out;
}

TextStyle parseStyle(const pugi::xml_node& n) {
    TextStyle st;
    st.size = n.attribute("size").as_double(20);
    st.color = parseColor(n.attribute("color").value(), 0xFFFFFF);
    st.outline = n.attribute("outline").as_double(0);
    st.outlineColor = parseColor(n.attribute("outlineColor").value(), 0x0E2340);
    st.bold = n.attribute("bold").as_bool(false);
    std::string align = n.attribute("align").as_string("left");
    st.align = align == "center" ? TextStyle::Align::Center
               : align == "right" ? TextStyle::Align::Right
                                  : TextStyle::Align::Left;
    st.boxWidth = n.attribute("width").as_double(0);
    st.boxHeight = n.attribute("height").as_double(0);
    return st;
}

ClipPose parsePose(const pugi::xml_node& n) {
    ClipPose p;
    p.x = n.attribute("x").as_double(0);
    p.y = n.attribute("y").as_double(0);
    p.rotation = n.attribute("rotation").as_double(0);
    double s = n.attribute("scale").as_double(1);
    p.scaleX = n.attribute("scaleX").as_double(s);
    p.scaleY = n.attribute("scaleY").as_double(s);
    p.alpha = n.attribute("alpha").as_double(1);
    return p;
}

}  // namespace

Catalog::Catalog(fs::path assetsDir) : m_assetsDir(std::move(assetsDir)) {
    fs::path dir = m_assetsDir / "catalog";
    if (!fs::is_directory(dir)) throw AssetError(dir.string() + ": the asset catalogue folder is missing");
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".xml") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    if (files.empty()) throw AssetError(dir.string() + ": no catalogue files (*.xml)");
    for (auto& f : files) loadFile(f);
    checkReferences();
}

void Catalog::loadFile(const fs::path& file) {
    std::string shown = "assets/catalog/" + file.filename().string();
    pugi::xml_document doc;
    auto res = doc.load_file(file.c_str());
    if (!res) throw AssetError(shown + ": " + res.description() + " at offset " + std::to_string(res.offset));
    auto root = doc.child("catalog");
    if (!root) throw AssetError(shown + ": the root element must be <catalog>");

    for (auto s : root.children("sound")) {
        std::string name = s.attribute("name").as_string();
        fs::path src = m_assetsDir / s.attribute("src").as_string();
        if (name.empty()) throw AssetError(shown + ": a <sound> has no name");
        if (!fs::is_regular_file(src))
            throw AssetError(shown + ": sound '" + name + "' names missing file 'assets/" +
                             s.attribute("src").as_string() + "'");
        if (!m_sounds.emplace(name, src).second) throw AssetError(shown + ": sound '" + name + "' is defined twice");
    }

    for (auto c : root.children("class")) {
        ClipClass cls;
        cls.name = c.attribute("name").as_string();
        cls.file = shown;
        if (cls.name.empty()) throw AssetError(shown + ": a <class> has no name");
        std::string where = shown + ": class '" + cls.name + "'";
        if (m_classes.count(cls.name)) throw AssetError(where + " is defined twice");
        cls.frames = std::max(1, c.attribute("frames").as_int(1));
        cls.button = c.attribute("button").as_bool(false);
        if (auto b = c.attribute("bounds")) {
            Rect r;
            std::stringstream ss(b.value());
            if (!(ss >> r.x >> r.y >> r.width >> r.height)) throw AssetError(where + ": bad bounds");
            cls.bounds = r;
        }
        for (auto e : c.children()) {
            std::string tag = e.name();
            if (tag == "stop") {
                cls.stops.insert(e.attribute("frame").as_int(1));
                continue;
            }
            if (tag == "key") {
                ClipKey k;
                k.frame = e.attribute("frame").as_int(1);
                k.target = e.attribute("target").as_string();
                k.x = optNumber(e, "x");
                k.y = optNumber(e, "y");
                auto s = optNumber(e, "scale");
                k.scaleX = optNumber(e, "scaleX") ? optNumber(e, "scaleX") : s;
                k.scaleY = optNumber(e, "scaleY") ? optNumber(e, "scaleY") : s;
                k.rotation = optNumber(e, "rotation");
                k.alpha = optNumber(e, "alpha");
                cls.keys.push_back(k);
                continue;
            }
            ClipElement el;
            el.name = e.attribute("name").as_string();
            el.pose = parsePose(e);
            el.visible = e.attribute("visible").as_bool(true);
            el.frames = parseFrames(e.attribute("frames").value(), cls.frames, where);
            if (tag == "art") {
                el.type = ClipElement::Type::Art;
                el.source = e.attribute("src").as_string();
                fs::path src = m_assetsDir / el.source;
                if (!fs::is_regular_file(src))
                    throw AssetError(where + " names missing art file 'assets/" + el.source + "'");
                auto found = m_svgBoxes.find(el.source);
                if (found == m_svgBoxes.end()) {
                    pugi::xml_document svg;
                    auto r = svg.load_file(src.c_str());
                    if (!r) throw AssetError("assets/" + el.source + ": " + r.description());
                    auto vb = svg.child("svg").attribute("viewBox");
                    Rect box;
                    std::stringstream ss(vb.value());
                    if (!vb || !(ss >> box.x >> box.y >> box.width >> box.height) || !(box.width > 0) ||
                        !(box.height > 0) || box.width > MAX_ART_SIZE || box.height > MAX_ART_SIZE)
                        throw AssetError("assets/" + el.source + ": the <svg> has no usable viewBox (sizes 0 to " +
                                         std::to_string(static_cast<int>(MAX_ART_SIZE)) + ")");
                    found = m_svgBoxes.emplace(el.source, box).first;
                }
                el.viewBox = found->second;
            } else if (tag == "child") {
                el.type = ClipElement::Type::Child;
                el.className = e.attribute("class").as_string();
                if (el.name.empty()) throw AssetError(where + ": a <child> has no name");
                el.width = optNumber(e, "width");
                el.height = optNumber(e, "height");
                el.startFrame = e.attribute("frame").as_int(1);
            } else if (tag == "text" || tag == "label") {
                el.type = tag == "text" ? ClipElement::Type::Text : ClipElement::Type::Label;
                if (tag == "text" && el.name.empty()) throw AssetError(where + ": a <text> has no name");
                el.text = e.text().as_string();
                el.style = parseStyle(e);
            } else {
                throw AssetError(where + ": unknown element <" + tag + ">");
            }
            cls.elements.push_back(std::move(el));
        }
        std::stable_sort(cls.keys.begin(), cls.keys.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
        m_classes.emplace(cls.name, std::move(cls));
    }
}

void Catalog::checkReferences() const {
    // A class that contains itself, directly or through others, could never be made.
    std::map<std::string, int> state;  // 1 being visited, 2 done
    std::function<void(const ClipClass&)> visit = [&](const ClipClass& cls) {
        state[cls.name] = 1;
        for (auto& el : cls.elements) {
            if (el.type != ClipElement::Type::Child) continue;
            auto it = m_classes.find(el.className);
            if (it == m_classes.end()) continue;
            int seen = state[el.className];
            if (seen == 1)
                throw AssetError(cls.file + ": class '" + cls.name + "' contains itself through child '" + el.name + "'");
            if (seen == 0) visit(it->second);
        }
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
        for (auto& k : cls.keys) {
            bool found = std::any_of(cls.elements.begin(), cls.elements.end(),
                                     [&](const ClipElement& e) { return e.name == k.target; });
            if (!found)
                throw AssetError(cls.file + ": class '" + name + "' has a <key> for unknown child '" + k.target + "'");
        }
    }
}

const ClipClass* Catalog::clipClass(const std::string& name) const {
    auto it = m_classes.find(name);
    return it == m_classes.end() ? nullptr : &it->second;
}

void Catalog::registerBehaviour(const std::string& className, BehaviourFactory factory) {
    m_behaviours[className] = std::move(factory);
}

Clip::Ptr Catalog::make(const std::string& className) const {
    const ClipClass* cls = clipClass(className);
    if (!cls) throw AssetError("assets/catalog: no class '" + className + "'");
    return instantiate(*cls, 0, true);
}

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
                part = instantiate(*clipClass(el.className), depth + 1, withBehaviours);
                break;
            }
            case ClipElement::Type::Text:
            case ClipElement::Type::Label:
                part = Clip::createText(el.name, el.text, el.style);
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
        if (el.type == ClipElement::Type::Child && el.startFrame != 1) part->gotoAndPlay(el.startFrame);
        clip->addChild(part);
    }
    clip->initFromClass(&cls, cls.name, cls.frames);
    clip->snapshotPose();
    auto b = m_behaviours.find(cls.name);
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
        Clip::Ptr probe = instantiate(*cls, 0, false);
        for (auto& path : req.childPaths) {
            if (!probe->find(path)) throw AssetError(cls->file + ": class '" + req.className + "' has no child '" + path + "'");
        }
    }
}

void Catalog::requireSounds(const std::vector<std::string>& names) const {
    for (auto& n : names)
        if (!m_sounds.count(n)) throw AssetError("assets/catalog: the game needs sound '" + n + "', which is missing");
}

}  // namespace fw
