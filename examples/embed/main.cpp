// A C++ program that embeds libvareru: it builds a project model (a database with two tables
// and their fields), saves it as a project file, reads the file into a second project and lists
// what came back, then lets a script work on that project through the same objects.
//
// Build against an installed library:
//   cmake -S examples/embed -B build-embed -DCMAKE_PREFIX_PATH=<prefix> && cmake --build build-embed
// or: g++ -std=c++20 main.cpp $(pkg-config --cflags --libs vareru)
// Run: build-embed/embed_vareru project.xml
#include <iostream>
#include <string>

#include "library/library.h"
#include "vbscript/host/script_control.h"

int main(int argc, char** argv) {
  const std::string file = argc > 1 ? argv[1] : "embedded-project.xml";
  try {
    vareru::Ref<vareru::DIZ> project = vareru::NewProject();
    project->AddProj("Embedded shop");
    project->databases()->Add("shop");
    project->setCurrentDatabaseName("shop");
    vareru::Ref<vareru::DIZTables> tables = project->db()->tables();
    for (const char* table : {"Customer", "Order Details"}) {
      tables->Add(table);
      vareru::Ref<vareru::DIZFields> fields = tables->find(table)->Fields();
      for (const char* field : {"Id", "Name"}) fields->Add(field);
    }
    project->Save(file);

    vareru::Ref<vareru::DIZ> copy = vareru::NewProject();
    copy->Load(file);
    std::cout << "project: " << copy->ProjName() << "\n";
    vareru::Ref<vareru::DIZTables> loaded = copy->db()->tables();
    for (int32_t i = 1; i <= loaded->Count(); ++i) {
      vareru::DIZTable* t = loaded->at(i);
      std::cout << "table " << t->TblName() << " (" << t->TblVar() << "): " << t->Fields()->Count() << " fields\n";
    }

    // Scripts create the library's classes by name and see the same objects.
    vareru::vbs::ScriptControl script;
    script.setClassFactory(&vareru::libraryClasses());
    script.AddObject("Project", copy);
    vareru::Ref<vareru::vbs::ScriptModule> code = script.Modules().Add("Main");
    code->AddCode(
        "Function Describe()\n"
        "  Dim t, names\n"
        "  For Each t In Project.db.tables\n"
        "    names = names & \" \" & t.TblName\n"
        "  Next\n"
        "  Describe = Project.db.tables.Count & \" tables:\" & names\n"
        "End Function\n");
    std::cout << "script: " << vareru::toString(code->Run("Describe")) << "\n";
  } catch (const vareru::AutoError& e) {
    std::cerr << "embed_vareru: " << e.description() << " (" << e.number() << ")\n";
    return 1;
  }
  return 0;
}
