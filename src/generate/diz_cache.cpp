/*
 * Keeps the cache as a vector of entries that is loaded from cache.xml when the object is made and
 * written back in full by WriteCacheFile. In between, scripts reach AddCache, DeleteCache,
 * CheckCache and the other methods through the member table, and they change only the in-memory
 * list. Entries are matched by group and key with letter case ignored, so an edit made between
 * loading and writing is lost unless WriteCacheFile runs.
 */
#include "generate/diz_cache.h"

#include <algorithm>
#include <filesystem>
#include <pugixml.hpp>
#include <system_error>

#include "core/engine_state.h"
#include "core/text.h"
#include "core/variant_convert.h"
#include "generate/work_folders.h"
#include "support/atomic_file.h"
#include "support/common_utils.h"
#include "support/text_codec.h"
#include "template/list_limit.h"
#include "template/package_xml.h"

namespace vareru {

namespace {

constexpr const char* kCrLf = "\r\n";

// Produces name="escaped value" followed by a space, so attributes can be concatenated directly;
// the last one leaves a space before ">" or "/>".
std::string attr(const char* name, const std::string& value) {
  return std::string(name) + "=\"" + XmlEscape(value) + "\" ";
}

}  // namespace

const MemberTable& DIZCache::members() {
  using C = DIZCache;
  // A function-local static, built on the first call; the quoted names are the ones scripts use to
  // call these methods.
  static const MemberTable t("DIZCache", {
      method("AddCache", &C::AddCache),
      method("DeleteCache", &C::DeleteCache),
      method("DeleteCacheGroup", &C::DeleteCacheGroup),
      method("DeleteAllCache", &C::DeleteAllCache),
      method("CheckCache", &C::CheckCache),
      method("GetCacheDate", &C::GetCacheDate),
      method("WriteCacheFile", &C::WriteCacheFile),
  });
  return t;
}

namespace {

// The temp folder of the template the last run used: the run's own when it has prepared its
// folders, else the one below the documents folder that the run would prepare.
std::string lastTemplateTempFolder() {
  // A non-empty TempFolder means this run has already prepared its folders.
  if (!TempFolder().empty()) return TempFolder();
  // The path is documents folder, ProductId, "Templates", the template file name, then "temp"; the
  // id and the file name each pass through RemoveSlashAndSpace.
  std::string folder = joinPath(text::trimSpaces(engine().documentsFolder), RemoveSlashAndSpace(engine().ProductId));
  folder = joinPath(joinPath(folder, "Templates"), RemoveSlashAndSpace(TemplateFileName()));
  return joinPath(folder, "temp");
}

}  // namespace

DIZCache::DIZCache() : DIZCache(lastTemplateTempFolder()) {}

DIZCache::DIZCache(const std::string& tempFolder) {
  std::error_code ec;
  // An existing folder is not an error here; only a failure to create one raises.
  std::filesystem::create_directories(diskPath(tempFolder), ec);
  if (ec) throw AutoError(err::PathNotFound, "Cannot create the folder \"" + tempFolder + "\": " + ec.message());
  file_ = joinPath(tempFolder, "cache.xml");
  read();
}

void DIZCache::read() {
  pugi::xml_document doc;
  // A missing or unreadable file, or a root other than Cache, leaves the list empty, so every
  // CheckCache then answers 2 and everything counts as changed.
  if (!xml::loadFile(doc, file_)) return;
  pugi::xml_node root = doc.document_element();
  if (std::string_view(root.name()) != "Cache") return;
  for (pugi::xml_node child : root.children()) {
    // Other node types and element names are skipped; unknown attributes are ignored and missing
    // ones stay empty.
    if (child.type() != pugi::node_element || std::string_view(child.name()) != "CacheEntry") continue;
    checkListLimit(entries_.size());
    Entry e;
    for (pugi::xml_attribute a : child.attributes()) {
      std::string_view n = a.name();
      if (n == "Group") e.group = a.value();
      else if (n == "Key") e.key = a.value();
      else if (n == "DateTime") e.dateTime = a.value();
      else if (n == "Size") e.size = a.value();
    }
    entries_.push_back(std::move(e));
  }
}

// A linear scan that returns the first match, so when the file holds duplicates only the first is
// ever seen or changed.
DIZCache::Entry* DIZCache::find(const std::string& group, const std::string& key) {
  for (Entry& e : entries_) {
    if (text::iequals(e.group, group) && text::iequals(e.key, key)) return &e;
  }
  return nullptr;
}

bool DIZCache::AddCache(const Variant& sGroup, const Variant& sKey, const Variant& dt, const Variant& size) {
  std::string group = toString(sGroup), key = toString(sKey);
  Entry* e = find(group, key);
  if (!e) {
    checkListLimit(entries_.size());
    // The time and size start empty and are set just below.
    entries_.push_back({std::move(group), std::move(key), {}, {}});
    e = &entries_.back();
  }
  // The time is stored as FormatTimestamp text, so CheckCache can compare it with the same
  // formatting of a new time.
  e->dateTime = FormatTimestamp(dt);
  e->size = toString(size);
  return true;
}

bool DIZCache::DeleteCache(const Variant& sGroup, const Variant& sKey) {
  Entry* e = find(toString(sGroup), toString(sKey));
  if (!e) return false;
  // The pointer points into the vector's storage, and its distance from data() is the entry's
  // index.
  entries_.erase(entries_.begin() + (e - entries_.data()));
  return true;
}

bool DIZCache::DeleteCacheGroup(const Variant& sGroup) {
  std::string group = toString(sGroup);
  // remove_if keeps the order of the remaining entries and returns the start of the tail that is
  // erased below.
  auto gone = std::remove_if(entries_.begin(), entries_.end(),
                             [&](const Entry& e) { return text::iequals(e.group, group); });
  bool removed = gone != entries_.end();
  entries_.erase(gone, entries_.end());
  return removed;
}

bool DIZCache::DeleteAllCache() {
  entries_.clear();
  return false;
}

int16_t DIZCache::CheckCache(const Variant& sGroup, const Variant& sKey, const Variant& dt, const Variant& size) {
  const Entry* e = find(toString(sGroup), toString(sKey));
  if (!e) return 2;
  // Time and size are compared as exact text, while group and key ignore case: an entry with size
  // "10" checked against size 12 gives 1.
  return e->dateTime == FormatTimestamp(dt) && e->size == toString(size) ? 0 : 1;
}

Variant DIZCache::GetCacheDate(const Variant& sGroup, const Variant& sKey) {
  const Entry* e = find(toString(sGroup), toString(sKey));
  if (!e) return Variant(Date{0.0});
  return Variant(e->dateTime);
}

void DIZCache::WriteCacheFile() {
  const EngineState& st = engine();
  std::string charset = GetSystemCharset();
  // A non-empty XMLEncodeCharSet value in the registry overrides the system charset; when both are
  // empty, the declaration names no encoding.
  std::string configured = toString(ReadRegistryValue("HKCU", st.regKeys.general, "XMLEncodeCharSet"));
  if (!configured.empty()) charset = configured;

  // Names of groups and keys come from extension and script file names, so they are escaped:
  // one "&" written as it is would make the whole file unreadable and force a full rebuild.
  std::string out = charset.empty() ? "<?xml version=\"1.0\" standalone=\"yes\"?>"
                                    : "<?xml version=\"1.0\" encoding=\"" + XmlEscape(charset) +
                                          "\" standalone=\"yes\"?>";
  out += kCrLf;
  out += "<Cache " + attr("Product", st.ProductId) + attr("Version", st.ProductVersion) + ">" + kCrLf;
  for (const Entry& e : entries_) {
    out += "<CacheEntry " + attr("Group", e.group) + attr("Key", e.key) + attr("DateTime", e.dateTime) +
           attr("Size", e.size) + "/>" + kCrLf;
  }
  out += "</Cache>";
  out += kCrLf;
  try {
    // The assembled text is encoded into the chosen charset before it is written.
    writeFileAtomically(diskPath(file_), encodeXmlText(out, charset));
  } catch (const std::exception& ex) {
    // Any write failure is raised again as a PermissionDenied AutoError that keeps the original
    // message.
    throw AutoError(err::PermissionDenied, ex.what());
  }
}

}  // namespace vareru
