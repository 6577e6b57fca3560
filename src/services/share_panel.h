// The desktop's share sheet: a small panel of our own. A desktop has no share sheet to hand
// content to, so the panel copies the text (and the picture's path) to the clipboard and says so.
#pragma once

#include "platform/handle.h"
#include "services/share.h"

namespace numivo {

class Engine;

class PanelShareSheet final : public ShareSheet {
public:
    // `panel` (an object) is hidden until a share opens it; `message` (a text label component)
    // tells what happened.
    PanelShareSheet(Engine& engine, ObjectId panel, ObjectId message);
    void Open(const ShareContent& content) override;
    // What went to the clipboard: the text, the link and the picture's path, one to a line.
    static std::string ClipboardText(const ShareContent& content);

private:
    Engine& engine_;
    ObjectId panel_;
    ObjectId message_;
};

}  // namespace numivo
