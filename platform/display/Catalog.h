#pragma once
// The asset catalogue: every clip class and sound the game can make by name, read from
// assets/catalog/*.xml and checked as a whole when it is loaded.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/display/Clip.h"
#include "platform/display/ClipClass.h"

namespace fw {

/// A catalogue that cannot be used: the message names the file, the class and what is wrong.
class AssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Catalog {
public:
    using BehaviourFactory = std::function<std::unique_ptr<ClipBehaviour>(Clip&)>;

    /// The most frames a class may have, and so the highest frame any attribute may name.
    static constexpr int MAX_FRAMES = 10000;

    /// Reads every *.xml in `assetsDir`/catalog. Throws AssetError on the first problem found
    /// (unreadable XML, a duplicate class, a child of an unknown class, a missing art file, a
    /// missing or empty sound file, an SVG without a usable viewBox, a number attribute that is
    /// not one whole finite number within its range, a bad colour or frame list).
    explicit Catalog(std::filesystem::path assetsDir);

    const std::filesystem::path& assetsDir() const { return m_assetsDir; }
    bool hasClass(const std::string& name) const { return m_classes.count(name) > 0; }
    const ClipClass* clipClass(const std::string& name) const;

    /// A new instance of the class, with its children, texts and art. Throws AssetError for an
    /// unknown class. Behaviours registered for the class (or any class inside it) are attached.
    Clip::Ptr make(const std::string& className) const;

    /// Code that belongs to every instance of a class (a screen that wires itself).
    void registerBehaviour(const std::string& className, BehaviourFactory factory);

    /// Sound class name -> file.
    const std::map<std::string, std::filesystem::path>& sounds() const { return m_sounds; }

    /// Checks that the classes exist and have the named children ("Win" -> {"time", "nextLevel"}),
    /// and that a class has at least the given number of frames. Throws AssetError naming the
    /// first gap.
    struct Requirement {
        std::string className;
        std::vector<std::string> childPaths;
        int minFrames = 1;
    };
    void require(const std::vector<Requirement>& requirements) const;
    void requireSounds(const std::vector<std::string>& names) const;

private:
    void loadFile(const std::filesystem::path& file);
    void checkReferences() const;
    Clip::Ptr instantiate(const ClipClass& cls, int depth, bool withBehaviours) const;

    std::filesystem::path m_assetsDir;
    std::map<std::string, ClipClass> m_classes;
    std::map<std::string, std::filesystem::path> m_sounds;
    std::map<std::string, BehaviourFactory> m_behaviours;
    std::map<std::string, Rect> m_svgBoxes;
};

}  // namespace fw
