/*
 * Turns a connection's error collection into the text that ends up in ProjErr. adoErrorList
 * formats that collection, and reportAdoError chooses between a login message, the list, and the
 * raised exception's own text.
 */
#include "schema/ado_error_report.h"

#include "core/auto_error.h"
#include "core/engine_state.h"
#include "data/connection.h"
#include "schema/schema_status.h"

namespace vareru {

std::string adoErrorList(const data::Connection* connection, bool numbered) {
  std::string out;
  // A null connection yields an empty list, which makes reportAdoError fall back to the raised
  // exception's text.
  if (!connection) return out;
  Ref<data::Errors> errors = connection->ErrorsOf();
  for (int32_t i = 0, n = errors->Count(); i < n; ++i) {
    Ref<data::Error> e = errors->Item(i);
    // Every block begins with CRLF, so the text starts with a line break; with numbered set, the
    // second error opens "\r\nError #2:".
    if (numbered) out += "\r\nError #" + std::to_string(i + 1) + ":";
    out += "\r\n   ADO Error   #" + std::to_string(e->Number());
    out += "\r\n   Description  " + e->Description();
    out += "\r\n   Source       " + e->Source();
  }
  return out;
}

int16_t reportAdoError(const data::Connection* connection, const std::exception& raised, bool numbered) {
  bool loginRefused = false;
  if (connection) {
    Ref<data::Errors> errors = connection->ErrorsOf();
    // One refused login anywhere in the collection is enough, and the flag stays set for the rest
    // of the scan.
    for (int32_t i = 0, n = errors->Count(); i < n; ++i)
      loginRefused = loginRefused || errors->Item(i)->Number() == data::hr::LoginFailed;
  }
  std::string list = adoErrorList(connection, numbered);
  EngineState& e = engine();
  if (loginRefused) e.ProjErr = titled("Unable to connect to Data Source! User ID / Password not valid!");
  else if (!list.empty()) e.ProjErr = titled(list);
  else e.ProjErr = titled("ADO Connection Error " + std::string(raised.what()));
  return 3;
}

}  // namespace vareru
