// Deliberate data races for the thread checker's own test; each must be reported under the
// settings and suppressions the tests run with.
//   (no argument) one of our functions, called from a Qt slot on the UI thread, writes what another
//                 of our functions writes on a plain thread, with nothing ordering the two;
//   --bytes       one thread fills a QByteArray through Qt's own code while another of our
//                 functions reads it: the write happens inside Qt, the read in our code.
#include <QApplication>
#include <QByteArray>
#include <QTimer>

#include <cstring>
#include <thread>

namespace {

int g_counter = 0;

__attribute__((noinline)) void CountFromTheSlot() { g_counter = g_counter + 1; }
__attribute__((noinline)) void CountFromTheThread() { g_counter = g_counter + 2; }

__attribute__((noinline)) void FillTheBytes(QByteArray* bytes) { bytes->fill('b'); }

__attribute__((noinline)) int ReadTheBytes(const QByteArray* bytes)
{
    int sum = 0;
    const char* data = bytes->constData();
    for (qsizetype i = 0; i < bytes->size(); ++i)
        sum += data[i];
    return sum;
}

int RaceOnBytes()
{
    QByteArray bytes(4096, 'a');
    int sum = 0;
    std::thread filler(FillTheBytes, &bytes);
    std::thread reader([&] { sum = ReadTheBytes(&bytes); });
    filler.join();
    reader.join();
    return sum > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bytes") == 0)
        return RaceOnBytes();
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
