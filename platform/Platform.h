#pragma once
// Everything the game calls but does not own, handed to the game root when it is made.

#include <functional>
#include <memory>
#include <string>

#include "platform/Ads.h"
#include "platform/Clock.h"
#include "platform/Host.h"
#include "platform/Sound.h"
#include "platform/Storage.h"
#include "platform/Tween.h"
#include "platform/display/Catalog.h"
#include "platform/display/Stage.h"
#include "platform/net/Http.h"

namespace fw {

struct Platform {
    Host& host;
    Clock& clock;
    Random& random;
    SoundSystem& sound;
    Stage& stage;
    Tweener& tweens;
    Catalog& catalog;
    HttpClient& http;
    AdService& ads;
    /// Opens the named local record ("FrostwheelProgress").
    std::function<std::unique_ptr<KeyValueStore>(const std::string& recordName)> openStore;
    /// Opens the local record of raw bytes of that file name ("FrostwheelRide3.fwr"), kept beside
    /// the others.
    std::function<std::unique_ptr<BlobStore>(const std::string& recordName)> openBlob;
};

}  // namespace fw
