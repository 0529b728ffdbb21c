#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

// The program's one way to run work on another thread; nothing else starts a thread.
//
// What runs where: the windows, the drive map, the settings and every object of a run live on
// the thread that made them (the window's, or the command line's main thread) and are used
// there alone. Work handed to run() gets all it needs by value, or as something only it uses
// until its task has been taken (bytes to write, a host path, a folder the caller keeps open),
// touches nothing else of the program, and hands back one value. The thread that started a
// task takes its result; a task is waited for before it is dropped, so nothing it uses can go
// away under it. The file layer's test hook is the one exception: it is called on the thread
// that does the access, and a hook that keeps state must guard it.
namespace Background
{

// Hands `work` to one of the program's worker threads.
void post(std::function<void()> work);

template <class T> class Task
{
public:
    Task() = default;
    Task(Task &&other) noexcept = default;
    Task &operator=(Task &&other) noexcept
    {
        wait();
        m_state = std::move(other.m_state);
        return *this;
    }
    Task(const Task &) = delete;
    Task &operator=(const Task &) = delete;
    ~Task() { wait(); }

    bool isValid() const { return bool(m_state); }
    // Without waiting: has the work ended?
    bool isDone() const
    {
        if (!m_state)
            return true;
        const std::lock_guard lock(m_state->mutex);
        return m_state->value.has_value();
    }
    // Waits at most `ms` milliseconds; true when the work has ended.
    bool waitFor(int ms) const
    {
        if (!m_state)
            return true;
        std::unique_lock lock(m_state->mutex);
        return m_state->ended.wait_for(lock, std::chrono::milliseconds(ms),
                                       [this] { return m_state->value.has_value(); });
    }
    void wait() const
    {
        if (!m_state)
            return;
        std::unique_lock lock(m_state->mutex);
        m_state->ended.wait(lock, [this] { return m_state->value.has_value(); });
    }
    // Waits for the result and takes it; the task is empty afterwards.
    T take()
    {
        wait();
        T result = std::move(*m_state->value);
        m_state.reset();
        return result;
    }

    template <class F> static Task start(F &&work)
    {
        Task task;
        task.m_state = std::make_shared<State>();
        Background::post([state = task.m_state, work = std::forward<F>(work)]() mutable {
            T result = work();
            const std::lock_guard lock(state->mutex);
            state->value.emplace(std::move(result));
            state->ended.notify_all();
        });
        return task;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable ended;
        std::optional<T> value;
    };
    std::shared_ptr<State> m_state;
};

// Starts `work` on a worker thread; its result is taken from the task.
template <class F> auto run(F &&work) -> Task<std::invoke_result_t<F &>>
{
    return Task<std::invoke_result_t<F &>>::start(std::forward<F>(work));
}

} // namespace Background
