/*
 * Copies a block's ink onto its number's label, ignoring a null label.
 */
#include "core/block_ink.h"

#include "platform/ui.h"

namespace numivo {

void ApplyInk(TextLabel* label, const BlockInk& ink) {
    if (!label) return;
    label->color = ink.text;
    label->outlineColor = ink.outline;
}

}  // namespace numivo
