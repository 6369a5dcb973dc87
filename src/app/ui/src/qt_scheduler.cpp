/*
 * Runs callbacks after a delay on Qt's event loop. Each after() call gets its own single-shot
 * timer, kept by id in timers_ until it fires or cancel() removes it.
 */
#include "tessaro/app/ui/qt_scheduler.h"

#include <QTimer>
#include <cmath>

namespace tessaro::ui {

QtScheduler::QtScheduler() {
  clock_.start();
}

QtScheduler::~QtScheduler() = default;  // the timers are children of owner_

double QtScheduler::now() const {
  return static_cast<double>(clock_.nsecsElapsed()) / 1e6;
}

Scheduler::TimerId QtScheduler::after(double ms, std::function<void()> fn) {
  const TimerId id = next_++;
  auto* timer = new QTimer(&owner_);
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, fn = std::move(fn)] {
    // Erased before fn runs, so cancelling this id from inside fn does nothing.
    timers_.erase(id);
    timer->deleteLater();
    fn();
  });
  timers_[id] = timer;
  // Rounded up so the wait isn't cut short: 0.2 becomes 1, -5 becomes 0.
  timer->start(static_cast<int>(std::ceil(std::max(0.0, ms))));
  return id;
}

void QtScheduler::cancel(TimerId id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  it->second->stop();
  it->second->deleteLater();
  timers_.erase(it);
}

}  // namespace tessaro::ui
