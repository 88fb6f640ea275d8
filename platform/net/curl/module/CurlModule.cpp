/*
 * Finds the HTTP client's shared module and turns its entry point into a function that makes
 * clients. The running binary's path gives the candidate files, which are tried in order until one
 * both loads and has the entry symbol. The reasons the others failed are gathered into one
 * message.
 */
#include "platform/net/curl/module/CurlModule.h"

#include <dlfcn.h>

#include <system_error>

#include "platform/AssetFolder.h"
#include "platform/InstallLayout.h"

namespace fw {

namespace fs = std::filesystem;

std::vector<fs::path> curlModuleFiles(const fs::path& binary) {
    const fs::path dir = binary.parent_path().lexically_normal();
    std::vector<fs::path> files{dir / CURL_MODULE_FILE};
    if (fs::path prefix = installPrefixOf(dir, FROSTWHEEL_INSTALL_BINDIR); !prefix.empty())
        files.push_back(prefix / FROSTWHEEL_INSTALL_LIBEXECDIR / CURL_MODULE_FILE);
    return files;
}

HttpClientMaker loadCurlModule(std::string& error) {
    std::error_code ec;
    // The link names the running binary itself, whatever the working directory or the command that
    // started it.
    const fs::path binary = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        error = std::string("cannot find ") + CURL_MODULE_FILE + ", the HTTP client a feed needs: /proc/self/exe: " +
                ec.message();
        return {};
    }
    std::string said;
    for (const fs::path& file : curlModuleFiles(binary)) {
        // Every symbol bound now: a library the module lacks is found here, before the game starts,
        // not at its first request.
        void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        std::string why;
        if (module) {
            ::dlerror();
            // The dlerror call above cleared any older message, so text read after a null result
            // belongs to this lookup.
            if (void* entry = ::dlsym(module, CURL_MODULE_ENTRY)) {
                auto make = reinterpret_cast<decltype(&frostwheel_curl_client)>(entry);
                return [make](const NetSettings& settings) { return std::unique_ptr<HttpClient>(make(settings)); };
            }
            // Kept before the close, which may free the text.
            const char* text = ::dlerror();
            why = text ? text : "";
            ::dlclose(module);  // nothing of it was used
        } else {
            const char* text = ::dlerror();
            why = text ? text : "";
        }
        if (!said.empty()) said += "; ";
        said += why.empty() ? file.string() + ": cannot be loaded" : why;
    }
    // Reached only when every candidate failed; on success error is left as it was, so test the
    // maker, not the text.
    error = std::string("cannot load ") + CURL_MODULE_FILE + ", the HTTP client a feed needs: " + said;
    return {};
}

}  // namespace fw
