// The local database "varlunedb": one SQLite file in WAL mode holding the thirteen collections, their schema
// versions and the local key-value table.
//
// Invariants:
//  1. A collection is a table (id primary key, the record as JSON text, a tombstone time). A removed record keeps
//     its row as a tombstone (no data, deleted_at set) until the cleanup pass purges it; no read returns one.
//  2. Every write is validated against the collection's schema inside the same transaction that stores it; a
//     refused record leaves nothing behind.
//  3. Writes commit with synchronous=FULL: once a write call has returned, the data survives a crash or a kill.
//  4. A file that is not a database, or a database of another program, is refused and left untouched: nothing is
//     written before the file has been recognised.
//  5. Conversions to newer schema versions run at opening, in the same transaction that records the new version.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/store/Collections.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varlune::store {

namespace sqlite {
class Statement;
}

// Equality on a declared field of the collection.
struct Filter {
  std::string_view field;
  Json value;
};

// Sort on a declared field (then by id).
struct Order {
  std::string_view field;
  bool descending = false;
};

class Database;

// The operations available inside a write transaction. They throw on failure; Database::write turns that into a
// rolled-back transaction and a failed status.
class Writer {
 public:
  std::optional<Json> get(Collection collection, std::string_view id);
  // True when a live record with that id exists (without reading it).
  bool contains(Collection collection, std::string_view id);
  // Stores the record whole (validated), replacing a live record or a tombstone with the same id.
  void put(Collection collection, const Json& record);
  // Stores a new record (validated); false and nothing written when a live record with that id exists.
  bool insert(Collection collection, const Json& record);
  // Sets some declared fields of a live record in place (each checked against its declaration) when its `guard`
  // field still holds the given value, without reading the record out: a large record is not parsed and written
  // again by the caller. False, and nothing written, when there is no such live record or the guard differs.
  bool updateFieldsIf(Collection collection, std::string_view id, const Json& fields, const Filter& guard);
  // Leaves a tombstone; false when there is no live record with that id.
  bool remove(Collection collection, std::string_view id, std::int64_t nowMs);
  // Leaves a tombstone for every live record of the collection; returns how many.
  std::size_t removeAll(Collection collection, std::int64_t nowMs);
  // Removes rows for good (used by conversions and by the cleanup pass, never for the writer's data).
  void erase(Collection collection, std::string_view id);

 private:
  friend class Database;
  explicit Writer(Database& database) : database_(database) {}
  Database& database_;
};

struct WriteOutcome {
  Status status = ok();
  bool busy = false;  // another connection held the lock; the same write may succeed later
};

class Database {
 public:
  // Opens or creates the database file, checks that it is ours, creates missing collections and converts records
  // stored under older schema versions. The directory must exist. vfs names a registered SQLite file-system layer
  // (tests inject faults with one); nothing means the system's.
  static Result<std::unique_ptr<Database>> open(const std::filesystem::path& file, std::int64_t nowMs,
                                                const char* vfs = nullptr);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const std::filesystem::path& file() const { return file_; }

  // Reads; tombstones are never returned.
  Result<std::optional<Json>> get(Collection collection, std::string_view id);
  Result<std::vector<Json>> find(Collection collection, const std::optional<Filter>& filter = std::nullopt,
                                 const std::optional<Order>& order = std::nullopt);
  Result<std::size_t> count(Collection collection);
  // Only the named declared fields of each record (absent ones left out), for lists that must not read large
  // contents: one object per record, sorted like find.
  Result<std::vector<Json>> findFields(Collection collection, const std::vector<std::string_view>& fields,
                                       const std::optional<Filter>& filter = std::nullopt,
                                       const std::optional<Order>& order = std::nullopt);
  // Every record of the collection in the order its rows were first written.
  Result<std::vector<Json>> findInWriteOrder(Collection collection);

  // Every live record of the collection in identifier order, as its stored JSON text, one at a time: memory stays
  // bounded by one record however large the collection is. Stops early when visit returns false.
  Status forEachStored(Collection collection,
                       const std::function<bool(std::string_view id, std::string_view json)>& visit);
  // Runs body inside one read transaction, so that every read in it sees the same state of the database.
  Status readSnapshot(const std::function<Status()>& body);

  // Runs body inside one immediate transaction; commits when it returns, rolls back when it throws.
  WriteOutcome write(const std::function<void(Writer&)>& body);
  // The same, for a body that may decline with an expected failure: a failed Status rolls the transaction back and
  // is the outcome (never busy), without an exception.
  WriteOutcome writeChecked(const std::function<Status(Writer&)>& body);

  // The schema version the collection's records are stored under.
  Result<int> storedVersion(Collection collection);
  // Purges tombstones removed at least minDeletedAgeMs ago, in collections created at least minCollectionAgeMs
  // ago. Returns how many were purged.
  Result<std::size_t> purgeTombstones(std::int64_t nowMs, std::int64_t minDeletedAgeMs,
                                      std::int64_t minCollectionAgeMs);

  // The local key-value table.
  Result<std::optional<std::string>> getValue(std::string_view key);
  Status setValue(std::string_view key, std::string_view value);
  Status removeValue(std::string_view key);
  // The stored value of the key; when there is none, stores `value` first. Atomic, also against other
  // connections: of two racing callers, both get the value the first one stored.
  Result<std::string> valueOrInsert(std::string_view key, std::string_view value);

  // The application id written into the file header, by which a database of this program is recognised.
  static constexpr std::int32_t kApplicationId = 0x56524C4E;

 private:
  friend class Writer;
  Database(std::filesystem::path file, sqlite3* handle);
  void initialise(std::int64_t nowMs);
  void convert(const CollectionSchema& schema, int fromVersion, std::int64_t nowMs);
  sqlite::Statement& statement(const std::string& sql);

  std::filesystem::path file_;
  sqlite3* db_;
  std::map<std::string, std::unique_ptr<sqlite::Statement>> statements_;
};

// The SQL name of a collection's table (the collection name, quoted).
std::string tableOf(Collection collection);

}  // namespace varlune::store
