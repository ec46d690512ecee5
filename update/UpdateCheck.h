#pragma once

#include <QString>

// What the main window asks of the update checker: start a check, and later read whether a
// newer release is waiting.
class UpdateCheck
{
public:
    virtual ~UpdateCheck() = default;
    virtual void Check4Update(const QString &application, int localRelease) = 0;
    // Safe to read from the main thread while a check runs.
    virtual bool updateReady() const = 0;
};
