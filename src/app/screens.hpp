#pragma once
// The order of the screens of one run.

#include "app/app.hpp"
#include "app/options.hpp"

namespace tv {

// Runs the screens until the player leaves; returns the exit status.
int run_screens(AppContext& app, const Options& opts);

}  // namespace tv
