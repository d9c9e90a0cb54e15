#pragma once
// The Application object: values shared by every request of the site. The values live in an
// ApplicationState that all request threads reach; each read and write is atomic, and
// Application.Lock makes a run of them atomic too (other requests that Lock wait until Unlock
// or the end of the page).
#include <condition_variable>
#include <mutex>
#include <thread>

#include "asp/contents_collection.h"
#include "core/member_table.h"

namespace vareru::asp {

class ApplicationState {
 public:
  // Runs f with the values under the data lock.
  void withValues(const std::function<void(ValueTable&)>& f);
  void lock();
  void unlock();

 private:
  std::mutex data_;
  ValueTable values_;
  std::mutex lockMutex_;
  std::condition_variable released_;
  std::thread::id owner_;
  int depth_ = 0;
};

class Application : public AutoClass<Application> {
 public:
  static const MemberTable& members();
  explicit Application(ApplicationState& state);
  ~Application() override;

  Ref<Contents> ContentsOf() const { return contents_; }
  Ref<Contents> StaticObjects() const { return statics_; }
  void Lock();
  void Unlock();
  // Releases every Lock the page did not undo.
  void releaseLocks();

 private:
  ApplicationState& state_;
  Ref<Contents> contents_, statics_;
  ValueTable noStatics_;
  int held_ = 0;
};

}  // namespace vareru::asp
