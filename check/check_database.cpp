/*
 * Runs rule queries one at a time on a temporary SQLite database and turns a query's failure into
 * a NotRun that tells why. The constructor configures the connection, Execute and Prepare serve
 * the loading, and BoxIn then installs the limits and callbacks that Run depends on. The callbacks
 * share members with Run: Authorize sets refused_ while a statement is prepared, and Progress
 * compares the clock with deadline_, which Run sets before the first step. Errors in opening and
 * loading are thrown, whereas a rule's SQL error is returned so that the caller can go on to the
 * next rule.
 */
#include "check/check_database.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

#include "check/sql_functions.h"

namespace korval {

namespace {

// The page cache of the temporary database: a file of this size stays in memory whole.
constexpr int kCacheKib = 1 << 20;

// The shift rounds down: 512 << 20 bytes give "512 MiB", and less than one MiB gives "0 MiB".
std::string MebibytesText(std::int64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

std::string SecondsText(double seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g s", seconds);
  return buf;
}

// Tells whether nothing but white space follows the first statement. An SQL comment after the
// semicolon counts as text, so "SELECT 1; -- x" is not blank.
bool IsBlankTail(const char* tail) {
  if (tail == nullptr) return true;
  for (; *tail != '\0'; ++tail) {
    if (*tail != ' ' && *tail != '\t' && *tail != '\r' && *tail != '\n') return false;
  }
  return true;
}

}  // namespace

CheckDatabase::CheckDatabase() {
  // "": a temporary database on disk of this connection alone, kept in its page cache as long as
  // it fits and deleted when the connection closes.
  if (sqlite3_open_v2("", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    // SQLite normally hands out a handle even when opening fails, and the message belongs to it,
    // so it is copied before the close. The close is done here because a constructor that throws
    // gets no destructor call.
    const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw CheckDatabaseError("cannot open a temporary database: " + reason);
  }
  int ignored = 0;
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &ignored);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &ignored);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, &ignored);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &ignored);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, &ignored);
  // With double-quoted strings off, a misspelt "column" in a rule is an error instead of being
  // taken as a text constant.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, &ignored);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, &ignored);
  sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, 0);
  if (!RegisterRuleFunctions(db_)) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw CheckDatabaseError("cannot register the rules' functions");
  }
  // A negative cache_size is in KiB, so 1 << 20 means 1 GiB. Without a journal a failed load
  // cannot be rolled back.
  Execute(
      "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE; "
      "PRAGMA temp_store=MEMORY; PRAGMA cache_size=-" +
      std::to_string(kCacheKib));
}

CheckDatabase::~CheckDatabase() {
  // The hard heap limit holds for the whole process, not for this connection, so it must be lifted
  // for later users of SQLite.
  if (heap_limit_ > 0) sqlite3_hard_heap_limit64(0);
  // sqlite3_close refuses while statements are open, so those from Prepare must be finalised
  // before this object goes.
  sqlite3_close(db_);
}

void CheckDatabase::Execute(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    // The text belongs to SQLite and is copied before it is freed.
    std::string reason = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw CheckDatabaseError("the temporary database: " + reason);
  }
}

sqlite3_stmt* CheckDatabase::Prepare(const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  // The persistent flag tells SQLite that the statement will be kept and reused. With no tail
  // pointer, text after the first statement goes unnoticed here.
  if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                         &statement, nullptr) != SQLITE_OK) {
    throw CheckDatabaseError("the temporary database: " + std::string(sqlite3_errmsg(db_)));
  }
  return statement;
}

void CheckDatabase::BoxIn(const RuleBounds& bounds) {
  bounds_ = bounds;
  Execute("PRAGMA query_only=ON");
  // Bounds on what one statement may be and make: its text, the values it builds, the depth of
  // its expressions, the program it compiles to.
  sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, 1000000);
  sqlite3_limit(db_, SQLITE_LIMIT_SQL_LENGTH, 1000000);
  sqlite3_limit(db_, SQLITE_LIMIT_EXPR_DEPTH, 1000);
  // A UNION of two SELECTs passes; a third term is refused.
  sqlite3_limit(db_, SQLITE_LIMIT_COMPOUND_SELECT, 2);
  sqlite3_limit(db_, SQLITE_LIMIT_VDBE_OP, 1000000);
  sqlite3_limit(db_, SQLITE_LIMIT_FUNCTION_ARG, 8);
  sqlite3_limit(db_, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 10000);
  sqlite3_limit(db_, SQLITE_LIMIT_VARIABLE_NUMBER, 1);
  sqlite3_limit(db_, SQLITE_LIMIT_TRIGGER_DEPTH, 1);
  sqlite3_limit(db_, SQLITE_LIMIT_WORKER_THREADS, 0);
  sqlite3_set_authorizer(db_, &CheckDatabase::Authorize, this);
  // Progress is called about every 1000 virtual machine instructions. SQLite keeps `this` for both
  // callbacks, so the object must stay at its address.
  sqlite3_progress_handler(db_, 1000, &CheckDatabase::Progress, this);
  // What SQLite holds now is the data; a rule may take this much more.
  heap_limit_ = sqlite3_memory_used() + bounds.memory_bytes;
  sqlite3_hard_heap_limit64(heap_limit_);
  boxed_ = true;
}

