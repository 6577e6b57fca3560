// What is kept of a file that is not readable as our store (see prefs_sqlite_salvage.h).
#include "platform/prefs_sqlite_salvage.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <limits>
#include <set>
#include <system_error>

#include "platform/log.h"
#include "platform/prefs_sqlite_open.h"
#include "platform/prefs_sqlite_statement.h"

namespace numivo::prefs_detail {

namespace {

namespace fs = std::filesystem;

// Files SQLite keeps beside the database; they belong to it and move with it.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// Local time to the second, so two files set aside within the same second get the same stamp;
// SetAside tells them apart with a number.
std::string Stamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

// Rowids are 64-bit; the search for the far side of a damaged page steps over the whole range.
std::int64_t StepOn(std::int64_t from, std::uint64_t by) {
    // Taken in unsigned arithmetic because max - from overflows a signed 64-bit value when from is
    // negative: from the lowest rowid the room is 2^64 - 1.
    const std::uint64_t room = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) -
                               static_cast<std::uint64_t>(from);
    // Stops at the highest rowid instead of wrapping: with from 3 below it, a step of 8 lands on
    // the highest one.
    return by >= room ? std::numeric_limits<std::int64_t>::max()
                      : static_cast<std::int64_t>(static_cast<std::uint64_t>(from) + by);
}

}  // namespace

// An empty result with unreadable at 0 also comes back when the table is not ours or cannot even
// be queried, so it does not prove that the table held nothing.
Salvage SalvageRecords(sqlite3* db) {
    Salvage out;
    bool ours = false;
    if (PrefsTableIsOurs(db, &ours) != SQLITE_OK || !ours) return out;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT rowid, key, value FROM prefs NOT INDEXED WHERE rowid >= ?1 ORDER BY rowid",
                           -1, &raw, nullptr) != SQLITE_OK)
        return out;
    Statement scan(raw);
    std::set<std::string, std::less<>> carried;
    // Scans from the rowid on; SQLITE_DONE at the table's end, else the error it stopped at.
    auto scanFrom = [&](std::int64_t from, std::optional<std::int64_t>& last) {
        StatementUse use(scan.get());
        sqlite3_bind_int64(use.get(), 1, from);
        int rc;
        while ((rc = sqlite3_step(use.get())) == SQLITE_ROW) {
            // Noted before the row is judged, so a record skipped for its type still moves the
            // place where the search for the next good rowid begins.
            last = sqlite3_column_int64(use.get(), 0);
            if (sqlite3_column_type(use.get(), 1) != SQLITE_TEXT) continue;
            std::string key = ColumnText(use.get(), 1);
            std::optional<PrefValue> value = StorableValue(use.get(), 2);
            // The value is tested first: a key whose value cannot be stored stays out of carried
            // and is counted as unreadable later. Of two rows with the same key, the one with the
            // lower rowid is kept.
            if (value && carried.insert(key).second)
                out.records.push_back({std::move(key), std::move(*value)});
        }
        return rc;
    };
    // One step is enough to tell whether a scan can start here. SQLITE_DONE counts as getting on,
    // since past the last record there is nothing left to fail; the next scan then ends the outer
    // loop.
    auto getsOn = [&](std::int64_t from) {
        StatementUse use(scan.get());
        sqlite3_bind_int64(use.get(), 1, from);
        const int rc = sqlite3_step(use.get());
        return rc == SQLITE_ROW || rc == SQLITE_DONE;
    };
    constexpr int kDamagedSpells = 64;  // beyond this many bad pages, what is left is not worth the wait
    std::int64_t from = std::numeric_limits<std::int64_t>::min();
    for (int spell = 0; spell < kDamagedSpells; ++spell) {
        std::optional<std::int64_t> last;
        if (scanFrom(from, last) == SQLITE_DONE) break;
        // Without any row read, the start itself is the bad place. After rows up to 40, the search
        // begins at 41.
        std::int64_t bad = last ? StepOn(*last, 1) : from;  // a scan from here stops at once
        std::int64_t good = bad;
        bool found = false;
        // From 41 the tries are 42, 44, 48 and 56; each one that fails becomes the new bad. The
        // cap at 2^62 keeps the doubling from running over to a step of 0, which would never move
        // on.
        for (std::uint64_t step = 1;; step = std::min<std::uint64_t>(step * 2, std::uint64_t{1} << 62)) {
            good = StepOn(bad, step);
            if (getsOn(good)) {
                found = true;
                break;
            }
            // Even the highest rowid fails, so nothing further can be reached and the records
            // found so far are all there is.
            if (good == std::numeric_limits<std::int64_t>::max()) break;
            bad = good;
        }
        if (!found) break;
        // Here bad always fails and good always gets on; halving ends when they are neighbours.
        // With bad 48, good 56 and readable rows from 51 on, the tries are 52, 50 and 51, and good
        // ends at 51.
        while (static_cast<std::uint64_t>(good) - static_cast<std::uint64_t>(bad) > 1) {
            const std::int64_t mid =
                StepOn(bad, (static_cast<std::uint64_t>(good) - static_cast<std::uint64_t>(bad)) / 2);
            (getsOn(mid) ? good : bad) = mid;
        }
        from = good;
    }
    // The keys index tells how many were lost, when it reads to its end.
    raw = nullptr;
    // This is the index SQLite makes for the text primary key. It holds the keys itself, so this
    // query needs none of the table's damaged pages; if it cannot be prepared, unreadable stays 0.
    if (sqlite3_prepare_v2(db, "SELECT key FROM prefs INDEXED BY sqlite_autoindex_prefs_1", -1, &raw,
                           nullptr) == SQLITE_OK) {
        Statement keys(raw);
        std::size_t missing = 0;
        int rc;
        while ((rc = sqlite3_step(keys.get())) == SQLITE_ROW)
            if (!carried.count(ColumnText(keys.get(), 0))) ++missing;
        // A count cut short by an error would be too low, so it is dropped rather than told.
        if (rc == SQLITE_DONE) out.unreadable = missing;
    }
    return out;
}

