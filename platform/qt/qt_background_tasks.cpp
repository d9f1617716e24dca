#include "platform/qt/qt_background_tasks.h"

#include <QMetaObject>
#include <utility>

namespace Orvanta::Platform {

QtBackgroundTasks::QtBackgroundTasks() : receiver_(new QObject) {
  // File work waits on the disk more than on a core; a few threads keep it flowing.
  pool_.setMaxThreadCount(4);
}

QtBackgroundTasks::~QtBackgroundTasks() {
  pool_.waitForDone();
  delete receiver_;
}

void QtBackgroundTasks::Run(std::function<void()> work, std::function<void()> done) {
  pool_.start([work = std::move(work), done = std::move(done), receiver = receiver_]() mutable {
    work();
    if (!done) return;
    // The receiver is deleted only after waitForDone, so it is alive here.
    QMetaObject::invokeMethod(receiver, std::move(done), Qt::QueuedConnection);
  });
}

}  // namespace Orvanta::Platform
