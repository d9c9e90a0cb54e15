#pragma once
// The Server object: creating objects, encodings, mapping virtual paths to files, the page's
// time-out, and running other pages (Execute, Transfer).
#include <string>

#include "asp/site_folder.h"
#include "core/member_table.h"

namespace vareru {
class ClassFactory;
}

namespace vareru::asp {

// What Server asks of the page runner.
class PageHost {
 public:
  virtual ~PageHost() = default;
  // Runs another page of the site in this request (its output goes to the same Response).
  virtual void executePage(const std::string& path) = 0;
  virtual void setScriptTimeout(int32_t seconds) = 0;
  virtual int32_t scriptTimeout() const = 0;
  // The virtual path of the page that runs now.
  virtual std::string currentPage() const = 0;
  virtual Ref<AutoObject> lastError() const = 0;
  virtual Ref<AutoObject> createObject(const std::string& progId) = 0;
};

class Server : public AutoClass<Server> {
 public:
  static const MemberTable& members();
  Server(const SiteFolder& site, PageHost& host) : site_(site), host_(host) {}

  Ref<AutoObject> CreateObject(const std::string& progId) { return host_.createObject(progId); }
  std::string HTMLEncode(const Variant& text) const;
  std::string URLEncode(const Variant& text) const;
  std::string URLPathEncode(const Variant& text) const;
  std::string MapPath(const std::string& path) const;
  int32_t ScriptTimeout() const { return host_.scriptTimeout(); }
  void setScriptTimeout(int32_t seconds);
  void Execute(const std::string& path) { host_.executePage(path); }
  void Transfer(const std::string& path);
  Ref<AutoObject> GetLastError() const { return host_.lastError(); }

 private:
  const SiteFolder& site_;
  PageHost& host_;
};

// The ASPError object Server.GetLastError gives.
class AspErrorInfo : public AutoClass<AspErrorInfo> {
 public:
  static const MemberTable& members();
  std::string ASPCode, Category, File, Source, Description, ASPDescription;
  int32_t Number = 0, Line = 0, Column = -1;
};

}  // namespace vareru::asp
