// The language files' printf-style formats ("Space available : %.1fGB", "%0.f%%" in the
// status line), rendered with one value. The formats are data: a conversion other than the
// one a format is meant to hold (a stray "%s" or "%n" in a translation) is shown as written
// instead of reaching printf.
#pragma once

#include <string>

namespace language {

// `format` with its first floating conversion (%f %e %g %a, with flags, width and
// precision) rendered from `value`, and "%%" as "%". A format without a conversion is shown
// unchanged apart from "%%"; any other conversion, and any second one, stays as written.
std::string RenderNumberFormat(const std::string& format, double value);

// The same for a text value: the first "%s" (flags, width and precision allowed) becomes
// `value`.
std::string RenderTextFormat(const std::string& format, const std::string& value);

// The conversions of a format in order, as written ("%.1f", "%0.f"; "%%" is not one), to
// compare a translation with its English text.
std::string ConversionsOf(const std::string& format);

}  // namespace language
