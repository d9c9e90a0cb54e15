#pragma once
// DIZControls: the controls of a template's control file, in file order (positions 1..Count),
// with the template's product attributes and the list operations by which extension control
// files are merged into the template's own.
#include <string>
#include <vector>

#include "core/member_table.h"
#include "template/diz_control.h"

namespace vareru {

class DIZControls : public AutoClass<DIZControls> {
 public:
  static const MemberTable& members();

  // Loads a control file, replacing the list. False with a message in ProjErr when the file
  // does not load or belongs to another product; raises for a root without its four product
  // attributes and for control attributes that do not convert (controls read before stay).
  bool LoadControls(const std::string& file);

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // The control at Index (1-based), which becomes curIndex; Nothing outside 1..Count.
  Variant Item(int16_t index);
  int16_t curIndex() const { return curIndex_; }
  bool ControlExist(const std::string& sID) const;
  bool AddControl(const Ref<DIZControl>& ctrl);
  bool DeleteControl(const std::string& sID);

  const std::string& ProdDate() const { return prodDate_; }
  const std::string& ProdVersion() const { return prodVersion_; }
  const std::string& ProdDesc() const { return prodDesc_; }
  const std::string& ProdAuthor() const { return prodAuthor_; }

  const std::vector<Ref<DIZControl>>& items() const { return items_; }

 private:
  size_t find(std::string_view id) const;
  void append(Ref<DIZControl> c);

  std::vector<Ref<DIZControl>> items_;
  int16_t curIndex_ = 0;
  std::string prodDate_, prodVersion_, prodDesc_, prodAuthor_;
};

}  // namespace vareru
