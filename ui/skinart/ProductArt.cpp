/*
 * Draws the skin's product pictures with cairo through Canvas: three carousel scenes chosen by
 * index, and the looping frames of the waiting animation. Small private helpers (shadow, card,
 * pill, text bars, sparkle, glyphs) are layered in painter's order, so later calls cover earlier
 * ones, and each scene starts with FrameBackground. Many helpers build a path on the shared cairo
 * context and then fill or stroke it, so each begins with a move_to or a new sub-path to avoid
 * joining the previous path. MediaCard and Landscape wrap their transforms and clips in
 * save/restore so nothing leaks into the next drawing. WaitingFrame derives everything from frame
 * / frameCount, so the last frame leads back into the first.
 */
#include "ui/skinart/ProductArt.h"

#include <cmath>
#include <functional>
#include <string>

#include "ui/skinart/Palette.h"

namespace skinart {

namespace {

// A soft drop shadow under a rounded rectangle: layers that widen and fade.
void Shadow(Canvas& c, double x, double y, double w, double h, double r) {
  // Six layers from i = 6 down to 1, each i px larger on every side, shifted 4 px down and at
  // alpha 4; where they overlap the alpha adds up, so the shadow is darkest under the card and
  // fades outward. For a 78 x 96 card the outer layer is 90 x 108.
  for (int i = 6; i >= 1; --i) c.FillRoundRect(x - i, y - i + 4, w + 2 * i, h + 2 * i, r + i, WithAlpha(0xFF1E3A2E, 4));
}

// The shadow has to be drawn first so the white card covers its middle.
void Card(Canvas& c, double x, double y, double w, double h, double r) {
  Shadow(c, x, y, w, h, r);
  c.FillRoundRect(x, y, w, h, r, kWhite);
}

// A label pill with white text.
void Pill(Canvas& c, double cx, double cy, const std::string& text, Argb color) {
  // Width is estimated from the character count rather than measured: 10 + 8.2 per character, so
  // "MP4" gives 34.6 px and "FLAC" 42.8 px. A radius of 9 on an 18-px height makes the ends fully
  // round.
  double w = 10 + 8.2 * text.size();
  c.FillRoundRect(cx - w / 2, cy - 9, w, 18, 9, color);
  c.CenteredText(text, cx, cy, 10.5, true, kWhite);
}

// Grey bars standing for lines of text (pictures carry no words: they serve every language).
void TextBars(Canvas& c, double x, double y, double w, int lines) {
  // Bars are 4 px tall at a 9-px pitch, and the last one is 60% wide like the end of a paragraph;
  // with lines = 1 the only bar is the short one, and with 0 nothing is drawn.
  for (int i = 0; i < lines; ++i) c.FillRoundRect(x, y + i * 9, i == lines - 1 ? w * 0.6 : w, 4, 2, 0xFFE3E8E5);
}

// A four-pointed star: four cubic curves join the tips at distance r, with both control points at
// 0.12 r from the centre, which pinches the sides into concave arms.
void Sparkle(Canvas& c, double cx, double cy, double r, Argb color) {
  cairo_t* cr = c.cr();
  cairo_move_to(cr, cx, cy - r);
  cairo_curve_to(cr, cx + r * 0.12, cy - r * 0.12, cx + r * 0.12, cy - r * 0.12, cx + r, cy);
  cairo_curve_to(cr, cx + r * 0.12, cy + r * 0.12, cx + r * 0.12, cy + r * 0.12, cx, cy + r);
  cairo_curve_to(cr, cx - r * 0.12, cy + r * 0.12, cx - r * 0.12, cy + r * 0.12, cx - r, cy);
  cairo_curve_to(cr, cx - r * 0.12, cy - r * 0.12, cx - r * 0.12, cy - r * 0.12, cx, cy - r);
  cairo_close_path(cr);
  c.Color(color);
  cairo_fill(cr);
}

// The triangle runs from 0.4 s left of cx to 0.55 s right of it. Stroking with round joins before
// filling rounds its corners, and stroke_preserve keeps the path for the fill.
void PlayGlyph(Canvas& c, double cx, double cy, double s, Argb color) {
  cairo_t* cr = c.cr();
  cairo_move_to(cr, cx - s * 0.4, cy - s * 0.5);
  cairo_line_to(cr, cx + s * 0.55, cy);
  cairo_line_to(cr, cx - s * 0.4, cy + s * 0.5);
  cairo_close_path(cr);
  c.Color(color);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, s * 0.12);
  cairo_stroke_preserve(cr);
  cairo_fill(cr);
}

void WaveGlyph(Canvas& c, double cx, double cy, double width, double height, Argb color) {
  // Fixed fractions of the full height, so every audio card shows the same waveform; n is 8.
  const double heights[] = {0.35, 0.7, 1.0, 0.55, 0.85, 0.45, 0.65, 0.3};
  const int n = sizeof heights / sizeof heights[0];
  double step = width / n;
  for (int i = 0; i < n; ++i) {
    double h = height * heights[i];
    // Each bar takes the middle 60% of its step, and a radius of half the bar width rounds its
    // ends; for width 40, step is 5 and bars are 3 px wide.
    c.FillRoundRect(cx - width / 2 + i * step + step * 0.2, cy - h / 2, step * 0.6, h, step * 0.3, color);
  }
}

// Background shared by the frames: a tint that fades to white, two large soft circles.
void FrameBackground(Canvas& c, Argb tint, Argb accent) {
  // A full-canvas path is needed because FillGradient fills the current path. The circles at x -20
  // and 660 lie mostly off the 650-px canvas, so only arcs show in the corners.
  c.RoundRect(0, 0, c.Width(), c.Height(), 0);
  c.FillGradient(0, 0, 0, c.Height(), tint, 0xFFFDFEFD);
  c.Circle(-20, 290, 130, WithAlpha(accent, 0x0D));
  c.Circle(660, 10, 110, WithAlpha(accent, 0x0F));
  c.Circle(598, 236, 5, WithAlpha(accent, 0x40));
  c.Circle(58, 118, 4, WithAlpha(accent, 0x40));
}

// ---- frame 1: many formats in, the one you need out ------------------------------------------

void MediaCard(Canvas& c, double cx, double cy, double angle, const std::string& format, Argb tag, bool video) {
  // Translating to the card centre and drawing the card around the origin makes the rotation pivot
  // on the card's middle; restore puts the next card back in unrotated coordinates.
  cairo_t* cr = c.cr();
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  const double w = 78, h = 96;
  Card(c, -w / 2, -h / 2, w, h, 10);
  c.FillRoundRect(-w / 2 + 8, -h / 2 + 8, w - 16, 46, 6, WithAlpha(tag, 0x1F));
  // Both glyphs are centred on the 46-px tinted panel, whose top is at -h/2 + 8, so its middle is
  // at -h/2 + 31.
  if (video) PlayGlyph(c, 0, -h / 2 + 31, 18, tag);
  else WaveGlyph(c, 0, -h / 2 + 31, 40, 24, tag);
  Pill(c, 0, h / 2 - 27, format, tag);
  c.FillRoundRect(-w / 2 + 16, h / 2 - 13, w - 32, 4, 2, 0xFFE3E8E5);
  cairo_restore(cr);
}

void ConvertBadge(Canvas& c, double cx, double cy) {
  cairo_t* cr = c.cr();
  // Three soft shadow rings of radius 37 to 43, 3 px below the badge.
  for (int i = 3; i >= 1; --i) c.Circle(cx, cy + 3, 34 + i * 3, WithAlpha(0xFF1E3A2E, 5));
  // A new sub-path keeps the arc from starting with a line from the last point; FillGradient then
  // fills this circle diagonally from light to dark green.
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, 34, 0, 2 * kPi);
  c.FillGradient(cx - 34, cy - 34, cx + 34, cy + 34, 0xFF3DD68C, 0xFF1C9E5E);
  // Two arrows chasing each other round the circle.
  c.Color(kWhite);
  cairo_set_line_width(cr, 4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Each half is an arc of pi - 0.7 radians, leaving 0.35-rad gaps at both ends; the second half
  // is the first turned by pi, and each gets an arrowhead at its end a1.
  for (int half = 0; half < 2; ++half) {
    double a0 = half * kPi + 0.35, a1 = half * kPi + kPi - 0.35;
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, 17, a0, a1);
    cairo_stroke(cr);
    // (ex, ey) is the arc's end, t the tangent in the direction of increasing angle and n the
    // outward radius; the head's tip is 7 px ahead along t and its base spans 6 px to each side of
    // the arc, 1 px behind the end.
    double ex = cx + 17 * std::cos(a1), ey = cy + 17 * std::sin(a1);
    double tx = -std::sin(a1), ty = std::cos(a1);  // direction of travel
    double nx = std::cos(a1), ny = std::sin(a1);
    cairo_move_to(cr, ex + tx * 7, ey + ty * 7);
    cairo_line_to(cr, ex + nx * 6 - tx * 1, ey + ny * 6 - ty * 1);
    cairo_line_to(cr, ex - nx * 6 - tx * 1, ey - ny * 6 - ty * 1);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
}

void FlowDots(Canvas& c, double x0, double x1, double y, Argb color) {
  // Dots every 11 px while x <= x1, so 266..284 gives only 266 and 277.
  for (double x = x0; x <= x1; x += 11) c.Circle(x, y, 2.2, WithAlpha(color, 0x90));
}

void ConversionPicture(Canvas& c) {
  FrameBackground(c, 0xFFE6F6EE, kAccent);
  const double cy = 192;
  // The flow dots fill the gaps between each card group and the badge, whose circle spans x 291 to
  // 359.
  FlowDots(c, 266, 284, cy, kAccent);
  FlowDots(c, 368, 386, cy, kAccent);
  // The tilted side cards come before the upright middle card, so the middle one overlaps both and
  // sits 10 px higher.
  MediaCard(c, 104, cy + 8, -0.2, "MKV", kViolet, true);
  MediaCard(c, 212, cy + 8, 0.2, "AVI", kBlue, true);
  MediaCard(c, 158, cy - 2, 0, "MP4", kAccent, true);
  MediaCard(c, 438, cy + 8, -0.2, "WAV", kBlue, false);
  MediaCard(c, 546, cy + 8, 0.2, "FLAC", kViolet, false);
  MediaCard(c, 492, cy - 2, 0, "MP3", kAmber, false);
  ConvertBadge(c, 325, cy);
  Sparkle(c, 366, 146, 7, WithAlpha(kAccent, 0xB0));
  Sparkle(c, 286, 240, 5, WithAlpha(kAmber, 0xC0));
}

// ---- frame 2: an editor with a clip being cut ------------------------------------------------

void Landscape(Canvas& c, double x, double y, double w, double h) {
  // The clip to the rounded preview cuts off the hills, which extend 10 px past both sides, and
  // the sky gradient; restore removes the clip again.
  cairo_t* cr = c.cr();
  cairo_save(cr);
  c.RoundRect(x, y, w, h, 6);
  cairo_clip(cr);
  // A vertical gradient depends only on y, so passing x = 0 to FillGradient is enough.
  c.RoundRect(x, y, w, h, 0);
  c.FillGradient(0, y, 0, y + h, 0xFFBFDBFE, 0xFFEFF6FF);
  c.Circle(x + w * 0.76, y + h * 0.32, h * 0.13, 0xFFFCD34D);
  cairo_move_to(cr, x - 10, y + h);
  cairo_line_to(cr, x + w * 0.30, y + h * 0.42);
  cairo_line_to(cr, x + w * 0.55, y + h);
  cairo_close_path(cr);
  c.Color(0xFF6FCF97);
  cairo_fill(cr);
  cairo_move_to(cr, x + w * 0.32, y + h);
  cairo_line_to(cr, x + w * 0.62, y + h * 0.55);
  cairo_line_to(cr, x + w + 10, y + h);
  cairo_close_path(cr);
  c.Color(kAccent);
  cairo_fill(cr);
  cairo_restore(cr);
}

// Two crossed blade strokes, then two ring handles at cx +/- 6, 8 px below; each ring starts its
// own sub-path so no line joins them.
void Scissors(Canvas& c, double cx, double cy, Argb color) {
  cairo_t* cr = c.cr();
  c.Color(color);
  cairo_set_line_width(cr, 2.4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, cx - 5, cy - 12);
  cairo_line_to(cr, cx + 4, cy + 4);
  cairo_move_to(cr, cx + 5, cy - 12);
  cairo_line_to(cr, cx - 4, cy + 4);
  cairo_stroke(cr);
  for (int side = -1; side <= 1; side += 2) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx + side * 6, cy + 8, 4.2, 0, 2 * kPi);
    cairo_stroke(cr);
  }
}

