#pragma once

#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

// The program's one way to run work on another thread; nothing else starts a thread.
//
// What runs where: the windows, the settings and the objects that make up a run live on the
// thread that made them and are used there alone. A save run is one such object: the window
// hands it everything by value and it works on a worker thread from start to end, reading its
// folders there; the window's thread only shows the progress and the result it is handed
// back (runThen). Work handed to run() gets all it needs by value, or as something only it uses
// until its task has been taken (bytes to write, a host path, a folder the caller keeps open),
// touches nothing else of the program, and hands back one value. The thread that started a
// task takes its result; a task is waited for before it is dropped, so nothing it uses can go
// away under it. A run is stopped through a Stop it is given, which it asks between files and
// between blocks of a folder's names. The file layer's test hook is the one exception to "used
// by its own thread alone": it is called on the thread that does the access, and a hook that
// keeps state must guard it.
namespace Background
{

// Hands `work` to one of the program's worker threads.
void post(std::function<void()> work);

// A request to stop a run: made once on any thread (or in a signal handler, since the flag is
// lock-free), asked by the run's threads.
class Stop
{
public:
    void request() noexcept { m_requested.store(true, std::memory_order_relaxed); }
    bool requested() const noexcept { return m_requested.load(std::memory_order_relaxed); }

private:
    static_assert(std::atomic<bool>::is_always_lock_free);
    std::atomic<bool> m_requested{false};
};

// Whether `stop` (which may be absent) has been requested.
inline bool stopped(const Stop *stop)
{
    return stop && stop->requested();
}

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

// Starts `work` on a worker thread and hands its result to `done`, called on `context`'s
// thread by its event loop; not at all when `context` is gone by then. The task says whether
// the work has ended; whoever keeps `context` alive keeps the task and waits for it (as a
// task's end always does) before `context` goes, so that the hand-over never meets a dead
// object: it is posted before the task counts as ended.
template <class F, class Done> Task<bool> runThen(QObject *context, F &&work, Done &&done)
{
    using Result = std::invoke_result_t<F &>;
    return Task<bool>::start([context, work = std::forward<F>(work), done = std::forward<Done>(done)]() mutable {
        auto result = std::make_shared<Result>(work());
        QMetaObject::invokeMethod(
            context, [done = std::move(done), result]() mutable { done(std::move(*result)); }, Qt::QueuedConnection);
        return true;
    });
}

} // namespace Background
