/*
 * Pairs each built-in component class with the text name it is registered under, in one list.
 */
#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace hh {

// Every Engine constructor calls this before the registry's resets and before making its modules,
// so a second engine in one process registers the same names again.
void register_engine_types() {
  register_type<Camera>("Camera");
  register_type<SpriteRenderer>("SpriteRenderer");
  register_type<LineRenderer>("LineRenderer");
  register_type<TrailRenderer>("TrailRenderer");
  register_type<ParticleSystem>("ParticleSystem");
  register_type<Animator>("Animator");
  register_type<Canvas>("Canvas");
  register_type<RectTransform>("RectTransform");
  register_type<Image>("Image");
  register_type<Button>("Button");
  register_type<Text>("Text");
  register_type<BoxCollider>("BoxCollider");
  register_type<BoxCollider2D>("BoxCollider2D");
  register_type<AudioSource>("AudioSource");
}

}  // namespace hh
