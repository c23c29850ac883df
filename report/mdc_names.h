// Short names of the major diagnostic categories for the labels of a chart: the catalogue names
// begin alike ("Krankheiten und Störungen des Nervensystems", "... der Atmungsorgane"), so a name
// cut to a label's room reads like its neighbours. The short name leaves out the words every such
// name begins with and keeps the words that tell the category apart; the full name stays in the
// table and in the chart's tooltip.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korval {

// `name` (UTF-8) without the opening words the catalogue's category names share in `language`
// ('D' or 'F'), its first letter made a capital: "Kreislaufsystems", "Appareil circulatoire".
std::string MdcShortName(std::string_view name, char language);

// The labels of categories `codes` with names `names` (same order): the code and the short name
// cut to about `chars` characters at a word ("03 Ohres, der Nase, des Mundes …"). Labels that
// would read alike are given more of their names until they differ.
std::vector<std::string> MdcLabels(const std::vector<std::string>& codes,
                                   const std::vector<std::string>& names, char language,
                                   std::size_t chars);

}  // namespace korval
