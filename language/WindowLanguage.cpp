/*
 * Applies a chosen language to one window. Apply sets the Han font language, copies the licence
 * text and area height, and writes each label of the language file's install_page into the window
 * control with the same name. It then re-renders the space lines. The three formats and the last
 * free-space figure are kept between calls, so ShowStatus, ShowFreeSpace and ShowRequiredSpace
 * render with the language applied most recently.
 */
#include "language/WindowLanguage.h"

#include "language/LanguageTable.h"
#include "language/LanguageText.h"
#include "language/TextFormat.h"
#include "log/Log.h"
#include "ui/toolkit/Combo.h"
#include "ui/toolkit/Container.h"
#include "ui/toolkit/FontFamilies.h"
#include "ui/toolkit/LayoutReader.h"
#include "ui/toolkit/Window.h"

namespace language {

namespace {

// The scrolling licence page adds this much below the text the table measures.
constexpr int kLicencePageExtra = 170;

// The language tag whose Han characters the CJK fonts should draw.
const char* HanLanguage(int index) {
  switch (index) {
    case 1: return "ja";
    case 10: return "zh-tw";
    case 11: return "ko";
    default: return "zh-cn";
  }
}

bool ItemVisible(ui::Combo* combo, int index) {
  const ui::ListLabelElement* item = combo->GetItemAt(index);
  return item && item->IsVisible();
}

}  // namespace

// If the mapped item is hidden or absent, the first visible item is taken instead. Only when no
// item is visible does this return English without selecting anything.
int SelectInitialLanguage(ui::Combo* combo, int langId) {
  if (!combo) return kEnglish;
  int index = IndexForLangId(langId);
  if (!ItemVisible(combo, index)) {
    index = -1;
    for (int i = 0; i < combo->GetCount() && index < 0; ++i)
      if (ItemVisible(combo, i)) index = i;
  }
  if (index < 0) return kEnglish;
  combo->SelectItem(index);
  return index;
}

WindowLanguage::WindowLanguage(ui::Window& window) : window_(window) {}

int WindowLanguage::LicenceAreaHeight(int index, int siteId) { return LicenceHeight(index, siteId) + kLicencePageExtra; }

void WindowLanguage::Apply(int index, int siteId) {
  index_ = index;
  ui::SetTextLanguage(HanLanguage(index));
  ApplyLicence(index, siteId);
  if (!ApplyTexts(index)) {
    LOG(INFO) << " Language file missing or without install_page: " << LanguageEntry(index);
    // When English itself fails, nothing is retried, and the controls and formats keep the values
    // of the previous Apply.
    if (index != kEnglish) ApplyTexts(kEnglish);
  }
  // Re-renders the stored free-space figure with the new format, so the line changes language
  // without the caller supplying the figure again.
  ShowFreeSpace(freeGb_);
  ShowRequiredSpace();
  // Both controls are made visible at the end of every Apply, even when no language file could be
  // read.
  for (const char* name : {"install_setting", "license_link"})
    if (ui::Control* control = window_.FindControl(name)) control->SetVisible(true);
}

void WindowLanguage::ApplyLicence(int index, int siteId) {
  // The text comes from a hidden control already in the window. If that control is missing, the
  // licence text and the area height stay unchanged.
  ui::Control* licence = window_.FindControl(Info(index).licenceControl);
  if (!licence) return;
  SetText("license_text", licence->GetText());
  // For example, index 0 gives 1370 + 170 = 1540.
  if (ui::Control* area = window_.FindControl("license_text_layout")) area->SetFixedHeight(LicenceAreaHeight(index, siteId));
}

bool WindowLanguage::ApplyTexts(int index) {
  ui::LayoutDocument document;
  if (!ReadLanguageDocument(index, &document)) return false;
  ui::Control* page = document.Find("install_page");
  ui::Container* labels = page ? page->AsContainer() : nullptr;
  if (!labels) return false;
  // Walks the children from last to first, so when two labels share a name, the one that comes
  // first in the file is applied last and wins, both in the window and in the kept format.
  for (auto it = labels->Children().rbegin(); it != labels->Children().rend(); ++it) {
    const std::string& name = (*it)->Name();
    const std::string text = (*it)->GetText();
    if (name == "install_label") statusFormat_ = text;
    if (name == "space_need") requiredSpaceFormat_ = text;
    if (name == "space_free") freeSpaceFormat_ = text;
    if (ui::Control* control = window_.FindControl(name)) control->SetText(text);
  }
  return true;
}

void WindowLanguage::ShowFreeSpace(float freeGb) {
  freeGb_ = freeGb;
  // For example, "%.1fGB" with 12.34 renders "12.3GB".
  SetText("space_free", RenderNumberFormat(freeSpaceFormat_, freeGb_));
}

void WindowLanguage::ShowRequiredSpace() {
  ui::Control* size = window_.FindControl("ProductSize");
  // A missing ProductSize control renders the "%s" as an empty string.
  SetText("space_need", RenderTextFormat(requiredSpaceFormat_, size ? size->GetText() : std::string()));
}

// For example, "%0.f%%" with 42.6 renders "43%".
std::string WindowLanguage::StatusText(double progress) const { return RenderNumberFormat(statusFormat_, progress); }

void WindowLanguage::ShowStatus(double progress) { SetText("install_label", StatusText(progress)); }

void WindowLanguage::SetText(const char* name, const std::string& text) {
  if (ui::Control* control = window_.FindControl(name)) control->SetText(text);
}

}  // namespace language
