#pragma once

// Tells a long loop whether the user has pressed a key or a mouse button meanwhile.
// Asking does not consume the press: it is handled once the loop has ended.
class InputProbe
{
public:
    virtual ~InputProbe() = default;
    virtual bool inputPending() = 0;
    // As inputPending, looking at the window system even when it looked a moment ago: for the
    // end of a loop, so that a press during a short loop still cancels it.
    virtual bool inputPendingNow() { return inputPending(); }
    // Called when a loop ends, so that presses held back while it ran reach their targets.
    virtual void loopEnded() {}
    // True while a loop's question lets the window system deliver events: whatever such an
    // event would start has to wait until the loop has ended.
    virtual bool insideLoop() const { return false; }

    static InputProbe &instance();
    // Installs a probe (not owned); nullptr restores one that never reports input.
    static void setInstance(InputProbe *probe);
};

// A probe that reports input at its n-th question (1-based), for tests; 0 never.
class ScriptedInputProbe : public InputProbe
{
public:
    explicit ScriptedInputProbe(int pressAt = 0) : m_pressAt(pressAt) {}
    bool inputPending() override { return ++m_asked == m_pressAt; }
    int asked() const { return m_asked; }
    void reset(int pressAt) { m_pressAt = pressAt; m_asked = 0; }

private:
    int m_pressAt;
    int m_asked = 0;
};
