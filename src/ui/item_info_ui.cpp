/*
 * Fills the banner with the armed item's icon and texts, and takes item use down again in Exit.
 * Exit does not touch m_State: it swaps the banner for the continue overlay and stops the blocks
 * from taking taps, and GameUI::TapContinue restores the state later.
 */
#include "ui/item_info_ui.h"

#include "core/game_manager.h"
#include "core/hexagon.h"
#include "platform/ui.h"
#include "feedback/sound_manager.h"
#include "ui/ui_manager.h"

namespace numivo {

ItemInfoUI* ItemInfoUI::Instance = nullptr;

namespace {

void Fill(ItemInfoUI& ui, const std::string& icon, const char* name, const char* info) {
    if (ui.iconImg) ui.iconImg->SetSprite(icon);
    if (ui.nameTxt) ui.nameTxt->text = name;
    if (ui.infoTxt) ui.infoTxt->text = info;
}

}  // namespace

void ItemInfoUI::HammerSet() {
    Fill(*this, iconImgs[0], "COLOR HAMMER", "BREAK BLOCKS OF THE SAME NUMBER AS THE SELECTED BLOCK");
}

void ItemInfoUI::NumberSet() {
    Fill(*this, iconImgs[1], "NUMBER CHANGE", "CHANGE SELECTED BLOCK NUMBER");
}

void ItemInfoUI::Exit() {
    GameManager* gm = GameManager::Instance;
    UIManager* ui = UIManager::Instance;
    if (!gm || !ui || gm->itemUsing) return;
    // The picker sits above the banner, so it is closed first. It is open only when a block was
    // already chosen for the number changer.
    if (ui->IsOnTop(ui->numberSelectUI)) UIExtension::DeactivateUI(ui->numberSelectUI);
    if (SoundManager::Instance) SoundManager::Instance->SfxPlay("Button Exit");
    if (ui->itemInfoUI) UIExtension::DeactivateUI(ui->itemInfoUI);
    if (ui->continueUI) UIExtension::ActivateUI(ui->continueUI);
    // The listeners stay on the blocks; without pointer input they hear nothing until the next
    // arming replaces them.
    for (Hexagon* h : gm->BoardHexagons())
        if (h->m_Img) h->m_Img->raycastTarget = false;
}

}  // namespace numivo
