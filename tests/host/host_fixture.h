#pragma once
// Fixtures for the script host, the template compiler and the conditions: a project with two
// tables over a fresh registry, a control list, dialogs that record what they were asked, and
// a way to set the host's code settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "model/diz.h"
#include "model/model_fixture.h"
#include "support/common_utils.h"
#include "support/dialogs.h"
#include "template/diz_controls.h"
#include "test_env.h"

namespace vareru::test {

// Answers every message box with its default button and records title and text.
class RecordingDialogs : public Dialogs {
 public:
  struct Box {
    std::string title;
    std::string prompt;
    int style;
  };
  int messageBox(std::string_view prompt, int style, std::string_view title) override {
    boxes.push_back({std::string(title), std::string(prompt), style});
    return messageButtons(style).defaultAnswer;
  }
  std::optional<std::string> inputBox(std::string_view, std::string_view, std::string_view d) override {
    return std::string(d);
  }
  std::vector<Box> boxes;
};

// A field of the given ADO type with the settings pages read.
inline DIZField& addField(DIZTable& t, const std::string& name, int16_t type, bool key = false) {
  t.Fields()->Add(name);
  DIZField& f = *t.Fields()->find(name);
  f.setFldType(type);
  f.setFldCaption(NameToCaption(name));
  f.setFldVar("x_" + name);
  f.setFldGenerate(true);
  f.setFldList(true);
  f.setFldIsPrimaryKey(key);
  return f;
}

inline DIZTable& addTable(DIZ& p, const std::string& name, const std::string& key) {
  Ref<DIZTables> tables = p.db()->tables();
  tables->Add(name);
  DIZTable& t = *tables->find(name);
  t.setTblType("TABLE");
  t.LoadTableDefault();
  t.setTblGen(true);
  t.setTblKey(key);
  return t;
}

// A project "shop" with a database "db" and the tables Customers (CustomerID, Name) and
// Orders (OrderID, CustomerID, Total, Shipped), both generated, with keys.
inline Ref<DIZ> shopProject(const std::filesystem::path& destination) {
  auto p = makeRef<DIZ>();
  p->AddProj("shop");
  p->setDestination(destination.string());
  p->databases()->Add("db");
  p->setCurrentDatabaseName("db");
  DIZTable& c = addTable(*p, "Customers", "CustomerID");
  addField(c, "CustomerID", 3, true);
  addField(c, "Name", 202);
  DIZTable& o = addTable(*p, "Orders", "OrderID");
  addField(o, "OrderID", 3, true);
  addField(o, "CustomerID", 3);
  addField(o, "Total", 6);
  addField(o, "Shipped", 11);
  return p;
}

// A control list with one table control "list" and one other control "menu".
inline Ref<DIZControls> shopControls(const std::filesystem::path& dir) {
  const auto file = dir / "control.xml";
  writeFile(file, R"(<zoroduv.control date="d" version="1.0" desc="x" author="a">
  <control id="list" type="table" ifiles="list.htm" ofile="list" oext="*" parm="grid"/>
  <control id="menu" type="other" ifiles="menu.htm" ofile="menu" oext="*" space="false"/>
</zoroduv.control>)");
  auto controls = makeRef<DIZControls>();
  controls->LoadControls(file.string());
  return controls;
}

// A fresh registry, recording dialogs, and the shop project in a folder of the test's own.
class HostFixture : public EmptyRegistry {
 protected:
  void SetUp() override {
    EmptyRegistry::SetUp();
    dialogs = std::make_shared<RecordingDialogs>();
    scope = std::make_unique<DialogsScope>(dialogs);
    std::filesystem::create_directories(dir_ / "out");
    project = shopProject(dir_ / "out");
    controls = shopControls(dir_);
    engine().ProjErr.clear();
  }
  void TearDown() override { scope.reset(); }

  // Sets a code setting of the general settings key (SYSCODE, USERCODE ...).
  void setting(const std::string& name, const std::string& value) {
    WriteRegistryValue("HKCU", engine().regKeys.general, name, 1, Variant(value));
  }
  std::string file(const std::string& name, const std::string& text) {
    writeFile(dir_ / name, text);
    return (dir_ / name).string();
  }

  std::shared_ptr<RecordingDialogs> dialogs;
  std::unique_ptr<DialogsScope> scope;
  Ref<DIZ> project;
  Ref<DIZControls> controls;
};

}  // namespace vareru::test
