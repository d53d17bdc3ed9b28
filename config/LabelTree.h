// What the product configuration needs from the window's control tree: the text of a label
// found by its name. ControlLabels plugs in the window's toolkit tree; XmlLabelTree builds one
// straight from configure/configure.xml where no window exists.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace config {

class LabelTree {
 public:
  virtual ~LabelTree() = default;
  // The text of the control named `name`; nullopt when the tree holds no such control.
  virtual std::optional<std::string> FindLabelText(const std::string& name) const = 0;
};

// Labels found by a control search: `find(name)` gives a pointer to a control with GetText(),
// or null when the tree holds no such control. The window hands in its own tree:
//   ControlLabels labels([&](const std::string& name) { return window.FindControl(name); });
template <class Find>
class ControlLabels : public LabelTree {
 public:
  explicit ControlLabels(Find find) : find_(std::move(find)) {}
  std::optional<std::string> FindLabelText(const std::string& name) const override {
    const auto* control = find_(name);
    if (!control) return std::nullopt;
    return std::string(control->GetText());
  }

 private:
  Find find_;
};

}  // namespace config
