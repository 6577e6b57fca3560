#include "ui/coin_counter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "feedback/sound_manager.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace numivo {

namespace {

// The counters alive and enabled, in no particular order (a handful: one per screen with coins).
std::vector<CoinCounter*>& Live() {
    static std::vector<CoinCounter*> live = [] {
        std::vector<CoinCounter*> v;
        v.reserve(16);
        return v;
    }();
    return live;
}

constexpr int kMaxDepth = 32;

// The object's ancestors from the root down to itself; returns how many.
int Chain(const GameObject* go, std::array<const GameObject*, kMaxDepth>& out) {
    int n = 0;
    for (const GameObject* g = go; g && n < kMaxDepth; g = g->parent())
        out[static_cast<std::size_t>(n++)] = g;
    std::reverse(out.begin(), out.begin() + n);
    return n;
}

// Where a coin sets off: around the place it was won, so the handful does not start as one.
Vec2 Scatter(int index) {
    const float angle = 6.2831853f * static_cast<float>(index) / CoinCounter::kFlyingCoins + 0.4f;
    const float radius = 36.0f + 18.0f * static_cast<float>(index % 3);
    return {std::cos(angle) * radius, std::sin(angle) * radius};
}

}  // namespace

bool CoinCounter::DrawnAfter(const GameObject* a, const GameObject* b) {
    std::array<const GameObject*, kMaxDepth> ca{}, cb{};
    const int na = Chain(a, ca), nb = Chain(b, cb);
    int i = 0;
    while (i < na && i < nb && ca[static_cast<std::size_t>(i)] == cb[static_cast<std::size_t>(i)]) ++i;
    if (i == nb) return i < na;  // b holds a: a is drawn over it
    if (i == na) return false;
    return ca[static_cast<std::size_t>(i)]->GetSiblingIndex() >
           cb[static_cast<std::size_t>(i)]->GetSiblingIndex();
}

void CoinCounter::RefreshAll() {
    std::vector<CoinCounter*>& live = Live();
    CoinCounter* top = nullptr;
    for (CoinCounter* c : live)
        if (!top || DrawnAfter(c->gameObject(), top->gameObject())) top = c;
    for (CoinCounter* c : live) c->SetShown(c == top);
}

void CoinCounter::SetShown(bool on) {
    if (shown_ == on) return;
    shown_ = on;
    if (group) {
        group->alpha = on ? 1.0f : 0.0f;
        group->interactable = on;
        group->blocksRaycasts = on;
    }
}

void CoinCounter::Awake() {
    Live();  // made before the first frame, so enabling a counter later allocates nothing
    shown_ = true;
    SetShown(false);
    for (Image* coin : coins)
        if (coin) coin->gameObject()->SetActive(false);
}

void CoinCounter::OnEnable() {
    std::vector<CoinCounter*>& live = Live();
    if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
    RefreshAll();
}

void CoinCounter::OnDisable() {
    std::vector<CoinCounter*>& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    SetShown(false);
    // A screen that closes mid-flight shows the final count when it opens again.
    if (flying_ > 0) {
        Tweens::Kill(gameObject()->id());
        for (Image* coin : coins)
            if (coin) {
                Tweens::Kill(coin->gameObject()->id());
                coin->gameObject()->SetActive(false);
            }
        flying_ = 0;
        if (count) Tweens::Kill(count->id(), true);
    }
    gameObject()->transform().SetLocalScale(1);
    RefreshAll();
}

void CoinCounter::OnDestroy() {
    std::vector<CoinCounter*>& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    Tweens::Kill(gameObject()->id());
    if (count) Tweens::Kill(count->id());
}

// Screens open and close between the counters' own changes (a screen raised over another moves
// in the drawing order without any counter being enabled): the one on show follows every frame.
void CoinCounter::Update() {
    RefreshAll();
}

void CoinCounter::Show(int value) {
    if (!count) return;
    Tweens::Kill(count->id());
    count->text = std::to_string(value);
}

