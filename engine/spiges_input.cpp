#include "engine/spiges_input.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "common/errors.h"
#include "common/job_threads.h"
#include "common/platform.h"
#include "common/progress.h"
#include "common/staged_file.h"
#include "engine/case_line.h"
#include "engine/line_blocks.h"
#include "engine/spiges_case.h"
#include "spiges/spiges_reader.h"

namespace korval {

namespace {

// A piece of the file in hand: cut on the run's thread, its cases converted on any, written in
// file order.
struct SpigesBlock {
  SpigesPiece piece;
  SpigesPieceReader reader;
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

// The reason a SpiGes run stops for `e`, naming the file, line and column.
std::string StopReason(const SpigesError& e) {
  std::string reason("the input file \"" + e.file() + "\"");
  if (e.place().line > 0) {
    reason.append(", line ")
        .append(std::to_string(e.place().line))
        .append(", column ")
        .append(std::to_string(e.place().column));
  }
  reason.append(": ").append(e.reason());
  return reason;
}

// Converts the cases a reading hands out into `o`, with the findings gathered about them on the
// copy of the run `w`: the rows before the first case (about the whole file) apart, then each
// case's rows and its line (none for a case that cannot be grouped).
class CaseConverter {
 public:
  CaseConverter(TKorvalener& w, CaseOutputs& o) : w_(w), o_(o) {
    o_.Clear();
    w_.Findings.GatherInto(&o_.findings);
    errors_ = w_.Findings.errors();
    warnings_ = w_.Findings.warnings();
  }
  ~CaseConverter() { w_.Findings.GatherInto(nullptr); }
  CaseConverter(const CaseConverter&) = delete;
  CaseConverter& operator=(const CaseConverter&) = delete;

  void Convert(SpigesCaseReader& reader, const SpigesCase& c) {
    if (o_.size() == 0) EndLeading();
    const std::int64_t errors = w_.Findings.errors();
    const std::int64_t warnings = w_.Findings.warnings();
    CaseLines lines;
    const bool groupable = reader.Read(w_, c, lines);
    if (groupable) w_.Checks.CheckCaseGathered(w_.CaseRecord, lines);
    o_.EndFindings({w_.Findings.errors() - errors, w_.Findings.warnings() - warnings});
    if (groupable) {
      WriteCaseFields(w_.CaseRecord, o_.out);
      o_.out.LineEnd();
      ++grouped_;
    }
    o_.EndCase(w_.CaseRecord.CaseId.view(), c.place.line);
  }
  // After the last case.
  void Finish() {
    if (o_.size() == 0) EndLeading();
  }
  std::int64_t grouped() const { return grouped_; }

 private:
  void EndLeading() {
    o_.leading_end = o_.findings.size();
    o_.leading = {w_.Findings.errors() - errors_, w_.Findings.warnings() - warnings_};
  }

  TKorvalener& w_;
  CaseOutputs& o_;
  std::int64_t errors_ = 0;
  std::int64_t warnings_ = 0;
  std::int64_t grouped_ = 0;
};

}  // namespace

std::string SpigesHeadProblem(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::path(path), ec)) return {};
  // Stops the reading once the root has been read and found to be a SpiGes data file.
  struct HeadRead {};
  class Head : public SpigesVisitor {
   public:
    void OnDocument(const SpigesDocument&) override { throw HeadRead{}; }
  } head;
  try {
    SpigesReader reader;
    reader.Open(path);
    reader.Next(&head);
  } catch (const HeadRead&) {
    return {};
  } catch (const SpigesError& e) {
    if (e.kind() == SpigesErrorKind::kRead) return {};
    return StopReason(e);
  }
  return {};
}

