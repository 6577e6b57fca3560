// The launcher at the bottom of the play area. While the game waits for a shot it turns the
// player's drag into an aim between 20° and 160°, sweeps a block-sized circle up the field with
// bounces off the side walls, finds the free cell the block would come to rest in, previews the
// number there and draws a marching dotted line; a release launches the current block along that
// path. The arrow keys and a gamepad's left stick turn the same aim (Shift turns it slowly) and
// Space, Enter or the pad's A launch it, through the same steps and rules as a drag, and only
// while no finger is down and no screen is over the game. It also holds the two shot numbers: the
// current one, shown in the launcher, and the next, drawn at random from the game's range, with a
// rare coin block.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "core/launcher_port.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/physics2d.h"
#include "platform/tween.h"

namespace numivo {

class Camera;
class Image;
class TextLabel;
class MapPoint;

class Shooter : public LauncherPort {
public:
    static Shooter* Instance;
    static constexpr int kDots = 50;
    static constexpr int kSweeps = 20;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // ---- aiming
    Camera* m_camera = nullptr;
    Vec2 direction;
    float degree = 0;
    bool canShoot = false;
    RaycastHit2D hit;
    RaycastHit2D hit2;
    Vec2 previousHitPoint;
    MapPoint* currentMapPoint = nullptr;
    MapPoint* previousMapPoint = nullptr;
    Vec3 arrivalPoint;
    std::vector<Vec3> movePoint;
    std::vector<Vec2> dotPoints;
    std::array<Image*, kDots> dots{};
    float timeStamp = 0;
    float dotMove = 0;
    int lineCount = 0;
    float power = 20;
    // The aim dot's picture and size (layout units).
    std::string dotSprite = "aim_dot";
    float dotSize = 22;

    // ---- shot numbers (numRange, currentNum and nextNum: see LauncherPort)
    int currentShowNum = 0;
    int nextShowNum = 0;
    bool hasCoin = false;
    GameObject* currentBlockRectTran = nullptr;
    Image* currentBlockImg = nullptr;
    TextLabel* currentBlockTxtTmp = nullptr;
    Image* coinImg = nullptr;
    Image* nextBlockImg = nullptr;
    TextLabel* nextBlockTxtTmp = nullptr;

    void PrepareDot() override;
    void Clear() override;
    void Init() override;
    void SetHexagon() override;
    // Shows the current and next numbers; the current block rises into the launcher.
    void UpdateDisplays();

    // ---- turning the aim with keys or a gamepad
    // Degrees a second with an arrow key held or the stick at its rim, and with Shift held.
    static constexpr float kTurnSpeed = 60;
    static constexpr float kFineTurnSpeed = 12;
    // The aim follows the keys or the pad: it turned, or a launch key was pressed, since the
    // last shot or drag; its line shows until then.
    bool steering = false;
    // Whether a screen (a menu, a shop, the tap to continue) is over the game screen; set by the
    // assembly. Keys and the pad leave the aim alone while one is.
    std::function<bool()> screenOverGame;

    // The steps of aiming, reachable from tests.
    void MobileControl();
    void TouchMove(Vec2 screenPosition);
    // Aims along a direction: the line and the preview when the aim rule accepts it, none when not.
    void AimAlong(Vec2 dir);
    // The aim is accepted and reached the board (the launch itself still wants a free cell).
    bool ReadyToLaunch() const { return canShoot && !(arrivalPoint == Vec3{}); }
    // Launches along the aim, when it found a free cell.
    void TouchUp();
    // Keys and the pad; false when they have no part in this frame.
    bool SteerControl();
    void DrawLine();
    void SetDotPoint(Vec2 start, Vec2 end);
    void DrawDotLine();
    void ClearDotLine();
    void OffDot();
    void ClearLine();
    // Aims at the drag hint (no finger down, hint shown).
    void AimAtHint();
    Vec2 LauncherPosition() const;
    // The aim rule: strictly between 20° and 160° (90° is straight up).
    static constexpr float kLowestAim = 20, kHighestAim = 160;
    static bool AimAccepted(float degree) { return degree > kLowestAim && degree < kHighestAim; }
    // The nearest aim the rule accepts (a turn stops a tenth of a degree inside the limits).
    static float ClampAim(float degree);

private:
    Tween displayTween_;
    // The press in progress began on the interface while the launcher could not aim.
    bool interfacePressUnaimed_ = false;
};

}  // namespace numivo
