#include "platform/AssetFolder.h"

#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/InstallLayout.h"

// The build also passes in the two folders of the checkout; a build without them (a tool
// compiled on its own) knows only the environment.

namespace fw {

namespace fs = std::filesystem;

namespace {

bool holdsCatalogue(const fs::path& folder) {
    std::error_code ec;
    return fs::is_directory(folder / "catalog", ec);
}

}  // namespace

fs::path installPrefixOf(const fs::path& dir, const fs::path& tail) {
    std::vector<fs::path> parts(dir.begin(), dir.end()), tailParts(tail.begin(), tail.end());
    if (tailParts.empty() || tailParts.size() >= parts.size()) return {};
    const std::size_t start = parts.size() - tailParts.size();
    for (std::size_t i = 0; i < tailParts.size(); ++i)
        if (parts[start + i] != tailParts[i]) return {};
    fs::path prefix;
    for (std::size_t i = 0; i < start; ++i) prefix /= parts[i];
    return prefix;
}

namespace {

#if defined(FROSTWHEEL_BUILD_DIR) && defined(FROSTWHEEL_ASSETS_DIR)
bool isInside(const fs::path& dir, const fs::path& folder) {
    if (folder.empty()) return false;
    auto rel = dir.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != "..";
}
#endif

}  // namespace

fs::path findAssetsFolderFor(const fs::path& binary, const char* environment) {
    if (environment && *environment) return environment;
    const fs::path dir = binary.parent_path().lexically_normal();
    fs::path besideBinary;
    for (const char* tail : {FROSTWHEEL_INSTALL_BINDIR, FROSTWHEEL_INSTALL_LIBEXECDIR}) {
        fs::path prefix = installPrefixOf(dir, tail);
        if (prefix.empty()) continue;
        fs::path assets = prefix / FROSTWHEEL_INSTALL_ASSETSDIR;
        if (holdsCatalogue(assets)) return assets;
        if (besideBinary.empty()) besideBinary = assets;
    }
#if defined(FROSTWHEEL_BUILD_DIR) && defined(FROSTWHEEL_ASSETS_DIR)
    // Only a binary of the build tree reads the checkout: an installed one never does.
    if (isInside(dir, fs::path(FROSTWHEEL_BUILD_DIR).lexically_normal())) return FROSTWHEEL_ASSETS_DIR;
#endif
    // An installed binary whose assets are gone says so, rather than reading another install's.
    if (!besideBinary.empty()) return besideBinary;
#ifdef FROSTWHEEL_INSTALL_PREFIX
    if (fs::path configured = fs::path(FROSTWHEEL_INSTALL_PREFIX) / FROSTWHEEL_INSTALL_ASSETSDIR;
        holdsCatalogue(configured))
        return configured;
#endif
    return dir / FROSTWHEEL_INSTALL_ASSETSDIR;
}

fs::path findAssetsFolder() {
#ifdef __EMSCRIPTEN__
    // A page's assets are packed into its file system at one place.
    return FROSTWHEEL_ASSETS_DIR;
#endif
    std::error_code ec;
    fs::path binary = fs::read_symlink("/proc/self/exe", ec);
    return findAssetsFolderFor(ec ? fs::path() : binary, std::getenv("FROSTWHEEL_ASSETS"));
}

}  // namespace fw
