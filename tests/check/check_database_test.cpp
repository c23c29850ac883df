// The boxed-in connection on its own, given SQL as it stands (no translation in front of it): it
// reads, and refuses everything else; a statement that breaks a bound is stopped and the next
// one runs.
#include "check/check_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace korval {
namespace {

class BoxedDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.Execute("CREATE TABLE T (KEY INTEGER, V TEXT)");
    db_.Execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
        "INSERT INTO T SELECT i, 'v' || i FROM n");
  }

  void BoxIn(double seconds, std::int64_t mebibytes = 512) {
    RuleBounds bounds;
    bounds.seconds = seconds;
    bounds.memory_bytes = mebibytes << 20;
    db_.BoxIn(bounds);
  }

  // Runs `sql`; the rows it gave, or -1 when it was stopped (the reason in `why`).
  std::int64_t Rows(const std::string& sql, NotRun* why = nullptr) {
    std::int64_t rows = 0;
    const std::optional<NotRun> stop = db_.Run(sql, [&](sqlite3_stmt*) { ++rows; });
    if (!stop) return rows;
    if (why != nullptr) *why = *stop;
    return -1;
  }

  CheckDatabase db_;
};

TEST_F(BoxedDatabase, ReadsTheLoadedTablesWithTheRulesFunctions) {
  BoxIn(60);
  EXPECT_EQ(Rows("SELECT KEY FROM T WHERE KV_SUBSTR(V, 2, 1) = '7'"), 111);
  EXPECT_EQ(Rows("SELECT count(*), min(KEY), max(V) FROM T WHERE KEY IN (SELECT KEY FROM T)"), 1);
  EXPECT_EQ(Rows("SELECT KEY FROM T WHERE V GLOB 'v1*' AND length(V) = 3"), 10);
}

TEST_F(BoxedDatabase, RefusesWhatIsNotReading) {
  BoxIn(60);
  struct Row {
    const char* sql;
    NotRunKind kind;
  } rows[] = {
      // (A build of SQLite without extension loading, as the Windows build's, has no
      // load_extension at all: refused as an unknown function.)
      {"INSERT INTO T VALUES (1, 'x')", NotRunKind::kForbidden},
      {"DELETE FROM T", NotRunKind::kForbidden},
      {"UPDATE T SET V = 'x'", NotRunKind::kForbidden},
      {"DROP TABLE T", NotRunKind::kForbidden},
      {"CREATE TABLE U (A)", NotRunKind::kForbidden},
      {"CREATE TEMP VIEW W AS SELECT 1", NotRunKind::kForbidden},
      {"ATTACH DATABASE ':memory:' AS other", NotRunKind::kForbidden},
      {"PRAGMA query_only = OFF", NotRunKind::kForbidden},
      {"PRAGMA table_info(T)", NotRunKind::kForbidden},
      {"SELECT * FROM pragma_table_info('T')", NotRunKind::kForbidden},
      {"SELECT load_extension('/tmp/nothing.so')", NotRunKind::kForbidden},
      {"SELECT load_extension('/tmp/nothing.so', 'entry')", NotRunKind::kForbidden},
      {"SELECT sqlite_version()", NotRunKind::kForbidden},
      {"SELECT group_concat(V) FROM T", NotRunKind::kForbidden},
      {"SELECT * FROM sqlite_master", NotRunKind::kForbidden},
      {"SELECT * FROM sqlite_temp_master", NotRunKind::kForbidden},
      {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n",
       NotRunKind::kForbidden},
      {"SELECT 1; DELETE FROM T", NotRunKind::kForbidden},
      {"SELECT 1; SELECT 2", NotRunKind::kForbidden},
      {"SELECT * FROM NOPE", NotRunKind::kDatabase},
      {"SELEC 1", NotRunKind::kDatabase},
  };
  for (const Row& r : rows) {
    NotRun why;
    EXPECT_EQ(Rows(r.sql, &why), -1) << r.sql;
    const bool no_such_function = why.kind == NotRunKind::kDatabase &&
                                  why.reason.find("no such function") != std::string::npos;
    EXPECT_TRUE(why.kind == r.kind || (r.kind == NotRunKind::kForbidden && no_such_function))
        << r.sql << ": " << why.reason;
  }
  // Nothing of it happened.
  EXPECT_EQ(Rows("SELECT KEY FROM T"), 3000);
}

TEST_F(BoxedDatabase, StopsAStatementThatRunsTooLongAndRunsTheNext) {
  BoxIn(0.2);
  NotRun why;
  EXPECT_EQ(Rows("SELECT count(*) FROM T a JOIN T b JOIN T c", &why), -1);
  EXPECT_EQ(why.kind, NotRunKind::kTimeBound) << why.reason;
  EXPECT_NE(why.reason.find("0.2 s"), std::string::npos) << why.reason;
  EXPECT_EQ(Rows("SELECT KEY FROM T WHERE KEY <= 5"), 5);
}

TEST_F(BoxedDatabase, StopsAStatementThatTakesTooMuchMemoryAndRunsTheNext) {
  BoxIn(60, 8);
  NotRun why;
  EXPECT_EQ(Rows("SELECT DISTINCT a.KEY * 10000 + b.KEY FROM T a JOIN T b", &why), -1);
  EXPECT_EQ(why.kind, NotRunKind::kMemoryBound) << why.reason;
  EXPECT_NE(why.reason.find("8 MiB"), std::string::npos) << why.reason;
  EXPECT_EQ(Rows("SELECT KEY FROM T WHERE KEY <= 5"), 5);
}

}  // namespace
}  // namespace korval
