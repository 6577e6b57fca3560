// The launcher at the bottom of the play area. While the game waits for a shot it turns the
// player's drag into an aim between 20° and 160°, sweeps a block-sized circle up the field with
// bounces off the side walls, finds the free cell the block would come to rest in, previews the
// number there and draws a marching dotted line; a release launches the current block along that
// path. It also holds the two shot numbers: the current one, shown in the launcher, and the next,
// drawn at random from the game's range, with a rare coin block.
#pragma once

#include <array>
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

    // The steps of aiming, reachable from tests.
    void MobileControl();
    void TouchMove(Vec2 screenPosition);
    void TouchUp();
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
    static bool AimAccepted(float degree) { return degree > 20 && degree < 160; }

private:
    Tween displayTween_;
};

}  // namespace numivo
