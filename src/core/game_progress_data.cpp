/*
 * Turns a saved game into JSON and back, and judges whether a record can go back on the board.
 * FromJson() reads plain members through ReadMember() with a reader for the member's type and
 * gives up at the first malformed one. Problem() then checks the values, and Resumable() tells
 * whether there is a game to continue. Writing has two routes, a JSON tree in ToJson() and direct
 * text in WriteJson(), which must name the same members in the same order. Both pass the board
 * position through ShortestDouble() so that their number texts agree.
 */
#include "core/game_progress_data.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "platform/number_text.h"

namespace numivo {

namespace {

using json = nlohmann::ordered_json;

// A member of a stored record: absent is fine (the caller keeps its default); present with the
// wrong form makes the whole record unreadable.
template <class T, class Read>
bool ReadMember(const json& j, const char* name, T& into, Read read) {
    auto it = j.find(name);
    if (it == j.end()) return true;
    std::optional<T> v = read(*it);
    if (!v) return false;
    // Assigned only after a successful read, so a malformed member leaves the target untouched.
    into = *v;
    return true;
}

std::optional<int> ReadInt(const json& j) {
    return JsonToInt32(j);
}

std::optional<bool> ReadBool(const json& j) {
    // Numbers such as 0 or 1 are refused rather than converted; without this test get<bool>()
    // would throw on them.
    if (!j.is_boolean()) return std::nullopt;
    return j.get<bool>();
}

// Any JSON number that fits a float.
std::optional<float> ReadFloat(const json& j) {
    if (!j.is_number()) return std::nullopt;
    double d = j.get<double>();
    // The range test must come before the cast, because converting a double beyond the float range
    // is undefined. For example, 1e39 is refused, since a float ends near 3.4e38.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(d);
}

// Enum members are stored as integers; whether the value is one the game knows is Problem()'s
// question, so a record from a later version reads and is then refused as a whole.
template <class E>
std::optional<E> ReadEnum(const json& j) {
    std::optional<int> v = JsonToInt32(j);
    if (!v) return std::nullopt;
    return static_cast<E>(*v);
}

std::optional<ZqDataEncrypt> ReadGuarded(const json& j) {
    return ZqDataEncrypt::FromJson(j, 0);
}

// The float as the double with the same shortest decimal text, so 12.3f is written as 12.3 and
// not as the double nearest to the float (12.300000190734863). The board never hangs at an
// infinite or undefined place; such a value is written as its rest position.
double ShortestDouble(float f) {
    if (!std::isfinite(f)) return 0.0;
    std::array<char, 64> buf{};
    auto [end, ec] = FloatToChars(buf.data(), buf.data() + buf.size(), f);
    // The fallback widens the float directly: the same value, only with a longer decimal text.
    if (ec != std::errc()) return static_cast<double>(f);
    double d = 0;
    auto [ptr, ec2] = FloatFromChars(buf.data(), end, d);
    if (ec2 != std::errc() || ptr != end) return static_cast<double>(f);
    return d == 0 ? 0.0 : d;  // no "-0.0" in the stored text
}

std::optional<Vec2> ReadVec2(const json& j) {
    if (!j.is_object()) return std::nullopt;
    Vec2 v;
    if (!ReadMember(j, "x", v.x, ReadFloat) || !ReadMember(j, "y", v.y, ReadFloat)) return std::nullopt;
    return v;
}

// A range test, so it relies on NONE being the lowest state, GAMEOVER the highest and no gaps
// between them. A state added after GAMEOVER is refused until this bound moves.
bool KnownState(GameState s) {
    int v = static_cast<int>(s);
    return v >= static_cast<int>(GameState::NONE) && v <= static_cast<int>(GameState::GAMEOVER);
}

// The same kind of range test, with MERGE as the highest block state.
bool KnownState(HexagonState s) {
    int v = static_cast<int>(s);
    return v >= static_cast<int>(HexagonState::NONE) && v <= static_cast<int>(HexagonState::MERGE);
}

// A block shows 2^(num + 1): 0 shows 2, and 29 shows 1073741824. An exponent of 30 would need
// 2147483648, one more than a signed 32-bit integer holds.
bool ShowableNum(int num) {
    return num >= 0 && num <= GameProgressData::kHighestNum;
}

}  // namespace

// ---- one block --------------------------------------------------------------------------------

json HexagonData::ToJson() const {
    // An ordered_json object keeps its insertion order, so the order of these assignments is the
    // order in the text, and the block loop in WriteJson() has to follow it.
    json j = json::object();
    j["index"] = index;
    j["num"] = num;
    j["first"] = first;
    j["hasCoin"] = hasCoin;
    j["state"] = static_cast<int>(state);
    return j;
}

// A block without an index reads as cell 0. Two such blocks therefore both read, and Problem()
// then reports them as sharing that cell.
std::optional<HexagonData> HexagonData::FromJson(const json& j) {
    if (!j.is_object()) return std::nullopt;
    HexagonData d;
    if (!ReadMember(j, "index", d.index, ReadInt) || !ReadMember(j, "num", d.num, ReadInt) ||
        !ReadMember(j, "first", d.first, ReadBool) || !ReadMember(j, "hasCoin", d.hasCoin, ReadBool) ||
        !ReadMember(j, "state", d.state, ReadEnum<HexagonState>))
        return std::nullopt;
    return d;
}

// ---- the game ---------------------------------------------------------------------------------

void GameProgressData::Clear() {
    // The list keeps its room for the next game's saves.
    std::vector<HexagonData> blocks = std::move(list_Hexagon);
    // The list is moved out before the reset because assigning a fresh record would replace its
    // buffer; clear() drops the blocks but keeps the capacity.
    blocks.clear();
    *this = GameProgressData{};
    list_Hexagon = std::move(blocks);
}

json GameProgressData::ToJson() const {
    json j = json::object();
    j["state"] = static_cast<int>(state);
    j["previousState"] = static_cast<int>(previousState);
    j["score"] = score.ToJson();
    j["reviveCount"] = reviveCount;
    j["bestScoreInit"] = bestScoreInit;
    j["bestScoreShow"] = bestScoreShow;
    j["nextBlock"] = nextBlock;
    j["collectNum"] = collectNum;
    json blocks = json::array();
    for (const HexagonData& h : list_Hexagon) blocks.push_back(h.ToJson());
    j["list_Hexagon"] = std::move(blocks);
    // The library turns a braced list of pairs that each start with a string into an object, not
    // an array.
    j["mapPos"] = json{{"x", ShortestDouble(mapPos.x)}, {"y", ShortestDouble(mapPos.y)}};
    j["lastRow"] = lastRow;
    j["currentNum"] = currentNum;
    j["nextNum"] = nextNum;
    j["numRange"] = numRange;
    return j;
}

namespace {

// The pieces of compact JSON text, as the JSON library's dump() writes them.
void AppendKey(std::string& out, std::string_view name) {
    // The name is copied without escaping, so it must hold no quotes, backslashes or control
    // characters.
    out += '"';
    out += name;
    out += "\":";
}
void AppendInt(std::string& out, long long v) {
    // The longest value, -9223372036854775808, takes 20 characters, so 24 are enough.
    std::array<char, 24> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    out.append(buf.data(), ec == std::errc() ? end : buf.data());
}
void AppendBool(std::string& out, bool b) {
    out += b ? "true" : "false";
}
void AppendDouble(std::string& out, double d) {
    // JSON has no text for infinity or NaN, and dump() writes null for them.
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    // The library's own shortest form (with ".0" on a whole number), so the text stays its dump().
    std::array<char, 64> buf{};
    // This helper expects a finite value, which the test above ensures, and it adds no terminating
    // zero, so the returned end sets the length.
    char* end = nlohmann::detail::to_chars(buf.data(), buf.data() + buf.size(), d);
    out.append(buf.data(), end);
}
// Writes a comma after the value, so the last member of an object has to go through AppendKey()
// and a value function instead.
void AppendMember(std::string& out, std::string_view name, long long v) {
    AppendKey(out, name);
    AppendInt(out, v);
    out += ',';
}
// With this overload beside the long long one, a plain int argument would be ambiguous, which is
// why callers cast their integers.
void AppendMember(std::string& out, std::string_view name, bool v) {
    AppendKey(out, name);
    AppendBool(out, v);
    out += ',';
}

}  // namespace

void GameProgressData::WriteJson(std::string& out) const {
    out.clear();
    out += '{';
    AppendMember(out, "state", static_cast<long long>(state));
    AppendMember(out, "previousState", static_cast<long long>(previousState));
    AppendKey(out, "score");
    // The guarded score is spelled out by hand here, so these names and their order must stay
    // equal to what score.ToJson() produces.
    out += "{\"m_iEncrypt\":";
    AppendInt(out, score.m_iEncrypt);
    out += ",\"m_iOri\":";
    AppendInt(out, score.m_iOri);
    out += "},";
    AppendMember(out, "reviveCount", static_cast<long long>(reviveCount));
    AppendMember(out, "bestScoreInit", static_cast<long long>(bestScoreInit));
    AppendMember(out, "bestScoreShow", bestScoreShow);
    AppendMember(out, "nextBlock", nextBlock);
    AppendMember(out, "collectNum", static_cast<long long>(collectNum));
    AppendKey(out, "list_Hexagon");
    out += '[';
    for (std::size_t i = 0; i < list_Hexagon.size(); ++i) {
        const HexagonData& h = list_Hexagon[i];
        // The comma goes before each block except the first, so an empty board gives [].
        if (i > 0) out += ',';
        out += '{';
        AppendMember(out, "index", static_cast<long long>(h.index));
        AppendMember(out, "num", static_cast<long long>(h.num));
        AppendMember(out, "first", h.first);
        AppendMember(out, "hasCoin", h.hasCoin);
        AppendKey(out, "state");
        AppendInt(out, static_cast<long long>(h.state));
        out += '}';
    }
    out += "],";
    AppendKey(out, "mapPos");
    out += "{\"x\":";
    AppendDouble(out, ShortestDouble(mapPos.x));
    out += ",\"y\":";
    AppendDouble(out, ShortestDouble(mapPos.y));
    out += "},";
    AppendMember(out, "lastRow", static_cast<long long>(lastRow));
    AppendMember(out, "currentNum", static_cast<long long>(currentNum));
    AppendMember(out, "nextNum", static_cast<long long>(nextNum));
    AppendKey(out, "numRange");
    AppendInt(out, numRange);
    out += '}';
}

std::optional<GameProgressData> GameProgressData::FromJson(const json& j) {
    if (!j.is_object()) return std::nullopt;
    // Members are read into a local record, so a failure halfway hands nothing partly filled to
    // the caller.
    GameProgressData d;
    if (!ReadMember(j, "state", d.state, ReadEnum<GameState>) ||
        !ReadMember(j, "previousState", d.previousState, ReadEnum<GameState>) ||
        !ReadMember(j, "score", d.score, ReadGuarded) ||
        !ReadMember(j, "reviveCount", d.reviveCount, ReadInt) ||
        !ReadMember(j, "bestScoreInit", d.bestScoreInit, ReadInt) ||
        !ReadMember(j, "bestScoreShow", d.bestScoreShow, ReadBool) ||
        !ReadMember(j, "nextBlock", d.nextBlock, ReadBool) ||
        !ReadMember(j, "collectNum", d.collectNum, ReadInt) || !ReadMember(j, "mapPos", d.mapPos, ReadVec2) ||
        !ReadMember(j, "lastRow", d.lastRow, ReadInt) ||
        !ReadMember(j, "currentNum", d.currentNum, ReadInt) ||
        !ReadMember(j, "nextNum", d.nextNum, ReadInt) || !ReadMember(j, "numRange", d.numRange, ReadInt))
        return std::nullopt;
    // A missing list means an empty board, but a single malformed block refuses the whole record.
    if (auto it = j.find("list_Hexagon"); it != j.end()) {
        if (!it->is_array()) return std::nullopt;
        for (const json& item : *it) {
            std::optional<HexagonData> h = HexagonData::FromJson(item);
            if (!h) return std::nullopt;
            d.list_Hexagon.push_back(*h);
        }
    }
    return d;
}

// Reports only the first problem found. A default record passes every check, so an empty string
// does not mean there is a game to resume.
std::string GameProgressData::Problem() const {
    if (!KnownState(state))
        return "its game state " + std::to_string(static_cast<int>(state)) + " is unknown";
    if (!KnownState(previousState))
        return "its previous game state " + std::to_string(static_cast<int>(previousState)) + " is unknown";
    std::array<bool, kLastBlockIndex + 1> taken{};
    for (const HexagonData& h : list_Hexagon) {
        std::string block = "a block in cell " + std::to_string(h.index);
        // This has to come before the lookup in taken, which has one entry per block cell: an
        // index of 35 or -1 would reach outside the array.
        if (h.index < 0 || h.index > kLastBlockIndex)
            return block + " lies outside the cells 0 to " + std::to_string(kLastBlockIndex);
        if (taken[static_cast<std::size_t>(h.index)])
            return "two blocks share cell " + std::to_string(h.index);
        taken[static_cast<std::size_t>(h.index)] = true;
        if (!ShowableNum(h.num))
            return block + " has the number " + std::to_string(h.num) + ", outside 0 to 29";
        if (!KnownState(h.state))
            return block + " has the unknown state " + std::to_string(static_cast<int>(h.state));
    }
    if (lastRow < 0 || lastRow > 6) return "its last row " + std::to_string(lastRow) + " is outside 0 to 6";
    if (numRange < 5 || numRange > 7)
        return "its number range " + std::to_string(numRange) + " is outside 5 to 7";
    if (!ShowableNum(currentNum))
        return "its current number " + std::to_string(currentNum) + " is outside 0 to 29";
    // -1 is the default for the next number and is accepted here, while the current number has to
    // be one a block can show.
    if (nextNum != -1 && !ShowableNum(nextNum))
        return "its next number " + std::to_string(nextNum) + " is neither -1 nor within 0 to 29";
    if (!ShowableNum(collectNum))
        return "its largest number " + std::to_string(collectNum) + " is outside 0 to 29";
    if (reviveCount < 0 || reviveCount > 4)
        return "its revive count " + std::to_string(reviveCount) + " is outside 0 to 4";
    return {};
}

// Looks at the state alone and leaves the values to Problem(). The record {} reads with the state
// NONE and has no problem, yet is not resumable; a game saved in PAUSE or ITEM is.
bool GameProgressData::Resumable() const {
    return state != GameState::NONE && state != GameState::REVIVE && state != GameState::GAMEOVER;
}

}  // namespace numivo
