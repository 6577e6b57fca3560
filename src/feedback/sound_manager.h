// The game's sound: short effects played by name on one source (they overlap), and one looping
// music track on another, each muted by its switch in the settings. "Block" sounds at most once
// per 0.1 s, so blocks landing together make one knock. An effect that rises with what it is about
// ("Merge", with the merged number) has a clip for each tier of that number and plays the one of
// the number it is given, under its one name. The clips may be made elsewhere and taken only when
// the first sound is played (takeClips), so that making them never holds up the start.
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
    // By effect name, lowest first: the clip for a number's tier (see Tier). An effect without
    // tiers plays its clip of sfxClips whatever the number.
    std::map<std::string, std::vector<std::shared_ptr<const AudioClip>>, std::less<>> sfxTiers;
    // Called once, at the first sound the game plays (SfxPlay, SfxPlay2, BgmPlay), where the clips
    // are made elsewhere: fills sfxClips, sfxTiers and the music source's clip, waiting for them if
    // they are not ready yet.
    std::function<void(SoundManager&)> takeClips;
    bool blockSound = false;
    // Told the name of every effect that starts playing (muted ones too): for tests and logs.
    std::function<void(const std::string&)> onPlayed;

    // `number` is what the sound is about, for the effects with tiers: the merged number for "Merge"
    // (4 for 2 + 2). Numbers past the last tier play the highest; 0 and below, the lowest.
    void SfxPlay(const std::string& name, int number = 0);
    // The tier of a number: 4 and below are tier 0, and every doubling one higher (8 is 1, 512 is 7).
    static int Tier(int number);
    void SfxPlayButtonClick() { SfxPlay("Button Click"); }
    void SfxPlay2(const std::string& name);
    void SfxStop();
    void BgmPlay();
    void BgmStop();
    void BgmPitch(float value);
    void SfxOnOff();
    void BgmOnOff();
    void DelayBlockSound();

private:
    void TakeClips();
};

}  // namespace numivo
