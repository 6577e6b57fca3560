// The game screen: the board with its 40 cells, the walls, the dead line, the markers, the
// launcher's stand, the head-up counters (the coin counter, as every screen has it, opens the coin
// shop), the block template, the managers of a game and the
// screens the game controller hands over to.
#include "app/scene_board.h"
#include "app/scene_helpers.h"

#include <string>

#include "app/block_art.h"
#include "app/effect_templates.h"
#include "app/game_sounds.h"
#include "app/scene_events.h"
#include "app/scene_tutorial.h"
#include "app/scene_values.h"
#include "app/screen_kit.h"
#include "app/screens.h"
#include "core/dead_line.h"
#include "core/game_manager.h"
#include "core/hexagon.h"
#include "core/map.h"
#include "core/map_point.h"
#include "core/pool_manager.h"
#include "core/sequence_manager.h"
#include "feedback/board_effects.h"
#include "feedback/hammer_animation.h"
#include "feedback/sound_manager.h"
#include "feedback/vibration.h"
#include "launcher/shooter.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/physics2d.h"
#include "platform/sprite.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "ui/boost_ui.h"
#include "ui/coin_counter.h"
#include "ui/game_screens.h"
#include "ui/game_ui.h"
#include "ui/number_select_ui.h"
#include "ui/result_ui.h"
#include "ui/revive_ui.h"
#include "ui/reward_ui.h"
#include "ui/ui_manager.h"

