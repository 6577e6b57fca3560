/*
 * Turns input into a stored aim and launches from what that aim found. Dragging (TouchMove) and
 * steering (SteerControl) both end in AimAlong, which sets direction, degree and canShoot and runs
 * DrawLine. DrawLine leaves the route in movePoint, the landing cell in currentMapPoint and the
 * dots in dotPoints, and may withdraw canShoot. TouchUp reads those results without working them
 * out again, so an aim pass has to come before it, and then SetHexagon moves the numbers on.
 */
#include "launcher/shooter.h"

#include <algorithm>
#include <cmath>

#include "core/game_manager.h"
#include "core/map.h"
#include "core/map_point.h"
#include "feedback/sound_manager.h"
#include "feedback/vibration.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/event_system.h"
#include "platform/input.h"
#include "platform/os.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace numivo {

Shooter* Shooter::Instance = nullptr;

namespace {

constexpr float kSweepLength = 10;  // world units of one sweep
constexpr float kProbeLength = 1;   // from a hit cell to its free neighbour
constexpr float kDotSpacing = 0.5f;
constexpr float kBounceDepth = 90;  // depth of the game screen's plane
constexpr float kRadToDeg = 57.29578f;

// Block 0 shows 2 and block 4 shows 32. From 30 on the shift would no longer fit an int, so the
// largest int is shown instead.
int ShownValue(int num) { return num >= 30 ? 0x7fffffff : (1 << (num + 1)); }

bool Shown(const GameObject* go) { return go && go->activeSelf(); }

}  // namespace

void Shooter::Awake() {
    Instance = this;
    // DrawLine clears and refills both lists on every pass, so the room is set aside once.
    movePoint.reserve(kSweeps + 1);
    dotPoints.reserve(kDots);
}

void Shooter::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

Vec2 Shooter::LauncherPosition() const {
    Vec3 p = transform().position();
    return {p.x, p.y};
}

// ---- the frame -------------------------------------------------------------------------------------

void Shooter::Update() {
    timeStamp += Time::deltaTime();
    // Runs from 0 up to one dot spacing and wraps; a shift of a whole spacing looks the same as
    // none, so the march has no visible jump.
    dotMove = std::fmod(timeStamp, kDotSpacing);
    if (Input::GetKeyDown(Key::R)) SetHexagon();
    GameManager* gm = GameManager::Instance;
    if (gm && (gm->m_State == GameState::SHOOT || gm->m_State == GameState::FIRSTSHOOT)) {
        MobileControl();
    } else {
        ClearLine();
        // A press that starts on the interface while the launcher cannot aim stays the
        // interface's, also when it is lifted after the board has come to rest; lifted before,
        // it leaves nothing behind.
        if (Input::touchCount() > 0) {
            const TouchPhase phase = Input::GetTouch(0).phase;
            if (phase == TouchPhase::Began && engine().events().IsPointerOverUI()) {
                uiTouch = interfacePressUnaimed_ = true;
            } else if ((phase == TouchPhase::Ended || phase == TouchPhase::Canceled) &&
                       interfacePressUnaimed_) {
                uiTouch = interfacePressUnaimed_ = false;
            }
        }
    }
}

// One source drives the aim per frame: a finger first, then keys or pad, then the hint. A press
// that began on the interface is ignored until its release, which is used up here without a
// launch.
void Shooter::MobileControl() {
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    GameObject* hint = gm->touchImage;
    const bool tutorial = gm->tutorialPlay;
    if (Input::touchCount() > 0) {
        Touch touch = Input::GetTouch(0);
        if (touch.phase == TouchPhase::Began && engine().events().IsPointerOverUI()) {
            if (!tutorial && Shown(hint)) {
                hint->SetActive(false);
                ClearLine();
            }
            uiTouch = true;
        }
        if (touch.phase == TouchPhase::Ended) {
            if (uiTouch) {
                uiTouch = interfacePressUnaimed_ = false;
                return;
            }
        } else if (uiTouch) {
            return;
        }
        if (touch.phase == TouchPhase::Began || touch.phase == TouchPhase::Moved ||
            touch.phase == TouchPhase::Stationary) {
            if (!tutorial && Shown(hint)) hint->SetActive(false);
            steering = false;  // the finger takes the aim over
            TouchMove(touch.position);
            return;
        }
        // The release does not aim again; it launches along the path found in the last frame the
        // finger was down.
        if (touch.phase == TouchPhase::Ended && ReadyToLaunch()) {
            TouchUp();
            return;
        }
        // Ended without a valid aim, or cancelled: nothing is launched.
        if (tutorial && touch.phase == TouchPhase::Ended && !canShoot && hint) hint->SetActive(true);
        return;
    }
    if (SteerControl()) return;
    if (Shown(hint)) {
        AimAtHint();
        DrawLine();
    } else if (tutorial) {
        ClearLine();
    }
}