// Thumbnail blocks every 30 px from x + 14, for as long as a 22-px block ends at least 6 px before
// the right end: a 124-px clip gets three and a 78-px clip two.
void Clip(Canvas& c, double x, double y, double w, double h, Argb color) {
  c.FillRoundRect(x, y, w, h, 5, WithAlpha(color, 0x2E));
  c.FillRoundRect(x, y, 5, h, 2.5, color);
  for (double t = x + 14; t + 22 <= x + w - 6; t += 30) c.FillRoundRect(t, y + 7, 22, h - 14, 3, WithAlpha(color, 0x80));
}

void EditorPicture(Canvas& c) {
  FrameBackground(c, 0xFFE8F1FD, kBlue);
  const double x = 150, y = 96, w = 350, h = 170;
  Card(c, x, y, w, h, 12);
  // Title bar.
  for (int i = 0; i < 3; ++i) c.Circle(x + 16 + i * 11, y + 13, 3.2, i == 0 ? kCoral : i == 1 ? kAmber : kAccent);
  // y + 25.5 puts the 1-px line on a pixel centre so it covers exactly one row.
  c.Line(x, y + 25.5, x + w, y + 25.5, 1, 0xFFEDF1EE);
  // Preview with its play button.
  Landscape(c, x + 14, y + 34, 190, 92);
  // The preview spans x + 14 to x + 204 and y + 34 to y + 126, so the button sits at its centre;
  // the triangle is placed 1 px to the right.
  c.Circle(x + 109, y + 80, 15, WithAlpha(kWhite, 0xE6));
  PlayGlyph(c, x + 110, y + 80, 11, kBlue);
  // Side panel: clip list.
  for (int i = 0; i < 3; ++i) {
    const Argb colors[] = {kBlue, kAccent, kAmber};
    double ry = y + 36 + i * 30;
    c.FillRoundRect(x + 218, ry, 34, 22, 4, WithAlpha(colors[i], 0x40));
    TextBars(c, x + 260, ry + 5, 70, 2);
  }
  // Timeline: two clips meet at the cut, a third waits to be merged.
  const double ty = y + 134;
  c.FillRoundRect(x + 14, ty - 4, w - 28, 34, 6, 0xFFF4F7F5);
  Clip(c, x + 20, ty, 124, 26, kBlue);
  Clip(c, x + 150, ty, 96, 26, kAccent);
  Clip(c, x + 252, ty, 78, 26, kAmber);
  // The cut lies in the middle of the 6-px gap between the first clip, which ends at x + 144, and
  // the second, which starts at x + 150.
  double cutX = x + 147;
  c.Line(cutX, ty - 12, cutX, ty + 32, 2, kCoral);
  // The scissors ride above the card edge at the cut.
  c.Circle(cutX, ty - 22, 13, kWhite);
  Scissors(c, cutX, ty - 22, kCoral);
  Sparkle(c, x + w + 26, y + 40, 7, WithAlpha(kBlue, 0xB0));
  Sparkle(c, x - 24, y + 120, 5, WithAlpha(kAmber, 0xC0));
}

