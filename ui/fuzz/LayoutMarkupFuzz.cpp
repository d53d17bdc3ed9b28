// libFuzzer target over the two readers of outside text in the toolkit: the layout reader
// (with the input also reachable through Include, so nesting and self-inclusion are hit)
// followed by a layout pass over the tree, and the inline mark-up and image-attribute parsers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "log/Log.h"
#include "ui/toolkit/ImageSpec.h"
#include "ui/toolkit/LayoutReader.h"
#include "ui/toolkit/Markup.h"
#include "ui/toolkit/ResourceProvider.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every skipped attribute is logged; at fuzzing speed that is only noise.
  el::Loggers::reconfigureAllLoggers(el::ConfigurationType::Enabled, "false");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);

  ui::MarkupText markup = ui::ParseMarkup(text);
  size_t covered = 0;
  for (const ui::MarkupRun& run : markup.runs) {
    if (run.start != covered || run.end <= run.start || run.end > markup.plain.size()) __builtin_trap();
    covered = run.end;
  }
  if (covered != markup.plain.size()) __builtin_trap();
  for (const ui::MarkupLink& link : markup.links) {
    if (link.start > link.end || link.end > markup.plain.size()) __builtin_trap();
  }

  ui::ImageSpec image;
  ui::ParseImageSpec(text, &image);

  ui::MemoryResourceProvider resources;
  resources.Add("inc.xml", text);
  ui::LayoutDocument document;
  if (ui::LayoutReader(resources).ReadText(text, "fuzz", &document) && document.root) {
    document.root->Arrange(ui::Rect::FromSize(0, 0, 650, 560));
  }
  return 0;
}
