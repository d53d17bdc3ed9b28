/*
 * Reads a language's file from the skin archive through the shared resources and looks up one key
 * within one page. An unreadable file, a missing page and a missing key all yield an empty string,
 * so a caller cannot tell them apart from an empty label.
 */
#include "language/LanguageText.h"

#include "language/LanguageTable.h"
#include "ui/toolkit/LayoutReader.h"
#include "ui/toolkit/ResourceProvider.h"

namespace language {

std::string LanguageEntry(int index) { return std::string("language/") + Info(index).fileName; }

bool ReadLanguageDocument(int index, ui::LayoutDocument* document) {
  return ui::LayoutReader(ui::Resources()).Read(LanguageEntry(index), document);
}

std::string LanguageText(const std::string& page, const std::string& key, int index) {
  ui::LayoutDocument document;
  if (!ReadLanguageDocument(index, &document)) return "";
  ui::Control* pageControl = document.Find(page);
  if (!pageControl) return "";
  ui::Control* keyControl = pageControl->FindByName(key);
  return keyControl ? keyControl->GetText() : "";
}

}  // namespace language
