// The SpiGes reader on its own: what it hands over of each case, the text forms XML allows, the
// files it refuses with their reasons and places, and the bounds no file can break.
#include "spiges/spiges_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/spiges/spiges_test_files.h"
#include "tests/support/test_support.h"

namespace korval::test {
namespace {

// Returns the text by value; a test keeps it in a string declared before the reader, so that the
// bytes outlive the reader.
std::string Sample() { return ReadFile(TestDataDir() + "spiges/sample.xml"); }

TEST(SpigesReader, HandsOverEachCaseWithEveryElementInFileOrder) {
  const std::string xml = Sample();
  SpigesReader reader;
  reader.OpenBytes(xml, "sample.xml");
  std::vector<std::string> ids;
  std::vector<std::string> sites;
  const SpigesCase* third = nullptr;
  std::string third_digest;
  while (const SpigesCase* c = reader.Next()) {
    // Copied into strings of the test's own, so the lists do not depend on how long a case stays
    // valid after the next call of Next().
    ids.emplace_back(c->fall_id);
    sites.emplace_back(c->site->burnr);
    if (c->number == 3) AppendDigest(*c, third_digest);
    // The numbers run on across sites. If they started again at the second site, K-2001 would come
    // in here too and fail on its place.
    if (c->number == 1) {
      // The diagnoses as they stand in the file (id 3 before id 2); the cost element is handed
      // over too, as every element of a case.
      ASSERT_EQ(c->elements.size(), 9u);
      // The ASSERT before this ends the test when the count is wrong, so the fixed indexes used
      // from here on stay in range.
      EXPECT_EQ(c->elements[0].table, SpigesTable::kAdministratives);
      EXPECT_EQ(c->elements[1].table, SpigesTable::kKostentraegerFall);
      EXPECT_EQ(c->elements[3].Find("diagnose_id")->value, "3");
      // Attributes keep the order of the tag, so front and back are the first and the last one
      // written there.
      EXPECT_EQ(c->elements[0].attributes.front().name, "burnr_gesv");
      EXPECT_EQ(c->elements[0].attributes.back().name, "austritt_behandlung");
      // Find() gives null for an attribute the element does not carry, so its result must be
      // checked before use wherever the attribute may be absent.
      EXPECT_EQ(c->elements[0].Find("alter_U1"), nullptr);
      // Lines and columns count from 1 and a tab counts as one column, which puts the tag after
      // two tabs at column 3.
      EXPECT_EQ(c->place.line, 8);
      EXPECT_EQ(c->place.column, 3);  // two tabs before it
    }
    third = c;
  }
  (void)third;
  EXPECT_EQ(ids, (std::vector<std::string>{"K-1001", "K-1002", "K-1003", "K-2001"}));
  EXPECT_EQ(sites, (std::vector<std::string>{"90000011", "90000011", "90000011", "90000012"}));
  // The document's data can still be read after Next() has returned null.
  EXPECT_EQ(reader.document().ent_id, "900000001");
  EXPECT_EQ(reader.document().version, "1.4");
  EXPECT_EQ(reader.document().namespace_uri,
            "http://www.bfs.admin.ch/xmlns/gvs/spiges-data/1.4");
  // The Operierende of the case's Behandlung points at it.
  EXPECT_NE(third_digest.find("  Behandlung [5] at 33:4 in -1 behandlung_id=1"), std::string::npos)
      << third_digest;
  // The number in brackets is the value of the element's table, while the one after "in" is the
  // parent's index in the case's elements, counted from 0. Here 6 is the index of the Behandlung;
  // -1 stands for an element directly under the Fall.
  EXPECT_NE(third_digest.find("  Operierende [6] at 34:5 in 6 op_gln=7609999000017"),
            std::string::npos)
      << third_digest;
}

TEST(SpigesReader, TextFormsOfXml) {
  // The XML rules for attribute values lie behind two of these rows: a tab or line end typed in a
  // value becomes a blank, but one written as a reference such as &#10; is kept.
  const struct {
    const char* name;
    std::string cases;
    // Names outside the SpiGes namespace appear as {uri}name. An element from such a namespace
    // gets the same table value, 13, as an unknown one, even when its local name is Diagnose.
    std::string expected;  // a line of the digest
  } rows[] = {
      {"entities and character references",
       "<Fall fall_id=\"a&amp;b&#233;&#x20AC;&lt;\"/>\n", "case a&b\xC3\xA9\xE2\x82\xAC< site"},
      {"single quotes", "<Fall fall_id='x'/>\n", "case x site"},
      {"a line end written as a reference stays one", "<Fall fall_id=\"a&#10;b\"/>\n",
       "case a\nb site"},
      {"blanks and line ends in a value are normalised", "<Fall fall_id=\"a\tb\nc\"/>\n",
       "case a b c site"},
      {"a namespace prefix bound to the SpiGes namespace",
       "<n1:Fall xmlns:n1=\"http://www.bfs.admin.ch/xmlns/gvs/spiges-data/1.4\" fall_id=\"p\">"
       "<n1:Diagnose diagnose_id=\"1\"/></n1:Fall>\n",
       "  Diagnose [4] at"},
      {"comments, processing instructions and CDATA blanks are skipped",
       "<!-- a </Fall> --><?pi x?><Fall fall_id=\"c\"><![CDATA[  ]]></Fall>\n", "case c site"},
      {"an attribute of another namespace",
       "<Fall xmlns:x=\"urn:x\" fall_id=\"n\"><Diagnose x:y=\"1\"/></Fall>\n",
       "  Diagnose [4] at 4:35 in -1 {urn:x}y=1"},
      {"an unknown element", "<Fall fall_id=\"u\"><Extra a=\"1\"/></Fall>\n",
       "  Extra [13] at 4:19 in -1 a=1"},
      {"an element of another namespace",
       "<Fall fall_id=\"f\"><o:Diagnose xmlns:o=\"urn:o\"/></Fall>\n",
       "  {urn:o}Diagnose [13] at"},
      {"a case without fall_id", "<Fall/>\n", "case (none) site"},
  };
  for (const auto& row : rows) {
    const std::string digest = ReadWhole(OneSite(row.cases));
    EXPECT_NE(digest.find(row.expected), std::string::npos) << row.name << "\n" << digest;
    // ReadWhole() adds "end" only when the reader finishes without an error, so a row cannot pass
    // by handing out the expected line and failing afterwards.
    EXPECT_NE(digest.find("end\n"), std::string::npos) << row.name << "\n" << digest;
  }
}

TEST(SpigesReader, RefusesWhatItCannotRead) {
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // Has 57 characters, which matters for the row with a byte that is not UTF-8: 13 for the tag's
  // opening, 57 here, 14 for the version and 4 up to the opening quote make 88, so the bad byte is
  // at column 89. A change here moves that column.
  const std::string ns = "xmlns=\"http://www.bfs.admin.ch/xmlns/gvs/spiges-data/1.4\"";
  const struct {
    const char* name;
    // A std::string, because the UTF-16 row contains a zero byte. That row gives the length 4
    // explicitly; without it the text would end before the zero.
    std::string bytes;
    SpigesErrorKind kind;
    std::string reason;  // a part of it
    // Counted from 1; the empty file, which has no first line, reports 0 for both.
    std::int64_t line;
    // Where the reader noticed the error, not always where a tag begins: for mismatched tags the
    // closing tag starts at column 17, and 19 is its name after the "</". For a file cut off in a
    // case it is the end of the bytes, and the reason names the line of the open element.
    std::int64_t column;
  } rows[] = {
      {"empty file", "", SpigesErrorKind::kNotSpiges, "is empty", 0, 0},
      {"not XML", "MB|1|2|", SpigesErrorKind::kNotWellFormed, "not well-formed XML", 1, 1},
      {"UTF-16", std::string("\xFF\xFE<\0", 4), SpigesErrorKind::kNotWellFormed, "UTF-16", 1, 1},
      {"another encoding declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>",
       SpigesErrorKind::kNotWellFormed, "encoding \"ISO-8859-1\"", 1, 1},
      {"a byte that is not UTF-8", decl + "<Unternehmen " + ns + " version=\"1.4\" x=\"\xE9\"/>",
       SpigesErrorKind::kNotWellFormed, "not UTF-8", 2, 89},
      {"another root", decl + "<foo/>", SpigesErrorKind::kNotSpiges,
       "the root element is \"foo\", not \"Unternehmen\"", 2, 1},
      {"no namespace", decl + "<Unternehmen version=\"1.4\"/>", SpigesErrorKind::kNotSpiges,
       "has no namespace", 2, 1},
      {"another namespace", decl + "<Unternehmen xmlns=\"urn:x\" version=\"1.4\"/>",
       SpigesErrorKind::kNotSpiges, "\"urn:x\"", 2, 1},
      {"a namespace beginning like SpiGes's",
       decl + "<Unternehmen xmlns=\"http://www.bfs.admin.ch/xmlns/gvs/spiges-dataX\"/>",
       SpigesErrorKind::kNotSpiges, "not http://www.bfs.admin.ch", 2, 1},
      {"the identifier file",
       decl + "<Unternehmen xmlns=\"http://www.bfs.admin.ch/xmlns/gvs/spiges-ids/1.4\"/>",
       SpigesErrorKind::kNotSpiges, "identifier file", 2, 1},
      {"no version", decl + "<Unternehmen " + ns + "/>", SpigesErrorKind::kVersion,
       "no version attribute", 2, 1},
      {"an older version",
       decl + "<Unternehmen xmlns=\"http://www.bfs.admin.ch/xmlns/gvs/spiges-data/1.2\" "
              "version=\"1.2\"/>",
       SpigesErrorKind::kVersion, "\"1.2\" is not read", 2, 1},
      {"namespace and version disagree", decl + "<Unternehmen " + ns + " version=\"1.3\"/>",
       SpigesErrorKind::kVersion, "must agree", 2, 1},
      {"a document type declaration with an entity",
       decl + "<!DOCTYPE u [<!ENTITY a \"aaaaaaaaaa\">]><Unternehmen " + ns + "/>",
       SpigesErrorKind::kLimit, "document type declaration", 2, 13},
      {"an entity nobody declared",
       std::string(kSpigesHead) + "<Standort burnr=\"&x;\"/>" + kSpigesTail,
       SpigesErrorKind::kNotWellFormed, "undefined entity", 3, 1},
      {"a case outside a site", std::string(kSpigesHead) + "<Fall/>" + kSpigesTail,
       SpigesErrorKind::kStructure, "a case stands under a Standort", 3, 1},
      {"a site inside a case", OneSite("<Fall><Standort/></Fall>"), SpigesErrorKind::kStructure,
       "sites stand under Unternehmen", 4, 7},
      {"text inside an element", OneSite("<Fall>M100</Fall>"), SpigesErrorKind::kStructure,
       "text \"M100\" inside the element \"Fall\"", 4, 7},
      {"cut off inside a case", std::string(kSpigesHead) + "<Standort>\n<Fall fall_id=\"1\">\n",
       SpigesErrorKind::kNotWellFormed, "ends inside the element \"Fall\" begun at line 4", 5, 1},
      {"mismatched tags", OneSite("<Fall><Diagnose></Fall>"), SpigesErrorKind::kNotWellFormed,
       "mismatched tag", 4, 19},
      {"a second root", OneSite("") + "<Unternehmen/>", SpigesErrorKind::kNotWellFormed,
       "junk after document element", 6, 1},
  };
  for (const auto& row : rows) {
    SpigesReader reader;
    // Outside the try, so opening must not throw: even an empty file or a wrong encoding is
    // reported by the first Next().
    reader.OpenBytes(row.bytes, "t.xml");
    try {
      // The cases before the error do not matter here; the loop only drives the reader on until it
      // throws.
      while (reader.Next() != nullptr) {
      }
      ADD_FAILURE() << row.name << ": read without an error";
    } catch (const SpigesError& e) {
      EXPECT_EQ(e.kind(), row.kind) << row.name << ": " << e.what();
      // The reason is searched for a part only, while kind and place must match exactly.
      EXPECT_NE(e.reason().find(row.reason), std::string::npos) << row.name << ": " << e.what();
      EXPECT_EQ(e.place().line, row.line) << row.name << ": " << e.what();
      EXPECT_EQ(e.place().column, row.column) << row.name << ": " << e.what();
      EXPECT_EQ(e.file(), "t.xml");
      // A finished reader says the same again.
      EXPECT_THROW(reader.Next(), SpigesError) << row.name;
    }
  }
}

TEST(SpigesReader, NoFileMakesItHoldMoreThanItsBounds) {
  SpigesLimits small;
  // The bounds are staggered so that each row meets its own: the long value of 100,000 bytes
  // passes this one within a single tag or comment.
  small.max_markup_bytes = 4096;
  small.max_case_bytes = 8192;
  small.max_depth = 6;
  std::string long_value(100000, 'a');
  std::string many_elements;
  // Tags of 27 to 29 bytes, 11,490 in all: each is far below max_markup_bytes, and only together
  // do they pass max_case_bytes.
  for (int i = 0; i < 400; ++i) many_elements += "<Diagnose diagnose_id=\"" + std::to_string(i) + "\"/>";
  std::string deep = "<Fall>";
  // With Unternehmen, Standort and Fall this opens 13 levels against a bound of 6. The tags are
  // never closed, so without the bound the document would fail as mismatched, with another reason.
  for (int i = 0; i < 10; ++i) deep += "<x>";
  const struct {
    const char* name;
    std::string bytes;
    std::string reason;
  } rows[] = {
      {"a long attribute", OneSite("<Fall fall_id=\"" + long_value + "\"/>"),
       "runs on for more than 4096 bytes"},
      {"a long comment", OneSite("<!--" + long_value + "-->"), "runs on for more than 4096"},
      {"a case of many elements", OneSite("<Fall fall_id=\"big\">" + many_elements + "</Fall>"),
       "the case \"big\" begun at line 4 holds more than 8192 bytes"},
      {"deep nesting", OneSite(deep), "nested deeper than 6 levels"},
  };
  for (const auto& row : rows) {
    // ReadWhole() turns the exception into the digest's last line, where both the reason and the
    // place can be searched.
    const std::string digest = ReadWhole(row.bytes, small);
    EXPECT_NE(digest.find(row.reason), std::string::npos) << row.name << "\n" << digest;
    EXPECT_NE(digest.find("error: t.xml, line "), std::string::npos) << row.name << "\n" << digest;
  }
}

TEST(SpigesReader, StopsEarlyInAHugeAttribute) {
  // 32 MB inside one attribute: the reader stops once the bound is passed, long before the end.
  TempDir dir;
  std::string bytes = OneSite("<Fall fall_id=\"");
  // Takes off exactly what OneSite() puts after the cases, so that the bytes end inside the open
  // quote. This text must follow OneSite() and kSpigesTail: if it had another length, the x's
  // would not directly continue the attribute.
  bytes.resize(bytes.size() - std::string("</Standort>\n</Unternehmen>\n").size());
  bytes.append(std::size_t{32} << 20, 'x');
  WriteFile(dir / "huge.xml", bytes);
  // Built with the default limits, so this also checks that the default bound stops the reading.
  SpigesReader reader;
  reader.Open(dir / "huge.xml");
  try {
    // One call is enough, because the only case never gets to the end of its start tag.
    reader.Next();
    ADD_FAILURE() << "read without an error";
  } catch (const SpigesError& e) {
    EXPECT_EQ(e.kind(), SpigesErrorKind::kLimit) << e.what();
  }
  // 4 MiB is an eighth of the attribute. The kind of the error alone would not show whether the
  // whole file had been read first.
  EXPECT_LT(reader.bytes_read(), std::int64_t{4} << 20);
}

TEST(SpigesReader, OuterElementsOnlyForAVisitorThatWantsThem) {
  const std::string xml = std::string(kSpigesHead) +
                          "<Standort burnr=\"1\"><Fall fall_id=\"a\"/>"
                          "<KostentraegerStandort ktr_typ=\"2\"><x y=\"1\"/></KostentraegerStandort>"
                          "<Kantonsdaten k=\"1\"/></Standort>"
                          "<Standort burnr=\"2\"/><KostentraegerUnternehmen ktr_typ=\"3\"/>" +
                          kSpigesTail;
  struct Collect : SpigesVisitor {
    explicit Collect(bool want) : want(want) {}
    // The visitor's answer decides whether OnOuterElement() is called; the other callbacks come
    // either way.
    bool WantsOuterElements() const override { return want; }
    void OnDocument(const SpigesDocument& d) override {
      seen.append("document ").append(d.ent_id).append("\n");
    }
    void OnSite(const SpigesSite& s) override {
      seen.append("site ").append(s.burnr).append(" ").append(std::to_string(s.number));
      seen.append("\n");
    }
    void OnCase(const SpigesCase& c) override { seen.append("case ").append(c.fall_id).append("\n"); }
    void OnOuterElement(const SpigesOuterElement& o) override {
      seen += "outer";
      // An outer element comes with its descendants in one list, itself first with parent -1. For
      // KostentraegerStandort the nested x names index 0, which gives "x@0".
      for (const SpigesElement& e : o.elements) {
        seen.append(" ").append(e.name).append("@").append(std::to_string(e.parent));
      }
      // The site is null for an element directly under Unternehmen, so it must be tested before
      // burnr is read.
      if (o.site != nullptr) {
        seen.append(" in site ").append(o.site->burnr).append("\n");
      } else {
        seen.append(" in enterprise\n");
      }
    }
    bool want;
    std::string seen;
  };
  TempDir dir;
  WriteFile(dir / "o.xml", xml);
  Collect wanting(true);
  ReadSpiges(dir / "o.xml", wanting);
  EXPECT_EQ(wanting.seen,
            "document 7\nsite 1 1\ncase a\nouter KostentraegerStandort@-1 x@0 in site 1\n"
            "outer Kantonsdaten@-1 in site 1\nsite 2 2\nouter KostentraegerUnternehmen@-1 in "
            "enterprise\n");
  // A fresh visitor, since seen only grows. The rest must come in the same order as before, with
  // just the outer lines gone.
  Collect skipping(false);
  ReadSpiges(dir / "o.xml", skipping);
  EXPECT_EQ(skipping.seen, "document 7\nsite 1 1\ncase a\nsite 2 2\n");
}

TEST(SpigesReader, WhatAVisitorThrowsIsThrownOn) {
  // Not derived from any exception class, so the test fails if the reader replaces a visitor's
  // exception with an error of its own.
  struct Stop {};
  struct Thrower : SpigesVisitor {
    void OnSite(const SpigesSite&) override { throw Stop{}; }
  } thrower;
  const std::string xml = OneSite("<Fall/>");
  SpigesReader reader;
  reader.OpenBytes(xml, "t.xml");
  // OnSite() is called from within Next() on the way to the first case, so the exception has to
  // pass through the reader in the middle of its work.
  EXPECT_THROW(reader.Next(&thrower), Stop);
}

}  // namespace
}  // namespace korval::test
