// The game's way to the engine: the loop and its world (engine/loop/engine.h).
#pragma once
#include "engine/loop/engine.h"
