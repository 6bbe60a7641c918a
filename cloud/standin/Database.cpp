/*
 * Runs SQL on a fixed set of libpq connections, lending one to each transaction. transaction()
 * takes a connection, wraps the work in begin and commit or rollback, and gives it back;
 * asCaller() adds its session check and role switch inside that same frame. Threads share idle_
 * under mutex_, and available_ wakes those waiting for a connection. open() must have filled the
 * pool first, because take() waits until something is idle.
 */
#include "cloud/standin/Database.hpp"

#include <utility>

namespace varlune::cloud {

SqlResult SqlResult::fromError(SqlError error) {
  SqlResult result;
  result.error_ = std::move(error);
  return result;
}

SqlResult SqlResult::fromRows(std::vector<std::vector<SqlValue>> rows, long affected) {
  SqlResult result;
  result.rows_ = std::move(rows);
  result.affected_ = affected;
  return result;
}

// No row, no column and NULL all come back as an empty text, so read rows() where the difference
// matters.
std::string SqlResult::scalar() const {
  if (rows_.empty() || rows_.front().empty() || !rows_.front().front()) {
    return {};
  }
  return *rows_.front().front();
}

Connection::~Connection() { PQfinish(handle_); }

// PQstatus reports what libpq last noticed and makes no round trip to the server.
bool Connection::healthy() const { return PQstatus(handle_) == CONNECTION_OK; }

void Connection::reset() { PQreset(handle_); }

SqlResult Connection::exec(const std::string& sql, const std::vector<SqlValue>& parameters) {
  std::vector<const char*> values;
  values.reserve(parameters.size());
  for (const SqlValue& parameter : parameters) {
    // These pointers borrow from parameters, and a null pointer is sent as SQL NULL. Values travel
    // as NUL-terminated text and the server infers their types, which is why statements cast where
    // needed, as in $1::uuid.
    values.push_back(parameter ? parameter->c_str() : nullptr);
  }
  PGresult* result = PQexecParams(handle_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                  nullptr, nullptr, 0);
  // Frees the result on every return path; whatever is kept must be copied out before then.
  std::unique_ptr<PGresult, decltype(&PQclear)> guard(result, &PQclear);
  ExecStatusType status = result == nullptr ? PGRES_FATAL_ERROR : PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    auto field = [&](int code) {
      const char* text = result == nullptr ? nullptr : PQresultErrorField(result, code);
      return text == nullptr ? std::string() : std::string(text);
    };
    SqlError error{field(PG_DIAG_SQLSTATE), field(PG_DIAG_MESSAGE_PRIMARY), field(PG_DIAG_MESSAGE_DETAIL),
                   field(PG_DIAG_MESSAGE_HINT)};
    // Errors raised on the client side, such as a lost connection, carry no SQLSTATE, so they get
    // the connection-failure code and the connection's own message.
    if (error.sqlState.empty()) {
      error.sqlState = "08006";
      error.message = PQerrorMessage(handle_);
    }
    return SqlResult::fromError(std::move(error));
  }
  std::vector<std::vector<SqlValue>> rows;
  int rowCount = PQntuples(result);
  int columnCount = PQnfields(result);
  rows.reserve(static_cast<std::size_t>(rowCount));
  for (int row = 0; row < rowCount; ++row) {
    std::vector<SqlValue> values;
    values.reserve(static_cast<std::size_t>(columnCount));
    for (int column = 0; column < columnCount; ++column) {
      // PQgetvalue gives an empty string for NULL too, so NULL has to be asked for separately.
      if (PQgetisnull(result, row, column)) {
        values.emplace_back(std::nullopt);
      } else {
        values.emplace_back(std::string(PQgetvalue(result, row, column),
                                        static_cast<std::size_t>(PQgetlength(result, row, column))));
      }
    }
    rows.push_back(std::move(values));
  }
  // Empty for statements such as begin, which std::stol would reject with an exception.
  const char* tuples = PQcmdTuples(result);
  long affected = (tuples != nullptr && *tuples != '\0') ? std::stol(tuples) : 0;
  return SqlResult::fromRows(std::move(rows), affected);
}

