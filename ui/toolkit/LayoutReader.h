// Builds control trees from layout files of the archive: a `Window` root with its
// properties, font table and one root container, or a fragment whose root is a control.
// `Include` pulls another entry in at its place; scrollbar.xml's `Default` entries land in
// the window properties. Unknown elements and attributes are logged and skipped; only a
// missing or malformed file (or a file without any control) fails.
#pragma once

#include <memory>
#include <string>

#include "ui/toolkit/Control.h"
#include "ui/toolkit/FontTable.h"
#include "ui/toolkit/WindowProperties.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}

namespace ui {

class ResourceProvider;

// Reads one entry of the resources as XML, to walk its elements and attributes without
// building controls (the start-up reads configure/configure.xml so). False when the entry
// is missing or not well-formed.
bool ReadMarkupEntry(const ResourceProvider& resources, const std::string& entryName, tinyxml2::XMLDocument* document);

// A built tree that belongs to no window (language files, configuration): search it by
// name, read its texts, drop it.
struct LayoutDocument {
  bool isWindow = false;
  WindowProperties window;
  FontTable fonts;
  std::unique_ptr<Control> root;

  Control* Find(const std::string& name) const { return root ? root->FindByName(name) : nullptr; }
  // Null when absent or of another kind.
  template <class T>
  T* Find(const std::string& name) const {
    return dynamic_cast<T*>(Find(name));
  }
};

class LayoutReader {
 public:
  explicit LayoutReader(const ResourceProvider& resources);

  bool Read(const std::string& entryName, LayoutDocument* out);
  // The same for a file already in memory (includes still come from the resources).
  bool ReadText(const std::string& xml, const std::string& nameForLog, LayoutDocument* out);

  // Deepest Include nesting followed; deeper ones (and cycles) are logged and skipped.
  static constexpr int kMaxIncludeDepth = 8;
  // Includes followed per file read, so a file including itself many times stays cheap.
  static constexpr int kMaxIncludes = 256;

 private:
  bool ReadEntry(const std::string& entryName, int depth, LayoutDocument* doc, Control* parent);
  bool BuildFromRoot(tinyxml2::XMLElement* root, const std::string& entryName, int depth, LayoutDocument* doc,
                     Control* parent);
  void BuildChildren(tinyxml2::XMLElement* element, int depth, LayoutDocument* doc, Control* parent);
  void ReadWindowElement(tinyxml2::XMLElement* element, LayoutDocument* doc);
  void ReadFont(tinyxml2::XMLElement* element, LayoutDocument* doc);
  void ReadScrollbarConfig(tinyxml2::XMLElement* element, LayoutDocument* doc);
  std::unique_ptr<Control> BuildControl(tinyxml2::XMLElement* element, int depth, LayoutDocument* doc);
  // Hands a built child to its parent; false when the parent cannot hold it.
  bool AddTo(Control* parent, std::unique_ptr<Control> child);

  const ResourceProvider& resources_;
  std::string current_;  // entry being read, for the log
  int includes_ = 0;
};

}  // namespace ui
