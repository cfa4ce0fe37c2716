// Texts: fonts opened once per size, a text laid out in lines (its own breaks, then words wrapped
// to its width) and rendered once while it is shown unchanged, and drawing it turned and faded.
#include <SDL_ttf.h>

#include <limits>
#include <string_view>

#include "engine/app/log.h"
#include "engine/backends/sdl/sdl_draw_internal.h"
#include "engine/backends/sdl/sdl_platform.h"

namespace hh::sdl {

namespace {

// Made before main, so that it outlasts a drawer still at work while the program ends.
std::mutex g_ttf_mutex;

// A text's lines: its own line breaks, then words wrapped to max_w pixels (0: not wrapped). At
// most max_lines lines of at most max_line_w pixels: a text beyond them is more than the screen can
// show, and is left as soon as that is known (a text of millions of characters laid out whole took
// seconds and gigabytes). False then.
bool lay_out(TTF_Font* f, const std::string& text, int max_w, size_t max_lines, int max_line_w,
             std::vector<std::string>& lines) {
  auto width = [&](const std::string& s) {
    int w = 0;
    TTF_SizeUTF8(f, s.c_str(), &w, nullptr);
    return w;
  };
  auto add = [&](std::string line, int w) {
    if (w > max_line_w || lines.size() >= max_lines) return false;
    lines.push_back(std::move(line));
    return true;
  };
  size_t start = 0;
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (max_w <= 0) {
      if (!add(para, para.empty() ? 0 : width(para))) return false;
    } else {
      std::string cur;
      int cur_w = 0;
      size_t p = 0;
      while (p <= para.size()) {
        size_t sp = para.find(' ', p);
        std::string word = para.substr(p, sp == std::string::npos ? std::string::npos : sp - p);
        std::string cand = cur.empty() ? word : cur + " " + word;
        const int w = width(cand);
        if (cur.empty() || w <= max_w) {
          cur = std::move(cand);
          cur_w = w;
        } else {
          if (!add(std::move(cur), cur_w)) return false;
          cur = std::move(word);
          cur_w = width(cur);
        }
        if (cur_w > max_line_w) return false;  // one word wider than the screen can show
        if (sp == std::string::npos) break;
        p = sp + 1;
      }
      if (!add(std::move(cur), cur_w)) return false;
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return true;
}

// The start of a text for a log line, cut on a whole character.
std::string opening(const std::string& text) {
  if (text.size() <= 24) return text;
  size_t n = 24;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0u) == 0x80u) --n;
  return text.substr(0, n) + "...";
}

}  // namespace

std::mutex& ttf_mutex() { return g_ttf_mutex; }

bool measure_text(const std::string& font_file, const std::string& text, float line_px, float max_w, TextLayout& out) {
  out = {};
  std::lock_guard<std::mutex> l(ttf_mutex());
  if (TTF_Init() != 0) return false;
  bool ok = false;
  if (TTF_Font* probe = TTF_OpenFont(font_file.c_str(), 40)) {
    // The point size the drawing picks for this line height (see draw_text).
    float per_pt = static_cast<float>(TTF_FontHeight(probe)) / 40.0f;
    if (per_pt <= 0) per_pt = 1.625f;
    TTF_CloseFont(probe);
    if (TTF_Font* f = TTF_OpenFont(font_file.c_str(), std::clamp(round_px(line_px / per_pt), 4, 512))) {
      ok = lay_out(f, text, max_w > 0 ? static_cast<int>(std::floor(max_w)) : 0, std::numeric_limits<size_t>::max(),
                   std::numeric_limits<int>::max(), out.lines);
      out.line_h = TTF_FontHeight(f);
      for (const std::string& line : out.lines) {
        int w = 0;
        TTF_SizeUTF8(f, line.c_str(), &w, nullptr);
        out.widest = std::max(out.widest, w);
      }
      TTF_CloseFont(f);
    }
  }
  TTF_Quit();
  return ok;
}

_TTF_Font* SdlDraw::font(int pt) {
  if (auto it = fonts_.find(pt); it != fonts_.end()) return it->second;
  TTF_Font* f = nullptr;
  if (ttf_ok_ && !font_file_.empty()) {
    std::lock_guard<std::mutex> l(ttf_mutex());
    f = TTF_OpenFont(font_file_.c_str(), pt);
    if (!f && !font_warned_) {
      font_warned_ = true;
      log::error("draw: cannot open the font " + font_file_ + ": " + TTF_GetError());
    }
  }
  fonts_[pt] = f;
  return f;
}

