// Character sets: the code page of the machine's locale and the code page to charset table.
#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdlib>
#include <initializer_list>

#include "core/text.h"
#include "support/common_utils.h"

namespace vareru {

namespace {

struct CharsetPages {
  const char* charset;
  std::initializer_list<int> pages;
};

const CharsetPages kCharsets[] = {
    {"iso-8859-1", {29001, 20106, 20277, 1142, 20278, 1143, 1147, 20273, 1141, 20871, 1149, 1148, 20280, 1144, 20284,
                    1145, 20285, 1146, 37, 1140, 861, 10079, 20108, 437, 20107, 20127, 850, 20105, 28591, 10000, 1252}},
    {"iso-8859-2", {852, 28592, 10029, 1250, 870}},
    {"iso-8859-3", {28593}},
    {"iso-8859-4", {775, 28594, 1257}},
    {"iso-8859-5", {866, 28595, 20866, 21866, 10007, 1251, 20880, 21025, 1026}},
    {"iso-8859-6", {708, 720, 28596, 10004, 1256, 20420}},
    {"iso-8859-7", {737, 28597, 10006, 1253, 869, 875, 20423}},
    {"iso-8859-8", {862, 38598, 28598, 10005, 1255, 20424}},
    {"iso-8859-9", {20905, 857, 28599, 10081, 1254}},
    {"iso-8859-15", {28605}},
    {"gb2312", {51936, 936, 52936, 10008, 50935}},
    {"big5", {950, 20000, 20002, 10002, 50937}},
    {"shift_jis", {50930, 20290, 50931, 51932, 50220, 50222, 50221, 10001, 932, 50939}},
    {"euc-kr", {50933, 20833, 949, 51949, 50225, 1361, 10003}},
    {"windows-874", {20838, 874}},
    {"windows-1258", {1258}},
    {"utf-16", {1200, 1201}},
    {"utf-7", {65000}},
    {"utf-8", {65001}},
};

// Codeset names compared without case, "-", "_" and spaces: "UTF-8", "utf8", "ISO_8859-1".
std::string folded(std::string_view codeset) {
  std::string out;
  for (char c : codeset)
    if (c != '-' && c != '_' && c != ' ') out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return out;
}

bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The code page of a codeset name; 0 when it has none.
int codePageOf(std::string_view codeset) {
  const std::string f = folded(codeset);
  // The engine keeps and writes all text as UTF-8; a plain ASCII ("C") locale names no other
  // encoding, so it stands for UTF-8 too rather than declaring a charset the files are not in.
  if (f.empty() || f == "UTF8" || f == "ANSIX3.41968" || f == "ASCII" || f == "USASCII") return 65001;
  struct Named {
    const char* name;
    int page;
  };
  static const Named kNamed[] = {
      {"ISO885913", 28603}, {"ISO885915", 28605}, {"KOI8R", 20866}, {"KOI8U", 21866},  {"EUCJP", 51932},
      {"SHIFTJIS", 932},    {"SJIS", 932},        {"GB2312", 936},  {"GBK", 936},      {"GB18030", 54936},
      {"BIG5", 950},        {"BIG5HKSCS", 950},   {"EUCKR", 949},   {"EUCTW", 51950},  {"TIS620", 874},
      {"UTF7", 65000},      {"UTF16", 1200},      {"UTF16LE", 1200}, {"UTF16BE", 1201}, {"MACINTOSH", 10000},
  };
  for (const Named& n : kNamed)
    if (f == n.name) return n.page;
  // ISO-8859-1 .. ISO-8859-9 are code pages 28591 .. 28599.
  if (f.size() == 8 && f.compare(0, 7, "ISO8859") == 0 && f[7] >= '1' && f[7] <= '9') return 28590 + (f[7] - '0');
  // CP1252, WINDOWS-1251, IBM850 and the like carry their number.
  for (std::string_view prefix : {"CP", "WINDOWS", "IBM"}) {
    std::string_view rest = std::string_view(f).substr(std::min(prefix.size(), f.size()));
    if (f.compare(0, prefix.size(), prefix) == 0 && allDigits(rest) && rest.size() <= 5) return std::atoi(rest.data());
  }
  return 0;
}

// The codeset part of a locale name: "de_DE.ISO-8859-1@euro" gives "ISO-8859-1".
std::string codesetOfName(std::string_view name) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return std::string();
  std::string_view rest = name.substr(dot + 1);
  return std::string(rest.substr(0, rest.find('@')));
}

}  // namespace

std::string systemCodePage() {
  // The codeset of the locale the environment selects. A locale object of our own, not
  // setlocale(): changing the process locale would change how every other part of the process
  // formats numbers.
  std::string codeset;
  if (locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
    codeset = nl_langinfo_l(CODESET, loc);
    freelocale(loc);
  } else {
    // A locale named in the environment but not installed: its name still tells the codeset.
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* v = std::getenv(var);
      if (v && *v) {
        codeset = codesetOfName(v);
        break;
      }
    }
  }
  int page = codePageOf(codeset);
  return page ? std::to_string(page) : std::string();
}

std::string GetSystemCharset() { return CodePageToCharset(systemCodePage()); }

std::string CodePageToCharset(std::string_view codePage) {
  std::string s;
  for (char c : codePage)
    if (c != '\0') s.push_back(c);
  std::string_view t = text::trimSpaces(s);
  for (const CharsetPages& cs : kCharsets)
    for (int page : cs.pages)
      if (t == std::to_string(page)) return cs.charset;
  return std::string();
}

}  // namespace vareru
