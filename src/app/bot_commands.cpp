#include "app/bot_commands.h"

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "app/script_runner.h"
#include "core/game_manager.h"
#include "core/hexagon.h"
#include "core/map.h"
#include "core/map_point.h"
#include "data/game_data_manager.h"
#include "platform/camera.h"
#include "platform/event_system.h"
#include "platform/input.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "services/ads_manager.h"
#include "services/local_ad_network.h"
#include "core/pool_manager.h"
#include "ui/ui_manager.h"

namespace numivo {

namespace {

// Bounds far above what a game reaches (a full board with every effect running is some hundreds
// of pooled objects); a leak passes them within minutes.
constexpr std::size_t kMostPooled = 3000;
constexpr std::size_t kMostObjects = 40000;
// A shot, a settling pass or a reward's display that has not ended in a minute never will.
constexpr double kLongestWait = 60.0;
constexpr int kHighestNum = 30;
constexpr int kGridCells = Map::kWidth * (Map::kHeight - 1);  // the row above is the ceiling

// The state changes the game makes, one at a time (a frame may hold two of them).
bool OneStep(GameState from, GameState to) {
    using S = GameState;
    const bool playing = from == S::FIRSTSHOOT || from == S::SHOOT || from == S::CHECK || from == S::EFFECT ||
                         from == S::ITEM || from == S::PAUSE;
    switch (to) {
        case S::NONE:
            return true;  // the game is cleared
        // A new game; the tap to continue, which restores the state kept before a pause or an item.
        case S::FIRSTSHOOT:
            return from == S::NONE || from == S::PAUSE || from == S::ITEM;
        case S::SHOOT:
            return true;  // a settling pass at rest; the tap to continue
        case S::CHECK:
            return from == S::FIRSTSHOOT || from == S::SHOOT || from == S::PAUSE;
        case S::EFFECT:
            return from == S::SHOOT || from == S::PAUSE;  // a reward; back from a pause
        case S::ITEM:
            return playing;  // an item armed
        case S::PAUSE:
            return playing || from == S::NONE || from == S::REVIVE;  // pause, resume, revive
        case S::REVIVE:
            return playing;
        case S::GAMEOVER:
            return playing || from == S::REVIVE;
    }
    return false;
}

// Two changes may fall in one frame when a settling pass ends: the game is back at SHOOT and a
// shot or a reward's display follows at once.
bool Allowed(GameState from, GameState to) {
    if (from == to || OneStep(from, to)) return true;
    return OneStep(from, GameState::SHOOT) && OneStep(GameState::SHOOT, to);
}

// A small, fully specified random source, so that a seed replays the same game everywhere.
class SplitMix {
public:
    explicit SplitMix(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    double Between(double lo, double hi) {
        return lo + (hi - lo) * static_cast<double>(Next() >> 11) * 0x1.0p-53;
    }

private:
    std::uint64_t state_;
};

// The buttons that spend coins or items: a saving player (`bot ... earn`) never presses them, so
// that every balance can only grow, and a balance that goes back after a crash is a loss.
bool Spends(const GameObject* button) {
    const std::string& name = button->name();
    const std::string parent = button->parent() ? button->parent()->name() : std::string();
    return name == "CoinRevive" || name == "NextBlockCoin" ||
           (parent == "GameUI" && (name == "Hammer" || name == "Number")) ||
           name.rfind("PurchaseHammer", 0) == 0 || name.rfind("PurchaseNumber", 0) == 0 ||
           (parent == "BoostUI" && name == "Coin");
}

class Bot {
public:
    Bot(ScriptRunner& runner, GameApp& app, std::uint64_t seed, bool earnOnly)
        : runner_(runner), app_(app), seed_(seed), earnOnly_(earnOnly), random_(seed) {}

    std::string Play(double seconds) {
        const long long frames = static_cast<long long>(seconds * kTargetFrameRate);
        app_.SetFrameObserver([this] { CheckFrame(); });
        std::string fault;
        while (fault.empty() && frames_ < frames) {
            fault = Act();
            if (fault.empty()) fault = fault_;
        }
        app_.SetFrameObserver(nullptr);
        runner_.out() << nlohmann::ordered_json{{"bot",
                                                 {{"seed", seed_},
                                                  {"frames", frames_},
                                                  {"shots", shots_},
                                                  {"restarts", restarts_},
                                                  {"peakPooled", peakPooled_},
                                                  {"peakObjects", peakObjects_},
                                                  {"fault", fault}}}}
                             .dump()
                      << '\n';
        return fault;
    }

private:
    Engine& engine() { return app_.engine(); }

