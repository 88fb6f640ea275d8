#pragma once
// The game's sounds, each made from scratch by code. Every generator returns mono samples in
// [-1, 1] at the rate it names.

#include "Dsp.h"

namespace synth {

constexpr int MUSIC_RATE = 22050;
constexpr int EFFECT_RATE = 44100;

Buffer makeMusic();       // MUSIC_RATE
Buffer makeIdle();        // EFFECT_RATE, seamless loop
Buffer makeThrottle();    // EFFECT_RATE, seamless loop
Buffer makeButton();      // EFFECT_RATE
Buffer makeJump();        // EFFECT_RATE
Buffer makeRiderCrash();  // EFFECT_RATE
Buffer makeWheelCrash();  // EFFECT_RATE

}  // namespace synth
