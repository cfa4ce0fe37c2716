#include "game/demo/PuzzleDemo.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/loop/engine.h"
#include "engine/time/tween.h"
#include "engine/ui/ui.h"
#include "game/demo/FrameDemo.h"
#include "game/puzzle/PuzzleManager.h"
#include "sdk/rating/rating.h"

namespace game::autoplay {

namespace {

constexpr float kPieceSpeed = 5.0f;  // units per second: a calm hand
constexpr double kHoldAtCell = 2.0;  // seconds the finger waits on the cell for the piece

PuzzleManager* Manager(hh::Engine& e) {
  hh::Object* m = e.find_with_tag(kManagerTag);
  return m ? m->get_component<PuzzleManager>() : nullptr;
}

// A slot whose piece has popped in and can be taken.
hh::Object* ReadyPiece(hh::Engine& e) {
  PuzzleManager* m = Manager(e);
  if (!m) return nullptr;
  for (hh::Ref<hh::Image>& slot : m->PuzzleImagesSlots) {
    hh::Image* img = slot.get();
    if (!img || !img->object().active_in_hierarchy() || !m->CellOf(img->sprite)) continue;
    hh::Object* piece = &img->object();
    if (piece->transform().local_scale().x >= 0.99f && Reachable(e, piece)) return piece;
  }
  return nullptr;
}

// One piece from its slot onto its cell: the finger down on it, along the arc, held on the cell
// until the board takes it, then lifted.
Step PlaceOnePiece(Finger& f) {
  struct State {
    int phase = 0;
    int count = 0;
    std::vector<hh::Vec3> route;
    size_t next = 1;
    double since = 0;
    int tries = 0;
  };
  auto st = std::make_shared<State>();
  return [&f, st](hh::Engine& e) {
    PuzzleManager* m = Manager(e);
    if (!m) return true;
    bool taken = PuzzleManager::PuzzlePartsCounter != st->count;
    switch (st->phase) {
      case 0: {
        hh::Object* piece = ReadyPiece(e);
        if (!piece) return PuzzleManager::PuzzlePartsCounter >= kPuzzlePieces;
        auto* img = piece->get_component<hh::Image>();
        st->count = PuzzleManager::PuzzlePartsCounter;
        hh::Object* cell = m->CellOf(img->sprite);
        st->route = PartRoute(CentreOf(piece), RoughDrop(cell, cell->transform().position()));
        f.down(e, st->route.front());
        st->next = 1;
        st->phase = 1;
        return false;
      }
      case 1: {  // along the arc until the board takes the piece
        if (taken || st->next >= st->route.size()) {
          st->since = e.time();
          st->phase = 2;
          return false;
        }
        if (SlideToward(e, f, st->route[st->next], kPieceSpeed)) ++st->next;
        return false;
      }
      case 2:  // on the cell: the piece catches up with the finger (the hurried child lets go)
        if (!taken && e.time() - st->since < kHoldAtCell && !Hurried()) {
          f.move(e, f.at());
          return false;
        }
        f.up(e);
        st->phase = 3;
        return false;
      case 3:  // the frame after the release: dropped beside its cell, the hurried child tries again
        if (Hurried() && !taken && ++st->tries < 4) st->phase = 0;
        return st->phase != 0;
      default: return true;
    }
  };
}

}  // namespace

void PlanPuzzle(Script& s, Finger& f) {
  // The rate prompt may open with the scene; a grown-up puts it off.
  auto asked = std::make_shared<bool>(false);
  s.then([&f, asked](hh::Engine& e) {
    if (!hh::sdk::rating::RatePrompt::is_showing()) return true;
    if (f.is_down()) {
      f.up(e);
      return false;
    }
    hh::Object* later = FindActive(e, "Later");
    if (later && !*asked && Reachable(e, later)) {
      f.down(e, CentreOf(later));
      *asked = true;
    }
    return false;
  });
  s.then([&f](hh::Engine& e) {
    if (f.is_down()) f.up(e);
    return true;
  });
  for (int i = 0; i < kPuzzlePieces; ++i) {
    s.then(WaitUntil(
        [](hh::Engine& e) { return ReadyPiece(e) != nullptr || PuzzleManager::PuzzlePartsCounter >= kPuzzlePieces; }));
    s.then(Wait(0.3f));
    s.then(PlaceOnePiece(f));
    if (i == kPuzzlePieces / 2 && Hurried()) s.then(IdlePause("MiniGamePuzzle"));
  }
  // The picture in the middle, Home and Reload risen and still.
  s.then(WaitUntil([](hh::Engine& e) {
    PuzzleManager* m = Manager(e);
    hh::Object* home = m ? m->Home.get() : nullptr;
    return PuzzleManager::PuzzlePartsCounter == kPuzzlePieces && home && !e.tweens().any_on(home) && Reachable(e, home);
  }));
}

}  // namespace game::autoplay