// ---- frame 3: a box of AI tools --------------------------------------------------------------

void MicGlyph(Canvas& c, double cx, double cy, Argb color) {
  cairo_t* cr = c.cr();
  // A 12 x 20 capsule with radius 6 is rounded at both ends. With y pointing down, an arc from
  // 0.15 to pi - 0.15 passes through the bottom, forming the U-shaped cradle; the line below it is
  // the stand.
  c.FillRoundRect(cx - 6, cy - 15, 12, 20, 6, color);
  c.Color(color);
  cairo_set_line_width(cr, 2.4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy - 3, 10, 0.15, kPi - 0.15);
  cairo_stroke(cr);
  c.Line(cx, cy + 7, cx, cy + 13, 2.4, color);
}

// The outlined frame is stroked, the mountain polygon inside it filled, and an amber sparkle sits
// on the top-right corner.
void PictureGlyph(Canvas& c, double cx, double cy, Argb color) {
  cairo_t* cr = c.cr();
  c.Color(color);
  cairo_set_line_width(cr, 2.4);
  c.RoundRect(cx - 14, cy - 11, 28, 22, 4);
  cairo_stroke(cr);
  cairo_move_to(cr, cx - 12, cy + 9);
  cairo_line_to(cr, cx - 3, cy - 1);
  cairo_line_to(cr, cx + 3, cy + 5);
  cairo_line_to(cr, cx + 7, cy + 1);
  cairo_line_to(cr, cx + 12, cy + 9);
  cairo_close_path(cr);
  cairo_fill(cr);
  Sparkle(c, cx + 13, cy - 12, 6, kAmber);
}

