// OS facts: the distribution's name, a Windows version that selects no older-Windows branch,
// the bitness, the user's UI language as a Windows LANGID, and the screen size.
#include "platform/linux/OsFacts.h"

#include <dlfcn.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/linux/LinuxPlatform.h"
#include "util/Strings.h"

namespace platform {

namespace linuxos {

std::string PrettyNameFromOsRelease(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!util::StartsWith(line, "PRETTY_NAME=")) continue;
    std::string value = util::Trim(line.substr(12));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      const char quote = value.front();
      value = value.substr(1, value.size() - 2);
      if (quote == '"') {
        std::string plain;
        for (size_t i = 0; i < value.size(); ++i) {
          // The i + 1 bound keeps a trailing lone backslash as it is.
          if (value[i] == '\\' && i + 1 < value.size() && std::strchr("\"\\$`", value[i + 1])) ++i;
          plain += value[i];
        }
        value = plain;
      }
    }
    return value;
  }
  return "";
}

// Falls back in three steps: the full pair with its modifier, then the pair without it, then the
// language alone, and finally 1033 (en_US). For example, "sr_RS.UTF-8@latin" strips to "sr_RS"
// plus "@latin" and finds 2074. "de_BE.UTF-8" has no pair, so "de" gives 1031. "C" or "POSIX"
// gives 1033.
uint16_t LangIdFromLocale(const std::string& locale) {
  // language_COUNTRY[@modifier] -> LANGID, for the pairs Windows names.
  static const std::map<std::string, uint16_t> kPairs = {
      {"ar_SA", 1025}, {"bg_BG", 1026}, {"ca_ES", 1027}, {"zh_TW", 1028}, {"cs_CZ", 1029}, {"da_DK", 1030},
      {"de_DE", 1031}, {"el_GR", 1032}, {"en_US", 1033}, {"es_ES", 3082}, {"fi_FI", 1035}, {"fr_FR", 1036},
      {"he_IL", 1037}, {"hu_HU", 1038}, {"is_IS", 1039}, {"it_IT", 1040}, {"ja_JP", 1041}, {"ko_KR", 1042},
      {"nl_NL", 1043}, {"nb_NO", 1044}, {"no_NO", 1044}, {"pl_PL", 1045}, {"pt_BR", 1046}, {"rm_CH", 1047},
      {"ro_RO", 1048}, {"ru_RU", 1049}, {"hr_HR", 1050}, {"sk_SK", 1051}, {"sq_AL", 1052}, {"sv_SE", 1053},
      {"th_TH", 1054}, {"tr_TR", 1055}, {"ur_PK", 1056}, {"id_ID", 1057}, {"uk_UA", 1058}, {"be_BY", 1059},
      {"sl_SI", 1060}, {"et_EE", 1061}, {"lv_LV", 1062}, {"lt_LT", 1063}, {"fa_IR", 1065}, {"vi_VN", 1066},
      {"hy_AM", 1067}, {"az_AZ", 1068}, {"eu_ES", 1069}, {"mk_MK", 1071}, {"af_ZA", 1078}, {"ka_GE", 1079},
      {"fo_FO", 1080}, {"hi_IN", 1081}, {"mt_MT", 1082}, {"ms_MY", 1086}, {"kk_KZ", 1087}, {"ky_KG", 1088},
      {"sw_KE", 1089}, {"uz_UZ", 1091}, {"tt_RU", 1092}, {"bn_IN", 1093}, {"pa_IN", 1094}, {"gu_IN", 1095},
      {"or_IN", 1096}, {"ta_IN", 1097}, {"te_IN", 1098}, {"kn_IN", 1099}, {"ml_IN", 1100}, {"as_IN", 1101},
      {"mr_IN", 1102}, {"sa_IN", 1103}, {"mn_MN", 1104}, {"gl_ES", 1110}, {"kok_IN", 1111}, {"syr_SY", 1114},
      {"dv_MV", 1125}, {"ar_IQ", 2049}, {"zh_CN", 2052}, {"de_CH", 2055}, {"en_GB", 2057}, {"es_MX", 2058},
      {"fr_BE", 2060}, {"it_CH", 2064}, {"nl_BE", 2067}, {"nn_NO", 2068}, {"pt_PT", 2070}, {"sr_RS@latin", 2074},
      {"sv_FI", 2077}, {"ur_IN", 2080}, {"az_AZ@cyrillic", 2092}, {"ms_BN", 2110}, {"uz_UZ@cyrillic", 2115},
      {"ar_EG", 3073}, {"zh_HK", 3076}, {"de_AT", 3079}, {"en_AU", 3081}, {"fr_CA", 3084}, {"sr_RS", 3098},
      {"ar_LY", 4097}, {"zh_SG", 4100}, {"de_LU", 4103}, {"en_CA", 4105}, {"es_GT", 4106}, {"fr_CH", 4108},
      {"ar_DZ", 5121}, {"zh_MO", 5124}, {"de_LI", 5127}, {"en_NZ", 5129}, {"es_CR", 5130}, {"fr_LU", 5132},
      {"ar_MA", 6145}, {"en_IE", 6153}, {"es_PA", 6154}, {"fr_MC", 6156}, {"ar_TN", 7169}, {"en_ZA", 7177},
      {"es_DO", 7178}, {"ar_OM", 8193}, {"en_JM", 8201}, {"es_VE", 8202}, {"ar_YE", 9217}, {"es_CO", 9226},
      {"ar_SY", 10241}, {"en_BZ", 10249}, {"es_PE", 10250}, {"ar_JO", 11265}, {"en_TT", 11273}, {"es_AR", 11274},
      {"ar_LB", 12289}, {"en_ZW", 12297}, {"es_EC", 12298}, {"ar_KW", 13313}, {"en_PH", 13321}, {"es_CL", 13322},
      {"ar_AE", 14337}, {"es_UY", 14346}, {"ar_BH", 15361}, {"es_PY", 15370}, {"ar_QA", 16385}, {"en_IN", 16393},
      {"es_BO", 16394}, {"en_MY", 17417}, {"es_SV", 17418}, {"en_SG", 18441}, {"es_HN", 18442}, {"es_NI", 19466},
      {"es_PR", 20490}, {"es_US", 21514},
  };
  // A language alone, or in a country Windows does not pair it with.
  static const std::map<std::string, uint16_t> kLanguages = {
      {"ar", 1025}, {"bg", 1026}, {"ca", 1027}, {"zh", 2052}, {"cs", 1029}, {"da", 1030}, {"de", 1031},
      {"el", 1032}, {"en", 1033}, {"es", 3082}, {"fi", 1035}, {"fr", 1036}, {"he", 1037}, {"hu", 1038},
      {"is", 1039}, {"it", 1040}, {"ja", 1041}, {"ko", 1042}, {"nl", 1043}, {"nb", 1044}, {"no", 1044},
      {"pl", 1045}, {"pt", 1046}, {"rm", 1047}, {"ro", 1048}, {"ru", 1049}, {"hr", 1050}, {"sk", 1051},
      {"sq", 1052}, {"sv", 1053}, {"th", 1054}, {"tr", 1055}, {"ur", 1056}, {"id", 1057}, {"uk", 1058},
      {"be", 1059}, {"sl", 1060}, {"et", 1061}, {"lv", 1062}, {"lt", 1063}, {"fa", 1065}, {"vi", 1066},
      {"hy", 1067}, {"az", 1068}, {"eu", 1069}, {"mk", 1071}, {"af", 1078}, {"ka", 1079}, {"fo", 1080},
      {"hi", 1081}, {"mt", 1082}, {"ms", 1086}, {"kk", 1087}, {"ky", 1088}, {"sw", 1089}, {"uz", 1091},
      {"tt", 1092}, {"bn", 1093}, {"pa", 1094}, {"gu", 1095}, {"or", 1096}, {"ta", 1097}, {"te", 1098},
      {"kn", 1099}, {"ml", 1100}, {"as", 1101}, {"mr", 1102}, {"sa", 1103}, {"mn", 1104}, {"gl", 1110},
      {"kok", 1111}, {"syr", 1114}, {"dv", 1125}, {"nn", 2068}, {"sr", 3098},
  };
  // language[_COUNTRY][.codeset][@modifier]
  std::string name = locale;
  std::string modifier;
  // The modifier is split off before the codeset, because it follows the codeset in the locale
  // string.
  size_t at = name.find('@');
  if (at != std::string::npos) {
    modifier = name.substr(at);
    name.resize(at);
  }
  size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  // A pair listed only with a modifier needs that exact modifier. "uz_UZ@cyrillic" gives 2115,
  // while "uz_UZ@other" falls back to the bare pair uz_UZ, 1091.
  auto pair = kPairs.find(name + modifier);
  if (pair == kPairs.end()) pair = kPairs.find(name);
  if (pair != kPairs.end()) return pair->second;
  // With no '_' in the name, find returns npos and substr keeps the whole name.
  auto language = kLanguages.find(name.substr(0, name.find('_')));
  return language != kLanguages.end() ? language->second : 1033;
}

}  // namespace linuxos

