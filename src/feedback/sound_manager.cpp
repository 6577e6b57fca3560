#include "feedback/sound_manager.h"

#include "data/game_setting_manager.h"
#include "platform/audio.h"

namespace numivo {

SoundManager* SoundManager::Instance = nullptr;

const CallTable& SoundManager::Callables() const {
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

void SoundManager::SfxPlay(const std::string& name) {
    auto it = sfxDic.find(name);
    if (it == sfxDic.end() || !sfxSource) return;
    if (name == "Block") {
        // Blocks landing together knock once.
        if (blockSound) return;
        blockSound = true;
        sfxSource->PlayOneShot(it->second);
        if (onPlayed) onPlayed(name);
        Invoke("DelayBlockSound", 0.1f);
        return;
    }
    sfxSource->PlayOneShot(it->second);
    if (onPlayed) onPlayed(name);
}

void SoundManager::DelayBlockSound() { blockSound = false; }

void SoundManager::SfxPlay2(const std::string& name) {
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
    if (!bgmSource) return;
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
