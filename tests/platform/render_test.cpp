// The SDL2 renderer, headless on its own surface: where images land and in which colour, drawing
// order, fills, masks, group alpha, the sprite and text caches, captures, the letterbox and its
// surround, text measuring, and bad input that must be skipped rather than crash. Ends with the real scene at
// full size.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/scene.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/render_sdl.h"
#include "platform/sprite.h"
#include "platform/ui.h"

using namespace numivo;

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

bool Near(Rgb a, Rgb b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

constexpr Rgb kBackground{16, 32, 48};  // the camera's colour in these scenes
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kGreen{0, 255, 0};

// A frame read back: RGB rows, top row first.
struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    Rgb At(int x, int y) const {
        std::size_t i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    // Pixels of the rectangle [x0, x1) x [y0, y1) that are not the colour given.
    int CountUnlike(Rgb c, int x0, int y0, int x1, int y1, int tolerance = 2) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += !Near(At(x, y), c, tolerance);
        return n;
    }
};

// A camera and a root canvas at the reference resolution (1080 x 1920 layout units) on a small
// screen, drawn by a headless renderer whose output follows the screen.
struct RenderScene {
    explicit RenderScene(int w = 108, int h = 192) : engine({w, h, 1}) {
        GameObject* cam = engine.CreateObject("Main Camera");
        camera = cam->AddComponent<Camera>();
        camera->backgroundColor = Color::Hex(0x102030);
        cam->transform().SetPosition({0, 0, -10});
        canvasObject = engine.CreateObject("Canvas");
        canvasObject->AddComponent<CanvasScaler>();
        canvasObject->AddComponent<Canvas>();
        renderer = SdlRenderer::CreateHeadless();
    }
    GameObject* AddObject(const char* name, Vec2 at, Vec2 size, GameObject* parent = nullptr) {
        GameObject* go = engine.CreateObject(name, parent ? parent : canvasObject);
        go->transform().SetSizeDelta(size);
        go->transform().SetAnchoredPosition(at);
        return go;
    }
    // An image of the given size centred at a layout point (origin at the canvas centre).
    Image* AddImage(const char* name, Vec2 at, Vec2 size, Color color, GameObject* parent = nullptr) {
        Image* image = AddObject(name, at, size, parent)->AddComponent<Image>();
        image->color = color;
        return image;
    }
    // The output pixel (origin top-left) of a layout point on the root canvas.
    void PixelOf(Vec2 layout, int& x, int& y) const {
        float s = static_cast<float>(engine.screenWidth()) / 1080.0f;
        x = static_cast<int>(std::floor(static_cast<float>(engine.screenWidth()) * 0.5f + layout.x * s));
        y = static_cast<int>(std::floor(static_cast<float>(engine.screenHeight()) * 0.5f - layout.y * s));
    }
    Rgb ColourAt(const Frame& f, Vec2 layout) const {
        int x, y;
        PixelOf(layout, x, y);
        return f.At(x, y);
    }
    Frame Capture() {
        Frame f;
        EXPECT_TRUE(renderer->Capture(engine, f.rgb, f.width, f.height));
        return f;
    }
    Engine engine;
    Camera* camera;
    GameObject* canvasObject;
    std::unique_ptr<SdlRenderer> renderer;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

const char* kDiscSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                       R"(<circle cx="50" cy="50" r="50" fill="#ff0000"/></svg>)";

}  // namespace

