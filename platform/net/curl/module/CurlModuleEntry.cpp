// Built into frostwheel-curl.so only: everything else in the module is hidden, so its copy of the
// picture decoding never stands in for the binary's, nor the binary's for its own.

#include "platform/net/curl/CurlHttpClient.h"
#include "platform/net/curl/module/CurlModule.h"

extern "C" fw::HttpClient* frostwheel_curl_client(const fw::NetSettings& settings) {
    return new fw::CurlHttpClient(settings);
}
