#include "feedback/combo_txt_effect.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace numivo {

namespace {
void Show(GameObject* go, bool on) {
    if (go) go->SetActive(on);
}
}  // namespace

void ComboTxtEffect::ComboSet(int i) {
    if (i < 2) {
        // Combos below 2 have no caption; show the smallest one rather than nothing.
        LogWarning("combo caption asked for combo " + std::to_string(i) + ": showing combo 2");
        i = 2;
    }
    if (i <= 3) {
        Show(nice, false);
        Show(wonderful, false);
        Show(comboObj, true);
        if (comboNum) comboNum->SetSprite(numSprite[static_cast<std::size_t>(i - 2)]);
    } else if (i == 4) {
        Show(comboObj, false);
        Show(wonderful, false);
        Show(nice, true);
    } else {
        Show(comboObj, false);
        Show(nice, false);
        Show(wonderful, true);
    }
}

void ComboTxtEffect::OnEnable() {
    age_ = 0;
    if (group) group->alpha = 1;
    if (content) content->transform().SetAnchoredPosition({0, 0});
}

void ComboTxtEffect::Update() {
    if (!group) return;
    // Fully there while it rises, gone by the time the request takes it back.
    age_ += engine().time().deltaTime;
    float t = Clamp01((age_ / kLifeSeconds - 0.7f) / 0.3f);
    group->alpha = 1 - t;
}

GameObject* ComboTxtEffect::Shown() {
    GameObject* shown = gameObject();
    for (GameObject* g : {comboObj, nice, wonderful})
        if (g && g->activeSelf()) shown = g;
    return shown;
}

}  // namespace numivo
