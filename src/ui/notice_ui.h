// The notice screen: a message that came by push, sometimes with a coin gift. The gift is paid as
// the notice opens; closing it flies the gift's coin, and a handful with it, to the counter, which
// counts up as they land; then it returns to the title.
#pragma once

#include <functional>
#include <string>

#include "platform/object.h"
#include "ui/ui_screen.h"

namespace numivo {

class CoinCounter;
class TextLabel;
class Image;
class Button;
class ItemMoving;

class NoticeUI : public UIScreen {
public:
    void BackKey() override { Exit(); }
    static NoticeUI* Instance;
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
    NUMIVO_CALLABLES();

    TextLabel* messageText = nullptr;
    TextLabel* getCoinText = nullptr;
    Image* coinImage = nullptr;
    TextLabel* coinText = nullptr;
    CoinCounter* coins = nullptr;
    GameObject* bgCoin = nullptr;
    Button* okBtn = nullptr;
    ItemMoving* itemMoving = nullptr;
    int getCoin = 0;
    int coinsBefore = 0;  // the balance before the gift: where the count-up starts
    bool closing = false;

    static constexpr float kCountUpSeconds = 1.019f;
    static constexpr float kCloseDelay = 1.2f;

    // Tells the push service the push is on screen (it sends its come-back event and lets the
    // push go); set at start-up.
    std::function<void()> pushShown;

    // Opens the notice over the title, by itself, and fills it.
    void ShowOverTitle(const std::string& message, int coin);
    // Fills the screen (the caller has opened it). The message is shown as plain text.
    void Init(const std::string& message, int coin);
    void Exit();
    void OnMyPathCompleted();
    void ClosePoup();
};

}  // namespace numivo
