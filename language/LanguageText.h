// Texts of the language files in the skin archive ("language/<file>"): layout files whose
// pages ("install_page", "message_page") hold one Label per key.
#pragma once

#include <string>

namespace ui {
struct LayoutDocument;
}

namespace language {

// The text of `key` on `page` of language `index`; empty when the file, page or key is
// missing. Each call reads the file again: nothing is cached, so a lookup always sees the
// archive as it is.
std::string LanguageText(const std::string& page, const std::string& key, int index);

// The archive entry of a language's file.
std::string LanguageEntry(int index);

// Builds language `index`'s file as a detached tree; false when it cannot be read.
bool ReadLanguageDocument(int index, ui::LayoutDocument* document);

}  // namespace language