TEST(Render, PlainImageLandsOnItsPixelsInItsColour) {
    RenderScene s;
    // 300 x 200 layout units at (-200, 300): output pixels x 19..48, y 56..75 on 108 x 192.
    s.AddImage("Red", {-200, 300}, {300, 200}, Color::Hex(0xff0000));
    Frame f = s.Capture();
    ASSERT_EQ(f.width, 108);
    ASSERT_EQ(f.height, 192);
    struct Probe {
        int x, y;
        Rgb expected;
    };
    const Probe probes[] = {{19, 56, kRed},        {48, 75, kRed},        {34, 66, kRed},
                            {18, 56, kBackground}, {49, 75, kBackground}, {19, 55, kBackground},
                            {19, 76, kBackground}, {34, 130, kBackground}};
    for (const Probe& p : probes) EXPECT_EQ(f.At(p.x, p.y), p.expected) << "at " << p.x << ", " << p.y;
    EXPECT_EQ(f.CountUnlike(kBackground, 0, 0, 108, 192, 0), 30 * 20);
}

TEST(Render, LaterSiblingsAndOverridingCanvasesDrawOnTop) {
    RenderScene s;
    Image* red = s.AddImage("Red", {0, 0}, {400, 400}, Color::Hex(0xff0000));
    Image* blue = s.AddImage("Blue", {100, 0}, {400, 400}, Color::Hex(0x0000ff));
    Frame f = s.Capture();
    EXPECT_EQ(s.ColourAt(f, {0, 0}), kBlue);
    EXPECT_EQ(s.ColourAt(f, {-150, 0}), kRed);
    EXPECT_EQ(s.ColourAt(f, {250, 0}), kBlue);

    blue->gameObject()->SetAsFirstSibling();
    EXPECT_EQ(s.ColourAt(s.Capture(), {0, 0}), kRed);

    // A nested canvas that overrides sorting draws in its own bucket, above sibling order.
    GameObject* layer = s.AddObject("Layer", {0, 0}, {1080, 1920});
    auto* canvas = layer->AddComponent<Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = 1;
    layer->SetAsFirstSibling();
    blue->gameObject()->SetParent(layer, false);
    red->gameObject()->SetAsLastSibling();
    EXPECT_EQ(s.ColourAt(s.Capture(), {0, 0}), kBlue);
}