    std::string Line(const std::string& line) {
        Did(line);
        ScriptRunner::LineResult r = runner_.RunLine(line);
        if (r.status == ScriptRunner::Status::Error) return Where() + "'" + line + "' failed: " + r.message;
        return {};
    }

    std::string Wait(double seconds) {
        return Line("frames " + std::to_string(static_cast<long long>(seconds * 60)));
    }

    bool AdShowing() {
        AdsManager* ads = AdsManager::Instance;
        auto* network = ads ? dynamic_cast<LocalAdNetwork*>(ads->network()) : nullptr;
        return network && network->showing();
    }

    // Every button a finger could press now: shown, and the topmost thing under its centre.
    std::vector<GameObject*> PressableButtons() {
        std::vector<GameObject*> out;
        GameObject* canvas = app_.scene().canvasObject;
        Camera* cam = engine().mainCamera();
        if (!canvas || !cam) return out;
        buttons_.clear();
        canvas->GetComponentsInChildren(buttons_, false);
        for (Button* b : buttons_) {
            if (!b->isActiveAndEnabled() || !b->interactable()) continue;
            if (earnOnly_ && Spends(b->gameObject())) continue;
            Vec2 at = CentreOf(b->gameObject());
            GameObject* hit = engine().events().Raycast(at);
            if (hit && (hit == b->gameObject() || hit->IsDescendantOf(b->gameObject())))
                out.push_back(b->gameObject());
        }
        return out;
    }

    Vec2 CentreOf(GameObject* go) {
        Rect r = go->transform().rect();
        Vec2 world = go->transform().LocalToWorld().Apply(r.Center());
        return engine().mainCamera()->WorldToScreen().Apply(world);
    }

    void Press(Vec2 at) {
        std::string what = "a press at " + std::to_string(static_cast<int>(at.x)) + "," +
                           std::to_string(static_cast<int>(at.y));
        if (GameObject* hit = engine().events().Raycast(at))
            what += " on " + (hit->parent() ? hit->parent()->name() + "/" : std::string()) + hit->name();
        Did(what);
        InputState& in = engine().input();
        in.QueuePointerDown(at);
        runner_.StepFrames(1);
        in.QueuePointerUp(at);
        runner_.StepFrames(1);
    }

    std::string Act() {
        if (engine().quitRequested()) {
            ++restarts_;
            return Line("restart");  // the player left the game; they start it again
        }
        if (AdShowing()) {
            if (std::string f = Wait(random_.Between(0, 6)); !f.empty()) return f;
            if (!AdShowing()) return {};
            return Line(random_.Below(2) ? "ad finish" : "ad close");
        }
        // In play, mostly shots, as a player's are.
        GameManager* gm = GameManager::Instance;
        const bool onBoard = gm && UIManager::Instance && UIManager::Instance->Peek() == "GameUI";
        if (onBoard && (gm->m_State == GameState::FIRSTSHOOT || gm->m_State == GameState::SHOOT) &&
            random_.Below(100) < 85) {
            if (std::string f = Line("shoot " + std::to_string(random_.Between(10, 170))); !f.empty())
                return f;
            return Wait(random_.Between(0, 0.4));
        }
        // While the shot settles, mostly watch it.
        if (onBoard && gm->m_State == GameState::CHECK && random_.Below(100) < 80)
            return Wait(random_.Between(0.1, 0.5));
        const int roll = random_.Below(1000);
        if (roll < 550) {
            std::vector<GameObject*> buttons = PressableButtons();
            if (buttons.empty()) return Wait(0.2);
            Press(
                CentreOf(buttons[static_cast<std::size_t>(random_.Below(static_cast<int>(buttons.size())))]));
            return {};
        }
        if (roll < 700) return Wait(random_.Between(0.1, 2.5));
        if (roll < 780) return Line("key back");
        if (roll < 800) return Line("key r");
        if (roll < 830) {
            if (std::string f = Line("pause"); !f.empty()) return f;
            if (std::string f = Wait(random_.Between(0, 8)); !f.empty()) return f;
            return Line("resume");
        }
        if (roll < 950 && !earnOnly_) {
            Press(app_.ReferenceToScreen({static_cast<float>(random_.Between(0, 1080)),
                                          static_cast<float>(random_.Between(0, 1920))}));
            return {};
        }
        if (roll < 960)
            return Line("push reward 0 " + std::to_string(random_.Below(120)) + " A gift from the bot");
        if (roll < 963) {
            ++restarts_;
            return Line("restart");
        }
        return Wait(random_.Between(0, 0.2));
    }

