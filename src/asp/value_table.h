#pragma once
// Named values, letter case ignored, in the order first set: the contents of a session or of the
// application. Values are kept encoded (value_codec.h), so a table can be copied to another
// thread, written to a database and read back by another server.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/auto_object.h"

namespace vareru::asp {

class ValueTable {
 public:
  // Empty when the name is not set.
  Variant get(std::string_view name) const;
  // `where` names the table in the error an object raises ("Session", "Application").
  void set(std::string_view name, const Variant& value, std::string_view where);
  void remove(std::string_view name);
  void removeAt(size_t index);
  void clear() { items_.clear(); }
  size_t size() const { return items_.size(); }
  const std::string& nameAt(size_t index) const { return items_.at(index).first; }
  Variant valueAt(size_t index) const;
  // Index of a name; npos when absent.
  size_t find(std::string_view name) const;

  // The whole table as bytes and back (raises for damaged bytes).
  std::string encode() const;
  static ValueTable decode(std::string_view bytes);

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};

}  // namespace vareru::asp
