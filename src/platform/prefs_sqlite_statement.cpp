// SQLite helpers of the preference store (see prefs_sqlite_statement.h).
#include "platform/prefs_sqlite_statement.h"

#include <limits>

namespace numivo::prefs_detail {

// Makes text fit for one log line: "a\n\nb" becomes "a; b", because a line break at the start or
// after a space adds nothing.
std::string OneLine(std::string_view text) {
    constexpr std::size_t kMax = 160;
    std::string out;
    for (char c : text.substr(0, kMax)) {
        if (c == '\n') {
            if (!out.empty() && out.back() != ' ') out += "; ";
        } else {
            // The cast keeps bytes from 0x80 up, as in UTF-8 letters, from counting as negative
            // and turning into question marks.
            out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
        }
    }
    if (text.size() > kMax) out += "...";
    return out;
}

// SQLite keeps the pointer, so the text must outlive the steps that use it. A null pointer would
// bind NULL instead of an empty text, hence the "".
int BindText(sqlite3_stmt* s, int index, std::string_view text) {
    return sqlite3_bind_text64(s, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC,
                               SQLITE_UTF8);
}

// NULL and an empty text both come back empty; a caller that must tell them apart checks the
// column type first.
std::string ColumnText(sqlite3_stmt* s, int column) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    if (!p) return {};
    // The byte count is asked for after the text, as it then belongs to the UTF-8 form, and it
    // keeps zero bytes inside a text.
    return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, column)));
}

int QueryFirst(sqlite3* db, const char* sql, std::int64_t* intOut, std::string* textOut) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Statement s(raw);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(s.get());
    if (rc == SQLITE_ROW) {
        if (intOut) *intOut = sqlite3_column_int64(s.get(), 0);
        if (textOut) *textOut = ColumnText(s.get(), 0);
        return SQLITE_OK;
    }
    // No row at all is a success that gives 0 and an empty text.
    if (rc == SQLITE_DONE) {
        if (intOut) *intOut = 0;
        if (textOut) textOut->clear();
        return SQLITE_OK;
    }
    return rc;
}

bool Exec(sqlite3* db, const char* sql, std::string* error) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        *error = message ? message : sqlite3_errstr(rc);
        // The message belongs to SQLite's allocator, so it is copied into *error before it is
        // freed here.
        sqlite3_free(message);
        return false;
    }
    return true;
}

std::optional<PrefValue> StorableValue(sqlite3_stmt* s, int column) {
    switch (sqlite3_column_type(s, column)) {
        case SQLITE_TEXT:
            return PrefValue(ColumnText(s, column));
        case SQLITE_INTEGER: {
            std::int64_t v = sqlite3_column_int64(s, column);
            if (v >= std::numeric_limits<std::int32_t>::min() &&
                v <= std::numeric_limits<std::int32_t>::max())
                return PrefValue(static_cast<std::int32_t>(v));
            // An integer such as 2147483648 is refused, not cut down to 32 bits, which would make
            // it another number.
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace numivo::prefs_detail