    std::string Where() const {
        return "frame " + std::to_string(frames_) + " (seed " + std::to_string(seed_) + "): ";
    }

    // What the bot did, with the frame and the state it was done in: a fault's report carries the
    // last few, since the cause of a wrong state is seldom the action just before it.
    void Did(const std::string& what, bool action = true) {
        if (action) lastAction_ = what;
        std::string entry = std::to_string(frames_) + " " + (known_ ? ToString(state_) : "?") + ": " + what;
        if (history_.size() < kHistory) {
            history_.push_back(std::move(entry));
        } else {
            history_[historyNext_] = std::move(entry);
        }
        historyNext_ = (historyNext_ + 1) % kHistory;
    }

    // The last `count` entries of the history, oldest first.
    std::vector<std::string> Recent(std::size_t count) const {
        std::vector<std::string> out;
        const std::size_t n = std::min(count, history_.size());
        for (std::size_t i = history_.size() - n; i < history_.size(); ++i)
            out.push_back(history_[(historyNext_ + i) % history_.size()]);
        return out;
    }

    void Fault(const std::string& what) {
        if (!fault_.empty()) return;
        fault_ = Where() + what + " (the last action: " + lastAction_ + ")";
        // A state that stays wrong was often entered long before: the actions up to its last change.
        runner_.out() << "the bot's actions up to the last change of state (frame, state: action):\n";
        for (const std::string& entry : lastChange_) runner_.out() << "  " << entry << '\n';
        runner_.out() << "the bot's last actions:\n";
        for (const std::string& entry : Recent(kHistory)) runner_.out() << "  " << entry << '\n';
    }

    // What a game that waits is waiting for: its blocks not at rest, and what is open over it.
    static std::string Waiting(const GameManager& gm) {
        std::string out = "previous state " + std::string(ToString(gm.previousState));
        for (const Hexagon* h : gm.BoardHexagons()) {
            if (h->m_State == HexagonState::NONE) continue;
            const Vec3 at = h->transform().position();
            out += "; block " + std::to_string(h->num) + " " + ToString(h->m_State) + " in cell " +
                   (h->m_mapPoint ? std::to_string(h->m_mapPoint->index) : std::string("none")) + " at " +
                   std::to_string(at.x) + "," + std::to_string(at.y);
        }
        if (UIManager::Instance)
            for (const std::string& screen : UIManager::Instance->openScreens()) out += "; open " + screen;
        if (gm.stateFlag) out += "; a block is rising";
        if (gm.itemUsing) out += "; an item is in use";
        return out;
    }

