#include "services/share.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/os.h"
#include "platform/render.h"

namespace numivo {

Share* Share::Instance = nullptr;

void Share::Awake() {
    Instance = this;
}

void Share::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void Share::ShareText() {
    if (!sheet_) {
        LogWarning("there is no share sheet to share with");
        return;
    }
    sheet_->Open({kSubject, std::string(kInvitation) + "\n" + storeLink, {}, {}});
}

void Share::ShareImg(const std::string& message) {
    shareMessage = message;
    StartRoutine(TakeScreenshotAndShare());
}

Routine Share::TakeScreenshotAndShare() {
    co_await EndOfFrame{};
    std::string path = engine().os().TemporaryCachePath() + "/" + kScreenshotFile;
    Renderer* renderer = engine().renderer();
    if (!renderer || !renderer->CaptureToPng(engine(), path)) {
        // No renderer (a run without a view) or no file written: share the message alone
        // rather than a stale picture from an earlier share.
        LogWarning("could not take the screenshot to share; sharing the message alone");
        path.clear();
    }
    if (sheet_) sheet_->Open({kSubject, shareMessage, path, storeLink});
}

}  // namespace numivo
