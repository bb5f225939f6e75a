// A deliberate data race for the thread checker's own test: one of our functions, called from a Qt
// slot on the UI thread, writes what another of our functions writes on a plain thread, with
// nothing ordering the two. The checker must report it under the suppressions the tests run with.
#include <QApplication>
#include <QTimer>

#include <thread>

namespace {

int g_counter = 0;

__attribute__((noinline)) void CountFromTheSlot() { g_counter = g_counter + 1; }
__attribute__((noinline)) void CountFromTheThread() { g_counter = g_counter + 2; }

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::thread worker(CountFromTheThread);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &app, [&] {
        CountFromTheSlot();
        app.quit();
    });
    timer.start(0);
    const int code = app.exec();
    worker.join();
    return code + (g_counter == 3 ? 0 : 1);
}
