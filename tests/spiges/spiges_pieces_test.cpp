// A file read in pieces (cutter, piece readers, chain) hands out exactly what reading it whole
// hands out, and stops with the same error at the same place, whatever the pieces' size and
// whatever the file holds where the cutter guesses; and on an ordinary file the pieces are read
// on their own, without falling back to one reader.
#include <gtest/gtest.h>

#include <vector>

#include "spiges/spiges_reader.h"
#include "tests/spiges/spiges_test_files.h"
#include "tests/support/test_support.h"

namespace korval::test {
namespace {

// Cases of some variety: diagnoses and treatments, a surgeon, an accented identifier, some on one
// line, some over several.
std::string ManyCases(int count, const std::string& line_end) {
  // The cases depend on the arguments alone, and the ids start again at F0 in each call. A
  // document that calls this more than once repeats ids, and its digest then tells the cases apart
  // by their places.
  std::string cases;
  for (int i = 0; i < count; ++i) {
    // The accented letter is written as its two UTF-8 bytes and stands in F0, F7, F14 and so on.
    cases += "<Fall fall_id=\"F" + std::to_string(i) + (i % 7 == 0 ? "\xC3\xA9" : "") + "\">" +
             (i % 3 == 0 ? line_end : "");
    cases += "<Administratives geschlecht=\"" + std::to_string(1 + i % 2) + "\" alter=\"" +
             std::to_string(i % 90) + "\" eintrittsdatum=\"2024010108\"/>" + line_end;
    // One to four diagnoses, as i % 4 runs from 0 to 3: case F6 gets 1 + 2 = 3 of them, with the
    // codes I11, I12 and I13. The cases so differ in length, and a fixed piece size does not meet
    // them all at the same spot.
    for (int d = 1; d <= 1 + i % 4; ++d) {
      cases += "\t<Diagnose diagnose_id=\"" + std::to_string(d) + "\" diagnose_kode=\"I" +
               std::to_string(10 + d) + "\"/>";
    }
    // The nested element brings a parent other than -1 into the digest, so both readings must also
    // agree on parents.
    if (i % 5 == 0) {
      cases += line_end + "<Behandlung behandlung_id=\"1\" behandlung_chop=\"8856\">"
               "<Operierende op_rolle=\"1\"/></Behandlung>";
    }
    cases += "</Fall>" + line_end;
  }
  return cases;
}

TEST(SpigesPieces, ReadAsReadingTheWholeFile) {
  // The URI that kSpigesHead declares as the default namespace. Bound to the prefixes s and q
  // below, it makes s:Fall and q:Fall the same element as Fall, though their tags read differently
  // in the bytes.
  const std::string ns = "http://www.bfs.admin.ch/xmlns/gvs/spiges-data/1.4";
  const std::string many = ManyCases(120, "\n");
  // 6000 blanks and ten diagnoses make a case of about 6500 bytes, more than six times the target
  // of 1000 and still longer than the target of 5000. Only blanks may fill it, since other text
  // directly inside an element is refused.
  std::string big_case = "<Fall fall_id=\"big\">" + std::string(6000, ' ');
  for (int d = 1; d <= 10; ++d) {
    big_case += "<Diagnose diagnose_id=\"" + std::to_string(d) + "\" diagnose_kode=\"K1\"/>\n";
  }
  big_case += "</Fall>\n";
  const struct {
    const char* name;
    std::string bytes;
  } documents[] = {
      {"the sample", ReadFile(TestDataDir() + "spiges/sample.xml")},
      {"many cases in two sites",
       std::string(kSpigesHead) + "<Standort burnr=\"1\">\n" + many + "</Standort>\n" +
           "<Standort burnr=\"2\">\n" + many + "</Standort>\n" + kSpigesTail},
      {"lines ended by CR LF and a lone CR", OneSite(ManyCases(40, "\r\n") + "\r" + ManyCases(5, "\r"))},
      {"one line with a byte order mark",
       "\xEF\xBB\xBF" + std::string(kSpigesHead).substr(0, std::string(kSpigesHead).size() - 1) +
           "<Standort burnr=\"\xC3\xA9\">" + ManyCases(30, "") + "</Standort>" + kSpigesTail},
      {"case ends inside a comment, CDATA and an instruction",
       OneSite(ManyCases(20, "\n") + "<!-- </Fall> </Fall> -->\n" + ManyCases(3, "\n") +
               "<Fall fall_id=\"c\"><![CDATA[ </Fall> ]]></Fall>\n<?pi </Fall> ?>\n" +
               ManyCases(20, "\n"))},
      {"prefixed elements",
       "<?xml version=\"1.0\"?>\n<s:Unternehmen xmlns:s=\"" + ns +
           "\" version=\"1.4\" ent_id=\"3\">\n<s:Standort burnr=\"9\">\n"
           "<s:Fall fall_id=\"p1\"><s:Diagnose diagnose_id=\"1\"/></s:Fall>\n"
           "<s:Fall fall_id=\"p2\"><s:Diagnose diagnose_id=\"1\"/></s:Fall>\n"
           "<s:Fall fall_id=\"p3\"/>\n</s:Standort>\n</s:Unternehmen>\n"},
      {"a site that declares a prefix of its own",
       std::string(kSpigesHead) + "<Standort burnr=\"1\" xmlns:q=\"" + ns + "\">\n" +
           ManyCases(15, "\n") + "<q:Fall fall_id=\"q\"><q:Diagnose diagnose_id=\"1\"/></q:Fall>\n" +
           ManyCases(15, "\n") + "</Standort>\n" + kSpigesTail},
      {"a site in another default namespace",
       std::string(kSpigesHead) + "<Standort burnr=\"1\">\n" + ManyCases(10, "\n") +
           "</Standort>\n<Standort burnr=\"2\" xmlns=\"urn:other\">\n" + ManyCases(10, "\n") +
           "</Standort>\n" + kSpigesTail},
      {"sites without cases and outer elements between cases",
       std::string(kSpigesHead) + "<Standort burnr=\"0\"/>\n<Standort burnr=\"1\">\n" +
           ManyCases(10, "\n") + "<KostentraegerStandort a=\"1\"/>\n" + ManyCases(10, "\n") +
           "</Standort>\n<Standort burnr=\"2\"></Standort>\n<Standort burnr=\"3\">\n" +
           ManyCases(10, "\n") + "</Standort>\n<KostentraegerUnternehmen/>\n" + kSpigesTail},
      {"a case longer than four pieces", OneSite(ManyCases(5, "\n") + big_case + ManyCases(5, "\n"))},
      {"broken in the middle", OneSite(ManyCases(30, "\n") + "<Fall><Diagnose></Fall>\n" +
                                       ManyCases(30, "\n"))},
      {"text in a case in the middle",
       OneSite(ManyCases(30, "\n") + "<Fall>text</Fall>\n" + ManyCases(30, "\n"))},
      {"cut off", OneSite(ManyCases(30, "\n")).substr(0, 2000)},
      // The place of the open site and of the root in the reason, also when one reader reads
      // on from a later piece.
      {"cut off after a case", [] {
         const std::string whole = OneSite(ManyCases(30, "\n"));
         // The tag has 7 characters and the line end one, so + 8 keeps the whole last case and its
         // line end, and leaves both Standort and Unternehmen open.
         return whole.substr(0, whole.rfind("</Fall>") + 8);
       }()},
      {"cut off after the site", [] {
         const std::string whole = OneSite(ManyCases(30, "\n"));
         // 11 characters of the tag and the line end: the site is closed and only the root stays
         // open.
         return whole.substr(0, whole.rfind("</Standort>") + 12);
       }()},
      {"broken before its first case", std::string(kSpigesHead) + "<Standort><Fall></Standort>"},
      {"no case at all", std::string(kSpigesHead) + kSpigesTail},
      {"not SpiGes", "<?xml version=\"1.0\"?>\n<foo><Fall/></foo>\n"},
  };
  for (const auto& doc : documents) {
    const std::string whole = ReadWhole(doc.bytes);
    // A target of 1 byte is smaller than any tag, and 1 << 20 is larger than every document built
    // above. Falling back to one reader is allowed here, so resumed_at is not checked.
    for (const std::size_t target : {1, 60, 300, 1000, 5000, 1 << 20}) {
      const PieceReading pieces = ReadInPieces(doc.bytes, target);
      // The digest ends with "end" or with the error's full text, so this one comparison covers
      // the cases, their places and the way the reading stopped.
      EXPECT_EQ(pieces.digest, whole) << doc.name << ", pieces of " << target << " bytes";
    }
  }
}

TEST(SpigesPieces, AnOrdinaryFileIsReadInPiecesOfItsOwn) {
  const std::string bytes = std::string(kSpigesHead) + "<Standort burnr=\"1\">\n" +
                            ManyCases(300, "\n") + "</Standort>\n<Standort burnr=\"2\">\n" +
                            ManyCases(300, "\n") + "</Standort>\n" + kSpigesTail;
  const PieceReading pieces = ReadInPieces(bytes, 2000);
  // The digest alone would not show a fallback, because one reader reading on hands out the same
  // cases. Only -1 here proves that every piece continued the chain.
  EXPECT_EQ(pieces.resumed_at, -1);
  // 600 cases of about 240 bytes make some 145,000 bytes, or about 70 pieces of 2000. The bound is
  // set well below that, as pieces only come near their target.
  EXPECT_GT(pieces.pieces, 20);
  EXPECT_EQ(pieces.digest, ReadWhole(bytes));
}

}  // namespace
}  // namespace korval::test
