// What the product configuration needs from the window's control tree: the text of a label
// found by its name. The window's toolkit tree implements it; XmlLabelTree builds one straight
// from a layout document (configure/configure.xml) for start-up code and tests.
#pragma once

#include <optional>
#include <string>

namespace config {

class LabelTree {
 public:
  virtual ~LabelTree() = default;
  // The text of the control named `name`; nullopt when the tree holds no such control.
  virtual std::optional<std::string> FindLabelText(const std::string& name) const = 0;
};

}  // namespace config
