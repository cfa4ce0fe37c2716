#include "game/puzzle/PuzzleManager.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/app/log.h"
#include "engine/app/services.h"
#include "engine/loop/engine.h"
#include "engine/time/tween.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/puzzle/PartsController.h"
#include "game/shell/Pulse.h"
#include "game/shell/UIAnimator.h"
#include "sdk/rating/rating.h"

namespace game {

int PuzzleManager::PuzzlePartsCounter = 0;

namespace {

constexpr hh::Color kCellShown{0, 0, 0, 0.5f};  // where the held piece belongs
constexpr float kLiftScale = 1.08f;             // a held piece is lifted a little off the panel
constexpr float kLiftSeconds = 0.2f;
constexpr float kPiecePulse = 1.06f;  // an offered piece breathes: take me
constexpr float kPiecePulseLeg = 0.6f;

// When the come-in of a piece that was just shown is over (its UI animator's descriptions that play
// at every enable).
float ComeInSeconds(const hh::Object* piece) {
  // The description that ends last decides: 0.2 + 0.5 and 0.6 + 0.3 give 0.9. Without an animator,
  // or with nothing that plays on enable, the result is 0 and the pulse is not delayed.
  float end = 0;
  if (auto* anim = piece->get_component<UIAnimator>())
    for (const TweenProperties& p : anim->tweenProperties)
      if (p.OnStartPlay) end = std::max(end, p.waitInStart + p.time);
  return end;
}

}  // namespace

void PuzzleManager::reflect(hh::Reflect<PuzzleManager>& r) {
  r.field("Hand", &PuzzleManager::Hand)
      .field("PuzzlePanel", &PuzzleManager::PuzzlePanel)
      .field("SidePanel", &PuzzleManager::SidePanel)
      .field("Home", &PuzzleManager::Home)
      .field("Reload", &PuzzleManager::Reload)
      .field("PS", &PuzzleManager::PS)
      .field("PS2", &PuzzleManager::PS2)
      .field("PuzzleImagesSlots", &PuzzleManager::PuzzleImagesSlots)
      .field("Puzzle1Sps", &PuzzleManager::Puzzle1Sps)
      .field("Puzzle2Sps", &PuzzleManager::Puzzle2Sps)
      .field("Puzzle3Sps", &PuzzleManager::Puzzle3Sps)
      .field("Puzzle4Sps", &PuzzleManager::Puzzle4Sps)
      .field("Puzzle5Sps", &PuzzleManager::Puzzle5Sps)
      .field("Puzzle6Sps", &PuzzleManager::Puzzle6Sps)
      .field("RandomPuzzle", &PuzzleManager::RandomPuzzle);
  reflect_flow(r);
  r.op("GetRandomImages", &PuzzleManager::GetRandomImages);
  r.on_reset([] { PuzzlePartsCounter = 0; });
}

// ---- scene start -----------------------------------------------------------------------------------

void PuzzleManager::start() {
  hh::sdk::rating::RatePrompt::increase_custom_events();
  // Shown, the prompt holds the back key itself: a press puts it off, and only the next one leaves.
  hh::sdk::rating::RatePrompt::show_if_conditions_met();
  if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) ads->HideBanner();
  PuzzlePartsCounter = 0;
  BindLoadingOverlay();

  AllPuzzleSps = {&Puzzle1Sps, &Puzzle2Sps, &Puzzle3Sps, &Puzzle4Sps, &Puzzle5Sps, &Puzzle6Sps};
  for (size_t i = 0; i < AllPuzzleSps.size(); ++i)
    if (AllPuzzleSps[i]->size() != kPuzzlePieces)
      hh::log::warning("puzzle: picture " + std::to_string(i + 1) + " has " + std::to_string(AllPuzzleSps[i]->size()) +
                       " pieces, not " + std::to_string(kPuzzlePieces));
  RandomPuzzle = engine_of(*this).random().range(0, kPuzzlePictures);

  ShowPictureOnBoard();
  GetRandomImages();

  hh::Ref<hh::Object> first;
  if (!PuzzleImagesSlots.empty())
    if (hh::Image* slot = PuzzleImagesSlots.front().get()) first = slot->object().ref();
  if (first) HandAnim = hints_.Start(this, Hand, HandAnimation(first, PuzzlePanel));
}

void PuzzleManager::ShowPictureOnBoard() {
  hh::Object* board = PuzzlePanel.get();
  if (!board) {
    hh::log::warning("puzzle: no board (PuzzlePanel)");
    return;
  }
  if (board->child_count() != kPuzzlePieces)
    hh::log::warning("puzzle: the board has " + std::to_string(board->child_count()) + " cells, not " +
                     std::to_string(kPuzzlePieces));
  const std::vector<hh::SpriteRef>& picture = *AllPuzzleSps[static_cast<size_t>(RandomPuzzle)];
  for (size_t i = 0; i < board->child_count(); ++i) {
    hh::Object* cell = board->child(i);
    hh::SpriteRef sprite = i < picture.size() ? picture[i] : nullptr;
    if (auto* sr = cell->get_component<hh::SpriteRenderer>()) sr->sprite = sprite;
    // The faint picture under the cell: where the pieces go, before any is pressed.
    if (hh::Object* ghost = cell->find_child("Ghost"))
      if (auto* sr = ghost->get_component<hh::SpriteRenderer>()) sr->sprite = sprite;
  }
}

