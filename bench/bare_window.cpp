// A bare SDL2 program opening the game's window, for startup_bench to compare the game's start with:
// the same window (1280x720, resizable, high-DPI), SDL's software renderer straight into it with
// vsync, and a first frame: the boot screen's picture (the SVG given) rasterised at the window's size
// with SDL2_image, as a plain SDL2 program would show it, or with --plain the sky colour alone. It
// prints "hh-first-frame <µs since the epoch>" when that frame is presented, and quits.
#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const bool plain = argc > 1 && std::strcmp(argv[1], "--plain") == 0;
  const char* svg = argc > 1 && !plain ? argv[1] : nullptr;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("Hammerhouse", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (!r) return 1;
  SDL_SetRenderDrawColor(r, 0x8F, 0xD3, 0xFF, 255);
  SDL_RenderClear(r);
  if (svg) {
    SDL_RWops* rw = SDL_RWFromFile(svg, "rb");
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, 1280, 720) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!s) return 1;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    SDL_FreeSurface(s);
    SDL_RenderCopy(r, t, nullptr, nullptr);
    SDL_DestroyTexture(t);
  }
  SDL_RenderPresent(r);
  const auto us =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
  std::printf("hh-first-frame %lld\n", static_cast<long long>(us.count()));
  std::fflush(stdout);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
