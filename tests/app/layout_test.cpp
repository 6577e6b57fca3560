// The built scene read as a player on the default 540 x 960 window reads it: every text the player
// must read is large enough there, and no icon touches the label beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "game_fixture.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/render_sdl.h"
#include "platform/transform_util.h"
#include "platform/ui.h"

namespace numivo::testing {
namespace {

// The smallest text the player must read, in pixels of the 540 x 960 window.
constexpr float kMinReadablePixels = 14;
// The least space between an icon and its label, in the same pixels.
constexpr float kMinGapPixels = 2;

// The canvas's branches that are never seen where they are built: the templates and the free
// copies in the pool are cloned into the board and the effects, which place and scale the copies.
bool IsStorage(const GameObject* go) {
    const std::string& name = go->name();
    return go->parent() && go->parent()->name() == "Canvas" && (name == "Templates" || name == "Pool");
}

// The coins of a payoff wait hidden where they start their flight to the coin counter: they are
// on their way, not an icon beside a label.
bool IsFlyingCoin(const GameObject* go) {
    return go->name() == "FlyingCoin";
}

// A rectangle of screen pixels (origin bottom-left).
struct Box {
    float x0, y0, x1, y1;
    bool Contains(const Box& o) const {
        return o.x0 >= x0 - 1 && o.x1 <= x1 + 1 && o.y0 >= y0 - 1 && o.y1 <= y1 + 1;
    }
    // The space between two boxes: negative when they overlap.
    float GapTo(const Box& o) const {
        float dx = std::max(o.x0 - x1, x0 - o.x1);
        float dy = std::max(o.y0 - y1, y0 - o.y1);
        return std::max(dx, dy);
    }
};

Box ScreenBox(const RectTransform& t, const Affine2& worldToScreen) {
    Vec2 c[4];
    t.GetWorldCorners(c);
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (Vec2 p : c) {
        Vec2 s = worldToScreen.Apply(p);
        b.x0 = std::min(b.x0, s.x);
        b.y0 = std::min(b.y0, s.y);
        b.x1 = std::max(b.x1, s.x);
        b.y1 = std::max(b.y1, s.y);
    }
    return b;
}

class SmallWindowLayout : public GameFixture {
protected:
    static GameAppConfig SmallWindow() {
        GameAppConfig c = DefaultConfig();
        c.screenWidth = 540;
        c.screenHeight = 960;
        return c;
    }
    void SetUp() override {
        Boot(nullptr, SmallWindow());
        Run("pref-set tutorial True\nrestart\nframes 2");
        // A game on the board, so the board's blocks (drawn at the board's scale) are there too,
        // and the title above it once more.
        StartNewGame();
        Run("wait 1.6\nplace 30 0\nplace 31 9\nplace 25 16\nframes 2");
        worldToScreen = app->engine().mainCamera()->WorldToScreen();
        canvas = nullptr;
        for (GameObject* root : app->engine().roots())
            if (root->name() == "Canvas") canvas = root;
        ASSERT_NE(canvas, nullptr);
    }

    // Every object under the canvas, shown or not, the storage branches left out.
    void Walk(const std::function<void(GameObject*)>& visit) {
        std::function<void(GameObject*)> walk = [&](GameObject* go) {
            if (IsStorage(go)) return;
            visit(go);
            for (GameObject* child : go->children()) walk(child);
        };
        walk(canvas);
    }

    float PixelSize(const TextLabel& label) const {
        return label.fontSize * ScreenPixelsPerLayoutUnit(label.transform(), worldToScreen);
    }

    Affine2 worldToScreen{};
    GameObject* canvas = nullptr;
};

TEST_F(SmallWindowLayout, EveryTextIsReadableOnTheDefaultWindow) {
    std::ostringstream small;
    int labels = 0;
    Walk([&](GameObject* go) {
        if (TextLabel* label = go->GetComponent<TextLabel>()) {
            ++labels;
            float px = PixelSize(*label);
            if (px + 0.01f < kMinReadablePixels)
                small << "\n  " << go->Path() << " \"" << label->text << "\": " << px << " px";
        }
    });
    EXPECT_GT(labels, 100) << "the walk did not reach the screens";
    EXPECT_TRUE(small.str().empty()) << "texts under " << kMinReadablePixels
                                     << " px at 540 x 960:" << small.str();
}

// Within one button or row, a label beside an icon keeps clear of it. A text written on a picture
// (wholly inside it, as the question mark on the locked preview) is the picture's caption, not its
// neighbour.
TEST_F(SmallWindowLayout, IconsKeepClearOfTheirLabels) {
    auto renderer = SdlRenderer::CreateHeadless(16, 16);
    ASSERT_NE(renderer, nullptr);
    std::ostringstream touching;
    int pairs = 0;
    Walk([&](GameObject* group) {
        std::vector<Box> icons;
        std::vector<std::string> iconNames;
        for (GameObject* child : group->children()) {
            auto* image = child->GetComponent<Image>();
            if (!image || !image->sprite || image->type == ImageType::Sliced) continue;
            if (child->GetComponent<Button>()) continue;  // a button of its own, not an icon
            if (IsFlyingCoin(child)) continue;
            icons.push_back(ScreenBox(child->transform(), worldToScreen));
            iconNames.push_back(child->name());
        }
        if (icons.empty()) return;
        for (GameObject* child : group->children()) {
            auto* label = child->GetComponent<TextLabel>();
            if (!label || label->text.empty()) continue;
            Box area = ScreenBox(child->transform(), worldToScreen);
            int w = 0, h = 0;
            ASSERT_TRUE(renderer->MeasureText(label->text, label->style,
                                              static_cast<int>(std::lround(PixelSize(*label))), w, h))
                << child->Path();
            // The drawn text: its measured line, placed in its rectangle as the alignment says,
            // never wider than the rectangle when it wraps.
            float tw = static_cast<float>(w), th = static_cast<float>(h);
            if (label->wrap) tw = std::min(tw, area.x1 - area.x0);
            const int column = static_cast<int>(label->alignment) % 3;
            float x0 = column == 0 ? area.x0 : column == 1 ? (area.x0 + area.x1 - tw) / 2 : area.x1 - tw;
            float cy = (area.y0 + area.y1) / 2;
            Box text{x0, cy - th / 2, x0 + tw, cy + th / 2};
            for (std::size_t i = 0; i < icons.size(); ++i) {
                if (icons[i].Contains(text)) continue;  // written on the picture
                ++pairs;
                float gap = text.GapTo(icons[i]);
                if (gap < kMinGapPixels)
                    touching << "\n  " << group->Path() << ": " << iconNames[i] << " and " << child->name()
                             << " \"" << label->text << "\" (gap " << gap << " px)";
            }
        }
    });
    EXPECT_GT(pairs, 20) << "the walk found no icon beside a label";
    EXPECT_TRUE(touching.str().empty()) << "icons touching their labels at 540 x 960:" << touching.str();
}

}  // namespace
}  // namespace numivo::testing
