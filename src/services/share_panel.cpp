/*
 * Shares by copying the content to the clipboard and reporting the outcome in a panel. Open
 * resolves the panel and the label from their ids each time, since either may be gone by then: a
 * lost label is passed over, and a lost panel sends the outcome to the log.
 */
#include "services/share_panel.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/os.h"
#include "platform/ui.h"

namespace numivo {

PanelShareSheet::PanelShareSheet(Engine& engine, ObjectId panel, ObjectId message)
    : engine_(engine), panel_(panel), message_(message) {}

std::string PanelShareSheet::ClipboardText(const ShareContent& content) {
    std::string text = content.text;
    auto line = [&text](const std::string& more) {
        // Empty parts add no line break, so text with a link but no picture gives exactly two
        // lines.
        if (more.empty()) return;
        if (!text.empty()) text += "\n";
        text += more;
    };
    line(content.link);
    line(content.filePath);
    return text;
}

void PanelShareSheet::Open(const ShareContent& content) {
    bool copied = engine_.os().SetClipboardText(ClipboardText(content));
    std::string says;
    if (!copied)
        says = "Could not copy to the clipboard.";
    else if (!content.filePath.empty())
        says = "Copied the message and the screenshot's location to the clipboard.";
    else
        says = "Copied to the clipboard. Paste it anywhere to share " + content.subject + "!";
    if (auto* label = engine_.Resolve<TextLabel>(message_)) label->text = says;
    if (GameObject* panel = engine_.ResolveObject(panel_)) {
        panel->SetActive(true);
        panel->SetAsLastSibling();
    } else {
        LogWarning("the share panel is gone: " + says);
    }
}

}  // namespace numivo
