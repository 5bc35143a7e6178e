#pragma once
// How the characters and the zombies look: the figure of each zombie kind (a silhouette and
// colours that read from the camera's height) and the character dressed in the customization's
// head, body and colours. No GPU here.
#include <cstdint>

#include "app/render/Rig.h"
#include "zombies/ZombieType.h"

// How many shapes each zombie kind comes in (a figure's `shape` names the kind and the shape).
inline constexpr uint32_t kZombieShapes = 3;

// The figure of a zombie of `type`. `seed` picks one of the kind's shapes and varies the clothes
// and the skin a little so a crowd is not a row of twins. None looks like Normal.
Figure ZombieFigure(ZombieType type, uint32_t seed);
Gait ZombieGait(ZombieType type);

// How many head and body variants CharacterFigure knows; indexes wrap into them.
inline constexpr int kHeadVariants = 4;
inline constexpr int kBodyVariants = 4;

// The lightest a character's clothes are worn (by luma): lighter colours are toned down to it,
// keeping their hue.
inline constexpr float kClothLuma = 0.66f;

// A character: head variant `head` in `headColor` (hair, helmet, hood, cap), body variant `body`
// in `bodyColor` (hoodie, jacket, vest, armour), trousers in `legs`, each toned to kClothLuma at
// most; the pack's flap and straps in a safety orange whatever the clothes.
Figure CharacterFigure(int head, dw::Color headColor, int body, dw::Color bodyColor, dw::Color legs);
