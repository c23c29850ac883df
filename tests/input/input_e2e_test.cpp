// The real engine on MEDSTAT and SPG input files: the SPG input text and the grouper input file
// byte for byte, the messages and exit codes of files that cannot be used, and a write failure
// in the middle of a conversion. Also the synthetic MEDSTAT generator.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/input/input_fixture.h"

namespace korval::test {
namespace {

constexpr const char* kFixtureDrgTsv = "6.0#1\tM\t\t04\tGruppe eins\tgroupe un\n";

// A folder holding a copy of the engine and fixture index files.
class EngineFolder {
 public:
  EngineFolder() {
    korval_ = InstallProgram("korval", dir_);
    BuildIndex(dir_ / "dom.inx", kFixtureDomTsv);
    BuildIndex(dir_ / "drg.inx", kFixtureDrgTsv);
  }
  const TempDir& dir() const { return dir_; }
  ProcessResult Run(std::vector<std::string> args) const {
    args.insert(args.begin(), korval_);
    return RunProgram(args, dir_.path());
  }

 private:
  TempDir dir_;
  std::string korval_;
};

std::string Message(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

const std::string kBanner = "Korvalen 6.0/1.11/2011 31.12.2010";

TEST(InputEndToEndTest, MedstatToCaseTextAndGrouperInput) {
  for (const std::string name : {"short", "long"}) {
    SCOPED_TRACE(name);
    EngineFolder engine;
    WriteFile(engine.dir() / (name + ".dat"), ReadFile(TestDataDir() + "input/" + name + ".dat"));
    ProcessResult r = engine.Run(
        {"-infile=" + name + ".dat", "-informat=MS", "-grouper=1.11", "-cw=6.0", "-hide=0"});
    // The run goes on to the grouper, which is not installed here; both files are written first.
    EXPECT_EQ(
        r.out.rfind(
            Message({kBanner, "Createing SPGInputFile...", "Createing GrouperInputFile..."}), 0),
        0u)
        << r.out;
    std::string expected_txt = ReadFile(TestDataDir() + "input/" + name + ".txt");
    std::string expected_gri = ReadFile(TestDataDir() + "input/" + name + ".gri");
    ASSERT_FALSE(expected_txt.empty());
    ASSERT_FALSE(expected_gri.empty());
    EXPECT_EQ(ReadFile(engine.dir() / (name + ".txt")), expected_txt);
    EXPECT_EQ(ReadFile(engine.dir() / (name + ".gri")), expected_gri);
  }
}

TEST(InputEndToEndTest, FilesThatCannotBeUsed) {
  const struct {
    const char* name;
    std::string format;
    std::string infile;
    std::string folder_in_the_way;  // a folder where a file should be written
    std::vector<std::string> said;
  } rows[] = {
      {"MEDSTAT input missing",
       "MS",
       "missing.dat",
       "",
       {kBanner, "Can not open inputfile: missing.dat"}},
      {"SPG input text not creatable",
       "MS",
       "c.dat",
       "c.txt",
       {kBanner, "Createing SPGInputFile...", "Can not write SpgInputFile: c.txt"}},
      {"grouper input not creatable",
       "MS",
       "c.dat",
       "c.gri",
       {kBanner, "Createing SPGInputFile...", "Createing GrouperInputFile...",
        "Can not write GrouperInputFile: c.gri"}},
      {"SPG input text missing",
       "DRG",
       "missing.spi",
       "",
       {kBanner, "Createing GrouperInputFile...", "Can not open inputfile: missing.spi"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EngineFolder engine;
    WriteFile(engine.dir() / "c.dat", "MB|1|2|3|case|A|\r\n");
    if (!row.folder_in_the_way.empty()) {
      std::filesystem::create_directory(engine.dir() / row.folder_in_the_way);
    }
    std::vector<std::string> args{"-infile=" + row.infile, "-informat=" + row.format,
                                  "-grouper=1.11"};
    ProcessResult quiet = engine.Run(args);
    EXPECT_EQ(quiet.exit_code, 1);
    EXPECT_EQ(quiet.out, "");
    args.push_back("-hide=0");
    ProcessResult talking = engine.Run(args);
    EXPECT_EQ(talking.exit_code, 1);
    EXPECT_EQ(talking.out, Message(row.said));
  }
}

TEST(InputEndToEndTest, WriteFailureInsideTheLoopEndsTheRun) {
  for (const std::string full : {"big.txt", "big.gri"}) {
    SCOPED_TRACE(full + " on a full disk");
    EngineFolder engine;
    // Enough cases that the buffered output is written while the conversion still runs.
    ProcessResult gen =
        RunProgram({BinDir() + "medstat_gen", "3000", "5", "short", engine.dir() / "big.dat"});
    ASSERT_EQ(gen.exit_code, 0) << gen.err;
    if (!MakeFullDevice(engine.dir() / full)) GTEST_SKIP() << "no device nodes here (not root)";
    ProcessResult r = engine.Run({"-infile=big.dat", "-informat=MS", "-grouper=1.11", "-hide=0"});
    EXPECT_EQ(r.exit_code, 1);
    std::vector<std::string> said = Lines(r.out);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), "Unknown error");
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(full), std::string::npos) << r.err;
  }
}

// The generator: same arguments, same bytes; its files read as they were meant to.
TEST(MedstatGeneratorTest, DeterministicAndReadable) {
  TempDir dir;
  auto gen = [&](const std::string& count, const std::string& seed, const std::string& layout,
                 const std::string& out) {
    ProcessResult r = RunProgram({BinDir() + "medstat_gen", count, seed, layout, dir / out});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return ReadFile(dir / out);
  };
  std::string a = gen("400", "11", "long", "a.dat");
  EXPECT_EQ(gen("400", "11", "long", "b.dat"), a);
  EXPECT_NE(gen("400", "12", "long", "c.dat"), a);
  // A case does not depend on the count: a shorter file is the start of a longer one.
  std::string first = gen("100", "11", "long", "d.dat");
  EXPECT_EQ(a.substr(0, first.size()), first);

  std::vector<std::string> lines = Lines(a);
  int mb = 0, md = 0, mn = 0, mf = 0;
  for (const std::string& line : lines) {
    std::string type = line.substr(0, 2);
    if (type == "MB") {
      ++mb;
      EXPECT_EQ(std::count(line.begin(), line.end(), '|'), 90) << line;
    }
    if (type == "MD") {
      ++md;
      EXPECT_EQ(std::count(line.begin(), line.end(), '|'), 654) << line;
    }
    mn += type == "MN";
    mf += type == "MF";
  }
  EXPECT_EQ(mb, 400);
  EXPECT_GT(md, 0);
  EXPECT_GT(mn, 0);
  EXPECT_GT(mf, 0);
  std::string s = gen("50", "11", "short", "s.dat");
  EXPECT_EQ(std::count(s.begin(), s.begin() + static_cast<long>(s.find('\n')), '|'), 50);

  // The engine reads one case per MB record and writes one grouper record per case.
  EngineFolder engine;
  WriteFile(engine.dir() / "g.dat", a);
  engine.Run({"-infile=g.dat", "-informat=MS", "-grouper=1.11"});
  EXPECT_EQ(Lines(ReadFile(engine.dir() / "g.txt")).size(), 400u);
  EXPECT_EQ(ReadFile(engine.dir() / "g.gri").size(), 400u * 1625);

  ProcessResult bad = RunProgram({BinDir() + "medstat_gen", "10", "1", "wide", dir / "x.dat"});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_NE(bad.err.find("try medstat_gen --help"), std::string::npos) << bad.err;
  ProcessResult unwritable =
      RunProgram({BinDir() + "medstat_gen", "10", "1", "short", dir / "no/such/x.dat"});
  EXPECT_EQ(unwritable.exit_code, 1);
}

}  // namespace
}  // namespace korval::test
