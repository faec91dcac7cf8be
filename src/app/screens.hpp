#pragma once
// The order of the screens of one run.

#include <iosfwd>

#include "app/app.hpp"
#include "app/options.hpp"

namespace tv {

// Runs the screens until the player leaves; returns the exit status.
//
// --character FILE plays that record offline and --offline a fresh offline
// character, both without the menu screens. Otherwise: the accounts file and
// its administrator entry, the splash, then login → character selection →
// creation or play, against the game server. `out` receives the line of a
// refused character creation.
int run_screens(AppContext& app, const Options& opts, std::ostream& out);

}  // namespace tv
