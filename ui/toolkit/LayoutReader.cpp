/*
 * Turns layout XML into control trees. Each entry is read from the resources, stripped of a
 * leading byte-order mark and parsed with tinyxml2. BuildFromRoot then picks the kind of root
 * element. A Window, allowed only at the top, fills the window properties and fonts and builds its
 * children. A ScrollbarConfig fills defaults. Any other element is built as a control through the
 * registry. BuildChildren and BuildControl recurse through the tree, and Include elements re-enter
 * ReadEntry one level deeper with the same document. current_ names the entry being read for the
 * log and is restored after each nested read. includes_ counts includes across one whole Read.
 */
#include "ui/toolkit/LayoutReader.h"

#include <tinyxml2.h>

#include "log/Log.h"
#include "ui/toolkit/Combo.h"
#include "ui/toolkit/ControlRegistry.h"
#include "ui/toolkit/ResourceProvider.h"
#include "ui/toolkit/TabLayout.h"
#include "util/Strings.h"

namespace ui {

namespace {
bool Is(const tinyxml2::XMLElement* e, const char* name) { return util::EqualsIgnoreCaseAscii(e->Name(), name); }

// UTF-8 files of the skin start with a byte-order mark; tinyxml2 copes, but a mark in
// front of whitespace or a second one does not.
std::string WithoutBom(const std::string& text) {
  // Strips exactly one leading UTF-8 byte-order mark; text without one is returned unchanged.
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
      static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
    return text.substr(3);
  return text;
}
}  // namespace

bool ReadMarkupEntry(const ResourceProvider& resources, const std::string& entryName, tinyxml2::XMLDocument* document) {
  std::string bytes;
  if (!resources.Read(entryName, &bytes)) return false;
  std::string text = WithoutBom(bytes);
  // Needs both a successful parse and a root element, so an empty or comment-only file fails.
  return document->Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS && document->RootElement();
}

LayoutReader::LayoutReader(const ResourceProvider& resources) : resources_(resources) {}

bool LayoutReader::Read(const std::string& entryName, LayoutDocument* out) {
  *out = LayoutDocument{};
  // The include budget is per top-level read, so a new Read starts from zero.
  includes_ = 0;
  return ReadEntry(entryName, 0, out, nullptr);
}

bool LayoutReader::ReadText(const std::string& xml, const std::string& nameForLog, LayoutDocument* out) {
  *out = LayoutDocument{};
  includes_ = 0;
  // Only the top file comes from memory; Include elements inside it still go through ReadEntry and
  // the resources.
  tinyxml2::XMLDocument document;
  std::string text = WithoutBom(xml);
  if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS || !document.RootElement()) {
    LOG(INFO) << " toolkit: layout " << nameForLog << " is not well-formed XML";
    return false;
  }
  return BuildFromRoot(document.RootElement(), nameForLog, 0, out, nullptr);
}

bool LayoutReader::ReadEntry(const std::string& entryName, int depth, LayoutDocument* doc, Control* parent) {
  std::string bytes;
  if (!resources_.Read(entryName, &bytes)) {
    LOG(INFO) << " toolkit: layout entry not found: " << entryName;
    return false;
  }
  tinyxml2::XMLDocument document;
  std::string text = WithoutBom(bytes);
  if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS || !document.RootElement()) {
    LOG(INFO) << " toolkit: layout " << entryName << " is not well-formed XML";
    return false;
  }
  return BuildFromRoot(document.RootElement(), entryName, depth, doc, parent);
}