float Shooter::ClampAim(float degree) {
    constexpr float kInside = 0.1f;
    // Clamping cannot repair a NaN, so an angle that is not finite becomes straight up.
    if (!std::isfinite(degree)) return 90;
    // The accepted range excludes its ends, so clamping to exactly 160 would be refused. A turn to
    // 160.5 stops at 159.9 and still passes.
    return std::clamp(degree, kLowestAim + kInside, kHighestAim - kInside);
}

// Returning true means the keys or pad own this frame, which keeps MobileControl from drawing the
// hint's aim over theirs.
bool Shooter::SteerControl() {
    // A full-screen advertisement stands the game's time still; a screen over the game takes the
    // keys for itself.
    if (Time::timeScale() <= 0 || (screenOverGame && screenOverGame())) return false;
    float turn = 0;  // anticlockwise, from -1 to 1
    if (Input::GetKey(Key::Left)) turn += 1;
    if (Input::GetKey(Key::Right)) turn -= 1;
    // The stick's response is gentler near the middle, for the small corrections a bank shot needs.
    const float stick = Input::padStick().x;
    // Squares the stick but keeps its sign: 0.5 to the right gives -0.25, a clockwise turn at a
    // quarter of full speed.
    turn -= stick * std::fabs(stick);
    turn = std::clamp(turn, -1.0f, 1.0f);
    // A press the interface took this frame (the tap to continue) launches nothing.
    const bool launch = Input::GetConfirmKeyDown() && uiKeyFrame != Time::frameCount();
    // Once steering has begun, frames without input go on too, so the line is redrawn and its dots
    // keep marching.
    if (!steering && turn == 0 && !launch) return false;
    if (!steering) {
        // From where the aim points now: the hint's direction, or the last shot's.
        GameManager* gm = GameManager::Instance;
        if (gm && Shown(gm->touchImage)) {
            AimAtHint();
            gm->touchImage->SetActive(false);
        }
        // Worked out again from direction, because AimAtHint sets only that and leaves degree at
        // its older value.
        degree = std::atan2(direction.y, direction.x) * kRadToDeg;
        if (!AimAccepted(degree)) degree = 90;
        steering = true;
    }
    const float speed = Input::GetKey(Key::Shift) ? kFineTurnSpeed : kTurnSpeed;
    const float aim = ClampAim(degree + turn * speed * Time::deltaTime());
    // Aims before the launch test, so a launch key pressed in the same frame uses the path and
    // cell of the current angle.
    AimAlong({std::cos(aim / kRadToDeg), std::sin(aim / kRadToDeg)});
    if (launch && ReadyToLaunch()) {
        steering = false;
        TouchUp();
    }
    return true;
}

// Sets the direction alone. The angle rule and canShoot are untouched, so the line drawn towards
// the hint does not by itself permit a launch.
void Shooter::AimAtHint() {
    GameManager* gm = GameManager::Instance;
    if (!gm || !gm->touchTran) return;
    Vec3 d = gm->touchTran->transform().position() - transform().position();
    Vec3 u = d.Normalized();
    direction = {u.x, u.y};
}

void Shooter::TouchMove(Vec2 screenPosition) {
    GameManager* gm = GameManager::Instance;
    if (gm && gm->tutorialPlay && gm->touchImage) gm->touchImage->SetActive(false);
    // An assigned camera takes precedence over the main one; with neither, the previous aim
    // stands.
    Camera* cam = m_camera ? m_camera : engine().mainCamera();
    if (!cam) return;
    Vec3 world = cam->ScreenToWorldPoint({screenPosition.x, screenPosition.y, 0});
    world.z += 100;
    Vec3 u = (world - transform().position()).Normalized();
    AimAlong({u.x, u.y});
}

void Shooter::AimAlong(Vec2 dir) {
    direction = dir;
    degree = std::atan2(direction.y, direction.x) * kRadToDeg;
    if (AimAccepted(degree)) {
        // Set before DrawLine, which may take it back when the landing cell is missing or
        // occupied. The other order would allow a launch at a full cell.
        canShoot = true;
        DrawLine();
    } else {
        canShoot = false;
        ClearLine();
    }
}

void Shooter::TouchUp() {
    // Removes the dots and the preview but keeps currentMapPoint and movePoint, which the launch
    // below still needs.
    ClearLine();
    if (!canShoot || !currentMapPoint || currentMapPoint->m_Hexagon) return;
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    if (SoundManager::Instance) SoundManager::Instance->SfxPlay("Shoot");
    Vibration::Pulse();
    // Must precede SetHexagon, which replaces currentNum and hasCoin with those of the following
    // shot.
    gm->CreateHexagon(currentMapPoint, currentNum, direction * (power * gm->normal), movePoint, hasCoin);
    SetHexagon();
}

