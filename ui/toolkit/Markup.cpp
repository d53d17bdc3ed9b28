/*
 * Turns mark-up text into plain text plus style runs and link ranges in one left-to-right pass.
 * ParseMarkup keeps the current Style and one stack per nesting mark kind, and collects literal
 * characters in a pending buffer. It flushes that buffer through Builder whenever a style-changing
 * mark is met, so each flushed piece carries the style that was in force before the mark. Builder
 * owns the MarkupText being produced and merges a piece into the previous run when both look the
 * same.
 */
#include "ui/toolkit/Markup.h"

#include "ui/toolkit/Attributes.h"
#include "util/Strings.h"

namespace ui {

namespace {

// The style in force while parsing. Underline is a nesting count, so in {u}{u}x{/u}y the y is
// still underlined.
struct Style {
  int font = -1;
  std::optional<Color> color;
  int underline = 0;
  int link = -1;
  // Underline is compared only as on or off, so runs that differ in underline depth still merge.
  bool SameAs(const Style& o) const {
    return font == o.font && color == o.color && (underline > 0) == (o.underline > 0) && link == o.link;
  }
};

class Builder {
 public:
  void Append(const std::string& text, const Style& style) {
    if (text.empty()) return;
    size_t start = out_.plain.size();
    out_.plain += text;
    // Merging needs the previous run to end exactly where this text starts and an equal style.
    // lastStyle_ is read only when a run exists, so its default value never decides anything.
    if (!out_.runs.empty() && out_.runs.back().end == start && lastStyle_.SameAs(style)) {
      out_.runs.back().end = out_.plain.size();
      return;
    }
    MarkupRun run;
    run.start = start;
    run.end = out_.plain.size();
    run.font = style.font;
    run.color = style.color;
    run.underline = style.underline > 0;
    run.link = style.link;
    out_.runs.push_back(run);
    lastStyle_ = style;
  }
  bool AtLineStart() const { return out_.plain.empty() || out_.plain.back() == '\n'; }
  MarkupText& Result() { return out_; }

 private:
  MarkupText out_;
  Style lastStyle_;
};

}  // namespace

MarkupText ParseMarkup(const std::string& text) {
  Builder builder;
  Style style;
  std::vector<int> fonts;
  std::vector<std::optional<Color>> colors;
  std::vector<int> linkStack;
  std::string pending;
  auto flush = [&] {
    builder.Append(pending, style);
    pending.clear();
  };

  size_t i = 0;
  while (i < text.size()) {
    char ch = text[i];
    if (ch != '{') {
      pending += ch;
      ++i;
      continue;
    }
    size_t close = text.find('}', i + 1);
    // An unmatched "{" and everything after it stay literal text.
    if (close == std::string::npos) {
      pending.append(text, i, std::string::npos);
      break;
    }
    std::string mark = util::Trim(text.substr(i + 1, close - i - 1));
    bool closing = !mark.empty() && mark[0] == '/';
    std::string body = closing ? util::Trim(mark.substr(1)) : mark;
    // Kind is the leading letters up to a blank, '#' or digit, and the rest is the argument. "{F
    // 12}" and "{f12}" both give kind "f" with arg "12"; "{c#ff0000}" gives "c" with "#ff0000".
    std::string kind = body.substr(0, body.find_first_of(" \t#0123456789"));
    std::string arg = util::Trim(body.substr(kind.size()));
    kind = util::ToLowerAscii(kind);

    bool known = true;
    if (kind == "f" && !closing) {
      int n = 0;
      flush();
      // The old font is pushed even when the argument does not parse, so the matching {/f} still
      // pops one level and restores the same font.
      fonts.push_back(style.font);
      if (attr::ParseInt(arg, &n) && n >= 0) style.font = n;
    } else if (kind == "f" && closing && arg.empty()) {
      flush();
      if (!fonts.empty()) {
        style.font = fonts.back();
        fonts.pop_back();
      }
    } else if (kind == "c" && !closing) {
      Color c = 0;
      flush();
      colors.push_back(style.color);
      if (attr::ParseColor(arg, &c)) style.color = c;
    } else if (kind == "c" && closing && arg.empty()) {
      flush();
      if (!colors.empty()) {
        style.color = colors.back();
        colors.pop_back();
      }
    } else if (kind == "a" && arg.empty()) {
      flush();
      if (!closing) {
        linkStack.push_back(style.link);
        style.link = static_cast<int>(builder.Result().links.size());
        // A link starts empty at the current end of the plain text. Its end is set when {/a}, or
        // the end of input, closes it.
        builder.Result().links.push_back({builder.Result().plain.size(), builder.Result().plain.size()});
      } else if (!linkStack.empty()) {
        builder.Result().links[style.link].end = builder.Result().plain.size();
        style.link = linkStack.back();
        linkStack.pop_back();
      }
    } else if (kind == "u" && arg.empty()) {
      flush();
      if (!closing) ++style.underline;
      else if (style.underline > 0) --style.underline;
    } else if (kind == "n" && arg.empty()) {
      // The break is appended to pending without a flush: the style does not change, so it joins
      // the surrounding run.
      if (!closing) pending += '\n';
    } else if (kind == "p" && arg.empty()) {
      flush();
      // Both {p} and {/p} end the current line unless it is already empty, so consecutive
      // paragraph marks give one break, not several.
      if (!builder.AtLineStart()) builder.Append("\n", style);
    } else {
      known = false;
    }
    if (known) {
      i = close + 1;
    } else {
      pending += ch;  // not a mark: keep the brace and go on after it
      ++i;
    }
  }
  flush();
  MarkupText& result = builder.Result();
  // A link still open at the end reaches to the end of the text.
  if (style.link >= 0) result.links[style.link].end = result.plain.size();
  // Outer links that are still open also reach the end of the text.
  for (size_t k = linkStack.size(); k-- > 0;) {
    if (linkStack[k] >= 0) result.links[linkStack[k]].end = result.plain.size();
  }
  return result;
}

}  // namespace ui
