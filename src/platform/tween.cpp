#include "platform/tween.h"

namespace numivo {
TweenManager::TweenManager(Engine& engine) : engine_(engine) {}
TweenManager::~TweenManager() = default;
void TweenManager::Update(float, float) {}
}  // namespace numivo