int CheckDatabase::Authorize(void* self, int action, const char* a, const char* b, const char* db,
                             const char*) {
  const int answer = Allowed(action, a, b, db) ? SQLITE_OK : SQLITE_DENY;
  // Remembered because Run also has to recognise a refusal when prepare returns a code other than
  // SQLITE_AUTH.
  if (answer == SQLITE_DENY) static_cast<CheckDatabase*>(self)->refused_ = true;
  return answer;
}

bool CheckDatabase::Allowed(int action, const char* a, const char* b, const char* db) {
  switch (action) {
    case SQLITE_SELECT:
      // This permits just the SELECT itself; the columns and functions in it are asked about in
      // calls of their own.
      return true;
    case SQLITE_READ:
      // A column of a loaded table (count(*) reads a table without naming a database).
      if (a == nullptr || std::string_view(a).starts_with("sqlite_")) return false;
      return db == nullptr || std::string_view(db) == "main";
    case SQLITE_FUNCTION: {
      if (b == nullptr) return false;
      std::string name(b);
      // SQLite ignores case in function names, so UPPER is looked up as "upper". The names in
      // RuleFunctionNames must be lower case to match.
      for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      const auto names = RuleFunctionNames();
      return std::find(names.begin(), names.end(), name) != names.end();
    }
    // Whatever is not listed above is refused, recursive queries included, which SQLite reports as
    // an action of their own.
    default:
      return false;
  }
}

int CheckDatabase::Progress(void* self) {
  auto* database = static_cast<CheckDatabase*>(self);
  // A nonzero answer makes sqlite3_step end with SQLITE_INTERRUPT, which Run reports as the time
  // bound.
  return std::chrono::steady_clock::now() > database->deadline_ ? 1 : 0;
}

std::optional<NotRun> CheckDatabase::Run(const std::string& sql,
                                         const std::function<void(sqlite3_stmt*)>& row) {
  sqlite3_stmt* statement = nullptr;
  const char* tail = nullptr;
  // Without this reset, a refusal in an earlier rule would make a plain syntax error in this one
  // look forbidden.
  refused_ = false;
  const int prepared =
      sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), 0, &statement, &tail);
  if (prepared != SQLITE_OK) {
    const std::string message = sqlite3_errmsg(db_);
    sqlite3_finalize(statement);
    if (prepared == SQLITE_AUTH || refused_) {
      return NotRun{NotRunKind::kForbidden, "refused by the database's guard",
                    "the database's guard refused it: " + message};
    }
    if (prepared == SQLITE_NOMEM) {
      return NotRun{NotRunKind::kMemoryBound, "needed more memory than a rule may",
                    "needed more than " + MebibytesText(bounds_.memory_bytes) + " of memory"};
    }
    return NotRun{NotRunKind::kDatabase, "SQLite refused the query",
                  "SQLite refused it: " + message};
  }
  // For "SELECT 1; SELECT 2" SQLite compiles the first statement and leaves the tail at the
  // second.
  if (statement == nullptr || !IsBlankTail(tail)) {
    sqlite3_finalize(statement);
    return NotRun{NotRunKind::kForbidden, "a second statement",
                  "holds a second statement after the first: one statement per rule"};
  }
  if (!sqlite3_stmt_readonly(statement)) {
    sqlite3_finalize(statement);
    return NotRun{NotRunKind::kForbidden, "a statement that writes",
                  "would write to the database: a rule may only read"};
  }
  // The clock starts after the prepare and also covers the time spent in `row`. The cast turns
  // fractional seconds into the clock's whole ticks.
  deadline_ = std::chrono::steady_clock::now() +
              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                  std::chrono::duration<double>(bounds_.seconds));
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) row(statement);
  std::optional<NotRun> stop;
  if (rc != SQLITE_DONE) {
    const std::string message = sqlite3_errmsg(db_);
    if (rc == SQLITE_INTERRUPT) {
      stop = NotRun{NotRunKind::kTimeBound, "ran longer than a rule may",
                    "ran longer than the bound of " + SecondsText(bounds_.seconds) + " per rule"};
    } else if (rc == SQLITE_NOMEM) {
      stop = NotRun{NotRunKind::kMemoryBound, "needed more memory than a rule may",
                    "needed more than the bound of " + MebibytesText(bounds_.memory_bytes) +
                        " of memory per rule"};
    } else if (rc == SQLITE_TOOBIG) {
      // The number repeats SQLITE_LIMIT_LENGTH from BoxIn; change both together.
      stop = NotRun{NotRunKind::kMemoryBound, "made a value longer than a rule may",
                    "made a text longer than the bound of 1,000,000 bytes"};
    } else {
      stop = NotRun{NotRunKind::kStopped, "stopped with an error",
                    "stopped with an error: " + message};
    }
  }
  // Frees the statement's memory before the next rule runs. The message was copied earlier, so it
  // does not depend on this call.
  sqlite3_finalize(statement);
  return stop;
}

}  // namespace korval
