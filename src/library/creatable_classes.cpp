// The table of every class a script or caller can create by name. Each subsystem declares the
// creators of its classes; adding a creatable class is one line here.
#include "core/ag_properties.h"
#include "generate/diz_cache.h"
#include "host/ag_script.h"
#include "host/ag_user_script.h"
#include "library/library.h"
#include "schema/diz_schema.h"
#include "template/diz_controls.h"
#include "template/diz_filter.h"
#include "template/diz_keyword.h"
#include "template/diz_language.h"

namespace vareru {

// Built once, on the first call, as a function-local static, so every later call returns the same
// table; each entry pairs a class name with a lambda that makes a fresh instance.
const ClassFactory& libraryClasses() {
  static const ClassFactory table({
      {"AGProperties", []() -> Ref<AutoObject> { return makeRef<AGProperties>(); }},
      {"AGProperty", []() -> Ref<AutoObject> { return makeRef<AGProperty>(); }},
      {"DIZ", []() -> Ref<AutoObject> { return NewProject(); }},
      {"DIZCharts", []() -> Ref<AutoObject> { return makeRef<DIZCharts>(); }},
      {"DIZChart", []() -> Ref<AutoObject> { return makeRef<DIZChart>(); }},
      {"DIZExtensions", []() -> Ref<AutoObject> { return makeRef<DIZExtensions>(); }},
      {"DIZExtension", []() -> Ref<AutoObject> { return makeRef<DIZExtension>(); }},
      {"DIZControls", []() -> Ref<AutoObject> { return makeRef<DIZControls>(); }},
      {"DIZControl", []() -> Ref<AutoObject> { return makeRef<DIZControl>(); }},
      {"DIZSessions", []() -> Ref<AutoObject> { return makeRef<DIZSessions>(); }},
      {"DIZSession", []() -> Ref<AutoObject> { return makeRef<DIZSession>(); }},
      {"DIZLanguage", []() -> Ref<AutoObject> { return makeRef<DIZLanguage>(); }},
      {"DIZKeyword", []() -> Ref<AutoObject> { return makeRef<DIZKeyword>(); }},
      {"DIZFilter", []() -> Ref<AutoObject> { return makeRef<DIZFilter>(); }},
      {"DIZSchema", []() -> Ref<AutoObject> { return makeRef<DIZSchema>(); }},
      {"AGScript", []() -> Ref<AutoObject> {
         // A host made by name gets this table as its class factory, so scripts it runs can create
         // the same classes even when Initialize is given no project that supplies them.
         auto host = makeRef<AGScript>();
         // The lambda calls libraryClasses() only when it runs, which is after the static table
         // has been built, so this self-reference does not re-enter its own initialisation.
         host->setClassFactory(&libraryClasses());
         return host;
       }},
      {"AGUserScript", []() -> Ref<AutoObject> { return makeRef<AGUserScript>(); }},
      {"DIZCache", []() -> Ref<AutoObject> { return makeRef<DIZCache>(); }},
  });
  return table;
}

// Passes the identifier unchanged to the shared table built above.
Ref<AutoObject> createObject(std::string_view progId) { return libraryClasses().create(progId); }

}  // namespace vareru
