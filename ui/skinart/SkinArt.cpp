// Draws every image of the skin archive at its fixed pixel size and cell layout:
//   brindle_skinart <output folder>
// writes skin/*.png, skin/anima/*.png, skin/gif/*.png and scrollbar.bmp below the folder.
// Flat colours in the product's accent green, 1-px lines on pixel centres, transparent
// where the window shows through.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ui/skinart/Canvas.h"
#include "ui/skinart/Palette.h"
#include "ui/skinart/ProductArt.h"
#include "util/Strings.h"

namespace skinart {
namespace {

// A full-canvas path for FillGradient to fill from top to bottom.
void VerticalGradient(Canvas& c, Argb top, Argb bottom) {
  c.RoundRect(0, 0, c.Width(), c.Height(), 0);
  c.FillGradient(0, 0, 0, c.Height(), top, bottom);
}

// The new sub-path keeps the stroke from including a line from any earlier current point to the
// start of the ring.
void Ring(Canvas& c, double cx, double cy, double r, double width, Argb color) {
  c.Color(color);
  cairo_set_line_width(c.cr(), width);
  cairo_new_sub_path(c.cr());
  cairo_arc(c.cr(), cx, cy, r, 0, 2 * kPi);
  cairo_stroke(c.cr());
}

// ---- backgrounds -----------------------------------------------------------------------------

void UpperBackground(Canvas& c, Argb tint, bool mirrored) {
  VerticalGradient(c, tint, kWhite);
  double w = c.Width();
  // When mirrored, each x is flipped about the width, so the complete-page background carries the
  // same decorations reversed.
  auto x = [&](double v) { return mirrored ? w - v : v; };
  c.Circle(x(-30), 330, 170, WithAlpha(kAccent, 0x0E));
  c.Circle(x(700), -40, 170, WithAlpha(kAccent, 0x12));
  c.Circle(x(610), 40, 60, WithAlpha(kAccent, 0x0C));
  Ring(c, x(560), 250, 34, 1, WithAlpha(kAccent, 0x30));
  Ring(c, x(92), 70, 18, 1, WithAlpha(kAccent, 0x30));
  c.Circle(x(120), 110, 4, WithAlpha(kAccent, 0x50));
  c.Circle(x(540), 160, 3, WithAlpha(kAccent, 0x50));
}

void SettingsBackground(Canvas& c) {
  // A 1-px line at y 0.5 covers exactly row 0 as a top border.
  c.Fill(0xFFF7F8F7);
  c.Line(0, 0.5, c.Width(), 0.5, 1, kLine);
}

void MessageBackground(Canvas& c) {
  VerticalGradient(c, kWhite, 0xFFF8FAF9);
  c.Circle(640, -10, 70, WithAlpha(kAccent, 0x0C));
}

// ---- logo ------------------------------------------------------------------------------------

void Logo(Canvas& c) {
  // The side is taken from the width, so the canvas must be square, as both logo outputs are.
  double s = c.Width();
  cairo_t* cr = c.cr();
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, s, s);
  cairo_pattern_add_color_stop_rgb(p, 0, 0x3D / 255.0, 0xD6 / 255.0, 0x8C / 255.0);
  cairo_pattern_add_color_stop_rgb(p, 1, 0x1C / 255.0, 0x9E / 255.0, 0x5E / 255.0);
  c.RoundRect(0, 0, s, s, s * 0.24);
  cairo_set_source(cr, p);
  // fill_preserve keeps the rounded tile path, so the clip after save limits the stripes to the
  // tile. Once set as the source, the pattern holds its own cairo reference and can be destroyed
  // here.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  // Brindle stripes, clipped to the tile.
  cairo_save(cr);
  cairo_clip(cr);
  for (int i = 0; i < 3; ++i) {
    // Diagonal stripes from (o, s + 2) to (s + 2, o), running 2 px past the tile so their ends
    // fall outside the clip; for s = 72, o is 39.6, 51.84 and 64.08 and each stripe is 5.04 px
    // wide.
    double o = s * (0.55 + 0.17 * i);
    c.Line(o, s + 2, s + 2, o, s * 0.07, WithAlpha(kWhite, 0x26));
  }
  // Restoring before the letter keeps the "B" out of the clip.
  cairo_restore(cr);
  c.CenteredText("B", s / 2, s / 2, s * 0.62, true, kWhite);
}

// ---- buttons ---------------------------------------------------------------------------------

// Four cells side by side: normal, hot, pushed, disabled.
void FilledCells(Canvas& c, int cellWidth, int cellHeight, const Argb (&fills)[4]) {
  // Cell i starts at x = i * cellWidth; the cell height can be less than the canvas height,
  // leaving the rows below clear.
  for (int i = 0; i < 4; ++i) c.FillRoundRect(i * cellWidth, 0, cellWidth, cellHeight, 4, fills[i]);
}

void OutlinedCells(Canvas& c, int cellWidth, int cellHeight) {
  const Argb fills[4] = {kWhite, 0xFFF1FBF6, 0xFFE3F5EC, 0xFFF5F5F5};
  const Argb frames[4] = {0xFFCFCFCF, kAccent, kAccentPushed, 0xFFE2E2E2};
  for (int i = 0; i < 4; ++i) {
    // The fill is inset by half a pixel with the same radius, so it stays inside the frame drawn
    // on pixel centres.
    c.FillRoundRect(i * cellWidth + 0.5, 0.5, cellWidth - 1, cellHeight - 1, 3.5, fills[i]);
    c.FrameRoundRect(i * cellWidth, 0, cellWidth, cellHeight, 3.5, frames[i]);
  }
}

void TitleButtons(Canvas& c, bool close) {
  // Index 0 normal, 1 hot, 2 pushed, 3 disabled. A background of 0 is skipped below, so the normal
  // and disabled cells stay transparent.
  const Argb glyph[4] = {kGlyph, close ? kWhite : kInk, close ? kWhite : kInk, 0xFFCCCCCC};
  const Argb back[4] = {0, close ? 0xFFE5484D : 0xFFECECEC, close ? 0xFFC9373C : 0xFFDDDDDD, 0};
  for (int i = 0; i < 4; ++i) {
    double x = i * 20;
    if (back[i]) c.FillRoundRect(x, 0, 20, 20, 3, back[i]);
    if (close) {
      // The close glyph is an 8 x 8 cross; the minimise glyph is a 9-px bar on the centre of row
      // 10.
      c.Line(x + 6, 6, x + 14, 14, 1.4, glyph[i]);
      c.Line(x + 14, 6, x + 6, 14, 1.4, glyph[i]);
    } else {
      c.Line(x + 5.5, 10.5, x + 14.5, 10.5, 1, glyph[i]);
    }
  }
}

// A 16 x 16 box inset 2 px in the 20 x 20 image: a green box with a white tick when checked, a
// white box with a grey frame otherwise.
void CheckBoxImage(Canvas& c, bool checked) {
  if (checked) {
    c.FillRoundRect(2, 2, 16, 16, 3, kAccent);
    cairo_t* cr = c.cr();
    c.Color(kWhite);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 6, 10.5);
    cairo_line_to(cr, 9, 13.5);
    cairo_line_to(cr, 14.5, 7);
    cairo_stroke(cr);
  } else {
    c.FillRoundRect(2, 2, 16, 16, 3, kWhite);
    c.FrameRoundRect(2, 2, 16, 16, 3, 0xFFB9B9B9);
  }
}

