/*
 * Puts script commands for the board and the launcher into the runner, and the board's values into
 * the dump. "place", "fire" and "launcher" act on the game objects directly, while "tap-cell" and
 * "shoot" go through queued pointer input and so take the path a finger's press takes. A command
 * returns an empty string on success and a message otherwise. Game objects are looked up through
 * their Instance pointers at each call, so nothing here holds on to one between calls.
 */
#include "app/board_commands.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/dump.h"
#include "app/game_app.h"
#include "app/script_runner.h"
#include "core/game_manager.h"
#include "core/game_progress_data.h"
#include "core/hexagon.h"
#include "core/map.h"
#include "core/map_point.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "launcher/shooter.h"

namespace numivo {

// Declared ahead because AddBoardCommands calls it before its definition below.
void AddLauncherCommands(ScriptRunner& runner, GameApp& app);

namespace {

using json = nlohmann::ordered_json;
constexpr int kHighestNum = 29;  // 2^30 is the largest value a block can show

// Filled by ParseBlock and meaningful only when that returned an empty string; the cell belongs to
// the map.
struct BlockArgs {
    MapPoint* cell = nullptr;
    int num = 0;
    bool coin = false;
};

// INDEX NUM [coin]: a free block cell and an exponent.
std::string ParseBlock(const ScriptArgs& a, BlockArgs& out) {
    // Reads a[0] and a[1] unchecked: the commands using it are registered with a minimum of two
    // words.
    GameManager* gm = GameManager::Instance;
    if (!gm || !gm->m_Map) return "the scene has no board";
    long long index = 0, num = 0;
    // The range is checked on the long long, before the cast to int. Otherwise 4294967296 could
    // wrap to 0 and pass as a valid cell.
    if (!ScriptRunner::ParseWhole(a[0], index) || index < 0 || index > Map::kLastBlockCell)
        return "expects a cell index from 0 to 34, got '" + a[0] + "'";
    if (!ScriptRunner::ParseWhole(a[1], num) || num < 0 || num > kHighestNum)
        return "expects a block number (exponent) from 0 to " + std::to_string(kHighestNum) + ", got '" + a[1] + "'";
    if (a.size() > 2 && a[2] != "coin") return "the third word may only be 'coin', got '" + a[2] + "'";
    out.cell = gm->m_Map->GetMapPoint(static_cast<int>(index));
    // An occupied cell is refused, so neither command puts a second block where one already sits.
    if (out.cell->m_Hexagon) return "cell " + a[0] + " already holds a block";
    out.num = static_cast<int>(num);
    // Any third word other than "coin" has been refused by now, so the count alone decides.
    out.coin = a.size() > 2;
    return {};
}

}  // namespace

// The lambdas keep references to the runner and the app, so both must live as long as the commands
// can be run.
void AddBoardCommands(ScriptRunner& runner, GameApp& app) {
    runner.AddCommand("place", {2, 3, "place INDEX NUM [coin]", [](const ScriptArgs& a) -> std::string {
                                    BlockArgs b;
                                    if (std::string e = ParseBlock(a, b); !e.empty()) return e;
                                    GameManager* gm = GameManager::Instance;
                                    HexagonData data;
                                    data.index = b.cell->index;
                                    data.num = b.num;
                                    data.first = true;
                                    data.hasCoin = b.coin;
                                    // The block must exist before GetLastRow runs, or the row
                                    // found would not take it into account. No frame is stepped
                                    // here, unlike in "fire".
                                    gm->CreateHexagon(data);
                                    // Show the board down to its new lowest row at once.
                                    gm->m_Map->lastRow = gm->m_Map->GetLastRow();
                                    gm->m_Map->DrawMap();
                                    return {};
                                }});
    runner.AddCommand("fire", {2, 3, "fire INDEX NUM [coin]", [&runner](const ScriptArgs& a) -> std::string {
                                   BlockArgs b;
                                   if (std::string e = ParseBlock(a, b); !e.empty()) return e;
                                   GameManager* gm = GameManager::Instance;
                                   // The path is a single point, the target cell's own position,
                                   // so no aiming is worked out: the block is sent to the named
                                   // cell.
                                   std::vector<Vec3> path{b.cell->transform().position()};
                                   gm->CreateHexagon(b.cell, b.num, {}, path, b.coin);
                                   // Only one frame runs, so a script that needs the outcome must
                                   // step further frames itself.
                                   runner.StepFrames(1);
                                   return {};
                               }});
    runner.AddInputCommand("tap-cell",
                           {1, 1, "tap-cell INDEX", [&runner, &app](const ScriptArgs& a) -> std::string {
                                GameManager* gm = GameManager::Instance;
                                long long index = 0;
                                // The index is judged before the board is looked for, so a bad
                                // index is reported even in a scene without one.
                                if (!ScriptRunner::ParseWhole(a[0], index) || index < 0 ||
                                    index > Map::kLastBlockCell)
                                    return "expects a cell index from 0 to 34, got '" + a[0] + "'";
                                Camera* cam = app.engine().mainCamera();
                                if (!gm || !gm->m_Map || !cam) return "the scene has no board";
                                MapPoint* cell = gm->m_Map->GetMapPoint(static_cast<int>(index));
                                Vec3 w = cell->transform().position();
                                Vec2 screen = cam->WorldToScreen().Apply({w.x, w.y});
                                InputState& in = app.engine().input();
                                // Press and release fall on the same point but in separate frames,
                                // so the game sees the pointer down for one frame before it goes
                                // up.
                                in.QueuePointerDown(screen);
                                runner.StepFrames(1);
                                in.QueuePointerUp(screen);
                                runner.StepFrames(1);
                                return {};
                            }});
    AddLauncherCommands(runner, app);
}

namespace {

// A screen point (view pixels) of a world point on the game's plane.
Vec2 ScreenOf(GameApp& app, Vec3 world) {
    Camera* cam = app.engine().mainCamera();
    // Without a main camera every point becomes (0, 0).
    return cam ? cam->WorldToScreen().Apply({world.x, world.y}) : Vec2{};
}

}  // namespace

void AddLauncherCommands(ScriptRunner& runner, GameApp& app) {
    runner.AddInputCommand(
        "shoot", {1, 1, "shoot DEGREES", [&runner, &app](const ScriptArgs& a) -> std::string {
                      double degrees = 0;
                      // Negative angles are accepted too: -270 aims the same way as 90.
                      if (!ScriptRunner::ParseNumber(a[0], degrees) || degrees < -360 || degrees > 360)
                          return "expects an aim angle in degrees (90 is straight up), got '" + a[0] + "'";
                      Shooter* shooter = Shooter::Instance;
                      if (!shooter) return "the scene has no launcher";
                      // Press on the launcher, drag three units out along the angle, release.
                      Vec3 from = shooter->transform().position();
                      double rad = degrees * 3.14159265358979 / 180.0;
                      // At 90 degrees the cosine is about 0 and the sine 1, so the drag ends three
                      // units straight above the launcher; at 0 it ends three units to its right.
                      Vec3 to{from.x + 3.0f * static_cast<float>(std::cos(rad)),
                              from.y + 3.0f * static_cast<float>(std::sin(rad)), from.z};
                      InputState& in = app.engine().input();
                      in.QueuePointerDown(ScreenOf(app, from));
                      runner.StepFrames(1);
                      // The move gets a frame of its own between press and release, so the aim is
                      // seen before the shot. The release repeats the same point and leaves the
                      // angle as it was.
                      in.QueuePointerMove(ScreenOf(app, to));
                      runner.StepFrames(1);
                      in.QueuePointerUp(ScreenOf(app, to));
                      runner.StepFrames(1);
                      return {};
                  }});
    runner.AddCommand("launcher", {2, 2, "launcher CURRENT NEXT", [](const ScriptArgs& a) -> std::string {
                                       long long current = 0, next = 0;
                                       // Both numbers are checked before either is stored, so a
                                       // bad second word leaves the launcher unchanged.
                                       if (!ScriptRunner::ParseWhole(a[0], current) || current < 0 || current > kHighestNum ||
                                           !ScriptRunner::ParseWhole(a[1], next) || next < 0 || next > kHighestNum)
                                           return "expects two block numbers (exponents) from 0 to " +
                                                  std::to_string(kHighestNum) + ", got '" + a[0] + " " + a[1] + "'";
                                       Shooter* shooter = Shooter::Instance;
                                       if (!shooter) return "the scene has no launcher";
                                       shooter->currentNum = static_cast<int>(current);
                                       shooter->nextNum = static_cast<int>(next);
                                       // Called after both fields are set, so the display is
                                       // refreshed from the new pair.
                                       shooter->UpdateDisplays();
                                       return {};
                                   }});
}

void RegisterBoardDump(DumpRegistry& dump) {
    // A function rather than a pointer: each getter asks for the current game when it runs, so a
    // dump after a relaunch does not read an old one. The getters copy it, since this local is
    // gone once registration returns.
    auto gm = [] { return GameManager::Instance; };
    dump.Set("state", [gm] { return json(gm() ? ToString(gm()->m_State) : "NONE"); });
    dump.Set("previousState", [gm] { return json(gm() ? ToString(gm()->previousState) : "NONE"); });
    // The tutorial game runs now: a new player's scripted first board, until its last button.
    dump.Set("tutorial", [gm] { return json(gm() && gm()->tutorialPlay); });
    dump.Set("score", [gm] { return json(gm() ? gm()->score.GetInt() : 0); });
    dump.Set("reviveCount", [gm] { return json(gm() ? gm()->reviveCount : 0); });
    dump.Set("combo", [gm] { return json(gm() ? gm()->combo : 0); });
    // Reads 0 both when the board is at height zero and when there is no board parent.
    dump.Set("mapY", [gm] {
        return json(gm() && gm()->mapParent ? gm()->mapParent->transform().anchoredPosition().y : 0.0f);
    });
    dump.Set("lastRow", [gm] { return json(gm() && gm()->m_Map ? gm()->m_Map->lastRow : 6); });
    dump.Set("cells", [gm] {
        json cells = json::array();
        // Without a game this is an empty array, the same as for an empty board; "launcher" below
        // gives null instead when there is no shooter.
        if (!gm()) return cells;
        for (Hexagon* h : gm()->BoardHexagons()) {
            cells.push_back({{"i", h->m_mapPoint->index},
                             {"num", h->num},
                             {"state", ToString(h->m_State)},
                             {"coin", h->hasCoin}});
        }
        return cells;
    });
    dump.Set("launcher", [] {
        Shooter* s = Shooter::Instance;
        if (!s) return json(nullptr);
        // Each inner pair starts with a string, so the braces build a JSON object, and
        // ordered_json keeps its keys in this order.
        return json{{"current", s->currentNum}, {"next", s->nextNum}, {"numRange", s->numRange}, {"coin", s->hasCoin}};
    });
}

}  // namespace numivo
