#include "feedback/combo_txt_effect.h"

#include <algorithm>
#include <cmath>

#include "platform/camera.h"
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
    KeepOnScreen();
    if (!group) return;
    // Fully there while it rises, gone by the time the request takes it back.
    age_ += engine().time().deltaTime;
    float t = Clamp01((age_ / kLifeSeconds - 0.7f) / 0.3f);
    group->alpha = 1 - t;
}

void ComboTxtEffect::KeepOnScreen() {
    Camera* cam = engine().mainCamera();
    if (!content || !cam) return;
    GameObject* shown = nullptr;
    for (GameObject* g : {comboObj, nice, wonderful})
        if (g && g->activeSelf()) shown = g;
    if (!shown) return;
    Vec2 c[4];
    shown->transform().GetWorldCorners(c);
    float lo = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), hi = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    constexpr float kMargin = 0.08f;  // world units, about 15 layout units
    float left = cam->ScreenToWorldPoint({0, 0, 0}).x + kMargin;
    float right = cam->ScreenToWorldPoint({static_cast<float>(engine().screenWidth()), 0, 0}).x - kMargin;
    float shift = 0;
    if (hi - lo > right - left)
        shift = (left + right - lo - hi) * 0.5f;  // wider than the screen: centred on it
    else if (lo < left)
        shift = left - lo;
    else if (hi > right)
        shift = right - hi;
    float scale = transform().lossyScale().x;
    if (shift == 0 || !(std::fabs(scale) > 1e-6f)) return;
    RectTransform& t = content->transform();
    t.SetAnchoredPosition(t.anchoredPosition() + Vec2{shift / scale, 0});
}

}  // namespace numivo
