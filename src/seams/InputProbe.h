#pragma once

// Tells a loop over a list in memory (select all, marking rows) whether the user has asked it
// to stop meanwhile. Such a loop takes milliseconds and runs on the window's thread, which never
// looks at the window system inside it: the program's own probe never reports input, and tests
// install one that does. Work that takes longer runs on another thread, and input stops it
// through the window's input gate.
class InputProbe
{
public:
    virtual ~InputProbe() = default;
    virtual bool inputPending() = 0;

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
