// Copyright Tavolin developers.
//
// Every table of the chat's schema is copied with every column the SQLite
// file has, row by row with bound parameters and the ids kept, inside one
// transaction on the PostgreSQL side: a failure leaves that database as it
// was. Afterwards each id sequence is moved past the largest copied id, so
// that rows added later do not collide with copied ones.

#include "tools/migrate_command.h"

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "component/schema.h"
#include "platform/postgres_connection.h"
#include "tavolin/database.h"
#include "tavolin/env.h"
#include "tavolin/error.h"

namespace tavolin::tools {

namespace {

constexpr std::string_view kHelp =
    "usage: tavolin migrate [--replace] sqlite:PATH postgresql://USER:PASSWORD@HOST:PORT/DBNAME\n"
    "Copies every table of the chat in the SQLite file into the PostgreSQL database\n"
    "(creating its tables when it has none), all or nothing, ids kept. A database\n"
    "that already holds users or rows beyond the seed rows of a new chat is refused\n"
    "unless --replace is given, which empties its tables first.\n"
    "Exit code: 0 done, 1 refused or failed, 2 usage.\n";

// The schema's tables in the order the script creates them, each with the
// number of rows the script seeds it with.
std::vector<std::pair<std::string, int>> SchemaTables() {
  const std::string script(ChatSchemaScript());
  std::vector<std::pair<std::string, int>> tables;
  std::map<std::string, int> seeds;
  const auto name_after = [&](size_t at) {
    return script.substr(at, script.find_first_of(" (", at) - at);
  };
  for (size_t at = script.find("CREATE TABLE "); at != std::string::npos;
       at = script.find("CREATE TABLE ", at + 1)) {
    tables.emplace_back(name_after(at + 13), 0);
  }
  for (size_t at = script.find("INSERT INTO "); at != std::string::npos;
       at = script.find("INSERT INTO ", at + 1)) {
    ++seeds[name_after(at + 12)];
  }
  for (auto& [table, seeded] : tables) seeded = seeds[table];
  return tables;
}

// The columns of `table` in the SQLite file, in their order there.
std::vector<std::string> SourceColumns(Connection& from, const std::string& table) {
  std::vector<std::string> columns;
  for (auto rows = from.Execute("SELECT name FROM pragma_table_info(?)", {Variant(table)});
       !rows->eof(); rows->MoveNext()) {
    columns.push_back(rows->Field("name").ToText());
  }
  if (columns.empty())
    throw CallError(ErrorCode::kDatabase, "the SQLite file has no table " + table);
  return columns;
}

long Count(Connection& db, const std::string& table) {
  return db.Execute("SELECT count(*) AS n FROM " + table)->Field("n").ToLong();
}

// Refuses a database in use: one with users, or with more rows in a table
// than a new chat is seeded with.
void CheckEmpty(Connection& to, const std::vector<std::pair<std::string, int>>& tables) {
  for (const auto& [table, seeded] : tables) {
    const long rows = Count(to, table);
    if (rows > seeded || (table == "user" && rows > 0)) {
      throw CallError(ErrorCode::kDatabase, "the PostgreSQL database already holds a chat (" +
                                                table + " has " + std::to_string(rows) +
                                                " rows); --replace empties it first");
    }
  }
}

// Copies the rows of `table`; returns their number.
long CopyTable(Connection& from, Connection& to, const std::string& table) {
  const std::vector<std::string> columns = SourceColumns(from, table);
  std::string names, marks;
  for (const std::string& column : columns) {
    names += (names.empty() ? "" : ", ") + column;
    marks += marks.empty() ? "?" : ", ?";
  }
  const std::string insert = "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
  long copied = 0;
  for (auto rows = from.Execute("SELECT " + names + " FROM " + table + " ORDER BY rowid");
       !rows->eof(); rows->MoveNext()) {
    std::vector<Variant> values;
    for (const std::string& column : columns) values.push_back(rows->Field(column));
    ++copied;
    try {
      to.Execute(insert, values);
    } catch (const CallError& e) {
      throw CallError(ErrorCode::kDatabase, "table " + table + ", row " + std::to_string(copied) +
                                                " (" + columns[0] + " " + values[0].ToText() +
                                                "): " + e.what());
    }
  }
  // The next id after the largest one copied, or 1 for an empty table.
  to.Execute(
      "SELECT setval(pg_get_serial_sequence(?, 'id'), coalesce(max(id), 0) + 1, false) FROM " +
          table,
      {Variant("\"" + table + "\"")});
  return copied;
}

void Copy(Connection& from, Connection& to, bool replace) {
  const auto tables = SchemaTables();
  for (const auto& [table, seeded] : tables) SourceColumns(from, table);
  to.Execute("BEGIN");
  try {
    if (!replace) CheckEmpty(to, tables);
    for (const auto& [table, seeded] : tables) to.Execute("DELETE FROM " + table);
    std::vector<std::string> lines;
    for (const auto& [table, seeded] : tables) {
      lines.push_back(table + ": " + std::to_string(CopyTable(from, to, table)) + " rows\n");
    }
    to.Execute("COMMIT");
    for (const std::string& line : lines) std::cout << line;
  } catch (...) {
    to.Execute("ROLLBACK");
    throw;
  }
}

}  // namespace

int Migrate(std::vector<std::string_view> words) {
  const bool replace = !words.empty() && words.front() == "--replace";
  if (replace) words.erase(words.begin());
  const std::string from_string(words.size() == 2 ? words[0] : ""),
      to_string(words.size() == 2 ? words[1] : "");
  const char* wrong = words.size() != 2 ? "takes a SQLite and a PostgreSQL connection string"
                      : !from_string.starts_with("sqlite:") ? "the chat to copy must be sqlite:PATH"
                      : !IsPostgresConnectionString(to_string)
                          ? "the database to copy to must be postgresql://..."
                          : nullptr;
  if (wrong != nullptr) {
    std::cerr << "tavolin migrate: " << wrong << '\n' << kHelp;
    return 2;
  }
  // Opening a missing file would create an empty chat and copy that.
  if (!std::filesystem::exists(from_string.substr(7))) {
    std::cerr << "tavolin migrate: no SQLite file " << from_string.substr(7) << '\n';
    return 1;
  }
  std::unique_ptr<Connection> from = OpenConnection(from_string, Env::Default());
  std::unique_ptr<Connection> to = OpenConnection(to_string, Env::Default(), ChatSchemaScript());
  UpgradeChatSchema(*to);
  try {
    Copy(*from, *to, replace);
  } catch (const CallError& e) {
    std::cerr << "tavolin migrate: " << e.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace tavolin::tools
