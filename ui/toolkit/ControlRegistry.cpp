/*
 * Builds the single read-only table of the layout vocabulary and answers lookups in it. The
 * constructor registers each element kind with a factory and the kind it inherits attributes from.
 * It then registers per-kind attribute setters, window-root setters and font-table setters; small
 * adapters turn typed member setters into string setters that parse the value first. Create builds
 * a control from an element name. Apply resolves an attribute by walking from the control's kind
 * up its parent chain, so a kind's own entry hides an ancestor's entry of the same name. All keys
 * are stored and looked up in lower case.
 */
#include "ui/toolkit/ControlRegistry.h"

#include "ui/toolkit/Attributes.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/CheckBox.h"
#include "ui/toolkit/Combo.h"
#include "ui/toolkit/Edit.h"
#include "ui/toolkit/FontTable.h"
#include "ui/toolkit/HorizontalLayout.h"
#include "ui/toolkit/Label.h"
#include "ui/toolkit/ListLabelElement.h"
#include "ui/toolkit/Option.h"
#include "ui/toolkit/Progress.h"
#include "ui/toolkit/RichEdit.h"
#include "ui/toolkit/TabLayout.h"
#include "ui/toolkit/Text.h"
#include "ui/toolkit/VerticalLayout.h"
#include "ui/toolkit/WindowProperties.h"
#include "util/Strings.h"

