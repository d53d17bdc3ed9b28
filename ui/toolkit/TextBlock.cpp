/*
 * Turns a text and its style into a Pango layout that can be measured, drawn and hit-tested. Build
 * makes a fresh layout on each call: it parses mark-up into parsed_, sets the plain text, then
 * adds font, colour and underline attributes per run, plus wrapping, ellipsis and alignment. Draw
 * builds and shows the layout and records origin_, which LinkAt, XOfIndex and IndexAt subtract
 * from points, so those answer for the most recent Draw. Measure builds a throwaway block on a
 * shared 1×1 context.
 */
#include "ui/toolkit/TextBlock.h"

#include <pango/pangocairo.h>

#include <algorithm>

#include "ui/toolkit/FontFamilies.h"
#include "ui/toolkit/FontTable.h"
#include "ui/toolkit/Painter.h"
#include "ui/toolkit/WindowProperties.h"
#include "util/Strings.h"

namespace ui {

namespace {

// A run coloured exactly this value is drawn in the window's link colour instead.
constexpr Color kLinkMarkerColor = 0xFF000001;

PangoFontDescription* DescriptionFor(const FontSpec& spec) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, PangoFamiliesFor(spec.face).c_str());
  // The size is absolute, in pixels, and never below 1 px.
  pango_font_description_set_absolute_size(d, std::max(1, spec.sizePx) * PANGO_SCALE);
  pango_font_description_set_weight(d, spec.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(d, spec.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return d;
}

void AddColor(PangoAttrList* list, Color c, size_t start, size_t end) {
  // Multiplying by 257 maps 8-bit channels exactly onto Pango's 16-bit range, so 0xFF becomes
  // 0xFFFF. Alpha goes into a separate attribute over the same byte range.
  auto ch = [](Color v, int shift) { return static_cast<guint16>(((v >> shift) & 0xFF) * 257); };
  PangoAttribute* a = pango_attr_foreground_new(ch(c, 16), ch(c, 8), ch(c, 0));
  a->start_index = static_cast<guint>(start);
  a->end_index = static_cast<guint>(end);
  pango_attr_list_insert(list, a);
  PangoAttribute* alpha = pango_attr_foreground_alpha_new(ch(c, 24));
  alpha->start_index = a->start_index;
  alpha->end_index = a->end_index;
  pango_attr_list_insert(list, alpha);
}

// A context for measuring outside any paint.
cairo_t* MeasureContext() {
  // Created once and kept for the life of the process; every measurement shares it.
  static cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  static cairo_t* cr = cairo_create(surface);
  return cr;
}

}  // namespace

TextBlock::TextBlock() = default;

TextBlock::~TextBlock() {
  if (layout_) g_object_unref(layout_);
}

void TextBlock::Build(cairo_t* cr, const Rect& rect, const std::string& text, const TextStyle& style,
                      const FontTable& fonts, const WindowProperties& window, int hotLink) {
  if (layout_) g_object_unref(layout_);
  layout_ = pango_cairo_create_layout(cr);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout_), options);
  cairo_font_options_destroy(options);
  // Tells the layout that its context's font options changed, so the new antialias and hinting
  // settings apply to it.
  pango_layout_context_changed(layout_);

  if (style.markup) {
    parsed_ = ParseMarkup(text);
  } else {
    parsed_ = MarkupText{};
    parsed_.plain = text;
    // Without mark-up, the whole text is one run in the default style, outside any link.
    parsed_.runs.push_back({0, text.size(), -1, std::nullopt, false, -1});
  }
  std::string plain = parsed_.plain;
  // A byte-for-byte replacement keeps the length, so run and link offsets stay valid.
  if (style.singleLine) std::replace(plain.begin(), plain.end(), '\n', ' ');
  if (!g_utf8_validate(plain.c_str(), static_cast<gssize>(plain.size()), nullptr)) {
    gchar* fixed = g_utf8_make_valid(plain.c_str(), static_cast<gssize>(plain.size()));
    plain = fixed;
    g_free(fixed);
    // Repairing invalid UTF-8 can change byte offsets, so runs and links are dropped. The whole
    // text then gets the base colour below, and no link can be hit.
    parsed_.runs.clear();
    parsed_.links.clear();
    parsed_.plain = plain;
  }
  pango_layout_set_text(layout_, plain.c_str(), static_cast<int>(plain.size()));

  PangoFontDescription* base = DescriptionFor(fonts.Get(style.font));
  pango_layout_set_font_description(layout_, base);
  pango_font_description_free(base);

  PangoAttrList* attrs = pango_attr_list_new();
  for (const MarkupRun& run : parsed_.runs) {
    // A font index missing from the table leaves the run in the base font.
    if (run.font >= 0 && fonts.Has(run.font)) {
      const FontSpec& spec = fonts.Get(run.font);
      PangoFontDescription* d = DescriptionFor(spec);
      PangoAttribute* a = pango_attr_font_desc_new(d);
      pango_font_description_free(d);
      a->start_index = static_cast<guint>(run.start);
      a->end_index = static_cast<guint>(run.end);
      pango_attr_list_insert(attrs, a);
    }
    // Colour precedence: the style colour, then the run's own colour, then the marker colour
    // turned into the link colour. A run inside a link gets the hover colour when its link is
    // hotLink, and the link colour otherwise.
    Color color = style.color;
    if (run.color) color = *run.color;
    if (color == kLinkMarkerColor) color = window.linkColor;
    if (run.link >= 0) color = run.link == hotLink ? window.linkHoverColor : window.linkColor;
    AddColor(attrs, color, run.start, run.end);
    bool fontUnderline = run.font >= 0 && fonts.Has(run.font) && fonts.Get(run.font).underline;
    if (run.underline || fontUnderline || style.underline) {
      PangoAttribute* u = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
      u->start_index = static_cast<guint>(run.start);
      u->end_index = static_cast<guint>(run.end);
      pango_attr_list_insert(attrs, u);
    }
  }
  if (parsed_.runs.empty()) AddColor(attrs, style.color, 0, plain.size());
  pango_layout_set_attributes(layout_, attrs);
  pango_attr_list_unref(attrs);

  // A zero or negative width leaves the layout without a wrapping width.
  if (rect.Width() > 0) pango_layout_set_width(layout_, rect.Width() * PANGO_SCALE);
  if (style.singleLine) {
    pango_layout_set_ellipsize(layout_, style.endEllipsis ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
    // For a single line without ellipsis there is no width, so the line is never cut or wrapped
    // and Draw aligns it itself.
    if (!style.endEllipsis) pango_layout_set_width(layout_, -1);
  } else {
    pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
  }
  PangoAlignment alignment = style.align == TextAlign::Center  ? PANGO_ALIGN_CENTER
                             : style.align == TextAlign::Right ? PANGO_ALIGN_RIGHT
                                                               : PANGO_ALIGN_LEFT;
  // Pango lays right-to-left text (Arabic) out in its own direction and mirrors the
  // alignment for it. Text that wraps onto several lines keeps that, so its paragraphs read
  // from the right; text on one line keeps the control's alignment, so it stays beside what
  // it names.
  if (alignment != PANGO_ALIGN_CENTER && pango_layout_get_direction(layout_, 0) == PANGO_DIRECTION_RTL &&
      (style.singleLine || pango_layout_get_line_count(layout_) == 1))
    alignment = alignment == PANGO_ALIGN_LEFT ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT;
  pango_layout_set_alignment(layout_, alignment);
}

