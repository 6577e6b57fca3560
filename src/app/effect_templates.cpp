#include "app/effect_templates.h"
#include "app/scene_helpers.h"

#include <string>

#include "app/block_art.h"
#include "app/scene_values.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/particles.h"
#include "platform/physics2d.h"
#include "platform/sprite.h"
#include "platform/ui.h"
#include "feedback/break_hexagon.h"
#include "feedback/coin_effect.h"
#include "feedback/combo_effect.h"
#include "feedback/combo_txt_effect.h"
#include "feedback/glow_effect.h"
#include "feedback/hammer_animation.h"
#include "feedback/merge_effect.h"
#include "core/pool_manager.h"
#include "feedback/score_effect.h"

namespace numivo {

namespace {

using scene::Make;
using scene::MakeImage;
using scene::MakeText;

namespace sv = scene_values;

// The colour of the combo ring (the second ring takes its colour from each request).
constexpr Color kComboRingColor = Color::Hex(0xFFD54F);
// The dark outline of the light texts on the board.
constexpr Color kTextOutline = Color::Hex(0x10122e, 0.8f);



// New pooled instances are built under the pool manager's object, which the pool then keeps them
// under while they are free.
GameObject* PoolParent() {
    return PoolManager::Instance ? PoolManager::Instance->gameObject() : nullptr;
}

template <class T>
void SetFactory(T* templ, T* (*build)(Engine&, GameObject*)) {
    templ->factory = [build](Engine& e) -> Recycler* { return build(e, PoolParent()); };
}

// ---- merge streak -------------------------------------------------------------------------------

// A comet that points along its own up direction; the request turns it away from the absorbed
// neighbour and slides it out by 95 units.
MergeEffect* BuildMerge(Engine& engine, GameObject* parent) {
    GameObject* go = Make(engine, "MergeEffect", parent, {30, 120});
    auto* e = go->AddComponent<MergeEffect>();
    e->m_Img = go->AddComponent<Image>();
    e->m_Img->SetSprite("fx_streak");
    e->m_Img->raycastTarget = false;
    return e;
}

// ---- combo rings ----------------------------------------------------------------------------------

// The sparks and the widening ring of a burst, in units of the effect's scale (the requests scale
// the effect by a block's width, so 1 unit is one block across).
ParticleSystem* MakeSparks(Engine& engine, GameObject* parent) {
    GameObject* go = Make(engine, "Sparks", parent, {1, 1});
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->duration = 1;
    ps->loop = false;
    ps->playOnEnable = true;
    ps->startLifetime = {0.4f, 0.7f};
    ps->startSpeed = {2.0f, 3.6f};
    ps->startSize = {0.08f, 0.18f};
    ps->startRotation = {0, 90};
    ps->maxParticles = 40;
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {{0, 24, 1, 0.1f}};
    ps->shape.type = ParticleShapeType::Circle;
    ps->shape.radius = 0.32f;
    ps->shape.emitFromEdge = true;
    ps->overLifetime.colorEnd = Color::White().WithAlpha(0);
    ps->overLifetime.sizeEnd = 0.35f;
    ps->overLifetime.damping = 3.5f;
    ps->overLifetime.rotationSpeed = {-240, 240};
    ps->sprite = SpriteLibrary::Instance().Get("fx_spark");
    return ps;
}

ParticleSystem* MakeWave(Engine& engine, GameObject* parent) {
    GameObject* go = Make(engine, "Wave", parent, {1, 1});
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->duration = 1;
    ps->loop = false;
    ps->playOnEnable = true;
    ps->startLifetime = 0.5f;
    ps->startSpeed = 0;
    ps->startSize = 1.0f;
    ps->maxParticles = 2;
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {{0, 1, 1, 0.1f}};
    ps->shape.type = ParticleShapeType::Point;
    ps->overLifetime.colorStart = Color::White();
    ps->overLifetime.colorEnd = Color::White().WithAlpha(0);
    ps->overLifetime.sizeStart = 0.9f;
    ps->overLifetime.sizeEnd = 2.2f;
    ps->sprite = SpriteLibrary::Instance().Get("fx_ring");
    return ps;
}

// size: the burst's size relative to the effect, so that a ring under the board (drawn larger)
// and one on the game screen look the same on a block.
ComboEffect* BuildRing(Engine& engine, GameObject* parent, const char* name, float size, Color color) {
    GameObject* go = Make(engine, name, parent, {1, 1});
    auto* e = go->AddComponent<ComboEffect>();
    GameObject* body = Make(engine, "Burst", go, {1, 1});
    body->transform().SetLocalScale(size);
    e->wave = MakeWave(engine, body);
    e->ps = MakeSparks(engine, body);
    e->ps->startColor = color;
    e->wave->startColor = color;
    return e;
}

ComboEffect* BuildComboRing(Engine& engine, GameObject* parent) {
    return BuildRing(engine, parent, "ComboEffect", 1, kComboRingColor);
}

// The second ring lives on the game screen, which is not scaled like the board.
ComboEffect* BuildComboRing2(Engine& engine, GameObject* parent) {
    return BuildRing(engine, parent, "ComboEffect2", sv::boardScale, Color::White());
}

// ---- score text -----------------------------------------------------------------------------------

// The points are centred on the effect; the request places it above the block's own number and
// lifts it from there.
ScoreEffect* BuildScore(Engine& engine, GameObject* parent) {
    GameObject* go = Make(engine, "ScoreEffect", parent, {300, 60});
    auto* e = go->AddComponent<ScoreEffect>();
    GameObject* text = Make(engine, "Txt", go, {300, 60});
    e->m_Txt = text->AddComponent<TextLabel>();
    e->m_Txt->fontSize = 26;
    e->m_Txt->text = "+ 0";
    e->m_Txt->color = Color::Hex(0xFFF4B8);
    e->m_Txt->outlineColor = kTextOutline;
    e->m_Txt->outlineWidth = 3;
    return e;
}

// ---- combo caption --------------------------------------------------------------------------------

ComboTxtEffect* BuildComboTxt(Engine& engine, GameObject* parent) {
    GameObject* go = Make(engine, "ComboTxtEffect", parent, {460, 140});
    auto* e = go->AddComponent<ComboTxtEffect>();
    e->group = go->AddComponent<CanvasGroup>();
    e->group->blocksRaycasts = false;
    e->group->interactable = false;
    e->numSprite = {"fx_combo_x2", "fx_combo_x3", "fx_combo_x4"};
    e->content = Make(engine, "Content", go, {460, 140});

    // "COMBO x2": the word and its number side by side, centred together on the block.
    e->comboObj = Make(engine, "Combo", e->content, {460, 140});
    MakeImage(engine, "Word", e->comboObj, "fx_combo_word", {318, 104}, {-62, 0});
    e->comboNum = MakeImage(engine, "Num", e->comboObj, "fx_combo_x2", {112, 104}, {166, 0});
    e->comboNum->preserveAspect = true;

    Image* nice = MakeImage(engine, "Nice", e->content, "fx_nice", {300, 136});
    nice->preserveAspect = true;
    e->nice = nice->gameObject();
    Image* wonderful = MakeImage(engine, "Wonderful", e->content, "fx_wonderful", {520, 104});
    wonderful->preserveAspect = true;
    e->wonderful = wonderful->gameObject();
    e->nice->SetActive(false);
    e->wonderful->SetActive(false);
    return e;
}

// ---- flying coin ----------------------------------------------------------------------------------

CoinEffect* BuildCoin(Engine& engine, GameObject* parent) {
    GameObject* go = Make(engine, "CoinEffect", parent, {60, 60});
    auto* e = go->AddComponent<CoinEffect>();
    e->face = MakeImage(engine, "Face", go, "fx_coin", {60, 60});
    return e;
}

// ---- glow -----------------------------------------------------------------------------------------

// The request scales the glow by 100, so its picture is measured in hundreds of units.
GlowEffect* BuildGlow(Engine& engine, GameObject* parent) {
    GameObject* go = Make(engine, "GlowEffect", parent, {1, 1});
    auto* e = go->AddComponent<GlowEffect>();
    e->glow = MakeImage(engine, "Glow", go, "fx_glow", {2.7f, 2.7f});
    e->glow->color = Color::Hex(0xFFF2C2);
    return e;
}

// ---- broken block ---------------------------------------------------------------------------------

BreakHexagon* BuildBreak(Engine& engine, GameObject* parent) {
    GameObject* go = Make(engine, "BreakHexagon", parent, {134, 116});
    auto* e = go->AddComponent<BreakHexagon>();
    e->m_Img = go->AddComponent<Image>();
    e->m_Img->SetSprite(BlockSpriteName(0));
    e->m_Img->raycastTarget = false;
    GameObject* num = Make(engine, "Num", go, {124, 80}, {0, 2});
    e->m_Txt = num->AddComponent<TextLabel>();
    e->m_Txt->fontSize = BreakHexagon::FontSizeForDigits(1);
    e->m_Txt->text = "2";
    InkBlockNumber(e->m_Txt, 0);
    e->m_Txt->outlineWidth = 3;
    e->m_rb = go->AddComponent<Rigidbody2D>();
    // A quick, heavy fall, so the piece is off the bottom of the screen well within its two
    // seconds wherever on the board it broke; a light spin so the request's small twist shows.
    e->m_rb->gravityScale = 2.6f;
    e->m_rb->inertia = 0.03f;
    e->m_rb->angularDrag = 0.4f;
    return e;
}

// ---- colour hammer --------------------------------------------------------------------------------

KeyframeTrack Track(std::string path, AnimatedProperty property, std::initializer_list<Keyframe> keys) {
    KeyframeTrack t;
    t.path = std::move(path);
    t.property = property;
    t.keys = keys;
    return t;
}

// Raise, a fast swing down onto the block, a small bounce, and away (0.6 s). The arm turns about
// the wrist; at 0 degrees the head's face rests on the block's top half.
KeyframeClip HammerClip() {
    using K = KeyInterpolation;
    KeyframeClip clip;
    clip.name = HammerAnimation::kClip;
    clip.length = 0.6f;
    clip.tracks.push_back(Track("Arm", AnimatedProperty::Rotation,
                                {{0.00f, -30, K::Smooth},
                                 {0.26f, -88, K::Linear},
                                 {0.38f, 6, K::Smooth},
                                 {0.45f, -12, K::Smooth},
                                 {0.52f, 0, K::Smooth}}));
    clip.tracks.push_back(Track("Arm", AnimatedProperty::ScaleUniform,
                                {{0.00f, 0.55f, K::Smooth},
                                 {0.14f, 1.0f, K::Linear},
                                 {0.38f, 1.0f, K::Smooth},
                                 {0.42f, 0.94f, K::Smooth},
                                 {0.48f, 1.0f, K::Linear}}));
    for (const char* part : {"Arm/Handle", "Arm/Head"})
        clip.tracks.push_back(Track(
            part, AnimatedProperty::Alpha,
            {{0.00f, 0, K::Linear}, {0.08f, 1, K::Linear}, {0.50f, 1, K::Linear}, {0.60f, 0, K::Linear}}));
    clip.tracks.push_back(
        Track("Burst", AnimatedProperty::Alpha,
              {{0.00f, 0, K::Step}, {0.38f, 1, K::Linear}, {0.46f, 1, K::Linear}, {0.60f, 0, K::Linear}}));
    clip.tracks.push_back(Track("Burst", AnimatedProperty::ScaleUniform,
                                {{0.00f, 0.5f, K::Step},
                                 {0.38f, 0.55f, K::Smooth},
                                 {0.50f, 1.2f, K::Linear},
                                 {0.60f, 1.35f, K::Linear}}));
    clip.tracks.push_back(
        Track("Burst", AnimatedProperty::Rotation, {{0.38f, 0, K::Linear}, {0.60f, 25, K::Linear}}));
    clip.events.push_back({0.38f, "impact"});
    return clip;
}

}  // namespace

EffectTemplates BuildEffectTemplates(Engine& engine, GameObject* templatesParent) {
    EffectTemplates t;
    t.merge = BuildMerge(engine, templatesParent);
    SetFactory(t.merge, &BuildMerge);
    t.combo = BuildComboRing(engine, templatesParent);
    SetFactory(t.combo, &BuildComboRing);
    t.combo2 = BuildComboRing2(engine, templatesParent);
    SetFactory(t.combo2, &BuildComboRing2);
    t.score = BuildScore(engine, templatesParent);
    SetFactory(t.score, &BuildScore);
    t.comboTxt = BuildComboTxt(engine, templatesParent);
    SetFactory(t.comboTxt, &BuildComboTxt);
    t.coin = BuildCoin(engine, templatesParent);
    SetFactory(t.coin, &BuildCoin);
    t.glow = BuildGlow(engine, templatesParent);
    SetFactory(t.glow, &BuildGlow);
    t.breakHexagon = BuildBreak(engine, templatesParent);
    SetFactory(t.breakHexagon, &BuildBreak);
    return t;
}

HammerAnimation* BuildHammerAnimation(Engine& engine, GameObject* parent) {
    GameObject* go = Make(engine, "HammerAnimation", parent);
    auto* h = go->AddComponent<HammerAnimation>();
    GameObject* rig = Make(engine, "Hammer", go);
    rig->transform().SetLocalScale(1.15f);
    h->hammer = rig->AddComponent<KeyframeAnimator>();

    GameObject* arm = Make(engine, "Arm", rig, {}, {172, 100});
    Image* handle = MakeImage(engine, "Handle", arm, "fx_hammer_handle", {200, 34}, {20, 0});
    handle->gameObject()->transform().SetPivot({1, 0.5f});
    MakeImage(engine, "Head", arm, "fx_hammer_head", {112, 150}, {-172, 0});
    // The flash where the face meets the block, over the head.
    Image* burst = MakeImage(engine, "Burst", rig, "fx_hammer_burst", {260, 260}, {0, 24});
    burst->color.a = 0;

    h->hammer->AddClip(HammerClip());
    rig->SetActive(false);
    return h;
}

}  // namespace numivo
