#pragma once

#include <span>

#include "game/game.h"

namespace zarkoven {

// The opening sequence before each new game.
void playIntro(Game& game);

// Its three tunes, in the order they play.
std::span<const char* const> introTunes();

}  // namespace zarkoven
