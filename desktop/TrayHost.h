#pragma once

#include <QObject>

// Whether the desktop has a notification area for the tray icon, and when one appears or goes.
class TrayHost : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool available() const = 0;

signals:
    void availableChanged(bool available);
};
