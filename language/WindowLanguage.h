// The interface language of the main window: the initial choice from the user's UI
// language, and applying a language to the window (licence, texts, the three formats the
// window renders later, the two space texts). The window owns one WindowLanguage next to
// its controls; everything here runs on the UI thread.
#pragma once

#include <string>

namespace ui {
class Combo;
class Window;
}  // namespace ui

namespace language {

// Selects the combo item of the UI language (a Windows LANGID) when it is visible, else
// item 0 when visible, else the first visible item; without the combo or any visible item
// the answer is 0. Never takes the keyboard focus and raises no "itemselect". Returns the
// index selected, which becomes the window's language index.
int SelectInitialLanguage(ui::Combo* combo, int langId);

class WindowLanguage {
 public:
  // `window` is the main window (InstallMainWnd.xml); it must outlive this object.
  explicit WindowLanguage(ui::Window& window);

  // Applies language `index`: its licence into `license_text` with the licence area's
  // height (the table's height for `siteId` + 170), every install-page text of its
  // language file onto the control of the same name (last to first), the status,
  // required-space and free-space formats kept, both space texts rendered again, and
  // `install_setting` and `license_link` shown. Han characters are drawn from then on in
  // the language's regional design (Japanese, Korean, traditional or simplified Chinese). A language file that cannot be read, or has
  // no install page, is logged and the English texts are applied in its place.
  void Apply(int index, int siteId);
  // The index last applied (0 before the first Apply).
  int Index() const { return index_; }

  // A fresh free-space measurement in GB: remembered, and `space_free` rendered with it.
  void ShowFreeSpace(float freeGb);
  float LastFreeSpaceGb() const { return freeGb_; }
  // `space_need`: the required-space format with the text of the configuration label
  // `ProductSize`.
  void ShowRequiredSpace();

  // The status format rendered with a progress value ("%0.f%%" in English), and the same
  // set on `install_label`.
  std::string StatusText(double progress) const;
  void ShowStatus(double progress);

  const std::string& StatusFormat() const { return statusFormat_; }
  const std::string& RequiredSpaceFormat() const { return requiredSpaceFormat_; }
  const std::string& FreeSpaceFormat() const { return freeSpaceFormat_; }

  // The licence area's height for a language and site: the table's height + 170.
  static int LicenceAreaHeight(int index, int siteId);

 private:
  void ApplyLicence(int index, int siteId);
  bool ApplyTexts(int index);
  void SetText(const char* name, const std::string& text);

  ui::Window& window_;
  int index_ = 0;
  float freeGb_ = 0;
  std::string statusFormat_;
  std::string requiredSpaceFormat_;
  std::string freeSpaceFormat_;
};

}  // namespace language
