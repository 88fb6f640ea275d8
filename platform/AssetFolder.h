#pragma once
// Where the game's assets are: beside an installed binary, in the checkout for a binary run from
// the build tree it was made in, or under the install prefix the build was configured for.

#include <filesystem>

namespace fw {

/// The assets folder, in this order: $FROSTWHEEL_ASSETS when set and not empty; the installed
/// layout around the running binary (`<prefix>/bin` or `<prefix>/libexec/frostwheel`, assets in
/// `<prefix>/share/frostwheel/assets`); the checkout's folder when the binary lies in the build
/// tree it was built in; for a binary of an installed layout, its own prefix's folder even when
/// that lacks a catalogue (so the error that follows names where the assets were expected); for
/// any other binary, the configured install prefix's.
std::filesystem::path findAssetsFolder();

/// The same rule for a given binary path (for tests): `environment` is $FROSTWHEEL_ASSETS's value
/// or null.
std::filesystem::path findAssetsFolderFor(const std::filesystem::path& binary, const char* environment);

/// The install prefix when the folder `dir` ends with the folders of `tail` ("bin",
/// "libexec/frostwheel"), or empty.
std::filesystem::path installPrefixOf(const std::filesystem::path& dir, const std::filesystem::path& tail);

}  // namespace fw
