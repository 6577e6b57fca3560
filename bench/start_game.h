// How the benchmarks reach a game: the way a player does, from the intro through the title's
// play button and the boost offer, with the test advertisements kept out of the way.
#pragma once

namespace numivo::bench {

inline constexpr const char* kStartNewGame =
    "ads fill off\nwait 1.7\npress TitleUI/Play\npress BoostUI/Play\nframes 2\n";

}  // namespace numivo::bench
