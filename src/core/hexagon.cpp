/*
 * Carries a block from its flight to the end of its merge chain. Move flies one leg of the path;
 * Arrive starts the next leg or lands the block, and the cell's SetHexagon then calls Merge. Merge
 * passes the turn to the block above or calls Change, whose closing animation calls Merge again,
 * until no match is left and CheckMove runs. The six direction flags link CheckM2, which writes
 * them, to Change, which uses and clears them. A block raised by FindTop enters the same chain
 * through its new cell.
 */
#include "core/hexagon.h"

#include <algorithm>
#include <array>

#include "core/game_events.h"
#include "core/game_manager.h"
#include "core/map.h"
#include "core/map_point.h"
#include "core/sequence_manager.h"
#include "data/game_data_manager.h"
#include "platform/engine.h"
#include "platform/physics2d.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace numivo {

namespace {

constexpr float kFlightSpeed = 20;  // world units per second
constexpr float kRiseSpeed = 8;

// The board's sounds and pulses go up through the game controller's events.
void PlaySfx(GameManager* game, const char* name, int number = 0) {
    if (game) game->events.soundEffect.Emit(name, number);
}

// The number a block of `num` shows: 2 for 0, doubling with every step (held at the largest int).
int ShownNumber(int num) {
    // The hold starts at 30 because 2^31 does not fit a signed int: 3 shows 16, 29 shows
    // 1073741824, and 30 or more shows 2147483647.
    return num >= 30 ? 0x7fffffff : (1 << (num + 1));
}
void Pulse(GameManager* game) {
    if (game) game->events.hapticPulse.Emit();
}

// The number fits its hexagon whatever its length.
float FontSizeForDigits(std::size_t digits) {
    static constexpr float sizes[] = {52, 52, 52, 46, 38, 31, 27, 23};
    // Indexed by digit count, with the last entry serving seven digits and more: "2048" gets 38,
    // and the ten digits of the largest int get 23.
    return sizes[std::min<std::size_t>(digits, 7)];
}

// The six flags of a neighbour check, by direction.
bool& Flag(Hexagon& h, MergeCheck d) {
    switch (d) {
        case MergeCheck::TOPLEFT: return h.topLeft;
        case MergeCheck::TOP: return h.top;
        case MergeCheck::TOPRIGHT: return h.topRight;
        case MergeCheck::BOTTOMLEFT: return h.bottomLeft;
        case MergeCheck::BOTTOM: return h.bottom;
        case MergeCheck::BOTTOMRIGHT: return h.bottomRight;
    }
    return h.top;
}

}  // namespace

void Hexagon::SetImage(int n) {
    changeNum = num = n;
    showNum = ShownNumber(n);
    if (m_TxtTmp) {
        m_TxtTmp->text = std::to_string(showNum);
        m_TxtTmp->fontSize = FontSizeForDigits(m_TxtTmp->text.size());
    }
    if (m_Img && game) m_Img->SetSprite(game->BlockSpriteFor(n));
    if (game) ApplyInk(m_TxtTmp, game->BlockInkFor(n));
}

void Hexagon::DeactivateRb() {
    if (!m_rb) return;
    m_rb->velocity = {};
    m_rb->angularVelocity = 0;
    m_rb->isKinematic = true;
}

void Hexagon::Move() {
    if (listCount < 0 || listCount >= static_cast<int>(movePos.size())) return;
    Tweens::DoMove(gameObject(), movePos[static_cast<std::size_t>(listCount)], kFlightSpeed)
        .SetSpeedBased()
        .SetEase(Ease::Linear)
        .OnComplete([this] { Arrive(); });
}

void Hexagon::Arrive() {
    GameManager* gm = game;
    // Counts the legs flown: with two points in the path, the first arrival makes it 1 and flies
    // on, the second makes it 2 and lands.
    ++listCount;
    if (listCount < static_cast<int>(movePos.size())) {
        Move();
        return;
    }
    if (gm && gm->tutorialPlay && gm->tutorialState == 0 && !gm->TutorialLanding(this)) return;
    if (gm) gm->MapUp(gm->firstUp);
    first = true;
    DeactivateRb();
    if (m_col) m_col->isTrigger = true;
    PlaySfx(gm, "Block");
    // The merge chain starts inside this call, so the block must already be still and its landing
    // sound sent: the first Change may run before the call returns.
    if (m_mapPoint) m_mapPoint->SetHexagon();
    Pulse(gm);
}

