/*
 * Holds the site-wide values behind a data mutex, with a separate reentrant Lock that one thread
 * owns at a time. Each page's Application object counts its own Locks so it can release them when
 * it is destroyed.
 */
#include "asp/application_object.h"

namespace vareru::asp {

// f runs under the non-recursive data mutex, so it must not call withValues itself.
void ApplicationState::withValues(const std::function<void(ValueTable&)>& f) {
  std::lock_guard g(data_);
  f(values_);
}

void ApplicationState::lock() {
  std::unique_lock g(lockMutex_);
  auto me = std::this_thread::get_id();
  // The owning thread locks again by raising the depth; other threads wait until the depth returns
  // to 0.
  if (depth_ > 0 && owner_ == me) {
    ++depth_;
    return;
  }
  released_.wait(g, [&] { return depth_ == 0; });
  owner_ = me;
  depth_ = 1;
}

void ApplicationState::unlock() {
  std::lock_guard g(lockMutex_);
  // An unlock from a thread that does not hold the lock is ignored.
  if (depth_ == 0 || owner_ != std::this_thread::get_id()) return;
  if (--depth_ == 0) released_.notify_all();
}

Application::Application(ApplicationState& state) : state_(state) {
  contents_ = makeRef<Contents>([this](const std::function<void(ValueTable&)>& f) { state_.withValues(f); }, "Application");
  // StaticObjects reads an empty table belonging to this object, not the shared values.
  statics_ = makeRef<Contents>([this](const std::function<void(ValueTable&)>& f) { f(noStatics_); }, "Application");
}

Application::~Application() { releaseLocks(); }

void Application::Lock() {
  state_.lock();
  ++held_;
}

void Application::Unlock() {
  // An Unlock beyond this object's own Locks does nothing, so it cannot release a lock taken
  // through another Application object.
  if (held_ == 0) return;
  --held_;
  state_.unlock();
}

void Application::releaseLocks() {
  while (held_ > 0) Unlock();
}

const MemberTable& Application::members() {
  static const MemberTable t("Application", {
      contentsItemMember([](AutoObject& o) { return static_cast<Application&>(o).ContentsOf(); }),
      contentsMember([](AutoObject& o) { return static_cast<Application&>(o).ContentsOf(); }),
      prop("StaticObjects", &Application::StaticObjects),
      method("Lock", &Application::Lock),
      method("Unlock", &Application::Unlock),
  });
  return t;
}

}  // namespace vareru::asp
