/*
 * Holds the installed input probe; the default is a local probe whose inputPending() is always
 * false.
 */
#include "InputProbe.h"

namespace {
class NoInput : public InputProbe
{
public:
    bool inputPending() override { return false; }
};
NoInput noInput;
InputProbe *current = &noInput;
} // namespace

InputProbe &InputProbe::instance()
{
    return *current;
}

void InputProbe::setInstance(InputProbe *probe)
{
    current = probe ? probe : &noInput;
}
