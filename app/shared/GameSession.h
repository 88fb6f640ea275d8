#pragma once
// Everything a running game is made of, for both the window and the headless runner: the
// catalogue, the display tree, tweens, random numbers, the progress folder and the game root.

#include <filesystem>
#include <functional>
#include <memory>

#include "app/shared/PadInput.h"
#include "code/Main.h"
#include "platform/Platform.h"

namespace fw {

class GameSession {
public:
    /// Loads and checks the catalogue; throws AssetError naming what is missing.
    using SoundFactory = std::function<std::unique_ptr<SoundSystem>(const Catalog&)>;
    /// Opens a named record in the data folder; by default a FileKeyValueStore there.
    using StoreOpener = std::function<std::unique_ptr<KeyValueStore>(const std::filesystem::path& dataDir,
                                                                     const std::string& recordName)>;
    /// Opens a named bytes record in the data folder; by default a FileBlobStore there.
    using BlobOpener = std::function<std::unique_ptr<BlobStore>(const std::filesystem::path& dataDir,
                                                                const std::string& recordName)>;
    GameSession(Host& host, Clock& clock, const SoundFactory& makeSound, HttpClient& http, AdService& ads,
                std::filesystem::path assetsDir, std::filesystem::path dataDir, std::uint64_t seed,
                StoreOpener openStore = {}, BlobOpener openBlob = {});
    ~GameSession();

    /// Makes the game root (the splash starts). Settings of `shared` (the device type, the
    /// promotion addresses) are read from here on.
    void start();

    Stage stage;
    Tweener tweens;
    Catalog catalog;
    std::unique_ptr<SoundSystem> sound;
    SeededRandom random;
    MainShared shared;
    Platform platform;
    std::unique_ptr<Main> game;
    /// Game controllers: made with the game root, reading the stage's controller reports.
    std::unique_ptr<PadInput> pads;
    std::filesystem::path dataDir;
};

/// The assets folder: $FROSTWHEEL_ASSETS when set, else the one beside the installed binary, or the
/// checkout's for a binary of the build tree (see findAssetsFolder).
std::filesystem::path defaultAssetsDir();

}  // namespace fw