// An outlined box with two rows of caption dashes of different lengths.
void SubtitleGlyph(Canvas& c, double cx, double cy, Argb color) {
  cairo_t* cr = c.cr();
  c.Color(color);
  cairo_set_line_width(cr, 2.4);
  c.RoundRect(cx - 15, cy - 11, 30, 22, 4);
  cairo_stroke(cr);
  c.FillRoundRect(cx - 9, cy + 1, 11, 3, 1.5, color);
  c.FillRoundRect(cx + 4, cy + 1, 5, 3, 1.5, color);
  c.FillRoundRect(cx - 9, cy - 5, 6, 3, 1.5, color);
  c.FillRoundRect(cx - 1, cy - 5, 10, 3, 1.5, color);
}

// Three 4-px pins per side at offsets -7, 0 and 7, ending where the 26-px body begins at +/- 13.
void ChipGlyph(Canvas& c, double cx, double cy, Argb color) {
  for (int i = -1; i <= 1; ++i) {
    c.Line(cx + i * 7, cy - 17, cx + i * 7, cy - 13, 2, color);
    c.Line(cx + i * 7, cy + 13, cx + i * 7, cy + 17, 2, color);
    c.Line(cx - 17, cy + i * 7, cx - 13, cy + i * 7, 2, color);
    c.Line(cx + 13, cy + i * 7, cx + 17, cy + i * 7, 2, color);
  }
  c.FillRoundRect(cx - 13, cy - 13, 26, 26, 5, color);
  c.CenteredText("AI", cx, cy, 11, true, kWhite);
}

