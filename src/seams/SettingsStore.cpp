/*
 * Reads and writes per-user string settings under a section/key path, opening a new QSettings for
 * the application on every call; instance() returns the installed store, else the user store
 * defined here.
 */
#include "SettingsStore.h"

#include <QSettings>

#include <memory>

namespace {

std::unique_ptr<QSettings> open(const QString &app)
{
#ifdef Q_OS_WIN
    // Where programs of this kind have always kept such values, so an existing setting is found.
    return std::make_unique<QSettings>(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\") + app,
        QSettings::NativeFormat);
#else
    // Elsewhere an INI file in the user scope, with the app name as both organisation and
    // application name.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, app, app);
#endif
}

SettingsStore userStore;
SettingsStore *current = &userStore;

} // namespace

QString SettingsStore::get(const QString &app, const QString &section, const QString &key,
                           const QString &fallback) const
{
    const auto s = open(app);
    // A missing key gives the fallback.
    return s->value(section + QLatin1Char('/') + key, fallback).toString();
}

void SettingsStore::save(const QString &app, const QString &section, const QString &key,
                         const QString &value)
{
    const auto s = open(app);
    s->setValue(section + QLatin1Char('/') + key, value);
    // Written out at once, before the object is destroyed at the end of this call.
    s->sync();
}

SettingsStore &SettingsStore::instance()
{
    return *current;
}

void SettingsStore::setInstance(SettingsStore *store)
{
    current = store ? store : &userStore;
}
