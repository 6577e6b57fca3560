// Logging and the report of programming errors (a misspelt delayed-call name, a routine stopped
// twice from the wrong place). Programming errors abort in debug builds, so a test that hits one
// fails loudly; a release build logs them and carries on.
#pragma once

#include <cstddef>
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

// Text from outside the program (a script's line, a file's name, a value read from a file) as a
// message may quote it: control characters, the characters that turn the direction of text and
// bytes that are not UTF-8 are written as escapes ("\t", "\x1b", "\u202e"), so the message stays
// one line and a terminal is never handed a command. Past maxBytes of the result the text is cut
// off and ends with "...".
std::string EscapeForMessage(std::string_view text, std::size_t maxBytes = 200);

// Silences Info lines (the headless runner keeps its output for the script's own results).
void SetLogQuiet(bool quiet);

using ProgrammingErrorHandler = std::function<void(std::string_view)>;
// Reports a misuse of the engine by game code. See SetProgrammingErrorHandler.
void ReportProgrammingError(std::string_view message);
// Replaces the default reaction (abort in debug builds, log in release builds); returns the old
// handler. An empty handler restores the default.
ProgrammingErrorHandler SetProgrammingErrorHandler(ProgrammingErrorHandler handler);

}  // namespace numivo