    // After every frame, whoever stepped it.
    void CheckFrame() {
        ++frames_;
        if (!app_.booted()) return;
        Engine& e = engine();
        if (&e != engine_) {  // a relaunch: a new game starts from its own beginning
            engine_ = &e;
            known_ = false;
            waitingSince_ = -1;
        }
        GameManager* gm = GameManager::Instance;
        if (gm) {
            const GameState s = gm->m_State;
            // The tutorial leads the player through its own steps.
            if (known_ && !gm->tutorialPlay && !Allowed(state_, s))
                Fault(std::string("the state went from ") + ToString(state_) + " to " + ToString(s));
            if (known_ && s == GameState::CHECK && state_ != GameState::CHECK) ++shots_;
            if (known_ && s != state_) {
                Did(std::string("the state becomes ") + ToString(s) + " (previous " +
                        ToString(gm->previousState) + ")",
                    false);
                lastChange_ = Recent(kAroundChange);
            }
            state_ = s;
            known_ = true;
            const bool waiting = s == GameState::CHECK || s == GameState::EFFECT;
            if (!waiting || e.applicationPaused()) {
                waitingSince_ = -1;
            } else if (waitingSince_ < 0) {
                waitingSince_ = e.time().unscaledTime;
            } else if (e.time().unscaledTime - waitingSince_ > kLongestWait && e.time().timeScale > 0) {
                Fault(std::string("the game has waited in ") + ToString(s) + " for a minute (" +
                      Waiting(*gm) + ")");
            }
            if (gm->score.GetInt() < 0) Fault("the score is below zero");
            if (gm->m_Map) {
                for (int i = 0; i < Map::kCells; ++i) {
                    MapPoint* p = gm->m_Map->mapPoints[static_cast<std::size_t>(i)];
                    if (!p || !p->m_Hexagon) continue;
                    const Hexagon* h = p->m_Hexagon;
                    if (i >= kGridCells) Fault("a block sits in the ceiling row, cell " + std::to_string(i));
                    if (h->m_mapPoint != p)
                        Fault("the block in cell " + std::to_string(i) + " belongs elsewhere");
                    if (h->num < 0 || h->num > kHighestNum)
                        Fault("the block in cell " + std::to_string(i) + " has number " +
                              std::to_string(h->num));
                }
            }
        }
        if (GameDataManager* data = GameDataManager::Instance) {
            if (data->gameData.coin.GetInt() < 0) Fault("the coins are below zero");
            if (data->gameData.hammer.GetInt() < 0) Fault("the hammers are below zero");
            if (data->gameData.changer.GetInt() < 0) Fault("the number changers are below zero");
        }
        if (PoolManager* pools = PoolManager::Instance) {
            std::size_t pooled = 0;
            for (const auto& [templ, instances] : pools->objectPools) pooled += instances.size();
            peakPooled_ = std::max(peakPooled_, pooled);
            if (pooled > kMostPooled) Fault("the pools hold " + std::to_string(pooled) + " objects");
        }
        peakObjects_ = std::max(peakObjects_, e.objectCount());
        if (e.objectCount() > kMostObjects)
            Fault("the scene holds " + std::to_string(e.objectCount()) + " objects");
    }

    ScriptRunner& runner_;
    GameApp& app_;
    std::uint64_t seed_;
    bool earnOnly_;
    SplitMix random_;
    std::vector<Button*> buttons_;
    std::string fault_;
    std::string lastAction_;
    static constexpr std::size_t kHistory = 64;
    static constexpr std::size_t kAroundChange = 24;
    std::vector<std::string> lastChange_;
    std::vector<std::string> history_;
    std::size_t historyNext_ = 0;
    long long frames_ = 0;
    long long shots_ = 0;
    int restarts_ = 0;
    std::size_t peakPooled_ = 0;
    std::size_t peakObjects_ = 0;
    Engine* engine_ = nullptr;
    bool known_ = false;
    GameState state_ = GameState::NONE;
    double waitingSince_ = -1;
};

}  // namespace

void AddBotCommands(ScriptRunner& runner, GameApp& app) {
    runner.AddCommand(
        "bot", {1, 3, "bot SECONDS [SEED [earn]]", [&runner, &app](const ScriptArgs& a) -> std::string {
                    double seconds = 0;
                    if (!ScriptRunner::ParseNumber(a[0], seconds) || seconds < 0 || seconds > 7 * 24 * 3600)
                        return "expects seconds of play from 0 to a week, got '" + a[0] + "'";
                    long long seed = 1;
                    if (a.size() > 1 && (!ScriptRunner::ParseWhole(a[1], seed) || seed <= 0))
                        return "expects a seed above 0, got '" + a[1] + "'";
                    if (a.size() > 2 && a[2] != "earn")
                        return "the third word may only be 'earn', got '" + a[2] + "'";
                    Bot bot(runner, app, static_cast<std::uint64_t>(seed), a.size() > 2);
                    return bot.Play(seconds);
                }});
}

}  // namespace numivo