bool LayoutReader::BuildFromRoot(tinyxml2::XMLElement* root, const std::string& entryName, int depth,
                                 LayoutDocument* doc, Control* parent) {
  // Saved and restored around the build, so after a nested include returns, log lines name the
  // including entry again.
  std::string saved = current_;
  current_ = entryName;
  bool ok = false;
  if (Is(root, "Window")) {
    // A Window is honoured only at depth 0. An included Window is logged and yields false, but the
    // parent read goes on.
    if (depth == 0) {
      doc->isWindow = true;
      ReadWindowElement(root, doc);
      BuildChildren(root, depth, doc, nullptr);
      // The window read succeeds only if some child or include produced a root control.
      ok = doc->root != nullptr;
    } else {
      LOG(INFO) << " toolkit: " << entryName << ": a Window cannot be included; skipped";
    }
  } else if (Is(root, "ScrollbarConfig")) {
    // Accepted at any depth, so an included scrollbar.xml only adds defaults and reports success.
    ReadScrollbarConfig(root, doc);
    ok = true;
  } else {
    std::unique_ptr<Control> control = BuildControl(root, depth, doc);
    if (control) {
      // An included control goes to its parent through AddTo. At the window level it becomes the
      // root only when none exists; otherwise it is dropped and the read reports false.
      if (parent) ok = AddTo(parent, std::move(control));
      else if (!doc->root) {
        doc->root = std::move(control);
        ok = true;
      }
    }
  }
  current_ = saved;
  // Logged only for the top file; nested failures have already logged their own reason.
  if (!ok && depth == 0) LOG(INFO) << " toolkit: layout " << entryName << " holds no control";
  return ok;
}

void LayoutReader::ReadWindowElement(tinyxml2::XMLElement* element, LayoutDocument* doc) {
  const ControlRegistry& registry = ControlRegistry::Instance();
  for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
    // Each attribute is applied on its own, so one unknown or bad attribute is logged and the rest
    // still apply.
    AttributeResult r = registry.ApplyWindow(doc->window, a->Name(), a->Value());
    if (r == AttributeResult::Unknown) {
      LOG(INFO) << " toolkit: " << current_ << ": unknown Window attribute " << a->Name();
    } else if (r == AttributeResult::BadValue) {
      LOG(INFO) << " toolkit: " << current_ << ": bad value of Window attribute " << a->Name() << ": " << a->Value();
    }
  }
}

void LayoutReader::ReadFont(tinyxml2::XMLElement* element, LayoutDocument* doc) {
  const ControlRegistry& registry = ControlRegistry::Instance();
  FontSpec font;
  for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
    AttributeResult r = registry.ApplyFont(font, a->Name(), a->Value());
    // Both unknown names and bad values count as ignored here; the font is still added with the
    // attributes that did apply.
    if (r != AttributeResult::Applied) {
      LOG(INFO) << " toolkit: " << current_ << ": font attribute " << a->Name() << "=\"" << a->Value()
                << "\" ignored";
    }
  }
  int id = 0;
  // Fonts are indexed by their order of appearance. A mismatching id is only logged, e.g. a second
  // Font with id="5" is still stored at index 1.
  if (element->QueryIntAttribute("id", &id) == tinyxml2::XML_SUCCESS && id != doc->fonts.Count()) {
    LOG(INFO) << " toolkit: " << current_ << ": font id " << id << " stands at position " << doc->fonts.Count()
              << "; fonts are numbered by position";
  }
  doc->fonts.Add(font);
}

void LayoutReader::ReadScrollbarConfig(tinyxml2::XMLElement* element, LayoutDocument* doc) {
  for (tinyxml2::XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const char* name = child->Attribute("name");
    const char* value = child->Attribute("value");
    // A Default needs both name and value; a repeated name overwrites the earlier value.
    if (Is(child, "Default") && name && value) {
      doc->window.defaults[name] = value;
    } else if (!Is(child, "Image")) {
      LOG(INFO) << " toolkit: " << current_ << ": unknown element " << child->Name() << " in ScrollbarConfig";
    }
  }
}