// The caller's glyph is drawn at the centre of the tinted disc (x + 52, y + 44); the fixed 104-px
// width must match the w that ToolboxPicture uses to lay out the row.
void ToolTile(Canvas& c, double x, double y, Argb color, const std::function<void(double, double)>& glyph) {
  const double w = 104, h = 120;
  Card(c, x, y, w, h, 14);
  c.Circle(x + w / 2, y + 44, 28, WithAlpha(color, 0x1F));
  glyph(x + w / 2, y + 44);
  TextBars(c, x + 20, y + 88, w - 40, 2);
}

void ToolboxPicture(Canvas& c) {
  FrameBackground(c, 0xFFF0ECFD, kViolet);
  const double y = 132, gap = 22, w = 104;
  // Four 104-px tiles with 22-px gaps take 482 px, so on the 650-px canvas x = 84 and the tiles
  // start at 84, 210, 336 and 462.
  double x = (c.Width() - (4 * w + 3 * gap)) / 2;
  ToolTile(c, x, y, kViolet, [&](double cx, double cy) { MicGlyph(c, cx, cy, kViolet); });
  ToolTile(c, x + (w + gap), y, kBlue, [&](double cx, double cy) { PictureGlyph(c, cx, cy, kBlue); });
  ToolTile(c, x + 2 * (w + gap), y, kAccent, [&](double cx, double cy) { SubtitleGlyph(c, cx, cy, kAccent); });
  ToolTile(c, x + 3 * (w + gap), y, kAmber, [&](double cx, double cy) { ChipGlyph(c, cx, cy, kAmber); });
  Sparkle(c, x - 20, y + 8, 8, WithAlpha(kViolet, 0xB0));
  Sparkle(c, x + 4 * w + 3 * gap + 18, y + 96, 6, WithAlpha(kAmber, 0xC0));
  Sparkle(c, x + 4 * w + 3 * gap + 30, y + 74, 4, WithAlpha(kViolet, 0x90));
}

}  // namespace

