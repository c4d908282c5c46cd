// A loadable library that exports something, but not clap_entry.

#ifdef _WIN32
#define EXPORTED __declspec(dllexport)
#else
#define EXPORTED __attribute__((visibility("default")))
#endif

extern "C" EXPORTED int notAPlugin() {
    return 0;
}
