// Every control kind of the layout vocabulary and every attribute it understands, in one
// table (ControlRegistry.cpp). The layout reader only looks names up here: an element or
// attribute that is not registered is reported back, and the reader logs and skips it.
// Element and attribute names compare without regard to letter case.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace ui {

class Control;
struct FontSpec;
struct WindowProperties;

enum class AttributeResult { Applied, Unknown, BadValue };

class ControlRegistry {
 public:
  static const ControlRegistry& Instance();

  // Null for an element that is not a control kind.
  std::unique_ptr<Control> Create(const std::string& element) const;
  AttributeResult Apply(Control& control, const std::string& name, const std::string& value) const;
  AttributeResult ApplyWindow(WindowProperties& window, const std::string& name, const std::string& value) const;
  AttributeResult ApplyFont(FontSpec& font, const std::string& name, const std::string& value) const;

  using Setter = std::function<AttributeResult(Control&, const std::string&)>;
  using WindowSetter = std::function<bool(WindowProperties&, const std::string&)>;
  using FontSetter = std::function<bool(FontSpec&, const std::string&)>;

  // Registration (used by the table only).
  void Kind(const std::string& element, const std::string& parent, std::function<std::unique_ptr<Control>()> create);
  void Attribute(const std::string& kind, const std::string& name, Setter setter);
  void WindowAttribute(const std::string& name, WindowSetter setter);
  void FontAttribute(const std::string& name, FontSetter setter);

 private:
  ControlRegistry();
  struct KindEntry {
    std::string parent;  // lower case; empty for the base
    std::function<std::unique_ptr<Control>()> create;
    std::map<std::string, Setter> attributes;
  };
  std::map<std::string, KindEntry> kinds_;  // lower-case element -> entry
  std::map<std::string, WindowSetter> windowAttributes_;
  std::map<std::string, FontSetter> fontAttributes_;
};

}  // namespace ui