void ConvertSpiges(TKorvalener& run) {
  Say(run, "Createing SPGInputFile...");
  // The file opened here stays open until the reader has opened it too: a pipe keeps a reader
  // all the while, so its writer never finds it closed.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> held(std::fopen(run.InFile.c_str(), "rb"),
                                                       std::fclose);
  if (held == nullptr) {
    const int error = errno;
    Say(run, "Can not open inputfile: ", run.InFileOption);
    throw OrderlyStop(1, CannotOpenReason(run, "the input file", run.InFile, error));
  }
  std::optional<StagedFile> out;
  try {
    out.emplace(run.CaseTextFileName);
  } catch (const FileError& e) {
    Say(run, "Can not write SpgInputFile: ", run.CaseTextFileName);
    throw OrderlyStop(1, e.what());
  }

  // A regular file is cut into pieces of whole cases, read side by side on the run's threads and
  // checked in file order; where a piece cannot be read on its own, the rest of the file is read
  // from there on this thread (spiges/spiges_reader.h). What is no regular file (a pipe, a
  // device) gives its bytes once: it is read whole on this thread.
  const std::int64_t file_size = SizeOfOpenFile(held.get());
  const bool read_once = file_size < 0;
  const int threads = read_once ? 1 : CaseThreads(run);
  std::vector<std::unique_ptr<TKorvalener>> workers;
  if (!read_once) workers = WorkerCopies(run, threads);
  for (const auto& w : workers) w->Checks.AcceptSpigesCodes();
  std::vector<SpigesCaseReader> case_readers(static_cast<std::size_t>(threads));
  SpigesCutter cutter;
  SpigesPieceChain chain;
  bool rest_read = false;
  std::int64_t cases = 0;
  std::int64_t grouped = 0;
  std::int64_t bytes_before_rest = 0;  // of the file, read before the reading on this thread
  const SpigesReader* rest_reader = nullptr;
  ProgressMeter progress("cases read", file_size);

  auto write_out = [&](const CaseOutputs& o) {
    run.Findings.AddGathered(std::string_view(o.findings).substr(0, o.leading_end), o.leading,
                             false);
    for (std::size_t i = 0; i < o.size(); ++i) {
      run.Checks.AddGatheredCase(o.Id(i), o.lines[i], o.Findings(i), o.found[i]);
      out->Write(o.Lines(i));
    }
    out->MaybeFlush();
    cases += static_cast<std::int64_t>(o.size());
    progress.Update(cases, rest_reader != nullptr
                               ? bytes_before_rest + rest_reader->bytes_read()
                               : cutter.bytes_read());
  };
  // The cases of `reader`, started where it reads on, to the file's end on this thread.
  auto read_to_end = [&](SpigesReader& reader) {
    rest_read = true;
    rest_reader = &reader;
    TKorvalener w(run, TKorvalener::WorkerCopy{});
    w.Checks.AcceptSpigesCodes();
    SpigesCaseReader case_reader;
    DocumentFindings document(w.Findings);
    CaseOutputs o;
    for (bool more = true; more;) {
      CaseConverter convert(w, o);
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
    chain.Resume(reader, run.InFile, piece);
    bytes_before_rest = piece.offset;
    read_to_end(reader);
  };

  auto read = [&](SpigesBlock& b) {
    b.empty = rest_read || !cutter.Next(b.piece);
    return b.empty || b.piece.last;
  };
  auto convert = [&](SpigesBlock& b, int thread) {
    b.done.Clear();
    b.grouped = 0;
    if (b.empty) return;
    TKorvalener& w = *workers[static_cast<std::size_t>(thread)];
    CaseConverter converter(w, b.done);
    DocumentFindings document(w.Findings);
    b.reader.Start(b.piece, run.InFile);
    while (const SpigesCase* c = b.reader.Next(&document)) {
      converter.Convert(case_readers[static_cast<std::size_t>(thread)], *c);
    }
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
      reader.Open(run.InFile);
      held.reset();
      read_to_end(reader);
    } else {
      cutter.Open(run.InFile);
      held.reset();
      RunInOrder<SpigesBlock>(threads, BlocksInHand(threads), read, convert, write);
    }
  } catch (const SpigesError& e) {
    if (e.kind() == SpigesErrorKind::kRead) throw FileError(run.InFile, e.reason());
    throw OrderlyStop(1, StopReason(e) + "; no SPG input text was written");
  }
  progress.Finish();
  out->Commit();
  if (grouped == 0) {
    Warn(run.InFile + " holds no SpiGes case (Fall) with its Administratives element; the one "
         "result line is an empty case");
  }
}

}  // namespace korval
