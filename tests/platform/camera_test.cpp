// The camera's own projection: the default one is the orthographic view the screen conversions
// always used, a sheared one moves drawing and conversions alike, and unusable ones are refused.
#include <gtest/gtest.h>

#include <limits>

#include "platform/camera.h"
#include "platform/engine.h"

using namespace numivo;

namespace {

struct CameraScene {
    CameraScene() : engine({1080, 1920, 1}) {
        GameObject* go = engine.CreateObject("Main Camera");
        camera = go->AddComponent<Camera>();
        go->transform().SetPosition({0.5f, -1, -10});
    }
    Engine engine;
    Camera* camera;
};

void ExpectNear(Vec2 a, Vec2 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
}

}  // namespace

TEST(CameraProjection, TheDefaultProjectionSetAsItsOwnChangesNothing) {
    CameraScene s;
    Vec3 world{1.25f, 2.5f, 90};
    Vec3 before = s.camera->WorldToScreenPoint(world);
    s.camera->SetProjectionMatrix(s.camera->projectionMatrix());
    ASSERT_TRUE(s.camera->hasCustomProjection());
    ExpectNear(s.camera->WorldToScreenPoint(world).xy(), before.xy());
    ExpectNear(s.camera->ScreenToWorldPoint(before).xy(), world.xy());
}

TEST(CameraProjection, AShearMovesPointsSidewaysByTheirHeightBothWays) {
    CameraScene s;
    Matrix4x4 p = s.camera->projectionMatrix();
    p(0, 1) += 0.1f;
    s.camera->SetProjectionMatrix(p);
    // Two units above the eye: clip x moves by 0.2, a tenth of the screen's width.
    Vec3 eye = s.camera->transform().position();
    Vec3 above = s.camera->WorldToScreenPoint({eye.x, eye.y + 2, 0});
    EXPECT_NEAR(above.x, 540 + 0.2f * 540, 1e-2f);
    EXPECT_NEAR(above.y, 960 + 2 * s.camera->PixelsPerUnit(), 1e-2f);
    Vec3 back = s.camera->ScreenToWorldPoint(above);
    ExpectNear(back.xy(), {eye.x, eye.y + 2});
    // Drawing uses the same map.
    ExpectNear(s.camera->WorldToScreen().Apply({eye.x, eye.y + 2}), above.xy());
}

TEST(CameraProjection, UnusableProjectionsAreRefusedAndResetFollowsTheScreenAgain) {
    CameraScene s;
    Matrix4x4 flat = s.camera->projectionMatrix();
    flat(1, 1) = 0;
    flat(1, 0) = 0;
    s.camera->SetProjectionMatrix(flat);
    EXPECT_FALSE(s.camera->hasCustomProjection());
    Matrix4x4 bad = s.camera->projectionMatrix();
    bad(0, 3) = std::numeric_limits<float>::quiet_NaN();
    s.camera->SetProjectionMatrix(bad);
    EXPECT_FALSE(s.camera->hasCustomProjection());

    Matrix4x4 own = s.camera->projectionMatrix();
    s.camera->SetProjectionMatrix(own);
    s.camera->orthographicSize = 10;
    EXPECT_EQ(s.camera->projectionMatrix(), own) << "a projection of its own does not follow the size";
    s.camera->ResetProjectionMatrix();
    EXPECT_NEAR(s.camera->projectionMatrix()(1, 1), 0.1f, 1e-6f);
}
