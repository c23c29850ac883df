#include "engine/spiges_input.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "common/errors.h"
#include "common/platform.h"
#include "common/staged_file.h"
#include "engine/block_reader.h"
#include "engine/case_line.h"
#include "engine/spiges_case.h"
#include "engine/spiges_head.h"
#include "spiges/spiges_reader.h"

namespace korval {

namespace {

// A piece of the file in hand: cut on the run's thread, its cases converted on any, written in
// file order.
struct SpigesBlock {
  SpigesPiece piece;
  SpigesPieceReader reader;
  SpigesCaseReader cases;  // its working lists, kept from block to block
  CaseOutputs done;
  bool empty = false;  // nothing to convert: the rest of the file was read on one thread
  std::int64_t grouped = 0;  // its cases written to the SPG input text
};

// Hears of the document, in the reading that begins at the file's start, for the findings about
// the whole file.
class DocumentFindings : public SpigesVisitor {
 public:
  explicit DocumentFindings(FindingsFile& out) : out_(out) {}
  void OnDocument(const SpigesDocument& d) override { CheckSpigesDocument(d, out_); }

 private:
  FindingsFile& out_;
};

// Converts the cases a reading hands out into `o`, with the findings gathered about them by the
// worker `w`: the rows before the first case (about the whole file) apart, then each case's rows
// and its line (none for a case that cannot be grouped).
class CaseConverter {
 public:
  CaseConverter(const RunSettings& settings, CaseWorker& w, CaseOutputs& o)
      : settings_(settings), w_(w), o_(o) {
    o_.Clear();
    w_.findings.GatherInto(&o_.findings);
    errors_ = w_.findings.errors();
    warnings_ = w_.findings.warnings();
  }
  ~CaseConverter() { w_.findings.GatherInto(nullptr); }
  CaseConverter(const CaseConverter&) = delete;
  CaseConverter& operator=(const CaseConverter&) = delete;

  void Convert(SpigesCaseReader& reader, const SpigesCase& c) {
    if (o_.size() == 0) EndLeading();
    const std::int64_t errors = w_.findings.errors();
    const std::int64_t warnings = w_.findings.warnings();
    CaseLines lines;
    const TSPGRec& r = w_.work.CaseRecord;
    const bool groupable = reader.Read(settings_, c, w_.work, w_.findings, lines);
    if (groupable) CheckCaseGathered(r, lines, w_.findings, KnownCodes::kWithSpiges);
    o_.EndFindings({w_.findings.errors() - errors, w_.findings.warnings() - warnings});
    if (groupable) {
      WriteCaseFields(r, o_.out);
      o_.out.LineEnd();
      ++grouped_;
    }
    o_.EndCase(r.CaseId.view(), c.place.line);
  }
  // After the last case.
  void Finish() {
    if (o_.size() == 0) EndLeading();
  }
  std::int64_t grouped() const { return grouped_; }

 private:
  void EndLeading() {
    o_.leading_end = o_.findings.size();
    o_.leading = {w_.findings.errors() - errors_, w_.findings.warnings() - warnings_};
  }

  const RunSettings& settings_;
  CaseWorker& w_;
  CaseOutputs& o_;
  std::int64_t errors_ = 0;
  std::int64_t warnings_ = 0;
  std::int64_t grouped_ = 0;
};

}  // namespace

void ConvertSpiges(TKorvalener& run) {
  const RunSettings& s = run.Settings;
  Say(run, "Createing SPGInputFile...");
  // The file opened here stays open until the reader has opened it too: a pipe keeps a reader
  // all the while, so its writer never finds it closed.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> held(std::fopen(s.InFile.c_str(), "rb"),
                                                       std::fclose);
  if (held == nullptr) {
    const int error = errno;
    Say(run, "Can not open inputfile: ", s.InFileOption);
    throw OrderlyStop(1, CannotOpenReason(s, "the input file", s.InFile, error));
  }
  std::optional<StagedFile> out;
  try {
    out.emplace(s.CaseTextFileName);
  } catch (const FileError& e) {
    Say(run, "Can not write SpgInputFile: ", s.CaseTextFileName);
    throw OrderlyStop(1, e.what());
  }

