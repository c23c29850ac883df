#include "report/mdc_names.h"

#include <algorithm>

namespace korval {

namespace {

constexpr std::string_view kEllipsis = "…";

struct Opening {
  char language;
  std::string_view words;
};

// The words that open most of the catalogue's category names, then the little words that may
// follow them; longer ones first where one begins another.
constexpr Opening kOpenings[] = {{'D', "Krankheiten und Störungen "},
                                 {'F', "Maladies et troubles "}};
constexpr Opening kArticles[] = {{'D', "des "},  {'D', "der "}, {'D', "den "}, {'D', "dem "},
                                 {'D', "an "},   {'D', "am "},  {'D', "im "},  {'F', "de la "},
                                 {'F', "de l'"}, {'F', "des "}, {'F', "du "},  {'F', "de "},
                                 {'F', "d'"}};

bool DropOpening(std::string_view& name, const Opening* first, const Opening* last, char language) {
  for (const Opening* o = first; o != last; ++o) {
    if (o->language == language && name.starts_with(o->words) && name.size() > o->words.size()) {
      name.remove_prefix(o->words.size());
      return true;
    }
  }
  return false;
}

std::size_t CharsOf(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// A word a few characters longer than the room is shown whole rather than cut.
constexpr std::size_t kWordSlack = 6;

// `text` cut to at most `chars` characters at the end of a word, with "…" when cut.
std::string Cut(std::string_view text, std::size_t chars) {
  if (CharsOf(text) <= chars + kWordSlack) return std::string(text);
  std::size_t end = 0, n = 0;
  while (end < text.size() && n < chars) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    ++n;
  }
  std::string_view head = text.substr(0, end);
  const std::size_t blank = head.rfind(' ');
  if (blank != std::string_view::npos && blank >= end / 2) head = head.substr(0, blank);
  while (!head.empty() && (head.back() == ',' || head.back() == ' ')) head.remove_suffix(1);
  return std::string(head) + " " + std::string(kEllipsis);
}

}  // namespace

std::string MdcShortName(std::string_view name, char language) {
  const char lang = language == 'F' ? 'F' : 'D';
  if (DropOpening(name, std::begin(kOpenings), std::end(kOpenings), lang)) {
    DropOpening(name, std::begin(kArticles), std::end(kArticles), lang);
  }
  std::string text(name);
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
  return text;
}

std::vector<std::string> MdcLabels(const std::vector<std::string>& codes,
                                   const std::vector<std::string>& names, char language,
                                   std::size_t chars) {
  const std::size_t n = codes.size();
  std::vector<std::string> shorts(n), cut(n);
  std::vector<std::size_t> room(n, chars);
  for (std::size_t i = 0; i < n; ++i) {
    shorts[i] = i < names.size() ? MdcShortName(names[i], language) : std::string();
  }
  // The names, not only the codes, tell the bars apart: cut names that read alike get more room.
  for (bool again = true; again;) {
    again = false;
    for (std::size_t i = 0; i < n; ++i) cut[i] = Cut(shorts[i], room[i]);
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i + 1; j < n; ++j) {
        if (cut[i].empty() || cut[i] != cut[j]) continue;
        for (std::size_t k : {i, j}) {
          if (CharsOf(shorts[k]) > room[k]) {
            room[k] += chars / 2;
            again = true;
          }
        }
      }
    }
  }
  std::vector<std::string> labels(n);
  for (std::size_t i = 0; i < n; ++i)
    labels[i] = cut[i].empty() ? codes[i] : codes[i] + " " + cut[i];
  return labels;
}

}  // namespace korval
