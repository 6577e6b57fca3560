#include "ui/support_ui.h"

#include "platform/ui.h"
#include "feedback/sound_manager.h"
#include "ui/title_ui.h"
#include "ui/ui_manager.h"

namespace numivo {

SupportUI* SupportUI::Instance = nullptr;

void SupportUI::Init(const std::string& address, const std::string& mailText) {
    if (addressTxt)
        addressTxt->text = address.empty() ? std::string("(no support address is set up)") : address;
    if (mailTxt) {
        // The mail ends with a line break; on the panel it would only push the text off centre.
        std::string shown = mailText;
        while (!shown.empty() && shown.back() == '\n') shown.pop_back();
        mailTxt->text = shown;
    }
    const bool copied = copyText && copyText(mailText);
    if (noteTxt)
        noteTxt->text = copied ? "The mail's text is on the clipboard: paste it into a new mail to us."
                               : "Copy the mail's text above into a new mail to us.";
}

void SupportUI::Close() {
    if (SoundManager::Instance) SoundManager::Instance->SfxPlay("Button Exit");
    UIExtension::DeactivateUI(gameObject());
    // Back on the title, which may now show a waiting message.
    if (UIManager* ui = UIManager::Instance; ui && ui->IsOnTop(ui->titleUI) && TitleUI::Instance)
        TitleUI::Instance->TitleUIActivate(true);
}

}  // namespace numivo
