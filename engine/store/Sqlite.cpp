/*
 * Turns SQLite's C calls into scoped ownership and exceptions: a Statement holds one prepared
 * statement and finalizes it when destroyed. Callers bind parameters, step through the rows and
 * read columns, then reset before binding again. Errors leave as SqliteError with SQLite's own
 * message. The connection is borrowed, so it has to outlive its statements.
 */
#include "engine/store/Sqlite.hpp"

#include <string>

namespace varlune::store::sqlite {

void fail(sqlite3* db, int code, std::string_view what) {
  std::string message(what);
  message += ": ";
  message += db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  // The extended code keeps the primary one in its low byte, which busy() tests: 517 & 0xff is 5,
  // SQLITE_BUSY.
  const int extended = db != nullptr ? sqlite3_extended_errcode(db) : code;
  throw SqliteError(extended != 0 ? extended : code, message);
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  const int code = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr);
  if (code != SQLITE_OK) fail(db, code, "preparing a statement failed");
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement::Statement(Statement&& other) noexcept : db_(other.db_), statement_(other.statement_) {
  other.statement_ = nullptr;
}

Statement& Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go right after the
  // call. Parameters count from 1.
  const int code = sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  if (code != SQLITE_OK) fail(db_, code, "binding a parameter failed");
  return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
  const int code = sqlite3_bind_int64(statement_, index, value);
  if (code != SQLITE_OK) fail(db_, code, "binding a parameter failed");
  return *this;
}

Statement& Statement::bind(int index, double value) {
  const int code = sqlite3_bind_double(statement_, index, value);
  if (code != SQLITE_OK) fail(db_, code, "binding a parameter failed");
  return *this;
}

Statement& Statement::bindNull(int index) {
  const int code = sqlite3_bind_null(statement_, index);
  if (code != SQLITE_OK) fail(db_, code, "binding a parameter failed");
  return *this;
}

bool Statement::step() {
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  // sqlite3_reset reports the step's error again, so the message fail reads next still belongs to
  // the step.
  sqlite3_reset(statement_);
  fail(db_, code, "a database statement failed");
}

void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() {
  // A reset alone keeps the old values; clearing them leaves a parameter that is not bound again
  // NULL.
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

bool Statement::isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

std::string Statement::text(int column) const {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  // Asked after the text, so that the size is that of the UTF-8 form. NULL reads as an empty
  // string; isNull tells the two apart.
  const int size = sqlite3_column_bytes(statement_, column);
  return data == nullptr ? std::string() : std::string(data, static_cast<std::size_t>(size));
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(statement_, column); }

void execute(sqlite3* db, std::string_view sql) {
  char* message = nullptr;
  const int code = sqlite3_exec(db, std::string(sql).c_str(), nullptr, nullptr, &message);
  if (code != SQLITE_OK) {
    std::string text = message != nullptr ? message : sqlite3_errstr(code);
    sqlite3_free(message);
    throw SqliteError(sqlite3_extended_errcode(db), "a database statement failed: " + text);
  }
}

}  // namespace varlune::store::sqlite
