#pragma once

#include <QString>

#include <functional>
#include <utility>

// What the main window asks of the update checker: start a check, later read whether a newer
// release is waiting, or that the check failed or has not ended yet, and hand the waiting
// release's download to the browser when the user asks for it.
class UpdateCheck
{
public:
    enum class Outcome
    {
        Pending, // the check runs (or none was started)
        Failed,  // no answer: no server, an error status, a broken transfer, no local copy
        Done     // answered; updateReady() holds the answer
    };

    virtual ~UpdateCheck() = default;
    virtual void Check4Update(const QString &application, int localRelease) = 0;
    // Safe to read from the main thread while a check runs.
    virtual bool updateReady() const = 0;
    virtual Outcome outcome() const = 0;
    // Does nothing unless a newer release is waiting.
    virtual void StartTheDownload() = 0;

    // Runs on the main thread each time a check ends, with an answer or without.
    void setEndedHandler(std::function<void()> handler) { m_ended = std::move(handler); }

protected:
    void notifyEnded() const
    {
        if (m_ended)
            m_ended();
    }

private:
    std::function<void()> m_ended;
};
