#pragma once

#include <QAccessible>
#include <QLatin1String>

// Registers, once, the accessible interface `Interface` for every widget of class `Widget`
// (found by its class name, as Qt asks for one).
template <class Interface, class Widget>
void installAccessible()
{
    static const bool installed = [] {
        QAccessible::installFactory([](const QString &className, QObject *object) -> QAccessibleInterface * {
            if (className == QLatin1String(Widget::staticMetaObject.className()) && object && object->isWidgetType())
                return new Interface(static_cast<Widget *>(object));
            return nullptr;
        });
        return true;
    }();
    Q_UNUSED(installed);
}
