// The pictures of the cross-promotion cards, drawn in code as SVG: an icon and a banner for each of
// our other games (Reefstack: coral blocks stacked under the waves; Marevia: a sail between
// islands) and an icon for Numivo's own card. Each fits its own box, nothing outside it.
#pragma once

namespace numivo {

// Adds "promo_reefstack_icon", "promo_reefstack_banner", "promo_marevia_icon",
// "promo_marevia_banner" and "promo_numivo_icon" to the sprite library.
void AddPromoSprites();

}  // namespace numivo
