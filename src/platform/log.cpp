#include "platform/log.h"

#include <cstdio>
#include <cstdlib>

namespace numivo {
namespace {
bool g_quiet = false;
ProgrammingErrorHandler g_handler;
}  // namespace

void Log(LogLevel level, std::string_view message) {
    if (level == LogLevel::Info && g_quiet) return;
    const char* tag = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::fprintf(stderr, "numivo: %s%.*s\n", tag, static_cast<int>(message.size()), message.data());
}

void SetLogQuiet(bool quiet) { g_quiet = quiet; }

void ReportProgrammingError(std::string_view message) {
    if (g_handler) {
        g_handler(message);
        return;
    }
    Log(LogLevel::Error, std::string("programming error: ").append(message));
#ifndef NDEBUG
    std::abort();
#endif
}

ProgrammingErrorHandler SetProgrammingErrorHandler(ProgrammingErrorHandler handler) {
    ProgrammingErrorHandler old = std::move(g_handler);
    g_handler = std::move(handler);
    return old;
}

}  // namespace numivo
