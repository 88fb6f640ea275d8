#include "platform/sdl/SdlHost.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "platform/sdl/DesktopLinks.h"
#include "platform/sdl/WindowRenderer.h"

namespace fw {

namespace {
constexpr double SWIPE_MIN_DISTANCE = 60;  // design units
constexpr double SWIPE_MAX_MS = 800;
constexpr double FALLBACK_REFRESH_HZ = 60;  // displays that do not tell (a virtual X server)
/// Sleeping is left to the next tick or frame when this little is left of the wait (ms).
constexpr double MIN_WAIT_MS = 0.5;
/// The part of a refresh that must pass between the starts of two frames when presenting waits
/// for the display: the wait itself then paces the frames, and a frame begun a little early
/// still meets the next refresh.
constexpr double VSYNC_SPACING = 0.75;
/// With the frame rate at 0 nothing ticks; the loop still wakes this often for `perFrame`.
constexpr double IDLE_WAKE_MS = 1000.0 / 30;
/// Ticks that pass after the last clip got its first place before frames are shown again: the
/// camera follows the chassis in the tick after the display sync placed it, and drawing between
/// ticks needs two poses of the view that both stand there.
constexpr int SETTLE_TICKS = 2;
/// A clip that never gets its place holds frames back no longer than this.
constexpr int MAX_AWAITED_TICKS = 15;

Key keyOf(SDL_Keycode k, char& letter) {
    letter = 0;
    switch (k) {
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_SPACE: return Key::Space;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return Key::Control;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return Key::Back;
        default:
            if (k >= SDLK_a && k <= SDLK_z) {
                letter = static_cast<char>('A' + (k - SDLK_a));
                return Key::Letter;
            }
            return Key::Other;
    }
}

bool takesButtonLook(Clip* c) {
    for (; c; c = c->parent())
        if (c->buttonMode() || c->clicked.connectedCount() > 0) return true;
    return false;
}

Clip* buttonOf(Clip* c) {
    for (; c; c = c->parent())
        if (c->buttonMode()) return c;
    return nullptr;
}
}  // namespace

SdlHost::SdlHost(ScreenSize size, std::filesystem::path assetsDir) {
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("cannot start the display: ") + SDL_GetError());
    IMG_Init(IMG_INIT_PNG);
    TTF_Init();
    m_window = SDL_CreateWindow("Frostwheel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
                                SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!m_window) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
    const WindowRenderer chosen = createWindowRenderer(m_window);
    m_renderer = chosen.renderer;
    m_vsync = chosen.vsyncPaces;
    if (!m_renderer) throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
    // The game lays itself out once, for the size it starts in; a window resized later (or full
    // screen) shows that same frame scaled uniformly into it, with bars where the shapes differ.
    // The frame is drawn at the size it is shown, so the art is rasterised at that scale and
    // still copied whole-pixel, and pointer positions are mapped back from it.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    m_gameSize = {w > 0 ? w : size.width, h > 0 ? h : size.height};
    m_frame = {0, 0, m_gameSize.width, m_gameSize.height};
    m_output = m_gameSize;
    m_draw = std::make_unique<SdlRenderer>(m_renderer, std::move(assetsDir));
    m_refreshMs = refreshMs();
    m_hand = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    m_arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    m_start = SDL_GetPerformanceCounter();
    m_pads = std::make_unique<SdlPads>();
}

SdlHost::~SdlHost() {
    m_pads.reset();
    m_draw.reset();
    if (m_hand) SDL_FreeCursor(m_hand);
    if (m_arrow) SDL_FreeCursor(m_arrow);
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_window) SDL_DestroyWindow(m_window);
}

ScreenSize SdlHost::fullScreenSize() const { return m_gameSize; }

void SdlHost::setKeyboardFocus() { SDL_RaiseWindow(m_window); }

void SdlHost::keepAwake(bool on) {
    if (on) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
}

