// Linux side of the exit layer: a bounded counting semaphore, ending one
// thread with pthread_exit() and the process with _exit().

#include <platform/dw_time_layer.h>

#include <condition_variable>
#include <mutex>

#include <pthread.h>
#include <unistd.h>

namespace DW_platform {

struct Semaphore::State {
    std::mutex mutex;
    std::condition_variable ready;
    uint32_t count;
    uint32_t maximum;
};

Semaphore::Semaphore(uint32_t initial, uint32_t maximum) : m_state(new State)
{
    m_state->maximum = maximum;
    m_state->count = initial < maximum ? initial : maximum;
}

Semaphore::~Semaphore() { delete m_state; }

bool Semaphore::release()
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (m_state->count >= m_state->maximum)
            return false;
        ++m_state->count;
    }
    m_state->ready.notify_one();
    return true;
}

void Semaphore::wait()
{
    std::unique_lock<std::mutex> lock(m_state->mutex);
    m_state->ready.wait(lock, [this] { return m_state->count > 0; });
    --m_state->count;
}

void endCurrentThread()
{
    pthread_exit(nullptr);
    _exit(1);
}

void exitProcess(int code) { _exit(code); }

} // namespace DW_platform
