/*
 * Offers four replacement numbers for a tapped block and carries out the change. SelectHexagon
 * must run first: it stores the block in target and the exponents in numList, which SelectNumber
 * then reads by button index. SelectNumber sets itemUsing, which locks out other item actions,
 * spends one changer, and starts a pulse that ends in the block's Merge. Delay closes the picker,
 * lifts the lock, and either arms the blocks again or ends item use.
 */
#include "ui/number_select_ui.h"

#include <algorithm>
#include <string>

#include "core/game_manager.h"
#include "core/hexagon.h"
#include "data/game_data_manager.h"
#include "platform/log.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "core/sequence_manager.h"
#include "feedback/sound_manager.h"
#include "ui/game_ui.h"
#include "ui/ui_manager.h"

namespace numivo {

NumberSelectUI* NumberSelectUI::Instance = nullptr;

const CallTable& NumberSelectUI::Callables() const {
    static const CallTable table(&Component::Callables(), {NUMIVO_BIND(NumberSelectUI, Delay)});
    return table;
}

// Works on exponents, where e stands for the number 2 << e. From 4 up it offers the four just
// below: 6, the number 128, gives 2 to 5, shown as 8, 16, 32 and 64. Below 4 there are too few
// smaller ones, so it takes 0 to 4 without e: 2 gives 0, 1, 3 and 4, shown as 2, 4, 16 and 32. The
// block's own number is never offered.
std::array<int, 4> NumberSelectUI::OfferedExponents(int e) {
    if (e < 0) {
        LogWarning("NumberSelectUI: a block with a negative number; offering the smallest numbers");
        e = 0;
    }
    if (e >= 4) return {e - 4, e - 3, e - 2, e - 1};
    std::array<int, 4> out{};
    std::size_t n = 0;
    for (int k = 0; k <= 4 && n < out.size(); ++k)
        if (k != e) out[n++] = k;
    return out;
}

void NumberSelectUI::SelectHexagon(Hexagon* hexagon) {
    GameManager* gm = GameManager::Instance;
    if (!hexagon) {
        LogWarning("NumberSelectUI: no block to change");
        return;
    }
    if (!gm || gm->itemUsing) return;
    // Read before the picker moves, because the highlight is put back at this same position
    // afterwards.
    const Vec3 at = hexagon->transform().position();
    if (selectImg) {
        selectImg->SetActive(true);
        selectImg->transform().SetPosition(at);
    }
    // Centred across the screen, a little more than two block radii below the block; the
    // highlight keeps its place over the block.
    transform().SetPosition({0, at.y - 2.1f * gm->radius, 0});
    if (selectImg) selectImg->transform().SetPosition(at);
    target = hexagon;
    num = hexagon->num;
    numList = OfferedExponents(num);
    for (std::size_t i = 0; i < changeBtn.size(); ++i) {
        GameObject* button = changeBtn[i];
        if (!button) continue;
        showNum = 2 << numList[i];
        if (auto* img = button->GetComponent<Image>()) {
            // Exponents above 18 share the picture of 18, while the label still shows the real
            // number.
            img->SetSprite(gm->BlockSpriteFor(std::min(numList[i], 18)));
            // The button shows the same picture pressed and released.
            if (auto* b = button->GetComponent<Button>()) b->normalSprite = img->sprite;
        }
        if (!button->children().empty())
            if (auto* label = button->children().front()->GetComponent<TextLabel>()) {
                label->text = std::to_string(showNum);
                ApplyInk(label, gm->BlockInkFor(numList[i]));
            }
    }
}

void NumberSelectUI::SelectNumber(int i) {
    GameManager* gm = GameManager::Instance;
    GameDataManager* data = GameDataManager::Instance;
    if (i < 0 || i >= static_cast<int>(numList.size())) {
        LogError("NumberSelectUI: no number button " + std::to_string(i));
        return;
    }
    // The changer count is checked again here, since this is where one is spent.
    if (!gm || !data || gm->itemUsing || data->gameData.changer.GetInt() <= 0) return;
    // The block may have left the board since it was tapped. The test comes before the payment, so
    // no changer is lost.
    if (!target || !target->m_mapPoint) {
        LogWarning("NumberSelectUI: the chosen block is no longer on the board");
        return;
    }
    // Set before anything else changes, so a second press during the effect is turned away by the
    // check above. Delay clears it.
    gm->itemUsing = true;
    data->AddItem(0, -1, 0);
    if (GameUI::Instance && GameUI::Instance->changerTxt)
        GameUI::Instance->changerTxt->text = data->gameData.changer.ToString();
    // No block takes taps while the effect runs; Delay turns them on again if changers remain.
    for (Hexagon* h : gm->BoardHexagons())
        if (h->m_Img) h->m_Img->raycastTarget = false;

    Hexagon* block = target;
    gm->CreateComboEffect2(block->gameObject());
    block->m_State = HexagonState::MERGE;
    // SetImage receives the exponent, not the number shown on the button.
    block->SetImage(numList[static_cast<std::size_t>(i)]);
    if (selectImg) selectImg->SetActive(false);
    // The merge chain shows the label again when it ends.
    if (block->m_TxtTmp) block->m_TxtTmp->gameObject()->SetActive(false);
    if (SoundManager::Instance) SoundManager::Instance->SfxPlay("Number");
    gm->CreateGlowEffect(block->gameObject());

    GameObject* body = block->m_rectTran ? block->m_rectTran : block->gameObject();
    const Vec2 size = gm->hexagonSize;
    SequenceManager* registry = SequenceManager::s_SequenceManager;
    Sequence seq = registry ? registry->CreateSequence() : Tweens::CreateSequence();
    // The two appended steps run one after the other, 0.2 s up to 1.1 times the size and 0.2 s
    // back, so Merge is called at about 0.4 s.
    seq.Append(Tweens::DoSizeDelta(body, size * 1.1f, 0.2f));
    seq.Append(Tweens::DoSizeDelta(body, size, 0.2f));
    // Tied to the block, so a block taken away mid-pulse ends it silently.
    seq.SetTarget(block->id());
    seq.OnComplete([seq, block] {
        if (SequenceManager::s_SequenceManager) SequenceManager::s_SequenceManager->DeleteSequence(seq);
        block->Merge();
    });
    // Comes shortly after the 0.4 s pulse, so the lock is still on when Merge starts.
    Invoke("Delay", 0.5f);
}

void NumberSelectUI::Delay() {
    Exit();
    GameManager* gm = GameManager::Instance;
    GameDataManager* data = GameDataManager::Instance;
    if (!gm || !data) return;
    gm->itemUsing = false;
    // That was the last changer: the banner gives way to the continue overlay and the blocks stay
    // deaf to taps. Otherwise the item remains armed and another block can be chosen.
    if (data->gameData.changer.GetInt() <= 0) {
        if (UIManager* ui = UIManager::Instance) {
            if (ui->itemInfoUI) UIExtension::DeactivateUI(ui->itemInfoUI);
            if (ui->continueUI) UIExtension::ActivateUI(ui->continueUI);
        }
        return;
    }
    for (Hexagon* h : gm->BoardHexagons()) {
        if (h->m_Img) h->m_Img->raycastTarget = true;
        h->AddNumberListner();
    }
}

// Closes the picker only; the banner and the armed blocks are left as they are.
void NumberSelectUI::Exit() {
    if (UIManager::Instance && UIManager::Instance->numberSelectUI)
        UIExtension::DeactivateUI(UIManager::Instance->numberSelectUI);
}

}  // namespace numivo
