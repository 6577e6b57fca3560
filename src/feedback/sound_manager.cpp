/*
 * Keeps a name-to-clip map that is filled in Start and again by TakeClips, which each of the three
 * play calls runs first, so late clips are in place before a lookup. Unknown names and missing
 * sources are passed over silently. The settings reach the sources as mute flags, so a muted sound
 * still runs.
 */
#include "feedback/sound_manager.h"

#include <algorithm>
#include <cstddef>

#include "data/game_setting_manager.h"
#include "platform/audio.h"

namespace numivo {

SoundManager* SoundManager::Instance = nullptr;

const CallTable& SoundManager::Callables() const {
    // SfxPlay hands this method's name to Invoke as a string, so the entry and that string must
    // change together.
    static const CallTable table(&Component::Callables(), {NUMIVO_BIND(SoundManager, DelayBlockSound)});
    return table;
}

void SoundManager::Awake() {
    Instance = this;
    sfxDic.clear();
}

void SoundManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void SoundManager::Start() {
    // Every component exists by now, so the settings are loaded.
    BgmOnOff();
    SfxOnOff();
    for (const auto& clip : sfxClips)
        if (clip) sfxDic.emplace(clip->name(), clip);  // the first clip of a name wins
}

void SoundManager::TakeClips() {
    if (!takeClips) return;
    // Moved out and cleared before the call, so it runs once, even if the callback itself plays a
    // sound.
    auto take = std::move(takeClips);
    takeClips = nullptr;
    take(*this);
    for (const auto& clip : sfxClips)
        if (clip) sfxDic.emplace(clip->name(), clip);
}

int SoundManager::Tier(int number) {
    int tier = 0;
    // For 16 the loop sees 16 and 8 and stops at 4, giving tier 2.
    for (int n = number; n > 4; n /= 2) ++tier;
    return tier;
}

void SoundManager::SfxPlay(const std::string& name, int number) {
    TakeClips();
    auto it = sfxDic.find(name);
    if (it == sfxDic.end() || !sfxSource) return;
    std::shared_ptr<const AudioClip> clip = it->second;
    if (auto tiers = sfxTiers.find(name); tiers != sfxTiers.end() && !tiers->second.empty()) {
        const auto& clips = tiers->second;
        // Capped at the last clip; the emptiness test above keeps size() - 1 from wrapping. A null
        // tier clip falls back to the plain one.
        std::size_t tier = std::min(static_cast<std::size_t>(Tier(number)), clips.size() - 1);
        if (clips[tier]) clip = clips[tier];
    }
    if (name == "Block") {
        // Blocks landing together knock once.
        if (blockSound) return;
        blockSound = true;
        sfxSource->PlayOneShot(clip);
        if (onPlayed) onPlayed(name);
        Invoke("DelayBlockSound", 0.1f);
        return;
    }
    sfxSource->PlayOneShot(clip);
    if (onPlayed) onPlayed(name);
}

void SoundManager::DelayBlockSound() { blockSound = false; }

void SoundManager::SfxPlay2(const std::string& name) {
    TakeClips();
    auto it = sfxDic.find(name);
    if (it == sfxDic.end() || !sfxSource) return;
    sfxSource->Stop();
    sfxSource->SetClip(it->second);
    sfxSource->Play();
}

void SoundManager::SfxStop() {
    if (sfxSource) sfxSource->Stop();
}

void SoundManager::BgmPlay() {
    TakeClips();
    if (!bgmSource) return;
    // Comes before the isPlaying test, because a track silenced by BgmStop is still playing and
    // needs only its volume back.
    bgmSource->SetVolume(1);
    if (bgmSource->isPlaying()) return;
    bgmSource->SetLoop(true);
    bgmSource->Play();
}

void SoundManager::BgmStop() {
    // Silenced, not stopped: the next BgmPlay brings it back where it has got to.
    if (bgmSource) bgmSource->SetVolume(0);
}

void SoundManager::BgmPitch(float value) {
    if (bgmSource) bgmSource->SetPitch(value);
}

void SoundManager::SfxOnOff() {
    if (sfxSource && GameSettingManager::Instance) sfxSource->SetMute(!GameSettingManager::Instance->sfx);
}

void SoundManager::BgmOnOff() {
    if (bgmSource && GameSettingManager::Instance) bgmSource->SetMute(!GameSettingManager::Instance->bgm);
}

}  // namespace numivo