  // A regular file is cut into pieces of whole cases, read side by side on the run's threads and
  // checked in file order; where a piece cannot be read on its own, the rest of the file is read
  // from there on this thread (spiges/spiges_reader.h). What is no regular file (a pipe, a
  // device) gives its bytes once: it is read whole on this thread.
  const std::int64_t file_size = SizeOfOpenFile(held.get());
  const bool read_once = file_size < 0;
  BlockReader blocks(run, file_size, "cases read", read_once);
  SpigesCutter cutter;
  SpigesPieceChain chain;
  bool rest_read = false;
  std::int64_t cases = 0;
  std::int64_t grouped = 0;
  std::int64_t bytes_before_rest = 0;  // of the file, read before the reading on this thread
  const SpigesReader* rest_reader = nullptr;

  auto write_out = [&](const CaseOutputs& o) {
    run.Findings.AddGathered(std::string_view(o.findings).substr(0, o.leading_end), o.leading,
                             false);
    for (std::size_t i = 0; i < o.size(); ++i) {
      run.Checks.AddGatheredCase(o.Id(i), o.lines[i], o.Findings(i), o.found[i]);
      out->Write(o.Lines(i));
    }
    out->MaybeFlush();
    cases += static_cast<std::int64_t>(o.size());
    blocks.Count(cases, rest_reader != nullptr ? bytes_before_rest + rest_reader->bytes_read()
                                               : cutter.bytes_read());
  };
  // The cases of `reader`, started where it reads on, to the file's end on this thread, with the
  // spare worker.
  auto read_to_end = [&](SpigesReader& reader) {
    rest_read = true;
    rest_reader = &reader;
    CaseWorker& w = blocks.spare();
    SpigesCaseReader case_reader;
    DocumentFindings document(w.findings);
    CaseOutputs o;
    for (bool more = true; more;) {
      CaseConverter convert(s, w, o);
      for (std::size_t n = 0; n < kCasesPerBlock; ++n) {
        const SpigesCase* c = reader.Next(&document);
        if (c == nullptr) {
          more = false;
          break;
        }
        convert.Convert(case_reader, *c);
      }
      convert.Finish();
      grouped += convert.grouped();
      write_out(o);
    }
    rest_reader = nullptr;
  };
  // The rest of the file from `piece` on, which did not continue the chain.
  auto read_rest = [&](const SpigesPiece& piece) {
    SpigesReader reader;
    chain.Resume(reader, s.InFile, piece);
    bytes_before_rest = piece.offset;
    read_to_end(reader);
  };

  auto read = [&](SpigesBlock& b) {
    b.empty = rest_read || !cutter.Next(b.piece);
    return b.empty || b.piece.last;
  };
  auto convert = [&](SpigesBlock& b, CaseWorker& w) {
    b.done.Clear();
    b.grouped = 0;
    if (b.empty) return;
    CaseConverter converter(s, w, b.done);
    DocumentFindings document(w.findings);
    b.reader.Start(b.piece, s.InFile);
    while (const SpigesCase* c = b.reader.Next(&document)) converter.Convert(b.cases, *c);
    converter.Finish();
    b.grouped = converter.grouped();
  };
  auto write = [&](SpigesBlock& b) {
    if (b.empty || rest_read) return;
    if (!chain.Continues(b.piece, b.reader)) {
      read_rest(b.piece);
      return;
    }
    // The identifier check makes room at once for the cases that the file's size and its first
    // piece tell (at most a million, the rest grow as they come).
    if (b.piece.index == 0 && !b.piece.last && !b.piece.bytes.empty() && file_size > 0) {
      const double expected = static_cast<double>(file_size) *
                              static_cast<double>(b.done.size()) /
                              static_cast<double>(b.piece.bytes.size());
      run.Checks.ExpectCases(static_cast<std::size_t>(std::min(expected, 1e6)));
    }
    write_out(b.done);
    grouped += b.grouped;
  };

  try {
    if (read_once) {
      SpigesReader reader;
      reader.Open(s.InFile);
      held.reset();
      read_to_end(reader);
      blocks.Finish();
    } else {
      cutter.Open(s.InFile);
      held.reset();
      blocks.Run<SpigesBlock>(read, convert, write);
    }
  } catch (const SpigesError& e) {
    if (e.kind() == SpigesErrorKind::kRead) throw FileError(s.InFile, e.reason());
    throw OrderlyStop(1, SpigesStopReason(e) + "; no SPG input text was written");
  }
  out->Commit();
  if (grouped == 0) {
    Warn(s.InFile + " holds no SpiGes case (Fall) with its Administratives element; the one "
         "result line is an empty case");
  }
}

}  // namespace korval
