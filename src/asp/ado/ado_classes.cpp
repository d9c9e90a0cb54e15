/*
 * Lists the classes pages may create by name, each ProgID paired with a factory lambda that makes
 * a fresh object on every call.
 */
#include "asp/ado/ado_classes.h"

#include "asp/ado/ado_command.h"
#include "asp/ado/ado_connection.h"
#include "asp/ado/ado_recordset.h"
#include "asp/ado/ado_stream.h"
#include "asp/scriptlet_typelib.h"

namespace vareru::asp {

// The list is built anew on each call and returned by value.
std::vector<CreatableClass> adoClasses() {
  return {
      {"ADODB.Connection", []() -> Ref<AutoObject> { return makeRef<AdoConnection>(); }},
      {"ADODB.Recordset", []() -> Ref<AutoObject> { return makeRef<AdoRecordset>(); }},
      {"ADODB.Command", []() -> Ref<AutoObject> { return makeRef<AdoCommand>(); }},
      {"ADODB.Parameter", []() -> Ref<AutoObject> { return makeRef<AdoParameter>(); }},
      {"ADODB.Stream", []() -> Ref<AutoObject> { return makeRef<AdoStream>(); }},
      {"Scriptlet.TypeLib", []() -> Ref<AutoObject> { return makeRef<ScriptletTypeLib>(); }},
  };
}

}  // namespace vareru::asp
