/*
 * Declares each step of the input chain as a static member with one shared signature, so that
 * steps() can hold all of them as plain function pointers in a fixed array of 21.
 * Game::handle_event runs them in that array's order, which is not the order of the declarations
 * here. It stops at the first result other than Pass. The steps share no state of their own: they
 * read and change the Game they are handed, and the InputState gives the buttons held at the
 * moment of the event.
 */
#pragma once
// The steps of the input chain, in the order the chain runs them. Each step
// looks at one event and either claims it, passes it on, or ends the game.

#include <array>

#include "engine/events.hpp"

namespace tv {

class Game;

// Pass hands the event to the next step. Claimed ends the event's way but lets the frame go on.
// Leave and Quit become FrameOutcome::Leave and FrameOutcome::Quit, and frame returns at once, so
// any later events of that frame are not handled.
enum class StepResult { Pass, Claimed, Leave, Quit };

struct InputChain {
  using Step = StepResult (*)(Game&, const InputEvent&, const InputState&);
  // The size 21 here must match the definition in game_input.cpp and the number of entries listed
  // there.
  static const std::array<Step, 21>& steps();

  static StepResult window_close(Game& g, const InputEvent& e, const InputState& st);
  static StepResult revive(Game& g, const InputEvent& e, const InputState& st);
  static StepResult dialog_click(Game& g, const InputEvent& e, const InputState& st);
  static StepResult shop_click(Game& g, const InputEvent& e, const InputState& st);
  static StepResult sell_click(Game& g, const InputEvent& e, const InputState& st);
  static StepResult gm_panel(Game& g, const InputEvent& e, const InputState& st);
  static StepResult minimap_motion(Game& g, const InputEvent& e, const InputState& st);
  static StepResult hotkey_window(Game& g, const InputEvent& e, const InputState& st);
  static StepResult escape_closes(Game& g, const InputEvent& e, const InputState& st);
  static StepResult modal_claims(Game& g, const InputEvent& e, const InputState& st);
  static StepResult wheel(Game& g, const InputEvent& e, const InputState& st);
  static StepResult border_press(Game& g, const InputEvent& e, const InputState& st);
  static StepResult border_release(Game& g, const InputEvent& e, const InputState& st);
  static StepResult border_motion(Game& g, const InputEvent& e, const InputState& st);
  static StepResult drag_motion(Game& g, const InputEvent& e, const InputState& st);
  static StepResult drag_release(Game& g, const InputEvent& e, const InputState& st);
  static StepResult keys(Game& g, const InputEvent& e, const InputState& st);
  static StepResult chat_box(Game& g, const InputEvent& e, const InputState& st);
  static StepResult inspect(Game& g, const InputEvent& e, const InputState& st);
  static StepResult left_click(Game& g, const InputEvent& e, const InputState& st);
  static StepResult right_click(Game& g, const InputEvent& e, const InputState& st);
};

}  // namespace tv
