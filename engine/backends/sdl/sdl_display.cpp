// The display the window lives on going away (the X server ends, the connection breaks). Xlib's
// own answer is to print a line and exit() from inside whatever call noticed it, which ends the
// game mid-frame: nothing is unwound, what the child did since the last write is not kept, and the
// statics are destroyed under objects still alive. Here the loss is noted instead, Xlib is told
// not to exit, and the window's next poll asks the game to quit: it ends as if the window closed.
#include "engine/backends/sdl/sdl_display.h"

#include <atomic>

#include "engine/app/log.h"

#if defined(HH_HAVE_X11)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

namespace hh::sdl {

namespace {
std::atomic<bool> g_lost{false};

#if defined(HH_HAVE_X11)
// Called by Xlib on the thread whose call found the connection broken; it may be called again by
// the calls that follow on the dead connection.
int on_io_error(Display*) {
  if (!g_lost.exchange(true)) log::warning("sdl: the display was lost (its connection broke); the game ends");
  return 0;
}

#if defined(HH_HAVE_X11_EXIT_HANDLER)
// Returning from here keeps the process: Xlib marks the connection dead and every later call on it
// returns at once, so the window and SDL can still be closed in order.
void on_io_error_exit(Display*, void*) {}
#endif
#endif
}  // namespace

void watch_display(SDL_Window* window) {
#if defined(HH_HAVE_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return;
  XSetIOErrorHandler(on_io_error);
#if defined(HH_HAVE_X11_EXIT_HANDLER)
  XSetIOErrorExitHandler(info.info.x11.display, on_io_error_exit, nullptr);
#endif
#else
  (void)window;
#endif
}

bool display_lost() { return g_lost.load(); }

}  // namespace hh::sdl