// Always reports a non-Windows system with version 10.0. Bitness is inferred from uname's machine
// string containing "64" (for example x86_64 or aarch64) or being s390x, and the processor flag
// copies it. If /etc/os-release opens but lacks PRETTY_NAME, /usr/lib/os-release is not tried and
// the name becomes "Linux".
OsFacts LinuxPlatform::GetOsFacts() {
  OsFacts facts;
  facts.windows = false;
  facts.major = 10;
  facts.minor = 0;
  utsname machine{};
  // If uname fails, arch is empty and the system is reported as 32-bit.
  bool known = ::uname(&machine) == 0;
  const std::string arch = known ? machine.machine : "";
  facts.is64BitOs = arch.find("64") != std::string::npos || arch == "s390x";
  facts.x64Processor = facts.is64BitOs;
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream in(path);
    if (!in) continue;
    std::stringstream text;
    text << in.rdbuf();
    facts.name = linuxos::PrettyNameFromOsRelease(text.str());
    break;
  }
  if (facts.name.empty()) facts.name = "Linux";
  return facts;
}

uint16_t LinuxPlatform::UserUiLanguage() {
  // Follows the usual precedence of LC_ALL over LC_MESSAGES over LANG. The first non-empty one
  // decides, even "C", which maps to 1033.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::string value = EnvironmentVariable(variable);
    if (!value.empty()) return linuxos::LangIdFromLocale(value);
  }
  return 1033;
}