void ComboImage(Canvas& c, bool hot) {
  c.FillRoundRect(0.5, 0.5, c.Width() - 1, c.Height() - 1, 3, kWhite);
  c.FrameRoundRect(0, 0, c.Width(), c.Height(), 3, hot ? kAccent : 0xFFCFCFCF);
  // The chevron is centred 14 px from the right edge and spans y 12 to 16.5 on the 28-px height.
  double cx = c.Width() - 14;
  cairo_t* cr = c.cr();
  c.Color(hot ? kAccent : 0xFF777777);
  cairo_set_line_width(cr, 1.5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr, cx - 4.5, 12);
  cairo_line_to(cr, cx, 16.5);
  cairo_line_to(cr, cx + 4.5, 12);
  cairo_stroke(cr);
}

// ---- progress, dots, icons -------------------------------------------------------------------

void ProgressTrack(Canvas& c) { c.FillRoundRect(0, 0, c.Width(), c.Height(), 3, 0xFFE7ECE9); }

void ProgressFill(Canvas& c) {
  c.Fill(kAccent);
  // A lighter line over the top row of the solid fill.
  c.Line(0, 0.5, c.Width(), 0.5, 1, 0xFF4FD394);
}

// On the 6 x 6 canvas a radius-3 circle at (3, 3) fills it edge to edge.
void Dot(Canvas& c, bool selected) { c.Circle(3, 3, 3, selected ? kAccent : WithAlpha(0xFF000000, 0x33)); }