namespace numivo {

namespace {

using scene::ComponentOf;
using scene::Make;
using scene::MakeImage;
using scene::MakeText;

namespace sv = scene_values;

constexpr float kLayoutPerWorld = 192.0f;  // 1920 reference units over the camera's 10 world units

GameObject* MakeScreen(Engine& engine, const std::string& name, GameObject* canvas, bool active) {
    GameObject* go = engine.CreateObject(name, canvas);
    go->transform().SetStretch();
    go->SetActive(active);
    return go;
}

// The block: its picture, number and coin badge, a body and a collider (solid while it flies, a
// trigger once it rests, so the dead line notices it), and a pointer list for the items.
Hexagon* BuildHexagon(Engine& engine, GameObject* parent) {
    GameObject* go = Make(engine, "Hexagon", parent, {134, 116});
    go->SetTag("Hexagon");
    auto* h = go->AddComponent<Hexagon>();
    h->m_rectTran = go;
    h->m_Img = go->AddComponent<Image>();
    h->m_Img->SetSprite(BlockSpriteName(0));
    h->m_Img->raycastTarget = false;
    h->eventTrigger = go->AddComponent<EventTrigger>();
    h->m_rb = go->AddComponent<Rigidbody2D>();
    h->m_rb->isKinematic = true;
    h->m_rb->gravityScale = 0;
    h->m_col = go->AddComponent<CircleCollider2D>();
    h->m_col->radius = sv::blockColliderRadius;
    h->m_TxtTmp = InkBlockNumber(MakeText(engine, "Num", go, {124, 80}, {0, 2}, 52, "2"), 0);
    h->m_TxtTmp->outlineWidth = 3;
    // The coin badge sits on the middle of the block's top edge, clear of the widest number
    // below it.
    GameObject* coin = Make(engine, "Coin", go, {30, 30}, {0, 53});
    h->coinImg = coin->AddComponent<Image>();
    h->coinImg->SetSprite("coin_badge");
    h->coinImg->raycastTarget = false;
    coin->SetActive(false);
    return h;
}

void BuildCells(Engine& engine, Map* map) {
    GameObject* mapObject = map->gameObject();
    for (int i = 0; i < Map::kCells; ++i) {
        int x = i % Map::kWidth, y = i / Map::kWidth;
        GameObject* go =
            Make(engine, "Cell " + std::to_string(i), mapObject, {134, 116}, Map::CellCentre(x, y));
        go->SetTag("Map");
        go->SetLayer(i > Map::kLastBlockCell ? kLayerRay : kLayerRay2);
        auto* p = go->AddComponent<MapPoint>();
        p->m_Sorting = go->AddComponent<Canvas>();
        p->m_Sorting->overrideSorting = true;
        p->m_Sorting->sortingOrder = -2;
        p->m_Ghost = go->AddComponent<CanvasGroup>();
        p->m_Img = go->AddComponent<Image>();
        p->m_Img->SetSprite("cell_empty");
        p->m_Img->type = ImageType::Filled;
        p->m_Img->fillMethod = FillMethod::Vertical;
        p->m_Img->fillOrigin = 1;  // shows from the top down, as the board grows downwards
        p->m_Img->fillAmount = y == 6 ? 1.0f : 0.0f;
        p->m_Img->raycastTarget = false;
        if (i > Map::kLastBlockCell) p->m_Img->fillAmount = 0;  // the ceiling is never drawn
        p->m_TxtTmp = MakeText(engine, "Num", go, {124, 80}, {0, 2}, 46);
        p->m_TxtTmp->color = Color::White().WithAlpha(0.9f);
        // Hexagons that tile the board without gaps: a cast meets a cell on one of its six faces,
        // so the probe along that face's normal always finds the neighbour on that side.
        go->AddComponent<PolygonCollider2D>()->SetRegular(6, sv::cellColliderRadius, 0);
        map->mapPoints[static_cast<std::size_t>(i)] = p;
    }
}

GameObject* BuildWall(Engine& engine, const char* name, GameObject* parent, float x) {
    GameObject* wall = Make(engine, name, parent, {40, 2400}, {x, 0});
    wall->SetTag("Wall");
    wall->SetLayer(kLayerRay);
    auto* box = wall->AddComponent<BoxCollider2D>();
    box->size = {40, 2400};
    auto* rail = Make(engine, "Rail", wall, {6, 1500}, {x < 0 ? 17.0f : -17.0f, 120})->AddComponent<Image>();
    rail->color = Color::White().WithAlpha(0.12f);
    rail->raycastTarget = false;
    return wall;
}

}  // namespace

void BuildGameScene(Engine& engine, SceneRefs& refs) {
    AddBoardSprites();
    AddTutorialSprites();  // the panels and buttons every screen uses
    Vibration::Reset();    // found again by the advertising start-up of this scene
    PhysicsWorld2D& world = engine.physics();
    world.SetLayerName(kLayerRay, "Ray");
    world.SetLayerName(kLayerRay2, "Ray2");
    // The trigger contacts are paired in cells of about one block: 134 layout units on the board,
    // of the 1920 that the view's 10 world units span.
    world.contactCellSize = 134 * sv::boardScale * 10 / 1920;
    GameObject* canvas = refs.canvasObject;

    // ---- managers that live for the whole run
    // The player's data and settings are on it already: they wake first.
    GameObject* managers = engine.Find("Managers");
    if (!managers) managers = engine.CreateObject("Managers");
    auto* ui = managers->AddComponent<UIManager>();
    auto* sound = managers->AddComponent<SoundManager>();
    managers->AddComponent<SequenceManager>();
    GameObject* music = engine.CreateObject("Music", managers);
    sound->bgmSource = music->AddComponent<AudioSource>();
    GameObject* effects = engine.CreateObject("Effects", managers);
    sound->sfxSource = effects->AddComponent<AudioSource>();
    // The clips never change: made once per run, on their own thread from the start, and taken
    // when the game first plays a sound.
    StartBuildingGameSounds();
    sound->bgmSource->SetLoop(true);
    sound->takeClips = [](SoundManager& s) {
        const GameSounds& clips = TheGameSounds();
        s.sfxClips = clips.effects;
        s.sfxTiers["Merge"] = clips.mergeTiers;
        if (s.bgmSource) s.bgmSource->SetClip(clips.music);
    };

    // Free pooled objects wait here, switched off, inside the canvas so they keep their layout.
    GameObject* pool = Make(engine, "Pool", canvas);
    pool->AddComponent<PoolManager>();
    GameObject* templates = Make(engine, "Templates", canvas);
    templates->SetActive(false);

    // ---- the game screen
    // Hidden until a game starts: the intro, then the title, come first.
    GameObject* gameScreen = MakeScreen(engine, "GameUI", canvas, false);
    auto* gameUI = gameScreen->AddComponent<GameUI>();
    refs.screens.push_back(gameScreen);

    GameObject* board = Make(engine, "Board", gameScreen);
    board->transform().SetLocalScale(sv::boardScale);
    GameObject* mapObject = Make(engine, "Map", board, {}, {0, sv::boardOffsetY});
    auto* map = mapObject->AddComponent<Map>();
    BuildCells(engine, map);

    const float wallX = (2 * 103.92f + 67 + 24) * sv::boardScale + 20;
    BuildWall(engine, "WallLeft", gameScreen, -wallX);
    BuildWall(engine, "WallRight", gameScreen, wallX);

    GameObject* deadLine = Make(engine, "DeadLine", gameScreen, {1080, 30}, {0, sv::deadLineY});
    auto* zone = deadLine->AddComponent<BoxCollider2D>();
    zone->size = {1080, 30};
    zone->isTrigger = true;
    deadLine->AddComponent<DeadLine>();
    auto* deadMark = Make(engine, "Mark", deadLine, {2 * wallX, 4})->AddComponent<Image>();
    deadMark->color = Color::Hex(0xFF6E8A, 0.35f);
    deadMark->raycastTarget = false;

    GameObject* warningLine = Make(engine, "WaringLine", gameScreen, {10, 10}, {0, sv::warningLineY});
    GameObject* warningObj = MakeScreen(engine, "WaringObj", gameScreen, false);
    auto* glow = Make(engine, "Glow", warningObj, {1080, 520}, {0, -700})->AddComponent<Image>();
    glow->SetSprite("warning_glow");
    glow->raycastTarget = false;
    GameObject* lineObject = Make(engine, "Line1", gameScreen, {10, 10}, {0, sv::deadLineY});
    auto* line1 = lineObject->AddComponent<ParticleSystem>();
    line1->playOnEnable = false;
    line1->loop = true;
    line1->startLifetime = {0.8f, 1.4f};
    line1->startSpeed = {20, 60};
    line1->startSize = {8, 18};
    line1->startColor = Color::Hex(0xFF6E8A);
    line1->emission.rateOverTime = 40;
    line1->shape.type = ParticleShapeType::Edge;
    line1->shape.length = 2 * wallX;
    line1->overLifetime.colorEnd = Color::White().WithAlpha(0);

    // Markers in the world: one unit of length, and a block's radius in casts.
    GameObject* normalPoint = engine.CreateObject("NormalPoint");
    normalPoint->transform().SetPosition({sv::normalLength, 0, 0});
    GameObject* radiusPoint = engine.CreateObject("RadiusPoint");
    radiusPoint->transform().SetPosition({sv::blockRadius, 0, 0});

    // The launcher: its stand, the block waiting in it (it rises into place after each shot), the
    // aim dots, and the drag hint that shows where to pull at the start of a game.
    GameObject* launcher = Make(engine, "Shooter", gameScreen, {220, 220}, {0, sv::launcherY});
    auto* stand = launcher->AddComponent<Image>();
    stand->SetSprite("launcher");
    stand->raycastTarget = false;
    auto* shooter = launcher->AddComponent<Shooter>();
    shooter->m_camera = refs.camera;
    GameObject* holder = Make(engine, "Holder", launcher, {134, 116});
    holder->AddComponent<RectMask2D>();
    GameObject* current = Make(engine, "CurrentBlock", holder, {134, 116});
    shooter->currentBlockRectTran = current;
    shooter->currentBlockImg = current->AddComponent<Image>();
    shooter->currentBlockImg->SetSprite(BlockSpriteName(0));
    shooter->currentBlockImg->raycastTarget = false;
    shooter->currentBlockTxtTmp =
        InkBlockNumber(MakeText(engine, "Num", current, {124, 80}, {0, 2}, 46, "2"), 0);
    shooter->currentBlockTxtTmp->outlineWidth = 3;
    GameObject* shotCoin = Make(engine, "Coin", current, {34, 34}, {38, 34});
    shooter->coinImg = shotCoin->AddComponent<Image>();
    shooter->coinImg->SetSprite("coin_badge");
    shooter->coinImg->raycastTarget = false;
    shotCoin->SetActive(false);

    GameObject* hint = Make(engine, "TouchHint", gameScreen, {150, 150}, {-190, sv::launcherY + 330});
    auto* hand = hint->AddComponent<Image>();
    hand->SetSprite("touch_hint");
    hand->raycastTarget = false;
    Tweens::DoScale(hint, 0.85f, 0.6f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo).SetUnscaled();
    hint->SetActive(false);

    // Head-up counters.
    GameObject* hud = Make(engine, "Hud", gameScreen, {1080, 200}, {0, 860});
    GameObject* gScore = Make(engine, "Score", hud, {500, 160}, {0, 0});
    MakeText(engine, "Label", gScore, {500, 40}, {0, 48}, 30, "SCORE")->color =
        Color::White().WithAlpha(0.6f);
    gameUI->scoreTxt = MakeText(engine, "Value", gScore, {500, 90}, {0, -12}, 76, "0");
    GameObject* gBest = Make(engine, "Best", hud, {300, 120}, {-370, 10});
    MakeText(engine, "Label", gBest, {300, 40}, {0, 30}, 30, "BEST")->color = Color::White().WithAlpha(0.6f);
    gameUI->bestScoreTxt = MakeText(engine, "Value", gBest, {300, 60}, {0, -14}, 40, "0");
    // The coins, where every screen shows them: the counter itself opens the coin shop.
    gameUI->coins = kit::MakeCoinCounter(engine, gameScreen, scene::Call(&GameUI::Coin));
    gameUI->coinTxt = gameUI->coins->count;
    GameObject* gCoin = gameUI->coins->gameObject();
    GameObject* coinIcon = gameUI->coins->icon->gameObject();
    // The next-number preview beside the launcher (shown while the preview is unlocked).
    // The group (hidden during the tutorial) holds the preview panel, which shows only once the
    // preview is unlocked for the game.
    GameObject* gNextGroup = Make(engine, "NextGroup", gameScreen, {200, 200}, {300, sv::launcherY});
    GameObject* gNext = Make(engine, "Next", gNextGroup, {200, 200});
    MakeText(engine, "Label", gNext, {200, 40}, {0, 72}, 30, "NEXT")->color = Color::White().WithAlpha(0.6f);
    GameObject* nextBlock = Make(engine, "Block", gNext, {100, 87}, {0, -10});
    shooter->nextBlockImg = nextBlock->AddComponent<Image>();
    shooter->nextBlockImg->SetSprite(BlockSpriteName(0));
    shooter->nextBlockImg->raycastTarget = false;
    shooter->nextBlockTxtTmp =
        InkBlockNumber(MakeText(engine, "Num", nextBlock, {94, 60}, {0, 2}, 34, ""), 0);
    gNext->SetActive(false);

    // ---- templates
    Hexagon* hexagonTemplate = BuildHexagon(engine, templates);
    hexagonTemplate->factory = [](Engine& e) -> Recycler* {
        return BuildHexagon(e, PoolManager::Instance ? PoolManager::Instance->gameObject() : nullptr);
    };
    EffectTemplates fx = BuildEffectTemplates(engine, templates);
    HammerAnimation* hammer = BuildHammerAnimation(engine, gameScreen);

    // ---- the game controller, with its scene references and values
    auto* gm = managers->AddComponent<GameManager>();
    gm->m_Shooter = shooter;
    ui->launcher = shooter;
    // Keys and the pad aim only while the game screen is on top, as a finger only aims at a board
    // no screen covers.
    shooter->screenOverGame = [ui] { return !ui->IsOnTop(ui->gameUI); };
    gm->m_Map = map;
    gm->mapParent = board;
    gm->gameUITran = gameScreen;
    gm->coinTran = coinIcon;
    gm->waringLine = warningLine;
    gm->waringObj = warningObj;
    gm->line1 = line1;
    gm->normalPoint = normalPoint;
    gm->radiusPoint = radiusPoint;
    gm->g_score = gScore;
    gm->g_bestScore = gBest;
    gm->g_nextBlock = gNextGroup;
    gm->g_coin = gCoin;
    gm->touchImage = hint;
    gm->touchTran = hint;
    gm->hexagonTemplate = hexagonTemplate;
    // The board's effects, made where the game controller asks for them.
    auto* boardFx = managers->AddComponent<BoardEffects>();
    boardFx->game = gm;
    boardFx->mapParent = board;
    boardFx->gameUITran = gameScreen;
    boardFx->coinTran = coinIcon;
    boardFx->mergeEffectTemplate = fx.merge;
    boardFx->comboEffectTemplate = fx.combo;
    boardFx->comboEffect2Template = fx.combo2;
    boardFx->scoreEffectTemplate = fx.score;
    boardFx->comboTxtEffectTemplate = fx.comboTxt;
    boardFx->coinEffectTemplate = fx.coin;
    boardFx->breakHexagonTemplate = fx.breakHexagon;
    boardFx->glowEffectTemplate = fx.glow;
    gm->mapSprite = "cell_empty";
    for (int i = 0; i < 19; ++i) {
        gm->blockSprites[static_cast<std::size_t>(i)] = BlockSpriteName(i);
        gm->blockInk[static_cast<std::size_t>(i)] = sv::BlockNumberInk(i);
        gm->effectColor[static_cast<std::size_t>(i)] = sv::BlockEffectColor(i);
    }
    gm->downSpeed = sv::downSpeed;
    gm->firstUp = sv::firstUp;
    gm->mergeUp = sv::mergeUp;
    gm->radiusControl = sv::radiusControl;
    (void)kLayoutPerWorld;
    // ---- the screens around a game, and the outside services
    ScreenContext screens{engine, refs, canvas, gameScreen, managers, ui, gameUI, gm};
    ui->gameUI = gameScreen;
    BuildHudScreens(screens);
    // The floating texts stay below the counters and the buttons across the top of the game screen.
    boardFx->topBar = {hud};
    for (const char* name : {"Pause", "Record", "Coin"}) {
        if (GameObject* button = gameScreen->Find(name))
            boardFx->topBar.push_back(button);
        else
            LogWarning(std::string("GameUI: no ") + name + " button for the floating texts to keep clear of");
    }
    // Above the head-up display's buttons: the tutorial's panels take every touch while they show.
    BuildTutorialOverlay(engine, gameScreen, gm);
    BuildEndScreens(screens);
    BuildAroundScreens(screens);
    BuildOtherScreens(screens);
    BuildServices(screens);
    BuildPushServices(screens);
    BuildReminders(screens);

    // ---- what the game tells the layers above the board
    auto* gameScreens = managers->AddComponent<GameScreens>();
    gameScreens->ui = ui;
    gameScreens->hud = gameUI;
    gameScreens->boost = ComponentOf<BoostUI>(ui->boostUI);
    gameScreens->revive = ComponentOf<ReviveUI>(ui->reviveUI);
    gameScreens->result = ComponentOf<ResultUI>(ui->resultUI);
    gameScreens->reward = ComponentOf<RewardUI>(ui->rewardUI);
    gameScreens->numberSelect = ComponentOf<NumberSelectUI>(ui->numberSelectUI);
    ConnectGameEvents(*gm, {sound, boardFx, hammer, gameScreens});
}

}  // namespace numivo
