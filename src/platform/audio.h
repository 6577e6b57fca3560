// Audio (being written; the engine's hook is Update).
#pragma once

namespace numivo {

class AudioEngine {
public:
    virtual ~AudioEngine() = default;
    // Engine hook: called once per frame with the unscaled frame time.
    virtual void Update(float unscaledDeltaTime) = 0;
};

}  // namespace numivo