// ---- the aim pass ----------------------------------------------------------------------------------

void Shooter::DrawLine() {
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    PhysicsWorld2D& world = engine().physics();
    const float r = gm->radius * gm->radiusControl;
    const Vec2 launcher = LauncherPosition();
    Vec2 origin = launcher;
    Vec2 dir = direction;
    dotPoints.clear();
    movePoint.clear();
    lineCount = 0;
    for (int i = 0; i < kSweeps; ++i) {
        hit = world.CircleCast(origin, r, dir, kSweepLength, 1u << kLayerRay);
        if (!hit) return;  // the dots are not redrawn this frame
        Vec2 start = i == 0 ? launcher : previousHitPoint;
        const std::string& tag = hit.tag();
        if (tag == "Wall") {
            // The contact lies on the circle's rim; stepping back one radius along the normal
            // gives its centre, where the next sweep starts.
            Vec2 p = hit.point + hit.normal * r;
            // Mirrors the direction in the wall. With normal (-1, 0), a direction of (0.6, 0.8)
            // has a dot product of -0.6 and becomes (-0.6, 0.8).
            dir = dir - hit.normal * (2 * (dir.x * hit.normal.x + dir.y * hit.normal.y));
            origin = p;
            SetDotPoint(start, p);
            movePoint.push_back({p.x, p.y, kBounceDepth});
            previousHitPoint = p;
            continue;
        }
        if (tag == "Map") {
            Vec2 p = hit.point + hit.normal * r;
            arrivalPoint = {p.x, p.y, 0};
            Vec3 cellPos = hit.transform()->position();
            // Looks from the centre of the cell that was hit, out along the contact normal, for
            // the neighbour on the side the block came from. It uses a layer of its own, apart
            // from the one the sweep tests.
            hit2 = world.Raycast({cellPos.x, cellPos.y}, hit.normal, kProbeLength, 1u << kLayerRay2);
            if (hit2) {
                MapPoint* cell = hit2.gameObject()->GetComponent<MapPoint>();
                currentMapPoint = cell;
                if (!cell || cell->m_Hexagon) {
                    canShoot = false;
                    ClearLine();
                } else {
                    movePoint.push_back(cell->transform().position());
                    cell->SetImage(gm->BlockSpriteFor(currentNum), currentShowNum,
                                   gm->BlockInkFor(currentNum));
                    // Only one cell shows the preview. The old one is reset when the target
                    // changes, but not when it is the same cell, which would wipe the image just
                    // set.
                    if (previousMapPoint && previousMapPoint != cell) previousMapPoint->ResetImage();
                    previousMapPoint = cell;
                    SetDotPoint(start, p);
                    // Needs the finished dotPoints: it hides dots left over from a longer line,
                    // and DrawDotLine then shows the rest.
                    OffDot();
                }
            } else if (currentMapPoint) {
                // When the probe finds nothing, the cell from an earlier pass serves as the
                // destination, and this last leg gets no dots.
                movePoint.push_back(currentMapPoint->transform().position());
            } else {
                canShoot = false;
                ClearLine();
            }
        }
        break;  // the board, or something that is neither wall nor board, ends the pass
    }
    // After a refusal ClearLine has emptied dotPoints, so nothing is drawn here.
    DrawDotLine();
}

void Shooter::SetDotPoint(Vec2 start, Vec2 end) {
    Vec2 d = end - start;
    float length = d.Length();
    // A segment of no length would divide by zero; it gets a zero direction, and the loop below
    // adds no dots for it.
    Vec2 u = length > 0 ? d * (1.0f / length) : Vec2{};
    // The spacing carries on across a bounce; the first segment's phase marches with time.
    float offset = lineCount > 0 && !dotPoints.empty() ? kDotSpacing - (start - dotPoints.back()).Length() : dotMove;
    for (int k = 0; kDotSpacing * static_cast<float>(k) < length; ++k) {
        if (static_cast<int>(dotPoints.size()) >= kDots) return;
        Vec2 q = start + u * (offset + kDotSpacing * static_cast<float>(k));
        // The loop bound leaves out the offset, so the last dot can overshoot; as the path climbs,
        // comparing heights catches it. With length 1.2 and offset 0.3, dots fall at 0.3 and 0.8
        // and 1.3 is dropped. The next segment then starts 0.5 - 0.4 = 0.1 in, which keeps the
        // spacing.
        if (q.y > end.y) break;
        dotPoints.push_back(q);
    }
    ++lineCount;
}

