// Losing the window's display: noted, so that the game quits in order instead of being ended by
// the windowing library from inside a frame. Apart from the window platform so that the X11
// headers (and their macros) stay out of every other file.
#pragma once

struct SDL_Window;

namespace hh::sdl {

// Watches the display of the window (X11; elsewhere nothing to do).
void watch_display(SDL_Window* window);
// Whether the display was lost; the window asks the game to quit once it is.
bool display_lost();

}  // namespace hh::sdl