// No value means one of two things: the file is still at its path, or it has moved but a companion
// could be neither moved nor removed.
std::optional<SetAsideNote> SetAside(const std::string& path, const std::string& reason) {
    const std::string base = path + ".unreadable-" + Stamp();
    std::string target = base;
    auto taken = [](const std::string& t) {
        // A name is free only when its companions' names are free too, since a rename may replace
        // a file that is already there.
        if (PathTaken(t)) return true;
        for (const char* suffix : kCompanionSuffixes)
            if (PathTaken(t + suffix)) return true;
        return false;
    };
    // The first name has no number, the next ends in -2 and the last one tried in -1000.
    for (int n = 2; taken(target); ++n) {
        if (n > 1000) {
            LogError("cannot set aside the unreadable preference file " + path + ": too many earlier copies");
            return std::nullopt;
        }
        target = base + "-" + std::to_string(n);
    }
    std::error_code ec;
    // The main file goes first: if it cannot be moved, its companions are still beside it and
    // nothing has changed.
    fs::rename(path, target, ec);
    if (ec) {
        LogError("the preference file " + path + " cannot be read (" + OneLine(reason) +
                 ") and cannot be moved to " + target + ": " + ec.message());
        return std::nullopt;
    }
    SetAsideNote note{target, {}};
    for (const char* suffix : kCompanionSuffixes) {
        const std::string companion = path + suffix;
        if (!PathTaken(companion)) continue;
        fs::rename(companion, target + suffix, ec);
        if (!ec) continue;
        // A stale journal beside the fresh store would be replayed into it: it must go.
        std::error_code removeEc;
        fs::remove(companion, removeEc);
        if (removeEc) {
            LogError("the preference file " + path + " was moved to " + target + ", but its " + suffix +
                     " file cannot be moved or removed: " + removeEc.message());
            return std::nullopt;
        }
        // A companion removed instead of moved does not make the whole fail; the loss is only
        // added to the line.
        note.lost += std::string(" (its ") + suffix + " file could not be kept)";
    }
    return note;
}

std::string SetAsideLine(const std::string& path, const std::string& reason, const SetAsideNote& note,
                         const std::optional<Salvage>& salvage) {
    // No salvage means the file was not ours; a salvage without records means it was damaged and
    // gave nothing back.
    if (!salvage)
        return "the preference file " + path + " is not readable as our store (" + OneLine(reason) +
               "); moved it to " + note.target + " and started a fresh store" + note.lost;
    std::string carried;
    const std::size_t n = salvage->records.size();
    if (n == 0) {
        carried = ": none of its records reads back";
    } else {
        carried =
            " with the " + std::to_string(n) + (n == 1 ? " record" : " records") + " that still read back";
    }
    // With 12 records carried and 3 lost, this part reads " with the 12 records that still read
    // back (3 could not be read)".
    if (salvage->unreadable > 0)
        carried += " (" + std::to_string(salvage->unreadable) + " could not be read)";
    return "the preference file " + path + " is damaged (" + OneLine(reason) + "); moved it to " +
           note.target + " and started a fresh store" + carried + note.lost;
}

}  // namespace numivo::prefs_detail
