/*
 * Checks how other threads hand work to the GUI thread, whose part is played by the test's own
 * thread. Post and Invoke both run their tasks there in the order given; Invoke also holds the
 * caller until its task has run, and rethrows what it threw. Tasks run only while the QTRY_ macros
 * turn the event loop, so a worker is joined after such a wait or after Shutdown; joined earlier,
 * it could wait in Invoke forever.
 */
#include "ui/program/qt_ui_dispatcher.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace velmora {

class QtUiDispatcherTest : public QObject {
  Q_OBJECT

 private slots:
  void PostedAndInvokedTasksRunOnTheGuiThreadInOrder() {
    QtUiDispatcher ui;
    std::vector<int> order;
    std::atomic<bool> allOnGui{true};
    QThread* const gui = QThread::currentThread();
    std::atomic<bool> workerDone{false};
    std::thread worker([&] {
      for (int i = 0; i < 10; ++i) {
        auto task = [&, i] {
          allOnGui = allOnGui && QThread::currentThread() == gui;
          // Needs no lock as long as every task runs on the GUI thread, which is what `allOnGui`
          // checks.
          order.push_back(i);
        };
        // Tasks 0, 3, 6 and 9 are invoked and the rest posted, so neither kind may overtake the
        // other.
        if (i % 3 == 0)
          ui.Invoke(task);
        else
          ui.Post(task);
      }
      workerDone = true;
    });
    QTRY_VERIFY(workerDone.load());
    worker.join();
    QTRY_COMPARE(order.size(), std::size_t{10});
    for (int i = 0; i < 10; ++i)
      QCOMPARE(order[static_cast<std::size_t>(i)], i);
    QVERIFY(allOnGui);
  }

  void InvokeCarriesTheTasksErrorBack() {
    QtUiDispatcher ui;
    std::atomic<bool> caught{false};
    std::thread worker([&] {
      try {
        ui.Invoke([] { throw std::runtime_error("no"); });
      } catch (const std::runtime_error&) {
        caught = true;
      }
    });
    QTRY_VERIFY(caught.load());
    worker.join();
  }

  void AfterShutdownAWaitingInvokeReturnsWithoutRunning() {
    QtUiDispatcher ui;
    std::atomic<bool> ran{false};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
      // Shutdown has to release this call, and it returns normally rather than with an exception.
      ui.Invoke([&] { ran = true; });
      returned = true;
    });
    // The GUI thread does not take the task before shutting down.
    QThread::msleep(50);
    ui.Shutdown();
    worker.join();
    QVERIFY(returned);
    // A task left in the queue would run here, after its caller has already gone on.
    QCoreApplication::processEvents();
    QVERIFY(!ran);
  }
};

}  // namespace velmora

QTEST_GUILESS_MAIN(velmora::QtUiDispatcherTest)
#include "qt_ui_dispatcher_test.moc"
