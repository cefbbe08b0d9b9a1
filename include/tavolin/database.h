// Copyright Tavolin developers.
//
// The database access layer: a Connection opened with a connection string
// executes one command at a time and hands back a forward-only RecordSet.
//
// Connection strings:
//   "sqlite:PATH"        a SQLite database file, created on first open;
//   "sqlite::memory:"    a private in-memory database (tests);
//   "sqlite:file:NAME?mode=memory&cache=shared" a named in-memory database
//                        shared by the connections of one process;
//   "postgresql://USER:PASSWORD@HOST:PORT/DBNAME" (or "postgres://...") a
//                        PostgreSQL database, which the first connection
//                        gives its schema as it would a new SQLite file.
//
// Every value that comes from a visitor, a request, a column or configuration
// is passed as a bound parameter ("?" in the command text), never pasted in.
// The database knows datediff(interval, d1, d2) ('d' midnights crossed,
// 'n' minute boundaries crossed, 's' seconds, 'h' hour boundaries) and now()
// (the Env's local date-time); function names are case-insensitive. Date-times
// are stored in DateTime::ToString() form.
//
// Every failure throws CallError (kDatabase).
//
// Thread safety: a Connection and its RecordSets belong to one thread at a
// time. Several Connections to one database file may be used concurrently.

#ifndef TAVOLIN_DATABASE_H_
#define TAVOLIN_DATABASE_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tavolin/env.h"
#include "tavolin/variant.h"

namespace tavolin {

// The database of `tavolin serve` and `tavolin load` when none is named: a
// file in the working folder, created on first use.
inline constexpr std::string_view kDefaultConnectionString = "sqlite:tavolin.db";

// The rows of one query, read once from first to last.
class RecordSet {
 public:
  virtual ~RecordSet() = default;

  // True when there is no current row: past the last row, or no rows at all.
  virtual bool eof() const = 0;
  // True when the record set has no rows at all.
  virtual bool bof() const = 0;
  // The current row's value of `column` (ASCII case-insensitive). Integer
  // columns give Long (Double beyond 32 bits), real columns Double, date-time
  // columns Date, text String, SQL NULL gives Null.
  // Throws CallError (kDatabase) at eof() or for an unknown column.
  virtual Variant Field(std::string_view column) const = 0;
  // REQUIRES: !eof().
  virtual void MoveNext() = 0;
  // Releases the rows; later calls see eof().
  virtual void Close() = 0;
};

class Connection {
 public:
  virtual ~Connection() = default;

  // Runs one command with `params` bound to its "?" placeholders in order.
  // Binding: String and Date as text, Integer and Long as integers, Double as
  // real, Boolean as -1 or 0, Empty as the empty text, Null as NULL.
  // A command that returns no rows gives an empty record set.
  virtual std::unique_ptr<RecordSet> Execute(std::string_view command,
                                             const std::vector<Variant>& params = {}) = 0;
  // Whether the connection may serve another caller once this one is done
  // with it (ConnectionPool): no transaction open, nothing tied to its life.
  virtual bool Reusable() const { return false; }
};

// Opens the database named by `connection_string`. When the database has no
// tables yet, runs `create_script` (SQL statements separated by ";") in one
// transaction, so that a new database gets its schema and seed data once.
// `env` is the clock behind now() and must outlive the connection.
std::unique_ptr<Connection> OpenConnection(const std::string& connection_string, Env* env,
                                           std::string_view create_script = {});

// `connection_string` fit for a log: a password in it shown as "***".
std::string ConnectionStringForLog(const std::string& connection_string);

// Called with the seconds each Execute took, from the thread that ran it;
// nullptr (the default) measures nothing.
using StatementTimer = void (*)(double seconds);
void SetStatementTimer(StatementTimer timer);

}  // namespace tavolin

#endif  // TAVOLIN_DATABASE_H_
