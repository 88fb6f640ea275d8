/*
 * Forwards the fw::web calls to C functions that the page's script side supplies, turning strings,
 * bools and sizes into plain C types on the way. Strings coming back go through taken, which
 * copies them and frees the page's buffer.
 */
#include "platform/web/WebPage.h"

#include <cstdlib>
#include <memory>

extern "C" {
int fw_js_screen_width();
int fw_js_screen_height();
char* fw_js_phone_kind();
int fw_js_touch_device();
char* fw_js_page_folder();
int fw_js_online();
void fw_js_open_tab(const char* url);
void fw_js_open_store(const char* url);
void fw_js_keep_awake(int on);
void fw_js_ended();
void fw_js_link_helpers();
void fw_js_show_text_field(const char* current, int maxChars);
void fw_js_hide_text_field();
}

namespace {

// The page's side must hand over a buffer that std::free accepts, or null, which gives "". The
// result is built before `owned` is destroyed, so the text is still there while it is copied, and
// it is freed even if the copy throws.
std::string taken(char* text) {
    std::unique_ptr<char, decltype(&std::free)> owned(text, &std::free);
    return text ? std::string(text) : std::string();
}

}  // namespace

namespace fw::web {

void linkRuntimeHelpers() { fw_js_link_helpers(); }
ScreenSize landscapeScreenPixels() { return {fw_js_screen_width(), fw_js_screen_height()}; }
std::string phoneKind() { return taken(fw_js_phone_kind()); }
bool touchDevice() { return fw_js_touch_device() != 0; }
std::string pageFolderAddress() { return taken(fw_js_page_folder()); }
bool browserOnline() { return fw_js_online() != 0; }
void openInNewTab(const std::string& url) { fw_js_open_tab(url.c_str()); }
void openStoreAddress(const std::string& url) { fw_js_open_store(url.c_str()); }
void keepScreenAwake(bool on) { fw_js_keep_awake(on ? 1 : 0); }
void pageEnded() { fw_js_ended(); }

void showTextField(const std::string& current, int maxChars) { fw_js_show_text_field(current.c_str(), maxChars); }

void hideTextField() { fw_js_hide_text_field(); }

}  // namespace fw::web

