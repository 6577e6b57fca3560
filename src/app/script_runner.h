// The headless runner's script: one command per line, '#' starts a comment. Each command drives
// the game through the same inputs a player uses (pointer, keys, application pause) and steps
// frames of exactly 1/60 s. A bad line stops the run with a message that names the line.
//
// Commands: wait SECONDS · frames N · press PATH · tap X Y · down X Y · move X Y · up ·
// key back|r|... (pressed and let go) · hold NAME[+NAME...] SECONDS (keys held together, e.g.
// "hold shift+left 0.5") · pad a|b|start · pad stick X Y (the gamepad's left stick, -1..1 each,
// stays put until moved again) · pause · resume · capture FILE.png · dump · quit
// While the game is in the background (pause), frames pass without game time and input commands
// are refused.
// (X Y in reference-screen pixels, 1080 x 1920, origin top-left). Other parts of the game add
// their own commands with AddCommand.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace numivo {

class Engine;
class GameApp;
class GameObject;

// An object by its path from a root ("Canvas/GameUI/Tutorial/SkipBtn"), or else by a path that
// starts further down ("Tutorial/SkipBtn"): the shallowest object under which the path leads
// somewhere, so scripts need not spell out the canvas and screens around a button. What the
// runner's press finds, and the web shell's numivo_locate.
GameObject* FindByPath(const Engine& engine, const std::string& path);
enum class Key : std::uint8_t;

// The words of one command line after the command's name.
class ScriptArgs {
public:
    ScriptArgs(std::vector<std::string> words, std::string rest) : words_(std::move(words)), rest_(std::move(rest)) {}
    std::size_t size() const { return words_.size(); }
    const std::string& operator[](std::size_t i) const { return words_[i]; }
    // Everything after the first `skip` words, as written (for free text).
    std::string Rest(std::size_t skip) const;

private:
    std::vector<std::string> words_;
    std::string rest_;
};

class ScriptRunner {
public:
    // The result of a command: empty on success, else the message.
    using Handler = std::function<std::string(const ScriptArgs& args)>;
    struct Command {
        int minArgs = 0;
        int maxArgs = 0;  // -1: any number (free text)
        std::string usage;
        Handler handler;
        // The player's own input (a press, a key): refused while the game is in the background,
        // where a phone would not take it either.
        bool playerInput = false;
    };

    ScriptRunner(GameApp& app, std::ostream& out);

    void AddCommand(const std::string& name, Command command);
    void AddInputCommand(const std::string& name, Command command) {
        command.playerInput = true;
        AddCommand(name, std::move(command));
    }

    enum class Status { Continue, Quit, Error };
    struct LineResult {
        Status status = Status::Continue;
        std::string message;
    };
    // Runs one line; comments and blank lines do nothing.
    LineResult RunLine(std::string_view line);
    // Runs a whole script; returns the exit status: 0 when it ends or quits, 2 on a bad line
    // (with "FILE:LINE: message" on standard error, the script's control characters written as
    // escapes such as \x1b).
    int Run(std::istream& in, const std::string& sourceName);
    // A longer line is refused as a bad line (no command is that long).
    static constexpr std::size_t kMaxScriptLineBytes = 64 * 1024;
    // Runs the script in a file; 2 with a message when it is a folder or cannot be read.
    int RunFile(const std::string& path);

    // Helpers for commands.
    void StepFrames(long long frames);
    // Where `dump` and other reports go.
    std::ostream& out() { return out_; }
    // Parses a finite number / a whole number; false when the text is not one.
    static bool ParseNumber(const std::string& text, double& out);
    static bool ParseWhole(const std::string& text, long long& out);

private:
    void AddBuiltInCommands();
    std::string PointerCommand(const ScriptArgs& args, int kind);
    // A key's press, a frame, its release, a frame.
    void PressAndRelease(Key key);
    GameApp& app_;
    std::ostream& out_;
    std::map<std::string, Command, std::less<>> commands_;
    bool quitRequested_ = false;
};

}  // namespace numivo
