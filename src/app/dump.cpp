/*
 * Keeps one producer per name and runs them only in Build, so a report shows the state at that
 * moment.
 */
#include "app/dump.h"

namespace numivo {

void DumpRegistry::Set(const std::string& name, Field field) {
    for (auto& [n, f] : fields_)
        if (n == name) {
            f = std::move(field);
            return;
        }
    fields_.emplace_back(name, std::move(field));
}

nlohmann::ordered_json DumpRegistry::Build() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    // An empty producer gives null.
    for (const auto& [name, field] : fields_) out[name] = field ? field() : nullptr;
    return out;
}

}  // namespace numivo