void RoundIcon(Canvas& c, Argb fill, const std::string& glyph) {
  double s = c.Width();
  c.Circle(s / 2, s / 2, s / 2, fill);
  c.CenteredText(glyph, s / 2, s / 2, s * 0.6, true, kWhite);
}

void WarningSign(Canvas& c) {
  cairo_t* cr = c.cr();
  double s = c.Width();
  // The triangle is inset 1.5 px at the sides and 2.5 px at the bottom, so half of the 2.5-px
  // round-joined stroke stays inside the canvas.
  cairo_move_to(cr, s / 2, 2);
  cairo_line_to(cr, s - 1.5, s - 2.5);
  cairo_line_to(cr, 1.5, s - 2.5);
  cairo_close_path(cr);
  c.Color(0xFFFF612E);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke_preserve(cr);
  cairo_fill(cr);
  c.Line(s / 2, 9, s / 2, 15, 2.2, kWhite);
  c.Circle(s / 2, 18.3, 1.3, kWhite);
}

// ---- waiting window ---------------------------------------------------------------------------

void WaitingCard(Canvas& c) {
  // The same half-pixel inset as the buttons, with a 16-px radius, for the waiting window's card.
  c.FillRoundRect(0.5, 0.5, c.Width() - 1, c.Height() - 1, 16, kWhite);
  c.FrameRoundRect(0, 0, c.Width(), c.Height(), 16, kLine);
}

// ---- scroll bar --------------------------------------------------------------------------------

void ScrollBarBitmap(Canvas& c) {
  c.Fill(0xFFFF00FF);  // the mask colour: drawn as transparent
  // col takes the values 0 and 2, so the set of shapes is drawn at x 0 and at x 32.
  for (int col = 0; col < 3; col += 2) {
    double x = col * 16;
    c.FillRoundRect(x + 4, 4, 8, 8, 2, 0xFFC4C4C4);
    c.FillRoundRect(x + 20, 4, 8, 8, 2, 0xFF9E9E9E);
    c.FillRoundRect(x + 4, 20, 8, 8, 2, 0xFFC4C4C4);
    c.FillRoundRect(x + 4, 33, 8, 14, 4, 0xFFB8B8B8);
    c.FillRoundRect(x + 6, 48, 4, 16, 2, 0xFFEDEDED);
  }
}

// ---- output --------------------------------------------------------------------------------------

bool MakeFolders(const std::string& path) {
  // The search starts at index 1 so a leading '/' yields no empty prefix. Each directory before a
  // '/' is created in turn, with mkdir errors such as "already exists" ignored:
  // "out/skin/gif/bg00.png" gives "out", "out/skin" and "out/skin/gif". The result is true in
  // every case.
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    std::string prefix = path.substr(0, at);
    mkdir(prefix.c_str(), 0755);
  }
  return true;
}

// One image to write: its path below the output folder, its canvas size and the function that
// draws it.
struct Output {
  std::string name;
  int width;
  int height;
  std::function<void(Canvas&)> draw;
};

}  // namespace
}  // namespace skinart

