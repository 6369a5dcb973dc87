// The program's Scheduler on Qt's event loop: timers are single-shot QTimers.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <map>
#include <memory>

#include "tessaro/base/scheduler.h"

class QTimer;

namespace tessaro::ui {

class QtScheduler final : public Scheduler {
 public:
  QtScheduler();
  ~QtScheduler() override;
  double now() const override;
  TimerId after(double ms, std::function<void()> fn) override;
  void cancel(TimerId id) override;

 private:
  QElapsedTimer clock_;
  QObject owner_;
  TimerId next_ = 1;
  std::map<TimerId, QTimer*> timers_;
};

}  // namespace tessaro::ui