Database::Database(std::string connectionString, int size)
    : connectionString_(std::move(connectionString)), size_(size) {}

bool Database::open(std::string& reason) {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < size_; ++i) {
    PGconn* handle = PQconnectdb(connectionString_.c_str());
    // Wrapped before the status check because a failed handle needs PQfinish as well.
    auto connection = std::make_unique<Connection>(handle);
    if (PQstatus(handle) != CONNECTION_OK) {
      reason = PQerrorMessage(handle);
      idle_.clear();
      return false;
    }
    idle_.push_back(std::move(connection));
  }
  return true;
}

std::unique_ptr<Connection> Database::take() {
  std::unique_lock lock(mutex_);
  // Waits without a time limit. Work that opens a second transaction while holding its connection
  // can therefore block for good, at once if the pool size is 1.
  available_.wait(lock, [&] { return !idle_.empty(); });
  std::unique_ptr<Connection> connection = std::move(idle_.back());
  idle_.pop_back();
  return connection;
}

void Database::give(std::unique_ptr<Connection> connection) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(connection));
  }
  available_.notify_one();
}

// When work returns false, failure keeps whatever work put there. Work must return false after a
// failed statement: PostgreSQL answers a commit in an aborted transaction by rolling back, without
// reporting an error.
bool Database::transaction(const std::function<bool(Connection&)>& work, SqlError& failure) {
  std::unique_ptr<Connection> connection = take();
  if (!connection->healthy()) {
    connection->reset();  // the server restarted or dropped us: one fresh attempt
  }
  bool committed = false;
  SqlResult begun = connection->exec("begin");
  if (!begun.success()) {
    failure = begun.error();
  } else if (work(*connection)) {
    SqlResult commit = connection->exec("commit");
    committed = commit.success();
    if (!committed) failure = commit.error();
  } else {
    (void)connection->exec("rollback");
  }
  give(std::move(connection));
  return committed;
}

Database::CallOutcome Database::asCaller(const Caller& caller, const std::function<bool(Connection&)>& work,
                                        SqlError& failure) {
  bool sessionEnded = false;
  bool workRan = false;
  bool workCommits = false;
  bool committed = transaction(
      [&](Connection& connection) {
        // Asked before the role switch, while the connection still has its own role's rights on
        // auth.sessions.
        SqlResult session = connection.exec(
            "select 1 from auth.sessions where id = $1::uuid and user_id = $2::uuid", {caller.sessionId, caller.userId});
        if (!session.success()) {
          failure = session.error();
          return false;
        }
        if (session.rows().empty()) {
          sessionEnded = true;
          return false;
        }
        // The last argument, true, limits each setting to this transaction. Commit or rollback
        // undoes them, so the next borrower of the connection does not inherit this caller.
        SqlResult identity = connection.exec(
            "select set_config('role', 'authenticated', true), set_config('request.jwt.claims', $1, true), "
            "set_config('request.jwt.claim.sub', $2, true), "
            "set_config('request.jwt.claim.role', 'authenticated', true)",
            {caller.claimsJson, caller.userId});
        if (!identity.success()) {
          failure = identity.error();
          return false;
        }
        workRan = true;
        workCommits = work(connection);
        return workCommits;
      },
      failure);
  // The order matters: an ended session also leaves workRan false and would otherwise be reported
  // as Failed. Work that chose to roll back counts as Done, so it has to pass on its own errors.
  if (sessionEnded) return CallOutcome::SessionEnded;
  if (!workRan) return CallOutcome::Failed;
  if (workCommits && !committed) return CallOutcome::Failed;
  return CallOutcome::Done;
}

}  // namespace varlune::cloud