uint32_t LinuxPlatform::LogicalProcessorCount() {
  // Counts processors currently online. A failure (-1) or 0 still reports 1, so callers can divide
  // by the result.
  long count = ::sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<uint32_t>(count) : 1;
}

// Returns false when DISPLAY is unset, when libX11 or any of the five symbols is missing, or when
// no display opens. Width and height are written only on success, and either pointer may be null.
// The Xlib signatures are declared here with void* standing in for Display*.
bool LinuxPlatform::ScreenSize(int* width, int* height) {
  // Xlib is loaded only when asked, so the installer also runs where no X library exists.
  // Under Wayland, XWayland answers the same question.
  if (EnvironmentVariable("DISPLAY").empty()) return false;
  void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
  if (!xlib) return false;
  using OpenDisplay = void* (*)(const char*);
  using CloseDisplay = int (*)(void*);
  using ScreenOf = int (*)(void*);
  using Extent = int (*)(void*, int);
  auto open = reinterpret_cast<OpenDisplay>(::dlsym(xlib, "XOpenDisplay"));
  auto close = reinterpret_cast<CloseDisplay>(::dlsym(xlib, "XCloseDisplay"));
  auto screenOf = reinterpret_cast<ScreenOf>(::dlsym(xlib, "XDefaultScreen"));
  auto displayWidth = reinterpret_cast<Extent>(::dlsym(xlib, "XDisplayWidth"));
  auto displayHeight = reinterpret_cast<Extent>(::dlsym(xlib, "XDisplayHeight"));
  bool ok = false;
  if (open && close && screenOf && displayWidth && displayHeight) {
    // A null name makes XOpenDisplay use the DISPLAY variable checked above.
    if (void* display = open(nullptr)) {
      int screen = screenOf(display);
      if (width) *width = displayWidth(display, screen);
      if (height) *height = displayHeight(display, screen);
      close(display);
      ok = true;
    }
  }
  ::dlclose(xlib);
  // dlclose runs after XCloseDisplay, and none of the looked-up pointers is used past it.
  return ok;
}

}  // namespace platform