void Shooter::DrawDotLine() {
    GameManager* gm = GameManager::Instance;
    Color c = gm ? gm->EffectColorFor(currentNum) : Color::White();
    // Each dot goes to its point and keeps its depth, worked out as SetPosition does it but with
    // the launcher's map inverted once for all of them (the dots are the launcher's children).
    const RectTransform& launcher = transform();
    const Affine2 toLauncher = launcher.LocalToWorld().Inverse();
    const float launcherZ = launcher.worldZ();
    // Starts at 1, so the point nearest the launcher gets no dot.
    for (std::size_t i = 1; i < dotPoints.size() && i < dots.size(); ++i) {
        Image* dot = dots[i];
        if (!dot) continue;
        RectTransform& t = dot->transform();
        if (dot->gameObject()->parent() == gameObject()) {
            const float worldZ = launcherZ + t.localZ();
            t.SetLocalPosition({toLauncher.Apply(dotPoints[i]), worldZ - launcherZ});
        } else {
            t.SetPosition({dotPoints[i].x, dotPoints[i].y, t.position().z});
        }
        dot->color = c;
        dot->gameObject()->SetActive(true);
    }
}

void Shooter::OffDot() {
    for (std::size_t i = dotPoints.size(); i < dots.size(); ++i)
        if (dots[i]) dots[i]->gameObject()->SetActive(false);
}

void Shooter::ClearDotLine() {
    for (Image* dot : dots)
        if (dot) dot->gameObject()->SetActive(false);
    dotPoints.clear();
}

// Clears what is shown, not the aim itself: canShoot, movePoint and currentMapPoint keep their
// values, and callers that refuse an aim clear canShoot themselves.
void Shooter::ClearLine() {
    ClearDotLine();
    previousMapPoint = nullptr;
    if (currentMapPoint) currentMapPoint->ResetImage();
}

void Shooter::PrepareDot() {
    for (int i = 0; i < kDots; ++i) {
        // Slots already filled are kept, so a repeated call adds no second set.
        if (dots[static_cast<std::size_t>(i)]) continue;
        // Made as the launcher's child, which lets DrawDotLine place it through the one shared
        // inverse.
        GameObject* go = engine().CreateObject("Dot " + std::to_string(i), gameObject());
        go->transform().SetSizeDelta({dotSize, dotSize});
        auto* img = go->AddComponent<Image>();
        img->SetSprite(dotSprite);
        img->raycastTarget = false;
        go->SetActive(false);
        dots[static_cast<std::size_t>(i)] = img;
    }
}

// ---- shot numbers ----------------------------------------------------------------------------------

void Shooter::SetHexagon() {
    GameManager* gm = GameManager::Instance;
    if (gm && gm->tutorialPlay) {
        currentNum = nextNum = 0;
        hasCoin = false;
    } else {
        Random& random = engine().random();
        // The number shown as next becomes the current one. -1 means none has been drawn yet, so
        // the current one is drawn as well.
        currentNum = nextNum != -1 ? nextNum : random.Range(0, numRange);
        nextNum = random.Range(0, numRange);
        // About one shot in 200 carries a coin.
        hasCoin = random.Range(0, 1000) < 5;
    }
    if (coinImg) coinImg->gameObject()->SetActive(hasCoin);
    UpdateDisplays();
}

void Shooter::UpdateDisplays() {
    GameManager* gm = GameManager::Instance;
    if (currentBlockRectTran) {
        // A slide still running would go on moving the block after it is put back at its starting
        // point.
        displayTween_.Kill();
        currentBlockRectTran->transform().SetAnchoredPosition({0, -120});
        displayTween_ = Tweens::DoAnchorPos(currentBlockRectTran, {0, 0}, 0.2f);
    }
    currentShowNum = ShownValue(currentNum);
    // A next number of -1 has no value to shift, so it counts as 0 here and its label is left
    // blank below.
    nextShowNum = nextNum >= 0 ? ShownValue(nextNum) : 0;
    if (gm && currentBlockImg) currentBlockImg->SetSprite(gm->BlockSpriteFor(currentNum));
    if (currentBlockTxtTmp) currentBlockTxtTmp->text = std::to_string(currentShowNum);
    if (gm) ApplyInk(currentBlockTxtTmp, gm->BlockInkFor(currentNum));
    if (gm && nextBlockImg && nextNum >= 0) nextBlockImg->SetSprite(gm->BlockSpriteFor(nextNum));
    if (nextBlockTxtTmp) nextBlockTxtTmp->text = nextNum >= 0 ? std::to_string(nextShowNum) : std::string();
    if (gm && nextNum >= 0) ApplyInk(nextBlockTxtTmp, gm->BlockInkFor(nextNum));
}

// Numbers already dealt are kept and only shown again; new ones are drawn just when there are
// none.
void Shooter::Init() {
    if (nextNum == -1)
        SetHexagon();
    else
        UpdateDisplays();
}

void Shooter::Clear() {
    numRange = 5;
    // Makes the following Init or SetHexagon draw both numbers afresh, outside the tutorial.
    nextNum = -1;
    steering = false;
    displayTween_.Kill();
    ClearLine();
}

}  // namespace numivo
