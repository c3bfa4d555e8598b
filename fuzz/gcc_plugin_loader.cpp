// A GCC plugin that loads AFL++'s instrumentation plugin for a compiler of
// the same release whose build differs from the one the plugin was built
// against only in its configuration text (a distribution's point update):
// the plugin's own version check would refuse it, though the plugin
// interface is that of the release. The loader hands the plugin the
// configuration text it was built against, found in the plugin file
// itself; the release, date and phase stay the compiler's, so the plugin
// still refuses another release. fuzz/campaign.sh builds and uses it only when
// the compiler refuses the plugin.
//
// Built with: g++ -shared -fPIC -DREAL_PLUGIN='"/path/afl-gcc-pass.so"'
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#ifndef REAL_PLUGIN
#error "REAL_PLUGIN names the plugin to load"
#endif

extern "C" {

// The plugin interface's version record, as GCC passes it.
struct plugin_gcc_version {
    const char* basever;
    const char* datestamp;
    const char* devphase;
    const char* revision;
    const char* configuration_arguments;
};

// GCC loads only plugins that declare this.
int plugin_is_GPL_compatible;

int plugin_init(void* info, plugin_gcc_version* version);
}

namespace {

using PluginInit = int (*)(void*, plugin_gcc_version*);

// The configuration text the plugin was built against: in the plugin file,
// the text that begins as the compiler's own does.
std::string builtConfiguration(const char* compilerConfiguration) {
    std::ifstream in(REAL_PLUGIN, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string start(compilerConfiguration, std::min<size_t>(std::strlen(compilerConfiguration), 24));
    const size_t at = bytes.find(start);
    if (start.empty() || at == std::string::npos) {
        return compilerConfiguration;
    }
    return bytes.substr(at, bytes.find('\0', at) - at);
}

}  // namespace

int plugin_init(void* info, plugin_gcc_version* version) {
    static std::string configuration;
    configuration = builtConfiguration(version->configuration_arguments);
    void* plugin = dlopen(REAL_PLUGIN, RTLD_NOW | RTLD_GLOBAL);
    if (plugin == nullptr) {
        std::fprintf(stderr, "gcc_plugin_loader: %s\n", dlerror());
        return 1;
    }
    auto init = reinterpret_cast<PluginInit>(dlsym(plugin, "plugin_init"));
    if (init == nullptr) {
        std::fprintf(stderr, "gcc_plugin_loader: no plugin_init in %s\n", REAL_PLUGIN);
        return 1;
    }
    plugin_gcc_version built = *version;
    built.configuration_arguments = configuration.c_str();
    return init(info, &built);
}
