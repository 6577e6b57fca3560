/*
 * Writes tagged messages to stderr, makes arbitrary bytes printable on one line, and gives
 * programming errors a single way out. The quiet flag and the error handler are shared by the
 * whole program. A reported error goes to the handler if one is set, and otherwise through Log.
 */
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
    // A string_view need not end in a zero byte, so its length is passed as the precision.
    std::fprintf(stderr, "numivo: %s%.*s\n", tag, static_cast<int>(message.size()), message.data());
}

void SetLogQuiet(bool quiet) { g_quiet = quiet; }

namespace {

// The length of the UTF-8 sequence at the start of text and its code point; 0 when it is not one.
std::size_t Utf8Sequence(std::string_view text, char32_t& point) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Reads the first byte unchecked, so text must not be empty; the loop in EscapeForMessage sees
    // to that.
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        point = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, point = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, point = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, point = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        point = (point << 6) | (byte(i) & 0x3F);
    }
    // min refuses code points written with more bytes than they need: E0 9F BF decodes to 0x7FF,
    // below the 0x800 that three bytes start at. Surrogates and values past 0x10FFFF are refused
    // as well.
    if (point < min || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
    return length;
}

// C1 controls, and the marks and overrides that reorder what follows them on a line.
bool EscapedPoint(char32_t p) {
    return (p >= 0x80 && p <= 0x9F) || p == 0x200E || p == 0x200F || (p >= 0x2028 && p <= 0x202E) ||
           (p >= 0x2066 && p <= 0x2069);
}

}  // namespace

std::string EscapeForMessage(std::string_view text, std::size_t maxBytes) {
    std::string out;
    char hex[12];
    while (!text.empty()) {
        // Checked between characters, so none is cut in half. The result can pass maxBytes by up
        // to five bytes, when a six-byte escape starts one short of it, plus the dots.
        if (out.size() >= maxBytes) {
            out += "...";
            break;
        }
        char32_t point = 0;
        std::size_t length = Utf8Sequence(text, point);
        // Only one byte is used up, so the loop moves on and decoding starts afresh at the next: a
        // lone 0xFF becomes \xff.
        if (length == 0) {
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(text[0]));
            out += hex;
            length = 1;
        } else if (point == '\t') {
            out += "\\t";
        } else if (point == '\n') {
            out += "\\n";
        } else if (point == '\r') {
            out += "\\r";
        } else if (point < 0x20 || point == 0x7F) {
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned>(point));
            out += hex;
        } else if (EscapedPoint(point)) {
            std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned>(point));
            out += hex;
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

void ReportProgrammingError(std::string_view message) {
    // A handler replaces both the log line and the abort, and control returns to the caller, as it
    // also does without one when NDEBUG is defined.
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
    // The old handler is handed back so that a caller can restore it later; setting an empty one
    // brings back the default.
    ProgrammingErrorHandler old = std::move(g_handler);
    g_handler = std::move(handler);
    return old;
}

}  // namespace numivo
