// The skin's colours (0xAARRGGBB): the product's accent green and the few colours beside it.
#pragma once

#include "ui/skinart/Canvas.h"

namespace skinart {

constexpr Argb kAccent = 0xFF28BF74;
constexpr Argb kAccentHot = 0xFF37CB83;
constexpr Argb kAccentPushed = 0xFF1FA563;
constexpr Argb kAccentDisabled = 0xFFB3E3CA;
constexpr Argb kInk = 0xFF333333;
constexpr Argb kGlyph = 0xFF8C8C8C;
constexpr Argb kLine = 0xFFE6E6E6;
constexpr Argb kWhite = 0xFFFFFFFF;
// Companions of the accent in pictures.
constexpr Argb kBlue = 0xFF3B82F6;
constexpr Argb kViolet = 0xFF8B5CF6;
constexpr Argb kAmber = 0xFFF59E0B;
constexpr Argb kCoral = 0xFFEF5A67;

constexpr double kPi = 3.14159265358979323846;

inline Argb WithAlpha(Argb c, uint8_t alpha) { return (c & 0xFFFFFF) | (static_cast<Argb>(alpha) << 24); }

}  // namespace skinart