TEST(Render, FilledImageAtHalfCoversTheHalfOfItsMethodAndOrigin) {
    struct Case {
        const char* name;
        FillMethod method;
        int origin;
        bool clockwise;
        Vec2 covered, uncovered;
    };
    const Case cases[] = {
        {"horizontal from the left", FillMethod::Horizontal, 0, true, {-100, 0}, {100, 0}},
        {"horizontal from the right", FillMethod::Horizontal, 1, true, {100, 0}, {-100, 0}},
        {"vertical from the bottom", FillMethod::Vertical, 0, true, {0, -100}, {0, 100}},
        {"vertical from the top", FillMethod::Vertical, 1, true, {0, 100}, {0, -100}},
        {"radial from the bottom, clockwise", FillMethod::Radial360, 0, true, {-100, 0}, {100, 0}},
        {"radial from the bottom, counter-clockwise", FillMethod::Radial360, 0, false, {100, 0}, {-100, 0}},
        {"radial from the top, clockwise", FillMethod::Radial360, 2, true, {100, 0}, {-100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderScene s;
        // 400 x 400 layout units: output pixels x 34..73, y 76..115.
        Image* image = s.AddImage("Fill", {0, 0}, {400, 400}, Color::Hex(0x00ff00));
        image->type = ImageType::Filled;
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillClockwise = c.clockwise;
        image->fillAmount = 0.5f;
        Frame f = s.Capture();
        EXPECT_EQ(s.ColourAt(f, c.covered), kGreen);
        EXPECT_EQ(s.ColourAt(f, c.uncovered), kBackground);
        EXPECT_NEAR(f.CountUnlike(kBackground, 0, 0, 108, 192), 800, 40);
    }
}

TEST(Render, SlicedImageKeepsItsCornersAndStretchesItsMiddle) {
    // A 100 x 100 picture: a red frame 20 wide around a blue middle, sliced at 20 on every side.
    const Sprite* frame = SpriteLibrary::Instance().Add(
        "render_test_frame",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
        R"(<rect width="100" height="100" fill="#ff0000"/><rect x="20" y="20" width="60" height="60" fill="#0000ff"/></svg>)",
        {}, {20, 20, 20, 20});
    RenderScene s(270, 480);
    // 800 x 400 layout units; the border stays 20 units (5 pixels) wide while the middle stretches.
    Image* image = s.AddImage("Panel", {0, 0}, {800, 400}, Color::White());
    image->sprite = frame;
    image->type = ImageType::Sliced;
    Frame f = s.Capture();
    EXPECT_TRUE(Near(s.ColourAt(f, {-390, 0}), kRed, 8));
    EXPECT_TRUE(Near(s.ColourAt(f, {0, 190}), kRed, 8));
    EXPECT_TRUE(Near(s.ColourAt(f, {-370, 0}), kBlue, 8)) << s.ColourAt(f, {-370, 0});
    EXPECT_TRUE(Near(s.ColourAt(f, {300, 150}), kBlue, 8));
    EXPECT_TRUE(Near(s.ColourAt(f, {0, 0}), kBlue, 8));
}

TEST(Render, RectMaskClipsItsSubtreeToItsRectangles) {
    RenderScene s;
    GameObject* outer = s.AddObject("Outer", {0, 0}, {400, 400});
    outer->AddComponent<RectMask2D>();
    s.AddImage("Wide", {-200, 0}, {1000, 1000}, Color::Hex(0x00ff00), outer);
    GameObject* inner = s.AddObject("Inner", {200, 0}, {400, 400}, outer);
    inner->AddComponent<RectMask2D>();
    s.AddImage("Deep", {-200, 0}, {1000, 1000}, Color::Hex(0x0000ff), inner);
    Frame f = s.Capture();
    EXPECT_EQ(s.ColourAt(f, {-150, 0}), kGreen);       // inside the outer mask only
    EXPECT_EQ(s.ColourAt(f, {100, 0}), kBlue);         // inside both
    EXPECT_EQ(s.ColourAt(f, {300, 0}), kBackground);   // inside the inner mask but outside the outer
    EXPECT_EQ(s.ColourAt(f, {-300, 0}), kBackground);  // inside the images, outside every mask
    EXPECT_EQ(s.ColourAt(f, {-150, 300}), kBackground);
    EXPECT_EQ(f.CountUnlike(kBackground, 0, 0, 108, 192, 0), 40 * 40);
}

TEST(Render, CanvasGroupAlphaBlendsItsSubtree) {
    struct Case {
        float outer, inner;
        int expected;  // grey level of white over black
    };
    const Case cases[] = {{1, 1, 255}, {0.5f, 1, 128}, {0.5f, 0.5f, 64}, {1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.outer << " x " << c.inner);
        RenderScene s;
        s.camera->backgroundColor = Color::Black();
        GameObject* outer = s.AddObject("Outer", {0, 0}, {400, 400});
        outer->AddComponent<CanvasGroup>()->alpha = c.outer;
        GameObject* inner = s.AddObject("Inner", {0, 0}, {400, 400}, outer);
        inner->AddComponent<CanvasGroup>()->alpha = c.inner;
        s.AddImage("White", {0, 0}, {400, 400}, Color::White(), inner);
        Frame f = s.Capture();
        EXPECT_TRUE(Near(s.ColourAt(f, {0, 0}), {c.expected, c.expected, c.expected}, 3))
            << s.ColourAt(f, {0, 0});
        // Evenly over the whole rectangle: every pixel blends exactly once.
        EXPECT_EQ(f.CountUnlike({c.expected, c.expected, c.expected}, 34, 76, 74, 116, 3), 0);
    }
}

TEST(Render, SvgSpriteIsRasterisedOncePerSizeStepAndBlendsItsTransparency) {
    const Sprite* disc = SpriteLibrary::Instance().Add("render_test_disc", kDiscSvg);
    ASSERT_EQ(disc->size, (Vec2{100, 100}));
    RenderScene s;
    Image* image = s.AddImage("Disc", {0, 0}, {400, 400}, Color::White());
    image->sprite = disc;
    Frame f = s.Capture();
    EXPECT_TRUE(Near(s.ColourAt(f, {0, 0}), kRed, 4)) << s.ColourAt(f, {0, 0});
    EXPECT_EQ(f.At(35, 77), kBackground);  // the disc's transparent corner
    s.Capture();
    s.Capture();
    EXPECT_EQ(s.renderer->stats().spriteRasterisations, 1u);

    image->transform().SetSizeDelta({410, 410});  // within the same size step
    s.Capture();
    EXPECT_EQ(s.renderer->stats().spriteRasterisations, 1u);

    image->transform().SetSizeDelta({800, 800});
    f = s.Capture();
    EXPECT_EQ(s.renderer->stats().spriteRasterisations, 2u);
    EXPECT_TRUE(Near(s.ColourAt(f, {350, 0}), kRed, 4));  // inside the larger disc only

    image->transform().SetSizeDelta({400, 400});  // still cached
    s.Capture();
    EXPECT_EQ(s.renderer->stats().spriteRasterisations, 2u);
    EXPECT_EQ(s.renderer->stats().spriteCacheEntries, 2u);
}

TEST(Render, TextIsDrawnInItsBoxAndCached) {
    RenderScene s(270, 480);
    GameObject* box = s.AddObject("Label", {0, 0}, {1000, 200});
    auto* label = box->AddComponent<TextLabel>();
    label->text = "Numivo 2048";
    label->fontSize = 120;
    Frame f = s.Capture();
    // The box is output pixels x 10..259, y 215..264; the text is white and centred in it.
    int inked = f.CountUnlike(kBackground, 10, 215, 260, 265, 8);
    EXPECT_GT(inked, 300);
    EXPECT_EQ(f.CountUnlike(kBackground, 0, 0, 270, 480, 8), inked) << "ink outside the box";
    int brightest = 0, left = 270, right = 0;
    for (int y = 215; y < 265; ++y)
        for (int x = 10; x < 260; ++x) {
            Rgb c = f.At(x, y);
            brightest = std::max(brightest, c.g);
            if (Near(c, kBackground, 8)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    EXPECT_GT(brightest, 240);
    EXPECT_NEAR(left - 10, 259 - right, 3) << "centred in the box";

    s.Capture();
    s.Capture();
    EXPECT_EQ(s.renderer->stats().textRenders, 1u);
    label->text = "Numivo 4096";
    s.Capture();
    EXPECT_EQ(s.renderer->stats().textRenders, 2u);
    EXPECT_EQ(s.renderer->stats().textCacheEntries, 2u);
}

TEST(Render, SymbolsTheGameFontLacksComeFromTheFallbackFont) {
    // Comfortaa has no star; neither font has U+E000, which shows as the game font's empty box.
    auto draw = [](const char* text) {
        RenderScene s(270, 480);
        auto* label = s.AddObject("Label", {0, 0}, {1000, 400})->AddComponent<TextLabel>();
        label->text = text;
        label->fontSize = 200;
        return s.Capture();
    };
    Frame star = draw("\xe2\x98\x85");
    Frame missing = draw("\xee\x80\x80");
    EXPECT_GT(star.CountUnlike(kBackground, 0, 0, 270, 480, 8), 100);
    EXPECT_NE(star.rgb, missing.rgb);
}

TEST(Render, WrappedTextBreaksIntoLinesInsideItsWidth) {
    auto inkedRows = [](const Frame& f, int& left, int& right) {
        int rows = 0;
        left = f.width;
        right = 0;
        for (int y = 0; y < f.height; ++y) {
            bool any = false;
            for (int x = 0; x < f.width; ++x) {
                if (Near(f.At(x, y), kBackground, 8)) continue;
                any = true;
                left = std::min(left, x);
                right = std::max(right, x);
            }
            rows += any;
        }
        return rows;
    };
    RenderScene s(270, 480);
    auto* label = s.AddObject("Label", {0, 0}, {400, 1600})->AddComponent<TextLabel>();
    label->text = "one two three four five six";
    label->fontSize = 80;
    int left, right;
    int oneLine = inkedRows(s.Capture(), left, right);
    EXPECT_GT(right - left, 100);  // wider than the box's 100 pixels when not wrapped
    label->wrap = true;
    int wrapped = inkedRows(s.Capture(), left, right);
    EXPECT_GT(wrapped, 3 * oneLine);
    EXPECT_GE(left, 85);  // inside the box: output pixels x 85..184
    EXPECT_LE(right, 185);
}

TEST(Render, OutlineIsDrawnAroundTheGlyphs) {
    RenderScene s(270, 480);
    s.camera->backgroundColor = Color::Black();
    auto* label = s.AddObject("Label", {0, 0}, {1000, 400})->AddComponent<TextLabel>();
    label->text = "HI";
    label->fontSize = 200;
    label->color = Color::White();
    Frame plain = s.Capture();
    label->outlineColor = Color::Hex(0xff0000);
    label->outlineWidth = 16;
    Frame outlined = s.Capture();
    auto count = [](const Frame& f, bool (*pick)(Rgb)) {
        int n = 0;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) n += pick(f.At(x, y));
        return n;
    };
    auto red = [](Rgb c) { return c.r > 200 && c.g < 60; };
    auto white = [](Rgb c) { return c.r > 240 && c.g > 240 && c.b > 240; };
    EXPECT_EQ(count(plain, red), 0);
    EXPECT_GT(count(outlined, red), 300);
    // The glyphs themselves stay where they were, on top of their outline.
    int whitePlain = count(plain, white);
    EXPECT_GT(whitePlain, 300);
    EXPECT_NEAR(count(outlined, white), whitePlain, whitePlain / 10);
}

TEST(Render, CaptureToPngWritesTheFrameAtItsSize) {
    RenderScene s(108, 192);
    s.AddImage("Red", {-200, 300}, {300, 200}, Color::Hex(0xff0000));
    std::string path = testing::TempDir() + "render_test_capture.png";
    ASSERT_TRUE(s.renderer->CaptureToPng(s.engine, path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->w, 108);
    EXPECT_EQ(rgb->h, 192);
    auto at = [rgb](int x, int y) {
        const auto* p = static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch + x * 3;
        return Rgb{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(34, 66), kRed);
    EXPECT_EQ(at(5, 5), kBackground);
    SDL_FreeSurface(rgb);
    std::remove(path.c_str());

    EXPECT_FALSE(s.renderer->CaptureToPng(s.engine, "/nonexistent-folder/render_test.png"));
    EXPECT_FALSE(s.renderer->CaptureToPng(s.engine, ""));
}

TEST(Render, ViewKeepsTheScreenShapeInsideBlackBars) {
    struct Case {
        const char* name;
        int outputW, outputH;
        SDL_Rect viewport;  // requested; zero size: fit the screen's shape
        SDL_Rect view;      // where the 108 x 192 screen lands
    };
    const Case cases[] = {
        {"same shape", 108, 192, {0, 0, 0, 0}, {0, 0, 108, 192}},
        {"wider output: bars left and right", 200, 192, {0, 0, 0, 0}, {46, 0, 108, 192}},
        {"taller output, larger: bars above and below", 216, 500, {0, 0, 0, 0}, {0, 58, 216, 384}},
        {"viewport set by the window", 300, 300, {20, 10, 108, 192}, {20, 10, 108, 192}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderScene s;
        s.renderer = SdlRenderer::CreateHeadless(c.outputW, c.outputH);
        ASSERT_NE(s.renderer, nullptr);
        if (c.viewport.w > 0) s.renderer->SetViewport(c.viewport.x, c.viewport.y, c.viewport.w, c.viewport.h);
        s.AddImage("Red", {-200, 300}, {300, 200}, Color::Hex(0xff0000));
        Frame view = s.Capture();
        EXPECT_EQ(view.width, c.view.w);
        EXPECT_EQ(view.height, c.view.h);
        // The image lands at the same place of the view, scaled with it.
        float k = static_cast<float>(c.view.w) / 108.0f;
        EXPECT_EQ(view.At(static_cast<int>(34 * k), static_cast<int>(66 * k)), kRed);
        EXPECT_EQ(view.At(1, 1), kBackground);

        const SDL_Surface* out = s.renderer->outputSurface();
        ASSERT_NE(out, nullptr);
        auto pixel = [out](int x, int y) {
            Uint32 v = static_cast<const Uint32*>(out->pixels)[y * out->pitch / 4 + x];
            Uint8 r, g, b;
            SDL_GetRGB(v, out->format, &r, &g, &b);
            return Rgb{r, g, b};
        };
        EXPECT_EQ(pixel(c.view.x + 1, c.view.y + 1), kBackground);
        if (c.view.x > 0) {
            EXPECT_EQ(pixel(c.view.x - 1, c.view.y + 1), Rgb{});
        }
        if (c.view.y > 0) {
            EXPECT_EQ(pixel(c.view.x + 1, c.view.y - 1), Rgb{});
        }
    }
}

// With a surround picture the bars show it instead of black: the picture at the view's size,
// mirrored at each edge of the view and again at each edge of its copies, so a backdrop runs on
// without a seam. The capture then holds the whole output.
TEST(Render, SurroundPictureMirrorsOutwardsIntoTheBars) {
    // Quadrants: red top left, blue top right, green bottom left, white bottom right.
    SpriteLibrary::Instance().Add("render_test_surround",
                                  "<svg xmlns='http://www.w3.org/2000/svg' width='108' height='192'>"
                                  "<rect width='54' height='96' fill='#ff0000'/>"
                                  "<rect x='54' width='54' height='96' fill='#0000ff'/>"
                                  "<rect y='96' width='54' height='96' fill='#00ff00'/>"
                                  "<rect x='54' y='96' width='54' height='96' fill='#ffffff'/></svg>");
    constexpr Rgb kWhite{255, 255, 255};
    struct Probe {
        int x, y;
        Rgb colour;
    };
    struct Case {
        const char* name;
        int outputW, outputH;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        // The view at x 146..254; the copies beside it are mirrored, the next ones upright again.
        {"wide output",
         400,
         192,
         {{140, 20, kRed},
          {140, 170, kGreen},
          {40, 20, kBlue},
          {260, 20, kBlue},
          {360, 20, kRed},
          {260, 170, kWhite}}},
        // The view at y 104..296: mirrored upside down above and below it.
        {"tall output",
         108,
         400,
         {{10, 100, kRed}, {100, 100, kBlue}, {10, 300, kGreen}, {100, 300, kWhite}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderScene s;
        SdlRenderer::Options options;
        options.captureWholeOutput = true;
        s.renderer = SdlRenderer::CreateHeadless(c.outputW, c.outputH, options);
        ASSERT_NE(s.renderer, nullptr);
        s.renderer->SetSurroundSprite("render_test_surround");
        Frame f = s.Capture();
        ASSERT_EQ(f.width, c.outputW);
        ASSERT_EQ(f.height, c.outputH);
        for (const Probe& p : c.probes)
            EXPECT_TRUE(Near(f.At(p.x, p.y), p.colour, 8)) << p.x << ", " << p.y << ": " << f.At(p.x, p.y);
        // The view itself shows the scene, not the surround.
        EXPECT_EQ(f.At(c.outputW / 2, c.outputH / 2), kBackground);
    }
    // A surround that names no picture leaves the bars black.
    RenderScene s;
    SdlRenderer::Options options;
    options.captureWholeOutput = true;
    s.renderer = SdlRenderer::CreateHeadless(400, 192, options);
    s.renderer->SetSurroundSprite("render_test_no_such_picture");
    EXPECT_EQ(s.Capture().At(40, 20), Rgb{});
}

// Text is measured as it is drawn: longer text is wider, a larger size is larger both ways, and
// there is nothing to measure in no text or at no size.
TEST(Render, MeasuresTextAsItDrawsIt) {
    auto renderer = SdlRenderer::CreateHeadless(16, 16);
    ASSERT_NE(renderer, nullptr);
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0, w3 = 0, h3 = 0;
    ASSERT_TRUE(renderer->MeasureText("NEXT", FontStyle::Bold, 14, w1, h1));
    ASSERT_TRUE(renderer->MeasureText("NEXT NEXT", FontStyle::Bold, 14, w2, h2));
    ASSERT_TRUE(renderer->MeasureText("NEXT", FontStyle::Bold, 28, w3, h3));
    EXPECT_GT(w1, 14);
    EXPECT_GT(w2, 2 * w1);
    EXPECT_EQ(h2, h1);
    EXPECT_NEAR(w3, 2 * w1, 3);
    EXPECT_NEAR(h3, 2 * h1, 3);
    int w = 1, h = 1;
    EXPECT_FALSE(renderer->MeasureText("", FontStyle::Bold, 14, w, h));
    EXPECT_EQ(w, 0);
    EXPECT_FALSE(renderer->MeasureText("NEXT", FontStyle::Regular, 0, w, h));
}

TEST(Render, BrokenDrawingsAreSkippedAndTheRestIsDrawn) {
    struct Case {
        const char* name;
        void (*add)(RenderScene&);
    };
    const Case cases[] = {
        {"a picture name that does not exist",
         [](RenderScene& s) {
             s.AddImage("Missing", {0, 0}, {100, 100}, Color::White())->SetSprite("render_test_nope");
         }},
        {"an SVG that cannot be rasterised",
         [](RenderScene& s) {
             s.AddImage("Broken", {0, 0}, {100, 100}, Color::White())->sprite =
                 SpriteLibrary::Instance().Add("render_test_broken", "this is not a picture", {10, 10});
         }},
        {"a picture without a size",
         [](RenderScene& s) {
             s.AddImage("Sizeless", {0, 0}, {100, 100}, Color::White())->sprite =
                 SpriteLibrary::Instance().Add("render_test_sizeless",
                                               "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
         }},
        {"a position that is not a number",
         [](RenderScene& s) {
             s.AddImage("Lost", {0, 0}, {100, 100}, Color::White())
                 ->transform()
                 .SetAnchoredPosition({kNaN, 0});
         }},
        {"an endless size",
         [](RenderScene& s) {
             Image* image = s.AddImage("Endless", {0, 0}, {kInfinity, 100}, Color::White());
             image->sprite = SpriteLibrary::Instance().Add("render_test_disc", kDiscSvg);
         }},
        {"a huge picture turned on its side",
         [](RenderScene& s) {
             Image* image = s.AddImage("Huge", {0, 0}, {1e7f, 1e7f}, Color::White());
             image->sprite = SpriteLibrary::Instance().Add("render_test_disc", kDiscSvg);
             image->transform().SetLocalRotation(30);
         }},
        {"a text at a position that is not a number",
         [](RenderScene& s) {
             auto* label = s.AddObject("Lost text", {kNaN, kNaN}, {100, 100})->AddComponent<TextLabel>();
             label->text = "lost";
         }},
        {"a text size that is not a number",
         [](RenderScene& s) {
             auto* label = s.AddObject("Odd text", {0, 0}, {100, 100})->AddComponent<TextLabel>();
             label->text = "odd";
             label->fontSize = kNaN;
             label->outlineColor = Color::Black();
             label->outlineWidth = kNaN;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderScene s;
        c.add(s);
        s.AddImage("Red", {-200, 300}, {300, 200}, Color::Hex(0xff0000));
        Frame f = s.Capture();
        EXPECT_EQ(s.ColourAt(f, {-200, 300}), kRed);
        s.Capture();
        EXPECT_LE(s.renderer->stats().spriteRasterisations, 1u) << "a failed picture is not tried again";
    }
}

TEST(Render, TurnedFullScreenPictureIsDrawnWhole) {
    // Far beyond the size at which SDL's software triangle filler overflows if given whole.
    const Sprite* square = SpriteLibrary::Instance().Add(
        "render_test_square",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect width="100" height="100" fill="#00ff00"/></svg>)");
    RenderScene s(1080, 1920);
    Image* image = s.AddImage("Turned", {0, 0}, {1600, 1600}, Color::White().WithAlpha(0.5f));
    image->sprite = square;
    image->transform().SetLocalRotation(45);
    Frame f = s.Capture();
    // Half green over the background everywhere inside: the pieces it is cut into neither leave
    // gaps nor overlap.
    Rgb half{8, 144, 24};
    EXPECT_TRUE(Near(f.At(540, 960), half, 3)) << f.At(540, 960);
    EXPECT_EQ(f.CountUnlike(half, 140, 560, 940, 1360, 3), 0);
    EXPECT_EQ(f.At(2, 2), kBackground);  // the corners of the screen lie outside the turned square
}

TEST(Render, OnAWindowWithoutAGpuTheSoftwareRendererDrawsTheView) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("render test", 0, 0, 300, 300, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        RenderScene s;
        s.renderer = SdlRenderer::CreateForWindow(window);
        ASSERT_NE(s.renderer, nullptr);
        EXPECT_FALSE(s.renderer->accelerated());
        s.renderer->SetViewport(96, 54, 108, 192);
        s.AddImage("Red", {-200, 300}, {300, 200}, Color::Hex(0xff0000));
        Frame f = s.Capture();
        EXPECT_EQ(f.width, 108);
        EXPECT_EQ(f.At(34, 66), kRed);
        EXPECT_EQ(f.At(5, 5), kBackground);
        s.renderer->RenderFrame(s.engine);
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(Render, RealSceneShowsItsBackdropAndNoCornerLabel) {
    if (!SpriteLibrary::Instance().Has("background")) SpriteLibrary::Instance().LoadFolder(AssetFolder());
    Engine engine({1080, 1920, 1});
    SceneRefs refs;
    BuildScene(engine, refs);
    auto renderer = SdlRenderer::CreateHeadless();
    ASSERT_NE(renderer, nullptr);
    Frame f;
    ASSERT_TRUE(renderer->Capture(engine, f.rgb, f.width, f.height));
    ASSERT_EQ(f.width, 1080);
    // The backdrop's gradient runs from a lighter violet at the top to the camera's colour at the
    // bottom, brightest where the glow is.
    Rgb top = f.At(20, 20), glow = f.At(540, 620), bottom = f.At(20, 1915);
    Rgb camera{0x17, 0x19, 0x3f};
    EXPECT_GT(top.b, camera.b + 30) << top;
    EXPECT_GT(glow.b, top.b) << glow;
    EXPECT_TRUE(Near(bottom, camera, 6)) << bottom;
    // The lower right corner is the backdrop's alone: the version is shown in the settings.
    int inked = 0;
    for (int y = 1840; y < 1905; ++y)
        for (int x = 860; x < 1060; ++x) inked += f.At(x, y).r > bottom.r + 60;
    EXPECT_EQ(inked, 0);
    // A second frame of the same scene rasterises nothing new.
    auto rasterised = renderer->stats().spriteRasterisations;
    ASSERT_TRUE(renderer->Capture(engine, f.rgb, f.width, f.height));
    EXPECT_EQ(renderer->stats().spriteRasterisations, rasterised);
}
