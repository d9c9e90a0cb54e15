// What a user types as a connection, and connection strings in messages.
#include <gtest/gtest.h>

#include "data/connection_string.h"

using vareru::data::expandConnectionShorthand;
using vareru::data::maskPasswords;

TEST(ConnectionArgument, AnythingWithAnEqualsSignIsAConnectionString) {
  struct Case {
    const char* input;
    const char* expected;
  } cases[] = {
      // Connection strings whose last value looks like a file name stay as they are.
      {"Provider=SQLite;Data Source=shop.db", "Provider=SQLite;Data Source=shop.db"},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=nwind.mdb", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=nwind.mdb"},
      {"Driver={SQLite3};Database=x.db", "Driver={SQLite3};Database=x.db"},
      {"  dsn=x;uid=u  ", "dsn=x;uid=u"},
      // Shorthands.
      {"shop.db", "Provider=SQLite;Data Source=shop.db;"},
      {"/data/My Shop.SQLITE", "Provider=SQLite;Data Source=/data/My Shop.SQLITE;"},
      {"nwind.mdb", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=nwind.mdb;"},
      {"x.accdb", "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=x.accdb;"},
      {"dsn:chinook", "DSN=chinook;"},
      // Neither: the provider says what is wrong.
      {"whatever", "whatever"},
  };
  // Input containing an equals sign is only trimmed, as "  dsn=x;uid=u  " shows. A file extension
  // picks the provider, in any letter case, as .SQLITE shows. "dsn:" becomes DSN=. Expanded forms
  // end with ';', and any other input comes back unchanged.
  for (const auto& c : cases) EXPECT_EQ(expandConnectionShorthand(c.input), c.expected) << c.input;
}

TEST(ConnectionArgument, PasswordsAreMaskedWhereverTheyStand) {
  struct Case {
    const char* input;
    const char* expected;
  } cases[] = {
      {"dsn=X;uid=u;pwd=secret", "dsn=X;uid=u;pwd=****"},
      {"DSN=X;PWD=secret;UID=u", "DSN=X;PWD=****;UID=u"},
      {"Password = secret ; User ID=u", "Password =****; User ID=u"},
      {"pwd={se;cr}}et};uid=u", "pwd=****;uid=u"},
      {"Jet OLEDB:Database Password=\"a;b\";Data Source=x.mdb", "Jet OLEDB:Database Password=****;Data Source=x.mdb"},
      {"vareru inspect: cannot read dsn=X;uid=u;pwd=secret\n  [unixODBC] no DSN", "vareru inspect: cannot read dsn=X;uid=u;pwd=****\n  [unixODBC] no DSN"},
      {"\"connection\": \"dsn=X;PWD=secret\"", "\"connection\": \"dsn=X;PWD=****"},
      {"Provider=SQLite;Data Source=password.db", "Provider=SQLite;Data Source=password.db"},
      {"no settings here", "no settings here"},
      {"pwd=", "pwd=****"},
  };
  // The value after a pwd or Password key becomes ****. This includes a braced value with }}
  // inside and a quoted value holding ';'. Spaces after the value are dropped, and masking works
  // inside longer messages. "password.db" is left alone because it is a value, not a key, and an
  // empty value is still masked.
  for (const auto& c : cases) EXPECT_EQ(maskPasswords(c.input), c.expected) << c.input;
}
