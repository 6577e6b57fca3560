// The points of a merge, "+ 128", over the merged block: the request writes the text and grows
// it; the label fades out over the end of its half second. Depends on the pools and the UI text.
#pragma once

#include "core/recycler.h"

namespace numivo {

class TextLabel;

class ScoreEffect : public Recycler {
public:
    TextLabel* m_Txt = nullptr;

    void OnEnable() override;
    void Update() override;

    static constexpr float kLifeSeconds = 0.5f;

private:
    void SetFade(float f);
    float age_ = 0;
    float outlineAlpha_ = -1;  // the outline's own alpha, read the first time it is needed
};

}  // namespace numivo