void CoinCounter::Pulse() {
    GameObject* go = gameObject();
    Tweens::Kill(go->id());
    go->transform().SetLocalScale(1);
    Tweens::DoScale(go, kPulseScale, kPulseSeconds * 0.5f)
        .SetEase(Ease::OutQuad)
        .SetLoops(2, LoopType::Yoyo)
        .SetUnscaled();
}

void CoinCounter::Pay(Vec3 fromWorld, int before, int after) {
    Show(before);
    GameObject* screen = gameObject()->parent();
    if (!screen || !icon) {
        Show(after);
        return;
    }
    const Affine2 toScreen = screen->transform().WorldToLocal();
    const Vec2 from = toScreen.Apply({fromWorld.x, fromWorld.y});
    const Vec3 target = icon->transform().position();
    const Vec2 to = toScreen.Apply({target.x, target.y});
    // The curves bow out to the side the coins come from, away from the straight line.
    const Vec2 way = to - from;
    const Vec2 side = Vec2{-way.y, way.x} * 0.35f;
    landed_ = 0;
    for (int i = 0; i < kFlyingCoins; ++i) {
        const float bow = (i % 2 == 0 ? 1.0f : -0.6f) * (0.6f + 0.1f * static_cast<float>(i % 4));
        const Vec2 start = from + Scatter(i);
        const Vec2 bend = start + way * 0.35f + side * bow;
        Fly(i, {start.x, start.y, 0}, {bend.x, bend.y, 0}, kCoinGap * static_cast<float>(i));
    }
    if (!count) return;
    TextLabel* label = count;
    auto shown = std::make_shared<int>(before);
    Tweens::To<int>([shown] { return *shown; },
                    [shown, label](int v) {
                        *shown = v;
                        label->text = std::to_string(v);
                    },
                    after, kPaySeconds - kFlightSeconds, label->id())
        .SetDelay(kFlightSeconds)
        .SetEase(Ease::Linear)
        .SetUnscaled();
}

void CoinCounter::Fly(int index, Vec3 from, Vec3 bend, float delay) {
    Image* coin = coins[static_cast<std::size_t>(index)];
    if (!coin) return;
    GameObject* go = coin->gameObject();
    Tweens::Kill(go->id());
    go->SetAsLastSibling();  // over the screen's card
    go->SetActive(true);
    RectTransform& t = go->transform();
    t.SetAnchoredPosition({from.x, from.y});
    t.SetLocalScale(1);
    ++flying_;
    progress_[static_cast<std::size_t>(index)] = 0;
    float* progress = &progress_[static_cast<std::size_t>(index)];
    const Vec2 a{from.x, from.y}, b{bend.x, bend.y};
    RectTransform* iconTran = &icon->transform();
    GameObject* screen = gameObject()->parent();
    // The end is read as the coin flies, so a counter that bounces or moves is still met.
    Tweens::To<float>([progress] { return *progress; },
                      [progress, &t, a, b, iconTran, screen](float p) {
                          *progress = p;
                          const Vec3 w = iconTran->position();
                          const Vec2 c = screen->transform().WorldToLocal().Apply({w.x, w.y});
                          const float q = 1 - p;
                          t.SetAnchoredPosition(a * (q * q) + b * (2 * q * p) + c * (p * p));
                          t.SetLocalScale(1.0f - 0.35f * p);
                      },
                      1.0f, kFlightSeconds, go->id())
        .SetDelay(delay)
        .SetEase(Ease::InQuad)
        .SetUnscaled()
        .OnComplete([this, index] { Land(index); });
}

void CoinCounter::Land(int index) {
    if (Image* coin = coins[static_cast<std::size_t>(index)]) coin->gameObject()->SetActive(false);
    if (flying_ > 0) --flying_;
    if (landed_++ == 0 && SoundManager::Instance) SoundManager::Instance->SfxPlay("Get Gold");
    Pulse();
}

}  // namespace numivo
