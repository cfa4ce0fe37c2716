/* Makes the page's home-screen icons from the game's own art: one of its SVG pictures, drawn by the
 * same rasteriser the game uses, centred on a rounded square of the game's sky.
 *   icon ART.svg SIZE OUT.png            (built and run on the build machine by scripts/web.sh) */
#include <SDL.h>
#include <SDL_image.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: icon ART.svg SIZE OUT.png\n");
    return 2;
  }
  int size = atoi(argv[2]);
  if (size < 16 || size > 2048) {
    fprintf(stderr, "icon: a size from 16 to 2048, not '%s'\n", argv[2]);
    return 2;
  }
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ABGR8888);
  if (!out) return 1;
  /* The sky, as a square whose corners are rounded a little (a launcher may round them more). */
  const int r = size / 8;
  SDL_LockSurface(out);
  for (int y = 0; y < size; ++y) {
    Uint32* row = (Uint32*)((Uint8*)out->pixels + y * out->pitch);
    for (int x = 0; x < size; ++x) {
      int cx = x < r ? r - x : (x >= size - r ? x - (size - r - 1) : 0);
      int cy = y < r ? r - y : (y >= size - r ? y - (size - r - 1) : 0);
      int inside = cx * cx + cy * cy <= r * r;
      Uint8 g = (Uint8)(0xD8 - (0x30 * y) / size); /* lighter towards the top */
      row[x] = inside ? SDL_MapRGBA(out->format, 0x8A, g, 0xFF, 0xFF) : SDL_MapRGBA(out->format, 0, 0, 0, 0);
    }
  }
  SDL_UnlockSurface(out);
  /* The art fills the middle 80%, its aspect kept (a maskable icon keeps its middle). */
  int box = size * 8 / 10;
  SDL_RWops* rw = SDL_RWFromFile(argv[1], "rb");
  SDL_Surface* art = rw ? IMG_LoadSizedSVG_RW(rw, box, box) : NULL;
  if (rw) SDL_RWclose(rw);
  if (!art) {
    fprintf(stderr, "icon: cannot draw %s: %s\n", argv[1], IMG_GetError());
    return 1;
  }
  SDL_Rect at = {(size - art->w) / 2, (size - art->h) / 2, art->w, art->h};
  SDL_SetSurfaceBlendMode(art, SDL_BLENDMODE_BLEND);
  SDL_BlitSurface(art, NULL, out, &at);
  int rc = IMG_SavePNG(out, argv[3]) == 0 ? 0 : 1;
  if (rc) fprintf(stderr, "icon: cannot write %s: %s\n", argv[3], IMG_GetError());
  SDL_FreeSurface(art);
  SDL_FreeSurface(out);
  return rc;
}
