// Deliberate data races for the thread checker's own test; each must be reported under the
// settings and suppressions the tests run with.
//   (no argument) one of our functions, called from a Qt slot on the UI thread, writes what another
//                 of our functions writes on a plain thread, with nothing ordering the two;
//   --bytes       one thread fills a QByteArray through Qt's own code while another of our
//                 functions reads it: the write happens inside Qt, the read in our code;
//   --old-access  two of our threads write one global, the first 100,000 calls before the
//                 second: the checker must look far back for the first access's stack;
//   --signal      our signal handler calls a C library function that allocates.
#include <QApplication>
#include <QByteArray>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

int g_counter = 0;

__attribute__((noinline)) void CountFromTheSlot()
{
    g_counter = g_counter + 1;
}
__attribute__((noinline)) void CountFromTheThread()
{
    g_counter = g_counter + 2;
}

__attribute__((noinline)) void FillTheBytes(QByteArray* bytes)
{
    bytes->fill('b');
}

__attribute__((noinline)) int ReadTheBytes(const QByteArray* bytes)
{
    int sum = 0;
    const char* data = bytes->constData();
    for (qsizetype i = 0; i < bytes->size(); ++i)
        sum += data[i];
    return sum;
}

int g_old = 0;
std::atomic<bool> g_firstWrote{false};  // relaxed: nothing orders the two writes
std::atomic<bool> g_secondWrote{false};

__attribute__((noinline)) void WriteTheGlobalFirst()
{
    g_old = 1;
}
__attribute__((noinline)) void WriteTheGlobalSecond()
{
    g_old = 2;
}
int g_steps[64];
// One call with a write of its own: each is an event of the thread's history.
__attribute__((noinline)) int OneCall(int value)
{
    g_steps[value & 63] = value;
    return value * 3 + 1;
}

int RaceOnAnOldAccess()
{
    std::thread first([] {
        WriteTheGlobalFirst();
        int value = 0;
        for (int i = 0; i < 100000; ++i)
            value = OneCall(value);
        g_firstWrote.store(true, std::memory_order_relaxed);
        // Alive until the second write, so its thread's history is the one looked up.
        while (!g_secondWrote.load(std::memory_order_relaxed))
            usleep(1000);
    });
    std::thread second([] {
        while (!g_firstWrote.load(std::memory_order_relaxed))
            usleep(1000);
        WriteTheGlobalSecond();
        g_secondWrote.store(true, std::memory_order_relaxed);
    });
    first.join();
    second.join();
    return g_old == 2 ? 0 : 1;
}

__attribute__((noinline)) void OnUserSignal(int)
{
    setenv("HALL_SLOT_RACE_SIGNAL", "caught", 1);  // the C library allocates inside
}

int AllocateInASignalHandler()
{
    std::signal(SIGUSR1, OnUserSignal);
    raise(SIGUSR1);
    return getenv("HALL_SLOT_RACE_SIGNAL") ? 0 : 1;
}

// A thread of ours that ends and is never joined.
__attribute__((noinline)) int LeakAThread()
{
    static std::atomic<bool> done{false};
    pthread_t thread;
    if (pthread_create(
            &thread, nullptr,
            [](void*) -> void* {
                done = true;
                return nullptr;
            },
            nullptr) != 0)
        return 1;
    while (!done)
        usleep(1000);
    usleep(10000);  // past the thread's end
    return 0;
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
    if (argc > 1 && std::strcmp(argv[1], "--old-access") == 0)
        return RaceOnAnOldAccess();
    if (argc > 1 && std::strcmp(argv[1], "--signal") == 0)
        return AllocateInASignalHandler();
    if (argc > 1 && std::strcmp(argv[1], "--leak") == 0)
        return LeakAThread();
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