// All six flags are rewritten on each call, so none survives from an earlier check; without a game
// or a map they end false and the count is 0.
int Hexagon::CheckM2() {
    GameManager* gm = game;
    std::array<bool, 6> found{};
    const int count = gm && gm->m_Map ? gm->m_Map->MatchingNeighbours(x, y, num, found) : 0;
    for (MergeCheck d : Map::kCheckOrder) Flag(*this, d) = found[static_cast<std::size_t>(d)];
    return count;
}

void Hexagon::Merge() {
    GameManager* gm = game;
    Hexagon* b = this;
    while (true) {
        b->m_State = HexagonState::MERGE;
        b->changeNum = b->num;
        int c = b->CheckM2();
        if (c == 0) {
            if (b->m_TxtTmp) b->m_TxtTmp->gameObject()->SetActive(true);
            b->m_State = HexagonState::NONE;
            if (gm) gm->CheckMove();
            return;
        }
        std::array<bool, 6> found{};
        for (MergeCheck d : Map::kCheckOrder) found[static_cast<std::size_t>(d)] = Flag(*b, d);
        // The lower block goes back to NONE before the upper one checks, since only resting
        // neighbours match. The upper block then finds at least the lower one beneath it, which is
        // not a single match above, so the turn passes up at most once.
        if (MergeCheck up; Map::SingleMatchAbove(found, c, up)) {
            // A single match above: the upper block absorbs this one, so the result hangs higher.
            b->m_State = HexagonState::NONE;
            MapPoint* p = gm->GetTargetMapPoint(b->x, b->y, up);
            b = p->m_Hexagon;
            continue;
        }
        b->Change();
        return;
    }
}

// Each absorbed neighbour adds one to the exponent, which doubles the number: a block of 3 (shown
// 16) with two matches becomes 5 (shown 64). CheckM2 must have just run, as the flags alone say
// which neighbours are taken.
void Hexagon::Change() {
    GameManager* gm = game;
    GameDataManager* data = GameDataManager::Instance;
    Vec3 coinPos = coinImg ? coinImg->transform().position() : transform().position();
    for (MergeCheck d : Map::kAbsorbOrder) {
        if (!Flag(*this, d)) continue;
        ++changeNum;
        MapPoint* p = gm->GetTargetMapPoint(x, y, d);
        if (!p || !p->m_Hexagon) continue;
        if (p->m_Hexagon->hasCoin) {
            if (data) data->AddItem(0, 0, 10);
            gm->CreateCoinEffect(coinPos);
        }
        p->RecycleHexagon();
    }
    if (hasCoin) {
        if (data) data->AddItem(0, 0, 10);
        gm->CreateCoinEffect(coinPos);
        hasCoin = false;
        if (coinImg) coinImg->gameObject()->SetActive(false);
    }
    gm->ShakeMap();
    ++gm->combo;
    if (gm->combo == 1) {
        gm->CreateComboEffect2(gameObject());
    } else {
        gm->comboTran = gameObject();
        gm->CreateComboEffect(gameObject());
    }
    PlaySfx(gm, "Merge", ShownNumber(changeNum));  // the number it becomes, shown just after
    Pulse(gm);
    gm->MapUp(gm->mergeUp);
    // From here num is the grown number, so the score, the collection and the merge effects below
    // use the result and not the number that was matched.
    SetImage(changeNum);
    gm->CreateScoreEffet(gameObject(), showNum);
    gm->AddScore(showNum);
    gm->NumRangeChange(showNum);
    // Exponents 9 to 18, shown as 1024 to 524288, map to collection slots 0 to 9; the test keeps
    // the index in that range.
    if (num >= 9 && num <= 18 && data) {
        data->recordData.collection[static_cast<std::size_t>(num - 9)] += 1;
        data->SaveRecordData();
    }
    if (gm->collectNum < num) {
        gm->collectNum = num;
        gm->ShowColletion();
    }
    for (MergeCheck d : Map::kAbsorbOrder) {
        if (!Flag(*this, d)) continue;
        gm->CreateMergeEffect(gameObject(), d, num);
        Flag(*this, d) = false;
    }
    if (m_TxtTmp) m_TxtTmp->gameObject()->SetActive(false);

    // The block swells and settles back, then looks for its next match.
    Sequence seq = SequenceManager::s_SequenceManager ? SequenceManager::s_SequenceManager->CreateSequence()
                                                      : Tweens::CreateSequence();
    GameObject* sized = m_rectTran ? m_rectTran : gameObject();
    seq.Append(Tweens::DoSizeDelta(sized, gm->hexagonSize * 1.1f, 0.2f));
    seq.Append(Tweens::DoSizeDelta(sized, gm->hexagonSize, 0.2f));
    // The id is the one RecycleHexagon kills tweens by, which ties the pending Merge to the
    // block's stay in its cell.
    seq.SetTarget(gameObject()->id());
    seq.OnComplete([this, seq] {
        if (SequenceManager::s_SequenceManager) SequenceManager::s_SequenceManager->DeleteSequence(seq);
        Merge();
    });
}

