// printf-style formats of the language files, rendered without trusting them: a format may
// hold "%%" and at most one conversion of the kind its value needs; any other format is shown
// as it is written rather than handed to printf with arguments it does not describe.
#pragma once

#include <string>

namespace window {

// One floating-point conversion ("%0.f%%", "%.1fGB") rendered with `value`.
std::string RenderNumberFormat(const std::string& format, double value);
// One "%s" conversion rendered with `text`.
std::string RenderTextFormat(const std::string& format, const std::string& text);

}  // namespace window
