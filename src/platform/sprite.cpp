/*
 * Keeps sprites in a map by name, each holding its SVG text, a natural size, a border and a
 * revision. Folder loading and sprites made in code both go through Add, which works out the size
 * from the SVG text when the caller gives none. Lookups hand out plain pointers to sprites the
 * library owns, so these stay usable until Clear, and a replaced sprite keeps its address.
 */
#include "platform/sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/log.h"

namespace numivo {

SpriteLibrary& SpriteLibrary::Instance() {
    static SpriteLibrary library;
    return library;
}

namespace {

// A plain number attribute of the <svg> element (a unit such as px is allowed; a percentage, which
// says nothing of the picture's own size, is not).
float AttributeNumber(std::string_view svg, std::string_view attr, bool& found) {
    found = false;
    std::size_t tag = svg.find("<svg");
    if (tag == std::string_view::npos) return 0;
    std::size_t end = svg.find('>', tag);
    std::string_view head =
        svg.substr(tag, end == std::string_view::npos ? std::string_view::npos : end - tag);
    for (char quote : {'"', '\''}) {
        // The leading space keeps "width" from matching inside a longer name such as stroke-width.
        std::string key = " " + std::string(attr) + "=" + quote;
        std::size_t at = head.find(key);
        if (at == std::string_view::npos) continue;
        at += key.size();
        // Without a closing quote the count is still huge, and substr cuts it at the end of the
        // tag.
        std::string value(head.substr(at, head.find(quote, at) - at));
        if (value.find('%') != std::string::npos) return 0;
        char* rest = nullptr;
        float number = std::strtof(value.c_str(), &rest);
        // strtof stops at the unit, so "120px" gives 120; text with no leading number leaves rest
        // at the start and counts as not found.
        found = rest != value.c_str() && std::isfinite(number);
        return found ? number : 0;
    }
    return 0;
}

}  // namespace

Vec2 SpriteLibrary::ParseSvgSize(std::string_view svg) {
    bool fw = false, fh = false;
    float w = AttributeNumber(svg, "width", fw);
    float h = AttributeNumber(svg, "height", fh);
    // Both must be usable; otherwise the viewBox decides, so width="100%" with viewBox="0 0 64 32"
    // gives 64 x 32.
    if (fw && fh && w > 0 && h > 0) return {w, h};
    std::size_t tag = svg.find("<svg");
    if (tag == std::string_view::npos) return {};
    std::size_t vb = svg.find("viewBox=", tag);
    std::size_t close = svg.find('>', tag);
    // "viewBox=" is 8 characters, so the quote sits at vb + 8 and the numbers begin at vb + 9. A
    // match past the tag's end belongs to another element.
    if (vb == std::string_view::npos || vb > close || vb + 9 >= svg.size()) return {};
    char quote = svg[vb + 8];
    std::size_t valueEnd = svg.find(quote, vb + 9);
    if ((quote != '"' && quote != '\'') || valueEnd == std::string_view::npos) return {};
    // Numbers apart by white space or commas.
    std::string numbers(svg.substr(vb + 9, valueEnd - vb - 9));
    std::replace(numbers.begin(), numbers.end(), ',', ' ');
    std::istringstream in(numbers);
    float x, y, vw, vh;
    if (in >> x >> y >> vw >> vh && vw > 0 && vh > 0 && std::isfinite(vw) && std::isfinite(vh))
        return {vw, vh};
    return {};
}

int SpriteLibrary::LoadFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    int loaded = 0;
    std::error_code ec;
    // With ec, a folder that can't be opened gives an empty loop instead of an exception, and is
    // reported below.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".svg") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string svg = text.str();
        if (svg.find("<svg") == std::string::npos) {
            LogWarning("skipping " + entry.path().string() + ": not an SVG picture");
            continue;
        }
        Add(entry.path().stem().string(), std::move(svg));
        ++loaded;
    }
    if (ec) LogWarning("cannot read the picture folder " + folder + ": " + ec.message());
    return loaded;
}

const Sprite* SpriteLibrary::Add(std::string name, std::string svg, Vec2 size, Vec4 border) {
    // Revisions count across the whole library, so a sprite made after another was dropped never
    // repeats its address and revision: the renderer's cache keys on the pair.
    static unsigned nextRevision = 0;
    auto& slot = sprites_[name];
    unsigned revision = ++nextRevision;
    if (!slot) slot = std::make_unique<Sprite>();
    slot->name = std::move(name);
    // Must come before svg is moved from, as the size is parsed out of it.
    slot->size = size.x > 0 && size.y > 0 ? size : ParseSvgSize(svg);
    slot->svg = std::move(svg);
    slot->border = border;
    slot->revision = revision;
    return slot.get();
}

const Sprite* SpriteLibrary::Get(std::string_view name) const {
    auto it = sprites_.find(std::string(name));
    if (it != sprites_.end()) return it->second.get();
    // Remembered names keep a lookup repeated each frame from flooding the log.
    if (std::find(reportedMissing_.begin(), reportedMissing_.end(), name) == reportedMissing_.end()) {
        reportedMissing_.emplace_back(name);
        LogWarning("no picture named \"" + std::string(name) + "\"");
    }
    return nullptr;
}

bool SpriteLibrary::Has(std::string_view name) const {
    return sprites_.count(std::string(name)) != 0;
}

// Destroys the sprites, so pointers from Add and Get dangle afterwards. Missing names are reported
// afresh, while the revision count in Add carries on.
void SpriteLibrary::Clear() {
    sprites_.clear();
    reportedMissing_.clear();
}

}  // namespace numivo
