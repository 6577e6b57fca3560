// Temporary: lets the rest of the engine build while the tween engine is written.
#include "platform/tween.h"

namespace numivo {
struct TweenManager::Node {};
TweenManager::TweenManager(Engine& engine) : engine_(engine), serial_(0) {}
TweenManager::~TweenManager() = default;
void TweenManager::Update(float, float) {}
}  // namespace numivo
