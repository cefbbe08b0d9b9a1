// Copyright Tavolin developers.

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/postgres_connection.h"
#include "platform/sqlite_connection.h"
#include "tavolin/database.h"

namespace tavolin {

std::unique_ptr<Connection> OpenConnection(const std::string& connection_string, Env* env,
                                           std::string_view create_script) {
  if (IsPostgresConnectionString(connection_string)) {
    return PostgresConnection::Open(connection_string, env, create_script);
  }
  return SqliteConnection::Open(connection_string, env, create_script);
}

std::string ConnectionStringForLog(const std::string& connection_string) {
  if (!IsPostgresConnectionString(connection_string)) return connection_string;
  std::string shown = connection_string;
  // scheme://user:password@host...: the password runs from the first ":"
  // after "//" to the last "@" before the path.
  const size_t user = shown.find("//") + 2;
  const size_t path = shown.find_first_of("/?", user);
  const size_t at = shown.rfind('@', path);
  const size_t colon = shown.find(':', user);
  if (at != std::string::npos && at >= user && colon < at) {
    shown = shown.substr(0, colon + 1) + "***" + shown.substr(at);
  }
  // ...?password=...: up to the next parameter.
  const size_t query = shown.find('?');
  for (size_t key = shown.find("password=", query == std::string::npos ? shown.size() : query);
       key != std::string::npos; key = shown.find("password=", key + 1)) {
    if (shown[key - 1] != '?' && shown[key - 1] != '&') continue;
    const size_t value = key + 9, end = std::min(shown.find('&', value), shown.size());
    shown.replace(value, end - value, "***");
  }
  return shown;
}

}  // namespace tavolin
