// Charts that do not mislead: the waterfall of a case-mix change stands on zero, so that a bar's
// height is its value; the category bars carry the code and a short name that tells them apart,
// the full name on the label's tooltip.
#include <gtest/gtest.h>


#include "report/compare/compare_charts.h"
#include "report/mdc_names.h"
#include "tests/report/report_fixture.h"

namespace korval {
namespace {

struct Box {
  double y, height;
};

// The value of attribute `name` in the tag `tag`.
double Attribute(const std::string& tag, const std::string& name) {
  const std::size_t at = tag.find(" " + name + "=\"");
  return at == std::string::npos ? -1 : std::stod(tag.substr(at + name.size() + 3));
}

// The boxes of an SVG chart that carry a tooltip beginning with `label`.
std::vector<Box> BoxesOf(const std::string& svg, const std::string& label) {
  std::vector<Box> boxes;
  for (std::size_t at = svg.find("<rect "); at != std::string::npos;
       at = svg.find("<rect ", at + 1)) {
    const std::string tag = svg.substr(at, svg.find('>', at) - at);
    if (svg.compare(svg.find('>', at) + 1, 7 + label.size(), "<title>" + label) != 0) continue;
    boxes.push_back({Attribute(tag, "y"), Attribute(tag, "height")});
  }
  return boxes;
}

// The change of the long sample from version 5.1 to 6.0: an 11 % rise must look like one.
TEST(Waterfall, StandsOnZeroSoBarsAreAsLongAsTheirValues) {
  const std::string svg = WaterfallChart({"t", {}, 1120},
                                         {{"old", 265.972, true, "265.972"},
                                          {"group", 24.117, false, "+24.117"},
                                          {"same", 5.367, false, "+5.367"},
                                          {"new", 295.456, true, "295.456"}},
                                         "axis");
  const std::vector<Box> old_bar = BoxesOf(svg, "old"), new_bar = BoxesOf(svg, "new");
  const std::vector<Box> group = BoxesOf(svg, "group"), same = BoxesOf(svg, "same");
  ASSERT_EQ(old_bar.size(), 1u);
  ASSERT_EQ(new_bar.size(), 1u);
  ASSERT_EQ(group.size(), 1u);
  ASSERT_EQ(same.size(), 1u);
  // Both totals stand on the same base, and their heights are as their values.
  EXPECT_NEAR(old_bar[0].y + old_bar[0].height, new_bar[0].y + new_bar[0].height, 0.11);
  EXPECT_NEAR(new_bar[0].height / old_bar[0].height, 295.456 / 265.972, 0.002);
  // The steps float: the first from the old total's top, the second on it; the new total's top
  // is the top of the last step.
  EXPECT_NEAR(group[0].y + group[0].height, old_bar[0].y, 0.11);
  EXPECT_NEAR(group[0].height / old_bar[0].height, 24.117 / 265.972, 0.002);
  EXPECT_NEAR(same[0].y, new_bar[0].y, 0.11);
  // The axis is labelled from 0, and no part of it is left out.
  EXPECT_NE(svg.find("text-anchor=\"end\" fill=\"#333\">0</text>"), std::string::npos) << svg;
  EXPECT_EQ(svg.find("nicht bei 0"), std::string::npos);
}

TEST(MdcLabels, CodeAndAShortNameThatTellsThemApart) {
  const std::vector<std::string> codes = {"01", "03", "04", "05", "12", "13", "15", "PRE"};
  struct Row {
    char language;
    std::vector<std::string> names, labels;
  } rows[] = {
      {'D',
       {"Krankheiten und Störungen des Nervensystems",
        "Krankheiten und Störungen des Ohres, der Nase, des Mundes und des Halses",
        "Krankheiten und Störungen der Atmungsorgane",
        "Krankheiten und Störungen des Kreislaufsystems",
        "Krankheiten und Störungen der männlichen Geschlechtsorgane",
        "Krankheiten und Störungen der weiblichen Geschlechtsorgane", "Neugeborene", "Prä-MDC"},
       {"01 Nervensystems", "03 Ohres, der Nase, des …", "04 Atmungsorgane", "05 Kreislaufsystems",
        "12 Männlichen Geschlechtsorgane", "13 Weiblichen Geschlechtsorgane", "15 Neugeborene",
        "PRE Prä-MDC"}},
      {'F',
       {"Maladies et troubles du système nerveux",
        "Maladies et troubles des oreilles, du nez, de la bouche et de la gorge",
        "Maladies et troubles de l'appareil respiratoire",
        "Maladies et troubles de l'appareil circulatoire",
        "Maladies et troubles de l'appareil génital masculin",
        "Maladies et troubles de l'appareil génital féminin", "Nouveau-nés", "Pré-MDC"},
       {"01 Système nerveux", "03 Oreilles, du nez, de la …", "04 Appareil respiratoire",
        "05 Appareil circulatoire", "12 Appareil génital masculin", "13 Appareil génital féminin",
        "15 Nouveau-nés", "PRE Pré-MDC"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(MdcLabels(codes, row.names, row.language, 26), row.labels) << row.language;
  }
  // Names that would read alike when cut get more of themselves until they differ.
  const std::vector<std::string> alike = {"Krankheiten und Störungen der Knochen des linken Arms",
                                          "Krankheiten und Störungen der Knochen des rechten Arms"};
  const std::vector<std::string> labels = MdcLabels({"30", "31"}, alike, 'D', 12);
  EXPECT_NE(labels[0].substr(3), labels[1].substr(3)) << labels[0] << " / " << labels[1];
}

// The report's category chart: the short labels, the full name on each label's tooltip.
TEST(MdcLabels, TheChartShowsTheFullNameOnTheTooltip) {
  test::TempDir dir;
  test::CaseRow heart, lungs;
  heart.mdc = "05";
  heart.mdc_text = "Krankheiten und St\xF6rungen des Kreislaufsystems";
  lungs.case_id = "C2";
  lungs.mdc = "04";
  lungs.mdc_text = "Krankheiten und St\xF6rungen der Atmungsorgane";
  test::WriteFile(dir / "r_drg.txt", test::FullFile({heart, lungs}));
  test::ProcessResult r = test::RunReport({"--html=" + (dir / "r.html"), dir / "r_drg.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string html = test::ReadFile(dir / "r.html");
  EXPECT_NE(html.find(">05 Kreislaufsystems<title>05 Krankheiten und Störungen des "
                      "Kreislaufsystems</title></text>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find(">04 Atmungsorgane<title>"), std::string::npos);
  EXPECT_NE(html.find("<td>Krankheiten und Störungen der Atmungsorgane</td>"), std::string::npos);
}

}  // namespace
}  // namespace korval