int main(int argc, char** argv) {
  using namespace skinart;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  std::string out = argv[1];
  // The four state fills shared by every filled button strip; the lambdas below capture the array
  // by reference, and it outlives them.
  const Argb install[4] = {kAccent, kAccentHot, kAccentPushed, kAccentDisabled};
  std::vector<Output> outputs = {
      {"skin/backgroud.png", 650, 360, [](Canvas& c) { UpperBackground(c, 0xFFEFFAF4, false); }},
      {"skin/backgroud_complete.png", 650, 360, [](Canvas& c) { UpperBackground(c, 0xFFF2F8FD, true); }},
      {"skin/bg_setting.png", 650, 200, SettingsBackground},
      {"skin/bg_message.png", 650, 200, MessageBackground},
      {"skin/logo.png", 72, 72, Logo},
      {"skin/logo_running.png", 64, 64, Logo},
      {"skin/btn_install.png", 800, 40, [&](Canvas& c) { FilledCells(c, 200, 40, install); }},
      {"skin/btn_Start_now.png", 800, 40, [&](Canvas& c) { FilledCells(c, 200, 40, install); }},
      {"skin/btn_browse.png", 440, 28, [](Canvas& c) { OutlinedCells(c, 110, 28); }},
      {"skin/btn_min.png", 440, 28, [](Canvas& c) { OutlinedCells(c, 110, 28); }},
      {"skin/btn_no.png", 440, 28, [](Canvas& c) { OutlinedCells(c, 110, 28); }},
      // States in 110-px cells over the top 28 rows; the rest of the strip stays clear.
      {"skin/btn_yes.png", 784, 32, [&](Canvas& c) { FilledCells(c, 110, 28, install); }},
      {"skin/button_min.png", 80, 20, [](Canvas& c) { TitleButtons(c, false); }},
      {"skin/button_close.png", 80, 20, [](Canvas& c) { TitleButtons(c, true); }},
      {"skin/checkbox_h.png", 20, 20, [](Canvas& c) { CheckBoxImage(c, false); }},
      {"skin/checkbox_p.png", 20, 20, [](Canvas& c) { CheckBoxImage(c, true); }},
      {"skin/Combo_nor.png", 300, 28, [](Canvas& c) { ComboImage(c, false); }},
      {"skin/Combo_over.png", 300, 28, [](Canvas& c) { ComboImage(c, true); }},
      {"skin/OptionNormal.png", 6, 6, [](Canvas& c) { Dot(c, false); }},
      {"skin/OptionSelected.png", 6, 6, [](Canvas& c) { Dot(c, true); }},
      {"skin/bkprogress.png", 590, 6, ProgressTrack},
      {"skin/progress.png", 590, 6, ProgressFill},
      {"skin/message_help.png", 40, 40, [](Canvas& c) { RoundIcon(c, 0xFF3B82F6, "?"); }},
      {"skin/message_exclamation.png", 40, 40, [](Canvas& c) { RoundIcon(c, 0xFFF59E0B, "!"); }},
      {"skin/warning.png", 24, 24, WarningSign},
      {"skin/waiting.png", 320, 320, WaitingCard},
  };
  // Carousel files 1 to 3 hold indices 0 to 2.
  for (int i = 1; i <= 3; ++i)
    outputs.push_back({util::Format("skin/anima/%d.png", i), 650, 300, [i](Canvas& c) { CarouselPicture(c, i - 1); }});
  // 21 waiting frames named bg00 to bg20, frame i of 21.
  for (int i = 0; i < 21; ++i)
    outputs.push_back({util::Format("skin/gif/bg%02d.png", i), 320, 320, [i](Canvas& c) { WaitingFrame(c, i, 21); }});
  int failures = 0;
  // Each image gets a fresh canvas of its own size, and a failed write is counted without stopping
  // the remaining images.
  for (const Output& o : outputs) {
    Canvas canvas(o.width, o.height);
    o.draw(canvas);
    std::string path = out + "/" + o.name;
    MakeFolders(path);
    if (!canvas.WritePng(path)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      ++failures;
    }
  }
  // The scroll bar goes out separately as a BMP, with its magenta background also given as the
  // matte.
  Canvas scroll(48, 64);
  ScrollBarBitmap(scroll);
  MakeFolders(out + "/scrollbar.bmp");
  if (!scroll.WriteBmp(out + "/scrollbar.bmp", 0xFFFF00FF)) ++failures;
  // Exit code 1 if any image failed, 2 for wrong usage.
  return failures == 0 ? 0 : 1;
}
