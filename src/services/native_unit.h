// One native advertisement panel. The loaded callback only stores the advertisement and raises
// nativeLoaded; the manager's frame update fills the panel, so the callback never touches the UI.
#pragma once

#include <memory>

#include "platform/object.h"
#include "services/native_ad_source.h"

namespace numivo {

class Image;
class TextLabel;

class NativeUnit : public Component {
public:
    bool nativeLoaded = false;
    std::shared_ptr<NativeAd> adNative;
    GameObject* adNativePanel = nullptr;
    // Each element is optional: a panel without it skips that part.
    Image* adIcon = nullptr;
    Image* adChoices = nullptr;
    TextLabel* adHeadline = nullptr;
    TextLabel* adAdvertiser = nullptr;
    TextLabel* adBody = nullptr;
    Image* adImage = nullptr;
    TextLabel* adCallToAction = nullptr;
};

}  // namespace numivo