bool SdlHost::openUrl(const char* url) {
    std::string_view asked(url ? url : "");
    std::string address = desktopAddressFor(asked);
    if (address.empty()) {
        std::fprintf(stderr, "frostwheel: refused to open %s: not a web or store address\n",
                     printableLink(asked).c_str());
        return false;
    }
    if (m_recordLinksOnly) {
        m_recordedLinks.emplace_back(asked);
        std::fprintf(stderr, "frostwheel: link (recorded, not opened): %s\n", printableLink(asked).c_str());
        return true;
    }
    // SDL execs xdg-open with the address as one argument; no shell sees it.
    return SDL_OpenURL(address.c_str()) == 0;
}

double SdlHost::refreshMs() const {
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(m_window);
    double hz = FALLBACK_REFRESH_HZ;
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        hz = mode.refresh_rate;
    return 1000.0 / hz;
}

double SdlHost::nowMs() const {
    return double(SDL_GetPerformanceCounter() - m_start) * 1000.0 / double(SDL_GetPerformanceFrequency());
}

void SdlHost::placeFrame() {
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(m_renderer, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return;
    const double scale = std::min(static_cast<double>(ow) / m_gameSize.width, static_cast<double>(oh) / m_gameSize.height);
    const int fw = std::max(1, static_cast<int>(std::lround(m_gameSize.width * scale)));
    const int fh = std::max(1, static_cast<int>(std::lround(m_gameSize.height * scale)));
    m_frame = {(ow - fw) / 2, (oh - fh) / 2, fw, fh};
    m_output = {ow, oh};
}

// Pointer events arrive in window coordinates, which a high-density display scales to pixels.
Point SdlHost::stagePoint(int x, int y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(m_window, &ww, &wh);
    const double kx = ww > 0 ? static_cast<double>(m_output.width) / ww : 1.0;
    const double ky = wh > 0 ? static_cast<double>(m_output.height) / wh : 1.0;
    return SdlRenderer::toStage(m_frame.w, m_frame.h, x * kx - m_frame.x, y * ky - m_frame.y);
}

std::int64_t SdlHost::touchId(SDL_FingerID finger) {
    auto it = m_fingers.find(finger);
    if (it != m_fingers.end()) return it->second;
    return m_fingers[finger] = m_nextTouchId++;
}

void SdlHost::handle(const SDL_Event& e, Stage& stage) {
    if (m_typing && handleTyping(e, stage)) return;
    switch (e.type) {
        case SDL_QUIT: m_quit = true; break;
        case SDL_KEYDOWN: {
            if (fullScreenKey(e.key)) break;
            char letter;
            Key k = keyOf(e.key.keysym.sym, letter);
            KeyEvent ev = stage.dispatchKeyDown(k, letter);
            // The back key's own action, when the game leaves it: leave the application.
            if (k == Key::Back && !ev.defaultPrevented && !e.key.repeat) m_quit = true;
            break;
        }
        case SDL_KEYUP: {
            char letter;
            Key k = keyOf(e.key.keysym.sym, letter);
            stage.dispatchKeyUp(k, letter);
            break;
        }
        case SDL_MOUSEBUTTONDOWN: {
            if (e.button.button != SDL_BUTTON_LEFT) break;
            if (m_overlay.pressDown) {
                if (m_overlay.pressDown(e.button.x, e.button.y)) {
                    m_overlayHasPress = true;
                    m_redrawNow = true;  // the press may have closed what the overlay showed
                    break;
                }
            }
            Point p = stagePoint(e.button.x, e.button.y);
            m_mouseDown = true;
            m_pressPoint = p;
            m_pressTime = nowMs();
            Clip* target = stage.clickTargetAt(p);
            m_pressTarget = target ? target->weak_from_this() : std::weak_ptr<Clip>();
            stage.setPressedClip(buttonOf(target));
            // The mouse is also one finger, so the touch controls work with it.
            if (e.button.which != SDL_TOUCH_MOUSEID) stage.dispatchTouchBegin({1, p});
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            if (e.button.button == SDL_BUTTON_LEFT && m_overlayHasPress) {
                m_overlayHasPress = false;
                break;
            }
            if (e.button.button != SDL_BUTTON_LEFT || !m_mouseDown) break;
            m_mouseDown = false;
            Point p = stagePoint(e.button.x, e.button.y);
            stage.setPressedClip(nullptr);
            if (e.button.which != SDL_TOUCH_MOUSEID) stage.dispatchTouchEnd({1, p});
            Clip* target = stage.clickTargetAt(p);
            if (target && target == m_pressTarget.lock().get()) stage.dispatchClick(p);
            double dx = p.x - m_pressPoint.x, dy = p.y - m_pressPoint.y;
            if (nowMs() - m_pressTime < SWIPE_MAX_MS && std::fabs(dx) > SWIPE_MIN_DISTANCE && std::fabs(dx) > 2 * std::fabs(dy))
                stage.dispatchSwipe({dx > 0 ? 1 : -1, 0});
            m_pressTarget.reset();
            break;
        }
        case SDL_MOUSEMOTION: {
            Clip* over = stage.clickTargetAt(stagePoint(e.motion.x, e.motion.y));
            SDL_SetCursor(takesButtonLook(over) ? m_hand : m_arrow);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP: {
            // Fingers come as fractions of the window.
            Point p = SdlRenderer::toStage(m_frame.w, m_frame.h, e.tfinger.x * m_output.width - m_frame.x,
                                           e.tfinger.y * m_output.height - m_frame.y);
            std::int64_t id = touchId(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                stage.dispatchTouchBegin({id, p});
            } else {
                stage.dispatchTouchEnd({id, p});
                m_fingers.erase(e.tfinger.fingerId);
            }
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN: deliverFocus(false, stage); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN: deliverFocus(true, stage); break;
                default: break;
            }
            switch (e.window.event) {
                // What the window shows is drawn again when the system lost it or shows it anew.
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SIZE_CHANGED: m_redrawNow = true; break;
                case SDL_WINDOWEVENT_DISPLAY_CHANGED: m_refreshMs = refreshMs(); break;
                default: break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND: deliverFocus(false, stage); break;
        case SDL_APP_DIDENTERFOREGROUND: deliverFocus(true, stage); break;
        default:
            if (m_pads) m_pads->handle(e, stage);
            break;
    }
}

void SdlHost::drawNow(Stage& stage, double blend) {
    placeFrame();
    // The renderer clears the whole window (the bars) and draws the frame inside its rectangle.
    SDL_RenderSetViewport(m_renderer, &m_frame);
    const int w = m_frame.w, h = m_frame.h;
    m_draw->draw(stage, w, h, blend);
    const SdlRenderer::DrawReport& drawn = m_draw->lastDraw();
    if (drawn.awaitedPlace) startHold();
    // A frame of nothing (the root between the splash and the title) or of a race not yet placed
    // would flash between two real pictures: the window keeps the last one instead. The drawing
    // still warms the caches for the frame that will be shown.
    if (!drawn.drewSomething || m_hold.awaiting || m_hold.settleTicks > 0) {
        m_hold.heldFrame = m_hold.heldFrame || drawn.drewSomething;
        return;
    }
    m_hold.heldFrame = false;
    if (m_overlay.draw) {
        m_overlay.draw(m_renderer, w, h);
        if (m_overlay.look) m_overlayDrawn = m_overlay.look();
    }
    SDL_RenderPresent(m_renderer);
    ++m_presented;
}

void SdlHost::startHold() {
    if (m_hold.awaiting || m_hold.gaveUp) return;
    m_hold.awaiting = true;
    m_hold.awaitedTicks = 0;
}

void SdlHost::notePlacementAfterTick(Stage& stage) {
    PlacementHold& h = m_hold;
    bool ended = false;
    if (h.awaiting) {
        const bool still = SdlRenderer::awaitsPlacement(stage.root());
        if (still && ++h.awaitedTicks < MAX_AWAITED_TICKS) return;
        h.awaiting = false;
        h.gaveUp = still;
        h.settleTicks = still ? 0 : SETTLE_TICKS;
        ended = still;
    } else if (h.gaveUp) {
        h.gaveUp = SdlRenderer::awaitsPlacement(stage.root());
    } else if (h.settleTicks > 0) {
        ended = --h.settleTicks == 0;
    }
    if (ended && h.heldFrame) m_redrawNow = true;
}

bool SdlHost::overlayChanged(bool tickedSinceDraw) const {
    if (!m_overlay.draw) return false;
    if (!m_overlay.look) return tickedSinceDraw;
    return m_overlay.look() != m_overlayDrawn;
}

void SdlHost::run(Stage& stage, Tweener& tweens, const std::function<void()>& perFrame) {
    while (!m_quit) {
        const double waitMs = runFrame(stage, tweens, perFrame);
        if (m_quit || waitMs < MIN_WAIT_MS) continue;
        // The event that ends the wait stays queued for the next frame's own handling.
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(waitMs)));
    }
}

double SdlHost::runFrame(Stage& stage, Tweener& tweens, const std::function<void()>& perFrame) {
    FrameLoop& f = m_loop;
    SDL_Event e;
    const std::uint64_t changesBefore = stage.changeCount();
    while (SDL_PollEvent(&e)) handle(e, stage);
    deliverTyped(stage);
    settleFocus(stage);
    // A click may have built a race whose first tick follows at once, before any frame is drawn.
    if (stage.changeCount() != changesBefore && !m_hold.awaiting && SdlRenderer::awaitsPlacement(stage.root()))
        startHold();
    double now = nowMs();
    if (!f.started) {
        f = FrameLoop{};
        f.started = true;
        f.last = f.lastTick = f.nextDrawMs = now;
    }
    double blend = 1.0;
    double nextTickMs = now + IDLE_WAKE_MS;
    if (m_fps > 0) {
        const double step = 1000.0 / m_fps;
        f.pending += now - f.last;
        // A long stall (a debugger, a slow first frame, a hidden page) does not replay a burst
        // of ticks.
        if (f.pending > 5 * step) f.pending = step;
        while (f.pending >= step && !m_quit) {
            f.pending -= step;
            tweens.advance(now - f.lastTick);
            f.lastTick = now;
            stage.tick();
            notePlacementAfterTick(stage);
            f.tickedSinceDraw = true;
        }
        blend = std::clamp(f.pending / step, 0.0, 1.0);
        nextTickMs = now + (step - f.pending);
    } else {
        f.lastTick = now;
        f.pending = 0;
    }
    f.last = now;
    if (perFrame) perFrame();
    if (m_quit) return 0;

    // A still screen is not drawn again: only a change, motion between ticks, a redraw
    // request or the overlay's own change make a frame worth drawing.
    const bool wanted = m_redrawNow || f.gate.needsDrawing(stage, blend) || overlayChanged(f.tickedSinceDraw);
    if (wanted && now >= f.nextDrawMs) {
        m_redrawNow = false;
        const bool firstSinceTick = f.tickedSinceDraw;
        f.tickedSinceDraw = false;
        drawNow(stage, blend);
        f.gate.drew(stage, blend);
        f.nextDrawMs = now + m_refreshMs * (m_vsync ? VSYNC_SPACING : 1.0);
        // Time left before the next tick or frame prepares art the view is about to reach;
        // between ticks the view moves by no more than a tick's motion, so in motion once a
        // tick is enough.
        if (firstSinceTick || !stage.inMotion()) {
            const double until = std::min(nextTickMs, f.nextDrawMs) - nowMs();
            m_draw->prefetch(stage, m_frame.w, m_frame.h, std::min(8.0, until - 2));
        }
    }

    // Until an event comes or the next tick is due; also until the next frame may be drawn when
    // one is waiting for it or clips move between ticks.
    double wakeMs = nextTickMs;
    if (wanted || (stage.inMotion() && m_fps > 0)) wakeMs = std::min(wakeMs, std::max(f.nextDrawMs, now + 1));
    return wakeMs - nowMs();
}

}  // namespace fw
