#include "ui/ui_manager.h"

#include <algorithm>

namespace numivo {

UIManager* UIManager::Instance = nullptr;

void UIManager::Awake() { Instance = this; }
void UIManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void UIManager::Push(const std::string& target) {
    if (std::find(uiList.begin(), uiList.end(), target) == uiList.end()) uiList.push_back(target);
}

void UIManager::Pop(const std::string& target) {
    auto it = std::find(uiList.begin(), uiList.end(), target);
    if (it != uiList.end()) uiList.erase(it);
}

std::string UIManager::Peek() const { return uiList.empty() ? std::string() : uiList.back(); }

void UIExtension::ActivateUI(GameObject* target) {
    if (!target) return;
    target->SetActive(true);
    target->SetAsLastSibling();
    if (UIManager::Instance) UIManager::Instance->Push(target->name());
}

void UIExtension::DeactivateUI(GameObject* target) {
    if (!target) return;
    target->SetActive(false);
    if (UIManager::Instance) UIManager::Instance->Pop(target->name());
}

}  // namespace numivo