// Any non-negative index wraps modulo 3; a negative index that is not a multiple of 3 gives a
// negative remainder and lands on the toolbox picture.
void CarouselPicture(Canvas& c, int index) {
  switch (index % 3) {
    case 0: ConversionPicture(c); break;
    case 1: EditorPicture(c); break;
    default: ToolboxPicture(c); break;
  }
}

void WaitingFrame(Canvas& c, int frame, int frameCount) {
  // t runs over [0, 1) for frames 0 to frameCount - 1; frameCount must be positive.
  const double t = static_cast<double>(frame) / frameCount;
  const double cx = 160, cy = 128;
  // A steady glow behind the logo, and a ripple that leaves it once a loop (two at a time,
  // half a loop apart, so the loop has no seam).
  c.Circle(cx, cy, 42, WithAlpha(kAccent, 0x14));
  // Each ripple grows from radius 36 to 52 as its alpha falls from 0x70 to 0. At t = 0.25 the two
  // ripples are at radius 40 with alpha 0x54 and at radius 48 with alpha 0x1C.
  for (double offset : {0.0, 0.5}) {
    double p = std::fmod(t + offset, 1.0);
    cairo_new_sub_path(c.cr());
    cairo_arc(c.cr(), cx, cy, 36 + 16 * p, 0, 2 * kPi);
    c.Color(WithAlpha(kAccent, static_cast<uint8_t>(0x70 * (1 - p))));
    cairo_set_line_width(c.cr(), 2);
    cairo_stroke(c.cr());
  }
  // Three dots below the name rise and brighten one after another.
  for (int i = 0; i < 3; ++i) {
    // Each dot lags the previous one by 0.16 of a loop, and adding 1.0 keeps fmod's argument
    // non-negative. The bump is a half sine over the first half of the phase and 0 for the rest,
    // so each dot rests half the loop; at its peak the radius goes from 3.5 to 5, the dot rises 4
    // px and its alpha goes from 0x59 to 0xFF.
    double p = std::fmod(t - i * 0.16 + 1.0, 1.0);
    double bump = p < 0.5 ? std::sin(p * 2 * kPi) : 0.0;
    double r = 3.5 + 1.5 * bump;
    c.Circle(144 + i * 16, 254 - 4 * bump, r, WithAlpha(kAccent, static_cast<uint8_t>(0x59 + 0xA6 * bump)));
  }
}

}  // namespace skinart