// A text laid out and rendered once, line by line, and kept while it is shown unchanged.
SdlDraw::TextBlock* SdlDraw::text_block(const std::string& text, int pt, int max_w, const Color& c) {
  const size_t hash = std::hash<std::string_view>{}(text);
  const uint32_t rgb = pack(c) | 0xffu;
  for (auto& b : texts_)
    if (b->hash == hash && b->pt == pt && b->max_w == max_w && b->rgb == rgb && b->text == text) {
      b->last_used = frame_;
      return b.get();
    }
  TTF_Font* f = font(pt);
  if (!f) return nullptr;
  auto block = std::make_unique<TextBlock>();
  block->hash = hash;
  block->text = text;
  block->pt = pt;
  block->max_w = max_w;
  block->rgb = rgb;
  block->line_h = TTF_FontHeight(f);
  block->last_used = frame_;
  std::vector<std::string> lines;
  // At most twice the screen each way: what is beyond never shows, whatever moves it.
  const int most_w = 2 * std::max(screen_w_, 320), most_h = 2 * std::max(screen_h_, 180);
  const size_t most_lines = static_cast<size_t>(most_h / std::max(block->line_h, 1) + 1);
  if (!lay_out(f, text, max_w, most_lines, most_w, lines)) {
    // Kept, empty, like any other: laid out once, said once.
    lines.clear();
    log::error("draw: the text \"" + opening(text) + "\" (" + std::to_string(text.size()) + " bytes at " +
               std::to_string(pt) + " pt) is larger than the screen can show (" + std::to_string(most_lines) +
               " lines at most, each at most " + std::to_string(most_w) + " pixels wide); it is not drawn");
  }
  SDL_Color fg = sdl_color(c);
  fg.a = 255;
  for (const std::string& line : lines) {
    TextBlock::Line l;
    if (!line.empty()) {
      if (SDL_Surface* surf = TTF_RenderUTF8_Blended(f, line.c_str(), fg)) {
        l.tex = SDL_CreateTextureFromSurface(r_, surf);
        l.w = surf->w;
        l.h = surf->h;
        SDL_FreeSurface(surf);
        if (l.tex) {
          SDL_SetTextureBlendMode(l.tex, SDL_BLENDMODE_BLEND);
          ++stats_.text_rendered;
        }
      }
    }
    block->lines.push_back(l);
  }
  texts_.push_back(std::move(block));
  return texts_.back().get();
}

void SdlDraw::draw_text(const DrawList& L, const DrawItem& it) {
  if (it.text >= L.texts.size()) return;
  const std::string& text = L.texts[it.text];
  if (font_file_.empty()) {
    if (!font_warned_) {
      font_warned_ = true;
      log::warning("draw: no font was found; texts are not drawn");
    }
    return;
  }
  if (height_per_pt_ <= 0) {
    TTF_Font* probe = font(40);
    if (!probe) return;
    height_per_pt_ = static_cast<float>(TTF_FontHeight(probe)) / 40.0f;
    if (height_per_pt_ <= 0) height_per_pt_ = 1.625f;
  }
  int pt = std::clamp(round_px(it.line_px / height_per_pt_), 4, 512);
  const float max_w = it.size.x;
  // Wrapping compares whole pixels of the rendered width, so the width is kept as whole pixels.
  TextBlock* b = text_block(text, pt, max_w > 0 ? static_cast<int>(std::floor(max_w)) : 0, it.color);
  if (!b) return;
  const float fh = static_cast<float>(b->line_h);
  const float rad = it.angle / 57.2957795f, cs = std::cos(rad), sn = std::sin(rad);
  const float block = fh * static_cast<float>(b->lines.size());
  uint8_t a = to_u8(it.color.a);
  for (size_t i = 0; i < b->lines.size(); ++i) {
    const TextBlock::Line& l = b->lines[i];
    if (!l.tex) continue;
    float lw = static_cast<float>(l.w), lh = static_cast<float>(l.h);
    float x = 0;
    if (it.align == TextAlignment::Left) x = -max_w * 0.5f + lw * 0.5f;
    else if (it.align == TextAlignment::Right) x = max_w * 0.5f - lw * 0.5f;
    float y = -block * 0.5f + fh * (static_cast<float>(i) + 0.5f);
    if (it.flip_v) y = -y;
    Vec2 c = it.center + Vec2(x * cs - y * sn, x * sn + y * cs);
    if (a != b->alpha) SDL_SetTextureAlphaMod(l.tex, a);
    SDL_FRect dst{c.x - lw * 0.5f, c.y - lh * 0.5f, lw, lh};
    SDL_RenderCopyExF(r_, l.tex, nullptr, &dst, static_cast<double>(it.angle), nullptr,
                      it.flip_v ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
  }
  b->alpha = a;
}

}  // namespace hh::sdl