void LayoutReader::BuildChildren(tinyxml2::XMLElement* element, int depth, LayoutDocument* doc, Control* parent) {
  for (tinyxml2::XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (Is(child, "Font")) {
      // Fonts count only directly under the Window element (no parent control); elsewhere they are
      // logged and dropped.
      if (parent) LOG(INFO) << " toolkit: " << current_ << ": Font outside the Window element ignored";
      else ReadFont(child, doc);
      continue;
    }
    // Image elements are skipped silently, and Default elements add window defaults at any level
    // of the tree.
    if (Is(child, "Default") || Is(child, "Image")) {
      const char* name = child->Attribute("name");
      const char* value = child->Attribute("value");
      if (Is(child, "Default") && name && value) doc->window.defaults[name] = value;
      continue;
    }
    if (Is(child, "Include")) {
      const char* source = child->Attribute("source");
      if (!source || !*source) {
        LOG(INFO) << " toolkit: " << current_ << ": Include without source";
      } else if (depth + 1 > kMaxIncludeDepth || ++includes_ > kMaxIncludes) {
        LOG(INFO) << " toolkit: " << current_ << ": Include of " << source << " nested too deeply; skipped";
      } else {
        // At the window level an included control becomes the root if there is none yet.
        if (!parent && !doc->root) {
          LayoutDocument fragment;
          ReadEntry(source, depth + 1, &fragment, nullptr);
          for (auto& d : fragment.window.defaults) doc->window.defaults[d.first] = d.second;
          if (fragment.root) doc->root = std::move(fragment.root);
        } else {
          // Otherwise the included control joins the current parent, or at the window level the
          // existing root. Failure is logged inside ReadEntry and does not stop the siblings.
          ReadEntry(source, depth + 1, doc, parent ? parent : doc->root.get());
        }
      }
      continue;
    }
    std::unique_ptr<Control> control = BuildControl(child, depth, doc);
    // An element the registry does not know is skipped together with all its children.
    if (!control) continue;
    if (parent) {
      AddTo(parent, std::move(control));
    } else if (!doc->root) {
      doc->root = std::move(control);
    } else {
      // Only the first control under the Window becomes the root; later ones are logged and
      // destroyed.
      LOG(INFO) << " toolkit: " << current_ << ": second root control " << child->Name() << " ignored";
    }
  }
}

std::unique_ptr<Control> LayoutReader::BuildControl(tinyxml2::XMLElement* element, int depth, LayoutDocument* doc) {
  const ControlRegistry& registry = ControlRegistry::Instance();
  // Element names are looked up in the control registry; a null result means the name is not a
  // known control.
  std::unique_ptr<Control> control = registry.Create(element->Name());
  if (!control) {
    LOG(INFO) << " toolkit: " << current_ << ": unknown element " << element->Name() << " skipped";
    return nullptr;
  }
  for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
    // Attributes are applied in document order before any child is built, so children are added to
    // a fully configured parent.
    AttributeResult r = registry.Apply(*control, a->Name(), a->Value());
    if (r == AttributeResult::Unknown) {
      LOG(INFO) << " toolkit: " << current_ << ": unknown attribute " << a->Name() << " of " << element->Name();
    } else if (r == AttributeResult::BadValue) {
      LOG(INFO) << " toolkit: " << current_ << ": bad value of " << element->Name() << " attribute " << a->Name()
                << ": " << a->Value();
    }
  }
  // Children are attached while the control is not yet owned by any parent or document.
  BuildChildren(element, depth, doc, control.get());
  return control;
}

bool LayoutReader::AddTo(Control* parent, std::unique_ptr<Control> child) {
  // A Combo takes only ListLabelElement children. Any other child skips the container branch below
  // and ends in the log line.
  if (auto* combo = dynamic_cast<Combo*>(parent)) {
    if (auto* item = dynamic_cast<ListLabelElement*>(child.get())) {
      // Ownership moves from the generic pointer to a pointer of the item type without copying the
      // control.
      child.release();
      combo->AddItem(std::unique_ptr<ListLabelElement>(item));
      return true;
    }
  } else if (auto* tab = dynamic_cast<TabLayout*>(parent)) {
    // A TabLayout takes any control as a new page.
    tab->AddPage(std::move(child));
    return true;
  } else if (Container* container = parent->AsContainer()) {
    // Any other container appends the child. Controls that are not containers cannot hold
    // children.
    container->Add(std::move(child));
    return true;
  }
  // On this path the child is destroyed when the function returns, since nobody took ownership.
  LOG(INFO) << " toolkit: " << current_ << ": " << parent->Kind() << " cannot hold a " << child->Kind();
  return false;
}

}  // namespace ui
