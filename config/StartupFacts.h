// The few facts the program entry reads from the embedded configure/configure.xml before any
// window exists. The entry reads the file itself; the product configuration (Configure.h)
// reads the same file later through the window's labels.
#pragma once

#include <string>

namespace resources {
class SkinArchive;
}

namespace config {

struct StartupFacts {
  std::string downloaderIdText;  // text of Downloader_id: suffix of the window class name
  int downloaderId = 0;          // its decimal value (0 when not numeric): mutex name, kit flag
  int siteId = 0;
  std::string softwareName;
  int mainPid = 0;
  std::string support32System;   // the 32-bit rule fires only on exactly "0"
  // The first of Download_url and Extra_download_url, in file order, that is not empty and
  // not a CDN URL; empty when neither qualifies.
  std::string chosenDownloadUrl;
};

// The facts of configure\configure.xml in `archive`; empty facts when the archive is null,
// lacks the file or the file does not parse.
StartupFacts ReadStartupFacts(const resources::SkinArchive* archive);

// The facts of one configuration document: each child element of the root's first child
// element is one entry whose first attribute's value is the key and whose second attribute's
// value is the text (attribute names are not examined). Unknown keys are ignored; a key given
// twice takes its last text.
StartupFacts ParseStartupFacts(const std::string& xml);

}  // namespace config
