// The state report that the headless runner's `dump` prints: one JSON object whose fields the
// parts of the game add by name. Fields keep the order in which they were first added.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace numivo {

class DumpRegistry {
public:
    using Field = std::function<nlohmann::ordered_json()>;
    // Adds a field, or replaces the producer of a field of that name in its place.
    void Set(const std::string& name, Field field);
    void Clear() { fields_.clear(); }
    nlohmann::ordered_json Build() const;

private:
    std::vector<std::pair<std::string, Field>> fields_;
};

}  // namespace numivo
