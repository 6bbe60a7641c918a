/*
 * Keeps each collection as an SQLite table of JSON records with an id and a deletion time, next to
 * a table of schema versions and one of plain key-value pairs. Opening recognises the file first,
 * then creates tables and converts old records in a single transaction. Reads go through prepared
 * statements cached by their SQL text and skip rows marked as deleted. Record changes go through a
 * Writer, which lives only for the duration of one write transaction. Exceptions raised inside
 * these operations are turned into failed results at the Database methods, while Writer methods
 * throw so that the surrounding transaction is rolled back.
 */
#include "engine/store/Database.hpp"

#include "engine/common/Log.hpp"
#include "engine/store/Sqlite.hpp"

#include <fmt/format.h>

#include <exception>

namespace varlune::store {
namespace {

constexpr const char* kPrefix = "[DB]";
constexpr const char* kCollectionsTable = "varlune_collections";
constexpr const char* kValuesTable = "varlune_key_values";

// Field names reach SQL text only from the schema's own constant list, after a lookup: never from input.
std::string_view declaredField(Collection collection, std::string_view field) {
  const FieldSpec* spec = schemaOf(collection).field(field);
  if (spec == nullptr) {
    throw std::invalid_argument(fmt::format("{}: field '{}' is not declared", nameOf(collection), field));
  }
  // Returns the schema's own string rather than the caller's equal one, so the text placed in the
  // SQL is a constant.
  return spec->name;
}

// The indexes and the queries both build their expression here. SQLite uses an expression index
// only when the query contains the same expression, and existing indexes are not rebuilt at
// opening, so a changed format would leave them unused.
std::string extract(std::string_view field) { return fmt::format("json_extract(data, '$.{}')", field); }

// The WHERE condition on one declared field (bound as parameter 1) and the ORDER BY of a find; id breaks ties.
std::string filterAndOrder(Collection collection, const std::optional<Filter>& filter,
                           const std::optional<Order>& order) {
  // The filter starts with AND, so the caller's SQL must already have a WHERE. Filtering on f and
  // ordering by g descending gives " AND json_extract(data, '$.f') = ? ORDER BY json_extract(data,
  // '$.g') DESC, id".
  std::string clauses;
  if (filter) clauses += fmt::format(" AND {} = ?", extract(declaredField(collection, filter->field)));
  if (!order) return clauses + " ORDER BY id";
  return clauses + fmt::format(" ORDER BY {} {}, id", extract(declaredField(collection, order->field)),
                               order->descending ? "DESC" : "ASC");
}

void bindJson(sqlite::Statement& statement, int index, const Json& value) {
  // json_extract returns JSON true and false as 1 and 0, so a boolean has to be bound as an
  // integer to compare equal. Integers are tested before numbers in general because is_number also
  // accepts them, and would turn them into doubles.
  if (value.is_boolean()) {
    statement.bind(index, std::int64_t{value.get<bool>() ? 1 : 0});
  } else if (value.is_number_integer()) {
    statement.bind(index, value.get<std::int64_t>());
  } else if (value.is_number()) {
    statement.bind(index, value.get<double>());
  } else if (value.is_string()) {
    statement.bind(index, value.get_ref<const std::string&>());
  } else {
    // Null is refused along with lists and objects: in SQL a comparison with NULL is never true,
    // so such a filter would silently match nothing.
    throw std::invalid_argument("a filter value must be a string, a number or a boolean");
  }
}

// Thrown by the Writer when a record or a set of fields breaks its schema. Unless the write body
// catches it, writeChecked rolls back, so earlier writes of the same transaction are undone too.
class RecordRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace

std::string tableOf(Collection collection) { return fmt::format("\"{}\"", nameOf(collection)); }

Database::Database(std::filesystem::path file, sqlite3* handle) : file_(std::move(file)), db_(handle) {}

Database::~Database() {
  // Prepared statements are finalised before the connection is closed; with any left,
  // sqlite3_close_v2 would put off the real closing until the last one is gone.
  statements_.clear();
  sqlite3_close_v2(db_);
}

// Hands out the one shared statement for this SQL text, rewound. Asking for the same text while an
// earlier caller is still stepping through it would restart that caller's rows, so a reference
// must not be held across calls that may use the same SQL. If preparing throws, the slot stays
// null and the next call tries again.
sqlite::Statement& Database::statement(const std::string& sql) {
  auto& slot = statements_[sql];
  if (!slot) slot = std::make_unique<sqlite::Statement>(db_, sql);
  slot->reset();
  return *slot;
}

Result<std::unique_ptr<Database>> Database::open(const std::filesystem::path& file, std::int64_t nowMs,
                                                 const char* vfs) {
  sqlite3* handle = nullptr;
  const int code = sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
  if (code != SQLITE_OK) {
    // SQLite usually supplies a handle even when opening fails. The message belongs to that
    // handle, so it is copied before the handle is closed.
    std::string message = handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(code);
    sqlite3_close_v2(handle);
    return Result<std::unique_ptr<Database>>::failure("cannot open " + file.string() + ": " + message);
  }
  // From here on the object owns the handle, and every early return below closes it.
  std::unique_ptr<Database> database(new Database(file, handle));
  sqlite3_extended_result_codes(handle, 1);
  // Recognise the file before anything is written to it.
  try {
    sqlite::Statement tables(handle, "SELECT count(*) FROM sqlite_master");
    tables.step();
    const std::int64_t tableCount = tables.integer(0);
    sqlite::Statement application(handle, "PRAGMA application_id");
    application.step();
    const std::int64_t applicationId = application.integer(0);
    // The count covers every schema entry, so zero means a new or empty file, which is accepted
    // whatever its id. A file with content must carry this program's id.
    if (tableCount > 0 && applicationId != kApplicationId) {
      return Result<std::unique_ptr<Database>>::failure(
          file.string() + " is a database of another program; it was left untouched");
    }
    if (tableCount > 0) {
      sqlite::Statement check(handle, "PRAGMA quick_check");
      check.step();
      const std::string verdict = check.text(0);
      if (verdict != "ok") {
        return Result<std::unique_ptr<Database>>::failure(file.string() + " is damaged (" + verdict +
                                                          "); it was left untouched");
      }
    }
  } catch (const sqlite::SqliteError& error) {
    // Extended codes keep the primary code in their low byte: SQLITE_CORRUPT_INDEX is 779, and 779
    // & 0xff is 11, SQLITE_CORRUPT. Other errors, such as a locked file, are passed on below
    // without calling the file unreadable.
    const int primary = error.code() & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
      return Result<std::unique_ptr<Database>>::failure(
          file.string() + " is not a readable database file (" + error.what() + "); it was left untouched");
    }
    return Result<std::unique_ptr<Database>>::failure(error.what());
  }
  try {
    database->initialise(nowMs);
  } catch (const std::exception& error) {
    return Result<std::unique_ptr<Database>>::failure(error.what());
  }
  return database;
}

void Database::initialise(std::int64_t nowMs) {
  {
    sqlite::Statement journal(db_, "PRAGMA journal_mode=WAL");
    if (!journal.step() || journal.text(0) != "wal") throw std::runtime_error("the database cannot use WAL mode");
  }
  sqlite::execute(db_, "PRAGMA synchronous=FULL");
  // A locked database is retried for up to a second before SQLite reports it as busy, which
  // writeChecked passes on in its outcome.
  sqlite3_busy_timeout(db_, 1000);

  // One transaction covers the application id, the tables and all conversions. Were tables
  // committed without the id, the next open would take the file for another program's and refuse
  // it.
  sqlite::execute(db_, "BEGIN IMMEDIATE");
  try {
    sqlite::execute(db_, fmt::format("PRAGMA application_id={}", kApplicationId));
    sqlite::execute(db_, fmt::format("CREATE TABLE IF NOT EXISTS {} (name TEXT PRIMARY KEY NOT NULL, version "
                                     "INTEGER NOT NULL, created_at INTEGER NOT NULL)",
                                     kCollectionsTable));
    sqlite::execute(db_, fmt::format("CREATE TABLE IF NOT EXISTS {} (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT "
                                     "NULL)",
                                     kValuesTable));
    for (const auto& schema : allCollections()) {
      const std::string table = tableOf(schema.collection);
      sqlite::execute(db_, fmt::format("CREATE TABLE IF NOT EXISTS {} (id TEXT PRIMARY KEY NOT NULL, data TEXT, "
                                       "deleted_at INTEGER)",
                                       table));
      for (const auto& field : schema.indexed) {
        sqlite::execute(db_, fmt::format("CREATE INDEX IF NOT EXISTS \"{}_{}\" ON {}({})", schema.name, field, table,
                                         extract(field)));
      }
      sqlite::Statement version(db_, fmt::format("SELECT version FROM {} WHERE name = ?", kCollectionsTable));
      version.bind(1, schema.name);
      // No version row means the collection is new: it is recorded at the current version and
      // needs no conversion. The creation time stored here later decides whether purgeTombstones
      // may touch the collection.
      if (!version.step()) {
        sqlite::Statement add(db_, fmt::format("INSERT INTO {}(name, version, created_at) VALUES(?, ?, ?)",
                                               kCollectionsTable));
        add.bind(1, schema.name).bind(2, std::int64_t{schema.version}).bind(3, nowMs).run();
        continue;
      }
      const int stored = static_cast<int>(version.integer(0));
      // Throwing here also undoes conversions already made for earlier collections in the loop, so
      // the newer program finds its data as it left it.
      if (stored > schema.version) {
        throw std::runtime_error(fmt::format("the collection {} was written by a newer version of the program "
                                             "(schema {}, this program knows {})",
                                             schema.name, stored, schema.version));
      }
      if (stored < schema.version) convert(schema, stored, nowMs);
    }
    sqlite::execute(db_, "COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void Database::convert(const CollectionSchema& schema, int fromVersion, std::int64_t nowMs) {
  const std::string table = tableOf(schema.collection);
  // Rows are read into memory first, so the table is not updated or deleted from while a select is
  // still walking it. Deleted rows are left out because their data is NULL.
  std::vector<std::pair<std::string, std::string>> rows;
  {
    sqlite::Statement select(db_, fmt::format("SELECT id, data FROM {} WHERE deleted_at IS NULL", table));
    while (select.step()) rows.emplace_back(select.text(0), select.text(1));
  }
  sqlite::Statement update(db_, fmt::format("UPDATE {} SET data = ? WHERE id = ?", table));
  sqlite::Statement drop(db_, fmt::format("DELETE FROM {} WHERE id = ?", table));
  std::size_t dropped = 0;
  for (const auto& [id, data] : rows) {
    std::optional<Json> record;
    try {
      record = Json::parse(data);
    } catch (const std::exception& error) {
      log::error(kPrefix, fmt::format("Unreadable record {}/{} kept as it is:", schema.name, id), error.what());
      continue;
    }
    // A record goes through each version in turn: from 1 to 3 it takes step 2, then step 3. The
    // loop ends early when a step drops the record.
    for (int step = fromVersion + 1; step <= schema.version && record; ++step) {
      record = convertRecord(schema.collection, step, std::move(*record), nowMs);
    }
    if (!record) {
      drop.reset();
      drop.bind(1, id).run();
      ++dropped;
      continue;
    }
    // A mismatch is only logged and the converted record is still written, so one odd record does
    // not keep the database from opening.
    if (Status valid = validateRecord(schema, *record); !valid) {
      log::warn(kPrefix, fmt::format("Record {}/{} does not match schema version {} after conversion: {}",
                                     schema.name, id, schema.version, valid.error()));
    }
    update.reset();
    update.bind(1, record->dump()).bind(2, id).run();
  }
  // Written in the same transaction as the records, so a conversion cannot be applied twice to the
  // same data after an interruption.
  sqlite::Statement version(db_, fmt::format("UPDATE {} SET version = ? WHERE name = ?", kCollectionsTable));
  version.bind(1, std::int64_t{schema.version}).bind(2, schema.name).run();
  // Unreadable records count as kept: of 10 rows with 1 unreadable and 2 dropped, the log says 8
  // records, 2 dropped.
  log::info(kPrefix, fmt::format("Converted {} from schema version {} to {}: {} records, {} dropped", schema.name,
                                 fromVersion, schema.version, rows.size() - dropped, dropped));
}

// A missing or deleted record is a success holding nothing; failure is kept for SQL errors and
// data that does not parse.
Result<std::optional<Json>> Database::get(Collection collection, std::string_view id) {
  try {
    auto& select =
        statement(fmt::format("SELECT data FROM {} WHERE id = ? AND deleted_at IS NULL", tableOf(collection)));
    select.bind(1, id);
    if (!select.step()) return std::optional<Json>();
    std::optional<Json> record(Json::parse(select.text(0)));
    // The cached statement outlives this call, and left on its row it would keep its read open, so
    // it is rewound once the data is parsed.
    select.reset();
    return record;
  } catch (const std::exception& error) {
    return Result<std::optional<Json>>::failure(error.what());
  }
}

Result<std::vector<Json>> Database::find(Collection collection, const std::optional<Filter>& filter,
                                         const std::optional<Order>& order) {
  try {
    std::string sql = fmt::format("SELECT data FROM {} WHERE deleted_at IS NULL", tableOf(collection));
    sql += filterAndOrder(collection, filter, order);
    auto& select = statement(sql);
    if (filter) bindJson(select, 1, filter->value);
    std::vector<Json> records;
    while (select.step()) records.push_back(Json::parse(select.text(0)));
    return records;
  } catch (const std::exception& error) {
    return Result<std::vector<Json>>::failure(error.what());
  }
}

Result<std::vector<Json>> Database::findFields(Collection collection, const std::vector<std::string_view>& fields,
                                               const std::optional<Filter>& filter,
                                               const std::optional<Order>& order) {
  try {
    // For fields a and b this builds 'a', json(data -> '$.a'), 'b', json(data -> '$.b'), the
    // arguments of json_object, so SQLite returns only the wanted fields and the rest of each
    // record is not parsed here.
    std::string members;
    for (const auto field : fields) {
      const std::string_view name = declaredField(collection, field);
      if (!members.empty()) members += ", ";
      // "->" keeps the JSON type of the value (a boolean stays a boolean), json() embeds it as such.
      members += fmt::format("'{}', json(data -> '$.{}')", name, name);
    }
    std::string sql = fmt::format("SELECT json_object({}) FROM {} WHERE deleted_at IS NULL", members, tableOf(collection));
    sql += filterAndOrder(collection, filter, order);
    auto& select = statement(sql);
    if (filter) bindJson(select, 1, filter->value);
    std::vector<Json> records;
    while (select.step()) {
      Json record = Json::parse(select.text(0));
      // json_object writes a missing field as null; the record had none.
      for (auto it = record.begin(); it != record.end();) it = it->is_null() ? record.erase(it) : std::next(it);
      records.push_back(std::move(record));
    }
    return records;
  } catch (const std::exception& error) {
    return Result<std::vector<Json>>::failure(error.what());
  }
}

// Rows come in the order they were first inserted. Changing a record, or writing it again after
// remove, updates its row in place and keeps its position; only erase followed by a new write
// gives it a new row.
Result<std::vector<Json>> Database::findInWriteOrder(Collection collection) {
  try {
    auto& select =
        statement(fmt::format("SELECT data FROM {} WHERE deleted_at IS NULL ORDER BY rowid", tableOf(collection)));
    std::vector<Json> records;
    while (select.step()) records.push_back(Json::parse(select.text(0)));
    return records;
  } catch (const std::exception& error) {
    return Result<std::vector<Json>>::failure(error.what());
  }
}

Status Database::forEachStored(Collection collection,
                               const std::function<bool(std::string_view id, std::string_view json)>& visit) {
  try {
    // A statement of its own, not the cache's: the visitor may read other collections meanwhile.
    sqlite::Statement select(
        db_, fmt::format("SELECT id, data FROM {} WHERE deleted_at IS NULL ORDER BY id", tableOf(collection)));
    while (select.step()) {
      // The visitor gets the raw JSON text, unparsed, and the views hold only for the duration of
      // the call. Returning false ends the walk early, which still counts as success.
      if (!visit(select.text(0), select.text(1))) break;
    }
    return ok();
  } catch (const std::exception& error) {
    return Status::failure(error.what());
  }
}

Status Database::readSnapshot(const std::function<Status()>& body) {
  try {
    // A deferred transaction fixes its snapshot at the first read, not here; from then on the
    // body's reads all see the same state. SQLite does not nest transactions, so calling write or
    // readSnapshot from within the body fails.
    statement("BEGIN DEFERRED").run();
  } catch (const std::exception& error) {
    return Status::failure(error.what());
  }
  Status outcome = ok();
  try {
    outcome = body();
  } catch (const std::exception& error) {
    outcome = Status::failure(error.what());
  }
  // Nothing was written, so the transaction is simply ended, whether the body succeeded or not.
  if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  return outcome;
}

Result<std::size_t> Database::count(Collection collection) {
  try {
    auto& select = statement(fmt::format("SELECT count(*) FROM {} WHERE deleted_at IS NULL", tableOf(collection)));
    select.step();
    const auto n = static_cast<std::size_t>(select.integer(0));
    select.reset();
    return n;
  } catch (const std::exception& error) {
    return Result<std::size_t>::failure(error.what());
  }
}

// For bodies with no verdict of their own: returning commits, and throwing is the way to cancel.
WriteOutcome Database::write(const std::function<void(Writer&)>& body) {
  return writeChecked([&body](Writer& writer) {
    body(writer);
    return ok();
  });
}

WriteOutcome Database::writeChecked(const std::function<Status(Writer&)>& body) {
  WriteOutcome outcome;
  try {
    // Taking the write lock at the start means a body that reads and then writes cannot be turned
    // away halfway because another connection wrote in between. A write started inside another
    // write fails here and leaves the outer transaction open.
    statement("BEGIN IMMEDIATE").run();
  } catch (const sqlite::SqliteError& error) {
    outcome.status = Status::failure(error.what());
    outcome.busy = error.busy();
    return outcome;
  }
  try {
    Writer writer(*this);
    outcome.status = body(writer);
    if (outcome.status) {
      // The commit stays inside the try block, so a failing commit is reported and rolled back
      // like a failing body.
      statement("COMMIT").run();
      return outcome;
    }
  } catch (const sqlite::SqliteError& error) {
    outcome.status = Status::failure(error.what());
    outcome.busy = error.busy();
  } catch (const std::exception& error) {
    outcome.status = Status::failure(error.what());
  }
  // Reached after an exception and also when the body returns a failed status. SQLite rolls back
  // by itself on some errors, and the check avoids a second ROLLBACK with no transaction open.
  if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return outcome;
}

Result<int> Database::storedVersion(Collection collection) {
  try {
    auto& select = statement(fmt::format("SELECT version FROM {} WHERE name = ?", kCollectionsTable));
    select.bind(1, nameOf(collection));
    if (!select.step()) return Result<int>::failure("unknown collection");
    const int version = static_cast<int>(select.integer(0));
    select.reset();
    return version;
  } catch (const std::exception& error) {
    return Result<int>::failure(error.what());
  }
}

Result<std::size_t> Database::purgeTombstones(std::int64_t nowMs, std::int64_t minDeletedAgeMs,
                                              std::int64_t minCollectionAgeMs) {
  std::size_t purged = 0;
  WriteOutcome outcome = write([&](Writer&) {
    for (const auto& schema : allCollections()) {
      auto& created = statement(fmt::format("SELECT created_at FROM {} WHERE name = ?", kCollectionsTable));
      created.bind(1, schema.name);
      // With nowMs 1000, a minimum collection age of 500 and a minimum deleted age of 300, a
      // collection created at 500 is purged and one created at 501 is skipped; in the purged one,
      // tombstones dated 700 or earlier go.
      const bool settled = created.step() && created.integer(0) <= nowMs - minCollectionAgeMs;
      created.reset();
      if (!settled) continue;
      auto& purge = statement(fmt::format("DELETE FROM {} WHERE deleted_at IS NOT NULL AND deleted_at <= ?",
                                          tableOf(schema.collection)));
      purge.bind(1, nowMs - minDeletedAgeMs).run();
      // sqlite3_changes reports the latest completed change only, so it is read right after each
      // delete and summed.
      purged += static_cast<std::size_t>(sqlite3_changes(db_));
    }
  });
  if (!outcome.status) return Result<std::size_t>::failure(outcome.status.error());
  return purged;
}

Result<std::optional<std::string>> Database::getValue(std::string_view key) {
  try {
    auto& select = statement(fmt::format("SELECT value FROM {} WHERE key = ?", kValuesTable));
    select.bind(1, key);
    if (!select.step()) return std::optional<std::string>();
    std::optional<std::string> value(select.text(0));
    select.reset();
    return value;
  } catch (const std::exception& error) {
    return Result<std::optional<std::string>>::failure(error.what());
  }
}

Status Database::setValue(std::string_view key, std::string_view value) {
  return write([&](Writer&) {
           auto& upsert = statement(fmt::format(
               "INSERT INTO {}(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
               kValuesTable));
           upsert.bind(1, key).bind(2, value).run();
         })
      .status;
}

// The first value stored under a key wins: a call with "a" on an absent key returns "a", and a
// later call with "b" still returns "a". Inserting and reading in one transaction keeps another
// connection from changing the value in between.
Result<std::string> Database::valueOrInsert(std::string_view key, std::string_view value) {
  std::string stored;
  const WriteOutcome outcome = write([&](Writer&) {
    auto& insert =
        statement(fmt::format("INSERT INTO {}(key, value) VALUES(?, ?) ON CONFLICT(key) DO NOTHING", kValuesTable));
    insert.bind(1, key).bind(2, value).run();
    auto& select = statement(fmt::format("SELECT value FROM {} WHERE key = ?", kValuesTable));
    select.bind(1, key);
    if (!select.step()) throw std::runtime_error("the value vanished inside its transaction");
    stored = select.text(0);
    select.reset();
  });
  if (!outcome.status) return Result<std::string>::failure(outcome.status.error());
  return stored;
}

Status Database::removeValue(std::string_view key) {
  return write([&](Writer&) {
           auto& remove = statement(fmt::format("DELETE FROM {} WHERE key = ?", kValuesTable));
           remove.bind(1, key).run();
         })
      .status;
}

std::optional<Json> Writer::get(Collection collection, std::string_view id) {
  auto found = database_.get(collection, id);
  // A failed read becomes an exception, so the body cannot go on writing from data it did not get.
  // The read runs on the same connection and sees what this transaction has already written.
  if (!found) throw std::runtime_error(found.error());
  return std::move(found).value();
}

// Replaces the whole record, whether the id is new, live or deleted; clearing deleted_at brings a
// deleted one back. The record must hold a string id, which becomes the row's key.
void Writer::put(Collection collection, const Json& record) {
  if (Status valid = validateRecord(schemaOf(collection), record); !valid) throw RecordRefused(valid.error());
  auto& upsert = database_.statement(fmt::format(
      "INSERT INTO {}(id, data, deleted_at) VALUES(?, ?, NULL) ON CONFLICT(id) DO UPDATE SET data = excluded.data, "
      "deleted_at = NULL",
      tableOf(collection)));
  upsert.bind(1, record["id"].get_ref<const std::string&>()).bind(2, record.dump()).run();
}

bool Writer::insert(Collection collection, const Json& record) {
  if (Status valid = validateRecord(schemaOf(collection), record); !valid) throw RecordRefused(valid.error());
  auto& add = database_.statement(
      fmt::format("INSERT INTO {0}(id, data, deleted_at) VALUES(?, ?, NULL) ON CONFLICT(id) DO UPDATE SET data = "
                  "excluded.data, deleted_at = NULL WHERE {0}.deleted_at IS NOT NULL",
                  tableOf(collection)));
  add.bind(1, record["id"].get_ref<const std::string&>()).bind(2, record.dump()).run();
  // A live record with this id fails the WHERE, so nothing changes and the result is false. A new
  // id or a deleted one changes one row and gives true.
  return sqlite3_changes(database_.db_) > 0;
}

// Updates only if the guard field still holds the expected value, in one statement, so no separate
// read is needed. False means the record is absent, deleted or has another guard value; a missing
// guard field reads as NULL and does not match either.
bool Writer::updateFieldsIf(Collection collection, std::string_view id, const Json& fields, const Filter& guard) {
  if (Status valid = validateFields(schemaOf(collection), fields); !valid) throw RecordRefused(valid.error());
  if (fields.empty()) throw std::invalid_argument("no fields to update");
  // json_set takes each value as JSON text (json(?)), so strings, numbers and booleans keep their type.
  std::string assignments;
  for (const auto& [name, value] : fields.items()) {
    assignments += fmt::format(", '$.{}', json(?)", declaredField(collection, name));
  }
  auto& update = database_.statement(
      fmt::format("UPDATE {} SET data = json_set(data{}) WHERE id = ? AND deleted_at IS NULL AND {} = ?",
                  tableOf(collection), assignments, extract(declaredField(collection, guard.field))));
  // Parameters follow the SQL text: with two fields, their values are 1 and 2, the id is 3 and the
  // guard is 4. The fields are walked in the same order as when the assignments were built.
  int index = 1;
  for (const auto& [name, value] : fields.items()) update.bind(index++, value.dump());
  update.bind(index++, id);
  bindJson(update, index, guard.value);
  update.run();
  return sqlite3_changes(database_.db_) > 0;
}

// Leaves a tombstone: the row stays with its data cleared and its deletion time set, until
// purgeTombstones or erase takes it away. Removing it again returns false and keeps the first
// deletion time.
bool Writer::remove(Collection collection, std::string_view id, std::int64_t nowMs) {
  auto& tombstone = database_.statement(fmt::format(
      "UPDATE {} SET data = NULL, deleted_at = ? WHERE id = ? AND deleted_at IS NULL", tableOf(collection)));
  tombstone.bind(1, nowMs).bind(2, id).run();
  return sqlite3_changes(database_.db_) > 0;
}

bool Writer::contains(Collection collection, std::string_view id) {
  auto& select =
      database_.statement(fmt::format("SELECT 1 FROM {} WHERE id = ? AND deleted_at IS NULL", tableOf(collection)));
  select.bind(1, id);
  const bool found = select.step();
  select.reset();
  return found;
}

std::size_t Writer::removeAll(Collection collection, std::int64_t nowMs) {
  auto& tombstones = database_.statement(
      fmt::format("UPDATE {} SET data = NULL, deleted_at = ? WHERE deleted_at IS NULL", tableOf(collection)));
  tombstones.bind(1, nowMs).run();
  return static_cast<std::size_t>(sqlite3_changes(database_.db_));
}

// Deletes the row itself, live or tombstone, so no trace of the deletion remains. An id that is
// not there is passed over silently.
void Writer::erase(Collection collection, std::string_view id) {
  auto& erase = database_.statement(fmt::format("DELETE FROM {} WHERE id = ?", tableOf(collection)));
  erase.bind(1, id).run();
}

}  // namespace varlune::store
