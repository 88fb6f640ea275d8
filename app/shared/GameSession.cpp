#include "app/shared/GameSession.h"

#include "code/AssetRequirements.h"
#include "app/shared/GameBehaviours.h"
#include "app/shared/RideRider.h"
#include "platform/AssetFolder.h"

namespace fw {

GameSession::GameSession(Host& host, Clock& clock, const SoundFactory& makeSound, HttpClient& http, AdService& ads,
                         std::filesystem::path assetsDir, std::filesystem::path data, std::uint64_t seed,
                         StoreOpener openStore, BlobOpener openBlob)
    : catalog(std::move(assetsDir)),
      sound(makeSound(catalog)),
      random(seed),
      platform{host, clock, random, *sound, stage, tweens, catalog, http, ads,
               [this, open = std::move(openStore)](const std::string& name) -> std::unique_ptr<KeyValueStore> {
                   if (open) return open(dataDir, name);
                   return std::make_unique<FileKeyValueStore>(dataDir, name);
               },
               [this, open = std::move(openBlob)](const std::string& name) -> std::unique_ptr<BlobStore> {
                   if (open) return open(dataDir, name);
                   return std::make_unique<FileBlobStore>(dataDir, name);
               }},
      dataDir(std::move(data)) {
    // The layout is computed once, from the size the game starts in: so is what can be clicked.
    const ScreenSize screen = host.fullScreenSize();
    stage.setVisibleArea(Stage::showAllArea(screen.width, screen.height));
    catalog.require(gameAssetRequirements());
    catalog.requireSounds(gameSoundRequirements());
    requireLevelProps(catalog);
}

GameSession::~GameSession() {
    pads.reset();
    game.reset();
}

void GameSession::start() {
    // The splash shows as the root is made; the screens and overlays appear only later, and see
    // the root only through their context.
    registerSplashBehaviour(catalog);
    // A ghost is its best ride ridden again in a game of its own, made as soon as there is a kept
    // ride to check by riding it (now), else when the level select first shows one to race, or
    // at the first ghost.
    game = std::make_unique<Main>(platform, shared, rideShadows(catalog.assetsDir()));
    registerScreenBehaviours(catalog, game->screenContext());
    registerPromotionBehaviours(catalog, game->promotionContext());
    pads = std::make_unique<PadInput>(stage, catalog, game->padView(), platform.host);
}

std::filesystem::path defaultAssetsDir() { return findAssetsFolder(); }

}  // namespace fw
