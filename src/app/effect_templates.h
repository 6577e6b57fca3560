// The pool templates of the game's short-lived effects and the colour hammer's rig, built the way
// a scene editor would lay them out: the merge streak, the two combo rings, the score text, the
// combo caption, the flying coin, the glow and the broken block. Each template waits, switched
// off, under the given parent and knows how to build more of its kind for its pool. The pictures
// are the fx_* drawings in assets/.
#pragma once

namespace numivo {

class Engine;
class GameObject;
class MergeEffect;
class ComboEffect;
class ScoreEffect;
class ComboTxtEffect;
class CoinEffect;
class GlowEffect;
class BreakHexagon;
class HammerAnimation;

struct EffectTemplates {
    MergeEffect* merge = nullptr;
    ComboEffect* combo = nullptr;   // the combo ring, in its own colour
    ComboEffect* combo2 = nullptr;  // the second combo ring, coloured by each request
    ScoreEffect* score = nullptr;
    ComboTxtEffect* comboTxt = nullptr;
    CoinEffect* coin = nullptr;
    GlowEffect* glow = nullptr;
    BreakHexagon* breakHexagon = nullptr;
};

// Builds every template once under templatesParent (which should be switched off) and sets each
// one's factory, whose new instances start under the pool manager's object.
EffectTemplates BuildEffectTemplates(Engine& engine, GameObject* templatesParent);

// The colour hammer: its component and its rig (hidden until a strike) under parent.
HammerAnimation* BuildHammerAnimation(Engine& engine, GameObject* parent);

}  // namespace numivo
