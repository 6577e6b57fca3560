// Shared by the fuzz targets: a check that stops the run loudly (libFuzzer keeps the input that
// broke it), and a long-lived engine whose preference store is replaced for every input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/prefs.h"

#define FUZZ_CHECK(cond)                                                                  \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)

namespace numivo::fuzz {

// One engine for the whole run: making one per input would measure the engine, not the loader.
inline Engine& SharedEngine() {
    static Engine* engine = new Engine();
    return *engine;
}

// A fresh, empty store on the shared engine.
inline PreferenceStore& FreshStore() {
    Engine& e = SharedEngine();
    e.SetPreferenceStore(std::make_unique<MemoryPreferenceStore>());
    return e.prefs();
}

}  // namespace numivo::fuzz
