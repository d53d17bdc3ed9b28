// A LabelTree read from a layout document: every element with a "name" attribute is a
// control, its "text" attribute (empty when absent) its text. Names are matched exactly;
// when a name occurs twice the first control in document order wins, as a search of a
// control tree from its root finds it.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "config/LabelTree.h"

namespace resources {
class SkinArchive;
}

namespace config {

class XmlLabelTree : public LabelTree {
 public:
  // nullptr when the document does not parse.
  static std::unique_ptr<XmlLabelTree> FromXml(const std::string& xml);
  // The labels of configure\configure.xml in `archive`; nullptr when it is missing or broken.
  static std::unique_ptr<XmlLabelTree> FromArchive(const resources::SkinArchive* archive);

  std::optional<std::string> FindLabelText(const std::string& name) const override;

 private:
  std::map<std::string, std::string> texts_;
};

}  // namespace config
