// Logging and the report of programming errors (a misspelt delayed-call name, a routine stopped
// twice from the wrong place). Programming errors abort in debug builds, so a test that hits one
// fails loudly; a release build logs them and carries on.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace numivo {

enum class LogLevel { Info, Warning, Error };

// One line on standard error, prefixed with "numivo: ".
void Log(LogLevel level, std::string_view message);
inline void LogInfo(std::string_view m) { Log(LogLevel::Info, m); }
inline void LogWarning(std::string_view m) { Log(LogLevel::Warning, m); }
inline void LogError(std::string_view m) { Log(LogLevel::Error, m); }

// Silences Info lines (the headless runner keeps its output for the script's own results).
void SetLogQuiet(bool quiet);

using ProgrammingErrorHandler = std::function<void(std::string_view)>;
// Reports a misuse of the engine by game code. See SetProgrammingErrorHandler.
void ReportProgrammingError(std::string_view message);
// Replaces the default reaction (abort in debug builds, log in release builds); returns the old
// handler. An empty handler restores the default.
ProgrammingErrorHandler SetProgrammingErrorHandler(ProgrammingErrorHandler handler);

}  // namespace numivo