void Hexagon::FindTop() {
    GameManager* gm = game;
    MapPoint* c = m_mapPoint;
    if (!gm || !c || !gm->m_Map) return;
    MapPoint* t = gm->m_Map->RiseTarget(c, gm->radius);
    if (!t) return;
    gm->stateFlag = true;
    // Both cells change hands before the tween starts, so a block that looks for its place next
    // finds the old cell free and the new one taken. The new cell gets only its layer now; its use
    // flag comes with SetHexagon on arrival.
    c->SetUse(false);
    c->m_Hexagon = nullptr;
    t->gameObject()->SetLayer(kLayerRay);
    m_mapPoint = t;
    t->m_Hexagon = this;
    // MOVE keeps neighbours from matching the block while it rises.
    m_State = HexagonState::MOVE;
    Tweens::DoMove(gameObject(), t->transform().position(), kRiseSpeed)
        .SetSpeedBased()
        .SetEase(Ease::Linear)
        .OnComplete([t, gm] {
            PlaySfx(gm, "Block");
            t->SetHexagon();
            Pulse(gm);
        });
}

void Hexagon::AddHammerListner() {
    if (!eventTrigger) return;
    eventTrigger->triggers.clear();
    eventTrigger->Add(EventTrigger::Type::PointerDown, [this](PointerEventData&) { HammerTap(); });
}

void Hexagon::AddNumberListner() {
    if (!eventTrigger) return;
    // Both kinds of listener share this list, so clearing it leaves the one added last as the only
    // one to answer a tap.
    eventTrigger->triggers.clear();
    eventTrigger->Add(EventTrigger::Type::PointerDown, [this](PointerEventData&) { NumberTap(); });
}

void Hexagon::HammerTap() {
    GameManager* gm = game;
    GameDataManager* data = GameDataManager::Instance;
    if (!gm || !data || gm->itemUsing || data->gameData.hammer.GetInt() <= 0) return;
    std::vector<Hexagon*> all = gm->BoardHexagons();
    for (Hexagon* h : all)
        if (h->m_State != HexagonState::NONE) return;
    // Set before the animation, so a second tap is refused while the hammer is still coming down.
    gm->itemUsing = true;
    auto strike = [this, all] {
        GameManager* g = game;
        GameDataManager* d = GameDataManager::Instance;
        d->AddItem(-1, 0, 0);
        g->events.countersChanged.Emit();
        for (Hexagon* h : all)
            if (h->m_Img) h->m_Img->raycastTarget = false;
        g->DelayCheckMove();
        const int brokenNum = num, brokenShow = showNum;
        // The other blocks of the same number go first; the tapped one, whose members this code
        // still reads, is recycled last.
        for (Hexagon* h : all) {
            if (h == this || h->num != brokenNum || !h->m_mapPoint) continue;
            g->CreateBoomEffect(h->gameObject(), brokenNum);
            g->CreateBreakHexagon(h->gameObject(), brokenNum, brokenShow);
            h->m_mapPoint->RecycleHexagon();
        }
        PlaySfx(g, "Hammer");
        if (m_mapPoint) {
            g->CreateBoomEffect(gameObject(), brokenNum);
            g->CreateBreakHexagon(gameObject(), brokenNum, brokenShow);
            m_mapPoint->RecycleHexagon();
        }
    };
    // The hammer's animation strikes when it comes down; without one the strike is at once.
    if (gm->events.hammerStrike.connected())
        gm->events.hammerStrike.Emit(this, strike);
    else
        strike();
}

void Hexagon::NumberTap() {
    GameManager* gm = game;
    if (!gm) return;
    if (!gm->AllBlocksAtRest()) return;
    gm->events.numberChangeAsked.Emit(this);
}

}  // namespace numivo
