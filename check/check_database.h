// The SQLite connection the rules run on: a private temporary database that no other connection
// or process names (deleted when it is closed), filled by the loaders and then boxed in for the
// rules, which are untrusted SQL from a file:
// - read only (PRAGMA query_only), and an authorizer that lets a statement read the loaded
//   tables and call the functions of RuleFunctionNames() and refuses everything else (writing,
//   ATTACH, PRAGMA, the schema tables, every other function);
// - no extension loading, no triggers, no views, no schema that is trusted, defensive mode;
// - one statement per rule: text after the first statement is refused;
// - bounds per rule: its time (a progress handler), SQLite's limits on the size of its texts,
//   statements and expressions, and the memory SQLite may take beyond what the data holds (a hard
//   heap limit). A rule that breaks one is stopped and reported naming the bound; the next rule
//   runs as before.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "check/sql_translate.h"

struct sqlite3;
struct sqlite3_stmt;

namespace korval {

// A database that cannot be made or filled (out of memory, a full temporary folder).
class CheckDatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RuleBounds {
  double seconds = 60;                                  // time one rule may run
  std::int64_t memory_bytes = std::int64_t{512} << 20;  // memory it may take beyond the data
};

class CheckDatabase {
 public:
  // Opens the private temporary database with every KV_ function. Throws CheckDatabaseError.
  CheckDatabase();
  ~CheckDatabase();
  CheckDatabase(const CheckDatabase&) = delete;
  CheckDatabase& operator=(const CheckDatabase&) = delete;

  // While loading: runs `sql` (statements of the loaders). Throws CheckDatabaseError.
  // REQUIRES: BoxIn has not been called.
  void Execute(const std::string& sql);
  // While loading: a prepared statement of the loaders, finalised by the caller. Throws
  // CheckDatabaseError.
  sqlite3_stmt* Prepare(const std::string& sql);
  sqlite3* handle() { return db_; }

  // Ends the loading: from here on the connection only reads, within `bounds`.
  void BoxIn(const RuleBounds& bounds);

  // Runs the one statement `sql`, handing each row to `row`. Returns why it did not run to its
  // end (a statement refused, a bound broken, an error): the rows handed over are then not the
  // rule's findings. REQUIRES: BoxIn was called.
  std::optional<NotRun> Run(const std::string& sql, const std::function<void(sqlite3_stmt*)>& row);

 private:
  static int Authorize(void* self, int action, const char* a, const char* b, const char* db,
                       const char* trigger);
  static bool Allowed(int action, const char* a, const char* b, const char* db);
  static int Progress(void* self);

  sqlite3* db_ = nullptr;
  bool boxed_ = false;
  RuleBounds bounds_;
  std::chrono::steady_clock::time_point deadline_;
  std::int64_t heap_limit_ = 0;
  bool refused_ = false;  // the authorizer refused a part of the statement being prepared
};

}  // namespace korval
