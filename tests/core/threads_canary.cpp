// A race on purpose, for the ThreadSanitizer stage to find: two threads, each "running a handler",
// write and read one plain global context without a lock, as timers once did. This program must
// fail under ThreadSanitizer; it passes only where nothing watches the threads.
#include <thread>

namespace {
const void* g_handler = nullptr;
long long g_handlerDue = 0;

long long firstDeadline(long long now, long long period)
{
    const bool fromDue = g_handler && g_handlerDue <= now && now - g_handlerDue < period;
    return (fromDue ? g_handlerDue : now) + period;
}

long long fire(const void* self, long long due, long long now)
{
    g_handler = self;
    g_handlerDue = due;
    const long long next = firstDeadline(now, 1000);
    g_handler = nullptr;
    return next;
}
} // namespace

int main()
{
    long long sums[2] = { 0, 0 };
    auto work = [&sums](int i) {
        for (int n = 0; n < 1000; ++n)
            sums[i] += fire(&sums[i], 10'000 + n, 10'016 + n);
    };
    std::thread a(work, 0);
    std::thread b(work, 1);
    a.join();
    b.join();
    return sums[0] > 0 && sums[1] > 0 ? 0 : 2;
}
