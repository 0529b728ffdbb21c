#pragma once

#include <QString>

// The per-user settings store, keyed by application, section and key.
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;
    virtual QString get(const QString &app, const QString &section, const QString &key,
                        const QString &fallback) const;
    virtual void save(const QString &app, const QString &section, const QString &key,
                      const QString &value);

    static SettingsStore &instance();
    // Installs a store (not owned); nullptr restores the user's own store.
    static void setInstance(SettingsStore *store);
};
