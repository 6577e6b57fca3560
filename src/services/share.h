// Sharing: the invitation text with the game's store link, or a screenshot of the screen with a
// message. The share sheet's outcome is not observed; the game carries on either way.
#pragma once

#include <memory>
#include <string>

#include "platform/object.h"
#include "platform/routine.h"

namespace numivo {

struct ShareContent {
    std::string subject;
    std::string text;
    std::string filePath;  // empty: no file
    std::string link;      // empty: no separate link
};

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual void Open(const ShareContent& content) = 0;
};

class Share : public Component {
public:
    static Share* Instance;
    static constexpr const char* kSubject = "Numivo";
    static constexpr const char* kInvitation = "Merge the same numbers to make a bigger double number.";
    static constexpr const char* kScreenshotFile = "shared img.png";

    std::string shareMessage;
    std::string storeLink;

    void SetSheet(std::unique_ptr<ShareSheet> sheet) { sheet_ = std::move(sheet); }
    ShareSheet* sheet() const { return sheet_.get(); }

    void Awake() override;
    void OnDestroy() override;

    void ShareText();
    void ShareImg(const std::string& message);
    Routine TakeScreenshotAndShare();

private:
    std::unique_ptr<ShareSheet> sheet_;
};

}  // namespace numivo