namespace ui {

namespace {

using R = AttributeResult;

// Maps a parser's success to Applied and its failure to BadValue; Unknown is never produced here.
R Result(bool ok) { return ok ? R::Applied : R::BadValue; }

// Adapters from a typed member call to a registry setter.
template <class T, class F>
ControlRegistry::Setter On(F f) {
  // The setter casts first. A control whose Kind() names this entry but whose class is not T is
  // reported Unknown and left untouched; only a parse or setter failure becomes BadValue.
  return [f](Control& c, const std::string& v) -> R {
    T* t = dynamic_cast<T*>(&c);
    if (!t) return R::Unknown;
    return Result(f(*t, v));
  };
}

// This adapter and the three after it parse the string into the setter's parameter type and call
// the setter only on success, so a bad value leaves the control as it was.
template <class T>
ControlRegistry::Setter ColorOf(void (T::*set)(Color)) {
  return On<T>([set](T& t, const std::string& v) {
    Color c;
    if (!attr::ParseColor(v, &c)) return false;
    (t.*set)(c);
    return true;
  });
}

template <class T>
ControlRegistry::Setter BoolOf(void (T::*set)(bool)) {
  return On<T>([set](T& t, const std::string& v) {
    bool b;
    if (!attr::ParseBool(v, &b)) return false;
    (t.*set)(b);
    return true;
  });
}

template <class T>
ControlRegistry::Setter IntOf(void (T::*set)(int)) {
  return On<T>([set](T& t, const std::string& v) {
    int n;
    if (!attr::ParseInt(v, &n)) return false;
    (t.*set)(n);
    return true;
  });
}

template <class T>
ControlRegistry::Setter EdgesOf(void (T::*set)(const Edges&)) {
  return On<T>([set](T& t, const std::string& v) {
    Edges e;
    if (!attr::ParseEdges(v, &e)) return false;
    (t.*set)(e);
    return true;
  });
}

// Image setters parse the text themselves; their bool result alone decides Applied or BadValue.
template <class T>
ControlRegistry::Setter ImageOf(bool (T::*set)(const std::string&)) {
  return On<T>([set](T& t, const std::string& v) { return (t.*set)(v); });
}

// Makes an attribute known, so the reader does not log it, while changing nothing on the control.
ControlRegistry::Setter Accepted() {
  return [](Control&, const std::string&) { return R::Applied; };
}

// Case-blind after trimming: " Centre " gives Center. Anything else fails and leaves *out unset.
bool ParseAlign(const std::string& v, TextAlign* out) {
  std::string a = util::ToLowerAscii(util::Trim(v));
  if (a == "left") *out = TextAlign::Left;
  else if (a == "center" || a == "centre") *out = TextAlign::Center;
  else if (a == "right") *out = TextAlign::Right;
  else return false;
  return true;
}

}  // namespace

void ControlRegistry::Kind(const std::string& element, const std::string& parent,
                           std::function<std::unique_ptr<Control>()> create) {
  // operator[] creates the entry when it is absent. Registering a kind therefore keeps any
  // attributes already filed under it and replaces only its parent and factory.
  KindEntry& entry = kinds_[util::ToLowerAscii(element)];
  entry.parent = util::ToLowerAscii(parent);
  entry.create = std::move(create);
}

void ControlRegistry::Attribute(const std::string& kind, const std::string& name, Setter setter) {
  // This also creates the kind's entry if needed; such an entry has an empty parent and no factory
  // until Kind registers it.
  kinds_[util::ToLowerAscii(kind)].attributes[util::ToLowerAscii(name)] = std::move(setter);
}

void ControlRegistry::WindowAttribute(const std::string& name, WindowSetter setter) {
  // A second registration under the same case-folded name replaces the first; the same holds for
  // font attributes.
  windowAttributes_[util::ToLowerAscii(name)] = std::move(setter);
}

void ControlRegistry::FontAttribute(const std::string& name, FontSetter setter) {
  fontAttributes_[util::ToLowerAscii(name)] = std::move(setter);
}

const ControlRegistry& ControlRegistry::Instance() {
  // A function-local static: built once on the first call, with thread-safe initialisation, and
  // only ever handed out as const.
  static const ControlRegistry registry;
  return registry;
}

std::unique_ptr<Control> ControlRegistry::Create(const std::string& element) const {
  auto it = kinds_.find(util::ToLowerAscii(element));
  // Control and Container are registered with a null factory, so naming them as elements also
  // gives null.
  if (it == kinds_.end() || !it->second.create) return nullptr;
  return it->second.create();
}

AttributeResult ControlRegistry::Apply(Control& control, const std::string& name, const std::string& value) const {
  std::string key = util::ToLowerAscii(name);
  std::string kind = util::ToLowerAscii(control.Kind());
  // Walks at most 16 kinds up the chain. For example, "textcolor" on a CheckBox is looked for in
  // checkbox, option, button and label, and is found in control. A kind with an empty parent ends
  // the walk.
  for (int depth = 0; depth < 16; ++depth) {
    auto it = kinds_.find(kind);
    if (it == kinds_.end()) break;
    auto attr = it->second.attributes.find(key);
    // The nearest kind wins: "align" on a HorizontalLayout reaches its child-alignment setter and
    // never Control's text alignment.
    if (attr != it->second.attributes.end()) return attr->second(control, value);
    if (it->second.parent.empty()) break;
    kind = it->second.parent;
  }
  // Reached for an unregistered kind, for a name absent from the whole chain, or for a chain
  // deeper than the limit.
  return R::Unknown;
}

AttributeResult ControlRegistry::ApplyWindow(WindowProperties& window, const std::string& name,
                                             const std::string& value) const {
  auto it = windowAttributes_.find(util::ToLowerAscii(name));
  // Window and font setters return bool, so Unknown comes only from a missing name.
  if (it == windowAttributes_.end()) return R::Unknown;
  return Result(it->second(window, value));
}

AttributeResult ControlRegistry::ApplyFont(FontSpec& font, const std::string& name, const std::string& value) const {
  auto it = fontAttributes_.find(util::ToLowerAscii(name));
  if (it == fontAttributes_.end()) return R::Unknown;
  return Result(it->second(font, value));
}

// ---- the vocabulary ------------------------------------------------------------------------

ControlRegistry::ControlRegistry() {
  // Kinds: element, the kind whose attributes it inherits, factory.
  Kind("Control", "", nullptr);
  Kind("Container", "Control", nullptr);
  Kind("VerticalLayout", "Container", [] { return std::make_unique<VerticalLayout>(); });
  Kind("HorizontalLayout", "Container", [] { return std::make_unique<HorizontalLayout>(); });
  Kind("TabLayout", "Container", [] { return std::make_unique<TabLayout>(); });
  Kind("Label", "Control", [] { return std::make_unique<Label>(); });
  // Text inherits Label's attributes and, through Label, Control's. Option and CheckBox likewise
  // pick up Button's images and colours.
  Kind("Text", "Label", [] { return std::make_unique<Text>(); });
  Kind("Button", "Label", [] { return std::make_unique<Button>(); });
  Kind("Option", "Button", [] { return std::make_unique<Option>(); });
  Kind("CheckBox", "Option", [] { return std::make_unique<CheckBox>(); });
  Kind("Progress", "Label", [] { return std::make_unique<Progress>(); });
  Kind("Combo", "Label", [] { return std::make_unique<Combo>(); });
  Kind("ListLabelElement", "Label", [] { return std::make_unique<ListLabelElement>(); });
  Kind("Edit", "Label", [] { return std::make_unique<Edit>(); });
  // RichEdit inherits from Label, not Edit, so it registers its own readonly below.
  Kind("RichEdit", "Label", [] { return std::make_unique<RichEdit>(); });

  // Every control.
  Attribute("Control", "name", On<Control>([](Control& c, const std::string& v) { c.SetName(v); return true; }));
  // SetText is virtual, so on an Edit this also moves the caret to the end of the new text.
  Attribute("Control", "text", On<Control>([](Control& c, const std::string& v) { c.SetText(v); return true; }));
  Attribute("Control", "tooltip", On<Control>([](Control& c, const std::string& v) { c.SetTooltip(v); return true; }));
  Attribute("Control", "visible", BoolOf(&Control::SetVisible));
  Attribute("Control", "enabled", BoolOf(&Control::SetEnabled));
  // Answers Applied without looking at the value, so the reader neither logs it nor changes the
  // enabled state.
  Attribute("Control", "enable", Accepted());  // a misspelling in the skin; the toolkit never honoured it
  Attribute("Control", "width", IntOf(&Control::SetFixedWidth));
  Attribute("Control", "height", IntOf(&Control::SetFixedHeight));
  // Sets both fixed dimensions from one pair. A 0 component leaves that side unfixed, so it shares
  // what the parent has left.
  Attribute("Control", "size", On<Control>([](Control& c, const std::string& v) {
    Size s;
    if (!attr::ParseSize(v, &s)) return false;
    c.SetFixedWidth(s.width);
    c.SetFixedHeight(s.height);
    return true;
  }));
  Attribute("Control", "padding", EdgesOf(&Control::SetPadding));
  Attribute("Control", "inset", EdgesOf(&Control::SetInset));
  Attribute("Control", "bkcolor", ColorOf(&Control::SetBkColor));
  Attribute("Control", "bkimage", ImageOf(&Control::SetBkImage));
  Attribute("Control", "bordercolor", ColorOf(&Control::SetBorderColor));
  // Border widths go through their own parser rather than ParseEdges.
  Attribute("Control", "bordersize", On<Control>([](Control& c, const std::string& v) {
    Edges e;
    if (!attr::ParseBorderSize(v, &e)) return false;
    c.SetBorderSize(e);
    return true;
  }));
  Attribute("Control", "font", IntOf(&Control::SetFont));
  Attribute("Control", "textcolor", ColorOf(&Control::SetTextColor));
  Attribute("Control", "disabledtextcolor", ColorOf(&Control::SetDisabledTextColor));
  Attribute("Control", "align", On<Control>([](Control& c, const std::string& v) {
    TextAlign a;
    if (!ParseAlign(v, &a)) return false;
    c.SetTextAlign(a);
    return true;
  }));
  Attribute("Control", "showhtml", BoolOf(&Control::SetShowHtml));
  Attribute("Control", "textpadding", EdgesOf(&Control::SetTextPadding));
  Attribute("Control", "menu", BoolOf(&Control::SetMenu));

  // Containers.
  Attribute("Container", "childpadding", IntOf(&Container::SetChildPadding));
  Attribute("Container", "vscrollbar", BoolOf(&Container::SetVScrollBar));
  // Hides Control's align for this kind only: here the value places the children, not the text.
  Attribute("HorizontalLayout", "align", On<HorizontalLayout>([](HorizontalLayout& h, const std::string& v) {
    TextAlign a;
    if (!ParseAlign(v, &a)) return false;
    h.SetChildAlign(a);
    return true;
  }));
  Attribute("TabLayout", "selectedid", IntOf(&TabLayout::SetInitialSelection));
  // Known but ignored: Accepted changes nothing.
  Attribute("TabLayout", "animation_direction", Accepted());

  // Text.
  Attribute("Label", "endellipsis", BoolOf(&Label::SetEndEllipsis));
  Attribute("Label", "multiline", BoolOf(&Label::SetMultiline));

  // Buttons, options, check boxes.
  Attribute("Button", "normalimage", ImageOf(&Button::SetNormalImage));
  Attribute("Button", "hotimage", ImageOf(&Button::SetHotImage));
  Attribute("Button", "pushedimage", ImageOf(&Button::SetPushedImage));
  Attribute("Button", "disabledimage", ImageOf(&Button::SetDisabledImage));
  // A second spelling that sets the same disabled image.
  Attribute("Button", "disableimage", ImageOf(&Button::SetDisabledImage));
  Attribute("Button", "hottextcolor", ColorOf(&Button::SetHotTextColor));
  Attribute("Button", "pushedtextcolor", ColorOf(&Button::SetPushedTextColor));
  Attribute("Option", "group", On<Option>([](Option& o, const std::string& v) { o.SetGroup(v); return true; }));
  Attribute("Option", "selected", BoolOf(&Option::SetInitiallySelected));
  Attribute("Option", "selectedimage", ImageOf(&Option::SetSelectedImage));
  Attribute("Option", "selectedtextcolor", ColorOf(&Option::SetSelectedTextColor));

  // Progress.
  Attribute("Progress", "min", IntOf(&Progress::SetMinValue));
  Attribute("Progress", "max", IntOf(&Progress::SetMaxValue));
  Attribute("Progress", "value", IntOf(&Progress::SetValue));
  Attribute("Progress", "hor", BoolOf(&Progress::SetHorizontal));
  Attribute("Progress", "foreimage", ImageOf(&Progress::SetForeImage));

  // Combo and its items.
  Attribute("Combo", "dropboxsize", On<Combo>([](Combo& c, const std::string& v) {
    Size s;
    if (!attr::ParseSize(v, &s)) return false;
    c.SetDropBoxSize(s);
    return true;
  }));
  Attribute("Combo", "normalimage", ImageOf(&Combo::SetNormalImage));
  Attribute("Combo", "hotimage", ImageOf(&Combo::SetHotImage));
  Attribute("Combo", "pushedimage", ImageOf(&Combo::SetPushedImage));
  struct ItemColor { const char* name; Color ComboItemColors::*field; };
  const ItemColor itemColors[] = {
      {"itemtextcolor", &ComboItemColors::text},
      {"itemselectedtextcolor", &ComboItemColors::selectedText},
      {"itemselectedbkcolor", &ComboItemColors::selectedBk},
      {"itemhottextcolor", &ComboItemColors::hotText},
      {"itemhotbkcolor", &ComboItemColors::hotBk},
      {"itemdisabledtextcolor", &ComboItemColors::disabledText},
      {"itemdisabledbkcolor", &ComboItemColors::disabledBk},
  };
  for (const ItemColor& ic : itemColors) {
    // Copies the member pointer so each lambda captures it by value; the local array it came from
    // is gone once the constructor returns.
    Color ComboItemColors::*field = ic.field;
    Attribute("Combo", ic.name, On<Combo>([field](Combo& c, const std::string& v) {
      // Parses straight into the combo's item colour; the parser's result alone decides Applied or
      // BadValue.
      return attr::ParseColor(v, &(c.ItemColors().*field));
    }));
  }
  Attribute("ListLabelElement", "selected", BoolOf(&ListLabelElement::SetInitiallySelected));

  // Edit and rich text.
  Attribute("Edit", "readonly", BoolOf(&Edit::SetReadOnly));
  // RichEdit does not inherit from Container, so vscrollbar needs its own entry here.
  Attribute("RichEdit", "vscrollbar", BoolOf(&RichEdit::SetVScrollBar));
  Attribute("RichEdit", "autovscroll", BoolOf(&RichEdit::SetAutoVScroll));
  Attribute("RichEdit", "rich", BoolOf(&RichEdit::SetRich));
  Attribute("RichEdit", "readonly", BoolOf(&RichEdit::SetReadOnly));

  // The window root.
  WindowAttribute("size", [](WindowProperties& w, const std::string& v) { return attr::ParseSize(v, &w.size); });
  WindowAttribute("sizebox", [](WindowProperties& w, const std::string& v) { return attr::ParseEdges(v, &w.sizebox); });
  WindowAttribute("caption", [](WindowProperties& w, const std::string& v) { return attr::ParseEdges(v, &w.caption); });
  WindowAttribute("roundcorner",
                  [](WindowProperties& w, const std::string& v) { return attr::ParseSize(v, &w.roundCorner); });
  WindowAttribute("showshadow",
                  [](WindowProperties& w, const std::string& v) { return attr::ParseBool(v, &w.showShadow); });
  WindowAttribute("shadowposition", [](WindowProperties& w, const std::string& v) {
    // Kept verbatim, so any text is accepted.
    w.shadowPosition = v;
    return true;
  });
  WindowAttribute("shadowsize", [](WindowProperties& w, const std::string& v) { return attr::ParseInt(v, &w.shadowSize); });
  WindowAttribute("shadowdarkness",
                  [](WindowProperties& w, const std::string& v) { return attr::ParseInt(v, &w.shadowDarkness); });
  WindowAttribute("gdiplustext",
                  [](WindowProperties& w, const std::string& v) { return attr::ParseBool(v, &w.gdiplusText); });
  WindowAttribute("bktrans", [](WindowProperties& w, const std::string& v) { return attr::ParseBool(v, &w.bkTrans); });
  WindowAttribute("linkfontcolor",
                  [](WindowProperties& w, const std::string& v) { return attr::ParseColor(v, &w.linkColor); });
  WindowAttribute("linkhoverfontcolor",
                  [](WindowProperties& w, const std::string& v) { return attr::ParseColor(v, &w.linkHoverColor); });

  // Entries of the font table.
  FontAttribute("id", [](FontSpec&, const std::string& v) {
    int n;
    return attr::ParseInt(v, &n);
  });
  FontAttribute("name", [](FontSpec& f, const std::string& v) {
    f.face = v;
    return true;
  });
  // A size that parses but is zero or negative is reported BadValue.
  FontAttribute("size", [](FontSpec& f, const std::string& v) { return attr::ParseInt(v, &f.sizePx) && f.sizePx > 0; });
  FontAttribute("bold", [](FontSpec& f, const std::string& v) { return attr::ParseBool(v, &f.bold); });
  FontAttribute("italic", [](FontSpec& f, const std::string& v) { return attr::ParseBool(v, &f.italic); });
  FontAttribute("underline", [](FontSpec& f, const std::string& v) { return attr::ParseBool(v, &f.underline); });
  // Like id, this is only checked to parse, here as a bool; nothing is stored.
  FontAttribute("default", [](FontSpec&, const std::string& v) {
    bool b;
    return attr::ParseBool(v, &b);
  });
}

}  // namespace ui
