// A small pool of PostgreSQL connections (libpq) and the two ways the stand-in uses them: as itself, for accounts and
// sessions, and as the caller, inside a transaction that switches to the "authenticated" role and sets the caller's
// claims exactly as the Supabase gateway does, so that row-level security decides every data call.
// Every statement takes its values as bound parameters.
#pragma once

#include <libpq-fe.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace varlune::cloud {

using SqlValue = std::optional<std::string>;  // text form; nullopt is NULL

struct SqlError {
  std::string sqlState;  // "08006" and the like when the connection itself failed
  std::string message;
  std::string detail;
  std::string hint;
};

// The outcome of one statement: rows of text values, or the server's error.
class SqlResult {
 public:
  static SqlResult fromError(SqlError error);
  static SqlResult fromRows(std::vector<std::vector<SqlValue>> rows, long affected);

  bool success() const { return !error_.has_value(); }
  const SqlError& error() const { return *error_; }
  const std::vector<std::vector<SqlValue>>& rows() const { return rows_; }
  long affected() const { return affected_; }
  // The first column of the first row, or an empty text.
  std::string scalar() const;

 private:
  std::optional<SqlError> error_;
  std::vector<std::vector<SqlValue>> rows_;
  long affected_ = 0;
};

class Connection {
 public:
  explicit Connection(PGconn* handle) : handle_(handle) {}
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  SqlResult exec(const std::string& sql, const std::vector<SqlValue>& parameters = {});
  bool healthy() const;
  void reset();

 private:
  PGconn* handle_;
};

// The identity a data call runs under.
struct Caller {
  std::string userId;     // the "sub" claim
  std::string sessionId;  // the "session_id" claim
  std::string claimsJson; // the whole verified claims, for request.jwt.claims
};

class Database {
 public:
  Database(std::string connectionString, int size);

  // Opens every connection; false (with the reason) when the server cannot be reached.
  bool open(std::string& reason);

  // Runs work on one connection as the stand-in's own role, inside a transaction that commits when work returns
  // true and rolls back otherwise.
  bool transaction(const std::function<bool(Connection&)>& work, SqlError& failure);

  enum class CallOutcome { Done, SessionEnded, Failed };

  // Runs work as the caller: checks that the caller's session still exists, then switches to "authenticated" with
  // the caller's claims for the rest of the transaction; work's verdict decides commit (true) or rollback (false).
  // Done: work ran and its verdict was carried out. SessionEnded: the caller signed out (work did not run).
  // Failed: the database failed (failure says how).
  CallOutcome asCaller(const Caller& caller, const std::function<bool(Connection&)>& work, SqlError& failure);

 private:
  class Lease;
  std::unique_ptr<Connection> take();
  void give(std::unique_ptr<Connection> connection);

  std::string connectionString_;
  int size_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace varlune::cloud
