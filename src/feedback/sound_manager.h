// The game's sound: short effects played by name on one source (they overlap), and one looping
// music track on another, each muted by its switch in the settings. "Block" sounds at most once
// per 0.1 s, so blocks landing together make one knock.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/object.h"

namespace numivo {

class AudioSource;
class AudioClip;

class SoundManager : public Component {
public:
    NUMIVO_CALLABLES();
    static SoundManager* Instance;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    AudioSource* bgmSource = nullptr;
    AudioSource* sfxSource = nullptr;
    std::vector<std::shared_ptr<const AudioClip>> sfxClips;
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> sfxDic;
    bool blockSound = false;
    // Told the name of every effect that starts playing (muted ones too): for tests and logs.
    std::function<void(const std::string&)> onPlayed;

    void SfxPlay(const std::string& name);
    void SfxPlayButtonClick() { SfxPlay("Button Click"); }
    void SfxPlay2(const std::string& name);
    void SfxStop();
    void BgmPlay();
    void BgmStop();
    void BgmPitch(float value);
    void SfxOnOff();
    void BgmOnOff();
    void DelayBlockSound();
};

}  // namespace numivo