void TextBlock::Draw(cairo_t* cr, const Rect& rect, const std::string& text, const TextStyle& style,
                     const FontTable& fonts, const WindowProperties& window, int hotLink) {
  Build(cr, rect, text, style, fonts, window, hotLink);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout_, &width, &height);
  int x = rect.left;
  // Without a layout width (single line, no ellipsis) pango cannot align: do it here.
  if (pango_layout_get_width(layout_) < 0) {
    // Example: with a rect 200 px wide and text 80 px wide, centring moves x right by 60.
    if (style.align == TextAlign::Center) x += (rect.Width() - width) / 2;
    if (style.align == TextAlign::Right) x += rect.Width() - width;
  }
  int y = rect.top;
  if (style.verticalCenter) y += (rect.Height() - height) / 2;
  // Kept so hit tests can turn control points into layout coordinates.
  origin_ = {x, y};
  cairo_save(cr);
  cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
  cairo_clip(cr);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout_);
  cairo_restore(cr);
}

Size TextBlock::Measure(const std::string& text, const TextStyle& style, const FontTable& fonts, int width,
                       int* unknownGlyphs) {
  TextBlock block;
  WindowProperties window;
  // Width 0 builds an unwrapped layout. The default window properties and hotLink -1 only affect
  // colours, not the measured size.
  block.Build(MeasureContext(), Rect::FromSize(0, 0, width > 0 ? width : 0, 0), text, style, fonts, window, -1);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(block.layout_, &w, &h);
  if (unknownGlyphs) *unknownGlyphs = pango_layout_get_unknown_glyphs_count(block.layout_);
  return {w, h};
}

int TextBlock::LinkAt(Point p) const {
  if (!layout_ || parsed_.links.empty()) return -1;
  int index = 0, trailing = 0;
  // Returns false when the point lies outside the text, which gives no link.
  if (!pango_layout_xy_to_index(layout_, (p.x - origin_.x) * PANGO_SCALE, (p.y - origin_.y) * PANGO_SCALE,
                                &index, &trailing))
    return -1;
  // Ranges are half-open. Links are listed in the order of their {a}, so with nested links the
  // outer one, listed first, is the one found.
  for (size_t i = 0; i < parsed_.links.size(); ++i) {
    const MarkupLink& link = parsed_.links[i];
    if (static_cast<size_t>(index) >= link.start && static_cast<size_t>(index) < link.end) return static_cast<int>(i);
  }
  return -1;
}

int TextBlock::XOfIndex(size_t index) const {
  if (!layout_) return origin_.x;
  PangoRectangle pos;
  pango_layout_index_to_pos(layout_, static_cast<int>(index), &pos);
  // Converts Pango units to pixels relative to the drawn origin.
  return origin_.x + pos.x / PANGO_SCALE;
}

size_t TextBlock::IndexAt(Point p) const {
  if (!layout_) return 0;
  int index = 0, trailing = 0;
  pango_layout_xy_to_index(layout_, (p.x - origin_.x) * PANGO_SCALE, (p.y - origin_.y) * PANGO_SCALE, &index,
                           &trailing);
  const char* text = pango_layout_get_text(layout_);
  const char* at = text + index;
  // trailing counts characters past index when the point falls in a character's trailing half.
  // Stepping by UTF-8 characters turns that count into a byte offset into the layout's text.
  for (int i = 0; i < trailing && *at; ++i) at = g_utf8_next_char(at);
  return static_cast<size_t>(at - text);
}

}  // namespace ui