void PuzzleManager::GetRandomImages() {
  if (RandomPuzzle < 0 || static_cast<size_t>(RandomPuzzle) >= AllPuzzleSps.size()) return;
  std::vector<hh::SpriteRef>& left = *AllPuzzleSps[static_cast<size_t>(RandomPuzzle)];
  std::erase(left, nullptr);  // a region the sheet does not have was logged when the scene loaded
  for (hh::Ref<hh::Image>& slot : PuzzleImagesSlots) {
    hh::Image* img = slot.get();
    if (!img) continue;
    if (left.empty()) {  // fewer pieces than slots: nothing to offer here
      img->object().set_active(false);
      continue;
    }
    int r = engine_of(*this).random().range(0, static_cast<int>(left.size()));
    img->sprite = left[static_cast<size_t>(r)];
    left.erase(left.begin() + r);
    img->object().set_active(true);
    PulsePiece(&img->object(), ComeInSeconds(&img->object()));
  }
}

void PuzzleManager::PulsePiece(hh::Object* piece, float after) {
  Pulse(piece, kPiecePulse, kPiecePulseLeg, hh::Ease::InOutSine, after);
}

// ---- the hint hand ---------------------------------------------------------------------------------

hh::Sequence PuzzleManager::HandAnimation(hh::Ref<hh::Object> InitialPosition, hh::Ref<hh::Object> FinalPos) {
  return HintHand::Round(Hand, InitialPosition, FinalPos);
}

// ---- cells -----------------------------------------------------------------------------------------

std::optional<int> PuzzleManager::PieceNumber(hh::SpriteRef piece) {
  if (!piece) return std::nullopt;
  const std::string& s = piece->name;
  int n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  // The number has to be the entire name and lie in range: "7" gives 7, while "0" and "7a" give
  // none.
  if (ec != std::errc() || end != s.data() + s.size() || n < 1 || n > kPuzzlePieces) return std::nullopt;
  return n;
}

hh::Object* PuzzleManager::CellOf(hh::SpriteRef piece) const {
  std::optional<int> n = PieceNumber(piece);
  hh::Object* board = PuzzlePanel.get();
  if (!n || !board) return nullptr;
  // Numbers start at 1 and children at 0, so piece 7 belongs to child 6. This relies on each
  // picture listing its sprites in number order, because ShowPictureOnBoard() fills the cells by
  // list position.
  return board->child(static_cast<size_t>(*n - 1));
}

bool PuzzleManager::Filled(const hh::Object* cell) const {
  // A null cell counts as not filled; the test also keeps it from matching a ref whose object has
  // gone.
  return cell &&
         std::any_of(filled_.begin(), filled_.end(), [cell](const hh::Ref<hh::Object>& f) { return f.get() == cell; });
}

void PuzzleManager::MarkFilled(hh::Object* cell) {
  if (cell && !Filled(cell)) filled_.push_back(cell->ref());
}

// ---- pointer ---------------------------------------------------------------------------------------

void PuzzleManager::update() {
  HandleBackKey("Main", true);
  PointerStep();
  // A child who stops is shown again where a piece on offer goes.
  hh::Object* piece = nullptr;
  for (hh::Ref<hh::Image>& slot : PuzzleImagesSlots)
    if (hh::Image* img = slot.get(); img && img->object().active_in_hierarchy() && !piece) piece = &img->object();
  hh::Object* cell = piece ? CellOf(piece->get_component<hh::Image>()->sprite) : nullptr;
  hints_.Remind(this, Hand, piece, cell && !Filled(cell) ? cell : nullptr);
}

ToolControllerBase* PuzzleManager::ControllerFor(hh::Object* o) const {
  return o->name() == kPuzzlePieceName ? o->get_component<PartsController>() : nullptr;
}

void PuzzleManager::OnPress(hh::Object* sel) {
  if (sel->name() != kPuzzlePieceName) return;  // dragged and put back, nothing more
  hints_.Stop(HandAnim);
  hh::log::info("here");
  sel->set_as_last_sibling();
  auto* img = sel->get_component<hh::Image>();
  hh::Object* cell = CellOf(img ? img->sprite : nullptr);
  if (cell && !Filled(cell)) Preview(cell, kCellShown, false);  // withdrawn to clear by a release
  engine_of(*this).tweens().scale(sel, {kLiftScale, kLiftScale, 1}, kLiftSeconds).ease(hh::Ease::OutBack);
}

void PuzzleManager::OnRelease(hh::Object* o) {
  if (o->name() != kPuzzlePieceName) return;
  engine_of(*this).tweens().cancel_all(o);  // its lift
  engine_of(*this).tweens().scale(o, {1, 1, 1}, kGlideBackSeconds).ease(hh::Ease::OutQuad);
  PulsePiece(o, kGlideBackSeconds);  // back home: take me again
}

// A part (a piece) grown in the hand goes home at its size in the tray.
float PuzzleManager::HomeScaleOf(hh::Object* o) const {
  return o->name() == kPuzzlePieceName ? 1.0f : DragAndDropManager::HomeScaleOf(o);
}

}  // namespace game
